// The structure-factor maps of PbSO4 computed by an outside program (see
// tools/density_maps/make_pbso4_map.py): statistics against numpy, peaks
// against the atoms of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/density_maps/peaks.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::density_maps;

// The grid of one map together with the statistics that its file states, which serve as the
// expected values.
struct Map_File {
  Density_Grid grid;
  double max = 0, min = 0, mean = 0, sigma = 0;
};

// Reads two text lines, of which the second holds the three extents and the four statistics, and
// then the values as raw 32-bit floats up to the end of the file. Binary mode keeps those bytes
// unchanged. They are copied as they are, so their byte order must be that of the machine.
Map_File Read_Map(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name, std::ios::binary);
  std::string header, sizes;
  std::getline(in, header);
  std::getline(in, sizes);
  Map_File m;
  std::istringstream s(sizes);
  int32_t n1 = 0, n2 = 0, n3 = 0;
  s >> n1 >> n2 >> n3 >> m.max >> m.min >> m.mean >> m.sigma;
  m.grid = Make_Density_Grid(n1, n2, n3);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), m.grid.Values.size() * 4) << name;
  // EXPECT_EQ records a mismatch but lets the function continue, so the size is tested again to
  // keep memcpy within the grid's storage.
  if (bytes.size() == m.grid.Values.size() * 4) std::memcpy(m.grid.Values.data(), bytes.data(), bytes.size());
  return m;
}

vdl::cell::Cell_Type PbSO4_Cell() {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({8.478f, 5.398f, 6.958f}, {90, 90, 90}, cell);
  return cell;
}

// Labels and Sites run in parallel, and Nearest_Atom returns an index into both. The number 5 is
// repeated in its loop and in the peak test, so a change to the atoms must reach those places too.
const char* const Labels[5] = {"Pb", "S", "O1", "O2", "O3"};
const Vec3R Sites[5] = {{0.188f, 0.25f, 0.167f},
                        {0.063f, 0.25f, 0.684f},
                        {0.908f, 0.25f, 0.595f},
                        {0.194f, 0.25f, 0.543f},
                        {0.081f, 0.027f, 0.809f}};

// The atom nearest to x through symmetry and the lattice, with its distance.
int Nearest_Atom(const Vec3R& x, const vdl::symmetry::Space_Group& g, const vdl::cell::Cell_Type& cell,
                 float& d) {
  // Stays -1 when the group has no operators, which the caller tests before it uses the index.
  int best = -1;
  d = 1e30f;
  for (int a = 0; a < 5; ++a)
    for (const auto& op : g.Operators) {
      Vec3R y = vdl::symmetry::Apply_Op(op, Sites[a]);
      // Moves the copy by whole cells until it is at most half a cell from x on each axis. For x =
      // 0.95 and y = 0.05, round(0.9) = 1 gives y = 1.05, a difference of 0.1 and not 0.9.
      // Treating the axes one by one is enough because this cell has right angles.
      for (int c = 0; c < 3; ++c)
        y[static_cast<std::size_t>(c)] += std::round(x[static_cast<std::size_t>(c)] -
                                                     y[static_cast<std::size_t>(c)]);
      const float dist = vdl::geometry::Calc_Distance(x, y, cell);
      if (dist < d) {
        d = dist;
        best = a;
      }
    }
  return best;
}

// The peaks found, as many as the search returns.
std::vector<Density_Peak> Peaks(const Map_File& m, const vdl::symmetry::Space_Group& g,
                                const vdl::cell::Cell_Type& cell, int32_t wanted, bool absolute) {
  std::vector<Density_Peak> peaks(static_cast<std::size_t>(wanted));
  // The count goes in as the number wanted and comes back as the number found. The vector is sized
  // before the search and cut down after it, and a negative count is raised to 0 before it becomes
  // a size.
  int32_t np = wanted;
  Search_Density_Peaks(m.grid, g, cell, np, peaks, absolute);
  peaks.resize(static_cast<std::size_t>(std::max(np, 0)));
  return peaks;
}

TEST(PbSO4Map, StatisticsEqualDoubleSums) {
  const Map_File m = Read_Map("pbso4_map.bin");
  // A map of 60 x 36 x 48 has 103680 points, or 414720 bytes of values.
  ASSERT_EQ(m.grid.N1 * m.grid.N2 * m.grid.N3, 60 * 36 * 48);
  float mx, mn, ave, sig;
  Calc_Map_Statistics(m.grid, mx, mn, ave, sig);
  ASSERT_FALSE(Err_Maps);
  // The extremes are values of the map itself and must agree exactly, while the mean and sigma
  // come from sums and get a tolerance.
  EXPECT_EQ(mx, static_cast<float>(m.max));
  EXPECT_EQ(mn, static_cast<float>(m.min));
  EXPECT_NEAR(ave, m.mean, 1e-6 * m.sigma);  // the mean is zero: relative to sigma
  EXPECT_NEAR(sig, m.sigma, 1e-6 * m.sigma);
}

TEST(PbSO4Map, HighestPeaksAreTheAtoms) {
  const Map_File m = Read_Map("pbso4_map.bin");
  const auto g = symmetry_testing::Group("P n m a");
  const auto cell = PbSO4_Cell();
  const std::vector<Density_Peak> peaks = Peaks(m, g, cell, 5, false);
  ASSERT_EQ(peaks.size(), 5u);
  bool seen[5] = {};
  for (const auto& p : peaks) {
    float d = 0;
    const int a = Nearest_Atom({p[0], p[1], p[2]}, g, cell, d);
    ASSERT_GE(a, 0);
    EXPECT_LT(d, 0.1f) << Labels[a];
    // With five peaks and five atoms, no atom found twice means that each atom was found once.
    EXPECT_FALSE(seen[a]) << Labels[a];
    seen[a] = true;
  }
  EXPECT_NEAR(peaks[0][3], m.max, 1e-3 * m.max);  // Pb first
}

TEST(PbSO4Map, DifferenceMapHoleWithTheAbsoluteSwitch) {
  const Map_File m = Read_Map("pbso4_diff.bin");
  const auto g = symmetry_testing::Group("P n m a");
  const auto cell = PbSO4_Cell();
  const std::vector<Density_Peak> peaks = Peaks(m, g, cell, 1, true);
  ASSERT_EQ(peaks.size(), 1u);
  float d = 0;
  // Index 3 is the position of O2 in Labels.
  EXPECT_EQ(Nearest_Atom({peaks[0][0], peaks[0][1], peaks[0][2]}, g, cell, d), 3);  // O2
  EXPECT_LT(d, 0.1f);
  EXPECT_LT(peaks[0][3], 0.0f);
}

}  // namespace
