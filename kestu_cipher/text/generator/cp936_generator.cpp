// Writes kestu_cipher/text/cp936_tables.cpp from the Windows code-page
// conversions: asks MultiByteToWideChar and WideCharToMultiByte of code
// page 936 about every byte, every lead/trail pair and every UTF-16 unit,
// checks that the answers fit the layout of cp936_tables.h and that a
// conversion of a text is the conversion of its characters in turn, and
// writes what it found.
//
//   cp936-generator OUTPUT_FILE
//
// Run under Wine with scripts/wine-run; exit 1 with a message when the code
// page does not behave as the tables can hold.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kestu_cipher/text/cp936_tables.h"

namespace {

using kestu_cipher::cp936::Form;
using kestu_cipher::cp936::UnitForm;
namespace cp936 = kestu_cipher::cp936;

constexpr UINT kCodePage = 936;

[[noreturn]] void Fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("cp936-generator: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::exit(1);
}

// The units that bytes decode to; empty when the call refuses them.
std::u16string Decode(const std::string& bytes, DWORD flags) {
  std::vector<wchar_t> units(bytes.size());
  const int count = MultiByteToWideChar(kCodePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                        units.data(), static_cast<int>(units.size()));
  std::u16string decoded;
  for (int i = 0; i < count; ++i) decoded += static_cast<char16_t>(units[i]);
  return decoded;
}

// The bytes units encode to, and whether the default character was used.
std::string Encode(const std::u16string& units, DWORD flags, bool& usedDefault) {
  char bytes[8];
  BOOL used = FALSE;
  const int count = WideCharToMultiByte(kCodePage, flags, reinterpret_cast<const wchar_t*>(units.data()),
                                        static_cast<int>(units.size()), bytes, 8, nullptr, &used);
  if (count <= 0) Fail("WideCharToMultiByte refused %zu unit(s) from U+%04X", units.size(), units[0]);
  usedDefault = used != FALSE;
  return std::string(bytes, static_cast<std::size_t>(count));
}

std::string BytesOf(Form form) {
  if (form < 0x100) return std::string(1, static_cast<char>(form));
  return {static_cast<char>(form >> 8), static_cast<char>(form & 0xFF)};
}

// What a conversion writes for a unit of that form.
std::string WrittenBytes(Form form) {
  return form == 0 ? std::string(1, cp936::kDefaultCharacter) : BytesOf(form);
}

// One unit's form under `flags`: 0 where the default character was written.
Form FormOf(char16_t unit, DWORD flags) {
  bool usedDefault = false;
  const std::string bytes = Encode(std::u16string(1, unit), flags, usedDefault);
  if (usedDefault) {
    if (bytes != std::string(1, cp936::kDefaultCharacter))
      Fail("U+%04X: the default character is not \"%c\"", unit, cp936::kDefaultCharacter);
    return 0;
  }
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1 && !cp936::IsLead(first)) return first;
  if (bytes.size() == 2 && cp936::IsLead(first)) {
    const auto trail = static_cast<unsigned char>(bytes[1]);
    if (trail >= cp936::kFirstTrail && trail <= cp936::kLastTrail)
      return static_cast<Form>(first << 8 | trail);
  }
  Fail("U+%04X gives %zu byte(s) that are not one character of the layout", unit, bytes.size());
}

struct Measurement {
  std::vector<char16_t> pairs = std::vector<char16_t>(cp936::kPairSlots);
  std::vector<char16_t> singleStrict = std::vector<char16_t>(cp936::kHighBytes);
  std::vector<char16_t> singleLenient = std::vector<char16_t>(cp936::kHighBytes);
  std::vector<Form> strict = std::vector<Form>(cp936::kUnits);
  std::vector<Form> flagless = std::vector<Form>(cp936::kUnits);
  std::vector<UnitForm> strictExtra;
  std::vector<UnitForm> bestFit;

  cp936::MeasuredTables Tables() const {
    return {std::span<const char16_t, cp936::kPairSlots>(pairs.data(), cp936::kPairSlots),
            std::span<const char16_t, cp936::kHighBytes>(singleStrict.data(), cp936::kHighBytes),
            std::span<const char16_t, cp936::kHighBytes>(singleLenient.data(), cp936::kHighBytes),
            strictExtra, bestFit};
  }
};

void CheckCodePage() {
  CPINFOEXA info;
  if (!GetCPInfoExA(kCodePage, 0, &info)) Fail("code page %u is not installed", kCodePage);
  if (info.MaxCharSize != 2) Fail("characters of up to %u bytes", info.MaxCharSize);
  if (info.DefaultChar[0] != cp936::kDefaultCharacter || info.DefaultChar[1] != 0)
    Fail("default character %02X %02X", static_cast<unsigned char>(info.DefaultChar[0]),
         static_cast<unsigned char>(info.DefaultChar[1]));
  if (info.LeadByte[0] != cp936::kFirstLead || info.LeadByte[1] != cp936::kLastLead || info.LeadByte[2] != 0)
    Fail("lead bytes are not %02X..%02X alone", cp936::kFirstLead, cp936::kLastLead);
  for (unsigned byte = 0; byte < cp936::kFirstHighByte; ++byte) {
    const std::string ascii(1, static_cast<char>(byte));
    const char16_t unit = static_cast<char16_t>(byte);
    if (Decode(ascii, MB_ERR_INVALID_CHARS) != std::u16string(1, unit) || FormOf(unit, 0) != byte ||
        FormOf(unit, WC_NO_BEST_FIT_CHARS) != byte)
      Fail("ASCII %02X is not itself both ways", byte);
  }
}

void MeasureBytes(Measurement& measured) {
  for (unsigned lead = cp936::kFirstLead; lead <= cp936::kLastLead; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const std::u16string units =
          Decode({static_cast<char>(lead), static_cast<char>(trail)}, MB_ERR_INVALID_CHARS);
      if (units.empty()) continue;
      if (units.size() != 1 || units[0] == 0 || (units[0] >= 0xD800 && units[0] <= 0xDFFF))
        Fail("pair %02X %02X decodes to something other than one unit of the BMP", lead, trail);
      if (trail < cp936::kFirstTrail || trail > cp936::kLastTrail)
        Fail("pair %02X %02X is outside the trail bytes %02X..%02X", lead, trail, cp936::kFirstTrail,
             cp936::kLastTrail);
      measured.pairs[cp936::PairSlot(lead, trail)] = units[0];
    }
  }
  for (std::size_t i = 0; i < cp936::kHighBytes; ++i) {
    const std::string byte(1, static_cast<char>(cp936::kFirstHighByte + i));
    const std::u16string strict = Decode(byte, MB_ERR_INVALID_CHARS);
    const std::u16string lenient = Decode(byte, 0);
    if (strict.size() > 1 || lenient.size() != 1 || lenient[0] == 0 || (!strict.empty() && strict != lenient))
      Fail("byte %02zX alone does not decode to one unit", cp936::kFirstHighByte + i);
    measured.singleStrict[i] = strict.empty() ? 0 : strict[0];
    measured.singleLenient[i] = lenient[0];
  }
}

// What a form decodes to with no flags, by the tables alone.
char16_t DecodeByTables(const Measurement& measured, Form form) {
  if (form < cp936::kFirstHighByte) return form;
  if (form < 0x100) return measured.singleLenient[form - cp936::kFirstHighByte];
  return measured.pairs[cp936::PairSlot(form >> 8, form & 0xFF)];
}

void MeasureUnits(Measurement& measured) {
  for (std::size_t unit = 0; unit < cp936::kUnits; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    measured.strict[unit] = FormOf(u, WC_NO_BEST_FIT_CHARS);
    measured.flagless[unit] = FormOf(u, 0);
    for (Form form : {measured.strict[unit], measured.flagless[unit]}) {
      if (form == 0) continue;
      const std::u16string back = Decode(BytesOf(form), 0);
      if (back.size() != 1 || back[0] != DecodeByTables(measured, form))
        Fail("the form %04X of U+%04X decodes otherwise than the tables say", form, u);
    }
  }
  // Units beyond the BMP are two surrogates, each of which has no form; a
  // pair must come out as those two.
  for (char16_t high = 0xD800; high < 0xDC00; ++high) {
    for (char16_t low = 0xDC00; low < 0xE000; ++low) {
      for (DWORD flags : {DWORD{0}, DWORD{WC_NO_BEST_FIT_CHARS}}) {
        bool usedDefault = false;
        const std::string bytes = Encode({high, low}, flags, usedDefault);
        if (bytes != WrittenBytes(measured.flagless[high]) + WrittenBytes(measured.flagless[low]) ||
            !usedDefault || measured.strict[high] != 0 || measured.strict[low] != 0)
          Fail("the surrogate pair %04X %04X is not two default characters", high, low);
      }
    }
  }
}

// Texts of several characters convert as their characters in turn: every
// pair and high byte after a few others, and a run of units each way.
void CheckCharactersInTurn(const Measurement& measured) {
  std::string gbk = "a";
  std::u16string expected = u"a";
  for (unsigned lead = cp936::kFirstLead; lead <= cp936::kLastLead; ++lead) {
    for (unsigned trail = cp936::kFirstTrail; trail <= cp936::kLastTrail; ++trail) {
      const char16_t unit = measured.pairs[cp936::PairSlot(lead, trail)];
      if (unit == 0) continue;
      gbk += {static_cast<char>(lead), static_cast<char>(trail)};
      expected += unit;
    }
    gbk += 'z';
    expected += u'z';
    for (std::size_t i = 0; i < cp936::kHighBytes; ++i) {
      if (measured.singleStrict[i] == 0) continue;
      gbk += static_cast<char>(cp936::kFirstHighByte + i);
      expected += measured.singleStrict[i];
    }
  }
  if (Decode(gbk, MB_ERR_INVALID_CHARS) != expected)
    Fail("a text of pairs decodes otherwise than pair by pair");
  std::u16string units;
  std::string strictBytes, flaglessBytes;
  for (std::size_t unit = 1; unit < cp936::kUnits; ++unit) {
    if (unit >= 0xD800 && unit < 0xE000) continue;
    units += static_cast<char16_t>(unit);
    strictBytes += WrittenBytes(measured.strict[unit]);
    flaglessBytes += WrittenBytes(measured.flagless[unit]);
  }
  auto encodeAll = [&](DWORD flags) {
    std::vector<char> bytes(units.size() * 2);
    const int count = WideCharToMultiByte(kCodePage, flags, reinterpret_cast<const wchar_t*>(units.data()),
                                          static_cast<int>(units.size()), bytes.data(),
                                          static_cast<int>(bytes.size()), nullptr, nullptr);
    return std::string(bytes.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
  };
  if (encodeAll(WC_NO_BEST_FIT_CHARS) != strictBytes || encodeAll(0) != flaglessBytes)
    Fail("a text of units encodes otherwise than unit by unit");
}

void DeriveDifferences(Measurement& measured) {
  std::vector<Form> inverse(cp936::kUnits);
  cp936::InvertStrictDecoding(measured.Tables(),
                              std::span<Form, cp936::kUnits>(inverse.data(), cp936::kUnits));
  for (std::size_t unit = 0; unit < cp936::kUnits; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    if (measured.strict[unit] != inverse[unit]) measured.strictExtra.push_back({u, measured.strict[unit]});
    if (measured.flagless[unit] != measured.strict[unit])
      measured.bestFit.push_back({u, measured.flagless[unit]});
  }
}

class Writer {
 public:
  explicit Writer(const char* path) : file_(std::fopen(path, "wb")) {
    if (!file_) Fail("cannot write %s", path);
  }
  ~Writer() {
    if (std::fclose(file_) != 0) Fail("cannot finish the output");
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (std::vfprintf(file_, format, arguments) < 0) Fail("cannot write the output");
    va_end(arguments);
  }

  // The values in rows of 16.
  void Units(const std::vector<char16_t>& values, std::size_t first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      Print("0x%04X,%s", values[first + i], i % 16 == 15 || i + 1 == count ? "\n" : " ");
  }

  // An array of the entries, if there are any; what names them in kMeasured.
  std::string UnitForms(const char* name, const std::vector<UnitForm>& entries) {
    if (entries.empty()) return "{}";
    Print("const UnitForm %s[] = {\n", name);
    for (std::size_t i = 0; i < entries.size(); ++i)
      Print("{0x%04X, 0x%04X},%s", entries[i].unit, entries[i].form,
            i % 8 == 7 || i + 1 == entries.size() ? "\n" : " ");
    Print("};\n\n");
    return name;
  }

 private:
  std::FILE* file_;
};

std::size_t CountNonZero(const std::vector<char16_t>& values) {
  std::size_t count = 0;
  for (char16_t value : values) count += value != 0;
  return count;
}

void Write(const Measurement& measured, const char* path) {
  Writer out(path);
  out.Print(
      "// Code page 936 as the Windows code-page conversions give it, measured by\n"
      "// kestu_cipher/text/generator/cp936_generator.cpp (run under Wine). Generated:\n"
      "// do not edit, run the generator instead. Layout and meaning: cp936_tables.h.\n"
      "//\n"
      "// Measured: %zu pairs and %zu of the bytes 80..FF alone decode; %zu unit(s)\n"
      "// with a strict form beyond the inverse of the decoding, %zu with a best fit.\n"
      "// clang-format off\n"
      "#include \"kestu_cipher/text/cp936_tables.h\"\n\n"
      "namespace kestu_cipher::cp936 {\n\n"
      "namespace {\n\n",
      CountNonZero(measured.pairs), CountNonZero(measured.singleStrict), measured.strictExtra.size(),
      measured.bestFit.size());
  out.Print("const char16_t kPairs[kPairSlots] = {\n");
  for (unsigned lead = cp936::kFirstLead; lead <= cp936::kLastLead; ++lead) {
    out.Print("// %02X\n", lead);
    out.Units(measured.pairs, cp936::PairSlot(lead, cp936::kFirstTrail), cp936::kTrailSlots);
  }
  out.Print("};\n\nconst char16_t kSingleStrict[kHighBytes] = {\n");
  out.Units(measured.singleStrict, 0, cp936::kHighBytes);
  out.Print("};\n\nconst char16_t kSingleLenient[kHighBytes] = {\n");
  out.Units(measured.singleLenient, 0, cp936::kHighBytes);
  out.Print("};\n\n");
  const std::string strictExtra = out.UnitForms("kStrictExtra", measured.strictExtra);
  const std::string bestFit = out.UnitForms("kBestFit", measured.bestFit);
  out.Print(
      "}  // namespace\n\n"
      "const MeasuredTables kMeasured = {kPairs, kSingleStrict, kSingleLenient, %s, %s};\n\n"
      "}  // namespace kestu_cipher::cp936\n",
      strictExtra.c_str(), bestFit.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: cp936-generator OUTPUT_FILE");
  Measurement measured;
  CheckCodePage();
  MeasureBytes(measured);
  MeasureUnits(measured);
  CheckCharactersInTurn(measured);
  DeriveDifferences(measured);
  Write(measured, argv[1]);
  return 0;
}
