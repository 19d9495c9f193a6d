// The shell on the scripted view: the File menu, the main dialog, the
// Refinement dialog's tab pages and the Patterns and Phases dialogs.
#include "editor/shell/shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sh = editor::shell;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Shell = editor::testing::Page_Test;

TEST_F(Shell, FileMenuOpensSavesAndClosesAndABadFileIsNamed) {
  std::ofstream(dir_ / "broken.pcr") << "COMM broken\nNPATT x\n";
  sc::Start({sc::Menu(pg::Cmd_Open), sc::Answer_File((dir_ / "pbso4.pcr").string()),
             sc::Type(pg::Id_Title, "COMM edited"), sc::Menu(pg::Cmd_Save_As),
             sc::Answer_File((dir_ / "copy.pcr").string()), sc::Menu(pg::Cmd_Close), sc::Menu(pg::Cmd_Open),
             sc::Answer_File((dir_ / "broken.pcr").string()), sc::Menu(pg::Cmd_Exit)});
  EXPECT_EQ(sh::Run_Editor(""), 0);
  ASSERT_TRUE(fs::exists(dir_ / "copy.pcr"));
  std::ifstream in(dir_ / "copy.pcr");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "COMM edited");
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("broken.pcr"), std::string::npos) << boxes[0];
  EXPECT_FALSE(doc::Document_Open);
  EXPECT_EQ(qd::Dim.NPATT, 0);
}

TEST_F(Shell, MainDialogShowsTheDocument) {
  Open();
  kit::WDialogLoad(pg::Dlg_Main);
  sh::Show_Document();
  kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Main);
  EXPECT_EQ(d->Find(pg::Id_Pattern_Count)->text, "1");
  EXPECT_EQ(d->Find(pg::Id_Phase_Count)->text, "1");
  EXPECT_EQ(d->Find(pg::Id_Title)->text.rfind("COMM PbSO4", 0), 0u);
  doc::Close_Document();
  sh::Show_Document();
  EXPECT_EQ(kit::WInfoField(pg::Id_Refinement), kit::Field_Disabled);
  kit::WDialogUnload();
}

TEST_F(Shell, PatternTabPagesDisableWhatDoesNotApply) {
  Open();
  struct Case {
    int job, ilor, nba, sign, cry, iwgt;
    bool background, instrumental, micro;
    int radio;
  } cases[] = {{0, 0, 0, 1, 0, 0, true, true, true, 1},
               {1, 0, 0, 1, 0, 1, true, true, false, 2},
               {0, 1, 0, 1, 0, 2, true, true, false, 3},
               {0, 0, 2, -1, 0, 0, false, true, true, 1},
               {2, 0, 0, 1, 1, 0, false, false, false, 1}};
  for (const Case& c : cases) {
    qd::Pcr_Pat(1).JOBTYP = c.job;
    qd::Pcr_Pat(1).ILOR = c.ilor;
    qd::Pcr_Pat(1).NBCKGD = c.nba;
    qd::Pcr_Pat(1).Nba_Sign = c.sign;
    qd::Pcr.ICRYG = c.cry;
    qd::Pcr_Pat(1).IWGT = c.iwgt;
    kit::WDialogLoad(pg::Dlg_Refinement);
    pg::Set_Refinement_Pattern_Fields(1);
    EXPECT_EQ(kit::Current_Dialog(), pg::Dlg_Refinement);
    kit::WDialogSelect(pg::Pattern_Pages[0]);
    EXPECT_EQ(kit::WInfoField(pg::Id_Background) == kit::Field_Enabled, c.background)
        << c.job << c.nba << c.cry;
    EXPECT_EQ(kit::WInfoField(pg::Id_Instrumental) == kit::Field_Enabled, c.instrumental) << c.job << c.cry;
    EXPECT_EQ(kit::WInfoField(pg::Id_Micro_Absorption) == kit::Field_Enabled, c.micro) << c.job << c.ilor;
    int which = 0;
    kit::WDialogGetRadioButton(pg::Id_Least_Squares, which);
    EXPECT_EQ(which, c.radio);
    kit::WDialogSelect(pg::Dlg_Refinement);
    kit::WDialogUnload();
  }
}

TEST_F(Shell, PhaseTabPagesOfferThePatternsThePhaseContributesTo) {
  Open();
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(qd::Copy_Pattern(1));
  qd::Dim.NPATT = 3;
  qd::Phase_Pat(1, 1).Contrib = 0;
  qd::Phase_Pat(1, 2).Contrib = 1;
  qd::Phase_Pat(1, 3).Contrib = 0;
  qd::Phase_Pat(1, 2).Irf = -4;
  qd::Phase(1).Jbt = -3;
  kit::WDialogLoad(pg::Dlg_Refinement);
  EXPECT_EQ(pg::Set_Refinement_Phase_Fields(1), 2);
  kit::WDialogSelect(pg::Phase_Pages[0]);
  for (int i = 1; i <= 7; ++i)
    EXPECT_EQ(kit::WInfoField(pg::Id_Pattern_Radio_1 + i - 1) == kit::Field_Enabled, i == 2) << i;
  int which = 0;
  kit::WDialogGetRadioButton(pg::Id_Pattern_Radio_1, which);
  EXPECT_EQ(which, 2);
  EXPECT_EQ(kit::model::Find_Dialog(pg::Phase_Pages[0])->Find(pg::Id_Profile)->text, "Intensities");
  EXPECT_EQ(kit::WInfoField(pg::Id_Micro_Structure), kit::Field_Disabled);
  EXPECT_EQ(kit::WInfoField(pg::Id_Atoms), kit::Field_Disabled);
  EXPECT_EQ(kit::WInfoField(pg::Id_Further), kit::Field_Enabled);
  kit::WDialogSelect(pg::Dlg_Refinement);
  kit::WDialogUnload();
}

// The buttons of the tab pages open the pages for their phase and pattern.
TEST_F(Shell, RefinementDialogOpensThePagesOfItsButtons) {
  Open();
  sc::Start({sc::Press(pg::Id_Atoms), sc::Type_Cell(pg::Grid_Atoms, 3, 2, "0.07"), sc::Press(pg::Id_OK),
             sc::Press(pg::Id_Instrumental), sc::Tick_Cell(pg::Grid_Instrument, 8, 1), sc::Press(pg::Id_OK),
             sc::Tick(pg::Id_Unit_Weights), sc::Press(pg::Id_OK)});
  sh::Edit_Refinement();
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 1), 0.07f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(9, 1), 1.0f);
  EXPECT_EQ(qd::Pcr_Pat(1).IWGT, 2);
  EXPECT_EQ(sc::Transcript().back(), "press 1");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Shell, PhasesDialogDeletesTheShownPhase) {
  Open();
  ASSERT_TRUE(qd::Copy_Phase(1));
  ASSERT_TRUE(qd::Copy_Phase(1));
  qd::Pcr.NPHASE = 3;
  qd::Phase(2).Phase_Name = "second";
  qd::Phase(3).Phase_Name = "third";
  // Phase 2 is not the last: the third moves into its place, and is shown;
  // the last is only dropped.
  sc::Start({sc::Type(pg::Id_Phase_Number, "2"), sc::Press(pg::Id_Delete), sc::Press(pg::Id_Delete),
             sc::Press(pg::Id_OK)});
  sh::Edit_Phases();
  EXPECT_EQ(qd::Pcr.NPHASE, 1);
  EXPECT_EQ(qd::Phase(2).Phase_Name, "third");
  EXPECT_EQ(qd::Phase(1).Nat, 5);
  EXPECT_EQ(qd::Atom(1).Atom_Label, "Pb");
}

TEST_F(Shell, PatternsDialogAddsAndDeletesPatterns) {
  Open();
  sc::Start({sc::Press(pg::Id_Add), sc::Type(pg::Id_Weight, "0.25"), sc::Type(pg::Id_Data_File, "xray.dat"),
             sc::Type(pg::Id_Pattern_Number, "1"), sc::Press(pg::Id_Delete), sc::Press(pg::Id_OK)});
  sh::Edit_Patterns();
  EXPECT_EQ(qd::Dim.NPATT, 1);
  EXPECT_EQ(qd::Pcr.File_Names[1], "xray");
  EXPECT_EQ(qd::Pcr_Pat(1).Data_Ext, ".dat");
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, 0.25f);
}

// Cancel leaves the patterns and phases as they were, whatever was typed.
TEST_F(Shell, CancelInThePatternsAndPhasesDialogsStoresNothing) {
  Open();
  const float weight = qd::Pcr_Pat(1).Pattern_Weight;
  const std::string data = qd::Pcr.File_Names[1], name = qd::Phase(1).Phase_Name;
  sc::Start(
      {sc::Type(pg::Id_Weight, "0.125"), sc::Type(pg::Id_Data_File, "other.dat"), sc::Press(pg::Id_Cancel)});
  sh::Edit_Patterns();
  sc::Start({sc::Type(pg::Id_Phase_Name, "typed"), sc::Press(pg::Id_Cancel)});
  sh::Edit_Phases();
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, weight);
  EXPECT_EQ(qd::Pcr.File_Names[1], data);
  EXPECT_EQ(qd::Phase(1).Phase_Name, name);
  EXPECT_FALSE(doc::Has_Unsaved_Edits());
}

// Exit, Close and Open ask before an unsaved edit goes: Cancel keeps it, No
// drops it, Yes saves it first; with nothing unsaved nothing is asked.
TEST_F(Shell, UnsavedEditsAreNeverDroppedWithoutAQuestion) {
  struct Case {
    const char* what;
    int command;
    kit::Button answer;
    bool stays_open;  // the edited document is still open
    bool saved;       // the file holds the edit
  };
  const Case cases[] = {
      {"Close, cancelled", pg::Cmd_Close, kit::Button::Cancel, true, false},
      {"Close, not saved", pg::Cmd_Close, kit::Button::No, false, false},
      {"Close, saved", pg::Cmd_Close, kit::Button::Yes, false, true},
      {"Exit, cancelled", pg::Cmd_Exit, kit::Button::Cancel, true, false},
      {"Open, cancelled", pg::Cmd_Open, kit::Button::Cancel, true, false},
      {"Open, not saved", pg::Cmd_Open, kit::Button::No, false, false},
  };
  const std::string file = (dir_ / "pbso4.pcr").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(root_ / "examples/pbso4/pbso4.pcr", file, fs::copy_options::overwrite_existing);
    Open();
    kit::headless::Reset();
    kit::WDialogLoad(pg::Dlg_Main);
    qd::Pcr.Pcr_Title = "COMM edited";
    // Open goes on to a chooser, answered with another file.
    sc::Start({sc::Answer_Box(c.answer), sc::Answer_File((dir_ / "other.pcr").string())});
    fs::copy_file(file, dir_ / "other.pcr", fs::copy_options::overwrite_existing);
    kit::WDialogPutString(pg::Id_Title, "COMM edited");
    const bool goes_on = sh::File_Command(c.command);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(goes_on, c.command != pg::Cmd_Exit || c.stays_open);
    EXPECT_EQ(doc::Document_Open && doc::Current_File == file, c.stays_open);
    if (c.stays_open) {
      EXPECT_EQ(qd::Pcr.Pcr_Title, "COMM edited");
    }
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first == "COMM edited", c.saved) << first;
    kit::WDialogSelect(pg::Dlg_Main);
    kit::WDialogUnload();
    sc::Stop();
    doc::Close_Document();
  }
  // Nothing edited: Close asks nothing.
  Open();
  kit::headless::Reset();
  kit::WDialogLoad(pg::Dlg_Main);
  sh::Show_Document();
  sc::Start({});
  EXPECT_TRUE(sh::File_Command(pg::Cmd_Close));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(doc::Document_Open);
  kit::WDialogUnload();
}

}  // namespace

namespace {

std::string First_Line(const fs::path& file) {
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  return first;
}

// A title typed without its keyword keeps it; one longer than the file
// holds is cut, with a word.
TEST_F(Shell, TheTitleKeepsItsKeywordAndACutIsSaid) {
  Open();
  kit::WDialogLoad(pg::Dlg_Main);
  sh::Show_Document();
  kit::WDialogPutString(pg::Id_Title, "A new title");
  sc::Start({});
  sh::File_Command(pg::Cmd_Save);
  EXPECT_EQ(First_Line(dir_ / "pbso4.pcr"), "COMM A new title");
  EXPECT_TRUE(Boxes().empty());
  const std::string long_title = "COMM " + std::string(295, 'x');
  kit::WDialogPutString(pg::Id_Title, long_title);
  sh::File_Command(pg::Cmd_Save);
  EXPECT_EQ(First_Line(dir_ / "pbso4.pcr"), long_title.substr(0, 150));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("300 characters"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("150"), std::string::npos) << boxes[0];
  kit::WDialogUnload();
}

// A weight outside the six columns the file gives it is refused with its
// range; one with more decimals than it keeps is rounded, and the user
// told; a long phase name is kept, and where it is cut is said.
TEST_F(Shell, PatternsAndPhasesRefuseOrSayWhatDoesNotFit) {
  Open();
  const float weight = qd::Pcr_Pat(1).Pattern_Weight;
  sc::Start({sc::Type(pg::Id_Weight, "-2"), sc::Press(pg::Id_OK), sc::Type(pg::Id_Weight, "123"),
             sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  sh::Edit_Patterns();
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, weight);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& box : boxes) EXPECT_NE(box.find("between 0 and 99.999"), std::string::npos) << box;
  kit::headless::Reset();
  sc::Start({sc::Type(pg::Id_Weight, "0.123456789012345"), sc::Press(pg::Id_OK)});
  sh::Edit_Patterns();
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, 0.123456789012345f);
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("three decimals: 0.123"), std::string::npos) << boxes[0];
  kit::headless::Reset();
  const std::string name(83, 'n');
  sc::Start({sc::Type(pg::Id_Phase_Name, name), sc::Press(pg::Id_OK)});
  sh::Edit_Phases();
  EXPECT_EQ(qd::Phase(1).Phase_Name, name);
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("lists its first 70"), std::string::npos) << boxes[0];
}

// A save over a file another program changed since it was read asks
// first: Cancel writes nothing, No writes over it, Yes reads it again.
TEST_F(Shell, SavingOverAFileChangedOnDiskAsksFirst) {
  const fs::path file = dir_ / "pbso4.pcr";
  struct Case {
    kit::Button answer;
    bool written;   // the edit is in the file
    bool reloaded;  // the document holds what the other program wrote
  };
  for (const Case& c : {Case{kit::Button::Cancel, false, false}, Case{kit::Button::No, true, false},
                        Case{kit::Button::Yes, false, true}}) {
    fs::copy_file(root_ / "examples/pbso4/pbso4.pcr", file, fs::copy_options::overwrite_existing);
    Open();
    kit::headless::Reset();
    kit::WDialogLoad(pg::Dlg_Main);
    sh::Show_Document();
    // A run rewrote the file meanwhile.
    std::string text;
    {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text.replace(0, text.find('\n'), "COMM refined by a run");
    std::ofstream(file, std::ios::binary) << text;
    kit::WDialogPutString(pg::Id_Title, "COMM edited here");
    sc::Start({sc::Answer_Box(c.answer)});
    sh::File_Command(pg::Cmd_Save);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(First_Line(file), c.written ? "COMM edited here" : "COMM refined by a run");
    EXPECT_EQ(qd::Pcr.Pcr_Title, c.reloaded ? "COMM refined by a run" : "COMM edited here");
    EXPECT_EQ(doc::Changed_On_Disk(), !c.written && !c.reloaded);
    sc::Stop();
    kit::WDialogUnload();
  }
}

// New, a first pattern with its data file and a first phase, in either
// order: the file written names them, with the phase's defaults, space
// group and cell, and reads back.
TEST_F(Shell, NewBuildsAFileFromAFirstPatternAndPhase) {
  for (const bool phase_first : {false, true}) {
    SCOPED_TRACE(phase_first ? "the phase first" : "the pattern first");
    kit::headless::Reset();
    doc::New_Document();
    const auto add_phase = [] {
      sc::Start({sc::Press(pg::Id_Add), sc::Type(pg::Id_Phase_Name, "PbSO4"), sc::Press(pg::Id_OK)});
      sh::Edit_Phases();
    };
    if (phase_first) add_phase();
    sc::Start({sc::Press(pg::Id_Add), sc::Type(pg::Id_Data_File, "neutron.dat"), sc::Press(pg::Id_OK)});
    sh::Edit_Patterns();
    if (!phase_first) add_phase();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(qd::Dim.NPATT, 1);
    ASSERT_EQ(qd::Pcr.NPHASE, 1);
    EXPECT_EQ(qd::Pcr.File_Names[1], "neutron");
    EXPECT_EQ(qd::Phase_Pat(1, 1).Contrib, 1);
    EXPECT_EQ(qd::Phase(1).Spg_Symbol, "P 1");
    std::string error;
    ASSERT_TRUE(doc::Save_Document((dir_ / "new.pcr").string(), error)) << error;
    std::ifstream in(dir_ / "new.pcr");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\nneutron.dat"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPbSO4"), std::string::npos) << text;
    ASSERT_TRUE(doc::Open_Document((dir_ / "new.pcr").string(), error)) << error;
    EXPECT_EQ(qd::Dim.NPATT, 1);
    EXPECT_EQ(qd::Pcr.NPHASE, 1);
    EXPECT_FLOAT_EQ(qd::Phase_Pat(1, 1).Cell_Constants[3], 90.0f);
  }
}

}  // namespace

namespace {

// A reduction factor the file's four columns cannot hold (the spin's end,
// 1000) is refused on OK with its range, the dialog left open; one
// outside the spin's range is not taken by the field, which keeps the
// file's factor; one that fits is taken.
TEST_F(Shell, AReductionFactorBeyondItsFieldIsRefused) {
  Open();
  const int32_t before = qd::Pcr_Pat(1).ISTEP;
  sc::Start({sc::Type(pg::Id_Reduction, "1000"), sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  sh::Edit_Refinement();
  EXPECT_EQ(qd::Pcr_Pat(1).ISTEP, before);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("between 0 and 999"), std::string::npos) << boxes[0];
  for (const char* typed : {"-3", "123456"}) {
    SCOPED_TRACE(typed);
    sc::Start({sc::Type(pg::Id_Reduction, typed), sc::Press(pg::Id_OK)});
    sh::Edit_Refinement();
    const std::vector<std::string> transcript = sc::Transcript();
    ASSERT_FALSE(transcript.empty());
    EXPECT_EQ(transcript[0].rfind("refused", 0), 0u) << transcript[0];
    EXPECT_EQ(qd::Pcr_Pat(1).ISTEP, before);
  }
  sc::Start({sc::Type(pg::Id_Reduction, "999"), sc::Press(pg::Id_OK)});
  sh::Edit_Refinement();
  EXPECT_EQ(qd::Pcr_Pat(1).ISTEP, 999);
}

}  // namespace
