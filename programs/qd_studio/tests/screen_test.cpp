// What a person sees: qd_studio run on PbSO4 under a real X server, the
// picture of its window saved at the end and its drawing checked for the colours of the atoms and
// for cell edges where the projection of the fixture puts them; Help >
// Manual hands the suite folder's page to the desktop's opener or says in
// a box that the page or the opener is missing.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/help_cases.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/testing/await.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "platform/records/testing/size_limit.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/scene.hpp"

namespace {

// The files of these tests go to a folder of the process's own: the same
// test runs at once under two displays here, and in other builds.
std::string Own_Folder() { return std::filesystem::path(fixture::Scratch_Dir()).lexically_normal().string(); }

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const { return &rgb[static_cast<std::size_t>((y * width + x) * 3)]; }
};

// A 24-bit BMP as the graphics save it.
bool Read_Bmp(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  auto u32 = [&](std::size_t o) {
    return static_cast<int32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24);
  };
  const int32_t offset = u32(10), w = u32(18), h = u32(22);
  if ((b[28] | b[29] << 8) != 24 || w <= 0 || h == 0) return false;
  const int rows = std::abs(h);
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  if (b.size() < static_cast<std::size_t>(offset) + stride * static_cast<std::size_t>(rows)) return false;
  image.width = w;
  image.height = rows;
  image.rgb.resize(static_cast<std::size_t>(w * rows * 3));
  for (int y = 0; y < rows; ++y) {
    const int row = h > 0 ? rows - 1 - y : y;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p =
          &b[static_cast<std::size_t>(offset) + stride * static_cast<std::size_t>(row) + x * 3u];
      uint8_t* q = &image.rgb[static_cast<std::size_t>((y * w + x) * 3)];
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  }
  return true;
}

bool Teal(const uint8_t* p) { return p[1] > p[0] + 60 && p[2] > p[0] + 40 && p[1] >= p[2]; }  // Pb
bool Yellow(const uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] < 90; }               // S
bool Red(const uint8_t* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }                   // O
bool Grey(const uint8_t* p) {
  return std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8 && p[0] > 90 && p[0] < 200;  // the cell edges
}

int Run_Program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Edge {
  double x1, y1, x2, y2;
};

std::vector<Edge> Edges_Of(const std::string& view) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_edges.txt");
  std::vector<Edge> out;
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "view") s >> current;
    Edge e{};
    if (key == "edge" && current == view && (s >> e.x1 >> e.y1 >> e.x2 >> e.y2)) out.push_back(e);
  }
  return out;
}

double Segment_Distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The pixels of each element hue: Pb, S, O.
std::array<int, 3> Hues(const Image& im) {
  std::array<int, 3> n{0, 0, 0};
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      n[0] += Teal(im.At(x, y));
      n[1] += Yellow(im.At(x, y));
      n[2] += Red(im.At(x, y));
    }
  return n;
}

uint32_t Colour_At(const Image& im, int x, int y) {
  const uint8_t* p = im.At(x, y);
  return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

// The part of a picture within the box.
Image Part_Of(const Image& im, const Box& b) {
  Image d;
  d.width = b.width;
  d.height = b.height;
  for (int y = b.top; y < b.top + b.height; ++y)
    d.rgb.insert(d.rgb.end(), im.At(b.left, y), im.At(b.left, y) + 3 * b.width);
  return d;
}

// Where the drawing is inside the window's picture. Its background is the
// colour most pixels have of those not found along the picture's edges
// (the window's, its bars'); the drawing's top and bottom rows are that
// colour across its width, the widest runs of it in the picture.
Box Drawing_Box(const Image& window) {
  std::set<uint32_t> edge;
  for (int x = 0; x < window.width; ++x)
    edge.insert({Colour_At(window, x, 0), Colour_At(window, x, window.height - 1)});
  for (int y = 0; y < window.height; ++y)
    edge.insert({Colour_At(window, 0, y), Colour_At(window, window.width - 1, y)});
  std::map<uint32_t, int> count;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x)
      if (const uint32_t c = Colour_At(window, x, y); !edge.count(c)) ++count[c];
  if (count.empty()) return {};
  const uint32_t background = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                              })->first;
  // Each row's widest run of the background: its start and length.
  std::vector<std::pair<int, int>> runs(static_cast<std::size_t>(window.height));
  int widest = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0, start = 0; x <= window.width; ++x) {
      if (x < window.width && Colour_At(window, x, y) == background) continue;
      if (x - start > runs[static_cast<std::size_t>(y)].second)
        runs[static_cast<std::size_t>(y)] = {start, x - start};
      start = x + 1;
    }
    widest = std::max(widest, runs[static_cast<std::size_t>(y)].second);
  }
  int top = -1, bottom = -1;
  for (int y = 0; y < window.height; ++y)
    if (runs[static_cast<std::size_t>(y)].second == widest) {
      if (top < 0) top = y;
      bottom = y;
    }
  return {runs[static_cast<std::size_t>(top)].first, top, widest, bottom - top + 1};
}

Image Drawing_Of(const Image& window) { return Part_Of(window, Drawing_Box(window)); }

// The picture of the view alone (an export) or of the window, with the
// view inside it.
void Check_Picture(const std::string& bmp, const std::string& view, bool atoms = true, bool window = true) {
  Image im;
  ASSERT_TRUE(Read_Bmp(bmp, im)) << bmp;
  if (window) {
    const Image whole = im;
    im = Drawing_Of(whole);
    EXPECT_GT(im.width, 200) << view;
    EXPECT_GT(whole.height, im.height + 40) << view << ": the picture holds the drawing alone";
  }
  const std::array<int, 3> hues = Hues(im);
  for (int h : hues) {
    if (atoms)
      EXPECT_GT(h, 50) << view;
    else
      EXPECT_EQ(h, 0) << view;
  }
  // The square viewport of side max(w, h), centred vertically.
  const int side = std::max(im.width, im.height);
  const int vy = (std::min(im.width, im.height) - side) / 2;
  std::vector<Edge> px;
  for (const Edge& e : Edges_Of(view)) {
    auto to_x = [&](double u) { return (u + 1) / 2 * side; };
    auto to_row = [&](double v) { return im.height - (vy + (v + 1) / 2 * side); };
    px.push_back({to_x(e.x1), to_row(e.y1), to_x(e.x2), to_row(e.y2)});
  }
  ASSERT_EQ(px.size(), 12u);
  // Every grey pixel lies within 2 px of an edge ...
  int grey = 0, stray = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (Grey(im.At(x, y))) {
        ++grey;
        double d = 1e9;
        for (const Edge& e : px) d = std::min(d, Segment_Distance(x + 0.5, y + 0.5, e.x1, e.y1, e.x2, e.y2));
        stray += d > 2.0;
      }
  EXPECT_GT(grey, 200) << view;
  EXPECT_LE(stray, grey / 50) << view << ": grey pixels off the edges";
  // ... and most edges longer than a few pixels show grey along a good
  // part of their length (atoms, bonds and the opaque polyhedra of the
  // file cover the rest).
  int long_edges = 0, shown = 0;
  for (const Edge& e : px) {
    if (std::hypot(e.x2 - e.x1, e.y2 - e.y1) < 20) continue;
    ++long_edges;
    int seen = 0;
    const int samples = 20;
    for (int k = 1; k < samples; ++k) {
      const double t = static_cast<double>(k) / samples;
      const int cx = static_cast<int>(e.x1 + t * (e.x2 - e.x1)),
                cy = static_cast<int>(e.y1 + t * (e.y2 - e.y1));
      bool hit = false;
      for (int dy = -2; dy <= 2 && !hit; ++dy)
        for (int dx = -2; dx <= 2 && !hit; ++dx) {
          const int x = cx + dx, y = cy + dy;
          hit = x >= 0 && y >= 0 && x < im.width && y < im.height && Grey(im.At(x, y));
        }
      seen += hit;
    }
    shown += seen >= samples / 3;
  }
  EXPECT_GE(long_edges, 8) << view;
  EXPECT_GE(3 * shown, 2 * long_edges) << view << ": " << shown << " of " << long_edges << " edges shown";
}

TEST(Screen_Test, PbSO4OpensWithItsAtomsAndCellEdges) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/";
  const std::string example = QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst";
  // As opened.
  const std::string empty = dir + "empty_script.txt";
  std::ofstream(empty) << "# no acts: the window closes at once\n";
  const std::string opened = dir + "pbso4_opened.bmp";
  ASSERT_EQ(Run_Program({QS_PROGRAM_PATH, example, "-script=" + empty, "-grab=" + opened}), 0);
  Check_Picture(opened, "opened");
  // Turned by the file's ROTAX and zoomed by two moves up the area.
  std::ifstream in(example);
  std::stringstream text;
  text << in.rdbuf() << "ROTAX 30 1 1 0\n";
  const std::string turned_file = dir + "pbso4_turned.qst";
  std::ofstream(turned_file) << text.str();
  const std::string zoom = dir + "zoom_script.txt";
  std::ofstream(zoom)
      << "tick 1003\nmouse 4 1 100 100\nmouse 6 1 100 90\nmouse 6 1 100 80\nmouse 5 1 100 80\n";
  const std::string turned = dir + "pbso4_turned.bmp";
  ASSERT_EQ(Run_Program({QS_PROGRAM_PATH, turned_file, "-script=" + zoom, "-grab=" + turned}), 0);
  Check_Picture(turned, "turned");
}

// The picture of -grab= is the window as the session leaves it, its size,
// with the drawing inside.
TEST(Screen_Test, GrabPictureIsTheWindow) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/";
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"};
  start.script = dir + "window_script.txt";
  std::ofstream(start.script) << "# no acts\n";
  start.grab = dir + "pbso4_window.bmp";
  const kit::qt::testing::Session_Picture shot = kit::qt::testing::Picture_Of_Session(
      qd_studio::gui::Windowed_Program, start);
  ASSERT_EQ(shot.status, 0);
  EXPECT_EQ(shot.picture.size(), shot.window);
  Check_Picture(start.grab, "opened");
}

// Export Graphics writes the view as a 600 x 480 picture; Hide atoms
// then leaves the cell edges alone; Help reaches the desktop's opener with
// the page of the suite folder.
TEST(Screen_Test, ExportWritesTheViewAndHideAtomsLeavesTheCell) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/";
  const std::string file = dir + "pbso4_plain.qst";
  // The PbSO4 file without its bond and polyhedron rules, which take the
  // atoms' colours.
  {
    std::ifstream in(QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst");
    std::ofstream out(file);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("CONN", 0) != 0 && line.rfind("POLY", 0) != 0) out << line << "\n";
  }
  const std::string exported = dir + "pbso4_export.bmp", hidden = dir + "pbso4_hidden.bmp";
  const std::string stub_dir = dir + "stub_bin", record = dir + "help_opened.txt";
  std::filesystem::create_directories(stub_dir);
  std::filesystem::create_directories(dir + "suite/Html");
  std::ofstream(dir + "suite/Html/qdstudio.html") << "<html></html>\n";
  {
    std::ofstream stub(stub_dir + "/xdg-open");
    stub << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << record << ".part'\nmv '" << record
         << ".part' '" << record << "'\n";
  }
  std::filesystem::permissions(stub_dir + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string script = dir + "export_script.txt";
  // The axes, drawn in red, green and blue, are hidden too.
  std::ofstream(script) << "menu 40028\nfile " << exported << "\nmenu 40106\nmenu 40107\nmenu 40024\n";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (stub_dir + ":" + path).c_str(), 1);
  ::setenv("QUANDREL", (dir + "suite").c_str(), 1);
  const int status = Run_Program({QS_PROGRAM_PATH, file, "-script=" + script, "-grab=" + hidden});
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("QUANDREL");
  ASSERT_EQ(status, 0);
  Image im;
  ASSERT_TRUE(Read_Bmp(exported, im));
  EXPECT_EQ(im.width, 600);
  EXPECT_EQ(im.height, 480);
  Check_Picture(exported, "opened", true, false);
  Check_Picture(hidden, "opened", false);
  EXPECT_TRUE(kit::testing::Await_File(record)) << "never written: " << record;
  std::ifstream opened(record);
  std::string line;
  std::getline(opened, line);
  EXPECT_EQ(line, "1|" + dir + "suite/Html/qdstudio.html");
}

// The pixels of the Mn hue (the atoms' and their moments' colour).
int Purple_In(const Image& im) {
  int n = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const uint8_t* p = im.At(x, y);
      n += p[0] > p[1] + 40 && p[2] > p[1] + 40;
    }
  return n;
}

// The buttons of the window's toolbars, above the drawing: the runs of
// columns that hold the blue of a button without an icon.
int Buttons_Above(const Image& window, int rows) {
  int runs = 0;
  bool in_run = false;
  for (int x = 0; x < window.width; ++x) {
    bool blue = false;
    for (int y = 0; y < rows && !blue; ++y) {
      const uint8_t* p = window.At(x, y);
      blue = std::abs(p[0] - 0x33) < 16 && std::abs(p[1] - 0x66) < 16 && std::abs(p[2] - 0x99) < 16;
    }
    runs += blue && !in_run;
    in_run = blue;
  }
  return runs;
}

// qd2k's MnO file (and the same turned by ROTAX): the window shows its
// toolbars, the file's six buttons and the display switches' twenty less
// their five separators, and the moments as arrows, which hold most of the
// Mn hue of the drawing: Hide moments (the display toolbar's) leaves the
// atoms alone, with less than half of it.
TEST(Screen_Test, MnOMomentsShowAsArrowsUnderTheToolbars) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/";
  std::ifstream in(QS_SOURCE_DIR "/viewer/scene/tests/data/mno2.qst");
  std::stringstream text;
  text << in.rdbuf();
  const std::string none = dir + "mno_none.txt", hide = dir + "mno_hide.txt";
  std::ofstream(none) << "# no acts\n";
  std::ofstream(hide) << "menu 40114\n";
  for (const std::string& extra : {std::string(), std::string("ROTAX 60 1 0 0\n")}) {
    SCOPED_TRACE(extra);
    const std::string file = dir + "mno2.qst";
    std::ofstream(file) << text.str() << extra;
    const std::string shown = dir + "mno_shown.bmp", hidden = dir + "mno_hidden.bmp";
    ASSERT_EQ(Run_Program({QS_PROGRAM_PATH, file, "-script=" + none, "-grab=" + shown}), 0);
    ASSERT_EQ(Run_Program({QS_PROGRAM_PATH, file, "-script=" + hide, "-grab=" + hidden}), 0);
    Image with, without;
    ASSERT_TRUE(Read_Bmp(shown, with));
    ASSERT_TRUE(Read_Bmp(hidden, without));
    // The drawing's place, told from the picture without the arrows, whose
    // top and bottom rows are the background's alone.
    const Box drawing = Drawing_Box(without);
    ASSERT_GT(drawing.width, 200);
    EXPECT_EQ(Buttons_Above(with, drawing.top), 21);
    const int arrows_and_atoms = Purple_In(Part_Of(with, drawing)),
              atoms = Purple_In(Part_Of(without, drawing));
    EXPECT_GT(atoms, 200);
    EXPECT_GT(arrows_and_atoms, 2 * atoms);
  }
}

// The moment listing opened over the main dialog: in the picture of
// -grab= the listing is where the screen shows it, over the dialog, as the
// screen shows the part they share.
kit::qt::Session Studio_Session = nullptr;
QRect Listing_Place, Dialog_Place, Covered;
QImage Screen_There;

int Listing_Session(const kit::qt::View_Start& start) {
  const int status = Studio_Session(start);
  const auto on_screen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    Covered |= on_screen(w);
    if (w->windowTitle() == QStringLiteral("Qd-Studio Magnetic list")) Listing_Place = on_screen(w);
  }
  if (QWidget* d = kit::qt::Dialog_Widget(qd_studio::gui::Main_Dialog)) Dialog_Place = on_screen(d);
  const QRect shared = Listing_Place & Dialog_Place;
  constexpr int Rounds = 20, Milliseconds = 10;
  for (int k = 0; k < Rounds; ++k) QApplication::processEvents(QEventLoop::AllEvents, Milliseconds);
  if (!shared.isEmpty())
    Screen_There = QGuiApplication::primaryScreen()
                       ->grabWindow(0, shared.x(), shared.y(), shared.width(), shared.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
  return status;
}

TEST(Screen_Test, TheListingStandsOverTheMainDialogInThePicture) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/";
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/viewer/scene/tests/data/mno2.qst"};
  start.script = dir + "listing_script.txt";
  std::ofstream(start.script) << "menu 40017\n";
  start.grab = dir + "mno_listing.png";
  kit::qt::Program program = qd_studio::gui::Windowed_Program;
  Studio_Session = program.session;
  program.session = Listing_Session;
  Listing_Place = Dialog_Place = Covered = QRect();
  Screen_There = QImage();
  const kit::qt::testing::Session_Picture shot = kit::qt::testing::Picture_Of_Session(program, start);
  ASSERT_EQ(shot.status, 0);
  const QRect shared = Listing_Place & Dialog_Place;
  ASSERT_FALSE(shared.isEmpty()) << "the listing does not stand over the dialog";
  ASSERT_EQ(Screen_There.size(), shared.size());
  // The picture holds the windows shown, from their corner.
  EXPECT_EQ(shot.picture.size(), Covered.size());
  const QPoint from = shared.topLeft() - Covered.topLeft();
  int same = 0, all = 0;
  for (int y = 0; y < shared.height(); ++y)
    for (int x = 0; x < shared.width(); ++x, ++all)
      same += shot.picture.pixel(from + QPoint(x, y)) == Screen_There.pixel(x, y);
  EXPECT_GT(same, all * 95 / 100) << same << " of " << all << " pixels as on the screen";
}

// The display toolbar's buttons clicked with the real pointer: Hide
// moments takes every moment off the picture, Display moments puts them
// back.
TEST(Screen_Test, ToolbarButtonsClickedHideAndShowTheMoments) {
  namespace kq = kit::qt::testing;
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  kit::headless::Reset();
  kit::qt::Start();
  const QString xdotool = kq::Find_Xdotool();
  if (xdotool.isEmpty()) {
    kit::qt::Stop();
    GTEST_SKIP() << "no xdotool on an X display";
  }
  const auto button = [](const char* tip) -> QWidget* {
    QWidget* main = kit::qt::Main_Window_Widget();
    if (main == nullptr) return nullptr;
    for (QToolBar* bar : main->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (a->toolTip() == QString::fromUtf8(tip) && bar->isVisible()) return bar->widgetForAction(a);
    return nullptr;
  };
  const auto click = [&](const char* tip) {
    QWidget* b = button(tip);
    return b != nullptr && b->isVisible() && kq::Click(xdotool, b);
  };
  const auto hidden = [](bool value) {
    const auto& atoms = viewer::scene::Mag_Atoms();
    return !atoms.empty() &&
           std::all_of(atoms.begin(), atoms.end(), [value](const auto& a) { return a.hidden == value; });
  };
  const auto play = kq::Play_On_Dialog(
      [] { return kit::qt::Main_Window_Widget(); },
      {[&] { return click("Hide moments"); }, [&] { return hidden(true); },
       [&] { return click("Display moments"); }, [&] { return hidden(false); }},
      [](std::size_t step) { ADD_FAILURE() << "step " << step << " not done"; });
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/viewer/scene/tests/data/mno2.qst"};
  EXPECT_EQ(qd_studio::gui::Run_Session(start), 0);
  kit::qt::Stop();
}

// Export Graphics onto a PNG with a second name (a hard link): the
// picture is written in place, so that both names hold it, and nothing is
// left beside them.
TEST(Screen_Test, ExportOntoAFileWithASecondNameWritesBothNames) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/qd_studio_linked/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "out.png") << "the earlier picture\n";
  std::filesystem::create_hard_link(dir + "out.png", dir + "second.png");
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"};
  start.script = Own_Folder() + "/linked_export.txt";
  std::ofstream(start.script) << "menu 40028\nfile " << dir << "out.png\nbox yes\n";
  kit::headless::Reset();
  EXPECT_EQ(kit::qt::Run_View(qd_studio::gui::Windowed_Program, start), 0);
  const QImage picture(QString::fromStdString(dir + "second.png"));
  EXPECT_EQ(picture.width(), 600);
  EXPECT_EQ(picture.height(), 480);
  EXPECT_TRUE(std::filesystem::equivalent(dir + "out.png", dir + "second.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            2);
  for (const kit::headless::Call& c : kit::headless::Calls())
    EXPECT_TRUE(c.kind != kit::headless::Call_Kind::Message_Box ||
                c.text.find("Replace it?") != std::string::npos)
        << c.text;
  std::filesystem::remove_all(dir);
}

// Export Graphics to a picture that cannot be written: under a file-size
// limit (a full disk) the earlier file, its replacement agreed to, is kept
// and a box says so; a name of another ending is refused by a box that
// names the endings, and a name without one is saved as a BMP.
TEST(Screen_Test, ExportThatCannotBeWrittenIsSaidAndKeepsTheEarlierFile) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  const std::string dir = Own_Folder() + "/qd_studio_export/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string earlier = "the earlier picture\n";
  std::ofstream(dir + "out.png") << earlier;
  const auto boxes = [] {
    std::vector<std::string> out;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.title + ": " + c.text);
    return out;
  };
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"};
  start.script = dir + "export.txt";
  std::ofstream(start.script) << "menu 40028\nfile " << dir << "out.png\nbox yes\nbox ok\n";
  kit::headless::Reset();
  int status = -1;
  fixture::Under_File_Size_Limit(
      1024, [&] { status = kit::qt::Run_View(qd_studio::gui::Windowed_Program, start); });
  EXPECT_EQ(status, 0);
  std::ifstream in(dir + "out.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Export Graphics: The file " + dir + "out.png is there already.\nReplace it?",
                         "Export Graphics: The picture could not be written to " + dir +
                             "out.png: the file there is kept as it was"}));
  std::ofstream(start.script) << "menu 40028\nfile " << dir << "out.jpg\nbox ok\nmenu 40028\nfile " << dir
                              << "plain\n";
  kit::headless::Reset();
  EXPECT_EQ(kit::qt::Run_View(qd_studio::gui::Windowed_Program, start), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Export Graphics: The picture could not be written to " + dir +
                                              "out.jpg (a picture is saved as .bmp, .png or .pcx)"});
  Image im;
  ASSERT_TRUE(Read_Bmp(dir + "plain.bmp", im));
  EXPECT_EQ(im.width, 600);
  // Nothing else is left in the folder: no temporary of the failed writes.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"export.txt", "out.png", "plain.bmp"}));
}

// Export Graphics by the rule of the saves, on a window: a picture there is
// replaced only after Yes, a link is written through to its target (the
// link stays), a read-only picture is refused in a box and kept.
TEST(Screen_Test, ExportAsksKeepsLinksAndRefusesAReadOnlyPicture) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(Own_Folder()) / "qd_studio_export_rule";
  fs::remove_all(dir);
  fs::create_directories(dir / "shots");
  fs::create_directories(dir / "rogt");
  const std::string earlier = "the earlier picture\n";
  for (const char* f : {"rogt/target2.png", "shots/kept.png", "shots/locked.png"})
    std::ofstream(dir / f) << earlier;
  fs::create_symlink("../rogt/target2.png", dir / "shots" / "shot2.png");
  fs::permissions(dir / "shots" / "locked.png", fs::perms::owner_read | fs::perms::group_read);
  const auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto boxes = [] {
    std::vector<std::string> out;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
    return out;
  };
  kit::qt::View_Start start;
  start.arguments = {QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"};
  start.script = (dir / "export.txt").string();
  const fs::path shots = dir / "shots";
  std::ofstream(start.script) << "menu 40028\nfile " << (shots / "shot2.png").string() << "\nbox yes\n"
                              << "menu 40028\nfile " << (shots / "kept.png").string() << "\nbox no\n"
                              << "menu 40028\nfile " << (shots / "locked.png").string() << "\nbox ok\n";
  kit::headless::Reset();
  EXPECT_EQ(kit::qt::Run_View(qd_studio::gui::Windowed_Program, start), 0);
  const std::vector<std::string> said = boxes();
  ASSERT_EQ(said.size(), 3u);
  EXPECT_NE(said[0].find("shot2.png (a link to " + (dir / "rogt" / "target2.png").string() +
                         ") is there already.\nReplace it?"),
            std::string::npos)
      << said[0];
  EXPECT_TRUE(fs::is_symlink(shots / "shot2.png"));
  EXPECT_EQ(bytes(dir / "rogt" / "target2.png").substr(1, 3), "PNG");
  EXPECT_EQ(bytes(shots / "kept.png"), earlier);
  EXPECT_NE(said[2].find("locked.png is read-only: it was not written"), std::string::npos) << said[2];
  EXPECT_EQ(bytes(shots / "locked.png"), earlier);
  fs::remove_all(dir);
}

// The manual from the menu of the window without a file, in one session:
// the viewer asks for QUANDREL each time.
TEST(Screen_Test, ManualOpensThePageOrSaysWhatIsMissing) {
  if (std::getenv("QS_EXPECT_GL") == nullptr) GTEST_SKIP() << "needs a display with OpenGL (xvfb-run)";
  kit::qt::testing::Help_Opens_Its_Page_Or_Says_What_Is_Missing(
      [] { EXPECT_EQ(kit::qt::Run_View(qd_studio::gui::Windowed_Program, kit::qt::View_Start{}), 0); },
      "Help", "Manual", "Html/qdstudio.html", QS_HELP_FOLDER, false, true, "qd_studio_help_");
}

}  // namespace
