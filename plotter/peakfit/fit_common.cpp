// The steps the two embedded fits share.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/internal.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "vdl/common/text.hpp"
#include "vdl/least_squares/listing.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/messages/gui/messages_gui.hpp"
#include "vdl/strings/numbers.hpp"

namespace plotter::peakfit::detail {

namespace {

namespace en = plotter::engine;
namespace ls = vdl::least_squares;
using records::Formatted_Text;

// Carries a peak fit from the profile to its results. Take_Points fills the shared Arrays(),
// Minimise drives LM_Der through Residuals, and Run_Least_Squares joins these steps and finishes
// the listing. The output helpers then read the refined parameters from State() and the curve from
// Arrays(), so they belong after a fit and before the next one overwrites both. State() is the
// least-squares state, en::State() the plot's. Parameter indices count from 0, but first means the
// start of the background in some helpers and the start of the peaks in others.
void Print(const std::string& t) { vdl::messages::gui::Print_Screen_Line_Gui(t); }

}  // namespace

// Entry q of the result is the profile index of fit point q, the pairing Show_Fit relies on to put
// the curve back. The arrays are replaced whole, so nothing of an earlier fit remains, the count
// of skipped points included.
std::vector<std::size_t> Take_Points(const profiles::Plot_Profile& profile) {
  const en::Profile_Fit_State& f = en::State().fit;
  Fit_Arrays& a = Arrays();
  a = Fit_Arrays{};
  // The shortest of the three lengths rules, and a negative n_points counts as 0.
  const std::size_t n = std::min(
      {static_cast<std::size_t>(std::max(profile.n_points, 0)), profile.x.size(), profile.y.size()});
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = profile.x[i];
    // Both limits are exclusive. The negated test also drops an x that is not a number.
    if (!(f.line1.x < x && x < f.line2.x)) continue;
    // The profile's sigma holds variances, not deviations: 25 becomes a sigma of 5 and a weight of
    // 0.04. Without variances a count of 100 gives sigma 10 and weight 0.01.
    const float var = i < profile.sigma.size() && profile.alloc_sigma ? profile.sigma[i] : profile.y[i];
    if (!(var > 0)) {
      // Counts only points inside the range; those outside it are passed over without a mark.
      ++a.skipped;
      continue;
    }
    taken.push_back(i);
    a.x.push_back(x);
    a.y.push_back(profile.y[i]);
    a.sigma.push_back(std::sqrt(var));
    a.weight.push_back(1 / var);
  }
  a.ycalc.assign(a.x.size(), 0.0f);
  a.background.assign(a.x.size(), 0.0f);
  return taken;
}

// Request 1 fills fvec with the weighted residuals, request 2 fills fjac with their derivatives;
// any other request changes neither.
void Residuals(Model model, float& best, std::int32_t m, std::int32_t n, std::span<const float> free,
               std::span<float> fvec, ls::Matrix<float>& fjac, std::int32_t request) {
  // A working copy of the parameter list (values and codes; the names are
  // not needed here).
  static ls::LSQ_State st;
  st.param_count = State().param_count;
  st.values = State().values;
  st.codes = State().codes;
  // Maps free parameter q to its place in the full list. Codes {0, 3, 0, 5} give {1, 3}, so
  // free[0] goes to values[1] and free[1] to values[3]. A code is only tested for being non-zero.
  std::vector<std::size_t> coded;
  for (std::size_t k = 0; k < static_cast<std::size_t>(st.param_count); ++k)
    if (st.codes[k] != 0) coded.push_back(k);
  for (std::size_t q = 0; q < coded.size() && q < free.size(); ++q) st.values[coded[q]] = free[q];
  Fit_Arrays& a = Arrays();
  ls::LSQ_Conditions& c = Conditions();
  if (request == 1) {
    double sum = 0;
    for (std::int32_t i = 0; i < m; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // The model counts points from 1. Its result goes straight into the shared array, where the
      // listing and Show_Fit find the curve.
      model(i + 1, a.x[k], a.ycalc[k], st, false);
      fvec[k] = (a.y[k] - a.ycalc[k]) / a.sigma[k];
      sum += static_cast<double>(fvec[k]) * fvec[k];
    }
    // The divisor is kept at 1 or more, so a fit with as many points as parameters does not divide
    // by zero. A sum of 50 over 30 points and 5 parameters gives 2.
    const auto chi2 = static_cast<float>(sum / std::max(1, m - n));
    // Trial steps that raise Chi2 are neither printed nor counted, so model_calls numbers the
    // steps that did not worsen the fit, not all evaluations.
    if (chi2 <= best) {
      ++c.model_calls;
      Print(vdl::Trimmed(
          Formatted_Text("(A,I6,A,F16.6)", {" => Iteration number: ", c.model_calls, "  Chi2=", chi2}),
          vdl::Trim::Trailing));
      best = chi2;
    }
  } else if (request == 2) {
    for (std::int32_t i = 0; i < m; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // A scratch value, so the derivative pass leaves the stored curve alone.
      float y = 0;
      model(i + 1, a.x[k], y, st, true);
      // The minus sign comes from the residual being observed less calculated: a derivative of 2
      // with sigma 4 enters as -0.5.
      for (std::size_t q = 0; q < coded.size() && q < static_cast<std::size_t>(n); ++q)
        fjac(i, static_cast<std::int32_t>(q)) = -st.derivatives[coded[q]] / a.sigma[k];
    }
    ++c.jacobian_calls;
  }
}

float Minimise(Model model, float& best, std::string& message) {
  ls::LSQ_Conditions& c = Conditions();
  const auto m = static_cast<std::int32_t>(Arrays().x.size());
  const auto user = [model, &best](std::int32_t mm, std::int32_t n, std::span<const float> x,
                                   std::span<float> fvec, ls::Matrix<float>& fjac, std::int32_t& request) {
    Residuals(model, best, mm, n, x, fvec, fjac, request);
  };
  float chi2 = 0;
  ls::LM_Der(user, m, c, State(), chi2, true, message);
  if (c.converged) return chi2;
  // The high start value lets the question be asked after the first failed run. Later rounds go on
  // only while Chi2 still moves: with a tolerance of 0.01, 5.000 followed by 4.995 ends the loop
  // without asking again.
  for (float previous = 1.0e8f; std::abs(previous - chi2) > c.tolerance;) {
    // Must be saved before the next LM_Der call, which overwrites chi2.
    previous = chi2;
    vdl::messages::gui::Question_Message_Gui("Convergence not reached!. Do you want continue?");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) break;
    ls::LM_Der(user, m, c, State(), chi2, true, message);
    if (c.converged) break;
  }
  return chi2;
}

void Show_Outcome(const std::string& message, float chi2) {
  // Only the message box follows the configured system's line ending; the standard output gets a
  // plain newline.
  const std::string eol = en::Config().os_tag == "WIND" ? "\r\n" : "\n";
  const std::string text = vdl::Trimmed(message, vdl::Trim::Trailing);
  vdl::messages::gui::Info_Message_Gui(text + eol + Formatted_Text("(A,F15.5)", {" => Final   Chi2:", chi2}));
  // The initial Chi2 on one line, how the fit ended on the next.
  const std::size_t end = text.find("Conv");
  // When the message has no "Conv", the first line carries all of it and the second is left with
  // the arrow alone.
  std::cout << " => " << vdl::Trimmed(text.substr(0, end), vdl::Trim::Both) << "\n => "
            << (end == std::string::npos ? "" : vdl::Trimmed(text.substr(end), vdl::Trim::Trailing)) << "\n";
}

bool Run_Least_Squares(const profiles::Plot_Profile& profile, int unit, Model model, float& best,
                       void (*final_lines)(), std::vector<std::size_t>& taken, float& chi2) {
  taken = Take_Points(profile);
  // A reference, so after the minimisation it shows the calculated curve that the listing needs.
  const Fit_Arrays& a = Arrays();
  ls::LSQ_Conditions& c = Conditions();
  const auto m = static_cast<std::int32_t>(a.x.size());
  records::Write_Record(
      unit, Formatted_Text("(A,I8,A,I6)",
                           {" => Points fitted:", m, "   left out (variance not positive):", a.skipped}));
  // At least one point is needed even when nothing is refined. Five points for five parameters
  // pass.
  if (m < std::max(c.free_params, 1)) {
    const std::string why = " Too few points to fit: " + std::to_string(m) + " points for " +
                            std::to_string(c.free_params) + " refined parameters";
    records::Write_Record(unit, why);
    // The unit is closed on this path as on the successful one, so the caller must not write to it
    // afterwards.
    records::Close(unit);
    vdl::messages::gui::Error_Message_Gui(why);
    return false;
  }
  std::string message;
  chi2 = Minimise(model, best, message);
  Show_Outcome(message, chi2);
  // Has to follow the minimisation, since the lines it prints are the refined values.
  final_lines();
  const std::string final_line = Formatted_Text("(A,F15.5)", {" => Final   Chi2:", chi2});
  std::cout << final_line << "\n";
  records::Write_Record(unit, final_line);
  ls::Write_LSQ_Output_Fit(chi2, 0.0f, m, a.x, a.y, a.ycalc, a.weight, unit, c, State());
  records::Close(unit);
  return true;
}

bool Said_Written(const std::string& file, bool written, const std::string& reason) {
  if (!written) engine::Say_Unwritten(file, reason);
  return written;
}

bool Write_Obs_Calc(const std::string& name, const profiles::Plot_Profile& profile, int curves) {
  const profiles::Plot_Profile_List& list = profiles::List();
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(profile.n_points, 0)), profile.y.size(),
                                  profile.x.size(), profile.y_calc.size()});
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<records::Item> items = {profile.x[i], profile.y[i], profile.y_calc[i]};
    // Profile 1 is skipped, so curves = 3 adds profiles 2, 3 and 4. A curve shorter than the table
    // is filled with 0 to keep the columns in place.
    for (int k = 2; k <= curves + 1 && k <= profiles::Max_Profiles; ++k) {
      const std::vector<float>& y = list.profiles[static_cast<std::size_t>(k)].y;
      items.emplace_back(i < y.size() ? y[i] : 0.0f);
    }
    lines.push_back(Formatted_Text("(F12.4,17F12.2)", items));
  }
  return engine::Write_Said("file " + name, name, lines);
}

bool Write_Peak_Intensities(const std::string& name, const std::string& title, int npk, int first,
                            int stride) {
  const ls::LSQ_State& st = State();
  std::vector<std::string> lines = {"! " + std::string(vdl::Used(title)),
                                    "!    Position       Sigma        Intensity         Sigma"};
  for (int k = 0; k < npk; ++k) {
    // The position is parameter j and the intensity j + 1: with first 10 and stride 4, the third
    // peak reads 18 and 19. The intensities are written unscaled, unlike those of
    // Print_Peak_Block.
    const auto j = static_cast<std::size_t>(first + stride * k);
    if (j + 1 >= st.values.size() || j + 1 >= st.sigmas.size()) break;
    lines.push_back(
        Formatted_Text("(2F12.5,2F16.3)", {st.values[j], st.sigmas[j], st.values[j + 1], st.sigmas[j + 1]}));
  }
  return engine::Write_Said("integrated-intensity file " + name, name, lines);
}

float Show_Fit(profiles::Plot_Profile& profile, const std::vector<std::size_t>& taken, int npk, int first,
               int stride) {
  en::Plot_State& s = en::State();
  const Fit_Arrays& a = Arrays();
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(profile.n_points, 0)), profile.y.size());
  // Starting from the observed counts makes the difference curve zero outside the fitted range.
  profile.y_calc.assign(profile.y.begin(), profile.y.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t q = 0; q < taken.size(); ++q) profile.y_calc[taken[q]] = a.ycalc[q];
  profile.alloc_ycalc = true;
  float ymin = 1e30f, ymax = -1e30f;
  for (std::size_t q = 0; q < a.x.size(); ++q) {
    ymin = std::min({ymin, a.y[q], a.ycalc[q]});
    ymax = std::max({ymax, a.y[q], a.ycalc[q]});
  }
  // Lays out the plot from the height of the data. For counts from 100 to 1100, d is 1000, the
  // lower limit -200, the tick zone 140, the difference offset -40 and the tick step 5; the ticks
  // run from 90 down to 55 and the returned upper limit is 1150.
  const float d = ymax - ymin;
  s.plot_ymin = ymin - 0.3f * d;
  s.tick_zone = 0.14f * d;
  s.diff_offset = ymin - 0.14f * d;
  s.tick_step = s.tick_zone / 28;
  s.nphases = 1;
  s.tick_top[0] = s.tick_zone - 10 * s.tick_step;
  s.tick_bottom[0] = s.tick_zone - 17 * s.tick_step;
  s.show_calc = s.show_diff = s.show_refl = true;
  s.prf_mode = true;
  profiles::Plot_Profile_List& list = profiles::List();
  list.profile_prf_active = 1;
  profiles::Plot_Profile_File& file = list.files[1];
  file.nphases = 1;
  file.nrefl = npk;
  file.refl_phase.assign(static_cast<std::size_t>(npk), 1);
  file.refl_code.assign(static_cast<std::size_t>(npk), 0);
  file.refl_kvec.assign(static_cast<std::size_t>(npk), 0);
  // Positions and labels are appended below, so without clearing them a second fit would add to
  // the first one's.
  file.refl_pos.clear();
  file.refl_label.clear();
  for (int k = 0; k < npk; ++k) {
    file.refl_pos.push_back(State().values[static_cast<std::size_t>(first + stride * k)]);
    file.refl_label.push_back(Formatted_Text("(A,I4)", {"Peak #", k + 1}));
  }
  return ymax + 0.05f * d;
}

int Peaks_In_Use() {
  const en::Profile_Fit_State& f = en::State().fit;
  int npk = 0;
  for (int k = 0; k < std::min(f.npeaks, en::Max_Fit_Peaks); ++k)
    npk += f.peaks[static_cast<std::size_t>(k)].in_use > 0 ? 1 : 0;
  return npk;
}

// Here first is the start of the background heights; the peaks follow directly after nbac of them.
void Write_Back(int first, int per_peak) {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  const std::vector<float>& v = State().values;
  for (int i = 0; i < f.nbac && static_cast<std::size_t>(i) < s.background_points.size(); ++i)
    s.background_points[static_cast<std::size_t>(i)].y = v[static_cast<std::size_t>(first + i)];
  if (f.nbac > 0) {
    // The two range lines take the heights of the first and last background points, so their ends
    // meet the refined background.
    f.line1.y = v[static_cast<std::size_t>(first)];
    f.line2.y = v[static_cast<std::size_t>(first + f.nbac - 1)];
  }
  int k = 0;
  for (int r = 0; r < std::min(f.npeaks, en::Max_Fit_Peaks); ++r) {
    en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r)];
    if (p.in_use <= 0) continue;
    // k advances only for peaks in use, as their parameters are stored without gaps. With first 6,
    // nbac 2, per_peak 4 and rows 0 and 2 in use, row 2 reads from 6 + 2 + 4 = 12.
    const auto j = static_cast<std::size_t>(first + f.nbac + per_peak * k++);
    p.position = v[j], p.height = v[j + 1], p.shf_width = v[j + 2];
    if (per_peak == 6) p.half_width = en::Point{v[j + 3], v[j + 4]};
    // The eta shift is the last parameter of a peak: j + 3 for four parameters, j + 5 for six.
    p.shf_eta = v[j + static_cast<std::size_t>(per_peak) - 1];
  }
}

void Listing_Banner(int unit, const std::string& program, const std::string& title) {
  for (const std::string& t :
       {std::string(" "), std::string(" "), std::string("            ------------------------------------ "),
        "     --- PROGRAM: " + program + " (Embedded in Spectrel-2006 ---",
        std::string("                (version 5.0 November - 2015) "),
        std::string("            ------------------------------------ "), std::string(""),
        " => TITLE: " + vdl::Padded(title, 180), std::string("")})
    records::Write_Record(unit, t);
}

float Broken_Line(float x, int nbac, std::size_t first, const std::vector<float>& v, std::size_t& lo,
                  float& t) {
  const std::vector<en::Point>& b = en::State().background_points;
  const int nb = std::min<int>(nbac, static_cast<int>(b.size()));
  lo = first, t = 0;
  if (nb < 1) return 0;
  // A single point gives a constant background, with t left at 0.
  if (nb == 1) return v[first];
  bool found = false;
  for (int k = 0; k + 1 < nb && !found; ++k) {
    const float b0 = b[static_cast<std::size_t>(k)].x, b1 = b[static_cast<std::size_t>(k + 1)].x;
    // The points must be in ascending x. Both ends count, so an x on an inner point belongs to the
    // segment on its left, with t = 1.
    if (b0 <= x && x <= b1) {
      // With points at 10 and 20, x = 12.5 gives t = 0.25, and heights 40 and 80 give 50. Two
      // points at the same x would divide by zero, hence the 0.
      t = b1 > b0 ? (x - b0) / (b1 - b0) : 0.0f;
      lo = first + static_cast<std::size_t>(k);
      found = true;
    }
  }
  if (!found) {
    const float span = b[static_cast<std::size_t>(nb - 1)].x - b[0].x;
    // For points at 10, 20 and 30, x = 35 gives t = 1.25 on the first two heights.
    t = span > 0 ? (x - b[0].x) / span : 0.0f;
  }
  return v[lo] + t * (v[lo + 1] - v[lo]);
}

std::string Value_Sigma(std::size_t k, float scale, std::size_t width) {
  // Value and deviation take the same scale, which keeps their ratio.
  const std::string t = vdl::Trimmed(
      vdl::strings::Format_Value_Sigma(State().values[k] * scale, State().sigmas[k] * scale,
                                       width > 0 ? width : 20),
      vdl::Trim::Both);
  // A text longer than width is returned uncut, so a column may shift but no digit is lost.
  return width > t.size() ? std::string(width - t.size(), ' ') + t : t;
}

void Print_Final_Head() {
  Options().fit_done = true;
  for (const char* t :
       {"  ----------------------------------------", "  Final parameters and Standard Deviations",
        "  ----------------------------------------", "  ", "  Global Profile Parameters:  "})
    Print(t);
}

void Print_Background_Block(int first) {
  const en::Profile_Fit_State& f = en::State().fit;
  const std::vector<en::Point>& b = en::State().background_points;
  for (int i = 0; i < f.nbac && static_cast<std::size_t>(i) < b.size(); ++i)
    Print(Formatted_Text("(F14.4,A)", {b[static_cast<std::size_t>(i)].x,
                                       "   " + Value_Sigma(static_cast<std::size_t>(first + i))}));
}

void Print_Peak_Block(int first, int per_peak, const char* head) {
  int npk = 0;
  const en::Profile_Fit_State& f = en::State().fit;
  for (int k = 0; k < std::min(f.npeaks, en::Max_Fit_Peaks); ++k)
    npk += f.peaks[static_cast<std::size_t>(k)].in_use > 0;
  // Starting at 10000 means that small intensities are never scaled up.
  float imax = 10000;
  for (int k = 0; k < npk; ++k)
    imax = std::max(imax, State().values[static_cast<std::size_t>(first + 1 + per_peak * k)]);
  float scale = 1;
  if (imax > 10000) {
    // A largest intensity of 50000 gives 0.2, and one of 20000 then prints as 4000. Only the
    // printed text is scaled; State() keeps the refined values.
    scale = 10000 / imax;
    Print(" ");
    Print(Formatted_Text("(A,F12.7)", {"  Scale factor applied to all integrated intensities:", scale}));
    Print(" ");
  }
  Print(" ");
  Print("  Reflection Parameters:");
  Print(head);
  for (int k = 0; k < npk; ++k) {
    std::string line;
    for (int q = 0; q < per_peak; ++q)
      line += Value_Sigma(static_cast<std::size_t>(first + per_peak * k + q), q == 1 ? scale : 1.0f, 18);
    Print(line);
  }
}

}  // namespace plotter::peakfit::detail
