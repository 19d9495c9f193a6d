#pragma once
// Cell codes and cell values that follow the crystal system of a phase.
//
// The cell is refined through the six coefficients of its reciprocal metric
// (phase slots 6-11: GR11, GR22, GR33, 2 GR23, 2 GR13, 2 GR12), whose codes
// are the control file's cell codes in the order a, b, c, alpha, beta,
// gamma. Laue classes: 1 triclinic, 2 monoclinic, 3 orthorhombic, 4-5
// tetragonal, 6-7 trigonal in rhombohedral axes, 8-12 trigonal and
// hexagonal in hexagonal axes, 13-14 cubic; any other number leaves cell
// and codes alone.
#include <array>
#include <cstdint>
#include <string_view>

#include "vdl/cell/metrics.hpp"

namespace qd::codes {

// Ties and clears the codes (packed form) and forces the cell (a, b, c in
// angstrom, angles in degrees) into the system. setting is the space
// group's setting choice: for monoclinic groups its first character, or the
// second after a "-", is the unique axis. With a counter, a code of a (and
// of alpha for rhombohedral axes) that has a multiplier of at least 0.01 but
// no number takes the next number, with multiplier +1.
void Constrain_Cell(int32_t laue, std::string_view setting, std::array<float, 6>& cell,
                    std::array<float, 6>& codes, int32_t* counter);

// The cell record of a, b, c, alpha, beta, gamma (Cartesian frame A).
vdl::cell::Cell_Type Cell_Of(const std::array<float, 6>& cell);

// The metric coefficients of slots 6-11 (GR11, GR22, GR33, 2 GR23, 2 GR13,
// 2 GR12) of a, b, c, alpha, beta, gamma.
std::array<float, 6> Metric_Of(const std::array<float, 6>& cell);

// The metric coefficients keep a cell constant whose code is 0 only when
// every constant they couple it with is refined or fixed too: the beta of a
// monoclinic cell would follow the shifts of GR11 and GR33 when a and c are
// refined alone. Such a cell (some of the constants the Laue class leaves
// free coupled to others refined, some fixed, unless the coupled angles are
// all fixed right angles, which a metric without cross terms keeps) is
// refined through its constants themselves: the codes of slots 6-11 then
// stand for a, b, c, alpha, beta, gamma, and the slots hold the metric of
// the shifted cell. So is every cell that a parameter number ties to such a
// cell, in any phase and pattern: the cells of one parameter are refined
// the one way, and its multiplier ties their constants. The Laue class and
// setting are those of phase j, the parameter numbers those of pattern p.
bool Cell_Refined_Directly(int32_t j, int32_t p);

// In a cell of phase j refined through its constants, whether slot 6 + i
// stands for constant i: all but the gamma of hexagonal axes, whose slot
// carries the code of a for the metric alone (2 GR12 = GR11).
bool Constant_Slot(int32_t j, int32_t i);

// The derivatives of 1/d^2 with respect to a, b, c (per angstrom) and
// alpha, beta, gamma (per degree) for the real indices h, k, l, at the cell
// constants and their metric coefficients (slots 6-11).
std::array<float, 6> Direct_Cell_Gradient(const std::array<float, 6>& cell,
                                          const std::array<float, 6>& metric, float h, float k, float l);

}  // namespace qd::codes
