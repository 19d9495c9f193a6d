#include "vdl/cell/niggli.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vdl::cell;

Cell_Parameters Read_Six(std::istringstream& s) {
  Cell_Parameters p{};
  for (float& v : p) s >> v;
  return p;
}

// Known cells in other bases reduced against cctbx and spglib: the same
// reduced parameters, and a transformation that carries the given metric
// onto the reduced one whenever one with entries from -2 to 2 exists.
TEST(Niggli, ReducedCellsAgreeWithCctbxAndSpglib) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/niggli.txt");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (char& ch : line)
      if (ch == '|') ch = ' ';
    std::istringstream s(line);
    Cell_Parameters given = Read_Six(s);
    const Cell_Parameters cctbx = Read_Six(s), spglib = Read_Six(s);
    int tmax = 0;
    s >> tmax;
    SCOPED_TRACE(line);
    Cell_Type given_cell, reduced;
    Set_Crystal_Cell({given[0], given[1], given[2]}, {given[3], given[4], given[5]}, given_cell);
    Mat3R trans{};
    Niggli_Point point{};
    Cell_Parameters p = given;
    Niggli_Cell_Params(p, &point, &reduced, &trans);
    for (std::size_t i = 0; i < 6; ++i) {
      const float tol = i < 3 ? 1.0e-4f * cctbx[i] : 2.0e-3f;
      EXPECT_NEAR(p[i], cctbx[i], tol) << i;
      EXPECT_NEAR(p[i], spglib[i], tol) << i;
    }
    EXPECT_NEAR(point[0], reduced.GD[0][0] / reduced.GD[2][2], 1e-5f);
    if (Err_Cell) {
      EXPECT_EQ(Err_Cell_Mess, Niggli_Transformation_Message);
      EXPECT_GT(tmax, 2);
    } else {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double g = 0.0;
          for (int m = 0; m < 3; ++m)
            for (int n = 0; n < 3; ++n)
              g += trans[i][m] * static_cast<double>(given_cell.GD[m][n]) * trans[j][n];
          EXPECT_NEAR(g, reduced.GD[i][j], 2.0e-3 * reduced.GD[2][2]);
        }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 40);
}

TEST(Niggli, EntriesAndTheirErrors) {
  // A cubic cell comes back unchanged; its transformation is the first of
  // the enumeration that reproduces it, diag(-1, -1, 1).
  Cell_Type cube, reduced;
  Set_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90, 90, 90}, cube);
  Mat3R trans{};
  Niggli_Cell_Type(cube, nullptr, &reduced, &trans);
  EXPECT_FALSE(Err_Cell);
  EXPECT_EQ(trans, (Mat3R{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_NEAR(reduced.Cell_Angles[1], 90.0f, 1e-4f);

  float a = 4, b = 4, c = 4, al = 60, be = 60, ga = 60;
  Niggli_Cell_Scalars(a, b, c, al, be, ga);
  EXPECT_FALSE(Err_Cell);
  EXPECT_NEAR(a, 4.0f, 1e-5f);
  EXPECT_NEAR(ga, 60.0f, 1e-3f);

  a = b = c = 4;
  al = 10, be = 10, ga = 30;
  Niggli_Cell_Scalars(a, b, c, al, be, ga);
  EXPECT_TRUE(Err_Cell);
  EXPECT_EQ(Err_Cell_Mess, Niggli_Angles_Message);
  EXPECT_EQ(ga, 30.0f);

  Init_Err_Cell();
  Cell_Type out;
  Niggli_Cell_Vectors({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &out);
  EXPECT_TRUE(Err_Cell);
  EXPECT_EQ(Err_Cell_Mess, Niggli_Vectors_Message);
  Init_Err_Cell();
  Niggli_Cell_Vectors({3, 0, 0}, {3, 4, 0}, {0, 0, 5}, nullptr, &out);
  EXPECT_FALSE(Err_Cell);
  EXPECT_NEAR(out.Cell_Lengths[0], 3.0f, 1e-5f);
  EXPECT_NEAR(out.Cell_Lengths[1], 4.0f, 1e-5f);

  // The core alone rewrites the matrix (D, E, F halved again).
  Niggli_Matrix m = {Vec3R{25, 16, 9}, Vec3R{0, 0, 0}};
  Niggli_Point point{};
  Niggli_Cell_NiggliMat(m, &point);
  EXPECT_EQ(m[0], (Vec3R{9, 16, 25}));
  EXPECT_FLOAT_EQ(point[0], 9.0f / 25.0f);
}

TEST(Niggli, ATransformationBeyondTwoIsReportedNotPassedAsTheIdentity) {
  // a' = a + 3b of an orthorhombic cell: back to it needs an entry of 3.
  const double la = std::sqrt(16.0 + 225.0);
  const auto gamma = static_cast<float>(std::acos(75.0 / (la * 5.0)) * 180.0 / 3.14159265358979);
  Cell_Parameters p = {static_cast<float>(la), 5.0f, 6.0f, 90.0f, 90.0f, gamma};
  Cell_Type reduced;
  Mat3R trans{};
  Niggli_Cell_Params(p, nullptr, &reduced, &trans);
  EXPECT_TRUE(Err_Cell);
  EXPECT_EQ(Err_Cell_Mess, Niggli_Transformation_Message);
  EXPECT_EQ(trans, (Mat3R{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  // The reduced cell itself is valid and returned.
  EXPECT_NEAR(p[0], 4.0f, 1e-4f);
  EXPECT_NEAR(p[1], 5.0f, 1e-4f);
  EXPECT_NEAR(p[2], 6.0f, 1e-4f);
  EXPECT_NEAR(reduced.Cell_Angles[2], 90.0f, 1e-2f);
}

}  // namespace
