// Formatted writes against gfortran's records for the same format and items
// (tests/data/write_cases.txt), and the properties of formats built at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "platform/records/tests/gfortran_cases.hpp"

namespace {

// Where gfortran does something unsound we return an error instead: it
// writes the bytes of a number under A, a logical of a number's bits under
// L, and reports the end of file for a width that overflows.
const std::set<std::string> Deliberately_Errors = {
    "(a) i 1", "(l2) i 1", "(l2) r 1.0", "(l) s ab|", "(i99999999999) i 1",
};

TEST(Write_Formatted, MatchesGfortranRecords) {
  const auto blocks = fixture::Load("write_cases.txt");
  ASSERT_GT(blocks.size(), 300u);
  int checked = 0;
  for (const auto& b : blocks) {
    ASSERT_EQ(b[0].tag, 'W');
    const std::string& format = b[0].text;
    std::vector<records::Item> items;
    std::vector<std::string> expected;
    std::string key = format;
    int expected_class = records::Ok;
    for (std::size_t k = 1; k < b.size(); ++k) {
      if (b[k].tag == 'I') {
        items.push_back(fixture::To_Item(b[k].text));
        key += " " + b[k].text;
      }
      if (b[k].tag == 'R') {
        // The generator fills the record with BEL before the write; columns
        // that gfortran passes without writing keep it, and are blanks here.
        std::string r = fixture::Bar(b[k].text);
        std::replace(r.begin(), r.end(), '\a', ' ');
        expected.push_back(r);
      }
      if (b[k].tag == 'S') expected_class = fixture::Status_Class(b[k].text);
    }
    int status = -99;
    const auto got = records::Write_Formatted(format, items, &status);
    ++checked;
    if (Deliberately_Errors.count(key)) {
      EXPECT_GT(status, 0) << key;
      continue;
    }
    EXPECT_EQ(fixture::Class_Of(status), expected_class) << key;
    if (expected_class == records::Ok) {
      EXPECT_EQ(got, expected) << key;
    }
  }
  EXPECT_EQ(checked, static_cast<int>(blocks.size()));
}

TEST(Write_Formatted, ErrorStatusesByKind) {
  int status = 0;
  records::Write_Formatted("(i5)", {1.5f}, &status);
  EXPECT_EQ(status, records::Err_Item_Type);
  records::Write_Formatted("(f5.1)", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Item_Type);
  records::Write_Formatted("(i)", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Format);
  // A format that takes no items while items remain must stop, not loop.
  records::Write_Formatted("(2x)", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Format);
  records::Write_Formatted("(i2,(1x))", {std::int32_t{1}, std::int32_t{2}}, &status);
  EXPECT_EQ(status, records::Err_Format);
}

TEST(Write_Formatted, RecordsWrittenBeforeAnErrorAreKept) {
  int status = 0;
  const auto got = records::Write_Formatted("(i3/i3/f5.1)",
                                            {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, &status);
  EXPECT_EQ(status, records::Err_Item_Type);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "  1");
  EXPECT_EQ(got[1], "  2");
}

// The first record only, trailing blanks trimmed; none gives the empty text.
TEST(Formatted_Text, FirstRecordOfTheWrite) {
  struct Case {
    const char* format;
    std::vector<records::Item> items;
    const char* text;
    int status;
  };
  const Case cases[] = {
      {"(i5)", {std::int32_t{42}}, "   42", records::Ok},
      {"(f8.3,a4)", {1.5f, "ab"}, "   1.500  ab", records::Ok},
      {"(a,5x)", {"x  "}, "x", records::Ok},
      {"(i3/i3)", {std::int32_t{1}, std::int32_t{2}}, "  1", records::Ok},
      {"()", {}, "", records::Ok},
      {"(i3", {std::int32_t{1}}, "", records::Err_Format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    int status = -99;
    EXPECT_EQ(records::Formatted_Text(c.format, c.items, &status), c.text);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(records::Formatted_Text("(i4.3)", {std::int32_t{7}}), " 007");
}

TEST(Write_Formatted, RunTimeFormatsAreParsedOnceAndCached) {
  const auto a = records::Parse_Format("(2(i3,1x),f8.3)");
  const auto b = records::Parse_Format(std::string("(2(i3,1x),") + "f8.3)");
  EXPECT_EQ(a.get(), b.get());
  ASSERT_TRUE(a->ok);
  EXPECT_EQ(a->reversion, 0u);
}

TEST(Write_Formatted, HugePositionsAndWidthsFailInsteadOfAllocating) {
  int status = 0;
  records::Write_Formatted("(i99999)", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Format);
  records::Write_Formatted("(100(60000x),a)", {"x"}, &status);
  EXPECT_EQ(status, records::Err_Format);
  records::Write_Formatted("(9999999(9999999(1x)),i1)", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Format);
  // Repeats over edits that move nothing end too.
  records::Write_Formatted("(999999999(999999999('')))", {}, &status);
  EXPECT_EQ(status, records::Err_Format);
  records::Write_Formatted("(i1,999999999(999999999(tl1)))", {std::int32_t{1}}, &status);
  EXPECT_EQ(status, records::Err_Format);
}

// Records are counted however they are asked for: one repeated slash, nested
// groups of slashes, or long records; the write stops at the limit.
TEST(Write_Formatted, RecordsAndCharactersOfAWriteAreBounded) {
  int status = 0;
  for (const char* format : {"(999999999/)", "(10000(10000/))"}) {
    SCOPED_TRACE(format);
    const auto got = records::Write_Formatted(format, {}, &status);
    EXPECT_EQ(status, records::Err_Too_Many);
    EXPECT_EQ(static_cast<std::int64_t>(got.size()), records::Max_Records);
  }
  const std::vector<records::Item> lines(7000, records::Item(std::string(10000, 'x')));
  const auto long_lines = records::Write_Formatted("(a)", lines, &status);
  EXPECT_EQ(status, records::Err_Too_Many);
  EXPECT_LT(long_lines.size(), lines.size());
  const auto got = records::Write_Formatted("(99/)", {}, &status);
  EXPECT_EQ(status, records::Ok);
  EXPECT_EQ(got.size(), 100u);
}

// The place of each item's field: its record, columns and edit, through
// positioning, groups and reversion; the records are those of the plain write.
TEST(Write_Formatted, PlacesOfTheFields) {
  const std::vector<records::Item> items{std::int32_t{7}, 1.5f, "ab", 2.0, 3.0f};
  int status = -1;
  std::vector<records::Field_Place> places;
  const auto got = records::Write_Formatted_Records("(i3,1x,f6.2,t15,a,/,2(es10.2e1))", items, &status, true,
                                                    places);
  EXPECT_EQ(status, records::Ok);
  EXPECT_EQ(got, records::Write_Formatted("(i3,1x,f6.2,t15,a,/,2(es10.2e1))", items));
  ASSERT_EQ(places.size(), 5u);
  struct Want {
    std::size_t record, column, width;
    char edit;
    int w, d, e;
  };
  const Want want[] = {{0, 0, 3, 'I', 3, -1, -1},
                       {0, 4, 6, 'F', 6, 2, -1},
                       {0, 14, 2, 'A', -1, -1, -1},
                       {1, 0, 10, 'S', 10, 2, 1},
                       {1, 10, 10, 'S', 10, 2, 1}};
  for (std::size_t k = 0; k < places.size(); ++k) {
    SCOPED_TRACE(k);
    const records::Field_Place& p = places[k];
    EXPECT_EQ(p.record, want[k].record);
    EXPECT_EQ(p.column, want[k].column);
    EXPECT_EQ(p.width, want[k].width);
    EXPECT_EQ(p.edit, want[k].edit);
    EXPECT_EQ(p.w, want[k].w);
    EXPECT_EQ(p.d, want[k].d);
    EXPECT_EQ(p.e, want[k].e);
    EXPECT_EQ(got[p.record].size() >= p.column + p.width, true);
  }
  EXPECT_EQ(got[0].substr(places[1].column, places[1].width), "  1.50");
  // Reversion starts a new record; the places follow it.
  const std::vector<records::Item> three{1.0f, 2.0f, 3.0f};
  records::Write_Formatted_Records("(2f5.1)", three, &status, false, places);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[2].record, 1u);
  EXPECT_EQ(places[2].column, 0u);
}

// Fixed fields on either side of the widths and magnitudes that take their
// digits straight from to_chars: the same digits either way.
TEST(Write_Formatted, FixedFieldsAtLargeDecimalsAndMagnitudes) {
  struct Case {
    const char* format;
    double value;
    std::string expected;
  };
  const std::string fraction40 = "375" + std::string(37, '0');
  const Case cases[] = {
      {"(f43.40)", 0.375, " 0." + fraction40},
      {"(f44.41)", 0.375, " 0." + fraction40 + "0"},
      {"(f43.40)", -0.375, "-0." + fraction40},
      {"(f2.41)", 0.375, "**"},
      {"(f43.1)", 1361129467683753853853498429727072845824.0, " 1361129467683753853853498429727072845824.0"},
      {"(f44.1)", -87112285931760246646623899502532662132736.0,
       "-87112285931760246646623899502532662132736.0"},
      {"(f5.1)", 1361129467683753853853498429727072845824.0, "*****"},
  };
  for (const Case& c : cases) {
    const auto got = records::Write_Formatted(c.format, {c.value});
    ASSERT_EQ(got.size(), 1u) << c.format;
    EXPECT_EQ(got[0], c.expected) << c.format << " " << c.value;
  }
}

// The field of one value without a format: gfortran's records of a lone
// Fw.d of one real, and the general write of a sweep of values, widths and
// decimals (signs, zeros, rounding up into a new digit, no room for the
// leading zero, stars, Inf and NaN).
TEST(Fixed_Field, SameAsTheWriteOfALoneFEdit) {
  const std::regex lone_f("\\([fF]([0-9]+)\\.([0-9]+)\\)");
  int checked = 0;
  for (const auto& b : fixture::Load("write_cases.txt")) {
    std::smatch m;
    if (!std::regex_match(b[0].text, m, lone_f) || b.size() != 4 || b[1].tag != 'I' || b[2].tag != 'R' ||
        fixture::Status_Class(b[3].text) != records::Ok)
      continue;
    const records::Item item = fixture::To_Item(b[1].text);
    double value = 0.0;
    if (const float* f = std::get_if<float>(&item.value))
      value = *f;
    else if (const double* d = std::get_if<double>(&item.value))
      value = *d;
    else
      continue;
    std::string expected = fixture::Bar(b[2].text);
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(records::Fixed_Field(value, std::stoi(m[1]), std::stoi(m[2])), expected)
        << b[0].text << " " << value;
    ++checked;
  }
  EXPECT_GT(checked, 80);
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,    -0.0,    0.125,     -0.125,   0.5,       0.04999, 0.96,        -0.96,
                           9.9996, -9.9996, 99.5,      123.4567, -123.4567, 1.0e-7,  -1.0e-7,     1.0e6,
                           3.0e9,  -2.5e12, 12345.678, 1.0e30,   inf,       -inf,    std::nan("")};
  for (const double v : values)
    for (int w = 0; w <= 14; ++w)
      for (int d = 0; d <= 6; ++d) {
        const std::string format = "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
        EXPECT_EQ(records::Fixed_Field(v, w, d), records::Formatted_Text(format, {v})) << format << " " << v;
        const float f = static_cast<float>(v);
        EXPECT_EQ(records::Fixed_Field(f, w, d), records::Formatted_Text(format, {f})) << format << " " << f;
      }
}

// The digits of a fixed field are those std::to_chars gives in fixed form
// (the exact binary value rounded, halves to even): F0.d of values of every
// magnitude the fields meet, of exact halves at the last decimal, and of
// doubles near the largest values scaled in integers.
TEST(Fixed_Field, DigitsOfTheExactValueRoundedHalfToEven) {
  const auto expected = [](double v, int d) {
    char buf[512];
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d).ptr;
    std::string t(static_cast<const char*>(buf), end);
    if (d > 0 && t.compare(0, 2, "0.") == 0) t.erase(0, 1);  // F0.d drops the zero before a fraction
    if (d == 0) t += '.';
    return (std::signbit(v) ? "-" : "") + t;
  };
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int n = 0; n < 200000; ++n) {
    const std::uint64_t r = next();
    const int d = static_cast<int>(r % 20);
    // Floats and doubles from about 1e-12 to 1e19.
    const double magnitude = std::ldexp(1.0, static_cast<int>((r >> 8) % 104) - 40);
    double v = magnitude * (1.0 + static_cast<double>(next() >> 11) / 9007199254740992.0);
    if ((r >> 20) & 1) v = static_cast<float>(v);
    if ((r >> 21) & 1) v = -v;
    ASSERT_EQ(records::Fixed_Field(v, 0, d), expected(v, d)) << v << " d " << d;
  }
  for (int d = 0; d <= 17; ++d)
    for (std::int64_t j = 0; j < 400; ++j) {
      const double tie = static_cast<double>(2 * j + 1) / std::ldexp(1.0, d + 1);
      ASSERT_EQ(records::Fixed_Field(tie, 0, d), expected(tie, d)) << tie << " d " << d;
      const double near = std::nextafter(tie, 0.0), above = std::nextafter(tie, 1.0);
      ASSERT_EQ(records::Fixed_Field(near, 0, d), expected(near, d)) << near << " d " << d;
      ASSERT_EQ(records::Fixed_Field(above, 0, d), expected(above, d)) << above << " d " << d;
    }
  for (int d = 0; d <= 17; ++d) {
    const double edge = 1.0e18 / std::pow(10.0, d);
    for (const double v : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 2.0 * edge), 0.0, -0.0,
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()})
      ASSERT_EQ(records::Fixed_Field(v, 0, d), expected(v, d)) << v << " d " << d;
  }
}

// The fixed fields of reals made from their exactly scaled values are the
// general conversion's, sign and all: random reals of every magnitude,
// halves at the last decimal and their neighbours, values at the edge of
// a field's room and of a digit's rounding up, under every width and
// number of decimals the fast form takes; and it declines only a field
// that holds asterisks.
TEST(Write_Exact_Fixed_Field, SameAsTheGeneralConversion) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               1.0f,
                               0.05f,
                               0.95f,
                               9.5f,
                               99.5f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               16777215.0f,
                               4.0e15f};
  const auto near = [&values](double v) {
    const auto f = static_cast<float>(v);
    for (const float g : {f, std::nextafter(f, 0.0f), std::nextafter(f, 2.0f * f + 1.0f)})
      values.insert(values.end(), {g, -g});
  };
  for (int d = 0; d <= records::Most_Exact_Decimals; ++d) {
    const double unit = std::pow(10.0, -d);
    for (int j = 0; j < 64; ++j) near(static_cast<double>(2 * j + 1) / std::ldexp(1.0, d + 1));
    // 9.5 units rounds up into a new digit; the larger nines to the
    // smallest value of each width that does not fit.
    for (double k = 9; k < 1.0e13; k = 10 * k + 9) near((k + 0.5) * unit);
  }
  std::uint32_t state = 0x2545F491u;
  for (int n = 0; n < 40000; ++n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    float f = 0.0f;
    std::memcpy(&f, &state, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  int fast = 0;
  for (int w = 1; w <= 24; ++w)
    for (int d = 0; d <= std::min(w, records::Most_Exact_Decimals); ++d)
      for (const records::Sign_Mode sign : {records::Sign_Mode::Default, records::Sign_Mode::Plus})
        for (const float f : values) {
          records::Edit edit;
          edit.kind = records::Edit_Kind::F;
          edit.w = w;
          edit.d = d;
          std::string general;
          ASSERT_TRUE(records::Write_Real_Field(f, true, edit, 0, sign, general));
          char out[records::Widest_Exact_Field];
          const std::size_t n = records::Write_Exact_Fixed_Field(f, w, d, sign, out);
          if (n != 0) {
            ++fast;
            ASSERT_EQ(std::string(out, n), general) << "F" << w << "." << d << " " << f;
          } else if (std::fabs(static_cast<double>(f)) * std::pow(10.0, d) < 0x1p51) {
            ASSERT_EQ(general, std::string(static_cast<std::size_t>(w), '*'))
                << "F" << w << "." << d << " " << f;
          }
        }
  EXPECT_GT(fast, 1000000);
  // Not a real(4) value, more decimals than it takes, no room for its text.
  char out[records::Widest_Exact_Field];
  EXPECT_EQ(records::Write_Exact_Fixed_Field(0.1, 8, 5, records::Sign_Mode::Default, out), 0u);
  EXPECT_EQ(records::Write_Exact_Fixed_Field(0.1f, 20, 13, records::Sign_Mode::Default, out), 0u);
  EXPECT_EQ(records::Write_Exact_Fixed_Field(0.1f, records::Widest_Exact_Field + 1, 5,
                                             records::Sign_Mode::Default, out),
            0u);
  EXPECT_EQ(records::Write_Exact_Fixed_Field(std::nan(""), 8, 5, records::Sign_Mode::Default, out), 0u);
}

// The Iw fields made in place are Write_Integer_Field's, and only a field
// that holds asterisks is declined.
TEST(Write_Plain_Integer_Field, SameAsTheGeneralConversion) {
  std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  for (std::int64_t p = 1; p <= 1000000000; p *= 10)
    for (const std::int64_t v : {p - 1, p, p + 1, -p + 1, -p, -p - 1})
      values.push_back(static_cast<std::int32_t>(v));
  std::uint32_t state = 0x9E3779B9u;
  for (int n = 0; n < 2000; ++n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    values.push_back(static_cast<std::int32_t>(state >> (n % 32)) * (n % 2 == 0 ? 1 : -1));
  }
  for (int w = 1; w <= 14; ++w)
    for (const records::Sign_Mode sign : {records::Sign_Mode::Default, records::Sign_Mode::Plus})
      for (const std::int32_t v : values) {
        const std::string general = records::Write_Integer_Field(v, w, -1, sign);
        char out[records::Widest_Exact_Field];
        const std::size_t n = records::Write_Plain_Integer_Field(v, w, sign, out);
        if (n != 0)
          ASSERT_EQ(std::string(out, n), general) << "I" << w << " " << v;
        else
          ASSERT_EQ(general, std::string(static_cast<std::size_t>(w), '*')) << "I" << w << " " << v;
      }
}

}  // namespace
