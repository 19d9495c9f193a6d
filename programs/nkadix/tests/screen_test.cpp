// The editor worked through its real window (under xvfb-run; on the
// offscreen platform without the pointer's parts): a control file saved
// with nothing changed is left byte for byte as it was, one with a new
// title typed changes in its first line only, and the Refinement dialog
// opens wholly on a screen of 1000 pixels' height, OK and Cancel on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"

namespace {

namespace fs = std::filesystem;
namespace kq = kit::qt::testing;
namespace pg = editor::pages;

using editor::testing::Text_Lines;

std::string Bytes(const fs::path& p) { return editor::testing::File_Bytes(p); }

// The item of the main window's menus with this caption.
QAction* Menu_Item(const QString& caption) {
  auto* top = qobject_cast<QMainWindow*>(kit::qt::Main_Window_Widget());
  if (top == nullptr) return nullptr;
  for (QAction* menu : top->menuBar()->actions())
    if (menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (a->text().remove('&') == caption) return a;
  return nullptr;
}

// A step that chooses File > Save once it is offered.
bool Save() {
  QAction* save = Menu_Item("Save");
  if (save == nullptr || !save->isEnabled()) return false;
  save->trigger();
  return true;
}

class Screen_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("nkadix_screen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A copy of a control file of the examples in the test's folder, with
  // the data beside it, dated a day back (a save then shows in its date).
  fs::path Copy(const std::string& example) {
    const fs::path from = fs::path(QS_SOURCE_DIR) / "examples" / example;
    for (const fs::directory_entry& e : fs::directory_iterator(from.parent_path()))
      if (e.path().extension() == ".dat")
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    const fs::path to = dir / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::last_write_time(to, fs::last_write_time(to) - std::chrono::hours(24));
    return to;
  }
  // The editor on the file, for the user at the screen, the steps played
  // once its window is shown; after them the window is closed. The step
  // left undone (0: none).
  std::size_t Edit(const fs::path& file, std::vector<std::function<bool()>> steps) {
    kit::headless::Reset();
    kit::qt::Start();
    std::size_t left = 0;
    std::vector<kq::Box_Seen> boxes;
    {
      const auto answering = kq::Answer_Boxes(boxes);
      const auto play = kq::Play_On_Dialog([] { return kit::qt::Main_Window_Widget(); }, std::move(steps),
                                           [&left](std::size_t step) { left = step; });
      EXPECT_EQ(editor::shell::Run_Editor(file.string()), 0);
    }
    kit::qt::Stop();
    for (const kq::Box_Seen& b : boxes)
      ADD_FAILURE() << file.filename() << ": box \"" << b.title << "\": " << b.text;
    return left;
  }
  fs::path dir;
};

TEST_F(Screen_Test, AnUneditedFileIsSavedAsItWas) {
  for (const char* example : {"pbso4/pbso4.pcr", "rigid_body/tls_so4.pcr", "mno_magnetic/mno.pcr",
                              "perovskite_modes/perovskite.pcr"}) {
    const fs::path file = Copy(example);
    const auto before = fs::last_write_time(file);
    const std::string bytes = Bytes(file);
    EXPECT_EQ(Edit(file, {Save}), 0u) << example;
    EXPECT_NE(fs::last_write_time(file), before) << example << " was not saved";
    EXPECT_EQ(Bytes(file), bytes) << example;
  }
}

// A click of the first button at a point of w, on the display.
bool Click_At(const QString& xdotool, QWidget* w, const QPoint& at) {
  QWidget* top = w->window();
  const QPoint p = w->mapTo(top, at);
  return kq::Xdotool(xdotool, {"mousemove", "--sync", "--window", QString::number(top->winId()),
                               QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

// A title typed into its field with the keys, then File > Save chosen with
// the pointer (the field left with Tab before, or not).
TEST_F(Screen_Test, ATitleTypedChangesTheFirstLineOnly) {
  const QString xdotool = kq::Find_Xdotool();
  if (xdotool.isEmpty()) GTEST_SKIP() << "no X display or no xdotool";
  const std::string title = "COMM PbSO4 typed in the window";
  for (const bool tab : {true, false}) {
    const fs::path file = Copy("pbso4/pbso4.pcr");
    const std::vector<std::string> before = Text_Lines(Bytes(file));
    // The pointer moved off first: a move to where it already is waits
    // for a motion that never comes.
    const auto type = [&xdotool, &title, tab] {
      QWidget* field = kit::qt::Field_Widget(pg::Dlg_Main, pg::Id_Title);
      return field != nullptr && field->isVisible() && kq::Xdotool(xdotool, {"mousemove", "0", "0"}) &&
             kq::Type_Into(xdotool, field, QString::fromStdString(title)) &&
             (!tab || kq::Xdotool(xdotool, {"key", "--clearmodifiers", "Tab"}));
    };
    QMenu* menu = nullptr;
    const auto open_file_menu = [&xdotool, &menu] {
      QAction* save = Menu_Item("Save");
      menu = save ? qobject_cast<QMenu*>(save->parent()) : nullptr;
      QMenuBar* bar = kit::qt::Main_Window_Widget()->findChild<QMenuBar*>();
      return menu && bar && Click_At(xdotool, bar, bar->actionGeometry(menu->menuAction()).center());
    };
    const auto choose_save = [&xdotool, &menu] {
      if (!menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed()) return false;
      return Click_At(xdotool, menu, menu->actionGeometry(Menu_Item("Save")).center());
    };
    // The save ends before the window is closed: the file's first line.
    const auto saved = [&file, &title] { return Text_Lines(Bytes(file)).front() == title; };
    EXPECT_EQ(Edit(file, {type, open_file_menu, choose_save, saved}), 0u)
        << (tab ? "after Tab" : "without Tab");
    const std::vector<std::string> after = Text_Lines(Bytes(file));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], title);
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
  }
}

// Under xvfb-run -s "-screen 0 1280x1000x24": the dialog's frame lies on
// the screen, and its buttons are read back from the screen's grab.
TEST_F(Screen_Test, TheRefinementDialogLiesWhollyOnTheScreen) {
  const std::string tesseract = kq::Find_Tesseract();
  const fs::path file = Copy("pbso4/pbso4.pcr");
  QRect frame, screen, ok, cancel;
  std::string read;
  const auto shown = [] {
    QWidget* d = kit::qt::Dialog_Widget(pg::Dlg_Refinement);
    return d != nullptr && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed() ? d
                                                                                                 : nullptr;
  };
  const auto global = [](QWidget* w) { return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect(); };
  const auto press = [](int dialog, int field) {
    auto* b = qobject_cast<QAbstractButton*>(kit::qt::Field_Widget(dialog, field));
    if (b == nullptr || !b->isVisible() || !b->isEnabled()) return false;
    b->click();
    return true;
  };
  const std::size_t left = Edit(
      file, {[&] { return press(pg::Dlg_Main, pg::Id_Refinement); },
             [&] {
               QWidget* d = shown();
               if (d == nullptr) return false;
               for (int k = 0; k < 20; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
               frame = d->frameGeometry();
               screen = d->screen()->geometry();
               ok = global(kit::qt::Field_Widget(pg::Dlg_Refinement, pg::Id_OK));
               cancel = global(kit::qt::Field_Widget(pg::Dlg_Refinement, pg::Id_Cancel));
               if (!tesseract.empty() && QGuiApplication::platformName() == "xcb")
                 read = kq::Read_Text(d->screen()->grabWindow(0).toImage().copy(frame & screen), tesseract);
               return true;
             },
             [&] { return press(pg::Dlg_Refinement, pg::Id_Cancel); }, [&] { return shown() == nullptr; }});
  EXPECT_EQ(left, 0u);
  ASSERT_FALSE(frame.isEmpty());
  if (screen.height() < frame.height()) GTEST_SKIP() << "a screen lower than the dialog";
  EXPECT_TRUE(screen.contains(frame))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
      << screen.width() << "x" << screen.height();
  EXPECT_TRUE(screen.contains(ok));
  EXPECT_TRUE(screen.contains(cancel));
  if (!read.empty()) {
    for (const char* word : {"Phases", "OK", "Cancel"})
      EXPECT_TRUE(kq::Has_Word(read, word)) << word << " in:\n" << read;
  }
}

}  // namespace
