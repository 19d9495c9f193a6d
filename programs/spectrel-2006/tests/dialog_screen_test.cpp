// What the toolbars, the preferences dialog and a peak fit put on a real X
// server (run under xvfb-run; on the offscreen platform the widgets are
// rendered instead): the bars of a loaded profile, the PRF page's colour
// swatches in the colours of the preferences, after a fit of two PbSO4
// reflections the calculated curve in black over the fitted range with one
// green tick per peak, the values of the fit's set-up and of the export
// range, and a column file's title and large counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grab.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/column_files.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;
namespace sc = kit::scripted;
using spectrel_test::Grab;

int Colour_Of(QRgb p) { return graphics::Rgb(qRed(p), qGreen(p), qBlue(p)); }

bool Command(int id) {
  return plotter::window::Handle_Root(kit::Message{kit::Menu_Select, id, 0, 0, 0, 0, 0});
}

class Plotter_Dialog_Screen_Test : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("plotter_dialog_screen_" + std::to_string(getpid()));
  fs::path was = fs::current_path();
  void SetUp() override {
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("QUANDREL");
    kit::headless::Reset();
    kit::qt::Start({});
    ASSERT_TRUE(plotter::window::Start_Up({std::string(QS_TEST_DATA) + "/pbso4.prf", "800", "500"}));
    fs::current_path(home);
  }
  void TearDown() override {
    kit::qt::Stop();
    graphics::Release_Font_Caches();
    fs::current_path(was);
    fs::remove_all(home);
  }
};

TEST_F(Plotter_Dialog_Screen_Test, PrfPageSwatchesShowThePreferencesColours) {
  // Colours with unequal red and blue, so that a swapped order shows.
  auto& prf = en::Preferences().prf;
  prf.excluded_matches_foreground = false;
  const std::vector<std::pair<int, int>> swatches = {{1251, graphics::Rgb(200, 30, 10)},
                                                     {1250, graphics::Rgb(20, 40, 210)},
                                                     {1252, graphics::Rgb(30, 170, 60)},
                                                     {1399, graphics::Rgb(230, 200, 20)}};
  prf.ycalc.colour = swatches[0].second;
  prf.ydif.colour = swatches[1].second;
  prf.reflection_colour = swatches[2].second;
  prf.excluded_colour = swatches[3].second;
  // The dialog waits for a user: the grab is taken from the event loop,
  // and the dialog then closed as by its close box.
  kit::qt::Start();
  std::vector<double> share(swatches.size(), 0.0);
  auto close = [] {
    if (auto* d = qobject_cast<QDialog*>(kit::qt::Dialog_Widget(en::Dialog_Preferences))) d->reject();
  };
  QTimer::singleShot(0, [&] {
    QWidget* dialog = kit::qt::Dialog_Widget(en::Dialog_Preferences);
    const QImage image = dialog ? Grab(dialog) : QImage();
    if (const char* keep = std::getenv("QS_KEEP_PREFERENCES_GRAB")) image.save(QString::fromUtf8(keep));
    // The share of each swatch's pixels on the screen in its colour (a
    // caption may be drawn over a part of it).
    const QPoint origin = dialog ? dialog->mapToGlobal(QPoint(0, 0)) : QPoint();
    const QRect on_screen =
        !dialog || QGuiApplication::platformName() != "xcb"
            ? image.rect()
            : QRect(origin, dialog->size()).intersected(dialog->screen()->geometry()).translated(-origin);
    for (std::size_t k = 0; k < swatches.size(); ++k)
      if (QWidget* w = kit::qt::Field_Widget(117, swatches[k].first); w && !image.isNull()) {
        const QRect box =
            QRect(w->mapTo(dialog, QPoint(0, 0)), w->size()).intersected(image.rect()).intersected(on_screen);
        int in_colour = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
          for (int x = box.left(); x <= box.right(); ++x)
            in_colour += Colour_Of(image.pixel(x, y)) == swatches[k].second;
        if (!box.isEmpty()) share[k] = static_cast<double>(in_colour) / (box.width() * box.height());
      }
    close();
  });
  QTimer::singleShot(10000, close);  // never left waiting
  ASSERT_TRUE(Command(40033));
  for (std::size_t k = 0; k < swatches.size(); ++k)
    EXPECT_GT(share[k], 0.25) << "swatch " << swatches[k].first;
}

// What a fit draws: the calculated curve in black over the fitted range
// and, in the tick row, green only in one band of columns at each fitted
// peak.
void Expect_Fit_Drawn() {
  const en::Plot_State& s = en::State();
  const plotter::profiles::Plot_Profile& p = plotter::profiles::List().profiles[1];
  const plotter::profiles::Plot_Profile_File& f = plotter::profiles::List().files[1];
  // The fit's listing window out of the way of the picture.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != kit::qt::Main_Window_Widget() && w->isVisible()) w->hide();
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  const QImage image = Grab(drawing);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_FIT_GRAB")) image.save(QString::fromUtf8(keep));
  const double W = image.width(), H = image.height();
  const double xmin = s.drawn_xmin, xmax = s.drawn_xmax, ymin = s.drawn_ymin, ymax = s.drawn_ymax;
  auto px = [&](double x) { return (0.15 + 0.7 * (x - xmin) / (xmax - xmin)) * W; };
  auto py = [&](double y) { return (1 - (0.15 + 0.7 * (y - ymin) / (ymax - ymin))) * H; };
  auto black = [](QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; };
  auto green = [](QRgb c) { return qGreen(c) > 100 && qRed(c) < 80 && qBlue(c) < 80; };
  // The calculated curve over the fitted range.
  int points = 0, on_curve = 0;
  for (std::size_t i = 0; i < p.y_calc.size() && i < p.x.size(); ++i)
    if (p.x[i] > xmin && p.x[i] < xmax) {
      ++points;
      on_curve += spectrel_test::Near(image, px(p.x[i]), py(p.y_calc[i]), black);
    }
  ASSERT_GT(points, 50);
  EXPECT_GE(on_curve, points * 9 / 10);
  // The tick row: green only in one band of columns at each fitted peak.
  const int top = static_cast<int>(py(s.diff_offset + s.tick_top[0])) - 2,
            bottom = static_cast<int>(py(s.diff_offset + s.tick_bottom[0])) + 2;
  std::vector<int> columns;
  for (int x = static_cast<int>(0.15 * W); x < static_cast<int>(0.85 * W); ++x) {
    bool any = false;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1) && !any; ++y)
      any = green(image.pixel(x, y));
    if (any && (columns.empty() || x > columns.back() + 3)) columns.push_back(x);
  }
  ASSERT_EQ(columns.size(), static_cast<std::size_t>(f.nrefl));
  for (int k = 0; k < f.nrefl; ++k)
    EXPECT_NEAR(columns[static_cast<std::size_t>(k)], px(f.refl_pos[static_cast<std::size_t>(k)]), 4)
        << "peak " << k + 1;
}

// The toolbars of a loaded profile: the single profile's and the
// navigation bar, its buttons drawn.
TEST_F(Plotter_Dialog_Screen_Test, ALoadedProfileShowsItsToolbarAndTheNavigationBar) {
  QWidget* main = kit::qt::Main_Window_Widget();
  ASSERT_NE(main, nullptr);
  Grab(kit::qt::Drawing_Widget(kit::Main_Window));
  // The shown bars by the texts of their buttons.
  auto shown = [&] {
    std::vector<std::vector<std::string>> bars;
    for (QToolBar* bar : main->findChildren<QToolBar*>()) {
      if (!bar->isVisible()) continue;
      std::vector<std::string> texts;
      for (QAction* a : bar->actions())
        if (!a->isSeparator()) texts.push_back(a->text().toStdString());
      bars.push_back(texts);
    }
    return bars;
  };
  auto holds = [](const std::vector<std::string>& texts, const char* text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  const auto bars = shown();
  ASSERT_EQ(bars.size(), 2u);
  const bool main_first = holds(bars[0], "Peak detection: Enable");
  EXPECT_TRUE(holds(bars[main_first ? 0 : 1], "Peak detection: Enable"));
  EXPECT_TRUE(holds(bars[main_first ? 1 : 0], "Left"));
  EXPECT_TRUE(holds(bars[main_first ? 1 : 0], "Expand graph"));
  // The navigation bar's buttons are painted: its grab is not one colour.
  for (QToolBar* bar : main->findChildren<QToolBar*>()) {
    if (!bar->isVisible() || bar->actions().empty() || bar->actions().front()->text() != "All left") continue;
    const QImage image = Grab(bar);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
  }
}

TEST_F(Plotter_Dialog_Screen_Test, AFitRedrawsItsCurveAndOneTickPerPeak) {
  en::Plot_State& s = en::State();
  en::cases::Two_Reflection_Fit_Window();
  kit::qt::Start({sc::Press(1)});
  ASSERT_TRUE(Command(en::Cmd_Detect_Fit_Peaks));
  ASSERT_EQ(s.fit.npeaks, 2);
  kit::qt::Start({sc::Press(1718), sc::Press(1733), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  ASSERT_TRUE(Command(en::Cmd_Fit_Start));
  ASSERT_TRUE(s.fit.done);
  ASSERT_EQ(plotter::profiles::List().files[1].nrefl, 2);
  Expect_Fit_Drawn();
}

// A time-of-flight fit of one reflection of the TOF example's pattern,
// started from the window: Nevrix's curve and its one tick drawn.
TEST_F(Plotter_Dialog_Screen_Test, ATimeOfFlightFitRedrawsItsCurveAndItsTick) {
  en::Plot_State& s = en::State();
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof/tof.dat", home / "tof.dat");
  ASSERT_TRUE(Command(en::Cmd_Reset));
  kit::qt::Start({sc::Answer_File("tof.dat"), sc::Tick(en::Data_Format_Buttons[8]), sc::Press(1)});
  ASSERT_TRUE(Command(en::Cmd_Open_Pattern));
  ASSERT_EQ(plotter::profiles::List().nperfiles, 1);
  const plotter::profiles::Plot_Profile& p = plotter::profiles::List().profiles[1];
  ASSERT_EQ(p.x_variable.substr(0, 3), "TOF");
  ASSERT_TRUE(Command(en::Cmd_Fit_Enable));

  // The reflection near 11308 us alone over +-150 us, with the example's
  // instrument (alpha, beta and the Gaussian variance at its d).
  constexpr float Reflection = 11308.3f, Reach = 150, Step = 5;  // where qd2k puts it
  float top = 0, at = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i)
    if (std::fabs(p.x[i] - Reflection) < 20 && p.y[i] > top) top = p.y[i], at = p.x[i];
  const auto y_at = [&](float x) { return p.y[static_cast<std::size_t>((x - p.x[0]) / Step)]; };
  const float lo = at - Reach, hi = at + Reach, base = std::min(y_at(lo), y_at(hi));
  en::Profile_Fit_State& f = s.fit;
  s.background_points = {{lo, y_at(lo)}, {hi, y_at(hi)}};
  f.line1 = s.background_points[0], f.line2 = s.background_points[1];
  f.line1_defined = f.line2_defined = true;
  s.plot_xmin = lo - 50, s.plot_xmax = hi + 50;
  const float d = at / 4800;
  f.d_to_tof = 4800;
  f.glob = {0.05f + 0.2f / d, 0.03f + 0.01f / (d * d * d * d), 0, 36, 2, 0};
  f.npeaks = 1;
  f.peaks[0].position = at;
  f.peaks[0].height = (top - base) * 20;  // a width at half height of about 20 us
  f.peaks[0].flags = {1, 1, 0, 0, 0, 0};
  f.cycles = 100;
  kit::qt::Start({sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  ASSERT_TRUE(Command(en::Cmd_Fit_Start));
  ASSERT_TRUE(f.done);
  ASSERT_EQ(plotter::profiles::List().files[1].nrefl, 1);
  // The fitted position is the reflection's, not the top of its skewed peak.
  EXPECT_NEAR(plotter::profiles::List().files[1].refl_pos[0], Reflection, 1);
  Expect_Fit_Drawn();
}

// Peak detection from the menus: a black line from the bottom of the data
// up to each peak found, at the strongest reflections of the pattern.
// The peak-detection dialog names each of its fields and shows the
// thresholds as they are written: 0.02, 2.0 and 0.05.
TEST_F(Plotter_Dialog_Screen_Test, ThePeakDetectionDialogLabelsItsFieldsAndShowsShortReals) {
  ASSERT_TRUE(Command(en::Cmd_Peaks_Enable));
  kit::qt::Start();
  std::vector<std::string> texts, labels;
  auto close = [] {
    if (auto* b = qobject_cast<QAbstractButton*>(kit::qt::Field_Widget(en::Dialog_Peak_Detection, 2)))
      b->click();
  };
  QTimer::singleShot(0, [&] {
    for (const int field : {1356, 1357, 1358})
      if (auto* e = qobject_cast<QLineEdit*>(kit::qt::Field_Widget(en::Dialog_Peak_Detection, field)))
        texts.push_back(e->text().trimmed().toStdString());
    if (QWidget* d = kit::qt::Dialog_Widget(en::Dialog_Peak_Detection))
      for (const QLabel* l : d->findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
    close();
  });
  QTimer::singleShot(10000, close);  // never left waiting
  ASSERT_TRUE(Command(en::Cmd_Detect_Peaks));
  EXPECT_EQ(texts, (std::vector<std::string>{"0.02", "2.0", "0.05"}));
  for (const char* label : {": peak_threshold", ": shoulder_threshold", ": bkg_threshold", ": Iterations"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

// The fit's set-up shows its grids' values short (the wavelength as it is
// written, zeros as 0.0), and the XY export its range's ends.
TEST_F(Plotter_Dialog_Screen_Test, TheFitSetUpAndTheExportRangeShowTheirValuesShort) {
  en::cases::Two_Reflection_Fit_Window();
  kit::qt::Start({sc::Press(1)});
  ASSERT_TRUE(Command(en::Cmd_Detect_Fit_Peaks));
  ASSERT_EQ(en::State().fit.npeaks, 2);
  en::State().fit.lambda = {1.5406f, 1.5444f};
  kit::qt::Start();
  std::vector<std::string> cells;
  auto cancel = [](int dialog) {
    return [dialog] {
      if (auto* b = qobject_cast<QAbstractButton*>(kit::qt::Field_Widget(dialog, 2))) b->click();
    };
  };
  QTimer::singleShot(0, [&] {
    const std::pair<int, int> shown[] = {{1614, 0}, {1614, 1}, {1615, 0}, {1625, 7}};
    for (const auto& [grid, column] : shown)
      if (auto* t = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(en::Dialog_Cw_Setup, grid)))
        cells.push_back(t->item(0, column) ? t->item(0, column)->text().toStdString() : "(none)");
    cancel(en::Dialog_Cw_Setup)();
  });
  QTimer::singleShot(10000, cancel(en::Dialog_Cw_Setup));  // never left waiting
  ASSERT_TRUE(Command(en::Cmd_Fit_Start));
  EXPECT_EQ(cells, (std::vector<std::string>{"1.5406", "1.5444", "0.15", "0.0"}));

  const plotter::profiles::Plot_Profile& p = plotter::profiles::List().profiles[1];
  std::vector<std::string> range;
  QTimer::singleShot(0, [&] {
    for (const int field : {1674, 1681})
      if (auto* e = qobject_cast<QLineEdit*>(kit::qt::Field_Widget(en::Dialog_Xys_Export, field)))
        range.push_back(e->text().trimmed().toStdString());
    cancel(en::Dialog_Xys_Export)();
  });
  QTimer::singleShot(10000, cancel(en::Dialog_Xys_Export));
  ASSERT_TRUE(Command(en::Cmd_Save_Xys));
  ASSERT_EQ(range.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_LE(range[k].size(), 9u) << range[k];
    EXPECT_EQ(std::stof(range[k]), k == 0 ? p.x_min : p.x_max) << range[k];
  }
}

// A column file's comment header is its title without the mark (the title
// stands where the bare text does), and counts in the tens of millions
// are numbered so that the y label stands clear of them, inside the
// window.
TEST_F(Plotter_Dialog_Screen_Test, ACommentHeaderIsTheTitleAndLargeCountsLeaveTheYLabelRoom) {
  plotter::engine::cases::Write_Large_Count_File(home / "counts.xye",
                                                 "#  PbSO4 simulated, counts in millions");
  auto& g = en::Preferences().graph2d;
  g.label_y.colour = graphics::Rgb(0, 64, 160);
  g.scale_y.colour = graphics::Rgb(0, 0, 0);
  ASSERT_TRUE(Command(en::Cmd_Reset));
  kit::qt::Start({sc::Answer_File("counts.xye")});
  ASSERT_TRUE(Command(en::Cmd_Open_Pattern));
  ASSERT_EQ(plotter::profiles::List().nperfiles, 1);
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  const auto near = [](QRgb c, int rgb) {  // rgb: red + 256 green + 65536 blue
    return std::abs(qRed(c) - (rgb & 255)) < 50 && std::abs(qGreen(c) - ((rgb >> 8) & 255)) < 50 &&
           std::abs(qBlue(c) - ((rgb >> 16) & 255)) < 50;
  };
  // The columns of the title's ink, in the band above the plot.
  const auto title_ink = [&](const QImage& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < static_cast<int>((1 - en::Plot_Top) * image.height()) - 2; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (near(image.pixel(x, y), g.title.colour)) first = std::min(first, x), last = std::max(last, x);
    return std::pair{first, last};
  };
  const QImage image = Grab(drawing);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_COUNTS_GRAB")) image.save(QString::fromUtf8(keep));
  const auto shown = title_ink(image);
  ASSERT_GT(shown.second, shown.first);
  plotter::profiles::List().profiles[1].title = "PbSO4 simulated, counts in millions";
  en::Plot_ReMake();
  const auto bare = title_ink(Grab(drawing));
  EXPECT_NEAR(shown.first, bare.first, 1);
  EXPECT_NEAR(shown.second, bare.second, 1);
  // Left of the frame: the label's ink, then the numbers'.
  int label_left = image.width(), label_right = -1, numbers_left = image.width();
  const int frame_left = static_cast<int>(en::Plot_Left * image.width()) - 2;
  for (int y = static_cast<int>((1 - en::Plot_Top) * image.height());
       y < static_cast<int>((1 - en::Plot_Bottom) * image.height()); ++y)
    for (int x = 0; x < frame_left; ++x) {
      const QRgb c = image.pixel(x, y);
      if (near(c, g.label_y.colour) && qBlue(c) > 110)
        label_left = std::min(label_left, x), label_right = std::max(label_right, x);
      else if (qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60)
        numbers_left = std::min(numbers_left, x);
    }
  ASSERT_GE(label_right, 0) << "no y label";
  EXPECT_GT(label_left, 0) << "the y label leaves the window";
  EXPECT_LT(label_right, numbers_left) << "the y label runs into the numbers";
}

// Saving the peaks asks once whether to replace a file: the plotter asks,
// the file chooser does not.
TEST_F(Plotter_Dialog_Screen_Test, SavingThePeaksAsksOnceBeforeReplacingAFile) {
  ASSERT_TRUE(Command(en::Cmd_Peaks_Enable));
  kit::qt::Start({sc::Press(1)});
  ASSERT_TRUE(Command(en::Cmd_Detect_Peaks));
  kit::qt::Start();
  int choosers = 0, asking = 0;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        ++choosers;
        asking += !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->reject();
      }
  });
  ASSERT_TRUE(Command(en::Cmd_Save_Peaks_Free));
  EXPECT_EQ(choosers, 1);
  EXPECT_EQ(asking, 0);
}

TEST_F(Plotter_Dialog_Screen_Test, DetectedPeaksStandAtTheStrongestReflections) {
  en::Plot_State& s = en::State();
  ASSERT_TRUE(Command(en::Cmd_Peaks_Enable));
  kit::qt::Start({sc::Press(1)});
  ASSERT_TRUE(Command(en::Cmd_Detect_Peaks));
  ASSERT_GT(s.peaks.size(), 10u);
  const plotter::profiles::Plot_Profile& p = plotter::profiles::List().profiles[1];
  std::vector<std::pair<float, float>> tops;  // calculated height, position
  for (std::size_t i = 1; i + 1 < p.y_calc.size(); ++i)
    if (p.y_calc[i] > p.y_calc[i - 1] && p.y_calc[i] >= p.y_calc[i + 1])
      tops.emplace_back(p.y_calc[i], p.x[i]);
  std::sort(tops.rbegin(), tops.rend());
  ASSERT_GT(tops.size(), 5u);

  const QImage image = Grab(kit::qt::Drawing_Widget(kit::Main_Window));
  ASSERT_FALSE(image.isNull());
  const double W = image.width(), H = image.height();
  auto px = [&](double x) { return (0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) * W; };
  auto py = [&](double y) {
    return (1 - (0.15 + 0.7 * (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin))) * H;
  };
  auto black = [](QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; };
  for (std::size_t k = 0; k < 5; ++k) {
    const float height = tops[k].first, x = tops[k].second;
    // The nearest peak found, and its line in the picture.
    const auto nearest = std::min_element(s.peaks.begin(), s.peaks.end(), [&](const auto& a, const auto& b) {
      return std::fabs(a.x - x) < std::fabs(b.x - x);
    });
    EXPECT_LT(std::fabs(nearest->x - x), 0.15f) << "reflection at " << x;
    const int column = static_cast<int>(px(nearest->x));
    const int low = static_cast<int>(py(s.data_ymin + 0.2f * (height - s.data_ymin)));
    const int high = static_cast<int>(py(s.data_ymin + 0.8f * (height - s.data_ymin)));
    int rows = 0, dark = 0;
    for (int y = high; y <= low; ++y, ++rows) {
      bool any = false;
      for (int dx = -1; dx <= 1 && !any; ++dx) any = black(image.pixel(column + dx, y));
      dark += any;
    }
    EXPECT_GE(dark, rows * 9 / 10) << "reflection at " << x;
  }
}

}  // namespace
