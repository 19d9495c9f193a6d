#include "vdl/structure_io/file_lines.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::structure_io {

std::string Clean_Line(std::string_view line, bool first) {
  return std::string(vdl::Used(strings::Free_Format_Line(line, first)));
}

File_Lines Text_To_File_Lines(std::string_view text) {
  File_Lines f;
  for (const std::string_view line : records::Text_Lines(text))
    f.Lines.push_back(Clean_Line(line, f.Lines.empty()));
  f.N_Lines = static_cast<int32_t>(f.Lines.size());
  return f;
}

void Read_File_Lines(std::string_view file_name, File_Lines& lines) {
  lines = File_Lines{};
  const std::string name(file_name);
  const bool exists = records::File_Exists(name);
  std::vector<std::string> read;
  struct stat st;
  // A file that is not there, or could not be read (a folder, an output of
  // the run, a line past the longest a line may be), is named with the
  // reason; one that was read holds no line.
  // (An output of this run that waits for its stage is read as the run
  // wrote it.)
  const std::string reason = exists                           ? records::Read_Text_Lines_Reason(name, read)
                             : ::stat(name.c_str(), &st) != 0 ? records::Reason_Text(errno)
                                                              : std::string();
  if (!reason.empty() || read.empty()) {
    Set_Err_Formats("The file " + name +
                    (reason.empty() ? " contains nothing" : " cannot be read: " + reason));
    return;
  }
  // Every line whole, however long: a value at its end is never cut off.
  lines.Lines.reserve(read.size());
  for (const std::string& l : read) lines.Lines.push_back(Clean_Line(l, lines.Lines.empty()));
  lines.N_Lines = static_cast<int32_t>(lines.Lines.size());
}

}  // namespace vdl::structure_io
