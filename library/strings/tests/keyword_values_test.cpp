#include <gtest/gtest.h>

#include <string>

#include "vdl/strings/values.hpp"

namespace {

namespace vs = vdl::strings;
using vs::Comma_Named;
using vs::Line_Verdict;

// A keyword's line of two values read from its sixth column: read, short
// (nothing said: the caller keeps what it had) or refused with the file,
// the line and the field; a decimal comma named as its word or as the
// value too many it makes, as the reader asks.
TEST(Keyword_Values, KeywordLineReadShortOrRefused) {
  const std::string more =
      "WAVE takes 2 values and the line holds more (numbers are written with a decimal "
      "point, not a comma)";
  const struct {
    const char* line;
    Comma_Named comma;
    Line_Verdict verdict;
    std::string first;  // the message's first line, "" for none
  } cases[] = {
      {"WAVE 1.5 2.5", Comma_Named::As_Word, Line_Verdict::Read, ""},
      {"WAVE 1.5 2.5 ! 0,5 here", Comma_Named::As_Word, Line_Verdict::Read, ""},
      {"WAVE 1.5 2.5", Comma_Named::As_Value_Too_Many, Line_Verdict::Read, ""},
      {"WAVE 1.5", Comma_Named::As_Word, Line_Verdict::Short, ""},
      {"WAVE", Comma_Named::As_Value_Too_Many, Line_Verdict::Short, ""},
      {"WAVE 1,5", Comma_Named::As_Word, Line_Verdict::Refused,
       "WAVE: '1,5' is written with a decimal comma (numbers are written with a decimal point)"},
      {"WAVE 0,5 0,5", Comma_Named::As_Word, Line_Verdict::Refused,
       "WAVE: '0,5' is written with a decimal comma (numbers are written with a decimal point)"},
      {"WAVE 1,5", Comma_Named::As_Value_Too_Many, Line_Verdict::Refused, more},
      {"WAVE 1.5 x", Comma_Named::As_Word, Line_Verdict::Refused, "field 2 of WAVE, 'x', is not a number"},
      {"WAVE nan 1", Comma_Named::As_Value_Too_Many, Line_Verdict::Refused,
       "field 1 of WAVE, 'nan', is not a number"},
      {"WAVE 1.5 2.5 3", Comma_Named::As_Word, Line_Verdict::Refused, more},
      {"WAVE 1.5 2.5 3", Comma_Named::As_Value_Too_Many, Line_Verdict::Refused, more},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.comma == Comma_Named::As_Word ? " (word)" : " (too many)"));
    float a = 0, b = 0;
    const records::Target t[] = {a, b};
    const vs::Keyword_Values v = vs::Read_Keyword_Values("a.irf", 3, c.line, 5, t, "WAVE", c.comma);
    EXPECT_EQ(v.verdict, c.verdict);
    if (c.first.empty()) {
      EXPECT_EQ(v.message, "");
    } else {
      EXPECT_EQ(v.message.substr(0, v.message.find('\n')), " => a.irf, line 3: " + c.first);
    }
    if (c.verdict == Line_Verdict::Read) {
      EXPECT_FLOAT_EQ(b, 2.5f);
    }
  }
  // The line quoted, the caret under the word.
  float a = 0;
  const records::Target t[] = {a};
  EXPECT_EQ(vs::Read_Keyword_Values("a.irf", 3, "WAVE 1.5 3", 5, t, "WAVE", Comma_Named::As_Word).message,
            " => a.irf, line 3: WAVE takes 1 value and the line holds more (numbers are written with a "
            "decimal point, not a comma)\n 'WAVE 1.5 3'\n ----------^");
  EXPECT_EQ(vs::Read_Keyword_Values("a.irf", 3, "WAVE  2,5", 5, t, "WAVE", Comma_Named::As_Word).message,
            " => a.irf, line 3: WAVE: '2,5' is written with a decimal comma (numbers are written with a "
            "decimal point)\n 'WAVE  2,5'\n -------^");
}

}  // namespace
