#pragma once
// The space-group menu and its options: the complete information on a
// group, the full list of its operators (screen or symoper.dat), and the
// Laue class and point group as tabulated against those derived from the
// operators, and the options built on generators and settings.
namespace orbicon::groups {

void Space_Groups_Menu();

void Space_Group_Information();
void List_Symmetry_Operators();
void Compare_Laue_Point_Group();

// Groups from generators, typed or taken from the table of International
// Tables generators: the group listed, its Hall symbol, the comparison of
// two groups, and the symbols of the generators.
void Construct_Group_From_Generators();
void Hall_Symbol_From_Generators();
void Compare_Space_Groups();
void Derive_Operator_Symbols();

// A group in other settings: the four other tabulations, a non-conventional
// setting typed as text, and a new basis and origin typed as numbers.
void Convert_Table_Settings();
void Non_Conventional_Groups();
void Group_In_New_Basis();

}  // namespace orbicon::groups
