// The shifts of a cycle applied to the refined quantities.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cycles/bragg_rfactors.hpp"
#include "cycles/cycles.hpp"
#include "run_state/run_state.hpp"

namespace qd::cycles {

namespace {

// One refined quantity q with parameter number k and multiplier c.
void Shift(float& q, int32_t k, float c, float relax, std::vector<uint8_t>& stored, bool cap_sigma) {
  (void)cap_sigma;
  // A quantity without a parameter number is left as it stands; the upper bound also keeps the
  // index into stored, which has NREFPAR entries, in range.
  if (k <= 0 || k > Pcr.NREFPAR) return;
  // The diagonal of RJAC must hold variances by now, so the normal equations are solved first.
  // Relaxation damps the shift but not sigma: variance 0.04 and c 0.5 give 0.1 whatever relax is.
  const float sigma = std::fabs(std::sqrt(std::fabs(Arr.RJAC(k, k))) * c);
  const float shift = relax * c * Arr.VX(k);
  q += shift;
  // Quantities tied to one parameter all move, but the first with a positive multiplier alone
  // fills its listed value, sigma and shift.
  if (stored[static_cast<std::size_t>(k - 1)] == 0 && c > 0.0f) {
    Arr.VALX(k) = q;
    Arr.SVALX(k) = sigma;
    Arr.DVX(k) = shift;
    stored[static_cast<std::size_t>(k - 1)] = 1;
  }
}

bool Profile_Slot(int32_t s) { return (s >= 3 && s <= 5) || (s >= 15 && s <= 34) || (s >= 43 && s <= 59); }

}  // namespace

void Write_Cycle_Parameters(int32_t cycle, int32_t limit_flag) {
  (void)cycle;
  (void)limit_flag;
  // A negative count would turn into a huge vector size.
  const int32_t npar = std::max(Pcr.NREFPAR, 0);
  std::vector<uint8_t> stored(static_cast<std::size_t>(npar), 0);
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const int32_t a0 = First_Atom(ph);
    for (int32_t a = a0; a < a0 + Phase(ph).Nat; ++a)
      for (int32_t s = 1; s <= Atom_Slots; ++s)
        Shift(Atom_Value(a, s), Atom_Param_No(a, s), Atom_Code(a, s), s <= 5 ? Pcr.R_at : Pcr.R_an, stored,
              true);
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      for (int32_t s = 1; s <= Phase_Slots; ++s) {
        const int32_t k = Phase_Param_No(ph, s, p);
        if (k == 0) continue;
        Shift(Phase_Value(ph, s, p), k, Phase_Code(ph, s, p), Profile_Slot(s) ? Pcr.R_pr : Pcr.R_gl, stored,
              true);
      }
    }
    Phase_Control& pc = Phase(ph);
    // Nvk may exceed the vectors stored, so the loop is capped at Max_Kvectors.
    for (int32_t m = 0; m < std::min(pc.Nvk, Max_Kvectors); ++m)
      for (int32_t c = 0; c < 3; ++c)
        Shift(pc.Prop_Vectors[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)],
              pc.Prop_Vector_Param_No[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)],
              pc.Prop_Vector_Codes[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)], Pcr.R_gl,
              stored, true);
  }
  // Coming after the phases, a pattern quantity sharing a parameter with one of theirs does not
  // replace values already stored.
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    for (int32_t s = 1; s <= Pattern_Slots; ++s)
      Shift(Pattern_Value(s, p), Pattern_Param_No(s, p), Pattern_Code(s, p), Pcr.R_gl, stored, false);
  // The Bragg R-factors of the cycle's profile, which also give the
  // profile-matching phases their intensities for the next cycle.
  const int32_t last_jbt = Pcr.NPHASE >= 1 ? std::abs(Phase(Pcr.NPHASE).Jbt) : 0;
  // With Opt set, the last phase alone decides: Jbt -2 gives 2 and the call is made, 0 skips it.
  if (!(Pcr.Opt && last_jbt != 2 && last_jbt != 3)) Calc_Bragg_Rfactors(true, cycle);
}

}  // namespace qd::cycles
