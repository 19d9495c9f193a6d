// Angle files of known reflections, solved by a numpy model of each
// geometry for a numpy UB (tools/orbilat/make_ub_angles.py), read with
// their job give back the reflections' scattering vectors UB h.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbilat/lattice/lattice.hpp"

namespace {

namespace fs = std::filesystem;

// One reflection of the data file: its indices and the rest of its line, kept as text so that it
// goes into the angle file unchanged.
struct Spot {
  std::array<int, 3> hkl;
  std::string angles;
};

TEST(Build_Angle_Points, AngleFilesOfKnownReflectionsGiveUbTimesH) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/ub_angles.txt");
  ASSERT_TRUE(in);
  std::array<double, 9> ub{};
  // Keyed by geometry number; lines of different geometries may be mixed, and each list keeps the
  // order of the file, which the comparison by index below relies on.
  std::map<int, std::vector<Spot>> by_geometry;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string first;
    w >> first;
    if (first == "ub") {
      for (double& x : ub) w >> x;
      continue;
    }
    Spot s{};
    std::string bar;
    // Takes the separator word between the indices and the angles, so that getline leaves only the
    // angles.
    w >> s.hkl[0] >> s.hkl[1] >> s.hkl[2] >> bar;
    std::getline(w, s.angles);
    by_geometry[std::stoi(first)].push_back(s);
  }
  // Without this, a geometry absent from the data would go untested and the loop would still pass.
  ASSERT_EQ(by_geometry.size(), 4u);
  const fs::path dir = fs::path(::testing::TempDir()) / ("orbilat_ub_angles_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& [geometry, spots] : by_geometry) {
    std::ofstream(dir / "ub.vdf") << "Title  UB angles\nCell   8.482 5.398 6.959 90 90 90\nSpGR  P n m a\n"
                                  << "Lambda 1.5\nDETSAMP 100\nDIFGEOM " << geometry << "\nANGFIL ub.ang\n";
    {
      std::ofstream angles(dir / "ub.ang");
      for (const Spot& s : spots) angles << s.angles << "\n";
    }
    orbilat::job::Job_Data job;
    job.input_file = (dir / "ub.vdf").string();
    testing::internal::CaptureStdout();
    orbilat::job::Read_Job_File(job);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(job.input_error) << job.error_text;
    orbilat::lattice::Build_Angle_Points(job);
    ASSERT_EQ(job.angles.size(), spots.size());
    // Fewer than three reflections could not test all three columns of UB.
    ASSERT_GE(spots.size(), 3u);
    for (std::size_t n = 0; n < spots.size(); ++n) {
      const auto& h = spots[n].hkl;
      for (std::size_t i = 0; i < 3; ++i) {
        // ub is stored row by row: for i = 1 and h = (2, 1, 0), q = 2 ub[3] + ub[4].
        const double q = ub[3 * i] * h[0] + ub[3 * i + 1] * h[1] + ub[3 * i + 2] * h[2];
        EXPECT_NEAR(job.angles[n].scatt_vector[i], q, 1e-5)
            << "geometry " << geometry << ":" << spots[n].angles;
      }
    }
  }
}

}  // namespace
