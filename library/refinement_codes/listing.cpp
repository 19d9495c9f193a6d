/*
 * Prints the refinement state held in the module's shared tables as column-aligned text on a
 * numbered output unit. Each writer flattens an atom, molecule, magnetic atom or non-atomic record
 * into slots of code, multiplier and name, and Parameter_Row uses the code as a 1-based index into
 * Refinable_Parameters to fetch the value, limits and owner. Relation rows are found by searching
 * the same slots for parameters held more than once. Restraint sections read the restraint lists,
 * and the report adds the weighted deviations and their cost. Codes and tables are only read here,
 * so they must be filled before a writer is called.
 */
#include "vdl/refinement_codes/listing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;

// The unit taken by every public writer whose caller passes none.
constexpr int Standard_Output = 6;
// Width of one atom entry (label followed by symmetry code) in Report_Block. The report headings
// are spaced by hand to match, with Atom1 and Atom2 14 columns apart, so a new width needs new
// headings.
constexpr std::size_t Atom_Column = 14;

// One slot of an atom: its code, multiplier and name prefix.
struct Slot_View {
  // Number of the parameter the slot follows, counted from 1; 0 means the slot is not refined.
  int32_t code;
  float mult;
  // A view of a literal or of a Code_Name_Table entry, both of which outlive the slot. Text built
  // on the fly must not be put here, as nothing would keep it alive.
  std::string_view prefix;
  bool single;  // Biso or occupancy
};

// The eleven slots in the order of the parameter rows (occupancy before
// Biso), or with biso_first in the order of the relation search.
std::array<Slot_View, 11> Slots(const Atom& a, bool biso_first) {
  // Both single slots are built first so that biso_first changes their order and nothing else.
  const Slot_View occ{a.Occ_Code, a.Occ_Multiplier, "Occ_", true};
  const Slot_View biso{a.Biso_Code, a.Biso_Multiplier, "B_", true};
  std::array<Slot_View, 11> s{{{a.Coords_Code[0], a.Coords_Multiplier[0], "X_", false},
                               {a.Coords_Code[1], a.Coords_Multiplier[1], "Y_", false},
                               {a.Coords_Code[2], a.Coords_Multiplier[2], "Z_", false},
                               biso_first ? biso : occ,
                               biso_first ? occ : biso}};
  // The same offset serves both arrays: slots 5 to 10 take table entries 5 to 10, which are
  // code-names 6 to 11 as Find_Code_Name counts them.
  for (std::size_t k = 0; k < 6; ++k)
    s[5 + k] = {a.U_Code[k], a.U_Multiplier[k], Code_Name_Table[5 + k], false};
  return s;
}

// Joins prefix and label, so "X_" and a label Fe1 give X_Fe1, and brings the result to the length
// of a parameter name. The relation search compares it with the stored names, so it has to be
// built the same way as those.
std::string Slot_Name(std::string_view prefix, const Atom& a) {
  return vdl::Fit(std::string(prefix) + std::string(vdl::Used(a.Label)), Param_Name_Length);
}

void Blank(int u) { records::Write_Record(u, " "); }

void Heading_Count(int u, std::string_view text, int32_t count) {
  records::Write_Formatted(u, "(a,i5)", {std::string(text), count});
}

// Both limits are needed because Count may exceed Capacity: with Count 12 and Capacity 10, only 1
// to 10 pass. Zero and negative codes fail as well.
bool In_Vector(int32_t n) {
  return n >= 1 && n <= Refinable_Parameters.Count && n <= Refinable_Parameters.Capacity;
}

// Returns a reference into the list, valid while the list is unchanged. A number outside the atoms
// in use gives a reference to the static empty string, so a restraint naming no atom prints a
// blank label.
const std::string& Label_Of(const Atom_List& atoms, int32_t n) {
  static const std::string none;
  if (n < 1 || static_cast<std::size_t>(n) > detail::Atoms_In(atoms)) return none;
  return atoms.Atoms[static_cast<std::size_t>(n - 1)].Label;
}

// Label and operator text of a restraint atom that may carry a symmetry code.
std::string Atom_With_Operator(const Atom_List& atoms, int32_t n, const std::string& code,
                               const vdl::symmetry::Space_Group& group) {
  std::string text;
  // A blank code means the atom is taken where it is listed; the text then stays empty and only
  // the colon follows the label.
  if (!vdl::Used(code).empty()) {
    int32_t k = 0;
    vdl::symmetry::Vec3R t{};
    vdl::symmetry::Read_Sym_Code(code, k, t);
    // The operator number is counted from 1 and comes from text, so it is checked before it
    // becomes an index.
    if (k >= 1 && static_cast<std::size_t>(k) <= group.Operators.size()) {
      const auto& op = group.Operators[static_cast<std::size_t>(k - 1)];
      // The translation read from the code is added to the operator's own, so the text shows the
      // whole shift: 1 from the code and 0.5 from the operator give 1.5.
      for (std::size_t i = 0; i < 3; ++i) t[i] += op.Translation[i];
      text = vdl::symmetry::Get_Op_Text(op.Rotation, t);
    } else {
      // A number that matches no operator of the group leaves the code to be printed as it was
      // written.
      text = code;
    }
  }
  // The 25 characters include the colon and the blank after it, which leaves 23 for the operator
  // text.
  return std::string(vdl::Used(Label_Of(atoms, n))) + std::string(vdl::Used(vdl::Fit(": " + text, 25)));
}

// The column titles follow the tab stops in the format of Parameter_Row; moving a column means
// changing both.
constexpr std::string_view Heading_Start =
    "    Name      N.Param   Code-Name       Value        L.Bound       ";
constexpr std::string_view Rule_Start = " ==================================================================";

// The title with the count, the heading and the rule of a parameter section;
// blanks is the number of blank lines between title and heading.
void Parameter_Heading(
    int u, std::string_view title, int32_t count, int blanks = 1,
    std::string_view heading_end = "U.Bound         Step    Condition   Multiplier    N.Atom",
    std::size_t rule_end = 57) {
  Blank(u);
  // Where a caller passes Refinable_Parameters.Count, this is the number of parameters and not of
  // rows: a parameter shared by three slots gives three rows below.
  Heading_Count(u, title, count);
  for (int k = 0; k < blanks; ++k) Blank(u);
  records::Write_Record(u, std::string(Heading_Start) + std::string(heading_end));
  records::Write_Record(u, std::string(Rule_Start) + std::string(rule_end, '='));
}

// One row of a parameter section: the slot's name, its code and multiplier
// beside what parameter n holds. Codes outside the vector are passed over.
void Parameter_Row(int u, const std::string& name, int32_t n, float mult) {
  // This test guards every index below, so callers may pass a code straight from a record.
  if (!In_Vector(n)) return;
  const auto& p = Refinable_Parameters;
  const auto i = static_cast<std::size_t>(n - 1);
  // Only the name and the multiplier come from the slot; the rest is read from the parameter, so
  // slots tied to one parameter show the same value. The group 4(tr6,f8.4) takes the value and the
  // three Bounds entries: lower limit, upper limit and step.
  records::Write_Formatted(u, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
                           {vdl::Fit(name, Param_Name_Length), n, p.Name[i], p.Value[i], p.Bounds[i][0],
                            p.Bounds[i][1], p.Bounds[i][2], p.Boundary_Condition[i], mult, p.Owner_Index[i]});
}

void Relation_Heading(int u) {
  Blank(u);
  // The count is that of the stored relations, while the rows below are found by searching the
  // codes and carry their own running number.
  Heading_Count(u, " => Constraints relations: ", Constraint_Relations.Count);
  Blank(u);
  records::Write_Record(u, "       N.Constr     Name      Father    Factor");
  records::Write_Record(u, "    =============================================");
}

// The row number is raised before it is written and is kept by the caller, so numbering starts at
// 1 and runs on when several searches share one table.
void Relation_Row(int u, int32_t& row, const std::string& name, const std::string& father, float mult) {
  records::Write_Formatted(u, "(t10,i3,t21,a,t31,a,t39,f8.4)", {++row, name, father, mult});
}

// The last parameter number that can be indexed. Loops up to it may read the parameter arrays
// without calling In_Vector.
int32_t Listed_Parameters() { return std::min(Refinable_Parameters.Count, Refinable_Parameters.Capacity); }

// Relation rows of the atom records for every parameter held by two or more
// of their slots: the slots whose name is not the parameter's own; a Biso
// or occupancy slot that is the parameter's own ends the search in its atom.
template <typename Record, typename Slots_Of>
void Atom_Relation_Rows(int u, int32_t& row, const std::vector<Record>& records_, std::size_t count,
                        Slots_Of&& slots_of) {
  const auto& p = Refinable_Parameters;
  // The slots of every record are built anew for each parameter, once to count and, if there are
  // two or more holders, once more to write. The work grows with parameters times records.
  for (int32_t q = 1; q <= Listed_Parameters(); ++q) {
    int32_t holders = 0;
    for (std::size_t i = 0; i < count; ++i)
      for (const auto& s : slots_of(records_, i)) holders += s.code == q ? 1 : 0;
    // A parameter with a single holder ties nothing together and gives no row.
    if (holders < 2) continue;
    const std::string& father = p.Name[static_cast<std::size_t>(q - 1)];
    for (std::size_t i = 0; i < count; ++i) {
      for (const auto& s : slots_of(records_, i)) {
        if (s.code != q) continue;
        // The slot bearing the parameter's own name is the father and gets no row. If parameter 4
        // is named X_Fe1 and is held by X_Fe1 and X_Fe2, the one row written is X_Fe2 with father
        // X_Fe1.
        if (vdl::Same_Text(s.name, father)) {
          // Leaves this record only; later records are still searched. The order of slots matters
          // here: with Biso before occupancy, a parameter named B_Fe1 stops the search before the
          // occupancy and the betas of Fe1, whereas one named Occ_Fe1 stops it after Biso has been
          // seen.
          if (s.single) break;
          continue;
        }
        Relation_Row(u, row, s.name, father, s.mult);
      }
    }
  }
}

void Parameter_Section(int u, const Atom_List& atoms) {
  Parameter_Heading(u, " => Refinable Parameters: ", Refinable_Parameters.Count);
  for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
    const Atom& a = atoms.Atoms[i];
    // Uses the row order, with occupancy before Biso, unlike the relation search.
    for (const auto& s : Slots(a, false))
      if (s.code >= 1) Parameter_Row(u, Slot_Name(s.prefix, a), s.code, s.mult);
  }
}

// The eleven slots of an atom with their names, in the order of the
// relation search.
struct Named_Slot {
  int32_t code;
  float mult;
  // Owns its text, unlike the prefix of Slot_View, because the full name is put together for each
  // slot.
  std::string name;
  bool single;
};

// Has the call form Atom_Relation_Rows expects of its slots_of argument: the records and a 0-based
// index, which must lie within the vector.
std::vector<Named_Slot> Named_Atom_Slots(const std::vector<Atom>& atoms, std::size_t i) {
  std::vector<Named_Slot> out;
  for (const auto& s : Slots(atoms[i], true))
    out.push_back({s.code, s.mult, Slot_Name(s.prefix, atoms[i]), s.single});
  return out;
}

void Relation_Section(int u, const Atom_List& atoms) {
  Relation_Heading(u);
  int32_t row = 0;
  Atom_Relation_Rows(u, row, atoms.Atoms, detail::Atoms_In(atoms), Named_Atom_Slots);
}

void Distance_Section(int u, const Atom_List& atoms, const vdl::symmetry::Space_Group& group) {
  const auto& list = Distance_Restraints;
  Blank(u);
  Heading_Count(u, " => Distance Restraints relations: ", list.Count);
  Blank(u);
  records::Write_Record(u, "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op");
  records::Write_Record(u, " " + std::string(63, '='));
  // Restraints are numbered from 1, and the loop ends at the smaller of Count and the stored
  // items. Only the second atom can carry a symmetry code; the first is taken as listed.
  for (int32_t i = 1; i <= list.Count && static_cast<std::size_t>(i) <= list.Items.size(); ++i) {
    const auto& r = list.Items[static_cast<std::size_t>(i - 1)];
    records::Write_Formatted(u, "(i7,tr3,f8.4,tr4,f6.3,t34,a,t43,a)",
                             {i, r.Obs, r.Sigma, std::string(vdl::Used(Label_Of(atoms, r.Atoms[0]))),
                              Atom_With_Operator(atoms, r.Atoms[1], r.Sym_Code, group)});
  }
}

void Angle_Section(int u, const Atom_List& atoms, const vdl::symmetry::Space_Group& group) {
  const auto& list = Angle_Restraints;
  Blank(u);
  Heading_Count(u, " => Angle Restraints relations: ", list.Count);
  Blank(u);
  records::Write_Record(
      u, "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op              Angle   Sigma");
  records::Write_Record(u, " " + std::string(94, '='));
  // Sym_Codes is one shorter than Atoms: code 0 belongs to atom 1 and code 1 to atom 2, counting
  // from 0, since the first atom has no operator.
  for (int32_t i = 1; i <= list.Count && static_cast<std::size_t>(i) <= list.Items.size(); ++i) {
    const auto& r = list.Items[static_cast<std::size_t>(i - 1)];
    records::Write_Formatted(u, "(i7,tr5,a,t22,a,t50,a,t75,f12.4,tr3,f7.4)",
                             {i, vdl::Padded(Label_Of(atoms, r.Atoms[0]), vdl::atoms::Label_Length),
                              Atom_With_Operator(atoms, r.Atoms[1], r.Sym_Codes[0], group),
                              Atom_With_Operator(atoms, r.Atoms[2], r.Sym_Codes[1], group), r.Obs, r.Sigma});
  }
}

void Torsion_Section(int u, const Atom_List& atoms, const vdl::symmetry::Space_Group& group) {
  const auto& list = Torsion_Restraints;
  Blank(u);
  Heading_Count(u, " => Torsion Angle Restraints relations: ", list.Count);
  Blank(u);
  records::Write_Record(u,
                        "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      Atom4: "
                        "Symmetry_Op              Angle   Sigma");
  records::Write_Record(u, " " + std::string(118, '='));
  // The pairing is that of the angles with one atom more: codes 0 to 2 go with atoms 1 to 3.
  for (int32_t i = 1; i <= list.Count && static_cast<std::size_t>(i) <= list.Items.size(); ++i) {
    const auto& r = list.Items[static_cast<std::size_t>(i - 1)];
    records::Write_Formatted(u, "(i7,tr5,a,t26,a,t34,a,t52,a,t75,f12.4,tr3,f7.4)",
                             {i, std::string(vdl::Used(Label_Of(atoms, r.Atoms[0]))),
                              Atom_With_Operator(atoms, r.Atoms[1], r.Sym_Codes[0], group),
                              Atom_With_Operator(atoms, r.Atoms[2], r.Sym_Codes[1], group),
                              Atom_With_Operator(atoms, r.Atoms[3], r.Sym_Codes[2], group), r.Obs, r.Sigma});
  }
}

// Work texts of the restraint report: the atom columns of the line written.
std::array<std::string, 4> Report_Columns;

// N is the number of atoms in a restraint, and it sets both the columns and the format. Each call
// overwrites the first N entries of the shared Report_Columns, so two reports must not be written
// at the same time.
template <typename Record, std::size_t N>
void Report_Block(int u, const Restraint_List<Record>& list, const Atom_List& atoms, std::size_t rule,
                  std::string_view title, std::string_view heading, std::string_view cost_text,
                  bool torsion) {
  // An empty list writes nothing at all, neither title nor cost line.
  if (list.Count < 1 || list.Items.empty()) return;
  Blank(u);
  const std::string rule_line = " " + std::string(rule, '=');
  records::Write_Record(u, rule_line);
  records::Write_Record(u, title);
  records::Write_Record(u, rule_line);
  Blank(u);
  records::Write_Record(u, heading);
  float cost = 0.0f;
  // For N = 3 this gives (i6,4x,3a,4f12.5): the number, three atom columns, then observed,
  // calculated, sigma and the ratio. The items below must be added in that order.
  const std::string format = "(i6,4x," + std::to_string(N) + "a,4f12.5)";
  for (int32_t i = 1; i <= list.Count && static_cast<std::size_t>(i) <= list.Items.size(); ++i) {
    const Record& r = list.Items[static_cast<std::size_t>(i - 1)];
    for (std::size_t k = 0; k < N; ++k) {
      std::string text(vdl::Used(Label_Of(atoms, r.Atoms[k])));
      if (k > 0) {
        // The choice has to be made at compile time: a distance record has a single Sym_Code and
        // the others an array Sym_Codes, so each branch compiles only for its own kind of record.
        if constexpr (N == 2) {
          text += vdl::Padded(r.Sym_Code, Sym_Code_Length);
        } else {
          text += vdl::Padded(r.Sym_Codes[k - 1], Sym_Code_Length);
        }
      }
      Report_Columns[k] = vdl::Padded(text, Atom_Column);
    }
    // Torsion angles repeat every 360 degrees, so their plain difference can mislead: 179 observed
    // and -179 calculated differ by -2, not by 358.
    const float delta = torsion ? Torsion_Deviation(r.Obs, r.Calc) : r.Obs - r.Calc;
    std::vector<records::Item> items{i};
    for (std::size_t k = 0; k < N; ++k) items.emplace_back(Report_Columns[k]);
    items.emplace_back(r.Obs);
    items.emplace_back(r.Calc);
    items.emplace_back(r.Sigma);
    // The ratio keeps its sign, showing which way the calculated value is off. Both it and the
    // cost divide by Sigma, which therefore has to be non-zero.
    items.emplace_back(delta / r.Sigma);
    records::Write_Formatted(u, format, items);
    // Each restraint adds the square of its ratio: a deviation of 0.02 with a sigma of 0.01 adds
    // 4.
    cost += delta * delta / (r.Sigma * r.Sigma);
  }
  records::Write_Formatted(u, "(/,a,f12.5)", {std::string(cost_text), cost});
}

}  // namespace

float Torsion_Deviation(float obs, float calc) {
  // fmod keeps the sign of the difference and leaves it strictly between -360 and 360, so a single
  // turn added or taken away below is enough.
  double d = std::fmod(static_cast<double>(obs) - calc, 360.0);
  if (d > 180.0) d -= 360.0;
  // Together the two tests leave d above -180 and at most 180: 170 against -170 gives 340 and then
  // -20, while a difference of exactly -180 becomes 180.
  if (d <= -180.0) d += 360.0;
  return static_cast<float>(d);
}

void Write_Refinement_Codes(const Atom_List& atoms, const vdl::symmetry::Space_Group& group,
                            std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  // Each section appears only when its own list has entries, so with all five empty nothing is
  // written.
  if (Refinable_Parameters.Count >= 1) Parameter_Section(u, atoms);
  if (Constraint_Relations.Count >= 1) Relation_Section(u, atoms);
  if (Distance_Restraints.Count >= 1) Distance_Section(u, atoms, group);
  if (Angle_Restraints.Count >= 1) Angle_Section(u, atoms, group);
  if (Torsion_Restraints.Count >= 1) Torsion_Section(u, atoms, group);
}

void Write_Restraints_ObsCalc(const Atom_List& atoms, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  // Calc is read as stored in the restraint lists and is not worked out here, so it must be up to
  // date before the call. The last argument is true for torsions alone, as distances and bond
  // angles do not wrap round.
  Report_Block<Distance_Restraint, 2>(
      u, Distance_Restraints, atoms, 60, "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
      " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma",
      "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = ", false);
  Report_Block<Angle_Restraint, 3>(
      u, Angle_Restraints, atoms, 61, "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
      " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma",
      "   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", false);
  Report_Block<Torsion_Restraint, 4>(
      u, Torsion_Restraints, atoms, 69,
      "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
      " Rest#    Atom1         Atom2          Atom3          Atom4            "
      "Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma",
      "   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", true);
}

namespace {

using vdl::molecules::Molecule;

// Takes the smaller of the atoms in use and Atom_Count, with a negative count read as 0: 6 in use
// and a count of 8 give 6. For_Each_Molecule_Code has the same limit, so the listing covers the
// same atoms as that walk.
std::size_t Molecule_Atoms(const Molecule& m) {
  return std::min(vdl::molecules::Atoms_In_Use(m), static_cast<std::size_t>(std::max(m.Atom_Count, 0)));
}

// The five slots of molecule atom i: in the order of the parameter rows
// (occupancy before Biso) or, with biso_first, of the relation search.
std::vector<Named_Slot> Molecule_Atom_Slots(const Molecule& m, std::size_t i, bool biso_first) {
  const std::string label(vdl::Used(m.Atom_Label[i]));
  const auto name = [&](std::string_view prefix) {
    return vdl::Fit(std::string(prefix) + label, Param_Name_Length);
  };
  std::vector<Named_Slot> out;
  // The Refs field goes into code and the Codes field into mult; the names invite swapping them,
  // which would use a multiplier as a parameter number.
  for (std::size_t k = 0; k < 3; ++k)
    out.push_back({m.Atom_Coord_Refs[i][k], m.Atom_Coord_Codes[i][k], name(Code_Name_Table[k]), false});
  const Named_Slot occ{m.Atom_Occ_Ref[i], m.Atom_Occ_Code[i], name("Occ_"), true};
  const Named_Slot biso{m.Atom_Biso_Ref[i], m.Atom_Biso_Code[i], name("B_"), true};
  out.push_back(biso_first ? biso : occ);
  out.push_back(biso_first ? occ : biso);
  return out;
}

// The 27 slots of a molecule as a whole, with their fixed names: centre,
// orientation, T (listed as Th_L_), L (as Th_T_), S row by row.
std::vector<Named_Slot> Molecule_Own_Slots(const Molecule& m) {
  std::vector<Named_Slot> out;
  // Table entries 12 to 14 are the centre prefixes and 15 to 17 those of the orientation. These
  // names hold no molecule label, so rows of different molecules read alike.
  for (std::size_t k = 0; k < 3; ++k)
    out.push_back(
        {m.Centre_Refs[k], m.Centre_Codes[k], std::string(Code_Name_Table[12 + k]) + "entre", false});
  for (std::size_t k = 0; k < 3; ++k)
    out.push_back(
        {m.Angles_Refs[k], m.Angles_Codes[k], std::string(Code_Name_Table[15 + k]) + "Orient", false});
  // All six components of a tensor share one name, so only the parameter number and its code-name
  // tell their rows apart.
  for (std::size_t k = 0; k < 6; ++k) out.push_back({m.T_Refs[k], m.T_Codes[k], "Th_L_", false});
  for (std::size_t k = 0; k < 6; ++k) out.push_back({m.L_Refs[k], m.L_Codes[k], "Th_T_", false});
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) out.push_back({m.S_Refs[i][j], m.S_Codes[i][j], "Th_S_", false});
  return out;
}

// The parameter rows of one molecule: its atoms, a blank line, its own slots.
void Molecule_Rows(int u, const Molecule& m) {
  for (std::size_t i = 0; i < Molecule_Atoms(m); ++i)
    for (const auto& s : Molecule_Atom_Slots(m, i, false))
      if (s.code != 0) Parameter_Row(u, s.name, s.code, s.mult);
  Blank(u);
  for (const auto& s : Molecule_Own_Slots(m))
    if (s.code != 0) Parameter_Row(u, s.name, s.code, s.mult);
}

// Relation rows among the own slots of each molecule (not across molecules).
void Molecule_Relation_Rows(int u, int32_t& row, const std::vector<Molecule>& molecules, std::size_t count) {
  const auto& p = Refinable_Parameters;
  for (int32_t q = 1; q <= Listed_Parameters(); ++q) {
    const std::string& father = p.Name[static_cast<std::size_t>(q - 1)];
    for (std::size_t i = 0; i < count; ++i) {
      const auto slots = Molecule_Own_Slots(molecules[i]);
      // Holders are counted within one molecule, so a parameter held once in each of two molecules
      // gives no row, while one held twice in the same molecule does.
      const auto holders = std::count_if(slots.begin(), slots.end(),
                                         [&](const Named_Slot& s) { return s.code == q; });
      if (holders < 2) continue;
      for (const auto& s : slots)
        if (s.code == q && !vdl::Same_Text(s.name, father)) Relation_Row(u, row, s.name, father, s.mult);
    }
  }
}

}  // namespace

void Write_Refinement_Codes(const vdl::molecules::Molecular_Crystal& crystal, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  // Both counts are cut to what the vectors hold, so the loops below can index directly even if a
  // stored count is too large or negative.
  const std::size_t n_free = detail::Free_Atoms_In(crystal);
  const std::size_t n_mol = detail::Molecules_In(crystal);
  if (Refinable_Parameters.Count >= 1) {
    Parameter_Heading(u, " =>  Refinable Parameters: ", Refinable_Parameters.Count);
    for (std::size_t i = 0; i < n_free; ++i) {
      const Atom& a = crystal.Free_Atoms[i];
      for (const auto& s : Slots(a, false))
        if (s.code != 0) Parameter_Row(u, Slot_Name(s.prefix, a), s.code, s.mult);
    }
    for (std::size_t m = 0; m < n_mol; ++m) Molecule_Rows(u, crystal.Molecules[m]);
  }
  if (Constraint_Relations.Count >= 1) {
    Relation_Heading(u);
    // One counter serves both searches, so the molecule rows carry on the numbering of the free
    // atoms.
    int32_t row = 0;
    Atom_Relation_Rows(u, row, crystal.Free_Atoms, n_free, Named_Atom_Slots);
    Molecule_Relation_Rows(u, row, crystal.Molecules, n_mol);
  }
}

void Write_Refinement_Codes(const vdl::molecules::Molecule& molecule, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  if (Refinable_Parameters.Count >= 1) {
    Parameter_Heading(u, " => Refinable Parameters: ", Refinable_Parameters.Count, 2);
    Molecule_Rows(u, molecule);
  }
  if (Constraint_Relations.Count >= 1) {
    Relation_Heading(u);
    int32_t row = 0;
    // The row helpers take a vector of molecules, so the molecule is copied into a vector of one.
    const std::vector<Molecule> one{molecule};
    // Here the records walked are the atoms of the one molecule: the count is its number of atoms,
    // and the lambda reads i as an atom index while always using element 0 of the vector.
    Atom_Relation_Rows(
        u, row, one, Molecule_Atoms(molecule),
        [](const std::vector<Molecule>& m, std::size_t i) { return Molecule_Atom_Slots(m[0], i, true); });
    Molecule_Relation_Rows(u, row, one, 1);
  }
}

void Write_Refinement_Codes(const vdl::atoms::Magnetic_Atom_List& atoms,
                            const vdl::magnetic::Magnetic_Domain& domains,
                            const vdl::magnetic::Magnetic_Symmetry& symmetry, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  if (Refinable_Parameters.Count < 1) return;
  Parameter_Heading(u, " => Refinable Parameters: ", Refinable_Parameters.Count);
  // Only this exact text selects the spherical names; any other frame gets the x, y, z ones.
  const bool spherical = symmetry.Moment_Frame == "Spherical_Frame";
  // Entries 0 to 2 name the Rk components and 3 to 5 the Ik components, hence the 3 + c further
  // down.
  const std::array<std::string_view, 6> moment =
      spherical ? std::array<std::string_view, 6>{"Rm_", "Rphi_", "Rth_", "Im_", "Iphi_", "Ith_"}
                : std::array<std::string_view, 6>{"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  const auto name = [](std::string_view prefix, const std::string& label) {
    return std::string(prefix) + std::string(vdl::Used(label));
  };
  // Each atom with its last set k, in list order.
  const auto each_last_set = [&](auto&& f) {
    for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
      const auto& a = atoms.Atoms[i];
      // N_Kvec is a count, so the last set has index N_Kvec - 1: 3 gives index 2. An atom with no
      // set, or with more than the arrays hold, is passed over.
      if (a.N_Kvec >= 1 && a.N_Kvec <= vdl::atoms::Max_Kvectors) f(a, static_cast<std::size_t>(a.N_Kvec - 1));
    }
  };
  each_last_set([&](const vdl::atoms::Magnetic_Atom& a, std::size_t k) {
    for (std::size_t c = 0; c < 3; ++c)
      if (a.Rk_Code[k][c] != 0)
        Parameter_Row(u, name(moment[c], a.Label), a.Rk_Code[k][c], a.Rk_Multiplier[k][c]);
    for (std::size_t c = 0; c < 3; ++c)
      if (a.Ik_Code[k][c] != 0)
        Parameter_Row(u, name(moment[3 + c], a.Label), a.Ik_Code[k][c], a.Ik_Multiplier[k][c]);
    if (a.Mphask_Code[k] != 0)
      Parameter_Row(u, name("MagPh_", a.Label), a.Mphask_Code[k], a.Mphask_Multiplier[k]);
  });
  // A second walk over the atoms puts the basis coefficients, named C1_ to C12_, after the moment
  // and phase rows of all atoms.
  each_last_set([&](const vdl::atoms::Magnetic_Atom& a, std::size_t k) {
    for (std::size_t c = 0; c < 12; ++c)
      if (a.Basis_Coef_Code[k][c] != 0)
        Parameter_Row(u, name("C" + std::to_string(c + 1) + "_", a.Label), a.Basis_Coef_Code[k][c],
                      a.Basis_Coef_Multiplier[k][c]);
  });
  // The clamp comes before the cast because a negative count turned into an unsigned size would
  // become a huge loop limit.
  const auto n_domains = static_cast<std::size_t>(
      std::clamp(domains.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
  // The second column of populations is listed only when chirality is set. A domain's row is named
  // by its label alone, without a prefix.
  for (std::size_t d = 0; d < n_domains; ++d)
    for (std::size_t j = 0; j < (domains.chirality ? 2u : 1u); ++j)
      if (domains.population_code[d][j] != 0)
        Parameter_Row(u, std::string(vdl::Used(domains.domain_label[d][j])), domains.population_code[d][j],
                      domains.population_multiplier[d][j]);
}

void Write_NonAtomic_Codes(const NonAtomic_List& list, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  // The test is on the shared parameter vector, not on the list: without refined parameters even
  // the heading is left out.
  if (Refinable_Parameters.Count < 1) return;
  Parameter_Heading(u, " => Non-atomic refinable Parameters: ", list.Num_NonAtomic, 1,
                    "U.Bound         Step    Condition   Multiplier   Order in Model", 59);
  for (std::size_t i = 0; i < Records_In(list); ++i) {
    const auto& r = list.NonAtomic_Params[i];
    // Par_Code is the parameter number, so the row shows the value held in the parameter vector,
    // and its last column is that parameter's Owner_Index.
    if (r.Par_Code >= 1) Parameter_Row(u, std::string(vdl::Used(r.Par_Name)), r.Par_Code, r.Par_Mult);
  }
}

void Write_Refinable_Parameters(std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  const auto& p = Refinable_Parameters;
  if (p.Count < 1) return;
  Blank(u);
  Heading_Count(u, " => Number of Refinable Parameters: ", p.Count);
  Blank(u);
  // Walks the parameter vector itself, so each parameter appears once however many slots share it,
  // and one that no slot refers to is listed too.
  for (int32_t n = 1; n <= Listed_Parameters(); ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    records::Write_Formatted(u, "(i6,5x,a20,4f14.5,i4,i6)",
                             {n, vdl::Padded(p.Name[i], Param_Name_Length), p.Value[i], p.Bounds[i][0],
                              p.Bounds[i][1], p.Bounds[i][2], p.Boundary_Condition[i], p.Owner_Index[i]});
  }
}

}  // namespace vdl::refinement_codes
