#pragma once
// One powder pattern in memory (Diffraction_Pattern), its allocation and the
// release of the arrays a use does not need, the readers of the pattern-file
// layouts, the reading by mode word, the writers of the three plain layouts
// and the multi-bank files.
//
// Every routine reports failure through Err_Pattern / Err_Pattern_Mess
// (state.hpp); the caller tests the flag after the call. Readers that take a
// unit read a records unit open at the start of the file and leave it open.
// After a reader every allocated array holds exactly n_points elements and
// sigma holds variances.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/patterns/state.hpp"

namespace vdl::patterns {

// Declared lengths of the texts of the record.
inline constexpr std::size_t Title_Length = 180;
inline constexpr std::size_t Kind_Length = 20;
inline constexpr std::size_t Variable_Length = 20;
inline constexpr std::size_t Label_Length = 40;
inline constexpr std::size_t Tag_Length = 20;
inline constexpr std::size_t Path_Length = 512;

// No file of any layout may make a pattern of more points than this: every
// count read or computed from a range is checked against it before the
// arrays are allocated.
inline constexpr std::int32_t Max_Pattern_Points = 2000000;

// The largest real, the y_min of a pattern without points (-it its y_max).
inline constexpr float Huge_Real = 3.4028235e38f;

// The points of a scan move on by steps that vary little (those of a time
// of flight grow with it, the widest step of the points before a point then
// its own) or skip a gap of some tens or hundreds of steps (between the
// modules of a detector, a region cut out). A step more than Far_Step_Factor
// times the widest step before it leaves a gap no measured scan leaves: the
// point is refused as none of the scan (its numbers written in the other
// order make the count its x: a count of 135 after 2900 steps of 0.02 keV to
// 74 keV is a step of 3000 widest steps).
inline constexpr float Far_Step_Factor = 1000.0f;

// Whether the step (its size) of a point from the point before it is far
// past the widest step before it (0: no step yet), as above.
bool Step_Far_Past(float step, float widest);
// The reason a point's step far past the steps before it is refused: "lies
// <step> past line <line before>, over 1000 times the widest step before it
// (<widest>): its numbers swapped?".
std::string Far_Step_Reason(float step, std::int32_t line_before, float widest);

struct Diffraction_Pattern {
  std::string title;       // 180
  std::string data_kind;   // 20: "neutrons_cw", "xrays_cw", "neutrons_tof", ...
  std::string x_variable;  // 20: "2theta", "TOF"
  std::string x_label;     // 40
  std::string y_label;     // 40
  std::string format_tag;  // 20: format number and mode word of the read
  std::string file_name;   // 512: without its directory
  std::string file_dir;    // 512: ending in "\", or ".\"
  float x_min = 0.0f;
  float x_max = 0.0f;
  float y_min = 0.0f;
  float y_max = 0.0f;
  float scale = 0.0f;
  float monitor = 0.0f;
  float norm_monitor = 0.0f;
  float count_time = 0.0f;
  float step = 0.0f;
  float t_sample = 0.0f;
  float t_setting = 0.0f;
  std::int32_t n_points = 0;
  bool const_step = false;
  bool use_y = false;
  bool use_ycalc = false;
  bool use_bgr = false;
  bool use_sigma = false;
  bool sigma_is_var = true;
  bool alloc_x = false;
  bool alloc_y = false;
  bool alloc_ycalc = false;
  bool alloc_bgr = false;
  bool alloc_sigma = false;
  bool alloc_status = false;
  // (1) first and (2) second wavelength, (3) their intensity ratio, (4) the
  // K-beta wavelength; (1) and (2) are the TOF conversion constants of
  // time-of-flight data.
  std::array<float, 5> instr_const{};
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> sigma;
  std::vector<std::int32_t> point_status;
  std::vector<float> y_calc;
  std::vector<float> background;
  std::vector<std::int32_t> contrib_count;
};

// ---------------------------------------------------------------------------
// The record.

// Allocates the seven arrays with n points (stored into n_points) or, without
// n, with the current n_points: zero-filled, point_status 1. A count below 1
// or above Max_Pattern_Points is an error and leaves the arrays as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<std::int32_t> n = std::nullopt);

// Frees what a use does not need: "DATA", "DATAS", "RIETV" or "GRAPH" (any
// case); another word frees nothing.
void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view use);

// ---------------------------------------------------------------------------
// Readers of one pattern from an open unit.

// Column files: XYDATA with its five header lines, free columns with keyword
// lines, and pair-distribution files (pdf_file). header receives the header
// lines, each followed by a NUL, cut to header_length.
void Read_Pattern_XYSigma(std::int32_t unit, Diffraction_Pattern& pattern, bool pdf_file = false,
                          std::string* header = nullptr, std::size_t header_length = 20000);
// Start, step, end (or a BANK line) and the intensities.
void Read_Pattern_Free(std::int32_t unit, Diffraction_Pattern& pattern);
// The facility's instrument layouts and NLS files.
void Read_Pattern_PWK(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_PWK_Old(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_NLS(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_PWL_PWP(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_Counts_Monitor(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_DMC_HRPT(std::int32_t unit, Diffraction_Pattern& pattern);
// One bank of a GSAS raw file: constant wavelength (bank 1) without a bank
// text, time of flight with "TOF" and the bank's digit.
void Read_Pattern_GSAS(std::int32_t unit, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> bank_text = std::nullopt);
void Read_Pattern_UXD(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_CSV(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_JCAMP(std::int32_t unit, Diffraction_Pattern& pattern);
void Read_Pattern_UDF(std::int32_t unit, Diffraction_Pattern& pattern);
// The sum of the scans of an XRDML measurement.
void Read_Pattern_XRDML(std::int32_t unit, Diffraction_Pattern& pattern);
// Counts normalised to the mean counting time of the scan.
void Read_Pattern_Counting_Times(std::int32_t unit, Diffraction_Pattern& pattern);

// Whether a row of counts of a list whose rows cannot be told apart by a
// count or a position (line, its intensities counts) is the row before it
// written again word for word: a line given twice, which shifts every point
// after it, and which every reader of such a list refuses, saying
// Repeated_Row_Reason. A row of no counts (every one zero, where nothing
// was counted) and a blank line may stand twice.
bool Row_Repeated(std::string_view line, std::string_view before, std::span<const float> counts);
// "the row of counts repeats line <line before> (a line given twice?)".
std::string Repeated_Row_Reason(std::int32_t line_before);

// The value of a keyword of a header line from the text that follows the
// keyword: its separator (one ":", "=" or "," after any blanks) and the
// blanks around the value left out, so that a title written back after
// "TITLE: " reads as it was.
std::string Keyword_Text(std::string_view after_keyword);

// ---------------------------------------------------------------------------
// Reading by mode.

// Mode texts of the last Read_Diffraction_Pattern: the mode word (12), the
// GSAS bank text (4) and the extension (6).
inline std::string Pattern_Mode_Word;
inline std::string Pattern_Bank_Text;
inline std::string Pattern_Extension;

// Opens the file, reads it with the reader of the mode word (or its
// extension for "PANALYTICAL"), sets the texts of the format and closes it;
// with sig, sigma holds standard deviations on return.
void Read_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& pattern,
                              std::optional<std::string_view> mode = std::nullopt,
                              std::string* header = nullptr, bool sig = false,
                              std::size_t header_length = 20000);

// Several banks of one file ("ISIS" reads an ISIS multi-bank TOF file); n is
// the room on entry and the number of banks read on return.
void Read_Multi_Pattern(std::string_view filename, std::span<Diffraction_Pattern> patterns, std::int32_t& n,
                        std::optional<std::string_view> mode = std::nullopt);
void Read_Pattern_ISIS(std::int32_t unit, std::span<Diffraction_Pattern> patterns, std::int32_t& n);

// ---------------------------------------------------------------------------
// Writers. x_min_out and x_max_out narrow the points written; excluded
// marks points (1-based by element 0 = point 1) not to be used: the free and
// counts-with-monitor writers smooth them from their neighbours, the XYSIGMA
// writer leaves them out.

void Write_Pattern_Free(std::string_view out_file, Diffraction_Pattern& pattern,
                        std::optional<std::span<const bool>> excluded = std::nullopt,
                        std::optional<float> x_min_out = std::nullopt,
                        std::optional<float> x_max_out = std::nullopt);
void Write_Pattern_Counts_Monitor(std::string_view out_file, Diffraction_Pattern& pattern,
                                  std::optional<std::span<const bool>> excluded = std::nullopt,
                                  std::optional<float> x_min_out = std::nullopt,
                                  std::optional<float> x_max_out = std::nullopt, bool with_sigma = false);
void Write_Pattern_XYSigma(std::string_view out_file, const Diffraction_Pattern& pattern,
                           std::optional<std::span<const bool>> excluded = std::nullopt,
                           std::optional<float> x_min_out = std::nullopt,
                           std::optional<float> x_max_out = std::nullopt);

}  // namespace vdl::patterns
