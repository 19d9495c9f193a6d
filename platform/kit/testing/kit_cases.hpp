#pragma once
// Cases of the dialog model that every view must pass alike: each takes
// the start of a view with a script (the scripted view's Start, or the Qt
// view's) and checks what the program reads back. Included by the tests
// of the views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/await.hpp"
#include "platform/kit/windows.hpp"

namespace kit::cases {

using Start_View = void (*)(std::vector<scripted::Act> script);
namespace sc = kit::scripted;

inline constexpr int Grid_Page = 900, Sub_Page = 901, Tabbed = 902, Page_One = 903, Page_Two = 904;
inline constexpr int Tree_Page = 905, Tree_View = 50;
inline constexpr int Nested = 908, Outer_One = 909, Inner_One = 910, Inner_Two = 911, Outer_Two = 912;
inline constexpr int Outer_Tabs = 60, Inner_Tabs = 61, Inner_Text = 64;
inline constexpr int Tabs = 30, One_Text = 31, One_Box = 32, Two_Text = 41;
inline constexpr int Count = 1356, Grid = 1300, Note = 1301, Refine = 1269, Page_Button = 1270;
inline constexpr int Sub_Text = 10, Mode_A = 20, Mode_B = 21, Kind_List = 22;
inline constexpr int Blue = 0x0000FF, Yellow = 0xFFFF00;
inline constexpr int Main_Menu = 30001, Load = 40001, Run = 40003, Exit = 40004, Mode = 40005;

// A grid page (label, x with its refine box, a kind menu, a count) and a
// page opened from it.
inline const Resource_Table& Test_Resources() {
  static const Resource_Table table = [] {
    Resource_Table t;
    Dialog_Resource d;
    d.id = Grid_Page;
    d.caption = "Atoms Information: ";
    d.width = 330;
    d.height = 200;
    Control_Resource count = Control_At(Count, Control::Spin, "0", 60, 8, 40, 14);
    count.low = 0;
    count.high = 500;
    Control_Resource grid = Control_At(Grid, Control::Grid, "", 8, 30, 314, 120);
    grid.columns = {{Control::Edit, "Label", 40, {}},
                    {Control::Real, "x", 50, {}},
                    {Control::Check, "ref", 20, {}},
                    {Control::Combo, "Kind", 40, {"iso", "aniso", "none"}},
                    {Control::Integer, "n", 30, {}}};
    d.controls = {Control_At(1357, Control::Label, "Atoms:", 8, 10, 40, 10),
                  count,
                  grid,
                  Control_At(Note, Control::Edit, "", 8, 156, 100, 14),
                  Control_At(Mode_A, Control::Radio, "Mode A", 120, 156, 60, 14),
                  Control_At(Mode_B, Control::Radio, "Mode B", 184, 156, 60, 14),
                  Control_At(Kind_List, Control::Combo, "", 250, 156, 72, 14),
                  Control_At(1, Control::Default_Push, "OK", 8, 178, 50, 14),
                  Control_At(2, Control::Push, "Cancel", 64, 178, 50, 14),
                  Control_At(Refine, Control::Push, "Refine Positions", 120, 178, 90, 14),
                  Control_At(Page_Button, Control::Push, "Page", 216, 178, 50, 14)};
    d.controls[6].options = {"one", "two", "three"};
    t.dialogs.push_back(d);
    Dialog_Resource s;
    s.id = Sub_Page;
    s.caption = "Page";
    s.controls = {Control_At(11, Control::Label, "Text:"), Control_At(Sub_Text, Control::Edit, ""),
                  Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")};
    t.dialogs.push_back(s);
    Dialog_Resource tabbed;
    tabbed.id = Tabbed;
    tabbed.caption = "Tabbed";
    Control_Resource tabs = Control_At(Tabs, Control::Tab, "");
    tabs.pages = {Page_One, Page_Two};
    tabbed.controls = {tabs, Control_At(1, Control::Default_Push, "OK"),
                       Control_At(2, Control::Push, "Cancel")};
    t.dialogs.push_back(tabbed);
    Dialog_Resource one;
    one.id = Page_One;
    one.caption = "First";
    one.controls = {Control_At(One_Text, Control::Edit, "start"), Control_At(One_Box, Control::Check, "Box")};
    t.dialogs.push_back(one);
    Dialog_Resource two;
    two.id = Page_Two;
    two.caption = "Second";
    two.controls = {Control_At(42, Control::Label, "Text:"), Control_At(Two_Text, Control::Edit, "")};
    t.dialogs.push_back(two);
    Dialog_Resource tree;
    tree.id = Tree_Page;
    tree.caption = "Regions";
    tree.controls = {Control_At(Tree_View, Control::Tree, ""), Control_At(1, Control::Default_Push, "OK"),
                     Control_At(2, Control::Push, "Cancel")};
    t.dialogs.push_back(tree);
    // Tab pages within a tab page.
    Dialog_Resource nested;
    nested.id = Nested;
    nested.caption = "Nested";
    Control_Resource outer = Control_At(Outer_Tabs, Control::Tab, "");
    outer.pages = {Outer_One, Outer_Two};
    nested.controls = {outer, Control_At(1, Control::Default_Push, "OK")};
    t.dialogs.push_back(nested);
    Dialog_Resource outer_one;
    outer_one.id = Outer_One;
    outer_one.caption = "Outer";
    Control_Resource inner = Control_At(Inner_Tabs, Control::Tab, "");
    inner.pages = {Inner_One, Inner_Two};
    outer_one.controls = {Control_At(62, Control::Edit, ""), inner};
    t.dialogs.push_back(outer_one);
    for (auto [id, caption, field] :
         {std::tuple{Inner_One, "Inner one", 63}, std::tuple{Inner_Two, "Inner two", Inner_Text},
          std::tuple{Outer_Two, "Outer two", 65}}) {
      Dialog_Resource page;
      page.id = id;
      page.caption = caption;
      page.controls = {Control_At(field, Control::Edit, "")};
      t.dialogs.push_back(page);
    }
    Menu_Resource m;
    m.id = Main_Menu;
    m.entries = {{0, "File", 0, false, "", ""},    {Load, "Load", 1, false, "Ctrl+O", "Load a file"},
                 {0, "", 1, false, "", ""},        {Mode, "Sequential", 1, false, "", ""},
                 {Exit, "Exit", 1, false, "", ""}, {Run, "Run", 0, false, "Ctrl+R", "Run the job"}};
    t.menus.push_back(m);
    t.toolbars.push_back(Toolbar_Resource{Main_Menu, {Load, 0, Run}, {}});
    return t;
  }();
  return table;
}

// Loads the grid page with three rows: reals with a format, one cell
// cleared, one with text; cell (2, 3) disabled; colours as a page gives.
inline void Fill_Grid_Page() {
  WDialogLoad(Grid_Page);
  WDialogColour(Count, -1, Yellow);
  WDialogPutInteger(Count, 3);
  WGridRows(Grid, 3);
  for (int r = 1; r <= 3; ++r) {
    WGridLabelRow(Grid, r, "Atom #" + std::to_string(r));
    WGridPutCellString(Grid, 1, r, "A" + std::to_string(r));
    WGridPutCellReal(Grid, 2, r, 0.25 * r, "(f10.5)");
    WGridPutCellOption(Grid, 4, r, 1);
    WGridPutCellInteger(Grid, 5, r, r);
  }
  WGridColourCell(Grid, 2, 1, Blue, -1);
  WGridClearCell(Grid, 2, 2);
  WGridStateCell(Grid, 2, 3, 2);
  WDialogPutOptions(Kind_List, {"one", "two", "three"});
}

// The messages of a semi-modeless loop up to a push button of 1 or 2.
inline std::vector<Message> Serve(int dialog) {
  std::vector<Message> seen;
  for (;;) {
    const Message m = WMessage();
    seen.push_back(m);
    EXPECT_EQ(m.dialog, dialog);
    if (m.type == Push_Button && (m.value1 == 1 || m.value1 == 2)) return seen;
  }
}

// Type, first value and dialog of each message up to a push button's.
inline std::vector<std::vector<int>> Messages_To_A_Button() {
  std::vector<std::vector<int>> got;
  for (;;) {
    const Message m = WMessage();
    got.push_back({m.type, m.value1, m.dialog});
    if (m.type == Push_Button) return got;
  }
}

inline void Grid_Cells_Read_Back(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Type_Cell(Grid, 2, 1, "1.5"), sc::Type_Cell(Grid, 2, 3, "7"), sc::Tick_Cell(Grid, 3, 2),
         sc::Choose_Cell(Grid, 4, 3, 2), sc::Type_Cell(Grid, 5, 1, "x1"), sc::Select(Grid, 2, 1, 3, 2),
         sc::Press(1)});
  Fill_Grid_Page();
  EXPECT_EQ(WInfoError(), Err_None);
  std::string label;
  WGridGetCellString(Grid, 2, 1, label);
  EXPECT_EQ(label, "   0.25000");
  WDialogShow(-1, -1, 0, Semi_Modeless);
  const std::vector<Message> seen = Serve(Grid_Page);
  // Each cell act: the grid left and entered, the cell packed; then the
  // block; the act on the disabled cell is refused.
  const std::vector<int> firsts = {Pack_Cell(2, 1), Pack_Cell(3, 2), Pack_Cell(4, 3), Pack_Cell(5, 1),
                                   Pack_Cell(2, 1)};
  ASSERT_EQ(seen.size(), firsts.size() + 1);
  for (std::size_t k = 0; k < firsts.size(); ++k) {
    EXPECT_EQ(seen[k].type, Field_Changed);
    EXPECT_EQ(seen[k].value1, Grid);
    EXPECT_EQ(seen[k].value2, Grid);
    EXPECT_EQ(seen[k].x, firsts[k]) << k;
  }
  EXPECT_EQ(seen[4].y, Pack_Cell(3, 2));
  EXPECT_EQ(Packed_Column(seen[4].y), 3);
  EXPECT_EQ(Packed_Row(seen[4].y), 2);
  EXPECT_EQ(WInfoGrid(Grid, Grid_Selection_Last), Pack_Cell(3, 2));

  double x = 0;
  WGridGetCellReal(Grid, 2, 1, x);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(WInfoError(), Err_None);
  WGridGetCellReal(Grid, 2, 2, x);  // cleared
  EXPECT_EQ(x, Undefined_Real);
  EXPECT_EQ(WInfoError(), Err_Bad_Number);
  EXPECT_EQ(WInfoError(), Err_None);  // read once, cleared
  WGridGetCellReal(Grid, 2, 3, x);    // disabled: the typing was refused
  EXPECT_EQ(x, 0.75);
  int n = 0;
  WGridGetCellInteger(Grid, 5, 1, n);  // "x1"
  EXPECT_EQ(n, 0);
  EXPECT_EQ(WInfoError(), Err_Bad_Number);
  bool ticked = false;
  WGridGetCellCheckBox(Grid, 3, 2, ticked);
  EXPECT_TRUE(ticked);
  int option = 0;
  WGridGetCellMenu(Grid, 4, 3, option);
  EXPECT_EQ(option, 2);
  WGridGetCellMenu(Grid, 4, 2, option);
  EXPECT_EQ(option, 1);
  WGridGetCellReal(Grid, 2, 4, x);  // no row 4
  EXPECT_EQ(WInfoError(), Err_No_Cell);

  // Rows grow empty, are deleted, and a whole column is disabled.
  WGridRows(Grid, 4);
  WGridGetCellString(Grid, 1, 4, label);
  EXPECT_EQ(label, "");
  WGridDeleteRows(Grid, 1);
  EXPECT_EQ(WInfoGrid(Grid, Grid_Rows), 3);
  WGridGetCellString(Grid, 1, 1, label);
  EXPECT_EQ(label, "A2");
  WDialogUnload();
  EXPECT_EQ(Current_Dialog(), 0);
}

inline void Fields_In_Order_And_States(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Tab(), sc::Tab(), sc::Tab(), sc::Tick(Mode_B), sc::Tick(Mode_A), sc::Choose(Kind_List, 3),
         sc::Type(Count, "7"), sc::Type(Note, "late"), sc::Press(Refine), sc::Press(2)});
  Fill_Grid_Page();
  WDialogFieldState(Note, Field_Disabled);
  WDialogFieldState(Refine, Field_Hidden);
  EXPECT_EQ(WInfoField(Note), Field_Disabled);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  const std::vector<Message> seen = Serve(Grid_Page);
  // Tab from the count: the grid, then Mode A (the disabled note passed
  // over), then Mode B.
  std::vector<std::vector<int>> got;
  for (const Message& m : seen) got.push_back({m.type, m.value1, m.value2});
  const std::vector<std::vector<int>> want = {
      {Field_Changed, Count, Grid},    {Field_Changed, Grid, Mode_A},
      {Field_Changed, Mode_A, Mode_B}, {Field_Changed, Mode_B, Mode_B},
      {Field_Changed, Mode_A, Mode_A}, {Field_Changed, Kind_List, Kind_List},
      {Field_Changed, Count, Count},   {Push_Button, 2, 0}};
  EXPECT_EQ(got, want);
  int which = 0;
  WDialogGetRadioButton(Mode_B, which);
  EXPECT_EQ(which, 1);
  int option = 0;
  WDialogGetMenu(Kind_List, option);
  EXPECT_EQ(option, 3);
  int count = 0;
  WDialogGetInteger(Count, count);
  EXPECT_EQ(count, 7);
  std::string note;
  WDialogGetString(Note, note);
  EXPECT_EQ(note, "");
  double r = 0;
  WDialogGetReal(Note, r);
  EXPECT_EQ(r, Undefined_Real);
  EXPECT_EQ(WInfoError(), Err_Bad_Number);
  WDialogUnload();
}

// A page loop nested in the loop of the dialog that opened it: each reads
// its own messages, and the outer loop goes on when the page is unloaded.
inline void Page_Loop_Returns_To_Dialog_Loop(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Press(Page_Button), sc::Type(Sub_Text, "inner"), sc::Press(1), sc::Type(Note, "outer"),
         sc::Press(1)});
  WDialogLoad(Grid_Page);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  std::vector<std::string> order;
  for (bool done = false; !done;) {
    const Message m = WMessage();
    EXPECT_EQ(m.dialog, Grid_Page);
    if (m.type == Push_Button && m.value1 == Page_Button) {
      WDialogLoad(Sub_Page);
      WDialogShow(-1, -1, 0, Semi_Modeless);
      const std::vector<Message> inner = Serve(Sub_Page);
      std::string text;
      WDialogGetString(Sub_Text, text);
      order.push_back("page " + text + " " + std::to_string(inner.size()));
      WDialogUnload();
      EXPECT_EQ(Current_Dialog(), Grid_Page);
    } else if (m.type == Push_Button && m.value1 == 1) {
      std::string text;
      WDialogGetString(Note, text);
      order.push_back("dialog " + text);
      done = true;
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"page inner 2", "dialog outer"}));
  WDialogUnload();
}

// Tab pages are loaded with their dialog; only the page shown takes acts,
// and its messages reach the dialog's loop.
inline void Tab_Pages_Load_With_Their_Dialog(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Type(One_Text, "typed"), sc::Type(Two_Text, "hidden"), sc::Choose(Tabs, 2),
         sc::Type(Two_Text, "second"), sc::Tick(One_Box), sc::Press(1)});
  WDialogLoad(Tabbed);
  EXPECT_EQ(Current_Dialog(), Tabbed);
  WDialogSelect(Page_One);
  std::string text;
  WDialogGetString(One_Text, text);
  EXPECT_EQ(text, "start");
  WDialogSelect(Tabbed);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  const std::vector<std::vector<int>> got = Messages_To_A_Button();
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{Field_Changed, One_Text, Page_One},
                                                {Field_Changed, Tabs, Tabbed},
                                                {Field_Changed, Two_Text, Page_Two},
                                                {Push_Button, 1, Tabbed}}));
  WDialogSelect(Page_One);
  WDialogGetString(One_Text, text);
  EXPECT_EQ(text, "typed");
  WDialogSelect(Page_Two);
  WDialogGetString(Two_Text, text);
  EXPECT_EQ(text, "second");
  WDialogUnload();  // the page's dialog goes with its pages
  EXPECT_EQ(Current_Dialog(), 0);
}

// A modal dialog is served inside WDialogShow until a button ends it.
inline void Modal_Dialog_Ends_With_Its_Button(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Type(Sub_Text, "typed"), sc::Press(2)});
  WDialogLoad(Sub_Page);
  WDialogShow(-1, -1, 0, Modal);
  EXPECT_EQ(WInfoDialog(Exit_Button), 2);
  std::string text;
  WDialogGetString(Sub_Text, text);
  EXPECT_EQ(text, "typed");
  WDialogUnload();
}

// The close box (or Escape) of a modal dialog ends it as its Cancel: the
// acts after it are not the dialog's.
inline void Modal_Dialog_Closes_As_Cancel(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Type(Sub_Text, "typed"), sc::Close(), sc::Press(1)});
  WDialogLoad(Sub_Page);
  WDialogShow(-1, -1, 0, Modal);
  EXPECT_EQ(WInfoDialog(Exit_Button), Cancel_Button);
  WDialogUnload();
}

// The main window with its menu: a disabled item gives nothing, a checked
// one keeps its mark, the close box asks the loop to end.
inline void Main_Window_Menu(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Menu(Load), sc::Menu(Run), sc::Menu(Mode), sc::Close()});
  ASSERT_TRUE(WindowOpen("Main", 640, 480, Main_Menu));
  WMenuSetState(Load, Item_Enabled, 0);
  WMenuSetState(Mode, Item_Checked, 1);
  EXPECT_EQ(WMenuGetState(Mode, Item_Checked), 1);
  EXPECT_EQ(WMenuGetState(Load, Item_Enabled), 0);
  WindowOutStatusBar(1, "ready");
  std::vector<std::vector<int>> got;
  for (;;) {
    const Message m = WMessage();
    got.push_back({m.type, m.value1});
    if (m.type == Close_Request) break;
  }
  EXPECT_EQ(got,
            (std::vector<std::vector<int>>{{Menu_Select, Run}, {Menu_Select, Mode}, {Close_Request, 0}}));
  EXPECT_EQ(sc::Transcript().front(), "refused menu 40001");
}

// Panes of the main window; mouse moves and releases only once enabled;
// the timer only while it is set.
inline void Panes_Mouse_And_Timer(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Mouse(Mouse_Move, 0, 5, 5), sc::Timer_Tick(), sc::Mouse(Mouse_Button_Down, 1, 10, 20),
         sc::Mouse(Mouse_Move, 0, 11, 21), sc::Mouse(Mouse_Button_Up, 1, 12, 22), sc::Timer_Tick(),
         sc::Close()});
  std::vector<int> panes;
  EXPECT_FALSE(WindowSplit(2, panes));  // no main window yet
  ASSERT_TRUE(WindowOpen("Main", 640, 480, Main_Menu));
  ASSERT_TRUE(WindowSplit(2, panes));
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_NE(panes[0], panes[1]);
  WindowSelect(panes[0]);
  WEditFile("", Editor_Options{.view_only = true});
  WEditPutTextPart("run output\r\n", 1);
  EXPECT_EQ(WInfoEditor(panes[0], Editor_Characters), 12);
  WCursorShape(Cursor_Wait);
  Serve_Painting();
  WCursorShape(Cursor_Arrow);
  std::vector<std::vector<int>> got;
  for (;;) {
    const Message m = WMessage();
    got.push_back({m.type, m.value1, m.x, m.y});
    if (m.type == Mouse_Button_Down) {
      WMessageEnable(Mouse_Move, true);
      WMessageEnable(Mouse_Button_Up, true);
      WMessageTimer(50);
    }
    if (m.type == Close_Request) break;
  }
  WMessageTimer(0);
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{Mouse_Button_Down, 1, 10, 20},
                                                {Mouse_Move, 0, 11, 21},
                                                {Mouse_Button_Up, 1, 12, 22},
                                                {Timer_Expired, 0, 0, 0},
                                                {Close_Request, 0, 0, 0}}));
  ASSERT_GE(sc::Transcript().size(), 2u);
  EXPECT_EQ(sc::Transcript()[0], "refused mouse 6 0 5,5");
  EXPECT_EQ(sc::Transcript()[1], "refused timer");
}

// The colour of an image pixel, as graphics::Rgb packs it (-1 outside).
inline int Pixel(const graphics::Image_View& v, int x, int y) {
  if (!v.data || x < 0 || y < 0 || x >= v.width || y >= v.height) return -1;
  const unsigned char* p = v.data + static_cast<std::ptrdiff_t>(y) * v.stride + 4 * x;
  std::uint32_t word = 0;
  std::memcpy(&word, p, 4);
  return graphics::Rgb(static_cast<int>((word >> 16) & 255), static_cast<int>((word >> 8) & 255),
                       static_cast<int>(word & 255));
}

// Draws a solid red block over the middle half of a window and checks its
// image: red at the centre, the white background at a corner.
inline void Red_Block_Shows(int window) {
  graphics::IGrSelect(graphics::Target_Window, window);
  ASSERT_EQ(graphics::InfoError(1), graphics::Err_None) << "window " << window;
  graphics::IGrAreaClear();
  graphics::IGrColour(graphics::Rgb(255, 0, 0));
  graphics::IGrFillPattern(graphics::Fill_Solid);
  graphics::IGrRectangle(0.25, 0.25, 0.75, 0.75);
  const graphics::Image_View v = graphics::Window_Image(window);
  ASSERT_GT(v.width, 0) << "window " << window;
  EXPECT_EQ(Pixel(v, v.width / 2, v.height / 2), graphics::Rgb(255, 0, 0)) << "window " << window;
  EXPECT_EQ(Pixel(v, 1, 1), graphics::Rgb(255, 255, 255)) << "window " << window;
}

// Every window has a drawing image: the main window (window 0), a child
// window and the panes of a split; a closed child's image goes with it.
inline void Windows_Draw_Into_Their_Images(Start_View start) {
  Use_Resources(&Test_Resources());
  start({});
  ASSERT_TRUE(WindowOpen("Main", 480, 360, Main_Menu));
  Red_Block_Shows(Main_Window);
  const int child = WindowOpenChild("Plot", Child_Options{.x = 10, .y = 10, .width = 200, .height = 120});
  ASSERT_GT(child, 0);
  Red_Block_Shows(child);
  WindowCloseChild(child);
  EXPECT_EQ(graphics::Window_Image(child).data, nullptr);
  std::vector<int> panes;
  ASSERT_TRUE(WindowSplit(2, panes));
  for (int pane : panes) Red_Block_Shows(pane);
}

// A file chosen to save into, its folder made current.
inline void Save_Dialog_Changes_Folder(Start_View start, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "out");
  start({sc::Answer_File((dir / "out" / "new.pcr").string())});
  std::string name;
  WSelectFile("PCR (*.pcr)|*.pcr|", Save_Dialog | Dir_Change, name, "Save as");
  EXPECT_EQ(WInfoCommonDialog(), Common_OK);
  EXPECT_EQ(name, (dir / "out" / "new.pcr").string());
  EXPECT_EQ(std::filesystem::current_path(), dir / "out");
  EXPECT_EQ(sc::Transcript(), (std::vector<std::string>{"file \"Save as\": \"" + name + "\""}));
}

// A save chooser on a file that is there asks, as a window's chooser asks,
// before the program replaces it: Yes takes the file, No shows the chooser
// again (another name, or none: cancelled); a program that asks itself
// (Asks_Overwrite) is not asked for, nor is a new file.
inline void Save_Dialog_Asks_Before_Replacing(Start_View start, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::string there = (dir / "there.red").string(), other = (dir / "other.red").string();
  std::ofstream(there) << "TITLE x\n";
  struct Case {
    const char* what;
    std::vector<sc::Act> acts;
    int flags;
    std::string chosen;  // blank: cancelled
    int boxes;
  };
  for (const Case& c : std::vector<Case>{
           {"Yes", {sc::Answer_File(there), sc::Answer_Box(Button::Yes)}, Save_Dialog, there, 1},
           {"No, then another name",
            {sc::Answer_File(there), sc::Answer_Box(Button::No), sc::Answer_File(other)},
            Save_Dialog,
            other,
            1},
           {"No, then none", {sc::Answer_File(there), sc::Answer_Box(Button::No)}, Save_Dialog, "", 1},
           {"a new file", {sc::Answer_File(other)}, Save_Dialog, other, 0},
           {"the program asks", {sc::Answer_File(there)}, Save_Dialog | Asks_Overwrite, there, 0},
           {"a file to read", {sc::Answer_File(there)}, Load_Dialog, there, 0}}) {
    SCOPED_TRACE(c.what);
    headless::Reset();
    start(c.acts);
    std::string name;
    WSelectFile("Redux Input Files (*.red)|*.red|", c.flags, name, "Save Redux Files");
    EXPECT_EQ(name, c.chosen);
    EXPECT_EQ(WInfoCommonDialog(), c.chosen.empty() ? Common_Cancel : Common_OK);
    std::vector<std::string> boxes;
    for (const headless::Call& call : headless::Calls())
      if (call.kind == headless::Call_Kind::Message_Box) boxes.push_back(call.title + ": " + call.text);
    ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(boxes[0], "Save Redux Files: there.red already exists.\nDo you want to replace it?");
    }
  }
}

// A save chooser opens in the folder of the name given and proposes the
// file's name in its name field; a folder or a pattern of names proposes
// none. shown gives the name field as the view showed it.
inline void Save_Dialog_Proposes_The_Name(Start_View start, const std::filesystem::path& dir,
                                          std::string (*shown)()) {
  std::filesystem::create_directories(dir / "out");
  struct Case {
    std::string given, proposed;
  };
  for (const Case& c : {Case{(dir / "out" / "SrTiO3_Template.vdf").string(), "SrTiO3_Template.vdf"},
                        Case{"thpp.red", "thpp.red"}, Case{(dir / "out").string(), ""},
                        Case{(dir / "out" / "*.vdf").string(), ""}}) {
    SCOPED_TRACE(c.given);
    start({sc::Answer_File((dir / "out" / "x.vdf").string())});
    std::string name = c.given;
    WSelectFile("VDF file|*.vdf|", Save_Dialog, name, "Saving");
    EXPECT_EQ(WInfoCommonDialog(), Common_OK);
    EXPECT_EQ(shown(), c.proposed);
  }
}

// A script in a scratch folder that writes its arguments, one a line, to
// a file beside it; returns the script's path.
inline std::string Argument_Recorder(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / name;
  std::ofstream(script) << "#!/bin/sh\n"
                        << "out=\"$(dirname \"$0\")/$(basename \"$0\").args\"\n"
                        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                        << "mv -f \"$out.part\" \"$out\"\n"
                        << "echo recorded $#\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

inline std::string Read_All(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file that a program started without waiting writes whole (as the
// recorder does, by a rename), once it is there.
inline std::string Wait_For(const std::filesystem::path& file) {
  EXPECT_TRUE(kit::testing::Await_File(file)) << "never written: " << file;
  return Read_All(file);
}

// A stand-in desktop opener first on PATH while it lives, which notes the
// arguments it is started with.
struct Desktop_Opener {
  std::filesystem::path dir;
  std::string path_before;
  explicit Desktop_Opener(const std::filesystem::path& folder) : dir(folder / "bin") {
    Argument_Recorder(dir, "xdg-open");
    const char* was = std::getenv("PATH");
    path_before = was ? was : "";
    setenv("PATH", (dir.string() + ":" + path_before).c_str(), 1);
  }
  ~Desktop_Opener() { setenv("PATH", path_before.c_str(), 1); }
  Desktop_Opener(const Desktop_Opener&) = delete;
  Desktop_Opener& operator=(const Desktop_Opener&) = delete;
  std::string Seen() const { return Wait_For(dir / "xdg-open.args"); }
};

// Words with blanks, ";", "$", quotes and a backslash reach the program as
// written: no shell stands between.
inline void Command_Passes_Words_Unchanged(Start_View start, const std::filesystem::path& dir) {
  start({});
  const std::string script = Argument_Recorder(dir, "record");
  // A name that is no UTF-8 and one with blanks at its ends are their bytes.
  const std::vector<std::string> words = {
      "two words",        "a;b", "$HOME", "'single'", "\"double\"", "back\\slash", "\xff\xfeq.pcr",
      " lead and trail ", ""};
  std::vector<std::string> argv = {script};
  argv.insert(argv.end(), words.begin(), words.end());
  IOsCommand(argv, Process_Wait);
  EXPECT_EQ(WInfoError(), Err_None);
  EXPECT_EQ(IOsCommandStatus(), 0);
  std::string want;
  for (const std::string& w : words) want += w + "\n";
  EXPECT_EQ(Read_All(script + ".args"), want);

  // A console program runs inside the terminal's words.
  Set_Terminal({"env", "QS_TERMINAL=1"});
  IOsCommand({script, "in terminal"}, Process_Wait | Process_Console);
  EXPECT_EQ(Read_All(script + ".args"), "in terminal\n");
  Set_Terminal({"xterm", "-e"});

  // A program that is not there: the last error, status -1.
  IOsCommand({(dir / "no such program").string()}, Process_Wait);
  EXPECT_EQ(WInfoError(), Err_Command);
  EXPECT_EQ(IOsCommandStatus(), -1);
}

// WHelpFile hands the help page to xdg-open as one word; a ".chm" name
// opens the ".html" of its stem.
inline void Help_File_Reaches_The_Desktop(Start_View start, const std::filesystem::path& dir) {
  start({});
  Argument_Recorder(dir / "bin", "xdg-open");
  const char* old = std::getenv("PATH");
  const std::string path = old ? old : "";
  setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  const std::filesystem::path page = dir / "help pages" / "my page.html";
  std::filesystem::create_directories(page.parent_path());
  std::ofstream(page) << "<html></html>\n";
  WHelpFile((dir / "help pages" / "my page.CHM").string());
  EXPECT_EQ(WInfoError(), Err_None);
  EXPECT_EQ(Wait_For(dir / "bin" / "xdg-open.args"), page.string() + "\n");
  setenv("PATH", path.c_str(), 1);
}

// Two profiles with their regions, one region with a sub-item: the
// program's numbers name the items; the user chooses a nested item and
// expands and collapses others, which the program reads back.
inline void Fill_Tree_Page() {
  WDialogLoad(Tree_Page);
  WDialogTreeInsert(Tree_View, 100, 0, "Profile 1");
  WDialogTreeInsert(Tree_View, 200, 0, "Profile 2");
  WDialogTreeInsert(Tree_View, 101, 100, "Region 1");
  WDialogTreeInsert(Tree_View, 201, 200, "Region 1");
  WDialogTreeInsert(Tree_View, 102, 100, "Region 2");
  WDialogTreeInsert(Tree_View, 10201, 102, "Limits");
  WDialogTreeExpand(Tree_View, 100, true);
  WDialogTreeRetitle(Tree_View, 201, "Only region");
}

inline void Tree_Nesting_And_Expand(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Expand(Tree_View, 200), sc::Choose(Tree_View, 201), sc::Expand(Tree_View, 100, false),
         sc::Choose(Tree_View, 999), sc::Press(1)});
  Fill_Tree_Page();
  EXPECT_EQ(WInfoError(), Err_None);
  // Refused: a number there already, a parent not there, an unknown item.
  WDialogTreeInsert(Tree_View, 101, 0, "again");
  EXPECT_EQ(WInfoError(), Err_No_Item);
  WDialogTreeInsert(Tree_View, 300, 999, "orphan");
  EXPECT_EQ(WInfoError(), Err_No_Item);
  WDialogTreeRetitle(Tree_View, 555, "none");
  EXPECT_EQ(WInfoError(), Err_No_Item);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  const std::vector<Message> seen = Serve(Tree_Page);
  ASSERT_EQ(seen.size(), 2u);  // the choice of 201 (999 is refused), then OK
  EXPECT_EQ(seen[0].type, Field_Changed);
  EXPECT_EQ(seen[0].value1, Tree_View);
  int item = 0;
  WDialogGetTree(Tree_View, item);
  EXPECT_EQ(item, 201);
  EXPECT_TRUE(WDialogTreeExpanded(Tree_View, 200));
  EXPECT_FALSE(WDialogTreeExpanded(Tree_View, 100));
  EXPECT_FALSE(WDialogTreeExpanded(Tree_View, 102));
  WDialogTreeSelect(Tree_View, 10201);
  WDialogGetTree(Tree_View, item);
  EXPECT_EQ(item, 10201);
  WDialogTreeClear(Tree_View);
  WDialogGetTree(Tree_View, item);
  EXPECT_EQ(item, 0);
  EXPECT_FALSE(WDialogTreeExpanded(Tree_View, 100));
  EXPECT_EQ(WInfoError(), Err_No_Item);
  WDialogUnload();
}

// A grid column's menu set at run time, before and while the grid is
// shown: a choice the template's menu lacks is taken, one the new menu
// lacks is refused, and a cell whose option the new menu lacks shows none.
inline void Grid_Column_Options_Set_At_Run_Time(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Choose_Cell(Grid, 4, 1, 4), sc::Press(Refine), sc::Choose_Cell(Grid, 4, 2, 3),
         sc::Choose_Cell(Grid, 4, 2, 2), sc::Press(1)});
  Fill_Grid_Page();
  WGridPutOptions(Grid, 4, {"a", "b", "c", "d"});
  EXPECT_EQ(WInfoError(), Err_None);
  WGridPutOptions(Grid, 6, {"a"});
  EXPECT_EQ(WInfoError(), Err_No_Cell);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  std::vector<int> options;
  for (;;) {
    const Message m = WMessage();
    if (m.type == Push_Button && m.value1 == Refine) {
      int option = 0;
      WGridGetCellMenu(Grid, 4, 1, option);
      options.push_back(option);
      WGridPutOptions(Grid, 4, {"x", "y"});
    }
    if (m.type == Push_Button && m.value1 == 1) break;
  }
  for (int r = 1; r <= 3; ++r) {
    int option = -1;
    WGridGetCellMenu(Grid, 4, r, option);
    options.push_back(option);
  }
  EXPECT_EQ(options, (std::vector<int>{4, 0, 2, 1}));
  WDialogUnload();
}

// Tab pages within a tab page load and unload with their dialog; a field of
// an inner page takes acts only while its page and the page holding it
// are both shown, and its messages reach the dialog's loop.
inline void Pages_Within_Pages(Start_View start) {
  Use_Resources(&Test_Resources());
  start({sc::Type(Inner_Text, "hidden"), sc::Choose(Inner_Tabs, 2), sc::Type(Inner_Text, "inner"),
         sc::Choose(Outer_Tabs, 2), sc::Type(Inner_Text, "away"), sc::Press(1)});
  WDialogLoad(Nested);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  const std::vector<std::vector<int>> got = Messages_To_A_Button();
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{Field_Changed, Inner_Tabs, Outer_One},
                                                {Field_Changed, Inner_Text, Inner_Two},
                                                {Field_Changed, Outer_Tabs, Nested},
                                                {Push_Button, 1, Nested}}));
  WDialogSelect(Inner_Two);
  std::string text;
  WDialogGetString(Inner_Text, text);
  EXPECT_EQ(text, "inner");
  WDialogSelect(Nested);
  WDialogUnload();
  EXPECT_EQ(Current_Dialog(), 0);
  WDialogSelect(Inner_Two);
  EXPECT_EQ(WInfoError(), Err_No_Dialog);
}

// The kit's editor on a file a user may change: a line typed and saved
// comes with the lines as read byte for byte (their CR LF ends, trailing
// blanks) and an end like theirs; a change on disk since the file was read
// asks first (Cancel writes nothing, No writes over it); the window's close
// box with edits no save wrote asks (Cancel keeps the window, No drops the
// edits, and its program's closing then asks nothing); a view-only editor
// takes no typing; at the program's end an editor's edits left ask Yes or
// No.
inline void Editor_Saves_And_Asks(Start_View start) {
  // A name of this process's: the cases of each view run at once.
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("kit_editor_saves_" + std::to_string(::getpid()) + ".txt");
  const std::string as_read = "first  \r\n! a note\r\nlast\r\n";
  { std::ofstream(file, std::ios::binary) << as_read; }
  const auto text = [&file] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  start({sc::Edit("typed"), sc::Edit_Save(), sc::Answer_Box(Button::Cancel), sc::Edit_Save(),
         sc::Answer_Box(Button::No), sc::Edit("more"), sc::Edit_Close(), sc::Answer_Box(Button::Cancel),
         sc::Edit_Close(), sc::Answer_Box(Button::No), sc::Edit("refused"), sc::Menu(Load),
         sc::Edit("at the end"), sc::Close(), sc::Answer_Box(Button::Yes)});
  ASSERT_TRUE(WindowOpen("Main", 640, 480));
  const int first = WindowOpenChild("Editor");
  WEditFile(file.string());
  // Another program appends a line.
  { std::ofstream(file, std::ios::binary | std::ios::app) << "outside\r\n"; }
  std::vector<std::string> saved;  // the file at each message
  std::vector<int> closed;
  for (;;) {
    const Message m = WMessage();
    saved.push_back(text());
    if (m.type == Menu_Select && m.value1 == Load) {
      WindowOpenChild("Editor");
      WEditFile(file.string());
    }
    if (m.type != Close_Request) continue;
    if (m.window == 0) break;
    closed.push_back(m.window);
    WindowCloseChild(m.window);
    WindowOpenChild("Listing");
    WEditFile(file.string(), Editor_Options{.view_only = true});
  }
  const std::string typed = "first  \r\n! a note\r\nlast\r\ntyped\r\n";
  EXPECT_EQ(closed, std::vector<int>{first});
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.front(), typed) << "the close box's message comes after the saves";
  Offer_Editor_Saves();
  EXPECT_EQ(text(), typed + "at the end\r\n");
  std::vector<std::string> boxes;
  for (const std::string& t : sc::Transcript())
    if (t.rfind("box ", 0) == 0 || t.rfind("refused", 0) == 0) boxes.push_back(t);
  const std::string changed = "box \"Save\": ";
  EXPECT_EQ(boxes, (std::vector<std::string>{changed + "Cancel", changed + "No", changed + "Cancel",
                                             changed + "No", "refused edit \"refused\"", changed + "Yes"}));
  std::filesystem::remove(file);
}

}  // namespace kit::cases
