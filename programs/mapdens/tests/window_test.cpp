// The map program on the scripted view: file kinds and export names, the
// commands of the map window, its dialogs and exports, the calculator run
// from the shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QWidget>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/cell/metrics.hpp"

namespace md = mapdens::gui;
namespace ks = kit::scripted;
namespace fs = std::filesystem;

namespace {

// The buttons of the map window's two toolbars are told apart: each has a
// label of its own (the initials of their captions repeat), and on a window
// each draws a picture of its own.
TEST(Map_Toolbars, EveryButtonShowsALabelOfItsOwn) {
  const kit::Resource_Table& table = md::Mapdens_Resources();
  std::set<std::string> labels;
  int buttons = 0;
  for (const kit::Toolbar_Resource& t : table.toolbars) {
    if (t.id != md::Map_Menu && t.id != md::Map_Settings_Toolbar) continue;
    ASSERT_EQ(t.labels.size(), t.commands.size()) << t.id;
    for (std::size_t i = 0; i < t.commands.size(); ++i) {
      EXPECT_EQ(t.labels[i].empty(), t.commands[i] == 0) << t.commands[i];
      if (t.commands[i] == 0) continue;
      ++buttons;
      EXPECT_LE(t.labels[i].size(), 3u) << t.labels[i];
      EXPECT_TRUE(labels.insert(t.labels[i]).second) << t.labels[i] << " repeats";
    }
  }
  EXPECT_EQ(buttons, 24);

  kit::headless::Reset();
  kit::Use_Resources(&table);
  kit::qt::Start();
  ASSERT_TRUE(kit::WindowOpen("Mapdens Program", 900, 700, md::Map_Menu));
  kit::WindowToolbar(1, md::Map_Menu);
  kit::WindowToolbar(2, md::Map_Settings_Toolbar);
  std::vector<QImage> pictures;
  for (QToolBar* bar : kit::qt::Main_Window_Widget()->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (!a->isSeparator()) pictures.push_back(a->icon().pixmap(32, 32).toImage());
  ASSERT_EQ(pictures.size(), 24u);
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << "buttons " << i + 1 << " and " << j + 1 << " look the same";
  kit::qt::Stop();
}

TEST(Names, FileKindsExportNamesAndHardcopySize) {
  const std::pair<const char*, int> kinds[] = {{"pbso4.inp", 0}, {"a.b.inp", 0},     {"x/map.BIN", 1},
                                               {"v.asc", 2},     {"bvs.map", 3},     {"a.b.i", -1},
                                               {"noext", -1},    {"../maps.d/x", -1}};
  for (const auto& [name, kind] : kinds) EXPECT_EQ(md::File_Kind_Of(name), kind) << name;
  EXPECT_EQ(md::With_Extension("map.dat", "asc"), "map.asc");
  EXPECT_EQ(md::With_Extension("map", "asc"), "map.asc");
  EXPECT_EQ(md::With_Extension("a.b.c", "asc"), "a.b.asc");
  EXPECT_EQ(md::With_Extension("dir.x/map", "ps"), "dir.x/map.ps");
  EXPECT_EQ(md::Hardcopy_Size(800, 600, 1000, 1000), (std::array<int, 2>{1000, 750}));
}

// The help page is the suite folder's, else the one the build made, never
// a page of that name planted in the working folder.
TEST(Names, HelpPageOfTheSuiteOrTheTree) {
  ::setenv("QUANDREL", "/opt/suite", 1);
  EXPECT_EQ(md::Help_File(), "/opt/suite/Html/densyn.html");
  ::unsetenv("QUANDREL");
  const fs::path here = fs::current_path(), work = fs::path(fixture::Scratch_Dir()) / "mapdens_help";
  fs::create_directories(work / "data" / "Html");
  std::ofstream(work / "data" / "Html" / "densyn.html") << "planted\n";
  fs::current_path(work);
  const std::string page = md::Help_File();
  fs::current_path(here);
  EXPECT_EQ(fs::path(page).filename(), "densyn.html");
  EXPECT_TRUE(fs::path(page).is_absolute()) << page;
  EXPECT_TRUE(fs::is_regular_file(page)) << page;
  EXPECT_NE(fs::weakly_canonical(page), fs::weakly_canonical(work / "data" / "Html" / "densyn.html"));
  fs::remove_all(work);
}

struct Map_Window : ::testing::Test {
  static inline fs::path dir;
  fs::path old = fs::current_path();
  static void SetUpTestSuite() { dir = pbso4_map::Folder("window", true); }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    ASSERT_FALSE(dir.empty()) << "densyn did not make the map";
    kit::headless::Reset();
    kit::Use_Resources(&md::Mapdens_Resources());
    md::State() = md::Mapdens_State{};
    ASSERT_TRUE(md::Open_File((dir / "pbso4.bin").string()));
    kit::WindowOpen("test", 900, 720, md::Map_Menu);
  }
  void TearDown() override {
    ks::Stop();
    fs::current_path(old);
  }
  // Runs the map window on the acts (the exit appended).
  void Run(std::vector<ks::Act> acts) {
    acts.push_back(ks::Menu(md::Cmd_Map_Exit));
    ks::Start(std::move(acts));
    md::Run_Map_Window();
  }
};

TEST_F(Map_Window, OpenedInTheMapsFolder) {
  EXPECT_EQ(fs::current_path(), fs::canonical(dir));
  EXPECT_EQ(md::State().code_name, "pbso4");
  EXPECT_EQ(md::State().map.Grid.Grid_Dims, (std::array<int32_t, 3>{64, 32, 32}));
}

TEST_F(Map_Window, AxisAndLayerCommands) {
  Run({ks::Menu(md::Cmd_Axis), ks::Menu(md::Cmd_Axis), ks::Menu(md::Cmd_Axis), ks::Menu(md::Cmd_Layer_Down)});
  const auto& v = md::State().view;
  EXPECT_EQ(v.View_Axis, 1);  // 3 steps from 1 come back to 1
  // Two toolbars; the perspective button is never offered.
  EXPECT_EQ(kit::Toolbar_In(1), md::Map_Menu);
  EXPECT_EQ(kit::Toolbar_In(2), md::Map_Settings_Toolbar);
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Perspective, kit::Item_Enabled), 0);
  EXPECT_EQ(v.Layer_Index[2], 1);
  std::vector<ks::Act> up(40, ks::Menu(md::Cmd_Layer_Up));
  Run(up);
  EXPECT_EQ(md::State().view.Layer_Index[2], 33);  // divisions + 1
}

TEST_F(Map_Window, PlaneModeStepsAndAnimation) {
  Run({ks::Menu(md::Cmd_Plane), ks::Type(md::Plane_P1, "0 0 0"), ks::Type(md::Plane_P2, "1 0 1"),
       ks::Type(md::Plane_P3, "0 1 0"), ks::Press(1)});
  auto& v = md::State().view;
  ASSERT_TRUE(v.Plane_Mode);
  const float offset = v.Plane_Offset;
  const int pictures = md::State().pictures;
  v.Legends_On = true;
  Run({ks::Menu(md::Cmd_Layer_Up), ks::Menu(md::Cmd_Layer_Up), ks::Menu(md::Cmd_Layer_Down)});
  EXPECT_NEAR(v.Plane_Offset, offset + 0.1f, 1e-5);
  EXPECT_EQ(v.Layer_Index, (std::array<int32_t, 3>{1, 1, 1}));
  const int before = md::State().pictures;
  Run({ks::Menu(md::Cmd_Animate)});
  EXPECT_EQ(md::State().pictures - before, 1 + 21);  // the opening picture, then 21
  EXPECT_NEAR(v.Plane_Offset, offset + 0.1f, 1e-5);
  EXPECT_FALSE(v.Legends_On);
  EXPECT_GT(before, pictures);
  // Points in the plane z = 0 need no plane.
  Run({ks::Menu(md::Cmd_Plane), ks::Type(md::Plane_P1, "0 0 0"), ks::Type(md::Plane_P2, "1 0 0"),
       ks::Type(md::Plane_P3, "0 1 0"), ks::Press(1), ks::Answer_Box(kit::Button::OK)});
  EXPECT_NE(std::find(ks::Transcript().begin(), ks::Transcript().end(), "box \"Information\": OK"),
            ks::Transcript().end());
}

// A point of the plane is three numbers read wholly: a field that holds
// fewer, more or a value that is no number is said in a box and no plane is
// made, never one through a point taken as the origin.
TEST_F(Map_Window, PlanePointsThatDoNotReadAreSaid) {
  for (const char* p2 : {"1 0", "1 0 1 2", "1 0 abc", "1,5 0 1", "1e-400 0 1", "1 0 1x", ""}) {
    SCOPED_TRACE(p2);
    md::State().view.Plane_Mode = false;
    Run({ks::Menu(md::Cmd_Plane), ks::Type(md::Plane_P1, "0 0 0"), ks::Type(md::Plane_P2, p2),
         ks::Type(md::Plane_P3, "0 1 0"), ks::Press(1), ks::Answer_Box(kit::Button::OK)});
    EXPECT_FALSE(md::State().view.Plane_Mode);
    const auto box = std::find_if(ks::Transcript().begin(), ks::Transcript().end(),
                                  [](const std::string& t) { return t.find("box \"Error") == 0; });
    EXPECT_NE(box, ks::Transcript().end());
  }
}

TEST_F(Map_Window, ContourThreeDIsOffWhilePointerOrAtomsAreOn) {
  Run({ks::Menu(md::Cmd_Pointer), ks::Menu(md::Cmd_Atoms), ks::Answer_Box(kit::Button::No)});
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Contour3D, kit::Item_Enabled), 0);
  EXPECT_FALSE(md::State().view.Show_Peaks);
  Run({ks::Menu(md::Cmd_Atoms)});
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Contour3D, kit::Item_Enabled), 0);
  Run({ks::Menu(md::Cmd_Pointer)});
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Contour3D, kit::Item_Enabled), 1);
}

// The pointer over layer 6 (z = 0.156): at the pixel of Pb (0.188, 0.25)
// the status bar reads that point and the density there, near the map's
// maximum; outside the section it shows the section again; with the
// pointer off the moves are not reported.
TEST_F(Map_Window, PointerReadsThePointUnderIt) {
  std::vector<ks::Act> acts(5, ks::Menu(md::Cmd_Layer_Up));
  acts.push_back(ks::Menu(md::Cmd_Pointer));
  Run(acts);
  const auto& s = md::State();
  const auto& v = s.view;
  ASSERT_TRUE(v.Pointer_On);
  const auto area = maps::view::Plot_Area(s.map, v, 900, 720);
  auto pixel = [&](float u, float w) {
    const double fx = area[0] +
                      (u - v.Section_Min[0]) / (v.Section_Max[0] - v.Section_Min[0]) * (area[2] - area[0]);
    const double fy = area[1] +
                      (w - v.Section_Min[1]) / (v.Section_Max[1] - v.Section_Min[1]) * (area[3] - area[1]);
    return std::array<int, 2>{static_cast<int>(std::lround(fx * 900)),
                              static_cast<int>(std::lround((1 - fy) * 720))};
  };
  const auto pb = pixel(0.188f, 0.25f);
  Run({ks::Mouse(kit::Mouse_Move, 0, pb[0], pb[1])});
  const std::string text = kit::headless::Status_Part(1);
  float x = 0, y = 0, z = 0, rho = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "X:%f Y:%f Z:%f Density:%f", &x, &y, &z, &rho), 4) << text;
  EXPECT_NEAR(x, 0.188f, 0.02f);
  EXPECT_NEAR(y, 0.25f, 0.03f);
  EXPECT_NEAR(z, 5.0f / 32.0f, 1e-3f);
  const float top = *std::max_element(s.map.Rho.begin(), s.map.Rho.end());
  EXPECT_GT(rho, 0.5f * top);
  EXPECT_LE(rho, top * 1.001f);
  Run({ks::Mouse(kit::Mouse_Move, 0, 2, 2)});
  EXPECT_EQ(kit::headless::Status_Part(1), maps::view::Section_Status(s.map, v));
  Run({ks::Menu(md::Cmd_Pointer), ks::Mouse(kit::Mouse_Move, 0, pb[0], pb[1])});
  EXPECT_EQ(ks::Transcript()[1].rfind("refused mouse", 0), 0u) << ks::Transcript()[1];
}

TEST_F(Map_Window, LevelsDialogKeepsSigmaMultiples) {
  const float sigma = md::State().map.Grid.Rho_Sigma;
  ASSERT_GT(sigma, 0.0f);
  Run({ks::Menu(md::Cmd_Levels), ks::Type(md::Level_Count_Field, "5"), ks::Tick(md::Level_Sigma),
       ks::Type(md::Level_Min_Field, "1"), ks::Type(md::Level_Max_Field, "4"), ks::Press(1)});
  auto& v = md::State().view;
  EXPECT_EQ(v.Level_Count, 5);
  EXPECT_TRUE(v.Sigma_Levels);
  EXPECT_FLOAT_EQ(v.Level_Sigma_Max, 4.0f);
  // Opened again and confirmed as shown: the multiples stay.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(1)});
  EXPECT_NEAR(v.Level_Sigma_Max, 4.0f, 1e-4);
  EXPECT_NEAR(v.Contour_Levels[4], 1.0f * sigma + 3.0f * sigma * 5.0f / 6.0f, 1e-4);
  // A count that does not read shows the dialog again.
  Run({ks::Menu(md::Cmd_Levels), ks::Type(md::Level_Min_Field, "x"), ks::Press(1),
       ks::Type(md::Level_Min_Field, "2"), ks::Press(1)});
  EXPECT_NEAR(v.Level_Sigma_Min, 2.0f, 1e-6);
}

// Moving between the two radios shows the stored bounds in the units of the
// one entered; Cancel keeps everything.
TEST_F(Map_Window, LevelsDialogShowsTheBoundsOfTheRadioEntered) {
  auto& v = md::State().view;
  const float sigma = md::State().map.Grid.Rho_Sigma;
  Run({ks::Menu(md::Cmd_Levels), ks::Type(md::Level_Count_Field, "7"), ks::Tick(md::Level_Sigma),
       ks::Press(2)});
  EXPECT_NE(v.Level_Count, 7);
  EXPECT_FALSE(v.Sigma_Levels);
  EXPECT_FALSE(v.User_Levels);
  Run({ks::Menu(md::Cmd_Levels), ks::Press(1)});
  const float lo = v.Level_Min, hi = v.Level_Max;
  Run({ks::Menu(md::Cmd_Levels), ks::Tick(md::Level_Sigma), ks::Press(1)});
  EXPECT_TRUE(v.Sigma_Levels);
  EXPECT_NEAR(v.Level_Sigma_Min, lo / sigma, 1e-3);
  EXPECT_NEAR(v.Level_Sigma_Max, hi / sigma, 1e-3);
  Run({ks::Menu(md::Cmd_Levels), ks::Tick(md::Level_Density), ks::Press(1)});
  EXPECT_FALSE(v.Sigma_Levels);
  EXPECT_NEAR(v.Level_Min, lo, 1e-3);
  EXPECT_NEAR(v.Level_Max, hi, 1e-3);
}

TEST_F(Map_Window, LevelColoursDialog) {
  auto& v = md::State().view;
  ASSERT_EQ(v.Colour_Set, 1);
  // A swatch does nothing while a built-in set is chosen; Cancel keeps all.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(md::Level_Colours_Button), ks::Press(md::First_Swatch),
       ks::Tick(md::Colours_Set_2), ks::Press(2), ks::Press(2)});
  EXPECT_EQ(v.Colour_Set, 1);
  EXPECT_FALSE(md::State().settings_changed);
  // The user set, level 5 edited: kept, drawn, and a setting to save.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(md::Level_Colours_Button), ks::Tick(md::Colours_Set_User),
       ks::Press(md::First_Swatch + 4), ks::Answer_Colour(0xFF8000), ks::Press(1), ks::Press(2)});
  EXPECT_EQ(v.Colour_Set, 3);
  EXPECT_TRUE(v.User_Colours_Defined);
  EXPECT_EQ(v.User_Colours[4], (std::array<int32_t, 3>{255, 128, 0}));
  EXPECT_TRUE(md::State().settings_changed);
  EXPECT_EQ(graphics::Palette_Colour(maps::view::First_Level_Colour + 5), graphics::Rgb(255, 128, 0));
  // Set 2 chosen: the user colours stay for later.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(md::Level_Colours_Button), ks::Tick(md::Colours_Set_2),
       ks::Press(1), ks::Press(2)});
  EXPECT_EQ(v.Colour_Set, 2);
  EXPECT_EQ(v.User_Colours[4], (std::array<int32_t, 3>{255, 128, 0}));
  EXPECT_EQ(graphics::Palette_Colour(maps::view::First_Level_Colour + 1), graphics::Rgb(68, 120, 57));
}

TEST_F(Map_Window, LevelStyleDialog) {
  auto& v = md::State().view;
  // OK keeps level 3's pair pending and the dialog open; Finish adds level 5.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(md::Level_Style_Button), ks::Type(md::Style_Level, "3"),
       ks::Type(md::Style_Width, "4"), ks::Tick(md::Style_Dashes), ks::Press(1),
       ks::Type(md::Style_Level, "5"), ks::Tick(md::Style_Dots), ks::Press(md::Style_Finish), ks::Press(2)});
  EXPECT_EQ(v.Level_Style[2].Width, 4);
  EXPECT_EQ(v.Level_Style[2].Type, 3);
  EXPECT_EQ(v.Level_Style[4].Width, 4);
  EXPECT_EQ(v.Level_Style[4].Type, 2);
  EXPECT_EQ(v.Level_Style[3].Width, 1);
  EXPECT_TRUE(md::State().settings_changed);
  // Cancel after an OK keeps the pair stored by the OK, not the one shown.
  Run({ks::Menu(md::Cmd_Levels), ks::Press(md::Level_Style_Button), ks::Type(md::Style_Level, "7"),
       ks::Type(md::Style_Width, "2"), ks::Press(1), ks::Type(md::Style_Width, "5"), ks::Press(2),
       ks::Press(2)});
  EXPECT_EQ(v.Level_Style[6].Width, 2);
}

TEST_F(Map_Window, DarkBackgroundsPrintBlackAndWhiteExchanged) {
  EXPECT_TRUE(md::Swaps_Black_White(0));
  EXPECT_TRUE(md::Swaps_Black_White(0x3D3D3C));
  EXPECT_FALSE(md::Swaps_Black_White(graphics::Rgb(62, 61, 61)));
  const std::array<std::array<int, 2>, 5> colours = {
      {{graphics::Rgb(0, 0, 0), graphics::Rgb(255, 255, 255)},
       {graphics::Rgb(9, 5, 0), graphics::Rgb(246, 250, 255)},
       {graphics::Rgb(246, 250, 255), graphics::Rgb(9, 5, 0)},
       {graphics::Rgb(10, 0, 0), graphics::Rgb(10, 0, 0)},
       {graphics::Rgb(245, 255, 255), graphics::Rgb(245, 255, 255)}}};
  for (const auto& [in, out] : colours) EXPECT_EQ(md::Hardcopy_Colour(in), out) << in;
  // The window opens black on white: the file is drawn white on black, the
  // screen keeps its colours.
  const fs::path svg = dir / "swap.svg";
  Run({ks::Menu(md::Cmd_Metafile), ks::Answer_File(svg.string())});
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto first_fill = text.find("fill:rgb(");
  ASSERT_NE(first_fill, std::string::npos);
  EXPECT_EQ(text.substr(first_fill, 25), "fill:rgb(100%,100%,100%);");
  EXPECT_EQ(graphics::Palette_Colour(maps::view::Background_Entry), 0);
}

// The section of a monoclinic cell perpendicular to y: its frame follows
// the slanted edge, and the end values of z across and x up are written
// below and left of the corners (a vector file keeps the texts).
TEST_F(Map_Window, ObliqueAxesCarryTheirEndValues) {
  auto& s = md::State();
  vdl::cell::Set_Crystal_Cell({8.48f, 5.40f, 6.96f}, {90.0f, 110.0f, 90.0f}, s.map.Map_Cell);
  s.map.Oblique = {false, false, true};
  s.view.View_Axis = 3;
  const fs::path cgm = dir / "oblique.cgm";
  ASSERT_TRUE(graphics::Hardcopy_Begin(graphics::File_Kind::Cgm, cgm.string(), 900, 720));
  md::Draw_View(900, 720);
  graphics::Hardcopy_End();
  ASSERT_TRUE(s.view.Section_Oblique);
  std::ifstream in(cgm);
  std::vector<std::array<double, 2>> zero, one;  // the places of " 0.0" and " 1.0"
  for (std::string line; std::getline(in, line);) {
    double x = 0, y = 0;
    char text[16] = {};
    if (std::sscanf(line.c_str(), "TEXT (%lf,%lf) FINAL '%15[^']'", &x, &y, text) != 3) continue;
    if (std::string(text) == " 0.0") zero.push_back({x, y});
    if (std::string(text) == " 1.0") one.push_back({x, y});
  }
  ASSERT_EQ(zero.size(), 2u);
  ASSERT_EQ(one.size(), 2u);
  // Written across first, then up; y counts up the picture.
  const auto& [z0, z1, x0, x1] = std::tie(zero[0], one[0], zero[1], one[1]);
  EXPECT_GT(z1[0] - z0[0], 200.0);  // z's end right of its start, c lying across
  EXPECT_NEAR(z1[1], z0[1], 1.0);
  EXPECT_GT(x1[1] - x0[1], 200.0);  // x's end above its start
  EXPECT_LT(x1[0] - x0[0], -20.0);  // and to the left: beta above 90 slants the edge
  EXPECT_LT(x0[0], z0[0]);          // left of the corner, ending there
}

TEST_F(Map_Window, AddedLayersAndLimits) {
  Run({ks::Menu(md::Cmd_Add_Layers), ks::Type(md::Add_From, "-0.2"), ks::Type(md::Add_To, "1.2"),
       ks::Press(1), ks::Answer_Box(kit::Button::OK)});
  EXPECT_NE(std::find(ks::Transcript().begin(), ks::Transcript().end(), "box \"Error Message\": OK"),
            ks::Transcript().end());
  EXPECT_FALSE(md::State().view.Adding_Layers);
  Run({ks::Menu(md::Cmd_Add_Layers), ks::Type(md::Add_From, "0.1"), ks::Type(md::Add_To, "0.2"),
       ks::Tick(md::Add_Sum_Positive), ks::Press(1)});
  EXPECT_TRUE(md::State().view.Adding_Layers);
  EXPECT_TRUE(md::State().view.Sum_Positive);
  Run({ks::Menu(md::Cmd_Limits), ks::Type(md::Limit_X_Max, "0.5"), ks::Press(1)});
  EXPECT_FLOAT_EQ(md::State().map.Grid.Map_Limits[1], 0.5f);
  EXPECT_FALSE(md::State().view.Adding_Layers);
  Run({ks::Menu(md::Cmd_Reset)});
  EXPECT_FLOAT_EQ(md::State().map.Grid.Map_Limits[1], 1.0f);
}

TEST_F(Map_Window, AsciiViewOfTheLayer) {
  Run({ks::Menu(md::Cmd_Layer_Up), ks::Menu(md::Cmd_Ascii), ks::Answer_File((dir / "layer2.dat").string())});
  std::ifstream in(dir / "layer2.asc");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u + 65u * 33u);
  const auto& m = md::State().map;
  // Record of point (i, j) = (3, 4) of layer 2: Rho_Display(3, 4, 2).
  const float value = m.Rho_Display[3 + 65 * (4 + 33 * 1)];
  EXPECT_NEAR(std::stof(lines[2 + 3 * 33 + 4].substr(23)), value, 0.0006);
}

TEST_F(Map_Window, IsosurfaceModeDisablesTheSectionCommands) {
  Run({ks::Menu(md::Cmd_Isosurface), ks::Menu(md::Cmd_Levels), ks::Type(md::Iso_Level_Field, "2.5"),
       ks::Press(1)});
  auto& v = md::State().view;
  EXPECT_EQ(v.View_Mode, 4);
  EXPECT_FLOAT_EQ(v.Iso_Sigma_Level, 2.5f);
  EXPECT_GT(v.Iso_Count, 0);
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Layer_Up, kit::Item_Enabled), 0);
  Run({ks::Menu(md::Cmd_Contour)});
  EXPECT_EQ(v.View_Mode, 1);
  EXPECT_EQ(kit::WMenuGetState(md::Cmd_Layer_Up, kit::Item_Enabled), 1);
}

TEST(Shell, ControlFileRunsDensynAndLoadsItsMap) {
  const fs::path dir = pbso4_map::Folder("shell", false);
  const fs::path old = fs::current_path();
  kit::headless::Reset();
  kit::Use_Resources(&md::Mapdens_Resources());
  md::State() = md::Mapdens_State{};
  md::State().densyn = DENSYN_PATH;
  ks::Start({});
  ASSERT_TRUE(md::Open_File((dir / "pbso4.inp").string()));
  ASSERT_TRUE(md::Run_Densyn());
  EXPECT_TRUE(md::State().map_loaded);
  EXPECT_EQ(md::State().binary_file, "pbso4.bin");
  // A run that fails loads no map and says why.
  std::ofstream("bad.inp") << "Titl bad\nCell 5 5 5 90 90 90\nSpgr P 1\nFile fou missing.fou\nEnd\n";
  ks::Start({ks::Answer_Box(kit::Button::OK)});
  ASSERT_TRUE(md::Open_File("bad.inp"));
  EXPECT_FALSE(md::Run_Densyn());
  EXPECT_FALSE(md::State().map_loaded);
  bool said = false;
  for (const auto& line : ks::Transcript()) said = said || line.find("Error Message") != std::string::npos;
  EXPECT_TRUE(said);
  ks::Stop();
  fs::current_path(old);
  fs::remove_all(dir);
}

// The start screen: the name in blue on white, clear of both edges.
TEST(Shell, StartScreen) {
  kit::headless::Reset();
  kit::Use_Resources(&md::Mapdens_Resources());
  kit::WindowOpen("test", 900, 720, md::Main_Menu);
  md::Draw_Start_Screen();
  const graphics::Image_View screen = graphics::Window_Image(kit::Main_Window);
  ASSERT_EQ(screen.width, 900);
  int blue = 0, white = 0, at_edges = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const unsigned char* p = screen.data + y * screen.stride + 4 * x;  // B, G, R, A
      blue += p[0] > 200 && p[1] < 60 && p[2] < 60;
      at_edges += (x < 20 || x >= screen.width - 20) && p[1] < 250;
      white += p[0] == 255 && p[1] == 255 && p[2] == 255;
      // The title's line is the highest text: nothing above 30 % of the height.
      if (y < 200 && p[1] < 250) ADD_FAILURE() << "drawn at " << x << "," << y;
    }
  EXPECT_GT(blue, 1000);
  EXPECT_GT(white, 900 * 720 * 8 / 10);
  EXPECT_EQ(at_edges, 0) << "the title is cut at the window's edges";
}

TEST(Shell, ResourcesLayOutCleanly) {
  kit::qt::Start();
  const auto faults = kit::qt::Layout_Faults(md::Mapdens_Resources());
  kit::qt::Stop();
  for (const auto& f : faults) ADD_FAILURE() << f;
}

}  // namespace

namespace {

// The program run on a script of acts in a folder holding the PbSO4 map,
// under a HOME of its own there; the folder, HOME and the working folder
// are put back afterwards.
struct Program_Folder {
  fs::path dir, old = fs::current_path();
  std::string saved_home;
  explicit Program_Folder(const std::string& name) : dir(pbso4_map::Folder(name, true)) {
    const char* home = std::getenv("HOME");
    saved_home = home ? home : "";
    ::setenv("HOME", (dir / "home").c_str(), 1);
    if (!dir.empty()) fs::create_directories(dir / "home");
    if (!dir.empty()) fs::current_path(dir);
  }
  ~Program_Folder() {
    ::setenv("HOME", saved_home.c_str(), 1);
    fs::current_path(old);
    if (!dir.empty()) fs::remove_all(dir);
  }
  int Run(const std::string& file, const std::string& acts) const {
    std::ofstream(dir / "acts.txt") << acts;
    kit::qt::View_Start o;
    o.arguments = {file};
    o.script = (dir / "acts.txt").string();
    o.scripted = true;
    return kit::qt::Run_View(md::Windowed_Program, o);
  }
};

TEST(Shell, SettingsSurviveUnderATemporaryHome) {
  const Program_Folder folder("settings");
  const fs::path& dir = folder.dir;
  ASSERT_FALSE(dir.empty());
  auto run = [&](const std::string& file, const std::string& acts) { return folder.Run(file, acts); };
  // A background chosen in the map window, the settings saved at the exit.
  EXPECT_EQ(run("pbso4.bin", "menu 40002\ncolour 1056816\nmenu 40033\nmenu 40024\nbox yes\n"), 0);
  fs::current_path(dir);
  ASSERT_TRUE(fs::exists(dir / "home/.qds/mapdens.set"));
  // The chooser's 0x102030 is red 0x10, green 0x20, blue 0x30.
  const int chosen = md::State().background;
  EXPECT_EQ(chosen, graphics::Rgb(0x10, 0x20, 0x30));
  // Read at the next start.
  EXPECT_EQ(run("", "menu 40024\n"), 0);
  EXPECT_EQ(md::State().background, chosen);
}

}  // namespace

namespace {

// The last folder under a temporary HOME: written at the exit, read at a
// start from the toolbar's file first, a blank or missing folder passed over.
TEST(Shell, LastDirectoryFiles) {
  const fs::path old = fs::current_path();
  const fs::path root = fs::temp_directory_path() / ("mapdens_lastdir_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* d : {"home/.qds", "one", "two"}) fs::create_directories(root / d);
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  ::setenv("HOME", (root / "home").c_str(), 1);
  kit::headless::Reset();
  md::State() = md::Mapdens_State{};

  fs::current_path(root / "one");
  ASSERT_TRUE(md::Write_Last_Directory());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "home")) ++files;
  EXPECT_EQ(files, 2u);  // .qds and .mapdens_dir, no temporary left
  fs::current_path(root);
  EXPECT_EQ(md::Read_Last_Directory(), (root / "one").string());
  EXPECT_EQ(fs::current_path(), root / "one");
  EXPECT_EQ(md::State().work_dir, (root / "one").string());

  const fs::path tqd = root / "home/.qds/tqd.set";
  const struct {
    std::string text;
    fs::path expected;
  } cases[] = {
      {"[Toolbar]\n  LastDirectory = \n  LastDirectory = " + (root / "two").string() + "\n", root / "two"},
      {"  LastDirectory = " + (root / "gone").string() + "\n", root / "one"},  // falls back to .mapdens_dir
      {"no such line\n", root / "one"},
      // Saved by a Windows editor: the first line is the key's.
      {"\xEF\xBB\xBFLastDirectory = " + (root / "two").string() + "\r\n", root / "two"},
  };
  for (const auto& c : cases) {
    std::ofstream(tqd) << c.text;
    fs::current_path(root);
    md::Read_Last_Directory();
    EXPECT_EQ(fs::current_path(), c.expected) << c.text;
  }
  // Without HOME nothing is read or written.
  ::unsetenv("HOME");
  fs::current_path(root);
  EXPECT_EQ(md::Read_Last_Directory(), "");
  EXPECT_FALSE(md::Write_Last_Directory());
  EXPECT_EQ(fs::current_path(), root);

  ::setenv("HOME", saved_home.c_str(), 1);
  fs::current_path(old);
  fs::remove_all(root);
}

}  // namespace

namespace {

// Print File with a TMPDIR that cannot be used: the box says why no file
// to print could be made, and the queue is not called.
TEST(Shell, APrintFileThatCannotBeMadeSaysWhy) {
  const Program_Folder folder("print");
  ASSERT_FALSE(folder.dir.empty());
  std::ofstream(folder.dir / "a file") << "x";
  const char* kept = std::getenv("TMPDIR");
  const std::string old_tmp = kept ? kept : "";
  ::setenv("TMPDIR", (folder.dir / "a file").c_str(), 1);
  graphics::Set_Print_Command({"false"});
  EXPECT_EQ(folder.Run("", "menu 40028\nfile pbso4.inp\nbox ok\nmenu 40024\n"), 0);
  graphics::Set_Print_Command({"lp"});
  if (kept)
    ::setenv("TMPDIR", old_tmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::vector<std::string> boxes;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(
                "The file pbso4.inp could not be printed: no work folder can be made: the temporary folder " +
                (folder.dir / "a file").string() + " (TMPDIR) cannot be used: it is no folder"),
            std::string::npos)
      << boxes[0];
}

// What the main menu offers when: nothing to plot, run, save or view at the
// start (and no Edit command); a map file plots and runs nothing; a control
// file runs and no longer plots; the states come back after the map window;
// Print File prints a control file. A command greyed stops the script of
// acts there, naming it.
TEST(Shell, MenuStatesFollowTheFiles) {
  const Program_Folder folder("menus");
  ASSERT_FALSE(folder.dir.empty());
  graphics::Set_Print_Command({"true"});
  struct Greyed {
    std::string acts;
    std::string act;  // the greyed command the script stops at
  } greyed[] = {{"menu 40013\nmenu 40022\n", "menu 40022"},
                {"menu 40013\nmenu 40005\n", "menu 40005"},
                {"menu 40013\nmenu 40027\n", "menu 40027"},
                {"menu 40013\nmenu 40008\n", "menu 40008"},
                {"menu 40026\nfile pbso4.bin\nmenu 40033\nmenu 40005\n", "menu 40005"},
                {"menu 40026\nfile pbso4.inp\nmenu 40022\n", "menu 40022"}};
  for (const Greyed& g : greyed) {
    SCOPED_TRACE(g.acts);
    EXPECT_EQ(folder.Run("", g.acts), kit::qt::Refused_Status);
    ASSERT_TRUE(ks::Stopped_At().stopped);
    EXPECT_EQ(ks::Describe(ks::Stopped_At().act), g.act);
  }
  EXPECT_EQ(folder.Run("",
                       "menu 40013\n"
                       "menu 40026\nfile pbso4.bin\nmenu 40033\n"
                       "menu 40022\nmenu 40033\n"
                       "menu 40026\nfile pbso4.inp\n"
                       "menu 40028\nfile pbso4.inp\nmenu 40028\nfile none.inp\nbox ok\n"
                       "menu 40016\npress 1\nmenu 40024\n"),
            0);
  graphics::Set_Print_Command({"lp"});
  std::vector<std::string> boxes;
  for (const std::string& line : ks::Transcript())
    if (line.rfind("box ", 0) == 0) boxes.push_back(line);
  // The one box: a file to print that is not there. Nothing to save at the exit.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Error Message"), std::string::npos);
  EXPECT_EQ(md::State().control_file, "pbso4.inp");
  EXPECT_GE(md::State().pictures, 2);
  EXPECT_EQ(kit::Toolbar_In(1), md::Main_Toolbar);
  EXPECT_EQ(kit::Toolbar_In(2), 0);
  // The day of the start in the status bar.
  EXPECT_EQ(kit::headless::Status_Part(3).rfind("Date: ", 0), 0u);
  EXPECT_EQ(kit::headless::Status_Part(3).size(), 16u);
  // The control file of the command line runs; its listing is then shown.
  EXPECT_EQ(folder.Run("pbso4.inp", "menu 40033\nmenu 40008\nmenu 40024\n"), 0);
  EXPECT_EQ(md::State().output_file, "pbso4.fout");
  bool shown = false;
  for (const auto& call : kit::headless::Calls())
    shown = shown || (call.kind == kit::headless::Call_Kind::Edit_File && call.text == "pbso4.fout");
  EXPECT_TRUE(shown);
}

}  // namespace
