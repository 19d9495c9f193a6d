// A session whose file could not be read saves nothing, and a save that is
// refused ends the session in error: the example's script of acts (a Save
// As, then an export) run from a shell, each row's saved file kept as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Qd_Studio_Failed_Saves, NothingUnreadIsSavedAndARefusedSaveFailsTheSession) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/qd_studio";
  const std::string script = fixture::File_Bytes(example / "rotate.txt");
  const std::string saved = "! a scene saved by an earlier session\nCELL 1 1 1 90 90 90\n";
  const struct {
    const char* what;
    void (*scene)(const fs::path& dir);
    const char* target;  // the Save As's name
    const char* said;
  } rows[] = {
      {"the scene's file missing", [](const fs::path&) {}, "pbso4_saved.qst",
       "No scene was read (The file pbso4.qst does not exist): nothing is saved in pbso4_saved.qst"},
      {"the scene's file a folder", [](const fs::path& d) { fs::create_directory(d / "pbso4.qst"); },
       "pbso4_saved.qst", "nothing is saved in pbso4_saved.qst"},
      {"the scene's file empty", [](const fs::path& d) { std::ofstream(d / "pbso4.qst"); }, "pbso4_saved.qst",
       "nothing is saved in pbso4_saved.qst"},
      {"the Save As onto a pipe",
       [](const fs::path& d) {
         fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst", d / "pbso4.qst");
         ASSERT_EQ(::mkfifo((d / "pipe.qst").c_str(), 0644), 0);
       },
       "pipe.qst", "The file pipe.qst was not saved: it is not a regular file"},
  };
  const fs::path dir = fs::temp_directory_path() / ("qs-studio-failed-saves-" + std::to_string(::getpid()));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    row.scene(dir);
    std::string acts = script;
    acts.replace(acts.find("pbso4_saved.qst"), 15, row.target);
    std::ofstream(dir / "acts.txt") << acts;
    std::ofstream(dir / "pbso4_saved.qst") << saved;
    const fixture::Scoped_Variable home("HOME", dir.c_str());
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "pbso4", "-scripted", "-script=acts.txt"}, screen),
              1);
    EXPECT_NE(screen.find(row.said), std::string::npos) << screen;
    EXPECT_EQ(fixture::File_Bytes(dir / "pbso4_saved.qst"), saved);
  }
  fs::remove_all(dir);
}

}  // namespace
