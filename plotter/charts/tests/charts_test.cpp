// The generic-graphs window on the scripted kit: its commands on .gdf
// files (open, reload of an edited file, refusals by extension, close,
// exit) and the pixels of its charts: two curves in the first two style
// colours where the plot area maps their points, a histogram standing on
// 0, pie slices in style colours clockwise from the top; the exports
// written under the kind's extension.
#include "plotter/charts/window.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gr = graphics;
namespace ch = plotter::charts;
using graphics::testing::Colour_Near;

constexpr int Red = gr::Rgb(255, 0, 0), Blue = gr::Rgb(0, 0, 255), Yellow = gr::Rgb(255, 255, 0),
              White = gr::Rgb(255, 255, 255);

const char* Example =
    "TITLE  Lattice parameter against temperature\nN_PLOTS 2\nLEGEND_X Temperature (K)\n"
    "LEGEND_Y a (Angstrom)\nPLOT_TYPE polyline\n{/ heating\nN_POINTS 3\n  10.0  5.431\n  50.0  5.433\n"
    " 100.0  5.437\nlegend\n/}\n{/ cooling\nN_POINTS 2\n 100.0  5.436  0.002\n  10.0  5.430  0.002\n"
    "marker\nerrbar\n/}\n";

class Charts : public ::testing::Test {
 protected:
  fs::path dir, was;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qs-charts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    was = fs::current_path();
    setenv("HOME", dir.c_str(), 1);
    unsetenv("QUANDREL");
    kit::headless::Reset();
    sc::Start({});
    ASSERT_TRUE(plotter::window::Start_Up({}));
    fs::current_path(dir);
  }
  void TearDown() override {
    sc::Stop();
    graphics::Release_Font_Caches();
    fs::current_path(was);
    if (!HasFailure()) fs::remove_all(dir);
  }
};

// The pixel of a point of the plot area (0.15 ... 0.85 of 1000 x 600).
double Px(double x, double lo, double hi) { return 150 + 700 * (x - lo) / (hi - lo); }
double Py(double y, double lo, double hi) { return 600 - (90 + 420 * (y - lo) / (hi - lo)); }

TEST_F(Charts, CommandsReadRefuseAndRedraw) {
  std::ofstream("a.GDF") << Example;
  std::ofstream("a.gdf.bak") << Example;
  sc::Start({sc::Answer_File("a.GDF"), sc::Menu(ch::Cmd_Reload), sc::Menu(ch::Cmd_Close),
             sc::Menu(ch::Cmd_Reload), sc::Answer_File("a.gdf.bak"), sc::Menu(ch::Cmd_Exit)});
  ch::Generic_Graphics_Window(true);
  const auto& calls = kit::headless::Calls();
  int refusals = 0;
  for (const auto& c : calls)
    if (c.kind == kit::headless::Call_Kind::Message_Box &&
        c.text == "Incompatible format for Graphics representation!")
      ++refusals;
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(sc::Script().empty());
  EXPECT_EQ(plotter::graphs::Graphs().graph_window, 0);
  // The window's commands do nothing once it is closed.
  EXPECT_TRUE(ch::Generic_Graphs_Command(ch::Cmd_Open));
  EXPECT_FALSE(ch::Generic_Graphs_Command(40207));
  // a.GDF was read; after Close the reload asked for a file again.
  EXPECT_EQ(plotter::graphs::Graphs().graph_file, "a.gdf.bak");
}

TEST_F(Charts, ChartsShowTheirColoursWhereThePointsMap) {
  struct Case {
    const char* text;
    std::vector<std::tuple<double, double, int>> pixels;  // x, y from the top, colour
  };
  // Curve 1 at x 77.5 and curve 2 there (y ranges 5.428 ... 5.439 with the
  // error bars' 0.002).
  const double lo = 5.428, hi = 5.439;
  const auto pie_at = [](double degrees, double r) {
    const double a = degrees * 3.14159265358979 / 180;
    return std::pair<double, double>{500 + 180 * r * std::cos(a), 300 - 180 * r * std::sin(a)};
  };
  const auto [p1x, p1y] = pie_at(36, 0.5);
  const auto [p2x, p2y] = pie_at(-54, 0.5);
  const auto [p3x, p3y] = pie_at(-144, 0.5);
  const Case cases[] = {
      {Example,
       {{Px(77.5, 10, 100), Py(5.433 + 0.004 * 27.5 / 50, lo, hi), Red},
        {Px(77.5, 10, 100), Py(5.430 + 0.006 * 67.5 / 90, lo, hi), Blue},
        {Px(30, 10, 100), Py(5.437, lo, hi), White}}},
      {"PLOT_TYPE histogram\nN_PLOTS 1\n{/ h\nN_POINTS 3\n1 2\n2 4\n3 3\n/}\n",
       {{Px(2, 0.5, 3.5), Py(2, 0, 4), Red},
        {Px(1, 0.5, 3.5), Py(0.1, 0, 4), Red},
        {Px(1, 0.5, 3.5), Py(3, 0, 4), White}}},
      {"PLOT_TYPE piechart\nN_PLOTS 1\n{/ p\nN_POINTS 3\n1 30 a\n2 20 b\n3 50 c\n/}\n",
       {{p1x, p1y, Red}, {p2x, p2y, Blue}, {p3x, p3y, Yellow}}},
  };
  // The window open as the loop keeps it, each chart read through Open.
  kit::Child_Options o;
  o.width = 1000;
  o.height = 600;
  const int window = kit::WindowOpenChild("Generic Graphics on Spectrel", o);
  ASSERT_GT(window, 0);
  plotter::graphs::Graphs().graph_window = window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream("c.gdf") << c.text;
    sc::Start({sc::Answer_File("c.gdf")});
    ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
    const gr::Image_View v = gr::Window_Image(window);
    ASSERT_EQ(v.width, 1000);
    ASSERT_EQ(v.height, 600);
    for (const auto& [x, y, colour] : c.pixels) EXPECT_TRUE(Colour_Near(v, x, y, colour)) << x << " " << y;
  }
  // The exports take the extension of their kind.
  sc::Start({sc::Answer_File("chart.txt")});
  EXPECT_EQ(ch::Export_Generic_Graphics("ps"), "chart.ps");
  EXPECT_GT(fs::file_size("chart.ps"), 1000u);
  sc::Start({sc::Answer_File("chart")});
  const std::string metafile = ch::Export_Generic_Graphics("emf");
  EXPECT_TRUE(fs::exists(metafile)) << metafile;
  EXPECT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Exit), -1);
}

// The chart of the sequential runs' file: the curves chosen in the dialog
// hold the values numpy parses from the file, and a reload shows the
// choices again.
TEST_F(Charts, SequentialFileChartsTheChosenQuantities) {
  const fs::path data = fs::path(QS_SOURCE_ROOT) / "plotter/graphs/tests/data";
  fs::copy_file(data / "pbso4.seq", "pbso4.seq");
  kit::Child_Options o;
  o.width = 1000;
  o.height = 600;
  plotter::graphs::Reset_Generic_Graphics();
  plotter::graphs::Graphs().graph_window = kit::WindowOpenChild("Generic Graphics on Spectrel", o);
  // Rows: 2 Global Chi**2, 3 R_Bragg(%), 34 Cell_A_ph1_pat1 (parameter 29), 28 Biso_O3_ph1.
  const int rows[] = {2, 3, 34, 28};
  std::vector<sc::Act> acts = {sc::Answer_File("pbso4.seq")};
  for (const int r : rows) acts.push_back(sc::Tick_Cell(1634, 1, r));
  acts.push_back(sc::Tick_Cell(1634, 3, 34));
  acts.push_back(sc::Press(1));
  sc::Start(acts);
  ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
  const auto& g = plotter::graphs::Graphs();
  ASSERT_EQ(g.n_plots, 4);
  EXPECT_EQ(g.n_points[0], 3);
  // The curves in the order of the quantities.
  EXPECT_EQ(g.curve_name[3], "Cell_A_ph1_pat1");
  EXPECT_TRUE(g.errbar_flag[3]);
  EXPECT_FALSE(g.errbar_flag[2]);
  std::ifstream expected(data / "pbso4_seq_expected.txt");
  int checked = 0;
  for (std::string line; std::getline(expected, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int block = 0;
    std::string name, rest;
    in >> block;
    in >> std::ws;
    std::getline(in, rest);
    const std::size_t cut = rest.rfind(' ', rest.rfind(' ') - 1);
    name = rest.substr(0, cut);
    std::istringstream numbers(rest.substr(cut));
    double value = 0, sigma = 0;
    numbers >> value >> sigma;
    int k = 0;
    while (k < g.n_plots && g.curve_name[static_cast<std::size_t>(k)] != name) ++k;
    ASSERT_LT(k, g.n_plots) << name;
    EXPECT_FLOAT_EQ(g.Y(block - 1, k), static_cast<float>(value)) << name << " " << block;
    EXPECT_FLOAT_EQ(g.Sig(block - 1, k), static_cast<float>(sigma)) << name << " " << block;
    EXPECT_FLOAT_EQ(g.X(block - 1, k), 0.0f);  // the temperatures of the runs
    ++checked;
  }
  EXPECT_EQ(checked, 12);
  // A reload shows the choices kept: OK alone gives the same curves.
  sc::Start({sc::Press(1)});
  ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Reload), 0);
  EXPECT_EQ(g.n_plots, 4);
  EXPECT_TRUE(g.errbar_flag[3]);
  EXPECT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Exit), -1);
}

// The chart kind chosen in the dialog enables the error-bar and marker
// columns for lines only, while the dialog is open: after a histogram they
// start disabled, and PolyLine enables them again.
TEST_F(Charts, ChartKindEnablesTheErrorBarAndMarkerColumns) {
  fs::copy_file(fs::path(QS_SOURCE_ROOT) / "plotter/graphs/tests/data/pbso4.seq", "pbso4.seq");
  plotter::graphs::Reset_Generic_Graphics();
  plotter::graphs::Graphs().plot_type = "histo";
  const sc::Act acts[] = {sc::Tick_Cell(1634, 1, 34),
                          sc::Tick_Cell(1634, 3, 34),  // refused
                          sc::Tick(1638),
                          sc::Tick_Cell(1634, 3, 34),
                          sc::Tick(1640),
                          sc::Tick_Cell(1634, 4, 34),  // refused
                          sc::Tick(1638),
                          sc::Tick_Cell(1634, 4, 34),
                          sc::Tick(1639),
                          sc::Tick_Cell(1634, 5, 34),
                          sc::Tick(1638),
                          sc::Press(1)};
  std::vector<sc::Act> script = {sc::Answer_File("pbso4.seq")};
  script.insert(script.end(), std::begin(acts), std::end(acts));
  sc::Start(script);
  ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
  std::vector<std::string> refused;
  for (const std::string& line : sc::Transcript())
    if (line.rfind("refused", 0) == 0) refused.push_back(line);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], "refused " + sc::Describe(acts[1]));
  EXPECT_EQ(refused[1], "refused " + sc::Describe(acts[5]));
  const auto& g = plotter::graphs::Graphs();
  EXPECT_EQ(g.plot_type, "polyl");
  ASSERT_EQ(g.n_plots, 1);
  EXPECT_TRUE(g.errbar_flag[0]);
  EXPECT_TRUE(g.marker_flag[0]);
  EXPECT_TRUE(g.legend_flag[0]);  // the legend column stays enabled for every kind
}

// One X quantity at most: ticking a box clears the others (selecting a
// cell does not), and with none ticked the X is the temperature.
TEST_F(Charts, XChoiceIsExclusive) {
  fs::copy_file(fs::path(QS_SOURCE_ROOT) / "plotter/graphs/tests/data/pbso4.seq", "pbso4.seq");
  plotter::graphs::Reset_Generic_Graphics();
  const auto& seq = plotter::graphs::Graphs().seq;
  struct Case {
    std::vector<sc::Act> ticks;
    int x;  // the quantity taken as X
  };
  const Case cases[] = {
      {{sc::Tick_Cell(1633, 1, 3), sc::Tick_Cell(1633, 1, 5)}, 5},
      {{sc::Tick_Cell(1633, 1, 3), sc::Select(1633, 1, 2, 1, 2)}, 3},  // a selection toggles nothing
      {{sc::Tick_Cell(1633, 1, 3), sc::Tick_Cell(1633, 1, 3, false)}, 1},
  };
  for (const Case& c : cases) {
    std::vector<sc::Act> script = {sc::Answer_File("pbso4.seq"), sc::Tick_Cell(1634, 1, 2)};
    script.insert(script.end(), c.ticks.begin(), c.ticks.end());
    script.push_back(sc::Press(1));
    sc::Start(script);
    ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
    for (std::size_t q = 0; q < seq.x_choice.size(); ++q)
      EXPECT_EQ(seq.x_choice[q], static_cast<int>(q) + 1 == c.x ? 1 : 0) << "quantity " << q + 1;
  }
}

// A curve ticked past the 40 a chart holds is unticked again with a box,
// and the dialog goes on to chart the 40.
TEST_F(Charts, CurvesPastTheMostAreUnticked) {
  std::ofstream seq("many.seq");
  seq << "NEW_REFINEMENT many\nNUMPAR 41\nN_PATT 1\nNPHASE 1\nPARVAL 1 0.0 0\nGLOBAL_CHI_2 1.0\n"
         " 1 R_Bragg(%): 4.0 0.1\n 1 Unit_Cell_Volume: 300.0 0.1\n 1 Weight_Fraction: 100.0 0.1\n";
  for (int p = 1; p <= 41; ++p) seq << " " << p << " P" << p << " " << p << ".0 0.1\n";
  seq.close();
  plotter::graphs::Reset_Generic_Graphics();
  std::vector<sc::Act> script = {sc::Answer_File("many.seq")};
  for (int row = 6; row <= 46; ++row) script.push_back(sc::Tick_Cell(1634, 1, row));
  script.push_back(sc::Answer_Box(kit::Button::OK));
  script.push_back(sc::Press(1));
  sc::Start(script);
  ASSERT_EQ(ch::Ihand_Generic_Graphics(ch::Cmd_Open), 0);
  int boxes = 0;
  for (const auto& c : kit::headless::Calls())
    boxes += c.kind == kit::headless::Call_Kind::Message_Box &&
             c.text == "Maximum number of curves attained!";
  EXPECT_EQ(boxes, 1);
  const auto& g = plotter::graphs::Graphs();
  ASSERT_EQ(g.n_plots, 40);
  EXPECT_EQ(g.curve_name[39], "P40");
}

}  // namespace
