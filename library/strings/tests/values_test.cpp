#include "vdl/strings/values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vdl::strings;

// A keyword's values read list-directed, and the number left over after
// them that marks a line not read as written (a decimal comma reads as two
// values): the caret goes to the first decimal comma, else to the number.
TEST(Keyword_Values, NumbersLeftOver) {
  struct Case {
    const char* text;
    std::size_t count;
    int status;
    std::size_t extra;
  };
  const Case cases[] = {
      {"1,5406 0.0 0.0", 3, records::Ok, 2},
      {"6,9196 14,5749 9,7248 90 90,637 90", 6, records::Ok, 2},
      {"1.5406 0.0 0.0", 3, records::Ok, 0},
      {"1.5406, 0.0, 0.0", 3, records::Ok, 0},
      {"1.5406 0.0 0.0  ! Cu K-alpha 1", 3, records::Ok, 0},
      {"1.5406 0.0 0.0 TRIM 5", 3, records::Ok, 0},
      {"0.5 0.5 0.5 / 7", 3, records::Ok, 0},
      {"1 2 3 4", 3, records::Ok, 7},
      {"8.4820D0 1.0d1 2Q0", 3, records::Ok, 0},
      {"1\t2\t3", 3, records::Ok, 0},
      {"1 2", 3, records::End_Of_File, 0},
      {"1 x 3", 3, records::Err_Conversion, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> v(c.count, -1.0);
    const std::vector<records::Target> targets(v.begin(), v.end());
    std::size_t extra = 99;
    EXPECT_EQ(Read_Values(c.text, targets, extra), c.status);
    EXPECT_EQ(extra, c.extra);
  }
  std::vector<double> v(3, 0.0);
  std::size_t extra = 0;
  ASSERT_EQ(Read_Values("8.4820D0 1.0d1 2Q0", std::vector<records::Target>(v.begin(), v.end()), extra),
            records::Ok);
  EXPECT_EQ(v, (std::vector<double>{8.482, 10.0, 2.0}));
}

// A value that is not wholly a finite number of its target fails the read
// and is named by its field and position: words, '?', nan and infinity, a
// real beyond a float; a plus sign, D exponents, '1.' and '.5' read.
TEST(Keyword_Values, ValuesThatAreNoNumbersAreNamed) {
  struct Case {
    const char* text;
    int status;
    std::size_t bad, field;
    const char* value;
  };
  const Case cases[] = {
      {"1.5 2 3", records::Ok, 0, 0, ""},
      {"+1.5 1. .5D1", records::Ok, 0, 0, ""},
      {"1.5 abc 3", records::Err_Conversion, 5, 2, "abc"},
      {"1.5 2 ?", records::Err_Conversion, 7, 3, "?"},
      {"nan 2 3", records::Err_Conversion, 1, 1, "nan"},
      {"1 2 -inf", records::Err_Conversion, 5, 3, "-inf"},
      {"1 3.4e39 3", records::Err_Conversion, 3, 2, "3.4e39"},
      {"2*1 Infinity", records::Err_Conversion, 5, 3, "Infinity"},
      {"3*nan", records::Err_Conversion, 3, 1, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float a = 0, b = 0, d = 0;
    const Values_Read r = Read_Line_Values(c.text, {a, b, d});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.bad, c.bad);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.value, c.value);
  }
  // A number beyond the reals of a float whose square is a float is no
  // value of a file, be its target a double, and is said to be too large.
  double x = 0;
  EXPECT_EQ(Read_Line_Values("1.8e19", {x}).status, records::Ok);
  EXPECT_EQ(Read_Line_Values("3.4e38", {x}).status, records::Err_Conversion);
  EXPECT_EQ(
      Joined_Lines(
          Values_Message("job.dat", 2, "SIGMA -1e38", 5, Read_Line_Values(" -1e38", {x}), "SIGMA", 1)),
      " => job.dat, line 2: field 1 of SIGMA, '-1e38', is too large a number to give results (its square "
      "passes the largest real, 1.8E+19)\n"
      " 'SIGMA -1e38'\n"
      " -------^");
  EXPECT_EQ(Read_Line_Values("1e39", {x}).status, records::Err_Conversion);
  EXPECT_EQ(Read_Line_Values("1e309", {x}).status, records::Err_Conversion);
  int n = 0;
  const Values_Read r = Read_Line_Values("1.5", {n});
  EXPECT_EQ(r.status, records::Err_Conversion);
  EXPECT_EQ(r.field, 1u);
  EXPECT_EQ(Joined_Lines(
                Values_Message("job.dat", 4, "CELL 1 abc", 4, Read_Line_Values(" 1 abc", {x, x}), "CELL", 2)),
            " => job.dat, line 4: field 2 of CELL, 'abc', is not a number\n 'CELL 1 abc'\n --------^");
}

// A line of a list that runs over lines: as many values as it holds go to
// the first targets, nulls and repeats counted, "/" ending the list.
TEST(Keyword_Values, ListLinesTakeWhatTheyHold) {
  struct Case {
    const char* text;
    int status;
    std::size_t filled;
    bool ended;
    std::size_t bad, field;
    std::vector<float> values;  // of the four targets, from 9 each
  };
  const Case cases[] = {
      {"1 2", records::Ok, 2, false, 0, 0, {1, 2, 9, 9}},
      {"1 2 3 4 5 6", records::Ok, 4, false, 0, 0, {1, 2, 3, 4}},
      {"1,,3", records::Ok, 3, false, 0, 0, {1, 9, 3, 9}},
      {"2*7 +1.5", records::Ok, 3, false, 0, 0, {7, 7, 1.5f, 9}},
      {"1 / 5", records::Ok, 1, true, 0, 0, {1, 9, 9, 9}},
      {"1, 2, 3", records::Ok, 3, false, 0, 0, {1, 2, 3, 9}},
      {"  12  21,4  16", records::Err_Conversion, 0, false, 7, 2, {9, 9, 9, 9}},
      {"12 abc", records::Err_Conversion, 0, false, 4, 2, {12, 9, 9, 9}},
      {"? 12", records::Err_Conversion, 0, false, 1, 1, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<float> v(4, 9.0f);
    const std::vector<records::Target> targets(v.begin(), v.end());
    std::size_t filled = 0;
    bool ended = false;
    const Values_Read r = Read_List_Line(c.text, targets, filled, ended);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(r.bad, c.bad);
    EXPECT_EQ(r.field, c.field);
    if (c.status == records::Ok) {
      EXPECT_EQ(v, c.values);
    }
  }
}

// A line that is not read as a range was meant as one when all but one of
// its first three words are numbers or one holds a decimal comma.
TEST(Keyword_Values, LinesMeantAsNumbers) {
  for (const auto& [line, meant] : {std::pair{"10 0.05 100 a title", false},
                                    {"a title of 3 words", false},
                                    {"10 0.05 100 300 K", true},
                                    {"10,0 0.05 100", true},
                                    {"abc 0.05 100", true},
                                    {"Scan 1 of 3", false},
                                    {"10 0.05", false}}) {
    Values_Read r;
    EXPECT_EQ(Meant_As_Numbers(line, 3, r), meant) << line;
  }
}

TEST(Keyword_Values, DecimalCommaWords) {
  EXPECT_EQ(Decimal_Comma_Word("0,1 0,25 0,3"), 1u);
  EXPECT_EQ(Decimal_Comma_Word("0.1 0.25  -0,3"), 11u);
  EXPECT_EQ(Decimal_Comma_Word("0.1,0.25,0.3 1 2 3"), 0u);
  EXPECT_EQ(Decimal_Comma_Word("1,2,3 4"), 0u);
  EXPECT_EQ(Decimal_Comma_Word("1, 2 ,3"), 0u);
  EXPECT_EQ(Decimal_Comma("x 3,2"), 4u);
  EXPECT_EQ(Decimal_Comma("3, 2"), 0u);
}

TEST(Keyword_Values, MisspeltKeywords) {
  const std::string_view keys[] = {"K_DIV", "OUTFIL", "REPLACE_FILES", "CELL", "TITLE"};
  EXPECT_EQ(Near_Keyword("K_DVI", keys), "K_DIV");
  EXPECT_EQ(Near_Keyword("OUTFLI", keys), "OUTFIL");
  EXPECT_EQ(Near_Keyword("REPLACE_FILSE", keys), "REPLACE_FILES");
  EXPECT_EQ(Near_Keyword("CELLS", keys), "CELL");
  EXPECT_EQ(Near_Keyword("CELL", keys), "");
  EXPECT_EQ(Near_Keyword("CEL", keys), "");  // too short to tell
  EXPECT_EQ(Near_Keyword("ATOM", keys), "");
  EXPECT_EQ(Word_Distance("abcd", "abdc"), 1u);
  EXPECT_EQ(Word_Distance("abcd", "badc"), 2u);
}

// A keyword followed by a character where a blank must stand (one that is
// no printable ASCII, which may show as a blank) is named with the
// character; so is such a character of a value that is no number.
TEST(Keyword_Values, KeywordsGluedToACharacterThatIsNoBlank) {
  const std::string_view keys[] = {"NSOL", "CELL", "WAVE"};
  const struct {
    std::string word, text;
  } cases[] = {
      {"NSOL\xC2\xA0", "NSOL followed by U+00A0 (a no-break space), where a blank must stand"},
      {"CELL\xE2\x80\xAF"
       "5",
       "CELL followed by U+202F (a narrow no-break space), where a blank must stand"},
      {"WAVE\xE2\x88\x92", "WAVE followed by U+2212 (a minus sign), where a blank must stand"},
      {"CELL\xA0", "CELL followed by the byte 0xA0, where a blank must stand"},
      {"CELL\x01", "CELL followed by the control character 0x01, where a blank must stand"},
      {"CELL\xF0\x9F\x98\x80", "CELL followed by U+1F600, where a blank must stand"},
      {"CELLS", "CELLS (CELL?)"},
      {"ATOM", "ATOM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Unknown_Word_Text(c.word, keys), c.text);
    EXPECT_EQ(Near_Keyword(c.word, keys).empty(), c.word == "ATOM");
  }
  EXPECT_EQ(
      Unknown_Keyword("f.sat", 3, "NSOL\xC2\xA0", keys),
      " => f.sat, line 3: unknown keyword NSOL followed by U+00A0 (a no-break space), where a blank must "
      "stand");
  double v = 0;
  const records::Target t[] = {v};
  const std::vector<std::string> message = Values_Message("f", 1, "CELL \xC2\xA0", 5,
                                                          Read_Line_Values("\xC2\xA0", t), "CELL", 1);
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(
      message[0],
      " => f, line 1: field 1 of CELL, '\xC2\xA0' (it holds U+00A0 (a no-break space)), is not a number");
}

TEST(Keyword_Values, LinesAndMessages) {
  EXPECT_EQ(Free_Format_Line("\xEF\xBB\xBF"
                             "CELL\t1 2\r",
                             true),
            "CELL 1 2");
  EXPECT_EQ(Free_Format_Line("\tx\t\ty12345678\tz", false, true),
            "        x               y12345678       z");
  EXPECT_EQ(Free_Format_Line("\xEF\xBB\xBF"
                             "x",
                             false),
            "\xEF\xBB\xBF"
            "x");
  EXPECT_EQ(Field_Message("a.red", 4, "CELL 6,9 1", 7, "bad"),
            (std::vector<std::string>{" => a.red, line 4: bad", " 'CELL 6,9 1'", " -------^"}));
  EXPECT_EQ(Quoted_With_Caret("x", 1), (std::vector<std::string>{" 'x'", "  ^----"}));
  EXPECT_EQ(Quoted_With_Caret("x", 0), (std::vector<std::string>{" 'x'"}));
  // A NUL byte is shown, not the end of the message, the caret still under
  // its field.
  using namespace std::string_view_literals;
  EXPECT_EQ(Field_Message("a.red", 2, "CELL 1 2\0 3"sv, 11, "bad"),
            (std::vector<std::string>{" => a.red, line 2: bad", " 'CELL 1 2\\0 3'",
                                      " " + std::string(12, '-') + "^"}));
  EXPECT_EQ(Quoted_With_Caret("1\0"sv, 2), (std::vector<std::string>{" '1\\0'", " --^"}));
  EXPECT_EQ(Joined_Lines(std::vector<std::string>{"a", "b"}), "a\nb");
}

// A field of a fixed number of numbers holds them wholly and nothing else.
TEST(Keyword_Values, ExactValuesOfAField) {
  float a = 0, b = 0;
  for (const auto& [text, exact] : {std::pair<const char*, bool>{"1 2", true},
                                    {" +.5, 2D1 ", true},
                                    {"1", false},
                                    {"1 2 3", false},
                                    {"1,5 2", false},
                                    {"1 2 x", false},
                                    {"1 2 ! note", false},
                                    {"1 nan", false},
                                    {"? 2", false}})
    EXPECT_EQ(vdl::strings::Text_Values_Refusal(text, {a, b}, "a,b").empty(), exact) << text;
  EXPECT_EQ(vdl::strings::Text_Values_Refusal("0.25 -3", {a, b}, "a,b"), "");
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, -3.0f);
}

namespace {

// A dialog's text of several numbers: read as a free-format line, or
// refused with the field's name.
TEST(Keyword_Values, TextOfAFieldReadOrRefusedByName) {
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(vdl::strings::Text_Values_Refusal("\t+0.5, .25 1D-1 ", {x, y, z}, "x,y,z"), "");
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.25f);
  EXPECT_FLOAT_EQ(z, 0.1f);
  const struct {
    const char* text;
    const char* refusal;
  } refused[] = {
      {"0.5 abc 0", "field 2 of x,y,z, 'abc', is not a number"},
      {"0.5 0.25 ?", "field 3 of x,y,z, '?', is not a number"},
      {"nan 0 0", "field 1 of x,y,z, 'nan', is not a number"},
      {"0.5 0.25 0 1",
       "x,y,z takes 3 values and the line holds more (numbers are written with a decimal "
       "point, not a comma)"},
      {"0,5 0", "x,y,z: '0,5' is written with a decimal comma (numbers are written with a decimal point)"},
      {"0.5 0.25", "x,y,z takes 3 values and holds fewer"},
      {"0.5 0.25 0 note", "field 4 of x,y,z, 'note', is not a number"},
      {"0.5,0.25,0, ! note", "field 4 of x,y,z, '!', is not a number"},
      {"", "x,y,z takes 3 values and holds fewer"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(vdl::strings::Text_Values_Refusal(c.text, {x, y, z}, "x,y,z"), c.refusal) << c.text;
}

// One value alone: a plus sign and exponents read, anything more refused.
TEST(Keyword_Values, OneValueAlone) {
  int n = 0;
  EXPECT_TRUE(vdl::strings::Read_One_Value(" +62\t", records::Target(n)));
  EXPECT_EQ(n, 62);
  for (const char* bad : {"", "62,5", "62 5", "62 P", "6x", "?", "6.5", "62/"})
    EXPECT_FALSE(vdl::strings::Read_One_Value(bad, records::Target(n))) << bad;
  double v = 0;
  EXPECT_TRUE(vdl::strings::Read_One_Value("1.5D1", records::Target(v)));
  EXPECT_EQ(v, 15.0);
  EXPECT_FALSE(vdl::strings::Read_One_Value("nan", records::Target(v)));
}

}  // namespace
