// The operating-system services of the kit: those of platform/os with the
// kit's last error, and the program start of the backend in force.
#include "platform/kit/io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/model.hpp"
#include "platform/os/os.hpp"
#include "platform/records/run_files.hpp"

namespace kit {

namespace {

namespace fs = std::filesystem;

// -1 until a program has been waited for. IOsCommand writes it on a start with Process_Wait alone,
// so a start without waiting leaves the status of the earlier waited program in place.
int last_status = -1;
// Words put in front of a console program's own: {"top"} started with Process_Console becomes
// xterm -e top. An empty vector set here starts the program with no terminal around it.
std::vector<std::string> terminal = {"xterm", "-e"};
// Start_File_Not_Read and Command_Not_Done both add here, so the two kinds cannot be told apart
// afterwards; the reasons keep the order they came in.
std::vector<std::string> start_files_not_read;

}  // namespace

void Set_Own_Folder(std::string folder) { os::Set_Own_Folder(std::move(folder)); }
std::string Own_Folder() { return os::Own_Folder(); }
std::string Find_Suite_Program(std::string_view name) { return os::Find_Suite_Program(name); }

std::vector<std::string> On_Files(std::vector<std::string> program_words,
                                  const std::vector<std::string>& files) {
  return os::Start_On_Files(std::move(program_words), files);
}

std::vector<std::string> Suite_Start(std::vector<std::string> program_words,
                                     const std::vector<std::string>& files) {
  return os::Suite_Start(std::move(program_words), files);
}

std::string Suite_Program(std::string_view name) {
  const std::string found = Find_Suite_Program(name);
  return found.empty() ? std::string(name) : found;
}

void IOsCommand(const std::vector<std::string>& argv, int flags) {
  // Returns before last_status is touched: IOsCommandStatus still answers for the earlier program,
  // and the last error alone tells of this failure.
  if (argv.empty()) {
    model::Set_Error(Err_Command);
    return;
  }
  std::vector<std::string> words = argv;
  if (flags & Process_Console) words.insert(words.begin(), terminal.begin(), terminal.end());
  const bool wait = (flags & Process_Wait) != 0;
  const int status = Active_Backend().run_program(words, wait);
  // A negative status alone is an error of the kit. A program that ran and ended with 3 sets no
  // error; after a wait the caller reads the 3 from IOsCommandStatus.
  if (status < 0) model::Set_Error(Err_Command);
  if (wait) last_status = status;
}

int IOsCommandStatus() { return last_status; }

std::string Picture_Path(std::string_view name) {
  const fs::path path(name);
  // The empty name is handed back as it is: joined to the current folder it would name that
  // folder.
  if (name.empty() || path.is_absolute()) return std::string(name);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  // The path is tidied as text, so the file need not exist and no link is followed: "../a.png" in
  // /home/u gives /home/a.png. When the current folder cannot be told, the name stays relative.
  return ec ? std::string(name) : (here / path).lexically_normal().string();
}

void Picture_Not_Written(std::string_view path, std::string_view reason) {
  WMessageBox(Buttons_OK, Icon_Stop, 1,
              "The picture could not be written to " + std::string(path) +
                  (reason.empty() ? std::string() : ": " + std::string(reason)) +
                  "; a file of that name is kept",
              "Error Message");
}

std::string Argument_File(std::string_view word) {
  // The length test keeps a lone quote from counting as both the opening and the closing one,
  // which would make size() - 2 wrap round. One pair is taken off, and a word of just two quotes
  // gives the empty name.
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
  return std::string(word);
}

std::string Unreadable_File(std::string_view file) {
  const std::string name(file);
  if (const std::string too_long = os::Path_Refusal(name); !too_long.empty())
    return "The file " + name + " cannot be read: " + too_long;
  struct stat st;
  // stat() follows links, so a link is judged by what it points to, and one that points nowhere is
  // said not to exist. Nothing is opened for these tests, since opening a pipe for reading could
  // block.
  if (::stat(name.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR
               ? "The file " + name + " does not exist"
               : "The file " + name + " cannot be read: " + records::Reason_Text(errno);
  if (S_ISDIR(st.st_mode)) return name + " is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return name + " is no regular file (a pipe or a device): it is not read";
  // access() judges by the real user and group of the process. The answer holds for this moment,
  // so the later open must still handle failure.
  if (::access(name.c_str(), R_OK) != 0)
    return "The file " + name + " cannot be read: " + records::Reason_Text(errno);
  return {};
}

void Start_File_Not_Read(std::string_view why) { start_files_not_read.emplace_back(why); }

void Command_Not_Done(std::string_view why) { start_files_not_read.emplace_back(why); }

std::vector<std::string> Start_Files_Not_Read(bool clear) {
  // Copied before the clearing, so a call with clear set hands the reasons over and leaves the
  // list empty.
  std::vector<std::string> reasons = start_files_not_read;
  if (clear) start_files_not_read.clear();
  return reasons;
}

void Set_Terminal(const std::vector<std::string>& prefix) { terminal = prefix; }
// A reference to the list itself, not a copy: a later Set_Terminal changes what its holder sees.
const std::vector<std::string>& Terminal() { return terminal; }

void Open_Document(std::string_view path) {
  if (!Active_Backend().open_document(std::string(path))) model::Set_Error(Err_Command);
}

void IOsVariable(std::string_view name, std::string& value) { value = os::Variable(name); }
std::string Home_Folder(std::string* why) { return os::Home_Folder(why); }
std::string Settings_Folder(std::string* why) { return os::Settings_Folder(why); }
std::string Folder_Text(std::string_view folder, std::string* why) { return os::Folder_Text(folder, why); }
std::string Remembered_Folder(std::string_view text) { return os::Remembered_Folder(text); }

void IOsDirName(std::string& folder) {
  if (!os::Current_Folder(folder)) model::Set_Error(Err_Dir_Change);
}

void IOsDirChange(std::string_view folder) {
  if (!os::Change_Folder(folder)) model::Set_Error(Err_Dir_Change);
}

void IOsDirMake(std::string_view folder) {
  if (!os::Make_Folder(folder)) model::Set_Error(Err_File_Op);
}

void IOsDirInfo(std::string_view folder, std::string_view pattern, std::vector<std::string>& names) {
  if (!os::List_Files(folder, pattern, names)) model::Set_Error(Err_File_Op);
}

int IOsDirCount(std::string_view folder, std::string_view pattern) {
  std::vector<std::string> names;
  // A listing that fails sets Err_File_Op, yet a count is still returned; the last error tells a
  // failure from a folder without matches.
  IOsDirInfo(folder, pattern, names);
  return static_cast<int>(names.size());
}

void IOsCopyFile(std::string_view from, std::string_view to) {
  // Through a temporary, as every rewrite: the file replaced keeps its
  // mode and its access rules.
  if (!records::Copy_File(from, to)) model::Set_Error(Err_File_Op);
}

void IOsDeleteFile(std::string_view file) {
  std::error_code ec;
  // remove() gives false for a file that was not there without filling ec, so deleting a missing
  // file sets Err_File_Op too. It also removes an empty folder.
  if (!fs::remove(fs::path(file), ec)) model::Set_Error(Err_File_Op);
}

void IOsWait(int hundredths) {
  constexpr int Milliseconds_A_Hundredth = 10;
  // The pause entry is tested here because Set_Backend does not fill it from the headless backend;
  // without one the call returns at once. 50 hundredths are passed as 500 milliseconds.
  if (hundredths > 0 && Active_Backend().pause) Active_Backend().pause(hundredths * Milliseconds_A_Hundredth);
}

std::string IOsSystemName() { return os::System_Name(); }
char IOsPathSeparator() { return os::Path_Separator(); }

void WHelpFile(std::string_view file) {
  fs::path path{std::string(file)};
  std::string ext = path.extension().string();
  // The unsigned char matters: tolower is undefined for negative values. Only this copy of the
  // extension is lowered, so "Guide.CHM" becomes "Guide.html" with its stem's case kept.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".chm") path.replace_extension(".html");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    model::Set_Error(Err_No_Help);
    WMessageBox(Buttons_OK, Icon_Exclamation, 1, "Help file not found: " + path.string(), "Help");
    return;
  }
  // Cleared first, so that an Err_Command found below comes from this Open_Document and not from
  // an earlier call.
  WClearError();
  Open_Document(path.string());
  if (WInfoError() == Err_Command) {
    // Replaces Err_Command, so a caller tests one code whether the file or the browser was
    // missing.
    model::Set_Error(Err_No_Help);
    WMessageBox(Buttons_OK, Icon_Exclamation, 1,
                "No browser could be started for the help file " + path.string() + ": is xdg-open installed?",
                "Help");
  }
}

std::string Suite_Page(std::string_view page) { return os::Suite_Page(page); }

void WHelpSuitePage(std::string_view page) {
  const std::string file = Suite_Page(page);
  // A path given back need not exist, as under a folder named by QUANDREL; WHelpFile then reports
  // the missing file itself.
  if (!file.empty()) {
    WHelpFile(file);
    return;
  }
  model::Set_Error(Err_No_Help);
  WMessageBox(Buttons_OK, Icon_Exclamation, 1,
              "Help file not found: QUANDREL is not set, and no data folder above the program holds " +
                  std::string(page) + " (set QUANDREL to the suite's data folder)",
              "Help");
}

}  // namespace kit
