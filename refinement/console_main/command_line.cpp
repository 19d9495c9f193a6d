// The command line of the console program.
#include <algorithm>
#include <cctype>

#include "qd/console_main/console_main.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "vdl/common/text.hpp"

namespace qd::console_main {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes the next word off the line: a quoted text as a whole, or the text
// before the first blank.
std::string Take_Word(std::string& line) {
  line = vdl::Trimmed(line, vdl::Trim::Both);
  std::string word;
  if (!line.empty() && line[0] == '"') {
    const auto close = line.find('"', 1);
    word = vdl::Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1),
                        vdl::Trim::Both);
    line = close == std::string::npos ? std::string() : vdl::Trimmed(line.substr(close + 1), vdl::Trim::Both);
  } else {
    const auto blank = line.find(' ');
    word = line.substr(0, blank);
    line = blank == std::string::npos ? std::string() : vdl::Trimmed(line.substr(blank + 1), vdl::Trim::Both);
  }
  return word;
}

}  // namespace

Command Parse_Command_Line(const std::vector<std::string>& args) {
  Command c;
  std::string line;
  for (const std::string& a : args) {
    std::string arg = vdl::Trimmed(a, vdl::Trim::Both);
    if (arg.find(' ') != std::string::npos) arg = "\"" + arg + "\"";
    line = vdl::Trimmed(vdl::Trimmed(line, vdl::Trim::Both) + " " + arg, vdl::Trim::Both);
  }
  c.Empty = line.empty();
  if (line.size() > Max_Command_Line) {
    c.Error = " The command line is longer than " + std::to_string(Max_Command_Line) +
              " characters: nothing is run";
    return c;
  }
  if (c.Empty) return c;
  // Only the words cyc and seq select the sequential mode, so that a job
  // whose code begins with them (cycle1, sequel) runs as any other.
  const std::string first = Lower(line.substr(0, line.find(' ')));
  if (first == "cyc" || first == "seq") {
    c.Sequential = true;
    const auto blank = line.find(' ');
    c.Sequential_Text = blank == std::string::npos ? std::string()
                                                   : vdl::Trimmed(line.substr(blank), vdl::Trim::Both);
    c.Multi_Pattern = line.find("multi_pattern") != std::string::npos;
    return c;
  }
  c.Job_Code = Take_Word(line);
  const std::string data = Take_Word(line);
  if (const auto dot = c.Job_Code.rfind('.'); dot != std::string::npos) c.Job_Code.resize(dot);
  if (data.empty()) {
    c.Data_File = c.Job_Code;
  } else {
    pcr_reader::Split_Data_File_Name(data, c.Data_File, c.Data_Ext);
  }
  line = vdl::Trimmed(line, vdl::Trim::Both);
  if (line == "lprompt") {
    c.Prompt_At_End = true;
  } else if (!line.empty()) {
    if (line.find('\n') != std::string::npos) line.pop_back();
    c.Log_File = vdl::Trimmed(line, vdl::Trim::Both) + ".log";
  }
  return c;
}

}  // namespace qd::console_main
