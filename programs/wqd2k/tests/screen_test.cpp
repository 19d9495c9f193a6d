// What a user of wqd2k meets on a real display (under xvfb-run; rendered on
// the offscreen platform otherwise), read back from the grabs: Run with no
// job loaded says so in a box and the window stays; the live plot's title
// names the cycle the run ended at, after Load as after Run of the same
// job; Edit PCR starts the nkadix found beside the program on the job's
// control file, and one that cannot be started is said in a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pbso4_job.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/grab.hpp"
#include "platform/kit/qt/testing/ocr.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/await.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/main_gui.hpp"
#include "wqd2k/gui/resources.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace kq = kit::qt::testing;
namespace win = wqd2k::gui;

// The program's window on a job folder of its own, closed with the state
// the run leaves behind.
class Screen_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = pbso4_job::Job_Folder("wqd2k-screen-");
    here = std::make_unique<pbso4_job::Scoped_Place>(dir);
    kit::headless::Reset();
  }
  void TearDown() override {
    kit::qt::Stop();
    win::Gui_Single_Run = single_run;
    kit::Set_Own_Folder("");
    vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
    qd::console::Number_Lines = qd::console::Number_Layout::Console;
    qd::console::Hooks = {};
    qd::Msg.Unit = 6;
    here.reset();
    fs::remove_all(dir);
  }
  // The main window once it is on the display.
  QWidget* Shown_Window() {
    QWidget* top = kit::qt::Main_Window_Widget();
    if (top == nullptr) return nullptr;
    top->show();
    (void)kq::Grab(top);
    return top;
  }
  bool Serve(int command) { return win::Serve_Message_Gui(kit::Message{kit::Menu_Select, command}); }
  // The live plot's title, read from the top of the plot pane.
  std::string Title_Read(const std::string& tesseract) {
    QWidget* pane = kit::qt::Drawing_Widget(win::Plot_Pane);
    if (pane == nullptr) return {};
    win::Serve_Message_Gui(kit::Message{kit::Resize});
    QWidget* top = pane->window();
    const QImage im = kq::Grab(top).copy(QRect(pane->mapTo(top, QPoint(0, 0)), pane->size()));
    // Above the frame: the title's ink, in a white margin.
    QRect ink;
    for (int y = 0; y < im.height() * 3 / 20; ++y)
      for (int x = 0; x < im.width(); ++x)
        if (kq::Dark(im.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty()) return {};
    return kq::Read_Text(im.copy(ink.adjusted(-8, -8, 8, 8)), tesseract);
  }
  fs::path dir;
  std::unique_ptr<pbso4_job::Scoped_Place> here;
  void (*single_run)() = win::Gui_Single_Run;
};

// Run and Edit PCR with no job say so in a box.
TEST_F(Screen_Test, RunWithNoJobSaysWhatIsMissingInABoxAndTheWindowStays) {
  const std::string tesseract = kq::Find_Tesseract();
  kit::qt::Start();
  win::Start_Up_Gui({});
  QWidget* top = Shown_Window();
  ASSERT_NE(top, nullptr);
  std::vector<kq::Box_Seen> boxes;
  {
    const auto answering = kq::Answer_Boxes(boxes);
    EXPECT_TRUE(Serve(win::Cmd_Edit_Pcr));
    EXPECT_TRUE(Serve(win::Cmd_Run));
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("No job is loaded"), std::string::npos) << boxes[0].text;
  boxes.erase(boxes.begin());
  EXPECT_NE(boxes[0].text.find("No job is loaded"), std::string::npos) << boxes[0].text;
  if (!tesseract.empty()) {
    const std::string read = kq::Read_Text(boxes[0].image, tesseract);
    for (const char* word : {"No job is loaded", "control file", "Load"})
      EXPECT_TRUE(kq::Has_Word(read, word)) << word << " in:\n" << read;
  }
  // The program goes on: the window is there and serves the next command.
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(Serve(win::Cmd_Normal));
  EXPECT_EQ(kit::qt::Main_Window_Widget(), top);
}

// The job converges at cycle 13 of the 15 it asks for.
TEST_F(Screen_Test, TitleSaysTheCycleRunAfterLoadAndAfterRun) {
  const std::string tesseract = kq::Find_Tesseract();
  if (tesseract.empty()) GTEST_SKIP() << "no tesseract";
  // Load asks for the control file and, as there is no pbso4.dat, the data.
  kit::qt::Start(
      {sc::Answer_File((dir / "pbso4.pcr").string()), sc::Answer_File((dir / "neutron.dat").string())});
  win::Start_Up_Gui({});
  ASSERT_NE(Shown_Window(), nullptr);
  ASSERT_TRUE(Serve(win::Cmd_Load));
  const std::string loaded = Title_Read(tesseract);
  EXPECT_TRUE(kq::Has_Word(loaded, "Cycle: 13")) << loaded;
  EXPECT_TRUE(kq::Has_Word(loaded, "neutron.dat")) << loaded;
  // The run rewrote the control file with the refined values: Run starts
  // from the same file again.
  fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.pcr", dir / "pbso4.pcr",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(Serve(win::Cmd_Run));
  const std::string run = Title_Read(tesseract);
  EXPECT_TRUE(kq::Has_Word(run, "Cycle: 13")) << run;
  for (const std::string* read : {&loaded, &run}) EXPECT_FALSE(kq::Has_Word(*read, "Cycle: 15")) << *read;
}

// The lines a stand-in wrote, once it has written them.
std::vector<std::string> Note_Of(const fs::path& note) {
  EXPECT_TRUE(kit::testing::Await_File(note)) << "never written: " << note;
  std::vector<std::string> lines;
  std::ifstream in(note);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Screen_Test, EditPcrStartsTheNkadixBesideTheProgramOrSaysItCannot) {
  // A run that does nothing: the job is taken as run.
  win::Gui_Single_Run = [] {};
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "empty");
  const fs::path nkadix = dir / "bin" / "nkadix";
  std::ofstream(nkadix) << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\" \"$@\"; } > nkadix.new\n"
                           "mv nkadix.new nkadix.args\n";
  fs::permissions(nkadix, fs::perms::owner_all);
  kit::Set_Own_Folder((dir / "bin").string());
  kit::qt::Start();
  win::Start_Up_Gui({"pbso4", "neutron.dat"});
  ASSERT_NE(Shown_Window(), nullptr);
  std::vector<kq::Box_Seen> boxes;
  const auto answering = kq::Answer_Boxes(boxes);
  ASSERT_TRUE(Serve(win::Cmd_Edit_Pcr));
  EXPECT_EQ(Note_Of(dir / "nkadix.args"),
            (std::vector<std::string>{dir.string(), nkadix.string(), "--", "pbso4.pcr"}));
  EXPECT_TRUE(boxes.empty());

  // Neither beside the program nor on PATH.
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  kit::Set_Own_Folder((dir / "empty").string());
  ::setenv("PATH", (dir / "empty").c_str(), 1);
  const bool served = Serve(win::Cmd_Edit_Pcr);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(served);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("nkadix could not be started"), std::string::npos) << boxes[0].text;
  if (const std::string tesseract = kq::Find_Tesseract(); !tesseract.empty()) {
    const std::string read = kq::Read_Text(boxes[0].image, tesseract);
    for (const char* word : {"nkadix", "could not be started", "pbso4.pcr"})
      EXPECT_TRUE(kq::Has_Word(read, word)) << word << " in:\n" << read;
  }
}

}  // namespace
