/*
 * Checks how a line of values and a descriptor of its fields are turned into a read format, and
 * how the values are then read. FindFMT leaves its outcome in globals (FindFMT_Error,
 * FindFMT_Line, FindFMT_Message), so a check looks at them before the next call changes them. Unit
 * 0 stands for a line the caller gives; other units supply their next data record. The last test
 * holds the direct reader FindFMT_Reals to the same results as FindFMT followed by Read_Formatted.
 */
#include "vdl/strings/findfmt.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

using namespace vdl::strings;

namespace {

// For tests that read records from files: a folder of their own, and a line count begun again at
// 0, since the count goes on from one call to the next.
class FindFMT_Files : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("qs-findfmt-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Init_FindFMT();
  }
  void TearDown() override {
    // Units are closed here even when a test stopped half way, so the next test can open the same
    // numbers.
    records::Close_All();
    std::filesystem::remove_all(dir);
  }
  std::string Make(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static void Open_Read(int unit, const std::string& path) {
    records::Open_Options o;
    o.status = records::Open_Status::Old;
    o.action = records::Open_Action::Read;
    ASSERT_EQ(records::Open(unit, path, o), records::Ok);
  }
};

// One line checked against one descriptor. Positions count characters from 1.
struct Given_Line_Case {
  const char* line;
  const char* descriptor;
  int error;
  const char* format;  // expected read format when error is 0
  int position;        // position of the failing character
};

// Checks a given line (unit 0) and returns what FindFMT left.
std::string Check(std::string& line, std::string_view descriptor, std::size_t format_length = 512) {
  std::string format;
  FindFMT(0, line, descriptor, format, std::nullopt, format_length);
  return format;
}

}  // namespace

TEST(FindFMT, FieldChecksOfGivenLines) {
  const Given_Line_Case cases[] = {
      {"1 2", "iiF", 0, "(i1,i2,f1.0)", 0},  // missing last real reads as 0
      {"5", "I3", 0, "(i1,tr1,a3)", 0},      // missing trailing text
      {"A1", "1I", 0, "(a1,i1)", 0},         // number straight after a one-character text
      {"+-5", "I", 4, "", 2},                // one sign to a number
      {"1 99999999999", "II", 15, "", 3},    // an integer beyond 32 bits, named by its field
      {"-2147483649", "I", 15, "", 1},
      {"-2147483648 2147483647", "II", 0, "(i11,i11)", 0},
      {"1.5-2.3", "FF", 0, "(f3.0,f4.0)", 0},       // a sign separates two reals
      {"12-3", "II", 0, "(i2,i2)", 0},              // and two integers
      {"1.5e-3 -2D+1", "FF", 0, "(f6.0,f6.0)", 0},  // exponent signs stay in the field
      {"AB1", "2I", 10, "", 3},
      {"12.5", "I", 3, "", 3},
      {"1.2.3", "F", 4, "", 4},
      {"1E+ 5", "F", 12, "", 4},
      {"E5", "F", 11, "", 1},
      {"E5", "I", 5, "", 1},
      {"1,2", "II", 7, "", 2},
      {"! 5", "I", 7, "", 1},  // a given line is not a comment
      {"1 2", "I F", 6, "", 1},
      {"1", "I F", 6, "", 1},  // invalid even with the data used up
      {"1e+-2", "F", 4, "", 4},
      {"1EE2", "F", 4, "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " against " + c.descriptor);
    std::string line = c.line;
    const std::string format = Check(line, c.descriptor);
    EXPECT_EQ(FindFMT_Error, c.error);
    if (c.error == 0)
      EXPECT_EQ(format, c.format);
    else if (c.position == 1)
      EXPECT_EQ(FindFMT_Message.lines[2], "  ^----");
    else
      EXPECT_EQ(FindFMT_Message.lines[2], " " + std::string(c.position, '-') + "^");
  }
}

TEST(FindFMT, TextFieldsTakeWhatTheyFind) {
  std::string line = "Fe1   O22 12";
  // "Fe1" ends at a blank before its five characters are used up, so it is read as a3. The three
  // blanks after it are stepped over by tr3, while the blank before 12 is part of the integer's
  // i3.
  EXPECT_EQ(Check(line, "5AI"), "(a3,tr3,a3,i3)");
  EXPECT_EQ(FindFMT_Error, 0);
  // A text that fills its width and runs on into the next field.
  line = "abcd 1";
  Check(line, "2I");
  EXPECT_EQ(FindFMT_Error, 10);
}

// A tab separates the values of a line as a blank does, wherever it stands
// and whatever blanks or tabs stand beside it: no tab makes an empty field
// (which would read 0 where a value is written).
TEST_F(FindFMT_Files, TabsSeparateAsBlanksDo) {
  // Five spellings of the same three values, with tabs before, between and after them.
  const std::vector<std::string> lines = {
      "3000.00 207.30798 14.39819",           "3000.00     \t207.30798     14.39819",
      "3000.00\t\t207.30798\t14.39819",       "\t3000.00\t 207.30798 \t 14.39819\t",
      "  \t 3000.00 207.30798\t\t\t14.39819",
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Open_Read(11, Make("tabs.dat", text));
  for (const std::string& l : lines) {
    SCOPED_TRACE(l);
    std::string line;
    // The start value of -1 would show a field that was never read.
    std::vector<float> v(3, -1.0f);
    EXPECT_EQ(FindFMT_Reals(11, line, "fff", v), records::Ok);
    EXPECT_EQ(FindFMT_Error, 0);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    EXPECT_EQ(v, (std::vector<float>{3000.0f, 207.30798f, 14.39819f}));
    // FindFMT changes the line it is given, so it works on a copy, and the format is then applied
    // to that changed copy.
    std::string given = l, format;
    FindFMT(0, given, "fff", format);
    ASSERT_EQ(FindFMT_Error, 0);
    std::vector<float> w(3, -1.0f);
    EXPECT_EQ(records::Read_Formatted(format, given, {w[0], w[1], w[2]}), records::Ok);
    EXPECT_EQ(w, v);
  }
  // Texts and integers are separated alike.
  std::string line = "5\t\t7\tFe1";
  // Each tab has become one blank. The integer takes both blanks before the 7 (i3), but a text
  // would keep a leading blank as its own, so tr1 skips it.
  EXPECT_EQ(Check(line, "II3"), "(i1,i3,tr1,a3)");
  EXPECT_EQ(line, "5  7 Fe1");
}

// An empty line has no value for a first number and fails with 8, while a text field accepts it
// and reads blanks.
TEST(FindFMT, BlankDescriptorAndEmptyLine) {
  std::string line = "1 2";
  Check(line, "   ");
  EXPECT_EQ(FindFMT_Error, 1);
  line.clear();
  Check(line, "I");
  EXPECT_EQ(FindFMT_Error, 8);
  line.clear();
  EXPECT_EQ(Check(line, "3"), "(a3)");
  EXPECT_EQ(FindFMT_Error, 0);
}

TEST(FindFMT, ReadFormatCapacity) {
  std::string line = "1 2 3";
  Check(line, "III", 8);  // "(i1,i2,i" fits, the rest does not
  EXPECT_EQ(FindFMT_Error, 9);
  line = "1 2 3";
  // The closing parenthesis takes the place of the last comma, so this format needs exactly its 10
  // characters.
  EXPECT_EQ(Check(line, "III", 10), "(i1,i2,i2)");
  EXPECT_EQ(FindFMT_Error, 0);
}

// Items are appended with a comma after each, and used counts the characters so far: 1 for the
// parenthesis, then 4, 5, 4, 6 and 3 more give 23.
TEST(FindFMT, AddFormatFieldItems) {
  std::string format = "(";
  std::int32_t used = 1;
  // The code may hold the failure of an earlier test; the check below needs it to start at 0.
  FindFMT_Error = 0;
  Add_Format_Field(Field_Integer, 12, used, format);
  Add_Format_Field(Field_Real, 5, used, format);
  // A text field is coded as the digit character 0 (48) plus its width; the next number is the
  // blanks to skip before it. Here 0 blanks add no tr item, while 120 add "tr120".
  Add_Format_Field(48 + 14, 0, used, format);
  Add_Format_Field(48 + 3, 120, used, format);
  EXPECT_EQ(FindFMT_Error, 0);
  EXPECT_EQ(format, "(i12,f5.0,a14,tr120,a3,");
  EXPECT_EQ(used, 23);
}

// The widths add up to the adjusted line: 2 for "12", 5 for "  3.5", 1 skipped, 3 for "Fe1" and 3
// for "  7" make 14. The point written in "3.5" overrides the zero decimals of f5.0.
TEST_F(FindFMT_Files, WorkedExampleReadsItsValues) {
  const std::string path = Make("a.dat", "  12  3.5 Fe1  7\n");
  Open_Read(21, path);
  std::string line, format;
  FindFMT(21, line, "IF3I", format);
  ASSERT_EQ(FindFMT_Error, 0);
  EXPECT_EQ(line, "12  3.5 Fe1  7");
  EXPECT_EQ(format, "(i2,f5.0,tr1,a3,i3)");
  EXPECT_EQ(FindFMT_Line, 1);

  std::int32_t i = 0, j = 0;
  float x = 0.0f;
  std::string label;
  ASSERT_EQ(records::Read_Formatted(format, line, {i, x, records::Target(label, 3), j}), records::Ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, 3.5f);
  EXPECT_EQ(label, "Fe1");
  EXPECT_EQ(j, 7);
}

// A data line is taken whole: the last value of a line of 600 characters
// is read, never cut off.
TEST_F(FindFMT_Files, LongLineIsReadWhole) {
  const std::string path = Make("l.dat", "1 2" + std::string(600, ' ') + "3\n");
  Open_Read(24, path);
  std::string line;
  std::vector<float> v(3, -1.0f);
  ASSERT_EQ(FindFMT_Reals(24, line, "fff", v), records::Ok);
  ASSERT_EQ(FindFMT_Error, 0);
  EXPECT_EQ(line.size(), 604u);
  EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(FindFMT_Files, SkipsAndEchoesCommentAndBlankLines) {
  const std::string path = Make("c.dat", "\n   ! note\n# hash\n  3 4\n5\n");
  const std::string echo = (dir / "echo.txt").string();
  Open_Read(22, path);
  records::Open_Options w;
  w.status = records::Open_Status::Replace;
  w.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(23, echo, w), records::Ok);

  // The count starts at 10. The blank line, the two comments and "3 4" take it to 14, the call of
  // Advance_FindFMT_Line to 16, and the record "5" to 17.
  Init_FindFMT(10);
  std::string line, format;
  FindFMT(22, line, "II", format, 23);
  ASSERT_EQ(FindFMT_Error, 0);
  EXPECT_EQ(line, "3 4");
  EXPECT_EQ(FindFMT_Line, 14);
  Advance_FindFMT_Line(2);
  FindFMT(22, line, "I", format, 23);
  EXPECT_EQ(FindFMT_Line, 17);
  // The echo unit is closed before the file is read back.
  ASSERT_EQ(records::Close(23), records::Ok);

  std::ifstream in(echo);
  std::vector<std::string> echoed;
  for (std::string s; std::getline(in, s);) echoed.push_back(s);
  // Skipped lines are echoed as well as data lines, all without their leading blanks.
  EXPECT_EQ(echoed, (std::vector<std::string>{"", "! note", "# hash", "3 4", "5"}));
}

// The comment is skipped, then the file ends: code -1 and a message of a single line.
TEST_F(FindFMT_Files, EndOfFileMessage) {
  const std::string path = Make("e.dat", "! only a comment\n");
  Open_Read(7, path);
  std::string line, format;
  FindFMT(7, line, "I", format);
  EXPECT_EQ(FindFMT_Error, -1);
  ASSERT_EQ(FindFMT_Message.count, 1);
  EXPECT_EQ(FindFMT_Message.lines[0], " => Non FATAL End of file !,  logical unit:    7");

  // The end-of-file line goes after the lines already there, up to five.
  line = "1.5";
  FindFMT(0, line, "I", format);
  // A field error starts the message anew, so it has 4 lines and not 5. The first end of file
  // below fills the fifth place; the second finds no room and the count stays 5.
  ASSERT_EQ(FindFMT_Message.count, 4);
  FindFMT(7, line, "I", format);
  FindFMT(7, line, "I", format);
  EXPECT_EQ(FindFMT_Message.count, 5);
  EXPECT_EQ(FindFMT_Message.lines[4], " => Non FATAL End of file !,  logical unit:    7");
}

// A failed read gives -100 less the status of the records layer, here -104, and the message shows
// the 4. The line keeps its earlier text, which the message quotes.
TEST_F(FindFMT_Files, FailedRecordRead) {
  std::string line = "previous", format;
  FindFMT(77, line, "I", format);  // unit 77 is not connected
  EXPECT_EQ(FindFMT_Error, -100 - records::Err_No_Unit);
  ASSERT_EQ(FindFMT_Message.count, 3);
  EXPECT_EQ(FindFMT_Message.lines[0], " FindFMT: data line FORTRAN read error nber:   4");
  EXPECT_EQ(FindFMT_Message.lines[1], " 'previous'");
  EXPECT_EQ(FindFMT_Message.lines[2], " => Please check your input file at line:      1 !");
}

// The message has what was wrong, the quoted line, the caret and the line number, which is 42 as
// the given line follows the 41 already counted.
TEST(FindFMT, MessageQuotesTheLineWithACaret) {
  Init_FindFMT(41);
  std::string line = "12.5";
  Check(line, "I");
  ASSERT_EQ(FindFMT_Error, 3);
  ASSERT_EQ(FindFMT_Message.count, 4);
  EXPECT_EQ(FindFMT_Message.lines[0], " FindFMT: integer field found real !");
  EXPECT_EQ(FindFMT_Message.lines[1], " '12.5'");
  EXPECT_EQ(FindFMT_Message.lines[2], " ---^");
  EXPECT_EQ(FindFMT_Message.lines[3], " => Please check your input file at line:     42 !");

  // Position 1 has its own caret line; position 0 none.
  line = "E5";
  Check(line, "I");
  EXPECT_EQ(FindFMT_Message.lines[2], "  ^----");
  // A blank descriptor is a fault of no character of the line, so the caret line is left out and
  // the line number moves up to index 2.
  line = "1 2";
  Check(line, "");
  ASSERT_EQ(FindFMT_Message.count, 3);
  EXPECT_EQ(FindFMT_Message.lines[1], " '1 2'");
  EXPECT_EQ(FindFMT_Message.lines[2].substr(0, 4), " => ");
}

// A line too long to quote is shown without quote marks and cut to 131 characters after the
// leading blank. The caret then stands one column further left than for a quoted line: position 5
// gives four dashes.
TEST(FindFMT, MessageForLongLinesAndOtherCodes) {
  const std::string line(140, 'x');
  FindFMT_Error = 7;
  Set_FindFMT_Message(line, 5);
  ASSERT_EQ(FindFMT_Message.count, 3);
  EXPECT_EQ(FindFMT_Message.lines[1], " " + std::string(131, 'x'));
  EXPECT_EQ(FindFMT_Message.lines[2], " ----^");
  Set_FindFMT_Message(line, 138);  // beyond what line 2 shows: caret in the last column
  EXPECT_EQ(FindFMT_Message.lines[2].size(), FindFMT_Message_Width);

  FindFMT_Error = 37;
  Set_FindFMT_Message("a", 0);
  EXPECT_EQ(FindFMT_Message.lines[0], " FMT decode error number:37");
  // The code has two columns; 140 does not fit and shows as asterisks.
  FindFMT_Error = 140;
  Set_FindFMT_Message("a", 0);
  EXPECT_EQ(FindFMT_Message.lines[0], " FMT decode error number:**");
  FindFMT_Error = -105;
  Set_FindFMT_Message("a", 0);
  EXPECT_EQ(FindFMT_Message.lines[0], " FindFMT: data line FORTRAN read error nber:   5");
}

// One line brings the count to the largest 32-bit value, and advancing by 5 stays there instead of
// wrapping. Adding the smallest value to it is an exact sum, -1.
TEST(FindFMT, LineCountStaysInRange) {
  Init_FindFMT(std::numeric_limits<std::int32_t>::max() - 1);
  std::string line = "1";
  Check(line, "I");
  Advance_FindFMT_Line(5);
  EXPECT_EQ(FindFMT_Line, std::numeric_limits<std::int32_t>::max());
  Advance_FindFMT_Line(std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(FindFMT_Line, -1);
  // The count is shared by the whole process, so it is set back for the tests that follow.
  Init_FindFMT();
}

// FindFMT_Reals against FindFMT and the read of its format over the same
// lines, plain numbers and others (signs, points, exponents, a D exponent,
// tabs, too few and too many numbers, words, overflow, comments, bad
// fields): the same values to the bit, statuses, codes, counts and lines,
// and the same again from the records of the file read at once.
TEST_F(FindFMT_Files, RealsReadAsTheFormatReadsThem) {
  const std::vector<std::string> lines = {
      "  5.00000  1021.00000  31.95309",
      "5 1021 31",
      "-0 +0.0 -.5",
      "1.e3 .25E-2 7E+05 123456789012345678901234567890",
      "0.1 0.2 0.3 0.4 0.5 0.6",
      "3.4028235e38 1e-45 1.4e-45 1.17549435e-38",
      "1e39 2 3",
      "1e-50 2 3",
      "0e99999 1 2",
      "1.5d3 2 3",
      "1.5-3 2 3",
      "1\t2\t3",
      "1 2",
      "7",
      "! a comment",
      "",
      "# another",
      "1 2 3 remark",
      "1 2 x3",
      "abc 1 2",
      "1 2 3,",
      "1e 2 3",
      "1e+ 2 3",
      "- 1 2 3",
      ". 1 2",
      "+.5 -5. 1E1234",
      "9.99999e-39 16777217 0.30000001192092896",
      "16777216 1677721.7 0.0000000001",
      "1234567e10 12345678e-10 -0.0000000003",
      "0.1e1 33554431e-1 2.000000000000000000001",
      "8388609e3 -8388609e-3 .0000000000999",
      "1021.00000 100000000000 0.000500",
      "-0.000 1e-0010 10.0000000000 167772160000000.0",
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  // Three files with the same bytes let each way of reading move through the records on its own
  // unit.
  const std::string path = Make("reals.dat", text), copy = Make("copy.dat", text),
                    whole = Make("whole.dat", text);
  // Three, four and one fields meet lines with too few, enough and too many numbers.
  for (const char* descriptor : {"fff", "FFFF", "f"}) {
    Open_Read(11, path);
    Open_Read(12, copy);
    Open_Read(13, whole);
    records::Records_Text rest;
    // Takes the records of unit 13 into rest in one go; the third reader then draws its lines from
    // there.
    ASSERT_EQ(records::Read_Rest(13, rest), records::Ok);
    Init_FindFMT();
    std::string long_line, quick_line, rest_line, format;
    for (std::size_t n = 0;; ++n) {
      SCOPED_TRACE(std::string(descriptor) + " record " + std::to_string(n));
      // Four places hold the widest descriptor, and -1 marks those that nothing was read into.
      std::vector<float> want(4, -1.0f), got(4, -1.0f);
      // All three readers advance the same count, so it is put back to this value before the
      // second and the third; otherwise they would count the record again.
      const int before = FindFMT_Line;
      FindFMT(11, long_line, descriptor, format);
      const int want_error = FindFMT_Error, want_count = FindFMT_Line;
      int want_status = records::Ok;
      if (want_error == 0) {
        std::vector<records::Target> targets;
        // One target for each letter of the descriptor, since the format has one item for each.
        for (std::size_t k = 0; k < std::string_view(descriptor).size(); ++k) targets.emplace_back(want[k]);
        want_status = records::Read_Formatted(format, long_line, targets);
      }
      FindFMT_Line = before;
      const int status = FindFMT_Reals(12, quick_line, descriptor, got);
      EXPECT_EQ(FindFMT_Error, want_error);
      EXPECT_EQ(FindFMT_Line, want_count);
      EXPECT_EQ(quick_line, long_line);
      const int plain = FindFMT_Plain_Fields;
      std::vector<float> from_rest(4, -1.0f);
      FindFMT_Line = before;
      const int rest_status = FindFMT_Reals(13, rest, rest_line, descriptor, from_rest);
      EXPECT_EQ(FindFMT_Error, want_error);
      EXPECT_EQ(FindFMT_Line, want_count);
      EXPECT_EQ(rest_line, long_line);
      EXPECT_EQ(FindFMT_Plain_Fields, plain);
      // The end of the file is the loop's only way out. It is tested after all three readers have
      // met it, so their codes and counts are compared there too.
      if (want_error == -1) break;
      // A field error leaves no format to read by, so there are no reference values to compare.
      if (want_error != 0) continue;
      EXPECT_EQ(status, want_status);
      EXPECT_EQ(rest_status, want_status);
      for (std::size_t k = 0; k < want.size(); ++k) {
        // Comparing the bits tells -0 from +0, which == on floats would take as equal; the line
        // "-0 +0.0 -.5" needs this.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(from_rest[k]), std::bit_cast<std::uint32_t>(want[k])) << k;
      }
    }
    records::Close_All();
  }
}
