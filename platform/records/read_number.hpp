#pragma once
// Decimal numbers read from input fields and list-directed values: the text
// is split into sign, digits, point and exponent, and the binary value made
// from that by one correctly rounded conversion (strtof or strtod on the
// normalised digits), so a real(4) target gets the nearest float to the
// decimal value itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

struct Number_Parts {
  bool minus = false;
  std::string digits;  // all digits of the significand, leading zeros kept
  bool has_point = false;
  std::int64_t after_point = 0;  // digits after the point
  bool has_exponent = false;
  std::int64_t exponent = 0;
};

// A fixed input field without its leading blanks: optional sign, digits
// with at most one point, then optional exponent (E, D or Q with optional
// sign, or a sign alone) with digits. Blanks are skipped or, with
// blank_zero, read as zeros. A significand without digits is zero; an
// exponent above 9999 in magnitude makes the field bad.
bool Split_Fixed_Field(std::string_view text, bool blank_zero, Number_Parts& parts);

// A list-directed real: the same forms without blanks, at least one digit
// in the significand and in an exponent.
bool Split_List_Real(std::string_view text, Number_Parts& parts);

// Infinity or NaN ("inf", "infinity", "nan", "nan(...)", either case, with
// an optional sign), followed by nothing but blanks.
bool Special_Real(std::string_view text, double& value);

// A real field of a fixed-form record: its first column (0-based), its
// width and the digits after the point that a field without a point takes.
struct Real_Field {
  std::size_t at = 0, width = 0;
  int decimals = 0;
};

// The fields of the record as the F edit descriptor reads them into real(4)
// targets, when each holds a plain decimal number (blanks around it, an
// optional sign, digits with a point, or without one where no digits are
// implied after it) and lies wholly in the record: the same floats, read in
// one pass. False when a field is anything else, for the caller to read the
// record the general way.
bool Read_Plain_Reals(std::string_view record, std::span<const Real_Field> fields, std::span<float> values);

// digits x 10^shift with the sign, in the target's precision.
double Decimal_To_Binary(const Number_Parts& parts, std::int64_t shift, bool single);

// Whether the value made of the parts is zero where a digit of them is not:
// a number below the smallest real of the target ("1e-400", "1e-46" for a
// float), which no value of the target holds. A value that is small but
// held (a subnormal float such as 1e-40) is not lost, nor a zero written
// as one ("0.0", "0e-400").
bool Lost_Below(const Number_Parts& parts, double value);

// The largest magnitude of a real an input file may give: the largest
// whose square is a real of a float (about 1.8E+19). A count, a sigma, a
// position or a parameter beyond it cannot give finite results, for each
// is squared on its way (a weight, a deviation, a metric).
inline constexpr double Largest_Input_Real = 1.8446742974197924e19;
// The shortest length an input file may give where a length of 0 is none
// (a crystallite size, a cell edge, a step): the reciprocal of
// Largest_Input_Real, about 5.4E-20. A length is divided by on its way (a
// reciprocal cell, a size broadening) and the quotient squared; below it
// the results are no finite numbers.
inline constexpr double Smallest_Input_Length = 1.0 / Largest_Input_Real;

// Whether a real read into a target of an input file holds the number
// written: finite, within Largest_Input_Real (for a double target too: an
// input file writes no number beyond it either way) and not lost below
// the smallest real of a float. text is the number as written (blanks
// around it allowed); a text that is no decimal number (nan, infinity)
// holds none.
bool Holds_As_Written(std::string_view text, double value);

// Whether the text (blanks around it allowed) is a decimal number a float
// holds whose magnitude passes Largest_Input_Real: "1e20", "-1e38", and
// not "1e39" (no number of a float), "1e-400", nan or a word.
bool Past_Input_Reals(std::string_view text);
// What a reader says of such a number after quoting it.
inline constexpr const char* Too_Large_Number =
    "is too large a number to give results (its square passes the largest real, 1.8E+19)";

// A whole text (blanks around it allowed) read as one list-directed real,
// the value of a dialog field or of a word: a sign, digits with one point
// ("1." and ".5"), an E, D or Q exponent. False for anything else (a word,
// "?", a decimal comma, a second number, nan, infinity, a hexadecimal
// number) and for a value beyond the target's reals (real(4) when single)
// or past Largest_Input_Real;
// a real(4) value is the float nearest to the decimal value itself. A
// number written with digits other than zero that comes out as zero is
// beyond the target's reals too (1e-400; 1e-46 for real(4)).
bool Read_Whole_Real(std::string_view text, double& value, bool single);

// Whether the word is written as a number (decimal, nan or infinity) that
// no real of a float holds, or that passes Largest_Input_Real: nan,
// infinity, 1e39, 1e20, 1e-400. A reader that
// takes a word that is no number for the start of a text refuses such a
// word instead, as a number written wrongly.
bool Number_Not_Held(std::string_view word);

}  // namespace records
