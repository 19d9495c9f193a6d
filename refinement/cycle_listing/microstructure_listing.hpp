#pragma once
// The micro-structure sections of a phase's profile block: the phase and
// hkl-dependent peak shifts, the strain models and the size models with
// the special reflections. Each reads the phase's values in the pattern
// and the cycle's shift and sigma of every slot, and writes the listing
// (unit 7) when full, the summary (unit 8) when final and, on the final
// cycle with JCIL > 0, the record file (unit 2).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

// Shift and sigma of slot s in element s - 1.
struct Slot_Lists {
  const std::array<float, Phase_Slots>& Shifts;
  const std::array<float, Phase_Slots>& Sigmas;
};

// The slots of phase ph in pattern p with the cycle's shift and sigma of
// each, as the sections of the profile block list them.
struct Slot_Section {
  int32_t p, ph;
  const Slot_Lists& L;
  float V(int32_t s) const { return Phase_Value(ph, s, p); }
  float Shift(int32_t s) const { return L.Shifts[static_cast<std::size_t>(s - 1)]; }
  float Sigma(int32_t s) const { return L.Sigmas[static_cast<std::size_t>(s - 1)]; }
  // Triples (value, shift, sigma) or pairs (value, sigma) of slots first..
  // first + count - 1 appended to items.
  void Add(std::vector<records::Item>& items, int32_t first, int32_t count, bool triple) const {
    for (int32_t s = first; s < first + count; ++s) {
      items.emplace_back(V(s));
      if (triple) items.emplace_back(Shift(s));
      items.emplace_back(Sigma(s));
    }
  }
  // The values of the slots, then their sigmas.
  void Add_Values_Then_Sigmas(std::vector<records::Item>& items, int32_t first, int32_t count) const {
    for (int32_t s = first; s < first + count; ++s) items.emplace_back(V(s));
    for (int32_t s = first; s < first + count; ++s) items.emplace_back(Sigma(s));
  }
  void Line(int unit, const std::string& format, int32_t first, int32_t count, bool triple) const {
    std::vector<records::Item> items;
    Add(items, first, count, triple);
    records::Write_Formatted(unit, format, items);
  }
  void Values_Then_Sigmas(int unit, const std::string& format, int32_t first, int32_t count) const {
    std::vector<records::Item> items;
    Add_Values_Then_Sigmas(items, first, count);
    records::Write_Formatted(unit, format, items);
  }
  // "GSTR "-like records: the key and the values, then "SIGM " and the sigmas.
  void Keyed_Record(const char* key, const std::string& format, int32_t first, int32_t count) const {
    std::vector<records::Item> items{key};
    for (int32_t s = first; s < first + count; ++s) items.emplace_back(V(s));
    items.emplace_back("SIGM ");
    for (int32_t s = first; s < first + count; ++s) items.emplace_back(Sigma(s));
    records::Write_Formatted(Record_Unit, format, items);
  }
};

void Write_Shift_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);
void Write_Strain_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);
void Write_Size_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);

}  // namespace qd::cycle_listing
