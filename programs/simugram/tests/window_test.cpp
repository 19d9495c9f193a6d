// Simugram's window on the scripted view: the start state, the commands
// over the calculation file, the calculation with its plotter start and
// report viewer, the cancelled choosers, and the checks of the dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "simugram/gui/gui.hpp"
#include "simugram/model/model.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = simugram::gui;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("simugram_window_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::current_path(dir_);
    // A stand-in plotter that notes its arguments.
    const fs::path plotter = dir_ / "bin" / "spectrel-2006";
    std::ofstream(plotter) << "#!/bin/sh\necho \"$@\" > " << (dir_ / "plotter_args").string() << "\n";
    fs::permissions(plotter, fs::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ / "bin").string().c_str(), 1);
    // The suite's programs beside this one are the stand-ins' folder.
    kit::Set_Own_Folder((dir_ / "bin").string());
    kit::headless::Reset();
    gui::State() = simugram::model::Simugram_State{};
  }
  void TearDown() override {
    sc::Stop();
    // A started stand-in plotter finishes its note first.
    if (!gui::State().pattern_file.empty() && fs::exists(gui::State().pattern_file))
      for (int i = 0; i < 100 && !fs::exists("plotter_args"); ++i) ::usleep(10000);
    setenv("PATH", old_path_.c_str(), 1);
    kit::Set_Own_Folder("");
    fs::current_path(old_);
    // The stand-in plotter may still be writing its note.
    std::error_code ec;
    for (int i = 0; i < 50 && fs::remove_all(dir_, ec) == static_cast<std::uintmax_t>(-1); ++i)
      ::usleep(20000);
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
    return out;
  }
  static bool Played(const std::string& line) {
    for (const auto& l : sc::Transcript())
      if (l == line) return true;
    return false;
  }
  fs::path old_, dir_;
  std::string old_path_;
};

TEST_F(Window, TemplateCalculationPlotterAndReport) {
  sc::Start({sc::Menu(gui::Cmd_Calculate),  // disabled before a file
             sc::Menu(gui::Cmd_Template), sc::Answer_File((dir_ / "st.vdf").string()),
             sc::Menu(gui::Cmd_Calculate), sc::Menu(gui::Cmd_View), sc::Close(), sc::Menu(gui::Cmd_Exit)});
  EXPECT_EQ(gui::Run(), 0);
  EXPECT_TRUE(Played("refused menu 40009")) << ::testing::PrintToString(sc::Transcript());
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes())
                               << ::testing::PrintToString(sc::Transcript());
  EXPECT_TRUE(fs::exists("st.powder")) << ::testing::PrintToString(sc::Transcript()) << gui::State().message;
  EXPECT_TRUE(fs::exists("st_simugram.dat"));
  bool editor = false;
  for (const auto& c : kit::headless::Calls())
    editor = editor || (c.kind == kit::headless::Call_Kind::Open_Child && c.title == "Simugram Text Editor");
  EXPECT_TRUE(editor);
  // The plotter was started on the pattern file, without waiting.
  for (int i = 0; i < 200 && !fs::exists("plotter_args"); ++i) ::usleep(10000);
  std::ifstream args("plotter_args");
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line, "st_simugram.dat");
}

TEST_F(Window, PrintSendsTheCalculationFileAsPdf) {
  // A stand-in print queue that keeps the PDF it is given (the last word).
  const fs::path lp = dir_ / "bin" / "lp";
  std::ofstream(lp) << "#!/bin/sh\nfor a; do last=$a; done\n/bin/cp \"$last\" "
                    << (dir_ / "printed.pdf").string() << "\n";
  fs::permissions(lp, fs::perms::owner_all);
  graphics::Set_Print_Command({lp.string()});
  sc::Start({sc::Menu(gui::Cmd_Template), sc::Answer_File("pr.vdf"), sc::Menu(gui::Cmd_Print),
             sc::Menu(gui::Cmd_Exit)});
  gui::Run();
  graphics::Set_Print_Command({"lp"});
  setenv("PATH", old_path_.c_str(), 1);
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  ASSERT_TRUE(fs::exists("printed.pdf"));
  std::string screen;
  const int status = fixture::Run_Program(fs::current_path(), {"pdftotext", "printed.pdf", "printed.txt"},
                                          screen);
  if (status == -1) GTEST_SKIP() << "no pdftotext";
  ASSERT_EQ(status, 0) << screen;
  std::ifstream in("printed.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Powder diffraction pattern calculation for SrTiO3"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("POWfile pr_simugram.dat"), std::string::npos) << text.str();
}

TEST_F(Window, CancelledChoosersKeepTheSessionAndMissingFilesAreNamed) {
  sc::Start({sc::Menu(gui::Cmd_Open), sc::Answer_File(""), sc::Menu(gui::Cmd_Template), sc::Answer_File(""),
             sc::Menu(gui::Cmd_View), sc::Menu(gui::Cmd_New), sc::Menu(gui::Cmd_Exit)});
  gui::Run();
  // The loop went on after both cancels.
  EXPECT_TRUE(Played("menu 40004")) << ::testing::PrintToString(sc::Transcript());
  EXPECT_TRUE(Played("menu 40008"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "No calculation has been done yet: its results (the .powder file) come with its run");
  // New enabled the commands.
  EXPECT_EQ(kit::WMenuGetState(gui::Cmd_Calculate, kit::Item_Enabled), 1);
}

TEST_F(Window, DialogChecksStopAtTheFirstFailingGroup) {
  using sc::Type_Cell;
  // New leaves every value field empty: each group is refused in turn as
  // the fields before it are filled.
  std::vector<sc::Act> acts = {sc::Menu(gui::Cmd_New), sc::Type(gui::F_Title, "t"),
                               sc::Menu(gui::Cmd_Calculate)};
  for (int c = 1; c <= 6; ++c) acts.push_back(Type_Cell(gui::F_Cell, c, 1, c <= 3 ? "4.0" : "90"));
  acts.push_back(sc::Type(gui::F_Group, "P m -3 m"));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // no atoms
  acts.push_back(sc::Type(gui::F_Atom_Count, "1"));
  acts.push_back(sc::Enter(gui::F_Atom_Count));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // empty atom row
  const char* atom[7] = {"Ti", "Ti", "0", "0", "0", "0.3", "1"};
  for (int c = 1; c <= 7; ++c) acts.push_back(Type_Cell(gui::F_Atoms, c, 1, atom[c - 1]));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // wavelength
  acts.push_back(sc::Type(gui::F_Lambda, "1.5"));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // UVWX
  const char* uvwx[4] = {"0.02", "-0.02", "0.12", "0"};
  for (int c = 1; c <= 4; ++c) acts.push_back(Type_Cell(gui::F_UVWX, c, 1, uvwx[c - 1]));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // range
  const char* range[3] = {"10", "0.05", "100"};
  for (int c = 1; c <= 3; ++c) acts.push_back(Type_Cell(gui::F_Range, c, 1, range[c - 1]));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // background
  acts.push_back(sc::Type(gui::F_Background, "5"));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // sizes
  acts.push_back(sc::Type(gui::F_Lorentzian, "1000"));
  acts.push_back(sc::Type(gui::F_Gaussian, "0"));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // a zero size: refused by the calculation
  acts.push_back(sc::Type(gui::F_Gaussian, "1000"));
  acts.push_back(sc::Menu(gui::Cmd_Calculate));  // runs
  acts.push_back(sc::Menu(gui::Cmd_Exit));
  sc::Start(acts);
  gui::Run();
  const std::vector<std::string> want = {"Problems reading cell parameters!",
                                         "No atoms was defined!",
                                         "Problem reading atoms parameters!",
                                         "Problem reading wavelength value!",
                                         "Problem reading UVW, X parameters!",
                                         "Problem reading Thmin, Step, Thmax parameters!",
                                         "Problem reading Background level!",
                                         "Problem reading Lorentzian/Gaussian size parameter!",
                                         "The Lorentzian and Gaussian sizes must be positive"};
  EXPECT_EQ(Boxes(), want) << ::testing::PrintToString(sc::Transcript());
  // The title and cell read before the first failure stay.
  EXPECT_EQ(gui::State().settings.title, "t");
  EXPECT_TRUE(fs::exists("_simugram.dat"));
  EXPECT_TRUE(fs::exists(".powder"));
  EXPECT_EQ(gui::State().settings.kind, 0);  // New shows X-rays
}

TEST_F(Window, FieldChangesSetRowsAndFlags) {
  sc::Start({});
  kit::Use_Resources(&gui::Simugram_Resources());
  kit::WDialogLoad(gui::Main_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  gui::Set_Controls_State(kit::Field_Disabled);
  EXPECT_EQ(kit::WInfoField(gui::F_Title), kit::Field_Disabled);
  gui::Reset_Calc_Dialog();
  EXPECT_EQ(kit::WInfoField(gui::F_Title), kit::Field_Enabled);
  EXPECT_EQ(kit::WInfoField(gui::F_Atoms), kit::Field_Disabled);
  kit::WDialogPutInteger(gui::F_Atom_Count, 3);
  gui::Handle_Field_Change(gui::F_Atom_Count);
  EXPECT_EQ(kit::WInfoGrid(gui::F_Atoms, kit::Grid_Rows), 9);
  EXPECT_EQ(kit::WInfoField(gui::F_Atoms), kit::Field_Enabled);
  kit::WDialogPutCheckBox(gui::F_Refl_List, true);
  gui::Handle_Field_Change(gui::F_Refl_List);
  EXPECT_TRUE(gui::State().refl_list);
  EXPECT_EQ(kit::WInfoField(gui::F_Random), kit::Field_Disabled);
  kit::WDialogPutCheckBox(gui::F_Supercell, true);
  gui::Handle_Field_Change(gui::F_Supercell);
  EXPECT_EQ(kit::WInfoField(gui::F_Random), kit::Field_Enabled);
  EXPECT_EQ(kit::WInfoField(gui::F_Atom_List), kit::Field_Enabled);
  // A file of three atoms shows five rows.
  simugram::model::Write_Powder_Calc_Template(gui::State(), "g.vdf");
  simugram::model::Read_Powder_Calc_File(gui::State());
  gui::Show_Calc_Settings();
  EXPECT_EQ(kit::WInfoGrid(gui::F_Atoms, kit::Grid_Rows), 5);
  std::string text;
  kit::WDialogGetString(gui::F_Output, text);
  EXPECT_EQ(text, "g_simugram.dat");
  // Values show as typed, not as the double of a single-precision number.
  kit::WGridGetCellString(gui::F_Cell, 1, 1, text);
  EXPECT_EQ(text, "3.9");
  kit::WGridGetCellString(gui::F_Range, 2, 1, text);
  EXPECT_EQ(text, "0.05");
  kit::WDialogGetString(gui::F_Lambda, text);
  EXPECT_EQ(text, "1.56");
  kit::WDialogUnload(gui::Main_Dialog);
}

}  // namespace
