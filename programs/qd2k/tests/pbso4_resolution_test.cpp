// qd2k on the neutron PbSO4 pattern of examples/pbso4_resolution (written by
// tools/qd2k/pbso4_resolution_pattern.py from cctbx structure factors): the
// instrument's widths from the resolution file, broadened by 500 A
// crystallites (the Lorentzian Y) and a maximum strain of 10e-4 (the
// Gaussian U). A calculation gives the script's pattern; refined back from
// U and Y 20 % off, the micro-structure file gives that size and strain on
// every line and in its averages, and the direction files (Jvi 5) give them
// in every direction, their diagrams spheres. With a resolution file wider
// than the peaks the sample terms refine negative: every line is resolution
// limited and no direction file is written. A profile-matching copy
// writes the profile-point file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/spr_file/spr_file.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_resolution";

constexpr double Size = 500.0, Strain = 10.0;  // angstroms, 10^-4

double Field(const std::string& line, std::size_t from, std::size_t width) {
  return std::stod(line.substr(from, width));
}

// The average and the spread of a summary line "...: average (spread)".
std::pair<double, double> Average(const std::string& text, const std::string& title) {
  const std::size_t at = text.find(title);
  if (at == std::string::npos) return {-1.0, -1.0};
  const std::size_t colon = text.find(':', at), open = text.find('(', colon);
  return {std::stod(text.substr(colon + 1, open - colon - 1)), std::stod(text.substr(open + 1))};
}

// The reflection lines of a micro-structure file (after its 51 header lines,
// before the summary).
std::vector<std::string> Reflection_Lines(const std::vector<std::string>& l) {
  std::vector<std::string> out;
  for (std::size_t k = 51; k < l.size() && !l[k].empty(); ++k) out.push_back(l[k]);
  return out;
}

class PbSO4_Resolution : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-resolution-");
    for (const char* f : {"neutron_res.dat", "instrument.irf"}) fs::copy_file(Example / f, dir / f);
    pcr = Bytes(Example / "pbso4.pcr");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 neutron_res.dat");
  }
};

TEST_F(PbSO4_Resolution, CalculationGivesTheScriptsPattern) {
  std::string calc = pcr;
  Replace(calc, "\n   1   7   0   0", "\n   3   7   0   0");
  ASSERT_EQ(Run(calc), 0) << Bytes(dir / "qd2k.screen");
  qd2k_job::Expect_Calculated_Equals_Data(dir, "neutron_res.dat", 2920);
}

// The values of a direction file, all within 2 % of the sample's, their
// sigmas positive; its three diagram files one sphere of radius 1/1.05.
void Expect_Isotropic(const fs::path& dir, const std::string& stem, double value) {
  SCOPED_TRACE(stem);
  const std::vector<std::string> l = Lines(
      Bytes(dir / (stem + (stem.find("_size_") != std::string::npos ? ".siz" : ".str"))));
  std::size_t rule = 0;
  while (rule < l.size() && l[rule] != " " + std::string(92, '-')) ++rule;
  ASSERT_EQ(l.size(), rule + 1 + 91 * 361);
  const double first = Field(l[rule + 1], 16, 10);
  EXPECT_NEAR(first, value, 0.02 * value);
  std::size_t differ = 0;
  for (std::size_t k = rule + 1; k < l.size(); ++k) {
    differ += Field(l[k], 16, 10) != first;
    ASSERT_GT(Field(l[k], 26, 10), 0.0) << l[k];
  }
  EXPECT_EQ(differ, 0u);
  // The grid file: 152 bytes of head, then 61^3 values, first index fastest.
  const std::string gg = Bytes(dir / (stem + ".ggrid")), bin = Bytes(dir / (stem + ".bin"));
  const std::size_t n = 61u * 61u * 61u;
  ASSERT_EQ(gg.size(), 152 + 4 * n);
  ASSERT_GT(bin.size(), 4 * n);
  std::size_t wrong = 0, inside = 0;
  for (int m = 0; m < 61; ++m)
    for (int j = 0; j < 61; ++j)
      for (int i = 0; i < 61; ++i) {
        float g = 0.0f, b = 0.0f;
        std::memcpy(&g, gg.data() + 152 + 4 * static_cast<std::size_t>(i + 61 * (j + 61 * m)), 4);
        std::memcpy(&b, bin.data() + bin.size() - 4 * n + 4 * static_cast<std::size_t>(m + 61 * (j + 61 * i)),
                    4);
        const auto c = [](int a) { return -1.0 + a / 30.0; };
        const double r = std::sqrt(c(i) * c(i) + c(j) * c(j) + c(m) * c(m));
        inside += g == 20.0f;
        if (g != b || (std::fabs(r - 1.0 / 1.05) > 1e-4 && (g == 20.0f) != (r < 1.0 / 1.05))) ++wrong;
      }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(inside, 90000u);  // 4/3 pi (30/1.05)^3 points
  EXPECT_NE(Bytes(dir / (stem + ".vts")).find("WholeExtent=\"0 60 0 60 0 60\""), std::string::npos);
}

TEST_F(PbSO4_Resolution, SizeAndStrainRefinedBack) {
  std::string control = pcr;
  Replace(control, "   0.046355   0.000000   0.000000   0.000000   0.139264",
          "   0.055626   0.000000   0.000000   0.000000   0.111411");
  Replace(control, "\n  1.5000  ", "\n  1.2000  ");
  ASSERT_EQ(Run(control), 0) << Bytes(dir / "qd2k.screen");
  const auto got = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 1.5, 1e-3 * 1.5);
  EXPECT_NEAR(got.at("U-Cagl_ph1_pat1").value, 0.046355, 1e-3 * 0.046355);
  EXPECT_NEAR(got.at("Y-cos_ph1_pat1").value, 0.139264, 1e-3 * 0.139264);

  const std::string text = Bytes(dir / "pbso41.mic");
  const std::vector<std::string> refl = Reflection_Lines(Lines(text));
  ASSERT_GT(refl.size(), 150u);
  for (const std::string& line : refl) {
    ASSERT_EQ(line.find("Resolution limited"), std::string::npos) << line;
    EXPECT_NEAR(Field(line, 90, 10), Size, 0.02 * Size) << line;
    EXPECT_NEAR(Field(line, 100, 10), Strain, 0.02 * Strain) << line;
  }
  const auto size = Average(text, "  Average apparent size   and standard deviation (anisotropy):");
  const auto strain = Average(text, "  Average maximum strain and standard deviation (anisotropy):");
  EXPECT_NEAR(size.first, Size, 0.02 * Size);
  EXPECT_NEAR(strain.first, Strain, 0.02 * Strain);
  // The spread of equal values: what the single-precision sums of the
  // values and their squares leave.
  EXPECT_LT(size.second, 5e-3 * Size);
  EXPECT_LT(strain.second, 5e-3 * Strain);
  Expect_Isotropic(dir, "pbso4_size_1", Size);
  Expect_Isotropic(dir, "pbso4_strain_1", Strain);
}

// The instrument's Gaussian width written wider than the pattern's peaks:
// the sample's U refines to the negative difference (the cycles keep Y
// positive, so only the Gaussian can show it).
TEST_F(PbSO4_Resolution, ResolutionWiderThanThePeaks) {
  std::ofstream(dir / "instrument.irf", std::ios::binary)
      << "Too wide\n  0.216355 -0.400000  0.350000  0.000000  0.050000  0.000000\n";
  std::string control = pcr;
  Replace(control, "   0.046355   0.000000   0.000000   0.000000   0.139264",
          "   0.000000   0.000000   0.000000   0.000000   0.139264");
  ASSERT_EQ(Run(control), 0) << Bytes(dir / "qd2k.screen");
  const auto got = qd2k_job::Final_Parameters(dir / "pbso4.out");
  EXPECT_NEAR(got.at("U-Cagl_ph1_pat1").value, -0.02, 1e-4);
  EXPECT_NEAR(got.at("Y-cos_ph1_pat1").value, 0.139264, 1e-3 * 0.139264);
  const std::string text = Bytes(dir / "pbso41.mic");
  const std::vector<std::string> refl = Reflection_Lines(Lines(text));
  ASSERT_GT(refl.size(), 150u);
  for (const std::string& line : refl)
    ASSERT_NE(line.find(" <- Resolution limited"), std::string::npos) << line;
  EXPECT_NE(text.find("  Average apparent size cannot be calculated (no size broadening)! "),
            std::string::npos);
  EXPECT_NE(text.find("  Average apparent strain cannot be calculated! "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "pbso4_size_1.siz"));
  EXPECT_FALSE(fs::exists(dir / "pbso4_strain_1.str"));
}

// The example as a profile-matching phase (Jbt 2, no atoms, the scale
// fixed, as such phases have it, the background, U and Y refined) asking
// for the profile-point file (Ipr -1): one record per profile point at a
// reflection, read back by the profile-point reader, the phase's net counts
// and the background adding up to the calculated profile there. The
// control file of a search on profile intensities reads the file of its job
// code: the run goes on to its data (the search's integrated intensities,
// which this pattern is not); cut short, the file stops the run at its
// read.
TEST_F(PbSO4_Resolution, ProfilePointFileOfAProfileMatchingCopy) {
  std::string control = pcr;
  Replace(control, "\n   0   0   1   0   0   0   3  10", "\n  -1   0   1   0   0   0   3  10");
  Replace(control, "   5   0   0   0   0   0   0          0.0000   0   1",
          "   0   0   0   2   0   0   0          0.0000   0   1");
  Replace(control, "!Jvi Jdi Hel Sol Mom Ter Ndom\n   5", "!Jvi Jdi Hel Sol Mom Ter Ndom\n   0");
  const std::size_t atoms = control.find("\nPb     PB"), profile = control.find("\n!-------> Profile");
  ASSERT_LT(atoms, profile);
  control.erase(atoms, profile - atoms);
  Replace(control, "       4    !Number", "       3    !Number");
  // The intensities of profile matching converge slowly from their start.
  Replace(control, "\n 15  0.01", "\n 80  0.01");
  Replace(control, "    21.00000     0.000", "     0.00000     0.000");
  Replace(control, "     31.000      0.000      0.000      0.000     41.000",
          "     21.000      0.000      0.000      0.000     31.000");
  ASSERT_EQ(Run(control), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<std::string> l = Lines(Bytes(dir / "pbso4.spr"));
  ASSERT_GT(l.size(), 100u);
  EXPECT_EQ(l[0], "! Npoi  Neff x-unit");
  qd::spr_file::Spr_Data data;
  std::string message;
  ASSERT_TRUE(qd::spr_file::Parse_Spr_Lines(l, "pbso4.spr", 0, 1 << 20, data, message)) << message;
  const long npoi = std::stol(l[1].substr(0, 6)), neff = std::stol(l[1].substr(6, 6));
  EXPECT_EQ(l[1].substr(12), "     0");
  ASSERT_GT(npoi, 150);
  ASSERT_EQ(data.count, npoi);
  EXPECT_EQ(data.M, neff);
  const std::vector<double> calc = qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
  ASSERT_EQ(calc.size(), 2920u);
  double last_x = 0.0;
  std::size_t at = 4;
  for (long j = 0; j < npoi; ++j) {
    const std::string& head = l[at];
    const qd::spr_file::Spr_Record& rec = data.records[static_cast<std::size_t>(j)];
    at += 1 + (rec.profile.size() + 7) / 8;
    const long i = std::stol(head.substr(6, 6));
    ASSERT_TRUE(i >= 1 && i <= 2920) << head;
    EXPECT_EQ(std::stol(head.substr(0, 6)), j + 1) << head;
    // V5 is the point's 2theta; V1 + V4 the phase's counts on the background,
    // which the last update of the intensities after the profile moves a
    // little.
    EXPECT_NEAR(rec.V5, 10.0 + 0.05 * static_cast<double>(i - 1), 1e-3) << head;
    EXPECT_GT(rec.V5, last_x) << head;
    last_x = rec.V5;
    const double yc = calc[static_cast<std::size_t>(i - 1)];
    EXPECT_NEAR(rec.V1 + rec.V4, yc, 0.01 * yc) << head;
    ASSERT_FALSE(rec.profile.empty()) << head;
    for (float c : rec.profile) EXPECT_GE(c, 0.0f) << head;
  }
  EXPECT_EQ(at, l.size());

  std::string search = Bytes(fs::path(QS_SOURCE_DIR) / "refinement/pcr_reader/tests/data/search_sa.pcr");
  Replace(search, "\n   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n",
          "\n  -1   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0\n");
  std::ofstream(dir / "search.pcr", std::ios::binary) << search;
  fs::copy_file(dir / "pbso4.spr", dir / "search.spr");
  EXPECT_NE(qd2k_job::Run(dir, "search neutron_res.dat"), 0);
  std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find("Reading intensity file of pattern"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("profile intensity file"), std::string::npos) << screen;
  const std::string spr = Bytes(dir / "pbso4.spr");
  std::ofstream(dir / "search.spr", std::ios::binary) << spr.substr(0, spr.size() / 2);
  EXPECT_NE(qd2k_job::Run(dir, "search neutron_res.dat"), 0);
  screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(" Error reading the profile intensity file: search.spr"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Reading intensity file of pattern"), std::string::npos) << screen;
}

}  // namespace
