// gmodalis on the scripted view: whole sessions of user acts, with the
// input files written and read, the runs of a stand-in modalis (its
// arguments, folder and input) and the boxes and editors shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gmodalis/gui/gui.hpp"
#include "gmodalis/job/job.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/kit_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gmodalis::gui;
namespace hl = kit::headless;
using gmodalis::job::Job;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of each test's own.
fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) /
                     ("gmodalis_session_" + std::to_string(::getpid()) + "_" + info->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return fs::canonical(d);
}

// The status the last session ended with.
int Session_Status = 0;

// Runs a session with the acts (Exit appended unless exit is false) from
// the folder start and the command line; the transcript.
std::string Session(std::vector<sc::Act> acts, const fs::path& start,
                    const std::vector<std::string>& args = {}, const std::string& modalis = QS_MODALIS,
                    bool qt = false, bool exit = true) {
  hl::Reset();
  if (exit) acts.push_back(sc::Menu(gui::Cmd_Exit));
  if (qt)
    kit::qt::Start(acts);
  else
    sc::Start(acts);
  const fs::path here = fs::current_path();
  fs::current_path(start);
  gui::State.modalis = modalis;
  Session_Status = gui::Run_Session(args);
  if (qt)
    kit::qt::Stop();
  else
    sc::Stop();
  fs::current_path(here);
  std::string t;
  for (const std::string& l : sc::Transcript()) t += l + "\n";
  return t;
}

std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const hl::Call& c : hl::Calls())
    if (c.kind == hl::Call_Kind::Message_Box) out.push_back(c.text);
  return out;
}

std::vector<std::string> Edited() {
  std::vector<std::string> out;
  for (const hl::Call& c : hl::Calls())
    if (c.kind == hl::Call_Kind::Edit_File) out.push_back(c.text);
  return out;
}

const char* const Job_File =
    "TITLE MnO test\nSPGR  F m -3 m\nKVEC   0.5000  0.5000  0.5000 L\nBASIR AXIAL\n"
    "ATOM Mn   Mn    0.00000  0.00000  0.00000\nATOM O    O     0.50000  0.50000  0.50000\n";

// A stand-in modalis: it notes its arguments, its folder and whether its
// input is closed, writes the results of its code and ends with the status
// given (a negative status: it writes nothing and ends with 0).
std::string Stub(const fs::path& dir, int status) {
  const fs::path p = dir / "stub-modalis";
  // The code follows the end of the options.
  std::ofstream(p) << "#!/bin/sh\necho \"$@\" > run.txt\n[ \"$1\" = -- ] && shift\npwd >> run.txt\n"
                      "if read line; then echo typed >> run.txt; else echo closed >> run.txt; fi\n"
                   << (status < 0 ? "exit 0\n"
                                  : "echo results > \"$1.bsr\"\nexit " + std::to_string(status) + "\n");
  fs::permissions(p, fs::perms::owner_all);
  return p.string();
}

TEST(Session, OpenThenSaveWritesTheJobBackUnderItsCode) {
  // Saved unchanged, a job comes back byte for byte: a KVEC line without a
  // zone label, "BASIR POLAR", a species word apart from the label, a title
  // beyond 80 characters and comment lines included.
  const std::string hand_made =
      "! by hand\nTITLE CaTiO3 orthorhombic perovskite, octahedral tilts at the X point of the Brillouin "
      "zone, k = (0,0,1/2)\nSPGR  P n m a\nKVEC 0 0 0.5\nBASIR POLAR\nATOM O1 O 0.5711 -0.0161 0.25\n";
  for (const std::string& text : {std::string(Job_File), hand_made}) {
    const fs::path d = Folder();
    fs::create_directories(d / "in");
    std::ofstream(d / "in" / "mno.smb") << text;
    Session(
        {sc::Menu(gui::Cmd_Open), sc::Answer_File((d / "in" / "mno.smb").string()), sc::Menu(gui::Cmd_Save)},
        d);
    // The file's folder became the working directory.
    EXPECT_EQ(Bytes(d / "in" / "mno.smb"), text);
    EXPECT_EQ(Job.code, "mno");
    EXPECT_EQ(Job.working_directory, (d / "in").string());
    EXPECT_TRUE(Boxes().empty());
  }
  // A k typed in the dialog rewrites the KVEC line alone.
  const fs::path d = Folder();
  std::ofstream(d / "job.smb") << hand_made;
  Session({sc::Type_Cell(gui::Fld_K, 3, 1, "0.25"), sc::Menu(gui::Cmd_Save)}, d, {"job.smb"});
  std::string want = hand_made;
  want.replace(want.find("KVEC 0 0 0.5"), 12, "KVEC   0.0000  0.0000  0.2500");
  EXPECT_EQ(Bytes(d / "job.smb"), want);
}

TEST(Session, TheCommandLineFileIsCutAtTheLastDotOfItsName) {
  const fs::path d = Folder();
  fs::create_directories(d / "dir.old");
  std::ofstream(d / "dir.old" / "a.b.smb") << Job_File;
  Session({}, d, {(d / "dir.old" / "a.b.smb").string()});
  EXPECT_EQ(Job.code, "a.b");
  EXPECT_EQ(Job.title, "MnO test");
  EXPECT_EQ(Job.atom_count, 2);
  // The job is worked on in the folder of its file.
  EXPECT_EQ(Job.working_directory, (d / "dir.old").string());
  // No extension (a word after "--" that names no input file, "-h"
  // among them), or no such file: each said.
  for (const char* unnamed : {"mno", "-h"}) {
    Session({}, d, {unnamed});
    EXPECT_TRUE(Job.title.empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The input file " + std::string(unnamed) +
                                                " is named without its extension: give it with its extension "
                                                "(job.smb)"});
  }
  Session({}, d, {"none.smb"});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The file none.smb does not exist"});
}

TEST(Session, ChecksOfTheDialogBlockSaveAndRun) {
  const fs::path d = Folder();
  // A blank code, an empty k cell and an empty atom cell: three boxes.
  Session({sc::Type_Cell(gui::Fld_K, 2, 1, ""), sc::Type(gui::Fld_Atoms, "1"), sc::Menu(gui::Cmd_Save),
           sc::Answer_Box(kit::Button::OK), sc::Answer_Box(kit::Button::OK), sc::Answer_Box(kit::Button::OK)},
          d);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Codefil isn't defined, please enter a code for files!",
                         "K-Vector isn't defined\nModalis: K-Vector, column 2: the value is missing",
                         "Maybe some cells on Atoms informations aren't defined\n"
                         "Modalis: Atom #1, column \"z/a\": the value is missing"}));
  EXPECT_TRUE(Job.error);
  // A component that is not wholly a number is named, never read as its
  // first digits; the record keeps its vector.
  for (const char* typed : {"0,5", "abc", "nan"}) {
    Session({sc::Type(gui::Fld_Code, "job"), sc::Type_Cell(gui::Fld_K, 3, 1, typed), sc::Menu(gui::Cmd_Save),
             sc::Answer_Box(kit::Button::OK)},
            d);
    ASSERT_EQ(Boxes().size(), 1u) << typed;
    EXPECT_EQ(Boxes()[0], "K-Vector isn't defined\nModalis: K-Vector, column 3: '" + std::string(typed) +
                              "' is not a number");
    EXPECT_EQ(Job.k[2], 0.0f);
    EXPECT_FALSE(fs::exists(d / "job.smb"));
  }
  // A code that leaves the working directory is refused; nothing is run.
  for (const char* code : {"../up", "sub/job"}) {
    Session({sc::Type(gui::Fld_Code, code), sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, d, {},
            Stub(d, 0));
    ASSERT_EQ(Boxes().size(), 1u) << code;
    EXPECT_NE(Boxes()[0].find("names no file of the working directory"), std::string::npos);
    EXPECT_FALSE(fs::exists(d / "run.txt"));
  }
  // A blank space group and zone label pass.
  Session({sc::Type(gui::Fld_Code, "blank"), sc::Menu(gui::Cmd_Save)}, d);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Bytes(d / "blank.smb"), "TITLE \nSHORT_OUTPUT\nSPGR  \nKVEC   0.0000  0.0000  0.0000\nBASIR\n");
}

// Every number of the dialog as a user may type it: each component of k
// and each coordinate of an atom typed with a decimal comma, as a word,
// "?", nan or infinity blocks Save with a box naming its cell, the file left
// as it was; with a plus sign it saves the value.
TEST(Session, EveryNumberOfTheDialogIsReadAsTyped) {
  const fs::path d = Folder();
  const struct {
    int grid, column, row;
    const char* value;  // as the job file gives it
    std::string named;  // what the box says of the cell
  } cells[] = {
      {gui::Fld_K, 1, 1, "0.5", "K-Vector, column 1"},
      {gui::Fld_K, 3, 1, "0.5", "K-Vector, column 3"},
      {gui::Fld_Atom_Grid, 2, 1, "0.0", "Atom #1, column \"x/a\""},
      {gui::Fld_Atom_Grid, 4, 2, "0.5", "Atom #2, column \"z/a\""},
  };
  const auto save = [&](const sc::Act& typed) {
    std::ofstream(d / "job.smb") << Job_File;
    Session({typed, sc::Menu(gui::Cmd_Save), sc::Answer_Box(kit::Button::OK)}, d, {"job.smb"});
    return Bytes(d / "job.smb");
  };
  for (const auto& c : cells) {
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE(c.named + " typed " + bad);
      EXPECT_EQ(save(sc::Type_Cell(c.grid, c.column, c.row, bad)), Job_File);
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find(c.named), std::string::npos) << Boxes()[0];
    }
    SCOPED_TRACE(c.named + " with a plus sign");
    const std::string clean = save(sc::Type_Cell(c.grid, c.column, c.row, c.value));
    EXPECT_EQ(save(sc::Type_Cell(c.grid, c.column, c.row, std::string("+") + c.value)), clean);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST(Session, TheAtomGridFollowsTheNumberOfAtoms) {
  const fs::path d = Folder();
  Session({sc::Type(gui::Fld_Atoms, "4"), sc::Type_Cell(gui::Fld_Atom_Grid, 1, 4, "Fe_1")}, d);
  kit::WDialogSelect(gui::Dlg_Main);
  EXPECT_EQ(kit::WInfoField(gui::Fld_Atom_Grid), kit::Field_Enabled);
  EXPECT_EQ(kit::WInfoGrid(gui::Fld_Atom_Grid, 1), 4);
  Session({sc::Type(gui::Fld_Atoms, "2"), sc::Type(gui::Fld_Atoms, "0")}, d);
  kit::WDialogSelect(gui::Dlg_Main);
  EXPECT_EQ(kit::WInfoField(gui::Fld_Atom_Grid), kit::Field_Disabled);
  EXPECT_EQ(kit::WInfoGrid(gui::Fld_Atom_Grid, 1), 3);
}

TEST(Session, NewKeepsTheOutputChoicesOfTheRecord) {
  const fs::path d = Folder();
  std::ofstream(d / "job.smb")
      << "TITLE t\nSHORT_OUTPUT\nSPGR  P -1\nFULL_GROUP_IR   2   1  1\nKVEC 0 0 0 GM\nBASIR\n"
      << "SUBL Fe  1\nAt   0.1 0.2 0.3\n";
  Session({sc::Menu(gui::Cmd_New)}, d, {"job.smb"});
  kit::WDialogSelect(gui::Dlg_Main);
  bool full = false, short_output = false, sub = false;
  kit::WDialogGetCheckBox(gui::Fld_Full_Pir, full);
  kit::WDialogGetCheckBox(gui::Fld_Short, short_output);
  kit::WDialogGetCheckBox(gui::Fld_Sublattices, sub);
  EXPECT_TRUE(full && short_output && sub);
  std::string text;
  kit::WDialogGetString(gui::Fld_Title, text);
  EXPECT_EQ(text, "");
  kit::WDialogGetString(gui::Fld_Directory, text);
  EXPECT_EQ(text, d.string());
}

// On the scripted view and on the Qt one, whose process call closes the
// input of the program it starts.
TEST(Session, RunStartsModalisWithTheCodeInTheWorkingDirectoryAndShowsItsResults) {
  for (const bool qt : {false, true}) {
    SCOPED_TRACE(qt ? "Qt view" : "scripted view");
    const fs::path d = Folder();
    fs::create_directories(d / "work");
    std::ofstream(d / "mno.smb") << Job_File;
    Session({sc::Type(gui::Fld_Directory, (d / "work").string()), sc::Menu(gui::Cmd_Run), sc::Close()}, d,
            {"mno.smb"}, Stub(d, 0), qt);
    EXPECT_EQ(Bytes(d / "work" / "run.txt"), "-- mno\n" + (d / "work").string() + "\nclosed\n");
    EXPECT_TRUE(fs::exists(d / "work" / "mno.smb"));
    EXPECT_EQ(Edited(), std::vector<std::string>{"mno.bsr"});
    EXPECT_TRUE(gui::State.last_message.empty()) << gui::State.last_message;
    EXPECT_EQ(Session_Status, 0);
  }
}

// Each run that fails is said in a box, shows no old results and ends the
// session in error, as a shell that started it sees.
TEST(Session, AFailedRunIsReportedAndNoOldResultsShown) {
  const fs::path d = Folder();
  std::ofstream(d / "mno.smb") << Job_File;
  std::ofstream(d / "mno.bsr") << "old results\n";
  Session({sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, d, {"mno.smb"}, Stub(d, 3));
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Modalis ended in error (exit status 3) on the input file mno.smb"});
  EXPECT_TRUE(Edited().empty());
  EXPECT_EQ(Session_Status, 1);
  fs::last_write_time(d / "mno.bsr", fs::last_write_time(d / "mno.bsr") - std::chrono::hours(1));
  Session({sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, d, {"mno.smb"}, Stub(d, -1));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Modalis wrote no results (mno.bsr)"});
  EXPECT_EQ(Session_Status, 1);
  Session({sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, d, {"mno.smb"},
          (d / "no-such-modalis").string());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Modalis could not be started (" +
                                              (d / "no-such-modalis").string() + ")"});
  EXPECT_TRUE(Edited().empty());
  EXPECT_EQ(Session_Status, 1);
}

// A file refused when it was opened (full-width digits in its vector) is
// not saved nor run: Save and Run say the refusal of its line again, and
// the file keeps its lines and their order, never moved for modalis to
// refuse at another line.
TEST(Session, AFileRefusedOnOpeningIsNeitherSavedNorRun) {
  const fs::path d = Folder();
  std::string text = Job_File;
  text.replace(text.find("KVEC   0.5000"), 13, "KVEC   \xEF\xBC\x90.5000");
  std::ofstream(d / "mno.smb") << text;
  Session({sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK),
           sc::Menu(gui::Cmd_Save), sc::Answer_Box(kit::Button::OK)},
          d, {"mno.smb"}, Stub(d, 0));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& b : boxes) EXPECT_EQ(b.rfind("mno.smb, line 3: field 1 of KVEC", 0), 0u) << b;
  EXPECT_EQ(Bytes(d / "mno.smb"), text);
  EXPECT_FALSE(fs::exists(d / "run.txt"));
}

// The real modalis on a job whose irreps come from the committed database
// (the suite folder holding it): the editor shows its listing.
TEST(Session, RunOfModalisOnTheDatabaseIrrepsShowsItsListing) {
  const fs::path d = Folder();
  std::ofstream(d / "fe.smb")
      << "TITLE Fe in P-1\nSPGR  P -1\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n";
  ::setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  const std::string t = Session({sc::Tick(gui::Fld_Full_Pir), sc::Menu(gui::Cmd_Run), sc::Close()}, d,
                                {"fe.smb"});
  ::unsetenv("QUANDREL");
  EXPECT_TRUE(gui::State.last_message.empty()) << gui::State.last_message << t;
  EXPECT_NE(Bytes(d / "fe.smb").find("FULL_GROUP_IR    2   2  1  1"), std::string::npos)
      << Bytes(d / "fe.smb");
  ASSERT_EQ(Edited(), std::vector<std::string>{"fe.bsr"});
  bool titled = false;
  for (const hl::Call& c : hl::Calls())
    titled = titled || (c.kind == hl::Call_Kind::Open_Child && c.title == "Modalis Text Editor");
  EXPECT_TRUE(titled);
  const std::string bsr = Bytes(d / "fe.bsr");
  EXPECT_NE(bsr.find("+++ PROGRAM:Modalis"), std::string::npos);
  EXPECT_NE(bsr.find("-> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2)"), std::string::npos) << bsr;
}

// modalis refusing the job written for it (the irreps block put in before
// the line it refuses): the box gives its reason with the line of the file
// as the user wrote it.
TEST(Session, ARefusalOfModalisNamesTheLineOfTheFileAsRead) {
  const fs::path d = Folder();
  std::ofstream(d / "fe.smb")
      << "TITLE Fe in P-1\nSPGR  P -1\nKVEC 0 0 0 GM\nBASRI AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n";
  ::setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  Session({sc::Tick(gui::Fld_Full_Pir), sc::Menu(gui::Cmd_Run), sc::Answer_Box(kit::Button::OK)}, d,
          {"fe.smb"});
  ::unsetenv("QUANDREL");
  ASSERT_NE(Bytes(d / "fe.smb").find("FULL_GROUP_IR"), std::string::npos);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Modalis ended in error (exit status 1) on the input file fe.smb:\n"
                                     " => fe.smb, line 4: unknown keyword BASRI (BASIR?)"});
}

TEST(Session, SaveAsMovesTheWorkingDirectoryAndTheViewsFollow) {
  const fs::path d = Folder();
  fs::create_directories(d / "other");
  std::ofstream(d / "mno.smb") << Job_File;
  Session({sc::Menu(gui::Cmd_Save_As), sc::Answer_File((d / "other" / "copy.smb").string()),
           sc::Menu(gui::Cmd_Edit_Input), sc::Close(), sc::Menu(gui::Cmd_View_Qd),
           sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Save_As), sc::Answer_File("")},
          d, {"mno.smb"});
  EXPECT_NE(Bytes(d / "other" / "copy.smb").find("TITLE MnO test"), std::string::npos);
  EXPECT_EQ(Job.code, "copy");
  EXPECT_EQ(Job.working_directory, (d / "other").string());
  EXPECT_EQ(Edited(), std::vector<std::string>{"copy.smb"});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The file copy.qd does not exist!"});
}

TEST(Session, EveryExitEndsTheSession) {
  const fs::path d = Folder();
  for (const sc::Act& end : {sc::Menu(gui::Cmd_Exit), sc::Menu(gui::Cmd_Exit_File), sc::Close()}) {
    const std::string t = Session({end, sc::Menu(gui::Cmd_New)}, d, {}, QS_MODALIS, false, false);
    // The act after the exit is never played.
    EXPECT_EQ(t.find("menu 40005"), std::string::npos) << t;
  }
}

// Help opens the page the build made in the suite folder, QUANDREL's or,
// without it, the data folder of the build tree the program runs from.
TEST(Session, HelpOpensTheMadePage) {
  for (const bool suite : {true, false}) {
    const fs::path d = Folder();
    const kit::cases::Desktop_Opener opener(d);
    if (suite) ::setenv("QUANDREL", QS_HELP_FOLDER, 1);
    Session({sc::Menu(gui::Cmd_Help)}, d);
    ::unsetenv("QUANDREL");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string seen = opener.Seen();
    EXPECT_EQ(fs::weakly_canonical(seen.substr(0, seen.size() - 1)),
              fs::weakly_canonical(std::string(QS_HELP_FOLDER) + "/Html/modalis.html"))
        << seen;
  }
}

TEST(Session, BrowseSetsTheWorkingDirectory) {
  const fs::path d = Folder();
  fs::create_directories(d / "chosen");
  Session({sc::Press(gui::Fld_Browse), sc::Answer_File((d / "chosen").string()), sc::Type(gui::Fld_Code, "j"),
           sc::Menu(gui::Cmd_Save)},
          d);
  EXPECT_EQ(Job.working_directory, (d / "chosen").string());
  EXPECT_TRUE(fs::exists(d / "chosen" / "j.smb"));
}

TEST(Session, EveryIdentifierIsInTheResources) {
  const kit::Resource_Table& t = gui::Gmodalis_Resources();
  ASSERT_EQ(t.dialogs.size(), 1u);
  const auto& controls = t.dialogs[0].controls;
  for (int f : {gui::Fld_Banner, gui::Fld_Code, gui::Fld_Directory, gui::Fld_Browse, gui::Fld_Title,
                gui::Fld_Space_Group, gui::Fld_K, gui::Fld_Zone, gui::Fld_Polar, gui::Fld_Axial,
                gui::Fld_Full_Pir, gui::Fld_Extended, gui::Fld_Atoms, gui::Fld_Sublattices, gui::Fld_In_Cell,
                gui::Fld_Atom_Grid, gui::Fld_Short})
    EXPECT_NE(std::find_if(controls.begin(), controls.end(), [f](const auto& c) { return c.id == f; }),
              controls.end())
        << f;
  const auto& menu = t.menus[0].entries;
  for (int c : {gui::Cmd_New, gui::Cmd_Open, gui::Cmd_Save, gui::Cmd_Save_As, gui::Cmd_Exit_File,
                gui::Cmd_Run, gui::Cmd_View_Bsr, gui::Cmd_View_Qd, gui::Cmd_Help, gui::Cmd_Exit})
    EXPECT_NE(std::find_if(menu.begin(), menu.end(), [c](const auto& e) { return e.id == c; }), menu.end())
        << c;
  EXPECT_TRUE(kit::qt::Layout_Faults(t).empty());
}

}  // namespace
