#pragma once
// The magnetic space group of a phase from its block of control-file lines,
// in the database form (a group of the magnetic-group database with its
// setting change and parent) or the explicit form (identification, parent
// and settings, counts after "N_Clat", centring and anti-centring vectors
// and the reduced set of operators, from which the whole list is made).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

// Reads lines first..last (1-based) into group, which starts from its
// initial values with Init_Magnetic_Space_Group applied. mode is "pcr",
// "vdf" or "database" (any case, leading blanks ignored); a line holding
// "transform from standard:" in any case selects the database form. With
// uvw_texts the moment texts are written with u, v, w. Errors go to the
// error state (which is never cleared here), the record keeping what was
// set until then.
void Read_Magnetic_Space_Group_PCR(std::span<const std::string> lines, int32_t first, int32_t last,
                                   Magnetic_Space_Group_Type& group, std::string_view mode,
                                   bool uvw_texts = false);

// The line (1-based, of the lines given) whose value the last error of
// Read_Magnetic_Space_Group_PCR refused, 0 when the error is of no one line;
// set to 0 on entry.
inline int32_t Magnetic_PCR_Fault_Line = 0;

// The line (1-based, as above) and the field of the count after "N_Clat"
// that set the block (operators, centring or anti-centring vectors) the
// last error was met in, 0 when it was met in no such block.
inline int32_t Magnetic_PCR_Count_Line = 0;
inline int32_t Magnetic_PCR_Count_Field = 0;

// The moment text of a coordinate triplet: x, y, z become mx, my, mz (mcif)
// or u, v, w; blanks are dropped, other characters copied.
std::string Xyz_To_Moment_Text(std::string_view text, bool mcif);

}  // namespace vdl::magnetic
