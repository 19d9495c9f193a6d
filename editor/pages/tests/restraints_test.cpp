// The restraints dialog on PbSO4: a distance typed with a rotation and a
// translation, the checks of its cells, and a save read back.
#include <gtest/gtest.h>

#include <filesystem>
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
namespace fs = std::filesystem;
using Restraints_Dialog = editor::testing::Page_Test;

TEST_F(Restraints_Dialog, DistanceIsStoredOnlyWhenEveryCellReads) {
  Open();
  // A header of the rotation menu and a translation of two numbers are
  // refused in turn, nothing stored; then rotation 1 with "C" (option 3)
  // and the translation are taken. A 60th row is refused.
  sc::Start({sc::Type(pg::Id_Distance_Count, "60"), sc::Answer_Box(kit::Button::OK),
             sc::Type(pg::Id_Distance_Count, "1"), sc::Type_Cell(pg::Grid_Distances, 1, 1, "Pb"),
             sc::Type_Cell(pg::Grid_Distances, 2, 1, "O1"), sc::Choose_Cell(pg::Grid_Distances, 3, 1, 2),
             sc::Type_Cell(pg::Grid_Distances, 5, 1, "0.5 0"),
             sc::Type_Cell(pg::Grid_Distances, 6, 1, "2.75"), sc::Type_Cell(pg::Grid_Distances, 7, 1, "0.01"),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Choose_Cell(pg::Grid_Distances, 3, 1, 3), sc::Tick_Cell(pg::Grid_Distances, 4, 1),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK),
             sc::Type_Cell(pg::Grid_Distances, 5, 1, "0.5 0 0.25"), sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"A grid holds at most 50 rows", "Option no valid",
                                               "Three reals are expected"}));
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
  std::vector<sc::Act> acts = row("O1", "2.5");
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

}  // namespace
