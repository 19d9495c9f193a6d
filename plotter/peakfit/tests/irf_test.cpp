// The resolution file read for the set-up: the example files of the
// suite, the keywords' edge cases and the files it cannot read.
#include "plotter/peakfit/irf.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/testing/page_keywords.hpp"

namespace {

namespace fs = std::filesystem;
using plotter::peakfit::Irf;
using plotter::peakfit::Read_Fit_IRF_File;

class Irf_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plotter_irf_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "a.b");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<std::string>& lines) {
    const fs::path p = dir_ / name;
    std::ofstream out(p);
    for (const std::string& l : lines) out << l << "\n";
    return p.string();
  }
  fs::path dir_;
};

TEST_F(Irf_Test, ExampleFilesOfTheSuite) {
  std::string message;
  ASSERT_TRUE(
      Read_Fit_IRF_File(std::string(QS_SOURCE_DIR) + "/examples/pbso4_resolution/instrument.irf", message))
      << message;
  EXPECT_EQ(Irf().has_six_values, 1);
  EXPECT_FLOAT_EQ(Irf().six_value_rows[0][2], 0.35f);
  EXPECT_FLOAT_EQ(Irf().six_value_rows[0][4], 0.05f);
  ASSERT_TRUE(Read_Fit_IRF_File(std::string(QS_SOURCE_DIR) + "/examples/pbso4_tof/pbso4_tof.irf", message));
  EXPECT_EQ(Irf().job_type, 5);
  EXPECT_EQ(Irf().has_tofrg, 1);
  EXPECT_EQ(Irf().range[2], 14000.0f);
  EXPECT_EQ(Irf().has_d2tof, 0);  // ZD2TOF is no keyword, nor a line of numbers
  EXPECT_EQ(Irf().three_value_rows[0][0], 0.0f);
  EXPECT_EQ(Irf().twoth, 145.0f);
  EXPECT_EQ(Irf().sigma[1], 16.0f);
  EXPECT_EQ(Irf().alfbe[3], 0.004f);
  EXPECT_EQ(Irf().has_alfbt, 0);
}

// A tab after ireso separates its value as a blank does; a keyword one
// letter away from WAVE is named with its line, never passed over with the
// wavelength left unset.
TEST_F(Irf_Test, TabsAndMisspeltKeywords) {
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(Write("t.irf", {"Instrument, ireso\t6", "WAVE 1.5406 1.5444 0.5"}), message))
      << message;
  EXPECT_EQ(Irf().ireso, 6);
  for (const char* word : {"WAVW", "WAVES"}) {
    message.clear();
    EXPECT_FALSE(
        Read_Fit_IRF_File(Write("w.irf", {"Instrument", std::string(word) + " 1.5406 1.5444 0.5"}), message))
        << word;
    EXPECT_NE(message.find("w.irf, line 2: unknown keyword " + std::string(word) + " (WAVE?)"),
              std::string::npos)
        << message;
  }
}

// The resolution kind after "ireso", in either case, after a blank, "="
// or ":", read whole as a whole number; another word there is refused
// naming the title's line, never read as its first digit or as 0.
TEST_F(Irf_Test, TheResolutionKindOfTheTitleIsReadWhole) {
  const std::pair<const char*, std::int32_t> read[] = {
      {"Instrument, ireso 6", 6},   {"Instrument, IRESO 6", 6},  {"Instrument, ireso=6", 6},
      {"Instrument, Ireso = 6", 6}, {"Instrument, ireso: 4", 4}, {"Instrument, ireso", 0},
      {"High resolution", 0}};
  for (const auto& [title, ireso] : read) {
    std::string message;
    ASSERT_TRUE(Read_Fit_IRF_File(Write("k.irf", {title, "WAVE 1.5406 1.5444 0.5"}), message)) << message;
    EXPECT_EQ(Irf().ireso, ireso) << title;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"Instrument, ireso 1.5", "ireso: '1.5' is not a whole number"},
      {"Instrument, ireso 6.0", "ireso: '6.0' is not a whole number"},
      {"Instrument, IRESO abc", "field 1 of ireso, 'abc', is not a number"},
      {"Instrument, ireso=6,0", "ireso: '6,0' is written with a decimal comma"},
  };
  for (const auto& [title, says] : refused) {
    std::string message;
    EXPECT_FALSE(Read_Fit_IRF_File(Write("k.irf", {title, "WAVE 1.5406 1.5444 0.5"}), message)) << title;
    EXPECT_NE(message.find("k.irf, line 1: " + std::string(says)), std::string::npos) << message;
  }
}

// A keyword given twice in a pattern's section is refused naming both
// lines; after END, or after the resolution line of six numbers, the next
// pattern's section may give it again.
TEST_F(Irf_Test, AKeywordGivenTwiceInASectionIsRefused) {
  std::string message;
  EXPECT_FALSE(Read_Fit_IRF_File(
      Write("t.irf", {"title", "WAVE 1.5 1.5 0.5", "CTHM 0.9", "wave 1.4 1.4 0.5", "0 0 0.1 0 0 0"}),
      message));
  EXPECT_NE(message.find("t.irf, line 4: WAVE stands twice (line 2 gives it already)"), std::string::npos)
      << message;
  ASSERT_TRUE(
      Read_Fit_IRF_File(Write("t.irf", {"title", "WAVE 1.5 1.5 0.5", "0 0 0.1 0 0 0", "WAVE 1.4 1.4 0.5",
                                        "0 0 0.2 0 0 0", "SIGMA 1 2 3", "END", "SIGMA 1 2 3", "END"}),
                        message))
      << message;
}

TEST_F(Irf_Test, TheDescribedExampleAndKeywordCases) {
  const std::string name = Write(
      "x.irf", {"Instrument of the example, ireso 6", "JOBT TOF", "GEOM BRAG", "D2TOF   6450.0   -1.2",
                "SIGMA   12.5  30.0  0.0", "ALFBE   0.0  0.03  0.2  0.01", "! comment", "0.10  0.20  0.30"});
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(name, message));
  const plotter::peakfit::Fit_Irf& r = Irf();
  EXPECT_EQ(r.ireso, 6);
  EXPECT_EQ(r.job_type, 5);
  EXPECT_EQ(r.geometry, 1);
  EXPECT_EQ(r.d2tof[1], -1.2f);
  EXPECT_EQ(r.has_jobt + r.has_geom + r.has_d2tof + r.has_sigma + r.has_alfbe, 5);
  EXPECT_FLOAT_EQ(r.three_value_rows[0][2], 0.30f);

  // Without ireso 6, D2TOF keeps one value; later range lines win; the
  // third row of six has no room; lower-case keywords count.
  ASSERT_TRUE(Read_Fit_IRF_File(
      Write("y.irf", {"title", "jobt xray", "GEOM PSD 90.0", "D2TOF 6450.0 -1.2", "THRG 10 0.05 150",
                      "TOFRG 1000 5 2000", "wave 1.5 1.5 0.5", "1 2 3 4 5 6", "6 5 4 3 2 1", "7 7 7 7 7 7",
                      "1 2 3 4", "JOBTYPE 3", "WAVE 1.4", "END"}),
      message))
      << message;
  EXPECT_EQ(r.has_jobt, 0);
  EXPECT_EQ(r.geometry, 4);
  EXPECT_EQ(r.geom_value, 90.0f);
  EXPECT_EQ(r.d2tof[1], 0.0f);
  EXPECT_EQ(r.range[0], 1000.0f);
  EXPECT_EQ(r.has_thrg + r.has_tofrg, 2);
  EXPECT_EQ(r.n_six_value_rows, 2);
  EXPECT_EQ(r.six_value_rows[1][0], 6.0f);
  EXPECT_EQ(r.has_wave, 1);  // the short WAVE line of the next section leaves the found one
  EXPECT_EQ(r.wave[0], 1.4f);
  ASSERT_TRUE(Read_Fit_IRF_File(Write("z.irf", {"t", "JOBT XR", "GEOM SYNC 0.95"}), message));
  EXPECT_EQ(r.job_type, 1);
  EXPECT_EQ(r.geometry, 3);
  EXPECT_EQ(r.geom_value, 0.95f);
}

// The example's line of six values: written with commas it reads the same;
// its first value written as a word, or the line given with a word before
// it, is refused naming the line and the word, never passed over as
// another reader's line (the fit would start from no resolution at all).
TEST_F(Irf_Test, TheRowOfSixValuesAsAUserMayEditIt) {
  const std::string title = "PbSO4 neutron diffractometer, lambda 1.909 A: instrumental widths";
  const std::string row = "  0.150000 -0.400000  0.350000  0.000000  0.050000  0.000000";
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(Write("clean.irf", {title, row}), message)) << message;
  const plotter::peakfit::Fit_Irf clean = Irf();
  const struct {
    std::string line;
    const char* says;  // empty: read as the clean file
  } cases[] = {
      {"  0.150000,-0.400000, 0.350000, 0.000000, 0.050000, 0.000000", ""},
      {"  0.150000\t-0.400000\t0.350000\t0.000000\t0.050000\t0.000000", ""},
      {"  abc -0.400000  0.350000  0.000000  0.050000  0.000000",
       "line 2: field 1 of the line of numbers, 'abc'"},
      {"  ? -0.400000  0.350000  0.000000  0.050000  0.000000",
       "line 2: field 1 of the line of numbers, '?'"},
      {"  0.150000#9 -0.400000  0.350000  0.000000  0.050000  0.000000",
       "line 2: field 1 of the line of numbers, '0.150000#9'"},
      {"  0.150000 -0.400000  0.350000  0.000000  0.050000  0.000000 # U V W X Y Z", ""},
      {"  0,15 -0.400000  0.350000  0.000000  0.050000  0.000000",
       "line 2: the line of numbers: '0,15' is written with a decimal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const bool read = Read_Fit_IRF_File(Write("row.irf", {title, c.line}), message);
    if (*c.says == '\0') {
      ASSERT_TRUE(read) << message;
      EXPECT_TRUE(Irf() == clean);
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

TEST_F(Irf_Test, NamesAndUnreadableFiles) {
  Write("inst.irf", {"only a title"});
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File((dir_ / "inst").string(), message));  // ".irf" added
  EXPECT_EQ(Irf().title, "only a title");
  EXPECT_EQ(Irf().has_wave, 0);
  // A point in a folder's name is no extension: ".irf" added.
  Write("a.b/inst.irf", {"title in a dotted folder"});
  ASSERT_TRUE(Read_Fit_IRF_File((dir_ / "a.b/inst").string(), message));
  EXPECT_EQ(Irf().title, "title in a dotted folder");
  EXPECT_FALSE(Read_Fit_IRF_File((dir_ / "none").string(), message));
  EXPECT_EQ(message, "Error when openning the IRF File: " + (dir_ / "none.irf").string() +
                         ": no such file or directory");
  Write("empty.irf", {});
  EXPECT_FALSE(Read_Fit_IRF_File((dir_ / "empty.irf").string(), message));
  EXPECT_EQ(message, "Error reading IRF File: " + (dir_ / "empty.irf").string());
}

// A file that sets every keyword and both tables, the numbers as the
// refinement program's files write them.
const std::vector<std::string> Every_Keyword = {
    "Instrument of the tests, ireso 6",
    "JOBT TOF",
    "GEOM SYNC 0.95",
    "PROF 7 0.1 0.2 0.3",
    "THRG 10 0.05 150",
    "TOFRG 1000 5 2000",
    "WAVE 1.5406 1.5444 0.5  ! lambda1 lambda2 ratio",
    "CTHM 0.91",
    "RKK 0.5",
    "ASYM 0.02 0.01",
    "D2TOF 6450.0 -1.2",
    "TWOTH 145.0",
    "D2TOT 1.5 2 3.25 4e-3",
    "SIGMA 12.5 30.0 0.0",
    "GAMMA 0.1 0.2 0.3",
    "ALFBE 0.0 0.03 0.2 0.01",
    "ALFBT 0.1 0.2 0.3 0.4",
    "  0.15 -0.40 0.35 0.0 0.05 0.0  ! U V W X Y Z",
    "0.10  0.20  0.30",
    "5",
    "END",
};

// A later line of a keyword that holds none of its values (or, for D2TOF
// under ireso 6, one of two) leaves the values read before, with or without
// ireso 6.
TEST_F(Irf_Test, AShortLineLeavesTheValuesBefore) {
  for (const char* title : {"Instrument of the tests, ireso 6", "Instrument of the tests"}) {
    std::vector<std::string> lines = Every_Keyword;
    lines[0] = title;
    std::string message;
    ASSERT_TRUE(Read_Fit_IRF_File(Write("clean.irf", lines), message)) << message;
    const plotter::peakfit::Fit_Irf clean = Irf();
    for (const std::string_view later : plotter::peakfit::Irf_Keywords()) {
      SCOPED_TRACE(std::string(title) + ": " + std::string(later));
      std::vector<std::string> more = lines;
      more.insert(more.end() - 1, std::string(later));
      ASSERT_TRUE(Read_Fit_IRF_File(Write("short.irf", more), message)) << message;
      EXPECT_TRUE(Irf() == clean);
    }
  }
  std::vector<std::string> one = Every_Keyword;
  one.insert(one.end() - 1, "D2TOF 7000.0");
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(Write("one.irf", one), message)) << message;
  EXPECT_EQ(Irf().d2tof[1], -1.2f);
}

// The keywords of the table are those of the fixture's lines and those the
// plotter's page shows, both ways, and each line alone is read as its
// keyword's.
TEST_F(Irf_Test, EachKeywordOfTheTableIsReadAndShown) {
  fixture::Expect_Page_Shows_Keywords(fs::path(QS_SOURCE_DIR) / "docs/spectrel-2006.md",
                                      "## The peak fits' resolution file", plotter::peakfit::Irf_Keywords());
  std::set<std::string> in_fixture, taken;
  for (auto l = Every_Keyword.begin() + 1; l != Every_Keyword.end(); ++l)  // after the title
    if (const std::string w = l->substr(0, l->find(' '));
        !w.empty() && std::isalpha(static_cast<unsigned char>(w[0])))
      in_fixture.insert(w);
  in_fixture.erase("END");
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(Write("title.irf", {Every_Keyword[0]}), message)) << message;
  const plotter::peakfit::Fit_Irf title_only = Irf();
  for (const std::string_view k : plotter::peakfit::Irf_Keywords()) {
    taken.insert(std::string(k));
    const auto line = std::find_if(Every_Keyword.begin(), Every_Keyword.end(), [&](const std::string& l) {
      return l.rfind(std::string(k) + " ", 0) == 0;
    });
    ASSERT_NE(line, Every_Keyword.end()) << k;
    ASSERT_TRUE(Read_Fit_IRF_File(Write("one.irf", {Every_Keyword[0], *line}), message)) << message;
    EXPECT_FALSE(Irf() == title_only) << *line << " is not read";
  }
  EXPECT_EQ(in_fixture, taken);
  // A word beside the table is another layout's line, passed over; one a
  // letter away from a keyword is a misspelt keyword, refused naming its
  // line.
  ASSERT_TRUE(Read_Fit_IRF_File(Write("other.irf", {Every_Keyword[0], "LAMBDA 1.5 1.5 0.5"}), message));
  EXPECT_TRUE(Irf() == title_only);
  EXPECT_FALSE(Read_Fit_IRF_File(Write("other.irf", {Every_Keyword[0], "WAVES 1.5 1.5 0.5"}), message));
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
  EXPECT_NE(message.find("WAVES"), std::string::npos) << message;
}

// Whether the line (before its comment) is a row of the tables: three or
// six words, all numbers.
bool Row_Of_Tables(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('!')));
  int words = 0;
  for (std::string w; in >> w;) {
    float value = 0;
    if (std::sscanf(w.c_str(), "%f", &value) != 1) return false;
    ++words;
  }
  return words == 3 || words == 6;
}

// Each number of the file as a user may edit it: a decimal comma, a word,
// "?", nan and infinity are refused naming the line (a first word of
// letters only where it stands in a row of the tables); a plus sign reads as the clean
// number; the file saved on Windows (a byte-order mark, CR LF, tabs) reads
// as the plain one.
TEST_F(Irf_Test, EveryNumberIsReadAsWritten) {
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(Write("clean.irf", Every_Keyword), message)) << message;
  const plotter::peakfit::Fit_Irf clean = Irf();
  EXPECT_EQ(clean.has_prof + clean.has_thrg + clean.has_wave + clean.has_cthm + clean.has_rkk +
                clean.has_asym + clean.has_d2tof + clean.has_twoth + clean.has_d2tot + clean.has_sigma +
                clean.has_gamma + clean.has_alfbe + clean.has_alfbt + clean.has_six_values,
            14);
  EXPECT_EQ(clean.wave[2], 0.5f);
  EXPECT_EQ(clean.d2tof[1], -1.2f);
  EXPECT_EQ(clean.single_value, 5);
  int made = 0;
  for (std::size_t i = 0; i < Every_Keyword.size(); ++i) {
    const std::string& l = Every_Keyword[i];
    const std::string line = "line " + std::to_string(i + 1) + ":";
    for (std::size_t at = l.find_first_not_of(' '), field = 0; at != std::string::npos;
         at = l.find_first_not_of(' ', at)) {
      const std::size_t end = std::min(l.find(' ', at), l.size());
      const std::string word = l.substr(at, end - at);
      const bool first = field++ == 0;
      if (word == "!") break;
      float value = 0;
      if (word.find_first_of("0123456789") == std::string::npos ||
          std::sscanf(word.c_str(), "%f", &value) != 1) {
        at = end;
        continue;
      }
      for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
        SCOPED_TRACE(line + " " + word + " written " + bad);
        std::vector<std::string> changed = Every_Keyword;
        changed[i].replace(at, end - at, bad);
        const bool read = Read_Fit_IRF_File(Write("f" + std::to_string(++made) + ".irf", changed), message);
        // A line that begins with a word of letters is a keyword of another
        // reader, unless the numbers after it make the rest of a row of the
        // tables (three or six numbers): then, as "?" anywhere, it is a
        // number written wrongly.
        if (first && bad == "abc" && !Row_Of_Tables(l)) {
          EXPECT_TRUE(read) << message;
          continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(message.find(line), std::string::npos) << message;
        EXPECT_NE(message.find(bad), std::string::npos) << message;
      }
      if (word[0] != '-') {
        SCOPED_TRACE(line + " +" + word);
        std::vector<std::string> plus = Every_Keyword;
        plus[i].insert(at, "+");
        ASSERT_TRUE(Read_Fit_IRF_File(Write("f" + std::to_string(++made) + ".irf", plus), message))
            << message;
        plotter::peakfit::Fit_Irf read = Irf();
        read.title = clean.title;
        EXPECT_TRUE(read == clean);
      }
      at = end;
    }
  }
  std::string windows = "\xEF\xBB\xBF";
  for (std::string l : Every_Keyword) {
    if (const std::size_t blank = l.find(' ', 1);
        blank != std::string::npos && l[0] != ' ' && windows.size() > 3)
      l[blank] = '\t';
    windows += l + "\r\n";
  }
  const fs::path p = dir_ / "windows.irf";
  std::ofstream(p, std::ios::binary) << windows;
  ASSERT_TRUE(Read_Fit_IRF_File(p.string(), message)) << message;
  EXPECT_TRUE(Irf() == clean);

  // The message names the file, the line and the field, a caret under it.
  std::vector<std::string> comma = Every_Keyword;
  comma[5] = "WAVE 1,5406 1.5444 0.5";
  const std::string name = Write("comma.irf", comma);
  EXPECT_FALSE(Read_Fit_IRF_File(name, message));
  EXPECT_EQ(message,
            " => " + name +
                ", line 6: WAVE: '1,5406' is written with a decimal comma (numbers are written with a "
                "decimal point)\n 'WAVE 1,5406 1.5444 0.5'\n ------^");
  EXPECT_EQ(Irf().has_jobt, 0);  // the record holds nothing of a refused file
  comma[5] = "WAVE 1.5406 1.5444 0.5 2";
  EXPECT_FALSE(Read_Fit_IRF_File(Write("more.irf", comma), message));
  EXPECT_NE(message.find("line 6: WAVE takes 3 values and the line holds more"), std::string::npos)
      << message;
  // A longer word that begins with a keyword is read as that keyword.
  comma[5] = "TWOTHETA 20";
  EXPECT_FALSE(Read_Fit_IRF_File(Write("long.irf", comma), message));
  EXPECT_NE(message.find("line 6: field 1 of TWOTH, 'ETA', is not a number"), std::string::npos) << message;
}

}  // namespace
