// The document: stubs, reset, open and save, and the code helpers.
#include "editor/document/document.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/codes/codes.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/pattern_set.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace editor::document {

namespace fs = std::filesystem;
namespace fmt = vdl::strings;

namespace {

std::vector<std::string> Lines_Taken;
constexpr std::size_t Lines_Kept = 20;

// The file as read and the writer's text of it then, for a save that keeps
// the lines no edit touched.
std::vector<std::string> Read_Lines;
std::vector<std::string> Read_Base;
bool Read_Ends_Line = true;
// The writer's text of the document at the last open, new or save, for
// the question before unsaved edits are dropped.
std::vector<std::string> Clean_Text;
bool Has_Clean_Text = false;
// The bytes of the document's file as it was read or last saved, to tell
// whether another program changed it since.
std::string Disk_Bytes;
bool Has_Disk_Bytes = false;

bool File_Bytes(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The text without its trailing blanks and carriage return.
std::string_view Bare(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The lines of a file; ends_line: whether its last line ends with a new line.
bool File_Lines(const fs::path& file, std::vector<std::string>& lines, bool* ends_line = nullptr) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines.clear();
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (ends_line) *ends_line = text.empty() || text.back() == '\n';
  return true;
}

// For each line of a, the line of b it is matched with in a longest common
// subsequence of equal lines (-1: none).
template <class Equal>
std::vector<int> Matches(const std::vector<std::string>& a, const std::vector<std::string>& b, Equal equal) {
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
      at(i, j) = equal(a[head + i], b[head + j]) ? at(i + 1, j + 1) + 1
                                                 : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (equal(a[head + i], b[head + j])) {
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

// A stop of the core ends the operation in hand with what the core said.
void Stop_Stub(int status) {
  std::string text;
  for (const std::string& line : Lines_Taken) text += (text.empty() ? "" : "\n") + line;
  if (text.empty()) text = " The control-file core stopped (status " + std::to_string(status) + ")";
  throw Core_Stop{text};
}

// The core's own message, the lines of FindFMT_Message.
std::string Core_Message() {
  std::string m;
  for (int32_t k = 0; k < fmt::FindFMT_Message.count; ++k) {
    if (!m.empty()) m += "\n";
    m += fmt::FindFMT_Message.lines[static_cast<std::size_t>(k)];
  }
  return m;
}

// A name given to the document: a relative one is taken from the document's
// folder.
fs::path In_Document_Folder(const std::string& path, std::error_code& ec) {
  const fs::path given(path);
  if (given.is_absolute() || Document_Folder.empty()) return fs::absolute(given, ec);
  return fs::absolute(fs::path(Document_Folder) / given, ec);
}

// Pattern 1 and phase 1 of an empty document, for the first pattern or
// phase of one that has none.
struct First_Items {
  qd::Pattern_Slot pattern_slot;
  qd::Pcr_Pattern pattern_control;
  qd::Pattern_Params pattern_params;
  qd::Irf_Values irf;
  qd::Phase_Control phase;
  std::array<qd::Phase_Pattern, Max_Patterns> phase_pats{};
  std::vector<float> phase_value, phase_code;  // slot k of pattern p at (p - 1) * slots + k - 1
};
First_Items Defaults;

void Keep_Defaults() {
  using namespace qd;
  Defaults.pattern_slot = Get_Pattern_Slot(1);
  Defaults.pattern_control = Pcr_Pat(1);
  Defaults.pattern_params = Pattern(1);
  Defaults.irf = Irf(1);
  Defaults.phase = Phase(1);
  Defaults.phase_value.clear();
  Defaults.phase_code.clear();
  for (int32_t p = 1; p <= Max_Patterns; ++p) {
    Defaults.phase_pats[static_cast<std::size_t>(p - 1)] = Phase_Pat(1, p);
    for (int32_t k = 1; k <= Phase_Slots; ++k) {
      Defaults.phase_value.push_back(Phase_Value(1, k, p));
      Defaults.phase_code.push_back(Phase_Code(1, k, p));
    }
  }
}

void Empty_Document() {
  Disk_Bytes.clear();
  Has_Disk_Bytes = false;
  Read_Lines.clear();
  Read_Base.clear();
  Clean_Text.clear();
  Has_Clean_Text = false;
  Reset_PCR_Data();
  Keep_Defaults();
  qd::Pcr.Pcr_Title = "COMM";
  qd::Dim.NPATT = 0;
  qd::Pcr.NPHASE = 0;
  qd::Pcr.NXT = 1;
  for (std::string& name : qd::Pcr.File_Names) name.clear();
  Current_File.clear();
}

// Every parameter-number slot of the state, in no particular order.
template <typename F>
void Each_Number(F&& f) {
  using namespace qd;
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  for (int32_t p = 1; p <= npatt; ++p)
    for (int32_t k = 1; k <= Pattern_Slots; ++k) f(Pattern_Param_No(k, p));
  for (int32_t j = 1; j <= nphase; ++j) {
    Phase_Control& ph = Phase(j);
    for (int32_t p = 1; p <= npatt; ++p)
      for (int32_t k = 1; k <= Phase_Slots; ++k) f(Phase_Param_No(j, k, p));
    for (int32_t r = 0; r < std::clamp(ph.Nvk, 0, Max_Kvectors); ++r)
      for (int q = 0; q < 3; ++q)
        f(ph.Prop_Vector_Param_No[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)]);
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Magnetic_Domain_Set& set = MagDom(ph.Dom_Set);
      for (int32_t e = 0; e < std::clamp(set.N_Dom, 0, Max_Domains); ++e)
        for (int c = 0; c < 2; ++c)
          f(set.Dom_Pop_Param[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)]);
    }
    const int32_t first = First_Atom(j);
    for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k) f(Atom_Param_No(a, k));
  }
}

// The packed codes of the groups that Get_Code_State counts.
template <typename F>
void Each_Code(F&& f) {
  using namespace qd;
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  for (int32_t j = 1; j <= nphase; ++j) {
    const Phase_Control& ph = Phase(j);
    const int32_t first = First_Atom(j);
    for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k) f(Atom_Code(a, k));
    for (int32_t r = 0; r < std::clamp(ph.Nvk, 0, Max_Kvectors); ++r)
      for (int q = 0; q < 3; ++q)
        f(ph.Prop_Vector_Codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)]);
    for (int32_t p = 1; p <= npatt; ++p)
      for (int32_t k = 1; k <= Phase_Slots; ++k) f(Phase_Code(j, k, p));
  }
  for (int32_t p = 1; p <= npatt; ++p)
    for (int32_t k = 1; k <= Pattern_Slots; ++k) f(Pattern_Code(k, p));
}

int32_t Number_Of(float code) {
  int32_t n = 0;
  float m = 0.0f;
  Split_Code(code, n, m);
  return n;
}

// The limits and restraint terms after a renumbering old -> new.
void Follow_Numbers(const std::map<int32_t, int32_t>& renumbered) {
  using namespace qd;
  if (Pcr.NRELL > 0 && Arr.ILI.Allocated()) {
    struct Limit {
      int32_t number;
      float low, high, step, vx;
      std::string name;
      int32_t numpar, bound;
    };
    std::vector<Limit> kept;
    const int32_t nrell = std::min(Pcr.NRELL, Dim.MaxPARAM);
    for (int32_t j = 1; j <= nrell; ++j) {
      const int32_t n = Arr.ILI(j);
      const auto it = renumbered.find(n);
      if (it == renumbered.end()) continue;
      kept.push_back({it->second, Arr.VLIM1(n), Arr.VLIM2(n), Arr.DVX(j), Arr.VX(j), Arr.NAMPAR(n),
                      Arr.NUMPAR(n), Arr.JPOUT(j)});
    }
    for (int32_t j = 1; j <= nrell; ++j) {
      const int32_t n = Arr.ILI(j);
      if (n >= 1 && n <= Dim.MaxPARAM) {
        Arr.VLIM1(n) = Arr.VLIM2(n) = 0.0f;
        Arr.NAMPAR(n).clear();
        Arr.NUMPAR(n) = 0;
      }
    }
    int32_t j = 0;
    for (const Limit& l : kept) {
      ++j;
      Arr.ILI(j) = l.number;
      Arr.VLIM1(l.number) = l.low;
      Arr.VLIM2(l.number) = l.high;
      Arr.NAMPAR(l.number) = l.name;
      Arr.NUMPAR(l.number) = l.numpar;
      Arr.DVX(j) = l.step;
      Arr.VX(j) = l.vx;
      Arr.JPOUT(j) = l.bound;
    }
    Pcr.NRELL = j;
  }
  std::vector<Lin_Restraint> restraints;
  for (const Lin_Restraint& r : Pcr.Lin_Restraints) {
    Lin_Restraint out = r;
    out.Restr_Ncoef = 0;
    out.Restr_Coef = {};
    out.Restr_Par = {};
    for (std::size_t t = 0; t < static_cast<std::size_t>(std::clamp(r.Restr_Ncoef, 0, Max_Restraint_Terms));
         ++t) {
      const auto it = renumbered.find(r.Restr_Par[t]);
      if (it == renumbered.end()) continue;
      const auto u = static_cast<std::size_t>(out.Restr_Ncoef++);
      out.Restr_Coef[u] = r.Restr_Coef[t];
      out.Restr_Par[u] = it->second;
    }
    if (out.Restr_Ncoef > 0 || r.Restr_Ncoef == 0) restraints.push_back(out);
  }
  Pcr.Lin_Restraints = restraints;
  Pcr.NLIN = static_cast<int32_t>(restraints.size());
}

// Runs the writer on the document into code.pcr.
bool Write_Through_Writer(const fs::path& code) {
  const std::string job = qd::Pcr.File_Names[0];
  const int32_t nxt = qd::Pcr.NXT;
  qd::Pcr.File_Names[0] = code.string();
  qd::Pcr.NXT = 1;
  bool ok = false;
  try {
    ok = qd::pcr_writer::Write_Pcr();
  } catch (const Core_Stop& s) {
    fmt::FindFMT_Message = {};
    fmt::FindFMT_Message.count = 1;
    fmt::FindFMT_Message.lines[0] = s.text;
  }
  qd::Pcr.File_Names[0] = job;
  qd::Pcr.NXT = nxt;
  return ok;
}

// The writer's text of the document as it is, written as the job code
// (the name the writer gives the file in its own lines) into a private
// temporary folder. False when the writer cannot write it.
bool Written_Lines(const std::string& job_code, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec) / (".nkadix-" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  if (ec) return false;
  const fs::path code = folder / job_code;
  const bool ok = Write_Through_Writer(code) && File_Lines(code.string() + ".pcr", lines);
  fs::remove_all(folder, ec);
  return ok;
}

// The writer's line of the file names says where it wrote: not an edit.
bool Same_Written_Line(const std::string& x, const std::string& y) {
  constexpr std::string_view files = "! Files =>";
  return x == y || (x.rfind(files, 0) == 0 && y.rfind(files, 0) == 0);
}

// Whether two lines hold the same fields: the same words, and numbers that
// agree to the digits the shorter one gives.
bool Same_Shape(const std::string& x, const std::string& y) {
  // A tag the writer puts after the values ("<- d-orbital") is no field.
  const auto fields = [](const std::string& line) {
    const std::size_t tag = line.find("<-");
    return tag == std::string::npos || line.find_first_not_of(' ') == tag ? line : line.substr(0, tag);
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

// Whether the lines of a file end with a carriage return and a new line.
bool Ends_With_Crlf(const std::vector<std::string>& lines) {
  return !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
}

// Writes all of text to the descriptor and syncs it.
bool Write_All(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Writes lines to a temporary beside file and puts it in the file's place;
// the file keeps its permissions (a new one gets the default). A file with
// other names (hard links) keeps them: the whole text is first written to
// the temporary and synced, then copied over the file in place; the
// temporary is removed only once that copy has succeeded, else it is kept
// under a name of its own (kept_at) that holds the saved text.
enum class Replaced { Done, Failed, Copy_Failed };
Replaced Replace_With(const fs::path& file, const std::vector<std::string>& lines, bool ends_line,
                      std::string& kept_at) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || ends_line) text += '\n';
  }
  // The editor saves the file it read: the file is its own to rewrite.
  records::Forget_Input(file.string());
  struct stat old {};
  const bool linked = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink > 1;
  if (!linked) return records::Replace_File(file.string(), text) ? Replaced::Done : Replaced::Failed;
  records::Temporary t;
  if (!records::Make_Temporary(file.string(), t)) return Replaced::Failed;
  if (!Write_All(t.fd, text)) {
    records::Drop_Temporary(t);
    return Replaced::Failed;
  }
  const int in_place = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (in_place < 0) {
    records::Drop_Temporary(t);
    return Replaced::Failed;
  }
  const bool copied = Write_All(in_place, text);
  if (::close(in_place) != 0 || !copied) {
    // Kept under a name no later run takes for a dead temporary.
    kept_at = file.string() + ".saved";
    if (::rename(t.temp.c_str(), kept_at.c_str()) != 0) kept_at = t.temp;
    ::close(t.fd);
    return Replaced::Copy_Failed;
  }
  records::Drop_Temporary(t);
  return Replaced::Done;
}

// The file a save writes for the name given: a symbolic link's target
// (the link stays), else the name itself.
fs::path Save_Target(const fs::path& given, std::error_code& ec) {
  fs::path file = given;
  std::error_code status_ec;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(file, status_ec)) && hops < 40; ++hops) {
    const fs::path to = fs::read_symlink(file, ec);
    if (ec) return {};
    file = to.is_absolute() ? to : (file.parent_path() / to).lexically_normal();
  }
  return file;
}

}  // namespace

// ------------------------------------------------------------------ stubs

void Print_Message_Stub(std::string_view text) {
  if (Lines_Taken.size() == Lines_Kept) Lines_Taken.erase(Lines_Taken.begin());
  Lines_Taken.emplace_back(text);
}

void Warning_Message_Stub(std::string_view text, int32_t stop) {
  if (stop == 0) return;
  throw Core_Stop{std::string(text)};
}

const std::vector<std::string>& Stub_Lines() { return Lines_Taken; }
void Clear_Stub_Lines() { Lines_Taken.clear(); }

void Install_Stubs() {
  qd::Print_Message = &Print_Message_Stub;
  qd::Stop_Run = &Stop_Stub;
}

// ------------------------------------------------------------------ state

void Reset_PCR_Data() {
  qd::Init_Pcr_Defaults();
  fmt::FindFMT_Error = 0;
  fmt::FindFMT_Message = {};
  qd::Msg.Open_Error = false;
  qd::Msg.Text.clear();
  qd::Pcr.NPHASE = 1;
  qd::Pcr.NXT = 1;
  qd::Phase_Pat(1, 1).Jtyp = 2;
}

void New_Document() {
  Install_Stubs();
  Empty_Document();
  qd::Pcr.Single_Pattern_Layout = false;
  Document_Open = true;
  Written_Lines("new", Clean_Text);
  Has_Clean_Text = true;
}

bool Add_First_Pattern(const std::string& data_file) {
  using namespace qd;
  if (Dim.NPATT != 0 || !Increase_Patterns()) return false;
  qd::Pattern_Slot slot = Defaults.pattern_slot;
  // The phases there are keep what they hold for a first pattern (their
  // cell among it), and contribute to it.
  for (int32_t j = 1; j <= std::clamp(Pcr.NPHASE, 0, Max_Phases); ++j) {
    slot.Phase_Pats[static_cast<std::size_t>(j - 1)] = Phase_Pat(j, 1);
    slot.Phase_Pats[static_cast<std::size_t>(j - 1)].Contrib = 1;
  }
  Put_Pattern_Slot(1, std::move(slot));
  Pcr_Pat(1) = Defaults.pattern_control;
  Pattern(1) = Defaults.pattern_params;
  Irf(1) = Defaults.irf;
  Pcr_Pat(1).Pattern_Flag = 1;
  Pcr_Pat(1).Pattern_Weight = 1.0f;
  pcr_reader::Split_Data_File_Name(data_file, Pcr.File_Names[1], Pcr_Pat(1).Data_Ext);
  return true;
}

bool Add_First_Phase() {
  using namespace qd;
  if (Pcr.NPHASE != 0) return false;
  Phase(1) = Defaults.phase;
  Phase(1).Spg_Symbol = "P 1";
  // A cell the reader takes, until the Profile page gives the phase its own.
  constexpr std::array<float, 6> Unit_Cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::size_t at = 0;
  for (int32_t p = 1; p <= Max_Patterns; ++p) {
    Phase_Pat(1, p) = Defaults.phase_pats[static_cast<std::size_t>(p - 1)];
    Phase_Pat(1, p).Contrib = p <= Dim.NPATT ? 1 : 0;
    Phase_Pat(1, p).Cell_Constants = Unit_Cell;
    for (int32_t k = 1; k <= Phase_Slots; ++k, ++at) {
      Phase_Value(1, k, p) = Defaults.phase_value[at];
      Phase_Code(1, k, p) = Defaults.phase_code[at];
    }
  }
  Resize_Phase_Atoms(1, 0);
  return true;
}

void Close_Document() {
  Empty_Document();
  Document_Open = false;
}

bool Open_Document(const std::string& path, std::string& error) {
  Install_Stubs();
  Clear_Stub_Lines();
  Empty_Document();
  Document_Open = false;
  std::error_code ec;
  const fs::path file = In_Document_Folder(path, ec);
  if (ec || !fs::is_regular_file(file)) {
    error = " The control file " + path + " cannot be opened";
    return false;
  }
  // The document's folder is the job's: the files the control file names
  // are looked for there, through the job code's folder.
  Document_Folder = file.parent_path().string();
  qd::Pcr.File_Names[0] = (file.parent_path() / file.stem()).string();
  qd::pcr_reader::Caller = {};
  qd::pcr_reader::Caller.Ask_Keyboard = false;
  qd::pcr_reader::Caller.Keep_Plot_Flag = true;
  qd::pcr_reader::Caller.Working_Folder = Document_Folder;
  qd::Msg.Open_Error = false;
  std::string stopped;
  try {
    qd::pcr_reader::Read_Pcr(file.string());
  } catch (const Core_Stop& s) {
    stopped = s.text.empty() ? " Reading stopped" : s.text;
  }
  records::Close(qd::pcr_reader::Pcr_Unit);
  if (qd::Msg.Open_Error && stopped.empty()) {
    error = " The control file " + file.string() + " cannot be opened";
    Empty_Document();
    return false;
  }
  if (!stopped.empty() || fmt::FindFMT_Error != 0) {
    error = " Error reading the control file " + file.string() + "\n" +
            (stopped.empty() ? Core_Message() : stopped);
    Empty_Document();
    return false;
  }
  if (qd::Dim.NPATT > Max_Patterns || qd::Pcr.NPHASE > Max_Phases || Total_Atoms() > Max_Atoms) {
    error = " The control file " + file.string() + " holds more than the editor's 7 patterns, 16 phases or " +
            "830 atoms";
    Empty_Document();
    return false;
  }
  // A file of one pattern in its own layout names no data file: the reader
  // takes the job's, here with the document's folder. The name is kept as
  // the job's code alone, as a run from that folder gives it, so that a
  // save in the other layout names the data file as the run would.
  if (qd::Dim.NPATT == 1 && qd::Pcr.File_Names[1] == qd::Pcr.File_Names[0])
    qd::Pcr.File_Names[1] = file.stem().string();
  // The reader numbers a SASH or local-frame atom's Spc by its record; the
  // file's own Spc is kept, and written on an edited line.
  for (const qd::pcr_reader::Given_Spc& g : qd::pcr_reader::Replaced_Spc)
    if (g.Atom >= 1 && g.Atom <= qd::Max_Atoms) qd::Atom(g.Atom).Spc = g.Spc;
  Current_File = file.string();
  Document_Open = true;
  // The writer's text of the file as a save would write it: the codes
  // numbered (which also sets what the writer derives from them).
  File_Lines(file, Read_Lines, &Read_Ends_Line);
  Has_Disk_Bytes = File_Bytes(file, Disk_Bytes);
  Number_Codes();
  Written_Lines(file.stem().string(), Read_Base);
  Clean_Text = Read_Base;
  Has_Clean_Text = true;
  return true;
}

bool Save_Document(const std::string& path, std::string& error) {
  Install_Stubs();
  std::error_code ec;
  const fs::path given = In_Document_Folder(path, ec);
  if (ec || given.filename().empty()) {
    error = " No file to save to: " + path;
    return false;
  }
  // A link is written through to its target, which keeps its permissions;
  // a file the user may not write is left alone.
  const fs::path file = Save_Target(given, ec);
  std::error_code status_ec;
  const fs::file_status status = fs::status(file, status_ec);
  if (ec || (fs::exists(status) && !fs::is_regular_file(status))) {
    error = " The control file " + given.string() + " was not saved: it is not a regular file";
    return false;
  }
  if (fs::exists(status) && records::Protected_File(file.string())) {
    error = " The control file " + given.string() + " is read-only: it was not saved";
    return false;
  }
  Number_Codes();
  std::vector<std::string> written;
  if (!Written_Lines(given.stem().string(), written)) {
    error = " The control file " + given.string() + " was not saved\n" + Core_Message();
    return false;
  }
  // The lines no edit touched are written as they were read, the edited
  // ones with the file's own line ends.
  std::vector<std::string> kept = written;
  bool ends_line = true;
  if (!Read_Base.empty()) {
    kept = Keep_Unedited_Lines(Read_Lines, Read_Base, written);
    ends_line = Read_Ends_Line;
    if (Ends_With_Crlf(Read_Lines))
      for (std::string& line : kept)
        if (line.empty() || line.back() != '\r') line += '\r';
  }
  std::string kept_at;
  switch (Replace_With(file, kept, ends_line, kept_at)) {
    case Replaced::Done: break;
    case Replaced::Failed:
      error = " The control file " + given.string() + " was not saved: it cannot be written";
      return false;
    case Replaced::Copy_Failed:
      error = " The control file " + given.string() + " has other names (hard links) and could not be " +
              "written in place: it may be incomplete. The saved text is in " + kept_at;
      return false;
  }
  if (!Read_Base.empty()) {
    Read_Base = written;
    Read_Lines = std::move(kept);
  }
  Clean_Text = std::move(written);
  Has_Clean_Text = true;
  Current_File = given.string();
  Has_Disk_Bytes = File_Bytes(file, Disk_Bytes);
  return true;
}

bool Changed_On_Disk() {
  if (!Document_Open || Current_File.empty() || !Has_Disk_Bytes) return false;
  std::error_code ec;
  const fs::path file = Save_Target(fs::path(Current_File), ec);
  std::string now;
  if (ec || !File_Bytes(file, now)) return true;
  return now != Disk_Bytes;
}

bool Has_Unsaved_Edits() {
  if (!Document_Open) return false;
  std::vector<std::string> now;
  Written_Lines(Current_File.empty() ? "new" : fs::path(Current_File).stem().string(), now);
  if (!Has_Clean_Text) return true;
  return !std::equal(now.begin(), now.end(), Clean_Text.begin(), Clean_Text.end(), Same_Written_Line);
}

std::vector<std::string> Keep_Unedited_Lines(const std::vector<std::string>& original,
                                             const std::vector<std::string>& base,
                                             const std::vector<std::string>& edited) {
  const auto same_text = [](const std::string& x, const std::string& y) { return Bare(x) == Bare(y); };
  const auto same = Same_Written_Line;
  const std::vector<int> in_original = Matches(base, original, same_text);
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
  std::vector<std::string> out;
  // An edited line as the writer wrote it, less the blanks it pads lines with.
  const auto emit_new = [&](int i) {
    for (int k : new_before[ix(i)]) out.emplace_back(Bare(edited[ix(k)]));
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
      const auto comment = [](const std::string& line) {
        const std::size_t first = line.find_first_not_of(' ');
        return first != std::string::npos && line[first] == '!';
      };
      std::vector<int> as_read(ix(d - i), -1);
      if (d - i == b - j) {
        for (int x = i; x < d; ++x) as_read[ix(x - i)] = j + (x - i);
      } else {
        const std::vector<std::string> from_base(base.begin() + i, base.begin() + d),
            from_original(original.begin() + j, original.begin() + b);
        const std::vector<int> m = Matches(from_base, from_original, Same_Shape);
        for (int x = i; x < d; ++x)
          if (m[ix(x - i)] >= 0) as_read[ix(x - i)] = j + m[ix(x - i)];
        // Most often the sides differ by the writer's comment lines only:
        // with as many other lines on both sides, and no line of the same
        // shape elsewhere, those lines pair in order (a line the writer
        // writes in a form of its own, "A_MODES 2 -3" for "A_MODES 2",
        // is then still the file's own).
        std::vector<int> values_base, values_read;
        for (int x = i; x < d; ++x)
          if (!comment(base[ix(x)])) values_base.push_back(x);
        for (int y = j; y < b; ++y)
          if (!comment(original[ix(y)])) values_read.push_back(y);
        bool in_order = values_base.size() == values_read.size();
        for (std::size_t k = 0; k < values_base.size() && in_order; ++k) {
          const int o = as_read[ix(values_base[k] - i)];
          in_order = o < 0 || o == values_read[k];
        }
        if (in_order)
          for (std::size_t k = 0; k < values_base.size(); ++k)
            as_read[ix(values_base[k] - i)] = values_read[k];
      }
      // The comment lines are the file's own: a comment line of the
      // writer's that the file as read does not have gives way to the
      // file's own comment line there, or is not added; a comment line of
      // the file's that no line of the writer's matched is kept in its
      // place.
      const auto unmatched_comment = [&](int y) {
        return comment(original[ix(y)]) && std::find(as_read.begin(), as_read.end(), y) == as_read.end();
      };
      int next_read = j;  // the next line of the stretch as read not yet passed
      const auto keep_comments_before = [&](int until) {
        for (; next_read < until; ++next_read)
          if (unmatched_comment(next_read)) out.push_back(original[ix(next_read)]);
      };
      for (int x = i; x < d; ++x) {
        if (x > i) emit_new(x);
        const int o = as_read[ix(x - i)];
        if (o >= 0) {
          keep_comments_before(o);
          next_read = std::max(next_read, o + 1);
        }
        if (!kept_base(x)) continue;
        if (o >= 0)
          out.push_back(original[ix(o)]);
        else if (!comment(base[ix(x)]))
          out.push_back(base[ix(x)]);
        else if (next_read < b && unmatched_comment(next_read))
          out.push_back(original[ix(next_read++)]);
      }
      keep_comments_before(b);
    } else {
      for (int y = j; y < b; ++y) out.push_back(original[ix(y)]);
    }
    if (d >= nb) {
      if (d > i) emit_new(nb);
      break;
    }
    // A line the original and the base share, as read unless edited.
    if (d > i) emit_new(d);
    if (kept_base(d)) out.push_back(original[ix(b)]);
    j = b + 1;
    i = d + 1;
  }
  return out;
}

int32_t Number_Codes() {
  using namespace qd;
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  // The decoding clears the codes of excluded patterns and of phases that
  // contribute to none; the document keeps them: every pattern counts as
  // refined and every phase as contributing while it runs.
  std::vector<int32_t> flags;
  for (int32_t p = 1; p <= npatt; ++p) {
    flags.push_back(Pcr_Pat(p).Pattern_Flag);
    Pcr_Pat(p).Pattern_Flag = 1;
  }
  std::vector<int32_t> lone;
  for (int32_t j = 1; j <= nphase && npatt >= 1; ++j) {
    bool any = false;
    for (int32_t p = 1; p <= npatt; ++p) any = any || Phase_Pat(j, p).Contrib == 1;
    if (!any) {
      lone.push_back(j);
      Phase_Pat(j, 1).Contrib = 1;
    }
  }
  int32_t nmax = 0;
  codes::Decode_All_Codes(nmax);
  std::vector<int32_t*> numbers;
  std::vector<int32_t> before;
  Each_Number([&](int32_t& n) {
    numbers.push_back(&n);
    before.push_back(n);
  });
  codes::Auto_Number_Codes(nmax);
  std::map<int32_t, int32_t> renumbered;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (before[i] >= 1 && *numbers[i] >= 1) renumbered[before[i]] = *numbers[i];
  const bool aut = Pcr.Aut;
  Pcr.Aut = false;
  codes::Reset_Unrefined_Codes();
  Pcr.Aut = aut;
  for (int32_t p = 1; p <= npatt; ++p) Pcr_Pat(p).Pattern_Flag = flags[static_cast<std::size_t>(p - 1)];
  for (int32_t j : lone) Phase_Pat(j, 1).Contrib = 0;
  Follow_Numbers(renumbered);
  return Pcr.NREFPAR;
}

// ------------------------------------------------------------------ codes

float Make_Code(int32_t n, float m) {
  const float magnitude = 10.0f * static_cast<float>(n) + std::fabs(m);
  return std::signbit(m) && m != 0.0f ? -magnitude : magnitude;
}

void Split_Code(float code, int32_t& n, float& m) {
  const float a = std::fabs(code);
  n = a < 2.0e9f ? static_cast<int32_t>(std::lround(a) / 10) : 0;
  m = std::fmod(code, 10.0f);
}

std::string Get_Code_State(float code) {
  const float a = std::fabs(code);
  if (a <= 0.001f) return "fixed";
  if (std::fabs(a - 1.0f) <= 0.001f) return "refin";
  const int32_t n = Number_Of(code);
  if (n == 0) return "refin";
  return Count_Code_Uses(code) + 1 < 2 ? "refin" : "refco";
}

int32_t Count_Code_Uses(float code) {
  const int32_t n = Number_Of(code);
  if (n == 0) return -1;
  int32_t count = 0;
  Each_Code([&](float c) {
    if (std::fabs(c) > 0.001f && Number_Of(c) == n) ++count;
  });
  // The code itself is among them when it is a code of the state.
  return std::max(count - 1, 0);
}

// --------------------------------------------------------------- atoms

int32_t Total_Atoms() {
  int32_t total = 0;
  for (int32_t j = 1; j <= std::clamp(qd::Pcr.NPHASE, 0, Max_Phases); ++j) total += qd::Phase(j).Nat;
  return total;
}

bool Resize_Phase_Atoms(int32_t j, int32_t n) {
  using qd::Atoms;
  const int32_t old = qd::Phase(j).Nat;
  const int32_t total = Total_Atoms();
  if (n < 0 || total - old + n > Max_Atoms) return false;
  const auto first = static_cast<std::ptrdiff_t>(qd::First_Atom(j) - 1);  // 0-based place of atom 1
  const auto later_from = first + old;
  const auto later_to = static_cast<std::ptrdiff_t>(total);
  if (n > old) {
    std::move_backward(Atoms.begin() + later_from, Atoms.begin() + later_to,
                       Atoms.begin() + later_to + (n - old));
    std::fill(Atoms.begin() + later_from, Atoms.begin() + first + n, qd::Atom_Params{});
  } else if (n < old) {
    std::move(Atoms.begin() + later_from, Atoms.begin() + later_to, Atoms.begin() + first + n);
    std::fill(Atoms.begin() + later_to - (old - n), Atoms.begin() + later_to, qd::Atom_Params{});
  }
  qd::Phase(j).Nat = n;
  return true;
}

}  // namespace editor::document
