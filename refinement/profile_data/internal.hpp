#pragma once
// Helpers shared by the profile-data readers.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data::detail {

inline constexpr int Data_Unit = 4;
inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Parameter_Unit = 2;

inline constexpr std::string_view Bad_Intensity_File =
    " Error on Intensity file, check your instr parameter! ";

// The screen line naming the data file of pattern p and, when line > 0, the
// line, then the box with the text and the stop.
void Stop_Reading(int32_t p, std::string_view box_text, int32_t line);

// Reads the next record of unit 4, counting it in Line_Counter.
int Next_Record(std::string& record);

// Whether no line read so far repeats the line before it word for word:
// false, the run stopped naming both lines, when one does. A layout asks it
// after its heading, whose lines stand once each (a heading line given
// twice shifts the ones after it); its points may repeat (a row of counts
// measured twice is data).
bool Heading_Read_Once(int32_t p);
// Whether the line read last, a row of counts (its intensities counts) of a
// layout whose rows cannot be told apart by a count or a position, is not
// the row before it (before, which then holds this one) written again word
// for word, as every reader of such a list asks (vdl::patterns::
// Row_Repeated): false, the run stopped naming both lines, when it is.
bool Row_Read_Once(int32_t p, std::string& before, std::span<const float> counts);

// List-directed read of values.size() reals from the records of unit 4, as
// many per record as they hold, each record read as every free-format line
// of numbers is (vdl::strings::Read_List_Line); the rest of the last record
// is skipped. On failure the status is returned and line holds the line
// that failed; a value that is not a number (or a decimal comma) is named
// on the screen first.
int Read_Reals(int32_t p, std::span<float> values, int32_t& line);

// The screen lines of a line of the data file of pattern p whose values do
// not read as written (vdl::strings::Values_Message): what names them,
// count their number, offset where the text read begins in the line.
void Say_Values(int32_t p, std::string_view line, std::size_t offset, const vdl::strings::Values_Read& read,
                std::string_view what, std::size_t count, int32_t line_number);

// The targets read from the text, columns offset on of the line, as a
// free-format line of numbers is read: Read when they read; Refused, the
// stop made with box_text naming the line, when a value is not a number or
// a number follows them (when exact; otherwise a number after a decimal
// comma only), the value named on the screen; Short, without a stop, when
// the text holds fewer values.
vdl::strings::Line_Verdict Values_Read_As_Written(int32_t p, std::string_view text,
                                                  std::span<const records::Target> targets,
                                                  std::string_view what, bool exact, std::string_view line,
                                                  std::size_t offset, int32_t line_number,
                                                  std::string_view box_text = Bad_Intensity_File);
inline vdl::strings::Line_Verdict Values_Read_As_Written(int32_t p, std::string_view text,
                                                         std::initializer_list<records::Target> targets,
                                                         std::string_view what, bool exact,
                                                         std::string_view line, std::size_t offset,
                                                         int32_t line_number,
                                                         std::string_view box_text = Bad_Intensity_File) {
  return Values_Read_As_Written(p, text, std::span<const records::Target>(targets.begin(), targets.size()),
                                what, exact, line, offset, line_number, box_text);
}

// Values_Read_As_Written where fewer values stop too, with box_text naming
// the line: true when the values read.
bool Values_Read_Or_Stop(int32_t p, std::string_view text, std::span<const records::Target> targets,
                         std::string_view what, bool exact, std::string_view line, std::size_t offset,
                         int32_t line_number, std::string_view box_text = Bad_Intensity_File);
inline bool Values_Read_Or_Stop(int32_t p, std::string_view text,
                                std::initializer_list<records::Target> targets, std::string_view what,
                                bool exact, std::string_view line, std::size_t offset, int32_t line_number,
                                std::string_view box_text = Bad_Intensity_File) {
  return Values_Read_Or_Stop(p, text, std::span<const records::Target>(targets.begin(), targets.size()), what,
                             exact, line, offset, line_number, box_text);
}

// The temperature after the first "TSAMP" of the line into tsamp, read as
// a free-format value is (words may follow it); false, the run stopped
// naming the line and the field, when it is missing or no number (a word,
// nan, a decimal comma).
bool Take_Tsamp(int32_t p, std::string_view line, float& tsamp, int32_t line_number);

// The "DATT " record of the parameter file when JCIL >= 1.
void Write_Datt_Record(int32_t p);

// A range that cannot make a grid (Step <= 0, Thmax <= Thmin, a step below
// what a real resolves at the range's values) stops, its values and line
// named (the step's own line, step_line, where it stands apart).
bool Check_Range(int32_t p, float thmin, float step, float thmax, int32_t line, int32_t step_line = 0);

// The shortest text of the value that holds its digits, as a message names
// a value read.
std::string Number_Text(float v);

// Whether no keyword of the heading's lines (the first of them line
// first_line of the file) that sets one thing stands twice: false, the run
// stopped with box_text naming both lines, when one does.
bool Keywords_Once(int32_t p, std::span<const std::string> heading, const vdl::strings::Once_Keywords& once,
                   int first_line, std::string_view box_text);

// A value of a range as the data file gives it: the value, the line it
// stands on (0 for one the points give, read from no line), how a message
// names it ("field 1 of _STEPSIZE") and its text as written.
struct Range_Value {
  float value = 0.0f;
  int32_t line = 0;
  std::string name, text;
};

// What keeps a range from making a grid of points, each judged apart, as
// every check of a range judges it: a step not above 0; a value not
// finite; a step that the reals do not tell from nothing at a finite bound
// (first + step not above first, or last + step not above last;
// unresolved_at the first such bound); a last bound not above the first.
struct Range_Faults {
  bool step_not_above_zero = false;
  bool not_finite = false;
  bool unresolved = false;
  float unresolved_at = 0.0f;
  bool reversed = false;
  bool any() const { return step_not_above_zero || not_finite || unresolved || reversed; }
};
Range_Faults Range_Faults_Of(float first, float step, float last);

// Whether the range makes a grid of points: a step above 0 that the reals
// tell from nothing at either end (first + step above first, last + step
// above last), and a last read from a line above the first. Otherwise the
// stop, naming the file, the line and the value at fault (both bounds when
// they stand in the other order). A step without a name (a layout whose
// points give their own abscissae and no step) is not judged.
bool Range_Makes_Grid(int32_t p, const Range_Value& first, const Range_Value& step, const Range_Value& last);

// The abscissa of the point line read before, its line (0: none yet) and
// the widest step of the points up to it.
struct Point_Before {
  float x = 0.0f;
  int32_t line = 0;
  float widest = 0.0f;
};
// Whether the abscissa x of the point line read last rises from the point
// line before it, as the points of a scan do: false, the run stopped naming
// both lines (a point line given twice, or out of order), when it does not,
// or when it lies out of reach (Point_In_Reach). before then holds this
// point.
bool Point_Moves_On(int32_t p, float x, Point_Before& before);
// Whether the abscissa x of a point of pattern p (field 1 of line
// line_number), past the point before, lies within the reach of the points
// before it: a step far past the widest step before it (vdl::patterns::
// Step_Far_Past), or an angle past 180 degrees in a 2theta pattern, stops
// the run naming the file, the line and the field. Every reader of a layout
// whose points give their abscissae asks it of each point; before then
// holds this point.
bool Point_In_Reach(int32_t p, float x, Point_Before& before, int32_t line_number);
// The widest angle a 2theta pattern's point may stand at: the beam turned
// back on itself.
inline constexpr float Widest_Two_Theta = 180.0f;
// The same for a range line's start, step and end, its first three words:
// a number not zero below the smallest a data line may give, a step not
// above zero or an end not past the start stops naming the field at fault.
bool Range_Line_Ok(int32_t p, std::string_view line, const std::array<float, 3>& v, int32_t header_line);
// The range just read (v), checked as Range_Line_Ok when the line read
// last begins with its three values, else as Check_Range.
bool Range_Ok_As_Read(int32_t p, const std::array<float, 3>& v, int32_t line);

// The point count of a regular range, int((Thmax - Thmin)/Step + add) in
// real arithmetic; a count beyond the 32-bit range is given as INT32_MAX.
int32_t Range_Count(float thmin, float step, float thmax, float add);

// A count above the room of the columns (MaxPOINT - 1) stops the program.
bool Check_Point_Room(int32_t p, int32_t npts);

// The report of a failed validated read: the message table of FindFMT,
// then the stop naming the line.
void Stop_FindFMT(int32_t p, int32_t line);

// The next record of unit 4 into line; the end of the file, a read error or
// a record longer than limit characters (never cut) stops with box_text
// naming the line.
bool Read_Line(int32_t p, std::string& line, std::string_view box_text = Bad_Intensity_File,
               std::size_t limit = 132);

// The next record read with the format into the targets, each number as
// written in its columns (records::Read_Formatted_As_Written): a field
// that is no number as written (a blank or comma among its digits, a word,
// nan, a number beyond the reals) stops with box_text naming the line and
// the field's columns, as does a failed read.
bool Read_Line_Formatted(int32_t p, std::string_view format, std::span<const records::Target> targets,
                         std::string_view box_text = Bad_Intensity_File);

// The same read of a line already read (the last of unit 4).
bool Formatted_As_Written(int32_t p, std::string_view format, const std::string& line,
                          std::span<const records::Target> targets,
                          std::string_view box_text = Bad_Intensity_File);

inline bool Read_Line_Formatted(int32_t p, std::string_view format,
                                std::initializer_list<records::Target> targets,
                                std::string_view box_text = Bad_Intensity_File) {
  return Read_Line_Formatted(p, format, std::span<const records::Target>(targets.begin(), targets.size()),
                             box_text);
}

// The targets read list-directed from the next record alone.
bool Read_Line_List(int32_t p, std::span<const records::Target> targets,
                    std::string_view box_text = Bad_Intensity_File);
inline bool Read_Line_List(int32_t p, std::initializer_list<records::Target> targets,
                           std::string_view box_text = Bad_Intensity_File) {
  return Read_Line_List(p, std::span<const records::Target>(targets.begin(), targets.size()), box_text);
}

// n reals read list-directed over as many records as they take; a failure
// stops with box_text naming the line.
bool Read_Values(int32_t p, float* first, int32_t n, std::string_view box_text = Bad_Intensity_File);

// Thmin, Step, Thmax read list-directed (over records when it must),
// checked and stored.
bool Read_Range_Values(int32_t p);

// The regular range line Thmin, Step, Thmax read list-directed (over records
// when it must), checked, with its point count int(.../Step + add) checked
// against the room of the columns.
bool Read_Range(int32_t p, float add, int32_t& npts);

// Lines of ten (counter count, intensity) pairs read with the format into
// IWW and Y of points 1..npts.
bool Read_Count_Pairs(int32_t p, std::string_view format, int32_t npts);

// The line left-adjusted, or empty when it is all blank.
std::string Left_Adjusted(std::string_view s);

// "(a,a)" echo of a heading line on the listing.
void Echo(std::string_view lead, std::string_view line);

// The mean of sum over n points, 0 for no point.
float Mean(float sum, int32_t n);

}  // namespace qd::profile_data::detail
