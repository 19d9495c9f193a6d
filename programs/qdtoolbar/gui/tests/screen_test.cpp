// What the toolbar's window shows on a real display (under xvfb-run;
// rendered on the offscreen platform otherwise): the button of a program
// that is not installed is greyed beside one that is, the tooltips are the
// string table's, or the reason a program is unavailable, and a click on
// "Run Redux" starts gredux on the job's file. Read back as text, the
// window shows the working directory and the job; a click of the pointer
// on a real display (xdotool) starts a stand-in gredux that notes its
// arguments. The Programs menu offers each program of the suite that is
// there under the name the suite gives it, and greys the rest; a program
// that cannot be started is said in a box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/qt/testing/pointer.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/testing/await.hpp"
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

// A fresh folder dir (with dir/bin) made the current one for a test, PATH
// and HOME as the test sets them; the window closed and all put back at its
// end.
struct Scoped_Folder {
  fs::path dir, old = fs::current_path();
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  explicit Scoped_Folder(const std::string& name) : dir(kit::qt::testing::Scratch_Folder(name)) {
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::current_path(dir);
  }
  ~Scoped_Folder() {
    kit::qt::Stop();
    kit::Use_Resources(nullptr);
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    tb::Set_Program_Folder("");
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

// The toolbar's window shown on the job abc.pcr of dir, its programs in
// dir/bin.
QMainWindow* Open_Job_Window(const fs::path& dir) {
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
  if (top) top->show();
  return top;
}

TEST(Screen_Test, UnavailableButtonsAreGreyedWithTheirReason) {
  const Scoped_Folder place("qdtb_screen");
  const fs::path& dir = place.dir;
  fs::copy_file("/bin/true", dir / "bin/gredux");
  for (const char* f : {"abc.pcr", "abc.red"}) std::ofstream(dir / f) << "x\n";
  ::setenv("PATH", "/nonexistent", 1);
  QMainWindow* top = Open_Job_Window(dir);
  ASSERT_NE(top, nullptr);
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
  EXPECT_EQ(tb::Launches()[0].argv,
            (std::vector<std::string>{(dir / "bin/gredux").string(), "--", "abc.red"}));
}

// What xdotool prints for its arguments; empty when it fails.
std::string Xdotool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(5000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput().toStdString();
}

TEST(Screen_Test, JobReadsBackAndAPointerClickStartsTheProgram) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  const std::string name = "qdtb_click";
  const Scoped_Folder place(name);
  const fs::path& dir = place.dir;
  // The stand-in notes the folder it starts in and its arguments.
  const fs::path gredux = dir / "bin/gredux";
  std::ofstream(gredux)
      << "#!/bin/sh\npwd > gredux.new\necho \"$@\" >> gredux.new\nmv gredux.new gredux.args\n";
  fs::permissions(gredux, fs::perms::owner_all);
  for (const char* f : {"abc.pcr", "abc.red"}) std::ofstream(dir / f) << "x\n";
  QMainWindow* top = Open_Job_Window(dir);
  ASSERT_NE(top, nullptr);
  const QImage im = kq::Grab(top);
  const std::string status = kq::Read_Text(im.copy(top->statusBar()->geometry()), tesseract);
  // The folder by the name it was given: the digits after it (the process
  // id) change from run to run, and some of them read back as letters.
  for (const std::string& w : {std::string("Working Directory:"), name, std::string("Code File:"),
                               std::string("abc"), std::string("Type:"), tb::Settings().job_type})
    EXPECT_TRUE(kq::Has_Word(status, w)) << w << " in:\n" << status;

  QToolBar* bar = top->findChildren<QToolBar*>().value(0);
  ASSERT_NE(bar, nullptr);
  QWidget* button = bar->widgetForAction(Button_Of(bar, "Redux"));
  ASSERT_NE(button, nullptr);
  if (QGuiApplication::platformName() == "xcb" && !xdotool.isEmpty()) {
    // The window found by its title, and the pointer on the button's middle.
    const std::string found = Xdotool(xdotool, {"search", "--name", "^Quandrel Suite ToolBar$"});
    std::istringstream ids(found);
    bool ours = false;
    for (unsigned long long id = 0; ids >> id;) ours = ours || id == top->winId();
    EXPECT_TRUE(ours) << "windows named: " << found;
    const QPoint at = button->mapTo(top, button->rect().center());
    Xdotool(xdotool, {"mousemove", "--sync", "--window", QString::number(top->winId()),
                      QString::number(at.x()), QString::number(at.y()), "click", "1"});
    bool clicked = false;
    auto* tool = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(tool, nullptr);
    QObject::connect(tool, &QAbstractButton::clicked, [&clicked] { clicked = true; });
    QElapsedTimer clock;
    clock.start();
    while (!clicked && clock.elapsed() < kit::qt::testing::Display_Wait_Ms)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(clicked) << "the pointer's click did not reach Run Redux";
    const kit::Message m = kit::WMessage();
    EXPECT_EQ(m.type, kit::Menu_Select);
    EXPECT_TRUE(gui::Execute_Menu_Command(m.value1));
    EXPECT_TRUE(kit::testing::Await_File("gredux.args")) << "gredux.args never written";
    std::ifstream note("gredux.args");
    std::string folder, args;
    std::getline(note, folder);
    std::getline(note, args);
    EXPECT_EQ(fs::path(folder), dir);
    EXPECT_EQ(args, "-- abc.red");
  }
}

// The menu of the menu bar with this title.
QMenu* Menu_Of(QMainWindow* top, const QString& title) {
  for (QAction* a : top->menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

TEST(Screen_Test, ProgramsOfTheSuiteAreOfferedWhenThereAndTheRestGreyed) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const Scoped_Folder place("qdtb_programs");
  const fs::path& dir = place.dir;
  // The suite's programs the menu starts, each under its own name.
  const std::map<std::string, std::string> suite = {
      {"Redux", "gredux"},       {"Absentia", "absentia"}, {"Wavefind", "wavefind"},
      {"Thermion", "thermion"},  {"Importa", "importa"},   {"Rigidize", "rigidize"},
      {"Sigilor", "sigilor"},    {"Kadix 2.0", "nkadix"},  {"Quandrel", "wqd2k"},
      {"laminar", "laminar"},    {"Nanopair", "nanopair"}, {"Spectrel-2006", "spectrel-2006"},
      {"QDStudio", "qd_studio"}, {"Mapdens", "mapdens"},   {"Modalis", "gmodalis"}};
  for (const auto& [caption, program] : suite) fs::copy_file("/bin/true", dir / "bin" / program);
  // Outside programs and those of the makers' other suites, not there.
  const std::vector<std::string> absent = {"xterm",   "xdg-open",   "dicvol06", "treor90",
                                           "tessaro", "Tessarocon", "mImporta", "volscope",
                                           "kadix",   "spectrel",   "gvalenz"};
  ::setenv("PATH", "/nonexistent", 1);
  QMainWindow* top = Open_Job_Window(dir);
  ASSERT_NE(top, nullptr);
  (void)kq::Grab(top);
  QMenu* programs = Menu_Of(top, "Programs");
  ASSERT_NE(programs, nullptr);
  programs->popup(top->mapToGlobal(QPoint(20, 20)));
  const QImage im = kq::Grab(programs);
  std::map<std::string, bool> offered;
  for (QAction* a : programs->actions()) {
    if (a->isSeparator() || a->menu()) continue;
    const std::string text = a->text().toStdString();
    offered[text] = a->isEnabled();
    // Drawn as offered (black text) or greyed (none).
    const QRect r = programs->actionGeometry(a);
    if (!programs->rect().contains(r)) continue;  // scrolled out of a small screen
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) dark += kq::Dark(im.pixel(x, y));
    if (a->isEnabled())
      EXPECT_GT(dark, 20) << text;
    else
      EXPECT_EQ(dark, 0) << text;
  }
  for (const auto& [caption, program] : suite) {
    ASSERT_TRUE(offered.count(caption)) << caption;
    EXPECT_TRUE(offered[caption]) << caption;
  }
  for (const std::string& program : absent) {
    const std::string caption = program + " is not installed";
    ASSERT_TRUE(offered.count(caption)) << caption;
    EXPECT_FALSE(offered[caption]) << caption;
  }
  EXPECT_TRUE(offered["Editor"]);  // the toolbar's own
  if (!tesseract.empty() && programs->rect().contains(programs->actionGeometry(programs->actions().back()))) {
    // The greyed captions made as dark as the others, to be read too.
    QImage ink = im.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ink.height(); ++y)
      for (int x = 0; x < ink.width(); ++x) {
        const int g = std::max(0, 255 - 3 * (255 - qGray(ink.pixel(x, y))));
        ink.setPixel(x, y, qRgb(g, g, g));
      }
    const std::string read = kq::Read_Text(ink, tesseract);
    for (const char* word : {"Thermion", "Importa", "Rigidize", "Sigilor", "Nanopair",
                             "volscope is not installed", "dicvol06 is not installed"})
      EXPECT_TRUE(kq::Has_Word(read, word)) << word << " in:\n" << read;
  }
  programs->hide();
}

// The whole program on the user's view: "Open a terminal" chosen from the
// menu, its xterm there but not startable (its interpreter is missing);
// then the window closed and the quit confirmed.
TEST(Screen_Test, AProgramThatCannotBeStartedIsSaidInABox) {
  namespace kq = kit::qt::testing;
  const std::string tesseract = kq::Find_Tesseract();
  const Scoped_Folder place("qdtb_nostart");
  const fs::path& dir = place.dir;
  fs::create_directories(dir / "home");
  std::ofstream(dir / "bin/xterm") << "#!/nonexistent/interpreter\n";
  fs::permissions(dir / "bin/xterm", fs::perms::owner_all);
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  kit::headless::Reset();
  // The application made first: the timers below need its loop.
  kit::qt::Start();
  std::vector<kq::Box_Seen> boxes;
  const auto answering = kq::Answer_Boxes(boxes);
  bool offered = false;
  std::size_t left = 0;
  const auto terminal = [] {
    auto* top = qobject_cast<QMainWindow*>(kit::qt::Main_Window_Widget());
    QMenu* programs = top ? Menu_Of(top, "Programs") : nullptr;
    if (programs)
      for (QAction* a : programs->actions())
        if (a->text() == "Open a terminal") return a;
    return static_cast<QAction*>(nullptr);
  };
  const auto play = kq::Play_On_Dialog([] { return kit::qt::Main_Window_Widget(); },
                                       {[&] {
                                          QAction* a = terminal();
                                          if (a == nullptr) return false;
                                          offered = a->isEnabled();
                                          a->trigger();
                                          return true;
                                        },
                                        [&] { return !boxes.empty(); }},
                                       [&left](std::size_t step) { left = step; });
  EXPECT_EQ(kit::qt::Run_View(gui::Windowed_Program, kit::qt::View_Start{}), 0);
  EXPECT_EQ(left, 0u) << "step " << left << " was not done";
  EXPECT_TRUE(offered);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Error Message");
  EXPECT_EQ(boxes[0].text,
            "The program " + (dir / "bin/xterm").string() + " could not be started: is it installed?");
  EXPECT_EQ(boxes[1].title, "Exit");
  if (!tesseract.empty()) {
    const std::string read = kq::Read_Text(boxes[0].image, tesseract);
    for (const char* word : {"xterm", "could not be started", "installed"})
      EXPECT_TRUE(kq::Has_Word(read, word)) << word << " in:\n" << read;
  }
}

}  // namespace
