// Whole Sigilor runs from a scripted keyboard: a query with a new setting,
// the determinant refusal, the family and type-4 listings, a wrong option,
// and the end of the input ending the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/records/testing/spawn_in.hpp"

namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Sigilor_Run : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs-sigilor-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  int Run(const std::string& keys, std::string& screen) {
    std::ofstream(dir / "keys.txt") << keys;
    const int st = fixture::Spawn_In(dir, {QS_PROGRAM_PATH}, (dir / "keys.txt").string(),
                                     (dir / "screen.txt").string());
    screen = Text(dir / "screen.txt");
    return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

TEST_F(Sigilor_Run, QueriesSettingsListingsAndTheEndOfInput) {
  std::string screen;
  // Notation 1; option 3 with leading blanks; a cyclic setting taken the
  // inverse way; then the prompt's own example (determinant -1); option 9;
  // option 7 with 62 and then a blank; option 8; the input ends.
  ASSERT_EQ(
      Run("1\n  3\n55.4.444\nb,c,a;0,0,1/2\ni\n\n3\n55.4.444\n-b,c,a;0,0,1/2\n\n9\n\n7\n62\n\n8\n\n", screen),
      0)
      << screen;
  EXPECT_EQ(Count(screen, "\n . . . \n"), 2);
  EXPECT_EQ(Count(screen, " => The transformation matrix should have a determinant equal to ONE!"), 1);
  EXPECT_EQ(Count(screen, " => Error in the previous command ..."), 1);
  EXPECT_NE(screen.find("  #   1 -> Group Number: "), std::string::npos);
  EXPECT_NE(screen.find("           OG-BNS transformation: "), std::string::npos);
  // The results file holds the three descriptions of the two reports.
  const std::string results = Text(dir / "sigilor_results.txt");
  EXPECT_FALSE(results.empty());
  EXPECT_EQ(Count(results, "Magnetic Group Symbols: BNS:55.356"), 3);
  // A setting text that cannot be read is reported and not used.
  ASSERT_EQ(Run("1\n3\n55.4.444\nthis is no setting\n\n", screen), 0);
  EXPECT_EQ(Count(screen, " => The setting cannot be read: "), 1) << screen;
  EXPECT_EQ(Count(Text(dir / "sigilor_results.txt"), "Magnetic Group Symbols: BNS:55.356"), 1);
  // A blank option ends at once; a query whose reply is not a number ends with the error line.
  ASSERT_EQ(Run("2\n1\nabc\n\n", screen), 0);
  EXPECT_EQ(Count(screen, " => Error in the previous command ..."), 1);
  EXPECT_TRUE(fs::exists(dir / "sigilor_results.txt"));
}

// A short session, screen for screen: a BNS label, the report without a new
// setting, a wrong option, the end of the input.
TEST_F(Sigilor_Run, ScreenOfAShortSession) {
  std::string screen;
  ASSERT_EQ(Run(Text(fs::path(QS_TEST_DATA) / "pnma_keys.txt"), screen), 0);
  EXPECT_EQ(screen, Text(fs::path(QS_TEST_DATA) / "pnma_screen.txt"));
  // The same answers saved by a Windows editor: a byte-order mark, CR LF.
  std::string windows = "\xEF\xBB\xBF";
  for (char c : Text(fs::path(QS_TEST_DATA) / "pnma_keys.txt"))
    windows += c == '\n' ? "\r\n" : std::string(1, c);
  ASSERT_EQ(Run(windows, screen), 0);
  EXPECT_EQ(screen, Text(fs::path(QS_TEST_DATA) / "pnma_screen.txt"));
}

TEST_F(Sigilor_Run, AMissingDatabaseIsReported) {
  ::setenv("QUANDREL", (dir / "nowhere").c_str(), 1);
  std::string screen;
  EXPECT_EQ(Run("", screen), 1);
  EXPECT_NE(screen.find(" ... Error reading the database ...."), std::string::npos) << screen;
}

}  // namespace
