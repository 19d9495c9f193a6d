#pragma once
// The information block of a Shubnikov group: its symbol, then the space
// group that carries its operators (number, symbols, setting, system,
// classes, lattice, counts, centrosymmetry, asymmetric unit, centre,
// centring vectors) and every operator with its symmetry-element symbol.
#include <optional>

#include "vdl/magnetic/shubnikov.hpp"

namespace vdl::magnetic {

// Lines go to unit, standard output (unit 6) when absent. Texts of the
// group keep their declared widths; at most 48 centring vectors are listed.
void Write_Shubnikov_Group(const Shubnikov_Group& group, std::optional<int> unit = std::nullopt);

}  // namespace vdl::magnetic
