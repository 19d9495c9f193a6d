// The preferences dialog's shell and environment page, scripted.
#include "plotter/operations/preferences_dialog.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "plotter/profiles/profiles.hpp"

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
  EXPECT_EQ(e.console_prefix, std::string(30, 'x'));  // held to its width, and the cut said
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes().front().find("The console prefix holds 40 characters: the preferences file keeps 30"),
            std::string::npos)
      << Boxes().front();
  // Load local without a file in the working folder says so; "Save local
  // pref." writes the settings folder's (as on Linux the global one), which
  // copied here then loads without a word.
  sc::Start({sc::Press(1393), sc::Answer_Box(kit::Button::OK), sc::Press(1321), sc::Press(2)});
  operations::Edit_Preferences();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes().back(), "ERROR: Local preferences file not found");
  const fs::path saved = home / ".qds" / en::Config().preferences_file_name;
  ASSERT_TRUE(fs::exists(saved));
  fs::copy_file(saved, home / en::Config().preferences_file_name);
  e.web_navigator = "other";
  sc::Start({sc::Press(1393), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_EQ(Boxes().size(), 2u);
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

bool Refused(const std::string& act) {
  const auto& t = sc::Transcript();
  return std::find(t.begin(), t.end(), "refused " + act) != t.end();
}

// Tab 5 "Profiles Data": five line styles and six markers offered until an
// All change offers them all; row 7 offers eight markers from the start.
TEST_F(Preferences_Dialog, TheProfilesPageOffersMoreEntriesAfterAnAllChange) {
  auto& styles = en::Preferences().profile_style;
  styles[0].marker_matches_line = true;
  sc::Start({sc::Choose(1075, 5), sc::Choose(1108, 6), sc::Choose(1213, 7), sc::Choose(1218, 7),
             sc::Choose(1189, 7), sc::Choose(1108, 6), sc::Press(1199), sc::Tick(1114, false),
             sc::Press(1199), sc::Answer_Colour(0x0000FF), sc::Type(1082, "9"), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_TRUE(Refused("choose 1108 6"));   // before the All change
  EXPECT_TRUE(Refused("choose 1213 7"));   // "custom5" in row 1
  EXPECT_FALSE(Refused("choose 1218 7"));  // ... and in row 7
  EXPECT_TRUE(Refused("press 1199"));      // the marker follows the line
  EXPECT_EQ(std::count(sc::Transcript().begin(), sc::Transcript().end(), "choose 1108 6"), 1);
  for (const auto& st : styles) EXPECT_EQ(st.line_style, 4);
  EXPECT_EQ(styles[6].marker_type, 7);
  EXPECT_FALSE(styles[0].marker_matches_line);
  EXPECT_EQ(styles[0].marker_colour, graphics::Rgb(0, 0, 255));
  EXPECT_EQ(styles[0].marker_size, 9);
  // "Same color" of the lines, then Exit: the record keeps its colours; the
  // All pitch "---" changes nothing and "-None-" disables every pitch.
  const auto before = styles;
  sc::Start({sc::Choose(1075, 5), sc::Press(1188), sc::Answer_Colour(0xFF0000), sc::Choose(1189, 2),
             sc::Choose(1109, 2), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_TRUE(Refused("choose 1109 2"));
  EXPECT_EQ(styles[3].line_colour, before[3].line_colour);
  sc::Start({sc::Choose(1075, 5), sc::Press(1188), sc::Answer_Colour(0xFF0000), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  for (std::size_t k = 0; k < styles.size(); ++k) {
    EXPECT_EQ(styles[k].line_colour, graphics::Rgb(255, 0, 0));
    EXPECT_EQ(styles[k].marker_colour, k == 0 ? before[0].marker_colour : graphics::Rgb(255, 0, 0));
  }
}

// Tab 2 "Graphic 2D", tab 6 "Profile PRF": the excluded regions follow the
// chosen foreground while "Match color with foreground" is ticked.
TEST_F(Preferences_Dialog, TheGraphAndPrfPagesTakeTheirFieldsAndColours) {
  auto& g = en::Preferences().graph2d;
  auto& prf = en::Preferences().prf;
  prf.excluded_matches_foreground = true;
  en::State().prf_mode = false;
  sc::Start({sc::Choose(1075, 2), sc::Type(1301, "Single one"), sc::Choose(1080, 3), sc::Choose(1091, 10),
             sc::Choose(1098, 1), sc::Type(1088, "20"), sc::Press(1060), sc::Answer_Colour(0xFF0000),
             sc::Choose(1075, 6), sc::Choose(1243, 3), sc::Tick(1397, false), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_TRUE(Refused("choose 1098 1"));  // the scale format stays disabled
  EXPECT_EQ(g.single_title, "Single one");
  EXPECT_EQ(g.title.position, 3);
  EXPECT_EQ(g.label_y.position, 10);
  EXPECT_EQ(g.title.size, 20);
  EXPECT_EQ(g.foreground, graphics::Rgb(255, 0, 0));
  EXPECT_EQ(prf.excluded_colour, graphics::Rgb(255, 0, 0));
  EXPECT_EQ(prf.ycalc.line_style, 2);
  EXPECT_FALSE(prf.hide_negative);
  // Cleared, the box frees the excluded regions' own colour.
  sc::Start({sc::Choose(1075, 6), sc::Press(1398), sc::Tick(1396, false), sc::Press(1398),
             sc::Answer_Colour(0x00FF00), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_TRUE(Refused("press 1398"));
  EXPECT_FALSE(prf.excluded_matches_foreground);
  EXPECT_EQ(prf.excluded_colour, graphics::Rgb(0, 255, 0));
  // A loaded MONO profile keeps the curves' styles fixed.
  auto& list = profiles::List();
  list.nperfiles = 1, list.profile_prf_active = 1;
  list.files[1].kind = "MONO", list.files[1].file_name = "mono.dat";
  en::State().prf_mode = true;
  sc::Start({sc::Choose(1075, 6), sc::Choose(1243, 2), sc::Choose(1244, 3), sc::Press(1), sc::Press(2)});
  operations::Edit_Preferences();
  EXPECT_TRUE(Refused("choose 1243 2"));
  EXPECT_EQ(prf.ycalc.marker_type, 3);
  list.profile_prf_active = 2;  // beyond the list: the plotter's state is broken
  sc::Start({sc::Press(2)});
  EXPECT_EXIT(operations::Edit_Preferences(), ::testing::ExitedWithCode(1), "");
  en::State().prf_mode = false;
  list.nperfiles = 0, list.profile_prf_active = 0;
}

}  // namespace
