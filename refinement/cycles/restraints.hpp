#pragma once
// Soft restraints added to the normal equations of a cycle: global linear
// restraints on refined parameters, and per phase the distance, angle and
// magnetic-moment restraints. Each restraint of target T, current value f
// and standard deviation sigma adds w (df/dp_i)(df/dp_j) to RJAC (upper
// triangle) and w (T - f) df/dp_i to VX, with w = c / sigma^2 and c the
// cycle's global user-weighted Chi2.
//
// Angles are in degrees, their residuals and their gradients alike. A
// restraint whose gradient does not exist (a zero distance, an angle of 0
// or 180 degrees or a side of zero length, a zero moment) is counted with
// its deviation but adds nothing to the equations, with a warning line.
#include <array>
#include <cstdint>
#include <vector>

#include "qd/cycle_listing/restraint_summaries.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycles {

using cycle_listing::Restraint_Results;
using cycle_listing::Restraint_Summary;
using cycle_listing::Restraints;

// The linear restraints 1..NLIN of the control state (Restr_Current gets
// each current value). Parameters outside 1..NREFPAR are passed over.
void Apply_Linear_Restraints(float c);

// The distance, angle and moment restraints of every phase.
void Apply_Restraints(float c);

// One distance restraint of phase ph (k counted from 1): the distance of
// x1 and the image of x2, and d times its gradients by x1 and by x2.
void Calc_Restraint_Distance(const Vec3R& x1, const Vec3R& x2, float& d, Vec3R& g1, Vec3R& g2, int32_t ph,
                             int32_t k);

// One angle restraint of phase ph: the angle A-B-C in degrees with its
// gradients by the three positions in degrees per unit of fractional
// coordinate; false (gradients zero) when they do not exist.
bool Calc_Restraint_Angle(const Vec3R& xa, const Vec3R& xb, const Vec3R& xc, float& phi, Vec3R& ga, Vec3R& gb,
                          Vec3R& gc, int32_t ph, int32_t k);

}  // namespace qd::cycles
