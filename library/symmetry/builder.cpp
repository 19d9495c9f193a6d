#include "symmetry/builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/text.hpp"
#include "numerics/vectors.hpp"
#include "space_group_tables/settings_table.hpp"
#include "space_group_tables/wyckoff_table.hpp"
#include "strings/numbers.hpp"
#include "strings/text.hpp"
#include "symmetry/builder_modes.hpp"
#include "symmetry/group_check.hpp"
#include "symmetry/hall_of_group.hpp"
#include "symmetry/lattice.hpp"
#include "symmetry/op_texts.hpp"
#include "symmetry/rotations.hpp"


namespace vdl::symmetry {

namespace sgt = vdl::space_group_tables;

namespace {

// Rows always built from their Hall symbol when found by H-M symbol.
constexpr std::array<int32_t, 7> Hall_Rows = {211, 213, 215, 375, 429, 457, 463};

std::string Left_Adjusted(std::string_view s) {
  const std::size_t lead = s.find_first_not_of(' ');
  return lead == std::string_view::npos ? std::string() : std::string(s.substr(lead));
}

int32_t Find_Row_By_HM(const std::string& symbol20) {
  const std::string key = vdl::Padded(symbol20, sgt::HM_Symbol_Length);
  for (std::size_t k = 0; k < sgt::Settings_Table.size(); ++k)
    if (vdl::Padded(sgt::Settings_Table[k].HM_Symbol, sgt::HM_Symbol_Length) == key)
      return static_cast<int32_t>(k + 1);
  return -1;
}

int32_t Find_Row_By_Hall(const std::string& symbol20) {
  const std::string key = vdl::Padded(symbol20, sgt::Hall_Symbol_Length);
  for (std::size_t k = 0; k < sgt::Settings_Table.size(); ++k)
    if (vdl::Padded(vdl::strings::Upper_Copy(sgt::Settings_Table[k].Hall_Symbol),
                    sgt::Hall_Symbol_Length) == key)
      return static_cast<int32_t>(k + 1);
  return -1;
}

int32_t Find_Row_By_Number(int32_t number) {
  for (std::size_t k = 0; k < sgt::Settings_Table.size(); ++k)
    if (sgt::Settings_Table[k].Number == number) return static_cast<int32_t>(k + 1);
  return -1;
}

void Set_Lattice_Fields(Space_Group& g, int32_t lattice_number, const std::string& lattice_symbol) {
  g.Lattice_Letter = vdl::Fit(Current_Lattice_Letter, 1);
  g.Lattice_Symbol = vdl::Fit(lattice_symbol, 2);
  g.Num_Centring_Vectors = std::clamp(Current_Num_Centring, 0, Max_Centring_Vectors);
  g.Centring_Vectors.assign(Current_Centring_Vectors.begin(),
                            Current_Centring_Vectors.begin() + g.Num_Centring_Vectors);
  if (lattice_number >= 1 && lattice_number <= 8)
    g.Centring_Text = std::string(Centring_Texts[static_cast<std::size_t>(lattice_number - 1)]);
}

void Set_Centro_Fields(Space_Group& g, int32_t code, const Vec3R& centre) {
  g.Centrosymmetry_Code = code;
  if (code >= 0 && code <= 2)
    g.Centrosymmetry_Text = std::string(Centrosymmetry_Texts[static_cast<std::size_t>(code)]);
  g.Inversion_Centre = centre;
}

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

void Build_Fixed(std::string_view symbol, Space_Group& g,
                 std::optional<std::span<const std::string>> texts, std::optional<int32_t> count) {
  if (!texts || !count || *count < 0 || static_cast<std::size_t>(*count) > texts->size()) {
    Set_Err_Symmetry(" Generators should be provided if FIX option is Used");
    return;
  }
  const int32_t n = *count;
  if (n > Max_Work_Operators) {
    Set_Err_Symmetry(" Problems in SpaceGroup");
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    Sym_Op& op = Work.Operators[static_cast<std::size_t>(i)];
    Read_Op_String((*texts)[static_cast<std::size_t>(i)], 1, op.Rotation, &op.Translation, true);
    if (Err_Symmetry) return;
  }
  const std::string given = vdl::Used(symbol).empty() ? std::string("Z") : std::string(1, symbol[0]);
  int32_t system = 0, code = 1, lattice_number = 0;
  std::string lattice_symbol, letter;
  Vec3R centre{};
  Find_Lattice_And_Centre(system, code, lattice_number,
                          std::span<const Sym_Op>(Work.Operators.data(), static_cast<std::size_t>(n)),
                          lattice_symbol, centre, letter, given);
  Work.Lattice_Symbol = lattice_symbol;
  Work.Inversion_Centre = centre;
  g.Setting_Choice = vdl::Fit(Setting_Fixed, Class_Name_Length);
  g.Setting_Type = std::string(Setting_Non_Conventional);
  g.HM_Symbol = "unknown";
  g.Hall_Symbol = "unknown";
  g.Crystal_System.clear();
  Set_Lattice_Fields(g, lattice_number, lattice_symbol);
  Set_Centro_Fields(g, code, centre);
  g.Num_Generators = std::max(n - 1, 0);
  g.Num_Reduced_Ops = n;
  Complete_SpaceGroup(g, -1, n);
}

}  // namespace

void Set_SpaceGroup(std::string_view symbol, Space_Group& g,
                    std::optional<std::span<const std::string>> generator_texts,
                    std::optional<int32_t> generator_count, std::optional<std::string_view> option,
                    bool prefer_hall) {
  g = Space_Group{};
  Init_Err_Symmetry();
  for (auto& axis : g.Asym_Unit) axis[1] = 1.0f;
  sgt::Set_Settings_Table();
  sgt::Set_Wyckoff_Table();
  Work.Symbol = vdl::Fit(vdl::strings::Upper_Copy(Left_Adjusted(symbol)), HM_Symbol_Length);
  Work.Argument = std::string(vdl::Used(symbol));
  Work.Mode.clear();
  int32_t row = -1;

  if (option) {
    Work.Mode = vdl::Fit(vdl::strings::Upper_Copy(Left_Adjusted(*option)), 3);
    if (Work.Mode == "HMS") {
      row = Find_Row_By_HM(Work.Symbol);
    } else if (Work.Mode == "ITC") {
      std::array<float, 10> reals{};
      std::array<int32_t, 10> ints{};
      int32_t count = 0;
      vdl::strings::GETNUM(Work.Symbol, reals, ints, count);
      row = count == 1 ? Find_Row_By_Number(ints[0]) : Find_Row_By_HM(Work.Symbol);
    } else if (Work.Mode == "HAL") {
      row = Find_Row_By_Hall(Work.Symbol);
    }
  } else {
    std::array<float, 10> reals{};
    std::array<int32_t, 10> ints{};
    int32_t count = 0;
    vdl::strings::GETNUM(Work.Symbol, reals, ints, count);
    if (count == 1) {
      if (ints[0] < 1 || ints[0] > 230) {
        Set_Err_Symmetry(" Number of Space Group out of limits");
        return;
      }
      row = Find_Row_By_Number(ints[0]);
      if (row > 0) Work.Symbol = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].Hall_Symbol;
      Work.Mode = "HAL";
    } else {
      row = Find_Row_By_HM(Work.Symbol);
      if (row > 0) {
        Work.Mode = "HMS";
        const bool always_hall =
            std::find(Hall_Rows.begin(), Hall_Rows.end(), row) != Hall_Rows.end();
        if (prefer_hall || always_hall) {
          Work.Mode = "HAL";
          Work.Symbol = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].Hall_Symbol;
        }
      } else {
        row = Find_Row_By_Hall(Work.Symbol);
        if (row > 0)
          Work.Mode = "HAL";
        else
          Work.Mode = generator_texts ? "GEN" : "HAL";
      }
    }
  }

  if (Work.Mode == "FIX") {
    Build_Fixed(symbol, g, generator_texts, generator_count);
  } else if (Work.Mode == "HMS" || Work.Mode == "ITC" || Work.Mode == "HAL" || Work.Mode == "GEN") {
    Build_Symbol_Mode(g, row, generator_texts, generator_count);
  } else {
    Set_Err_Symmetry(" Problems in SpaceGroup");
  }
}

void Complete_SpaceGroup(Space_Group& g, int32_t row, int32_t fix_count) {
  if (Err_Symmetry) return;
  const bool fixed = fix_count >= 0;
  const int32_t nred = std::clamp(g.Num_Reduced_Ops, 0, Max_Work_Operators);

  g.Hexagonal_Axes = false;
  for (int32_t k = 1; k < nred; ++k) {
    const Rot3& r = Work.Operators[static_cast<std::size_t>(k)].Rotation;
    for (int c = 0; c < 2; ++c)
      if (std::abs(static_cast<int64_t>(r[0][c])) + std::abs(static_cast<int64_t>(r[1][c])) +
              std::abs(static_cast<int64_t>(r[2][c])) > 1)
        g.Hexagonal_Axes = true;
  }
  Current_Hexagonal_Axes = g.Hexagonal_Axes;

  const bool centric = g.Centrosymmetry_Code == 0 || g.Centrosymmetry_Code == 2;
  if (fixed)
    g.General_Multiplicity = fix_count;
  else
    g.General_Multiplicity = nred * (centric ? 2 : 1) * g.Num_Centring_Vectors;
  const auto gm = static_cast<std::size_t>(std::max(g.General_Multiplicity, 0));
  g.Operators.assign(gm, Sym_Op{});
  g.Operator_Texts.assign(gm, std::string());
  for (std::size_t k = 0; k < static_cast<std::size_t>(nred) && k < gm; ++k)
    g.Operators[k] = Work.Operators[k];

  if (!fixed) {
    std::size_t n = static_cast<std::size_t>(nred);
    if (centric) {
      // Bounded by the list: a group left without centring vectors (count
      // 0) has no room for the inversion block.
      for (std::size_t k = 0; k < static_cast<std::size_t>(nred) && n < gm; ++k) {
        Sym_Op op;
        op.Rotation = Negated(Work.Operators[k].Rotation);
        for (int i = 0; i < 3; ++i)
          op.Translation[i] = g.Centrosymmetry_Code == 0
                                  ? 2.0f * g.Inversion_Centre[i] - Work.Operators[k].Translation[i]
                                  : -Work.Operators[k].Translation[i];
        op.Translation = Reduced(op.Translation);
        g.Operators[n++] = op;
      }
    }
    const std::size_t block = n;
    const auto ncv = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Centring_Vectors, 0)),
                                           g.Centring_Vectors.size());
    for (std::size_t j = 1; j < ncv; ++j) {
      const Vec3R& L = g.Centring_Vectors[j];
      for (std::size_t k = 0; k < block; ++k) {
        Sym_Op op = g.Operators[k];
        for (int i = 0; i < 3; ++i) op.Translation[i] += L[i];
        op.Translation = Reduced(op.Translation);
        g.Operators[n++] = op;
      }
    }
  }

  // An impossible symbol ("C 31") or generators that need a centring not
  // given leave a list that is not closed: it is refused, not returned as
  // a group. The reduced operators, the inversion and the centring
  // translations generate the list, so their products with every operator
  // suffice. A list given whole (FIX) is taken as the caller gave it, and a
  // symbol of the settings table is a group by construction.
  if (!fixed && row < 1) {
    const std::span<const Sym_Op> all(g.Operators);
    std::vector<Sym_Op> multipliers(all.begin(),
                                    all.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      gm, static_cast<std::size_t>(nred) + (centric ? 1 : 0))));
    for (std::size_t j = 1; j < g.Centring_Vectors.size(); ++j)
      multipliers.push_back(Sym_Op{Identity_Rotation(), g.Centring_Vectors[j]});
    std::size_t a = 0, b = 0;
    if (!Closed_Under(all, multipliers, a, b)) {
      Set_Err_Symmetry(" The operators do not form a group: the product of " +
                       Get_Op_Text(multipliers[a].Rotation, multipliers[a].Translation) + " and " +
                       Get_Op_Text(all[b].Rotation, all[b].Translation) + " is not among them");
      return;
    }
  }

  for (std::size_t k = 0; k < gm; ++k)
    g.Operator_Texts[k] =
        Get_Op_Text(g.Operators[k].Rotation, g.Operators[k].Translation, Operator_Text_Length);

  if (row < 1) {
    std::string laue, pg;
    Find_Laue_And_Point_Group(g, laue, pg);
    g.Laue_Class = laue;
    g.Point_Group = pg;
  }

  if (g.Centrosymmetry_Code == 0) {
    // The inversion through the centre: the first of the inversion block,
    // or in a given list the last operator with rotation -1, the one that
    // placed the centre.
    std::string inv;
    if (fixed) {
      const Rot3 minus_one = Negated(Identity_Rotation());
      for (std::size_t k = 0; k < gm; ++k)
        if (g.Operators[k].Rotation == minus_one) inv = g.Operator_Texts[k];
    } else if (static_cast<std::size_t>(nred) < gm) {
      inv = g.Operator_Texts[static_cast<std::size_t>(nred)];
    }
    g.Centrosymmetry_Text =
        vdl::Fit(std::string(vdl::Used(g.Centrosymmetry_Text)) + "  Gen(-1):" + inv,
                 Centrosymmetry_Text_Length);
  }

  // A group closed from the caller's generators is named here, so that its
  // table row (symbol, classes, box) and special positions follow.
  if (Work.Mode == "GEN") Find_Hall_Symbol(g);
  if (vdl::Used(g.HM_Symbol).empty()) return;

  const std::string key = vdl::Padded(g.HM_Symbol, 12);
  for (const auto& w : sgt::Wyckoff_Table) {
    if (vdl::Padded(w.Symbol, 12) != key) continue;
    g.Wyckoff_Positions.Num_Positions = std::clamp<int32_t>(w.Num_Orbits, 0, Max_Wyckoff_Positions);
    for (int32_t k = 0; k < g.Wyckoff_Positions.Num_Positions; ++k)
      Expand_Wyckoff_Entry(g, g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k)],
                           w.Orbits[static_cast<std::size_t>(k)]);
    break;
  }

  if (g.HM_Symbol.size() > 1) {
    std::string tail = g.HM_Symbol.substr(1);
    vdl::strings::To_Lower(tail);
    g.HM_Symbol = g.HM_Symbol.substr(0, 1) + tail;
  }
}

void Expand_Wyckoff_Entry(Space_Group& g, Wyckoff_Position& pos, std::string_view entry) {
  pos.Orbit_Count = 0;
  for (auto& t : pos.Orbit_Texts) t.clear();
  const std::string first = Left_Adjusted(entry);
  const int32_t nc = std::max(g.Num_Centring_Vectors, 1);
  if (!first.empty()) {
    pos.Orbit_Count = 1;
    pos.Orbit_Texts[0] = vdl::Fit(first, Wyckoff_Text_Length);
    Rot3 P{};
    Vec3R p{};
    Read_Op_String(first, 1, P, &p, true);
    Init_Err_Symmetry();  // a coordinate text has a singular matrix
    const int32_t m = std::min<int32_t>(g.General_Multiplicity / nc,
                                        static_cast<int32_t>(g.Operators.size()));
    auto listed = [&](const std::string& text) {
      for (int32_t k = 0; k < pos.Orbit_Count; ++k)
        if (pos.Orbit_Texts[static_cast<std::size_t>(k)] == text) return true;
      return false;
    };
    for (int32_t j = 1; j < m && pos.Orbit_Count < Max_Orbit_Texts; ++j) {
      const Sym_Op& op = g.Operators[static_cast<std::size_t>(j)];
      const Rot3 rp = Multiply_Rotations(op.Rotation, P);
      Mat3R mr{};
      Vec3R t{};
      for (int i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (int k = 0; k < 3; ++k) {
          mr[i][k] = static_cast<float>(rp[i][k]);
          s += static_cast<float>(op.Rotation[i][k]) * p[k];
        }
        t[i] = s + op.Translation[i];
      }
      t = Reduced(t);
      const std::string text = vdl::Fit(Get_Real_Op_Text(mr, t), Wyckoff_Text_Length);
      if (listed(text)) continue;
      bool known = false;
      const auto ncv = std::min<std::size_t>(static_cast<std::size_t>(nc), g.Centring_Vectors.size());
      for (std::size_t l = 1; l < ncv && !known; ++l) {
        const Vec3R& L = g.Centring_Vectors[l];
        const Vec3R tl = Reduced({t[0] + L[0], t[1] + L[1], t[2] + L[2]});
        if (listed(vdl::Fit(Get_Real_Op_Text(mr, tl), Wyckoff_Text_Length))) known = true;
      }
      if (known) continue;
      pos.Orbit_Texts[static_cast<std::size_t>(pos.Orbit_Count++)] = text;
    }
  }
  pos.Multiplicity = pos.Orbit_Count * g.Num_Centring_Vectors;
}

}  // namespace vdl::symmetry
