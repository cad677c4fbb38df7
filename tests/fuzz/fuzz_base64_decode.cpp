// Any text decodes without fault; encoded bytes always decode back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cipher/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ByteArray decoded = Base64Decode(text);
  // Three bytes per group of four characters at the most.
  if (decoded.size() > (size + 3) / 4 * 3) std::abort();

  ByteArray bytes(data, data + size);
  if (Base64Decode(Base64Encode(bytes)) != bytes) std::abort();
  return 0;
}
