// Laue data: the reflection files stored in the rows of the pattern, the
// unique reflections and the link of each observation to one, the
// wavelength histogram, and the fixed spectrum file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "laue_fixture.hpp"

namespace {

using namespace laue_test;
using namespace qd::intensities;

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Every observation of the two files in its row, set after set downwards;
// the forbidden ones and those outside the band with code 0; each
// observation linked to the unique reflection that cctbx's map_to_asu gives
// it, one unique reflection per asu index; the histogram as numpy bins it.
TEST_F(Laue_Run, ObservationsReachTheirRowsAndUniqueReflections) {
  const Expected e = Read_Expected();
  ASSERT_GT(e.rows.size(), 90u);
  testing::internal::CaptureStdout();
  Read_And_Assign();
  records::Flush_All();
  const std::string screen = testing::internal::GetCapturedStdout();
  const Int_Phase_Data& d = Int_Data(1, 1);
  ASSERT_EQ(d.NREF, static_cast<int32_t>(e.rows.size()));
  int32_t first = 0, last = 0;
  Laue_Rows(1, 1, first, last);
  EXPECT_EQ(last, Dim.MaxREFLX);
  std::map<std::array<int32_t, 3>, int32_t> kr_of_asu;
  std::map<int32_t, std::array<int32_t, 3>> asu_of_kr;
  int32_t observed = 0, unlinked = 0;
  for (std::size_t i = 0; i < e.rows.size(); ++i) {
    const Expected_Row& x = e.rows[i];
    const int32_t n = Dim.MaxREFLX - static_cast<int32_t>(i);
    const int32_t v = std::abs(Arr.IREFS(n, 1));
    SCOPED_TRACE("row " + std::to_string(n));
    EXPECT_EQ((v / 65536) % 256 - 128, x.h);
    EXPECT_EQ((v / 256) % 256 - 128, x.k);
    EXPECT_EQ(v % 256 - 128, x.l);
    EXPECT_EQ(Arr.IWW(n, 1), x.set);
    EXPECT_EQ(Arr.ICOD(n, 1), x.icod);
    EXPECT_NEAR(Arr.REFS(n, 3, 1), x.base, 2e-5 * x.base);
    if (Arr.FOBS(n, 1) >= 2.0f * Arr.SIGM(n, 1) && x.icod != 0) ++observed;
    const int32_t kr = Laue_KR(n, 1);
    if (kr == 0) {  // forbidden reflections are no unique reflection
      EXPECT_EQ(x.icod, 0);
      ++unlinked;
      continue;
    }
    const auto [a, fresh_a] = kr_of_asu.emplace(x.asu, kr);
    EXPECT_EQ(a->second, kr) << "one asu index, two unique reflections";
    const auto [b, fresh_b] = asu_of_kr.emplace(kr, x.asu);
    EXPECT_EQ(b->second, x.asu) << "one unique reflection, two asu indices";
    EXPECT_TRUE(Laue_Uniq(1).Used[static_cast<std::size_t>(kr - 1)]);
  }
  EXPECT_EQ(unlinked, 2);
  EXPECT_EQ(d.Nobserv, observed);
  EXPECT_EQ(Laue_Uniq(1).Count(), e.unique);
  // The unique reflections no observation measures, whatever the number of
  // observations of the others.
  char missing[64];
  std::snprintf(missing, sizeof missing, " => Non measured reflections: %5d",
                e.unique - static_cast<int32_t>(asu_of_kr.size()));
  EXPECT_NE(screen.find(missing), std::string::npos) << screen;
  EXPECT_EQ(Laue_Phase_Count(), 1);
  const std::array<int32_t, 100>& h = Wavelength_Histogram(1);
  ASSERT_EQ(e.hist.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(h[i], e.hist[i]) << "bin " << i + 1;
  records::Close_All();
  const std::vector<std::string> file = Lines_Of("exp_wavelength_histogram.dat");
  ASSERT_EQ(file.size(), 11u);
  EXPECT_EQ(file[0].substr(0, 36), "     0.80000     0.01212     2.00000");
  std::istringstream first_line(file[1]);
  int32_t c = 0;
  first_line >> c;
  EXPECT_EQ(c, e.hist[0]);
}

// The rules of single rows: the sigma stored as read, d equal to dmin kept and
// below it passed over, a wavelength at the band's ends inside, a plain
// file's rows all with the calling phase.
TEST_F(Laue_Run, RowRules) {
  const std::string path = fixture::Scratch_Dir() + "/rules.hkl";
  {
    std::ofstream out(path);
    out << "title\n"
        << "! comment\n"
        << "  1 2 3  100.0 4.0  0 1.5 0 10.0 0.8 0 0\n"
        << "  2 0 2  100.0 5.0  0 1.2 0 10.0 2.0 0 0\n"
        << "  1 1 1  100.0 5.0  0 1.1999 0 10.0 1.0 0 0\n"
        << "  0 0 0\n"
        << "  3 3 3  100.0 5.0  0 1.5 0 10.0 1.0 0 0\n";
  }
  Pattern(1).N_Sets = 1;
  Pattern(1).Int_File_Names = {path};
  Phase_Pat(1, 1).Dlim = 1.2f;
  intensities::Read_Laue_Intensities(1, 1);
  ASSERT_EQ(Int_Data(1, 1).NREF, 2);
  const int32_t top = Dim.MaxREFLX;
  EXPECT_FLOAT_EQ(Arr.SIGM(top, 1), 4.0f);
  EXPECT_EQ(Arr.ICOD(top, 1), 1);
  EXPECT_EQ(Arr.ICOD(top - 1, 1), 1);
  EXPECT_EQ(Arr.Code_ph(top, 1) + 1, 1);
  EXPECT_FLOAT_EQ(Arr.REFS(top - 1, 4, 1), 0.5f / 1.2f);
  EXPECT_FLOAT_EQ(Arr.BETI(top, 1), 10.0f);
  // A second phase of the pattern finds the files read and gets no rows.
  Pcr.NPHASE = 2;
  Set_PbSO4(2);
  Phase_Pat(2, 1) = Phase_Pat(1, 1);
  intensities::Read_Laue_Intensities(1, 2);
  EXPECT_EQ(Int_Data(2, 1).NREF, 0);
}

// With the multiphase option each observation goes to the phase of its
// code (2.7 is phase 2), and a code of no Laue phase stops the read naming
// the file and line.
TEST_F(Laue_Run, MultiphaseCodesChooseThePhase) {
  const std::string path = fixture::Scratch_Dir() + "/multi.hkl";
  auto write = [&](const std::string& third) {
    std::ofstream out(path);
    out << "title\n"
        << "  1 2 3  100.0 5.0  0 1.5 0 10.0 0.9 0 0 1\n"
        << "  2 0 2  200.0 5.0  0 1.2 0 10.0 1.0 0 0 2.7\n"
        << third << "\n";
  };
  write("  1 1 1  300.0 5.0  0 1.3 0 10.0 1.1 0 0 1");
  Pcr.NPHASE = 2;
  Set_PbSO4(2);
  Phase_Pat(2, 1) = Phase_Pat(1, 1);
  Pattern(1).N_Sets = 1;
  Pattern(1).Int_File_Names = {path};
  Pattern(1).Multiphase = true;
  intensities::Read_Laue_Intensities(1, 1);
  intensities::Read_Laue_Intensities(1, 2);
  ASSERT_EQ(Int_Data(1, 1).NREF, 2);
  ASSERT_EQ(Int_Data(2, 1).NREF, 1);
  int32_t first = 0, last = 0;
  Laue_Rows(2, 1, first, last);
  ASSERT_EQ(first, last);
  EXPECT_FLOAT_EQ(Arr.FOBS(first, 1), 200.0f);
  EXPECT_EQ(Arr.Code_ph(first, 1) + 1, 2);
  EXPECT_EQ(Arr.IREFS(first, 1) >> 27, 2);

  write("  1 1 1  300.0 5.0  0 1.3 0 10.0 1.1 0 0 3");
  Reset_Laue_State();
  Messages.clear();
  EXPECT_TRUE(Stops([] { intensities::Read_Laue_Intensities(1, 1); }));
  EXPECT_NE(All_Messages().find("multi.hkl, line 4"), std::string::npos) << All_Messages();
}

// Bad lines and files stop naming what is wrong.
TEST_F(Laue_Run, BadInputNamesFileAndLine) {
  struct Case {
    const char* line;
    const char* says;
    int refused_at = 5;
  } cases[] = {{"  200 0 1  10 1 0 1.0 0 0 1.0 0 0", "within -128..127"},
               {"  1 0 1  10 1 0 0.0 0 0 1.0 0 0", "d-spacing"},
               {"  1 0 1  10 1 0 1.0 0 0 -1.0 0 0", "wavelength"},
               {"  1 0 1  10 -0.5 0 1.0 0 0 1.0 0 0", "the sigma of reflection 1 0 1 is -0.5"},
               {"  1 0 1  10 0 0 1.0 0 0 1.0 0 0", "the sigma of reflection 1 0 1 is 0: a standard"}};
  for (const Case& c : cases) {
    std::vector<Laue_Row> rows;
    const std::vector<std::string> lines{"title", "  1 1 1  10 1 0 1.0 0 0 1.0 0 0", c.line};
    const Laue_Parse_Result r = Parse_Laue_File(lines, 0, false, "x.hkl", rows);
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_NE(r.message.find("x.hkl, line 3"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
  // A vector number beyond the phase's vectors; a reflection written
  // wrongly (a word, a decimal comma, a value too many) is refused with its
  // line and field, never the end of the data, which closing text is.
  std::vector<Laue_Row> rows;
  EXPECT_FALSE(Parse_Laue_File({{"t", "1 0 1 2  10 1 0 1.0 0 0 1.0 0 0"}}, 1, false, "k.hkl", rows).ok);
  const std::string first = "1 0 1  10 1 0 1.0 0 0 1.0 0 0";
  for (const std::string bad :
       {"1 0 x", "1 1 1  10 1 0 1.0 0 0 1,5 0 0", "1 1 1  10 1 0 1.0 0 0 1.0 0 0 7"}) {
    const Laue_Parse_Result r = Parse_Laue_File({{"t", first, bad}}, 0, false, "k.hkl", rows);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_NE(r.message.find("k.hkl, line 3"), std::string::npos) << r.message;
  }
  EXPECT_TRUE(Parse_Laue_File({{"t", first, "end of the data"}}, 0, false, "k.hkl", rows).ok);
  EXPECT_EQ(rows.size(), 1u);

  Pattern(1).Int_File_Names = {fixture::Scratch_Dir() + "/missing.hkl"};
  Pattern(1).N_Sets = 1;
  EXPECT_TRUE(Stops([] { intensities::Read_Laue_Intensities(1, 1); }));
  EXPECT_NE(All_Messages().find("missing.hkl"), std::string::npos);
}

// The fixed spectrum file: its title, XY, comment and blank lines are
// passed over and every pair is kept.
TEST(Laue_Histogram_File, KeepsEveryPair) {
  std::string refusal = "unset";
  const Flux_Histogram h = Parse_Flux_Histogram(Lines_Of(Data("flux_histogram.dat")), "flux.dat", refusal);
  EXPECT_EQ(refusal, "");
  ASSERT_EQ(h.lambda.size(), 37u);
  EXPECT_FLOAT_EQ(h.lambda.front(), 0.6f);
  EXPECT_FLOAT_EQ(h.lambda.back(), 2.4f);
  EXPECT_NEAR(h.flux[12], 1.0 + 0.8 * std::exp(-std::pow((0.6 + 12 * 0.05 - 1.2) / 0.5, 2)), 1e-6);
}

// A pair line that does not read as two numbers is refused naming the file,
// the line and the field, never passed over; so is a wavelength below the
// one before it, which the interpolation cannot take.
TEST(Laue_Histogram_File, RefusesALineThatDoesNotRead) {
  const std::vector<std::string> clean = Lines_Of(Data("flux_histogram.dat"));
  ASSERT_EQ(clean[4], "   0.60000     1.189542");
  const struct {
    const char* line;
    const char* says;
    int refused_at = 5;
  } cases[] = {
      {"abc     1.189542", "field 1 of the wavelength and flux, 'abc', is not a number"},
      {"?     1.189542", "field 1 of the wavelength and flux, '?', is not a number"},
      {"nan     1.189542", "field 1 of the wavelength and flux, 'nan', is not a number"},
      {"0x10     1.189542", "field 1 of the wavelength and flux, '0x10', is not a number"},
      {"+-0.60000     1.189542", "field 1 of the wavelength and flux, '+-0.60000', is not a number"},
      {"   0.60000     abc", "field 2 of the wavelength and flux, 'abc', is not a number"},
      {"   0.60000     1e39", "field 2 of the wavelength and flux, '1e39', is not a number"},
      {"1,5     1.189542", "'1,5' is written with a decimal comma"},
      {"   0.60000     1,189542", "'1,189542' is written with a decimal comma"},
      {"   0.60000", "takes 2 values and the line holds fewer"},
      {"   0.70000     1.189542", "the wavelength 0.65000 is below the one before it, 0.7, field 1 of line 5",
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = clean;
    lines[4] = c.line;
    std::string refusal;
    (void)Parse_Flux_Histogram(lines, "flux.dat", refusal);
    EXPECT_NE(refusal.find("flux.dat, line " + std::to_string(c.refused_at) + ": "), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
  }
  // A pair given twice is refused naming both lines; a step (two fluxes at
  // one wavelength) is kept.
  std::vector<std::string> lines = clean;
  lines.insert(lines.begin() + 5, clean[4]);
  std::string refusal;
  (void)Parse_Flux_Histogram(lines, "flux.dat", refusal);
  EXPECT_NE(refusal.find("flux.dat, line 6: the point repeats line 5, a line given twice"), std::string::npos)
      << refusal;
  lines[5] = "   0.60000     1.5";
  EXPECT_EQ(Parse_Flux_Histogram(lines, "flux.dat", refusal).lambda.size(), 38u);
  EXPECT_EQ(refusal, "");
}

}  // namespace
