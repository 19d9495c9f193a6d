// Grupolin's dialog on the scripted view: the group display, the operator
// grid by option, the listings in the output field and the error boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace sc = kit::scripted;
namespace gui = grupolin::gui;

// The field texts and boxes that a session leaves, read after its acts.
struct Seen {
  std::vector<std::string> boxes;
  std::string output, hm;
  int number = 0, rows = 0;
  std::string row1;
};

Seen Session(std::vector<sc::Act> acts) {
  kit::headless::Reset();
  // The values are read before the close box ends the loop.
  Seen seen;
  sc::Start(std::move(acts));
  gui::Run_Session();
  sc::Stop();
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) seen.boxes.push_back(c.text);
  return seen;
}

// The dialog stays loaded after the session: its fields are read here.
std::string Field(int field) {
  std::string text;
  kit::WDialogSelect(gui::Dialog_Main);
  kit::WDialogGetString(field, text);
  return text;
}

// A script that runs out, or is empty, ends the session (its dialog is
// given its cancel, then closed).
TEST(Grupolin_Session, AnEmptyScriptEndsTheSession) {
  Session({});
  Session({sc::Type(gui::Field_Symbol, "C 2/c"), sc::Press(gui::Button_Go)});
  EXPECT_EQ(Field(gui::Field_HM), "C 2/c");
}

TEST(Grupolin_Session, GoShowsTheGroupAndTheButtonsList) {
  Session({sc::Type(gui::Field_Symbol, "C 2/c"), sc::Press(gui::Button_Go), sc::Close()});
  EXPECT_EQ(Field(gui::Field_HM), "C 2/c");
  int n = 0;
  kit::WDialogGetInteger(gui::Field_Multiplicity, n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(kit::WInfoGrid(gui::Grid_Operators, kit::Grid_Rows), 8);
  EXPECT_NE(Field(gui::Field_Output).find("Lattice centring vector #   1   (1/2,1/2,0)"), std::string::npos);

  // The reduced set redraws the grid; the listings fill the output field.
  Session({sc::Type(gui::Field_Symbol, "P 1"), sc::Press(gui::Button_Go), sc::Tick(gui::Option_Reduced),
           sc::Press(gui::Button_Operators), sc::Close()});
  EXPECT_EQ(kit::WInfoGrid(gui::Grid_Operators, kit::Grid_Rows), 6);
  std::string cell;
  kit::WGridGetCellString(gui::Grid_Operators, 1, 1, cell);
  EXPECT_EQ(cell, "x,y,z");
  kit::WGridGetCellString(gui::Grid_Operators, 1, 2, cell);
  EXPECT_EQ(cell, "");
  EXPECT_EQ(Field(gui::Field_Output).substr(0, 19), "SymmOp   1:  x,y,z ");

  Session({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go),
           sc::Type(gui::Field_Position, "0.1,0.2,0.3"), sc::Press(gui::Button_Orbit), sc::Close()});
  EXPECT_NE(Field(gui::Field_Output).find("  4:"), std::string::npos);
  Session({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go), sc::Press(gui::Button_Wyckoff),
           sc::Close()});
  EXPECT_EQ(Field(gui::Field_Output).rfind("Special Wyckoff Positions for P 21/c", 0), 0u);
}

TEST(Grupolin_Session, MetricsListsTheCellInTheSetting) {
  Session({sc::Type(gui::Field_Setting, ""), sc::Type(gui::Field_Axes, "5.43 5.43 5.43"),
           sc::Type(gui::Field_Angles, "90 90 90"), sc::Press(gui::Button_Metrics), sc::Close()});
  EXPECT_EQ(Field(gui::Field_Setting), "a,b,c;0,0,0");
  EXPECT_EQ(Field(gui::Field_Output).rfind(" => Direct cell parameters:\r\n         a =       5.4300", 0),
            0u);
  // The cell in a setting; a setting that cannot be read is reported and
  // the cell listed as typed.
  Session({sc::Type(gui::Field_Setting, "a+b, -a+b, c; 0,0,0"), sc::Type(gui::Field_Axes, "5 5 7"),
           sc::Type(gui::Field_Angles, "90 90 90"), sc::Press(gui::Button_Metrics), sc::Close()});
  EXPECT_NE(
      Field(gui::Field_Output).find("         a =       7.0711      b =       7.0711      c =       7.0000"),
      std::string::npos);
  const Seen s = Session({sc::Type(gui::Field_Setting, "a,b;0,0,0"), sc::Type(gui::Field_Axes, "5 5 7"),
                          sc::Type(gui::Field_Angles, "90 90 90"), sc::Press(gui::Button_Metrics),
                          sc::Answer_Box(kit::Button::OK), sc::Close()});
  EXPECT_EQ(s.boxes.size(), 1u);
  EXPECT_NE(
      Field(gui::Field_Output).find("         a =       5.0000      b =       5.0000      c =       7.0000"),
      std::string::npos);
  // No cell, or no angles, is said.
  const Seen none = Session({sc::Press(gui::Button_Metrics), sc::Answer_Box(kit::Button::OK),
                             sc::Type(gui::Field_Axes, "5 5 7"), sc::Press(gui::Button_Metrics),
                             sc::Answer_Box(kit::Button::OK), sc::Close()});
  ASSERT_EQ(none.boxes.size(), 2u);
  EXPECT_EQ(none.boxes[0], "The unit cell parameters must be given");
  EXPECT_NE(none.boxes[1], "");
}

TEST(Grupolin_Session, ErrorBoxes) {
  const Seen s = Session({sc::Type(gui::Field_Symbol, "Q 9 9"), sc::Press(gui::Button_Go),
                          sc::Answer_Box(kit::Button::OK), sc::Press(gui::Button_Orbit),
                          sc::Answer_Box(kit::Button::OK), sc::Type(gui::Field_Axes, "5.43 5.43"),
                          sc::Type(gui::Field_Angles, "90 90 90"), sc::Press(gui::Button_Metrics),
                          sc::Answer_Box(kit::Button::OK), sc::Press(gui::Button_Generators),
                          sc::Answer_Box(kit::Button::OK), sc::Close()});
  ASSERT_EQ(s.boxes.size(), 4u);
  EXPECT_EQ(
      s.boxes[1],
      "The coordinates in (x,y,z)-field are not correct!\nfield 1 of (x, y, z), 'Enter', is not a number");
  EXPECT_EQ(s.boxes[2], "Bad unit cell parameters!\nCell axes takes 3 values and holds fewer");
  EXPECT_EQ(s.boxes[3], "You need introduce generators separed by \";\" !");
}

}  // namespace
