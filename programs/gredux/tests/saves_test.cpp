// The control file saved over every example: with nothing changed it is
// written back byte for byte (also with CR LF ends), and over a file
// another program changed since it was read the user is asked why first.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gredux/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gredux::gui;

TEST(Gredux_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  for (const char* f : {"examples/redux/thpp.red"}) {
    const fs::path file = fs::path(QS_SOURCE_DIR) / f;
    const kit::save_cases::Program gredux{
        "gredux",
        [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
          kit::save_cases::Start_View(std::move(acts));
          gui::State.redux = QS_REDUX;
          gui::Run_Session({name});
        },
        0,
        {sc::Menu(gui::Cmd_Save), sc::Answer_File(file.filename().string())},
        true};
    kit::save_cases::Expect_Saves_Keep_The_File(gredux, file);
  }
}

}  // namespace

namespace {

const kit::save_cases::Program Gredux{
    "gredux",
    [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
      kit::save_cases::Start_View(std::move(acts));
      gui::State.redux = QS_REDUX;
      gui::Run_Session({name});
    },
    0,
    {sc::Menu(gui::Cmd_Save), sc::Answer_File("thpp.red")},
    true};

// A file removed from outside is said to be gone before a save; what a
// save of a file with a second name left when it was killed is put in
// place by the next opening; Save proposes the file's own name.
TEST(Gredux_Saves, AGoneFileIsSaidGoneACutSaveIsFinishedAndSaveProposesTheName) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red";
  kit::save_cases::Expect_A_Gone_File_Is_Said_Gone(Gredux, file);
  kit::save_cases::Expect_A_Cut_Save_Is_Finished(Gredux, file);
  ASSERT_FALSE(sc::Choosers().empty());
  EXPECT_EQ(sc::Choosers().front().title, "Save Redux Files");
  EXPECT_EQ(sc::Choosers().front().proposed, "thpp.red");
}

// Save, which asks for the name, lands where the user chose: in another
// folder, by a relative name, onto a link.
TEST(Gredux_Saves, SaveLandsWhereChosen) {
  kit::save_cases::Expect_Writes_Land_Where_Chosen(
      Gredux, fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red",
      {"Save",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Save), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".red"});
}

}  // namespace

namespace {

// The control file named with a blank at an end of its name, or by bytes
// that are no UTF-8, is the file saved, never the file of the name trimmed
// beside it; in a folder deeper than the system names it is saved or
// refused.
TEST(Gredux_Saves, TheFileSavedIsTheOneNamed) {
  namespace cases = kit::save_cases;
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red";
  cases::Expect_Names_Are_Kept(Gredux, file, {sc::Type(gui::Fld_Title, "Edited title")});
  // Redux reads the job of its code from code.red: a Run of the control
  // file named with a blank after its ending is refused and said.
  cases::Expect_Refused_Beside(
      Gredux, file, "thpp.red ", {sc::Menu(gui::Cmd_Run)},
      "Redux reads the job thpp from \"thpp.red\", not from the control file \"thpp.red \": the job is not run");
}

// The title line marked by a byte-order mark, as some editors save a file:
// the edit rewrites that line once (redux reads the file saved), the mark
// stays the file's. A title typed longer than the control file keeps is
// cut to its 80 characters, and the box says so.
TEST(Gredux_Saves, AMarkedTitleIsWrittenOnceAndALongOneIsCutAndSaid) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red";
  kit::save_cases::Expect_The_Mark_Is_The_Files(Gredux, file, {sc::Type(gui::Fld_Title, "Edited title")});
  std::vector<sc::Act> acts{sc::Type(gui::Fld_Title, std::string(9980, 'x') + " and its last words")};
  const std::vector<sc::Act> save = kit::save_cases::Save_Over(Gredux);
  acts.insert(acts.end(), save.begin(), save.end());
  const std::string saved = kit::save_cases::Saved(Gredux, file, kit::save_cases::Bytes(file), acts);
  EXPECT_EQ(saved.substr(0, saved.find('\n')), "TITLE " + std::string(80, 'x')) << saved;
  const std::vector<std::string> boxes = kit::save_cases::Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("The title holds 9999 characters: the control file keeps 80"), std::string::npos)
      << kit::save_cases::Joined(boxes);
}

}  // namespace
