// The echo records through the record layer's numbered units, and the
// error message through the sink in use.
#include "vdl/messages/messages.hpp"

#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"

namespace vdl::messages {

namespace {

// A fatal error ends the program with the error status.
void Error_Stop() { Stop_Program(Stop_Error); }

Stop_Routine stop_routine = Error_Stop;

// One echo record: a blank, then the text.
void Echo(int unit, std::string_view text) {
  std::string record = " ";
  record += text;
  records::Write_Record(unit, record);
}

}  // namespace

void Set_Stop_Routine(Stop_Routine routine) { stop_routine = routine ? routine : Error_Stop; }

void Echo_Information(int unit, std::string_view message) {
  Echo(unit, " ");
  Echo(unit, " " + std::string(Used(message)));
  Echo(unit, " ");
}

void Echo_Warning(int unit, std::string_view message) {
  Echo(unit, "****");
  Echo(unit, "**** WARNING: " + std::string(Used(message)));
  Echo(unit, "****");
}

void Echo_Error(int unit, std::string_view message, std::optional<std::string_view> routine_name,
                bool fatal) {
  Echo(unit, "****");
  Echo(unit, "**** ERROR: " + std::string(Used(message)));
  Echo(unit, "****");
  Echo(unit, " ");
  if (routine_name) Echo(unit, "**** Subroutine: " + std::string(Used(*routine_name)));
  if (!fatal) return;
  records::Write_Record(unit, "");
  Echo(unit, "**** The Program Will Stop Here.");
  // The file the error is echoed to is the run's listing, which the stop's
  // message ends: it is put in place. The stop keeps the old files of the
  // other outputs the run had not finished.
  if (unit != 6) (void)records::Close(unit);
  records::Flush_All();
  stop_routine();
}

void Error_Message(std::string_view message, std::optional<int> unit,
                   std::optional<std::string_view> routine_name, std::optional<bool> fatal) {
  const Message_Sink& sink = Message_Sink_In_Use();
  if (sink.error != nullptr) sink.error(message);
  if (unit) Echo_Error(*unit, message, routine_name, fatal.value_or(false));
}

}  // namespace vdl::messages
