// The command lines runfetch answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/command_table.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "platform/records/testing/spawn_program.hpp"

TEST(Runfetch_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "List of possible arguments"},
                                    {{"-ins", "birch", "-nmu", "1"}, 2, "runfetch: unknown option -nmu"},
                                });
}

// An instruction file whose name begins with "-" is read after the end of
// the options; without it the name is an unknown option.
TEST(Runfetch_Options, InstructionFileAfterTheEndOfTheOptions) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(fixture::Scratch_Dir()) / "runfetch_end_of_options";
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/runfetch";
  fs::create_directories(dir / "data");
  for (const char* run : {"000501", "000502", "000503"})
    fs::copy_file(example / "data" / run, dir / "data" / run, fs::copy_options::overwrite_existing);
  fs::copy_file(example / "run_alder", dir / "-run_alder", fs::copy_options::overwrite_existing);
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "-fil", "-run_alder"}, screen), 2);
  EXPECT_NE(screen.find("runfetch: unknown option -run_alder"), std::string::npos) << screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "-fil", "--", "-run_alder"}, screen), 0) << screen;
  EXPECT_TRUE(fs::is_regular_file(dir / "ni_0001.xys")) << screen;
  EXPECT_TRUE(fs::is_regular_file(dir / "ni_000503.dat")) << screen;
}
