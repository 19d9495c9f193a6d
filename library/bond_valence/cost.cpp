/*
 * Turns the misfit between bond-valence sums and charges into one cost figure, with a separate sum
 * over neighbours of like charge. Both cost functions run Cost_Pass over the neighbour table and
 * the pair parameters; they differ in the like-charge formula and in whether atoms marked in
 * Free_Values[4] are skipped. The pass also writes into the list it is given, so the list cannot
 * be constant. Get_Ionic_Radius stands apart and looks a radius up by symbol.
 */
#include "vdl/bond_valence/cost.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/bond_valence/internal.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/coordination.hpp"

namespace vdl::bond_valence {

namespace {

enum class Like_Term { Repulsion, Coulomb };

// The common pass of both cost terms: sums A and Q of the deviations and the
// like-charge sum of the chosen kind.
void Cost_Pass(Atom_Species_List& list, bool skip_excluded, Like_Term kind, float& sum_a, float& sum_q,
               float& like) {
  float t = list.Tolerance * 0.01f;
  if (static_cast<double>(t) <= 0.001) t = 0.2f;
  // Tolerance is a percentage: 20 gives f = 1.2, and so does 0, through the fallback above.
  const float f = 1.0f + t;
  sum_a = sum_q = like = 0.0f;
  const auto& ct = geometry::Coordination_Table;
  const auto& d0 = BVS_Pair_Table.d0;
  const auto& b0 = BVS_Pair_Table.B0;
  const int32_t na = std::min(list.Num_Atoms, static_cast<int32_t>(list.Atoms.size()));
  const int32_t ns = std::min<int32_t>({list.Num_Species, d0.Order, static_cast<int32_t>(list.Radii.size())});
  auto species_ok = [&](int32_t s) { return s >= 1 && s <= ns; };
  for (int32_t i = 1; i <= na; ++i) {
    atoms::Atom& ai = list.Atoms[i - 1];
    // A skipped atom adds nothing as a centre and keeps its old Free_Values[2], but can still
    // count as a neighbour of the others.
    if (skip_excluded && ai.Free_Values[4] > 0.01f) continue;
    const float qi = ai.Charge;
    const float si = qi < 0.0f ? -1.0f : 1.0f;
    const int32_t ci = ai.Aux_Index[0];
    const float ri = species_ok(ci) ? list.Radii[ci - 1] : 0.0f;
    float bv = 0.0f, nc = 0.0f;
    const int32_t n_neigh = i <= ct.Atom_Count && i <= static_cast<int32_t>(ct.Neighbour_Count.size())
                                ? std::min(ct.Neighbour_Count[i - 1], ct.Max_Neighbours)
                                : 0;
    for (int32_t n = 1; n <= n_neigh; ++n) {
      const auto row = static_cast<std::size_t>(i - 1), entry = static_cast<std::size_t>(n - 1);
      const int32_t k = ct.Neighbour_Atom[row][entry];
      if (k < 1 || k > na) continue;
      const atoms::Atom& ak = list.Atoms[k - 1];
      const int32_t ck = ak.Aux_Index[0];
      if (!species_ok(ck) || !species_ok(ci)) continue;  // an atom without a species takes no part
      const float qk = ak.Charge;
      const float sk = qk < 0.0f ? -1.0f : 1.0f;
      const float d = ct.Neighbour_Dist[row][entry];
      const float rk = list.Radii[ck - 1];
      // Like charges are handled before the distance test, so the cut-off below limits the bonds
      // and not this sum.
      if (sk == si) {
        if (kind == Like_Term::Repulsion)
          like += detail::Power_18(0.8f * (ri + rk) / d);
        else
          like += qi * qk / d + detail::Power_18((ri + rk) / d);
        continue;
      }
      if (d > f * (ri + rk)) continue;
      const float wk = ak.Free_Values[0];
      nc += wk;
      bv += wk * std::exp((d0(ci, ck) - d) / b0(ci, ck));
    }
    ai.Free_Values[2] = nc;
    // An atom without bonds has bv = 0 and so is charged its full valence: with qi = 2, delta is
    // -2.
    const float delta = bv - std::fabs(qi);
    const float w = static_cast<float>(ai.Multiplicity) * ai.Free_Values[0];
    sum_a += std::fabs(delta) * w;
    sum_q += delta * delta * w;
  }
}

}  // namespace

void BVS_Deviation_Cost(Atom_Species_List& list, float& Cost, float* Rep_Energy, bool Rms_Form) {
  float a = 0.0f, q = 0.0f, rep = 0.0f;
  Cost_Pass(list, true, Like_Term::Repulsion, a, q, rep);
  if (Rep_Energy) *Rep_Energy = rep;
  Cost = Rms_Form ? 100.0f * std::sqrt(q / list.N_Atoms_UCell) : 100.0f * a / list.N_Atoms_UCell;
}

void BVS_Coulomb_Cost(Atom_Species_List& list, float& Cost, float& Coulomb_Energy) {
  float a = 0.0f, q = 0.0f, e = 0.0f;
  Cost_Pass(list, false, Like_Term::Coulomb, a, q, e);
  Coulomb_Energy = e;
  Cost = 100.0f * a / list.N_Atoms_UCell;
}

void Get_Ionic_Radius(std::string_view Ion_Symbol, float& radius) {
  radius = 0.0f;
  for (const BV_Ion& row : BV_Ion_Table)
    if (vdl::Same_Text(Ion_Symbol, row.Symb)) {
      radius = row.Radius;
      break;
    }
  // Covers both a symbol that was not found, which leaves 0, and a table radius below 0.01.
  if (radius < 0.01f) radius = 1.0f;
}

}  // namespace vdl::bond_valence
