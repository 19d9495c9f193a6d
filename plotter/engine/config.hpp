#pragma once
// The start-up configuration: the program's texts, the operating system and
// its path separator, the commands of the outside programs, the folders of
// the suite and of the settings, the last working directory and the last
// refinement job, the default preferences and the recent-files menu.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace plotter::engine {

struct Configuration {
  std::string program_name = "Spectrel-2006";
  std::string program_version = "Version: 0.50";
  std::string program_date = "June 2013";
  std::string description1 = "a Powder Diffraction graphic tool";
  std::string description2 = "for Windows, Linux and MacOS";
  std::string os_tag = "LINU";  // "WIND", "LINU", "MACO"
  char path_separator = '/';
  std::string preferences_file_name;  // sptrl050.set
  std::string recent_file_name = "spectrel.mlf";
  std::string recent_folder;  // the working folder at start
  std::array<std::string, 5> recent_files{"-", "-", "-", "-", "-"};
  std::string suite_folder;
  std::string settings_folder;
  std::string last_directory;
  std::string last_job;
  // The outside programs by role.
  std::string editor_program, bond_valence_program, viewer_program, modes_program, maps_program,
      dicvol_program, wavefind_program, treor_program, runfetch_program, ito_program,
      pair_distribution_program;
};

Configuration& Config();

// The configuration of this system and the preferences it fixes (the
// main-window section and the environment's commands). False when the
// version text has no point (the program stops).
bool Init_Configure();
// The suite and settings folders (HOME/.qds, made when missing), the last
// working directory from tqd.set or spectrel.dir in the settings folder
// (the process changes to it) and the last job from quandrel.dir.
void Read_Startup_Directories();
// The defaults of every section but the main window's and the environment's
// commands.
void Set_Default_Preferences();
// The five recent files into the File menu: "k. <name>" enabled, or
// "k. <Empty>" greyed for "-".
void Update_Recent_Menu();

// Where the preferences file is looked for at start (the settings folder),
// and where a save of that scope ("local", "global") writes it.
std::string Startup_Preferences_Path();
std::string Preferences_Path(std::string_view scope);
bool Write_Preferences(std::string_view scope, std::string& message);

// Writes the last working directory into spectrel.dir of the settings
// folder, where start-up reads it; false when there is no settings folder
// or the file cannot be written (said in a box).
bool Write_Last_Directory(const std::string& folder);

// Says in the status bar that a save wrote the file, with the folder it
// wrote into ("Saved pbso4.xys in /data/run"): a relative name is one of
// the working folder, the folder of the file the command line named when
// it named one.
void Say_Saved(std::string_view file);

// The lines as the whole of a file the session writes (what names it, "file
// x.xyy"): true when written; else the box says "The <what> could not be
// written: <why>" and the session is marked to end with status 1
// (Plot_State::unwritten). Say_Unwritten says a failure of another writer.
bool Write_Said(std::string_view what, std::string_view file, std::span<const std::string> lines);
void Say_Unwritten(std::string_view what, std::string_view reason);

}  // namespace plotter::engine
