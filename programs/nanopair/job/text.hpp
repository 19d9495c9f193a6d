#pragma once
// The program's own text operations, beside the library's free-format
// helpers: squeezing and stripping blanks, removing backslash escapes and
// splitting a text into arguments at a set of delimiters. Texts are held
// without trailing blanks; a tab counts with the blanks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nanopair::job {

// The lines of a file of data, each whole however long: a file that cannot
// be opened or read (a folder, a device, a read the system fails), or a
// line longer than a record may be (one line of megabytes), stops the run
// naming the file (and the line).
std::vector<std::string> Read_Data_Lines(const std::string& file);

bool Is_Letter_Char(char c);
bool Is_Digit_Char(char c);

// Left-adjusted; each run of blanks and tabs becomes one blank; other
// control characters are dropped (they do not end a run).
std::string Squeeze_Blanks(std::string_view text);
// Every blank, tab and control character removed.
std::string Strip_Blanks(std::string_view text);
// A backslash is dropped and the character after it kept whatever it is.
std::string Remove_Escapes(std::string_view text);

// Cuts the first argument off text (squeezed first): before receives it
// (escapes kept), separator the delimiter that ended it (a blank when the
// text ran out or the delimiter was a blank not followed by another
// delimiter); text keeps the rest, left-adjusted. An all-blank text is left
// as it is and before unchanged.
void Split_At_Delimiter(std::string& text, std::string_view delimiters, std::string& before,
                        char* separator = nullptr);

// Copies with the letters turned to upper (lower) case outside quoted parts:
// a quote (' or ") opens a part that runs to the next same quote; one
// without its closing quote leaves the rest as it is.
std::string Upper_Unquoted(std::string_view text);
std::string Lower_Unquoted(std::string_view text);

// The first occurrence of substring (all its characters) removed, the rest
// moved left; Delete_All_Substrings repeats until there is none (a blank
// substring changes nothing).
void Delete_Substring(std::string& text, std::string_view substring);
void Delete_All_Substrings(std::string& text, std::string_view substring);

// Only the letters kept.
std::string Keep_Letters(std::string_view text);

// One number read from the text as list-directed input (blanks or a comma
// end it). Status: 0 read; 3 an exponent letter without digits at the end;
// 15 outside the range of the type; otherwise the status of the read
// (negative at the end of the text, positive on an error). The value is
// left as it was unless the status is 0. The integers are the nearest to
// the number read, halves away from zero.
inline constexpr int32_t Exponent_Without_Digits = 3;
inline constexpr int32_t Out_Of_Range = 15;
void Text_To_Real_dp(std::string_view text, double& value, int32_t& status);
void Text_To_Real_sp(std::string_view text, float& value, int32_t& status);
void Text_To_Int_i8(std::string_view text, int64_t& value, int32_t& status);
void Text_To_Int_i4(std::string_view text, int32_t& value, int32_t& status);

// The value written with the edit descriptors of format (without
// brackets, "f10.4"), left-adjusted; a value too wide for its field gives
// asterisks.
std::string Number_To_Text_dp(double value, std::string_view format);
std::string Number_To_Text_sp(float value, std::string_view format);
std::string Number_To_Text_i8(int64_t value, std::string_view format);
std::string Number_To_Text_i4(int32_t value, std::string_view format);

// The record " name = value" on the unit, the value written with format
// (the reals with their trailing zeros trimmed).
void Write_Name_Value_dp(int32_t unit, std::string_view name, double value, std::string_view format);
void Write_Name_Value_sp(int32_t unit, std::string_view name, float value, std::string_view format);
void Write_Name_Value_i8(int32_t unit, std::string_view name, int64_t value, std::string_view format);
void Write_Name_Value_i4(int32_t unit, std::string_view name, int32_t value, std::string_view format);

// The trailing zeros of the mantissa of a number text removed, one kept
// after the point ("1.2500E+02" gives "1.25E+02", "2.000" gives "2.0"); a
// text of zeros alone stays.
std::string Trim_Trailing_Zeros(std::string_view text);

// A text of the declared length moved n places (right for n > 0, left for
// n < 0), blanks coming in; |n| >= length gives a blank text.
std::string Shift_Text(std::string_view text, int32_t n, std::size_t length);
// The insertion (its trimmed length) put at position (1-based) of a text of
// the declared length, the rest moved right and cut at the length; a
// position past the end changes nothing.
std::string Insert_Text(std::string_view text, std::string_view insertion, std::size_t position,
                        std::size_t length);

// The next record of the unit that holds data: leading blanks go, a record
// beginning with "!" is passed over, a later "!" ends the data, blank
// records are passed over. Status 0, or the status of the read that failed.
int32_t Read_Data_Line(int32_t unit, std::string& line);

// The position (1-based) of the bracket that matches the one at position:
// ( [ { < search forward for ) ] } >, and these backward. A character that
// is no bracket, or a bracket without its match, is said on the screen
// ("x is not a valid delimiter", "( has no matching delimiter") and match
// is left as it was.
void Find_Matching_Delimiter(std::string_view text, std::size_t position, std::size_t& match);

// The arguments of text at the delimiters, escapes removed, each cut to
// width characters.
std::vector<std::string> Split_Arguments(std::string_view text, std::string_view delimiters,
                                         std::size_t width = 40);

}  // namespace nanopair::job
