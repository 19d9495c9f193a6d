// A cell constant whose code is 0 never moves: an X-ray pattern calculated
// from a small model of each cell kind is refined from a start whose
// refined constants are put off (lengths 0.1 % longer, angles 0.05 degree
// larger). The fixed constants come back as written to their last decimal,
// in the rewritten file and the listing (a float does not hold 55.300000),
// with no standard deviation in the summary; the refined ones come back to
// the model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "one_phase_job.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;

using one_phase_job::Six;

struct Cell_Case {
  const char* name;
  const char* symbol;
  Six cell;
  // The parameter number of each constant: 0 fixed; a number shared by
  // constants that the crystal system ties.
  std::array<int, 6> number;
};

// The phase of the case, a two-atom model, with the given cell.
one_phase_job::Phase Phase_Of(const Cell_Case& c, const Six& cell, int job, const std::string& data) {
  one_phase_job::Phase p;
  p.symbol = c.symbol;
  p.cell = cell;
  p.number = c.number;
  p.atoms = {{"Fe", "FE", 0.12, 0.21, 0.31}, {"O", "O", 0.34, 0.43, 0.07}};
  p.job = job;
  p.data = data;
  return p;
}

// The six numbers of the line after the cell header of a control file.
Six Cell_Of(const std::string& pcr) {
  const std::vector<std::string> lines = Lines(pcr);
  Six v{NAN, NAN, NAN, NAN, NAN, NAN};
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("!     a ", 0) == 0) {
      std::istringstream w(lines[i + 1]);
      for (double& x : v) w >> x;
      break;
    }
  return v;
}

// The six constants of the last cell block of the listing.
Six Listing_Cell(const std::string& out) {
  const std::vector<std::string> lines = Lines(out);
  Six v{NAN, NAN, NAN, NAN, NAN, NAN};
  for (std::size_t i = 0; i + 6 < lines.size(); ++i)
    if (lines[i] == " => Cell parameters: ")
      for (std::size_t k = 0; k < 6; ++k) std::istringstream(lines[i + 1 + k]) >> v[k];
  return v;
}

// The standard deviations of the cell block of the summary.
Six Summary_Sigmas(const std::string& sum) {
  const std::vector<std::string> lines = Lines(sum);
  Six v{NAN, NAN, NAN, NAN, NAN, NAN};
  for (std::size_t i = 0; i + 6 < lines.size(); ++i)
    if (lines[i] == " => Cell parameters      :") {
      for (std::size_t k = 0; k < 6; ++k) {
        std::istringstream w(lines[i + 1 + k]);
        double value;
        w >> value >> v[k];
      }
      break;
    }
  return v;
}

void PrintTo(const Cell_Case& c, std::ostream* os) { *os << c.name; }

class Fixed_Cell_Constants : public ::testing::TestWithParam<Cell_Case> {};

TEST_P(Fixed_Cell_Constants, StayAsGivenWhileTheOthersRefine) {
  const Cell_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-fixed-cell-");
  // The model's pattern: a calculation on a flat stand-in for the data.
  one_phase_job::Write_Flat_Data(dir, "flat.dat");
  std::ofstream(dir / "calc.pcr") << one_phase_job::Control(Phase_Of(c, c.cell, 2, "flat.dat"));
  ASSERT_EQ(qd2k_job::Run(dir, "calc"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> y = qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"));
  ASSERT_EQ(y.size(), static_cast<std::size_t>(one_phase_job::Points));
  one_phase_job::Write_Data(dir, "obs.dat", y);
  Six start = c.cell;
  for (std::size_t i = 0; i < 6; ++i)
    if (c.number[i] != 0) start[i] = i < 3 ? start[i] * 1.001 : start[i] + 0.05;
  std::ofstream(dir / "fit.pcr") << one_phase_job::Control(Phase_Of(c, start, 0, "obs.dat"));
  ASSERT_EQ(qd2k_job::Run(dir, "fit"), 0) << Bytes(dir / "qd2k.screen");
  const Six got = Cell_Of(Bytes(dir / "fit.pcr"));
  const Six sigma = Summary_Sigmas(Bytes(dir / "fit.sum"));
  const Six listed = Listing_Cell(Bytes(dir / "fit.out"));
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    if (c.number[i] == 0) {
      // As written, to the last of its six decimals.
      EXPECT_EQ(got[i], c.cell[i]);
      EXPECT_EQ(listed[i], c.cell[i]);
      EXPECT_EQ(sigma[i], 0.0);
    } else {
      EXPECT_NEAR(got[i], c.cell[i], i < 3 ? 1e-5 * c.cell[i] : 2e-3);
    }
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    CellKinds, Fixed_Cell_Constants,
    ::testing::Values(
        Cell_Case{"Triclinic_Angles", "P -1", {5.63, 6.209, 7.371, 84.3, 105.52, 97.1}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Triclinic_Mixed", "P -1", {5.63, 6.209, 7.371, 84.3, 105.52, 97.1}, {0, 3, 0, 4, 0, 5}},
        Cell_Case{"Monoclinic_B", "P 1 21/c 1", {5.63, 6.209, 7.371, 90, 105.52, 90}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{
            "Monoclinic_B_A_Fixed", "P 1 21/c 1", {5.63, 6.209, 7.371, 90, 105.52, 90}, {0, 3, 4, 0, 5, 0}},
        Cell_Case{"Monoclinic_C", "P 1 1 2/m", {5.63, 6.209, 7.371, 90, 90, 105.52}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Monoclinic_A", "P 2/m 1 1", {5.63, 6.209, 7.371, 105.52, 90, 90}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Hexagonal", "P 63/m", {5.63, 5.63, 7.371, 90, 90, 120}, {3, 3, 4, 0, 0, 0}},
        Cell_Case{"Rhombohedral", "R -3 m:R", {5.2, 5.2, 5.2, 57.4, 57.4, 57.4}, {3, 3, 3, 0, 0, 0}},
        Cell_Case{"Hexagonal_C_Fixed", "P 63/m m c", {5.63, 5.63, 5.2, 90, 90, 120}, {3, 3, 0, 0, 0, 0}},
        Cell_Case{"Rhombohedral_Alpha_55", "R -3 m:R", {5.2, 5.2, 5.2, 55.3, 55.3, 55.3}, {3, 3, 3, 0, 0, 0}},
        Cell_Case{"Rhombohedral_A_Fixed", "R -3 m:R", {5.2, 5.2, 5.2, 57.4, 57.4, 57.4}, {0, 0, 0, 3, 3, 3}}),
    [](const ::testing::TestParamInfo<Cell_Case>& p) { return std::string(p.param.name); });

}  // namespace
