// What a run calculates is a number before it reaches a listing or a file.
//
// The layered-sample factors (Ilo 6) of the PbSO4 example: with no
// absorption in the layer (Rmua 0) the intensities of a neutron and of an
// X-ray calculation are those of Ilo 0, reflection by reflection, and the
// refinement ends as that of Ilo 0 does, for Rmua 0, 0.1 and 0.5.
//
// A value that is not a number stops the run (exit 1) naming what was
// calculated and the fields it comes from, on every kind of job: an
// intensity factor of Ilo 4 with an incidence angle past 90 degrees, and a
// squared structure factor of an occupancy of 1e19 on constant-wavelength,
// time-of-flight, energy, single-crystal and Laue data, calculations and
// refinements, and in the annealing and Monte Carlo searches. No file of
// the model is written, and the listing holds no number written as NaN or
// infinity.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

// The reflection table of the final listing: indices and the calculated
// intensity of each line (No. Code H K L Mult Hw ETA 2theta Icalc ...).
std::map<std::string, std::string> Calculated_Intensities(const std::string& out) {
  std::map<std::string, std::string> v;
  bool inside = false;
  for (const std::string& line : qd2k_job::Lines(out)) {
    if (line.find("No.  Code     H   K   L  Mult") != std::string::npos) {
      inside = true;
      continue;
    }
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (!inside || w.empty()) continue;
    if (w.size() < 10 || w[0].find_first_not_of("0123456789") != std::string::npos) {
      inside = false;
      continue;
    }
    v[w[2] + " " + w[3] + " " + w[4]] = w[9];
  }
  return v;
}

// The single-pattern PbSO4 control file as job kind job with Ilo ilo.
std::string Single(int job, int ilo) {
  std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4_single.pcr");
  Replace(
      pcr, "\n   1   5   1   0   0   0   0   0   0   0   0",
      "\n   " + std::to_string(job) + "   5   1   0   0   0   0   0   0   " + std::to_string(ilo) + "   0");
  return pcr;
}

TEST(Layered_Sample, WithoutAbsorptionItIsTheBraggBrentanoGeometry) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-layered-", pcr);
  for (int job : {3, 2}) {
    SCOPED_TRACE(job == 3 ? "neutron calculation" : "X-ray calculation");
    std::map<std::string, std::string> listed[2];
    for (int k = 0; k < 2; ++k) {
      std::ofstream(dir / "calc.pcr", std::ios::binary) << Single(job, k == 0 ? 0 : 6);
      ASSERT_EQ(qd2k_job::Run(dir, "calc neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
      const std::string out = Bytes(dir / "calc.out");
      EXPECT_FALSE(std::regex_search(out, std::regex("NaN|Infinity")));
      listed[k] = Calculated_Intensities(out);
    }
    ASSERT_EQ(listed[0].size(), 204u);
    EXPECT_EQ(listed[1], listed[0]);
    if (job == 3) {
      EXPECT_EQ(listed[1]["0 2 0"], "307.2");
    }
  }
  // The refinement of the neutron pattern, as Ilo 0 ends it whatever the
  // layer's Rmua (neutrons take no layer absorption).
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
  const auto bragg_brentano = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(bragg_brentano.size(), 31u);
  for (const char* rmua : {"0.000", "0.100", "0.500"}) {
    SCOPED_TRACE(std::string("Rmua ") + rmua);
    std::string layered = pcr;
    Replace(layered, "\n   1   5   0   0   0   0   0   0   0   0   0",
            "\n   1   5   0   0   0   0   0   6   0   0   0");
    Replace(layered, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
            std::string("  0.000  0.000  1.000  1.000  ") + rmua + "  0.000  0.000");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << layered;
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_NE(Bytes(dir / "qd2k.screen").find("Convergence reached"), std::string::npos);
    const auto refined = qd2k_job::Final_Parameters(dir / "pbso4.out");
    ASSERT_EQ(refined.size(), bragg_brentano.size());
    for (const auto& [name, e] : refined) EXPECT_EQ(e.value, bragg_brentano.at(name).value) << name;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

struct Unsound_Case {
  const char* name;
  const char* example;            // the folder under examples/
  const char* code;               // its control file
  std::vector<const char*> from;  // the lines of the control file changed
  std::vector<const char*> to;
  std::vector<const char*> named;  // what the run's screen names
};

void PrintTo(const Unsound_Case& c, std::ostream* os) { *os << c.name; }

class Unsound_Values : public ::testing::TestWithParam<Unsound_Case> {};

TEST_P(Unsound_Values, StopTheRunNamingWhatWasCalculatedAndItsFields) {
  const Unsound_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-unsound-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples" / c.example;
  for (const auto& f : fs::directory_iterator(example)) fs::copy_file(f.path(), dir / f.path().filename());
  std::string pcr = Bytes(example / (std::string(c.code) + ".pcr"));
  for (std::size_t k = 0; k < c.from.size(); ++k) Replace(pcr, c.from[k], c.to[k]);
  std::ofstream(dir / (std::string(c.code) + ".pcr"), std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, c.code), 1);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find("At cycle   1 a value the run computed is not a number:"), std::string::npos)
      << screen;
  for (const char* n : c.named) EXPECT_NE(screen.find(n), std::string::npos) << n << "\n" << screen;
  // The control file is as it was, and nothing of the model was written.
  EXPECT_EQ(Bytes(dir / (std::string(c.code) + ".pcr")), pcr);
  for (const char* kind : {".prf", ".fou", ".hkl", ".new"})
    EXPECT_FALSE(fs::exists(dir / (std::string(c.code) + kind))) << kind;
  // The listing names the value and lists none as a number.
  const std::string out = Bytes(dir / (std::string(c.code) + ".out"));
  EXPECT_NE(out.find(c.named.front()), std::string::npos);
  std::string rest = out;
  for (std::size_t at; (at = rest.find(" => The ")) != std::string::npos;)
    rest.erase(at, rest.find('\n', at) - at);
  EXPECT_FALSE(std::regex_search(rest, std::regex("NaN|Infinity"))) << rest;
  if (!HasFailure()) fs::remove_all(dir);
}

const char* const Pb_Occupancy = "Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000";
const char* const Pb_Huge = "Pb     PB      0.18800  0.25000  0.16700  1.40000   1.0E+19";
const char* const Squared_Structure_Factor = "squared structure factor of reflection (";
const char* const Largest_Occupancy = "the largest field is Occ of Pb, 1.0000E+19";

INSTANTIATE_TEST_SUITE_P(
    Jobs, Unsound_Values,
    ::testing::Values(
        Unsound_Case{
            "IncidenceBeyondTheSample",
            "pbso4",
            "pbso4",
            {"\n   1   5   0   0   0   0   0   0   0", " 0.0000  0.0000   30.00", "155.9500   0.000"},
            {"\n   3   5   0   0   0   0   0   4   0", " 0.0000  1.0000   30.00", "155.9500 100.000"},
            {" => The intensity factor (Lorentz, polarisation and absorption) of reflection (   3   3   1 ) "
             "of phase  1 in pattern  1, at 2theta 80.118, is infinite (+Infinity)",
             "It is formed from Ilo 4, Job 3, muR 1.0000, Rmua (phases 1 to 1) 0.0000, Sent0 0.0000, "
             "PSD 100.00"}},
        Unsound_Case{
            "ConstantWavelength",
            "pbso4",
            "pbso4",
            {Pb_Occupancy},
            {Pb_Huge},
            {" => The calculated profile at point   180 of pattern  1 (2theta 18.950) is infinite",
             "It is formed from the peaks of the reflections that reach it, reflection (   1   0   1 )"}},
        Unsound_Case{"TimeOfFlightCalculation",
                     "pbso4_tof",
                     "pbso4_tof",
                     {Pb_Occupancy, "\n   1   9   0   0"},
                     {Pb_Huge, "\n  -3   9   0   0"},
                     {" => The calculated profile at point     1 of pattern  1 (TOF 3000.0) is infinite",
                      Squared_Structure_Factor, Largest_Occupancy}},
        Unsound_Case{"Energy",
                     "pbso4_energy",
                     "pbso4_energy5",
                     {Pb_Occupancy},
                     {Pb_Huge},
                     {" => The calculated profile at point     1 of pattern  1 (energy 16.000) is infinite",
                      Squared_Structure_Factor, Largest_Occupancy}},
        Unsound_Case{
            "SingleCrystal",
            "pbso4_sxtal",
            "pbso4_sxtal",
            {"0.19390  0.25000  0.16170  0.00000   0.50000"},
            {"0.19390  0.25000  0.16170  0.00000   1.0E+19"},
            {" => The calculated squared structure factor of reflection (  12   1   0 ) of phase  1 in "
             "pattern  1 is infinite",
             Largest_Occupancy}},
        Unsound_Case{
            "Laue",
            "pbso4_laue",
            "pbso4_laue",
            {"0.18790  0.25000  0.16670  1.40000   0.50000"},
            {"0.18790  0.25000  0.16670  1.40000   1.0E+19"},
            {" => The calculated squared structure factor of reflection (   1   0   2 ) of phase  1 in "
             "pattern  1 is infinite",
             Largest_Occupancy}}),
    [](const ::testing::TestParamInfo<Unsound_Case>& p) { return std::string(p.param.name); });

// The global searches, whose costs are their own: a configuration that is
// not all numbers stops the search there (exit 1), naming what was
// calculated and its fields, and leaves no file but the listing.
struct Search_Case {
  const char* name;
  const char* folder;  // under the source tree: the job's files
  const char* code;
  std::vector<const char*> from, to;
  std::vector<const char*> named;
};

void PrintTo(const Search_Case& c, std::ostream* os) { *os << c.name; }

class Search_Values : public ::testing::TestWithParam<Search_Case> {};

TEST_P(Search_Values, StopTheSearchNamingWhatWasCalculatedAndItsFields) {
  const Search_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-unsound-search-");
  const fs::path source = fs::path(QS_SOURCE_DIR) / c.folder;
  const std::string code = c.code;
  std::string pcr = Bytes(source / (code + ".pcr"));
  for (std::size_t k = 0; k < c.from.size(); ++k) Replace(pcr, c.from[k], c.to[k]);
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << pcr;
  fs::copy_file(source / (code + ".int"), dir / (code + ".int"));
  EXPECT_EQ(qd2k_job::Run(dir, code), 1);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(" of the search a value it computed is not a number:"), std::string::npos) << screen;
  for (const char* n : c.named) EXPECT_NE(screen.find(n), std::string::npos) << n << "\n" << screen;
  // The control file as it was, and no file of the search or of the model
  // beside the listing (a run that never reached its summary writes none).
  EXPECT_EQ(Bytes(dir / (code + ".pcr")), pcr);
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(dir)) files.push_back(f.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{code + ".int", code + ".out", code + ".pcr", "qd2k.input",
                                             "qd2k.screen"}));
  const std::string out = Bytes(dir / (code + ".out"));
  EXPECT_NE(out.find(c.named.front()), std::string::npos) << out;
  std::string rest = out;
  for (std::size_t at; (at = rest.find(" => The ")) != std::string::npos;)
    rest.erase(at, rest.find('\n', at) - at);
  EXPECT_FALSE(std::regex_search(rest, std::regex("NaN|Infinity"))) << rest;
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, Search_Values,
    ::testing::Values(
        Search_Case{"AnnealingOfAnOccupancyPastTheReals",
                    "examples/pbso4_anneal",
                    "pbso4_anneal",
                    {"Pb     PB      0.50000  0.25000  0.50000  1.48000   0.50000"},
                    {"Pb     PB      0.50000  0.25000  0.50000  1.48000   1.0E+19"},
                    {" ==> At configuration 1 of the search", Squared_Structure_Factor, Largest_Occupancy}},
        Search_Case{"MonteCarloOfAnOccupancyPastTheReals",
                    "refinement/global_search/tests/data",
                    "pbso4_mc",
                    {"Pb     PB      0.18790  0.25000  0.16670  0.00000   0.50000"},
                    {"Pb     PB      0.18790  0.25000  0.16670  0.00000   1.0E+19"},
                    {" ==> At configuration 1 of the search", Squared_Structure_Factor, Largest_Occupancy}}),
    [](const ::testing::TestParamInfo<Search_Case>& p) { return std::string(p.param.name); });

}  // namespace
