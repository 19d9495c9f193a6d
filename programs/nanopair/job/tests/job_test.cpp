// The job of a run: the formula parser, the tolerant table reader, the
// three observed layouts with their windows and sigma rules, and the job
// reader's frame, pattern and phase keywords and phase set-up, with the
// refusals that replace the old program's undefined cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "nanopair/job/formula.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/job/table.hpp"
#include "nanopair/job/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::job {
namespace {

std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "/nanopair_job_" + std::to_string(::getpid()) + "_" + name;
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = Temp(name);
  std::ofstream(path) << text;
  return path;
}

TEST(Formula, ParsesSymbolsAmountsAndGroups) {
  struct Case {
    std::string formula;
    std::vector<std::string> symbols;
    std::vector<float> amounts;
    int32_t distinct;
  };
  const std::vector<Case> cases = {
      {"Ca3(PO4)2", {"Ca", "P", "O"}, {3, 2, 8}, 3},
      {"(OH)2", {"O", "H"}, {2, 2}, 2},
      {"CH3COOH", {"C", "H", "C", "O", "O", "H"}, {1, 3, 1, 1, 1, 1}, 3},
      {"H2.5O", {"H", "O"}, {2.5f, 1}, 2},
      {"CA", {"C", "A"}, {1, 1}, 2},
      {"H1.23456", {"H"}, {1.2345f}, 1},
      {"2(OH)", {"O", "H"}, {1, 1}, 2},
      {"Ca(Mg(OH)2)3", {"Ca", "Mg", "O", "H"}, {1, 1, 6, 6}, 4},
      {"Fe4.000O6.000", {"Fe", "O"}, {4, 6}, 2},
  };
  for (const Case& c : cases) {
    Formula_Entries e;
    std::string message;
    ASSERT_TRUE(Read_Chemical_Formula(c.formula, e, message)) << c.formula << message;
    EXPECT_EQ(e.Symbols, c.symbols) << c.formula;
    ASSERT_EQ(e.Amounts.size(), c.amounts.size()) << c.formula;
    for (std::size_t i = 0; i < e.Amounts.size(); ++i)
      EXPECT_NEAR(e.Amounts[i], c.amounts[i], 1.0e-5f) << c.formula;
    EXPECT_EQ(e.Distinct, c.distinct) << c.formula;
  }
}

TEST(Formula, RefusesWhatIsNotAFormula) {
  std::string many;
  for (int i = 0; i < 11; ++i) many += "(H)2";
  for (const std::string f : {"Ca(OH)2H2O", "H1.2.3", many.c_str()}) {
    Formula_Entries e;
    std::string message;
    EXPECT_FALSE(Read_Chemical_Formula(f, e, message)) << f;
    EXPECT_FALSE(message.empty()) << f;
    EXPECT_TRUE(e.Symbols.empty()) << f;
  }
}

TEST(Text, SplitsAtDelimitersWithEscapes) {
  EXPECT_EQ(Squeeze_Blanks("  a\t\t b  c"), "a b c");
  EXPECT_EQ(Split_Arguments("x,  y , z", " ,"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(Split_Arguments("x y,z", ","), (std::vector<std::string>{"x y", "z"}));
  EXPECT_EQ(Split_Arguments("a\\,b,c", ","), (std::vector<std::string>{"a,b", "c"}));
  std::string text = "key= value", before;
  char sep = ' ';
  Split_At_Delimiter(text, "= ", before, &sep);
  EXPECT_EQ(before, "key");
  EXPECT_EQ(sep, '=');
  EXPECT_EQ(text, "value");
}

TEST(Text, CaseQuotesAndSubstrings) {
  EXPECT_EQ(Upper_Unquoted("abc 'def' g"), "ABC 'def' G");
  EXPECT_EQ(Upper_Unquoted("ab 'cd"), "AB 'cd");
  EXPECT_EQ(Lower_Unquoted("GVARY \"Ab\" CELL"), "gvary \"Ab\" cell");
  std::string t = "gvary scalef cell size";
  Delete_Substring(t, "cell");
  EXPECT_EQ(t, "gvary scalef  size");
  t = "a-b-c";
  Delete_All_Substrings(t, "-");
  EXPECT_EQ(t, "abc");
  Delete_All_Substrings(t, "  ");  // a blank substring changes nothing
  EXPECT_EQ(t, "abc");
  EXPECT_EQ(Keep_Letters("a1 b-2C"), "abC");
  EXPECT_EQ(Shift_Text("abcd", 2, 4), "  ab");
  EXPECT_EQ(Shift_Text("abcd", -1, 4), "bcd");
  EXPECT_EQ(Shift_Text("abcd", 4, 4), "");
  EXPECT_EQ(Insert_Text("abcd", "XY", 2, 5), "aXYbc");
  EXPECT_EQ(Insert_Text("abcd", "XY", 6, 5), "abcd");
  for (const auto& [in, out] : {std::pair<const char*, const char*>{"1.2500", "1.25"},
                                {"0.000", "0.0"},
                                {"000", "000"},
                                {"1.500E-03", "1.5E-03"},
                                {"2.", "2.0"}})
    EXPECT_EQ(Trim_Trailing_Zeros(in), out) << in;
  std::size_t match = 0;
  Find_Matching_Delimiter("f(a(b)c)", 2, match);
  EXPECT_EQ(match, 8u);
  Find_Matching_Delimiter("f(a(b)c)", 8, match);
  EXPECT_EQ(match, 2u);
  vdl::messages::Start_Recording();
  match = 0;
  Find_Matching_Delimiter("f(a(b)c", 2, match);
  Find_Matching_Delimiter("f(a)", 1, match);
  EXPECT_EQ(match, 0u);
  EXPECT_EQ(vdl::messages::Recorded_Lines(),
            (std::vector<std::string>{"( has no matching delimiter", "f is not a valid delimiter"}));
}

TEST(Text, NumbersWithStatus) {
  struct Case {
    const char* text;
    int32_t status;
    double real;  // the value left or read
    int32_t integer;
  };
  const Case cases[] = {{"2.5 3.0", 0, 2.5, 3},
                        {"-2.5", 0, -2.5, -3},
                        {"1.5e", 3, 7.0, 7},
                        {"3e9", 0, 3.0e9, 7},
                        {"", -1, 7.0, 7}};
  for (const Case& c : cases) {
    double d = 7.0;
    int32_t i = 7, status = 0, istatus = 0;
    Text_To_Real_dp(c.text, d, status);
    Text_To_Int_i4(c.text, i, istatus);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(d, c.real) << c.text;
    EXPECT_EQ(i, c.integer) << c.text;
    EXPECT_EQ(istatus, std::string(c.text) == "3e9" ? Out_Of_Range : c.status) << c.text;
  }
  double d = 7.0;
  int32_t status = 0;
  Text_To_Real_dp("abc", d, status);
  EXPECT_GT(status, 0);
  EXPECT_EQ(d, 7.0);
  float f = 0.0f;
  Text_To_Real_sp("1e39", f, status);
  EXPECT_EQ(status, Out_Of_Range);
  int64_t big = 0;
  Text_To_Int_i8("3e9", big, status);
  EXPECT_EQ(big, 3000000000);
  EXPECT_EQ(Number_To_Text_dp(3.14159, "f10.4"), "3.1416");
  EXPECT_EQ(Number_To_Text_i4(12345, "i3"), "***");
  EXPECT_EQ(Number_To_Text_i8(30000000000, "i12"), "30000000000");
  EXPECT_EQ(Number_To_Text_i8(30000000000, "i5"), "*****");
}

TEST(Text, DataLinesAndNameValues) {
  const std::string path = Temp("data.txt");
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(71, path, o), records::Ok);
  Write_Name_Value_i4(71, "n", 120, "i5");
  Write_Name_Value_sp(71, "x", 1.25f, "f10.4");
  records::Write_Record(71, "   ! note");
  records::Write_Record(71, "");
  records::Write_Record(71, "1 2 ! comment");
  records::Close(71);
  ASSERT_EQ(records::Open(71, path, {}), records::Ok);
  std::string line;
  EXPECT_EQ(Read_Data_Line(71, line), 0);
  EXPECT_EQ(line, "n = 120");
  EXPECT_EQ(Read_Data_Line(71, line), 0);
  EXPECT_EQ(line, "x = 1.25");
  EXPECT_EQ(Read_Data_Line(71, line), 0);
  EXPECT_EQ(line, "1 2");
  EXPECT_LT(Read_Data_Line(71, line), 0);
  records::Close(71);
  std::ifstream in(path);
  std::getline(in, line);
  EXPECT_EQ(line, " n = 120");
}

TEST(TableReader, CountsHeaderAndColumns) {
  vdl::messages::Start_Recording();
  std::string text = "Title of data\n# r G s\n! comment\n";
  for (int i = 0; i < 200; ++i) text += std::to_string(0.1 * i) + "  " + std::to_string(i) + "\t 0.5\n";
  Numeric_Table t;
  // The rows are read in chunks on the pool: each row gets its own line's
  // values on one thread and on eight.
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    EXPECT_TRUE(Read_Table_File(Write("t1.dat", text), t));
    vdl::threads::Set_Thread_Count(0);
    ASSERT_EQ(t.Rows, 200);
    ASSERT_EQ(t.Columns, 3);
    for (int32_t i = 0; i < t.Rows; ++i) {
      ASSERT_EQ(t.At(i, 0), std::stof(std::to_string(0.1 * i))) << threads << " threads, row " << i;
      ASSERT_EQ(t.At(i, 1), static_cast<float>(i)) << threads << " threads, row " << i;
      ASSERT_EQ(t.At(i, 2), 0.5f) << threads << " threads, row " << i;
    }
  }

  EXPECT_FALSE(Read_Table_File(Write("t2.dat", "# nothing\n\nnan 1 2\n"), t));
  EXPECT_EQ(t.Rows, 0);
  EXPECT_EQ(t.Columns, 1);
  EXPECT_NE(vdl::messages::Recorded().screen.find("Warning: didn''t read everything!!!"), std::string::npos);

  EXPECT_TRUE(Read_Table_File(Write("t3.dat", "1.0,2.0,3.0\n4,5,6\n"), t, ','));
  EXPECT_EQ(t.Columns, 3);
  EXPECT_FLOAT_EQ(t.At(1, 2), 6.0f);

  // A value that is not wholly a number is never 0: it stops the run named
  // with its file, line and field.
  for (const char* bad : {"x", "1,5", "?", "nan", "-inf"}) {
    vdl::messages::Start_Recording();
    EXPECT_THROW(Read_Table_File(Write("t4.dat", std::string("1 2 3\n4 ") + bad + " 6\n"), t),
                 vdl::messages::Recorded_Stop)
        << bad;
    EXPECT_NE(vdl::messages::Recorded().screen.find(
                  std::string("t4.dat, line 2: field 2 of the data line, '") + bad + "', is not a number"),
              std::string::npos)
        << vdl::messages::Recorded().screen;
  }
  EXPECT_TRUE(Read_Table_File(Write("t5.dat", "1 2 3\n4 +5 6\n"), t));
  EXPECT_FLOAT_EQ(t.At(1, 1), 5.0f);
}

// The points end at a blank line or at closing text after them; a line
// among or after them that is numbers but its first word is a point
// written wrongly, refused with its line, never the data's end.
TEST(TableReader, ThePointsEndAtClosingText) {
  Numeric_Table t;
  for (const char* closing : {"end of data\n", "# end\n", "\n\nnotes\n"}) {
    vdl::messages::Start_Recording();
    EXPECT_TRUE(Read_Table_File(Write("t6.dat", std::string("# r G\n1 2\n3 4\n") + closing), t)) << closing;
    EXPECT_EQ(t.Rows, 2) << closing;
  }
  for (const char* text : {"# r G\n1 2\nabc 4\n5 6\n", "# r G\n1 2\n3 4\nnan 6\n"}) {
    vdl::messages::Start_Recording();
    EXPECT_THROW(Read_Table_File(Write("t7.dat", text), t), vdl::messages::Recorded_Stop) << text;
    const std::string screen = vdl::messages::Recorded().screen;
    EXPECT_NE(screen.find("t7.dat, line "), std::string::npos) << screen;
    EXPECT_NE(screen.find("is not a number"), std::string::npos) << screen;
  }
}

TEST(ObservedFiles, PdfguiLayoutsWindowsAndSigmas) {
  vdl::messages::Start_Recording();
  // Four columns after "##### start data", two comment lines, a window.
  std::string four = "[PDF]\nqmax=26\n##### start data\n#O0 rg\n#L r G dr dG\n";
  for (int i = 0; i < 20; ++i)
    four += std::to_string(1.0 + 0.1 * i) + " " + std::to_string(i) + " 0.0 0.25\n";
  PDF_Pattern p;
  p.Pdf_File = Write("four.gr", four);
  ASSERT_TRUE(Read_PDFgui_File(p, 1.15f, 2.0f));
  ASSERT_EQ(p.Npts, 9);  // 1.2 .. 2.0, of at most L - t - 6 = 16 points
  EXPECT_FLOAT_EQ(p.X[0], 1.2f);
  EXPECT_FLOAT_EQ(p.Sigma[3], 0.25f);
  EXPECT_FLOAT_EQ(p.Rmin, 1.2f);
  EXPECT_NEAR(p.Step, 0.1f, 1.0e-6f);  // the spacing of the points kept

  // Two columns: sigmas 5 % above the minimum of the points read.
  std::string two = "# start data\n";
  for (int i = 0; i < 20; ++i) two += std::to_string(1.0 + 0.1 * i) + " " + std::to_string(10 + i) + "\n";
  p = {};
  p.Pdf_File = Write("two.gr", two);
  ASSERT_TRUE(Read_PDFgui_File(p, 0.0f, 5.0f));
  ASSERT_EQ(p.Npts, 16);  // L - t - 4
  const float b = 10.0f - 0.01f * 15.0f;
  EXPECT_NEAR(p.Sigma[0], 0.05f * (10.0f - b), 1.0e-6f);
  EXPECT_NEAR(p.Sigma[15], 0.05f * (25.0f - b), 1.0e-5f);

  // A value that is not wholly a number is a point written wrongly, never
  // the end of the data: it stops the run named with its line; text after
  // the points, or a blank line after the last, still ends them.
  for (const char* bad : {"nan", "abc", "2,5"}) {
    p = {};
    p.Pdf_File = Write("nan.gr", std::string("# start data\n1.0 2.0\n1.1 ") + bad + "\n1.2 2.0\n\n\n\n\n");
    vdl::messages::Start_Recording();
    EXPECT_THROW(Read_PDFgui_File(p, 0.0f, 5.0f), vdl::messages::Recorded_Stop) << bad;
    EXPECT_NE(vdl::messages::Recorded().screen.find("nan.gr, line 3: "), std::string::npos)
        << vdl::messages::Recorded().screen;
  }
  p = {};
  p.Pdf_File = Write("end.gr", "# start data\n1.0 2.0\n1.1 2.5\n\nend of the data\n\n\n");
  ASSERT_TRUE(Read_PDFgui_File(p, 0.0f, 5.0f));
  EXPECT_EQ(p.Npts, 2);
  // A blank line with points after it would end them in the middle.
  p = {};
  p.Pdf_File = Write("blank.gr", "# start data\n1.0 2.0\n1.1 2.5\n\n1.2 2.0\n\n\n\n");
  vdl::messages::Start_Recording();
  EXPECT_THROW(Read_PDFgui_File(p, 0.0f, 5.0f), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find("blank.gr, line 4: a blank line stands before"),
            std::string::npos)
      << vdl::messages::Recorded().screen;
}

TEST(ObservedFiles, XySigmaNeedsThirtyLinesAfterItsFirstPoint) {
  vdl::messages::Start_Recording();
  for (const int more : {29, 30}) {
    std::string text = "! header\n";
    for (int i = 0; i <= more; ++i) text += std::to_string(i * 0.1) + " " + std::to_string(i) + " 0.3\n";
    PDF_Pattern p;
    p.Pdf_File = Write("xy" + std::to_string(more) + ".dat", text);
    EXPECT_EQ(Read_XYSigma_File(p), more == 30) << more;
  }
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(i * 0.1) + " " + std::to_string(i) + "\n";
  text += "end of data\n";
  PDF_Pattern p;
  p.Pdf_File = Write("xy2.dat", text);
  ASSERT_TRUE(Read_XYSigma_File(p));
  EXPECT_EQ(p.Npts, 40);
  EXPECT_NEAR(p.Sigma[0], std::sqrt(0.01f * 39.0f), 1.0e-5f);
}

// The first point tells the columns: a sigma written there that is no
// number is refused naming its file, line and field, on the first point as
// on any later one, never read as a file of two columns whose sigmas are
// estimated.
TEST(ObservedFiles, XySigmaSigmaWrittenWronglyIsRefusedOnAnyPoint) {
  // Points 0.5 .. 4.0 after a comment line; the sigma of point bad_at (0-based)
  // written sigma.
  const auto points = [](std::size_t bad_at, const std::string& sigma) {
    std::string text = "! r G sigma\n";
    for (std::size_t i = 0; i < 36; ++i)
      text += std::to_string(0.5 + 0.1 * static_cast<double>(i)) + " " + std::to_string(i + 2) + " " +
              (i == bad_at ? sigma : "0.3") + "\n";
    return text;
  };
  for (const std::size_t at : {0u, 10u}) {
    for (const std::string bad : {"nan", "abc", "?", "-inf", "1,5"}) {
      PDF_Pattern p;
      p.Pdf_File = Write("xy3.dat", points(at, bad));
      vdl::messages::Start_Recording();
      EXPECT_THROW(Read_XYSigma_File(p), vdl::messages::Recorded_Stop) << bad << " on line " << at + 2;
      const std::string& screen = vdl::messages::Recorded().screen;
      const std::string why = bad == "1,5" ? "the data line holds a decimal comma"
                                           : "field 3 of the data line, '" + bad + "', is not a number";
      EXPECT_NE(screen.find("xy3.dat, line " + std::to_string(at + 2) + ": " + why), std::string::npos)
          << screen;
    }
  }
  // Only two words on the first line: a file of two columns, as before.
  std::string text;
  for (int i = 0; i < 36; ++i) text += std::to_string(0.5 + 0.1 * i) + " " + std::to_string(i + 2) + "\n";
  PDF_Pattern p;
  vdl::messages::Start_Recording();
  p.Pdf_File = Write("xy4.dat", text);
  ASSERT_TRUE(Read_XYSigma_File(p));
  EXPECT_EQ(p.Npts, 36);
  EXPECT_NEAR(p.Sigma[0], std::sqrt(0.01f * 35.0f), 1.0e-5f);
}

TEST(ObservedFiles, FreeColumnsAreWindowedToTheJobRange) {
  vdl::messages::Start_Recording();
  Numeric_Table t;
  t.Rows = 10;
  t.Columns = 2;
  for (int i = 0; i < 10; ++i) {
    t.Values.push_back(1.0f + 0.5f * static_cast<float>(i));
    t.Values.push_back(static_cast<float>(i));
  }
  PDF_Pattern p;
  p.Rmin = 2.0f;
  p.Rmax = 4.2f;
  p.Step = 0.01f;
  Window_Column_Data(p, t);
  ASSERT_EQ(p.Npts, 5);  // 2.0 .. 4.0
  EXPECT_FLOAT_EQ(p.X[0], 2.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.5f);
  EXPECT_NEAR(p.Sigma[0], std::sqrt(0.01f * 4.0f), 1.0e-6f);
  p.Rmin = 10.0f;
  p.Rmax = 11.0f;
  Window_Column_Data(p, t);
  EXPECT_EQ(p.Npts, 0);
  EXPECT_EQ(p.Ymin, std::numeric_limits<float>::max());
}

// A job of one iron-oxide phase in P 1: four Fe and six O atoms.
// A job of iron oxide with more lines in its pattern and phase blocks; a
// PDF_RANGE among the pattern's takes the place of its own, which may stand
// once.
std::string Iron_Oxide(const std::string& extra_pattern, const std::string& extra_phase) {
  const std::string range = extra_pattern.rfind("PDF_RANGE", 0) == 0 ? "" : "PDF_RANGE 1.0 0.01 12.0\n";
  std::string text = "PATTERN_1 2.0\nJOBTYPE X\n" + range + extra_pattern +
                     "PHASE_1 1.0\nTITLE iron oxide\nCELL 5.0 5.0 13.7 90 90 120\nSPGR P 1\n";
  for (int i = 0; i < 4; ++i)
    text += "ATOM Fe" + std::to_string(i + 1) + " Fe 0.0 0.0 " + std::to_string(0.1 + 0.2 * i) + " 0.4 1.0\n";
  for (int i = 0; i < 6; ++i)
    text += "ATOM O" + std::to_string(i + 1) + " O 0.3 0.0 " + std::to_string(0.05 + 0.15 * i) + " 0.5 1.0\n";
  return text + extra_phase;
}

bool Read(const std::string& name, const std::string& text, Job_State& job, std::string& message) {
  vdl::messages::Start_Recording();
  const std::string code = Temp(name);
  std::ofstream(code + ".vdf") << text;
  return Read_Pdf_Job_File(code, job, message, 99);
}

TEST(JobFile, FrameAndPatternKeywords) {
  Job_State job;
  std::string m;
  ASSERT_TRUE(Read("j1", Iron_Oxide("QMAX 3.0\nPDFGETFILE my#1.gr ! observed\n", ""), job, m)) << m;
  EXPECT_EQ(job.Pattern_Count, 1);
  EXPECT_FALSE(job.Patterns[0].Termination);
  EXPECT_EQ(job.Patterns[0].Pdf_File, "my#1.gr");
  EXPECT_EQ(job.Patterns[0].Npts, 1101);
  EXPECT_FLOAT_EQ(job.Patterns[0].Weight, 1.0f);

  ASSERT_TRUE(Read("j2", Iron_Oxide("PDF_RANGE ! none\nQMAX 3.01\n", "PATTERN_2 1.0\n"), job, m)) << m;
  EXPECT_EQ(job.Patterns[0].Npts, 1991);  // blank values: 0.1 .. 20 by 0.01
  EXPECT_TRUE(job.Patterns[0].Termination);

  std::string text = Iron_Oxide("", "");
  for (int i = 10; i >= 1; --i) text.insert(0, "PATTERN_" + std::to_string(i + 1) + "\n");
  EXPECT_FALSE(Read("j3", text, job, m));
  EXPECT_EQ(m, " => Too many patterns in this file ");
  text = Iron_Oxide("", "");
  text.replace(text.find("JOBTYPE X"), 9, "RADIATION electrons");
  EXPECT_FALSE(Read("j4", text, job, m));
  EXPECT_EQ(m, "Unknown radiation type: electrons");
  // Names from the job never leave the working folder.
  EXPECT_FALSE(Read("j6", Iron_Oxide("PDFGETFILE ../obs.gr\n", ""), job, m));
  EXPECT_EQ(m, " => PDFGETFILE: the file ../obs.gr is outside the working folder");
  EXPECT_FALSE(Read("j7", Iron_Oxide("", "PAIRFILE /tmp/pairs.lst\n"), job, m));
  EXPECT_NE(m.find("PAIRFILE"), std::string::npos);
  // An atom without its Biso is no atom of the pair sums.
  EXPECT_FALSE(Read("j8", Iron_Oxide("", "ATOM Fe9 Fe 0.0 0.0 0.0\n"), job, m));
  EXPECT_NE(m.find("the ATOM line of Fe9 takes x, y, z and Biso"), std::string::npos) << m;
}

// A misspelt keyword or a field that is not a number stops the reading
// with the line and the word; indented and comment lines are passed over,
// and so are the lines of the conditions block.
TEST(JobFile, UnknownKeywordsAndUnreadableFields) {
  struct Case {
    const char* pattern;
    const char* phase;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {"QMXA 26.0\n", "", "Line 4 of the job file $: unknown keyword 'QMXA'"},
      {"", "SPHSZIE 3 60\n", "Line 18 of the job file $: unknown keyword 'SPHSZIE'"},
      {"QMAX\u00a026.0\n", "",
       "Line 4 of the job file $: unknown keyword QMAX followed by U+00A0 (a no-break space), where a blank must "
       "stand"},
      {"PDF_RANGE 0.50 O.01 20.0\n", "",
       "Line 3 of the job file $: the field 'O.01' of PDF_RANGE is not a number"},
      {"PDF_RANGE 0.5, 0.01\n", "", "Line 3 of the job file $: PDF_RANGE needs 3 numbers: 0.5, 0.01"},
      {"PDF_RANGE 0,50 0.01 20.0\n", "",
       "Line 3 of the job file $: PDF_RANGE takes 3 numbers, not more (a decimal comma?): 0,50 0.01 20.0"},
      // A range in the other order or ending at the reals' edge, and a ratio
      // of widths no peak can have, named with their line and field.
      {"PDF_RANGE 0.5 20.0 0.01\n", "",
       "Line 3 of the job file $: field 3 of PDF_RANGE, 9.99999978E-03, is not above field 1, 0.5"},
      {"PDF_RANGE 0.5 0.01 1e-38\n", "", "Line 3 of the job file $: field 3 of PDF_RANGE, 9.99999935E-39"},
      {"PDF_RANGE 0.5 30 20\n", "",
       "Line 3 of the job file $: field 2 of PDF_RANGE, 30.0000000, is no step within the range"},
      {"", "SRATIO 1e-38\n",
       "Line 18 of the job file $: field 1 of SRATIO, 9.99999935E-39, is not from 0.001 to 1000"},
      {"QMAX 26.0\nQMAX 20.0\n", "",
       " => $, line 5: QMAX stands twice (line 4 gives it already); it may stand once"},
      {"GLOBAL_ITERATIONS two\n", "", "the field 'two' of GLOBAL_ITERATIONS is not a number"},
      {"", "RCUT 3.O\n", "Line 18 of the job file $: the field '3.O' of RCUT is not a number"},
      {"", "DNS x\n", "the field 'x' of DNS is not a number"},
      {" QMXA 26\n! QMXA\n# QMXA\n\nqmax 26.0 ! the cut\n", "", ""},
      {"", "LSQ_CONDITIONS\nmaxcyc 40\ntol 1e-5\nend\nGVARY Scalef\nSPACEGROUP P 1\n",
       " => $, line 23: SPGR stands twice (line 7 gives it already); it may stand once"},
      {"", "LSQ_CONDITIONS\nend\nmaxcyc 40\n", "Line 20 of the job file $: unknown keyword 'maxcyc'"},
  };
  int k = 0;
  for (const Case& c : cases) {
    Job_State job;
    std::string m;
    const std::string name = "bad" + std::to_string(k++);
    const bool ok = Read(name, Iron_Oxide(c.pattern, c.phase), job, m);
    std::string error = c.error;
    if (const std::size_t at = error.find('$'); at != std::string::npos)
      error.replace(at, 1, Temp(name) + ".vdf");
    // The reader names the file (without its folders) before its words.
    if (const std::size_t at = error.find('%'); at != std::string::npos)
      error.replace(at, 1, std::filesystem::path(Temp(name) + ".vdf").filename().string());
    EXPECT_EQ(ok, error.empty()) << c.pattern << c.phase << m;
    if (!error.empty()) {
      EXPECT_NE(m.find(error), std::string::npos) << m;
    }
  }
}

// The cell as a user may write it: D exponents and tabs read, a decimal
// comma is refused naming the file and the line.
TEST(JobFile, CellNumbersAsWritten) {
  const std::string cell = "CELL 5.0 5.0 13.7 90 90 120";
  const struct {
    const char* line;
    const char* error;  // empty: read, a = 5 and c = 13.7
  } cases[] = {
      {"CELL 5.0D0 5.0d0 1.37D+1 90 90 120", ""},
      {"CELL\t5.0\t5.0 13.7 90 90 120", ""},
      {"CELL 5,0 5,0 13,7 90 90 120",
       " => Phase 1: %, line 6: Bad Cell Parameters... the a (value 1), '5,0', is not a number"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = Iron_Oxide("", "");
    text.replace(text.find(cell), cell.size(), c.line);
    Job_State job;
    std::string m;
    const std::string name = "cell" + std::to_string(k++);
    std::string error = c.error;
    if (const std::size_t at = error.find('$'); at != std::string::npos)
      error.replace(at, 1, Temp(name) + ".vdf");
    // The reader names the file (without its folders) before its words.
    if (const std::size_t at = error.find('%'); at != std::string::npos)
      error.replace(at, 1, std::filesystem::path(Temp(name) + ".vdf").filename().string());
    ASSERT_EQ(Read(name, text, job, m), error.empty()) << m;
    if (!error.empty()) {
      EXPECT_EQ(m, error);
      continue;
    }
    EXPECT_FLOAT_EQ(job.Phases[0].Cell.Cell_Lengths[0], 5.0f);
    EXPECT_FLOAT_EQ(job.Phases[0].Cell.Cell_Lengths[2], 13.7f);
  }
}

TEST(JobFile, SmallestRangeStartAndNormalisedWeights) {
  Job_State job;
  std::string m;
  job.Overall_Rmin = 0.0f;  // what an earlier job may have left
  const std::string two =
      "PATTERN_1 2.0\nJOBTYPE X\nPDF_RANGE 1.5 0.01 10.0\nPATTERN_2 1.0\nJOBTYPE N\n"
      "PDF_RANGE 0.8 0.01 14.0\n";
  std::string text = Iron_Oxide("", "");
  text.replace(0, text.find("PHASE_1"), two);
  ASSERT_TRUE(Read("j5", text, job, m)) << m;
  EXPECT_FLOAT_EQ(job.Overall_Rmin, 0.8f);
  EXPECT_FLOAT_EQ(job.Overall_Rmax, 14.0f);
  EXPECT_NEAR(job.Patterns[0].Weight, 0.6667f, 1.0e-4f);
  EXPECT_NEAR(job.Patterns[1].Weight, 0.3333f, 1.0e-4f);
}

TEST(JobFile, PhaseKeywords) {
  struct Case {
    std::string lines;
    int32_t terms;
    float diameter;
    std::string model;
    int32_t pairs;
    bool list;
  };
  const std::vector<Case> cases = {
      {"SPHSIZE 2 35.0\nMODEL_SHARPF exponent all_dist\n", 5, 35.0f, "EXPONENT", 3, false},
      {"SPHSIZE 7.5 30\nMODEL_SHARPF linear\n", 8, 30.0f, "Factor", 4, false},
      {"MODEL_SHARPF FACTOR RESTR_DIST LIST\n", 0, 0.0f, "FACTOR", 1, true},
  };
  for (const Case& c : cases) {
    Job_State job;
    std::string m;
    ASSERT_TRUE(Read("k", Iron_Oxide("", c.lines), job, m)) << m;
    const PDF_Phase& ph = job.Phases[0];
    EXPECT_EQ(ph.Size_Terms, c.terms) << c.lines;
    EXPECT_FLOAT_EQ(ph.Diameter, c.diameter) << c.lines;
    EXPECT_EQ(ph.Sharp_Model, c.model) << c.lines;
    EXPECT_EQ(ph.Sharp_Pairs, c.pairs) << c.lines;
    EXPECT_EQ(job.Sharp_List_On, c.list) << c.lines;
  }
}

TEST(JobFile, PhaseSetUp) {
  Job_State job;
  std::string m;
  ASSERT_TRUE(Read("s1", Iron_Oxide("BROAD 0.02\n", ""), job, m)) << m;
  const PDF_Phase& ph = job.Phases[0];
  EXPECT_EQ(ph.Formula, "Fe4.000O6.000");
  EXPECT_NEAR(ph.Mean_Weight[0], 0.4f * 26.0f + 0.6f * 8.0f, 1.0e-4f);
  EXPECT_FLOAT_EQ(ph.Rcut, 12.0f);  // BROAD without RCUT
  EXPECT_EQ(ph.Npairs, 55);
  EXPECT_EQ(ph.Atoms.Atoms[0].ADP_Kind, "u_ij");
  EXPECT_NEAR(ph.Atoms.Atoms[0].U[0], 0.4f / 78.95683f, 1.0e-6f);

  ASSERT_TRUE(Read("s2", Iron_Oxide("", "CHEM_FORM Fe2O3\nDNS 5.24\n"), job, m)) << m;
  EXPECT_NEAR(job.Phases[0].Number_Density, 5.24f * 6.0221f / (31.94f * 10.0f), 2.0e-4f);

  EXPECT_FALSE(Read("s3", Iron_Oxide("", "CHEM_FORM Fe2\n"), job, m));
  EXPECT_NE(m.find("discrepancy"), std::string::npos) << m;
}

TEST(JobFile, OccupanciesBisoAndSupercellAtoms) {
  Job_State job;
  std::string m;
  const std::string text =
      "PATTERN_1\nJOBTYPE N\nPHASE_1 1.0\nCELL 4 4 4 90 90 90\nSPGR P 1\n"
      "ATOM O1 O 0.1 0.1 0.1 0.0 0.5\nATOM O2 O 0.6 0.6 0.6 0.0011 1.0\nSUPCEL 2 1 1 N\n";
  ASSERT_TRUE(Read("o1", text, job, m)) << m;
  PDF_Phase& ph = job.Phases[0];
  EXPECT_FLOAT_EQ(ph.Atoms.Atoms[0].Occ, 1.0f);
  EXPECT_FLOAT_EQ(ph.Atoms.Atoms[1].Occ, 2.0f);
  EXPECT_FLOAT_EQ(ph.Atoms.Atoms[0].Biso, 0.1f);
  EXPECT_FLOAT_EQ(ph.Atoms.Atoms[1].Biso, 0.0011f);
  ASSERT_EQ(ph.Generated_Atoms.Atoms.size(), 4u);
  EXPECT_EQ(ph.Generated_Atoms.Atoms[0].Label, "O1_001_000000");
  EXPECT_EQ(ph.Generated_Atoms.Atoms[3].Label, "O2_001_010000");
  EXPECT_FLOAT_EQ(ph.Generated_Atoms.Atoms[3].Coords[0], 0.8f);

  // Long labels keep their generated labels apart and their parents known.
  ph.Atoms.Atoms[0].Label = "Oxygen_site_1";
  ph.Atoms.Atoms[1].Label = "Oxygen_site_2";
  ASSERT_TRUE(Generate_Supercell_Atoms(ph, m));
  EXPECT_EQ(ph.Generated_Atoms.Atoms[0].Label, "Oxygen_site_1_001_000000");
  EXPECT_EQ(ph.Generated_Atoms.Atoms[3].Label, "Oxygen_site_2_001_010000");
  EXPECT_EQ(ph.Generated_Parent, (std::vector<int32_t>{0, 1, 0, 1}));

  // A first occupancy of zero leaves nothing to scale the others to.
  ph.Atoms.Atoms[0].Occ = 0.0f;
  EXPECT_FALSE(Prepare_Phase_Atoms(ph, m));
  EXPECT_NE(m.find("Oxygen_site_1"), std::string::npos) << m;
}

TEST(JobFile, RejectedNumbersStopTheRun) {
  Job_State job;
  std::string m;
  EXPECT_THROW(Read("x1", Iron_Oxide("SCALE_FACTOR\n", ""), job, m), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find(": Blank line Line read as: SCALE_FACTOR"),
            std::string::npos)
      << vdl::messages::Recorded().screen;
  EXPECT_THROW(Read("x2", Iron_Oxide("", "SPHSIZE 40\n"), job, m), vdl::messages::Recorded_Stop);
  // Values after a comment mark glued to one are cut off with the comment:
  // the first one missing is named.
  EXPECT_THROW(Read("x3", Iron_Oxide("", "DELTAS 0.5#9 0.3\n"), job, m), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find(
                "DELTAS: value 2 is missing (the '#' of '0.5#9' begins a comment)"),
            std::string::npos)
      << vdl::messages::Recorded().screen;
  EXPECT_THROW(Read("x4", Iron_Oxide("", "SPHSIZE 3! 40\n"), job, m), vdl::messages::Recorded_Stop);
  EXPECT_NE(
      vdl::messages::Recorded().screen.find("SPHSIZE: value 2 is missing (the '!' of '3!' begins a comment)"),
      std::string::npos)
      << vdl::messages::Recorded().screen;
}

}  // namespace
}  // namespace nanopair::job
