#include "nanopair/job/table.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nanopair/job/fatal.hpp"
#include "nanopair/job/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::job {

namespace {

// A warning as the readers write it: an empty line, the text indented by
// three blanks, an empty line.
void Warning(const std::string& text) {
  Screen("");
  Screen("   " + text);
  Screen("");
}

std::string After(const std::string& line, std::size_t p) { return p < line.size() ? line.substr(p) : ""; }

// The values of row i of the table from its line, the fields split at the
// separator; a row of fewer fields repeats its last one in the later
// columns (a blank row leaves them zero). A field that is not wholly a
// finite number (a word, "?", nan, a decimal comma) gives the refusal of
// the line, "" when every field read.
std::string Read_Row(const std::string& text, int32_t i, char separator, Numeric_Table& table) {
  // Runs of blanks and tabs become one blank; any other character (a NUL
  // among a number's digits) stays in its field, which then is no number.
  std::string line;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line.push_back(blank ? ' ' : c);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  for (int32_t j = 0; j < table.Columns; ++j) {
    const std::size_t p = line.find(separator);
    const std::string field = vdl::Trimmed(line.substr(0, p), vdl::Trim::Both);
    float v = 0.0f;
    if (vdl::strings::Read_One_Value(field, records::Target(v)))
      table.Values[static_cast<std::size_t>(i) * static_cast<std::size_t>(table.Columns) +
                   static_cast<std::size_t>(j)] = v;
    else if (!field.empty())
      return vdl::strings::Not_A_Number("the data line", static_cast<std::size_t>(j + 1), field);
    if (p != std::string::npos && p + 1 < line.size()) line = After(line, p + 1);
  }
  return {};
}

// The rows of a chunk of the reading: fixed by the work alone.
constexpr int32_t Rows_Per_Chunk = 128;

}  // namespace

bool Read_Table_File(std::string_view file_name, Numeric_Table& table, char separator,
                     std::optional<char> marker) {
  table = {};
  std::string markers = "_;!#";
  if (marker) markers.push_back(*marker);
  const std::string name = vdl::Trimmed(file_name, vdl::Trim::Trailing);
  const std::vector<std::string> lines = Read_Data_Lines(name);
  for (std::size_t total = 1; total <= lines.size(); ++total)
    if (static_cast<int32_t>(total) > Table_Line_Warning)
      Warning(records::Formatted_Text(
          "(a,i5,a)", {"Warning: the file seems to have over ", Table_Line_Warning, " lines !!!"}));

  // The header is the lines before the first data line (blank, text or
  // marked lines); the data run from there to a blank line after the last
  // point or to text after them, marked lines among them passed over. A line there that is not a
  // point, with points after it, is a point written wrongly.
  const auto kind = [&](const std::string& l) {
    const std::string t = Strip_Blanks(l);
    if (t.empty()) return 'b';
    if (markers.find(t[0]) != std::string::npos) return 'm';
    return Is_Letter_Char(t[0]) ? 't' : 'd';
  };
  std::size_t skip = 0;
  while (skip < lines.size() && kind(lines[skip]) != 'd') ++skip;
  // The line just before the first point, numbers but its first word
  // ("abc 0.25"): the first point written wrongly, not the header's end.
  if (vdl::strings::Values_Read meant;
      skip > 0 && skip < lines.size() && kind(lines[skip - 1]) == 't' &&
      vdl::strings::Meant_As_Numbers(Squeeze_Blanks(lines[skip - 1]), 2, meant)) {
    Numeric_Table probe;
    probe.Columns = 1;
    probe.Values.assign(1, 0.0f);
    std::string why = Read_Row(lines[skip - 1], 0, separator, probe);
    if (why.empty()) why = "the data line does not read as written";
    Stop_With_Message(vdl::strings::Joined_Lines(
        vdl::strings::Field_Message(name, static_cast<int32_t>(skip), lines[skip - 1], 0, why)));
  }
  std::vector<std::size_t> rows;
  std::size_t stop = skip;
  for (; stop < lines.size(); ++stop) {
    const char k = kind(lines[stop]);
    if (k == 'd')
      rows.push_back(stop);
    else if (k != 'm')
      break;
  }
  // A blank line ends the data after the last point; one with points
  // after it would end them in the middle.
  if (stop < lines.size() && kind(lines[stop]) == 'b')
    if (const std::string why = vdl::strings::List_Line_Refusal(
            name, lines, stop, nullptr, "the point", [&](const std::string& l) { return kind(l) == 'd'; });
        !why.empty())
      Stop_With_Message(why);
  // Numbers all but one word of it ("nan 0.25"): a point, not closing text.
  vdl::strings::Values_Read meant;
  const bool point = stop < lines.size() && kind(lines[stop]) == 't' &&
                     vdl::strings::Meant_As_Numbers(Squeeze_Blanks(lines[stop]), 2, meant);
  for (std::size_t later = point ? stop : stop + 1; stop < lines.size() && later < lines.size(); ++later)
    if ((later == stop || kind(lines[later]) == 'd') && kind(lines[stop]) != 'b') {
      Numeric_Table probe;
      probe.Columns = 1;
      probe.Values.assign(1, 0.0f);
      std::string why = Read_Row(lines[stop], 0, separator, probe);
      if (why.empty()) why = "the data line does not read as written";
      Stop_With_Message(vdl::strings::Joined_Lines(
          vdl::strings::Field_Message(name, static_cast<int32_t>(stop + 1), lines[stop], 0, why)));
    }

  std::string first = rows.empty() ? std::string() : Squeeze_Blanks(lines[rows.front()]);
  int32_t k = 0;
  for (std::size_t p = first.find(separator); p != std::string::npos; p = first.find(separator)) {
    if (first.size() <= p + 1) break;
    ++k;
    first = After(first, p + 1);
  }
  table.Rows = static_cast<int32_t>(rows.size());
  for (const std::size_t r : rows) table.Row_Lines.push_back(static_cast<int32_t>(r + 1));
  table.Columns = k + 1;
  table.Values.assign(static_cast<std::size_t>(table.Rows) * static_cast<std::size_t>(table.Columns), 0.0f);
  // The rows are read on the pool, each into its own values.
  const int32_t done = table.Rows;
  std::vector<std::string> refused(static_cast<std::size_t>(done));
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(done, Rows_Per_Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range chunk = vdl::threads::Chunk_Of(c, done, Rows_Per_Chunk);
    for (int32_t i = chunk.first; i < chunk.last; ++i)
      refused[static_cast<std::size_t>(i)] = Read_Row(lines[rows[static_cast<std::size_t>(i)]], i, separator,
                                                      table);
  });
  // A value that does not read is never taken for 0: the first is named.
  for (std::size_t i = 0; i < refused.size(); ++i)
    if (!refused[i].empty())
      Stop_With_Message(vdl::strings::Joined_Lines(vdl::strings::Field_Message(
          name, static_cast<int32_t>(rows[i] + 1), lines[rows[i]], 0, refused[i])));
  const bool ok = table.Rows > 0 && done == table.Rows;
  if (ok)
    Screen("  => Finished reading the file '" + name + "'");
  else
    Warning("Warning: didn''t read everything!!!");
  return ok;
}

}  // namespace nanopair::job
