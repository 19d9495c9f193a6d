#pragma once
// Profiles combined or rescaled from the Profiles menu: sums and averages
// of ticked profiles, the efficiency correction read from a file, the
// per-profile multiply / shift dialog and the difference of two profiles.
// Variances follow the intensities: a sum adds them, an average divides
// their sum by k^2, a difference adds those of both, and a factor on the
// intensities multiplies them by its square.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace plotter::operations {

// "Summation" (average false) or "Average": dialog 141, the new profile at
// the end of the list. False with the reason ("Cancelled", or the error).
bool Sum_Average_Profiles(bool average, std::string& message);
// The shift and efficiency of each of n points from the lines of an
// efficiency file: records "point shift efficiency" read list-directed, at
// most n of them, up to a blank line or closing text after the last; a
// point not named keeps shift 0 and efficiency 1, and efficiencies below
// 1e-4 are taken as 1. A record written wrongly (a value that is no
// number, a decimal comma, a value too many, a line that does not read
// before more records) or naming a point outside 1 ... n is refused naming
// the file, its line and the field.
struct Efficiency_Table {
  std::vector<float> shift, eff;
};
bool Read_Efficiency_File(std::span<const std::string> lines, const std::string& name, std::size_t n,
                          Efficiency_Table& table, std::string& message);
// "Apply Eff. Corr.": every profile's point i shifted and divided by the
// efficiency that the chosen file gives point i (efficiencies below 1e-4
// taken as 1). A record naming a point outside 1 ... the longest profile
// is refused naming its line, and nothing changes.
bool Apply_Efficiency_Correction(std::string& message);
// "Multiply Y / Shift X / Normalize": dialog 159; each Apply changes the
// ticked profiles; always false at the end ("Cancelled" after Close).
bool Multiply_Shift_Profiles(std::string& message);
// What Multiply_Shift_Profiles applied to each list position so far.
float Shift_Total(int i);
float Factor_Total(int i);
// "Difference": dialog 139, A - B as a new profile at the end of the list.
bool Subtract_Profiles(std::string& message);

}  // namespace plotter::operations
