#pragma once
// The line source of the control-file reader: every line of the control file
// (unit 1) is taken through here, so that the echo to the debug listing
// (unit 111), the line counter of FindFMT and the one-line give-back agree.
//
// Each physical line is counted once in FindFMT_Line when it is taken and
// uncounted when it is given back; it is echoed once, when it is first read
// from the file (a line given back is not echoed again).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::pcr_reader {

inline constexpr int Pcr_Unit = 1;
inline constexpr int Debug_Unit = 111;
inline constexpr std::string_view Debug_File = "debug_PCR.lst";

struct Line_Source {
  int Unit = Pcr_Unit;
  bool Echo = false;  // the debug listing is open on Debug_Unit
  // The lines given back, waiting to be taken again (the next one last).
  std::vector<std::string> Held;
  bool At_End = false;    // the last take met the end of the file
  bool Too_Long = false;  // the last take met a line past records::Max_Record_Length
  std::string Last;       // the line last taken, as read (trailing blanks dropped)
};
inline Line_Source Source;

// Starts a reading of unit: nothing held, no echo.
void Start_Source(int unit = Pcr_Unit);

// Opens the debug listing (replacing an old one) and echoes line to it.
void Open_Echo(std::string_view first_line);
// Closes the debug listing when it is open.
void Close_Echo();
// Writes a line to the debug listing when it is open.
void Echo_Line(std::string_view line);

// Takes the next physical line as it stands in the file, whole (trailing
// blanks dropped). Returns 0, records::End_Of_File or a positive read
// status (records::Err_Long_Record for a line past the longest record,
// which the message of the line then names).
int Take_Line(std::string& line);

// Gives the line last taken back: the next take delivers it again.
void Give_Back();

// Gives back the lines taken (in the order they were taken; the end of the
// file among them is none): the next takes deliver them again in order.
void Give_Back_Lines(const std::vector<std::string>& taken);

// The line left-adjusted (leading blanks dropped).
std::string Left_Adjusted(std::string_view line);

// Takes lines until one, left-adjusted, does not begin with any character
// of comment (empty lines count as comments when skip_empty is set) and
// leaves it, left-adjusted, in line. Returns the status of Take_Line.
int Take_Significant(std::string& line, std::string_view comment = "!", bool skip_empty = false);

// Whether the line holds no character that shows as a blank and is none (a
// no-break space) before its comment: false, the reader's error naming the
// character and the line, when it does. Every data, keyword and command
// line of the file is checked so.
bool Blanks_Are_Plain(std::string_view line);

// The next data line of the control file, left-adjusted, checked by FindFMT
// against mask: blank lines and lines beginning with "!" or "#" are passed
// over. On return FindFMT_Error is 0 and read_format holds the read format,
// or FindFMT_Error and FindFMT_Message hold FindFMT's failure (-1 at the end
// of the file).
void Next_Data_Line(std::string_view mask, std::string& line, std::string& read_format);

// Appends the message line naming the current line of the control file,
// for the reader's own checks.
void Append_Line_Number();

// A block of lines whose count or layout a switch or count read before it
// sets (its name, its slot): while one is open, a failure named at a line
// of the block names too the line, field and value of that switch or
// count, since a value written wrong there makes a later line fail. The
// innermost block open is named.
struct Counted_Block {
  Counted_Block(std::string_view name, const std::int32_t* count);
  ~Counted_Block();
  Counted_Block(const Counted_Block&) = delete;
  Counted_Block& operator=(const Counted_Block&) = delete;
};

// Sets FindFMT_Error and the message lines of one of the reader's own
// failures, followed by the line that names the current line.
void Reader_Error(std::int32_t code, std::string_view line1, std::string_view line2 = {},
                  std::string_view line3 = {});

// Whether a line kept as a text of limit characters (a file name, a
// command) fits in it: false, the reader's error naming what the line is,
// its length and the limit, when it does not (it is never cut).
bool Fits_Text(std::string_view line, std::size_t limit, std::string_view what);

// Sets the FindFMT failure of a line that could not be taken: the end of
// the file (-1) or a read error (-100 minus the status).
void Report_Read_Failure(int status, std::string_view line);

// Appends one message line (cut to 132 characters) after those set.
void Append_Message(std::string_view text);

// Adds one message line after those set but before the last one, the line
// that names the line of the file.
void Insert_Before_Line_Number(std::string_view text);

}  // namespace qd::pcr_reader
