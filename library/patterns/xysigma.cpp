// Column files: the XYDATA layout, free columns after keyword and comment
// lines, and pair-distribution files; resampling onto a constant step.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/numerics/splines.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

constexpr std::string_view Mess_Header = " Error reading a profile DATA file of XYSigma format";

struct Header_Text {
  std::string* text;
  std::size_t length;
  void Append(std::string_view line) {
    if (text == nullptr) return;
    std::string add(Used(line));
    add += '\0';
    if (text->size() < length) *text += add.substr(0, length - text->size());
  }
  // Drops the last line appended (the data line read as a header line).
  void Drop_Last() {
    if (text == nullptr) return;
    const std::size_t used = Used(*text).size();
    const std::size_t at = used < 2 ? std::string::npos : text->rfind('\0', used - 2);
    if (at == std::string::npos)
      text->clear();
    else
      text->resize(at + 1);
  }
};

// Keywords of the header lines: TITLE, the scattering variable, the legends.
// Returns true when the line held one (the free layout stops at the first).
bool Header_Keywords(const std::string& line, Diffraction_Pattern& pattern, bool first_only) {
  bool found = false;
  if (auto at = line.find("TITLE"); at != std::string::npos) {
    pattern.title = Fit(Keyword_Text(std::string_view(line).substr(at + 5)), Title_Length);
    if (first_only) return true;
    found = true;
  }
  if (auto at = line.find("Scattering variable:"); at != std::string::npos) {
    pattern.x_variable = Fit(Left_Adjusted(line.substr(at + 20)), Variable_Length);
    if (first_only) return true;
    found = true;
  }
  if (auto at = line.find("Legend_X"); at != std::string::npos) {
    pattern.x_label = Fit(Left_Adjusted(Columns(line, at + 10)), Label_Length);
    if (first_only) return true;
    found = true;
  }
  if (auto at = line.find("Legend_Y"); at != std::string::npos) {
    pattern.y_label = Fit(Left_Adjusted(Columns(line, at + 10)), Label_Length);
    found = true;
  }
  return found;
}

struct Inter_Line {
  float mult_x = 1.0f;
  float mult_y = 1.0f;
  std::int32_t interpol = 0;
  float step_in = 0.0f;
  std::int32_t line = 0;  // its line, 0 without one
};

bool Resamples(std::int32_t interpol) { return interpol != 0 && interpol != 2; }

// The free layout's header: the first line is the title, then keyword,
// comment and text lines up to the first line that begins with two numbers.
// The words of a line, split at blanks and tabs.
std::vector<std::string> Words_Of(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The decimals a number is written with (-1 without a point), for telling
// the numbers of a point line written alike.
int Decimals_Of(std::string_view word) {
  const std::size_t point = word.find('.');
  if (point == std::string_view::npos) return -1;
  std::size_t end = point + 1;
  while (end < word.size() && std::isdigit(static_cast<unsigned char>(word[end]))) ++end;
  return static_cast<int>(end - point - 1);
}

// Whether a head line the reader passes over (one that does not read as
// two numbers) was meant as the first point line point: it holds as many
// words, and begins as a number does with all but one of its words
// numbers, or all but one of its words are numbers written with the
// decimals of the point line's (a point whose other word is a word, a
// mark or a damaged number). Then refused naming its field (true, the
// error set).
bool Meant_As_Point(std::int32_t unit, const std::string& line, std::int32_t line_number,
                    const std::string& point) {
  const std::vector<std::string> words = Words_Of(line), points = Words_Of(point);
  if (words.size() != points.size() || points.size() < 2 || points.size() > 4) return false;
  std::vector<float> values(words.size(), 0.0f);
  const auto targets = Targets(values);
  strings::Values_Read r;
  bool meant = std::string_view("+-.0123456789").find(words[0][0]) != std::string_view::npos &&
               strings::Meant_As_Numbers(line, words.size(), r);
  if (!meant) {
    std::size_t alike = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
      float v = 0.0f;
      if (strings::Read_One_Value(words[k], records::Target(v)) &&
          Decimals_Of(words[k]) == Decimals_Of(points[k]))
        ++alike;
    }
    meant = alike + 1 == words.size();
    if (meant) r = strings::Read_Line_Values(line, targets);
  }
  if (!meant || r.bad == 0) return false;
  Refuse_Line(unit, line, 0, r, "x, y, sigma and ycalc", words.size(), line_number);
  return true;
}

bool Free_Header(std::int32_t unit, Diffraction_Pattern& pattern, const std::string& first,
                 Header_Text& header) {
  pattern.title = Fit(first, Title_Length);
  std::string raw;
  std::vector<std::pair<std::string, std::int32_t>> passed;  // the head lines passed over, and their numbers
  for (;;) {
    if (Next_Line(unit, raw) != records::Ok) {
      Set_Err_Pattern(Mess_Header);
      return false;
    }
    const std::string line = Left_Adjusted(raw);
    header.Append(line);
    if (Header_Keywords(line, pattern, true)) continue;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    float a = 0.0f, b = 0.0f;
    if (records::Read_List(line, {a, b}) != records::Ok) {
      if (!line.empty()) passed.emplace_back(line, Line_Of_Unit(unit));
      continue;
    }
    for (const auto& [text, number] : passed)
      if (Meant_As_Point(unit, text, number, line)) return false;
    records::Backspace(unit);
    strings::Init_FindFMT();
    header.Drop_Last();
    return true;
  }
}

bool XYData_Header(std::int32_t unit, Diffraction_Pattern& pattern, const std::string& first,
                   Header_Text& header, Inter_Line& inter) {
  pattern.title = Fit(first, Title_Length);
  std::string line;
  for (std::int32_t counted = 0; counted < 5;) {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_Header);
      return false;
    }
    if (!line.empty() && line[0] == '#') continue;
    ++counted;
    header.Append(line);
    Header_Keywords(line, pattern, false);
    if (Starts_With(line, "INTER")) {
      inter.line = Line_Of_Unit(unit);
      // The multipliers, the code and the step after the five letters; a
      // remark may follow them.
      if (!Read_Line_Checked(unit, Columns(line, 6),
                             {inter.mult_x, inter.mult_y, inter.interpol, inter.step_in}, "INTER", false,
                             line, 5)) {
        Fail(" Error reading");
        return false;
      }
      if (!(inter.mult_x > 0.0f)) inter.mult_x = 1.0f;
      if (!(inter.mult_y > 0.0f)) inter.mult_y = 1.0f;
      // A resampling needs a step to put the points on.
      if (Resamples(inter.interpol) && !(std::isfinite(inter.step_in) && inter.step_in > 0.0f)) {
        Set_Err_Pattern(" Error reading the INTER line: the step of the interpolation must be positive");
        return false;
      }
    }
    if (Starts_With(line, "TEMP")) {
      // The keyword's value, read whole after a blank, "=" or ":": a word
      // there ("TEMP abc"), or what a free read would take but is not
      // written (nan, a decimal comma's first half), is refused; a keyword
      // without a value gives 0. A longer word (TEMPERATURE) is text of the
      // header, a word read as 0 as before.
      float t = 0.0f;
      strings::Values_Read r;
      std::string value = Columns(line, 5, 80);
      const bool keyword = line.size() == 4 ||
                           std::string_view(" \t=:").find(line[4]) != std::string_view::npos;
      if (const std::size_t sign = value.find_first_not_of(" \t");
          keyword && sign != std::string::npos && (value[sign] == '=' || value[sign] == ':'))
        value[sign] = ' ';
      const strings::Lax_Read how = strings::Read_Lax_Value(value, t, r);
      if (how == strings::Lax_Read::Value_Refused ||
          (keyword && how == strings::Lax_Read::Value_Unread && !Used(value).empty())) {
        Refuse_Line(unit, line, 4, r, "TEMP", 1);
        return false;
      }
      pattern.t_sample = pattern.t_setting = how == strings::Lax_Read::Value_Read ? t : 0.0f;
    }
  }
  return true;
}

// Natural spline through (x, v) of m points evaluated on the new grid.
void Resample(std::span<const float> x, std::span<float> v, std::int32_t m, float x_min, float step,
              std::int32_t n, bool magnitude) {
  std::vector<float> y2(static_cast<std::size_t>(m)), out(static_cast<std::size_t>(n));
  // Values near the top of single precision are scaled for the spline, so
  // that its second derivatives stay finite.
  const float scale = numerics::Spline_Scale(v, m);
  std::vector<float> w(v.begin(), v.begin() + std::min<std::ptrdiff_t>(m, std::ssize(v)));
  for (float& c : w) c *= scale;
  numerics::Spline_D2(x, w, m, 9.9e32f, 9.9e32f, y2);
  for (std::int32_t k = 0; k < n; ++k) {
    float value = 0.0f;
    numerics::Spline_Value(x, w, y2, m, x_min + static_cast<float>(k) * step, value);
    value /= scale;
    out[static_cast<std::size_t>(k)] = magnitude ? std::fabs(value) : value;
  }
  std::copy(out.begin(), out.end(), v.begin());
}

// The lines of the text that can hold a point: neither blank nor a
// comment ("!" or "#").
std::int64_t Point_Lines(records::Records_Text text) {
  std::int64_t n = 0;
  std::string_view next;
  while (records::Next_Record(text, next) == records::Ok) {
    const std::string fline = Left_Adjusted(next);
    if (!fline.empty() && fline[0] != '!' && fline[0] != '#') ++n;
  }
  return n;
}

// The step of the m points read, or, for an INTER line that resamples,
// the points put on its grid (at most room of them).
void Put_On_Grid(Diffraction_Pattern& pattern, const Inter_Line& inter, std::int32_t m, std::int32_t room) {
  if (!Resamples(inter.interpol)) {
    // A single point has no increment to average.
    pattern.step = m > 1 ? pattern.step / static_cast<float>(m - 1) : 0.0f;
  } else {
    const float q = (pattern.x_max - pattern.x_min) / inter.step_in + 1.05f;
    std::int32_t n = m;
    float step = m > 1 ? (pattern.x_max - pattern.x_min) / static_cast<float>(m - 1) : inter.step_in;
    if (std::isfinite(q) && q >= 1.0f && q < static_cast<float>(room) + 1.0f) {
      n = static_cast<std::int32_t>(q);
      step = inter.step_in;
    }
    Resample(pattern.x, pattern.y, m, pattern.x_min, step, n, false);
    Resample(pattern.x, pattern.sigma, m, pattern.x_min, step, n, true);
    for (std::int32_t k = 0; k < n; ++k)
      pattern.x[static_cast<std::size_t>(k)] = pattern.x_min + static_cast<float>(k) * step;
    pattern.step = step;
    pattern.n_points = n;
    pattern.x_max = pattern.x_min + static_cast<float>(n - 1) * step;
  }
}

// The points' x, read rising, rise still after the multiplier and the
// grid of the INTER line, over two points at least: one that leaves them no
// room between them (a multiplier or a step below what a real resolves
// there) is refused, naming the INTER line.
bool Still_Rising(std::int32_t unit, const Diffraction_Pattern& pattern, const Inter_Line& inter,
                  std::int32_t m) {
  const auto rising = [&pattern] {
    for (std::size_t k = 1; k < static_cast<std::size_t>(pattern.n_points); ++k)
      if (!(pattern.x[k] > pattern.x[k - 1])) return false;
    return true;
  };
  if (inter.line > 0 && m > 1 && (pattern.n_points < 2 || !rising())) {
    Refuse_Range(unit, "", pattern.x_min, pattern.step, pattern.x_max,
                 "that the INTER line's x multiplier " + records::Shortest_Holding_Text(inter.mult_x, 6) +
                     " and step " + records::Shortest_Holding_Text(inter.step_in, 6) +
                     " make leaves no two points whose x rise",
                 inter.line);
    return false;
  }
  return true;
}

}  // namespace

void Read_Pattern_XYSigma(std::int32_t unit, Diffraction_Pattern& pattern, bool pdf_file, std::string* header,
                          std::size_t header_length) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  pattern.step = 0.0f;
  pattern.x_variable.clear();
  Header_Text head{header, header_length};
  if (header) header->clear();

  // Lines of the file, or after its last "#L r(A)" line.
  std::int32_t n_lines = 0, mark = 1, total = 0;
  records::Records_Text rest;
  if (records::Read_Rest(unit, rest) != records::Ok) {
    Set_Err_Pattern(Mess_Header);
    return;
  }
  std::string_view record;
  int status = records::Ok;
  while ((status = records::Next_Record(rest, record)) == records::Ok) {
    ++n_lines;
    ++total;
    if (Contains(record, "#L r(A)")) {
      mark = total;
      n_lines = 0;
    }
  }
  // A line too long ends no data: it is refused with its number.
  if (status == records::Err_Long_Record) {
    Refuse_Long_Line(unit, total + 1);
    return;
  }
  if (n_lines < 1) {
    Set_Err_Pattern(" Error in Intensity/Profile file, Number of points negative or zero!");
    return;
  }
  records::Rewind(unit);

  Inter_Line inter;
  std::string line;
  if (pdf_file) {
    for (std::int32_t k = 0; k < mark; ++k) {
      if (Next_Line(unit, line) != records::Ok) break;
      head.Append(line);
      if (auto at = line.find("title="); at != std::string::npos)
        pattern.title = Fit(Left_Adjusted(line.substr(at + 6)), Title_Length);
    }
    pattern.x_label = "Distance R(Angstroms)";
    pattern.y_label = "G(R)x1000";
    pattern.x_variable = "Distance";
  } else {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_Header);
      return;
    }
    const bool ok = Starts_With(line, "XYDATA") ? XYData_Header(unit, pattern, line, head, inter)
                                                : Free_Header(unit, pattern, line, head);
    if (!ok) return;
    if (inter.interpol == 0)
      pattern.const_step = false;
    else if (inter.interpol == 1 || inter.interpol == 2)
      pattern.const_step = true;
  }

  // The points are taken from the rest of the file read at once, each line
  // a free-format line of up to four numbers (fewer read as 0); blank lines
  // and lines opening with "!" or "#" are skipped. The bytes left before
  // them tell the number of a refused line.
  const std::size_t left = records::Unit_Bytes_Left(unit);
  std::int32_t lines_read = 0;  // lines of the rest taken so far
  Point_Line before;            // the point read last
  if (records::Read_Rest(unit, rest) != records::Ok) {
    pattern.n_points = 0;
    Set_Err_Pattern(" Error reading X,Y, Sigma Ycalc in profile DATA file");
    return;
  }
  // The room: the lines after the head that can hold a point (the title
  // and the head's lines are none).
  const std::int64_t candidates = Point_Lines(rest);
  if (!Check_Count(candidates, " Error in Intensity/Profile file, Number of points negative or zero!"))
    return;
  const auto room = static_cast<std::int32_t>(candidates);
  pattern.n_points = room;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  float sum_var = 0.0f;
  std::int32_t m = 0;
  // Each line's numbers, fewer read as 0.
  std::array<float, 4> f{};
  const std::vector<records::Target> targets = Targets(f);
  for (std::int32_t t = 0; t < room;) {
    std::string_view next;
    if (records::Next_Record(rest, next) != records::Ok) break;
    ++lines_read;
    const std::string fline = Left_Adjusted(next);
    if (fline.empty() || fline[0] == '!' || fline[0] == '#') continue;
    ++t;
    f.fill(0.0f);
    std::size_t filled = 0;
    bool ended = false;
    const strings::Values_Read r = strings::Read_List_Line(fline, targets, filled, ended);
    if (r.status != records::Ok) {
      pattern.n_points = m;
      Refuse_Line(unit, fline, 0, r, pdf_file ? "r, G(r), a value and its error" : "x, y, sigma and ycalc", 4,
                  Line_At(unit, left) + lines_read);
      return;
    }
    const auto k = static_cast<std::size_t>(m);
    const float xv = f[0], yv = f[1], sv = pdf_file ? f[3] : f[2], cv = pdf_file ? 0.0f : f[3];
    if (m >= 10 && std::fabs(xv) < 1.0e-6f && yv < 1.0e-6f && sv < 1.0e-6f) break;
    // A point's x increases past the one before: the same x again is a
    // point given twice, a smaller one no pattern of these files.
    if (!X_Moves_On(unit, xv * inter.mult_x, strings::Word_At(fline, 1), true, before,
                    Line_At(unit, left) + lines_read)) {
      pattern.n_points = m;
      return;
    }
    pattern.x[k] = xv * inter.mult_x;
    pattern.y[k] = yv * inter.mult_y;
    pattern.y_calc[k] = cv * inter.mult_y;
    const float v = (inter.mult_y * sv) * (inter.mult_y * sv);
    sum_var += v;
    pattern.sigma[k] = v < 1.0e-6f ? 1.0f : v;
    if (m > 0) pattern.step += pattern.x[k] - pattern.x[k - 1];
    ++m;
  }
  pattern.n_points = m;
  if (m < 1) {
    Set_Err_Pattern(" Error in Intensity/Profile file, Number of points negative or zero!");
    Fit_Arrays(pattern);
    return;
  }
  const auto mm = static_cast<std::size_t>(m);
  pattern.x_min = pattern.x[0];
  pattern.x_max = pattern.x[mm - 1];
  if (sum_var < 1.0e-6f) Set_Count_Variances(pattern, mm);

  Put_On_Grid(pattern, inter, m, room);
  if (!Still_Rising(unit, pattern, inter, m)) return;
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
