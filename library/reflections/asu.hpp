#pragma once
// Reciprocal asymmetric units of the Laue classes. Each unit holds exactly
// one member of every set of reflections equivalent under its Laue class
// (hexagonal indices for the trigonal and hexagonal classes). A class test
// returns h when h lies in the unit, -h when -h does, and (0,0,0) otherwise,
// which is also the answer for (0,0,0) and for an unrecognised class.
//
//   triclinic       l > 0; or l = 0, h > 0; or l = h = 0, k > 0
//   monoclinic b    k >= 0, and l > 0 or (l = 0 and h >= 0)
//   monoclinic c    l >= 0, and k > 0 or (k = 0 and h >= 0)
//   monoclinic a    h >= 0, and l > 0 or (l = 0 and k >= 0)
//   orthorhombic    h, k, l >= 0
//   4/m, 6/m        l >= 0, and h > 0, k > 0 or h = 0, k >= 0
//   4/mmm, 6/mmm    l >= 0, h >= k >= 0
//   -3              l > 0, h >= 0, h + k > 0; or l > 0, h = k = 0;
//                   or l = 0, h > 0, k >= 0
//   -31m            h >= k > 0; or h >= 0, k = 0, l >= 0
//   -3m (-3m1)      h, k >= 0, l > 0; or l = 0, h >= k >= 0
//   m-3             l >= 0, and h >= l, k = l or l < h, l < k
//   m-3m            h >= k >= l >= 0
#include <optional>
#include <string_view>

#include "vdl/reflections/reflection.hpp"

namespace vdl::reflections {

Hkl_I Asu_Hkl_Triclinic(const Hkl_I& hkl);
Hkl_I Asu_Hkl_Orthorhombic(const Hkl_I& hkl);
// The first character of axis, in lower case, names the unique axis: "b"
// (also when absent, empty or blank), "c" or "a"; any other gives (0,0,0).
Hkl_I Asu_Hkl_Monoclinic(const Hkl_I& hkl, std::optional<std::string_view> axis = std::nullopt);
// The class text is taken in lower case, cut or padded to 5 characters
// (tetragonal, hexagonal) or 4 (trigonal, cubic), and compared exactly:
// "4/m", "4/mmm"; "-3", "-3m", "-31m"; "6/m", "6/mmm"; "m-3", "m-3m".
Hkl_I Asu_Hkl_Tetragonal(const Hkl_I& hkl, std::string_view laue_class);
Hkl_I Asu_Hkl_Trigonal(const Hkl_I& hkl, std::string_view laue_class);
Hkl_I Asu_Hkl_Hexagonal(const Hkl_I& hkl, std::string_view laue_class);
Hkl_I Asu_Hkl_Cubic(const Hkl_I& hkl, std::string_view laue_class);

// The class test of the group: chosen by Group_Number for the groups of the
// tables (the monoclinic unique axis from Setting_Choice: its first
// character, or the second when the first is "-"; a letter other than a, b,
// c gives b), otherwise by Laue_Class compared exactly with "-1", "2/m"
// (axis b), "mmm", "4/m", "4/mmm", "-3", "-3m", "6/m", "6/mmm", "m-3", "m-3m".
Hkl_I Asu_Hkl_Laue(const Hkl_I& hkl, const Space_Group& group);

// The representative in the asymmetric unit of a reflection equivalent to
// hkl: the first image under the reduced operators (identity first) that
// the class test accepts. For a group whose class is not recognised, the
// image under the last reduced operator (hkl without operators).
Hkl_I Get_Asu_Hkl(const Hkl_I& hkl, const Space_Group& group);

// Writes " => Reciprocal Asymmetric Unit " and the line
// "   [" Laue_Class "]  " description on unit (default the standard output).
// An unrecognised Laue class sets Err_Reflections (" SpaceGroup Laue Wrong")
// and writes nothing.
void Write_Asu_Hkl(const Space_Group& group, int unit = 6);

}  // namespace vdl::reflections
