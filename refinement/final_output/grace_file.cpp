// The Grace project file of a pattern: the fixed settings of the page,
// graph, axes, legend and four sets, then the observed, calculated and
// difference curves and the Bragg ticks of the phases.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"

namespace qd::final_output {

// Makes a text fit between the double quotes of a project-file string. Control bytes (below 32,
// and 127) are dropped, so a stray line end can't split the record, and a quote gets a backslash,
// so it doesn't end the string early: a"b becomes a\"b. An empty text stays empty.
std::string Grace_Text(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Without this cast, on platforms where char is signed, bytes of 128 and above would be
    // negative, fall below 32 and be dropped along with the control codes.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Doubles the start value until the range holds fewer than 10 steps after rounding. With start 500
// and range 20000 the quotients are 40, 20, 10 and 5, so the result is 4000; the quotient 10 still
// doubles. A zero or negative range returns the start value unchanged.
int32_t Grace_Tick_Spacing(int32_t start, float range) {
  // The spacing is kept in 64 bits so that the doubling itself can't overflow; the 32-bit range is
  // applied by hand further down.
  int64_t g = start;
  for (;;) {
    const float q = range / static_cast<float>(g);
    // A quotient that is not a number or leaves the integer range counts as
    // below 10; so does the negative one after the spacing has wrapped.
    if (!std::isfinite(q) || std::fabs(q) >= 2147483648.0f || std::lround(q) < 10) break;
    g *= 2;
    if (g > INT32_MAX) g -= int64_t{1} << 32;  // the 32-bit spacing wraps to a negative value
  }
  // The cast loses nothing, because the wrap in the loop keeps the value within 32 bits.
  return static_cast<int32_t>(g);
}

namespace {

// The unit that every record of the project file goes through, from opening to closing.
constexpr int Unit = 98;

// The position in the table is the font number written in the map records. The loop that writes
// them runs to a fixed 14, so a change in length must be made there too.
const char* const Fonts[] = {"Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
                             "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                             "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
                             "Symbol",      "ZapfDingbats"};

// Each entry starts after the opening parenthesis, which the writing loop supplies, and brings the
// closing one with it. The position is the colour number that the set table refers to (1 black, 2
// red, 4 blue, 15 green4), so reordering the entries recolours the curves. The loop count of 16 is
// fixed as well.
const char* const Colours[] = {
    "255, 255, 255), \"white\"", "0, 0, 0), \"black\"",       "255, 0, 0), \"red\"",
    "0, 255, 0), \"green\"",     "0, 0, 255), \"blue\"",      "255, 255, 0), \"yellow\"",
    "188, 143, 143), \"brown\"", "220, 220, 220), \"grey\"",  "148, 0, 211), \"violet\"",
    "0, 255, 255), \"cyan\"",    "255, 0, 255), \"magenta\"", "255, 165, 0), \"orange\"",
    "114, 33, 188), \"indigo\"", "103, 7, 72), \"maroon\"",   "64, 224, 208), \"turquoise\"",
    "0, 139, 0), \"green4\""};

const char* const Defaults[] = {"@reference date 0",         "@date wrap off",
                                "@date wrap year 1950",      "@default linewidth 1.0",
                                "@default linestyle 1",      "@default color 1",
                                "@default pattern 1",        "@default font 0",
                                "@default char size 1.00",   "@default symbol size 1.00",
                                "@default sformat \"%.8g\"", "@background color 0",
                                "@page background fill on",  "@timestamp off",
                                "@timestamp 0.03, 0.03",     "@timestamp color 1",
                                "@timestamp rot 0",          "@timestamp font 0",
                                "@timestamp char size 1.0"};

const char* const Graph[] = {"@g0 on",
                             "@g0 hidden false",
                             "@g0 type XY",
                             "@g0 stacked false",
                             "@g0 bar hgap 0.000000",
                             "@g0 fixedpoint off",
                             "@g0 fixedpoint type 0",
                             "@g0 fixedpoint xy 0.000000, 0.000000",
                             "@g0 fixedpoint format general general",
                             "@g0 fixedpoint prec 6, 6",
                             "@with g0"};

// The rows of the axis blocks that differ between x and y, by row number
// (1-based); every other row is the same text for both.
struct Axis_Row {
  const char* x;
  // Null means that the y axis takes the x text. An empty string isn't null and would be written
  // as it stands.
  const char* y;
};
// Rows 8 and 16 are placeholders, replaced by the writer with the axis title and the major
// spacing. They are found by number, so a row inserted before them shifts both, and the bound of
// 51 is repeated in the writing loop.
const Axis_Row Axis_Rows[51] = {
    {"on", nullptr},
    {"type zero false", nullptr},
    {"offset 0.000000 , 0.000000", "offset 0.0 , 0.0"},
    {"bar on", nullptr},
    {"bar color 1", nullptr},
    {"bar linestyle 1", nullptr},
    {"bar linewidth 1.0", nullptr},
    {"", ""},  // 8: the label
    {"label layout para", nullptr},
    {"label place auto", nullptr},
    {"label char size 1.0", "label char size 1.000000"},
    {"label font 0", nullptr},
    {"label color 1", nullptr},
    {"label place normal", nullptr},
    {"tick on", nullptr},
    {"", ""},  // 16: the major spacing
    {"tick minor ticks 1", nullptr},
    {"tick default 6", nullptr},
    {"tick place rounded true", nullptr},
    {"tick in", nullptr},
    {"tick major size 1.000000", "tick major size 1.00"},
    {"tick major color 1", nullptr},
    {"tick major linewidth 1.0", nullptr},
    {"tick major linestyle 1", nullptr},
    {"tick major grid off", nullptr},
    {"tick minor color 1", nullptr},
    {"tick minor linewidth 1.0", nullptr},
    {"tick minor linestyle 1", nullptr},
    {"tick minor grid off", nullptr},
    {"tick minor size 0.500", "tick minor size 0.500000"},
    {"ticklabel on", nullptr},
    {"ticklabel format general", nullptr},
    {"ticklabel prec 5", nullptr},
    {"ticklabel formula \"\"", nullptr},
    {"ticklabel append \"\"", nullptr},
    {"ticklabel prepend \"\"", nullptr},
    {"ticklabel angle 0", nullptr},
    {"ticklabel skip 0", nullptr},
    {"ticklabel stagger 0", nullptr},
    {"ticklabel place normal", nullptr},
    {"ticklabel offset auto", nullptr},
    {"ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010"},
    {"ticklabel start type auto", nullptr},
    {"ticklabel start 0.000000", nullptr},
    {"ticklabel stop type auto", nullptr},
    {"ticklabel stop 0.000000", nullptr},
    {"ticklabel char size 1.000000", "ticklabel char size 1.000"},
    {"ticklabel font 0", nullptr},
    {"ticklabel color 1", nullptr},
    {"tick place both", nullptr},
    {"tick spec type none", nullptr},
};

const char* const Legend_Frame[] = {"@    altxaxis  off",
                                    "@    altyaxis  off",
                                    "@    legend on",
                                    "@    legend loctype view",
                                    "@    legend 0.85, 0.8",
                                    "@    legend box color 1",
                                    "@    legend box pattern 1",
                                    "@    legend box linewidth 1.0",
                                    "@    legend box linestyle 1",
                                    "@    legend box fill color 0",
                                    "@    legend box fill pattern 1",
                                    "@    legend font 0",
                                    "@    legend char size 1.000000",
                                    "@    legend color 1",
                                    "@    legend length 4",
                                    "@    legend vgap 1",
                                    "@    legend hgap 1",
                                    "@    legend invert false",
                                    "@    frame type 0",
                                    "@    frame linestyle 1",
                                    "@    frame linewidth 1.0",
                                    "@    frame color 1",
                                    "@    frame pattern 1",
                                    "@    frame background color 0",
                                    "@    frame background pattern 0"};

// The appearance of the four sets: the attribute, then its value in sets
// 0 to 3.
struct Set_Row {
  const char* attribute;
  std::array<const char*, 4> value;
};
// Set 0 is the observed curve, drawn with symbols and no line (line type 0); sets 1 and 2 are the
// calculated and difference curves, drawn as lines without symbols; set 3 holds the Bragg ticks,
// again symbols only. The data blocks at the end of the file must keep this order, or curves and
// legends no longer match.
const Set_Row Set_Rows[] = {
    {"hidden", {"false", "false", "false", "false"}},
    {"type", {"xy", "xy", "xy", "xy"}},
    {"symbol", {"1", "0", "0", "11"}},
    {"symbol size", {"0.250000", "1.0000", "1.0", "1.000000"}},
    {"symbol color", {"1", "2", "4", "15"}},
    {"symbol pattern", {"1", "1", "1", "1"}},
    {"symbol fill color", {"1", "2", "4", "15"}},
    {"symbol fill pattern", {"0", "0", "0", "0"}},
    {"symbol linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"symbol linestyle", {"1", "1", "1", "1"}},
    {"symbol char", {"65", "65", "65", "124"}},
    {"symbol char font", {"0", "0", "0", "0"}},
    {"symbol skip", {"0", "0", "0", "0"}},
    {"line type", {"0", "1", "1", "0"}},
    {"line linestyle", {"1", "1", "1", "1"}},
    {"line linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"line color", {"1", "2", "4", "4"}},
    {"line pattern", {"1", "1", "1", "1"}},
    {"baseline type", {"0", "0", "0", "0"}},
    {"baseline", {"off", "off", "off", "off"}},
    {"dropline", {"off", "off", "off", "off"}},
    {"fill type", {"0", "0", "0", "0"}},
    {"fill rule", {"0", "0", "0", "0"}},
    {"fill color", {"1", "1", "1", "1"}},
    {"fill pattern", {"1", "1", "1", "1"}},
    {"avalue", {"off", "off", "off", "off"}},
    {"avalue type", {"2", "2", "2", "2"}},
    {"avalue char size", {"1.00", "1.00", "1.00", "1.00"}},
    {"avalue font", {"0", "0", "0", "0"}},
    {"avalue color", {"1", "1", "1", "1"}},
    {"avalue rot", {"0", "0", "0", "0"}},
    {"avalue format", {"general", "general", "general", "general"}},
    {"avalue prec", {"3", "3", "3", "3"}},
    {"avalue prepend", {"\"\"", "\"\"", "\"\"", "\"\""}},
    {"avalue append", {"\"\"", "\"\"", "\"\"", "\"\""}},
    {"avalue offset", {"0.00 , 0.00", "0.00 , 0.00", "0.00 , 0.00", "0.00 , 0.00"}},
    {"errorbar", {"on", "on", "on", "on"}},
    {"errorbar place", {"both", "both", "both", "both"}},
    {"errorbar color", {"1", "2", "4", "15"}},
    {"errorbar pattern", {"1", "1", "1", "1"}},
    {"errorbar size", {"1.000", "1.000", "1.0000", "1.000"}},
    {"errorbar linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"errorbar linestyle", {"1", "1", "1", "1"}},
    {"errorbar riser linewidth", {"1.0", "1.0", "1.0", "1.0"}},
    {"errorbar riser linestyle", {"1", "1", "1", "1"}},
    {"errorbar riser clip", {"off", "off", "off", "off"}},
    {"errorbar riser clip length", {"0.10", "0.10", "0.10", "0.10"}},
    {"comment", {"\"Cols 1:2\"", "\"Cols 1:3\"", "\"Cols 1:4\"", "\"Cols 1:2\""}},
    {"legend ", {"\"Yobs\"", "\"Ycalc\"", "\"Yobs-Ycalc\"", "\"Bragg Pos.\""}},
};

}  // namespace

// Computes the difference curve and the scales first, because the header needs them, then writes
// settings, three curves and ticks in that order. Here ymax sets the top of the graph, the offset
// of the difference curve, the number of decimals and the tick rows. False means that opening,
// writing or closing failed; a pattern without points returns true, since having nothing to draw
// is no failure.
bool Write_Grace_File(int32_t ip, int32_t nref, float ymax, int32_t npts) {
  if (npts < 1 || Dim.NPTS[static_cast<std::size_t>(ip - 1)] < 1) {
    console::Print_Message_Con(" => Pattern " + std::to_string(ip) + " has no points: no Grace file written");
    return true;
  }
  std::string date, time;
  console::Write_Date_Time(date, time);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  // A negative count is treated as no excluded range, and a count above the maximum is cut to it.
  const int32_t nex = std::clamp(pc.NEXCRG, 0, Max_Excluded);
  // Both limits belong to the excluded range. The same test serves measured points and, later,
  // shifted reflection positions.
  auto excluded = [&](float x) {
    for (int32_t j = 0; j < nex; ++j)
      if (pat.Excl_Low[static_cast<std::size_t>(j)] <= x && x <= pat.Excl_High[static_cast<std::size_t>(j)])
        return true;
    return false;
  };

  // Sized by npts, while the curves run to n, the pattern's own point count. The two may differ,
  // so each access is checked against the size.
  std::vector<float> diff(static_cast<std::size_t>(npts));
  float ymin = 0.0f;
  for (int32_t i = 1; i <= npts && i <= n; ++i) {
    float& d = diff[static_cast<std::size_t>(i - 1)];
    // An excluded point gets a difference of zero; it isn't written later, but its shifted value
    // still takes part in the search for the minimum.
    d = excluded(Arr.TXV(i, ip)) ? 0.0f : Arr.Y(i, ip) - Arr.YC(i, ip);
    // Lowers the difference curve by a quarter of ymax so that it runs below the profile: with
    // ymax 1000, an observed 520 and a calculated 500 give 20 - 250 = -230.
    d -= 0.25f * ymax;
    // The first point replaces the initial zero, so ymin is the true lowest value of the shifted
    // curve.
    ymin = i == 1 ? d : std::min(ymin, d);
  }

  // Larger intensities get fewer decimals in the same 12-column field, and a coarser first guess
  // for the y spacing. For example, ymax 5000 gives 3 decimals and a guess of 1000; exactly 1000
  // already belongs to that second step. These defaults hold from one million upward.
  int32_t decimals = 0, gy = 1000000;
  if (ymax < 1000.0f)
    decimals = 4, gy = 100;
  else if (ymax < 10000.0f)
    decimals = 3, gy = 1000;
  else if (ymax < 100000.0f)
    decimals = 2, gy = 10000;
  else if (ymax < 1000000.0f)
    decimals = 1, gy = 100000;
  const bool tof = pc.IXUNIT == 1;
  const std::string xf = tof ? "f12.3" : "f12.5";
  const std::string data_format = "(" + xf + ",f12." + std::to_string(decimals) + ")";
  const std::string tick_format = "(" + xf + ",i10)";
  // Only time-of-flight axes adapt their spacing to the measured range; the others have a fixed
  // step of 10.
  const int32_t gx = tof ? Grace_Tick_Spacing(500, Arr.TXV(n, ip) - Arr.TXV(1, ip)) : 10;
  // The range includes the lowered difference curve, so ymin must be known by now. With ymax 9000
  // and ymin -2600, the quotient 11.6 rounds to 12 and the guess of 1000 becomes 2000.
  gy = Grace_Tick_Spacing(gy, ymax - ymin);

  const std::string name = detail::Pattern_File_Name(ip, ".agr");
  // From here to the closing call there is no early return, so an opened unit is always closed.
  if (!detail::Open_Output(Unit, name)) return false;
  bool ok = true;
  // The write stands before the test of ok, so later records are still attempted after a failure,
  // and a flag once false stays false.
  auto put = [&](const std::string& line) { ok = records::Write_Record(Unit, line) == 0 && ok; };
  auto put_f = [&](std::string_view format, std::initializer_list<records::Item> items) {
    ok = records::Write_Formatted(Unit, format, items) == 0 && ok;
  };

  for (const char* line : {"# Grace project file", "#", "@version 50110", "@page size 792, 612",
                           "@page scroll 5%", "@page inout 5%", "@link page off"})
    put(line);
  for (int k = 0; k < 14; ++k)
    put("@map font " + std::to_string(k) + " to \"" + Fonts[k] + "\", \"" + Fonts[k] + "\"");
  for (int k = 0; k < 16; ++k) put("@map color " + std::to_string(k) + " to (" + Colours[k]);
  for (const char* line : Defaults) put(line);
  std::string stamp = console::Date_Time_Line;
  while (!stamp.empty() && stamp.back() == ' ') stamp.pop_back();
  put("@timestamp def  \"" + stamp + "\"");
  for (int k = 0; k <= 4; ++k) {
    const std::string r = "@r" + std::to_string(k);
    put(r + " off");
    put("@link r" + std::to_string(k) + " to g0");
    put(r + " type above");
    put(r + " linestyle 1");
    put(r + " linewidth 1.0");
    put(r + " color 1");
    put(r + " line 0, 0, 0, 0");
  }
  for (const char* line : Graph) put(line);
  // The x limits are the first and last points, even if these are excluded. No minimum is searched
  // for, so positions are taken to increase with the index.
  put_f("(a,f14.5)", {"@    world xmin ", Arr.TXV(1, ip)});
  put_f("(a,f14.5)", {"@    world xmax ", Arr.TXV(n, ip)});
  put_f("(a,f14.2)", {"@    world ymin ", ymin});
  put_f("(a,f14.2)", {"@    world ymax ", ymax});
  for (const char* line : {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500",
                           "@    view xmax 1.1500", "@    view ymin 0.1500", "@    view ymax 0.8500"})
    put(line);
  std::string title = Pcr.Pcr_Title;
  // The comparison also works for titles shorter than four characters. Only the keyword goes; a
  // blank after it stays.
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  put("@    title \" " + Grace_Text(title) + " \"");
  for (const char* line :
       {"@    title font 0", "@    title size 1.50000", "@    title color 1", "@    subtitle \"\"",
        "@    subtitle font 0", "@    subtitle size 1.00", "@    subtitle color 1", "@    xaxes scale Normal",
        "@    yaxes scale Normal", "@    xaxes invert off", "@    yaxes invert off"})
    put(line);
  // Value 0 gives the angle label and 1 the time-of-flight label; every other value gets the
  // energy label.
  const char* xlabel = pc.IXUNIT == 0 ? "2Theta (degrees)" : tof ? "T.O.F.(micro-seconds)" : "Energy(KeV)";
  for (int axis = 0; axis < 2; ++axis) {
    const std::string head = axis == 0 ? "@    xaxis  " : "@    yaxis  ";
    for (int row = 1; row <= 51; ++row) {
      const Axis_Row& r = Axis_Rows[row - 1];
      // The rows that depend on the run are handled before the table text is used, so their empty
      // strings never reach the file.
      if (row == 8)
        put(head + "label \"" + (axis == 0 ? xlabel : "Intensity (a. u.)") + "\"");
      else if (row == 16)
        put_f("(a,i8)", {head + "tick major", axis == 0 ? gx : gy});
      else
        put(head + (axis == 1 && r.y != nullptr ? r.y : r.x));
    }
  }
  for (const char* line : Legend_Frame) put(line);
  for (int s = 0; s < 4; ++s)
    for (const Set_Row& r : Set_Rows)
      put("@    s" + std::to_string(s) + " " + r.attribute + " " + r.value[static_cast<std::size_t>(s)]);

  for (int s = 0; s < 3; ++s) {
    put("@target G0.S" + std::to_string(s));
    put("@type xy");
    for (int32_t i = 1; i <= n; ++i) {
      const float x = Arr.TXV(i, ip);
      // Excluded points are left out of all three curves, so these keep the same x values.
      if (excluded(x)) continue;
      // Points beyond npts have no stored difference and get zero, without the quarter offset.
      const float y = s == 0   ? Arr.Y(i, ip)
                      : s == 1 ? Arr.YC(i, ip)
                               : (i <= npts ? diff[static_cast<std::size_t>(i - 1)] : 0.0f);
      put_f(data_format, {x, y});
    }
  }
  put("@target G0.S3");
  put("@type xy");
  // One tick row is a sixteenth of ymax, cut to an integer because the tick format prints
  // integers. With ymax 1000 the rows lie 62 apart: phase 1 at 0, phase 2 at -62, phase 3 at -124.
  // A fifth phase would reach about the zero line of the difference curve.
  const int32_t row = detail::Truncated(0.0625 * static_cast<double>(ymax));
  for (int32_t r = 1; r <= nref; ++r) {
    const float x0 = Arr.REFS(r, 2, ip), d = Arr.REFS(r, 4, ip);
    // The stored position is moved by the pattern's zero and displacement terms, depending on the
    // x unit, so that the tick lies on the measured scale.
    float x = x0;
    if (pc.IXUNIT == 1) {
      // With NPROF 10 the stored position is used as it is. Otherwise the quadratic term in d and
      // both zero values are added: x0 10000, coefficient 2, d 3 and zeros summing to -2 give
      // 10016.
      if (pc.NPROF != 10) x = x0 + pat.Dtt2_Eff * d * d + (Pattern_Value(1, ip) + Irf(ip).Zero_i);
    } else if (pc.IXUNIT == 2) {
      // A d of zero keeps the stored position, which avoids dividing by zero.
      x = d != 0.0f ? x0 + pat.Dtt2_Eff / (d * d) : x0;
    } else {
      // Turns degrees into radians for the cosine and sine; the result below is in degrees again.
      const float t = x0 / 57.2958f;
      // The flag selects the cosine of the full angle instead of the half angle. At x0 = 60 the
      // factor is 0.5 with it and about 0.866 without, so a second pattern value of 0.1 moves the
      // tick by 0.05 or 0.087.
      const float c = pc.Perp_Displacement ? std::cos(t) : std::cos(t / 2.0f);
      x = x0 + Pattern_Value(2, ip) * c + Pattern_Value(3, ip) * std::sin(t) + Pattern_Value(1, ip);
    }
    // The test uses the shifted position, so a tick moved into an excluded range is dropped even
    // if its stored position lies outside.
    if (excluded(x)) continue;
    const int32_t k = detail::Phase_Of_Word(Arr.IREFS(r, ip));
    put_f(tick_format, {x, detail::Truncated(static_cast<double>(1 - k) * row)});
  }
  // The collected flag goes into the closing call, whose result decides whether the file counts as
  // written.
  return detail::Close_Output(Unit, name, ok);
}

}  // namespace qd::final_output
