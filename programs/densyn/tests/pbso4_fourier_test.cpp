// examples/pbso4_fourier: qd2k writes the reflection and control files of
// the refined PbSO4 structure, densyn makes the map from them. The map is
// the numpy and cctbx synthesis of the same coefficients, the five peaks
// lie on the refined sites, and a failed run ends with status 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../qd2k/tests/qd2k_job.hpp"
#include "maps/map_files/binary_map.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace fs = std::filesystem;
namespace mf = maps::map_files;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program with its arguments (an argument vector) in the folder, its
// screen in the file screen there; the exit status, -1 when it did not exit.
int Run_In(const fs::path& dir, const std::vector<std::string>& argv, const std::string& screen) {
  const int st = qd2k_job::Spawn_In(dir, argv, "/dev/null", screen);
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Example : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qs-pbso4-fourier-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path src(QS_SOURCE_DIR);
    fs::copy_file(src / "examples/pbso4_fourier/pbso4.pcr", dir / "pbso4.pcr");
    fs::copy_file(src / "examples/pbso4_fourier/neutron.dat", dir / "neutron.dat");
    ASSERT_EQ(Run_In(dir, {QD2K_PATH, "pbso4"}, "qd2k.screen"), 0) << Read(dir / "qd2k.screen");
  }
  void TearDown() override { fs::remove_all(dir); }
};

// The values of the fixture map (header line, dimensions line, float32).
std::vector<float> Fixture_Map(const std::string& name) {
  const std::string bytes = Read(fs::path(QS_SOURCE_DIR) / "maps/calculator/tests/data" / name);
  const std::size_t second = bytes.find('\n', bytes.find('\n') + 1);
  std::vector<float> v((bytes.size() - second - 1) / 4);
  std::memcpy(v.data(), bytes.data() + second + 1, 4 * v.size());
  return v;
}

}  // namespace

TEST_F(Example, Qd2kThenDensynGiveTheMapAndPeaksOfTheRefinedStructure) {
  ASSERT_EQ(Run_In(dir, {QS_PROGRAM_PATH, "pbso4"}, "densyn.screen"), 0) << Read(dir / "pbso4.fout");
  const std::string listing = Read(dir / "pbso4.fout");
  EXPECT_NE(listing.find("Densyn Program finished OK"), std::string::npos);
  for (const char* name : {"pbso4.pks", "pbso4.vts", "pbso4.pdb", "pbso4.pgrid"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;

  mf::Fourier_Map map;
  std::string message;
  ASSERT_TRUE(mf::Load_Map(map, (dir / "pbso4.bin").string(), 48, message)) << message;
  ASSERT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{64, 32, 32}));
  const std::vector<float> expected = Fixture_Map("pbso4_fobs.map");
  ASSERT_EQ(map.Rho.size(), expected.size());
  float top = 0.0f, diff = 0.0f;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    top = std::max(top, std::fabs(expected[k]));
    diff = std::max(diff, std::fabs(map.Rho[k] - expected[k]));
  }
  EXPECT_LE(diff, 1e-5f * top);

  // The peaks in order of height, each on a refined site (through the group).
  const std::vector<std::pair<const char*, vdl::symmetry::Vec3R>> sites = {
      {"Pb", {0.18762f, 0.25f, 0.16742f}},
      {"O3", {0.081f, 0.02684f, 0.80888f}},
      {"O1", {0.90806f, 0.25f, 0.59488f}},
      {"O2", {0.19407f, 0.25f, 0.54349f}},
      {"S", {0.065f, 0.25f, 0.68338f}}};
  const std::array<float, 3> cell = {8.4651f, 5.3883f, 6.9472f};
  std::istringstream peaks(Read(dir / "pbso4.pks"));
  std::string line;
  for (int k = 0; k < 4; ++k) std::getline(peaks, line);
  for (const auto& [name, site] : sites) {
    ASSERT_TRUE(std::getline(peaks, line)) << name;
    std::istringstream w(line);
    std::string label;
    vdl::symmetry::Vec3R p{};
    w >> label >> p[0] >> p[1] >> p[2];
    int32_t mult = 0;
    std::vector<vdl::symmetry::Vec3R> orbit;
    vdl::symmetry::Get_Orbit(site, map.Map_SpG, mult, orbit);
    double best = 1e9;
    for (const auto& q : orbit) {
      double d2 = 0.0;
      for (std::size_t i = 0; i < 3; ++i) {
        const double d = p[i] - q[i];
        d2 += std::pow((d - std::round(d)) * cell[i], 2);
      }
      best = std::min(best, std::sqrt(d2));
    }
    EXPECT_LT(best, 0.1) << label << " is not on " << name;
  }
}

TEST_F(Example, AFailedRunEndsWithStatusOne) {
  std::ofstream(dir / "broken.inp") << "cell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\n";
  EXPECT_EQ(Run_In(dir, {QS_PROGRAM_PATH, "broken"}, "densyn.screen"), 1);
  EXPECT_NE(Read(dir / "broken.fout").find("You must provide a Reflections File"), std::string::npos);
  EXPECT_NE(Read(dir / "broken.fout").find("Densyn Program finished in Error"), std::string::npos);
}

// The control file as an editor may leave it: a byte-order mark at the
// start, a D exponent in the cell; read as the plain file is.
TEST_F(Example, MarksAndFortranExponentsReadAsThePlainFile) {
  const std::string plain = Read(dir / "pbso4.inp");
  ASSERT_EQ(Run_In(dir, {QS_PROGRAM_PATH, "pbso4"}, "densyn.screen"), 0) << Read(dir / "densyn.screen");
  const std::string peaks = Read(dir / "pbso4.pks");
  const std::size_t cell = plain.find("Cell      8.4651");
  ASSERT_NE(cell, std::string::npos);
  std::string fortran = plain;
  fortran.replace(cell, 16, "Cell      8.4651D0");
  const std::pair<const char*, std::string> cases[] = {{"mark", "\xEF\xBB\xBF" + plain},
                                                       {"fortran", fortran}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::ofstream(dir / (std::string(name) + ".inp"), std::ios::binary) << text;
    ASSERT_EQ(Run_In(dir, {QS_PROGRAM_PATH, name}, "densyn.screen"), 0) << Read(dir / "densyn.screen");
    EXPECT_EQ(Read(dir / (std::string(name) + ".pks")), peaks);
  }
}

namespace {

// The text with its first `from` replaced by `to`; a test failure when
// the text does not hold it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The listing from its atoms to its time, the name of the control file
// taken out.
std::string Atoms_On(const std::string& listing, const std::string& code) {
  const std::size_t from = std::min(listing.size(), listing.find("Atoms information"));
  std::string s = listing.substr(from, listing.find("Cpu Time") - from);
  for (std::size_t at; (at = s.find(code)) != std::string::npos;) s.erase(at, code.size());
  return s;
}

}  // namespace

// The phase with its distances and bond-valence block: qd2k writes every
// atom of the cell to atm1.atm, and a control file that takes its atoms
// from there lists the structure as the one of the five atom lines: each
// atom once, with its site multiplicity, chemical symbol and distances.
TEST_F(Example, TheAtomFileOfQd2kGivesTheStructureOfTheAtomLines) {
  std::string pcr = Replaced(Read(fs::path(QS_SOURCE_DIR) / "examples/pbso4_fourier/pbso4.pcr"),
                             "0.0000   0   0\n!Contributions",
                             "0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n   0   3   0   0   0   0   0\n"
                             "!Contributions");
  pcr = Replaced(pcr, "!\n!\nP n m a",
                 "!  Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.2000   3.0000  BVS\n"
                 "!   N_cations   N_anions  Tolerance(%)\n   2   1  20.00\n!Cations\nPB+2 S+6\n!Anions\nO-2\n"
                 "!\n!\nP n m a");
  std::ofstream(dir / "atm.pcr") << pcr;
  ASSERT_EQ(Run_In(dir, {QD2K_PATH, "atm"}, "qd2k.screen"), 0) << Read(dir / "qd2k.screen");
  ASSERT_TRUE(fs::exists(dir / "atm1.atm"));
  const std::string inp = Read(dir / "atm.inp");
  ASSERT_EQ(Run_In(dir, {QS_PROGRAM_PATH, "atm"}, "densyn.screen"), 0) << Read(dir / "densyn.screen");
  const std::size_t first = inp.find("Atom  Pb"), last = inp.find("\n", inp.find("Atom  O3"));
  ASSERT_LT(first, last);
  std::string from_file = inp;
  from_file.replace(first, last - first, "File atom atm1.atm");
  std::ofstream(dir / "fromfile.inp") << from_file;
  ASSERT_EQ(Run_In(dir, {QS_PROGRAM_PATH, "fromfile"}, "densyn.screen"), 0) << Read(dir / "densyn.screen");
  const std::string listing = Read(dir / "fromfile.fout");
  EXPECT_EQ(Atoms_On(listing, "fromfile"), Atoms_On(Read(dir / "atm.fout"), "atm"));
  EXPECT_NE(listing.find("    S          S        0.0650    0.2500    0.6834    0.0000    0.5000        4"),
            std::string::npos);
}
