#pragma once
// The windowed refinement program: it finds the suite folder and the last
// working directory, opens the main window with its menu, the run-output
// pane and the live-plot pane, runs a job from the command line (one run,
// or sequential mode over numbered data files) and then serves the menu
// and the live plot's mouse zoom until Exit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/dialogs.hpp"

namespace wqd2k::gui {

struct Front_End_Record {
  std::string Platform_Tag = "UNIX";  // "WIND" or "UNIX"
  std::string Platform_Code = "LIN";  // "WIN", "LIN" or "MAC"
  char Dir_Separator = '/';
  std::string Suite_Folder;      // ending in the separator when not blank
  std::string Dir_File;          // the last-directory file
  std::string Dim_File;          // quandrel.dim in the suite folder
  std::string Seq_Command_Line;  // the words handed to sequential mode
  float Window_Shorten = 0.7f;   // the share of the screen the main window takes
  bool Job_Was_Run = false;
  // The command line named a control file that is not there (and no job
  // has run since): the session ends in error.
  bool Job_Missing = false;
  // The last job run could not write all its files (each said in a box):
  // the session ends in error.
  bool Last_Run_Failed = false;
  bool Dir_File_Open = false;  // the last-directory file may be rewritten
};
inline Front_End_Record Front_End_State;

// The value of the first line of a dimension file that holds "shorten",
// read after its first "="; 0.7 without the file, the line, the "=" or a
// number.
float Read_Window_Shorten(const std::string& dim_file);

// The start of the program: the state, the last directory, the window, and
// the job of the command line, if any (words as the system passes them).
void Start_Up_Gui(const std::vector<std::string>& words);

// Handles one message of the event loop; false after Exit or a close
// request (the last-directory file then rewritten).
bool Serve_Message_Gui(const kit::Message& m);

// Runs the current job once, or the sequence in sequential mode.
void Start_Run_Gui();

// The run of one job, replaceable for tests (run_job's Run_Pcr_Job with
// mode 0 and the plot request 1 by default).
extern void (*Gui_Single_Run)();

// A first word of the command line that starts a sequential series, the
// words after it its own: "cyc" or "seq" by its first three letters, in
// any case (Cycle, SEQ, seqjob too).
bool Sequential_Word(std::string_view first);

// The whole program: start-up, then the event loop until Exit; 1 when the
// command line named a control file that is not there and no job ran.
int Refinement_Main_Gui(const std::vector<std::string>& words);

}  // namespace wqd2k::gui
