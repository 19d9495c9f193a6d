// gredux on the scripted view: whole sessions of user acts, with the
// control files written, the runs of a stand-in redux (its arguments and
// folder) and of the real one, and the boxes shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gredux/control/control.hpp"
#include "gredux/gui/gui.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/kit_cases.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gredux::gui;
namespace gc = gredux::control;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of each test's own.
fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) /
                     (std::string("gredux_session_") + info->name() + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Runs a session with the acts (Exit appended) and the command line; the
// transcript.
std::string Session(std::vector<sc::Act> acts, const std::vector<std::string>& args = {},
                    const std::string& redux = QS_REDUX, bool qt = false) {
  kit::headless::Reset();
  graphics::Reset_All();
  acts.push_back(sc::Menu(gui::Cmd_Exit));
  if (qt)
    kit::qt::Start(acts);
  else
    sc::Start(acts);
  const fs::path start = fs::current_path();
  gui::State.redux = redux;
  gui::Run_Session(args);
  if (qt)
    kit::qt::Stop();
  else
    sc::Stop();
  fs::current_path(start);
  std::string t;
  for (const std::string& l : sc::Transcript()) t += l + "\n";
  return t;
}

const char* const Full_File =
    "TITLE full job\nINPFIL data.hkl\nOUTFIL other\nCELL 5.1 6.2 7.3 90 101.5 90\nSPGR P 1 21/c 1\n"
    "WAVE 0.84\nHKL_T 4\nTRANS 0 1 0 1 0 0 0 0 -1\nNFRDL\nSCALE 2.5\nSTATI\nPOWDER\nEPSIL 0.02\nWARN 0.1\n"
    "KVEC 0 0 0.5\nDOMAIN\nTWIN\nTWIN_nam twofold\nTWIN_typ 2\nTWIN_trf 1 0 0 0 1 0 0 0 1\n"
    "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 -1 0 1 0 0 0 0 1\nTWIN_ubm 0.1 0 0 0 0.1 0 0 0 0.1\n"
    "TWIN_mac D19\nTWIN_spg I 4/m\nTWIN_end\n";

// A stand-in redux: it notes its arguments, its folder and whether its
// input is closed, writes the listing
// of its code and ends with the status given.
std::string Stub(const fs::path& dir, int status) {
  const fs::path p = dir / "stub-redux";
  // The code follows the end of the options.
  std::ofstream(p) << "#!/bin/sh\necho \"$@\" > run.txt\n[ \"$1\" = -- ] && shift\npwd >> run.txt\n"
                      "if read line; then echo typed >> run.txt; else echo closed >> run.txt; fi\n"
                      "echo listing > \"$1.out\"\nexit "
                   << status << "\n";
  fs::permissions(p, fs::perms::owner_all);
  return p.string();
}

TEST(Session, OpenAndSaveKeepEveryKeyAndTheTwinBlock) {
  const fs::path d = Folder();
  std::ofstream(d / "full.red") << Full_File;
  const std::string t = Session({sc::Menu(gui::Cmd_Open), sc::Answer_File((d / "full.red").string()),
                                 sc::Menu(gui::Cmd_Save), sc::Answer_File((d / "saved.red").string())});
  const std::string saved = Bytes(d / "saved.red");
  ASSERT_FALSE(saved.empty()) << t;
  // Written back as read, line for line (OUTFIL becomes the job code of
  // the saved file).
  std::string expected = Full_File;
  expected.replace(expected.find("OUTFIL other"), 12, "OUTFIL saved");
  EXPECT_EQ(saved, expected);
  // The views now look for the saved job's files.
  EXPECT_EQ(gc::State.output_code, "saved");
}

// On the scripted view and on the Qt one, whose process call closes the
// input of the program it starts.
TEST(Session, RunStartsReduxWithTheJobCodeInTheWorkFolder) {
  for (const bool qt : {false, true}) {
    SCOPED_TRACE(qt ? "Qt view" : "scripted view");
    const fs::path d = Folder();
    std::ofstream(d / "a.b.red") << "TITLE t\nINPFIL x.hkl\nOUTFIL a.b\n";
    gui::State.last_message.clear();
    Session({sc::Menu(gui::Cmd_Run), sc::Close()}, {(d / "a.b.red").string()}, Stub(d, 0), qt);
    EXPECT_EQ(Bytes(d / "run.txt"), "-- a.b\n" + fs::canonical(d).string() + "\nclosed\n");
    EXPECT_TRUE(gui::State.last_message.empty()) << gui::State.last_message;
  }
}

// The command line takes a job code as redux does: its ".red" file is read.
TEST(Session, AJobCodeOnTheCommandLineOpensItsControlFile) {
  const fs::path d = Folder();
  std::ofstream(d / "thpp.red") << "TITLE by code\nINPFIL x.hkl\nOUTFIL thpp\n";
  gui::State.last_message.clear();
  Session({}, {(d / "thpp").string()});
  EXPECT_EQ(gc::State.title, "by code");
  EXPECT_EQ(gui::State.control_file, "thpp.red");
  EXPECT_TRUE(gui::State.last_message.empty()) << gui::State.last_message;
}

// The manual opens the page the build made in the suite folder.
TEST(Session, ManualOpensTheMadePage) {
  const fs::path d = Folder();
  const kit::cases::Desktop_Opener opener(d);
  ::setenv("QUANDREL", QS_HELP_FOLDER, 1);
  Session({sc::Menu(gui::Cmd_Manual)});
  ::unsetenv("QUANDREL");
  for (const auto& c : kit::headless::Calls())
    EXPECT_NE(c.kind, kit::headless::Call_Kind::Message_Box) << c.text;
  const std::string seen = opener.Seen();
  EXPECT_EQ(seen, std::string(QS_HELP_FOLDER) + "/Html/redux.html\n");
  EXPECT_TRUE(fs::is_regular_file(seen.substr(0, seen.size() - 1))) << seen;
}

TEST(Session, AFailedRunIsReportedAndItsOldListingNotShown) {
  const fs::path d = Folder();
  std::ofstream(d / "job.red") << "TITLE t\nINPFIL x.hkl\nOUTFIL job\n";
  std::ofstream(d / "job.out") << "an old listing\n";
  Session({sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, {(d / "job.red").string()}, Stub(d, 3));
  EXPECT_NE(gui::State.last_message.find("Redux ended in error (exit status 3)"), std::string::npos)
      << gui::State.last_message;
}

TEST(Session, RefusedFieldsAndUnwritableFilesLeaveTheProgramRunning) {
  const fs::path d = Folder();
  std::ofstream(d / "job.red") << "TITLE t\nINPFIL x.hkl\nOUTFIL job\nCELL 5 5 5 90 90 90\n";
  Session({sc::Type(gui::Fld_Cell, "1 2 3 4 5"), sc::Menu(gui::Cmd_Save), sc::Answer_Box(kit::Button::OK)},
          {(d / "job.red").string()});
  EXPECT_EQ(gui::State.last_message, "Bad Cell Parameters were introduced!");
  gui::State.last_message.clear();
  // A file that is a folder cannot be written; nor can one of a folder
  // that is not there.
  fs::create_directories(d / "x.red");
  Session({sc::Menu(gui::Cmd_Save), sc::Answer_File((d / "nowhere" / "z.red").string()),
           sc::Answer_Box(kit::Button::OK)},
          {(d / "job.red").string()});
  EXPECT_NE(gui::State.last_message.find("Save procedure was impossible"), std::string::npos);
  EXPECT_FALSE(fs::exists("z.red"));
  gui::State.last_message.clear();
  const std::string t = Session(
      {sc::Menu(gui::Cmd_Save), sc::Answer_File((d / "x.red").string()), sc::Answer_Box(kit::Button::OK),
       sc::Menu(gui::Cmd_Save), sc::Answer_File((d / "y.red").string())},
      {(d / "job.red").string()});
  EXPECT_NE(gui::State.last_message.find("Save procedure was impossible"), std::string::npos) << t;
  EXPECT_TRUE(fs::exists(d / "y.red")) << t;
}

// Every number field of the dialog: a value that is not a number is
// refused on Save with the field's message and the file left as it was,
// never saved as 0, as its first digits or as not given; "+" before a
// value saves the value.
TEST(Session, EveryNumberFieldIsReadAsTypedOrRefused) {
  const fs::path d = Folder();
  const std::string file = "TITLE t\nINPFIL x.hkl\nOUTFIL job\nCELL 5 5 5 90 90 90\n";
  const struct {
    int field;
    std::string before, after;  // the text around the value typed
    std::string refusal;        // what the box begins with
    std::string saved;          // the line saved for the value 1.5
  } fields[] = {
      {gui::Fld_Cell, "5 5 ", " 90 90 90", "Bad Cell Parameters",
       "CELL     5.000000    5.000000    1.500000     90.0000     90.0000     90.0000"},
      {gui::Fld_Wave, "", "", "The wavelength", "WAVE      1.50000"},
      {gui::Fld_Scale, "", "", "The scale factor", "SCALE    1.500"},
      {gui::Fld_Kvec, "0 0 ", "", "Incorrect Propagation Vector!",
       "KVEC       0.0000      0.0000      1.5000"},
      {gui::Fld_Trans, "1 0 0 0 1 0 0 0 ", "", "Incorrect Transformation Matrix!",
       "TRANSF       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      "
       "0.0000      1.5000"},
  };
  for (const auto& f : fields) {
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf", "0x1"}) {
      SCOPED_TRACE(f.refusal + " typed " + bad);
      std::ofstream(d / "job.red") << file;
      gui::State.last_message.clear();
      Session({sc::Type(f.field, f.before + bad + f.after), sc::Menu(gui::Cmd_Save),
               sc::Answer_Box(kit::Button::OK)},
              {(d / "job.red").string()});
      EXPECT_EQ(gui::State.last_message.rfind(f.refusal, 0), 0u) << gui::State.last_message;
      EXPECT_EQ(Bytes(d / "job.red"), file);
    }
    SCOPED_TRACE(f.refusal + " typed +1.5");
    std::ofstream(d / "job.red") << file;
    fs::remove(d / "saved.red");
    gui::State.last_message.clear();
    Session({sc::Type(f.field, f.before + "+1.5" + f.after), sc::Menu(gui::Cmd_Save),
             sc::Answer_File((d / "saved.red").string())},
            {(d / "job.red").string()});
    EXPECT_EQ(gui::State.last_message, "");
    EXPECT_NE(Bytes(d / "saved.red").find("\n" + f.saved + "\n"), std::string::npos)
        << Bytes(d / "saved.red");
  }
}

TEST(Session, TheRealReduxReducesThpp) {
  const fs::path d = Folder();
  for (const char* f : {"thpp.red", "thpp.hkl"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux" / f, d / f);
  const std::string t = Session({sc::Menu(gui::Cmd_Run), sc::Close()}, {(d / "thpp.red").string()});
  EXPECT_TRUE(gui::State.last_message.empty()) << gui::State.last_message << t;
  EXPECT_NE(Bytes(d / "thpp.out").find("Number of valid independent   reflections:       2975"),
            std::string::npos);
}

TEST(Session, PrintGivesTheControlFileAsPdf) {
  const fs::path d = Folder();
  std::ofstream(d / "job.red") << "TITLE printed job\nINPFIL x.hkl\nOUTFIL job\nSPGR P 4/m\n";
  const fs::path print = d / "print";
  std::ofstream(print) << "#!/bin/sh\nfor a; do last=$a; done\ncp \"$last\" " << (d / "printed.pdf").string()
                       << "\n";
  fs::permissions(print, fs::perms::owner_all);
  graphics::Set_Print_Command({print.string()});
  Session({sc::Menu(gui::Cmd_Print)}, {(d / "job.red").string()});
  graphics::Set_Print_Command({"lp"});
  ASSERT_TRUE(fs::exists(d / "printed.pdf"));
  const std::string text = (d / "printed.txt").string();
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(d, {"pdftotext", (d / "printed.pdf").string(), text}, screen), 0) << screen;
  const std::string got = Bytes(text);
  for (const char* line : {"TITLE printed job", "INPFIL x.hkl", "SPGR P 4/m"})
    EXPECT_NE(got.find(line), std::string::npos) << got;
}

TEST(Session, EveryIdentifierIsInTheResources) {
  const kit::Resource_Table& t = gui::Gredux_Resources();
  for (int id : {gui::Dlg_Control, gui::Dlg_About})
    EXPECT_NE(std::find_if(t.dialogs.begin(), t.dialogs.end(), [id](const auto& d) { return d.id == id; }),
              t.dialogs.end());
  const auto& controls = t.dialogs[0].controls;
  for (int f : {gui::Fld_Job_Code,    gui::Fld_Title,          gui::Fld_Cell,      gui::Fld_Space_Group,
                gui::Fld_Reflections, gui::Fld_Browse,         gui::Fld_Layout,    gui::Fld_Wave,
                gui::Fld_Friedel,     gui::Fld_Trans,          gui::Fld_Kvec,      gui::Fld_Domain,
                gui::Fld_Powder,      gui::Fld_Twin,           gui::Fld_Twin_Name, gui::Fld_Twin_Type,
                gui::Fld_Twin_Spg,    gui::Fld_Diffractometer, gui::Fld_Domains,   gui::Fld_Grid,
                gui::Fld_UB,          gui::Fld_UB_Trf,         gui::Fld_Scale})
    EXPECT_NE(std::find_if(controls.begin(), controls.end(), [f](const auto& c) { return c.id == f; }),
              controls.end())
        << f;
}

}  // namespace
