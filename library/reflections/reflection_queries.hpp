#pragma once
// Questions about one reflection: sin(theta)/lambda, direction, images under
// a rotation, absence with real indices, equivalence, multiplicity and the
// list of equivalent reflections, oddness with respect to a propagation
// vector, the estimate of the reflections of a shell, and the generation of
// every reflection of a box into an array.
//
// Real indices (the _R members, for satellites h + k) are compared within
// 2.0e-4 per component, a difference equal to it counting as equal. Images
// of integer indices are exact (saturated at the 32-bit limits). None of
// these routines touches the error state, except Gen_Hkl_Array_Range when
// its array is too small, its limits are not finite or its box holds more
// than 2^25 index triples (see there).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection.hpp"

namespace vdl::reflections {

using vdl::cell::Cell_Type;
using vdl::symmetry::Rot3;
using Vec3R = vdl::math3d::Vec3<float>;

// s = 0.5 sqrt(h^T GR h) in real (s = 1/(2d)); (0,0,0) gives 0.
float Get_Hkl_S(const Hkl_I& hkl, const Cell_Type& cell);
float Get_Hkl_S_R(const Hkl_R& hkl, const Cell_Type& cell);

// Unit vector along the reciprocal-lattice vector of hkl in the Cartesian
// frame of the cell (Cr_Orth_cel GR h normalised). (0,0,0) gives (0,0,0).
Vec3R Get_Hkl_Cart(const Hkl_I& hkl, const Cell_Type& cell);
Vec3R Get_Hkl_Cart_R(const Hkl_R& hkl, const Cell_Type& cell);

// hkl Rot.
Hkl_I Hkl_Times_Rot_I(const Hkl_I& hkl, const Rot3& rot);
Hkl_R Hkl_Times_Rot_R(const Hkl_R& hkl, const Rot3& rot);

bool Equal_Hkl(const Hkl_I& a, const Hkl_I& b);
// Every component within 2.0e-4.
bool Equal_Rvectors(const Hkl_R& a, const Hkl_R& b);

// Is_Hkl_Absent for real indices: an operator fixes h when h R is within
// 2.0e-4 of h.
bool Is_Hkl_Absent_R(const Hkl_R& hkl, const Space_Group& group);

// True when h1 R equals h2 for one of the reduced operators (and their
// inversion images for Centrosymmetry_Code 2), or equals -h2 with friedel.
bool Are_Hkl_Equivalent(const Hkl_I& h1, const Hkl_I& h2, const Space_Group& group, bool friedel = false);
bool Are_Hkl_Equivalent_R(const Hkl_R& h1, const Hkl_R& h2, const Space_Group& group, bool friedel = false);

// Number of distinct reflections equivalent to hkl, hkl included, under the
// reduced operators, -hkl counting as equivalent when friedel is true or the
// group is centric at the origin (Centrosymmetry_Code 2). Without either,
// the images are counted as they are, so that h and -h count twice when a
// rotation maps one onto the other.
int32_t Get_Hkl_Multiplicity(const Hkl_I& hkl, const Space_Group& group, bool friedel);
int32_t Get_Hkl_Multiplicity_R(const Hkl_R& hkl, const Space_Group& group, bool friedel);

// The equivalent reflections: list gets 2 Num_Reduced_Ops entries, the first
// count of them the distinct images in the order of the operators that
// first produce them, followed (friedel or Centrosymmetry_Code 2) by their
// negatives in the same order; the rest stay (0,0,0).
void Get_Equiv_Hkl_List(const Hkl_I& hkl, const Space_Group& group, bool friedel, int32_t& count,
                        std::vector<Hkl_I>& list);
void Get_Equiv_Hkl_List_R(const Hkl_R& hkl, const Space_Group& group, bool friedel, int32_t& count,
                          std::vector<Hkl_R>& list);

// Number of reciprocal-lattice points between the spheres of radius 2 s_min
// and 2 s_max of a cell of the given volume, widened by five per cent, and
// with mult divided by max(mult, 1)/2. Saturated at the 32-bit limits.
int32_t Get_Num_Refl_Estimate(float s_max, float volume, std::optional<float> s_min = std::nullopt,
                              std::optional<int32_t> mult = std::nullopt);

// True when at least two propagation vectors are given (n_k >= 2) and the
// nearest integer of 2 h.k2, k2 the second vector, is odd.
bool Hkl_Odd_K(const Hkl_I& hkl, std::span<const Vec3R> k_vectors, int32_t n_k);

// Every reflection of the box that is not absent and has s_min <= s <= s_max
// (as passed), in scan order, with the multiplicity without Friedel's law:
// refs is reset to zero records first, count is the number written. The box
// is limits (lower h, k, l then upper h, k, l) when given, else
// -h_max..h_max and so on with h_max = nint(2 a s_max + 1). order names the
// loops, 1 = h, 2 = k, 3 = l, order[2] outermost and order[0] innermost
// (default 3, 2, 1: h outermost); it must be a permutation of 1, 2, 3.
// When more reflections qualify than refs holds, refs keeps those of lowest
// s (in scan order), count is refs.size(), and Err_Reflections is set with
// the number that qualified.
void Gen_Hkl_Array_Range(const Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                         int32_t& count, std::span<Reflection_Basic> refs,
                         std::optional<std::array<int32_t, 3>> order = std::nullopt,
                         std::optional<std::array<int32_t, 6>> limits = std::nullopt);

}  // namespace vdl::reflections
