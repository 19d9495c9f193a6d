// The command lines spectrel-2006 answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most three arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/records/testing/command_table.hpp"
#include "platform/records/testing/failure_table.hpp"

TEST(Spectrel2006_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"-h"}, 0, "usage: spectrel-2006"},
                                    {{"-x", "pbso4.prf"}, 2, "spectrel-2006: unknown option -x"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-scripted"}, 2, "spectrel-2006: -scripted needs a script"},
                                    {{"-grab="}, 2, "spectrel-2006: -grab= names no file"},
                                    {{"f1", "f2", "f3", "f4"}, 2, "spectrel-2006: too many arguments (4)"},
                                });
}

// A pattern whose abscissae fall is refused on the scripted view with the
// file named on one line and the reason, naming the line, on the next.
TEST(Spectrel2006_Options, AFallingPatternIsRefusedNamingTheFileApartFromTheReason) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("spectrel-falling-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "desc.xye");
    out << "# falling x\n";
    for (int i = 0; i < 20; ++i) out << 50 - i << " " << 100 + i << " 10\n";
  }
  std::ofstream(dir / "acts.txt") << "";
  std::string screen;
  fixture::Run_Program(dir, {QS_PROGRAM_PATH, "desc.xye", "-scripted", "-script=acts.txt"}, screen);
  EXPECT_NE(
      screen.find("ERROR in file: desc.xye\n     => desc.xye, line 3: the point's x, 49, is below the x of "
                  "line 2"),
      std::string::npos)
      << screen;
  std::filesystem::remove_all(dir);
}

// A relative -grab= picture is written in the folder the plotter starts
// in, though it goes to the folder it remembers from an earlier session.
TEST(Spectrel2006_Options, ARelativePictureLandsInTheStartingFolder) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("spectrel-grab-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  for (const char* f : {"a", "b"}) fs::create_directories(dir / f);
  const fixture::Scoped_Variable home("HOME", (dir / "a").c_str());
  for (const char* f : {"a", "b"}) std::ofstream(dir / f / "none.txt") << "# no acts\n";
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(
                dir / "a", {QS_PROGRAM_PATH, "-scripted", "-script=none.txt", "-grab=shot1.png"}, screen),
            0)
      << screen;
  EXPECT_EQ(fixture::Run_Program(
                dir / "b", {QS_PROGRAM_PATH, "-scripted", "-script=none.txt", "-grab=shot2.png"}, screen),
            0)
      << screen;
  EXPECT_TRUE(fs::exists(dir / "b" / "shot2.png"));
  EXPECT_FALSE(fs::exists(dir / "a" / "shot2.png"));
  fs::remove_all(dir);
}

// A settings file that cannot be written (the settings folder a file) is
// said in its box and ends the session with status 1, as a shell that ran
// its script sees; written, the session ends with 0.
TEST(Spectrel2006_Options, ASettingsFileNotWrittenEndsTheSessionInError) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("spectrel-settings-" + std::to_string(::getpid()));
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "written");
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (refused) std::ofstream(dir / ".qds") << "not a folder\n";
    std::ofstream(dir / "none.txt") << "# no acts\n";
    const fixture::Scoped_Variable home("HOME", dir.c_str());
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "-scripted", "-script=none.txt"}, screen),
              refused ? 1 : 0)
        << screen;
    EXPECT_EQ(screen.find("spectrel.dir was not saved") != std::string::npos, refused) << screen;
  }
  fs::remove_all(dir);
}

// An XY export whose file is refused (a folder or a pipe in its place) is
// said in its box naming the file, keeps what is there and ends the session
// with status 1, as a shell that ran its script sees; written, with 0.
TEST(Spectrel2006_Options, AnExportNotWrittenEndsTheSessionInError) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("spectrel-export-" + std::to_string(::getpid()));
  const fs::path pattern = fs::path(QS_SOURCE_DIR) / "examples" / "plotter" / "pbso4.prf";
  for (const char* place : {"written", "folder", "pipe"}) {
    SCOPED_TRACE(place);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(pattern, dir / "pbso4.prf");
    const std::string kind = place;
    if (kind == "folder") fs::create_directory(dir / "out.xys");
    if (kind == "pipe") {
      ASSERT_EQ(::mkfifo((dir / "out.xys").c_str(), 0644), 0);
    }
    std::ofstream(dir / "acts.txt") << "menu 40209\npress 1\nfile out.xys\nbox yes\nmenu 40005\n";
    const fixture::Scoped_Variable home("HOME", dir.c_str());
    std::string screen;
    const bool refused = kind != "written";
    EXPECT_EQ(
        fixture::Run_Program(dir, {QS_PROGRAM_PATH, "pbso4.prf", "-scripted", "-script=acts.txt"}, screen),
        refused ? 1 : 0)
        << screen;
    EXPECT_EQ(screen.find("The file out.xys is not a regular file: it was not written") != std::string::npos,
              refused)
        << screen;
    EXPECT_EQ(fs::is_regular_file(dir / "out.xys"), !refused);
  }
  fs::remove_all(dir);
}
