// Damaged and unusual files: refused counts and steps, data that end early,
// the sigmas of negative variances, patterns of no point or one point, and
// the edge cases of each layout that the fixture files do not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "fixture.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Refusal {
  const char* name;
  const char* mode;
  std::string text;
  const char* message;  // a part of the message
};

TEST(Refused, StepsAndCountsAreCheckedBeforeUse) {
  const std::string pairs = Repeat(" 1  100", 10) + "\n";
  const std::string eights = Repeat("     100", 10) + "\n";
  for (
      const Refusal& r : {
          Refusal{"pwk_step0.dat", "PWK",
                  "t\n" + std::string(16, ' ') + "   0.000\n  10.000\n    1000    1000\n",
                  "Number of points negative or zero"},
          Refusal{"pwk_tiny.dat", "PWK",
                  "t\n" + std::string(16, ' ') + " 0.00001\n  10.000\n    1000    1000\n",
                  "exceed the limit"},
          Refusal{"old.dat", "PWKOLD", "5.0 0.0 6.0\n" + pairs, "Number of points negative or zero"},
          Refusal{"old_nan.dat", "PWKOLD", "5.0 NaN 6.0\n" + pairs,
                  "old_nan.dat, line 1: field 2 of the range (start, step, end), 'NaN', is not a number"},
          Refusal{"nls.dat", "NLS", "1.0 -0.1 5.0\n", "Number of points negative or zero"},
          Refusal{"nls_huge.dat", "NLS", "0 1e-18 1e18\n", "exceed the limit"},
          Refusal{
              "nls_past.dat", "NLS", "0 1e-30 1e30\n",
              "nls_past.dat, line 1: field 3 of the range (start, step, end), '1e30', is too large a number"},
          Refusal{"dmc.dat", "DMC", "t\nc\n10 0 20\n" + eights, "2theta_min,step,2theta_max"},
          Refusal{"dmc_few.dat", "DMC", "t\nc\n5 0.1 6\n" + eights, "Number of points too low"},
          Refusal{"step.udf", "PANALYTICAL",
                  "t\nDataAngleRange,10.0,20.0,/\nScanStepSize,0.0,/\nRawScan\n" + eights, "UDF-DATA"},
          Refusal{"step_in.dat", "XYSIGMA", "XYDATA\nTITLE t\nC\nF\nTEMP 1\nINTER 1.0 1.0 1 0.0\n1 2 3\n",
                  "interpolation must be positive"},
          Refusal{"type.gsa", "GSAS", "t\nBANK 1 10 1 CONST 1000 5 0 0 FXYE\n" + eights,
                  "Unknown GSAS data type"},
          Refusal{
              "ralf.gsa", "GSASTOF",
              "t\nBANK 1 3 1 RALF 3200 32 0 0 ALT\n    3200    100   10    3200    100   10    3264    100   10\n",
              "no positive width"},
          Refusal{"pwk_early.dat", "PWK",
                  "t\n" + std::string(16, ' ') + "   2.000\n  10.000\n    1000    1000\n" + " 0-1000\n",
                  "Number of points negative or zero"},
          Refusal{"times.dat", "TIMEVARIABLE", "t\n2\n", "check your instr parameter"},
          // A free-format range of 10^9 points is refused by the limit, as
          // the other layouts refuse theirs.
          Refusal{"huge.dat", "FreeFormat", "0 0.0001 100000\n1 2 3\n",
                  " Error in Intensity file, 1000000000 points exceed the limit of 2000000!"},
          // A counts block shorter than its _STEPCOUNT, ended by a short
          // line or by the end of the file, names where; a line of the
          // block that does not read is named with its field.
          Refusal{"short.uxd", "SOCABIM",
                  "_START=10\n_STEPSIZE=0.1\n_STEPCOUNT=11\n_COUNTS\n" + Repeat(" 5", 8) + "\n 5 5\n",
                  "the data block ends at line 6: 5 5 after 10 of the 11 values of _STEPCOUNT"},
          Refusal{"unread.uxd", "SOCABIM",
                  "_START=10\n_STEPSIZE=0.1\n_STEPCOUNT=11\n_COUNTS\n" + Repeat(" 5", 8) + "\nx y\n",
                  "unread.uxd, line 6: field 1 of the data line, 'x', is not a number"},
          Refusal{"end.uxd", "SOCABIM",
                  "_START=10\n_STEPSIZE=0.1\n_STEPCOUNT=11\n_COUNTS\n" + Repeat(" 5", 8) + "\n",
                  "the data block ends at the end of the file after 8 of the 11 values"},
          // A keyword of the heading that sets one thing stands once.
          Refusal{"start.uxd", "SOCABIM", "_START=10\n_STEPSIZE=0.1\n_START=12\n_COUNTS\n 5 5 5\n",
                  "start.uxd, line 3: _START stands twice (line 1 gives it already); it may stand once"},
          Refusal{"step.uxd", "SOCABIM", "_STEPSIZE=0.1\n_2THETA=10\n\n_STEPSIZE = 0.2\n_COUNTS\n 5 5 5\n",
                  "step.uxd, line 4: _STEPSIZE stands twice (line 1 gives it already); it may stand once"},
          Refusal{"times0.dat", "TIMEVARIABLE",
                  "t\n2\n3\n4\n10 0.05 10.2\n" + Repeat("     1       100", 4) + "     0       100\n",
                  "Zero time"},
      }) {
    const fixture::Scratch scratch;
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(scratch.File(r.name, r.text), p, r.mode);
    EXPECT_TRUE(Err_Pattern) << r.name;
    EXPECT_NE(Err_Pattern_Mess.find(r.message), std::string::npos) << r.name << ": " << Err_Pattern_Mess;
  }
  Init_Err_Pattern();
}

TEST(Early_End, DataThatStopShortAreCutToThePointsRead) {
  const fixture::Scratch scratch;
  // DMC: 31 points announced, 25 given, no sigma block.
  std::string dmc = "t\nc\n10 0.1 13\n" + Repeat(Repeat("     9.0", 10) + "\n", 2) + Repeat("     9.0", 5) +
                    "\n";
  Diffraction_Pattern p;
  Read_Diffraction_Pattern(scratch.File("dmc.dat", dmc), p, "DMC");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 30);  // the last line's blank fields read as zero
  EXPECT_EQ(p.sigma.size(), 30u);
  EXPECT_FLOAT_EQ(p.sigma[0], 9.0f);
  // NLS: every block of the file is read, the last one with what remains.
  std::string nls = "2.0 0.5 14.0\n";
  for (int k = 0; k < 3; ++k) nls += Repeat("     7.0", 10) + "\n" + Repeat("     2.0", 10) + "\n";
  Read_Diffraction_Pattern(scratch.File("nls.dat", nls), p, "NLS");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 25);
  EXPECT_FLOAT_EQ(p.y[24], 7.0f);
  EXPECT_FLOAT_EQ(p.sigma[24], 4.0f);
  // GSAS: a text line ends a bank's points, no fault, and so does a blank
  // line after them; a line of numbers that does not read in its columns
  // is refused, naming it, and so is one whose first value is a word.
  const std::string bank = "t\nBANK 1 20 2 CONST 1000 5 0 0 STD\n" + Repeat("     100", 10) + "\n";
  for (const char* stop : {"end of the data\n", "\n", "\nthe end\n"}) {
    SCOPED_TRACE(stop);
    Read_Diffraction_Pattern(scratch.File("stop.gsa", bank + stop), p, "GSAS");
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    EXPECT_EQ(p.n_points, 10);
    EXPECT_FLOAT_EQ(p.y[9], 100.0f);
  }
  Read_Diffraction_Pattern(scratch.File("stop.gsa", bank + "     100     1x0\n"), p, "GSAS");
  // The whole message: the line quoted, a caret under the field.
  EXPECT_EQ(Err_Pattern_Mess,
            " => stop.gsa, line 4: field 4 of the line, '1x0', is not a number\n '     100     1x0'\n"
            " --------------^");
  // A record whose first value is a word, a blank line before more points,
  // a bank number that is no number and a value after a line's fields are
  // refused naming their line.
  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {bank + "   x 1 2\n", " => stop.gsa, line 4: field 2 of the line, 'x 1 2', is not a number"},
      {bank + "\n" + Repeat("     100", 10) + "\n", " => stop.gsa, line 4: a blank line stands before"},
      {"t\nBANK x 20 2 CONST 1000 5 0 0 STD\n", " => stop.gsa, line 2: field 1 of the BANK line, 'x'"},
      // A fraction in the last count spills past its columns.
      {bank + Repeat("     100", 10) + ".4\n", " => stop.gsa, line 4: '.4' stands after the last field"},
  };
  for (const auto& c : refused) {
    Read_Diffraction_Pattern(scratch.File("stop.gsa", c.text), p, "GSAS");
    EXPECT_TRUE(Err_Pattern) << c.text;
    EXPECT_EQ(Err_Pattern_Mess.substr(0, std::string_view(c.message).size()), c.message) << c.text;
  }
  Init_Err_Pattern();
}

// The fixture's lines with line at (1-based) changed by change.
std::string Changed_Lines(const std::string& name, int at,
                          const std::function<std::string(const std::string&)>& change) {
  std::istringstream in(fixture::Read_All(fixture::Data(name)));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line);) out += (++n == at ? change(line) : line) + "\n";
  return out;
}

// Changed lines of the fixtures. The free format: a blank line of the head
// is passed over and the range's values may be separated by commas (the
// pattern is the clean one's); a line of counts given twice, or a count
// after the range's, is refused naming the line and the value. An X-Y
// file's x must increase: a point given twice is refused naming both lines.
TEST(Changed_Lines, OfTheFixtures) {
  const fixture::Scratch scratch;
  const auto twice = [](const std::string& l) { return l + "\n" + l; };
  const auto blank_before = [](const std::string& l) { return "\n" + l; };
  const struct {
    const char* fixture;
    const char* mode;
    int line;
    std::function<std::string(const std::string&)> change;
    const char* message;  // empty: read as the clean file
  } cases[] = {
      {"counts_free.dat", "FreeFormat", 1, [](const std::string& l) { return "\n" + l; }, ""},
      {"cime.dat", "FreeFormat", 1, [](const std::string&) { return "    8.01,   0.01,  84.99"; }, ""},
      {"cime.dat", "FreeFormat", 1, twice, "the intensities holds more than its 7699 values"},
      {"cime.dat", "FreeFormat", 770, twice,
       "cime.dat, line 771: the intensities holds more than its 7699 values"},
      {"counts_free.dat", "FreeFormat", 2, twice,
       "counts_free.dat, line 3: the intensities holds more than its 11 values"},
      // A point of an X-Y file given twice; one out of order.
      {"xray.xy", "XYSIGMA", 3, twice, "xray.xy, line 4: the point's x, 10.025000, is the x of line 3"},
      {"xray.xy", "XYSIGMA", 3, [](const std::string&) { return "9.5 100"; },
       "xray.xy, line 3: the point's x, 9.5, is below the x of line 2"},
      // The facility's layout ends at a mark, not a count: a heading line
      // or a row of counts given twice is named, and so are a blank line
      // and a fraction spilling past a field's columns.
      {"pwk.dat", "PWK", 6, twice, "pwk.dat, line 7: the row of counts repeats line 6"},
      {"pwk.dat", "PWK", 2, twice,
       "pwk.dat, line 3: the line repeats line 2, a line of the heading given twice"},
      {"pwk.dat", "PWK", 2, blank_before,
       "pwk.dat, line 2: the line is blank where a line of numbers stands"},
      {"pwk.dat", "PWK", 4, [](const std::string& l) { return l + ".4"; },
       "pwk.dat, line 4: '.4' stands after the last field of the line (field 2, columns 9-16)"},
      {"pwk.dat", "PWK", 4, [](const std::string& l) { return l + "!"; },
       "pwk.dat, line 4: '!' stands after the last field of the line"},
      {"pwk.dat", "PWK", 4, [](const std::string& l) { return l + "  ! monitors"; }, ""},
      {"pwk_old.dat", "PWKOLD", 1, [](const std::string&) { return "1,5, 0.1, 6.0"; },
       "pwk_old.dat, line 1: the range (start, step, end) holds more than its 3 values: '1,5,' is written with a "
       "decimal comma"},
      // A row given twice in a layout of a count: the row past the count is
      // refused, and the refusal names the line given twice.
      {"dmc.dat", "DMC", 4, twice, "dmc.dat, line 8: '4628' stands after the last field"},
      {"dmc.dat", "DMC", 4, twice, " => line 5 repeats line 4: a line given twice?"},
      // A count too many after the blocks, a blank head line passed over.
      {"nls.dat", "NLS", 7, twice,
       "nls.dat, line 9: the file holds more lines than the blocks of its 25 points"},
      {"nls.dat", "NLS", 2, blank_before, ""},
      // UXD: a block holds its _STEPCOUNT values, a 2theta moves on; tabs
      // and commas separate values, a decimal comma is refused.
      {"counts_137.uxd", "SOCABIM", 8, twice,
       "counts_137.uxd, line 25: the data block holds more than the 137 values of _STEPCOUNT"},
      {"counts_theta.uxd", "SOCABIM", 7, twice,
       "counts_theta.uxd, line 8: the point's x, 20.0000, is the x of line 7 (a point given twice)"},
      {"counts_137.uxd", "SOCABIM", 8, [](const std::string& l) { return "\t" + l; }, ""},
      // Commas between the values, the first line's 2theta written with a
      // decimal comma: one value more than the lines after it.
      {"counts_theta_comma.uxd", "SOCABIM", 7, [](const std::string& l) { return "20," + l.substr(3); },
       "counts_theta_comma.uxd, line 7: the first line of the data holds 3 values where the lines after it hold 2"},
      {"counts_137.uxd", "SOCABIM", 8,
       [](const std::string&) { return "3085, -917, 728, 654, 7809, -344, 7223, 7052"; }, ""},
      {"counts_137.uxd", "SOCABIM", 8,
       [](const std::string&) { return "1,5 -917 728 654 7809 -344 7223 7052"; },
       "counts_137.uxd, line 8: field 1 of the data line, '1,5', is not a number"},
      // CSV and JCAMP: a point or a row given twice, a blank line before
      // more points.
      {"export.csv", "PANALYTICAL", 11, twice,
       "export.csv, line 12: the point's x, 10.0000, is the x of line 11"},
      {"export.csv", "PANALYTICAL", 12, blank_before, "export.csv, line 12: a blank line"},
      {"export.csv", "PANALYTICAL", 41, twice, "export.csv, line 42: the file holds more points than the 31"},
      {"scan.jcp", "PANALYTICAL", 10, twice, "scan.jcp, line 11: the point's x, 30.000, is the x of line 10"},
      // UDF: the count written with a decimal comma, a line given twice.
      {"scan.udf", "PANALYTICAL", 9, [](const std::string& l) { return "    1,5" + l.substr(8); },
       "scan.udf, line 9: the scan holds more than the 21 counts of its range and step: '1,5,' is a count "
       "written with a decimal comma"},
      {"separated_9.udf", "PANALYTICAL", 6, twice,
       "separated_9.udf, line 371: the scan holds more than the 2920 counts of its range and step"},
      {"two_scans.xrdml", "PANALYTICAL", 17, twice, "two_scans.xrdml, line 18: a second line of counts"},
      // GSAS: a BANK line given twice, a row of a short bank given twice,
      // an ALT position given twice.
      {"cw_std.gsa", "GSAS", 3, twice,
       "cw_std.gsa, line 3: the bank holds no point before the BANK line of line 4"},
      {"short_bank.gsa", "GSAS", 3, twice, "short_bank.gsa, line 4: the row of counts repeats line 3"},
      {"alt_ralf.gsa", "GSASTOF", 3, twice, "alt_ralf.gsa, line 4: the row of counts repeats line 3"},
      {"alt_ralf.gsa", "GSASTOF", 4, [](const std::string& l) { return l.substr(0, 40) + l.substr(20, 20); },
       "alt_ralf.gsa, line 4: ALT data: bin 6 of the bank has no positive width (its positions are the same"},
  };
  // A tab of a heading or a tag stands for a blank: the head of a free
  // file, the keywords and title of a CSV export, an XML tag's attribute.
  const auto tabs = [](const std::string& l) {
    const std::size_t first = l.find_first_not_of(' ');
    std::string out = l.substr(0, first);
    for (std::size_t k = first; k < l.size(); ++k)
      if (l[k] != ' ')
        out += l[k];
      else if (l[k - 1] != ' ')
        out += '\t';
    return out;
  };
  const struct {
    const char* fixture;
    int line;
  } tabbed[] = {{"counts_free.dat", 1}, {"neutron.dat", 1},       {"export.csv", 2},      {"export.csv", 6},
                {"export.csv", 8},      {"counts_export.csv", 3}, {"two_scans.xrdml", 17}};
  for (const auto& t : tabbed) {
    SCOPED_TRACE(std::string(t.fixture) + " line " + std::to_string(t.line) + " with tabs");
    const std::string mode = fixture::Data(t.fixture).find(".dat") != std::string::npos ? "FreeFormat"
                                                                                        : "PANALYTICAL";
    Diffraction_Pattern clean, p;
    Read_Diffraction_Pattern(fixture::Data(t.fixture), clean, mode);
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    const std::string changed = Changed_Lines(t.fixture, t.line, tabs);
    ASSERT_NE(changed.find('\t'), std::string::npos);
    Read_Diffraction_Pattern(scratch.File(t.fixture, changed), p, mode);
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    EXPECT_EQ(p.y, clean.y);
    EXPECT_EQ(p.x_min, clean.x_min);
    EXPECT_EQ(p.x_max, clean.x_max);
    EXPECT_EQ(p.title, clean.title);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " line " + std::to_string(c.line));
    Diffraction_Pattern clean, p;
    Read_Diffraction_Pattern(fixture::Data(c.fixture), clean, c.mode);
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    Read_Diffraction_Pattern(scratch.File(c.fixture, Changed_Lines(c.fixture, c.line, c.change)), p, c.mode);
    if (*c.message == '\0') {
      ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
      EXPECT_EQ(p.n_points, clean.n_points);
      EXPECT_EQ(p.y, clean.y);
      EXPECT_EQ(p.title, clean.title);
    } else {
      EXPECT_TRUE(Err_Pattern);
      EXPECT_NE(Err_Pattern_Mess.find(c.message), std::string::npos) << Err_Pattern_Mess;
    }
  }
  Init_Err_Pattern();
}

TEST(Few_Points, NoPointAndOnePoint) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  Read_Diffraction_Pattern(scratch.File("none.dat", "title\n! only comments\n"), p, "XYSIGMA");
  EXPECT_TRUE(Err_Pattern);
  Read_Diffraction_Pattern(scratch.File("none2.dat", "XYDATA\nT\nC\nF\nTEMP\nINTER 1 1 0 0\n! none\n"), p,
                           "XYSIGMA");
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(p.n_points, 0);
  EXPECT_TRUE(p.x.empty());
  Read_Diffraction_Pattern(scratch.File("one.dat", "title\n12.5 100 5\n"), p, "XYSIGMA");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 1);
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_EQ(p.x_min, 12.5f);
  const std::string xrdml =
      std::string("<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n") +
      "<kAlpha2 unit=\"Angstrom\">1.544</kAlpha2>\n<kBeta unit=\"Angstrom\">1.39</kBeta>\n" +
      "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n" +
      "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n" +
      "<endPosition>10</endPosition>\n<intensities unit=\"counts\">42</intensities>\n";
  Read_Diffraction_Pattern(scratch.File("one.xrdml", xrdml), p, "PANALYTICAL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 1);
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_EQ(p.y[0], 42.0f);
  EXPECT_FLOAT_EQ(p.instr_const[3], 1.39f);
  Read_Diffraction_Pattern(
      scratch.File("dec.xrdml", xrdml.substr(0, xrdml.size() - 26) + "4.5</intensities>\n"), p,
      "PANALYTICAL");
  EXPECT_TRUE(Err_Pattern);
  EXPECT_NE(Err_Pattern_Mess.find("\"counts\""), std::string::npos);
  Init_Err_Pattern();
}

TEST(Multi_Pattern, IsisBanks) {
  Diffraction_Pattern patterns[7];
  std::int32_t n = 7;
  Read_Multi_Pattern(fixture::Data("isis.dat"), patterns, n, "isis");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(n, 2);
  fixture::Compare(patterns[0], "isis_bank1.expect");
  fixture::Compare(patterns[1], "isis_bank2.expect");
  EXPECT_EQ(patterns[1].format_tag, " 14  - isis");
  EXPECT_EQ(patterns[1].x_label, "TOF (micro-seconds)");
  EXPECT_EQ(patterns[5].data_kind, "neutrons_tof");
  EXPECT_EQ(patterns[5].n_points, 0);
  std::int32_t one = 1;
  Read_Multi_Pattern(fixture::Data("isis.dat"), patterns, one, "ISIS");
  EXPECT_EQ(Err_Pattern_Mess, " Error in Intensity file, wrong number of patterns !");
  Read_Multi_Pattern(fixture::Data("isis.dat"), patterns, n, "XRDML");
  EXPECT_EQ(Err_Pattern_Mess, "Invalid Mode");
  Init_Err_Pattern();
}

// Ranges and points that cannot give rising x, and point lines taken for
// head lines: each is refused naming the file, the line and the value as
// read, however the layout states its range (a range line, a keyword, a
// header item, an INTER multiplier or the points' own x).
TEST(Changed_Lines, RangesAndPointsThatCannotRise) {
  const fixture::Scratch scratch;
  const auto put = [](const char* from, const char* to) {
    return [=](const std::string& l) {
      std::string out = l;
      return out.replace(out.find(from), std::string_view(from).size(), to);
    };
  };
  const struct {
    const char* fixture;
    const char* mode;
    int line;
    std::function<std::string(const std::string&)> change;
    const char* message;
  } cases[] = {
      // A range line: a start that makes more points than the file holds,
      // an end below the start, a step that cannot move x.
      {"xray.dat", "FreeFormat", 1, put("10.000", "1e-38"),
       "xray.dat, line 1: the range from 1.E-38 by 0.025 to 160. gives its 6401 intensities"},
      {"xray.dat", "FreeFormat", 1, put("0.025 160.000", "160.000 0.025"),
       "xray.dat, line 1: the range from 10. by 160. to 0.025 ends before its start"},
      {"xray.dat", "FreeFormat", 1, put("160.000", "1e-38"),
       "xray.dat, line 1: the range from 10. by 0.025 to 1.E-38 ends before its start"},
      {"nls.dat", "NLS", 2, put("14.0", "1e-38"),
       "nls.dat, line 2: the range from 2. by 0.5 to 1.E-38 ends before its start"},
      {"times.dat", "TIMEVARIABLE", 5, put("10.0", "1e-38"),
       "times.dat, line 5: the range from 1.E-38 by 0.05 to 10.3 gives its 207 points"},
      // A keyword's step too small to move x, a header's range the wrong
      // way round, a scan's range that gives other counts.
      {"counts_8.uxd", "SOCABIM", 4, put("0.020000", "1e-38"),
       "counts_8.uxd, line 4: the range from 10. by 1.E-38 to 10. has a step too small to move its x"},
      {"counts_export.csv", "PANALYTICAL", 3, put("10.0000,10.2000", "10.2000,10.0000"),
       "counts_export.csv, line 3: Data angle range: the last angle, 10.0000, stands below the first, 10.2000"},
      {"scan.udf", "PANALYTICAL", 6, put("10.0000", "1e-38"),
       "scan.udf, line 6: the range from 1.E-38 by 0.02 to 10.4 gives its 521 counts"},
      {"scan.udf", "PANALYTICAL", 7, put("0.020", "1e-38"),
       "scan.udf, line 7: the range from 10. by 1.E-38 to 10.4 cannot give its points"},
      // The points' own x fall: a JCAMP row, a CSV point, an INTER
      // multiplier that leaves them no room.
      {"scan.jcp", "PANALYTICAL", 12, put("30.200", "1e-38"),
       "scan.jcp, line 12: the point's x, 1e-38, is below the x of line 11, 30.100"},
      {"export.csv", "PANALYTICAL", 41, put("10.6000", "1e-38"),
       "export.csv, line 41: the point's x, 1e-38, is below the x of line 40, 10.5800"},
      {"resample.dat", "XYSIGMA", 6, put("1.0000", "1e-38"),
       "resample.dat, line 6: the range from 5.04272E-38 by 0.07 to 5.04272E-38 that the INTER line's x multiplier 1.E-38"},
      {"xray.xy", "XYSIGMA", 3, [](const std::string&) { return "9.5 100"; },
       "xray.xy, line 3: the point's x, 9.5, is below the x of line 2, 10.000000"},
      // A point's x far past the steps before it: the last point's numbers
      // written in the other order, its count taken for its x.
      {"xray.xy", "XYSIGMA", 6002, [](const std::string&) { return "368.000000 160.000000"; },
       "xray.xy, line 6002: the point's x, 368.000000, lies 208 past line 6001, over 1000 times the widest step "
       "before it (0.02501)"},
      {"export.csv", "PANALYTICAL", 41, put("10.6000,4193.00", "4193.00,10.6000"),
       "export.csv, line 41: the point's x, 4193.00, lies 4182 past line 40"},
      {"counts_theta.uxd", "SOCABIM", 17, put("20.5000     8319", "8319     20.5000"),
       "counts_theta.uxd, line 17: the point's x, 8319, lies 8299 past line 16"},
      // A bank not found names the BANK line there is; a bank's number
      // given twice names both lines.
      {"cw_esd.gsa", "GSAS", 2, put("1 12", "12 1"),
       "cw_esd.gsa, line 2: the first BANK line is of bank 12, and no later one of bank 1"},
      // A CSV keyword given twice, or glued to a no-break space.
      {"export.csv", "PANALYTICAL", 2, [](const std::string& l) { return l + "\n" + l; },
       "export.csv, line 3: Title 1 stands twice (line 2 gives it already)"},
      {"export.csv", "PANALYTICAL", 6, [](const std::string& l) { return l + "\n" + l; },
       "export.csv, line 7: Data angle range stands twice (line 6 gives it already)"},
      {"counts_export.csv", "PANALYTICAL", 2, put("Title 1", "Title\u00a01"),
       "counts_export.csv, line 2: the keyword holds U+00A0 (a no-break space), where a blank must stand"},
      // The first point line of an X-Y file written wrongly is no head line.
      {"scan.xy", "XYSIGMA", 2, put("10.000000", "abc"),
       "scan.xy, line 2: field 1 of x, y, sigma and ycalc, 'abc', is not a number"},
      {"scan.xy", "XYSIGMA", 2, put("10.000000", "10.000000!"),
       "scan.xy, line 2: field 1 of x, y, sigma and ycalc, '10.000000!', is not a number"},
      {"scan.xy", "XYSIGMA", 2,
       [](const std::string& l) {
         std::string out = l;
         out[out.find("6749") + 2] = '\0';
         return out;
       },
       "scan.xy, line 2: field 2 of x, y, sigma and ycalc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " line " + std::to_string(c.line));
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(scratch.File(c.fixture, Changed_Lines(c.fixture, c.line, c.change)), p, c.mode);
    EXPECT_TRUE(Err_Pattern);
    EXPECT_NE(Err_Pattern_Mess.find(c.message), std::string::npos) << Err_Pattern_Mess;
  }
  // A bank's number given twice, as a BANK line copied with another value.
  Diffraction_Pattern banks[4];
  std::int32_t n = 4;
  Read_Multi_Pattern(scratch.File("isis.dat", Changed_Lines("isis.dat", 3,
                                                            [](const std::string& l) {
                                                              return l + "\n" + "BANK 2" + l.substr(6);
                                                            })),
                     banks, n, "ISIS");
  EXPECT_NE(Err_Pattern_Mess.find("isis.dat, line 8: BANK 2 stands twice (line 4 gives it already)"),
            std::string::npos)
      << Err_Pattern_Mess;
  Init_Err_Pattern();
}

// The steps of the points after a title line: a gap or steps that grow
// (those of a time of flight) up to Far_Step_Factor times the widest step
// before them are read; one past it is refused naming the point's line.
TEST(Changed_Lines, APointFarPastTheStepsBeforeIt) {
  const fixture::Scratch scratch;
  const struct {
    const char* text;
    const char* message;  // empty: read
  } cases[] = {
      {"t\n1 5\n2 5\n3 5\n1003 5\n4000 5\n", ""},
      {"t\n1 5\n2 5\n3 5\n1004 5\n",
       "far.xy, line 5: the point's x, 1004, lies 1001 past line 4, over 1000 times the widest step before it "
       "(1): its numbers swapped?"},
      {"t\n1000 5\n1001 5\n1003 5\n1007 5\n1015 5\n1031 5\n1063 5\n", ""},
      {"t\n1 5\n2 5\n12 5\n13 5\n9000 5\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(scratch.File("far.xy", c.text), p, "XYSIGMA");
    if (*c.message == '\0') {
      ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
      EXPECT_EQ(p.n_points, std::ranges::count(std::string_view(c.text), '\n') - 1);
    } else {
      EXPECT_TRUE(Err_Pattern);
      EXPECT_NE(Err_Pattern_Mess.find(c.message), std::string::npos) << Err_Pattern_Mess;
    }
    Init_Err_Pattern();
  }
}

// A BANK line or a point given twice, and a blank line before more points
// of a bank, are named; a blank line at the end of the file is not.
TEST(Multi_Pattern, IsisLinesChanged) {
  const fixture::Scratch scratch;
  const auto twice = [](const std::string& l) { return l + "\n" + l; };
  const auto blank_before = [](const std::string& l) { return "\n" + l; };
  const struct {
    int line;
    std::function<std::string(const std::string&)> change;
    const char* message;  // empty: read as the clean file
  } cases[] = {
      {3, twice, "isis.dat, line 4: the BANK line stands twice (line 3 gives it already)"},
      {4, twice, "isis.dat, line 5: the point's x, 1000.0, is the x of line 4"},
      {5, blank_before, "isis.dat, line 5: a blank line stands among the points of the bank"},
      {11, [](const std::string& l) { return l + "\n"; }, ""},
      // The line of zeros that ends a bank is no step; a time far past the
      // steps before it is no point of the bank.
      {11, [](const std::string& l) { return l + "\n0.0 0.0 0.0"; }, ""},
      {11, [](const std::string&) { return "90000.0 0.6300 0.0060"; },
       "isis.dat, line 11: the point's x, 90000.0, lies 87980 past line 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Diffraction_Pattern patterns[4];
    std::int32_t n = 4;
    Read_Multi_Pattern(scratch.File("isis.dat", Changed_Lines("isis.dat", c.line, c.change)), patterns, n,
                       "ISIS");
    if (*c.message == '\0') {
      ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
      EXPECT_EQ(n, 2);
      fixture::Compare(patterns[1], "isis_bank2.expect");
    } else {
      EXPECT_NE(Err_Pattern_Mess.find(c.message), std::string::npos) << Err_Pattern_Mess;
    }
  }
  Init_Err_Pattern();
}

TEST(Multi_Pattern, IsisTimeBinsAndEmptyBanks) {
  const fixture::Scratch scratch;
  const std::string text =
      "title\nfac_y 1.0\nBANK 1 RALF\n100 10 1\n110 20 2\n130 30 3\nBANK 2\nBANK 3\n1000 5 0\n1010 6 0\n";
  Diffraction_Pattern patterns[3];
  std::int32_t n = 3;
  Read_Multi_Pattern(scratch.File("bins.dat", text), patterns, n, "ISIS");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  ASSERT_EQ(patterns[0].n_points, 2);
  EXPECT_FLOAT_EQ(patterns[0].y[0], 1.0f);
  EXPECT_FLOAT_EQ(patterns[0].y[1], 1.0f);
  EXPECT_FLOAT_EQ(patterns[0].sigma[1], 4.0f / 400.0f);
  EXPECT_EQ(patterns[1].n_points, 0);
  EXPECT_EQ(patterns[1].step, 0.0f);
  ASSERT_EQ(patterns[2].n_points, 1);
  EXPECT_FLOAT_EQ(patterns[2].sigma[0], 0.5f);  // no usable errors: |y| per bin width
}

TEST(Layouts, EdgeCasesOfTheReaders) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  // The free format: a range line with its title, the title left-adjusted.
  Read_Diffraction_Pattern(scratch.File("free.dat", "10.0 0.05 100.0  My sample\n" + Repeat(" 5", 1801)), p);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 1801);
  EXPECT_EQ(p.title, "My sample");
  // A TITLE keyword keeps the blank after its colon.
  Read_Diffraction_Pattern(scratch.File("free2.dat", "! TITLE: word\n10 1 20\n" + Repeat(" -5", 11)), p);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.title, " word");
  EXPECT_EQ(p.sigma[0], 5.0f);  // the variance of a negative count is its magnitude
  Read_Diffraction_Pattern(scratch.File("free3.dat", Repeat("text\n", 8) + "10 1 20\n"), p);
  EXPECT_EQ(Err_Pattern_Mess, " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
  // XYSIGMA free layout: headings skipped, the header given back without the
  // data line; three zeros end the data only after ten points (the first
  // point here is one).
  std::string header;
  std::string cols = "title\n! comment\n2theta intensity\n";
  for (int i = 0; i < 12; ++i) cols += (i == 0 || i == 11 ? "0 0 0" : std::to_string(10 + i) + " 7") + "\n";
  Read_Diffraction_Pattern(scratch.File("cols.dat", cols), p, "XYSIGMA", &header);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 11);
  EXPECT_EQ(header, std::string("! comment\0002theta intensity\0", 27));
  EXPECT_FLOAT_EQ(p.sigma[0], 1.0f);  // no sigma column: the variances are |y|, 1 for 0
  EXPECT_FLOAT_EQ(p.sigma[1], 7.0f);
  // UXD: count rates over the step time; values beyond the room grow the
  // arrays; a short last line is read and ends the data.
  std::string uxd = "_START = 150.0\n_STEPSIZE = 1.0\n_STEPTIME = 2\n_CPS\n";
  for (int i = 0; i < 6; ++i) uxd += "50 50 50\n";
  uxd += "50 50\n";
  Read_Diffraction_Pattern(scratch.File("rates.uxd", uxd), p, "SOCABIM");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 20);
  EXPECT_FLOAT_EQ(p.sigma[19], 25.0f);
  EXPECT_FLOAT_EQ(p.x_max, 169.0f);
  Read_Diffraction_Pattern(scratch.File("lower.uxd", "_start = 10\n_counts\n1 2\n"), p, "SOCABIM");
  EXPECT_EQ(Err_Pattern_Mess, " Error on Socabim UXD Intensity file, check your mode parameter!");
  // CSV: fewer point lines than announced.
  Read_Diffraction_Pattern(scratch.File("short.csv", "No. of points,10\n[Scan points]\nAngle,I\n1,5\n2,6\n"),
                           p, "PANALYTICAL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 2);
  // Counts with monitor: monitors 1000 and 500 without deviations double
  // the variances; a file that ends among its comments is refused.
  Read_Diffraction_Pattern(scratch.File("lbl.dat", "t\n2\n3\n! c\n3 0 0 0 1000 500\n1 1 3\n10 20 30\n"), p,
                           "LBL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.sigma[2], 60.0f);
  Read_Diffraction_Pattern(scratch.File("lbl2.dat", "t\n2\n3\n! c\n"), p, "LBL");
  EXPECT_TRUE(Err_Pattern);
  // GSAS: the BANK line must come within the first seven lines.
  Read_Diffraction_Pattern(scratch.File("late.gsa", "t\n" + Repeat("c\n", 7) + "BANK 1 1 1 CONST 0 1 0 0\n"),
                           p, "GSAS");
  EXPECT_EQ(Err_Pattern_Mess, " => Error in the input GSAS-file: BANK not found!");
  Read_Diffraction_Pattern(scratch.File("bank.gsa", "t\nBANK 1 1 1 CONST 0 1 0 0\n 1 1\n"), p, "GSASTOF5");
  EXPECT_EQ(Err_Pattern_Mess,
            " Error in Intensity file, BANK number:  5 not found!\n"
            " => bank.gsa, line 2: the first BANK line is of bank 1, and no later one of bank 5");
  Init_Err_Pattern();
}

TEST(Layouts, KeywordsAndFieldsAtTheirEdges) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  // GSAS: a BANK line of eight words holds STD data.
  Read_Diffraction_Pattern(scratch.File("eight.gsa", "t\nBANK 1 2 1 CONST 1000 5 0 0\n 2    40 0    50\n"), p,
                           "GSAS");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.sigma[0], 20.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 50.0f);
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  // JCAMP: "## LASTX=" without its blank is no keyword.
  Read_Diffraction_Pattern(scratch.File("lastx.jcp",
                                        "t\n## LASTX=9.0\n## DELTAX=1\n## NPOINTS=2\n## XYDATA= X++<Y..Y>\n"
                                        "    1.000     10.000     20.000\n## END=\n"),
                           p, "PANALYTICAL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 2);
  EXPECT_FLOAT_EQ(p.x[1], 2.0f);
  EXPECT_NE(p.x_max, 9.0f);
  // UDF: the last two characters of a keyword line are not its value.
  Read_Diffraction_Pattern(
      scratch.File("cut.UDF", "t\nDataAngleRange,10.0,10.5,/\nScanStepSize,0.05,/\nRawScan\n" +
                                  Repeat("     1.0,", 7) + "     1.0\n" +
                                  "     1.0,     1.0,"
                                  "     1.0/\n"),
      p, "PANALYTICAL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.step, 0.0f + 0.05f);
  EXPECT_EQ(p.n_points, 11);
  Read_Diffraction_Pattern(
      scratch.File("cut2.UDF", "t\nDataAngleRange,10.0,10.5,/\nScanStepSize,0.05,/\nRawScan\n"), p,
      "PANALYTICAL");
  EXPECT_TRUE(Err_Pattern);
  // Counts with monitor: a deviation below 0.001 has the variance 1.
  Read_Diffraction_Pattern(scratch.File("lbl.dat", "t\n2\n3\n3 0 0 1 1 1\n1 1 3\n10 20 30\n0.0005 2 3\n"), p,
                           "LBL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.sigma[0], 1.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 4.0f);
  // CSV: a point line with nothing before its comma keeps the x it had.
  Read_Diffraction_Pattern(scratch.File("x.csv", "No. of points,2\n[Scan points]\nA,I\n,5\n2.5,6\n"), p,
                           "PANALYTICAL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.x[0], 0.0f);
  EXPECT_EQ(p.y[0], 5.0f);
  // XYDATA: multipliers of 0 read as 1, a TEMP without a value as 0, code 2
  // marks the constant step without resampling; ".GR" is no
  // pair-distribution file.
  const std::string xy = "XYDATA\nTITLE t\nC\nF\nTEMP\nINTER 0.0 -2.0 2 0.5\n1 10\n2 20\n4 40\n";
  Read_Diffraction_Pattern(scratch.File("code2.GR", xy), p, "XYSIGMA");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, 3);
  EXPECT_TRUE(p.const_step);
  EXPECT_EQ(p.t_sample, 0.0f);
  EXPECT_FLOAT_EQ(p.y[2], 40.0f);
  EXPECT_FLOAT_EQ(p.step, 1.5f);
  EXPECT_EQ(p.format_tag, " 10  - XYSIGMA");
}

}  // namespace
}  // namespace vdl::patterns
