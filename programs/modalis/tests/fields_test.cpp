// The representation-analysis file as its authors may write it: each number
// of MnO's job written with a decimal comma, as a word, as "?", nan or
// infinity refused naming its line, with a plus sign read as without; the
// file with a byte-order mark and Windows line ends read; a misspelt
// keyword named with its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

const fixture::Field_Job Job = {
    QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/modalis", {"mno"}, "", {"mno.bsr", "mno.qd"}};

TEST(Modalis_Fields, EveryNumberOfTheFileIsReadAsWritten) {
  const std::string f = "mno.smb";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 3, 2},    // KVEC kx
                                               {f, 3, 4},    // KVEC kz
                                               {f, 5, 4},    // ATOM x
                                               {f, 5, 6}});  // ATOM z
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

// The file of two sites, one given atom by atom: the count of the SUBL
// block and the positions of its atom, the ATOM site and k.
TEST(Modalis_Fields, EveryNumberOfTheSitesFileIsReadAsWritten) {
  const fixture::Field_Job sites = {QS_PROGRAM_PATH,
                                    QS_SOURCE_DIR "/examples/modalis",
                                    {"nio_sites.vdf"},
                                    "",
                                    {"nio_sites.bsr", "nio_sites.qd"}};
  const std::string f = "nio_sites.vdf";
  fixture::Expect_Fields_Read_As_Written(sites, {{f, 3, 3},    // KVEC ky
                                                 {f, 6, 5},    // ATOM O y
                                                 {f, 7, 3},    // SUBL count
                                                 {f, 8, 2},    // At x
                                                 {f, 8, 4}});  // At z
  fixture::Expect_Windows_Files_Read_As_Written(sites, {f});
}

// A position line of a SUBL block is read as free format: its coordinates
// after the "At" gmodalis writes (a tab after it too), after another label
// or alone, however far in; an ATOM line's with commas or tabs between
// them; and the generators after GEN with a tab or one blank before them. Each gives the results of gmodalis'
// own lines, and a position written wrongly is refused naming its line.
TEST(Modalis_Fields, PositionsAndGeneratorsAreReadWhereverTheyStand) {
  namespace ft = fixture::field_table;
  const std::filesystem::path data = ft::Fresh_Folder("modalis-positions");
  const std::vector<std::string> lines = {"TITLE The body centre of P m -3 m",
                                          "GEN  -x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z",
                                          "KVEC 0.5 0 0 X",
                                          "BASIR AXIAL",
                                          "SUBL O 1",
                                          "At   1.5 0.5 0.5",
                                          "ATOM Ti   Ti    0.0 0.0 0.0"};
  {
    std::ofstream out(data / "job.vdf");
    out << ft::Joined(lines);
  }
  const fixture::Field_Job job = {QS_PROGRAM_PATH, data, {"job.vdf"}, "", {"job.bsr", "job.qd"}};
  const ft::Outcome clean = ft::Run(job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  const std::vector<std::pair<std::size_t, std::string>> same = {
      {5, "At\t1.5 0.5 0.5"},
      {5, "    1.500 0.5 0.5"},
      {5, "1.5 0.5 0.5"},
      {5, "\t1.5\t0.5\t0.5 ! the body centre"},
      {5, "O_1 1.5 0.5 0.5"},
      {5, "At   1.5, 0.5, 0.5"},
      {6, "ATOM Ti   Ti    0.0, 0.0, 0.0"},
      {6, "ATOM\tTi\tTi\t0.0\t0.0\t0.0"},
      {1, "GEN -x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z"},
      {1, "GEN\t-x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z"},
  };
  for (const auto& [at, text] : same) {
    SCOPED_TRACE(text);
    std::vector<std::string> changed = lines;
    changed[at] = text;
    const ft::Outcome o = ft::Run(job, {{"job.vdf", ft::Joined(changed)}});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(ft::Without(o.results, {"Title", "List of space group generators"}),
              ft::Without(clean.results, {"Title", "List of space group generators"}));
  }
  fixture::Expect_Line_Forms_Refused(
      job, {"job.vdf", 6},
      {{"At   1.5 0.5", "the position takes 3 values and holds fewer"},
       {"At   1.5! 0.5 0.5",
        "the position takes 3 values and holds fewer (the '!' of '1.5!' begins a comment)"},
       {"At   abc 0.5 0.5", "field 1 of the position, 'abc', is not a number"},
       {"At   0,5 0.5 0.5", "'0,5' is written with a decimal comma"},
       {"0.5 0.5 0.5 0.5", "the position takes 3 values and the line holds more"},
       {"At1 0.5 0.5 0.5 0.5", "the position takes 3 values"}});
  fixture::Expect_Line_Forms_Refused(
      job, {"job.vdf", 7},
      {{"ATOM Ti Ti 0,5 0 0", "'0,5' is written with a decimal comma"},
       {"ATOM Ti Ti 0 0 abc", "'abc' is not a number"},
       {"ATOM Ti Ti 0 0! 0", "needs three coordinates x, y, z (the '!' of '0!' begins"}});
  std::filesystem::remove_all(data);
}

// The point's label after the vector, and nothing more: a further word is
// refused with its line, never taken into the label.
TEST(Modalis_Fields, AWordAfterTheLabelOfTheVectorIsRefused) {
  std::string t = fixture::field_table::Text_Of(Job.data / "mno.smb");
  t.replace(t.find("KVEC  0.5 0.5 0.5  L"), 20, "KVEC  0.5 0.5 0.5  L 7.5");
  const fixture::field_table::Outcome o = fixture::field_table::Run(Job, {{"mno.smb", t}});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(
      o.screen.find(" => mno.smb, line 3: KVEC takes three components and the label of the point, and the "
                    "line holds more"),
      std::string::npos)
      << o.screen;
}

TEST(Modalis_Fields, MisspeltKeywordsAreNamed) {
  const std::string text = fixture::field_table::Text_Of(Job.data / "mno.smb");
  for (
      const auto& [written, as, message] :
      {std::tuple<const char*, const char*, const char*>{
           "BASIR", "BASRI", " => mno.smb, line 4: unknown keyword BASRI (BASIR?)"},
       {"KVEC", "KVCE", " => mno.smb, line 3: unknown keyword KVCE (KVEC?)"},
       {"KVEC ", "KVEC\u00a0",
        " => mno.smb, line 3: unknown keyword KVEC followed by U+00A0 (a no-break space), where a blank must "
        "stand"}}) {
    SCOPED_TRACE(as);
    std::string t = text;
    t.replace(t.find(written), std::string(written).size(), as);
    const fixture::field_table::Outcome o = fixture::field_table::Run(Job, {{"mno.smb", t}});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.screen.find(message), std::string::npos) << o.screen;
  }
}

// A keyword that sets one thing, written twice in the example or in
// gmodalis' job, is refused naming both lines.
// A keyword that sets one thing, and a site (its label on an ATOM or SUBL
// line), given twice is refused naming both lines: a second site of one
// label would add its orbit again.
TEST(Modalis_Fields, AKeywordGivenTwiceIsRefused) {
  fixture::Expect_Repeated_Lines_Refused(
      Job, {{"mno.smb", 1}, {"mno.smb", 2}, {"mno.smb", 3}, {"mno.smb", 4}, {"mno.smb", 5}});
  const fixture::Field_Job fe = {QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/gmodalis", {"fe_pir"}, "", {}};
  const std::vector<fixture::Line_Spot> spots = fixture::Lines_Beginning(
      fe, "fe_pir.smb", {"TITLE", "SPGR", "KVEC", "BASIR", "FULL_GROUP_IR", "ATOM", "SUBL"});
  ASSERT_GE(spots.size(), 5u);
  fixture::Expect_Repeated_Lines_Refused(fe, spots);
  const fixture::Field_Job sites = {
      QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/modalis", {"nio_sites.vdf"}, "", {}};
  const std::vector<fixture::Line_Spot> site_lines = fixture::Lines_Beginning(sites, "nio_sites.vdf",
                                                                              {"ATOM", "SUBL"});
  ASSERT_GE(site_lines.size(), 2u);
  fixture::Expect_Repeated_Lines_Refused(sites, site_lines);
  // A block's last record given twice is one past its count.
  fixture::Expect_Repeated_Lines_Refused(sites, {{"nio_sites.vdf", 8}});
}

// A tab or more blanks between the parts of the space-group symbol give the
// same symbol and the same results.
TEST(Modalis_Fields, BlanksWithinTheSymbolAreOneBlank) {
  namespace ft = fixture::field_table;
  const ft::Outcome clean = ft::Run(Job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  std::vector<std::string> lines = ft::Lines_Of(ft::Text_Of(Job.data / "mno.smb"));
  for (const char* symbol : {"SPGR  F m \t-3 m", "SPGR  F  m   -3 m\t"}) {
    SCOPED_TRACE(symbol);
    lines[1] = symbol;
    const ft::Outcome o = ft::Run(Job, {{"mno.smb", ft::Joined(lines)}});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.results, clean.results);
  }
}

// A value of an irreps block's matrix, or of k, that gives no
// representation is refused naming the file, the matrix's line and the
// value; a blank line in the block names the file and its line.
TEST(Modalis_Fields, ABlocksValuesAreNamedWithTheirLine) {
  const fixture::Field_Job joined = {QS_PROGRAM_PATH, QS_TEST_DATA, {"joined"}, "", {"joined.bsr"}};
  fixture::Expect_Line_Forms_Refused(joined, {"joined.smb", 6},
                                     {{"IRREPR#1(Kc1):    1.4  0  0  1", "joined.smb"},
                                      {"IRREPR#1(Kc1):    99999999999  0  0  1", "values 1 and 4"},
                                      {"", "joined.smb: The irreps block, line 6: a blank line"}});
  fixture::Expect_Repeated_Lines_Refused(joined, {{"joined.smb", 28}});
  const fixture::Field_Job both = {QS_PROGRAM_PATH, QS_TEST_DATA, {"both.smb"}, "", {"both.bsr"}};
  fixture::Expect_Line_Forms_Refused(both, {"both.smb", 4},
                                     {{"KVEC  99999999999 0 0  GM", "component 1 ('99999999999')"},
                                      {"KVEC  0 0 -5000  GM", "component 3 ('-5000')"}});
}

// A space group mistyped into no Hermann-Mauguin symbol is refused naming
// its line, never read as the Hall symbol of another group.
TEST(Modalis_Fields, AMistypedSpaceGroupIsRefused) {
  fixture::Expect_Line_Forms_Refused(
      Job, {"mno.smb", 2},
      {{"SPGR  F m -1 m", "'F m -1 m'"}, {"SPGR  F m +3 m", "F m +3 m"}, {"SPGR  F m -3 q", "F m -3 q"}});
}

}  // namespace
