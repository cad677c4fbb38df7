#pragma once
// Kestu.dll as the host reaches it, for the hostile-input and re-entrancy
// tests: the command records' handlers, the direct cipher exports, result
// buffers with a guard fill, and the platform's own code page conversions
// as the oracle for what re-encoding may change.
#include <windows.h>

#include <string>

#include "tests/win32/plugin_call.h"
#include "tests/win32/plugin_under_test.h"

namespace hostile {

using plugin_under_test::CallResult;
using plugin_under_test::Cipher;
using plugin_under_test::Handler;

// "按键无法正常接收参数#3861"
inline constexpr char kParameterNotice[] =
    "\xB0\xB4\xBC\xFC\xCE\xDE\xB7\xA8\xD5\xFD\xB3\xA3\xBD\xD3\xCA\xD5\xB2\xCE\xCA\xFD"
    "#3861";

class Plugin {
 public:
  Plugin() {
    if (!plugin_.Loaded()) return;
    encryption_ = plugin_.HandlerOf(0);
    decryption_ = plugin_.HandlerOf(1);
  }

  bool Loaded() const { return encryption_ && decryption_ && plugin_.Loaded(); }
  Handler Encryption() const { return encryption_; }
  Handler Decryption() const { return decryption_; }

  // The direct exports, their result copied (null reads as empty).
  std::string Encrypt(const std::string& text, const std::string& key) const {
    const char* result = plugin_.encrypt(text.c_str(), key.c_str());
    return result ? result : "";
  }
  std::string Decrypt(const std::string& text, const std::string& key) const {
    const char* result = plugin_.decrypt(text.c_str(), key.c_str());
    return result ? result : "";
  }
  Cipher RawDecrypt() const { return plugin_.decrypt; }
  Cipher RawEncrypt() const { return plugin_.encrypt; }

  // One handler call with a buffer of the given size, every message box it
  // shows recorded and closed with OK.
  static CallResult Call(Handler handler, const std::string& parameterText, std::size_t bufferSize) {
    return plugin_under_test::CallWatchingBoxes(handler, parameterText.c_str(), bufferSize);
  }

 private:
  plugin_under_test::Plugin plugin_;
  Handler encryption_ = nullptr, decryption_ = nullptr;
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
