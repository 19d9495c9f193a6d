#pragma once
// Free-format numbers of the Strings module: numbers read word by word from a
// line, values with standard deviations in parentheses ("1.234(5)"), the
// search of a keyword in a list of lines, the width of a numeric format, and
// a value with its standard deviation written back as one text.
//
// Failures set the Strings error state (Err_Strings, Err_Strings_Mess) and
// return at once: what was stored before stays, and the count tells how much
// of it is valid. Arrays are the caller's and are never written past their
// extents: a line with more numbers than room is a failure.
//
// Line indices (first, last and the index a search returns in first) are
// 1-based. Not re-entrant.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::strings {

// Reads every word of line as a number: reals[i] its value, integers[i] the
// integer part of its mantissa (the digits before the point, with the sign).
// Both arrays are zeroed over their whole extents first. Clears the error
// state on entry.
void GETNUM(std::string_view line, std::span<float> reals, std::span<std::int32_t> integers,
            std::int32_t& count);
// GETNUM with the error state left as it is, for reading lines on several
// threads: returns the message GETNUM would set, empty when it sets none.
std::string_view GETNUM_Failure(std::string_view line, std::span<float> reals,
                                std::span<std::int32_t> integers, std::int32_t& count);

// Whether a number GETNUM read (its real and the integer part it gave) is a
// whole number within 32 bits, the value of an integer or flag field: "2"
// and "2.0" are, "1.5" (whose integer part is 1), "1e1" (1 before its
// exponent) and "1e10" are not, and such a field refuses them.
bool Whole_Number(float real, std::int32_t integer);

// The word of line that a failed GETNUM (or Get_Numbers_Sigmas) of it
// stopped at, count being the numbers it read before: the word to name in
// the message of the failure.
std::string Failed_Word(std::string_view line, std::int32_t count);

// Where the comment of a line of values begins: the first "!" of the text,
// or when it holds none the first "#" (the first of marks, in their order
// of precedence, found anywhere); npos when there is none. A mark glued to
// a value begins the comment too ("0.45!" reads 0.45), and a "#" before a
// "!" is part of a word.
std::size_t Comment_Start(std::string_view text, std::string_view marks = "!#");

// Reads every word of line before its comment (Comment_Start) as a value
// with an optional standard deviation in parentheses. A value without one
// gets the standard deviation 0. Both arrays are zeroed over their whole
// extents first. Clears the error state on entry.
void Get_Numbers_Sigmas(std::string_view line, std::span<float> values, std::span<float> sigmas,
                        std::int32_t& count);

// ---------------------------------------------------------------------------
// Keyword search in lines[first-1 .. last-1], blind to case. A line whose
// first non-blank character is "!" or the comment character is skipped (a
// blank comment character skips nothing). The key is sought anywhere in the
// line with its whole length: trailing blanks of the key match blanks after
// it in the line or at its end. The following text is the line from the key
// on, without the word that the key begins, left-adjusted. On a match first
// becomes the index of the matching line; without one first stays and the
// error state is not touched.

// text = the following text as written, cut to text_length; blank without a
// match.
void Find_Key_Text(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                   std::string_view key, std::string& text, std::size_t text_length = Unlimited,
                   char comment = ' ');

// As Find_Key_Text; the arrays and count are zeroed before the search, and
// on a match GETNUM reads text when it is not blank. The caller tests
// Err_Strings itself. Without the arrays it is Find_Key_Text.
void Find_Key_Numbers(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                      std::string_view key, std::string& text, std::size_t text_length = Unlimited,
                      char comment = ' ');
void Find_Key_Numbers(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                      std::string_view key, std::string& text, std::span<float> reals,
                      std::span<std::int32_t> integers, std::int32_t& count,
                      std::size_t text_length = Unlimited, char comment = ' ');

// Zeroes the arrays and count, searches, and reads the following text (in
// lower case) with GETNUM; *text (when given) receives that text cut to
// text_length. first becomes the matching index only when the read raised no
// error.
void Find_Key_Numbers_Text(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                           std::string_view key, std::span<float> reals, std::span<std::int32_t> integers,
                           std::int32_t& count, char comment = ' ', std::string* text = nullptr,
                           std::size_t text_length = Unlimited);

// Zeroes the arrays and count, searches, and reads the following text (in
// lower case) as Get_Numbers_Sigmas does. first becomes the matching index
// only when the read raised no error.
void Find_Key_Numbers_Sigmas(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                             std::string_view key, std::span<float> values, std::span<float> sigmas,
                             std::int32_t& count, char comment = ' ');

// ---------------------------------------------------------------------------

// Number of character columns spanned by a parenthesised list of numeric
// edit descriptors, as (3F10.4,2X,I5) -> 37. Does not clear the error state;
// sets it (columns 0) for a field without F, I, G, E or X, or a total of 0.
void NumCol_from_NumFmt(std::string_view format, std::int32_t& columns);

// The value with its standard deviation in parentheses, as " 12.346(12)", the
// decimals set by the standard deviation; the value alone when the standard
// deviation is (near) zero. text_length is the declared length of the text
// that receives it. A leading blank stands in for a plus sign. The sign of
// the standard deviation is ignored; one that is not a number gives the value
// alone.
std::string Format_Value_Sigma(float value, float sigma, std::size_t text_length);

}  // namespace vdl::strings
