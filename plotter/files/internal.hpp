#pragma once
// The reader's work state, shared by the files of its layouts.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "plotter/files/read_error.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::files::detail {

// The lines of the file and the next one to read (lines count from 1 in
// messages). The lines are views of the file's text, which every copy of
// the cursor keeps.
struct Cursor {
  std::string file;  // the name the messages give
  std::shared_ptr<const char[]> file_text;
  std::vector<std::string_view> lines;
  std::size_t next = 0;
  std::size_t Left() const { return lines.size() - next; }
  // The number of the line read last (or about to be read when none was).
  std::size_t Line_Number() const { return next == 0 ? 1 : next; }
  bool Get(std::string& line) {
    if (next >= lines.size()) return false;
    line.assign(lines[next++]);
    return true;
  }
  // One line read by a format; whole, a line of numbers alone.
  bool Read(std::string_view format, std::initializer_list<records::Target> targets, bool whole = false);
  // Count values by a format of per_line values a line, as a read of a long
  // list reverts to the next line: target(i) gives value i (from 0). The
  // lines of a block hold its numbers alone.
  // The same for blocks of reals, each line per_line fields of the given
  // width, gap and digits after the point (format says them to the general
  // reader, which takes the lines the one-pass reader does not).
  bool Read_Real_Block(std::string_view format, const records::Real_Field& field, std::size_t gap,
                       int per_line, std::span<float> values);
  bool Read_Block(std::string_view format, int per_line, int count,
                  const std::function<records::Target(int)>& target);
  // A free read of the targets, going on over the next lines until all are
  // read.
  bool Read_Free(const std::vector<records::Target>& targets);
};

// A file is read: the messages name it (without its folders).
void Start_Reading(const std::string& file);
// The message of a refused read, with the file and its line, and the field
// of that line a formatted read refused just before, in its columns with a
// caret under them.
// A line of another file the reader takes (a pair file) names that file.
// Forget_Refused_Field drops the field of a refusal whose message is about
// no field of its line.
std::string At_Line(std::string_view message, std::size_t line, std::string_view file = {});
void Forget_Refused_Field();
// A value of the line that a reader of its own refused, at position
// (1-based), what is said of it, for the message of the refusal that
// follows; a free read of the line (of count values) that read says
// refused.
void Refuse_Value(std::string_view line, std::size_t position, std::string_view what);
void Refuse_Free_Read(std::string_view line, const vdl::strings::Values_Read& read, std::size_t count);

// A formatted read of a line of a profile file as its writer wrote it,
// each number as written in its columns (records::Read_Formatted_As_Written):
// a number with a decimal comma, a word, nan, infinity or a number beyond
// the reals is no number of its field; false for them, the field kept for
// the message of the refusal (At_Line). With whole, a line of numbers alone:
// anything after its fields (digits or a fraction spilling past a field)
// is refused too.
bool Read_As_Written(std::string_view format, std::string_view line, std::span<const records::Target> targets,
                     bool whole = false);
inline bool Read_As_Written(std::string_view format, std::string_view line,
                            std::initializer_list<records::Target> targets, bool whole = false) {
  return Read_As_Written(format, line, std::span<const records::Target>(targets.begin(), targets.size()),
                         whole);
}
// Whether the point count read from its fixed field of the line is the
// number written there: a longer number runs past the field.
bool Count_Fits_Field(const std::string& line, std::int32_t nphases, std::int32_t npts);

// Shared steps of the layouts.
void Allocate_Curves(profiles::Plot_Profile& p, int npts, bool with_bgr, bool with_sigma);
void Allocate_Reflections(profiles::Plot_Profile_File& f, int nrefl);
// The label of a reflection from its indices, phase, vector number and
// wavelength number; after_vector is the text that follows the vector.
std::string Reflection_Label(const profiles::Plot_Profile_File& f, int h, int k, int l, int phase, int vector,
                             int wavelength, bool vectors_given, std::string_view after_vector);
// The largest observed or calculated value of the points outside every
// excluded region, from 0; and the smallest of both over all points.
float Y_Max_Outside_Regions(const profiles::Plot_Profile& p, const profiles::Plot_Profile_File& f);
float Y_Min(const profiles::Plot_Profile& p);
float Y_Max(const profiles::Plot_Profile& p);

// Takes the reflection and vector counts of the phases into the record
// (a negative vector count is read as its size) and allocates the
// reflections; false with the message (naming line) for an impossible count.
bool Take_Counts(profiles::Plot_Profile_File& f, const std::vector<std::int32_t>& counts,
                 std::vector<std::int32_t> nvk, int& nvk_total, std::size_t line, std::string& message);
// Where the reflections stand: the line of the first and the count a line
// (the line of reflection i, from 0, is first + i / per_line), and the
// width of the field of each in its line (none when 0).
struct Reflection_Lines {
  std::size_t first = 0;
  std::size_t per_line = 1;
  std::size_t width = 0;
  std::size_t Of(std::size_t i) const { return first + i / per_line; }
};
// Every reflection's phase in 1 ... nphases and, with vectors, its vector
// number within its phase's count; else the message names the line of the
// reflection's phase (its code) or vector number, and its field there.
bool Check_Reflections(const Cursor& c, const profiles::Plot_Profile_File& f, bool vectors,
                       Reflection_Lines phases, Reflection_Lines kvectors, std::string& message);

// The layouts, after the common start (title, temperature, names); line2 is
// the second line as read.
bool Read_Standard(Cursor& c, profiles::Plot_Profile& p, profiles::Plot_Profile_File& f,
                   std::string& message);
bool Read_Columns(Cursor& c, const std::string& line2, profiles::Plot_Profile& p,
                  profiles::Plot_Profile_File& f, std::string& message);
bool Read_Peak_Fit(Cursor& c, profiles::Plot_Profile& p, profiles::Plot_Profile_File& f,
                   std::string& message);
bool Read_Single_Crystal(Cursor& c, profiles::Plot_Profile& p, profiles::Plot_Profile_File& f,
                         std::string& message);
bool Read_Pair_Distribution(Cursor& c, const std::string& folder, profiles::Plot_Profile& p,
                            profiles::Plot_Profile_File& f, std::string& message);

// Shared steps of the loaders of pattern, raw and run files.
profiles::Plot_Profile& Slot(int i);
profiles::Plot_Profile_File& Slot_File(int i);
// A folder and a name joined by the platform's separator, both trimmed.
std::string Join(std::string_view dir, std::string_view name);
// Gives up the newest profile: its slot is freed for the next load.
void Give_Up_Last();
// The check of the points of a loaded profile: blank when they pass, else
// "xmin value >= xmax value", "npts<1" or "x(1)>=x(npts)".
std::string Points_Fault(const profiles::Plot_Profile& p);
// Fits the arrays of a slot to its points and fills its file record.
void Register(int slot, const std::string& dir, const std::string& name, const std::string& kind,
              std::string_view mode);
// Takes the newest profile into the x-space, or gives it up with the
// reason in errors.
bool Merge_Last(Read_Errors& errors);
inline const std::string Limit_Message = "The maximum number of profiles has been attained!";
// A file selection split into its folder and names: a folder and names
// separated by NULs, or one full name (a bare name is in the current
// folder).
void Split_Selection(std::string selection, std::string& dir, std::vector<std::string>& names);

// Reads a text file into lines (without line ends, a carriage return
// before one dropped); false when it cannot be opened. The same into a
// cursor, from its first line.
bool Read_Lines(const std::string& path, std::vector<std::string>& lines);
bool Read_Lines(const std::string& path, Cursor& c);

// The loaders of pattern files into the next slots of the list. Each
// failure is put in errors; the profile it concerns is given up.
// One file of a format (1 ... Data_Formats, Format_Multi_Bank aside);
// false when the command is to end.
bool Load_Pattern(const std::string& dir, const std::string& name, int format, Read_Errors& errors);
// The banks of a multi-bank file, whole or not at all.
void Load_Multi_Bank(const std::string& dir, const std::string& name, Read_Errors& errors);
// The pattern files a buffer file names, one a line after its title lines
// ("COMMENT" or "TITLE": the multi-profile title; "!" and "#" comments) up
// to the first blank line, by one mode; a name without folder is in the
// buffer file's. A file that cannot be read gives up this load's profiles
// (from the slot after entry) and ends it; false when the buffer file
// cannot be read or the list is full, which ends the command.
bool Load_Buffer_Names(const std::string& name, std::string_view mode, int entry, Read_Errors& errors);
// A raw file of the ORX instruments, its detectors taken into the x-space
// together; false (the list as it was) on failure.
bool Load_Raw_ORX_File(const std::string& name, Read_Errors& errors);

}  // namespace plotter::files::detail
