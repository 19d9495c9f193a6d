#pragma once
// Pieces shared by the profile-file writers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace qd::final_output::detail {

// The first line of a profile file: the job title (without a leading
// "COMM"), two blanks and the cell, space group and temperature of the run.
std::string Title_Cell_Line();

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
