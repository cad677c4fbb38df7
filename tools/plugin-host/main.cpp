// plugin-host: drives a plugin DLL as the script host would, for script
// authors and testers. It knows the plugin only through its exports.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/hex_digits.h"
#include "tools/box-watcher/box_watcher.h"
#include "tools/plugin-host/plugin_library.h"
#include "tools/plugin-host/result_buffer.h"
#include "tools/plugin-host/terminal_output.h"

namespace {

// The process exit codes, which kUsage lists again in words, so both must change together. kDone
// has to stay 0: callers of LoadPlugin and LoadWithDiscovery test the status as a condition and go
// on only when it is zero.
enum ExitCode : int {
  kDone = 0,
  kUsageError = 2,
  kPluginNotLoaded = 3,
  kExportMissing = 4,
  kUnknownCommand = 5,
  kContractBroken = 6,
  kPluginFaulted = 7,
};

// The Chinese names are spelled as GBK bytes because WriteText takes ANSI-code-page text. A hex
// escape swallows every hex digit that follows it, so a digit or a letter from A to F must not
// come straight after one without splitting the literal.
constexpr char kUsage[] =
    "usage: plugin-host [OPTIONS] ACTION [ARGUMENTS...]\n"
    "\n"
    "Loads a plugin DLL the way the script host does (LoadLibrary and its\n"
    "exports only) and runs one action:\n"
    "  list                       description, format version, command table\n"
    "  call COMMAND [ARG...]      runs a command, found by its name or call form\n"
    "                             (Encryption, Encryption(a,b), Orvak_GetDate,\n"
    // "取系统时间()"
    "                             \xC8\xA1\xCF\xB5\xCD\xB3\xCA\xB1\xBC\xE4()); the arguments are joined\n"
    "                             with commas into the parameter text, as the host\n"
    "                             does (or the text comes from --parameter-file)\n"
    // "DES标准加密", "DES标准解密"
    "  encrypt TEXT KEY           calls the export DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC\n"
    "  decrypt TEXT KEY           calls the export DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC\n"
    "  record INDEX               calls GetCommand(INDEX) and shows that record\n"
    "                             (an index outside the table shows the plugin's\n"
    "                             fatal-error report)\n"
    "  help                       this text\n"
    "\n"
    "Options (before the action):\n"
    "  --plugin PATH   the DLL to load (default: Kestu.dll beside plugin-host.exe)\n"
    "  --hex           show texts as the exact bytes in hex instead of readable\n"
    "  --text-only     print only the result text (call, encrypt, decrypt)\n"
    "  --hex-arguments the texts of call, encrypt and decrypt are given as their\n"
    "                  bytes in hex (\"D6D0CEC4\" or \"D6 D0 CE C4\"; \"\" for the\n"
    "                  empty text), for bytes the ANSI code page cannot carry on a\n"
    "                  command line (a lone lead byte, a broken character)\n"
    "  --parameter-file FILE\n"
    "                  call: the parameter text is the bytes of FILE exactly\n"
    "                  (GBK; a final line end is part of it), for texts longer\n"
    "                  than a command line takes (32,766 characters in all)\n"
    "  --wait-for-boxes\n"
    "                  leave the plugin's message boxes open for a person to\n"
    "                  click; without it each box is printed (caption and text)\n"
    "                  and closed with OK at once, as nobody may be there to\n"
    "                  click (a virtual display, a remote session)\n"
    "\n"
    "Arguments are taken in the ANSI code page (GBK under code page 936).\n"
    "Texts are printed readable: UTF-16 to a console, UTF-8 elsewhere; a byte\n"
    "that is not printable text shows as \\xNN and a backslash as \\\\.\n"
    "\n"
    "Exit codes:\n"
    "  0    done\n"
    "  2    usage error\n"
    "  3    the plugin DLL cannot be loaded\n"
    "  4    the plugin lacks an export the action needs\n"
    "  5    no command of that name or call form\n"
    "  6    the handler broke the buffer rule (wrote past its text and NUL,\n"
    "       or returned neither the buffer address nor 0)\n"
    "  7    the plugin faulted (an exception it did not handle)\n"
    "  255  the plugin's fatal-error report ended the process (exit code -1)\n";

// ParseOptions fills this and DecodeHexArguments may rewrite the words; after that it is only
// read. The box watcher's callback keeps a reference to it, so it must outlive every watcher; main
// owns it for that reason.
struct Options {
  std::string pluginPath;
  bool hex = false;
  bool textOnly = false;
  bool hexArguments = false;
  // Nobody may be there to click (a virtual display, a remote session), and
  // every box the plugin shows has only OK: so boxes are answered and
  // printed unless a person at the display asks to answer them.
  bool answerBoxes = true;
  // Empty means that no file was asked for.
  std::string parameterFile;
  std::vector<std::string> words;  // the action and its arguments
};

void Print(const std::string& text) { WriteText(Stream::kOut, text); }
void Complain(const std::string& text) { WriteText(Stream::kError, "plugin-host: " + text + "\n"); }

// Keeps the low 32 bits of the address. Null comes out as 0x00000000, and the ten characters with
// their NUL fit the buffer.
std::string Hex32(const void* address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

std::string Decimal(long long number) { return std::to_string(number); }

// A text as the options want it shown.
std::string Shown(const Options& options, const std::string& text) {
  return options.hex ? HexOf(text) : ReadableOf(text);
}

// A result for --text-only: its bytes as they are (for scripts), or in hex.
std::string Bare(const Options& options, const std::string& text) { return options.hex ? HexOf(text) : text; }

// Pads to a column width; a GBK text's byte count is its width on a terminal.
std::string Padded(const std::string& text, std::size_t width) {
  // A text that fills or exceeds its column still gets one space, so neighbouring columns never
  // run together.
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text + " ";
}

std::string DefaultPluginPath() {
  char path[MAX_PATH * 2];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // GetModuleFileNameA returns 0 on failure and the full buffer size when the path was cut off;
  // both leave self empty. rfind then gives npos, npos + 1 wraps to 0, and the result is the bare
  // name Kestu.dll, left to LoadLibrary's own search.
  std::string self(path, length < sizeof path ? length : 0);
  return self.substr(0, self.rfind('\\') + 1) + "Kestu.dll";
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address through
// the pointer, so it must go back through LocalFree. An error number without a message leaves the
// pointer null and gives an empty string.
std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text ? text : "", length);
  if (text) LocalFree(text);
  // System messages usually end in CR LF, which would break the one-line form of Complain.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

// Reads options up to the first word that does not start with "--", then takes all the rest
// unchanged as the action and its arguments. So in "call X --hex" the last word is an argument for
// the command, not an option. Returns false once it has complained.
bool ParseOptions(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    if (word.rfind("--", 0) != 0) break;
    // A bare "--" is dropped and ends the options, so the word after it is the action even if it
    // starts with dashes.
    if (word == "--") {
      ++i;
      break;
    }
    if (word == "--hex") {
      options.hex = true;
    } else if (word == "--text-only") {
      options.textOnly = true;
    } else if (word == "--hex-arguments") {
      options.hexArguments = true;
    } else if (word == "--answer-boxes") {
      options.answerBoxes = true;  // the default; kept for older scripts
    } else if (word == "--wait-for-boxes") {
      options.answerBoxes = false;
    } else if (word == "--parameter-file" && i + 1 < argc) {
      // The next word is the value whatever it looks like, even another option. When no word
      // follows, the condition above fails and the option ends up in the unknown-option branch,
      // which is why that message also speaks of a lacking value.
      options.parameterFile = argv[++i];
    } else if (word.rfind("--parameter-file=", 0) == 0) {
      // 17 is the length of "--parameter-file=", as 9 is that of "--plugin=" below; each must
      // follow a change of its option's name.
      options.parameterFile = word.substr(17);
    } else if (word == "--help") {
      // Returns at once, so words after --help are not even checked. No plugin path is filled in,
      // as help loads no DLL.
      options.words = {"help"};
      return true;
    } else if (word == "--plugin" && i + 1 < argc) {
      options.pluginPath = argv[++i];
    } else if (word.rfind("--plugin=", 0) == 0) {
      options.pluginPath = word.substr(9);
    } else {
      Complain("unknown option " + word + " (or it lacks its value)");
      return false;
    }
  }
  for (; i < argc; ++i) options.words.push_back(argv[i]);
  // An empty value, as in "--plugin=", also falls back to the default.
  if (options.pluginPath.empty()) options.pluginPath = DefaultPluginPath();
  return true;
}

// The bytes that pairs of hex digits give (either case, spaces between pairs
// allowed, as --hex prints them); false, after saying why, for anything else
// or a NUL byte, which would end the text the plugin sees.
bool BytesOfHex(const std::string& hex, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // An odd digit at the end has no partner and gets -1, so "D6D" is refused at its third
    // character. Spaces are skipped only between pairs, not inside one.
    int high = HexDigitValue(hex[i]), low = i + 1 < hex.size() ? HexDigitValue(hex[i + 1]) : -1;
    if (high < 0 || low < 0) {
      Complain("--hex-arguments: \"" + hex + "\" is not pairs of hex digits");
      return false;
    }
    if (high == 0 && low == 0) {
      Complain("--hex-arguments: \"" + hex + "\" holds a NUL byte: a text ends at its first NUL");
      return false;
    }
    // "D6" gives 13 * 16 + 6 = 214, the byte 0xD6.
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// With --hex-arguments, the texts of the action (after call's command name)
// become the bytes their hex digits give.
bool DecodeHexArguments(Options& options) {
  const std::string& action = options.words[0];
  // The index of the first word to decode: call keeps its command name in words[1] as typed, while
  // encrypt and decrypt have their text there. Index 0 is the action itself, so 0 can stand for
  // "not allowed here".
  std::size_t first = action == "call" ? 2 : action == "encrypt" || action == "decrypt" ? 1 : 0;
  if (first == 0) {
    Complain("--hex-arguments is for the call, encrypt and decrypt actions only");
    return false;
  }
  for (std::size_t i = first; i < options.words.size(); ++i) {
    std::string bytes;
    if (!BytesOfHex(options.words[i], bytes)) return false;
    // Elements are replaced in place and the vector is never resized, so the references to
    // words[0] held here and in main stay valid.
    options.words[i] = bytes;
  }
  return true;
}

// Prints a box the watcher found, readable or in hex.
void PrintBox(const Options& options, const SeenBox& box) {
  // The report is built whole and printed with one call, because WriteText locks per call: output
  // from another thread cannot land inside it.
  std::string report = "--- message box \"" + Shown(options, box.caption) + "\"" +
                       (box.showsIcon ? ", with icon" : ", no icon") + ", " + Decimal(box.buttonCount) +
                       (box.buttonCount == 1 ? " button" : " buttons") + " ---\n";
  if (options.hex) {
    report += HexOf(box.text) + "\n";
  } else {
    // The box's CR LF line breaks, as terminal lines.
    std::string_view text = box.text;
    // The loop body runs at least once, so an empty box text prints one empty line. "a\r\nb" gives
    // the lines a and b, and a final line break adds no blank line. Splitting comes before
    // ReadableOf, which would turn the line breaks into \x0D and \x0A.
    do {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      report += ReadableOf(line) + "\n";
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    } while (!text.empty());
  }
  report += "--- answered OK ---\n";
  Print(report);
}

// Starts answering this process's boxes when asked to.
std::unique_ptr<BoxWatcher> WatchBoxes(const Options& options) {
  // Callers must expect null here and test it before they call Stop.
  if (!options.answerBoxes) return nullptr;
  return std::make_unique<BoxWatcher>(GetCurrentProcessId(),
                                      [&options](const SeenBox& box) { PrintBox(options, box); });
}

// Returns kDone or the exit code to end with, after complaining. This alone is enough for encrypt
// and decrypt, which need no discovery export.
int LoadPlugin(const Options& options, PluginLibrary& plugin) {
  DWORD error = 0;
  if (plugin.Load(options.pluginPath, error)) return kDone;
  Complain("cannot load the plugin " + options.pluginPath + ": error " + Decimal(error) + " " +
           SystemMessage(error));
  return kPluginNotLoaded;
}

int LoadWithDiscovery(const Options& options, PluginLibrary& plugin) {
  if (int status = LoadPlugin(options, plugin)) return status;
  // This check has to come before any discovery call, since those methods call the export they
  // look up without testing it for null.
  if (const char* missing = FirstMissingDiscoveryExport(plugin)) {
    Complain(options.pluginPath + " has no export " + missing + ": not a plugin of this host");
    return kExportMissing;
  }
  return kDone;
}

int ListCommands(const Options& options) {
  PluginLibrary plugin;
  if (int status = LoadWithDiscovery(options, plugin)) return status;
  // Declared after plugin, here and in the other actions, so it is destroyed before the DLL is
  // unloaded.
  std::unique_ptr<BoxWatcher> watcher = WatchBoxes(options);
  std::string description = plugin.Description();
  std::int32_t version = plugin.FormatVersion();
  std::vector<const CommandRecord*> table = ReadCommandTable(plugin);

  std::string listing = "plugin: " + options.pluginPath + "\n" +
                        "description: " + Shown(options, description) + "\n" +
                        "format version: " + Decimal(version) + "\n" +
                        "commands: " + Decimal(static_cast<long long>(table.size())) + "\n";
  // Widths count bytes as shown. With --hex, an eight-byte name takes 23 characters, overruns its
  // 16 and is followed by a single space, so the columns no longer line up.
  std::size_t nameWidth = 16, formWidth = 18;
  listing += Padded("index", 7) + Padded("name", nameWidth) + Padded("call form", formWidth) + "arguments\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const CommandRecord* record = table[i];
    listing += Padded(Decimal(static_cast<long long>(i)), 7);
    // An empty slot keeps its row, so the index column stays the number that the record action
    // takes.
    if (!record) {
      listing += "(no record)\n";
      continue;
    }
    listing += Padded(Shown(options, TextAt(record->CommandName)), nameWidth) +
               Padded(Shown(options, TextAt(record->CommandPrototype)), formWidth) +
               Decimal(record->ParameterCount) + "\n";
  }
  // The two cipher exports are only reported; a missing one does not change the exit code of list.
  listing += "direct exports:";
  for (const char* name : {kEncryptExport, kDecryptExport})
    listing += " " + Shown(options, name) + (plugin.Export(name) ? " (present)" : " (missing)");
  listing += "\n";
  Print(listing);
  return kDone;
}

int ShowRecord(const Options& options) {
  if (options.words.size() != 2) {
    Complain("record takes one index");
    return kUsageError;
  }
  char* end = nullptr;
  long long index = std::strtoll(options.words[1].c_str(), &end, 10);
  // Refuses a word without digits, one with something after the number ("12x"), and values outside
  // 32 bits. strtoll clamps an overflowing number to the 64-bit limits, which the range test also
  // refuses, so errno need not be read.
  if (end == options.words[1].c_str() || *end || index < INT32_MIN || index > INT32_MAX) {
    Complain("record needs a 32-bit integer index, not " + options.words[1]);
    return kUsageError;
  }
  PluginLibrary plugin;
  if (int status = LoadWithDiscovery(options, plugin)) return status;
  std::unique_ptr<BoxWatcher> watcher = WatchBoxes(options);
  // The range test above makes this cast exact. Whether the index lies inside the table is
  // deliberately left to the plugin, since its fatal-error report is one of the things this action
  // shows.
  CommandRecord** slot = plugin.CommandSlot(static_cast<std::int32_t>(index));
  const CommandRecord* record = slot ? *slot : nullptr;
  std::string text = "slot " + Decimal(index) + " at " + Hex32(slot) + ": record at " + Hex32(record) + "\n";
  if (record) {
    text += "  name: " + Shown(options, TextAt(record->CommandName)) + "\n" +
            "  call form: " + Shown(options, TextAt(record->CommandPrototype)) + "\n" +
            "  handler: " + Hex32(reinterpret_cast<const void*>(record->Handler)) + "\n" +
            "  arguments: " + Decimal(record->ParameterCount) + "\n";
  }
  Print(text);
  return kDone;
}

// The whole file, byte for byte; false (after saying why) when it cannot be
// read or holds a NUL, which would end the text the handler sees.
bool ReadParameterFile(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Carries success through the whole read: a failed open skips the loop, a failed ReadFile ends
  // it with read false, and a successful read of zero bytes is the end of the file.
  BOOL read = file != INVALID_HANDLE_VALUE;
  char chunk[1 << 16];
  DWORD got = 0;
  while (read && (read = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got) bytes.append(chunk, got);
  // Taken before CloseHandle, which may overwrite the thread's last error.
  DWORD error = read ? 0 : GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!read) {
    Complain("cannot read the parameter file " + path + ": error " + Decimal(error) + " " +
             SystemMessage(error));
    return false;
  }
  std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    Complain("the parameter file " + path + " holds a NUL byte at offset " +
             Decimal(static_cast<long long>(nul)) + ": a parameter text ends at its first NUL");
    return false;
  }
  return true;
}

// Settles the parameter text before loading anything, finds the record, calls its handler on a
// guarded buffer, and then judges what the handler left there. The result is printed before the
// judgement, so a tester sees the output even when the exit code is kContractBroken.
int CallCommand(const Options& options) {
  if (options.words.size() < 2) {
    Complain("call needs a command name or call form");
    return kUsageError;
  }
  std::string parameterText;
  if (!options.parameterFile.empty()) {
    if (options.words.size() > 2) {
      Complain("call takes its parameter text from --parameter-file or from arguments, not both");
      return kUsageError;
    }
    if (!ReadParameterFile(options.parameterFile, parameterText)) return kUsageError;
  }
  // The arguments a and b become "a,b", and none at all gives the empty text. Commas inside an
  // argument are not escaped, so one argument "a,b" reads the same as two. With a parameter file
  // there are just two words and the loop adds nothing.
  for (std::size_t i = 2; i < options.words.size(); ++i) {
    if (i > 2) parameterText += ',';
    parameterText += options.words[i];
  }
  PluginLibrary plugin;
  if (int status = LoadWithDiscovery(options, plugin)) return status;
  std::unique_ptr<BoxWatcher> watcher = WatchBoxes(options);
  std::vector<const CommandRecord*> table = ReadCommandTable(plugin);
  const CommandRecord* record = FindCommand(table, options.words[1]);
  if (!record) {
    Complain("no command named " + options.words[1] + " (plugin-host list shows the table)");
    return kUnknownCommand;
  }
  if (!record->Handler) {
    Complain("the record of " + options.words[1] + " has no handler");
    return kContractBroken;
  }

  // The capacity grows with the parameter text, so the buffer can be made only after that text is
  // complete.
  ResultBuffer buffer(ResultCapacityFor(parameterText.size()));
  if (!buffer.Usable()) {
    Complain("cannot set up a result buffer");
    return kContractBroken;
  }
  char* returned = record->Handler(parameterText.c_str(), buffer.Address());
  // The watcher is wanted only around the handler's run; it is null under --wait-for-boxes.
  if (watcher) watcher->Stop();

  std::string result = buffer.DeliveredText();
  // Tells a handler that wrote nothing from one that delivered an empty text, since DeliveredText
  // is empty for both. With --text-only both print an empty line.
  bool untouched = buffer.Untouched();
  std::size_t touched = buffer.BytesTouchedBeyondText();
  bool returnedBuffer = returned == buffer.Address();
  if (options.textOnly) {
    Print(Bare(options, result) + "\n");
  } else {
    Print("command: " + Shown(options, TextAt(record->CommandName)) + " " +
          Shown(options, TextAt(record->CommandPrototype)) + "\n" +
          "parameter text: " + Shown(options, parameterText) + "\n" + "result: " +
          (untouched ? std::string("(nothing written)") : Shown(options, result)) + "\n" + "returned: " +
          (returnedBuffer ? "the buffer address"
           : returned     ? Hex32(returned)
                          : "0") +
          "\n");
  }
  // Writing nothing is allowed, so an untouched buffer passes although it holds no NUL. The checks
  // from here on stop at the first broken rule.
  if (!untouched && !buffer.HoldsNul()) {
    Complain("the handler wrote no NUL into the buffer");
    return kContractBroken;
  }
  if (returned && !returnedBuffer) {
    Complain("the handler returned " + Hex32(returned) + ", neither the buffer address " +
             Hex32(buffer.Address()) + " nor 0");
    return kContractBroken;
  }
  // For the text "ab" the handler may change three bytes, the NUL included; a changed byte from
  // offset 3 on is counted here.
  if (touched) {
    Complain("the handler changed " + Decimal(static_cast<long long>(touched)) +
             " bytes beyond its text and NUL");
    return kContractBroken;
  }
  return kDone;
}

// Runs encrypt and decrypt, which differ only in the export they call. These exports return their
// text instead of filling a buffer, so none of the buffer checks of CallCommand apply.
int CallCipher(const Options& options, const char* exportName) {
  if (options.words.size() != 3) {
    Complain(options.words[0] + " takes a text and a key");
    return kUsageError;
  }
  PluginLibrary plugin;
  if (int status = LoadPlugin(options, plugin)) return status;
  auto routine = reinterpret_cast<DirectCipherExport>(reinterpret_cast<void*>(plugin.Export(exportName)));
  if (!routine) {
    Complain(options.pluginPath + " has no export " + exportName);
    return kExportMissing;
  }
  std::unique_ptr<BoxWatcher> watcher = WatchBoxes(options);
  // The returned text is read while plugin is still in scope, so the DLL remains loaded until it
  // has been printed. A null result prints as "null", or as an empty line with --text-only.
  const char* result = routine(options.words[1].c_str(), options.words[2].c_str());
  if (watcher) watcher->Stop();
  if (options.textOnly)
    Print(Bare(options, TextAt(result)) + "\n");
  else
    Print("result: " + (result ? Shown(options, result) : std::string("null")) + "\n");
  return kDone;
}

// Called by the system for an exception that nobody handled, such as the access violation raised
// when a handler runs into the page behind its result buffer. It ends the process itself and never
// returns, so no destructors of main's callees run.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
  char text[96];
  std::snprintf(
      text, sizeof text, "the plugin faulted: exception 0x%08lX at 0x%08lX",
      static_cast<unsigned long>(fault->ExceptionRecord->ExceptionCode),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(fault->ExceptionRecord->ExceptionAddress)));
  Complain(text);
  ExitProcess(kPluginFaulted);
}

}  // namespace

int main(int argc, char** argv) {
  // Installed first, so it is in place before any plugin code can run.
  SetUnhandledExceptionFilter(ReportFault);
  Options options;
  if (!ParseOptions(argc, argv, options)) return kUsageError;
  // Without an action the usage text goes to the error stream with exit code 2; the help action
  // prints the same text as normal output and succeeds.
  if (options.words.empty()) {
    WriteText(Stream::kError, kUsage);
    return kUsageError;
  }
  const std::string& action = options.words[0];
  if (!options.parameterFile.empty() && action != "call") {
    Complain("--parameter-file is for the call action only");
    return kUsageError;
  }
  if (action == "help") {
    Print(kUsage);
    return kDone;
  }
  // Comes after help, which therefore works with --hex-arguments, and before the actions, which
  // expect their texts already decoded.
  if (options.hexArguments && !DecodeHexArguments(options)) return kUsageError;
  if (action == "list") return ListCommands(options);
  if (action == "call") return CallCommand(options);
  if (action == "record") return ShowRecord(options);
  if (action == "encrypt") return CallCipher(options, kEncryptExport);
  if (action == "decrypt") return CallCipher(options, kDecryptExport);
  Complain("unknown action " + action + " (plugin-host --help lists them)");
  return kUsageError;
}
