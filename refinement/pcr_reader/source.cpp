#include "qd/pcr_reader/source.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/values_read.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/values.hpp"

namespace qd::pcr_reader {

namespace fmt = vdl::strings;

namespace {

std::string Integer_Field(std::int32_t value, int width) {
  const auto out = records::Write_Formatted("(i" + std::to_string(width) + ")", {value});
  return out.empty() ? std::string() : out.front();
}

}  // namespace

void Start_Source(int unit) {
  Source.Unit = unit;
  Source.Held.clear();
  Source.At_End = false;
  Source.Too_Long = false;
  Source.Last.clear();
}

void Open_Echo(std::string_view first_line) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Is_Connected(Debug_Unit)) records::Close(Debug_Unit);
  std::string file(Debug_File);
  if (const std::string& folder = Caller.Working_Folder; !folder.empty())
    file = folder + (folder.back() == '/' ? "" : "/") + file;
  Source.Echo = records::Open(Debug_Unit, file, o) == records::Ok;
  Echo_Line(first_line);
}

void Close_Echo() {
  if (Source.Echo) records::Close(Debug_Unit);
  Source.Echo = false;
}

void Echo_Line(std::string_view line) {
  if (Source.Echo) records::Write_Record(Debug_Unit, vdl::Used(line));
}

int Take_Line(std::string& line) {
  fmt::Advance_FindFMT_Line(1);
  if (!Source.Held.empty()) {
    Source.Last = std::move(Source.Held.back());
    Source.Held.pop_back();
    Source.At_End = Source.Too_Long = false;
    line = Source.Last;
    return records::Ok;
  }
  std::string record;
  const int status = records::Read_Record(Source.Unit, record);
  Source.At_End = status == records::End_Of_File;
  // A line past the longest record is refused at its own number.
  Source.Too_Long = status == records::Err_Long_Record;
  if (status != records::Ok) {
    if (!Source.Too_Long) fmt::Advance_FindFMT_Line(-1);
    Source.Last.clear();
    line.clear();
    return status;
  }
  // A line is taken whole, however long: the values at its end are never
  // cut off.
  // A tab counts as a blank in the control file.
  std::replace(record.begin(), record.end(), '\t', ' ');
  Source.Last = std::string(vdl::Used(record));
  line = Source.Last;
  Echo_Line(line);
  return records::Ok;
}

void Give_Back() {
  if (Source.At_End) return;
  Source.Held.push_back(Source.Last);
  fmt::Advance_FindFMT_Line(-1);
}

void Give_Back_Lines(const std::vector<std::string>& taken) {
  for (auto line = taken.rbegin(); line != taken.rend(); ++line) Source.Held.push_back(*line);
  fmt::Advance_FindFMT_Line(-static_cast<std::int32_t>(taken.size()));
  if (!taken.empty()) Source.At_End = false;
}

std::string Left_Adjusted(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(vdl::Used(line.substr(first)));
}

int Take_Significant(std::string& line, std::string_view comment, bool skip_empty) {
  // A value refused on an earlier line is no field of the lines after it.
  detail::Last_Free_Refusal = detail::Free_Refusal{};
  for (;;) {
    std::string raw;
    const int status = Take_Line(raw);
    if (status != records::Ok) {
      line.clear();
      return status;
    }
    line = Left_Adjusted(raw);
    if (line.empty() ? skip_empty : comment.find(line[0]) != std::string_view::npos) continue;
    return records::Ok;
  }
}

bool Blanks_Are_Plain(std::string_view line) {
  // A character that shows as a blank (a no-break space) is none: named
  // with the line, never read as part of a word.
  const std::string_view data = line.substr(0, line.find('!'));
  const std::size_t at = fmt::Blank_Looking_At(data);
  if (at == std::string_view::npos) return true;
  Reader_Error(100, " The line holds " + fmt::Character_Name(data, at) +
                        " where a blank must stand: " + std::string(data.substr(0, 40)));
  return false;
}

namespace {

// The blocks open, the innermost last: the name, the slot and the value
// it held when the block opened.
struct Open_Block {
  std::string Name;
  const std::int32_t* Count = nullptr;
  std::int32_t Value = 0;
};
std::vector<Open_Block> Open_Blocks;

}  // namespace

Counted_Block::Counted_Block(std::string_view name, const std::int32_t* count) {
  Open_Blocks.push_back({std::string(name), count, *count});
}

Counted_Block::~Counted_Block() { Open_Blocks.pop_back(); }

namespace {

// The message line that names the value setting the innermost block open
// whose value stands on another line than the failure, empty when there is
// none.
std::string Open_Block_Line() {
  for (auto block = Open_Blocks.rbegin(); block != Open_Blocks.rend(); ++block) {
    const std::optional<Place_Read> at = Place_Of(block->Count);
    if (!at || at->Line == fmt::FindFMT_Line) continue;
    return " => The line is read as line " + std::to_string(at->Line) + "'s " + block->Name + " (field " +
           std::to_string(at->Field) + "), " + std::to_string(block->Value) + ", requires";
  }
  return {};
}

}  // namespace

void Next_Data_Line(std::string_view mask, std::string& line, std::string& read_format) {
  fmt::FindFMT_Error = 0;
  const int status = Take_Significant(line, "!#", true);
  if (status != records::Ok) {
    Report_Read_Failure(status, line);
    return;
  }
  if (!Blanks_Are_Plain(line)) return;
  // FindFMT counts the line it checks itself.
  fmt::Advance_FindFMT_Line(-1);
  fmt::FindFMT(0, line, mask, read_format);
  if (fmt::FindFMT_Error == 0) return;
  if (const std::string block = Open_Block_Line(); !block.empty()) Insert_Before_Line_Number(block);
}

bool Fits_Text(std::string_view line, std::size_t limit, std::string_view what) {
  const std::size_t used = vdl::Used(line).size();
  if (used <= limit) return true;
  Reader_Error(100, " => The " + std::string(what) + " holds " + std::to_string(used) +
                        " characters, more than the " + std::to_string(limit) + " it may hold");
  return false;
}

void Report_Read_Failure(int status, std::string_view line) {
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  if (status == records::End_Of_File) {
    fmt::FindFMT_Error = -1;
    Append_Message(" => Non FATAL End of file !,  logical unit: " + Integer_Field(Source.Unit, 4));
    Append_Line_Number();
    return;
  }
  fmt::FindFMT_Error = -100 - status;
  // A line too long is said by its limit alone (Append_Line_Number).
  if (status != records::Err_Long_Record) fmt::Set_FindFMT_Message(line, 0);
  Append_Line_Number();
}

void Append_Message(std::string_view text) {
  auto& m = fmt::FindFMT_Message;
  if (m.count >= static_cast<std::int32_t>(fmt::FindFMT_Message_Capacity)) return;
  m.lines[static_cast<std::size_t>(m.count)] = vdl::Fit(text, fmt::FindFMT_Message_Width);
  ++m.count;
}

void Insert_Before_Line_Number(std::string_view text) {
  auto& m = fmt::FindFMT_Message;
  if (m.count < 1 || m.count >= static_cast<std::int32_t>(fmt::FindFMT_Message_Capacity)) return;
  const std::string where = m.lines[static_cast<std::size_t>(m.count - 1)];
  --m.count;
  Append_Message(text);
  Append_Message(where);
}

void Append_Line_Number() {
  if (const std::string block = Open_Block_Line(); !block.empty()) Append_Message(block);
  if (Source.Too_Long)
    Append_Message(" => The line is longer than " + std::to_string(records::Max_Record_Length) +
                   " characters, the most a line may hold");
  Append_Message(" => Please check your input file at line: " + Integer_Field(fmt::FindFMT_Line, 6) + " !");
}

void Reader_Error(std::int32_t code, std::string_view line1, std::string_view line2, std::string_view line3) {
  fmt::FindFMT_Error = code;
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  Append_Message(line1);
  if (!line2.empty()) Append_Message(line2);
  if (!line3.empty()) Append_Message(line3);
  // The value of the line that did not read, when a read of it said so.
  if (!detail::Last_Free_Refusal.what.empty()) Append_Message(" => " + detail::Last_Free_Refusal.what);
  detail::Last_Free_Refusal = detail::Free_Refusal{};
  Append_Line_Number();
}

}  // namespace qd::pcr_reader
