#pragma once
// The plotter's file commands in its window: they ask for the files, the
// format, the runs and the overwrites in the kit's selections, dialogs and
// questions, hand what was chosen to the readers and writers of
// plotter/files, and show the failures those give back, each in the box of
// its kind; after a load the File menu shows the recent files.
#include <string>
#include <string_view>
#include <vector>

#include "plotter/files/numors.hpp"
#include "plotter/files/read_error.hpp"

namespace plotter::files::gui {

// Shows each error in its box ("Error Message", or "Information Message"
// for a notice), in order, and empties the list.
void Show_Read_Errors(Read_Errors& errors);
// The message of the last error shown (a notice is none); with clear, it is
// forgotten.
std::string Last_Read_Error(bool clear = false);

// The programs the readers start (the expansion of a compressed run) go
// through the view, which keeps the windows painting while it waits.
void Start_Programs_In_View();

// Exports the first selected profile: the free format of constant step,
// or the XYDATA layout over the range and less the line the "XY Export"
// dialog gives. Each asks for the file and whether an existing one is
// replaced.
void Write_Dat_File();
void Write_Xys_File();

// The instrument chosen by group, type and name in the "KLX Instrument"
// dialog (cut to length characters); blank when cancelled.
std::string Select_KLX_Instrument(std::size_t length = 4);

// Runs the "KLX 2-axes Diffractometer and Numors" dialog; writes the
// Runfetch file when asked.
Numor_Range Select_Instrument_Numors();
// Loads the runs of a range chosen in the dialog as a new profile list.
void Open_Instrument_Numors();
// Loads run files as a new profile list: a blank selection asks for them
// (several at once); else a full name, or a folder and names separated by
// NULs as the file selection returns them. The instrument is the one their
// folder names, else asked.
void Open_Numor_File(std::string_view selection = "");
// Lists the headers of run files in a viewer window; the listing is a
// fresh temporary file, removed when the window closes or a read fails.
void View_Numor_Header(std::string_view selection = "");
// The header listings of runs into the listing file, their failure and
// notices shown; false when a run cannot be read.
bool Write_Numor_Headers(const std::string& dir, const std::vector<std::string>& names,
                         const std::string& instrument, const std::string& listing);

// Reads a .prf or .xrf file into the next slot of the list; when a PRF
// profile is loaded already the user chooses whether the new one replaces
// it. The file becomes the newest recent file. True when a profile was
// taken into the list.
bool Open_Prf_File(std::string_view name);
// Opens a recent entry by its extension.
void Open_Recent_File(std::string_view name);

// Loads pattern files: a blank name asks for them (several at once). Each
// file is read by its extension's format; the format dialog is asked once
// for the files whose extension chooses none. A name is a full name, or
// a folder and names separated by NULs as the file selection returns them.
void Open_Pattern_Files(std::string_view name);
// Loads one raw file, asking whether to correct the detectors' efficiency.
void Open_Raw_ORX_File(std::string_view name);
// Saves the names of the loaded pattern files (kind "DATA") as a buffer
// file, asking for it and whether an existing one is replaced.
void Write_Buffer_File();
// Loads every file a buffer file names with one format asked for all; a
// blank name asks for the buffer file.
void Load_Buffer_File(std::string_view name);

}  // namespace plotter::files::gui
