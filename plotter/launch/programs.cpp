// Starting programs from argument vectors.
#include "plotter/launch/programs.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/words.hpp"
#include "platform/os/os.hpp"
#include "plotter/engine/preferences.hpp"
#include "vdl/common/text.hpp"

namespace plotter::launch {

namespace {

namespace fs = std::filesystem;

// Programs are found, given their files and started here, and the outcome is shown to the user.
// Suite_Program looks in the suite folder, then in the folder given to Set_Program_Folder, then
// leaves the search to the kit, so that folder has to be set before the first lookup that needs
// it. Start_Program keeps the exit status of a waited run for Last_Status; -1 means there is none.
int last_status = -1;
std::string program_folder;

bool Is_Separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::vector<std::string> Command_Words(std::string_view command) { return kit::Command_Words(command); }

// Trailing separators go, so callers can add their own: "/opt/suite//" gives "/opt/suite". A lone
// "/" stays, as it is the root.
std::string Suite_Folder() {
  std::string folder = vdl::Trimmed(engine::Preferences().environment.suite_directory, vdl::Trim::Both);
  while (folder.size() > 1 && Is_Separator(folder.back())) folder.pop_back();
  return folder;
}

std::string Suite_Program(std::string_view name) {
  const std::string bare = vdl::Trimmed(name, vdl::Trim::Both);
  // A name that brings its folder is taken as it stands, without a search.
  for (const char c : bare)
    if (Is_Separator(c)) return bare;
  const std::string folder = Suite_Folder();
  if (!folder.empty() && !bare.empty()) {
    const fs::path in_suite = fs::path(folder) / bare;
    std::error_code ec;
    if (fs::is_regular_file(in_suite, ec)) return in_suite.string();
  }
  if (!program_folder.empty() && !bare.empty()) {
    const fs::path beside = fs::path(program_folder) / bare;
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) return beside.string();
  }
  // On PATH, or in the folder of its name of a build tree.
  return bare.empty() ? bare : kit::Suite_Program(bare);
}

void Set_Program_Folder(std::string folder) { program_folder = std::move(folder); }

std::string Bare_Name(std::string_view name) {
  // i stands one past the character tested, so the unsigned counter stops at 0 without wrapping.
  // "a/b.c" gives "b.c" and "a/" gives "".
  for (std::size_t i = name.size(); i > 0; --i)
    if (Is_Separator(name[i - 1])) return std::string(name.substr(i));
  return std::string(name);
}

std::string Without_Extension(std::string_view name) {
  // The index where the bare name begins. In "a.b/run" it is 4 and the dot is at 1, so the dot
  // belongs to the folder and nothing is cut.
  const std::size_t bare = name.size() - Bare_Name(name).size();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < bare) return std::string(name);
  return std::string(name.substr(0, dot));
}

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

void Info_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
}

std::vector<std::string> On_Files(std::vector<std::string> program_words,
                                  const std::vector<std::string>& files) {
  return os::Start_On_Files(std::move(program_words), files);
}

bool Start_Program(std::vector<std::string> argv, bool wait, bool console) {
  if (console) {
    std::vector<std::string> words = Command_Words(engine::Preferences().environment.console_prefix);
    // The prefix goes in front, so its first word becomes the program started and the one named in
    // the messages.
    argv.insert(argv.begin(), words.begin(), words.end());
  }
  // Reset before the checks, so a failed or unwaited start does not leave an older status behind.
  last_status = -1;
  if (argv.empty() || argv[0].empty()) {
    Error_Box("No program is set for this command");
    return false;
  }
  kit::WClearError();
  kit::IOsCommand(argv, wait ? kit::Process_Wait : 0);
  if (kit::WInfoError() == kit::Err_Command) {
    Error_Box("The program " + argv[0] + " could not be started");
    return false;
  }
  if (wait) {
    last_status = kit::IOsCommandStatus();
    // A status other than 0 is only reported; the result stays true because the program did start.
    if (last_status != 0)
      Info_Box("The program " + Bare_Name(argv[0]) + " ended with status " + std::to_string(last_status));
  }
  return true;
}

int Last_Status() { return last_status; }

}  // namespace plotter::launch
