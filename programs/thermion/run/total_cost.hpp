#pragma once
// The cost procedure of the search: a state vector put into the job's model,
// its calculated quantities brought up to date and the weighted sum of the
// active cost terms. When exactly one parameter moved since the previous
// call only the atoms it drives are recalculated.
#include <cstdint>
#include <span>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace thermion::run {

// The job's crystal: the atom list is the model the search changes.
struct Job_Model {
  vdl::cell::Cell_Type Cell;
  vdl::symmetry::Space_Group Group;
  vdl::atoms::Atom_List Atoms;
};

inline Job_Model Job;

// False until a full evaluation has filled every calculated table: the
// first call of a search is then full whatever moved. The driver clears it
// before a search.
inline bool Total_Cost_Ready = false;

// The cost of the vector v (its first Count entries are the parameters).
void Total_Cost(std::span<const float> v, float& cost);

// The single terms, on the current model and tables.
void F2_Cost(float& cost);
void F_Cost(float& cost);
void FoFc_Powder_Cost(float& cost);
void Dis_Restr_Cost(float& cost);
void Dis_Restr_Cost_Atom(int32_t atom, float& cost);
void Ang_Restr_Cost(float& cost);
void Ang_Restr_Cost_Atom(int32_t atom, float& cost);
void Tor_Restr_Cost(float& cost);
void Tor_Restr_Cost_Atom(int32_t atom, float& cost);
void Coordination_Cost(float& cost);
void Anti_Bump_Cost(float& cost);
void Profile_Cost(float& cost);

}  // namespace thermion::run
