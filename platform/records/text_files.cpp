// The whole text files of a reader that names why one could not be read.
#include <cerrno>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"

namespace records {

// Turns the status of a whole-file read into a reason, empty on success, using details the read
// left in errno and in the unit layer's last open and encoding reasons.
std::string Read_Text_Lines_Reason(std::string_view file, std::vector<std::string>& lines) {
  errno = 0;
  const int status = Read_Text_Lines(file, lines);
  // Copied at once, since later library calls may change errno.
  const int error = errno;
  switch (status) {
    case Ok: return {};
    case Err_Open: {
      const std::string why = Open_Failure_Reason();
      return why.empty() ? std::string(Status_Text(status)) : why;
    }
    case Err_Long_Record: return Long_Line_Reason(static_cast<std::int64_t>(lines.size()) + 1);
    case Err_Encoding: return Encoding_Failure_Reason();
    // A zero errno names no failure, so EIO stands in.
    case Err_System: return Reason_Text(error != 0 ? error : EIO);
    default: return std::string(Status_Text(status));
  }
}

std::string Long_Line_Reason(std::int64_t line_number) {
  return "line " + std::to_string(line_number) + " is longer than " + std::to_string(Max_Record_Length) +
         " characters, the most a line may hold";
}

}  // namespace records
