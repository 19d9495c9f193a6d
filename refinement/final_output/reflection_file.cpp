// The reflection file of a pattern (Hkl 5): the structure factors of the
// reflections of every phase that lie in the pattern.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/text.hpp"
#include "final_output/final_output.hpp"
#include "records/records.hpp"

namespace qd::final_output {

namespace {

// Writes, phase by phase, a header and one record per reflection with its structure factor,
// position, spacing and F^2. Write_Reflection_File scans the whole reflection list for each
// contributing phase, Decode unpacks the owner and indices of an entry, and In_Pattern drops those
// beyond the end or in an excluded region. The unit is neither opened nor closed here.
constexpr int Unit = 10;

struct Hkl {
  int32_t ph, h, k, l, code;
};

Hkl Decode(int32_t word) {
  // Phase, 3-bit code and three index bytes offset by 128 share one word: 159481982 gives phase 1,
  // code 1 and indices 1 0 -2. A negative word stands for the phases from 9 on (a quotient of -1
  // is 9), so the other fields are taken from its magnitude.
  const int32_t q = word / (1 << 27);
  const int32_t c = std::abs(word);
  return {q >= 0 ? q : 8 - q, (c / 65536) % 256 - 128, (c / 256) % 256 - 128, c % 256 - 128,
          (c / (1 << 24)) % 8};
}

// Whether reflection r of phase ph stands in the pattern: its corrected
// position not beyond the end, and not in an excluded region (widened by the
// peak's range when the job asks for it).
bool In_Pattern(int32_t ip, int32_t ph, int32_t r) {
  const Pattern_Params& pat = Pattern(ip);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const float t = Arr.REFS(r, 2, ip);
  float shift = 0.0f;
  if (pc.IXUNIT == 0) {
    // Degrees become radians for the angular corrections; other abscissa units get no shift.
    const float two_theta = t / 57.2958f;
    const float c = pc.Perp_Displacement ? std::cos(two_theta) : std::cos(two_theta / 2.0f);
    shift = std::sin(two_theta) * (Pattern_Value(3, ip) + Phase_Value(ph, 97, ip)) + Phase_Value(ph, 95, ip) +
            (Pattern_Value(2, ip) + Phase_Value(ph, 96, ip)) * c;
  }
  const float x = Pattern_Value(1, ip) + t + shift;
  if (x > pat.Thmax) return false;
  // With a range of 0.8, a region from 30 to 32 excludes 29.2 to 32.8, ends included.
  const float range = Pcr.IDUM == 3 ? pat.Wdt * Arr.REFS(r, 1, ip) : 0.0f;
  for (int32_t j = 0; j < std::min(pc.NEXCRG, Max_Excluded); ++j)
    if (pat.Excl_Low[static_cast<std::size_t>(j)] - range <= x &&
        x <= pat.Excl_High[static_cast<std::size_t>(j)] + range)
      return false;
  return true;
}

}  // namespace

void Write_Reflection_File(int32_t ip, int32_t nref) {
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const Phase_Pattern& pp = Phase_Pat(ph, ip);
    // A phase without a contribution gets no header either.
    if (pp.Contrib == 0) continue;
    const Phase_Control& pc = Phase(ph);
    records::Write_Formatted(Unit, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)",
                             {">Phase no.: ", ph, vdl::Padded(pc.Phase_Name, 15).substr(0, 15),
                              pp.Nrefl_Phase, " reflections, N&T: ", Pattern(ip).Numor, Pattern(ip).TSAMP,
                              "    (The # of eff. reflections may be lower)"});
    const auto& len = pc.Cell.Cell_Lengths;
    const auto& ang = pc.Cell.Cell_Angles;
    records::Write_Formatted(
        Unit, "(a,6f12.5)",
        {"!  SPGR: " + pc.Spg_Symbol + ";  CELL: ", len[0], len[1], len[2], ang[0], ang[1], ang[2]});
    records::Write_Formatted(
        Unit, "(a,f15.4)",
        {"   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
         pc.ATZ});
    for (int32_t r = 1; r <= nref; ++r) {
      const Hkl c = Decode(Arr.IREFS(r, ip));
      // The cheap tests on the word come first, so positions are corrected only for code-1
      // reflections of this phase.
      if (c.ph != ph || c.code != 1 || !In_Pattern(ip, ph, r)) continue;
      // F^2 keeps its sign in the last column, while the amplitude uses its magnitude: -9 gives 3.
      // The spacing must not be 0, as Q is 2 pi over it.
      const float f2 = Arr.FF(r, ip), d = Arr.REFS(r, 4, ip);
      records::Write_Formatted(Unit, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)",
                               {c.h, c.k, c.l, Arr.MLT(r, ip), std::sqrt(std::fabs(f2)), Arr.REFS(r, 2, ip),
                                d, static_cast<float>(2.0 * 3.14159265358979 / d), f2});
    }
  }
}

}  // namespace qd::final_output
