#pragma once
// The magnetic block of a structure file, "mag_structure" ... "end_mag": a
// propagation-vector model with its operators and magnetic matrices, its
// propagation vectors and irreducible representations, the magnetic atoms
// with Fourier coefficients, basis-function coefficients or local
// susceptibilities, and optionally the magnetic S-domains and a Shubnikov
// group.
#include <cstdint>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/shubnikov.hpp"
#include "vdl/magnetic_structure/magnetic_structure.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace vdl::magnetic_structure {

// Room of the records that the block fills.
inline constexpr int32_t Max_Block_Magnetic_Matrices = 8;  // "msym" lines per operator
inline constexpr int32_t Max_Coefficient_Sets = 12;        // "skp" or "bfcoef" lines per atom

// Reads the block found in the lines first..last of file (1-based; 0 means
// the first, or the last, line). On return first and last are the lines of
// "mag_structure" and "end_mag" (0 when not found). model, atoms and, when
// given, shubnikov and domains are reset first. The cell is needed for
// moments in spherical components. Failures set Err_Magnetic_Symmetry (which
// is cleared on entry) and return with the records filled as far as read;
// a block whose counts exceed the room of the records is refused.
void Read_Magnetic_Structure(const vdl::structure_io::File_Lines& file, int32_t& first, int32_t& last,
                             Magnetic_Symmetry& model, Magnetic_Atom_List& atoms,
                             vdl::magnetic::Shubnikov_Group* shubnikov = nullptr,
                             Magnetic_Domain* domains = nullptr, const vdl::cell::Cell_Type* cell = nullptr);
// The same reader under the name the editor's core calls it by.
inline void Read_Magnetic_Structure_VDF(const vdl::structure_io::File_Lines& file, int32_t& first,
                                        int32_t& last, Magnetic_Symmetry& model, Magnetic_Atom_List& atoms,
                                        vdl::magnetic::Shubnikov_Group* shubnikov = nullptr,
                                        Magnetic_Domain* domains = nullptr,
                                        const vdl::cell::Cell_Type* cell = nullptr) {
  Read_Magnetic_Structure(file, first, last, model, atoms, shubnikov, domains, cell);
}

}  // namespace vdl::magnetic_structure
