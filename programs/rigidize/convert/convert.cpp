// Rigidize's reading, conversions and rigid-body blocks.
#include "rigidize/convert/convert.hpp"

#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/molecules/conversions.hpp"
#include "vdl/molecules/listings.hpp"
#include "vdl/molecules/readers.hpp"
#include "vdl/molecules/state.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/line_width.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace rigidize::convert {

namespace {

namespace mol = vdl::molecules;
namespace msg = vdl::messages;

// The write's status is dropped here on purpose of brevity at the call sites; Rigidize_Main asks
// Report_Write_Failures once at the end, and a failure there turns the run's status to 1.
void Out(std::string_view line) { (void)records::Write_Record(Output_Unit, line); }
// The span points into the caller's braced list, which lives until the end of the calling
// statement, so the items must be turned into text before this returns.
void Out_Formatted(std::string_view format, std::initializer_list<records::Item> items) {
  Out(records::Formatted_Text(format, std::span<const records::Item>(items.begin(), items.size())));
}
void Say(std::string_view line) { msg::Write_Line(6, line); }
// A free-format line: one blank, then the items.
void Say_List(std::initializer_list<records::Item> items) {
  Say(records::Write_List(std::span<const records::Item>(items.begin(), items.size())));
}

// Cuts the leading blanks and, through Used, the unused end of the text. A text of blanks alone
// gives an empty string, which the callers then match against no keyword.
std::string Left_Trimmed(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(vdl::Used(text.substr(k)));
}

// The conversion into target, noting its failure with the form's code.
template <typename F>
void Convert(F&& f, std::int32_t code, std::string& message) {
  // The error flag is shared by all the conversions, so it is cleared before f runs; otherwise a
  // failure of the form before would be charged to this one. A success leaves Failed_Form and
  // message untouched.
  mol::Init_Err_Molecule();
  f();
  if (mol::Err_Molecule) {
    Failed_Form = code;
    message = mol::Err_Molecule_Mess;
  }
}

// A molecule without a frame: its listings only.
void Without_Frame(std::int32_t i) {
  // Molecules are numbered from 1 in the messages and from 0 in the arrays, here and in
  // With_Frame.
  mol::Molecule& m = Molecules[static_cast<std::size_t>(i - 1)];
  Say_List({" => No XYZ_Frame instruction has been given for molecule #", i});
  Say(" => Molecule #" + std::to_string(i) +
      ": no xyz_frame line (xyz_frame x1 y1 z1 x2 y2 z2 x3 y3 z3); it has no rigid-body blocks");
  // One molecule counted here is enough for Rigidize_Main to end with status 1, although the
  // listings below are still made.
  ++Molecules_Incomplete;
  // The cell decides which way to go: with one, the coordinates are taken as fractional and turned
  // into Cartesian and Z-matrix forms; without one, they are taken as a Z-matrix, whose spherical
  // and Cartesian forms need no cell.
  if (Cell_Read) {
    Say_List({" => Transformation to Z-matrix of molecule #", i});
    mol::Fractional_to_Cartesian(m, Crystal_Cell, &Cartesian_Molecule);
    mol::Fractional_to_Zmatrix(m, Crystal_Cell, &Zmatrix_Molecule);
    Fractional_Molecule = m;
    for (const mol::Molecule* f : {&Fractional_Molecule, &Cartesian_Molecule, &Zmatrix_Molecule})
      mol::Write_Molecule_Info(*f, Output_Unit);
  } else {
    Say_List({" => Transformation from Z-matrix to cartesian of molecule #", i});
    mol::Zmatrix_to_Spherical(m, &Spherical_Molecule);
    mol::Zmatrix_to_Cartesian(m, &Cartesian_Molecule);
    for (const mol::Molecule* f : {&m, &Spherical_Molecule, &Cartesian_Molecule})
      mol::Write_Molecule_Info(*f, Output_Unit);
  }
}

// A molecule with a frame: placed in it, converted, listed and written.
void With_Frame(std::int32_t i) {
  const auto k = static_cast<std::size_t>(i - 1);
  mol::Molecule& m = Molecules[k];
  // The frame needs a cell and three points that span a plane.
  if (!Cell_Read) {
    Say(" => Molecule #" + std::to_string(i) + ": a frame needs the cell of the file; no blocks are written");
    ++Molecules_Incomplete;
    return;
  }
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  // The geometry flag is shared too: cleared here, it tells of this molecule's three points only
  // and not of a degenerate frame met earlier.
  vdl::geometry::Init_Err_Geometry();
  // Fills the three angles and Euler_Matrix from the points, with Cr_Orth_cel taking them from
  // fractional to Cartesian axes. The angles are used only after the flag has been tested.
  vdl::geometry::Get_Orientation_Angles(Xyz_Frame_P1[k], Xyz_Frame_P2[k], Xyz_Frame_P3[k],
                                        Crystal_Cell.Cr_Orth_cel, phi, theta, chi, &Euler_Matrix, "D");
  if (vdl::geometry::Err_Geometry) {
    Say(" => Molecule #" + std::to_string(i) +
        ": the three points of its frame coincide or lie on one line; no blocks are written");
    ++Molecules_Incomplete;
    return;
  }
  Out("");
  Out_Formatted("(a,i2)", {" => INPUT MOLECULE #", i});
  Out("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  Out("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
  Out("");
  Out(" => Euler Matrix (get_euler_from_fract)                      Input Points                      Fractional "
      "to Cartesian");
  const std::array<vdl::molecules::Vec3R, 3> points{Xyz_Frame_P1[k], Xyz_Frame_P2[k], Xyz_Frame_P3[k]};
  // Each printed line holds three groups of three numbers: row r of the Euler matrix, the point r
  // + 1 of the frame, and row r of the fractional to Cartesian matrix.
  for (std::size_t r = 0; r < 3; ++r) {
    const auto& e = Euler_Matrix[r];
    const auto& c = Crystal_Cell.Cr_Orth_cel[r];
    Out_Formatted("(3(10x,3f10.5))",
                  {e[0], e[1], e[2], points[r][0], points[r][1], points[r][2], c[0], c[1], c[2]});
  }
  // From here the molecule itself carries its frame: the angles in the order phi, theta, chi,
  // which Block relies on when it picks them by index, and the third point as centre. This must
  // stand before the conversions and the copies of m below, as they start from this record.
  m.Angles = {phi, theta, chi};
  m.Centre = Xyz_Frame_P3[k];
  // The matrix is built from the same angles just stored, by the molecule's own angle convention,
  // and Has_Matrix marks it as present.
  mol::Get_Matrix_PhiTheChi(m.Angle_Kind, phi, theta, chi, m.Orient_Matrix);
  m.Has_Matrix = true;
  m.In_Crystal = true;
  mol::Write_Molecule_Info(m, Output_Unit);
  // Reset for each molecule, since the code steers which listings and blocks are written below.
  Failed_Form = 0;
  std::string message;
  const vdl::cell::Cell_Type& cell = Crystal_Cell;
  for (mol::Molecule* w : {&Fractional_Molecule, &Spherical_Molecule, &Cartesian_Molecule, &Zmatrix_Molecule})
    mol::Allocate_Molecule_Atoms(*w);
  // The form the molecule was read in is copied as it stands, so it has no failure code in its
  // branch; the other three are computed. For "F", codes 2, 3 and 4 can arise but not 1.
  if (m.Coord_Kind == "F") {
    Fractional_Molecule = m;
    Convert([&] { mol::Fractional_to_Spherical(m, cell, &Spherical_Molecule); }, 2, message);
    // This one starts from Spherical_Molecule and not from m, so it has to follow the conversion
    // above that fills that record.
    Convert([&] { mol::Spherical_to_Cartesian(Spherical_Molecule, &Cartesian_Molecule); }, 3, message);
    Convert([&] { mol::Fractional_to_Zmatrix(m, cell, &Zmatrix_Molecule); }, 4, message);
  } else if (m.Coord_Kind == "C") {
    Cartesian_Molecule = m;
    Convert([&] { mol::Cartesian_to_Spherical(m, &Spherical_Molecule); }, 2, message);
    Convert([&] { mol::Cartesian_to_Fractional(m, cell, &Fractional_Molecule); }, 1, message);
    Convert([&] { mol::Cartesian_to_Zmatrix(m, &Zmatrix_Molecule); }, 4, message);
  } else if (m.Coord_Kind == "S") {
    Spherical_Molecule = m;
    Convert([&] { mol::Spherical_to_Fractional(m, cell, &Fractional_Molecule); }, 1, message);
    Convert([&] { mol::Spherical_to_Cartesian(m, &Cartesian_Molecule); }, 3, message);
    Convert([&] { mol::Spherical_to_ZMatrix(m, &Zmatrix_Molecule); }, 4, message);
  } else if (m.Coord_Kind == "Z") {
    Zmatrix_Molecule = m;
    Convert([&] { mol::Zmatrix_to_Spherical(m, &Spherical_Molecule); }, 2, message);
    Convert([&] { mol::Zmatrix_to_Fractional(m, cell, &Fractional_Molecule); }, 1, message);
    Convert([&] { mol::Zmatrix_to_Cartesian(m, &Cartesian_Molecule); }, 3, message);
  }
  if (Failed_Form != 0) {
    // A failed form makes the molecule incomplete but does not end its treatment: the error goes
    // to the output and the screen, and the other forms are still listed.
    ++Molecules_Incomplete;
    const std::string text(vdl::Used(message));
    Out("");
    Out_Formatted("(a,i2)", {" => ERROR for Molecule #", i});
    Out("   " + text);
    Out("");
    Say("");
    Say(records::Formatted_Text("(a,i2)", {" => ERROR for Molecule #", i}));
    Say("    " + text);
    Say("");
  }
  Out("");
  Out_Formatted("(a,i2)", {" => OUTPUT MOLECULE #", i});
  // With code 0 all four listings are written. With code 4, for example, the spherical, fractional
  // and Cartesian ones are written here and the Z-matrix one is left out, as is its block in the
  // call that follows.
  if (Failed_Form != 2) mol::Write_Molecule_Info(Spherical_Molecule, Output_Unit);
  if (Failed_Form != 1) mol::Write_Molecule_Info(Fractional_Molecule, Output_Unit);
  if (Failed_Form != 3) mol::Write_Molecule_Info(Cartesian_Molecule, Output_Unit);
  if (Failed_Form != 4) mol::Write_Molecule_Info(Zmatrix_Molecule, Output_Unit);
  Write_Rigid_Body_Block(Failed_Form);
}

// The value of atom a of a work record, 0 when the record lacks it (a form
// that failed).
float At(const std::vector<float>& v, std::size_t a) { return a < v.size() ? v[a] : 0.0f; }
// The same rule as At for a whole position: a record too short for atom a gives the default
// vector, so a block keeps its shape instead of reading past the end.
vdl::molecules::Vec3R Coord(const mol::Molecule& m, std::size_t a) {
  return a < m.Atom_Coord.size() ? m.Atom_Coord[a] : vdl::molecules::Vec3R{};
}
// An atom without a label gives an empty text, which Block pads to its full column width; Species
// does likewise.
std::string Label(const mol::Molecule& m, std::size_t a) {
  return a < m.Atom_Label.size() ? m.Atom_Label[a] : "";
}
std::string Species(const mol::Molecule& m, std::size_t a) {
  return a < m.Atom_Species.size() ? m.Atom_Species[a] : "";
}

enum class Block_Kind { Spherical, Cartesian, Zmatrix };

// Writes one block from the work records. Fractional_Molecule gives x, y, z in every kind, while
// the internal coordinates come from the kind's own record. An atom takes four lines: its values,
// a line of zeros, its internal coordinates, and a second line of zeros.
void Block(Block_Kind kind) {
  const bool z = kind == Block_Kind::Zmatrix;
  const mol::Molecule& own = kind == Block_Kind::Spherical   ? Spherical_Molecule
                             : kind == Block_Kind::Cartesian ? Cartesian_Molecule
                                                             : Zmatrix_Molecule;
  // THETA and PHI come from the spherical record for the Cartesian block too; only the Z-matrix
  // block takes them from its own. CHI and the centre are taken from the block's own record.
  const mol::Molecule& angles = z ? Zmatrix_Molecule : Spherical_Molecule;
  const mol::Molecule& f = Fractional_Molecule;
  Out("");
  // The read-back test finds a block by this exact title and expects the first atom four lines
  // below it, after one blank line and two heading lines, so a change of the text or of the number
  // of lines breaks it.
  Out(kind == Block_Kind::Spherical   ? " => Spherical internal coordinates r,the,phi"
      : kind == Block_Kind::Cartesian ? " => Cartesian internal coordinates xc,yc,zc"
                                      : " => Z-matrix type: distance - bond angle - torsion angle");
  Out("");
  Out("!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  Out(z ? "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
        : "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  // Written once per block, as the last number of the first atom's third line, under KIND.
  const std::int32_t kind_code = kind == Block_Kind::Spherical ? 0 : kind == Block_Kind::Cartesian ? 1 : 3;
  // The zero lines are the same for each atom of their sort, so they are made once. The first atom
  // uses the lines of eight and seven zeros, the others those of five and three, five matching x,
  // y, z, B and Occ, and three the internal coordinates.
  const std::string codes8 = records::Formatted_Text("(11x,8f9.2)", {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f});
  const std::string codes7 = records::Formatted_Text("(2x,7f9.2)", {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f});
  const std::string codes5 = records::Formatted_Text("(11x,5f9.2)", {0.f, 0.f, 0.f, 0.f, 0.f});
  const std::string codes3 = records::Formatted_Text("(2x,3f9.2)", {0.f, 0.f, 0.f});
  for (std::int32_t a = 0; a < own.Atom_Count; ++a) {
    const auto k = static_cast<std::size_t>(a);
    const vdl::molecules::Vec3R x = Coord(f, k), c = Coord(own, k);
    // Four columns of label, a blank, four of species and two blanks make 11, the width skipped by
    // "11x" in the zero lines, so each zero stands under its number. The label is fitted to four
    // characters first, as a longer one would push the numbers to the right.
    const std::string head = vdl::Padded(vdl::Fit(Label(own, k), 4), 4) + " " +
                             vdl::Padded(Species(own, k), 4) + "  ";
    // The first atom carries what belongs to the whole body: the angles, the centre and the kind.
    // The later atoms have shorter lines without them.
    if (a == 0) {
      Out(head + records::Formatted_Text("(6f9.5,2f9.3,i3)",
                                         {x[0], x[1], x[2], At(f.Atom_Biso, k), At(f.Atom_Occ, k),
                                          z ? 4.0f : 1.0f, angles.Angles[1], angles.Angles[0], 0}));
      Out(codes8);
      Out(records::Formatted_Text("(2x,f9.5,2f9.3,3f9.5,2f9.3,2i6)",
                                  {c[0], c[1], c[2], own.Centre[0], own.Centre[1], own.Centre[2],
                                   own.Angles[2], 0.0f, 1, kind_code}));
      Out(codes7);
      continue;
    }
    // The five numbers take 45 columns after the head of 11, and either ending below takes 30, so
    // the line is 86 wide. The first atom's line is as wide: 11 + 54 + 18 + 3, which keeps the
    // last column, Spc, aligned.
    const std::string numbers = records::Formatted_Text(
        "(5f9.5)", {x[0], x[1], x[2], At(own.Atom_Biso, k), At(own.Atom_Occ, k)});
    if (z) {
      // The three links of a Z-matrix atom go under Connectiv; a record without links for this
      // atom gives the default vector. The other kinds write three zeros there.
      const vdl::molecules::Vec3I l = k < own.Atom_Links.size() ? own.Atom_Links[k] : vdl::molecules::Vec3I{};
      Out(head + numbers + records::Formatted_Text("(8x,3i4,7x,i3)", {l[0], l[1], l[2], 0}));
    } else {
      Out(head + numbers + std::string(20, ' ') + " 0 0 0 " + records::Formatted_Text("(i3)", {0}));
    }
    Out(codes5);
    Out(records::Formatted_Text("(2x,f9.5,2f9.3)", {c[0], c[1], c[2]}));
    Out(codes3);
  }
}

}  // namespace

std::string Output_Name(const std::string& input, const std::string& output) {
  // The name without its last extension, in its own folder: the output
  // goes beside the input, or where it is named: ./mol.vdf gives
  // ./mol.tpcr, a.b.c gives a.b.tpcr, data.old/mol data.old/mol.tpcr.
  const std::string out = vdl::Used(output).empty() ? input : std::string(vdl::Used(output));
  return vdl::strings::Without_Extension(out) + ".tpcr";
}

// The code is only read here, though it is taken by reference. Code 1, the fractional form, has no
// block of its own, so it leaves none out.
void Write_Rigid_Body_Block(std::int32_t& failed_form) {
  if (failed_form != 2) Block(Block_Kind::Spherical);
  if (failed_form != 3) Block(Block_Kind::Cartesian);
  if (failed_form != 4) Block(Block_Kind::Zmatrix);
}

// The output unit must be open and Read_Molecules done, as the count, the frame flags and the
// points come from there. The cell is listed once, ahead of the molecules, which keep the order of
// the file.
void Convert_Molecules() {
  if (Cell_Read) vdl::cell::Write_Crystal_Cell(Crystal_Cell, Output_Unit);
  for (std::int32_t i = 1; i <= N_Molecules; ++i) {
    if (Xyz_Frame_Given[static_cast<std::size_t>(i - 1)]) {
      With_Frame(i);
    } else {
      Without_Frame(i);
    }
  }
}

// The molecules of the input file, with their frames: false (the run's
// status 1) when a molecule block does not read, named with its line.
bool Read_Molecules(const std::string& input) {
  std::int32_t lines_before = 0;  // the lines of the file read so far
  for (std::int32_t n = 1;; ++n) {
    // Reached when ten molecules have been read. The rest of the file is searched for one more
    // opening line, so the notice appears only if a molecule is really left out. The notice spells
    // out the 10, so it has to change along with Max_Molecules.
    if (n > Max_Molecules) {
      N_Molecules = Max_Molecules;
      std::string rest;
      while (records::Read_Record(Input_Unit, rest) == records::Ok) {
        const std::string l = vdl::strings::Lower_Copy(Left_Trimmed(rest));
        if (l.rfind("mole", 0) == 0) {
          Say(" => Only the first 10 molecules of " + input + " are converted");
          break;
        }
      }
      break;
    }
    const auto k = static_cast<std::size_t>(n - 1);
    std::int32_t block_lines = 0;
    mol::Read_Molecule_From_Unit(Input_Unit, Molecules[k], &block_lines);
    // The count of lines has to follow each way the file is read, by the block reader and by the
    // loop below, because the messages name the line from it.
    lines_before += block_lines;
    if (mol::Err_Molecule) {
      const std::string mess(vdl::Used(mol::Err_Molecule_Mess));
      // The end of the file after the last molecule ends the reading; any
      // other failure is the file's line that the block could not take.
      if (mess.rfind("Molecule not found", 0) != 0) {
        Say("  Error in read_molecule: " + mess + " (" + input + ", line " + std::to_string(lines_before) +
            ")");
        records::Close_All();
        return false;
      }
      // Without any molecule the end of the file is worth a message; after the first it is the
      // normal end. N_Molecules then becomes 0 and the function still returns true, leaving it to
      // Rigidize_Main to stop.
      if (n == 1) Say("  Error in read_molecule: " + mess);
      N_Molecules = n - 1;
      break;
    }
    std::string line;
    int status = records::Ok;
    // Looks past the block for its frame line. The search ends at the frame, at the next
    // molecule's opening line, or where reading stops; in the last two cases the frame flag stays
    // false and Without_Frame takes the molecule.
    while ((status = records::Read_Record(Input_Unit, line)) == records::Ok) {
      ++lines_before;
      const std::string left = Left_Trimmed(vdl::strings::Free_Format_Line(line));
      // Keywords are compared in lower case, while left keeps the user's spelling for the values
      // and the messages.
      const std::string lower = vdl::strings::Lower_Copy(left);
      if (lower.rfind("xyz_frame", 0) == 0) {
        std::array<float, 9> v{};
        // Nine is the length of the keyword. A line with the keyword alone leaves an empty text,
        // which cannot give the nine numbers and is refused below.
        const std::string numbers = left.size() > 9 ? left.substr(9) : std::string();
        const vdl::strings::Values_Read frame = vdl::strings::Read_Line_Values(
            numbers, {records::Target(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
        // A tenth value is refused like a missing one. From "xyz_frame 0 0 0 1 0 0 0 1 0" the
        // points are (0,0,0), (1,0,0) and (0,1,0).
        if (frame.status == records::Ok && frame.extra == 0) {
          Xyz_Frame_P1[k] = {v[0], v[1], v[2]};
          Xyz_Frame_P2[k] = {v[3], v[4], v[5]};
          Xyz_Frame_P3[k] = {v[6], v[7], v[8]};
          Xyz_Frame_Given[k] = true;
          break;
        }
        // A value of the frame that does not read stops the run, named with
        // its file, line and field, before anything is written.
        Say(" => Molecule #" + std::to_string(n) + ": its xyz_frame line needs nine numbers: " + left +
            " (line " + std::to_string(lines_before) + ")");
        for (const std::string& l :
             vdl::strings::Values_Message(input, lines_before, left, 9, frame, "xyz_frame", 9))
          Say(l);
        records::Close_All();
        return false;
      }
      if (lower.rfind("mole", 0) == 0) {
        // The line opens the next molecule, so it is handed back for the block reader to find and
        // its count is taken back too; without both, that molecule would be lost or its lines
        // counted one too high.
        --lines_before;
        (void)records::Backspace(Input_Unit);
        break;
      }
    }
    if (status == records::Err_Long_Record) {
      // The record that was too long is not counted by the loop, which adds only after a good
      // reading, hence the 1 added here.
      Say(vdl::strings::Long_Line_Message(input, lines_before + 1));
      records::Close_All();
      return false;
    }
  }
  return true;
}

// The reader does not consult this table; it tests its own lower-case beginnings where it needs
// them, so a new keyword goes in both places. The keywords test also compares the table with the
// program's page. The array is static, which keeps the returned span valid.
std::span<const std::string_view> Input_Keywords() {
  static constexpr std::string_view Keywords[] = {"CELL", "MOLE", "XYZ_FRAME"};
  return Keywords;
}

// Reads the input twice, first for the molecules with their frames and then for the cell, and
// opens the output only after both. Returns 0 when the cell was read, every molecule has its
// complete blocks and the output was written, otherwise 1.
int Rigidize_Main(const std::vector<std::string>& args) {
  std::string input, output;
  bool refused = false;
  if (args.empty()) {
    input = Left_Trimmed(msg::Ask(" =>  Input Data File (.vdf ): "));
    output = Left_Trimmed(msg::Ask(" => Output Data File (.tpcr): "));
  } else if (args.size() <= 2) {
    input = args[0];
    if (args.size() == 2) output = args[1];
  } else {
    refused = true;
  }
  // A blank name or too many arguments skip the reading altogether; N_Molecules is then still 0
  // and the run ends at the test for no molecule.
  refused = refused || vdl::Used(input).empty();
  // The state lives in the namespace and outlasts a call, so the counts and flags are reset before
  // anything is read. The frame flags matter most: the reader sets them but does not clear them.
  N_Molecules = 0;
  Cell_Read = false;
  Xyz_Frame_Given = {};
  Molecules_Incomplete = 0;
  if (!refused) {
    // Done before the output name is made and the file is opened: mol is read as mol.vdf and gives
    // mol.tpcr, while a name that has an extension is left alone.
    if (vdl::strings::Split_File_Name(input).extension.empty()) input += ".vdf";
    output = Output_Name(input, output);
    records::Open_Options in;
    in.status = records::Open_Status::Old;
    in.action = records::Open_Action::Read;
    if (records::Open(Input_Unit, input, in) != records::Ok) {
      msg::Error_Message_Con("The input file " + input + " cannot be opened");
      return 1;
    }
    if (!Read_Molecules(input)) return 1;
    // Reading normally ends with the molecule reader's error set, at the end of the file, so it is
    // cleared before the second pass.
    mol::Init_Err_Molecule();
    (void)records::Rewind(Input_Unit);
    std::string line;
    std::int32_t line_number = 0;
    bool cell_refused = false;
    int status = records::Ok;
    // The lines are kept together so that repeated keywords can be looked for before any value is
    // taken. Entry k is line k + 1 of the file, blank lines included.
    std::vector<std::string> lines;
    while ((status = records::Read_Record(Input_Unit, line)) == records::Ok)
      lines.push_back(Left_Trimmed(vdl::strings::Free_Format_Line(line)));
    // Gives the keyword a line stands for, or an empty text for any other line; the three letters
    // in any case are enough.
    const auto cell_key = [](const std::string& left) {
      return vdl::strings::Lower_Copy(left).rfind("cel", 0) == 0 ? std::string("CELL") : std::string();
    };
    // The cell stands once, and each molecule's frame once in its block: a
    // second line would replace the first or be passed over.
    const auto frame_key = [](const std::string& left) {
      return vdl::strings::Lower_Copy(left).rfind("xyz_frame", 0) == 0 ? std::string("XYZ_FRAME")
                                                                       : std::string();
    };
    const auto opens_molecule = [](const std::string& left) {
      return vdl::strings::Lower_Copy(left).rfind("mole", 0) == 0;
    };
    std::string twice = vdl::strings::Repeated_Keyword(input, lines, {cell_key});
    // The cell is looked for over the whole file; the frame is checked with opens_molecule, which
    // marks where a new molecule starts and a frame may come again. This second check runs only if
    // the first found nothing, so one message is given.
    if (twice.empty()) twice = vdl::strings::Repeated_Keyword(input, lines, {frame_key, opens_molecule});
    if (!twice.empty()) {
      Say(twice);
      cell_refused = true;
    }
    for (std::size_t k = 0; !cell_refused && k < lines.size(); ++k) {
      // Counted before the test that skips other lines, so it stays the line's number in the file.
      ++line_number;
      const std::string& left = lines[k];
      if (cell_key(left).empty()) continue;
      std::array<float, 6> c{};
      // Four characters are dropped whichever way the keyword is written: "CELL 10 ..." loses the
      // word and "cel 10 ..." the word and its blank, leaving the same six numbers.
      const std::string numbers = left.size() > 4 ? left.substr(4) : std::string();
      const vdl::strings::Values_Read read = vdl::strings::Read_Line_Values(
          numbers, {records::Target(c[0]), c[1], c[2], c[3], c[4], c[5]});
      if (read.status != records::Ok || read.extra > 0) {
        for (const std::string& l :
             vdl::strings::Values_Message(input, line_number, left, 4, read, "CELL", 6))
          Say(l);
        cell_refused = true;
        break;
      }
      vdl::cell::Init_Err_Cell();
      vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, Crystal_Cell, "A");
      if (vdl::cell::Err_Cell) {
        // No cell: the value at fault named with its line, nothing written.
        std::array<std::string, 6> written;
        for (std::size_t j = 0; j < written.size(); ++j)
          written[j] = vdl::strings::Failed_Word(numbers, static_cast<std::int32_t>(j));
        const std::string fault = vdl::cell::Cell_Fault_Text({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, written);
        // The text naming the faulty value is preferred; when there is none, the message of the
        // cell routine is used instead.
        Say(" => " + input + ", line " + std::to_string(line_number) + ": the CELL values make no cell: " +
            (fault.empty() ? vdl::Trimmed(vdl::Used(vdl::cell::Err_Cell_Mess), vdl::Trim::Both) : fault));
        cell_refused = true;
        break;
      }
      // Set only once the cell has been accepted, since With_Frame and Without_Frame take it as
      // leave to use Crystal_Cell.
      Cell_Read = true;
    }
    (void)records::Close(Input_Unit);
    // The status is the one that ended the reading of the lines above. The lines kept are those
    // before the long one, so its number is their count plus 1.
    if (status == records::Err_Long_Record) {
      Say(vdl::strings::Long_Line_Message(input, static_cast<std::int32_t>(lines.size()) + 1));
      cell_refused = true;
    }
    if (cell_refused) {
      records::Close_All();
      return 1;
    }
  }
  if (N_Molecules == 0) {
    Say(records::Write_List({" => No molecule is loaded!... program interrupted!"}));
    records::Close_All();
    return 1;
  }
  // The run goes on without a cell: molecules with no frame are still converted from their
  // Z-matrix, those with one are reported as incomplete, and the status is 1 at the end.
  if (!Cell_Read) Say(" => No cell given! ... program interrupted!");
  // The output is opened once its input is read: a run that stops on its
  // input leaves an earlier output as it was.
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Output_Unit, output, o) != records::Ok) {
    msg::Error_Message_Con("The output file " + output +
                           " cannot be created: " + records::Open_Failure_Reason());
    return 1;
  }
  static constexpr std::string_view Banner[] = {
      "  ----------------------------------------------------------------------",
      "  PROGRAM RIGIDIZE: Conversion of molecules to rigid bodies for Quandrel",
      "  ----------------------------------------------------------------------",
      "                  (TMV -- ORX version: December 2004)",
      "                  ",
  };
  for (std::string_view l : Banner) Out(l);
  Out("  Information about the unit cell and reference frames: ");
  for (std::string_view l : Banner) Say(l);
  Say(records::Formatted_Text("(a,i2)", {" => Number of molecules read: ", N_Molecules}));
  for (std::int32_t i = 1; i <= N_Molecules; ++i) {
    const mol::Molecule& m = Molecules[static_cast<std::size_t>(i - 1)];
    Say(records::Formatted_Text("(a,i2,2a)",
                                {"        Name of molecule #", i, ": ", std::string(vdl::Used(m.Mol_Name))}));
    Say("        Type of coordinates : " + m.Coord_Kind);
  }
  Convert_Molecules();
  if (!Cell_Read || Molecules_Incomplete > 0) {
    // The run did not do all it was asked: it replaces no result (an
    // earlier output stays as it was).
    if (Molecules_Incomplete > 0)
      Say(" => " + std::to_string(Molecules_Incomplete) + " of the " + std::to_string(N_Molecules) +
          " molecules have no complete rigid-body blocks: " + std::string(vdl::Used(output)) +
          " is not written");
    if (!Cell_Read) Say(" => No cell given! ... program interrupted!");
    return 1;
  }
  // Every output closed first: a file that could not be written is no
  // normal end.
  if (msg::Report_Write_Failures(0) != 0) return 1;
  Say(" => Program finished ... see output file: " + std::string(vdl::Used(output)));
  return 0;
}

}  // namespace rigidize::convert
