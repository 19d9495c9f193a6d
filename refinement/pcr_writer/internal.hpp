#pragma once
// Shared pieces of the control-file writer, not part of its interface.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace qd::pcr_writer::detail {

// The unit being written and the first failed write (later writes are
// skipped once one has failed).
struct Output {
  int Unit = 19;
  int Status = records::Ok;
};
inline Output Out;

// One formatted write to the output.
void Put(std::string_view format, std::span<const records::Item> items);
inline void Put(std::string_view format, std::initializer_list<records::Item> items) {
  Put(format, std::span<const records::Item>(items.begin(), items.size()));
}
// One line of text, written as it is (trailing blanks included).
void Line(std::string_view text);

// The layout of this write and the values written in place of stored ones.
struct Layout {
  bool Single = true;     // single-pattern layout
  int32_t Aut_Value = 0;  // Aut as written
  int32_t Nrefpar = 0;    // number of refined parameters as written
};
inline Layout Now;

// Value of the background kind as read (the reader keeps its magnitude).
int32_t Nba_Value(int32_t p);
// Irf of phase j in pattern p as written (2 for |Jbt| = 2 phases in the
// multi-pattern layout).
int32_t Irf_Value(int32_t j, int32_t p);
// Nvk as written: -(Nvk / 2) for a list the set-up completed with the
// opposite vectors.
int32_t Nvk_Value(int32_t j);
// The text padded or cut to its declared length.
std::string Pad(std::string_view text, std::size_t length);

// The feature of phase j (or of the run, j = 0) that the writer does not
// write yet; empty when there is none.
std::string Unsupported_Feature(int32_t& phase);

// The blocks in file order.
void Write_Head_And_Patterns();  // head, job flags, file names, output flags, instruments
void Write_Pattern_Blocks();     // cycle, ranges, background, scattering, pattern parameters
void Write_Phase(int32_t j);     // one phase block, from its separator to its soft constraints
void Write_Closing_Blocks();     // limits, calculation controls, linear restraints, plot range

// Per phase and pattern: profile, scale and cell blocks; then the TLS and
// special-reflection blocks.
void Write_Profile_Blocks(int32_t j, int32_t p);
void Write_Pattern_Closing(int32_t j, int32_t p);
// Per phase after its patterns: propagation vectors, chiral fractions and
// soft constraints.
void Write_Phase_Closing(int32_t j);
// True when phase j in pattern p has microstructure lines to write.
bool Has_Microstructure_Lines(int32_t j, int32_t p);

}  // namespace qd::pcr_writer::detail
