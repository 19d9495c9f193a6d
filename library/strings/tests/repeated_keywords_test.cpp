// Keywords that may stand once found twice, in the whole file or in a part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/strings/repeated_keywords.hpp"

namespace {

namespace str = vdl::strings;

// A job of pattern and phase blocks: PATTERN_<n> and PHASE_<n> open them,
// TITLE and CELL may stand once in a block, ATOM any number of times.
const str::Once_Keywords Blocks = {
    [](const std::string& line) {
      const std::string word = line.substr(0, line.find(' '));
      return word == "ATOM" || word.empty() || word[0] == '!' ? std::string() : word;
    },
    [](const std::string& line) { return line.rfind("PATTERN_", 0) == 0 || line.rfind("PHASE_", 0) == 0; }};

TEST(Repeated_Keywords, AKeywordThatMayStandOnceIsNamedWithBothLines) {
  const struct {
    std::vector<std::string> lines;
    std::string said;
  } cases[] = {
      {{"PATTERN_1 1.0", "TITLE a", "PHASE_1 1.0", "TITLE b", "CELL 1 1 1", "ATOM a", "ATOM b"}, ""},
      {{"PATTERN_1 1.0", "PATTERN_1 1.0", "TITLE a"},
       " => j.vdf, line 2: PATTERN_1 stands twice (line 1 gives it already); it may stand once"},
      {{"PATTERN_1 1.0", "TITLE a", "! a remark", "TITLE b"},
       " => j.vdf, line 4: TITLE stands twice (line 2 gives it already); it may stand once"},
      {{"PHASE_1 1.0", "CELL 1 1 1", "PHASE_2 1.0", "CELL 2 2 2", "PHASE_1 1.0"},
       " => j.vdf, line 5: PHASE_1 stands twice (line 1 gives it already); it may stand once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[1]);
    EXPECT_EQ(str::Repeated_Keyword("j.vdf", c.lines, Blocks), c.said);
  }
  // One part, counted from a later line of the file.
  const str::Once_Keywords whole = {Blocks.key};
  EXPECT_EQ(
      str::Repeated_Keyword("j.vdf", std::vector<std::string>{"TITLE a", "PHASE_1", "TITLE b"}, whole, 5),
      " => j.vdf, line 7: TITLE stands twice (line 5 gives it already); it may stand once");
}

}  // namespace
