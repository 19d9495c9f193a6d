// The job and reflection files as their authors may write them: each number
// of the PbSO4 job (three temperatures, for time) and of its reflections
// written with a decimal comma, as a word, as "?", nan or infinity refused
// naming its line, with a plus sign read as without; the job and
// reflection files with a byte-order mark and Windows line ends read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

namespace fs = std::filesystem;

// The PbSO4 example in a folder of its own, annealed at three temperatures.
fs::path Quick_Job(std::string& job) {
  const fs::path data = fixture::field_table::Fresh_Folder("thermion-quick");
  fs::copy(QS_SOURCE_DIR "/examples/pbso4_thermion", data);
  job = fixture::field_table::Text_Of(data / "pbso4.vdf");
  const std::size_t at = job.find("TemParM  20.0  0.9  120");
  if (at != std::string::npos) job.replace(at, 23, "TemParM  20.0  0.9  3");
  std::ofstream(data / "pbso4.vdf", std::ios::binary) << job;
  return data;
}

TEST(Thermion_Fields, EveryNumberOfTheJobFileIsReadAsWritten) {
  std::string job;
  const fs::path data = Quick_Job(job);
  const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                  data,
                                  {"pbso4"},
                                  "",
                                  {"pbso4.out", "pbso4_sol.vdf", "pbso4_gen.cif"},
                                  {"CPU-Time"},
                                  fixture::field_table::With_Nul_Form()};
  const std::string f = "pbso4.vdf";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 3, 2},                // Cell a
                                               {f, 3, 7},                // Cell gamma
                                               {f, 6, 4},                // Pb x
                                               {f, 6, 7},                // Pb Biso
                                               {f, 10, 8},               // O3 occupancy
                                               {f, 12, 4},               // vary's lower bound
                                               {f, 14, 3},               // Optimize weight
                                               {f, 19, 2},               // TemParM first temperature
                                               {f, 19, 4},               // TemParM number of temperatures
                                               {f, 20, 4},               // Algor_T
                                               {f, 21, 2},               // SeedVal
                                               {"pbso4.hkl", 2, 3},      // a reflection's l
                                               {"pbso4.hkl", 101, 4},    // an Fobs amid the list
                                               {"pbso4.hkl", 187, 5}});  // the last sigma
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f, "pbso4.hkl"});
  fs::remove_all(data);
}

// A keyword one letter away from one of the job's is named with its line:
// passed over, the run would go on without it.
TEST(Thermion_Fields, MisspeltKeywordsAreNamed) {
  std::string job;
  const fs::path data = Quick_Job(job);
  const fixture::Field_Job Job = {QS_PROGRAM_PATH, data, {"pbso4"}, "", {}};
  const struct {
    const char* written;
    const char* as;
    const char* message;
  } cases[] = {
      {"HKL-OBS", "HKL_OBS", " => pbso4.vdf, line 15: unknown keyword HKL_OBS (HKL-OBS?)"},
      {"TemParM", "TempParM", " => pbso4.vdf, line 19: unknown keyword TEMPPARM (TEMPARM?)"},
      {"Optimize", "Optimise", " => pbso4.vdf, line 14: unknown keyword OPTIMISE (OPTIMIZE?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as);
    std::string text = job;
    text.replace(text.find(c.written), std::string(c.written).size(), c.as);
    const fixture::field_table::Outcome o = fixture::field_table::Run(Job, {{"pbso4.vdf", text}});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.screen.find(c.message), std::string::npos) << o.screen;
  }
  fs::remove_all(data);
}

// A blank line among the observations is refused by its line, never the
// end of the list (the annealing would fit the reflections before it).
TEST(Thermion_Fields, ABlankLineAmongTheObservationsIsRefused) {
  std::string job;
  const fs::path data = Quick_Job(job);
  const fixture::Field_Job Job = {
      QS_PROGRAM_PATH, data, {"pbso4"}, "", {"pbso4.out", "pbso4_sol.vdf", "pbso4_gen.cif"}, {"CPU-Time"}};
  fixture::Expect_Blank_Lines_Passed_Or_Refused(Job, {{"pbso4.hkl", 2}, {"pbso4.hkl", 3}, {"pbso4.hkl", 60}});
  fs::remove_all(data);
}

// A keyword that may stand once, written twice, is refused naming both
// lines: the second would replace the first one's values without a word.
TEST(Thermion_Fields, AKeywordGivenTwiceIsRefused) {
  std::string job;
  const fs::path data = Quick_Job(job);
  const fixture::Field_Job Job = {QS_PROGRAM_PATH, data, {"pbso4"}, "", {}};
  fixture::Expect_Repeated_Lines_Refused(Job, {{"pbso4.vdf", 2},
                                               {"pbso4.vdf", 3},
                                               {"pbso4.vdf", 4},
                                               {"pbso4.vdf", 14},
                                               {"pbso4.vdf", 15},
                                               {"pbso4.vdf", 19},
                                               {"pbso4.vdf", 20},
                                               {"pbso4.vdf", 21}});
  fs::remove_all(data);
}

// A space group mistyped into no Hermann-Mauguin symbol is refused naming
// its line, never read as the Hall symbol of another group.
TEST(Thermion_Fields, AMistypedSpaceGroupIsRefused) {
  std::string job;
  const fs::path data = Quick_Job(job);
  const fixture::Field_Job Job = {QS_PROGRAM_PATH, data, {"pbso4"}, "", {}};
  fixture::Expect_Line_Forms_Refused(
      Job, {"pbso4.vdf", 4},
      {{"SpGR  P -1 n m a", "'P -1 n m a'"}, {"SpGR  P +n m a", "P +n m a"}, {"SpGR  P n m x", "P n m x"}});
  fs::remove_all(data);
}

}  // namespace
