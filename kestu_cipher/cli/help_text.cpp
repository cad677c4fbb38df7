/*
 * Builds the whole help text in one string, from the synopsis down to the examples, wrapping prose
 * at 79 columns. The helpers append to that string and do not look back to see where its last line
 * stands, so each one counts columns itself or is told the start. A caller that has already
 * written an indent must pass its width along.
 */
#include "kestu_cipher/cli/help_text.h"

#include <string_view>

#include "kestu_cipher/cli/exit_codes.h"
#include "kestu_cipher/cli/option_table.h"
#include "kestu_cipher/cli/usage_text.h"

namespace kestu_cipher::cli {

namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kOptionColumn = 22;
constexpr std::size_t kLongTermColumn = 6;

// Appends `text` filled to kWidth: its first line from column `at` (where
// the output already stands), the others from `indent`.
void Fill(std::string& out, std::string_view text, std::size_t at, std::size_t indent) {
  std::size_t column = at;
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (word.empty()) continue;
    // The 1 is the space before the word: from column 70 an 8-byte word ends at 79 and stays, a
    // 9-byte one wraps. A word wider than a whole line is not split, since an empty line takes it
    // as it is.
    if (!lineEmpty && column + 1 + word.size() > kWidth) {
      out.append("\n").append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out.append(word);
    column += word.size();
    lineEmpty = false;
  }
  out += '\n';
}

// "  term    text...", or the term on a line of its own when it is too long.
void Hanging(std::string& out, std::string_view term, std::string_view text, std::size_t column) {
  out.append("  ").append(term);
  // Two spaces lead the term and at least two follow it: for column 22, a term of 18 keeps its
  // text beside it and one of 19 does not.
  if (2 + term.size() + 2 > column) {
    out.append("\n").append(column, ' ');
  } else {
    out.append(column - 2 - term.size(), ' ');
  }
  Fill(out, text, column, column);
}

std::string Plain(const Unit& unit) {
  std::string text;
  for (const Span& span : unit) text += span.text;
  return text;
}

void AppendSynopsis(std::string& out) {
  const std::string_view lead = "Usage: ";
  const std::vector<std::vector<Unit>> synopsis = Synopsis();
  // The first line and the first unit are recognised by address, so these loops must go by
  // reference.
  for (const std::vector<Unit>& line : synopsis) {
    out.append(&line == &synopsis.front() ? lead : std::string(lead.size(), ' '));
    // Continuations line up after the program's name.
    const std::size_t indent = lead.size() + Plain(line.front()).size() + 1;
    std::size_t column = lead.size();
    for (const Unit& unit : line) {
      // The spans are joined before measuring, so a wrap falls between units and not inside one.
      const std::string text = Plain(unit);
      if (&unit != &line.front()) {
        if (column + 1 + text.size() > kWidth) {
          out.append("\n").append(indent, ' ');
          column = indent;
        } else {
          out += ' ';
          ++column;
        }
      }
      out += text;
      column += text.size();
    }
    out += '\n';
  }
}

void AppendTopic(std::string& out, const Topic& topic) {
  out.append("\n").append(topic.title).append(":\n");
  std::size_t longest = 0;
  for (const Paragraph& paragraph : topic.paragraphs)
    longest = paragraph.term.size() > longest ? paragraph.term.size() : longest;
  // A longest term of 12 puts the texts at column 16. One of 13 moves them all to column 6, where
  // terms over 2 wide stand on their own line.
  const std::size_t column = longest <= 12 ? 2 + longest + 2 : kLongTermColumn;
  for (const Paragraph& paragraph : topic.paragraphs) {
    if (paragraph.term.empty()) {
      // Paragraphs without a term are set apart by an empty line.
      if (&paragraph != &topic.paragraphs.front()) out += '\n';
      out.append("  ");
      Fill(out, paragraph.text, 2, 2);
    } else {
      Hanging(out, paragraph.term, paragraph.text, column);
    }
  }
}

}  // namespace

std::string HelpText() {
  std::string out;
  AppendSynopsis(out);
  out += '\n';
  Fill(out, ToolSummary(), 0, 0);
  for (const Topic& topic : Topics()) AppendTopic(out, topic);

  out.append("\nOptions:\n");
  for (const OptionEntry& entry : OptionTable())
    Hanging(out, Plain(OptionUsage(entry)), entry.help, kOptionColumn);

  out.append("\nExit codes:\n");
  // Column 5 just fits a one-digit code (2 + 1 + 2).
  for (const ExitCodeEntry& entry : ExitCodes())
    Hanging(out, std::to_string(static_cast<int>(entry.code)), entry.meaning, 5);

  out.append("\nExamples:\n");
  for (const Example& example : Examples()) {
    if (example.manualOnly) continue;
    out.append("  ");
    Fill(out, example.note, 2, 2);
    // Commands are not filled, so a long one stays on one line and can be copied whole.
    for (std::string_view command : example.commands) out.append("    ").append(command).append("\n");
  }
  return out;
}

}  // namespace kestu_cipher::cli
