// What a person sees: mapdens on the PbSO4 map under a real X server, each
// picture of the window saved at the map window's exit and its map read
// back. Layer 6 (z = 0.156)
// holds the map's maximum at Pb: the contour lines of level 20 lie there,
// the filled bands cover the plot as numpy's areas of the same layer, the
// atoms sit at their sites, the isosurface is drawn in depth colours only,
// and the PostScript, PDF and SVG exports rendered back have the level-20
// cluster where the screen has it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/help_cases.hpp"
#include "platform/kit/qt/testing/ocr.hpp"  // Find_Tesseract

namespace md = mapdens::gui;
namespace mv = maps::view;
namespace fs = std::filesystem;

namespace {

// Level k's colour (set #1): the index of the nearest level colour within
// a small distance, 0 for none.
int Level_Of(QRgb p) {
  const auto colours = mv::Level_Colours(mv::Map_View{});
  int best = 0, best_d = 3 * 24 * 24;
  for (int k = 0; k < mv::Max_Levels; ++k) {
    const int c = colours[static_cast<std::size_t>(k)];
    const int dr = qRed(p) - (c & 255), dg = qGreen(p) - ((c >> 8) & 255), db = qBlue(p) - ((c >> 16) & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) best = k + 1, best_d = d;
  }
  return best;
}

bool Same_Colour(QRgb p, int rgb, int tolerance) {
  return std::abs(qRed(p) - (rgb & 255)) <= tolerance &&
         std::abs(qGreen(p) - ((rgb >> 8) & 255)) <= tolerance &&
         std::abs(qBlue(p) - ((rgb >> 16) & 255)) <= tolerance;
}

struct Screen_Test : ::testing::Test {
  static inline fs::path dir;
  fs::path old = fs::current_path();
  static void SetUpTestSuite() { dir = pbso4_map::Folder("screen", false); }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    if (!std::getenv("QS_XVFB")) GTEST_SKIP() << "runs under xvfb-run (mapdens_Screen_Test.UnderXvfb)";
    graphics::Set_Print_Command({"true"});
  }
  void TearDown() override { fs::current_path(old); }
  // mapdens on the control file (densyn makes the map) with the acts; the
  // map window's last picture.
  QImage Run(const std::string& name, const std::string& acts) {
    const fs::path script = dir / (name + ".txt");
    std::ofstream(script) << acts << "menu 40033\nmenu 40024\n";
    fs::current_path(dir);
    kit::qt::View_Start o;
    o.arguments = {"pbso4.inp"};
    o.script = script.string();
    o.grab = (dir / (name + ".png")).string();
    const kit::qt::testing::Session_Picture shot = kit::qt::testing::Picture_Of_Session(md::Windowed_Program,
                                                                                        o);
    EXPECT_EQ(shot.status, 0);
    // The picture is the window: its bars above and below the map.
    const QImage& window = shot.picture;
    EXPECT_EQ(window.size(), shot.window) << name;
    const QImage map = Map_Of(window);
    EXPECT_EQ(map.width(), window.width()) << name;
    EXPECT_GT(window.height(), map.height() + 40) << name;
    return map;
  }
  // The map inside the window's picture: the rows whose first pixel is the
  // black background of the map window (the bars are not black).
  static QImage Map_Of(const QImage& window) {
    int top = -1, bottom = -1;
    for (int y = 0; y < window.height(); ++y)
      if (Same_Colour(window.pixel(1, y), 0, 0)) {
        if (top < 0) top = y;
        bottom = y;
      }
    return top < 0 ? QImage() : window.copy(0, top, window.width(), bottom - top + 1);
  }
  // The pixel of a plot point of the last section.
  static std::array<double, 2> Pixel(const QImage& image, double u, double v) {
    const auto& s = md::State();
    const auto a = mv::Plot_Area(s.map, s.view, image.width(), image.height());
    const auto& lo = s.view.Section_Min;
    const auto& hi = s.view.Section_Max;
    const double x = a[0] + (u - lo[0]) / (hi[0] - lo[0]) * (a[2] - a[0]);
    const double y = a[1] + (v - lo[1]) / (hi[1] - lo[1]) * (a[3] - a[1]);
    return {x * image.width(), (1.0 - y) * image.height()};
  }
  // Mean pixel of the level-20 colour.
  static std::array<double, 2> Level_20_Centre(const QImage& image, int& count) {
    double sx = 0, sy = 0;
    count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (Level_Of(image.pixel(x, y)) == 20) sx += x, sy += y, ++count;
    return {count ? sx / count : -1, count ? sy / count : -1};
  }
};

// Without a map the picture of -grab= is the window: the start screen's
// blue title under the bars.
TEST_F(Screen_Test, WithoutAMapThePictureIsTheWindow) {
  const fs::path script = dir / "no_map.txt";
  std::ofstream(script) << "# no acts\n";
  fs::current_path(dir);
  kit::qt::View_Start o;
  o.script = script.string();
  o.grab = (dir / "no_map.png").string();
  EXPECT_EQ(kit::qt::Run_View(md::Windowed_Program, o), 0);
  const QImage image = QImage(QString::fromStdString(o.grab)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull()) << "no picture";
  int blue = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) blue += Same_Colour(image.pixel(x, y), 0xFF0000, 40);
  EXPECT_GT(blue, 1000);
}

constexpr const char* Layer_6 = "menu 40036\nmenu 40036\nmenu 40036\nmenu 40036\nmenu 40036\n";

TEST_F(Screen_Test, ContourLinesOfLayerSixAndTheirExports) {
  const std::string acts = std::string(Layer_6) + "menu 40042\nfile " + (dir / "c2d.ps").string() +
                           "\nmenu 40041\nfile " + (dir / "c2d.svg").string() + "\nmenu 40040\n";
  const QImage image = Run("contour", acts);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(md::State().view.Layer_Index[2], 6);
  const auto pb = Pixel(image, 0.18762, 0.25);
  bool near = false;
  for (int y = -6; y <= 6; ++y)
    for (int x = -6; x <= 6; ++x)
      if (x * x + y * y <= 36)
        near = near || Level_Of(image.pixel(static_cast<int>(pb[0]) + x, static_cast<int>(pb[1]) + y)) == 20;
  EXPECT_TRUE(near) << "no level-20 line within 6 px of Pb at " << pb[0] << ", " << pb[1];
  // Level colours only inside the plot area.
  const auto lo = Pixel(image, 0, 0), hi = Pixel(image, 1, 1);
  int outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Level_Of(image.pixel(x, y)) > 0 &&
          (x < lo[0] - 2 || x > hi[0] + 2 || y > lo[1] + 2 || y < hi[1] - 2))
        ++outside;
  EXPECT_EQ(outside, 0);

  int n = 0;
  const auto shown = Level_20_Centre(image, n);
  ASSERT_GT(n, 0);
  const std::string w = std::to_string(image.width()), h = std::to_string(image.height());
  const fs::path pdf = dir / "pbso4_print.pdf";
  ASSERT_TRUE(fs::exists(dir / "c2d.ps"));
  ASSERT_TRUE(fs::exists(dir / "c2d.svg"));
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<std::pair<std::string, std::vector<std::string>>> renders = {
      {"ps.png",
       {"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r72",
        "-dDEVICEWIDTHPOINTS=" + w, "-dDEVICEHEIGHTPOINTS=" + h, "-dFIXEDMEDIA",
        "-sOutputFile=" + (dir / "ps.png").string(), (dir / "c2d.ps").string()}},
      {"pdf.png",
       {"/usr/bin/pdftoppm", "-png", "-r", "72", "-singlefile", pdf.string(), (dir / "pdf").string()}},
      {"svg.png",
       {"/usr/bin/rsvg-convert", "-w", w, "-h", h, "-o", (dir / "svg.png").string(),
        (dir / "c2d.svg").string()}},
  };
  for (const auto& [file, argv] : renders) {
    if (!fs::exists(argv[0])) continue;
    ASSERT_EQ(pbso4_map::Spawn_In(dir, argv), 0) << argv[0];
    const QImage back =
        QImage(QString::fromStdString((dir / file).string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.width(), image.width()) << file;
    int m = 0;
    const auto c = Level_20_Centre(back, m);
    EXPECT_GT(m, 0) << file;
    EXPECT_NEAR(c[0], shown[0], 6.0) << file;
    EXPECT_NEAR(c[1], shown[1], 6.0) << file;
  }
}

TEST_F(Screen_Test, FilledBandsCoverTheirAreas) {
  const QImage image = Run("fill", std::string(Layer_6) + "menu 40074\n");
  ASSERT_FALSE(image.isNull());
  std::ifstream in(fs::path(QS_TEST_DATA) / "pbso4_bands.txt");
  std::string header;
  std::getline(in, header);
  std::array<double, 21> expected{};
  for (double& e : expected) in >> e;
  const auto lo = Pixel(image, 0, 0), hi = Pixel(image, 1, 1);
  std::array<double, 21> counts{};
  double total = 0;
  for (int y = static_cast<int>(hi[1]) + 3; y < static_cast<int>(lo[1]) - 2; ++y)
    for (int x = static_cast<int>(lo[0]) + 3; x < static_cast<int>(hi[0]) - 2; ++x) {
      const QRgb p = image.pixel(x, y);
      const int k = Same_Colour(p, 0, 8) ? 0 : Level_Of(p);
      if (k == 0 && !Same_Colour(p, 0, 8)) continue;  // an edge between two bands
      counts[static_cast<std::size_t>(k)] += 1;
      total += 1;
    }
  ASSERT_GT(total, 0);
  for (std::size_t k = 0; k < counts.size(); ++k)
    EXPECT_NEAR(counts[k] / total, expected[k], 0.02) << "band " << k;
}

TEST_F(Screen_Test, AtomsAtTheirSites) {
  const QImage image = Run("atoms", std::string(Layer_6) + "menu 40032\nbox no\n");
  ASSERT_FALSE(image.isNull());
  const auto atoms = mv::Section_Atoms(md::State().map, md::State().view);
  bool pb = false;
  for (const auto& a : atoms) {
    pb = pb || a.Label == "Pb";
    const auto p = Pixel(image, a.X, a.Y);
    // Left of the label, inside the circle of 15 px.
    const int colour = graphics::Palette_Colour(mv::Atom_Colour(a.Distance));
    EXPECT_TRUE(Same_Colour(image.pixel(static_cast<int>(p[0]) - 8, static_cast<int>(p[1])), colour, 10))
        << a.Label << " at " << p[0] << ", " << p[1];
  }
  EXPECT_TRUE(pb);
}

// The 3D view from the side: the front edge and the edge that stands
// upright at the left each read 0.0 ... 1.0, no number written over
// another (they met at the front left corner), and each is named for the
// coordinate it carries: the maxima at Pb, x = 0.312 and 0.688 on the
// middle layer, stand over those numbers of the front edge, named x/a; the
// upright edge is y/b.
TEST_F(Screen_Test, Contour3DNumbersReadOncePerAxis) {
  const std::string tesseract = kit::qt::testing::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "tesseract is not installed";
  QImage image = Run("c3d", "menu 40075\n");
  ASSERT_FALSE(image.isNull());
  image.invertPixels();  // dark text on white reads best
  const int w = image.width(), h = image.height();
  auto read = [&](double x1, double y1, double x2, double y2) {
    const QImage part = image.copy(QRect(static_cast<int>(x1 * w), static_cast<int>(y1 * h),
                                         static_cast<int>((x2 - x1) * w), static_cast<int>((y2 - y1) * h)));
    // One block of text (tesseract's page layout finds none in a strip).
    const fs::path png = dir / "ocr.png", base = dir / "ocr";
    part.scaled(part.width() * 3, part.height() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(QString::fromStdString(png.string()), "PNG");
    EXPECT_EQ(pbso4_map::Spawn_In(dir, {tesseract, png.string(), base.string(), "--psm", "6"}), 0);
    std::ifstream in(base.string() + ".txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto numbers = [&](double x1, double y1, double x2, double y2) {
    const std::string text = read(x1, y1, x2, y2);
    std::vector<std::string> out;
    static const std::regex number("[0-9]\\.[0-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
      out.push_back(it->str());
    return out;
  };
  const std::vector<std::string> tenths = {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
  EXPECT_EQ(numbers(0.11, 0.85, 0.89, 0.905), tenths) << "the front edge";
  EXPECT_EQ(numbers(0.14, 0.505, 0.215, 0.86), tenths) << "the upright edge";
  const std::string front = read(0.3, 0.88, 0.7, 0.97), upright = read(0.0, 0.42, 0.1, 0.56);
  EXPECT_TRUE(kit::qt::testing::Has_Word(front, "x/a")) << front;
  EXPECT_TRUE(kit::qt::testing::Has_Word(upright, "y/b")) << upright;
  // The front edge: the lowest long white line, and the ends of its
  // longest run (the numbers of the upright edge stand beside it).
  image.invertPixels();
  const auto white = [&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
  };
  int edge_y = -1, left = 0, right = -1;
  for (int y = h - 1; y > h / 2 && edge_y < 0; --y) {
    int n = 0;
    for (int x = 0; x < w; ++x) n += white(x, y);
    if (n > w / 3) edge_y = y;
  }
  ASSERT_GE(edge_y, 0) << "no front edge";
  for (int x = 0, start = 0; x <= w; ++x) {
    if (x < w && white(x, edge_y)) continue;
    if (x - start > right - left) left = start, right = x - 1;
    start = x + 1;
  }
  // The tops of the two maxima, left and right of the middle: the deep
  // blue of the highest levels there.
  std::array<double, 2> sum{}, count{};
  for (int y = 0; y < edge_y; ++y)
    for (int x = left; x < right; ++x) {
      const QRgb p = image.pixel(x, y);
      const std::size_t half = x < (left + right) / 2 ? 0 : 1;
      if (qBlue(p) > 180 && qRed(p) < 60 && qGreen(p) < 60) sum[half] += x, count[half] += 1;
    }
  // Over x = 0.312 and 0.688 of the front edge (y = 0.25 and 0.75 would
  // put them 6 per cent of the edge further out).
  for (const auto& [k, pb] :
       {std::pair<std::size_t, double>{0, 0.312}, std::pair<std::size_t, double>{1, 0.688}}) {
    ASSERT_GT(count[k], 0);
    EXPECT_NEAR(sum[k] / count[k], left + pb * (right - left), 0.025 * (right - left))
        << "the maximum of Pb at x = " << pb;
  }
}

TEST_F(Screen_Test, IsosurfaceInDepthColoursOnly) {
  const QImage image = Run("iso", "menu 40076\n");
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(md::State().view.Iso_Count, 0);
  int depth = 0, other = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (Same_Colour(p, 0, 0)) continue;
      // A depth colour, a blend of two of them (the seams of neighbouring
      // polygons) or of one with the background (their outer edges).
      bool in = false;
      for (int c = 83; c <= 95 && !in; ++c) {
        const int rgb = graphics::Palette_Colour(c);
        in = Same_Colour(p, rgb, 30);
        for (int t = 0; t <= 20 && !in; ++t) {
          auto part = [&](int shift) {
            return static_cast<int>(std::lround(((rgb >> shift) & 255) * t / 20.0));
          };
          in = Same_Colour(p, part(0) + 256 * part(8) + 65536 * part(16), 6);
        }
      }
      (in ? depth : other) += 1;
    }
  EXPECT_GT(depth, 10000);
  EXPECT_LT(other, depth / 50) << "pixels of other colours than the depth colours";
}

// A hexagonal cell (the PbSO4 reflections on a cell of gamma 120) is drawn
// as its parallelogram inside the rectangle of the section: outside it, up
// to the rectangle's sides and past them, the map leaves nothing, no speck
// of its contour lines along the sides.
TEST_F(Screen_Test, HexagonalCellLeavesNothingAlongTheRectangle) {
  const fs::path hex = pbso4_map::Folder("hexagonal", false);
  {
    std::ifstream in(hex / "pbso4.inp");
    std::string text, line;
    while (std::getline(in, line)) {
      if (line.rfind("Cell", 0) == 0)
        line = "Cell      8.4651    8.4651    6.9472   90.0000   90.0000  120.0000";
      if (line.rfind("Spgr", 0) == 0) line = "Spgr P 1";
      text += line + "\n";
    }
    in.close();
    std::ofstream(hex / "pbso4.inp") << text;
  }
  ASSERT_EQ(pbso4_map::Spawn_In(hex, {DENSYN_PATH, "pbso4"}), 0);
  std::ofstream(hex / "out.txt") << "menu 40033\nmenu 40024\n";
  fs::current_path(hex);
  kit::qt::View_Start o;
  o.arguments = {"pbso4.bin"};
  o.script = (hex / "out.txt").string();
  o.grab = (hex / "hexagonal.png").string();
  const kit::qt::testing::Session_Picture shot = kit::qt::testing::Picture_Of_Session(md::Windowed_Program,
                                                                                      o);
  ASSERT_EQ(shot.status, 0);
  const QImage image = Map_Of(shot.picture);
  ASSERT_FALSE(image.isNull());
  const mv::Map_View& v = md::State().view;
  ASSERT_TRUE(v.Section_Oblique);
  const auto a = mv::Plot_Area(md::State().map, v, image.width(), image.height());
  const auto pixel = [&](double u, double w) {
    return std::array<double, 2>{
        (a[0] + (u - v.Plot_X_Min) / (v.Plot_X_Max - v.Plot_X_Min) * (a[2] - a[0])) * image.width(),
        (1.0 - (a[1] + (w - v.Plot_Y_Min) / (v.Plot_Y_Max - v.Plot_Y_Min) * (a[3] - a[1]))) * image.height()};
  };
  std::array<std::array<double, 2>, 4> cell{};
  for (std::size_t k = 0; k < 4; ++k) cell[k] = pixel(v.Section_Corners[k][0], v.Section_Corners[k][1]);
  const auto low = pixel(v.Plot_X_Min, v.Plot_Y_Min), high = pixel(v.Plot_X_Max, v.Plot_Y_Max);
  // How far a pixel lies from the parallelogram's edges and corners.
  const auto away = [&](double x, double y, double& edge, double& corner) {
    edge = corner = 1e9;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& p = cell[k];
      const auto& q = cell[(k + 1) % 4];
      const double dx = q[0] - p[0], dy = q[1] - p[1];
      const double t = std::clamp(((x - p[0]) * dx + (y - p[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      edge = std::min(edge, std::hypot(x - p[0] - t * dx, y - p[1] - t * dy));
      corner = std::min(corner, std::hypot(x - p[0], y - p[1]));
    }
  };
  int specks = 0, looked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool upright = std::fabs(x - low[0]) <= 2 || std::fabs(x - high[0]) <= 2;
      const bool across = std::fabs(y - low[1]) <= 2 || std::fabs(y - high[1]) <= 2;
      const bool on_side = (upright && y >= high[1] - 2 && y <= low[1] + 2) ||
                           (across && x >= low[0] - 2 && x <= high[0] + 2);
      double edge = 0, corner = 0;
      away(x, y, edge, corner);
      // Clear of the frame, its ticks and the numbers at the corners.
      if (!on_side || edge <= 8 || corner <= 40) continue;
      ++looked;
      specks += !Same_Colour(image.pixel(x, y), 0, 10);
    }
  EXPECT_GT(looked, 200);
  EXPECT_EQ(specks, 0) << "pixels drawn along the rectangle outside the cell";
  fs::remove_all(hex);
}

// Help > Help from the menu, without a file: the page the build made
// (found from the program's own folder when QUANDREL is unset) reaches the
// desktop's opener; a missing page or opener is said in a box.
TEST_F(Screen_Test, HelpOpensTheMadePageOrSaysWhatIsMissing) {
  const char* was = std::getenv("HOME");
  const std::string home = was ? was : "";
  ::setenv("HOME", dir.c_str(), 1);
  kit::qt::testing::Help_Opens_Its_Page_Or_Says_What_Is_Missing(
      [] { EXPECT_EQ(kit::qt::Run_View(md::Windowed_Program, kit::qt::View_Start{}), 0); }, "Help", "Help",
      "Html/densyn.html", QS_HELP_FOLDER, true, true, "mapdens_help_");
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
