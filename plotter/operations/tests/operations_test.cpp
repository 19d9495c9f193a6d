// Deleting and sorting the profile list through their dialogs, scripted.
#include "plotter/operations/operations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
using namespace plotter;

// Runs the delete and sort dialogs from queued input and checks which profiles remain and in what
// order. Load fills the list from a row of temperatures, which then serve as the profiles'
// identities: Temperatures reads them back in list order, so one vector comparison shows both
// deletions and moves. Names p1, p2 and so on record the position at loading and travel with the
// profiles.
class Operations_Test : public operations::cases::Dialog_Test {
 protected:
  // Profiles told apart by their temperatures.
  static void Load(const std::vector<float>& temperatures) {
    auto& list = profiles::List();
    list.nperfiles = static_cast<int>(temperatures.size());
    // The vector counts from 0 and the list from 1, so temperatures[0] goes to slot 1 as p1.
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      list.profiles[i + 1].t_sample = temperatures[i];
      list.files[i + 1].file_name = "p" + std::to_string(i + 1);
    }
  }
  static std::vector<float> Temperatures() {
    std::vector<float> t;
    for (int i = 1; i <= profiles::List().nperfiles; ++i)
      t.push_back(profiles::List().profiles[static_cast<std::size_t>(i)].t_sample);
    return t;
  }
};

TEST_F(Operations_Test, TickedProfilesGoAfterTheConfirmation) {
  Load({1, 2, 3, 4, 5});
  // No keeps the dialog and its ticks; Yes deletes profiles 2 and 4.
  sc::Start({sc::Tick_Cell(engine::Delete_Grid, 2, 2), sc::Tick_Cell(engine::Delete_Grid, 2, 4), sc::Press(1),
             sc::Answer_Box(kit::Button::No), sc::Press(1), sc::Answer_Box(kit::Button::Yes)});
  operations::Delete_Profiles();
  sc::Stop();
  EXPECT_EQ(Temperatures(), (std::vector<float>{1, 3, 5}));
  // Each box overwrites the text, so the loop ends with the last question, the one answered Yes.
  std::string question;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) question = c.text;
  EXPECT_EQ(question, "The following profiles will be delete:\r\rp2\rp4\r\rAre you sure?");
  // Cancel deletes nothing; "Select all" and OK empty the list.
  sc::Start({sc::Tick_Cell(engine::Delete_Grid, 2, 1), sc::Press(2)});
  // The grid now has three rows, for the former profiles 1, 3 and 5; row 1 is ticked but the
  // dialog is left with 2.
  operations::Delete_Profiles();
  EXPECT_EQ(profiles::List().nperfiles, 3);
  sc::Start({sc::Press(1409), sc::Press(1), sc::Answer_Box(kit::Button::Yes)});
  operations::Delete_Profiles();
  sc::Stop();
  EXPECT_EQ(profiles::List().nperfiles, 0);
  EXPECT_TRUE(engine::In_Mode(engine::Mode_None));
}

TEST_F(Operations_Test, ApplySortsByTheShownColumnAndRenumbersIt) {
  Load({300, 10, 300, 5});
  sc::Start({sc::Tick(1022), sc::Tick(1229), sc::Press(1320), sc::Press(1)});
  operations::Sort_Profiles();
  EXPECT_EQ(Temperatures(), (std::vector<float>{5, 10, 300, 300}));
  // Profiles 1 and 3 both have 300; p1 stands in slot 3 because it came before p3 at loading.
  EXPECT_EQ(profiles::List().files[3].file_name, "p1");  // equal keys keep their order
  // The custom column edited to 3, 1, 2, 4: the former 2, 3, 1, 4.
  Load({1, 2, 3, 4});
  // Row 4 is not typed and keeps its 4. The keys 3, 1, 2, 4 belong to profiles 1 to 4, so profile
  // 2 with key 1 comes first, then 3, 1 and 4. Tick 1023 selects this column in place of the
  // temperature used above.
  sc::Start({sc::Type_Cell(engine::Sort_Grid, 4, 1, "3"), sc::Type_Cell(engine::Sort_Grid, 4, 2, "1"),
             sc::Type_Cell(engine::Sort_Grid, 4, 3, "2"), sc::Tick(1023), sc::Tick(1229), sc::Press(1320),
             sc::Press(1)});
  operations::Sort_Profiles();
  sc::Stop();
  EXPECT_EQ(Temperatures(), (std::vector<float>{2, 3, 1, 4}));
}

}  // namespace
