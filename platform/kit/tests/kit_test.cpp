// The kit calls on the headless backend, and the backend switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"

using namespace kit;
namespace hl = kit::headless;

class Kit_Test : public ::testing::Test {
 protected:
  void SetUp() override { hl::Reset(); }
  void TearDown() override {
    Set_Backend(Headless_Backend());
    hl::Reset();
  }
};

TEST_F(Kit_Test, MessageBoxesAreLoggedAndAnsweredFromTheQueueOrTheDefault) {
  WMessageBox(Buttons_Yes_No, Icon_Question, 1, "  Go on?   ", "Question  ");
  ASSERT_EQ(hl::Calls().size(), 1u);
  const hl::Call& c = hl::Calls()[0];
  EXPECT_EQ(c.kind, hl::Call_Kind::Message_Box);
  EXPECT_EQ(c.text, "  Go on?");
  EXPECT_EQ(c.title, "Question");
  EXPECT_EQ(c.flags, (std::vector<int>{Buttons_Yes_No, Icon_Question, 1}));
  EXPECT_EQ(c.answer, Button::Yes);
  EXPECT_EQ(WInfoDialog(Dialog_Last_Answer), Answer_Yes);

  struct Case {
    int buttons;
    int default_button;
    Button queued;  // None: nothing queued
    Button pressed;
    int answer;
  } cases[] = {
      {Buttons_OK, 1, Button::None, Button::OK, Answer_Yes},
      {Buttons_OK_Cancel, 2, Button::None, Button::Cancel, Answer_Other},
      {Buttons_Retry_Cancel, 1, Button::None, Button::Retry, Answer_Yes},
      {Buttons_Yes_No, 2, Button::None, Button::No, Answer_No},
      {Buttons_Yes_No, 1, Button::No, Button::No, Answer_No},
      {Buttons_Yes_No_Cancel, 1, Button::Cancel, Button::Cancel, Answer_Other},
      {Buttons_Abort_Retry_Ignore, 1, Button::None, Button::Abort, Answer_No},
      {Buttons_Abort_Retry_Ignore, 3, Button::None, Button::Ignore, Answer_Other},
      {Buttons_Yes_No, 7, Button::None, Button::Yes, Answer_Yes},  // no such default: the first
      {Buttons_OK, 1, Button::No, Button::OK, Answer_Yes},         // not in the set: the default
      {Buttons_Yes_No_Cancel, 3, Button::Yes, Button::Yes, Answer_Yes},
  };
  for (const auto& k : cases) {
    if (k.queued != Button::None) hl::Queue_Answer(k.queued);
    WMessageBox(k.buttons, Icon_Information, k.default_button, "m", "t");
    EXPECT_EQ(hl::Calls().back().answer, k.pressed) << k.buttons << " " << k.default_button;
    EXPECT_EQ(WInfoDialog(Dialog_Last_Answer), k.answer) << k.buttons << " " << k.default_button;
  }
  EXPECT_EQ(WInfoDialog(1), 0);
}

TEST_F(Kit_Test, ChildWindowsKeepTheirEditorText) {
  hl::Set_Screen(1000, 800);
  EXPECT_EQ(WInfoScreen(Screen_Height), 800);
  int h = WindowOpenChild("Notes ", Child_Options{.height = 400});
  ASSERT_GT(h, 0);
  const hl::Call& open = hl::Calls().back();
  EXPECT_EQ(open.title, "Notes");
  EXPECT_EQ(open.flags[3], 800);  // default width: 80 per cent of the screen
  EXPECT_EQ(open.flags[4], 400);

  // The new window is current: the editor goes into it.
  WEditFile("", Editor_Options{.font = Font_Courier_New, .view_only = true});
  EXPECT_TRUE(hl::Has_Editor(h));
  EXPECT_EQ(WInfoEditor(h, Editor_Characters), 0);
  WEditPutTextPart("b\r\n", 1);
  WEditPutTextPart("a\r\n", 1);
  WEditPutTextPart("c", 99);
  EXPECT_EQ(hl::Window_Text(h), "a\r\nb\r\nc");
  EXPECT_EQ(WInfoEditor(h, Editor_Characters), 7);

  // The main window has no editor: text sent there goes nowhere.
  WindowSelect(Main_Window);
  WEditPutTextPart("lost", 1);
  EXPECT_EQ(hl::Window_Text(h), "a\r\nb\r\nc");

  WindowSelect(h);
  WindowCloseChild(h);
  EXPECT_FALSE(hl::Window_Open(h));
  EXPECT_EQ(hl::Window_Text(h), "");
  EXPECT_EQ(WInfoEditor(h, Editor_Characters), 0);
  int h2 = WindowOpenChild("Again");
  EXPECT_NE(h2, h);

  // An editor opened on a file holds its text, every line end as "\r\n";
  // on a file that does not exist (a new one) it starts empty.
  const std::string file = ::testing::TempDir() + "kit_editor_file_" + std::to_string(::getpid()) + ".txt";
  std::ofstream(file, std::ios::binary) << "first\nsecond\r\n\nlast";
  WEditFile(file);
  EXPECT_EQ(hl::Window_Text(h2), "first\r\nsecond\r\n\r\nlast");
  EXPECT_EQ(WInfoEditor(h2, Editor_Characters), 21);
  std::remove(file.c_str());
  WEditFile(file);
  EXPECT_EQ(hl::Window_Text(h2), "");
}

namespace {
int boxes_seen = 0;
Button Count_Box(const Box_Request& box) {
  ++boxes_seen;
  return box.buttons == Buttons_Yes_No ? Button::No : Button::OK;
}
}  // namespace

TEST_F(Kit_Test, AnotherBackendReceivesTheCalls) {
  Backend counting{};  // only the boxes: the rest stays headless
  counting.message_box = Count_Box;
  Set_Backend(counting);
  WMessageBox(Buttons_Yes_No, Icon_Stop, 1, "Stop?", "");
  EXPECT_EQ(boxes_seen, 1);
  EXPECT_EQ(WInfoDialog(Dialog_Last_Answer), Answer_No);
  EXPECT_TRUE(hl::Calls().empty());
  WindowOpenChild("Still headless");
  EXPECT_EQ(hl::Calls().size(), 1u);
}

namespace {
std::string box_text;
Button Keep_Box(const Box_Request& box) {
  box_text = box.message;
  return Button::OK;
}
}  // namespace

// A line quoted from a file may hold a NUL or another control character: the
// box shows them, and all of the text after them.
TEST_F(Kit_Test, BoxesShowControlCharactersVisibly) {
  Backend keeping{};
  keeping.message_box = Keep_Box;
  Set_Backend(keeping);
  WMessageBox(Buttons_OK, Icon_Stop, 1,
              std::string("field 1, '0.0\0' is not a number\x01\x7f\tend\r\nnext", 43), "");
  EXPECT_EQ(box_text, "field 1, '0.0\\0' is not a number\\x01\\x7F\tend\r\nnext");
  EXPECT_EQ(Visible_Text("plain text"), "plain text");
}

TEST_F(Kit_Test, WindowImagesHaveTheSizesOfTheirWindows) {
  hl::Set_Screen(1000, 800);
  auto size_of = [](int window) {
    const graphics::Image_View v = graphics::Window_Image(window);
    return std::vector<int>{v.width, v.height};
  };
  ASSERT_TRUE(WindowOpen("Main", 400, 301));
  EXPECT_EQ(size_of(Main_Window), (std::vector<int>{400, 301}));
  EXPECT_EQ(size_of(WindowOpenChild("Default")), (std::vector<int>{800, 480}));
  std::vector<int> panes;
  ASSERT_TRUE(WindowSplit(3, panes));
  // Equal shares of the height, the last pane taking the rest.
  EXPECT_EQ(size_of(panes[0]), (std::vector<int>{400, 100}));
  EXPECT_EQ(size_of(panes[1]), (std::vector<int>{400, 100}));
  EXPECT_EQ(size_of(panes[2]), (std::vector<int>{400, 101}));
  hl::Reset();
  EXPECT_EQ(graphics::Window_Image(Main_Window).data, nullptr);
  EXPECT_EQ(graphics::Window_Image(panes[0]).data, nullptr);
  ASSERT_TRUE(WindowOpen("Main", 0, -1));  // not positive: the default share of the screen
  EXPECT_EQ(size_of(Main_Window), (std::vector<int>{1024, 614}));
}

// The chooser is handed the name proposed (where it opens) and gives back
// the one chosen, or nothing when cancelled.
TEST_F(Kit_Test, FileChooserOpensAtTheNameProposed) {
  static std::string proposed;
  static bool answer = false;
  Backend chooser{};
  chooser.select_file = [](std::string_view, std::string_view, bool, std::string& name) {
    proposed = name;
    if (answer) name = "/data/job/pbso4.pcr";
    return answer;
  };
  Set_Backend(chooser);
  for (const bool ok : {true, false}) {
    answer = ok;
    std::string name = "/data/job";
    WSelectFile("Control file|*.pcr|", Load_Dialog, name, "Open");
    EXPECT_EQ(proposed, "/data/job");
    EXPECT_EQ(name, ok ? "/data/job/pbso4.pcr" : "");
    EXPECT_EQ(WInfoCommonDialog(), ok ? Common_OK : Common_Cancel);
  }
}

// A real given no format is shown by the shortest text that reads back as
// it, a float's as a float (not the sixteen digits of its double), in a
// field as in a grid cell.
TEST_F(Kit_Test, RealsWithoutAFormatShowTheShortestTextThatReadsBack) {
  Resource_Table t;
  Dialog_Resource d;
  d.id = 700;
  d.caption = "Reals";
  Control_Resource grid = Control_At(702, Control::Grid, "");
  grid.columns = {{Control::Real, "x", 50, {}}};
  grid.rows = 1;
  d.controls = {Control_At(701, Control::Real, ""), grid, Control_At(1, Control::Default_Push, "OK")};
  t.dialogs.push_back(d);
  Use_Resources(&t);
  WDialogLoad(700);
  struct Case {
    double value;
    bool single;  // given as a float
    std::string shown;
  } cases[] = {
      {115.0613f, true, "115.0613"},
      {115.0613f, false, "115.0613021850586"},
      {0.0, true, "0.0"},
      {0.0, false, "0.0"},
      {2.0f, true, "2.0"},
      {0.05f, true, "0.05"},
      {-1.5406, false, "-1.5406"},
      {80000000.0f, true, "80000000.0"},
      {1.5e-7f, true, "1.5E-07"},
      {1.5e19, false, "1.5E+19"},
  };
  for (const Case& c : cases) {
    const float single = static_cast<float>(c.value);
    std::string field, cell;
    if (c.single) {
      WDialogPutReal(701, single);
      WGridPutCellReal(702, 1, 1, single);
    } else {
      WDialogPutReal(701, c.value);
      WGridPutCellReal(702, 1, 1, c.value);
    }
    WDialogGetString(701, field);
    WGridGetCellString(702, 1, 1, cell);
    EXPECT_EQ(field, c.shown) << c.value;
    EXPECT_EQ(cell, c.shown) << c.value;
    double back = 0;
    WDialogGetReal(701, back);
    if (c.single)
      EXPECT_EQ(static_cast<float>(back), single) << c.value;
    else
      EXPECT_EQ(back, c.value);
  }
  WDialogPutReal(701, 2.5f, "(F10.4)");
  std::string formatted;
  WDialogGetString(701, formatted);
  EXPECT_EQ(formatted, "    2.5000");
  WDialogUnload();
  Use_Resources(nullptr);
}

// A number field or cell reads its text as every number of the suite is
// read; what is not wholly a finite number of its target is refused with
// the undefined value, never read as its first digits.
TEST_F(Kit_Test, NumberFieldsReadTheirTextWholeOrRefuseIt) {
  WDialogLoad(4711);  // a dialog without resources: fields made on first use
  struct Case {
    const char* text;
    bool read;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},    {"+1.5", true, 1.5},  {" -.5 ", true, -0.5}, {"1.", true, 1.0},
      {"9e1", true, 90.0},   {"1.5D2", true, 150}, {"2d-1", true, 0.2},   {"1,5", false, 0},
      {"abc", false, 0},     {"?", false, 0},      {"", false, 0},        {"nan", false, 0},
      {"-inf", false, 0},    {"0x10", false, 0},   {"1.5x", false, 0},    {"1e400", false, 0},
      {"1.5 2.5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WDialogPutString(5, c.text);
    WClearError();
    double d = 0;
    WDialogGetReal(5, d);
    EXPECT_EQ(WInfoError() == Err_None, c.read);
    EXPECT_EQ(d, c.read ? c.value : Undefined_Real);
    WClearError();
    float f = 0;
    WDialogGetReal(5, f);
    EXPECT_EQ(WInfoError() == Err_None, c.read);
    EXPECT_EQ(f, c.read ? static_cast<float>(c.value) : static_cast<float>(Undefined_Real));
  }
  // A real(4) target: beyond its range, or past the largest real whose
  // square is a real, refused, and the nearest float of the decimal value
  // (not of its nearest double) read.
  for (const auto& [text, read, value] : {std::tuple{"1e39", false, 0.0f},
                                          {"3.4e38", false, 0.0f},
                                          {"1.8e19", true, 1.8e19f},
                                          {"1.00000005960464477550", true, 1.00000011920928955f}}) {
    SCOPED_TRACE(text);
    WDialogPutString(5, text);
    WClearError();
    float f = 0;
    WDialogGetReal(5, f);
    EXPECT_EQ(WInfoError() == Err_None, read);
    if (read) {
      EXPECT_EQ(f, value);
    }
  }
  struct Whole {
    const char* text;
    bool read;
    int value;
  } integers[] = {{"12", true, 12},  {"+3", true, 3},   {"2.0", true, 2},  {"2.5", false, 0},
                  {"1,5", false, 0}, {"inf", false, 0}, {"3e9", false, 0}, {"x", false, 0}};
  for (const Whole& c : integers) {
    SCOPED_TRACE(c.text);
    WDialogPutString(5, c.text);
    WClearError();
    int n = -1;
    WDialogGetInteger(5, n);
    EXPECT_EQ(WInfoError() == Err_None, c.read);
    EXPECT_EQ(n, c.read ? c.value : 0);
  }
  // The last value that did not read is kept for the message of its dialog,
  // past a cleared error, until a dialog is loaded.
  double d = 0;
  WDialogTitle("Cell ");
  WDialogPutString(5, "8,5");
  WDialogGetReal(5, d);
  WDialogPutString(5, "8.5");
  WClearError();
  WDialogGetReal(5, d);
  EXPECT_EQ(Unread_Value(), "Cell: '8,5' is not a number");
  WDialogPutString(5, " ");
  WDialogGetReal(5, d);
  EXPECT_EQ(Unread_Value(), "Cell: the value is missing");
  WDialogLoad(4712);
  EXPECT_EQ(Unread_Value(), "");
  WDialogUnload();
  WDialogUnload();
}

// A text longer than its file keeps is cut there and said: how long it is,
// what keeps how many, the last words kept; the field then shows what is
// kept. One that fits passes without a word, its trailing blanks off.
TEST_F(Kit_Test, ATextCutToItsFieldIsSaid) {
  WDialogLoad(4711);
  std::string typed(10001, 'x');
  typed.replace(60, 20, "all of this is kept.");
  WDialogPutString(5, typed);
  std::string text;
  WDialogGetKeptString(5, text, 80, "title", "the control file");
  EXPECT_EQ(text, typed.substr(0, 80));
  ASSERT_EQ(hl::Calls().size(), 1u);
  EXPECT_EQ(hl::Calls()[0].text,
            "The title holds 10001 characters: the control file keeps 80, and the title is cut after "
            "\"all of this is kept.\"");
  std::string shown;
  WDialogGetString(5, shown);
  EXPECT_EQ(shown, text);
  hl::Reset();
  WDialogLoad(4711);
  WDialogPutString(5, "Thiophene powder data   ");
  WDialogGetKeptString(5, text, 80, "title", "the control file");
  EXPECT_EQ(text, "Thiophene powder data");
  EXPECT_EQ(Kept_Text("Sulfur", 6, "label of atom 2", "the control file"), "Sulfur");
  EXPECT_TRUE(hl::Calls().empty());
}
