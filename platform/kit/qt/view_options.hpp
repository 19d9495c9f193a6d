#pragma once
// The command line of a windowed program before its view starts: -h and
// --help print its usage, an argument beginning with "-" other than the
// view options (-script=<file>, -grab=<picture>, -scripted) is refused with
// the usage, and -scripted without a script is refused (the scripted view
// has no user to wait for).
#include <string>
#include <string_view>
#include <vector>

namespace kit::qt {

// The usage lines of the view options, added to every windowed program's.
extern const std::string_view View_Options_Usage;

// -1 when the program runs; otherwise the exit status after the usage was
// printed (0 for help, 2 for a refused line). usage is the program's own
// first line or lines, separated by "\n".
int Refused_View_Options(const std::vector<std::string>& args, std::string_view program,
                         std::string_view usage);

}  // namespace kit::qt
