// The side files of a pattern read at the set-up: the intensity corrections
// (.cor) and the numerical profile (the job's .shp or global.shp). Every
// value is read as a free-format line is (vdl::strings): a value that is no
// number, a decimal comma, a value too many or one cut off stops the run
// naming the file, the line and the field, never a value read from the
// line after it.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace qd::setup {

using namespace detail;
namespace str = vdl::strings;

namespace {

constexpr int Cor_Unit = 25;
constexpr int Shp_Unit = 24;
constexpr int32_t Max_Num_Prof_Points = peak_shapes::NPR;
constexpr int32_t Max_Num_Prof_Columns = peak_shapes::INPR;

constexpr std::string_view Bad_Cor = " Error reading the intensity-correction file ";
constexpr std::string_view Bad_Shp = " Error reading the numerical profile file ";

// The lines of a side file open on unit, as free-format lines (a
// byte-order mark, carriage returns and tabs aside); false, the reason in
// why, when a line cannot be read whole.
bool Unit_Lines(int unit, const std::string& file, std::vector<std::string>& lines, std::string& why) {
  lines.clear();
  std::string record;
  int status = records::Ok;
  while ((status = records::Read_Record(unit, record)) == records::Ok)
    lines.push_back(str::Free_Format_Line(record, lines.empty()));
  (void)records::Close(unit);
  if (status == records::End_Of_File) return true;
  why = " => " + file + ", line " + std::to_string(lines.size() + 1) + ": " +
        std::string(records::Status_Text(status));
  return false;
}

// The stop of a side file: the lines that say why, then the box.
void Stop_With(const std::string& why, std::string_view box) {
  std::size_t at = 0;
  while (at <= why.size()) {
    const std::size_t end = std::min(why.find('\n', at), why.size());
    if (end > at) console::Print_Message_Con(why.substr(at, end - at));
    at = end + 1;
  }
  Stop_Box(box);
}

bool Blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// Reads one group of values (a header, a point, the coefficients) into
// targets from line k (0-based) on, column from of it, as one list that may
// run over whole lines: a line is taken by the group to its end (a value
// after the group's last on its line is refused), a line taken after the
// first holds no more than the values still missing (the first line then
// holds fewer than it should: a value cut off, named on that line), and
// with pairs every line holds whole pairs. k is left after the group's last
// line. An empty text when the group read, else the refusal.
std::string Read_Group(const std::string& file, std::span<const std::string> lines, std::size_t& k,
                       std::size_t from, std::span<const records::Target> targets, std::string_view what,
                       bool pairs = false) {
  const std::size_t first = k;
  std::size_t filled = 0;
  while (filled < targets.size()) {
    if (k >= lines.size())
      return " => " + file + ", line " + std::to_string(first + 1) + ": the file ends within " +
             std::string(what) + ", after " + std::to_string(filled) + " of its " +
             std::to_string(targets.size()) + " values";
    const std::string& line = lines[k];
    const auto number = static_cast<int32_t>(k + 1);
    const std::size_t column = k == first ? from : 0;
    if (Blank(line.substr(std::min(column, line.size()))))
      return str::Joined_Lines(
          str::Field_Message(file, number, line, 0, "a blank line stands within " + std::string(what)));
    std::size_t got = 0;
    bool ended = false;
    const str::Values_Read r = str::Read_List_Line(std::string_view(line).substr(column),
                                                   targets.subspan(filled), got, ended);
    if (r.status != records::Ok)
      return str::Joined_Lines(str::Values_Message(file, number, line, column, r, what, targets.size()));
    if (r.extra > 0) {
      if (k == first)
        return str::Joined_Lines(str::Values_Message(file, number, line, column, r, what, targets.size()));
      // The group's first line held fewer values than it takes: the rest
      // would come from the line after it, which holds more.
      return str::Joined_Lines(
          str::Field_Message(file, static_cast<int32_t>(first + 1), lines[first], 0,
                             std::string(what) + " takes " + std::to_string(targets.size()) +
                                 " values and the line holds " + std::to_string(filled) + "; line " +
                                 std::to_string(k + 1) + " holds more than the rest (a value cut off?)"));
    }
    if (pairs && got % 2 != 0 && filled + got < targets.size())
      return str::Joined_Lines(str::Field_Message(
          file, number, line, 0,
          std::string(what) + ": the line holds a value without its pair (a value cut off?)"));
    filled += got;
    ++k;
    if (ended && filled < targets.size())
      return str::Joined_Lines(str::Field_Message(
          file, number, line, 0, "a \"/\" ends " + std::string(what) + " before its last value"));
  }
  return {};
}

// A line after the values a file gives that begins with a number: values
// more than its counts say are refused, never passed over. An empty text
// when the lines from k on hold none.
std::string Nothing_More(const std::string& file, std::span<const std::string> lines, std::size_t k,
                         std::string_view what) {
  for (; k < lines.size(); ++k)
    if (const std::size_t at = str::Number_After(lines[k], 0); at > 0)
      return str::Joined_Lines(str::Field_Message(file, static_cast<int32_t>(k + 1), lines[k], at,
                                                  "a value after " + std::string(what)));
  return {};
}

// The table of an ICORR = 1 file: one line of two values for each entry,
// at most 150, ending at a blank line after its last entry or at closing
// text. An empty text when it read.
std::string Read_Correction_Table(Pcr_Pattern& pc, const std::string& file,
                                  std::span<const std::string> lines) {
  const auto reads = [](const std::string& l) {
    float a = 0.0f, b = 0.0f;
    str::Values_Read r;
    return str::Judge_Line_Values(l, {a, b}, true, r) == str::Line_Verdict::Read;
  };
  pc.NCorr = 0;
  std::size_t previous = 0;
  for (std::size_t k = 1; k < lines.size() && pc.NCorr < Corr_Table_Size; ++k) {
    float a = 0.0f, b = 0.0f;
    str::Values_Read r;
    if (str::Judge_Line_Values(lines[k], {a, b}, true, r) == str::Line_Verdict::Read) {
      // The factor is read linearly between entries of rising 2theta: an
      // entry that does not move on (one given twice) has no interval.
      if (pc.NCorr > 0 && !(a > pc.Corr_A[static_cast<std::size_t>(pc.NCorr - 1)])) {
        const std::string& line = lines[k];
        const std::size_t at = line.find_first_not_of(' ');
        const std::string word = line.substr(at, line.find_first_of(" ,", at) - at);
        return str::Joined_Lines(str::Field_Message(
            file, static_cast<int32_t>(k + 1), line, at + 1,
            "field 1 of the correction entry, the 2theta " + word + ", is not above that of line " +
                std::to_string(previous + 1) + ": a line given twice?"));
      }
      previous = k;
      pc.Corr_A[static_cast<std::size_t>(pc.NCorr)] = a;
      pc.Corr_B[static_cast<std::size_t>(pc.NCorr)] = b;
      ++pc.NCorr;
      continue;
    }
    // A line that begins with a number is an entry written wrongly (a
    // value cut off, one too many, a decimal comma); a blank line or text
    // ends the table where no entry follows.
    const std::string& line = lines[k];
    const std::size_t at = line.find_first_not_of(' ');
    float lead = 0.0f;
    if (at != std::string::npos &&
        str::Read_One_Value(std::string_view(line).substr(at, line.find_first_of(" ,", at) - at), lead))
      return str::Joined_Lines(
          str::Values_Message(file, static_cast<int32_t>(k + 1), line, 0, r, "the correction entry", 2));
    const std::string why = str::List_Line_Refusal(file, lines, k, &r, "the correction entry", reads);
    if (!why.empty()) return why;
    return Nothing_More(file, lines, k + 1, "the last correction entry");
  }
  return {};
}

// The coefficients of an ICORR = 2 file: the state, the form and their
// count on the line after the title, then the coefficients (with their
// deviations, in pairs, for state 2). An empty text when they read.
std::string Read_Correction_Coefficients(Pcr_Pattern& pc, const std::string& file,
                                         std::span<const std::string> lines) {
  int32_t state = 0, kind = 0, n = 0;
  std::size_t k = 1;
  const std::vector<records::Target> head{state, kind, n};
  if (std::string why = Read_Group(file, lines, k, 0, head, "the state, form and count of the coefficients");
      !why.empty())
    return why;
  const std::string where = " => " + file + ", line " + std::to_string(k) + ": ";
  if (n < 0 || n > Corr_Table_Size)
    return where + "Too many entries in the intensity-correction file (at most 150)";
  if (kind == 2 && (state == 1 || state == 2) && (n < 3 || n % 2 == 0))
    return where + "A correction of form 2 needs an odd number of coefficients, at least 3";
  pc.Corr_State = state;
  pc.Corr_Kind = kind;
  pc.NCorr = n;
  if (state != 1 && state != 2) return Nothing_More(file, lines, k, "the state, form and count");
  std::vector<records::Target> values;
  for (int32_t j = 0; j < n; ++j) {
    values.emplace_back(pc.Corr_B[static_cast<std::size_t>(j)]);
    if (state == 2) values.emplace_back(pc.Corr_A[static_cast<std::size_t>(j)]);
  }
  if (std::string why = Read_Group(file, lines, k, 0, values,
                                   state == 2 ? "the coefficients and their deviations" : "the coefficients",
                                   state == 2);
      !why.empty())
    return why;
  return Nothing_More(file, lines, k, "the " + std::to_string(n) + " coefficients");
}

// The numerical profile: its counts of points and columns with the
// columns' positions, then each point (its abscissa and a pair of values
// for each column) from a line of its own. An empty text when it read.
std::string Read_Profile_Table(const std::string& file, std::span<const std::string> lines, bool& too_many) {
  if (lines.size() < 2) return " => " + file + ": the file ends before the counts of points and columns";
  // The counts open their line; the positions of the columns follow them
  // there or on the lines after.
  int32_t n = 0, m = 0;
  const std::vector<records::Target> counts{n, m};
  std::size_t got = 0;
  bool ended = false;
  const str::Values_Read r = str::Read_List_Line(lines[1], counts, got, ended);
  if (r.status != records::Ok)
    return str::Joined_Lines(
        str::Values_Message(file, 2, lines[1], 0, r, "the counts of points and columns", 2));
  if (got < 2)
    return str::Joined_Lines(str::Field_Message(
        file, 2, lines[1], 0, "the counts of points and columns take 2 values and the line holds fewer"));
  too_many = n > Max_Num_Prof_Points || m > Max_Num_Prof_Columns;
  if (n > Max_Num_Prof_Points) return " => Too many points in numerical profile!";
  if (m > Max_Num_Prof_Columns) return " => Too many columns in numerical profile (at most 25)!";
  if (n < 1 || m < 1)
    return str::Joined_Lines(
        str::Field_Message(file, 2, lines[1], 0, "the counts of points and columns must be 1 or more"));
  peak_shapes::Numerical_Profile& np = peak_shapes::Num_Profile;
  np = {};
  std::vector<records::Target> positions;
  for (int32_t j = 0; j < m; ++j) positions.emplace_back(np.NUM_PROF_POS[static_cast<std::size_t>(j)]);
  std::size_t k = r.extra > 0 ? 1 : 2;
  if (std::string why = Read_Group(file, lines, k, r.extra > 0 ? r.extra - 1 : 0, positions,
                                   "the positions of the columns");
      !why.empty())
    return why;
  Pcr.Num_Prof_Table2.assign(static_cast<std::size_t>(n * m), 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    std::vector<records::Target> point{np.NUM_PROF_Z[ui]};
    for (int32_t j = 0; j < m; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      point.emplace_back(np.NUM_PROF_VAL[uj][ui]);
      point.emplace_back(Pcr.Num_Prof_Table2[ui + static_cast<std::size_t>(n) * uj]);
    }
    const std::size_t at = k;
    if (std::string why = Read_Group(file, lines, k, 0, point, "point " + std::to_string(i + 1));
        !why.empty())
      return why;
    // The profile is interpolated between its positions: they ascend.
    if (i > 0 && !(np.NUM_PROF_Z[ui] > np.NUM_PROF_Z[ui - 1])) {
      const std::string& line = lines[at];
      const std::size_t first = line.find_first_not_of(" \t");
      const std::size_t end = std::min(line.find_first_of(" \t,", first), line.size());
      return str::Joined_Lines(str::Field_Message(file, static_cast<int32_t>(at + 1), line, first + 1,
                                                  "the position of point " + std::to_string(i + 1) +
                                                      " (field 1), '" + line.substr(first, end - first) +
                                                      "', is not past that of point " + std::to_string(i) +
                                                      " (the positions ascend)"));
    }
  }
  np.NUM_PROF_NZ = n;
  np.NUM_PROF_NSHP = m;
  Pcr.Num_Prof_Points = n;
  Pcr.Num_Prof_Columns = m;
  return Nothing_More(file, lines, k, "the " + std::to_string(n) + " points");
}

}  // namespace

void Read_Correction_File(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(21, p, 0);
  if (Msg.Open_Error) return console::Open_Error_Message_Con(1);
  const std::string file = console::Open_File_Name;
  std::vector<std::string> lines;
  std::string why;
  // The first line is a title.
  if (Unit_Lines(Cor_Unit, file, lines, why)) {
    if (pc.ICORR == 1)
      why = Read_Correction_Table(pc, file, lines);
    else if (pc.ICORR == 2)
      why = Read_Correction_Coefficients(pc, file, lines);
  }
  if (!why.empty()) Stop_With(why, Bad_Cor);
}

void Read_Numerical_Profile() {
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(20, 0, 0);
  if (Msg.Open_Error) return console::Open_Error_Message_Con(1);
  const std::string file = console::Open_File_Name;
  std::vector<std::string> lines;
  std::string why;
  bool too_many = false;
  // The first line is a title.
  if (Unit_Lines(Shp_Unit, file, lines, why)) why = Read_Profile_Table(file, lines, too_many);
  if (too_many) return Stop_Box(why);
  if (!why.empty()) return Stop_With(why, Bad_Shp);
  Pcr.Num_Prof_Read = true;
}

}  // namespace qd::setup
