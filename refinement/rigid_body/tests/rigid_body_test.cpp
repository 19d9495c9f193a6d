// Group labels and codes, the masses of the centre-of-mass rule and the
// position derivatives of a group atom.
#include "qd/rigid_body/rigid_body.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace rb = qd::rigid_body;

// The rows fix the label rules: at most two letters are kept as the tag (ABC2 gives AB and 2), a
// label without digits gets number 0, and an empty label is accepted. Anything after the digits,
// as in C1a or H1_2, refuses the label.
TEST(Rigid_Body, LabelsGiveTagAndNumber) {
  struct Case {
    const char* label;
    bool ok;
    const char* tag;
    int number;
  };
  for (const Case& c : {Case{"C1", true, "C", 1}, Case{"C12", true, "C", 12}, Case{"Fe1", true, "Fe", 1},
                        Case{"Ow", true, "Ow", 0}, Case{"O0", true, "O", 0}, Case{"ABC2", true, "AB", 2},
                        Case{"C1a", false, "C", 0}, Case{"H1_2", false, "H", 0}, Case{"", true, "", 0}}) {
    std::string tag;
    // Starts at -1 so that the rows expecting 0, such as Ow, pass only if the parser writes the
    // number.
    int32_t n = -1;
    EXPECT_EQ(rb::Parse_Group_Label(c.label, tag, n), c.ok) << c.label;
    // The tag and number of a refused label are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(tag, c.tag) << c.label;
    EXPECT_EQ(n, c.number) << c.label;
  }
}

// Two decimals by truncation: 2.55 is kind 2 with option 55 (rounding would
// make it kind 3), 12.57 reference atoms 12 and 57.
TEST(Rigid_Body, CodesKeepTheirTwoDecimals) {
  struct Case {
    float code;
    int whole, digits;
  };
  // The sign stays with the whole part alone: -1.01 gives -1 and 1. Plain truncation would turn
  // 2.9999 into 2 and 99; the expected 3 and 0 require a small tolerance before the cut.
  for (const Case& c :
       {Case{2.55f, 2, 55}, Case{2.05f, 2, 5}, Case{1.6f, 1, 60}, Case{-1.01f, -1, 1}, Case{12.57f, 12, 57},
        Case{0.3f, 0, 30}, Case{5.99f, 5, 99}, Case{3.0f, 3, 0}, Case{2.9999f, 3, 0}}) {
    int32_t w = 0, d = 0;
    rb::Decode_Two_Digit_Code(c.code, w, d);
    EXPECT_EQ(w, c.whole) << c.code;
    EXPECT_EQ(d, c.digits) << c.code;
  }
}

// Letter case and a trailing charge do not matter (pb, O-2, FE3+), but a label starting with a
// digit has no mass.
TEST(Rigid_Body, MassIsThatOfTheLeadingLetters) {
  float m = 0.0f;
  ASSERT_TRUE(rb::Group_Atomic_Mass("O-2", m));
  EXPECT_FLOAT_EQ(m, 16.0f);
  ASSERT_TRUE(rb::Group_Atomic_Mass("pb", m));
  EXPECT_FLOAT_EQ(m, 207.2f);
  ASSERT_TRUE(rb::Group_Atomic_Mass("FE3+", m));
  EXPECT_FLOAT_EQ(m, 55.85f);
  EXPECT_FALSE(rb::Group_Atomic_Mass("AR", m));  // noble gases are not in the table
  EXPECT_FALSE(rb::Group_Atomic_Mass("2", m));
}

// The derivative rows against central differences of the position, and the
// closed form of dX/dr; at theta = 0 the chi and phi rows vanish.
TEST(Rigid_Body, PositionDerivativesMatchCentralDifferences) {
  // The parameters run Theta, Phi, Chi of the group, then r, theta, phi of the atom, the same
  // order as the rows of d. The angles must be set before Set_Group_Matrices, since the rotation
  // applied at the end comes from them.
  const auto position = [](std::array<double, 6> p) {
    rb::Group g;
    g.Theta = static_cast<float>(p[0]);
    g.Phi = static_cast<float>(p[1]);
    g.Chi = static_cast<float>(p[2]);
    rb::Set_Group_Matrices(g);
    const rb::V3 v = rb::Internal_Position(
        0, {static_cast<float>(p[3]), static_cast<float>(p[4]), static_cast<float>(p[5])});
    return vdl::math3d::Mat_Vec(g.M_Rot, v);
  };
  for (const std::array<double, 6>& p : {std::array<double, 6>{0.7, -1.1, 0.3, 1.45, 2.2, -1.9},
                                         std::array<double, 6>{-0.4, 2.5, 1.2, 0.8, 0.0, 0.6}}) {
    std::array<rb::V3, 6> d{};
    rb::Calc_Rigid_Position_Derivs(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                   static_cast<float>(p[2]), static_cast<float>(p[3]),
                                   static_cast<float>(p[4]), static_cast<float>(p[5]), d);
    for (std::size_t k = 0; k < 6; ++k) {
      std::array<double, 6> up = p, down = p;
      // Rounding the arguments to float shifts them by about 1e-7, which over the 2e-3 span adds
      // roughly 1e-4, well inside the tolerance.
      up[k] += 1e-3;
      down[k] -= 1e-3;
      const rb::V3 a = position(up), b = position(down);
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(d[k][c], (a[c] - b[c]) / 2e-3, 2e-3) << k << " " << c;
    }
    const double st = std::sin(p[4]), ct = std::cos(p[4]), sT = std::sin(p[0]), cT = std::cos(p[0]);
    const double sF = std::sin(p[1]), cF = std::cos(p[1]), s = std::sin(p[5] + p[2]),
                 c = std::cos(p[5] + p[2]);
    // The position is linear in r, so this row is the atom's unit direction and r itself does not
    // appear.
    EXPECT_NEAR(d[3][0], st * (c * cF * cT - sF * s) + ct * cF * sT, 1e-5);
    EXPECT_NEAR(d[3][1], st * (c * sF * cT + s * cF) + ct * sF * sT, 1e-5);
    EXPECT_NEAR(d[3][2], ct * cT - st * c * sT, 1e-5);
    // The atom then lies on the group's own axis, and turning about it by chi or phi moves
    // nothing.
    if (p[4] == 0.0) {
      for (std::size_t k : {2u, 5u})
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(d[k][i], 0.0f, 1e-6f);
    }
  }
}

}  // namespace
