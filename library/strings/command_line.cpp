/*
 * Sorts a program's arguments into options and plain words, and answers a request for help or a
 * wrong command line before the program runs. Run_Console_Program ties the steps together: it sets
 * up the guards, checks the arguments, and then either prints the usage or calls the program
 * without the "--" marker. Job programs can then split their words into job file, data file and
 * the rest.
 */
#include "vdl/strings/command_line.hpp"

#include <algorithm>
#include <string>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"

namespace vdl::strings {

namespace {

constexpr int Standard_Output = 6;
constexpr int Standard_Error = 0;

// Looks only from the second character on, so the caller must have seen the "-" itself. One digit
// decides: "-5x" and "-.5" count as numbers, "-." does not.
bool Is_Number(std::string_view word) {
  if (word.size() < 2) return false;
  const char c = word[1];
  return (c >= '0' && c <= '9') || (c == '.' && word.size() > 2 && word[2] >= '0' && word[2] <= '9');
}

bool Taken(std::string_view word, std::span<const std::string_view> taken) {
  for (std::string_view t : taken) {
    if (word == t) return true;
    // An entry ending in "=" matches as a prefix, so "-name=" takes "-name=3"; the empty test
    // guards back().
    if (!t.empty() && t.back() == '=' && word.substr(0, t.size()) == t) return true;
  }
  return false;
}

// Writes one record per line. An empty line inside the text gives an empty record, but a final
// newline adds none.
void Write_Lines(int unit, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    records::Write_Record(unit, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

const std::string_view End_Of_Options_Usage =
    "  --  the end of the options: a file after it may begin with -";

// Help wins over an unknown option, and that over too many arguments. The scan therefore goes on
// after an unknown option, as a later -h still returns at once, and the surplus is reported only
// at the end, when the count is complete. With at most 1 allowed, "a b c" gives the word "b" and
// the count 3.
Options_Check Check_Options(std::span<const std::string> args, std::span<const std::string_view> taken,
                            std::size_t most_arguments) {
  Options_Check check{};
  std::size_t plain = 0;
  std::string first_too_many;
  bool ended = false;
  for (const std::string& word : args) {
    if (!ended && word == os::End_Of_Options) {
      ended = true;
      continue;
    }
    if (!ended && (word == "-h" || word == "--help")) return {Options_Asked::Help, word, 0};
    const bool option = !ended && word.size() > 1 && word[0] == '-' && !Is_Number(word);
    if (check.asked == Options_Asked::Run && option && !Taken(word, taken))
      check = {Options_Asked::Unknown, word, 0};
    if (!option && !vdl::Trimmed(word, vdl::Trim::Both).empty() && ++plain > most_arguments &&
        first_too_many.empty())
      first_too_many = word;
  }
  if (check.asked == Options_Asked::Run && !first_too_many.empty())
    check = {Options_Asked::Too_Many, first_too_many, plain};
  return check;
}

std::vector<std::string> Without_End_Of_Options(std::span<const std::string> args) {
  std::vector<std::string> plain(args.begin(), args.end());
  // Only the first marker goes; a second "--" is a plain word and stays.
  if (const auto end = std::find(plain.begin(), plain.end(), os::End_Of_Options); end != plain.end())
    plain.erase(end);
  return plain;
}

// Expects a check other than Run, since whatever is neither Help nor Too_Many is reported as an
// unknown option.
int Answer_Options(const Options_Check& check, std::string_view program, std::string_view given) {
  std::string usage(given);
  if (usage.find(End_Of_Options_Usage) == std::string::npos)
    usage += "\n" + std::string(End_Of_Options_Usage);
  if (check.asked == Options_Asked::Help) {
    Write_Lines(Standard_Output, usage);
    records::Flush_All();
    return Help_Status;
  }
  if (check.asked == Options_Asked::Too_Many)
    Write_Lines(Standard_Error, std::string(program) + ": too many arguments (" +
                                    std::to_string(check.count) + "): " + check.word + " is not taken");
  else
    Write_Lines(Standard_Error, std::string(program) + ": unknown option " + check.word);
  Write_Lines(Standard_Error, usage);
  records::Flush_All();
  return Unknown_Option_Status;
}

int Run_Console_Program(int argc, char** argv, const Console_Program& program) {
  Use_Installed_Suite_Folder();
  records::Guard_Inputs(true);
  vdl::messages::Stop_On_Read_Failures();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The check needs the arguments with "--" still in place: without it, "-x.pcr" in "-- -x.pcr"
  // would be refused as an option.
  if (const Options_Check check = Check_Options(args, {}, program.most_arguments);
      check.asked != Options_Asked::Run)
    return Answer_Options(check, program.name, program.usage);
  // A run that fails replaces none of the files it had not finished, and
  // one that ends well with a file it could not write fails.
  return vdl::messages::Report_Write_Failures(program.run(Without_End_Of_Options(args)));
}

Job_Arguments Parse_Job_Arguments(std::span<const std::string> args) {
  std::vector<std::string> words;
  // Each word is the name as given, blanks at its ends and all; one of
  // blanks alone names nothing.
  for (const std::string& a : args)
    if (!vdl::Trimmed(a, vdl::Trim::Both).empty()) words.push_back(a);
  // Places are counted after blank words are dropped, so "a.pcr", " ", "b.dat" gives b.dat as the
  // data file.
  Job_Arguments job;
  if (!words.empty()) {
    job.job = words[0];
    job.job_parts = Split_File_Name(job.job);
  }
  if (words.size() > 1) {
    job.data = words[1];
    job.data_parts = Split_File_Name(job.data);
  }
  if (words.size() > 2) job.rest.assign(words.begin() + 2, words.end());
  return job;
}

// Nothing is put between the two parts, so the folder must carry its own closing separator.
std::string Job_Code(const Job_Arguments& job) { return job.job_parts.folder + job.job_parts.code; }

}  // namespace vdl::strings
