#pragma once
// The cost terms of a search: which of the twelve are active and with what
// weight, the anti-bump relations, the expected coordination numbers, the
// radiation and wavelength of the structure factors and the species list of
// the bond-valence terms; the reader of a job file's cost-function lines and
// the reports of the chosen and of the final costs.
//
// Terms (index, the word of the optimisation line):
//   0 f2obs-f2cal   1 fobs-fcal    2 dis-restr     3 ang-restr
//   4 tor-restr     5 bond-valence 6 bvs_coulomb   7 fofc-powder
//   8 coordination  9 anti_bump   10 powder_profile 11 powder_wprofile
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/bond_valence/species.hpp"
#include "vdl/common/error_state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace thermion::run {

// Err_Cost, Err_Cost_Mess, Init_Err_Cost, Set_Err_Cost.
VDL_MODULE_ERROR_STATE(Cost)

inline constexpr int32_t Num_Cost_Terms = 12;

struct Cost_Function_Set {
  std::array<int32_t, Num_Cost_Terms> Cost_Active{};
  std::array<float, Num_Cost_Terms> Cost_Weight{};
  std::array<float, Num_Cost_Terms> Cost_Value{};
  float Dmax = 3.2f;
  int32_t Max_Coor = 0;
  float Coord_Norm = 0.0f;
  float Wave = 0.0f;
  std::string Radiation = "NUC";
  int32_t Num_Bump = 0;
  std::vector<std::string> Bump_Species1, Bump_Species2;  // two characters each
  std::vector<float> Bump_Dmin;
  std::vector<int32_t> Bump_Power;
  vdl::bond_valence::Atom_Species_List Species_List;
  int32_t Moved_Atom = 0;
};

inline Cost_Function_Set Costs;

inline bool Active(int32_t term) { return Costs.Cost_Active[static_cast<std::size_t>(term)] != 0; }

// Reads the cost-function lines of the job (damin, coor, opti, dmax, tol,
// radi, wave) and prepares the species list when a bond-valence or
// anti-bump term is active. The expected coordination numbers go into
// Free_Values[3] of the atoms.
// A value of these lines that is not wholly a number sets the error naming
// the file (as given), the line and the field.
void Readn_Set_CostFunctPars(const vdl::structure_io::File_Lines& lines, vdl::atoms::Atom_List& atoms,
                             const vdl::symmetry::Space_Group& group, std::string_view file = "the job file");

// The names of the cost terms on the optimisation line, in term order.
std::span<const std::string_view> Cost_Term_Words();
void Write_Cost_Functions(int32_t unit);
void Write_Final_Costs(int32_t unit);

}  // namespace thermion::run
