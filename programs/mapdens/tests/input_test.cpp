// The Input Data dialog on the scripted view: New with every page filled
// writes a control file that densyn runs without an error, an Edit page
// shows the values read and writes them back unchanged, and the checks of
// the pages keep the dialog open.
#include <gtest/gtest.h>

#include <fstream>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/headless.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace md = mapdens::gui;
namespace ks = kit::scripted;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Setting_Of(const std::string& hm) {
  namespace sg = vdl::space_group_tables;
  if (sg::Settings_Table.empty()) sg::Set_Settings_Table();
  for (std::size_t i = 0; i < sg::Settings_Table.size(); ++i)
    if (vdl::Trimmed(sg::Settings_Table[i].HM_Symbol, vdl::Trim::Both) == hm) return static_cast<int>(i) + 1;
  return 0;
}

// The act that brings a page of the Input Data dialog to the front.
ks::Act Page(int tab) {
  const std::array<int, 8> order = {md::Tab_Files, md::Tab_Cell,        md::Tab_Group, md::Tab_Fourier,
                                    md::Tab_Atoms, md::Tab_Reflections, md::Tab_Peaks, md::Tab_Lists};
  return ks::Choose(md::Input_Tab,
                    static_cast<int>(std::find(order.begin(), order.end(), tab) - order.begin()) + 1);
}

struct Input : ::testing::Test {
  fs::path dir = pbso4_map::Folder("input", false);
  fs::path old = fs::current_path();
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&md::Mapdens_Resources());
    md::State() = md::Mapdens_State{};
    fs::current_path(dir);
  }
  void TearDown() override {
    ks::Stop();
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

// The acts of New that name the code "fresh" and type PbSO4's cell.
std::vector<ks::Act> Code_And_Cell() {
  return {Page(md::Tab_Files),
          ks::Type(md::Code_Field, "fresh"),
          Page(md::Tab_Cell),
          ks::Type(md::Cell_Fields[0], "8.4651"),
          ks::Type(md::Cell_Fields[1], "5.3883"),
          ks::Type(md::Cell_Fields[2], "6.9472"),
          ks::Type(md::Cell_Fields[3], "90"),
          ks::Type(md::Cell_Fields[4], "90"),
          ks::Type(md::Cell_Fields[5], "90")};
}

TEST_F(Input, NewWritesAControlFileThatDensynRuns) {
  const int pnma = Setting_Of("P N M A");
  ASSERT_GT(pnma, 0) << "P N M A among the settings";
  std::vector<ks::Act> acts = {ks::Type(md::Title_Field, "PbSO4 from the dialog")};
  const std::vector<ks::Act> cell = Code_And_Cell();
  acts.insert(acts.end(), cell.begin(), cell.end());
  acts.insert(acts.end(), {
                              Page(md::Tab_Group),
                              ks::Tick(md::Group_By_HM),
                              ks::Choose(md::Group_HM_List, pnma),
                              Page(md::Tab_Atoms),
                              ks::Tick(md::Atoms_List),
                              ks::Type(md::Atom_Count, "2"),
                              ks::Type_Cell(md::Atom_Grid, 1, 1, "Pb"),
                              ks::Type_Cell(md::Atom_Grid, 2, 1, "0.1876"),
                              ks::Type_Cell(md::Atom_Grid, 3, 1, "0.25"),
                              ks::Type_Cell(md::Atom_Grid, 4, 1, "0.1674"),
                              ks::Type_Cell(md::Atom_Grid, 5, 1, "1"),
                              ks::Type_Cell(md::Atom_Grid, 6, 1, "1.2"),
                              ks::Type_Cell(md::Atom_Grid, 1, 2, "S"),
                              ks::Type_Cell(md::Atom_Grid, 2, 2, "0.065"),
                              ks::Type_Cell(md::Atom_Grid, 3, 2, "0.25"),
                              ks::Type_Cell(md::Atom_Grid, 4, 2, "0.6834"),
                              ks::Type_Cell(md::Atom_Grid, 5, 2, "1"),
                              ks::Type_Cell(md::Atom_Grid, 6, 2, "0.5"),
                              Page(md::Tab_Reflections),
                              ks::Type(md::Refl_File_Field, "pbso4.fou"),
                              ks::Type(md::Column_Fields[5], "0"),
                              ks::Type(md::Column_Fields[6], "6"),
                              Page(md::Tab_Peaks),
                              ks::Tick(md::Peaks_Check),
                              ks::Type(md::Peaks_Count, "5"),
                              Page(md::Tab_Lists),
                              ks::Tick(md::List_Geometry_Check),
                              ks::Type(md::List_Fields[0], "0.6"),
                              ks::Type(md::List_Fields[1], "2.6"),
                              ks::Press(1),
                          });
  ks::Start(acts);
  ASSERT_TRUE(md::New_Control_File());
  auto& s = md::State();
  EXPECT_EQ(s.control_file, "fresh.inp");
  EXPECT_EQ(s.control.SpG_Symbol, "P N M A");
  EXPECT_EQ(s.control.Atoms.N_Atoms, 2);
  const std::string written = Read("fresh.inp");
  EXPECT_NE(written.find("Spgr P N M A"), std::string::npos) << written;
  EXPECT_NE(written.find("Scan      5"), std::string::npos) << written;
  // The columns typed after the reflection file's name: those of the file.
  EXPECT_NE(written.find(" Form h k l fo fc ph\n"), std::string::npos) << written;
  ASSERT_EQ(pbso4_map::Spawn_In(dir, {DENSYN_PATH, "fresh"}), 0) << written << Read("fresh.fout");
  EXPECT_TRUE(fs::exists("fresh.bin"));

  // Read back, every page shown with its values and confirmed: the same file.
  ASSERT_TRUE(md::Open_File("fresh.inp"));
  ks::Start({ks::Press(1)});
  ASSERT_TRUE(md::Input_Data_Dialog(md::Tab_Atoms));
  EXPECT_TRUE(s.modified);
  EXPECT_EQ(s.control.Title, "PbSO4 from the dialog");  // the title is shown, not blanked
  std::string message;
  ASSERT_TRUE(maps::map_files::Write_Control_File(s.control, "again.inp", 21, message)) << message;
  EXPECT_EQ(Read("again.inp"), written);
}

TEST_F(Input, ChecksKeepTheDialogOpen) {
  // New, OK at once: no code name; then a code and a cell but no group.
  ks::Start({ks::Press(1), ks::Answer_Box(kit::Button::OK), Page(md::Tab_Files),
             ks::Type(md::Code_Field, "x"), Page(md::Tab_Cell), ks::Type(md::Cell_Fields[0], "5"),
             ks::Type(md::Cell_Fields[1], "5"), ks::Type(md::Cell_Fields[2], "5"),
             ks::Type(md::Cell_Fields[3], "90"), ks::Type(md::Cell_Fields[4], "90"),
             ks::Type(md::Cell_Fields[5], "90"), ks::Press(1), ks::Answer_Box(kit::Button::OK),
             ks::Press(2)});
  EXPECT_FALSE(md::Input_Data_Dialog(0));
  EXPECT_TRUE(md::State().cancelled);
  std::vector<std::string> boxes;
  for (const auto& line : ks::Transcript())
    if (line.rfind("box", 0) == 0) boxes.push_back(line);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(md::State().code_name, "x");  // the pages before the failing one are stored
}

// The columns of the reflections are those of the file named, however it
// was named: open once a name is typed, and refused (the dialog left open,
// no control file written) when the file's reflections hold fewer numbers
// than they read or when no Form line can name them; PbSO4's file holds
// h k l Fo Fc Ph.
TEST_F(Input, TheColumnsAreThoseOfTheReflectionFile) {
  struct Columns {
    const char* name;
    std::vector<std::pair<std::size_t, const char*>> typed;  // column field, value
    const char* box;                                         // "" when written
  };
  const std::vector<Columns> cases = {
      {"the start columns",
       {},
       "pbso4.fou, line 2: the reflection holds 6 numbers, and the columns of the "
       "reflections (Form h k l fo fc si ph) read ph from number 7"},
      {"the file's columns", {{5, "0"}, {6, "6"}}, ""},
      {"a column past the file", {{5, "0"}, {6, "6"}, {7, "7"}}, "read a from number 7"},
      {"a column left out", {{5, "0"}, {6, "7"}}, "No value is read from column 6"},
      {"two values of a column", {{5, "0"}, {6, "5"}}, "\"Fc\" and \"Ph\" are all column 5"},
      {"no index", {{0, "0"}, {5, "0"}}, "The column of \"h\" is 0"},
  };
  for (const Columns& k : cases) {
    SCOPED_TRACE(k.name);
    kit::headless::Reset();
    md::State() = md::Mapdens_State{};
    fs::remove("fresh.inp");
    std::vector<ks::Act> acts = Code_And_Cell();
    acts.insert(acts.end(),
                {Page(md::Tab_Group), ks::Tick(md::Group_By_Number), ks::Type(md::Group_Number, "62"),
                 Page(md::Tab_Reflections), ks::Type(md::Refl_File_Field, "pbso4.fou")});
    for (const auto& [field, value] : k.typed) acts.push_back(ks::Type(md::Column_Fields[field], value));
    acts.push_back(ks::Press(1));
    if (*k.box != 0) acts.insert(acts.end(), {ks::Answer_Box(kit::Button::OK), ks::Press(2)});
    ks::Start(acts);
    const bool written = md::New_Control_File();
    ks::Stop();
    std::vector<std::string> boxes;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
    if (*k.box == 0) {
      EXPECT_TRUE(written) << (boxes.empty() ? "" : boxes[0]);
      EXPECT_NE(Read("fresh.inp").find(" Form h k l fo fc ph\n"), std::string::npos) << Read("fresh.inp");
      continue;
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists("fresh.inp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(k.box), std::string::npos) << boxes[0];
  }
  // A control file without a Form line (densyn reads its layout then): OK
  // keeps it without one.
  kit::headless::Reset();
  md::State() = md::Mapdens_State{};
  std::ofstream("noform.inp")
      << "Title PbSO4\nCell 8.4651 5.3883 6.9472 90 90 90\nSpgr P n m a\nFourier fobs\n"
         "File fou pbso4.fou\nEnd\n";
  ASSERT_TRUE(md::Open_File("noform.inp"));
  ks::Start({ks::Press(1)});
  EXPECT_TRUE(md::Input_Data_Dialog(md::Tab_Reflections));
  for (const std::string& line : maps::map_files::Control_File_Lines(md::State().control))
    EXPECT_EQ(line.find("Form"), std::string::npos) << line;
}

}  // namespace

namespace {

// Every number of the Input Data dialog as a user may type it: each real
// field and cell of the PbSO4 job written with a decimal comma, as a word,
// "?", nan or infinity keeps the dialog open with a box naming the field
// (by its caption, a cell by its column and row), and no control file is
// written; with a plus sign the control file of the value.
TEST_F(Input, EveryNumberOfTheDialogIsReadAsTyped) {
  const int pnma = Setting_Of("P N M A");
  ASSERT_GT(pnma, 0);
  struct Number {
    std::string name;  // as the box names it
    int field = 0, column = 0, row = 0;
    std::string value;
  };
  const std::vector<Number> numbers = {{"\"a\"", md::Cell_Fields[0], 0, 0, "8.4651"},
                                       {"\"b\"", md::Cell_Fields[1], 0, 0, "5.3883"},
                                       {"\"c\"", md::Cell_Fields[2], 0, 0, "6.9472"},
                                       {"\"alpha\"", md::Cell_Fields[3], 0, 0, "90"},
                                       {"\"beta\"", md::Cell_Fields[4], 0, 0, "90"},
                                       {"\"gamma\"", md::Cell_Fields[5], 0, 0, "90"},
                                       {"\"x/a\" of row 1", md::Atom_Grid, 2, 1, "0.1876"},
                                       {"\"y/b\" of row 1", md::Atom_Grid, 3, 1, "0.25"},
                                       {"\"z/c\" of row 1", md::Atom_Grid, 4, 1, "0.1674"},
                                       {"\"Occ\" of row 1", md::Atom_Grid, 5, 1, "1"},
                                       {"\"B\" of row 1", md::Atom_Grid, 6, 1, "1.2"},
                                       {"\"B\" of row 2", md::Atom_Grid, 6, 2, "0.5"},
                                       {"\"d min (A)\"", md::List_Fields[0], 0, 0, "0.6"},
                                       {"\"d max (A)\"", md::List_Fields[1], 0, 0, "2.6"}};
  // The acts of New with the number k (none for k past the list) typed as value.
  const auto acts = [&](std::size_t k, const std::string& value) {
    const auto type = [&](std::size_t i) {
      const Number& n = numbers[i];
      const std::string& v = i == k ? value : n.value;
      return n.column > 0 ? ks::Type_Cell(n.field, n.column, n.row, v) : ks::Type(n.field, v);
    };
    std::vector<ks::Act> a = {ks::Type(md::Title_Field, "PbSO4"), Page(md::Tab_Files),
                              ks::Type(md::Code_Field, "fresh"), Page(md::Tab_Cell)};
    for (std::size_t i = 0; i < 6; ++i) a.push_back(type(i));
    a.insert(a.end(), {Page(md::Tab_Group), ks::Tick(md::Group_By_HM), ks::Choose(md::Group_HM_List, pnma),
                       Page(md::Tab_Atoms), ks::Tick(md::Atoms_List), ks::Type(md::Atom_Count, "2"),
                       ks::Type_Cell(md::Atom_Grid, 1, 1, "Pb"), ks::Type_Cell(md::Atom_Grid, 1, 2, "S")});
    for (std::size_t i = 6; i < 12; ++i) a.push_back(type(i));
    for (int col = 2; col <= 5; ++col) a.push_back(ks::Type_Cell(md::Atom_Grid, col, 2, "0.25"));
    a.insert(a.end(), {Page(md::Tab_Reflections), ks::Type(md::Refl_File_Field, "pbso4.fou"),
                       ks::Type(md::Column_Fields[5], "0"), ks::Type(md::Column_Fields[6], "6"),
                       Page(md::Tab_Lists), ks::Tick(md::List_Geometry_Check)});
    for (std::size_t i = 12; i < numbers.size(); ++i) a.push_back(type(i));
    a.push_back(ks::Press(1));
    return a;
  };
  const auto run = [&](std::size_t k, const std::string& value, std::vector<std::string>& boxes) {
    kit::headless::Reset();
    md::State() = md::Mapdens_State{};
    fs::remove("fresh.inp");
    ks::Start(acts(k, value));
    const bool written = md::New_Control_File();
    ks::Stop();
    boxes.clear();
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
    return written ? Read("fresh.inp") : std::string();
  };
  std::vector<std::string> boxes;
  const std::string clean = run(numbers.size(), "", boxes);
  ASSERT_FALSE(clean.empty()) << (boxes.empty() ? "" : boxes[0]);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE(numbers[k].name + " typed " + bad);
      EXPECT_EQ(run(k, bad, boxes), "");
      ASSERT_FALSE(boxes.empty());
      EXPECT_NE(boxes[0].find(numbers[k].name + " holds '" + bad + "', which is not a number"),
                std::string::npos)
          << boxes[0];
      EXPECT_FALSE(fs::exists("fresh.inp"));
    }
    SCOPED_TRACE(numbers[k].name + " with a plus sign");
    EXPECT_EQ(run(k, "+" + numbers[k].value, boxes), clean);
  }
}

// A control file that stops the reading part way (a value that is no
// number, a malformed atom line) is refused with its line, never shown as
// loaded: an edit saved from it would lose what comes after.
TEST_F(Input, AControlFileReadOnlyInPartIsNotLoaded) {
  for (const std::string bad : {"Cell 8,4820 5,3973 6,9597 90 90 90", "Atom Pb abc 0.25 0.1669",
                                "Atom 1 0.1 0.25 0.1669", "Grid 1 2"}) {
    SCOPED_TRACE(bad);
    kit::headless::Reset();
    md::State() = md::Mapdens_State{};
    std::ofstream("part.inp") << "Title PbSO4\n" << bad << "\nSpgr P n m a\nFile fou pbso4.fou\nEnd\n";
    EXPECT_FALSE(md::Open_File("part.inp"));
    std::vector<std::string> boxes;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("part.inp: line 2: ", 0), 0u) << boxes[0];
    EXPECT_TRUE(md::State().error_flag);
  }
}

}  // namespace
