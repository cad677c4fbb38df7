#pragma once
// The manual page kestu-cipher(1) in roff, made from the option and
// exit-code tables and the usage text that --help is made from.

#include <string>
#include <string_view>

namespace kestu_cipher::cli {

std::string ManualPage(std::string_view version);

}  // namespace kestu_cipher::cli
