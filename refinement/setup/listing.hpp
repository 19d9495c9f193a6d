#pragma once
// Listing helpers of the set-up: formatted lines on the listing (unit 7),
// the summary (unit 8) or both, and the title as the set-up prints it.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"

namespace qd::setup::detail {

inline constexpr int Listing = 7;
inline constexpr int Summary = 8;
inline constexpr int Sym_Unit = 3;  // the symmetry file

// Set while the cycles form the reflections of a pattern again: the
// listing keeps the lines the set-up wrote when it formed them first.
inline bool Quiet_Listing = false;

inline void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  if (unit == Listing && Quiet_Listing) return;
  (void)records::Write_Formatted(unit, format, std::span<const records::Item>(items.begin(), items.size()));
}
// The same record on the listing, then on the summary.
inline void Out78(std::string_view format, std::initializer_list<records::Item> items) {
  Out(Listing, format, items);
  Out(Summary, format, items);
}
inline void Line(int unit, std::string_view text) { Out(unit, "(a)", {text}); }
inline void Line78(std::string_view text) { Out78("(a)", {text}); }

// Phase slot of scale factor k (1..24) of integrated-intensity data; the
// fraction of twin domain k is scale factor k + 1.
inline int32_t Scale_Slot(int32_t k) {
  if (k <= 5) return k;
  if (k == 6) return 12;
  if (k <= 21) return k + 13;
  return k + 14;
}

// The job title; one that begins with "COMM" is printed from its fifth
// character.
std::string Title_Text();

// The integer after the first one or two characters of an atom label is 1
// (the first atom of a rigid group).
bool Label_Index_Is_One(std::string_view label);

// The stop box with the text: the program ends there.
void Stop_Box(std::string_view text);

}  // namespace qd::setup::detail
