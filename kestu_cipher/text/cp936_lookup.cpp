// Builds the lookups from the measured tables: the strict forms are the
// inverse of the strict decoding with the measured extras; the forms with
// best fit are those with the measured best fits over them; each lookup
// follows from these by decoding again, as the conversions themselves do.
#include "kestu_cipher/text/cp936_lookup.h"

#include <vector>

namespace kestu_cipher::cp936 {

namespace {

// What a form decodes to: strictly (0 where refused), or with no flags.
char16_t DecodeForm(const MeasuredTables& measured, Form form, bool strict) {
  if (form < kFirstHighByte) return form;
  if (form < 0x100) return (strict ? measured.singleStrict : measured.singleLenient)[form - kFirstHighByte];
  return measured.pairs[PairSlot(form >> 8, form & 0xFF)];
}

GbkBytes BytesOf(Form form) {
  if (form == 0) return {{static_cast<unsigned char>(kDefaultCharacter), 0}};
  if (form < 0x100) return {{static_cast<unsigned char>(form), 0}};
  return {{static_cast<unsigned char>(form >> 8), static_cast<unsigned char>(form & 0xFF)}};
}

void SetBit(std::uint64_t* bits, std::size_t index) { bits[index >> 6] |= std::uint64_t{1} << (index & 63); }

// The UTF-8 form of a unit that a GBK character decodes to (none is ASCII
// or a surrogate): kNotCharacter for none, kNotExact when the unit's strict
// form is not `form`.
Utf8Form Utf8FormOf(char16_t unit, Form form, const std::vector<Form>& strict) {
  if (unit == 0) return {{0, 0, 0}, kNotCharacter};
  Utf8Form utf8;
  if (unit < 0x800) {
    utf8 = {
        {static_cast<unsigned char>(0xC0 | unit >> 6), static_cast<unsigned char>(0x80 | (unit & 0x3F)), 0},
        2};
  } else {
    utf8 = {
        {static_cast<unsigned char>(0xE0 | unit >> 12), static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F)),
         static_cast<unsigned char>(0x80 | (unit & 0x3F))},
        3};
  }
  if (strict[unit] != form) utf8.length = kNotExact;
  return utf8;
}

}  // namespace

const Lookup& Lookup::Get() {
  static const Lookup lookup;
  return lookup;
}

Lookup::Lookup() {
  const MeasuredTables& measured = kMeasured;
  std::vector<Form> strict(kUnits);
  InvertStrictDecoding(measured, std::span<Form, kUnits>(strict.data(), kUnits));
  for (const UnitForm& extra : measured.strictExtra) strict[extra.unit] = extra.form;

  // A strict form decodes (with no flags) to a unit whose strict form the
  // chain writes; over these, the best fits.
  auto writtenAfter = [&](Form form) {
    return form == 0 ? BytesOf(0) : BytesOf(strict[DecodeForm(measured, form, false)]);
  };
  for (std::size_t unit = 0; unit < kFirstHighByte; ++unit) {
    SetBit(exactUnits_.data(), unit);
    exactForms_[unit] = lenientForms_[unit] = {{static_cast<unsigned char>(unit), 0}};
  }
  for (std::size_t unit = kFirstHighByte; unit < kUnits; ++unit) {
    const Form form = strict[unit];
    if (form != 0 && DecodeForm(measured, form, true) == unit) {
      SetBit(exactUnits_.data(), unit);
      exactForms_[unit] = BytesOf(form);
    }
    lenientForms_[unit] = writtenAfter(form);
  }
  for (const UnitForm& fit : measured.bestFit) lenientForms_[fit.unit] = writtenAfter(fit.form);

  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const std::size_t slot = PairSlot(lead, trail);
      pairUtf8_[slot] = Utf8FormOf(measured.pairs[slot], static_cast<Form>(lead << 8 | trail), strict);
      if (pairUtf8_[slot].length != kNotCharacter && pairUtf8_[slot].length != kNotExact)
        SetBit(exactPairs_.data(), slot);
    }
  }
  for (std::size_t i = 0; i < kHighBytes; ++i)
    highByteUtf8_[i] = Utf8FormOf(measured.singleStrict[i], static_cast<Form>(kFirstHighByte + i), strict);

  // The longest run of exact units of three UTF-8 bytes.
  std::size_t runFirst = 0;
  for (std::size_t unit = 0x800; unit <= kUnits; ++unit) {
    const bool exact = unit < kUnits && IsExact(static_cast<char16_t>(unit));
    if (exact && runFirst == 0) runFirst = unit;
    if (exact || runFirst == 0) continue;
    if (commonRun_.first == 0 || unit - runFirst > commonRun_.last - commonRun_.first + 1u)
      commonRun_ = {static_cast<char16_t>(runFirst), static_cast<char16_t>(unit - 1)};
    runFirst = 0;
  }
}

}  // namespace kestu_cipher::cp936
