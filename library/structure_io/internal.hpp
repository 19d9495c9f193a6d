#pragma once
// Helpers shared by the readers of the module; not interface.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::structure_io::detail {

// The text without its leading and trailing blanks.
std::string Left_Adjust(std::string_view text);
// True when the left-adjusted text begins with prefix, letters compared
// blind to case.
bool Begins_No_Case(std::string_view text, std::string_view prefix);
// The text between the first and the last single quote when both exist and
// differ, failing that between the first and the last double quote; false
// (and text unchanged) when neither pair exists.
bool Quoted_Text(std::string_view text, std::string& inside);
// The chemical symbol of a species or label: its first character upper-cased
// and its second lower-cased, unless the second is a digit, a sign or absent.
std::string Chem_Symbol_Of(std::string_view species);
// Line k (1-based) of lines; blank outside the array.
std::string_view Line_At(std::span<const std::string> lines, int64_t k);
// The smaller of last and the number of lines.
int32_t Last_In(std::span<const std::string> lines, int32_t last);
// A refusal of the file's lines in the error state names the file, as the
// CIF reader's do: " => Line 4: ..." becomes " => file, line 4: ...", any
// other message " => file: ..." (the file without its folders, and a
// message that names it already as it is).
void Name_The_File(std::string_view file_name);

}  // namespace vdl::structure_io::detail

namespace vdl::structure_io::detail {

// A control-file line that is neither blank nor a comment ("!" first after
// its leading blanks).
bool Pcr_Active(std::string_view line);
// The number of phases a control file declares (0 when none): after "!Nph"
// in a multi-pattern file (one holding "NPATT "), else the third number of
// the first active line from line 2 with more than three numbers.
// A count that is not a whole number ("1.5") is none.
int32_t Pcr_Phase_Count(std::span<const std::string> lines, int32_t n);
// The first lines of the phases: the line after each "Data for PHASE"
// marker that does not begin with "!", up to count phases.
std::vector<int32_t> Pcr_Phase_Starts(std::span<const std::string> lines, int32_t n, int32_t count);

}  // namespace vdl::structure_io::detail
