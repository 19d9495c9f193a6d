#pragma once
// Raw-data runs ("numors") of the facility's instruments: the powder and
// single-crystal run records, the block tables of a run file with their
// readers, and the readers of the powder instruments.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/instrument/state.hpp"

namespace vdl::instrument {

// A real array of rows x columns, the row index varying fastest. An array
// that is not allocated has allocated false and no values.
struct Numor_Array {
  bool allocated = false;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<float> values;
  // Element (row, column), both 0-based.
  float& at(std::int32_t row, std::int32_t column) {
    return values[static_cast<std::size_t>(row) +
                  static_cast<std::size_t>(rows) * static_cast<std::size_t>(column)];
  }
  float at(std::int32_t row, std::int32_t column) const {
    return values[static_cast<std::size_t>(row) +
                  static_cast<std::size_t>(rows) * static_cast<std::size_t>(column)];
  }
};

// Allocates the array anew with rows x columns zeros (negative sizes count
// as 0).
void Allocate_Numor_Array(Numor_Array& array, std::int32_t rows, std::int32_t columns);
void Release_Numor_Array(Numor_Array& array);

// Declared lengths of the texts of the run records.
inline constexpr std::size_t Numor_Header_Length = 32;
inline constexpr std::size_t Numor_Instrument_Length = 12;
inline constexpr std::size_t Numor_Title_Length = 32;
inline constexpr std::size_t Numor_Scan_Type_Length = 8;

// One run of a powder diffractometer.
struct Powder_Numor {
  std::int32_t numor = 0;
  std::int32_t principal_angle = 0;
  std::int32_t angle_calc_type = 0;
  std::string header;             // user, local contact and date (32)
  std::string instrument;         // (12)
  std::string title;              // (32)
  std::string scan_type;          // "2theta", "omega", ... (8)
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi
  std::array<float, 3> scan{};    // start, step, width
  float monitor = 0;
  float time = 0;
  float wavelength = 0;
  std::array<float, 5> conditions{};  // set-point, regulation, sample T, voltmeter, field
  std::int32_t n_pixels = 0;
  std::int32_t n_frames = 0;
  std::int32_t n_angles = 0;
  std::array<std::int32_t, 11> acq_flags{};
  Numor_Array frame_table;  // (rows, n_frames): time, monitor, then per instrument
  Numor_Array counts;       // (n_pixels, n_frames)
};

// One run of a single-crystal or area-detector diffractometer.
struct SXTAL_Numor {
  std::string file_name;
  std::int32_t numor = 0;
  std::int32_t principal_angle = 0;
  std::int32_t angle_calc_type = 0;
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;
  std::array<float, 3> hkl_min{};
  std::array<float, 3> hkl_max{};
  std::array<float, 5> angles{};
  std::array<float, 9> ub{};  // column by column
  std::array<float, 3> delta_hkl{};
  std::array<float, 3> scan{};
  float preset = 0;
  float wavelength = 0;
  float aux_real = 0;
  float coupling_factor = 0;
  std::array<float, 5> conditions{};
  std::int32_t n_pixels = 0;
  std::int32_t n_frames = 0;
  std::int32_t n_angles = 0;
  std::array<std::int32_t, 11> acq_flags{};
  std::int32_t header_lines = 0;
  std::int32_t frame_lines = 0;
  std::optional<std::vector<std::int32_t>> selected_frames;
  Numor_Array frame_table;
  Numor_Array counts;
};

// Resets every field; allocates frame_table (n_angles x n_frames) and counts
// (n_pixels x n_frames) with zeros when both of their sizes are at least 1.
void Init_Powder_Numor(Powder_Numor& num, std::optional<std::int32_t> n_angles = std::nullopt,
                       std::optional<std::int32_t> n_pixels = std::nullopt,
                       std::optional<std::int32_t> n_frames = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor& num, std::optional<std::int32_t> n_angles = std::nullopt,
                      std::optional<std::int32_t> n_pixels = std::nullopt,
                      std::optional<std::int32_t> n_frames = std::nullopt);
// A list of n initialised records (a negative n counts as 0).
void Allocate_Powder_Numors(std::int32_t n, std::int32_t n_pixels, std::int32_t n_angles,
                            std::int32_t n_frames, std::vector<Powder_Numor>& numors);
void Allocate_SXTAL_Numors(std::int32_t n, std::int32_t n_pixels, std::int32_t n_angles,
                           std::int32_t n_frames, std::vector<SXTAL_Numor>& numors);

// The lines before the first S marker line of a frame file, and the lines of
// one frame (its marker line and the lines up to the next one). The file is
// left open, rewound, for the frame reader.
void Probe_Numor_Frames(std::string_view file_name, std::int32_t& header_lines, std::int32_t& frame_lines);

// ---------------------------------------------------------------------------
// Blocks of a run file. A block opens with a marker line of ten equal
// letters; the types in table order:
enum Block_Type : int { Block_R = 0, Block_A, Block_S, Block_F, Block_I, Block_J, Block_V };
inline constexpr int Block_Types = 7;
// The lines of a run file as the readers hold them: 80 characters each.
inline constexpr std::size_t Numor_Line_Length = 80;

// Marker lines of each type in the file read last.
inline std::array<std::int32_t, Block_Types> Block_Counts{};
// Per type and block (0-based), the 1-based lines of its marker and its last
// line; 0 where not found. Empty when no block was found.
inline std::int32_t Block_Max_Count = 0;
inline std::vector<std::int32_t> Block_Positions;
// What the last block read held.
inline std::vector<std::string> Block_Text;
inline std::int32_t Block_Text_Count = 0;
inline std::vector<float> Block_Reals;
inline std::int32_t Block_Real_Count = 0;
inline std::vector<std::int32_t> Block_Ints;
inline std::int32_t Block_Int_Count = 0;

// Marker line and last line of block j (0-based) of the type; 0 when absent.
std::int32_t Block_Start(Block_Type type, std::int32_t j);
std::int32_t Block_End(Block_Type type, std::int32_t j);

void Count_Numor_Blocks(std::span<const std::string> lines, std::int32_t nlines);
void Locate_Numor_Blocks(std::span<const std::string> lines, std::int32_t nlines);

// The block readers: start is the block's marker line, end its last line
// (1-based lines of the file).
void Read_R_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                  std::int32_t& numor, std::int32_t& r_value);
// text is the caller's buffer of text_length characters.
void Read_A_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                  std::int32_t& n_chars, std::string& text, std::size_t text_length);
void Read_S_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end, std::int32_t& s1,
                  std::int32_t& s2, std::int32_t& s3, std::int32_t& s4, std::int32_t& s6);
void Read_F_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end);
void Read_I_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end);
void Read_J_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end);
void Read_V_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end);

// ---------------------------------------------------------------------------
// Powder runs.

// On only during a reading call that asked for the header alone.
inline bool Numor_Header_Only = false;

// Reads the run file of a powder instrument (PWK, PWL, PWM, PWN, PWP, any
// case, leading blanks allowed) into num.
void Read_Powder_Numor_File(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                            std::optional<bool> header_only = std::nullopt);
void Read_Numor_PWK(std::string_view file_name, Powder_Numor& num);
void Read_Numor_PWL(std::string_view file_name, Powder_Numor& num);
void Read_Numor_PWM(std::string_view file_name, Powder_Numor& num);
void Read_Numor_PWN(std::string_view file_name, Powder_Numor& num);
void Read_Numor_PWP(std::string_view file_name, Powder_Numor& num);

// ---------------------------------------------------------------------------
// Single-crystal runs.

// Reads the run file of a single-crystal instrument (SXK, SXL, SXN, SXP)
// into num; frames selects the frames of an SXP run.
void Read_SXTAL_Numor_File(std::string_view file_name, std::string_view instrument, SXTAL_Numor& num,
                           std::optional<bool> header_only = std::nullopt,
                           std::optional<std::span<const std::int32_t>> frames = std::nullopt);
void Read_Numor_SXK(std::string_view file_name, SXTAL_Numor& num);
void Read_Numor_SXL(std::string_view file_name, SXTAL_Numor& num);
void Read_Numor_SXN(std::string_view file_name, SXTAL_Numor& num);
// The frame file of the area detector, read on a unit that stays open while
// the record holds its run (it is closed when the record moves to another
// run): the header once, then the selected frames (all when absent; numbers
// outside 1..n_frames dropped), one column each.
void Read_Numor_SXP(std::string_view file_name, SXTAL_Numor& num,
                    std::optional<std::span<const std::int32_t>> frames = std::nullopt);

// ---------------------------------------------------------------------------
// Listings of run records to an open unit (standard output when absent).
void List_Numor_Header_Powder(const Powder_Numor& num, std::optional<std::int32_t> unit = std::nullopt);
void List_Numor_Header_SXTAL(const SXTAL_Numor& num, std::optional<std::int32_t> unit = std::nullopt);
void List_Numor_Full_SXTAL(const SXTAL_Numor& num, std::optional<std::int32_t> unit = std::nullopt);
void List_Numor_Full_Powder(const Powder_Numor& num, std::optional<std::int32_t> unit = std::nullopt);

// ---------------------------------------------------------------------------
// A run's parameters under their own names, in sections.
struct Numor_Info_Section {
  std::int32_t n = 0;
  std::vector<std::string> names;  // (40); blank: an unused entry
  std::vector<std::string> texts;  // text values (80)
  std::vector<float> reals;        // real values
  std::vector<std::int32_t> ints;  // integer values
};

struct Numor_Info {
  std::int32_t numor = 0;
  std::string instrument;   // (4)
  std::string exp_name;     // (10)
  std::string date;         // (20)
  std::string header_text;  // (80)
  Numor_Info_Section info, optics, mono_motors, diff_motors, detector_das, daq_flags, daq_params,
      sample_status, counts_info;
};

// Reads the named parameters of a PWP run file.
void Read_Numor_Info_PWP(std::string_view file_name, Numor_Info& info_rec);
// The "#### Numor Information ####" listing (standard output when unit is
// absent).
void Write_Numor_Info(const Numor_Info& info_rec, std::optional<std::int32_t> unit = std::nullopt);

}  // namespace vdl::instrument
