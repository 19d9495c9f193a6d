// The end of a list of records read one a line against a record written
// wrongly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/strings/list_lines.hpp"

namespace {

namespace str = vdl::strings;

TEST(List_Lines, ARecordWrittenWronglyIsNoEndOfTheList) {
  const auto reads = [](const std::string& line) {
    float x[3];
    return str::Read_Line_Values(line, {x[0], x[1], x[2]}).status == records::Ok;
  };
  const struct {
    std::vector<std::string> lines;
    std::size_t at;
    std::string said;  // "" when the line ends the list
  } cases[] = {
      // A blank line after the last record ends the list; one before
      // more records is refused, never the list's end.
      {{"1 2 3", "", ""}, 1, ""},
      {{"1 2 3", "", "end of the data"}, 1, ""},
      {{"1 2 3", "", "  "}, 1, ""},
      {{"1 2 3", "", "4 5 6"},
       1,
       " => f.dat, line 2: a blank line stands before the point of line 3; a blank line only ends a list"},
      {{"", "  \t", "4 5 6"}, 0, " => f.dat, line 1: a blank line stands before the point of line 3"},
      {{"1 2 3", "end of the data"}, 1, ""},  // closing text
      {{"1 2 3", "# 2 3", "4 5 6"}, 1, " => f.dat, line 2: field 1 of the point, '#', is not a number"},
      {{"1 2 3", "4 abc 6"}, 1, " => f.dat, line 2: field 2 of the point, 'abc', is not a number"},
      {{"1 2 3", "4 5,5 6"}, 1, " => f.dat, line 2: the point holds a decimal comma"},
      // Numbers but its first word: a point written wrongly, even the last.
      {{"1 2 3", "nan 5 6"}, 1, " => f.dat, line 2: field 1 of the point, 'nan', is not a number"},
      {{"1 2 3", "end of data 6"}, 1, ""},
      {{"1 2 3", "nan 5 6", "7 8 9"}, 1, " => f.dat, line 2: field 1 of the point, 'nan', is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[c.at]);
    float x[3];
    const str::Values_Read r = str::Read_Line_Values(c.lines[c.at], {x[0], x[1], x[2]});
    const std::string said = str::List_Line_Refusal("f.dat", c.lines, c.at, &r, "the point", reads);
    if (c.said.empty())
      EXPECT_EQ(said, "");
    else
      EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
  }
}

// Fixed columns read a blank line as zeros: the blank lines after the last
// record are still no records after it.
TEST(List_Lines, TrailingBlankLinesEndAListOfFixedColumns) {
  const auto reads = [](const std::string& line) {
    int32_t h[3];
    records::Field_Fault fault;
    return records::Read_Formatted_As_Written("(3i4)", line, {h[0], h[1], h[2]}, fault) == records::Ok;
  };
  const records::Field_Fault none;
  EXPECT_EQ(str::List_Line_Refusal("f.hkl", {{"   1   2   3", "", "", "    "}}, 1, none, "the point", reads),
            "");
  EXPECT_NE(str::List_Line_Refusal("f.hkl", {{"   1   2   3", "", "", "   4"}}, 1, none, "the point", reads)
                .find("line 2: a blank line stands before the point of line 4"),
            std::string::npos);
}

}  // namespace
