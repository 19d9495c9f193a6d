// Reflections of a pattern: the PbSO4 set, multiplicities and positions
// against python3-cctbx (neutrons at one wavelength, X-rays at K-alpha1 and
// K-alpha2, energy-dispersive X-rays), the intensity factors, the ordering
// and the refusals.
#include "qd/pattern_reflections/pattern_reflections.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/intensity_correction.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "small_run.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/threads/pool.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;
using Key = std::array<int32_t, 3>;

struct Cctbx_Refl {
  int32_t mult = 0;
  double d = 0.0;
};

std::map<Key, Cctbx_Refl> Read_Cctbx() {
  std::ifstream in(QS_TEST_DATA "/pbso4_cctbx.txt");
  std::map<Key, Cctbx_Refl> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream is(line);
    Key h{}, key{};
    Cctbx_Refl r;
    is >> h[0] >> h[1] >> h[2] >> r.mult >> r.d >> key[0] >> key[1] >> key[2];
    out[key] = r;
  }
  return out;
}

// The largest of the equivalents of h under the phase's operators and -1.
Key Key_Of(const Key& h) {
  Key best{-999, -999, -999};
  for (const vdl::symmetry::Sym_Op& op : Phase(1).Spg.Operators) {
    Key hr{};
    for (int m = 0; m < 3; ++m)
      hr[m] = h[0] * op.Rotation[0][m] + h[1] * op.Rotation[1][m] + h[2] * op.Rotation[2][m];
    const Key mh = {-hr[0], -hr[1], -hr[2]};
    best = std::max({best, hr, mh});
  }
  return best;
}

Key Unpack(int32_t code, int32_t& w) {
  const int32_t c = std::abs(code);
  w = (c >> 24) & 7;
  return {((c >> 16) & 255) - 128, ((c >> 8) & 255) - 128, (c & 255) - 128};
}

class Reflections_Test : public ::testing::Test {
 protected:
  std::string listing = "refl_listing_" + std::to_string(::getpid()) + ".out";
  void SetUp() override {
    Fresh_Run_State();
    vdl::messages::Start_Recording();
    pr_test::Allocate_Small_Run(3000, 10);
    Phase_Control& ph = Phase(1);
    ph.Spg_Symbol = "P n m a";
    vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
    vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
    Phase_Pat(1, 1).Npr = 5;
    Pattern_Params& p = Pattern(1);
    p.Lambda1 = p.Lambda2 = 1.909f;
    p.Thmin = 10.0f;
    p.Thmax = 155.95f;
    p.Step = 0.05f;
    p.Wdt = 8.0f;
    p.Cthm = 0.8f;
    p.UU = {0.15f, 0.15f};
    p.VV = {-0.4f, -0.4f};
    p.WW = {0.35f, 0.35f};
    Pcr_Pat(1).JOBTYP = 1;
    records::Close(7);
    records::Open(7, listing);
  }
  // A stop has closed the units already: the file goes by its name.
  void TearDown() override {
    records::Close(7);
    std::remove(listing.c_str());
  }

  std::string Listing_Text() {
    records::Close(7);
    std::ifstream in(listing);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    records::Open(
        7, listing,
        {records::Open_Status::Old, records::Open_Action::Read_Write, records::Open_Access::Sequential,
         records::Open_Form::Formatted, records::Open_Position::Append});
    return text;
  }

  float Listed_Xmax() {
    records::Close(7);
    std::ifstream in(listing);
    float xmax = 0.0f;
    for (std::string l; std::getline(in, l);)
      if (l.find("max. scatt. variable") != std::string::npos) xmax = std::stof(l.substr(l.find(':') + 1));
    records::Open(
        7, listing,
        {records::Open_Status::Old, records::Open_Action::Read_Write, records::Open_Access::Sequential,
         records::Open_Form::Formatted, records::Open_Position::Append});
    return xmax;
  }

  // Generates and compares with cctbx: every reflection at every wavelength
  // inside the range once, with its multiplicity, 2theta and intensity factor.
  void Check_Against_Cctbx(bool xray) {
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    const Pattern_Params& p = Pattern(1);
    const float xmax = Listed_Xmax();
    ASSERT_GT(xmax, 155.95f);
    const std::map<Key, Cctbx_Refl> ref = Read_Cctbx();
    const bool two = std::abs(p.Lambda2 - p.Lambda1) > 1e-6f;
    std::map<std::pair<Key, int32_t>, int> expected;
    for (const auto& [key, r] : ref) {
      for (int32_t w = 1; w <= (two ? 2 : 1); ++w) {
        const double x = (w == 1 ? p.Lambda1 : p.Lambda2) / (2.0 * r.d);
        if (x >= 1.0) continue;
        const double tth = 2.0 * std::asin(x) * 180.0 / M_PI;
        if (tth >= p.Thmin && tth <= xmax) expected[{key, w}] = 0;
      }
    }
    const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
    ASSERT_EQ(static_cast<std::size_t>(n), expected.size());
    for (int32_t i = 1; i <= n; ++i) {
      int32_t w = 0;
      const Key key = Key_Of(Unpack(Arr.IREFS(i, 1), w));
      ASSERT_EQ(expected.count({key, w}), 1u) << key[0] << key[1] << key[2];
      const std::pair<Key, int32_t> id{key, w};
      EXPECT_EQ(++expected[id], 1);
      const Cctbx_Refl& r = ref.at(key);
      EXPECT_EQ(Arr.MLT(i, 1), r.mult);
      const double lambda = w == 1 ? p.Lambda1 : p.Lambda2;
      const double sin_t = lambda / (2.0 * r.d);
      const double tth = 2.0 * std::asin(sin_t) * 180.0 / M_PI;
      const double v = sin_t * sin_t, cos_t = std::sqrt(1.0 - v);
      // Near 180 degrees the single-precision sine moves 2theta by about
      // 1e-5/cos(theta) degrees and the factor's cos(theta) by its share.
      EXPECT_NEAR(Arr.REFS(i, 2, 1), tth, 1e-4 + 1e-5 / cos_t);
      double corr = 1.0 / (2.0 * v * cos_t);
      if (xray) corr *= 1.0 + 0.8 * (1.0 - 2.0 * v) * (1.0 - 2.0 * v);
      EXPECT_NEAR(Arr.REFS(i, 3, 1), corr, (2e-5 + 1e-7 / (cos_t * cos_t)) * corr);
      EXPECT_NEAR(Arr.REFS(i, 4, 1), v, 1e-6);
      EXPECT_GT(Arr.REFS(i, 1, 1), 0.0f);
      if (i > 1) {
        EXPECT_GE(Arr.REFS(i, 2, 1), Arr.REFS(i - 1, 2, 1));
      }
    }
  }
};

TEST_F(Reflections_Test, NeutronSetEqualsTheReference) { Check_Against_Cctbx(false); }

TEST_F(Reflections_Test, XrayDoubletEqualsTheReference) {
  Pattern(1).Lambda1 = 1.54056f;
  Pattern(1).Lambda2 = 1.54439f;
  Pcr_Pat(1).JOBTYP = 0;
  Phase_Pat(1, 1).Npr = 7;
  Pattern(1).X_Pat = 0.02f;
  Pattern(1).Y_Pat = 0.01f;
  Check_Against_Cctbx(true);
  // Profile 7 keeps its Gaussian and Lorentzian parts beside the total.
  const float hg = Arr.HALFG(5, 1), hl = Arr.HALFL(5, 1);
  EXPECT_GT(hg, 0.0f);
  EXPECT_GT(hl, 0.0f);
  EXPECT_GT(Arr.REFS(5, 1, 1), std::max(hg, hl));
  EXPECT_GT(Arr.GAM(5, 1), 0.0f);
}

// The split pseudo-Voigt: the left half takes the pattern's widths, the
// right half its own (U, V, W right in slots 46-48), and each the term in
// 1/tan^2 of its side of 90 degrees (slots 41 and 42).
TEST_F(Reflections_Test, SplitPseudoVoigtHalves) {
  Phase_Pat(1, 1).Npr = 11;
  const float ur = 0.3f, vr = -0.2f, wr = 0.5f, left = 0.01f, right = 0.02f;
  Phase_Value(1, 46, 1) = ur;
  Phase_Value(1, 47, 1) = vr;
  Phase_Value(1, 48, 1) = wr;
  Phase_Value(1, 41, 1) = left;
  Phase_Value(1, 42, 1) = right;
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  const Pattern_Params& p = Pattern(1);
  int checked_low = 0, checked_high = 0;
  for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
    const double v = Arr.REFS(i, 4, 1), t2 = v / (1.0 - v), t = std::sqrt(t2);
    const bool low = Arr.REFS(i, 2, 1) <= 90.0f;
    const double h2 = p.UU[0] * t2 + p.VV[0] * t + p.WW[0] + (low ? left / t2 : 0.0);
    const double r2 = ur * t2 + vr * t + wr + (low ? 0.0 : right / t2);
    EXPECT_NEAR(Arr.REFS(i, 1, 1), std::sqrt(std::max(0.0, h2)), 2e-5) << i;
    EXPECT_NEAR(Arr.HALFL(i, 1), std::sqrt(std::max(0.0, r2)), 2e-5) << i;
    ++(low ? checked_low : checked_high);
  }
  EXPECT_GT(checked_low, 10);
  EXPECT_GT(checked_high, 10);
}

// The peaks of the reflections are found on the threads: the list is the
// same, bit for bit, on one thread and on several (two wavelengths, the
// positions in double).
TEST_F(Reflections_Test, ListIsTheSameOnOneThreadAndOnSeveral) {
  Pattern(1).Lambda2 = 1.913f;
  const auto generated = [](int32_t threads) {
    vdl::threads::Set_Thread_Count(threads);
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    std::vector<float> values;
    for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
      values.push_back(static_cast<float>(Arr.IREFS(i, 1)));
      values.push_back(Arr.HALFL(i, 1));
      for (int32_t c = 1; c <= 4; ++c) values.push_back(Arr.REFS(i, c, 1));
    }
    return values;
  };
  const std::vector<float> one = generated(1), several = generated(4);
  vdl::threads::Set_Thread_Count(0);
  ASSERT_GT(one.size(), 6u * 300u);  // several chunks
  ASSERT_EQ(one.size(), several.size());
  EXPECT_EQ(std::memcmp(one.data(), several.data(), one.size() * sizeof(float)), 0);
}

// Profile matching without atoms starts each reflection from the net count
// at its peak divided by its factors.
TEST_F(Reflections_Test, ProfileMatchingStartingIntensities) {
  Phase(1).Jbt = 2;
  Phase_Value(1, 1, 1) = 2.0f;  // scale
  Dim.NPTS[0] = 10;
  Pattern(1).Equal_Step = 1;
  for (int32_t i = 1; i <= 10; ++i) {
    Arr.Y(i, 1) = 100.0f;
    Arr.BK(i, 1) = 20.0f;
    Arr.TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
  }
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
  ASSERT_GT(n, 100);
  const float volume = Phase(1).Cell.Direct_Volume;
  for (int32_t i = 1; i <= n; ++i) {
    const float v = Arr.REFS(i, 4, 1), c = std::sqrt(1.0f - v);
    const float nodes = volume * 0.8772982f * 0.05f / (1.909f * 1.909f * 1.909f) * v * c;
    const float expected = 80.0f * Arr.REFS(i, 1, 1) / std::max(1.0f, nodes) /
                           (Arr.REFS(i, 3, 1) * 2.0f * Arr.CORR(i, 1) * static_cast<float>(Arr.MLT(i, 1)));
    EXPECT_NEAR(Arr.FF(i, 1), expected, 1e-4f * expected) << i;
  }
}

// An energy pattern: every reflection whose peak, Wdt widths about Zero +
// Dtt1/d + Dtt2/d^2, reaches into the range (the upper end lowered to an
// excluded region holding it) once, and none further than the range's span
// past it; REFS rows 2-4 Dtt1/d, d^2 and d, the widths of the energy laws.
TEST_F(Reflections_Test, EnergySetEqualsTheReference) {
  Pcr_Pat(1).IXUNIT = 2;
  Pcr_Pat(1).JOBTYP = 0;
  Pattern_Params& p = Pattern(1);
  p.Thmin = 15.0f;
  p.Thmax = 100.0f;
  p.Dtt1_Eff = 60.0f;
  p.Dtt2_Eff = -0.5f;
  Pattern_Value(1, 1) = 0.2f;
  Pcr_Pat(1).NEXCRG = 1;
  p.Excl_Low[0] = 95.0f;
  p.Excl_High[0] = 120.0f;
  p.UU = {1.0e-5f, 0.0f};
  p.VV = {2.0e-3f, 0.0f};
  p.WW = {0.02f, 0.0f};
  p.X_Pat = 1.0e-3f;
  p.Y_Pat = 0.05f;
  const auto gaussian = [](double e) { return std::sqrt(0.02 + 2.0e-3 * e + 1.0e-5 * e * e); };
  constexpr double Low = 15.0, High = 95.0, Span = High - Low;
  std::map<Key, double> near, reaching;  // within the span of the range; reaching into it
  for (const auto& [key, r] : Read_Cctbx()) {
    const double e = 0.2 + 60.0 / r.d - 0.5 / (r.d * r.d), reach = 8.0 * gaussian(e);
    if (e < Low - Span || e > High + Span) continue;
    near[key] = r.d;
    if (e + reach >= Low && e - reach <= High) reaching[key] = r.d;
  }
  ASSERT_GT(near.size(), reaching.size());
  for (const int32_t npr : {5, 7}) {
    SCOPED_TRACE(npr);
    Phase_Pat(1, 1).Npr = npr;
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
    std::map<Key, int> seen;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t w = 0;
      const Key key = Key_Of(Unpack(Arr.IREFS(i, 1), w));
      ASSERT_EQ(near.count(key), 1u) << key[0] << key[1] << key[2];
      EXPECT_EQ(++seen[key], 1);
      const double d = near.at(key), e = 60.0 / d;
      EXPECT_NEAR(Arr.REFS(i, 2, 1), e, 2e-5 * e);
      EXPECT_NEAR(Arr.REFS(i, 3, 1), d * d, 1e-5 * d * d);
      EXPECT_NEAR(Arr.REFS(i, 4, 1), d, 1e-6 * d);
      const double hg = gaussian(e);
      if (npr == 5) {
        EXPECT_NEAR(Arr.REFS(i, 1, 1), hg, 1e-5 * hg);
      } else {
        EXPECT_NEAR(Arr.HALFG(i, 1), hg, 1e-5 * hg);
        EXPECT_NEAR(Arr.HALFL(i, 1), 0.05 + 1.0e-3 * e, 1e-5);
        EXPECT_GT(Arr.REFS(i, 1, 1), std::max(Arr.HALFG(i, 1), Arr.HALFL(i, 1)));
      }
      if (i > 1) {
        EXPECT_GE(Arr.REFS(i, 2, 1), Arr.REFS(i - 1, 2, 1));
      }
    }
    for (const auto& [key, d] : reaching) EXPECT_EQ(seen.count(key), 1u) << key[0] << key[1] << key[2];
    const float xmax = Listed_Xmax();
    EXPECT_GE(xmax, High + 8.0 * gaussian(High));
    EXPECT_LE(xmax, High + Span);
    Phase_Pat(1, 1).Nrefl_Phase = 0;
  }
}

// Q = 2 pi/d and 1/d patterns: the cctbx reflections whose peak (Wdt
// widths about its position) reaches into the range, none further than the
// range's span past it, each at its position without shift, with the width
// of its U, V and W on 1/d.
TEST_F(Reflections_Test, ScatteringVectorSetsEqualTheReference) {
  Pattern_Params& p = Pattern(1);
  p.UU = {0.15f, 0.0f};
  p.VV = {-0.4f, 0.0f};
  p.WW = {0.35f, 0.0f};
  for (const int32_t kind : {3, 4}) {
    SCOPED_TRACE(kind);
    Pcr_Pat(1).IXUNIT = kind;
    const double per_inverse_d = kind == 3 ? 2.0 * M_PI : 1.0;
    p.Thmin = static_cast<float>(0.3 * per_inverse_d);
    p.Thmax = static_cast<float>(0.9 * per_inverse_d);
    const auto width = [&](double x) { return std::abs(per_inverse_d * (0.35 + x * (x * 0.15 - 0.4))); };
    const double low = 0.3 * per_inverse_d, high = 0.9 * per_inverse_d, span = high - low;
    std::map<Key, double> near, reaching;  // within the span of the range; reaching into it
    for (const auto& [key, r] : Read_Cctbx()) {
      const double x = per_inverse_d / r.d, reach = 8.0 * width(1.0 / r.d);
      // The last digits of the single-precision ends decide a peak at either
      // end of that span.
      if (x < low - span * (1.0 - 1e-5) || x > high + span * (1.0 - 1e-5)) continue;
      near[key] = r.d;
      if (x + reach >= low && x - reach <= high) reaching[key] = r.d;
    }
    ASSERT_GT(reaching.size(), 20u);
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
    std::map<Key, int> seen;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t w = 0;
      const Key key = Key_Of(Unpack(Arr.IREFS(i, 1), w));
      EXPECT_EQ(++seen[key], 1);
      if (!near.count(key)) {
        // Only a peak at the very end of the span.
        const double x = Arr.REFS(i, 2, 1);
        EXPECT_TRUE(std::abs(x - (low - span)) < 1e-4 * span || std::abs(x - (high + span)) < 1e-4 * span)
            << key[0] << key[1] << key[2];
        continue;
      }
      const double d = near.at(key), x = 1.0 / d;
      EXPECT_NEAR(Arr.REFS(i, 2, 1), per_inverse_d * x, 2e-5 * per_inverse_d * x);
      EXPECT_NEAR(Arr.REFS(i, 4, 1), d, 1e-5 * d);
      EXPECT_NEAR(Arr.REFS(i, 1, 1), width(x), 1e-5 + 1e-5 * width(x));
    }
    for (const auto& [key, d] : reaching) EXPECT_EQ(seen.count(key), 1u) << key[0] << key[1] << key[2];
    Phase_Pat(1, 1).Nrefl_Phase = 0;
  }
}

// A range whose margin below reaches the origin (peaks broad beside its
// lower end) generates from the spacing of 500 A, and lists that spacing:
// on energy, Q and 1/d patterns as on angles; the reflections of the range
// are all there.
TEST_F(Reflections_Test, ARangeReachingTheOriginListsItsLargestSpacing) {
  Pattern_Params& p = Pattern(1);
  p.Wdt = 20.0f;
  p.Dtt1_Eff = 60.0f;
  p.Dtt2_Eff = 0.0f;
  const struct {
    int32_t kind;
    float low, high, u;
  } cases[] = {{2, 16.0f, 74.0f, 2.0e-3f}, {3, 0.3f, 6.0f, 0.05f}, {4, 0.05f, 0.9f, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Pcr_Pat(1).IXUNIT = c.kind;
    p.Thmin = c.low;
    p.Thmax = c.high;
    p.UU = {c.u, 0.0f};
    p.VV = {0.0f, 0.0f};
    p.WW = {0.01f, 0.0f};
    const std::size_t from = Listing_Text().size();
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    const std::string text = Listing_Text().substr(from);
    const std::size_t at = text.find("dmax:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_FLOAT_EQ(std::stof(text.substr(at + 5, 9)), 500.0f) << text;
    // The reflections of the largest spacings (above 4.2 A) are among them.
    bool first = false;
    for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) first = first || Arr.REFS(i, 4, 1) > 4.2f;
    EXPECT_TRUE(first);
    Phase_Pat(1, 1).Nrefl_Phase = 0;
  }
}

TEST_F(Reflections_Test, PackedIdentities) {
  EXPECT_EQ(Pack_Reflection(1, 1, 0, 0, 0), (1 << 27) + (1 << 24) + (128 << 16) + (128 << 8) + 128);
  EXPECT_EQ(Pack_Reflection(12, 2, 1, -2, 3), -((4 << 27) + (2 << 24) + (129 << 16) + (126 << 8) + 131));
  int32_t w = 0;
  EXPECT_EQ(Unpack(Pack_Reflection(3, 2, -128, 127, 5), w), (Key{-128, 127, 5}));
  EXPECT_EQ(w, 2);
}

TEST_F(Reflections_Test, LayerAxisKeepsMultiplesOfItsOrder) {
  Phase(1).Layer_Axis = 2;
  Phase(1).Layer_Order = 3;
  Pattern(1).Lambda1 = Pattern(1).Lambda2 = 1.54056f;
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  std::map<Key, float> corr;
  for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
    int32_t w = 0;
    const Key h = Unpack(Arr.IREFS(i, 1), w);
    if (h[0] == 0 && h[2] == 0) corr[{0, std::abs(h[1]), 0}] = Arr.REFS(i, 3, 1);
  }
  // Pnma: 0k0 with k even; k = 2, 4 dropped, k = 6 kept with factor 3.
  EXPECT_EQ(corr.count({0, 2, 0}), 0u);
  EXPECT_EQ(corr.count({0, 4, 0}), 0u);
  ASSERT_EQ(corr.count({0, 6, 0}), 1u);
  const double v = std::pow(1.54056 * 6.0 / (2.0 * 5.398), 2.0);
  const Key k060{0, 6, 0};
  EXPECT_NEAR(corr[k060], 3.0 / (2.0 * v * std::sqrt(1.0 - v)), 1e-3);
}

// Each index takes one byte of the packed identity: h = 128 would read back
// as -128 of the next phase field, so the reflection is left out.
TEST_F(Reflections_Test, IndicesBeyondOneByteAreLeftOut) {
  Phase(1).Spg_Symbol = "P m m m";
  vdl::symmetry::Set_SpaceGroup("P m m m", Phase(1).Spg);
  vdl::cell::Set_Crystal_Cell({150.0f, 2.2f, 2.2f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
  Pattern(1).Lambda1 = Pattern(1).Lambda2 = 1.54056f;
  Pattern(1).Thmax = 95.0f;  // h up to about 144 along a*
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  bool h127 = false;
  for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
    int32_t w = 0;
    const Key h = Unpack(Arr.IREFS(i, 1), w);
    EXPECT_LE(h[0], 127);
    EXPECT_GE(h[0], 0);                   // the generator's representatives have h >= 0 here
    EXPECT_EQ(Arr.IREFS(i, 1) >> 27, 1);  // the phase field intact
    h127 = h127 || (h[0] == 127 && h[1] == 0 && h[2] == 0);
  }
  EXPECT_TRUE(h127);
}

TEST_F(Reflections_Test, TooManyReflectionsEndsTheRun) {
  Dim.MaxREFLX = 3000;
  EXPECT_THROW(Generate_Hkl_Pattern(1, 50, 1), vdl::messages::Recorded_Stop);
  EXPECT_NE(
      vdl::messages::Recorded_Lines().back().find("Too many reflections: raise MaxREFLX in quandrel.dim"),
      std::string::npos);
}

TEST_F(Reflections_Test, UnsupportedModelsAreRefused) {
  struct Case {
    void (*set)();
    const char* text;
  };
  const Case cases[] = {
      {[] { Pcr_Pat(1).IXUNIT = 5; }, "abscissae other than 2theta, TOF, energy, Q and 1/d"},
      {[] {
         Pcr_Pat(1).IXUNIT = 2;
         Pattern(1).Dtt1_Eff = 0.0f;
       },
       "Dtt1 must be positive on the energy-dispersive pattern 1"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.set();
    EXPECT_THROW(Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1), vdl::messages::Recorded_Stop) << c.text;
    EXPECT_NE(vdl::messages::Recorded_Lines().back().find(c.text), std::string::npos) << c.text;
    TearDown();
  }
}

// A joint phase whose symmetry line carries "Mag" generates with the
// centrosymmetric group of its lattice and Laue class: (1 0 0), absent in
// P n m a, is kept. A Shubnikov phase generates with its magnetic group and
// keeps the generator's tag as the vector index: with the anti-translation
// (0, 0, 1/2) odd l is magnetic (1), even l nuclear (0).
TEST_F(Reflections_Test, MagneticTagAndShubnikovGroups) {
  auto has = [](const Key& want, std::map<Key, int32_t>* tags) {
    bool found = false;
    for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
      int32_t w = 0;
      const Key h = Unpack(Arr.IREFS(i, 1), w);
      if (tags != nullptr) (*tags)[h] = Arr.IHKL(i, 1);
      found = found || Key_Of(h) == Key_Of(want);
    }
    return found;
  };
  Phase(1).Jbt = 10;
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  EXPECT_FALSE(has({1, 0, 0}, nullptr));
  Phase_Pat(1, 1).Nrefl_Phase = 0;
  Phase(1).Mag_Symm_Below = 1;
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  EXPECT_TRUE(has({1, 0, 0}, nullptr));
  EXPECT_NE(Listing_Text().find(" => Laue symmetry mmm   will be used to generate HKL for pattern#   1\n"
                                " => Only Lattice reflection conditions are considered (magnetic phase)"),
            std::string::npos);
  EXPECT_EQ(Phase(1).Spg_Symbol, "P n m a");  // the phase keeps its group

  Phase_Pat(1, 1).Nrefl_Phase = 0;
  Phase(1).Mag_Symm_Below = 0;
  Phase(1).Shubnikov_Phase = true;
  vdl::magnetic::Magnetic_Space_Group_Type& g = Phase(1).Mag_Spg;
  g = vdl::magnetic::Magnetic_Space_Group_Type{};
  g.BNS_Symbol = "P_c1";
  g.Magnetic_Type = 4;
  vdl::symmetry::Sym_Op identity;
  vdl::magnetic::Mag_Sym_Op m;
  m.Time_Inversion = 1.0f;
  for (int i = 0; i < 3; ++i) identity.Rotation[i][i] = m.Rotation[i][i] = 1;
  // The operator list holds the anti-translation with time reversal too.
  vdl::symmetry::Sym_Op shifted = identity;
  shifted.Translation[2] = 0.5f;
  vdl::magnetic::Mag_Sym_Op reversed = m;
  reversed.Time_Inversion = -1.0f;
  for (int i = 0; i < 3; ++i) reversed.Rotation[i][i] = -1;
  g.Sym_Ops = {identity, shifted};
  g.Mag_Ops = {m, reversed};
  g.Num_Reduced_Ops = 1;
  g.Multip = 2;
  g.Centring_Vectors = {Vec3R{}};
  g.Num_Centring = 1;
  g.Anti_Centring_Vectors = {Vec3R{0.0f, 0.0f, 0.5f}};
  g.Num_Anti_Centring = 1;
  Pattern(1).Thmax = 60.0f;
  Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  std::map<Key, int32_t> tags;
  ASSERT_TRUE(has({0, 0, 1}, &tags));
  ASSERT_GT(tags.size(), 20u);
  for (const auto& [h, tag] : tags) EXPECT_EQ(tag, h[2] % 2 != 0 ? 1 : 0) << h[0] << h[1] << h[2];
  EXPECT_NE(
      Listing_Text().find(" => Full List of symmetry operators for the Shubnikov group P_c1 will be used "
                          "to generate HKL for pattern#   1"),
      std::string::npos);
}

// The micro-structure models on time-of-flight and energy entries: the
// strain splits by xi between the Gaussian (its variance, times d^2 on time
// of flight, E^2 on energy) and the Lorentzian (its root, times d or E),
// the size term adds to the Lorentzian (times d^2 on time of flight) or,
// off profile 7 on energy, to H^2, and the shift moves the total position.
TEST_F(Reflections_Test, MicroStructureOnTimeOfFlightAndEnergyEntries) {
  Phase_Control& ph = Phase(1);
  ph.Str = 1;
  ph.Strain_Model = 3;  // the quartic form of mmm
  ph.Size_Model = 23;   // isotropic Lorentzian size
  ph.ModS = 103;        // quadratic and quartic shift forms of mmm
  const float s400 = 0.2f, s040 = 0.05f, s004 = 0.1f, s220 = -0.03f;
  for (int32_t slot = 1; slot <= 100; ++slot) Phase_Value(1, slot, 1) = 0.0f;
  Phase_Value(1, 18, 1) = s400;
  Phase_Value(1, 19, 1) = s040;
  Phase_Value(1, 20, 1) = s004;
  Phase_Value(1, 21, 1) = s220;
  Phase_Value(1, 33, 1) = 0.3f;  // xi
  Phase_Value(1, 51, 1) = 2.0f;
  Phase_Value(1, 64, 1) = 0.4f;
  Phase_Value(1, 66, 1) = -0.2f;
  Pattern_Value(1, 1) = 5.0f;
  Pattern(1).Dtt1_Eff = 4800.0f;
  Pattern(1).Dtt2_Eff = -1.5f;
  Pattern_Value(2, 1) = 4800.0f;
  const float xi = 0.3f;
  const std::array<int32_t, 3> ih = {2, 1, 3};
  const vdl::math3d::Vec3<float> hkl = {2, 1, 3};
  const float s = vdl::reflections::Get_Hkl_S_R(hkl, Phase(1).Cell), d = 0.5f / s, q = 1.0f / (d * d);
  const auto metric = Phase_Metric(1, 1);
  const Entry_Window window{0.0f, 1.0e6f, 1.0f, 0, Dim.MaxREFLX};
  auto terms = [&](float t, float& strain, float& size, float& shift) {
    microstructure::STRAIN(1, 0, 2, 1, 3, 1, strain, q, metric, nullptr);
    microstructure::Calc_Size_Broadening(1, 0, 1, 2, 1, 3, 1, size, q, metric, nullptr);
    microstructure::Calc_Bragg_Shift(1, 0, 1, 2, 1, 3, 1, t, shift, q, metric, nullptr);
  };
  {
    Pcr_Pat(1).IXUNIT = 1;
    Phase_Pat(1, 1).Npr = 9;
    Phase_Value(1, 4, 1) = 36.0f;
    Phase_Value(1, 5, 1) = 2.0f;
    float strain = 0, size = 0, shift = 0;
    terms(d, strain, size, shift);
    // The quartic form of mmm at the time-of-flight scale 2.5e-9 Dtt1^2.
    const double hk = 2.5e-9 * 4800.0 * 4800.0 * std::pow(d, 4.0) *
                      (s400 * 16.0 + s040 * 1.0 + s004 * 81.0 + s220 * 4.0);
    ASSERT_NEAR(strain, hk, 1e-5 * std::abs(hk));
    ASSERT_GT(size, 0.0f);
    ASSERT_NE(shift, 0.0f);
    int32_t n = 0;
    Peak_Values v;
    float total = 0.0f;
    ASSERT_TRUE(Store_Reflection(1, 1, 1, ih, 0, hkl, s, 8, window, n, v, total));
    EXPECT_NEAR(total, 5.0f + 4800.0f * d - 1.5f * d * d + shift, 1e-3f);
    EXPECT_FLOAT_EQ(Arr.REFS(1, 2, 1), 4800.0f * d);
    const float sigma2 = 2.0f + (36.0f + (1.0f - xi) * (1.0f - xi) * strain) * d * d;
    EXPECT_NEAR(Arr.HALFG(1, 1), sigma2, 1e-5f * sigma2);
    const float gamma = size * d * d + xi * std::sqrt(strain) * d;
    EXPECT_NEAR(Arr.HALFL(1, 1), gamma, 1e-5f * gamma);
  }
  for (const int32_t npr : {5, 7}) {
    Pcr_Pat(1).IXUNIT = 2;
    Phase_Pat(1, 1).Npr = npr;
    Pattern(1).Dtt1_Eff = Pattern_Value(2, 1) = 60.0f;
    Pattern(1).Dtt2_Eff = 0.0f;
    Pattern(1).UU = {1.0e-5f, 0.0f};
    Pattern(1).WW = {0.02f, 0.0f};
    Pattern(1).VV = {0.0f, 0.0f};
    Pattern(1).X_Pat = Pattern(1).Y_Pat = 0.0f;
    float strain = 0, size = 0, shift = 0;
    terms(1.0f / d, strain, size, shift);
    ASSERT_GT(strain, 0.0f);
    ASSERT_NE(shift, 0.0f);
    int32_t n = 0;
    Peak_Values v;
    float total = 0.0f;
    ASSERT_TRUE(Store_Reflection(1, 1, 1, ih, 0, hkl, s, 8, window, n, v, total));
    const float e = 60.0f / d;
    EXPECT_NEAR(total, 5.0f + e + shift, 1e-4f);
    if (npr == 7) {
      const float hg = std::sqrt(0.02f + (1.0e-5f + (1.0f - xi) * (1.0f - xi) * strain) * e * e);
      EXPECT_NEAR(Arr.HALFG(1, 1), hg, 1e-5f * hg);
      EXPECT_NEAR(Arr.HALFL(1, 1), size + xi * std::sqrt(strain) * e, 1e-5f);
    } else {
      const float h = std::sqrt(size + 0.02f + (1.0e-5f + strain) * e * e);
      EXPECT_NEAR(Arr.REFS(1, 1, 1), h, 1e-5f * h);
    }
  }
}

// Entries of Q and s = 1/d patterns: position 2 pi / d or 1/d plus the
// zeros, width from U, V, W (times 2 pi on Q), d in the fourth row, the
// correction at the wavelength's angle, or 1 when the pattern has none.
TEST_F(Reflections_Test, ScatteringVectorEntries) {
  Pattern_Value(1, 1) = 0.01f;
  Irf(1).Zero_i = 0.002f;
  Phase_Value(1, 34, 1) = 0.003f;  // isotropic Gaussian size
  const vdl::math3d::Vec3<float> hkl = {2, 1, 1};
  const float s = vdl::reflections::Get_Hkl_S_R(hkl, Phase(1).Cell), d = 0.5f / s;
  for (int32_t kind : {3, 4}) {
    for (float lambda : {1.909f, 0.0f}) {
      Pcr_Pat(1).IXUNIT = kind;
      Pattern(1).Lambda1 = Pattern(1).Lambda2 = lambda;
      int32_t n = 0;
      Peak_Values v;
      float total = 0.0f;
      const Entry_Window window{0.0f, 100.0f, 1.0f, 0, Dim.MaxREFLX};
      ASSERT_TRUE(Store_Reflection(1, 1, 1, {2, 1, 1}, 0, hkl, s, 8, window, n, v, total));
      ASSERT_EQ(n, 1);
      const float u = kind == 3 ? 6.2831855f / d : 1.0f / d;
      EXPECT_FLOAT_EQ(Arr.REFS(1, 2, 1), u);
      EXPECT_FLOAT_EQ(total, 0.012f + u);
      EXPECT_FLOAT_EQ(Arr.REFS(1, 4, 1), d);
      const float x = 1.0f / d;
      const float h = 0.003f + 0.35f + x * (x * 0.15f - 0.4f);
      EXPECT_NEAR(Arr.REFS(1, 1, 1), std::abs(kind == 3 ? 6.2831855f * h : h), 1e-6f);
      float expected = 1.0f;
      if (lambda > 0.0f) {
        const float sin_t = s * lambda;
        Calc_Intensity_Correction(1, 1, sin_t * sin_t, sin_t, std::sqrt(1.0f - sin_t * sin_t),
                                  2.0f * std::asin(sin_t) * 57.29578f, expected, 1);
        EXPECT_NEAR(expected, 1.0f / (2.0f * sin_t * sin_t * std::sqrt(1.0f - sin_t * sin_t)), 1e-4f);
      }
      EXPECT_FLOAT_EQ(Arr.REFS(1, 3, 1), expected) << kind << " " << lambda;
    }
  }
}

// MnO type II: its F lattice with k = (1/2,1/2,1/2). The distinct d-spacings of
// the satellites equal those of the all-odd reflections of the doubled cell
// (cctbx); k itself is the satellite of the origin, once; H + k and -H - k
// are one satellite; with Irf = -1 no fundamental is kept.
TEST_F(Reflections_Test, SatellitesOfAPropagationVector) {
  std::vector<double> oracle;
  {
    std::ifstream in(QS_TEST_DATA "/mno_satellites.txt");
    for (std::string l; std::getline(in, l);)
      if (!l.empty() && l[0] != '#') oracle.push_back(std::stod(l));
  }
  ASSERT_EQ(oracle.size(), 6u);
  for (int32_t irf : {0, -1}) {
    SetUp();
    Phase_Control& ph = Phase(1);
    // Magnetic reflections are generated with the lattice and -1 only.
    ph.Spg_Symbol = "F -1";
    vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
    vdl::cell::Set_Crystal_Cell({4.445f, 4.445f, 4.445f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
    ph.Jbt = 1;
    ph.Nvk = 1;
    ph.Nvk_Sign = 'N';
    ph.Prop_Vectors[0] = {0.5f, 0.5f, 0.5f};
    Phase_Pat(1, 1).Irf = irf;
    Pattern(1).Lambda1 = Pattern(1).Lambda2 = 2.4f;
    Pattern(1).Thmin = 5.0f;
    Pattern(1).Thmax = 150.0f;
    try {
      Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
    } catch (const vdl::messages::Recorded_Stop&) {
      FAIL() << vdl::messages::Recorded_Lines().back();
    }
    const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
    std::vector<std::array<float, 3>> vectors;
    std::vector<bool> seen(oracle.size(), false);
    int32_t fundamentals = 0, origin = 0;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t w = 0;
      const Key h = Unpack(Arr.IREFS(i, 1), w);
      const int32_t j = Arr.IHKL(i, 1);
      const double d = 1.2 / std::sqrt(Arr.REFS(i, 4, 1));  // lambda / (2 sin theta)
      if (j == 0) {
        ++fundamentals;
        continue;
      }
      ASSERT_EQ(j, 1);
      if (h == Key{0, 0, 0}) {
        ++origin;
        EXPECT_EQ(Arr.MLT(i, 1), 2);
        EXPECT_NEAR(d, oracle[0], 1e-3);
        seen[0] = true;
        continue;
      }
      bool found = false;
      for (std::size_t o = 0; o < oracle.size(); ++o)
        if (std::abs(d - oracle[o]) < 1e-3) found = seen[o] = true;
      EXPECT_TRUE(found || d < 1.3) << d;
      // The satellite is rebuilt as the packed indices plus k (a -H + k
      // entry carries -H), so that vector must have the stored spacing.
      const std::array<float, 3> v = {h[0] + 0.5f, h[1] + 0.5f, h[2] + 0.5f};
      const double dv = 4.445 / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      EXPECT_NEAR(dv, d, 1e-3) << h[0] << " " << h[1] << " " << h[2];
      for (const auto& u : vectors)
        EXPECT_FALSE(std::abs(u[0] + v[0]) + std::abs(u[1] + v[1]) + std::abs(u[2] + v[2]) < 1e-4 ||
                     std::abs(u[0] - v[0]) + std::abs(u[1] - v[1]) + std::abs(u[2] - v[2]) < 1e-4)
            << "repeat of " << v[0] << " " << v[1] << " " << v[2];
      vectors.push_back(v);
    }
    EXPECT_EQ(origin, 1) << irf;
    for (std::size_t o = 0; o < oracle.size(); ++o) EXPECT_TRUE(seen[o]) << oracle[o];
    if (irf == 0)
      EXPECT_GT(fundamentals, 0);
    else
      EXPECT_EQ(fundamentals, 0);
    TearDown();
  }
}

// A satellite inside the range whose fundamental lies outside it: with
// k = (1/3,0,0) in a cubic cell of 4 A at 1.5406 A, (0,0,1) sits at 22.2
// degrees and its satellites (1/3,0,+-1) at 23.4; from 23 degrees on, and
// up to 150 degrees, every satellite of the sphere is there.
TEST_F(Reflections_Test, SatellitesOfFundamentalsOutsideTheRange) {
  Phase_Control& ph = Phase(1);
  ph.Spg_Symbol = "P -1";
  vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
  vdl::cell::Set_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.Nvk_Sign = 'N';
  ph.Prop_Vectors[0] = {1.0f / 3.0f, 0.0f, 0.0f};
  Pattern(1).Lambda1 = Pattern(1).Lambda2 = 1.5406f;
  Pattern(1).Thmin = 23.0f;
  Pattern(1).Thmax = 150.0f;
  try {
    Generate_Hkl_Pattern(1, Dim.MaxREFLX, 1);
  } catch (const vdl::messages::Recorded_Stop&) {
    FAIL() << vdl::messages::Recorded_Lines().back();
  }
  // Every vector h + k in the range, with its opposite (the satellite of
  // -k): the multiplicities of the entries, 2 in P -1, count both.
  int32_t expected = 0;
  for (int h = -12; h <= 12; ++h)
    for (int k = -12; k <= 12; ++k)
      for (int l = -12; l <= 12; ++l) {
        const double d = 4.0 / std::sqrt((h + 1.0 / 3.0) * (h + 1.0 / 3.0) + k * k + l * l);
        const double tth = 2.0 * std::asin(1.5406 / (2.0 * d)) * 180.0 / M_PI;
        if (tth >= 23.0 && tth <= 150.0) expected += 2;
      }
  int32_t satellites = 0, near_parent = 0;
  for (int32_t i = 1; i <= Phase_Pat(1, 1).Nrefl_Phase; ++i) {
    if (Arr.IHKL(i, 1) != 1 || Arr.REFS(i, 2, 1) < 23.0f || Arr.REFS(i, 2, 1) > 150.0f) continue;
    satellites += Arr.MLT(i, 1);
    const double d = 0.7703 / std::sqrt(Arr.REFS(i, 4, 1));  // lambda / (2 sin theta)
    if (std::abs(d - 4.0 / std::sqrt(1.0 + 1.0 / 9.0)) < 1e-3) ++near_parent;
  }
  EXPECT_EQ(satellites, expected);
  EXPECT_GE(near_parent, 1);
}

}  // namespace
