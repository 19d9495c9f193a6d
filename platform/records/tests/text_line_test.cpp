// The keyword of a line of a keyword file, as the windows' saves and the
// programs' writers find it.
#include "platform/records/text_line.hpp"

#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
