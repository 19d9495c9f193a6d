#pragma once
// absentia's model: the run settings, the keyword input file, the
// reflection readers and the selection of the space groups compatible with
// the systematic absences of a reflection list. The window shows what this
// module leaves in Messages and Screen; the model opens no window.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace absentia::model {

struct Run_Settings {
  std::string Input_File;  // keyword file, blank when none
  std::string Code;        // job code: the report is Code + ".spg"
  std::string Title;
  std::string Hkl_File;
  char System = 'M';    // M O T R H C, or blank
  char Centring = 'Y';  // Y or N, printed only
  bool Centred_Test = true;
  bool Powder = false;
  bool Cif = false;
  int32_t Layout = 0;  // 0 SHELX, 1 free, 2 CIF
  float N_Sigma = 3.0f;
  float Max_Angle = 40.0f;  // 2theta, degrees
  float N_Fwhm = 1.5f;
  float Threshold = 3.0f;  // percent of the strongest intensity
  float Lambda = 0.0f;
  float Cell[6] = {0, 0, 0, 0, 0, 0};
  int32_t Error = 0;
};

inline Run_Settings Settings;

// A message box the window shows: Error (titled error box), Note (box
// without title) or Warning.
enum class Box { Error, Note, Warning };
struct Message {
  Box kind;
  std::string text;
};
inline std::vector<Message> Messages;
// The information window's lines; Screen_Open once the first run wrote.
inline std::vector<std::string> Screen;
inline bool Screen_Open = false;

// Initial values of every setting; clears Messages and Screen.
void Init_Run_Settings();

// Takes the command-line argument: returns the folder part (up to and
// including the last "/", empty when none) for the caller to change to,
// and sets the job code and the input-file name from the rest.
std::string Take_Command_Argument(std::string_view argument);

// Reads Settings.Input_File; sets Settings.Error on a missing file or a
// missing or illegal crystal system.
void Read_Input_Data();

// One keyword line of the input file (132 columns), line number of file,
// into Settings. A blank value leaves its setting unchanged; the result is
// the message of a line refused (an unknown keyword, a value that is not a
// number, more numbers than the keyword takes), empty when it is taken.
std::vector<std::string> Take_Keyword_Line(std::string_view line, std::string_view file = "",
                                           int32_t number = 0);

// The keywords Take_Keyword_Line takes, by the four columns that name them:
// every other word is refused as unknown.
std::span<const std::string_view> Job_Keywords();

// The value of a CIF item (key "wave" or "symmetry") among the lines of a
// CIF, blank when none.
std::string Get_Cif_Value(const std::vector<std::string>& lines, std::string_view key);
// The value after tag on the first line that begins with it; found only
// when a usable value was taken. value is untouched when no line matches.
void Find_Cif_Value(const std::vector<std::string>& lines, std::string_view tag, std::string& value,
                    bool& found, std::size_t* line_after = nullptr);

// What Browse takes from a CIF: the cell and the group through the
// library's CIF reader (a CIF of reflections holds no atoms), the cell
// setting and the wavelength through Get_Cif_Value.
struct Cif_Header {
  bool cell_read = false;  // all six cell items read, giving a cell
  std::array<float, 6> cell{};
  std::string crystal_system;  // of the group built, blank when none
  std::string cell_setting;    // Get_Cif_Value "symmetry"
  std::string wave;            // Get_Cif_Value "wave"
};
// The header of the CIF file held as lines. A cell item missing or without
// a number, an impossible cell or a group the file names but that cannot
// be built is reported in Messages as a warning naming the file, the data
// name and its line; a file without any symmetry item is no error.
Cif_Header Read_Cif_Header(std::string_view file, const std::vector<std::string>& lines);

struct Reflections {
  std::vector<std::array<int32_t, 3>> hkl;
  std::vector<float> intensity, sigma, two_theta, fwhm;
  std::vector<int16_t> good;
  float Imax = 0.0f;
  std::size_t size() const { return hkl.size(); }
};

// Reads the reflections of lines in the layout the settings name: a CIF's
// from its loop of _refln_F_squared_sigma by the loop's data names (h, k,
// l, _refln_F_squared_meas and its sigma), up to a row 0 0 0. Returns false
// (with its error box in Messages) when a powder list cannot be used, and
// when a reflection or the CIF's loop does not read (named with its line).
bool Read_Reflections(const std::vector<std::string>& lines, Reflections& refl);

// The run of one press of Run: reads the reflection file, writes the
// information window and the report Code + ".spg". Returns the number of
// accepted groups, or -1 when the run stopped with a message.
int32_t Select_Space_Groups();
// Set when a report could not be opened or written whole in this run (its
// error box in Messages): the run then ends with status 1.
inline bool Report_Failed = false;

// The accepted settings of the last run, ranked: rows of the settings
// table (1-based) with their absence count (or merit for powder).
struct Ranked_Group {
  int32_t row = 0;
  int32_t absences = 0;
  float merit = 0.0f;
};
inline std::vector<Ranked_Group> Ranked;

// Reads a text file into lines (line ends and carriage returns removed,
// each whole however long); false when it cannot be read, with why in
// *reason when given (a line too long for a record named by its number).
bool Read_Lines(std::string_view file, std::vector<std::string>& lines, std::string* reason = nullptr);

}  // namespace absentia::model
