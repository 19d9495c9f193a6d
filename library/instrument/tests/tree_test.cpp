/*
 * A scratch data tree is built on disk and runs are looked up in it by number, instrument, year
 * and cycle. Put and Read handle small text files, while Tree sets up the directories and points
 * the library's globals at them. Compressed runs pass through an outside command, first a stub
 * script that records its arguments and then the real tools if they are installed. The
 * directories, the command and the current year and cycle are global, so a test must set those it
 * relies on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/instrument/tree.hpp"

namespace {

using namespace vdl::instrument;
namespace fs = std::filesystem;

// The stream is a temporary and closes at the end of its statement, so the text is on disk before
// the caller goes on to search for it or run it.
void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A data root and a temporary directory in a scratch tree; the root's name
// holds blanks, quotes, ";" and "$(x)".
struct Tree {
  fs::path base, root, temp;
  explicit Tree(const std::string& name) {
    base = fixture::Scratch(name);
    root = base / "klx data; 'q' \"d\" $(x)";
    temp = base / "tmp";
    fs::create_directories(root);
    fs::create_directories(temp);
    // The directories have to exist by now, because a root that is missing is refused. The
    // temporary directory is set directly in its global, with the closing slash that the library's
    // paths expect.
    Set_KLX_Directory(root.string());
    Temp_Dir = temp.string() + "/";
    Temp_Dir_Exists = true;
    // An archiver set by an earlier test would otherwise still be in force.
    Uncompress_Command.clear();
  }
  // Only the files go away. The globals still name the removed directories until the next test
  // sets its own.
  ~Tree() { fs::remove_all(base); }
};

TEST(DataTree, FolderNames) {
  EXPECT_EQ(Year_Cycle_Folder(8, 3), "083");
  EXPECT_EQ(Year_Cycle_Folder(95, 7), "957");
  // The search walks back in time: before cycle 1 of year 00 comes cycle 7 of year 99, hence
  // "997".
  Current_Year = 0;
  Current_Cycle = 1;
  std::string text;
  Next_Year_Cycle(text);
  EXPECT_EQ(text, "997");
  // Cycle 1 of 73 is the end of the walk. The text is emptied there, not set to a folder of year
  // 72.
  Current_Year = 73;
  Current_Cycle = 1;
  Next_Year_Cycle(text);
  EXPECT_TRUE(text.empty());
  Next_Year_Cycle(text, false);
  EXPECT_TRUE(text.empty());
}

TEST(DataTree, EveryFolderKindAndRefusedNames) {
  Tree t("kinds");
  Put(t.root / "data/pwk/001234", "pwk");
  Put(t.root / "data/pwp/pwp_5/054321", "pwp");
  Put(t.root / "data-1/pwm/000007", "old");
  Put(t.root / "083/sxk/sxk_1/012345", "cycle");
  // The folder is named after the current year, so the search without a year has a recent run to
  // find whenever the test is run.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string recent = Year_Cycle_Folder((local.tm_year + 1900) % 100, 1);
  Put(t.root / recent / "lbl/000099", "search");
  // A request and the file it must lead to. Empty year and cycle mean that the folders are
  // searched.
  struct Case {
    std::int32_t numor;
    std::string instrument;
    std::optional<std::int32_t> year, cycle;
    std::string want;  // relative to the root, blank: not found
  };
  // A subfolder such as pwp_5 carries the ten-thousands of the number: 54321 gives 5 and 12345
  // gives 1. The name "../data/pwk" would reach an existing file if used as a path, and 1001234
  // would match 001234 if cut to six digits. Both must find nothing.
  const Case cases[] = {
      {1234, "PWK", {}, {}, "data/pwk/001234"},
      {54321, "pwp", {}, {}, "data/pwp/pwp_5/054321"},
      {7, " PWM", {}, {}, "data-1/pwm/000007"},
      {12345, "SXK", 8, 3, "083/sxk/sxk_1/012345"},
      {12345, "SXK", {}, {}, "083/sxk/sxk_1/012345"},
      {5, "SXK", {}, {}, ""},
      {99, "LBL", {}, {}, recent + "/lbl/000099"},
      {1234, "../data/pwk", {}, {}, ""},
      {1234, "pw k", {}, {}, ""},
      {-1, "PWK", {}, {}, ""},
      {1001234, "PWK", {}, {}, ""},
  };
  for (const auto& c : cases) {
    std::string path, actual;
    Find_Numor_File(c.numor, c.instrument, path, c.year, c.cycle, &actual);
    EXPECT_EQ(path, c.want.empty() ? std::string() : (t.root / c.want).string()) << c.instrument << c.numor;
    // For a run that is not compressed, the file to read and the file found are the same.
    EXPECT_EQ(actual, path);
  }
}

TEST(DataTree, TheArchiverGetsTheNameAsOneArgumentAndFailuresLeaveNothing) {
  Tree t("archiver");
  const fs::path z = t.root / "083/pwm/012345.Z";
  Put(z, "packed");
  const fs::path log = t.base / "args.log";
  const fs::path stub = t.base / "stub.sh";
  // The stub logs the number of its arguments and then each on a line of its own, and writes the
  // archive to its output. With "-so" as the first argument, the archive is the second.
  Put(stub, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + log.string() + "'\ncat \"$2\"\n");
  fs::permissions(stub, fs::perms::owner_all);
  // A link where the output goes must not be written through.
  const fs::path victim = t.base / "victim";
  Put(victim, "keep");
  fs::create_symlink(victim, t.temp / "012345");
  Set_Uncompress_Command("\"" + stub.string() + "\" -so");
  std::string path, actual;
  Find_Numor_File(12345, "PWM", path, 8, 3, &actual);
  // The unpacked run takes the name of the archive without .Z, in the temporary directory, while
  // actual still names the archive itself.
  EXPECT_EQ(path, (t.temp / "012345").string());
  EXPECT_EQ(actual, z.string());
  EXPECT_EQ(Read(path), "packed");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(Read(victim), "keep");
  // Exactly two arguments arrived, and the second is the whole path, so the blanks, quotes and
  // $(x) in the root's name were neither split nor expanded.
  EXPECT_EQ(Read(log), "2\n-so\n" + z.string() + "\n");
  // An archiver that fails, or writes nothing: no file, no path.
  for (const std::string body : {"cat \"$1\"; exit 1", "exit 0"}) {
    // The output of the run before must go first, or the check for an empty directory would fail
    // because of it.
    fs::remove(t.temp / "012345");
    Put(stub, "#!/bin/sh\n" + body + "\n");
    Set_Uncompress_Command(stub.string());
    Find_Numor_File(12345, "PWM", path, 8, 3, &actual);
    EXPECT_TRUE(path.empty()) << body;
    EXPECT_TRUE(actual.empty());
    EXPECT_TRUE(fs::is_empty(t.temp)) << body;
  }
}

TEST(DataTree, CompressedRunsDecompressWithTheRealTools) {
  Tree t("tools");
  if (std::system("command -v compress >/dev/null 2>&1") != 0) GTEST_SKIP() << "ncompress is not installed";
  // Compressed beside the tree, whose root's name no shell should see.
  const fs::path plain = t.base / "012345";
  // A long run of one letter packs well, and the line after it shows that the text was unpacked to
  // its very end.
  Put(plain, std::string(2000, 'n') + "\nRRRRRRRRRR\n");
  ASSERT_EQ(std::system(("compress -c " + plain.string() + " > " + plain.string() + ".Z").c_str()), 0);
  fs::create_directories(t.root / "083/pwm");
  fs::rename(plain.string() + ".Z", t.root / "083/pwm/012345.Z");
  std::string path;
  for (const std::string command : {"uncompress -c", "7z e -y -so"}) {
    if (command[0] == '7' && std::system("command -v 7z >/dev/null 2>&1") != 0)
      continue;  // p7zip-full absent
    // Without this, the second command could pass on the file that the first one left.
    fs::remove(t.temp / "012345");
    Set_Uncompress_Command(command);
    Find_Numor_File(12345, "pwm", path, 8, 3);
    ASSERT_EQ(path, (t.temp / "012345").string()) << command;
    EXPECT_EQ(Read(path), std::string(2000, 'n') + "\nRRRRRRRRRR\n") << command;
  }
}

TEST(DataTree, DirectorySettings) {
  const auto base = fixture::Scratch("settings");
  fs::create_directories(base / "data/pwk");
  Set_KLX_Directory((base / "none").string());
  // The slash at the end of the name is added by the library, so it appears in the message
  // although the caller did not give it.
  EXPECT_EQ(Err_Instrm_Data_Mess, "The KLX directory: '" + (base / "none").string() + "/' doesn't exist");
  EXPECT_FALSE(KLX_Data_Dir_Exists);
  Set_KLX_Directory(base.string());
  EXPECT_FALSE(Err_Instrm_Data);
  Set_Instrument_Dir(std::nullopt, std::string_view("pwk"));
  EXPECT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  // Without year and cycle the instrument's folder is looked for under data.
  EXPECT_EQ(Instrm_Dir, (base / "data/pwk/").string());
  Set_Instrument_Dir();
  EXPECT_EQ(Err_Instrm_Data_Mess, "A working directory or an instrument name must be at least provided.");
  Set_Instrument_Dir(std::string_view(" "));
  EXPECT_EQ(Err_Instrm_Data_Mess, "Provided working directory string is empty");
  // Year 8 and cycle 3 lead to 083, and the name is used in the case given, so the message shows
  // PWK.
  Set_Instrument_Dir(std::nullopt, std::string_view("PWK"), 8, 3);
  EXPECT_EQ(Err_Instrm_Data_Mess,
            "The INSTRM directory: '" + (base / "083/PWK/").string() + "' doesn't exist");
  // The directory set a few lines above must not survive the refusal, or later reads would look in
  // the wrong place.
  EXPECT_TRUE(Instrm_Dir.empty());
  Set_Instrm_Geometry_Dir((base / "nowhere").string());
  EXPECT_EQ(Err_Instrm_Data_Mess, "The INSTRM Geometry directory doesn't exist, current directory assumed");
  // Temporary directory: TEMP, TMP, USERPROFILE, then TMPDIR, then /tmp.
  for (const char* v : {"TEMP", "TMP", "USERPROFILE", "TMPDIR"}) unsetenv(v);
  Set_Temp_Directory();
  EXPECT_EQ(Temp_Dir, "/tmp/");
  setenv("TMPDIR", base.c_str(), 1);
  Set_Temp_Directory();
  EXPECT_EQ(Temp_Dir, base.string() + "/");
  // TMPDIR is still set at this point, so the result shows that USERPROFILE is looked at first.
  setenv("USERPROFILE", "/home/u", 1);
  Set_Temp_Directory();
  EXPECT_EQ(Temp_Dir, "/home/u/");
  // The environment belongs to the whole process. These two are removed so that later tests do not
  // pick them up.
  unsetenv("USERPROFILE");
  unsetenv("TMPDIR");
  fs::remove_all(base);
}

}  // namespace
