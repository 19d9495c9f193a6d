/*
 * Checks the arguments in two passes: the first looks for help alone, the second stops at the
 * first bad argument. Help sends the usage to stdout; a refusal sends its reason and then the
 * usage to stderr.
 */
#include "platform/kit/qt/view_options.hpp"

#include <cstdio>

namespace kit::qt {

namespace {

constexpr int Help_Status = 0;
constexpr int Refused_Status = 2;

bool View_Option(const std::string& word) {
  return word == "-scripted" || word.rfind("-script=", 0) == 0 || word.rfind("-grab=", 0) == 0;
}

void Print_Usage(std::FILE* out, std::string_view usage) {
  // The views need not end in a zero byte, so their lengths are given as precisions.
  std::fprintf(out, "%.*s\n%.*s\n", static_cast<int>(usage.size()), usage.data(),
               static_cast<int>(View_Options_Usage.size()), View_Options_Usage.data());
}

int Refuse(std::string_view program, const std::string& why, std::string_view usage) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), why.c_str());
  Print_Usage(stderr, usage);
  return Refused_Status;
}

}  // namespace

const std::string_view View_Options_Usage =
    "view options:\n"
    "  -script=<file>   the user's acts played from a script file\n"
    "  -scripted        on the scripted view, without a window (needs -script=)\n"
    "  -grab=<picture>  the window saved as a picture at the end";

int Refused_View_Options(const std::vector<std::string>& args, std::string_view program,
                         std::string_view usage) {
  // Help wins wherever it stands: "-x --help" returns 0, not 2.
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") {
      Print_Usage(stdout, usage);
      return Help_Status;
    }
  bool scripted = false, script = false;
  for (const std::string& a : args) {
    // A lone "-" passes, as do words without a dash; "-scripted=1" is refused, since -scripted
    // must match whole.
    if (a.size() > 1 && a[0] == '-' && !View_Option(a)) return Refuse(program, "unknown option " + a, usage);
    if (a == "-script=" || a == "-grab=") return Refuse(program, a + " names no file", usage);
    scripted = scripted || a == "-scripted";
    script = script || (a.rfind("-script=", 0) == 0 && a.size() > 8);
  }
  // Tested after the loop, so that -scripted may come before its -script=.
  if (scripted && !script) return Refuse(program, "-scripted needs a script of acts (-script=<file>)", usage);
  return -1;
}

}  // namespace kit::qt
