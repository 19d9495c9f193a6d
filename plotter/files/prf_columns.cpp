// The column layouts of profile files: all points and then all reflections
// (Prf=+3), or a point and a reflection on each line (Prf=-3).
#include <algorithm>
#include <cmath>

#include "plotter/files/internal.hpp"
#include "plotter/files/prf_reader.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/threads/pool.hpp"

namespace plotter::files::detail {

namespace pr = plotter::profiles;

namespace {

// Points read or corrected by one chunk of the pool.
constexpr std::int32_t Points_A_Chunk = 16384;

// The x units of the header line, and the width of its seven values
// (i3, i7, 5f12.5) after which the unit is written.
constexpr std::int32_t Unit_Angle = 0, Unit_Tof = 1, Unit_Energy = 2;
constexpr std::size_t Head_Values_Width = 70;

struct Reflection_Line {
  std::int32_t tick = 0, wavelength = 0, h = 0, k = 0, l = 0;
};

// Whether a line of the columns holds an observed value (the field after
// the position and its separator).
bool Has_Observed(std::string_view line) {
  constexpr std::size_t Observed_At = 13, Observed_Width = 8;
  if (line.size() <= Observed_At) return false;
  const std::string_view field = line.substr(Observed_At, Observed_Width);
  return field.find_first_not_of(" \t") != std::string_view::npos;
}

// The message of a fault at the cursor's line; false.
bool Fail(const Cursor& c, std::string_view text, std::string& message) {
  message = At_Line(text, c.Line_Number());
  return false;
}

// The values of the header line, as a refusal names them.
constexpr std::string_view Head_Fields =
    "Error reading the header line: nphases, npts, lambda1, lambda2, the zero shift glb1, glb8, glb9";

// What the second line gives beside the x variable and the instrument
// constants: the counts and the constants of the shift of TOF positions.
struct Columns_Head {
  std::int32_t nphases = 0, npts = 0;
  float glb1 = 0, glb8 = 0, glb9 = 0;
};

// Reads the second line (7 or 8 columns), sets the x variable and the
// instrument constants, checks the counts and allocates the points.
bool Read_Head(Cursor& c, const std::string& line2, pr::Plot_Profile& p, pr::Plot_Profile_File& f,
               Columns_Head& hd, std::string& message) {
  // Seven digits of points fill their field and run into the phases
  // before them ("  11000000"): the two fixed fields count as two columns.
  const bool counts_joined = line2.size() > 3 && line2[2] != ' ' && line2[3] != ' ';
  const int columns = Count_Columns(line2) + (counts_joined ? 1 : 0);
  if (columns != 7 && columns != 8) {
    // Neither the standard layout's mark nor a header of columns: the
    // first word is named, as the mark would stand there.
    const std::size_t first = line2.find_first_not_of(" \t");
    if (first != std::string::npos)
      Refuse_Value(line2, first + 1,
                   "field 1, '" + vdl::strings::Word_At(line2, first + 1) +
                       "', is not the standard layout's 3111, and the line holds " +
                       std::to_string(columns + 1) + " values where a header of columns holds 7 or 8");
    return Fail(c, "Error in number of columns", message);
  }
  std::int32_t nphases = 0, npts = 0, unit = 0;
  bool unit_unread = false;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  // A point count longer than its field runs into the next: named as such,
  // not as the field it runs into.
  // The phases' count read as written in its columns: a fault there is its
  // own, not the points' running into it.
  const auto phases_read = [&]() {
    std::int32_t phases = 0;
    records::Field_Fault fault;
    return records::Read_Formatted_As_Written("(i3)", line2, {phases}, fault) == records::Ok &&
           vdl::strings::Decimal_Comma(line2.substr(0, std::min<std::size_t>(line2.size(), 4))) == 0;
  };
  const auto count_runs_over = [&]() {
    std::int32_t phases = 0, points = 0;
    return phases_read() && records::Read_Formatted("(i3,i7)", line2, {phases, points}) == records::Ok &&
           !Count_Fits_Field(line2, phases, points);
  };
  const std::string too_long = "ERROR: the number of points of " + c.file + " does not fit its field";
  // The two counts' columns named: their text does not read as the two
  // numbers it would be read as.
  const auto counts_named = [&]() {
    const std::string counts = line2.substr(0, std::min<std::size_t>(line2.size(), 10));
    const std::size_t first = counts.find_first_not_of(' ');
    Refuse_Value(line2, first == std::string::npos ? 1 : first + 1,
                 "columns 1-10, '" + vdl::Trimmed(counts, vdl::Trim::Both) +
                     "', hold the counts of phases (i3) and points (i7), which do not fit their fields");
    return Fail(c, too_long, message);
  };
  // A refused value, or the count running over: the count's message names
  // the columns of both counts.
  const auto refused = [&](std::string_view what) {
    if (!count_runs_over()) return Fail(c, what, message);
    return counts_named();
  };
  if (columns == 7) {
    if (!Read_As_Written("(i3,i7,5f12.5)", line2, {nphases, npts, lambda1, lambda2, glb1, glb8, glb9}))
      return refused(Head_Fields);
    // The x unit written after the seven values (0 angle, 1 time of
    // flight, 2 energy) when the line holds it, else time of flight from
    // the size of the first constant.
    // A unit written that does not read is refused (once the counts are
    // known to fit their fields), never guessed.
    std::int32_t written = 0;
    const bool given = vdl::Used(line2).size() > Head_Values_Width;
    std::int32_t counts[2];
    float values[5];
    unit_unread = given && !Read_As_Written("(i3,i7,5f12.5,i5)", line2,
                                            {counts[0], counts[1], values[0], values[1], values[2], values[3],
                                             values[4], written},
                                            true);
    unit = given ? written : (glb8 > 10.0f ? Unit_Tof : Unit_Angle);
  } else {
    if (!Read_As_Written("(i3,i7,5f12.5,i5)", line2,
                         {nphases, npts, lambda1, lambda2, glb1, glb8, glb9, unit}, true))
      return refused(std::string(Head_Fields) + " and the x unit");
  }
  if (unit == Unit_Tof || unit == Unit_Energy) {
    // Energy-dispersive files carry the constants of time of flight.
    p.x_variable = unit == Unit_Tof ? "TOF" : "Energy";
    p.instr_const[0] = glb8;
    p.instr_const[1] = glb9;
  } else {
    p.x_variable = "2theta";
    p.instr_const[0] = lambda1;
    p.instr_const[1] = lambda2;
  }
  f.nphases = nphases;
  if (!Count_Fits_Field(line2, nphases, npts)) return counts_named();
  if (unit_unread) return Fail(c, std::string(Head_Fields) + " and the x unit", message);
  if (npts < 1) return Fail(c, "ERROR Format Special: npts <= 0", message);
  if (nphases < 1 || nphases > pr::Max_Phases) return Fail(c, "ERROR: nphases outside 1..16", message);
  if (static_cast<std::int64_t>(npts) > static_cast<std::int64_t>(c.Left()))
    return Fail(c, "ERROR: npts beyond the lines of the file", message);
  Allocate_Curves(p, npts, true, false);
  hd = {nphases, npts, glb1, glb8, glb9};
  return true;
}

// Reads the reflection and vector counts of the phases (eight phases a
// line) and the count of excluded regions; nvk_total is the count of
// vectors.
bool Read_Counts(Cursor& c, std::int32_t nphases, pr::Plot_Profile_File& f, int& nvk_total,
                 std::string& message) {
  std::vector<std::int32_t> counts(static_cast<std::size_t>(nphases)), nvk(static_cast<std::size_t>(nphases));
  std::int32_t nexcl = 0;
  {
    std::vector<records::Target> first;
    const int head = std::min<int>(nphases, 8);
    for (int k = 0; k < head; ++k) first.emplace_back(counts[static_cast<std::size_t>(k)]);
    for (int k = 0; k < head; ++k) first.emplace_back(nvk[static_cast<std::size_t>(k)]);
    std::vector<records::Target> second;
    for (int k = 8; k < nphases; ++k) second.emplace_back(counts[static_cast<std::size_t>(k)]);
    for (int k = 8; k < nphases; ++k) second.emplace_back(nvk[static_cast<std::size_t>(k)]);
    (nphases <= 8 ? first : second).emplace_back(nexcl);
    if (!c.Read_Free(first) || (nphases > 8 && !c.Read_Free(second)))
      return Fail(c, "Error reading: ic, nvk", message);
  }
  if (!Take_Counts(f, counts, nvk, nvk_total, c.Line_Number(), message)) return false;
  if (nexcl < 0 || nexcl > pr::Max_Excluded)
    return Fail(c, "ERROR: excluded regions outside 0..100", message);
  f.nexcl = nexcl;
  return true;
}

// Whether the positions are shifted by the zero alone: time of flight and
// energy.
bool Zero_Shift_Only(const pr::Plot_Profile& p) { return p.x_variable == "TOF" || p.x_variable == "Energy"; }

// A position less its shift.
float Corrected(float v, const Columns_Head& hd, const pr::Plot_Profile& p) {
  return v - Shift_Correction_Tof(v, hd.glb1, hd.glb8, hd.glb9, Zero_Shift_Only(p));
}

// The positions of the points less the shift of TOF positions, in chunks
// on the pool.
void Correct_Positions(pr::Plot_Profile& p, const Columns_Head& hd) {
  const bool tof = Zero_Shift_Only(p);
  const auto n = static_cast<std::int32_t>(p.x.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Points_A_Chunk), [&](std::int32_t k) {
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(k, n, Points_A_Chunk);
    for (std::int32_t i = r.first; i < r.last; ++i) {
      float& x = p.x[static_cast<std::size_t>(i)];
      x -= Shift_Correction_Tof(x, hd.glb1, hd.glb8, hd.glb9, tof);
    }
  });
}

// Reads the propagation vectors of the phases, when there are any, and the
// excluded regions, corrected.
bool Read_Vectors_And_Regions(Cursor& c, const Columns_Head& hd, bool vectors, const pr::Plot_Profile& p,
                              pr::Plot_Profile_File& f, std::string& message) {
  if (vectors)
    for (int ph = 1; ph <= hd.nphases; ++ph)
      for (int k = 1; k <= f.phase_nkvec[static_cast<std::size_t>(ph - 1)]; ++k) {
        float v[3] = {};
        if (!c.Read("(3f10.5)", {v[0], v[1], v[2]}, true))
          return Fail(c, "Error reading propagation vectors", message);
        for (int comp = 0; comp < 3; ++comp) pr::Set_Kvector(f, comp, k, ph, v[comp]);
      }
  for (int j = 0; j < f.nexcl; ++j) {
    auto& lo = f.excl_low[static_cast<std::size_t>(j)];
    auto& hi = f.excl_high[static_cast<std::size_t>(j)];
    if (!c.Read("(2f14.5)", {lo, hi}, true)) return Fail(c, "Error reading excluded regions", message);
  }
  for (int j = 0; j < f.nexcl; ++j) {
    f.excl_low[static_cast<std::size_t>(j)] = Corrected(f.excl_low[static_cast<std::size_t>(j)], hd, p);
    f.excl_high[static_cast<std::size_t>(j)] = Corrected(f.excl_high[static_cast<std::size_t>(j)], hd, p);
  }
  return true;
}

// Reads the headings of the columns: their width tells all the points and
// then all the reflections (Prf=+3) from a point and a reflection a line
// (Prf=-3, interleaved); reciprocal lattice units set the x variable and the
// labels.
bool Read_Heading(Cursor& c, pr::Plot_Profile& p, bool& interleaved, std::string& message) {
  std::string heading;
  if (!c.Get(heading)) return Fail(c, "Error reading headings of columns", message);
  heading = vdl::Fit(heading, 200);
  std::size_t n = heading.size();
  if (heading.find("r.l.u.") != std::string::npos) {
    p.x_variable = "r.l.u.";
    p.x_label = "Reciprocal Lattice Units (r.l.u.)";
    p.y_label = heading.find("Log") != std::string::npos ? "Log(Intensity)(arb. units)"
                                                         : " Intensity (arb. units)";
    n = 46;
  }
  if (n != 46 && n != 52) {
    // A line given twice before the headings takes their place.
    const std::size_t at = c.next - 1;
    const bool repeats = at > 0 && c.lines[at] == c.lines[at - 1];
    message = At_Line(repeats ? "Error! Prf is not => Prf=+3 or Prf=-3! The line repeats line " +
                                    std::to_string(at) + " (a line given twice?)"
                              : std::string("Error! Prf is not => Prf=+3 or Prf=-3!"),
                      c.Line_Number()) +
              "\rLine read: " + vdl::Trimmed(heading, vdl::Trim::Trailing);
    return false;
  }
  interleaved = n == 52;
  return true;
}

// The fields of a line of a point without a reflection, "(f12.4,4(a,f8.0))":
// the position and four values, each after a one-character separator.
constexpr records::Real_Field Point_Fields[] = {{0, 12, 4}, {13, 8, 0}, {22, 8, 0}, {31, 8, 0}, {40, 8, 0}};

// Point i from its line in one pass, when every field is a plain number;
// false for the general read (which also names a fault). A plain observed
// value is never blank: the line holds a point.
bool Read_Plain_Point(std::string_view line, std::size_t i, pr::Plot_Profile& p) {
  float v[std::size(Point_Fields)];
  constexpr std::size_t End = Point_Fields[std::size(Point_Fields) - 1].at + 8;
  if (!records::Read_Plain_Reals(line, Point_Fields, v) ||
      (End < line.size() && line.find_first_not_of(' ', End) != std::string_view::npos))
    return false;
  p.x[i] = v[0];
  p.y[i] = v[1];
  p.y_calc[i] = v[2];
  p.background[i] = v[4];
  return true;
}

// Reads point i (with reflection i of an interleaved file, when there is
// one) from the cursor's next line by the general reader; false with the
// message naming the line.
bool Read_Point_Line(Cursor& c, bool interleaved, int i, pr::Plot_Profile& p, pr::Plot_Profile_File& f,
                     std::vector<Reflection_Line>& refl, std::string& message) {
  // The refinement program separates the columns by one character (a tab);
  // its value is not read.
  std::string sep;
  float skipped = 0;
  const auto u = static_cast<std::size_t>(i);
  std::vector<records::Target> t = {
      records::Target(p.x[u]),  records::Target(sep, 1),      records::Target(p.y[u]),
      records::Target(sep, 1),  records::Target(p.y_calc[u]), records::Target(sep, 1),
      records::Target(skipped), records::Target(sep, 1),      records::Target(p.background[u])};
  const bool with_reflection = interleaved && i < f.nrefl;
  if (with_reflection) {
    Reflection_Line& r = refl[u];
    const std::vector<records::Target> more = {
        records::Target(sep, 1),      records::Target(f.refl_pos[u]), records::Target(sep, 1),
        records::Target(r.tick),      records::Target(sep, 1),        records::Target(sep, 1),
        records::Target(r.h),         records::Target(r.k),           records::Target(r.l),
        records::Target(sep, 1),      records::Target(sep, 1),        records::Target(f.refl_kvec[u]),
        records::Target(r.wavelength)};
    t.insert(t.end(), more.begin(), more.end());
  }
  std::string line;
  c.Get(line);
  const char* format = with_reflection ? "(f12.4,4(a,f8.0),a,f12.4,a,i8,a,a,3i3,a,a,2i3)"
                                       : "(f12.4,4(a,f8.0))";
  // The columns of the format, after which a word (a note) may follow but
  // no number: digits or a fraction there spill past the last field.
  // A note is set apart from the last field by a blank or a tab; text
  // glued to it ("156.23#9") is the number's own.
  const std::size_t width = with_reflection ? 89 : 48;
  bool read = Read_As_Written(format, line, t);
  const bool glued = width < line.size() && line[width] != ' ' && line[width] != '\t';
  if (const std::size_t after = !read   ? 0
                                : glued ? width + 1
                                        : vdl::strings::Number_After(line, std::min(width, line.size()));
      after > 0) {
    Refuse_Value(line, after,
                 "'" + vdl::strings::Word_At(line, after) +
                     "' follows the fields of the line (a number wider than its field?)");
    read = false;
  }
  if (!read)
    return Fail(c, interleaved ? "Error reading profile for Prf=-3" : "Error reading profile for Prf=+3",
                message);
  // A line of a reflection alone has no observed value: the points
  // ended before the count the file gives.
  if (!Has_Observed(line))
    return Fail(c, "ERROR: " + c.file + " holds fewer points than its count of " + std::to_string(p.n_points),
                message);
  return true;
}

// Reads the npts lines of the points, with the reflection of each of the
// first lines of an interleaved file; a line without an observed value
// before the count, or one with it after, is a fault. The lines of points
// alone are parsed in chunks on the pool, in one pass where their fields
// are plain numbers; the others are then read in order by the general
// reader, which names the first fault.
bool Read_Points(Cursor& c, bool interleaved, std::int32_t npts, pr::Plot_Profile& p,
                 pr::Plot_Profile_File& f, std::vector<Reflection_Line>& refl, std::string& message) {
  const std::size_t first_line = c.next;
  const std::int32_t with_reflections = interleaved ? std::min(f.nrefl, npts) : 0;
  for (int i = 0; i < with_reflections; ++i)
    if (!Read_Point_Line(c, interleaved, i, p, f, refl, message)) return false;
  const std::int32_t alone = npts - with_reflections;
  const std::int32_t chunks = vdl::threads::Chunk_Count(alone, Points_A_Chunk);
  std::vector<std::vector<std::int32_t>> general(static_cast<std::size_t>(chunks));
  vdl::threads::For_Chunks(chunks, [&](std::int32_t k) {
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(k, alone, Points_A_Chunk);
    for (std::int32_t j = r.first; j < r.last; ++j) {
      const auto i = static_cast<std::size_t>(with_reflections + j);
      if (!Read_Plain_Point(c.lines[first_line + i], i, p)) general[static_cast<std::size_t>(k)].push_back(j);
    }
  });
  for (const std::vector<std::int32_t>& lines : general)
    for (const std::int32_t j : lines) {
      const int i = with_reflections + j;
      c.next = first_line + static_cast<std::size_t>(i);
      if (!Read_Point_Line(c, interleaved, i, p, f, refl, message)) return false;
    }
  c.next = first_line + static_cast<std::size_t>(npts);
  if (c.next < c.lines.size() && Has_Observed(c.lines[c.next])) {
    // A point too many, or a reflection written wrongly where its
    // observed value would stand: the field that does not read is named.
    Cursor probe = c;
    std::vector<Reflection_Line> none(1);
    const auto last = static_cast<std::size_t>(npts - 1);
    const float kept[] = {p.x[last], p.y[last], p.y_calc[last], p.background[last]};
    std::string unread;
    const bool is_point = Read_Point_Line(probe, false, npts - 1, p, f, none, unread);
    p.x[last] = kept[0], p.y[last] = kept[1], p.y_calc[last] = kept[2], p.background[last] = kept[3];
    message = At_Line("ERROR: " + c.file + " holds more points than its count of " + std::to_string(npts) +
                          (is_point ? "" : ", or a reflection written wrongly"),
                      c.next + 1);
    if (const std::size_t field = unread.find('\n'); !is_point && field != std::string::npos)
      message += unread.substr(field);
    return false;
  }
  return true;
}

// Reads the reflections that follow all the points (Prf=+3).
bool Read_Reflections_After_Points(Cursor& c, pr::Plot_Profile_File& f, std::vector<Reflection_Line>& refl,
                                   std::string& message) {
  std::string sep;
  for (int i = 0; i < f.nrefl; ++i) {
    Reflection_Line& r = refl[static_cast<std::size_t>(i)];
    if (!c.Read("(f12.4,37x,i8,a,a,3i3,a,a,2i3)",
                {f.refl_pos[static_cast<std::size_t>(i)], r.tick, records::Target(sep, 1),
                 records::Target(sep, 1), r.h, r.k, r.l, records::Target(sep, 1), records::Target(sep, 1),
                 f.refl_kvec[static_cast<std::size_t>(i)], r.wavelength},
                true))
      return Fail(c, "Error reading reflections for Prf=+3", message);
  }
  return true;
}

// The phase of a reflection is the row of its tick: rows are a step of a
// sixteenth of the highest value apart, phase 1 at 0. A tick of no row is
// given phase 1. Sets each reflection's phase, label and code.
void Assign_Phases(const pr::Plot_Profile& p, pr::Plot_Profile_File& f,
                   const std::vector<Reflection_Line>& refl, std::int32_t nphases, bool vectors) {
  const float top = Y_Max(p);
  const auto step = static_cast<std::int32_t>(std::trunc(std::clamp(top * 0.0625f, -2.0e9f, 2.0e9f)));
  for (int i = 0; i < f.nrefl; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const Reflection_Line& r = refl[u];
    int phase = 1;
    for (int j = 0; j < nphases; ++j)
      if (r.tick == -j * step) {
        phase = j + 1;
        break;
      }
    f.refl_phase[u] = phase;
    f.refl_label[u] = Reflection_Label(f, r.h, r.k, r.l, phase, f.refl_kvec[u], r.wavelength, vectors,
                                       "]  Lambda: ");
    f.refl_code[u] = Reflection_Code_Of(phase, r.h, r.k, r.l);
  }
}

}  // namespace

bool Read_Columns(Cursor& c, const std::string& line2, pr::Plot_Profile& p, pr::Plot_Profile_File& f,
                  std::string& message) {
  Columns_Head hd;
  if (!Read_Head(c, line2, p, f, hd, message)) return false;
  int nvk_total = 0;
  if (!Read_Counts(c, hd.nphases, f, nvk_total, message)) return false;
  const bool vectors = nvk_total > 0;
  if (!Read_Vectors_And_Regions(c, hd, vectors, p, f, message)) return false;
  bool interleaved = false;
  if (!Read_Heading(c, p, interleaved, message)) return false;

  const std::int32_t npts = hd.npts;
  const int nrefl = f.nrefl;
  if (interleaved ? static_cast<std::int64_t>(npts) > static_cast<std::int64_t>(c.Left())
                  : static_cast<std::int64_t>(npts) + nrefl > static_cast<std::int64_t>(c.Left()))
    return Fail(c, "ERROR: points or reflections beyond the lines of " + c.file, message);
  std::vector<Reflection_Line> refl(static_cast<std::size_t>(std::max(nrefl, 0)));
  const std::size_t first_reflection_line = interleaved ? c.next + 1
                                                        : c.next + static_cast<std::size_t>(npts) + 1;
  if (!Read_Points(c, interleaved, npts, p, f, refl, message)) return false;
  if (!interleaved && !Read_Reflections_After_Points(c, f, refl, message)) return false;
  Correct_Positions(p, hd);
  // Reflections beyond the points of an interleaved file are not in it.
  const int read = interleaved ? std::min(nrefl, static_cast<int>(npts)) : nrefl;
  for (int i = 0; i < read; ++i)
    f.refl_pos[static_cast<std::size_t>(i)] = Corrected(f.refl_pos[static_cast<std::size_t>(i)], hd, p);
  if (read < nrefl) return Fail(c, "ERROR: more reflections than points for Prf=-3", message);

  Assign_Phases(p, f, refl, hd.nphases, vectors);
  if (!Check_Reflections(c, f, vectors, {first_reflection_line, 1}, {first_reflection_line, 1}, message))
    return false;
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_max = Y_Max_Outside_Regions(p, f);
  p.y_min = Y_Min(p);
  return true;
}

}  // namespace plotter::files::detail
