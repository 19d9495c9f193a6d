#pragma once
// Raw runs ("numors") of the facility's two-axis powder diffractometers
// opened as profiles, one a run: a range of run numbers of an instrument's
// folder, or the run files chosen. The dialog of the range (files/gui) also
// has the instruction file of the raw-data extraction program Runfetch
// written; the header view lists the headers of chosen runs without
// loading them.
//
// A run stored compressed (a name ending in ".Z") is copied into a fresh
// folder of the temporary directory and expanded there by the environment's
// compression program, started on an argument vector (its words, then the
// file's name, in the copy's folder) through platform/os; the folder is
// removed after the read on every path.
#include <string>
#include <string_view>
#include <vector>

#include "plotter/files/read_error.hpp"

namespace plotter::files {

// What the "KLX 2-axes Diffractometer and Numors" dialog gives.
struct Numor_Range {
  std::string instrument;  // four characters at most; blank when cancelled
  std::string data_dir;
  int first = 999999;
  int last = 0;
  bool compressed = false;
  bool save_only = false;  // only the Runfetch file was written
};

// The powder keywords of the dialog's instrument combo, in its order.
std::vector<std::string> Numor_Dialog_Instruments();

// The run file name of a run number: six digits with leading zeros
// (asterisks above 999999).
std::string Numor_File_Name(int run);

// Finds the data and temporary folders the runs are read and expanded in.
void Find_Run_Folders();
// The instrument the folder of a selection (a full name, or a folder and
// names separated by NULs) names; blank when none.
std::string Instrument_Of_Selection(const std::string& selection);
// The smallest and largest run numbers among the names of the current
// folder (their first six characters read as a number), taken into first
// and last.
void Run_Range_Of_Folder(int& first, int& last);

// Loads the runs of a range as a new profile list, or the run files of a
// selection (a full name, or a folder and names separated by NULs) of an
// instrument. A run that cannot be read ends the load; each failure and
// notice is put in errors.
void Load_Numor_Range(const Numor_Range& range, Read_Errors& errors);
void Load_Numor_Files(const std::string& selection, const std::string& instrument, Read_Errors& errors);
// The header listings of the runs names of a folder, one after another,
// into the listing file; false when a run cannot be read. A keyword with no
// header listing ends the list with a notice; failures and notices are put
// in errors.
bool Write_Numor_Headers(const std::string& dir, const std::vector<std::string>& names,
                         const std::string& instrument, const std::string& listing, Read_Errors& errors);
// The header listings of the run files of a selection into a fresh file of
// the temporary directory (its name in listing, which the caller removes
// when not blank); false when there is nothing to show.
bool Write_Header_Listing(const std::string& selection, const std::string& instrument, std::string& listing,
                          Read_Errors& errors);

// The options of a Runfetch instruction line, as the dialog holds them.
struct Runfetch_Options {
  std::string instrument;
  std::string data_dir;
  int first = 0;
  int last = 0;
  double monitor = 10000.0;  // -nor only above 99
  bool xy_sigma = true;      // -fmt 1; else 2
  bool code_file = false;
  std::string code_name;
  bool label_temperature = false;
  // 1 each run alone, 2 blocks of block runs, 3 all into one file, 4 runs
  // within +/- delta_t.
  int add_kind = 1;
  int block = 0;
  double delta_t = 0.5;
};
std::string Runfetch_Line(const Runfetch_Options& options);
// The Runfetch file's path: the file in the folder chosen to store the data
// files, or as given when none is.
std::string Runfetch_File_Path(const std::string& save_dir, const std::string& file);
// Writes the line as the file's only line (an earlier file is replaced
// through a temporary); false with the reason.
bool Write_Runfetch_File(const std::string& path, const std::string& line, std::string& message);

// A compressed run expanded: its folder (removed by Remove_Expanded) and
// the expanded file.
struct Expanded_Run {
  std::string folder;
  std::string path;
  std::string name;  // the run's name without ".Z"
};
// Copies path (ending in ".Z") into a fresh folder of the temporary
// directory and expands it; false with the reason (nothing left behind).
bool Expand_Compressed(const std::string& path, Expanded_Run& run, std::string& message);
void Remove_Expanded(Expanded_Run& run);

}  // namespace plotter::files
