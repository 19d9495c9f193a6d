// A number is never written as no number: a record that would hold a real
// that is not finite, or asterisks for a number too wide for its field, is
// not written and the run's stop names the file, the line and the field.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/format.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/unsound_fields.hpp"
#include "units_fixture.hpp"

using namespace records;
using S = Open_Status;
using A = Open_Action;

namespace {

std::vector<std::string> Stops;
void Note_Stop(const std::string& failure) { Stops.push_back(failure); }

// The stop set for a test and put back after it.
struct Stop_Noted {
  Read_Failure_Stop before;
  Stop_Noted() : before(Set_Read_Failure_Stop(Note_Stop)) {
    Stops.clear();
    Forget_Unsound_Fields();
  }
  ~Stop_Noted() { Set_Read_Failure_Stop(before); }
};

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Each kind of write that makes a field of no number: its second record is
// refused, the stop names the file, the line and the field, and the output
// is refused (the write gives Err_Unreadable, the first record stays).
TEST_F(Units_Test, ARecordThatWouldHoldNoNumberStopsTheRun) {
  struct Case {
    const char* name;
    std::function<int(int)> write;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"F too wide",
       [](int u) {
         return Write_Formatted(u, "(1x,a,f8.2)", {"Rp", 1.0e12});
       },
       "line 2 would hold asterisks in columns 4-11 for the value 1000000000000.0000, too wide for its field "
       "F8.2"},
      {"infinity under F",
       [](int u) {
         return Write_Formatted(u, "(a,f10.4)", {"Sigma", Inf});
       },
       "line 2 would hold the value Infinity, no number, in columns 8-15 (F10.4)"},
      {"NaN under ES", [](int u) { return Write_Formatted(u, "(es12.4)", {static_cast<float>(NaN)}); },
       "line 2 would hold the value NaN, no number, in columns 10-12 (ES12.4)"},
      {"minus infinity under G0",
       [](int u) {
         return Write_Formatted(u, "(a,g0)", {"Chi2 = ", -Inf});
       },
       "line 2 would hold the value -Infinity, no number, in columns 8-11 (G0)"},
      {"integer too wide",
       [](int u) {
         return Write_Formatted(u, "(i3,i3)", {std::int32_t{1}, std::int32_t{4711}});
       },
       "line 2 would hold asterisks in columns 4-6 for the value 4711, too wide for its field I3"},
      {"a row of fields too wide",
       [](int u) {
         return Write_Formatted(u, "(3f4.1)", {1.0e5f, 2.0e5f, 3.0e5f});
       },
       "line 2 would hold asterisks in columns 1-12 for the value 300000.000, too wide for its field F4.1"},
      {"list form",
       [](int u) {
         return Write_List(u, {"Deviance:", Inf});
       },
       "line 2 would hold the value Infinity, no number, in columns 29-36 (list form)"},
      {"a field made apart", [](int u) { return Write_Record(u, "  2Thmin " + Fixed_Field(-1.0e38, 8, 3)); },
       "line 2 would hold asterisks in columns 10-17 for the value -9.9999999999999998E+037, too wide for its "
       "field F8.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stop_Noted noted;
    ASSERT_EQ(Open(10, Path("f.out"), Opts(S::Replace, A::Write)), Ok);
    ASSERT_EQ(Write_Record(10, " first line ***** NaN"), Ok);
    EXPECT_EQ(c.write(10), Err_Unreadable);
    EXPECT_TRUE(Is_Refused(10));
    ASSERT_EQ(Stops.size(), 1u);
    EXPECT_EQ(Stops[0], Path("f.out") + ": " + c.said);
    EXPECT_TRUE(Failure_Of_Writing(Stops[0]));
    (void)Close(10);
    EXPECT_FALSE(Unsound_Fields_Noted());
  }
}

// A file opened to add to names the line this run adds; the standard
// output is named as such.
TEST_F(Units_Test, TheLineOfNoNumberIsToldOfTheRunsOwnLines) {
  Make("f.out", "old 1\nold 2\n");
  const Stop_Noted noted;
  Open_Options o = Opts(S::Old, A::Write);
  o.position = Open_Position::Append;
  ASSERT_EQ(Open(11, Path("f.out"), o), Ok);
  EXPECT_EQ(Write_Formatted(11, "(f6.1)", {NaN}), Err_Unreadable);
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_EQ(Stops[0],
            Path("f.out") +
                ": the line 1 this run adds to it would hold the value NaN, no number, in columns 4-6 "
                "(F6.1)");
}

// What may hold such a field: a scratch file, a writer that allows them on
// its thread, a readable write (which writes the number in another form or
// refuses it itself), and texts that only look like one.
TEST_F(Units_Test, FieldsOfNoNumberWhereTheyAreMeant) {
  const Stop_Noted noted;
  Open_Options scratch = Opts(S::Scratch, A::Read_Write);
  ASSERT_EQ(Open(12, "", scratch), Ok);
  EXPECT_EQ(Write_Formatted(12, "(f5.1)", {Inf}), Ok);
  ASSERT_EQ(Open(10, Path("f.out"), Opts(S::Replace, A::Write)), Ok);
  const bool before = Allow_Unsound_Fields(true);
  EXPECT_EQ(Write_Formatted(10, "(f4.1)", {1234.5}), Ok);
  Allow_Unsound_Fields(before);
  EXPECT_EQ(Write_Readable(10, "(f8.2)", {1.0e12}, "the test"), Ok);
  EXPECT_EQ(Write_Record(10, "**********  NaN  Infinity ****"), Ok);
  EXPECT_EQ(Write_Formatted(10, "(a,f6.2)", {"NaN", 1.5}), Ok);
  // Fields made for a text that is never written: a banner of other
  // asterisks, and a NaN that is no field of theirs, are written.
  const std::vector<Item> trial = {1.0e5, NaN};
  (void)Write_Formatted_Records("(f4.1,f10.3)", trial, nullptr, true);
  EXPECT_EQ(Write_Record(10, "************ cost (NaN)"), Ok);
  EXPECT_TRUE(Stops.empty());
  EXPECT_FALSE(Is_Refused(10));
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("f.out"),
            "****\n 1.0E+12\n**********  NaN  Infinity ****\nNaN  1.50\n************ cost (NaN)\n");
}

// A listing's number too wide for its columns goes out wider after a
// blank; a record whose numbers fit is written as the format writes it.
TEST_F(Units_Test, AListingWritesANumberTooWideForItsColumnsWider) {
  const Stop_Noted noted;
  ASSERT_EQ(Open(10, Path("f.out"), Opts(S::Replace, A::Write)), Ok);
  EXPECT_EQ(Write_Listing(10, "(a,f8.4,f8.4)", {" Fc", 1500.0f, 0.25f}), Ok);
  EXPECT_EQ(Write_Listing(10, "(a,f8.4,f8.4)", {" Fc", 15.0f, 0.25f}), Ok);
  EXPECT_TRUE(Stops.empty());
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("f.out"), " Fc 1.5E+03  0.2500\n Fc 15.0000  0.2500\n");
}

// The records of a listing formed apart from its unit (on the threads of a
// table) and written later hold the numbers too wide for their columns
// wider, two side by side too; a record whose numbers fit is as written.
TEST_F(Units_Test, ListingRecordsFormedApartHoldTheirWideNumbers) {
  const Stop_Noted noted;
  int status = Err_Format;
  const std::vector<Item> wide = {7, 2.17683152e8f, 1.27248e13f, 0.5f};
  const std::vector<std::string> lines = Listing_Records("(i4,2f11.1,f8.3)", wide, &status);
  EXPECT_EQ(status, Ok);
  const std::vector<Item> fit = {7, 21.5f, 3.25f, 0.5f};
  const std::vector<std::string> plain = Listing_Records("(i4,2f11.1,f8.3)", fit, &status);
  EXPECT_EQ(status, Ok);
  ASSERT_EQ(Open(10, Path("f.out"), Opts(S::Replace, A::Write)), Ok);
  for (const std::string& l : lines) EXPECT_EQ(Write_Record(10, l), Ok);
  for (const std::string& l : plain) EXPECT_EQ(Write_Record(10, l), Ok);
  EXPECT_TRUE(Stops.empty());
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("f.out"), "   7 217683152. 1.27248E+13   0.500\n   7       21.5        3.2   0.500\n");
}

// Records of a listing made as texts first (a table's rows) and written
// later: each too-wide number goes out wider in its own row (two side by
// side too), and where rows hold the same text, asterisks and all, the
// first written takes the first made.
TEST_F(Units_Test, TextsMadeAheadOfTheirListingKeepTheirOwnWideNumbers) {
  const Stop_Noted noted;
  std::vector<std::string> rows;
  for (const double v : {1.0e9, 2.0e9, 3.0e9})
    rows.push_back(Formatted_Text("(a,f8.2,f6.2)", {" row", v, 0.5}));
  rows.push_back(Formatted_Text("(a,f8.2)", {" row", 4.0e9}));
  rows.push_back(Formatted_Text("(a,f8.2)", {" row", 5.0e9}));
  rows.push_back(Formatted_Text("(a,2f8.2)", {" two", 6.0e9, 7.0e9}));
  ASSERT_EQ(Open(10, Path("f.out"), Opts(S::Replace, A::Write)), Ok);
  Mark_Listing(10);
  for (const std::string& r : rows) EXPECT_EQ(Write_Record(10, r + " end"), Ok);
  EXPECT_TRUE(Stops.empty());
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(
      Bytes("f.out"),
      " row 1000000000.0000000  0.50 end\n row 2000000000.0000000  0.50 end\n row 3000000000.0000000  0.50 end\n"
      " row 4000000000.0000000 end\n row 5000000000.0000000 end\n"
      " two 6000000000.0000000 7000000000.0000000 end\n");
  EXPECT_FALSE(Unsound_Fields_Noted());
}
