// The listing text of the windowed calculators.
#include "calculators/text/text.hpp"

namespace calculators::text {

namespace {

// Keeps the one listing text the calculators share, which grows at its end until Output_Capacity.
// Additions are trimmed first and then go through Append_Cut, the only place that enforces the
// limit.
void Drop_Trailing_Blanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

void Append_Cut(std::string_view part) {
  // Returning here keeps the unsigned subtraction below from wrapping.
  if (Output_Text.size() >= Output_Capacity) return;
  Output_Text.append(part.substr(0, Output_Capacity - Output_Text.size()));
}

}  // namespace

void Clear_Output() { Output_Text.clear(); }

void Add_Text(std::string_view part) {
  Drop_Trailing_Blanks(Output_Text);
  const auto end = part.find_last_not_of(' ');
  // An all-blank part adds nothing, though the text has already lost its trailing blanks.
  Append_Cut(end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1));
}

void Add_Break() { Append_Cut("\r\n"); }

void Add_Line(std::string_view line) {
  Add_Text(line);
  Add_Break();
}

std::string Shown_Text() {
  std::string shown = Output_Text;
  Drop_Trailing_Blanks(shown);
  return shown;
}

std::vector<std::string> Output_Lines() {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (auto end = Output_Text.find("\r\n"); end != std::string::npos; end = Output_Text.find("\r\n", at)) {
    lines.push_back(Output_Text.substr(at, end - at));
    at = end + 2;
  }
  lines.push_back(Output_Text.substr(at));
  return lines;
}

}  // namespace calculators::text
