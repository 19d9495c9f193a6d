// The preferences dialog's shell and environment page, scripted.
#include "plotter/operations/preferences_dialog.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
namespace fs = std::filesystem;
using namespace plotter;

class Preferences_Dialog : public operations::cases::Folder_Dialog_Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.c_str(), 1);
    Folder_Dialog_Test::SetUp();
    en::Read_Startup_Directories();
    fs::current_path(home);
    en::Set_Default_Preferences();
  }
};

TEST_F(Preferences_Dialog, ThePageFollowsTheModeAndTheQuickView) {
  struct Case {
    const char* mode;
    bool prf, quick_view;
    int page;
  } cases[] = {{en::Mode_None, false, false, 118},      {en::Mode_Single, false, false, 111},
               {en::Mode_Multi, true, false, 117},      {en::Mode_Contour, false, false, 125},
               {en::Mode_3D, false, false, 112},        {en::Mode_3D, false, true, 113},
               {en::Mode_3D_Surface, false, false, 114}};
  for (const Case& c : cases) {
    en::State().plot_mode = c.mode;
    en::State().prf_mode = c.prf;
    en::State().qv_open = c.quick_view;
    EXPECT_EQ(operations::Preferences_Start_Page(), c.page) << c.mode;
  }
  en::State().qv_open = false;
}

TEST_F(Preferences_Dialog, TheEnvironmentPageAppliesItsTextsAndActsOnItsBoxesAtOnce) {
  auto& e = en::Preferences().environment;
  e.use_internal_editor = false;
  // A chosen editor and the internal-editor box stay after Exit; a typed
  // navigator only with Apply.
  sc::Start({sc::Press(1238), sc::Answer_File("/usr/bin/nano"), sc::Tick(1236), sc::Type(1234, "navigator-x"),
             sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(e.text_editor, "/usr/bin/nano");
  EXPECT_TRUE(e.use_internal_editor);
  EXPECT_EQ(e.web_navigator.find("navigator-x"), std::string::npos);
  sc::Start(
      {sc::Type(1234, "navigator-x"), sc::Type(1576, std::string(40, 'x')), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(e.web_navigator, "navigator-x");
  EXPECT_EQ(e.console_prefix, std::string(30, 'x'));  // held to its width
  // Load local without a file in the working folder says so; "Save local
  // pref." writes the settings folder's (as on Linux the global one), which
  // copied here then loads without a word.
  sc::Start({sc::Press(1393), sc::Answer_Box(kit::Button::OK), sc::Press(1321), sc::Press(2)});
  operations::Edit_Preferences();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().front(), "ERROR: Local preferences file not found");
  const fs::path saved = home / ".qds" / en::Config().preferences_file_name;
  ASSERT_TRUE(fs::exists(saved));
  fs::copy_file(saved, home / en::Config().preferences_file_name);
  e.web_navigator = "other";
  sc::Start({sc::Press(1393), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(e.web_navigator, "navigator-x");
}

// Tabs are chosen by their place: 4 "Graphic 3D Surf", 7 "QuickView PRF",
// 8 "Graph 2D contour".
TEST_F(Preferences_Dialog, TheContourPageTakesItsBandsColoursAndPaletteAtApply) {
  auto& c = en::Preferences().contour;
  c.granularity = 60;  // held at opening, even when the dialog is left
  c.bands = 20;
  const auto before = c.custom_colours;
  // Eight bands and Palette A, then Exit: the record keeps its bands.
  sc::Start({sc::Choose(1075, 8), sc::Choose(1442, 2), sc::Press(1506), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(c.granularity, 50);
  EXPECT_EQ(c.bands, 20);
  EXPECT_EQ(c.custom_colours, before);
  // The same with Apply, and a red background chosen; bands 9 ... 20 keep
  // their colours.
  sc::Start({sc::Choose(1075, 8), sc::Choose(1442, 2), sc::Press(1506), sc::Press(1277),
             sc::Answer_Colour(0xFF0000), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(c.bands, 8);
  EXPECT_EQ(c.background, graphics::Rgb(255, 0, 0));
  EXPECT_EQ(c.custom_colours[0], graphics::Rgb(255, 255, 192));
  EXPECT_EQ(c.custom_colours[7], graphics::Rgb(255, 0, 0));
  EXPECT_EQ(c.custom_colours[8], before[8]);
  // A cancelled chooser changes nothing; the surface's type and the quick
  // view's colours go through Apply too.
  auto& sf = en::Preferences().surface3d;
  sc::Start({sc::Choose(1075, 4), sc::Press(1065), sc::Answer_Colour(-1), sc::Choose(1222, 3),
             sc::Choose(1075, 7), sc::Press(1071), sc::Answer_Colour(0x00FF00), sc::Press(1), sc::Press(2)});
  const int background = sf.background;
  operations::Edit_Preferences();
  EXPECT_EQ(sf.background, background);
  EXPECT_EQ(sf.type, 3);
  EXPECT_EQ(en::Preferences().quick_view.background, graphics::Rgb(0, 255, 0));
}

}  // namespace
