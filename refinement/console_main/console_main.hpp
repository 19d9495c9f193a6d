#pragma once
// The console refinement program: its command line and the main program
// with its prompts, around the run of one control file (run_job).
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/strings/command_line.hpp"

namespace qd::console_main {

// The longest command line the program accepts (the arguments joined).
inline constexpr std::size_t Max_Command_Line = 256;

// What the command line asks for.
struct Command {
  bool Empty = true;                    // no arguments: interactive use
  bool Sequential = false;              // the first word is cyc or seq
  std::string Sequential_Text;          // then the words after it
  bool Multi_Pattern = false;           // and the line holds "multi_pattern"
  std::string Job_Code;                 // without its extension
  std::string Data_File;                // data file of pattern 1 without extension
  std::string Data_Ext;                 // from its dot on, at most 6 characters; may be empty
  std::string Data_Given;               // the second word as given; empty when there is none
  std::string Log_File;                 // with ".log"; empty for none
  bool Prompt_At_End = false;           // third word "lprompt"
  int32_t Threads = 0;                  // -threads=N or -threads N; 0 when not given
  std::string Error;                    // set when the line is refused
  vdl::strings::Options_Check Options;  // -h, --help or an option the program does not take
};

// The arguments as given, each one word (blanks and quotes within it kept):
// the job code, the data file and, joined by blanks, the third word. The
// arguments joined may be at most Max_Command_Line characters long. The
// option -threads=N (or -threads N), anywhere on the line, sets the count
// of threads of the run's loops and is no word of the rest; -h, --help
// or any other word beginning with "-" (but -temp in the sequential mode)
// is answered with the usage, not taken for a file.
Command Parse_Command_Line(const std::vector<std::string>& args);

// The usage the program prints for -h, --help and an unknown option.
extern const std::string_view Usage;

// The sequential mode: one starting control file refined against a
// numbered series of data files, from the command text (the words after
// cyc or seq) or, for a blank text, from questions. Returns with the log
// file open on unit 34 and the message unit at 34; false when nothing ran
// (a name leaving the working directory, a log that cannot be opened, no
// data file of the series' names), when no file was processed or when a
// run failed.
bool Run_Sequential_Con(const std::string& text, bool multi_pattern);

// The main program; returns nothing: it always ends through the stop path,
// with status 0 only when every run and its files succeeded.
[[noreturn]] void Refinement_Main_Con(const std::vector<std::string>& args);

}  // namespace qd::console_main
