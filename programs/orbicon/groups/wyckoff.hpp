#pragma once
// Special (Wyckoff) positions of a space group derived from its operators,
// apart from the library's Wyckoff table, and set against the positions the
// group carries from that table: for one typed group, or for every group
// named in the data file itgen.spg. No menu offers them.
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace orbicon::groups {

void Wyckoff_Information();
void Wyckoff_Information_File();

// The derived positions: multiplicity, number of orbit points and orbit
// texts (site letters and representatives blank). Groups 1 to 92 are
// searched operator by operator; the groups above, and settings of no known
// number, by classes of conjugate site symmetries.
vdl::symmetry::Wyckoff_Info Derived_Wyckoff_Positions(const vdl::symmetry::Space_Group& group);
// Writes Wyckoff_Positions.inf anew: empty when the derived count equals
// the count of the group's own positions, else both lists.
void Derive_Wyckoff_Positions(const vdl::symmetry::Space_Group& group);

// A position in working form: constant part, coefficients and the index
// (1 x, 2 y, 3 z; 0 fixed) of the parameter of each coordinate.
struct Position_Form {
  vdl::symmetry::Vec3R x{};
  vdl::symmetry::Vec3R v{};
  vdl::math3d::Vec3<int32_t> ip{};
};
Position_Form Read_Position_Text(std::string_view text);
void Standard_Position_Form(Position_Form& p);

}  // namespace orbicon::groups
