// The restraints dialog on PbSO4: a distance typed with a rotation and a
// translation, the checks of its cells, and a save read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace {

namespace pg = editor::pages;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Restraints_Dialog = editor::testing::Page_Test;

TEST_F(Restraints_Dialog, DistanceIsStoredOnlyWhenEveryCellReads) {
  Open();
  // A header of the rotation menu and a translation of two numbers are
  // refused in turn, nothing stored; then rotation 1 with "C" (option 3)
  // and the translation are taken. A 60th row is refused.
  sc::Start({sc::Choose(pg::Tab_Restraints, 3), sc::Type(pg::Id_Distance_Count, "60"),
             sc::Answer_Box(kit::Button::OK), sc::Type(pg::Id_Distance_Count, "1"),
             sc::Type_Cell(pg::Grid_Distances, 1, 1, "Pb"), sc::Type_Cell(pg::Grid_Distances, 2, 1, "O1"),
             sc::Choose_Cell(pg::Grid_Distances, 3, 1, 2), sc::Type_Cell(pg::Grid_Distances, 5, 1, "0.5 0"),
             sc::Type_Cell(pg::Grid_Distances, 6, 1, "2.75"), sc::Type_Cell(pg::Grid_Distances, 7, 1, "0.01"),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Choose_Cell(pg::Grid_Distances, 3, 1, 3), sc::Tick_Cell(pg::Grid_Distances, 4, 1),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Type_Cell(pg::Grid_Distances, 5, 1, "0.5 0 0.25"), sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"A grid holds at most 50 rows", "Option no valid",
                                               "Three reals are expected"}));
  EXPECT_EQ(Box_Texts().back(), "Three reals are expected\nrow 1, column 5: '0.5 0' is not three numbers");
  const qd::Phase_Control& ph = qd::Phase(1);
  ASSERT_EQ(ph.Dis, 1);
  const qd::Dist_Restraint& d = ph.Dist_Restraints[0];
  EXPECT_EQ(d.At1, "Pb");
  EXPECT_EQ(d.At2, "O1");
  EXPECT_EQ(d.ITnum, -1);
  EXPECT_FLOAT_EQ(d.T[0], 0.5f);
  EXPECT_FLOAT_EQ(d.T[2], 0.25f);
  EXPECT_FLOAT_EQ(d.Dist, 2.75f);

  // Saved and read again, the restraint shows as it was stored: OK keeps
  // it, hexagonal rotation 30 with "C" included.
  qd::Phase(1).Dist_Restraints[0].ITnum = -30;
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "restrained.pcr").string(), error)) << error;
  Open("restrained.pcr");
  ASSERT_EQ(qd::Phase(1).Dis, 1);
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  const qd::Dist_Restraint& e = qd::Phase(1).Dist_Restraints[0];
  EXPECT_EQ(e.ITnum, -30);
  EXPECT_EQ(e.At2, "O1");
  EXPECT_FLOAT_EQ(e.T[2], 0.25f);
  EXPECT_FLOAT_EQ(e.Sigma, 0.01f);
}

TEST_F(Restraints_Dialog, EachPhaseKeepsItsEditsUntilOK) {
  fs::copy_file(root_ / "programs/nkadix/tests/data/pbso4_two_phases.pcr", dir_ / "two.pcr");
  Open("two.pcr");
  ASSERT_EQ(qd::Pcr.NPHASE, 2);
  auto row = [](const char* at2, const char* distance) {
    return std::vector<sc::Act>{sc::Type(pg::Id_Distance_Count, "1"),
                                sc::Type_Cell(pg::Grid_Distances, 1, 1, "Pb"),
                                sc::Type_Cell(pg::Grid_Distances, 2, 1, at2),
                                sc::Choose_Cell(pg::Grid_Distances, 3, 1, 3),
                                sc::Type_Cell(pg::Grid_Distances, 6, 1, distance),
                                sc::Type_Cell(pg::Grid_Distances, 7, 1, "0.02")};
  };
  std::vector<sc::Act> acts = {sc::Choose(pg::Tab_Restraints, 3)};
  for (const sc::Act& a : row("O1", "2.5")) acts.push_back(a);
  acts.push_back(sc::Type(pg::Id_Restraint_Phase, "2"));
  for (const sc::Act& a : row("O3", "2.9")) acts.push_back(a);
  // Back on phase 1 its row is there; OK stores both phases.
  acts.push_back(sc::Type(pg::Id_Restraint_Phase, "1"));
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_Restraints();
  ASSERT_EQ(qd::Phase(1).Dis, 1);
  ASSERT_EQ(qd::Phase(2).Dis, 1);
  EXPECT_EQ(qd::Phase(1).Dist_Restraints[0].At2, "O1");
  EXPECT_FLOAT_EQ(qd::Phase(1).Dist_Restraints[0].Dist, 2.5f);
  EXPECT_EQ(qd::Phase(2).Dist_Restraints[0].At2, "O3");
  EXPECT_FLOAT_EQ(qd::Phase(2).Dist_Restraints[0].Dist, 2.9f);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// The parameter menu of PbSO4: the blank option, the zero and the six
// background coefficients, then X_Pb (parameter 8), Z_Pb, Biso_Pb, X_S.
constexpr int X_Pb = 9, Biso_Pb = 11;

TEST_F(Restraints_Dialog, LimitAndLinearRestraintAreSavedAndShownAgain) {
  Open();
  // The sigma of the linear restraint is refused until positive; its third
  // pair is disabled by its count of two.
  sc::Start({sc::Type(pg::Id_Limit_Count, "1"),
             sc::Choose_Cell(pg::Grid_Limits, 1, 1, X_Pb),
             sc::Type_Cell(pg::Grid_Limits, 2, 1, "0.1"),
             sc::Type_Cell(pg::Grid_Limits, 3, 1, "0.3"),
             sc::Type_Cell(pg::Grid_Limits, 4, 1, "0"),
             sc::Choose(pg::Tab_Restraints, 2),
             sc::Type(pg::Id_Linear_Count, "1"),
             sc::Type_Cell(pg::Grid_Linear, 1, 1, "sumxb"),
             sc::Type_Cell(pg::Grid_Linear, 2, 1, "2"),
             sc::Type_Cell(pg::Grid_Linear, 3, 1, "1.5"),
             sc::Type_Cell(pg::Grid_Linear, 4, 1, "0"),
             sc::Type_Cell(pg::Grid_Linear, 5, 1, "1"),
             sc::Choose_Cell(pg::Grid_Linear, 6, 1, X_Pb),
             sc::Type_Cell(pg::Grid_Linear, 7, 1, "-2"),
             sc::Choose_Cell(pg::Grid_Linear, 8, 1, Biso_Pb),
             sc::Type_Cell(pg::Grid_Linear, 9, 1, "5"),
             sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK),
             sc::Type_Cell(pg::Grid_Linear, 4, 1, "0.01"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Relation #1: the sigma must be positive"});
  EXPECT_NE(std::find(sc::Transcript().begin(), sc::Transcript().end(), "refused type cell 1427 9,1 \"5\""),
            sc::Transcript().end());
  auto check = [] {
    ASSERT_EQ(qd::Pcr.NRELL, 1);
    ASSERT_EQ(qd::Arr.ILI(1), 8);
    EXPECT_FLOAT_EQ(qd::Arr.VLIM1(8), 0.1f);
    EXPECT_FLOAT_EQ(qd::Arr.VLIM2(8), 0.3f);
    EXPECT_EQ(vdl::Trimmed(qd::Arr.NAMPAR(8), vdl::Trim::Trailing), "X_Pb_ph1");
    ASSERT_EQ(qd::Pcr.NLIN, 1);
    const qd::Lin_Restraint& l = qd::Pcr.Lin_Restraints[0];
    EXPECT_EQ(l.Restr_Name, "sumxb");
    ASSERT_EQ(l.Restr_Ncoef, 2);
    EXPECT_EQ(l.Restr_Par[0], 8);
    EXPECT_EQ(l.Restr_Par[1], 10);
    EXPECT_FLOAT_EQ(l.Restr_Coef[1], -2.0f);
    EXPECT_FLOAT_EQ(l.Restr_Value, 1.5f);
    EXPECT_FLOAT_EQ(l.Restr_Sigma, 0.01f);
  };
  check();
  // Saved, read again and shown, OK stores them as they were.
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "limited.pcr").string(), error)) << error;
  Open("limited.pcr");
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  check();
}

// A control file with more range limits than the grid's 50 rows: the grid
// shows the first 50, and OK keeps the others.
TEST_F(Restraints_Dialog, LimitsPastTheGridAreKept) {
  Open();
  qd::Pcr.NRELL = 52;
  for (int i = 1; i <= 52; ++i) {
    qd::Arr.ILI(i) = i <= 31 ? i : 1;
    if (i <= 31) qd::Arr.VLIM2(i) = static_cast<float>(i);
  }
  qd::Arr.ILI(51) = 30;
  qd::Arr.ILI(52) = 31;
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  ASSERT_EQ(qd::Pcr.NRELL, 52);
  EXPECT_EQ(qd::Arr.ILI(51), 30);
  EXPECT_EQ(qd::Arr.ILI(52), 31);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM2(31), 31.0f);
}

TEST_F(Restraints_Dialog, NewCountClearsTheVariablesAndOKChecksEveryRow) {
  Open();
  sc::Start({sc::Type(pg::Id_Limit_Count, "2"), sc::Choose_Cell(pg::Grid_Limits, 1, 1, X_Pb),
             sc::Choose_Cell(pg::Grid_Limits, 1, 2, Biso_Pb), sc::Type(pg::Id_Limit_Count, "3"),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Choose_Cell(pg::Grid_Limits, 1, 1, X_Pb), sc::Choose_Cell(pg::Grid_Limits, 1, 2, X_Pb),
             sc::Choose_Cell(pg::Grid_Limits, 1, 3, X_Pb), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Choose(pg::Tab_Restraints, 2),
             sc::Type(pg::Id_Linear_Count, "31"), sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Restraints();
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Relation #1: no variable chosen", "There are some fields undefined",
                                      "The control file holds at most 30 linear restraints"}));
  EXPECT_EQ(qd::Pcr.NRELL, 0);
  EXPECT_EQ(qd::Pcr.NLIN, 0);
}

}  // namespace
