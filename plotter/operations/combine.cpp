// Sums, averages, the efficiency correction, multiply / shift and
// differences of profiles.
#include "plotter/operations/combine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/operations/smoothing.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;
using detail::File;
using detail::Intensity_Range;
using detail::Kind_Is;
using detail::Profile;
using detail::Trail;

// Number of points that may be indexed in y. A negative n_points counts as 0 before the cast,
// since as std::size_t it would become a huge number, and a y shorter than n_points wins: n_points
// 100 with 80 intensities gives 80.
std::size_t Count(const pr::Plot_Profile& p) {
  return std::min(p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0)));
}

// The variance array of a profile as long as its intensities.
std::vector<float>& Variances(pr::Plot_Profile& p) {
  // Grows only, and the added points get variance 0; a longer array is left as it is. Callers can
  // then index the result by any valid index of y.
  if (p.sigma.size() < p.y.size()) p.sigma.resize(p.y.size(), 0.0f);
  return p.sigma;
}

// Whether the abscissae of two profiles are exactly equal point by point
// (a NaN never is).
bool Same_Positions(const pr::Plot_Profile& a, const pr::Plot_Profile& b) {
  // Only the common length is compared, so callers check that the sizes are equal first; otherwise
  // a profile that is a prefix of another would pass.
  for (std::size_t i = 0; i < a.x.size() && i < b.x.size(); ++i)
    if (!(a.x[i] == b.x[i])) return false;
  return true;
}

// Running shift and factor per list position, counted from 1 like the list. Slot 0 is not written
// after construction and keeps the neutral pair 0 and 1.
struct Totals {
  std::array<float, pr::Max_Profiles + 1> shift, factor;
  Totals() {
    shift.fill(0.0f);
    factor.fill(1.0f);
  }
};

// One instance for the whole session, built on first use. The apply button of
// Multiply_Shift_Profiles is its only writer.
Totals& T() {
  static Totals t;
  return t;
}

// Writes the totals of every list position as the efficiency file's
// layout, through a temporary renamed over it; a total not finite, or a
// file that cannot be written, is said in a box and the session ends 1.
void Save_Totals() {
  std::vector<std::string> lines;
  std::string refusal;
  for (int i = 1; i <= pr::List().nperfiles; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The factor is written as its reciprocal because the correction divides by the efficiency: a
    // total factor of 4 is stored as 0.25, and dividing by 0.25 multiplies by 4 again.
    if (!records::Add_Readable_Lines("(i5,2f14.5)", {i, T().shift[k], 1.0f / T().factor[k]},
                                     "the totals of profile " + std::to_string(i), lines, refusal)) {
      detail::Error_Box("The efficiency file is not written: " + refusal);
      en::State().unwritten = true;
      return;
    }
  }
  (void)en::Write_Said(std::string("efficiency file ") + Efficiency_File, Efficiency_File, lines);
}

// With skip_prf the rows of kind PRF or MONO are left untouched, for clearing as well as for
// ticking; the sum dialog makes those cells read-only.
void Tick_All(int grid, int column, int n, bool on, bool skip_prf) {
  for (int i = 1; i <= n; ++i)
    if (!skip_prf || !Kind_Is(i, {"PRF", "MONO"})) kit::WGridPutCellCheckBox(grid, column, i, on);
}

// Rows come back in ascending order, numbered from 1 like the profile list, so they can be passed
// to Profile and File unchanged.
std::vector<int> Ticked(int grid, int column, int n) {
  std::vector<int> rows;
  for (int i = 1; i <= n; ++i) {
    bool on = false;
    kit::WGridGetCellCheckBox(grid, column, i, on);
    if (on) rows.push_back(i);
  }
  return rows;
}

// The check of a sum or average, and the new profile.
bool Make_Sum(const std::vector<int>& s, bool average, std::string& message) {
  if (s.empty()) {
    message = "ERROR: No profile selected to make sum/average";
    return false;
  }
  if (s.size() == 1) {
    message = "ERROR: Only one profile selected to make sum/average";
    return false;
  }
  // The first ticked profile is the reference: the others must match it in size and then in every
  // abscissa. All checks come before the copy, so a refused selection adds nothing to the list.
  const pr::Plot_Profile& first = Profile(s[0]);
  for (std::size_t j = 1; j < s.size(); ++j)
    if (Profile(s[j]).x.size() != first.x.size()) {
      message = "ERROR: The X step size of selected profiles are not equal";
      return false;
    }
  for (std::size_t j = 1; j < s.size(); ++j)
    if (!Same_Positions(first, Profile(s[j]))) {
      message = "ERROR: The points of selected profiles are at different positions ";
      return false;
    }
  // The sum is built in a copy of the first profile, which is why the loops below start at j = 1;
  // the sources stay unchanged. A result of 0 means no profile was added.
  const int n = detail::Append_Copy(s[0], message);
  if (n == 0) return false;
  pr::Plot_Profile& p = Profile(n);
  std::vector<float>& v = Variances(p);
  for (std::size_t j = 1; j < s.size(); ++j) {
    const pr::Plot_Profile& q = Profile(s[j]);
    for (std::size_t i = 0; i < p.y.size() && i < q.y.size(); ++i) {
      p.y[i] += q.y[i];
      // The sigma array holds variances, not standard deviations, so they add directly. A source
      // with too few of them contributes 0 for the rest.
      v[i] += i < q.sigma.size() ? q.sigma[i] : 0.0f;
    }
  }
  if (average) {
    const auto k = static_cast<float>(s.size());
    for (float& y : p.y) y /= k;
    // Dividing by k scales a variance by k squared. Two points 10 and 14 with variances 10 and 14
    // sum to 24 with variance 24; their average is 12 with variance 24 / 4 = 6.
    for (float& w : v) w /= k * k;
  }
  // Runs after the division, so that the range is taken from the final intensities.
  Intensity_Range(p);
  File(n).kind = average ? "AVER      " : "SUMM      ";
  p.title = average ? "Average of profiles " : "Summation of profiles ";
  File(n).file_name = average ? "<Average>" : "<summation>";
  return true;
}

}  // namespace

// A position outside the table is clamped, not refused: zero and negative ones read the neutral
// slot 0, and those above Max_Profiles read the last slot.
float Shift_Total(int i) { return T().shift[static_cast<std::size_t>(std::clamp(i, 0, pr::Max_Profiles))]; }
float Factor_Total(int i) { return T().factor[static_cast<std::size_t>(std::clamp(i, 0, pr::Max_Profiles))]; }

bool Sum_Average_Profiles(bool average, std::string& message) {
  const int n = pr::List().nperfiles;
  kit::WDialogLoad(en::Dialog_Sum_Average);
  kit::WDialogPutString(1338, average ? "Average of profiles" : "Sum of profiles");
  kit::WGridRows(en::Sum_Grid, n);
  for (int i = 1; i <= n; ++i) {
    kit::WGridLabelRow(en::Sum_Grid, i, detail::Row_Label(i));
    kit::WGridPutCellString(en::Sum_Grid, 1, i, Trail(File(i).file_name));
    kit::WGridPutCellString(en::Sum_Grid, 2, i, Trail(File(i).kind));
    kit::WGridPutCellInteger(en::Sum_Grid, 3, i, static_cast<int>(Profile(i).x.size()));
    kit::WGridPutCellCheckBox(en::Sum_Grid, 4, i, false);
    if (Kind_Is(i, {"PRF", "MONO"})) kit::WGridStateCell(en::Sum_Grid, 4, i, kit::Field_Read_Only);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Set before the loop, so that leaving the dialog without pressing button 1 reports a
  // cancellation.
  message = "Cancelled";
  bool done = false;
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == 1332 || m.value1 == 1333) {
      Tick_All(en::Sum_Grid, 4, n, m.value1 == 1332, true);
      continue;
    }
    if (m.value1 != 1) continue;
    // There is one attempt per opening: a refused selection also closes the dialog, and the reason
    // goes back in message.
    done = Make_Sum(Ticked(en::Sum_Grid, 4, n), average, message);
    if (done) message.clear();
    break;
  }
  kit::WDialogUnload(en::Dialog_Sum_Average);
  return done;
}

// Fills the table by the point number written in each record, not by line order. Points without a
// record keep shift 0 and efficiency 1, which change nothing, and a repeated point keeps its last
// record.
bool Read_Efficiency_File(std::span<const std::string> lines, const std::string& name, std::size_t n,
                          Efficiency_Table& table, std::string& message) {
  table.shift.assign(n, 0.0f);
  table.eff.assign(n, 1.0f);
  constexpr std::string_view What = "the point, shift and efficiency";
  const auto read = [](const std::string& line, std::int32_t& i, float& s, float& e) {
    return vdl::strings::Read_Line_Values(line, {i, s, e});
  };
  const auto reads = [&](const std::string& line) {
    std::int32_t i = 0;
    float s = 0, e = 0;
    return read(line, i, s, e).status == records::Ok;
  };
  // At most n lines are looked at, one per point of the longest profile; anything after them is
  // ignored.
  const std::span<const std::string> records_read = lines.first(std::min(n, lines.size()));
  const auto refuse = [&](std::size_t r, std::size_t at, const std::string& what) {
    message = vdl::strings::Joined_Lines(
        vdl::strings::Field_Message(name, static_cast<std::int32_t>(r + 1), lines[r], at, what));
    return false;
  };
  for (std::size_t r = 0; r < records_read.size(); ++r) {
    const std::string& line = lines[r];
    std::int32_t i = 0;
    float s = 0, e = 0;
    // The table ends at a blank line or at closing text after its last
    // record; a record written wrongly (a value that is no number, a
    // decimal comma, a value too many), or a line that does not read with
    // records after it, is refused with its line and field.
    const vdl::strings::Values_Read v = read(line, i, s, e);
    if (v.status == records::Ok && v.extra != 0 && vdl::strings::Decimal_Comma_Word(line) == 0)
      return refuse(r, v.extra, vdl::strings::Too_Many_Values(What, 3));
    if (v.status != records::Ok || vdl::strings::Decimal_Comma_Word(line) > 0) {
      // An empty refusal means that the table has ended here, which is a normal finish; the
      // records read so far are kept.
      message = vdl::strings::List_Line_Refusal(name, records_read, r, &v, What, reads);
      if (message.empty()) break;
      return false;
    }
    // The bound protects the writes below. The position reported is the column of the first field
    // counted from 1: with n = 5, a line "  7 0 1" is refused at column 3.
    if (i < 1 || static_cast<std::size_t>(i) > n)
      return refuse(r, line.find_first_not_of(" \t") + 1,
                    "point " + std::to_string(i) + " is outside 1 ... " + std::to_string(n));
    table.shift[static_cast<std::size_t>(i - 1)] = s;
    table.eff[static_cast<std::size_t>(i - 1)] = e;
  }
  // An efficiency that is negative, zero or below 0.0001 becomes 1, so the later division cannot
  // blow up. The negated test also catches NaN, which compares false with everything.
  for (float& e : table.eff)
    if (!(e >= 1.0e-4f)) e = 1.0f;
  message.clear();
  return true;
}

bool Apply_Efficiency_Correction(std::string& message) {
  pr::Plot_Profile_List& list = pr::List();
  std::size_t n = 0;
  // The table is sized for the longest profile, so every index below Count(p) in the correction
  // loop is valid in shift and eff.
  for (int i = 1; i <= list.nperfiles; ++i) n = std::max(n, Count(Profile(i)));
  if (n == 0) {
    message = "ERROR zero points in profiles!";
    return false;
  }
  std::string name;
  kit::WSelectFile("Input Efficiency File |*.eff;*.xy|", kit::Load_Dialog, name, "Select Eff files to open");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trail(name).empty()) {
    message = "Cancelled";
    return false;
  }
  name = Trail(name);
  // Read whole through the records: a read the system fails is no end of
  // the file.
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(name, lines); !why.empty()) {
    message = "ERROR opening the file " + name + ": " + why;
    return false;
  }
  Efficiency_Table table;
  // The whole file is read and checked before any profile is touched; a refused file leaves them
  // all as they were.
  if (!Read_Efficiency_File(lines, name, n, table, message)) return false;
  const std::vector<float>&shift = table.shift, &eff = table.eff;
  for (int k = 1; k <= list.nperfiles; ++k) {
    pr::Plot_Profile& p = Profile(k);
    std::vector<float>& v = Variances(p);
    for (std::size_t i = 0; i < Count(p); ++i) {
      if (i < p.x.size()) p.x[i] += shift[i];
      p.y[i] /= eff[i];
      // The variance is divided by the efficiency squared: 100 counts with variance 100 at
      // efficiency 0.5 become 200 with variance 400.
      v[i] /= eff[i] * eff[i];
    }
    pr::Abscissa_Range(p);
  }
  message.clear();
  return true;
}

namespace {

// A number field of the dialog, or false with its refusal shown.
bool Read_Number(int field, float& value) {
  // Clears any earlier refusal first, so that the one asked for below belongs to this field.
  kit::WClearError();
  kit::WDialogGetReal(field, value);
  const std::string refused = kit::WInfoNumberRefusal();
  if (refused.empty()) return true;
  detail::Error_Box(refused);
  return false;
}

}  // namespace

// Works in place while the dialog is open, and the apply button may be pressed repeatedly, each
// press acting on the result of the last. Every path returns false, so the return value does not
// tell whether anything was applied.
bool Multiply_Shift_Profiles(std::string& message) {
  const int n = pr::List().nperfiles;
  kit::WDialogLoad(en::Dialog_Multiply_Shift);
  kit::WGridRows(en::Multiply_Grid, n);
  for (int i = 1; i <= n; ++i) {
    kit::WGridLabelRow(en::Multiply_Grid, i, detail::Row_Label(i));
    kit::WGridPutCellString(en::Multiply_Grid, 1, i, Trail(File(i).file_name));
    kit::WGridPutCellCheckBox(en::Multiply_Grid, 2, i, false);
    kit::WGridPutCellReal(en::Multiply_Grid, 3, i, 0.0);
    kit::WGridPutCellReal(en::Multiply_Grid, 4, i, 1.0);
  }
  kit::WDialogPutReal(1530, 0.0, "(f10.4)");
  kit::WDialogPutReal(1531, 1.0, "(f10.4)");
  kit::WDialogPutReal(1666, 0.0, "(f10.4)");
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  message = "Cancelled";
  kit::Message m;
  while (detail::Next_Message(1533, m)) {
    if (m.type != kit::Push_Button) continue;
    float value = 0;
    switch (m.value1) {
      case 1332:
      case 1333: Tick_All(en::Multiply_Grid, 2, n, m.value1 == 1332, false); break;
      case 1528:
        if (!Read_Number(1530, value)) break;
        // Fills the column for all rows, ticked or not; this changes only the grid, and the
        // profiles change on button 1532.
        for (int i = 1; i <= n; ++i) kit::WGridPutCellReal(en::Multiply_Grid, 3, i, value);
        break;
      case 1529:
        if (!Read_Number(1531, value)) break;
        for (int i = 1; i <= n; ++i) kit::WGridPutCellReal(en::Multiply_Grid, 4, i, value);
        break;
      case 1665:
        // A profile whose maximum is zero keeps the factor 1.
        if (!Read_Number(1666, value)) break;
        for (int i = 1; i <= n; ++i) {
          const float top = Profile(i).y_max;
          // Scales the maximum to the value typed: 1000 with a maximum of 250 gives the factor 4.
          kit::WGridPutCellReal(en::Multiply_Grid, 4, i, top != 0.0f ? value / top : 1.0f);
        }
        break;
      case 1534: Save_Totals(); break;
      case 1532: {
        const std::vector<int> rows = Ticked(en::Multiply_Grid, 2, n);
        if (rows.empty()) {
          message = "ERROR: No profile selected to multiply";
          kit::WDialogUnload(en::Dialog_Multiply_Shift);
          return false;
        }
        // Every shift and factor of the rows ticked reads before one is applied.
        std::vector<std::pair<float, float>> taken;
        // The error is cleared once before the loop and asked for once after it, so a single bad
        // cell in any ticked row stops the whole batch and the dialog stays open.
        kit::WClearError();
        for (const int r : rows) {
          float s = 0, f = 1;
          kit::WGridGetCellReal(en::Multiply_Grid, 3, r, s);
          kit::WGridGetCellReal(en::Multiply_Grid, 4, r, f);
          taken.emplace_back(s, f);
        }
        if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
          detail::Error_Box(refused);
          break;
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
          const int r = rows[k];
          const auto [s, f] = taken[k];
          pr::Plot_Profile& p = Profile(r);
          pr::Shift_Abscissae(p, File(r), s);
          for (float& y : p.y) y *= f;
          for (float& v : p.sigma) v *= f * f;
          p.y_min *= f, p.y_max *= f;
          // Shifts add and factors multiply over repeated presses: factors 2 and then 3 leave a
          // total of 6.
          T().shift[static_cast<std::size_t>(r)] += s;
          T().factor[static_cast<std::size_t>(r)] *= f;
        }
        en::Plot_Refresh();
        break;
      }
      default: break;
    }
  }
  kit::WDialogUnload(en::Dialog_Multiply_Shift);
  return false;
}

bool Subtract_Profiles(std::string& message) {
  const int n = pr::List().nperfiles;
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) {
    std::string item = records::Formatted_Text("(i5)", {i}) + ". " + Trail(File(i).file_name);
    // Cut or padded to 20 characters; the number and ". " take 7 of them, which leaves 13 for the
    // file name.
    item.resize(20, ' ');
    items.push_back(item);
  }
  kit::WDialogLoad(en::Dialog_Difference);
  for (const int list : {1226, 1227}) {
    kit::WDialogPutOptions(list, items);
    kit::WDialogPutOption(list, 1);
  }
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int a = 0, b = 0;
  const bool cancelled = kit::WInfoDialog(kit::Exit_Button) == 2;
  // Both choices are read before the dialog is unloaded, even after a cancel. With an empty list
  // no choice can pass the range check below, so that also ends as cancelled.
  kit::WDialogGetMenu(1226, a);
  kit::WDialogGetMenu(1227, b);
  kit::WDialogUnload(en::Dialog_Difference);
  if (cancelled || a < 1 || b < 1 || a > n || b > n) {
    message = "Cancelled";
    return false;
  }
  if (Kind_Is(a, {"PRF", "MONO"}) || Kind_Is(b, {"PRF", "MONO"})) {
    message = "Difference operation in PRF file is not permitted";
    return false;
  }
  if (Profile(a).x.size() != Profile(b).x.size()) {
    message = "Size of selected profiles must be the same";
    return false;
  }
  if (!Same_Positions(Profile(a), Profile(b))) {
    message = "X arrays of each profiles are diferents";
    return false;
  }
  const int d = detail::Append_Copy(a, message);
  if (d == 0) return false;
  pr::Plot_Profile& p = Profile(d);
  const pr::Plot_Profile& q = Profile(b);
  std::vector<float>& v = Variances(p);
  for (std::size_t i = 0; i < p.y.size(); ++i) {
    p.y[i] -= i < q.y.size() ? q.y[i] : 0.0f;
    // Variances add in a difference too: 100 minus 60, with variances 100 and 60, gives 40 with
    // variance 160.
    v[i] += i < q.sigma.size() ? q.sigma[i] : 0.0f;
  }
  Intensity_Range(p);
  File(d).kind = "DIFF      ";
  p.title = ("Difference of profiles: " + Trail(File(a).file_name) + " - " + Trail(File(b).file_name))
                .substr(0, 180);
  File(d).file_name = "<difference>";
  message.clear();
  return true;
}

}  // namespace plotter::operations
