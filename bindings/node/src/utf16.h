#pragma once
// JavaScript strings are UTF-16 and the library reads UTF-8: the conversion
// one way, and the library's byte offsets mapped back to UTF-16 units.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestu_node {

// Appends text as UTF-8. A lone surrogate is written as the three bytes its
// unit would take: no UTF-8 reader takes them, so the library refuses the
// text at that very unit instead of enciphering a replacement character.
void AppendUtf8(std::u16string_view text, std::string& out);

// How many units of text come before byte `offset` of its UTF-8 (as
// AppendUtf8 writes it).
std::size_t Utf16UnitsBefore(std::u16string_view text, std::size_t offset);

}  // namespace kestu_node
