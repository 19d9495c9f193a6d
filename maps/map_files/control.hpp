#pragma once
// The Fourier control file (".inp"): one directive per line that tells the
// map calculator which map to make, with the calculator's reader (a message
// for every fault), the viewer's tolerant reader and the viewer's writer.
//
// A directive is known by the first four letters of its first word, in any
// case (Title, TITLES and titl are one); four, tran, refl, file and list
// take a second word, known the same way. Lines starting with "!" and blank
// lines are skipped. File names and atom labels keep the case they are
// typed in; every other word is compared in lower case.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace maps::map_files {

inline constexpr int32_t Max_Atoms = 800;
inline constexpr std::size_t File_Name_Length = 150;
inline constexpr std::size_t Title_Length = 80;

// The synthesis types.
enum Fourier_Kind : int32_t {
  Fourier_Fobs = 1,
  Fourier_Fcalc = 2,
  Fourier_Difference = 3,
  Patterson_Fobs = 4,
  Patterson_Fcalc = 5,
  Fourier_AB = 6,
};

// Column numbers of the reflection file, in this order (0: absent).
enum Form_Column : std::size_t {
  Col_H,
  Col_K,
  Col_L,
  Col_Fobs,
  Col_Fcalc,
  Col_Sigma,
  Col_Phase,
  Col_A,
  Col_B
};

// The layout of a control file without a Form line: h k l Fobs Fcalc and
// the phase (the layout of the refinement program's Fobs files).
inline constexpr std::array<int32_t, 9> Unformed_Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};

// The layout of a reflection file as the columns of its fields: the names
// a Form line gives the fields ("h", "k", "l", "fo", "fc", "si", "ph", "a",
// "b", in the order of Form_Column).
std::string_view Form_Name(std::size_t field);
// The last column the layout reads (0 when it reads none).
int32_t Form_Width(const std::array<int32_t, 9>& cols);
// Why a line of `numbers` numbers, line `line` of the reflection file
// `file`, is no reflection of the layout: a column the layout reads lies
// past its numbers (read so, the field would be 0 on every reflection);
// empty when it holds every column.
std::string Reflection_Width_Fault(std::string_view file, int32_t line, int32_t numbers,
                                   const std::array<int32_t, 9>& cols);
// The first line of a reflection file's text that holds a reflection: not
// a comment ("!" or "#" in column 1), at least five words, every word a
// number. line is 1-based, 0 when no line holds one.
struct First_Reflection {
  int32_t line = 0;
  int32_t numbers = 0;
};
First_Reflection First_Reflection_Of(std::span<const std::string> lines);

// The settings of one control file.
struct Fourier_Control {
  std::string Title;
  vdl::cell::Cell_Type Cell;
  std::string SpG_Symbol;
  vdl::symmetry::Space_Group SpG;  // built by the calculator's reader only
  vdl::atoms::Atom_List Atoms;     // Max_Atoms places, N_Atoms in use
  int32_t Fourier_Type = Fourier_Fobs;
  bool Msf_Option = false;      // the Fobs column is a signed amplitude
  bool SF_List_Option = false;  // the listing lists the reflections read
  bool MEM_Option = false;      // the density comes from MEM_File
  std::string MEM_File;
  float F000 = 0.0f;
  float Scale = 1.0f;
  std::array<std::array<float, 3>, 3> Transform_Matrix{};
  float S_Min = 0.0f, S_Max = 0.0f;  // limits of sin(theta)/lambda
  float Sigma_Cut = 0.0f;
  std::array<int32_t, 3> Grid_Dims{};  // 0: chosen from the cell and the indices
  std::array<int32_t, 9> Form_Columns{};
  std::string Input_File, Output_File, Refl_File, Atom_File, Bin_File, Peaks_File;
  // The control file's folder ("" the current one): the files it names are
  // looked for there first, and the outputs it names are written there.
  std::string Job_Folder;
  int32_t Write_Binary = 0;
  int32_t File_Mode = 0;  // 1 reflection file named, 2 atom file named, 3 both
  int32_t Scan_Peaks = 0;
  int32_t N_Peaks = 0;
  int32_t List_Mode = 0;  // 1 atoms, 2 distances, 3 both
  float Dist_Min = 1.0f, Dist_Max = 2.5f, Angle_Dist_Max = 0.0f;
  int32_t List_Dist_Line = 0;  // the line of "List dist" in the control file (0: none)
  int32_t Has_Title = 0, Has_Cell = 0, Has_SpGr = 0, Has_Grid = 0, Has_Atoms = 0, Has_Four = 0, Has_Tran = 0,
          Has_Refl = 0, Has_Form = 0;
};

// The numbers at the start of a text (at most 15, read up to the first word
// that is not a number), each as a real and as an integer.
struct Leading_Numbers {
  std::array<float, 15> r{};
  std::array<int32_t, 15> i{};
  int32_t n = 0;
  std::string bad;  // the first word (before a "!" comment) that is no number, empty when none
};
Leading_Numbers Read_Numbers(std::string_view text);
// The refusal of an atom's label that holds a character that shows as a
// blank and is none (a no-break space for the blank after it), naming the
// character; empty for any other label.
std::string Label_Glued(std::string_view label);
// The word reads as one number (an atom label must not).
bool Is_Number(std::string_view word);

// The start values of the calculator: an empty control with Max_Atoms
// initialised atoms and a count of 0. The file names are left as they are.
void Init_Calculator_Control(Fourier_Control& c);

// The units the calculator's reader uses: the control file (open for
// reading), the listing (messages) and the units on which it opens the
// reflection file and the atom file that the control file names.
struct Control_Units {
  int Control = 21;
  int Listing = 22;
  int Reflections = 23;
  int Atoms = 24;
};

// Reads the directives to the end line or the end of the file. The first
// fault writes its message on the listing and ends the reading: false.
// Every atom then gets its site multiplicity, and an atom without
// occupancy the fraction of the general position that its site fills.
// A binary map name with a folder part is refused: the outputs stay in the
// working folder.
bool Read_Control_File(Fourier_Control& c, const Control_Units& units = {});

// The directives a control file's lines begin with, the ones its readers
// take: each known by its first four letters, in any case.
std::span<const std::string_view> Control_Directives();

// The viewer's reader: every field reset first (distances 0), then the
// directives read into the fields without building the cell or the group;
// most faults are passed over. A malformed atom, count or matrix row, or a
// value that is no number, stops the reading: false, with the message
// "line N: " and the fault; a failing read gives false with "Reading
// instructions on Input File". Values read before stay.
bool Load_Control_File(Fourier_Control& c, int unit, std::string& message);

// The lines the viewer writes for the control (reread by both readers).
std::vector<std::string> Control_File_Lines(const Fourier_Control& c);

// Writes those lines to file, replacing it; false with "Cannot open the
// input file" when it cannot be opened.
bool Write_Control_File(const Fourier_Control& c, std::string_view file, int unit, std::string& message);

}  // namespace maps::map_files
