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

}  // namespace qd::codes
