#pragma once
// Every option of the tool in one table: its spelling, its value, what it
// goes with, its help text and what it sets. The parser, --help and the
// manual page are all made from it.

#include <span>
#include <string>
#include <string_view>

#include "kestu_cipher/cli/options.h"

namespace kestu_cipher::cli {

enum class OptionKind {
  kKeySource,     // one of the ways of giving the key; exactly one is given
  kSetting,       // changes how the texts are run
  kInformation,   // prints something and ends the run (--help, --version)
  kEndOfOptions,  // "--": what follows is the text
};

// What an option is only allowed with.
enum class Needs { kNothing, kEncrypt, kDecrypt, kDecryptInCommandForm, kLines };

struct OptionEntry {
  std::string_view name = {};   // "--key"
  std::string_view alias = {};  // a short spelling ("-h"), or empty
  std::string_view value = {};  // what it takes ("KEY"; choices as "command|raw"); empty: no value
  OptionKind kind = OptionKind::kSetting;
  Needs needs = Needs::kNothing;
  std::string_view help = {};  // one paragraph
  // What the option sets: a flag it turns on, or (for one with a value, or
  // more to do) a call that returns a message when the value is unusable.
  bool Options::*flag = nullptr;
  std::string (*apply)(Options& options, std::string_view value) = nullptr;
};

// Sets what the entry asks for; a message when its value cannot be used.
std::string ApplyOption(const OptionEntry& entry, Options& options, std::string_view value);

std::span<const OptionEntry> OptionTable();

// The entry spelt `name` (its name or its alias), or null.
const OptionEntry* FindOption(std::string_view name);

}  // namespace kestu_cipher::cli
