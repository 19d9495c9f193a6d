// The dialog model through the Qt view on the offscreen platform: the
// same cases as the scripted view, played through the widgets.
#include "platform/qt/qt_view.hpp"

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/kit/headless.hpp"
#include "platform/kit/testing/kit_cases.hpp"

namespace {

namespace cases = kit::cases;

void Start_Qt(std::vector<kit::scripted::Act> script) { kit::qt::Start(std::move(script)); }

class Qt_View_Test : public ::testing::Test {
 protected:
  void SetUp() override { kit::headless::Reset(); }
  void TearDown() override {
    kit::qt::Stop();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
};

TEST_F(Qt_View_Test, GridCellsReadBack) { cases::Grid_Cells_Read_Back(Start_Qt); }
TEST_F(Qt_View_Test, FieldsInOrderAndStates) { cases::Fields_In_Order_And_States(Start_Qt); }
TEST_F(Qt_View_Test, PageLoopReturnsToDialogLoop) { cases::Page_Loop_Returns_To_Dialog_Loop(Start_Qt); }
TEST_F(Qt_View_Test, ModalDialogEndsWithItsButton) { cases::Modal_Dialog_Ends_With_Its_Button(Start_Qt); }

class Qt_Io_Test : public Qt_View_Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    Qt_View_Test::SetUp();
    dir = std::filesystem::temp_directory_path() / ("kit_qt_io_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    Qt_View_Test::TearDown();
  }
};

TEST_F(Qt_Io_Test, CommandPassesWordsUnchanged) { cases::Command_Passes_Words_Unchanged(Start_Qt, dir); }
TEST_F(Qt_Io_Test, HelpFileReachesTheDesktop) { cases::Help_File_Reaches_The_Desktop(Start_Qt, dir); }

// While a waited program runs, the event loop goes on (a timer fires) and
// the program's output is gathered.
TEST_F(Qt_Io_Test, WaitedProgramKeepsTheWindowServed) {
  Start_Qt({});
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(20);
  kit::IOsCommand({"/bin/sh", "-c", "echo from the child; sleep 0.4"}, kit::Process_Wait);
  EXPECT_EQ(kit::IOsCommandStatus(), 0);
  EXPECT_GE(ticks, 5);
  EXPECT_NE(kit::qt::Command_Output().find("from the child\n"), std::string::npos);
}

}  // namespace
