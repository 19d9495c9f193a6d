#pragma once
// Images, orbits, stabilisers and site multiplicities of fractional points
// in a built Space_Group (operator 1 the identity with zero translation).
//
// Two positions are one site when their difference is a lattice vector of
// the comparison letter; for a group with letter Z the centring vectors are
// the group's own. Operator numbers returned as data are 1-based.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// R x + t, not reduced.
Vec3R Apply_Op(const Sym_Op& op, const Vec3R& x);

// Same rotation and translations within 0.0002 per component.
bool Equal_Sym_Ops(const Sym_Op& op1, const Sym_Op& op2);
// Same rotation and translations differing by a lattice vector of letter
// (letter Z: the current lattice).
bool Equivalent_Sym_Ops(const Sym_Op& op1, const Sym_Op& op2, std::string_view letter);

// Multiplicity of x in the conventional cell, images judged within 0.001.
// Leaves Numerics_Tolerance at its default 1.0e-5.
int32_t Get_Site_Multiplicity(const Vec3R& x, const Space_Group& group);
// Multiplicity over General_Multiplicity; 0 for an empty group.
float Get_Site_Occupancy(const Vec3R& x, const Space_Group& group);

struct Orbit_Options {
  bool Modulo_Centring = false;  // one point per set of centring-related points
  bool Symmetric_Box = false;    // components from 0.5 on lowered by 1
  bool Keep_Unreduced = false;   // images not reduced into [0, 1)
};

// The distinct images of x, x itself first and unchanged. orbit receives
// mult points (its size is set to mult); op_numbers, when given, the
// operator (1-based) that first produced each.
void Get_Orbit(const Vec3R& x, const Space_Group& group, int32_t& mult, std::vector<Vec3R>& orbit,
               std::vector<int32_t>* op_numbers = nullptr, Orbit_Options options = {});

// The orbit split into the sub-orbits of the operators sub_ops (1-based
// numbers, ended by a 0): sub_orbit[i] is the label (from 1) of point i, 0
// for a point no listed operator reaches. Points are compared modulo the
// group's lattice, or the primitive one with use_primitive.
void Get_Orbit_And_Ops(const Vec3R& x, const Space_Group& group, std::span<const int32_t> sub_ops,
                       int32_t& mult, std::vector<Vec3R>& orbit, std::vector<int32_t>& sub_orbit,
                       bool use_primitive = false);

// Operators (1-based numbers) mapping x onto itself within 0.0004 with the
// lattice shift L each needs (R x + t + L = x), ordered by shift first (its
// first component varying slowest), then by operator number. op_numbers and
// shifts are zeroed over their whole extents first; entries beyond their
// extents are counted in order but not stored.
void Get_Stabilizer(const Vec3R& x, const Space_Group& group, int32_t& order, std::span<int32_t> op_numbers,
                    std::span<Vec3R> shifts);

// Text of the operator that applies text2 first, then text1; translation
// reduced unless reduce is false.
void Multiply_Op_Texts(std::string_view text1, std::string_view text2, std::string& text_out,
                       bool reduce = true);

}  // namespace vdl::symmetry
