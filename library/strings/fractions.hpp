#pragma once
// Fractions and coordinate-triplet texts. Reals are written as integers,
// fractions ("+1/2", "-3/4") or decimal numbers, vectors as "(1/2,-1/4,0)";
// changes of axes are read from and written to triplet texts such as
// "a+b,-a+b,c", and settings with an origin shift such as "a,b,c;1/2,0,0".
//
// The integer and fraction tests are Is_Integer and Is_Negligible_R under
// Numerics_Tolerance. Readers report through the Strings error state; the
// writers never fail. Results are texts without blanks.
//
// A matrix is an array of three rows: row i holds the coefficients of
// component i of a triplet text, element j belongs to the j-th symbol.
// Symbols are the first three characters of a text such as "abc" or "xyz",
// matched exactly (letter case included).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vdl::strings {

using Triplet_Matrix = std::array<std::array<float, 3>, 3>;

// The fraction text of value: an integer ("+3", "-1", "0"), the fraction
// with the smallest numerator and then denominator, numerators and
// denominators up to 24 ("+1/2", "-3/4", "+5/2"), or else the value in
// F9.4 (F10.4 when negative): "+12.5000". Positive values carry a "+".
// Integers from 1000 up (or -1000 down) come out as asterisks. At most 10
// characters.
std::string Real_To_Fraction(float value);
// As Real_To_Fraction with numerators and denominators up to 9, decimal
// values in F7.3 (F8.4 when negative) and asterisks from 100 up (-100
// down). At most 8 characters.
std::string Real_To_Fraction_Short(float value);

// "(", the three fraction texts without their "+", separated by ",", ")":
// (0.5, -0.25, 1.0) gives "(1/2,-1/4,1)".
std::string Vector_To_Fractions(std::span<const float, 3> vector);
std::string Vector_To_Fractions_Short(std::span<const float, 3> vector);

// Reads one coefficient: blank gives 1, "+" 1 and "-" -1; otherwise a real
// in free form, or two of them as numerator/denominator. On failure (and for
// a zero denominator) value is 0 and the error state is set with
// " The provided symbol is illegal: " and the offending text. The error
// state is not cleared on entry.
void Coefficient_Text_To_Real(std::string_view text, float& value);

// Reads one component ("-a+b", "2x", "x+1/2") into row: row[j] is the
// coefficient of symbol j; constant terms are skipped. A component with
// more than three signs gives a zero row. A symbol taken by two terms sets
// the error state with " The provided symbol is illegal: " and the
// component. The error state is not cleared on entry.
void Triplet_Component_To_Row(std::string_view component, std::span<float, 3> row, std::string_view symbols);

// Clears the error state and reads the three comma-separated components of
// text into the rows of matrix (the text is split at its first and last
// comma; missing components give zero rows).
void Triplet_Text_To_Matrix(std::string_view text, Triplet_Matrix& matrix, std::string_view symbols);

// The triplet text of matrix, row i giving component i, without constant
// terms: the identity gives "a,b,c", the rows (1,1,0), (-1,1,0), (0,0,1)
// give "a+b,-a+b,c", the row (0.5,0,0) gives "a/2".
std::string Matrix_To_Triplet_Text(const Triplet_Matrix& matrix, std::string_view symbols);

// Reads a setting text, a matrix part and an origin part joined by a
// separator (either may come first), into matrix and origin. The first "("
// and ")" are ignored and letters are taken in lower case. Without
// symbols_and_separator the symbols are "abc" and the separator ";";
// otherwise its four characters are the three symbols and the separator.
// Clears the error state on entry and sets it for a missing separator, a bad
// matrix part (the origin is still read) or a bad origin part.
void Setting_Text_To_Transform(std::string_view text, Triplet_Matrix& matrix, std::span<float, 3> origin,
                               std::optional<std::string_view> symbols_and_separator = std::nullopt);

}  // namespace vdl::strings
