#pragma once
// The options of a program's command line: -h and --help ask for the
// usage, and an argument beginning with "-" that the program does not take
// is refused with the usage, so that neither is taken for a file name.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vdl::strings {

// The exit status after the usage asked for, and after an unknown option.
inline constexpr int Help_Status = 0;
inline constexpr int Unknown_Option_Status = 2;

enum class Options_Asked { Run, Help, Unknown };

struct Options_Check {
  Options_Asked asked = Options_Asked::Run;
  std::string word;  // the unknown option
};

// Looks through the arguments: -h or --help anywhere asks for the usage; a
// word beginning with "-" that is not one of taken (compared whole, or up
// to its "=" for a taken "-name=") is an unknown option. A lone "-" and a
// negative number ("-5", "-0.25") are no options.
Options_Check Check_Options(std::span<const std::string> args,
                            std::initializer_list<std::string_view> taken = {});

// Answers a check that is not Run: the usage on the standard output for
// help (Help_Status), or "<program>: unknown option <word>" and the usage
// on the standard error (Unknown_Option_Status). usage holds its lines
// separated by "\n".
int Answer_Options(const Options_Check& check, std::string_view program, std::string_view usage);

}  // namespace vdl::strings
