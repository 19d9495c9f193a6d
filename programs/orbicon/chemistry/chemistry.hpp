#pragma once
// The chemical-information menu: one element of the library's element
// table, looked up by symbol or atomic number.
#include <string>

#include "vdl/scattering_tables/chem_table.hpp"

namespace orbicon::chemistry {

void Chemical_Menu();
void Show_Element_Info();

// The oxidation states of the element as the listing shows them: the first
// n states (n the count of those that are not 0) in I3 fields.
std::string Oxidation_Text(const vdl::scattering_tables::Chem_Element& e);

}  // namespace orbicon::chemistry
