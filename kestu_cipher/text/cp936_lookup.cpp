// Builds the lookups from the measured tables: the strict forms are the
// inverse of the strict decoding with the measured extras; the forms with
// best fit add the measured best fits; each lookup follows from those by
// decoding again, as the conversions themselves would.
#include "kestu_cipher/text/cp936_lookup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kestu_cipher/fast_text/utf8.h"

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

// The UTF-8 form of a decoded unit: kNotCharacter for none, kNotExact when
// the unit's strict form is not `form`.
Utf8Form Utf8FormOf(char16_t unit, Form form, const std::vector<Form>& strict) {
  Utf8Form utf8{};
  if (unit == 0) return utf8;
  const std::string bytes = fast_text::EncodeUtf8(unit);
  std::copy(bytes.begin(), bytes.end(), utf8.bytes);
  utf8.length = strict[unit] == form ? static_cast<std::uint8_t>(bytes.size()) : kNotExact;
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
  std::vector<Form> withBestFit = strict;
  for (const UnitForm& fit : measured.bestFit) withBestFit[fit.unit] = fit.form;

  for (std::size_t unit = 0; unit < kUnits; ++unit) {
    const Form form = strict[unit];
    const bool exact = unit < kFirstHighByte || (form != 0 && DecodeForm(measured, form, true) == unit);
    if (exact) {
      SetBit(exactUnits_.data(), unit);
      exactForms_[unit] =
          unit < kFirstHighByte ? GbkBytes{{static_cast<unsigned char>(unit), 0}} : BytesOf(form);
    }
    const Form written = withBestFit[unit];
    lenientForms_[unit] = written == 0 ? BytesOf(0) : BytesOf(strict[DecodeForm(measured, written, false)]);
  }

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
}

}  // namespace kestu_cipher::cp936
