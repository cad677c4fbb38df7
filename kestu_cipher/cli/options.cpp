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
  bool haveAction = false, haveEncoding = false, optionsEnded = false;
  int keys = 0, positionals = 0;
  // The three ways of giving the key.
  struct KeyOption {
    std::string_view name;
    KeySource source;
  };
  static constexpr KeyOption kKeyOptions[] = {{"--key", KeySource::kArgument},
                                              {"--key-file", KeySource::kFile},
                                              {"--key-env", KeySource::kEnvironment}};

  for (int i = 1; i < argc && error.empty(); ++i) {
    std::string_view argument = argv[i];
    std::string value;
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      options.action = Action::kHelp;
      error.clear();
      return parsed;
    }
    bool tookKey = false;
    for (const KeyOption& keyOption : kKeyOptions) {
      if (optionsEnded || tookKey || !TakeValue(argc, argv, i, keyOption.name, value, error)) continue;
      tookKey = true;
      ++keys;
      options.keySource = keyOption.source;
      options.key = value;
    }
    if (tookKey) continue;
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
    } else if (!optionsEnded && argument == "--no-escape") {
      options.noEscape = true;
    } else if (!optionsEnded && argument == "--lenient") {
      options.lenient = true;
    } else if (!optionsEnded && argument == "--trim") {
      options.trim = true;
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
  } else if (keys == 0) {
    error = "no key given (--key KEY, --key-file PATH or --key-env NAME)";
  } else if (keys > 1) {
    error = "give the key once: one of --key, --key-file and --key-env";
  } else if (options.lines && options.text) {
    error = "--lines reads its texts from standard input; give no text";
  } else if (!options.lines && (options.keepGoing || options.threads != 0 || options.perText)) {
    error = "--keep-going, --threads and --per-text go with --lines";
  } else if (options.noEscape && options.action != Action::kEncrypt) {
    error = "--no-escape is for encrypt";
  } else if (options.lenient && options.action != Action::kDecrypt) {
    error = "--lenient is for decrypt";
  } else if (options.trim &&
             (options.action != Action::kDecrypt || options.form != KESTU_CIPHER_FORM_COMMAND)) {
    error = "--trim is for decrypt in the command form";
  } else if (!haveEncoding) {
    if (defaultEncoding)
      options.encoding = *defaultEncoding;
    else
      error = "the system's code page is neither UTF-8 nor GBK: give --encoding";
  }
  return parsed;
}

const char kHelpText[] =
    "Usage: kestu-cipher encrypt|decrypt (--key KEY | --key-file PATH | --key-env NAME)\n"
    "                    [--form command|raw] [--encoding utf-8|gbk] [--no-escape]\n"
    "                    [--lenient] [--trim] [--lines [--threads N] [--keep-going]] [TEXT | -]\n"
    "\n"
    "Enciphers and deciphers texts exactly as the Kestu plugin does, byte for byte.\n"
    "\n"
    "Forms:\n"
    "  command  (default) what the script commands Encryption(a,b) and\n"
    "           Decryption(a,b) use. encrypt: the text as UTF-8 after the\n"
    "           byte-order mark EF BB BF, DES-ECB under the key, Base64, with\n"
    "           '+', '/' and '=' escaped as %2B, %2F and %3D. decrypt accepts\n"
    "           that text escaped or unescaped and gives the text exactly as it\n"
    "           was enciphered (--trim: trimmed of spaces at both ends, as the\n"
    "           command delivers it).\n"
    "  raw      what the plugin's exported functions DES standard encrypt and\n"
    "           decrypt give: the text's GBK bytes as they are, plain Base64.\n"
    "\n"
    "The key, exactly one of:\n"
    "  --key KEY       on the command line (other users of the machine can see\n"
    "                  it in the process list);\n"
    "  --key-file PATH the file's bytes, less one line end (LF or CR LF) at its end;\n"
    "  --key-env NAME  the value of the environment variable NAME.\n"
    "Each is read in the same encoding as the texts.\n"
    "\n"
    "Texts and the key are read in the given encoding and used as the GBK bytes\n"
    "a script would hold, so a Chinese key typed here gives the same cipher text\n"
    "as the same key in a script. Default encoding: utf-8; on Windows the ANSI\n"
    "code page (gbk for 936, utf-8 for 65001; any other needs --encoding).\n"
    "\n"
    "--no-escape  encrypt, command form: plain Base64, without the escapes. A\n"
    "             reply sent to a script must be plain Base64, since Decryption\n"
    "             undoes no escape: use --no-escape for it. The escaped form is\n"
    "             for carrying the text in a URL or a form field.\n"
    "--lenient    decrypt: take any cipher text and give exactly what the plugin\n"
    "             gives for it. Without it decryption is strict: a cipher text\n"
    "             that no encryption gives (a wrong key, a truncated or damaged\n"
    "             text: not whole Base64 blocks, or no valid padding) is refused\n"
    "             with \"wrong key or damaged cipher text\".\n"
    "--trim       decrypt, command form: drop the spaces (ASCII and full-width)\n"
    "             at both ends, as a script's Decryption does.\n"
    "\n"
    "Input: TEXT, or standard input for '-' or no TEXT (one text; a single line\n"
    "end at its end is not part of it). --lines: standard input holds one text\n"
    "per line (LF or CR LF), each result is written on its own line; memory\n"
    "does not grow with the input. A line that cannot be taken stops the run\n"
    "with its number; the results before it are written. Results end with a\n"
    "line feed. Messages name the input that failed (the text or the key) and\n"
    "the byte offset in it, counted from 0.\n"
    "  --threads N   with --lines: N threads encipher or decipher (default: one\n"
    "                per processor); the output stays in input order.\n"
    "  --keep-going  with --lines: a line that cannot be taken is reported on\n"
    "                standard error with its number and gives an empty output\n"
    "                line; the run goes on and exits with the first failing\n"
    "                line's code.\n"
    "  --per-text    with --lines: each line through the library's one-text call\n"
    "                instead of its batches (the same output, slower; a reference).\n"
    "\n"
    "Exit codes:\n"
    "  0  success\n"
    "  2  usage error, or a --key-env variable that is not set\n"
    "  3  invalid text or key: not valid in the encoding, a character GBK cannot\n"
    "     hold, or a zero byte\n"
    "  4  wrong key or damaged cipher text: not a cipher text of the form, or not\n"
    "     under this key; with --lines also a deciphered text that holds a line feed\n"
    "  5  the input, the key file or the output cannot be read or written\n"
    "  6  out of memory, or no GBK conversion on this system\n"
    "\n"
    "Examples:\n"
    "  kestu-cipher encrypt --key 'secret' 'hello'\n"
    "  kestu-cipher encrypt --no-escape --key-file key.txt 'reply to a script'\n"
    "  kestu-cipher decrypt --key-env KESTU_KEY 'kWVt680pydfvMa8QdDmJ9g%3D%3D'\n"
    "  kestu-cipher encrypt --form raw --key k --lines < plain.txt > cipher.txt\n"
    "  kestu-cipher decrypt --key k --lines --keep-going < cipher.txt > plain.txt\n";

}  // namespace kestu_cipher::cli
