// The PANalytical family: XRDML (XML scans), UDF (comma keywords and
// fixed-width data), the Xcelerator CSV file and JCP ("##" labels).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/helpers.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

constexpr std::size_t XRDML_Line = 256000;

int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The message line, then the stop box " Program interrupted" naming the
// file and the line.
Read_Status Interrupted(int32_t p, std::string_view message, int32_t line) {
  console::Print_Message_Con(message);
  Stop_Reading(p, " Program interrupted", line);
  return Read_Status::Not_Supported;
}

// The next line, refused when longer than limit; false at the end of the
// file (or when the stop has been shown, with stopped set).
bool Next_Line(int32_t p, std::string& line, std::size_t limit, bool& stopped) {
  if (Next_Record(line) != records::Ok) return false;
  if (line.size() > limit) {
    Stop_Reading(p, " A line of the data file is longer than " + std::to_string(limit) + " characters ",
                 Line_Counter);
    stopped = true;
    return false;
  }
  return true;
}

// The next line of an XML file, its tabs read as the blanks they stand
// for (between the attributes of a tag and between values alike), as
// Next_Line gives it.
bool Next_XML_Line(int32_t p, std::string& line, bool& stopped) {
  if (!Next_Line(p, line, XRDML_Line, stopped)) return false;
  std::replace(line.begin(), line.end(), '\t', ' ');
  return true;
}

// The values of a text of exactly as many plain numbers between blanks,
// as a list-directed read gives them; false (values undefined) for any
// other text, which is read the long way.
bool Plain_Values(std::string_view text, std::vector<float>& values) {
  std::size_t at = 0;
  for (float& v : values) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return false;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (!vdl::strings::Plain_Real(text.substr(at, end - at), v)) return false;
    at = end;
  }
  return text.find_first_not_of(' ', at) == std::string_view::npos;
}

// The text between open and close on the line (to its end when close is
// not there).
std::string Between(const std::string& line, std::string_view open, std::string_view close) {
  const std::size_t a = line.find(open) + open.size();
  const std::size_t b = line.find(close, a);
  return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// The value text of a heading keyword: from column from (0-based) to the
// last non-blank character less cut characters.
std::string Value_Text(const std::string& line, std::size_t from, std::size_t cut = 0) {
  const std::string_view used = vdl::Used(line);
  if (used.size() < from + cut) return std::string();
  return std::string(used.substr(from, used.size() - cut - from));
}

using vdl::strings::Line_Verdict;

// The values of the text, the part of the line from column at (0-based) on:
// Read when they read; Refused, the stop made naming the line, for a value
// that is not a number or a decimal comma; Short, without a stop, when the
// text holds fewer. With exact, a number after the values is refused too:
// the text is a field that holds them alone.
template <bool exact = false, typename... T>
Line_Verdict Read_Value(int32_t p, const std::string& line, std::size_t at, std::string_view text, T&... v) {
  const std::size_t cut = line.find_first_of(",=");
  return Values_Read_As_Written(p, text, {records::Target(v)...},
                                vdl::Used(line.substr(0, cut == std::string::npos ? line.size() : cut)),
                                exact, line, at, Line_Counter);
}

// The values of a heading keyword: its Value_Text from column from, cut
// characters short of the end.
template <typename... T>
Line_Verdict Heading_Value(int32_t p, const std::string& line, std::size_t from, std::size_t cut, T&... v) {
  return Read_Value(p, line, from, Value_Text(line, from, cut), v...);
}

// The values of the text of an XML element on the line.
template <typename... T>
Line_Verdict Element_Value(int32_t p, const std::string& line, std::string_view open, std::string_view close,
                           T&... v) {
  return Read_Value(p, line, line.find(open) + open.size(), Between(line, open, close), v...);
}

// The common variance rule: the counts, 1.0 where they are not above 1e-5.
void Counts_As_Variances(int32_t p, int32_t n) {
  for (int32_t j = 1; j <= n; ++j) Arr.VAR(j, p) = Arr.Y(j, p) > 1.0e-5f ? Arr.Y(j, p) : 1.0f;
}

void Regular_Grid(int32_t p, int32_t n) {
  const Pattern_Params& pat = Pattern(p);
  for (int32_t j = 1; j <= n; ++j) Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
}

void List(std::string_view fmt, std::string_view lead, float v) {
  (void)records::Write_Formatted(Listing_Unit, fmt, {lead, v});
}

// The most values a line of a data file (132 characters) can hold, each a
// digit and a separator.
constexpr std::size_t Most_Values = 67;

// The keywords of a heading that may stand once, with the line each stood
// on: a second line of one is refused naming both.
struct Heading_Keywords {
  std::vector<std::pair<std::string, int32_t>> seen;
  // False, the stop made, when key stood on an earlier line.
  bool Once(int32_t p, std::string_view key, std::string_view box) {
    for (const auto& [k, at] : seen)
      if (k == key) {
        console::Print_Message_Con(vdl::strings::Twice_Message(Data_File_Name(p), key, at, Line_Counter));
        Stop_Reading(p, box, Line_Counter);
        return false;
      }
    seen.emplace_back(std::string(key), Line_Counter);
    return true;
  }
};

// The range of a UDF scan as its heading gives it, with the lines of its
// keywords, as the messages name them.
struct Scan_Range {
  int32_t range_line = 0, step_line = 0;
  std::string Text(const Pattern_Params& pat) const {
    return "the range " + Number_Text(pat.Thmin) + " to " + Number_Text(pat.Thmax) +
           " (DataAngleRange, line " + std::to_string(range_line) + ") by the step " + Number_Text(pat.Step) +
           " (ScanStepSize, line " + std::to_string(step_line) + ")";
  }
};

// Where the value of a line of counts stands that ends at a comma the
// reference line of the scan holds in no such column (a count split in two
// by a decimal comma, in a scan written in columns), 1-based for a caret;
// 0 when there is none.
std::size_t Odd_Field(std::string_view line, std::string_view reference) {
  const std::string_view ref = reference.substr(0, std::min(reference.find('/'), reference.size()));
  const std::string_view used = line.substr(0, std::min(line.find('/'), line.size()));
  for (std::size_t c = used.find(','); c != std::string_view::npos; c = used.find(',', c + 1)) {
    // Past the reference's end its columns tell nothing.
    if (c >= ref.size()) break;
    if (ref[c] == ',') continue;
    std::size_t at = c;
    while (at > 0 && used[at - 1] != ',' && used[at - 1] != ' ' && used[at - 1] != '\t') --at;
    return at + 1;
  }
  return 0;
}

// The counts of a UDF scan, points 1..n of pattern p: the values separated
// by commas that its layout describes, of any width, as many to each line
// but the last as to most of the others, the last followed by "/" (or the
// end of the file). A value that is not one number, a line that holds
// another count of them, or a scan that holds other than the n counts of
// its range and step stops naming the line (and the range).
bool Read_Scan_Counts(int32_t p, int32_t n, const Scan_Range& range) {
  const std::string box = " Error reading a profile UDF-DATA file: intensities";
  std::vector<float> v(Most_Values);
  const std::vector<records::Target> t(v.begin(), v.end());
  struct Scan_Line {
    std::string text;
    int32_t number = 0;
    std::size_t count = 0;
  };
  std::vector<Scan_Line> lines;
  std::vector<float> counts;
  std::string line;
  for (bool ended = false; !ended;) {
    // The end of the file ends a scan without its "/" too: its counts tell
    // whether it is whole.
    if (Next_Record(line) != records::Ok) {
      if (!lines.empty()) break;
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter + 1) +
                                 ": the file ends after RawScan, before the counts of the scan");
      Stop_Reading(p, box, Line_Counter + 1);
      return false;
    }
    std::size_t filled = 0;
    const vdl::strings::Values_Read r = vdl::strings::Read_Comma_Line(line, t, filled, ended);
    if (r.status != records::Ok || r.extra > 0) {
      if (r.status != records::Ok)
        Say_Values(p, line, 0, r, "the scan", Most_Values, Line_Counter);
      else
        console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                   ": the line holds more than " + std::to_string(Most_Values) + " counts");
      Stop_Reading(p, box, Line_Counter);
      return false;
    }
    counts.insert(counts.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(filled));
    lines.push_back({line, Line_Counter, filled});
    if (static_cast<int32_t>(counts.size()) > Dim.MaxPOINT) break;
  }
  // The count most lines of the scan but its last hold.
  std::vector<std::size_t> per_line;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) per_line.push_back(lines[k].count);
  const auto most = [](std::vector<std::size_t> xs) {
    std::sort(xs.begin(), xs.end());
    std::size_t best = xs.empty() ? 0 : xs.front(), run = 0, best_run = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      run = k > 0 && xs[k] == xs[k - 1] ? run + 1 : 1;
      if (run > best_run) best_run = run, best = xs[k];
    }
    return best;
  };
  const std::size_t each = most(per_line);
  // Where a value of the line stands that ends at a comma another line of
  // the scan (one of the scan's count where there is one) holds in no such
  // column, 1-based; 0 for none.
  const auto odd = [&](const Scan_Line& l) {
    auto other = std::find_if(lines.begin(), lines.end() - 1,
                              [&](const Scan_Line& o) { return o.count == each && o.number != l.number; });
    if (other == lines.end() - 1)
      other = std::find_if(lines.begin(), lines.end(),
                           [&](const Scan_Line& o) { return o.number != l.number; });
    return other == lines.end() ? std::size_t{0} : Odd_Field(l.text, other->text);
  };
  const auto refuse = [&](const Scan_Line& l, const std::string& what) {
    for (const std::string& m :
         vdl::strings::Field_Message(Data_File_Name(p), l.number, l.text, odd(l), what))
      console::Print_Message_Con(m);
    Stop_Reading(p, box, l.number);
    return false;
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool last = k + 1 == lines.size();
    if ((!last && lines[k].count != each) || (last && lines.size() > 1 && lines[k].count > each))
      return refuse(lines[k], "the line holds " + std::to_string(lines[k].count) +
                                  " counts where the lines of the scan hold " + std::to_string(each) +
                                  " (a count written with a decimal comma?)");
  }
  if (static_cast<int32_t>(counts.size()) != n) {
    // The line of a count split in two by a decimal comma where one is
    // seen, else the scan's last.
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const Scan_Line& l) { return odd(l) > 0; });
    return refuse(at == lines.end() ? lines.back() : *at, "the scan holds " + std::to_string(counts.size()) +
                                                              " counts where " + range.Text(Pattern(p)) +
                                                              " gives " + std::to_string(n));
  }
  std::copy(counts.begin(), counts.end(), &Arr.Y(1, p));
  return true;
}

// The XYDATA rows of a JCP file, points 1..n of pattern p: each row an
// abscissa and the intensities from it on, separated by blanks (or
// commas), as many to a row as it holds; the abscissae of a row's points
// follow from its first by the step, and it begins where its first point
// stands (FIRSTX, of line firstx_line, for the first row). A value that is
// not a number, a row without intensities (a label line before n points),
// one beyond the n points or one that begins elsewhere stops naming the
// line.
bool Read_XY_Rows(int32_t p, int32_t n, int32_t firstx_line) {
  const std::string box = " Error reading a profile JCP-DATA file: intensities";
  const float step = Pattern(p).Step;
  std::vector<float> v(Most_Values + 1);
  std::string line, before;
  int32_t before_line = 0, before_first = 0;
  for (int32_t done = 0; done < n;) {
    if (!Read_Line(p, line, box)) return false;
    const auto want = std::min<std::size_t>(Most_Values, static_cast<std::size_t>(n - done)) + 1;
    const std::vector<records::Target> t(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(want));
    std::size_t filled = 0;
    bool ended = false;
    // The row that completes the points may hold more values (a last row
    // filled out to the width of the others): they are no points.
    const vdl::strings::Values_Read r = vdl::strings::Read_List_Line(line, t, filled, ended);
    const bool too_many = r.extra > 0 && static_cast<int32_t>(want - 1) < n - done;
    if (r.status != records::Ok || too_many || filled < 2) {
      if (r.status != records::Ok || too_many)
        Say_Values(p, line, 0, r, "the row (x and " + std::to_string(n - done) + " intensities left)", want,
                   Line_Counter);
      else
        console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                   ": a row of an abscissa and its intensities is expected (" +
                                   std::to_string(done) + " of the " + std::to_string(n) +
                                   " points of NPOINTS read)");
      Stop_Reading(p, box, Line_Counter);
      return false;
    }
    // Each row begins where its first point stands, FIRSTX for the first
    // and a step past the last point of the row before for the others
    // (within half the steps of that row): a row given twice, or its x
    // moved among its intensities, would shift every point after it.
    const float expected = done == 0 ? Pattern(p).Thmin : Arr.TXV(done, p) + step;
    const float room = 0.5f * step * static_cast<float>(std::max<int32_t>(1, done - before_first));
    if (!(std::fabs(v[0] - expected) <= room)) {
      for (const std::string& m : vdl::strings::Field_Message(
               Data_File_Name(p), Line_Counter, line, line.find_first_not_of(" \t") + 1,
               "the row begins at x " + Number_Text(v[0]) + " where its first point stands at " +
                   Number_Text(expected) +
                   (done == 0 ? " (FIRSTX, line " + std::to_string(firstx_line) + ")"
                              : " (a step past the row of line " + std::to_string(before_line) + ")") +
                   (line == before ? ": the row given twice?" : "")))
        console::Print_Message_Con(m);
      Stop_Reading(p, box, Line_Counter);
      return false;
    }
    before = line;
    before_line = Line_Counter;
    before_first = done;
    for (std::size_t k = 1; k < filled; ++k) {
      const int32_t i = done + static_cast<int32_t>(k);
      Arr.TXV(i, p) = v[0] + static_cast<float>(k - 1) * step;
      Arr.Y(i, p) = v[k];
    }
    done += static_cast<int32_t>(filled - 1);
  }
  return true;
}

}  // namespace

Read_Status Read_XRDML_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  constexpr std::string_view Tag = "<intensities unit=\"counts\">";
  const std::string head = " Error reading a profile XRDML-DATA file: ";
  std::string line;
  bool stopped = false;
  int32_t scans = 0;
  // A scan (from its <scan> tag) holds one line of intensities: a second
  // one is that line given twice, which would count as another scan.
  int32_t scan_line = 0, counts_line = 0;
  while (Next_XML_Line(p, line, stopped)) {
    if (line.find("</xrdMeasurement>") != std::string::npos) break;
    if (line.find("<scan ") != std::string::npos || line.find("<scan>") != std::string::npos) {
      scan_line = Line_Counter;
      counts_line = 0;
    }
    if (line.find(Tag) == std::string::npos) continue;
    if (counts_line > 0) {
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                 ": a second line of intensities in the scan" +
                                 (scan_line > 0 ? " of line " + std::to_string(scan_line) : std::string()) +
                                 " (line " + std::to_string(counts_line) +
                                 " gives its intensities already): a line given twice?");
      Stop_Reading(p, head + "two lines of intensities in a scan", Line_Counter);
      return Read_Status::Not_Supported;
    }
    counts_line = Line_Counter;
    ++scans;
  }
  if (stopped) return Read_Status::Not_Supported;
  (void)records::Rewind(Data_Unit);
  Line_Counter = 0;
  if (scans < 1) return Interrupted(p, head + std::string(Tag) + " string not found!", 0);
  auto find = [&](std::string_view key) {
    while (Next_XML_Line(p, line, stopped))
      if (line.find(key) != std::string::npos) return true;
    return false;
  };
  if (!find("<positions axis=\"2Theta\" unit=\"deg\">"))
    return stopped ? Read_Status::Not_Supported
                   : Interrupted(p, head + "end of file while trying to read Wavelength", Line_Counter + 1);
  if (!find("<startPosition>"))
    return stopped ? Read_Status::Not_Supported
                   : Interrupted(p, head + "<startPosition> string not found!", Line_Counter + 1);
  if (const Line_Verdict read = Element_Value(p, line, "<startPosition>", "</startPosition>", pat.Thmin);
      read != Line_Verdict::Read)
    return read == Line_Verdict::Refused
               ? Read_Status::Not_Supported
               : Interrupted(p, head + "error reading <startPosition>", Line_Counter);
  if (!find("<endPosition>"))
    return stopped ? Read_Status::Not_Supported
                   : Interrupted(p, head + "<endPosition> string not found!", Line_Counter + 1);
  if (const Line_Verdict read = Element_Value(p, line, "<endPosition>", "</endPosition>", pat.Thmax);
      read != Line_Verdict::Read)
    return read == Line_Verdict::Refused ? Read_Status::Not_Supported
                                         : Interrupted(p, head + "error reading <endPosition>", Line_Counter);
  int32_t n = 0;
  std::vector<float> values;
  for (int32_t k = 1; k <= scans; ++k) {
    if (!find(Tag))
      return stopped ? Read_Status::Not_Supported
                     : Interrupted(p, head + std::string(Tag) + " string not found!", Line_Counter + 1);
    const std::string text = Left_Adjusted(Between(line, Tag, "</intensities>"));
    if (k == 1) {
      n = Count_Words(text);
      if (n < 2) return Interrupted(p, head + "fewer than two intensities in the scan", Line_Counter);
      if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
      pat.Step = (pat.Thmax - pat.Thmin) / static_cast<float>(n - 1);
      if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, Line_Counter)) return Read_Status::Not_Supported;
      std::fill(&Arr.Y(1, p), &Arr.Y(1, p) + n, 0.0f);
    }
    values.assign(static_cast<std::size_t>(n), 0.0f);
    if (!Plain_Values(text, values)) {
      std::vector<records::Target> t(values.begin(), values.end());
      const std::size_t at = line.find(Tag) + Tag.size();
      // A count written with a decimal comma is named by its place among
      // the counts, a line of them too long for a caret under it.
      if (const std::size_t comma = vdl::strings::Decimal_Comma_Word(text); comma > 0) {
        const std::size_t end = std::min(text.find(' ', comma - 1), text.size());
        console::Print_Message_Con(
            " => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) + ": field " +
            std::to_string(Count_Words(text.substr(0, comma - 1)) + (comma > 1 ? 1 : 0)) +
            " of the intensities, '" + text.substr(comma - 1, end - (comma - 1)) +
            "', is written with a decimal comma (numbers are written with a decimal "
            "point)");
        Stop_Reading(p, head + "error reading the intensities", Line_Counter);
        return Read_Status::Not_Supported;
      }
      if (const Line_Verdict read = Values_Read_As_Written(
              p, text, t, "the intensities", true, line, at + line.substr(at).find_first_not_of(' '),
              Line_Counter, head + "error reading the intensities");
          read != Line_Verdict::Read)
        return read == Line_Verdict::Refused
                   ? Read_Status::Not_Supported
                   : Interrupted(p, head + "error reading the intensities", Line_Counter);
    }
    for (int32_t j = 1; j <= n; ++j) Arr.Y(j, p) += values[static_cast<std::size_t>(j - 1)];
  }
  Points(p) = n;
  Counts_As_Variances(p, n);
  Regular_Grid(p, n);
  return Read_Status::Read;
}

Read_Status Read_UDF_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(/,a)",
                                 {" => Reading a profile DATA file in format: PANalytical-UDF"});
  pat.Equal_Step = 1;
  const std::string twice = " A keyword of the heading of the UDF file stands twice ";
  std::string line;
  bool stopped = false;
  float l1 = 0.0f, l2 = 0.0f, ratio = 0.0f;
  Heading_Keywords once;
  Scan_Range range;
  for (;;) {
    if (!Next_Line(p, line, 132, stopped))
      return stopped
                 ? Read_Status::Not_Supported
                 : Interrupted(p, " Error reading a profile UDF-DATA file: end of file!", Line_Counter + 1);
    if (Starts(line, "RawScan")) break;
    Line_Verdict read = Line_Verdict::Read;
    const std::string key = line.substr(0, std::min(line.find(','), line.size()));
    for (std::string_view k :
         {"SampleIdent", "LabdaAlpha1", "LabdaAlpha2", "RatioAlpha21", "DataAngleRange", "ScanStepSize"})
      if (key == k && !once.Once(p, k, twice)) return Read_Status::Not_Supported;
    if (Starts(line, "SampleIdent,")) {
      Echo(" -> Sample Identification: ", vdl::Used(Value_Text(line, 12)));
    } else if (Starts(line, "LabdaAlpha1,")) {
      read = Heading_Value(p, line, 12, 2, l1);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> K-Alpha1 wavelength: ", l1);
    } else if (Starts(line, "LabdaAlpha2,")) {
      read = Heading_Value(p, line, 12, 2, l2);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> K-Alpha2 wavelength: ", l2);
    } else if (Starts(line, "RatioAlpha21,")) {
      read = Heading_Value(p, line, 13, 2, ratio);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", ratio);
    } else if (Starts(line, "DataAngleRange,")) {
      constexpr std::size_t From = 15;
      const std::string v = Value_Text(line, From, 2);
      const std::size_t c = v.find(',');
      range.range_line = Line_Counter;
      if (c != std::string::npos) {
        read = Read_Value<true>(p, line, From, std::string_view(v).substr(0, c), pat.Thmin);
        if (read == Line_Verdict::Refused) return Read_Status::Not_Supported;
        read = Read_Value<true>(p, line, From + c + 1, std::string_view(v).substr(c + 1), pat.Thmax);
      }
      (void)records::Write_Formatted(Listing_Unit, "(a,2f10.5)",
                                     {" -> Data angle range: ", pat.Thmin, pat.Thmax});
    } else if (Starts(line, "ScanStepSize,")) {
      read = Heading_Value(p, line, 13, 2, pat.Step);
      range.step_line = Line_Counter;
      if (read == Line_Verdict::Read) List("(a,f10.6)", " -> Scan step size: ", pat.Step);
    }
    if (read == Line_Verdict::Refused) return Read_Status::Not_Supported;
  }
  if (!Heading_Read_Once(p)) return Read_Status::Not_Supported;
  if (range.range_line == 0 || range.step_line == 0)
    return Interrupted(
        p, " Error reading a profile UDF-DATA file: no DataAngleRange and ScanStepSize before RawScan",
        Line_Counter);
  if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, range.range_line, range.step_line))
    return Read_Status::Not_Supported;
  const int32_t n = Range_Count(pat.Thmin, pat.Step, pat.Thmax, 1.2f);
  (void)records::Write_Formatted(Listing_Unit, "(a,i5)", {" -> No. of points: ", n});
  if (n < 2) {
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(range.step_line) +
                               ": " + range.Text(pat) + " holds fewer than two points");
    Stop_Reading(p, " Error reading a profile UDF-DATA file: fewer than two points", range.step_line);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
  if (!Read_Scan_Counts(p, n, range)) return Read_Status::Not_Supported;
  Points(p) = n;
  Counts_As_Variances(p, n);
  Regular_Grid(p, n);
  return Read_Status::Read;
}

namespace {

// The keyword of a CSV heading line that sets one thing, "" for another.
std::string CSV_Once_Key(const std::string& line) {
  for (const char* key : {"Title 1", "K-Alpha1 wavelength", "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1",
                          "Data angle range", "Scan step size", "No. of points"})
    if (Starts(line, key)) return key;
  return {};
}

// A heading line of a CSV file with the tabs of its keyword (before the
// first comma) read as the blanks they stand for; false, the stop made
// naming the line and the character, when the keyword holds one that
// looks like a blank and is none (a no-break space).
bool CSV_Heading_Line(int32_t p, std::string& line) {
  const std::size_t comma = std::min(line.find(','), line.size());
  std::replace(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(comma), '\t', ' ');
  const std::size_t odd = vdl::strings::Blank_Looking_At(std::string_view(line).substr(0, comma));
  if (odd == std::string_view::npos) return true;
  for (const std::string& l : vdl::strings::Field_Message(
           Data_File_Name(p), Line_Counter, line, odd + 1,
           "the keyword holds " + vdl::strings::Character_Name(line, odd) + " where a blank must stand"))
    console::Print_Message_Con(l);
  Stop_Reading(p, " Error reading a profile CSV-DATA file: a keyword of the heading", Line_Counter);
  return false;
}

}  // namespace

Read_Status Read_CSV_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(/,a)",
                                 {" => Reading a profile DATA file in format: Philips_Xcelerator (csv)"});
  pat.Equal_Step = 0;
  std::string line;
  bool stopped = false;
  int32_t n = 0;
  float v1 = 0.0f;
  // The bounds and the step of the range as read, with their lines; the
  // heading's lines, where a keyword that sets one thing stands once.
  Range_Value first, step, last;
  std::vector<std::string> heading;
  const int first_line = Line_Counter + 1;
  for (;;) {
    if (!Next_Line(p, line, 132, stopped))
      return stopped
                 ? Read_Status::Not_Supported
                 : Interrupted(p, " Error reading a profile CSV-DATA file: end of file!", Line_Counter + 1);
    if (Starts(line, "[Scan points]")) break;
    if (!CSV_Heading_Line(p, line)) return Read_Status::Not_Supported;
    heading.push_back(line);
    // The value of a keyword of key characters follows the comma after it.
    const auto value = [&](std::size_t key, auto&... v) { return Heading_Value(p, line, key + 1, 0, v...); };
    Line_Verdict read = Line_Verdict::Read;
    if (Starts(line, "Title 1")) {
      Echo(" -> Title of data file: ", vdl::Used(Value_Text(line, 7)));
    } else if (Starts(line, "K-Alpha1 wavelength")) {
      read = value(19, v1);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> K-Alpha1 wavelength: ", v1);
    } else if (Starts(line, "K-Alpha2 wavelength")) {
      read = value(19, v1);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> K-Alpha2 wavelength: ", v1);
    } else if (Starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      read = value(23, v1);
      if (read == Line_Verdict::Read) List("(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v1);
    } else if (Starts(line, "Data angle range")) {
      read = value(16, pat.Thmin, pat.Thmax);
      (void)records::Write_Formatted(Listing_Unit, "(a,2f10.5)",
                                     {" -> Data angle range: ", pat.Thmin, pat.Thmax});
      const std::string v = Value_Text(line, 17);
      const std::size_t c = v.find(',');
      first = {pat.Thmin, Line_Counter, "field 1 of Data angle range",
               vdl::Trimmed(v.substr(0, c), vdl::Trim::Both)};
      last = {pat.Thmax, Line_Counter, "field 2 of Data angle range",
              c == std::string::npos ? std::string() : vdl::Trimmed(v.substr(c + 1), vdl::Trim::Both)};
    } else if (Starts(line, "Scan step size")) {
      read = value(14, pat.Step);
      List("(a,f10.6)", " -> Scan step size: ", pat.Step);
      step = {pat.Step, Line_Counter, "field 1 of Scan step size",
              vdl::Trimmed(Value_Text(line, 15), vdl::Trim::Both)};
    } else if (Starts(line, "No. of points")) {
      read = value(13, n);
      (void)records::Write_Formatted(Listing_Unit, "(a,i5)", {" -> No. of points: ", n});
    }
    if (read == Line_Verdict::Refused) return Read_Status::Not_Supported;
  }
  if (!Keywords_Once(p, heading, {CSV_Once_Key}, first_line,
                     " A keyword of the heading of the CSV file stands twice ") ||
      !Heading_Read_Once(p) || !Range_Makes_Grid(p, first, step, last))
    return Read_Status::Not_Supported;
  if (!Next_Line(p, line, 132, stopped))
    return stopped ? Read_Status::Not_Supported
                   : Interrupted(
                         p, " Error reading a profile CSV-DATA file: no column titles after [Scan points]",
                         Line_Counter + 1);
  if (n < 2)
    return Interrupted(p, " Error reading a profile CSV-DATA file: No. of points below 2", Line_Counter);
  if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
  int32_t m = 0;
  Point_Before before;
  while (m < n && Next_Line(p, line, 132, stopped)) {
    float x = 0.0f, y = 0.0f;
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                 ": the line is blank where point " + std::to_string(m + 1) + " of the " +
                                 std::to_string(n) + " of No. of points stands");
      Stop_Reading(p, " Error reading a profile CSV-DATA file: scan points", Line_Counter);
      return Read_Status::Not_Supported;
    }
    const std::size_t c = line.find(',');
    const std::string_view whole(line);
    Line_Verdict read = c != std::string::npos ? Read_Value<true>(p, line, 0, whole.substr(0, c), x)
                                               : Read_Value<true>(p, line, 0, whole, x, y);
    if (c != std::string::npos && read == Line_Verdict::Read)
      read = Read_Value<true>(p, line, c + 1, whole.substr(c + 1), y);
    if (read == Line_Verdict::Refused) return Read_Status::Not_Supported;
    if (read == Line_Verdict::Short) break;
    if (!Point_Moves_On(p, x, before)) return Read_Status::Not_Supported;
    ++m;
    Arr.TXV(m, p) = x;
    Arr.Y(m, p) = y;
  }
  if (stopped) return Read_Status::Not_Supported;
  Points(p) = m;
  Counts_As_Variances(p, m);
  return Read_Status::Read;
}

Read_Status Read_JCP_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(/,a)",
                                 {" => Reading a profile DATA file in format: PANalytical-JCP"});
  pat.Equal_Step = 0;
  std::string line;
  bool stopped = false, have_data = false;
  int32_t n = 0, firstx_line = 0;
  float v1 = 0.0f;
  Heading_Keywords once;
  for (;;) {
    if (!Next_Line(p, line, 132, stopped))
      return stopped
                 ? Read_Status::Not_Supported
                 : Interrupted(p, " Error reading a profile JCP-DATA file: end of file!", Line_Counter + 1);
    if (Starts(line, "## END=")) break;
    if (Starts(line, "##") && line.find('=') != std::string::npos &&
        !once.Once(p, vdl::Used(line.substr(0, line.find('='))), " A label of the JCP file stands twice "))
      return Read_Status::Not_Supported;
    // The rows of the points end at the label after them: a row after the
    // NPOINTS points (one given twice) is refused.
    if (have_data && !Starts(line, "##") && line.find_first_not_of(" \t\r") != std::string::npos) {
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                 ": a row after the " + std::to_string(n) + " points of NPOINTS");
      Stop_Reading(p, " Error reading a profile JCP-DATA file: intensities", Line_Counter);
      return Read_Status::Not_Supported;
    }
    // The value of a label, listed when it reads.
    Line_Verdict read = Line_Verdict::Read;
    const auto labelled = [&](std::size_t from, std::string_view fmt, std::string_view lead, auto& v) {
      read = Heading_Value(p, line, from, 0, v);
      if (read == Line_Verdict::Read) (void)records::Write_Formatted(Listing_Unit, fmt, {lead, v});
    };
    if (Starts(line, "## TITLE=")) {
      Echo(" -> Title: ", vdl::Used(Value_Text(line, 9)));
    } else if (Starts(line, "##$WAVELENGTH ALPHA1=")) {
      labelled(21, "(a,f10.5)", " -> K-Alpha1 wavelength: ", v1);
    } else if (Starts(line, "##$WAVELENGTH ALPHA2=")) {
      labelled(21, "(a,f10.5)", " -> K-Alpha2 wavelength: ", v1);
    } else if (Starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      labelled(33, "(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v1);
    } else if (Starts(line, "## FIRSTX=")) {
      labelled(10, "(a,f10.5)", " -> Initial angle: ", pat.Thmin);
      firstx_line = Line_Counter;
    } else if (Starts(line, "## LASTX= ")) {
      labelled(10, "(a,f10.5)", " -> Final   angle: ", pat.Thmax);
    } else if (Starts(line, "## DELTAX=")) {
      labelled(10, "(a,f10.6)", " -> Scan step size: ", pat.Step);
    } else if (Starts(line, "## NPOINTS=")) {
      labelled(11, "(a,i5)", " -> No. of points: ", n);
    } else if (Starts(line, "## XYDATA= X++<Y..Y>")) {
      if (n < 2)
        return Interrupted(p, " Error reading a profile JCP-DATA file: NPOINTS below 2", Line_Counter);
      if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, Line_Counter) || !Check_Point_Room(p, n))
        return Read_Status::Not_Supported;
      if (!Read_XY_Rows(p, n, firstx_line)) return Read_Status::Not_Supported;
      have_data = true;
    }
    if (read == Line_Verdict::Refused) return Read_Status::Not_Supported;
  }
  if (!have_data)
    return Interrupted(p, " Error reading a profile JCP-DATA file: no XYDATA block", Line_Counter);
  Points(p) = n;
  Counts_As_Variances(p, n);
  return Read_Status::Read;
}

}  // namespace qd::profile_data
