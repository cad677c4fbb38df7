#include "kestu_cipher/cli/options.h"

#include <string>
#include <string_view>

namespace kestu_cipher::cli {

namespace {

constexpr unsigned kMaxThreads = 1024;

// "--name VALUE" or "--name=VALUE"; advances index past what it takes.
bool TakeValue(int argc, char** argv, int& index, std::string_view name, std::string& value,
               std::string& error) {
  std::string_view argument = argv[index];
  if (argument == name) {
    if (index + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return true;
    }
    value = argv[++index];
    return true;
  }
  if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
      argument[name.size()] == '=') {
    value = std::string(argument.substr(name.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv, std::optional<kestu_cipher_encoding> defaultEncoding) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  std::string& error = parsed.error;
  bool haveAction = false, haveKey = false, haveEncoding = false, optionsEnded = false;
  int positionals = 0;

  for (int i = 1; i < argc && error.empty(); ++i) {
    std::string_view argument = argv[i];
    std::string value;
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      options.action = Action::kHelp;
      error.clear();
      return parsed;
    }
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--lines") {
      options.lines = true;
    } else if (!optionsEnded && argument == "--keep-going") {
      options.keepGoing = true;
    } else if (!optionsEnded && argument == "--per-text") {
      options.perText = true;
    } else if (!optionsEnded && TakeValue(argc, argv, i, "--threads", value, error)) {
      options.threads = 0;
      bool digits = !value.empty() && value.size() <= 4;
      for (char c : value) digits = digits && c >= '0' && c <= '9';
      if (digits) options.threads = static_cast<unsigned>(std::stoul(value));
      if ((options.threads < 1 || options.threads > kMaxThreads) && error.empty())
        error = "--threads takes a number from 1 to " + std::to_string(kMaxThreads) + ", not '" + value + "'";
    } else if (!optionsEnded && TakeValue(argc, argv, i, "--key", value, error)) {
      options.key = value;
      haveKey = true;
    } else if (!optionsEnded && TakeValue(argc, argv, i, "--form", value, error)) {
      if (value == "command")
        options.form = KESTU_CIPHER_FORM_COMMAND;
      else if (value == "raw")
        options.form = KESTU_CIPHER_FORM_RAW;
      else if (error.empty())
        error = "unknown form '" + value + "' (command or raw)";
    } else if (!optionsEnded && TakeValue(argc, argv, i, "--encoding", value, error)) {
      haveEncoding = true;
      if (value == "utf-8" || value == "utf8" || value == "UTF-8")
        options.encoding = KESTU_CIPHER_ENCODING_UTF8;
      else if (value == "gbk" || value == "GBK" || value == "cp936")
        options.encoding = KESTU_CIPHER_ENCODING_GBK;
      else if (error.empty())
        error = "unknown encoding '" + value + "' (utf-8 or gbk)";
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      error = "unknown option '" + std::string(argument) + "'";
    } else if (!haveAction) {
      haveAction = true;
      if (argument == "encrypt")
        options.action = Action::kEncrypt;
      else if (argument == "decrypt")
        options.action = Action::kDecrypt;
      else
        error = "unknown action '" + std::string(argument) + "' (encrypt or decrypt)";
    } else if (positionals++ == 0) {
      // "-" stands for standard input, as does no text at all.
      if (argument != "-") options.text = std::string(argument);
    } else {
      error = "more than one text given";
    }
  }
  if (!error.empty()) return parsed;
  if (!haveAction) {
    error = "no action given (encrypt or decrypt)";
  } else if (!haveKey) {
    error = "no key given (--key KEY)";
  } else if (options.lines && options.text) {
    error = "--lines reads its texts from standard input; give no text";
  } else if (!options.lines && (options.keepGoing || options.threads != 0 || options.perText)) {
    error = "--keep-going, --threads and --per-text go with --lines";
  } else if (!haveEncoding) {
    if (defaultEncoding)
      options.encoding = *defaultEncoding;
    else
      error = "the system's code page is neither UTF-8 nor GBK: give --encoding";
  }
  return parsed;
}

const char kHelpText[] =
    "Usage: kestu-cipher encrypt|decrypt --key KEY [--form command|raw]\n"
    "                    [--encoding utf-8|gbk] [--lines [--threads N] [--keep-going]]\n"
    "                    [TEXT | -]\n"
    "\n"
    "Enciphers and deciphers texts exactly as the Kestu plugin does, byte for byte.\n"
    "\n"
    "Forms:\n"
    "  command  (default) what the script commands Encryption(a,b) and\n"
    "           Decryption(a,b) use. encrypt: the text as UTF-8 after the\n"
    "           byte-order mark EF BB BF, DES-ECB under the key, Base64, with\n"
    "           '+', '/' and '=' escaped as %2B, %2F and %3D. decrypt accepts\n"
    "           that text escaped or unescaped and gives the text trimmed of\n"
    "           spaces at both ends, as the command does; characters that GBK\n"
    "           cannot hold come back as '?'.\n"
    "  raw      what the plugin's exported functions DES standard encrypt and\n"
    "           decrypt give: the text's GBK bytes as they are, plain Base64.\n"
    "\n"
    "Texts and the key are read in the given encoding and used as the GBK bytes\n"
    "a script would hold, so a Chinese key typed here gives the same cipher text\n"
    "as the same key in a script. Default encoding: utf-8; on Windows the ANSI\n"
    "code page (gbk for 936, utf-8 for 65001; any other needs --encoding).\n"
    "\n"
    "Input: TEXT, or standard input for '-' or no TEXT (one text; a single line\n"
    "end at its end is not part of it). --lines: standard input holds one text\n"
    "per line (LF or CR LF), each result is written on its own line; memory\n"
    "does not grow with the input. A line that cannot be taken stops the run\n"
    "with its number; the results before it are written. Results end with a\n"
    "line feed.\n"
    "  --threads N   with --lines: N threads encipher or decipher (default: one\n"
    "                per processor); the output stays in input order.\n"
    "  --keep-going  with --lines: a line that cannot be taken is reported on\n"
    "                standard error with its number and gives an empty output\n"
    "                line; the run goes on and exits with that line's code.\n"
    "  --per-text    with --lines: each line through the library's one-text call\n"
    "                instead of its batches (the same output, slower; a reference).\n"
    "\n"
    "Exit codes:\n"
    "  0  success\n"
    "  2  usage error\n"
    "  3  invalid text or key: not valid in the encoding, a character GBK cannot\n"
    "     hold, or a zero byte\n"
    "  4  cannot decipher: not a cipher text of the form, or wrong key; with\n"
    "     --lines also a deciphered text that holds a line feed\n"
    "  5  the input cannot be read or the output cannot be written\n"
    "  6  out of memory, or no GBK conversion on this system\n"
    "\n"
    "Examples:\n"
    "  kestu-cipher encrypt --key 'secret' 'hello'\n"
    "  kestu-cipher decrypt --key 'secret' 'c2JYQ...%3D'\n"
    "  kestu-cipher encrypt --form raw --key k --lines < plain.txt > cipher.txt\n";

}  // namespace kestu_cipher::cli
