#pragma once
// Pieces shared by the resets of the run state: the one before each control
// file (defaults.cpp) and the one back to the start (Fresh_Run_State).
namespace qd::detail {

// Empties the models that come with the phases: the magnetic-domain sets,
// the shaped and framed form-factor objects, the symmetry modes, the basis
// functions with their count of representations, and the CONTENT command.
void Clear_Phase_Models();

}  // namespace qd::detail
