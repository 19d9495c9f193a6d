#pragma once
// The listing text of a windowed calculator: at most Output_Capacity
// characters, lines joined by carriage return and line feed. Each addition
// drops the trailing blanks of the text and of what is added; what passes
// the capacity is cut. The field shows the text without trailing blanks.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calculators::text {

inline constexpr std::size_t Output_Capacity = 65500;

inline std::string Output_Text;

void Clear_Output();
// Appends part (a line or a piece of one).
void Add_Text(std::string_view part);
// Appends a line break.
void Add_Break();
// Appends line, then a line break.
void Add_Line(std::string_view line);
// The text as the field shows it: without trailing blanks.
std::string Shown_Text();
// The lines of the text (split at each line break; the last line is what
// follows the last break, empty when the text ends with one).
std::vector<std::string> Output_Lines();

}  // namespace calculators::text
