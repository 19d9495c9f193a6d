/*
 * Checks the helpers that turn operators into moment texts and moments into vector components. Two
 * tests read numbers from data files, one line per case, and the others use values that can be
 * worked out by hand. The small stream readers consume numbers in the order they are called, so
 * the calls must follow the layout of a data line.
 */
#include "vdl/magnetic/moment_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/fixture_lines.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace mag = vdl::magnetic;
namespace sym = vdl::symmetry;
using V3 = vdl::math3d::Vec3<float>;
using M3 = vdl::math3d::Mat3<float>;

namespace {

std::vector<std::string> Data_Lines(const std::string& name) {
  return fixture::Data_Lines_Of(std::string(QS_TEST_DATA) + "/" + name);
}

// The null pointer keeps the reader from giving back a translation, so the shift comes from t
// alone.
sym::Sym_Op Op(const char* text, sym::Vec3R t = {}) {
  sym::Sym_Op op;
  sym::Read_Op_String(text, 1, op.Rotation, nullptr);
  op.Translation = t;
  return op;
}

// Every rotation and time inversion of the magnetic space groups: the
// text read back as a moment rotation is det(R) theta R.
TEST(MomentSymopText, EveryOperatorOfTheMagneticGroups) {
  const std::vector<std::string> lines = Data_Lines("moment_symops.txt");
  ASSERT_GT(lines.size(), 100u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    sym::Sym_Op op;
    int32_t theta = 0;
    sym::Rot3 want{};
    // A line holds nine integers of the rotation by rows, then theta, then nine integers of the
    // wanted moment rotation.
    for (auto& row : op.Rotation)
      for (int32_t& x : row) in >> x;
    in >> theta;
    for (auto& row : want)
      for (int32_t& x : row) in >> x;
    // A shift that is not zero shows that the translation stays out of the moment text; a "/"
    // would betray it.
    op.Translation = {0.5f, 0.25f, 0.0f};
    const std::string text = mag::Get_Moment_Symop_Text(op, theta);
    EXPECT_EQ(text.find_first_of("xyz/"), std::string::npos) << text;
    sym::Rot3 back{};
    int32_t t = 0;
    sym::Read_Sym_Op_Text(text + ",1", back, t);  // the reader takes the last item as the time inversion
    EXPECT_EQ(back, want) << line << " -> " << text;
  }
}

// The inversion has determinant -1, so with s = 1 the product det(R) s R is the identity, "u,v,w";
// with s = -1 the sign turns and gives "-u,-v,-w".
TEST(MomentSymopText, Cases) {
  struct Case {
    const char* op;
    int32_t s;
    const char* text;
  };
  const Case cases[] = {
      {"x,y,z", 1, "u,v,w"},     {"-x,-y,-z", 1, "u,v,w"}, {"-x,-y,-z", -1, "-u,-v,-w"},
      {"-x,y,-z", -1, "u,-v,w"}, {"x,-y,z", 1, "-u,v,-w"}, {"-y,x-y,z", 1, "-v,u-v,w"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mag::Get_Moment_Symop_Text(Op(c.op, {0.5f, 0.5f, 0.25f}), c.s), c.text) << c.op;
  // A short field keeps what the x, y, z text leaves in it.
  EXPECT_EQ(mag::Get_Moment_Symop_Text(Op("-x,y,-z"), 1, 4), "-u,v");
}

V3 Read3(std::istringstream& in) {
  V3 v{};
  for (float& x : v) in >> x;
  return v;
}

M3 Read9(std::istringstream& in) {
  M3 m{};
  for (auto& row : m)
    for (float& x : row) in >> x;
  return m;
}

// The moment components and the local frame against numpy.
TEST(MomentHelpers, AgainstNumpy) {
  const std::vector<std::string> lines = Data_Lines("moment_helpers.txt");
  ASSERT_EQ(lines.size(), 32u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    V3 got{};
    if (kind == "C") {
      float m, phi, theta, gamma;
      in >> m >> phi >> theta >> gamma;
      mag::Calc_Moment_Components(m, phi, theta, gamma, got);
    } else if (kind == "S") {
      float m, phi, theta;
      in >> m >> phi >> theta;
      const M3 a = Read9(in);
      const V3 s = Read3(in);
      mag::Sph_Moment_To_Vector(m, phi, theta, a, s, got);
    } else {
      // The point goes into got because Local_Frame_Coords works in place, replacing it by the
      // local coordinates.
      const M3 f = Read9(in);
      const V3 o = Read3(in);
      got = Read3(in);
      mag::Local_Frame_Coords(f, o, got);
    }
    const V3 want = Read3(in);
    // The tolerance is absolute near zero and relative for large values: 2e-5 for 0, 2e-4 for 9.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2e-5 * (1.0 + std::fabs(want[i]))) << line;
  }
}

TEST(MomentHelpers, PlainCases) {
  V3 out{};
  // The expected values are 2 cos 30 and 2 sin 30 degrees.
  mag::Calc_Moment_Components(2.0f, 30.0f, 90.0f, 90.0f, out);
  EXPECT_NEAR(out[0], 1.7320508f, 1e-6);
  EXPECT_NEAR(out[1], 1.0f, 1e-6);
  EXPECT_NEAR(out[2], 0.0f, 1e-6);
  const M3 a{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  // Twice the third column (3, 6, 9) is (6, 12, 18); multiplied item by item with (1, 2, 3) it
  // gives (6, 24, 54).
  mag::Sph_Moment_To_Vector(2.0f, 40.0f, 0.0f, a, {1.0f, 2.0f, 3.0f}, out);
  EXPECT_EQ(out, (V3{6.0f, 24.0f, 54.0f}));  // theta 0: the third column, scaled
  const M3 r{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  V3 v{1.0f, 2.0f, 3.0f};
  // The rows give -2, 1 - 2 = -1 and 3; the last argument 0 leaves the translation out.
  mag::Apply_Symop_Vector(r, v, out, {0.5f, 0.5f, 0.5f}, 0);
  EXPECT_EQ(out, (V3{-2.0f, -1.0f, 3.0f}));
  mag::Apply_Symop_Vector(r, v, v, {0.5f, 0.5f, 0.5f}, 1);  // in place, with the translation
  EXPECT_EQ(v, (V3{-1.5f, -0.5f, 3.5f}));
  const M3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  V3 p{1.0f, 2.0f, 3.0f};
  // The origin is subtracted before the rotation, here the identity: 2 - 0.25 = 1.75.
  mag::Local_Frame_Coords(id, {0.5f, 0.25f, 1.0f}, p);
  EXPECT_EQ(p, (V3{0.5f, 1.75f, 2.0f}));
}

}  // namespace
