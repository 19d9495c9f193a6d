// XRDML measurement files: the scans of counts on a 2theta axis, summed.
// Lines are taken whole, so a scan of any length fits on its line.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

constexpr std::string_view Counts_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Mess_Head =
    " Error reading a profile XRDML-DATA file: end of file while trying to read ";

// The next line, a tab in it read as the blank it stands for (between the
// name of a tag and its attribute, or between two counts).
int Read_Tag_Line(std::int32_t unit, std::string& line) {
  const int status = Next_Line(unit, line);
  std::replace(line.begin(), line.end(), '\t', ' ');
  return status;
}

// The text between the opening tag and the closing text on the line (empty
// when the closing text is missing).
std::string Between(const std::string& line, std::string_view open, std::string_view close) {
  const auto at = line.find(open);
  if (at == std::string::npos) return std::string();
  const auto from = at + open.size();
  const auto end = line.find(close, from);
  if (end == std::string::npos) return std::string();
  return line.substr(from, end - from);
}

bool Tag_Value(std::int32_t unit, const std::string& line, std::string_view open, std::string_view close,
               float& value) {
  const std::string text = Between(line, open, close);
  const std::size_t at = line.find(open);
  if (Read_Line_Checked(unit, text, {value}, std::string(open.substr(1, open.find_first_of(" >") - 1)), true,
                        line, at == std::string::npos ? 0 : at + open.size()))
    return true;
  Fail(" Error reading a profile XRDML-DATA file: no number between " + std::string(open) + " and " +
       std::string(close));
  return false;
}

// Reads lines up to one that holds the tag; false with the error at the end.
bool Find_Line(std::int32_t unit, std::string& line, std::string_view tag, std::string_view what) {
  while (Read_Tag_Line(unit, line) == records::Ok)
    if (Contains(line, tag)) return true;
  Fail(std::string(Mess_Head) + std::string(what));
  return false;
}

}  // namespace

void Read_Pattern_XRDML(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  std::string line;
  std::size_t scans = 0;
  while (Read_Tag_Line(unit, line) == records::Ok && !Contains(line, "</xrdMeasurement>"))
    if (Contains(line, Counts_Tag)) ++scans;
  records::Rewind(unit);

  // The wavelengths: kAlpha1, kAlpha2, kBeta and the ratio on four
  // consecutive lines.
  const std::string_view Wave = "Wavelength";
  const std::string_view tags[4][2] = {{"<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>"},
                                       {"<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>"},
                                       {"<kBeta unit=\"Angstrom\">", "</kBeta>"},
                                       {"<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>"}};
  const std::size_t slots[4] = {0, 1, 3, 2};
  for (std::size_t k = 0; k < 4;) {
    if (Read_Tag_Line(unit, line) != records::Ok) {
      Fail(std::string(Mess_Head) + std::string(Wave));
      return;
    }
    if (!Contains(line, tags[k][0])) {
      k = 0;
      if (!Contains(line, tags[0][0])) continue;
    }
    if (!Tag_Value(unit, line, tags[k][0], tags[k][1], pattern.instr_const[slots[k]])) return;
    ++k;
  }
  if (!Find_Line(unit, line, "<positions axis=\"2Theta\" unit=\"deg\">", "positions axis=\"2Theta\" "))
    return;
  if (!Find_Line(unit, line, "<startPosition>", "2Theta_min")) return;
  if (!Tag_Value(unit, line, "<startPosition>", "</startPosition>", pattern.x_min)) return;
  if (!Find_Line(unit, line, "<endPosition>", "<endPosition>")) return;
  if (!Tag_Value(unit, line, "<endPosition>", "</endPosition>", pattern.x_max)) return;

  // The line of the counts of each scan, with the bytes left after it (its
  // number told only for a refusal).
  // A scan's data points hold one line of counts: a second one before the
  // next scan's is a line given twice.
  std::vector<std::string> lines;
  std::vector<std::size_t> lefts;
  bool opened = true;  // a scan's data points opened since the last counts
  while (lines.size() < scans && Read_Tag_Line(unit, line) == records::Ok) {
    if (Contains(line, "<dataPoints") || Contains(line, "<scan ") || Contains(line, "<scan>")) opened = true;
    if (!Contains(line, Counts_Tag)) continue;
    if (!opened) {
      Refuse_At(unit, "a second line of counts in the scan's data points (line " +
                          std::to_string(Line_At(unit, lefts.back())) + " gives them: a line given twice?)");
      return;
    }
    opened = false;
    lines.push_back(line);
    lefts.push_back(records::Unit_Bytes_Left(unit));
  }
  if (lines.size() < scans || scans == 0) {
    if (!Err_Pattern) Fail(std::string(Mess_Head) + std::string(Counts_Tag));
    return;
  }
  // A count written with a decimal comma ("1,5", which a free-format read
  // takes for two counts) is refused where it stands.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t from = lines[k].find(Counts_Tag) + Counts_Tag.size();
    if (const std::size_t comma = strings::Decimal_Comma_Word(
            Between(lines[k], Counts_Tag, "</intensities>"));
        comma > 0) {
      Refuse_Field(unit, lines[k], from + comma,
                   "the counts: '" + strings::Word_At(lines[k], from + comma) +
                       "' is written with a decimal comma (numbers are written with a decimal point)",
                   Line_At(unit, lefts[k]));
      return;
    }
  }
  // The points are the counts of the first scan, separated by blanks, tabs
  // or commas.
  const std::string first = Between(lines[0], Counts_Tag, "</intensities>");
  std::int64_t count = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (std::string_view(" \t,").find(first[i]) == std::string_view::npos &&
        (i == 0 || std::string_view(" \t,").find(first[i - 1]) != std::string_view::npos))
      ++count;
  if (!Check_Count(count, Mess_Points_Zero)) return;
  Allocate_Diffraction_Pattern(pattern, static_cast<std::int32_t>(count));
  if (Err_Pattern) return;
  const auto n = static_cast<std::size_t>(count);
  // A single point has no step.
  pattern.step = n > 1 ? (pattern.x_max - pattern.x_min) / static_cast<float>(n - 1) : 0.0f;
  std::vector<std::int32_t> counts(n);
  std::vector<records::Target> targets;
  targets.reserve(n);
  for (auto& c : counts) targets.emplace_back(c);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const strings::Values_Read r = strings::Read_Line_Values(Between(lines[k], Counts_Tag, "</intensities>"),
                                                             targets);
    if (r.status != records::Ok || r.extra > 0) {
      const std::size_t from = lines[k].find(Counts_Tag) + Counts_Tag.size();
      if (r.extra > 0) {
        // The value at fault quoted, as a caret past the line's shown
        // part cannot show it.
        const std::size_t at = from + r.extra;
        Refuse_Field(unit, lines[k], at,
                     "the counts hold more than the " + std::to_string(n) + " of the first scan: '" +
                         strings::Word_At(lines[k], at) + "' follows them",
                     Line_At(unit, lefts[k]));
      } else if (r.bad > 0)
        Refuse_Line(unit, lines[k], from, r, "the counts", n, Line_At(unit, lefts[k]));
      else
        Fail(std::string(Mess_Head) + "\"counts\"");
      return;
    }
    for (std::size_t i = 0; i < n; ++i) pattern.y[i] += static_cast<float>(counts[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
  }
  Set_Count_Variances(pattern, n);
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
