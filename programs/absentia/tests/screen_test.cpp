// What absentia's window shows on a real display (under xvfb-run; rendered
// on the offscreen platform otherwise): after Run on thpp the information
// window is drawn with the ranked groups.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "absentia/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/qt/qt_view.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = absentia::gui;

int Dark(const QImage& im) {
  int dark = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) dark += kit::qt::testing::Dark(im.pixel(x, y));
  return dark;
}

TEST(Screen_Test, RankedGroupsOfThppAreDrawnInTheInformationWindow) {
  const fs::path d = fs::temp_directory_path() / ("qs-absentia-screen-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  fs::copy_file(QS_SOURCE_DIR "/programs/absentia/model/tests/data/thpp.hkl", d / "thpp.hkl");
  std::ofstream(d / "thpp.vdf") << "TITL thpp from smtbx\nFILE thpp.hkl\nSYST M\nCENT Y\nTHRE 3\n";
  const fs::path back = fs::current_path();
  fs::current_path(d);
  kit::headless::Reset();
  kit::qt::Start({sc::Type(gui::Field_Cell, "6.9196 14.5749 9.7248 90 90.637 90"), sc::Press(gui::Button_Run),
                  sc::Close()});
  gui::Run_Session({(d / "thpp").string()});
  ASSERT_NE(gui::Information_Text().find("P 1 21/n 1"), std::string::npos);
  kit::qt::Main_Window_Widget()->show();
  QWidget* info = kit::qt::Window_Widget(1);
  ASSERT_NE(info, nullptr);
  info->show();
  const QImage im = kit::qt::testing::Grab(info);
  EXPECT_GT(im.width(), 100);
  // The lines of the listing, in dark text on the editor's light ground.
  EXPECT_GT(Dark(im), 2000) << im.width() << "x" << im.height();
  kit::qt::Stop();
  fs::current_path(back);
  fs::remove_all(d);
}

}  // namespace
