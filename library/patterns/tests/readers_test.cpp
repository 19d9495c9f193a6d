// Every reader on its fixture files, through the reading by mode: real
// files and files made from the layouts, against xyconv or the script's
// values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "fixture.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

struct Case {
  const char* file;
  std::optional<const char*> mode;
  const char* expected;
  int points;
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
  fixture::Compare(p, c.expected);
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
        Case{"neutron.dat", std::nullopt, "neutron.xy", 2920},
        Case{"xray.dat", std::nullopt, "xray.xy", 6001}, Case{"cime.dat", "", "cime.xy", 7699},
        Case{"start_drive.uxd", "SOCABIM", "start_drive.xy", 50},
        Case{"scan.udf", "PANALYTICAL", "scan.xy", 21},
        Case{"two_scans.xrdml", "panalytical", "two_scans.xy", 101}, Case{"dmc.dat", "DMC", "dmc.xy", 41},
        Case{"export.csv", "PANALYTICAL", "export.xy", 31}, Case{"columns.dat", "XYSIGMA", "columns.xy", 40},
        Case{"cw_std.gsa", "GSAS", "cw_std.gsa.expect", 25},
        Case{"cw_esd.gsa", "GSAS", "cw_esd.gsa.expect", 12},
        Case{"tof_banks.gsa", "GSASTOF2", "tof_banks.gsa.expect", 17},
        Case{"alt_ralf.gsa", "GSASTOF", "alt_ralf.gsa.expect", 9},
        Case{"short_bank.gsa", "GSASTOF1", "short_bank.gsa.expect", 20},
        Case{"scan.jcp", "PANALYTICAL", "scan.jcp.expect", 12}, Case{"pwk.dat", "PWK", "pwk.dat.expect", 40},
        Case{"pwk_old.dat", "OLDPWK", "pwk_old.dat.expect", 11}, Case{"pwl.dat", "PWP", "pwl.dat.expect", 23},
        Case{"nls.dat", "NLS", "nls.dat.expect", 25},
        Case{"times.dat", "TIMEVARIABLE", "times.dat.expect", 7},
        Case{"nickel.gr", "XYSIGMA", "nickel.gr.expect", 15},
        Case{"resample.dat", "XYSIGMA", "resample.dat.expect", 20},
        // Negative and zero counts, Windows line ends.
        Case{"counts_free.dat", std::nullopt, "counts_free.dat.expect", 11},
        Case{"counts_8.uxd", "SOCABIM", "counts_8.uxd.expect", 11},
        Case{"counts_137.uxd", "SOCABIM", "counts_137.uxd.expect", 137},
        Case{"counts_theta.uxd", "SOCABIM", "counts_theta.uxd.expect", 11},
        Case{"counts_xydata.dat", "XYSIGMA", "counts_xydata.dat.expect", 11},
        Case{"counts_export.csv", "PANALYTICAL", "counts_export.csv.expect", 11}),
    [](const auto& param_info) {
      std::string name = param_info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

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
