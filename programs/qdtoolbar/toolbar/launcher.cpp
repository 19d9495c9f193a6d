// The program launcher: every start is an argument vector, run in the
// current directory.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/os.hpp"
#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace fs = std::filesystem;

namespace {

std::string program_folder;
std::vector<Launch> launches;

bool Is_Executable(const fs::path& p) { return os::Is_Executable(p.string()); }

}  // namespace

std::vector<std::string> Split_Words(std::string_view text) { return os::Command_Words(text); }

void Set_Program_Folder(std::string folder) { program_folder = std::move(folder); }

std::string Find_Program(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return Is_Executable(n) ? n : std::string();
  // A program that is not the suite's (a browser, a terminal, a viewer, the
  // desktop's opener) is the one PATH gives, never one of the suite's
  // folders or of the job's; the suite's own come from where the suite's
  // programs are, never from its data folder, which QUANDREL names.
  if (!os::Is_Suite_Program(n)) return os::Find_On_Path(n);
  if (!program_folder.empty() && Is_Executable(fs::path(program_folder) / n))
    return (fs::path(program_folder) / n).string();
  if (std::string found = os::Find_Suite_Program(n); !found.empty()) return found;
  // In the build tree each program is in a folder of its name.
  if (!program_folder.empty() && Is_Executable(fs::path(program_folder).parent_path() / n / n))
    return (fs::path(program_folder).parent_path() / n / n).string();
  return {};
}

bool Program_Available(std::string_view name) {
  const std::vector<std::string> words = Split_Words(name);
  return !words.empty() && !Find_Program(words[0]).empty();
}

std::vector<std::string> Launch_Argv(std::string_view program, const std::vector<std::string>& args,
                                     bool console, bool suite) {
  std::vector<std::string> argv;
  if (console) argv = Split_Words(Settings().console_prefix);
  // A configured command may carry its own words ("open -e"); a path in
  // quotes stays one word.
  std::vector<std::string> words = Split_Words(program);
  if (words.empty()) return {};
  const std::string found = Find_Program(words[0]);
  if (!found.empty()) words[0] = found;
  // The files after the end of the options (a program of the suite) or
  // each as "./name" (any other): no job's name is taken for an option.
  const std::vector<std::string> start = suite ? os::Suite_Start(std::move(words), args)
                                               : os::Start_On_Files(std::move(words), args);
  argv.insert(argv.end(), start.begin(), start.end());
  return argv;
}

void Launch_Program(std::string_view program, int flags, const std::vector<std::string>& args, bool console) {
  Start_Argv(Launch_Argv(program, args, console), flags);
}

void Launch_Refinement(std::string_view program, int flags, const std::vector<std::string>& args,
                       bool console) {
  Start_Argv(Launch_Argv(program, args, console, true), flags);
}

void Start_Argv(const std::vector<std::string>& argv, int flags) {
  if (argv.empty()) return;
  Launch l;
  l.argv = argv;
  os::Current_Folder(l.folder);
  l.flags = flags;
  launches.push_back(l);
  if (os::Start(argv, (flags & Launch_Wait) != 0) < 0)
    detail::Report("Error Message", "The program " + argv[0] + " could not be started: is it installed?");
}

const std::vector<Launch>& Launches() { return launches; }
void Clear_Launches() { launches.clear(); }

}  // namespace qdtoolbar::toolbar
