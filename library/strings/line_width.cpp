/*
 * Builds the refusals for over-long lines: the column the width check finds is passed on to place
 * the caret, and 0 means no message.
 */
#include "vdl/strings/line_width.hpp"

#include "platform/records/records.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::strings {

std::size_t Past_Width(std::string_view line, std::size_t width) {
  if (line.size() <= width) return 0;
  // Counted from 0, width is already the first character past the limit; a tab there counts as
  // text. With width 5, "abcde  x" gives index 7, so column 8.
  const std::size_t at = line.find_first_not_of(' ', width);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::vector<std::string> Past_Width_Message(std::string_view file, std::int32_t line_number,
                                            std::string_view line, std::size_t width) {
  const std::size_t at = Past_Width(line, width);
  if (at == 0) return {};
  return Field_Message(
      file, line_number, line, at,
      "text stands past column " + std::to_string(width) + ", the last a line of this file may use");
}

std::string Long_Line_Message(std::string_view file, std::int64_t line_number) {
  return " => " + std::string(file) + ", " + records::Long_Line_Reason(line_number);
}

}  // namespace vdl::strings
