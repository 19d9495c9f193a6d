// Importa's phases and its run.
#include "importa/convert/convert.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

#include "editor/document/document.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"

namespace importa::convert {

namespace {

namespace msg = vdl::messages;

constexpr std::size_t Phase_Message_Length = 180;
constexpr std::size_t Label_Length = 6;

void Fail(std::string_view message) {
  Err_Phase = true;
  Err_Phase_Mess = vdl::Fit(message, Phase_Message_Length);
}

// The atoms of the phases before phase j.
std::int32_t Atoms_Before(std::int32_t j) {
  std::int32_t n = 0;
  for (std::int32_t i = 1; i < j; ++i) n += qd::Phase(i).Nat;
  return n;
}

// The beta tensor of an anisotropic atom from the kind the reader gave.
vdl::cell::Tensor6 Betas(const vdl::atoms::Atom& a, const vdl::cell::Cell_Type& cell) {
  if (a.ADP_Kind == "u_ij") return vdl::cell::Convert_U_Betas(a.U, cell);
  if (a.ADP_Kind == "b_ij") return vdl::cell::Convert_B_Betas(a.U, cell);
  return a.U;  // already betas
}

void Say(std::string_view line) { msg::Write_Line(6, line); }

// The starting values of one pattern and of every phase slot.
void Starting_Values(std::int32_t n_phases, std::int32_t irf_type) {
  using namespace qd;
  Dim.NPATT = 1;
  Pcr.Single_Pattern_Layout = true;
  Pcr.NPHASE = n_phases;
  Pcr.IDUM = 0;
  Pcr.Opt = false;
  Pcr.Aut = true;
  Pcr.NXT = 1;
  Pcr.NLIN = 0;
  Pcr.JCIL = 0;
  Pcr.JSY = 0;
  Pcr.ISHOR = 0;
  Pcr.Chi2_Global = 99999.0f;
  for (std::int32_t p = 1; p <= editor::document::Max_Patterns; ++p) {
    Pcr_Pattern& pp = Pcr_Pat(p);
    pp.JOBTYP = 0;
    pp.NPROF = 7;
    pp.NBCKGD = 5;
    pp.Nba_Sign = -1;
    pp.NEXCRG = 2;
    pp.NSCAT = 0;
    pp.NORI = 1;
    pp.IWGT = 0;
    pp.IRESO = irf_type;
    pp.LST1 = pp.LST2 = pp.LST3 = 0;
    pp.PL_PRF = 3;
    pp.INSTR = 10;
    pp.JLKH = pp.JFOU = pp.IANALY = 0;
  }
  Pattern_Params& pat = Pattern(1);
  pat.Wdt = 15.0f;
  pat.Cthm = 0.0f;
  pat.muR = {0.0f, 0.0f};
  pat.Rpolarz = 0.0f;
  pat.AsyLim = 180.0f;
  pat.Thmin = 4.0f;
  pat.Step = 0.02f;
  pat.Thmax = 120.0f;
  Pattern_Value(Pat_Bck1, 1) = 100.0f;
  for (std::int32_t j = 1; j <= Max_Phases; ++j) {
    Phase(j).Nat = 0;
    Phase(j).Jbt = 0;
    Phase_Pat(j, 1).Npr = 7;
    for (std::int32_t p = 1; p <= editor::document::Max_Patterns; ++p) Phase_Pat(j, p).Irf = 0;
    Phase_Pat(j, 1).Contrib = 1;
  }
}

// The profile starting values of every phase slot for pattern 1.
void Profile_Values(std::int32_t irf_type) {
  using namespace qd;
  for (std::int32_t j = 1; j <= Max_Phases; ++j) {
    Phase_Value(j, Ph_Scale, 1) = 0.001f;
    const bool default_widths = irf_type == 0;
    Phase_Value(j, Ph_U, 1) = default_widths ? 0.004133f : 0.0f;
    Phase_Value(j, Ph_V, 1) = default_widths ? -0.007618f : 0.0f;
    Phase_Value(j, Ph_W, 1) = default_widths ? 0.006255f : 0.0f;
    Phase_Value(j, Ph_X, 1) = default_widths ? 0.018961f : 0.0f;
    Phase_Value(j, Ph_Pref1, 1) = 1.0f;
  }
}

// A file named in a buffer file: beside the buffer file first, then in the
// working folder.
std::string Beside(const std::string& buffer, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string used(vdl::Used(name));
  const fs::path folder = fs::path(buffer).parent_path();
  if (used.empty() || folder.empty() || fs::path(used).is_absolute()) return used;
  std::error_code ec;
  const fs::path there = folder / used;
  return fs::exists(there, ec) ? there.string() : used;
}

[[noreturn]] void Refuse(std::string_view message) {
  Say(message);
  msg::Wait_For_Enter(msg::Stop_Error);
}

}  // namespace

std::string Label_Without_Digits(std::string_view label) {
  std::string l = vdl::Padded(label, 20);
  for (char d = '1'; d <= '9'; ++d) {
    const std::size_t at = l.find(d);
    if (at == std::string::npos) continue;
    l.erase(at, 1);
    l.push_back(' ');
  }
  return vdl::Fit(l, Label_Length);
}

void Read_Phase_From_File(std::int32_t j, std::string_view file_name, char mode) {
  Err_Phase = false;
  Err_Phase_Mess.clear();
  const std::string name(vdl::Used(file_name));
  const std::string extension = vdl::strings::Split_File_Name(name).extension;
  if (extension.empty()) return Fail("Impossible to detect the type of atoms data");
  const std::string ext = vdl::strings::Lower_Copy(extension.substr(1, 3));
  std::string kind;
  if (ext == "vdf" || ext == "cif" || ext == "pcr") {
    kind = ext;
  } else if (ext == "ins" || ext == "res") {
    kind = "shx";
  } else {
    // No reader takes the file: the phase stays empty.
    return Fail("Impossible to detect the type of atoms data");
  }
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  vdl::structure_io::Read_Crystal_Structure(name, cell, group, atoms, kind);
  if (vdl::structure_io::Err_Formats) {
    // The reader's message without its arrow: the phase's error has one.
    return Fail(vdl::structure_io::Err_Formats_Reason());
  }
  // The control file names the group by its symbol: a group the reader
  // built without one (a list of operators, a Hall symbol the table writes
  // otherwise) goes by the symbol of the table's setting of its operators.
  if (!vdl::symmetry::Has_Group_Symbol(group)) {
    vdl::symmetry::Space_Group named;
    if (!vdl::symmetry::Named_By_Operators(group, named)) {
      vdl::atoms::Deallocate_Atom_List(atoms);
      return Fail("The " + std::to_string(group.General_Multiplicity) + " symmetry operators of " + name +
                  " are no setting of a space group the table names: the phase's space-group line cannot be "
                  "written");
    }
    group.HM_Symbol = named.HM_Symbol;
  }
  const std::int32_t first = Atoms_Before(j);
  if (first + atoms.N_Atoms > Max_Atoms) {
    Atoms_Overflow = true;
    return Fail("More than " + std::to_string(Max_Atoms) + " atoms in all phases: the " +
                std::to_string(atoms.N_Atoms) + " atoms of " + name + " do not fit");
  }
  qd::Phase_Control& ph = qd::Phase(j);
  ph.Phase_Name = vdl::Fit(name, 164);
  ph.Nat = atoms.N_Atoms;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  for (std::int32_t k = 1; k <= atoms.N_Atoms; ++k) {
    const vdl::atoms::Atom& a = atoms.Atoms[static_cast<std::size_t>(k - 1)];
    const std::int32_t n = first + k;
    qd::Atom_Params& at = qd::Atom(n);
    if (upper == 'N') {
      at.Atom_Label = vdl::Fit(a.Label, Label_Length);
    } else if (upper == 'F') {
      at.Atom_Label = Label_Without_Digits(a.Label);
    }
    at.Atom_Type = vdl::Fit(a.Chem_Symbol, 2);
    qd::Atom_Value(n, qd::At_X) = a.Coords[0];
    qd::Atom_Value(n, qd::At_Y) = a.Coords[1];
    qd::Atom_Value(n, qd::At_Z) = a.Coords[2];
    qd::Atom_Value(n, qd::At_Occ) = a.Occ;
    if (a.Thermal_Kind == "aniso") {
      at.N_t = 2;
      const vdl::cell::Tensor6 b = Betas(a, cell);
      for (std::int32_t i = 0; i < 6; ++i)
        qd::Atom_Value(n, qd::At_Beta11 + i) = b[static_cast<std::size_t>(i)];
      qd::Atom_Value(n, qd::At_Biso) = 0.0f;
    } else {
      at.N_t = 0;
      qd::Atom_Value(n, qd::At_Biso) = a.Biso < 0.005f ? 1.0f : a.Biso;
    }
  }
  qd::Phase_Pattern& pp = qd::Phase_Pat(j, 1);
  for (std::size_t i = 0; i < 3; ++i) {
    pp.Cell_Constants[i] = cell.Cell_Lengths[i];
    pp.Cell_Constants[i + 3] = cell.Cell_Angles[i];
    qd::Phase_Value(j, qd::Ph_Cell_A + static_cast<std::int32_t>(i), 1) = cell.Cell_Lengths[i];
    qd::Phase_Value(j, qd::Ph_Cell_D + static_cast<std::int32_t>(i), 1) = cell.Cell_Angles[i];
  }
  ph.Spg_Symbol = vdl::Fit(group.HM_Symbol, 20);
  vdl::atoms::Deallocate_Atom_List(atoms);
}

bool Read_List_File(const std::string& path, std::vector<std::string>& names, std::int32_t& extra) {
  names.clear();
  extra = 0;
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(path, lines) != records::Ok) return false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = vdl::strings::Free_Format_Line(lines[k], k == 0);
    if (static_cast<std::int32_t>(names.size()) == Max_Phases) {
      ++extra;
      continue;
    }
    names.push_back(vdl::Fit(line, Max_Name_Length));
  }
  return true;
}

int Importa_Main(const std::vector<std::string>& args) {
  if (args.empty()) Refuse(" => The program should be invoked with the name of a CIF file or a buffer file!");
  const std::string& arg = args[0];
  std::vector<std::string> names;
  std::string title_name, job;
  if (const std::size_t at = arg.find(".buf"); at != std::string::npos) {
    std::int32_t extra = 0;
    if (!Read_List_File(arg, names, extra)) {
      const std::string why = records::Open_Failure_Reason();
      msg::Error_Message_Con("The list file " + arg + " cannot be read" + (why.empty() ? "" : ": " + why));
      return 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
      Say(records::Formatted_Text("(a,i3,2a)", {" => Phase #", static_cast<std::int32_t>(i + 1),
                                                "  file: ", std::string(vdl::Used(names[i]))}));
    if (extra > 0)
      Say(" => " + std::to_string(extra) + " more line(s) of " + arg + " after the 16th are not read");
    Say(records::Formatted_Text("(a,i3)",
                                {" => TOTAL number of phases: ", static_cast<std::int32_t>(names.size())}));
    title_name = arg;
    if (std::none_of(names.begin(), names.end(),
                     [](const std::string& n) { return !vdl::Used(n).empty(); })) {
      Say(" => ERROR: the buffer file " + arg + " names no structure file: no control file is written");
      return 1;
    }
    // Each file the list names is an input of the run, read or not: no
    // output replaces it.
    for (std::string& n : names) {
      n = Beside(arg, n);
      records::Note_Input(n);
    }
  } else if (const std::size_t c = arg.find(".cif"); c != std::string::npos) {
    names.push_back(arg);
    title_name = arg.substr(0, c);
  } else {
    Refuse(" => The program should be invoked with the name of a CIF file or a buffer file!");
  }
  // The control file and its data file take the argument's file name
  // without its folder and its last extension, in the working folder.
  job = arg.substr(arg.find_last_of('/') == std::string::npos ? 0 : arg.find_last_of('/') + 1);
  if (const std::size_t dot = job.rfind('.'); dot != std::string::npos && dot > 0) job.resize(dot);
  std::int32_t irf_type = 0;
  std::string irf_file;
  if (args.size() >= 2) {
    // The number wholly: "1,5" is no 1.
    if (!vdl::strings::Read_One_Value(args[1], records::Target(irf_type)))
      Refuse(" => Bad number for the IRF file !");
    if (args.size() >= 3) irf_file = args[2];
    // The control file is written here: the resolution file it names must
    // be found from here.
    if (!vdl::Used(irf_file).empty() && !records::File_Exists(vdl::Used(irf_file)))
      Refuse(" => ERROR: the resolution file " + std::string(vdl::Used(irf_file)) +
             " does not exist: no control file is written");
  }
  editor::document::Install_Stubs();
  editor::document::Reset_PCR_Data();
  qd::Pcr.Pcr_Title = vdl::Fit("COMM  Phases extracted from file: " + std::string(vdl::Used(title_name)),
                               150);
  qd::Pcr.File_Names[0] = job;
  qd::Pcr.File_Names[1] = job;  // the data file: the job code and ".dat"
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  qd::Pcr_Pat(1).Irf_File_Names = irf_file;
  const auto n = static_cast<std::int32_t>(names.size());
  Starting_Values(n, irf_type);
  bool overflow = false;
  std::int32_t unread = 0;
  for (std::int32_t j = 1; j <= n; ++j) {
    Read_Phase_From_File(j, names[static_cast<std::size_t>(j - 1)], 'N');
    if (Err_Phase) {
      Say(" => ERROR: " + std::string(vdl::Used(Err_Phase_Mess)));
      ++unread;
    }
    overflow = overflow || Atoms_Overflow;
  }
  // A run that read nothing (no file it names is there to be read) writes
  // nothing.
  const bool none_there = std::none_of(names.begin(), names.end(), [](const std::string& name) {
    struct stat st;
    const std::string path(vdl::Used(name));
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  });
  if (overflow || none_there) {
    Say(" => ERROR: no control file is written");
    return 1;
  }
  Profile_Values(irf_type);
  // The new control file is written through a temporary; an existing one
  // is kept as its backup (<name>.bak, or the next free name: no backup is
  // replaced) just before the temporary takes its place, so that a control
  // file is there whatever becomes of the run.
  const std::string pcr = job + ".pcr";
  records::Keep_Replaced_Files(true);
  const bool written = qd::pcr_writer::Write_Pcr();
  records::Keep_Replaced_Files(false);
  if (!written) {
    for (std::int32_t k = 0; k < vdl::strings::FindFMT_Message.count; ++k)
      Say(vdl::strings::FindFMT_Message.lines[static_cast<std::size_t>(k)]);
    return 1;
  }
  if (const std::string kept = records::Backup_Of(pcr); !kept.empty())
    Say(" => The existing " + pcr + " is kept as " + kept);
  if (unread > 0) {
    // The phases that failed stay in the file, empty, for the user to fill.
    Say(" => ERROR: " + std::to_string(unread) + " of the " + std::to_string(n) +
        " phases could not be read: " + "their phases in " + job + ".pcr hold no cell and no atoms");
    return 1;
  }
  return 0;
}

}  // namespace importa::convert
