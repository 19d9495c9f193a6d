// Formatted and list-directed transfers on numbered units.
#include "units_fixture.hpp"

using namespace records;
using S = Open_Status;
using A = Open_Action;

TEST_F(Units_Test, FormattedWritesSendEveryRecordOfTheFormat) {
  ASSERT_EQ(Open(10, Path("f.out"), Opts(S::New, A::Write)), Ok);
  ASSERT_EQ(Write_Formatted(10, "(i3,f6.2/1x,a)", {std::int32_t{5}, 1.5f, "Fe1"}), Ok);
  EXPECT_EQ(Write_Formatted(10, "(i3", {std::int32_t{7}}), Err_Format);  // nothing written
  ASSERT_EQ(Write_List(10, {std::int32_t{5}}), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("f.out"), "  5  1.50\n Fe1\n           5\n");
}

// A unit takes the records as they are made: a write that fails keeps the
// finished records in the file and drops the one being built, as gfortran
// does; a write that asks for too many records stops at the limit.
TEST_F(Units_Test, FormattedWritesSendRecordsAsTheyAreMade) {
  ASSERT_EQ(Open(10, Path("s.out"), Opts(S::New, A::Write)), Ok);
  EXPECT_EQ(Write_Formatted(10, "(i3/i3/i3)", {std::int32_t{1}, std::int32_t{2}, 3.0f}), Err_Item_Type);
  EXPECT_EQ(Write_Formatted(10, "(999999999/)", {}), Err_Too_Many);
  ASSERT_EQ(Write_Formatted(10, "(i3)", {std::int32_t{9}}), Ok);
  ASSERT_EQ(Close(10), Ok);
  const std::string bytes = Bytes("s.out");
  EXPECT_EQ(bytes.substr(0, 9), "  1\n  2\n\n");
  EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), 8 + Max_Records + 4);
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "\n  9\n");
}

// A record in a file keeps the blanks its edits wrote at its end, as
// gfortran writes them; positioning past the last character writes none.
TEST_F(Units_Test, FormattedWritesKeepTheBlanksTheirEditsWrote) {
  ASSERT_EQ(Open(10, Path("b.out"), Opts(S::New, A::Write)), Ok);
  ASSERT_EQ(Write_Formatted(10, "(a)", {"ab   "}), Ok);
  ASSERT_EQ(Write_Formatted(10, "(a,5x)", {"cd"}), Ok);
  ASSERT_EQ(Write_Formatted(10, "(i3,2x,a4)", {std::int32_t{5}, "x"}), Ok);
  ASSERT_EQ(Write_Formatted(10, "(a,t2,a)", {"abc  ", "Z"}), Ok);
  ASSERT_EQ(Write_Formatted(10, "(5x)", {}), Ok);
  ASSERT_EQ(Write_Formatted(10, "(a,'  ')", {"q"}), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("b.out"), "ab   \ncd\n  5     x\naZc  \n\nq  \n");
}

TEST_F(Units_Test, FormattedReadsTakeAsManyRecordsAsTheFormatNeeds) {
  Make("f.dat", "12  3.5 Fe1  7\r\n  1\n  2\n  3\nnext\n");
  ASSERT_EQ(Open(10, Path("f.dat"), Opts(S::Old, A::Read)), Ok);
  std::int32_t i = 0, k = 0, m = 0, n = 0;
  float x = 0;
  std::string label;
  ASSERT_EQ(Read_Formatted(10, "(i2,f5.0,tr1,a3,i3)", {Target(i), Target(x), Target(label, 3), Target(k)}),
            Ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, 3.5f);
  EXPECT_EQ(label, "Fe1");
  EXPECT_EQ(k, 7);
  ASSERT_EQ(Read_Formatted(10, "(i3/i3)", {Target(m), Target(n)}), Ok);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(n, 2);
  std::string r;
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r, "  3");
  EXPECT_EQ(Read_Formatted(10, "(i3/i3)", {Target(m), Target(n)}), Err_Conversion);
  EXPECT_EQ(Read_Formatted(10, "(i3)", {Target(m)}), End_Of_File);
}

// One read over many records takes each record once and stops after the
// last one it needs (a read that started again from the first record for
// each new one would take minutes here).
TEST_F(Units_Test, LongReadsTakeEachRecordOnce) {
  constexpr int n = 200000;
  std::string file;
  for (int k = 0; k < n; ++k) file += std::to_string(k) + "\n";
  Make("long.dat", file + "tail\n");
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "list" : "formatted");
    ASSERT_EQ(Open(10, Path("long.dat"), Opts(S::Old, A::Read)), Ok);
    std::vector<std::int32_t> v(n, -1);
    std::vector<Target> targets(v.begin(), v.end());
    ASSERT_EQ(list ? Read_List(10, targets) : Read_Formatted(10, "(i8)", targets), Ok);
    int wrong = 0;
    for (int k = 0; k < n; ++k) wrong += v[static_cast<std::size_t>(k)] != k;
    EXPECT_EQ(wrong, 0);
    std::string r;
    ASSERT_EQ(Read_Record(10, r), Ok);
    EXPECT_EQ(r, "tail");
    ASSERT_EQ(Close(10), Ok);
  }
}

// At the end of a record a list read goes on in the next one only where the
// value or its separator may: a comma after the record end still separates,
// a string goes on, and a repeat that serves every target left takes no
// further record.
TEST_F(Units_Test, ListReadsAcrossRecordEnds) {
  Make("e.dat", "1\n,2\n'ab\ncd' 3*7\nnext\n");
  ASSERT_EQ(Open(10, Path("e.dat"), Opts(S::Old, A::Read)), Ok);
  std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  std::string s;
  ASSERT_EQ(Read_List(10, {Target(a), Target(b), Target(s, 10), Target(c), Target(d), Target(e)}), Ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(s, "ab cd");
  EXPECT_EQ(c + d + e, 21);
  std::string r;
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r, "next");
}

TEST_F(Units_Test, ListReadsGoOnOverRecordsUntilTheTargetsAreFilled) {
  Make("l.dat", "1, 2\n\n  3 4\n5 / 6\n7\n");
  ASSERT_EQ(Open(10, Path("l.dat"), Opts(S::Old, A::Read)), Ok);
  std::int32_t a = 0, b = 0, c = 0, d = -1;
  ASSERT_EQ(Read_List(10, {Target(a), Target(b), Target(c)}), Ok);
  EXPECT_EQ(a + b * 10 + c * 100, 321);
  ASSERT_EQ(Read_List(10, {Target(a), Target(b)}), Ok);  // the rest of "  3 4" is skipped
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 2);  // "/" leaves it as it was
  ASSERT_EQ(Read_List(10, {Target(d)}), Ok);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(Read_List(10, {Target(d)}), End_Of_File);
}

// The byte-order mark an editor puts at the start of a text file is no part
// of the first record, however the file is read, read again after a rewind
// or a backspace; elsewhere the same bytes are data.
TEST_F(Units_Test, FormattedReadsPassOverAByteOrderMarkAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  Make("m.txt", mark + "TITLE x\n 1.5 2\n" + mark + "z\n");
  ASSERT_EQ(Open(10, Path("m.txt"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(10), (std::vector<std::string>{"TITLE x", " 1.5 2", mark + "z"}));
  ASSERT_EQ(Rewind(10), Ok);
  std::string r;
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r, "TITLE x");
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r, "TITLE x");
  float a = 0.0f;
  std::int32_t b = 0;
  ASSERT_EQ(Read_List(10, {a, b}), Ok);
  EXPECT_EQ(a, 1.5f);
  ASSERT_EQ(Rewind(10), Ok);
  Records_Text rest;
  ASSERT_EQ(Read_Rest(10, rest), Ok);
  EXPECT_EQ(rest.text.substr(0, 7), "TITLE x");
  ASSERT_EQ(Close(10), Ok);
  // A file shorter than a mark, and one that starts with other bytes.
  Make("s.txt", "\xEF\xBB");
  Make("t.txt", "\xEFx\n");
  ASSERT_EQ(Open(11, Path("s.txt"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(11), std::vector<std::string>{"\xEF\xBB"});
  ASSERT_EQ(Open(12, Path("t.txt"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(12), std::vector<std::string>{"\xEFx"});
}
