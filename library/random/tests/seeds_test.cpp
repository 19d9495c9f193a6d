#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/random/continuous.hpp"
#include "vdl/random/uniform.hpp"

namespace {

using namespace vdl::random;

// Seed entry through numbered units: a file stands for the keyboard.
class SeedEntry : public testing::Test {
 protected:
  std::string in_file = testing::TempDir() + std::to_string(::getpid()) + "_seed_in.txt";
  std::string out_file = testing::TempDir() + std::to_string(::getpid()) + "_seed_out.txt";
  void Write_Input(const char* text) {
    std::ofstream(in_file) << text;
    ASSERT_EQ(records::Open(41, in_file, {records::Open_Status::Old, records::Open_Action::Read}), 0);
  }
};

TEST_F(SeedEntry, ReadsEchoesAndInstallsTheSeeds) {
  Write_Input("  12345, -678\n");
  ASSERT_EQ(records::Open(42, out_file, {records::Open_Status::Replace}), 0);
  testing::internal::CaptureStdout();
  Read_Random_Seeds(41, 42);
  records::Flush_All();
  const std::string prompt = testing::internal::GetCapturedStdout();
  ASSERT_EQ(records::Close(41), 0);
  ASSERT_EQ(records::Close(42), 0);
  // One record on the standard output (its trailing blank is not compared).
  ASSERT_FALSE(prompt.empty());
  EXPECT_EQ(prompt.back(), '\n');
  EXPECT_EQ(vdl::Used(prompt.substr(0, prompt.size() - 1)), " Enter  2 integers for random no. seeds:");
  std::ifstream echo(out_file);
  std::string line;
  std::getline(echo, line);
  EXPECT_EQ(line, " Random no. seeds:      12345      -678");

  const float u = Random_Uniform();
  Set_Random_Seeds(12345, -678);
  EXPECT_EQ(u, Random_Uniform());
}

TEST_F(SeedEntry, UnreadableEntryEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Write_Input("twelve\n");
        Read_Random_Seeds(41, 6);
      },
      testing::ExitedWithCode(2), "");
}

}  // namespace

// QUANDREL_SEED stands for the clock when it holds a whole number; any
// other text leaves the clock's reading.
TEST(ClockSeed, EnvironmentFixesTheClockSeed) {
  const char* kept = std::getenv("QUANDREL_SEED");
  const std::string saved = kept ? kept : "";
  struct Case {
    const char* text;
    bool fixed;
    int64_t value;
  };
  for (const Case& c : {Case{"42", true, 42}, Case{"-7", true, -7}, Case{"12345678901", true, 12345678901},
                        Case{"4x2", false, 0}, Case{"", false, 0}, Case{"99999999999999999999", false, 0}}) {
    SCOPED_TRACE(c.text);
    ::setenv("QUANDREL_SEED", c.text, 1);
    int64_t v = 0;
    EXPECT_EQ(Fixed_Seed_Value(v), c.fixed);
    if (c.fixed) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(Clock_Seed_Value(), c.value);
    } else {
      // A clock reading: nanoseconds since 1970, far beyond any of the texts.
      EXPECT_GT(Clock_Seed_Value(), int64_t{1} << 50);
    }
  }
  if (kept) {
    ::setenv("QUANDREL_SEED", saved.c_str(), 1);
  } else {
    ::unsetenv("QUANDREL_SEED");
  }
}
