// The direct cell and its standard deviations from refined metric
// coefficients against cctbx on random cells of every crystal system, with
// the angles of 90 and 120 degrees snapped and the cell record rebuilt.
#include "qd/cycle_listing/cell_update.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "qd/agreement/testing/units.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

TEST(Cell_Update_Test, CellsAndSigmasOfEveryCrystalSystemEqualCctbxs) {
  fixture::Small_Run(8);
  std::ifstream in(std::string(QS_TEST_DATA) + "/cell_update.txt");
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  int cases = 0;
  std::string name;
  int32_t laue;
  while (in >> name >> laue) {
    SCOPED_TRACE(name);
    qd::Phase(1) = qd::Phase_Control{};
    qd::Phase(1).Laue = laue;
    for (int i = 0; i < 6; ++i) in >> qd::Phase_Param_No(1, 6 + i, 1);
    for (int i = 0; i < 6; ++i) in >> qd::Phase_Code(1, 6 + i, 1);
    for (int i = 0; i < 6; ++i) in >> qd::Phase_Value(1, 6 + i, 1);
    int npar;
    in >> npar;
    qd::Arr.NPAR_Varied = npar;  // the run refines the metric
    for (int i = 1; i <= npar; ++i)
      for (int k = 1; k <= npar; ++k) in >> qd::Arr.RJAC(i, k);
    double cell[6], sigma[6];
    for (double& x : cell) in >> x;
    for (double& x : sigma) in >> x;
    qd::Phase_Pat(1, 1).Cell_Constants = {1, 1, 1, 90, 90, 90};
    cl::Update_Cell(1, 1);
    const cl::Cell_Update& u = cl::Last_Cell_Update;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(u.Cell_Direct[i], cell[i], 2e-6 * cell[i]) << i;
      EXPECT_NEAR(u.Cell_Sigma[i], sigma[i], 2e-3 * sigma[i] + 1e-9) << i;
      // The shift is the change from the cell of the previous call.
      EXPECT_FLOAT_EQ(cl::Slot_Shifts[5 + i], u.Cell_Direct[i] - (i < 3 ? 1.0f : 90.0f));
    }
    // Angles fixed by the system are exact, and stored in the cell record.
    for (std::size_t i = 3; i < 6; ++i) {
      if (cell[i] == 90.0 || cell[i] == 120.0) {
        EXPECT_EQ(u.Cell_Direct[i], static_cast<float>(cell[i]));
      }
    }
    EXPECT_EQ(qd::Phase(1).Cell.Cell_Angles[2], u.Cell_Direct[5]);
    EXPECT_FLOAT_EQ(qd::Phase(1).Cell.Lengths_Sigma[0], u.Cell_Sigma[0]);
    EXPECT_FLOAT_EQ(qd::Arr.VALX(1), u.Cell_Direct[0]);
    const double v = qd::Phase_Pat(1, 1).Phase_Cell_Volume[0];
    EXPECT_NEAR(v, qd::Phase(1).Cell.Direct_Volume, 1e-4 * v);
    ++cases;
  }
  EXPECT_EQ(cases, 21);
  qd::Deallocate_Refinement_Arrays();
}

// A cell whose metric nothing refines (no parameter numbered, or numbers
// beyond the refined ones, as in a run with nothing refined) keeps its
// constants to the last digit: the rewritten control file does not drift.
TEST(Cell_Update_Test, CellNothingRefinesKeepsItsConstants) {
  fixture::Small_Run(8);
  qd::Phase(1) = qd::Phase_Control{};
  qd::Phase(1).Laue = 5;
  const cl::Cell6 cell = {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f};
  const float metric[6] = {
      1.0f / (8.482f * 8.482f), 1.0f / (5.398f * 5.398f), 1.0f / (6.959f * 6.959f), 0, 0, 0};
  for (const int32_t number : {0, 3}) {
    SCOPED_TRACE(number);
    qd::Arr.NPAR_Varied = 2;
    for (int i = 0; i < 6; ++i) {
      qd::Phase_Param_No(1, 6 + i, 1) = i < 3 ? number : 0;
      qd::Phase_Value(1, 6 + i, 1) = metric[i];
    }
    qd::Phase_Pat(1, 1).Cell_Constants = cell;
    cl::Update_Cell(1, 1);
    EXPECT_EQ(cl::Last_Cell_Update.Cell_Direct, cell);
    EXPECT_EQ(qd::Phase_Pat(1, 1).Cell_Constants, cell);
  }
  qd::Deallocate_Refinement_Arrays();
}

}  // namespace
