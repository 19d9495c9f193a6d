// The merge of new profiles into the present x-space, and what making an
// x-space present sets.
#include "plotter/xspace/xspace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"

namespace {

using namespace plotter;

// Each test starts from a reset headless kit, an open main-menu window and a default plot state.
// The plot state and the kit are shared by the whole process, so an x-space, a title or a menu
// mark left by one test would otherwise decide the outcome of the next.
class Xspace_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&engine::Resources());
    // The window has to open with the main menu, because the tests read the marks and enabled
    // states of its items. An ASSERT is used so that a failure stops the test here.
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
    engine::State() = engine::Plot_State{};
  }
  void TearDown() override {
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
};

// A profile with nothing set but its scattering variable, which is enough for the merge rules that
// go by name alone.
profiles::Plot_Profile Of(const char* variable) {
  profiles::Plot_Profile p;
  p.x_variable = variable;
  return p;
}

// Goes through the merge table pair by pair. The messages are compared whole, so the carriage
// return, the capitals and a trailing blank count: the refusal of TOF in 2theta ends with a blank,
// that of 2theta in TOF does not.
TEST_F(Xspace_Test, NewProfilesJoinOrAreRefused) {
  struct Case {
    const char* present;
    const char* added;
    bool accepted;
    std::string message;
  } cases[] = {
      {"----", "2theta", true, "noerror"},
      {"----", "d-space", false, "Unknown scattering variable: d-space"},
      {"2theta", "2theta", true, "noerror"},
      {"2theta", "TOF", false,
       "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"TOF", "2theta", false,
       "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
      {"mono", "mono", false,
       "Present space: Integrated Intensity, file type Integrated Intensity,\r"
       "only one profile of type Integrated Intensity can be plotted at same time"},
      {"Lambda", "Lambda", true, "noerror"},
      {"Lambda", "Time", false,
       "Present Space: Lambda, file type General Abcisa \rIt is not possible to merge different x-spaces"},
      {"Lambda", "2theta", false,
       "Present space: Lambda, file in 2Theta,\rIt is not possible to merge different x-spaces"},
      {"q-space", "Energy", false,
       "Present Space: q-space, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
      {"banana", "2theta", false, "Spectrel in unknown X-space "},
  };
  for (const Case& c : cases) {
    // Written straight into the state for each case, since an accepted first profile replaces
    // "----" with its own variable and would change what the next case meets.
    engine::State().xspace = c.present;
    profiles::Plot_Profile p = Of(c.added);
    std::string message;
    // A default file record: the cases here are decided by the two names, and none reaches a
    // conversion that would need the file's name.
    profiles::Plot_Profile_File f;
    EXPECT_EQ(xspace::Check_Xspace_Merge(p, f, message), c.accepted) << c.present << " " << c.added;
    EXPECT_EQ(message, c.message) << c.present << " " << c.added;
  }
}

// Follows one state through several x-spaces in turn, so it also shows that each change takes back
// the menu marks of the one before.
TEST_F(Xspace_Test, PresentXspaceSetsTitlesAndMenu) {
  engine::State().xspace = "----";
  profiles::Plot_Profile p = Of("2theta");
  std::string message;
  profiles::Plot_Profile_File none;
  ASSERT_TRUE(xspace::Check_Xspace_Merge(p, none, message));
  EXPECT_EQ(engine::State().xspace, "2theta");
  EXPECT_EQ(engine::State().xtitle, "2theta (deg)");
  EXPECT_EQ(engine::State().ytitle, "Intensity (arb. units)");
  EXPECT_EQ(kit::WMenuGetState(40042, kit::Item_Checked), 1);
  // The two items are opposites: 2theta enables 40087 and leaves 40088 off, while TOF does the
  // reverse.
  EXPECT_EQ(kit::WMenuGetState(40087, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40088, kit::Item_Enabled), 0);

  // With prf set, the same x-space gets the thousandfold title; the call without it goes back to
  // plain G(R).
  xspace::Set_Present_Xspace("Distance", true);
  EXPECT_EQ(engine::State().ytitle, "G(R) x 1000");
  xspace::Set_Present_Xspace("Distance");
  EXPECT_EQ(engine::State().ytitle, "G(R)");
  // The mark set by 2theta is gone and 40017 is disabled, as Distance has neither a mark nor
  // enabled items in its row.
  EXPECT_EQ(kit::WMenuGetState(40042, kit::Item_Checked), 0);
  EXPECT_EQ(kit::WMenuGetState(40017, kit::Item_Enabled), 0);
  // Only the x legend is given, so the y title falls back to the default for Energy.
  xspace::Set_Present_Xspace("Energy", false, std::string("E (keV)"));
  EXPECT_EQ(engine::State().xtitle, "E (keV)");
  EXPECT_EQ(engine::State().ytitle, "F(Energy).");

  // Zero is the boundary: the constant must be greater than zero, so 0 is refused just as a
  // negative value is.
  p.instr_const[0] = 0;
  profiles::Plot_Profile_File f;
  f.file_name = "run.dat";
  EXPECT_FALSE(xspace::Check_Lambda_Positive(p, f, message));
  EXPECT_EQ(message, "lambda<=0 - Value incorrect for run.dat\rOperation cancelled.");
}

// A 2theta or time-of-flight profile joining a derived x-space is turned
// into it, its missing constant asked for once.
TEST_F(Xspace_Test, PatternsJoiningADerivedXspaceAreConverted) {
  namespace sc = kit::scripted;
  // Bragg's law, d = lambda / (2 sin(theta)), with theta half of 30 degrees: 1.5406 / 0.5176 is
  // about 2.976. The q-space case then expects 2 pi / d, about 2.111.
  const double d30 = 1.5406 / (2 * std::sin(15 * M_PI / 180));  // d of 30 degrees at 1.5406 A
  // The acts are what the user does in the constant's dialog: 1314 is its wavelength field, button
  // 2 cancels. An empty list stands for a constant that is already positive. In refused cases
  // x_after equals x, as the profile must stay unconverted.
  struct Case {
    const char* present;
    const char* variable;
    float x, constant;
    std::vector<sc::Act> acts;
    bool accepted;
    double x_after;
    std::string message;
  } cases[] = {
      {"d-space", "2theta", 30, 1.5406f, {}, true, d30, ""},
      {"q-space", "2theta", 30, 0, {sc::Type(1314, "1.5406"), sc::Press(1)}, true, 2 * M_PI / d30, ""},
      {"s-space", "TOF", 9600, 4800, {}, true, 0.5, ""},
      {"d-space", "2theta", 30, 0, {sc::Press(2)}, false, 30, "Load profile cancelled"},
      {"d-space",
       "TOF",
       9600,
       0,
       {sc::Press(1)},
       false,
       9600,
       "vtt1 <= 0 - Value incorrect for run.dat\rOperation cancelled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.present) + " " + c.variable);
    engine::State().xspace = c.present;
    profiles::Plot_Profile p = Of(c.variable);
    // Two points, so that a conversion that reverses the order can be told from one that gives
    // wrong values.
    p.x = {c.x, c.x + 1};
    p.y = {1, 2};
    p.n_points = 2;
    p.alloc_x = p.alloc_y = true;
    p.instr_const[0] = c.constant;
    profiles::Plot_Profile_File f;
    f.file_name = "run.dat";
    std::string message;
    // The script has to be in place before the merge, because the dialog is shown modally inside
    // that call.
    sc::Start(c.acts);
    EXPECT_EQ(xspace::Check_Xspace_Merge(p, f, message), c.accepted);
    // Acts left over would mean that the dialog did not open or closed too early.
    EXPECT_TRUE(sc::Script().empty());
    sc::Stop();
    // An empty text in the table means that the message is not compared; for an accepted
    // conversion the return value is what counts.
    if (!c.message.empty()) {
      EXPECT_EQ(message, c.message);
    }
    // The first point in the new space (the points may come reversed).
    const double nearest = std::min(std::fabs(p.x[0] - c.x_after), std::fabs(p.x[1] - c.x_after));
    // A relative tolerance, as the points are floats while the expected value is worked out in
    // double.
    EXPECT_LT(nearest, 1e-4 * c.x_after) << p.x[0] << " " << p.x[1];
  }
}

// One G(R) at one scale, whichever file comes first: a G(R) of 20.48
// joining the G(R) x 1000 of a PRF file is multiplied by 1000 (its
// variances by a million), a PRF file's joining a plot of G(R) divided by
// 1000; a profile of another x-space is left as it is.
TEST_F(Xspace_Test, APairDistributionJoinsThePlotOnItsScale) {
  // A two-point G(R) whose peak, calculated value and upper limit are all the same number, so one
  // factor can be checked on each of them. The sigma of 4 is a variance and must change by the
  // square of the factor.
  const auto gr = [](float top) {
    profiles::Plot_Profile p = Of("Distance");
    p.y = {0.0f, top};
    p.sigma = {1.0f, 4.0f};
    p.y_calc = {0.0f, top};
    p.y_max = top;
    return p;
  };
  std::string message;
  profiles::Plot_Profile prf = gr(20480.0f);
  EXPECT_TRUE(xspace::Take_Gr_Scale(prf, true));  // the plot's first: as it is
  // Sets the title to G(R) x 1000, which is where Take_Gr_Scale later reads the scale of the plot.
  xspace::Set_Present_Xspace("Distance", true);
  profiles::Plot_Profile xys = gr(20.48f);
  profiles::Plot_Profile_File data;
  // A kind other than PRF makes the merge take the values as plain G(R): 20.48 becomes 20480, and
  // the variance 4 becomes 4 x 1000 x 1000 = 4.0e6.
  data.kind = "DATA";
  ASSERT_TRUE(xspace::Check_Xspace_Merge(xys, data, message)) << message;
  EXPECT_FLOAT_EQ(xys.y[1], 20480.0f);
  EXPECT_FLOAT_EQ(xys.y_calc[1], 20480.0f);
  EXPECT_FLOAT_EQ(xys.y_max, 20480.0f);
  EXPECT_FLOAT_EQ(xys.sigma[1], 4.0e6f);
  EXPECT_EQ(engine::State().ytitle, "G(R) x 1000");

  // Empties the plot's x-space, so the next profile counts as the first and fixes the scale at
  // plain G(R).
  engine::State().xspace = "----";
  profiles::Plot_Profile first = gr(20.48f);
  ASSERT_TRUE(xspace::Check_Xspace_Merge(first, data, message)) << message;
  EXPECT_FLOAT_EQ(first.y[1], 20.48f);
  profiles::Plot_Profile later = gr(20480.0f);
  // The result is the scale of the plot, not of the profile handed in: true goes in, the values
  // are divided by 1000, and false comes back.
  EXPECT_FALSE(xspace::Take_Gr_Scale(later, true));
  EXPECT_FLOAT_EQ(later.y[1], 20.48f);
  EXPECT_FLOAT_EQ(later.y_max, 20.48f);

  profiles::Plot_Profile other = Of("2theta");
  other.y = {100.0f};
  // For another variable the flag is handed back as it came and the values are not touched.
  EXPECT_TRUE(xspace::Take_Gr_Scale(other, true));
  EXPECT_FLOAT_EQ(other.y[0], 100.0f);
}

}  // namespace
