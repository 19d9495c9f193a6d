// The grouping of the runs read into output files by the -add options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/records/records.hpp"
#include "runfetch/extract/extract.hpp"
#include "runfetch/options/options.hpp"
#include "vdl/messages/recording.hpp"

namespace {

namespace fs = std::filesystem;
namespace opt = runfetch::options;
using runfetch::extract::Group_Runs;

TEST(Group_Runs, BlocksAndTemperatureWindows) {
  const fs::path home = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("qs-runfetch-grouping-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  vdl::messages::Start_Recording();
  opt::Options = opt::Extraction_Options{};
  const std::vector<std::int32_t> numbers{7, 8, 9, 10};
  // Each run its own file; blocks of 3 leave the last incomplete block out.
  auto g = Group_Runs({1, 2, 3, 4}, numbers);
  EXPECT_EQ(g.n_files, 4);
  EXPECT_EQ(g.group, (std::vector<std::int32_t>{1, 2, 3, 4}));
  opt::Options.add = true;
  opt::Options.add_block = 3;
  g = Group_Runs({1, 2, 3, 4}, numbers);
  EXPECT_EQ(g.n_files, 1);
  EXPECT_EQ(g.group, (std::vector<std::int32_t>{1, 1, 1, 2}));
  // Windows of +/- 5 K centred on 10 and 20 K.
  opt::Options.add_block = 0;
  opt::Options.delta_t = 5.0f;
  g = Group_Runs({10, 12, 19, 21}, numbers);
  EXPECT_EQ(g.n_files, 2);
  EXPECT_EQ(g.group, (std::vector<std::int32_t>{1, 1, 2, 2}));
  EXPECT_FALSE(g.unplaced);
  // A run exactly dT from a centre is in no window: listed with its own number.
  g = Group_Runs({10, 15, 19, 21}, numbers);
  EXPECT_TRUE(g.unplaced);
  EXPECT_NE(vdl::messages::Recorded().screen.find("    Numor: 000008  Interval:     0"), std::string::npos)
      << vdl::messages::Recorded().screen;
  // -add alone: one file.
  opt::Options.delta_t = 0.0f;
  g = Group_Runs({10, 15}, {1, 2});
  EXPECT_EQ(g.n_files, 1);
  records::Close_All();
  fs::current_path(home);
  fs::remove_all(dir);
}

}  // namespace
