// HKL Gen: its parameter dialog answered by scripts, the generation over
// the plot window and the sliders of the tool.
#include "plotter/hklgen/hklgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/scripted.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
using namespace plotter;

class HklGen_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.opened);
    hklgen::State() = hklgen::HklGen_State{};
  }
  void TearDown() override {
    if (en::State().hklgen_open) kit::WDialogUnload(en::Dialog_Hkl_Gen);
    en::State().hklgen_open = false;
  }
  en::cases::Window_Session window_;
  // Profile 1: a flat 100 over 10 ... 70 degrees at 1.5406 A.
  static void Load() {
    auto& list = profiles::List();
    list.nperfiles = 1;
    profiles::Plot_Profile& p = list.profiles[1];
    p.x_variable = "2theta";
    p.instr_const[0] = 1.5406f;
    for (int i = 0; i <= 600; ++i) {
      p.x.push_back(10 + 0.1f * static_cast<float>(i));
      p.y.push_back(100);
    }
    p.n_points = static_cast<std::int32_t>(p.x.size());
    en::State().xspace = "2theta";
    en::State().plot_xmin = 10, en::State().plot_xmax = 70;
  }
  static void Event(int type, int field) {
    hklgen::Ihand_HklGen(kit::Message{type, field, field, 0, 0, en::Dialog_Hkl_Gen, 0});
  }
  static bool Box(const std::string& text) {
    const auto& t = sc::Transcript();
    return std::any_of(t.begin(), t.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

TEST_F(HklGen_Test, TheParametersAreRefusedWithTheirReason) {
  std::string message;
  EXPECT_FALSE(hklgen::Read_HklGen_Parameters(message));  // nothing loaded: x-space "----"
  EXPECT_EQ(message, "xspace not permitted for this operation");
  Load();
  struct Case {
    const char* symbol;
    const char* wavelength;
    const char* reason;
  } cases[] = {{"F m -3 m", "0", "Bad wavelength"},
               {"F m -3 m", "1,54", "\"Wavelength\" holds '1,54', which is not a number"},
               {"F m -3 m", "nan", "\"Wavelength\" holds 'nan', which is not a number"},
               {"", "1.54", "Empty SPGR field"},
               {"Q z 9", "1.54", "Bad SPGR, unknow CrystalSys"}};
  for (const Case& c : cases) {
    sc::Start({sc::Type(1424, c.symbol), sc::Type(1421, c.wavelength), sc::Press(1)});
    EXPECT_FALSE(hklgen::Read_HklGen_Parameters(message));
    EXPECT_EQ(message, c.reason) << c.symbol;
  }
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(hklgen::Read_HklGen_Parameters(message));
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(hklgen::State().spgr_symbol, "P b m n");  // untouched by the failures
  // The menu command shows a failure and leaves the tool closed.
  en::State().xspace = "----";
  sc::Start({sc::Answer_Box(kit::Button::OK)});
  hklgen::Open_HklGen();
  EXPECT_FALSE(en::State().hklgen_open);
  EXPECT_TRUE(Box("Error Message"));
}

TEST_F(HklGen_Test, ACubicCellGeneratesItsReflectionsAndItsSlidersMoveTogether) {
  Load();
  sc::Start({sc::Type(1424, "F m -3 m"), sc::Type(1421, "1.5406"), sc::Press(1)});
  hklgen::Open_HklGen();
  ASSERT_TRUE(en::State().hklgen_open);
  hklgen::HklGen_State& st = hklgen::State();
  EXPECT_EQ(st.crystal_system, "Cubic");
  EXPECT_EQ(en::State().calc_mode, en::Calc_Hkl_Gen);
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  kit::WDialogPutReal(1423, 4.0);
  Event(kit::Push_Button, 1437);
  const auto& list = en::State().generated_reflections;
  ASSERT_FALSE(list.empty());
  // (1 1 1) of a = 4 A first, at 2 asin(1.5406 sqrt(3) / 8).
  EXPECT_EQ(hklgen::Labels().front(), " 1 1 1");
  EXPECT_NEAR(list.front()[0], 2 * std::asin(1.5406 * std::sqrt(3.0) / 8) * 180 / M_PI, 1e-3);
  EXPECT_FLOAT_EQ(list.front()[1], 100);
  for (std::size_t k = 1; k < list.size(); ++k) EXPECT_GT(list[k][0], list[k - 1][0]);
  // +40 on the coarse a slider: 1.2 a, copied into b and c with their sliders.
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  kit::WDialogPutInteger(1426, 40);
  Event(kit::Field_Changed, 1426);
  EXPECT_FLOAT_EQ(st.cell[0], 4.8f);
  EXPECT_FLOAT_EQ(st.cell[1], 4.8f);
  EXPECT_FLOAT_EQ(st.cell[2], 4.8f);
  int slider = 0;
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  kit::WDialogGetInteger(1430, slider);
  EXPECT_EQ(slider, 40);
  // The gamma "Fine" box changes only gamma's divisor and labels.
  kit::WDialogPutCheckBox(1512, true);
  Event(kit::Field_Changed, 1512);
  EXPECT_FLOAT_EQ(st.slider_divisor[5], 2000.0f);
  EXPECT_FLOAT_EQ(st.slider_divisor[0], 200.0f);
  std::string label;
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  kit::WDialogGetString(1517, label);
  EXPECT_EQ(label, "-5%");
  // Close: back to the single plot.
  Event(kit::Push_Button, 2);
  EXPECT_FALSE(en::State().hklgen_open);
  EXPECT_TRUE(en::In_Mode(en::Mode_Single));
}

TEST_F(HklGen_Test, TheWindowLimitsAreChecked) {
  Load();
  std::string message;
  en::State().plot_xmin = 0, en::State().plot_xmax = 40;  // smin held at 0.0002, smax about 0.222
  EXPECT_FALSE(hklgen::Gen_HklGen_Refl(message));
  EXPECT_EQ(message, "Error liminf*limsup < 0.0001");
  en::State().xspace = "d-space";
  en::State().plot_xmin = 0, en::State().plot_xmax = 0;
  EXPECT_FALSE(hklgen::Gen_HklGen_Refl(message));
  EXPECT_EQ(message, "Bad window limits");
  // No reflection in range is a success with an empty list.
  en::State().xspace = "s-space";
  en::State().plot_xmin = 0.04f, en::State().plot_xmax = 0.1f;  // d from 10 to 25 A
  EXPECT_TRUE(hklgen::Gen_HklGen_Refl(message));
  EXPECT_TRUE(en::State().generated_reflections.empty());
}

}  // namespace
