// Nevrix, the time-of-flight peak fit.
#include "plotter/peakfit/nevrix.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/internal.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "plotter/peakfit/pik.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/gui/messages_gui.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;
namespace ls = vdl::least_squares;
using records::Formatted_Text;

// s2 is the peak's Gaussian variance before its own shift. f4, f2 and f0 are the factors of Sig-2,
// Sig-1 and Sig-0 in it; they are filled only when point 1 is evaluated with derivatives, so a
// pass that wants derivatives must ask for them from point 1 on.
struct Peak_Work {
  float s2 = 0, intensity = 0, f4 = 0, f2 = 0, f0 = 0;
};
struct Model_Work {
  int nbac = 0, npk = 0;
  std::vector<Peak_Work> peaks;
};
// One instance shared by the run and the model: Run_Nevrix sets the counts, and the model refills
// the peaks at point 1 and reads them at the later points.
Model_Work& Work() {
  static Model_Work work;
  return work;
}

// Lives outside the run, so what one fit leaves in it is what the next one starts from.
float best_chi2 = 1.0e30f;
constexpr int Listing_Unit = 98;

void Put(const std::string& line) { records::Write_Record(Listing_Unit, line); }

// Does more than print: it sets param_count and free_params, so it has to run before the least
// squares.
void Listing_Head(const profiles::Plot_Profile& profile, int npk) {
  const en::Profile_Fit_State& f = en::State().fit;
  ls::LSQ_State& st = State();
  for (const char* t :
       {" ", "            ------------------------------------ ", "                  --- PROGRAM: Nevrix ---",
        "                 (version 4.0 June - 2015) ", "            ------------------------------------ ",
        ""})
    Put(t);
  Put(" => TITLE: " + vdl::Padded(profile.title, 180));
  Put("");
  Put(" => TOF range, peaks and cycles read ");
  Put(Formatted_Text("(A,F14.3)", {" => TOF(init)       : ", f.line1.x}));
  Put(Formatted_Text("(A,F14.3)", {" => TOF(fin )       : ", f.line2.x}));
  Put(Formatted_Text("(A,I5)", {" => Number of peaks : ", npk}));
  Put(Formatted_Text("(A,I5)", {" => Number of background points : ", f.nbac}));
  Put(Formatted_Text("(A,I5)", {" => Number of cycles: ", Conditions().max_calls}));
  // The parameters lie as 6 globals, then the background heights, then 6 per peak. With 4
  // background points and 3 peaks that is 6 + 4 + 18 = 28, and the second peak starts at index 6 +
  // 4 + 6 = 16.
  st.param_count = 6 + f.nbac + 6 * npk;
  int free = 0;
  for (int k = 0; k < st.param_count; ++k) free += st.codes[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
  Conditions().free_params = free;
  Put("");
  Put(" => Global parameters          Flag");
  const char* g[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                      " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (std::size_t k = 0; k < 6; ++k)
    Put(Formatted_Text("(A,F14.6,I3)", {g[k], st.values[k], static_cast<std::int32_t>(st.codes[k])}));
  Put("");
  Put(" => Background parameters");
  Put("      Scatt. Variable     Background  Flag");
  const std::vector<en::Point>& b = en::State().background_points;
  for (int i = 0; i < f.nbac; ++i) {
    const auto k = static_cast<std::size_t>(6 + i);
    const float x = static_cast<std::size_t>(i) < b.size() ? b[static_cast<std::size_t>(i)].x : 0.0f;
    Put(Formatted_Text("(2F18.4,I4)", {x, st.values[k], static_cast<std::int32_t>(st.codes[k])}));
  }
  Put("");
  Put("    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  Put("");
  for (int k = 0; k < npk; ++k) {
    const auto j = static_cast<std::size_t>(6 + f.nbac + 6 * k);
    std::vector<records::Item> items;
    for (std::size_t q = 0; q < 6; ++q) items.emplace_back(st.values[j + q]);
    for (std::size_t q = 0; q < 6; ++q) items.emplace_back(static_cast<std::int32_t>(st.codes[j + q]));
    Put(Formatted_Text("(F14.6,F14.2,4F14.6,5X,6I2)", items));
  }
  Put("");
  Put(Formatted_Text("(A,I4)", {" => Total number of refined parameters: ", Conditions().free_params}));
  Put("");
}

// Handed to Run_Least_Squares as the callback that shows the result; its offsets must follow the
// same parameter layout as Listing_Head.
void Write_Nevrix_Final() {
  const auto print = [](const std::string& t) { vdl::messages::gui::Print_Screen_Line_Gui(t); };
  detail::Print_Final_Head();
  const char* labels[6] = {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
                           "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
  for (std::size_t k = 0; k < 6; ++k) print(labels[k] + detail::Value_Sigma(k));
  print(" ");
  print("  Background Parameters:");
  print("        TOF        Background ");
  detail::Print_Background_Block(6);
  detail::Print_Peak_Block(6 + en::State().fit.nbac, 6,
                           "         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        "
                           "Shift-beta         Shift-eta");
}

}  // namespace

void Nevrix_Model(int i, float x, float& y, ls::LSQ_State& st, bool derivatives) {
  Model_Work& m = Work();
  const auto& v = st.values;
  const en::Profile_Fit_State& f = en::State().fit;
  if (i == 1) {
    // The Lorentzian part is switched on for the whole pattern as soon as one eta, global or of a
    // peak, is non-zero or has code 1. An eta that starts at 0 but carries that code thus still
    // has the part computed.
    bool lorentz = std::abs(v[5]) > 0.00001f || st.codes[5] == 1;
    m.peaks.assign(static_cast<std::size_t>(m.npk), Peak_Work{});
    for (int k = 0; k < m.npk; ++k) {
      const auto j = static_cast<std::size_t>(6 + m.nbac + 6 * k);
      lorentz = lorentz || std::abs(v[j + 5]) > 0.00001f || st.codes[j + 5] == 1;
      Peak_Work& p = m.peaks[static_cast<std::size_t>(k)];
      // A position of 10000 with d_to_tof = 5000 gives d = 2 and d2 = 4, so the variance is 16
      // Sig-2 + 4 Sig-1 + Sig-0, and f4, f2, f0 become 16, 4, 1. A zero d_to_tof gives d = 0,
      // which leaves Sig-0 alone.
      const float d = f.d_to_tof != 0 ? v[j] / f.d_to_tof : 0.0f;
      const float d2 = d * d;
      p.s2 = (v[2] * d2 + v[3]) * d2 + v[4];
      p.intensity = v[j + 1];
      if (derivatives) {
        const bool on = p.s2 > 0.0001f;
        p.f4 = on ? d2 * d2 : 0.0f, p.f2 = on ? d2 : 0.0f, p.f0 = on ? 1.0f : 0.0f;
      }
    }
    vdl::tof_profiles::TOF_Lorentzian_On = lorentz;
  }
  const int nb = std::min<int>(m.nbac, static_cast<int>(en::State().background_points.size()));
  std::size_t lo = 6;
  float t = 0;
  // Broken_Line also sets lo, the parameter index of the knot on the left, and t, the fraction of
  // the way to the next one. At t = 0.25 the two heights get the derivatives 0.75 and 0.25.
  const float bg = detail::Broken_Line(x, m.nbac, 6, v, lo, t);

  auto& d = st.derivatives;
  if (derivatives) {
    // The globals' derivatives are summed over the peaks with +=, and a peak too far away is
    // skipped without writing its own six, so both count on starting from zero.
    std::fill(d.begin(), d.begin() + std::min<std::ptrdiff_t>(st.param_count, ls::Max_Lsq_Params), 0.0f);
    if (nb >= 2) {
      d[lo] = 1 - t;
      d[lo + 1] = t;
    } else if (nb == 1) {
      d[6] = 1;
    }
  }
  float sum = 0;
  for (int k = 0; k < m.npk; ++k) {
    const Peak_Work& p = m.peaks[static_cast<std::size_t>(k)];
    const auto j = static_cast<std::size_t>(6 + m.nbac + 6 * k);
    const float delta = x - v[j];
    // 2.35482 is sqrt(8 ln 2), which turns a standard deviation into a full width at half maximum:
    // a variance of 4 gives 4.70964. The absolute value keeps the root real when the shifts carry
    // the variance below zero.
    const float h = 2.35482f * std::sqrt(std::abs(p.s2 + v[j + 2]));
    const float alpha = v[0] + v[j + 3], beta = v[1] + v[j + 4];
    // 2 ln 2 over the decay constant of the side x lies on measures the exponential's reach there.
    // With alpha = 0.1 and h = 6, w is about 13.86, and points more than about 298 before the peak
    // are skipped.
    const float w = 1.3862944f / (delta <= 0 ? alpha : beta);
    if (std::abs(delta) > 15 * (w + h)) continue;
    const float eta = v[5] + v[j + 5];
    float omega = 0;
    vdl::tof_profiles::TOF_Derivatives der{};
    vdl::tof_profiles::Calc_TOF_Profile(delta, alpha, beta, h, eta, omega, derivatives ? &der : nullptr);
    sum += p.intensity * omega;
    if (!derivatives) continue;
    const float in = p.intensity;
    // A global and the peak's shift are added before the profile is called, so both take the same
    // derivative, the global one summed over the peaks. The position's sign is reversed because
    // delta = x - position.
    d[0] += in * der[0];
    d[1] += in * der[1];
    d[5] += in * der[5];
    d[2] += in * der[3] * p.f4;
    d[3] += in * der[3] * p.f2;
    d[4] += in * der[3] * p.f0;
    d[j] = -in * der[2];
    d[j + 1] = omega;
    d[j + 2] = in * der[3];
    d[j + 3] = in * der[0];
    d[j + 4] = in * der[1];
    d[j + 5] = in * der[5];
  }
  y = bg + sum;
  if (static_cast<std::size_t>(i - 1) < Arrays().background.size())
    Arrays().background[static_cast<std::size_t>(i - 1)] = bg;
}

int Run_Nevrix(const std::string& file_name, profiles::Plot_Profile& profile) {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  ls::LSQ_State& st = State();
  ls::LSQ_Conditions& c = Conditions();
  c.converged = false, c.corrmax = 70, c.tolerance = 0.00001f;
  const int npk = detail::Peaks_In_Use();
  if (f.nbac > 0 && static_cast<std::size_t>(f.nbac) <= s.background_points.size()) {
    s.background_points[0].x = f.line1.x;
    s.background_points[static_cast<std::size_t>(f.nbac - 1)].x = f.line2.x;
  }
  Work().nbac = f.nbac, Work().npk = npk;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  records::Open(Listing_Unit, Base_Name(file_name) + "_pf.out", o);
  Listing_Head(profile, npk);

  std::vector<std::size_t> taken;
  float chi2 = 0;
  // Leaving here on failure comes before any refined value is copied into the set-up, and done is
  // not set.
  if (!detail::Run_Least_Squares(profile, Listing_Unit, Nevrix_Model, best_chi2, Write_Nevrix_Final, taken,
                                 chi2))
    return 1;
  const float upper = detail::Show_Fit(profile, taken, npk, 6 + f.nbac, 6);
  en::Plot_Graph2d(1, f.line1.x, f.line2.x, s.plot_ymin, upper);
  bool written = !Options().save_calc || detail::Write_Obs_Calc("nevrix_obscalc.xyy", profile, 0);

  for (std::size_t k = 0; k < 6; ++k) f.glob[k] = st.values[k];
  f.done = true;
  detail::Write_Back(6, 6);
  // The fit's own files: one that could not be written is said, and the
  // fit, done, ends 1.
  std::string why;
  const std::string pik = Pik_Name_TOF(file_name);
  // The .pik call stands left of && so that it is made even when the table before it failed.
  written = detail::Said_Written("peak-fit file " + pik,
                                 !Write_Pik_File_TOF(chi2, file_name, profile.title, &why).empty(), why) &&
            written;
  Arrays().weight.clear();
  return written ? 0 : 1;
}

}  // namespace plotter::peakfit
