#include "vdl/bond_valence/tables.hpp"

#include <algorithm>

namespace vdl::bond_valence {

// Rows 1 and 2 are the two compilations most rows come from; the soft
// parameters are Chen & Adams's. The other reference numbers of the tables
// name sources whose citations the table does not hold.
const std::array<std::string_view, 36> BV_References = {
    "Unknown",
    "I.D. Brown and D. Altermatt, Acta Cryst. B41 (1985) 244-247 (empirical)",
    "N.E. Brese and M. O'Keeffe, Acta Cryst. B47 (1991) 192-197 (extrapolated)",
    "Source 3 of the built-in parameters, not held (includes second neighbours)",
    "Source 4 of the built-in parameters, citation not held",
    "Source 5 of the built-in parameters, citation not held",
    "Source 6 of the built-in parameters, citation not held",
    "Source 7 of the built-in parameters, citation not held",
    "Source 8 of the built-in parameters, citation not held",
    "Source 9 of the built-in parameters, citation not held",
    "Source 10 of the built-in parameters, citation not held",
    "Source 11 of the built-in parameters, citation not held",
    "Source 12 of the built-in parameters, citation not held",
    "Source 13 of the built-in parameters, citation not held",
    "Source 14 of the built-in parameters, citation not held",
    "Source 15 of the built-in parameters, citation not held",
    "Source 16 of the built-in parameters, citation not held",
    "Source 17 of the built-in parameters, citation not held",
    "Source 18 of the built-in parameters, citation not held",
    "Source 19 of the built-in parameters, citation not held",
    "Source 20 of the built-in parameters, citation not held",
    "Source 21 of the built-in parameters, citation not held",
    "Source 22 of the built-in parameters, citation not held",
    "Source 23 of the built-in parameters, citation not held",
    "Source 24 of the built-in parameters, citation not held",
    "Source 25 of the built-in parameters, citation not held",
    "Source 26 of the built-in parameters, citation not held",
    "Source 27 of the built-in parameters, citation not held",
    "Source 28 of the built-in parameters, citation not held",
    "Source 29 of the built-in parameters, citation not held",
    "Source 30 of the built-in parameters, citation not held",
    "Source 31 of the built-in parameters, citation not held",
    "Source 32 of the built-in parameters, citation not held",
    "Source 33 of the soft parameters, citation not held",
    "H. Chen and S. Adams, IUCrJ 4 (2017) 614-625 (softBVS)",
    "Source 35 of the soft parameters, citation not held",
};

namespace {
template <class Row, std::size_t N>
void Fill(std::vector<Row>& table, const std::array<Row, N>& rows) {
  if (table.size() != N) table.resize(N);  // allocate only once
  std::copy(rows.begin(), rows.end(), table.begin());
}
}  // namespace

void Set_BV_Ion_Table() { Fill(BV_Ion_Table, detail::BV_Ion_Rows); }
void Set_BVS_Par_Table() { Fill(BVS_Par_Table, detail::BVS_Par_Rows); }
void Set_BVEL_Par_Table() { Fill(BVEL_Par_Table, detail::BVEL_Par_Rows); }
void Set_BVEL_Cation_Table() { Fill(BVEL_Cation_Table, detail::BVEL_Cation_Rows); }

void Free_BV_Ion_Table() { std::vector<BV_Ion>().swap(BV_Ion_Table); }
void Free_BVS_Par_Table() { std::vector<BVS_Par>().swap(BVS_Par_Table); }
void Free_BVEL_Par_Table() { std::vector<BVEL_Par>().swap(BVEL_Par_Table); }
void Free_BVEL_Cation_Table() { std::vector<BVEL_Cation>().swap(BVEL_Cation_Table); }

int32_t BV_Anion_Index(std::string_view symbol) {
  for (int k = 0; k < BV_Anion_Count; ++k)
    if (BV_Anions[k] == symbol) return k + 1;
  return 0;
}

}  // namespace vdl::bond_valence
