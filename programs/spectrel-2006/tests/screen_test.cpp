// What spectrel-2006 pbso4.prf 800 500 puts on the screen, grabbed from a
// real X server (run under xvfb-run; on the offscreen platform the widget
// is rendered instead): red observed points, the black calculated and blue
// difference curves and the green reflection ticks where the layout of
// tools/plotter/plot_fixtures.py puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "grab.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/testing/vector_files.hpp"
#include "plotter/window/quickview.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;

using spectrel_test::Grab;
using spectrel_test::Near;

// The layout of the picture: the window's data limits and, for each curve,
// points in data units (tools/plotter/plot_fixtures.py).
struct Layout {
  // The pixel mapping in the test divides by xmax - xmin and by ymax - ymin, so the file has to
  // give two different numbers for each pair.
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<std::pair<double, double>> observed, calculated, difference;
  std::vector<std::array<double, 3>> ticks;  // x, y top, y bottom
};

// Reads by words after the header: one word and the four limits, then records of a kind and its
// numbers until the stream ends. Line breaks after the header carry no meaning, so a record is
// told apart by its kind alone.
Layout Read_Layout() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_layout.txt");
  Layout l;
  std::string word;
  std::getline(in, word);  // header
  in >> word >> l.xmin >> l.xmax >> l.ymin >> l.ymax;
  for (std::string kind; in >> kind;) {
    double x = 0, y = 0, z = 0;
    in >> x >> y;
    // A kind that none of these tests knows still has its two numbers taken and is then dropped,
    // so the next record starts in the right place.
    if (kind == "obs") l.observed.emplace_back(x, y);
    if (kind == "calc") l.calculated.emplace_back(x, y);
    if (kind == "diff") l.difference.emplace_back(x, y);
    // A tick has a third number. It must be taken here, or the loop would read it as the next
    // kind.
    if (kind == "tick") {
      in >> z;
      l.ticks.push_back({x, y, z});
    }
  }
  return l;
}

// The four tests exclude one another, so a pixel counts for one colour at most. Green accepts a
// band around 128 and not a bright 255, and its lower limit of 100 keeps it apart from Black,
// which wants every channel below 80.
bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Black(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Blue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 80 && qGreen(p) < 80; }
bool Green(QRgb p) { return qGreen(p) > 100 && qGreen(p) < 160 && qRed(p) < 60 && qBlue(p) < 60; }

// The columns (scaled to 800 wide) where the ticks' green shows.
std::set<int> Green_Columns(const QImage& image) {
  // Scaling makes pictures of different widths comparable: in one 1000 wide, pixel 500 falls in
  // column 400. Narrower pictures leave gaps, at 400 wide only even columns can occur, and
  // Same_Columns allows for that with its margin of 2.
  std::set<int> columns;
  // A null image has no rows, so a picture that could not be loaded gives the empty set, which
  // never matches.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Green(image.pixel(x, y))) columns.insert(x * 800 / image.width());
  return columns;
}

// Every column of one set within 2 of a column of the other, both ways.
bool Same_Columns(const std::set<int>& a, const std::set<int>& b) {
  auto covered = [](const std::set<int>& from, const std::set<int>& by) {
    for (int c : from) {
      // The first column not below c - 2 is the only candidate needed: for c = 100, if that one is
      // 103, nothing lies in 98 to 102.
      const auto it = by.lower_bound(c - 2);
      if (it == by.end() || *it > c + 2) return false;
    }
    return true;
  };
  // One direction alone would let missing or extra ticks through. Testing a for emptiness is
  // enough, since a filled a is never covered by an empty b.
  return !a.empty() && covered(a, b) && covered(b, a);
}

// Runs a program found through PATH and waits for it. False covers a program that is not installed
// as well as one that fails, and the callers then leave out their comparison.
bool Tool_Runs(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  // The pointers lead into the caller's strings, which outlive the spawn; the cast is there
  // because posix_spawnp takes its arguments as char* without const.
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error number directly, and there is then no child to wait for. Where
  // the failure shows up in the child instead, the exit status 127 gives false below.
  if (posix_spawnp(&pid, words[0], nullptr, nullptr, words.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status has a meaning only for a child that ended by itself, so one ended by a signal
  // is ruled out first.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Plotter_Screen_Test, ProfileCurvesAndTicksStandWhereTheLayoutPutsThem) {
  // The process number in the name keeps runs at the same time out of each other's folder.
  const fs::path home = fs::temp_directory_path() / ("plotter_screen_" + std::to_string(getpid()));
  fs::create_directories(home);
  // HOME has to point to the scratch folder before Start_Up, so that whatever is looked up through
  // it is found there and not in the account running the test.
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  kit::headless::Reset();
  kit::qt::Start({});  // no user: the preference warning takes its default button
  // With the variable set, a run meant for a real display fails if Qt came up on another platform.
  if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
    EXPECT_EQ(QGuiApplication::platformName(), want);
  }
  ASSERT_TRUE(plotter::window::Start_Up({std::string(QS_TEST_DATA) + "/pbso4.prf", "800", "500"}));
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  const QImage image = Grab(drawing);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
  // The positions are fractions of the grabbed size, so they hold even if the drawing area is not
  // exactly 800 by 500.
  const double W = image.width(), H = image.height();
  const Layout l = Read_Layout();
  // The plot's frame spans 0.15 to 0.85 of the picture: at 800 wide, xmin falls on 120 and xmax on
  // 680.
  auto px = [&](double x) { return (0.15 + 0.7 * (x - l.xmin) / (l.xmax - l.xmin)) * W; };
  // Image rows count downwards while y grows upwards, hence the 1 - : at 500 high, ymin falls on
  // row 425 and ymax on row 75.
  auto py = [&](double y) { return (1 - (0.15 + 0.7 * (y - l.ymin) / (l.ymax - l.ymin))) * H; };
  int misses = 0;
  auto count = [&](const std::vector<std::pair<double, double>>& points, bool (*test)(QRgb),
                   const char* what) {
    int found = 0;
    for (const auto& [x, y] : points) found += Near(image, px(x), py(y), test);
    // Multiplying before dividing keeps the integer share close to nine tenths: 25 points ask for
    // 225 / 10 = 22.
    EXPECT_GE(found, static_cast<int>(points.size()) * 9 / 10) << what;
    misses += static_cast<int>(points.size()) - found;
  };
  count(l.observed, Red, "observed points");
  count(l.calculated, Black, "calculated curve");
  count(l.difference, Blue, "difference curve");
  int ticks = 0;
  // The middle of the tick is looked up, away from both of its ends.
  for (const auto& t : l.ticks) ticks += Near(image, px(t[0]), py(0.5 * (t[1] + t[2])), Green);
  EXPECT_GE(ticks, static_cast<int>(l.ticks.size()) * 9 / 10);

  // The picture saved and printed: the ticks in the same columns. The
  // files are of the drawing area's size, rendered back at it.
  const std::set<int> shown = Green_Columns(image);
  // The outside converters get the grabbed size, so their pictures have the same columns as the
  // grab.
  const std::string w = std::to_string(image.width()), h = std::to_string(image.height());
  namespace en = plotter::engine;
  ASSERT_TRUE(en::Export_Plot_To(en::Export_Format::Bitmap, (home / "plot.png").string()));
  EXPECT_TRUE(
      Same_Columns(shown, Green_Columns(QImage(QString::fromStdString((home / "plot.png").string())))));
  ASSERT_TRUE(en::Export_Plot_To(en::Export_Format::Bitmap, (home / "plot.bmp").string()));
  EXPECT_TRUE(
      Same_Columns(shown, Green_Columns(QImage(QString::fromStdString((home / "plot.bmp").string())))));
  ASSERT_TRUE(en::Export_Plot_To(en::Export_Format::Dxf, (home / "plot.dxf").string()));
  // The colour is written as red + 256 green + 65536 blue, so this is the green 128 that the Green
  // test is centred on; the CGM check below gives the same colour as three numbers.
  EXPECT_TRUE(Same_Columns(shown, plotter::engine::cases::Dxf_Columns((home / "plot.dxf").string(),
                                                                      image.width(), 0 + 256 * 128 + 0)));
  ASSERT_TRUE(en::Export_Plot_To(en::Export_Format::Cgm, (home / "plot.cgm").string()));
  EXPECT_TRUE(Same_Columns(
      shown, plotter::engine::cases::Cgm_Columns((home / "plot.cgm").string(), image.width(), "0 128 0")));
  ASSERT_TRUE(en::Export_Plot_To(en::Export_Format::Svg, (home / "plot.svg").string()));
  if (Tool_Runs({"rsvg-convert", "-w", w, "-h", h, "-o", (home / "svg.png").string(),
                 (home / "plot.svg").string()})) {
    EXPECT_TRUE(
        Same_Columns(shown, Green_Columns(QImage(QString::fromStdString((home / "svg.png").string())))));
  }
  // "Print..." writes the PostScript file chosen.
  kit::scripted::Script().push_back(kit::scripted::Answer_File((home / "printed.ps").string()));
  ASSERT_TRUE(plotter::window::Handle_Root(kit::Message{kit::Menu_Select, 40122, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(fs::exists(home / "printed.ps"));
  // At 72 dots per inch one point is one pixel, so a medium of w by h points gives a picture of
  // the grab's size; FIXEDMEDIA keeps a page size in the file from changing it.
  if (Tool_Runs({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r72",
                 "-dDEVICEWIDTHPOINTS=" + w, "-dDEVICEHEIGHTPOINTS=" + h, "-dFIXEDMEDIA",
                 "-sOutputFile=" + (home / "ps.png").string(), (home / "printed.ps").string()})) {
    EXPECT_TRUE(
        Same_Columns(shown, Green_Columns(QImage(QString::fromStdString((home / "ps.png").string())))));
  }

  // The quick view of a folder holding the profile file: its window shows
  // the light-blue border, the blue difference and the green ticks.
  const fs::path series = home / "series";
  // The profile gets a folder of its own because the scratch folder already holds the exports, and
  // the view is expected to list exactly one name.
  fs::create_directories(series);
  fs::copy_file(std::string(QS_TEST_DATA) + "/pbso4.prf", series / "pbso4.prf");
  ASSERT_TRUE(plotter::window::Handle_Root(
      kit::Message{kit::Menu_Select, plotter::window::Cmd_Quick_View, 0, 0, 0, 0, 0}));
  // A reference to the shared state, so the later checks see what each command changed, down to
  // q.open after closing.
  auto& q = plotter::window::Quick_View();
  ASSERT_TRUE(q.open);
  kit::scripted::Script().push_back(kit::scripted::Answer_File(series.string()));
  // Commands for the quick view carry its window in the last field, so the view must be open
  // before one is built.
  plotter::window::Handle_QuickView(
      kit::Message{kit::Menu_Select, plotter::window::Cmd_Qv_Folder, 0, 0, 0, 0, q.window});
  ASSERT_EQ(q.names.size(), 1u);
  QWidget* quick = kit::qt::Drawing_Widget(q.window);
  ASSERT_NE(quick, nullptr);
  const QImage view = Grab(quick);
  ASSERT_FALSE(view.isNull());
  if (const char* keep = std::getenv("QS_KEEP_QV_GRAB")) view.save(QString::fromUtf8(keep));
  auto light_blue = [](QRgb p) {
    return std::abs(qRed(p) - 164) < 8 && std::abs(qGreen(p) - 202) < 8 && std::abs(qBlue(p) - 246) < 8;
  };
  // Three pixels in from two opposite corners: the last column is width - 1, so its counterpart to
  // 3 is width - 4.
  EXPECT_TRUE(light_blue(view.pixel(3, 3)));
  EXPECT_TRUE(light_blue(view.pixel(view.width() - 4, view.height() - 4)));
  int blue = 0, green = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      blue += Blue(view.pixel(x, y));
      const QRgb p = view.pixel(x, y);
      // Looser than Green, as it compares the channels with each other: (100, 150, 100) counts
      // here, though Green refuses its red of 100.
      green += qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
    }
  EXPECT_GT(blue, 50);
  EXPECT_GT(green, 20);
  // Its toolbar and its four-part status bar: the file and the counter.
  auto* frame = qobject_cast<QMainWindow*>(quick->window());
  // The cast gives null when the top-level window is not a QMainWindow, and the toolbar and status
  // bar are reached through it.
  ASSERT_NE(frame, nullptr);
  const QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_EQ(spectrel_test::Button_Tips(bars[0]),
            (std::vector<std::string>{"Quick view: select the directory", "Quick view: previous file",
                                      "Quick view: next file", "Set PRF file to Main Window",
                                      "Close QuickView PRF window"}));
  EXPECT_FALSE(bars[0]->actions()[2]->isEnabled());  // no previous file
  const QList<QLabel*> parts = frame->statusBar()->findChildren<QLabel*>();
  ASSERT_EQ(parts.size(), 4);
  EXPECT_NE(parts[0]->text().toStdString().find("pbso4.prf"), std::string::npos);
  // With position 0, rfind can match only at the very start, so the text must begin with this,
  // whatever total follows.
  EXPECT_EQ(parts[1]->text().toStdString().rfind("( 1 / ", 0), 0u) << parts[1]->text().toStdString();
  plotter::window::Handle_QuickView(
      kit::Message{kit::Menu_Select, plotter::window::Cmd_Qv_Close, 0, 0, 0, 0, q.window});
  EXPECT_FALSE(q.open);
  kit::qt::Stop();
  fs::remove_all(home);
}

// The picture saved as a PNG (Save Graphic into file, the bitmap kind)
// onto a file with a second name (a hard link), Yes to replacing it: the
// picture is written in place, both names hold it, nothing is left beside.
TEST(Plotter_Screen_Test, ThePngExportOntoAFileWithASecondNameWritesBothNames) {
  const fs::path home = fs::temp_directory_path() / ("plotter_linked_" + std::to_string(getpid()));
  // The test counts the entries of the folder at the end, so leftovers under the same process
  // number have to go first.
  fs::remove_all(home);
  fs::create_directories(home / "out");
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the link is made.
  std::ofstream(home / "out" / "out.png") << "the earlier picture\n";
  // Both names now stand for one file. Writing a new file and renaming it over out.png would leave
  // second.png with the earlier text.
  fs::create_hard_link(home / "out" / "out.png", home / "out" / "second.png");
  kit::headless::Reset();
  kit::qt::Start({});
  ASSERT_TRUE(plotter::window::Start_Up({std::string(QS_TEST_DATA) + "/pbso4.prf", "800", "500"}));
  namespace sc = kit::scripted;
  // The answers are queued in the order they are needed: the choices in the dialog, the file name,
  // then Yes to the question about replacing.
  for (const sc::Act& a : {sc::Tick(1022), sc::Press(1), sc::Answer_File((home / "out" / "out.png").string()),
                           sc::Answer_Box(kit::Button::Yes)})
    sc::Script().push_back(a);
  ASSERT_TRUE(plotter::window::Handle_Root(kit::Message{kit::Menu_Select, 40044, 0, 0, 0, 0, 0}));
  kit::qt::Stop();
  // The picture is loaded through the name that was not chosen; the earlier text is no image, so
  // one that loads must be the new picture.
  const QImage picture(QString::fromStdString((home / "out" / "second.png").string()));
  EXPECT_FALSE(picture.isNull());
  // Two separate files with equal contents would not pass: the names must still share one file.
  EXPECT_TRUE(fs::equivalent(home / "out" / "out.png", home / "out" / "second.png"));
  // Counts the entries: a temporary file left beside the two names would make it 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "out"), fs::directory_iterator()), 2);
  // The question about replacing is the one message box allowed, so an error box fails the test
  // and its text is printed.
  for (const kit::headless::Call& c : kit::headless::Calls())
    EXPECT_TRUE(c.kind != kit::headless::Call_Kind::Message_Box ||
                c.text.find("Replace it?") != std::string::npos)
        << c.text;
  fs::remove_all(home);
}

}  // namespace
