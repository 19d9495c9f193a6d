// Runs that cannot go on say why and end in error: a failed run leaves no
// numbered listing, a listing its owner made read-only is kept, and a
// missing scattering-factor file names QUANDREL. The screen's range line
// puts its values under their labels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

const std::filesystem::path Example = std::filesystem::path(QS_SOURCE_DIR) / "examples/laminar_zns";

// The powder input without REPLACE_FILES, its results numbered.
std::string Numbered_Powder(const std::string& wavelength_line) {
  std::string text;
  std::string in = fixture::File_Bytes(Example / "zns_powder.lmnr");
  for (std::size_t at = 0; at < in.size();) {
    std::size_t end = in.find('\n', at);
    if (end == std::string::npos) end = in.size();
    std::string line = in.substr(at, end - at);
    if (line.rfind("WAVELENGTH", 0) == 0 && !wavelength_line.empty()) line = wavelength_line;
    if (line.find("REPLACE_FILES") == std::string::npos) text += line + "\n";
    at = end + 1;
  }
  return text;
}

// The refinement example with its LMA line replaced (or, given an empty
// word, left out).
std::string Refinement_Calling_It(const std::string& word) {
  const std::filesystem::path refine = std::filesystem::path(QS_SOURCE_DIR) / "examples/laminar_refine";
  std::string in = fixture::File_Bytes(refine / "zns_refine.lmnr");
  const std::size_t at = in.find("\nLMA\n");
  return in.replace(at + 1, 4, word.empty() ? std::string() : word + "\n");
}

}  // namespace

// A calculation the CALCULATION section does not name (a word it does not
// take where LMA stands, or no kind at all) is computed by no branch: the
// run says so and ends in error, with no profile and no new input.
TEST(Laminar_Failures, AnUnnamedCalculationEndsInError) {
  const std::string data = (std::filesystem::path(QS_SOURCE_DIR) / "data").string();
  const fixture::Scoped_Variable suite("QUANDREL", data.c_str());
  fixture::Expect_Failure_Table(
      QS_PROGRAM_PATH, Example,
      {
          {"a word it does not take",
           {},
           {{"r.lmnr", Refinement_Calling_It("REFINEMENT")}},
           {},
           {"r.lmnr"},
           1,
           "ERROR: the CALCULATION section takes no REFINEMENT; its keywords are REPLACE_FILES, SIMULATION,",
           {"r.prf", "r_new.lmnr"}},
          {"a misspelt one",
           {},
           {{"r.lmnr", Refinement_Calling_It("LMAA")}},
           {},
           {"r.lmnr"},
           1,
           "takes no LMAA (LMA?)",
           {"r.prf", "r_new.lmnr"}},
          {"no kind",
           {},
           {{"r.lmnr", Refinement_Calling_It("")}},
           {},
           {"r.lmnr"},
           1,
           " => Unknown function type.",
           {"r.prf", "r_new.lmnr", "r.dat"}},
      });
}

TEST(Laminar_Failures, EachIsSaidAndEndsInError) {
  {
    const std::string data = (std::filesystem::path(QS_SOURCE_DIR) / "data").string();
    const fixture::Scoped_Variable suite("QUANDREL", data.c_str());
    fixture::Expect_Failure_Table(QS_PROGRAM_PATH, Example,
                                  {
                                      {"range line",
                                       {},
                                       {{"np.lmnr", Numbered_Powder("")}},
                                       {},
                                       {"np.lmnr"},
                                       0,
                                       " => 2Theta min, 2Theta max, stepsize:  20.00  80.00   0.05"},
                                      {"failed run",
                                       {},
                                       {{"bad.lmnr", Numbered_Powder("WAVELENGTH abc")}},
                                       {},
                                       {"bad.lmnr"},
                                       1,
                                       "ERROR reading wavelength instruction (line 7)",
                                       {"bad1.out"}},
                                      {"protected listing",
                                       {"zns_powder.lmnr"},
                                       {{"zns_powder.out", "mine\n"}},
                                       {"zns_powder.out"},
                                       {"zns_powder.lmnr"},
                                       1,
                                       "zns_powder.out cannot be written: permission denied"},
                                  });
  }
  const fixture::Scoped_Variable no_suite("QUANDREL", nullptr);
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, Example,
                                {
                                    {"no scattering factors",
                                     {"zns_powder.lmnr"},
                                     {},
                                     {},
                                     {"zns_powder.lmnr"},
                                     1,
                                     "QUANDREL is not set",
                                     {"zns_powder.out"}},
                                });
}

// A refinement whose job is named as its refined job would be (x_new.lmnr)
// writes its refined job over the job read only when that is a refined job
// of an earlier run: a job of the user's own is refused before anything is
// written, and keeps its bytes, and the screen says no file is kept.
TEST(Laminar_Failures, AJobOfTheUsersOwnNamedAsItsRefinedJobIsLeftAsItIs) {
  namespace fs = std::filesystem;
  const std::string data = (fs::path(QS_SOURCE_DIR) / "data").string();
  const fixture::Scoped_Variable suite("QUANDREL", data.c_str());
  const fs::path dir = fs::temp_directory_path() / ("qs-laminar-own-new-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string job = Refinement_Calling_It("LMA");
  std::ofstream(dir / "zns_refine_new.lmnr", std::ios::binary) << job;
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "zns_refine_new.lmnr"}, screen), 1);
  EXPECT_NE(
      screen.find(" => The refined job zns_refine_new.lmnr would replace zns_refine_new.lmnr, the job this "
                  "run read, which is no refined job of LAMINAR: it is left as it is"),
      std::string::npos)
      << screen;
  EXPECT_EQ(fixture::File_Bytes(dir / "zns_refine_new.lmnr"), job);
  // Nothing was replaced: no file is said to be kept.
  EXPECT_EQ(screen.find("kept as"), std::string::npos) << screen;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"screen.txt", "zns_refine_new.lmnr"}));
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
