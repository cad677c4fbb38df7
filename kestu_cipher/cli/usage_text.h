#pragma once
// What --help and the manual page say besides the option and exit-code
// tables: the purpose, the topics, the examples and the synopsis. Both are
// rendered from here, so they say the same.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestu_cipher::cli {

struct Paragraph {
  std::string_view term;  // a label the text hangs from ("command"), or empty
  std::string_view text;
};

struct Topic {
  std::string_view title;
  std::span<const Paragraph> paragraphs;
};

struct Example {
  std::string_view note;
  std::span<const std::string_view> commands;
  bool manualOnly;  // a longer example, left out of --help
};

// "encipher and decipher texts as ..."
std::string_view ToolPurpose();
// The paragraph that opens the description.
std::string_view ToolSummary();
std::span<const Topic> Topics();
std::span<const Example> Examples();

// The synopsis: usage lines, each a list of units that stay together, each
// unit a run of spans typed as they are (literal), named (placeholder) or
// punctuation (plain).
enum class Style { kLiteral, kPlaceholder, kPlain };
struct Span {
  std::string text;
  Style style;
};
using Unit = std::vector<Span>;
std::vector<std::vector<Unit>> Synopsis();

struct OptionEntry;
// An option as its entry in a list shows it: "--help, -h", "--key KEY".
Unit OptionUsage(const OptionEntry& entry);

}  // namespace kestu_cipher::cli
