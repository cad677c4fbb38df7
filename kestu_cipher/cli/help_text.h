#pragma once
// The text of --help, made from the option and exit-code tables and the
// usage text.

#include <string>

namespace kestu_cipher::cli {

std::string HelpText();

}  // namespace kestu_cipher::cli
