// Values of the examples' files that can give no finite result (a count or
// a sigma whose square passes the reals, an instrument width or a first
// angle of -1e38, limits the wrong way round) are refused naming the file,
// the line and the field, never run to results of no number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/edit_table.hpp"
#include "platform/records/testing/failure_table.hpp"

namespace {

const std::filesystem::path Examples = std::filesystem::path(QS_SOURCE_DIR) / "examples";
const std::string Too_Large = "is too large a number to give results";

}  // namespace

TEST(Qd2k_Values, ValuesThatGiveNoFiniteResultAreRefused) {
  const std::string data = (std::filesystem::path(QS_SOURCE_DIR) / "data").string();
  const fixture::Scoped_Variable suite("QUANDREL", data.c_str());
  const std::string sigma = "    28.680      223.13827     14.93781";
  // The layout's lines are read by their format: the refusal quotes the
  // line and names its number.
  const auto energy = [&](const std::string& value) {
    return fixture::Edit_Case{"sigma " + value,
                              "energy5.dat",
                              sigma,
                              "    28.680      223.13827     " + value,
                              {"FindFMT: number beyond the range of a real",
                               "'28.680      223.13827     " + value + "'", "energy5.dat, line 641"}};
  };
  fixture::Expect_Edits_Refused(QS_PROGRAM_PATH, Examples / "pbso4_energy", {"pbso4_energy5"},
                                {energy("1e38"), energy("-1e38"), energy("1e20")});
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, Examples / "pbso4", {"pbso4", "neutron.dat"},
      {
          {"count 1e38",
           "neutron.dat",
           "\n   220   214",
           "\n  1e38   214",
           {"neutron.dat, line 2: field 1 of the intensities, '1e38', " + Too_Large}},
          {"count 1e30",
           "neutron.dat",
           "\n   220   214",
           "\n  1e30   214",
           {"neutron.dat, line 2: field 1 of the intensities, '1e30', " + Too_Large}},
          {"first angle -1e38",
           "neutron.dat",
           "10.000 0.050",
           "-1e38 0.050",
           {"neutron.dat, line 1: field 1 of the range line (start, step, end), '-1e38', " + Too_Large}},
      });
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, Examples / "pbso4_resolution", {"pbso4", "neutron_res.dat"},
      {
          {"width W -1e38",
           "instrument.irf",
           " 0.350000 ",
           " -1e38 ",
           {"instrument.irf, line 3: field 3 of the resolution line (U,V,W,X,Y,Z), '-1e38', " + Too_Large}},
      });
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, Examples / "pbso4_anneal", {"pbso4_anneal"},
      {
          // A scale whose square passes the reals, which no cost holds.
          {"scale 1e38",
           "pbso4_anneal.pcr",
           "      1.0000      0.0000      0.0000      0.0000      0.0000      0.0000",
           "     1.0E+38      0.0000      0.0000      0.0000      0.0000      0.0000",
           {"FindFMT: number beyond the range of a real", "'1.0E+38      0.0000", "at line:     36"}},
          {"limits the wrong way round",
           "pbso4_anneal.pcr",
           "   1      0.0000      1.0000",
           "   1      1.0000      0.0000",
           {"The limits of parameter 1 on a limits line, 1 and 0, are the wrong way round",
            "at line:     48"}},
      });
}
