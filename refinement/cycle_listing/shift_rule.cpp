/*
 * Moves one quantity by its parameter's solved shift and keeps one value, sigma and shift per
 * parameter. The calls of a cycle must share the same marks, since these decide whether a later
 * quantity may replace the record.
 */
#include "qd/cycle_listing/shift_rule.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "qd/cycle_listing/limits.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

Stored_Marks New_Stored_Marks() {
  // The extra element lets k index directly from 1.
  return Stored_Marks(static_cast<std::size_t>(std::max(Pcr.NREFPAR, Dim.MaxPARAM)) + 1, 0);
}

Shift_Sigma Apply_Shift_Rule(float& q, int32_t k, float c, const Shift_Options& options, int32_t& n_out,
                             Stored_Marks& marks) {
  Shift_Sigma r;
  // A number outside the solved parameters has no shift to take.
  if (k < 1 || k > Dim.MaxPARAM) return r;
  const float root = std::sqrt(std::fabs(Arr.RJAC(k, k)));
  r.Sigma = options.Sigma_With_Coeff ? std::fabs(root * c) : root;
  r.Shift = options.Relax * c * Arr.VX(k);
  if (options.Max_Shift > 0.0f && std::fabs(r.Shift) > options.Max_Shift) {
    r.Shift = r.Sigma = 0.0f;
    r.Discarded = true;
  }
  if (Pcr.NRELL != 0 && k <= Pcr.NREFPAR)
    Apply_Shift_With_Limits(q, r.Shift, c, k, n_out);
  else
    q += r.Shift;
  const auto i = static_cast<std::size_t>(k);
  if (marks.size() <= i) marks.resize(i + 1, 0);
  const int8_t wanted = c > 0.0f ? 2 : 1;
  // A first quantity with c = -1 leaves mark 1; a later c = 0.5 wants 2 and overwrites it, after
  // which nothing replaces the record.
  if (marks[i] < wanted) {
    Arr.VALX(k) = q;
    Arr.SVALX(k) = r.Sigma;
    Arr.DVX(k) = r.Shift;
    marks[i] = wanted;
    r.Recorded = true;
  }
  if (options.Cap_Sigma && r.Sigma >= 1.0f) r.Sigma = 0.999999f;
  return r;
}

}  // namespace qd::cycle_listing
