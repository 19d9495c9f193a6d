// The structure-drawing file of a phase (.sch), in the two layouts of the
// drawing programs that read it.
#include <cctype>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

// Writes the drawing file of a phase through one fixed output unit. Write_Struct_Plot_File opens
// it, reads the lattice from the space-group symbol with Lattice_Of, lets First_Layout or
// Second_Layout write the records, and closes it. The layouts and their helpers Line and Cell_Line
// take no unit argument, so they work only between that open and close.
constexpr int Unit = 18;

// The lattice letter of a symbol (the first character that is neither a
// blank nor "-", upper-cased when it names a lattice) and its code: P 1,
// A 2, B 3, C 4, I 5, R 6, F 7, 1 for any other letter.
struct Lattice {
  char Letter = ' ';
  int Code = 1;
};

// "-P 1" gives P with code 1 and "F m -3 m" gives F with code 7. A letter outside the list keeps
// its own case with code 1, and a blank symbol leaves the defaults.
Lattice Lattice_Of(const std::string& symbol) {
  Lattice l;
  for (char c : symbol) {
    if (c == ' ' || c == '-') continue;
    l.Letter = c;
    break;
  }
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(l.Letter)));
  // The order of the letters defines the codes, position plus one, and the switch in First_Layout
  // relies on it.
  const std::string letters = "PABCIRF";
  if (const auto at = letters.find(u); u != ' ' && at != std::string::npos) {
    l.Letter = u;
    l.Code = static_cast<int>(at) + 1;
  }
  return l;
}

void Line(const std::string& text) { records::Write_Record(Unit, text); }

void Cell_Line(int32_t ph) {
  // The cell constants are those of the phase in pattern 1, whatever other patterns hold.
  const auto& c = Phase_Pat(ph, 1).Cell_Constants;
  records::Write_Formatted(Unit, "('CELL ',6f10.4)", {c[0], c[1], c[2], c[3], c[4], c[5]});
}

void First_Layout(int32_t ph, int32_t first_atom, const Lattice& lattice) {
  const Phase_Control& pc = Phase(ph);
  Line("TITL " + vdl::Padded(vdl::Fit(pc.Phase_Name, 70), 70));
  Line("Remark: " + vdl::Padded(vdl::Fit(pc.Spg_Symbol, Spg_Symbol_Length), Spg_Symbol_Length));
  Cell_Line(ph);
  // A phase without atoms gets a blank record where its ATOM lines would stand.
  if (pc.Nat <= 0) Line("");
  for (int32_t i = 1; i <= pc.Nat; ++i) {
    const Atom_Params& a = Atom(first_atom + i);
    records::Write_Formatted(Unit, "('ATOM ',a,1x,3f10.5)",
                             {vdl::Padded(vdl::Fit(a.Atom_Label, Label_Length), Label_Length), a.Value[0],
                              a.Value[1], a.Value[2]});
  }
  for (int32_t k = 1; k <= pc.Nsym; ++k) {
    const vdl::symmetry::Sym_Op& s = pc.Spg.Operators[static_cast<std::size_t>(k - 1)];
    // The twelve items follow the format, one translation and three rotation entries per row: 0.5,
    // -1, 0, 0 in the first row stands for 1/2-x.
    std::vector<records::Item> items;
    for (int r = 0; r < 3; ++r) {
      items.emplace_back(s.Translation[r]);
      for (int c = 0; c < 3; ++c) items.emplace_back(static_cast<int32_t>(s.Rotation[r][c]));
    }
    records::Write_Formatted(Unit, "('SYMM ',3(f12.6,3i4))", items);
  }
  // The inversion is written as 1-X, which is -X moved by one whole cell.
  if (pc.Cen == 2) Line("DUPL  1-X,1-Y,1-Z");
  const char* a = "X, 1/2+Y, 1/2+Z    ";
  const char* b = "1/2+X, Y, 1/2+Z    ";
  const char* c = "1/2+X, 1/2+Y, Z    ";
  auto dupl = [](const char* text) { Line(std::string("DUPL ") + text); };
  // The SYMM lines leave out the lattice translations, which are added here: one for A, B, C and
  // I, two for R, three for F, and none for P or an unknown letter.
  switch (lattice.Code) {
    case 2: dupl(a); break;
    case 3: dupl(b); break;
    case 4: dupl(c); break;
    case 5: dupl("1/2+X, 1/2+Y, 1/2+Z"); break;
    case 6:
      dupl("1/3+X, 2/3+Y, 2/3+Z");
      dupl("2/3+X, 1/3+Y, 1/3+Z");
      break;
    case 7:
      dupl(a);
      dupl(b);
      dupl(c);
      break;
    default: break;
  }
  Line("BOX    0.05  0.05  0.05");
  Line("ADD");
  Line("END");
}

// The element and number parts of a label: one letter and three characters
// when the second character is a digit, two and two when the third is, else
// the first two characters and " 1".
void Split_Label(const std::string& label, std::string& element, std::string& number) {
  // The padding lets the fixed positions be read in short labels. "O1" splits into "O" and "1"
  // with two blanks, "Fe12" into "Fe" and "12", and "Na" into "Na" and " 1".
  const std::string l = vdl::Padded(vdl::Fit(label, Label_Length), Label_Length);
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(l[i])) != 0; };
  if (digit(1)) {
    element = l.substr(0, 1);
    number = l.substr(1, 3);
  } else if (digit(2)) {
    element = l.substr(0, 2);
    number = l.substr(2, 2);
  } else {
    element = l.substr(0, 2);
    number = " 1";
  }
}

void Second_Layout(int32_t ph, int32_t first_atom, const Lattice& lattice) {
  const Phase_Control& pc = Phase(ph);
  Line("TITL " + vdl::Padded(vdl::Fit(pc.Phase_Name, 70), 70) + "   " + std::string(1, lattice.Letter));
  Cell_Line(ph);
  Line("SPGR " + vdl::Padded(vdl::Fit(pc.Spg_Symbol, Spg_Symbol_Length), Spg_Symbol_Length));
  // These records do not depend on the phase. Their END comes before the atoms, which close the
  // file in this layout.
  for (const char* fixed : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20",
                            "OCTA 90 10 2.1 0.1", "TETR 109 10 1.7 0.36", "SHAD -1 ",
                            "BZRR 3.25 !Put here the correct information", "PARA 1 1 1 1 1 1 1 3.3", "END"})
    Line(fixed);
  for (int32_t i = 1; i <= pc.Nat; ++i) {
    const Atom_Params& a = Atom(first_atom + i);
    std::string element, number;
    Split_Label(a.Atom_Label, element, number);
    records::Write_Formatted(Unit, "(a,1x,a,3f10.5)", {element, number, a.Value[0], a.Value[1], a.Value[2]});
  }
}

}  // namespace

bool Write_Struct_Plot_File(int32_t ph) {
  console::Open_Job_Files_Con(15, 1, ph);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(1);
    return false;
  }
  // Copied right after the opening, because the name sits in shared console state and is needed
  // again if the close fails.
  const std::string name = console::Open_File_Name;
  // A zero-based offset: the layouts add their 1-based atom counter to it.
  const int32_t first_atom = First_Atom(ph) - 1;
  const Lattice lattice = Lattice_Of(Phase(ph).Spg_Symbol);
  if (Phase(ph).Jvi == 2)
    Second_Layout(ph, first_atom, lattice);
  else
    First_Layout(ph, first_atom, lattice);
  // The results of the single writes are not looked at, so the close is where a failed write is
  // noticed.
  if (records::Close(Unit) != 0) {
    console::Print_Message_Con(" => Error writing file: " + name);
    return false;
  }
  return true;
}

}  // namespace qd::final_output
