/*
 * Lists the unique reflections of a magnetic cell and answers single questions about one
 * reflection. The generator filters a box of indices by s and centring, sorts the survivors by s,
 * and gathers equivalent ones into groups. It then picks one member per group and runs the absence
 * and extinction tests on that member alone. No state is kept between calls. Indexing relies on
 * operator counts being cut to the arrays actually stored.
 */
#include "vdl/reflections/magnetic_reflections.hpp"

#include <cmath>

#include "vdl/reflections/internal.hpp"

namespace vdl::reflections {

namespace {

using detail::Image;
using detail::Negated;

int32_t Reduced_Ops(const Magnetic_Space_Group_Type& g) {
  return detail::Usable(g.Num_Reduced_Ops, g.Sym_Ops.size());
}

// nint(cos(2 pi x)), the cosine in double of the real phase x.
int32_t Cosine_Sign(float x) {
  // Gives more than a sign: phase 0 gives 1, 0.5 gives -1 and 0.25 gives 0. The phase must be
  // finite, because lround has no defined result for a NaN, so callers test it first.
  const double c = std::cos(6.283185307179586 * static_cast<double>(x));
  return static_cast<int32_t>(std::lround(static_cast<float>(c)));
}

}  // namespace

bool Is_Hkl_Absent_Mag(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group) {
  const int32_t n = detail::Usable(group.Multip, group.Sym_Ops.size());
  for (int32_t i = 0; i < n; ++i) {
    const Sym_Op& op = group.Sym_Ops[static_cast<std::size_t>(i)];
    if (!detail::Fixed_By(hkl, op.Rotation)) continue;
    // For a twofold screw along b with translation 1/2, (0,1,0) is fixed with phase 0.5 and is
    // absent, while (0,2,0) has phase 1 and passes.
    if (detail::Not_Integral(detail::Phase_Term(hkl, op.Translation))) return true;
  }
  return false;
}

int32_t Mag_Hkl_Tag(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group) {
  const bool absent = Is_Hkl_Absent_Mag(hkl, group);
  const bool extinct = Check_Mag_Hkl(hkl, group);
  if (absent && !extinct) return 1;
  if (extinct && !absent) return 0;
  // Gen_Mag_Hkl assigns the same codes itself, so a change here has to be made there too.
  return 2;
}

bool Check_Mag_Hkl(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group) {
  switch (group.Magnetic_Type) {
    case 1:
    case 3: {
      // Moment rotation i is paired with the translation of operator i, so the loop must stay
      // inside both arrays.
      const int32_t n = std::min(Reduced_Ops(group), static_cast<int32_t>(group.Mag_Ops.size()));
      if (n <= 0) return true;
      int64_t sum = 0;
      for (int32_t i = 0; i < n; ++i) {
        const auto& m = group.Mag_Ops[static_cast<std::size_t>(i)].Rotation;
        if (!detail::Fixed_By(hkl, m)) continue;
        const float x = detail::Phase_Term(hkl, group.Sym_Ops[static_cast<std::size_t>(i)].Translation);
        if (!std::isfinite(x)) continue;
        // Take (0,0,1) with moment rotations diag(1,1,1), diag(-1,-1,1), diag(1,-1,1) and
        // diag(-1,1,1) and phases 0, 0, 1/2, 1/2. The terms are 3, -1, -1 and -1, so the sum is 0
        // and the reflection is extinct.
        sum += int64_t{Cosine_Sign(x)} * (int64_t{m[0][0]} + m[1][1] + m[2][2]);
      }
      return sum == 0;
    }
    case 2: return true;
    case 4: {
      const int32_t n = detail::Usable(group.Num_Anti_Centring, group.Anti_Centring_Vectors.size());
      for (int32_t i = 0; i < n; ++i) {
        const float x = detail::Phase_Term(hkl, group.Anti_Centring_Vectors[static_cast<std::size_t>(i)]);
        // With the anti-translation (0,0,1/2), l = 1 gives phase 0.5 and is magnetic, while l = 2
        // gives phase 1 and is not.
        if (std::isfinite(x) && Cosine_Sign(x) == -1) return false;
      }
      return true;
    }
    default: return false;
  }
}

bool Are_Hkl_Equivalent_Mag(const Hkl_I& h1, const Hkl_I& h2, const Magnetic_Space_Group_Type& group) {
  const int32_t n = Reduced_Ops(group);
  const Hkl_I minus2 = Negated(h2);
  for (int32_t i = 0; i < n; ++i) {
    const Hkl_I img = Image(h1, group.Sym_Ops[static_cast<std::size_t>(i)].Rotation);
    if (img == h2 || img == minus2) return true;
  }
  return false;
}

int32_t Get_Mag_Hkl_Multiplicity(const Hkl_I& hkl, const Magnetic_Space_Group_Type& group) {
  const int32_t n = Reduced_Ops(group);
  std::vector<Hkl_I> list{hkl};
  list.reserve(static_cast<std::size_t>(std::max(n, 1)));
  // The loop starts at 1 because hkl itself stands for the image under operator 0, which is
  // therefore taken to be the identity. For a second operator diag(-1,1,-1), (1,2,3) adds
  // (-1,2,-3) and gives 4, while (0,2,0) adds nothing and gives 2.
  for (int32_t i = 1; i < n; ++i) {
    const Hkl_I img = Image(hkl, group.Sym_Ops[static_cast<std::size_t>(i)].Rotation);
    const Hkl_I minus = Negated(img);
    bool listed = false;
    for (const Hkl_I& x : list)
      if (x == img || x == minus) {
        listed = true;
        break;
      }
    if (!listed) list.push_back(img);
  }
  return 2 * static_cast<int32_t>(list.size());
}

void Gen_Mag_Hkl(const Cell_Type& cell, const Magnetic_Space_Group_Type& group, float s_max, int32_t& count,
                 std::vector<Reflection_Basic>& refs) {
  // Cleared before the checks, so a refused limit or box leaves an empty result.
  refs.clear();
  count = 0;
  if (!detail::Limits_Finite("Gen_Mag_Hkl", 0.0f, s_max)) return;
  const int32_t hm = detail::Index_Max(cell.Cell_Lengths[0], s_max);
  const int32_t km = detail::Index_Max(cell.Cell_Lengths[1], s_max);
  const int32_t lm = detail::Index_Max(cell.Cell_Lengths[2], s_max);
  if (!detail::Box_Fits("Gen_Mag_Hkl", {-hm, -km, -lm, hm, km, lm})) return;
  const bool centred = group.Num_Centring >= 2 && group.Centring_Vectors.size() >= 2;
  const Vec3R v = centred ? group.Centring_Vectors[1] : Vec3R{};

  std::vector<detail::Candidate> found;
  Hkl_I h{};
  for (int32_t i = -hm; i <= hm; ++i) {
    h[0] = i;
    for (int32_t j = -km; j <= km; ++j) {
      h[1] = j;
      for (int32_t m = -lm; m <= lm; ++m) {
        h[2] = m;
        if (i == 0 && j == 0 && m == 0) continue;
        const float s = Get_Hkl_S(h, cell);
        if (s > s_max) continue;
        if (centred) {
          const float x = 2.0f * detail::Phase_Term(h, v);
          // Compared with 0 because fmod gives -1 for negative odd values. With v = (1/2,1/2,1/2),
          // (1,0,0) gives 1 and is dropped, (1,1,0) gives 2 and stays.
          if (!std::isfinite(x) || std::fmod(std::round(x), 2.0f) != 0.0f) continue;
        }
        found.push_back({h, s});
      }
    }
  }

  // Sorted by s; each candidate not yet grouped opens a group and gathers
  // the equivalent candidates of the same s (within 1.0e-6) that follow.
  const std::vector<int32_t> order = detail::Order_By_S(found);
  std::vector<detail::Candidate> sorted;
  sorted.reserve(found.size());
  for (int32_t p : order) sorted.push_back(found[static_cast<std::size_t>(p)]);
  // The unsorted copy is released before grouping to lower the memory in use.
  found.clear();
  found.shrink_to_fit();

  const std::size_t n = sorted.size();
  std::vector<int32_t> member(n, -1);
  std::vector<std::size_t> first, last;
  for (std::size_t u = 0; u < n; ++u) {
    if (member[u] >= 0) continue;
    const int32_t g = static_cast<int32_t>(first.size());
    member[u] = g;
    first.push_back(u);
    last.push_back(u);
    // The sort lets the search stop at the first larger s. The distance is measured from the
    // member that opened the group, so the tolerance cannot drift along a chain.
    for (std::size_t w = u + 1; w < n && std::fabs(sorted[u].Stl - sorted[w].Stl) <= 1.0e-6f; ++w) {
      if (Are_Hkl_Equivalent_Mag(sorted[u].Hkl, sorted[w].Hkl, group)) {
        member[w] = g;
        last[static_cast<std::size_t>(g)] = w;
      }
    }
  }

  for (std::size_t g = 0; g < first.size(); ++g) {
    std::size_t best = first[g];
    int best_positive = -1;
    for (std::size_t p = first[g]; p <= last[g]; ++p) {
      // Groups can interleave when different sets share one s, as (3,0,0) and (2,2,1) do in a
      // cubic cell, so the span first to last may hold members of others.
      if (member[p] != static_cast<int32_t>(g)) continue;
      const Hkl_I& x = sorted[p].Hkl;
      const int positive = (x[0] > 0) + (x[1] > 0) + (x[2] > 0);
      if (positive > best_positive) {
        best_positive = positive;
        best = p;
      }
    }
    Hkl_I rep = sorted[best].Hkl;
    // Negation changes neither s nor the set, so the Stl of the chosen member still applies.
    if (rep[0] < 0) rep = Negated(rep);
    const bool absent = Is_Hkl_Absent_Mag(rep, group);
    const bool extinct = Check_Mag_Hkl(rep, group);
    if (absent && extinct) continue;
    Reflection_Basic r;
    r.Hkl = rep;
    r.Mult = Get_Mag_Hkl_Multiplicity(rep, group);
    r.Stl = sorted[best].Stl;
    // Sets both absent and extinct were skipped above, so 2 here means that both parts are
    // present.
    r.Tag = absent ? 1 : (extinct ? 0 : 2);
    refs.push_back(r);
  }
  count = static_cast<int32_t>(refs.size());
}

}  // namespace vdl::reflections
