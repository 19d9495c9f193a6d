// The reflection lists of the PbSO4 neutron job: the reflection file in
// the layouts of Hkl 2, -2, 3, 4 and 7 (none for 10) and the reflection
// file of the map programs in those of Fou 1, -1, 3, 4, 6, -6, 7 and 5,
// each record checked against the reflection table of the listing; the
// Hkl 4 file reads back as an integrated-intensity file; the time-of-flight
// example's table and reflection file have their own columns. A profile-matching
// phase beside the crystal phase writes its grouped intensities, and the
// crystal phase's structure-factor phases in the map file stay those of a
// centrosymmetric group.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd/intensities/int_file.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;
using Hkl = std::array<int, 3>;

// A row of the listing's reflection table (profile 5 of a crystal phase).
struct Listed {
  int mult = 0;
  double hw = 0, tt = 0, icalc = 0, iobs = 0, f2 = 0, d = 0;
};

// The rows of the reflection table of phase ph in the listing.
std::map<Hkl, Listed> Table(const std::string& out, int ph = 1) {
  std::map<Hkl, Listed> rows;
  std::istringstream in(out);
  bool phase = false, inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" Pattern#  1 Phase No:", 0) == 0) phase = std::stoi(line.substr(23, 3)) == ph;
    if (line.rfind("   No.  Code     H   K   L  Mult      Hw      ETA/M", 0) == 0) inside = phase;
    if (!inside) continue;
    std::istringstream w(line);
    int no, code;
    Hkl h{};
    Listed r;
    double eta, sigma;
    if (w >> no >> code >> h[0] >> h[1] >> h[2] >> r.mult >> r.hw >> eta >> r.tt >> r.icalc >> r.iobs >>
        sigma >> r.f2 >> r.d)
      rows[h] = r;
    else if (line.find_first_not_of(' ') != std::string::npos && line.find("No.") == std::string::npos)
      inside = false;
  }
  return rows;
}

// The numbers of a record.
std::vector<double> Numbers(const std::string& line) {
  std::istringstream w(line);
  return {std::istream_iterator<double>(w), {}};
}

// The observed over the calculated intensity of a reflection of the table.
double Ratio(const Listed& r) { return r.iobs / r.icalc; }

// A phase angle of a centrosymmetric group at the origin: 0 or 180 degrees.
double Off_Centric(double degrees) {
  return std::min({std::abs(degrees), std::abs(degrees - 180.0), std::abs(degrees - 360.0)});
}

class PbSO4_Reflection_Lists : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-qd2k-refllists-", pcr); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control, int hkl, int fou) const {
    std::string c = control;
    Replace(c, "\n   0   0   1   0   0   0   3   0   0   0   0",
            "\n   0   0   1   0   0   0   3   0" + Field(hkl) + Field(fou) + "   0");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << c;
    return qd2k_job::Run(dir, "pbso4 neutron.dat");
  }
  static std::string Field(int v) {
    std::string s = std::to_string(v);
    return std::string(4 - s.size(), ' ') + s;
  }
};

// The records of a file from line at on, each width columns wide: every
// record's numbers go to check with the table row of its indices. The
// number of records.
template <class Check>
std::size_t Check_Records(const std::vector<std::string>& lines, std::size_t at, std::size_t width,
                          const std::map<Hkl, Listed>& table, Check check) {
  std::size_t records = 0;
  for (; at < lines.size(); ++at, ++records) {
    const std::string& line = lines[at];
    EXPECT_EQ(line.size(), width) << line;
    const std::vector<double> v = Numbers(line);
    const auto it = v.size() < 5 ? table.end()
                                 : table.find({static_cast<int>(v[0]), static_cast<int>(v[1]),
                                               static_cast<int>(v[2])});
    if (it == table.end()) {
      ADD_FAILURE() << "not a reflection of the table: " << line;
      continue;
    }
    check(line, v, it->second);
  }
  return records;
}

// Checks the reflection file of Hkl value hkl against the table.
void Expect_Hkl_File(const fs::path& dir, int hkl, const std::map<Hkl, Listed>& table) {
  SCOPED_TRACE("Hkl " + std::to_string(hkl));
  if (hkl == 10) {
    EXPECT_FALSE(fs::exists(dir / "pbso4.hkl"));
    return;
  }
  const std::vector<std::string> lines = Lines(Bytes(dir / "pbso4.hkl"));
  std::size_t at = 0;
  if (hkl != -2) {
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(">Phase no.:   1 PbSO4           ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("!  SPGR: P n m a;  CELL:      8.4", 0), 0u) << lines[1];
    at = 2;
  }
  const std::map<int, std::vector<std::string>> heads = {
      {2, {"   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"}},
      {-2, {">  h   k   l          Fwhm         F2 "}},
      {3, {"   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"}},
      {4, {"(3i4,2f12.4,i4,3f8.4)", "  1.9090   0   0"}},
      {7, {}}};
  for (const std::string& head : heads.at(hkl)) {
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at++], head);
  }
  const std::map<int, std::size_t> width = {{2, 74}, {-2, 42}, {3, 77}, {4, 40}, {7, 0}};
  auto check = [hkl](const std::string& line, const std::vector<double>& v, const Listed& r) {
    switch (hkl) {
      case 2:
        ASSERT_EQ(v.size(), 9u) << line;
        EXPECT_EQ(v[3], r.mult) << line;
        EXPECT_NEAR(v[4], 0.5 / r.d, 2e-5) << line;
        EXPECT_NEAR(v[5], r.tt, 1e-3) << line;
        EXPECT_NEAR(v[6], r.hw, 1e-5) << line;
        EXPECT_NEAR(v[7], r.f2, 1e-3 + 1e-6 * r.f2) << line;
        EXPECT_GE(v[8], 0.0) << line;
        break;
      case -2:
        EXPECT_NEAR(v[3], r.hw, 1e-6) << line;
        EXPECT_NEAR(v[4], r.f2, 1e-4 + 1e-6 * r.f2) << line;
        break;
      case 3:
        ASSERT_EQ(v.size(), 9u) << line;
        // The group is centrosymmetric at the origin: no imaginary part.
        EXPECT_NEAR(v[5], 0.0, 1e-3) << line;
        EXPECT_NEAR(v[6], r.tt, 1e-3) << line;
        EXPECT_NEAR(v[7], r.icalc, 0.06 + 1e-6 * r.icalc) << line;
        break;
      case 4:
        ASSERT_EQ(v.size(), 6u) << line;
        EXPECT_NEAR(v[3], r.f2, 1e-4 + 1e-6 * r.f2) << line;
        EXPECT_EQ(line.substr(36), "   1") << line;
        break;
    }
  };
  const std::size_t records = Check_Records(lines, at, width.at(hkl), table, check);
  EXPECT_EQ(records, hkl == 7 ? 0u : table.size());
}

// Checks the map file of Fou value fou against the table.
void Expect_Map_File(const fs::path& dir, int fou, const std::map<Hkl, Listed>& table) {
  SCOPED_TRACE("Fou " + std::to_string(fou));
  const std::vector<std::string> lines = Lines(Bytes(dir / "pbso4.fou"));
  std::size_t at = 0;
  if (fou != 7) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " Phase no.:   1 PbSO4" + std::string(25, ' '));
    at = 1;
  }
  const std::map<int, std::size_t> width = {{1, 55}, {-1, 55}, {3, 56}, {4, 48},
                                            {6, 48}, {-6, 48}, {7, 28}, {5, 0}};
  int ratios = 0;
  auto check = [fou, &ratios](const std::string& line, const std::vector<double>& v, const Listed& r) {
    // Amplitude ratios follow the observed over calculated intensities of
    // the table where the decimals of both allow it.
    auto expect_ratio = [&](double fo, double fc) {
      if (r.icalc < 200.0 || fc < 0.3) return;
      EXPECT_NEAR(fo * fo / (fc * fc), Ratio(r), 3e-3 * Ratio(r) + 1e-3) << line;
      ++ratios;
    };
    switch (fou) {
      case 1:
      case -1:
        ASSERT_EQ(v.size(), 7u) << line;
        EXPECT_LT(Off_Centric(v[4] * 57.29578), 0.01) << line;
        expect_ratio(v[5], v[3]);
        EXPECT_GE(v[6], 0.0) << line;
        break;
      case 3:
        ASSERT_EQ(v.size(), 7u) << line;
        EXPECT_NEAR(v[4], 0.0, 1e-3) << line;
        expect_ratio(v[5], std::hypot(v[3], v[4]));
        EXPECT_NEAR(v[6], 0.5 / r.d, 2e-5) << line;
        break;
      case 4:
        ASSERT_EQ(v.size(), 6u) << line;
        expect_ratio(v[3], v[4]);
        EXPECT_LT(Off_Centric(v[5]), 0.01) << line;
        break;
      case 6:
      case -6:
        ASSERT_EQ(v.size(), 6u) << line;
        EXPECT_NEAR(v[4], 0.0, 1e-3) << line;  // Fo sin(phase), or B
        EXPECT_GE(v[5], 0.0) << line;
        break;
      case 7:
        ASSERT_EQ(v.size(), 5u) << line;
        EXPECT_GE(v[3], 0.0) << line;
        EXPECT_GE(v[4], 0.0) << line;
        break;
    }
  };
  const std::size_t records = Check_Records(lines, at, width.at(fou), table, check);
  if (fou == 1 || fou == -1 || fou == 3 || fou == 4) {
    EXPECT_GT(ratios, 30);
  }
  EXPECT_EQ(records, fou == 5 ? 0u : table.size());
}

// A value of Hkl and one of Fou, written by one run.
struct Layouts {
  int hkl, fou;
};
class PbSO4_Reflection_Layouts : public PbSO4_Reflection_Lists,
                                 public ::testing::WithParamInterface<Layouts> {};

TEST_P(PbSO4_Reflection_Layouts, RecordsFollowTheListing) {
  const Layouts c = GetParam();
  ASSERT_EQ(Run(pcr, c.hkl, c.fou), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(Bytes(dir / "qd2k.screen").find("not yet supported"), std::string::npos);
  const std::map<Hkl, Listed> table = Table(Bytes(dir / "pbso4.out"));
  ASSERT_GT(table.size(), 150u);
  if (c.hkl != 0) Expect_Hkl_File(dir, c.hkl, table);
  Expect_Map_File(dir, c.fou, table);
  if (c.hkl != 4) return;
  // The Hkl 4 file is an integrated-intensity file of F^2 for a later run.
  const std::vector<std::string> lines = Lines(Bytes(dir / "pbso4.hkl"));
  qd::intensities::Int_Context ctx;
  ctx.file = "pbso4.hkl";
  qd::intensities::Int_Header h;
  std::vector<qd::intensities::Int_Row> rows;
  const qd::intensities::Int_Result r = qd::intensities::Parse_Int_File(lines, ctx, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(h.format, "(3i4,2f12.4,i4,3f8.4)");
  EXPECT_FLOAT_EQ(h.Lambda, 1.909f);
  EXPECT_EQ(h.Itypdata, 0);
  ASSERT_EQ(rows.size(), table.size());
  for (const qd::intensities::Int_Row& row : rows) {
    const auto it = table.find({row.h, row.k, row.l});
    ASSERT_NE(it, table.end()) << row.line;
    EXPECT_NEAR(row.value, it->second.f2, 1e-4 + 1e-6 * it->second.f2) << row.line;
    EXPECT_GE(row.sigma, 0.0f) << row.line;
    EXPECT_EQ(row.cod, 1) << row.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, PbSO4_Reflection_Layouts,
                         ::testing::Values(Layouts{2, 1}, Layouts{-2, -1}, Layouts{3, 3}, Layouts{4, 4},
                                           Layouts{7, 6}, Layouts{10, -6}, Layouts{0, 7}, Layouts{0, 5}),
                         [](const ::testing::TestParamInfo<Layouts>& i) {
                           auto text = [](int v) {
                             return v < 0 ? "m" + std::to_string(-v) : std::to_string(v);
                           };
                           return "Hkl" + text(i.param.hkl) + "_Fou" + text(i.param.fou);
                         });

// A profile-matching copy of the phase (Jbt 2, Jvi 11, nothing of it
// refined) before the crystal phase: its extracted intensities go to the
// grouped file, whose groups add up to the intensities of its own
// reflection file; the crystal phase's phases in the map file (Fou 4) stay
// 0 or 180 degrees, though the grouped file is written between the two
// phases' passes.
TEST_F(PbSO4_Reflection_Lists, ProfileMatchingPhaseWritesGroupedIntensities) {
  const std::string phase_start =
      "!-------------------------------------------------------------------------------\n"
      "!  Data for PHASE number:   1";
  const std::size_t from = pcr.find(phase_start);
  ASSERT_NE(from, std::string::npos);
  std::string matching = pcr.substr(from);
  Replace(matching, "\nPbSO4\n", "\nPbSO4 extracted\n");
  Replace(matching, "   5   0   0   0   0   0   0          0.0000   0   0",
          "   0   0   0   2   0   0   0          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n"
          "  11   0   0   0   0   0   0");
  const std::size_t atoms = matching.find("!Atom   Typ"), profile = matching.find("!-------> Profile");
  ASSERT_TRUE(atoms != std::string::npos && profile != std::string::npos);
  matching.erase(atoms, profile - atoms);
  Replace(matching, "   241.00000   251.000", "     0.00000     0.000");
  Replace(matching, "    261.000    271.000    281.000", "      0.000      0.000      0.000");
  Replace(matching, "  291.00000  301.00000  311.00000", "    0.00000    0.00000    0.00000");
  std::string control = pcr.substr(0, from) + matching + pcr.substr(from);
  Replace(control, "!Nph Dum Ias Nre Cry Opt Aut\n   1", "!Nph Dum Ias Nre Cry Opt Aut\n   2");
  ASSERT_EQ(Run(control, 0, 4), 0) << Bytes(dir / "qd2k.screen");

  // The phase's own reflection file: the extracted intensity of each
  // code-1 reflection after h, k, l and the multiplicity.
  double own = 0.0;
  std::size_t own_records = 0;
  for (const std::string& line : Lines(Bytes(dir / "pbso41.hkl"))) {
    const std::vector<double> v = Numbers(line);
    if (v.size() != 8 || line.find("Phase") != std::string::npos) continue;
    own += v[4];
    ++own_records;
  }
  ASSERT_GT(own_records, 150u);
  EXPECT_EQ(own_records, Table(Bytes(dir / "pbso4.out"), 1).size());

  const std::vector<std::string> lines = Lines(Bytes(dir / "pbso41_cltr.int"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("! Phase No:   1 PbSO4 extracted", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Overlapped reflections re-grouped  -> Obs = j LP F^2"), std::string::npos);
  qd::intensities::Int_Context ctx;
  ctx.file = "pbso41_cltr.int";
  ctx.Jtyp = 1;
  qd::intensities::Int_Header h;
  std::vector<qd::intensities::Int_Row> rows;
  const qd::intensities::Int_Result r = qd::intensities::Parse_Int_File(lines, ctx, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(rows.size(), own_records);
  double grouped = 0.0;
  int members = 0;
  for (const qd::intensities::Int_Row& row : rows) {
    if (row.value < 0.0f)
      ++members;
    else
      grouped += row.value;
  }
  EXPECT_GT(members, 0);  // some peaks of PbSO4 overlap
  EXPECT_NEAR(grouped, own, 1e-4 * own);

  // The map file: the extracted phase's block, then the crystal phase's.
  const std::vector<std::string> fou = Lines(Bytes(dir / "pbso4.fou"));
  const auto second = std::find_if(fou.begin(), fou.end(),
                                   [](const std::string& l) { return l.rfind(" Phase no.:   2", 0) == 0; });
  ASSERT_NE(second, fou.end());
  std::size_t crystal = 0;
  for (auto it = second + 1; it != fou.end(); ++it, ++crystal) {
    const std::vector<double> v = Numbers(*it);
    ASSERT_EQ(v.size(), 6u) << *it;
    EXPECT_LT(Off_Centric(v[5]), 0.01) << *it;
  }
  EXPECT_EQ(crystal, Table(Bytes(dir / "pbso4.out"), 2).size());
}

// The time-of-flight example with Hkl 1: the listing table of profile 9
// has the time-of-flight columns (the exponential coefficients in place of
// CORR), and the reflection file its time-of-flight records with the
// intensities of the table.
TEST_F(PbSO4_Reflection_Lists, TimeOfFlightTableAndReflectionFile) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  for (const char* f : {"tof.dat", "pbso4_tof.irf"}) fs::copy_file(example / f, dir / f);
  std::string control = Bytes(example / "pbso4_tof.pcr");
  Replace(control, "\n   0   0   1   0   0   0   3  10   0   0   0",
          "\n   0   0   1   0   0   0   3  10   1   0   0");
  std::ofstream(dir / "pbso4_tof.pcr", std::ios::binary) << control;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4_tof tof.dat"), 0) << Bytes(dir / "qd2k.screen");
  // The table: No. Code H K L Mult Hw TOF Icalc Iobs Sigma HwG HwL ETA d
  // alpha beta.
  std::map<Hkl, std::vector<double>> listed;
  bool inside = false;
  for (const std::string& line : Lines(Bytes(dir / "pbso4_tof.out"))) {
    if (line.rfind(
            "   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc       Iobs      Sigma    HwG",
            0) == 0) {
      EXPECT_EQ(line.substr(line.size() - 35), "d-hkl  TOF_alpha  TOF_beta     CORR") << line;
      inside = true;
      continue;
    }
    const std::vector<double> v = Numbers(line);
    if (inside && v.size() == 17)
      listed[{static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4])}] = v;
  }
  ASSERT_GT(listed.size(), 100u);
  const std::vector<std::string> hkl = Lines(Bytes(dir / "pbso4_tof.hkl"));
  ASSERT_GT(hkl.size(), 4u);
  EXPECT_EQ(hkl[2], " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
  EXPECT_EQ(hkl.back(), "        ");
  std::size_t records = 0;
  for (std::size_t i = 3; i + 1 < hkl.size(); ++i, ++records) {
    // Read by columns: an intensity of a million fills its F9.1 field.
    const std::string& line = hkl[i];
    ASSERT_EQ(line.size(), 78u) << line;
    auto field = [&](std::size_t from, std::size_t width) { return std::stod(line.substr(from, width)); };
    const Hkl h{static_cast<int>(field(3, 4)), static_cast<int>(field(7, 4)), static_cast<int>(field(11, 4))};
    const auto it = listed.find(h);
    ASSERT_NE(it, listed.end()) << line;
    EXPECT_NEAR(field(21, 10), it->second[14], 1e-6) << line;  // d
    EXPECT_NEAR(field(51, 9), it->second[9], 0.051) << line;   // Iobs
    EXPECT_NEAR(field(60, 9), it->second[8], 0.051) << line;   // Icalc
  }
  EXPECT_EQ(records, listed.size());
}

}  // namespace
