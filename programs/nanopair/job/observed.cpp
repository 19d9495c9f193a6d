#include "nanopair/job/observed.hpp"

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "nanopair/job/fatal.hpp"
#include "nanopair/job/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace nanopair::job {

namespace {

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// The lines of an observed file, each whole.
std::vector<std::string> File_Lines(const std::string& file) { return Read_Data_Lines(file); }

// Ymin, Ymax, Sum_Abs_Y of the points in use; no points: the largest real
// and its negative.
void Set_Y_Range(PDF_Pattern& p) {
  p.Ymin = std::numeric_limits<float>::max();
  p.Ymax = -std::numeric_limits<float>::max();
  p.Sum_Abs_Y = 0.0f;
  for (std::size_t i = 0; i < U(p.Npts); ++i) {
    p.Ymin = std::min(p.Ymin, p.Yobs[i]);
    p.Ymax = std::max(p.Ymax, p.Yobs[i]);
    p.Sum_Abs_Y += std::fabs(p.Yobs[i]);
  }
}

// The spacing of the points in use; with fewer than two the step stays.
void Set_Step(PDF_Pattern& p) {
  if (p.Npts > 1) p.Step = (p.X[U(p.Npts - 1)] - p.X[0]) / static_cast<float>(p.Npts - 1);
}

std::string Trim_Name(const std::string& s) { return vdl::Trimmed(s, vdl::Trim::Both); }

// Whether a free-format read of a line took its values as written: it
// succeeded and no word of the line is a decimal comma ("1,5" reads as two
// values).
bool Read_As_Written(const std::string& line, const vdl::strings::Values_Read& r) {
  return r.status == records::Ok && vdl::strings::Decimal_Comma_Word(line) == 0;
}

// A free-format read of the values of a data line: true when they read as
// written. A line that does not read ends the data where it is blank or
// text after them; a point written wrongly (a value that is no number, nan,
// a decimal comma) stops the run naming the file and the line.
template <class... Reals>
bool Read_Point(const std::string& file, const std::vector<std::string>& lines, std::size_t at,
                Reals&... values) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(lines[at], {records::Target(values)...});
  if (Read_As_Written(lines[at], r)) return true;
  const std::string why = vdl::strings::List_Line_Refusal(
      file, lines, at, &r, "the data line", [](const std::string& line) {
        float v[sizeof...(Reals)];
        std::vector<records::Target> t(std::begin(v), std::end(v));
        return vdl::strings::Read_Line_Values(line, t).status == records::Ok;
      });
  if (!why.empty()) Stop_With_Message(why);
  return false;
}

// The r of a pattern's points increases from point to point: a point given
// twice, or one out of order, stops the run naming both lines (line_of[i],
// 1-based, the line of point i). Points outside the range a job uses are
// held to it too.
void Check_Increasing(const std::string& file, const std::vector<float>& r,
                      const std::vector<int32_t>& line_of) {
  for (std::size_t i = 1; i < r.size() && i < line_of.size(); ++i)
    if (!(r[i] > r[i - 1]))
      Stop_With_Message(" => " + file + ", line " + std::to_string(line_of[i]) + ": the r of the point, " +
                        records::Formatted_Text("(g0)", {r[i]}) + ", is not above the r of line " +
                        std::to_string(line_of[i - 1]) + "'s point: r increases from point to point");
}

}  // namespace

void Allocate_PDF_Pattern(PDF_Pattern& pattern, int32_t n) {
  if (n >= 0) pattern.Npts = n;
  if (pattern.Npts < 1) {
    Screen("    Attempt to allocate PDF_Pattern with 0-dimension ");
    pattern.Npts = 0;
    pattern.X.clear();
    pattern.Yobs.clear();
    pattern.Ycalc.clear();
    pattern.Sigma.clear();
    return;
  }
  const std::size_t m = U(pattern.Npts);
  pattern.X.assign(m, 0.0f);
  pattern.Yobs.assign(m, 0.0f);
  pattern.Ycalc.assign(m, 0.0f);
  pattern.Sigma.assign(m, 0.0f);
}

bool Read_PDFgui_File(PDF_Pattern& pattern, float rmin, float rmax) {
  const std::string file = Trim_Name(pattern.Pdf_File);
  const std::vector<std::string> lines = File_Lines(file);
  const int32_t L = static_cast<int32_t>(lines.size());
  std::size_t next = 0;
  bool four = false;
  int32_t P = L;
  while (next < lines.size() && lines[next].find("start data") == std::string::npos) ++next;
  if (next < lines.size()) {
    const int32_t t = static_cast<int32_t>(next + 1);
    const std::size_t marker = lines[next].find("#### start data", 1);
    four = marker != std::string::npos;
    P = four ? L - t - 6 : L - t - 4;
    ++next;
  } else {
    Screen("");
    Screen("    Warning: There is no end in the header!!!");
    Screen("    Will try to read 2 columns format from file beginning!!!");
    Screen("");
    next = 0;
  }
  P = std::max(P, 0);
  std::vector<float> r(U(P), 0.0f), g(U(P), 0.0f), s(U(P), 0.0f);
  std::vector<int32_t> line_of(U(P), 0);
  int32_t c = 1, f = 1, last = 0;
  for (;;) {
    if (next >= lines.size()) {
      last = c - 1;
      break;
    }
    const std::size_t at = next++;
    const std::string& line = lines[at];
    if (!line.empty() && line[0] == '#') continue;
    if (c > P) {
      last = P;
      break;
    }
    float dr = 0.0f;
    const std::size_t k = U(c - 1);
    if (!(four ? Read_Point(file, lines, at, r[k], g[k], dr, s[k])
               : Read_Point(file, lines, at, r[k], g[k]))) {
      last = c - 1;
      break;
    }
    line_of[k] = static_cast<int32_t>(at + 1);
    if (k > 0) Check_Increasing(file, {r[k - 1], r[k]}, {line_of[k - 1], line_of[k]});
    if (rmin > r[k]) f = c + 1;
    if (r[k] > rmax) {
      last = c - 1;
      break;
    }
    ++c;
  }
  if (!four && last >= 1) {
    // The sigmas of two-column data come from the range of the points read.
    float gmin = g[0], gmax = g[0];
    for (std::size_t i = 0; i < U(last); ++i) {
      gmin = std::min(gmin, g[i]);
      gmax = std::max(gmax, g[i]);
    }
    const float b = gmin - 0.01f * (gmax - gmin);
    for (std::size_t i = 0; i < U(last); ++i) s[i] = 0.05f * (g[i] - b);
  }
  Allocate_PDF_Pattern(pattern, std::max(last - f + 1, 0));
  for (int32_t i = 0; i < pattern.Npts; ++i) {
    const std::size_t from = U(f - 1 + i);
    pattern.X[U(i)] = r[from];
    pattern.Yobs[U(i)] = g[from];
    pattern.Sigma[U(i)] = s[from];
  }
  Set_Y_Range(pattern);
  if (pattern.Npts > 0) {
    pattern.Rmin = pattern.X[0];
    pattern.Rmax = pattern.X[U(pattern.Npts - 1)];
    Set_Step(pattern);
  }
  return true;
}

bool Read_XYSigma_File(PDF_Pattern& pattern) {
  const std::string file = Trim_Name(pattern.Pdf_File);
  const std::vector<std::string> lines = File_Lines(file);
  const int32_t L = static_cast<int32_t>(lines.size());
  Screen(records::Formatted_Text("(a,i6)", {" => Numer of lines read in the file '" + file + "' :", L}));
  auto comment = [](const std::string& l) { return !l.empty() && (l[0] == '!' || l[0] == '#'); };
  int32_t h = 0;
  std::size_t first = lines.size();
  bool three = false;
  std::vector<float> x, y, s;
  std::vector<int32_t> line_of;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ++h;
    if (comment(lines[i])) continue;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(lines[i], {a, b, c});
    three = Read_As_Written(lines[i], r);
    // The first point tells the columns: a third value written there that
    // does not read (nan, a word, a decimal comma) is a sigma written
    // wrongly, never a file of two columns, and stops the run naming it.
    if (!three && ((r.bad > 0 && r.field == 3) || vdl::strings::Decimal_Comma_Word(lines[i]) != 0))
      Read_Point(file, lines, i, a, b, c);
    if (three) {
      x.push_back(a);
      y.push_back(b);
      s.push_back(c);
      line_of.push_back(static_cast<int32_t>(i + 1));
    }
    first = i;
    break;
  }
  if (first == lines.size() || L - h < 30) return false;
  if (three) {
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
      float a = 0.0f, b = 0.0f, c = 0.0f;
      if (!Read_Point(file, lines, i, a, b, c)) break;
      x.push_back(a);
      y.push_back(b);
      s.push_back(c);
      line_of.push_back(static_cast<int32_t>(i + 1));
    }
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (comment(lines[i])) continue;
      float a = 0.0f, b = 0.0f;
      if (!Read_Point(file, lines, i, a, b)) break;
      x.push_back(a);
      y.push_back(b);
      line_of.push_back(static_cast<int32_t>(i + 1));
    }
    if (!y.empty()) {
      float gmin = y[0], gmax = y[0];
      for (const float v : y) {
        gmin = std::min(gmin, v);
        gmax = std::max(gmax, v);
      }
      const float base = gmin - 0.01f * (gmax - gmin);
      for (const float v : y) s.push_back(std::sqrt(std::max(v - base, 0.0f)));
    }
  }
  Check_Increasing(file, x, line_of);
  Allocate_PDF_Pattern(pattern, static_cast<int32_t>(x.size()));
  for (std::size_t i = 0; i < U(pattern.Npts); ++i) {
    pattern.X[i] = x[i];
    pattern.Yobs[i] = y[i];
    pattern.Sigma[i] = s[i];
  }
  Set_Y_Range(pattern);
  return true;
}

void Window_Column_Data(PDF_Pattern& pattern, const Numeric_Table& table) {
  if (table.Columns > 0 && table.Row_Lines.size() == static_cast<std::size_t>(table.Rows)) {
    std::vector<float> r;
    for (int32_t k = 0; k < table.Rows; ++k) r.push_back(table.At(k, 0));
    Check_Increasing(Trim_Name(pattern.Pdf_File), r, table.Row_Lines);
  }
  int32_t first = 0, end = table.Rows;
  for (int32_t k = 0; k < table.Rows; ++k) {
    const float r = table.At(k, 0);
    if (r > pattern.Rmax) {
      end = k;
      break;
    }
    if (r < pattern.Rmin) first = k + 1;
  }
  const int32_t n = std::max(end - first, 0);
  Allocate_PDF_Pattern(pattern, n);
  for (int32_t i = 0; i < pattern.Npts; ++i) {
    pattern.X[U(i)] = table.At(first + i, 0);
    pattern.Yobs[U(i)] = table.Columns > 1 ? table.At(first + i, 1) : 0.0f;
  }
  Set_Y_Range(pattern);
  for (int32_t i = 0; i < pattern.Npts; ++i)
    pattern.Sigma[U(i)] = table.Columns >= 3 ? table.At(first + i, 2)
                                             : std::sqrt(std::max(pattern.Yobs[U(i)] - pattern.Ymin +
                                                                      0.01f * (pattern.Ymax - pattern.Ymin),
                                                                  0.0f));
  Set_Step(pattern);
}

}  // namespace nanopair::job
