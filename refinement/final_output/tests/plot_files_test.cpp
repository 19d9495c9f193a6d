// The files for outside plotters: the IGOR text file checked against the
// grammar of the format (with hostile titles, names and sixteen phases),
// the plot file pairs in their three layouts, and the Grace project file.
#include <cmath>
#include <set>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/tests/igor_grammar.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
using igor::Igor_Fault;
using qd::Arr;

namespace {

int32_t Code(int32_t ph, int32_t h, int32_t k, int32_t l, int32_t wave = 1) {
  const int32_t c = wave * (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  return ph <= 8 ? ph * (1 << 27) + c : -((ph - 8) * (1 << 27) + c);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class Plot_Files_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.Pcr_Title = "COMM PbSO4 test";
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Phase_Name = "PbSO4";
    qd::Pcr_Pat(1).JOBTYP = 0;
    qd::Pattern(1).Thmin = 10.0f;
    qd::Pattern(1).Step = 10.0f;
    qd::Pattern(1).Thmax = 40.0f;
    qd::Pattern(1).Equal_Step = 1;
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
  static std::string Igor(int32_t nref = 2) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(17, "job.prf", o), 0);
    qd::final_output::Write_Igor_File(1, nref, qd::Pcr.NPHASE, qd::Dim.NPTS[0]);
    EXPECT_EQ(records::Close(17), 0);
    return Bytes("job.prf");
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(Plot_Files_Test, IgorFileOfAPattern) {
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Excl_Low[0] = 5.0f;
  qd::Pattern(1).Excl_High[0] = 12.0f;
  qd::Stats[0].Chi2 = 3.25f;
  const std::string t = Igor();
  int commands = 0;
  EXPECT_EQ(Igor_Fault(t, commands), "") << t;
  EXPECT_EQ(commands, 24) << t;
  EXPECT_TRUE(Has(t,
                  "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n"
                  "      10.000      100.00       90.00       10.00\n"));
  // ymax 400: ticks at -13, the bars at -13, the difference below them.
  EXPECT_TRUE(
      Has(t, "WAVES     Phase1, tik1\nBEGIN\n      15.000        -13\n      35.000        -13\nEND\n"));
  EXPECT_TRUE(Has(t, "WAVES Excrg1, excl1\nBEGIN\n       10.00        -13\n       12.00        -13\nEND\n"))
      << t;
  EXPECT_TRUE(Has(t, "X Modify offset(Diff)={0,    -56}\n")) << t;
  EXPECT_TRUE(Has(t, "\\rPbSO4\\rChi2 =    3.25\"\n")) << t;
  EXPECT_TRUE(Has(t, "X | Title of data set:  PbSO4 test\n"));

  // A calculated time-of-flight pattern.
  qd::Pcr_Pat(1).JOBTYP = -3;
  const std::string c = Igor();
  EXPECT_EQ(Igor_Fault(c, commands), "") << c;
  EXPECT_TRUE(Has(c, "WAVES     TOF,       Icalc\n"));
  EXPECT_TRUE(Has(c, "X Display Icalc vs TOF\n"));
  EXPECT_TRUE(Has(c, "X Label bottom \"\\Z14 TOF(in micro-seconds)\"\n"));
  EXPECT_TRUE(Has(c, "\"File:job   \\rPattern calculation: \\Z09 "));
  EXPECT_FALSE(Has(c, "Chi2"));
}

TEST_F(Plot_Files_Test, IgorFileResistsHostileTexts) {
  // Quotes, backslashes, semicolons and line ends in the title, the job code
  // and sixteen phase names of 30 characters: the text box, the title line
  // and the waves of phases 10 to 16 stay within the grammar and add no
  // command.
  qd::Pcr.Pcr_Title = "x\"; DeleteFolder root:; \"\\";
  qd::Pcr.File_Names[0] = "a\"b;c\\";
  qd::Pcr.NPHASE = 16;
  for (int32_t ph = 1; ph <= 16; ++ph) {
    qd::Phase(ph) = {};
    qd::Phase(ph).Phase_Name = std::string(27, 'a' + static_cast<char>(ph % 26)) + "\";\\";
  }
  qd::Phase_Pat(1, 1).Nrefl_Phase = 10;
  for (int32_t j = 1; j <= 10; ++j) {
    Arr.IREFS(j, 1) = Code(j + 6, 1, 0, 0);  // phases 7 to 16
    Arr.REFS(j, 2, 1) = 10.0f + static_cast<float>(j);
  }
  std::string t = Igor(10);
  int commands = 0;
  EXPECT_EQ(Igor_Fault(t, commands), "") << t;
  EXPECT_EQ(commands, 19 + 2 * 16 + 15) << t;
  EXPECT_TRUE(Has(t, "WAVES     Phase16, tik16\nBEGIN\n      20.000")) << t;
  EXPECT_TRUE(Has(t, "X Modify offset(tik16)={0,  -240}\n")) << t;  // F 13, Q 3
  EXPECT_TRUE(Has(t, "X | Title of data set: x DeleteFolder root:\n")) << t;
  // The names of the text box are cut at 240 characters; a cut through a
  // line break drops its backslash.
  for (int32_t ph = 1; ph <= 16; ++ph) qd::Phase(ph).Phase_Name = std::string(ph == 8 ? 15 : 30, 'n');
  const std::string names = qd::final_output::Igor_Phase_Names(16);
  EXPECT_EQ(names.size(), 239u);
  EXPECT_NE(names.back(), '\\');
  for (int32_t ph = 1; ph <= 16; ++ph) qd::Phase(ph).Phase_Name = std::string(28, 'p');
  EXPECT_EQ(qd::final_output::Igor_Phase_Names(16).size(), 240u);
  EXPECT_EQ(qd::final_output::Igor_Text("a\tb\"c\\d;e\x7f"), "abcde");
}

TEST_F(Plot_Files_Test, PlotFilePairs) {
  using namespace qd::final_output;
  // Layout 4: no files without an intensity range.
  EXPECT_TRUE(Write_Pl1_File(1, 2, 5.0f, 5.0f));
  EXPECT_FALSE(fs::exists("job.pl1") || fs::exists("job.pl2"));
  // A point one step below an excluded region: its record is followed by
  // the drop to zero; the region's points are set to 0 in the state.
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Step = 0.02f;
  qd::Pattern(1).Equal_Step = 0;
  Arr.TXV(1, 1) = 19.99f;
  Arr.TXV(2, 1) = 20.03f;
  qd::Pattern(1).Excl_Low[0] = 20.01f;
  qd::Pattern(1).Excl_High[0] = 20.05f;
  Arr.IREFS(2, 1) = (1 << 27) + 128 * 65536 + 128 * 256 + 128;
  EXPECT_TRUE(Write_Pl1_File(1, 2, 0.0f, 400.0f));
  std::vector<std::string> pl1 = Lines(Bytes("job.pl1"));
  ASSERT_EQ(pl1.size(), 6u);
  std::istringstream drop(pl1[1]);
  float x = 0, a = 1, b = 1, c = 1;
  drop >> x >> a >> b >> c;
  EXPECT_FLOAT_EQ(x, 19.99f);
  EXPECT_EQ(a + b + c, 0.0f);
  EXPECT_EQ(Arr.Y(2, 1), 0.0f);
  EXPECT_EQ(Arr.YC(2, 1), 0.0f);
  std::vector<std::string> pl2 = Lines(Bytes("job.pl2"));
  ASSERT_EQ(pl2.size(), 2u);
  std::istringstream marker(pl2[1]);
  marker >> x >> a >> b;
  EXPECT_FLOAT_EQ(x, 35.0f);
  EXPECT_FLOAT_EQ(a, 9.0f);
  EXPECT_FLOAT_EQ(b, 0.8f);

  // Layouts 5 and 6 of two patterns, with the run-record file open on unit
  // 2: the pair has units of its own, both are closed, and the record
  // written afterwards lands in the run-record file.
  Make_Run(2, 100);
  qd::Pcr.File_Names[0] = "job";
  qd::Dim.NPTS[1] = 1;
  Arr.TXV(1, 2) = 25.0f;
  Arr.Y(1, 2) = 10.7f;
  Arr.YC(1, 2) = 3.2f;
  Arr.BK(1, 2) = 40.0f;
  Arr.IREFS(1, 2) = Code(3, 1, -1, 2);
  Arr.REFS(1, 2, 2) = 30.0f;
  Arr.IHKL(1, 2) = 4;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(2, "job.rpa", o), 0);
  EXPECT_TRUE(Write_Pl1_File_B(2, 1, 4.0f, 1000.0f));
  EXPECT_FALSE(records::Is_Connected(20) || records::Is_Connected(21));
  records::Write_Record(2, "RECORD");
  records::Close(2);
  EXPECT_EQ(Bytes("job.rpa"), "RECORD\n");
  EXPECT_EQ(Bytes("job_2.pl1"), "       25.0000       10        3     -243       39\n");
  EXPECT_EQ(Bytes("job_2.pl2"), "       30.0000    -124 (  1 -1  2)   4\n");
  EXPECT_TRUE(Write_Pl1_File_C(2, 1, 4.0f, 1000.0f));
  EXPECT_EQ(Bytes("job_2.pl1"), "       25.0000       10.7000        3.2000     -242.5000       39.0000\n");
  EXPECT_EQ(Bytes("job_2.pl2"), "       30.0000    -125 (  1 -1  2)   4\n");
}

TEST_F(Plot_Files_Test, GraceProjectFile) {
  using namespace qd::final_output;
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Excl_Low[0] = 29.0f;
  qd::Pattern(1).Excl_High[0] = 31.0f;
  qd::Pcr.Pcr_Title = "COMM a \"quoted\" title";
  Arr.IREFS(2, 1) = -(1 << 27) - (1 << 24);  // quotient -1: phase 9
  EXPECT_TRUE(Write_Grace_File(1, 2, 100.0f, 4));
  const std::vector<std::string> lines = Lines(Bytes("job.agr"));
  ASSERT_EQ(lines.size(), 448u + 3 * (2 + 3) + 2 + 2);
  EXPECT_EQ(lines[0], "# Grace project file");
  EXPECT_EQ(lines[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"");
  EXPECT_EQ(lines[36], "@map color 15 to (0, 139, 0), \"green4\"");
  EXPECT_EQ(lines[92], "@g0 on");
  EXPECT_EQ(lines[103], "@    world xmin       10.00000");
  EXPECT_EQ(lines[105], "@    world ymin         -25.00");  // an excluded point hangs at -ymax/4
  EXPECT_EQ(lines[113], "@    title \"  a \\\"quoted\\\" title \"");
  EXPECT_EQ(lines[125], "@    xaxis  on");
  EXPECT_EQ(lines[132], "@    xaxis  label \"2Theta (degrees)\"");
  EXPECT_EQ(lines[140], "@    xaxis  tick major      10");
  EXPECT_EQ(lines[176 + 2], "@    yaxis  offset 0.0 , 0.0");
  EXPECT_EQ(lines[229], "@    legend on");
  EXPECT_EQ(lines[252], "@    s0 hidden false");
  EXPECT_EQ(lines[252 + 48], "@    s0 legend  \"Yobs\"");
  EXPECT_EQ(lines[448], "@target G0.S0");
  EXPECT_EQ(lines[450], "    10.00000    100.0000");
  EXPECT_EQ(lines[452], "    40.00000    400.0000");  // 30 is excluded
  EXPECT_EQ(lines[460], "    10.00000    -15.0000");
  EXPECT_EQ(lines[lines.size() - 2], "    15.00000         0");
  EXPECT_EQ(lines.back(), "    35.00000       -48");

  // Several patterns name the file by pattern; no points, no file.
  Make_Run(12, 100);
  qd::Pcr.File_Names[0] = "lab6";
  EXPECT_EQ(qd::final_output::detail::Pattern_File_Name(3, ".agr"), "lab6_3.agr");
  EXPECT_EQ(qd::final_output::detail::Pattern_File_Name(12, ".agr"), "lab6_12.agr");
  EXPECT_TRUE(Write_Grace_File(12, 0, 100.0f, 0));
  EXPECT_FALSE(fs::exists("lab6_12.agr"));
}

TEST_F(Plot_Files_Test, GraceTickSpacing) {
  using qd::final_output::Grace_Tick_Spacing;
  EXPECT_EQ(Grace_Tick_Spacing(1000, 12500.0f), 2000);
  EXPECT_EQ(Grace_Tick_Spacing(500, 19000.0f), 4000);
  EXPECT_EQ(Grace_Tick_Spacing(100, 900.0f), 100);
  EXPECT_EQ(Grace_Tick_Spacing(100, NAN), 100);
  // A range no 32-bit spacing can cover ends the doubling when it wraps.
  EXPECT_EQ(Grace_Tick_Spacing(1000000, 1.0e12f), -198967296);  // 4096000000 wrapped
  // A quotient beyond the integer range counts as below 10.
  EXPECT_EQ(Grace_Tick_Spacing(1000000, 3.0e38f), 1000000);
}

}  // namespace
