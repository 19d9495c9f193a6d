// The reflections of a powder pattern formed again at the refined values:
// the set-up generates them (or reads them from a reflection file) between
// limits it takes from the start cell, zero, widths and instrument
// constants, and keeps each by where its peak falls then. Before the cycles
// declare convergence the same is done at the present values; the list is
// kept when it is the one the set-up would make from them now, and
// replaced otherwise.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"

namespace qd::setup {

namespace {

// The largest relative change of an instrumental term of a resolution file
// (the widths and shifts a reflection takes at its place) that still counts
// as the same: the factors of the start cell are held to the same figure.
constexpr float Term_Tolerance = 1.0e-4f;

using Entry = Reflection_Entry;
using Pattern_List = Reflection_List;

// A field of an entry: a member, or a column of its six rows.
template <auto Field>
struct Member {
  template <typename E>
  auto& operator()(E& e) const {
    return e.*Field;
  }
};
struct Row {
  std::size_t c = 0;
  template <typename E>
  auto& operator()(E& e) const {
    return e.refs[c];
  }
};

// Every field of the entries of pattern n: f(column, field) with the
// column of the reflection arrays that holds it (entry 1 first) and the
// field of an entry.
template <typename F>
void For_Fields(int32_t n, F&& f) {
  f(&Arr.SPEC_REF(1, n), Member<&Entry::spec>{});
  f(&Arr.IREFS(1, n), Member<&Entry::irefs>{});
  f(&Arr.MLT(1, n), Member<&Entry::mlt>{});
  f(&Arr.ICOD(1, n), Member<&Entry::icod>{});
  f(&Arr.IHKL(1, n), Member<&Entry::ihkl>{});
  f(&Arr.FF(1, n), Member<&Entry::ff>{});
  f(&Arr.FHASEN(1, n), Member<&Entry::fhasen>{});
  f(&Arr.HALFL(1, n), Member<&Entry::halfl>{});
  f(&Arr.HALFG(1, n), Member<&Entry::halfg>{});
  f(&Arr.GAM(1, n), Member<&Entry::gam>{});
  f(&Arr.GGI(1, n), Member<&Entry::ggi>{});
  f(&Arr.CCI(1, n), Member<&Entry::cci>{});
  f(&Arr.ALFI(1, n), Member<&Entry::alfi>{});
  f(&Arr.BETI(1, n), Member<&Entry::beti>{});
  f(&Arr.SL_I(1, n), Member<&Entry::sl>{});
  f(&Arr.DL_I(1, n), Member<&Entry::dl>{});
  f(&Arr.ASFA(1, n), Member<&Entry::asfa>{});
  f(&Arr.BSFA(1, n), Member<&Entry::bsfa>{});
  f(&Arr.FOBS(1, n), Member<&Entry::fobs>{});
  f(&Arr.SIGM(1, n), Member<&Entry::sigm>{});
  f(&Arr.CORR(1, n), Member<&Entry::corr>{});
  for (int32_t c = 1; c <= 6; ++c) f(&Arr.REFS(1, c, n), Row{static_cast<std::size_t>(c - 1)});
}

// Whether a and b are the same value to the bit (a zero of either sign, a
// NaN of any payload are not each other).
template <typename T>
bool Same_Bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A reflection by its packed indices, wavelength and phase, and its
// propagation vector.
using Key = std::pair<int32_t, int32_t>;
Key Key_Of(const Entry& e) { return {e.irefs, e.ihkl}; }
// The key as one number, the same for the same key only.
uint64_t Packed_Key(const Entry& e) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(e.irefs)) << 32) | static_cast<uint32_t>(e.ihkl);
}

bool Same_Term(float a, float b) {
  if (a == b) return true;
  const float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= Term_Tolerance * scale;
}

}  // namespace

Reflection_List Read_Reflection_List(int32_t n) {
  Pattern_List l;
  int32_t total = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    l.counts.push_back(Phase_Pat(q, n).Nrefl_Phase);
    total += Phase_Pat(q, n).Nrefl_Phase;
  }
  if (total <= 0) return l;
  l.entries.resize(static_cast<std::size_t>(total));
  For_Fields(n, [&](const auto* column, auto field) {
    for (std::size_t r = 0; r < l.entries.size(); ++r) field(l.entries[r]) = column[r];
  });
  return l;
}

void Put_Reflection_List(int32_t n, const Reflection_List& l) {
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
    Phase_Pat(q, n).Nrefl_Phase = l.counts[static_cast<std::size_t>(q - 1)];
  if (l.entries.empty()) return;
  // A value the arrays already hold is not written again: a list put back
  // over the one formed from it differs in a few columns, and a write to a
  // page of zeros the run has never written costs a fault.
  For_Fields(n, [&](auto* column, auto field) {
    for (std::size_t r = 0; r < l.entries.size(); ++r) {
      const auto& value = field(l.entries[r]);
      if (!Same_Bits(column[r], value)) column[r] = value;
    }
  });
}

namespace {

// Whether every entry of new_list (entry e at i) has a partner in the old
// list, the one of its key that partner(e, i) gives (none: nullptr), with
// its multiplicity and, with a resolution file, its instrumental terms.
template <typename Find>
bool Partners_Agree(int32_t n, const Reflection_List& new_list, Find&& partner) {
  const bool resolution = Pcr_Pat(n).IRESO != 0;
  for (std::size_t i = 0; i < new_list.entries.size(); ++i) {
    const Entry& e = new_list.entries[i];
    const Entry* const found = partner(e, i);
    if (found == nullptr) return false;
    const Entry& o = *found;
    if (o.mlt != e.mlt) return false;
    if (resolution && !(Same_Term(o.ggi, e.ggi) && Same_Term(o.cci, e.cci) && Same_Term(o.sl, e.sl) &&
                        Same_Term(o.dl, e.dl) && Same_Term(o.alfi, e.alfi) && Same_Term(o.beti, e.beti)))
      return false;
  }
  return true;
}

// Whether the keys of the entries are all different: each goes into an
// open table at most half full, from the place a hash of it gives on.
bool Keys_Apart(const std::vector<Entry>& entries) {
  int32_t bits = 4;
  while ((std::size_t{1} << bits) < 2 * entries.size()) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<uint64_t> keys(mask + 1);
  std::vector<uint8_t> used(mask + 1);
  for (const Entry& e : entries) {
    const uint64_t key = Packed_Key(e);
    for (std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));;
         i = (i + 1) & mask) {
      if (used[i] == 0) {
        used[i] = 1;
        keys[i] = key;
        break;
      }
      if (keys[i] == key) return false;
    }
  }
  return true;
}

}  // namespace

bool Same_Reflections(int32_t n, const Reflection_List& old_list, const Reflection_List& new_list) {
  if (old_list.counts != new_list.counts) return false;
  if (!Keys_Apart(old_list.entries)) return false;
  // A list formed again in the same order pairs its entries place by place.
  const std::vector<Entry>& old_entries = old_list.entries;
  const bool in_order = old_entries.size() == new_list.entries.size() &&
                        std::equal(old_entries.begin(), old_entries.end(), new_list.entries.begin(),
                                   [](const Entry& a, const Entry& b) { return Key_Of(a) == Key_Of(b); });
  if (in_order)
    return Partners_Agree(n, new_list, [&](const Entry&, std::size_t i) { return &old_entries[i]; });
  std::map<Key, const Entry*> by_key;
  for (const Entry& e : old_entries) by_key[Key_Of(e)] = &e;
  return Partners_Agree(n, new_list, [&](const Entry& e, std::size_t) -> const Entry* {
    const auto at = by_key.find(Key_Of(e));
    return at == by_key.end() ? nullptr : at->second;
  });
}

namespace {

// The intensities a profile match extracted go on with the reflections
// that stay: each keeps its intensity (its extracted value times its
// factor) under the factor of the present place.
void Keep_Extracted_Intensities(int32_t n, const Pattern_List& old_list) {
  std::map<Key, const Entry*> old_entries;
  for (const Entry& e : old_list.entries) old_entries[Key_Of(e)] = &e;
  int32_t total = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) total += Phase_Pat(q, n).Nrefl_Phase;
  for (int32_t r = 1; r <= total; ++r) {
    const int32_t code = Arr.IREFS(r, n);
    const int32_t q = profile_cw::Phase_Of_Code(code);
    if (q < 1 || q > Pcr.NPHASE || std::abs(Phase(q).Jbt) != Abs_Jbt_Fixed_Scale) continue;
    const auto at = old_entries.find({code, Arr.IHKL(r, n)});
    if (at == old_entries.end()) continue;
    const Entry& o = *at->second;
    const float factor = Arr.REFS(r, 3, n);
    Arr.FF(r, n) = factor != 0.0f ? o.ff * (o.refs[2] / factor) : o.ff;
  }
}

}  // namespace

Reflections_Again Form_Reflections_Again(int32_t n) {
  Reflections_Again result;
  bool any = false;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) any = any || Forms_Powder_Reflections(q, n);
  if (!any) return result;
  Pattern_List old_list = Read_Reflection_List(n);
  result.Before = static_cast<int32_t>(old_list.entries.size());
  // What the forming changes besides the list (the working widths of the
  // pattern, the phase records a reflection file's header sets) is put
  // back: only the list is formed again.
  const Pattern_Params pattern = Pattern(n);
  std::vector<Phase_Control> phases;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) phases.push_back(Phase(q));
  std::vector<pattern_reflections::Generated_Limits> before;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
    before.push_back(pattern_reflections::Last_Generated_Limits(n, q));
  {
    const pattern_reflections::Scoped_Quiet_Listing quiet;
    const bool was = detail::Quiet_Listing;
    detail::Quiet_Listing = true;
    // The phases form their entries one after the other, each after those
    // of the phases before it.
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
      if (Forms_Powder_Reflections(q, n))
        Form_Powder_Reflections(q, n);
      else
        Phase_Pat(q, n).Nrefl_Phase = old_list.counts[static_cast<std::size_t>(q - 1)];
    }
    detail::Quiet_Listing = was;
  }
  Pattern(n) = pattern;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) Phase(q) = phases[static_cast<std::size_t>(q - 1)];
  const Pattern_List new_list = Read_Reflection_List(n);
  result.After = static_cast<int32_t>(new_list.entries.size());
  if (Same_Reflections(n, old_list, new_list)) {
    // The list in hand is the one the present values make: it stays as it
    // was, entry for entry, and so do the limits it was made with.
    Put_Reflection_List(n, old_list);
    return result;
  }
  result.Formed = true;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    const pattern_reflections::Generated_Limits now = pattern_reflections::Last_Generated_Limits(n, q);
    const pattern_reflections::Generated_Limits& then = before[static_cast<std::size_t>(q - 1)];
    if (Forms_Powder_Reflections(q, n) && now.S_Max > 0.0f && now.S_Max != then.S_Max)
      result.Limits.push_back({q, 2.0f * then.S_Max, 2.0f * now.S_Max});
  }
  Keep_Extracted_Intensities(n, old_list);
  // The set-up's check of the room of the pattern holds for the new list.
  if (Dim.MaxPOINT - result.After <= Dim.NPTS[static_cast<std::size_t>(n - 1)])
    console::Warning_Message_Con(" Too many reflections or too many points! ", 1);
  result.Left = std::move(old_list);
  return result;
}

}  // namespace qd::setup
