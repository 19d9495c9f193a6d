/*
 * Exercises the text helpers of vdl::strings on literal texts with known answers: letter case,
 * word splitting, position searches, replacement, path parts, set comparison and number fields.
 * Two local wrappers supply the arrays that the splitting and searching functions fill, then trim
 * them to the reported count so that a test can compare whole vectors. Positions count from 1.
 * Splitting also reports through the shared Err_Strings and Err_Strings_Mess, which hold the
 * outcome of the latest call and so must be read before the next one.
 */
#include "vdl/strings/text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vdl::strings;

namespace {

std::vector<std::int32_t> Positions(std::string_view text, std::string_view sep, bool substring,
                                    std::size_t room = 32) {
  std::vector<std::int32_t> pos(room, -1);
  // Starts at -1 so that a call which never sets the count is noticed: converted to std::size_t it
  // becomes a huge size and resize throws.
  std::int32_t count = -1;
  if (substring)
    Get_Substring_Positions(text, sep, pos, count);
  else
    Get_Separator_Positions(text, sep, pos, count);
  pos.resize(static_cast<std::size_t>(count));
  return pos;
}

std::vector<std::string> Split(std::string_view line, std::size_t room = 10,
                               std::size_t element_length = Unlimited) {
  std::vector<std::string> words(room);
  std::int32_t count = -1;
  // The size of words is the capacity the callee sees, while element_length limits each word
  // separately. The error state is left as the call set it, for the test to read.
  Split_Words(line, words, count, element_length);
  words.resize(static_cast<std::size_t>(count));
  return words;
}

}  // namespace

TEST(TextCase, ChangesAsciiLettersOnly) {
  EXPECT_EQ(Lower_Copy("Fe2+ NaCl"), "fe2+ nacl");
  EXPECT_EQ(Upper_Copy("p 21/c"), "P 21/C");
  // The byte 0xE9 has an upper-case partner, 0xC9, in Latin-1, so a conversion that went beyond
  // ASCII would change it and fail here.
  EXPECT_EQ(Upper_Copy("a\tb\xe9z"), "A\tB\xe9Z");
  std::string t = "Mn\xc9O";
  To_Lower(t);
  EXPECT_EQ(t, "mn\xc9o");
  To_Upper(t);
  EXPECT_EQ(t, "MN\xc9O");
}

TEST(TextBlanks, RemoveBlanksKeepsTabs) {
  EXPECT_EQ(Remove_Blanks("  P 21 / c  "), "P21/c");
  EXPECT_EQ(Remove_Blanks("a\t b"), "a\tb");
  EXPECT_EQ(Remove_Blanks("    "), "");
}

TEST(TextWords, CutFirstWord) {
  std::string line = "   Fe   1.0  2.0";
  std::string word = "junk";
  std::int32_t rest = -1, length = -1;
  Cut_First_Word(line, &rest, &word, &length);
  EXPECT_EQ(word, "Fe");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(line, "1.0  2.0");
  // The 8 equals the length of the remaining "1.0  2.0", inner blanks included; an emptied line
  // gives 0.
  EXPECT_EQ(rest, 8);

  line = "   ";
  // The outputs still hold the values for "Fe", so this shows that a blank line resets them all.
  Cut_First_Word(line, &rest, &word, &length);
  EXPECT_EQ(word, "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(rest, 0);

  // A single word filling the line; a word longer than its receiver is cut
  // while its full length is still reported.
  line = "Oxygen12";
  Cut_First_Word(line, &rest, &word, &length, 3);
  EXPECT_EQ(word, "Oxy");
  EXPECT_EQ(length, 8);
  EXPECT_EQ(line, "");
  EXPECT_EQ(rest, 0);

  line = "a\tb c";  // a tab is part of a word
  // The two numeric outputs are optional: with null pointers the word is still delivered and the
  // line still cut.
  Cut_First_Word(line, nullptr, &word, nullptr);
  EXPECT_EQ(word, "a\tb");
  EXPECT_EQ(line, "c");
}

TEST(TextWords, SplitWordsTable) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    const char* error;  // "" when the call succeeds
  };
  // The rows fix the quote rules. Blanks at the start of a quoted text are kept and those at its
  // end dropped; a closing quote ends the word even with no blank after it; a quote inside a word
  // is an ordinary character. An empty quoted text ends the list without an error, so y is not
  // returned. With an unclosed quote, the words before it are still delivered.
  const Case cases[] = {
      {"Fe1  \"My atom\" 0.5", {"Fe1", "My atom", "0.5"}, ""},
      {"\"  lead\"  \"trail  \"", {"  lead", "trail"}, ""},
      {"\"ab\"cd", {"ab", "cd"}, ""},
      {"x \"\" y", {"x"}, ""},
      {"C1,C2 C3", {"C1,C2", "C3"}, ""},
      {"a b\"c d", {"a", "b\"c", "d"}, ""},
      {"\"a b", {}, "Non balanced quotes!"},
      {"u v \"a b", {"u", "v"}, "Non balanced quotes!"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Split(c.line), c.words);
    // Checked for successful rows too: the last row follows two failures, so it passes only if the
    // call clears the earlier error.
    EXPECT_EQ(Err_Strings, *c.error != '\0');
    EXPECT_EQ(Err_Strings_Mess, c.error);
  }
}

TEST(TextWords, SplitWordsCapacity) {
  const std::vector<std::string> ten = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // The eleventh word finds no room; the first ten are still delivered and the error is raised.
  EXPECT_EQ(Split("1 2 3 4 5 6 7 8 9 10 11"), ten);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "Dimension of DIRE exceeded");

  // Exactly full is no failure, and a good call clears an earlier error.
  EXPECT_EQ(Split("1 2 3 4 5 6 7 8 9 10"), ten);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "");

  EXPECT_EQ(Split("a", 0), std::vector<std::string>{});
  EXPECT_TRUE(Err_Strings);

  EXPECT_EQ(Split("Oxygen \"long name\"", 4, 4), (std::vector<std::string>{"Oxyg", "long"}));
}

TEST(TextPositions, SeparatorsSkipQuotedTexts) {
  using V = std::vector<std::int32_t>;
  EXPECT_EQ(Positions("a,\"b,c\",d", ",", false), (V{2, 8}));
  EXPECT_EQ(Positions("a,\"b,c", ",", false), (V{2}));           // unclosed quote ends the walk
  EXPECT_EQ(Positions("a \"b c\" d  ", " ", false), (V{2, 8}));  // only within the used text
  EXPECT_EQ(Positions("a\"b\"c\"d\"", "\"", false), (V{4, 8}));  // closing quotes only
  // The separator is not sought as a whole: the single ';' at position 2 matches although "xyz"
  // does not follow it.
  EXPECT_EQ(Positions("a;b", ";xyz", false), (V{2}));
  EXPECT_EQ(Positions("", ",", false), (V{}));
  EXPECT_EQ(Positions("a,b,c,d", ",", false, 2), (V{2, 4}));  // never past the room given
}

TEST(TextPositions, SubstringsOverlapAndCount) {
  using V = std::vector<std::int32_t>;
  // Matches may overlap here, starting at 1, 2 and 3, whereas Count_Substring below resumes after
  // each match and finds 2 in the same text.
  EXPECT_EQ(Positions("aaaa", "aa", true), (V{1, 2, 3}));
  EXPECT_EQ(Positions("abc", "", true), (V{1, 2, 3}));
  EXPECT_EQ(Positions("abc", "abcd", true), (V{}));
  EXPECT_EQ(Positions("aaaa", "a", true, 2), (V{1, 2}));

  EXPECT_EQ(Count_Substring("aaaa", "aa"), 2);
  EXPECT_EQ(Count_Substring("aaaaa", "aa"), 2);
  EXPECT_EQ(Count_Substring("a,b,c", ","), 2);
  EXPECT_EQ(Count_Substring("banana", "a"), 3);
  EXPECT_EQ(Count_Substring("banana", "x"), 0);
  // An empty substring counts as 0, unlike the position search, which reports every character for
  // it.
  EXPECT_EQ(Count_Substring("banana", ""), 0);
}

TEST(TextReplace, BothWays) {
  struct Case {
    const char* text;
    std::size_t length;
    const char* old_text;
    const char* new_text;
    const char* expected;
  };
  // Two ways of replacing are covered. When the new text lacks the old one, the result is searched
  // again: "aabb" becomes "ab", then "". When the new text contains the old one, as "<,>" contains
  // ",", searching again would find it forever, so each occurrence is replaced just once. Either
  // result is cut to the declared length: "x<,>y<,>z" at 6 leaves "x<,>y<".
  const Case cases[] = {
      {"a,b,,c", 20, ",", ";", "a;b;;c"}, {"abc", 20, ",", ";", "abc"},
      {"a,b,c", 6, ",", "::", "a::b::"},  // cut to the declared length
      {"aabb", 20, "ab", "", ""},         // junctions formed by a replacement are replaced too
      {"a,b", 20, ",", ", ", "a,b"},      // second way: the blank at the end of new is lost
      {"a, b", 20, ",", ", ", "a, b"},    {"x,y", 20, ",", "<,>", "x<,>y"},
      {"x,y,z", 6, ",", "<,>", "x<,>y<"}, {"abc", 20, ",", ", ", "abc"},
      {"abc", 20, "", "x", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // A leftover text proves that the call empties the warning when there is nothing to report.
    std::string warning = "stale";
    Replace_Substring(text, c.length, c.old_text, c.new_text, warning);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(warning, "");
  }
}

TEST(TextReplace, LongGapWarnsAndStillReplaces) {
  const std::string gap(1100, 'x');
  std::string text = "a," + gap + ",b";
  std::string warning;
  // The length of 4000 is ample, so the loss comes from the limit on one piece between separators:
  // of 1100 characters 1024 survive, and both commas are still replaced.
  Replace_Substring(text, 4000, ",", ",,", warning);
  EXPECT_EQ(warning, " => Warning! ... string too long to be fetch into the splitted_string");
  EXPECT_EQ(text, "a,," + std::string(1024, 'x') + ",,b");
}

TEST(TextParts, BeforeAfterDirectoryExtension) {
  EXPECT_EQ(Get_Text_Before_Last("a.b.c", "."), "a.b");
  EXPECT_EQ(Get_Text_Before_Last("abc", "."), "abc");
  EXPECT_EQ(Get_Text_Before_Last("abc  ", " "), "abc");
  EXPECT_EQ(Get_Text_After_Last("a.b.c", "."), "c");
  EXPECT_EQ(Get_Text_After_Last("abc", "."), "abc");
  // A blank separator that is not found gives an empty text, while other separators, as in the
  // line above, give the whole text.
  EXPECT_EQ(Get_Text_After_Last("abc", " "), "");
  EXPECT_EQ(Get_Text_After_Last("a::b", "::"), "b");

  EXPECT_EQ(Get_Path_Directory("C:\\data\\run1\\job.dat"), "C:\\data\\run1");
  // Without a backslash the text comes back whole, so a result equal to the input means that no
  // directory was split off.
  EXPECT_EQ(Get_Path_Directory("job.dat"), "job.dat");
  EXPECT_EQ(Get_Path_Directory("C:\\"), "C:");
  EXPECT_EQ(Get_Path_Directory("/home/u/job.dat"), "/home/u/job.dat");

  EXPECT_EQ(Get_File_Extension("job.pcr"), ".pcr");
  EXPECT_EQ(Get_File_Extension("job.pcr", false), "pcr");
  EXPECT_EQ(Get_File_Extension("job"), "");
  EXPECT_EQ(Get_File_Extension("C:\\a.b\\job"), ".b\\job");
}

TEST(TextSets, OneDirectionalAndLengthSensitive) {
  const std::array<std::string, 2> l1 = {"x,y,z", "-x,-y,-z"};
  const std::array<std::string, 2> l2 = {"-x,-y,-z", "x,y,z"};
  EXPECT_TRUE(Same_Text_Sets(l1, 20, 2, l2, 20, 2));
  // The texts are the same as above; the differing declared lengths alone make the sets unequal.
  EXPECT_FALSE(Same_Text_Sets(l1, 20, 2, l2, 30, 2));
  EXPECT_FALSE(Same_Text_Sets(l1, 20, 2, l2, 20, 1));
  EXPECT_TRUE(Same_Text_Sets(l1, 20, 0, l2, 20, 0));

  const std::array<std::string, 2> aa = {"a", "a"};
  const std::array<std::string, 2> ab = {"a", "b"};
  // Each text of the first set is looked up in the second, not the reverse: both "a" are found in
  // {a, b}, but "b" is not found in {a, a}.
  EXPECT_TRUE(Same_Text_Sets(aa, 4, 2, ab, 4, 2));
  EXPECT_FALSE(Same_Text_Sets(ab, 4, 2, aa, 4, 2));
  // Counts past the arrays' extents read no further than the arrays.
  EXPECT_TRUE(Same_Text_Sets(aa, 4, 5, ab, 4, 5));
}

TEST(TextFormat, RealFieldLayouts) {
  struct Case {
    float value;
    std::int32_t width;
    const char* expected;
  };
  // Decimals are what the width leaves after a sign column, the point and the integer digits:
  // 123.456 in 8 gives 8 - 2 - 3 = 3. At 1234 in 5 nothing is left, so the sign column is used and
  // no decimals are shown. Numbers too wide for that go to exponent form, which drops the leading
  // zero when short of room. Even ".1E+31" needs 6 columns, so 1.0e30 in 5 is filled with
  // asterisks.
  const Case cases[] = {
      {3.14159f, 8, " 3.14159"},   // F8.5
      {123.456f, 8, " 123.456"},   // F8.3
      {-5.5f, 6, "-5.500"},        // F6.3
      {0.0f, 6, " 0.000"},         // F6.3
      {1.0e9f, 8, "0.10E+10"},     // E8.2
      {-1.0e9f, 8, "-0.1E+10"},    // E8.1
      {123456.0f, 6, ".1E+06"},    // E6.1: no E edit without a digit
      {-123456.0f, 7, "-.1E+06"},  // E7.1
      {1.0e30f, 5, "*****"},       // E5.1
      {1234.0f, 5, "1234."},       // F5.0: no room for decimals
      {std::numeric_limits<float>::quiet_NaN(), 10, "       NaN"},
      {std::numeric_limits<float>::infinity(), 5, "  INF"},
      {-std::numeric_limits<float>::infinity(), 5, "  INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Format_Real_Field(c.value, c.width), c.expected);
  }
}
