// The structure factors kept with the model they were formed from.
#include "qd/structure_factors/kept_factors.hpp"

#include <cstddef>
#include <utility>

#include "qd/run_state/run_state.hpp"

namespace qd::structure_factors {

namespace {

// Read on the threads of a pass, set and cleared only between passes.
std::vector<Kept_Factors> In_Hand;

}  // namespace

bool Keeps_Factors(int32_t q, int32_t p) {
  // The range is tested first because Phase(q) is read in the same condition.
  if (q < 1 || q > Pcr.NPHASE || Phase(q).Jbt != Jbt_Crystal) return false;
  const int32_t first = First_Atom(q);
  // A single negative species code rules the whole phase out, while a phase with no atoms passes.
  for (int32_t a = first; a < first + Phase(q).Nat; ++a)
    if (Atom_Species(a, 1, p) < 0) return false;
  return true;
}

Kept_Factors Formed_Factors(int32_t p, const std::vector<uint8_t>& formed) {
  // The result is as long as formed, so entry r stays at [r - 1]; skipped entries keep their
  // default kept = false.
  Kept_Factors kept(formed.size());
  for (std::size_t u = 0; u < formed.size(); ++u) {
    if (formed[u] == 0) continue;
    const auto r = static_cast<int32_t>(u + 1);
    kept[u] = {Arr.IREFS(r, p), Arr.IHKL(r, p),   Arr.FF(r, p), Arr.ASFA(r, p),
               Arr.BSFA(r, p),  Arr.FHASEN(r, p), true};
  }
  return kept;
}

// Scopes do not nest: a second one replaces the set in hand, and either destructor empties it.
Scoped_Kept_Factors::Scoped_Kept_Factors(std::vector<Kept_Factors> by_pattern) {
  In_Hand = std::move(by_pattern);
}
Scoped_Kept_Factors::~Scoped_Kept_Factors() { In_Hand.clear(); }

bool Take_Kept_Factor(int32_t p, int32_t r, bool phase_angle, float& f2) {
  const auto u = static_cast<std::size_t>(p - 1);
  // For p = 0 the subtraction wraps to the largest size_t, so this bound rejects it too.
  if (u >= In_Hand.size() || r < 1 || static_cast<std::size_t>(r) > In_Hand[u].size()) return false;
  const Kept_Factor& k = In_Hand[u][static_cast<std::size_t>(r - 1)];
  // Both stamps must agree with the present entry; otherwise f2 and the arrays are left untouched.
  if (!k.kept || k.irefs != Arr.IREFS(r, p) || k.ihkl != Arr.IHKL(r, p)) return false;
  f2 = k.ff;
  Arr.ASFA(r, p) = k.asfa;
  Arr.BSFA(r, p) = k.bsfa;
  if (phase_angle) Arr.FHASEN(r, p) = k.fhasen;
  return true;
}

}  // namespace qd::structure_factors
