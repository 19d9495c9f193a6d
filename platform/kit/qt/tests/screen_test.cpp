// What a shown dialog puts on the screen: a grid page with a blue-text
// cell and a yellow count field, grabbed from the display. Run under
// xvfb-run on a real X server; on the offscreen platform the widget is
// rendered instead of grabbed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/kit/headless.hpp"
#include "platform/kit/testing/kit_cases.hpp"
#include "platform/qt/qt_view.hpp"

namespace {

namespace cases = kit::cases;

bool Blue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 110 && qGreen(p) < 110; }
bool Yellow(QRgb p) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) < 60; }

QImage Grab(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000 && !(w->windowHandle() && w->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (QGuiApplication::platformName() == "xcb") return w->screen()->grabWindow(w->winId()).toImage();
  return w->grab().toImage();
}

TEST(Screen_Test, BlueCellAndYellowCountField) {
  kit::headless::Reset();
  kit::qt::Start({});
  if (const char* want = std::getenv("QS_EXPECT_PLATFORM")) {
    EXPECT_EQ(QGuiApplication::platformName(), want);
  }
  kit::Use_Resources(&cases::Test_Resources());
  cases::Fill_Grid_Page();
  kit::WDialogShow(-1, -1, 1, kit::Modeless);  // the focus on OK: no text cursor
  QWidget* dialog = kit::qt::Dialog_Widget(cases::Grid_Page);
  auto* grid = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(cases::Grid_Page, cases::Grid));
  QWidget* count = kit::qt::Field_Widget(cases::Grid_Page, cases::Count);
  ASSERT_TRUE(dialog && grid && count);
  const QImage image = Grab(dialog);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
  const double scale = image.width() / static_cast<double>(dialog->width());
  auto in_image = [&](QRect r) {
    return QRect(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
                 static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale));
  };
  // The blue cell (column 2, row 1): blue pixels inside its rectangle and
  // nowhere else.
  QRect cell = grid->visualItemRect(grid->item(0, 1));
  cell.moveTopLeft(grid->viewport()->mapTo(dialog, cell.topLeft()));
  const QRect blue_rect = in_image(cell);
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Blue(image.pixel(x, y))) (blue_rect.contains(x, y) ? inside : outside)++;
  EXPECT_GT(inside, 5);
  EXPECT_EQ(outside, 0);
  // The count field: its face is yellow.
  const QRect face = in_image(QRect(count->mapTo(dialog, QPoint(0, 0)), count->size()));
  int yellow = 0, all = 0;
  for (int y = face.top() + 3; y < face.bottom() - 3; ++y)
    for (int x = face.left() + 3; x < face.left() + face.width() / 2; ++x, ++all)
      if (Yellow(image.pixel(x, y))) ++yellow;
  EXPECT_GT(yellow, all / 2) << yellow << " of " << all;
  kit::WDialogUnload();
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
}

}  // namespace
