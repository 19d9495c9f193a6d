// The end of a list of records read one a line.
#include "vdl/strings/list_lines.hpp"

#include <cstdint>

#include "platform/records/records.hpp"

namespace vdl::strings {

std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const Values_Read* read, std::string_view what,
                              const std::function<bool(const std::string&)>& reads) {
  const auto number = static_cast<int32_t>(at + 1);
  const std::string& line = lines[at];
  if (const std::size_t comma = Decimal_Comma_Word(line); comma > 0)
    return Joined_Lines(Field_Message(
        file, number, line, comma,
        std::string(what) + " holds a decimal comma (numbers are written with a decimal point)"));
  // A blank line ends a list as its closing text does.
  if (line.find_first_not_of(' ') == std::string::npos) return {};
  // A line that begins with a number begins as a record does; closing
  // text is words.
  const std::size_t from = line.find_first_not_of(' ');
  float first = 0.0f;
  bool record = Read_One_Value(line.substr(from, line.find(' ', from) - from), records::Target(first));
  for (std::size_t j = at + 1; j < lines.size() && !record; ++j) record = reads(lines[j]);
  if (!record) return {};
  if (read != nullptr && read->bad > 0)
    return Joined_Lines(Values_Message(file, number, line, 0, *read, what, 0));
  return Joined_Lines(Field_Message(file, number, line, 0, std::string(what) + " does not read as written"));
}

}  // namespace vdl::strings
