#include "magnetic/magnetic_records.hpp"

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
  group.Mcif_Op_Texts = true;
  group.Magnetic_Cell_Given = false;
  group.Moment_Constraints_Given = false;
  group.Transform_From_Parent.clear();
  group.Transform_To_Standard.clear();
  group.Multip = 0;
  group.Reserved_Count = 0;
  group.Num_Prop_Vectors = 0;
}

}  // namespace vdl::magnetic
