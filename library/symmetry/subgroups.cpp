/*
 * Lists subgroups of a space group by building a group from each small choice of the parent's
 * operators. The parent's centring translations go into each choice, joined by no, one or two
 * further operators, and for a centric parent each new result is tried again with the inversion
 * added. Builds are made in the next free slot of the caller's array and kept when no earlier
 * entry has the same operators.
 */
#include "vdl/symmetry/subgroups.hpp"

#include <string>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/hall_of_group.hpp"

namespace vdl::symmetry {

namespace {
constexpr std::size_t Generator_Length = 30;
}

void Get_Subgroups(const Space_Group& parent, std::span<Space_Group> subgroups, int32_t& count,
                   std::vector<std::vector<bool>>* membership) {
  // The parent must not be an element of the array, which is wiped here before the parent is read.
  for (auto& s : subgroups) s = Space_Group{};
  count = 0;
  const auto size = static_cast<int32_t>(subgroups.size());
  const int32_t nops = static_cast<int32_t>(std::min(parent.Operators.size(), parent.Operator_Texts.size()));
  // m is the length of one centring block. With m = 8 the second block starts at operator 9, whose
  // text serves as the centring generator.
  const int32_t m = std::min(
      parent.Centrosymmetry_Code == 1 ? parent.Num_Reduced_Ops : 2 * parent.Num_Reduced_Ops, nops);
  const bool centric = parent.Centrosymmetry_Code != 1 && parent.Num_Reduced_Ops < nops;
  auto text = [&](int32_t k) {
    return vdl::Fit(parent.Operator_Texts[static_cast<std::size_t>(k - 1)], Generator_Length);
  };

  std::vector<std::string> centring;
  for (int32_t k = 2; k <= parent.Num_Centring_Vectors; ++k)
    if ((k - 1) * m + 1 <= nops) centring.push_back(text((k - 1) * m + 1));

  bool full = false;
  // One build; true when the result repeats a listed subgroup.
  auto attempt = [&](const std::vector<std::string>& gens) {
    // A build needs a free slot even if it would prove a repeat, so a full array ends the search.
    if (count >= size) {
      full = true;
      return true;
    }
    Space_Group& g = subgroups[static_cast<std::size_t>(count)];
    Set_SpaceGroup(" ", g, gens, static_cast<int32_t>(gens.size()), "gen");
    for (int32_t j = 0; j < count; ++j) {
      const Space_Group& h = subgroups[static_cast<std::size_t>(j)];
      if (h.General_Multiplicity != 0 && h.General_Multiplicity == g.General_Multiplicity &&
          vdl::strings::Same_Text_Sets(g.Operator_Texts, Operator_Text_Length, g.General_Multiplicity,
                                       h.Operator_Texts, Operator_Text_Length, h.General_Multiplicity)) {
        g = Space_Group{};
        return true;
      }
    }
    Find_Hall_Symbol(g);
    ++count;
    return false;
  };
  auto series = [&](std::vector<std::string> gens) {
    // A repeated group is not tried with the inversion.
    if (attempt(gens) || full) return;
    if (!centric) return;
    gens.push_back(text(parent.Num_Reduced_Ops + 1));
    attempt(gens);
  };

  series(centring);
  for (int32_t e = 2; e <= m && !full; ++e) {
    std::vector<std::string> gens = centring;
    gens.push_back(text(e));
    series(gens);
  }
  for (int32_t e1 = 2; e1 < m && !full; ++e1)
    for (int32_t e2 = e1 + 1; e2 <= m && !full; ++e2) {
      std::vector<std::string> gens = centring;
      gens.push_back(text(e1));
      gens.push_back(text(e2));
      series(gens);
    }
  // After an early stop the membership table is left as the caller passed it.
  if (full || !membership) return;
  for (auto& row : *membership) std::fill(row.begin(), row.end(), false);
  for (int32_t i = 0; i < count; ++i) {
    const Space_Group& s = subgroups[static_cast<std::size_t>(i)];
    // Rows are parent operators and columns subgroups. The caller sizes the table, and entries
    // outside it are skipped.
    for (int32_t j = 0; j < parent.General_Multiplicity && static_cast<std::size_t>(j) < membership->size();
         ++j) {
      auto& row = (*membership)[static_cast<std::size_t>(j)];
      if (static_cast<std::size_t>(i) >= row.size() ||
          static_cast<std::size_t>(j) >= parent.Operator_Texts.size())
        continue;
      const std::string& t = parent.Operator_Texts[static_cast<std::size_t>(j)];
      for (const auto& u : s.Operator_Texts)
        if (vdl::Same_Text(u, t)) {
          row[static_cast<std::size_t>(i)] = true;
          break;
        }
    }
  }
}

}  // namespace vdl::symmetry
