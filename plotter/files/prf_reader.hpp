#pragma once
// The reader of profile files: the refinement program's .prf in its
// standard layout ("3111") and its column layouts, the plotter's peak-fit
// results (.xrf), single-crystal lists (" Sin") and pair-distribution files
// ("# R "). The layout follows from the extension and the second line.
//
// The reader fills one profile and its file record and touches nothing
// else; it shows nothing, and reports a failure in its message. A file that
// declares more than it holds (counts beyond its lines, phases outside
// 1 ... nphases, a propagation vector a phase does not have, over 16 phases
// or 100 excluded regions) is refused with the line at fault named.
#include <cstdint>
#include <string>
#include <string_view>

#include "plotter/profiles/profiles.hpp"

namespace plotter::files {

// Reads the file into the records: true when it was read completely; else
// false with the message (the records hold what was read and count as not
// loaded). The file is closed either way.
bool Read_Prf_File(const std::string& file_name, profiles::Plot_Profile& profile,
                   profiles::Plot_Profile_File& file, std::string& message);

// The position shift glb1 + glb8 cos(x/2) + glb9 sin(x/2) (x in degrees)
// that the reader subtracts from an angle; the time-of-flight form is glb1.
float Shift_Correction(float x, float glb1, float glb8, float glb9);
float Shift_Correction_Tof(float x, float glb1, float glb8, float glb9, bool tof);

// The fields of a blank-separated line after the first: the positions after
// the first where a blank is followed by a non-blank, on the left-adjusted
// line.
int Count_Columns(std::string_view line);

// A reflection code: phase, wavelength number and h, k, l packed in 32 bits.
struct Reflection_Code {
  int phase = 0;
  int wavelength = 0;
  int h = 0, k = 0, l = 0;
};
Reflection_Code Decode_Reflection_Code(std::int32_t code);
// The code of phase p and indices with wavelength number 1: phases 9 to 16
// take the negative phase codes -1 ... -8.
std::int32_t Reflection_Code_Of(int phase, int h, int k, int l);

}  // namespace plotter::files
