// The peak-fit result, single-crystal and pair-distribution layouts.
#include <algorithm>
#include <sstream>

#include "plotter/files/internal.hpp"
#include "plotter/files/prf_reader.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::files::detail {

namespace pr = plotter::profiles;

namespace {

// An integer read freely after the first ':' of a line, as written: a
// decimal comma, a word or a second number there is no count.
bool Count_After_Colon(const std::string& line, std::int32_t& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(std::string_view(line).substr(colon + 1),
                                                                     {value});
  return r.status == records::Ok && r.extra == 0;
}

// The count after the ':' of the line named for the message that follows:
// the word there, which is no whole number as written or not the count the
// lines of the file bear out (read, value).
void Name_Count_After_Colon(const std::string& line, std::int32_t value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  const std::size_t at = line.find_first_not_of(" \t", colon + 1);
  if (at == std::string::npos) {
    Refuse_Value(line, colon + 1, "no count follows the ':'");
    return;
  }
  const std::string word = vdl::strings::Word_At(line, at + 1);
  std::int32_t read = 0;
  Refuse_Value(line, at + 1,
               Count_After_Colon(line, read)
                   ? "the count, " + std::to_string(value) + ", is more than the lines of the file hold"
                   : "the count, '" + word + "', is not a whole number as written");
}

// A count of a peak-fit file after the ':' of the cursor's last line; else
// the message names what is missing and the line.
bool Xrf_Count(const Cursor& c, const std::string& line, const std::string& what, std::int32_t& value,
               std::string& message) {
  if (line.find(':') == std::string::npos) {
    message = At_Line("ERROR: Reading " + what + " in XRF file, ':' is missing!", c.Line_Number());
    return false;
  }
  if (!Count_After_Colon(line, value)) {
    Name_Count_After_Colon(line, value);
    message = At_Line("ERROR: Reading " + what + " in XRF file", c.Line_Number());
    return false;
  }
  return true;
}

// Names the value of a free-format line that the read refused (a value
// that is no number, or a number after the count of values), or its
// decimal comma, for the message that follows; false when the line reads
// (its count of values, and more where more may follow).
bool Refused_Free_Line(const std::string& line, const vdl::strings::Values_Read& r, std::size_t count,
                       bool more_may_follow) {
  if (const std::size_t comma = vdl::strings::Decimal_Comma_Word(line); comma > 0) {
    Refuse_Value(line, comma,
                 "'" + vdl::strings::Word_At(line, comma) +
                     "' is written with a decimal comma (numbers are written with a decimal point)");
    return true;
  }
  if (r.bad != 0 || (r.status == records::Ok && r.extra != 0 && !more_may_follow)) {
    Refuse_Free_Read(line, r, count);
    return true;
  }
  return false;
}

void Limits_From_Points(pr::Plot_Profile& p) {
  if (p.x.empty()) return;
  p.x_min = *std::min_element(p.x.begin(), p.x.end());
  p.x_max = *std::max_element(p.x.begin(), p.x.end());
  p.y_max = Y_Max(p);
  p.y_min = Y_Min(p);
}

}  // namespace

bool Read_Peak_Fit(Cursor& c, pr::Plot_Profile& p, pr::Plot_Profile_File& f, std::string& message) {
  std::string line;
  if (!c.Get(line)) {
    message = "ERROR: Reading line 3 in XRF file";
    return false;
  }
  p.x_variable = "2Theta";
  if (const std::size_t at = line.find("Scattering Variable:"); at != std::string::npos)
    p.x_variable = vdl::Fit(vdl::Trimmed(line.substr(at + 20), vdl::Trim::Leading), 20);
  if (vdl::Trimmed(p.x_variable, vdl::Trim::Both) == "Distance") p.x_label = "Distance (Pixels)";
  std::int32_t npts = 0, npeaks = 0;
  if (!c.Get(line)) {
    message = "ERROR: Reading line 4 in XRF file containing npts";
    return false;
  }
  if (!Xrf_Count(c, line, "npts", npts, message)) return false;
  c.Get(line);
  if (!Xrf_Count(c, line, "npeaks", npeaks, message)) return false;
  c.Get(line);
  // A file of no points, or of more peaks than points (the peaks are on the
  // first point lines), or of more points than lines, is refused.
  if (npts < 1 || npeaks < 0 || npeaks > npts || static_cast<std::size_t>(npts) > c.Left()) {
    message = At_Line("ERROR: npts or npeaks in XRF file do not fit its lines", 4);
    return false;
  }
  Allocate_Curves(p, npts, true, false);
  p.instr_const[0] = p.instr_const[1] = 1.0f;
  f.nphases = 1;
  f.nexcl = 0;
  Allocate_Reflections(f, npeaks);
  std::fill(f.refl_phase.begin(), f.refl_phase.end(), 1);
  float skipped = 0;
  for (int i = 0; i < npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    std::vector<records::Target> t = {p.x[u], p.y[u], p.y_calc[u], skipped, p.background[u]};
    float intensity = 0, fwhm = 0, eta = 0;
    if (i < npeaks) {
      const std::vector<records::Target> peak = {f.refl_pos[u], skipped, intensity, fwhm, eta};
      t.insert(t.end(), peak.begin(), peak.end());
    }
    if (!c.Read_Free(t)) {
      message = At_Line(
          records::Formatted_Text("(a,i6,a)", {"ERROR: Reading numeric line #", i + 1, " in XRF file"}),
          c.Line_Number());
      return false;
    }
    // The fit's points run upwards, one a line: a point at or below the one
    // before is a line given twice or out of place.
    if (i > 0 && !(p.x[u] > p.x[u - 1])) {
      const std::string point(c.lines[c.next - 1]), before(c.lines[c.next - 2]);
      const auto x_word = [](const std::string& l) {
        return vdl::strings::Word_At(l, l.find_first_not_of(" \t") + 1);
      };
      Refuse_Value(point, point.find_first_not_of(" \t") + 1,
                   "the point's x, '" + x_word(point) + "', does not rise past the x of line " +
                       std::to_string(c.next - 1) + ", '" + x_word(before) + "'");
      message = At_Line(
          records::Formatted_Text("(a,i6,a)", {"ERROR: Reading numeric line #", i + 1, " in XRF file"}),
          c.Line_Number());
      return false;
    }
    if (i < npeaks)
      f.refl_label[u] = records::Formatted_Text("(3(a,f12.4))",
                                                {" Intensity: ", intensity, "  Fwhm: ", fwhm, "  Eta:", eta});
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_max = Y_Max(p);
  p.y_min = Y_Min(p);
  return true;
}

bool Read_Single_Crystal(Cursor& c, pr::Plot_Profile& p, pr::Plot_Profile_File& f, std::string& message) {
  const int n = static_cast<int>(c.Left());
  Allocate_Curves(p, n, false, true);
  f.nphases = 1;
  Allocate_Reflections(f, n);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    std::string line;
    c.Get(line);
    float skipped = 0;
    std::int32_t h = 0, k = 0, l = 0;
    // A reflection's line that does not read as written stops the reading
    // with its line; it never leaves a reflection of zeros.
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(
        line, {p.x[u], p.y[u], p.y_calc[u], p.sigma[u], skipped, h, k, l});
    if (Refused_Free_Line(line, r, 8, true) || r.status != records::Ok) {
      message = At_Line(
          "ERROR: reading the reflection " + std::to_string(i + 1) + " of a single-crystal file",
          c.Line_Number());
      return false;
    }
    f.refl_phase[u] = 1;
    f.refl_pos[u] = p.x[u];
    f.refl_label[u] = records::Formatted_Text("(a,3i3,a,i2)", {" (", h, k, l, ") ph:", 1});
    f.refl_code[u] = Reflection_Code_Of(1, h, k, l);
  }
  if (n >= 1) {
    Limits_From_Points(p);
    p.x_variable = "mono";
    f.kind = "MONO";
  }
  return true;
}

namespace {

// The kinds of pairs of a pair file and the number of distances of each
// (none when the file gives no count of kinds); false with the message
// naming the pair file and the line of a count that does not read as
// written.
bool Pair_File_Counts(Cursor& pc, std::vector<std::int32_t>& counts, std::string& message) {
  std::string line;
  pc.Get(line);
  std::int32_t kinds = 0;
  const auto fail = [&](std::string_view what) {
    message = At_Line("ERROR: reading " + std::string(what) + " of " + pc.file, pc.Line_Number(), pc.file);
    return false;
  };
  const auto holds_count = [](const std::string& l) {
    return l.find(':') != std::string::npos &&
           !vdl::Used(std::string_view(l).substr(l.find(':') + 1)).empty();
  };
  counts.clear();
  // The count of kinds follows the ':' of line 2, where nanopair writes it,
  // or of line 3 when line 2 holds none. A file without the count there
  // contributes no distances; a count that does not read as written is
  // refused.
  if (!pc.Get(line)) return true;
  if (!holds_count(line) && (!pc.Get(line) || !holds_count(line))) return true;
  if (!Count_After_Colon(line, kinds) || kinds < 0 || static_cast<std::size_t>(kinds) > pc.Left())
    return fail("the number of kinds of pairs");
  pc.Get(line);
  counts.assign(static_cast<std::size_t>(kinds), 0);
  for (std::int32_t& n : counts)
    if (!pc.Read("(i8)", {n}) || n < 0) return fail("the number of distances of a kind of pairs");
  return true;
}

// A pair file named in the profile file, looked up beside it; names never
// leave that folder.
std::string Pair_File_Path(const std::string& folder, const std::string& name) {
  const std::string base = name.substr(
      name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  return folder.empty() ? base : folder + "/" + base;
}

}  // namespace

namespace {

// A point of a pair-distribution file that reads but cannot stand: a
// negative sigma (the root of a variance gives no weight below 0), or the r
// of the point before (a point given twice); the message names it.
bool Pair_Point_Fault(const pr::Plot_Profile& p, int read, const std::string& point, std::size_t line_number,
                      std::string& message) {
  const auto u = static_cast<std::size_t>(read);
  if (p.sigma[u] < 0.0f) {
    std::istringstream words(point);
    std::string word;
    for (int k = 0; k < 3; ++k) words >> word;
    message = At_Line("ERROR: point " + std::to_string(read + 1) + ": field 3, Sigma(Gobs), '" + word +
                          "', is below 0 (a sigma is no negative number)",
                      line_number);
    return true;
  }
  if (read > 0 && p.x[u] == p.x[u - 1]) {
    message = At_Line("ERROR: the point's r, " +
                          vdl::strings::Word_At(vdl::Trimmed(point, vdl::Trim::Leading), 1) +
                          ", is the r of line " + std::to_string(line_number - 1) + " (a point given twice)",
                      line_number);
    return true;
  }
  return false;
}

}  // namespace

bool Read_Pair_Distribution(Cursor& c, const std::string& folder, pr::Plot_Profile& p,
                            pr::Plot_Profile_File& f, std::string& message) {
  std::vector<std::string> names;
  std::string line;
  for (;;) {
    if (!c.Get(line)) {
      message = "ERROR: end of file before the number of points";
      return false;
    }
    // Blank lines of the head are passed over.
    if (vdl::Used(line).empty()) continue;
    if (line.find("Pairs") == std::string::npos) break;
    names.push_back(vdl::Fit(vdl::Trimmed(line.substr(line.rfind(':') + 1), vdl::Trim::Leading), 200));
  }
  std::int32_t npts = 0;
  if (line.find(':') == std::string::npos) {
    message = At_Line("ERROR: the number of points (\"NPOINTS:\") is expected", c.Line_Number());
    return false;
  }
  if (!Count_After_Colon(line, npts) || npts < 0 || static_cast<std::size_t>(npts) > c.Left()) {
    Name_Count_After_Colon(line, npts);
    message = At_Line("ERROR: number of points", c.Line_Number());
    return false;
  }
  Allocate_Curves(p, npts, false, true);
  c.Get(line);
  c.Get(line);
  // The points end early at the end of the file or at a line of fewer
  // values; a value that is not a number (a decimal comma, a word) is
  // refused with its line and field, never taken as the end.
  // A blank line ends them only where no point follows it; a point's r
  // moves on from the one before (the same r is a point given twice), and
  // the count of points read, no point follows.
  int read = 0;
  std::size_t blank = 0;
  const auto reads_as_point = [](const std::string& l) {
    float v[4] = {};
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(l, {v[0], v[1], v[2], v[3]});
    return r.status == records::Ok && r.extra == 0 && vdl::strings::Decimal_Comma_Word(l) == 0;
  };
  for (std::string point; read < npts; ++read) {
    const auto u = static_cast<std::size_t>(read);
    bool got = c.Get(point);
    for (; got && vdl::Used(point).empty(); got = c.Get(point))
      if (blank == 0) blank = c.Line_Number();
    if (!got) break;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(
        point, {p.x[u], p.y[u], p.sigma[u], p.y_calc[u]});
    if (Refused_Free_Line(point, r, 4, false)) {
      const std::string point_name = "point " + std::to_string(read + 1);
      message = At_Line("ERROR: " + (r.bad != 0 ? vdl::strings::Not_A_Number(point_name, r.field, r.value)
                                                : vdl::strings::Too_Many_Values(point_name, 4)),
                        c.Line_Number());
      return false;
    }
    if (r.status != records::Ok) break;
    if (blank > 0) {
      message = At_Line("ERROR: a blank line stands among the points; a blank line only ends them", blank);
      return false;
    }
    if (Pair_Point_Fault(p, read, point, c.Line_Number(), message)) return false;
  }
  if (read == npts)
    for (std::size_t k = c.next; k < c.lines.size(); ++k) {
      const std::string after(c.lines[k]);
      if (vdl::Used(after).empty()) continue;
      if (reads_as_point(after)) {
        message = At_Line(
            "ERROR: the file holds more points than the " + std::to_string(npts) + " of NPOINTS", k + 1);
        return false;
      }
      break;
    }
  if (read < npts) {
    p.n_points = read;
    for (std::vector<float>* a : {&p.x, &p.y, &p.y_calc, &p.sigma}) a->resize(static_cast<std::size_t>(read));
  }
  for (std::vector<float>* a : {&p.y, &p.y_calc, &p.sigma})
    for (float& v : *a) v *= 1000.0f;

  // The distances of the pair files become the reflections, phase f for
  // the f-th file.
  std::vector<Cursor> pair_files(names.size());
  std::vector<std::vector<std::int32_t>> counts(names.size());
  std::int64_t total = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    pair_files[k].file = Pair_File_Path(folder, names[k]);
    if (vdl::Used(names[k]).empty() || !Read_Lines(pair_files[k].file, pair_files[k])) continue;
    Cursor probe = pair_files[k];
    if (!Pair_File_Counts(probe, counts[k], message)) return false;
    for (std::int32_t n : counts[k]) total += n;
  }
  if (total > vdl::patterns::Max_Pattern_Points) {
    message = "ERROR: too many pair distances";
    return false;
  }
  Allocate_Reflections(f, static_cast<int>(total));
  int r = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    Cursor& pc = pair_files[k];
    std::vector<std::int32_t> ignored;
    if (counts[k].empty() || !Pair_File_Counts(pc, ignored, message)) continue;
    for (std::size_t j = 0; j < counts[k].size(); ++j) {
      std::string kind_line;
      pc.Get(kind_line);
      pc.Get(kind_line);
      kind_line = vdl::Trimmed(vdl::Fit(kind_line, 60), vdl::Trim::Leading);
      const std::string kind = kind_line.substr(0, kind_line.find(' '));
      pc.Get(line);
      for (std::int32_t d = 0; d < counts[k][j] && r < f.nrefl; ++d, ++r) {
        std::int32_t number = 0, multiplicity = 0;
        float distance = 0, width = 0;
        std::string text;
        pc.Get(text);
        const vdl::strings::Values_Read v = vdl::strings::Read_Line_Values(
            text, {number, distance, width, multiplicity});
        if (v.status != records::Ok || v.extra != 0 || vdl::strings::Decimal_Comma_Word(text) > 0) {
          message = At_Line("ERROR: reading a distance of " + std::string(vdl::Used(names[k])),
                            pc.Line_Number(), pc.file);
          return false;
        }
        const auto u = static_cast<std::size_t>(r);
        f.refl_pos[u] = distance;
        f.refl_phase[u] = static_cast<int>(k) + 1;
        f.refl_code[u] = static_cast<std::int32_t>(j) + 1;
        f.refl_label[u] = records::Formatted_Text("(a,f8.4,a,i4)",
                                                  {" d=", distance, " " + kind + " mult=", multiplicity});
      }
    }
  }
  f.nphases = f.nrefl != 0 ? static_cast<int>(names.size()) : 1;
  if (p.n_points >= 1) {
    Limits_From_Points(p);
    f.kind = "PRF";
    p.x_variable = "Distance";
    return true;
  }
  message = "ERROR: no points in the pair-distribution file";
  return false;
}

}  // namespace plotter::files::detail
