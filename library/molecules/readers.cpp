/*
 * Reads molecule blocks and free atom lists from a unit or, for molecules, from lines in memory.
 * The two molecule readers wrap their input in a Source and share Read_Block, which finds the
 * header, sizes the record, reads the placement of a MOLEX block and then the atoms one by one.
 * The free atoms have a loop of their own over a similar line function. Failures are recorded
 * through Set_Err_Molecule and end the read at once, so the output may be partly filled; the error
 * state is reset at the start of each read.
 */
#include "vdl/molecules/readers.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/molecules/conversions.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::molecules {

namespace {

using vdl::strings::GETNUM;
using vdl::strings::Upper_Copy;

// Only blanks are stripped; a text of nothing but blanks becomes empty.
std::string Without_Leading_Blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

// The text before its comment, which begins at the first "!" (glued to a
// value or not).
std::string Without_Comment(const std::string& s) {
  // The min covers a comment start that lies beyond the text, in which case the whole text is
  // kept.
  return vdl::Trimmed(s.substr(0, std::min(vdl::strings::Comment_Start(s, "!"), s.size())),
                      vdl::Trim::Trailing);
}

// Looks at the first character only, so leading blanks must be gone before the call.
bool Is_Comment(const std::string& s) { return !s.empty() && s[0] == '!'; }

// The numbers of a text, read as GETNUM reads them into ten values; bad is
// the first word that is no number (empty when every word is one).
struct Numbers {
  std::array<float, 10> r{};
  std::array<int32_t, 10> i{};
  int32_t n = 0;
  std::string bad;
  // A failure leaves bad non-empty in every case: when no word can be named it becomes a single
  // blank. Callers can therefore test bad.empty() alone.
  explicit Numbers(std::string_view text) {
    if (vdl::strings::GETNUM_Failure(text, r, i, n).empty()) return;
    bad = vdl::strings::Failed_Word(text, n);
    if (bad.empty()) bad = " ";
  }
  // The failure of a line whose word is no number, naming it.
  bool Refused(std::string_view message, std::string_view name) const {
    // Trimming turns the single-blank fallback into an empty word in the message. The result is
    // false throughout, so a caller can return it directly.
    const std::string word = vdl::Trimmed(bad, vdl::Trim::Both);
    Set_Err_Molecule(std::string(message) + std::string(name) + ": '" + word + "' " +
                     (records::Past_Input_Reals(word) ? records::Too_Large_Number : "is not a number"));
    return false;
  }
};

// Where the lines of a block come from, already without leading blanks and
// cut to their length; next returns false at the end.
struct Source {
  std::function<bool(std::string&)> next;
  // Selects the wording of the header errors and turns off the torsion wrapping in Read_Atom.
  bool from_lines = false;
};

// The next line that is not a comment, with its comment removed (raw, when
// given, the line as written).
bool Next_Data(Source& src, std::string& line, std::string* raw = nullptr) {
  // Comment lines are skipped but blank ones are not: they come back empty and are left to the
  // caller to judge.
  do {
    if (!src.next(line)) return false;
  } while (Is_Comment(line));
  // Taken before the comment is removed, because Read_Atom searches the comment for values glued
  // to its mark.
  if (raw) *raw = line;
  line = Without_Comment(line);
  return true;
}

constexpr std::string_view Mess_Info = "Error reading Molecule information! ";
constexpr std::string_view Mess_Place = "Error reading the position and angles of the molecule: ";

// Returns false so that a failing step can record its message and leave in one statement.
bool Fail(std::string_view message, std::string_view name = {}) {
  Set_Err_Molecule(std::string(message) + std::string(name));
  return false;
}

// Reads n numbers exactly from the next data line into values (in order).
bool Read_Exactly(Source& src, int32_t n, float* values, std::string_view message, const std::string& name) {
  // values needs room for n floats, and n can be at most 10, the size of Numbers. A line with more
  // or fewer numbers is refused, and values is written only after all checks have passed.
  std::string line;
  if (!Next_Data(src, line)) return Fail(Mess_Info);
  const Numbers v(line);
  if (!v.bad.empty()) return v.Refused(message, name);
  if (v.n != n) return Fail(message, name);
  std::copy(v.r.begin(), v.r.begin() + n, values);
  return true;
}

// The placement and tensor lines of a MOLEX block.
bool Read_Placement(Source& src, Molecule& mol) {
  // Expects, in order, the line of centre, angles, angle kind and tensor flags, the line of their
  // codes, and then a value line and a code line for each flagged tensor. Comment lines may stand
  // between them.
  const std::string& name = mol.Mol_Name;
  std::string line;
  if (!Next_Data(src, line)) return Fail(Mess_Info);
  std::array<std::string, 10> w;
  int32_t count = 0;
  vdl::strings::Split_Words(line, w, count, 20);
  // Three centre coordinates, three angles, the angle kind and the tensor flags, as in "0.5 0 0 90
  // 0 45 E TLS". The flags word is required even without tensors; a word such as "N" then marks
  // none.
  if (count != 8) return Fail(Mess_Place, name);
  // The words are joined again in threes so that centre and angles are each checked to be exactly
  // three numbers.
  const Numbers centre(w[0] + " " + w[1] + " " + w[2]);
  if (!centre.bad.empty()) return centre.Refused(Mess_Place, name);
  if (centre.n != 3) return Fail(Mess_Place, name);
  std::copy(centre.r.begin(), centre.r.begin() + 3, mol.Centre.begin());
  const Numbers angles(w[3] + " " + w[4] + " " + w[5]);
  if (!angles.bad.empty()) return angles.Refused(Mess_Place, name);
  if (angles.n != 3) return Fail(Mess_Place, name);
  std::copy(angles.r.begin(), angles.r.begin() + 3, mol.Angles.begin());
  // Only the first letter is kept, so "euler" gives "E".
  mol.Angle_Kind = Upper_Copy(w[6].substr(0, 1));
  mol.Tensor_Flags = vdl::Trimmed(Upper_Copy(w[7].substr(0, 3)), vdl::Trim::Trailing);

  std::array<float, 6> codes{};
  // One line holds all six codes: the first three belong to the centre, the last three to the
  // angles.
  if (!Read_Exactly(src, 6, codes.data(), Mess_Place, name)) return false;
  std::copy(codes.begin(), codes.begin() + 3, mol.Centre_Codes.begin());
  std::copy(codes.begin() + 3, codes.end(), mol.Angles_Codes.begin());
  mol.In_Crystal = true;
  // Every kind but "E" becomes "P". This must precede the matrix call, which receives the kind.
  if (mol.Angle_Kind != "E") mol.Angle_Kind = "P";
  Get_Matrix_PhiTheChi(mol.Angle_Kind, mol.Angles[0], mol.Angles[1], mol.Angles[2], mol.Orient_Matrix);
  mol.Has_Matrix = true;

  // The position decides: "TS" marks T alone, because S is looked for at index 2.
  const auto flag = [&mol](std::size_t k, char c) {
    return mol.Tensor_Flags.size() > k && mol.Tensor_Flags[k] == c;
  };
  // The short-circuit keeps the order of the input: the codes line is read only once the values
  // line has been accepted.
  if (flag(0, 'T') &&
      (!Read_Exactly(src, 6, mol.T_Tensor.data(), "Error reading the tensor T of the molecule: ", name) ||
       !Read_Exactly(src, 6, mol.T_Codes.data(),
                     "Error reading the codes of tensor T of the molecule: ", name)))
    return false;
  if (flag(1, 'L') &&
      (!Read_Exactly(src, 6, mol.L_Tensor.data(), "Error reading the tensor L of the molecule: ", name) ||
       !Read_Exactly(src, 6, mol.L_Codes.data(),
                     "Error reading the codes of the tensor L of the molecule: ", name)))
    return false;
  if (flag(2, 'S')) {
    std::array<float, 9> s{}, c{};
    if (!Read_Exactly(src, 9, s.data(), "Error reading the tensor S of the molecule: ", name) ||
        !Read_Exactly(src, 9, c.data(), "Error reading the code of tensor S of the molecule: ", name))
      return false;
    // The nine numbers run along the rows: k = 5 goes to [1][2], which is S23.
    for (std::size_t k = 0; k < 9; ++k) {
      mol.S_Tensor[k / 3][k % 3] = s[k];
      mol.S_Codes[k / 3][k % 3] = c[k];
    }
  }
  return true;
}

// Atom i (0-based) of the block.
bool Read_Atom(Source& src, Molecule& mol, std::size_t i) {
  // Takes the line apart from both ends: label and species are cut from the front, an optional
  // VARY from the back, and what remains must be numbers.
  const std::string& name = mol.Mol_Name;
  std::string line, raw;
  // raw keeps the trailing comment for the check on missing values further down.
  if (!Next_Data(src, line, &raw)) return Fail(Mess_Info);
  // A blank line among the atoms would be an atom of no name at the
  // origin, and the last atom of the block would be lost.
  if (line.empty())
    return Fail("Error reading the atoms in the molecule: " + name + ": a blank line stands where atom " +
                std::to_string(i + 1) + " of " + std::to_string(mol.Atom_Count) + " is expected");
  vdl::strings::Cut_First_Word(line, nullptr, &mol.Atom_Label[i], nullptr, Atom_Label_Length);
  vdl::strings::Cut_First_Word(line, nullptr, &mol.Atom_Species[i], nullptr, Atom_Species_Length);
  // An atom given twice would stand for another, the last one lost.
  for (std::size_t k = 0; k < i; ++k)
    if (mol.Atom_Label[k] == mol.Atom_Label[i])
      return Fail("Error reading the atoms in the molecule: " + name + ": the label '" + mol.Atom_Label[i] +
                  "' stands twice (atom " + std::to_string(k + 1) + " gives it already)");
  // VARY announces that a line of refinement codes follows this atom.
  bool vary = false;
  if (!line.empty()) {
    // The end of the line was trimmed with its comment, so the text after the last blank is the
    // last word. Only its beginning is compared, in either case.
    const std::size_t blank = line.find_last_of(' ');
    const std::string last = blank == std::string::npos ? line : line.substr(blank + 1);
    if (Upper_Copy(last).rfind("VARY", 0) == 0) {
      if (blank == std::string::npos) return Fail("Error reading Molecule information (II)! ");
      // The word has to go before the numbers are read, or it would be refused as a word that is
      // no number.
      line = vdl::Trimmed(line.substr(0, blank), vdl::Trim::Trailing);
      vary = true;
    }
  }
  const Numbers v(line);
  if (!v.bad.empty()) return v.Refused("Error reading the atoms in the molecule: ", name);
  // At most x, y, z, three links, Biso and occupancy.
  if (v.n > 8) return Fail("Error reading the atoms in the molecule: ", name);
  // Values after a comment mark glued to one are not read: the line says
  // so rather than leave them 0.
  for (int k = 0; k < 2; ++k) vdl::strings::Cut_First_Word(raw);
  if (v.n < 8 && vdl::strings::Values_After_Glued_Comment(raw, "!")) {
    constexpr std::array<std::string_view, 8> Fields = {"x", "y", "z", "N1", "N2", "N3", "Biso", "Occ"};
    return Fail("Error reading the atoms in the molecule: " + name + ": atom " + mol.Atom_Label[i] + ": " +
                vdl::strings::Missing_Value(raw, Fields, v.n, "!"));
  }
  Vec3R& x = mol.Atom_Coord[i];
  // Numbers left off the end take defaults. "C1 C 0.1 0.2 0.3" gives v.n = 3, hence links 0 0 0,
  // Biso 0.5 and occupancy 1.
  for (int k = 0; k < 3; ++k)
    x[static_cast<std::size_t>(k)] = k < v.n ? v.r[static_cast<std::size_t>(k)] : 0.0f;
  Vec3I links{};
  for (int k = 0; k < 3; ++k)
    links[static_cast<std::size_t>(k)] = 3 + k < v.n ? v.i[static_cast<std::size_t>(3 + k)] : 0;
  mol.Atom_Biso[i] = v.n >= 7 ? v.r[6] : 0.5f;
  mol.Atom_Occ[i] = v.n >= 8 ? v.r[7] : 1.0f;

  // Links use the 1-based numbering, and one that reaches the atom's own number is wrong. Atom 3
  // also needs its first two links and later atoms all three: links 4 3 0 are wrong for atom 5,
  // while 2 1 0 are accepted for atom 3.
  const auto number = static_cast<int32_t>(i + 1);
  const bool wrong = std::any_of(links.begin(), links.end(), [number](int32_t l) { return l >= number; }) ||
                     (number == 3 && (links[0] == 0 || links[1] == 0)) ||
                     (number > 3 && std::find(links.begin(), links.end(), 0) != links.end());
  mol.Atom_Links[i] = links;
  if (mol.Coord_Kind == "Z") {
    // The second atom can only refer to the first, so links left at zero are completed. The test
    // above lets atom 2 pass with zeros.
    if (number == 2 && links == Vec3I{0, 0, 0}) mol.Atom_Links[i][0] = 1;
    // Brings the torsion angle of a unit's Z-matrix towards -180 to 180 by one turn at most: 270
    // becomes -90. Lines in memory keep the angle as given.
    if (!src.from_lines) {
      if (x[2] > 180.0f) x[2] -= 360.0f;
      if (x[2] < -180.0f) x[2] += 360.0f;
    }
    // A Z-matrix cannot be placed without its references, so bad links end the read.
    if (wrong) return Fail("The Z-matrix connectivity is wrong: ", line);
  } else if (wrong) {
    // The other kinds have positions without links, so the read goes on and only the flag, set
    // before the first atom, is cleared.
    mol.Links_Valid = false;
  }

  // Without VARY the codes keep the zeros that the sizing gave them.
  if (!vary) return true;
  const std::string codes_message = "Error reading the refinement codes of atoms in the molecule: ";
  if (!Next_Data(src, line)) return Fail(codes_message, name);
  const Numbers c(line);
  if (!c.bad.empty()) return c.Refused(codes_message, name);
  // Three codes are for the coordinates; five add Biso and occupancy. Four would leave it open
  // which of the two is meant.
  if (c.n != 3 && c.n != 5) return Fail(codes_message, name);
  std::copy(c.r.begin(), c.r.begin() + 3, mol.Atom_Coord_Codes[i].begin());
  if (c.n == 5) {
    mol.Atom_Biso_Code[i] = c.r[3];
    mol.Atom_Occ_Code[i] = c.r[4];
  }
  return true;
}

// Reads one block, from the next header line to its last atom, and leaves the source just after
// it. Success is seen from the error state, since nothing is returned.
void Read_Block(Source& src, Molecule& mol) {
  mol = Molecule{};
  Init_Err_Molecule();
  std::string line;
  // Passes over lines until one begins with MOLE in either case, so text before the block does no
  // harm.
  for (;;) {
    if (!src.next(line)) {
      Fail(src.from_lines ? "Not found Molecule" : "Molecule not found in file! ");
      return;
    }
    if (Upper_Copy(line.substr(0, 4)) == "MOLE") break;
  }
  // The fifth letter decides: "MOLECULE" opens a plain block, "MOLEX" one with placement lines.
  const bool extended = Upper_Copy(line.substr(0, 5)) == "MOLEX";
  // This copy keeps the comment, which Missing_Value needs to see; line loses it on the next step.
  std::string values = line;
  vdl::strings::Cut_First_Word(values);
  line = Without_Comment(line);
  std::array<std::string, 10> w;
  int32_t count = 0;
  vdl::strings::Split_Words(line, w, count, 20);
  if (count != 4) {
    // The first word missing is named, with a comment mark glued to the
    // word before it.
    constexpr std::array<std::string_view, 3> Fields = {"N_Atoms", "Molecule_Name", "Coordinates_Type"};
    Fail(std::string(src.from_lines
                         ? "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "
                         : "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in "
                           "file! ") +
         (count < 4 ? vdl::strings::Missing_Value(values, Fields, std::max(count - 1, 0), "!")
                    : std::string()));
    return;
  }
  const Numbers n(w[1]);
  // Requires one whole number from 1 to Max_Block_Atoms. A count of 2.5 is refused because its
  // real and integer readings differ.
  if (n.n != 1 || n.r[0] != static_cast<float>(n.i[0]) || n.i[0] < 1 || n.i[0] > Max_Block_Atoms) {
    Fail("Error reading the number of atoms in a molecule, '" + w[1] + "': ", line);
    return;
  }
  // Allocation resets the whole record, so name and kind have to be set after it.
  Allocate_Molecule_Atoms(mol, n.i[0]);
  mol.Mol_Name = w[2];
  // Only the first letter counts, so "cart" selects C.
  const char kind = w[3].empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(w[3][0])));
  if (std::string_view("CFSZ").find(kind) == std::string_view::npos) {
    Fail("Coordinates Type for Molecule Unknown! ");
    return;
  }
  mol.Coord_Kind = std::string(1, kind);
  if (extended && !Read_Placement(src, mol)) return;
  // Starts true and is cleared by Read_Atom at the first atom with wrong links; nothing sets it
  // again during the block.
  mol.Links_Valid = true;
  for (std::size_t i = 0; i < static_cast<std::size_t>(mol.Atom_Count); ++i)
    if (!Read_Atom(src, mol, i)) return;
}

}  // namespace

void Read_Molecule_From_Unit(int unit, Molecule& mol, int32_t* lines_read) {
  Source src;
  int32_t read = 0;
  bool too_long = false;
  // read and too_long are captured by reference and outlive src, which is local to this function.
  // Recording the status apart from the false return is what tells an overlong record from the end
  // of input.
  src.next = [unit, &read, &too_long](std::string& line) {
    std::string record;
    const int status = records::Read_Record(unit, record);
    too_long = status == records::Err_Long_Record;
    if (status != records::Ok) return false;
    ++read;
    line = Without_Leading_Blanks(vdl::strings::Free_Format_Line(record));
    return true;
  };
  Read_Block(src, mol);
  // A line too long ends no block: it is refused, never taken for the end.
  if (too_long) Fail("The " + records::Long_Line_Reason(read + 1));
  // The refused record counts as read: four good records and then one too long give 5.
  if (lines_read) *lines_read = read + (too_long ? 1 : 0);
}

void Read_Molecule_From_Lines(std::span<const std::string> lines, int32_t& current, int32_t last,
                              Molecule& mol) {
  const auto end = static_cast<int32_t>(
      std::min<std::size_t>(lines.size(), static_cast<std::size_t>(INT32_MAX)));
  // Steps back by one because the line function advances before it reads; values below 1 start at
  // the first line.
  current = std::max(current, 1) - 1;
  Source src;
  src.from_lines = true;
  src.next = [&](std::string& line) {
    // Tested before the increment too, so repeated calls at the end do not push current further
    // past last.
    if (current > last) return false;
    ++current;
    if (current > last || current > end) return false;
    // The same free-format line as the unit reader takes (tabs as blanks).
    line = Without_Leading_Blanks(
        vdl::strings::Free_Format_Line(lines[static_cast<std::size_t>(current - 1)]));
    return true;
  };
  Read_Block(src, mol);
}

namespace {

// Looks for the ATOM header with its count, then reads that many atoms into the caller's storage.
// Only the fields named below are written, so the others keep what the caller put there.
void Read_Free_Atoms(const std::function<bool(std::string&)>& next, std::span<vdl::atoms::Atom> atoms,
                     int32_t& n) {
  std::string line;
  for (;;) {
    if (!next(line)) {
      Fail("Atoms Information not found in file! ");
      return;
    }
    // The lines arrive here with their leading blanks, so these are stripped for the comparison
    // only.
    if (Upper_Copy(Without_Leading_Blanks(line).substr(0, 4)) == "ATOM") break;
  }
  vdl::strings::Cut_First_Word(line);
  std::array<float, 5> r{};
  std::array<int32_t, 5> iv{};
  int32_t count = 0;
  GETNUM(line, r, iv, count);
  if (count != 1) {
    Fail("Number of Free atoms not found in file! ");
    return;
  }
  if (!vdl::strings::Whole_Number(r[0], iv[0])) {
    Fail("The number of free atoms is a whole number, not " + vdl::strings::Failed_Word(line, 0));
    return;
  }
  const int32_t total = iv[0];
  // Checked before an atom is written, so the list is never overrun. The sign test keeps a
  // negative total out of the unsigned comparison.
  if (total > 0 && static_cast<std::size_t>(total) > atoms.size()) {
    Fail("Too many free atoms for the atom list: " + std::to_string(total) + " announced, room for " +
         std::to_string(atoms.size()));
    return;
  }
  // Set before the atoms are read, so n holds the announced total even if an atom line then fails.
  n = total;
  for (int32_t k = 0; k < total; ++k) {
    if (!next(line)) {
      Fail("Free atoms Information was incomplete ");
      return;
    }
    vdl::atoms::Atom& a = atoms[static_cast<std::size_t>(k)];
    std::string label, symbol;
    vdl::strings::Cut_First_Word(line, nullptr, &label, nullptr, 6);
    vdl::strings::Cut_First_Word(line, nullptr, &symbol, nullptr, 4);
    // Upper case lets VARY be found in either case; label and symbol have already been cut and
    // keep theirs.
    line = Upper_Copy(line);
    const std::size_t vary = line.find("VARY");
    // Everything from VARY on is dropped, wherever it stands in the line.
    if (vary != std::string::npos) line = line.substr(0, vary);
    // Run first for its message, which names the offending word; GETNUM then fills the arrays used
    // below.
    if (const Numbers v(line); !v.bad.empty()) {
      v.Refused("Error reading the free atom ", label);
      return;
    }
    GETNUM(line, r, iv, count);
    a.Label = label;
    // Two characters are kept: "Fe3+" gives "Fe".
    a.Chem_Symbol = vdl::Trimmed(symbol.substr(0, 2), vdl::Trim::Trailing);
    // Fewer than three numbers put the atom at the origin rather than filling part of the
    // position. A missing Biso is 0 here, not the 0.5 of molecule atoms.
    a.Coords = count >= 3 ? Vec3R{r[0], r[1], r[2]} : Vec3R{0.0f, 0.0f, 0.0f};
    a.Biso = count >= 4 ? r[3] : 0.0f;
    a.Occ = count >= 5 ? r[4] : 1.0f;
    if (vary == std::string::npos) continue;
    // Comment lines may stand between the atom and its codes.
    do {
      if (!next(line)) {
        Fail("Error reading the refinement codes of free atoms ");
        return;
      }
    } while (Is_Comment(Without_Leading_Blanks(line)));
    GETNUM(line, r, iv, count);
    // As in a molecule, either the three coordinate codes or these with Biso and occupancy.
    if (vdl::strings::Err_Strings || (count != 3 && count != 5)) {
      Fail("Error reading the refinement codes of free atoms  ");
      return;
    }
    a.Coords_Multiplier = {r[0], r[1], r[2]};
    if (count == 5) {
      a.Biso_Multiplier = r[3];
      a.Occ_Multiplier = r[4];
    }
  }
}

}  // namespace

void Read_Free_Atom_Lines(int unit, std::span<vdl::atoms::Atom> atoms, int32_t& n) {
  Init_Err_Molecule();
  // Cleared first, so a failure before the count is accepted leaves 0.
  n = 0;
  int32_t read = 0;
  bool too_long = false;
  const auto next = [unit, &read, &too_long](std::string& line) {
    std::string record;
    const int status = records::Read_Record(unit, record);
    too_long = status == records::Err_Long_Record;
    if (status != records::Ok) return false;
    ++read;
    line = vdl::strings::Free_Format_Line(record);
    return true;
  };
  Read_Free_Atoms(next, atoms, n);
  // A line too long ends no block: it is refused, never taken for the end.
  if (too_long) Fail("The " + records::Long_Line_Reason(read + 1) + " (the free atoms)");
}

}  // namespace vdl::molecules
