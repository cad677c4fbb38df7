#pragma once
// Character sets by their Internet names, and text <-> bytes under them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stream_standin {

enum class Encoding { kCodePage, kUtf16LittleEndian, kUtf16BigEndian };

struct Charset {
  Encoding encoding;
  UINT codePage;
};

// The character set a name stands for, compared without regard to case;
// nothing for a name this component does not know.
std::optional<Charset> FindCharset(std::wstring_view name);

// The byte-order mark that a text stream under this set starts with, if any.
std::vector<std::uint8_t> ByteOrderMark(const Charset& charset);

// How many bytes the character starting at `bytes` takes (at least 1, at most
// `count`); a broken sequence counts as a character of its own bytes.
std::size_t CharacterLength(const Charset& charset, const std::uint8_t* bytes, std::size_t count);

// Bytes that are not valid in the set decode to the platform's replacement.
std::wstring Decode(const Charset& charset, const std::uint8_t* bytes, std::size_t count);

// Characters the set cannot hold become its default character ("?").
std::vector<std::uint8_t> Encode(const Charset& charset, std::wstring_view text);

}  // namespace stream_standin
