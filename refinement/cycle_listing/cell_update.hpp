#pragma once
// The cell of a phase after a cycle: the direct cell with its standard
// deviations from the six reciprocal-metric coefficients of profile slots
// 6-11 (Calc_Cell_Sigmas, cell_sigmas.hpp) or as shifted directly, the
// change since the previous cycle, the records of the final listing and
// the rebuilt cell record of the phase.
#include <array>
#include <cstdint>

namespace qd::cycle_listing {

using Cell6 = std::array<float, 6>;

// Shift and listed sigma of every profile slot of the phase and pattern
// being listed ([s - 1]).
inline std::array<float, 1800> Slot_Shifts{}, Slot_Sigmas{};

// The direct cell of the last update with its standard deviations.
struct Cell_Update {
  Cell6 Cell_Direct{};
  Cell6 Cell_Sigma{};
};
inline Cell_Update Last_Cell_Update;

// The update after the shifts of a cycle: angles within 2e-5 degrees of 90
// or 120 snapped to them, cell shifts (slots 6-11 of Slot_Shifts) measured
// from the cell of the previous call, VALX and SVALX of the cell
// parameters, volume and its variance, and the phase's cell record. A cell
// refined through its constants (codes::Cell_Refined_Directly) passes them
// as shifted, with their sigmas in slots 6-11 of Slot_Sigmas. Either way
// a constant that is not refined keeps its value to the last digit.
// recorded[i], when given, says whether slot 6 + i is the quantity its
// parameter's VALX holds (Shift_Sigma::Recorded): only such a constant
// takes VALX and SVALX, so that a parameter shared by the cells of several
// phases lists the cell it is named after.
void Update_Cell(int32_t p, int32_t ph, const Cell6* shifted = nullptr,
                 const std::array<bool, 6>* recorded = nullptr);

}  // namespace qd::cycle_listing
