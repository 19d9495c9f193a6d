// The calculation file saved over every example structure file simugram
// opens: with nothing changed it is written back byte for byte (also with
// CR LF ends), over a file another program changed since it was read the
// user is asked first, and an edit keeps the comments and the POWfile line
// the user wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/kit/qt/testing/on_a_window.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"
#include "simugram/gui/gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = simugram::gui;
namespace cases = kit::save_cases;

const cases::Program Simugram{"simugram",
                              [](const fs::path&, const std::string& file, std::vector<sc::Act> acts) {
                                acts.insert(acts.begin(), {sc::Menu(gui::Cmd_Open), sc::Answer_File(file)});
                                kit::save_cases::Start_View(std::move(acts));
                                gui::State() = simugram::model::Simugram_State{};
                                gui::Run();
                              },
                              1,
                              {sc::Menu(gui::Cmd_Save)}};

TEST(Simugram_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  for (const char* f : {"examples/simugram/SrTiO3_Template.vdf", "examples/orbilat/pbso4.vdf",
                        "examples/valenz/rutile.vdf", "examples/pbso4_thermion/pbso4.vdf"})
    cases::Expect_Saves_Keep_The_File(Simugram, fs::path(QS_SOURCE_DIR) / f);
}

// The template with a pattern file of the user's and two comments: a new
// title rewrites the title line alone.
TEST(Simugram_Saves, AnEditKeepsTheCommentsAndThePatternFileLine) {
  std::string read = cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf");
  read.replace(read.find("POWfile "), read.find('\n', read.find("POWfile ")) - read.find("POWfile "),
               "POWfile mypattern.dat");
  read = "! SrTiO3 at room temperature\n" + read;
  read.insert(read.find("Atom"), "! the atoms of the cell\n");
  std::string saved = read;
  saved.replace(saved.find("Title"), saved.find('\n', saved.find("Title")) - saved.find("Title"),
                "Title  an edited title");
  const fs::path file = fs::temp_directory_path() / "s.vdf";
  EXPECT_EQ(cases::Saved(Simugram, file, read,
                         {sc::Type(gui::F_Title, "an edited title"), sc::Menu(gui::Cmd_Save)}),
            saved)
      << cases::Joined(cases::Boxes());
}

}  // namespace

namespace {

// A file removed from outside is said to be gone before a save; what a
// save of a file with a second name left when it was killed is put in
// place by the next opening.
TEST(Simugram_Saves, AGoneFileIsSaidGoneAndACutSaveIsFinished) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf";
  cases::Expect_A_Gone_File_Is_Said_Gone(Simugram, file);
  cases::Expect_A_Cut_Save_Is_Finished(Simugram, file);
}

// Save As and the template land where the user chose: in another folder
// (the session going there, as Open takes it), by a relative name, onto a
// link; the template's chooser proposes its name.
TEST(Simugram_Saves, SaveAsAndTheTemplateLandWhereChosen) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf";
  const std::vector<cases::Named_Write> writes = {
      {"Save As",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Save_As), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".vdf"},
      {"Template",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Template), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".vdf"}};
  for (const cases::Named_Write& w : writes) cases::Expect_Writes_Land_Where_Chosen(Simugram, file, w);
  cases::Saved(Simugram, file, cases::Bytes(file), {sc::Menu(gui::Cmd_Template), sc::Answer_File("")});
  ASSERT_GE(sc::Choosers().size(), 2u);
  EXPECT_EQ(sc::Choosers().back().title, "Saving Template for Powder Pattern Calculation");
  EXPECT_EQ(sc::Choosers().back().proposed, "SrTiO3_Template.vdf");
}

// The calculation file named with a blank at an end of its name, or by
// bytes that are no UTF-8, is the file saved, never the file of the name
// trimmed beside it; in a folder deeper than the system names it is saved
// or refused.
TEST(Simugram_Saves, TheFileSavedIsTheOneNamed) {
  cases::Expect_Names_Are_Kept(Simugram, fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf",
                               {sc::Type(gui::F_Title, "an edited title")});
}

// The Title line marked by a byte-order mark: the edit writes that line
// once, the mark stays the file's. A title typed longer than the
// calculation file keeps is cut to its 140 characters, and said, and so is
// an element past its two letters.
TEST(Simugram_Saves, AMarkedTitleIsWrittenOnceAndALongOneIsCutAndSaid) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf";
  cases::Expect_The_Mark_Is_The_Files(Simugram, file, {sc::Type(gui::F_Title, "an edited title")});
  const std::string saved = cases::Saved(
      Simugram, file, cases::Bytes(file),
      {sc::Type(gui::F_Title, std::string(10001, 't')), sc::Menu(gui::Cmd_Save)});
  EXPECT_EQ(saved.substr(0, saved.find('\n')), "Title  " + std::string(140, 't')) << saved;
  const std::vector<std::string> boxes = cases::Boxes();
  ASSERT_EQ(boxes.size(), 1u) << cases::Joined(boxes);
  EXPECT_NE(boxes[0].find("The title holds 10001 characters: the calculation file keeps 140"),
            std::string::npos)
      << boxes[0];
  // An element typed longer than its two letters is cut, and said.
  const std::string element = cases::Saved(
      Simugram, file, cases::Bytes(file),
      {sc::Type_Cell(gui::F_Atoms, 2, 1, "Sr2+"), sc::Menu(gui::Cmd_Save)});
  EXPECT_NE(element.find("\nAtom   Sr   Sr "), std::string::npos) << element;
  const std::vector<std::string> said = cases::Boxes();
  ASSERT_EQ(said.size(), 1u) << cases::Joined(said);
  EXPECT_NE(said[0].find("The element of atom 1 holds 4 characters: the calculation file keeps 2"),
            std::string::npos)
      << said[0];
}

// A Save As into a folder that is not there writes nothing, in the working
// folder least of all, and says why.
TEST(Simugram_Saves, SaveAsIntoAMissingFolderIsRefusedAndSaid) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf";
  const std::string read = cases::Bytes(file);
  const std::string after = cases::Saved(
      Simugram, file, read,
      {sc::Menu(gui::Cmd_Save_As), sc::Answer_File("/no/such/folder/SrTiO3_Template.vdf")});
  EXPECT_EQ(after, read);
  const std::vector<std::string> boxes = cases::Boxes();
  ASSERT_EQ(boxes.size(), 1u) << cases::Joined(boxes);
  EXPECT_NE(boxes[0].find("The folder /no/such/folder cannot be entered"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("the calculation file was not written"), std::string::npos) << boxes[0];
}

}  // namespace

namespace {

// On a window, as a person sees it: Save As and the template land where
// chosen (onto a file with a second name too, which keeps it), a marked
// title line is written once, and a Save As into a missing folder is
// refused and said.
TEST(Saves_Screen_Test, SaveAsAndTheTemplateLandWhereChosen) {
  const kit::qt::testing::On_A_Window window;
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf";
  cases::Expect_Writes_Land_Where_Chosen(
      Simugram, file,
      {"Save As",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Save_As), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".vdf"});
  cases::Expect_Writes_Land_Where_Chosen(
      Simugram, file,
      {"Template",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Cmd_Template), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".vdf"});
  cases::Expect_The_Mark_Is_The_Files(Simugram, file, {sc::Type(gui::F_Title, "an edited title")});
  const std::string read = cases::Bytes(file);
  EXPECT_EQ(cases::Saved(Simugram, file, read,
                         {sc::Menu(gui::Cmd_Save_As), sc::Answer_File("/no/such/folder/x.vdf"),
                          sc::Answer_Box(kit::Button::OK)}),
            read);
  const std::vector<std::string> boxes = cases::Boxes();
  ASSERT_EQ(boxes.size(), 1u) << cases::Joined(boxes);
  EXPECT_NE(boxes[0].find("The folder /no/such/folder cannot be entered"), std::string::npos) << boxes[0];
}

}  // namespace
