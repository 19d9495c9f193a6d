// Formatted and list-directed reads, and list-directed writes, against what
// gfortran gives for the same texts (tests/data/read_cases.txt and
// list_cases.txt): the status class and every target afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "platform/records/tests/gfortran_cases.hpp"

namespace {

// gfortran reads an infinity followed by anything; we take only blanks after it.
const std::set<std::string> Deliberately_Errors = {"(f8.3)  Inf x  |"};

struct Read_Case {
  std::string key;
  std::vector<std::string> lines, kinds, values;
  int expected = records::Ok;
};

Read_Case Parse(const fixture::Block& b) {
  Read_Case c;
  c.key = b[0].text;
  for (std::size_t k = 1; k < b.size(); ++k) {
    const std::string& t = b[k].text;
    switch (b[k].tag) {
      case 'L':
        c.lines.push_back(fixture::Bar(t));
        c.key += " " + t;
        break;
      case 'T': c.kinds.push_back(t); break;
      case 'S': c.expected = fixture::Status_Class(t); break;
      case 'V': c.values.push_back(t.substr(t.find(' ') + 1)); break;
      default: break;
    }
  }
  return c;
}

void Check(const Read_Case& c, const fixture::Targets& t, int status) {
  if (Deliberately_Errors.count(c.key)) {
    EXPECT_GT(status, 0) << c.key;
    return;
  }
  EXPECT_EQ(fixture::Class_Of(status), c.expected) << c.key;
  // After a failed conversion the failing target holds whatever the run time left.
  if (c.expected > 0) return;
  for (std::size_t n = 0; n < c.values.size(); ++n) {
    const std::string shown = t.Shown(n);
    // gfortran gives a negative NaN for "-nan"; any NaN will do.
    const bool both_nan = t.kinds[n] == "d" && std::isnan(t.doubles[n]) && c.values[n].substr(1, 2) == "FF8";
    if (!both_nan) {
      EXPECT_EQ(shown, c.values[n]) << c.key << " target " << n + 1;
    }
  }
}

TEST(Read_Formatted, MatchesGfortranTargets) {
  const auto blocks = fixture::Load("read_cases.txt");
  ASSERT_GT(blocks.size(), 100u);
  for (const auto& b : blocks) {
    ASSERT_EQ(b[0].tag, 'D');
    const Read_Case c = Parse(b);
    fixture::Targets t(c.kinds);
    const int status = records::Read_Formatted(b[0].text, std::span<const std::string>(c.lines), t.targets);
    Check(c, t, status);
  }
}

TEST(Read_List, MatchesGfortranTargets) {
  int checked = 0;
  for (const auto& b : fixture::Load("list_cases.txt")) {
    if (b[0].tag != 'Q') continue;
    const Read_Case c = Parse(b);
    fixture::Targets t(c.kinds);
    const int status = records::Read_List(fixture::Bar(b[0].text), t.targets);
    Check(c, t, status);
    ++checked;
  }
  EXPECT_GT(checked, 90);
}

TEST(Write_List, MatchesGfortranRecords) {
  int checked = 0;
  for (const auto& b : fixture::Load("list_cases.txt")) {
    if (b[0].tag != 'P') continue;
    std::vector<records::Item> items;
    std::string expected, key;
    for (const auto& line : b) {
      if (line.tag == 'I') {
        items.push_back(fixture::To_Item(line.text));
        key += " " + line.text;
      }
      if (line.tag == 'R') expected = fixture::Bar(line.text);
    }
    EXPECT_EQ(records::Write_List(items), expected) << key;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST(Read_Formatted, StatusesByKind) {
  std::int32_t i = 0;
  float r = 0;
  EXPECT_EQ(records::Read_Formatted("(i5)", "   12", {r}), records::Err_Item_Type);
  EXPECT_EQ(records::Read_Formatted("(i5)", "  1.5", {i}), records::Err_Conversion);
  EXPECT_EQ(records::Read_Formatted("(i", "1", {i}), records::Err_Format);
  EXPECT_EQ(records::Read_Formatted("(i2/i2)", " 1", {i, i}), records::End_Of_File);
  EXPECT_EQ(records::Read_Formatted("(5x)", "1", {i}), records::Err_Format);
}

TEST(Read_List, ValuesLeftAfterSlashAndNullsStay) {
  std::int32_t a = 1, b = 2, c = 3;
  std::string s = "keep";
  EXPECT_EQ(records::Read_List("7,,9", {a, b, c}), records::Ok);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(records::Read_List("5 /", {a, records::Target(s, 8)}), records::Ok);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(records::Read_List("99999999999", {a}), records::Err_Conversion);
  EXPECT_EQ(a, 5);
}

}  // namespace

namespace {

// The one-pass reader of plain real fields gives the floats of the general F
// read wherever it takes a field, and declines every other field.
TEST(Plain_Reals, SameFloatsAsTheFormattedReadOrDeclined) {
  struct Case {
    const char* field;
    int decimals;
    bool plain;
  };
  const Case cases[] = {
      {"  123.4", 0, true},    {"   -0.0", 0, true},  {" 1234567", 0, true}, {"   42  ", 0, true},
      {"  +7.25", 0, true},    {"   .5  ", 0, true},  {"  -3.  ", 0, true},  {"  0.1  ", 3, true},
      {" 3.4028235", 3, true}, {"   123 ", 3, false}, {"  1.5e3", 0, false}, {"  1 2.5", 0, false},
      {"       ", 0, false},   {"   -   ", 0, false}, {"  1.2.3", 0, false}, {"  1.5d0", 0, false},
      {"   .   ", 0, false},   {"  abc  ", 0, false},
  };
  for (const Case& c : cases) {
    const std::string field = c.field;
    float fast = -99.0f, general = -99.0f;
    const records::Real_Field where{0, field.size(), c.decimals};
    const bool took = records::Read_Plain_Reals(field, std::span(&where, 1), std::span(&fast, 1));
    EXPECT_EQ(took, c.plain) << field;
    if (!took) continue;
    const std::string format = "(f" + std::to_string(field.size()) + "." + std::to_string(c.decimals) + ")";
    ASSERT_EQ(records::Read_Formatted(format, field, {general}), records::Ok) << field;
    EXPECT_EQ(std::signbit(fast), std::signbit(general)) << field;
    EXPECT_EQ(fast, general) << field;
  }
  // Decimal values near float ties and many digits, eight fields a line.
  std::string line;
  std::vector<records::Real_Field> fields;
  for (int k = 0; k < 8; ++k) fields.push_back({static_cast<std::size_t>(k) * 13, 12, 4});
  std::uint64_t seed = 12345;
  for (int trial = 0; trial < 2000; ++trial) {
    line.clear();
    for (int k = 0; k < 8; ++k) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      char text[32];
      std::snprintf(text, sizeof text, "%12.4f ", static_cast<double>(seed >> 30) * 1e-4 - 4e5);
      line += text;
    }
    float fast[8], general[8];
    ASSERT_TRUE(records::Read_Plain_Reals(line, fields, fast)) << line;
    std::vector<records::Target> targets(std::begin(general), std::end(general));
    ASSERT_EQ(records::Read_Formatted("(8(f12.4,1x))", line, targets), records::Ok) << line;
    for (int k = 0; k < 8; ++k) ASSERT_EQ(fast[k], general[k]) << line;
  }
  // A field past the end of the record is the general reader's (padding).
  float v = 0.0f;
  const records::Real_Field beyond{4, 8, 0};
  EXPECT_FALSE(records::Read_Plain_Reals("  12.5", std::span(&beyond, 1), std::span(&v, 1)));
}

// Read as written, a number never runs on past its columns into a column
// the format skips or into the text after it (a number wider than its
// field); numeric fields that abut are read as they stand.
TEST(Read_Formatted_As_Written, ANumberDoesNotRunPastItsColumns) {
  // The targets: 0 an integer and a text, 1 an integer, a real and a
  // text, 2 two reals, 3 an integer and a real.
  const struct {
    const char* format;
    int targets;
    const char* record;
    bool read;
    std::size_t column = 0, width = 0;
    const char* text = "";
  } cases[] = {
      {"(i4,a)", 0, "2920 counts", true},
      {"(i4,a)", 0, "99999999999 counts", false, 0, 11, "99999999999"},
      {"(i5,1x,f5.0,1x,a72)", 1, " 2920   300 title", true},
      {"(i5,1x,f5.0,1x,a72)", 1, " 99999999999   300 title", false, 0, 12, " 99999999999"},
      {"(f8.3,1x,f8.3)", 2, "  10.000   1.000", true},
      {"(f8.3,1x,f8.3)", 2, " 10.0000   1.000", true},  // the number's digits fill its field
      {"(f8.3,1x,f8.3)", 2, "  10.00000 1.000", false, 0, 10, "  10.00000"},
      {"(2(i2,f8.0))", 3, " 1     220 1     214", true},
      {"(i2,f8.0)", 3, "12  12345678", true},    // fields that abut
      {"(i4,3x,f4.1)", 3, "  12deg 1.5", true},  // a unit in the skipped columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " '" + c.record + "'");
    std::int32_t i = 0;
    float f = 0.0f, g = 0.0f;
    std::string text;
    std::vector<records::Target> targets;
    if (c.targets == 0) targets = {i, records::Target(text, 72)};
    if (c.targets == 1) targets = {i, f, records::Target(text, 72)};
    if (c.targets == 2) targets = {f, g};
    if (c.targets == 3) targets = {i, f};
    records::Field_Fault fault;
    EXPECT_EQ(records::Read_Formatted_As_Written(c.format, c.record, targets, fault) == records::Ok, c.read);
    if (c.read) continue;
    EXPECT_EQ(fault.item, 0u);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_EQ(fault.width, c.width);
    EXPECT_EQ(fault.text, c.text);
  }
}

}  // namespace
