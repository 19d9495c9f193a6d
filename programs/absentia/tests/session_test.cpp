// absentia's dialog on the scripted view: the buttons, the checks and their
// messages, the information window and the report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "absentia/gui/gui.hpp"
#include "absentia/model/model.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = absentia::gui;
namespace m = absentia::model;
const std::string Data = QS_SOURCE_DIR "/programs/absentia/model/tests/data/";

fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) /
                     (std::string("absentia_session_") + info->name() + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Runs a session in folder with the arguments and acts; the transcript.
std::vector<std::string> Session(const fs::path& folder, std::vector<std::string> arguments,
                                 std::vector<sc::Act> acts, int* status = nullptr) {
  EXPECT_EQ(::chdir(folder.c_str()), 0);
  kit::headless::Reset();
  sc::Start(std::move(acts));
  const int st = gui::Run_Session(arguments);
  if (status) *status = st;
  sc::Stop();
  return sc::Transcript();
}

// A message box of the session whose text holds part.
bool Box_Shown(const std::string& part) {
  const auto& calls = kit::headless::Calls();
  return std::any_of(calls.begin(), calls.end(), [&](const kit::headless::Call& c) {
    return c.kind == kit::headless::Call_Kind::Message_Box && c.text.find(part) != std::string::npos;
  });
}

std::string Boxes() {
  std::string all;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) all += c.text + "\n";
  return all;
}

TEST(Absentia_Session, InputFileRunAndExitRankThppGroupFirst) {
  const fs::path d = Folder();
  fs::copy_file(Data + "thpp.hkl", d / "thpp.hkl");
  std::ofstream(d / "thpp.vdf") << "TITL thpp from smtbx\nFILE thpp.hkl\nSYST M\nCENT Y\nTHRE 3\n";
  const auto t = Session(d, {(d / "thpp").string()},
                         {sc::Type(gui::Field_Cell, "6.9196 14.5749 9.7248 90 90.637 90"),
                          sc::Press(gui::Button_Run), sc::Press(gui::Button_Exit)});
  const std::string info = gui::Information_Text();
  ASSERT_FALSE(info.empty()) << Boxes();
  EXPECT_NE(info.find(" => Title of the hkl file: thpp from smtbx\r\n"), std::string::npos);
  EXPECT_NE(info.find(" => LIST OF POSSIBLE SPACE GROUPS, a total of   8 groups are possible"),
            std::string::npos);
  const auto ranked = info.find("Absences\r\n");
  ASSERT_NE(ranked, std::string::npos);
  EXPECT_NE(info.find("        14                   P 1 21/n 1          -P 2yn              294", ranked),
            std::string::npos);
  EXPECT_NE(info.find(" Program finished OK!\r\n   \r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(d / "thpp.spg"));
}

// The job named with a blank at the end of its name is the file read and
// run, never the job of the name without it beside it (whose reflection
// file is not there).
TEST(Absentia_Session, TheJobRunIsTheOneNamed) {
  const fs::path d = Folder();
  fs::copy_file(Data + "thpp.hkl", d / "thpp.hkl");
  std::ofstream(d / "thpp.vdf ") << "TITL thpp from smtbx\nFILE thpp.hkl\nSYST M\nCENT Y\nTHRE 3\n";
  std::ofstream(d / "thpp.vdf") << "TITL the decoy\nFILE decoy.hkl\nSYST M\nCENT Y\nTHRE 3\n";
  Session(d, {(d / "thpp.vdf ").string()},
          {sc::Type(gui::Field_Cell, "6.9196 14.5749 9.7248 90 90.637 90"), sc::Press(gui::Button_Run),
           sc::Press(gui::Button_Exit)});
  EXPECT_NE(gui::Information_Text().find(" Program finished OK!"), std::string::npos) << Boxes();
  EXPECT_FALSE(Box_Shown("decoy.hkl")) << Boxes();
}

// A script that runs out, or is empty, ends the session.
// The reflections of a CIF as cctbx writes them (its data names indented,
// its values in its own columns) rank the groups as the same reflections
// in the SHELX layout do.
TEST(Absentia_Session, ACifOfReflectionsWrittenByCctbxRanksAsItsShelxList) {
  const fs::path d = Folder();
  fs::copy_file(Data + "thpp_core.cif", d / "thpp_core.cif");
  std::ifstream shelx(Data + "thpp.hkl");
  std::ofstream first(d / "thpp_first.hkl");
  std::string line;
  for (int k = 0; k < 3000 && std::getline(shelx, line); ++k) first << line << "\n";
  first.close();
  const auto ranking = [&](const std::string& file, int layout) {
    std::ofstream(d / "job.vdf") << "TITL thpp\nFILE " << file << "\nSYST M\nCENT Y\nTHRE 3\nHKL_ " << layout
                                 << "\nCELL 6.9196 14.5749 9.7248 90 90.637 90\n";
    Session(d, {(d / "job").string()}, {sc::Press(gui::Button_Run), sc::Press(gui::Button_Exit)});
    const std::string info = gui::Information_Text();
    const auto at = info.find(" => LIST OF POSSIBLE SPACE GROUPS");
    EXPECT_NE(at, std::string::npos) << Boxes();
    return at == std::string::npos ? std::string() : info.substr(at);
  };
  const std::string from_cif = ranking("thpp_core.cif", 2);
  EXPECT_NE(from_cif.find("        14                   P 1 21/n 1          -P 2yn"), std::string::npos)
      << from_cif;
  EXPECT_EQ(from_cif, ranking("thpp_first.hkl", 0));
}

TEST(Absentia_Session, AnEmptyScriptEndsTheSession) {
  const fs::path d = Folder();
  fs::copy_file(Data + "thpp.hkl", d / "thpp.hkl");
  std::ofstream(d / "thpp.vdf") << "TITL thpp\nFILE thpp.hkl\nSYST M\nCENT Y\nTHRE 3\n";
  int status = -1;
  EXPECT_EQ(Session(d, {(d / "thpp").string()}, {}, &status).back(), "end");
  EXPECT_EQ(status, 0);
}

// The dialog's Help button opens the page in the suite folder (here one
// without it, which the box names).
TEST(Absentia_Session, HelpOpensThePageOfTheSuiteFolder) {
  const fs::path d = Folder();
  const char* kept = std::getenv("QUANDREL");
  const std::string before = kept ? kept : "";
  setenv("QUANDREL", d.c_str(), 1);
  Session(d, {}, {sc::Press(gui::Button_Help), sc::Press(gui::Button_Exit)});
  EXPECT_TRUE(Box_Shown("Help file not found: " + (d / "Html/absentia.html").string())) << Boxes();
  if (kept)
    setenv("QUANDREL", before.c_str(), 1);
  else
    unsetenv("QUANDREL");
}

TEST(Absentia_Session, DialogChecksAndTheirMessages) {
  const fs::path d = Folder();
  std::ofstream(d / "few.hkl") << "   1   0   0  100.00    1.00\n";
  std::ofstream(d / "p.vdf") << "SYST O\nCENT n\nHKL_ 1\nPOWD\nWAVE 1.54\nCELL 5 6 7 90 90 90\n";
  int status = 0;
  const auto t = Session(
      d, {"p.vdf"},
      {sc::Type(gui::Field_Cell, "1 2 3 4 5"), sc::Press(gui::Button_Run), sc::Answer_Box(kit::Button::OK),
       sc::Type(gui::Field_Cell, "5 6 7 90 90 90"), sc::Type(gui::Field_File, ""), sc::Press(gui::Button_Run),
       sc::Answer_Box(kit::Button::OK), sc::Choose(gui::Field_Format, 1),
       sc::Type(gui::Field_File, "few.hkl"), sc::Press(gui::Button_Run), sc::Answer_Box(kit::Button::OK),
       sc::Press(gui::Button_Run), sc::Answer_Box(kit::Button::OK), sc::Close()},
      &status);
  EXPECT_TRUE(Box_Shown("Bad Cell Parameters!"));
  EXPECT_TRUE(Box_Shown("Please, Check your Input Information. Try again!"));
  // Too few good reflections: reported, and the dialog stays for the next
  // Run; no selection is made, and no report of it written.
  EXPECT_TRUE(Box_Shown("Too few GOOD reflections!"));
  EXPECT_FALSE(fs::exists(d / "p.spg"));
  // The last Run made no selection: the session does not end as done.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::count_if(t.begin(), t.end(),
                          [](const std::string& l) { return l.find("press 1028") != std::string::npos; }),
            4);
  // The input file's settings were shown: CENT n cleared the box, POWD with
  // layout 1 chose the powder entry.
  EXPECT_FALSE(m::Settings.Centred_Test);
  EXPECT_EQ(m::Settings.System, 'O');
  // Exit never pressed and no run finished: the window got no closing lines.
  EXPECT_EQ(gui::Information_Text().find("Program finished"), std::string::npos);
}

TEST(Absentia_Session, BrowseProbesTheFileHeader) {
  const fs::path d = Folder();
  std::ofstream(d / "pw.hkl")
      << "Pattern of x  Lambda: 1.5406  CELL: 5 5 5 90 90 90\nSPGr: F m -3 m <- the group\n";
  const auto t = Session(
      d, {},
      {sc::Press(gui::Button_Browse), sc::Answer_File((d / "pw.hkl").string()), sc::Press(gui::Button_Exit)});
  EXPECT_TRUE(m::Settings.Powder);
  EXPECT_FLOAT_EQ(m::Settings.Lambda, 1.5406f);
  EXPECT_EQ(m::Settings.Code, "pw");
  EXPECT_EQ(m::Settings.Hkl_File, "pw.hkl");
  EXPECT_FALSE(m::Settings.Cif);
}

// A powder list chosen by Browse fills the wavelength, the cell and the
// powder entry from its header; the run ranks the survivors by merit.
TEST(Absentia_Session, BrowsedPowderListRuns) {
  const fs::path d = Folder();
  fs::copy_file(Data + "pw_pbca.hkl", d / "pw_pbca.hkl");
  Session(d, {},
          {sc::Press(gui::Button_Browse), sc::Answer_File((d / "pw_pbca.hkl").string()),
           sc::Choose(gui::Field_System, 2), sc::Type(gui::Field_Max_Angle, "90"), sc::Press(gui::Button_Run),
           sc::Close()});
  EXPECT_TRUE(m::Settings.Powder);
  EXPECT_FLOAT_EQ(m::Settings.Cell[1], 9.46f);
  const std::string info = gui::Information_Text();
  ASSERT_FALSE(info.empty()) << Boxes();
  EXPECT_NE(info.find(" => LIST OF POSSIBLE SPACE GROUPS, a total of  12 groups are possible"),
            std::string::npos);
  // Pbca, the list's group, has the fewest positions: it comes first.
  const auto table = info.find("Merit\r\n");
  ASSERT_NE(table, std::string::npos);
  const auto row = info.find("\r\n", info.find("\r\n", table) + 2) + 2;
  const std::string first = info.substr(row, info.find("\r\n", row) - row);
  EXPECT_EQ(first.substr(0, 36), "        61                   P b c a") << info;
  EXPECT_EQ(first.substr(first.size() - 5), " 1.35");
}

// The dialog stays loaded after a session ended by the close box.
std::string Field(int field) {
  std::string text;
  kit::WDialogSelect(gui::Dialog_Main);
  kit::WDialogGetString(field, text);
  return text;
}

// A CIF's cell and group come through the library's CIF reader (a CIF of
// reflections holds no atoms); what cannot be taken is named with its file,
// line and data name, and leaves its field as it was.
TEST(Absentia_Session, BrowseReadsTheCifCellAndGroup) {
  struct Case {
    std::string name, text;
    std::string cell;  // the cell field after Browse
    int system;        // the crystal-system position after Browse
    std::vector<std::string> boxes;
  };
  const std::string cell_su =
      "_cell_length_a 5.4309(2)\n_cell_length_b 6.1(1)\n_cell_length_c 7.25\n"
      "_CELL_ANGLE_ALPHA 90\n_cell_angle_beta 90.00(3)\n_cell_angle_gamma 90\n";
  const std::string refln =
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
      "_refln_F_squared_sigma\n   1    0    0    12.50     1.00\n";
  const std::string typed = "1 2 3 90 90 90";
  const std::vector<Case> cases = {
      {"su.cif",
       "data_su\n" + cell_su +
           "_symmetry_space_group_name_H-M 'P 21 21 21'\n_diffrn_radiation_wavelength 0.71073\n" + refln,
       "5.43090        6.10000        7.25000 90.0000 90.0000 90.0000",
       2,
       {}},
      {"hall.cif",
       "data_h\n" + cell_su + "_space_group_name_Hall '-R 3 2\"c'\n" + refln,
       "5.43090        6.10000        7.25000 90.0000 90.0000 90.0000",
       4,
       {}},
      {"nocell.cif",
       "data_n\n_symmetry_cell_setting tetragonal\n" + refln,
       typed,
       3,
       {"File nocell.cif: the cell is not taken:\r\n  _cell_length_a is missing\r\n  _cell_length_b is missing"}},
      {"bad.cif",
       "data_b\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
       "_cell_angle_beta abc\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'Q 99'\n" +
           refln,
       typed,
       1,
       {"_cell_angle_beta, line 6, holds no single number",
        "File bad.cif, line 8, _symmetry_space_group_name_H-M: no space group: "}},
      {"flat.cif",
       "data_f\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 180\n_cell_angle_gamma 90\n" +
           refln,
       typed,
       1,
       {"File flat.cif: the cell of _cell_length_a ... _cell_angle_gamma (line 2) is not taken: Bad cell"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = Folder();
    std::ofstream(d / c.name) << c.text;
    std::vector<sc::Act> acts = {sc::Type(gui::Field_Cell, typed), sc::Press(gui::Button_Browse),
                                 sc::Answer_File((d / c.name).string())};
    for (std::size_t k = 0; k < c.boxes.size(); ++k) acts.push_back(sc::Answer_Box(kit::Button::OK));
    acts.push_back(sc::Close());
    Session(d, {}, acts);
    EXPECT_TRUE(m::Settings.Cif);
    EXPECT_EQ(Field(gui::Field_Cell), c.cell);
    int system = 0;
    kit::WDialogGetMenu(gui::Field_System, system);
    EXPECT_EQ(system, c.system);
    for (const auto& b : c.boxes) EXPECT_TRUE(Box_Shown(b)) << Boxes();
    if (c.boxes.empty()) {
      EXPECT_EQ(Boxes(), "");
    }
    EXPECT_FLOAT_EQ(m::Settings.Lambda, c.name == "su.cif" ? 0.71073f : 0.0f);
  }
}

TEST(Absentia_Session, MissingInputFileEndsTheProgram) {
  const fs::path d = Folder();
  int status = 0;
  const auto t = Session(d, {"nothere"}, {}, &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(Box_Shown("Error opening the file: nothere.vdf"));
}

}  // namespace
