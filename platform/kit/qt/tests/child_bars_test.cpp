// Child windows with bars of their own, on the headless view and through
// the Qt view: the menu bar and toolbar of the resources, whose commands
// come as the window's messages and whose items follow WMenuSetState, and
// a status bar of so many parts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"

namespace {

class Child_Bars_Test : public ::testing::Test {
 protected:
  kit::Resource_Table table;
  void SetUp() override {
    kit::headless::Reset();
    table.menus.push_back({5, {{0, "File", 0, false, "", ""}, {11, "Open", 1, false, "", ""}}});
    table.menus.push_back({7,
                           {{0, "Chart", 0, false, "", ""},
                            {21, "Print", 1, false, "", ""},
                            {0, "Export as...", 1, false, "", ""},
                            {22, "PostScript", 2, false, "", ""}}});
    table.toolbars = {{5, {11}, {}}, {8, {21, 0, 23}, {}}};
    table.strings = {{23, "Reload the data"}};
    kit::Use_Resources(&table);
  }
  void TearDown() override {
    kit::qt::Stop();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  static kit::Child_Options Options() {
    kit::Child_Options o;
    o.width = 400, o.height = 300;
    o.menu = 7, o.toolbar = 8, o.status_parts = 3;
    return o;
  }
};

TEST_F(Child_Bars_Test, HeadlessWindowsKeepTheirStatusTextsAndItemStates) {
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360, 5));
  const int child = kit::WindowOpenChild("Chart", Options());
  ASSERT_GT(child, 0);
  const std::vector<int>& flags = kit::headless::Calls().back().flags;
  ASSERT_EQ(flags.size(), 8u);
  EXPECT_EQ((std::vector<int>{flags[5], flags[6], flags[7]}), (std::vector<int>{7, 8, 3}));
  kit::WindowOutStatusBar(child, 2, "( 1 / 3 )");
  EXPECT_EQ(kit::headless::Status_Part(child, 2), "( 1 / 3 )");
  EXPECT_EQ(kit::headless::Status_Part(2), "");  // the main window's bar is another
  // The child's menu and toolbar items take states as the main menu's do.
  for (const int command : {21, 22, 23}) {
    EXPECT_EQ(kit::WMenuGetState(command, kit::Item_Enabled), 1) << command;
    kit::WMenuSetState(command, kit::Item_Enabled, 0);
    EXPECT_EQ(kit::WMenuGetState(command, kit::Item_Enabled), 0) << command;
  }
}

TEST_F(Child_Bars_Test, QtWindowsShowTheirBarsAndSendTheirCommands) {
  kit::qt::Start();
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360, 5));
  const int child = kit::WindowOpenChild("Chart", Options());
  ASSERT_GT(child, 0);
  QWidget* frame = kit::qt::Window_Widget(child);
  ASSERT_NE(frame, nullptr);
  auto* window = qobject_cast<QMainWindow*>(frame->window());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window, kit::qt::Main_Window_Widget());
  EXPECT_EQ(window->windowTitle().toStdString(), "Chart");

  // The menu bar: the popup with its item and its submenu.
  const QList<QAction*> top = window->menuBar()->actions();
  ASSERT_EQ(top.size(), 1);
  EXPECT_EQ(top[0]->text().toStdString(), "Chart");
  const QList<QAction*> items = top[0]->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text().toStdString(), "Print");
  ASSERT_NE(items[1]->menu(), nullptr);
  EXPECT_EQ(items[1]->menu()->actions()[0]->text().toStdString(), "PostScript");

  // The toolbar: the menu's command, a separator, a button of its own with
  // the string as its tooltip.
  const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  const QList<QAction*> buttons = bars[0]->actions();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_TRUE(buttons[1]->isSeparator());
  EXPECT_EQ(buttons[2]->toolTip().toStdString(), "Reload the data");
  kit::WMenuSetState(23, kit::Item_Enabled, 0);
  EXPECT_FALSE(buttons[2]->isEnabled());
  kit::WMenuSetState(23, kit::Item_Enabled, 1);
  buttons[2]->trigger();
  items[0]->trigger();
  // The window's expose and resize messages come first.
  std::vector<kit::Message> selected;
  for (int k = 0; k < 50 && selected.size() < 2; ++k) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Menu_Select) selected.push_back(m);
  }
  ASSERT_EQ(selected.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(selected[k].value1, k == 0 ? 23 : 21);
    EXPECT_EQ(selected[k].window, child);
  }

  // The status bar of three parts; a part beyond them shows nothing.
  kit::WindowOutStatusBar(child, 3, "X= 12.5");
  kit::WindowOutStatusBar(child, 4, "lost");
  const QList<QLabel*> parts = window->statusBar()->findChildren<QLabel*>();
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(parts[2]->text().toStdString(), "X= 12.5");

  // Closed, its window goes.
  kit::WindowCloseChild(child);
  QApplication::processEvents();
  EXPECT_EQ(kit::qt::Window_Widget(child), nullptr);
}

}  // namespace
