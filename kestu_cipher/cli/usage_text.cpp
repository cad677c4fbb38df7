/*
 * Holds the prose of the help as constant tables and builds the parts that depend on the options
 * from the option table at each call. Topics and Examples hand out spans over the static tables,
 * which stay valid for the whole run. Synopsis and OptionUsage assemble units of styled spans
 * through Add and AddOption, and leave line breaking and the look of each style to the renderer.
 * An option added to the table enters the synopsis by its kind, while the prose that names options
 * has to be changed by hand.
 */
#include "kestu_cipher/cli/usage_text.h"

#include "kestu_cipher/cli/option_table.h"

namespace kestu_cipher::cli {

namespace {

// Adjacent literals are joined without a separator, so each piece has to carry its own space at
// the break.
constexpr Paragraph kForms[] = {
    {"command",
     "(default) what the script commands Encryption(a,b) and Decryption(a,b) use. encrypt: the text "
     "as UTF-8 after the byte-order mark EF BB BF, DES-ECB under the key, Base64, with '+', '/' and "
     "'=' escaped as %2B, %2F and %3D (plain Base64 with --no-escape). decrypt accepts that text "
     "escaped or unescaped."},
    {"raw",
     "what the plugin's exported functions DES standard encrypt and decrypt give: the text's GBK "
     "bytes as they are, plain Base64, never trimmed."},
};

// The three key options are spelled out here, whereas ParseOptions builds its messages from the
// table; a new key source therefore needs this paragraph changed as well.
constexpr Paragraph kKeys[] = {
    {"",
     "Exactly one of --key, --key-file and --key-env gives the key, read in the same encoding as the "
     "texts. --key is the weakest of the three: the command line, key included, can be read by every "
     "user of the machine in the process list (ps, /proc). On a server keep the key in a file that "
     "only the server's user can read (--key-file), or in the server's environment (--key-env)."},
};

// The quoted message and the exit code are copies, so a change to either in the tool has to be
// repeated here.
constexpr Paragraph kWhichWhen[] = {
    {"reading what a script sent",
     "Decrypt with the defaults, strict and exact: the text comes back exactly as the script "
     "enciphered it, spaces at both ends included, and a cipher text that no encryption gives (a "
     "wrong key, a truncated or damaged text) is refused with \"wrong key or damaged cipher text\" "
     "(exit 4)."},
    {"seeing what Decryption shows",
     "--trim, when the server must see the text as a script's Decryption(a,b) would show it: "
     "without the spaces at both ends."},
    {"replying to a script",
     "--no-escape: a reply that a script reads with Decryption(a,b) must be plain Base64."},
    {"reproducing the plugin",
     "--lenient, only to reproduce what the plugin gives for damaged or wrong-key texts: --lenient "
     "--trim --encoding gbk gives byte for byte what a script's Decryption delivers (garbage, or the "
     "empty text, included); --lenient alone in the raw form what DES standard decrypt returns. "
     "Nothing is refused, so a wrong key goes unnoticed."},
};

// The rules for '-', a missing TEXT and '--' describe what ParseOptions does and have to change
// with it.
constexpr Paragraph kInputOutput[] = {
    {"",
     "The text is TEXT, or standard input for '-' or no TEXT (one text; a single line end at its end "
     "is not part of it); a TEXT that starts with '-' goes after '--'. The result is written to "
     "standard output, followed by a line feed."},
    {"",
     "Messages go to standard error. They name the input that failed (the text or the key) and the "
     "byte offset in it, counted from 0 (\"kestu-cipher: the key: not valid UTF-8 at byte 2\"); a "
     "failed read or write gives the system's reason (\"kestu-cipher: cannot write the output: No "
     "space left on device\")."},
};

// The paragraph tables differ in length; each converts to a span that holds only a pointer and a
// count, so they must have static storage, as they do here.
constexpr Topic kTopics[] = {
    {"Forms", kForms},
    {"Keys", kKeys},
    {"Which to use when", kWhichWhen},
    {"Input and output", kInputOutput},
};

constexpr std::string_view kEncryptHello[] = {"kestu-cipher encrypt --key 'secret' 'hello'"};
// The cipher text is a fixed result for one key, so it has to be replaced if the key named in the
// example's note changes.
constexpr std::string_view kDecryptHello[] = {
    "kestu-cipher decrypt --key-env KESTU_KEY 'kWVt680pydfvMa8QdDmJ9g%3D%3D'"};
constexpr std::string_view kReply[] = {
    "kestu-cipher encrypt --no-escape --key-file key.txt 'reply to a script'"};
// The second command reads the file the first one writes, so both need the same form and the same
// key file.
constexpr std::string_view kFiles[] = {
    "kestu-cipher encrypt --form raw --key-file key.txt --lines < plain.txt > cipher.txt",
    "kestu-cipher decrypt --form raw --key-file key.txt --lines --keep-going < cipher.txt > plain.txt"};
// The "|| exit" ends the script with the tool's status when deciphering fails; without it a reply
// would be enciphered around an empty request.
constexpr std::string_view kRoundTrip[] = {
    "request=$(kestu-cipher decrypt --key-file key.txt \"$1\") || exit",
    "kestu-cipher encrypt --no-escape --key-file key.txt \"received: $request\""};
// CIPHER[1] leads to the co-process's standard input and CIPHER[0] comes from its standard output.
// With --keep-going a line that fails still gives an empty line, so the read gets an answer to
// each request; "IFS=" and "-r" keep the spaces and backslashes of the text.
constexpr std::string_view kCoprocess[] = {
    "coproc CIPHER { kestu-cipher decrypt --lines --keep-going --key-file key.txt; }",
    "printf '%s\\n' \"$request\" >&\"${CIPHER[1]}\"", "IFS= read -r text <&\"${CIPHER[0]}\""};

constexpr Example kExamples[] = {
    {"The cipher text that Encryption(\"hello\",\"secret\") gives in a script:", kEncryptHello, false},
    {"What a script sent, deciphered with the key from the environment (KESTU_KEY=secret):", kDecryptHello,
     false},
    {"A reply for a script's Decryption(a,b):", kReply, false},
    {"A file of texts, one a line, there and back:", kFiles, false},
    {"A server's round trip in a shell script: the request that a script sent with Encryption(a,b) "
     "is deciphered exactly, the reply enciphered without escapes for the script's Decryption(a,b):",
     kRoundTrip, true},
    {"Kept running as a co-process, the tool answers each line as soon as it is written:", kCoprocess, true},
};

// The text is copied into the span, so a unit does not depend on the view it was made from.
void Add(Unit& unit, std::string_view text, Style style) { unit.push_back({std::string(text), style}); }

// "--name VALUE", a value of choices as "command|raw".
void AddOption(Unit& unit, const OptionEntry& entry, bool withAlias) {
  Add(unit, entry.name, Style::kLiteral);
  if (withAlias && !entry.alias.empty()) {
    Add(unit, ", ", Style::kPlain);
    Add(unit, entry.alias, Style::kLiteral);
  }
  if (entry.value.empty()) return;
  Add(unit, " ", Style::kPlain);
  // Without a '|' the value is a name such as KEY, to be replaced by the user; with one, each
  // choice is typed as it stands and is therefore literal.
  if (entry.value.find('|') == std::string_view::npos) {
    Add(unit, entry.value, Style::kPlaceholder);
    return;
  }
  std::string_view rest = entry.value;
  // For "command|raw" the loop adds "command" and "|", then cuts both off; the next search finds
  // no bar, and "raw" is left for the line after the loop.
  for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest.remove_prefix(bar + 1)) {
    Add(unit, rest.substr(0, bar), Style::kLiteral);
    Add(unit, "|", Style::kPlain);
  }
  Add(unit, rest, Style::kLiteral);
}

// The options of one kind as alternatives: "(a | b | c)" or "a | b".
Unit Alternatives(OptionKind kind, bool bracketed) {
  // The whole group is one unit, so a renderer keeps its alternatives together on a line.
  Unit unit;
  if (bracketed) Add(unit, "(", Style::kPlain);
  bool first = true;
  for (const OptionEntry& entry : OptionTable()) {
    if (entry.kind != kind) continue;
    if (!first) Add(unit, " | ", Style::kPlain);
    first = false;
    AddOption(unit, entry, false);
  }
  if (bracketed) Add(unit, ")", Style::kPlain);
  return unit;
}

}  // namespace

std::string_view ToolPurpose() { return "encipher and decipher texts as the Kestu plugin does"; }

std::string_view ToolSummary() {
  return "Enciphers and deciphers texts exactly as the Kestu plugin does, byte for byte, so that a "
         "server can read what a script enciphered and answer it.";
}

std::span<const Topic> Topics() { return kTopics; }

std::span<const Example> Examples() { return kExamples; }

// Shows the alias, which the synopsis leaves out to stay short.
Unit OptionUsage(const OptionEntry& entry) {
  Unit unit;
  AddOption(unit, entry, true);
  return unit;
}

std::vector<std::vector<Unit>> Synopsis() {
  std::vector<Unit> run{{{"kestu-cipher", Style::kLiteral}},
                        {{"encrypt", Style::kLiteral}, {"|", Style::kPlain}, {"decrypt", Style::kLiteral}},
                        Alternatives(OptionKind::kKeySource, true)};
  for (const OptionEntry& entry : OptionTable()) {
    // Key sources already stand in the required group and the information options get a line of
    // their own, so only settings are listed here, each in brackets as optional.
    if (entry.kind != OptionKind::kSetting) continue;
    Unit unit{{"[", Style::kPlain}};
    AddOption(unit, entry, false);
    Add(unit, "]", Style::kPlain);
    run.push_back(std::move(unit));
  }
  run.push_back({{"[", Style::kPlain},
                 {"TEXT", Style::kPlaceholder},
                 {" | ", Style::kPlain},
                 {"-", Style::kLiteral},
                 {"]", Style::kPlain}});
  // A separate usage line, because ParseOptions returns at these options before it asks for an
  // action or a key.
  std::vector<Unit> information{{{"kestu-cipher", Style::kLiteral}},
                                Alternatives(OptionKind::kInformation, false)};
  return {run, information};
}

}  // namespace kestu_cipher::cli
