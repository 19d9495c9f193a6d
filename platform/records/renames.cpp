// The lists of the renames of a stage, written before the renames are
// made, and what a later run makes of the lists a killed run leaves.
#include "platform/records/run_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace records {

namespace {

constexpr std::string_view End_Line = "end";
constexpr std::string_view Job_Word = "job ";
// A list is a few names: anything longer is no list of this suite's.
constexpr off_t Longest_List = off_t{1} << 20;
constexpr std::size_t Tail_Length = 6;
// The names a killed run's file kept aside may take: <name>.killed, then
// <name>.killed2 ... <name>.killed99.
constexpr int Most_Killed_Names = 99;

bool Write_All(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// The text of the list at fd, "" when it cannot be read whole.
std::string Read_List(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > Longest_List) return {};
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::pread(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    at += static_cast<std::size_t>(n);
  }
  return text;
}

// What a file was, as a list holds it: "none", or "file" with its device,
// inode, size and time of its last change of content.
std::string Identity_Text(const File_Identity& id) {
  if (!id.exists) return "none";
  return "file " + std::to_string(id.device) + " " + std::to_string(id.inode) + " " +
         std::to_string(id.size) + " " + std::to_string(id.modified.tv_sec) + " " +
         std::to_string(id.modified.tv_nsec);
}

// A rename of a list: its temporary and what the file it replaces was
// (known false for a list that does not say: none finishes it blindly).
struct Listed_Rename {
  std::string temp;
  bool known = false;
  File_Identity was;
};
struct Cut_List {
  std::string job;
  std::vector<Listed_Rename> renames;
  bool ended = false;
};

// The line "<identity> <temporary>", or a temporary's name alone.
Listed_Rename Rename_Line(const std::string& line) {
  Listed_Rename r;
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "none" || word == "file") {
    r.known = true;
    r.was.exists = word == "file";
    if (r.was.exists) {
      unsigned long long device = 0, inode = 0;
      long long size = 0, seconds = 0, nanoseconds = 0;
      in >> device >> inode >> size >> seconds >> nanoseconds;
      r.was.device = static_cast<dev_t>(device);
      r.was.inode = static_cast<ino_t>(inode);
      r.was.size = static_cast<off_t>(size);
      r.was.modified.tv_sec = static_cast<time_t>(seconds);
      r.was.modified.tv_nsec = static_cast<long>(nanoseconds);
    }
    if (in.fail()) return {};
    std::string rest;
    std::getline(in, rest);
    r.temp = rest.empty() ? rest : rest.substr(1);
    return r;
  }
  r.temp = line;
  return r;
}

// A list's job and renames, in order; none when it does not end with its
// end line (its run was killed before any rename).
Cut_List Parse_List(const std::string& text) {
  Cut_List list;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == End_Line) {
      list.ended = at == text.size();
      break;
    }
    if (line.rfind(Job_Word, 0) == 0 && list.renames.empty() && list.job.empty()) {
      list.job = line.substr(Job_Word.size());
      continue;
    }
    Listed_Rename r = Rename_Line(line);
    const std::string output = Output_Of_Temporary(r.temp);
    // A name of this folder that is a temporary's, and nothing else.
    if (output.empty() || r.temp.find('/') != std::string::npos) continue;
    list.renames.push_back(std::move(r));
  }
  if (!list.ended) list.renames.clear();
  return list;
}

// The file of that name in the folder held by this process (a dead
// temporary or list: a regular file of this user that no process holds):
// its descriptor, -1 when it is not there or another process holds it.
int Hold_Unheld(int dir, const std::string& leaf) {
  const int fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st, now;
  bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Still the file that was looked at, not one made under its name since.
  dead = dead && ::fstatat(dir, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
         now.st_ino == st.st_ino;
  if (dead) return fd;
  ::close(fd);
  return -1;
}

// The entries of the folder, by name.
std::vector<std::string> Folder_Entries(int dir) {
  std::vector<std::string> names;
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

bool Is_List_Name(const std::string& name) {
  const std::size_t mark = name.rfind(Renames_Mark);
  return !name.empty() && name[0] == '.' && mark != std::string::npos && mark > 1 &&
         name.size() == mark + Renames_Mark.size() + Tail_Length;
}

// The folder's own name, by its device and inode.
std::string Folder_Key(int dir) {
  struct stat st;
  if (::fstat(dir, &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// A list of a killed run that waits for the end of this run, held.
struct Waiting_List {
  int dir = -1;
  int fd = -1;         // the list, held
  std::string folder;  // as the run named it, for the names said
  std::string leaf;
  Cut_List list;
  std::string key;  // of its folder
  bool touched = false;
};

std::mutex& Lists_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<Waiting_List>& Waiting() {
  static auto* lists = new std::vector<Waiting_List>;
  return *lists;
}
// The folders whose lists this run met (by Folder_Key).
std::set<std::string>& Folders_Met() {
  static auto* met = new std::set<std::string>;
  return *met;
}
std::string& Job_Named() {
  static auto* job = new std::string;
  return *job;
}

// The name a file of the folder is said by.
std::string Shown(const std::string& folder, const std::string& leaf) {
  return folder.empty() || folder == "." ? leaf : folder + (folder.back() == '/' ? "" : "/") + leaf;
}

// The killed run's temporary made visible beside its file under the first
// free of <file>.killed, <file>.killed2 ...: the name, "" when none is.
std::string Keep_Killed(int dir, const std::string& temp, const std::string& file) {
  for (int k = 1; k <= Most_Killed_Names; ++k) {
    const std::string name = file + std::string(Killed_Ending) + (k > 1 ? std::to_string(k) : "");
    if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return {};
    // A folder that takes no such rename: a second name, then the first
    // one goes.
    if (::linkat(dir, temp.c_str(), dir, name.c_str(), 0) == 0) {
      ::unlinkat(dir, temp.c_str(), 0);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// The second names of old files a killed run set aside as it renamed
// (dead temporaries of a listed file that are the file it listed): a
// second name of the file still there, or one of the file as listed, goes
// as the run's end would have dropped it; one the user changed since (an
// edit in place) is kept visible. False when one could not be.
bool Keep_Changed_Asides(int dir, const std::string& folder, const std::string& file,
                         const File_Identity& was, const std::vector<std::string>& temporaries) {
  bool kept = true;
  const File_Identity now = Identity_At(dir, file);
  for (const std::string& t : temporaries) {
    const int held = Hold_Unheld(dir, t);
    if (held < 0) continue;
    struct stat st;
    if (::fstat(held, &st) == 0 && st.st_dev == was.device && st.st_ino == was.inode) {
      const bool unchanged = st.st_size == was.size && st.st_mtim.tv_sec == was.modified.tv_sec &&
                             st.st_mtim.tv_nsec == was.modified.tv_nsec;
      if ((now.exists && now.device == was.device && now.inode == was.inode) || unchanged) {
        ::unlinkat(dir, t.c_str(), 0);
      } else if (const std::string name = Keep_Killed(dir, t, file); !name.empty()) {
        Say_Notice(" => The old file " + Shown(folder, file) +
                   " that a run which was killed set aside was changed since: it is kept as " +
                   Shown(folder, name));
      } else {
        kept = false;
      }
    }
    ::close(held);
  }
  return kept;
}

// Makes the renames of a held list of a killed run where each file is
// still the one listed, keeps the others' temporaries visible, and removes
// the list (kept when a temporary could not be kept).
void Finish_List(int dir, const std::string& folder, const std::string& leaf, const Cut_List& list) {
  std::multimap<std::string, std::string> temporaries;
  for (const std::string& name : Folder_Entries(dir))
    if (const std::string output = Output_Of_Temporary(name); !output.empty())
      temporaries.emplace(output, name);
  bool whole = true;
  for (const Listed_Rename& r : list.renames) {
    const std::string file = Output_Of_Temporary(r.temp);
    const int held = Hold_Unheld(dir, r.temp);
    if (held >= 0) {
      if (r.known && Same_Identity(Identity_At(dir, file), r.was)) {
        (void)Rename_Over(dir, r.temp, file);
      } else if (const std::string name = Keep_Killed(dir, r.temp, file); !name.empty()) {
        Say_Notice(
            " => The file " + Shown(folder, file) + (r.known ? " was changed since a run" : ": a run") +
            " that was killed listed its own to replace it: it is kept as it is, and that run's is kept as " +
            Shown(folder, name));
      } else {
        whole = false;
      }
      ::close(held);
    }
    if (r.known && r.was.exists) {
      std::vector<std::string> asides;
      const auto [from, to] = temporaries.equal_range(file);
      for (auto k = from; k != to; ++k)
        if (k->second != r.temp) asides.push_back(k->second);
      whole = Keep_Changed_Asides(dir, folder, file, r.was, asides) && whole;
    }
  }
  if (whole) ::unlinkat(dir, leaf.c_str(), 0);
}

void Release(Waiting_List& w) {
  if (w.fd >= 0) ::close(w.fd);
  if (w.dir >= 0) ::close(w.dir);
  w.fd = w.dir = -1;
}

// Meets the lists of the folder: those of killed runs are finished now
// (at the run's start, of its own job) or wait, held, for its end.
void Meet_Lists(int dir, const std::string& folder, bool start) {
  const std::string key = Folder_Key(dir);
  {
    // Each folder once, told by its name and the folder it is.
    std::error_code ec;
    const std::string met =
        std::filesystem::absolute(folder.empty() ? "." : folder, ec).lexically_normal().string() + "|" + key;
    const std::lock_guard<std::mutex> hold(Lists_Lock());
    if (key.empty() || !Folders_Met().insert(met).second) return;
  }
  const std::string job = Run_Job();
  for (const std::string& leaf : Folder_Entries(dir)) {
    if (!Is_List_Name(leaf)) continue;
    const int fd = Hold_Unheld(dir, leaf);
    if (fd < 0) continue;
    Cut_List list = Parse_List(Read_List(fd));
    if (!list.ended || (start && list.job == job)) {
      if (list.ended)
        Finish_List(dir, folder, leaf, list);
      else
        ::unlinkat(dir, leaf.c_str(), 0);
      ::close(fd);
      continue;
    }
    Waiting_List w;
    w.dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    w.fd = fd;
    w.folder = folder;
    w.leaf = leaf;
    w.list = std::move(list);
    w.key = key;
    const std::lock_guard<std::mutex> hold(Lists_Lock());
    Waiting().push_back(std::move(w));
  }
}

void Meet_Lists_Of(std::string_view folder, bool start) {
  const std::string name(folder.empty() ? std::string(".") : std::string(folder));
  std::string leaf;
  const int dir = Open_Folder_Of(name + "/.", leaf);
  if (dir < 0) return;
  Meet_Lists(dir, std::string(folder), start);
  ::close(dir);
}

// The job as the program's command line gives it.
std::string Job_Of_Command_Line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string w; std::getline(in, w, '\0');) words.push_back(w);
  if (words.empty()) return {};
  const auto base = [](const std::string& w) {
    const std::size_t slash = w.rfind('/');
    return slash == std::string::npos ? w : w.substr(slash + 1);
  };
  std::string job = base(words[0]);
  for (std::size_t k = 1; k < words.size(); ++k)
    if (!words[k].empty() && words[k][0] != '-') {
      std::string stem = base(words[k]);
      if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
      job += " " + stem;
      break;
    }
  return job;
}

void End_Run_At_Exit() { End_Run_Renames(); }

}  // namespace

bool Begin_Renames(const std::vector<Planned_Rename>& renames, std::vector<Temporary>& lists) {
  lists.clear();
  // The lines of each folder in order (by its key), and the last file
  // renamed there.
  struct Folder_Lines {
    int dir = -1;
    std::string lines, last;
  };
  std::map<std::string, Folder_Lines> folders;
  std::vector<std::string> order;
  for (const Planned_Rename& r : renames) {
    const std::string key = Folder_Key(r.dir);
    auto [it, made] = folders.try_emplace(key);
    if (made) order.push_back(key);
    it->second.dir = r.dir;
    it->second.lines += Identity_Text(Identity_At(r.dir, r.file)) + " " + r.temp + "\n";
    it->second.last = r.file;
  }
  const std::string head = std::string(Job_Word) + Run_Job() + "\n";
  for (const std::string& key : order) {
    const Folder_Lines& f = folders[key];
    Temporary list;
    bool made = Make_Beside_In(f.dir, f.last, Renames_Mark, 0, list, false);
    const int e = errno;
    if (made) lists.push_back(list);
    if (!made || !Write_All(list.fd, head + f.lines + std::string(End_Line) + "\n") ||
        ::fdatasync(list.fd) != 0) {
      const int why = made ? errno : e;
      End_Renames(lists);
      errno = why;
      return false;
    }
  }
  return true;
}

void End_Renames(std::vector<Temporary>& lists) {
  for (Temporary& list : lists) Drop_Temporary(list);
  lists.clear();
}

void Name_Run_Job(std::string_view job) {
  const std::lock_guard<std::mutex> hold(Lists_Lock());
  Job_Named() = std::string(job);
}

std::string Run_Job() {
  {
    const std::lock_guard<std::mutex> hold(Lists_Lock());
    if (!Job_Named().empty()) return Job_Named();
  }
  static const std::string given = Job_Of_Command_Line();
  return given;
}

void Begin_Run_In(std::string_view folder) {
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(End_Run_At_Exit); });
  Meet_Lists_Of(folder, true);
}

void Finish_Cut_Renames(std::string_view folder) { Meet_Lists_Of(folder, false); }

bool Listed_For_Renames(const std::string& temporary) {
  std::string leaf;
  const int dir = Open_Folder_Of(temporary, leaf);
  if (dir < 0) return false;
  const std::string key = Folder_Key(dir);
  ::close(dir);
  const std::lock_guard<std::mutex> hold(Lists_Lock());
  for (const Waiting_List& w : Waiting())
    if (w.key == key)
      for (const Listed_Rename& r : w.list.renames)
        if (r.temp == leaf) return true;
  return false;
}

void Note_File_For_Renames(std::string_view file) {
  {
    const std::lock_guard<std::mutex> hold(Lists_Lock());
    if (Waiting().empty()) return;
  }
  std::string leaf;
  const int dir = Open_Folder_Of(file, leaf);
  if (dir < 0) return;
  const std::string key = Folder_Key(dir);
  const File_Identity id = Identity_At(dir, leaf);
  struct stat st;
  const bool followed = ::fstatat(dir, leaf.c_str(), &st, 0) == 0;
  ::close(dir);
  const std::lock_guard<std::mutex> hold(Lists_Lock());
  for (Waiting_List& w : Waiting())
    for (const Listed_Rename& r : w.list.renames) {
      const std::string target = Output_Of_Temporary(r.temp);
      const bool same_name = w.key == key && target == leaf;
      const bool same_file = r.known && r.was.exists &&
                             ((id.exists && id.device == r.was.device && id.inode == r.was.inode) ||
                              (followed && st.st_dev == r.was.device && st.st_ino == r.was.inode));
      if (same_name || same_file) w.touched = true;
    }
}

namespace {

// The lists that waited, taken off, and each folder to be met anew.
std::vector<Waiting_List> Take_Waiting() {
  const std::lock_guard<std::mutex> hold(Lists_Lock());
  std::vector<Waiting_List> lists = std::move(Waiting());
  Waiting().clear();
  Folders_Met().clear();
  return lists;
}

}  // namespace

void End_Run_Renames() {
  std::vector<Waiting_List> lists = Take_Waiting();
  const std::string job = Run_Job();
  for (Waiting_List& w : lists) {
    // A list whose files this run read or wrote is left to its own job's
    // run, but one of this run's own job, met as it went.
    if (!w.touched || w.list.job == job) Finish_List(w.dir, w.folder, w.leaf, w.list);
    Release(w);
  }
}

void Restart_Run_Renames() {
  std::vector<Waiting_List> lists = Take_Waiting();
  for (Waiting_List& w : lists) Release(w);
}

}  // namespace records
