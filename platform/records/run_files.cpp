// The files of a run, each told by the file it is, and the temporaries of
// its outputs. A temporary is held by a lock on its open file, which the
// system drops when the process ends, killed or not: a temporary that no
// process holds is one a killed run left.
#include "platform/records/run_files.hpp"

#include "platform/os/os.hpp"
#include "platform/records/access_rules.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <cctype>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

namespace records {

File_Identity Identity_Of(const struct stat& st) {
  File_Identity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  return id;
}

namespace {

namespace fs = std::filesystem;

// A file of the run: the name it was given, where that name leads
// (absolute, "." and ".." taken out, symbolic links followed as far as
// they exist) and, for a file that exists, its device and inode, with the
// time of its last change of state: a file made later that the system
// gives the inode of a removed input is no input.
struct Run_File {
  std::string name;
  std::string spelled;   // absolute and lexically normal, links not followed
  std::string resolved;  // links followed
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed {};
  File_Identity content;  // its size and last change of content with the rest
  // An output: the output of another name refused for being this file,
  // which this one then does not replace either.
  std::string clash;
  // An output whose name, when it was noted, was a symbolic link or a file
  // (of other names, or one a link of another output's name may lead to),
  // which another output may name too: the name itself then (lstat), and
  // while its replacement stands, a second name of what was there, to be
  // put back should another output of the run prove to be this file.
  bool shared = false;
  dev_t name_device = 0;
  ino_t name_inode = 0;
  std::string aside;    // its name in the output's folder
  int aside_dir = -1;   // that folder
  int aside_hold = -1;  // held as a temporary is (a link itself is never taken for a dead one)
};

// The name as given, blanks at its ends and all, as an open takes it
// (blanks alone name no file).
std::string Given_Name(std::string_view file) {
  return file.find_first_not_of(' ') == std::string_view::npos ? std::string() : std::string(file);
}

Run_File File_Of(const std::string& name) {
  Run_File f;
  f.name = name;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(name), ec);
  f.spelled = absolute.lexically_normal().string();
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  f.resolved = ec ? f.spelled : resolved.string();
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    f.exists = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.changed = st.st_ctim;
    f.content = Identity_Of(st);
  }
  return f;
}

// An input is the file when the name leads to where it was read, or when
// the file is the one that was read, not changed since.
bool Is_Input(const Run_File& in, const Run_File& f) {
  return in.resolved == f.resolved ||
         (f.exists && in.device == f.device && in.inode == f.inode && in.changed.tv_sec == f.changed.tv_sec &&
          in.changed.tv_nsec == f.changed.tv_nsec);
}

// An output is the file when the name leads to it, when both are one file
// now (the output as its name finds it today), or, for an output whose
// name was shared (a link, a file of other names), when the file is the
// one its name led to when it was noted, replaced since or not.
bool Is_Output(const Run_File& out, const Run_File& f) {
  if (out.resolved == f.resolved) return true;
  if (!f.exists) return false;
  if (out.shared && out.exists && out.device == f.device && out.inode == f.inode) return true;
  struct stat st;
  return ::stat(out.resolved.c_str(), &st) == 0 && st.st_dev == f.device && st.st_ino == f.inode;
}

std::mutex& Files_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<Run_File>& Inputs() {
  static std::vector<Run_File> inputs;
  return inputs;
}
std::vector<Run_File>& Outputs() {
  static std::vector<Run_File> outputs;
  return outputs;
}
// The inputs the run rewrites on purpose (Forget_Input), as it read them.
std::vector<Run_File>& Rewritten() {
  static std::vector<Run_File> rewritten;
  return rewritten;
}

std::atomic<bool> Guarded{false};
std::atomic<Read_Failure_Stop> Read_Stop{nullptr};

// The six characters a temporary's name ends with after its mark.
constexpr std::size_t Temporary_Tail = 6;

// The temporaries found in each folder read so far, by the output each is
// for; those removed or found alive are taken off.
std::mutex& Folders_Lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::multimap<std::string, std::string>>& Folders_Read() {
  static std::map<std::string, std::multimap<std::string, std::string>> folders;
  return folders;
}

// The temporaries of the folder (by their names there), by the output
// each is for.
std::multimap<std::string, std::string> Temporaries_In(int dir) {
  std::multimap<std::string, std::string> found;
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return found;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const std::string output = Output_Of_Temporary(name);
    if (!output.empty()) found.emplace(output, name);
  }
  ::closedir(d);
  return found;
}

// The folders a guarded run opened, by the working folder (its device and
// inode) and the folder's name as spelled, each opened once.
std::mutex& Run_Folders_Lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, int>& Run_Folders() {
  static auto* folders = new std::map<std::string, int>;
  return *folders;
}

void Close_Run_Folders() {
  const std::lock_guard<std::mutex> hold(Run_Folders_Lock());
  for (auto& [key, fd] : Run_Folders()) ::close(fd);
  Run_Folders().clear();
}

}  // namespace

int Open_Folder_Of(std::string_view file, std::string& leaf, std::string* why) {
  const fs::path p = fs::path(Given_Name(file));
  leaf = p.filename().string();
  const fs::path folder = p.parent_path().lexically_normal();
  std::string reason;
  const auto open = [&]() {
    const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) return -1;
    ::close(here);
    return folder.empty() ? ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                          : os::Open_Folder(folder.string(), &reason);
  };
  int fd = -1;
  if (!Guarded || folder.empty()) {
    // A bare name's folder is the working one, which no rename moves.
    fd = open();
  } else {
    struct stat here;
    const std::string key = (::stat(".", &here) == 0
                                 ? std::to_string(here.st_dev) + ":" + std::to_string(here.st_ino)
                                 : std::string()) +
                            "|" + folder.string();
    const std::lock_guard<std::mutex> hold(Run_Folders_Lock());
    auto it = Run_Folders().find(key);
    if (it == Run_Folders().end()) {
      const int made = open();
      if (made >= 0) it = Run_Folders().emplace(key, made).first;
    }
    fd = it == Run_Folders().end() ? -1 : ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0 && why) *why = reason.empty() ? Reason_Text(errno) : reason;
  if (fd < 0 && !reason.empty()) errno = EPERM;
  return fd;
}

File_Identity Identity_At(int dir, const std::string& leaf) {
  struct stat st;
  if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return Identity_Of(st);
}

bool Same_Identity(const File_Identity& a, const File_Identity& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec);
}

std::string Reason_Text(int e) {
  std::string reason = std::strerror(e);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

namespace {

// The name a file is shown by: as reached from the working folder when it
// lies within it, else from the root.
std::string Shown_Name(const fs::path& absolute) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return absolute.string();
  const fs::path relative = absolute.lexically_relative(here);
  return relative.empty() || *relative.begin() == ".." ? absolute.string() : relative.string();
}

// The standard input when it is a regular file (a keyboard's answers read
// from a file): an input of the run as any file it reads, shown with its
// name as the system gives it.
std::optional<Run_File> Standard_Input() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::error_code ec;
  const fs::path where = fs::read_symlink("/proc/self/fd/0", ec);
  if (ec || !where.is_absolute()) return std::nullopt;
  Run_File f = File_Of(where.string());
  f.name = Shown_Name(where) + " (the standard input)";
  f.exists = true;
  f.device = st.st_dev;
  f.inode = st.st_ino;
  f.changed = st.st_ctim;
  f.content = Identity_Of(st);
  return f;
}

}  // namespace

namespace {

// The least size of an old file that is freed apart from the program.
constexpr off_t Freed_Apart_From = off_t{64} << 20;
bool Remove_Apart(int dir, const std::string& leaf);

// The second names set aside for the outputs of the run go once it ends
// well or not (Files_Lock held); a large old file whose last name that is
// is freed apart, as one a rename replaces is.
void Drop_Aside(Run_File& out) {
  if (out.aside_hold >= 0) ::close(out.aside_hold);
  if (out.aside_dir >= 0) ::close(out.aside_dir);
  out.aside_hold = out.aside_dir = -1;
  out.aside.clear();
}

// The holds of old files whose last names went, closed together: the
// close that frees a file waits for the file system's journal, and the
// files freed one after the other would each wait for it anew.
void Close_Freed(const std::vector<int>& holds) {
  if (holds.size() < 2) {
    for (const int fd : holds) ::close(fd);
    return;
  }
  std::vector<std::thread> closers;
  closers.reserve(holds.size());
  for (const int fd : holds) {
    try {
      closers.emplace_back([fd] { ::close(fd); });
    } catch (const std::system_error&) {
      ::close(fd);  // no thread to be had: closed here
    }
  }
  for (std::thread& t : closers) t.join();
}

void Drop_Asides() {
  std::vector<int> holds;
  for (Run_File& out : Outputs())
    if (!out.aside.empty()) {
      struct stat st;
      const bool large = ::fstatat(out.aside_dir, out.aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size >= Freed_Apart_From;
      if (!(large && Remove_Apart(out.aside_dir, out.aside))) ::unlinkat(out.aside_dir, out.aside.c_str(), 0);
      if (out.aside_hold >= 0) holds.push_back(out.aside_hold);
      out.aside_hold = -1;
      Drop_Aside(out);
    }
  Close_Freed(holds);
}

void Drop_Asides_At_Exit() {
  const std::lock_guard<std::mutex> hold(Files_Lock());
  Drop_Asides();
}

}  // namespace

namespace {

std::vector<std::string>& Session_Inputs() {
  static auto* files = new std::vector<std::string>;
  return *files;
}

}  // namespace

void Guard_Inputs(bool on) {
  // The run that ends finishes the renames killed runs left that waited
  // for its end; one that starts meets those of its working folder before
  // it reads anything.
  if (Guarded && !on) End_Run_Renames();
  std::optional<Run_File> keyboard = on ? Standard_Input() : std::nullopt;
  std::vector<std::string> session;
  {
    const std::lock_guard<std::mutex> hold(Files_Lock());
    const bool was_on = Guarded;
    Guarded = on;
    Drop_Asides();
    Inputs().clear();
    Outputs().clear();
    Rewritten().clear();
    Close_Run_Folders();
    // A new run's listings take what is said from its start (a job of a
    // run already on, the engine's, keeps what its start said).
    if (!was_on) {
      Clear_Listing_Notices();
      Restart_Access_Notices();
    }
    if (keyboard) Inputs().push_back(std::move(*keyboard));
    if (on) session = Session_Inputs();
  }
  if (on) {
    Restart_Run_Renames();
    Begin_Run_In("");
  }
  // A session's own inputs (its script of acts) are inputs of each of its
  // runs, as a console program's answers are.
  for (const std::string& f : session) Note_Input(f);
}

void Note_Session_Input(std::string_view file) {
  std::error_code ec;
  const std::string name = Given_Name(file);
  if (name.empty()) return;
  const std::string absolute = fs::absolute(fs::path(name), ec).lexically_normal().string();
  const std::lock_guard<std::mutex> hold(Files_Lock());
  if (std::find(Session_Inputs().begin(), Session_Inputs().end(), absolute) == Session_Inputs().end())
    Session_Inputs().push_back(absolute);
}

Calculation_Guard::Calculation_Guard(std::initializer_list<std::string_view> documents) : was_on(Guarded) {
  if (was_on) return;
  Guard_Inputs(true);
  for (const std::string_view d : documents) Note_Input(d);
}

Calculation_Guard::~Calculation_Guard() {
  if (!was_on) Guard_Inputs(false);
}

namespace {

// The file of the run that the name gives, none when the files are not
// guarded or the name is blank.
std::optional<Run_File> Guarded_File(std::string_view file) {
  if (!Guarded) return std::nullopt;
  const std::string name = Given_Name(file);
  if (name.empty()) return std::nullopt;
  return File_Of(name);
}

std::string Output_Reason(const std::string& output) {
  return "it is also the output " + output + " of this run";
}

}  // namespace

void Note_Input(std::string_view file) {
  std::optional<Run_File> f = Guarded_File(file);
  if (!f || !f->exists || !Regular_File(f->name)) return;
  Note_File_For_Renames(f->name);
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& in : Inputs())
    if (Is_Input(in, *f)) return;
  Inputs().push_back(std::move(*f));
}

void Note_Output(std::string_view file) {
  std::optional<Run_File> f = Guarded_File(file);
  if (!f) return;
  Note_File_For_Renames(f->name);
  struct stat st;
  if (::lstat(f->name.c_str(), &st) == 0) {
    // A file of one name is shared too: a link an output of the run opens
    // later may lead to it.
    f->shared = S_ISLNK(st.st_mode) || S_ISREG(st.st_mode);
    f->name_device = st.st_dev;
    f->name_inode = st.st_ino;
  }
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& out : Outputs())
    if (out.spelled == f->spelled) return;
  Outputs().push_back(std::move(*f));
}

std::string Input_Named(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return {};
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& in : Inputs())
    if (Is_Input(in, *f)) return in.name;
  return {};
}

std::string Input_Reason(std::string_view input) {
  return "it is also the input " + std::string(input) + " of this run";
}

std::string Output_Refusal(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return {};
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& in : Inputs())
    if (Is_Input(in, *f)) return Input_Reason(in.name);
  for (Run_File& out : Outputs())
    if (out.spelled != f->spelled && Is_Output(out, *f)) {
      if (out.clash.empty()) out.clash = f->name;
      // Put in place already: what its name was comes back (the second
      // name goes too where that name is still the old one, which the
      // rename of two names of one file leaves both).
      if (!out.aside.empty()) {
        const std::string leaf = fs::path(out.name).filename().string();
        (void)::renameat(out.aside_dir, out.aside.c_str(), out.aside_dir, leaf.c_str());
        ::unlinkat(out.aside_dir, out.aside.c_str(), 0);
      }
      Drop_Aside(out);
      return Output_Reason(out.name);
    }
  return {};
}

std::string Placement_Refusal(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return {};
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& in : Inputs())
    if (Is_Input(in, *f)) return Input_Reason(in.name);
  for (const Run_File& out : Outputs())
    if (!out.clash.empty() && (out.spelled == f->spelled || out.resolved == f->resolved))
      return Output_Reason(out.clash);
  return {};
}

std::string Input_Refusal(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return {};
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (const Run_File& out : Outputs())
    if (out.spelled != f->spelled && Is_Output(out, *f)) return Output_Reason(out.name);
  return {};
}

bool Name_In_Working_Folder(std::string_view name) {
  const std::string n = Given_Name(name);
  if (n.empty()) return true;
  if (n[0] == '/' || n[0] == '~' || n.find("..\\") != std::string::npos ||
      n.find("\\..") != std::string::npos)
    return false;
  const fs::path normal = fs::path(n).lexically_normal();
  return normal.empty() || *normal.begin() != "..";
}

bool Regular_File(std::string_view file) {
  const std::string name = Given_Name(file);
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Forget_Input(std::string_view file) {
  const std::string name = Given_Name(file);
  if (name.empty()) return;
  const Run_File f = File_Of(name);
  const std::lock_guard<std::mutex> hold(Files_Lock());
  auto& inputs = Inputs();
  const auto gone = std::stable_partition(inputs.begin(), inputs.end(),
                                          [&](const Run_File& in) { return in.spelled != f.spelled; });
  for (auto k = gone; k != inputs.end(); ++k) Rewritten().push_back(*k);
  inputs.erase(gone, inputs.end());
}

namespace {

// The input rewritten that the name leads to (Files_Lock held).
Run_File* Rewritten_Input(const Run_File& f) {
  for (Run_File& in : Rewritten())
    if (in.spelled == f.spelled || in.resolved == f.resolved) return &in;
  return nullptr;
}

}  // namespace

std::string Changed_Since_Read(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return {};
  const std::lock_guard<std::mutex> hold(Files_Lock());
  const Run_File* in = Rewritten_Input(*f);
  if (in == nullptr) return {};
  return Same_Identity(f->content, in->content) ? std::string() : in->name;
}

void Noted_Rewrite(std::string_view file) {
  const std::optional<Run_File> f = Guarded_File(file);
  if (!f) return;
  const std::lock_guard<std::mutex> hold(Files_Lock());
  if (Run_File* in = Rewritten_Input(*f)) {
    const std::string name = in->name;
    *in = *f;
    in->name = name;
  }
}

std::string New_Name(std::string_view file) {
  const std::string name = Given_Name(file);
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  if (!extension || name.substr(dot) == ".new") return name + ".new";
  return name.substr(0, dot) + ".new";
}

namespace {

void Notice_On_Screen(const std::string& line) {
  (void)Write_Record(6, line);
  Flush_All();
}

std::atomic<Notice_Sink> Notices{Notice_On_Screen};

}  // namespace

Notice_Sink Set_Notice_Sink(Notice_Sink sink) {
  return Notices.exchange(sink != nullptr ? sink : Notice_On_Screen);
}

void Say_Notice(const std::string& line) {
  Notices.load()(line);
  Say_In_Listings(line);
}

Read_Failure_Stop Set_Read_Failure_Stop(Read_Failure_Stop stop) { return Read_Stop.exchange(stop); }

void Read_Failed(std::string_view file, int error) {
  const Read_Failure_Stop stop = Read_Stop;
  if (stop == nullptr) return;
  stop(Given_Name(file) + ": " + Reason_Text(error != 0 ? error : EIO));
}

void Read_Refused(std::string_view file, std::string_view reason) {
  const Read_Failure_Stop stop = Read_Stop;
  if (stop == nullptr) return;
  stop(Given_Name(file) + ": " + std::string(reason));
}

namespace {

// The failures handed to the stop that were failures of writing.
std::mutex& Unwritten_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& Unwritten() {
  static auto* failures = new std::vector<std::string>;
  return *failures;
}

}  // namespace

namespace {

// The failure of writing handed to the stop, told as one of writing.
void Stop_Unwritten(const std::string& failure) {
  const Read_Failure_Stop stop = Read_Stop;
  if (stop == nullptr) return;
  {
    const std::lock_guard<std::mutex> hold(Unwritten_Lock());
    Unwritten().push_back(failure);
  }
  stop(failure);
}

}  // namespace

void Read_Back_Unwritten(std::string_view file, int error) {
  Stop_Unwritten(Given_Name(file) + ": " + Reason_Text(error != 0 ? error : ENOSPC));
}

void Number_Not_Written(std::string_view file, std::string_view reason) {
  Stop_Unwritten(Given_Name(file) + ": " + std::string(reason));
}

bool Failure_Of_Writing(const std::string& failure) {
  const std::lock_guard<std::mutex> hold(Unwritten_Lock());
  return std::find(Unwritten().begin(), Unwritten().end(), failure) != Unwritten().end();
}

std::string Output_Of_Temporary(std::string_view name) {
  const std::size_t least = 2 + Temporary_Mark.size() + Temporary_Tail;
  if (name.size() < least || name[0] != '.') return {};
  const std::size_t mark = name.size() - Temporary_Tail - Temporary_Mark.size();
  if (name.substr(mark, Temporary_Mark.size()) != Temporary_Mark) return {};
  for (std::size_t k = mark + Temporary_Mark.size(); k < name.size(); ++k)
    if (std::isalnum(static_cast<unsigned char>(name[k])) == 0) return {};
  return std::string(name.substr(1, mark - 1));
}

bool Remove_If_Dead_In(int dir, const std::string& leaf) {
  if (Output_Of_Temporary(leaf).empty()) return false;
  const int fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st, now;
  bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Still the file that was looked at, not one made under its name since.
  dead = dead && ::fstatat(dir, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
         now.st_ino == st.st_ino;
  if (dead) dead = ::unlinkat(dir, leaf.c_str(), 0) == 0;
  ::close(fd);
  return dead;
}

bool Remove_If_Dead(const std::string& path) {
  std::string leaf;
  const int dir = Open_Folder_Of(path, leaf);
  if (dir < 0) return false;
  // One a killed run's list names waits for that list.
  const bool removed = !Listed_For_Renames(path) && Remove_If_Dead_In(dir, leaf);
  ::close(dir);
  return removed;
}

void Remove_Dead_Temporaries(std::string_view file) {
  const std::string name = Given_Name(file);
  std::string output;
  const int dir = Open_Folder_Of(name, output);
  if (dir < 0 || output.empty()) {
    if (dir >= 0) ::close(dir);
    return;
  }
  struct stat st;
  const std::string folder = fs::path(name).parent_path().string();
  // By its name and the folder it is (a folder made again under a name,
  // one of another name given the inode of one removed, are others).
  std::error_code ec;
  const std::string key =
      fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec).lexically_normal().string() +
      (::fstat(dir, &st) == 0 ? "|" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "");
  std::vector<std::string> candidates;
  bool read = false;
  {
    const std::lock_guard<std::mutex> hold(Folders_Lock());
    read = Folders_Read().count(key) > 0;
  }
  // The lists killed runs left there are met first: their temporaries are
  // no dead ones.
  if (!read) Finish_Cut_Renames(folder);
  {
    const std::lock_guard<std::mutex> hold(Folders_Lock());
    auto& folders = Folders_Read();
    auto it = folders.find(key);
    if (it == folders.end()) it = folders.emplace(key, Temporaries_In(dir)).first;
    const auto [from, to] = it->second.equal_range(output);
    for (auto k = from; k != to; ++k) candidates.push_back(k->second);
    it->second.erase(from, to);
  }
  for (const std::string& c : candidates)
    if (!Listed_For_Renames((fs::path(folder) / c).string())) Remove_If_Dead_In(dir, c);
  ::close(dir);
}

std::string Temporary_Refusal(std::string_view file, int error) {
  const std::string head = "no temporary can be made beside it: ";
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return head + "its folder cannot be written (" + Reason_Text(error) + ")";
    case ENAMETOOLONG: {
      const std::string name = fs::path(Given_Name(file)).filename().string();
      const std::size_t mark = 1 + Temporary_Mark.size() + Temporary_Tail;
      return head + "its name of " + std::to_string(name.size()) + " bytes is too long for the " +
             std::to_string(mark) + " more of a temporary's (" + Reason_Text(error) + ")";
    }
    default: return Reason_Text(error);
  }
}

namespace {

// Six letters or digits drawn from the system's random source.
std::string Random_Tail() {
  static constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char drawn[Temporary_Tail];
  if (::getrandom(drawn, sizeof drawn, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof drawn)) {
    std::random_device device;
    for (unsigned char& d : drawn) d = static_cast<unsigned char>(device());
  }
  std::string tail;
  for (const unsigned char d : drawn) tail += Letters[d % Letters.size()];
  return tail;
}

}  // namespace

bool Make_Beside_In(int dir, std::string_view leaf, std::string_view mark, unsigned also, Temporary& t,
                    bool takes_place) {
  const std::string file = t.file;
  t = Temporary{};
  t.file = file;
  t.leaf = std::string(leaf);
  const std::string head = "." + t.leaf + std::string(mark);
  const std::string folder = fs::path(t.file).parent_path().string();
  // The file's own mode, never its link's target's.
  struct stat st;
  const bool rewritten = ::fstatat(dir, t.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  constexpr int Most_Tries = 100;
  for (int tries = 0; tries < Most_Tries; ++tries) {
    const std::string name = head + Random_Tail();
    // A new file takes the umask's mode as the system gives it.
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            rewritten ? S_IRUSR | S_IWUSR : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    struct stat made;
    if (rewritten && takes_place)
      Keep_Access_Rules(dir, t.leaf, st, fd, (st.st_mode & 0777) | also, t.file, name);
    else if (rewritten)
      (void)::fchmod(fd, (st.st_mode & 0777) | also);
    else if (also != 0 && ::fstat(fd, &made) == 0)
      (void)::fchmod(fd, (made.st_mode & 0777) | also);
    t.temp_leaf = name;
    t.temp = folder.empty() ? name : (fs::path(folder) / name).string();
    t.fd = fd;
    t.dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    return true;
  }
  errno = EEXIST;
  return false;
}

bool Make_Beside(std::string_view file, std::string_view mark, unsigned also, Temporary& t) {
  t = Temporary{};
  t.file = Given_Name(file);
  std::string leaf;
  const int dir = Open_Folder_Of(t.file, leaf);
  if (dir < 0) return false;
  const bool made = Make_Beside_In(dir, leaf, mark, also, t);
  const int e = errno;
  ::close(dir);
  errno = e;
  return made;
}

bool Make_Second_Name(std::string_view file, Temporary& t) {
  Remove_Dead_Temporaries(Given_Name(file));
  return Make_Beside(file, Temporary_Mark, 0, t);
}

bool Make_Temporary(std::string_view file, Temporary& t, std::string* reason) {
  t = Temporary{};
  const std::string name = Given_Name(file);
  if (const std::string refused = Output_Refusal(name); !refused.empty()) {
    if (reason) *reason = refused;
    errno = EEXIST;
    return false;
  }
  if (!Make_Second_Name(name, t)) {
    const int e = errno;
    if (reason) *reason = Temporary_Refusal(name, e);
    errno = e;
    return false;
  }
  Note_Output(name);
  return true;
}

namespace {

// The removers started and not yet seen to end.
std::mutex& Removers_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<pid_t>& Removers() {
  static auto* removers = new std::vector<pid_t>;
  return *removers;
}

// The descriptor a remover is given its folder on.
constexpr int Remover_Folder = 3;

// Removes the file of the folder in a process of its own, in a session of
// its own, with its standard files on /dev/null, the folder its one other
// file (the file named through it, so that it is removed there whatever
// the folder's names lead to since), that is not waited for (those that
// ended are reaped at the next call): false when none can be started.
bool Remove_Apart(int dir, const std::string& leaf) {
  const std::lock_guard<std::mutex> hold(Removers_Lock());
  auto& removers = Removers();
  removers.erase(std::remove_if(removers.begin(), removers.end(),
                                [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; }),
                 removers.end());
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return false;
  }
  bool ready = posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_adddup2(&files, 1, 2) == 0 &&
               posix_spawn_file_actions_adddup2(&files, dir, Remover_Folder) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&files, Remover_Folder + 1) == 0 &&
               posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0;
  std::string rm = "rm", force = "-f", end = "--",
              name = "/proc/self/fd/" + std::to_string(Remover_Folder) + "/" + leaf;
  char* argv[] = {rm.data(), force.data(), end.data(), name.data(), nullptr};
  char* no_environment[] = {nullptr};
  pid_t pid = 0;
  ready = ready && posix_spawn(&pid, "/bin/rm", &files, &attr, argv, no_environment) == 0;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (ready) removers.push_back(pid);
  return ready;
}

// Before the temporary of an output whose name was shared replaces it (a
// guarded run's), a second name of what is there is set aside.
void Set_Aside_If_Shared(int dir, const std::string& file) {
  if (!Guarded) return;
  struct stat st;
  if (::fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  static std::once_flag at_exit;
  const std::lock_guard<std::mutex> hold(Files_Lock());
  for (Run_File& out : Outputs()) {
    if (!out.shared || !out.aside.empty() || out.name_device != st.st_dev || out.name_inode != st.st_ino)
      continue;
    Temporary t;
    if (!Make_Beside_In(dir, file, Temporary_Mark, 0, t, false)) return;
    ::unlinkat(dir, t.temp_leaf.c_str(), 0);
    ::close(t.fd);
    const bool linked = ::linkat(dir, file.c_str(), dir, t.temp_leaf.c_str(), 0) == 0;
    if (!linked) {
      ::close(t.dir);
      return;
    }
    out.aside = t.temp_leaf;
    out.aside_dir = t.dir;
    out.aside_hold = ::openat(dir, t.temp_leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out.aside_hold >= 0) (void)::flock(out.aside_hold, LOCK_EX | LOCK_NB);
    std::call_once(at_exit, [] { std::atexit(Drop_Asides_At_Exit); });
    return;
  }
}

}  // namespace

bool Rename_Over(int dir, const std::string& temp, const std::string& file) {
  Set_Aside_If_Shared(dir, file);
  std::string second;
  struct stat st;
  if (::fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_nlink == 1 && st.st_size >= Freed_Apart_From) {
    Temporary t;
    Remove_Dead_Temporaries(file);
    if (Make_Beside_In(dir, file, Temporary_Mark, 0, t, false)) {
      ::unlinkat(dir, t.temp_leaf.c_str(), 0);
      ::close(t.fd);
      ::close(t.dir);
      if (::linkat(dir, file.c_str(), dir, t.temp_leaf.c_str(), 0) == 0) second = t.temp_leaf;
    }
  }
  Say_Access_Rules_Lost(dir, temp, file);
  const bool renamed = ::renameat(dir, temp.c_str(), dir, file.c_str()) == 0;
  const int e = errno;
  if (!second.empty() && !(renamed && Remove_Apart(dir, second))) ::unlinkat(dir, second.c_str(), 0);
  errno = e;
  return renamed;
}

bool Put_In_Place(Temporary& t, std::string* reason) {
  const std::string refused = Placement_Refusal(t.file);
  bool placed = false;
  int e = 0;
  if (!refused.empty()) {
    if (reason) *reason = refused;
    e = EEXIST;
  } else {
    placed = Rename_Over(t.dir, t.temp_leaf, t.leaf);
    e = errno;
    if (!placed && reason) *reason = Reason_Text(e);
  }
  if (!placed) {
    ::unlinkat(t.dir, t.temp_leaf.c_str(), 0);
    Forget_Access_Rules(t.dir, t.temp_leaf);
  }
  if (t.fd >= 0) ::close(t.fd);
  if (t.dir >= 0) ::close(t.dir);
  t.fd = t.dir = -1;
  errno = e;
  return placed;
}

void Drop_Temporary(Temporary& t) {
  if (!t.temp_leaf.empty() && t.dir >= 0) {
    ::unlinkat(t.dir, t.temp_leaf.c_str(), 0);
    Forget_Access_Rules(t.dir, t.temp_leaf);
  }
  if (t.fd >= 0) ::close(t.fd);
  if (t.dir >= 0) ::close(t.dir);
  t.fd = t.dir = -1;
}

bool Replace_File(std::string_view file, std::string_view bytes, std::string* reason) {
  const auto fail = [reason](int e) {
    if (reason) *reason = Reason_Text(e);
    return false;
  };
  const std::string name = Given_Name(file);
  if (Protected_File(name)) return fail(EACCES);
  Temporary t;
  std::string refused;
  if (!Make_Temporary(name, t, &refused)) {
    if (reason) *reason = refused;
    return false;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(t.fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      Drop_Temporary(t);
      return fail(e);
    }
    at += static_cast<std::size_t>(n);
  }
  std::string why;
  if (Put_In_Place(t, &why)) return true;
  if (reason) *reason = why;
  return false;
}

bool Copy_File(std::string_view from, std::string_view to, std::string* reason) {
  const int in = ::open(Given_Name(from).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  const bool regular = in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
  int e = in < 0 ? errno : EINVAL;
  std::string bytes;
  constexpr std::size_t Block = std::size_t{1} << 16;
  while (regular) {
    const std::size_t had = bytes.size();
    bytes.resize(had + Block);
    const ssize_t got = ::read(in, bytes.data() + had, Block);
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    e = got == 0 ? 0 : errno;
    break;
  }
  if (in >= 0) ::close(in);
  if (e == 0) return Replace_File(to, bytes, reason);
  if (reason) *reason = Reason_Text(e);
  return false;
}

}  // namespace records
