// The constraints dialog on PbSO4 with x of Pb and S tied, and x of O1, O2
// and O3 tied to O2's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace doc = editor::document;
namespace sc = kit::scripted;
using Constraints_Dialog = editor::testing::Page_Test;

int32_t Number(float code) {
  int32_t n = 0;
  float m = 0.0f;
  doc::Split_Code(code, n, m);
  return n;
}

TEST_F(Constraints_Dialog, DeletingAndModifyingWriteTheirCodesAtOnce) {
  Open();
  const int32_t pb = qd::First_Atom(1), s = pb + 1, o1 = pb + 2, o2 = pb + 3, o3 = pb + 4;
  const int32_t n = Number(qd::Atom_Code(o2, 1)), npb = Number(qd::Atom_Code(pb, 1));
  qd::Atom_Code(s, 1) = doc::Make_Code(npb, 1.0f);
  qd::Atom_Code(o1, 1) = doc::Make_Code(n, -1.0f);
  qd::Atom_Code(o3, 1) = doc::Make_Code(n, 0.5f);
  // Relation 1 is headed by Pb (S its member), relation 2 by O1 (O2, O3).
  // Deleting S, the only member, removes relation 1: S refines alone, Pb
  // keeps its code, and O1's relation becomes 1 with members 1001, 1002.
  // A factor of 12 does not fit a code and is refused; 2 is written to
  // O3's code, and Cancel keeps what the actions wrote.
  sc::Start({sc::Choose(pg::Tab_Constraints, 2), sc::Choose(pg::Tree_Atoms, 1001),
             sc::Press(pg::Id_Delete_Constraint), sc::Choose(pg::Tree_Atoms, 1002),
             sc::Press(pg::Id_Modify_Constraint), sc::Type(pg::Id_Factor, "12"), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Type(pg::Id_Factor, "2"), sc::Press(pg::Id_OK),
             sc::Press(pg::Id_Cancel)});
  pg::Edit_Constraints();
  EXPECT_FLOAT_EQ(qd::Atom_Code(s, 1), 1.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Code(pb, 1), doc::Make_Code(npb, 1.0f));
  EXPECT_FLOAT_EQ(qd::Atom_Code(o3, 1), doc::Make_Code(n, 2.0f));
  EXPECT_FLOAT_EQ(qd::Atom_Code(o1, 1), doc::Make_Code(n, -1.0f));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The factor must be a number between -10 and 10, not 0"}));
}

TEST_F(Constraints_Dialog, AFiftyFirstMemberIsRefused) {
  Open();
  const int32_t o2 = qd::First_Atom(1) + 3;
  const float code = qd::Atom_Code(o2, 1);
  // Sixty profile codes share O2's x: the relation shows fifty of them
  // and takes no more.
  for (int32_t k = 1; k <= 60; ++k) qd::Phase_Code(1, k, 1) = code;
  const float s_x = qd::Atom_Code(o2 - 2, 1);
  sc::Start({sc::Choose(pg::Tab_Constraints, 2), sc::Choose(pg::Tree_Atoms, 1),
             sc::Press(pg::Id_Add_Constraint), sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_OK)});
  pg::Edit_Constraints();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"A relation holds at most 50 members"}));
  EXPECT_FLOAT_EQ(qd::Atom_Code(o2 - 2, 1), s_x);
}

}  // namespace

namespace {

// Add Constraint gives the parameter chosen the relation's number with the
// factor typed; without a relation chosen, or with a parameter already in
// it, it says why nothing changed.
TEST_F(Constraints_Dialog, AddConstraintTiesTheChosenParameterOrSaysWhyNot) {
  Open();
  const int32_t pb = qd::First_Atom(1), o1 = pb + 2, o2 = pb + 3;
  const int32_t n = Number(qd::Atom_Code(o2, 1));
  qd::Atom_Code(o1, 1) = doc::Make_Code(n, -1.0f);
  const float pb_x = qd::Atom_Code(pb, 1);
  // The relation headed by O1; the first parameter offered is Pb's x.
  sc::Start({sc::Choose(pg::Tab_Constraints, 2), sc::Press(pg::Id_Add_Constraint),
             sc::Answer_Box(kit::Button::OK), sc::Choose(pg::Tree_Atoms, 1), sc::Press(pg::Id_Add_Constraint),
             sc::Type(pg::Id_Factor, "-1.5"), sc::Press(pg::Id_OK), sc::Choose(pg::Tree_Atoms, 1),
             sc::Press(pg::Id_Add_Constraint), sc::Choose(pg::Id_Param_Choice, 1),
             sc::Type(pg::Id_Factor, "2"), sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Press(pg::Id_OK)});
  pg::Edit_Constraints();
  EXPECT_FLOAT_EQ(qd::Atom_Code(pb, 1), doc::Make_Code(n, -1.5f)) << pb_x;
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Choose the relation"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("in the relation already"), std::string::npos) << boxes[1];
}

}  // namespace
