// The command line of the console program.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "qd/console_main/console_main.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

namespace qd::console_main {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The arguments from first on, trimmed and joined by one blank.
std::string Joined(const std::vector<std::string>& args, std::size_t first) {
  std::string line;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string word = vdl::Trimmed(args[i], vdl::Trim::Both);
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

// Takes the option -threads=N or -threads N out of args into c.Threads;
// false, with c.Error set, for a count that is not a whole number from 1 to
// 4096.
bool Take_Threads_Option(std::vector<std::string>& args, Command& c) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string word = vdl::Trimmed(args[i], vdl::Trim::Both);
    // The words after the end of the options are the job's.
    if (args[i] == "--") break;
    std::string value;
    std::size_t taken = 1;
    if (word.rfind("-threads=", 0) == 0) {
      value = word.substr(9);
    } else if (word == "-threads") {
      value = i + 1 < args.size() ? vdl::Trimmed(args[i + 1], vdl::Trim::Both) : std::string();
      taken = 2;
    } else {
      continue;
    }
    const bool digits = !value.empty() && value.size() <= 4 &&
                        std::all_of(value.begin(), value.end(),
                                    [](char ch) { return ch >= '0' && ch <= '9'; });
    const int32_t n = digits ? std::stoi(value) : 0;
    if (n < 1 || n > 4096) {
      c.Error = " The option -threads takes a count of threads from 1 to 4096: nothing is run";
      return false;
    }
    c.Threads = n;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), i + taken)));
    --i;
  }
  return true;
}

}  // namespace

Command Parse_Command_Line(const std::vector<std::string>& given) {
  Command c;
  std::vector<std::string> args = given;
  if (!Take_Threads_Option(args, c)) return c;
  // Only the sequential mode takes an option of its own (-temp).
  const bool sequential = !args.empty() && (Lower(vdl::Trimmed(args[0], vdl::Trim::Both)) == "cyc" ||
                                            Lower(vdl::Trimmed(args[0], vdl::Trim::Both)) == "seq");
  c.Options = sequential ? vdl::strings::Check_Options(args, {"-temp"}) : vdl::strings::Check_Options(args);
  if (c.Options.asked != vdl::strings::Options_Asked::Run) return c;
  args = vdl::strings::Without_End_Of_Options(args);
  // Each argument is one word as the shell gave it: a blank or a quote in
  // a file name stays part of that name.
  const std::string line = Joined(args, 0);
  c.Empty = line.empty();
  if (line.size() > Max_Command_Line) {
    c.Error = " The command line is longer than " + std::to_string(Max_Command_Line) +
              " characters: nothing is run";
    return c;
  }
  if (c.Empty) return c;
  const vdl::strings::Job_Arguments job = vdl::strings::Parse_Job_Arguments(args);
  // Only the words cyc and seq select the sequential mode, so that a job
  // whose code begins with them (cycle1, sequel) runs as any other.
  const std::string first = Lower(job.job);
  if (first == "cyc" || first == "seq") {
    c.Sequential = true;
    c.Sequential_Text = vdl::Trimmed(job.data + ' ' + Joined(job.rest, 0), vdl::Trim::Both);
    c.Multi_Pattern = line.find("multi_pattern") != std::string::npos;
    return c;
  }
  // The job code is the path given without its extension: "v1.2/pbso4"
  // is the job pbso4 in the folder v1.2.
  c.Job_Code = vdl::strings::Job_Code(job);
  c.Data_Given = job.data;
  if (job.data.empty()) {
    c.Data_File = c.Job_Code;
  } else {
    pcr_reader::Split_Data_File_Name(job.data, c.Data_File, c.Data_Ext);
  }
  std::string third = Joined(job.rest, 0);
  if (third == "lprompt") {
    c.Prompt_At_End = true;
  } else if (!third.empty()) {
    if (third.find('\n') != std::string::npos) third.pop_back();
    c.Log_File = vdl::Trimmed(third, vdl::Trim::Both) + ".log";
  }
  return c;
}

}  // namespace qd::console_main
