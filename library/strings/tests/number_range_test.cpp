// A number of an input file holds in its target or is refused, both ways and
// by every routine that reads one: a number beyond the largest float whose
// square is a float (1.8E+19: a count, a sigma or a parameter beyond it
// gives no finite result), or one below the smallest that a float holds
// ("1e-400", which would come out as zero), is no value; a small value that a float holds (a subnormal) and
// a zero written as one read as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/values.hpp"

using namespace vdl::strings;

namespace {

struct Range_Case {
  const char* text;
  bool held;       // a float holds the number written
  float value;     // its value then
  bool in_double;  // a double target of an input file takes it
};

// The forms, with the float each gives when it holds.
const Range_Case Range_Cases[] = {
    {"1e-400", false, 0.0f, false},
    {"-1.0e-400", false, 0.0f, false},
    {"1D-400", false, 0.0f, false},
    {"0.0001e-320", false, 0.0f, false},
    {"7e-46", false, 0.0f, false},  // below half the smallest subnormal float
    {"1e-50", false, 0.0f, false},  // a double holds it; no input file writes it
    {"1e39", false, 0.0f, false},
    {"-3.5e38", false, 0.0f, false},
    {"1e-40", true, 1e-40f, true},  // subnormal, held
    {"1.4e-45", true, 1.4e-45f, true},
    {"-1.17549435e-38", true, -1.17549435e-38f, true},
    // Past the largest real whose square is a real: no finite result.
    {"3.4e38", false, 0.0f, false},
    {"1e20", false, 0.0f, false},
    {"-1.9e19", false, 0.0f, false},
    {"1.8e19", true, 1.8e19f, true},
    {"-1.8e19", true, -1.8e19f, true},
    {"0.0", true, 0.0f, true},
    {"0", true, 0.0f, true},
    {"-0.0", true, -0.0f, true},
    {"0e-400", true, 0.0f, true},
    {"2.5", true, 2.5f, true},
    // About the reciprocal of the largest: the smallest a data line takes.
    {"5.4e-20", true, 5.4e-20f, true},
    {"-5.5e-20", true, -5.5e-20f, true},
};

TEST(Number_Range, EveryReaderHoldsOrRefusesAlike) {
  for (const Range_Case& c : Range_Cases) {
    SCOPED_TRACE(c.text);
    // A dialog's field or a word: the whole text as one real.
    double whole = -1.0;
    EXPECT_EQ(records::Read_Whole_Real(c.text, whole, true), c.held);
    if (c.held) {
      EXPECT_EQ(static_cast<float>(whole), c.value);
    }
    // A free-format line, into a float and into a double.
    const std::string line = std::string("7 ") + c.text + " 9";
    float f[3] = {-1.0f, -1.0f, -1.0f};
    Values_Read r = Read_Line_Values(line, {f[0], f[1], f[2]});
    EXPECT_EQ(r.status == records::Ok, c.held) << r.status;
    if (c.held) {
      EXPECT_EQ(f[1], c.value);
      EXPECT_EQ(std::signbit(f[1]), std::signbit(c.value));
    } else {
      EXPECT_EQ(r.field, 2u);
      EXPECT_EQ(r.bad, 3u);
      EXPECT_EQ(r.value, c.text);
    }
    double d[3] = {-1.0, -1.0, -1.0};
    r = Read_Line_Values(line, {d[0], d[1], d[2]});
    EXPECT_EQ(r.status == records::Ok, c.in_double);
    if (!c.in_double) {
      EXPECT_EQ(r.field, 2u);
    }
    // A list over lines (counts of a pattern).
    std::size_t filled = 0;
    bool ended = false;
    const records::Target list[] = {f[0], f[1], f[2]};
    r = Read_List_Line(line, list, filled, ended);
    EXPECT_EQ(r.status == records::Ok, c.held);
    // Fixed columns read as written, into a float and into a double.
    records::Field_Fault fault;
    const std::string record = "  7.0" + std::string(20 - std::string(c.text).size(), ' ') + c.text;
    float ff[2] = {-1.0f, -1.0f};
    EXPECT_EQ(
        records::Read_Formatted_As_Written("(f5.0,f20.0)", record, {ff[0], ff[1]}, fault) == records::Ok,
        c.held);
    if (c.held) {
      EXPECT_EQ(ff[1], c.value);
    } else {
      EXPECT_EQ(fault.item, 1u);
      EXPECT_EQ(fault.column, 5u);
    }
    double dd[2] = {-1.0, -1.0};
    EXPECT_EQ(
        records::Read_Formatted_As_Written("(f5.0,f20.0)", record, {dd[0], dd[1]}, fault) == records::Ok,
        c.in_double);
    // Word by word.
    float g[3] = {};
    std::int32_t gi[3] = {};
    std::int32_t count = 0;
    GETNUM(line, g, gi, count);
    EXPECT_EQ(!Err_Strings, c.held) << Err_Strings_Mess;
    if (c.held) {
      EXPECT_EQ(count, 3);
      // GETNUM forms its values digit by digit: the nearest float or the
      // float next to it.
      EXPECT_NEAR(g[1], c.value, std::abs(c.value) * 1e-6f + 1e-45f);
      EXPECT_EQ(g[1] == 0.0f, c.value == 0.0f);
    } else {
      EXPECT_EQ(Failed_Word(line, count), c.text);
    }
    // A validated data line of fixed fields (a control file's, a pattern's):
    // a number held but below the reciprocal of the largest, zero aside,
    // can give no finite result there either (its reciprocal's square
    // passes the reals), and is refused by its own code.
    const bool tiny = c.held && c.value != 0.0f && std::abs(c.value) < FindFMT_Smallest_Real;
    std::string data = line, format;
    Init_FindFMT();
    FindFMT(0, data, "fff", format);
    EXPECT_EQ(FindFMT_Error == 0, c.held && !tiny) << FindFMT_Error;
    if (!c.held) {
      EXPECT_EQ(FindFMT_Error, FindFMT_Beyond_Real);
    } else if (tiny) {
      EXPECT_EQ(FindFMT_Error, FindFMT_Below_Real);
      EXPECT_NE(FindFMT_Message_Table[FindFMT_Below_Real + 2].find("too small"), std::string::npos);
    }
  }
}

}  // namespace
