// What the toolbar's window shows on a real display (under xvfb-run;
// rendered on the offscreen platform otherwise): the button of a program
// that is not installed is greyed beside one that is, the tooltips are the
// string table's, or the reason a program is unavailable, and a click on
// "Run Redux" starts gredux on the job's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QToolBar>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/resources.hpp"
#include "platform/qt/qt_view.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace {

namespace fs = std::filesystem;
namespace tb = qdtoolbar::toolbar;
namespace gui = qdtoolbar::gui;

// The mean HSV saturation (0 to 255) of the pixels of a widget in the grab
// of the window.
double Saturation(const QImage& im, QWidget* top, QWidget* w) {
  const QPoint at = w->mapTo(top, QPoint(0, 0));
  double sum = 0;
  int n = 0;
  for (int y = at.y() + 2; y < at.y() + w->height() - 2 && y < im.height(); ++y)
    for (int x = at.x() + 2; x < at.x() + w->width() - 2 && x < im.width(); ++x, ++n)
      sum += QColor(im.pixel(x, y)).hsvSaturation();
  return n > 0 ? sum / n : -1;
}

QAction* Button_Of(QToolBar* bar, const std::string& text) {
  for (QAction* a : bar->actions())
    if (a->text().toStdString() == text) return a;
  return nullptr;
}

TEST(Screen_Test, UnavailableButtonsAreGreyedWithTheirReason) {
  const fs::path dir = fs::temp_directory_path() / ("qdtb_screen" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  fs::copy_file("/bin/true", dir / "bin/gredux");
  for (const char* f : {"abc.pcr", "abc.red"}) std::ofstream(dir / f) << "x\n";
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  tb::Set_Initial_Values("LINU");
  tb::Set_Program_Folder((dir / "bin").string());
  tb::Read_Command_Line_Job({(dir / "abc.pcr").string()});
  tb::Clear_Launches();

  kit::headless::Reset();
  kit::qt::Start({});
  kit::Use_Resources(&gui::Resources());
  gui::Open_Main_Window();
  gui::Update_Availability();
  auto* top = qobject_cast<QMainWindow*>(kit::qt::Main_Window_Widget());
  ASSERT_NE(top, nullptr);
  top->show();
  const QImage im = kit::qt::testing::Grab(top);
  QToolBar* bar = top->findChildren<QToolBar*>().value(0);
  ASSERT_NE(bar, nullptr);
  QAction* redux = Button_Of(bar, "Redux");
  QAction* absentia = Button_Of(bar, "absentia is not installed");
  ASSERT_NE(redux, nullptr);
  ASSERT_NE(absentia, nullptr);
  EXPECT_EQ(redux->toolTip().toStdString(), "Run Redux");
  EXPECT_EQ(absentia->toolTip().toStdString(), "absentia is not installed");
  const double on = Saturation(im, top, bar->widgetForAction(redux));
  const double off = Saturation(im, top, bar->widgetForAction(absentia));
  EXPECT_GT(on, 0.0);
  EXPECT_LT(off, 0.5 * on) << "greyed " << off << ", offered " << on;

  auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(redux));
  ASSERT_NE(button, nullptr);
  button->click();
  const kit::Message m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Menu_Select);
  EXPECT_EQ(m.value1, 40006);
  EXPECT_TRUE(gui::Execute_Menu_Command(m.value1));
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv, (std::vector<std::string>{(dir / "bin/gredux").string(), "abc.red"}));

  kit::qt::Stop();
  kit::Use_Resources(nullptr);
  ::setenv("PATH", old_path.c_str(), 1);
  tb::Set_Program_Folder("");
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
