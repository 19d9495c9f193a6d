// The syntheses of the PbSO4 reflections against the numpy and cctbx maps
// of tools/densyn/make_fourier_maps.py, and the identities between the
// types that need no oracle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "maps/map_files/binary_map.hpp"
#include "run_folder.hpp"

using namespace run_folder;
namespace mf = maps::map_files;

namespace {

// Reads a map back from the current folder, so the caller's Folder must still be alive. A failed
// load is recorded with its message and the function still returns its map, since a fatal
// assertion cannot stand in a function that returns a value.
mf::Fourier_Map Load(const std::string& file) {
  mf::Fourier_Map map;
  std::string message;
  EXPECT_TRUE(mf::Load_Map(map, file, 47, message)) << message;
  return map;
}

float Max_Abs(const std::vector<float>& v) {
  float m = 0.0f;
  for (const float x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The largest difference between two maps of the same grid.
float Max_Difference(const std::vector<float>& a, const std::vector<float>& b) {
  // Unequal sizes fail the test here, and the loop then stops at the shorter map so that neither
  // vector is read past its end.
  EXPECT_EQ(a.size(), b.size());
  float d = 0.0f;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d;
}

// The map of the directives, after the PbSO4 cell and group unless they
// give their own.
mf::Fourier_Map Run_Map(const std::string& directives) {
  // Only text that begins with "cell" counts as bringing its own cell and group. The directives
  // must end with a newline, because "file bin" is joined straight on; that line makes the run
  // write the job.bin read back below.
  Write("job.inp", directives.rfind("cell", 0) == 0 ? "titl map test\n" + directives + "file bin\nend\n"
                                                    : Pbso4_Control(directives + "file bin\n"));
  const Run_Result r = Densyn({"job"});
  EXPECT_EQ(r.status, 0) << Read("job.fout");
  return Load("job.bin");
}

// The reflections of the fixture file: h k l Fo Fc phase.
std::vector<std::array<float, 6>> Fixture_Reflections() {
  std::vector<std::array<float, 6>> rows;
  std::istringstream in(Read(fs::path(QS_TEST_DATA) / "pbso4.fou"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::array<float, 6> r{};
    // An empty line is harmless here: line[0] is then the terminating null character and the
    // extraction fails. Lines that do not start with six numbers, such as a title, are dropped in
    // the same way.
    if (line[0] != '#' && w >> r[0] >> r[1] >> r[2] >> r[3] >> r[4] >> r[5]) rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(Synthesis, EachTypeIsTheMapOfTheOracle) {
  Folder f;
  Copy_Data("pbso4.fou");
  const std::pair<const char*, const char*> cases[] = {
      {"four fobs\n", "pbso4_fobs.map"},
      {"four fcalc\n", "pbso4_fcalc.map"},
      {"four patt fosq\n", "pbso4_patt_fobs.map"},
      {"four patt fcsq\n", "pbso4_patt_fcalc.map"},
  };
  for (const auto& [four, fixture] : cases) {
    const mf::Fourier_Map map = Run_Map(std::string(four) + "file fou pbso4.fou\nform h k l fo fc phase\n");
    const Fixture_Map expected = Read_Fixture_Map(fixture);
    EXPECT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{64, 32, 32})) << four;
    // The tolerance scales with the map: a largest value of 200 would allow a difference of 0.002
    // at any point.
    EXPECT_LE(Max_Difference(map.Rho, expected.values), 1e-5f * Max_Abs(expected.values)) << four;
    if (std::string(four).find("patt") == std::string::npos) continue;
    // A Patterson is centrosymmetric whatever the group.
    float asym = 0.0f;
    for (int k = 0; k < 32; ++k)
      for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 64; ++i) {
          // x runs fastest, as in the fixture maps. The remainder keeps the inverted point on the
          // grid: index 0 stays 0 and 1 goes to 63, so point (1, 0, 2), element 4097, is compared
          // with (63, 0, 30), element 61503.
          const auto at = [](int x, int y, int z) { return static_cast<std::size_t>(x + 64 * (y + 32 * z)); };
          asym = std::max(asym, std::fabs(map.Rho[at(i, j, k)] -
                                          map.Rho[at((64 - i) % 64, (32 - j) % 32, (32 - k) % 32)]));
        }
    EXPECT_LE(asym, 1e-5f * Max_Abs(map.Rho)) << four;
  }
}

TEST(Synthesis, GivenCoefficientsAndDifferencesAgreeWithTheAmplitudeMaps) {
  Folder f;
  std::string ab, same;
  for (const auto& r : Fixture_Reflections()) {
    const double phase = r[5] * std::numbers::pi / 180.0;
    // A = Fo cos(phase) and B = Fo sin(phase), so an amplitude of 10 at 180 degrees is written as
    // -10 and 0. These coefficients must give back the Fobs map.
    ab += records::Formatted_Text(
              "(3i4,2f12.4)",
              {static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]),
               static_cast<float>(r[3] * std::cos(phase)), static_cast<float>(r[3] * std::sin(phase))}) +
          "\n";
    // Fo stands in both amplitude columns, so every Fo - Fc is zero and the difference map must
    // vanish.
    same += records::Formatted_Text("(3i4,3f12.4)", {static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]),
                                                     static_cast<int32_t>(r[2]), r[3], r[3], r[5]}) +
            "\n";
  }
  Write("ab.fou", ab);
  Write("same.fou", same);
  const mf::Fourier_Map given = Run_Map("four aabb\nfile fou ab.fou\nform h k l a b\n");
  const Fixture_Map fobs = Read_Fixture_Map("pbso4_fobs.map");
  EXPECT_LE(Max_Difference(given.Rho, fobs.values), 1e-5f * Max_Abs(fobs.values));
  const mf::Fourier_Map diff = Run_Map("four diff\nfile fou same.fou\n");
  // The bound is absolute because the expected map is zero and gives no scale for a relative one.
  EXPECT_LE(Max_Abs(diff.Rho), 1e-6f);
}

TEST(Synthesis, OneReflectionGivesOneWaveWithTheSignOfItsPhase) {
  Folder f;
  // F(100) = 5 exp(i 90): rho = (Scale / V) (F000 + 10 sin(2 pi x)).
  Write("one.fou", "   1   0   0      5.0000      5.0000     90.0000\n");
  const mf::Fourier_Map map = Run_Map(
      "cell 10 10 10 90 90 90\nspgr P 1\nfour fobs\nf000 100 2\nfile fou one.fou\n");
  // The index below is built for 64 points along each axis, so another grid must end the test
  // before the map is read.
  ASSERT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{64, 64, 64}));
  for (int i = 0; i < 64; i += 8) {
    const double x = i / 64.0;
    // The wave varies along x only, so any row serves; this one has y index 3 and z index 5. The
    // volume is 1000, so at i = 16 the value is 0.002 * (100 + 10) = 0.22. A phase of the wrong
    // sign would give 0.18.
    EXPECT_NEAR(map.Rho[static_cast<std::size_t>(i + 64 * (3 + 64 * 5))],
                2.0 / 1000.0 * (100.0 + 10.0 * std::sin(2.0 * std::numbers::pi * x)), 1e-6)
        << i;
  }
  // Limits that keep every reflection out leave the constant term.
  const mf::Fourier_Map none = Run_Map(
      "cell 10 10 10 90 90 90\nspgr P 1\nfour fobs\nf000 100 2\nrefl smin 10\nfile fou one.fou\n");
  EXPECT_NE(Read("job.fout").find("Reflections used:        0"), std::string::npos);
  // The flat map is Scale / V * F000 = 2 / 1000 * 100 = 0.2 at every point, hence no spread.
  EXPECT_FLOAT_EQ(none.Grid.Rho_Mean, 0.2f);
  EXPECT_FLOAT_EQ(none.Grid.Rho_Sigma, 0.0f);
}

// Groups whose operators translate by thirds (on hexagonal axes, with and
// without the rhombohedral centring) come out as exact as the others
// against cctbx's maps of tools/densyn/make_thirds_maps.py.
TEST(Synthesis, TranslationsOfThirdsAreExact) {
  Folder f;
  struct Job {
    const char* name;
    const char* cell;
    const char* group;
    const char* grid;
  };
  // No grid division here is a multiple of three, so a translation by a third falls between grid
  // points: a third of 16 is 5.33 steps.
  const Job jobs[] = {{"thirds_r-3m", "4.38 4.38 30.50 90 90 120", "R -3 m", "16 16 64"},
                      {"thirds_p3121", "4.913 4.913 5.405 90 90 120", "P 31 2 1", "16 16 16"}};
  for (const Job& j : jobs) {
    SCOPED_TRACE(j.name);
    Copy_Data(std::string(j.name) + ".fou");
    Write("job.inp", std::string("titl thirds\ncell ") + j.cell + "\nspgr " + j.group + "\nfour fobs\ngrid " +
                         j.grid + "\nfile fou " + j.name + ".fou\nform h k l fo fc phase\nfile bin\nend\n");
    const Run_Result r = Densyn({"job"});
    // Both jobs write job.bin in the same folder, so a failed second run has to stop here, or the
    // map of the first could be loaded in its place.
    ASSERT_EQ(r.status, 0) << Read("job.fout");
    const mf::Fourier_Map map = Load("job.bin");
    const Fixture_Map expected = Read_Fixture_Map(std::string(j.name) + ".map");
    EXPECT_LE(Max_Difference(map.Rho, expected.values), 2e-6f * Max_Abs(expected.values));
  }
}
