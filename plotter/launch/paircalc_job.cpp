// The pair-distribution job file and its dialog.
#include "plotter/launch/paircalc_job.hpp"

#include <algorithm>
#include <cctype>

#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/launch/internal.hpp"
#include "plotter/launch/programs.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/structure_io/vdf_atom_list.hpp"
#include "vdl/structure_io/vdf_writer.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace plotter::launch {

namespace {

namespace en = plotter::engine;
namespace sio = vdl::structure_io;

// A crystal structure is carried here between three forms: the parsed cell, group and atoms, the
// dialog's three panel texts, and the VDF job file. Import reads a structure file and shows it
// through Structure_Panels; Save reads the panels back with Panel_To_Structure and passes the
// result to Write_Paircalc_Job, so what is typed in the panels wins over what was imported.
// Prepare_Paircalc_VDF loads the dialog, serves its buttons and unloads it. The state returned by
// Paircalc() is shared by these steps and outlives the dialog.
constexpr std::size_t Panel_Line_Length = 132;

std::string Format(std::string_view format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

// The anisotropic line's keyword as the panel shows it.
std::string Aniso_Keyword(const std::string& kind) {
  if (kind == "b_ij") return "B_ij";
  if (kind == "beta") return "Beta";
  // A kind that is neither of the two above, a blank one included, is shown as U_ij.
  return "U_ij";
}

// The first four characters after leading blanks, in capitals: "  atom Na1" gives "ATOM", and a
// shorter line gives a shorter head. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string Upper_Head(const std::string& line) {
  std::string head = vdl::Trimmed(line, vdl::Trim::Leading).substr(0, 4);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head;
}

std::string Field(int id) {
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

}  // namespace

Paircalc_State& Paircalc() {
  // Built at the first call and then the same object for each caller, so changes made through the
  // reference last until the program ends.
  static Paircalc_State state;
  return state;
}

bool Structure_Panels(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                      const vdl::atoms::Atom_List& atoms, std::string& cell_text, std::string& group_text,
                      std::string& atoms_text, std::string& message) {
  const auto& l = cell.Cell_Lengths;
  const auto& a = cell.Cell_Angles;
  // Three fields of 12 and three of 10 characters make 66. Only trailing blanks go, so the columns
  // keep their places.
  std::string text = vdl::Trimmed(Format("(3f12.5,3f10.4)", {l[0], l[1], l[2], a[0], a[1], a[2]}),
                                  vdl::Trim::Trailing);
  std::string lines;
  // The stored count is held between 0 and the number of atoms really present, so the loop cannot
  // run past the vector: a count of 5 over 3 atoms gives 3.
  const auto n = static_cast<std::size_t>(
      std::clamp<int32_t>(atoms.N_Atoms, 0, static_cast<int32_t>(atoms.Atoms.size())));
  for (std::size_t i = 0; i < n; ++i) {
    const vdl::atoms::Atom& at = atoms.Atoms[i];
    lines += "Atom " + vdl::Trimmed(at.Label, vdl::Trim::Both) + "  " + vdl::Padded(at.Chem_Symbol, 2) +
             "  " + Format("(5f9.5)", {at.Coords[0], at.Coords[1], at.Coords[2], at.Biso, at.Occ}) + "\r\n";
    // The anisotropic line comes right after its atom. Its keyword filled to 4 characters, 4
    // blanks and six fields of 12 make 80, well within the 132 that Split_Panel_Lines keeps of a
    // line.
    if (at.Thermal_Kind == "aniso")
      lines += vdl::Padded(Aniso_Keyword(at.ADP_Kind), 4) + "    " +
               Format("(6f12.6)", {at.U[0], at.U[1], at.U[2], at.U[3], at.U[4], at.U[5]}) + "\r\n";
    // Tested after each atom, with the CR LF pairs counted. Exactly 8000 characters still fit.
    if (lines.size() > Max_Atoms_Panel) {
      message = "The atoms of the structure do not fit into the atoms panel (" +
                std::to_string(Max_Atoms_Panel) + " characters)";
      return false;
    }
  }
  // The outputs are set only here, so a refusal leaves the caller's texts as they were. Import
  // relies on this when it passes the texts of the kept state.
  cell_text = text;
  group_text = vdl::Trimmed(group.HM_Symbol, vdl::Trim::Trailing);
  atoms_text = lines;
  return true;
}

bool Split_Panel_Lines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  if (text.size() > Max_Atoms_Panel) return false;
  std::size_t start = 0, breaks = 0;
  // The "<=" lets a text that ends in a line feed take one more turn, whose empty line is then
  // dropped as blank. In "A\n\nB" the turns start at 0, 2 and 3 and give the lines "A" and "B". An
  // empty text gives no lines and is accepted.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    // Line feeds are counted, so blank lines use up the limit although they are not kept: the
    // 400th line feed passes and the 401st fails.
    if (!last && ++breaks > Max_Panel_Lines) return false;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Panel_Line_Length) line.resize(Panel_Line_Length);
    if (!vdl::Used(line).empty()) lines.push_back(line);
    if (last) break;
    start = end + 1;
  }
  // Still needed after the count above: 400 line feeds can separate 401 non-blank lines.
  return lines.size() <= Max_Panel_Lines;
}

bool Panel_To_Structure(const std::string& cell_text, const std::string& group_text,
                        const std::string& atoms_text, vdl::cell::Cell_Type& cell,
                        vdl::symmetry::Space_Group& group, vdl::atoms::Atom_List& atoms,
                        std::string& message) {
  float v[6] = {};
  std::string rest = cell_text;
  // An empty refusal means that the six values were read; otherwise its text goes to the caller as
  // the reason.
  message = vdl::strings::Text_Values_Refusal(rest, {v[0], v[1], v[2], v[3], v[4], v[5]},
                                              "The cell panel (a b c alpha beta gamma)");
  if (!message.empty()) return false;
  vdl::cell::Set_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  // Set_Crystal_Cell reports through the module's error flag, so the flag has to be looked at
  // before the cell is used.
  if (vdl::cell::Err_Cell) {
    message = "Error in the cell panel: " + vdl::cell::Err_Cell_Mess;
    return false;
  }
  vdl::symmetry::Set_SpaceGroup(vdl::Trimmed(group_text, vdl::Trim::Both), group);
  // A blank symbol is refused whatever Set_SpaceGroup made of it, and it gets its own reason, "no
  // symbol".
  if (vdl::symmetry::Err_Symmetry || vdl::Used(group_text).empty()) {
    message = "Error in the space-group panel: " +
              (vdl::Used(group_text).empty() ? std::string("no symbol") : vdl::symmetry::Err_Symmetry_Mess);
    return false;
  }
  std::vector<std::string> lines;
  const bool split = Split_Panel_Lines(atoms_text, lines);
  if (!split) {
    message = "The atoms panel holds more than " + std::to_string(Max_Panel_Lines) + " lines or " +
              std::to_string(Max_Atoms_Panel) + " characters";
    return false;
  }
  for (std::string& line : lines) line = vdl::Trimmed(line, vdl::Trim::Leading);
  // The count of "Atom" lines sizes the list and is also the check on the reading below.
  // Anisotropic lines are not counted.
  const auto count = static_cast<int32_t>(std::count_if(
      lines.begin(), lines.end(), [](const std::string& l) { return Upper_Head(l) == "ATOM"; }));
  vdl::atoms::Atom_List read;
  vdl::atoms::Allocate_Atom_List(count, read);
  // The reader's error state is reset first, so that an earlier failure is not taken for one of
  // this panel.
  sio::Init_Err_Formats();
  sio::Read_VDF_Atom_List(lines, 1, static_cast<int32_t>(lines.size()), read);
  // Each "Atom" line must have become an atom: with three such lines and two atoms read, the panel
  // is refused, not shortened.
  if (sio::Err_Formats || read.N_Atoms != count) {
    message = "Error reading the atoms panel!";
    return false;
  }
  // Copied only after the checks, so a refused panel leaves the caller's atoms unchanged.
  atoms = read;
  return true;
}

bool Write_Paircalc_Job(const std::string& file, const Paircalc_Numbers& numbers, bool neutrons,
                        const std::string* imported, const vdl::cell::Cell_Type& cell,
                        const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms,
                        std::string& message) {
  const int unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // A negative unit means that none is free, and it is tested first so that Open is not called
  // with it.
  if (unit < 0 || records::Open(unit, file, o) != records::Ok) {
    message = "The job file " + file + " cannot be written";
    return false;
  }
  const Paircalc_Numbers& n = numbers;
  records::Write_Record(unit, "PATTERN_1   1.00");
  records::Write_Record(
      unit, imported ? "Title   VDF-file imported from file:" + vdl::Trimmed(*imported, vdl::Trim::Both)
                     : std::string("Title   VDF-file created by Spectrel-2006:"));
  records::Write_Record(unit, "!           Rmin    Rstep     Rmax ");
  // The order in the file is minimum, step, maximum, while Paircalc_Numbers holds the maximum
  // before the step. The heading line above follows the file's order.
  records::Write_Formatted(unit, "(a,3f9.4)", {"PDF_RANGE ", n.rmin, n.rstep, n.rmax});
  records::Write_Formatted(unit, "(a,f9.4)", {"QMAX  ", n.qmax});
  records::Write_Formatted(unit, "(a,f9.4)", {"DAMP  ", n.qdamp});
  records::Write_Formatted(unit, "(a,f9.4)", {"BROAD ", n.qbroad});
  records::Write_Record(unit, std::string("JOBTYPE ") + (neutrons ? "Neutrons" : "X-rays"));
  records::Write_Record(unit, "PHASE_01   1.00");
  sio::Write_VDF(unit, cell, group, atoms);
  // The linear coefficient goes first: 0.1 and 0.2 give "DELTAS   0.1000   0.2000". The line comes
  // after the structure, still within the phase.
  records::Write_Formatted(unit, "(a,2f9.4)", {"DELTAS", n.linear, n.quadratic});
  // The job counts as written only when the close succeeds as well.
  if (records::Close(unit) != records::Ok) {
    message = "The job file " + file + " cannot be written";
    return false;
  }
  return true;
}

namespace {

// One import button of the dialog: its identifier, the filter and title of its chooser, the format
// name given to Read_Crystal_Structure, the message for a file without atoms, and whether the
// chooser is opened with the Dir_Change flag.
struct Import_Kind {
  int button;
  const char* filter;
  const char* title;
  const char* kind;
  const char* no_atoms;
  bool change_folder;
};

// Prepare_Paircalc_VDF finds the row by the button pressed, so each identifier may stand here only
// once.
constexpr Import_Kind Imports[] = {
    {1452, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a VDF file", "CIF",
     "The number of atoms is zero!, Check the CIF file ", false},
    {1681, "Select a VDF file (*.vdf)|*.vdf|", "Import a VDF file", "VDF",
     "The number of atoms is zero!, Check the CIF file ", false},
    {1685, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "PCR",
     "The number of atoms is zero!, Check the PCR file ", false},
    {1686, "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "Import a SHELX file", "SHX",
     "The number of atoms is zero!, Check the SHELX file ", true},
};

// The dialog has to be loaded. The three field numbers are those from which Save reads the panels
// back.
void Show_Panels() {
  Paircalc_State& st = Paircalc();
  kit::WDialogPutString(1709, st.cell_text);
  kit::WDialogPutString(1373, st.group_text);
  kit::WDialogPutString(1687, st.atoms_text);
}

void Import(const Import_Kind& k) {
  Paircalc_State& st = Paircalc();
  std::string name = st.import_file;
  kit::WSelectFile(k.filter, k.change_folder ? kit::Load_Dialog | kit::Dir_Change : kit::Load_Dialog, name,
                   k.title);
  name = vdl::Trimmed(name, vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return;
  st.import_file = name;
  // The file is read into local objects, so one that cannot be read or has no atoms leaves the
  // structure and the panels of the state untouched.
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  sio::Read_Crystal_Structure(name, cell, group, atoms, k.kind);
  if (sio::Err_Formats || atoms.N_Atoms <= 0) {
    // The reader's own message is preferred; the row's text serves when there is no error or the
    // error has no text.
    Error_Box(sio::Err_Formats && !vdl::Used(sio::Err_Formats_Mess).empty() ? sio::Err_Formats_Mess
                                                                            : std::string(k.no_atoms));
    return;
  }
  std::string message;
  if (!Structure_Panels(cell, group, atoms, st.cell_text, st.group_text, st.atoms_text, message)) {
    Error_Box(message);
    return;
  }
  // Taken over only after the panel texts were made, so that the kept structure and the kept texts
  // belong together.
  st.cell = cell;
  st.group = group;
  st.atoms = atoms;
  Show_Panels();
}

// The order must be that of the pointers in Number, since one index serves both: index 1 pairs
// field 1691 with rmax. The identifiers do not rise steadily: index 4 is 1699 for qbroad and index
// 5 is 1697 for qdamp.
constexpr int Number_Fields[8] = {1689, 1691, 1693, 1695, 1699, 1697, 1703, 1705};

// The index must lie in 0 to 7. The pointer leads into n and is good only as long as n lives.
float* Number(Paircalc_Numbers& n, int i) {
  float* all[8] = {&n.rmin, &n.rmax, &n.rstep, &n.qmax, &n.qbroad, &n.qdamp, &n.linear, &n.quadratic};
  return all[i];
}

// Save or Run: the job written from the dialog's fields (false, the dialog
// staying open, when the panels or the file fail).
bool Save(bool imported, std::string& job_file) {
  Paircalc_State& st = Paircalc();
  Paircalc_Numbers numbers;
  kit::WClearError();
  // The fields are read into a local set, so a refused number leaves the numbers of the state
  // alone. The refusal is asked for once, after all eight.
  for (int i = 0; i < 8; ++i) kit::WDialogGetReal(Number_Fields[i], *Number(numbers, i));
  if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
    Error_Box(refused);
    return false;
  }
  const std::string name = vdl::Fit(vdl::Trimmed(Field(1707), vdl::Trim::Both), 132);
  int radiation = 0;
  kit::WDialogGetRadioButton(1700, radiation);
  // The job goes where the run looks for it: the working folder.
  const std::string bare = Bare_Name(name);
  if (bare.empty()) {
    Error_Box("Give the name of the output VDF file");
    return false;
  }
  const std::string cell_text = Field(1709), group_text = Field(1373), atoms_text = Field(1687);
  std::string message;
  vdl::atoms::Atom_List atoms;
  if (!Panel_To_Structure(cell_text, group_text, atoms_text, st.cell, st.group, atoms, message)) {
    Error_Box(message);
    return false;
  }
  // The state is filled before the job is written, so the values typed are kept even when the file
  // cannot be written.
  st.atoms = atoms;
  st.cell_text = cell_text;
  st.group_text = group_text;
  st.atoms_text = atoms_text;
  st.numbers = numbers;
  st.output_name = name;
  // Whatever is not 2 is kept as 1, neutrons, in step with the flag given to Write_Paircalc_Job
  // below.
  st.radiation = radiation == 2 ? 2 : 1;
  if (!Write_Paircalc_Job(bare, numbers, radiation != 2, imported ? &st.import_file : nullptr, st.cell,
                          st.group, st.atoms, message)) {
    Error_Box(message);
    return false;
  }
  job_file = bare;
  return true;
}

}  // namespace

void Prepare_Paircalc_VDF(std::string& job_file, bool& run) {
  Paircalc_State& st = Paircalc();
  // Both results are cleared at the start, so each way out without a written job returns a blank
  // name and false.
  job_file.clear();
  run = false;
  kit::WDialogLoad(en::Dialog_Paircalc);
  // At the first opening the panel texts are blank, so the zeros of the fresh state are not put
  // over the dialog's own starting values.
  if (!vdl::Used(st.cell_text).empty() && !vdl::Used(st.group_text).empty() &&
      !vdl::Used(st.atoms_text).empty()) {
    std::string message;
    if (Structure_Panels(st.cell, st.group, st.atoms, st.cell_text, st.group_text, st.atoms_text, message))
      Show_Panels();
    for (int i = 0; i < 8; ++i) kit::WDialogPutReal(Number_Fields[i], *Number(st.numbers, i), "(f9.4)");
    kit::WDialogPutString(1707, st.output_name);
    if (st.radiation == 1) kit::WDialogPutRadioButton(1700);
    if (st.radiation == 2) kit::WDialogPutRadioButton(1701);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool imported = false;
  for (;;) {
    const int button = detail::Next_Button();
    // 0 is a close request or the end of the messages, and 2 is the Cancel button.
    if (button == 0 || button == 2) break;
    const auto* k = std::find_if(std::begin(Imports), std::end(Imports),
                                 [button](const Import_Kind& i) { return i.button == button; });
    if (k != std::end(Imports)) {
      imported = true;
      Import(*k);
      continue;
    }
    // Both buttons write the job and only 1708 asks for the run. When Save fails, the loop goes on
    // with the dialog open, so the entry can be corrected.
    if ((button == 1706 || button == 1708) && Save(imported, job_file)) {
      run = button == 1708;
      break;
    }
  }
  kit::WDialogUnload(en::Dialog_Paircalc);
}

}  // namespace plotter::launch
