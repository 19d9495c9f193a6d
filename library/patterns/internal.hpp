#pragma once
// Helpers shared by the readers and writers of the pattern module: columns
// and words of a line, free-format numbers, point counts checked before
// allocation, and the end of a read (arrays cut to n_points, intensity range).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::patterns::detail {

inline constexpr std::string_view Mess_Points_Zero =
    " Error in Intensity file, Number of points negative or zero!";
inline constexpr std::string_view Mess_Instr = " Error in Intensity file, check your instr parameter!";
inline constexpr std::string_view Mess_Instr2 = " Error in  Intensity file, check your instr parameter!";

// Columns from..to (1-based, inclusive) of the line, as far as it reaches.
std::string Columns(std::string_view line, std::size_t from, std::size_t to = std::string::npos);
// The text without its leading and trailing blanks.
std::string Left_Adjusted(std::string_view text);
// True when the line holds the text from its first column.
bool Starts_With(std::string_view line, std::string_view text);
bool Contains(std::string_view line, std::string_view text);

// One value read list-directed from the text; false when it does not read.
bool Read_Real(std::string_view text, float& value);
bool Read_Integer(std::string_view text, std::int32_t& value);
// Values read list-directed from the text into every element of values.
bool Read_Reals(std::string_view text, std::span<float> values);

// Targets for every element of the values, for one read of many items.
std::vector<records::Target> Targets(std::span<float> values);

// Numbers of a line of a pattern file are read as every free-format line
// of numbers is (vdl::strings::Read_Line_Values): a value that is not a
// finite number of its field, or a number left over where the line's
// fields are fixed, is refused naming the file, the line and the field,
// and the error is set with that message.

// The number (1-based) of the line of the unit's file read last; 0 when it
// cannot be told. It reads the file again: Line_At tells it later from
// records::Unit_Bytes_Left, taken when the line was read.
std::int32_t Line_Of_Unit(std::int32_t unit);
std::int32_t Line_At(std::int32_t unit, std::size_t bytes_left);

// Sets the error to the message of a line of the unit's file that did not
// read as written (vdl::strings::Values_Message): what names the line's
// values, count their number, offset where the text read begins in the
// line; line_number 0 takes the line of the unit read last.
void Refuse_Line(std::int32_t unit, std::string_view line, std::size_t offset,
                 const strings::Values_Read& read, std::string_view what, std::size_t count,
                 std::int32_t line_number = 0);

// The targets read from text, columns offset on of the unit's line (the
// text itself when the line is not given). True when they read; false with
// the error set when a value is not a number (or, when exact, a number
// follows them; without exact, only a number after a decimal comma),
// false without it when the text holds fewer values.
bool Read_Line_Checked(std::int32_t unit, std::string_view text, std::span<const records::Target> targets,
                       std::string_view what, bool exact = true, std::string_view line = {},
                       std::size_t offset = 0);
inline bool Read_Line_Checked(std::int32_t unit, std::string_view text,
                              std::initializer_list<records::Target> targets, std::string_view what,
                              bool exact = true, std::string_view line = {}, std::size_t offset = 0) {
  return Read_Line_Checked(unit, text, std::span<const records::Target>(targets.begin(), targets.size()),
                           what, exact, line, offset);
}

// What a list read over lines (Read_Unit_List) takes after its values:
// Rest_Skipped, the rest of the last line read is not looked at; Line, the
// line that completes the values holds no number after them (a range of
// three values written with a decimal comma, "1,5, 0.1, 6.0", makes four);
// Whole, the targets are all the list holds: no number after them on that
// line nor a later line that begins with a number (not blank lines and
// text after it).
enum class List_End { Rest_Skipped, Line, Whole };

// The targets read from the next records of the unit, as many values to a
// line as it holds (strings::Read_List_Line): records::Ok when they are
// filled, End_Of_File when the file ends first, Err_Conversion with the
// error set when a value is refused, and when a number follows them where
// end refuses it, naming it.
int Read_Unit_List(std::int32_t unit, std::span<const records::Target> targets, std::string_view what,
                   List_End end = List_End::Rest_Skipped);

// Whether the lines of the unit after a list of records (a count of them
// read) hold no more records: true at the end of the file or at a line
// that does not begin with a number (text after the list, left to be read
// next), blank lines passed over. A line that begins with a number (a line given
// twice, or a record too many) is refused (false, the error set: the
// line, what is said of it and the number quoted with a caret).
bool No_Records_After(std::int32_t unit, std::string_view what);

// The x of the point read last and its line: the x a point's x moves on
// from.
struct Point_Line {
  float x = 0.0f;
  std::int32_t line = 0;  // 0: no point yet
  std::string text;       // the x as written there
  float widest = 0.0f;    // the widest step of the points up to it
};

// Whether the x of a point, read from line_number of the unit's file (0:
// the line read last) and written x_text there, moves on from the point
// before: the same x is a point given twice, and where the points' x
// rise, a smaller one is out of order, both refused naming both lines and
// both x as written, and so is a step far past the widest before it
// (Step_Far_Past) (false, the error set); true, before then holding this
// point.
bool X_Moves_On(std::int32_t unit, float x, std::string_view x_text, bool rising, Point_Line& before,
                std::int32_t line_number = 0);

// Sets the error to " => <file>, line <n>: <what>" of the unit's file
// (line_number 0: the line read last), the line quoted below with a caret
// under position (1-based).
void Refuse_Field(std::int32_t unit, std::string_view line, std::size_t position, std::string_view what,
                  std::int32_t line_number = 0);

// Sets the error to " => <file>, line <n>: <what>" of the unit's file
// (line_number 0: the line read last).
void Refuse_At(std::int32_t unit, std::string_view what, std::int32_t line_number = 0);

// Whether the line of the unit read last, which stopped a list of records,
// ends it: a closing text, or a blank line after the last record, as
// strings::List_Line_Refusal tells of the file's lines up to the first that
// begins with a word of closing (a later list's head, as "BANK"); reads
// tells a record. False, the error set naming the file and the line (and
// the value), for a record written wrongly or a blank line before more
// records. It reads the file again.
bool List_Ends_At(std::int32_t unit, const std::function<bool(const std::string&)>& reads,
                  std::string_view what, std::string_view closing);

// Sets the error with message unless a refused field has set it already.
void Fail(std::string_view message);

// The next record of the unit, whole however long: one longer than a record
// may be sets the error naming the file and the line (Err_Long_Record).
int Next_Line(std::int32_t unit, std::string& line);
// Sets the error of line line_number of the unit's file, longer than a
// record may be: " => <file>, line <n> is longer than ...".
void Refuse_Long_Line(std::int32_t unit, std::int32_t line_number);

// Opens an existing file for reading on a free unit: the unit, or -1 with
// the error " The file <name> doesn't exist" or open_message + name.
std::int32_t Open_Existing(const std::string& name, std::string_view open_message);

// The integer part of a count, held within 64 bits (0 for NaN and below).
std::int64_t Saturated_Count(float value);
// Sets the error of a count beyond Max_Pattern_Points and returns false.
bool Refuse_Too_Many(std::int64_t count);
// The count of a constant-step range, the integer part of
// (x_max - x_min) / step + add in single precision, or nullopt with the error
// set (message when the step is not a positive finite number or the count is
// below 1; the limit's message above Max_Pattern_Points).
std::optional<std::int32_t> Range_Count(float x_min, float step, float x_max, float add,
                                        std::string_view message);
// Why a range of constant step (its first x, step and last x) gives no
// points whose x rise: a value not finite, a last x below the first or a
// step not above zero; "" when it gives them. Step_Fault: a step too
// small to move an x of the range (below what a real resolves there).
std::string Range_Fault(float x_min, float step, float x_max);
std::string Step_Fault(float x_min, float step, float x_max);
// Sets the error of such a range read from line line_number of the unit's
// file (0: the line read last): the reader's message first, then
// " => <file>, line <n>: the range from <x_min> by <step> to <x_max> <why>",
// the values as read.
void Refuse_Range(std::int32_t unit, std::string_view message, float x_min, float step, float x_max,
                  std::string_view why, std::int32_t line_number = 0);
// Range_Count of a range read from line line_number of the unit's file:
// a range Range_Fault, Range_Count or Step_Fault refuses is refused naming
// the line and its values (Refuse_Range).
std::optional<std::int32_t> Range_Count_At(std::int32_t unit, std::int32_t line_number, float x_min,
                                           float step, float x_max, float add, std::string_view message);
// True when the count is from 1 to the limit; otherwise sets the error
// (message below 1) and returns false.
bool Check_Count(std::int64_t count, std::string_view message);

// y_min and y_max over the points (Huge_Real and its negative without points).
void Set_Y_Limits(Diffraction_Pattern& pattern);
// Cuts every allocated array to n_points (never grows one).
void Fit_Arrays(Diffraction_Pattern& pattern);
// The end of a successful read: Fit_Arrays, then Set_Y_Limits.
void Finish_Read(Diffraction_Pattern& pattern);

// The unit of a file opened anew for writing (replacing an old one), or -1
// with Err_Pattern set.
std::int32_t Open_For_Writing(std::string_view out_file);
// Nearest integer, halves away from zero, held within 32 bits.
std::int32_t Nearest_Count(float v);

// The variance of a count: its magnitude, and 1 for a count of 0, so that a
// negative count never gives a negative variance (nor a NaN deviation) and
// no point weighs without bound.
float Count_Variance(float count);
// The variances of the first n counts of the pattern.
void Set_Count_Variances(Diffraction_Pattern& pattern, std::size_t n);

// Sets t_sample, t_setting, scale and monitor to 0.
void Zero_Conditions(Diffraction_Pattern& pattern);

// Fields of one line of a fixed-column list: each item is read from its
// columns with its edit (as "(f8.0)"), as written there
// (records::Read_Formatted_As_Written). Returns the number of items stored
// before the first that fails to read (a blank, comma or word among its
// digits, a real that is not finite or beyond the reals fails too).
struct Column_Field {
  std::size_t first;   // first column, 1-based
  std::size_t width;   // columns
  const char* format;  // edit of the field, as "(i2)"
};
std::size_t Read_Columns(std::string_view line, std::span<const Column_Field> fields,
                         std::span<const records::Target> targets);

// Whether the line of a file's heading read last, whose lines stand once
// each, differs from the heading's line before it (before, which then
// holds this one): the same line again is a line given twice, which
// shifts the ones after it, refused naming both lines (false, the error
// set).
bool Heading_Line_Once(std::int32_t unit, std::string_view line, std::string& before);

// Whether a row of counts (the line of the unit read last, its values the
// targets it filled) of a list whose rows cannot be told apart by a count
// or a position differs from the row before it (before, which then holds
// this one): a row of counts written again word for word is a line given
// twice, which shifts every point after it, refused naming both lines
// (false, the error set). A row of no counts (every real of it zero, where
// nothing was counted) may stand twice.
bool Row_Once(std::int32_t unit, std::string_view line, std::string& before,
              std::span<const records::Target> values);

// Read_Columns of the unit's line, a line of numbers alone: false, the
// error set naming the line and the field, when a field does not read, is
// not finite or stops at a decimal comma, when a number follows the last
// field (a fraction or digits spilling past its columns) and when the line
// is blank (no line of zeros).
bool Columns_Read(std::int32_t unit, std::string_view line, std::span<const Column_Field> fields,
                  std::span<const records::Target> targets);

// Sets the error naming the unit's line read last and its field k (0-based
// among the line's fields) that did not read.
void Refuse_Column(std::int32_t unit, std::string_view line, const Column_Field& field, std::size_t k);

// A line layout of repeated fields: count groups of the fields, one after
// the other from column 1, skip columns before each group's fields given in
// the field's first member relative to the group.
std::vector<Column_Field> Repeat_Fields(std::span<const Column_Field> group, std::size_t group_width,
                                        std::size_t count);

// Where a fixed-column list stopped at a field that did not read: its line
// and the field's index (0-based) among the line's fields.
struct Stop_Field {
  bool met = false;  // a field stopped the list
  std::string line;
  std::size_t field = 0;
};

// One list of items read in fixed columns over as many lines as it needs:
// each line holds the fields of line_fields (the first ones on the last
// line). Returns records::Ok when every target is filled, End_Of_File when
// the file ends first, Err_Conversion when a field does not read (the error
// set naming the line and the field, or, when stop is given, the error left
// unset and the line and field told there, for a reader where a line that
// is not numbers ends the list); stored is the number of targets filled.
// With rows_once, each line is a row of counts that stands once (Row_Once).
int Read_Fixed_List(std::int32_t unit, std::span<const Column_Field> line_fields,
                    std::span<const records::Target> targets, std::size_t& stored, Stop_Field* stop = nullptr,
                    bool rows_once = false);

}  // namespace vdl::patterns::detail
