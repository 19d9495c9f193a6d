// The micro-structure file: an isotropic sample of known crystallite size
// and strain read back from its widths, the resolution-limited, unbroadened,
// satellite and time-of-flight lines with the averages' blocks; the size
// and strain direction files against numpy's evaluation of their models;
// the diagram grids in their three layouts.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/records/records.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

constexpr double Pi = 3.14159265358979;
constexpr float Lambda = 1.54056f;

int32_t Word(int32_t ph, int32_t h, int32_t k, int32_t l) {
  return (1 << 27) * ph + (1 << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
}

float Field(const std::string& line, std::size_t from, std::size_t width) {
  return std::stof(line.substr(from, width));
}

class Mic_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Phase_Name = "Ceria";
    vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, qd::Phase(1).Cell);
    qd::Phase_Pat(1, 1) = {};
    qd::Phase_Pat(1, 1).Npr = 7;
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Cell_Constants = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
    for (int32_t s = 1; s <= qd::Phase_Slots; ++s) {
      qd::Phase_Value(1, s, 1) = 0.0f;
      qd::Phase_Param_No(1, s, 1) = 0;
    }
    const float cell[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
    for (int32_t s = 0; s < 6; ++s) qd::Phase_Value(1, 6 + s, 1) = cell[s];
    qd::Pcr_Pat(1).IRESO = 1;
    qd::Pattern(1).Lambda1 = Lambda;
    qd::console::Date_Time_Line = "    Date: 19/12/2026  Time: 22:30:00.000";
  }

  // Reflection r at 2theta with the refined widths hg, hl over the
  // instrumental ones (variance ggi, Lorentzian cci).
  static void Reflection(int32_t r, int32_t h, int32_t k, int32_t l, float tt, float hg, float hl, float ggi,
                         float cci) {
    qd::Arr.IREFS(r, 1) = Word(1, h, k, l);
    qd::Arr.IHKL(r, 1) = 0;
    qd::Arr.REFS(r, 2, 1) = tt;
    qd::Arr.REFS(r, 4, 1) = Lambda / (2.0f * std::sin(tt / 2.0f * 3.1415927f / 180.0f));
    qd::Arr.HALFG(r, 1) = hg;
    qd::Arr.HALFL(r, 1) = hl;
    qd::Arr.GGI(r, 1) = ggi;
    qd::Arr.CCI(r, 1) = cci;
    qd::Arr.SPEC_REF(r, 1) = false;
    float h_tot = 0.0f, eta = 0.0f;
    qd::peak_shapes::Calc_FWHM_Eta(hg, hl, h_tot, eta);
    qd::Arr.REFS(r, 1, 1) = h_tot;
    qd::Arr.GAM(r, 1) = eta;
  }

  // The micro-structure file of the first n reflections.
  static std::vector<std::string> Mic_File(int32_t n) {
    EXPECT_TRUE(fo::Open_Mic_File(1, 1));
    for (int32_t r = 1; r <= n; ++r) fo::Mic_Reflection(1, r, 100.0f * r, 99.0f * r);
    EXPECT_TRUE(fo::Close_Mic_File(1, 1));
    return Lines(Bytes("job1.mic"));
  }
};

// A sample of 500 A crystallites (Lorentzian size broadening) and a maximum
// strain of 10e-4 (Gaussian strain broadening): the Lorentzian FWHM in
// 2theta of a size D is (2/pi) lambda/(D cos theta), so Y = 360 lambda/(pi^2
// D) degrees; the Gaussian integral breadth of a maximum strain e is
// 4 e tan theta, so sqrt(U) = 4 e (180/pi) / (sqrt(pi/ln 2)/2).
TEST_F(Mic_Test, KnownSizeAndStrainFromWidths) {
  const double size = 500.0, strain = 10.0e-4;
  const float y = static_cast<float>(360.0 * Lambda / (Pi * Pi * size));
  const float root_u = static_cast<float>(4.0 * strain * 180.0 / Pi / (0.5 * std::sqrt(Pi / std::log(2.0))));
  qd::Phase_Value(1, 16, 1) = y;
  qd::Phase_Value(1, 3, 1) = root_u * root_u;
  const float angles[] = {20.0f, 47.5f, 88.0f, 131.0f};
  for (int32_t r = 1; r <= 4; ++r) {
    const float tt = angles[r - 1], th = tt / 2.0f * 3.1415927f / 180.0f;
    const float ggi = 0.002f + 0.001f * std::tan(th) * std::tan(th), cci = 0.01f * std::tan(th);
    const float hgs = root_u * std::tan(th);
    Reflection(r, r, 1, 0, tt, std::sqrt(ggi + hgs * hgs), cci + y / std::cos(th), ggi, cci);
  }
  const std::vector<std::string> l = Mic_File(4);
  ASSERT_EQ(l.size(), 51u + 4u + 3u);
  for (int32_t r = 1; r <= 4; ++r) {
    const std::string& line = l[static_cast<std::size_t>(50 + r)];
    EXPECT_NEAR(Field(line, 90, 10), size, 1.0e-4 * size) << line;
    EXPECT_NEAR(Field(line, 100, 10), 10.0, 1.0e-4 * 10.0) << line;
    EXPECT_EQ(line.substr(110, 18), "     " + std::to_string(r) + "     1     0") << line;
    EXPECT_NEAR(Field(line, 120 + 10, 8), angles[r - 1], 1.0e-4) << line;
  }
  EXPECT_EQ(l[55], "");
  EXPECT_EQ(l[56], "  Average apparent size   and standard deviation (anisotropy):    500.00 (     0.00)");
  EXPECT_EQ(l[57], "  Average maximum strain and standard deviation (anisotropy):   10.0000 (   0.0000)");
}

TEST_F(Mic_Test, HeaderLines) {
  const std::vector<std::string> l = Mic_File(0);
  ASSERT_EQ(l.size(), 51u + 10u);
  EXPECT_EQ(l[0], "!  MICRO-STRUCTURAL ANALYSIS FROM QUANDREL (still under development!)");
  EXPECT_EQ(l[1], "!  " + std::string(66, '='));
  EXPECT_EQ(l[2], "!  Pattern No:  1 Phase No:   1 Ceria                         ");
  EXPECT_EQ(l[3], "!  Code of PCR-file: job" + std::string(509, ' '));
  EXPECT_EQ(l[4].substr(0, 61), "!  Date and Time   :     Date: 19/12/2026  Time: 22:30:00.000");
  EXPECT_EQ(l[4].size(), 91u);
  EXPECT_EQ(l[7],
            "!  In some cases the comment \"<- Resolution limited\" appears, this means that the "
            "reflection is not broadened");
  EXPECT_EQ(l[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  EXPECT_EQ(l[26],
            "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ");
  EXPECT_EQ(l[50].substr(0, 30), "!    s=1/d     HGo       HGi  ");
  // No reflection: both averages explain themselves.
  EXPECT_EQ(l[52], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(l[57], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(l[60], "                    (3) The resolution function is not properly given");
}

// Lines that give no average: a peak narrower than the resolution, a peak
// exactly as wide as the resolution (HG^2 = HL = 0: no sample profile, no
// division by zero), a satellite, and the same on a time-of-flight pattern
// and with another profile function.
TEST_F(Mic_Test, LinesWithoutAverages) {
  Reflection(1, 1, 1, 1, 30.0f, 0.05f, 0.01f, 0.0025f, 0.02f);  // HL < 0
  Reflection(2, 2, 0, 0, 40.0f, 0.05f, 0.02f, 0.0025f, 0.02f);  // HG^2 = HL = 0
  Reflection(3, 1, 0, 0, 50.0f, 0.06f, 0.03f, 0.0025f, 0.02f);  // broadened, no sample parameter
  qd::Phase(1).Nvk = 1;
  qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.25f};
  qd::Arr.IHKL(3, 1) = 1;
  std::vector<std::string> l = Mic_File(3);
  ASSERT_EQ(l.size(), 51u + 3u + 10u);
  EXPECT_EQ(l[51].substr(56), "     1     1     1     0 <- Resolution limited") << l[51];
  EXPECT_EQ(l[51].substr(0, 16), "  0.3360  0.0500");
  EXPECT_EQ(l[52].find("nan"), std::string::npos) << l[52];
  EXPECT_EQ(l[52].substr(90, 20), "  99999.00    0.0000") << l[52];
  EXPECT_EQ(l[53].substr(110, 18), "  1.50  0.00  0.25") << l[53];
  EXPECT_EQ(l[53].substr(90, 20), "  99999.00    0.0000") << l[53];
  EXPECT_EQ(l[55], "  Average apparent size cannot be calculated (no size broadening)! ");
  // Another profile function: no averages at all.
  qd::Phase_Pat(1, 1).Npr = 5;
  EXPECT_EQ(Mic_File(3).size(), 51u + 3u);
  // Time of flight: one notice line, and only the resolution-limited line.
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Phase_Pat(1, 1).Npr = 9;
  qd::Irf(1).Sigma = {0.0f, 0.0f, 1.0f};  // sigma^2 of the resolution 1: HGi = 2.35482
  qd::Irf(1).Gamma = {0.0f, 0.0f, 0.5f};
  qd::Arr.HALFG(1, 1) = 0.5f;  // narrower than the resolution
  qd::Arr.HALFG(2, 1) = 4.0f;
  qd::Arr.HALFL(2, 1) = 2.0f;
  l = Mic_File(2);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "!   Microstructural analysis not available at present for T.O.F.");
  EXPECT_NE(l[1].find("<- Resolution limited"), std::string::npos) << l[1];
}

// A sample of 500 A crystallites without strain whose U refined a little
// below zero: every sample Gaussian width HG^2 is negative, the lines are
// resolution limited, and the file says that the strain is negative and the
// size left out (a U of zero marks none, as above).
TEST_F(Mic_Test, NegativeStrainIsSaidToLeaveTheSizeOut) {
  const float y = static_cast<float>(360.0 * Lambda / (Pi * Pi * 500.0)), u = -0.00029f;
  qd::Phase_Value(1, 16, 1) = y;
  qd::Phase_Value(1, 3, 1) = u;
  const float angles[] = {28.3f, 47.0f, 87.4f};
  for (int32_t r = 1; r <= 3; ++r) {
    const float th = angles[r - 1] / 2.0f * 3.1415927f / 180.0f;
    const float ggi = 0.002f + 0.001f * std::tan(th) * std::tan(th);
    Reflection(r, r, r, 0, angles[r - 1], std::sqrt(ggi + u * std::tan(th) * std::tan(th)), y / std::cos(th),
               ggi, 0.0f);
  }
  const std::vector<std::string> l = Mic_File(3);
  ASSERT_EQ(l.size(), 51u + 3u + 4u + 10u);
  for (std::size_t i = 51; i < 54; ++i)
    EXPECT_NE(l[i].find("<- Resolution limited"), std::string::npos) << l[i];
  EXPECT_EQ(l[54], "");
  EXPECT_EQ(l[55], "  The refined Gaussian strain U of the phase is negative (U = -0.2900E-03):");
  EXPECT_EQ(l[56], "  the sample Gaussian width HG^2 = HGo^2 - HGi^2 is negative for    3 reflections,");
  EXPECT_EQ(l[57],
            "  marked \"<- Resolution limited\" above: their apparent size is left out of the average.");
  EXPECT_EQ(l[59], "  Average apparent size cannot be calculated (no size broadening)! ");
}

// ------------------------------------------------------------ direction files

struct Expected_Row {
  int t, p;
  double value, sigma;
};

struct Direction_Fixture {
  std::vector<float> size, strain;
  std::vector<Expected_Row> siz, str;
};

Direction_Fixture Read_Direction_Fixture() {
  Direction_Fixture f;
  std::ifstream in(Data_Path("size_strain_directions.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "size" || kind == "strain") {
      for (float v; s >> v;) (kind == "size" ? f.size : f.strain).push_back(v);
    } else if (kind == "siz" || kind == "str") {
      Expected_Row r{};
      s >> r.t >> r.p >> r.value >> r.sigma;
      (kind == "siz" ? f.siz : f.str).push_back(r);
    }
  }
  return f;
}

class Direction_Test : public Mic_Test {
 protected:
  int32_t next_code = 0;
  // Slot s of phase 1 with its value and, when sigma > 0, a refinement code.
  void Param(int32_t slot, float value, float sigma) {
    qd::Phase_Value(1, slot, 1) = value;
    if (sigma <= 0.0f) return;
    qd::Phase_Param_No(1, slot, 1) = ++next_code;
    qd::Arr.SVALX(next_code) = sigma;
    qd::Arr.NAMPAR(next_code) = "Par_" + std::to_string(slot);
  }

  // The rows of a direction file after its rule, by theta and phi.
  static void Check_Rows(const std::string& file, const std::vector<Expected_Row>& expected) {
    const std::vector<std::string> l = Lines(Bytes(file));
    std::size_t rule = 0;
    while (rule < l.size() && l[rule] != " " + std::string(92, '-')) ++rule;
    ASSERT_EQ(l.size(), rule + 1 + 91 * 361) << file;
    ASSERT_FALSE(expected.empty());
    for (const Expected_Row& e : expected) {
      const std::string& line = l[rule + 1 + static_cast<std::size_t>(e.t * 361 + e.p)];
      EXPECT_EQ(Field(line, 0, 8), static_cast<float>(e.t)) << line;
      EXPECT_EQ(Field(line, 8, 8), static_cast<float>(e.p)) << line;
      EXPECT_NEAR(Field(line, 16, 10), e.value, 2.0e-5 * std::fabs(e.value) + 1.0e-4) << file << ": " << line;
      EXPECT_NEAR(Field(line, 26, 10), e.sigma, 2.0e-4 * std::fabs(e.sigma) + 1.0e-4) << file << ": " << line;
    }
  }
};

TEST_F(Direction_Test, SizeFileAgainstNumpy) {
  const Direction_Fixture f = Read_Direction_Fixture();
  ASSERT_EQ(f.size.size(), 16u);
  qd::Phase(1).Str = 2;  // the quadratic size form
  Param(34, f.size[0], f.size[1]);
  Param(16, f.size[2], f.size[3]);
  for (int32_t i = 0; i < 6; ++i) Param(51 + i, f.size[4 + i], f.size[10 + i]);
  fo::Direction_Grid grid{};
  ASSERT_TRUE(fo::Write_Size_File(1, 1, &grid));
  Check_Rows("job_size_1.siz", f.siz);
  const std::vector<std::string> l = Lines(Bytes("job_size_1.siz"));
  EXPECT_EQ(l[0], "  FILE containing size/correlation length (Angstroms) along any direction in space");
  EXPECT_EQ(l[4], "    5.0000    6.0000    7.0000   90.0000   90.0000   90.0000");
  EXPECT_EQ(l[6], "        Isotropic   Gaussian size parameter:   0.002500   +/-  0.000400");
  EXPECT_EQ(l[9], "             P( 1)  :     0.004000   +/-    0.000300    Par_51              ");
  EXPECT_EQ(l[13], "             P( 5)  :     0.000000   +/-    0.000000" + std::string(24, ' '));
  EXPECT_EQ(l[21], "     " + std::string("      0.000000      6.000000      0.000000"));
  // The diagram files beside it.
  for (const char* ext : {".bin", ".vts", ".ggrid"})
    EXPECT_TRUE(records::File_Exists(std::string("job_size_1") + ext)) << ext;
  // A negative Gaussian size parameter gives the width of its absolute
  // value, as the per-reflection analysis takes it.
  qd::Phase_Value(1, 34, 1) = -f.size[0];
  fo::Direction_Grid negative{};
  ASSERT_TRUE(fo::Write_Size_File(1, 1, &negative));
  EXPECT_EQ(negative, grid);
}

TEST_F(Direction_Test, StrainFileAgainstNumpy) {
  const Direction_Fixture f = Read_Direction_Fixture();
  ASSERT_EQ(f.strain.size(), 18u);
  qd::Phase(1).Str = 1;
  qd::Phase(1).Strain_Model = 3;  // the orthorhombic quartic form
  Param(3, f.strain[0], f.strain[1]);
  Param(15, f.strain[2], f.strain[3]);
  Param(33, f.strain[4], f.strain[5]);
  for (int32_t i = 0; i < 6; ++i) Param(18 + i, f.strain[6 + i], f.strain[12 + i]);
  ASSERT_TRUE(fo::Write_Strain_File(1, 1));
  Check_Rows("job_strain_1.str", f.str);
  const std::vector<std::string> l = Lines(Bytes("job_strain_1.str"));
  EXPECT_EQ(l[1], "  " + std::string(51, '-'));
  EXPECT_EQ(l[8], "    Anisotropic mixing parameter Xi:   0.300000   +/-  0.050000");
  // Another abscissa: every strain is 0, the grid left as it is.
  qd::Pcr_Pat(1).IXUNIT = 2;
  fo::Direction_Grid grid{};
  grid[3][4] = 1.0f;
  ASSERT_TRUE(fo::Write_Strain_File(1, 1, &grid));
  for (const auto& row : grid)
    for (float v : row) ASSERT_EQ(v, 0.0f);
}

// An isotropic size: the same size in every direction, a sphere of radius
// 1/1.05 in the diagram (the corners of the box outside, the centre in).
TEST_F(Direction_Test, IsotropicSizeIsASphere) {
  Param(16, 0.02f, 0.0f);
  fo::Direction_Grid grid{};
  ASSERT_TRUE(fo::Write_Size_File(1, 1, &grid));
  for (const auto& row : grid)
    for (float v : row) ASSERT_EQ(v, grid[0][0]);
  fo::Direction_Grid unit{};
  for (auto& row : unit) row.fill(1.0f / 1.05f);
  const std::vector<float> rho = fo::Anisotropy_Grid(unit);
  auto at = [&](int i, int j, int m) { return rho[static_cast<std::size_t>(i + 61 * (j + 61 * m))]; };
  EXPECT_EQ(at(30, 30, 30), 20.0f);
  EXPECT_EQ(at(0, 0, 0), 0.0f);
  EXPECT_EQ(at(60, 60, 60), 0.0f);
  EXPECT_EQ(at(30, 30, 58), 20.0f);  // r = 0.933
  EXPECT_EQ(at(30, 30, 59), 0.0f);   // r = 0.967
  EXPECT_EQ(at(30, 59, 30), 0.0f);
  EXPECT_EQ(fo::Direction_File_Stem(12, "strain"), "job_strain_12");
}

}  // namespace

// ---------------------------------------------------------------- diagrams

namespace grid_files {

float R32(const std::string& b, std::size_t at) {
  float v = 0.0f;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int32_t I32(const std::string& b, std::size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace grid_files

// The table of tools/final_output/anisotropy_grid.py: numpy's inside test
// per layer, then the three files of the diagram in their layouts.
TEST_F(Mic_Test, DiagramGridsAgainstNumpy) {
  using namespace grid_files;
  fo::Direction_Grid v{};
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) {
      const float st = static_cast<float>(std::sin(t * Pi / 180.0)),
                  ct = static_cast<float>(std::cos(t * Pi / 180.0));
      const float cp = static_cast<float>(std::cos(p * Pi / 180.0));
      v[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = 0.45f + 0.4f * st * st * cp * cp +
                                                                    0.1f * ct;
    }
  const std::vector<float> rho = fo::Anisotropy_Grid(v);
  ASSERT_EQ(rho.size(), 61u * 61u * 61u);
  std::ifstream in(Data_Path("anisotropy_grid.txt"));
  int layers = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int m = 0;
    long count = 0, index_sum = 0;
    s >> m >> count >> index_sum;
    long c = 0, sum = 0;
    for (int j = 0; j < 61; ++j)
      for (int i = 0; i < 61; ++i)
        if (rho[static_cast<std::size_t>(i + 61 * (j + 61 * (m - 1)))] == 20.0f) {
          ++c;
          sum += i + 61 * j;
        }
    EXPECT_EQ(c, count) << "layer " << m;
    EXPECT_EQ(sum, index_sum) << "layer " << m;
    ++layers;
  }
  EXPECT_EQ(layers, 61);

  qd::Pcr.Pcr_Title = "Ceria strain";
  ASSERT_TRUE(fo::Write_Anisotropy_Diagram(1, v, "diag", "strain"));
  // The binary map file: title, version, ..., the range block, the grid with
  // the last index fastest.
  const std::string bin = Bytes("diag.bin");
  const std::size_t n = 61u * 61u * 61u, grid = bin.size() - 4 * n;
  ASSERT_GT(bin.size(), 4 * n + 85);
  EXPECT_EQ(bin.substr(0, 85), " Micro-Strain Diagram" + std::string(59, ' ') + "04.06");
  const std::size_t block = grid - 4 * (2 + 3 + 6 + 2 + 3);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(I32(bin, block + 4 * a), 61);
  EXPECT_EQ(R32(bin, block + 12), 0.0f);
  EXPECT_EQ(R32(bin, block + 16), 20.0f);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(R32(bin, block + 20 + 8 * a), 0.0f);
    EXPECT_EQ(R32(bin, block + 24 + 8 * a), 1.0f);
    EXPECT_EQ(R32(bin, block + 44 + 4 * a), 1.0f / 60.0f);
  }
  EXPECT_EQ(R32(bin, block + 56), 5.0f);
  EXPECT_EQ(R32(bin, block + 60), 0.0f);
  std::size_t differ = 0;
  for (int i = 0, at = 0; i < 61; ++i)
    for (int j = 0; j < 61; ++j)
      for (int m = 0; m < 61; ++m, ++at)
        differ += R32(bin, grid + 4 * static_cast<std::size_t>(at)) !=
                  rho[static_cast<std::size_t>(i + 61 * (j + 61 * m))];
  EXPECT_EQ(differ, 0u);
  // The grid file: its head, the dummy cell and the values, first index
  // fastest.
  const std::string gg = Bytes("diag.ggrid");
  ASSERT_EQ(gg.size(), 152 + 4 * n);
  EXPECT_EQ(gg.substr(16, 12), "Ceria strain");
  for (int a = 0; a < 3; ++a) EXPECT_EQ(I32(gg, 112 + 4 * a), 61);
  EXPECT_EQ(I32(gg, 124), static_cast<int32_t>(n));
  EXPECT_EQ(R32(gg, 128), 5.0f);
  EXPECT_EQ(R32(gg, 140), 90.0f);
  differ = 0;
  for (std::size_t k = 0; k < n; ++k) differ += R32(gg, 152 + 4 * k) != rho[k];
  EXPECT_EQ(differ, 0u);
  EXPECT_NE(Bytes("diag.vts").find("WholeExtent=\"0 60 0 60 0 60\""), std::string::npos);
}
