#pragma once
// Kestu.dll as the host reaches it, for the hostile-input and re-entrancy
// tests: the command records' handlers, the direct cipher exports, result
// buffers with a guard fill, and the platform's own code page conversions
// as the oracle for what re-encoding may change.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/plugin-host/box_watcher.h"

namespace hostile {

using Handler = char*(__stdcall*)(const char* parameterText, char* resultBuffer);
using Cipher = const char*(__stdcall*)(const char* text, const char* key);

struct CommandRecord {
  const char* name;
  const char* prototype;
  Handler handler;
  std::int32_t parameterCount;
};
using GetCommandExport = CommandRecord**(__stdcall*)(std::int32_t index);

// "DES标准加密" and "DES标准解密" as GBK bytes.
inline constexpr char kEncryptExport[] = "DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC";
inline constexpr char kDecryptExport[] = "DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC";

// "按键无法正常接收参数#3861"
inline constexpr char kParameterNotice[] =
    "\xB0\xB4\xBC\xFC\xCE\xDE\xB7\xA8\xD5\xFD\xB3\xA3\xBD\xD3\xCA\xD5\xB2\xCE\xCA\xFD"
    "#3861";

inline constexpr char kFill = '\x5A';

struct CallResult {
  char* returned = nullptr;
  bool returnedBuffer = false;
  std::string delivered;        // the bytes before the first NUL
  bool untouched = false;       // the buffer still holds only the fill
  bool nothingPastNul = false;  // nothing written after the NUL
  std::vector<std::string> boxTexts;
  double seconds = 0;  // the handler's own time, without the box watcher's
};

class Plugin {
 public:
  Plugin() : module_(LoadLibraryA("Kestu.dll")) {
    if (!module_) return;
    auto getCommand = Export<GetCommandExport>("GetCommand");
    encrypt_ = Export<Cipher>(kEncryptExport);
    decrypt_ = Export<Cipher>(kDecryptExport);
    if (!getCommand) return;
    encryption_ = (*getCommand(0))->handler;
    decryption_ = (*getCommand(1))->handler;
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin() {
    if (module_) FreeLibrary(module_);
  }

  bool Loaded() const { return encryption_ && decryption_ && encrypt_ && decrypt_; }
  Handler Encryption() const { return encryption_; }
  Handler Decryption() const { return decryption_; }

  // The direct exports, their result copied (null reads as empty).
  std::string Encrypt(const std::string& text, const std::string& key) const {
    const char* result = encrypt_(text.c_str(), key.c_str());
    return result ? result : "";
  }
  std::string Decrypt(const std::string& text, const std::string& key) const {
    const char* result = decrypt_(text.c_str(), key.c_str());
    return result ? result : "";
  }
  Cipher RawDecrypt() const { return decrypt_; }
  Cipher RawEncrypt() const { return encrypt_; }

  // One handler call with a buffer of the given size, every message box it
  // shows recorded and closed with OK.
  static CallResult Call(Handler handler, const std::string& parameterText, std::size_t bufferSize) {
    std::vector<char> buffer(bufferSize, kFill);
    CallResult result;
    std::mutex boxesLock;
    {
      BoxWatcher watcher(GetCurrentProcessId(), [&](const SeenBox& box) {
        std::lock_guard<std::mutex> hold(boxesLock);
        result.boxTexts.push_back(box.text);
      });
      auto start = std::chrono::steady_clock::now();
      result.returned = handler(parameterText.c_str(), buffer.data());
      result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    result.returnedBuffer = result.returned == buffer.data();
    result.untouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kFill; });
    auto nul = std::find(buffer.begin(), buffer.end(), '\0');
    if (nul != buffer.end()) {
      result.delivered.assign(buffer.begin(), nul);
      result.nothingPastNul = std::all_of(nul + 1, buffer.end(), [](char c) { return c == kFill; });
    }
    return result;
  }

 private:
  template <class Routine>
  Routine Export(const char* name) const {
    return reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  HMODULE module_;
  Handler encryption_ = nullptr, decryption_ = nullptr;
  Cipher encrypt_ = nullptr, decrypt_ = nullptr;
};

// What Encryption can write for a plain text of this many GBK bytes: its
// UTF-8 form (at most 3 bytes for 2, plus the byte-order mark), padded to
// whole blocks, as Base64, every character possibly escaped into three.
inline std::size_t EncryptionBufferSize(std::size_t gbkBytes) {
  std::size_t utf8 = gbkBytes * 3 / 2 + 3 + 8;
  return (utf8 + 2) / 3 * 4 * 3 + 64;
}

// Undoes the three escapes an Encryption result can hold.
inline std::string Unescape(const std::string& escaped) {
  std::string plain;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped.compare(i, 3, "%2B") == 0) {
      plain += '+';
    } else if (escaped.compare(i, 3, "%2F") == 0) {
      plain += '/';
    } else if (escaped.compare(i, 3, "%3D") == 0) {
      plain += '=';
    } else {
      plain += escaped[i];
      continue;
    }
    i += 2;
  }
  return plain;
}

// Letters, digits and the escapes %2B, %2F and %3D only.
inline bool IsEscapedBase64(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
    if (text.compare(i, 3, "%2B") && text.compare(i, 3, "%2F") && text.compare(i, 3, "%3D")) return false;
    i += 2;
  }
  return !text.empty();
}

// Bytes read in one code page and written in another by the platform,
// unrepresentable characters becoming the default character "?".
inline std::string Recode(const std::string& bytes, UINT from, UINT to) {
  if (bytes.empty()) return bytes;
  int wide = MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), wide);
  DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int narrow = WideCharToMultiByte(to, flags, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(to, flags, text.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}

}  // namespace hostile
