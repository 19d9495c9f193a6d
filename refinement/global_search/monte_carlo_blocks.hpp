#pragma once
// The atom block of one phase in a configuration file of the global
// searches: a comment header naming the fields and, per atom, its lines in
// control-file form with the values it holds and its refinement codes. The
// layout follows the phase kind (Jbt): nuclear (0), rigid body (+-4),
// nuclear and magnetic (+-10), magnetic (any other kind).
#include <cstdint>

namespace qd::global_search {

// The code of atom a, slot k (both 1-based) as a control file writes it:
// sign(m) (10 p + |m|) from the parameter number p and multiplier m of the
// state (the stored code itself while the codes are not decoded). The
// state is not changed.
float Written_Atom_Code(int32_t atom, int32_t slot);

// Writes the block of phase j, whose atoms follow atom_offset atoms of the
// earlier phases, on the open unit. Returns the first failed write's
// status (0 when every write succeeded).
int Write_MC_Atom_Block(int unit, int32_t phase, int32_t atom_offset);

}  // namespace qd::global_search
