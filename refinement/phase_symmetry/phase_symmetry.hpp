#pragma once
// The phase symmetry pass, made once after a control file has been read
// and before the codes are decoded, on the codes as the file gives them.
// For each phase it completes the propagation vectors with their opposites
// when asked, takes the d-spacing limits of the DLIM keywords, and with
// automatic numbering (outside simulated annealing) turns the VARY, FIX,
// FIX_ and SAME keywords into codes, ties the cell codes of every pattern
// to the crystal system and makes the codes of every atom follow the
// symmetry of its site. Quantities that need a parameter of their own take
// fresh numbers from codes::Maximum_Lcode, set first to the highest number
// in use. Messages go through the run's message routine.
#include <cstdint>
#include <string>

namespace qd::phase_symmetry {

void Set_Phase_Symmetry();

}  // namespace qd::phase_symmetry
