// The end of a list of records read one a line.
#include "vdl/strings/list_lines.hpp"

#include <cstdint>

#include "platform/records/records.hpp"

namespace vdl::strings {

namespace {

std::size_t Word_Count(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;
       at = line.find_first_not_of(" \t", line.find_first_of(" \t", at)))
    ++n;
  return n;
}

bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Whether a line after the one at fault reads as a record: a blank line
// never does, whatever a fixed-column read makes of it (zeros).
bool Record_After(std::span<const std::string> lines, std::size_t j,
                  const std::function<bool(const std::string&)>& reads) {
  return !Blank(lines[j]) && reads(lines[j]);
}

std::string Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                    const Values_Read* read, const records::Field_Fault* fault, std::string_view what,
                    const std::function<bool(const std::string&)>& reads) {
  const auto number = static_cast<int32_t>(at + 1);
  const std::string& line = lines[at];
  if (const std::size_t comma = Decimal_Comma_Word(line); comma > 0)
    return Joined_Lines(Field_Message(
        file, number, line, comma,
        std::string(what) + " holds a decimal comma (numbers are written with a decimal point)"));
  // A blank line ends a list as its closing text does, after its last
  // record: one with records after it would end the list in the middle.
  if (Blank(line)) {
    for (std::size_t j = at + 1; j < lines.size(); ++j)
      if (Record_After(lines, j, reads))
        return Joined_Lines(Field_Message(file, number, line, 0,
                                          "a blank line stands before " + std::string(what) + " of line " +
                                              std::to_string(j + 1) + "; a blank line only ends a list"));
    return {};
  }
  // A line that begins with a number (before a blank or a comma: "0, 0,
  // 0" is a record written with commas) begins as a record does; closing
  // text is words.
  const std::size_t from = line.find_first_not_of(" \t");
  float first = 0.0f;
  bool record = Read_One_Value(line.substr(from, line.find_first_of(" \t,", from) - from),
                               records::Target(first));
  for (std::size_t j = at + 1; j < lines.size() && !record; ++j) record = Record_After(lines, j, reads);
  // Numbers all but one word of it: a record whose first value is written
  // wrongly ("nan 0.25"), not closing text.
  Values_Read meant;
  const std::size_t words = Word_Count(line);
  if (!record && words >= 2 && Meant_As_Numbers(line, words, meant)) {
    record = true;
    if (read == nullptr && fault == nullptr && meant.bad > 0)
      return Joined_Lines(Values_Message(file, number, line, 0, meant, what, 0));
  }
  if (!record) return {};
  if (read != nullptr && read->bad > 0)
    return Joined_Lines(Values_Message(file, number, line, 0, *read, what, 0));
  if (fault != nullptr) return Joined_Lines(Fixed_Field_Message(file, number, line, *fault, what));
  return Joined_Lines(Field_Message(file, number, line, 0, std::string(what) + " does not read as written"));
}

}  // namespace

std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const Values_Read* read, std::string_view what,
                              const std::function<bool(const std::string&)>& reads) {
  return Refusal(file, lines, at, read, nullptr, what, reads);
}

std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const records::Field_Fault& fault, std::string_view what,
                              const std::function<bool(const std::string&)>& reads) {
  return Refusal(file, lines, at, nullptr, &fault, what, reads);
}

}  // namespace vdl::strings
