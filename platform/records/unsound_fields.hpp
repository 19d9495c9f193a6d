#pragma once
// Fields that hold no number as written: a real that is not finite (NaN,
// Infinity) or a number too wide for its field (asterisks). A number is
// never written as no number: the conversions of the writes note each such
// field they make, and a record written to a unit (a file the run writes,
// the standard output or error; no scratch file) that holds a noted field
// is not written. The unit names it, "<name>: line <n> would hold the value
// NaN, no number, in columns <a>-<b> (F10.4)", to the stop of
// Set_Read_Failure_Stop as a failure of writing (Failure_Of_Writing), which
// ends the run as a failed one; when no stop is set, or the stop returns,
// the unit's output is refused (Refuse_Output) and the write gives
// Err_Unreadable.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace records {

// A writer whose layout shows asterisks on purpose (or a trial write it
// looks at itself) makes its fields with Allow_Unsound_Fields(true) on its
// thread, and sets back the value it returned (the one before) when done.
// A unit written to under that allowance writes a record that holds such
// a field as it is (a side file whose unwritable values the run names
// before it fails).
bool Allow_Unsound_Fields(bool allow);
bool Unsound_Fields_Allowed();

// A write of a listing's records, which no reader takes back: as
// Write_Formatted, but where a number is too wide for its columns (which
// the unit would refuse to write as asterisks) the records go out as a
// file read in free format takes them (Add_Readable_Lines): that number
// wider, after a blank, in the shortest form that holds it.
int Write_Listing(int unit, std::string_view format, std::span<const Item> items);
inline int Write_Listing(int unit, std::string_view format, std::initializer_list<Item> items) {
  return Write_Listing(unit, format, std::span<const Item>(items.begin(), items.size()));
}

// The records of such a write, for a writer that forms them apart from
// the unit (on the threads of a loop) and writes them later: the numbers
// too wide for their columns wider after a blank; status as
// Write_Formatted_Records gives it.
std::vector<std::string> Listing_Records(std::string_view format, std::span<const Item> items, int* status);

// In a record of the screen or a listing, each run of asterisks a noted
// number too wide for its field made is replaced by that number, after a
// blank, as the list form writes it; true when one was (those notes taken).
// A field a formatted write placed is found in its own record (the record
// made first where several are the same text), so that a table's rows
// made before they are written keep their own numbers; a field made
// apart, by the run of asterisks of its width, the latest made first.
bool Widen_Unsound_Fields(std::string& record);

// Whether the unit is the screen (standard output or error), a listing of
// the run (Mark_Listing) or a report (Mark_Report), whose formatted writes go out as
// Write_Listing's.
bool Writes_Listing(int unit);
// Marks the file open on the unit as one a person reads, no reader takes
// back (a data-reduction or distance listing): written as a listing is.
void Mark_Report(int unit);

// The name of an edit as a format writes it: "F11.1", "ES12.4", "I5".
std::string Edit_Name(char letter, std::int32_t w, std::int32_t d, std::int32_t e);

// Notes a field of no number a conversion made (unless the thread allows
// them): its text, the value as the list form writes it and its edit. The
// note's number, for Place_Unsound_Fields (0 when the thread allows them).
std::uint64_t Note_Unsound_Field(std::string_view field, std::string value, std::string edit);

// Where a formatted write put a noted field: the note's number and the
// field's first column in its record, 0-based.
struct Unsound_Place {
  std::uint64_t note = 0;
  std::size_t column = 0;
};

// Ties the notes of the fields a formatted write put in a record to that
// record as finished: Widen_Unsound_Fields finds each of them where that
// record stands in the one written.
void Place_Unsound_Fields(std::span<const Unsound_Place> placed, std::string_view record);

// Forgets every note (a test's start).
void Forget_Unsound_Fields();

// Whether any field is noted (a test without a lock, for every record).
bool Unsound_Fields_Noted();

// The first noted field that the record holds, taken off the notes and
// told as "the value Infinity, no number, in columns 91-98 (F11.1)" or
// "asterisks in columns 41-48 for the value 1.23456794E+12, too wide for
// its field F8.2"; empty when it holds none. A noted text is found as a
// word of its own (a value not finite: the field with its blanks, or
// where none is found its word) or as a run of asterisks of its width or
// of a row of as many such fields as are noted.
std::string Take_Unsound_Field(std::string_view record);

// A record the unit of the file did not write because it would show a
// number as no number: handed to the stop of Set_Read_Failure_Stop as
// "<name>: <reason>", a failure of writing (run_files.cpp).
void Number_Not_Written(std::string_view file, std::string_view reason);

}  // namespace records
