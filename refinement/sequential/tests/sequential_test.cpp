// The core of sequential refinement: names, zero-filled search, report
// fields, the loop with its log, removals and copies, on a fake run.
#include "qd/sequential/sequential.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/sequential/testing/sequential_fixture.hpp"
#include "vdl/messages/recording.hpp"

namespace {

namespace fs = std::filesystem;
namespace seq = qd::sequential;
namespace msg = vdl::messages;
using fixture::Bytes;
using fixture::Sequential_Test;
using fixture::Touch;

// The width is the number of digits for a positive number, while zero and negative numbers fall to
// the nine-character field and come out padded with blanks on the left.
TEST_F(Sequential_Test, NumberFormats) {
  const std::vector<std::tuple<int32_t, std::string, int32_t, std::string>> cases = {
      {1, "(a,i1)", 1, "1"},
      {9, "(a,i1)", 1, "9"},
      {10, "(a,i2)", 2, "10"},
      {99999, "(a,i5)", 5, "99999"},
      {99999999, "(a,i8)", 8, "99999999"},
      {100000000, "(a,i9)", 9, "100000000"},
      {0, "(a,i9)", 9, "        0"},
      {-3, "(a,i9)", 9, "       -3"}};
  for (const auto& [n, format, width, text] : cases) {
    EXPECT_EQ(seq::Get_Int_Format(n).Format, format) << n;
    EXPECT_EQ(seq::Get_Int_Format(n).Width, width) << n;
    EXPECT_EQ(seq::Get_Int_Format_B(n), format) << n;
    EXPECT_EQ(seq::Plain_Number(n), text) << n;
  }
  EXPECT_EQ(seq::Zero_Filled(7, 3), "007");
  EXPECT_EQ(seq::Zero_Filled(1234, 3), "1234");  // more digits than the width keep them all
  // A digit count of 0 writes the number plainly; any other count is the zero-filled width.
  EXPECT_EQ(seq::Data_Name("abc", 12, 0), "abc12");
  EXPECT_EQ(seq::Data_Name("abc", 12, 5), "abc00012");
}

// Three sets of files are laid down so that each search ends differently: plain numbers,
// three-digit numbers and one eight-digit number. The number 7 is used for "zf" because zf007 has
// a single form at width 3 that neither the plain name nor a wider one can match.
TEST_F(Sequential_Test, NamingSchemes) {
  for (int n = 7; n <= 9; ++n) Touch("abc" + std::to_string(n) + ".dat");
  for (int n = 7; n <= 11; ++n) Touch("zf" + seq::Zero_Filled(n, 3) + ".dat");
  Touch("w" + seq::Zero_Filled(5, 8) + ".xy");
  struct Case {
    std::string code, ext;
    int32_t m;
    bool multi, found;
    int32_t digits;
    std::string probe;
  };
  const std::vector<Case> cases = {
      {"abc", ".dat", 7, false, true, 0, ""},            // plain
      {"zf", ".dat", 7, false, true, 3, "zf007"},        // widths 8, 7, ... 3 tried
      {"w", ".xy", 5, false, true, 8, "w00000005"},      // the widest first
      {"none", ".dat", 7, false, false, 0, "none0"},     // every width down to 2 tried
      {"none", ".dat", 7, true, true, 0, ""},            // multi-pattern: plain, unchecked
      {"zf", ".dat", 0, false, false, 0, "zf00000000"},  // 0: nine-character field, no search
  };
  for (const Case& c : cases) {
    // Probe is compared only where the table gives a text. It holds the last name tried, without
    // the extension, so it shows both the order of the widths and where the search stopped.
    const seq::Naming n = seq::Choose_Naming(c.code, c.ext, c.m, c.multi);
    EXPECT_EQ(n.Found, c.found) << c.code << c.m;
    EXPECT_EQ(n.Digits, c.digits) << c.code << c.m;
    if (!c.probe.empty()) {
      EXPECT_EQ(n.Probe, c.probe) << c.code << c.m;
    }
  }
  EXPECT_EQ(seq::Choose_Naming("zf", ".dat", 0, false).Plain_Name, "zf        0");
}

// What counts is whether the path climbs above its start at some step: "sub/../job" goes down and
// back and passes, "sub/../../x" ends one level up and fails. Dots inside a name, as in "a..b",
// are no parent step, and a backslash separates like a slash.
TEST_F(Sequential_Test, NamesStayInTheWorkingDirectory) {
  for (const char* ok : {"job", "sub/job", "a..b", "data.v2", "sub/../job"})
    EXPECT_TRUE(seq::Stays_In_Working_Directory(ok)) << ok;
  for (const char* bad : {"../job", "sub/../../x", "/tmp/job", "..", "..\\x", "d\\..\\..\\x"})
    EXPECT_FALSE(seq::Stays_In_Working_Directory(bad)) << bad;
}

// Parse_Command_Text works on the text in place, so each row gives both the options taken and what
// is left over. With console true, one more letter is read after the five options, for the prompt:
// in "yyyyy n 10" the n turns prompting off, and after "-temp" the t of "t.txt" is taken, leaving
// ".txt".
TEST_F(Sequential_Test, CommandTexts) {
  struct Case {
    const char* text;
    bool console;
    seq::Text_Read read;
    const char* code;
    const char* ext;
    int32_t first, last;
    const char* save;  // the five options as y and n
    bool prompt;
    int32_t start;
    const char* temp;  // empty for none
    const char* rest;
  };
  const std::vector<Case> cases = {
      {"job data.xy 1 3 yyyyy n 10 -temp temps.txt", true, seq::Text_Read::Read, "data", ".xy", 1, 3, "yyyyy",
       false, 10, "temps.txt", "10 -temp temps.txt"},
      {"job data 5 1", true, seq::Text_Read::Read, "data", ".dat", 5, 1, "nnnnn", true, 0, "", ""},
      // The job with its extension is the job.
      {"job.pcr data 5 1", true, seq::Text_Read::Read, "data", ".dat", 5, 1, "nnnnn", true, 0, "", ""},
      // The five letter positions take "-temp" itself.
      {"job data 1 10 -temp t.txt", true, seq::Text_Read::Read, "data", ".dat", 1, 10, "nnnnn", true, 0, "",
       ".txt"},
      // The split is at the last dot after the last separator.
      {"job ../d.v1/x.xrdml 1 2 ", true, seq::Text_Read::Read, "../d.v1/x", ".xrdml", 1, 2, "nnnnn", true, 0,
       "", ""},
      {"job d/x 1 2 y y n n y", false, seq::Text_Read::Read, "d/x", ".dat", 1, 2, "yynny", true, 0, "", ""},
      {"job d 1 2 yynny", false, seq::Text_Read::Read, "d", ".dat", 1, 2, "yynny", true, 0, "", ""},
      // Fewer than five option characters take the rest from what follows.
      {"job d 1 2 yy 7 -temp my t.txt", false, seq::Text_Read::Read, "d", ".dat", 1, 2, "yynnn", true, 0, "",
       "emp my t.txt"},
      {"job d 1 2 nnnnn 7 -temp my t.txt", false, seq::Text_Read::Read, "d", ".dat", 1, 2, "nnnnn", true, 7,
       "my t.txt", "7 -temp my t.txt"},
      {"job", false, seq::Text_Read::No_Job_Word, "", "", 0, 0, "nnnnn", true, 0, "", "job"},
      {"job data", true, seq::Text_Read::Bad_Rest, "", "", 0, 0, "nnnnn", true, 0, "", "data"},
      {"job data 1", true, seq::Text_Read::Bad_Rest, "", "", 1, 0, "nnnnn", true, 0, "", "1"},
      {"job data x y", false, seq::Text_Read::Bad_Rest, "", "", 0, 0, "nnnnn", true, 0, "", "x y"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    seq::Options o;
    // Starts true so that a false afterwards can only come from the parser.
    bool prompt = true;
    ASSERT_EQ(seq::Parse_Command_Text(text, o, c.console, prompt), c.read) << c.text;
    // Checked for failed reads too: "job data" leaves "data", so the job word is gone by the time
    // the numbers are found missing.
    EXPECT_EQ(text, c.rest) << c.text;
    // A row that does not read is judged by its status and its rest alone; the option columns of
    // such rows are not compared.
    if (c.read != seq::Text_Read::Read) continue;
    EXPECT_EQ(o.Job_Code, "job") << c.text;
    EXPECT_EQ(o.Data_Code, c.code) << c.text;
    EXPECT_EQ(o.Data_Ext, c.ext) << c.text;
    EXPECT_EQ(o.First, c.first) << c.text;
    EXPECT_EQ(o.Last, c.last) << c.text;
    std::string save;
    // Turns the five flags back into letters in the order of the Save array, so a swapped pair
    // shows up as a different text.
    for (bool b : o.Save) save += b ? 'y' : 'n';
    EXPECT_EQ(save, c.save) << c.text;
    EXPECT_EQ(prompt, c.prompt) << c.text;
    EXPECT_EQ(o.Start_Count, c.start) << c.text;
    EXPECT_EQ(o.Temperature_Given, *c.temp != 0) << c.text;
    EXPECT_EQ(o.Temperature_File, c.temp) << c.text;
  }
}

// The field is twelve characters with three significant digits, as a Fortran G format writes it: a
// value without an exponent keeps four blanks at the end, where 2351 needs them for E+04.
TEST_F(Sequential_Test, ReportFields) {
  EXPECT_EQ(seq::Chi2_Field(1.234f), "    1.23    ");
  EXPECT_EQ(seq::Chi2_Field(123.4f), "    123.    ");
  EXPECT_EQ(seq::Chi2_Field(2351.0f), "   0.235E+04");
  EXPECT_EQ(seq::Chi2_Field(0.0f), "    0.00    ");
  // Forty characters are more than the name column holds, so the name is cut to 30 and its
  // extension is lost. The text before it takes 29 characters, which puts ": Chi2 = " at 29 + 30 =
  // 59 whatever the name's length.
  const std::string name(40, 'n');
  const std::string line = seq::Report_Line(false, name + ".dat", 1, 1.234f);
  EXPECT_EQ(line, "      ## Quandrel processing " + std::string(30, 'n') + ": Chi2 =     1.23");
  EXPECT_EQ(line.find(": Chi2 = "), 59u);
  const std::string multi = seq::Report_Line(true, "", 6, 2.0f);
  EXPECT_EQ(multi.substr(0, 70), "      ## Quandrel processing sequential multi_pattern file number:   6");
  EXPECT_EQ(multi.substr(71), ": Chi2 =     2.00");
}

TEST_F(Sequential_Test, SeriesRunsCopiesAndRemoves) {
  for (int n = 10; n <= 12; ++n) Touch("abc" + std::to_string(n) + ".xy");
  // A directory under the target's name makes this one copy fail, while the copies for 10 and 12
  // can still be made.
  fs::create_directory("abc11.prf");  // a copy that cannot be made
  seq::Options o;
  o.Job_Code = "job";
  o.Data_Code = "abc";
  o.Data_Ext = ".xy";
  // First above Last makes the series count down, so the runs are expected as 12, 11, 10.
  o.First = 13;  // missing: skipped
  o.Last = 10;
  o.Save[seq::Save_Prf] = o.Save[seq::Save_Hkl] = o.Save[seq::Save_Dis] = true;
  // Twelve phases make the suffix of the per-phase copies reach two digits.
  qd::Pcr.NPHASE = 12;
  Screen.clear();
  const seq::Front_End fe{{"header"}, Show, Chi2, Fake_Run};
  std::string error;
  ASSERT_TRUE(seq::Start_Log(o, fe, error)) << error;
  // The naming is found from 10, a file that exists; 13 would find nothing to settle the scheme
  // by.
  const seq::Naming naming = seq::Choose_Naming(o.Data_Code, o.Data_Ext, 10, false);
  // The series still succeeds although one copy could not be made: that failure goes to the log
  // and not into the result.
  EXPECT_TRUE(seq::Run_Series(o, naming, fe));
  EXPECT_EQ(Runs, (std::vector<std::string>{"abc12.xy", "abc11.xy", "abc10.xy"}));
  EXPECT_EQ(qd::Seq_File_Count, 3);
  EXPECT_EQ(qd::Msg.Unit, 6);
  ASSERT_EQ(Screen.size(), 3u);
  // The eight characters of "abc12.xy" are filled with 22 blanks to the 30 of the name column.
  EXPECT_EQ(Screen[0], "      ## Quandrel processing abc12.xy" + std::string(22, ' ') + ": Chi2 =     1.23");
  EXPECT_FALSE(fs::exists("job.out"));
  EXPECT_FALSE(fs::exists("job.sum"));
  EXPECT_EQ(Bytes("abc12.prf"), "abc12\n");
  EXPECT_EQ(Bytes("abc10_1.hkl"), "abc10\n");
  EXPECT_EQ(Bytes("abc12_12.hkl"), "abc12\n");  // phase 12 keeps its digits
  EXPECT_EQ(Bytes("abc10_1.dis"), "abc10\n");
  EXPECT_FALSE(fs::exists("abc10_2.hkl"));  // no source, no copy
  // The log is still open after the series and is closed here so that its whole text is in the
  // file before it is read.
  records::Close(seq::Log_Unit);
  const std::string log = Bytes("job.log");
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // log begins with the text.
  EXPECT_EQ(log.rfind("header\n => Analysis of data files of code: abc\n    between  numbers   13 and   10\n"
                      " => The code of the starting *.pcr file is:job\n",
                      0),
            0u);
  EXPECT_NE(log.find(" => The file job.prf could not be copied to abc11.prf: "), std::string::npos);
  std::size_t dashes = 0;
  // The newline belongs to the searched text, so a rule is counted once even though the next
  // search starts only one character further on.
  for (std::size_t at = 0; (at = log.find(std::string(80, '-') + "\n", at)) != std::string::npos; ++at)
    ++dashes;
  EXPECT_EQ(dashes, 3u);
}

// A run that fails does not stop the series, but the series reports it.
TEST_F(Sequential_Test, FailedRunIsReported) {
  for (int n = 1; n <= 3; ++n) Touch("d" + std::to_string(n) + ".dat");
  seq::Options o;
  o.Job_Code = "job";
  o.Data_Code = "d";
  o.Data_Ext = ".dat";
  o.First = 1;
  o.Last = 3;
  // Fake_Run must come first in the condition: it records the run, so the size is 2 exactly during
  // the second run, which then reports failure.
  const seq::Front_End fe{{}, Show, Chi2, [] { return Fake_Run() && Runs.size() != 2; }};
  std::string error;
  ASSERT_TRUE(seq::Start_Log(o, fe, error)) << error;
  EXPECT_FALSE(seq::Run_Series(o, seq::Choose_Naming(o.Data_Code, o.Data_Ext, 1, false), fe));
  // The third name shows that the series went on after the failed second run, and the count below
  // includes the failed one.
  EXPECT_EQ(Runs, (std::vector<std::string>{"d1.dat", "d2.dat", "d3.dat"}));
  EXPECT_EQ(qd::Seq_File_Count, 3);
}

// A pattern's data-file name from the control file of a multi-pattern
// series that leaves the working directory gets no copy.
TEST_F(Sequential_Test, CopyOutsideTheWorkingDirectoryIsRefused) {
  seq::Options o;
  o.Job_Code = "job";
  o.Data_Code = "multi_pattern";
  o.First = o.Last = 1;
  o.Multi_Pattern = true;
  o.Save[seq::Save_Prf] = true;
  qd::Dim.NPATT = 2;
  // The name of pattern 2 is set before the series and that of pattern 1 only inside the run, so
  // the copy has to take its names after the run has ended.
  qd::Pcr.File_Names[2] = "../escaped";
  const seq::Front_End fe{{}, Show, Chi2, [] {
                            qd::Pcr.File_Names[1] = "inside";
                            Touch("job_1.prf");
                            Touch("job_2.prf");
                            return true;
                          }};
  std::string error;
  ASSERT_TRUE(seq::Start_Log(o, fe, error));
  // With the multi-pattern flag the naming is accepted unchecked, so no data file has to exist
  // here.
  seq::Run_Series(o, seq::Choose_Naming(o.Data_Code, ".dat", 1, true), fe);
  // Pattern 1 still gets its copy: the refusal concerns a single target and not the whole series.
  EXPECT_TRUE(fs::exists("inside.prf"));
  EXPECT_FALSE(fs::exists("../escaped.prf"));
  records::Close(seq::Log_Unit);
  EXPECT_NE(Bytes("job.log").find(" => The copy ../escaped.prf would leave the working directory: not made"),
            std::string::npos);
}

}  // namespace
