/*
 * Fills the per-reflection and per-atom tables that the annealing cost reads, after checking that
 * atoms times reflections fits in MaxPOINT. SA_Metric is set before that check, so it is updated
 * even when the tables are refused.
 */
#include "qd/global_search/anneal_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/global_search/anneal_cost_magnetic.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"

namespace qd::global_search {

std::array<float, 6> SA_Metric{};

int64_t SA_Table_Entries(int32_t pattern, int32_t phase) {
  // Widened before multiplying, so a product beyond the 32-bit range still compares correctly with
  // MaxPOINT.
  return int64_t{Phase(phase).Nat} * Phase_Pat(phase, pattern).Nrefl_Phase;
}

void Prepare_SA_Tables(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t first, int32_t last) {
  SA_Metric = single_crystal::Phase_Metric(pattern, phase);
  const int64_t v = SA_Table_Entries(pattern, phase);
  if (v > Dim.MaxPOINT) {
    console::Print_Message_Number_Con("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                                      static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)), 0.0f, 1);
    console::Warning_Message_Con(
        " To overcome this problem increase MaxPOINT above NATM x NREF in quandrel.dim", 1);
    return;
  }
  // The six coefficients come as three squares, then the bc, ac and ab terms, hence g[5] beside
  // g[0] and g[3] in the last column.
  const auto& g = SA_Metric;
  const std::array<std::array<float, 3>, 3> metric = {
      {{g[0], g[5], g[4]}, {g[5], g[1], g[3]}, {g[4], g[3], g[2]}}};
  single_crystal::Prepare_Sxtal_Work(pattern, phase, atom_offset, last, first, metric);
  // The magnetic form factors of a magnetic phase's atoms, at the s2 the
  // cost evaluates each reflection with.
  if (!SA_Magnetic_Kind(std::abs(Phase(phase).Jbt))) return;
  std::vector<float> s2;
  // Filled from last downwards, so s2[0] belongs to reflection last, the same order as the table
  // entries.
  for (int32_t ir = last; ir >= first; --ir) {
    const float stl = Arr.REFS(ir, 4, pattern);
    s2.push_back(stl * stl);
  }
  structure_factors::Prepare_Magnetic_Sxtal_Work(pattern, phase, atom_offset, last, s2);
}

}  // namespace qd::global_search
