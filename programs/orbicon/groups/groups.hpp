#pragma once
// The space-group menu and its options: the complete information on a
// group, the full list of its operators (screen or symoper.dat), and the
// Laue class and point group as tabulated against those derived from the
// operators.
namespace orbicon::groups {

void Space_Groups_Menu();

void Space_Group_Information();
void List_Symmetry_Operators();
void Compare_Laue_Point_Group();

}  // namespace orbicon::groups
