// Detector angles of known reflections, solved by a numpy model of each
// geometry for a numpy UB (tools/orbilat/make_ub_angles.py), give back the
// reflections' scattering vectors UB h.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "orbilat/lattice/lattice.hpp"

namespace {

using orbilat::job::Angle_Record;

TEST(Build_Angle_Points, AnglesOfKnownReflectionsGiveUbTimesH) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/ub_angles.txt");
  ASSERT_TRUE(in);
  std::array<double, 9> ub{};
  int lines = 0;
  std::array<int, 4> per_geometry{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    for (char& c : line)
      if (c == '|') c = ' ';
    std::istringstream w(line);
    if (line.rfind("ub ", 0) == 0) {
      std::string key;
      w >> key;
      for (double& x : ub) w >> x;
      continue;
    }
    int g = 0;
    std::array<int, 3> h{};
    std::array<float, 6> v{};
    w >> g >> h[0] >> h[1] >> h[2];
    for (float& x : v) w >> x;
    Angle_Record a;
    switch (g) {
      case 0: a.omega = v[0], a.chi = v[1], a.phi = v[2]; break;
      case 1: a.gamma = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3]; break;
      case 2:
        a.gamma = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3], a.det_x = v[4], a.det_z = v[5];
        break;
      default: a.gamma = v[0], a.nu = v[1], a.omega = v[2]; break;
    }
    orbilat::job::Job_Data job;
    job.geometry = g;
    job.lambda = 1.5f;
    job.det_distance = 100.0f;
    job.angles = {a};
    orbilat::lattice::Build_Angle_Points(job);
    for (std::size_t i = 0; i < 3; ++i) {
      const double q = ub[3 * i] * h[0] + ub[3 * i + 1] * h[1] + ub[3 * i + 2] * h[2];
      EXPECT_NEAR(job.angles[0].scatt_vector[i], q, 1e-5) << line;
    }
    ++lines;
    ++per_geometry[static_cast<std::size_t>(g)];
  }
  EXPECT_EQ(lines, 19);
  for (int n : per_geometry) EXPECT_GE(n, 3);
}

}  // namespace
