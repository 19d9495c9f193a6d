#pragma once
// One concrete stack of layers for looking at the model: the layer sequence
// of the viewer commands (QST_CMD lines with SEQ), built from the kernel's
// working model and written three ways — the viewer command file (.qst),
// a CIF of the stacked crystal in P 1 and a VESTA scene that imports it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace laminar::viewer {

inline constexpr int32_t Max_Stack_Layers = 1000;
inline constexpr int32_t Max_Separators = 20;

// The stack as the commands and the model give it.
struct Stack {
  std::vector<int32_t> sequence;                // layer types, 1-based, impossible stackings removed
  std::array<float, 3> s0{0.0f, 0.0f, 0.25f};   // origin of the first layer
  std::string box;                              // the last BOX command; empty for none
  std::vector<std::array<float, 3>> positions;  // fractions of the stack cell
  std::vector<std::string> labels;              // 16-character label and the element
  std::array<double, 6> cell{};                 // a, b, c', alpha, beta, gamma (degrees)
};

// Reads the sequence, the initial stacking vector and the box from the
// commands, removes stackings of probability below 1e-4 and builds the
// atoms of the stack. False, with a console message, when a sequence
// cannot be read, exceeds Max_Stack_Layers, is empty or names a layer type
// the model does not have, and when the stack has no height.
bool Build_Stack(const std::vector<std::string>& commands, Stack& stack);

// Writes the viewer file on the open unit and, when the stack could be
// built, the CIF (cif_name) and the VESTA scene (vesta_name) importing it;
// false (said) when the CIF or the scene could not be written.
bool Write_Laminar_Qst_File(int unit, const std::string& cif_name, const std::string& vesta_name);

}  // namespace laminar::viewer
