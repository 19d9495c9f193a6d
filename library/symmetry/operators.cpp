/*
 * Compares groups, converts a group with real-valued operators to the conventional type, and
 * stores a group as a plain run of binary items. Writer and reader must handle the same items in
 * the same order and with the same text lengths, because the code stores no marks between items. A
 * list of variable length comes after its count, and the reader checks that count before it sizes
 * or indexes the list. The copy reports a refusal through the module error state, the reader
 * through its ok argument.
 */
#include "vdl/symmetry/operators.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::symmetry {

namespace {

// Largest counts a group file may hold: 192 centring vectors (the capacity
// of the current lattice), 24 reduced operators doubled by the inversion
// times 192 centring vectors.
constexpr int32_t Max_File_Centring = 192;
constexpr int32_t Max_File_Operators = 24 * 2 * 192;

using records::Bin_Reader;
using records::Put_I32;
using records::Put_R32;

using records::Put_Text;

}  // namespace

// Only multiplicities and operator texts decide; symbols and setting are not looked at. A
// multiplicity of 0 equals nothing, so even two empty groups compare as different.
bool Equal_Groups(const Space_Group& group1, const Space_Group& group2) {
  if (group1.General_Multiplicity == 0 || group2.General_Multiplicity == 0) return false;
  if (group1.General_Multiplicity != group2.General_Multiplicity) return false;
  return vdl::strings::Same_Text_Sets(group1.Operator_Texts, Operator_Text_Length,
                                      group1.General_Multiplicity, group2.Operator_Texts,
                                      Operator_Text_Length, group2.General_Multiplicity);
}

void Copy_SpaceGroup(const NonConv_Space_Group& source, Space_Group& target) {
  // The target is emptied before the check and filled only after the operators have passed, so a
  // refusal leaves a default group and not a half-copied one.
  target = Space_Group{};
  Init_Err_Symmetry();
  // The smaller of list size and multiplicity is used. A negative multiplicity is raised to 0
  // first, since the conversion to size_t would turn it into a huge count.
  const auto nops = std::min<std::size_t>(source.Operators.size(),
                                          static_cast<std::size_t>(std::max(source.General_Multiplicity, 0)));
  // The copy needs integral rotations and translations on the 1/24 grid of
  // the conventional operators. An entry below 1 in size is refused when
  // 100|e| lies strictly between 0.5 and 99.5; a larger one, and a
  // translation measured in 1/24ths, when it lies more than 0.005 (of an
  // integer, of 1/24) from the nearest grid point. Without the second test
  // 1.5 would be rounded into a rotation that is not the source's, and a
  // translation such as 0.1, which no conventional operator carries, copied.
  auto refused_rotation = [](float e) {
    // 0.004 gives 0.4 and passes as 0, 0.996 gives 99.6 and passes as 1, and 0.5 gives 50 and is
    // refused.
    const float a = 100.0f * std::fabs(e);
    if (a > 0.5f && a < 99.5f) return true;
    return std::fabs(e) >= 1.0f && std::fabs(e - std::nearbyint(e)) > 0.005f;
  };
  auto refused_translation = [](float t) {
    // The allowance of 24 * 0.005 is 0.12 of a grid step, or 0.005 in the translation itself. 0.25
    // is 6 steps and passes; 0.1 is 2.4 steps, 0.4 from the nearest, and is refused.
    const double u = 24.0 * static_cast<double>(t);
    return !std::isfinite(u) || std::fabs(u - std::nearbyint(u)) > 24.0 * 0.005;
  };
  for (std::size_t k = 0; k < nops; ++k) {
    bool refused = false;
    for (const auto& row : source.Operators[k].Rotation)
      for (float e : row) refused = refused || refused_rotation(e);
    for (float t : source.Operators[k].Translation) refused = refused || refused_translation(t);
    if (refused) {
      Set_Err_Symmetry("No copy was possible for SpgN to Spg");
      return;
    }
  }
  target.Group_Number = source.Group_Number;
  target.HM_Symbol = source.HM_Symbol;
  target.Hall_Symbol = source.Hall_Symbol;
  target.Generalized_Hall_Symbol = source.Generalized_Hall_Symbol;
  target.Crystal_System = source.Crystal_System;
  target.Laue_Class = source.Laue_Class;
  target.Point_Group = source.Point_Group;
  target.Setting_Choice = source.Setting_Choice;
  target.Setting_Type = source.Setting_Type;
  target.Lattice_Letter = source.Lattice_Letter;
  target.Lattice_Symbol = source.Lattice_Symbol;
  target.Num_Centring_Vectors = source.Num_Centring_Vectors;
  target.Centring_Vectors = source.Centring_Vectors;
  target.Centring_Text = source.Centring_Text;
  target.Centrosymmetry_Text = source.Centrosymmetry_Text;
  target.Centrosymmetry_Code = source.Centrosymmetry_Code;
  target.Inversion_Centre = source.Inversion_Centre;
  target.Num_Reduced_Ops = source.Num_Reduced_Ops;
  target.General_Multiplicity = source.General_Multiplicity;
  target.Num_Generators = source.Num_Generators;
  target.Operator_Texts = source.Operator_Texts;
  target.Operators.resize(nops);
  for (std::size_t k = 0; k < nops; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Entries that passed the check above lie within 0.005 of an integer
        // or beyond 0.995; clamp before converting so no value leaves 32 bits.
        const float e = source.Operators[k].Rotation[i][j];
        const float c = std::fmax(std::fmin(e, 2.0e9f), -2.0e9f);
        target.Operators[k].Rotation[i][j] = static_cast<int32_t>(std::lround(c));
      }
    // Translations are taken over as they are, not moved onto the grid; only the rotations are
    // rounded.
    target.Operators[k].Translation = source.Operators[k].Translation;
  }
}

// Collects the whole group in memory and hands it over in one call. Centring vectors and operators
// that a list lacks are written as default entries, so that the number of items matches the count
// the reader goes by.
void Write_Bin_SpaceGroup(const Space_Group& g, int unit) {
  std::vector<std::byte> out;
  const int32_t n = g.Num_Centring_Vectors;
  Put_I32(out, g.Group_Number);
  Put_Text(out, g.HM_Symbol, HM_Symbol_Length);
  Put_Text(out, g.Hall_Symbol, Hall_Symbol_Length);
  Put_Text(out, g.Crystal_System, Crystal_System_Length);
  Put_Text(out, g.Laue_Class, Class_Name_Length);
  Put_Text(out, g.Point_Group, Class_Name_Length);
  Put_Text(out, g.Setting_Choice, Class_Name_Length);
  Put_Text(out, g.Setting_Type, Setting_Type_Length);
  // True is stored as -1, with all bits set, and the reader tests only the lowest bit.
  Put_I32(out, g.Hexagonal_Axes ? -1 : 0);
  Put_Text(out, g.Lattice_Letter, 1);
  Put_Text(out, g.Lattice_Symbol, 2);
  Put_I32(out, n);
  for (int32_t k = 0; k < n; ++k) {
    const Vec3R v = static_cast<std::size_t>(k) < g.Centring_Vectors.size()
                        ? g.Centring_Vectors[static_cast<std::size_t>(k)]
                        : Vec3R{};
    for (float c : v) Put_R32(out, c);
  }
  Put_Text(out, g.Centring_Text, Centring_Text_Length);
  Put_Text(out, g.Centrosymmetry_Text, Centrosymmetry_Text_Length);
  Put_I32(out, g.Centrosymmetry_Code);
  for (float c : g.Inversion_Centre) Put_R32(out, c);
  Put_I32(out, g.Num_Reduced_Ops);
  Put_I32(out, g.General_Multiplicity);
  Put_I32(out, g.Num_Generators);
  for (int32_t k = 0; k < g.General_Multiplicity; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    const Sym_Op op = uk < g.Operators.size() ? g.Operators[uk] : Sym_Op{};
    // The column index runs outside, so a rotation is stored column by column. The reader uses the
    // same nesting; changing one alone would transpose the matrices.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Put_I32(out, op.Rotation[i][j]);
    for (float c : op.Translation) Put_R32(out, c);
    Put_Text(out, uk < g.Operator_Texts.size() ? g.Operator_Texts[uk] : std::string(), Operator_Text_Length);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 3; ++i) Put_R32(out, g.Asym_Unit[i][c]);
  const Wyckoff_Info& w = g.Wyckoff_Positions;
  const int32_t npos = std::clamp(w.Num_Positions, 0, Max_Wyckoff_Positions);
  Put_I32(out, w.Num_Positions);
  for (int32_t i = 0; i < npos; ++i) {
    const Wyckoff_Position& p = w.Positions[static_cast<std::size_t>(i)];
    const int32_t norb = std::clamp(p.Orbit_Count, 0, Max_Orbit_Texts);
    Put_I32(out, p.Orbit_Count);
    Put_Text(out, p.Representative, Wyckoff_Text_Length);
    for (int32_t k = 0; k < norb; ++k)
      Put_Text(out, p.Orbit_Texts[static_cast<std::size_t>(k)], Wyckoff_Text_Length);
  }
  records::Write_Bytes(unit, out);
}

// Reads in the writer's order into an emptied group. Values are stored as they arrive, so when ok
// is false g can hold the items read before the failure and is not to be used.
void Read_Bin_SpaceGroup(Space_Group& g, int unit, bool& ok) {
  g = Space_Group{};
  Bin_Reader in{unit, true};
  int32_t hex = 0;
  int32_t n = 0;
  // The chain stops at the first item that fails; its own value is not used, because in.ok carries
  // the result.
  in.I32(g.Group_Number) && in.Text(g.HM_Symbol, HM_Symbol_Length) &&
      in.Text(g.Hall_Symbol, Hall_Symbol_Length) && in.Text(g.Crystal_System, Crystal_System_Length) &&
      in.Text(g.Laue_Class, Class_Name_Length) && in.Text(g.Point_Group, Class_Name_Length) &&
      in.Text(g.Setting_Choice, Class_Name_Length) && in.Text(g.Setting_Type, Setting_Type_Length) &&
      in.I32(hex) && in.Text(g.Lattice_Letter, 1) && in.Text(g.Lattice_Symbol, 2) && in.I32(n);
  if (!in.ok) {
    ok = false;
    return;
  }
  g.Hexagonal_Axes = (hex & 1) != 0;
  g.Num_Centring_Vectors = n;
  // The count is checked before the list is sized, so a damaged file cannot ask for a negative or
  // huge number of vectors.
  if (n < 0 || n > Max_File_Centring) {
    ok = false;
    return;
  }
  g.Centring_Vectors.assign(static_cast<std::size_t>(n), Vec3R{});
  for (auto& v : g.Centring_Vectors) in.Vec(v);
  in.Text(g.Centring_Text, Centring_Text_Length) &&
      in.Text(g.Centrosymmetry_Text, Centrosymmetry_Text_Length) && in.I32(g.Centrosymmetry_Code) &&
      in.Vec(g.Inversion_Centre) && in.I32(g.Num_Reduced_Ops) && in.I32(g.General_Multiplicity) &&
      in.I32(g.Num_Generators);
  const int32_t m = g.General_Multiplicity;
  if (!in.ok || m < 0 || m > Max_File_Operators) {
    ok = false;
    return;
  }
  g.Operators.assign(static_cast<std::size_t>(m), Sym_Op{});
  g.Operator_Texts.assign(static_cast<std::size_t>(m), std::string());
  for (int32_t k = 0; k < m && in.ok; ++k) {
    Sym_Op& op = g.Operators[static_cast<std::size_t>(k)];
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) in.I32(op.Rotation[i][j]);
    in.Vec(op.Translation);
    in.Text(g.Operator_Texts[static_cast<std::size_t>(k)], Operator_Text_Length);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 3; ++i) in.R32(g.Asym_Unit[i][c]);
  int32_t npos = 0;
  in.I32(npos);
  // One test covers the operators, the asymmetric unit and the count of positions before npos is
  // used.
  if (!in.ok) {
    ok = false;
    return;
  }
  g.Wyckoff_Positions.Num_Positions = npos;
  if (npos < 0 || npos > Max_Wyckoff_Positions) {
    ok = false;
    return;
  }
  for (int32_t i = 0; i < npos; ++i) {
    Wyckoff_Position& p = g.Wyckoff_Positions.Positions[static_cast<std::size_t>(i)];
    // A count outside 0 to Max_Orbit_Texts ends the reading, since the loop below uses it to index
    // the texts of the position.
    if (!in.I32(p.Orbit_Count) || p.Orbit_Count < 0 || p.Orbit_Count > Max_Orbit_Texts) {
      ok = false;
      return;
    }
    in.Text(p.Representative, Wyckoff_Text_Length);
    for (int32_t k = 0; k < p.Orbit_Count; ++k)
      in.Text(p.Orbit_Texts[static_cast<std::size_t>(k)], Wyckoff_Text_Length);
  }
  ok = in.ok;
}

}  // namespace vdl::symmetry
