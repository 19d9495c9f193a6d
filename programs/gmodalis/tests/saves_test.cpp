// The job saved over every example input file: with nothing changed it is
// written back byte for byte (also with CR LF ends), over a file another
// program changed since it was read the user is asked first, and an edit
// rewrites only what it changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "gmodalis/gui/gui.hpp"
#include "platform/kit/qt/testing/on_a_window.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gmodalis::gui;
namespace cases = kit::save_cases;

// A file of that name in a folder of this process's own: the same tests of
// other runs write theirs at the same time.
fs::path Own_File(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("gmodalis_saves_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder / name;
}

const cases::Program Gmodalis{"gmodalis",
                              [](const fs::path&, const std::string& file, std::vector<sc::Act> acts) {
                                kit::save_cases::Start_View(std::move(acts));
                                gui::State.modalis = QS_MODALIS;
                                gui::Run_Session({file});
                              },
                              0,
                              {sc::Menu(gui::Cmd_Save)}};

// A FULL_GROUP_IR header alone asks for the irreps of the database: the
// first save writes them in, and that file is saved as read from then on.
// The database is the suite's, named by QUANDREL as a user's session has it,
// never the example's small one that the copied folder holds.
TEST(Gmodalis_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  cases::Expect_Saves_Keep_The_File(Gmodalis, fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb");
  const fs::path pir = fs::path(QS_SOURCE_DIR) / "examples/gmodalis/fe_pir.smb";
  const std::string filled = cases::Saved(Gmodalis, pir, cases::Bytes(pir), Gmodalis.save);
  EXPECT_NE(filled.find("IRREPR#2(GM2-)"), std::string::npos) << filled;
  const fs::path file = Own_File("fe_pir.smb");
  std::ofstream(file, std::ios::binary) << filled;
  cases::Expect_Saves_Keep_The_File(Gmodalis, file);
  fs::remove_all(file.parent_path());
}

// More atoms, then fewer: the lines of the atoms left as they were keep
// their comments, the comment between the atoms stays in its place, and
// every line keeps the file's CR LF end.
TEST(Gmodalis_Saves, AnEditOfTheAtomsKeepsTheLinesItLeft) {
  const std::string read =
      "TITLE MnO\r\nSPGR F m -3 m\r\nKVEC 0.5 0.5 0.5\r\nBASIR\r\n"
      "ATOM Mn1 Mn 0.0 0.0 0.0 ! first\r\n! the oxygens\r\nATOM O1 O 0.5 0.5 0.5\r\n";
  struct Case {
    const char* what;
    std::vector<sc::Act> acts;
    std::string saved;
  };
  const std::vector<Case> table = {
      {"an atom added",
       {sc::Type(gui::Fld_Atoms, "3"), sc::Type_Cell(gui::Fld_Atom_Grid, 1, 3, "O2"),
        sc::Type_Cell(gui::Fld_Atom_Grid, 2, 3, "0.25"), sc::Type_Cell(gui::Fld_Atom_Grid, 3, 3, "0.25"),
        sc::Type_Cell(gui::Fld_Atom_Grid, 4, 3, "0.25")},
       "TITLE MnO\r\nSPGR F m -3 m\r\nKVEC 0.5 0.5 0.5\r\nBASIR\r\n"
       "ATOM Mn1 Mn 0.0 0.0 0.0 ! first\r\n! the oxygens\r\nATOM O1 O 0.5 0.5 0.5\r\n"
       "ATOM O2   O2    0.25000  0.25000  0.25000\r\n"},
      {"the last atom dropped",
       {sc::Type(gui::Fld_Atoms, "1")},
       "TITLE MnO\r\nSPGR F m -3 m\r\nKVEC 0.5 0.5 0.5\r\nBASIR\r\nATOM Mn1 Mn 0.0 0.0 0.0 ! first\r\n"
       "! the oxygens\r\n"},
  };
  for (const Case& c : table) {
    std::vector<sc::Act> acts = c.acts;
    acts.push_back(sc::Menu(gui::Cmd_Save));
    const fs::path file = Own_File("mno.smb");
    std::ofstream(file, std::ios::binary) << read;
    EXPECT_EQ(cases::Saved(Gmodalis, file, read, acts), c.saved) << c.what << "\n"
                                                                 << cases::Joined(cases::Boxes());
    fs::remove_all(file.parent_path());
  }
}

}  // namespace

namespace {

// A file removed from outside is said to be gone before a save; what a
// save of a file with a second name left when it was killed is put in
// place by the next opening.
TEST(Gmodalis_Saves, AGoneFileIsSaidGoneAndACutSaveIsFinished) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb";
  cases::Expect_A_Gone_File_Is_Said_Gone(Gmodalis, file);
  cases::Expect_A_Cut_Save_Is_Finished(Gmodalis, file);
}

// Save As, by the name given, its question before a file there is
// replaced answered Yes.
const cases::Named_Write Save_As{
    "Save As",
    [](const std::string& name, bool replaces) {
      std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Save_As), sc::Answer_File(name)};
      if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
      return acts;
    },
    ".smb"};

// Save As lands where the user chose: in another folder, by a relative
// name, onto a link, by a name with a blank at an end or bytes that are no
// UTF-8 beside the file of the name it would be taken for.
TEST(Gmodalis_Saves, SaveAsLandsWhereChosen) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  cases::Expect_Writes_Land_Where_Chosen(Gmodalis, fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb",
                                         Save_As);
}

// The title line marked by a byte-order mark: the edit writes that line
// once, the mark stays the file's. A title typed longer than the input
// file keeps is cut to its 132 characters, and said, and so is a zone label
// past its two letters.
TEST(Gmodalis_Saves, AMarkedTitleIsWrittenOnceAndALongOneIsCutAndSaid) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb";
  cases::Expect_The_Mark_Is_The_Files(Gmodalis, file, {sc::Type(gui::Fld_Title, "an edited title")});
  const std::string saved = cases::Saved(
      Gmodalis, file, cases::Bytes(file),
      {sc::Type(gui::Fld_Title, std::string(10001, 'g')), sc::Menu(gui::Cmd_Save)});
  EXPECT_NE(saved.find("TITLE " + std::string(132, 'g') + "\n"), std::string::npos) << saved;
  const std::vector<std::string> boxes = cases::Boxes();
  ASSERT_EQ(boxes.size(), 1u) << cases::Joined(boxes);
  EXPECT_NE(boxes[0].find("The title holds 10001 characters: the input file keeps 132"), std::string::npos)
      << boxes[0];
  // A zone label longer than its two letters is cut, and said.
  const std::string zone = cases::Saved(Gmodalis, file, cases::Bytes(file),
                                        {sc::Type(gui::Fld_Zone, "gamma"), sc::Menu(gui::Cmd_Save)});
  const std::size_t kvec = zone.find("KVEC");
  ASSERT_NE(kvec, std::string::npos) << zone;
  EXPECT_EQ(zone.substr(zone.find('\n', kvec) - 3, 3), " GA") << zone;
  const std::vector<std::string> said = cases::Boxes();
  ASSERT_EQ(said.size(), 1u) << cases::Joined(said);
  EXPECT_NE(said[0].find("The zone label holds 5 characters: the input file keeps 2"), std::string::npos)
      << said[0];
}

// The job named with a blank at an end of its name, or by bytes that are
// no UTF-8, is the file saved, never the file of the name trimmed beside
// it; in a folder deeper than the system names it is saved or refused.
TEST(Gmodalis_Saves, TheFileSavedIsTheOneNamed) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb";
  cases::Expect_Names_Are_Kept(Gmodalis, file, {sc::Type(gui::Fld_Title, "an edited title")});
  // Modalis reads the job of its code from code.smb: a Run of the job
  // named with a blank after its ending is refused, said, and the file of
  // the code left as it was.
  cases::Expect_Refused_Beside(
      Gmodalis, file, "mno.smb ", {sc::Type(gui::Fld_Title, "an edited title"), sc::Menu(gui::Cmd_Run)},
      "Modalis reads the job mno from \"mno.smb\", not from its input file \"mno.smb \": the job is not run");
}

// A save writes the file read: opened from another folder by a relative
// name or from the root, beside a file of its name in the folder the
// program started in, or with a name of more characters than a job's code
// once held beside the file of its first 150.
TEST(Gmodalis_Saves, ASaveWritesTheFileItRead) {
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  const fs::path root = fs::temp_directory_path() / ("gmodalis_read_" + std::to_string(::getpid()));
  const std::string job = cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb");
  const std::string long_name(151, 'j'), other = "TITLE not this one\n";
  struct Case {
    const char* what;
    std::string argument;  // from root/y
    fs::path read;         // the file opened
    fs::path beside;       // a file of another job that the save must leave
  };
  for (const Case& c :
       {Case{"by a relative name", "../x/mno.smb", root / "x" / "mno.smb", root / "y" / "mno.smb"},
        Case{"from the root", (root / "x" / "mno.smb").string(), root / "x" / "mno.smb",
             root / "y" / "mno.smb"},
        Case{"a long name", long_name + ".smb", root / "y" / (long_name + ".smb"),
             root / "y" / (long_name.substr(0, 150) + ".smb")}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(root / "x");
    fs::create_directories(root / "y");
    std::ofstream(c.read, std::ios::binary) << job;
    std::ofstream(c.beside, std::ios::binary) << other;
    kit::headless::Reset();
    sc::Start(
        {sc::Type(gui::Fld_Title, "an edited title"), sc::Menu(gui::Cmd_Save), sc::Menu(gui::Cmd_Exit)});
    const fs::path back = fs::current_path();
    fs::current_path(root / "y");
    gui::State.modalis = QS_MODALIS;
    gui::Run_Session({c.argument});
    fs::current_path(back);
    sc::Stop();
    EXPECT_NE(cases::Bytes(c.read).find("an edited title"), std::string::npos)
        << cases::Joined(cases::Boxes());
    EXPECT_EQ(cases::Bytes(c.beside), other);
  }
  fs::remove_all(root);
}

}  // namespace

namespace {

// On a window, as a person sees it: a file removed from outside is said to
// be gone, and saved again on Yes.
TEST(Saves_Screen_Test, AGoneFileIsSaidGone) {
  const kit::qt::testing::On_A_Window window;
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  cases::Expect_A_Gone_File_Is_Said_Gone(Gmodalis, fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb");
}

// On a window: the job named with a blank at an end of its name, or by
// bytes that are no UTF-8, is the file saved, and Save As by such a name
// writes that file and leaves the one of the name without it; in a folder
// deeper than the system names the job is saved or refused.
TEST(Saves_Screen_Test, TheFileSavedIsTheOneNamed) {
  const kit::qt::testing::On_A_Window window;
  setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/modalis/mno.smb";
  cases::Expect_Names_Are_Kept(Gmodalis, file, {sc::Type(gui::Fld_Title, "an edited title")});
  cases::Expect_Writes_Land_Where_Chosen(Gmodalis, file, Save_As);
}

}  // namespace
