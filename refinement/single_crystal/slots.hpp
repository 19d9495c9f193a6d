#pragma once
// The reflection slots of integrated-intensity phases in a pattern and the
// half-wavelength companions of their reflections, shared by the normal
// equations and the simulation.
//
// The phases fill the slots from MaxREFLX down in their order; the
// companions of each phase lie below all reflections of the pattern, the
// companions of one phase after those of the phases before it.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

// The indices packed in IREFS (one byte each, offset 128; sign ignored).
vdl::math3d::Vec3<int32_t> Unpack_Indices(int32_t v);

// Phase iph takes part: its data in pattern ip are integrated (|Irf| 4), or
// the whole run simulates them (Cry 4).
bool Phase_Taken(int32_t ip, int32_t iph);

// First and last slot of phase iph in pattern ip.
void Phase_Slots_Of(int32_t ip, int32_t iph, int32_t& first, int32_t& last);

// The number of reflections of all phases of the pattern.
int32_t Pattern_Reflections(int32_t ip);

// The coefficients A, B, C, D, E, F of 1/d^2 of the phase in the pattern.
std::array<float, 6> Phase_Metric(int32_t ip, int32_t iph);

// The fraction of the half-wavelength contribution, and whether it counts:
// refined, or above 1e-4.
inline constexpr int32_t Half_Lambda_Column = 35;
bool Half_Lambda_On(int32_t ip, int32_t iph);

// The wavelength of slot k: its own when the phase's Jtyp is -1, else the
// one of the phase's data.
float Slot_Wavelength(int32_t ip, int32_t iph, int32_t k);

// Companions are counted for every phase taken before any is written: a
// pattern whose companions would not fit below its reflections stops the
// run.
void Check_Companion_Room(int32_t ip);

// The half-wavelength companion of slot k (indices ih, vector h) in slot
// `slot`: 2h, its s2, its structure factor in FF(slot) and its extinction
// at lambda / 2 in CORR(slot); DERIV(1..npar) is cleared first and holds
// the companion's derivatives after.
struct Companion {
  float f2 = 0.0f, corr = 1.0f;
};
Companion Evaluate_Companion(int32_t ip, int32_t iph, int32_t k, int32_t slot,
                             const vdl::math3d::Vec3<int32_t>& ih, const vdl::math3d::Vec3<float>& h,
                             const std::array<float, 6>& g, float lambda, int32_t npar);

// The steps of Evaluate_Companion, for a companion whose structure factor
// is computed elsewhere: Place_Companion writes the slot's satellite number
// and REFS from slot k and gives 2ih, 2h and its s2 (it writes only the
// companion's slot); Finish_Companion stores the structure factor f2 in
// FF(slot) and forms the extinction at lambda / 2.
struct Companion_Place {
  vdl::math3d::Vec3<int32_t> ih2{};
  vdl::math3d::Vec3<float> h2{};
  float s2 = 0.0f;
};
Companion_Place Place_Companion(int32_t ip, int32_t k, int32_t slot, const vdl::math3d::Vec3<int32_t>& ih,
                                const vdl::math3d::Vec3<float>& h, const std::array<float, 6>& g);
Companion Finish_Companion(int32_t ip, int32_t iph, int32_t slot, const Companion_Place& place, float f2,
                           float lambda);

}  // namespace qd::single_crystal
