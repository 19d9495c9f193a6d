// The walk over the table ordered by 2theta.
#include "redux/reduction/treatment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "redux/reduction/internal.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace redux::reduction {

namespace {

using detail::File;
using detail::Listing;

// Both windows are in the unit of key and are measured from the head, not from the previous
// member. With a head at 20.00, a reflection at 20.15 is still compared and one at 20.25 ends the
// scan.
constexpr float Window = 0.2f;
constexpr float Domain_Window = 0.4f;

std::array<int32_t, 3> Nearest(const Vec3R& h) { return {Nint(h[0]), Nint(h[1]), Nint(h[2])}; }

// The first arm of the star for which h - k is integral (1-based, 0 when
// none), and the nearest integers of h - k (of h when none fits).
int32_t Arm_Of(const Vec3R& h, std::array<int32_t, 3>& ints) {
  // The arms are tried in order and the first fit wins. For h = (1.5, 0, 0) and a first arm (0.5,
  // 0, 0), d is (1, 0, 0) and the result is 1.
  for (int32_t i = 0; i < Gk.n_arms; ++i) {
    const Vec3R& k = Gk.arms[static_cast<std::size_t>(i)];
    const Vec3R d = {h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    if (vdl::numerics::Is_Integer_Vector(d)) {
      ints = Nearest(d);
      return i + 1;
    }
  }
  ints = Nearest(h);
  return 0;
}

Vec3R Real(const std::array<int32_t, 3>& h) {
  return {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

void Reflection_Line(std::size_t i, const std::array<int32_t, 3>& ints, int32_t arm) {
  const Measured_Reflection& r = Table[i];
  const auto n = static_cast<int32_t>(i + 1);
  if (Control.kvec_given)
    File(Listing, "(i8,3f8.4,a,2f12.3,a,3i4,i5,i12,f10.4)",
         {n, r.h[0], r.h[1], r.h[2], std::string(18, ' '), r.intensity, r.sigma, "   ", ints[0], ints[1],
          ints[2], arm, r.numor, r.key});
  else
    File(Listing, "(i8,3i4,a,2f12.3,i12,f10.4)",
         {n, ints[0], ints[1], ints[2], std::string(18, ' '), r.intensity, r.sigma, r.numor, r.key});
}

const char* Dubious(int32_t mark) { return mark != 0 ? " <- Dubious reflection" : ""; }

}  // namespace

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and clamps to the int32_t range before
// converting. The negated comparisons matter: a NaN fails the first one and gives the minimum.
int32_t Nint(float x) {
  if (!(x > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (!(x < 2147483520.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::lround(x));
}

// Needs Table in ascending key order. Each row not yet marked becomes a head and collects its
// equivalents from the rows after it; Groups, Group_Mark and Totals are rebuilt here, so whatever
// reads them must run later.
void Treat_Reflections() {
  const Reduction_Control& c = Control;
  const std::size_t n = Table.size();
  Groups.clear();
  Group_Mark.assign(n, 0);
  Totals = Run_Totals{};
  Run_Totals& t = Totals;
  // Progress interval: 100 rows for small tables, otherwise a sixtieth of the table, so 400000
  // rows report every 6666.
  const std::size_t q = std::max<std::size_t>(100, n / 60);
  std::vector<std::size_t> members;
  for (std::size_t g = 0; g < n; ++g) {
    if ((g + 1) % q == 0) detail::Screen("(a,i10)", {"=> Reflection:", static_cast<int32_t>(g + 1)});
    if (Group_Mark[g] != 0) continue;
    const Measured_Reflection& head = Table[g];
    std::array<int32_t, 3> ints{};
    int32_t arm = 0;
    Vec3R h = head.h;
    if (c.kvec_given) {
      arm = Arm_Of(h, ints);
    } else {
      ints = Nearest(h);
      h = Real(ints);
      if (vdl::reflections::Is_Hkl_Absent_R(h, Group)) {
        ++t.absences;
        File(detail::Rejections, "(3i4,2f12.3,4f8.2,i12)",
             {ints[0], ints[1], ints[2], head.intensity, head.sigma, head.key, head.angle[0], head.angle[1],
              head.angle[2], head.numor});
        // An absent head keeps mark 0 and enters neither Groups nor the sums.
        continue;
      }
    }
    Equivalent_Group grp;
    const auto head_number = static_cast<int32_t>(g + 1);
    grp.ini = grp.fin = head_number;
    grp.neqv = 1;
    grp.arm = arm;
    grp.hkl = ints;
    Group_Mark[g] = head_number;
    Reflection_Line(g, ints, arm);
    members.assign(1, g);
    for (std::size_t l = g + 1; l < n; ++l) {
      const Measured_Reflection& m = Table[l];
      // Leaving the loop is right only because the keys ascend: later rows lie further still from
      // the head.
      if (std::abs(m.key - head.key) > Window) break;
      // A reflection already taken by an earlier group stays there: two
      // heads less than the window apart would otherwise share it.
      if (Group_Mark[l] != 0) continue;
      // In layout 7 the key is sin(theta)/lambda, so equal keys can come from different
      // wavelengths; these must not be averaged together.
      if (c.hkl_t == 7 && std::abs(m.lambda - head.lambda) > 0.1f) continue;
      bool equivalent = false;
      std::array<int32_t, 3> mints = Nearest(m.h);
      int32_t marm = 0;
      if (c.kvec_given) {
        marm = Arm_Of(m.h, mints);
        // A satellite joins only a head on the same arm, and a reflection that fits no arm only a
        // head that fits none.
        if (marm != 0)
          equivalent = marm == arm && vdl::magnetic::Is_In_Star_K(h, m.h, Gk, c.friedel);
        else
          equivalent = arm == 0 && vdl::reflections::Are_Hkl_Equivalent_R(h, m.h, Group, c.friedel);
      } else {
        equivalent = vdl::reflections::Are_Hkl_Equivalent_R(h, m.h, Group, c.friedel);
      }
      if (!equivalent) continue;
      ++grp.neqv;
      Group_Mark[l] = head_number;
      // Rows of other groups may lie between members, so fin is not ini + neqv - 1: members in
      // rows 5 and 8 give ini 5, fin 8, neqv 2.
      grp.fin = static_cast<int32_t>(l + 1);
      members.push_back(l);
      Reflection_Line(l, mints, marm);
    }
    // Weights are 1/sigma², divided by their sum. Intensities 100 and 110 with sigmas 1 and 2 get
    // weights 0.8 and 0.2, hence a mean of 102.
    double w_sum = 0;
    for (std::size_t j : members) w_sum += 1.0 / (double(Table[j].sigma) * Table[j].sigma);
    double mean = 0;
    for (std::size_t j : members)
      mean += (1.0 / (double(Table[j].sigma) * Table[j].sigma)) / w_sum * Table[j].intensity;
    double spread = 0, sig_sum = 0, sig2_sum = 0;
    for (std::size_t j : members) {
      const Measured_Reflection& r = Table[j];
      const double w = (1.0 / (double(r.sigma) * r.sigma)) / w_sum;
      const double d = mean - r.intensity;
      spread += w * d * d;
      sig_sum += r.sigma;
      sig2_sum += double(r.sigma) * r.sigma;
      // One member is enough to mark the whole group: with warn 0.25 and a mean of 100, an
      // intensity of 130 does it.
      if (std::abs(d) / mean > c.warn) grp.dubious = 1;
      // A single reflection agrees with itself, so counting it would lower the R factors without
      // testing anything.
      if (members.size() > 1) {
        t.a += std::abs(d);
        t.b += r.intensity;
        t.c += w * d * d;
        t.d += w * double(r.intensity) * r.intensity;
      }
    }
    if (members.size() > 1) t.with_equivalents += static_cast<int32_t>(members.size());
    const double count = static_cast<double>(members.size());
    if (members.size() == 1) {
      grp.intensity = head.intensity;
      grp.sigma = head.sigma;
    } else {
      grp.intensity = static_cast<float>(mean);
      // For the pair above, stati gives sqrt(5)/2 = 1.118; otherwise the larger of the weighted
      // scatter, sqrt(16) = 4, and the mean sigma 1.5 is taken, so 4.
      grp.sigma = static_cast<float>(c.stati ? std::sqrt(sig2_sum) / count
                                             : std::max(std::sqrt(spread), sig_sum / count));
    }
    t.sigma_sum += grp.sigma;
    if (c.kvec_given)
      File(Listing, "(a,3f8.4,3i7,2f12.3,a,/)",
           {"   =>", head.h[0], head.h[1], head.h[2], grp.neqv, grp.ini, grp.fin, grp.intensity, grp.sigma,
            Dubious(grp.dubious)});
    else
      File(Listing, "(a,3i4,i4,2i7,2f12.3,a,/)",
           {"   =>   ", ints[0], ints[1], ints[2], grp.neqv, grp.ini, grp.fin, grp.intensity, grp.sigma,
            Dubious(grp.dubious)});
    Groups.push_back(grp);
  }
  // The floor of 1 gives an R of 0 when no group has two members. The pair above alone gives 100 *
  // 10 / 210 = 4.76.
  t.r_internal = static_cast<float>(100.0 * t.a / std::max(t.b, 1.0));
  t.r_weighted = static_cast<float>(100.0 * std::sqrt(t.c / std::max(t.d, 1.0)));
  // With no group at all (every reflection absent) both averages are 0.
  const double ng = static_cast<double>(Groups.size());
  t.average_intensity = Groups.empty() ? 0.0f : static_cast<float>(t.b / ng);
  t.average_sigma = Groups.empty() ? 0.0f : static_cast<float>(t.sigma_sum / ng);
}

int32_t Domain_Multiplier() { return Gk.minus_k_equivalent ? Gk.n_arms : Gk.n_arms / 2; }

// Needs the groups of Treat_Reflections and overwrites their arm numbers with classes, so it is
// meant for one call per treatment. With a multiplier of 3, arms 1 to 3 become 1, arms 4 to 6
// become 2, and 0 stays 0.
std::vector<Domain_Set> Domain_Average() {
  const int32_t m = Domain_Multiplier();
  for (Equivalent_Group& g : Groups) g.arm = g.arm > m ? 2 : g.arm >= 1 ? 1 : 0;
  std::vector<bool> merged(Groups.size(), false);
  std::vector<Domain_Set> sets;
  for (std::size_t g = 0; g < Groups.size(); ++g) {
    if (merged[g]) continue;
    const Equivalent_Group& a = Groups[g];
    const float key = Table[static_cast<std::size_t>(a.ini - 1)].key;
    Domain_Set s;
    s.group = g;
    s.count = 1;
    double sum = a.intensity, sig = a.sigma, spread = 0;
    for (std::size_t i = g + 1; i < Groups.size(); ++i) {
      const Equivalent_Group& b = Groups[i];
      // Groups were appended in the order of their heads, so their keys ascend too and the scan
      // can end here.
      if (std::abs(Table[static_cast<std::size_t>(b.ini - 1)].key - key) > Domain_Window) break;
      if (merged[i] || b.hkl != a.hkl || b.arm != a.arm) continue;
      ++s.count;
      merged[i] = true;
      // The differences are taken from the first group of the set, not from the mean.
      spread += std::abs(double(a.intensity) - b.intensity);
      sum += b.intensity;
      sig += b.sigma;
    }
    // Mean times multiplier: intensities 10 and 14 with m = 3 give 3 * 24 / 2 = 36, and a spread
    // of 100 * 3 * 4 / 2 / 36 = 16.7 percent.
    s.intensity = static_cast<float>(m * sum / s.count);
    s.sigma = static_cast<float>(m * sig / s.count);
    s.spread = static_cast<float>(100.0 * m * spread / s.count / s.intensity);
    sets.push_back(s);
  }
  return sets;
}

}  // namespace redux::reduction
