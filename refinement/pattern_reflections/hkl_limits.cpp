/*
 * Builds the reflection list of one phase for a single-crystal simulation. The angular limits of
 * pattern 1 become limits of sin(theta)/lambda, the group chosen by Generation_Group yields the
 * primary reflections, and propagation vectors turn these into further candidates. Candidates that
 * pass the duplicate, range and room tests are written after the entries of the phases before, so
 * phases have to be generated in ascending order. The new block is then sorted and mirrored into
 * the top of the shared arrays, and the phase's counters are set.
 */
#include "qd/pattern_reflections/hkl_limits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/pattern_reflections/sort_reflections.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace qd::pattern_reflections {
namespace {

constexpr int Listing_Unit = 7;
// Takes a 2theta in degrees to theta in radians: 60 becomes 60 * pi / 360 = 0.5236, which is 30
// degrees.
constexpr float Deg_To_Half_Rad = 3.1415927f / 360.0f;

std::array<Sxtal_Values, Max_Phases> Sxtal_Store{};

void List(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Listing_Unit, format, items);
}

[[noreturn]] void Stop(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

// A reflection waiting for the tests. v is the full vector used for limits and positions, while
// carrier keeps its whole-number part, since the packed identity cannot hold fractions; ivk says
// which propagation vector to add back, 0 for none.
struct Candidate {
  vdl::reflections::Hkl_R v{};
  std::array<int32_t, 3> carrier{};  // the indices packed in the identity
  int32_t ivk = 0;
  // False for the satellites of the origin, which skip the duplicate and range tests and take
  // their multiplicity from Origin_Satellite_Mult.
  bool on_record = true;
};

// The group the candidates are generated with: the phase's, the one of its
// symbol when it gives one apart, or for a phase of a magnetic group (whose
// line is no symbol of a space group) the centrosymmetric group of its
// lattice, as the magnetic tags then sort them.
vdl::symmetry::Space_Group Generation_Group(const Phase_Control& ph) {
  vdl::symmetry::Space_Group local;
  if (ph.Shubnikov_Phase) {
    const std::string bns = vdl::Trimmed(ph.Mag_Spg.BNS_Symbol, vdl::Trim::Both);
    const char letter = !bns.empty() && std::string_view("PABCIRF").find(bns[0]) != std::string_view::npos
                            ? bns[0]
                            : 'P';
    vdl::symmetry::Set_SpaceGroup(std::string(1, letter) + " -1", local);
    vdl::symmetry::Init_Err_Symmetry();
  } else if (ph.Isy != 0) {
    vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, local);
    vdl::symmetry::Init_Err_Symmetry();
  } else {
    local = ph.Spg;
  }
  return local;
}

}  // namespace

// phase counts from 1 and must not exceed Max_Phases. The reference points into static storage, so
// what a caller writes there lasts until the phase is generated again.
Sxtal_Values& Sxtal_Phase_Values(int32_t phase) { return Sxtal_Store[static_cast<std::size_t>(phase - 1)]; }

void Generate_Hkl_Limits(int32_t max_refl, int32_t phase,
                         const std::optional<vdl::math3d::Mat3<float>>& orient_matrix) {
  namespace refl = vdl::reflections;
  constexpr int32_t pattern = 1;
  const Phase_Control& ph = Phase(phase);
  Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  const float lambda = Pcr.SX_Lambda;
  // The negated comparison also stops the run on a NaN wavelength, before the limits below are
  // divided by it.
  if (!(lambda > 0.0f))
    Stop(" The single-crystal wavelength must be positive to generate reflections, phase " +
         std::to_string(phase));
  int32_t o = 0;
  for (int32_t q = 1; q < phase; ++q) o += Phase_Pat(q, pattern).Nrefl_Phase;

  // 1. Limits.
  const float smin = std::max(std::sin(pat.Thmin * Deg_To_Half_Rad) / lambda, 0.001f);
  // At Thmax 60 and a wavelength of 1.5 this is 0.5 / 1.5 = 0.333, and dmin is 0.5 / 0.333 = 1.5.
  // A Dlim of 2 then lowers smax to 0.25 and raises dmin to 2.
  float smax = std::sin(pat.Thmax * Deg_To_Half_Rad) / lambda;
  const float dmax = 0.5f / smin;
  float dmin = 0.5f / smax;
  if (pp.Dlim > 0.001f) {
    List("(a,f14.6,a)",
         {" => Generation of reflections limited by user to d > dmin: ", pp.Dlim, " Angstroms"});
    smax = std::min(smax, 0.5f / pp.Dlim);
    dmin = 0.5f / smax;
  }

  // 2. Symmetry.
  const vdl::symmetry::Space_Group local = Generation_Group(ph);
  List("(/,a,a5,a,i3)", {" => Laue symmetry ", vdl::Padded(local.Laue_Class, 5),
                         " will be used to generate HKL for pattern# ", pattern});

  // 3. Generation.
  std::vector<refl::Reflection_Basic> list(static_cast<std::size_t>(std::max(2 * max_refl, 1000)));
  int32_t count = 0;
  refl::Gen_Unique_Hkl_Array(ph.Cell, local, true, smin, smax, count, list);
  List("(a,f8.4,a,f8.4,a)", {" => Reflections generated between S(1/d)min:", 1.0f / dmax,
                             " A-1 and S(1/d)max:", 1.0f / dmin, " A-1"});
  List("(a,f8.4,a,f8.4,a)",
       {" =>                                    dmax:", dmax, " A   and      dmin:", dmin, " A"});
  List("(a,i6)", {" => The number of primary reflections generated is: ", count});
  List("(a,f10.4)", {" => The maximum sinTheta/Lambda (gen.ref.) is: ", smax});
  List("(a,f10.4)", {" => The wavelength used for getting limits is: ", lambda});

  // 4 to 7. Candidates and storing. The lower half of the arrays holds the
  // entries, the upper half their copies.
  const bool kv = ph.Nvk != 0;
  // Keeps entries and mirrored copies apart. With max_refl 100 this is 48; the room test runs
  // before n is raised, so the last entry is 49 and its copy lands at 100 - 49 + 1 = 52.
  const int32_t last_lower = max_refl / 2 - 2;
  std::vector<refl::Hkl_R> stored;
  int32_t n = 0, not_stored = 0, out_of_range = 0;
  bool first_record = true;
  std::vector<Candidate> cands;
  for (int32_t r = 0; r < count; ++r) {
    const refl::Reflection_Basic& rec = list[static_cast<std::size_t>(r)];
    const std::array<int32_t, 3> h = {rec.Hkl[0], rec.Hkl[1], rec.Hkl[2]};
    // Each index takes one byte of the packed identity.
    if (std::any_of(h.begin(), h.end(), [](int32_t x) { return x < -128 || x > 127; })) {
      ++out_of_range;
      continue;
    }
    cands.clear();
    auto vec = [&](int32_t m, int32_t j) {
      refl::Hkl_R v{static_cast<float>(m * h[0]), static_cast<float>(m * h[1]), static_cast<float>(m * h[2])};
      if (j > 0)
        for (std::size_t c = 0; c < 3; ++c) v[c] += ph.Prop_Vectors[static_cast<std::size_t>(j - 1)][c];
      return v;
    };
    // The satellites of the origin are the vectors themselves. They are added once, ahead of the
    // first usable record, so that later candidates are compared with them. A vector of zero
    // length is left out, as it would be the origin itself.
    if (kv && first_record)
      for (int32_t j = 1; j <= ph.Nvk; ++j) {
        const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(j - 1)];
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1.0e-5f || !Vector_Adds_Reflections(phase, j))
          continue;
        cands.push_back({{k[0], k[1], k[2]}, {0, 0, 0}, j, false});
      }
    first_record = false;
    if (pp.Irf != -1) cands.push_back({vec(1, 0), h, 0, true});
    if (kv) {
      for (int32_t j = 1; j <= ph.Nvk; ++j)
        if (Vector_Adds_Reflections(phase, j)) cands.push_back({vec(1, j), h, j, true});
      // With h = (1,0,2) and k = (0,0,0.5) this adds (-1,0,-1.5) beside (1,0,2.5). The carrier is
      // negated too, so that carrier plus k gives the vector back.
      if (h[0] == 0 || h[1] == 0 || h[2] == 0)
        for (int32_t j = 1; j <= ph.Nvk; ++j)
          if (Vector_Adds_Reflections(phase, j))
            cands.push_back({vec(-1, j), {-h[0], -h[1], -h[2]}, j, true});
    }
    for (const Candidate& c : cands) {
      // The first of several equivalent candidates is kept. stored is filled after the range and
      // room tests, so a rejected candidate cannot shut out a later one.
      if (kv && c.on_record && std::any_of(stored.begin(), stored.end(), [&](const refl::Hkl_R& v) {
            return refl::Are_Hkl_Equivalent_R(c.v, v, local, true);
          }))
        continue;
      const float s = refl::Get_Hkl_S_R(c.v, ph.Cell);
      if (c.on_record && (s > smax || s < smin)) continue;
      // A full lower half does not end the loop: n stays as it is and the remaining candidates are
      // counted for the listing.
      if (o + n > last_lower) {
        ++not_stored;
        continue;
      }
      ++n;
      if (kv) stored.push_back(c.v);  // bounded by the lower half
      const int32_t e = o + n;
      // For phase 1 and h = (1,0,2) the identity is 2^27 + 2^24 + 129 * 2^16 + 128 * 2^8 + 130 =
      // 159481986.
      Arr.IREFS(e, pattern) = Pack_Reflection(phase, 1, c.carrier[0], c.carrier[1], c.carrier[2]);
      Arr.MLT(e, pattern) = c.on_record ? rec.Mult : Origin_Satellite_Mult(phase, c.ivk);
      Arr.IHKL(e, pattern) = c.ivk;
      // The reflections of a magnetic group without vectors carry the
      // parts the group allows, as those read from a file do.
      if (ph.Shubnikov_Phase && !kv) Arr.IHKL(e, pattern) = refl::Mag_Hkl_Tag(h, ph.Mag_Spg);
      Arr.REFS(e, 1, pattern) = 0.0f;
      Arr.REFS(e, 2, pattern) = 2.0f * vdl::numerics::Asind_sp(s * lambda);
      Arr.REFS(e, 3, pattern) = 0.0f;
      // This column holds s itself, whereas Store_At_Peak puts sin^2(theta) there on a 2theta
      // pattern.
      Arr.REFS(e, 4, pattern) = s;
      float gam = 1.0f;
      if (orient_matrix) {
        const auto& m = *orient_matrix;
        vdl::math3d::Vec3<float> v{};
        for (std::size_t i = 0; i < 3; ++i) v[i] = m[i][0] * c.v[0] + m[i][1] * c.v[1] + m[i][2] * c.v[2];
        const float len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // v = (3,0,4) gives 1 - 16/25 = 0.36. A vector of zero length keeps the factor 1 instead
        // of dividing by zero.
        if (len2 > 0.0f) gam = 1.0f - v[2] * v[2] / len2;
      }
      Arr.GAM(e, pattern) = gam;
    }
  }
  if (out_of_range > 0)
    List("(a,i8,a)",
         {" => ", out_of_range, " generated reflections have indices outside -128..127: not stored"});
  if (not_stored > 0)
    List("(a,i8,a)", {" => The lower half of the reflection arrays is full: ", not_stored,
                      " further reflections were not stored"});

  // 8. Sorting, the copies at the top and the counters.
  pp.Nrefl_Phase = n;
  // The sort has to precede the copying, or the top of the arrays would mirror the unsorted order.
  Sort_Reflections(pattern, max_refl, phase);
  for (int32_t i = 1; i <= n; ++i) {
    // With max_refl 100 and o = 10, entry 11 is copied to 90 and entry 12 to 89.
    const int32_t from = o + i, to = max_refl - (o + i) + 1;
    Arr.IREFS(to, pattern) = Arr.IREFS(from, pattern);
    for (int32_t c = 1; c <= 4; ++c) Arr.REFS(to, c, pattern) = Arr.REFS(from, c, pattern);
    Arr.IHKL(to, pattern) = Arr.IHKL(from, pattern);
    Arr.GAM(to, pattern) = Arr.GAM(from, pattern);
    Arr.ICOD(to, pattern) = 1;
    Arr.SIGM(to, pattern) = 0.1f;
  }
  List("(a,i6)", {" => The final number of reflections is: ", n});
  Sxtal_Values& sv = Sxtal_Phase_Values(phase);
  // Puts the three factors back to 1, so that nothing from an earlier generation of the phase
  // survives beside the new counts.
  sv = Sxtal_Values{};
  sv.Count_A = sv.Count_B = n;
}

}  // namespace qd::pattern_reflections
