// nkadix run on the scripted view from script files, as a user runs it:
// the pages of every phase a file holds are reached (16 phases, the most a
// control file takes), an act the script cannot play stops it with the
// line and the act named and a status that says so, and the Patterns
// dialog writes the weights of the file back as the file gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/pages/ids.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;
namespace pg = editor::pages;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines_Starting(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

// The x of an atom line ("Pb     PB      0.18800 ...").
std::string X_Of(const std::string& atom_line) {
  std::istringstream w(atom_line);
  std::string label, type, x;
  w >> label >> type >> x;
  return x;
}

class Phases : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("nkadix_phases_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"pbso4.pcr", "neutron.dat", "xray.dat"})
      fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4" / f, dir / f);
  }
  void TearDown() override { fs::remove_all(dir); }
  // nkadix on pbso4.pcr with the script's lines: its status; its screen
  // in screen.
  int Run(const std::vector<std::string>& acts, std::string& screen) {
    std::ofstream script(dir / "acts");
    for (const std::string& a : acts) script << a << "\n";
    script.close();
    return fixture::Run_Program(dir, {QS_PROGRAM_PATH, "-scripted", "-script=acts", "pbso4.pcr"}, screen);
  }
  int Run(const std::vector<std::string>& acts) {
    std::string screen;
    const int status = Run(acts, screen);
    EXPECT_EQ(status, 0) << screen;
    return status;
  }
  fs::path dir;
};

std::string Act(const char* word, int a) { return std::string(word) + " " + std::to_string(a); }
std::string Act(const char* word, int a, int b) { return Act(word, a) + " " + std::to_string(b); }

TEST_F(Phases, ThePagesOfEveryPhaseAreReached) {
  // pbso4 copied into 16 phases.
  std::vector<std::string> copy{Act("press", pg::Id_Phases)};
  for (int k = 1; k < 16; ++k) copy.push_back(Act("press", pg::Id_Add));
  copy.push_back(Act("press", pg::Id_OK));
  copy.push_back(Act("menu", pg::Cmd_Save));
  copy.push_back(Act("menu", pg::Cmd_Exit));
  Run(copy);
  const std::string sixteen = Bytes(dir / "pbso4.pcr");
  const std::vector<std::string> before = Lines_Starting(sixteen, "Pb ");
  ASSERT_EQ(before.size(), 16u) << sixteen;
  // The x of phase n's Pb typed on its Atoms page: that phase's line alone
  // changes.
  for (const int n : {1, 8, 9, 16}) {
    SCOPED_TRACE("phase " + std::to_string(n));
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << sixteen;
    Run({Act("press", pg::Id_Refinement), Act("choose", pg::Tab_Phases, n), Act("press", pg::Id_Atoms),
         "cell " + std::to_string(pg::Grid_Atoms) + " 3 1 0.111", Act("press", pg::Id_OK),
         Act("press", pg::Id_OK), Act("menu", pg::Cmd_Save), Act("menu", pg::Cmd_Exit)});
    const std::vector<std::string> after = Lines_Starting(Bytes(dir / "pbso4.pcr"), "Pb ");
    ASSERT_EQ(after.size(), 16u);
    for (std::size_t j = 0; j < after.size(); ++j) {
      if (static_cast<int>(j) + 1 == n) {
        EXPECT_EQ(X_Of(after[j]), "0.11100") << after[j];
      } else {
        EXPECT_EQ(after[j], before[j]);
      }
    }
  }
}

TEST_F(Phases, AnActThatCannotBePlayedStopsTheScript) {
  const std::string original = Bytes(dir / "pbso4.pcr");
  struct Case {
    std::vector<std::string> acts;
    std::string named;  // the act as the stop names it
  } cases[] = {
      // Phase 2 of a file of one.
      {{Act("press", pg::Id_Refinement), Act("choose", pg::Tab_Phases, 2), Act("press", pg::Id_Atoms),
        "cell 1353 3 1 0.111", "press 1", "press 1", Act("menu", pg::Cmd_Save)},
       "line 2: the act \"choose 1093 2\""},
      // A button of no dialog shown.
      {{"type 1001 COMM Edited", "press 4321", Act("menu", pg::Cmd_Save)}, "line 2: the act \"press 4321\""},
      // A command greyed: no document to close.
      {{Act("menu", pg::Cmd_Close), Act("menu", pg::Cmd_Close), Act("menu", pg::Cmd_Save)},
       "line 2: the act \"menu 40006\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    std::string screen;
    EXPECT_EQ(Run(c.acts, screen), 2) << screen;
    EXPECT_NE(screen.find("nkadix: acts, " + c.named + " cannot be played"), std::string::npos) << screen;
    // The acts after it were not played: nothing was saved.
    EXPECT_EQ(Bytes(dir / "pbso4.pcr"), original);
  }
}

TEST_F(Phases, ThePatternsDialogKeepsTheWeightsOfTheFile) {
  // A second pattern: the file's weights are 1 and 1.
  Run({Act("press", pg::Id_Patterns), Act("press", pg::Id_Add), Act("press", pg::Id_OK),
       Act("menu", pg::Cmd_Save), Act("menu", pg::Cmd_Exit)});
  const std::string two = Bytes(dir / "pbso4.pcr");
  ASSERT_EQ(Lines_Starting(two, "W_PAT"), std::vector<std::string>{"W_PAT   1.000 1.000"}) << two;
  struct Case {
    std::vector<std::string> acts;
    std::string weights;
  } cases[] = {
      // Pattern 2's weight typed: pattern 1's stays as the file gives it.
      {{Act("type", pg::Id_Pattern_Number, 2), "type 1132 0.7"}, "W_PAT   1.000 0.700"},
      // Nothing typed, every pattern shown.
      {{Act("type", pg::Id_Pattern_Number, 2), Act("type", pg::Id_Pattern_Number, 1)}, "W_PAT   1.000 1.000"},
      // Pattern 2 deleted.
      {{Act("type", pg::Id_Pattern_Number, 2), Act("press", pg::Id_Delete)}, "W_PAT   1.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weights);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << two;
    std::vector<std::string> acts{Act("press", pg::Id_Patterns)};
    acts.insert(acts.end(), c.acts.begin(), c.acts.end());
    acts.insert(acts.end(), {Act("press", pg::Id_OK), Act("menu", pg::Cmd_Save), Act("menu", pg::Cmd_Exit)});
    Run(acts);
    const std::string saved = Bytes(dir / "pbso4.pcr");
    EXPECT_EQ(Lines_Starting(saved, "W_PAT"), std::vector<std::string>{c.weights}) << saved;
    if (c.weights == "W_PAT   1.000 1.000") {
      EXPECT_EQ(saved, two);
    }
  }
}

}  // namespace
