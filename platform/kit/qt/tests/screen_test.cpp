// What a shown dialog puts on the screen: a grid page with a blue-text
// cell and a yellow count field, grabbed from the display. Run under
// xvfb-run on a real X server; on the offscreen platform the widget is
// rendered instead of grabbed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/testing/kit_cases.hpp"

namespace {

namespace cases = kit::cases;

using kit::qt::testing::Blue;
using kit::qt::testing::Grab;
using kit::qt::testing::Yellow;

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

// A window with a known plot: the drawing module's pixels reach the screen
// at the pixels its plot units map to, and a new size of the window gives a
// new image and a resize message.
TEST(Screen_Test, WindowShowsItsPlot) {
  namespace gr = graphics;
  kit::headless::Reset();
  gr::Reset_All();
  kit::qt::Start();  // the user at the screen: resizes are theirs
  kit::Child_Options o;
  o.x = 40, o.y = 40, o.width = 320, o.height = 240;
  const int window = kit::WindowOpenChild("Plot", o);
  ASSERT_GT(window, 0);
  QWidget* frame = kit::qt::Window_Widget(window);
  QWidget* pane = kit::qt::Drawing_Widget(window);
  ASSERT_TRUE(frame && pane);
  Grab(frame);  // shown at its final size before anything is drawn
  gr::IGrSelect(gr::Target_Window, window);
  ASSERT_EQ(gr::InfoError(1), gr::Err_None);
  const int blue = gr::Rgb(0, 0, 160), red = gr::Rgb(255, 0, 0), white = gr::Rgb(255, 255, 255);
  gr::IGrBackground(blue);
  gr::IGrAreaClear();
  gr::IPgUnits(0, 0, 10, 10);
  gr::IPgNewPlot(gr::Pg_Markers, 1, 3);
  gr::IPgStyle(1, 0, 0, 0, red, red);
  gr::IPgMarker(1, 13);
  const std::vector<double> mx{2, 5, 8}, my{8, 5, 8};
  gr::IPgXYPairs(mx, my);
  auto units = [](double px, double py) {
    double gx, gy;
    gr::IPgUnitsToGrUnits(px, py, &gx, &gy);
    return std::pair{gx, gy};
  };
  auto pixel = [&](double px, double py) {
    const auto [gx, gy] = units(px, py);
    int ix, iy;
    gr::IGrUnitsToPixels(gx, gy, &ix, &iy);
    return QPoint(ix, iy);
  };
  const auto [l1x, l1y] = units(1, 2);
  const auto [l2x, l2y] = units(9, 2);
  gr::IGrColour(0);
  gr::IGrLineWidth(3);
  gr::IGrJoin(l1x, l1y, l2x, l2y);
  const auto [r1x, r1y] = units(6, 3);
  const auto [r2x, r2y] = units(9, 6);
  gr::IGrColour(white);
  gr::IGrFillPattern(gr::Fill_Solid);
  gr::IGrRectangle(r1x, r1y, r2x, r2y);

  const QImage image = Grab(frame);
  ASSERT_FALSE(image.isNull());
  if (const char* keep = std::getenv("QS_KEEP_GRAB")) image.save(QString::fromUtf8(keep));
  const double scale = image.width() / static_cast<double>(frame->width());
  auto at = [&](QPoint p) {
    const QPoint f = pane->mapTo(frame, p);
    return image.pixel(static_cast<int>(f.x() * scale), static_cast<int>(f.y() * scale));
  };
  struct Expect {
    QPoint where;
    QRgb colour;
    const char* what;
  };
  const Expect expected[] = {
      {pixel(2, 8), qRgb(255, 0, 0), "marker 1"},          {pixel(5, 5), qRgb(255, 0, 0), "marker 2"},
      {pixel(8, 8), qRgb(255, 0, 0), "marker 3"},          {pixel(3, 2), qRgb(0, 0, 0), "line"},
      {pixel(7.5, 4.5), qRgb(255, 255, 255), "rectangle"}, {pixel(3, 5), qRgb(0, 0, 160), "background"},
  };
  for (const Expect& e : expected) {
    const QRgb p = at(e.where);
    EXPECT_LE(std::abs(qRed(p) - qRed(e.colour)) + std::abs(qGreen(p) - qGreen(e.colour)) +
                  std::abs(qBlue(p) - qBlue(e.colour)),
              24)
        << e.what << " at " << e.where.x() << "," << e.where.y() << ": " << std::hex << p;
  }

  // The exclusive-or overlay inverts what lies below, and drawn again it
  // is gone.
  const auto [x1, y1] = units(1, 9.5);
  const auto [x2, y2] = units(9, 9.5);
  gr::IGrLineWidth(1);
  gr::IGrPlotMode('E');
  const QPoint on_line = pixel(4, 9.5);
  for (const QRgb want : {qRgb(255, 255, 95), qRgb(0, 0, 160)}) {
    gr::IGrJoin(x1, y1, x2, y2);
    const QImage xored = Grab(frame);
    const QPoint f = pane->mapTo(frame, on_line);
    const QRgb p = xored.pixel(static_cast<int>(f.x() * scale), static_cast<int>(f.y() * scale));
    EXPECT_EQ(p & 0xFFFFFFu, want & 0xFFFFFFu) << std::hex << p;
  }
  gr::IGrPlotMode('N');

  // A new size: a new image of that size, and the program is told.
  kit::model::Queue().clear();
  frame->resize(frame->width() + 40, frame->height() + 30);
  Grab(frame);
  const gr::Image_View v = gr::Window_Image(window);
  EXPECT_EQ(v.width, pane->width());
  EXPECT_EQ(v.height, pane->height());
  bool told = false;
  for (const kit::Message& m : kit::model::Queue())
    told = told || (m.type == kit::Resize && m.window == window);
  EXPECT_TRUE(told);
  kit::WindowCloseChild(window);
  EXPECT_EQ(gr::Window_Image(window).data, nullptr);
  kit::qt::Stop();
  gr::Reset_All();
}

// A modal dialog is closed by Escape and by its close box (the event a
// window manager sends for it) as by its Cancel, wherever the window
// manager placed it; it stands over its main window with a frame of its own.
TEST(Screen_Test, ModalDialogClosesByEscapeAndItsCloseBox) {
  kit::headless::Reset();
  kit::qt::Start();
  kit::Use_Resources(&cases::Test_Resources());
  kit::WindowOpen("Main", 640, 480);
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "the close box");
    kit::WDialogLoad(cases::Sub_Page);
    QRect placed;
    QTimer::singleShot(300, [&] {
      QWidget* dialog = kit::qt::Dialog_Widget(cases::Sub_Page);
      if (!dialog) return;
      placed = dialog->frameGeometry();
      if (escape) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &press);
      } else {
        dialog->close();
      }
    });
    // A dialog left open is ended by its OK a while later: the test then
    // fails rather than waits.
    QTimer::singleShot(3000, [] {
      QWidget* dialog = kit::qt::Dialog_Widget(cases::Sub_Page);
      if (auto* ok = dialog ? dialog->findChild<QAbstractButton*>("1") : nullptr; ok && dialog->isVisible())
        ok->click();
    });
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    EXPECT_EQ(kit::WInfoDialog(kit::Exit_Button), kit::Cancel_Button);
    EXPECT_FALSE(placed.isEmpty());
    EXPECT_FALSE(placed.topLeft().isNull()) << "placed at 0,0";
    kit::WDialogUnload();
  }
  kit::qt::Stop();
}

// A modeless dialog (a program's main dialog, say) is not closed by Escape,
// wherever the focus stands in it; its close box asks to close it.
TEST(Screen_Test, ModelessDialogStaysOnEscape) {
  kit::headless::Reset();
  kit::qt::Start();
  kit::Use_Resources(&cases::Test_Resources());
  kit::WindowOpen("Main", 640, 480);
  kit::WDialogLoad(cases::Sub_Page);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  QWidget* dialog = kit::qt::Dialog_Widget(cases::Sub_Page);
  ASSERT_NE(dialog, nullptr);
  QApplication::processEvents();
  const auto closes = [] {
    QApplication::processEvents();
    for (kit::Message m = kit::WMessagePeek(); m.type != -1; m = kit::WMessagePeek())
      if (m.type == kit::Close_Request) return true;
    return false;
  };
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &press);
  EXPECT_FALSE(closes());
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();
  EXPECT_TRUE(closes());
  kit::WDialogUnload();
  kit::qt::Stop();
}

// The kit's editor in a real window, worked as a person does: a line typed
// at its end and Ctrl+S save the file with its lines as read and their
// CR LF ends; the window shows its File menu over the text, the text typed
// in it.
TEST(Screen_Test, EditorSavesWhatAPersonTypes) {
  namespace t = kit::qt::testing;
  kit::headless::Reset();
  kit::qt::Start();
  const QString xdotool = t::Find_Xdotool();
  if (xdotool.isEmpty()) {
    kit::qt::Stop();
    GTEST_SKIP() << "no X display or no xdotool";
  }
  const std::filesystem::path folder = t::Scratch_Folder("qs_editor_screen");
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "notes.txt";
  const std::string as_read = "first line\r\nsecond line\r\n";
  { std::ofstream(file, std::ios::binary) << as_read; }
  const auto text = [&file] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  kit::WindowOpen("Main", 640, 480);
  const int window = kit::WindowOpenChild("Editor", kit::Child_Options{.width = 480, .height = 300});
  kit::WEditFile(file.string());
  QWidget* frame = kit::qt::Window_Widget(window);
  auto* edit = frame ? frame->findChild<QPlainTextEdit*>() : nullptr;
  auto* bar = frame ? frame->findChild<QMenuBar*>() : nullptr;
  ASSERT_TRUE(edit && bar);
  QImage shot;
  std::size_t failed = 0;
  const QString id = QString::number(frame->winId());
  auto play = t::Play_On_Dialog([frame] { return frame; },
                                {[&] {
                                   return t::Xdotool(xdotool, {"windowfocus", "--sync", id}) &&
                                          t::Click(xdotool, edit) &&
                                          t::Xdotool(xdotool, {"key", "--clearmodifiers", "ctrl+End"}) &&
                                          t::Xdotool(xdotool, {"type", "--delay", "20", "typed here"});
                                 },
                                 [&] { return edit->toPlainText().endsWith(QStringLiteral("typed here")); },
                                 [&] {
                                   shot = Grab(frame);
                                   return t::Xdotool(xdotool, {"key", "--clearmodifiers", "ctrl+s"});
                                 },
                                 [&] { return text() != as_read; }},
                                [&](std::size_t step) {
                                  failed = step;
                                  // Nothing left to ask about when the window closes.
                                  edit->setPlainText(QStringLiteral("first line\nsecond line\n"));
                                });
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request && m.window == window) break;
  }
  EXPECT_EQ(failed, 0u) << "step " << failed << " did not do its part";
  EXPECT_EQ(text(), as_read + "typed here\r\n");
  ASSERT_FALSE(shot.isNull());
  if (const char* keep = std::getenv("QS_KEEP_GRAB")) shot.save(QString::fromUtf8(keep));
  // The menu bar stands over the text, its caption drawn.
  EXPECT_LT(bar->mapTo(frame, QPoint(0, 0)).y(), edit->mapTo(frame, QPoint(0, 0)).y());
  EXPECT_GT(kit::qt::testing::Dark_In(shot, frame, bar), 0);
  if (const std::string tesseract = t::Find_Tesseract(); !tesseract.empty()) {
    EXPECT_TRUE(t::Has_Word(t::Read_Text(t::Part(shot, frame, bar), tesseract), "File"));
    EXPECT_TRUE(t::Has_Word(t::Read_Text(t::Part(shot, frame, edit), tesseract), "typed here"));
  }
  kit::qt::Stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
