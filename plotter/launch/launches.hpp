#pragma once
// The main window's commands that start other programs: the Ext.
// Applications menu, the help documents, the editing of control and PIK
// files, the sequential refinement button, the peak exports followed by an
// indexing run, and the refinement and pair-distribution runs.
#include <string>

#include "platform/kit/dialogs.hpp"

namespace plotter::launch {

// Runs the command when it is one of them (true).
bool Launch_Command(int command);

// The companion file of the current control file: its name before the
// last "." followed by suffix, when that file exists; else "".
std::string Companion_File(const std::string& suffix);

// A message of the internal text editor's window (true when it was one):
// its close box closes it.
bool Editor_Message(const kit::Message& m);
// The handle of the internal text editor's window (0 when closed).
int Editor_Window();

// The file explorer's and console's words on this system.
std::string Explorer_Program();
std::string Console_Program();

}  // namespace plotter::launch
