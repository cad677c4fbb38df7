#pragma once
// Code page 936 (GBK) as the Windows code-page conversions give it: the
// answers of MultiByteToWideChar and WideCharToMultiByte for every byte,
// every lead/trail pair and every UTF-16 unit, measured under Wine by
// generator/cp936_generator.cpp and written to cp936_tables.cpp. Only what
// was measured is kept here; the lookups built from it are in cp936_lookup.h.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestu_cipher::cp936 {

// The layout the measurement is stored in; the generator refuses a code
// page that does not fit it. Lead bytes 81..FE; each lead's trail bytes
// 40..FE, one slot each (7F included, which is no trail).
inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr unsigned kLastTrail = 0xFE;
inline constexpr std::size_t kTrailSlots = kLastTrail - kFirstTrail + 1;
inline constexpr std::size_t kPairSlots = (kLastLead - kFirstLead + 1) * kTrailSlots;
// Bytes 80..FF on their own.
inline constexpr unsigned kFirstHighByte = 0x80;
inline constexpr std::size_t kHighBytes = 0x80;
// Every UTF-16 unit, surrogates included.
inline constexpr std::size_t kUnits = 0x10000;

// What the conversions write where a unit has no form.
inline constexpr char kDefaultCharacter = '?';

constexpr bool IsLead(unsigned byte) { return byte - kFirstLead <= kLastLead - kFirstLead; }

// The slot of a lead byte and a trail byte in kFirstTrail..kLastTrail.
constexpr std::size_t PairSlot(unsigned lead, unsigned trail) {
  return (lead - kFirstLead) * kTrailSlots + (trail - kFirstTrail);
}

// The GBK bytes of one character as a number: below 0x100 one byte, else
// lead << 8 | trail; 0 for none (the default character is written instead).
using Form = std::uint16_t;

struct UnitForm {
  char16_t unit;
  Form form;
};

struct MeasuredTables {
  // MultiByteToWideChar(936, MB_ERR_INVALID_CHARS) of each pair, by
  // PairSlot: its one unit, or 0 where the pair is refused.
  std::span<const char16_t, kPairSlots> pairs;
  // Each byte 80..FF alone (index byte - 0x80): with MB_ERR_INVALID_CHARS
  // (0 where refused), and with no flags (what it gives when not refused).
  std::span<const char16_t, kHighBytes> singleStrict;
  std::span<const char16_t, kHighBytes> singleLenient;
  // WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS) for the units where it
  // differs from InvertStrictDecoding below, ascending by unit.
  std::span<const UnitForm> strictExtra;
  // WideCharToMultiByte(936, 0) for the units where it differs from
  // WC_NO_BEST_FIT_CHARS (the best-fit mappings), ascending by unit.
  std::span<const UnitForm> bestFit;
};

// The measurement, from cp936_tables.cpp.
extern const MeasuredTables kMeasured;

// The inverse of the strict decoding into forms[kUnits]: for each unit the
// lowest form that decodes to it (ASCII to itself), 0 where none does.
inline void InvertStrictDecoding(const MeasuredTables& measured, std::span<Form, kUnits> forms) {
  for (Form& form : forms) form = 0;
  auto claim = [&](char16_t unit, Form form) {
    if (unit != 0 && forms[unit] == 0) forms[unit] = form;
  };
  for (unsigned byte = 1; byte < kFirstHighByte; ++byte)
    claim(static_cast<char16_t>(byte), static_cast<Form>(byte));
  for (std::size_t i = 0; i < kHighBytes; ++i)
    claim(measured.singleStrict[i], static_cast<Form>(kFirstHighByte + i));
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead)
    for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail)
      claim(measured.pairs[PairSlot(lead, trail)], static_cast<Form>(lead << 8 | trail));
}

}  // namespace kestu_cipher::cp936
