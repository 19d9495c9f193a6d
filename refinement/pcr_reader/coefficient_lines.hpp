#pragma once
// The lines of coefficients that the hkl-dependent shift, size and strain
// models of a phase hold in the control file, shared by the reader and the
// writer. The layout of a line (its first slot and the fields the reader
// takes) belongs to the file; how many parameters a model has comes from
// the model descriptions of the micro-structure module, line after line.
#include <cstdint>
#include <vector>

namespace qd::pcr_reader {

struct Coefficient_Line {
  std::int32_t First = 0;  // first slot of the phase's parameters
  std::int32_t Width = 0;  // fields the reader takes from the line
  std::int32_t Count = 0;  // parameters of the model on the line
};
using Coefficient_Lines = std::vector<Coefficient_Line>;

// The quadratic line (from slot 64) and the quartic lines (from slot 70) of
// the shift forms of ModS -102 and 101 to 114; empty for any other ModS.
Coefficient_Lines Shift_Form_Lines(std::int32_t mods);

// The harmonic lines of a size model (from slot 51): for a magnitude of 15
// or more except the model 30; empty otherwise. Models without a harmonic
// description keep one line of six coefficients.
Coefficient_Lines Size_Harmonic_Lines(std::int32_t size_model);

// The coefficient lines (from slot 18) of the strain model of a Laue class
// (-2, 1 to 14) with Str 1, -1 (the quartic form) or 4 (the harmonics);
// empty for any other model.
Coefficient_Lines Strain_Form_Lines(std::int32_t str, std::int32_t model);

}  // namespace qd::pcr_reader
