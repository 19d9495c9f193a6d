// The excluded regions through their dialogs, scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/operations.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
using namespace plotter;
using operations::Tree_Node;

// Adds and deletes excluded regions through the insertion and administration dialogs, with input
// queued beforehand, and checks the stored bounds, counts and message boxes. Each test begins with
// three named profiles in a list the shared set-up has emptied. Steps within a test build on one
// another: regions added by an earlier script or a direct call are what the later ones fill up,
// skip or delete, so moving a step changes the expected counts.
class Regions_Test : public operations::cases::Dialog_Test {
 protected:
  void SetUp() override {
    Dialog_Test::SetUp();
    auto& list = profiles::List();
    list.nperfiles = 3;
    for (int i = 1; i <= 3; ++i) list.files[static_cast<std::size_t>(i)].file_name = "p" + std::to_string(i);
  }
  // Profiles count from 1 but the regions inside one count from 0: the first region of profile 3
  // is F(3).excl_low[0].
  static const profiles::Plot_Profile_File& F(int i) {
    return profiles::List().files[static_cast<std::size_t>(i)];
  }
};

TEST_F(Regions_Test, TheInsertionDialogChecksItsBoundsAndItsTicks) {
  struct Case {
    float x1, x2;
    std::vector<sc::Act> acts;
    bool done;
    const char* message;
  } cases[] = {
      // A right-to-left band opens as 40 ... 45; profiles 1 and 3 ticked.
      {45,
       40,
       {sc::Tick_Cell(en::Excluded_Grid, 3, 1), sc::Tick_Cell(en::Excluded_Grid, 3, 3), sc::Press(1)},
       true,
       ""},
      {0,
       0,
       {sc::Type(en::Excluded_From, "7"), sc::Type(en::Excluded_To, "7"), sc::Press(1333), sc::Press(1)},
       false,
       "ERROR: minimal X value >= maximal X value"},
      {10, 20, {sc::Press(1)}, false, "ERROR: No profile selected to add excluded region"},
      {10,
       20,
       {sc::Type(en::Excluded_From, "7,5"), sc::Press(1333), sc::Press(1)},
       false,
       "\"New excluded region:  from\" holds '7,5', which is not a number"},
      {10, 20, {sc::Press(1332), sc::Press(2)}, false, "Cancelled"},
  };
  // The cases run on one list without a reset. Only the first succeeds, so the counts after the
  // loop also show that the refused and cancelled ones stored nothing. Equal bounds, 7 and 7, are
  // refused like reversed ones.
  for (const Case& c : cases) {
    sc::Start(c.acts);
    std::string message;
    EXPECT_EQ(operations::Insert_Excluded_Region(c.x1, c.x2, message), c.done) << c.message;
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(F(1).nexcl, 1);
  EXPECT_EQ(F(2).nexcl, 0);
  EXPECT_EQ(F(3).nexcl, 1);
  EXPECT_FLOAT_EQ(F(3).excl_low[0], 40);
  EXPECT_FLOAT_EQ(F(3).excl_high[0], 45);
  // A full profile is reported and skipped; the other ticked one gets it.
  for (int k = 1; k < profiles::Max_Excluded; ++k) operations::Add_Excluded_Region(1, k, k + 0.5f);
  // The first case left one region here and the loop adds 99, for k from 1 to 99, which reaches
  // the limit of 100.
  ASSERT_EQ(F(1).nexcl, 100);
  EXPECT_FALSE(operations::Add_Excluded_Region(1, 1, 2));
  sc::Start({sc::Press(1332), sc::Press(1)});
  std::string message;
  // The result is true although profile 1 was skipped, since profiles 2 and 3 took the region.
  EXPECT_TRUE(operations::Insert_Excluded_Region(50, 60, message));
  EXPECT_EQ(Boxes().back(), "Profile No     1 has too many Excluded Regions");
  EXPECT_EQ(F(1).nexcl, 100);
  EXPECT_EQ(F(2).nexcl, 1);
  EXPECT_EQ(F(3).nexcl, 2);
}

TEST_F(Regions_Test, TheTreeNumbersItemsSoThatTheHundredthRegionDeletesItself) {
  for (float lo : {1.0f, 2.0f, 3.0f}) operations::Add_Excluded_Region(2, lo, lo + 0.5f);
  // A region's item number is its profile times Tree_Node plus its place, and the profile's own
  // node has place 0. With a step of 100, region 100 of profile 1 would be 200, the node of
  // profile 2, and deleting it would clear that profile. Filling profile 1 to the limit tests
  // this.
  for (int k = 1; k <= profiles::Max_Excluded; ++k) operations::Add_Excluded_Region(1, k, k + 0.25f);
  // Region 2 of profile 2 deleted (after a refused confirmation), then the
  // 100th region of profile 1: profile 2 keeps its regions.
  sc::Start({sc::Choose(en::Excluded_Tree, 2 * Tree_Node + 2), sc::Press(1322),
             sc::Answer_Box(kit::Button::Cancel), sc::Press(1322), sc::Answer_Box(kit::Button::OK),
             sc::Choose(en::Excluded_Tree, 1 * Tree_Node + 100), sc::Press(1322),
             sc::Answer_Box(kit::Button::OK), sc::Choose(en::Excluded_Tree, 3 * Tree_Node + 1),
             sc::Press(1322),  // "No excluded regions"
             sc::Press(1)});
  operations::Admin_Excluded_Regions();
  EXPECT_EQ(F(2).nexcl, 2);
  EXPECT_FLOAT_EQ(F(2).excl_low[0], 1);
  // The regions after a deleted one move down: with 2 gone, the one starting at 3 takes index 1.
  EXPECT_FLOAT_EQ(F(2).excl_low[1], 3);
  EXPECT_EQ(F(1).nexcl, 99);
  // Region k starts at k, so a last start of 99 shows that the hundredth was the one removed.
  EXPECT_FLOAT_EQ(F(1).excl_low[98], 99);
  const std::vector<std::string> boxes = Boxes();
  // One cancelled and two accepted questions make three; pressing delete on the placeholder item
  // of the empty profile 3 asks nothing.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Do you want to delete the excluded region\rNo   2 of profile: p2 ?");
  EXPECT_EQ(boxes[2], "Do you want to delete the excluded region\rNo 100 of profile: p1 ?");
  // The tree as listed: two region items under profile 2.
  kit::WDialogLoad(en::Dialog_Admin_Excluded);
  // Called outside Admin_Excluded_Regions, the listing needs the dialog loaded first, as its tree
  // is what gets filled and queried.
  operations::List_Excluded_Regions();
  int item = 0;
  kit::WDialogTreeSelect(en::Excluded_Tree, 2 * Tree_Node + 2);
  kit::WDialogGetTree(en::Excluded_Tree, item);
  EXPECT_EQ(item, 2 * Tree_Node + 2);
  EXPECT_EQ(kit::WInfoError(), 0);
  // Profile 2 has two regions left, so a third item does not exist and selecting it must raise an
  // error.
  kit::WDialogTreeSelect(en::Excluded_Tree, 2 * Tree_Node + 3);
  EXPECT_NE(kit::WInfoError(), 0);
  kit::WDialogUnload(en::Dialog_Admin_Excluded);
  // A profile node clears its profile; Delete all clears every one.
  sc::Start({sc::Choose(en::Excluded_Tree, 2 * Tree_Node), sc::Press(1322), sc::Answer_Box(kit::Button::OK),
             sc::Press(1)});
  operations::Admin_Excluded_Regions();
  EXPECT_EQ(F(2).nexcl, 0);
  EXPECT_EQ(F(1).nexcl, 99);
  sc::Start({sc::Press(1323), sc::Answer_Box(kit::Button::OK), sc::Press(1)});
  operations::Admin_Excluded_Regions();
  EXPECT_EQ(F(1).nexcl, 0);
  // Delete all resets the stored bounds too, not just the count: this one held 1.25.
  EXPECT_FLOAT_EQ(F(1).excl_high[0], 0);
}

}  // namespace
