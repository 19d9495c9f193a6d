#pragma once
// The pages in two steps, for their tests: the opening (the dialog loaded,
// filled and shown) and the loop that runs until the page closes.
#include "platform/kit/dialogs.hpp"

namespace editor::pages::detail {

void Open_Atoms_Nuclear(int phase);
// One message of the page's loop; false once the page has closed.
bool Atoms_Nuclear_Message(const kit::Message& m);
void Open_Atoms_Magnetic(int phase);
bool Atoms_Magnetic_Message(const kit::Message& m);
void Open_Atoms_Rigid(int phase);
bool Atoms_Rigid_Message(const kit::Message& m);
void Open_Atoms_User_Magnetic(int phase);
bool Atoms_User_Magnetic_Message(const kit::Message& m);
void Open_Atoms_Crystal_Magnetic(int phase);
void Open_Atoms_Modulated(int phase);
bool Atoms_Kinds_Message(const kit::Message& m);
void Open_Atoms_Modes(int phase);
bool Atoms_Modes_Message(const kit::Message& m);
void Open_Profile_Params(int phase, int pattern);
bool Profile_Params_Message(const kit::Message& m);
void Open_Instrumental_Params(int pattern);
void Run_Instrumental_Params();

}  // namespace editor::pages::detail
