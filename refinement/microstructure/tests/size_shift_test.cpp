/*
 * Checks the size broadening and line shift terms of qd::microstructure, and the symmetry of its
 * harmonic size and strain forms. A test fills an input struct, while the helpers turn a unit cell
 * into the coefficient array m and the value Q of a reflection; both go to the library call and
 * must come from the same cell. Simple models are compared with numbers worked out by hand. The
 * forms with many coefficients get random ones instead, and are tested by comparing a reflection
 * with its symmetry images and the value with its own derivatives.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qd/microstructure/microstructure.hpp"
#include "vdl/cell/metrics.hpp"

namespace {

namespace ms = qd::microstructure;
using qd::Mat3R;
using Hkl = std::array<float, 3>;

vdl::cell::Cell_Type Make_Cell(const std::array<float, 6>& c) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  return cell;
}

// Folds the symmetric tensor GR into the coefficients of Q. The off-diagonal entries are doubled
// because each cross term occurs twice in the full sum, so a reader of the result must take one
// triangle only. For Ortho the first entry is 1/25 = 0.04.
Mat3R Metric_Array(const vdl::cell::Cell_Type& cell) {
  Mat3R m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? cell.GR[i][j] : 2.0f * cell.GR[i][j];
  return m;
}

// Reads the diagonal and the upper triangle, which already hold the factor 2. For Ortho and (1, 1,
// 0) the result is 1/25 + 1/36 = 0.0678, the inverse square of the plane spacing.
float Q_Of(const Mat3R& m, const Hkl& r) {
  return m[0][0] * r[0] * r[0] + m[1][1] * r[1] * r[1] + m[2][2] * r[2] * r[2] + m[0][1] * r[0] * r[1] +
         m[0][2] * r[0] * r[2] + m[1][2] * r[1] * r[2];
}

const std::array<float, 6> Ortho{5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};

// Takes the input by value, so setting Cell_Record leaves the caller's struct alone. The pointer
// refers to the local cell and is valid for this one call.
float Size(ms::Size_Input in, const Hkl& r, const std::array<float, 6>& c = Ortho) {
  const auto cell = Make_Cell(c);
  const Mat3R m = Metric_Array(cell);
  in.Cell_Record = &cell;
  return ms::Size_Term(in, r[0], r[1], r[2], Q_Of(m, r), m, nullptr);
}

TEST(Size, ModelsBroadenTheReflectionsOfTheirClass) {
  struct Case {
    int32_t model, str;
    Hkl hkl;
    bool broadened;
  };
  // The (0, 0, 0) row has Q = 0 and must still give a plain 0. Rows with negative indices make
  // sure that a class is recognised whatever the signs.
  const Case cases[] = {{0, 0, {1, 2, 3}, false},   {2, 0, {0, 0, 2}, true},    {2, 0, {0, 0, 0}, false},
                        {2, 0, {1, 0, 2}, false},   {12, 0, {-3, 1, 0}, true},  {12, 0, {2, 1, 0}, false},
                        {-14, 0, {1, 1, 1}, false}, {-14, 0, {2, 0, 0}, false}, {-14, 0, {1, 1, 0}, true},
                        {25, 0, {1, 2, 3}, true},   {-11, 4, {3, 2, 1}, true},  {10, 1, {1, 0, 3}, true},
                        {10, 1, {1, 1, 3}, false},  {9, 0, {-1, 3, 2}, true},   {13, 0, {2, -1, 0}, true},
                        {14, 0, {2, 2, 1}, false},  {11, 0, {2, 2, 1}, false},  {5, 0, {1, 1, 0}, true}};
  for (const Case& c : cases) {
    ms::Size_Input in;
    in.Model = c.model;
    in.Str = c.str;
    in.Scale = 0.05f;
    // A matching reflection gets 0.05 * 2 = 0.1 whatever its indices, and one outside the class
    // gets 0.
    in.P[0] = 2.0f;
    EXPECT_FLOAT_EQ(Size(in, c.hkl), c.broadened ? 0.1f : 0.0f)
        << "model " << c.model << " at " << c.hkl[0] << " " << c.hkl[1] << " " << c.hkl[2];
  }
}

TEST(Size, PlateletAndNeedleAxesAndTheQuadraticForm) {
  ms::Size_Input in;
  in.Scale = 0.05f;
  in.P[0] = 2.0f;
  in.Axis = {0, 0, 1, 1.0f / 49.0f};  // c*, |c*|^2 = 1/c^2
  // In this orthogonal cell (0, 0, 3) lies along the axis and (2, 1, 0) at right angles to it, so
  // changing the sign of Model must swap which of them is broadened.
  for (int32_t model : {1, -1}) {
    in.Model = model;
    EXPECT_NEAR(Size(in, {0, 0, 3}), model == 1 ? 0.1f : 0.0f, 1e-4f);
    EXPECT_NEAR(Size(in, {2, 1, 0}), model == 1 ? 0.0f : 0.1f, 1e-4f);
  }
  // Str 2 takes the quadratic form over the index-class model.
  in.Model = 5;
  in.Str = 2;
  // With l = 0 only the first, second and sixth entries count, the sixth with the factor 2hk: 1 +
  // 2 + 12 = 15, and 0.05 * 15 / 0.0678 is about 11.07.
  in.P = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0};
  const Hkl r{1, 1, 0};
  const float q = 1.0f / 25 + 1.0f / 36;
  EXPECT_NEAR(Size(in, r), 0.05f * (1 + 2 + 2 * 6) / q, 1e-4f);
}

TEST(Size, UserConditionsInOrderUpToTheGeneralOnes) {
  ms::Size_Input in;
  in.Scale = 1.0f;
  // The coefficients differ so that the result tells which condition was taken: the first one that
  // holds supplies its own P.
  in.P = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
  in.N_Conditions = 3;
  in.Conditions[0].N = {1, 0, 0, 2, 1};  // h odd
  in.Conditions[1].N = {0, 0, 1, 2, 0};  // l even
  in.Conditions[1].Hkl = {1, 2, 3};      // with h, k, l all positive
  in.Conditions[2].N = {0, 0, 0, 1, 0};  // every reflection, left out when general
  in.Model = -3;
  EXPECT_EQ(Size(in, {3, 0, 1}), 1.0f);
  EXPECT_EQ(Size(in, {2, 1, 2}), 2.0f);
  EXPECT_EQ(Size(in, {2, -1, 2}), 3.0f);  // sign condition fails, the third holds
  // Now the third condition no longer counts. (2, -1, 2) fails the first on its even h and the
  // second on its negative k, so nothing applies.
  in.N_General = 1;
  EXPECT_EQ(Size(in, {2, -1, 2}), 0.0f);
}

// Equivalent reflections of a class: images of (h, k, l) under its
// generators, for a cell of the class.
struct Laue_Case {
  std::string what;
  int32_t str, model;  // Str 4 for strain, 0 for size
  std::array<float, 6> cell;
  std::vector<std::array<std::array<int, 3>, 3>> ops;
};

// Multiplies the indices as a row vector from the left, so row i of m says where index i goes. The
// threefold operation below takes (1, 2, 3) to (2, -3, 3), which keeps h^2 + hk + k^2 at 7.
Hkl Apply(const std::array<std::array<int, 3>, 3>& m, const Hkl& r) {
  Hkl o{};
  for (int j = 0; j < 3; ++j) o[j] = r[0] * m[0][j] + r[1] * m[1][j] + r[2] * m[2][j];
  return o;
}

TEST(Harmonics, SymmetryEquivalentReflectionsBroadenAlike) {
  using Op = std::array<std::array<int, 3>, 3>;
  const Op inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, two_b{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      two_c{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, two_a{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
      four{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
      two_110{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, two_1m10{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
      three_111{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  // Q and m enter the terms together with the indices, so a cell must have the symmetry of the
  // class it is used for. The oblique angle is beta for the unique axis b and gamma for the unique
  // axis c.
  const std::array<float, 6> mono{6.1f, 7.3f, 8.2f, 90.0f, 104.0f, 90.0f},
      mono_c{6.1f, 7.3f, 8.2f, 90.0f, 90.0f, 107.0f}, tetra{5.5f, 5.5f, 8.2f, 90.0f, 90.0f, 90.0f},
      hexa{5.4f, 5.4f, 9.1f, 90.0f, 90.0f, 120.0f}, cubic{5.4f, 5.4f, 5.4f, 90.0f, 90.0f, 90.0f};
  const std::vector<Laue_Case> cases{{"strain 2/m b", 4, 2, mono, {inv, two_b}},
                                     {"strain 2/m c", 4, -2, mono_c, {inv, two_c}},
                                     {"strain mmm", 4, 3, Ortho, {inv, two_a, two_b}},
                                     {"strain 4/m", 4, 4, tetra, {inv, four}},
                                     {"strain 4/mmm", 4, 5, tetra, {four, two_a}},
                                     {"strain -3", 4, 8, hexa, {inv, three}},
                                     {"strain -3m1", 4, 9, hexa, {inv, three, two_110}},
                                     {"strain -31m", 4, 10, hexa, {inv, three, two_1m10}},
                                     {"strain 6/m", 4, 11, hexa, {three, two_c}},
                                     {"strain 6/mmm", 4, 12, hexa, {three, two_c, two_110}},
                                     {"strain m3", 4, 13, cubic, {two_a, three_111}},
                                     {"strain m3m", 4, 14, cubic, {two_a, three_111, two_110}},
                                     {"size 2/m", 0, 15, mono, {inv, two_b}},
                                     {"size -3m", 0, 16, hexa, {inv, three, two_1m10}},
                                     {"size m3", 0, 17, cubic, {two_a, three_111}},
                                     {"size mmm", 0, 18, Ortho, {two_a, two_b}},
                                     {"size 6/m", 0, 19, hexa, {three, two_c}},
                                     {"size -3", 0, 20, hexa, {inv, three}},
                                     {"size 4/m", 0, 21, tetra, {four, inv}}};
  // The fixed seed repeats the same draws on each run. All cases share one generator, so inserting
  // or moving a case changes the coefficients of those after it.
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (const Laue_Case& c : cases) {
    const auto cell = Make_Cell(c.cell);
    const Mat3R m = Metric_Array(cell);
    ms::Strain_Input si;
    si.Str = 4;
    si.Model = c.model;
    si.Scale = 1.0f;
    si.Cell_Record = &cell;
    ms::Size_Input zi;
    zi.Model = c.model;
    zi.Scale = 1.0f;
    zi.Cell_Record = &cell;
    for (float& p : si.P) p = u(gen);
    for (float& p : zi.P) p = u(gen);
    auto value = [&](const Hkl& r) {
      return c.str == 4 ? ms::Strain_Term(si, r[0], r[1], r[2], Q_Of(m, r), m, nullptr)
                        : ms::Size_Term(zi, r[0], r[1], r[2], Q_Of(m, r), m, nullptr);
    };
    for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{3, -1, 2}, Hkl{2, 1, -4}}) {
      const float v = value(r);
      // A model without a form gives 0 for a reflection and its images alike, which would pass the
      // comparison below without testing anything.
      EXPECT_NE(v, 0.0f) << c.what;
      if (c.str == 0) {
        // The size form is linear: its value is the sum of P_i times its derivatives.
        std::array<float, 21> d{};
        (void)ms::Size_Term(zi, r[0], r[1], r[2], Q_Of(m, r), m, d.data());
        double sum = 0.0;
        for (std::size_t i = 0; i < zi.P.size(); ++i) sum += double(zi.P[i]) * d[i];
        EXPECT_NEAR(sum, v, 1e-5) << c.what;
      }
      for (const auto& op : c.ops) {
        const Hkl e = Apply(op, r);
        // The bound is relative for values above 1 and absolute below: a value of 30 may differ by
        // 6e-4, a value of 0.1 by 2e-5.
        EXPECT_NEAR(value(e), v, 2e-5f * std::max(1.0f, std::abs(v)))
            << c.what << " at " << r[0] << " " << r[1] << " " << r[2];
      }
    }
  }
}

// Unlike Size, this sets no cell record: the shift gets the cell through Q and m alone. A caller
// that wants derivatives passes room for 21 floats in d.
float Shift(ms::Shift_Input in, const Hkl& r, const std::array<float, 6>& c = Ortho, float* d = nullptr) {
  const auto cell = Make_Cell(c);
  const Mat3R m = Metric_Array(cell);
  return ms::Shift_Value(in, r[0], r[1], r[2], Q_Of(m, r), m, d);
}

TEST(Shift, AxialModelsCoefficientsAndRules) {
  ms::Shift_Input in;
  in.Shift1 = 0.2f;
  in.Axis = {0, 0, 1, 1.0f / 49.0f};
  in.ModS = 1;
  EXPECT_NEAR(Shift(in, {0, 0, 2}), 0.2f, 1e-6f);
  EXPECT_NEAR(Shift(in, {1, 1, 0}), 0.0f, 1e-6f);
  in.ModS = -1;
  EXPECT_NEAR(Shift(in, {0, 0, 2}), 0.0f, 1e-3f);
  EXPECT_NEAR(Shift(in, {1, 1, 0}), 0.2f, 1e-6f);
  // At 2theta = 90 degrees tan(theta) = 1: the shift is Shift1 coeff(hkl).
  in.ModS = 2;
  in.Coeff = 3.0f;
  const Hkl r{1, 0, 0};
  // From sin^2(theta) = Lambda^2 Q / 4, this choice gives 1/2 and so theta = 45 degrees. The
  // expected shift is then 0.2 * 3 = 0.6.
  in.Lambda = std::sqrt(2.0f / Q_Of(Metric_Array(Make_Cell(Ortho)), r));
  EXPECT_NEAR(Shift(in, r), 0.6f, 1e-5f);
  // Shift1, Coeff and Lambda are still set here, so a zero can come only from the choice of ModS.
  for (int32_t mods : {0, 50, 115, -11}) {
    in.ModS = mods;
    EXPECT_EQ(Shift(in, r), 0.0f) << mods;
  }
  // Rules: h odd (1 0 0 2 1); h = 0 ends the search when n4 differs from n5.
  in.ModS = -2;
  in.Scale = 1.0f;
  in.C[0] = 0.5f;
  in.C[1] = 0.7f;
  in.N_Conditions = 2;
  in.Conditions[0] = {1, 0, 0, 2, 1};
  // Equal n4 and n5 ask for a sum of exactly zero. A plain remainder with n4 = 1 would accept any
  // k.
  in.Conditions[1] = {0, 1, 0, 1, 1};  // k = 0
  EXPECT_EQ(Shift(in, {1, 0, 0}), 0.5f);
  EXPECT_EQ(Shift(in, {3, 1, 1}), 0.5f);
  // h = 2 is even but not zero, so the search goes on to the second rule, which fails on k = 1.
  EXPECT_EQ(Shift(in, {2, 1, 0}), 0.0f);
  EXPECT_EQ(Shift(in, {2, 0, 0}), 0.7f);
  EXPECT_EQ(Shift(in, {0, 0, 1}), 0.0f);  // k = 0 would hold, but h = 0 ended the search
  in.Conditions[0] = {0, 0, 1, 2, 2};     // l even, n4 = n5: holds for l = 0 only
  EXPECT_EQ(Shift(in, {1, 0, 0}), 0.5f);
  EXPECT_EQ(Shift(in, {1, 0, 2}), 0.7f);  // falls through to the second rule
}

TEST(Shift, FormsOfEveryLaueClassWithDerivativesAndEquivalents) {
  using Op = std::array<std::array<int, 3>, 3>;
  const Op two_a{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, two_b{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      two_c{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, four{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, three_111{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
      two_110{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  struct Case {
    int32_t mods;
    std::vector<Op> ops;
    // Numbers of the coefficients the form uses, counted from 1, while C and d count from 0.
    std::vector<int> entries;
  };
  const std::vector<Case> cases{
      {101, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {102, {two_b}, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {-102, {two_c}, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {103, {two_a, two_b}, {1, 2, 3, 7, 8, 9, 10, 11, 12}},
      {104, {four}, {1, 2, 7, 8, 9, 10}},
      {105, {four, two_a}, {1, 2, 7, 8, 9, 10}},
      {106, {}, {1, 2, 7, 8, 9, 10}},
      {108, {three}, {1, 2, 7, 8, 9}},
      {112, {three, two_c, two_110}, {1, 2, 7, 8, 9}},
      {113, {two_a, two_b, three_111}, {1, 7, 8}},
      {114, {two_a, two_b, three_111, two_110}, {1, 7, 8}}};
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (const Case& c : cases) {
    ms::Shift_Input in;
    in.ModS = c.mods;
    in.Scale = 0.01f;
    for (float& x : in.C) x = u(gen);
    // Together with the zero derivatives checked below, the equal count ties the length of the
    // form to the listed entries.
    EXPECT_EQ(static_cast<std::size_t>(ms::Shift_Form(c.mods).size()), c.entries.size());
    for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{-2, 1, 1}}) {
      std::array<float, 21> d{};
      // The orthorhombic cell serves every class, even the cubic ones, on purpose of the
      // comparison below: images such as (1, 2, 3) and (-2, 1, 3) differ in Q here, so the values
      // agree only if the form depends on the indices alone.
      const float v = Shift(in, r, Ortho, d.data());
      // The form is linear in its coefficients: the term is the sum of C_i d_i
      // and the unused entries stay 0.
      double sum = 0.0;
      for (std::size_t i = 0; i < 21; ++i) {
        const bool used = std::find(c.entries.begin(), c.entries.end(), int(i + 1)) != c.entries.end();
        if (!used) {
          EXPECT_EQ(d[i], 0.0f) << c.mods << " entry " << i + 1;
        }
        sum += double(in.C[i]) * d[i];
        ms::Shift_Input up = in;
        // A linear form has no truncation error, so a one-sided difference is enough and the large
        // step keeps float rounding small.
        up.C[i] += 0.5f;
        EXPECT_NEAR((Shift(up, r) - v) / 0.5f, d[i], 1e-4f) << c.mods << " entry " << i + 1;
      }
      EXPECT_NEAR(sum, v, 1e-5);
      for (const Op& op : c.ops) EXPECT_NEAR(Shift(in, Apply(op, r)), v, 1e-5f) << c.mods;
    }
  }
  // mmm on (h00) of a 2theta pattern: 2 d^2 tan(theta) C1 h^2 / 100 = 2 a^2 tan(theta) C1 / 100.
  ms::Shift_Input in;
  in.ModS = 103;
  in.C[0] = 0.4f;
  const float tan_t = 0.3f, q = 4.0f / 25.0f;
  // The caller puts d^2 and tan(theta) into Scale. Here it is 2 * 0.3 / 0.16 * 0.01 = 0.0375, and
  // times C1 h^2 = 0.4 * 4 this gives 0.06, the same as the right-hand side.
  in.Scale = 2.0f * tan_t / q * 0.01f;
  EXPECT_NEAR(Shift(in, {2, 0, 0}), 2.0f * 25.0f * tan_t * 0.4f / 100.0f, 1e-6f);
  // 108: (1,0,0) and (1,-1,0) have N = 1 alike.
  in.ModS = 108;
  in.Scale = 1.0f;
  // C[0] is still 0.4 from above, so the two sides are not compared as zeros. For (1, -1, 0), h^2
  // + hk + k^2 = 1 - 1 + 1 = 1.
  EXPECT_FLOAT_EQ(Shift(in, {1, 0, 0}), Shift(in, {1, -1, 0}));
}

}  // namespace
