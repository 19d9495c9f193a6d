#pragma once
// The control-file reader: Read_Pcr turns the control file open on unit 1
// into the refinement state (run_state), line by line, from the title to the
// plot line. It never writes unit 1.
//
// On failure it leaves FindFMT_Error non-zero (100 for its own checks, -2 for
// an unreadable first line and two limits of the profile lines, FindFMT's
// codes otherwise) with FindFMT_Message describing the failure and naming the
// line, and returns at once with the state half filled. Only the run driver
// stops the program.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd::pcr_reader {

// What the front end keeps for the reader (the run driver sets it before a
// reading): the sequential-mode switch, the multi-pattern option of a
// sequence, and whether a missing data-file name is asked for on the
// keyboard (the console program) or taken as empty (the windowed one), and
// the data file named on the command line, of which a control file that
// names its own data files says that it is not used. A run gives the
// plotted pattern the plot flag Ls2 4 when the file gives 0; an editor,
// which writes the file back, keeps the file's (Keep_Plot_Flag). The
// working folder, where the dimension file quandrel.dim is looked for and
// the debug listing of a "print_pcr" title is written, is
// the current folder unless the front end names another (the editor names
// its document's).
struct Front_End {
  bool Sequential_Mode = false;
  bool Multi_Pattern_Seq = false;
  bool Ask_Keyboard = true;
  bool Keep_Plot_Flag = false;
  std::string Data_File_Given;  // the data file the command line named, as given; empty for none
  std::string Working_Folder;   // empty for the current folder
};
inline Front_End Caller;

// The atoms whose Spc the reader replaced by their entry in the SASH or
// local-frame table: the atom's place and the Spc its line gave, in file
// order; emptied at each reading. An editor writes the file's own Spc back.
struct Given_Spc {
  std::int32_t Atom = 0;
  std::int32_t Spc = 0;
};
inline std::vector<Given_Spc> Replaced_Spc;

// The weights of the patterns as the file gives them (W_PAT, or 1 for a
// file without the line), one a pattern; emptied at each reading. The run
// weights each pattern by its share of the refined patterns' sum; an
// editor keeps the file's own weights.
inline std::vector<float> Given_Weights;

// Opens the control file for reading on the reader's unit, which stays
// connected to it after the reading (the writer rewrites the file read). A
// run opens it before it makes its listings; false, with Msg's open error
// and FindFMT_Error set, when it cannot be opened.
bool Open_Control_File(const std::string& control_file);

// Reads the whole control file control_file, opened anew (Open_Control_File).
// plot_request, when given, is the plot request of the run (1 plots
// pattern 1 at each cycle).
void Read_Pcr(const std::string& control_file, std::optional<std::int32_t> plot_request = std::nullopt);

// Reads the VARY and FIX lines that may follow an instrument line of
// pattern p.
void Read_Vary_Commands(std::int32_t p);

// The longest extension of a data file kept, its dot included.
inline constexpr std::size_t Data_Ext_Length = 6;

// Splits a data-file name into its name and its extension (at most
// Data_Ext_Length characters from the dot on) as vdl::strings::Split_File_Name
// cuts it: at the last dot of the last path component, a dot that begins
// the component starting no extension.
void Split_Data_File_Name(const std::string& text, std::string& name, std::string& ext);

// Fills Nsym, Cen, Laue, Sf_Mult, Sf_Mult_Sq and the operator tables of a
// phase whose symmetry is given by its symbol (Isy = 0) from its group Spg.
void Set_Symbol_Phase_Symmetry(std::int32_t iph);

// The layout of the basis-function tables Basr and Basi (run state).
using qd::Basis_Index;
using qd::Basis_Table_Size;

// The crystallographic group of a Shubnikov phase from its magnetic group:
// the parent's number and symbol, the crystal system, the transformation
// from the parent as setting, the centring and anti-centring vectors as
// lattice translations and every operator without its time reversal.
void Copy_Magnetic_To_SpaceGroup(const vdl::magnetic::Magnetic_Space_Group_Type& msg,
                                 vdl::symmetry::Space_Group& spg);

}  // namespace qd::pcr_reader
