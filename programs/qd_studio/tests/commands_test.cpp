// The viewer's commands and dialogs on the scripted view: files saved,
// closed and read again, the editor and listing windows, the display
// switches, help, and the settings and list dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/await.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "qd_studio/gui/gl_draw.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/draw.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/vectors.hpp"
#include "viewer/scene/view.hpp"
#include "viewer/scene/write.hpp"

namespace gui = qd_studio::gui;
namespace vs = viewer::scene;
namespace fs = std::filesystem;

namespace {

const std::string Data = QS_TEST_DATA;
// The file of the MnO moments that qd2k writes.
const std::string Mno_File = QS_SOURCE_DIR "/viewer/scene/tests/data/mno2.qst";

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qs_studio_commands_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name)) << text;
    return Path(name);
  }
  // Runs the viewer on file with the script; the log of the windowless
  // backend stays readable afterwards.
  void Run(const std::string& file, const std::string& script, int status = 0) {
    kit::headless::Reset();
    kit::qt::View_Start o;
    o.arguments = {file};
    o.script = Write("script.txt", script);
    o.scripted = true;
    vs::View() = vs::View_State{};
    ASSERT_EQ(kit::qt::Run_View(gui::Windowed_Program, o), status);
  }
  static std::vector<kit::headless::Call> Calls(kit::headless::Call_Kind kind) {
    std::vector<kit::headless::Call> out;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  static std::string Field(int dialog, int field) {
    std::string text;
    kit::WDialogSelect(dialog);
    kit::WDialogGetString(field, text);
    return text;
  }
  fs::path dir;
};

std::string Text_Of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string Scene_Text =
    "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM H1 H 0.5 0.5 0.5\nATOM O1 O 0.3 0.2 0.3\n"
    "CONN Fe O 0.5 1.5\n";

TEST_F(Commands, SaveAsWritesTheSceneAndSaveWritesItAgain) {
  const std::string file = Write("scene.qst", Scene_Text);
  const std::string other = Path("other.qst");
  // Save as a new name, then Save (the toolbar's) writes there.
  Run(file, "menu 40005\nfile " + other + "\nmenu 40106\nmenu 40119\n");
  const std::string saved = Text_Of(other);
  EXPECT_NE(saved.find("ATOM Fe1       Fe  0.10000  0.20000  0.30000 RADIUS 0.750 NODISPLAY"),
            std::string::npos)
      << saved;
  EXPECT_EQ(Text_Of(file), Scene_Text);
  EXPECT_EQ(Field(gui::Main_Dialog, gui::Status_Line), other);
  // A cancelled Save as writes nothing.
  Run(file, "menu 40005\nfile\n");
  EXPECT_EQ(Text_Of(file), Scene_Text);
}

TEST_F(Commands, SaveOfAStructureFileIsASaveAsOfItsQstName) {
  const std::string vdf = Write("structure.vdf", "Cell 5 5 5 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0.1 0.2 0.3\n");
  const std::string before = Text_Of(vdf);
  Run(vdf, "menu 40004\nfile " + Path("structure.qst") + "\n");
  EXPECT_EQ(Text_Of(vdf), before);
  EXPECT_NE(Text_Of(Path("structure.qst")).find("ATOM Fe1"), std::string::npos);
  // Through the Save as dialog.
  const std::vector<std::string>& t = kit::scripted::Transcript();
  EXPECT_NE(std::find(t.begin(), t.end(), "file \"Save QdStudio files\": \"" + Path("structure.qst") + "\""),
            t.end());
}

TEST_F(Commands, CloseAsksEmptiesTheSceneAndReloadReadsTheFileAgain) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40006\nbox no\n");
  EXPECT_TRUE(vs::Atoms().empty());
  EXPECT_TRUE(vs::Bonds().empty());
  ASSERT_NE(vs::Scene_Cell_Frame(), nullptr);  // the cell stays
  const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Save");
  EXPECT_EQ(boxes[0].text, "Do you want to save the changes ?");
  EXPECT_EQ(Text_Of(file), Scene_Text);
  // Yes saves first; Reload then reads what was saved.
  Run(file, "menu 40106\nmenu 40006\nbox yes\nmenu 40118\n");
  ASSERT_EQ(vs::Atoms().size(), 3u);
  EXPECT_TRUE(vs::Atoms()[0].hidden);
  EXPECT_EQ(vs::Bonds().size(), 1u);
  // Without a file, Close asks nothing.
  Run("", "menu 40006\nmenu 40118\nmenu 40121\n");
  EXPECT_TRUE(Calls(kit::headless::Call_Kind::Message_Box).empty());
  EXPECT_TRUE(Calls(kit::headless::Call_Kind::Open_Child).empty());
}

TEST_F(Commands, EditOpensOneEditorAndSaveIsRefusedWhileItIsOpen) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40121\nmenu 40121\nmenu 40004\nbox ok\n");
  const auto opened = Calls(kit::headless::Call_Kind::Open_Child);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].title, "Edition of file: " + file);
  const auto edits = Calls(kit::headless::Call_Kind::Edit_File);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].text, file);
  EXPECT_EQ(edits[0].window, opened[0].window);
  const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, " The file is being edited! Please close the file before saving!");
  EXPECT_EQ(Text_Of(file), Scene_Text);
}

// What the editor saves Reload shows: a line typed in Edit's window and
// saved there (the file's lines as read, then the line), the window closed,
// Reload reads it and Save writes the scene again; a window closed with
// edits no save wrote asks first, and No leaves the file as it was.
TEST_F(Commands, ReloadShowsWhatTheEditorSaved) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40121\nedit ATOM Cu1 Cu 0.7 0.7 0.7\nedit-save\nedit-close\nmenu 40118\n");
  EXPECT_EQ(Text_Of(file), Scene_Text + "ATOM Cu1 Cu 0.7 0.7 0.7\n");
  ASSERT_EQ(vs::Atoms().size(), 4u);
  EXPECT_EQ(vs::Atoms()[3].label, "Cu1");
  EXPECT_TRUE(Calls(kit::headless::Call_Kind::Message_Box).empty());

  Write("scene.qst", Scene_Text);
  Run(file, "menu 40121\nedit ATOM Cu1 Cu 0.7 0.7 0.7\nedit-close\nbox no\nmenu 40118\n");
  EXPECT_EQ(Text_Of(file).find("Cu1"), std::string::npos);
  const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The file " + file + " has edits that are not saved.\nSave them before the window closes?");
  EXPECT_EQ(vs::Atoms().size(), 3u);
}

// qd2k's file of the MnO moments: the window opens with its file and
// display toolbars, every magnetic atom draws an arrow at each of its
// copies in the box (the file as written, turned by ROTAX, and its block
// written as a structure file's MAG_STRUCTURE block alike), and the display
// toolbar's Hide moments and Display moments take them off the picture and
// put them back.
TEST_F(Commands, TheMomentsOfTheRefinementsFileAreDrawnWithTheToolbars) {
  std::ifstream in(Mno_File);
  std::string written, block;
  for (std::string line; std::getline(in, line);) {
    written += line + "\n";
    block += (line == "{" ? "MAG_STRUCTURE" : line == "}" ? "END_MAG_STRUCTURE" : line) + "\n";
  }
  ASSERT_NE(block, written);
  struct Case {
    const char* what;
    std::string text;
    bool turned;
  };
  for (const Case& c : {Case{"as written", written, false}, Case{"ROTAX", written + "ROTAX 60 1 0 0\n", true},
                        Case{"MAG_STRUCTURE", block, false}}) {
    SCOPED_TRACE(c.what);
    const std::string file = Write("mno2.qst", c.text);
    vs::Reset_Recorder();
    Run(file, "menu 40114\n");
    EXPECT_EQ(kit::Toolbar_In(1), gui::File_Toolbar);
    EXPECT_EQ(kit::Toolbar_In(2), gui::Display_Toolbar);
    ASSERT_EQ(vs::Mag_Atoms().size(), 8u);
    EXPECT_EQ(vs::Recorder_Faults(), 0);
    for (const vs::Scene_Mag_Atom& atom : vs::Mag_Atoms()) {
      EXPECT_TRUE(atom.hidden);
      int arrows = 0;
      for (const vs::Recorded& r : vs::Recorded_Calls(atom.gl_list))
        arrows += r.op == vs::Op::Call_List && r.v[0] == static_cast<double>(vs::Moment_Arrow_List());
      EXPECT_EQ(arrows, static_cast<int>(vs::Moment_Copies(atom).size())) << atom.label;
      EXPECT_GT(arrows, 0);
    }
    const vs::Quat identity{1, 0, 0, 0}, turned = vs::Axis_Angle_Quaternion(60, {1, 0, 0});
    EXPECT_EQ(vs::View().quaternion, c.turned ? turned : identity);
    Run(file, "menu 40114\nmenu 40113\n");
    for (const vs::Scene_Mag_Atom& atom : vs::Mag_Atoms()) EXPECT_FALSE(atom.hidden);
  }
}

// The moment listing, in a window of its own, holds the moments as listed;
// its file is in the run's folder of the temporary folder and goes at the
// end. Magnetic atoms
// says where the atoms come from.
TEST_F(Commands, TheMomentListingIsShownFromAFileOfItsOwn) {
  const std::string cwd_file = "temp.dat";
  const bool had = fs::exists(cwd_file);
  Run(Mno_File, "menu 40017\nmenu 40020\n");
  const auto opened = Calls(kit::headless::Call_Kind::Open_Child);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].title, "Qd-Studio Magnetic list");
  EXPECT_EQ(fs::exists(cwd_file), had);  // nothing written into the working folder
  const auto edits = Calls(kit::headless::Call_Kind::Edit_File);
  ASSERT_EQ(edits.size(), 1u);
  // In the run's own folder of the temporary folder, which a later run
  // removes should this one be killed.
  const fs::path folder = fs::path(edits[0].text).parent_path();
  EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(folder.filename().string().rfind(
                ".qd_studio-" + std::to_string(::getpid()) + std::string(os::Work_Folder_Mark) + ".", 0),
            0u)
      << folder;
  EXPECT_EQ(edits[0].flags[1], 1);   // view only
  EXPECT_FALSE(fs::exists(folder));  // removed at the end
  std::string listing;
  for (const std::string& line : vs::Moment_Listing()) listing += line + "\r\n";
  EXPECT_NE(listing.find("Atom : Mn8"), std::string::npos);
  EXPECT_EQ(kit::headless::Window_Text(opened[0].window), listing);
  const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Magnetic atoms");
  EXPECT_EQ(boxes[0].text.rfind("8 magnetic atoms: they are the MATOM and SKP lines of " + Mno_File, 0), 0u)
      << boxes[0].text;
}

// Without a temporary folder that can be used (TMPDIR a file) the listing
// is not shown: the box says why, and a script's run ends with status 1.
TEST_F(Commands, AMomentListingWithoutAWorkFolderSaysWhy) {
  const std::string not_a_folder = Write("not a folder", "x\n");
  const char* kept = std::getenv("TMPDIR");
  const std::string old_tmp = kept ? kept : "";
  ::setenv("TMPDIR", not_a_folder.c_str(), 1);
  Run(Mno_File, "menu 40017\nbox ok\nmenu 40020\n", 1);
  if (kept)
    ::setenv("TMPDIR", old_tmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_TRUE(Calls(kit::headless::Call_Kind::Open_Child).empty());
  const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text,
            "The magnetic moments could not be listed: no work folder can be made: the temporary folder " +
                not_a_folder + " (TMPDIR) cannot be used: it is no folder");
}

TEST_F(Commands, DisplaySwitchesAndColours) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40111\nmenu 40109\nmenu 40108\ncolour 16711680\nmenu 40101\ncolour 255\nmenu 40103\n");
  EXPECT_TRUE(vs::Atoms()[1].hidden);  // H1
  EXPECT_FALSE(vs::Atoms()[0].hidden);
  EXPECT_TRUE(vs::Bonds()[0].hidden);
  EXPECT_EQ(vs::View().clear, (vs::Rgba{0.99609375f, 0, 0, 1}));
  EXPECT_EQ(vs::Scene_Cell_Frame()->edge_colour, (vs::Rgba{0, 0, 0.99609375f, 1}));
  EXPECT_TRUE(vs::Scene_Cell_Frame()->hidden);
  Run(file, "menu 40102\nmenu 40108\ncolour -1\n");
  EXPECT_TRUE(vs::Scene_Cell_Frame()->multiple);
  EXPECT_EQ(vs::View().clear, (vs::Rgba{0.9f, 0.9f, 0.9f, 1}));
  // Polyhedra have no dialog: their item is greyed.
  EXPECT_EQ(kit::WMenuGetState(gui::Polyhedra_Command, kit::Item_Enabled), 0);
}

TEST_F(Commands, HelpOpensThePageOfTheSuiteFolder) {
  fs::create_directories(dir / "suite" / "Html");
  std::ofstream(dir / "suite" / "Html" / "qdstudio.html") << "<html></html>\n";
  fs::create_directories(dir / "bin");
  const std::string stub = (dir / "bin" / "xdg-open").string();
  const std::string record = Path("opened.txt");
  // Written aside and renamed: the test sees the record whole or not at all.
  std::ofstream(stub) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + record + ".part'\nmv '" + record +
                             ".part' '" + record + "'\n";
  fs::permissions(stub, fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  ::setenv("QUANDREL", (dir / "suite").string().c_str(), 1);
  Run("", "menu 40024\n");
  EXPECT_TRUE(kit::testing::Await_File(record)) << "never written: " << record;
  EXPECT_EQ(Text_Of(record), "1|" + (dir / "suite" / "Html" / "qdstudio.html").string() + "\n");
  // Without the folder, the page of the build tree the program runs from.
  fs::remove(record);
  ::setenv("QUANDREL", " ", 1);
  Run("", "menu 40024\n");
  EXPECT_TRUE(kit::testing::Await_File(record)) << "never written: " << record;
  const std::string seen = Text_Of(record);
  EXPECT_NE(seen.find("/data/Html/qdstudio.html\n"), std::string::npos) << seen;
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("QUANDREL");
}

TEST_F(Commands, ASymbolEnteredFillsTheOperatorGrid) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40013\ntype 1008 P 21/c\npress 1\n");
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 4);
  kit::WDialogSelect(gui::Symmetry_Dialog);
  EXPECT_EQ(kit::WInfoGrid(1012, kit::Grid_Rows), 4);
  std::string cell;
  kit::WGridGetCellString(1012, 1, 2, cell);
  EXPECT_EQ(cell, vs::Scene_Space_Group().Operator_Texts[1].substr(0, cell.size()));
  EXPECT_EQ(Field(gui::Symmetry_Dialog, 1061), "P 21/c");
  EXPECT_EQ(Field(gui::Symmetry_Dialog, 1057), "-P 2ybc");
  EXPECT_EQ(Field(gui::Symmetry_Dialog, 1059), "Monoclinic");
  // The atoms' multiplicities follow the group: Fe1 has 4 copies.
  EXPECT_EQ(vs::Atoms()[0].orbit.size(), 4u);
  // An empty symbol changes nothing.
  Run(file, "menu 40013\ntype 1008  \npress 1\n");
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 1);
}

TEST_F(Commands, BoxAndCellDialogsChangeTheScene) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40025\ntype 1017 2.5\nmenu 40021\ntype 1029 7\ntype 1039 120\npress 1\n");
  EXPECT_FLOAT_EQ(vs::Scene_Box()[1], 2.5f);
  EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->lengths[0], 7.0f);
  EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->angles[2], 120.0f);
}

// A number field whose text is not wholly a number changes nothing: the
// status line names the value refused, never a 0 or -999 in its place; a
// plus sign and a D exponent read as numbers.
TEST_F(Commands, AFieldThatIsNoNumberIsRefusedByName) {
  const std::string file = Write("scene.qst", Scene_Text);
  for (const char* bad : {"2,5", "abc", "?", "nan", "-inf"}) {
    SCOPED_TRACE(bad);
    Run(file, std::string("menu 40025\ntype 1017 ") + bad + "\nmenu 40021\ntype 1029 " + bad +
                  "\npress 1\nmenu 40015\nchoose 1069 4\ntype 1080 Co9\ntype 1082 " + bad +
                  "\npress 1070\nmenu 40012\ntype 1117 " + bad + "\npress 1120\n");
    EXPECT_FLOAT_EQ(vs::Scene_Box()[1], 1.15f);
    EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->lengths[0], 5.0f);
    EXPECT_EQ(vs::Atoms().size(), 3u);
    EXPECT_FALSE(vs::Scene_Mag_Setup() && !vs::Scene_Mag_Setup()->k_vectors.empty());
    EXPECT_EQ(Field(gui::Main_Dialog, gui::Status_Line),
              std::string("propagation vector refused: '") + bad + "' is not a number");
  }
  Run(file, "menu 40025\ntype 1017 +2.5\nmenu 40021\ntype 1029 7D0\npress 1\n");
  EXPECT_FLOAT_EQ(vs::Scene_Box()[1], 2.5f);
  EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->lengths[0], 7.0f);
}

TEST_F(Commands, TheAtomEditorAddsMovesAndDeletesAtoms) {
  const std::string file = Write("scene.qst", Scene_Text);
  // A new atom from the placeholder (item 4), then atom 1 moved, then
  // atom 2 deleted.
  Run(file,
      "menu 40015\nchoose 1069 4\ntype 1080 Co9\ntype 1081 Co\ntype 1082 0.25\ntype 1083 0.5\ntype 1084 0.75\n"
      "press 1070\nchoose 1069 1\ntype 1082 0.4\npress 1070\nchoose 1069 2\npress 1071\n");
  ASSERT_EQ(vs::Atoms().size(), 3u);
  EXPECT_EQ(vs::Atoms()[0].label, "Fe1");
  EXPECT_NEAR(vs::Atoms()[0].xyz[0], 0.4f, 1e-6);
  EXPECT_EQ(vs::Atoms()[1].label, "O1");
  EXPECT_EQ(vs::Atoms()[2].label, "Co9");
  EXPECT_EQ(vs::Atoms()[2].xyz, (vs::V3{0.25f, 0.5f, 0.75f}));
  EXPECT_TRUE(vs::Atoms()[2].default_colour);
  // The list selects the last atom after each change.
  kit::WDialogSelect(gui::Atoms_Dialog);
  int selected = 0;
  kit::WDialogGetMenu(1069, selected);
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(Field(gui::Atom_General_Page, 1080), "Co9");
}

TEST_F(Commands, TheAtomDisplayTabAppliesAtOnce) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file, "menu 40015\nchoose 1069 1\nchoose 1072 2\ntick 1101 0\ntick 1108\nchoose 1124 45\n");
  EXPECT_TRUE(vs::Atoms()[0].hidden);
  EXPECT_FALSE(vs::Atoms()[0].default_colour);
  EXPECT_FLOAT_EQ(vs::Atoms()[0].colour[0], 0.45f);
  kit::WDialogSelect(gui::Atom_Display_Page);
  EXPECT_EQ(kit::WInfoField(1124), kit::Field_Enabled);
  Run(file, "menu 40015\nchoose 1069 1\nchoose 1072 2\ntick 1108\nchoose 1124 45\ntick 1107\n");
  EXPECT_TRUE(vs::Atoms()[0].default_colour);
  kit::WDialogSelect(gui::Atom_Display_Page);
  EXPECT_EQ(kit::WInfoField(1124), kit::Field_Disabled);
}

TEST_F(Commands, TheBondEditorMakesRulesBySpeciesOrLabel) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file,
      "menu 40016\nchoose 1139 2\ntype 1168 Fe\ntype 1169 H\ntype 1149 0.5\ntype 1150 4.0\npress 1142\n"
      "choose 1139 3\ntick 1145\ntype 1168 Fe1\ntype 1169 O1\npress 1142\nchoose 1139 1\npress 1140\n");
  ASSERT_EQ(vs::Bonds().size(), 2u);
  EXPECT_EQ(vs::Bonds()[0].name1 + "--" + vs::Bonds()[0].name2, "Fe--H");
  EXPECT_TRUE(vs::Bonds()[0].by_species);
  EXPECT_FLOAT_EQ(vs::Bonds()[0].dmax, 4.0f);
  EXPECT_EQ(vs::Bonds()[1].name1 + "--" + vs::Bonds()[1].name2, "Fe1--O1");
  EXPECT_FALSE(vs::Bonds()[1].by_species);
}

TEST_F(Commands, TheKVectorEditorAddsChangesAndDeletes) {
  const std::string file = Write("scene.qst", Scene_Text);
  Run(file,
      "menu 40012\ntype 1117 0.5\ntype 1118 0\ntype 1119 0.25\npress 1120\ntype 1117 0.1\npress 1120\n"
      "type 1117 0.2\npress 1120\nchoose 1113 2\npress 1112\nchoose 1113 1\ntype 1119 0.5\npress 1120\n");
  ASSERT_TRUE(vs::Scene_Mag_Setup());
  const auto& k = vs::Scene_Mag_Setup()->k_vectors;
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0], (vs::V3{0.5f, 0, 0.5f}));
  EXPECT_EQ(k[1], (vs::V3{0.2f, 0, 0.25f}));
  kit::WDialogSelect(gui::Magnetic_Dialog);
  int selected = 0;
  kit::WDialogGetMenu(1113, selected);
  EXPECT_EQ(selected, 3);  // the placeholder
  EXPECT_EQ(Field(gui::Magnetic_Dialog, 1117), "  0.5000");
}

TEST_F(Commands, TrackbarsShowAndSetTheLampGraphicsAndArrows) {
  const std::string file = Write("scene.qst", Scene_Text +
                                                  "{\nLATTICE I\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                                  "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  Run(file, "");
  int v = 0;
  kit::WDialogSelect(gui::Lamp_Dialog);
  kit::WDialogGetInteger(1196, v);
  EXPECT_EQ(v, 90);  // lamp red 0.9
  kit::WDialogSelect(gui::Moment_Dialog);
  kit::WDialogGetInteger(1202, v);
  EXPECT_EQ(v, 30);  // the cone's share of the arrow
  kit::WDialogSelect(gui::Magnetic_Dialog);
  kit::WDialogGetMenu(1110, v);
  EXPECT_EQ(v, 5);  // I
  Run(file,
      "menu 40026\nchoose 1196 45\nmenu 40029\nchoose 1171 12\nmenu 40014\nchoose 1202 95\nchoose 1202 96\n");
  EXPECT_EQ(vs::Graphic_Quality(), 12);
  EXPECT_DOUBLE_EQ(vs::Moment_Arrow_Shape().shaft_fraction, 0.05);
  kit::WDialogSelect(gui::Lamp_Dialog);
  kit::WDialogGetInteger(1196, v);
  EXPECT_EQ(v, 45);
  EXPECT_FLOAT_EQ(gui::Lights().colour[0], 0.45f);
  gui::Lights() = gui::Lighting{};
  vs::Set_Graphic_Quality(20);
  vs::Set_Arrow_Length(30);
}

}  // namespace

// The picture of Export Graphics is what OpenGL draws: a view without it
// writes no file and says so, and a script's run ends with status 1.
TEST_F(Commands, AnExportWithoutOpenGlSaysWhy) {
  const std::string file = Write("scene.qst", Scene_Text);
  for (const char* picture : {"new.png", "new.bmp"}) {
    SCOPED_TRACE(picture);
    Run(file, "menu 40028\nfile " + Path(picture) + "\nbox ok\n", 1);
    EXPECT_FALSE(fs::exists(Path(picture)));
    const auto boxes = Calls(kit::headless::Call_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text.rfind("The picture cannot be written to " + Path(picture) + ": this view draws no", 0),
        0u)
        << boxes[0].text;
  }
}
