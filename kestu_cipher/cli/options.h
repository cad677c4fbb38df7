#pragma once
// The kestu-cipher command line: what it asks for, parsed by the option table.

#include <optional>
#include <string>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

enum class Action { kEncrypt, kDecrypt, kHelp, kVersion };

// Where the key comes from: the command line, a file, or the environment.
enum class KeySource { kArgument, kFile, kEnvironment };

struct Options {
  Action action = Action::kHelp;
  kestu_cipher_form form = KESTU_CIPHER_FORM_COMMAND;
  kestu_cipher_encoding encoding = KESTU_CIPHER_ENCODING_UTF8;
  bool encodingGiven = false;  // else the system's encoding applies
  KeySource keySource = KeySource::kArgument;
  std::string key;  // the key itself, the file's path, or the variable's name
  bool lines = false;
  bool keepGoing = false;           // --lines: a failing line gives an empty line, the run goes on
  unsigned threads = 0;             // --lines: worker threads; 0: one per processor
  bool perText = false;             // --lines: each line through the one-text call (the batches' reference)
  bool noEscape = false;            // encrypt: plain Base64, without the escapes
  bool lenient = false;             // decrypt: what the plugin gives, nothing refused
  bool trim = false;                // decrypt, command form: spaces at both ends dropped
  std::optional<std::string> text;  // none: read standard input
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is usable
};

// defaultEncoding: the encoding when --encoding is not given; none when the
// system's own is neither UTF-8 nor GBK (then --encoding is required).
ParsedOptions ParseOptions(int argc, char** argv, std::optional<kestu_cipher_encoding> defaultEncoding);

}  // namespace kestu_cipher::cli
