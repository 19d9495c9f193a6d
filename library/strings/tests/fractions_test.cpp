/*
 * Checks the conversion between real numbers and fraction text in both directions, from single
 * values up to whole matrices with an origin. Writers are compared with literal texts and with
 * what the record layer's formats produce; readers are compared with exact floats. Failures show
 * only through the shared Err_Strings flag and its message Err_Strings_Mess, which some calls
 * clear and others leave set, so tests reset them where it matters. The numeric tolerance is
 * shared state too, and decides when a value counts as a fraction.
 */
#include "vdl/strings/fractions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "vdl/numerics/state.hpp"
#include "vdl/strings/state.hpp"

using namespace vdl::strings;

namespace {

using Row = std::array<float, 3>;

// The 9s show that elements without a symbol in the text are really written as 0. The flag is
// cleared first but not afterwards, so the caller can test Err_Strings for this very component.
Row Component(std::string_view text, std::string_view symbols = "xyz") {
  Row row{9.0f, 9.0f, 9.0f};
  Init_Err_Strings();
  Triplet_Component_To_Row(text, row, symbols);
  return row;
}

// No Init_Err_Strings is needed here: Triplet_Text_To_Matrix clears an earlier failure itself.
Triplet_Matrix Matrix(std::string_view text, std::string_view symbols = "abc") {
  Triplet_Matrix m{};
  Triplet_Text_To_Matrix(text, m, symbols);
  return m;
}

constexpr Triplet_Matrix Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}  // namespace

TEST(Fractions, RealToFraction) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, "+1/2"},       {-0.75f, "-3/4"},   {1.0f / 24.0f, "+1/24"},
      {2.5f, "+5/2"},       {1.5f, "+3/2"},     {12.5f, "+12.5000"},
      {-12.5f, "-12.5000"}, {3.0f, "+3"},       {-1.0f, "-1"},
      {0.0f, "0"},          {-0.0f, "0"},       {1.0f / 3.0f, "+1/3"},
      {0.3333f, "+0.3333"}, {-2.0f, "-2"},      {999.0f, "+999"},
      {1000.0f, "+***"},    {-1000.0f, "****"}, {2.0000049f, "+2"},
      {1.0e9f, "+***"},
  };
  // The value is streamed because the table's rows have no other label when one fails.
  for (const auto& c : cases) EXPECT_EQ(Real_To_Fraction(c.value), c.text) << c.value;
}

TEST(Fractions, RealToFractionShort) {
  // The short form has one column less, so 100 already overflows where the long form holds 999. It
  // also writes 1/12 as a decimal, and gives a positive decimal three places but a negative one
  // four.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.125f, "+1/8"}, {0.1234f, "+0.123"}, {-0.1234f, "-0.1234"}, {1.0f / 12.0f, "+0.083"}, {-4.5f, "-9/2"},
      {99.0f, "+99"},   {100.0f, "+**"},     {-100.0f, "***"},      {-99.0f, "-99"},
  };
  for (const auto& c : cases) EXPECT_EQ(Real_To_Fraction_Short(c.value), c.text) << c.value;
}

TEST(Fractions, NotANumberIsNotAFraction) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Real_To_Fraction(nan), "NaN");
  EXPECT_EQ(Real_To_Fraction_Short(nan), "NaN");
}

TEST(Fractions, ToleranceDecidesWhatIsAFraction) {
  // 0.3333 lies about 0.00003 from 1/3: inside this tolerance, but outside the default one.
  vdl::numerics::Set_Numerics_Tolerance(1.0e-3f);
  EXPECT_EQ(Real_To_Fraction(0.3333f), "+1/3");
  // The tolerance outlives the test, and the table in RealToFraction expects 0.3333 to stay a
  // decimal, so it must be put back.
  vdl::numerics::Reset_Numerics_Tolerance();
  EXPECT_EQ(Real_To_Fraction(0.3333f), "+0.3333");
}

TEST(Fractions, VectorTexts) {
  const Row v{0.5f, -0.25f, 1.0f};
  // Inside a vector the leading plus is dropped and the minus kept; an overflowing 1000 likewise
  // loses its plus and leaves three stars.
  EXPECT_EQ(Vector_To_Fractions(v), "(1/2,-1/4,1)");
  EXPECT_EQ(Vector_To_Fractions_Short(v), "(1/2,-1/4,1)");
  const Row w{0.0f, 0.0f, 0.5f};
  EXPECT_EQ(Vector_To_Fractions(w), "(0,0,1/2)");
  const Row twelfth{1.0f / 12.0f, 0.0f, 0.0f};
  EXPECT_EQ(Vector_To_Fractions(twelfth), "(1/12,0,0)");
  EXPECT_EQ(Vector_To_Fractions_Short(twelfth), "(0.083,0,0)");
  const Row wide{-12.5f, 12.5f, 1000.0f};
  EXPECT_EQ(Vector_To_Fractions(wide), "(-12.5000,12.5000,***)");
}

TEST(Fractions, CoefficientText) {
  const struct {
    const char* text;
    float value;
    bool error;
  } cases[] = {
      {"", 1.0f, false},      {"   ", 1.0f, false},   {"+", 1.0f, false},          {"-", -1.0f, false},
      {"-1/2", -0.5f, false}, {"0.25", 0.25f, false}, {"2/3", 2.0f / 3.0f, false}, {"1.5e1", 15.0f, false},
      {"a1", 0.0f, true},     {"1/b", 0.0f, true},    {"1/0", 0.0f, true},
  };
  for (const auto& c : cases) {
    // A good read does not clear the flag, so without this reset the first failing row would mark
    // the rows after it.
    Init_Err_Strings();
    // The 7 shows that a refused text sets the value to 0 and does not leave it as it was.
    float v = 7.0f;
    Coefficient_Text_To_Real(c.text, v);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(Err_Strings, c.error) << c.text;
  }
  Init_Err_Strings();
  float v = 0.0f;
  Coefficient_Text_To_Real("a1", v);
  // The message names the part that failed: the whole text when there is no slash, otherwise the
  // numerator or the denominator alone.
  EXPECT_EQ(Err_Strings_Mess, " The provided symbol is illegal: a1");
  Coefficient_Text_To_Real("x/2", v);
  EXPECT_EQ(Err_Strings_Mess, " The provided symbol is illegal: x");
  Coefficient_Text_To_Real("3/0", v);
  EXPECT_EQ(Err_Strings_Mess, " The provided symbol is illegal: 0");
  // Success does not clear an earlier failure.
  Coefficient_Text_To_Real("2", v);
  EXPECT_TRUE(Err_Strings);
}

TEST(Fractions, ComponentToRow) {
  const struct {
    const char* text;
    Row row;
  } cases[] = {
      {"x", {1, 0, 0}},
      {"+x", {1, 0, 0}},
      {"-y", {0, -1, 0}},
      {"x-y", {1, -1, 0}},
      {"2z", {0, 0, 2}},
      {"-x/2", {-0.5f, 0, 0}},
      {"2y/3", {0, 2.0f / 3.0f, 0}},
      {"x+1/2", {1, 0, 0}},
      {"1/2x", {0.5f, 0, 0}},
      {"-x+y", {-1, 1, 0}},
      {"x-y+z", {1, -1, 1}},
      {"-x-y-z", {-1, -1, -1}},
      {" - x + y ", {-1, 1, 0}},
      {"x-y+z-1/2", {1, -1, 1}},
      {"x+y-z+1-2", {0, 0, 0}},
      {"", {0, 0, 0}},
      {"1/4", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Component(c.text), c.row) << c.text;
    // This reads the flag left by the Component call just above, so the two checks must keep their
    // order.
    EXPECT_FALSE(Err_Strings) << c.text;
  }
  // A repeated symbol is an error, not a sum: the coefficient stays 1 and does not become 2.
  EXPECT_EQ(Component("x+x"), (Row{1, 0, 0}));
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, " The provided symbol is illegal: x+x");
  Component("xy");  // only the first symbol counts: y is left for the reader
  EXPECT_EQ(Err_Strings_Mess, " The provided symbol is illegal: y");
  EXPECT_EQ(Component("X"), (Row{0, 0, 0}));  // symbols match with their case
}

TEST(Fractions, TripletTextToMatrix) {
  EXPECT_EQ(Matrix("x,y,z", "xyz"), Identity);
  EXPECT_EQ(Matrix("-y, x-y, z", "xyz"), (Triplet_Matrix{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
  // A symbol in the wrong case gives zeros without raising the flag, so the flag alone does not
  // tell a caller that nothing matched.
  EXPECT_EQ(Matrix("X,Y,Z", "xyz"), Triplet_Matrix{});
  EXPECT_FALSE(Err_Strings);
  // With fewer than three components the last one goes to the third row: b lands there and the
  // second row stays zero.
  EXPECT_EQ(Matrix("a,b"), (Triplet_Matrix{{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(Matrix("c"), (Triplet_Matrix{{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}}));
  // The call clears an earlier failure.
  Set_Err_Strings("old");
  Matrix("a,b,c");
  EXPECT_FALSE(Err_Strings);
}

TEST(Fractions, MatrixToTripletTextRoundTrips) {
  EXPECT_EQ(Matrix_To_Triplet_Text(Identity, "abc"), "a,b,c");
  // A coefficient of 1 is left unwritten, a denominator follows its symbol, and a row of zeros
  // gives empty text, hence the trailing comma.
  EXPECT_EQ(Matrix_To_Triplet_Text(Triplet_Matrix{{{1, 0, -1}, {0.5f, 0, 0}, {0, 0, 0}}}, "xyz"), "x-z,x/2,");
  EXPECT_EQ(Matrix_To_Triplet_Text(
                Triplet_Matrix{{{-0.75f, 1, 0}, {0, -1.0f / 3.0f, 11.0f / 12.0f}, {0, 0, 3}}}, "abc"),
            "-3a/4+b,-b/3+11c/12,3c");
  // These texts are already in the form the writer uses, so reading and writing them back must
  // reproduce every character.
  for (const char* text : {"a+b,-a+b,c", "-b,a-b,c", "2a,b/2,-c/3", "a-b/24,2b/3+c,-5c/7"}) {
    EXPECT_EQ(Matrix_To_Triplet_Text(Matrix(text), "abc"), text);
    EXPECT_FALSE(Err_Strings);
  }
}

TEST(Fractions, SettingTextToTransform) {
  Triplet_Matrix m{};
  Row origin{};
  Setting_Text_To_Transform("a-b,a+b,c;1/2,0,0", m, origin);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(m, (Triplet_Matrix{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(origin, (Row{0.5f, 0, 0}));

  const struct {
    const char* text;
    Row origin;
  } identity_cases[] = {
      {"a,b,c;0,0,0", {0, 0, 0}},
      {"0,0,0;a,b,c", {0, 0, 0}},    // origin first
      {"(A,B,C;0,0,0)", {0, 0, 0}},  // parentheses and upper case
      {"  a, b, c ; 1/4, -1/4, 0", {0.25f, -0.25f, 0}},
      {"a,b,c;0,,0", {0, 1, 0}},  // a blank coefficient reads as 1
  };
  for (const auto& c : identity_cases) {
    m = {};
    // Values no case expects, so an origin that was not written cannot pass for a zero one.
    origin = {9, 9, 9};
    Setting_Text_To_Transform(c.text, m, origin);
    EXPECT_FALSE(Err_Strings) << c.text;
    EXPECT_EQ(m, Identity) << c.text;
    EXPECT_EQ(origin, c.origin) << c.text;
  }

  // The fourth character of the symbols is the separator between matrix and origin.
  Setting_Text_To_Transform("a,b,c|1/2,0,0", m, origin, "abc|");
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(origin, (Row{0.5f, 0, 0}));
  // The 1/2 inside the matrix part is not carried into the origin, which comes from its own part
  // alone.
  Setting_Text_To_Transform("x+1/2,y,z;0,0,1/3", m, origin, "xyz;");
  EXPECT_EQ(m, Identity);
  EXPECT_EQ(origin, (Row{0, 0, 1.0f / 3.0f}));
}

TEST(Fractions, SettingTextFailures) {
  // Sevens remain only when the separator is missing or the origin lacks three components. Once
  // three are present all are written, a bad one as 0: "1/2,q,0" leaves 0.5, 0, 0.
  const Row untouched{7, 7, 7};
  const struct {
    const char* text;
    const char* message;
    Row origin;
  } cases[] = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c", untouched},
      {"a,b,c;0,0", " Bad origin setting...: 0,0", untouched},
      {"a,b,c;", " Bad origin setting...:", untouched},
      // A bad matrix part is reported, and the origin is read all the same.
      {"a+a,b,c;1/2,0,0", " Bad matrix setting...:  The provided symbol is illegal: a+a", {0.5f, 0, 0}},
      {"a,b,c;1/2,q,0",
       " Bad origing setting...:  The provided symbol is illegal: q :: 1/2,q,0",
       {0.5f, 0, 0}},
      // An origin component is one whole finite number.
      {"a,b,c;0,nan,0",
       " Bad origing setting...:  The provided symbol is illegal: nan :: 0,nan,0",
       {0, 0, 0}},
      {"a,b,c;0,0,-inf",
       " Bad origing setting...:  The provided symbol is illegal: -inf :: 0,0,-inf",
       {0, 0, 0}},
      {"a,b,c;1/2,1/0x2,0",
       " Bad origing setting...:  The provided symbol is illegal: 0x2 :: 1/2,1/0x2,0",
       {0.5f, 0, 0}},
      // When both parts fail, the origin's message wins.
      {"a+a,b,c;1/2,q,0",
       " Bad origing setting...:  The provided symbol is illegal: q :: 1/2,q,0",
       {0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    // The matrix is passed in but not compared afterwards, so its content after a failure is not
    // fixed by this test.
    Triplet_Matrix m = Identity;
    Row origin = untouched;
    Setting_Text_To_Transform(c.text, m, origin);
    EXPECT_TRUE(Err_Strings) << c.text;
    EXPECT_EQ(Err_Strings_Mess, c.message) << c.text;
    EXPECT_EQ(origin, c.origin) << c.text;
  }
}

#include "platform/records/records.hpp"
#include "vdl/strings/text.hpp"

namespace {

// The texts as the formats give them: the integer formats of the two
// layouts and "(a1,i2,a1,i2)" for a fraction.
std::string Formatted(std::string_view format, std::initializer_list<records::Item> items) {
  // Formats pad to fixed widths while the fraction texts hold no blanks: "+ 1/ 2" becomes "+1/2"
  // before comparing.
  return Remove_Blanks(records::Formatted_Text(format, items));
}

}  // namespace

// Integers from the smallest to overflowing fields, and every n/24 in both
// signs, as the record layer writes them.
TEST(Fractions, TextsAsTheirFormatsWriteThem) {
  // Steps of 37 cover the wide range and steps of 1 the small integers: from -1200 the loop
  // reaches -16, walks singly to 20, then strides on past 1000, where the fields overflow.
  for (int n = -1200; n <= 1200; n += (n > -20 && n < 20) ? 1 : 37) {
    const float x = static_cast<float>(n);
    // A positive number has its plus in a column of its own, while zero and negatives share one
    // field with their sign. So 0 gets no plus, and -1000 needs five characters and fills its four
    // with stars.
    EXPECT_EQ(Real_To_Fraction(x), n > 0 ? Formatted("(a1,i3)", {"+", n}) : Formatted("(i4)", {n})) << n;
    EXPECT_EQ(Real_To_Fraction_Short(x), n > 0 ? Formatted("(a1,i2)", {"+", n}) : Formatted("(i3)", {n}))
        << n;
  }
  // The value rounds to 0 but still gets the plus of a positive number; its negative counterpart
  // comes out as a bare 0.
  EXPECT_EQ(Real_To_Fraction(1.0e-7f), "+0");
  EXPECT_EQ(Real_To_Fraction(-1.0e-7f), "0");
  EXPECT_EQ(Real_To_Fraction(5000.0f), "+***");
  EXPECT_EQ(Real_To_Fraction(-5000.0f), "****");
  for (int k = 1; k < 24; ++k) {
    int n = k, d = 24;
    // Reduces k/24 to lowest terms, since the writer gives those: 18/24 becomes 9/12 at f = 2,
    // then 3/4 at f = 3. The bound shrinks with n, which is enough because no common factor
    // exceeds n.
    for (int f = 2; f <= n; ++f)
      while (n % f == 0 && d % f == 0) n /= f, d /= f;
    const float x = static_cast<float>(k) / 24.0f;
    EXPECT_EQ(Real_To_Fraction(x), Formatted("(a1,i2,a1,i2)", {"+", n, "/", d})) << k;
    EXPECT_EQ(Real_To_Fraction(-x), Formatted("(a1,i2,a1,i2)", {"-", n, "/", d})) << k;
  }
  EXPECT_EQ(Real_To_Fraction(23.0f / 24.0f), "+23/24");
  EXPECT_EQ(Real_To_Fraction_Short(23.0f / 24.0f), "+0.958");
}
