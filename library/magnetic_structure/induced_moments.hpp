#pragma once
// Moments induced by an applied field through each atom's local
// susceptibility tensor, and the labels of the magnetic form-factor tables.
#include <optional>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic_structure {

// h = field d / |Cr_Orth_cel d|: the crystal components of a field of
// Cartesian length field along direction d. Each atom's tensor (Chi11, Chi22,
// Chi33, Chi12, Chi13, Chi23) is first constrained by its site symmetry in
// group (Get_Tensor_Constraints, from codes 1 ... 6 and multipliers 1 for
// every atom), then its moment Chi h goes to Rk[0] and Ik[0] is cleared.
// With unit, the field and, per atom, the tensor, its codes and multipliers
// and the moment are listed. A direction of zero length sets the magnetic
// module's error state and leaves the atoms as they were.
void Calc_Induced_Moments(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                          float field, const vdl::atoms::Vec3R& direction,
                          vdl::atoms::Magnetic_Atom_List& atoms, std::optional<int> unit = std::nullopt);

// The label of an ion in the magnetic form-factor tables (first 6
// characters of text count): "J", the first two letters and the charge for
// the rare earths Ce ... Yb (3 when no "+" gives it: "Nd3+" JND3, "Gd"
// JGD3), otherwise "M", the text without the charge and the charge digit
// before "+" (2 without "+", 3 when the character before "+" is no digit:
// "Fe3+" MFE3, "Mn" MMN2, "Fe+" MF3). Upper case, at most 6 characters; a
// charge beyond one digit shows as "*".
std::string Magnetic_FF_Label(std::string_view text);

}  // namespace vdl::magnetic_structure
