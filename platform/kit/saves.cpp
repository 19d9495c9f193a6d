// Writing back a file a window read: the file as read, the lines kept, the
// question before writing over an outside change, and the write.
#include "platform/kit/saves.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/os/os.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"

namespace kit {

namespace {

namespace fs = std::filesystem;

// The bytes of a regular file: a folder holds none, and a pipe or a device
// would be waited on or read without end. A read the system fails is no
// end of the file: with report, it goes to the program's stop for failed
// reads (records::Read_Failed), and the file gives nothing.
bool File_Bytes(const fs::path& file, std::string& bytes, bool report) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  constexpr std::size_t Block = std::size_t{1} << 16;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + Block);
    const ssize_t got = ::read(fd, bytes.data() + had, Block);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0) continue;
    const int error = errno;
    ::close(fd);
    if (got == 0) return true;
    bytes.clear();
    if (report) records::Read_Failed(file.string(), error);
    return false;
  }
}

// The lines of the file; a byte-order mark before the first is the file's.
// A file with a line ended by a carriage return alone is parted at every
// line end, as the records part it.
void Split_Lines(const std::string& bytes, Text_File& text) {
  text.lines.clear();
  text.marked = bytes.compare(0, records::Byte_Order_Mark.size(), records::Byte_Order_Mark) == 0;
  const std::size_t start = text.marked ? records::Byte_Order_Mark.size() : 0;
  const std::string_view body = std::string_view(bytes).substr(start);
  text.cr_ends = records::Has_Lone_Carriage_Return(body);
  if (text.cr_ends) {
    for (const std::string_view line : records::Text_Lines(body)) text.lines.emplace_back(line);
  } else {
    std::size_t from = 0;
    while (from < body.size()) {
      const std::size_t end = body.find('\n', from);
      if (end == std::string::npos) {
        text.lines.emplace_back(body.substr(from));
        break;
      }
      text.lines.emplace_back(body.substr(from, end - from));
      from = end + 1;
    }
  }
  text.ends_line = body.empty() || body.back() == '\n' || (text.cr_ends && body.back() == '\r');
}

// The file's name from the root: a window may change its folder later.
std::string Absolute(std::string_view file) {
  std::error_code ec;
  const fs::path path = fs::absolute(fs::path(file), ec);
  return ec ? std::string(file) : path.lexically_normal().string();
}

// The file a save writes for the name given: a symbolic link's target
// (the link stays), else the name itself.
fs::path Save_Target(const fs::path& given, std::error_code& ec) {
  constexpr int Most_Links = 40;
  fs::path file = given;
  std::error_code status_ec;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(file, status_ec)) && hops < Most_Links; ++hops) {
    const fs::path to = fs::read_symlink(file, ec);
    if (ec) return {};
    file = to.is_absolute() ? to : (file.parent_path() / to).lexically_normal();
  }
  return file;
}

// For each line of a, the line of b it is matched with in a heaviest common
// subsequence of equal lines (-1: none); a line weighs weight(line) (one
// unless given), so that the lines of values are matched before comments.
template <class Equal>
std::vector<int> Matches(const std::vector<std::string>& a, const std::vector<std::string>& b, Equal equal,
                         int (*weight)(const std::string&) = nullptr) {
  const auto w = [weight](const std::string& line) { return weight != nullptr ? weight(line) : 1; };
  std::vector<int> match(a.size(), -1);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && equal(a[head], b[head])) {
    match[head] = static_cast<int>(head);
    ++head;
  }
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         equal(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
    match[a.size() - 1 - tail] = static_cast<int>(b.size() - 1 - tail);
    ++tail;
  }
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  if (n == 0 || m == 0) return match;
  // Lengths of the common subsequences of the middle parts' tails.
  std::vector<int> len((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> int& { return len[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = std::max({at(i + 1, j), at(i, j + 1),
                           equal(a[head + i], b[head + j]) ? at(i + 1, j + 1) + w(a[head + i]) : 0});
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (equal(a[head + i], b[head + j]) && at(i, j) == at(i + 1, j + 1) + w(a[head + i])) {
      match[head + i] = static_cast<int>(head + j);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return match;
}

// Whether two lines hold the same fields: the same words, and numbers that
// agree to the digits the shorter one gives.
bool Same_Shape(const std::string& x, const std::string& y, std::string_view tag) {
  // A tag the writer puts after the values is no field.
  const auto fields = [tag](const std::string& line) {
    const std::size_t at = tag.empty() ? std::string::npos : line.find(tag);
    return at == std::string::npos || line.find_first_not_of(' ') == at ? line : line.substr(0, at);
  };
  std::istringstream a(fields(x)), b(fields(y));
  std::string u, v;
  while (true) {
    const bool more_a = static_cast<bool>(a >> u), more_b = static_cast<bool>(b >> v);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (u == v) continue;
    char* end_u = nullptr;
    char* end_v = nullptr;
    const double p = std::strtod(u.c_str(), &end_u), q = std::strtod(v.c_str(), &end_v);
    if (*end_u != '\0' || *end_v != '\0' || end_u == u.c_str() || end_v == v.c_str()) return false;
    const auto decimals = [](const std::string& t) {
      const std::size_t dot = t.find('.');
      if (dot == std::string::npos || t.find_first_of("eEdD") != std::string::npos) return std::size_t{0};
      return t.size() - dot - 1;
    };
    const double unit = std::pow(10.0, -static_cast<double>(std::min(decimals(u), decimals(v))));
    if (std::abs(p - q) > 0.5 * unit * (1.0 + 1e-9)) return false;
  }
}

bool Comment_Line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] == '!';
}

int Comment_Weight(const std::string& line) {
  constexpr int Comment = 1, Values = 2;
  return Comment_Line(line) ? Comment : Values;
}

// ---- the file on the disk -------------------------------------------------------

Disk_State State_Of(const fs::path& file) {
  Disk_State state;
  std::error_code ec;
  state.exists = fs::exists(fs::symlink_status(file, ec)) && fs::exists(file, ec);
  if (state.exists && !File_Bytes(file, state.bytes, false)) state.bytes.clear();
  return state;
}

bool Same_State(const Disk_State& a, const Disk_State& b) {
  return a.exists == b.exists && (!a.exists || a.bytes == b.bytes);
}

// Writes all of text to the descriptor and syncs it: false with errno set.
bool Write_All(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Syncs the folder, so that a name made in it stays after a crash.
void Sync_Folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// ---- the hold every save of the kit takes on the file it replaces -----------

// An exclusive lock on the open file (flock): held by one save at a time
// and dropped when its process ends, however that ends. A file a save
// replaces by a rename is a new file afterwards: a save that took its hold
// on the old one looks again (Hold_File checks that the name still leads
// to the file it holds).
struct Hold {
  int fd = -1;
  bool busy = false;  // another save holds it
  ~Hold() {
    if (fd >= 0) ::close(fd);
  }
};

// Takes the hold on the file (none when it is not there or cannot be
// opened to be read: such a file is saved unheld).
void Hold_File(const fs::path& file, Hold& hold) {
  constexpr int Most_Tries = 8;
  for (int tries = 0; tries < Most_Tries; ++tries) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      hold.busy = errno == EWOULDBLOCK;
      return;
    }
    struct stat held {
    }, now{};
    if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      hold.fd = fd;
      return;
    }
    ::close(fd);
  }
}

// ---- a file with other names, written in place -------------------------------

// A file with other names (hard links) cannot be replaced by a rename
// without parting it from them: its new text is first written whole to a
// file beside it, the saved text, whose name carries a mark of its own
// ("." + name + Saved_Text_Mark + six letters or digits), synced, and then
// copied over the file in place. The saved text is no temporary of a run:
// nothing removes it as one. It is held (a lock on its open file) while
// its save goes on, and removed once the copy is whole; a save cut off
// (its program killed, the disk full) leaves it, with the only whole text,
// for the next reading of the file to put in place (Finish_Cut_Save).
constexpr std::string_view Saved_Text_Mark = ".quandrel-saved.";
constexpr std::size_t Saved_Text_Tail = 6;

// Whether a name (no folder) is that of a saved text of the file named.
bool Saved_Text_Of(std::string_view name, std::string_view file) {
  const std::size_t head = 1 + file.size() + Saved_Text_Mark.size();
  if (name.size() != head + Saved_Text_Tail || name[0] != '.' || name.substr(1, file.size()) != file ||
      name.substr(1 + file.size(), Saved_Text_Mark.size()) != Saved_Text_Mark)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Makes the saved text beside the file, held, with the file's permissions
// (its owner reads and writes it, whatever the file's mode, so that a
// later reading can put it in place), synced with its folder: false with
// errno set.
bool Make_Saved_Text(const fs::path& file, std::string_view bytes, std::string& path, int& fd) {
  records::Temporary t;
  if (!records::Make_Beside(file.string(), Saved_Text_Mark, S_IRUSR | S_IWUSR, t)) return false;
  path = t.temp;
  fd = t.fd;
  if (!Write_All(fd, bytes)) {
    const int e = errno;
    records::Drop_Temporary(t);
    fd = -1;
    errno = e;
    return false;
  }
  // The saved text stays held by fd alone.
  ::close(t.dir);
  Sync_Folder(file.parent_path());
  return true;
}

// Copies the bytes over the file in place, its other names kept: Failed
// when the file could not be opened (it is as it was), Cut when the copy
// stopped after the file was emptied; errno set.
enum class Copied { Done, Failed, Cut };
Copied Copy_In_Place(const fs::path& file, std::string_view bytes) {
  std::string leaf;
  const int dir = records::Open_Folder_Of(file.string(), leaf);
  if (dir < 0) return Copied::Failed;
  const int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  const int opened = errno;
  ::close(dir);
  errno = opened;
  if (fd < 0) return Copied::Failed;
  const bool copied = Write_All(fd, bytes);
  const int e = errno;
  const bool closed = ::close(fd) == 0;
  if (copied && closed) return Copied::Done;
  errno = copied ? EIO : e;
  return Copied::Cut;
}

// ---- the write ---------------------------------------------------------------------

// What a save could not keep of the file it rewrote (its access rules:
// records::Say_Notice) is said in a box once the save is done, titled as
// the save's boxes are.
std::vector<std::string>& Save_Notices() {
  static auto* lines = new std::vector<std::string>;
  return *lines;
}
void Note_Of_A_Save(const std::string& line) { Save_Notices().push_back(line); }
struct Said_In_A_Box {
  explicit Said_In_A_Box(std::string_view box_title)
      : title(box_title), had(Save_Notices().size()), sink(records::Set_Notice_Sink(Note_Of_A_Save)) {}
  ~Said_In_A_Box() {
    (void)records::Set_Notice_Sink(sink);
    std::string said;
    for (std::size_t k = had; k < Save_Notices().size(); ++k) {
      const std::string& line = Save_Notices()[k];
      said += (said.empty() ? "" : "\n") + line.substr(line.rfind(" => ", 0) == 0 ? 4 : 0);
    }
    Save_Notices().resize(had);
    if (!said.empty()) WMessageBox(Buttons_OK, Icon_Information, 1, said, title);
  }
  Said_In_A_Box(const Said_In_A_Box&) = delete;
  Said_In_A_Box& operator=(const Said_In_A_Box&) = delete;
  std::string title;
  std::size_t had;
  records::Notice_Sink sink;
};

// What became of a write: Busy (another save holds the file), Changed (the
// file is not as the save expected it: the user is asked again), Cut (a
// copy in place stopped: the text saved is kept at kept_at).
enum class Put { Done, Failed, Busy, Changed, Cut };

// A new file: made by a rename that replaces no file, so that one another
// program made meanwhile is not written over (Changed).
Put Put_New(const fs::path& file, std::string_view bytes, std::string& reason) {
  records::Temporary t;
  if (!records::Make_Temporary(file.string(), t, &reason)) return Put::Failed;
  if (!Write_All(t.fd, bytes)) {
    reason = records::Reason_Text(errno);
    records::Drop_Temporary(t);
    return Put::Failed;
  }
  int e = 0;
  if (::renameat2(t.dir, t.temp_leaf.c_str(), t.dir, t.leaf.c_str(), RENAME_NOREPLACE) == 0) {
    ::close(t.fd);
    ::close(t.dir);
    return Put::Done;
  }
  e = errno;
  // A file system without that rename: a second name that replaces none,
  // the temporary's then removed.
  if (e == EINVAL || e == ENOSYS || e == ENOTSUP) {
    if (::linkat(t.dir, t.temp_leaf.c_str(), t.dir, t.leaf.c_str(), 0) == 0) {
      records::Drop_Temporary(t);
      return Put::Done;
    }
    e = errno;
    // Nor hard links (a FAT folder): the rename, once the name is seen
    // free. A file another program makes between the look and the rename
    // is the one case this does not cover.
    struct stat st;
    if (e != EEXIST && ::fstatat(t.dir, t.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        records::Rename_Over(t.dir, t.temp_leaf, t.leaf)) {
      ::close(t.fd);
      ::close(t.dir);
      return Put::Done;
    }
    if (e != EEXIST) e = errno;
  }
  records::Drop_Temporary(t);
  if (e == EEXIST) return Put::Changed;
  reason = records::Reason_Text(e);
  return Put::Failed;
}

// A file with other names: through the saved text, copied in place.
Put Put_In_Place_Of(const fs::path& file, std::string_view bytes, std::string& reason, std::string& kept_at) {
  std::string saved;
  int fd = -1;
  if (!Make_Saved_Text(file, bytes, saved, fd)) {
    reason = records::Reason_Text(errno);
    return Put::Failed;
  }
  const Copied copied = Copy_In_Place(file, bytes);
  const int e = errno;
  if (copied == Copied::Done || copied == Copied::Failed) ::unlink(saved.c_str());
  // Its hold ends: a reading of the file from now on may put it in place.
  ::close(fd);
  if (copied == Copied::Done) return Put::Done;
  reason = records::Reason_Text(e);
  if (copied == Copied::Failed) return Put::Failed;
  kept_at = saved;
  return Put::Cut;
}

// Puts the bytes in the file's place under the hold of the saves, when the
// file is as expected (no expectation: whatever it holds); the file keeps
// its permissions (a new one gets the default) and its other names. The
// hold keeps out every other save of the kit; a program that writes the
// file without it (a refinement rewriting its control file) is seen by the
// look just before the write, and only one that writes between that look
// and the rename, a few system calls, is not.
Put Put_Text(const fs::path& file, std::string_view bytes, const std::optional<Disk_State>& expected,
             std::string& reason, std::string& kept_at) {
  Hold hold;
  Hold_File(file, hold);
  if (hold.busy) return Put::Busy;
  if (expected && !Same_State(State_Of(file), *expected)) return Put::Changed;
  struct stat old {};
  if (::stat(file.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      reason = records::Reason_Text(errno);
      return Put::Failed;
    }
    return Put_New(file, bytes, reason);
  }
  if (S_ISREG(old.st_mode) && old.st_nlink > 1) return Put_In_Place_Of(file, bytes, reason, kept_at);
  return records::Replace_File(file.string(), bytes, &reason) ? Put::Done : Put::Failed;
}

// Finds beside the file the saved texts of cut saves that no save holds
// now (held here while the reading decides), newest first.
struct Saved_Text {
  std::string path, bytes;
  struct timespec modified {};
  int fd = -1;
};
std::vector<Saved_Text> Dead_Saved_Texts(const fs::path& file) {
  std::vector<Saved_Text> found;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string name = file.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!Saved_Text_Of(it->path().filename().string(), name)) continue;
    Saved_Text t;
    t.path = it->path().string();
    t.fd = ::open(t.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (t.fd < 0) continue;
    struct stat st {};
    const bool dead = ::fstat(t.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      ::flock(t.fd, LOCK_EX | LOCK_NB) == 0;
    if (!dead || !File_Bytes(t.path, t.bytes, false)) {
      ::close(t.fd);
      continue;
    }
    t.modified = st.st_mtim;
    found.push_back(std::move(t));
  }
  std::sort(found.begin(), found.end(), [](const Saved_Text& a, const Saved_Text& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.path < b.path;
  });
  return found;
}

// The lines a merge writes, each with the line of the file as read that it
// is (-1: a line of the writer's).
struct Merged {
  const std::vector<std::string>& original;
  std::vector<std::string> lines;
  std::vector<int> from;
  void Keep(int o) {
    lines.push_back(original[static_cast<std::size_t>(o)]);
    from.push_back(o);
  }
  void Add(std::string_view line) {
    lines.emplace_back(line);
    from.push_back(-1);
  }
  // The lines, each with its own end: a line of the file as read keeps its
  // own, one of the writer's takes the end of the line of the file it
  // stands in the place of (the writer's lines between two lines kept take
  // those of the lines dropped between them, in order), else that of the
  // line kept before it (after it, for one at the head).
  std::vector<std::string> Ended() {
    const auto crlf = [this](int o) {
      const std::string& line = original[static_cast<std::size_t>(o)];
      return !line.empty() && line.back() == '\r';
    };
    const int n = static_cast<int>(lines.size()), no = static_cast<int>(original.size());
    for (int k = 0; k < n;) {
      if (from[static_cast<std::size_t>(k)] >= 0) {
        ++k;
        continue;
      }
      int end = k;
      while (end < n && from[static_cast<std::size_t>(end)] < 0) ++end;
      const int before = k > 0 ? from[static_cast<std::size_t>(k - 1)] : -1;
      const int after = end < n ? from[static_cast<std::size_t>(end)] : no;
      const int first = before + 1, dropped = std::max(after - first, 0);
      for (int w = k; w < end; ++w) {
        int like = -1;
        if (dropped > 0)
          like = first + std::min(w - k, dropped - 1);
        else if (before >= 0)
          like = before;
        else if (after < no)
          like = after;
        std::string& line = lines[static_cast<std::size_t>(w)];
        if (like >= 0 && crlf(like) && (line.empty() || line.back() != '\r')) line += '\r';
      }
      k = end;
    }
    return std::move(lines);
  }
};

// The merge of a file of keyword lines (Line_Rules::key).
std::vector<std::string> Keep_Keyed_Lines(const std::vector<std::string>& original,
                                          const std::vector<std::string>& base,
                                          const std::vector<std::string>& edited, const Line_Rules& rules) {
  const auto ix = [](int i) { return static_cast<std::size_t>(i); };
  const int nb = static_cast<int>(base.size()), no = static_cast<int>(original.size());
  const auto key = [&rules](const std::string& line) { return rules.key(Bare_Line(line)); };
  // Each writer's line of the file as read and the line of the file it
  // stands for: the same text first, then the same key in order.
  std::vector<int> read_of = Matches(base, original, [](const std::string& x, const std::string& y) {
    return Bare_Line(x) == Bare_Line(y);
  });
  std::vector<bool> taken(original.size(), false);
  for (int b = 0; b < nb; ++b)
    if (read_of[ix(b)] >= 0) taken[ix(read_of[ix(b)])] = true;
  for (int b = 0; b < nb; ++b) {
    if (read_of[ix(b)] >= 0) continue;
    const std::string k = key(base[ix(b)]);
    if (k.empty()) continue;
    for (int o = 0; o < no; ++o)
      if (!taken[ix(o)] && key(original[ix(o)]) == k) {
        read_of[ix(b)] = o;
        taken[ix(o)] = true;
        break;
      }
  }
  const std::vector<int> in_edited = Matches(
      base, edited, [&rules](const std::string& x, const std::string& y) {
        return x == y || (rules.same_written != nullptr && rules.same_written(x, y));
      });
  std::vector<int> base_of(edited.size(), -1);
  for (int b = 0; b < nb; ++b)
    if (in_edited[ix(b)] >= 0) base_of[ix(in_edited[ix(b)])] = b;
  // Where each new line goes: in the place of the first line it replaces
  // that the file has, else after the file's line of the writer's line
  // before it, else before that of the one after it, else at the end.
  std::vector<std::vector<int>> before(original.size() + 1), after(original.size());
  int previous = -1;  // the base line of the last edited line kept
  for (int e = 0; e < static_cast<int>(edited.size()); ++e) {
    if (base_of[ix(e)] >= 0) {
      previous = base_of[ix(e)];
      continue;
    }
    int next = nb;
    for (int f = e + 1; f < static_cast<int>(edited.size()) && next == nb; ++f)
      if (base_of[ix(f)] >= 0) next = base_of[ix(f)];
    int in_place = -1;
    for (int b = previous + 1; b < next && in_place < 0; ++b)
      if (in_edited[ix(b)] < 0 && read_of[ix(b)] >= 0) in_place = read_of[ix(b)];
    int anchor_after = -1;
    for (int b = previous; b >= 0 && anchor_after < 0 && in_place < 0; --b)
      if (in_edited[ix(b)] >= 0 && read_of[ix(b)] >= 0) anchor_after = read_of[ix(b)];
    int anchor_before = no;
    for (int b = next; b < nb && anchor_before == no && in_place < 0 && anchor_after < 0; ++b)
      if (in_edited[ix(b)] >= 0 && read_of[ix(b)] >= 0) anchor_before = read_of[ix(b)];
    if (in_place >= 0)
      before[ix(in_place)].push_back(e);
    else if (anchor_after >= 0)
      after[ix(anchor_after)].push_back(e);
    else
      before[ix(anchor_before)].push_back(e);
  }
  std::vector<int> writer_of(original.size(), -1);
  for (int b = 0; b < nb; ++b)
    if (read_of[ix(b)] >= 0) writer_of[ix(read_of[ix(b)])] = b;
  Merged out{original, {}, {}};
  const auto emit = [&](const std::vector<int>& lines) {
    for (int e : lines) out.Add(Bare_Line(edited[ix(e)]));
  };
  for (int o = 0; o < no; ++o) {
    emit(before[ix(o)]);
    const int b = writer_of[ix(o)];
    if (b < 0 || in_edited[ix(b)] >= 0) out.Keep(o);
    emit(after[ix(o)]);
  }
  emit(before[ix(no)]);
  return out.Ended();
}

}  // namespace

bool Finish_Cut_Save(std::string_view file) {
  std::error_code ec;
  const fs::path target = Save_Target(fs::path(file), ec);
  if (ec || target.filename().empty()) return false;
  std::vector<Saved_Text> saved = Dead_Saved_Texts(target);
  const auto close_all = [&saved](bool changed) {
    for (Saved_Text& t : saved) ::close(t.fd);
    return changed;
  };
  const Disk_State now = State_Of(target);
  // A saved text that the file holds whole is that of a save whose copy
  // ended: only its removal was cut off.
  std::vector<Saved_Text*> left;
  for (Saved_Text& t : saved) {
    if (now.exists && now.bytes == t.bytes)
      ::unlink(t.path.c_str());
    else
      left.push_back(&t);
  }
  if (left.empty()) return close_all(false);
  const Saved_Text& last = *left.front();
  std::string said;
  bool put = false;
  // The copy empties the file and then writes it from its start: a file
  // that is the start of the saved text is one whose copy was cut off.
  const bool cut = now.exists && last.bytes.compare(0, now.bytes.size(), now.bytes) == 0;
  if (cut) {
    Hold hold;
    Hold_File(target, hold);
    if (hold.busy) return close_all(false);
    const Copied copied = Copy_In_Place(target, last.bytes);
    put = copied != Copied::Failed;
    if (copied == Copied::Done) {
      ::unlink(last.path.c_str());
      said = "The last save of " + target.string() +
             " was cut off before its end (the program saving it was stopped, or the disk was full).\n"
             "The text it saved, kept in " +
             last.path + ", is now in the file.";
    } else {
      said = "The last save of " + target.string() + " was cut off before its end, and the text it saved " +
             "could not be put in place (" + records::Reason_Text(errno) + ").\nThat text is kept in " +
             last.path + ".";
    }
  } else {
    said = "A save of " + target.string() + " was cut off before its end, and the file " +
           (now.exists ? "was changed" : "was removed") + " since.\nThe text that save wrote is kept in " +
           last.path + ".";
  }
  for (std::size_t k = 1; k < left.size(); ++k)
    said += "\nAn earlier save cut off is kept in " + left[k]->path + ".";
  WMessageBox(Buttons_OK, cut ? Icon_Information : Icon_Exclamation, 1, said, "Save");
  return close_all(put);
}

bool Read_Text_File(std::string_view file, Text_File& text) {
  text = Text_File{};
  // A file is kept by its path from the root, which the system must take
  // (Unreadable_File says why not).
  if (!os::Path_Refusal(file).empty()) return false;
  Finish_Cut_Save(file);
  std::error_code ec;
  if (fs::is_directory(fs::path(file), ec) || !File_Bytes(fs::path(file), text.bytes, true)) {
    text.bytes.clear();
    return false;
  }
  if (const std::string encoding = records::Wide_Encoding(
          std::string_view(text.bytes).substr(0, records::Encoding_Probe_Bytes));
      !encoding.empty()) {
    records::Read_Refused(file, records::Wide_Encoding_Reason(encoding));
    text.bytes.clear();
    return false;
  }
  text.file = Absolute(file);
  Split_Lines(text.bytes, text);
  text.read = true;
  return true;
}

std::string_view Bare_Line(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::vector<std::string> Plain_Lines(const Text_File& text) {
  std::vector<std::string> lines = text.lines;
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

bool Crlf_Ends(const Text_File& text) {
  // The last line of a file that does not end with a new line has no end.
  const std::size_t ended = text.lines.size() - (text.ends_line || text.lines.empty() ? 0 : 1);
  if (ended == 0) return false;
  return std::all_of(text.lines.begin(), text.lines.begin() + static_cast<std::ptrdiff_t>(ended),
                     [](const std::string& line) { return !line.empty() && line.back() == '\r'; });
}

bool Is_Read_File(const Text_File& text, std::string_view file) {
  if (!text.read || text.file.empty()) return false;
  std::error_code ec;
  const fs::path a(text.file), b(file);
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

bool Changed_On_Disk(const Text_File& text) {
  if (!text.read || text.file.empty()) return false;
  std::error_code ec;
  const fs::path file = Save_Target(fs::path(text.file), ec);
  return ec || !Same_State(State_Of(file), Disk_State{true, text.bytes});
}

std::vector<std::string> Keep_Unedited_Lines(const std::vector<std::string>& original,
                                             const std::vector<std::string>& base,
                                             const std::vector<std::string>& edited,
                                             const Line_Rules& rules) {
  if (rules.key != nullptr) return Keep_Keyed_Lines(original, base, edited, rules);
  const auto same_text = [](const std::string& x, const std::string& y) {
    return Bare_Line(x) == Bare_Line(y);
  };
  const auto same = [&rules](const std::string& x, const std::string& y) {
    return x == y || (rules.same_written != nullptr && rules.same_written(x, y));
  };
  const auto own = [&rules](const std::string& line) {
    return rules.own_line != nullptr ? rules.own_line(Bare_Line(line)) : Comment_Line(line);
  };
  const auto same_shape = [&rules](const std::string& x, const std::string& y) {
    return Same_Shape(std::string(Bare_Line(x)), std::string(Bare_Line(y)), rules.tag);
  };
  // Comments weigh less than the lines of values, which thus pair first.
  const std::vector<int> in_original = Matches(base, original, same_text,
                                               rules.own_line == nullptr ? &Comment_Weight : nullptr);
  const std::vector<int> in_edited = Matches(base, edited, same);
  const auto ix = [](int i) { return static_cast<std::size_t>(i); };
  const int nb = static_cast<int>(base.size());
  // The edited lines that are new, by the base line they come before.
  std::vector<std::vector<int>> new_before(base.size() + 1);
  {
    std::vector<bool> kept(edited.size(), false);
    for (int i = 0; i < nb; ++i)
      if (in_edited[ix(i)] >= 0) kept[ix(in_edited[ix(i)])] = true;
    int next = 0;  // the base line of the next kept edited line
    for (int k = 0; k < static_cast<int>(edited.size()); ++k) {
      if (kept[ix(k)]) {
        while (next < nb && in_edited[ix(next)] != k) ++next;
        ++next;
        continue;
      }
      new_before[ix(std::min(next, nb))].push_back(k);
    }
  }
  const auto kept_base = [&](int i) { return in_edited[ix(i)] >= 0; };
  Merged out{original, {}, {}};
  // An edited line as the writer wrote it, less the blanks it pads lines with.
  const auto emit_new = [&](int i) {
    for (int k : new_before[ix(i)]) out.Add(Bare_Line(edited[ix(k)]));
  };
  int j = 0;  // the next line of the original
  for (int i = 0; i <= nb;) {
    // A stretch where the original and the base differ: base lines i..d-1
    // against original lines j..b-1 (either may be empty). Untouched by the
    // edit it is written as read, else as the edited writer wrote it.
    int d = i;
    while (d < nb && in_original[ix(d)] < 0) ++d;
    const int b = d < nb ? in_original[ix(d)] : static_cast<int>(original.size());
    bool touched = false;
    for (int x = i; x < d && !touched; ++x) touched = !kept_base(x) || (x > i && !new_before[ix(x)].empty());
    emit_new(i);
    if (touched) {
      // Each line of the stretch the edit left is written as read: the
      // original line in its place when both sides have as many lines, else
      // the one of the same shape.
      std::vector<int> as_read(ix(d - i), -1);
      if (d - i == b - j) {
        for (int x = i; x < d; ++x) as_read[ix(x - i)] = j + (x - i);
      } else {
        const std::vector<std::string> from_base(base.begin() + i, base.begin() + d),
            from_original(original.begin() + j, original.begin() + b);
        const std::vector<int> m = Matches(from_base, from_original, same_shape);
        for (int x = i; x < d; ++x)
          if (m[ix(x - i)] >= 0) as_read[ix(x - i)] = j + m[ix(x - i)];
        // Most often the sides differ by the file's own lines only: with as
        // many other lines on both sides, and no line of the same shape
        // elsewhere, those lines pair in order (a line the writer writes
        // in a form of its own, "A_MODES 2 -3" for "A_MODES 2", is then
        // still the file's own).
        std::vector<int> values_base, values_read;
        for (int x = i; x < d; ++x)
          if (!own(base[ix(x)])) values_base.push_back(x);
        for (int y = j; y < b; ++y)
          if (!own(original[ix(y)])) values_read.push_back(y);
        bool in_order = values_base.size() == values_read.size();
        for (std::size_t k = 0; k < values_base.size() && in_order; ++k) {
          const int o = as_read[ix(values_base[k] - i)];
          in_order = o < 0 || o == values_read[k];
        }
        if (in_order)
          for (std::size_t k = 0; k < values_base.size(); ++k)
            as_read[ix(values_base[k] - i)] = values_read[k];
      }
      // The file's own lines stay: one of the writer's (a comment) that
      // the file as read does not have gives way to the file's own line
      // there, or is not added; one of the file's that no line of the
      // writer's matched is kept in its place.
      const auto unmatched_own = [&](int y) {
        return own(original[ix(y)]) && std::find(as_read.begin(), as_read.end(), y) == as_read.end();
      };
      int next_read = j;  // the next line of the stretch as read not yet passed
      const auto keep_own_before = [&](int until) {
        for (; next_read < until; ++next_read)
          if (unmatched_own(next_read)) out.Keep(next_read);
      };
      for (int x = i; x < d; ++x) {
        // New lines before a line the edit kept come before the file's own
        // lines above it; those in the place of a line it replaced, after.
        if (x > i && kept_base(x)) emit_new(x);
        const int o = as_read[ix(x - i)];
        if (o >= 0) {
          keep_own_before(o);
          next_read = std::max(next_read, o + 1);
        }
        if (x > i && !kept_base(x)) emit_new(x);
        if (!kept_base(x)) continue;
        if (o >= 0)
          out.Keep(o);
        else if (!own(base[ix(x)]))
          out.Add(base[ix(x)]);
        else if (next_read < b && unmatched_own(next_read))
          out.Keep(next_read++);
      }
      keep_own_before(b);
    } else {
      for (int y = j; y < b; ++y) out.Keep(y);
    }
    if (d >= nb) {
      if (d > i) emit_new(nb);
      break;
    }
    // A line the original and the base share, as read unless edited.
    if (d > i) emit_new(d);
    if (kept_base(d)) out.Keep(b);
    j = b + 1;
    i = d + 1;
  }
  return out.Ended();
}

namespace {

// Whether the last Ask_Before_Writing_Over asked the user.
bool Asked_Last = false;

}  // namespace

On_Disk Ask_Before_Writing_Over(Text_File& text, std::string_view file, const Save_Words& words) {
  if (!Is_Read_File(text, file)) return On_Disk::Unchanged;
  std::error_code ec;
  const Disk_State now = State_Of(Save_Target(fs::path(text.file), ec));
  if (Same_State(now, Disk_State{true, text.bytes})) {
    text.agreed.reset();
    return On_Disk::Unchanged;
  }
  // The user chose already to write over the file as it is now.
  if (text.agreed && Same_State(now, *text.agreed)) return On_Disk::Write_Over;
  const std::string named = "The " + std::string(words.what) + " " + std::string(file);
  Asked_Last = true;
  if (!now.exists) {
    constexpr int Default_Yes = 1;
    WMessageBox(Buttons_Yes_No, Icon_Exclamation, Default_Yes,
                named + "\nis gone from the disk since it was read" + std::string(words.why) +
                    " (removed or moved by another program).\n"
                    "Yes: save it there again\n"
                    "No: leave it gone (the edits made here are kept in the window)",
                words.title);
    if (WInfoDialog(Dialog_Last_Answer) != Answer_Yes) return On_Disk::Cancel;
    text.agreed = now;
    return On_Disk::Write_Over;
  }
  constexpr int Default_Cancel = 3;
  WMessageBox(Buttons_Yes_No_Cancel, Icon_Exclamation, Default_Cancel,
              named + "\nwas changed on disk since it was read" + std::string(words.why) +
                  ".\n"
                  "Yes: read it again (the edits made here are dropped)\n"
                  "No: write the edits made here over it\n"
                  "Cancel: leave both as they are",
              words.title);
  const int answer = WInfoDialog(Dialog_Last_Answer);
  if (answer == Answer_Yes) return On_Disk::Read_Again;
  if (answer != Answer_No) return On_Disk::Cancel;
  text.agreed = now;
  return On_Disk::Write_Over;
}

namespace {

// The bytes of the lines as a file: a line without its own end gets "\r"
// when every line of the file read ended CR LF (a new file, or one of LF
// ends, gets LF), every line ends with a carriage return alone in a file
// read with such ends (Text_File::cr_ends), and the file's byte-order mark
// comes first.
std::string File_Text(const Text_File& text, std::vector<std::string>& lines, bool& ends_line) {
  const bool crlf = text.read && Crlf_Ends(text);
  const char line_end = text.read && text.cr_ends ? '\r' : '\n';
  ends_line = !text.read || text.ends_line || lines.empty();
  std::string bytes(text.read && text.marked ? records::Byte_Order_Mark : std::string_view());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool ends = i + 1 < lines.size() || ends_line;
    if (crlf && ends && (lines[i].empty() || lines[i].back() != '\r')) lines[i] += '\r';
    bytes += lines[i];
    if (ends) bytes += line_end;
  }
  return bytes;
}

// What a program's own file (a settings file) has in its place: nothing
// or a file of its own (Own), a symbolic link or a file with other names
// (Parted: the write replaces that name alone, never the file it leads to
// or shares), or a look the system refused (Unknown, errno set).
enum class Place { Own, Parted, Unknown };
Place Own_Place(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? Place::Own : Place::Unknown;
  return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1) ? Place::Parted : Place::Own;
}

// The bytes as a new file in the place of the name (a link or one name of
// a file with others), through a temporary renamed over it: what the name
// led to, or its other names, keep what they hold.
bool Replace_Name(const fs::path& file, std::string_view bytes, std::string& reason) {
  records::Temporary t;
  if (!records::Make_Beside(file.string(), records::Temporary_Mark, 0, t)) {
    reason = records::Temporary_Refusal(file.string(), errno);
    return false;
  }
  if (!Write_All(t.fd, bytes) || !records::Rename_Over(t.dir, t.temp_leaf, t.leaf)) {
    const int e = errno;
    records::Drop_Temporary(t);
    reason = records::Reason_Text(e);
    return false;
  }
  ::close(t.fd);
  ::close(t.dir);
  Sync_Folder(file.parent_path());
  return true;
}

// Write_Text_File, with the outcome of a file that changed (Changed) kept
// apart from the other failures. A program's own file (own_place) is
// written in its own place: a link there or a name of a file with other
// names is replaced by the new file, never written through.
Put Write_Checked(Text_File& text, std::string_view file, std::vector<std::string> lines,
                  const Save_Words& words, std::string& error, bool own_place = false) {
  const Said_In_A_Box said(words.title);
  const std::string named = "The " + std::string(words.what) + " " + std::string(file);
  std::error_code ec;
  const fs::path given(file);
  if (given.filename().empty()) {
    error = "No file to save to: " + std::string(file);
    return Put::Failed;
  }
  if (const std::string too_long = os::Path_Refusal(file); !too_long.empty()) {
    error = named + " was not saved: " + too_long;
    return Put::Failed;
  }
  const Place place = own_place ? Own_Place(given) : Place::Own;
  if (place == Place::Unknown) {
    const int e = errno;
    error = named + " was not saved: " + records::Reason_Text(e);
    return Put::Failed;
  }
  if (place == Place::Parted) {
    bool ends_line = true;
    Text_File fresh;
    std::string bytes = File_Text(fresh, lines, ends_line), reason;
    if (!Replace_Name(given, bytes, reason)) {
      error = named + " was not saved: it cannot be written (" + reason + ")";
      return Put::Failed;
    }
    text = Text_File{};
    text.file = Absolute(file);
    text.bytes = std::move(bytes);
    text.lines = std::move(lines);
    text.read = true;
    return Put::Done;
  }
  // A link is written through to its target, which keeps its permissions;
  // a file the user may not write is left alone.
  const fs::path target = own_place ? given : Save_Target(given, ec);
  std::error_code status_ec;
  const fs::file_status status = fs::status(target, status_ec);
  if (status_ec && status.type() != fs::file_type::not_found) {
    error = named + " was not saved: " + records::Reason_Text(status_ec.value());
    return Put::Failed;
  }
  if (ec || (fs::exists(status) && !fs::is_regular_file(status))) {
    error = named + " was not saved: it is not a regular file";
    return Put::Failed;
  }
  if (fs::exists(status) && records::Protected_File(target.string())) {
    error = named + " is read-only: it was not saved";
    return Put::Failed;
  }
  std::optional<Disk_State> expected;
  if (Is_Read_File(text, file)) expected = text.agreed ? *text.agreed : Disk_State{true, text.bytes};
  bool ends_line = true;
  std::string bytes = File_Text(text, lines, ends_line);
  // The window saves a file the user chose: it is the window's to rewrite,
  // under any of its names.
  records::Forget_Input(given.string());
  records::Forget_Input(target.string());
  std::string kept_at, reason;
  const Put put = Put_Text(target, bytes, expected, reason, kept_at);
  switch (put) {
    case Put::Done: break;
    case Put::Busy:
      error = named + " is being saved by another program just now: it was not saved";
      return put;
    case Put::Changed:
      error = named + " was changed on disk by another program while it was being saved: it was not saved";
      return put;
    case Put::Failed:
      error = named + " was not saved: it cannot be written" + (reason.empty() ? "" : " (" + reason + ")");
      return put;
    case Put::Cut:
      error = named + " has other names (hard links) and could not be written in place (" + reason +
              "): it may be incomplete. The saved text is in " + kept_at +
              ", which the next opening of the file puts in place";
      return put;
  }
  text.file = Absolute(file);
  text.bytes = std::move(bytes);
  text.lines = std::move(lines);
  text.ends_line = ends_line;
  text.read = true;
  text.agreed.reset();
  return Put::Done;
}

}  // namespace

bool Write_Text_File(Text_File& text, std::string_view file, std::vector<std::string> lines,
                     const Save_Words& words, std::string& error, bool* changed) {
  const Put put = Write_Checked(text, file, std::move(lines), words, error);
  if (changed) *changed = put == Put::Changed && Is_Read_File(text, file);
  return put == Put::Done;
}

namespace {

// Save_Lines, of a file in its own place or not (Write_Checked).
Saved Save_Lines_To(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                    const Save_Words& words, std::string& error, bool own_place) {
  // A change between the question and the write asks again; each round
  // asks the user, who may end it. A file that the look before the write
  // and the write itself see apart round after round, with no question
  // between, is not saved, said: the save never turns without end.
  constexpr int Most_Unasked_Rounds = 3;
  for (int unasked = 0; unasked < Most_Unasked_Rounds;) {
    Asked_Last = false;
    switch (Ask_Before_Writing_Over(text, file, words)) {
      case On_Disk::Read_Again: return Saved::Read_Again;
      case On_Disk::Cancel: return Saved::Cancelled;
      default: break;
    }
    unasked = Asked_Last ? 0 : unasked + 1;
    switch (Write_Checked(text, file, lines, words, error, own_place)) {
      case Put::Done: return Saved::Written;
      case Put::Changed:
        if (Is_Read_File(text, file)) continue;
        break;
      default: break;
    }
    return Saved::Failed;
  }
  error = "The " + std::string(words.what) + " " + std::string(file) +
          " was not saved: it is seen changed on disk at each write";
  return Saved::Failed;
}

}  // namespace

Saved Save_Lines(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                 const Save_Words& words, std::string& error) {
  const Saved saved = Save_Lines_To(text, file, lines, words, error, false);
  // Refused (a pipe, a folder or a link to nothing in its place, a full
  // disk): the session does not pass for done.
  if (saved == Saved::Failed) Command_Not_Done(error);
  return saved;
}

Saved Save_Read_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                     const Save_Words& words, std::string& error, const Line_Rules& rules) {
  const bool keeps = text.read && !text.base.empty();
  const Saved saved = Save_Lines(
      text, file, keeps ? Keep_Unedited_Lines(text.lines, text.base, edited, rules) : edited, words, error);
  if (saved == Saved::Written) text.base = edited;
  return saved;
}

bool In_Own_Place(std::string_view file) { return Own_Place(fs::path(file)) != Place::Parted; }

Saved Save_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                         const Save_Words& words, std::string& error, const Line_Rules& rules) {
  // Through a link, or by a name of a file with others, the lines read are
  // another file's: the settings take the place of that name alone, as
  // the program's lines, and the file it led to stays as it is.
  Saved saved = Saved::Failed;
  if (Own_Place(fs::path(file)) == Place::Parted) {
    saved = Write_Checked(text, file, edited, words, error, true) == Put::Done ? Saved::Written
                                                                               : Saved::Failed;
  } else {
    const bool keeps = text.read && !text.base.empty() && Is_Read_File(text, file);
    saved = Save_Lines_To(text, file,
                          keeps ? Keep_Unedited_Lines(text.lines, text.base, edited, rules) : edited, words,
                          error, true);
  }
  if (saved == Saved::Written) text.base = edited;
  if (saved == Saved::Failed) Command_Not_Done(error);
  return saved;
}

std::string Export_File(std::string_view chosen, const Save_Words& words, bool ask) {
  const std::string named = "The file " + std::string(chosen);
  // Refused: said in a box, and the session does not pass for done.
  const auto refuse = [&words](const std::string& why) {
    WMessageBox(Buttons_OK, Icon_Stop, 1, why, words.title);
    Command_Not_Done(why);
    return std::string();
  };
  std::error_code ec;
  const fs::path given(chosen);
  if (given.filename().empty()) return refuse("No file to write to: " + std::string(chosen));
  if (const std::string too_long = os::Path_Refusal(chosen); !too_long.empty())
    return refuse(named + " was not written: " + too_long);
  const fs::path target = Save_Target(given, ec);
  std::error_code status_ec;
  const fs::file_status status = fs::status(target, status_ec);
  // A name the system cannot look at (a loop of links on its way) is said
  // with its reason, never taken for a file that is not there.
  if (status_ec && status.type() != fs::file_type::not_found)
    return refuse(named + " was not written: " + records::Reason_Text(status_ec.value()));
  if (ec || (fs::exists(status) && !fs::is_regular_file(status)))
    return refuse(named + " is not a regular file: it was not written");
  if (!fs::exists(status)) {
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, status_ec))
      return refuse(named + " was not written: the folder " + folder.string() + " does not exist");
    return target.string();
  }
  if (records::Protected_File(target.string())) return refuse(named + " is read-only: it was not written");
  if (!ask) return target.string();
  constexpr int Default_No = 2;
  WMessageBox(Buttons_Yes_No, Icon_Question, Default_No,
              named + (target == given ? std::string() : " (a link to " + target.string() + ")") +
                  " is there already.\nReplace it?",
              words.title);
  if (WInfoDialog(Dialog_Last_Answer) != Answer_Yes) return {};
  return target.string();
}

namespace {

// Writes the export apart from the file under the file's name and takes
// its bytes: in a work folder of the run, else (none can be made) in a
// temporary of this process beside the file.
bool Write_Apart(const std::string& file, const std::function<bool(const std::string& path)>& write,
                 std::string& bytes) {
  bytes.clear();
  if (const std::string folder = os::Make_Work_Folder("export"); !folder.empty()) {
    const fs::path apart = fs::path(folder) / fs::path(file).filename();
    const bool written = write(apart.string()) && File_Bytes(apart, bytes, false);
    os::Remove_Work_Folder(folder);
    return written;
  }
  records::Temporary aside;
  if (!records::Make_Second_Name(file, aside)) return false;
  const bool written = write(aside.temp) && File_Bytes(aside.temp, bytes, false);
  records::Drop_Temporary(aside);
  return written;
}

}  // namespace

Exported Write_Export(std::string_view chosen, const Save_Words& words,
                      const std::function<bool(const std::string& path)>& write, std::string& file,
                      bool ask) {
  file = Export_File(chosen, words, ask);
  if (file.empty()) return Exported::Declined;
  const Said_In_A_Box said(words.title);
  // The user chose to replace that file: it is the window's to write.
  records::Forget_Input(chosen);
  records::Forget_Input(file);
  std::string reason, kept_at;
  const Names_Kept written = Write_Keeping_Names(file, write, reason, kept_at);
  if (written == Names_Kept::Cut)
    WMessageBox(Buttons_OK, Icon_Stop, 1,
                "The file " + file + " has other names (hard links) and could not be written in place (" +
                    reason + "): it may be incomplete. The whole text written is kept in " + kept_at,
                words.title);
  if (written == Names_Kept::Written) return Exported::Written;
  // The writer says why in its box; the session does not pass for done.
  Command_Not_Done("The file " + file + " was not written");
  return Exported::Failed;
}

Names_Kept Write_Keeping_Names(const std::string& file,
                               const std::function<bool(const std::string& path)>& write, std::string& reason,
                               std::string& kept_at) {
  struct stat old {};
  if (::stat(file.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink < 2)
    return write(file) ? Names_Kept::Written : Names_Kept::Failed;
  // A file with other names keeps them: it is written apart, under the
  // file's own name (a writer may take its format from the name's ending),
  // in a work folder of this run, and its bytes put in place.
  std::string bytes;
  if (!Write_Apart(file, write, bytes)) return Names_Kept::Failed;
  const Put put = Put_Text(file, bytes, std::nullopt, reason, kept_at);
  return put == Put::Done ? Names_Kept::Written : put == Put::Cut ? Names_Kept::Cut : Names_Kept::Failed;
}

std::string Write_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                                std::string_view what) {
  std::string error;
  const Saved saved = Save_Settings_File(text, file, lines, {.what = what, .title = "Settings", .why = ""},
                                         error);
  if (saved == Saved::Written) return {};
  if (saved != Saved::Failed)
    error = "The " + std::string(what) + " " + std::string(file) + " was left as another program wrote it";
  WMessageBox(Buttons_OK, Icon_Exclamation, 1, error, "Settings");
  return error;
}

std::string Write_Folder_File(Text_File& text, std::string_view file, std::string_view folder,
                              std::string_view what) {
  std::string why;
  const std::string line = os::Folder_Text(folder, &why);
  if (!why.empty()) {
    WMessageBox(Buttons_OK, Icon_Exclamation, 1, why + ": " + std::string(file) + " is left as it was",
                "Settings");
    return why;
  }
  return Write_Settings_File(text, file, {line}, what);
}

}  // namespace kit
