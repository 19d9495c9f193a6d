// The parameter lists of the embedded fits.
#include "plotter/peakfit/setup.hpp"

#include <string>

#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;

// Lays the names out in the order in which the Build functions put the values, so that a name and
// its value share one index. With 2 background points and 1 peak, a constant-wavelength list has
// its globals in slots 0 to 8, background_1 and background_2 in 9 and 10, and Bragg_Pos_1 to
// Shf_EtaPV_1 in 11 to 14.
void Names(int nbac, int npeaks, const std::vector<std::string>& globals,
           const std::vector<std::string>& peak) {
  vdl::least_squares::LSQ_State& s = State();
  for (std::string& n : s.names) n.clear();
  std::size_t k = 0;
  for (const std::string& g : globals) s.names[k++] = g;
  for (int i = 1; i <= nbac; ++i) s.names[k++] = "background_" + std::to_string(i);
  for (int p = 1; p <= npeaks; ++p)
    for (const std::string& n : peak)
      if (k < s.names.size()) s.names[k++] = n + std::to_string(p);
}

// Stores one parameter at index k and moves k on. The index advances even when the list is full
// and the value is dropped.
void Put(int& k, float value, std::int32_t code) {
  vdl::least_squares::LSQ_State& s = State();
  const auto i = static_cast<std::size_t>(k++);
  if (i >= s.values.size()) return;
  s.values[i] = value;
  s.codes[i] = static_cast<std::int16_t>(code);
}

// The background heights; returns the count (at most the flags' room).
int Put_Background(int& k) {
  en::Plot_State& st = en::State();
  const int nbac = std::min<int>(static_cast<int>(st.background_points.size()),
                                 static_cast<int>(st.fit.bac_flag.size()));
  // Only points that have a flag enter the list, and the fit's own count is brought to the same
  // number.
  st.fit.nbac = nbac;
  for (int i = 0; i < nbac; ++i)
    Put(k, st.background_points[static_cast<std::size_t>(i)].y, st.fit.bac_flag[static_cast<std::size_t>(i)]);
  return nbac;
}

// The peaks in use, per_peak parameters each (4: position, intensity,
// FWHM and eta shifts; 6: with the alpha and beta shifts before eta's),
// and the list's count; returns how many peaks.
int Put_Peaks(int& k, int per_peak) {
  const en::Profile_Fit_State& f = en::State().fit;
  int npk = 0;
  for (int r = 0; r < f.npeaks && r < en::Max_Fit_Peaks; ++r) {
    const en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r)];
    // A peak out of use takes no slots, so the number in a name is its rank among the used ones:
    // with the second of three peaks out, the third becomes Bragg_Pos_2.
    if (p.in_use == 0) continue;
    ++npk;
    const float six[6] = {p.position, p.height, p.shf_width, p.half_width.x, p.half_width.y, p.shf_eta};
    const float four[4] = {p.position, p.height, p.shf_width, p.shf_eta};
    // Flag q belongs to value q of the chosen layout, so eta's flag is flags[3] with four
    // parameters and flags[5] with six.
    for (int q = 0; q < per_peak; ++q)
      Put(k, per_peak == 6 ? six[q] : four[q], p.flags[static_cast<std::size_t>(q)]);
  }
  State().param_count = k;
  State().numbered_codes = false;
  return npk;
}

}  // namespace

void Set_CW_Param_Names(int nbac, int npeaks) {
  Names(nbac, npeaks,
        {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti", "W-Caglioti",
         "Z-parameter", "Eta0-PV", "X-PV"},
        {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"});
}

void Set_TOF_Param_Names(int nbac, int npeaks) {
  Names(nbac, npeaks,
        {"Global-alpha", "Global-beta", "Global-Sig-2", "Global-Sig-1", "Global-Sig-0", "Global-eta"},
        {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"});
}

int Build_CW_Parameters() {
  en::Profile_Fit_State& f = en::State().fit;
  Conditions().max_calls = f.cycles;
  int k = 0;
  Put(k, f.ka_ratio, f.ka_ratio_flag);
  for (std::size_t i = 0; i < 2; ++i) Put(k, f.asym[i], f.asym_flag[i]);
  for (std::size_t i = 0; i < 6; ++i) Put(k, f.glob[i], f.glob_flag[i]);
  const int nbac = Put_Background(k);
  const int npk = Put_Peaks(k, 4);
  // The names come last because they need both counts, known only once background and peaks are
  // put.
  Set_CW_Param_Names(nbac, npk);
  return npk;
}

int Build_TOF_Parameters() {
  en::Profile_Fit_State& f = en::State().fit;
  Conditions().max_calls = f.cycles;
  int k = 0;
  for (std::size_t i = 0; i < 6; ++i) Put(k, f.glob[i], f.glob_flag[i]);
  const int nbac = Put_Background(k);
  const int npk = Put_Peaks(k, 6);
  Set_TOF_Param_Names(nbac, npk);
  return npk;
}

}  // namespace plotter::peakfit
