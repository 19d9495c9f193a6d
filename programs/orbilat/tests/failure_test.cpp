// A session of the example's script of acts (open the tilt series, find its
// cell) whose job could not be read, whose cell could not be searched for
// or whose settings file could not be written ends with status 1, as a
// shell that started it sees; the whole session ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Orbilat_Failures, ASessionThatCouldNotDoItsWorkEndsInError) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/orbilat";
  const struct {
    const char* what;
    const char* left_out;  // a file of the example not copied
    bool settings_refused;
    int status;
    const char* said;
  } rows[] = {
      {"the whole example", "", false, 0, ""},
      {"its spots missing", "monoclinic.eld", false, 1, "this job has none"},
      {"its job missing", "monoclinic.vdf", false, 1, "monoclinic.vdf: the file does not exist"},
      {"its settings folder a file", "", true, 1, "orbl.set was not saved"},
  };
  const fs::path dir = fs::temp_directory_path() / ("qs-orbilat-failures-" + std::to_string(::getpid()));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"monoclinic.vdf", "monoclinic.eld", "find_cell.txt"})
      if (std::string(f) != row.left_out) fs::copy_file(example / f, dir / f);
    if (row.settings_refused) std::ofstream(dir / ".qds") << "not a folder\n";
    const fixture::Scoped_Variable home("HOME", dir.c_str());
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(
                  dir, {QS_PROGRAM_PATH, dir.string() + "/", "-scripted", "-script=find_cell.txt"}, screen),
              row.status)
        << screen;
    EXPECT_NE(screen.find(row.said), std::string::npos) << screen;
  }
  fs::remove_all(dir);
}

}  // namespace
