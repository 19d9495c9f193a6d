#pragma once
// Symmetry constraints on anisotropic displacement parameters from one
// rotation of a site's stabiliser.
//
// The tensor is held as beta11, beta22, beta33, beta12, beta13, beta23 (the
// coefficients of h^2, k^2, l^2, 2hk, 2hl, 2kl). An operator with rotation R
// carries beta to R beta R^T; the site condition R beta R^T = beta is solved
// exactly. Results are in the form of refinement codes, 1-based as data:
// component k = Multipliers[k] x component Codes[k]. An independent
// component points to itself with multiplier 1, a component fixed at zero
// points to itself with multiplier 0, and a dependent component points to an
// independent one. The independent components are the lowest-numbered set
// in terms of which every other component is one multiple of one of them.
// Codes[k] = -1 marks a component that cannot be written so; the error
// state then holds "Symmetry relations in B Factors are wrong!".
//
// To constrain a site, run the routine on each rotation of its stabiliser
// and combine the results.
#include <array>
#include <cstdint>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Clears the error state first.
void Get_Beta_Constraints_Rot(const Rot3& rotation, std::array<int32_t, 6>& codes,
                              std::array<float, 6>& multipliers);

// The rotation of an operator text such as "-y,x-y,z" (translation ignored).
// The text is read leniently and the error state cleared afterwards, so an
// unreadable text gives the result for whatever rotation was read.
void Get_Beta_Constraints_Str(std::string_view text, std::array<int32_t, 6>& codes,
                              std::array<float, 6>& multipliers);

}  // namespace vdl::symmetry
