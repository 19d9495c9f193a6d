#pragma once
// HKL Gen: the reflections of a trial cell and space group laid over the
// pattern, the cell tuned by sliders (dialog 156) after its parameters are
// chosen (dialog 157). The positions go into the plot state's
// generated_reflections (x, then the height Yobs of profile 1 there), which
// the plot draws in calculation sub-mode 4.
#include <array>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"

namespace plotter::hklgen {

struct HklGen_State {
  std::string spgr_symbol = "P b m n";  // 30
  std::string crystal_system;           // 30
  std::array<float, 6> cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> slider_base{};
  std::array<float, 6> slider_divisor = {200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};
  std::string message;  // 100
};
HklGen_State& State();

// The Miller indices of each generated reflection, as " h k l".
const std::vector<std::string>& Labels();

// Runs dialog 157: false with the reason in message ("Cancelled" when the
// user cancelled); true when a space group was accepted.
bool Read_HklGen_Parameters(std::string& message);
void Put_HklGen_Sliders();
void Init_HklGen_Dialog();
void Put_HklGen_Cell();
// The generation over the plot window: false with the reason in message.
bool Gen_HklGen_Refl(std::string& message);
// An event of dialog 156.
void Ihand_HklGen(const kit::Message& m);
// Menu command 40154: opens the tool unless it is open; a failure of the
// parameters is shown in a message box (except a cancel).
void Open_HklGen();

}  // namespace plotter::hklgen
