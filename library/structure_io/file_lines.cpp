#include "vdl/structure_io/file_lines.hpp"

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::structure_io {

namespace {

// A line is read with room for a byte-order mark and a carriage return
// before it is cut to its length.
constexpr std::size_t Raw_Margin = 4;

}  // namespace

std::string Clean_Line(std::string_view line, bool first, std::size_t length) {
  return vdl::Fit(strings::Free_Format_Line(line, first), length);
}

File_Lines Text_To_File_Lines(std::string_view text, std::size_t length) {
  File_Lines f;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    f.Lines.push_back(Clean_Line(text.substr(at, end - at), f.Lines.empty(), length));
    at = end + 1;
  }
  f.N_Lines = static_cast<int32_t>(f.Lines.size());
  return f;
}

std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const strings::Values_Read* read, std::string_view what,
                              const std::function<bool(const std::string&)>& reads) {
  const auto number = static_cast<int32_t>(at + 1);
  const std::string& line = lines[at];
  if (const std::size_t comma = strings::Decimal_Comma_Word(line); comma > 0)
    return strings::Joined_Lines(strings::Field_Message(
        file, number, line, comma,
        std::string(what) + " holds a decimal comma (numbers are written with a decimal point)"));
  // A blank line ends a list as its closing text does.
  if (line.find_first_not_of(' ') == std::string::npos) return {};
  // A line that begins with a number begins as a record does; closing
  // text is words.
  const std::size_t from = line.find_first_not_of(' ');
  float first = 0.0f;
  bool record = strings::Read_One_Value(line.substr(from, line.find(' ', from) - from),
                                        records::Target(first));
  for (std::size_t j = at + 1; j < lines.size() && !record; ++j) record = reads(lines[j]);
  if (!record) return {};
  if (read != nullptr && read->bad > 0)
    return strings::Joined_Lines(strings::Values_Message(file, number, line, 0, *read, what, 0));
  return strings::Joined_Lines(
      strings::Field_Message(file, number, line, 0, std::string(what) + " does not read as written"));
}

void Read_File_Lines(std::string_view file_name, File_Lines& lines) {
  lines = File_Lines{};
  const std::string name(vdl::Used(file_name));
  const int32_t n = strings::Count_File_Lines(name);
  if (n <= 0) {
    Set_Err_Formats("The file " + name + " contains nothing");
    return;
  }
  lines.Lines.assign(static_cast<std::size_t>(n), std::string());
  strings::Read_Text_File(name, n, lines.Lines, File_Line_Length + Raw_Margin);
  for (std::size_t i = 0; i < lines.Lines.size(); ++i) lines.Lines[i] = Clean_Line(lines.Lines[i], i == 0);
  lines.N_Lines = n;
}

}  // namespace vdl::structure_io
