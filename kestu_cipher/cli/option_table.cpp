/*
 * Holds the tool's options as constant data and turns one matched option into changes to an
 * Options object. A name is looked up with FindOption, and the entry found goes to ApplyOption,
 * which raises the entry's flag, calls its handler, or does neither. A handler reports through its
 * return value: an empty string means the value was taken, anything else is the message for the
 * user. The `kind` and `needs` of an entry are only recorded here, not enforced. All state lives
 * in the caller's Options; the table itself never changes.
 */
#include "kestu_cipher/cli/option_table.h"

#include <initializer_list>

namespace kestu_cipher::cli {

namespace {

// TakeThreads also caps the value at four characters, and the help of --threads spells out 1024,
// so a change of this limit has to touch both.
constexpr unsigned kMaxThreads = 1024;

// A value that names one of a few choices; the first spelling of each is
// the one shown in messages.
template <typename Value>
struct Choice {
  // An initializer_list does not own its array, so a Choice is only good within the call
  // expression that builds it and must not be stored.
  std::initializer_list<std::string_view> spellings;
  Value value;
};

// Spellings are compared exactly, case included: "GBK" passes because it is listed, "Gbk" does
// not. `into` is written only on a match, so a refused value leaves the earlier setting in place.
template <typename Value>
std::string TakeChoice(std::initializer_list<Choice<Value>> choices, std::string_view noun,
                       std::string_view given, Value& into) {
  std::string shown;
  for (const Choice<Value>& choice : choices) {
    for (std::string_view spelling : choice.spellings) {
      if (spelling != given) continue;
      into = choice.value;
      return {};
    }
    // Reached only when no spelling of this choice matched. With --form xml, `shown` grows to
    // "command" and then "command or raw", and the message reads: unknown form 'xml' (command or
    // raw).
    shown.append(shown.empty() ? "" : " or ").append(*choice.spellings.begin());
  }
  return "unknown " + std::string(noun) + " '" + std::string(given) + "' (" + shown + ")";
}

// Source and value are set together because the source decides what the value means: the key
// itself, a path, or the name of a variable. Nothing is opened or looked up here, and a later call
// replaces both.
std::string TakeKey(Options& options, KeySource source, std::string_view value) {
  options.keySource = source;
  options.key = value;
  return {};
}

// Replaces whatever action was set before. main handles help and version ahead of reading the key,
// so neither needs one.
std::string TakeAction(Options& options, Action action) {
  options.action = action;
  return {};
}

// Zero is refused because CipherLines takes a count of 0 as one thread per processor. Leading
// zeros pass within four characters: "0008" gives 8, while "00008" is refused for its length.
std::string TakeThreads(Options& options, std::string_view value) {
  unsigned threads = 0;
  bool digits = !value.empty() && value.size() <= 4;
  for (char c : value) {
    // Once false, `digits` stays false, so a later digit cannot redeem a bad character.
    digits = digits && c >= '0' && c <= '9';
    // For a character below '0' the unsigned sum wraps, which is harmless since `digits` is
    // already false by then. Four digits reach 9999 at most, so an accepted value cannot overflow.
    threads = threads * 10 + static_cast<unsigned>(c - '0');
  }
  if (!digits || threads < 1 || threads > kMaxThreads)
    return "--threads takes a number from 1 to " + std::to_string(kMaxThreads) + ", not '" +
           std::string(value) + "'";
  options.threads = threads;
  return {};
}

// The manual page lists the options in this order. Designated initializers must follow the member
// order of OptionEntry, and the lambdas must stay without captures to convert to the plain
// function pointer in `apply`.
constexpr OptionEntry kOptions[] = {
    {.name = "--key",
     .value = "KEY",
     .kind = OptionKind::kKeySource,
     .help = "The key itself. Other users of the machine can read it in the process list: on a server "
             "prefer --key-file or --key-env.",
     .apply = [](Options& o, std::string_view v) { return TakeKey(o, KeySource::kArgument, v); }},
    {.name = "--key-file",
     .value = "PATH",
     .kind = OptionKind::kKeySource,
     .help = "The key is the file's bytes, less one line end (LF or CR LF) at its end; read in UTF-8, a "
             "byte-order mark at its start (as Notepad saves one) is dropped. A file longer than 64 KiB "
             "is refused.",
     .apply = [](Options& o, std::string_view v) { return TakeKey(o, KeySource::kFile, v); }},
    {.name = "--key-env",
     .value = "NAME",
     .kind = OptionKind::kKeySource,
     .help = "The key is the value of the environment variable NAME.",
     .apply = [](Options& o, std::string_view v) { return TakeKey(o, KeySource::kEnvironment, v); }},
    {.name = "--form",
     .value = "command|raw",
     .help = "The form of the cipher texts (see Forms); command by default.",
     .apply =
         [](Options& o, std::string_view v) {
           return TakeChoice<kestu_cipher_form>(
               {{{"command"}, KESTU_CIPHER_FORM_COMMAND}, {{"raw"}, KESTU_CIPHER_FORM_RAW}}, "form", v,
               o.form);
         }},
    {.name = "--encoding",
     .value = "utf-8|gbk",
     .help = "The encoding of texts, keys and results (also spelt utf8, UTF-8, GBK and cp936). Inside, "
             "both are used as the GBK bytes a script would hold, so a Chinese key typed here gives the "
             "same cipher text as the same key in a script. Default: utf-8; on Windows the ANSI code page "
             "(gbk for 936, utf-8 for 65001; any other needs --encoding).",
     .apply =
         [](Options& o, std::string_view v) {
           // Set before the value is examined, so it is true even when the spelling is refused and
           // o.encoding keeps its former value.
           o.encodingGiven = true;
           return TakeChoice<kestu_cipher_encoding>({{{"utf-8", "utf8", "UTF-8"}, KESTU_CIPHER_ENCODING_UTF8},
                                                     {{"gbk", "GBK", "cp936"}, KESTU_CIPHER_ENCODING_GBK}},
                                                    "encoding", v, o.encoding);
         }},
    {.name = "--no-escape",
     .needs = Needs::kEncrypt,
     .help = "encrypt, command form: plain Base64, without the escapes %2B, %2F and %3D. A reply that a "
             "script reads with Decryption(a,b) must be plain Base64, since Decryption undoes no escape; "
             "the escaped form is for carrying the text in a URL or a form field.",
     .flag = &Options::noEscape},
    {.name = "--trim",
     .needs = Needs::kDecryptInCommandForm,
     .help = "decrypt, command form: drop the spaces (ASCII and full-width) at both ends, as a script's "
             "Decryption(a,b) does. Without it the text comes back exactly as it was enciphered.",
     .flag = &Options::trim},
    {.name = "--lenient",
     .needs = Needs::kDecrypt,
     .help = "decrypt: take any cipher text and give what the plugin gives for it, instead of refusing "
             "one that no encryption gives (not whole Base64 blocks, no valid padding, a deciphered text "
             "that encryption never gives). With --trim (and --encoding gbk for the plugin's bytes) it is "
             "what a script's Decryption(a,b) delivers; alone in the raw form, what DES standard decrypt "
             "returns.",
     .flag = &Options::lenient},
    {.name = "--lines",
     .help = "Standard input holds one text per line (LF or CR LF); each result is written on its own "
             "line, in input order. Each whole line is answered as soon as it is read, so a program that "
             "keeps the tool running, writes a line and waits gets its answer at once; memory does not "
             "grow with the input. A line that cannot be taken stops the run with its number, after the "
             "results before it. A deciphered text that holds a line break (LF or CR) cannot be written "
             "as one line: that line fails (exit 4).",
     .flag = &Options::lines},
    {.name = "--threads",
     .value = "N",
     .needs = Needs::kLines,
     .help = "With --lines: N threads (1 to 1024) encipher or decipher, by default one per processor; "
             "the output stays in input order. When the threads cannot be started the run stops before "
             "it writes anything (exit 6).",
     .apply = TakeThreads},
    {.name = "--keep-going",
     .needs = Needs::kLines,
     .help = "With --lines: a line that cannot be taken is reported on standard error with its number "
             "and gives an empty output line; the run goes on and exits with the first failing line's "
             "code.",
     .flag = &Options::keepGoing},
    {.name = "--per-text",
     .needs = Needs::kLines,
     .help = "With --lines: each line through the library's one-text call instead of its batches (the "
             "same output, slower; a reference).",
     .flag = &Options::perText},
    {.name = "--help",
     .alias = "-h",
     .kind = OptionKind::kInformation,
     .help = "Print the help and exit.",
     .apply = [](Options& o, std::string_view) { return TakeAction(o, Action::kHelp); }},
    {.name = "--version",
     .kind = OptionKind::kInformation,
     .help = "Print the tool's name and version and exit.",
     .apply = [](Options& o, std::string_view) { return TakeAction(o, Action::kVersion); }},
    {.name = "--",
     .kind = OptionKind::kEndOfOptions,
     .help = "End of the options: what follows is the text, even if it starts with '-'."},
};

}  // namespace

// The span refers to static storage, so it and pointers to its entries stay valid for the whole
// run.
std::span<const OptionEntry> OptionTable() { return kOptions; }

// A flag is only ever turned on, so repeating such an option changes nothing. The value is ignored
// unless the entry has a handler; "--" has neither flag nor handler, and applying it just returns
// the empty string for success.
std::string ApplyOption(const OptionEntry& entry, Options& options, std::string_view value) {
  if (entry.flag) options.*entry.flag = true;
  return entry.apply ? entry.apply(options, value) : std::string();
}

// Only a whole name matches: "--ke" and "--key=abc" both give null, so a value must be split off
// beforehand. The test for an empty alias keeps an empty name from matching the first entry that
// has no alias, which would be --key.
const OptionEntry* FindOption(std::string_view name) {
  for (const OptionEntry& entry : kOptions)
    if (entry.name == name || (!entry.alias.empty() && entry.alias == name)) return &entry;
  return nullptr;
}

}  // namespace kestu_cipher::cli
