#pragma once
// The instrumental resolution file (.irf) of a pattern: its reader, the
// instrumental widths of a reflection it gives (formulae of the
// constant-wavelength and energy kinds, tables of kinds 4 and 8, the
// d-spacing lookup tables of time-of-flight patterns) and its report in the
// listing.
//
// The polynomial values go to Irf(p) of the run state; the tables, the
// title and the flags of the items the file gave are kept here per pattern.
// Each table keeps its own abscissae and point count.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::irf {

inline constexpr int32_t Max_Irf_Points = 400;
inline constexpr int Irf_Unit = 13;

// One table: N ascending abscissae X and up to five columns of values.
struct Irf_Table {
  int32_t N = 0;
  std::vector<float> X;
  std::array<std::vector<float>, 5> Col;
  friend bool operator==(const Irf_Table&, const Irf_Table&) = default;
};

// What the file gave for one pattern.
struct Irf_Given {
  bool Wave = false, Range = false, Cthm = false, Geom = false, Polar = false, Asym = false;
  bool Sig_Gam = false, Alf_Bet = false, Shift = false;
  friend bool operator==(const Irf_Given&, const Irf_Given&) = default;
};

struct Irf_Pattern {
  std::string Title;            // the file's first line, 132
  Irf_Table Widths;             // kinds 4, 8: x, Gaussian HW, Lorentzian HW, S_L, D_L
  Irf_Table Sig_Gam;            // d, sigma^2, gamma
  Irf_Table Alf_Bet;            // d, alpha, beta
  Irf_Table Shift;              // d, shift
  std::array<float, 2> Asym{};  // S_L, D_L of the ASYM line
  Irf_Given Given;
  friend bool operator==(const Irf_Pattern&, const Irf_Pattern&) = default;
};

// Per pattern ([p - 1]), and whether the file of the previous pattern was
// left open for the next one.
extern std::array<Irf_Pattern, 80> Irf_Data;
extern bool Irf_Shared;
inline Irf_Pattern& Irf_Pat(int32_t p) { return Irf_Data[static_cast<std::size_t>(p - 1)]; }

// Receives each line that the control-file reader's debug listing echoes
// (the long lookup tables); nullptr when that listing is off.
using Echo_Routine = void (*)(std::string_view line);

// The layouts of the file, chosen by the pattern's resolution kind and
// unit: the tables of kinds 4 and 8, time of flight, and the formula kinds
// of constant-wavelength and energy-dispersive patterns.
enum class Irf_Layout { Table, Time_Of_Flight, Formula };

// The keywords the reader takes in a layout, as the program's page shows
// them.
std::span<const std::string_view> Irf_Keywords(Irf_Layout layout);

// Reads the resolution file of pattern n (1-based) on unit 13. Returns
// |Job| with 2 masked out (1 for neutrons), or -1 when the file could not
// be opened or read: then Msg.Open_Error is set and Msg.Text says why,
// naming the file.
int32_t Read_IRF_File(int32_t n, Echo_Routine echo = nullptr);

// The instrumental terms of one reflection: HG^2 (or sigma^2), HL, and the
// asymmetry S_L, D_L where the kind gives them.
struct Irf_Widths {
  bool Given = false;  // false for kinds without widths (and empty tables)
  float GGI = 0.0f, CCI = 0.0f;
  bool Asym = false;
  float SL = 0.0f, DL = 0.0f;
};
Irf_Widths Calc_IRF_Widths(int32_t n, int32_t k, float s, float t2, float t, float c);

// Instrumental widths of reflection r of pattern n for wavelength k (1, 2):
// s the position (2theta or energy), t2 and t tan^2 and tan of theta (the
// energy squared and the energy), c cos theta (1 in energy mode). Writes
// GGI, CCI and, where the kind has them, SL_I and DL_I.
void Get_IRF_Widths(int32_t n, int32_t k, int32_t r, float s, float t2, float t, float c);

// Time-of-flight lookup at the d-spacing d of reflection r of pattern n:
// GGI, CCI from the sigma-gamma table, ALFI, BETI from the alpha-beta table,
// SL_I from the shift table.
void Interp_IRF_Table(int32_t n, int32_t r, float d);

// Value of column c of the table at x: the end points outside, linear
// interpolation inside the first interval X(i) <= x < X(i+1).
float Table_Value(const Irf_Table& t, int32_t c, float x);

// The report of pattern n on the listing (unit 7). For time-of-flight
// tables it zeroes the polynomial coefficients that the tables replace.
void Write_IRF_Report(int32_t n);

// Words of the text split at the separator (a blank when 0).
int32_t Count_Separated_Words(std::string_view text, char separator = ' ');

}  // namespace qd::irf
