#include "run_state/run_messages.hpp"

#include <cstdlib>

#include "records/records.hpp"

namespace qd {

Message_Routine Print_Message = Print_Message_Stdout;
Stop_Routine Stop_Run = Stop_Process;

std::string Message_Line(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return "  ";
  std::string_view trimmed = text.substr(0, end + 1);
  if (trimmed[0] == '=' || (trimmed.size() > 1 && trimmed[1] == '=')) return std::string(trimmed);
  return " => " + std::string(trimmed);
}

void Print_Message_Stdout(std::string_view text) { records::Write_Record(6, Message_Line(text)); }

void Stop_Process(int status) {
  records::Close_All();
  std::exit(status);
}

}  // namespace qd
