// Outputs their owner made read-only are kept: the run says so and ends in
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Valenz_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/valenz";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected summary",
                                     {"rutile.vdf"},
                                     {{"rutile_sum.bvs", "mine\n"}},
                                     {"rutile_sum.bvs"},
                                     {"rutile"},
                                     1,
                                     "rutile_sum.bvs: permission denied"},
                                    {"protected CIF",
                                     {"rutile.vdf"},
                                     {{"rutile_gen.cif", "mine\n"}},
                                     {"rutile_gen.cif"},
                                     {"rutile"},
                                     1,
                                     "rutile_gen.cif cannot be written: permission denied"},
                                });
}

// rutile.vdf gives its group by its operators alone: the CIF names the
// group they build.
TEST(Valenz_Failures, TheCifOfAJobOfSymmLinesNamesItsGroup) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qs-valenz-symm-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/valenz/rutile.vdf", dir / "rutile.vdf");
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "rutile"}, screen), 0) << screen;
  const std::string cif = fixture::File_Bytes(dir / "rutile_gen.cif");
  EXPECT_NE(cif.find("_symmetry_space_group_name_H-M       'P 42/M N M'"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("unknown"), std::string::npos) << cif;
  fs::remove_all(dir);
}
