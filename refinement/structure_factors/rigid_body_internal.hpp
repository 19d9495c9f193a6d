#pragma once
// Shared by the rigid-body set-up and kernel: the orientation file of a
// phase (unit 139 + phase), opened by the set-up at the first set-up of the
// phase in the program run and written and closed by the kernel's first
// call.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::structure_factors::detail {

// Per phase (element phase - 1): 1 while the file is open and unwritten.
extern std::vector<int32_t> Ort_Pending;

// The job code, the phase number and ".ort".
std::string Orientation_File_Name(int32_t phase);

// The Z-matrix molecules of the phase rebuilt and placed (after its group
// set-up); a molecule whose atoms refer to atoms that are not earlier ones
// of it ends the run naming the atom. Listed in the first cycle unless
// listing is false.
void Place_Molecule_Atoms(int32_t phase, bool listing = true);

}  // namespace qd::structure_factors::detail
