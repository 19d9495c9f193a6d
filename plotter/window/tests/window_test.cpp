// The main program on the scripted kit: its command lines, the cursor
// read-out, the zoom and the commands of the main menu.
#include "plotter/window/window.hpp"

#include "plotter/window/internal.hpp"
#include "plotter/window/pointed.hpp"
#include "plotter/window/quickview.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/column_files.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace hl = kit::headless;
using namespace plotter;

// The profile file of the reader's tests (plotter/files/tests/data).
const std::string Prf = (fs::path(QS_TEST_DATA).parent_path().parent_path().parent_path() /
                         "files/tests/data/pbso4.prf")
                            .string();

using graphics::testing::Pixel;

class Window_Test : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("plotter_window_" + std::to_string(getpid()));
  fs::path was = fs::current_path();
  void SetUp() override {
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("QUANDREL");
    hl::Reset();
  }
  void TearDown() override {
    sc::Stop();
    engine::Delete_All_Profiles();
    hl::Reset();
    engine::State().plot_bitmap = 0;
    graphics::Release_Font_Caches();
    fs::current_path(was);
    fs::remove_all(home);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const hl::Call& c : hl::Calls())
      if (c.kind == hl::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  }
  static std::vector<int> Main_Size() {
    const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
    return {v.width, v.height};
  }
};

TEST_F(Window_Test, CommandLinesOpenTheirFilesAndSizes) {
  struct Case {
    std::vector<std::string> arguments;
    int profiles;
    std::vector<int> size;
    std::string last_box;  // blank: no box
  } cases[] = {
      {{"\"" + Prf + "\""}, 1, {800, 500}, ""},
      {{Prf, "1024"}, 1, {800, 500}, ""},
      {{Prf, "abc", "600"}, 1, {800, 600}, ""},
      {{Prf, "1000", "xyz"}, 1, {1000, 500}, ""},
      // An extension of no kind the plotter reads is said, as no extension is.
      {{"run.txt"}, 0, {800, 500}, "ERROR: Unkown Data File format"},
      {{"run"}, 0, {800, 500}, "ERROR: Unkown Data File format"},
      // A dot in a folder name gives the file no kind.
      {{(home / "v1.2" / "run").string()}, 0, {800, 500}, "ERROR: Unkown Data File format"},
      {{"../x.y/run"}, 0, {800, 500}, "ERROR: Unkown Data File format"},
  };
  for (const Case& c : cases) {
    hl::Reset();
    engine::Delete_All_Profiles();
    sc::Start({});
    ASSERT_TRUE(window::Start_Up(c.arguments));
    EXPECT_EQ(profiles::List().nperfiles, c.profiles) << c.arguments[0];
    EXPECT_EQ(Main_Size(), c.size) << c.arguments[0];
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.last_box) << c.arguments[0];
    EXPECT_LE(boxes.size(), 1u) << c.arguments[0];
  }
  EXPECT_TRUE(engine::In_Mode(engine::Mode_None));
}

// A start without preferences (the first) takes the defaults with a note in
// the status bar and no box; a preferences file that cannot be read is
// named, with its line, in a box, and the defaults are used.
TEST_F(Window_Test, StartsWithoutPreferencesQuietlyAndNameABadFile) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({}));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(hl::Status_Part(1), "No preferences saved yet: the defaults are used");
  std::string message;
  const std::string path = engine::Startup_Preferences_Path();
  ASSERT_TRUE(engine::Write_Preferences_To(path, message)) << message;
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 4u);
  struct Case {
    std::vector<std::string> lines;
    std::string box;  // blank: none
  } cases[] = {
      {lines, ""},
      {{lines[0], lines[1], lines[2], "  800  5x0"},
       "ERROR: loading preferences file " + path +
           "\rError reading main window preferences values (line 4 of " + path +
           ")\rDefault preferences will be used"},
      {{lines[0], lines[1]},
       "ERROR: loading preferences file " + path +
           "\rError reading line 1 of main window preferences values (the file ends before line 3 of " +
           path + ")\rDefault preferences will be used"},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(path);
      for (const std::string& line : c.lines) out << line << "\n";
    }
    sc::Stop();
    hl::Reset();
    sc::Start({});
    ASSERT_TRUE(window::Start_Up({}));
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.box);
    EXPECT_LE(boxes.size(), 1u);
    EXPECT_EQ(hl::Status_Part(1), "");
    EXPECT_EQ(engine::Preferences().main_window.width, 800);
  }
}

// The texts a picture of the main window holds, from its clear-text CGM.
std::vector<std::string> Drawn_Texts(const fs::path& cgm) {
  EXPECT_TRUE(engine::Export_Plot_To(engine::Export_Format::Cgm, cgm.string()));
  std::ifstream in(cgm);
  std::vector<std::string> texts;
  for (std::string element; std::getline(in, element, ';');)
    if (const std::size_t at = element.find(" FINAL '"); at != std::string::npos)
      texts.push_back(element.substr(at + 8, element.size() - at - 9));
  return texts;
}

// A column file of counts in the tens of millions whose header is a
// comment: the title drawn is the header without its mark, and the y
// numbers take their short form beside the y label.
TEST_F(Window_Test, AColumnFilesCommentHeaderIsItsTitleAndLargeCountsAreNumberedShort) {
  plotter::engine::cases::Write_Large_Count_File(home / "counts.xye",
                                                 "#  PbSO4 simulated, counts in millions");
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({(home / "counts.xye").string()}));
  ASSERT_EQ(profiles::List().nperfiles, 1);
  const std::vector<std::string> texts = Drawn_Texts(home / "plot.cgm");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "PbSO4 simulated, counts in millions"), texts.end());
  for (const std::string& t : texts) EXPECT_EQ(t.find('#'), std::string::npos) << t;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "8E+07"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "80000000"), texts.end());
}

TEST_F(Window_Test, ReadoutZoomAndReset) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  const engine::Plot_State& s = engine::State();
  ASSERT_TRUE(engine::In_Mode(engine::Mode_Single));
  // The middle of the plot area: the middle of the window's limits.
  double x = 0, y = 0;
  ASSERT_TRUE(window::Pixel_To_Plot(400, 250, x, y));
  EXPECT_NEAR(x, 0.5 * (s.drawn_xmin + s.drawn_xmax), 0.2);
  EXPECT_FALSE(window::Pixel_To_Plot(10, 10, x, y));
  kit::WMessageEnable(kit::Mouse_Move, true);
  ASSERT_TRUE(window::Handle_Root(kit::Message{kit::Mouse_Move, 0, 0, 400, 250, 0, 0}));
  // Zoom from x 30 to 40 (pixels 120 + 560 (x - xmin) / (xmax - xmin)).
  auto column = [&](double v) {
    return static_cast<int>(120 + 560 * (v - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin));
  };
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, column(30), 100, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Move, 0, 0, column(35), 300, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, column(40), 300, 0, 0});
  EXPECT_NEAR(s.plot_xmin, 30, 0.3);
  EXPECT_NEAR(s.plot_xmax, 40, 0.3);
  EXPECT_NEAR(s.drawn_xmin, 30, 0.3);
  EXPECT_GT(s.plot_ymax, s.plot_ymin);
  EXPECT_TRUE(graphics::Window_Overlay(kit::Main_Window).empty());  // the rubber band is gone
  // A zoom of no height still gets a window of height.
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, column(31), 200, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, column(39), 200, 0, 0});
  EXPECT_GT(s.drawn_ymax, s.drawn_ymin);
  EXPECT_GT(s.plot_ymax, s.plot_ymin);
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, column(30), 100, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, column(40), 300, 0, 0});
  // A click of no width zooms nothing.
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, column(35), 100, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, column(35), 300, 0, 0});
  EXPECT_NEAR(s.plot_xmin, 30, 0.3);
  // The right button shows everything again.
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 3, 0, 400, 250, 0, 0});
  EXPECT_NEAR(s.plot_xmin, 10.14, 0.01);
  // Reset empties the window; Exit ends the program.
  EXPECT_TRUE(window::Handle_Root(kit::Message{kit::Menu_Select, 40019, 0, 0, 0, 0, 0}));
  EXPECT_EQ(profiles::List().nperfiles, 0);
  EXPECT_TRUE(engine::In_Mode(engine::Mode_None));
  EXPECT_FALSE(window::Handle_Root(kit::Message{kit::Menu_Select, 40005, 0, 0, 0, 0, 0}));
}

TEST_F(Window_Test, TheToolbarMovesAndZoomsTheWindowLimits) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Plot_State& s = engine::State();
  auto command = [](int id) {
    return window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0});
  };
  auto limits = [&](float x0, float x1) {
    s.plot_xmin = x0, s.plot_xmax = x1, s.plot_ymin = 0, s.plot_ymax = 100;
  };
  struct Case {
    int command;
    float xmin, xmax, ymin, ymax;
  } cases[] = {
      {40106, 19, 29, 0, 100},
      {40109, 21, 31, 0, 100},
      {40133, s.data_xmin, s.data_xmin + 10, 0, 100},
      {40118, 20, 30, -5, 95},
      {40119, 20, 30, 5, 105},
      {40136, 19.5f, 30.5f, 0, 100},
      {40137, 20.5f, 29.5f, 0, 100},
      {40116, s.data_xmax - 10, s.data_xmax, 0, 100},
  };
  for (const Case& c : cases) {
    limits(20, 30);
    ASSERT_TRUE(command(c.command));
    EXPECT_FLOAT_EQ(s.plot_xmin, c.xmin) << c.command;
    EXPECT_FLOAT_EQ(s.plot_xmax, c.xmax) << c.command;
    EXPECT_FLOAT_EQ(s.plot_ymin, c.ymin) << c.command;
    EXPECT_FLOAT_EQ(s.plot_ymax, c.ymax) << c.command;
    EXPECT_FLOAT_EQ(s.drawn_xmin, c.xmin) << c.command;  // redrawn
  }
  // Each button of the navigation bar has a text of its own.
  std::set<std::string> texts;
  std::size_t buttons = 0;
  for (const int id : engine::Toolbar_Commands(engine::Toolbar_Navigation))
    for (const kit::Menu_Resource& m : engine::Resources().menus)
      for (const kit::Menu_Entry& e : m.entries)
        if (id != 0 && e.id == id) ++buttons, texts.insert(e.text);
  EXPECT_EQ(texts.size(), buttons);
  EXPECT_TRUE(texts.count("All right"));
  // Contract then expand: the second step takes the widened width.
  limits(20, 30);
  command(40136);
  command(40137);
  EXPECT_FLOAT_EQ(s.plot_xmin, 19.5f + 0.05f * 11.0f);
  // Shifting by dragging: one of the two buttons at a time.
  command(40105);
  EXPECT_EQ(s.move_mode, 1);
  EXPECT_EQ(kit::WMenuGetState(40105, kit::Item_Enabled), 0);
  EXPECT_EQ(kit::WMenuGetState(40113, kit::Item_Enabled), 1);
  command(40113);
  EXPECT_EQ(s.move_mode, 0);
  EXPECT_EQ(kit::WMenuGetState(40105, kit::Item_Enabled), 1);
  // About shows the name and the version and date in fields of 30.
  sc::Start({sc::Press(1)});
  command(engine::Cmd_About);
  bool shown = false;
  for (const std::string& line : sc::Transcript()) shown = shown || line == "press 1";
  EXPECT_TRUE(shown);
  // The contour and surface views of a single pattern are refused with
  // the grid's reason; the mode stays.
  for (int view : {40031, 40125}) {
    command(view);
    EXPECT_EQ(Boxes().back(), "ERROR: Data points along Y < 4");
    EXPECT_TRUE(engine::In_Mode(engine::Mode_Single));
  }
  // Outside the 2D plot (the empty window, the 3D view) the moves are
  // greyed and change nothing.
  for (const bool empty : {false, true}) {
    if (empty) {
      engine::Delete_All_Profiles();
      engine::Reset_Menu_State();
    } else {
      engine::Set_Mode_Graph3D();
    }
    limits(20, 30);
    for (const Case& c : cases) {
      EXPECT_EQ(kit::WMenuGetState(c.command, kit::Item_Enabled), 0) << c.command << " empty " << empty;
      EXPECT_TRUE(command(c.command));
      EXPECT_FLOAT_EQ(s.plot_xmin, 20) << c.command;
      EXPECT_FLOAT_EQ(s.plot_ymax, 100) << c.command;
    }
  }
}

TEST_F(Window_Test, AConversionLeavesTheCalculationSubModeFirst) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  const engine::Plot_State& s = engine::State();
  auto command = [](int id) {
    return window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0});
  };
  for (const int sub_mode : {engine::Cmd_Peaks_Enable, engine::Cmd_Background_Enable}) {
    ASSERT_TRUE(command(sub_mode));
    ASSERT_TRUE(engine::In_Mode(engine::Mode_Calculation));
    ASSERT_TRUE(command(s.xspace == "2theta" ? 40017 : 40042));
    EXPECT_TRUE(engine::In_Mode(engine::Mode_Single)) << sub_mode;
    EXPECT_EQ(s.calc_mode, engine::Calc_None);
    EXPECT_EQ(hl::Status_Part(1), " ");
  }
  EXPECT_EQ(s.xspace, "2theta");
}

TEST_F(Window_Test, TheQuickViewLeafsThroughAFolderAndCopiesToTheMainWindow) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({}));
  auto& q = window::Quick_View();
  ASSERT_TRUE(window::Handle_Root(kit::Message{kit::Menu_Select, window::Cmd_Quick_View, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(q.open);
  EXPECT_EQ(kit::WMenuGetState(window::Cmd_Quick_View, kit::Item_Enabled), 0);
  EXPECT_EQ(graphics::Window_Image(q.window).width, 400);
  auto act = [&](int type, int value, int x = 0, int y = 0) {
    window::Handle_QuickView(kit::Message{type, value, 0, x, y, 0, q.window});
  };
  // A folder without profile files.
  fs::create_directories(home / "none");
  sc::Start({sc::Answer_File((home / "none").string())});
  act(kit::Menu_Select, window::Cmd_Qv_Folder);
  EXPECT_EQ(Boxes().back(), "No PRF/XRF file in the selected directory");
  EXPECT_TRUE(q.names.empty());

  // Two readable files with temperatures and one that is not.
  const fs::path dir = home / "series";
  fs::create_directories(dir);
  std::vector<std::string> lines;
  {
    std::ifstream in(Prf);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  for (const auto& [name, temperature] : {std::pair{"a.prf", "10.00"}, std::pair{"b.prf", "300.50"}}) {
    std::ofstream out(dir / name);
    out << " PbSO4 series TEMP: " << temperature << "\n";
    for (std::size_t i = 1; i < lines.size(); ++i) out << lines[i] << "\n";
  }
  std::ofstream(dir / "c.prf") << "not a profile\n";
  hl::Reset();
  kit::Use_Resources(&engine::Resources());
  kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu);
  q = window::Quick_View_State{};
  ASSERT_TRUE(window::Handle_Root(kit::Message{kit::Menu_Select, window::Cmd_Quick_View, 0, 0, 0, 0, 0}));
  sc::Start({sc::Answer_File(dir.string()), sc::Answer_Box(kit::Button::OK)});
  act(kit::Menu_Select, window::Cmd_Qv_Folder);
  sc::Stop();
  ASSERT_EQ(q.names, (std::vector<std::string>{"a.prf", "b.prf"}));
  EXPECT_EQ(Boxes().back(), "Unkown format files:\r\rc.prf");
  EXPECT_EQ(q.labels[0], "   Temperature:    10.00 K --  -263.16 C");
  EXPECT_EQ(q.labels[1].size(), 40u);
  EXPECT_EQ(q.status[1], "( 1 / 002 )");
  EXPECT_EQ(q.status[0], (dir / "a.prf").string() + "   Temperature:    10.00 K --  -263.16 C");
  EXPECT_FALSE(q.previous_on);
  EXPECT_TRUE(q.next_on);
  EXPECT_FLOAT_EQ(q.profile.t_sample, 10.0f);
  // The picture: green ticks only in phase 1's row (0.3 b to 0.385 b below
  // the curves, b = ymin - 0.14 (ymax - ymin)), blue difference points.
  {
    const graphics::Image_View v = graphics::Window_Image(q.window);
    const float b = q.profile.y_min - 0.14f * (q.profile.y_max - q.profile.y_min);
    auto row = [&](double y) {
      const double fy = 0.15 + 0.7 * (y - q.drawn.ymin) / (q.drawn.ymax - q.drawn.ymin);
      return static_cast<int>((1.0 - fy) * v.height);
    };
    const int top = row(0.3 * b), bottom = row(0.385 * b);
    std::set<int> green_columns;
    int blue = 0, stray = 0;
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) {
        const int c = Pixel(v, x, y);
        // Ticks of a pixel or two blend with the plot area: green dominant.
        const int r = c & 255, g = (c >> 8) & 255, bl = (c >> 16) & 255;
        if (g > r + 40 && g > bl + 40) {
          green_columns.insert(x);
          if (y < top - 2 || y > bottom + 2) ++stray;
        }
        if (c == graphics::Rgb(0, 0, 255)) ++blue;
      }
    EXPECT_GT(green_columns.size(), 20u);
    EXPECT_EQ(stray, 0);
    EXPECT_GT(blue, 50);
  }
  // Next on the last file greys itself; previous comes back.
  act(kit::Menu_Select, window::Cmd_Qv_Next);
  EXPECT_EQ(q.current, 2);
  EXPECT_EQ(q.status[1], "( 002 / 002 )");
  // The window's own status bar shows them.
  for (int part = 1; part <= 2; ++part)
    EXPECT_EQ(hl::Status_Part(q.window, part), q.status[static_cast<std::size_t>(part - 1)]) << part;
  EXPECT_FALSE(q.next_on);
  EXPECT_TRUE(q.previous_on);
  EXPECT_FLOAT_EQ(q.profile.t_sample, 300.5f);
  // A drag zooms, a click of no width keeps the limits, the right button
  // shows the whole file.
  const window::Qv_Limits full = q.full;
  act(kit::Mouse_Button_Down, 1, 100, 60);
  act(kit::Mouse_Move, 0, 150, 200);
  EXPECT_EQ(q.status[2].substr(0, 3), "X= ");
  EXPECT_EQ(hl::Status_Part(q.window, 3), q.status[2]);
  act(kit::Mouse_Button_Up, 1, 200, 200);
  EXPECT_GT(q.drawn.xmin, full.xmin);
  EXPECT_LT(q.drawn.xmax, full.xmax);
  const window::Qv_Limits zoomed = q.drawn;
  act(kit::Mouse_Button_Down, 1, 150, 60);
  act(kit::Mouse_Button_Up, 1, 150, 200);
  EXPECT_FLOAT_EQ(q.drawn.xmin, zoomed.xmin);
  act(kit::Mouse_Button_Down, 3, 150, 150);
  EXPECT_FLOAT_EQ(q.drawn.xmin, full.xmin);
  // The copy: a new PRF profile of the main window; a second copy asks,
  // and No leaves the main window as it was.
  act(kit::Menu_Select, window::Cmd_Qv_To_Main);
  ASSERT_EQ(profiles::List().nperfiles, 1);
  EXPECT_FLOAT_EQ(profiles::List().profiles[1].t_sample, 300.5f);
  act(kit::Menu_Select, window::Cmd_Qv_Previous);
  sc::Start({sc::Answer_Box(kit::Button::No)});
  act(kit::Menu_Select, window::Cmd_Qv_To_Main);
  sc::Stop();
  EXPECT_EQ(profiles::List().nperfiles, 1);
  EXPECT_FLOAT_EQ(profiles::List().profiles[1].t_sample, 300.5f);
  EXPECT_EQ(Boxes().back().substr(0, 38), "The main window contain a PRF profile:");
  // In a 3D view the copy is refused.
  engine::Set_Mode_Graph3D();
  act(kit::Menu_Select, window::Cmd_Qv_To_Main);
  EXPECT_EQ(Boxes().back().substr(0, 29), "Unable to add profile to main");
  engine::Set_Mode_Single();
  // Closing gives the menu item back.
  act(kit::Menu_Select, window::Cmd_Qv_Close);
  EXPECT_FALSE(q.open);
  EXPECT_EQ(kit::WMenuGetState(window::Cmd_Quick_View, kit::Item_Enabled), 1);
  q = window::Quick_View_State{};
}

TEST_F(Window_Test, TheMouseZoomsTheContourAndTurnsTheSurface) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({}));
  // Eight patterns of a moving peak on one grid, numbered by pattern.
  auto& list = profiles::List();
  for (int j = 1; j <= 8; ++j) {
    profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(j)];
    p.n_points = 200;
    p.x_variable = "2theta";
    p.t_sample = 300;
    for (int i = 0; i < 200; ++i) {
      const float x = 10.0f + 0.1f * static_cast<float>(i);
      p.x.push_back(x);
      p.y.push_back(100.0f * std::exp(-(x - 15.0f - 0.5f * static_cast<float>(j)) *
                                      (x - 15.0f - 0.5f * static_cast<float>(j))));
    }
    p.x_min = p.x.front(), p.x_max = p.x.back();
  }
  list.nperfiles = 8;
  engine::Set_Mode_Multi();
  engine::State().xspace = "2theta";
  engine::Plot_ReMake();
  engine::Plot_State& s = engine::State();
  auto command = [](int id) {
    return window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0});
  };
  auto mouse = [](int type, int button, int x, int y) {
    window::Handle_Root(kit::Message{type, button, 0, x, y, 0, 0});
  };
  command(40031);
  ASSERT_TRUE(engine::In_Mode(engine::Mode_Contour)) << (Boxes().empty() ? "" : Boxes().back());
  EXPECT_EQ(s.first_pattern, 1);
  EXPECT_EQ(s.last_pattern, 8);
  const std::vector<int> size = Main_Size();
  auto column = [&](double x) {
    return static_cast<int>((0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) * size[0]);
  };
  auto row = [&](double pattern) {
    return static_cast<int>((1 - (0.15 + 0.7 * (pattern - 1) / 7)) * size[1]);
  };
  // A band from pattern 2.4 to 5.6 over x 12 ... 25 takes patterns 2 to 6.
  mouse(kit::Mouse_Button_Down, 1, column(12), row(2.4));
  mouse(kit::Mouse_Move, 0, column(20), row(4));
  mouse(kit::Mouse_Button_Up, 1, column(25), row(5.6));
  EXPECT_EQ(s.first_pattern, 2);
  EXPECT_EQ(s.last_pattern, 6);
  EXPECT_NEAR(s.drawn_xmin, 12, 0.1);
  EXPECT_NEAR(s.drawn_xmax, 25, 0.1);
  // A click redraws the same; the right button shows all again.
  mouse(kit::Mouse_Button_Down, 1, column(15), row(3));
  mouse(kit::Mouse_Button_Up, 1, column(15), row(4));
  EXPECT_EQ(s.first_pattern, 2);
  EXPECT_NEAR(s.drawn_xmin, 12, 0.1);
  mouse(kit::Mouse_Button_Down, 3, column(15), row(3));
  EXPECT_EQ(s.first_pattern, 1);
  EXPECT_EQ(s.last_pattern, 8);
  // The surface: a drag to the right turns it a degree a move and, the
  // pointer not rising, lowers it a degree a move.
  command(40125);
  ASSERT_TRUE(engine::In_Mode(engine::Mode_3D_Surface));
  mouse(kit::Mouse_Button_Down, 1, 400, 250);
  for (int k = 1; k <= 3; ++k) mouse(kit::Mouse_Move, 0, 400 + 10 * k, 250);
  mouse(kit::Mouse_Button_Up, 1, 430, 250);
  EXPECT_FLOAT_EQ(s.view_rotation, 3);
  EXPECT_FLOAT_EQ(s.view_elevation, 19);
  mouse(kit::Mouse_Move, 0, 500, 100);  // no drag: nothing turns
  EXPECT_FLOAT_EQ(s.view_rotation, 3);
  // The waterfall starts at 0 and 22 degrees and turns the same way.
  command(40028);
  ASSERT_TRUE(engine::In_Mode(engine::Mode_3D));
  EXPECT_FLOAT_EQ(s.view_rotation, 0);
  EXPECT_FLOAT_EQ(s.view_elevation, 22);
  mouse(kit::Mouse_Button_Down, 1, 400, 250);
  mouse(kit::Mouse_Move, 0, 390, 240);
  mouse(kit::Mouse_Button_Up, 1, 390, 240);
  EXPECT_FLOAT_EQ(s.view_rotation, -1);
  EXPECT_FLOAT_EQ(s.view_elevation, 23);
}

TEST_F(Window_Test, TheProgramRunsItsScriptAndSavesItsLists) {
  setenv("QUANDREL", home.c_str(), 1);
  fs::create_directories(home / ".qds");
  fs::current_path(home);
  sc::Start({sc::Menu(40016), sc::Answer_File(Prf), sc::Menu(40111), sc::Close()});
  EXPECT_EQ(window::Main({}), 0);
  EXPECT_EQ(profiles::List().nperfiles, 1);
  EXPECT_TRUE(engine::State().centre_cross);
  EXPECT_EQ(engine::Config().recent_files[0], Prf);
  EXPECT_TRUE(fs::exists(home / "spectrel.mlf"));
  EXPECT_TRUE(fs::exists(home / ".qds" / "spectrel.dir"));
}

// The recent-files list of a session started in a folder whose name ends
// in a blank is that folder's, never the one of the name without it; its
// entry of a name ending in a blank is written and read back as that name
// and opens that file, not the one beside it without the blank; an entry
// whose file is gone names it.
TEST_F(Window_Test, RecentFilesKeepTheirFolderAndTheirNames) {
  for (const char* d : {".qds", "job ", "job"}) fs::create_directories(home / d);
  const std::string users_list = "\"the user's own list\"\n";
  std::ofstream(home / "job" / "spectrel.mlf") << users_list;
  fs::copy_file(Prf, home / "job " / "b.prf ");
  fs::copy_file(fs::path(Prf).parent_path() / "regions.prf", home / "job " / "b.prf");
  fs::current_path(home / "job ");
  sc::Start({sc::Menu(engine::Cmd_Exit)});
  EXPECT_EQ(window::Main({"b.prf "}), 0) << testing::PrintToString(Boxes());
  EXPECT_EQ(profiles::List().files[1].file_name, "b.prf ");
  const std::string entry = (home / "job " / "b.prf ").string();
  std::vector<std::string> lines;
  ASSERT_EQ(records::Read_Text_Lines((home / "job " / "spectrel.mlf").string(), lines), records::Ok);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "\"" + entry + "\"");
  std::ifstream kept(home / "job" / "spectrel.mlf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), users_list);
  // The next session opens the entry, from the list as read back.
  const auto reopen = [&] {
    sc::Stop();
    hl::Reset();
    engine::Delete_All_Profiles();
    fs::current_path(home / "job ");
    sc::Start({sc::Menu(engine::Cmd_Recent[0]), sc::Menu(engine::Cmd_Exit)});
    EXPECT_EQ(window::Main({}), 0);
  };
  reopen();
  EXPECT_EQ(engine::Config().recent_files[0], entry);
  EXPECT_EQ(profiles::List().files[1].file_name, "b.prf ") << testing::PrintToString(Boxes());
  fs::remove(entry);
  reopen();
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  // (A box's text keeps no blank at its end.)
  EXPECT_EQ(boxes.front(), "ERROR 00: File not found: " + (home / "job " / "b.prf").string());
}

// A save lands in the folder of the file the command line named, wherever
// the last session left off, and says the folder it wrote into; without a
// file the last session's folder is the working folder.
TEST_F(Window_Test, SavesGoBesideTheFileOfTheCommandLine) {
  setenv("QUANDREL", home.c_str(), 1);
  for (const char* d : {".qds", "last", "job", "start"}) fs::create_directories(home / d);
  fs::copy_file(Prf, home / "job" / "pbso4.prf");
  std::ofstream(home / ".qds" / "spectrel.dir") << (home / "last").string() << "\n";
  const auto save = [](const char* name) {
    return std::vector<sc::Act>{sc::Menu(engine::Cmd_Save_Xys), sc::Press(1), sc::Answer_File(name),
                                sc::Menu(40005)};
  };
  fs::current_path(home / "start");
  sc::Start(save("pbso4.xys"));
  EXPECT_EQ(window::Main({"../job/pbso4.prf"}), 0);
  EXPECT_TRUE(fs::exists(home / "job" / "pbso4.xys"));
  EXPECT_FALSE(fs::exists(home / "last" / "pbso4.xys"));
  EXPECT_FALSE(fs::exists(home / "start" / "pbso4.xys"));
  EXPECT_EQ(hl::Status_Part(1), "Saved pbso4.xys in " + (home / "job").string());
  // That folder is the next session's start.
  std::vector<std::string> dir_lines;
  ASSERT_EQ(records::Read_Text_Lines((home / ".qds" / "spectrel.dir").string(), dir_lines), records::Ok);
  EXPECT_EQ(dir_lines, std::vector<std::string>{(home / "job").string()});
  // Without a file named, the last session's folder is the working folder,
  // a pattern opened from elsewhere by its whole name.
  std::ofstream(home / ".qds" / "spectrel.dir") << (home / "last").string() << "\n";
  const std::string sim = (fs::path(Prf).parent_path() / "pbso4.sim").string();
  sc::Stop();
  hl::Reset();
  engine::Delete_All_Profiles();
  fs::current_path(home / "start");
  std::vector<sc::Act> acts = {sc::Menu(engine::Cmd_Open_Pattern), sc::Answer_File(sim)};
  for (const sc::Act& a : save("again.xys")) acts.push_back(a);
  sc::Start(acts);
  EXPECT_EQ(window::Main({}), 0);
  EXPECT_TRUE(fs::exists(home / "last" / "again.xys"));
  EXPECT_EQ(hl::Status_Part(1), "Saved again.xys in " + (home / "last").string());
}

}  // namespace

namespace {

TEST_F(Window_Test, PointedReflectionsGoToTheClipboardBox) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Preferences().prf.live_reflections = true;
  const engine::Plot_State& s = engine::State();
  const profiles::Plot_Profile_File& f = profiles::List().files[1];
  // In the tick row at the first reflection's position (20.476): the
  // reflections within 2 per cent of the window's width.
  const double row = s.diff_offset + 0.5 * (s.tick_top[0] + s.tick_bottom[0]);
  window::Pointed_Search found = window::Search_PRF_Refl(f.refl_pos[0], row);
  ASSERT_FALSE(found.found.empty());
  EXPECT_EQ(found.found.front(), 1);
  EXPECT_TRUE(found.changed);
  for (int i : found.found)
    EXPECT_LT(std::fabs(f.refl_pos[static_cast<std::size_t>(i - 1)] - f.refl_pos[0]), 2.92);
  // The same place again: unchanged; above the rows: nothing, the set gone.
  EXPECT_FALSE(window::Search_PRF_Refl(f.refl_pos[0], row).changed);
  const window::Pointed_Search above = window::Search_PRF_Refl(f.refl_pos[0],
                                                               s.diff_offset + s.tick_top[0] + 10);
  EXPECT_TRUE(above.found.empty());
  EXPECT_TRUE(above.cleared);

  // Two clicks: the second block above the first, each closed by a rule.
  window::Append_Reflections_ClipBoard({3});
  window::Append_Reflections_ClipBoard({7});
  EXPECT_TRUE(s.clipboard_open);
  kit::WDialogSelect(engine::Dialog_Clipboard);
  std::string text;
  kit::WDialogGetString(window::Dialog_Clipboard_Text, text);
  const std::string third = "1) " + records::Formatted_Text("(f10.4)", {f.refl_pos[2]}) + f.refl_label[2];
  const std::string seventh = "1) " + records::Formatted_Text("(f10.4)", {f.refl_pos[6]}) + f.refl_label[6];
  EXPECT_EQ(text, "   " + seventh + "\n---------\n   " + third + "\n---------\n");
  window::Handle_ClipBoard(window::Clipboard_Clear);
  kit::WDialogGetString(window::Dialog_Clipboard_Text, text);
  EXPECT_EQ(text, "");
  window::Handle_ClipBoard(window::Clipboard_Close);
  EXPECT_FALSE(s.clipboard_open);
}

}  // namespace

#include "plotter/engine/multi.hpp"
#include "plotter/files/gui/gui.hpp"

namespace {

// The temperature series of tools/plotter/make_series_fixture.py: a folder
// of it loaded as one selection, and the lines of what numpy made of it.
void Load_Series(const std::string& folder) {
  engine::Delete_All_Profiles();
  std::string selection = std::string(QS_TEST_DATA) + "/" + folder;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(selection)) names.push_back(e.path().filename().string());
  // A selection is read from its last name on: the coldest pattern last.
  std::sort(names.rbegin(), names.rend());
  for (const std::string& n : names) selection += std::string(1, '\0') + n;
  plotter::files::gui::Open_Pattern_Files(selection);
  engine::Plot_ReMake();
}

std::vector<std::string> Expected(const std::string& key) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/series_expected.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.rfind(key + " ", 0) == 0) lines.push_back(l.substr(key.size() + 1));
  return lines;
}

TEST_F(Window_Test, TheTemperatureSeriesGivesTheGridNumpyMakesAndItsVariantsTheirMessages) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({}));
  Load_Series("series");
  ASSERT_EQ(profiles::List().nperfiles, 8) << (Boxes().empty() ? "" : Boxes().back());
  std::string message;
  ASSERT_TRUE(engine::Set_Multi_Grid(11, 20, 1, 8, message)) << message;
  const engine::Multi_Grid& g = engine::Grid();
  std::istringstream grid(Expected("grid").at(0));
  int nx = 0, ny = 0;
  std::string title;
  double x0 = 0, x1 = 0;
  grid >> nx >> ny >> title >> x0 >> x1;
  EXPECT_EQ(g.nx, nx);
  EXPECT_EQ(g.ny, ny);
  EXPECT_EQ(g.y_title, title);
  EXPECT_NEAR(g.x.front(), x0, 1e-4);
  EXPECT_NEAR(g.x.back(), x1, 1e-4);
  std::istringstream y(Expected("y").at(0));
  for (double t : g.y) {
    double want = 0;
    y >> want;
    EXPECT_EQ(t, want);
  }
  for (const std::string& line : Expected("z")) {
    std::istringstream z(line);
    int i = 0, j = 0;
    double want = 0;
    z >> i >> j >> want;
    EXPECT_NEAR(g.z[static_cast<std::size_t>(i + nx * j)], want, 1e-3) << line;
  }
  for (const std::string& line : Expected("message")) {
    const std::string folder = line.substr(0, line.find(' '));
    const std::string want = line.substr(folder.size() + 1, line.size() - folder.size() - 2);
    Load_Series(folder);
    EXPECT_FALSE(engine::Set_Multi_Grid(0, 100, 1, profiles::List().nperfiles, message));
    EXPECT_EQ(message, want) << folder;
    // The Plot menu shows the reason and keeps the mode.
    ASSERT_TRUE(window::Handle_Root(kit::Message{kit::Menu_Select, 40031, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Boxes().back(), "ERROR: " + want.substr(0, want.find_last_not_of(' ') + 1));
    EXPECT_FALSE(engine::In_Mode(engine::Mode_Contour));
  }
}

}  // namespace

#include "plotter/operations/operations.hpp"

namespace {

TEST_F(Window_Test, TheDragMovesTheWindowByHalfTheStepAndTheBandBecomesARegion) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Plot_State& s = engine::State();
  const std::vector<int> size = Main_Size();
  auto column = [&](double x) {
    return static_cast<int>((0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) * size[0]);
  };
  auto row = [&](double y) {
    return static_cast<int>((1 - (0.15 + 0.7 * (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin))) *
                            size[1]);
  };
  auto command = [](int id) { window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0}); };
  auto mouse = [](int type, int button, int x, int y) {
    window::Handle_Root(kit::Message{type, button, 0, x, y, 0, 0});
  };
  // Drag mode: a press on the frame's edge starts nothing; a step of about
  // 20 degrees to the right moves the window left by half of it.
  command(40105);
  ASSERT_EQ(s.move_mode, 1);
  const float xmin = s.plot_xmin, xmax = s.plot_xmax, ymid = 0.5f * (s.plot_ymin + s.plot_ymax);
  mouse(kit::Mouse_Button_Down, 1, column(s.drawn_xmin) - 1, row(ymid));
  mouse(kit::Mouse_Move, 0, column(60), row(ymid));
  EXPECT_EQ(s.plot_xmin, xmin);
  mouse(kit::Mouse_Button_Down, 1, column(40), row(ymid));
  double x0 = 0, x1 = 0, y = 0;
  window::Pixel_To_Plot(column(40), row(ymid), x0, y);
  window::Pixel_To_Plot(column(60), row(ymid), x1, y);
  mouse(kit::Mouse_Move, 0, column(60), row(ymid));
  EXPECT_NEAR(s.plot_xmin, xmin - 0.5 * (x1 - x0), 1e-3);
  EXPECT_NEAR(s.plot_xmax, xmax - 0.5 * (x1 - x0), 1e-3);
  mouse(kit::Mouse_Button_Up, 1, column(60), row(ymid));
  mouse(kit::Mouse_Button_Down, 3, column(60), row(ymid));
  EXPECT_EQ(s.move_mode, 0);
  EXPECT_EQ(kit::WMenuGetState(40105, kit::Item_Enabled), 1);

  // A band from right to left is stored in ascending order.
  const profiles::Plot_Profile_File& f = profiles::List().files[1];
  const int regions = f.nexcl;
  command(40110);
  EXPECT_EQ(kit::WMenuGetState(40110, kit::Item_Enabled), 0);
  const int right = column(0.6 * s.drawn_xmin + 0.4 * s.drawn_xmax),
            left = column(0.7 * s.drawn_xmin + 0.3 * s.drawn_xmax);
  mouse(kit::Mouse_Button_Down, 1, right, row(ymid));
  mouse(kit::Mouse_Move, 0, left + 5, row(ymid));
  mouse(kit::Mouse_Move, 0, left, row(ymid));
  mouse(kit::Mouse_Button_Up, 1, left, row(ymid));
  ASSERT_EQ(f.nexcl, regions + 1);
  double lo = 0, hi = 0;
  window::Pixel_To_Plot(left, row(ymid), lo, y);
  window::Pixel_To_Plot(right, row(ymid), hi, y);
  EXPECT_NEAR(f.excl_low[static_cast<std::size_t>(regions)], lo, 1e-3);
  EXPECT_NEAR(f.excl_high[static_cast<std::size_t>(regions)], hi, 1e-3);
  EXPECT_EQ(s.move_mode, 0);
  EXPECT_EQ(kit::WMenuGetState(40110, kit::Item_Enabled), 1);
  // One started left of the picture begins at the frame's left edge.
  command(40110);
  mouse(kit::Mouse_Button_Down, 1, 5, row(ymid));
  mouse(kit::Mouse_Button_Up, 1, left, row(ymid));
  EXPECT_NEAR(f.excl_low[static_cast<std::size_t>(regions + 1)], s.drawn_xmin, 0.5);
  // The 101st region is refused naming the file.
  while (f.nexcl < profiles::Max_Excluded) operations::Add_Excluded_Region(1, 1, 2);
  command(40110);
  mouse(kit::Mouse_Button_Down, 1, right, row(ymid));
  mouse(kit::Mouse_Button_Up, 1, left, row(ymid));
  EXPECT_EQ(f.nexcl, profiles::Max_Excluded);
  EXPECT_EQ(Boxes().back(), "Profile No pbso4.prfhas too much number of Excluded Regions");
  // With two profiles the band goes through the dialog: cancelled, no box.
  profiles::List().nperfiles = 2;
  const std::size_t boxes = Boxes().size();
  sc::Start({sc::Press(2)});
  command(40110);
  mouse(kit::Mouse_Button_Down, 1, right, row(ymid));
  mouse(kit::Mouse_Button_Up, 1, left, row(ymid));
  EXPECT_EQ(Boxes().size(), boxes);
  profiles::List().nperfiles = 1;
}

}  // namespace

namespace {

TEST_F(Window_Test, TheMouseScalesAndShiftsTheSelectedProfilesAfterAConfirmation) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Plot_State& s = engine::State();
  profiles::Plot_Profile& p = profiles::List().profiles[1];
  const std::vector<float> x0 = p.x;
  auto mouse = [](int type, int button, int x, int y) {
    window::Handle_Root(kit::Message{type, button, 0, x, y, 0, 0});
  };
  auto col = [&](double x) {
    return static_cast<int>((0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) *
                            Main_Size()[0]);
  };
  const int row = Main_Size()[1] / 2;
  // A refinement profile cannot be ticked: the profile taken as a pattern.
  profiles::List().files[1].kind = "DATA";
  // Scaling X: the manual box kept, profile 1 ticked.
  sc::Start({sc::Tick_Cell(1416, 3, 1), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  window::Handle_Root(kit::Message{kit::Menu_Select, 40124, 0, 0, 0, 0, 0});
  ASSERT_EQ(s.move_mode, 5);
  // The pivot click, moved upwards, is refused; a still one arms.
  mouse(kit::Mouse_Move, 0, col(50), row);
  mouse(kit::Mouse_Button_Down, 1, col(50), row);
  mouse(kit::Mouse_Button_Up, 1, col(50), row - 40);
  EXPECT_EQ(Boxes().back(), "Error selecting X ref. Try again!");
  mouse(kit::Mouse_Button_Down, 1, col(50), row);
  mouse(kit::Mouse_Button_Up, 1, col(50), row);
  // The reference press at about 50 released at about 60: f = end / start.
  const int a = col(50), b = col(60);
  double xa = 0, xb = 0, y = 0;
  window::Pixel_To_Plot(a, row, xa, y);
  window::Pixel_To_Plot(b, row, xb, y);
  mouse(kit::Mouse_Button_Down, 1, a, row);
  mouse(kit::Mouse_Move, 0, b, row);
  mouse(kit::Mouse_Button_Up, 1, b, row);
  EXPECT_EQ(s.move_mode, 0);
  const double f = xb / xa;
  EXPECT_NEAR(f, 1.2, 0.01);
  for (std::size_t k = 0; k < x0.size(); k += 97) EXPECT_NEAR(p.x[k], x0[k] * f, 1e-3 * x0[k]) << k;
  const std::string asked = Boxes().back();
  EXPECT_EQ(
      asked.rfind("The following profiles will be scaling at X according\rto following equation: X' = ", 0),
      0u)
      << asked;
  EXPECT_NE(asked.find("X0.0000\rpbso4.prf\r"), std::string::npos) << asked;

  // The offset drag: dx in three decimals, dy in one, after " , ".
  const std::vector<float> x1 = p.x, y1 = p.y;
  sc::Start({sc::Tick_Cell(1340, 3, 1), sc::Press(1), sc::Answer_Box(kit::Button::Cancel)});
  window::Handle_Root(kit::Message{kit::Menu_Select, 40149, 0, 0, 0, 0, 0});
  ASSERT_EQ(s.move_mode, 3);
  mouse(kit::Mouse_Move, 0, col(60), row);
  mouse(kit::Mouse_Button_Down, 1, col(60), row);
  mouse(kit::Mouse_Move, 0, col(70), row + 30);
  mouse(kit::Mouse_Button_Up, 1, col(70), row + 30);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  window::Pixel_To_Plot(col(60), row, sx, sy);
  window::Pixel_To_Plot(col(70), row + 30, ex, ey);
  const std::string shift = Boxes().back();
  EXPECT_EQ(shift.substr(0, 63), "The following profiles will be shift to\rthe relative position: ");
  EXPECT_EQ(
      shift.substr(63, shift.find('\r', 63) - 63),
      vdl::Trimmed(records::Formatted_Text("(f8.3)", {static_cast<float>(ex - sx)}), vdl::Trim::Both) +
          " , " +
          vdl::Trimmed(records::Formatted_Text("(f8.1)", {static_cast<float>(ey - sy)}), vdl::Trim::Both));
  EXPECT_EQ(p.x, x1);  // cancelled: nothing moved
  EXPECT_EQ(p.y, y1);
  EXPECT_EQ(s.move_mode, 0);
}

}  // namespace

namespace {

TEST_F(Window_Test, TheSpectralLinesMenuTogglesItsLinesAndAsksForMissingWavelengths) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Plot_State& s = engine::State();
  auto command = [](int id) { window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0}); };
  EXPECT_EQ(kit::WMenuGetState(40218, kit::Item_Enabled), 0);
  auto& c = profiles::List().profiles[1].instr_const;
  c[0] = 1.5406f, c[1] = 1.5444f, c[3] = 0.0f;
  // K-beta missing: Enable opens the wavelength dialog (cancelled here).
  sc::Start({sc::Press(2)});
  command(40220);
  EXPECT_TRUE(s.spectral_lines_on);
  bool asked = false;
  for (const std::string& line : sc::Transcript()) asked = asked || line == "press 2";
  EXPECT_TRUE(asked);
  command(40218);
  EXPECT_TRUE(s.line_shown[2]);
  EXPECT_EQ(kit::WMenuGetState(40218, kit::Item_Checked), 1);
  command(40218);
  EXPECT_FALSE(s.line_shown[2]);
  EXPECT_EQ(kit::WMenuGetState(40218, kit::Item_Checked), 0);
  // A press with the lines on draws them and zooms nothing.
  command(40216);
  const float xmin = s.plot_xmin;
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, 300, 250, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Move, 0, 0, 400, 250, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, 400, 250, 0, 0});
  EXPECT_EQ(s.plot_xmin, xmin);
  EXPECT_NEAR(window::detail::TwoTheta_At_Wavelength(30, 1.5406f, 1.5444f), 30.07574f,
              1e-4);  // numpy: 30.075742
  command(40221);
  EXPECT_FALSE(s.spectral_lines_on);
  EXPECT_FALSE(s.line_shown[0]);
  // Copy profile: "<copy>" of kind COPY at the end.
  command(40102);
  ASSERT_EQ(profiles::List().nperfiles, 2);
  EXPECT_EQ(profiles::List().files[2].file_name, "<copy>");
  EXPECT_EQ(profiles::List().files[2].kind.substr(0, 10), "COPY      ");
  EXPECT_EQ(profiles::List().profiles[2].title, "Copy of pbso4.prf");
}

}  // namespace

namespace {

// A click in the multi view names the profile whose observed curve lies
// nearest the pointer; a zoom does not.
TEST_F(Window_Test, AClickInTheMultiViewNamesThePointedPattern) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  ASSERT_TRUE(window::Handle_Root(kit::Message{kit::Menu_Select, 40102, 0, 0, 0, 0, 0}));  // Copy profile
  profiles::Plot_Profile& second = profiles::List().profiles[2];
  for (float& y : second.y) y += 5000;
  second.y_max += 5000;
  engine::Plot_ReMake();
  ASSERT_TRUE(engine::In_Mode(engine::Mode_Multi));
  const engine::Plot_State& s = engine::State();
  const profiles::Plot_Profile& first = profiles::List().profiles[1];
  const std::size_t i = first.x.size() / 2;
  auto pixel = [&](double x, double y, int& px, int& py) {
    px = static_cast<int>((0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) * 800);
    py = static_cast<int>((1 - (0.15 + 0.7 * (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin))) * 500);
  };
  const struct {
    float y;
    const char* shown;
  } cases[] = {{first.y[i], "Pointed Pattern    1"}, {second.y[i] - 100, "Pointed Pattern    2"}};
  for (const auto& c : cases) {
    int px = 0, py = 0;
    pixel(first.x[i], c.y, px, py);
    window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, px, py, 0, 0});
    window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, px, py, 0, 0});
    EXPECT_EQ(hl::Status_Part(2), c.shown);
  }
  // No profile reaches past its last point: the number is left as it was.
  int k = 0;
  window::Search_Pointed_Pattern(first.x_max + 10, 0, k);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(window::Pointed_Pattern_Text(k), "Pointed Pattern    0");
}

TEST_F(Window_Test, HklGenMarksUnderTheCursorAreFoundAndClearedWithTheProfiles) {
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  engine::Plot_State& s = engine::State();
  const float x0 = s.drawn_xmin, span = s.drawn_xmax - s.drawn_xmin;
  const float low = s.drawn_ymin + 0.25f * (s.drawn_ymax - s.drawn_ymin);
  const float high = s.drawn_ymin + 0.75f * (s.drawn_ymax - s.drawn_ymin);
  // Two marks 0.5 per cent of the width apart and a third far off.
  const float a = x0 + 0.3f * span, b = a + 0.005f * span, c = x0 + 0.7f * span;
  s.generated_reflections = {{a, high}, {b, low}, {c, high}};
  s.generated_labels = {" 1 1 1", " 2 0 0", " 2 2 0"};
  s.hklgen_open = true;
  const float mid = s.drawn_ymin + 0.5f * (s.drawn_ymax - s.drawn_ymin);
  const float bottom = s.drawn_ymin + 0.1f * (s.drawn_ymax - s.drawn_ymin);
  struct Case {
    double x, y;
    std::vector<int> found;
    bool changed, cleared;
  } cases[] = {
      {a, bottom, {1, 2}, true, false},               // below both tops
      {b, bottom, {1, 2}, false, false},              // the same set
      {a, mid, {1}, false, false},                    // below the first top only: a prefix
      {b + 0.011 * span, bottom, {}, false, true},    // beyond the tolerance: gone
      {c, s.drawn_ymax + 1.0, {}, false, false},      // above the window
      {c, mid, {3}, true, false},                     //
      {c - 0.0099 * span, bottom, {3}, false, false}  // just inside 1 per cent
  };
  for (const Case& k : cases) {
    const window::Pointed_Search r = window::Search_HKLGen_Refl(k.x, k.y);
    EXPECT_EQ(r.found, k.found) << k.x << " " << k.y;
    EXPECT_EQ(r.changed, k.changed) << k.x << " " << k.y;
    EXPECT_EQ(r.cleared, k.cleared) << k.x << " " << k.y;
  }
  // The live step leaves the generated set as the one found, the PRF part
  // having run first.
  window::Forget_Pointed();
  engine::Preferences().prf.live_reflections = true;
  window::Live_Pointed_Reflections(a, bottom);
  EXPECT_EQ(window::Pointed_Reflections(), (std::vector<int>{1, 2}));
  // A new profile set forgets the generated reflections and their labels.
  engine::Delete_All_Profiles();
  EXPECT_TRUE(s.generated_reflections.empty());
  EXPECT_TRUE(s.generated_labels.empty());
}

}  // namespace
