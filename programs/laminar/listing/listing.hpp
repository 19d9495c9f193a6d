#pragma once
// Services of the run around the kernel's calculations: the model listing
// DUMP, the atom-overlap check, the random layer sequences GETLAY with the
// run's one random seam, and the names of the result files.
#include <cstdint>
#include <optional>
#include <string>

namespace laminar::listing {

// Lists the model (after set-up, before the 2 pi scaling) on the unit.
void DUMP(const std::string& input_name, int unit);

// Reports atoms of a layer that sit on each other and layers that reach
// into the layer below them; console only.
void Check_Layer_Atom_Overlap();

// The run's random source (the layer sequences and the counts of a
// simulated pattern) is seeded here: from the clock, or, when the
// environment variable LAMINAR_SEED holds an integer, from it, so that a
// run can be repeated.
void Seed_Run_Random();
// Draws the free positions of the explicit sequence from the stacking
// probabilities; false with a message when a draw fails.
bool GETLAY();

// The name of a result file: root (base up to its last ".") + ext, or with
// numbering root + n + ext for the first n = 1, 2, ... whose file does not
// exist. Empty when 1..999 are all taken.
std::string Get_New_File_Name(const std::string& base, const std::string& ext, bool replace);

}  // namespace laminar::listing
