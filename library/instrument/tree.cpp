// The data tree and the search of a run's file, with the decompression of a
// compressed run by the archiver, run directly (no shell) on an argument
// vector.
#include "vdl/instrument/tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

namespace {

constexpr char Separator = '/';

// An empty path stays empty instead of becoming "/", so a blank directory means the current one
// and not the root. "/tmp" gives "/tmp/", and "/tmp/" stays as it is.
std::string With_Separator(std::string_view path) {
  std::string p(Used(path));
  if (!p.empty() && p.back() != Separator) p += Separator;
  return p;
}

// An unset variable and one with nothing in it both give an empty text, so callers need a single
// test.
std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(Used(v)) : std::string();
}

// tm_year counts from 1900: 124 gives 2024, and the remainder 24 is the two-digit year of the
// cycle folders.
std::int32_t This_Year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int32_t>((local.tm_year + 1900) % 100);
}

// stat follows links, so a link to a regular file counts as one, while a directory or a dangling
// link does not.
bool Exists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> Command_Words(std::string_view command) { return os::Command_Words(command); }

bool Expand_Compressed_File(const std::string& compressed, const std::string& target, bool exclusive) {
  if (Uncompress_Command.empty()) Uncompress_Command = std::string(Default_Uncompress_Command);
  std::vector<std::string> words = Command_Words(Uncompress_Command);
  if (words.empty()) return false;
  // The file's name as a file, never an option of the program.
  words.push_back(os::File_Argument(compressed));
  // The copy is made on a temporary beside the target, held by this run.
  records::Temporary part;
  if (!records::Make_Temporary(target, part)) return false;
  const int fd = part.fd;
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change or go away before execvp has
  // used them.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Pending output is written out before the fork, while a single process holds the buffers.
  records::Flush_All();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 1);
    // The archiver reads end of file on its standard input, so a question it asks cannot hang the
    // run.
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A failed fork gives -1, which skips the wait and falls through to the clean-up below.
  bool ok = pid > 0;
  while (ok && ::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) ok = false;
  struct stat st {};
  // The size is read through the descriptor the child wrote to. An archiver that ends with status
  // 0 but writes nothing still counts as failed, as does the 127 of a program that could not be
  // started.
  ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::fstat(fd, &st) == 0 && st.st_size > 0;
  // A new name is made by a link, which never replaces a file or follows a
  // link; otherwise the copy replaces what target was.
  if (!ok || exclusive) {
    ok = ok && ::linkat(part.dir, part.temp_leaf.c_str(), part.dir, part.leaf.c_str(), 0) == 0;
    records::Drop_Temporary(part);
    return ok;
  }
  return records::Put_In_Place(part);
}

void Set_Data_Root_Directory() {
  KLX_Data_Dir = Environment("KLXDATA");
  if (KLX_Data_Dir.empty()) KLX_Data_Dir = std::string(Default_KLX_Share);
  KLX_Data_Dir = With_Separator(KLX_Data_Dir);
  KLX_Data_Dir_Exists = strings::Directory_Exists(KLX_Data_Dir);
}

void Set_Temp_Directory() {
  Temp_Dir.clear();
  // The first variable with a value wins even when its directory does not exist; later ones are
  // not tried, and Temp_Dir_Exists then turns false.
  for (const char* name : {"TEMP", "TMP", "USERPROFILE", "TMPDIR"}) {
    Temp_Dir = Environment(name);
    if (!Temp_Dir.empty()) break;
  }
  if (Temp_Dir.empty()) Temp_Dir = "/tmp";
  Temp_Dir = With_Separator(Temp_Dir);
  Temp_Dir_Exists = strings::Directory_Exists(Temp_Dir);
}

void Set_Data_And_Temp_Directories() {
  Set_Data_Root_Directory();
  Set_Temp_Directory();
}

// An empty path clears the root and marks it as existing, so names built from it are relative to
// the current directory. A missing directory leaves the flag false, which makes the next
// Find_Numor_File set the root again from the environment.
void Set_KLX_Directory(std::string_view path) {
  Init_Err_Instrm_Data();
  if (!Used(path).empty()) {
    KLX_Data_Dir = With_Separator(path);
    if (!strings::Directory_Exists(KLX_Data_Dir)) {
      Set_Err_Instrm_Data("The KLX directory: '" + KLX_Data_Dir + "' doesn't exist");
      KLX_Data_Dir_Exists = false;
      return;
    }
  } else {
    KLX_Data_Dir.clear();
  }
  KLX_Data_Dir_Exists = true;
}

// A working directory takes precedence over the instrument. Year and cycle count only as a pair,
// otherwise the folder is "data": root "/mnt/klxdata/", instrument "abc", year 2023 and cycle 2
// give "/mnt/klxdata/232/abc/".
void Set_Instrument_Dir(std::optional<std::string_view> working_dir,
                        std::optional<std::string_view> instrument, std::optional<std::int32_t> year,
                        std::optional<std::int32_t> cycle) {
  Init_Err_Instrm_Data();
  if (working_dir) {
    Instrm_Dir = std::string(Used(*working_dir));
    if (Instrm_Dir.empty()) {
      Set_Err_Instrm_Data("Provided working directory string is empty");
      return;
    }
    Instrm_Dir = With_Separator(Instrm_Dir);
  } else {
    if (!instrument) {
      Set_Err_Instrm_Data("A working directory or an instrument name must be at least provided.");
      return;
    }
    if (Used(*instrument).empty()) {
      Set_Err_Instrm_Data("An instrument name must be at least provided");
      return;
    }
    const std::string folder = year && cycle ? Year_Cycle_Folder(*year, *cycle) : std::string("data");
    Instrm_Dir = KLX_Data_Dir + folder + Separator + std::string(Used(*instrument)) + Separator;
  }
  Instrm_Dir_Exists = strings::Directory_Exists(Instrm_Dir);
  if (!Instrm_Dir_Exists) {
    Set_Err_Instrm_Data("The INSTRM directory: '" + std::string(Used(Instrm_Dir)) + "' doesn't exist");
    Instrm_Dir.clear();
  }
}

// No path means the current directory and sets the flag to true, without touching an earlier error
// text. A path that does not exist also ends as the current directory, but with the flag false and
// an error set.
void Set_Instrm_Geometry_Dir(std::optional<std::string_view> path) {
  if (!path) {
    Instrm_Geom_Dir.clear();
    Instrm_Geom_Dir_Exists = true;
    return;
  }
  Instrm_Geom_Dir = With_Separator(*path);
  Init_Err_Instrm_Data();
  Instrm_Geom_Dir_Exists = strings::Directory_Exists(Instrm_Geom_Dir);
  if (!Instrm_Geom_Dir_Exists) {
    Set_Err_Instrm_Data("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Instrm_Geom_Dir.clear();
  }
}

void Set_Uncompress_Command(std::string_view command) { Uncompress_Command = std::string(Used(command)); }

std::string Year_Cycle_Folder(std::int32_t year, std::int32_t cycle) {
  const auto r = records::Write_Formatted("(i4.4,i1)", {year, cycle});
  const std::string text = r.empty() ? std::string() : r[0];
  // Keeps the last two digits of the year and the cycle: 2023 and 2 are written as "20232" and
  // give "232"; 5 and 3 are written as "00053" and give "053".
  return text.size() >= 3 ? text.substr(text.size() - 3) : text;
}

void Next_Year_Cycle(std::string& text, std::optional<bool> restart) {
  if (restart) {
    if (*restart) {
      Current_Year = This_Year();
      Current_Cycle = 7;
    }
  } else if (Current_Cycle == 1) {
    // Below cycle 1 comes cycle 7 of the year before, so 241 is followed by 237. Two-digit year 0
    // wraps to 99.
    Current_Cycle = 7;
    Current_Year = Current_Year == 0 ? 99 : Current_Year - 1;
  } else {
    --Current_Cycle;
  }
  // Reaching year 72 ends the walk, so 731 is the last folder. A start in year 24 passes 52 years
  // of 7 cycles, 364 folders.
  text = Current_Year == 72 ? std::string() : Year_Cycle_Folder(Current_Year, Current_Cycle);
}

void Find_Numor_File(std::int32_t numor, std::string_view instrument, std::string& path,
                     std::optional<std::int32_t> year, std::optional<std::int32_t> cycle,
                     std::string* actual) {
  path.clear();
  if (actual) actual->clear();
  // The temporary directory is set here only together with the root. After a successful
  // Set_KLX_Directory this step is skipped, so Set_Temp_Directory must have been called as well,
  // or the search returns at once.
  if (!KLX_Data_Dir_Exists) Set_Data_And_Temp_Directories();
  if (!KLX_Data_Dir_Exists || !Temp_Dir_Exists) return;
  // Only a run number of six digits and a code of letters and digits name a
  // file of the tree.
  const std::string code = Fit(detail::Left_Adjusted(instrument), 8);
  if (numor < 0 || numor > 999999 || code.empty()) return;
  for (const char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c))) return;
  if (Uncompress_Command.empty()) Uncompress_Command = std::string(Default_Uncompress_Command);
  const std::string run = detail::Six_Digits(numor);
  const std::string folder = strings::Lower_Copy(code);
  std::string sub;
  // These instruments have one more level, chosen by the second digit of the run: "pwl" and run
  // 123456 give "pwl/pwl_2/123456".
  for (const char* big : {"pwl", "pwp", "sxk", "sxm", "sxp", "sxn"})
    if (folder == big) sub = folder + "_" + run.substr(1, 1) + Separator;
  const std::string tail = folder + Separator + sub + run;

  // True when the candidate names the run (found, or decompressed).
  auto try_candidate = [&](const std::string& candidate, bool compressed) {
    if (Exists(candidate)) {
      path = candidate;
      if (actual) *actual = candidate;
      return true;
    }
    if (!compressed) return false;
    const std::string z = candidate + ".Z";
    if (!Exists(z)) return false;
    // The copy is named by the run number alone and replaces an earlier copy of that name in
    // Temp_Dir.
    const std::string target = Temp_Dir + run;
    if (!Expand_Compressed_File(z, target)) return false;
    path = target;
    if (actual) *actual = z;
    return true;
  };

  // The cheapest guesses come first: the folder the caller named, then the two "data" folders,
  // where no ".Z" file is looked for, and last the walk back through the cycles.
  if (year && cycle &&
      try_candidate(KLX_Data_Dir + Year_Cycle_Folder(*year, *cycle) + Separator + tail, true))
    return;
  if (try_candidate(KLX_Data_Dir + "data" + Separator + tail, false)) return;
  if (try_candidate(KLX_Data_Dir + "data-1" + Separator + tail, false)) return;
  std::string yyc;
  // The walk moves the shared Current_Year and Current_Cycle, so a caller's own Next_Year_Cycle
  // sequence does not survive this call.
  Next_Year_Cycle(yyc, true);
  while (!yyc.empty()) {
    if (try_candidate(KLX_Data_Dir + yyc + Separator + tail, true)) return;
    Next_Year_Cycle(yyc);
  }
  path.clear();
  if (actual) actual->clear();
}

}  // namespace vdl::instrument
