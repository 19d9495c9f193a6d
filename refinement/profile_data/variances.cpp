// The variance correction of a pattern: a table of values against 2theta,
// time of flight, 1/d or Q, squared and interpolated at every point, that
// rescales the variances; two diagnostic files show it point by point.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/line_width.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

// Rescales the variances of one pattern by a correction table read from a file. Correct_Variances
// reads the whole table and checks it, turns each profile abscissa into the table's variable,
// interpolates the squared values into a work array, and then writes the diagnostics and
// overwrites Arr.VAR. A missing or unusable table goes through Not_Used and leaves Arr.VAR as it
// was, while a badly written point or an overlong line stops the run. The ratio file has to come
// before the loop that changes Arr.VAR, because it reports the uncorrected values.
constexpr int Table_Unit = 43;
constexpr int Detail_Unit = 93;
constexpr int Ratio_Unit = 94;

// Callers return straight after this, before the variances are touched, so the warning it prints
// holds.
void Not_Used(std::string_view first) {
  (void)records::Write_Formatted(Listing_Unit, "(/,a)", {first});
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" => WARNING: corrected variances are not used!"});
}

// Replaces the diagnostics of an earlier run. A false result only suppresses the writing; the
// correction itself goes ahead.
bool Open_Replace(int unit, std::string_view name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o) == records::Ok;
}

}  // namespace

void Correct_Variances(int32_t p, int32_t n) {
  std::string name = std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) + ".wgt";
  // A table named after the pattern takes precedence; corr_var.wgt is the common fallback.
  if (!records::File_Exists(name)) name = "corr_var.wgt";
  if (!records::File_Exists(name)) {
    Not_Used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  o.position = records::Open_Position::Rewind;
  if (records::Open(Table_Unit, name, o) != records::Ok) {
    Not_Used(" => WARNING: error reading file => " + name);
    return;
  }
  std::string header, line;
  int32_t code = 0;
  float fact = 0.0f;
  const int h = records::Read_Record(Table_Unit, header);
  // The order of the tests matters: the second line is read only once the header has been, and it
  // must give both the code and the factor.
  if (h != records::Ok || records::Read_Record(Table_Unit, line) != records::Ok ||
      records::Read_List(line, {code, fact}) != records::Ok) {
    (void)records::Close(Table_Unit);
    Not_Used(" => WARNING: error reading file => " + name);
    return;
  }
  header = vdl::Fit(header, 120);
  (void)records::Write_Formatted(Listing_Unit, "(/,a)", {" => File for modifying variances => " + name});
  for (const char* l : {" => Variances are modified according to Var= Var(statistics) - fact * corr ",
                        "    Where corr is interpolated between the SQUARES of the given values "})
    (void)records::Write_Formatted(Listing_Unit, "(a)", {l});
  (void)records::Write_Formatted(Listing_Unit, "(a)", {" => Header: " + std::string(vdl::Used(header))});
  (void)records::Write_Formatted(Listing_Unit, "(a,f10.4)", {"    Multiplier factor: ", fact});
  switch (code) {
    case 0: (void)records::Write_Formatted(Listing_Unit, "(a)", {"    Scattering variable: 2Theta "}); break;
    case 1: (void)records::Write_Formatted(Listing_Unit, "(a)", {"    Scattering variable: T.O.F. "}); break;
    case 2: (void)records::Write_Formatted(Listing_Unit, "(a)", {"    Scattering variable: s=1/d "}); break;
    case 3:
      (void)records::Write_Formatted(Listing_Unit, "(a)", {"    Scattering variable: Q= 2pi/d "});
      break;
    default: break;
  }
  // Every line that reads as two numbers is a point of the table, up to n;
  // the table ends at a blank line after its last point or at closing text.
  // A point written wrongly stops the run naming its line and field, never
  // the table's end.
  // Each line whole, however long; one too long is refused by its number.
  std::vector<std::string> lines = {header, line};
  int status = records::Ok;
  for (std::string l; (status = records::Read_Record(Table_Unit, l)) == records::Ok;)
    lines.push_back(vdl::strings::Free_Format_Line(l));
  (void)records::Close(Table_Unit);
  if (status == records::Err_Long_Record) {
    Print_Message_Lines(vdl::strings::Long_Line_Message(name, static_cast<std::int64_t>(lines.size()) + 1));
    Stop_Run(1);
    return;
  }
  // Tells whether a line gives two numbers, discarding them; List_Line_Refusal uses it to judge
  // lines.
  const auto reads = [](const std::string& l) {
    float a = 0.0f, b = 0.0f;
    return vdl::strings::Read_Line_Values(l, {a, b}).status == records::Ok;
  };
  std::vector<float> X, V;
  bool increasing = true;
  // Entries 0 and 1 are the header and the code line, so points start at 2 and lines[i] is line i
  // + 1 of the file.
  for (std::size_t i = 2; i < lines.size() && static_cast<int32_t>(X.size()) < n; ++i) {
    float x = 0.0f, v = 0.0f;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(lines[i], {x, v});
    // The decimal comma is tested even after a successful read, since "1,5 2,0" could pass as the
    // numbers 1 and 5.
    if (r.status != records::Ok || vdl::strings::Decimal_Comma_Word(lines[i]) > 0) {
      const std::string why = vdl::strings::List_Line_Refusal(name, lines, i, &r, "the point", reads);
      // An empty refusal means that the table simply ends at this line.
      if (why.empty()) break;
      Print_Message_Lines(why);
      Stop_Run(1);
      return;
    }
    // The negated comparison also catches nan and a repeated abscissa; a repeat would make the
    // divisor of the interpolation zero.
    if (!X.empty() && !(x > X.back())) increasing = false;
    X.push_back(x);
    // Squares are stored, so the interpolation is linear in them: halfway between 2 and 4 the
    // result is (4 + 16) / 2 = 10, not 9.
    V.push_back(v * v);
  }
  if (X.size() < 5) {
    Not_Used(" => WARNING: too small number of points in file => " + name);
    return;
  }
  if (!increasing) {
    Not_Used(" => WARNING: the abscissae do not increase in file => " + name);
    return;
  }
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  // Zero means no correction. Points skipped below or lying outside the table keep it, and their
  // variance comes out unchanged.
  std::vector<float> c(static_cast<std::size_t>(std::max(n, npts)), 0.0f);
  const int32_t ixunit = Pcr_Pat(p).IXUNIT;
  if (ixunit == 0 || ixunit == 1) {
    const Pattern_Params& pat = Pattern(p);
    const float zero = Pattern_Value(Pat_Zero, p);
    const float pi = std::numbers::pi_v<float>;
    for (int32_t i = 1; i <= npts; ++i) {
      const float t = Arr.TXV(i, p);
      float s = 0.0f;
      if (ixunit == 0) {
        if (pat.Lambda1 == 0.0f) continue;
        // Half the zero-corrected angle in radians gives s = 2 sin(theta) / lambda: 60 degrees at
        // a wavelength of 1.5 gives 2 * 0.5 / 1.5 = 0.667.
        s = 2.0f * std::sin((t - zero) * pi / 360.0f) / pat.Lambda1;
      } else {
        if (t == 0.0f) continue;
        s = pat.Dtt1_Eff / t;
      }
      // Codes 2 and 3 compare in 1/d and 2pi/d, so s = 0.667 becomes Q = 4.19; with other codes
      // the abscissa is used as it stands.
      const float x = code == 2 ? s : code == 3 ? 2.0f * pi * s : t;
      // There is no extrapolation, and the bisection relies on x lying within the table.
      if (x < X.front() || x > X.back()) continue;
      // The interval of x by bisection: X(k) <= x <= X(k+1).
      std::size_t lo = 0, hi = X.size() - 1;
      // X[lo] <= x <= X[hi] holds throughout. For abscissae 10, 20, 30, 40, 50 and x = 35, lo
      // becomes 2, then hi becomes 3, and the loop ends.
      while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (X[mid] <= x ? lo : hi) = mid;
      }
      c[static_cast<std::size_t>(i - 1)] = V[lo] + (x - X[lo]) * (V[hi] - V[lo]) / (X[hi] - X[lo]);
    }
  }
  const bool ratio_file = Open_Replace(Ratio_Unit, "test_var2.xy");
  for (int32_t i = 1; i <= npts; ++i) {
    const float ci = c[static_cast<std::size_t>(i - 1)];
    if (!(ci > 0.0f) || !ratio_file) continue;
    const float fc = fact * ci;
    (void)records::Write_Formatted(
        Ratio_Unit, "(3f20.5)", {Arr.VAR(i, p) - fc, Arr.TXV(i, p), fc != 0.0f ? Arr.VAR(i, p) / fc : 0.0f});
  }
  if (ratio_file) (void)records::Close(Ratio_Unit);
  const bool detail_file = Open_Replace(Detail_Unit, "test_var.xy");
  for (int32_t i = 1; i <= npts; ++i) {
    const float ci = c[static_cast<std::size_t>(i - 1)];
    // A correction of 3.0e7 halves the variance. The divisor is at least 1, so a variance is never
    // enlarged here.
    const float v = Arr.VAR(i, p) / (1.0f + std::abs(ci) / 3.0e7f);
    if (detail_file)
      (void)records::Write_Formatted(Detail_Unit, "(4f20.5)", {Arr.TXV(i, p), Arr.VAR(i, p), ci, v});
    // The old value is written to the detail file first, as this assignment destroys it.
    Arr.VAR(i, p) = v;
  }
  if (detail_file) (void)records::Close(Detail_Unit);
}

}  // namespace qd::profile_data
