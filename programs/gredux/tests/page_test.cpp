// The control file as gredux writes it: the keywords and twin-law items on
// its page are the ones its writer writes, both ways, and each is one that
// redux takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gredux/control/control.hpp"
#include "platform/records/testing/page_keywords.hpp"
#include "redux/reduction/control.hpp"
#include "redux/twin/twin.hpp"

namespace {

namespace gc = gredux::control;

const std::filesystem::path Page = std::filesystem::path(QS_SOURCE_DIR) / "docs/gredux.md";

// A keyword as redux knows it: its first five letters.
std::string Key(std::string_view word) { return std::string(word.substr(0, 5)); }

// The first words of the lines written for a control file that gives every
// keyword and item.
std::vector<std::string> Words_Written() {
  gc::Reset_Control_Data();
  gc::Red_File& s = gc::State;
  s.title = "t";
  s.reflection_file = "x.hkl";
  s.job_code = "x";
  s.cell_given = s.wave_given = s.trans_given = s.scale_given = s.stati = s.powder = true;
  s.space_group = "P 1";
  s.friedel = false;
  s.epsil_given = s.warn_given = s.kvec_given = s.domain = s.twin = true;
  s.ub_trf_given = s.ub_given = s.twin_spg_given = true;
  s.twin_spg = "P 1";
  s.n_domains = 1;
  s.rotations = {{0, 0, 1, 90}};
  std::vector<std::string> words;
  for (const std::string& line : gc::Red_File_Lines()) words.push_back(line.substr(0, line.find(' ')));
  return words;
}

}  // namespace

TEST(Gredux_Page, ShowsWhatItWritesAndReduxTakesIt) {
  std::vector<std::string_view> table(gc::Control_Keywords().begin(), gc::Control_Keywords().end());
  table.insert(table.end(), gc::Twin_Items().begin(), gc::Twin_Items().end());
  fixture::Expect_Page_Shows_Keywords(Page, "## The control file gredux writes", table);
  EXPECT_EQ(Words_Written(), std::vector<std::string>(table.begin(), table.end()));

  std::set<std::string> redux_keys, redux_items;
  for (const std::string_view w : redux::reduction::Control_File_Keywords()) redux_keys.insert(Key(w));
  for (const std::string_view w : redux::twin::Twin_Law_Items()) redux_items.insert(std::string(w));
  std::set<std::string> gredux_keys;
  for (const std::string_view w : gc::Control_Keywords()) {
    gredux_keys.insert(Key(w));
    EXPECT_TRUE(redux_keys.count(Key(w))) << "redux does not take " << w;
  }
  for (const std::string_view w : gc::Twin_Items())
    EXPECT_TRUE(redux_items.count(std::string(w))) << "redux does not take " << w;
  // And gredux knows every keyword redux takes: none is lost on a save.
  EXPECT_EQ(gredux_keys, redux_keys);
}
