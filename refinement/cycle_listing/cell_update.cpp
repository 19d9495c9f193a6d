/*
 * Brings the cell of a phase up to date after a cycle and spreads it to the places that hold it.
 * The new cell comes either from the metric coefficients or from constants shifted directly;
 * unrefined constants are then restored and near-special angles snapped. The result goes in order
 * to the shift slots, the pattern's constants, the parameter records, the volume and the rebuilt
 * crystal cell, and each step relies on the corrections made before it.
 */
#include "qd/cycle_listing/cell_update.hpp"

#include <cmath>
#include <cstddef>

#include "qd/cycle_listing/cell_sigmas.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"

namespace qd::cycle_listing {

void Update_Cell(int32_t p, int32_t ph, const Cell6* shifted, const std::array<bool, 6>* recorded) {
  Cell_Matrix cov{};
  Cell_Update& cu = Last_Cell_Update;
  if (shifted) {
    cu.Cell_Direct = *shifted;
    // Entry 5 + i is slot 6 + i. The sigmas go on the diagonal, where Calc_Cell_Sigmas leaves them
    // in the other branch.
    for (std::size_t i = 0; i < 6; ++i) cov[i][i] = Slot_Sigmas[5 + i];
  } else {
    Calc_Cell_Sigmas(p, cov, cu.Cell_Direct, ph);
  }
  // A constant that nothing refines keeps its value as given: the way back
  // from the metric (the c of a hexagonal cell whose a is refined) would
  // change its last digits at every run.
  for (std::size_t i = 0; i < 6; ++i) {
    const int32_t n = Phase_Param_No(ph, 6 + static_cast<int32_t>(i), p);
    if (n < 1 || n > Arr.NPAR_Varied) cu.Cell_Direct[i] = Phase_Pat(ph, p).Cell_Constants[i];
  }
  for (std::size_t i = 3; i < 6; ++i) {
    float& angle = cu.Cell_Direct[i];
    if (std::fabs(angle - 90.0f) < 2.0e-5f) angle = 90.0f;
    if (std::fabs(angle - 120.0f) < 2.0e-5f) angle = 120.0f;
  }
  Phase_Pattern& pp = Phase_Pat(ph, p);
  for (std::size_t i = 0; i < 6; ++i) {
    cu.Cell_Sigma[i] = cov[i][i];
    // The shift has to be taken before the next line overwrites the previous constant.
    Slot_Shifts[5 + i] = cu.Cell_Direct[i] - pp.Cell_Constants[i];
    pp.Cell_Constants[i] = cu.Cell_Direct[i];
  }
  Phase_Control& pc = Phase(ph);
  const bool hexagonal = pc.Laue >= 8 && pc.Laue <= 12;
  for (int32_t i = 1; i <= 6; ++i) {
    const int32_t n = Phase_Param_No(ph, 5 + i, p);
    // In the hexagonal range of Laue only a and c are recorded; a parameter number on another slot
    // must not overwrite their VALX.
    if (n < 1 || n > Dim.MaxPARAM || (hexagonal && i != 1 && i != 3)) continue;
    if (recorded && !(*recorded)[static_cast<std::size_t>(i - 1)]) continue;
    Arr.VALX(n) = cu.Cell_Direct[static_cast<std::size_t>(i - 1)];
    Arr.SVALX(n) = cu.Cell_Sigma[static_cast<std::size_t>(i - 1)];
  }
  const Cell6& x = pp.Cell_Constants;
  const double v = setup::Cell_Volume(x);
  double rel = 0.0;
  // Sums the squared relative sigmas of the three lengths, leaving out the angles and the
  // covariances. A length of 5 with sigma 0.005 adds 1e-6, and a zero length is skipped.
  for (std::size_t i = 0; i < 3; ++i)
    if (x[i] != 0.0f) rel += std::pow(static_cast<double>(cu.Cell_Sigma[i]) / x[i], 2);
  pp.Phase_Cell_Volume = {static_cast<float>(v), static_cast<float>(v * v * rel)};
  if (hexagonal)
    for (std::size_t i = 3; i < 6; ++i) cu.Cell_Sigma[i] = 0.0f;
  const Vec3R lengths{x[0], x[1], x[2]}, angles{x[3], x[4], x[5]};
  vdl::cell::Set_Crystal_Cell(lengths, angles, pc.Cell, "A");
  pc.Cell.Lengths_Sigma = {cu.Cell_Sigma[0], cu.Cell_Sigma[1], cu.Cell_Sigma[2]};
  pc.Cell.Angles_Sigma = {cu.Cell_Sigma[3], cu.Cell_Sigma[4], cu.Cell_Sigma[5]};
}

}  // namespace qd::cycle_listing
