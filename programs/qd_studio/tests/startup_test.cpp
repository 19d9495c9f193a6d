// The start-up picture: shown centred on the screen for two seconds where
// someone watches (read back from the display under xvfb-run, rendered on
// the offscreen platform otherwise), and passed at once by a played script.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "qd_studio/gui/state.hpp"
#include "qd_studio/gui/studio.hpp"

namespace {

namespace gui = qd_studio::gui;
namespace kq = kit::qt::testing;

void Load_Viewer_Dialogs() {
  kit::Use_Resources(&gui::Studio_Resources());
  ASSERT_TRUE(kit::WindowOpen("QdStudio Ver-2.0", kit::Use_Default, kit::Use_Default, gui::Main_Menu));
  kit::WDialogLoad(gui::Main_Dialog);
  gui::Load_Dialogs();
}

TEST(Screen_Test, StartupPictureIsCentredForTwoSeconds) {
  kit::headless::Reset();
  kit::qt::Start();
  Load_Viewer_Dialogs();
  const std::string tesseract = kq::Find_Tesseract();
  bool seen = false;
  QPoint centre, screen_centre;
  QImage grabbed;
  // Looked at halfway through the pause; only grabbed there, and read after
  // the pause, so that the reading does not lengthen it.
  QTimer::singleShot(1000, [&] {
    QWidget* picture = kit::qt::Dialog_Widget(gui::Startup_Dialog);
    if (picture == nullptr || !picture->isVisible()) return;
    seen = true;
    centre = picture->frameGeometry().center();
    screen_centre = picture->screen()->geometry().center();
    grabbed = kq::Grab(picture);
  });
  QElapsedTimer clock;
  clock.start();
  gui::Show_Startup_Picture();
  const qint64 shown_for = clock.elapsed();
  ASSERT_TRUE(seen);
  // A busy machine may only lengthen the pause.
  EXPECT_GE(shown_for, 1950);
  // Centred for its pixel size, less a drop for the window's bars: within
  // what the dialog's own size makes of it.
  EXPECT_LT(std::abs(centre.x() - screen_centre.x()), 150) << centre.x() << " " << screen_centre.x();
  EXPECT_LT(std::abs(centre.y() - screen_centre.y()), 150) << centre.y() << " " << screen_centre.y();
  if (!tesseract.empty()) {
    const std::string text = kq::Read_Text(grabbed, tesseract);
    EXPECT_TRUE(kq::Has_Word(text, "QdStudio")) << text;
  }
  EXPECT_FALSE(kit::qt::Dialog_Widget(gui::Startup_Dialog)->isVisible());
  EXPECT_EQ(kit::Current_Dialog(), gui::Main_Dialog);
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
}

// A played script, on the scripted view and on the Qt view, does not wait.
TEST(Studio_Startup, PlayedScriptsPassThePictureAtOnce) {
  for (const bool qt : {false, true}) {
    SCOPED_TRACE(qt ? "Qt view" : "scripted view");
    kit::headless::Reset();
    if (qt)
      kit::qt::Start(std::vector<kit::scripted::Act>{});
    else
      kit::scripted::Start({});
    Load_Viewer_Dialogs();
    QElapsedTimer clock;
    clock.start();
    gui::Show_Startup_Picture();
    // Shorter than the pause, however busy the machine.
    EXPECT_LT(clock.elapsed(), 1900);
    EXPECT_EQ(kit::Current_Dialog(), gui::Main_Dialog);
    if (qt)
      kit::qt::Stop();
    else
      kit::scripted::Stop();
    kit::Use_Resources(nullptr);
  }
}

}  // namespace
