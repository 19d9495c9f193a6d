#pragma once
// The options of a program's command line: -h and --help ask for the
// usage, and an argument beginning with "-" that the program does not take
// is refused with the usage, so that neither is taken for a file name.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/strings/files.hpp"

namespace vdl::strings {

// The exit status after the usage asked for, and after an unknown option or
// too many arguments.
inline constexpr int Help_Status = 0;
inline constexpr int Unknown_Option_Status = 2;

// For a program that takes any number of plain arguments.
inline constexpr std::size_t Any_Number_Of_Arguments = static_cast<std::size_t>(-1);

enum class Options_Asked { Run, Help, Unknown, Too_Many };

struct Options_Check {
  Options_Asked asked = Options_Asked::Run;
  std::string word;       // the unknown option, or the first argument too many
  std::size_t count = 0;  // the plain arguments given
};

// Looks through the arguments: -h or --help anywhere asks for the usage; a
// word beginning with "-" that is not one of taken (compared whole, or up
// to its "=" for a taken "-name=") is an unknown option. A lone "-" and a
// negative number ("-5", "-0.25") are no options. The first "--" ends the
// options: every word after it is plain, "-h" or "-x.pcr" too. More plain
// (non-blank, non-option) arguments than most_arguments are too many.
Options_Check Check_Options(std::span<const std::string> args, std::span<const std::string_view> taken,
                            std::size_t most_arguments = Any_Number_Of_Arguments);
inline Options_Check Check_Options(std::span<const std::string> args,
                                   std::initializer_list<std::string_view> taken = {},
                                   std::size_t most_arguments = Any_Number_Of_Arguments) {
  return Check_Options(args, std::span<const std::string_view>(taken.begin(), taken.size()), most_arguments);
}

// The arguments without the first "--" that ends the options, for a run
// that takes every word of them as plain.
std::vector<std::string> Without_End_Of_Options(std::span<const std::string> args);

// The line of a usage that says "--" ends the options, which every
// program's usage ends with (Answer_Options adds it to a usage without it).
extern const std::string_view End_Of_Options_Usage;

// Answers a check that is not Run: the usage on the standard output for
// help (Help_Status), or "<program>: unknown option <word>" (or "<program>:
// too many arguments (<count>)") and the usage on the standard error
// (Unknown_Option_Status). usage holds its lines separated by "\n".
int Answer_Options(const Options_Check& check, std::string_view program, std::string_view usage);

// A console program: its name (in its messages), its usage (the text of
// Answer_Options), the most plain arguments it takes and its run on the
// arguments, which returns the exit status.
struct Console_Program {
  std::string_view name;
  std::string_view usage;
  std::size_t most_arguments = Any_Number_Of_Arguments;
  int (*run)(const std::vector<std::string>& args) = nullptr;
};

// The main program of a console program on argv[1..argc-1]: an installed
// suite finds its data without QUANDREL, no output of the run replaces a
// file it read, a read the system fails stops the run naming the file
// (vdl/messages/sink.hpp, Stop_On_Read_Failures), and -h, --help, an
// unknown option or too many arguments get the usage (Answer_Options) instead of the run. Returns the exit
// status, after the run's outputs are closed (Report_Write_Failures): a
// run that failed replaces none of the files it had not finished, and one
// that ended well with a file it could not write ends with status 1.
int Run_Console_Program(int argc, char** argv, const Console_Program& program);

// The command line of a job program: the job's file, the file given after
// it and the words after those. Each argument is one word as the shell gave
// it, a name's blanks (at its ends too) and quotes part of it; a word of
// blanks alone is dropped.
struct Job_Arguments {
  std::string job;                // the job's file as given; empty for none
  File_Name_Parts job_parts;      // its folder, code and extension
  std::string data;               // the word after it; empty for none
  File_Name_Parts data_parts;     // its folder, code and extension
  std::vector<std::string> rest;  // the words after those
};

// The arguments of a job program taken apart. The job code is the job's
// file without its extension (Job_Code), and the files the job names are
// looked for in its folder first (Beside_Job).
Job_Arguments Parse_Job_Arguments(std::span<const std::string> args);

// The job code of the arguments: the job's file without its extension,
// "v1.2/pbso4" for "v1.2/pbso4.pcr".
std::string Job_Code(const Job_Arguments& job);

}  // namespace vdl::strings
