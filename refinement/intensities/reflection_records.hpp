#pragma once
// The records of a reflection file that a phase reads in place of
// generating its reflections, by the phase's layout Irf: h k l [ivk] mult,
// then nothing more (1, with an extra column when the file has one), |F|
// (2) or A, B (3). Parse_Reflection_Record touches no run state, so that the
// set-up's reader and the fuzz driver share it.
#include <cstdint>
#include <string>
#include <string_view>

namespace qd::intensities {

struct Reflection_Record {
  int32_t h = 0, k = 0, l = 0, ivk = 0, mult = 0;
  float extra = 0.0f, F = 0.0f, A = 0.0f, B = 0.0f;
};

// Reads one record; an empty result when it is sound, else what is wrong
// with it: unreadable, an index outside -128..127 (the packed identity holds
// one byte each), a propagation vector outside 0..nvk or a multiplicity
// below 1.
std::string Parse_Reflection_Record(std::string_view text, int32_t irf, int32_t nvk, bool extra_column,
                                    Reflection_Record& r);

// The ATZ a header line gives after "ATZ:", when it gives a readable one.
bool Header_ATZ(std::string_view header, float& atz);

}  // namespace qd::intensities
