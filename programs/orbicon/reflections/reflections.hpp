#pragma once
// The reflections menu: the reciprocal asymmetric unit, a reflection brought
// to it, systematic absences, equivalent reflections with their phases, the
// unique reflections of an interval of sin(theta)/lambda written to a file,
// and multiplicities.
#include <string_view>

namespace orbicon::reflections {

void Reflections_Menu();

void Asymmetric_Unit_Reflections();
void Reflection_To_Asymmetric_Unit();
void Test_Systematic_Absence();
void List_Equivalent_Reflections();
void Write_Unique_Reflections();
void Reflection_Multiplicity();

// The capacity of the unique-reflection list.
inline constexpr int Max_Unique_Reflections = 10000;

// A file name typed by the user is taken only inside the working folder:
// no folder separator and no "..".
bool Is_Plain_File_Name(std::string_view name);

}  // namespace orbicon::reflections
