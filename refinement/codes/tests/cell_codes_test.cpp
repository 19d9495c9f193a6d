#include "qd/codes/cell_codes.hpp"
#include "qd/codes/codes.hpp"
#include "qd/run_state/run_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using qd::codes::Constrain_Cell;
using Six = std::array<float, 6>;

TEST(CellCodes, CellsAndMetricsOfEveryLaueClassAgreeWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cell_metrics.txt");
  std::string line;
  std::getline(in, line);
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int laue = 0;
    std::string setting;
    Six cell, fixed;
    std::array<double, 6> metric;
    s >> laue >> setting;
    for (float& v : cell) s >> v;
    for (float& v : fixed) s >> v;
    for (double& v : metric) s >> v;
    if (setting == "-") setting.clear();
    qd::Phase(2).Laue = laue;
    qd::Phase(2).Spg.Setting_Choice = setting;
    qd::Work_Cell = cell;
    qd::codes::Constrain_Cell_Codes(2, 3);
    EXPECT_EQ(qd::Work_Cell, fixed) << line;
    const auto& m = qd::Work_Metric;
    const Six slots{m[0][0], m[1][1], m[2][2], m[1][2], m[0][2], m[0][1]};
    double scale = 0;
    for (double v : metric) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(slots[i], metric[i], 4e-6 * scale) << line << " " << i;
    ++count;
  }
  EXPECT_EQ(count, 45);
}

struct Code_Case {
  int laue;
  const char* setting;
  Six codes;
  int32_t counter;  // -1: no counter
  Six expected;
  int32_t expected_counter;
};

TEST(CellCodes, CodesFollowTheCrystalSystem) {
  const Code_Case cases[] = {
      {1, "", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 41, 51, 61}, -1},
      {2, "b1", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 0, 51, 0}, -1},
      {2, "-b1", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 0, 51, 0}, -1},
      {2, "c1", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 0, 0, 61}, -1},
      {2, "a1", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 41, 0, 0}, -1},
      {2, "1", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 41, 51, 61}, -1},
      {2, "", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 41, 51, 61}, -1},
      {3, "", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 0, 0, 0}, -1},
      {5, "", {11, 21, 31, 41, 51, 61}, -1, {11, 11, 31, 0, 0, 0}, -1},
      {9, "", {11, 0, 21, 0, 0, 0}, -1, {11, 11, 21, 0, 0, 11}, -1},
      {14, "", {31, 41, 51, 61, 71, 81}, -1, {31, 31, 31, 0, 0, 0}, -1},
      {15, "", {11, 21, 31, 41, 51, 61}, -1, {11, 21, 31, 41, 51, 61}, -1},
      // Fresh numbers, always with multiplier +1.
      {7, "", {1, 0, 0, -1, 0, 0}, 7, {81, 81, 81, 91, 91, 91}, 9},
      {3, "", {0.005f, 0, 0, 0, 0, 0}, 7, {0.005f, 0, 0, 0, 0, 0}, 7},
      {3, "", {-9.99f, 0, 0, 0, 0, 0}, 7, {81, 0, 0, 0, 0, 0}, 8},
      {3, "", {1, 0, 0, 0, 0, 0}, -1, {1, 0, 0, 0, 0, 0}, -1},
  };
  for (const Code_Case& c : cases) {
    Six cell{5, 6, 7, 80, 95, 100};
    Six codes = c.codes;
    int32_t counter = c.counter;
    Constrain_Cell(c.laue, c.setting, cell, codes, c.counter < 0 ? nullptr : &counter);
    EXPECT_EQ(codes, c.expected) << c.laue << " " << c.setting;
    EXPECT_EQ(counter, c.expected_counter) << c.laue;
  }
  // Hexagonal values: a, a, c, 90, 90, 120.
  Six cell{5, 6, 7, 80, 95, 100}, codes{};
  Constrain_Cell(10, "", cell, codes, nullptr);
  EXPECT_EQ(cell, (Six{5, 5, 7, 90, 90, 120}));
}

}  // namespace

namespace {

TEST(CellCodes, ThePhaseCellIsSetByTheFirstCallOnly) {
  qd::Phase_Control& ph = qd::Phase(3);
  ph = qd::Phase_Control{};
  ph.Laue = 14;
  qd::Phase_Code(3, 6, 1) = 1.0f;
  qd::Work_Cell = {4, 4, 4, 90, 90, 90};
  qd::codes::Constrain_Cell_Codes(3, 1);
  EXPECT_TRUE(ph.Phase_Cell_Set);
  EXPECT_FLOAT_EQ(qd::Phase_Code(3, 6, 1), 1.0f);  // no counter: no fresh number
  qd::Work_Cell = {5, 4, 4, 90, 90, 90};
  qd::codes::Constrain_Cell_Codes(3, 2);
  EXPECT_FLOAT_EQ(ph.Cell.Cell_Lengths[0], 4.0f);
  EXPECT_FLOAT_EQ(qd::Work_Metric[0][0], 1.0f / 25.0f);
  EXPECT_EQ(qd::Work_Cell, (Six{5, 5, 5, 90, 90, 90}));

  // With a counter only the codes change.
  int32_t counter = 7;
  qd::Work_Cell = {6, 4, 4, 80, 90, 90};
  qd::codes::Constrain_Cell_Codes(3, 1, &counter);
  EXPECT_EQ(counter, 8);
  for (int k = 6; k <= 8; ++k) EXPECT_FLOAT_EQ(qd::Phase_Code(3, k, 1), 81.0f);
  EXPECT_FLOAT_EQ(qd::Work_Metric[0][0], 1.0f / 25.0f);
}

}  // namespace

namespace {

// Which cells are refined through their constants: those of which some
// constants coupled in the metric are refined and others fixed.
TEST(CellCodes, CellsRefinedThroughTheirConstants) {
  struct Case {
    int laue;
    const char* setting;
    std::array<int32_t, 6> numbers;
    bool direct;
  };
  const Case cases[] = {
      {1, "", {1, 2, 3, 4, 5, 6}, false},  // every constant refined
      {1, "", {0, 0, 0, 0, 0, 0}, false},  // none
      {1, "", {1, 2, 3, 0, 0, 0}, true},    {1, "", {0, 1, 0, 0, 0, 0}, true},
      {2, "b1", {1, 2, 3, 0, 4, 0}, false}, {2, "b1", {1, 2, 3, 0, 0, 0}, true},
      {2, "b1", {0, 1, 0, 0, 0, 0}, false},  // b is coupled to nothing
      {2, "-c1", {1, 2, 3, 0, 0, 0}, true}, {2, "c1", {0, 0, 1, 0, 0, 0}, false},
      {2, "a1", {1, 0, 0, 0, 0, 0}, false}, {2, "a1", {0, 1, 1, 0, 0, 0}, true},
      {3, "", {1, 0, 2, 0, 0, 0}, false},   {6, "", {1, 1, 1, 0, 0, 0}, true},
      {7, "", {1, 1, 1, 2, 2, 2}, false},   {10, "", {1, 1, 0, 0, 0, 1}, false},
      {14, "", {1, 1, 1, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    qd::Phase(4) = qd::Phase_Control{};
    qd::Phase(4).Laue = c.laue;
    qd::Phase(4).Spg.Setting_Choice = c.setting;
    for (int i = 0; i < 6; ++i) qd::Phase_Param_No(4, 6 + i, 2) = c.numbers[static_cast<std::size_t>(i)];
    EXPECT_EQ(qd::codes::Cell_Refined_Directly(4, 2), c.direct) << c.laue << " " << c.setting;
  }
}

// A cell whose coupled angles are all fixed right angles keeps them through
// the metric; cells that parameter numbers tie, in any phase and pattern,
// are refined one way: through their constants when one of them needs it.
TEST(CellCodes, TiedCellsAreRefinedOneWay) {
  const int32_t nphase = qd::Pcr.NPHASE, npatt = qd::Dim.NPATT;
  qd::Pcr.NPHASE = 3;
  qd::Dim.NPATT = 2;
  const Six right{4.87f, 4.87f, 3.31f, 90, 90, 90}, oblique{4.87f, 4.87f, 3.31f, 90, 95, 90};
  auto set = [](int32_t j, int32_t p, int laue, const Six& cell, std::array<int32_t, 6> numbers) {
    qd::Phase(j).Laue = laue;
    qd::Phase(j).Spg.Setting_Choice = "";
    qd::Phase_Pat(j, p).Cell_Constants = cell;
    for (int i = 0; i < 6; ++i) qd::Phase_Param_No(j, 6 + i, p) = numbers[static_cast<std::size_t>(i)];
  };
  auto direct = [](int32_t j, int32_t p) { return qd::codes::Cell_Refined_Directly(j, p); };
  // A tetragonal nuclear cell and a triclinic magnetic one at right angles.
  set(1, 1, 5, right, {4, 4, 6, 0, 0, 0});
  set(2, 1, 1, right, {4, 4, 6, 0, 0, 0});
  set(3, 1, 3, right, {7, 8, 9, 0, 0, 0});
  set(1, 2, 5, right, {0, 0, 0, 0, 0, 0});
  set(2, 2, 1, right, {0, 0, 0, 0, 0, 0});
  set(3, 2, 3, right, {0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(direct(1, 1));
  EXPECT_FALSE(direct(2, 1));
  // The triclinic cell with beta fixed at 95 degrees: both tied cells go
  // through their constants, the untied one through its metric.
  set(2, 1, 1, oblique, {4, 4, 6, 0, 0, 0});
  EXPECT_TRUE(direct(2, 1));
  EXPECT_TRUE(direct(1, 1));
  EXPECT_FALSE(direct(3, 1));
  // A chain: the orthorhombic cell of pattern 2 shares c with the
  // tetragonal cell there, whose a is tied to the oblique cell.
  set(1, 2, 5, right, {4, 4, 10, 0, 0, 0});
  set(3, 2, 3, right, {11, 12, 10, 0, 0, 0});
  EXPECT_TRUE(direct(3, 2));
  EXPECT_FALSE(direct(3, 1));
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t p = 1; p <= 2; ++p) set(j, p, 0, Six{}, {0, 0, 0, 0, 0, 0});
  qd::Pcr.NPHASE = nphase;
  qd::Dim.NPATT = npatt;
}

// The derivatives of 1/d^2 by the cell constants equal those of the metric
// of the constants taken apart by central differences.
TEST(CellCodes, DirectCellGradientEqualsTheMetricsDifferences) {
  const Six cell{5.63f, 6.209f, 7.371f, 84.3f, 105.52f, 97.1f};
  const float h = 2, k = -3, l = 1;
  auto q = [&](const Six& x) {
    const Six m = qd::codes::Metric_Of(x);
    return static_cast<double>(m[0]) * h * h + static_cast<double>(m[1]) * k * k +
           static_cast<double>(m[2]) * l * l + static_cast<double>(m[3]) * k * l +
           static_cast<double>(m[4]) * h * l + static_cast<double>(m[5]) * h * k;
  };
  const Six g = qd::codes::Direct_Cell_Gradient(cell, qd::codes::Metric_Of(cell), h, k, l);
  for (std::size_t i = 0; i < 6; ++i) {
    const float step = i < 3 ? 0.01f : 0.5f;
    Six up = cell, down = cell;
    up[i] += step;
    down[i] -= step;
    const double d = (q(up) - q(down)) / (static_cast<double>(up[i]) - down[i]);
    EXPECT_NEAR(g[i], d, 2e-3 * std::fabs(d) + 1e-6) << i;
  }
}

}  // namespace
