// The console and silent sinks, the message-line rule and the stop path.
#include "vdl/messages/sink.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/questions.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::messages {

namespace {

void Console_Message(std::string_view line, bool) { (void)records::Write_Record(6, line); }
void Console_Line(std::string_view line) { (void)records::Write_Record(6, line); }

// A question stays on its line: the bytes go to the standard output the
// record layer writes to, and are pushed out before the answer is read.
void Console_Prompt(std::string_view text) {
  records::Flush_All();
  if (!text.empty()) (void)std::fwrite(text.data(), 1, text.size(), stdout);
  (void)std::fflush(stdout);
}

bool Console_Read(std::string& answer) {
  answer.clear();
  return records::Read_Record(5, answer) == records::Ok;
}

bool No_Box(std::string_view) { return false; }
bool Quiet_Box(std::string_view) { return true; }

void Exit_Program(int status) { std::exit(status); }

void Silent_Message(std::string_view, bool) {}
void Silent_Line(std::string_view) {}
void Silent_Prompt(std::string_view) {}
bool Silent_Read(std::string& answer) {
  answer.clear();
  return false;
}

const Message_Sink* sink_in_use = &Console_Sink;

// The last message lines written to file units, with their unit.
constexpr std::size_t File_Messages_Kept = 8;
std::mutex file_messages_lock;
std::deque<std::pair<int, std::string>> file_messages;

void Keep_File_Message(int unit, std::string_view line) {
  if (Used(line).empty()) return;
  const std::lock_guard<std::mutex> hold(file_messages_lock);
  file_messages.emplace_back(unit, std::string(line));
  if (file_messages.size() > File_Messages_Kept) file_messages.pop_front();
}

}  // namespace

const Message_Sink Console_Sink{Console_Message, Console_Line, Console_Prompt,
                                Console_Read,    No_Box,       Exit_Program};
const Message_Sink Silent_Sink{Silent_Message, Silent_Line, Silent_Prompt,
                               Silent_Read,    Quiet_Box,   Exit_Program};

namespace {

// What became of a run's files (a newer file kept, a killed run's file
// kept aside) is said as the run's other lines are.
void Sink_Notice(const std::string& line) { Write_Line(6, line); }

}  // namespace

void Set_Message_Sink(const Message_Sink& sink) {
  sink_in_use = &sink;
  (void)records::Set_Notice_Sink(&sink == &Console_Sink ? nullptr : Sink_Notice);
}

const Message_Sink& Message_Sink_In_Use() { return *sink_in_use; }

bool Starts_With_Arrow(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

Message_Record Message_Line(std::string_view text) {
  std::string_view used = Used(text);
  if (used.empty()) return {"  ", false};
  if (Starts_With_Arrow(used)) return {std::string(used), false};
  return {" => " + std::string(used), true};
}

void Write_Message(int unit, std::string_view text) {
  Message_Record record = Message_Line(text);
  if (unit == 6) {
    // The console's lines are noted as the standard output takes them.
    if (sink_in_use != &Console_Sink) records::Note_Screen_Line(record.line);
    sink_in_use->message(record.line, record.prefixed);
  } else {
    Keep_File_Message(unit, record.line);
    (void)records::Write_Record(unit, record.line);
  }
}

std::vector<std::string> Last_File_Messages(int unit) {
  const std::lock_guard<std::mutex> hold(file_messages_lock);
  std::vector<std::string> lines;
  for (const auto& [u, line] : file_messages)
    if (u == unit) lines.push_back(line);
  return lines;
}

void Write_Line(int unit, std::string_view line) {
  if (unit == 6) {
    if (sink_in_use != &Console_Sink) records::Note_Screen_Line(line);
    sink_in_use->line(line);
  } else {
    Keep_File_Message(unit, line);
    (void)records::Write_Record(unit, line);
  }
}

std::string Read_Answer() {
  std::string answer;
  (void)Read_Answer(answer);
  return answer;
}

bool Read_Answer(std::string& answer) {
  if (sink_in_use->read_line(answer)) return true;
  answer.clear();
  return false;
}

bool Ask(std::string_view question, std::string& answer) {
  sink_in_use->prompt(question);
  return Read_Answer(answer);
}

bool Ask_Code(std::string_view question, std::string& code) {
  if (!Ask(question, code)) {
    Write_Line(6, "");
    Write_Line(6, " => No answer: the input ended before one was given");
    return false;
  }
  code = Trimmed(code, Trim::Both);
  return true;
}

std::string Ask(std::string_view question) {
  sink_in_use->prompt(question);
  return Read_Answer();
}

int Report_Write_Failures(int status) {
  // A run that failed replaces no file it had not finished.
  if (status != 0)
    for (const std::string& f : records::Drop_Unfinished_Outputs())
      Write_Line(6, " => The file " + f + " is kept as it was: the run ended before it was written whole");
  // The other outputs first: a listing of a run that could not write one
  // of them ends with it.
  records::Close_All_But_Listings();
  std::vector<std::string> failed = records::Write_Failures(true);
  const std::vector<std::string> not_opened = records::Outputs_Not_Opened(true);
  // Each output that could not be opened is named with its reason, also
  // after a run that failed for it: not every message of a failed open
  // gives the reason.
  failed.insert(failed.end(), not_opened.begin(), not_opened.end());
  // A listing that could not be stored is named in the others.
  const std::vector<std::string> listings = records::Listings_Not_Written();
  failed.insert(failed.end(), listings.begin(), listings.end());
  for (const std::string& f : failed) Write_Line(6, " => " + records::Write_Failure_Text(f));
  if (!failed.empty() && status == 0) status = 1;
  // The listing of a run that failed ends with what the screen said of it.
  if (status != 0) records::End_Listings();
  records::Close_All();
  // Those a listing's close found besides.
  for (const std::string& f : records::Write_Failures(true))
    if (std::find(failed.begin(), failed.end(), f) == failed.end()) {
      Write_Line(6, " => " + records::Write_Failure_Text(f));
      status = status != 0 ? status : 1;
    }
  return status;
}

std::string Read_Failure_Text(const std::string& failure) {
  if (records::Failure_Of_Writing(failure)) return records::Write_Failure_Text(failure);
  const std::size_t colon = failure.find(": ");
  return "The file " + failure.substr(0, colon) + " could not be read" +
         (colon == std::string::npos ? std::string() : ": " + failure.substr(colon + 2));
}

namespace {

void Stop_On_Read_Failure(const std::string& failure) {
  Write_Line(6, " => " + Read_Failure_Text(failure));
  Stop_Program(Stop_Error);
}

}  // namespace

void Stop_On_Read_Failures() { records::Set_Read_Failure_Stop(Stop_On_Read_Failure); }

void Stop_Program(int status) {
  // A stop asked for on the threads of a loop ends the program from the
  // thread that started the loop, once every thread has left it.
  threads::Defer_Stop([status] { Stop_Program(status); });
  status = Report_Write_Failures(status);
  sink_in_use->stop(status);
  // A sink whose stop returns still ends the program.
  std::exit(status);
}

}  // namespace vdl::messages
