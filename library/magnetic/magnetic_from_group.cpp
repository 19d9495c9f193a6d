/*
 * Turns a magnetic group record into two other descriptions: a propagation-vector model and a
 * crystallographic space group. Both conversions reset their output first and then copy; no
 * symmetry is worked out here. The model conversion makes its mode, parent and list-length checks
 * before it copies anything, so a refused call leaves the reset model. The space-group conversion
 * has no error path and cuts its copies to what the lists hold.
 */
#include "vdl/magnetic/magnetic_from_group.hpp"

#include <algorithm>
#include <string>

#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::magnetic {

namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The parent is known and the transformation from it can be read.
bool Parent_Given(const Magnetic_Space_Group_Type& g) {
  // Either the number or the symbol is enough for the parent, but the transformation text is
  // needed in both cases.
  if (!(g.Parent_Number > 0 || !Blank(g.Parent_Symbol)) || Blank(g.Transform_From_Parent)) return false;
  vdl::strings::Triplet_Matrix rows{};
  Vec3R origin{};
  // The parse is run only for the error flag it leaves; rows and origin are thrown away.
  vdl::strings::Setting_Text_To_Transform(g.Transform_From_Parent, rows, origin, "abc;");
  return !vdl::strings::Err_Strings;
}

// "mx,-my,mz" -> "u,-v,w, 0.0".
std::string Matrix_Text(std::string_view mcif) {
  std::string t;
  for (char c : mcif) {
    // Dropping the letter m turns "-mx+my" into "-u+v"; signs, digits and commas pass through
    // unchanged.
    if (c == 'm' || c == ' ') continue;
    t += c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  }
  return vdl::Fit(t + ", 0.0", Mag_Op_Text_Length);
}

}  // namespace

void Magnetic_Symmetry_From_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                  Magnetic_Symmetry& model) {
  model = Magnetic_Symmetry{};
  Init_Magnetic_Symmetry(model);
  const bool parent = Parent_Given(group);
  const std::string m = vdl::strings::Lower_Copy(
      std::string(mode.substr(0, std::min<std::size_t>(2, mode.size()))));
  const bool mc = m == "mc";
  // An unknown mode, or one shorter than two characters, ends here without an error, so the caller
  // sees only the reset model.
  if (!mc && m != "cc") return;
  if (mc && !group.Magnetic_Cell_Given) {
    Set_Err_Magnetic_Symmetry(
        " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
    return;
  }
  if (!mc && !parent) {
    Set_Err_Magnetic_Symmetry(
        " This option is available only if the parent group and the transformation has ben provided! Use mode "
        "MC!");
    return;
  }
  // A negative Multip counts as zero; it then passes the length checks and gives a model without
  // operators.
  const int32_t n = std::max(group.Multip, 0);
  const auto need = static_cast<std::size_t>(n);
  // The numeric operators may be missing altogether, but a list that is present must be long
  // enough, because the copies below take n entries without looking at the size again.
  if (group.Sym_Op_Texts.size() < need || group.Mag_Ops.size() < need || group.Mag_Op_Texts.size() < need ||
      (!group.Sym_Ops.empty() && group.Sym_Ops.size() < need)) {
    Set_Err_Magnetic_Symmetry(
        " The operator lists of the Magnetic_Space_Group_Type are shorter than its multiplicity!");
    return;
  }

  model.Model_Name = mc ? "Using the magnetic cell"
                        : vdl::Fit("Using the crystal cell and k-vectors ", Model_Name_Length);
  model.Moment_Frame = "Crystal_Frame";
  model.BNS_Number = group.BNS_Number;
  model.OG_Number = group.OG_Number;
  model.BNS_Symbol = group.BNS_Symbol;
  model.OG_Symbol = group.OG_Symbol;
  model.Magnetic_Type = group.Magnetic_Type;
  model.Parent_Number = group.Parent_Number;
  model.Parent_Symbol = group.Parent_Symbol;
  model.Lattice = mc ? "P" : vdl::Fit(group.Parent_Symbol.substr(0, 1), 1);
  // The group's whole list, centring copies included, becomes the reduced set. The centring and
  // centre counts are therefore 1: with 4 positions and 2 centrings n is 8 and nothing is left to
  // multiply in.
  model.Num_Reduced_Ops = n;
  model.Multip = n;
  model.Num_Irreps = 0;
  model.Mag_Ops_Per_Op = 1;
  model.Crystal_Centre = 1;
  model.Magnetic_Centre = 1;
  model.Num_Prop_Vectors = 1;
  model.Num_Centring = 1;

  if (!group.Sym_Ops.empty()) model.Sym_Ops.assign(group.Sym_Ops.begin(), group.Sym_Ops.begin() + n);
  model.Sym_Op_Texts.assign(group.Sym_Op_Texts.begin(), group.Sym_Op_Texts.begin() + n);
  model.Mag_Ops.resize(need);
  model.Mag_Op_Texts.resize(need);
  for (std::size_t i = 0; i < need; ++i) {
    // One matrix per operator, to agree with Mag_Ops_Per_Op. The group's +1 or -1 stays in the
    // field that a model reads as a phase in cycles; whole cycles give the same factor as the 0.0
    // in the text.
    model.Mag_Ops[i] = {group.Mag_Ops[i]};
    model.Mag_Op_Texts[i] = {group.Mcif_Op_Texts ? Matrix_Text(group.Mag_Op_Texts[i])
                                                 : group.Mag_Op_Texts[i]};
  }
}

void Set_Space_Group_From_Magnetic_Group(const Magnetic_Space_Group_Type& group, symmetry::Space_Group& sg) {
  sg = symmetry::Space_Group{};
  // This number runs over the magnetic groups, so it can't be used to look up one of the 230 space
  // groups.
  sg.Group_Number = group.Shubnikov_Number;
  sg.HM_Symbol = vdl::Fit(group.BNS_Symbol, 20);
  sg.Hall_Symbol = vdl::Fit(group.BNS_Symbol, 16);
  sg.Generalized_Hall_Symbol = vdl::Fit(group.BNS_Symbol, 90);
  sg.Centring_Text = vdl::Fit(group.BNS_Symbol, 51);
  sg.Lattice_Symbol = vdl::Fit(group.BNS_Symbol, 2);
  sg.Crystal_System = group.Crystal_System;
  // Copies the leading entries with the count held between 0 and the list's size: a count of 5 on
  // a list of 3 gives 3 entries, a negative count none.
  auto first = [](const auto& list, int32_t count) {
    const auto n = static_cast<std::ptrdiff_t>(
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, list.size()));
    return std::vector(list.begin(), list.begin() + n);
  };
  sg.Centring_Vectors = first(group.Centring_Vectors, group.Num_Centring);
  for (const Vec3R& t : first(group.Anti_Centring_Vectors, group.Num_Anti_Centring))
    sg.Centring_Vectors.push_back(t);
  // Counted from the joined list, not from the group's two counts, so that it agrees with the
  // vectors really held.
  sg.Num_Centring_Vectors = static_cast<int32_t>(sg.Centring_Vectors.size());
  sg.Centrosymmetry_Text = group.Centrosymmetry;
  sg.Centrosymmetry_Code = group.Centred;
  sg.Inversion_Centre = group.Centre_Coords;
  sg.Num_Reduced_Ops = group.Num_Reduced_Ops;
  sg.General_Multiplicity = group.Multip;
  sg.Operators = first(group.Sym_Ops, group.Multip);
  sg.Operator_Texts = first(group.Sym_Op_Texts, group.Multip);
  // Keeps texts and operators the same length: missing texts become empty, surplus ones are
  // dropped.
  sg.Operator_Texts.resize(sg.Operators.size());
}

}  // namespace vdl::magnetic
