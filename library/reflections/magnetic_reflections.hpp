#pragma once
// Reflections of a magnetic space group: the generator of the unique
// reflections of the magnetic cell, tagged nuclear only (0), magnetic only
// (1) or both (2), the magnetic extinction test and the absence,
// equivalence and multiplicity tests taken with the operators of the group.
// Friedel mates are always equivalent here. None of them reports an error.
#include <cstdint>
#include <vector>

#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace vdl::reflections {

using vdl::magnetic::Magnetic_Space_Group_Type;

// The reflections of the magnetic cell with 0 < s <= s_max, one per set of
// equivalents, in ascending s: refs is replaced by exactly count records
// (Hkl, Mult, Stl, Tag). With two or more centring vectors the scan drops
// the reflections for which 2 h.v is odd, v the second vector. A set that
// is both systematically absent and magnetically extinct is dropped. The
// member listed is the one with the most positive indices (the first in
// the order of s on a tie), negated when its h is negative.
void Gen_Mag_Hkl(const Cell_Type& cell, const Magnetic_Space_Group_Type& group, float s_max, int32_t& count,
                 std::vector<Reflection_Basic>& refs);

// True when hkl carries no magnetic intensity. Types 1 and 3: the sum over
// the reduced operators whose moment rotation M fixes hkl of
// nint(cos(2 pi h.t)) trace(M) is 0 (also without operators). Type 2
// (grey): always. Type 4: no anti-translation a has h.a a half-integer
// (true also without anti-translations). Any other type: false.
bool Check_Mag_Hkl(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group);

// Is_Hkl_Absent over the Multip operators of the group, time inversion
// ignored.
bool Is_Hkl_Absent_Mag(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group);

// The parts a reflection of the group carries: 1 magnetic only (absent by
// Is_Hkl_Absent_Mag, not extinct by Check_Mag_Hkl), 0 nuclear only
// (extinct, not absent), otherwise 2 (both; also when it is absent and
// extinct).
int32_t Mag_Hkl_Tag(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group);

// True when h1 R equals h2 or -h2 for a reduced operator R.
bool Are_Hkl_Equivalent_Mag(const Hkl_I& h1, const Hkl_I& h2, const Magnetic_Space_Group_Type& group);

// Twice the number of distinct images h R (a negative counting as a
// repeat) under the reduced operators; 2 with one operator or none.
int32_t Get_Mag_Hkl_Multiplicity(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group);

}  // namespace vdl::reflections
