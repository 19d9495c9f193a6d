#pragma once
// Soft restraints of a refinement: the distances (DFIX) and angles (AFIX)
// of a phase's restraint file, each a residual (target - calculated) /
// sigma after the G(r) rows, with its derivatives with respect to the
// refined coordinates. The second (and third) atom of a restraint may be a
// symmetry image, "_n.klm": operator n of the phase's group and the lattice
// translation (k - 5, l - 5, m - 5).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"
#include "vdl/least_squares/minpack.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace nanopair::fit {

struct Phase_Restraints {
  std::vector<vdl::refinement_codes::Distance_Restraint> Distances;
  std::vector<vdl::refinement_codes::Angle_Restraint> Angles;
  int32_t Torsions_Ignored = 0;  // TFIX restraints read and left out of the fit
  int32_t Rows() const { return static_cast<int32_t>(Distances.size() + Angles.size()); }
};

// The restraints of every phase whose restraint file is on (NOREST_DIST and
// NOREST_ANGL leave out their kind). False with message naming the file and
// line of a restraint that does not read, names an unknown atom or an
// operator the group does not have, or whose target or sigma is not a
// finite number (or the sigma not positive).
bool Read_Restraints(const job::Job_State& job, std::vector<Phase_Restraints>& restraints,
                     std::string& message);

int32_t Restraint_Rows(const std::vector<Phase_Restraints>& restraints);

// The calculated distances and angles stored in the restraints, the
// residuals written from fvec[0] on (distances, then angles, phase by
// phase); returns the sum of their squares.
float Restraint_Residuals(const job::Job_State& job, std::vector<Phase_Restraints>& restraints,
                          std::span<float> fvec);

// The derivative rows of the residuals from row on, in the columns of the
// refined coordinates (codes); the rows are cleared first.
void Restraint_Jacobian(const job::Job_State& job, const std::vector<Phase_Restraints>& restraints,
                        vdl::least_squares::Matrix<float>& jac, int32_t row);

}  // namespace nanopair::fit
