#pragma once
// The runs of the refinement program (one control file, or a sequential
// series over numbered data files) and of the pair-distribution program,
// and the loading of the profile file a run wrote into the profile list.
#include <string>
#include <vector>

namespace plotter::launch {

// The sequential run the dialog put together: its argument line as shown
// and written into the script, and the same as argument words.
struct Sequential_Run {
  std::string line;
  std::vector<std::string> words;
};

// Runs the sequential dialog. On OK, run holds the argument line (and the
// script file was written when asked for); on Cancel, false with message
// "Cancelled"; a script that cannot be written gives false with the reason.
bool Write_Sequential_Batch(Sequential_Run& run, std::string& message);
// The name of the sequential script chosen last ("" before any).
const std::string& Script_File();

// Asks for a control file, runs the refinement program on it (waiting)
// and loads its profile file as the next profile: true when a profile was
// added.
bool Run_Quandrel_Pcr();
// Runs the pair-distribution program on the job file (its folder part is
// removed in place) and loads its profile file: true when a profile was
// added.
bool Run_Paircalc(std::string& job_file);

// The command around a run: the profile list emptied, the run, and the
// loaded profile checked into the x-space and shown; a failure is shown in
// a box. paircalc chooses Run_Paircalc on job_file.
void Profile_Run(bool paircalc, std::string job_file = {});

// The refinement program of the preferences runs in a console (its name
// does not begin with "w").
bool Refinement_In_Console();

}  // namespace plotter::launch
