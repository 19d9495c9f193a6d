/*
 * Copies constant parameter rows into module vectors on demand and empties them again, returning
 * their memory. A table has to be filled before it is searched.
 */
#include "vdl/bond_valence/tables.hpp"

#include <algorithm>

namespace vdl::bond_valence {

namespace {
template <class Row, std::size_t N>
void Fill(std::vector<Row>& table, const std::array<Row, N>& rows) {
  // A refill at the same size does not reallocate, so pointers into the rows stay valid.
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

// The match is exact: "CL-1" gives 3, but "cl-1" or a blank-padded "O-2 " gives 0.
int32_t BV_Anion_Index(std::string_view symbol) {
  for (int k = 0; k < BV_Anion_Count; ++k)
    if (BV_Anions[k] == symbol) return k + 1;
  return 0;
}

}  // namespace vdl::bond_valence
