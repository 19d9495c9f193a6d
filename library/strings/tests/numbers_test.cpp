#include "vdl/strings/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace vdl::strings;

namespace {

struct Numbers {
  std::vector<float> reals;
  std::vector<std::int32_t> integers;
  std::int32_t count = -1;
};

// GETNUM into arrays prefilled with junk, so that the zeroing shows.
Numbers Getnum(std::string_view line, std::size_t room = 8) {
  Numbers n{std::vector<float>(room, 9.0f), std::vector<std::int32_t>(room, 9)};
  GETNUM(line, n.reals, n.integers, n.count);
  return n;
}

struct Values {
  std::vector<float> values;
  std::vector<float> sigmas;
  std::int32_t count = -1;
};

Values Sigmas(std::string_view line, std::size_t room = 8) {
  Values v{std::vector<float>(room, 9.0f), std::vector<float>(room, 9.0f)};
  Get_Numbers_Sigmas(line, v.values, v.sigmas, v.count);
  return v;
}

// Messages are stored without trailing blanks.
const char* const Not_A_Number = "The variable cannot be computed as a number in GETNUM";
const char* const Digits = "Limits of digit variable exceeded in GETNUM";

}  // namespace

TEST(Getnum, WordsTable) {
  struct Case {
    const char* word;
    float real;
    std::int32_t integer;
  };
  const Case cases[] = {
      {"0.5", 0.5f, 0},
      {".5", 0.5f, 0},
      {"1.2.3", 1.23f, 1},
      {"12E3", 12000.0f, 12},
      {"1.5e-2", 0.015f, 1},
      {"1.0E+05", 100000.0f, 1},
      {"-0.25", -0.25f, 0},
      {"-3.9", -3.9f, -3},
      {"12.7", 12.7f, 12},
      {"-", 0.0f, 0},
      {".", 0.0f, 0},
      {"E5", 0.0f, 0},
      {"0E999", 0.0f, 0},
      {"99999999999", 1.0e11f, std::numeric_limits<std::int32_t>::max()},
      {"-99999999999", -1.0e11f, std::numeric_limits<std::int32_t>::min()},
      // D and Q exponents, as a list-directed read takes them.
      {"8.4820D0", 8.482f, 8},
      {"4.593d0", 4.593f, 4},
      {"1.5Q-2", 0.015f, 1},
      {"2.D+1", 20.0f, 2},
      // A leading plus, as a list-directed read takes it.
      {"+1.5", 1.5f, 1},
      {"+.5E1", 5.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const Numbers n = Getnum(c.word);
    EXPECT_FALSE(Err_Strings);
    ASSERT_EQ(n.count, 1);
    EXPECT_FLOAT_EQ(n.reals[0], c.real);
    EXPECT_EQ(n.integers[0], c.integer);
    EXPECT_EQ(n.reals[1], 0.0f);
    EXPECT_EQ(n.integers[1], 0);
  }

  // A digit's weight is 10 to the real power of its place: far from the
  // point it is the nearest real, not a product of rounded squares.
  const struct {
    const char* word;
    float real;
  } weights[] = {{"0.0000000000001", 1.0e-13f}, {"1000000000000000000", 1.0e18f}};
  for (const auto& w : weights) EXPECT_EQ(Getnum(w.word).reals[0], w.real) << w.word;
}

TEST(Getnum, LinesAndFailures) {
  Numbers n = Getnum("  1 -2.5   3e1 ");
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(n.count, 3);
  EXPECT_EQ(n.reals, (std::vector<float>{1.0f, -2.5f, 30.0f, 0, 0, 0, 0, 0}));
  EXPECT_EQ(n.integers, (std::vector<std::int32_t>{1, -2, 3, 0, 0, 0, 0, 0}));

  // A tab separates numbers as a blank does.
  n = Getnum("1\t-2.5\t 3e1");
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(n.count, 3);
  EXPECT_EQ(n.reals[2], 30.0f);

  n = Getnum("   ");
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(n.count, 0);
  EXPECT_EQ(n.reals[0], 0.0f);

  struct Bad {
    const char* line;
    const char* message;
  };
  // A D without a digit before and after it is no exponent: a word stays a word.
  // Nor is a number beyond the reals a value.
  const Bad bad[] = {
      {"++5", Not_A_Number}, {"+-5", Not_A_Number},  {"3.4E39", Not_A_Number}, {"-1e308", Not_A_Number},
      {"NAN", Not_A_Number}, {"-INF", Not_A_Number}, {"1,2", Not_A_Number},    {"1/2", Not_A_Number},
      {"1-2", Digits},       {"1E5.0", Digits},      {"1E5E", Digits},         {"1E--5", Digits},
      {"D5", Not_A_Number},  {"1DD5", Not_A_Number}, {"3D", Not_A_Number},     {"3D+", Not_A_Number}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    n = Getnum(b.line);
    EXPECT_TRUE(Err_Strings);
    EXPECT_EQ(Err_Strings_Mess, b.message);
    EXPECT_EQ(n.count, 0);
  }

  n = Getnum("3 abc 4");
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, Not_A_Number);
  EXPECT_EQ(n.count, 1);
  EXPECT_EQ(n.reals[0], 3.0f);
  EXPECT_EQ(n.reals[1], 0.0f);

  // More numbers than room: the arrays are not written past their extents.
  n = Getnum("1 2 3", 2);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "Dimension of arrays exceeded in GETNUM");
  EXPECT_EQ(n.count, 2);
  EXPECT_EQ(n.reals, (std::vector<float>{1.0f, 2.0f}));

  Getnum("7");  // a good call clears the earlier error
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "");
}

TEST(Getnum, FailureIsGivenBackAndTheStateLeftAlone) {
  // The reading of GETNUM, its message returned (without the trailing
  // blank the state drops) and the error state untouched either way.
  Getnum("x");
  ASSERT_TRUE(Err_Strings);
  for (const char* line : {"1 -2.5 3e1", "3 abc 4", "1 2 3"}) {
    SCOPED_TRACE(line);
    const std::size_t room = std::string_view(line) == "1 2 3" ? 2 : 8;
    const Numbers direct = Getnum(line, room);
    const std::string message = Err_Strings ? Err_Strings_Mess : "";
    Set_Err_Strings("before");
    Numbers apart{std::vector<float>(room, 9.0f), std::vector<std::int32_t>(room, 9)};
    const std::string_view failure = GETNUM_Failure(line, apart.reals, apart.integers, apart.count);
    EXPECT_EQ(std::string(failure.substr(0, failure.find_last_not_of(' ') + 1)), message);
    EXPECT_EQ(apart.count, direct.count);
    EXPECT_EQ(apart.reals, direct.reals);
    EXPECT_EQ(apart.integers, direct.integers);
    EXPECT_TRUE(Err_Strings);
    EXPECT_EQ(Err_Strings_Mess, "before");
  }
  Getnum("7");
}

// The number of an integer or flag field read by GETNUM is whole or
// refused: its integer part alone would take "1.5" as 1 and "1e1" as 1.
TEST(Getnum, WholeNumbersOfIntegerFields) {
  for (const auto& [word, whole] : {std::pair{"2", true},
                                    {"2.0", true},
                                    {"-3", true},
                                    {"0", true},
                                    {"+7", true},
                                    {"1.5", false},
                                    {"0.5", false},
                                    {"-0.5", false},
                                    {"1e1", false},
                                    {"99999999999", false},
                                    {"-2147483649", false}}) {
    float r[1] = {};
    std::int32_t i[1] = {};
    std::int32_t n = 0;
    GETNUM(word, r, i, n);
    ASSERT_EQ(n, 1) << word;
    EXPECT_EQ(Whole_Number(r[0], i[0]), whole) << word;
  }
}

TEST(NumbersSigmas, ValuesTable) {
  struct Case {
    const char* line;
    std::vector<float> values;
    std::vector<float> sigmas;
  };
  const Case cases[] = {
      {"1.234(5) 2.5 ! comment", {1.234f, 2.5f}, {0.005f, 0.0f}},
      {"0.0123(45)", {0.0123f}, {0.0045f}},
      {"12(3)", {12.0f}, {3.0f}},
      {"-1.5(12)", {-1.5f}, {1.2f}},
      {"1.2(3)xyz", {1.2f}, {0.3f}},
      {"1.5E2(3)", {150.0f}, {0.003f}},  // exponent characters count in the scale
      {"1 2 # 3", {1.0f, 2.0f}, {0.0f, 0.0f}},
      {"1\t!2", {1.0f}, {0.0f}},
      {"!1 2", {}, {}},
      // A mark glued to a value begins the comment all the same.
      {"1 0.45! 3", {1.0f, 0.45f}, {0.0f, 0.0f}},
      {"1 0.45#9 3", {1.0f, 0.45f}, {0.0f, 0.0f}},
      {"0.45!", {0.45f}, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Values v = Sigmas(c.line);
    EXPECT_FALSE(Err_Strings) << Err_Strings_Mess;
    ASSERT_EQ(v.count, static_cast<std::int32_t>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_FLOAT_EQ(v.values[i], c.values[i]);
      EXPECT_FLOAT_EQ(v.sigmas[i], c.sigmas[i]);
    }
    EXPECT_EQ(v.values[c.values.size()], 0.0f);
    EXPECT_EQ(v.sigmas[c.values.size()], 0.0f);
  }
}

TEST(NumbersSigmas, Failures) {
  struct Case {
    const char* line;
    const char* message;
    std::int32_t count;
  };
  const Case cases[] = {
      {"   ", "Blank line", 0},
      {"1.2(3", "Wrong format using Standard values", 0},
      {"1.2)3(", "Wrong format using Standard values", 0},
      {"4 5)", "Wrong format using Standard values", 1},
      {"(5)", "Bad format", 0},
      {"1.2()", "Bad format", 1},
      {"1.2(x)", "Bad format", 1},
      {"abc", "Bad format", 0},
      {"1 # 2 ! 3", "Bad format", 1},  // "#" before a "!" is a word
      {"1 2#3 ! 4", "Bad format", 1},
      {"1 2 3", "Dimension of arrays exceeded in Get_Numbers_Sigmas", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Values v = Sigmas(c.line, 2);
    EXPECT_TRUE(Err_Strings);
    EXPECT_EQ(Err_Strings_Mess, c.message);
    EXPECT_EQ(v.count, c.count);
  }
  const Values v = Sigmas("1.2()");
  EXPECT_FLOAT_EQ(v.values[0], 1.2f);
  EXPECT_EQ(v.sigmas[0], 0.0f);
}

TEST(CommentStart, FirstMarkAnywhereByPrecedence) {
  const struct {
    const char* text;
    const char* marks;
    std::size_t at;
  } cases[] = {
      {"1 2#3 ! 4", "!#", 6},  // a "#" before a "!" is no comment
      {"1 0.45#9 3", "!#", 6},
      {"1 0.45!# 3", "!#", 6},
      {"1 2#3 4", "!", std::string_view::npos},  // a reader of "!" comments alone
      {"a!b!c", "!", 1},
      {"1 2 3", "!#", std::string_view::npos},
  };
  for (const auto& c : cases) EXPECT_EQ(Comment_Start(c.text, c.marks), c.at) << c.text << " | " << c.marks;
}

class KeySearch : public ::testing::Test {
 protected:
  const std::vector<std::string> lines = {
      "! CELL 1 1 1",             // 1
      "# cell 2 2 2",             // 2
      "  Cell 5.0 6.0 7.0  Abc",  // 3
      "_cell_length_a 5.0(2)",    // 4
      "CELL 8 8 8",               // 5
      "",                         // 6
      "spgr P 21/c",              // 7
      "title tail xyz",           // 8
  };
  std::string text = "stale";
  std::vector<float> reals = std::vector<float>(4, 9.0f);
  std::vector<std::int32_t> integers = std::vector<std::int32_t>(4, 9);
  std::vector<float> sigmas = std::vector<float>(4, 9.0f);
  std::int32_t count = -1;
};

TEST_F(KeySearch, TextKeepsCaseAndSkipsComments) {
  std::int32_t first = 1;
  Find_Key_Text(lines, first, 100, "CELL", text, Unlimited, '#');
  EXPECT_EQ(first, 3);
  EXPECT_EQ(text, "5.0 6.0 7.0  Abc");

  first = 1;  // without a comment character the "#" line is an ordinary line
  Find_Key_Text(lines, first, 8, "CELL", text);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(text, "2 2 2");

  first = 3;  // a key inside a word takes the rest of that word with it
  Find_Key_Text(lines, first, 8, "ell", text);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(text, "5.0 6.0 7.0  Abc");

  first = 4;
  Find_Key_Text(lines, first, 8, "cell", text, 5);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(text, "5.0(2");
}

TEST_F(KeySearch, NoMatchLeavesFirstAndErrorState) {
  Set_Err_Strings("earlier");
  std::int32_t first = 2;
  Find_Key_Text(lines, first, 8, "trans", text);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(text, "");
  first = 6;  // first beyond last searches nothing
  Find_Key_Numbers_Text(lines, first, 5, "cell", reals, integers, count);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reals[0], 0.0f);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "earlier");
  Init_Err_Strings();
}

TEST_F(KeySearch, KeyBlanksCount) {
  std::int32_t first = 4;  // "cell " is not in "_cell_length_a"
  Find_Key_Text(lines, first, 8, "cell ", text);
  EXPECT_EQ(first, 5);
  first = 1;  // leading blanks move to the end: "spgr  " needs two blanks
  Find_Key_Text(lines, first, 8, "  spgr", text);
  EXPECT_EQ(first, 1);
  Find_Key_Text(lines, first, 8, "xyz ", text);  // the end of a line is blank
  EXPECT_EQ(first, 8);
}

TEST_F(KeySearch, Numbers) {
  std::int32_t first = 5;
  Find_Key_Numbers(lines, first, 8, "cell", text, reals, integers, count);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(text, "8 8 8");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reals, (std::vector<float>{8, 8, 8, 0}));

  first = 5;  // the numbers are read from the text as cut to its length
  Find_Key_Numbers(lines, first, 8, "cell", text, reals, integers, count, 3);
  EXPECT_EQ(text, "8 8");
  EXPECT_EQ(count, 2);

  first = 5;
  std::string lower;
  Find_Key_Numbers_Text(lines, first, 100, "CELL", reals, integers, count, ' ', &lower);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lower, "8 8 8");

  // A failed read leaves first where it was and the message in place; the
  // text comes back in lower case.
  first = 6;
  Find_Key_Numbers_Text(lines, first, 8, "SPGR", reals, integers, count, ' ', &lower);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, Not_A_Number);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(lower, "p 21/c");
}

TEST_F(KeySearch, NumbersWithSigmas) {
  std::int32_t first = 4;
  Find_Key_Numbers_Sigmas(lines, first, 8, "_CELL_LENGTH_A", reals, sigmas, count);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(reals[0], 5.0f);
  EXPECT_FLOAT_EQ(sigmas[0], 0.2f);
  EXPECT_EQ(reals[1], 0.0f);

  first = 1;  // "abc" after the numbers of line 3 fails the read
  Find_Key_Numbers_Sigmas(lines, first, 8, "cell", reals, sigmas, count, '#');
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "Bad format");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 3);
}

// The routines below write and read numbers through the formatted record
// layer.

TEST(NumCol, FormatWidths) {
  struct Case {
    const char* format;
    std::int32_t columns;
  };
  const Case good[] = {
      {"(3F10.4,2X,I5)", 37}, {"( 3f10.4, 2x , i5 )", 37}, {"(F8)", 8}, {"(2I4,E12.5)", 20}, {"(G10.3)", 10}};
  for (const Case& c : good) {
    SCOPED_TRACE(c.format);
    Init_Err_Strings();
    std::int32_t columns = -1;
    NumCol_from_NumFmt(c.format, columns);
    EXPECT_FALSE(Err_Strings);
    EXPECT_EQ(columns, c.columns);
  }
  for (const char* bad : {"(A4)", "(F8,T5)", "(X)", "()"}) {
    SCOPED_TRACE(bad);
    Init_Err_Strings();
    std::int32_t columns = -1;
    NumCol_from_NumFmt(bad, columns);
    EXPECT_TRUE(Err_Strings);
    EXPECT_EQ(Err_Strings_Mess, "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
    EXPECT_EQ(columns, 0);
  }
  // An earlier error is not cleared by a good format.
  std::int32_t columns = 0;
  NumCol_from_NumFmt("(I5)", columns);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(columns, 5);
  Init_Err_Strings();
}

TEST(FormatValueSigma, Table) {
  struct Case {
    float value;
    float sigma;
    std::size_t length;
    const char* expected;
  };
  const Case cases[] = {
      {12.3456f, 0.0123f, 20, " 12.346(12)"},
      {-1.5f, 0.05f, 20, "-1.50(5)"},
      {-1.5f, -0.05f, 20, "-1.50(5)"},  // the sign of sigma is ignored
      {1234.6f, 3.4f, 20, " 1235(3)"},
      {2.0f, 1.0f, 20, " 2.0(10)"},
      {123.0f, 25.0f, 20, " 123(25)"},
      {10.0f, 1.96f, 20, " 10.0(20)"},
      {0.5f, 0.0004f, 20, " 0.5000(4)"},
      {-2.5f, 0.0f, 20, "-2.50000"},
      {1.5f, 0.0f, 20, " 1.50000"},
      {999999.5f, 0.0f, 20, " 999999.500"},
      {1.5f, std::numeric_limits<float>::quiet_NaN(), 20, " 1.50000"},
      {12.3456f, 0.0123f, 11, " 12.346(12)"},
      {12.3456f, 0.0123f, 10, " 12.34(1)"},  // no room for both digits: the ")" stays
      {-12.3456f, 0.0123f, 11, "-12.346(12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Format_Value_Sigma(c.value, c.sigma, c.length), c.expected);
  }
}
