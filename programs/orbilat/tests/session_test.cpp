// The visualiser on the scripted view: whole sessions of user acts on the
// example jobs, with the job, the view state, the dialogs' effects and the
// pixels of the main window checked afterwards.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orbilat/gui/gui.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "orbilat/view/view.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = orbilat::gui;
using orbilat::job::Job;
using orbilat::view::View;

const std::string Examples = std::string(QS_SOURCE_DIR) + "/examples/orbilat";

// A folder of each test's own, which is also its HOME (the process id in
// its name: the same test of another build may run at the same time).
fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) /
                     (std::string("orbilat_session_") + info->name() + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Runs a session in a copy of the examples' folder inside home (which is
// also HOME; the session starts in start when one is given) with the acts
// (Exit appended); returns the transcript.
std::vector<std::string> Session(std::vector<sc::Act> acts, const fs::path& home,
                                 const fs::path& start_in = {}) {
  setenv("HOME", home.c_str(), 1);
  const fs::path work = home / "work";
  fs::create_directories(work);
  for (const char* f : {"pbso4.vdf", "monoclinic.vdf", "monoclinic.eld"})
    fs::copy_file(fs::path(Examples) / f, work / f, fs::copy_options::overwrite_existing);
  kit::headless::Reset();
  graphics::Reset_All();
  acts.push_back(sc::Menu(gui::Cmd_Exit));
  sc::Start(acts);
  const fs::path start = fs::current_path();
  testing::internal::CaptureStdout();
  gui::Run_Session({(start_in.empty() ? work : start_in).string() + "/"});
  testing::internal::GetCapturedStdout();
  sc::Stop();
  fs::current_path(start);
  return sc::Transcript();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

int Red(int p) { return (p >> 16) & 255; }
int Green(int p) { return (p >> 8) & 255; }
int Blue(int p) { return p & 255; }

// Whether some pixel within r of (x, y) of an image satisfies is.
template <class F>
bool Near_In(const graphics::Image_View& im, int x, int y, int r, F is) {
  for (int j = std::max(0, y - r); j <= std::min(im.height - 1, y + r); ++j)
    for (int i = std::max(0, x - r); i <= std::min(im.width - 1, x + r); ++i) {
      const auto* row = reinterpret_cast<const uint32_t*>(im.data +
                                                          static_cast<std::ptrdiff_t>(j) * im.stride);
      if (is(static_cast<int>(row[i] & 0xFFFFFFu))) return true;
    }
  return false;
}
template <class F>
bool Near(int x, int y, int r, F is) {
  return Near_In(graphics::Window_Image(kit::Main_Window), x, y, r, is);
}

// Runs a program from its argument vector and waits for it.
int Run_Program(const std::vector<std::string>& argv) { return kit::headless::Spawn(argv, true); }

TEST(Session, TiltSeriesGivesItsCellFromTheWindow) {
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"), sc::Menu(gui::Cmd_Find_Cell)}, Folder());
  ASSERT_FALSE(Job.input_error) << Job.error_text << "\n" << Joined(t);
  EXPECT_TRUE(View.Lattice_View);
  EXPECT_EQ(Job.n_planes, 6);
  // The cell adopted is the B-centred orthorhombic setting that the fixed
  // 5 degree two-fold tolerance finds for this lattice (beta 88.3 in it):
  // twice the volume of the generating primitive cell, and every plane's
  // basis indices give its measured lengths and angle back.
  const auto& c = Job.cells[0];
  const double primitive = 5.43 * 7.12 * 9.87 * std::sin(104.3 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(c.Direct_Volume, 2.0 * primitive, 1e-3 * primitive);
  for (int32_t i = 0; i < Job.n_planes; ++i) {
    const auto& pl = Job.planes[static_cast<std::size_t>(i)];
    const auto dot = [&](const orbilat::job::Vec3I& u, const orbilat::job::Vec3I& v) {
      double sum = 0;
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = 0; k < 3; ++k) sum += u[j] * c.GR[j][k] * v[k];
      return sum;
    };
    const double m1 = std::sqrt(dot(pl.basis_h1, pl.basis_h1)), m2 = std::sqrt(dot(pl.basis_h2, pl.basis_h2));
    EXPECT_NEAR(m1, pl.m1, 0.005 * pl.m1) << i;
    EXPECT_NEAR(m2, pl.m2, 0.005 * pl.m2) << i;
    EXPECT_NEAR(std::acos(dot(pl.basis_h1, pl.basis_h2) / (m1 * m2)) * 180.0 / 3.14159265358979, pl.angle,
                0.005 * pl.angle)
        << i;
  }
}

// The start state: nothing ticked; a job with reflections ticks I_Obs (the
// observed values drawn), and the mouse modes stay off in the plane view.
TEST(Session, StartStateTicksOnlyWhatIsOn) {
  const fs::path home = Folder();
  const auto ticked = [](int c) { return kit::WMenuGetState(c, kit::Item_Checked) == 1; };
  const int modes[] = {gui::Cmd_Rotate_XY, gui::Cmd_Rotate_Z, gui::Cmd_Translate, gui::Cmd_Zoom};
  Session({}, home);
  for (int c :
       {gui::Cmd_I_Obs, gui::Cmd_I_Calc, gui::Cmd_I_Diff, gui::Cmd_Observed, gui::Cmd_2D, gui::Cmd_3D})
    EXPECT_FALSE(ticked(c)) << c;
  for (int c : modes) EXPECT_FALSE(ticked(c)) << c;
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf")}, home);
  ASSERT_FALSE(Job.input_error) << Job.error_text;
  EXPECT_TRUE(ticked(gui::Cmd_I_Obs));
  EXPECT_FALSE(ticked(gui::Cmd_I_Calc));
  EXPECT_FALSE(ticked(gui::Cmd_I_Diff));
  EXPECT_TRUE(ticked(gui::Cmd_2D));
  for (int c : modes) EXPECT_FALSE(ticked(c)) << c;
}

TEST(Session, PlaneOfPbso4ShowsNodesNetOriginAndTitle) {
  // The c* plane of PbSO4 with the net on and the intensities off: a dot on
  // every node allowed by P n m a (hk0: h even), red net lines, blue cell
  // edges from the origin and the yellow title.
  const fs::path home = Folder();
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Observed),
           sc::Menu(gui::Cmd_Recip_Cell), sc::Menu(gui::Cmd_Export_PS), sc::Menu(gui::Cmd_Export_Metafile)},
          home);
  ASSERT_FALSE(Job.input_error) << Job.error_text;
  EXPECT_EQ(gui::Plane_Title(), "L= 0");
  const graphics::Image_View im = graphics::Window_Image(kit::Main_Window);
  // Nodes out to d = 1 A: h up to 8 along a* = 1/8.482, k up to 5 along
  // b* = 1/5.398; the wider range fills 90 per cent, centred.
  const double as = 1 / 8.482, bs = 1 / 5.398;
  const double scale = std::min(0.9 * im.width / (2 * 8 * as), 0.9 * im.height / (2 * 5 * bs));
  const auto px = [&](double x) { return static_cast<int>(std::lround(im.width / 2.0 + x * scale)); };
  const auto py = [&](double y) { return static_cast<int>(std::lround(im.height / 2.0 - y * scale)); };
  const auto white = [](int p) { return Red(p) > 120 && Green(p) > 120 && Blue(p) > 120; };
  // Lines of one pixel width fall on two pixels at half strength.
  const auto red = [](int p) { return Red(p) > 90 && Green(p) < 60 && Blue(p) < 60; };
  const auto blue = [](int p) { return Blue(p) > 90 && Red(p) < 60 && Green(p) < 60; };
  const auto yellow = [](int p) { return Red(p) > 150 && Green(p) > 150 && Blue(p) < 80; };
  EXPECT_TRUE(Near(px(2 * as), py(bs), 1, white));
  EXPECT_TRUE(Near(px(-4 * as), py(-3 * bs), 1, white));
  EXPECT_FALSE(Near(px(as), py(bs), 1, white));  // (1 1 0) is absent
  EXPECT_TRUE(Near(px(3 * as), py(1.5 * bs), 1, red));
  EXPECT_TRUE(Near(px(0.5 * as), py(0), 1, blue));
  EXPECT_TRUE(Near(px(0), py(0.5 * bs), 1, blue));
  bool title = false;
  for (int x = static_cast<int>(0.80 * im.width); x < static_cast<int>(0.95 * im.width) && !title; ++x)
    title = Near(x, static_cast<int>(0.05 * im.height), 3, yellow);
  EXPECT_TRUE(title);
  EXPECT_EQ(gui::Status_Text(2), orbilat::view::Cell_Status_Text(Job.cells[0]));
  EXPECT_EQ(gui::Status_Text(4), "P n m a");

  // The exports, named after the job, rendered back (ghostscript for the
  // PostScript, rsvg-convert for the metafile's SVG) show the same picture.
  const fs::path ps = home / "work" / "pbso4.ps", svg = home / "work" / "pbso4.svg";
  ASSERT_TRUE(fs::exists(ps));
  ASSERT_TRUE(fs::exists(svg));
  const std::string size = "-g" + std::to_string(im.width) + "x" + std::to_string(im.height);
  const fs::path ps_png = home / "ps.png", svg_png = home / "svg.png";
  ASSERT_EQ(Run_Program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", size,
                         "-sOutputFile=" + ps_png.string(), ps.string()}),
            0);
  ASSERT_EQ(Run_Program({"rsvg-convert", "-d", "72", "-p", "72", "-o", svg_png.string(), svg.string()}), 0);
  for (const fs::path& png : {ps_png, svg_png}) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
    cairo_surface_flush(s);
    const graphics::Image_View r{cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                                 cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)};
    EXPECT_EQ(r.width, im.width) << png;
    EXPECT_TRUE(Near_In(r, px(2 * as), py(bs), 2, white)) << png;
    EXPECT_FALSE(Near_In(r, px(as), py(bs), 1, white)) << png;
    EXPECT_TRUE(Near_In(r, px(3 * as), py(1.5 * bs), 2, red)) << png;
    EXPECT_TRUE(Near_In(r, px(0.5 * as), py(0), 2, blue)) << png;
    cairo_surface_destroy(s);
  }
}

TEST(Session, LayersAndDirections) {
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Down), sc::Menu(gui::Cmd_Up),
       sc::Menu(gui::Cmd_Up), sc::Menu(gui::Cmd_A), sc::Menu(gui::Cmd_A)},
      Folder());
  // The generated list spans negative l too: Down goes to layer -1, the two
  // Up steps to layer 1 of c*; a* then shows its own layer 0, and pressing
  // a* again changes nothing.
  EXPECT_LT(View.Layer_Range[2][0], 0);
  EXPECT_EQ(View.Layer[2], 1) << Joined(t);
  EXPECT_EQ(View.View_Axis, 1);
  EXPECT_EQ(gui::Plane_Title(), "H= 0");
}

TEST(Session, LatticeDragTurnsThePointsAboutY) {
  // Open the tilt series and record the points; a left drag of dx pixels
  // turns them about y by 180 dx / W degrees.
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf")}, Folder());
  const auto before = Job.lattice_points;
  const graphics::Image_View im = graphics::Window_Image(kit::Main_Window);
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"),
           sc::Mouse(kit::Mouse_Button_Down, 1, 100, 100), sc::Mouse(kit::Mouse_Move, 1, 160, 100),
           sc::Mouse(kit::Mouse_Button_Up, 1, 160, 100)},
          Folder());
  ASSERT_EQ(before.size(), Job.lattice_points.size());
  const double a = 180.0 / im.width * 60 * 3.14159265358979 / 180.0;
  for (std::size_t i = 0; i < before.size(); i += 7) {
    const auto& p = before[i];
    const auto& q = Job.lattice_points[i];
    EXPECT_NEAR(q[0], p[0] * std::cos(a) + p[2] * std::sin(a), 1e-5) << i;
    EXPECT_NEAR(q[1], p[1], 1e-6) << i;
    EXPECT_NEAR(q[2], -p[0] * std::sin(a) + p[2] * std::cos(a), 1e-5) << i;
  }
}

TEST(Session, CtrlTurnsTheCellsAndShiftTheData) {
  struct Case {
    int keys;
    bool points_turn, cells_turn;
  };
  for (const Case c : {Case{5, false, true}, Case{6, true, false}, Case{4 + 16, false, false}}) {
    Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf")}, Folder());
    const auto points = Job.lattice_points;
    const auto cells = orbilat::lattice::Cell_Axes;
    // The key state rides on the move (a script gives it as the button).
    Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"),
             sc::Mouse(kit::Mouse_Button_Down, 1, 100, 100), sc::Mouse(kit::Mouse_Move, c.keys, 150, 100)},
            Folder());
    EXPECT_EQ(Job.lattice_points != points, c.points_turn) << c.keys;
    EXPECT_EQ(orbilat::lattice::Cell_Axes != cells, c.cells_turn) << c.keys;
  }
}

TEST(Session, ZoomStepsByTenPerCentPerMessage) {
  struct Case {
    int y2;
    float factor;
  };
  for (const Case c : {Case{90, 1.1f}, Case{110, 0.9f}, Case{100, 1.0f}}) {
    Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"), sc::Menu(gui::Cmd_Zoom),
             sc::Mouse(kit::Mouse_Button_Down, 1, 100, 100), sc::Mouse(kit::Mouse_Move, 1, 300, c.y2)},
            Folder());
    EXPECT_FLOAT_EQ(View.Zoom_Factor, c.factor) << c.y2;
  }
}

TEST(Session, CirclesAreRenumberedWithTheirColours) {
  const auto defaults = orbilat::view::View_Settings{}.Circle_Colour;
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Circles),
           sc::Tick_Cell(gui::Fld_Circle_Grid, 2, 2), sc::Type_Cell(gui::Fld_Circle_Grid, 3, 2, "2.0"),
           sc::Tick_Cell(gui::Fld_Circle_Grid, 7, 2), sc::Type_Cell(gui::Fld_Circle_Grid, 8, 2, "1.5"),
           sc::Tick_Cell(gui::Fld_Circle_Grid, 2, 3), sc::Press(1)},
          Folder());
  // Positions 2 and 7 become circles 1 and 2; position 3 has no d and is
  // dropped.
  ASSERT_EQ(View.N_Circles, 2);
  EXPECT_FLOAT_EQ(View.Circle_D[0], 2.0f);
  EXPECT_FLOAT_EQ(View.Circle_D[1], 1.5f);
  EXPECT_EQ(View.Circle_Colour[0], defaults[1]);
  EXPECT_EQ(View.Circle_Colour[1], defaults[6]);
}

TEST(Session, DminDialogSetsLimitsAndRefusesZero) {
  struct Case {
    const char* text;
    float d_min, limit;
    bool box;
  };
  for (const Case c :
       {Case{"0.8", 0.8f, 1.25f, false}, Case{"2.0", 2.0f, 1.0f, false}, Case{"0", 1.0f, 1.0f, true},
        Case{"+.8", 0.8f, 1.25f, false}, Case{"0,8", 1.0f, 1.0f, true}, Case{"nan", 1.0f, 1.0f, true}}) {
    const auto t = Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Dmin),
                            sc::Type(gui::Fld_Dmin, c.text), sc::Press(1), sc::Answer_Box(kit::Button::OK)},
                           Folder());
    EXPECT_FLOAT_EQ(Job.d_min, c.d_min) << c.text;
    EXPECT_FLOAT_EQ(Job.limits[3], c.limit) << c.text;
    EXPECT_FLOAT_EQ(Job.limits[0], -c.limit) << c.text;
    EXPECT_EQ(Joined(t).find("box \"Error Message\"") != std::string::npos, c.box) << Joined(t);
  }
}

TEST(Session, DynamicCellFollowsTrackbarsAndFineBoxes) {
  // Orthorhombic PbSO4: a at +25 coarse is 1.25 a; Fine on b and -50 is
  // 0.95 b; alpha's trackbar is disabled.
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Dynamic),
           sc::Choose(gui::Fld_Dyn_Track, 25), sc::Tick(gui::Fld_Dyn_Fine[1]),
           sc::Choose(gui::Fld_Dyn_Track + 1, -50), sc::Choose(gui::Fld_Dyn_Track + 3, 30)},
          Folder());
  EXPECT_NEAR(Job.cells[0].Cell_Lengths[0], 8.482f * 1.25f, 2e-4f);
  EXPECT_NEAR(Job.cells[0].Cell_Lengths[1], 5.398f * 0.95f, 2e-4f);
  EXPECT_FLOAT_EQ(Job.cells[0].Cell_Angles[0], 90.0f);
  EXPECT_FLOAT_EQ(gui::Dynamic.divisor[1], 1000.0f);
  EXPECT_EQ(gui::Status_Text(2), orbilat::view::Cell_Status_Text(Job.cells[0]));
}

TEST(Session, WrongGroupKeepsThePreviousOne) {
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Group),
       sc::Type(gui::Fld_Group_Text, "Q 9 z"), sc::Press(1), sc::Answer_Box(kit::Button::OK)},
      Folder());
  EXPECT_NE(Joined(t).find("box \"Error Message\""), std::string::npos);
  EXPECT_EQ(gui::Status_Text(4), "P n m a");
}

TEST(Session, ZoneAxisNeedsThreeNumbers) {
  struct Case {
    const char* text;
    int view_axis;
    const char* title;
  };
  for (const Case c : {Case{"1 1 0", 4, "View [uvw]= 1   1   0"}, Case{"1 1", 3, "L= 0"}}) {
    Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Zone),
             sc::Type(gui::Fld_Zone_Text, c.text), sc::Press(1)},
            Folder());
    EXPECT_EQ(View.View_Axis, c.view_axis) << c.text;
    EXPECT_EQ(gui::Plane_Title(), c.title) << c.text;
  }
  // The zone's in-plane vectors are perpendicular to [1 1 0].
  for (const auto& v : View.Zone_Basis) EXPECT_EQ(v[0] + v[1], 0);
}

TEST(Session, UnitCellDialogWantsSixNumbersInTheFirstField) {
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_Cells),
       sc::Type(gui::Fld_Cell1, "8 5 7 90 90"), sc::Tick(gui::Fld_Multiple),
       sc::Type(gui::Fld_Cell2, "8 5 7 90 90"), sc::Press(1), sc::Answer_Box(kit::Button::OK),
       sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Cells), sc::Type(gui::Fld_Cell1, "9 6 7 90 90 90"),
       sc::Tick(gui::Fld_Multiple), sc::Type(gui::Fld_Cell2, "4, 4, 4, 90, 90, 90"), sc::Press(1)},
      Folder());
  // Five numbers: the message, naming the field, and the first cell kept;
  // the second field is said and skipped too; then six numbers in each
  // field give two cells.
  const std::string text = Joined(t);
  const auto first = text.find("box \"Error Message\"");
  EXPECT_NE(first, std::string::npos) << text;
  const auto second = text.find("box \"Error Message\"", first + 1);
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.find("box \"Error Message\"", second + 1), std::string::npos) << text;
  EXPECT_EQ(Job.n_cells, 2);
  EXPECT_FLOAT_EQ(Job.cells[0].Cell_Lengths[0], 9.0f);
  EXPECT_FLOAT_EQ(Job.cells[1].Cell_Lengths[2], 4.0f);
  EXPECT_EQ(gui::Status_Text(2), orbilat::view::Cell_Status_Text(Job.cells[0]));
}

TEST(Session, ViewsSwitchAndCloseReturnsToTheTitle) {
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf")}, Folder());
  EXPECT_EQ(kit::Toolbar_In(1), gui::Main_Menu);
  EXPECT_EQ(kit::Toolbar_In(2), gui::Plane_Toolbar);
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_3D)}, Folder());
  EXPECT_TRUE(View.Lattice_View);
  EXPECT_GT(Job.n_points, 0);
  EXPECT_EQ(kit::Toolbar_In(2), gui::Lattice_Toolbar);
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Menu(gui::Cmd_3D),
           sc::Menu(gui::Cmd_2D), sc::Menu(gui::Cmd_Close)},
          Folder());
  EXPECT_FALSE(View.Plane_View);
  EXPECT_FALSE(View.Lattice_View);
  EXPECT_TRUE(Job.input_file.empty());
  EXPECT_EQ(gui::Status_Text(4), " ");
  EXPECT_EQ(kit::Toolbar_In(2), 0);
}

TEST(Session, ReciprocalCellsDialogBesideTheLatticeView) {
  // The ranges of cell 1 are taken, those of a cell the job lacks are not;
  // a plane command over the lattice view (no plane basis) draws no net;
  // Exit takes the reciprocal cell off again.
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"), sc::Menu(gui::Cmd_Recip_Cell),
       sc::Type_Cell(gui::Fld_Cell_Ranges, 1, 2, "3"), sc::Type_Cell(gui::Fld_Cell_Ranges, 1, 4, "5"),
       sc::Menu(gui::Cmd_I_Calc), sc::Press(gui::Fld_Exit)},
      Folder());
  EXPECT_EQ(View.Cell_Range[0][0][1], 3) << Joined(t);
  EXPECT_EQ(View.Cell_Range[1][0][1], 1);
  EXPECT_FALSE(View.Show_Recip_Cell);
  EXPECT_TRUE(View.Plot_Cell[0]);
  EXPECT_EQ(View.Intensity_Mode, 1);
}

TEST(Session, PickedNodeOpensTheChildWindow) {
  // A right click before any pick shows the origin; a left click within 5
  // pixels of node (2 1 0) picks it, and the next right click shows it in
  // the window, opened again under its title.
  const double as = 1 / 8.482, bs = 1 / 5.398, width = 1024, height = 614;
  const double scale = std::min(0.9 * width / (2 * 8 * as), 0.9 * height / (2 * 5 * bs));
  const int x = static_cast<int>(std::lround(width / 2 + 2 * as * scale)) + 4;
  const int y = static_cast<int>(std::lround(height / 2 - bs * scale)) - 4;
  Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf"), sc::Mouse(kit::Mouse_Button_Down, 3, 10, 10),
       sc::Mouse(kit::Mouse_Button_Down, 1, x, y), sc::Mouse(kit::Mouse_Button_Down, 3, x, y)},
      Folder());
  ASSERT_EQ(graphics::Window_Image(kit::Main_Window).width, 1024);
  EXPECT_EQ(View.Picked_Hkl, (std::array<int32_t, 3>{2, 1, 0}));
  EXPECT_GT(View.Lattice_Window, 0);
  EXPECT_TRUE(kit::headless::Window_Open(View.Lattice_Window));
  std::vector<std::string> titles;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Open_Child) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"HKL 0  0  0", "HKL 2  1  0"}));
}

// A job chosen in another folder makes that folder the working one: the
// exports go beside the job, and each says where; Determine Unit Cell on a
// job without electron-diffraction spots says why it cannot.
TEST(Session, ExportsGoBesideTheJobChosenAndSayWhere) {
  const fs::path home = Folder(), other = home / "other", work = home / "work";
  fs::create_directories(other);
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File((work / "pbso4.vdf").string()),
           sc::Menu(gui::Cmd_Export_PS), sc::Menu(gui::Cmd_Export_Metafile), sc::Menu(gui::Cmd_Find_Cell)},
          home, other);
  EXPECT_TRUE(fs::exists(work / "pbso4.ps"));
  EXPECT_FALSE(fs::exists(other / "pbso4.ps"));
  std::vector<std::string> boxes;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find((work / "pbso4.ps").string()), std::string::npos) << boxes[0];
  // The metafile's box names the file written.
  EXPECT_TRUE(fs::exists(work / "pbso4.svg"));
  EXPECT_NE(boxes[1].find((work / "pbso4.svg").string()), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[2].find("electron-diffraction"), std::string::npos) << boxes[2];
}

// The last session's folder is where a session without an argument
// starts; a folder argument, relative ones taken from the folder the
// program started in ("." and "job/." too), wins; a file name is kept, not
// read; the folder left is written back.
TEST(Settings, LastDirectoryArgumentAndFileWritten) {
  const fs::path home = Folder();
  const fs::path last = home / "last", arg = home / "arg";
  fs::create_directories(home / ".qds");
  fs::create_directories(last);
  fs::create_directories(arg / "job");
  std::ofstream(home / ".qds" / "orbl.set") << "! comment\n\n  lastDir=" << last.string() << "\n";
  setenv("HOME", home.c_str(), 1);
  const fs::path start = fs::current_path();
  fs::current_path(arg);
  gui::Read_Settings();
  EXPECT_EQ(fs::current_path(), last);
  gui::Take_Argument({(arg / "job.vdf").string()});
  EXPECT_EQ(fs::current_path(), arg);
  EXPECT_EQ(gui::Settings.Job_Name, "job.vdf");
  gui::Take_Argument({"nofolder.vdf"});
  EXPECT_EQ(fs::current_path(), arg);
  EXPECT_EQ(gui::Settings.Job_Name, "nofolder.vdf");
  // A loop of links is said as such, never taken for a job's name.
  fs::create_symlink("lB", arg / "lA");
  fs::create_symlink("lA", arg / "lB");
  EXPECT_EQ(gui::Take_Argument({"lA"}), "lA: too many levels of symbolic links");
  EXPECT_EQ(fs::current_path(), arg);
  struct Case {
    std::string argument;
    fs::path folder;
  };
  for (const Case& c :
       {Case{last.string(), last}, Case{".", arg}, Case{"./", arg}, Case{"job", arg / "job"},
        Case{"job/", arg / "job"}, Case{"job/.", arg / "job"}, Case{arg.string() + "/.", arg}}) {
    fs::current_path(last);
    gui::Take_Argument({c.argument});
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(c.folder)) << c.argument;
    EXPECT_EQ(gui::Settings.Job_Name, "") << c.argument;
  }
  gui::Take_Argument({"."});
  gui::Write_Settings();
  EXPECT_EQ(fs::current_path(), arg);
  fs::current_path(start);
  // The file's own lines stay; its last directory is the folder left.
  std::ifstream in(home / ".qds" / "orbl.set");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "! comment\n\n  LastDirectory = " + arg.string() + "\n");
  // A file written anew is the writer's three lines.
  fs::remove(home / ".qds" / "orbl.set");
  gui::Read_Settings();
  fs::current_path(arg);
  gui::Write_Settings();
  fs::current_path(start);
  std::ifstream again(home / ".qds" / "orbl.set");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}),
            "! Last Working Directory \n  LastDirectory = " + arg.string() + "\n   \n");
  // A settings file that cannot be written (its folder is a file) is said.
  fs::remove_all(home / ".qds");
  std::ofstream(home / ".qds") << "not a folder\n";
  gui::Read_Settings();
  kit::headless::Reset();
  gui::Write_Settings();
  fs::current_path(start);
  std::vector<std::string> boxes;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("orbl.set was not saved"), std::string::npos) << boxes[0];
}

// A job that is not there is said so (not as a cell that does not read),
// and with no job open there is no plot to export: nothing is written. An
// export that cannot be written names the file it would have written.
TEST(Session, AMissingJobIsSaidAndNoPlotIsExported) {
  const fs::path home = Folder(), work = home / "work";
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File((work / "nosuch.vdf").string()),
           sc::Menu(gui::Cmd_Export_PS)},
          home);
  std::vector<std::string> boxes;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("nosuch.vdf: the file does not exist"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("no job is open"), std::string::npos) << boxes[1];
  EXPECT_FALSE(fs::exists(work / "nosuch.ps"));
  EXPECT_FALSE(fs::exists(work / "orbilat.ps"));
  fs::create_directories(work / "pbso4.svg");
  Session({sc::Menu(gui::Cmd_Open), sc::Answer_File((work / "pbso4.vdf").string()),
           sc::Menu(gui::Cmd_Export_Metafile)},
          home);
  boxes.clear();
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("could not be written to " + (work / "pbso4.svg").string()), std::string::npos)
      << boxes[0];
}

}  // namespace
