#pragma once
// Formatted record I/O: edit-descriptor formats, list-directed reads and
// writes, and numbered units, written to give byte for byte what gfortran's
// run time gives. Every failure comes back as a status value (see Status
// below), never as an abort or an exception.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace records {

// ---------------------------------------------------------------------------
// Status values. 0 is success; negative values are the end conditions; the
// positive values are errors. Status_Text gives a one-line description.
enum Status : int {
  Ok = 0,
  End_Of_File = -1,      // no more records (or the text ran out on a read)
  End_Of_Record = -2,    // a non-advancing read reached the end of the record
  Err_Format = 1,        // the format text is malformed
  Err_Conversion = 2,    // an input field does not hold a value of its type
  Err_Item_Type = 3,     // an item does not suit its edit descriptor
  Err_No_Unit = 4,       // the unit is not connected
  Err_Open = 5,          // the file cannot be opened as asked (missing, exists, no permission)
  Err_Access = 6,        // the operation does not suit how the unit was opened
  Err_System = 7,        // the operating system refused a read, write, rename or close
  Err_Bad_Record = 8,    // an unformatted record's length markers are damaged
  Err_Unit_Number = 9,   // the unit number is out of range or reserved
  Err_Too_Many = 10,     // a write would make more records or characters than a write may (below)
  Err_Long_Record = 11,  // a record read is longer than a record may be (below)
  Err_Unreadable = 12,   // a number of a record does not fit its field: no reader takes it back
  Err_Encoding = 13,     // a text file read is written in wide characters (UTF-16, UTF-32)
};

// One formatted write, internal or to a unit, makes at most Max_Records
// records of at most Max_Write_Characters characters in all; a format that
// asks for more ("(999999999/)") stops there with Err_Too_Many, the records
// made until then kept.
inline constexpr std::int64_t Max_Records = 1 << 20;
inline constexpr std::int64_t Max_Write_Characters = std::int64_t{1} << 26;
// A record read from a unit holds at most Max_Record_Length characters: a
// longer one (a file that never ends a line, as /dev/zero) stops the read
// there with Err_Long_Record, the unit left within the record.
inline constexpr std::size_t Max_Record_Length = std::size_t{1} << 20;
std::string_view Status_Text(int status);

// ---------------------------------------------------------------------------
// Output items. A complex value is written as two items (real, imaginary).
struct Item {
  std::variant<std::int32_t, float, double, std::string, bool> value;
  Item(std::int32_t v) : value(v) {}
  Item(float v) : value(v) {}
  Item(double v) : value(v) {}
  Item(bool v) : value(v) {}
  Item(std::string v) : value(std::move(v)) {}
  Item(std::string_view v) : value(std::string(v)) {}
  Item(const char* v) : value(std::string(v)) {}
};

// Input targets: a reference to the variable that receives the value. A text
// target carries the declared length of the Fortran variable it stands for
// (A without a width reads that many characters; a list-directed string is
// cut to it); the stored std::string has its trailing blanks dropped.
struct Target {
  std::variant<std::int32_t*, float*, double*, std::string*, bool*> where;
  std::size_t length = 0;  // declared length of a text target
  Target(std::int32_t& v) : where(&v) {}
  Target(float& v) : where(&v) {}
  Target(double& v) : where(&v) {}
  Target(bool& v) : where(&v) {}
  Target(std::string& v, std::size_t declared_length) : where(&v), length(declared_length) {}
};

// ---------------------------------------------------------------------------
// Internal writes and reads (the "records" are texts in memory).

// Writes the items with the format ("(3i4,f8.2)", parentheses included) and
// returns the records it produces, trailing blanks trimmed. The format text
// may be built at run time or read from a file: a malformed one gives
// Err_Format in *status (when given) and the records written so far.
std::vector<std::string> Write_Formatted(std::string_view format, std::span<const Item> items,
                                         int* status = nullptr);
inline std::vector<std::string> Write_Formatted(std::string_view format, std::initializer_list<Item> items,
                                                int* status = nullptr) {
  return Write_Formatted(format, std::span<const Item>(items.begin(), items.size()), status);
}

// The first record of that write (trailing blanks trimmed), or the empty
// text when it makes none: a value formatted into a piece of a line.
std::string Formatted_Text(std::string_view format, std::span<const Item> items, int* status = nullptr);
inline std::string Formatted_Text(std::string_view format, std::initializer_list<Item> items,
                                  int* status = nullptr) {
  return Formatted_Text(format, std::span<const Item>(items.begin(), items.size()), status);
}

// The field of one real value under Fw.d (w >= 0, d >= 0), as
// Formatted_Text("(Fw.d)", {value}) writes it for a float or a double
// value, without parsing a format.
std::string Fixed_Field(double value, std::int32_t w, std::int32_t d);

// The same write, but with trim false each record keeps the blanks that its
// edits wrote at its end (blanks of A fields and literals; positioning by X or
// T past the last character writes none), as a record sent to a file does.
std::vector<std::string> Write_Formatted_Records(std::string_view format, std::span<const Item> items,
                                                 int* status, bool trim);

// Where a formatted write put the field of one item, and the edit that
// wrote it: the record (counted from 0 within the write), the first column
// (from 0) and the width of the field; the edit's letter ('I', 'F', 'E',
// 'D', 'G', 'L', 'A', 'S' for ES, 'N' for EN) with its w, d and e (-1 when
// absent). A caller that must keep a field's columns and change only its
// text (a rewrite in another form of the same width) finds it here.
struct Field_Place {
  std::size_t record = 0;
  std::size_t column = 0;
  std::size_t width = 0;
  char edit = ' ';
  std::int32_t w = -1, d = -1, e = -1;
};
// The write of Write_Formatted_Records that also gives the place of each
// item written, in item order (as many as were written before a failure).
std::vector<std::string> Write_Formatted_Records(std::string_view format, std::span<const Item> items,
                                                 int* status, bool trim, std::vector<Field_Place>& places);

// Reads the targets from the records with the format, as gfortran reads the
// lines of a file: a field that runs past the end of its record is only the
// characters there (A8 of "abc" gives "abc"; all blank reads as zero), and a
// comma ends a numeric or logical field early; "/" and reversion take the
// next record; running out of records gives End_Of_File.
int Read_Formatted(std::string_view format, std::span<const std::string> records,
                   std::span<const Target> targets);
int Read_Formatted(std::string_view format, std::string_view record, std::span<const Target> targets);
inline int Read_Formatted(std::string_view format, std::string_view record,
                          std::initializer_list<Target> targets) {
  return Read_Formatted(format, record, std::span<const Target>(targets.begin(), targets.size()));
}

// The field of a formatted read that is not written as one number: the
// item (0-based), the first column (0-based) and width of its field, and
// the field's text.
struct Field_Fault {
  std::size_t item = 0, column = 0, width = 0;
  std::string text;
};

// Read_Formatted of one record that takes each number as written in its
// columns: a numeric field holds blanks alone (zero) or one number with no
// blank, comma or other character among its digits (a comma does not end
// it), integers digits alone, and a real a finite value within the reals
// of a float (for a double too) and not lost below the smallest of them
// ("1e-400" is no zero), with a point when it has an exponent and its edit
// implies digits after the point, and a number that does not run on past
// its columns: a digit or a point right after a numeric field, in a column
// the format skips (X, TR) or begins a text (A) with, is a number wider
// than its field (numeric fields that abut are read as they stand). Any
// other field fails the read (Err_Conversion), fault telling it (for a
// number run on, its field with what runs on). With whole, a record that holds the
// fields alone: anything but blanks after the last field fails it too (the
// fault's item is then the count of the targets, its text what follows).
int Read_Formatted_As_Written(std::string_view format, std::string_view record,
                              std::span<const Target> targets, Field_Fault& fault, bool whole = false);
inline int Read_Formatted_As_Written(std::string_view format, std::string_view record,
                                     std::initializer_list<Target> targets, Field_Fault& fault,
                                     bool whole = false) {
  return Read_Formatted_As_Written(format, record, std::span<const Target>(targets.begin(), targets.size()),
                                   fault, whole);
}

// List-directed read of the targets from a text: blank or comma separators,
// r*c repeats, null values (leave the target unchanged), "/" ends the read
// and leaves the remaining targets unchanged, quoted or bare strings.
// Running out of text before the targets are filled gives End_Of_File;
// a value that does not suit its target ("3.5" for an integer) gives
// Err_Conversion.
int Read_List(std::string_view text, std::span<const Target> targets);
inline int Read_List(std::string_view text, std::initializer_list<Target> targets) {
  return Read_List(text, std::span<const Target>(targets.begin(), targets.size()));
}

// List-directed write of items as one record, as gfortran writes it: a
// leading blank, then each value in its list form ("12.3456001", "10000000.0",
// "5.00000007E-02" for reals). Trailing blanks trimmed.
std::string Write_List(std::span<const Item> items);
inline std::string Write_List(std::initializer_list<Item> items) {
  return Write_List(std::span<const Item>(items.begin(), items.size()));
}

// ---------------------------------------------------------------------------
// Numbered units. Units 5 and 6 are preconnected to standard input and
// output, unit 0 to standard error. A file that is opened for writing from its
// start (status new, replace, or unknown on an existing file) is written to a
// temporary beside it and renamed over the old file when the unit is closed
// with keep, so a failed run never leaves it half-written.

enum class Open_Status { Old, New, Replace, Unknown, Scratch };
enum class Open_Action { Read, Write, Read_Write };
enum class Open_Access { Sequential, Stream };
enum class Open_Form { Formatted, Unformatted };
enum class Open_Position { As_Is, Rewind, Append };

struct Open_Options {
  Open_Status status = Open_Status::Unknown;
  Open_Action action = Open_Action::Read_Write;
  Open_Access access = Open_Access::Sequential;
  Open_Form form = Open_Form::Formatted;
  Open_Position position = Open_Position::As_Is;
};

// Unit numbers run from 0 to Max_Unit; any other gives Err_Unit_Number.
inline constexpr int Max_Unit = 999999;

int Open(int unit, std::string_view file, const Open_Options& options = {});
// Why the last Open that gave Err_Open failed, in lower case ("no such file
// or directory", "permission denied", "is a directory", ...); empty after
// an Open that succeeded.
std::string Open_Failure_Reason();
// Closes the unit; delete_file removes the file (scratch files always go).
int Close(int unit, bool delete_file = false);
// The lines as the whole new content of a file, each one record, written
// on a unit of its own as any file opened with status replace is (through a
// temporary renamed over it when all went well, the old file kept
// otherwise): Ok, or the status of the step that failed, with the reason in
// lower case in *reason when given.
int Write_Text_File(std::string_view file, std::span<const std::string> lines, std::string* reason = nullptr);
// The lines of a text file, read whole on a unit of its own as every file
// opened to be read is (an input of the run, its byte-order mark and
// carriage returns no part of its lines, its lines those of Read_Record, a
// file of wide characters refused with Err_Encoding, a failed read no end
// of it):
// Ok, or the status of the step that failed, lines then empty. A file that
// is no regular file (a folder, a pipe, a device) is refused with Err_Open,
// and a line longer than a record may be with Err_Long_Record, lines then
// those before it.
int Read_Text_Lines(std::string_view file, std::vector<std::string>& lines);
// Read_Text_Lines with the reason of a failure, for a reader that names it:
// "" when the file was read, otherwise why it was not, in lower case: the
// reason of the open ("no such file or directory", "it is no regular
// file"), the system's reason of a read it failed (a run whose stop of
// failed reads is set ends there first: Set_Read_Failure_Stop), the
// encoding of a file of wide characters (Encoding_Failure_Reason) or the
// line longer than a record may be. lines are then as Read_Text_Lines
// leaves them.
std::string Read_Text_Lines_Reason(std::string_view file, std::vector<std::string>& lines);
// The reason of a line longer than a record may be, as every reader names
// it after its file: "line <n> is longer than 1048576 characters, the most
// a line may hold".
std::string Long_Line_Reason(std::int64_t line_number);
// Closes every unit with keep, flushing what is pending (used before a stop).
void Close_All();
// The files opened here whose writing failed since the program started (a
// write, the flush, the close or the rename over the old file), each as
// "name: reason" in the order they were closed. A file written through a
// temporary keeps its old content then. With clear, the list starts anew.
std::vector<std::string> Write_Failures(bool clear = false);
// Refuses what a unit open to write holds: its writer met a value it
// cannot write so that the file reads back. The close then keeps the old
// file (the temporary of a replacement goes; a file written in place keeps
// what was written) and lists "name: reason" among the Write_Failures; the
// first reason given stays.
void Refuse_Output(int unit, std::string_view reason);
// Whether the output of the connected unit has been refused.
bool Is_Refused(int unit);
void Flush_All();

bool Is_Connected(int unit);
// The unit connected to the file (compared by its absolute path), or -1.
int Unit_Of_File(std::string_view file);
// The file name of a connected unit, empty otherwise.
std::string File_Of_Unit(int unit);
bool File_Exists(std::string_view file);
bool Directory_Exists(std::string_view path);

// Sequential formatted records.
// A record ends at a line feed, at a carriage return and the line feed
// after it, or at a carriage return alone (text_line.hpp's Line_End): a
// file of old Mac line ends has the same records as one of line feeds. The
// first read of a formatted file passes over a UTF-8 byte-order mark and
// refuses a file of wide characters, UTF-16 or UTF-32 (by its byte-order
// mark or its NUL bytes: Wide_Encoding), with Err_Encoding, handed first
// to the stop of failed reads (Set_Read_Failure_Stop) as "<name>: it is
// written in UTF-16 (...)", so that no reader takes it for a file of one
// line or none.
int Read_Record(int unit, std::string& record);  // without the line end
// Why the last read refused its file with Err_Encoding ("it is written in
// UTF-16 (little-endian, with a byte-order mark), not as text of single
// bytes: save it as ASCII or UTF-8").
std::string Encoding_Failure_Reason();
// The records of a unit from its current position to the end of its file,
// read at once: a reader of many short records takes them from the text
// through Next_Record, which gives each as Read_Record would have, up to
// the end of the file or the first record longer than a record may be. The
// unit is left at the end of its file, or within that record.
struct Records_Text {
  std::string text;
  std::size_t at = 0;                  // where the next record begins
  std::size_t lf = std::string::npos;  // the first line feed at or after at, once found
};
int Read_Rest(int unit, Records_Text& rest);
// The next record of the text, without its line end (and a carriage return
// before it), the ends as Read_Record finds them: Ok, End_Of_File after the
// last, or Err_Long_Record.
int Next_Record(Records_Text& rest, std::string_view& record);
int Write_Record(int unit, std::string_view record);
int Write_Formatted(int unit, std::string_view format, std::span<const Item> items);
// The write of a file another reader takes back (reflection lists, map
// coefficients): as Write_Formatted, but a real too large for its field
// (asterisks in its place) goes out in the exponent form of the same
// columns, with a blank before it, that its edit reads back (1.2345679E+08
// for F14.6), or in fewer decimals, when that one would drop digits the
// real holds. A number no form of its columns holds with its digits (an
// integer too long, a real not finite, 1234567.8 under F8.2) is not
// written: nothing of the record is, the unit's
// output is refused (Refuse_Output) naming what, the value and its edit,
// and the result is Err_Unreadable.
// parted, for a file read in free format, as Readable_Records takes it.
int Write_Readable(int unit, std::string_view format, std::span<const Item> items, std::string_view what,
                   bool parted = false);
// The records of such a write, for a writer that gathers its lines before
// it writes them: Ok, or Err_Unreadable with no records and the refusal
// (what, the value and its edit) said. A form that replaces a real holds
// every decimal digit the real holds in its type (6 for a float, 15 for a
// double: numeric_limits' digits10), or the value is refused: in its own
// columns the exponent form of the most digits that leave a blank before
// it, else, for an F edit, fewer decimals after a blank (123457. for
// 123456.78 under F8.2). parted, for a file read in free format: a real
// that fills its columns right after a word (a number or letters) goes out
// with fewer decimals (else in the exponent form) and a blank before it,
// an integer wider after a blank, and one its columns cannot hold goes out
// wider, as Add_Readable_Lines says.
int Readable_Records(std::string_view format, std::span<const Item> items, std::string_view what,
                     std::vector<std::string>& records, std::string& refusal, bool parted);
inline int Write_Readable(int unit, std::string_view format, std::initializer_list<Item> items,
                          std::string_view what, bool parted = false) {
  return Write_Readable(unit, format, std::span<const Item>(items.begin(), items.size()), what, parted);
}
// The records of such a write for a file read in free format (parted),
// without their trailing blanks, added to lines: true, or false with the
// refusal (what, the value and its edit), lines left as they were. A real
// its columns cannot hold with every digit it holds in its type is written
// wider, after a blank, in the shortest form that does (1253638. for
// 1253638.3 under F8.1), an integer too long for its field after a blank
// too: only a number that is not finite is refused.
bool Add_Readable_Lines(std::string_view format, std::span<const Item> items, std::string_view what,
                        std::vector<std::string>& lines, std::string& refusal);
inline bool Add_Readable_Lines(std::string_view format, std::initializer_list<Item> items,
                               std::string_view what, std::vector<std::string>& lines, std::string& refusal) {
  return Add_Readable_Lines(format, std::span<const Item>(items.begin(), items.size()), what, lines, refusal);
}
// The first record of such a write, for a writer that puts its lines
// together one by one: parted as Add_Readable_Lines, or else in the
// columns of the format (Readable_Records). A value no form holds gives
// the empty text and sets refusal, unless refusal holds one already: the
// first refusal of a file's lines stays.
std::string Readable_Line(std::string_view format, std::span<const Item> items, std::string_view what,
                          std::string& refusal, bool parted = true);
inline std::string Readable_Line(std::string_view format, std::initializer_list<Item> items,
                                 std::string_view what, std::string& refusal, bool parted = true) {
  return Readable_Line(format, std::span<const Item>(items.begin(), items.size()), what, refusal, parted);
}
// The rule of those writes for one value: whether text, read back as a
// value of v's type, holds every decimal digit v holds in its type
// (digits10: 6 for a float, 15 for a double), lying no farther from v than
// v rounded to those digits; and, for a file read in free format, the
// shortest text of a finite v that does, in fixed form of at most decimals
// decimals or in the exponent form (the fixed one when both are as short;
// empty for a value not finite).
bool Text_Holds_Digits(float v, std::string_view text);
bool Text_Holds_Digits(double v, std::string_view text);
std::string Shortest_Holding_Text(float v, std::int32_t decimals);
std::string Shortest_Holding_Text(double v, std::int32_t decimals);
inline int Write_Formatted(int unit, std::string_view format, std::initializer_list<Item> items) {
  return Write_Formatted(unit, format, std::span<const Item>(items.begin(), items.size()));
}
int Read_Formatted(int unit, std::string_view format, std::span<const Target> targets);
inline int Read_Formatted(int unit, std::string_view format, std::initializer_list<Target> targets) {
  return Read_Formatted(unit, format, std::span<const Target>(targets.begin(), targets.size()));
}
int Read_List(int unit, std::span<const Target> targets);
inline int Read_List(int unit, std::initializer_list<Target> targets) {
  return Read_List(unit, std::span<const Target>(targets.begin(), targets.size()));
}
int Write_List(int unit, std::span<const Item> items);
inline int Write_List(int unit, std::initializer_list<Item> items) {
  return Write_List(unit, std::span<const Item>(items.begin(), items.size()));
}

int Rewind(int unit);
int Backspace(int unit);
int End_File(int unit);

// Sequential unformatted records (4-byte little-endian length markers around
// each record) and stream access (no markers). Items are stored in their
// binary form: 4-byte integers, reals and logicals (0 or 1), 8-byte doubles,
// texts as their bytes (Write_Unformatted pads a text target to its length).
int Write_Unformatted(int unit, std::span<const Item> items);
inline int Write_Unformatted(int unit, std::initializer_list<Item> items) {
  return Write_Unformatted(unit, std::span<const Item>(items.begin(), items.size()));
}
int Read_Unformatted(int unit, std::span<const Target> targets);
inline int Read_Unformatted(int unit, std::initializer_list<Target> targets) {
  return Read_Unformatted(unit, std::span<const Target>(targets.begin(), targets.size()));
}
int Write_Bytes(int unit, std::span<const std::byte> bytes);  // one record, or raw bytes on a stream
// Writes n bytes on the unit as Write_Bytes would, the bytes set in place by
// fill, which may share them out among threads (each byte set once). On a
// stream unit whose temporary lies on a local disk the file takes its room
// first and fill sets its pages through a mapping: the threads that fill
// them share out the first touch of the file's pages, and a full disk fails
// the write before any byte is set. Elsewhere the bytes are set in memory
// and written.
int Write_Bytes_Filled(int unit, std::size_t n, const std::function<void(std::span<std::byte>)>& fill);
// The next n bytes of a stream unit, from its position, take their room in
// the file now, where its temporary lies on a local disk (elsewhere Ok and
// nothing done), for a caller that then writes them in many pieces: a full
// disk fails here before any of them is written, and the file's blocks are
// placed at once, so that the rename that puts the file in place over an
// old one need not place them (ext4 does so, and waits for it, for a file
// it still has to place).
int Take_Room(int unit, std::size_t n);
int Read_Bytes(int unit, std::vector<std::byte>& bytes);  // one record; on a stream, bytes.size() bytes
// A stream unit's position as INQUIRE's POS= gives it: the 1-based number
// of the byte the next transfer reads or writes (0 when it cannot be told).
std::int64_t Stream_Position(int unit);
// Writes the bytes on a stream unit from byte pos (1-based) on, as a write
// with POS= does: later transfers go on after them. Err_Access on a unit
// that is not a stream on a regular file.
int Write_Bytes_At(int unit, std::int64_t pos, std::span<const std::byte> bytes);
// Bytes after the current position of a unit on a regular file, so that a
// reader can check a count against what the file still holds; SIZE_MAX when
// that cannot be known (a pipe), 0 for a unit that is not connected.
std::size_t Unit_Bytes_Left(int unit);

}  // namespace records
