// The scene saved over every example .qst file (and one qd2k writes): with
// nothing changed it is written back byte for byte (also with CR LF ends),
// over a file another program changed since it was read the user is asked
// first, and an edit keeps the lines it left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/testing/on_a_window.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/view.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = qd_studio::gui;
namespace vs = viewer::scene;
namespace cases = kit::save_cases;

const cases::Program Studio{"qd_studio",
                            [](const fs::path&, const std::string& file, std::vector<sc::Act> acts) {
                              kit::save_cases::Start_View(std::move(acts));
                              vs::View() = vs::View_State{};
                              kit::qt::View_Start o;
                              o.arguments = {file};
                              gui::Run_Session(o);
                            },
                            0,
                            {sc::Menu(gui::Save_Command)}};

TEST(Qd_Studio_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  for (const char* f : {"examples/qd_studio/pbso4.qst", "viewer/scene/tests/data/mno2.qst",
                        "viewer/scene/tests/data/keywords.qst"})
    cases::Expect_Saves_Keep_The_File(Studio, fs::path(QS_SOURCE_DIR) / f);
}

// The cell hidden: its line is written anew, every other line as read,
// the comments and the order among them.
TEST(Qd_Studio_Saves, AHiddenCellRewritesTheCellLineAlone) {
  const std::string read = cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst");
  const fs::path file = fs::temp_directory_path() / "pbso4.qst";
  const std::string saved = cases::Saved(Studio, file, read,
                                         {sc::Menu(gui::Hide_Cell_Tool), sc::Menu(gui::Save_Command)});
  std::string expected, cell;
  for (std::size_t from = 0; from < read.size();) {
    const std::size_t end = read.find('\n', from);
    const std::string line = read.substr(from, end - from + 1);
    if (line.rfind("CELL", 0) == 0) {
      const std::size_t at = saved.find("\nCELL");
      cell = at == std::string::npos ? std::string() : saved.substr(at + 1, saved.find('\n', at + 1) - at);
      expected += cell;
    } else {
      expected += line;
    }
    from = end + 1;
  }
  EXPECT_NE(cell.find("8.4651"), std::string::npos) << saved;
  EXPECT_EQ(saved, expected);
}

}  // namespace

namespace {

// A file removed from outside is said to be gone before a save; what a
// save of a file with a second name left when it was killed is put in
// place by the next opening.
TEST(Qd_Studio_Saves, AGoneFileIsSaidGoneAndACutSaveIsFinished) {
  const fs::path file = fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst";
  cases::Expect_A_Gone_File_Is_Said_Gone(Studio, file);
  cases::Expect_A_Cut_Save_Is_Finished(Studio, file);
}

// Save As lands where the user chose: in another folder, by a relative
// name, onto a link.
TEST(Qd_Studio_Saves, SaveAsLandsWhereChosen) {
  cases::Expect_Writes_Land_Where_Chosen(
      Studio, fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst",
      {"Save As",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(gui::Save_As_Command), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".qst"});
}

// A scene file whose first line, its CELL line, is marked by a byte-order
// mark: the hidden cell writes that line once, the mark stays the file's.
fs::path Cell_First_File() {
  const fs::path folder = fs::temp_directory_path() / ("cell_first_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "pbso4.qst";
  std::string cell, rest;
  std::istringstream in(cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("!", 0) == 0) continue;
    (line.rfind("CELL", 0) == 0 ? cell : rest) += line + "\n";
  }
  std::ofstream(file, std::ios::binary) << cell << rest;
  return file;
}

// The scene named with a blank at an end of its name, or by bytes that are
// no UTF-8, is the file saved, never the file of the name trimmed beside
// it; in a folder deeper than the system names it is saved or refused.
TEST(Qd_Studio_Saves, TheFileSavedIsTheOneNamed) {
  const fs::path file = Cell_First_File();
  cases::Expect_Names_Are_Kept(Studio, file, {sc::Menu(gui::Hide_Cell_Tool)});
  fs::remove_all(file.parent_path());
}

TEST(Qd_Studio_Saves, AMarkedCellLineIsWrittenOnce) {
  const fs::path file = Cell_First_File();
  cases::Expect_The_Mark_Is_The_Files(Studio, file, {sc::Menu(gui::Hide_Cell_Tool)});
  fs::remove_all(file.parent_path());
}

// A file of mixed line ends (3 CR LF, the rest LF) with its cell hidden:
// the cell's line changes alone, every other line keeping its own end.
TEST(Qd_Studio_Saves, AnEditKeepsEachLinesOwnEnd) {
  const std::string read = cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst");
  std::string mixed;
  int line = 0;
  for (std::size_t from = 0; from < read.size();) {
    const std::size_t end = read.find('\n', from);
    mixed += read.substr(from, end - from) + (++line <= 3 ? "\r\n" : "\n");
    from = end + 1;
  }
  const fs::path file = fs::temp_directory_path() / "pbso4.qst";
  const std::string saved = cases::Saved(Studio, file, mixed,
                                         {sc::Menu(gui::Hide_Cell_Tool), sc::Menu(gui::Save_Command)});
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find('\n', from);
      out.push_back(text.substr(from, end - from));
      from = end + 1;
    }
    return out;
  };
  const std::vector<std::string> before = lines(mixed), after = lines(saved);
  ASSERT_EQ(before.size(), after.size()) << saved;
  int differ = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (before[k] == after[k]) continue;
    ++differ;
    EXPECT_EQ(before[k].rfind("CELL", 0), 0u) << after[k];
    EXPECT_EQ(before[k].back() == '\r', after[k].back() == '\r') << after[k];
  }
  EXPECT_EQ(differ, 1) << saved;
}

}  // namespace

namespace {

// On a window, as a person sees it: a file removed from outside is said to
// be gone, and saved again on Yes.
TEST(Saves_Screen_Test, AGoneFileIsSaidGone) {
  const kit::qt::testing::On_A_Window window;
  cases::Expect_A_Gone_File_Is_Said_Gone(Studio, fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst");
}

// On a window: the scene named with a blank at an end of its name, or by
// bytes that are no UTF-8, is the file saved; in a folder deeper than the
// system names it is saved or refused.
TEST(Saves_Screen_Test, TheFileSavedIsTheOneNamed) {
  const kit::qt::testing::On_A_Window window;
  const fs::path file = Cell_First_File();
  cases::Expect_Names_Are_Kept(Studio, file, {sc::Menu(gui::Hide_Cell_Tool)});
  fs::remove_all(file.parent_path());
}

// On a window: a marked CELL line is written once when the cell is hidden.
TEST(Saves_Screen_Test, AMarkedCellLineIsWrittenOnce) {
  const kit::qt::testing::On_A_Window window;
  const fs::path file = Cell_First_File();
  cases::Expect_The_Mark_Is_The_Files(Studio, file, {sc::Menu(gui::Hide_Cell_Tool)});
  fs::remove_all(file.parent_path());
}

}  // namespace
