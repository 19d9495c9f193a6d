/*
 * Each block collects the fields of an atom in one item list, in the order of the edits in its
 * format string, and writes the list through a Block_Writer on a unit that is already open.
 * Write_MC_Atom_Block turns a phase into a range of atom numbers and picks the layout from Jbt;
 * the layouts read values straight from the run state and codes through Written_Atom_Code. Nothing
 * here changes the state, so the caller has to put a solution on the atoms first. A failed write
 * stops the output but not the loops, and its status comes back at the end.
 */
#include "qd/global_search/monte_carlo_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/code_form.hpp"
#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::global_search {

namespace {

using records::Item;

// The writes of one block to its unit; the first failure is kept and the
// writes after it are skipped.
struct Block_Writer {
  int unit = 0;
  int status = records::Ok;
  void Put(std::string_view format, const std::vector<Item>& items) {
    if (status == records::Ok) status = records::Write_Formatted(unit, format, items);
  }
  // One or two parts make one record. Long headers are split in two pieces that the (a,a) format
  // joins without a blank between them.
  void Text(std::initializer_list<const char*> parts) {
    std::vector<Item> items(parts.begin(), parts.end());
    Put(parts.size() == 2 ? "(a,a)" : "(a)", items);
  }
};

// Label and type as the (A) fields of the layouts write them.
std::vector<Item> Head(const qd::Atom_Params& at) {
  // The a edits in the layouts carry no width, so a field is as wide as its text. Without the
  // padding a short label would shift every column after it.
  return {vdl::Padded(at.Atom_Label, qd::Label_Length), vdl::Padded(at.Atom_Type, qd::Atom_Type_Length)};
}

void Values(std::vector<Item>& v, int32_t atom, std::initializer_list<int32_t> slots) {
  for (int32_t k : slots) v.emplace_back(qd::Atom_Value(atom, k));
}
void Values(std::vector<Item>& v, int32_t atom, int32_t first, int32_t last) {
  for (int32_t k = first; k <= last; ++k) v.emplace_back(qd::Atom_Value(atom, k));
}
// Codes go through Written_Atom_Code, not straight from Atom_Code, because a decoded state holds
// only the multiplier there and the parameter number would be lost.
void Codes(std::vector<Item>& v, int32_t atom, std::initializer_list<int32_t> slots) {
  for (int32_t k : slots) v.emplace_back(Written_Atom_Code(atom, k));
}
void Codes(std::vector<Item>& v, int32_t atom, int32_t first, int32_t last) {
  for (int32_t k = first; k <= last; ++k) v.emplace_back(Written_Atom_Code(atom, k));
}
// The zeros are floats because they fill F fields.
void Zeros(std::vector<Item>& v, int32_t count) {
  for (int32_t k = 0; k < count; ++k) v.emplace_back(0.0f);
}

// Slots first..last with as many zero codes on the next line.
void Slot_Pair(Block_Writer& w, int32_t atom, int32_t first, int32_t last, const char* format) {
  // The format must have as many value fields as code fields: slots 13 to 18 give 6 values and 6
  // zeros for 6F9.5 and 6F9.2.
  std::vector<Item> v;
  Values(v, atom, first, last);
  Zeros(v, last - first + 1);
  w.Put(format, v);
}

// The note is the last field of its record in each layout that uses it, so its varying length
// moves no other column.
std::string Note(const qd::Atom_Params& at) { return std::string(vdl::Used(at.Atom_Info)); }

// Counts and atom references are kept as floats among the parameters. Rounding reads 3.9999 as 4,
// where a plain cast would give 3.
int32_t Nearest(float x) { return static_cast<int32_t>(std::lround(x)); }

// Two lines per atom, values then codes of slots 1 to 5, followed by extra pairs of lines chosen
// by N_t.
void Nuclear_Block(Block_Writer& w, const qd::Phase_Control& ph, int32_t first, int32_t last) {
  w.Text({"!Atom   Typ       X        Y        Z     Biso", "      Occ     In Fin N_t  /Codes"});
  if (ph.Atom_Level != 0) w.Text({"!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes"});
  for (int32_t a = first; a <= last; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    std::vector<Item> v = Head(at);
    Values(v, a, 1, 5);
    v.insert(v.end(), {at.In, at.Fin, at.N_t});
    Codes(v, a, 1, 5);
    w.Put("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", v);
    // The sign of N_t is written on the atom line but plays no part in choosing the extra lines. A
    // value of 2 adds slots 13 to 18, 4 adds slots 19 to 32 in two pairs, and 5 adds both, with
    // slots 13 to 18 last.
    const int32_t nt = std::abs(at.N_t);
    if (nt == 2) Slot_Pair(w, a, 13, 18, "(4X,6F9.5,/,4X,6F9.2)");
    if (nt == 4 || nt == 5) {
      w.Text({"! Form-factor refinable parameters"});
      Slot_Pair(w, a, 19, 25, "(4X,7F9.5,/,4X,7F9.2)");
      Slot_Pair(w, a, 26, 32, "(4X,7F9.5,/,4X,7F9.2)");
      if (nt == 5) Slot_Pair(w, a, 13, 18, "(4X,6F9.5,/,4X,6F9.2)");
    }
  }
}

// The first atom of a group: its description over four lines.
void Group_Atom(Block_Writer& w, int32_t a) {
  const qd::Atom_Params& at = qd::Atom(a);
  const int32_t kind = at.Mag, deg = at.Vek;
  const char* third = nullptr;
  // Below degree 1 the four lines go out in one write with the same decimals for every kind. The
  // 37 items must match the format: 2 names, 8 values, Spc and note, 8 zeros, 8 values, degree and
  // kind, 7 zeros.
  if (deg < 1) {
    std::vector<Item> v = Head(at);
    Values(v, a, 1, 8);
    v.insert(v.end(), {at.Spc, Note(at)});
    Zeros(v, 8);
    Values(v, a, 9, 16);
    v.insert(v.end(), {deg, kind});
    Zeros(v, 7);
    w.Put("(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)", v);
    return;
  }
  // The kind decides which of slots 9 to 11 get three decimals, as angles do, and which get five,
  // as lengths do: slots 10 and 11 for kinds 0 and 3, none for kind 1, slot 10 alone for kind 2.
  // The format is picked before the first write, so another kind leaves no partial description.
  if (kind == 0 || kind == 3)
    third = "(4X,F9.5,2F9.3,3F9.5,2F9.3,2I6)";
  else if (kind == 1)
    third = "(4X,6F9.5,2F9.3,2I6)";
  else if (kind == 2)
    third = "(4X,F9.5,F9.3,4F9.5,2F9.3,2I6)";
  else
    return;
  std::vector<Item> v = Head(at);
  Values(v, a, 1, 8);
  v.insert(v.end(), {at.Spc, Note(at)});
  w.Put("(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A)", v);
  v.clear();
  Zeros(v, 8);
  w.Put("(13X,8F9.2)", v);
  v.clear();
  Values(v, a, 9, 16);
  v.insert(v.end(), {deg, kind});
  w.Put(third, v);
  v.clear();
  Zeros(v, 7);
  w.Put("(4X,7F9.2)", v);
}

// A member of the group before it: rounded connectivity, internal
// coordinates by the coordinate kind.
void Member_Atom(Block_Writer& w, int32_t a) {
  const qd::Atom_Params& at = qd::Atom(a);
  std::vector<Item> v = Head(at);
  Values(v, a, 1, 5);
  // Slots 6 to 8 are printed with I4 edits, so they have to be integers by then.
  for (int32_t k : {6, 7, 8}) v.emplace_back(Nearest(qd::Atom_Value(a, k)));
  v.insert(v.end(), {at.Spc, Note(at)});
  w.Put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", v);
  const char* format = nullptr;
  if (at.Vek < 1 || at.Mag == 1)
    format = "(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)";
  else if (at.Mag == 0 || at.Mag == 3)
    format = "(13X,5F9.2,/,4X,F9.5,2F9.3,/,4X,3F9.2)";
  else if (at.Mag == 2)
    format = "(13X,5F9.2,/,4X,F9.5,F9.3,F9.5,/,4X,3F9.2)";
  else
    return;
  // The second write fills three records: 5 zero codes, the coordinates of slots 9 to 11, and 3
  // zero codes for them.
  v.clear();
  Zeros(v, 5);
  Values(v, a, 9, 11);
  Zeros(v, 3);
  w.Put(format, v);
}

// An atom outside any group has no connectivity or internal coordinates. Two constant zeros stand
// between N_t and Spc to fill the 4I3 fields.
void Free_Atom(Block_Writer& w, int32_t a) {
  const qd::Atom_Params& at = qd::Atom(a);
  std::vector<Item> v = Head(at);
  Values(v, a, 1, 5);
  v.insert(v.end(), {at.N_t, 0, 0, at.Spc, Note(at)});
  Zeros(v, 5);
  w.Put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A,/,13X,5F9.2)", v);
  if (at.N_t == 2) Slot_Pair(w, a, 13, 18, "(4X,6F9.5,/,4X,6F9.2)");
}

void Rigid_Block(Block_Writer& w, int32_t first, int32_t last) {
  w.Text({"!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc"});
  // One atom whose slot 6 rounds to 4 or -4 switches the heading of the whole block. The flag
  // affects the heading alone; the atom lines are chosen below from label, degree and kind.
  bool zmatrix = false;
  for (int32_t a = first; a <= last; ++a)
    if (std::abs(Nearest(qd::Atom_Value(a, 6))) == 4) zmatrix = true;
  if (zmatrix)
    w.Text({"!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"});
  else
    w.Text({"!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND"});
  for (int32_t a = first; a <= last; ++a) {
    const std::string& label = qd::Atom(a).Atom_Label;
    // The label alone decides the role of an atom. Index one is tested before the digit test, so
    // that the first atom of a group is not taken for a member.
    if (qd::pcr_reader::Label_Index_Is_One(label))
      Group_Atom(w, a);
    else if (!qd::pcr_reader::Lacks_Digit(label))
      Member_Atom(w, a);
    else
      Free_Atom(w, a);
  }
}

// Slots first..last with a tag after them, then their codes.
void Tagged_Pair(Block_Writer& w, int32_t atom, int32_t first, int32_t last, const char* tag,
                 const char* values, const char* codes) {
  // The tag is one more item after the values, so the value format needs a closing A edit that the
  // code format lacks.
  std::vector<Item> v;
  Values(v, atom, first, last);
  v.emplace_back(tag);
  w.Put(values, v);
  v.clear();
  Codes(v, atom, first, last);
  w.Put(codes, v);
}

void Nuclear_Magnetic_Block(Block_Writer& w, const qd::Phase_Control& ph, int32_t first, int32_t last) {
  w.Put("(A,A,/,A)", {"!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type",
                      "!Line below:Codes"});
  // The sign of Jbt changes just the names in the heading, to spherical components when negative;
  // the atom lines below are the same for both.
  if (ph.Jbt < 0)
    w.Put("(A,A,/,A)", {"!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh",
                        "!Line below:Codes or..."});
  else
    w.Put("(A,A,/,A)", {"!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh",
                        "!Line below:Codes or..."});
  w.Text({"!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes"});
  for (int32_t a = first; a <= last; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    std::vector<Item> v = Head(at);
    v.insert(v.end(), {at.Mag, at.Vek});
    Values(v, a, 1, 5);
    v.emplace_back(at.N_t);
    w.Put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5)", v);
    v.clear();
    Codes(v, a, 1, 5);
    w.Put("(22X,5F10.2)", v);
    // N_t works as two switches: 1 adds the magnetic slots 6 to 12, 2 adds slots 13 to 18, and 3
    // adds both in this order. An atom with N_t 3 therefore takes six lines, one with N_t 0 two.
    if (at.N_t == 1 || at.N_t == 3) Tagged_Pair(w, a, 6, 12, " <-MagPar", "(7F10.5,A)", "(7F10.2)");
    if (at.N_t == 2 || at.N_t == 3) Tagged_Pair(w, a, 13, 18, " <-Betas", "(6F10.5,A)", "(6F10.2)");
  }
}

void Magnetic_Block(Block_Writer& w, const qd::Phase_Control& ph, int32_t first, int32_t last) {
  const char* atom_head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    w.Text({atom_head, "   Biso   Occ      C1      C2      C3"});
    w.Text({"!       C4     C5     C6      C7      C8    ", "  C9     MagPh"});
  } else if (ph.Jbt == 1) {
    w.Text({atom_head, "   Biso   Occ      Rx      Ry      Rz"});
    w.Text({"!       Ix     Iy     Iz    beta11  beta22  ", "beta33   MagPh"});
  } else if (ph.Jbt == -1) {
    w.Text({atom_head, "   Biso   Occ      Rm      Rphi  Rtheta"});
    w.Text({"!       Im   Iphi   Itheta  beta11  beta22  ", "beta33   MagPh"});
  } else {
    w.Text({atom_head, "   Biso   Occ      Mom     Phic   Phase"});
    w.Text({"!     Phi & Theta  of Cone-axis + unused params"});
  }
  // One write of all atoms: with none, the format ends at its first data
  // edit and leaves one empty line.
  std::vector<Item> v;
  for (int32_t a = first; a <= last; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    const std::vector<Item> head = Head(at);
    v.insert(v.end(), head.begin(), head.end());
    v.insert(v.end(), {at.Mag, at.Vek});
    Values(v, a, 1, 8);
    Codes(v, a, 1, 8);
    // Slot 12 comes last because the heading ends with it, after slots 13 to 15. The codes must
    // follow the same order, or each would stand under another parameter's value.
    Values(v, a, {9, 10, 11, 13, 14, 15, 12});
    Codes(v, a, {9, 10, 11, 13, 14, 15, 12});
  }
  // The format takes exactly 34 items, which is what the loop adds per atom. When items remain it
  // starts again from its beginning on a new record, so a changed item count would throw every
  // later atom out of step.
  w.Put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", v);
}

}  // namespace

float Written_Atom_Code(int32_t atom, int32_t slot) {
  // With decoded codes, parameter 12 and multiplier -0.5 give -120.5. The sign belongs to the
  // whole code, so the parameter number is read from the magnitude.
  const float code = qd::Atom_Code(atom, slot);
  if (!qd::Pcr.Codes_Decoded) return code;
  return qd::codes::Pack_Code(qd::Atom_Param_No(atom, slot), code);
}

int Write_MC_Atom_Block(int unit, int32_t phase, int32_t atom_offset) {
  const qd::Phase_Control& ph = qd::Phase(phase);
  Block_Writer w;
  w.unit = unit;
  const int32_t first = atom_offset + 1;
  // With an offset of 5 and Nat 3 the block covers atoms 6 to 8. The cap keeps the range inside
  // the atom table, and Nat 0 makes an empty range that still gets its heading.
  const int32_t last = std::min(atom_offset + ph.Nat, qd::Max_Atoms);
  const int32_t kind = std::abs(ph.Jbt);
  if (ph.Jbt == 0)
    Nuclear_Block(w, ph, first, last);
  else if (kind == 4)
    Rigid_Block(w, first, last);
  else if (kind == 10)
    Nuclear_Magnetic_Block(w, ph, first, last);
  else
    Magnetic_Block(w, ph, first, last);
  return w.status;
}

}  // namespace qd::global_search
