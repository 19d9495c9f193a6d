// The operating-system services of the kit, on std::filesystem and the
// program start of the backend in force.
#include "platform/kit/io.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/model.hpp"

namespace kit {

namespace {

namespace fs = std::filesystem;

int last_status = -1;
std::vector<std::string> terminal = {"xterm", "-e"};

bool Matches(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (Matches(name.substr(i), pattern.substr(1))) return true;
    return false;
  }
  if (name.empty()) return false;
  return (pattern[0] == '?' || pattern[0] == name[0]) && Matches(name.substr(1), pattern.substr(1));
}

void Fail_If(const std::error_code& ec, int code) {
  if (ec) model::Set_Error(code);
}

bool Is_Executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::string own_folder_set;

}  // namespace

void Set_Own_Folder(std::string folder) { own_folder_set = std::move(folder); }

std::string Own_Folder() {
  if (!own_folder_set.empty()) return own_folder_set;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string Find_Suite_Program(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return Is_Executable(n) ? n : std::string();
  const std::string own = Own_Folder();
  if (!own.empty() && Is_Executable(fs::path(own) / n)) return (fs::path(own) / n).string();
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && Is_Executable(fs::path(dir) / n)) return (fs::path(dir) / n).string();
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // The build tree keeps each program in a folder of its name.
  if (!own.empty() && Is_Executable(fs::path(own).parent_path() / n / n))
    return (fs::path(own).parent_path() / n / n).string();
  return {};
}

std::string Suite_Program(std::string_view name) {
  const std::string found = Find_Suite_Program(name);
  return found.empty() ? std::string(name) : found;
}

void IOsCommand(const std::vector<std::string>& argv, int flags) {
  if (argv.empty()) {
    model::Set_Error(Err_Command);
    return;
  }
  std::vector<std::string> words = argv;
  if (flags & Process_Console) words.insert(words.begin(), terminal.begin(), terminal.end());
  const bool wait = (flags & Process_Wait) != 0;
  const int status = Active_Backend().run_program(words, wait);
  if (status < 0) model::Set_Error(Err_Command);
  if (wait) last_status = status;
}

int IOsCommandStatus() { return last_status; }

void Set_Terminal(const std::vector<std::string>& prefix) { terminal = prefix; }
const std::vector<std::string>& Terminal() { return terminal; }

void Open_Document(std::string_view path) {
  if (!Active_Backend().open_document(std::string(path))) model::Set_Error(Err_Command);
}

void IOsVariable(std::string_view name, std::string& value) {
  const char* v = std::getenv(std::string(name).c_str());
  value = v ? v : "";
}

void IOsDirName(std::string& folder) {
  std::error_code ec;
  folder = fs::current_path(ec).string();
  Fail_If(ec, Err_Dir_Change);
}

void IOsDirChange(std::string_view folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::path(folder), ec)) {
    model::Set_Error(Err_Dir_Change);
    return;
  }
  fs::current_path(fs::path(folder), ec);
  Fail_If(ec, Err_Dir_Change);
}

void IOsDirMake(std::string_view folder) {
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  Fail_If(ec, Err_File_Op);
}

void IOsDirInfo(std::string_view folder, std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && Matches(name, pattern)) names.push_back(name);
  }
  Fail_If(ec, Err_File_Op);
  std::sort(names.begin(), names.end());
}

int IOsDirCount(std::string_view folder, std::string_view pattern) {
  std::vector<std::string> names;
  IOsDirInfo(folder, pattern, names);
  return static_cast<int>(names.size());
}

void IOsCopyFile(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::overwrite_existing, ec);
  Fail_If(ec, Err_File_Op);
}

void IOsDeleteFile(std::string_view file) {
  std::error_code ec;
  if (!fs::remove(fs::path(file), ec)) model::Set_Error(Err_File_Op);
}

void IOsWait(int hundredths) {
  constexpr int Milliseconds_A_Hundredth = 10;
  if (hundredths > 0 && Active_Backend().pause) Active_Backend().pause(hundredths * Milliseconds_A_Hundredth);
}

std::string IOsSystemName() { return "LIN"; }
char IOsPathSeparator() { return '/'; }

void WHelpFile(std::string_view file) {
  fs::path path{std::string(file)};
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".chm") path.replace_extension(".html");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    model::Set_Error(Err_No_Help);
    WMessageBox(Buttons_OK, Icon_Exclamation, 1, "Help file not found: " + path.string(), "Help");
    return;
  }
  WClearError();
  Open_Document(path.string());
  if (WInfoError() == Err_Command) {
    model::Set_Error(Err_No_Help);
    WMessageBox(Buttons_OK, Icon_Exclamation, 1,
                "No browser could be started for the help file " + path.string() + ": is xdg-open installed?",
                "Help");
  }
}

}  // namespace kit
