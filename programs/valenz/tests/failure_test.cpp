// Outputs their owner made read-only are kept: the run says so and ends in
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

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

// Every route by which a structure gives its group: rutile.vdf by its
// operators alone, a CIF of python3-cctbx by a Hall symbol the table writes
// otherwise (with and without its operators,
// tools/importa/make_group_fixtures.py). The CIF names the group by the
// symbol of the table's setting of the operators, and the VDF file made
// from a CIF builds the same group again: valenz on it gives the same
// sums.
TEST(Valenz_Failures, EveryRouteNamesItsGroup) {
  namespace fs = std::filesystem;
  const fs::path cctbx = fs::path(QS_SOURCE_DIR) / "programs/importa/tests/data";
  const struct {
    fs::path input;
    const char* symbol;
  } cases[] = {{fs::path(QS_SOURCE_DIR) / "examples/valenz/rutile.vdf", "P 42/m n m"},
               {cctbx / "ccca_hall.cif", "C c c a"},
               {cctbx / "ccca_cctbx.cif", "C c c a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.filename().string());
    const fs::path dir = fs::temp_directory_path() / ("qs-valenz-group-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Charges from the type symbols.
    std::string text = fixture::File_Bytes(c.input);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"  Fe1  Fe  ", "  Fe1  Fe3+  "},
                                   {"  O1   O   ", "  O1   O2-  "}})
      if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    const std::string job = "job" + c.input.extension().string();
    std::ofstream(dir / job, std::ios::binary) << text;
    std::string screen;
    ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "job"}, screen), 0) << screen;
    const std::string cif = fixture::File_Bytes(dir / "job_gen.cif");
    EXPECT_NE(cif.find("_symmetry_space_group_name_H-M       '" + std::string(c.symbol) + "'"),
              std::string::npos)
        << cif;
    EXPECT_EQ(cif.find("unknown"), std::string::npos) << cif;
    if (c.input.extension() == ".cif") {
      fs::copy_file(dir / "VDF_file.vdf", dir / "again.vdf");
      ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "again"}, screen), 0) << screen;
      std::string sums = fixture::File_Bytes(dir / "job_sum.bvs");
      std::string again = fixture::File_Bytes(dir / "again_sum.bvs");
      // Less the title naming the file.
      sums.erase(0, sums.find("job.vdf") + 7);
      again.erase(0, again.find("again.vdf") + 9);
      EXPECT_EQ(again, sums);
    }
    fs::remove_all(dir);
  }
}
