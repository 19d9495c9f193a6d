#include "nanopair/job/table.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nanopair/job/fatal.hpp"
#include "nanopair/job/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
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
  std::string line = Squeeze_Blanks(text);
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
  const std::vector<std::string> lines = Read_Data_Lines(name, Table_Line_Length);
  int32_t total = 0, blank = 0, junk = 0, leading_blank = 0, later_blank = 0;
  for (const std::string& line : lines) {
    const std::string s = Strip_Blanks(line);
    ++total;
    const bool is_blank = s.empty();
    if (is_blank) {
      ++blank;
      if (junk + blank == total)
        ++leading_blank;
      else
        ++later_blank;
    } else if (markers.find(s[0]) != std::string::npos || Is_Letter_Char(s[0])) {
      ++junk;
    }
    if (total > Table_Line_Warning)
      Warning(records::Formatted_Text(
          "(a,i5,a)", {"Warning: the file seems to have over ", Table_Line_Warning, " lines !!!"}));
  }
  const int32_t data = total - junk - (leading_blank + later_blank);
  if (blank + junk + data != total) Warning("Warning: mismatch with the number of lines !!!");

  // The data lines are those after the junk and the leading blank lines,
  // all counted from the top.
  const std::size_t skip = static_cast<std::size_t>(junk + leading_blank);
  std::string first = skip < lines.size() ? Squeeze_Blanks(lines[skip]) : std::string();
  int32_t k = 0;
  for (std::size_t p = first.find(separator); p != std::string::npos; p = first.find(separator)) {
    if (first.size() <= p + 1) break;
    ++k;
    first = After(first, p + 1);
  }
  table.Rows = std::max(data, 0);
  table.Columns = k + 1;
  table.Values.assign(static_cast<std::size_t>(table.Rows) * static_cast<std::size_t>(table.Columns), 0.0f);
  // The rows are read on the pool, each into its own values.
  const int32_t done = std::clamp(static_cast<int32_t>(lines.size() - std::min(skip, lines.size())), 0,
                                  table.Rows);
  std::vector<std::string> refused(static_cast<std::size_t>(done));
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(done, Rows_Per_Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range rows = vdl::threads::Chunk_Of(c, done, Rows_Per_Chunk);
    for (int32_t i = rows.first; i < rows.last; ++i)
      refused[static_cast<std::size_t>(i)] = Read_Row(lines[skip + static_cast<std::size_t>(i)], i, separator,
                                                      table);
  });
  // A value that does not read is never taken for 0: the first is named.
  for (std::size_t i = 0; i < refused.size(); ++i)
    if (!refused[i].empty())
      Stop_With_Message(vdl::strings::Joined_Lines(vdl::strings::Field_Message(
          name, static_cast<int32_t>(skip + i + 1), lines[skip + i], 0, refused[i])));
  const bool ok = table.Rows > 0 && done == table.Rows;
  if (ok)
    Screen("  => Finished reading the file '" + name + "'");
  else
    Warning("Warning: didn''t read everything!!!");
  return ok;
}

}  // namespace nanopair::job
