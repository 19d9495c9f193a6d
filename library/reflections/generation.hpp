#pragma once
// Generation of the reflections of a crystal phase inside a shell of
// sin(theta)/lambda: a box of indices from the cell and the upper limit is
// scanned (h outermost, l innermost), (0,0,0) and the systematically absent
// reflections are dropped and, except for the range generator, one
// representative per set of equivalents is kept: the member that the
// asymmetric unit of the Laue class (Asu_Hkl_Laue) accepts. Records get the
// indices, the multiplicity and s; both ends of the shell are inclusive.
//
// Limits: value1 and value2 in either order; when the first character of
// mode is "r" or "R" they are d-spacings in angstrom (s = 1/(2d)), otherwise
// sin(theta)/lambda. Limits that are not positive d-spacings or not finite
// set Err_Reflections and give an empty result, and so does a box of
// indices to scan of more than 2^25 triples (every generator of the module
// refuses these alike).
//
// Friedel's law: with friedel true a reflection and its Friedel mate are one
// set. With friedel false the scan covers the whole sphere for group 1, and a
// candidate whose Friedel mate is the representative is listed with its own
// indices unless a rotation of the group makes it equivalent to the mate.
// The multiplicity is computed with the flag as given.
//
// A monoclinic group whose unique-axis letter (from Setting_Choice) is none
// of a, b, c takes the asymmetric unit of axis b and is scanned as b is.
//
// Capacity: when more reflections qualify than the result holds, the ones
// of lowest s are kept, and Err_Reflections is set with the number that
// qualified. The error state is never cleared by these routines.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vdl/reflections/reflection_queries.hpp"

namespace vdl::reflections {

// The unique reflections into list (released first), at most max_refl of
// them, ordered by ascending s unless no_order is true (scan order then).
// Equal s values keep the order of the library's index sort.
void Gen_Reflection_List(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                         float value2, std::string_view mode, int32_t max_refl, Reflection_List& list,
                         std::optional<bool> no_order = std::nullopt);

// As Gen_Reflection_List into the first count elements of refs (capacity
// refs.size()); every element of refs is reset to zero first.
void Gen_Unique_Hkl_Sorted(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                           float value2, std::string_view mode, int32_t& count,
                           std::span<Reflection_Basic> refs, std::optional<bool> no_order = std::nullopt);

// As Gen_Unique_Hkl_Sorted, but only Hkl, Mult and Stl of the first count
// records are written; every other field keeps what the caller had there.
void Gen_Unique_Reflection_Sorted(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                                  float value2, std::string_view mode, int32_t& count,
                                  std::span<Reflection> refs, std::optional<bool> no_order = std::nullopt);

// Limits always in sin(theta)/lambda; scan order, never sorted; Friedel
// mates never kept (the l >= 0 half for group 1). refs is reset to zero
// first. The monoclinic letter is read after leading blanks, and a letter
// other than a, b, c scans as b and c do.
void Gen_Unique_Hkl_Array(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                          float value2, int32_t& count, std::span<Reflection_Basic> refs);

// Every reflection of the box that is not absent, s_min <= s <= s_max taken
// as passed, into list in scan order, with the multiplicity without
// Friedel's law; count is the number listed. The box is limits (lower h, k,
// l then upper h, k, l) when given, else the sphere box of s_max. order
// names the loops (1 = h, 2 = k, 3 = l; order[2] outermost, default 3, 2,
// 1); an order that is not a permutation of 1, 2, 3 sets Err_Reflections and
// lists nothing. The capacity is (2 h_max + 1)(2 k_max + 1)(2 l_max + 1) of
// the sphere box.
void Gen_Reflection_List_Range(const Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                               int32_t& count, Reflection_List& list,
                               std::optional<std::array<int32_t, 3>> order = std::nullopt,
                               std::optional<std::array<int32_t, 6>> limits = std::nullopt);

}  // namespace vdl::reflections
