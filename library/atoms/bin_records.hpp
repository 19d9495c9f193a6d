#pragma once
// Atom lists on units opened for unformatted stream access: a count (4-byte
// integer) and one record of 599 bytes per atom, every number
// little-endian, booleans as -1 and 0, texts blank-padded to their
// declared lengths. The site letter is not carried: a list read back has
// "." for every atom.
#include "vdl/atoms/records.hpp"

namespace vdl::atoms {

inline constexpr std::size_t Bin_Atom_Record_Bytes = 599;

void Write_Bin_Atom_List(const Atom_List& list, int unit);

// ok false at the first item that cannot be read; the atoms before it are
// complete, the rest stay initialised, and N_Atoms is the count read. A
// count of 0 leaves the list's array as it was; a negative count gives an
// empty array with that count. A count larger than the rest of the file
// can hold allocates only the atoms the file can hold (ok false).
void Read_Bin_Atom_List(Atom_List& list, int unit, bool& ok);

}  // namespace vdl::atoms
