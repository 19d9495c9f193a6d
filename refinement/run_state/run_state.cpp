#include "qd/run_state/run_state.hpp"

namespace qd {

Run_Dimensions Dim;
Refinement_Arrays Arr;
Pcr_Control Pcr;
Run_Messages Msg;
Cell_Content_Rec Cell_Content;
std::array<Magnetic_Domain_Set, Max_Dom_Sets> MagDom_Sets;
std::vector<Sash_Object> Sash_Objects;
std::vector<Ff_Object> Ff_Objects;
std::vector<std::vector<Polarisation_Vector>> Vector_Modes;
std::vector<std::vector<Polarisation_Vector>> Magnetic_Modes;
int32_t Irreps_Total = 0;
std::vector<Vec3R> Basr;
std::vector<Vec3R> Basi;
std::array<float, 6> Work_Cell{};
Mat3R Work_Metric{};
std::array<Pattern_Stats, Max_Patterns> Stats{};
std::array<float, Max_Patterns> Rexp_Net{}, Rexp_Net_B{};
Object_Form_Factors Object_FF;
Profile_Work Prof_Work;
float Cycle_Run_Value = 0.0f;
std::array<int32_t, 11> Search_Run_Values{};

std::vector<Phase_Control> Phases(Max_Phases);
std::vector<Phase_Pattern> Phase_Patterns(static_cast<std::size_t>(Max_Phases) * Max_Patterns);
Phase_Params PhP{std::vector<float>(static_cast<std::size_t>(Max_Phases) * Phase_Slots * Max_Patterns, 0.0f),
                 std::vector<float>(static_cast<std::size_t>(Max_Phases) * Phase_Slots * Max_Patterns, 0.0f),
                 std::vector<int32_t>(static_cast<std::size_t>(Max_Phases) * Phase_Slots * Max_Patterns, 0)};
std::vector<Atom_Params> Atoms(Max_Atoms);
std::vector<Pattern_Params> Patterns(Max_Patterns);
std::vector<Scatt_Tables> Scatt_Species(static_cast<std::size_t>(Max_Scatt_Species) * Max_Patterns);
std::vector<Irf_Values> Irf_Tables(Max_Patterns);
std::array<int32_t, Max_Patterns> N_Species{};
std::array<int32_t, Max_Patterns> Pattern_Calc_Mode{};
std::array<int32_t, Max_Phases> Phase_Calc_Mode{};
std::array<int32_t, Max_Patterns> Anode_Index{};
std::array<int32_t, Max_Atoms> Site_Mult{};
std::array<float, Max_Atoms> Occ_Site{};
std::array<float, Max_Atoms> Cov_Radius{};
std::array<float, Max_Phases> Occ_Factor{};
std::array<float, Max_Atoms> Site_Occ{};
std::vector<int32_t> Atom_Species_Table(static_cast<std::size_t>(Max_Atoms) * 2 * Max_Patterns, 0);

int32_t First_Atom(int32_t j) {
  int32_t first = 1;
  for (int32_t i = 1; i < j && i <= Max_Phases; ++i) first += Phase(i).Nat;
  return first;
}

}  // namespace qd
