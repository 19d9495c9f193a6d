#pragma once
// The structures of symmetry-mode phases at the end of a run, and the
// positions and moments of their atoms that the later files read.
#include <cstdint>
#include <string>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// The structures of symmetry-mode phase ph (|Jbt| 6, atoms atom_offset +
// 1 ...): in the listing, the structure of every single mode or, when the
// first mode's flag is 2 or -2, of every irreducible representation with
// its global amplitude, each also in a viewer file (job code + "_" + ph +
// "_mode_" + m or "_Irrep_" + label + ".qst", the parent positions with
// displacement arrows for flag 1 or +2); then the complete structure with
// the sigmas of the refined amplitudes in the listing, the summary and the
// VDF file (job code + "_" + ph + ".vdf"). The phase's atoms then hold the
// complete structure; the parent positions stay readable through
// Mode_Parent_Position (global atom k) until Forget_Mode_Parents. False
// when a file cannot be written or the modes cannot be handled (mode
// numbers above 1000, more than 48 representations).
bool Write_Mode_Structures(int32_t ph, int32_t atom_offset);
std::string Mode_Base_Name(int32_t ph);
Vec3R Mode_Parent_Position(int32_t ph, int32_t k);
void Forget_Mode_Parents();
// Global atom k of symmetry-mode phase ph: its parent position moved by
// all its modes, and its own moment with its magnetic modes added.
Vec3R Mode_Position(int32_t ph, int32_t k);
Vec3R Mode_Moment(int32_t ph, int32_t k);

}  // namespace qd::final_output
