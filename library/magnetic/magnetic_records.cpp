/*
 * Brings the two magnetic records back to their starting values before a build: the space group
 * field by field, the model by assigning a fresh value around its four saved lists.
 */
#include "vdl/magnetic/magnetic_records.hpp"

#include <utility>

namespace vdl::magnetic {

void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) {
  group.Shubnikov_Number = 0;
  group.BNS_Number.clear();
  group.OG_Number.clear();
  group.BNS_Symbol.clear();
  group.OG_Symbol.clear();
  group.Magnetic_Type = 0;
  group.Parent_Number = 0;
  group.Parent_Symbol.clear();
  group.Standard_Setting = false;
  // This value and Magnetic_Cell_Given below are the opposite of the member defaults, so a reset
  // record differs from a newly constructed one.
  group.Mcif_Op_Texts = true;
  group.Magnetic_Cell_Given = false;
  group.Moment_Constraints_Given = false;
  group.Transform_From_Parent.clear();
  group.Transform_To_Standard.clear();
  group.Multip = 0;
  group.Reserved_Count = 0;
  group.Num_Prop_Vectors = 0;
}

void Init_Magnetic_Symmetry(Magnetic_Symmetry& model) {
  // The assignment of a fresh model empties these lists, so they are moved out first and back
  // afterwards, without copying an element.
  auto sym_ops = std::move(model.Sym_Ops);
  auto sym_texts = std::move(model.Sym_Op_Texts);
  auto mag_ops = std::move(model.Mag_Ops);
  auto mag_texts = std::move(model.Mag_Op_Texts);
  model = Magnetic_Symmetry{};
  model.Model_Name = "Unnamed Model";
  model.Moment_Frame = "Crystal_Frame";
  model.Lattice = "P";
  model.Crystal_Centre = 1;
  model.Magnetic_Centre = 1;
  model.Num_Centring = 1;
  model.Sym_Ops = std::move(sym_ops);
  model.Sym_Op_Texts = std::move(sym_texts);
  model.Mag_Ops = std::move(mag_ops);
  model.Mag_Op_Texts = std::move(mag_texts);
}

}  // namespace vdl::magnetic
