#pragma once
// Free-format values of a keyword line, misspelt keywords, and the message
// that shows a bad field of a line.
//
// A keyword takes a fixed number of values from the rest of its line, read
// list-directed (blanks, tabs or a comma between values; E, D or Q
// exponents). A number left over after them means the line was not read as
// written: most often a decimal comma, "1,5406" being the two values 1 and
// 5406. The readers here find it so that the caller can refuse the line.
//
// Positions are 1-based, as the caret of the message counts them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace vdl::strings {

// The text as a free-format line holds it: a byte-order mark at its start
// dropped when first is true (the first line of a file), a carriage return
// at its end dropped, and every tab turned into a blank, or with tab_stops
// widened with blanks to the next tab stop (every eighth column) as an
// editor shows it, for a reader that takes fields by their columns.
std::string Free_Format_Line(std::string_view line, bool first = false, bool tab_stops = false);

// The position of the word of text that follows from (0-based) when it
// reads as a number; 0 when it is a word, a comment ("!" or "#"), a "/" or
// nothing. A decimal comma leaves its number right after the values: words
// further on (labels, notes) are the line's own.
std::size_t Number_After(std::string_view text, std::size_t from);

// The position of the first comma of text that stands between two digits
// ("1,5406"), 0 when there is none.
std::size_t Decimal_Comma(std::string_view text);

// The position of the first word (between blanks) made of an optional sign,
// digits, one comma and digits ("0,25"), 0 when there is none: the form of
// a decimal comma where the count of values alone cannot tell it from two
// numbers.
std::size_t Decimal_Comma_Word(std::string_view text);

// What a list-directed read of the values of a line found.
struct Values_Read {
  int status = records::Ok;  // records::Ok, or why the read failed
  // The value that is not wholly a number of its field (a word, "?", a
  // decimal comma's second half in an integer, nan or infinity, a number
  // beyond the reals of its target or lost below them, 1e-400): its position and its field (1-based),
  // 0 when the read failed otherwise (the line ran out) or succeeded.
  std::size_t bad = 0, field = 0;
  std::string value;  // that value as written
  // After a read that succeeded: the position of a number that follows the
  // values read (the first decimal comma before it when there is one, the
  // most likely fault), 0 when a word, a comment or nothing follows.
  std::size_t extra = 0;
};

// Reads the targets from text list-directed, as every free-format line of
// numbers is read: a value that is not a finite number of its target's
// kind fails the read (Err_Conversion) and is named.
Values_Read Read_Line_Values(std::string_view text, std::span<const records::Target> targets);
inline Values_Read Read_Line_Values(std::string_view text, std::initializer_list<records::Target> targets) {
  return Read_Line_Values(text, std::span<const records::Target>(targets.begin(), targets.size()));
}

// Whether the value a target holds is finite and within the reals of a
// float, for a double too, neither beyond the largest nor a double below
// the smallest (a target of integers or texts always is).
bool Finite_Target(const records::Target& t);

// One line of a list of values that runs over lines (the counts of a
// pattern, any number of them to a line), read as a list-directed read of
// many values meets it: blanks or one comma between values, two commas a
// null value (its target keeps what it holds), r*c repeats, "/" the end of
// the list. The line's values go to the first of the targets, as many as it
// holds; filled receives their number and ended whether a "/" ended the
// list; a remark ("!" or "#" opening a word) ends the line. A value that is
// not a finite number of its target, or a word of digits with one comma in
// it ("21,4", a decimal comma that a list read would take for two values),
// fails the read (Err_Conversion) and is named as Read_Line_Values names
// it. A line of more values than the targets reads them into all of them,
// extra then telling where the first value beyond them stands.
Values_Read Read_List_Line(std::string_view text, std::span<const records::Target> targets,
                           std::size_t& filled, bool& ended);

// One line of a list of values separated by commas, as a layout whose
// values are written so describes them (the scan of a UDF file:
// "     220,     214,      219,", its last value followed by "/"): each
// text between two commas is one number of its target, whatever its width,
// blanks or tabs around it, and a comma ending the line ends no value. The
// line's values go to the first of the targets; filled receives their
// number and ended whether a "/" ended the list. A text between commas
// that is not wholly one number (nothing, a word, two numbers "220 214",
// nan, a number beyond the reals) fails the read (Err_Conversion) and is
// named as Read_Line_Values names a value; a value beyond the targets sets
// extra to where it stands.
Values_Read Read_Comma_Line(std::string_view line, std::span<const records::Target> targets,
                            std::size_t& filled, bool& ended);

// Whether the number after the values of a read (extra) follows a decimal
// comma ("2,5" read as 2 and 5): a fault even where a line may hold more
// numbers than the values read.
inline bool Extra_After_Comma(std::string_view text, const Values_Read& read) {
  return read.extra > 0 && read.extra <= text.size() && text[read.extra - 1] == ',';
}

// How the values of a free-format line read as written. Read: every target
// filled and nothing after them, or more values where more may follow (not
// exact) unless a decimal comma split the last one ("2,5" is no 2). Refused:
// a value that is no number, a value too many of an exact line, or that
// decimal comma. Short: the line ran out before the targets. read receives
// what Read_Line_Values found, for the message.
enum class Line_Verdict { Read, Short, Refused };
Line_Verdict Judge_Line_Values(std::string_view text, std::span<const records::Target> targets, bool exact,
                               Values_Read& read);
inline Line_Verdict Judge_Line_Values(std::string_view text, std::initializer_list<records::Target> targets,
                                      bool exact, Values_Read& read) {
  return Judge_Line_Values(text, std::span<const records::Target>(targets.begin(), targets.size()), exact,
                           read);
}

// One value of a keyword that reads as 0 when it is no number (a
// temperature after "TSAMP" or "TEMP"): Value_Read when text holds it as
// written (more words may follow), Value_Unread when a list-directed read
// of it fails too (the caller takes 0), Value_Refused when that read would
// take what is not written (nan, infinity, a decimal comma's first half);
// read receives what Read_Line_Values found, for the message.
enum class Lax_Read { Value_Read, Value_Unread, Value_Refused };
Lax_Read Read_Lax_Value(std::string_view text, const records::Target& target, Values_Read& read);

// Whether a line that is not read as the count numbers a layout puts
// first (a range: start, step and end) was meant as them: of its first
// count words all but one are numbers, or one is written with a decimal
// comma, and the line does not read as count numbers alone. read receives
// what the read of count numbers from the line found, for the message.
bool Meant_As_Numbers(std::string_view line, std::size_t count, Values_Read& read);

// Read_Line_Values with its status as the result and the position of a
// number after the values in extra.
int Read_Values(std::string_view text, std::span<const records::Target> targets, std::size_t& extra);
inline int Read_Values(std::string_view text, std::initializer_list<records::Target> targets,
                       std::size_t& extra) {
  return Read_Values(text, std::span<const records::Target>(targets.begin(), targets.size()), extra);
}

// The text as a message shows it: a NUL byte as \0, never the end of the
// message.
std::string Visible_Text(std::string_view text);

// The line quoted, and a caret under the character at position below it
// (no caret for a position of 0), as the data-line checks show a bad field;
// a NUL byte of the line is shown as \0 (Visible_Text).
std::vector<std::string> Quoted_With_Caret(std::string_view line, std::int32_t position);

// The message of a bad field: " => <file>, line <n>: <what>", then the line
// quoted with the caret under position.
std::vector<std::string> Field_Message(std::string_view file, std::int32_t line_number, std::string_view line,
                                       std::size_t position, std::string_view what);

// The message of a keyword's line whose count numbers, from column
// (0-based) of the line on, do not read as written (Values_Message): a value
// that is no number, or a number after them. Empty when they read, and when
// the line holds fewer values (the caller's own read tells that).
std::vector<std::string> Number_Line_Message(std::string_view file, std::int32_t line_number,
                                             std::string_view line, std::size_t column, std::size_t count,
                                             std::string_view keyword);

// The message of a field of fixed columns that does not read as written
// (records::Read_Formatted_As_Written), in Field_Message's form with the
// caret under the field's text: "columns <a>-<b> (field <n> of <what>),
// '<text>', are not a number as written", or its decimal comma named.
std::vector<std::string> Fixed_Field_Message(std::string_view file, std::int32_t line_number,
                                             std::string_view line, const records::Field_Fault& fault,
                                             std::string_view what);

// The word (between blanks, tabs or commas kept) of text that holds
// position (1-based), as a message names the value at fault: "1,5" for
// the comma of a decimal comma.
std::string Word_At(std::string_view text, std::size_t position);

// The text of a keyword that takes count values and found more.
std::string Too_Many_Values(std::string_view keyword, std::size_t count);

// The text of a value of a keyword that is not a number: "field <n> of
// <keyword>, '<value>', is not a number".
std::string Not_A_Number(std::string_view keyword, std::size_t field, std::string_view value);

// The message of a line whose values do not read as read says (a value
// that is not a number, or a number after the values), in Field_Message's
// form; the keyword names the line's values, count the number it takes,
// and offset is where (0-based) the text read begins in the line.
// Empty when the read succeeded with nothing after the values.
std::vector<std::string> Values_Message(std::string_view file, std::int32_t line_number,
                                        std::string_view line, std::size_t offset, const Values_Read& read,
                                        std::string_view keyword, std::size_t count);

// The text as one free-format value of the target, as an answer or a field
// holds one: false for a blank text, a second value
// or word, or a value that is no number of the target.
bool Read_One_Value(std::string_view text, const records::Target& target);

// The values of a text typed in a dialog's field (or an answer) read into
// the targets as a free-format line is read, the field holding exactly
// them: the empty text when they read as written with nothing after them
// but blanks or commas, otherwise the refusal naming the field by its
// name: "field <k> of <name>, '<value>', is not a number" (a further word
// or comment after the values too), "<name>: '<value>' is written with a
// decimal comma (...)" (a word of digits with one comma in them), "<name>
// takes <n> values and the line holds more (...)" or "<name> takes <n>
// values and holds fewer".
std::string Text_Values_Refusal(std::string_view text, std::span<const records::Target> targets,
                                std::string_view name);
inline std::string Text_Values_Refusal(std::string_view text, std::initializer_list<records::Target> targets,
                                       std::string_view name) {
  return Text_Values_Refusal(text, std::span<const records::Target>(targets.begin(), targets.size()), name);
}

// The Damerau distance of two words (letters missing, added, changed or two
// neighbours swapped), counted up to 2: larger distances give 2.
std::size_t Word_Distance(std::string_view a, std::string_view b);

// The keyword that word (upper case) is one letter away from, or the empty
// text when it is none of them or a keyword itself: a misspelt keyword
// ("K_DVI" for "K_DIV"), and a keyword followed by a character where a
// blank must stand (Glued_Keyword). Words of fewer than four letters are
// too often words of their own and are never taken for one.
std::string_view Near_Keyword(std::string_view word, std::span<const std::string_view> keywords);

// The keyword that begins word (upper case) followed by a character that is
// no printable ASCII, where a blank must stand (a no-break space, U+00A0,
// which an editor may put there and which shows as a blank); empty for
// any other word.
std::string_view Glued_Keyword(std::string_view word, std::span<const std::string_view> keywords);

// The character of text that begins at byte at, as a message names one
// that is no printable ASCII: "U+00A0 (a no-break space)" for a character
// of UTF-8 (its code point, a name for those that look like a blank or a
// sign), "the byte 0xA0" for a byte that begins none, "the control
// character 0x01".
std::string Character_Name(std::string_view text, std::size_t at);

// Where text holds a character that shows as a blank and is none (a
// no-break space, U+00A0, U+2000 to U+200B, U+202F, U+205F, U+3000, U+FEFF),
// which an editor may put for a blank: the byte it begins at, npos when it
// holds none.
std::size_t Blank_Looking_At(std::string_view text);

// The word as the message of a first word that is none of the keywords
// names it after "unknown keyword ": the word, with " (<keyword>?)" after it
// when it is one letter away from one of them; a keyword glued to a
// character where a blank must stand as "<keyword> followed by U+00A0 (a
// no-break space), where a blank must stand".
std::string Unknown_Word_Text(std::string_view word, std::span<const std::string_view> keywords);

// The message of a line whose first word is none of the keywords: " =>
// <file>, line <n>: unknown keyword " and the word as Unknown_Word_Text
// names it.
std::string Unknown_Keyword(std::string_view file, std::int32_t line_number, std::string_view word,
                            std::span<const std::string_view> keywords);

// The lines joined by line ends, for a caller that writes one text.
std::string Joined_Lines(std::span<const std::string> lines);

// The message of the word at position at (1-based) of line written with a
// decimal comma, in Field_Message's form: "<keyword>: '<word>' is written
// with a decimal comma (numbers are written with a decimal point)".
std::vector<std::string> Decimal_Comma_Message(std::string_view file, std::int32_t line_number,
                                               std::string_view line, std::size_t at,
                                               std::string_view keyword);

// How a keyword's reader names a value written with a decimal comma
// ("0,25", which a free-format read takes for the two values 0 and 25):
// As_Word names the word (Decimal_Comma_Message), looked for in the values
// before a comment ("!" or "#") whether or not they read; As_Value_Too_Many
// names the number after the values that the comma makes (Too_Many_Values),
// looked for in the whole text once the values read.
enum class Comma_Named { As_Word, As_Value_Too_Many };

// How a keyword's values read, and the message when they are refused.
struct Keyword_Values {
  Line_Verdict verdict = Line_Verdict::Read;
  std::string message;  // the lines of the refusal joined; empty unless Refused
};

// The values of a keyword's line (line_number of file) from column (0-based)
// on read into the targets, as every free-format line of numbers is read:
// Read when they all read as written with no number after them, Short when
// the line holds fewer (the caller keeps what it had), Refused for a value
// that is no number, a number after the values or a decimal comma, the
// message (Values_Message, Decimal_Comma_Message) naming the file, the line
// and the field with a caret under it.
Keyword_Values Read_Keyword_Values(std::string_view file, std::int32_t line_number, std::string_view line,
                                   std::size_t column, std::span<const records::Target> targets,
                                   std::string_view keyword, Comma_Named comma);

}  // namespace vdl::strings
