// The reflections of a pattern are every one whose profile reaches into its
// range, at both ends and in every pattern kind: a calculation of an
// example over a range cut just past a strong peak at each end (its tail
// reaching into the range from below, its rise or its other side from
// above) gives at every point of the cut range the calculation over the
// example's whole range. Constant wavelength (examples/pbso4: (2 1 0) below
// 33.40 degrees, (5 2 3) above 103.00), time of flight
// (examples/pbso4_tof: (4 4 1) below 5400 microseconds, (1 1 2) at 13264.8
// above 13255; with Lorentzian widths, Gam-2 2, the calculation up to
// 13255) and energy (examples/pbso4_energy: (2 1 0) below 18.10 keV,
// (1 2 2) and (1 1 3) above 29.00).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

struct Range_Case {
  const char* name;
  const char* example;
  const char* pcr;
  const char* data;
  const char* job_line;  // the job's flags, then as a calculation
  const char* calculation;
  const char* range;  // the range line's start, then cut
  const char* cut;
  const char* widths = nullptr;  // a line of the widths, then as the case takes it
  const char* case_widths = nullptr;
};

void PrintTo(const Range_Case& c, std::ostream* os) { *os << c.name; }

// The calculated profile of a column profile file by abscissa.
std::map<double, double> Calculated(const std::string& prf) {
  std::map<double, double> v;
  std::istringstream in(prf);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    double x, obs, cal;
    if (!(w >> x >> obs >> cal) || line.find('(') != std::string::npos) break;
    v[std::round(x * 1e3) / 1e3] = cal;
  }
  return v;
}

class Range_Ends : public ::testing::TestWithParam<Range_Case> {};

TEST_P(Range_Ends, CutCalculationIsTheWholeOnesInsideTheCut) {
  const Range_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-ends-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / c.example;
  fs::copy_file(example / c.data, dir / c.data);
  std::string whole = Bytes(example / c.pcr);
  Replace(whole, c.job_line, c.calculation);
  if (c.widths) Replace(whole, c.widths, c.case_widths);
  std::string cut = whole;
  Replace(cut, c.range, c.cut);
  std::ofstream(dir / "whole.pcr", std::ios::binary) << whole;
  std::ofstream(dir / "cut.pcr", std::ios::binary) << cut;
  ASSERT_EQ(qd2k_job::Run(dir, std::string("whole ") + c.data), 0) << Bytes(dir / "qd2k.screen");
  ASSERT_EQ(qd2k_job::Run(dir, std::string("cut ") + c.data), 0) << Bytes(dir / "qd2k.screen");
  const std::map<double, double> all = Calculated(Bytes(dir / "whole.prf"));
  const std::map<double, double> part = Calculated(Bytes(dir / "cut.prf"));
  ASSERT_GT(part.size(), 100u);
  ASSERT_GT(all.size(), part.size());
  double top = 0.0;
  for (const auto& [x, y] : part) top = std::max(top, y);
  // The same sums at every point: a peak past an end whose window reaches
  // no point of the range adds nothing to its end point.
  for (const auto& [x, y] : part) {
    ASSERT_TRUE(all.count(x)) << x;
    EXPECT_NEAR(y, all.at(x), 1e-4 * top) << "at " << x;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Range_Ends,
    ::testing::Values(Range_Case{"ConstantWavelength", "examples/pbso4", "pbso4.pcr", "neutron.dat",
                                 "\n   1   5   0   0   0   0   0   0   0   0   0",
                                 "\n   3   5   0   0   0   0   0   0   0   0   0",
                                 "    10.0000   0.050000   155.9500", "    33.4000   0.050000   103.0000"},
                      Range_Case{"TimeOfFlight", "examples/pbso4_tof", "pbso4_tof.pcr", "tof.dat",
                                 "\n   1   9   0   0   0   0   0   0   0   0   1",
                                 "\n   3   9   0   0   0   0   0   0   0   0   1",
                                 "  3000.0000   5.000000 15000.0000", "  5400.0000   5.000000 13255.0000"},
                      // Lorentzian widths growing with d^2: far-reaching peaks past the upper end.
                      Range_Case{"TimeOfFlightLorentzian", "examples/pbso4_tof", "pbso4_tof.pcr", "tof.dat",
                                 "\n   1   9   0   0   0   0   0   0   0   0   1",
                                 "\n   3   9   0   0   0   0   0   0   0   0   1",
                                 "  3000.0000   5.000000 15000.0000", "  3000.0000   5.000000 13255.0000",
                                 "LSiz\n   0.000000   0.000000", "LSiz\n   2.000000   0.000000"},
                      Range_Case{"Energy", "examples/pbso4_energy", "pbso4_energy5.pcr", "energy5.dat",
                                 "\n   0   5   0   0   3   0   0   0   0   0   2",
                                 "\n   2   5   0   0   3   0   0   0   0   0   2",
                                 "    16.0000   0.020000    74.0000", "    18.1000   0.020000    29.0000"}),
    [](const ::testing::TestParamInfo<Range_Case>& p) { return std::string(p.param.name); });

}  // namespace
