#pragma once
// Text layer of the Strings module: case, blanks, words, separator and
// substring positions, replacement, parts of a text, text sets and a real
// value in a field of given width.
//
// Texts are std::string without trailing blanks (only the space is a blank;
// tabs and every other byte count as non-blank). Inputs may carry trailing
// blanks: they are ignored wherever the routine looks at the used part of a
// text. Where a result depends on a declared length (the cut of a word, the
// text being replaced in, the element length of an array of texts), that
// length is an argument.
//
// Positions returned as data are 1-based: position 1 is the first character.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/strings/state.hpp"

namespace vdl::strings {

// "No declared length": the text is not cut.
inline constexpr std::size_t Unlimited = std::string::npos;

// ---------------------------------------------------------------------------
// Case and blanks. Only the ASCII letters change case.

// Copy of text with A..Z turned into a..z.
std::string Lower_Copy(std::string_view text);
// Copy of text with a..z turned into A..Z.
std::string Upper_Copy(std::string_view text);
// In place: A..Z into a..z.
void To_Lower(std::string& text);
// In place: a..z into A..Z.
void To_Upper(std::string& text);
// The characters of text without any blank, in their order.
std::string Remove_Blanks(std::string_view text);
// The words of text with one blank between each two and none around them:
// a tab or a run of blanks is one blank ("F m  -3 m" gives "F m -3 m").
std::string Single_Spaced(std::string_view text);

// ---------------------------------------------------------------------------
// Words. A word is a run of non-blank characters.

// Cuts the first word off line. On return line holds the rest, left-adjusted
// and without trailing blanks. Optional outputs (nullptr when not wanted):
// rest_length, the used length of the rest; word, the word cut to
// word_declared_length characters; word_length, the word's full length.
void Cut_First_Word(std::string& line, std::int32_t* rest_length = nullptr, std::string* word = nullptr,
                    std::int32_t* word_length = nullptr, std::size_t word_declared_length = Unlimited);

// Splits line into words, a text in double quotes counting as one word, and
// stores them in words[0..count-1], each cut to element_length characters.
// The capacity is words.size(). Clears the error state on entry; sets it
// with "Non balanced quotes!" for an unclosed quote and with "Dimension of
// DIRE exceeded" when there are more words than room (count is then
// words.size()). Words stored before a failure stay.
void Split_Words(std::string_view line, std::span<std::string> words, std::int32_t& count,
                 std::size_t element_length = Unlimited);

// ---------------------------------------------------------------------------
// Positions, counts, replacement.

// Positions (1-based) of the first character of separator (a blank when
// separator is empty) in the used part of text, skipping the insides of
// double-quoted texts. At most positions.size() positions are stored and
// count never exceeds that.
void Get_Separator_Positions(std::string_view text, std::string_view separator,
                             std::span<std::int32_t> positions, std::int32_t& count);

// Start positions (1-based) of every occurrence of the used part of substring
// in the used part of text, overlapping ones included. At most
// positions.size() positions are stored and count never exceeds that.
void Get_Substring_Positions(std::string_view text, std::string_view substring,
                             std::span<std::int32_t> positions, std::int32_t& count);

// Number of non-overlapping occurrences of the used part of substring in the
// used part of text, counted from the left. A blank substring gives 0.
std::int32_t Count_Substring(std::string_view text, std::string_view substring);

// Replaces every occurrence of old_text in text by new_text. old_text and
// new_text are taken with their full lengths, trailing blanks included (", "
// is a comma and a blank). text_length is the declared length of text: the
// result is cut to it. warning is blanked and receives a warning line when a
// gap between two occurrences is too long for the piece buffer (the
// replacement is still made). A blank old_text leaves text unchanged.
void Replace_Substring(std::string& text, std::size_t text_length, std::string_view old_text,
                       std::string_view new_text, std::string& warning);

// ---------------------------------------------------------------------------
// Parts of a text.

// The part of text before the last occurrence of the used part of substring;
// the used text when it does not occur (or substring is blank).
std::string Get_Text_Before_Last(std::string_view text, std::string_view substring);

// The part of text after the last occurrence of the used part of separator;
// the whole text when it does not occur; blank for a blank separator.
std::string Get_Text_After_Last(std::string_view text, std::string_view separator);

// The part of path before its last backslash; the whole path without one.
std::string Get_Path_Directory(std::string_view path);

// The part of name from its last "." on (after it when with_dot is false);
// blank when name holds no ".".
std::string Get_File_Extension(std::string_view name, bool with_dot = true);

// ---------------------------------------------------------------------------
// Sets and numbers.

// True when every one of the first count1 texts of list1 is found among the
// first count2 texts of list2, the counts being equal and the declared
// element lengths length1 and length2 being equal; true for counts of 0 or
// less. Counts beyond an array's extent are taken as its extent.
bool Same_Text_Sets(std::span<const std::string> list1, std::size_t length1, std::int32_t count1,
                    std::span<const std::string> list2, std::size_t length2, std::int32_t count2);

// value right-justified in the first width columns of a 40-column text, in a
// fixed-point or exponent layout chosen to fit ("NaN", "INF" for those).
// width is taken within 3..40. The result has no trailing blanks.
std::string Format_Real_Field(float value, std::int32_t width);

}  // namespace vdl::strings
