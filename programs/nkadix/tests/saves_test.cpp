// The editor's save over every example control file: with nothing changed
// it writes the file back byte for byte (also with CR LF ends), and over a
// file another program changed since it was read it asks first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/pages/ids.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/qt/testing/on_a_window.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;

const kit::save_cases::Program Nkadix{
    "nkadix",
    [](const fs::path& folder, const std::string& file, std::vector<sc::Act> acts) {
      kit::save_cases::Start_View(std::move(acts));
      qd::Fresh_Run_State();
      editor::shell::Run_Editor((folder / file).string());
      qd::Fresh_Run_State();
    },
    0,
    {sc::Menu(editor::pages::Cmd_Save)}};

TEST(Nkadix_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  const kit::save_cases::Program& nkadix = Nkadix;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(QS_SOURCE_DIR) / "examples"))
    if (e.is_directory())
      for (const auto& f : fs::directory_iterator(e.path()))
        if (f.path().extension() == ".pcr") files.push_back(f.path());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 24u);
  for (const fs::path& f : files) kit::save_cases::Expect_Saves_Keep_The_File(nkadix, f);
}

// A file removed from outside is said to be gone before a save; what a
// save of a file with a second name left when it was killed is put in
// place by the next opening.
TEST(Nkadix_Saves, AGoneFileIsSaidGoneAndACutSaveIsFinished) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr";
  kit::save_cases::Expect_A_Gone_File_Is_Said_Gone(Nkadix, file);
  kit::save_cases::Expect_A_Cut_Save_Is_Finished(Nkadix, file);
}

// Save As lands where the user chose: in another folder, by a relative
// name, onto a link (Yes to naming the data files as found from there).
TEST(Nkadix_Saves, SaveAsLandsWhereChosen) {
  kit::save_cases::Expect_Writes_Land_Where_Chosen(
      Nkadix, fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr",
      {"Save As",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(editor::pages::Cmd_Save_As), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         // Yes to naming the data files as found from another folder.
         if (replaces || name.find('/') != std::string::npos)
           acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".pcr"});
}

// The title line marked by a byte-order mark: the edit writes that line
// once, the mark stays the file's.
TEST(Nkadix_Saves, AMarkedTitleIsWrittenOnce) {
  kit::save_cases::Expect_The_Mark_Is_The_Files(Nkadix, fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr",
                                                {sc::Type(editor::pages::Id_Title, "COMM PbSO4 edited")});
}

// The control file named with a blank at an end of its name, or by bytes
// that are no UTF-8, is the file saved, never the file of the name trimmed
// beside it; in a folder deeper than the system names it is saved or
// refused.
TEST(Nkadix_Saves, TheFileSavedIsTheOneNamed) {
  kit::save_cases::Expect_Names_Are_Kept(Nkadix, fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr",
                                         {sc::Type(editor::pages::Id_Title, "COMM PbSO4 edited")});
}

// A file of mixed line ends (its first 20 lines CR LF, the others LF) with
// its title edited: the title's line changes alone, every line keeping its
// own end.
TEST(Nkadix_Saves, AnEditKeepsEachLinesOwnEnd) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr";
  const std::string read = kit::save_cases::Bytes(file);
  std::string mixed;
  int line = 0;
  for (std::size_t from = 0; from < read.size();) {
    const std::size_t end = read.find('\n', from);
    mixed += read.substr(from, end - from) + (++line <= 20 ? "\r\n" : "\n");
    from = end + 1;
  }
  std::string want = mixed;
  const std::string title = "COMM PbSO4 (anglesite), D1A neutron data, IUCr Rietveld round-robin model";
  ASSERT_EQ(want.rfind(title, 0), 0u);
  want.replace(0, title.size(), "COMM PbSO4 edited");
  EXPECT_EQ(kit::save_cases::Saved(
                Nkadix, file, mixed,
                {sc::Type(editor::pages::Id_Title, "COMM PbSO4 edited"), sc::Menu(editor::pages::Cmd_Save)}),
            want)
      << kit::save_cases::Joined(kit::save_cases::Boxes());
}

// A save for which no work folder can be made (a TMPDIR that is a file,
// names a folder too long, holds a line end, or cannot be entered) says
// why and makes a script's run end with status 1, the file kept; an empty
// TMPDIR is the system's /tmp, where the save is made.
TEST(Nkadix_Saves, ASaveWithoutAWorkFolderSaysWhyAndFailsTheRun) {
  const fs::path dir = fs::temp_directory_path() / ("nkadix_tmpdir_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "shut");
  for (const char* f : {"pbso4.pcr", "neutron.dat"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4" / f, dir / f);
  std::ofstream(dir / "a file") << "x";
  std::ofstream(dir / "refused.txt") << "menu " << editor::pages::Cmd_Save << "\nbox ok\nmenu "
                                     << editor::pages::Cmd_Exit << "\n";
  std::ofstream(dir / "saved.txt") << "menu " << editor::pages::Cmd_Save << "\nmenu "
                                   << editor::pages::Cmd_Exit << "\n";
  const std::string read = kit::save_cases::Bytes(dir / "pbso4.pcr");
  const char* kept = std::getenv("TMPDIR");
  const std::string old_tmp = kept ? kept : "";
  struct Case {
    std::string tmpdir, why;
  };
  std::vector<Case> cases = {{(dir / "a file").string(), "it is no folder"},
                             {"/" + std::string(5000, 't'), "file name too long"},
                             {(dir / "a\nline").string(), "its name holds a control character"}};
  ::chmod((dir / "shut").c_str(), 0);
  if (::access((dir / "shut").c_str(), X_OK) != 0)
    cases.push_back({(dir / "shut").string(), "permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    std::string screen;
    EXPECT_EQ(
        fixture::Run_Program(dir, {QS_PROGRAM_PATH, "pbso4.pcr", "-scripted", "-script=refused.txt"}, screen),
        1)
        << screen;
    EXPECT_NE(screen.find("The control file " + (dir / "pbso4.pcr").string() + " was not saved"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("(TMPDIR) cannot be used: " + c.why), std::string::npos) << screen;
    EXPECT_EQ(kit::save_cases::Bytes(dir / "pbso4.pcr"), read);
  }
  ::chmod((dir / "shut").c_str(), 0700);
  ::setenv("TMPDIR", "", 1);
  std::string screen;
  EXPECT_EQ(
      fixture::Run_Program(dir, {QS_PROGRAM_PATH, "pbso4.pcr", "-scripted", "-script=saved.txt"}, screen), 0)
      << screen;
  EXPECT_EQ(kit::save_cases::Bytes(dir / "pbso4.pcr"), read);
  if (kept)
    ::setenv("TMPDIR", old_tmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(dir);
}

}  // namespace

namespace {

// On a window, as a person sees it: a file removed from outside is said to
// be gone; Save As by a relative name names the data as found from there in
// its box and in the file.
TEST(Saves_Screen_Test, AGoneFileAndASaveAsByARelativeName) {
  const kit::qt::testing::On_A_Window window;
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr";
  kit::save_cases::Expect_A_Gone_File_Is_Said_Gone(Nkadix, file);
  const fs::path root = fs::temp_directory_path() / ("nkadix_relative_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "work");
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    fs::copy_file(e.path(), root / "work" / e.path().filename());
  kit::headless::Reset();
  kit::save_cases::Start_View({sc::Menu(editor::pages::Cmd_Save_As), sc::Answer_File("../up.pcr"),
                               sc::Answer_Box(kit::Button::Yes), sc::Menu(editor::pages::Cmd_Exit)});
  qd::Fresh_Run_State();
  editor::shell::Run_Editor((root / "work" / "pbso4.pcr").string());
  qd::Fresh_Run_State();
  kit::save_cases::Stop_View();
  const std::vector<std::string> boxes = kit::save_cases::Boxes();
  ASSERT_EQ(boxes.size(), 1u) << kit::save_cases::Joined(boxes);
  EXPECT_NE(boxes[0].find("Yes: name them as found from there (work/neutron.dat)"), std::string::npos)
      << boxes[0];
  const std::string saved = kit::save_cases::Bytes(root / "up.pcr");
  EXPECT_NE(saved.find("\nwork/neutron.dat\n"), std::string::npos) << saved;
  fs::remove_all(root);
}

}  // namespace
