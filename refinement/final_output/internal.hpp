#pragma once
// Pieces shared by the profile-file writers.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace qd::final_output::detail {

// The first line of a profile file: the job title (without a leading
// "COMM"), two blanks and the cell, space group and temperature of the run.
std::string Title_Cell_Line();

// The symbol a file the suite reads back gives for the phase's group,
// padded to its field: the phase's symbol, or for a phase of a magnetic
// space group the group's symbol alone, without the number the control
// file's line gives after it ("P-1  number:  2.4" gives "P-1").
std::string File_Group_Symbol(std::string_view symbol, bool magnetic_group);

// The content of the cell of phase 1 in pattern n: its scattering types
// in order of first use, and the atoms of each in the cell (the occupancy
// times the operators, centring vectors and centre of the group); types
// outside the species table are left out.
struct Cell_Content {
  std::vector<int32_t> Types;
  std::vector<float> Counts;  // of Types[j]
};
Cell_Content Phase1_Cell_Content(int32_t n);

// What distinguishes the profile files of the plotter's layout: the first
// line, the zero of line 2, the three pattern constants of line 4, the two
// intensity blocks (point i = 1..NPTS) with their decimals, and the
// reflections and propagation vectors written.
struct Prf_Content {
  std::string Title;
  float Zero = 0.0f;
  std::array<float, 3> Constants{};
  std::function<float(int32_t)> Observed, Calculated;
  int Decimals = 4;
  int32_t Nref = 0, Nvk_Total = 0;
};
// The profile file of pattern ip from its first line to its end, on the
// open unit.
void Write_Prf_Lines(int unit, int32_t ip, const Prf_Content& c);

// The reflection counts of phases from..to in pattern ip, then their
// propagation-vector counts.
std::vector<records::Item> Phase_Counts(int32_t ip, int32_t from, int32_t to);

// The name of a result file of pattern ip in the working directory: the
// job code, "_" and the pattern number when the run has several patterns,
// and the extension.
std::string Pattern_File_Name(int32_t ip, std::string_view extension);
// A result file opened for writing on the unit, replacing an old one;
// false (with the file named on the screen) when it cannot be opened.
bool Open_Output(int unit, const std::string& name);
// Closes the unit; false (with the file named on the screen) when the
// file could not be written (written false) or closed.
bool Close_Output(int unit, const std::string& name, bool written);
// The value truncated toward zero, saturated at the 32-bit range; 0 for a
// value that is not a number.
int32_t Truncated(double v);

// The share of phase ph in the calculated profile at point i of pattern ip,
// from the reflections that the last cycle placed in the point's window.
// With a partner list (reflection r of ip at [r - 1]), each reflection
// takes the squared structure factor of its partner in pattern q, and one
// without a partner (0) adds nothing.
float Phase_Point_Value(int32_t i, int32_t ip, int32_t ph, const std::vector<int32_t>* partner = nullptr,
                        int32_t q = 0);

// The wavelength and bank angle every export of phase p in pattern n
// states, one table for all of them (the structure and profile CIFs, the
// SHELX file, the time-of-flight resolution file and the reflection file
// an integrated-intensity reader takes):
// - a constant-wavelength powder pattern (2theta, Q or 1/d): its first
//   wavelength;
// - integrated intensities (|Irf| 4 off a Laue pattern): the wavelength of
//   the phase's intensity file, none when each reflection carries its own
//   (Jtyp -1);
// - a single-crystal simulation (Cry 4): the job's single-crystal
//   wavelength;
// - time of flight and energy: no wavelength, the bank's 2theta in degrees;
// - Laue: neither.
struct Export_Radiation {
  std::optional<float> Wavelength, Bank_2Theta;
};
Export_Radiation Radiation_Of(int32_t p, int32_t n);

// A packed reflection word: phase (its quotient by 2^27, truncated, or 8
// minus it when negative), the 3-bit field above the indices (the
// wavelength or propagation-vector number) and the Miller indices, each
// stored plus 128 in one of the three low bytes.
struct Refl_Word {
  int32_t ph, h, k, l, code;
};
inline int32_t Phase_Of_Word(int32_t word) {
  const int32_t q = word / (1 << 27);
  return q >= 0 ? q : 8 - q;
}
inline Refl_Word Decode_Refl_Word(int32_t word) {
  const int64_t c = word < 0 ? -static_cast<int64_t>(word) : word;
  auto field = [&](int64_t unit, int64_t range) { return static_cast<int32_t>((c / unit) % range); };
  return {Phase_Of_Word(word), field(65536, 256) - 128, field(256, 256) - 128, field(1, 256) - 128,
          field(1 << 24, 8)};
}

}  // namespace qd::final_output::detail
