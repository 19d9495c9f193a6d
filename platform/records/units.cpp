// Numbered units: the connection table, opening and closing, positioning,
// sequential formatted records, sequential unformatted records with
// gfortran's 4-byte little-endian length markers, and stream access.
//
// Files that are written from their start go to a temporary beside them
// (same directory, unique hidden name) which replaces the old file only when
// the unit is closed with keep; until then the old file is untouched and is
// what an existence inquiry sees. Where no temporary can be made (a folder
// that cannot be written, a name too long for the temporary's mark) the
// open is refused: such a file is never rewritten in place. Appending and
// read-write connections to an existing file work in place. Scratch files
// are unlinked as soon as they are made, so they vanish however the program
// ends.
#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"

#include "platform/os/os.hpp"
#include "platform/records/access_rules.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/format.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"
#include "platform/records/unsound_fields.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

namespace records {

namespace {

namespace fs = std::filesystem;

enum class Last_Op { None, Read, Write };

struct Unit {
  std::FILE* file = nullptr;
  bool standard = false;  // stdin, stdout or stderr: flushed, never closed
  bool seekable = false;  // a regular file
  std::string name;       // the name as the caller gave it
  std::string path;       // absolute, normalised path of the file, links followed
  std::string place;      // where a temporary replaces it: a link of its name is replaced, not followed
  std::string temp;       // temporary being written; empty when in place
  int hold = -1;          // holds the temporary for this process until it is renamed or removed
  // The folder of the file, opened when the unit was (Open_Folder_Of),
  // where its temporary is made, renamed and removed: the file's and the
  // temporary's last names there.
  int dir = -1;
  std::string leaf, temp_leaf;
  bool discard_old = false;  // the temporary replaces the file even if unwritten
  bool listing = false;      // the run's account, which a failed run ends too (Mark_Listing)
  bool took_error = false;   // a listing whose last records are the last error's lines
  bool wrote = false;
  bool report = false;     // a file a person reads (Mark_Report)
  bool appends = false;    // opened to write after what the file holds
  std::int64_t lines = 0;  // the formatted records written since the open
  int write_errno = 0;     // the first failed write's errno (-1 when it gave none)
  std::string refused;     // why the writer refused what the unit holds (Refuse_Output)
  bool at_eof = false;     // a read met the end (or an end-file was written)
  bool at_start = true;    // the next read is the file's first: a byte-order mark is passed over
  bool lone_cr = false;    // a line has ended with a carriage return alone: records are read byte by byte
  std::string wide;        // the encoding of wide characters the file was refused for, once found
  Open_Action action = Open_Action::Read_Write;
  Open_Access access = Open_Access::Sequential;
  Open_Form form = Open_Form::Formatted;
  Last_Op last = Last_Op::None;
};

void Join_Replacements();

void Close_All_At_Exit() {
  Close_All();
  // A replacement still held when the program ends (a run stopped before
  // it knew its outputs were written) is not made: the file keeps its old
  // content and its temporary goes.
  (void)Release_Held_Replacements(false);
  Join_Replacements();
}

// The table is never destroyed, so the exit handler can use it whatever the
// order of static destruction.
std::map<int, Unit>& Units() {
  static std::map<int, Unit>& units = *[] {
    auto* table = new std::map<int, Unit>;
    Unit in;
    in.file = stdin;
    in.standard = true;
    in.action = Open_Action::Read;
    Unit out;
    out.file = stdout;
    out.standard = true;
    out.action = Open_Action::Write;
    Unit err = out;
    err.file = stderr;
    (*table)[5] = in;
    (*table)[6] = out;
    (*table)[0] = err;
    // A program that returns from main closes its units with keep, as the
    // Fortran run time does, so rewritten files are put in place.
    std::atexit(Close_All_At_Exit);
    return table;
  }();
  return units;
}

// The name of a file as the caller gave it: a blank at its start or end is
// part of the name (the file "job.pcr " is not "job.pcr"), and its bytes
// are the file's, whatever their encoding. Blanks alone (an empty field)
// name no file.
std::string Given_Name(std::string_view file) {
  return file.find_first_not_of(' ') == std::string_view::npos ? std::string() : std::string(file);
}

std::string Absolute_Path(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(fs::path(name), ec), ec);
  if (ec) p = fs::absolute(fs::path(name), ec).lexically_normal();
  return p.string();
}

// The place of the name itself: its folder with links followed, and its
// last part as it is (a symbolic link there is the file replaced).
std::string Own_Place(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(name), ec).lexically_normal();
  if (ec || !p.has_filename()) return Absolute_Path(name);
  return (fs::path(Absolute_Path(p.parent_path().string())) / p.filename()).string();
}

bool Valid_Unit(int unit) { return unit >= 0 && unit <= Max_Unit; }

Unit* Find(int unit) {
  auto& units = Units();
  auto it = units.find(unit);
  return it == units.end() ? nullptr : &it->second;
}

// Looks the unit up for a data transfer and checks that it suits it.
int Lookup(int unit, bool write, Open_Form form, Unit*& u) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  u = Find(unit);
  if (!u) return Err_No_Unit;
  if (u->form != form) return Err_Access;
  if (write ? u->action == Open_Action::Read : u->action == Open_Action::Write) return Err_Access;
  return Ok;
}

int Failed_Read(const Unit& u, int e);

int Prepare_Read(Unit& u) {
  // What the run wrote on the unit could not all be stored: reading it
  // back would take what is left for the whole.
  if (u.write_errno != 0) return Failed_Read(u, u.write_errno > 0 ? u.write_errno : ENOSPC);
  if (u.last == Last_Op::Write && u.seekable) {
    errno = 0;
    if (std::fseek(u.file, 0, SEEK_CUR) != 0) {
      // The bytes written before could not be stored.
      if (u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
      return Failed_Read(u, errno);
    }
  }
  u.last = Last_Op::Read;
  return Ok;
}

// A sequential write makes its record the last one of the file, so the
// first write after a read or a positioning cuts the file there.
int Prepare_Write(Unit& u) {
  if (u.last != Last_Op::Write && u.seekable) {
    if (std::fflush(u.file) != 0) return Err_System;
    off_t pos = ftello(u.file);
    if (pos < 0) return Err_System;
    if (u.access == Open_Access::Sequential && ftruncate(fileno(u.file), pos) != 0) return Err_System;
    if (fseeko(u.file, pos, SEEK_SET) != 0) return Err_System;
  }
  u.last = Last_Op::Write;
  u.at_eof = false;
  u.at_start = false;
  u.wrote = true;
  return Ok;
}

// Why the last file refused for its encoding was (records::Wide_Encoding
// names the encoding); the unit keeps the encoding, so that every later
// read of it is refused too, never read on from within the file.
std::string Encoding_Reason;

int Refuse_Encoding(Unit& u, std::string encoding);

// The UTF-8 byte-order mark that some editors put at the start of a text
// file is no part of its first record: a formatted read from the start of a
// file on disk passes over it, and refuses a file of wide characters.
int Skip_Byte_Order_Mark(Unit& u) {
  const bool check = u.at_start && u.form == Open_Form::Formatted && u.seekable;
  u.at_start = false;
  if (!check) return Ok;
  const off_t start = ftello(u.file);
  if (start != 0) return Ok;
  char head[Encoding_Probe_Bytes];
  const std::size_t got = std::fread(head, 1, sizeof head, u.file);
  std::clearerr(u.file);
  if (std::string encoding = Wide_Encoding(std::string_view(head, got)); !encoding.empty())
    return Refuse_Encoding(u, std::move(encoding));
  const bool marked = std::string_view(head, got).substr(0, Byte_Order_Mark.size()) == Byte_Order_Mark;
  return fseeko(u.file, marked ? static_cast<off_t>(Byte_Order_Mark.size()) : 0, SEEK_SET) == 0 ? Ok
                                                                                                : Err_System;
}

int Put(Unit& u, const void* data, std::size_t n) {
  errno = 0;
  if (n > 0 && std::fwrite(data, 1, n, u.file) != n) {
    if (u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
    std::clearerr(u.file);
    return Err_System;
  }
  return Ok;
}

// The files whose writing failed, each with its reason.
std::vector<std::string>& Failed_Writes() {
  static std::vector<std::string> failed;
  return failed;
}

// Whether a replaced file is first kept as a backup, and the backups made
// so far (each file once: a second replacement in the same run keeps the
// first backup).
bool Keep_Replaced = false;
struct Backup {
  std::string path;    // the file kept (absolute, links followed)
  std::string backup;  // the name of its backup beside it
};
// The files whose old content is kept whether or not keep is on, each
// with the name its backup was given when asked (blank: none was free).
std::vector<Backup>& Paths_To_Keep() {
  static std::vector<Backup> paths;
  return paths;
}
std::vector<Backup>& Kept_Paths() {
  static std::vector<Backup> kept;
  return kept;
}
// The same backups by the names the program gave their files.
std::vector<std::pair<std::string, std::string>>& Kept_Names() {
  static std::vector<std::pair<std::string, std::string>> kept;
  return kept;
}
const Backup* Backup_Entry(const std::vector<Backup>& list, const std::string& path) {
  const auto it = std::find_if(list.begin(), list.end(), [&path](const Backup& b) { return b.path == path; });
  return it == list.end() ? nullptr : &*it;
}

// Makes backup a second name of the file (which stays there until its
// temporary replaces it), never over a file of that name (EEXIST); where
// the folder takes no second name, the file moves to the backup.
bool Place_Backup(int dir, const std::string& place, const std::string& backup) {
  if (::linkat(dir, place.c_str(), dir, backup.c_str(), 0) == 0) return true;
  if (errno == EEXIST) return false;
  if (::renameat2(dir, place.c_str(), dir, backup.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // Nor that rename (a FAT folder): the move once the name is seen free.
  struct stat st;
  if (::fstatat(dir, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(dir, place.c_str(), dir, backup.c_str()) == 0;
}

// The name of a file of the unit's folder as the unit's name spells it.
std::string Spelled_Beside(const Unit& u, const std::string& leaf) {
  const fs::path folder = fs::path(u.name.empty() ? u.path : u.name).parent_path();
  return folder.empty() ? leaf : (folder / leaf).string();
}

// The first free backup name of the unit's file in its folder (a last
// name), "" when none is (*why then saying why).
std::string Free_Backup_Leaf(const Unit& u, std::string* why) {
  for (int k = 1; k <= Most_Backups; ++k) {
    const std::string backup = u.leaf + ".bak" + (k == 1 ? std::string() : std::to_string(k));
    struct stat st;
    if (::fstatat(u.dir, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    const int e = errno;
    if (e == ENOENT) return backup;
    if (why) *why = Spelled_Beside(u, backup) + ": " + Reason_Text(e);
    return {};
  }
  if (why) *why = Free_Backup_Refusal(Spelled_Beside(u, u.leaf));
  return {};
}

// The old file kept as its backup (Free_Backup_Name, or the name
// Keep_Replaced_File gave) before its temporary takes its place, made a
// second name of it. The backup is an output of the run too. Why it cannot
// be kept ("" when it is, or when there is nothing to keep).
std::string Keep_Old_File(const Unit& u) {
  const Backup* named = Backup_Entry(Paths_To_Keep(), u.path);
  if ((!Keep_Replaced && named == nullptr) || Backup_Entry(Kept_Paths(), u.path) != nullptr) return {};
  // The second names killed runs left beside the backups go, whether or
  // not there is an old file to keep now.
  Remove_Dead_Temporaries(Spelled_Beside(u, u.leaf + ".bak"));
  struct stat st;
  if (::fstatat(u.dir, u.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const std::string shown = u.name.empty() ? u.path : u.name;
  std::string why;
  const std::string backup = named != nullptr ? fs::path(named->backup).filename().string()
                                              : Free_Backup_Leaf(u, &why);
  if (backup.empty())
    return "its old content cannot be kept: " + (why.empty() ? Free_Backup_Refusal(shown) : why);
  const std::string backup_shown = shown + backup.substr(std::min(u.leaf.size(), backup.size()));
  const auto not_kept = [&](const std::string& reason) {
    return "its old content cannot be kept as " + backup_shown + ": " + reason;
  };
  const std::string spelled = Spelled_Beside(u, backup);
  if (const std::string refused = Output_Refusal(spelled); !refused.empty()) return not_kept(refused);
  Note_Output(spelled);
  if (!Place_Backup(u.dir, u.leaf, backup)) {
    const int e = errno;
    return not_kept(e == EEXIST ? "a file of that name is there, which is kept" : Reason_Text(e));
  }
  Kept_Paths().push_back({u.path, u.place + backup.substr(std::min(u.leaf.size(), backup.size()))});
  Kept_Names().push_back({shown, backup_shown});
  return {};
}

std::string Name_Of_Unit(const Unit& u) { return u.name.empty() ? u.path : u.name; }

void Note_Failed_Write(const Unit& u, std::string reason) {
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  Failed_Writes().push_back((u.name.empty() ? u.path : u.name) + ": " + reason);
}
void Note_Failed_Write(const Unit& u, int e) {
  Note_Failed_Write(u,
                    e > 0 ? std::string(std::strerror(e)) : std::string("the data could not all be written"));
}

// The hold on a unit's temporary ends once it is renamed or removed, and
// with it the unit's hold on its folder.
void End_Hold(Unit& u) {
  if (u.hold >= 0) ::close(u.hold);
  if (u.dir >= 0) ::close(u.dir);
  u.hold = u.dir = -1;
}

void Remove_Temporary(Unit& u) {
  if (!u.temp_leaf.empty() && u.dir >= 0) {
    ::unlinkat(u.dir, u.temp_leaf.c_str(), 0);
    Forget_Access_Rules(u.dir, u.temp_leaf);
  }
}

// A file the run read and rewrites that another program changed since the
// run read it stays as it is: the unit's file goes beside it under its
// ".new" name instead (a file of that name there kept as its backup), and
// the screen and the listings say so. Why the ".new" cannot take it ("" when
// it can, or when the file is still the one read).
std::string Put_Beside_If_Changed(Unit& u) {
  const std::string shown = Name_Of_Unit(u);
  const std::string read_as = Changed_Since_Read(shown);
  if (read_as.empty()) return {};
  const std::string beside = New_Name(shown);
  if (std::string refused = Output_Refusal(beside); !refused.empty()) return refused;
  u.name = beside;
  u.path = Absolute_Path(beside);
  u.place = Own_Place(beside);
  u.leaf = fs::path(beside).filename().string();
  Note_Output(beside);
  std::string kept;
  struct stat st;
  if (::fstatat(u.dir, u.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    const std::string backup = Keep_Replaced_File(beside);
    kept = backup.empty() ? "" : " (the file " + beside + " that was there is kept as " + backup + ")";
  }
  Say_Notice(" => The file " + shown +
             " was changed by another program since this run read it: it is kept as it is, "
             "and this run's is written as " +
             beside + kept);
  return {};
}

// The temporary of a closed unit renamed over its file, unless the file is
// an input of the run: false, the failure listed and the temporary removed,
// when it cannot be.
bool Place_Temporary(Unit& u, bool keep_old) {
  std::string why = Placement_Refusal(u.path);
  if (why.empty()) why = Put_Beside_If_Changed(u);
  if (why.empty() && keep_old) why = Keep_Old_File(u);
  const bool placed = why.empty() && Rename_Over(u.dir, u.temp_leaf, u.leaf);
  if (!placed) {
    if (why.empty())
      Note_Failed_Write(u, errno);
    else
      Note_Failed_Write(u, why);
    Remove_Temporary(u);
  } else {
    Noted_Rewrite(u.name.empty() ? u.path : u.name);
  }
  End_Hold(u);
  return placed;
}

// The files whose replacement is held back (absolute paths), and the
// temporaries written for them that wait to be renamed.
struct Held_Replacement {
  Unit unit;            // its name, path and temporary
  bool named = false;   // held by its name (Hold_Replacement): put in place after those of the stage
  bool synced = false;  // its bytes are on the disk, or being put there (Start_Held_Replacements)
};
// Neither is ever destroyed: the exit handler drops what still waits.
std::vector<std::string>& Held_Paths() {
  static auto* paths = new std::vector<std::string>;
  return *paths;
}
std::vector<Held_Replacement>& Waiting_Replacements() {
  static auto* waiting = new std::vector<Held_Replacement>;
  return *waiting;
}
bool Is_Held(const std::string& path) {
  const auto& held = Held_Paths();
  return std::find(held.begin(), held.end(), path) != held.end();
}

// The replacements being put in place (Commit_Waiting), none else.
std::vector<Held_Replacement>* Committing = nullptr;

// Whether every replacement waits until the stage ends
// (Hold_Every_Replacement).
bool Hold_Every = false;

// The latest replacement waiting for the file, none when none waits.
const Unit* Waiting_For(const std::string& path) {
  const auto& waiting = Waiting_Replacements();
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
    if (it->unit.path == path) return &it->unit;
  return nullptr;
}

// The lines the screen showed since a listing last took a record (the
// last of them, when there are more), which a failed run's listings end
// with.
constexpr std::size_t Most_Screen_Lines = 200;
std::vector<std::string>& Screen_Lines() {
  static auto* lines = new std::vector<std::string>;
  return *lines;
}
// The lines of the last error said (Note_Error_Lines).
std::vector<std::string>& Error_Lines() {
  static auto* lines = new std::vector<std::string>;
  return *lines;
}

// The standard input as a failed read of it names it: the file it was
// given from when it is one (a shell's "<answers.txt"), else "standard
// input".
std::string Standard_Input_Name() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    std::error_code ec;
    const fs::path given = fs::read_symlink("/proc/self/fd/0", ec);
    if (!ec && !given.empty()) return given.string();
  }
  return "standard input";
}

// A read of the unit that the system failed, the keyboard's too: the run's
// stop is told of it (and does not come back), or else the reader is given
// Err_System. The answers of a program are no end of its input either; a
// standard input that is closed (a run started with none) gives no answer
// at all, which is its end. A file this run writes and reads back fails
// that way when its bytes could not be stored (a full disk, a file-size
// limit, met when the reading flushed them): the stop is told of a failed
// write.
int Failed_Read(const Unit& u, int e) {
  if (u.standard && e == EBADF) return End_Of_File;
  const std::string name = u.standard ? Standard_Input_Name() : u.name.empty() ? u.path : u.name;
  const bool writing = u.action != Open_Action::Read &&
                       (u.write_errno != 0 || e == ENOSPC || e == EFBIG || e == EDQUOT);
  if (writing)
    Read_Back_Unwritten(name, u.write_errno > 0 ? u.write_errno : e);
  else
    Read_Failed(name, e);
  return Err_System;
}

// A file of wide characters met by the unit's first read: named to the
// run's stop as a failed read is, and refused, now and at every later read.
int Refuse_Encoding(Unit& u, std::string encoding) {
  u.wide = std::move(encoding);
  Encoding_Reason = Wide_Encoding_Reason(u.wide);
  Read_Refused(u.standard ? Standard_Input_Name() : u.name.empty() ? u.path : u.name, Encoding_Reason);
  return Err_Encoding;
}

// Reads exactly n bytes; got receives the count actually read.
int Get(Unit& u, void* data, std::size_t n, std::size_t& got) {
  errno = 0;
  got = n > 0 ? std::fread(data, 1, n, u.file) : 0;
  if (got == n) return Ok;
  const int e = errno;
  bool error = std::ferror(u.file) != 0;
  std::clearerr(u.file);
  return error ? Failed_Read(u, e) : End_Of_File;
}

void Put_Le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Get_Le32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// Bytes left after the current position of a regular file; SIZE_MAX when
// that cannot be known. A damaged marker or an oversized target is checked
// against it before any buffer is sized.
std::size_t Bytes_Left(Unit& u) {
  struct stat st;
  if (!u.seekable || std::fflush(u.file) != 0 || fstat(fileno(u.file), &st) != 0) return SIZE_MAX;
  off_t pos = ftello(u.file);
  if (pos < 0 || pos > st.st_size) return 0;
  return static_cast<std::size_t>(st.st_size - pos);
}

// The payload of one unformatted record or stream transfer.
void Append_Item(std::vector<std::byte>& out, const Item& item) {
  auto add = [&out](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::byte*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto add_le = [&out](std::uint64_t bits, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::byte>(bits >> (8 * i)));
  };
  if (auto* i = std::get_if<std::int32_t>(&item.value)) {
    add_le(static_cast<std::uint32_t>(*i), 4);
  } else if (auto* f = std::get_if<float>(&item.value)) {
    std::uint32_t bits;
    std::memcpy(&bits, f, 4);
    add_le(bits, 4);
  } else if (auto* d = std::get_if<double>(&item.value)) {
    std::uint64_t bits;
    std::memcpy(&bits, d, 8);
    add_le(bits, 8);
  } else if (auto* b = std::get_if<bool>(&item.value)) {
    add_le(*b ? 1u : 0u, 4);
  } else {
    const auto& s = std::get<std::string>(item.value);
    add(s.data(), s.size());
  }
}

std::size_t Target_Size(const Target& t) {
  if (std::holds_alternative<double*>(t.where)) return 8;
  if (std::holds_alternative<std::string*>(t.where)) return t.length;
  return 4;
}

// Stores the bytes of one target (Target_Size(t) of them) into it.
void Store_Target(const Target& t, const std::byte* p) {
  auto le = [p](int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(std::to_integer<unsigned>(p[i])) << (8 * i);
    return v;
  };
  if (auto* i = std::get_if<std::int32_t*>(&t.where)) {
    **i = static_cast<std::int32_t>(static_cast<std::uint32_t>(le(4)));
  } else if (auto* f = std::get_if<float*>(&t.where)) {
    std::uint32_t bits = static_cast<std::uint32_t>(le(4));
    std::memcpy(*f, &bits, 4);
  } else if (auto* d = std::get_if<double*>(&t.where)) {
    std::uint64_t bits = le(8);
    std::memcpy(*d, &bits, 8);
  } else if (auto* b = std::get_if<bool*>(&t.where)) {
    **b = le(4) != 0;
  } else {
    std::string s(reinterpret_cast<const char*>(p), t.length);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    *std::get<std::string*>(t.where) = std::move(s);
  }
}

// Writes one unformatted payload: a record with markers, or raw on a stream.
int Put_Payload(Unit& u, std::span<const std::byte> payload) {
  if (u.access == Open_Access::Stream) return Put(u, payload.data(), payload.size());
  if (payload.size() > static_cast<std::size_t>(INT32_MAX)) return Err_Bad_Record;
  unsigned char marker[4];
  Put_Le32(marker, static_cast<std::uint32_t>(payload.size()));
  int st = Put(u, marker, 4);
  if (st == Ok) st = Put(u, payload.data(), payload.size());
  if (st == Ok) st = Put(u, marker, 4);
  return st;
}

// Reads the next sequential unformatted record.
int Get_Record(Unit& u, std::vector<std::byte>& payload) {
  unsigned char head[4];
  std::size_t got = 0;
  int st = Get(u, head, 4, got);
  if (st == End_Of_File) {
    if (got != 0) return Err_Bad_Record;
    u.at_eof = true;
    return End_Of_File;
  }
  if (st != Ok) return st;
  std::uint32_t n = Get_Le32(head);
  // Negative markers are gfortran's continued subrecords (records over
  // 2 GiB): not supported.
  if (n > static_cast<std::uint32_t>(INT32_MAX)) return Err_Bad_Record;
  if (static_cast<std::size_t>(n) + 4 > Bytes_Left(u)) return Err_Bad_Record;
  payload.resize(n);
  st = Get(u, payload.data(), n, got);
  if (st == End_Of_File) return Err_Bad_Record;
  if (st != Ok) return st;
  unsigned char tail[4];
  st = Get(u, tail, 4, got);
  if (st == End_Of_File) return Err_Bad_Record;
  if (st != Ok) return st;
  return Get_Le32(tail) == n ? Ok : Err_Bad_Record;
}

// Reads back the bytes before pos into buf (at most buf.size() of them,
// ending at pos); returns how many were read.
std::size_t Read_Before(Unit& u, off_t pos, std::vector<char>& buf) {
  off_t n = std::min<off_t>(pos, static_cast<off_t>(buf.size()));
  if (fseeko(u.file, pos - n, SEEK_SET) != 0) return 0;
  return std::fread(buf.data(), 1, static_cast<std::size_t>(n), u.file);
}

// Start of the formatted record that ends at pos (pos just past its line
// end, or at the end of an unterminated last line): just after the line
// end before it, a line feed or a carriage return (Read_Record's ends).
int Formatted_Record_Start(Unit& u, off_t pos, off_t& start) {
  std::vector<char> buf(4096);
  off_t end = pos;
  bool first = true;
  while (end > 0) {
    std::size_t n = Read_Before(u, end, buf);
    if (n == 0) return Err_System;
    std::size_t i = n;
    // The line end of the record itself: a line feed, a carriage return
    // before it, or a carriage return alone.
    if (first && buf[i - 1] == '\n') --i;
    if (first && i > 0 && buf[i - 1] == '\r') --i;
    first = false;
    while (i > 0) {
      if (buf[i - 1] == '\n' || buf[i - 1] == '\r') {
        start = end - static_cast<off_t>(n) + static_cast<off_t>(i);
        return Ok;
      }
      --i;
    }
    end -= static_cast<off_t>(n);
  }
  start = 0;
  return Ok;
}

// The unit's temporary, made in its folder.
int Open_Temporary(Unit& u, int& fd) {
  Remove_Dead_Temporaries(Spelled_Beside(u, u.leaf));
  Temporary t;
  t.file = Spelled_Beside(u, u.leaf);
  if (!Make_Beside_In(u.dir, u.leaf, Temporary_Mark, 0, t)) return Err_Open;
  fd = t.fd;
  u.hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  u.temp = t.temp;
  u.temp_leaf = t.temp_leaf;
  ::close(t.dir);
  return Ok;
}

// A scratch file: a file of no name in the temporary folder (one made
// there under a random name and removed at once where the file system
// makes no file without a name), used by its descriptor alone. An
// unusable temporary folder is refused with why.
int Open_Scratch(int& fd, std::string& why) {
  const std::string dir = os::Temporary_Folder(&why);
  if (dir.empty()) return Err_Open;
  fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) return Ok;
  std::string tmpl = (fs::path(dir) / "qs-scratch.XXXXXX").string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Err_Open;
  ::unlink(name.data());
  return Ok;
}

}  // namespace

namespace {

std::string Failure_Reason;
std::string Refusal_Reason;  // a refusal the system gave no errno for
// The outputs whose open failed, "name: reason".
std::vector<std::string>& Not_Opened() {
  static std::vector<std::string> outputs;
  return outputs;
}

// Err_Open for a reason the system gave no errno for.
int Refused(int reason) {
  errno = reason;
  return Err_Open;
}

int Open_Unit(int unit, std::string_view file, const Open_Options& options);

}  // namespace

int Open(int unit, std::string_view file, const Open_Options& options) {
  Failure_Reason.clear();
  Refusal_Reason.clear();
  errno = 0;
  const int st = Open_Unit(unit, file, options);
  if (st == Err_Open) {
    const int e = errno;
    Failure_Reason = !Refusal_Reason.empty() ? Refusal_Reason
                     : e != 0                ? std::strerror(e)
                                             : "the file cannot be opened as asked";
    if (!Failure_Reason.empty())
      Failure_Reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Failure_Reason[0])));
  }
  if (st != Ok && options.action != Open_Action::Read) {
    const std::string name = Given_Name(file);
    Not_Opened().push_back((name.empty() ? std::string("(no name)") : name) + ": " +
                           (st == Err_Open ? Failure_Reason : std::string(Status_Text(st))));
  }
  return st;
}

std::string Open_Failure_Reason() { return Failure_Reason; }

void Forget_Failures_Since(std::size_t failed_writes, std::size_t not_opened) {
  if (Failed_Writes().size() > failed_writes) Failed_Writes().resize(failed_writes);
  if (Not_Opened().size() > not_opened) Not_Opened().resize(not_opened);
}

std::vector<std::string> Outputs_Not_Opened(bool clear) {
  std::vector<std::string> outputs = Not_Opened();
  if (clear) Not_Opened().clear();
  return outputs;
}

namespace {

// The unit's folder, as the run first met it: every step of its file is
// made there.
int Open_Unit_Folder(Unit& u, bool reading) {
  std::string why;
  u.dir = Open_Folder_Of(u.name, u.leaf, &why);
  // A file only read may lie beyond a link of another user's (the suite's
  // data through a link its packager made): no file of the run is made
  // there.
  if (u.dir < 0 && errno == EPERM && reading) {
    const fs::path folder = fs::path(u.name).parent_path();
    u.dir = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (u.dir >= 0) return Ok;
  const int e = errno;
  Refusal_Reason = why;
  return Refused(e);
}

int Open_Unit(int unit, std::string_view file, const Open_Options& options) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  Unit u;
  u.action = options.action;
  u.access = options.access;
  u.form = options.form;
  int fd = -1;

  if (options.status == Open_Status::Scratch) {
    if (Find(unit)) Close(unit);
    std::string why;
    int st = Open_Scratch(fd, why);
    if (st != Ok) {
      Refusal_Reason = std::move(why);
      return st;
    }
  } else if (const Unit* w = options.action == Open_Action::Read && options.status != Open_Status::New
                                 ? Waiting_For(Absolute_Path(Given_Name(file)))
                                 : nullptr) {
    // An output of the run that waits for its stage is read back as the
    // run wrote it, from its temporary.
    u.name = Given_Name(file);
    u.path = w->path;
    u.place = w->place;
    fd = ::openat(w->dir, w->temp_leaf.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err_Open;
  } else {
    u.name = Given_Name(file);
    if (u.name.empty()) return Refused(ENOENT);
    // The run keeps its files by their paths from the root: a file deeper
    // than the system names is refused, said so.
    if (std::string too_long = os::Path_Refusal(u.name); !too_long.empty()) {
      Refusal_Reason = std::move(too_long);
      return Refused(ENAMETOOLONG);
    }
    u.path = Absolute_Path(u.name);
    u.place = Own_Place(u.name);
    if (const int st = Open_Unit_Folder(u, options.action == Open_Action::Read); st != Ok) return st;
    struct Folder_Hold {
      Unit& u;
      bool keep = false;
      ~Folder_Hold() {
        if (!keep) End_Hold(u);
      }
    } folder{u};
    // A file opened to be read is an input of the run, which no output
    // replaces, even when it is not read because the run writes it under
    // another name: that output then does not replace it either.
    if (options.action == Open_Action::Read) {
      Note_Input(u.path);
      if (std::string refused = Input_Refusal(u.name); !refused.empty()) {
        Refusal_Reason = std::move(refused);
        return Refused(EBUSY);
      }
    }
    int other = Unit_Of_File(u.path);
    if (other == unit) return Ok;  // already connected to this very file
    if (other >= 0) {              // connected to another unit
      const Unit* writer = Find(other);
      if (options.action == Open_Action::Read && writer && writer->action != Open_Action::Read)
        Refusal_Reason = "it is also the output " + writer->name + " of this run";
      // An output that another unit writes, or reads, under another name
      // is named as that file of the run.
      if (options.action != Open_Action::Read) Refusal_Reason = Output_Refusal(u.name);
      return Refused(Refusal_Reason.empty() ? EBUSY : EEXIST);
    }
    if (Find(unit)) Close(unit);

    struct stat found;
    const bool seen = ::fstatat(u.dir, u.leaf.c_str(), &found, 0) == 0;
    if (seen && S_ISDIR(found.st_mode)) return Refused(EISDIR);
    // A link that leads nowhere is a name taken too.
    bool exists = seen || ::fstatat(u.dir, u.leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;

    switch (options.status) {
      case Open_Status::Old:
        if (!exists) return Refused(ENOENT);
        break;
      case Open_Status::New:
        if (exists) return Refused(EEXIST);
        break;
      default: break;
    }
    bool from_start_write = options.action == Open_Action::Write && options.position != Open_Position::Append;
    bool use_temp = options.status == Open_Status::New || options.status == Open_Status::Replace || !exists ||
                    from_start_write;
    const bool appends = options.action == Open_Action::Write && options.position == Open_Position::Append;
    // A file the user protected is neither replaced through a temporary,
    // which the folder would allow, nor written in place, which the
    // superuser could.
    if (exists && (use_temp || appends) && Protected_File(u.path)) return Refused(EACCES);
    // Nor is an input of the run, or another of its outputs, whatever name
    // the output gives it.
    if (options.action != Open_Action::Read) {
      if (std::string refused = Output_Refusal(u.name); !refused.empty()) {
        Refusal_Reason = std::move(refused);
        return Refused(EEXIST);
      }
      Note_Output(u.name);
    }
    if (use_temp) {
      if (!exists && options.action == Open_Action::Read && options.status == Open_Status::Unknown)
        return Refused(ENOENT);  // nothing to read
      // No temporary beside it (a folder this user cannot write into, a
      // name that leaves no room for the temporary's mark): the output is
      // refused before anything is written, the old file kept as it is.
      if (Open_Temporary(u, fd) != Ok) {
        const int e = errno;
        Refusal_Reason = Temporary_Refusal(u.name, e);
        return Refused(e);
      }
      u.discard_old = options.status == Open_Status::Replace || !exists;
    } else {
      int flags = options.action == Open_Action::Read    ? O_RDONLY
                  : options.action == Open_Action::Write ? O_WRONLY
                                                         : O_RDWR;
      fd = ::openat(u.dir, u.leaf.c_str(), flags | O_CLOEXEC);
      if (fd < 0) return Err_Open;
    }
    folder.keep = true;
  }

  const char* mode = u.temp.empty() && options.status != Open_Status::Scratch
                         ? (options.action == Open_Action::Read    ? "rb"
                            : options.action == Open_Action::Write ? "wb"
                                                                   : "r+b")
                         : "r+b";
  u.file = fdopen(fd, mode);
  if (!u.file) {
    ::close(fd);
    Remove_Temporary(u);
    End_Hold(u);
    return Err_Open;
  }
  struct stat st;
  u.seekable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A file on disk takes its records in larger blocks: a listing of many
  // short lines then costs few system calls.
  if (u.seekable) (void)std::setvbuf(u.file, nullptr, _IOFBF, std::size_t{1} << 16);
  if (options.position == Open_Position::Append && fseeko(u.file, 0, SEEK_END) != 0) {
    std::fclose(u.file);
    Remove_Temporary(u);
    End_Hold(u);
    return Err_Open;
  }
  u.appends = options.position == Open_Position::Append;
  Units()[unit] = std::move(u);
  return Ok;
}

}  // namespace

namespace {

// The closed unit's temporary waits for its stage. A file written whole
// again (a search's best model so far) waits once, as it was written last.
void Wait_In_Stage(Unit&& u, bool named) {
  auto& waiting = Waiting_Replacements();
  for (auto w = waiting.begin(); w != waiting.end();) {
    if (w->unit.path != u.path) {
      ++w;
      continue;
    }
    if (w->synced) Join_Replacements();
    Remove_Temporary(w->unit);
    End_Hold(w->unit);
    w = waiting.erase(w);
  }
  waiting.push_back({std::move(u), named});
}

}  // namespace

int Close(int unit, bool delete_file) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  auto& units = Units();
  auto it = units.find(unit);
  if (it == units.end()) return Ok;
  Unit u = std::move(it->second);
  units.erase(it);
  if (u.standard) return std::fflush(u.file) == 0 ? Ok : Err_System;

  // A write that failed on the way (a full disk, a file-size limit) fails
  // the close too: the file does not hold what was written to it.
  // (A unit only read is judged as before: a failed read is no failed write.)
  const bool writer = u.action != Open_Action::Read;
  errno = 0;
  bool flushed = std::fflush(u.file) == 0 && (!writer || (std::ferror(u.file) == 0 && u.write_errno == 0));
  int e = u.write_errno != 0 ? u.write_errno : errno;
  errno = 0;
  bool closed = std::fclose(u.file) == 0;
  if (e == 0) e = errno;
  const bool written = flushed && closed && u.refused.empty();
  if (!u.refused.empty() && !delete_file)
    Note_Failed_Write(u, u.refused);
  else if (!written && !delete_file && writer)
    Note_Failed_Write(u, e);
  if (!u.temp.empty()) {
    if (delete_file || !written || (!u.wrote && !u.discard_old)) {
      Remove_Temporary(u);
      End_Hold(u);
      return written ? Ok : Err_System;
    }
    // Held back, it waits complete beside its old file until its stage
    // puts the files in place together.
    const bool named = Is_Held(u.path);
    if (named || Hold_Every) {
      Wait_In_Stage(std::move(u), named);
      return Ok;
    }
    return Place_Temporary(u, true) ? Ok : Err_System;
  }
  const bool removed = !delete_file || u.path.empty() ||
                       (u.dir >= 0 ? ::unlinkat(u.dir, u.leaf.c_str(), 0) : ::unlink(u.path.c_str())) == 0;
  End_Hold(u);
  if (!removed) return Err_System;
  return written ? Ok : Err_System;
}

void Refuse_Output(int unit, std::string_view reason) {
  auto& units = Units();
  const auto it = units.find(unit);
  if (it == units.end() || it->second.standard || it->second.action == Open_Action::Read) return;
  if (it->second.refused.empty()) it->second.refused = std::string(reason.empty() ? "refused" : reason);
}

bool Is_Refused(int unit) {
  const auto& units = Units();
  const auto it = units.find(unit);
  return it != units.end() && !it->second.refused.empty();
}

void Close_All() {
  auto& units = Units();
  std::vector<int> numbers;
  for (auto& [n, u] : units) {
    if (u.standard) {
      if (u.action != Open_Action::Read) std::fflush(u.file);
    } else {
      numbers.push_back(n);
    }
  }
  for (int n : numbers) Close(n);
}

std::vector<std::string> Drop_Unfinished_Outputs() {
  std::vector<std::string> kept;
  auto& units = Units();
  for (auto it = units.begin(); it != units.end();) {
    Unit& u = it->second;
    if (u.standard || u.action == Open_Action::Read || u.listing) {
      ++it;
      continue;
    }
    if (u.temp.empty()) {
      // A file written in place on purpose (appended to, or read and
      // written) keeps what was written: it is closed as it stands.
      ++it;
      continue;
    }
    std::fclose(u.file);
    Remove_Temporary(u);
    struct stat st;
    if (::fstatat(u.dir, u.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      kept.push_back(u.name.empty() ? u.path : u.name);
    End_Hold(u);
    it = units.erase(it);
  }
  for (const std::string& f : Release_Held_Replacements(false)) {
    struct stat st;
    if (::lstat(f.c_str(), &st) == 0 && std::find(kept.begin(), kept.end(), f) == kept.end())
      kept.push_back(f);
  }
  return kept;
}

namespace {

// The lines said to the listings since the run started, for a listing
// marked later.
std::vector<std::string>& Listing_Notices() {
  static auto* lines = new std::vector<std::string>;
  return *lines;
}

}  // namespace

bool Writes_Listing(int unit) {
  const auto it = Units().find(unit);
  return it != Units().end() && (it->second.standard || it->second.listing || it->second.report);
}

void Mark_Report(int unit) {
  const auto it = Units().find(unit);
  if (it != Units().end()) it->second.report = true;
}

void Mark_Listing(int unit) {
  Unit* u = Valid_Unit(unit) ? Find(unit) : nullptr;
  if (!u || u->standard || u->action == Open_Action::Read || u->listing) return;
  u->listing = true;
  for (const std::string& line : Listing_Notices()) (void)Write_Record(unit, line);
}

void Say_In_Listings(const std::string& line) {
  Listing_Notices().push_back(line);
  for (auto& [n, u] : Units())
    if (u.listing) (void)Write_Record(n, line);
  // A listing that waits complete for its stage takes it at its end.
  const std::string record = line + "\n";
  std::vector<Held_Replacement*> waiting;
  for (Held_Replacement& w : Waiting_Replacements()) waiting.push_back(&w);
  if (Committing != nullptr)
    for (Held_Replacement& w : *Committing) waiting.push_back(&w);
  for (Held_Replacement* held : waiting) {
    Held_Replacement& w = *held;
    if (!w.unit.listing || w.unit.dir < 0) continue;
    const int fd = ::openat(w.unit.dir, w.unit.temp_leaf.c_str(),
                            O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) &&
        w.unit.write_errno == 0)
      w.unit.write_errno = errno != 0 ? errno : -1;
    ::close(fd);
    w.synced = false;
  }
}

void Clear_Listing_Notices() { Listing_Notices().clear(); }

void Note_Screen_Line(std::string_view line) {
  auto& lines = Screen_Lines();
  if (lines.size() >= Most_Screen_Lines) lines.erase(lines.begin());
  lines.emplace_back(line);
}

void Note_Error_Lines(const std::vector<std::string>& lines, int unit) {
  Error_Lines() = lines;
  for (auto& [n, u] : Units()) u.took_error = u.listing && n == unit;
}

void End_Listings() {
  std::vector<std::string> lines = std::move(Screen_Lines());
  Screen_Lines().clear();
  const std::vector<std::string>& error = Error_Lines();
  const bool shown = std::search(lines.begin(), lines.end(), error.begin(), error.end()) != lines.end();
  for (auto& [n, u] : Units()) {
    if (!u.listing) continue;
    std::vector<std::string> end = lines;
    if (!error.empty() && !shown && !u.took_error) end.insert(end.begin(), error.begin(), error.end());
    for (const std::string& line : end)
      if (Write_Record(n, line) != Ok) break;
  }
}

std::vector<std::string> Listings_Not_Written() {
  std::vector<std::string> failed;
  for (auto& [n, u] : Units()) {
    if (!u.listing) continue;
    errno = 0;
    if (std::fflush(u.file) != 0 && u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
    if (u.write_errno == 0) continue;
    failed.push_back(
        Name_Of_Unit(u) + ": " +
        (u.write_errno > 0 ? Reason_Text(u.write_errno) : std::string("the data could not all be written")));
  }
  return failed;
}

void Close_All_But_Listings() {
  std::vector<int> numbers;
  for (auto& [n, u] : Units())
    if (!u.standard && !u.listing) numbers.push_back(n);
  for (int n : numbers) Close(n);
}

void Keep_Replaced_Files(bool keep) { Keep_Replaced = keep; }

std::string Keep_Replaced_File(std::string_view file) {
  const std::string name = Given_Name(file);
  const std::string path = Absolute_Path(name), place = Own_Place(name);
  std::string backup;
  if (const Backup* kept = Backup_Entry(Kept_Paths(), path)) {
    backup = kept->backup;
  } else if (const Backup* named = Backup_Entry(Paths_To_Keep(), path)) {
    backup = named->backup;
  } else {
    backup = Free_Backup_Name(place);
    Paths_To_Keep().push_back({path, backup});
  }
  return backup.empty() ? std::string() : name + backup.substr(std::min(place.size(), backup.size()));
}

std::string Backup_Of(std::string_view file) {
  const std::string name = Given_Name(file), place = Own_Place(name);
  const Backup* kept = Backup_Entry(Kept_Paths(), Absolute_Path(name));
  return kept == nullptr ? std::string()
                         : name + kept->backup.substr(std::min(place.size(), kept->backup.size()));
}

std::string Free_Backup_Name(std::string_view file, std::string* why) {
  const std::string name = Given_Name(file);
  for (int k = 1; k <= Most_Backups; ++k) {
    const std::string backup = name + ".bak" + (k == 1 ? std::string() : std::to_string(k));
    struct stat st;
    if (::lstat(backup.c_str(), &st) == 0) continue;
    const int e = errno;
    if (e == ENOENT) return backup;
    if (why) *why = backup + ": " + Reason_Text(e);
    return {};
  }
  if (why) *why = Free_Backup_Refusal(name);
  return {};
}

std::string Free_Backup_Refusal(std::string_view file) {
  const std::string name = Given_Name(file);
  return "the names " + name + ".bak to " + name + ".bak" + std::to_string(Most_Backups) +
         " are all taken, and none is replaced";
}

std::vector<std::pair<std::string, std::string>> Backups_Kept() { return Kept_Names(); }

bool Protected_File(std::string_view file) {
  // Looked at in the folder the run opened for it.
  std::string leaf;
  const int dir = Open_Folder_Of(file, leaf);
  if (dir < 0) return false;
  struct stat st;
  const bool is = ::fstatat(dir, leaf.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
                  ((st.st_mode & S_IWUSR) == 0 || ::faccessat(dir, leaf.c_str(), W_OK, 0) != 0);
  ::close(dir);
  return is;
}

std::vector<std::string> Write_Failures(bool clear) {
  std::vector<std::string> failed = Failed_Writes();
  if (clear) Failed_Writes().clear();
  return failed;
}

void Hold_Replacement(std::string_view file) {
  const std::string path = Absolute_Path(Given_Name(file));
  if (!Is_Held(path)) Held_Paths().push_back(path);
}

namespace {

// The threads that put the bytes of waiting replacements on the disk while
// the run goes on (Start_Held_Replacements).
std::vector<std::thread>& Sync_Threads() {
  static auto* threads = new std::vector<std::thread>;
  return *threads;
}

// At most this many files are put on the disk at once: the file system
// writes the journal of several such files in one go, where one after the
// other waits for a write of it each.
constexpr std::size_t Most_Syncs_At_Once = 8;

// The files synced on threads of their own, each file by one thread
// (Most_Syncs_At_Once of them at most), added to threads.
void Start_Syncs(const std::vector<int>& files, std::vector<std::thread>& threads) {
  const std::size_t n = std::min(files.size(), Most_Syncs_At_Once);
  for (std::size_t t = 0; t < n; ++t)
    threads.emplace_back([files, t, n] {
      for (std::size_t k = t; k < files.size(); k += n) (void)::fdatasync(files[k]);
    });
}

// The descriptors closed on a thread of their own, added to threads (here,
// when no thread can be had).
void Start_Closes(const std::vector<int>& fds, std::vector<std::thread>& threads) {
  if (fds.empty()) return;
  try {
    threads.emplace_back([fds] {
      for (const int fd : fds) ::close(fd);
    });
  } catch (const std::system_error&) {
    for (const int fd : fds) ::close(fd);
  }
}

void Join_Replacements() {
  for (std::thread& t : Sync_Threads())
    if (t.joinable()) t.join();
  Sync_Threads().clear();
}

std::string Name_Of(const Unit& u) { return u.name.empty() ? u.path : u.name; }

// The file of a replacement that did not take place, when there is one:
// it kept its old content.
void Note_Kept(const Unit& u, std::vector<std::string>& kept) {
  struct stat st;
  if (::fstatat(u.dir, u.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) kept.push_back(Name_Of(u));
}

// The waiting replacements dropped, their files kept as they were (a
// listing, the run's account, is put in place all the same): the files
// kept.
std::vector<std::string> Drop_Waiting(std::vector<Held_Replacement>& waiting) {
  std::vector<std::string> kept;
  for (Held_Replacement& w : waiting) {
    Unit& u = w.unit;
    if (u.listing && Place_Temporary(u, true)) continue;
    Remove_Temporary(u);
    Note_Kept(u, kept);
    End_Hold(u);
  }
  return kept;
}

// The waiting replacements put in place in one step: none when one of them
// is refused its place or its old file cannot be kept as asked (each such
// failure listed); else each synced, the renames listed beside them
// (Begin_Renames) and made in order, those held by name last. The files
// that kept their old content are returned.
std::vector<std::string> Commit_Waiting(std::vector<Held_Replacement>& waiting) {
  // Their listings take what is said of them meanwhile.
  Committing = &waiting;
  struct Done {
    ~Done() { Committing = nullptr; }
  } done;
  std::stable_partition(waiting.begin(), waiting.end(), [](const Held_Replacement& w) { return !w.named; });
  bool refused = false;
  for (Held_Replacement& w : waiting)
    if (const std::string why = Placement_Refusal(w.unit.path); !why.empty()) {
      Note_Failed_Write(w.unit, why);
      refused = true;
    }
  // A file the run read that another program changed since stays: the
  // run's goes beside it.
  for (std::size_t k = 0; k < waiting.size() && !refused; ++k)
    if (const std::string why = Put_Beside_If_Changed(waiting[k].unit); !why.empty()) {
      Note_Failed_Write(waiting[k].unit, why);
      refused = true;
    }
  for (std::size_t k = 0; k < waiting.size() && !refused; ++k)
    if (const std::string why = Keep_Old_File(waiting[k].unit); !why.empty()) {
      Note_Failed_Write(waiting[k].unit, why);
      refused = true;
    }
  if (refused) return Drop_Waiting(waiting);
  // What the files do not keep of their access rules is said while every
  // listing of the stage still takes it.
  for (Held_Replacement& w : waiting) Say_Access_Rules_Lost(w.unit.dir, w.unit.temp_leaf, w.unit.leaf);
  std::vector<Planned_Rename> renames;
  std::vector<int> unsynced;
  for (Held_Replacement& w : waiting) {
    if (!w.synced) unsynced.push_back(w.unit.hold);
    renames.push_back({w.unit.dir, w.unit.temp_leaf, w.unit.leaf});
  }
  // Every file is on the disk before the list of the renames is.
  std::vector<std::thread> syncs;
  Start_Syncs(unsynced, syncs);
  for (std::thread& t : syncs) t.join();
  // Where no list can be made (a disk full to its last block), the files,
  // written whole, still go in place.
  std::vector<Temporary> lists;
  (void)Begin_Renames(renames, lists);
  std::vector<std::string> kept;
  for (Held_Replacement& w : waiting) {
    Unit& u = w.unit;
    if (!Rename_Over(u.dir, u.temp_leaf, u.leaf)) {
      Note_Failed_Write(u, errno);
      Remove_Temporary(u);
      Note_Kept(u, kept);
    } else {
      Noted_Rewrite(Name_Of(u));
    }
    End_Hold(u);
  }
  // The lists go; the close that frees a list waits for the journal, on a
  // thread of its own while the run ends (the program's end waits for it).
  std::vector<int> holds;
  for (Temporary& list : lists) {
    if (list.fd >= 0) holds.push_back(list.fd);
    list.fd = -1;
  }
  End_Renames(lists);
  Start_Closes(holds, Sync_Threads());
  return kept;
}

}  // namespace

std::vector<std::string> Release_Held_Replacements(bool make) {
  Join_Replacements();
  std::vector<Held_Replacement> waiting = std::move(Waiting_Replacements());
  Waiting_Replacements().clear();
  Held_Paths().clear();
  Hold_Every = false;
  return make ? Commit_Waiting(waiting) : Drop_Waiting(waiting);
}

void Hold_Every_Replacement() { Hold_Every = true; }

void Start_Held_Replacements() {
  std::vector<int> files;
  for (Held_Replacement& w : Waiting_Replacements())
    if (!w.synced && w.unit.hold >= 0) {
      files.push_back(w.unit.hold);
      w.synced = true;
    }
  Start_Syncs(files, Sync_Threads());
}

std::vector<std::string> Finish_Replacements() { return Release_Held_Replacements(true); }

std::string Write_Failure_Text(const std::string& failure) {
  const std::size_t colon = failure.find(": ");
  return "The file " + failure.substr(0, colon) + " could not be written" +
         (colon == std::string::npos ? std::string() : ": " + failure.substr(colon + 2));
}

void Flush_All() {
  for (auto& [n, u] : Units())
    if (u.action != Open_Action::Read) std::fflush(u.file);
}

bool Is_Connected(int unit) { return Valid_Unit(unit) && Find(unit) != nullptr; }

namespace {

// The file opened as asked on a unit of its own, the highest free one:
// Ok (unit set) or the status of the open.
int Open_Own_Unit(std::string_view file, Open_Status status, Open_Action action, int& unit) {
  unit = Max_Unit;
  while (unit > 0 && Is_Connected(unit)) --unit;
  Open_Options o;
  o.status = status;
  o.action = action;
  return Open(unit, file, o);
}

}  // namespace

int Write_Text_File(std::string_view file, std::span<const std::string> lines, std::string* reason) {
  int unit = 0;
  if (const int st = Open_Own_Unit(file, Open_Status::Replace, Open_Action::Write, unit); st != Ok) {
    if (reason) *reason = st == Err_Open ? Failure_Reason : std::string(Status_Text(st));
    return st;
  }
  const std::size_t failed_before = Failed_Writes().size();
  int st = Ok;
  for (const std::string& line : lines)
    if ((st = Write_Record(unit, line)) != Ok) break;
  if (st != Ok) {
    const int e = errno;
    Close(unit, true);
    if (reason) *reason = Reason_Text(e != 0 ? e : EIO);
    return st;
  }
  st = Close(unit);
  if (st != Ok && reason) {
    const auto& failed = Failed_Writes();
    const std::string last = failed.size() > failed_before ? failed.back() : std::string();
    const std::size_t colon = last.find(": ");
    *reason = colon == std::string::npos ? std::string(Status_Text(st)) : last.substr(colon + 2);
  }
  return st;
}

int Read_Text_Lines(std::string_view file, std::vector<std::string>& lines) {
  lines.clear();
  Failure_Reason.clear();
  const std::string name = Given_Name(file);
  // An output of the run that waits for its stage is read from its
  // temporary, as the run wrote it.
  if (File_Exists(name) && !Waiting_For(Absolute_Path(name)) && !Regular_File(name)) {
    Failure_Reason = "it is no regular file";
    return Err_Open;
  }
  int unit = 0;
  if (const int st = Open_Own_Unit(name, Open_Status::Old, Open_Action::Read, unit); st != Ok) return st;
  Records_Text text;
  int st = Read_Rest(unit, text);
  Close(unit);
  for (std::string_view line; st == Ok && (st = Next_Record(text, line)) == Ok;) lines.emplace_back(line);
  if (st == End_Of_File) return Ok;
  if (st != Err_Long_Record) lines.clear();
  return st;
}

int Unit_Of_File(std::string_view file) {
  std::string name = Given_Name(file);
  if (name.empty()) return -1;
  std::string path = Absolute_Path(name);
  for (auto& [n, u] : Units())
    if (!u.path.empty() && u.path == path) return n;
  return -1;
}

std::string File_Of_Unit(int unit) {
  Unit* u = Valid_Unit(unit) ? Find(unit) : nullptr;
  return u ? u->name : std::string();
}

bool File_Exists(std::string_view file) {
  std::string name = Given_Name(file);
  if (name.empty()) return false;
  // An output that waits for its stage is there for the run that wrote it.
  if (Waiting_For(Absolute_Path(name))) return true;
  std::error_code ec;
  auto type = fs::status(name, ec).type();
  return type != fs::file_type::not_found && type != fs::file_type::none && type != fs::file_type::directory;
}

bool Directory_Exists(std::string_view path) {
  std::string name = Given_Name(path);
  // A closing separator, either kind, names the same directory.
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  if (name.empty() || name == "\\") return false;
  std::error_code ec;
  return fs::is_directory(name, ec);
}

namespace {

// The record of a unit read byte by byte up to its line end (a line feed, a
// carriage return with the line feed after it, or a carriage return
// alone), and no further than a record may be: the records of a file that
// cannot be read again from a place (the keyboard, a pipe), and those of a
// file whose lines end with a carriage return alone. line_end tells
// whether the record ended so.
void Record_By_Bytes(std::FILE* file, std::string& record, bool& line_end) {
  line_end = false;
  for (int c = 0; (c = std::getc(file)) != EOF;) {
    if (c == '\n' || c == '\r') {
      if (c == '\r') {
        const int next = std::getc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
      }
      line_end = true;
      break;
    }
    record.push_back(static_cast<char>(c));
    if (record.size() > Max_Record_Length) break;
  }
}

// The record of a file read again from any place, up to its line end and no
// further than a record may be. It comes in blocks through fgets: a block
// is filled with line ends first, so that the first line end after the
// read tells how many characters came (a NUL in the data included): one the
// data ended with has the terminating NUL after it, otherwise the NUL is
// just before it. A carriage return alone within the record ends it: the
// bytes read after it are given back, and the unit reads its records byte
// by byte from then on. Ok, Err_Long_Record, or Err_System for a place
// that could not be set back.
int Record_By_Blocks(Unit& u, std::string& record, bool& line_end) {
  constexpr std::size_t Block = 256;
  char block[Block];
  line_end = false;
  for (;;) {
    const std::size_t room = std::min(Block - 1, Max_Record_Length + 2 - record.size());
    std::memset(block, '\n', room + 1);
    if (std::fgets(block, static_cast<int>(room + 1), u.file) == nullptr) break;
    const void* nl = std::memchr(block, '\n', room + 1);
    std::size_t got = room;
    if (nl != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - block);
      line_end = at < room && block[at + 1] == '\0';
      got = line_end ? at : at - 1;
    }
    const std::size_t before = record.size();
    record.append(block, got);
    // A carriage return of the block (or the last of the one before) that
    // no line feed follows.
    for (std::size_t cr = record.find('\r', before > 0 ? before - 1 : 0);
         cr != std::string::npos && cr + 1 < record.size(); cr = record.find('\r', cr + 1)) {
      if (record[cr + 1] == '\n') continue;
      const auto back = static_cast<off_t>(record.size() - cr - 1 + (line_end ? 1 : 0));
      record.resize(cr);
      u.lone_cr = true;
      line_end = true;
      return fseeko(u.file, -back, SEEK_CUR) == 0 ? Ok : Err_System;
    }
    if (line_end) break;
    if (record.size() > Max_Record_Length + 1) {
      record.resize(Max_Record_Length + 1);
      return Err_Long_Record;
    }
    if (got < room) break;  // the end of the file, or an error
  }
  return Ok;
}

}  // namespace

int Read_Record(int unit, std::string& record) {
  Unit* u = nullptr;
  int st = Lookup(unit, false, Open_Form::Formatted, u);
  if (st != Ok) return st;
  if (!u->wide.empty()) return Err_Encoding;
  if (u->at_eof) return End_Of_File;
  if ((st = Prepare_Read(*u)) != Ok) return st;
  // A byte-order mark of input that cannot be read again from its start (the
  // keyboard's redirected file, a pipe) is dropped from the first record,
  // and wide characters are refused there.
  const bool unchecked_start = u->at_start && u->form == Open_Form::Formatted && !u->seekable;
  if ((st = Skip_Byte_Order_Mark(*u)) != Ok) return st;
  record.clear();
  bool line_end = false;
  if (!u->seekable || u->lone_cr) {
    Record_By_Bytes(u->file, record, line_end);
  } else if ((st = Record_By_Blocks(*u, record, line_end)) != Ok) {
    return st;
  }
  if (!line_end) {
    const int e = errno;
    bool error = std::ferror(u->file) != 0;
    std::clearerr(u->file);
    if (error) return Failed_Read(*u, e);
    if (record.empty()) {
      if (!u->standard) u->at_eof = true;
      return End_Of_File;
    }
  }
  if (!record.empty() && record.back() == '\r') record.pop_back();
  if (unchecked_start) {
    if (std::string encoding = Wide_Encoding(std::string_view(record).substr(0, Encoding_Probe_Bytes));
        !encoding.empty())
      return Refuse_Encoding(*u, std::move(encoding));
    if (record.compare(0, 3, "\xEF\xBB\xBF") == 0) record.erase(0, 3);
  }
  if (record.size() > Max_Record_Length) return Err_Long_Record;
  return Ok;
}

std::string Encoding_Failure_Reason() { return Encoding_Reason; }

int Read_Rest(int unit, Records_Text& rest) {
  rest.text.clear();
  rest.at = 0;
  rest.lf = std::string::npos;
  Unit* u = nullptr;
  int st = Lookup(unit, false, Open_Form::Formatted, u);
  if (st != Ok) return st;
  if (!u->wide.empty()) return Err_Encoding;
  if (u->at_eof) return Ok;
  if ((st = Prepare_Read(*u)) != Ok) return st;
  const bool unchecked_start = u->at_start && !u->seekable;
  if ((st = Skip_Byte_Order_Mark(*u)) != Ok) return st;
  const std::size_t left = Bytes_Left(*u);
  if (left != SIZE_MAX) rest.text.reserve(left);
  // The reading stops, as Read_Record does, within a record longer than a
  // record may be (a file that never ends its line).
  constexpr std::size_t Block = std::size_t{1} << 16;
  std::size_t line_start = 0;
  for (;;) {
    const std::size_t had = rest.text.size();
    rest.text.resize(had + Block);
    const std::size_t got = std::fread(rest.text.data() + had, 1, Block, u->file);
    rest.text.resize(had + got);
    const std::size_t end = std::string_view(rest.text).substr(had).find_last_of("\r\n");
    if (end != std::string_view::npos) line_start = had + end + 1;
    if (got < Block || rest.text.size() - line_start > Max_Record_Length + 2) break;
  }
  const int e = errno;
  const bool error = std::ferror(u->file) != 0;
  std::clearerr(u->file);
  if (error) return Failed_Read(*u, e);
  if (unchecked_start) {
    if (std::string encoding = Wide_Encoding(std::string_view(rest.text).substr(0, Encoding_Probe_Bytes));
        !encoding.empty()) {
      rest.text.clear();
      return Refuse_Encoding(*u, std::move(encoding));
    }
    if (std::string_view(rest.text).substr(0, Byte_Order_Mark.size()) == Byte_Order_Mark)
      rest.at = Byte_Order_Mark.size();
  }
  return Ok;
}

int Next_Record(Records_Text& rest, std::string_view& record) {
  const std::string_view text(rest.text);
  if (rest.at >= text.size()) {
    record = {};
    return End_Of_File;
  }
  std::size_t next = 0;
  const std::size_t end = Line_End(text, rest.at, next, rest.lf);
  record = text.substr(rest.at, end - rest.at);
  rest.at = next;
  return record.size() > Max_Record_Length ? Err_Long_Record : Ok;
}

namespace {

// Set while a record that would show a number as no number stops the run:
// the lines of the stop are written whatever they quote.
std::atomic<bool> Stopping_For_Number{false};

// The record of the unit that holds a field of no number (Take_Unsound_Field)
// is not written: the stop names the file, its line and the field, or the
// unit's output is refused. Ok when the record holds none.
int Refuse_Unsound_Record(int unit, const Unit& u, std::string_view record) {
  const std::string field = Take_Unsound_Field(record);
  // A scratch file is no output of the run (its fields are taken off the
  // notes all the same).
  if (field.empty() || (!u.standard && u.name.empty()) || Stopping_For_Number || Unsound_Fields_Allowed())
    return Ok;
  const std::string name = !u.standard        ? Name_Of_Unit(u)
                           : u.file == stderr ? std::string("standard error")
                                              : std::string("standard output");
  const std::string line = std::to_string(u.lines + 1);
  const std::string reason = (u.appends ? "the line " + line + " this run adds to it" : "line " + line) +
                             " would hold " + field;
  Stopping_For_Number = true;
  Number_Not_Written(name, reason);
  Stopping_For_Number = false;
  Refuse_Output(unit, reason);
  return Err_Unreadable;
}

}  // namespace

int Write_Record(int unit, std::string_view record) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Formatted, u);
  if (st != Ok) return st;
  // A listing or the screen shows a number too wide for its field wider.
  std::string widened;
  if (Unsound_Fields_Noted() && (u->standard || u->listing || u->report) &&
      record.find('*') != std::string_view::npos) {
    widened = std::string(record);
    if (Widen_Unsound_Fields(widened)) record = widened;
  }
  if (Unsound_Fields_Noted() && (st = Refuse_Unsound_Record(unit, *u, record)) != Ok) return st;
  ++u->lines;
  // What the screen shows since the listings last took a line.
  if (u->standard) {
    Note_Screen_Line(record);
  } else if (u->listing) {
    Screen_Lines().clear();
    u->took_error = false;
  }
  if ((st = Prepare_Write(*u)) != Ok) return st;
  if ((st = Put(*u, record.data(), record.size())) != Ok) return st;
  return Put(*u, "\n", 1);
}

int Write_Unformatted(int unit, std::span<const Item> items) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  std::vector<std::byte> payload;
  for (const Item& item : items) Append_Item(payload, item);
  if ((st = Prepare_Write(*u)) != Ok) return st;
  return Put_Payload(*u, payload);
}

int Write_Bytes(int unit, std::span<const std::byte> bytes) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if ((st = Prepare_Write(*u)) != Ok) return st;
  return Put_Payload(*u, bytes);
}

namespace {

// Whether the file lies on a local disk whose room, once taken, cannot run
// out under a mapping's pages (ext2 to ext4, XFS, Btrfs, tmpfs).
bool Room_Holds(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53ul:      // ext2, ext3, ext4
    case 0x58465342ul:  // XFS
    case 0x9123683Eul:  // Btrfs
    case 0x01021994ul:  // tmpfs
      return true;
    default: return false;
  }
}

// The n bytes set through a mapping of the file at the unit's position:
// Ok, Err_System with the write's errno kept, or Err_Open when the file
// cannot be mapped (nothing is written, the caller writes the bytes).
// The room of the next n bytes of the unit's temporary, from its position
// at, taken in the file: Ok, Err_System with the failure's errno kept (a
// full disk, a limit on the file's size), or Err_Open when the room cannot
// be taken there (no temporary on a local disk).
int Take_Room_At(Unit& u, std::size_t n, off_t& at) {
  const int fd = fileno(u.file);
  if (u.temp.empty() || !u.seekable || !Room_Holds(fd)) return Err_Open;
  errno = 0;
  if (std::fflush(u.file) != 0) {
    if (u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
    return Err_System;
  }
  at = ftello(u.file);
  if (at < 0 || n > static_cast<std::size_t>(INT64_MAX - at)) return Err_Open;
  if (::fallocate(fd, 0, at, static_cast<off_t>(n)) != 0) {
    if (errno == EOPNOTSUPP || errno == ENOSYS) return Err_Open;
    if (u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
    return Err_System;
  }
  return Ok;
}

int Fill_Mapped(Unit& u, std::size_t n, const std::function<void(std::span<std::byte>)>& fill) {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return Err_Open;
  // The room first: a full disk or a limit on the file's size fails here.
  off_t at = 0;
  if (const int st = Take_Room_At(u, n, at); st != Ok) return st;
  const off_t base = at - at % page;
  const std::size_t length = n + static_cast<std::size_t>(at - base);
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(u.file), base);
  if (map == MAP_FAILED) return Err_Open;
#ifdef MADV_HUGEPAGE
  // Only a hint: large pages of the file's cache, where its file system
  // has them, take the bytes with far fewer faults.
  (void)::madvise(map, length, MADV_HUGEPAGE);
#endif
  fill(std::span<std::byte>(static_cast<std::byte*>(map) + (at - base), n));
  ::munmap(map, length);
  if (fseeko(u.file, at + static_cast<off_t>(n), SEEK_SET) != 0) {
    if (u.write_errno == 0) u.write_errno = errno != 0 ? errno : -1;
    return Err_System;
  }
  return Ok;
}

}  // namespace

int Take_Room(int unit, std::size_t n) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if (n == 0 || u->access != Open_Access::Stream) return Ok;
  if ((st = Prepare_Write(*u)) != Ok) return st;
  off_t at = 0;
  st = Take_Room_At(*u, n, at);
  return st == Err_Open ? Ok : st;
}

int Write_Bytes_Filled(int unit, std::size_t n, const std::function<void(std::span<std::byte>)>& fill) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if ((st = Prepare_Write(*u)) != Ok) return st;
  if (n > 0 && u->access == Open_Access::Stream) {
    st = Fill_Mapped(*u, n, fill);
    if (st != Err_Open) return st;
  }
  std::vector<std::byte> bytes(n);
  fill(bytes);
  return Put_Payload(*u, bytes);
}

int Read_Unformatted(int unit, std::span<const Target> targets) {
  Unit* u = nullptr;
  int st = Lookup(unit, false, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if (u->at_eof) return End_Of_File;
  if ((st = Prepare_Read(*u)) != Ok) return st;
  std::vector<std::byte> data;
  if (u->access == Open_Access::Stream) {
    std::size_t total = 0;
    std::size_t left = Bytes_Left(*u);
    for (const Target& t : targets) {
      std::size_t n = Target_Size(t);
      if (n > left - total) {  // the file ends first: nothing is stored
        std::fseek(u->file, 0, SEEK_END);
        return End_Of_File;
      }
      total += n;
    }
    data.resize(total);
    std::size_t got = 0;
    st = Get(*u, data.data(), total, got);
    if (st != Ok) return st;
  } else if ((st = Get_Record(*u, data)) != Ok) {
    return st;
  }
  std::size_t at = 0;
  for (const Target& t : targets) {
    std::size_t n = Target_Size(t);
    // Asking for more than the record holds is an error, as in gfortran;
    // the targets before it keep what they received.
    if (data.size() - at < n) return Err_Bad_Record;
    Store_Target(t, data.data() + at);
    at += n;
  }
  return Ok;
}

int Read_Bytes(int unit, std::vector<std::byte>& bytes) {
  Unit* u = nullptr;
  int st = Lookup(unit, false, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if (u->at_eof) return End_Of_File;
  if ((st = Prepare_Read(*u)) != Ok) return st;
  if (u->access == Open_Access::Sequential) return Get_Record(*u, bytes);
  std::size_t got = 0;
  st = Get(*u, bytes.data(), bytes.size(), got);
  bytes.resize(got);
  return st;
}

std::int64_t Stream_Position(int unit) {
  Unit* u = Valid_Unit(unit) ? Find(unit) : nullptr;
  if (!u || u->access != Open_Access::Stream || !u->seekable) return 0;
  const off_t at = ftello(u->file);
  return at < 0 ? 0 : static_cast<std::int64_t>(at) + 1;
}

int Write_Bytes_At(int unit, std::int64_t pos, std::span<const std::byte> bytes) {
  Unit* u = nullptr;
  int st = Lookup(unit, true, Open_Form::Unformatted, u);
  if (st != Ok) return st;
  if (u->access != Open_Access::Stream || !u->seekable || pos < 1) return Err_Access;
  if ((st = Prepare_Write(*u)) != Ok) return st;
  errno = 0;
  if (std::fflush(u->file) != 0 || fseeko(u->file, static_cast<off_t>(pos - 1), SEEK_SET) != 0) {
    if (u->write_errno == 0) u->write_errno = errno != 0 ? errno : -1;
    return Err_System;
  }
  return Put(*u, bytes.data(), bytes.size());
}

std::size_t Unit_Bytes_Left(int unit) {
  Unit* u = Valid_Unit(unit) ? Find(unit) : nullptr;
  return u ? Bytes_Left(*u) : 0;
}

int Rewind(int unit) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  Unit* u = Find(unit);
  if (!u) return Err_No_Unit;
  if (!u->seekable) return Err_Access;
  if (std::fflush(u->file) != 0 || fseeko(u->file, 0, SEEK_SET) != 0) return Err_System;
  u->last = Last_Op::None;
  u->at_eof = false;
  u->at_start = true;
  return Ok;
}

int Backspace(int unit) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  Unit* u = Find(unit);
  if (!u) return Err_No_Unit;
  if (!u->seekable || u->access == Open_Access::Stream) return Err_Access;
  // After the end was met the unit stands after the last record: backspace
  // only steps back over the end, so a following write appends.
  if (u->at_eof) {
    u->at_eof = false;
    u->last = Last_Op::None;
    return Ok;
  }
  if (std::fflush(u->file) != 0) return Err_System;
  off_t pos = ftello(u->file);
  if (pos < 0) return Err_System;
  off_t start = 0;
  if (pos > 0) {
    if (u->form == Open_Form::Formatted) {
      int st = Formatted_Record_Start(*u, pos, start);
      if (st != Ok) return st;
    } else {
      if (pos < 8) return Err_Bad_Record;
      unsigned char tail[4];
      std::size_t got = 0;
      if (fseeko(u->file, pos - 4, SEEK_SET) != 0) return Err_System;
      int st = Get(*u, tail, 4, got);
      if (st != Ok) return Err_Bad_Record;
      off_t n = static_cast<off_t>(Get_Le32(tail));
      if (n > INT32_MAX || pos - 8 - n < 0) return Err_Bad_Record;
      start = pos - 8 - n;
    }
  }
  if (fseeko(u->file, start, SEEK_SET) != 0) return Err_System;
  u->last = Last_Op::None;
  u->at_start = start == 0;
  return Ok;
}

int End_File(int unit) {
  if (!Valid_Unit(unit)) return Err_Unit_Number;
  Unit* u = Find(unit);
  if (!u) return Err_No_Unit;
  if (u->action == Open_Action::Read) return Err_Access;
  if (!u->seekable) return Err_Access;
  if (std::fflush(u->file) != 0) return Err_System;
  off_t pos = ftello(u->file);
  if (pos < 0 || ftruncate(fileno(u->file), pos) != 0) return Err_System;
  u->wrote = true;
  u->at_eof = true;
  u->last = Last_Op::None;
  return Ok;
}

void Remove_Earlier_Temporaries(const std::string& folder,
                                const std::function<bool(std::string_view)>& is_output) {
  namespace fs = std::filesystem;
  // The start of the run there: the renames a killed run of its job left
  // to make go first (their temporaries are no dead ones).
  Begin_Run_In(folder);
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  std::error_code ec;
  std::vector<std::string> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string output = Output_Of_Temporary(it->path().filename().string());
    if (!output.empty() && is_output(output)) found.push_back(it->path().string());
  }
  // Those of a live run, this one's or another's, are held and stay.
  for (const std::string& p : found) Remove_If_Dead(p);
}

}  // namespace records
