// The peak-fit input file.
#include "plotter/peakfit/pik.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/records/records.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;
using records::Target;

// Reads a peak-fit set-up from its text file into the shared plot state and fit conditions, and
// turns that state back into text of the same layout, in a constant-wavelength and a
// time-of-flight form. Reading goes through one cursor that passes over '!' lines, takes typed
// values from a line and keeps the reason of a refusal for the message. Writing takes global,
// background and in-use peak values from the fit's numbered parameter list, so the order of that
// list and the order of the lines must agree. Lines are built first, and a file is written only
// when no value was refused.
struct Reader {
  std::string file;
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::string line;   // the last line read
  std::string fault;  // why its values were refused, blank when they were not
  // The next line that is not a comment, left-adjusted: a blank line
  // stands where its values would, and is refused as holding none.
  bool Data_Line() {
    // The increment leaves next one past the index of the line taken, which is that line's number
    // counted from 1; every message relies on this.
    while (next < lines.size()) {
      line = vdl::Trimmed(lines[next++], vdl::Trim::Leading);
      if (line.empty() || line[0] != '!') return true;
    }
    line.clear();
    return false;
  }
  // Whether a line that is neither a comment nor blank follows.
  bool More_Data() {
    // On success next is moved past the line found, so that it is again the number of the line
    // held. Comments and blank lines are passed over alike here, while Data_Line stops at a blank
    // one.
    for (; next < lines.size(); ++next) {
      line = vdl::Trimmed(lines[next], vdl::Trim::Both);
      if (!line.empty() && line[0] != '!') return ++next, true;
    }
    return false;
  }
  // The targets from the line, what naming them in a refusal (fault): a
  // value that is not a number, a number too many, or a line short of them.
  vdl::strings::Line_Verdict Read(std::span<const Target> targets, std::string_view what) {
    // Data_Line has already stepped past the line, so next is its number from 1 and needs no
    // correction. Read itself does not move on, and the same line can be read again with other
    // targets.
    const auto number = static_cast<std::int32_t>(next);
    if (vdl::Trimmed(line, vdl::Trim::Trailing).empty()) {
      fault = vdl::strings::Joined_Lines(vdl::strings::Field_Message(
          file, number, line, 0, "the line is blank where " + std::string(what) + " stands"));
      return vdl::strings::Line_Verdict::Refused;
    }
    const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
        file, number, line, 0, targets, what, vdl::strings::Comma_Named::As_Word);
    fault = v.message;
    // A short line gets a message of its own that states how many values were wanted. The verdict
    // is still handed back as Short, because the peak lines use it to try again without the mark.
    if (v.verdict == vdl::strings::Line_Verdict::Short)
      fault = vdl::strings::Joined_Lines(vdl::strings::Field_Message(file, number, line, 0,
                                                                     std::string(what) + " takes " +
                                                                         std::to_string(targets.size()) +
                                                                         " values and the line holds fewer"));
    return v.verdict;
  }
  // The targets from the next data line, what naming them in a refusal.
  bool Values(std::initializer_list<Target> targets, std::string_view what) {
    // At the end of the file there is no line to point at, so the fault names only the file and
    // what was expected. Data_Line has cleared line by then, and Trailed gives blank text.
    if (!Data_Line()) {
      fault = " => " + file + ": the file ends before " + std::string(what);
      return false;
    }
    return Read(targets, what) == vdl::strings::Line_Verdict::Read;
  }
  // The message of a line that failed, and the refusal of its value (its
  // file, line and field).
  std::string Failed(const std::string& message) const { return message + "\n" + fault; }
  std::string Trailed() const { return vdl::Trimmed(line, vdl::Trim::Trailing); }
  std::string Where() const { return " (file " + file + ", line " + std::to_string(next) + ")"; }
  // The count of field (1-based) of line number (the value line), with a
  // caret under it, and what is said of it.
  std::string Count_Field(std::size_t number, std::size_t field, const std::string& what) const {
    // Trimmed at the left as Data_Line does, so that the caret's column fits the text shown.
    const std::string text = number >= 1 && number <= lines.size()
                                 ? vdl::Trimmed(lines[number - 1], vdl::Trim::Leading)
                                 : "";
    std::size_t at = text.find_first_not_of(' ');
    // Each turn goes to the next blank and then to the next character that is not one. In "10.0
    // 120.0 12 5", field 3 moves at from 0 to 5 to 11, which gives position 12. When the line has
    // fewer fields, at becomes npos, the loop stops and the position is 0.
    for (std::size_t k = 1; k < field && at != std::string::npos; ++k)
      at = text.find_first_not_of(' ', text.find(' ', at));
    const std::size_t position = at == std::string::npos ? 0 : at + 1;
    return vdl::strings::Joined_Lines(vdl::strings::Field_Message(
        file, static_cast<std::int32_t>(number), text, position,
        "field " + std::to_string(field) + ", '" + vdl::strings::Word_At(text, position) + "', " + what));
  }
};

// Values and codes of the state by parameter number (from 1).
float Value(int k) { return State().values[static_cast<std::size_t>(k - 1)]; }
std::int32_t Code(int k) { return State().codes[static_cast<std::size_t>(k - 1)]; }

// The twelve values stand in the order in which Read_Pik_File takes them; the three zeros fill the
// places it reads as inst, wave and cont. The range format differs between the two forms only in
// the width of the range's ends.
std::string Value_Line(const char* range_format, std::string& refusal) {
  const en::Profile_Fit_State& f = en::State().fit;
  const vdl::least_squares::LSQ_Conditions& c = Conditions();
  // The field is an integer one, so the percentage is rounded to the nearest whole number, halves
  // away from zero: 12.5 is written as 13.
  const auto percent = static_cast<std::int32_t>(std::lround(static_cast<double>(c.box_percent)));
  return records::Readable_Line(range_format,
                                {f.line1.x, f.line2.x, f.nbac, f.npeaks, c.max_calls, 0, 0, 0, c.weighting,
                                 c.corrmax, c.box_constraints ? 1 : 0, percent},
                                "the fit range", refusal);
}

// first is the number of the last parameter before the background, so point i is parameter first +
// i: with first = 9, point 1 is parameter 10. The abscissa is no parameter and comes from the
// table of points; a point the table lacks is written with x = 0.
void Background_Lines(int first, std::vector<std::string>& lines, std::string& refusal) {
  const en::Profile_Fit_State& f = en::State().fit;
  const std::vector<en::Point>& b = en::State().background_points;
  for (int i = 1; i <= f.nbac; ++i) {
    const float x = static_cast<std::size_t>(i) <= b.size() ? b[static_cast<std::size_t>(i - 1)].x : 0.0f;
    lines.push_back(records::Readable_Line("(2F14.4,I6)", {x, Value(first + i), Code(first + i)},
                                           "the background point " + std::to_string(i), refusal));
  }
}

// The peak lines: peaks of the fit from the parameter list, the others
// from the table with the in-use mark 0.
void Peak_Lines(int first, int per_peak, const char* format, std::vector<std::string>& lines,
                std::string& refusal) {
  const en::Profile_Fit_State& f = en::State().fit;
  // Counts only the peaks in use, because only these have a place in the parameter list. With
  // first = 15, four parameters per peak and peak 2 of three not in use, peak 1 takes parameters
  // 15 to 18 and peak 3 takes 19 to 22.
  int k = 0;
  for (int r = 0; r < std::min(f.npeaks, en::Max_Fit_Peaks); ++r) {
    const en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r)];
    std::vector<records::Item> items;
    if (p.in_use > 0) {
      const int j = first + per_peak * k++;
      for (int q = 0; q < per_peak; ++q) items.emplace_back(Value(j + q));
      for (int q = 0; q < per_peak; ++q) items.emplace_back(Code(j + q));
      lines.push_back(records::Readable_Line(format, items, "the peak " + std::to_string(r + 1), refusal));
      continue;
    }
    // The order must be that of the targets in Read_Pik_File: position, height, width shift, for
    // six parameters the two half_width values, then the eta shift and the flags.
    items = {p.position, p.height, p.shf_width};
    if (per_peak == 6) {
      items.emplace_back(p.half_width.x);
      items.emplace_back(p.half_width.y);
    }
    items.emplace_back(p.shf_eta);
    for (int q = 0; q < per_peak; ++q) items.emplace_back(p.flags[static_cast<std::size_t>(q)]);
    // The mark 0 is added after the formatted line, and reading puts it into in_use. Peaks in use
    // get no mark, since a line without one is read as 1.
    lines.push_back(records::Readable_Line(format, items, "the peak " + std::to_string(r + 1), refusal) +
                    records::Formatted_Text("(I3)", {0}));
  }
}

// Makes the fixed-width range part of a file name: 100.5 gives "0100" and 12345 gives "12345". A
// value that truncates below zero keeps its sign and is not padded.
std::string Four_Digits(float v) {
  const auto n = static_cast<std::int64_t>(v);  // truncated
  if (n >= 0 && n <= 9999) return records::Formatted_Text("(I4.4)", {static_cast<std::int32_t>(n)});
  return std::to_string(n);  // more digits than the field holds
}

// The background points, each x above the one before (they bound the fit's
// range and are joined in order); else the message names the line.
bool Read_Background_Points(Reader& r, en::Profile_Fit_State& f, std::vector<en::Point>& points,
                            std::string& message) {
  std::size_t point_line = 0;  // the line of the background point read last
  std::string point_x;         // its x as written
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!r.Values({points[i].x, points[i].y, f.bac_flag[i]}, "the background parameter")) {
      message = r.Failed(" => Error at reading background parameter: " + r.Trailed());
      return false;
    }
    // The background points bound the fit's range and are joined in
    // order: their x rise.
    const std::string x_text = vdl::strings::Word_At(r.line, 1);
    // Equal abscissas are refused as well as falling ones. The negated form also refuses a pair in
    // which either value is not a number, since such a comparison is false.
    if (i > 0 && !(points[i].x > points[i - 1].x)) {
      message = " => Error at reading background parameter: " + r.Trailed() + "\n" +
                vdl::strings::Joined_Lines(vdl::strings::Field_Message(
                    r.file, static_cast<std::int32_t>(r.next), r.line, 1,
                    "the background point's x, " + x_text + ", is not above the x of line " +
                        std::to_string(point_line) + ", " + point_x + ": the points' x must rise"));
      return false;
    }
    // Kept for the message of the next point, which quotes the earlier x as the file has it and
    // not as a reformatted float.
    point_line = r.next, point_x = x_text;
  }
  return true;
}

}  // namespace

// Values go into the state as their lines are read, so after a refusal those of earlier lines are
// already stored. The background points are replaced only once all of them have been read, and
// pik_read is set only at the very end.
bool Read_Pik_File(const std::string& file_name, std::string& message) {
  const std::string name = vdl::Trimmed(file_name, vdl::Trim::Trailing);
  Reader r;
  r.file = name;
  // Read whole through the records: a read the system fails is no end of
  // the file.
  if (const std::string why = records::Read_Text_Lines_Reason(name, r.lines); !why.empty()) {
    message = "ERROR opening the file: " + name + ": " + why;
    return false;
  }
  for (std::string& l : r.lines) l = vdl::strings::Free_Format_Line(l);
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  vdl::least_squares::LSQ_Conditions& c = Conditions();
  // Only the end of the file is an error here: a blank line is accepted as an empty title, while a
  // line starting with '!' is passed over as a comment.
  if (!r.Data_Line()) {
    message = "  => Error in pik input file at reading TITLE !";
    return false;
  }
  f.title = vdl::Trimmed(r.line, vdl::Trim::Trailing);
  // The heading right after the title decides the form for the rest of the reading: with
  // "Ang_init" in it the file is constant-wavelength, otherwise time-of-flight. It must be tested
  // before the cursor moves on, and the line is then skipped whether or not it starts with '!'.
  const bool cw = r.next < r.lines.size() && r.lines[r.next].find("Ang_init") != std::string::npos;
  if (r.next < r.lines.size()) ++r.next;

  float x_init = 0, x_fin = 0, percent = 0;
  std::int32_t nbac = 0, npeak = 0, ncyc = 0, inst = 0, wave = 0, cont = 0, weight = 0, corr = 0, constr = 0;
  // inst and cont are read only to hold the places of the values after them.
  if (!r.Values({x_init, x_fin, nbac, npeak, ncyc, inst, wave, cont, weight, corr, constr, percent},
                "the value line")) {
    message = r.Failed(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
    return false;
  }
  // Kept because the cursor moves on, while later messages still point back to the line that holds
  // the counts.
  const std::size_t count_line = r.next;
  // Tested before the counts are stored or used: npeak bounds the index into the table of peaks,
  // and nbac becomes the size of a vector. When both are wrong, the message names the background
  // count.
  if (npeak < 0 || npeak > en::Max_Fit_Peaks || nbac < 0) {
    message = " => Error: the counts of background points and peaks (at most " +
              std::to_string(en::Max_Fit_Peaks) + ") are out of range" + r.Where() + "\n" +
              (nbac < 0 ? r.Count_Field(count_line, 3, "the count of background points (Nbac), is below 0")
                        : r.Count_Field(count_line, 4,
                                        "the count of peaks (Npeak), is outside 0.." +
                                            std::to_string(en::Max_Fit_Peaks)));
    return false;
  }
  f.line1.x = x_init, f.line2.x = x_fin;
  f.nbac = nbac, f.npeaks = npeak, f.wave_mode = wave;
  // A corr below 1 stands for the default of 50, so 0 becomes 50 while 70 stays 70.
  c.max_calls = ncyc, c.weighting = weight, c.corrmax = corr < 1 ? 50 : corr, c.box_percent = percent;
  if (constr != 0) c.box_constraints = true;

  // The line after the values differs by form: two wavelengths for constant wavelength, one
  // coefficient for time of flight.
  const bool line_ok = cw ? r.Values({f.lambda[0], f.lambda[1]}, "Lambda1,Lambda2")
                          : r.Values({f.d_to_tof}, "d2tof");
  if (!line_ok) {
    message = r.Failed(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    return false;
  }
  // This limit must be tested before Read_Background_Points, which stores a flag in bac_flag for
  // every point.
  if (nbac > Max_Pik_Background) {
    message = " => Error: too many background parameters ! \n" +
              r.Count_Field(count_line, 3,
                            "the count of background points (Nbac), is more than the " +
                                std::to_string(Max_Pik_Background) + " the fits take");
    return false;
  }
  // These three lines exist only in the constant-wavelength form. With the six global ones below
  // they make the nine parameters that Pik_Lines_CW writes first; a time-of-flight file has just
  // the six.
  if (cw) {
    if (!r.Values({f.ka_ratio, f.ka_ratio_flag}, "the Ka2/Ka1 ratio")) {
      message = r.Failed(" => Error at reading Ka2/Ka1 ratio: " + r.Trailed());
      return false;
    }
    for (std::size_t k = 0; k < 2; ++k)
      if (!r.Values({f.asym[k], f.asym_flag[k]}, "the asymmetry parameter")) {
        message = r.Failed(" => Error at reading asymmetry parameter: " + r.Trailed());
        return false;
      }
  }
  for (std::size_t k = 0; k < 6; ++k)
    if (!r.Values({f.glob[k], f.glob_flag[k]}, "the global parameter")) {
      message = r.Failed(" => Error at reading global parameter: " + r.Trailed());
      return false;
    }
  std::vector<en::Point> points(static_cast<std::size_t>(nbac));
  if (!Read_Background_Points(r, f, points, message)) return false;
  s.background_points = points;
  // The range is only ever widened to take in the points: 20 to 100 on the value line with points
  // from 15 to 90 gives 15 to 100. Without points it stays as the value line has it. Taking the
  // first and last point is enough because their x rise.
  if (!points.empty()) {
    f.line1.x = std::min(f.line1.x, points.front().x);
    f.line2.x = std::max(f.line2.x, points.back().x);
  }
  // The first peak's line, and whether a peak lies within the range of
  // the background points, the range the fit takes.
  std::size_t first_peak_line = 0;
  std::string first_peak;
  // Without background points there is no range to test against, so the test counts as passed.
  bool peak_within = points.empty();
  for (std::size_t k = 0; k < static_cast<std::size_t>(npeak); ++k) {
    en::Fit_Peak& p = f.peaks[k];
    std::array<std::int32_t, 6>& g = p.flags;
    // The values and flags, then an optional in-use mark: a word after
    // them (before a comment) is the mark, and one that is not an integer
    // is refused, never passed over for a mark of 1.
    std::int32_t mark = 1;
    // The targets follow the order of the line. A constant-wavelength peak has four values and
    // four flags, a time-of-flight one six and six, so the mark is the 9th or the 13th value.
    std::vector<Target> t = {p.position, p.height, p.shf_width};
    if (!cw) t.insert(t.end(), {p.half_width.x, p.half_width.y});
    t.emplace_back(p.shf_eta);
    for (std::size_t q = 0; q < (cw ? 4u : 6u); ++q) t.emplace_back(g[q]);
    const std::string_view what = "the peak parameter";
    std::vector<Target> marked = t;
    marked.emplace_back(mark);
    if (!r.Data_Line()) {
      message = " => Error at reading peak parameter:\n => " + r.file + ": the file ends before peak " +
                std::to_string(k + 1) + " of the " + std::to_string(npeak) + " that line " +
                std::to_string(count_line) + " counts (Npeak)";
      return false;
    }
    // The longer form is tried first, because a line with a mark would hold one number too many
    // for the shorter one. A constant-wavelength line of eight numbers is Short for nine targets,
    // is read again for eight, and the mark stays 1.
    vdl::strings::Line_Verdict got = r.Read(marked, what);
    if (got == vdl::strings::Line_Verdict::Short) got = r.Read(t, what);
    if (got != vdl::strings::Line_Verdict::Read) {
      message = r.Failed(" => Error at reading peak parameter: " + r.Trailed());
      return false;
    }
    p.in_use = mark;
    // Only the first peak's line is kept, as the example to show when no peak lies within the
    // range.
    if (k == 0) first_peak_line = r.next, first_peak = r.line;
    // Both ends count as within. A peak marked as not in use counts here too, since the mark is
    // not looked at.
    if (!points.empty() && p.position >= points.front().x && p.position <= points.back().x)
      peak_within = true;
  }
  // One peak within the range is enough, and others may lie outside it. A file that counts no
  // peaks passes.
  if (npeak > 0 && !peak_within) {
    message =
        " => Error at reading peak parameter: no peak lies within the range of the background points\n" +
        vdl::strings::Joined_Lines(vdl::strings::Field_Message(
            r.file, static_cast<std::int32_t>(first_peak_line), first_peak, 1,
            "the peak's position, " + vdl::strings::Word_At(first_peak, 1) + ", lies outside " +
                records::Shortest_Holding_Text(points.front().x, 6) + " to " +
                records::Shortest_Holding_Text(points.back().x, 6) +
                ", the range of the background points, as every peak of the file does"));
    return false;
  }
  // The peaks are as many as the value line counts: a peak line after them
  // (one written twice) would be passed over with its peak.
  if (r.More_Data()) {
    // More_Data has moved past the extra line, so next is its number and Trailed quotes it. The
    // Chi2 line at the end of a written file starts with '!' and is therefore not taken for a
    // peak.
    message = " => " + r.file + ", line " + std::to_string(r.next) + ": a line after the " +
              std::to_string(npeak) + " peaks that line " + std::to_string(count_line) +
              " counts (Npeak): '" + r.Trailed() + "'";
    return false;
  }
  s.peaks.resize(static_cast<std::size_t>(npeak));
  // Set only after every line has been accepted, so a refused file does not set it.
  f.pik_read = true;
  return true;
}

// Builds the name from the base and the fit range alone, so the same range gives the same name
// again. Angles are written in tenths: 10 to 120.5 gives "-0100-1205.pik". When the last
// background point lies above 180, the ends are written in whole units instead; without points the
// tenths are used.
std::string Pik_Name_CW(const std::string& file_name) {
  const en::Plot_State& s = en::State();
  const float scale = !s.background_points.empty() && s.background_points.back().x > 180 ? 1.0f : 10.0f;
  return Base_Name(file_name) + "-" + Four_Digits(s.fit.line1.x * scale) + "-" +
         Four_Digits(s.fit.line2.x * scale) + ".pik";
}

std::string Pik_Name_TOF(const std::string& file_name) {
  const std::string base = Base_Name(file_name);
  std::string name = base + ".pik";
  // A name taken by anything, a link (to nothing, or in a loop) too.
  std::error_code ec;
  // Tries base.pik, then base_01.pik, base_02.pik and so on; from 10 the number stands without a
  // leading zero. symlink_status looks at the link itself and not at its target, and the form with
  // ec reports an error without throwing.
  for (int k = 1; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++k)
    name = base + "_" + (k < 10 ? "0" : "") + std::to_string(k) + ".pik";
  return name;
}

// The second line must keep the word "Ang_init", by which Read_Pik_File knows this form. The lines
// are returned even when a value was refused, so a caller must look at refused before using them.
std::vector<std::string> Pik_Lines_CW(float chi2, const std::string& title, std::string* refused) {
  const en::Profile_Fit_State& f = en::State().fit;
  std::string refusal;
  std::vector<std::string> lines = {
      vdl::Trimmed(title, vdl::Trim::Trailing),
      "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent",
      Value_Line("(2F10.4,10I6)", refusal),
      records::Readable_Line("(2F12.6,A)", {f.lambda[0], f.lambda[1], "  <=  Lambda1 & Lambda2"},
                             "the wavelengths", refusal),
      "!  Global Profile Parameters:"};
  const char* texts[9] = {" <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ",
                          " <= Asymmetry-2(D_L)     &    '  ", " <= Parameter  U         &    '  ",
                          " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
                          " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ",
                          " <= Parameter  X         &    '  "};
  // Parameters 1 to 9 are the global ones, in the order in which reading takes them: the ratio,
  // two asymmetries, then six globals. The order of texts must match the parameter list.
  for (int k = 1; k <= 9; ++k)
    lines.push_back(records::Readable_Line("(F14.6,4X,I2,5X,A)", {Value(k), Code(k), texts[k - 1]},
                                           "the profile parameter " + std::to_string(k), refusal));
  lines.emplace_back("!  Background Parameters:");
  lines.emplace_back("!     2Theta        Background   Flag ");
  Background_Lines(9, lines, refusal);
  lines.emplace_back("!  Reflection Parameters:");
  lines.emplace_back("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  // The peaks follow the nine global parameters and the nbac background ones: with 5 points the
  // first peak starts at parameter 15.
  Peak_Lines(10 + f.nbac, 4, "(F14.6,F14.3,2F14.6,4I3)", lines, refusal);
  lines.push_back(records::Readable_Line("(A,F14.6)", {"!  Chi2 = ", chi2}, "the chi2", refusal));
  if (refused) *refused = refusal;
  return lines;
}

// The time-of-flight counterpart has six global parameters, so the background starts at parameter
// 7. Its heading must not contain "Ang_init", or the file would be read as constant-wavelength.
std::vector<std::string> Pik_Lines_TOF(float chi2, const std::string& title, std::string* refused) {
  const en::Profile_Fit_State& f = en::State().fit;
  std::string refusal;
  std::vector<std::string> lines = {
      vdl::Trimmed(title, vdl::Trim::Trailing),
      "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ",
      Value_Line("(2F15.4,10I6)", refusal),
      records::Readable_Line("(F14.6,A)", {f.d_to_tof, "  <=  d to T.O.F. coefficient"},
                             "the d to TOF coefficient", refusal),
      "!  Global Profile Parameters:"};
  const char* texts[6] = {" <= Global-Alpha &  Flag ", " <= Global-Beta  &       ",
                          " <= Sig-2        &       ", " <= Sig-1        &       ",
                          " <= Sig-0        &       ", " <= Eta          &       "};
  for (int k = 1; k <= 6; ++k)
    lines.push_back(records::Readable_Line("(F14.4,4X,I2,5X,A)", {Value(k), Code(k), texts[k - 1]},
                                           "the profile parameter " + std::to_string(k), refusal));
  lines.emplace_back("!  Background Parameters:");
  lines.emplace_back("!       TOF        Background   Flag ");
  Background_Lines(6, lines, refusal);
  lines.emplace_back("!  Reflection Parameters:");
  lines.emplace_back(
      "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags");
  // Each peak takes six parameters after the six global and nbac background ones: with 10 points
  // the first peak has 17 to 22 and the second 23 to 28.
  Peak_Lines(7 + f.nbac, 6, "(6F14.4,2X,6I2)", lines, refusal);
  lines.push_back(records::Readable_Line("(A,G14.6)", {"!  Chi2 = ", chi2}, "the chi2", refusal));
  if (refused) *refused = refusal;
  return lines;
}

namespace {

// The lines into the file: its name, or blank with why in *reason.
std::string Written(const std::string& name, const std::vector<std::string>& lines,
                    const std::string& refusal, std::string* reason) {
  std::string why = refusal;
  // A refusal stops the write before the file is touched. Otherwise why is blank and receives the
  // reason of a failed write; *reason is set only on failure and keeps its old content on success.
  if (why.empty() && records::Write_Text_File(name, lines, &why) == records::Ok) return name;
  if (reason) *reason = why;
  return "";
}

}  // namespace

// Returns the name of the file written, or blank text with the cause in *reason. A single value
// that cannot be written in its field is enough to leave the file unwritten.
std::string Write_Pik_File_CW(float chi2, const std::string& file_name, const std::string& title,
                              std::string* reason) {
  const std::string name = Pik_Name_CW(file_name);
  std::string refusal;
  const std::vector<std::string> lines = Pik_Lines_CW(chi2, title, &refusal);
  return Written(name, lines, refusal, reason);
}

std::string Write_Pik_File_TOF(float chi2, const std::string& file_name, const std::string& title,
                               std::string* reason) {
  // The name is chosen afresh at each call, so a file already there is left alone and the next
  // number is taken.
  const std::string name = Pik_Name_TOF(file_name);
  std::string refusal;
  const std::vector<std::string> lines = Pik_Lines_TOF(chi2, title, &refusal);
  return Written(name, lines, refusal, reason);
}

}  // namespace plotter::peakfit
