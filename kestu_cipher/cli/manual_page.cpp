#include "kestu_cipher/cli/manual_page.h"

#include <cstdio>

#include "kestu_cipher/cli/exit_codes.h"
#include "kestu_cipher/cli/option_table.h"
#include "kestu_cipher/cli/usage_text.h"

namespace kestu_cipher::cli {

namespace {

constexpr std::size_t kSourceWidth = 78;

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// One UTF-8 sequence from text[at] as \[uXXXX]; advances at past it.
void AppendCharacter(std::string& out, std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  unsigned long code = lead & (0x3Fu >> (length - 1));
  for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  char escaped[16];
  std::snprintf(escaped, sizeof escaped, "\\[u%04lX]", code);
  out += escaped;
  at += length;
}

// Text as roff: backslashes and characters outside ASCII escaped, the
// options bold (with boldOptions); a '-' typed as such (in an option, the
// tool's name, a lone '-', code) is a minus sign, one inside a word a hyphen.
std::string Roff(std::string_view text, bool boldOptions) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const bool wordStart = at == 0 || !IsWordByte(text[at - 1]);
    const bool option =
        c == '-' && at + 2 < text.size() && text[at + 1] == '-' && text[at + 2] >= 'a' && text[at + 2] <= 'z';
    if (boldOptions && wordStart && option) {
      std::size_t end = at;
      while (end < text.size() && IsWordByte(text[end])) ++end;
      while (end > at && text[end - 1] == '-') --end;
      out += "\\fB";
      for (std::size_t i = at; i < end; ++i) out += text[i] == '-' ? "\\-" : std::string(1, text[i]);
      out += "\\fR";
      at = end;
    } else if (c == '-') {
      const bool typed =
          !boldOptions || wordStart || text[at - 1] == '-' || text.substr(0, at).ends_with("kestu");
      out += typed ? "\\-" : "-";
      ++at;
    } else if (c == '\\') {
      out += "\\e";
      ++at;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      AppendCharacter(out, text, at);
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

// A line of text that roff must not take for a request.
void AppendTextLine(std::string& out, std::string_view line) {
  if (!line.empty() && (line.front() == '.' || line.front() == '\'')) out += "\\&";
  out.append(line).append("\n");
}

// Filled text, broken at spaces into source lines of about kSourceWidth.
void AppendFilled(std::string& out, std::string_view text) {
  const std::string roff = Roff(text, true);
  std::string_view rest = roff;
  while (rest.size() > kSourceWidth) {
    std::size_t space = rest.rfind(' ', kSourceWidth);
    if (space == std::string_view::npos || space == 0) space = rest.find(' ');
    if (space == std::string_view::npos) break;
    AppendTextLine(out, rest.substr(0, space));
    rest.remove_prefix(space + 1);
  }
  AppendTextLine(out, rest);
}

std::string Styled(const Unit& unit) {
  std::string out;
  for (const Span& span : unit) {
    std::string text = Roff(span.text, false);
    // A unit is not broken across lines.
    for (std::size_t at = 0; (at = text.find(' ', at)) != std::string::npos; at += 2)
      text.replace(at, 1, "\\ ");
    switch (span.style) {
      case Style::kLiteral:
        out.append("\\fB").append(text).append("\\fR");
        break;
      case Style::kPlaceholder:
        out.append("\\fI").append(text).append("\\fR");
        break;
      case Style::kPlain:
        out.append(text);
        break;
    }
  }
  return out;
}

void AppendTerm(std::string& out, std::string_view term) {
  out.append(".TP\n");
  // A one-word term is typed as it is; a longer one names a case.
  const bool literal = term.find(' ') == std::string_view::npos;
  AppendTextLine(out, (literal ? "\\fB" : "\\fI") + Roff(term, false) + "\\fR");
}

void AppendSynopsis(std::string& out) {
  out.append(".SH SYNOPSIS\n.ad l\n");
  bool first = true;
  for (const std::vector<Unit>& line : Synopsis()) {
    if (!first) out.append(".br\n");
    first = false;
    for (const Unit& unit : line) AppendTextLine(out, Styled(unit));
  }
  out.append(".ad\n");
}

void AppendDescription(std::string& out) {
  out.append(".SH DESCRIPTION\n");
  AppendFilled(out, ToolSummary());
  for (const Topic& topic : Topics()) {
    out.append(".SS ").append(Roff(topic.title, false)).append("\n");
    for (const Paragraph& paragraph : topic.paragraphs) {
      // A paragraph right after the heading needs no break of its own.
      if (!paragraph.term.empty())
        AppendTerm(out, paragraph.term);
      else if (&paragraph != &topic.paragraphs.front())
        out.append(".PP\n");
      AppendFilled(out, paragraph.text);
    }
  }
}

void AppendExamples(std::string& out) {
  out.append(".SH EXAMPLES\n");
  for (const Example& example : Examples()) {
    out.append(".PP\n");
    AppendFilled(out, example.note);
    out.append(".PP\n.RS 4\n.nf\n");
    for (std::string_view command : example.commands) AppendTextLine(out, Roff(command, false));
    out.append(".fi\n.RE\n");
  }
}

}  // namespace

std::string ManualPage(std::string_view version) {
  std::string out;
  out.append(".\\\" Made by kestu-cipher-manual from the tool's option and exit-code tables.\n");
  out.append(".TH KESTU-CIPHER 1 \"\" \"kestu-cipher ").append(version).append("\" \"User Commands\"\n");
  // Words are not broken at line ends: option names and Decryption(a,b) stay whole.
  out.append(".nh\n");
  out.append(".SH NAME\nkestu\\-cipher \\- ").append(Roff(ToolPurpose(), false)).append("\n");
  AppendSynopsis(out);
  AppendDescription(out);

  out.append(".SH OPTIONS\n");
  for (const OptionEntry& entry : OptionTable()) {
    out.append(".TP\n");
    AppendTextLine(out, Styled(OptionUsage(entry)));
    AppendFilled(out, entry.help);
  }

  out.append(".SH \"EXIT STATUS\"\n");
  for (const ExitCodeEntry& entry : ExitCodes()) {
    AppendTerm(out, std::to_string(static_cast<int>(entry.code)));
    AppendFilled(out, entry.meaning);
  }

  AppendExamples(out);
  out.append(".SH \"SEE ALSO\"\n");
  AppendFilled(out,
               "The format, byte by byte, with the rules of decryption: format.md, installed in "
               "share/doc/kestu-cipher/ of the tool's prefix.");
  return out;
}

}  // namespace kestu_cipher::cli
