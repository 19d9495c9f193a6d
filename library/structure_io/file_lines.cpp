#include "vdl/structure_io/file_lines.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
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

void Read_File_Lines(std::string_view file_name, File_Lines& lines) {
  lines = File_Lines{};
  const std::string name(vdl::Used(file_name));
  const bool exists = records::File_Exists(name);
  const int32_t n = strings::Count_File_Lines(name);
  if (n <= 0) {
    // A file that is not there, or could not be opened (a folder, an output
    // of the run), is named with the reason; one that opened holds no line.
    struct stat st;
    const std::string reason = ::stat(name.c_str(), &st) != 0 ? records::Reason_Text(errno)
                               : exists                       ? records::Open_Failure_Reason()
                                                              : std::string();
    Set_Err_Formats("The file " + name +
                    (reason.empty() ? " contains nothing" : " cannot be read: " + reason));
    return;
  }
  lines.Lines.assign(static_cast<std::size_t>(n), std::string());
  strings::Read_Text_File(name, n, lines.Lines, File_Line_Length + Raw_Margin);
  for (std::size_t i = 0; i < lines.Lines.size(); ++i) lines.Lines[i] = Clean_Line(lines.Lines[i], i == 0);
  lines.N_Lines = n;
}

}  // namespace vdl::structure_io
