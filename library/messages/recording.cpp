// The recording sink.
#include "vdl/messages/recording.hpp"

namespace vdl::messages {

namespace {

// Keeps what a run writes, asks and stops with in the one record that Recorded returns, so that a
// test can read it back. Start_Recording clears that record and puts the sink in use; answers must
// be queued after it.
void Record_Message(std::string_view line, bool) {
  Recorded().screen += line;
  Recorded().screen += '\n';
}

void Record_Line(std::string_view line) {
  Recorded().screen += line;
  Recorded().screen += '\n';
}

void Record_Prompt(std::string_view text) { Recorded().screen += text; }

bool Record_Read(std::string& answer) {
  auto& answers = Recorded().answers;
  if (answers.empty()) {
    answer.clear();
    return false;
  }
  answer = answers.front();
  answers.pop_front();
  return true;
}

bool Record_Warning(std::string_view) {
  ++Recorded().warnings;
  return false;
}

void Record_Stop(int status) {
  Recorded().stops.push_back(status);
  // Thrown because Stop_Program calls std::exit as soon as a sink's stop returns.
  throw Recorded_Stop{status};
}

}  // namespace

const Message_Sink Recording_Sink{Record_Message, Record_Line,    Record_Prompt,
                                  Record_Read,    Record_Warning, Record_Stop};

Recording& Recorded() {
  static Recording recording;
  return recording;
}

void Start_Recording() {
  Recorded() = Recording{};
  Set_Message_Sink(Recording_Sink);
}

std::vector<std::string> Recorded_Lines() {
  std::vector<std::string> lines;
  const std::string& s = Recorded().screen;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    lines.push_back(s.substr(start, end - start));
    // Steps over the line feed: "a\n\nb\n" gives "a", "" and "b", with no empty line for the final
    // one.
    start = end + 1;
  }
  return lines;
}

}  // namespace vdl::messages
