// Socabim UXD files and the banks of GSAS raw-data files.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/helpers.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/repeated_keywords.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

// Takes a pattern number counted from 1 and returns a reference into Dim.NPTS, so a caller that
// keeps it writes the stored count directly.
int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

constexpr std::string_view Bad_UXD = " Error on Socabim UXD Intensity file, check your instr parameter! ";

// substr clips at the end of the line, so a line shorter than the key compares unequal.
bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The value of a UXD heading keyword: the text after the first "=", or the
// whole line, read list-directed when it is not blank; false, the stop
// made naming the line, when it does not read.
// A value of the range (seen, when given) keeps its line and its text.
template <typename T>
bool UXD_Value(int32_t p, std::string_view line, T& value, Range_Value* seen = nullptr) {
  const std::size_t eq = line.find('=');
  const std::string_view text = eq == std::string_view::npos ? line : line.substr(eq + 1);
  // A keyword with nothing after its "=" is accepted: value keeps what it had, and seen keeps its
  // line number of 0, as if the keyword were absent.
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  // The name for messages ends at the first blank or "=", so "_STEPSIZE = 0.02" is reported as
  // _STEPSIZE.
  const std::string keyword(line.substr(0, line.find_first_of(" =")));
  if (!Values_Read_Or_Stop(p, text, {value}, keyword, false, line, eq == std::string_view::npos ? 0 : eq + 1,
                           Line_Counter, Bad_UXD))
    return false;
  // Filled after a successful read. The line number stored here is also how Read_UXD_Data tells
  // that _STEPTIME was given.
  if (seen)
    *seen = {static_cast<float>(value), Line_Counter, "field 1 of " + keyword,
             vdl::Trimmed(text, vdl::Trim::Both)};
  return true;
}

// Whether a line after the data lines ends them: a keyword ("_") or a
// comment (";") line, or a blank one. Any other line is a data line, whose
// values must read.
bool Ends_Data(std::string_view line) {
  // Leading blanks and tabs are skipped first, so an indented keyword or comment ends the data
  // too.
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '_' || line[first] == ';';
}

// The values of a data line: words separated by blanks or tabs, or by
// one comma or semicolon between them (blanks around it), as the layout's
// writers separate them; a separator that ends the line ends no value.
// Read, values holding them; Refused, the stop made naming the line and
// the field, for a value that is no number, nothing between two
// separators, or a number written with a decimal comma among values
// separated by blanks ("1,5 179").
vdl::strings::Line_Verdict Data_Line_Values(int32_t p, const std::string& line, std::vector<float>& values) {
  // Works in three passes: cut the line into words while checking the separators, look for decimal
  // commas, then read each word as one number. The decimal comma test needs the whole line cut
  // first, since blanks may part values further along.
  values.clear();
  // Prints where the trouble is, stops the reading and hands back Refused, so each caller can
  // return its result directly. The offset counts from 0 and the reported column from 1.
  const auto refuse = [&](std::size_t at, const std::string& what) {
    for (const std::string& l :
         vdl::strings::Field_Message(Data_File_Name(p), Line_Counter, line, at + 1, what))
      console::Print_Message_Con(l);
    Stop_Reading(p, Bad_UXD, Line_Counter);
    return vdl::strings::Line_Verdict::Refused;
  };
  // after_mark starts true so that a separator before the first value is refused like a doubled
  // one. after_value stays true across blanks and is cleared by a separator.
  bool apart_by_blanks = false, after_value = false, after_mark = true;
  std::vector<std::pair<std::size_t, std::size_t>> words;
  for (std::size_t at = 0; at < line.size();) {
    const char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (c == ',' || c == ';') {
      // "10,,5" stops here at the second comma as an empty field 2. A separator at the end of the
      // line passes, because no further one follows it.
      if (after_mark)
        return refuse(at, "field " + std::to_string(words.size() + 1) + " of the data line is empty ('" +
                              std::string(1, c) + "' follows " +
                              (words.empty() ? std::string("nothing") : "another separator") + ")");
      after_mark = true;
      after_value = false;
      ++at;
      continue;
    }
    // A word that starts while after_value is still set had nothing but blanks before it, so this
    // line parts values by blanks.
    if (after_value) apart_by_blanks = true;
    // The character at this position is no separator, so the word is at least one character long
    // and the loop moves on.
    const std::size_t end = std::min(line.find_first_of(" \t\r,;", at), line.size());
    words.emplace_back(at, end);
    after_value = true;
    after_mark = false;
    at = end;
  }
  // A comma glued between digits where blanks part the values is a
  // decimal comma, no separator.
  if (apart_by_blanks)
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
      // The end of a word is the index just past it, so a comma is glued when it sits there and
      // the next word starts one further on. In "1,5 179" the words 1 and 5 meet this and "1,5" is
      // refused; "1,5" alone on a line has no blanks between values and reads as 1 and 5.
      const std::size_t gap = words[k].second;
      if (gap + 1 != words[k + 1].first || line[gap] != ',') continue;
      const std::size_t from = words[k].first, to = words[k + 1].second;
      if (vdl::strings::Decimal_Comma_Word(line.substr(from, to - from)) == 1)
        return refuse(
            from, "field " + std::to_string(k + 1) + " of the data line, '" + line.substr(from, to - from) +
                      "', is written with a decimal comma (numbers are written with a decimal point)");
    }
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string text = line.substr(words[k].first, words[k].second - words[k].first);
    float v = 0.0f;
    vdl::strings::Values_Read r;
    // Each word is judged alone, so one that is not exactly one number is reported with its own
    // field number and column.
    if (vdl::strings::Judge_Line_Values(text, {v}, true, r) != vdl::strings::Line_Verdict::Read)
      return refuse(words[k].first, vdl::strings::Not_A_Number("the data line", k + 1, text));
    values.push_back(v);
  }
  // Short means that no value was found at all, as on a line of blanks; the caller decides how
  // many values it needs.
  return values.empty() ? vdl::strings::Line_Verdict::Short : vdl::strings::Line_Verdict::Read;
}

// GSAS bank-line items that a later bank line may leave out.
struct Bank_Items {
  // Read_Bank_Line overwrites the first four members on each line it accepts, but a coefficient
  // just when the line has an item for it.
  int32_t ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp;
  std::array<float, 4> coeffs{};
};
// Lives across calls, so a coefficient left out of a later BANK line keeps the value from the bank
// before. Code that clears it between banks would lose that.
Bank_Items Bank_Line;

// The keyword of a UXD heading line that sets one thing, in the form a
// message names it (2THETA and _START set one start); "" for another line.
std::string UXD_Once_Key(const std::string& line) {
  // Both spellings of the start return the same key, so a heading with one of each counts as
  // giving the start twice. Lines with an empty key take no part in that test.
  const std::string_view v = vdl::Used(line);
  if (Starts(v, "2THETA ") || Starts(v, "_START")) return "_START";
  for (const char* key : {"_STEPSIZE", "_STEPTIME", "_STEPCOUNT"})
    if (Starts(v, key)) return key;
  return {};
}

}  // namespace

// Reads the heading until a keyword that opens a data block, checks start and step, then reads
// data lines to the end of the block. Thmax and the variances are worked out last, from the points
// actually read.
Read_Status Read_UXD_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  // A reference into Dim.NPTS: _STEPCOUNT is read straight into it, and the number of points found
  // replaces it at the end.
  int32_t& npts = Points(p);
  (void)records::Write_Formatted(
      Listing_Unit, "(/,a,/)",
      {" => Reading intensity in a UXD file, the heading of the file is written below:"});
  std::string line;
  bool two_columns = false, cps = false;
  float step_time = 0.0f;
  // The values of the range and the step time, with their lines.
  Range_Value start{pat.Thmin, 0, "_START", "(none)"}, step{pat.Step, 0, "_STEPSIZE", "(none)"},
      timing{0.0f, 0, "_STEPTIME", "(none)"};
  // The heading's lines: a keyword that sets one thing stands once in it.
  std::vector<std::string> heading;
  // The line number of heading[0]; entry i of the heading stands on line first_line + i, which
  // lets a repeated keyword be located.
  const int first_line = Line_Counter + 1;
  for (;;) {
    if (!Read_Line(p, line, Bad_UXD)) return Read_Status::Not_Supported;
    heading.push_back(line);
    const std::size_t ts = line.find("TSAMP");
    // TSAMP may stand anywhere in a line. The length keeps the text within the first 132
    // characters: found at offset 10, the value is taken from the 117 characters starting at
    // offset 15.
    if (ts != std::string::npos &&
        !Values_Read_Or_Stop(p, line.substr(ts + 5, 132 - std::min<std::size_t>(132, ts + 5)), {pat.TSAMP},
                             "TSAMP", false, line, ts + 5, Line_Counter, Bad_UXD)) {
      pat.TSAMP = 0.0f;
      return Read_Status::Not_Supported;
    }
    (void)records::Write_Formatted(Listing_Unit, "(a,a)", {"    ", vdl::Used(line)});
    const std::string_view v = vdl::Used(line);
    // Stays true for a keyword that opens the data, which ends the heading; the last branch clears
    // it for the other lines.
    bool block = true;
    if (Starts(v, "_COUNTS") || Starts(v, "_CPS")) {
      two_columns = false;
    } else if (Starts(v, "_2THETACOUNTS")) {
      two_columns = true;
    } else if (Starts(v, "_2THETACPS")) {
      two_columns = cps = true;
    } else {
      block = false;
      bool ok = true;
      if (Starts(v, "2THETA ") || Starts(v, "_START")) {
        ok = UXD_Value(p, v, pat.Thmin, &start);
      } else if (Starts(v, "_STEPSIZE")) {
        ok = UXD_Value(p, v, pat.Step, &step);
      } else if (Starts(v, "_STEPTIME")) {
        ok = UXD_Value(p, v, step_time, &timing);
      } else if (Starts(v, "_STEPCOUNT")) {
        ok = UXD_Value(p, v, npts);
        // The announced count is tested as soon as it is read, before any data line.
        if (ok && !Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
      }
      if (!ok) return Read_Status::Not_Supported;
    }
    if (!block) continue;
    // Repeats can be judged only when the heading is complete, so both tests wait for the line
    // that opens the data.
    if (!Keywords_Once(p, heading, {UXD_Once_Key}, first_line,
                       " A keyword of the heading of the UXD file stands twice ") ||
        !Heading_Read_Once(p))
      return Read_Status::Not_Supported;
    // A block keyword with an "=" has one more line after it, which is read and passed over; the
    // first data line is read further down.
    if (v.find('=') != std::string_view::npos && !Read_Line(p, line, Bad_UXD))
      return Read_Status::Not_Supported;
    break;
  }
  // A line number of 0 means that no value of _STEPTIME was read, either because the keyword is
  // absent or because nothing follows its "=".
  if (cps && timing.line == 0) {
    Stop_Reading(p, " Counts per second without _STEPTIME in the UXD file ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  // The rates times a step time below the reals' full precision are no
  // counts.
  if (cps && !(step_time >= std::numeric_limits<float>::min())) {
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(timing.line) + ": " +
                               timing.name + ", '" + timing.text +
                               "', is below the smallest real of full precision (" +
                               records::Formatted_Text("(g0)", {std::numeric_limits<float>::min()}) +
                               "): no step time the counts per second can be multiplied by");
    Stop_Reading(p, " Counts per second without a step time in the UXD file ", timing.line);
    return Read_Status::Not_Supported;
  }
  // The pattern's own values may stand in for keywords the heading lacks, so the final values are
  // copied in before the test.
  start.value = pat.Thmin;
  step.value = pat.Step;
  // The last point is not known yet, so the start stands in for it; the test is repeated with the
  // real Thmax after the data are read.
  if (!Range_Makes_Grid(p, start, step, {pat.Thmin, 0, "", ""})) return Read_Status::Not_Supported;

  // The first data line must exist, so it is read by the call that reports a failure. Later lines
  // use Next_Record, where the end of the file simply ends the points.
  if (!Read_Line(p, line, Bad_UXD)) return Read_Status::Not_Supported;
  int32_t n = 0;
  // A point line of two columns follows the one before it (a line given
  // twice does not).
  Point_Before before;
  std::vector<float> values;
  for (bool first = true;; first = false) {
    if (!first) {
      if (Next_Record(line) != records::Ok) break;
      // This length test is made here because Next_Record is called directly for these lines.
      if (line.size() > 132) {
        Stop_Reading(p, " A line of the data file is longer than 132 characters ", Line_Counter);
        return Read_Status::Not_Supported;
      }
    }
    // The first line is not tested for an end of data: a block that opens with a keyword or a
    // blank line is refused as a bad data line.
    if (!first && Ends_Data(line)) {
      // A blank line ends the points only where no point line follows it.
      if (line.find_first_not_of(" \t\r") != std::string::npos) break;
      // The line number is kept now because the search for the next filled line moves Line_Counter
      // on.
      const int32_t blank = Line_Counter;
      std::string next;
      int rc = records::Ok;
      while ((rc = Next_Record(next)) == records::Ok &&
             next.find_first_not_of(" \t\r") == std::string::npos) {
      }
      // Blank lines at the end of the file or before a keyword or comment end the data. Point
      // lines that go on after a blank one are refused, so that they are not dropped unnoticed.
      if (rc != records::Ok || Ends_Data(next)) break;
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(blank) +
                                 ": the line is blank among the point lines (they go on at line " +
                                 std::to_string(Line_Counter) + ")");
      Stop_Reading(p, Bad_UXD, blank);
      return Read_Status::Not_Supported;
    }
    const vdl::strings::Line_Verdict read = Data_Line_Values(p, line, values);
    if (read == vdl::strings::Line_Verdict::Refused) return Read_Status::Not_Supported;
    if (read == vdl::strings::Line_Verdict::Short || (two_columns && values.size() < 2)) {
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                 (two_columns ? ": a point line holds its angle and its counts"
                                              : ": a point line holds its counts"));
      Stop_Reading(p, Bad_UXD, Line_Counter);
      return Read_Status::Not_Supported;
    }
    // In two-column data the first value of a line is its angle, so the counts start at index 1.
    const std::size_t from = two_columns ? 1 : 0;
    if (two_columns && !Point_Moves_On(p, values[0], before)) return Read_Status::Not_Supported;
    // Counts just the intensities of this line, and comes before any of them is stored.
    if (!Check_Point_Room(p, n + static_cast<int32_t>(values.size() - from)))
      return Read_Status::Not_Supported;
    // Must stand before the loop: n + 1 is the index of this line's first count until the loop
    // advances n.
    if (two_columns) Arr.TXV(n + 1, p) = values[0];
    for (std::size_t k = from; k < values.size(); ++k) Arr.Y(++n, p) = values[k];
  }
  // At least 1 here, because the first data line has to hold a count to get this far.
  npts = n;
  // Points are one step apart: a start of 10, a step of 0.02 and 3501 points end at 80.
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * pat.Step;
  if (!Range_Makes_Grid(p, start, step, {pat.Thmax, 0, "the last point", ""}))
    return Read_Status::Not_Supported;
  for (int32_t j = 1; j <= npts; ++j) {
    // Rates become counts before the variance is taken from them: 50 per second over 2 seconds
    // give 100 counts and a variance of 100.
    if (cps) Arr.Y(j, p) *= step_time;
    Arr.VAR(j, p) = Arr.Y(j, p);
  }
  // Runs over the whole array and not just the points read, so entries past npts also hold a
  // usable variance. The negated comparison also replaces a value that is not a number. Y itself
  // keeps its zeros.
  for (int32_t j = 1; j <= Dim.MaxPOINT; ++j)
    if (!(Arr.VAR(j, p) > 1.0e-5f)) Arr.VAR(j, p) = 1.0f;
  return Read_Status::Read;
}

namespace {

// The BANK line (after the heading, listed, of a first bank) into
// Bank_Line, its data type in dattyp and its line number in bank_line;
// false, reported, when it is missing or wrong.
bool Read_Bank_Line(int32_t p, std::string& dattyp, int32_t& bank_line) {
  constexpr std::string_view No_Bank = " => Error in the input GSAS-file: BANK not found!";
  std::string line;
  bool found = false;
  // Keep_Open tells a first bank from a later one. A first bank may have heading lines before it,
  // with BANK on the seventh line at the latest; for a later bank the very next line must be BANK.
  if (!Keep_Open) {
    (void)records::Write_Formatted(Listing_Unit, "(/,a)", {" => Heading of GSAS file:"});
    for (int32_t k = 1; k <= 7 && !found; ++k) {
      if (!Read_Line(p, line, No_Bank, 80)) return false;
      (void)records::Write_Formatted(Listing_Unit, "(4x,a)", {line});
      found = Starts(line, "BANK");
    }
  } else {
    if (!Read_Line(p, line, No_Bank, 80)) return false;
    found = Starts(line, "BANK");
  }
  if (!found) {
    Stop_Reading(p, No_Bank, Line_Counter);
    return false;
  }
  // Returned to the caller, whose later messages refer to this line after Line_Counter has moved
  // on through the data.
  bank_line = Line_Counter;
  std::vector<std::string> items;
  {
    // Takes the text after the word BANK up to column 80.
    const std::string rest = line.size() > 4 ? line.substr(4, 76) : std::string();
    std::size_t k = 0;
    // The items are separated by blanks or tabs.
    while ((k = rest.find_first_not_of(" \t", k)) != std::string::npos) {
      const std::size_t e = rest.find_first_of(" \t", k);
      items.push_back(rest.substr(k, e == std::string::npos ? std::string::npos : e - k));
      // At the end of the text this is npos, and the next search from there finds nothing, which
      // ends the loop.
      k = e;
    }
  }
  (void)records::Write_Formatted(
      Listing_Unit, "(a,i2)",
      {" => Number of items read in BANK line: ", static_cast<int32_t>(items.size())});
  // IBANK, NCHAN, NREC and BINTYP are required; what follows them may be left out.
  if (items.size() < 4) {
    Stop_Reading(p, " The BANK line of the GSAS file lacks NCHAN or BINTYP ", bank_line);
    return false;
  }
  Bank_Items& b = Bank_Line;
  // Each item one number as written ("1,5" is no count, nor a coefficient,
  // "1.5" no bank number), named by its name in the refusal.
  auto item = [&](std::size_t k, const records::Target& target, std::string_view name) {
    const std::string why = vdl::strings::Text_Values_Refusal(items[k], {target}, name);
    if (why.empty()) return true;
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(bank_line) + ": " +
                               why);
    return false;
  };
  constexpr std::array<std::string_view, 4> Coeff_Names = {"BCOEF1", "BCOEF2", "BCOEF3", "BCOEF4"};
  // The chain stops at the first item that does not read, so one refusal is printed for the line.
  bool ok = item(0, records::Target(b.ibank), "IBANK") && item(1, records::Target(b.nchan), "NCHAN") &&
            item(2, records::Target(b.nrec), "NREC");
  b.bintyp = items[3].substr(0, 8);
  // Items 5 to 8 are the coefficients. The loop ends with the items present and leaves the
  // remaining coefficients as the previous bank set them.
  for (std::size_t k = 4; k < 8 && k < items.size() && ok; ++k)
    ok = item(k, records::Target(b.coeffs[k - 4]), Coeff_Names[k - 4]);
  // The data type is the ninth item, so a line can name it only after giving all four
  // coefficients; otherwise STD is assumed.
  dattyp = items.size() > 8 ? items[8].substr(0, 8) : "STD";
  if (!ok) {
    Stop_Reading(p, " Error reading the BANK line of the GSAS file ", bank_line);
    return false;
  }
  Bank_Number = b.ibank;
  (void)records::Write_Formatted(Listing_Unit, "(a,3i5)",
                                 {" -> IBANK,NCHAN,NREC: ", b.ibank, b.nchan, b.nrec});
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> BINTYP          : ", vdl::Padded(b.bintyp, 8)});
  (void)records::Write_Formatted(
      Listing_Unit, "(a,4f14.3)",
      {" -> COEFFS          : ", b.coeffs[0], b.coeffs[1], b.coeffs[2], b.coeffs[3]});
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> DATTYP          : ", vdl::Padded(dattyp, 8)});
  return true;
}

// The points of pattern p kept to the time-of-flight range of its
// resolution file, when it gives one.
void Keep_Time_Range(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  const float lo = Irf(p).TOFRG_Min, hi = Irf(p).TOFRG_Max;
  // A range counts as given when both limits are above 1; otherwise the points stay as they are.
  if (lo > 1.0f && hi > 1.0f) {
    int32_t m = 0;
    for (int32_t j = 1; j <= Points(p); ++j) {
      const float x = Arr.TXV(j, p);
      if (x < lo) continue;
      // Relies on positions that rise with j: the first one past the upper limit ends the search.
      if (x > hi) break;
      ++m;
      // Points are moved down within the same arrays. m is at most j, so no point is overwritten
      // before it has been looked at.
      Arr.TXV(m, p) = x;
      Arr.Y(m, p) = Arr.Y(j, p);
      Arr.VAR(m, p) = Arr.VAR(j, p);
    }
    Points(p) = m;
    // When no point lies in the range the count becomes 0 and the former Thmin and Thmax stay.
    if (m >= 1) {
      pat.Thmin = Arr.TXV(1, p);
      pat.Thmax = Arr.TXV(m, p);
    }
  }
}

}  // namespace

// Takes the layout from the BANK line: DATTYP selects the branch, and BINTYP must suit it. Each
// branch fills positions, counts and variances and sets Points, which Keep_Time_Range then trims.
Read_Status Read_GSAS_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  std::string dattyp;
  int32_t bank_line = 0;
  if (!Read_Bank_Line(p, dattyp, bank_line)) return Read_Status::Not_Supported;
  const Bank_Items& b = Bank_Line;
  const int32_t n = b.nchan;
  if (n < 2) {
    Stop_Reading(p, " Fewer than two data points in the BANK line ", bank_line);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
  const bool tof_job = Pcr_Pat(p).JOBTYP < 0;
  // Outside time of flight the coefficients are in hundredths of a degree: 1000 and 5 give a start
  // of 10.0 and a step of 0.05.
  const float s = tof_job ? 1.0f : 100.0f;
  auto refuse_bintyp = [&](std::string_view text) {
    Stop_Reading(p, text, bank_line);
    return Read_Status::Not_Supported;
  };
  // Records of per values a point, per_record points each.
  auto read_records = [&](std::string_view format, int32_t per_record, auto&& targets_of) -> bool {
    // The last record asks for just the points that remain: 23 points at ten a record are read as
    // 10, 10 and 3.
    for (int32_t i = 1; i <= n; i += per_record) {
      std::vector<records::Target> t;
      for (int32_t j = i; j <= std::min(n, i + per_record - 1); ++j) targets_of(j, t);
      if (!Read_Line_Formatted(p, format, t)) return false;
    }
    return true;
  };
  float sum = 0.0f;
  if (dattyp == "STD" || dattyp == "ESD") {
    if (b.bintyp != "CONST")
      return refuse_bintyp(dattyp == "STD" ? " => Only BINTYP=CONST is allowed for standard data"
                                           : " => Only BINTYP=CONST is allowed for ESD data");
    pat.Equal_Step = 1;
    pat.Thmin = b.coeffs[0] / s;
    pat.Step = b.coeffs[1] / s;
    pat.Thmax = pat.Thmin + static_cast<float>(n - 1) * pat.Step;
    // Start and step come from the BANK line, so its number is passed and a bad range is refused
    // before any data are read.
    if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, bank_line)) return Read_Status::Not_Supported;
    if (dattyp == "STD") {
      // Time-of-flight records hold ten plain counts; the others hold ten pairs of counter number
      // and count.
      const bool ok_read = tof_job ? read_records("(10f8.0)", 10,
                                                  [&](int32_t j, auto& t) { t.emplace_back(Arr.Y(j, p)); })
                                   : read_records("(10(i2,f6.0))", 10, [&](int32_t j, auto& t) {
                                       t.emplace_back(Arr.IWW(j, p));
                                       t.emplace_back(Arr.Y(j, p));
                                     });
      if (!ok_read) return Read_Status::Not_Supported;
      for (int32_t j = 1; j <= n; ++j) {
        // These records carry no counter numbers, so 1 is set and the variance below equals the
        // count.
        if (tof_job) Arr.IWW(j, p) = 1;
        if (Arr.Y(j, p) <= 1.0e-5f) Arr.Y(j, p) = 1.0f;
        if (Arr.IWW(j, p) < 1) Arr.IWW(j, p) = 1;
        // Needs the two floors above it: they keep the divisor at 1 or more and the variance above
        // zero. 200 counts from 2 counters give 100.
        Arr.VAR(j, p) = Arr.Y(j, p) / static_cast<float>(Arr.IWW(j, p));
        Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
      }
      if (tof_job)
        for (int32_t j = n + 1; j <= Dim.MaxPOINT; ++j) Arr.IWW(j, p) = 1;
      pat.Cnorm = 1.0f;
    } else {
      // VAR holds the standard deviation as read until the loop below squares it.
      if (!read_records("(10f8.0)", 5, [&](int32_t j, auto& t) {
            t.emplace_back(Arr.Y(j, p));
            t.emplace_back(Arr.VAR(j, p));
          }))
        return Read_Status::Not_Supported;
      for (int32_t j = 1; j <= n; ++j) {
        Arr.VAR(j, p) = Arr.VAR(j, p) * Arr.VAR(j, p);
        Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
        // Uses the squared value, so the squaring must come first. The floor of 0.001 avoids a
        // division by zero; a count of 400 with a deviation of 20 adds 1 to the sum.
        sum += Arr.VAR(j, p) / std::max(Arr.Y(j, p), 0.001f);
      }
      pat.Cnorm = Mean(sum, n);
    }
    Points(p) = n;
  } else if (dattyp == "ALT") {
    const bool ralf = b.bintyp == "RALF";
    if (!ralf && b.bintyp != "CONST")
      return refuse_bintyp(" => Only BINTYP=RALF or CONST is allowed for ALT data");
    if (ralf) {
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {" => Input Data for format RALF are internally modified"});
      (void)records::Write_Formatted(Listing_Unit, "(a,/,a)",
                                     {" => The format of the triplets TOF,Y,Sigma is read as",
                                      "                FMT = 4(F8.0,F7.4,F5.4)"});
      (void)records::Write_Formatted(Listing_Unit, "(a)", {"    The input TOF is divided by 32 and then "});
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {"    Intensities and Standard deviations are trasformed as:"});
      (void)records::Write_Formatted(Listing_Unit, "(a,/,a)",
                                     {"          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                                      "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"});
    }
    // Four triplets a record: position, intensity and standard deviation, the last held in VAR
    // until it is squared.
    if (!read_records("(4(f8.0,f7.4,f5.2))", 4, [&](int32_t j, auto& t) {
          t.emplace_back(Arr.TXV(j, p));
          t.emplace_back(Arr.Y(j, p));
          t.emplace_back(Arr.VAR(j, p));
        }))
      return Read_Status::Not_Supported;
    for (int32_t j = 1; j <= n; ++j) Arr.TXV(j, p) /= 32.0f;
    int32_t kept = n;
    if (ralf) {
      pat.Equal_Step = 0;
      // Stops one short of n because each width needs the next position. TXV is not changed here,
      // so each difference uses the positions as divided above.
      for (int32_t j = 1; j < n; ++j) {
        const float d = Arr.TXV(j + 1, p) - Arr.TXV(j, p);
        // Refuses equal or falling positions, and through the negated form also a width that is
        // not a number, before it is used as a divisor.
        if (!(d > 0.0f)) {
          Stop_Reading(p, " A RALF bin of the GSAS bank has no width ", bank_line);
          return Read_Status::Not_Supported;
        }
        // Positions read as 3200 and 3264 become 100 and 102, a width of 2, so an intensity of 0.5
        // turns into 250.
        Arr.Y(j, p) = 1000.0f * Arr.Y(j, p) / d;
        const float sd = 1000.0f * Arr.VAR(j, p) / d;
        // The deviation is scaled like the intensity and then squared: 0.01 over a width of 2
        // becomes 5, a variance of 25.
        Arr.VAR(j, p) = sd * sd;
      }
      // The last point gave the upper edge of the bin before it and has no width of its own, so it
      // is left out.
      kept = n - 1;
      pat.Thmin = b.coeffs[0] / 32.0f;
      pat.Step = b.coeffs[1] / 32.0f;
    } else {
      pat.Equal_Step = 1;
      for (int32_t j = 1; j <= n; ++j) Arr.VAR(j, p) = Arr.VAR(j, p) * Arr.VAR(j, p);
      pat.Thmin = b.coeffs[0];
      pat.Step = b.coeffs[1];
    }
    // Runs over the kept points, whose VAR already holds variances in both cases.
    for (int32_t j = 1; j <= kept; ++j) sum += Arr.VAR(j, p) / std::max(Arr.Y(j, p), 0.001f);
    pat.Cnorm = Mean(sum, kept);
    Points(p) = kept;
    pat.Thmax = Arr.TXV(kept, p);
  } else {
    Stop_Reading(p, " Unknown DATTYP in the BANK line of the GSAS file (STD, ESD or ALT) ", bank_line);
    return Read_Status::Not_Supported;
  }
  // Comes last because it works on the positions, counts and variances that the branch above has
  // completed, and on Points.
  Keep_Time_Range(p);
  return Read_Status::Read;
}

}  // namespace qd::profile_data
