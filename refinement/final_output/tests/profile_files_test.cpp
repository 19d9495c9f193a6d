// The profile files of a small pattern: the plotter's layout, and the
// column file with its header, both layouts, the fall-back to layout 3,
// excluded points and values too wide for their fields; the final pass of
// a calculated pattern and the columns of its listing table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd/final_output/profile_files.hpp"
#include "qd/final_output/reflection_files.hpp"
#include "qd/intensities/int_file.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

using namespace fixture;
using qd::Arr;

namespace {

int32_t Code(int32_t ph, int32_t h, int32_t k, int32_t l) {
  return ph * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

class Profile_Files_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.Pcr_Title = "COMM Test job";
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Spg_Symbol = "P m -3 m";
    qd::Phase(1).Cell.Cell_Lengths = {5.0f, 5.0f, 5.0f};
    qd::Phase(1).Cell.Cell_Angles = {90.0f, 90.0f, 90.0f};
    qd::Pattern(1).TSAMP = 300.0f;
    qd::Pattern(1).Lambda1 = qd::Pattern(1).Lambda2 = 1.5f;
    qd::Pcr_Pat(1).NEXCRG = 1;
    qd::Pattern(1).Excl_Low[0] = 29.5f;
    qd::Pattern(1).Excl_High[0] = 30.5f;
    qd::Dim.NPTS[0] = 4;
    for (int32_t i = 1; i <= 4; ++i) {
      Arr.TXV(i, 1) = 10.0f * static_cast<float>(i);
      Arr.Y(i, 1) = 100.0f * static_cast<float>(i);
      Arr.YC(i, 1) = 90.0f * static_cast<float>(i);
      Arr.BK(i, 1) = 10.0f;
    }
    qd::Phase_Pat(1, 1).Nrefl_Phase = 2;
    Arr.IREFS(1, 1) = Code(1, 1, 0, 0);
    Arr.IREFS(2, 1) = Code(1, 1, 1, -2);
    Arr.REFS(1, 2, 1) = 15.0f;
    Arr.REFS(2, 2, 1) = 35.0f;
    Arr.IHKL(1, 1) = 6;
    Arr.IHKL(2, 1) = 12;
  }
  // What a writer puts on the unit (17 the profile file).
  static std::string Written(const std::function<void()>& writer, int unit = 17) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(unit, "job.out", o), 0);
    writer();
    EXPECT_EQ(records::Close(unit), 0);
    return Bytes("job.out");
  }
  // A calculated pattern (its end at 30) of the phase: scale 2, and per
  // reflection T 1.5, CORR 1, F^2 4 r, multiplicity 6, d 2.5, FWHM 0.5 and
  // the widths and time-of-flight terms of the listing; reflection 2 lies
  // beyond the end of the pattern.
  static void Calculated_Phase() {
    qd::Pattern(1).Thmax = 30.0f;
    qd::Pcr_Pat(1).JOBTYP = 2;
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Npr = 5;
    qd::Phase(1).Phase_Name = "Cubic test phase";
    qd::Phase_Value(1, 1, 1) = 2.0f;  // scale
    for (int32_t r = 1; r <= 2; ++r) {
      Arr.FF(r, 1) = 4.0f * static_cast<float>(r);
      Arr.MLT(r, 1) = 6;
      Arr.REFS(r, 1, 1) = 0.5f;
      Arr.REFS(r, 3, 1) = 1.5f;
      Arr.REFS(r, 4, 1) = 2.5f;
      Arr.REFS(r, 5, 1) = 0.0625f;
      Arr.REFS(r, 6, 1) = 0.03125f;
      Arr.CORR(r, 1) = 1.0f;
      Arr.HALFG(r, 1) = 0.25f;
      Arr.HALFL(r, 1) = 0.125f;
      Arr.GAM(r, 1) = 0.375f;
    }
  }
  // The column line of the listing's table of the reflection pass and its
  // first record; false, the listing shown, when it holds no table.
  static bool Listing_Row(std::string& header, std::string& record) {
    const std::string listing = Written([] { qd::final_output::Final_Reflection_Pass(1, 1, 2); }, 7);
    const std::size_t at = listing.find("   No.  Code");
    if (at == std::string::npos) {
      ADD_FAILURE() << listing;
      return false;
    }
    std::istringstream lines(listing.substr(at));
    std::string blank;
    std::getline(lines, header);
    std::getline(lines, blank);
    std::getline(lines, record);
    return true;
  }
  static std::string Write(int32_t prf, int32_t nref = 2) {
    qd::Pcr_Pat(1).PL_PRF = prf;
    return Written([nref] { qd::final_output::Write_XY_Bragg_File(1, nref, 0, 10.0f, 400.0f); });
  }
};

const std::string Head =
    " Test job    CELL:    5.00000   5.00000   5.00000   90.0000   90.0000   90.0000   SPGR: P m -3 m"
    "               TEMP:    300.00\n"
    "  1      4     1.50000     1.50000     0.00000     0.00000     0.00000    0\n";
const std::string Points3 =
    "     10.0000\t 100.000\t  90.000\t -90.000\t   7.500\n"
    "     20.0000\t 200.000\t 180.000\t -80.000\t   7.500\n"
    "     30.0000\t 300.000\t 270.000\t-100.000\t   7.500\n"
    "     40.0000\t 400.000\t 360.000\t -60.000\t   7.500\n";

TEST_F(Profile_Files_Test, BothLayoutsAndTheFallBack) {
  const std::string blanks = "\t        \t        \t        \t        \t";
  EXPECT_EQ(Write(3), Head + "     2     0     1\n      29.50000      30.50000\n" +
                          " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n" + Points3 +
                          "     15.0000" + blanks + "       0\t(  1  0  0)\t  6  1\n" + "     35.0000" +
                          blanks + "       0\t(  1  1 -2)\t 12  1\n");
  // Side by side: reflection j beside point j, then the points left over.
  EXPECT_EQ(
      Write(-3),
      Head + "    2    0    1\n      29.50000      30.50000\n" +
          " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n" +
          "     10.0000\t 100.000\t  90.000\t -90.000\t   7.500\t     15.0000\t       0\t(  1  0  0)\t  6  1\n"
          "     20.0000\t 200.000\t 180.000\t -80.000\t   7.500\t     35.0000\t       0\t(  1  1 -2)\t 12  1\n"
          "     30.0000\t 300.000\t 270.000\t-100.000\t   7.500\n"
          "     40.0000\t 400.000\t 360.000\t -60.000\t   7.500\n");
  // More reflections than points: layout 3, and PL_PRF says so.
  qd::Phase_Pat(1, 1).Nrefl_Phase = 5;
  const std::string text = Write(-3);
  EXPECT_EQ(qd::Pcr_Pat(1).PL_PRF, 3);
  EXPECT_NE(text.find("Yobs-Ycal\tBackg\tPosr"), std::string::npos);
  // Any other Prf writes nothing.
  EXPECT_EQ(Write(1), "");
}

TEST_F(Profile_Files_Test, WideValuesKeepTheirDigits) {
  // A calculated profile far above the observed one: the difference does not
  // fit f8.3, nor f8.0 for the largest.
  Arr.YC(1, 1) = 12345.0f;
  Arr.YC(2, 1) = 123456789.0f;
  const std::string text = Write(3);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  EXPECT_NE(text.find("     10.0000\t 100.000\t12345.00\t-12345.0\t   7.500\n"), std::string::npos) << text;
  EXPECT_NE(text.find("     20.0000\t 200.000\t123456792.\t-123456688.\t   7.500\n"), std::string::npos)
      << text;
}

TEST_F(Profile_Files_Test, PlotterLayout) {
  qd::Pcr_Pat(1).NEXCRG = 0;
  qd::Pattern(1).Thmin = 10.0f;
  qd::Pattern(1).Step = 0.05f;
  qd::Pattern(1).Thmax = 40.0f;
  qd::Phase_Pat(1, 1).Nrefl_Phase = 10;
  std::string codes, positions, ihkl;
  for (int32_t j = 1; j <= 10; ++j) {
    Arr.IREFS(j, 1) = Code(1, j, 0, 0);
    Arr.REFS(j, 2, 1) = 10.0f + static_cast<float>(j);
    Arr.IHKL(j, 1) = 1;
    char f[16];
    std::snprintf(f, sizeof f, "%10d", Arr.IREFS(j, 1));
    codes += f;
    if (j == 8) codes += "\n";
    std::snprintf(f, sizeof f, "%8.3f", 10.0 + j);
    positions += f;
    ihkl += "  1";
  }
  const std::string body =
      "3111   1.0000   0.0000\n"
      "  40.000  10.000 0.05000       8       0\n"
      "  1      4   1.50000   1.50000   0.00000   0.00000   0.00000\n";
  // The largest intensity is exactly 100: three decimals.
  const std::string blocks = "100.000 200.000 300.000 400.000\n 90.000 180.000 270.000 360.000\n" + codes +
                             "\n" + positions + "\n       0\n";
  auto write = [](int32_t nvk_total) {
    return Written([nvk_total] { qd::final_output::Write_Prf_File(1, nvk_total, 10, 0.0f, 100.0f); });
  };
  const std::string title = Head.substr(0, Head.find('\n') + 1);
  EXPECT_EQ(write(0), title + body + "   10    0\n" + blocks);
  // A propagation vector: its line and the vector index of every reflection.
  qd::Phase(1).Nvk = 1;
  qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
  EXPECT_EQ(write(1),
            title + body + "   10    1\n" + blocks + "   0.50000   0.00000   0.00000\n" + ihkl + "\n");
}

// A time-of-flight pattern: its range and reflection positions of 10000
// and more, too wide for their fixed columns, go out in a form of the same
// columns that the plotter reads back; one no form holds refuses the file,
// naming the value.
TEST_F(Profile_Files_Test, PlotterLayoutOfWideValues) {
  qd::Pcr_Pat(1).NEXCRG = 0;
  qd::Pattern(1).Thmin = 1000.0f;
  qd::Pattern(1).Step = 5.0f;
  qd::Pattern(1).Thmax = 20000.0f;
  qd::Phase_Pat(1, 1).Nrefl_Phase = 2;
  for (int32_t j = 1; j <= 2; ++j) Arr.IREFS(j, 1) = Code(1, j, 0, 0);
  Arr.REFS(1, 2, 1) = 9876.543f;
  Arr.REFS(2, 2, 1) = 12345.678f;
  const std::string text = Written([] { qd::final_output::Write_Prf_File(1, 0, 2, 0.0f, 100.0f); });
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  EXPECT_NE(text.find("\n 2.0E+041000.000 5.00000       8       0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n9876.543 12345.7\n"), std::string::npos) << text;

  Arr.REFS(2, 2, 1) = 123456792.0f;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(17, "wide.prf", o), 0);
  qd::final_output::Write_Prf_File(1, 0, 2, 0.0f, 100.0f);
  EXPECT_NE(records::Close(17), 0);
  EXPECT_FALSE(std::filesystem::exists("wide.prf"));
  const std::vector<std::string> failures = records::Write_Failures(true);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("a reflection position"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("F8.3"), std::string::npos) << failures[0];
}

// The final pass of a calculated pattern: observed equal to calculated,
// R-factors 0, and the records of the listing table and the reflection file
// for the reflection in the pattern only.
TEST_F(Profile_Files_Test, ReflectionPassOfACalculatedPattern) {
  // Reflection 2 lies beyond the end of the pattern: not listed.
  Calculated_Phase();
  qd::Pcr_Pat(1).JLKH = 5;
  qd::Phase(1).ATZ = 123.5f;
  qd::Pattern(1).TSAMP = 0.0f;
  qd::final_output::Phase_Agreement a;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(7, "listing.out", o), 0);
  const std::string hkl = Written([&] { a = qd::final_output::Final_Reflection_Pass(1, 1, 2); }, 10);
  ASSERT_EQ(records::Close(7), 0);
  const std::string listing = Bytes("listing.out");
  EXPECT_EQ(hkl,
            ">Phase no.:   1 Cubic test phas      2 reflections, N&T:        0    0.00    (The # of eff. "
            "reflections may be lower)\n"
            "!  SPGR: P m -3 m;  CELL:      5.00000     5.00000     5.00000    90.00000    90.00000    "
            "90.00000\n"
            "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:    "
            "   123.5000\n"
            "   1   0   0    6       2.00000       15.0000      2.500000      2.513274       4.00000\n");
  EXPECT_EQ(a.R_Bragg, 0.0f);
  EXPECT_EQ(a.R_F, 0.0f);
  // Hkl 1 of a calculated pattern: intensity and amplitude, and the blank
  // line after the phase.
  qd::Pcr_Pat(1).JLKH = 1;
  const std::string hkl1 = Written([&] { a = qd::final_output::Final_Reflection_Pass(1, 1, 2); }, 10);
  EXPECT_EQ(hkl1.substr(hkl1.find("\n   h")),
            "\n   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )\n"
            "   1   0   0    6        12.00      2.0000     15.0000  2.500000  2.513274\n"
            "        \n");
  EXPECT_EQ(
      listing.substr(listing.rfind("\n", listing.size() - 2) + 1),
      "      1   1      1   0   0     6  0.500000  0.000000      15.000       12.0       12.0      0.000      "
      "    4.0000  2.500000      1.000000\n");
}

// The listing table of a calculated pattern for every profile group (the
// widths of profiles 7 and 10, the halves of 11, the shape of 5), phase
// kind (plain, propagation vectors, crystal and magnetic) and, for the
// widths, time of flight: the record holds one value per header column,
// in the header's order.
TEST_F(Profile_Files_Test, ListingTableColumnsFollowTheirHeader) {
  Calculated_Phase();
  qd::structure_factors::Magnetic_Part(1, 1) = 0.5f;
  enum Kind { Plain, Vectors, Magnetic };
  struct Case {
    int32_t npr;
    Kind kind;
    bool tof;
  };
  const Case cases[] = {{7, Plain, false},   {10, Plain, true},    {7, Vectors, false},
                        {10, Vectors, true}, {7, Magnetic, false}, {10, Magnetic, true},
                        {11, Plain, false},  {11, Vectors, false}, {11, Magnetic, false},
                        {5, Plain, false},   {5, Vectors, false},  {5, Magnetic, false}};
  const float skip = std::numeric_limits<float>::quiet_NaN();  // shape values of the profile module
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Npr " << c.npr << " kind " << c.kind << " tof " << c.tof);
    qd::Phase_Pat(1, 1).Npr = c.npr;
    qd::Pcr_Pat(1).IXUNIT = c.tof ? 1 : 0;
    qd::Phase(1).Nvk = c.kind == Vectors ? 1 : 0;
    qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
    qd::Phase(1).Jbt = c.kind == Magnetic ? 10 : 0;
    Arr.IHKL(1, 1) = c.kind == Magnetic ? 3 : 1;
    const bool halves = c.npr == 11;
    // Scale x T x F2 x CORR = 12; the magnetic part adds T x S x G x CORR.
    const std::map<std::string, float> value = {{"No.", 1.0f},
                                                {"Code", c.kind == Magnetic ? 3.0f : 1.0f},
                                                {"H", 1.0f},
                                                {"K", 0.0f},
                                                {"L", 0.0f},
                                                {"IVK", 1.0f},
                                                {"Mult", 6.0f},
                                                {"Hw", 0.5f},
                                                {"2theta", 15.0f},
                                                {"2theta/TOF", 15.0f},
                                                {"Icalc", 12.0f},
                                                {"Iobs", 12.0f},
                                                {"Imag", 1.5f},
                                                {"Sigma", 0.0f},
                                                {"HwG", c.tof ? 2.35482f * 0.5f : 0.25f},
                                                {"HwL", halves ? 0.5f : 0.125f},
                                                {"HwR", 0.125f},
                                                {"ETA", 0.375f},
                                                {"ETAL", skip},
                                                {"ETAR", skip},
                                                {"ETA/M", skip},
                                                {"H1", 1.5f},
                                                {"H2", 0.0f},
                                                {"H3", 0.0f},
                                                {"d-hkl", 2.5f},
                                                {"CORR", 1.0f},
                                                {"TOF_alpha", 0.0625f},
                                                {"TOF_beta", 0.03125f},
                                                {"StrFactor^2", 4.0f}};
    std::string header, record;
    ASSERT_TRUE(Listing_Row(header, record));
    std::istringstream hw(header), rw(record);
    std::vector<std::string> names{std::istream_iterator<std::string>(hw), {}};
    // The time-of-flight table of the widths names a CORR column that its
    // records do not hold.
    if (c.tof && c.kind == Plain) {
      EXPECT_EQ(names.back(), "CORR");
      names.pop_back();
    }
    const std::vector<std::string> words{std::istream_iterator<std::string>(rw), {}};
    ASSERT_EQ(words.size(), names.size()) << header << "\n" << record;
    EXPECT_EQ(std::count(names.begin(), names.end(), "Imag"), c.kind == Magnetic ? 1 : 0) << header;
    EXPECT_EQ(std::count(names.begin(), names.end(), "IVK"), c.kind == Vectors ? 1 : 0) << header;
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(value.count(names[i]), 1u) << names[i];
      const float want = value.at(names[i]);
      if (std::isnan(want)) continue;
      EXPECT_NEAR(std::stod(words[i]), want, 6e-4) << names[i] << "\n" << header << "\n" << record;
    }
  }
}

// The listing table's numbers too wide for their fields (two of them side
// by side) go out wider after a blank, one value per header column, never
// as asterisks or run together.
TEST_F(Profile_Files_Test, ListingTableWidensNumbersTooWideForTheirFields) {
  Calculated_Phase();
  qd::Phase_Value(1, 1, 1) = 2.0e9f;  // Icalc = Iobs = 1.2e10, past F11.1
  std::string header, record;
  ASSERT_TRUE(Listing_Row(header, record));
  EXPECT_EQ(record.find('*'), std::string::npos) << record;
  std::istringstream hw(header), rw(record);
  const std::vector<std::string> names{std::istream_iterator<std::string>(hw), {}};
  const std::vector<std::string> words{std::istream_iterator<std::string>(rw), {}};
  ASSERT_EQ(words.size(), names.size()) << header << "\n" << record;
  for (const char* column : {"Icalc", "Iobs"}) {
    const auto k = static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin());
    ASSERT_LT(k, words.size()) << column;
    EXPECT_NEAR(std::stod(words[k]), 1.2e10, 1e4) << column << "\n" << record;
  }
}

// A phase with a propagation vector on a calculated pattern: the Hkl 4
// file reads back through the integrated-intensity parser with the
// phase's vector and the vector number of each reflection; Hkl 5 writes
// the vector block after its column header and the vector number after l;
// the map file of Fou 1 holds F^2 in both amplitude columns.
TEST_F(Profile_Files_Test, ReflectionFilesOfAPhaseWithAPropagationVector) {
  Calculated_Phase();
  qd::Phase(1).Nvk = 1;
  qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
  Arr.IHKL(1, 1) = 1;
  Arr.FHASEN(1, 1) = 0.5f;
  qd::Pcr_Pat(1).JFOU = 1;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(7, "listing.out", o), 0);
  ASSERT_EQ(records::Open(9, "job.fou", o), 0);
  auto pass = [] { qd::final_output::Final_Reflection_Pass(1, 1, 2); };

  qd::Pcr_Pat(1).JLKH = 4;
  std::vector<std::string> lines;
  std::istringstream text(Written(pass, 10));
  for (std::string l; std::getline(text, l);) lines.push_back(l);
  qd::intensities::Int_Context ctx;
  ctx.file = "job.hkl";
  ctx.Nvk = 1;
  ctx.kvec = {{0.5f, 0.0f, 0.0f}};
  qd::intensities::Int_Header h;
  std::vector<qd::intensities::Int_Row> rows;
  const qd::intensities::Int_Result r = qd::intensities::Parse_Int_File(lines, ctx, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(h.format, "(4i4,2f12.4,i4,3f8.0)");
  EXPECT_FLOAT_EQ(h.Lambda, 1.5f);
  EXPECT_TRUE(h.notes.empty());  // the file's vector is the phase's
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].h, 1);
  EXPECT_EQ(rows[0].ivk, 1);
  EXPECT_FLOAT_EQ(rows[0].value, 4.0f);
  EXPECT_EQ(rows[0].cod, 1);

  qd::Pcr_Pat(1).JLKH = 5;
  const std::string hkl5 = Written(pass, 10);
  EXPECT_EQ(hkl5.substr(hkl5.find("\n   h")),
            "\n   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2\n"
            " Number of propagation vectors:  1\n"
            "  1     0.50000   0.00000   0.00000\n"
            "   1   0   0   1    6       2.00000       15.0000       2.50000       2.51327       4.00000\n");
  ASSERT_EQ(records::Close(9), 0);
  ASSERT_EQ(records::Close(7), 0);
  // Two passes, one phase block each: F^2 in both amplitude columns.
  const std::string block =
      " Phase no.:   1 Cubic test phase              \n"
      "    1    0    0    4.0000    0.5000    4.0000    1.0000\n";
  EXPECT_EQ(Bytes("job.fou"), block + block);
}

}  // namespace
