/*
 * Turns the text of a profile-intensity file into records and publishes them as the module's
 * shared state. Read_Spr_File resolves the name, loads the lines into memory and closes the unit
 * before Parse_Spr_Lines interprets them. The parser does no file access and touches no shared
 * state: it builds a local Spr_Data and hands it over on success. Only then does the reader
 * replace the shared values, so a failed read leaves the previous file's data in place.
 */
#include "qd/spr_file/spr_file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::spr_file {
namespace {

namespace fmt = vdl::strings;

constexpr std::size_t Header_Length = 80;
// Longest line kept from the file: far beyond the 120 columns of a profile
// line and any record line the producer writes.
constexpr std::size_t Line_Length = 4096;
// Tied to the 8f12.4 in the format strings and to the column arithmetic of the short-line test;
// they have to change together.
constexpr int32_t Values_Per_Line = 8;

// The line is 1-based, so callers holding a 0-based index add one.
std::string Where(std::string_view file, std::size_t line) {
  return std::string(file) + ", line " + std::to_string(line) + ": ";
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The fields of a record line, for the message of one that cannot be read.
constexpr std::array<const char*, 9> Record_Fields = {
    "first integer", "second integer", "i1", "i2", "V1", "V2", "V3", "V4", "V5"};

}  // namespace

// The index `at` names the next unread line and moves on as soon as a line is taken, so line
// numbers for messages are saved beforehand.
bool Parse_Spr_Lines(std::span<const std::string> lines, std::string_view file, int32_t num_ref,
                     int32_t max_reflx, Spr_Data& out, std::string& message) {
  if (lines.size() < 4) {
    message = Where(file, lines.size() + 1) + "the header of four lines ends early";
    return false;
  }
  int32_t N = 0, M = 0;
  // The counts must lie within the first 80 characters; text beyond them is ignored.
  const std::string line2 = lines[1].substr(0, std::min(lines[1].size(), Header_Length));
  if (records::Read_List(line2, {N, M}) != records::Ok) {
    message = Where(file, 2) + "the record count and the reflection count cannot be read";
    return false;
  }
  // Every record takes a line of its own after the header.
  const std::size_t after_header = lines.size() - 4;
  // The sign is tested first because a negative N would turn into a huge unsigned number. The
  // upper bound also limits the resize below to what the file could hold.
  if (N < 0 || static_cast<std::size_t>(N) > after_header) {
    message = Where(file, 2) + "the record count " + std::to_string(N) +
              (N < 0 ? " is negative"
                     : " is more than the " + std::to_string(after_header) + " lines that follow");
    return false;
  }
  const int32_t limit = num_ref == 0 ? M : num_ref;

  Spr_Data d;
  d.M = M;
  d.count = N;
  d.records.resize(static_cast<std::size_t>(N));
  float sum_v2 = 0.0f;
  std::size_t at = 4;  // next line, 0-based
  for (int32_t k = 1; k <= N; ++k) {
    if (at >= lines.size()) {
      message = Where(file, at + 1) + "record " + std::to_string(k) + " is missing";
      return false;
    }
    const std::string& text = lines[at];
    const std::size_t line_no = at + 1;
    ++at;
    int32_t skip1 = 0, skip2 = 0, i1 = 0, i2 = 0;
    Spr_Record& r = d.records[static_cast<std::size_t>(k - 1)];
    // The targets follow the order of the file, V1 to V5, which is not the order of the members in
    // Spr_Record.
    const std::array<records::Target, 9> targets = {skip1, skip2, i1, i2, r.V1, r.V2, r.V3, r.V4, r.V5};
    if (records::Read_List(text, targets) != records::Ok) {
      // The first field that does not come: read one target more at a time.
      std::size_t field = 0;
      // For "1 1 1 9 10.5 x" five targets read and six do not, so field ends at 5, which is V2. If
      // the first eight read, the ninth is blamed without another try.
      while (field + 1 < targets.size() &&
             records::Read_List(text, std::span<const records::Target>(targets.data(), field + 1)) ==
                 records::Ok)
        ++field;
      message = Where(file, line_no) + "record " + std::to_string(k) + ": " + Record_Fields[field] +
                " cannot be read";
      return false;
    }
    // Computed in 64 bits: i1 = -2000000000 with i2 = 2000000000 gives 4000000001, which an
    // int32_t cannot hold.
    const int64_t n = int64_t{i2} - i1 + 1;
    // Added before the stop takes effect, so the stopping record counts in the mean, whereas
    // sum_v1 leaves it out.
    sum_v2 += r.V2;
    const bool stop = i2 > limit;
    // The profile is made before the stop test: bound it by what the lines
    // left can hold, or for the last record by the reflection range.
    const int64_t room = stop ? std::max<int64_t>(max_reflx, 0)
                              : Values_Per_Line * static_cast<int64_t>(lines.size() - at);
    // With three lines left the room is 24 values, so n = 25 is refused before any memory is taken
    // for it.
    if (n > room) {
      message = Where(file, line_no) + "record " + std::to_string(k) + ": i1 " + std::to_string(i1) +
                " and i2 " + std::to_string(i2) + " give " + std::to_string(n) +
                " profile values, more than the file can hold";
      return false;
    }
    r.n = static_cast<int32_t>(n);
    // With max_reflx 20000, i1 = 1 and i2 = 9 give j2 = 19992 and j1 = 20000: the order of the
    // ends is reversed. An index beyond max_reflx gives 1.
    r.j2 = Clamp32(std::max<int64_t>(int64_t{max_reflx} - i2, 0) + 1);
    r.j1 = Clamp32(std::max<int64_t>(int64_t{max_reflx} - i1, 0) + 1);
    if (n > 0) r.profile.assign(static_cast<std::size_t>(n), 0.0f);
    if (stop) {
      // The vector keeps its N entries; those after record k stay at their defaults.
      d.count = k - 1;
      break;
    }
    d.sum_v1 += r.V1;
    // Nine values take two passes: first = 0 with count 8, then first = 8 with count 1.
    for (int32_t first = 0; first < r.n; first += Values_Per_Line) {
      const int32_t count = std::min(Values_Per_Line, r.n - first);
      if (at >= lines.size()) {
        message = Where(file, at + 1) + "record " + std::to_string(k) + ": profile line missing";
        return false;
      }
      const std::string& pl = lines[at];
      const std::size_t pl_no = at + 1;
      ++at;
      // A line that ends before the field of its last value is short.
      if (vdl::Used(pl).size() <= 24 + static_cast<std::size_t>(12 * (count - 1))) {
        // Eight values need more than 24 + 84 = 108 used characters, a single value more than 24.
        message = Where(file, pl_no) + "record " + std::to_string(k) +
                  ": the profile line holds fewer than " + std::to_string(count) + " values";
        return false;
      }
      std::vector<records::Target> values;
      values.reserve(static_cast<std::size_t>(count));
      // The targets write straight into r.profile, which must keep its size while they are in use.
      for (int32_t i = 0; i < count; ++i) values.emplace_back(r.profile[static_cast<std::size_t>(first + i)]);
      if (records::Read_Formatted("(24x,8f12.4)", pl, values) != records::Ok) {
        // Find the value that does not read.
        int32_t bad = 1;
        // Tries ever longer prefixes; bad is 1-based, so on a second line (first = 8) bad = 1 is
        // reported as value 9.
        while (bad < count &&
               records::Read_Formatted("(24x,8f12.4)", pl,
                                       std::span<const records::Target>(
                                           values.data(), static_cast<std::size_t>(bad))) == records::Ok)
          ++bad;
        message = Where(file, pl_no) + "record " + std::to_string(k) + ": profile value " +
                  std::to_string(first + bad) + " cannot be read";
        return false;
      }
    }
  }
  // The divisor is the announced N even after an early stop: a stop at record 3 of 4 divides three
  // V2 by 4.
  d.mean_v2 = N > 0 ? sum_v2 / static_cast<float>(N) : 0.0f;
  out = std::move(d);
  return true;
}

std::string Spr_File_Name(std::string_view given) {
  const std::string name(vdl::Used(given));
  const std::size_t slash = name.find_last_of('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // "runs.v2/sample" becomes "runs.v2/sample.spr", since the search for a full stop starts after
  // the last slash.
  return name.find('.', base) == std::string::npos ? name + ".spr" : name;
}

// Success does not reset FindFMT_Error, so a caller that tests it has to clear it first.
void Read_Spr_File(int32_t p) {
  const std::string given(vdl::Used(Pcr_Pat(p).Spr_File_Names));
  const std::string name = Spr_File_Name(given);
  const auto fail = [&](const std::string& where) {
    fmt::FindFMT_Error = 100;
    // Starting from a fresh record keeps lines of an earlier message from showing up behind this
    // one.
    fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
    fmt::FindFMT_Message.lines[0] = vdl::Fit(" Error reading the profile intensity file: " + given + ".spr",
                                             fmt::FindFMT_Message_Width);
    fmt::FindFMT_Message.count = 1;
    if (!where.empty()) {
      fmt::FindFMT_Message.lines[1] = vdl::Fit(" " + where, fmt::FindFMT_Message_Width);
      fmt::FindFMT_Message.count = 2;
    }
  };
  const int32_t unit = fmt::Get_Free_Unit();
  if (unit < 0) {
    fail("");
    return;
  }
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  options.position = records::Open_Position::Rewind;
  if (records::Open(unit, name, options) != records::Ok) {
    fail("");
    return;
  }
  std::vector<std::string> lines;
  for (;;) {
    std::string line;
    const int status = records::Read_Formatted(unit, "(a)", {records::Target(line, Line_Length)});
    if (status == records::End_Of_File) break;
    if (status != records::Ok) {
      // The unit is released on this path too, before the failure is reported.
      records::Close(unit);
      fail(name + ", line " + std::to_string(lines.size() + 1) + ": the line cannot be read");
      return;
    }
    lines.push_back(std::move(line));
  }
  records::Close(unit);
  Spr_Data d;
  std::string message;
  if (!Parse_Spr_Lines(lines, name, Pcr.Num_Ref, Dim.MaxREFLX, d, message)) {
    fail(message);
    return;
  }
  // Set only after a successful parse. A later file then meets this value as its limit, not its
  // own M.
  if (Pcr.Num_Ref == 0) Pcr.Num_Ref = d.M;
  // Spr_Records can be longer than Spr_Count, so loops over the kept records must end at
  // Spr_Count.
  Spr_Records = std::move(d.records);
  Spr_Count = d.count;
  Spr_Sum_V1 = d.sum_v1;
  Spr_Mean_V2 = d.mean_v2;
}

}  // namespace qd::spr_file
