/*
 * Reduces reflection indices to the representative that lies in the reciprocal asymmetric unit of
 * a Laue class. A class text, an axis letter or a space group is first turned into a Laue value;
 * Test then tries the indices and their negative against the inequalities in In_Unit. Get_Asu_Hkl
 * repeats this over the images under the group's operators until one is accepted. (0,0,0) serves
 * as the answer for "not in the unit", so callers cannot tell it from the reflection (0,0,0)
 * itself.
 */
#include "vdl/reflections/asu.hpp"

#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/internal.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::reflections {

namespace {

// The Laue-class tests, one per asymmetric unit.
enum class Laue {
  // Asu_Class_Of and Asu_Of_Class pass these values as plain integers, so both must be built with
  // the same order of entries.
  None,
  Triclinic,
  Mono_B,
  Mono_C,
  Mono_A,
  Orthorhombic,
  T4m,
  T4mmm,
  Trig_3,
  Trig_31m,
  // Rhombohedral axes need units of their own, because the threefold axis permutes the indices
  // there instead of mixing h and k.
  Rh_3,
  Rh_3m,
  Trig_3m1,
  H6m,
  H6mmm,
  Cubic_m3,
  Cubic_m3m
};

// a >= b in the order of their first, second, third index.
bool Not_Below(int64_t a1, int64_t a2, int64_t a3, int64_t b1, int64_t b2, int64_t b3) {
  // The first index that differs decides. Equal triples count as not below, so a reflection that
  // is its own image, such as (1,1,1) under the cyclic permutation, is not shut out.
  if (a1 != b1) return a1 > b1;
  if (a2 != b2) return a2 > b2;
  return a3 >= b3;
}

// In rhombohedral axes the threefold axis permutes h, k, l cyclically: the
// unit holds the largest of the six images under it and the inversion.
bool In_Rhombohedral_3(int64_t h, int64_t k, int64_t l) {
  // The sixth image is hkl itself. (1,2,0) fails against (2,0,1), which is the member that is
  // kept. The 64-bit arguments leave room to negate the lowest 32-bit index.
  return Not_Below(h, k, l, k, l, h) && Not_Below(h, k, l, l, h, k) && Not_Below(h, k, l, -h, -k, -l) &&
         Not_Below(h, k, l, -k, -l, -h) && Not_Below(h, k, l, -l, -h, -k);
}

// Inequalities bound each unit, and the extra conditions on its border planes choose between
// equivalent reflections lying there. In the triclinic unit (0,-3,0) is refused and its opposite
// (0,3,0) accepted.
bool In_Unit(Laue laue, int32_t h, int32_t k, int32_t l) {
  switch (laue) {
    case Laue::Rh_3: return In_Rhombohedral_3(h, k, l);
    // Every permutation of h, k, l, and the inversion: h >= k >= l, the
    // larger of (h, k, l) and (-l, -k, -h).
    case Laue::Rh_3m: return h >= k && k >= l && (int64_t{h} + l > 0 || (int64_t{h} + l == 0 && k >= 0));
    case Laue::Triclinic: return l > 0 || (l == 0 && h > 0) || (l == 0 && h == 0 && k > 0);
    case Laue::Mono_B: return k >= 0 && (l > 0 || (l == 0 && h >= 0));
    case Laue::Mono_C: return l >= 0 && (k > 0 || (k == 0 && h >= 0));
    case Laue::Mono_A: return h >= 0 && (l > 0 || (l == 0 && k >= 0));
    case Laue::Orthorhombic: return h >= 0 && k >= 0 && l >= 0;
    case Laue::T4m:
    // One of the two bounding planes is left out: (1,0,0) is refused because its equivalent
    // (0,1,0) is in the unit. The case h = 0, k = 0 keeps the reflections (0,0,l).
    case Laue::H6m: return l >= 0 && ((h > 0 && k > 0) || (h == 0 && k >= 0));
    case Laue::T4mmm:
    case Laue::H6mmm: return l >= 0 && h >= k && k >= 0;
    case Laue::Trig_3:
      // The sum h + k is strict to settle the border: (1,-1,1) is refused and its threefold image
      // (0,1,1) accepted. It is formed in 64 bits so that it cannot overflow.
      return (l > 0 && h >= 0 && int64_t{h} + k > 0) || (l > 0 && h == 0 && k == 0) ||
             (l == 0 && h > 0 && k >= 0);
    // For k > 0 the sign of l is free; only the plane k = 0 is limited to l >= 0.
    case Laue::Trig_31m: return (h >= k && k > 0) || (h >= 0 && k == 0 && l >= 0);
    case Laue::Trig_3m1: return (h >= 0 && k >= 0 && l > 0) || (l == 0 && h >= k && k >= 0);
    // l must be the smallest index, and a tie is allowed with k but not with h alone: (1,2,1) is
    // refused, its cyclic image (2,1,1) accepted.
    case Laue::Cubic_m3: return l >= 0 && ((h >= l && k == l) || (l < h && l < k));
    case Laue::Cubic_m3m: return h >= k && k >= l && l >= 0;
    case Laue::None: break;
  }
  return false;
}

Hkl_I Test(Laue laue, const Hkl_I& hkl) {
  if (laue == Laue::None) return {};
  // The indices as given take precedence; the negative is tried only when they fail.
  if (In_Unit(laue, hkl[0], hkl[1], hkl[2])) return hkl;
  const Hkl_I minus = detail::Negated(hkl);
  if (In_Unit(laue, minus[0], minus[1], minus[2])) return minus;
  return {};
}

// Class text in lower case, cut or padded to len characters.
std::string Class_Key(std::string_view text, std::size_t len) {
  return vdl::Fit(vdl::strings::Lower_Copy(vdl::Fit(text, len)), len);
}

// Unique-axis letter of a monoclinic setting choice.
char Axis_Letter(const std::string& setting) {
  // "b1" gives b and "-b1" also b. The blank returned for an empty choice ends as axis b in
  // Monoclinic_Of.
  if (setting.empty()) return ' ';
  if (setting[0] == '-') return setting.size() > 1 ? setting[1] : ' ';
  return setting[0];
}

Laue Monoclinic_Of(char letter) {
  if (letter == 'c') return Laue::Mono_C;
  if (letter == 'a') return Laue::Mono_A;
  // Any other letter means axis b. Asu_Hkl_Monoclinic therefore has to reject foreign letters
  // before it calls this.
  return Laue::Mono_B;
}

// The test of a group; with_31m accepts the text "-31m" for a group without
// a table number (used by the listing only).
Laue Laue_Of(const Space_Group& g, bool with_31m) {
  // The ranges are tested in rising order, each relying on the earlier ones having returned.
  // Number 155 passes all up to 142, then gives Rh_3m in rhombohedral axes and Trig_3m1 in
  // hexagonal ones.
  const int32_t n = g.Group_Number;
  if (n >= 1 && n <= 230) {
    if (n <= 2) return Laue::Triclinic;
    if (n <= 15) return Monoclinic_Of(Axis_Letter(g.Setting_Choice));
    if (n <= 74) return Laue::Orthorhombic;
    if (n <= 88) return Laue::T4m;
    if (n <= 142) return Laue::T4mmm;
    // Must stand before the hexagonal-axes tests below, which would otherwise take these groups by
    // number alone.
    if (n <= 167 && detail::Rhombohedral_Axes(g)) return n <= 148 ? Laue::Rh_3 : Laue::Rh_3m;
    if (n <= 148) return Laue::Trig_3;
    if (n <= 167) {
      // These groups have their twofold axes or mirrors in the third place of the symbol, as in P
      // 3 1 2 (149) and P 3 1 m (157); the others, such as P 3 2 1 (150), fall to the default.
      switch (n) {
        case 149:
        case 151:
        case 153:
        case 157:
        case 159:
        case 162:
        case 163: return Laue::Trig_31m;
        default: return Laue::Trig_3m1;
      }
    }
    if (n <= 176) return Laue::H6m;
    if (n <= 194) return Laue::H6mmm;
    if (n <= 206) return Laue::Cubic_m3;
    return Laue::Cubic_m3m;
  }
  const std::string& c = g.Laue_Class;
  if (c == "-1") return Laue::Triclinic;
  // The setting choice is not consulted on this path, so a monoclinic group without a table number
  // is taken with axis b.
  if (c == "2/m") return Laue::Mono_B;
  if (c == "mmm") return Laue::Orthorhombic;
  if (c == "4/m") return Laue::T4m;
  if (c == "4/mmm") return Laue::T4mmm;
  if (c == "-3 R") return Laue::Rh_3;
  if (c == "-3m R") return Laue::Rh_3m;
  if (c == "-3") return Laue::Trig_3;
  if (c == "-3m") return Laue::Trig_3m1;
  // Only Write_Asu_Hkl passes true, so such a group gets its listing while Asu_Hkl_Laue answers
  // (0,0,0).
  if (with_31m && c == "-31m") return Laue::Trig_31m;
  if (c == "6/m") return Laue::H6m;
  if (c == "6/mmm") return Laue::H6mmm;
  if (c == "m-3") return Laue::Cubic_m3;
  if (c == "m-3m") return Laue::Cubic_m3m;
  return Laue::None;
}

// Text for the listing only. In_Unit does the deciding, so a change to a unit there has to be
// repeated here by hand.
std::string_view Description(Laue laue) {
  switch (laue) {
    case Laue::Triclinic: return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    case Laue::Mono_B: return "hkl: k >=0, l >=0   hk0: h >=0";
    case Laue::Mono_C: return "hkl: k >=0, l >=0   h0l: h >=0";
    case Laue::Mono_A: return "hkl: h >=0, l >=0   0kl: l >=0";
    case Laue::Orthorhombic: return "hkl: h >=0, k >=0, l >=0";
    case Laue::T4m: return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    case Laue::T4mmm: return "hkl: h >=0, k >=0, l >=0 and h >=k";
    case Laue::Trig_3: return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    case Laue::Trig_31m: return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
    case Laue::Rh_3: return "hkl: h >=0, hkl the largest of hkl, klh, lhk and their opposites";
    case Laue::Rh_3m: return "hkl: h >=k >=l, h+l >=0 and hk-h: k >=0";
    case Laue::Trig_3m1: return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ";
    case Laue::H6m: return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ";
    case Laue::H6mmm: return "hkl: h >=0, k >=0, l >=0 with h >=k";
    case Laue::Cubic_m3: return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    case Laue::Cubic_m3m: return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    case Laue::None: break;
  }
  return {};
}

}  // namespace

Hkl_I Asu_Hkl_Triclinic(const Hkl_I& hkl) { return Test(Laue::Triclinic, hkl); }
Hkl_I Asu_Hkl_Orthorhombic(const Hkl_I& hkl) { return Test(Laue::Orthorhombic, hkl); }

Hkl_I Asu_Hkl_Monoclinic(const Hkl_I& hkl, std::optional<std::string_view> axis) {
  char letter = 'b';
  if (axis && !axis->empty()) letter = (*axis)[0];
  // ASCII upper case is folded first, so "B" and "b" select the same axis.
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter == ' ') letter = 'b';
  if (letter != 'a' && letter != 'b' && letter != 'c') return {};
  return Test(Monoclinic_Of(letter), hkl);
}

Hkl_I Asu_Hkl_Tetragonal(const Hkl_I& hkl, std::string_view laue_class) {
  // 5 is the length of "4/mmm", the longest name compared here; the trigonal and cubic tests use 4
  // for "-31m" and "m-3m".
  const std::string c = Class_Key(laue_class, 5);
  return Test(c == "4/m" ? Laue::T4m : c == "4/mmm" ? Laue::T4mmm : Laue::None, hkl);
}

Hkl_I Asu_Hkl_Trigonal(const Hkl_I& hkl, std::string_view laue_class) {
  const std::string c = Class_Key(laue_class, 4);
  // The plain text "-3m" stands for the -3m1 unit; the other orientation has to be asked for as
  // "-31m".
  return Test(c == "-3"     ? Laue::Trig_3
              : c == "-3m"  ? Laue::Trig_3m1
              : c == "-31m" ? Laue::Trig_31m
                            : Laue::None,
              hkl);
}

Hkl_I Asu_Hkl_Hexagonal(const Hkl_I& hkl, std::string_view laue_class) {
  const std::string c = Class_Key(laue_class, 5);
  return Test(c == "6/m" ? Laue::H6m : c == "6/mmm" ? Laue::H6mmm : Laue::None, hkl);
}

Hkl_I Asu_Hkl_Cubic(const Hkl_I& hkl, std::string_view laue_class) {
  const std::string c = Class_Key(laue_class, 4);
  return Test(c == "m-3" ? Laue::Cubic_m3 : c == "m-3m" ? Laue::Cubic_m3m : Laue::None, hkl);
}

Hkl_I Asu_Hkl_Laue(const Hkl_I& hkl, const Space_Group& group) { return Test(Laue_Of(group, false), hkl); }

Hkl_I Get_Asu_Hkl(const Hkl_I& hkl, const Space_Group& group) {
  const Laue laue = Laue_Of(group, false);
  // The loop indexes Operators, so its bound is worked out from the stored size as well as from
  // the reduced count.
  const int32_t n = detail::Usable(group.Num_Reduced_Ops, group.Operators.size());
  Hkl_I result = hkl;
  for (int32_t i = 0; i < n; ++i) {
    // Each image is formed from the original hkl, not from the previous image. Under 222,
    // (-1,2,-3) fails with the identity, but the twofold axis along b gives (1,2,3), which is
    // accepted.
    result = detail::Image(hkl, group.Operators[static_cast<std::size_t>(i)].Rotation);
    const Hkl_I r = Test(laue, result);
    // Test has already tried the opposite of the image, so the reduced operators need not contain
    // the inversion. The reflection (0,0,0) never leaves here; it runs through the loop and
    // returns as its own last image.
    if (r != Hkl_I{}) return r;
  }
  return result;
}

void Write_Asu_Hkl(const Space_Group& group, int unit) {
  const Laue laue = Laue_Of(group, true);
  if (laue == Laue::None) {
    Set_Err_Reflections(" SpaceGroup Laue Wrong");
    // Leaving before any output means that a listing is either complete or absent.
    return;
  }
  std::string line = "    [" + vdl::Padded(group.Laue_Class, 5) + "]  " + vdl::Padded(Description(laue), 110);
  records::Write_Formatted(unit, "(a)", {std::string(" => Reciprocal Asymmetric Unit ")});
  records::Write_Formatted(unit, "(a)", {line});
}

namespace detail {

bool Rhombohedral_Axes(const Space_Group& group) {
  const std::string_view c = vdl::Used(group.Laue_Class);
  // The class text alone tells the axes apart; the group number is the same for both descriptions.
  return c == "-3 R" || c == "-3m R";
}

// Lets a caller settle the class once per group and then test many reflections through
// Asu_Of_Class.
int32_t Asu_Class_Of(const Space_Group& group) { return static_cast<int32_t>(Laue_Of(group, false)); }

// asu_class must come from Asu_Class_Of; a group that was not recognised gives None, and the
// answer is (0,0,0).
Hkl_I Asu_Of_Class(int32_t asu_class, const Hkl_I& hkl) { return Test(static_cast<Laue>(asu_class), hkl); }

}  // namespace detail

}  // namespace vdl::reflections
