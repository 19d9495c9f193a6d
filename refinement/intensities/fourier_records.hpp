#pragma once
// The records of the Fourier file of an integrated-intensity phase (Fou 1
// to 6), the input of the map calculator and of the merge of equivalents,
// written so that they read back.
#include <cstdint>
#include <string_view>

namespace qd::intensities {

struct Fourier_Record {
  int32_t h = 0, k = 0, l = 0;
  float fc = 0, phase = 0, fo = 0, sigma = 0;  // phase in degrees
  float a = 0, b = 0, stl = 0;
};

// The record of e in the layout of Fou (1 to 6; any other writes nothing),
// the text after the numbers of layouts 4 to 6. A number that does not fit
// its field is not written: the file is refused, naming the reflection and
// the value (records::Write_Readable), and the result is false.
bool Write_Fourier_Record(int unit, int32_t layout, const Fourier_Record& e, std::string_view text = "");

}  // namespace qd::intensities
