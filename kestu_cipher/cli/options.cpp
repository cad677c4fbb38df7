/*
 * Turns the argument vector into a ParsedOptions in two stages. The loop in ParseOptions goes from
 * left to right: Name looks an argument up in the option table, ApplyOption stores its effect, and
 * what is no option becomes first the action, then the text. Checks that depend on the whole line,
 * such as the count of key sources and the needs that Met tests, wait until the loop is done, so
 * an option may stand before the action it belongs to. The first error ends the parse, and a
 * non-empty parsed.error is how the caller learns of it.
 */
#include "kestu_cipher/cli/options.h"

#include <string_view>
#include <vector>

#include "kestu_cipher/cli/option_table.h"

namespace kestu_cipher::cli {

namespace {

struct ActionWord {
  std::string_view word;
  Action action;
};
constexpr ActionWord kActions[] = {{"encrypt", Action::kEncrypt}, {"decrypt", Action::kDecrypt}};

// The entry an argument names, and its value when given as "--name=VALUE".
struct Named {
  const OptionEntry* entry = nullptr;
  // An empty value from "--key=" is still a value; only nullopt makes ParseOptions take the next
  // argument.
  std::optional<std::string_view> inlineValue;
};

// The split is at the first '=', so "--key=a=b" gives the value "a=b". An option that takes no
// value is not recognised with one attached, and ParseOptions then reports the whole argument as
// unknown.
Named Name(std::string_view argument) {
  if (const OptionEntry* entry = FindOption(argument)) return {entry, std::nullopt};
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {};
  const OptionEntry* entry = FindOption(argument.substr(0, equals));
  if (!entry || entry->value.empty()) return {};
  return {entry, argument.substr(equals + 1)};
}

bool Met(Needs needs, const Options& options) {
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kEncrypt:
      return options.action == Action::kEncrypt;
    case Needs::kDecrypt:
      return options.action == Action::kDecrypt;
    case Needs::kDecryptInCommandForm:
      return options.action == Action::kDecrypt && options.form == KESTU_CIPHER_FORM_COMMAND;
    case Needs::kLines:
      return options.lines;
  }
  return false;
}

// "a, b and c" (or "a, b or c").
std::string ListOf(const std::vector<std::string>& items, std::string_view last) {
  std::string list;
  // Three items give "a", ", b", " and c"; two give "a and b"; a single item stands alone, and no
  // items give an empty string.
  for (std::size_t i = 0; i < items.size(); ++i)
    list.append(i == 0 ? "" : i + 1 == items.size() ? last : ", ").append(items[i]);
  return list;
}

// The options of one kind or need, as "--key" or with their value, "--key KEY".
std::vector<std::string> NamesOf(bool (*pick)(const OptionEntry&), bool withValue) {
  std::vector<std::string> names;
  for (const OptionEntry& entry : OptionTable()) {
    if (!pick(entry)) continue;
    names.emplace_back(entry.name);
    if (withValue && !entry.value.empty()) names.back().append(" ").append(entry.value);
  }
  return names;
}

bool IsKeySource(const OptionEntry& entry) { return entry.kind == OptionKind::kKeySource; }
bool NeedsLines(const OptionEntry& entry) { return entry.needs == Needs::kLines; }

std::string UnmetMessage(const OptionEntry& entry) {
  const std::string name(entry.name);
  switch (entry.needs) {
    case Needs::kEncrypt:
      return name + " is for encrypt";
    case Needs::kDecrypt:
      return name + " is for decrypt";
    case Needs::kDecryptInCommandForm:
      return name + " is for decrypt in the command form";
    case Needs::kLines:
      // Names every option with this need, not just the one that was given.
      return ListOf(NamesOf(NeedsLines, false), " and ") + " go with --lines";
    case Needs::kNothing:
      break;
  }
  return {};
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv, std::optional<kestu_cipher_encoding> defaultEncoding) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  std::string& error = parsed.error;
  bool haveAction = false, optionsEnded = false;
  int keys = 0, positionals = 0;
  // Kept in the order given, so the first option whose need is unmet is the one reported.
  std::vector<const OptionEntry*> given;

  for (int i = 1; i < argc && error.empty(); ++i) {
    const std::string_view argument = argv[i];
    const Named named = optionsEnded ? Named{} : Name(argument);
    if (const OptionEntry* entry = named.entry) {
      std::string_view value;
      if (named.inlineValue) {
        value = *named.inlineValue;
      } else if (!entry->value.empty()) {
        if (i + 1 >= argc) {
          error = std::string(entry->name) + " needs a value";
          break;
        }
        // The next argument is taken whatever it looks like: "--key --lines" makes "--lines" the
        // key.
        value = argv[++i];
      }
      error = ApplyOption(*entry, options, value);
      given.push_back(entry);
      // Counts occurrences, not distinct options, so the same key option given twice is refused
      // too.
      if (entry->kind == OptionKind::kKeySource) ++keys;
      if (entry->kind == OptionKind::kEndOfOptions) optionsEnded = true;
      // --help and --version answer whatever else the line says.
      if (entry->kind == OptionKind::kInformation && error.empty()) return parsed;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      error = "unknown option '" + std::string(argument) + "'";
    } else if (!haveAction) {
      haveAction = true;
      // The error is set in advance and cleared when a word matches.
      error = "unknown action '" + std::string(argument) + "' (encrypt or decrypt)";
      for (const ActionWord& action : kActions) {
        if (action.word != argument) continue;
        options.action = action.action;
        error.clear();
      }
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
    error = "no key given (" + ListOf(NamesOf(IsKeySource, true), " or ") + ")";
  } else if (keys > 1) {
    error = "give the key once: one of " + ListOf(NamesOf(IsKeySource, false), " and ");
  } else if (options.lines && options.text) {
    error = "--lines reads its texts from standard input; give no text";
  } else {
    for (const OptionEntry* entry : given) {
      if (Met(entry->needs, options)) continue;
      error = UnmetMessage(*entry);
      return parsed;
    }
    if (!options.encodingGiven) {
      if (defaultEncoding)
        options.encoding = *defaultEncoding;
      else
        error = "the system's code page is neither UTF-8 nor GBK: give --encoding";
    }
  }
  return parsed;
}

}  // namespace kestu_cipher::cli
