// The dialog model through the Qt view on the offscreen platform: the
// same cases as the scripted view, played through the widgets.
#include "platform/kit/qt/qt_view.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/bytes.hpp"
#include "platform/kit/testing/kit_cases.hpp"
#include "platform/kit/windows.hpp"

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
TEST_F(Qt_View_Test, ModalDialogClosesAsCancel) { cases::Modal_Dialog_Closes_As_Cancel(Start_Qt); }
TEST_F(Qt_View_Test, MainWindowMenu) { cases::Main_Window_Menu(Start_Qt); }
TEST_F(Qt_View_Test, TabPagesLoadWithTheirDialog) { cases::Tab_Pages_Load_With_Their_Dialog(Start_Qt); }
TEST_F(Qt_View_Test, PanesMouseAndTimer) { cases::Panes_Mouse_And_Timer(Start_Qt); }
TEST_F(Qt_View_Test, EditorSavesAndAsks) { cases::Editor_Saves_And_Asks(Start_Qt); }
TEST_F(Qt_View_Test, WindowsDrawIntoTheirImages) { cases::Windows_Draw_Into_Their_Images(Start_Qt); }

// The main window's client area shows what was drawn into window 0.
TEST_F(Qt_View_Test, MainWindowShowsItsDrawing) {
  kit::qt::Start({});
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360));
  cases::Red_Block_Shows(kit::Main_Window);
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  const QImage shown = drawing->grab().toImage();
  const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
  EXPECT_EQ(qRed(centre), 255);
  EXPECT_EQ(qGreen(centre), 0);
  EXPECT_EQ(qBlue(centre), 0);
}
TEST_F(Qt_View_Test, TreeNestingAndExpand) { cases::Tree_Nesting_And_Expand(Start_Qt); }
TEST_F(Qt_View_Test, PagesWithinPages) { cases::Pages_Within_Pages(Start_Qt); }
TEST_F(Qt_View_Test, GridColumnOptionsSetAtRunTime) { cases::Grid_Column_Options_Set_At_Run_Time(Start_Qt); }

// A column's menu set while the grid is shown reaches its cells' boxes.
TEST_F(Qt_View_Test, GridColumnMenuShowsTheNewOptions) {
  Start_Qt({});
  kit::Use_Resources(&cases::Test_Resources());
  cases::Fill_Grid_Page();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::WGridPutOptions(cases::Grid, 4, {"x", "y"});
  kit::WGridPutCellOption(cases::Grid, 4, 2, 2);
  auto* grid = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(cases::Grid_Page, cases::Grid));
  ASSERT_TRUE(grid);
  auto* box = qobject_cast<QComboBox*>(grid->cellWidget(1, 3));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0).toStdString(), "x");
  EXPECT_EQ(box->currentText().toStdString(), "y");
  kit::WDialogUnload();
}

// The main window's two toolbar places: the menu's toolbar in the first,
// the one put in the second shown until the place is emptied. A button of
// a command that no menu holds is captioned and tipped by its string, and
// a click on it is the command.
TEST_F(Qt_View_Test, ToolbarPlaces) {
  kit::Resource_Table table;
  table.menus.push_back(
      {5, {{0, "File", 0, false, "", ""}, {11, "Open", 1, false, "", ""}, {12, "Zoom", 1, false, "", ""}}});
  table.toolbars = {{5, {11}, {}}, {6, {12, 0, 13}, {}}};
  table.strings = {{13, "Hide cell"}};
  kit::Use_Resources(&table);
  kit::qt::Start();
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360, 5));
  kit::WindowToolbar(2, 6);
  EXPECT_EQ(kit::Toolbar_In(1), 5);
  EXPECT_EQ(kit::Toolbar_In(2), 6);
  const QList<QToolBar*> bars = kit::qt::Main_Window_Widget()->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 2);
  ASSERT_EQ(bars[1]->actions().size(), 3);
  EXPECT_EQ(bars[1]->actions()[0]->text().toStdString(), "Zoom");
  QAction* own = bars[1]->actions()[2];
  EXPECT_EQ(own->text().toStdString(), "Hide cell");
  EXPECT_EQ(own->toolTip().toStdString(), "Hide cell");
  EXPECT_FALSE(own->icon().isNull());
  own->trigger();
  kit::Message m = kit::WMessage();
  for (int k = 0; k < 10 && m.type != kit::Menu_Select; ++k) m = kit::WMessage();  // the window's sizes first
  EXPECT_EQ(m.type, kit::Menu_Select);
  EXPECT_EQ(m.value1, 13);
  EXPECT_FALSE(bars[1]->isHidden());
  kit::WindowToolbar(2, 0);
  EXPECT_EQ(kit::Toolbar_In(2), 0);
  EXPECT_TRUE(bars[1]->isHidden());
  EXPECT_TRUE(bars[1]->actions().empty());
}

// A button without an icon shows the initials of its item's caption, the
// mnemonic's "&" left out.
TEST_F(Qt_View_Test, ButtonInitialsLeaveOutTheMnemonic) {
  kit::Resource_Table table;
  table.menus.push_back({5,
                         {{0, "File", 0, false, "", ""},
                          {11, "&New map", 1, false, "", ""},
                          {12, "New map", 1, false, "", ""}}});
  table.toolbars = {{5, {11, 12}, {}}};
  kit::Use_Resources(&table);
  kit::qt::Start();
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360, 5));
  const QList<QToolBar*> bars = kit::qt::Main_Window_Widget()->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  const QList<QAction*> buttons = bars[0]->actions();
  ASSERT_EQ(buttons.size(), 2);
  const auto image = [](QAction* a) { return a->icon().pixmap(32, 32).toImage(); };
  EXPECT_EQ(image(buttons[0]), image(buttons[1]));
}

// A submenu under a popup holds its deeper entries; a button's tooltip is
// its string while its item keeps its caption, the item's new text once the
// program renamed it; the main window stays on top when asked, also when
// asked before it opened.
TEST_F(Qt_View_Test, SubmenusTooltipsAndOnTop) {
  kit::Resource_Table table;
  table.menus.push_back({5,
                         {{0, "Help", 0, false, "", ""},
                          {0, "Manuals", 1, false, "", ""},
                          {21, "Redux", 2, false, "", ""},
                          {22, "Valenz", 2, false, "", ""},
                          {23, "About", 1, false, "", ""},
                          {24, "Quit", 0, false, "", ""}}});
  table.toolbars = {{5, {21, 23}, {}}};
  table.strings = {{21, "Open the Redux manual"}};
  kit::Use_Resources(&table);
  kit::qt::Start();
  kit::WindowOnTop(true);
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360, 5));
  auto* w = qobject_cast<QMainWindow*>(kit::qt::Main_Window_Widget());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(kit::WindowIsOnTop());
  const QList<QAction*> bar = w->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[1]->text().toStdString(), "Quit");
  QMenu* help = bar[0]->menu();
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->actions().size(), 2);
  EXPECT_EQ(help->actions()[1]->text().toStdString(), "About");
  QMenu* manuals = help->actions()[0]->menu();
  ASSERT_NE(manuals, nullptr);
  ASSERT_EQ(manuals->actions().size(), 2);
  EXPECT_EQ(manuals->actions()[1]->text().toStdString(), "Valenz");

  QToolBar* tools = w->findChildren<QToolBar*>().at(0);
  ASSERT_EQ(tools->actions().size(), 2);
  EXPECT_EQ(tools->actions()[0]->toolTip().toStdString(), "Open the Redux manual");
  EXPECT_EQ(tools->actions()[1]->toolTip().toStdString(), "About");
  kit::WMenuSetString(21, "redux is not installed");
  EXPECT_EQ(tools->actions()[0]->toolTip().toStdString(), "redux is not installed");
  kit::WMenuSetString(21, "Redux");
  EXPECT_EQ(tools->actions()[0]->toolTip().toStdString(), "Open the Redux manual");

  kit::WindowOnTop(false);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->isVisible());
}

// A drag's message carries the keys held and the buttons down.
TEST_F(Qt_View_Test, MouseMessagesCarryTheKeyState) {
  kit::qt::Start();
  ASSERT_TRUE(kit::WindowOpen("Main", 480, 360));
  kit::WMessageEnable(kit::Mouse_Move, true);
  QWidget* drawing = kit::qt::Drawing_Widget(kit::Main_Window);
  ASSERT_NE(drawing, nullptr);
  kit::model::Queue().clear();
  const QPointF at(30, 40);
  QMouseEvent move(QEvent::MouseMove, at, drawing->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier);
  QApplication::sendEvent(drawing, &move);
  ASSERT_FALSE(kit::model::Queue().empty());
  const kit::Message m = kit::model::Queue().back();
  EXPECT_EQ(m.type, kit::Mouse_Move);
  EXPECT_EQ(m.value2, 1 + 4);
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 40);
}

// A dialog placed partly past the screen's edge is moved onto it whole.
TEST_F(Qt_View_Test, DialogsArePlacedWhollyOnTheScreen) {
  Start_Qt({});
  kit::Resource_Table table;
  kit::Dialog_Resource d;
  d.id = 1;
  d.width = 120;
  d.height = 150;
  d.controls = {kit::Control_At(4, kit::Control::Push, "OK", 10, 130, 40, 14)};
  table.dialogs.push_back(d);
  kit::Use_Resources(&table);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  kit::WDialogLoad(1);
  kit::WDialogShow(screen.right() - 20, screen.bottom() - 20, 0, kit::Modeless);
  QApplication::processEvents();
  QWidget* w = kit::qt::Dialog_Widget(1);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(screen.contains(w->geometry()))
      << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height();
  kit::WDialogUnload(1);
}

TEST_F(Qt_View_Test, EveryDialogLaysOutItsControls) {
  Start_Qt({});
  EXPECT_EQ(kit::qt::Layout_Faults(cases::Test_Resources()), std::vector<std::string>{});
  // The check finds what is wrong: a caption too long for its box, a
  // button over another, a control past the edge.
  kit::Resource_Table bad;
  kit::Dialog_Resource d;
  d.id = 1;
  d.width = 100;
  d.height = 40;
  d.controls = {kit::Control_At(3, kit::Control::Check, "A caption far too long for the box", 4, 4, 40, 12),
                kit::Control_At(4, kit::Control::Push, "OK", 50, 4, 30, 14),
                kit::Control_At(5, kit::Control::Push, "Cancel", 60, 10, 60, 14)};
  bad.dialogs.push_back(d);
  const std::vector<std::string> faults = kit::qt::Layout_Faults(bad);
  ASSERT_EQ(faults.size(), 3u) << faults.size();
  EXPECT_NE(faults[0].find("dialog 1: control 3 needs"), std::string::npos);
  EXPECT_EQ(faults[1], "dialog 1: control 4 overlaps control 5");
  EXPECT_EQ(faults[2], "dialog 1: control 5 lies outside the dialog");
}

// The automatic layout of a dialog of unnamed captions and groups: each
// group holds its own rows, a button stays on the line of its field, and
// the dialog's last buttons close it below everything else.
TEST_F(Qt_View_Test, UnnamedGroupsAndCaptionsEachGetTheirPlace) {
  Start_Qt({});
  using kit::Control;
  using kit::Control_At;
  kit::Resource_Table t;
  t.dialogs.push_back(kit::Dialog_Resource{
      7,
      "Unnamed",
      0,
      0,
      {Control_At(0, Control::Group, "First"), Control_At(0, Control::Label, "Path"),
       Control_At(11, Control::Edit, ""), Control_At(12, Control::Push, "Browse..."),
       Control_At(0, Control::Group, "Second"), Control_At(0, Control::Label, "Editor"),
       Control_At(13, Control::Edit, ""), Control_At(14, Control::Check, "Use the internal one"),
       Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
  EXPECT_EQ(kit::qt::Layout_Faults(t), std::vector<std::string>{});
  kit::Use_Resources(&t);
  kit::WDialogLoad(7);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  QCoreApplication::processEvents();
  int width = 0, height = 0;
  const std::vector<kit::qt::Control_Box> boxes = kit::qt::Layout_Of(7, width, height);
  ASSERT_EQ(boxes.size(), 10u);
  const auto inside = [](const kit::qt::Control_Box& in, const kit::qt::Control_Box& group) {
    return in.x >= group.x && in.y >= group.y && in.x + in.width <= group.x + group.width &&
           in.y + in.height <= group.y + group.height;
  };
  for (std::size_t k : {1u, 2u, 3u}) EXPECT_TRUE(inside(boxes[k], boxes[0])) << k;
  for (std::size_t k : {5u, 6u, 7u}) EXPECT_TRUE(inside(boxes[k], boxes[4])) << k;
  EXPECT_FALSE(inside(boxes[5], boxes[0]));
  // Browse... on the line of its field, right of it.
  EXPECT_LT(std::abs((boxes[3].y + boxes[3].height / 2) - (boxes[2].y + boxes[2].height / 2)),
            boxes[2].height);
  EXPECT_GT(boxes[3].x, boxes[2].x + boxes[2].width - 1);
  // OK and Cancel side by side below both groups.
  for (std::size_t k : {8u, 9u}) {
    EXPECT_GE(boxes[k].y, boxes[4].y + boxes[4].height) << k;
    EXPECT_GE(boxes[k].y, boxes[0].y + boxes[0].height) << k;
  }
  EXPECT_EQ(boxes[8].y, boxes[9].y);
  kit::WDialogUnload();
  kit::Use_Resources(nullptr);
}

// Typing into a real or integer column keeps only what makes a number;
// what is committed reaches the model, whose rule for an empty real stays.
TEST_F(Qt_View_Test, NumberColumnsTakeOnlyNumbersAsTyped) {
  Start_Qt({});
  kit::Use_Resources(&cases::Test_Resources());
  cases::Fill_Grid_Page();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  auto* grid = qobject_cast<QTableWidget*>(kit::qt::Field_Widget(cases::Grid_Page, cases::Grid));
  ASSERT_TRUE(grid);
  struct Typed {
    int column;  // 2 real, 5 integer, 1 text
    const char* typed;
    const char* shown;
    double read;
  };
  const Typed cases_typed[] = {
      {2, "2x.5", "2.5", 2.5}, {2, "-1.5e-3", "-1.5e-3", -1.5e-3},
      {2, "1d2", "1d2", 100},  {2, "", "", kit::Undefined_Real},
      {5, "1.5", "15", 15},    {5, "-3a", "-3", -3},
      {1, "a1.x", "a1.x", 0},
  };
  for (const Typed& t : cases_typed) {
    const QModelIndex index = grid->model()->index(0, t.column - 1);
    QAbstractItemDelegate* delegate = grid->itemDelegateForColumn(t.column - 1);
    if (!delegate) delegate = grid->itemDelegate();
    QWidget* editor = delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_TRUE(line) << t.typed;
    line->clear();
    for (const char* c = t.typed; *c; ++c) line->insert(QString(QChar(*c)));  // key by key
    EXPECT_EQ(line->text().toStdString(), t.shown) << t.typed;
    delegate->setModelData(editor, grid->model(), index);
    delete editor;
    if (t.column == 1) continue;
    double x = 0;
    if (t.column == 2) {
      kit::WGridGetCellReal(cases::Grid, 2, 1, x);
    } else {
      int n = 0;
      kit::WGridGetCellInteger(cases::Grid, 5, 1, n);
      x = n;
    }
    EXPECT_EQ(x, t.read) << t.typed;
    EXPECT_EQ(kit::WInfoError(), *t.typed ? kit::Err_None : kit::Err_Bad_Number) << t.typed;
  }
  kit::WDialogUnload();
}

// The tree widget shows the items nested as inserted, each expanded as the
// model says.
TEST_F(Qt_View_Test, TreeShowsItsItemsNested) {
  Start_Qt({});
  kit::Use_Resources(&cases::Test_Resources());
  cases::Fill_Tree_Page();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  auto* tree = qobject_cast<QTreeWidget*>(kit::qt::Field_Widget(cases::Tree_Page, cases::Tree_View));
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  QTreeWidgetItem* second = tree->topLevelItem(1);
  EXPECT_EQ(first->text(0).toStdString(), "Profile 1");
  EXPECT_TRUE(first->isExpanded());
  EXPECT_FALSE(second->isExpanded());
  ASSERT_EQ(first->childCount(), 2);
  EXPECT_EQ(first->child(1)->text(0).toStdString(), "Region 2");
  ASSERT_EQ(first->child(1)->childCount(), 1);
  EXPECT_EQ(first->child(1)->child(0)->text(0).toStdString(), "Limits");
  ASSERT_EQ(second->childCount(), 1);
  EXPECT_EQ(second->child(0)->text(0).toStdString(), "Only region");
  kit::WDialogTreeSelect(cases::Tree_View, 10201);
  kit::qt::Field_Widget(cases::Tree_Page, cases::Tree_View);  // shown again
  ASSERT_TRUE(tree->currentItem());
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "Limits");
  kit::WDialogUnload();
}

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
TEST_F(Qt_Io_Test, SaveDialogChangesFolder) {
  const std::filesystem::path home = std::filesystem::current_path();
  cases::Save_Dialog_Changes_Folder(Start_Qt, dir);
  std::filesystem::current_path(home);
}
TEST_F(Qt_Io_Test, SaveDialogAsksBeforeReplacing) { cases::Save_Dialog_Asks_Before_Replacing(Start_Qt, dir); }
TEST_F(Qt_Io_Test, SaveDialogProposesTheName) {
  cases::Save_Dialog_Proposes_The_Name(Start_Qt, dir, &kit::qt::Chooser_Name_Shown);
}

// A waited program that the user cancels ends at once.
TEST_F(Qt_Io_Test, WaitedProgramCanBeCancelled) {
  Start_Qt({});
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<QProgressDialog*>(w))
        for (QPushButton* b : p->findChildren<QPushButton*>()) b->click();
  });
  QElapsedTimer clock;
  clock.start();
  kit::IOsCommand({"/bin/sleep", "20"}, kit::Process_Wait);
  // Well before the program would have ended by itself, however busy the
  // machine.
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(kit::IOsCommandStatus(), -1);
}

// While a waited program runs, the event loop goes on (a timer fires) and
// the program's output is gathered.
TEST_F(Qt_Io_Test, WaitedProgramKeepsTheWindowServed) {
  Start_Qt({});
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(20);
  // The child is a script of the test's own, started by its path.
  std::filesystem::create_directories(dir);
  const std::filesystem::path child = dir / "child.sh";
  std::ofstream(child) << "#!/bin/sh\necho from the child\nsleep 0.4\n";
  std::filesystem::permissions(child, std::filesystem::perms::owner_all);
  kit::IOsCommand({child.string()}, kit::Process_Wait);
  EXPECT_EQ(kit::IOsCommandStatus(), 0);
  EXPECT_GE(ticks, 5);
  EXPECT_NE(kit::qt::Command_Output().find("from the child\n"), std::string::npos);
}

}  // namespace

namespace {

// A tab page given a new title shows it as its tab's label.
TEST_F(Qt_View_Test, ARetitledPageRelabelsItsTab) {
  using namespace kit;
  Use_Resources(&cases::Test_Resources());
  Start_Qt({});
  WDialogLoad(cases::Tabbed);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WDialogSelect(cases::Page_Two);
  WDialogTitle("Renamed page");
  QApplication::processEvents();
  // Earlier tests' dialogs may still be on their way out: any tab control
  // of this dialog (its first page "First") counts.
  bool relabelled = false;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTabWidget*>(w); t && t->count() == 2 && t->tabText(0) == "First")
      relabelled = relabelled || t->tabText(1) == "Renamed page";
  EXPECT_TRUE(relabelled);
  WDialogSelect(cases::Tabbed);
  WDialogUnload();
}

}  // namespace

namespace {

// A dialog of a text field of several lines (11), a grid (12) whose
// second column is three times as wide as its first, and a narrow field of
// one line (13).
const kit::Resource_Table& Sizes_Table() {
  static const kit::Resource_Table table = [] {
    kit::Dialog_Resource d;
    d.id = 7;
    d.caption = "Sizes";
    d.width = 200;
    d.height = 200;
    d.controls.push_back(kit::Control_At(11, kit::Control::Edit, "", 10, 10, 180, 80));
    d.controls.back().multi_line = true;
    kit::Control_Resource grid = kit::Control_At(12, kit::Control::Grid, "", 10, 100, 180, 90);
    grid.columns = {{kit::Control::Edit, "A", 40, {}}, {kit::Control::Edit, "B", 120, {}}};
    grid.rows = 2;
    d.controls.push_back(grid);
    d.controls.push_back(kit::Control_At(13, kit::Control::Edit, "", 10, 192, 30, 8));
    kit::Resource_Table t;
    t.dialogs.push_back(d);
    return t;
  }();
  return table;
}

// The dialog of Sizes_Table shown on the Qt view.
void Show_Sizes_Dialog() {
  kit::Use_Resources(&Sizes_Table());
  Start_Qt({});
  kit::WDialogLoad(7);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

// A text field of several lines shows each line of its text (ended by
// CR LF, as programs write listings) on a line of its own, and what the
// user types there reaches the model with its lines ended so again.
TEST_F(Qt_View_Test, ATextBoxShowsItsLinesAndKeepsWhatIsTyped) {
  using namespace kit;
  Show_Sizes_Dialog();
  WDialogPutString(11, "\r\n first line\r\n second line");
  QApplication::processEvents();
  auto* box = qobject_cast<QPlainTextEdit*>(qt::Field_Widget(7, 11));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->blockCount(), 3);
  EXPECT_EQ(box->document()->findBlockByNumber(2).text().toStdString(), " second line");
  box->setPlainText("typed\nby hand");
  std::string text;
  WDialogGetString(11, text);
  EXPECT_EQ(text, "typed\r\nby hand");
  WDialogUnload();
}

// A grid's columns are as wide as their templates say.
TEST_F(Qt_View_Test, GridColumnsTakeTheirTemplatesWidths) {
  using namespace kit;
  Show_Sizes_Dialog();
  QApplication::processEvents();
  auto* grid = qobject_cast<QTableWidget*>(qt::Field_Widget(7, 12));
  ASSERT_TRUE(grid);
  const int narrow = grid->columnWidth(0), wide = grid->columnWidth(1);
  EXPECT_GT(narrow, 20);
  EXPECT_NEAR(wide, 3 * narrow, 2);
  WDialogUnload();
}

// The kit's bytes go to Qt's text and back unchanged, those that are no
// UTF-8 too; a UTF-8 text is Qt's own.
TEST(Qt_Bytes, ATextGoesToQtAndBackAsItsBytes) {
  const std::string cases[] = {"plain",
                               "d\xc3\xa9j\xc3\xa0",
                               "\xf0\x9f\x98\x80 four",
                               "\xff\xfeq.pcr",
                               "\xc3",
                               "\xe2\x82",
                               "\xed\xb2\x80",
                               "\xc0\xaf",
                               "\xf4\x90\x80\x80",
                               std::string("a\0b", 3),
                               " blank ",
                               "\x80\xbf"};
  for (const std::string& bytes : cases) {
    const QString text = kit::qt::Text_Of(bytes);
    EXPECT_EQ(kit::qt::Bytes_Of(text), bytes) << bytes;
  }
  EXPECT_EQ(kit::qt::Text_Of("d\xc3\xa9j\xc3\xa0"), QString::fromUtf8("d\xc3\xa9j\xc3\xa0"));
  EXPECT_EQ(kit::qt::Bytes_Of(QString::fromUtf8("\xf0\x9f\x98\x80")), "\xf0\x9f\x98\x80");
}

// A chooser's path names the file on the disk: a name of a folder's file
// that is no UTF-8, which Qt spells with U+FFFD, is that file's bytes; a
// part of the path that is no entry stays as spelt (a file to make).
TEST_F(Qt_Io_Test, AChosenNameIsTheFileOnTheDisk) {
  std::filesystem::create_directories(dir / "sub\xfe");
  std::ofstream(dir / "sub\xfe" / "\xff\xfeq.pcr") << "x\n";
  const QString folder = QFile::decodeName(dir.c_str()) + QFile::decodeName("/sub\xfe/");
  EXPECT_EQ(kit::qt::File_Of_Chooser_Path(folder + QFile::decodeName("\xff\xfeq.pcr")),
            (dir / "sub\xfe" / "\xff\xfeq.pcr").string());
  EXPECT_EQ(kit::qt::File_Of_Chooser_Path(folder + QStringLiteral("new.pcr")),
            (dir / "sub\xfe" / "new.pcr").string());
}

// A field that holds a name that is no UTF-8 keeps its bytes when the user
// leaves it without typing.
TEST_F(Qt_View_Test, AFieldLeftUntypedKeepsItsBytes) {
  using namespace kit;
  Show_Sizes_Dialog();
  WDialogPutString(13, "\xff\xfeq.pcr ");
  QApplication::processEvents();
  auto* field = qobject_cast<QLineEdit*>(qt::Field_Widget(7, 13));
  ASSERT_TRUE(field);
  emit field->editingFinished();
  std::string text;
  WDialogGetString(13, text);
  EXPECT_EQ(text, "\xff\xfeq.pcr ");
  WDialogUnload();
}

// A text the program puts into a field too narrow for it shows from its
// start.
TEST_F(Qt_View_Test, ALongTextShowsFromItsStart) {
  using namespace kit;
  Show_Sizes_Dialog();
  WDialogPutString(13, "Centric (-1 at origin), and more than the field holds");
  QApplication::processEvents();
  auto* field = qobject_cast<QLineEdit*>(qt::Field_Widget(7, 13));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->cursorPosition(), 0);
  WDialogUnload();
}

}  // namespace
