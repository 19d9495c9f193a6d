// Every reader on its fixture files, through the reading by mode: real
// files and files made from the layouts, against xyconv or the script's
// values.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "fixture.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// A fixture, the mode it is read in (none: the reading by its extension),
// its count of points and the file of its expected values (when not given,
// the fixture's name with ".expect").
struct Case {
  const char* file;
  std::optional<const char*> mode;
  int points;
  const char* expected = nullptr;
};

class Fixture_Files : public ::testing::TestWithParam<Case> {};

TEST_P(Fixture_Files, ReadAsTheOracleOrTheLayoutGives) {
  const Case& c = GetParam();
  Diffraction_Pattern p;
  if (c.mode)
    Read_Diffraction_Pattern(fixture::Data(c.file), p, std::string_view(*c.mode));
  else
    Read_Diffraction_Pattern(fixture::Data(c.file), p);
  ASSERT_FALSE(Err_Pattern) << c.file << ": " << Err_Pattern_Mess;
  EXPECT_EQ(p.n_points, c.points);
  fixture::Compare(p, c.expected ? std::string(c.expected) : std::string(c.file) + ".expect");
  EXPECT_EQ(p.file_name, fixture::Data(c.file));
  EXPECT_EQ(p.file_dir, ".\\");
  EXPECT_TRUE(p.sigma_is_var);
  // Every array holds the points of the pattern, no more.
  for (std::size_t size : {p.x.size(), p.y.size(), p.sigma.size(), p.y_calc.size(), p.background.size(),
                           p.point_status.size(), p.contrib_count.size()})
    EXPECT_EQ(size, static_cast<std::size_t>(p.n_points));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Fixture_Files,
    ::testing::Values(
        Case{"neutron.dat", std::nullopt, 2920, "neutron.xy"},
        Case{"xray.dat", std::nullopt, 6001, "xray.xy"}, Case{"cime.dat", "", 7699, "cime.xy"},
        Case{"start_drive.uxd", "SOCABIM", 50, "start_drive.xy"},
        Case{"scan.udf", "PANALYTICAL", 21, "scan.xy"},
        Case{"two_scans.xrdml", "panalytical", 101, "two_scans.xy"}, Case{"dmc.dat", "DMC", 41, "dmc.xy"},
        Case{"export.csv", "PANALYTICAL", 31, "export.xy"}, Case{"columns.dat", "XYSIGMA", 40, "columns.xy"},
        Case{"cw_std.gsa", "GSAS", 25}, Case{"cw_esd.gsa", "GSAS", 12}, Case{"tof_banks.gsa", "GSASTOF2", 17},
        Case{"alt_ralf.gsa", "GSASTOF", 9}, Case{"short_bank.gsa", "GSASTOF1", 20},
        Case{"scan.jcp", "PANALYTICAL", 12}, Case{"pwk.dat", "PWK", 40}, Case{"pwk_old.dat", "OLDPWK", 11},
        Case{"pwl.dat", "PWP", 23}, Case{"nls.dat", "NLS", 25}, Case{"times.dat", "TIMEVARIABLE", 7},
        Case{"nickel.gr", "XYSIGMA", 15}, Case{"resample.dat", "XYSIGMA", 20},
        // Negative and zero counts, Windows line ends.
        Case{"counts_free.dat", std::nullopt, 11}, Case{"counts_8.uxd", "SOCABIM", 11},
        Case{"counts_137.uxd", "SOCABIM", 137}, Case{"counts_theta.uxd", "SOCABIM", 11},
        Case{"counts_xydata.dat", "XYSIGMA", 11}, Case{"counts_export.csv", "PANALYTICAL", 11},
        // UXD lines as numpy's savetxt writes them, tabs or commas between
        // the values.
        Case{"counts_theta_tab.uxd", "SOCABIM", 13}, Case{"counts_theta_comma.uxd", "SOCABIM", 13},
        Case{"counts_tab.uxd", "SOCABIM", 17},
        // Values separated where the layout describes them so: JCAMP rows
        // by blanks, UDF counts by commas in fields of any width.
        Case{"separated.jcp", "PANALYTICAL", 2920},
        Case{"separated_9.udf", "PANALYTICAL", 2920, "separated_9.xy"},
        Case{"separated_10.udf", "PANALYTICAL", 2920, "separated_10.xy"},
        Case{"separated_6.udf", "PANALYTICAL", 2920, "separated_6.xy"}),
    [](const auto& param_info) {
      std::string name = param_info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The rows of counts of a layout of fixed columns, written as another
// program writes them, each value separated from the next by one blank:
// refused naming the file, the first data line and the field, never read
// as numbers glued from their neighbours ("220 1" as 2201).
TEST(Separated_Counts, InFixedColumnsAreRefusedNamingTheLine) {
  std::ifstream in(fixture::Data("separated_refused.txt"));
  std::string line, file, mode;
  std::getline(in, line);
  int at = 0, cases = 0;
  while (in >> file >> mode >> at) {
    SCOPED_TRACE(file);
    ++cases;
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(fixture::Data(file), p, mode);
    EXPECT_TRUE(Err_Pattern);
    EXPECT_EQ(Err_Pattern_Mess.find(" => " + file + ", line " + std::to_string(at) + ": field "), 0u)
        << Err_Pattern_Mess;
  }
  EXPECT_EQ(cases, 4);
}

// The title after a keyword and its separator, as the plotter's export
// writes it back ("TITLE: "), so that it never grows on a round trip.
TEST(Titles, TheTextAfterTheKeywordAndItsSeparator) {
  Diffraction_Pattern p;
  for (const auto& [file, mode, title] : {std::tuple{"counts_xydata.dat", "XYSIGMA", "my xydata title"},
                                          std::tuple{"counts_export.csv", "PANALYTICAL", "csv title"},
                                          std::tuple{"counts_free.dat", "", "free title"}}) {
    Read_Diffraction_Pattern(fixture::Data(file), p, std::string_view(mode));
    ASSERT_FALSE(Err_Pattern) << file << ": " << Err_Pattern_Mess;
    EXPECT_EQ(p.title, title) << file;
  }
  for (const auto& [after, text] : {std::pair{": a b", "a b"}, std::pair{"= a", "a"}, std::pair{" , a", "a"},
                                    std::pair{" a: b", "a: b"}, std::pair{"", ""}, std::pair{" :", ""}})
    EXPECT_EQ(Keyword_Text(after), text) << after;
}

}  // namespace
}  // namespace vdl::patterns
