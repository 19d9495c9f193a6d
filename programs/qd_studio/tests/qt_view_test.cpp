// The viewer's dialogs and windows on the Qt view (offscreen): every
// dialog lays out without overlaps, and Edit's window carries the file's
// name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <fstream>
#include <string>

#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "qd_studio/gui/state.hpp"
#include "qd_studio/gui/studio.hpp"

namespace gui = qd_studio::gui;

namespace {

TEST(Studio_Qt, EveryDialogLaysOutCleanly) {
  kit::qt::Start();
  const std::vector<std::string> faults = kit::qt::Layout_Faults(gui::Studio_Resources());
  // An empty list passes. ADD_FAILURE does not end the test, so one run reports each fault found
  // and still reaches Stop.
  for (const std::string& f : faults) ADD_FAILURE() << f;
  kit::qt::Stop();
}

TEST(Studio_Qt, EditOpensAWindowTitledWithTheFile) {
  // The process id keeps test processes running at the same time from writing to the same file.
  const std::string file = ::testing::TempDir() + "edited_" + std::to_string(::getpid()) + ".qst";
  // The temporary stream closes at the end of this statement, so the line is on disk before the
  // edit command runs.
  std::ofstream(file) << "CELL 5 5 5 90 90 90\n";
  kit::qt::Start();
  kit::Use_Resources(&gui::Studio_Resources());
  ASSERT_TRUE(kit::WindowOpen("QdStudio", kit::Use_Default, kit::Use_Default, gui::Main_Menu));
  // The reset comes before the file name is set, since assigning a fresh Studio afterwards would
  // wipe it.
  gui::State() = gui::Studio{};
  gui::State().file = file;
  gui::Run_Command(gui::Edit_Tool);
  ASSERT_TRUE(gui::State().editor_open);
  const QWidget* w = kit::qt::Window_Widget(gui::State().editor_window);
  // Fatal, because the next line dereferences the widget.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Edition of file: " + file);
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
}

}  // namespace
