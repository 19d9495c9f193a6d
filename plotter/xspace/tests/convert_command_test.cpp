// The conversion of the whole list from the X-space menu, with its grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/xspace/conversions.hpp"
#include "plotter/xspace/xspace.hpp"

namespace {

namespace sc = kit::scripted;
using namespace plotter;

// Runs the conversion of the whole list and the constant grids without a real screen, the dialogs
// being answered by scripts of typed values and button presses. A test fills the list with Load,
// starts a script, calls the command, stops the script and then reads the list, the message and
// the present space. The list and the state are shared by the whole program, so both ends of a
// test empty the list and reset the kit. Cases within one test delete the profiles before loading
// others where leftovers would matter.
class Convert_Command_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&engine::Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
    // A fresh state also drops the mixed_xspace flag a former test may have set.
    engine::State() = engine::Plot_State{};
    engine::Delete_All_Profiles();
  }
  void TearDown() override {
    sc::Stop();
    engine::Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  // Profiles at 2theta 20 and 40 with these wavelengths, in "2theta".
  static void Load(const std::vector<float>& lambdas, const char* space = "2theta") {
    profiles::Plot_Profile_List& list = profiles::List();
    for (std::size_t i = 0; i < lambdas.size(); ++i) {
      // Slot 0 is skipped, since the list counts its profiles from 1.
      profiles::Plot_Profile& p = list.profiles[i + 1];
      p.x_variable = space;
      p.n_points = 2;
      p.x = {20, 40};
      p.y = {1, 2};
      p.instr_const[0] = lambdas[i];
      list.files[i + 1].file_name = "scan" + std::to_string(i + 1) + ".dat";
    }
    list.nperfiles = static_cast<int>(lambdas.size());
    xspace::Set_Present_Xspace(space);
  }
  // The profile counts from 1 and the point from 0: X(2, 1) is the second point of the second
  // profile.
  static float X(int i, int point) {
    return profiles::List().profiles[static_cast<std::size_t>(i)].x[static_cast<std::size_t>(point)];
  }
};

TEST_F(Convert_Command_Test, MissingWavelengthsAreAskedInTheGrid) {
  std::string message;
  // All known: no grid.
  Load({1.5406f, 2.0f});
  // The script is empty because no grid should open when both wavelengths are positive.
  sc::Start({});
  ASSERT_TRUE(xspace::Convert_Xspace("d-space", message)) << message;
  sc::Stop();
  EXPECT_EQ(engine::State().xspace, "d-space");
  // The conversion reverses the points, so the angle of 20 now stands at index 1: 1.5406 / (2 sin
  // 10) = 4.436.
  EXPECT_NEAR(X(1, 1), 1.5406f / (2 * std::sin(10 * M_PI / 180)), 1e-5);
  EXPECT_NEAR(X(2, 1), 2.0f / (2 * std::sin(10 * M_PI / 180)), 1e-5);

  // "Set all" fills the second column of both rows; OK converts both.
  Load({1.5406f, 0});
  sc::Start({sc::Type(1327, "1.5406"), sc::Press(1328), sc::Press(1)});
  ASSERT_TRUE(xspace::Convert_Xspace("d-space", message)) << message;
  sc::Stop();
  EXPECT_FLOAT_EQ(profiles::List().profiles[2].instr_const[0], 1.5406f);
  // Both profiles now have the same wavelength and the same angles, so their d must agree.
  EXPECT_FLOAT_EQ(X(1, 0), X(2, 0));

  // The first two scripts press OK with a wavelength still at zero, and the message names that
  // file alone. The third types a valid value but cancels, so it must not be stored.
  struct Case {
    std::vector<sc::Act> script;
    std::vector<float> lambdas;
    std::string message;
  } refused[] = {
      {{sc::Press(1)}, {1.5406f, 0}, "Invalid value of wavelength found in:\rscan2.dat\r"},
      {{sc::Press(1)}, {0, 1.5f, 1.5f}, "Invalid value of wavelength found in:\rscan1.dat\r"},
      {{sc::Type_Cell(1305, 2, 1, "1.2"), sc::Press(2)}, {0, 1.5f}, "Conversion of xspace cancelled"},
  };
  for (const Case& c : refused) {
    engine::Delete_All_Profiles();
    Load(c.lambdas);
    sc::Start(c.script);
    EXPECT_FALSE(xspace::Convert_Xspace("q-space", message));
    sc::Stop();
    EXPECT_EQ(message, c.message);
    // A refusal leaves the space, the points and the first wavelength as loaded.
    EXPECT_EQ(engine::State().xspace, "2theta");
    EXPECT_EQ(X(1, 0), 20);
    EXPECT_EQ(profiles::List().profiles[1].instr_const[0], c.lambdas[0]);
  }
}

TEST_F(Convert_Command_Test, ImpossibleConversionsAreRefused) {
  // Each row meets a different refusal of Convert_Xspace, except that "mono" appears twice because
  // its wording depends on the target.
  struct Case {
    const char* present;
    const char* target;
    bool mixed;
    std::string message;
  } cases[] = {
      {"d-space", "d-space", false, "Same xspace..."},
      {"2theta", "TOF", false, "Fault in Spectrel: Impossible to convert 2theta -> TOF"},
      {"TOF", "2theta", false, "Fault in Spectrel: Impossible to convert TOF -> 2theta"},
      {"mono", "s-space", false, "Conversion not posible"},
      {"mono", "d-space", false, "Conversion not possible"},
      {"d-space", "2theta", true,
       "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin."},
      {"d-space", "energy", false, "Unknown Xspace target"},
  };
  for (const Case& c : cases) {
    engine::Delete_All_Profiles();
    Load({1.5f}, c.present);
    // Set after Load, so that the flag holds when the conversion is called.
    engine::State().mixed_xspace = c.mixed;
    std::string message;
    EXPECT_FALSE(xspace::Convert_Xspace(c.target, message)) << c.target;
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(engine::State().xspace, c.present);
    EXPECT_EQ(X(1, 0), 20);
  }
  // Q to s divides by 2 pi and keeps the order; back to 2theta through d.
  engine::Delete_All_Profiles();
  // The 0.1 is the wavelength, which the return to 2theta needs later; the points at 20 and 40 are
  // read as Q.
  Load({0.1f}, "q-space");
  std::string message;
  ASSERT_TRUE(xspace::Convert_Xspace("s-space", message));
  EXPECT_EQ(engine::State().xspace, "s-space");
  EXPECT_FLOAT_EQ(X(1, 0), static_cast<float>(20 / 6.283185307179586));
  ASSERT_TRUE(xspace::Convert_Xspace("2theta", message));
  // Q = 20 means d = 0.314, hence a sine of 0.159 and an angle of about 18.3. The way through d
  // reverses twice, so the point is at index 0 again.
  EXPECT_NEAR(X(1, 0), 2 * std::asin(0.1 * 20 / 6.283185307179586 / 2) * 180 / M_PI, 1e-4);
}

TEST_F(Convert_Command_Test, TheMenuGridsStoreOnlyOnOk) {
  Load({1.5f, 1.6f}, "TOF");
  // "Set all" fills the cells, but button 2 cancels, so the second profile keeps its 1.6.
  sc::Start({sc::Type(1306, "7000"), sc::Type(1307, "-2.5"), sc::Press(1328), sc::Press(2)});
  EXPECT_FALSE(xspace::Change_Dtt1_Dtt2());
  sc::Stop();
  EXPECT_EQ(profiles::List().profiles[2].instr_const[0], 1.6f);
  sc::Start({sc::Type(1306, "7000"), sc::Type(1307, "-2.5"), sc::Press(1328), sc::Press(1)});
  EXPECT_TRUE(xspace::Change_Dtt1_Dtt2());
  sc::Stop();
  for (int i : {1, 2}) {
    EXPECT_EQ(profiles::List().profiles[static_cast<std::size_t>(i)].instr_const[0], 7000);
    EXPECT_EQ(profiles::List().profiles[static_cast<std::size_t>(i)].instr_const[1], -2.5f);
  }
  // The cell is given by column, then row. A zero is stored here, because the menu form does not
  // ask for a positive constant.
  sc::Start({sc::Type_Cell(1305, 2, 2, "0"), sc::Press(1)});
  EXPECT_TRUE(xspace::Change_Wavelength());
  sc::Stop();
  EXPECT_EQ(profiles::List().profiles[2].instr_const[0], 0);
}

}  // namespace
