#pragma once
// Which parameters are free (refined in their own right: a code that no
// earlier parameter of its group carries) and the listing of every
// parameter of the model with its value, code, multiplier and free status.
#include <array>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace nanopair::fit {

// Per atom, in this order: Occ, Biso, x, y, z, U11, U22, U33, U12, U13, U23.
using Atom_Flags = std::array<bool, 11>;

struct Parameter_Status {
  std::vector<bool> NonAtomic_Free;                // per entry of the table
  std::vector<std::vector<Atom_Flags>> Atom_Free;  // per phase and atom
};

// The free status of the table's entries and of every phase's atoms: the
// non-atomic codes are compared among themselves, the atoms' within four
// groups per phase (occupancies, Biso, positions, displacements).
Parameter_Status Free_Parameters(const job::Job_State& job,
                                 const vdl::refinement_codes::NonAtomic_List& table);

// The listing: the table with its free status, then per phase its
// sharpening model and its atoms with values, codes and free flags.
std::vector<std::string> Parameter_Status_Lines(const job::Job_State& job,
                                                const vdl::refinement_codes::NonAtomic_List& table,
                                                const Parameter_Status& status);

}  // namespace nanopair::fit
