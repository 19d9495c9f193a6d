// The instrument of a numbered run file, from its path or chosen.
#include "plotter/files/instruments.hpp"
#include "plotter/files/gui/gui.hpp"

#include <gtest/gtest.h>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"

namespace {

namespace sc = kit::scripted;
using namespace plotter;

// The keyword is the path part right after "data" or a three-digit cycle, cut to four characters,
// so PWKAB gives PWKA. In the first row "data" comes before the cycle 083 and decides: PWL, not
// 0123.
TEST(Instruments, ThePathNamesTheInstrumentBelowDataOrACycle) {
  // The separator is shared configuration, set here because the rows are written with slashes.
  engine::Config().path_separator = '/';
  struct Case {
    const char* path;
    const char* keyword;
  } cases[] = {
      {"/archive/data/PWL/083/012345", "PWL"},
      {"/archive/083/PWKAB/012345", "PWKA"},
      {"/home/data-1/SXN/run", "SXN"},
      {"/home/data-12/SXN/run", "SXN"},   // six characters count
      {"/scans/data/PWP012345", "PWP0"},  // the file right below "data"
      {"/scans/Data/PWL/1", ""},          // case-sensitive
      {"/scans/000/PWL/1", ""},           // cycle 0 is none
      {"/scans/1234/PWL/1", ""},
      {"/scans/runs/data", ""},  // nothing after it
      {"/scans/runs/PWL", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(files::Instrument_From_Path(c.path), c.keyword) << c.path;
}

// Groups and types count from 1. Entries are padded with blanks to one width per list, as "PWL  "
// shows for width 5, while the keyword returned by the dialog has none. Group 4 has an empty
// second list, so its width is not checked.
TEST(Instruments, TheListsHoldTheirCountsAndWidths) {
  struct Case {
    int group, type;
    std::size_t count, width;
  } cases[] = {{1, 1, 6, 5}, {1, 2, 9, 13}, {2, 1, 4, 8}, {2, 2, 3, 9},
               {3, 1, 5, 5}, {3, 2, 5, 6},  {4, 1, 6, 6}, {4, 2, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<std::string> list = files::Instrument_List(c.group, c.type);
    ASSERT_EQ(list.size(), c.count) << c.group << c.type;
    for (const std::string& e : list) EXPECT_EQ(e.size(), c.width);
  }
  const std::size_t widths[] = {30, 37, 28, 24};
  for (int g = 1; g <= 4; ++g) EXPECT_EQ(files::Instrument_Types(g)[0].size(), widths[g - 1]);
  EXPECT_EQ(files::Instrument_List(1, 1)[1], "PWL  ");

  // The dialogs need the resources and an open window first; both are given up again at the end,
  // the resources before the reset.
  kit::headless::Reset();
  kit::Use_Resources(&engine::Resources());
  ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
  struct Choice {
    std::vector<sc::Act> script;
    std::string keyword;
  } choices[] = {
      {{sc::Choose(1644, 4), sc::Press(1)}, "PWN"},
      {{sc::Choose(1643, 2), sc::Choose(1644, 9), sc::Press(1)}, "SXK-"},  // cut to four
      {{sc::Choose(1642, 4), sc::Choose(1643, 2), sc::Choose(1644, 2), sc::Press(1)}, "TAS2"},
      {{sc::Choose(1644, 2), sc::Press(2)}, ""},
  };
  // Each script runs one dialog and is stopped before the next begins. The last row picks entry 2,
  // which is PWL in the first list, but leaves by button 2, so the selection is dropped and the
  // keyword is empty.
  for (const Choice& c : choices) {
    sc::Start(c.script);
    EXPECT_EQ(files::gui::Select_KLX_Instrument(), c.keyword);
    sc::Stop();
  }
  kit::Use_Resources(nullptr);
  kit::headless::Reset();
}

}  // namespace
