#pragma once
// The option language of runfetch: one command line of dash options parsed
// into the settings of one extraction, the instruction file that holds
// command lines, and the usage text.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runfetch::options {

inline constexpr std::size_t Command_Length = 1024;
inline constexpr std::size_t Instrument_Length = 12;
inline constexpr std::size_t Code_Length = 40;
inline constexpr std::size_t UB_File_Length = 80;
inline constexpr std::int32_t Max_Blocks = 5;
inline constexpr std::int32_t Max_Pieces = 50;
inline constexpr std::int32_t Detectors = 128;
inline constexpr std::int32_t Cells = 6400;
// The runs one command line may visit: each needs a record in memory.
inline constexpr std::int64_t Max_Visited_Runs = 100000;

// A double quote inside one argument of the process, carried through the
// command line so that it does not open a quoted text; values take it back.
inline constexpr char Inner_Quote = '\x1f';

// Output format codes of -fmt.
inline constexpr std::int32_t Format_Free = 0;
inline constexpr std::int32_t Format_XYSigma = 1;
inline constexpr std::int32_t Format_Counts_Monitor = 2;

struct Extraction_Options {
  // Restored at the start of every command line.
  std::string instrument;
  bool powder = true;
  std::string data_dir;
  std::string calibration_file;
  std::string file_code;
  bool temperature_label = false;
  bool info_only = false;
  std::int32_t n_blocks = 0;
  std::array<std::int32_t, Max_Blocks> first_run{};
  std::array<std::int32_t, Max_Blocks> last_run{};
  std::int32_t step = 1;
  bool skip = false;
  std::int32_t skip_modulus = 0;
  bool add = false;
  float delta_t = 0.0f;
  bool format_given = false;
  std::int32_t format = Format_XYSigma;
  std::int32_t detector = 0;
  float normalisation = -1.0f;
  std::int32_t year = 0;
  std::int32_t cycle = 0;
  bool year_cycle_valid = false;
  bool verbose = false;
  // Kept from one command line to the next.
  float signed_normalisation = 0.0f;
  float zero_shift = 0.0f;
  bool x_min_given = false, x_max_given = false;
  float x_min = 0.0f, x_max = 0.0f;
  std::int32_t add_block = 0;
  bool cal_angles = false;
  bool permutation = false;
  float percentage = 100.0f;
  std::array<bool, Detectors> excluded_detectors{};
  std::array<bool, Cells> excluded_cells{};
  std::string ub_file;
  std::array<std::array<float, 3>, 3> ub{};
  float ub_wavelength = 0.0f;
  bool ub_read = false;
  bool ub_wavelength_read = false;
};

inline Extraction_Options Options;

// Parses one command line into Options: 0 on success, 1 on failure (the
// message, if any, printed through the console's error line), Value_Refused
// when the value of an option was refused with a message naming both.
inline constexpr std::int32_t Value_Refused = 2;
std::int32_t Parse_Command_Line(std::string_view text);

// The options Parse_Command_Line takes, each word in full; the command line
// is checked against them before the run.
std::span<const std::string_view> Option_Words();

// The usage text on the console.
void Write_Usage();

// Whether a regular file of that name exists (through links).
bool Is_File(std::string_view path);

// The lowest first run and the highest last run of the blocks.
void Run_Range(std::int32_t& first, std::int32_t& last);
// Whether run r lies in some block.
bool Selected(std::int32_t r);

// The checks of an instruction file before it is read: false with the
// message when its name is blank, it does not exist or cannot be opened.
bool Check_Instruction_File(std::string_view path, std::string& message);

// The command lines of an instruction file, in order, and the count of the
// lines read that carry no "&" and are no comment.
struct Instruction_Lines {
  std::vector<std::string> commands;
  std::vector<std::string> places;  // of each command: "<file>, line <n>" (or "lines <a>-<b>")
  std::int32_t processed = 0;
  // Why the file was not read on: a line, or a command line of several,
  // longer than Command_Length ("<file>, line <n> holds ..."); empty else.
  std::string refusal;
};
// False when the file ends (or cannot be read) before its first command
// line is complete, or a line is refused (refusal).
bool Read_Instruction_File(std::string_view path, Instruction_Lines& lines);

}  // namespace runfetch::options
