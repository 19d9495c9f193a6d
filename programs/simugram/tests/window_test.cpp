// Simugram's window on the scripted view: the start state, the commands
// over the calculation file, the calculation with its plotter start and
// report viewer, the cancelled choosers, and the checks of the dialog.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
#include "platform/kit/testing/await.hpp"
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
    dir_ = fs::path(::testing::TempDir()) /
           (std::string("simugram_window_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::current_path(dir_);
    // A stand-in plotter that notes its arguments aside, then marks the note
    // done (shell built-ins only: PATH holds nothing else).
    const fs::path plotter = dir_ / "bin" / "spectrel-2006";
    const std::string note = (dir_ / "plotter_args").string();
    std::ofstream(plotter) << "#!/bin/sh\necho \"$@\" > '" << note << ".part'\n: > '" << note << ".done'\n";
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
      for (int i = 0; i < 500 && !fs::exists("plotter_args.done"); ++i) ::usleep(10000);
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
  EXPECT_TRUE(kit::testing::Await_File("plotter_args.done")) << "plotter_args.done never written";
  std::ifstream args("plotter_args.part");
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line, "-- st_simugram.dat");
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
                                         "The Lorentzian and Gaussian sizes must be at least 1 angstrom"};
  EXPECT_EQ(Boxes(), want) << ::testing::PrintToString(sc::Transcript());
  // The title and cell read before the first failure stay.
  EXPECT_EQ(gui::State().settings.title, "t");
  EXPECT_TRUE(fs::exists("_simugram.dat"));
  EXPECT_TRUE(fs::exists(".powder"));
  EXPECT_EQ(gui::State().settings.kind, 0);  // New shows X-rays
}

// Every number of the dialog as a user may type it: each value of the
// template's cell, atoms, wavelength, profile, range, background and sizes
// typed with a decimal comma, as a word, "?", nan or infinity stops the
// calculation with the box of its group, no pattern written; typed with a
// plus sign, the pattern of the values.
TEST_F(Window, EveryNumberOfTheDialogIsReadAsTyped) {
  fs::copy_file(QS_SOURCE_DIR "/examples/simugram/SrTiO3_Template.vdf", "st.vdf");
  const struct {
    int field, column, row;  // a dialog field for column 0, else a grid cell
    std::string value;       // as the file gives it
    const char* group;       // the box of its group
  } numbers[] = {
      {gui::F_Cell, 1, 1, "3.900", "Problems reading cell parameters!"},
      {gui::F_Cell, 6, 1, "90.0", "Problems reading cell parameters!"},
      {gui::F_Atoms, 3, 1, "0.5000", "Problem reading atoms parameters!"},
      {gui::F_Atoms, 6, 2, "0.3400", "Problem reading atoms parameters!"},
      {gui::F_Atoms, 7, 3, "0.0625000", "Problem reading atoms parameters!"},
      {gui::F_Lambda, 0, 0, "1.56000", "Problem reading wavelength value!"},
      {gui::F_UVWX, 1, 1, "0.02000", "Problem reading UVW, X parameters!"},
      {gui::F_UVWX, 4, 1, "0.00150", "Problem reading UVW, X parameters!"},
      {gui::F_Range, 2, 1, "0.05", "Problem reading Thmin, Step, Thmax parameters!"},
      {gui::F_Background, 0, 0, "20.000", "Problem reading Background level!"},
      {gui::F_Gaussian, 0, 0, "4900.00", "Problem reading Lorentzian/Gaussian size parameter!"},
  };
  const auto type = [](const auto& n, const std::string& text) {
    return n.column == 0 ? sc::Type(n.field, text) : sc::Type_Cell(n.field, n.column, n.row, text);
  };
  const auto pattern = [](const std::vector<sc::Act>& acts) {
    fs::remove("SrTiO3_Template_simugram.dat");
    std::vector<sc::Act> all = {sc::Menu(gui::Cmd_Open),
                                sc::Answer_File((fs::current_path() / "st.vdf").string())};
    all.insert(all.end(), acts.begin(), acts.end());
    all.push_back(sc::Menu(gui::Cmd_Exit));
    kit::headless::Reset();
    sc::Start(all);
    gui::Run();
    sc::Stop();
    std::ifstream in("SrTiO3_Template_simugram.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string clean = pattern({sc::Menu(gui::Cmd_Calculate)});
  ASSERT_FALSE(clean.empty()) << ::testing::PrintToString(Boxes());
  // Each refused value typed, the calculation asked for, the value typed back.
  std::vector<sc::Act> refused;
  std::vector<std::string> want;
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    for (const char* bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      refused.insert(refused.end(), {type(numbers[i], bad), sc::Menu(gui::Cmd_Calculate),
                                     type(numbers[i], numbers[i].value)});
      want.push_back(numbers[i].group);
    }
  EXPECT_EQ(pattern(refused), "");
  EXPECT_EQ(Boxes(), want);
  // Every value with a plus sign.
  std::vector<sc::Act> plus;
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    plus.push_back(type(numbers[i], "+" + numbers[i].value));
  plus.push_back(sc::Menu(gui::Cmd_Calculate));
  EXPECT_EQ(pattern(plus), clean);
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

// A CIF's anisotropic atom shows its equivalent Biso and keeps its betas
// through the window while its row stays as shown; a Biso typed in its row
// makes it isotropic. BaTiO3's Ba1 (U_aniso) at (3 1 3) and (1 0 0), with
// neutrons: cctbx's |F|^2 (tools/simugram/aniso_reference.py), or those of
// the typed Biso.
TEST_F(Window, AnisotropicAtomsOfACifKeepTheirBetas) {
  const fs::path data = fs::path(QS_SOURCE_DIR) / "programs/simugram/model/tests/data";
  fs::copy_file(data / "BaTiO3.cif", "BaTiO3.cif");
  std::map<std::array<int, 3>, double> f2;
  {
    std::ifstream in(data / "aniso_reference.txt");
    bool ours = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("file ", 0) == 0) ours = line.rfind("file BaTiO3.cif ", 0) == 0;
      if (!ours || line[0] == '#' || line[0] == 'f') continue;
      std::istringstream w(line);
      std::array<int, 3> h{};
      double v = 0;
      w >> h[0] >> h[1] >> h[2] >> v;
      f2[h] = v;
    }
  }
  ASSERT_EQ(f2.size(), 484U);
  const auto at = [](std::array<int, 3> h) {
    for (int32_t k = 0; k < gui::State().reflections.Num_Refl; ++k) {
      const auto& r = gui::State().reflections.Refl[static_cast<std::size_t>(k)];
      if (r.Hkl[0] == h[0] && r.Hkl[1] == h[1] && r.Hkl[2] == h[2]) return double{r.Fcalc} * r.Fcalc;
    }
    return -1.0;
  };
  sc::Start({sc::Menu(gui::Cmd_Open), sc::Answer_File((dir_ / "BaTiO3.cif").string()),
             sc::Choose(gui::F_Neutrons, 1), sc::Menu(gui::Cmd_Calculate), sc::Menu(gui::Cmd_Exit)});
  gui::Run();
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  // 8 pi^2 Ueq of Ba1, (0.0055 + 0.0055 + 0.0108) / 3.
  EXPECT_NEAR(simugram::model::Shown_Biso(gui::State().atoms.Atoms[0], gui::State().cell), 0.5737, 1e-3);
  EXPECT_EQ(gui::State().atoms.Atoms[0].Thermal_Kind, "aniso");
  for (const auto& h : {std::array<int, 3>{3, 1, 3}, std::array<int, 3>{1, 0, 0}})
    EXPECT_NEAR(at(h), f2.at(h), 2e-4 * f2.at(h)) << h[0] << h[1] << h[2];
  const double aniso_313 = at({3, 1, 3});
  // Ba1 with a typed Biso: isotropic, and (3 1 3) moves.
  sc::Start({sc::Menu(gui::Cmd_Open), sc::Answer_File((dir_ / "BaTiO3.cif").string()),
             sc::Choose(gui::F_Neutrons, 1), sc::Type_Cell(gui::F_Atoms, 6, 1, "0.5"),
             sc::Menu(gui::Cmd_Calculate), sc::Menu(gui::Cmd_Exit)});
  gui::Run();
  EXPECT_EQ(gui::State().atoms.Atoms[0].Thermal_Kind, "isotr");
  EXPECT_FLOAT_EQ(gui::State().atoms.Atoms[0].Biso, 0.5f);
  EXPECT_GT(std::fabs(at({3, 1, 3}) - aniso_313), 1e-3);
}

}  // namespace
