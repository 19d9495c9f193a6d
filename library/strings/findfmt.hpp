#pragma once
// Validated fixed-field lines. FindFMT takes one data line (the next
// meaningful record of a unit, or a text the caller gives), checks it field
// by field against a format descriptor such as "IIF3I" (I an integer, F a
// real, 1 to 9 or A to E a text of 1 to 14 characters; lower case counts as
// upper case) and builds a read format of edit descriptors, as
// "(i2,f5.0,tr1,a3,i3)", with which the caller reads the values from the line
// through records::Read_Formatted.
//
// Outcome and diagnostics live in module state (one per process, not
// re-entrant): FindFMT_Error, FindFMT_Line and FindFMT_Message.
//
// Positions are 1-based: a position counts the characters of the line
// consumed so far, so the failing character of a check is at that position.
// FindFMT_Line counts the lines of the file from the start value given to
// Init_FindFMT, the first line being start + 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"

namespace vdl::strings {

// The declared length of a read format (a data line is taken whole, and
// the callers' texts of names and formats hold this many characters).
inline constexpr std::size_t FindFMT_Text_Length = 512;

// Capacity of the message: five lines of 132 characters. Lines appended
// beyond the fifth are dropped (the count stays at 5).
inline constexpr std::size_t FindFMT_Message_Capacity = 5;
inline constexpr std::size_t FindFMT_Message_Width = 132;

struct FindFMT_Message_Record {
  std::int32_t count = 0;                                   // filled lines, 0 to 5
  std::array<std::string, FindFMT_Message_Capacity> lines;  // without trailing blanks
};

// Outcome of the last FindFMT call: 0 no error, -1 end of file, below -1 a
// failed record read (-100 minus the I/O status), 1 to 16 a failed check.
// Other readers may store their own codes here.
inline std::int32_t FindFMT_Error = 0;
// Number of the line last read.
inline std::int32_t FindFMT_Line = 0;
inline FindFMT_Message_Record FindFMT_Message;
// The fields the last FindFMT_Reals read the plain way, all of them plain
// numbers between blanks (fewer than the descriptor's when the line ended
// first); -1 when it read the line the long way or read none.
inline std::int32_t FindFMT_Plain_Fields = -1;

// The texts of the codes -2 (every code below -1) to 16, indexed by code + 2.
extern const std::array<std::string_view, 19> FindFMT_Message_Table;
// The code of a real field whose number lies beyond the range of a float.
inline constexpr std::int32_t FindFMT_Beyond_Real = 13;
// The code of a number after the fields of the descriptor (a value too many,
// a decimal comma's second half) on a line that holds them alone: words and
// comments may follow them.
inline constexpr std::int32_t FindFMT_Number_After = 14;
// Whether the lines checked now hold the descriptor's fields alone (a
// number after them fails the check with FindFMT_Number_After); set by a
// reader around the lines of a fixed count, false otherwise.
inline bool FindFMT_Whole_Line = false;
// FindFMT_Whole_Line set for the lines checked during its life.
struct Whole_Lines {
  Whole_Lines() { FindFMT_Whole_Line = true; }
  ~Whole_Lines() { FindFMT_Whole_Line = false; }
  Whole_Lines(const Whole_Lines&) = delete;
  Whole_Lines& operator=(const Whole_Lines&) = delete;
};
// The code of an integer field whose number lies beyond 32 bits.
inline constexpr std::int32_t FindFMT_Beyond_Integer = 15;
// The code of a real field whose number, not zero, lies below
// FindFMT_Smallest_Real in magnitude.
inline constexpr std::int32_t FindFMT_Below_Real = 16;
// The smallest magnitude of a real a data line may give, zero aside: the
// reciprocal of the largest (records::Largest_Input_Real), about 5.4E-20.
// A length, a step, a sigma or a code below it cannot give finite results,
// for its reciprocal's square passes the reals (a metric, a weight).
inline constexpr double FindFMT_Smallest_Real = 5.421010862427522e-20;
// The last code of a failed check.
inline constexpr std::int32_t FindFMT_Last_Check = FindFMT_Below_Real;

// Field codes of the descriptor characters: I integer, F real, and a text of
// N characters has the code 48 + N (N = 1 to 14).
inline constexpr std::int32_t Field_Integer = -1;
inline constexpr std::int32_t Field_Real = -2;

// Sets FindFMT_Line to start and empties the message. FindFMT_Error is kept.
void Init_FindFMT(std::int32_t start = 0);

// Adds n to FindFMT_Line, for lines the caller reads by other means.
void Advance_FindFMT_Line(std::int32_t n);

// Checks one data line against descriptor and builds read_format.
//  unit > 0: the next record of the unit is read into line (whole,
//    however long: the unit refuses a record past Max_Record_Length),
//    left-adjusted, echoed to echo_unit when that is above 0,
//    and skipped (counted in FindFMT_Line) when it is blank or starts with
//    "!" or "#". unit <= 0: the text already in line is checked as it is.
//  Every tab of line is turned into a blank: tabs separate fields as blanks
//  do.
//  read_format_length is the declared length of read_format: a format that
//  does not fit gives code 9.
// On return FindFMT_Error is 0 and read_format complete, or FindFMT_Error
// holds the failure and FindFMT_Message describes it; read_format must then
// not be used.
void FindFMT(std::int32_t unit, std::string& line, std::string_view descriptor, std::string& read_format,
             std::optional<std::int32_t> echo_unit = std::nullopt,
             std::size_t read_format_length = FindFMT_Text_Length);

// A plain decimal number: an optional sign, digits with at most one point
// (at least one digit), then optionally E or e, an optional sign and one to
// four digits; nothing else. When the text is one and its value is within
// the range of float, value is the nearest float to it (what a formatted
// or list-directed read of the text gives) and the result is true;
// otherwise false and value is unchanged.
bool Plain_Real(std::string_view text, float& value);

// FindFMT on a descriptor of real fields only ("fff"), followed by the read
// of its format from the line: the next data line of the unit is taken as
// FindFMT takes it, and the values of its fields go to values (one per
// descriptor character; fields after the data are read as blanks, 0).
// Returns records::Ok when FindFMT_Error is 0 and the read succeeds, the
// read's status when it fails; when FindFMT_Error is not 0 (the end of the
// file, a failed check) values are unchanged and the result is meaningless.
// A line of plain numbers between blanks is read without building the
// format; it gives the same values and statuses as the long way.
int FindFMT_Reals(std::int32_t unit, std::string& line, std::string_view descriptor, std::span<float> values);
// The same on the records of the unit read at once (records::Read_Rest):
// the next data line is the next one of rest.
int FindFMT_Reals(std::int32_t unit, records::Records_Text& rest, std::string& line,
                  std::string_view descriptor, std::span<float> values);

// Composes the first lines of FindFMT_Message for the current FindFMT_Error:
// the code's text, the line quoted, and a caret under the character at
// position (no caret for a position of 0 or less). Codes -1 and 0 change
// nothing.
void Set_FindFMT_Message(std::string_view line, std::int32_t position);

// Appends one item and its comma to read_format, whose first used
// characters are written. width is the field width for a number and the
// number of columns to skip before a text (0 for none); a text's own width
// comes from its code. When a character would fall beyond
// read_format_length, FindFMT_Error becomes 9 and used holds that position.
void Add_Format_Field(std::int32_t code, std::int32_t width, std::int32_t& used, std::string& read_format,
                      std::size_t read_format_length = FindFMT_Text_Length);

}  // namespace vdl::strings
