#pragma once
// Where the console message routines write their screen lines and read
// their answers, and the one way a program ends.
//
// A program chooses its sink once, at its start: the console (standard
// output and standard input), silent (the editor's and the converter's
// builds: lines vanish, every question gets an empty answer) or the
// recording sink of the tests (recording.hpp). The windowed programs set a
// sink of their own that shows lines in the output pane and warnings and
// errors in boxes; the library itself shows no window. Lines written to
// any unit other than 6 go to that unit through the record layer, whatever
// the sink.
//
// Stop_Program flushes and closes every unit (after an error without
// replacing the files the run had not finished), then ends the program
// through the sink: status 0 only at the normal end, Stop_Error after an
// error.
#include <string>
#include <string_view>
#include <vector>

namespace vdl::messages {

inline constexpr int Stop_Normal = 0;
inline constexpr int Stop_Error = 1;

// A table of routines; none but error may be null.
struct Message_Sink {
  // One screen line built by the message-line rule (Message_Line): the
  // record as a file receives it, and whether the rule put " => " in front.
  void (*message)(std::string_view line, bool prefixed);
  // Any other screen line, written as it is.
  void (*line)(std::string_view line);
  // A question, left on the screen without ending the line.
  void (*prompt)(std::string_view text);
  // One answer line without its line end; false at the end of the input.
  bool (*read_line)(std::string& answer);
  // A warning before it is written as a message line: the windowed sink
  // shows its box here; true when the warning is shown and needs no line.
  bool (*warning)(std::string_view text);
  // Ends the program with the status; called with every unit closed.
  void (*stop)(int status);
  // An error before its records are written (Error_Message, messages.hpp):
  // the windowed sink shows its error box here; null on the console, which
  // has none.
  void (*error)(std::string_view text) = nullptr;
};

extern const Message_Sink Console_Sink;
extern const Message_Sink Silent_Sink;

// The sink in use; the console sink until a program sets another.
void Set_Message_Sink(const Message_Sink& sink);
const Message_Sink& Message_Sink_In_Use();

// The message-line rule: a blank text gives a line of two blanks; a text
// whose first or second character is "=" is written trimmed and otherwise
// unchanged; any other text becomes " => " and the trimmed text, its leading
// blanks kept.
struct Message_Record {
  std::string line;
  bool prefixed = false;
};
Message_Record Message_Line(std::string_view text);
// The first or the second character of the text is "=".
bool Starts_With_Arrow(std::string_view text);

// Writes the text by the message-line rule on the unit (6: the sink).
void Write_Message(int unit, std::string_view text);
// Writes one record on the unit as it is (6: the sink).
void Write_Line(int unit, std::string_view line);
// The last non-blank lines (eight at most, oldest first) the two above
// wrote on the unit, a file: what a run that writes its messages to a log
// says on the screen too when it stops in error.
std::vector<std::string> Last_File_Messages(int unit);
// Puts the question on the screen, unended, and reads one answer line. The
// end of the input is an empty answer.
std::string Ask(std::string_view question);
// Reads one answer line without a question; the end of the input is empty.
std::string Read_Answer();
// Reads one answer line; false (answer empty) at the end of the input.
bool Read_Answer(std::string& answer);
// The question, unended, and one answer line; false at the end of the input.
bool Ask(std::string_view question, std::string& answer);

// Closes every unit, after a run that failed (status not 0) without
// replacing the files it had not finished (records::Drop_Unfinished_Outputs:
// each such file that existed is named as kept); each file whose writing
// failed (a full disk, a file-size limit) is named on the screen with its
// reason, once, and so is each output that could not be opened (a folder
// or a read-only file in its place, a folder that takes no temporary),
// whether the run passed over it or failed for it. The listings are closed
// last: those of a run that failed, or that could not write a file, end
// with what the screen said since they last took a line
// (records::End_Listings). The status to end with: status, or 1 when a
// file was named and status was 0.
int Report_Write_Failures(int status);

// A read of a file that the system fails (an input/output error) ends the
// run from then on: the file is named on the screen with its reason
// ("The file <name> could not be read: <reason>") and the program stops
// with Stop_Error (records/run_files.hpp, Set_Read_Failure_Stop).
void Stop_On_Read_Failures();
// That message of a failure "name: reason" ("The file <name> could not be
// written: <reason>" for a file the run writes and could not read back,
// records::Failure_Of_Writing).
std::string Read_Failure_Text(const std::string& failure);

// Flushes and closes every unit and ends the program with the status.
[[noreturn]] void Stop_Program(int status);

}  // namespace vdl::messages
