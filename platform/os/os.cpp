// Process starts with posix_spawn, the environment and folders on
// std::filesystem.
#include "platform/os/os.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace os {

namespace {

namespace fs = std::filesystem;

// A plain function pointer with Spawn as its first value, so Start has a routine to call even when
// none was ever set.
Start_Routine start_routine = Spawn;
// While this is empty, Own_Folder asks the system where the running program is.
std::string own_folder_set;
std::vector<pid_t> started;  // children not waited for, reaped later

// Called at the head of every Spawn, so ended children do not pile up as zombies. With WNOHANG,
// waitpid gives 0 for a child still running, which stays in the list. The child's id means it was
// reaped now, and -1 that there is nothing to wait for; both drop the entry.
void Reap_Started() {
  std::erase_if(started, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace

int Spawn(const std::vector<std::string>& argv, bool wait) {
  Reap_Started();
  if (argv.empty()) return -1;
  std::vector<char*> words;
  // The pointers borrow the text of argv, which outlives the call. posix_spawn takes char* const[]
  // and leaves the text unchanged, hence the const_cast.
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  // The argument vector of a new program ends with a null pointer, not with a count.
  words.push_back(nullptr);
  // The program itself is found here, never by the system's search of
  // PATH, which takes an empty or relative entry for the current folder.
  const std::string program = Find_On_Path(argv[0]);
  // Nothing has been started yet, so a program not found on PATH gives -1 without a child. A name
  // with a "/" comes back from Find_On_Path unchecked, and it is the start itself that then fails.
  if (program.empty()) return -1;
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int started_ok = posix_spawn(&pid, program.c_str(), &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and 0 for success; it does not report through
  // errno.
  if (started_ok != 0) return -1;
  if (!wait) {
    // Nobody waits for this child here, so its id is kept for Reap_Started at a later Spawn.
    started.push_back(pid);
    return 0;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program that could not be run after the fork exits 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Set_Start_Routine(Start_Routine routine) { start_routine = routine ? routine : Spawn; }

int Start(const std::vector<std::string>& argv, bool wait) { return start_routine(argv, wait); }

std::vector<std::string> Suite_Start(std::vector<std::string> program_and_options,
                                     const std::vector<std::string>& files) {
  // An empty program stays an empty vector, even with files given. Otherwise "--" would become the
  // program's name. Spawn answers an empty vector with -1.
  if (program_and_options.empty()) return {};
  // The mark goes in only when files follow: {"redux", "-v"} with {"-x.pcr"} gives redux -v --
  // -x.pcr, and without files it stays redux -v.
  if (!files.empty()) program_and_options.emplace_back(End_Of_Options);
  program_and_options.insert(program_and_options.end(), files.begin(), files.end());
  return program_and_options;
}

std::string File_Argument(std::string_view name) {
  // An empty name stays empty, as "./" would name the current folder. A name beginning with "/" or
  // "." cannot begin with "-", so it needs no prefix; "-x.pcr" becomes "./-x.pcr".
  if (name.empty() || name.front() == '/' || name.front() == '.') return std::string(name);
  return "./" + std::string(name);
}

std::vector<std::string> Outside_Start(std::vector<std::string> program_words,
                                       const std::vector<std::string>& files) {
  if (program_words.empty()) return {};
  for (const std::string& f : files) program_words.push_back(File_Argument(f));
  return program_words;
}

namespace {

// The folder QUANDREL names, without the blanks around it and the
// separators after it; empty when it is unset.
std::string Suite_Variable() {
  std::string suite = Variable("QUANDREL");
  while (!suite.empty() && (suite.back() == ' ' || suite.back() == '/')) suite.pop_back();
  while (!suite.empty() && suite.front() == ' ') suite.erase(suite.begin());
  return suite;
}

}  // namespace

// The list decides how Start_On_Files passes files: a program named here gets "--" before them,
// any other gets "./" names. The search is linear, so the order of the names does not matter.
const std::vector<std::string_view>& Suite_Program_Names() {
  static const std::vector<std::string_view> names = {
      "absentia", "densyn",        "gmodalis",  "gredux",   "grupolin", "gyranto",  "importa",
      "laminar",  "mapdens",       "modalis",   "nanopair", "nkadix",   "orbicon",  "orbilat",
      "qd2k",     "qd_studio",     "qdtoolbar", "redux",    "rigidize", "runfetch", "sigilor",
      "simugram", "spectrel-2006", "thermion",  "valenz",   "wavefind", "wqd2k"};
  return names;
}

bool Is_Suite_Program(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  // Only the part after the last "/" is compared, and exactly: "/opt/bin/redux" gives "redux" and
  // is found, while a path ending in "/" gives an empty name and is not.
  const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
  const auto& names = Suite_Program_Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> Start_On_Files(std::vector<std::string> program_words,
                                        const std::vector<std::string>& files) {
  if (program_words.empty()) return {};
  // The test reads the first word before either branch moves the vector away, and only one branch
  // runs.
  return Is_Suite_Program(program_words.front()) ? Suite_Start(std::move(program_words), files)
                                                 : Outside_Start(std::move(program_words), files);
}

std::string Suite_Page(std::string_view page) {
  // With the variable set, the path is put together without looking whether the page exists; the
  // search below is not tried as a second choice.
  if (const std::string suite = Suite_Variable(); !suite.empty()) return suite + "/" + std::string(page);
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // Climbs from the program's folder to the root, nearest first. For /opt/q/bin/redux it looks
  // under /opt/q/bin, then /opt/q, then /opt, then /, each time in data before
  // share/quandrel/data.
  for (fs::path p = program.parent_path(); !p.empty(); p = p.parent_path()) {
    for (const fs::path& candidate : {p / "data" / page, p / "share" / "quandrel" / "data" / page})
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
    // The parent of "/" is "/" itself, so without this the loop would not end.
    if (p == p.parent_path()) break;
  }
  return {};
}

std::string Suite_Folder_Holding(std::string_view sub) {
  if (const std::string suite = Suite_Variable(); !suite.empty()) return suite + "/";
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // Without the program's path there is nothing to climb from, so a fixed folder is given; the
  // result must not be empty.
  if (ec) return "/usr/share/quandrel/data/";
  // The same climb as in Suite_Page, but a data folder counts only when it holds sub, so a nearer
  // data folder of something else is passed over.
  for (fs::path p = program.parent_path(); !p.empty(); p = p.parent_path()) {
    for (const fs::path& candidate : {p / "data", p / "share" / "quandrel" / "data"})
      if (fs::is_directory(candidate / sub, ec)) return candidate.string() + "/";
    if (p == p.parent_path()) break;
  }
  // Two steps up from the program: /opt/q/bin/redux gives /opt/q/share/quandrel/data/. Nothing
  // here checks that it exists.
  return (program.parent_path().parent_path() / "share" / "quandrel" / "data").string() + "/";
}

std::vector<std::string> Command_Words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // in_word is kept apart from the text of the word so that "" yields an empty word, while a run
  // of several blanks yields none.
  bool quoted = false, in_word = false;
  for (const char c : command) {
    // A quote only switches the state and may stand inside a word: a"b c"d gives the one word ab
    // cd. There is no escape for a quote, and only the blank separates; a tab is part of its word.
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // The last word has no blank after it. A quote left open ends here too, its word running to the
  // end of the command.
  if (in_word) words.push_back(word);
  return words;
}

std::string Variable(std::string_view name) {
  // The view need not end with a null character, which getenv needs, hence the copy.
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

namespace {

// The links followed on the way to a folder at most, as the system allows.
constexpr int Most_Links = 40;

// The folder of the path from the folder at (an O_PATH descriptor, or one
// of the root for an absolute path), each part opened as it is: a link is
// followed only when this user or the superuser owns it.
int Walk_Folder(int at, const fs::path& path, int links, std::string& why) {
  // The walk owns its own descriptor from the start, a duplicate of at for a relative path. It can
  // then close here at each step while the caller keeps at.
  int here = path.is_absolute() ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                : ::fcntl(at, F_DUPFD_CLOEXEC, 0);
  if (here < 0) return -1;
  // Closes whichever folder the walk has reached, as here is taken by reference. The error is
  // passed by value and set after the close, which could change errno.
  const auto fail = [&here](int e) {
    ::close(here);
    errno = e;
    return -1;
  };
  for (const fs::path& part : path.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    // O_NOFOLLOW with O_PATH opens a link itself rather than its target. Its owner and its text
    // are then read from this one descriptor, so a link swapped under the name in between is not
    // followed.
    const int next = ::openat(here, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return fail(errno);
    struct stat st;
    if (::fstat(next, &st) != 0) {
      const int e = errno;
      ::close(next);
      return fail(e);
    }
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      // An empty name makes readlinkat read the link the descriptor stands for. The value -2 marks
      // a foreign owner, apart from the -1 of a failed read.
      const ssize_t n = st.st_uid == ::geteuid() || st.st_uid == 0
                            ? ::readlinkat(next, "", target, sizeof target)
                            : -2;
      ::close(next);
      if (n == -2) {
        why = "the folder is reached through the link " + name +
              " of another user, who may point it anywhere";
        return fail(EPERM);
      }
      // readlinkat cuts a long target without an error and adds no null character, so a full
      // buffer counts as too long.
      if (n < 0 || n >= static_cast<ssize_t>(sizeof target)) return fail(n < 0 ? errno : ENAMETOOLONG);
      // links is the depth of links within links. A link that names itself goes one level deeper
      // each time and ends here with ELOOP at depth 40.
      if (links >= Most_Links) return fail(ELOOP);
      // The target is walked from the folder that holds the link, as a relative target is meant,
      // and its own parts pass the same owner check. The result replaces here, and the rest of the
      // path goes on from it.
      const int to = Walk_Folder(here, fs::path(std::string(target, static_cast<std::size_t>(n))), links + 1,
                                 why);
      if (to < 0) return fail(errno);
      ::close(here);
      here = to;
      continue;
    }
    // Each part must be a folder, the last one too, so a path to a plain file fails with ENOTDIR.
    if (!S_ISDIR(st.st_mode)) {
      ::close(next);
      return fail(ENOTDIR);
    }
    ::close(here);
    here = next;
  }
  return here;
}

// The folders Current_Folder named, each held by the name it gave.
std::mutex& Held_Folders_Lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, int>& Held_Folders() {
  // Made with new and not destroyed at exit, so code that runs late in the program's end can still
  // use it.
  static auto* held = new std::map<std::string, int>;
  return *held;
}

}  // namespace

int Open_Folder(std::string_view folder, std::string* why) {
  std::string reason;
  const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (here < 0) return -1;
  const int fd = Walk_Folder(here, fs::path(std::string(folder)), 0, reason);
  // Saved before the close below, which may change errno.
  const int e = errno;
  ::close(here);
  // The reason of a refused link goes before the system's general text, as it names the link.
  if (fd < 0 && why) *why = reason.empty() ? std::string(std::strerror(e)) : reason;
  errno = fd < 0 && !reason.empty() ? EPERM : e;
  return fd;
}

// Besides giving the name, a successful call changes the held folders, which Change_Folder looks
// in first. Each new name keeps one descriptor open for the rest of the run.
bool Current_Folder(std::string& folder) {
  // The system's own answer: the C library's getcwd, refused, walks up
  // through every folder above to spell a path the system would not take.
  std::string path(Longest_Path + 1, '\0');
  const long length = ::syscall(SYS_getcwd, path.data(), path.size());
  // The call counts the ending null character, so even "/" gives 2. On failure the length is -1
  // and errno is already set.
  if (length <= 1 || path[0] != '/') {
    // Unreachable from this root ("(unreachable)/..."): none.
    if (length > 0) errno = ENOENT;
    folder.clear();
    return false;
  }
  // Drops the ending null character: "/tmp" comes back with length 5 and is cut to 4.
  path.resize(static_cast<std::size_t>(length - 1));
  folder = std::move(path);
  // The current folder is the one of that name from now on (one made again
  // under the name since it was last held replaces it).
  const int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  // The name is known even when the folder cannot be held; Change_Folder then goes by the name
  // alone.
  if (fd < 0) return true;
  const std::lock_guard<std::mutex> hold(Held_Folders_Lock());
  auto& held = Held_Folders();
  // The descriptor held before under this name is closed first, or it would leak when overwritten.
  if (const auto it = held.find(folder); it != held.end()) ::close(it->second);
  held[folder] = fd;
  return true;
}

std::string Path_Refusal(std::string_view name) {
  const std::string why = "its path from the root is longer than the " + std::to_string(Longest_Path) +
                          " characters the system takes";
  if (name.empty()) return {};
  if (name.front() == '/') return name.size() > Longest_Path ? why : std::string();
  std::string here;
  // Only a current folder too long to name is a refusal here; after any other failure the length
  // cannot be judged and the answer is empty.
  if (!Current_Folder(here)) return errno == ENAMETOOLONG ? why : std::string();
  // As the suite keeps it: "." and ".." taken out.
  const std::size_t length = (fs::path(here) / fs::path(name)).lexically_normal().native().size();
  return length > Longest_Path ? why : std::string();
}

bool Change_Folder(std::string_view folder) {
  {
    const std::lock_guard<std::mutex> hold(Held_Folders_Lock());
    const auto it = Held_Folders().find(std::string(folder));
    // One removed since is no folder to go back to.
    struct stat st;
    // A removed folder can still be open but has no links left, so it is passed over and the name
    // is opened afresh below. Names are compared as text: "/a/" does not find a folder held as
    // "/a".
    if (it != Held_Folders().end() && ::fstat(it->second, &st) == 0 && st.st_nlink > 0)
      return ::fchdir(it->second) == 0;
  }
  const int fd = Open_Folder(folder);
  if (fd < 0) return false;
  const bool changed = ::fchdir(fd) == 0;
  ::close(fd);
  return changed;
}

bool Make_Folder(std::string_view folder) {
  std::error_code ec;
  // A folder that already exists is no error, so the result is then true.
  fs::create_directories(fs::path(folder), ec);
  return !ec;
}

// Compares byte by byte, with case: "?" stands for one byte, so a letter of two bytes in UTF-8
// needs two. "*" also matches a leading dot, unlike in a shell.
bool Matches(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    // Tries each length for the star, from nothing to the whole name. For "a.txt" against "*.txt",
    // i = 0 fails on the dot, and i = 1 leaves ".txt", which matches.
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (Matches(name.substr(i), pattern.substr(1))) return true;
    return false;
  }
  if (name.empty()) return false;
  return (pattern[0] == '?' || pattern[0] == name[0]) && Matches(name.substr(1), pattern.substr(1));
}

bool List_Files(std::string_view folder, std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  // The increment sets ec anew, so trouble with a single file does not end the list. Only a
  // failure to open or read the folder does, and the names found until then stay in names.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && Matches(name, pattern)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return !ec;
}

bool Is_Executable(const std::string& path) {
  std::error_code ec;
  // The check for a regular file is needed because X_OK on a folder means it may be entered.
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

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
  // A path is checked here, unlike in Find_On_Path, and is not searched for elsewhere.
  if (n.find('/') != std::string::npos) return Is_Executable(n) ? n : std::string();
  const std::string own = Own_Folder();
  if (!own.empty() && Is_Executable((fs::path(own) / n).string())) return (fs::path(own) / n).string();
  if (std::string on_path = Find_On_Path(n); !on_path.empty()) return on_path;
  // The build tree keeps each program in a folder of its name.
  const fs::path in_tree = fs::path(own).parent_path() / n / n;
  // With own empty the path would be relative to the current folder, so it is not tried.
  if (!own.empty() && Is_Executable(in_tree.string())) return in_tree.string();
  return {};
}

std::string Find_On_Path(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return n;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    // For PATH ":/usr/bin:." the entries are an empty one, "/usr/bin" and "."; only the second is
    // absolute and looked in. At the last entry colon is npos, and substr takes all that is left.
    const fs::path dir(std::string(rest.substr(0, colon)));
    if (dir.is_absolute() && Is_Executable((dir / n).string())) return (dir / n).string();
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

std::string System_Name() { return "LIN"; }
char Path_Separator() { return '/'; }

namespace {

// The system's reason in lower case ("permission denied").
std::string Reason(int error) {
  std::string reason = std::strerror(error);
  // tolower is defined for unsigned char values only, so a char that may be negative is converted
  // first.
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// A folder's name as a message shows it on one line: a control character
// as "?", a name of hundreds of characters by its start and its length.
std::string Shown(std::string_view name) {
  constexpr std::size_t Most_Shown = 80;
  std::string shown;
  for (const char c : name.substr(0, Most_Shown))
    shown += std::iscntrl(static_cast<unsigned char>(c)) != 0 ? '?' : c;
  if (name.size() > Most_Shown) shown += "... (" + std::to_string(name.size()) + " characters)";
  return shown;
}

bool Has_Control_Character(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
}

// The process of a work folder's name, 0 when the name is no work
// folder's ("." + program + "-" + digits + the mark, then "." and six
// letters or digits; a folder of an earlier version ends at the mark).
pid_t Work_Folder_Process(const std::string& name) {
  constexpr std::size_t Tail = 7;
  // mark is where the mark would begin if the name ended with it. For
  // ".redux-4711.quandrel-work.a1B2c3", 32 characters, that is 18; the ending of 7 is then
  // recognised and mark becomes 11.
  std::size_t mark = name.size() >= Work_Folder_Mark.size() ? name.size() - Work_Folder_Mark.size() : 0;
  if (name.size() > Work_Folder_Mark.size() + Tail && name[name.size() - Tail] == '.' &&
      std::all_of(name.end() - Tail + 1, name.end(),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    mark -= Tail;
  if (mark <= 2 || name[0] != '.' || name.compare(mark, Work_Folder_Mark.size(), Work_Folder_Mark) != 0)
    return 0;
  const std::string head = name.substr(0, mark);
  // The last dash is taken, as a program's name may hold one itself: ".spectrel-2006-4711" gives
  // 4711.
  const std::size_t dash = head.rfind('-');
  if (dash == std::string::npos || dash + 1 >= head.size() || dash < 2) return 0;
  pid_t pid = 0;
  for (std::size_t k = dash + 1; k < head.size(); ++k) {
    // Tested before the next digit is added, so the number has at most nine digits beyond leading
    // zeros and cannot overflow pid_t.
    if (head[k] < '0' || head[k] > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (head[k] - '0');
  }
  return pid;
}

// Removes in dir the work folders of processes that are gone.
void Remove_Dead_Work_Folders(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t pid = Work_Folder_Process(it->path().filename().string());
    struct stat st;
    // lstat looks at the entry itself, so a link to a folder is passed over rather than followed
    // into removal.
    if (pid <= 0 || pid == ::getpid() || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid())
      continue;
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves it gone;
    // EPERM means it runs under another user.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
    // A separate error code, so that a folder that cannot be removed does not end the loop through
    // ec.
    std::error_code removed;
    fs::remove_all(it->path(), removed);
  }
}

}  // namespace

std::string Temporary_Folder(std::string* why) {
  const char* set = std::getenv("TMPDIR");
  const bool given = set != nullptr && *set != '\0';
  const std::string dir = given ? set : "/tmp";
  const auto refused = [&](const std::string& reason) {
    if (why)
      *why = "the temporary folder " + Shown(dir) + (given ? " (TMPDIR)" : "") + " cannot be used: " + reason;
    return std::string();
  };
  if (Has_Control_Character(dir)) return refused("its name holds a control character (a line end or a tab)");
  // dir[0] exists, as an empty TMPDIR has already given way to /tmp.
  if (dir[0] != '/') return refused("its name is not absolute");
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return refused(Reason(errno));
  if (!S_ISDIR(st.st_mode)) return refused("it is no folder");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return refused(Reason(errno));
  return dir;
}

std::string Make_Work_Folder(std::string_view program, std::string* why) {
  const std::string dir = Temporary_Folder(why);
  if (dir.empty()) {
    // Temporary_Folder has already written its reason into *why, and this puts the outcome before
    // it.
    if (why) *why = "no work folder can be made: " + *why;
    return {};
  }
  // The folder is read for dead runs' folders once a run.
  static bool looked = false;
  if (!looked) Remove_Dead_Work_Folders(dir);
  looked = true;
  const std::string pattern = (fs::path(dir) /
                               ("." + std::string(program) + "-" + std::to_string(::getpid()) +
                                std::string(Work_Folder_Mark) + ".XXXXXX"))
                                  .string();
  // mkdtemp writes the six characters over the X's in place, so it needs a buffer it may change,
  // ended with a null character.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const auto refused = [&](const std::string& reason) {
    if (why) *why = "no work folder can be made in the temporary folder " + Shown(dir) + ": " + reason;
    return std::string();
  };
  if (::mkdtemp(name.data()) == nullptr) return refused(Reason(errno));
  // Made here, and still the folder made: a folder of this user's alone.
  const int fd = ::open(name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  // Checked on the open descriptor, with O_NOFOLLOW refusing a link put in its place. The mask 077
  // takes the group's and others' rights, so 0700 passes and 0750 does not.
  const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  if (fd >= 0) ::close(fd);
  if (!own) return refused("the folder made is not this user's alone");
  return name.data();
}

void Remove_Work_Folder(const std::string& folder) {
  // Only a folder whose name carries this process's id is removed, so a forked child does not
  // delete its parent's. A path ending in "/" has an empty last part and is left alone.
  if (folder.empty() || Work_Folder_Process(fs::path(folder).filename().string()) != ::getpid()) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

std::string Home_Folder(std::string* why) {
  const char* set = std::getenv("HOME");
  std::string home = set != nullptr ? set : "";
  const std::size_t b = home.find_first_not_of(' ');
  // For "  /home/u ", b is 2 and the last non-blank is at 8, so 7 characters are kept: "/home/u".
  home = b == std::string::npos ? std::string() : home.substr(b, home.find_last_not_of(' ') - b + 1);
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  std::string reason;
  struct stat st;
  // The order matters: home[0] is read only once home is known not to be empty, and stat runs only
  // on an absolute name.
  if (set == nullptr)
    reason = "HOME is not set";
  else if (home.empty())
    reason = "HOME is empty";
  else if (Has_Control_Character(home) || home[0] != '/')
    reason = "HOME (" + Shown(home) + ") is no absolute folder name";
  else if (::stat(home.c_str(), &st) != 0)
    reason = "HOME (" + Shown(home) + "): " + Reason(errno);
  else if (!S_ISDIR(st.st_mode))
    reason = "HOME (" + Shown(home) + ") is no folder";
  if (reason.empty()) return home;
  reason += ": there is no settings folder, and the settings are kept for this session only";
  if (why) *why = reason;
  // *why is filled at each refusal, but the standard error gets only the first one of the run.
  static bool said = false;
  if (!said) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason.c_str());
  said = true;
  return {};
}

std::string Settings_Folder(std::string* why) {
  const std::string home = Home_Folder(why);
  // For a home of "/" the slash is left out, giving "/.qds" and not "//.qds".
  return home.empty() ? std::string() : (home == "/" ? "" : home) + "/.qds";
}

std::string Folder_Text(std::string_view folder, std::string* why) {
  if (Has_Control_Character(folder)) {
    if (why)
      *why = "The folder " + Shown(folder) +
             " is not remembered (its name holds a line break or another control character)";
    return {};
  }
  if (folder.empty()) return {};
  // These are the names Remembered_Folder would otherwise change by trimming blanks or taking off
  // quotes. A name that itself stands in quotes gets a second pair, and only that pair is taken
  // off again.
  const bool quoted = folder.front() == ' ' || folder.back() == ' ' || folder.front() == '"';
  return quoted ? "\"" + std::string(folder) + "\"" : std::string(folder);
}

std::string Remembered_Folder(std::string_view text) {
  // The carriage return goes first, as it would otherwise hide the blanks and the closing quote
  // before it.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  text = text.substr(b, text.find_last_not_of(' ') - b + 1);
  // Quotes come off after the trimming, so blanks inside them survive: "/a " in quotes gives the
  // folder with its blank. A lone quote is shorter than 2 and stays.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

}  // namespace os
