// The numbers of every pattern layout as their authors may write them: a
// field written "1,5", "abc", "?", nan or infinity is refused naming its
// line, a "+" before it reads as without, and a file saved with a
// byte-order mark and Windows line ends reads as the plain one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "platform/records/testing/field_table.hpp"
#include "vdl/patterns/background_points.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// Every value a reader stores, printed exactly.
std::string Exactly(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

std::string Described(const Diffraction_Pattern& p) {
  std::string d = std::to_string(p.n_points) + " " + Exactly(p.x_min) + " " + Exactly(p.step) + " " +
                  Exactly(p.x_max) + " " + Exactly(p.t_sample) + " " + Exactly(p.monitor) + " [" + p.title +
                  "]\n";
  for (std::size_t i = 0; i < p.x.size(); ++i)
    d += Exactly(p.x[i]) + " " + Exactly(p.y[i]) + " " + Exactly(p.sigma[i]) + "\n";
  return d;
}

// A layout's fixture, the mode that reads it and its numeric fields (line,
// word), each written wrongly in turn.
struct Layout {
  const char* name;  // the file's name, its extension choosing the reader of some modes
  const char* mode;
  std::string text;
  std::vector<std::pair<int, int>> fields;
};

void Expect_Layout_Read_As_Written(const Layout& layout) {
  SCOPED_TRACE(layout.name);
  const fixture::Scratch scratch;
  const std::string path = scratch.File(layout.name);
  fixture::Expect_Read_Fields(layout.text, layout.fields, [&](const std::string& text, std::string& message) {
    {
      std::ofstream out(path, std::ios::binary);
      out << text;
    }
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(path, p, layout.mode);
    if (Err_Pattern) {
      message = Err_Pattern_Mess;
      return std::string();
    }
    return Described(p);
  });
}

// The same table for the numbers of fixed columns.
void Expect_Columns_Read_As_Written(
    const Layout& layout, const std::vector<fixture::Column_Text>& columns,
    const std::vector<std::string>& not_numbers = fixture::field_table::Not_Numbers) {
  SCOPED_TRACE(layout.name);
  const fixture::Scratch scratch;
  const std::string path = scratch.File(layout.name);
  fixture::Expect_Read_Columns(
      layout.text, columns,
      [&](const std::string& text, std::string& message) {
        {
          std::ofstream out(path, std::ios::binary);
          out << text;
        }
        Diffraction_Pattern p;
        Read_Diffraction_Pattern(path, p, layout.mode);
        message = Err_Pattern ? Err_Pattern_Mess : std::string();
        return Err_Pattern ? std::string() : Described(p);
      },
      not_numbers);
}

std::string Repeated(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

TEST(Pattern_Fields, InstrumentLayouts) {
  Expect_Columns_Read_As_Written(
      {"old.dat", "PWKOLD", "5.0 0.5 9.5\n" + Repeated(" 1   100", 9) + " 2   104\n", {}},
      {{2, "100"}, {2, "104"}});
  Expect_Layout_Read_As_Written(
      {"old.dat", "PWKOLD", "5.0 0.5 9.5\n" + Repeated(" 1   100", 10) + "\n", {{1, 1}, {1, 2}, {1, 3}}});
  const std::string nls = "! nls\n10.0 1.0 19.0\n" + Repeated("     100", 9) + "     107\n" +
                          Repeated("      10", 9) + "      17\n";
  Expect_Columns_Read_As_Written({"nls.dat", "NLS", nls, {}}, {{3, "100"}, {3, "107"}, {4, "10", 2}});
  Expect_Layout_Read_As_Written({"nls.dat", "NLS", nls, {{2, 1}, {2, 2}, {2, 3}}});
  const std::string dmc = "dmc title\nsecond\n10 1 29\n" + Repeated("     100", 10) + "\n" +
                          Repeated("     200", 9) + "     207\n" +
                          Repeated(Repeated("      10", 10) + "\n", 2);
  // The first line of deviations too: one that does not read is refused,
  // never taken for a file without them.
  Expect_Columns_Read_As_Written({"dmc.dat", "DMC", dmc, {}},
                                 {{4, "100"}, {5, "207"}, {6, "10", 3}, {7, "10", 2}});
  Expect_Layout_Read_As_Written({"dmc.dat", "DMC", dmc, {{3, 1}, {3, 2}, {3, 3}}});
  // The header fields of the PWK and PWL layouts.
  Expect_Columns_Read_As_Written({"pwk.dat", "PWK", fixture::Read_All(fixture::Data("pwk.dat")), {}},
                                 {{2, "0.100"}, {3, "5.000"}, {4, "2000"}, {4, "1000"}});
  Expect_Columns_Read_As_Written({"pwl.dat", "PWL", fixture::Read_All(fixture::Data("pwl.dat")), {}},
                                 {{4, "123456.0"}, {4, "12.500"}, {4, "0.100"}, {4, "290.500"}, {5, "23"}});
  Expect_Layout_Read_As_Written(
      {"lbl.dat",
       "LBL",
       "title\nsecond\nthird\n! note\n12 295.5 290.0 1 1000 998\n"
       "10.0 0.5 15.5\n1 2 3 4 5 6\n7 8 9 10 11 12\n"
       "1.0 1.5 1.7 2.0 2.2 2.4\n2.6 2.8 3.0 3.2 3.3 3.5\n",
       {{5, 1}, {5, 2}, {5, 3}, {5, 5}, {5, 6}, {6, 1}, {6, 2}, {6, 3}, {7, 2}, {8, 6}, {9, 1}, {10, 6}}});
}

TEST(Pattern_Fields, XYSigmaColumns) {
  // The XYDATA layout with its TEMP and INTER lines, the free layout of
  // two or three columns after text lines.
  Expect_Layout_Read_As_Written({"xy.dat",
                                 "XYSIGMA",
                                 "XYDATA\nTITLE columns\nCOND: none\nFILE: xy.dat\nTEMP 295.5\n"
                                 "INTER 1.0 2.0 0 0.0\n10.0 100.0 10.0\n10.5 120.0 11.0\n11.0 90.0 9.5\n",
                                 {{6, 2}, {6, 3}, {7, 1}, {7, 2}, {7, 3}, {9, 3}}});
  // A line that does not open with two numbers is one of the header's: the
  // first data line is the first that does.
  Expect_Layout_Read_As_Written(
      {"free.xy",
       "XYSIGMA",
       "free columns\n! comment\n2theta intensity\n10.0 100.0\n10.5 120.0\n11.0 90.0\n",
       {{5, 1}, {5, 2}, {6, 1}}});
}

// A tab between the values of a column line separates them as a blank
// does: blanks and a tab before a value, two tabs, a tab opening or ending
// the line, read as the line of blanks (a value never lost as 0).
TEST(Pattern_Fields, TabsSeparateTheValuesOfColumnLines) {
  const fixture::Scratch scratch;
  const std::string head =
      "XYDATA\nTITLE columns\nCOND: none\nFILE: xy.dat\nTEMP 295.5\nINTER 1.0 1.0 0 0.0\n";
  Diffraction_Pattern p;
  Read_Diffraction_Pattern(scratch.File("plain.dat", head + "10.0 100.0 10.0\n10.5 120.0 11.0\n"), p,
                           "XYSIGMA");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  const std::string plain = Described(p);
  for (const char* second : {"10.5     \t120.0     11.0", "10.5\t\t120.0\t11.0", "\t10.5\t 120.0 \t 11.0\t",
                             "10.5 120.0\t\t\t11.0"}) {
    SCOPED_TRACE(second);
    Diffraction_Pattern t;
    Read_Diffraction_Pattern(scratch.File("tabs.dat", head + "10.0 100.0 10.0\n" + second + "\n"), t,
                             "XYSIGMA");
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    EXPECT_EQ(Described(t), plain);
  }
}

// A temperature: the value of the TEMP keyword line of the column files is
// read whole after a blank, "=" or ":" (a word is refused, as a decimal
// comma or nan is, naming its line; no value gives 0); TSAMP within a
// remark of the free format is text, a word there giving 0.
TEST(Pattern_Fields, TemperaturesReadWholeOrAsText) {
  const fixture::Scratch scratch;
  const struct {
    const char* temp;
    bool temp_refused, tsamp_refused;
    float temp_read;
  } cases[] = {
      {" abc", true, false, 0},         {" =295", false, false, 295}, {"=295", false, false, 295},
      {": 295", false, false, 295},     {" 295,5", true, true, 0},    {" nan", true, true, 0},
      {" 295.5", false, false, 295.5f}, {"", false, false, 0},        {"ERATURE warm", false, false, 0}};
  for (const auto& c : cases) {
    for (const auto& [text, mode, refused, read] :
         {std::tuple{
              "XYDATA\nT\nC\nF\nTEMP" + std::string(c.temp) + "\nINTER 1 1 0 0\n10 100 10\n11 120 11\n",
              "XYSIGMA", c.temp_refused, c.temp_read},
          {"! a\n! b\n! c\n! d\n! TSAMP" + std::string(c.temp) + "\n10 1 20\n" + Repeated(" 5", 11) + "\n",
           "FREE", c.tsamp_refused, std::string(c.temp) == " 295.5" ? 295.5f : 0.0f}}) {
      SCOPED_TRACE(text);
      Diffraction_Pattern p;
      Read_Diffraction_Pattern(scratch.File("temp.dat", text), p, mode);
      EXPECT_EQ(Err_Pattern, refused) << Err_Pattern_Mess;
      EXPECT_EQ(fixture::field_table::Names_Line(Err_Pattern_Mess, 5), refused) << Err_Pattern_Mess;
      if (!refused) {
        EXPECT_EQ(p.t_sample, read);
      }
    }
  }
}

TEST(Pattern_Fields, GsasBank) {
  const std::string text =
      "PbSO4 GSAS\nInstrument parameter file: none\n"
      "BANK 1 12 2 CONST 1000.00 5.00 0 0 STD\n" +
      Repeated(" 1   220", 9) + " 1   229\n" + " 1   202 1   215\n";
  Expect_Layout_Read_As_Written({"bank.gsa", "GSAS", text, {{3, 3}, {3, 6}, {3, 7}}});
  Expect_Columns_Read_As_Written({"bank.gsa", "GSAS", text, {}}, {{4, "220"}, {4, "229"}, {5, "215"}});
}

TEST(Pattern_Fields, CountingTimes) {
  const std::string text = "times title\n2\n3\n4\n10 0.05 10.2\n" + Repeated("     1       100", 4) +
                           "     2       108\n";
  Expect_Columns_Read_As_Written({"times.dat", "TIMEVARIABLE", text, {}}, {{6, "100"}, {6, "2"}, {6, "108"}});
  Expect_Layout_Read_As_Written({"times.dat", "TIMEVARIABLE", text, {{5, 1}, {5, 2}, {5, 3}}});
}

TEST(Pattern_Fields, LaboratoryExports) {
  Expect_Columns_Read_As_Written(
      {"scan.csv",
       "PANALYTICAL",
       "[Measurement conditions]\nTitle 1,CSV fields\n"
       "K-Alpha1 wavelength,  1.54060\nData angle range,   10.00,   10.08\n"
       "Scan step size,  0.020\nNo. of points,  5\n[Scan points]\nAngle,Intensity\n"
       "   10.00,  3819.0\n   10.02,  3855.0\n   10.04,   941.0\n"
       "   10.06,   630.0\n   10.08,   601.0\n",
       {}},
      {{3, "1.54060"}, {4, "10.00"}, {4, "10.08"}, {5, "0.020"}, {9, "10.00"}, {9, "3819.0"}, {13, "601.0"}});
  Expect_Columns_Read_As_Written(
      {"scan.jcp",
       "PANALYTICAL",
       "JCAMP fields\n##$WAVELENGTH ALPHA1=  1.5406\n## FIRSTX=  30.0\n"
       "## DELTAX=  0.02\n## NPOINTS=  7\n## XYDATA= X++<Y..Y>\n"
       "   30.000    6593.000   7732.000   3611.000   6355.000   3922.000\n"
       "   30.100    6806.000   3472.000\n## END=\n",
       {}},
      {{2, "1.5406"}, {3, "30.0"}, {4, "0.02"}, {7, "30.000"}, {7, "3922.000"}, {8, "3472.000"}});
  // The counts of a UDF scan are separated by commas: a decimal comma
  // there is one value too many, refused at the scan's end (below).
  const std::string udf =
      "SampleIdent,Sample5 ,/\nLabdaAlpha1,          1.54060,/\n"
      "DataAngleRange,  10.0000,  10.1800,/\nScanStepSize,  0.020,/\nRawScan\n"
      "    6749,    2415,    5753,    8693,    4801,    8645,    6770,    2018,\n"
      "    1212,     793/\n";
  Expect_Columns_Read_As_Written({"scan.udf", "PANALYTICAL", udf, {}},
                                 {{2, "1.54060"}, {3, "10.0000"}, {3, "10.1800"}, {4, "0.020"}});
  std::vector<std::string> in_scan = fixture::field_table::Not_Numbers;
  in_scan.erase(in_scan.begin());
  Expect_Columns_Read_As_Written({"scan.udf", "PANALYTICAL", udf, {}}, {{6, "6749"}, {6, "2018"}, {7, "793"}},
                                 in_scan);
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  std::string comma = udf;
  comma.replace(comma.find("2415"), 4, "24,5");
  Read_Diffraction_Pattern(scratch.File("comma.udf", comma), p, "PANALYTICAL");
  EXPECT_TRUE(Err_Pattern);
  EXPECT_NE(
      Err_Pattern_Mess.find("comma.udf, line 6: the scan holds more than the 10 counts of its range and "
                            "step: '24,5,' is a count written with a decimal comma"),
      std::string::npos)
      << Err_Pattern_Mess;
}

TEST(Pattern_Fields, SocabimUXD) {
  // Keyword values, counts in rows (the short last row the block's end),
  // and 2theta with counts, blank- or tab-separated.
  Expect_Layout_Read_As_Written({"rows.uxd",
                                 "SOCABIM",
                                 "_FILEVERSION = 1\n_STEPSIZE = 0.05\n_2THETA = 20.0\n_WL1 = 1.5406\n"
                                 "_STEPTIME = 2.0\n_COUNTS\n  10  12  14  16\n  18  20  22  24\n  26  28\n",
                                 {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {7, 1}, {7, 4}, {8, 2}, {9, 2}}});
  Expect_Layout_Read_As_Written({"theta.uxd",
                                 "SOCABIM",
                                 "_STEPSIZE = 0.05\n_STEPCOUNT = 4\n_2THETA = 20.0\n_2THETACOUNTS\n"
                                 "20.00 5212\n20.05 917\n20.10 4175\n20.15 10\n; end\n",
                                 {{2, 3}, {5, 1}, {5, 2}, {8, 2}}});
  Expect_Layout_Read_As_Written({"tabs.uxd",
                                 "SOCABIM",
                                 "_STEPSIZE = 0.05\n_2THETA = 20.0\n_2THETACPS\n"
                                 "20.00\t52.5\n20.05\t91.5\n20.10\t41.5\n",
                                 {{4, 1}, {4, 2}, {6, 2}}});
}

TEST(Pattern_Fields, XRDML) {
  const std::string scan =
      "  <scan>\n   <positions axis=\"2Theta\" unit=\"deg\">\n    <startPosition>  20.000</startPosition>\n"
      "    <endPosition>  20.080</endPosition>\n   </positions>\n";
  const std::string text =
      "<?xml version=\"1.0\"?>\n <xrdMeasurement>\n   <kAlpha1 unit=\"Angstrom\">  1.5405980</kAlpha1>\n"
      "   <kAlpha2 unit=\"Angstrom\">  1.5444260</kAlpha2>\n   <kBeta unit=\"Angstrom\">  1.3922500</kBeta>\n"
      "   <ratioKAlpha2KAlpha1>  0.5000</ratioKAlpha2KAlpha1>\n" +
      scan + "    <intensities unit=\"counts\">  6112  1471  7501  5842  4300 </intensities>\n  </scan>\n" +
      scan +
      "    <intensities unit=\"counts\">  3163  2897  2819  4080  5776 </intensities>\n  </scan>\n"
      " </xrdMeasurement>\n";
  Expect_Columns_Read_As_Written({"scan.xrdml", "PANALYTICAL", text, {}}, {{3, "1.5405980"},
                                                                           {6, "0.5000"},
                                                                           {9, "20.000"},
                                                                           {10, "20.080"},
                                                                           {12, "6112"},
                                                                           {12, "4300"},
                                                                           {19, "2819"}});
}

TEST(Pattern_Fields, BackgroundPoints) {
  const fixture::Scratch scratch;
  const std::string path = scratch.File("points.bgr");
  fixture::Expect_Read_Fields("! positions and values\n10.0 120.5\n20.0 110.0 ! a remark\n35.0 98.25\n",
                              {{2, 1}, {2, 2}, {3, 1}, {4, 2}},
                              [&](const std::string& text, std::string& message) {
                                {
                                  std::ofstream out(path, std::ios::binary);
                                  out << text;
                                }
                                Diffraction_Pattern p;
                                Allocate_Diffraction_Pattern(p, 6);
                                for (std::size_t i = 0; i < 6; ++i)
                                  p.x[i] = 10.0f + 5.0f * static_cast<float>(i);
                                Read_Background_Points(path, "INT", p);
                                if (Err_Pattern) {
                                  message = Err_Pattern_Mess;
                                  return std::string();
                                }
                                std::string d;
                                for (const float b : p.background) d += Exactly(b) + "\n";
                                return d;
                              });
}

// The banks of a multi-bank file, described one after the other.
TEST(Pattern_Fields, MultiBankISIS) {
  const fixture::Scratch scratch;
  const std::string path = scratch.File("banks.dat");
  fixture::Expect_Read_Fields(
      "ISIS banks\nfac_y 10.0\nBANK 1 3 whatever\n1000.0 0.28 0.008\n1010.0 0.74 0.001\n1020.0 0.39 0.001\n"
      "BANK 2 2 whatever\n2000.0 0.17 0.005\n2010.0 0.63 0.003\n",
      {{2, 2}, {4, 1}, {4, 2}, {4, 3}, {6, 3}, {8, 2}, {9, 1}},
      [&](const std::string& text, std::string& message) {
        {
          std::ofstream out(path, std::ios::binary);
          out << text;
        }
        std::vector<Diffraction_Pattern> banks(4);
        std::int32_t n = 4;
        Read_Multi_Pattern(path, banks, n, "ISIS");
        if (Err_Pattern) {
          message = Err_Pattern_Mess;
          return std::string();
        }
        std::string d;
        for (std::int32_t k = 0; k < n; ++k) d += Described(banks[static_cast<std::size_t>(k)]);
        return d;
      });
}

TEST(Pattern_Fields, FreeFormat) {
  Expect_Layout_Read_As_Written({"free.dat",
                                 "FREE",
                                 "! TSAMP 295.5\n"
                                 "10.0 0.5 15.0 a free title\n"
                                 "  12   14  16  18\n"
                                 "  20   22  24  26\n"
                                 "  28   30  32\n",
                                 {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 2}, {5, 3}}});
  Expect_Layout_Read_As_Written({"bank.dat",
                                 "FREE",
                                 "BANK 1 12 2 CONS                              1000.0 2.0 0 0 STD\n"
                                 "1 2 3 4 5 6\n"
                                 "7 8 9 10 11 12\n",
                                 {{1, 2}, {1, 3}, {1, 6}, {1, 7}, {2, 4}, {3, 6}}});
}

}  // namespace
}  // namespace vdl::patterns
