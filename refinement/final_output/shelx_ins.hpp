#pragma once
// The SHELX instruction file of phase 1 (job code + ".ins", unit 21).
#include <cstdint>
#include <string>

namespace qd::final_output {

// The LATT code of a space-group symbol (the lattice letter it names,
// vdl::symmetry::Symbol_Lattice_Letter: P in rhombohedral axes): P 1, I 2, R 3, F 4, A 5, B 6, C 7, negative
// for an acentric group (cen 1); 0 for another letter.
int32_t Shelx_Lattice_Code(const std::string& symbol, int32_t cen);

// The element symbol of a species name for SFAC: its leading letters (two
// at most), the first upper case, the second lower case ("O-2" is "O").
std::string Shelx_Element(const std::string& species);

// Phase 1 as SHELX instructions with the wavelength and scattering types
// of pattern n: title, cell, lattice and symmetry, SFAC and UNIT (cell
// contents to the nearest count), the fixed refinement lines, one atom
// entry each (site occupation factors fixed, scaled to a full first site;
// an anisotropic atom on two lines within 80 columns), then HKLF and END.
// False, with the message, when the file cannot be opened or written.
bool Write_Shelx_Ins(int32_t n);

}  // namespace qd::final_output
