#include "refinement_codes/listing.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "records/records.hpp"
#include "refinement_codes/internal.hpp"
#include "refinement_codes/state.hpp"
#include "symmetry/op_texts.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;

constexpr int Standard_Output = 6;
constexpr std::size_t Atom_Column = 14;

// One slot of an atom: its code, multiplier and name prefix.
struct Slot_View {
  int32_t code;
  float mult;
  std::string_view prefix;
  bool single;  // Biso or occupancy
};

// The eleven slots in the order of the parameter rows (occupancy before
// Biso), or with biso_first in the order of the relation search.
std::array<Slot_View, 11> Slots(const Atom& a, bool biso_first) {
  const Slot_View occ{a.Occ_Code, a.Occ_Multiplier, "Occ_", true};
  const Slot_View biso{a.Biso_Code, a.Biso_Multiplier, "B_", true};
  std::array<Slot_View, 11> s{{{a.Coords_Code[0], a.Coords_Multiplier[0], "X_", false},
                               {a.Coords_Code[1], a.Coords_Multiplier[1], "Y_", false},
                               {a.Coords_Code[2], a.Coords_Multiplier[2], "Z_", false},
                               biso_first ? biso : occ,
                               biso_first ? occ : biso}};
  for (std::size_t k = 0; k < 6; ++k)
    s[5 + k] = {a.U_Code[k], a.U_Multiplier[k], Code_Name_Table[5 + k], false};
  return s;
}

std::string Slot_Name(std::string_view prefix, const Atom& a) {
  return vdl::Fit(std::string(prefix) + std::string(vdl::Used(a.Label)), Param_Name_Length);
}

void Blank(int u) { records::Write_Record(u, " "); }

void Heading_Count(int u, std::string_view text, int32_t count) {
  records::Write_Formatted(u, "(a,i5)", {std::string(text), count});
}

bool In_Vector(int32_t n) {
  return n >= 1 && n <= Refinable_Parameters.Count && n <= Refinable_Parameters.Capacity;
}

const std::string& Label_Of(const Atom_List& atoms, int32_t n) {
  static const std::string none;
  if (n < 1 || static_cast<std::size_t>(n) > detail::Atoms_In(atoms)) return none;
  return atoms.Atoms[static_cast<std::size_t>(n - 1)].Label;
}

// Label and operator text of a restraint atom that may carry a symmetry code.
std::string Atom_With_Operator(const Atom_List& atoms, int32_t n, const std::string& code,
                               const vdl::symmetry::Space_Group& group) {
  std::string text;
  if (!vdl::Used(code).empty()) {
    int32_t k = 0;
    vdl::symmetry::Vec3R t{};
    vdl::symmetry::Read_Sym_Code(code, k, t);
    if (k >= 1 && static_cast<std::size_t>(k) <= group.Operators.size()) {
      const auto& op = group.Operators[static_cast<std::size_t>(k - 1)];
      for (std::size_t i = 0; i < 3; ++i) t[i] += op.Translation[i];
      text = vdl::symmetry::Get_Op_Text(op.Rotation, t);
    } else {
      text = code;
    }
  }
  return std::string(vdl::Used(Label_Of(atoms, n))) + std::string(vdl::Used(vdl::Fit(": " + text, 25)));
}

void Parameter_Section(int u, const Atom_List& atoms) {
  const auto& p = Refinable_Parameters;
  Blank(u);
  Heading_Count(u, " => Refinable Parameters: ", p.Count);
  Blank(u);
  records::Write_Record(u,
                        "    Name      N.Param   Code-Name       Value        L.Bound       "
                        "U.Bound         Step    Condition   Multiplier    N.Atom");
  records::Write_Record(u,
                        " =================================================================="
                        "=========================================================");
  for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
    const Atom& a = atoms.Atoms[i];
    for (const auto& s : Slots(a, false)) {
      if (s.code < 1) continue;
      if (!In_Vector(s.code)) continue;
      const auto n = static_cast<std::size_t>(s.code - 1);
      records::Write_Formatted(
          u, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
          {Slot_Name(s.prefix, a), s.code, p.Name[n], p.Value[n], p.Bounds[n][0], p.Bounds[n][1],
           p.Bounds[n][2], p.Boundary_Condition[n], s.mult, p.Owner_Index[n]});
    }
  }
}

void Relation_Section(int u, const Atom_List& atoms) {
  const auto& p = Refinable_Parameters;
  Blank(u);
  Heading_Count(u, " => Constraints relations: ", Constraint_Relations.Count);
  Blank(u);
  records::Write_Record(u, "       N.Constr     Name      Father    Factor");
  records::Write_Record(u, "    =============================================");
  int32_t row = 0;
  for (int32_t q = 1; q <= std::min(p.Count, p.Capacity); ++q) {
    int32_t holders = 0;
    for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i)
      for (const auto& s : Slots(atoms.Atoms[i], true)) holders += s.code == q ? 1 : 0;
    if (holders < 2) continue;
    const std::string& father = p.Name[static_cast<std::size_t>(q - 1)];
    for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
      const Atom& a = atoms.Atoms[i];
      for (const auto& s : Slots(a, true)) {
        if (s.code != q) continue;
        const std::string name = Slot_Name(s.prefix, a);
        if (vdl::Same_Text(name, father)) {
          if (s.single) break;
          continue;
        }
        records::Write_Formatted(u, "(t10,i3,t21,a,t31,a,t39,f8.4)", {++row, name, father, s.mult});
      }
    }
  }
}

void Distance_Section(int u, const Atom_List& atoms, const vdl::symmetry::Space_Group& group) {
  const auto& list = Distance_Restraints;
  Blank(u);
  Heading_Count(u, " => Distance Restraints relations: ", list.Count);
  Blank(u);
  records::Write_Record(u, "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op");
  records::Write_Record(u, " " + std::string(63, '='));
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

template <typename Record, std::size_t N>
void Report_Block(int u, const Restraint_List<Record>& list, const Atom_List& atoms, std::size_t rule,
                  std::string_view title, std::string_view heading, std::string_view cost_text,
                  bool torsion) {
  if (list.Count < 1 || list.Items.empty()) return;
  Blank(u);
  const std::string rule_line = " " + std::string(rule, '=');
  records::Write_Record(u, rule_line);
  records::Write_Record(u, title);
  records::Write_Record(u, rule_line);
  Blank(u);
  records::Write_Record(u, heading);
  float cost = 0.0f;
  const std::string format = "(i6,4x," + std::to_string(N) + "a,4f12.5)";
  for (int32_t i = 1; i <= list.Count && static_cast<std::size_t>(i) <= list.Items.size(); ++i) {
    const Record& r = list.Items[static_cast<std::size_t>(i - 1)];
    for (std::size_t k = 0; k < N; ++k) {
      std::string text(vdl::Used(Label_Of(atoms, r.Atoms[k])));
      if (k > 0) {
        if constexpr (N == 2) {
          text += vdl::Padded(r.Sym_Code, Sym_Code_Length);
        } else {
          text += vdl::Padded(r.Sym_Codes[k - 1], Sym_Code_Length);
        }
      }
      Report_Columns[k] = vdl::Padded(text, Atom_Column);
    }
    const float delta = torsion ? Torsion_Deviation(r.Obs, r.Calc) : r.Obs - r.Calc;
    std::vector<records::Item> items{i};
    for (std::size_t k = 0; k < N; ++k) items.emplace_back(Report_Columns[k]);
    items.emplace_back(r.Obs);
    items.emplace_back(r.Calc);
    items.emplace_back(r.Sigma);
    items.emplace_back(delta / r.Sigma);
    records::Write_Formatted(u, format, items);
    cost += delta * delta / (r.Sigma * r.Sigma);
  }
  records::Write_Formatted(u, "(/,a,f12.5)", {std::string(cost_text), cost});
}

}  // namespace

float Torsion_Deviation(float obs, float calc) {
  double d = std::fmod(static_cast<double>(obs) - calc, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return static_cast<float>(d);
}

void Write_Refinement_Codes(const Atom_List& atoms, const vdl::symmetry::Space_Group& group,
                            std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
  if (Refinable_Parameters.Count >= 1) Parameter_Section(u, atoms);
  if (Constraint_Relations.Count >= 1) Relation_Section(u, atoms);
  if (Distance_Restraints.Count >= 1) Distance_Section(u, atoms, group);
  if (Angle_Restraints.Count >= 1) Angle_Section(u, atoms, group);
  if (Torsion_Restraints.Count >= 1) Torsion_Section(u, atoms, group);
}

void Write_Restraints_ObsCalc(const Atom_List& atoms, std::optional<int> unit) {
  const int u = unit.value_or(Standard_Output);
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

}  // namespace vdl::refinement_codes
