// The keyword of a line of a keyword file, as the windows' saves and the
// programs' writers find it, and the lines of a whole text whatever its
// line ends.
#include "platform/records/text_line.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(Text_Line, TheKeywordIsTheFirstWordOfTheLineAndNoneOfAComment) {
  struct Case {
    std::string_view line, keyword;
  };
  for (const Case& c : {Case{"TITLE thpp", "TITLE"}, Case{"   Title  x", "Title"},
                        Case{"\tCELL\t1 2 3", "CELL"}, Case{"SPGR P n m a\r", "SPGR"},
                        Case{"REFLIST\r", "REFLIST"}, Case{"LastDirectory=/x", "LastDirectory=/x"},
                        Case{"! a comment", ""}, Case{"  # another", ""}, Case{"", ""}, Case{"   \r", ""}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(records::Line_Keyword(c.line), c.keyword);
  }
  // A byte-order mark is the file's: Text_Line takes it off the first line.
  EXPECT_EQ(records::Line_Keyword(records::Text_Line("\xEF\xBB\xBFTITLE thpp\r", true)), "TITLE");
}

// The lines of a whole text, whatever its line ends, as the records part
// them; the count of their ends numbers the line after them.
TEST(Text_Line, ATextIsPartedAtEveryKindOfLineEnd) {
  using V = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    V lines;
    std::size_t ends;
  };
  for (const Case& c : {Case{"", V{}, 0}, Case{"a", V{"a"}, 0}, Case{"a\nb\n", V{"a", "b"}, 2},
                        Case{"a\r\nb", V{"a", "b"}, 1}, Case{"a\rb\r", V{"a", "b"}, 2},
                        Case{"a\r\r\nb\n\rc", V{"a", "", "b", "", "c"}, 4}, Case{"\r", V{""}, 1}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(records::Text_Lines(c.text), c.lines);
    EXPECT_EQ(records::Line_Ends(c.text), c.ends);
    EXPECT_EQ(records::Has_Lone_Carriage_Return(c.text),
              c.text.find('\r') != std::string_view::npos && c.text != "a\r\nb");
  }
}

}  // namespace
