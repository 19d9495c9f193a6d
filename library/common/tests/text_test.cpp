/*
 * Pins down how the text helpers treat blanks and length limits: first the cutting, padding,
 * comparing and message helpers on single inputs, then Trimmed on a table of texts for each side.
 */
#include "vdl/common/text.hpp"

#include <gtest/gtest.h>

TEST(CommonText, UsedFitPadded) {
  EXPECT_EQ(vdl::Used("ab  "), "ab");
  EXPECT_EQ(vdl::Used("   "), "");
  EXPECT_EQ(vdl::Used(" a\t "), " a\t");  // only the space is a blank
  EXPECT_EQ(vdl::Fit("abcdef", 3), "abc");
  // The cut to 4 characters leaves two blanks after "ab", and they are dropped because Fit trims
  // after cutting.
  EXPECT_EQ(vdl::Fit("ab   cd", 4), "ab");
  EXPECT_EQ(vdl::Padded("ab", 4), "ab  ");
  EXPECT_EQ(vdl::Padded("abcdef", 4), "abcd");
  EXPECT_TRUE(vdl::Same_Text("ab", "ab   "));
  std::string m;
  // A single line without a break, so the whole text is cut to one line's limit.
  vdl::Set_Message(m, std::string(200, 'x'));
  EXPECT_EQ(m.size(), vdl::Message_Length);
}

// Each side alone and both; only the space is a blank.
TEST(CommonText, TrimmedBySide) {
  struct Case {
    const char* text;
    const char* leading;
    const char* trailing;
    const char* both;
  };
  const Case cases[] = {
      {"  ab c  ", "ab c  ", "  ab c", "ab c"},
      {"abc", "abc", "abc", "abc"},
      {"    ", "", "", ""},
      {"", "", "", ""},
      {" \tx\n ", "\tx\n ", " \tx\n", "\tx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vdl::Trimmed(c.text, vdl::Trim::Leading), c.leading);
    EXPECT_EQ(vdl::Trimmed(c.text, vdl::Trim::Trailing), c.trailing);
    EXPECT_EQ(vdl::Trimmed(c.text, vdl::Trim::Both), c.both);
  }
}
