// The document: stubs, reset, open and save, and the code helpers.
#include "editor/document/document.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/kit/io.hpp"
#include "platform/kit/saves.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/codes/codes.hpp"
#include "qd/console/job_files.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/pattern_set.hpp"
#include "qd/run_state/phase_kinds.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"

namespace editor::document {

namespace fs = std::filesystem;
namespace fmt = vdl::strings;

namespace {

std::vector<std::string> Lines_Taken;
constexpr std::size_t Lines_Kept = 20;

// The file as read or last saved, with the writer's text of it then, for a
// save that keeps the lines no edit touched and asks before writing over
// what another program wrote since.
kit::Text_File Read_File;
// The writer's text of the document at the last open, new or save, for
// the question before unsaved edits are dropped.
std::vector<std::string> Clean_Text;
bool Has_Clean_Text = false;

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
// folder. Its folder is spelled as the system finds it ("." and ".." taken
// out, the links of its folders followed), so that the names of the files
// the job finds are given from there as they are found ("../up.pcr" from
// a folder work names its data work/neutron.dat); the file's own name, a
// link or not, stays as given.
fs::path In_Document_Folder(const std::string& path, std::error_code& ec) {
  const fs::path given(path);
  const fs::path whole = given.is_absolute() || Document_Folder.empty()
                             ? fs::absolute(given, ec)
                             : fs::absolute(fs::path(Document_Folder) / given, ec);
  if (ec || whole.filename().empty() || whole.filename() == "." || whole.filename() == "..") return whole;
  std::error_code folder_ec;
  const fs::path folder = fs::weakly_canonical(whole.parent_path(), folder_ec);
  return folder_ec ? whole.lexically_normal() : folder / whole.filename();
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
  Read_File = kit::Text_File{};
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
      float low, high, step;
      double vx;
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

// Why the last writing of the document's text had no work folder ("" when
// it had one).
std::string Work_Folder_Refusal;

// The writer's text of the document as it is, written as the job code
// (the name the writer gives the file in its own lines) into a private
// temporary folder. False when the writer cannot write it, or no such
// folder can be made (Work_Folder_Refusal says why).
bool Written_Lines(const std::string& job_code, std::vector<std::string>& lines) {
  lines.clear();
  // A folder of this run's own, which a later run removes should this one
  // be killed before it does.
  Work_Folder_Refusal.clear();
  const std::string folder = os::Make_Work_Folder("nkadix", &Work_Folder_Refusal);
  if (folder.empty()) return false;
  const fs::path code = fs::path(folder) / job_code;
  kit::Text_File written;
  const bool ok = Write_Through_Writer(code) && kit::Read_Text_File(code.string() + ".pcr", written);
  lines = std::move(written.lines);
  os::Remove_Work_Folder(folder);
  return ok;
}

// The writer's line of the file names says where it wrote: not an edit.
bool Same_Written_Line(const std::string& x, const std::string& y) {
  constexpr std::string_view files = "! Files =>";
  return x == y || (x.rfind(files, 0) == 0 && y.rfind(files, 0) == 0);
}

// The control file's rules for the lines a save keeps: the "!" comment
// lines are the file's own, and a "<-" note after a line's values is no
// field.
const kit::Line_Rules Pcr_Rules{
    .own_line = nullptr, .same_written = &Same_Written_Line, .tag = "<-", .key = nullptr};

const kit::Save_Words Pcr_Words{.what = "control file", .title = "Kadix", .why = " (by a refinement run?)"};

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

bool Copy_Phase(int32_t k, std::string& reason) {
  using namespace qd;
  const int32_t nphase = Pcr.NPHASE;
  if (k < 1 || k > nphase) {
    reason = "There is no phase " + std::to_string(k) + " to copy";
    return false;
  }
  if (nphase >= Max_Phases) {
    reason = "The phase cannot be copied: the file holds 16 phases already";
    return false;
  }
  if (std::abs(Phase(k).Jbt) == Abs_Jbt_Modes) {
    reason =
        "The phase cannot be copied: it is described by symmetry modes, whose settings a copy cannot take";
    return false;
  }
  // The populations of magnetic domains are a set of the job's that the
  // phase names: a copy naming it too would share them, and one set cannot
  // be refined for two phases.
  if (Phase(k).Dom_Set >= 1) {
    reason =
        "The phase cannot be copied: its magnetic domains are a set of their own, which a copy cannot "
        "share";
    return false;
  }
  if (Total_Atoms() + Phase(k).Nat > Max_Atoms) {
    reason = "The phase cannot be copied: the atoms of all phases would pass 830";
    return false;
  }
  // The records the writer takes for the phase's atoms, in file order: the
  // copy's, written last, are copies of them appended to the lists.
  std::vector<std::string> ignored;
  Number_Codes();
  Written_Lines("copy", ignored);
  const std::vector<pcr_writer::Phase_Records>& taken = pcr_writer::Records_Of_Phases();
  const pcr_writer::Phase_Records records = static_cast<std::size_t>(k) <= taken.size()
                                                ? taken[static_cast<std::size_t>(k - 1)]
                                                : pcr_writer::Phase_Records{};
  Clear_Stub_Lines();
  if (!qd::Copy_Phase(k)) {
    reason = Stub_Lines().empty() ? "The phase cannot be copied"
                                  : std::string(vdl::Trimmed(Stub_Lines().back(), vdl::Trim::Both));
    return false;
  }
  const auto append = [](auto& list, int32_t first, int32_t n) {
    if (first < 0 || n <= 0 || static_cast<std::size_t>(first + n) > list.size()) return;
    const auto copies = std::vector(list.begin() + first, list.begin() + first + n);
    list.insert(list.end(), copies.begin(), copies.end());
  };
  append(Ff_Objects, records.First_Ff, records.N_Ff);
  append(Sash_Objects, records.First_Sash, records.N_Sash);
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
  std::error_code file_ec;
  if (ec || !fs::is_regular_file(file, file_ec)) {
    const std::string why = ec ? std::string() : kit::Unreadable_File(file.string());
    error = why.empty() ? " The control file " + path + " cannot be opened" : " " + why;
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
  // A save of the file cut off is finished before the reader reads it.
  kit::Finish_Cut_Save(file.string());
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
  // The run weighs a pattern by its share of the weights; the document
  // keeps the weights the file gives, which the Patterns dialog shows and
  // a save writes back.
  const auto& weights = qd::pcr_reader::Given_Weights;
  for (int32_t p = 1; p <= std::min<int32_t>(qd::Dim.NPATT, static_cast<int32_t>(weights.size())); ++p)
    qd::Pcr_Pat(p).Pattern_Weight = weights[static_cast<std::size_t>(p - 1)];
  Current_File = file.string();
  Document_Open = true;
  // The writer's text of the file as a save would write it: the codes
  // numbered (which also sets what the writer derives from them).
  kit::Read_Text_File(file.string(), Read_File);
  Number_Codes();
  Written_Lines(file.stem().string(), Read_File.base);
  Clean_Text = Read_File.base;
  Has_Clean_Text = true;
  return true;
}

bool Save_Document(const std::string& path, std::string& error, bool* changed) {
  Install_Stubs();
  std::error_code ec;
  const fs::path given = In_Document_Folder(path, ec);
  if (ec || given.filename().empty()) {
    error = " No file to save to: " + path;
    return false;
  }
  Number_Codes();
  std::vector<std::string> written;
  if (!Written_Lines(given.stem().string(), written)) {
    std::string why = Work_Folder_Refusal;
    if (!why.empty())
      why = " " + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])))) +
            why.substr(1);
    error = " The control file " + given.string() + " was not saved\n" + (why.empty() ? Core_Message() : why);
    return false;
  }
  // The lines no edit touched are written as they were read, the edited
  // ones with the file's own line ends; a new document as the writer wrote
  // it. The question before writing over an outside change is the shell's.
  std::vector<std::string> kept = Read_File.base.empty()
                                      ? written
                                      : kit::Keep_Unedited_Lines(Read_File.lines, Read_File.base, written,
                                                                 Pcr_Rules);
  std::vector<std::string> base = Read_File.base.empty() ? std::vector<std::string>{} : written;
  if (!kit::Write_Text_File(Read_File, given.string(), std::move(kept), Pcr_Words, error, changed)) {
    error = " " + error;
    return false;
  }
  Read_File.base = std::move(base);
  Clean_Text = std::move(written);
  Has_Clean_Text = true;
  Current_File = given.string();
  return true;
}

namespace {

// The data file of pattern p as the job in folder with the job code gives
// it: its name and the file there (the reader's extensions tried in turn
// when the name has none); found false when none is there.
struct Data_Place {
  std::string named;
  fs::path file;
  bool found = false;
};
// The data-file name of pattern p of the job of that code: a file of one
// pattern in its own layout names its data by the code.
std::string Data_Name(const std::string& code, int32_t p) {
  const bool single = qd::Dim.NPATT == 1 && qd::Pcr.Single_Pattern_Layout &&
                      vdl::Trimmed(qd::Pcr.Pcr_Title, vdl::Trim::Leading).rfind("COMM", 0) == 0;
  return single ? code : vdl::Trimmed(qd::Pcr.File_Names[static_cast<std::size_t>(p)], vdl::Trim::Both);
}

Data_Place Data_File_In(const fs::path& folder, const std::string& code, int32_t p) {
  const std::string stem = Data_Name(code, p);
  const std::string ext = vdl::Trimmed(qd::Pcr_Pat(p).Data_Ext, vdl::Trim::Both);
  Data_Place place;
  std::error_code ec;
  for (const std::string& e :
       ext.empty() ? std::vector<std::string>{".dat", ".int"} : std::vector<std::string>{ext}) {
    place.named = stem + e;
    const fs::path given(place.named);
    place.file = given.is_absolute() ? given : folder / given;
    if (fs::is_regular_file(place.file, ec)) {
      place.found = true;
      return place;
    }
  }
  place.named = stem + (ext.empty() ? ".dat" : ext);
  return place;
}

// An input the job reads under a name of its own, by the control file's
// flags as the refinement's set-up takes them: its opener's option, its
// pattern and phase.
struct Input_By_Name {
  int32_t nopf = 0, pattern = 0, phase = 0;
  Named_Input kind = Named_Input::Reflections;
};
std::vector<Input_By_Name> Inputs_By_Name() {
  using namespace qd;
  std::vector<Input_By_Name> inputs;
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  bool shape = false;  // one profile shape serves every pattern
  for (int32_t p = 1; p <= npatt; ++p) {
    const Pcr_Pattern& pc = Pcr_Pat(p);
    if (pc.NPROF == 8 && !shape) inputs.push_back({20, p, 0, Named_Input::Profile_Shape});
    shape = shape || pc.NPROF == 8;
    if (pc.ICORR != 0) inputs.push_back({21, p, 0, Named_Input::Corrections});
    if (!pc.Int_Pattern && ((pc.NBCKGD == 1 && pc.Nba_Sign == 1) || (pc.NBCKGD == 2 && pc.Nba_Sign == -1)))
      inputs.push_back({12, p, 0, Named_Input::Background});
  }
  if (Pcr.ICRYG == 4) return inputs;
  for (int32_t j = 1; j <= nphase; ++j)
    for (int32_t p = 1; p <= npatt; ++p) {
      const Phase_Pattern& pp = Phase_Pat(j, p);
      const bool intensities = std::abs(pp.Irf) == 4 && Pcr_Pat(p).IXUNIT != 10;
      const bool listed = pp.Irf >= 1 && pp.Irf <= 3 && vdl::Trimmed(pp.HKL_File, vdl::Trim::Both).empty();
      if (pp.Contrib != 0 && (intensities || listed)) inputs.push_back({6, p, j, Named_Input::Reflections});
    }
  return inputs;
}

// The file an input's names find in a folder (the first there, by the
// opener's order) and its place in that order; -1 when none is there.
int Found_In(const fs::path& folder, const std::vector<qd::console::Input_Name>& names, fs::path& file) {
  std::error_code ec;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path given(names[i].name);
    file = given.is_absolute() ? given : folder / given;
    if (fs::is_regular_file(file, ec)) return static_cast<int>(i);
  }
  return -1;
}

// Whether two files hold the same bytes, each read as the kit reads a
// file (a read the system fails is no end of it).
bool Same_Content(const fs::path& a, const fs::path& b) {
  kit::Text_File x, y;
  return kit::Read_Text_File(a.string(), x) && kit::Read_Text_File(b.string(), y) && x.bytes == y.bytes;
}

// The files the job finds by its own name (its code, or a fixed name
// beside it) that the job saved as target would not find there, or would
// find as another file: each to be copied beside it under the name it
// looks for.
void Add_Files_To_Copy(const fs::path& target, const fs::path& now, const std::string& old_code,
                       std::vector<Unfound_File>& out) {
  const std::string new_code = target.stem().string();
  const bool multi = qd::Dim.NPATT >= 2;
  std::error_code ec;
  for (const Input_By_Name& in : Inputs_By_Name()) {
    const auto names_of = [&](const std::string& code) {
      return qd::console::Input_Names(in.nopf, in.pattern, in.phase, code, Data_Name(code, in.pattern),
                                      multi);
    };
    const std::vector<qd::console::Input_Name> here_names = names_of(old_code),
                                               there_names = names_of(new_code);
    fs::path here, there;
    const int found = Found_In(now, here_names, here);
    // A file the control file names is the data naming's.
    if (found < 0 || here_names[static_cast<std::size_t>(found)].of == qd::console::Name_Of::Data) continue;
    const int finds = Found_In(target.parent_path(), there_names, there);
    if (finds >= 0 && (finds < found || fs::equivalent(here, there, ec) || Same_Content(here, there)))
      continue;
    const fs::path copy = target.parent_path() / there_names[static_cast<std::size_t>(found)].name;
    Unfound_File f;
    f.pattern = in.pattern;
    f.kind = in.kind;
    f.set = in.phase;
    f.named = there_names[static_cast<std::size_t>(found)].name;
    f.found = fs::absolute(here, ec).lexically_normal().string();
    f.from_there = fs::absolute(copy, ec).lexically_normal().string();
    f.copy = true;
    f.replaces = fs::exists(copy, ec);
    // One file found for several inputs (a profile shape) is copied once.
    if (std::none_of(out.begin(), out.end(),
                     [&](const Unfound_File& o) { return o.copy && o.from_there == f.from_there; }))
      out.push_back(std::move(f));
  }
}

}  // namespace

std::vector<Unfound_File> Data_Files_Not_Found(const std::string& path) {
  std::vector<Unfound_File> out;
  std::error_code ec;
  const fs::path target = fs::absolute(In_Document_Folder(path, ec), ec);
  const fs::path now = Current_File.empty() ? fs::path(Document_Folder)
                                            : fs::path(Current_File).parent_path();
  const std::string old_code = Current_File.empty() ? std::string() : fs::path(Current_File).stem().string();
  const auto add = [&](int32_t p, Named_Input kind, int32_t set, const std::string& named,
                       const fs::path& file) {
    const fs::path found = fs::absolute(file, ec).lexically_normal();
    out.push_back({p, kind, set, named, found.string(),
                   found.lexically_relative(target.parent_path()).string(), false, false});
  };
  // A file named as given: found beside the saved file, or else where the
  // document finds it now.
  const auto named_file = [&](int32_t p, Named_Input kind, int32_t set, const std::string& written) {
    const std::string name = vdl::Trimmed(written, vdl::Trim::Both);
    const fs::path given(name);
    if (name.empty() || given.is_absolute() || fs::is_regular_file(target.parent_path() / given, ec)) return;
    if (fs::is_regular_file(now / given, ec)) add(p, kind, set, name, now / given);
  };
  for (int32_t p = 1; p <= std::clamp(qd::Dim.NPATT, 0, Max_Patterns); ++p) {
    const Data_Place there = Data_File_In(target.parent_path(), target.stem().string(), p);
    const Data_Place here = Data_File_In(now, old_code, p);
    if (!there.found && here.found) add(p, Named_Input::Data, 0, there.named, here.file);
    const qd::Pattern_Params& params = qd::Pattern(p);
    for (std::size_t k = 0; k < params.Int_File_Names.size(); ++k)
      named_file(p, Named_Input::Laue_Set, static_cast<int32_t>(k), params.Int_File_Names[k]);
    named_file(p, Named_Input::Histogram, 0, params.Histogram_File);
    if (qd::Pcr_Pat(p).IRESO != 0) named_file(p, Named_Input::Resolution, 0, qd::Pcr_Pat(p).Irf_File_Names);
  }
  Add_Files_To_Copy(target, now, old_code, out);
  return out;
}

void Name_Data_Files_From(const std::vector<Unfound_File>& files) {
  for (const Unfound_File& f : files) {
    qd::Pattern_Params& params = qd::Pattern(f.pattern);
    switch (f.kind) {
      case Named_Input::Data:
        qd::Pcr.Single_Pattern_Layout = false;
        qd::pcr_reader::Split_Data_File_Name(f.from_there,
                                             qd::Pcr.File_Names[static_cast<std::size_t>(f.pattern)],
                                             qd::Pcr_Pat(f.pattern).Data_Ext);
        break;
      case Named_Input::Laue_Set:
        if (static_cast<std::size_t>(f.set) < params.Int_File_Names.size())
          params.Int_File_Names[static_cast<std::size_t>(f.set)] = f.from_there;
        break;
      case Named_Input::Histogram: params.Histogram_File = f.from_there; break;
      case Named_Input::Resolution: qd::Pcr_Pat(f.pattern).Irf_File_Names = f.from_there; break;
      case Named_Input::Reflections:
      case Named_Input::Background:
      case Named_Input::Profile_Shape:
      case Named_Input::Corrections: break;
    }
  }
}

bool Copy_Beside(const Unfound_File& file, std::string& error) {
  // Read as the kit reads a file: a read the system fails is no end of it.
  kit::Text_File in;
  if (!kit::Read_Text_File(file.found, in)) {
    error = "The file " + file.found + " cannot be read: it was not copied";
    return false;
  }
  const std::string& bytes = in.bytes;
  std::error_code ec;
  if (!file.replaces && fs::exists(file.from_there, ec)) {
    error = "A file " + file.from_there + " is there already: it was left as it is";
    return false;
  }
  std::string reason;
  if (records::Replace_File(file.from_there, bytes, &reason)) return true;
  error = "The file " + file.found + " could not be copied to " + file.from_there +
          (reason.empty() ? "" : " (" + reason + ")");
  return false;
}

bool Changed_On_Disk() {
  if (!Document_Open || Current_File.empty()) return false;
  return kit::Changed_On_Disk(Read_File);
}

kit::On_Disk Ask_Before_Saving(const std::string& path) {
  if (!Document_Open || Current_File.empty()) return kit::On_Disk::Unchanged;
  std::error_code ec;
  return kit::Ask_Before_Writing_Over(Read_File, In_Document_Folder(path, ec).string(), Pcr_Words);
}

bool Has_Unsaved_Edits() {
  if (!Document_Open) return false;
  std::vector<std::string> now;
  Written_Lines(Current_File.empty() ? "new" : fs::path(Current_File).stem().string(), now);
  if (!Has_Clean_Text) return true;
  return !std::equal(now.begin(), now.end(), Clean_Text.begin(), Clean_Text.end(), Same_Written_Line);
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
