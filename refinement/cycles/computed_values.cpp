// The check that every value a cycle computed is a number. The sweep over
// the values costs a look at each reflection's intensity factor, each
// point's profile, each integrated intensity and each diagonal term of the
// normal equations (next to the cycle that formed them, nothing); only a
// value that is not a number is traced back to what it came from.
#include "qd/cycles/computed_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycles {

namespace {

constexpr int Listing_Unit = 7;

bool Used(int32_t p) { return Pcr_Pat(p).Pattern_Flag != 0; }
bool Integrated(int32_t p) { return Pcr_Pat(p).Int_Flag || Pcr_Pat(p).Int_Pattern; }
bool Laue(int32_t p) { return Pcr_Pat(p).IXUNIT == 10; }

// A value as the listing writes it, without blanks around it.
std::string Text(float v, const char* format = "(g12.5)") {
  return vdl::Trimmed(records::Formatted_Text(format, {v}), vdl::Trim::Both);
}
std::string Text(int32_t v) { return std::to_string(v); }

// "is not a number (NaN)" or "is infinite (+Infinity)".
std::string Kind_Of(float v) {
  return std::isnan(v) ? "is not a number (NaN)"
                       : std::string("is infinite (") + (v > 0 ? "+" : "-") + "Infinity)";
}

// The reflection of entry r of pattern p: its indices, wavelength and phase.
struct Reflection {
  int32_t h = 0, k = 0, l = 0, wavelength = 1, phase = 1;
};
Reflection Reflection_Of(int32_t r, int32_t p) {
  const int32_t code = Arr.IREFS(r, p);
  const int32_t a = std::abs(code);
  return {((a / 65536) % 256) - 128, ((a / 256) % 256) - 128, (a % 256) - 128, (a / (1 << 24)) % 8,
          profile_cw::Phase_Of_Code(code)};
}

// "reflection (h k l) of phase q in pattern p".
std::string Named(const Reflection& f, int32_t p) {
  return records::Formatted_Text("(a,3i4,a,i3,a,i3)",
                                 {"reflection (", f.h, f.k, f.l, " ) of phase", f.phase, " in pattern", p});
}

std::string Abscissa_Name(int32_t p) {
  switch (Pcr_Pat(p).IXUNIT) {
    case 1: return "TOF";
    case 2: return "energy";
    case 3: return "Q";
    case 4: return "S";
    default: return "2theta";
  }
}

// The fields the intensity factor of a reflection of phase q in pattern p
// is formed from, with their values.
std::string Intensity_Factor_Fields(int32_t q, int32_t p, int32_t wavelength) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  if (pc.IXUNIT == 1)
    return "2ThetaBank " + Text(Pattern_Value(Pat_TwoThetaBank, p)) + ", Cor " + Text(pc.ICORR) +
           " and the d-spacing";
  if (pc.IXUNIT == 2) return "the d-spacing";
  std::string rmua;
  for (int32_t i = 1; i <= q && i <= Pcr.NPHASE; ++i)
    rmua += (i > 1 ? ", " : "") + Text(Phase_Pat(i, p).RMua);
  return "Ilo " + Text(pc.ILOR) + ", Job " + Text(pc.JOBTYP) + ", " +
         (wavelength == 2 ? "2nd-muR " : "muR ") + Text(pat.muR[wavelength == 2 ? 1 : 0]) +
         ", Rmua (phases 1 to " + Text(q) + ") " + rmua + ", Sent0 " + Text(pat.Sent0) + ", PSD " +
         Text(pat.PSD) + ", Cthm " + Text(pat.Cthm) + ", Rpolarz " + Text(pat.Rpolarz) + ", Ins " +
         Text(pc.INSTR) + " and Cor " + Text(pc.ICORR);
}

// The atom fields of phase q a structure factor is formed from, with the
// one of the largest magnitude (a value that is not a number first).
std::string Atom_Fields(int32_t q) {
  static const char* const names[] = {"x", "y", "z", "Biso", "Occ"};
  std::string largest;
  float top = -1.0f;
  const int32_t first = First_Atom(q);
  for (int32_t a = first; a < first + Phase(q).Nat; ++a)
    for (int32_t k = 1; k <= 5; ++k) {
      const float v = Atom_Value(a, k);
      const float size = std::isfinite(v) ? std::fabs(v) : std::numeric_limits<float>::infinity();
      if (!(size > top)) continue;
      top = size;
      largest = std::string(names[k - 1]) + " of " + vdl::Trimmed(Atom(a).Atom_Label, vdl::Trim::Trailing) +
                ", " + Text(v, "(1p,e12.4)");
    }
  std::string line = "    It is formed from the atoms of phase " + Text(q) +
                     " (positions, displacements, Occ, moments) and their scattering lengths or form factors";
  return largest.empty() ? line : line + "; the largest field is " + largest;
}

// The intensity factor of every reflection of profile pattern p (it
// reaches the reflection list whether a point sees the reflection or not).
std::vector<std::string> Unsound_Intensity_Factors(int32_t p) {
  int32_t n = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) n += Phase_Pat(q, p).Nrefl_Phase;
  for (int32_t r = 1; r <= n; ++r) {
    const float v = Arr.REFS(r, 3, p);
    if (std::isfinite(v)) continue;
    const Reflection f = Reflection_Of(r, p);
    return {" => The intensity factor (Lorentz, polarisation and absorption) of " + Named(f, p) + ", at " +
                Abscissa_Name(p) + " " + Text(Arr.REFS(r, 2, p)) + ", " + Kind_Of(v),
            "    It is formed from " + Intensity_Factor_Fields(f.phase, p, f.wavelength) + " of pattern " +
                Text(p)};
  }
  return {};
}

// What the peak of reflection r brings to a point, value by value, as the
// cycle left it, and the fields each is formed from; empty when all are
// numbers.
std::vector<std::string> Unsound_Peak(int32_t r, int32_t p) {
  const Reflection f = Reflection_Of(r, p);
  const std::string q = Text(f.phase), pat = Text(p);
  struct Item {
    float value;
    std::string what, fields;
  };
  const Item items[] = {
      {Arr.REFS(r, 2, p), "position",
       "the cell of phase " + q + " and the zero and shifts (Zero, SyCos, SySin, Dtt1, Dtt2) of pattern " +
           pat},
      {Arr.REFS(r, 1, p), "full width at half maximum",
       "the width parameters of phase " + q + " in pattern " + pat +
           " (U, V, W, X, Y, Sig, Gam, sizes and strains)"},
      {Arr.HALFG(r, p), "Gaussian width",
       "the Gaussian width parameters of phase " + q + " in pattern " + pat},
      {Arr.HALFL(r, p), "Lorentzian width",
       "the Lorentzian width parameters of phase " + q + " in pattern " + pat},
      {Arr.GAM(r, p), "mixing (eta)", "the shape parameters of phase " + q + " in pattern " + pat},
      {Arr.CORR(r, p), "preferred-orientation factor",
       "Pref1, Pref2 and the orientation direction (Pr1, Pr2, Pr3) of phase " + q + " in pattern " + pat},
      {Arr.REFS(r, 5, p), "rise (alpha) of the pulse", "alph0, alph1 of phase " + q + " in pattern " + pat},
      {Arr.REFS(r, 6, p), "decay (beta) of the pulse", "beta0, beta1 of phase " + q + " in pattern " + pat},
  };
  for (const Item& i : items)
    if (!std::isfinite(i.value))
      return {" => The " + i.what + " of " + Named(f, p) + " " + Kind_Of(i.value),
              "    It is formed from " + i.fields};
  // The squared structure factor, formed again at the present values.
  const vdl::math3d::Vec3<float> hh = profile_cw::Effective_Indices(r, p, f.phase, f.h, f.k, f.l);
  float f2 = Arr.FF(r, p);
  if (structure_factors::Kind_Has_Kernel(f.phase)) {
    const float s2 = 0.25f * profile_cw::Reciprocal_Q(f.phase, p, hh[0], hh[1], hh[2]);
    structure_factors::Calc_StrFac_By_Kind(p, r, f.phase, hh, s2, f2);
  }
  if (!std::isfinite(f2))
    return {" => The squared structure factor of " + Named(f, p) + " " + Kind_Of(f2), Atom_Fields(f.phase)};
  const float scale = Phase_Value(f.phase, Ph_Scale, p);
  if (!std::isfinite(scale))
    return {" => The scale of phase " + q + " in pattern " + pat + " " + Kind_Of(scale)};
  return {};
}

// The calculated profile and the background of every point of profile
// pattern p that the cycle calculated.
std::vector<std::string> Unsound_Points(int32_t p) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  for (int32_t i = 1; i <= n; ++i) {
    const float yc = Arr.YC(i, p);
    const float bk = std::isfinite(yc) ? peak_shapes::Get_Background_Point(i, p) : 0.0f;
    if (std::isfinite(yc) && std::isfinite(bk)) continue;
    const std::string at = records::Formatted_Text("(a,i6,a,i3)", {"point", i, " of pattern", p}) + " (" +
                           Abscissa_Name(p) + " " + Text(Arr.TXV(i, p)) + ")";
    if (std::isfinite(yc))
      return {" => The background at " + at + " " + Kind_Of(bk),
              "    It is formed from the background of pattern " + Text(p) + " (Nba " +
                  Text(Pcr_Pat(p).NBCKGD) + ", its coefficients or points, Bkpos " + Text(Pattern(p).Bkpos) +
                  ")"};
    std::vector<std::string> lines = {" => The calculated profile at " + at + " " + Kind_Of(yc)};
    const int64_t kr = profile_cw::KR(i, p);
    const int32_t first = profile_cw::First_Of(kr), last = profile_cw::Last_Of(kr);
    for (int32_t r = first; r >= 1 && r <= last; ++r) {
      const std::vector<std::string> why = Unsound_Peak(r, p);
      if (why.empty()) continue;
      lines.insert(lines.end(), why.begin(), why.end());
      return lines;
    }
    if (first >= 1 && last >= first) {
      const Reflection f = Reflection_Of(first, p);
      std::string shape = "FWHM " + Text(Arr.REFS(first, 1, p)) + ", eta " + Text(Arr.GAM(first, p));
      if (Pcr_Pat(p).IXUNIT == 1)
        shape += ", alpha " + Text(Arr.REFS(first, 5, p)) + ", beta " + Text(Arr.REFS(first, 6, p));
      lines.push_back("    It is formed from the peaks of the reflections that reach it, " + Named(f, p) +
                      " and the next ones: profile function Npr " + Text(Phase_Pat(f.phase, p).Npr) + "; " +
                      shape + " of the first (from the width and shape parameters of phase " + Text(f.phase) +
                      " in pattern " + Text(p) + ")");
    }
    return lines;
  }
  return {};
}

// The calculated intensities (squared structure factors and extinction
// corrections) of the phases of integrated pattern p, and their agreement.
std::vector<std::string> Unsound_Intensities(int32_t p) {
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (Phase_Pat(q, p).Contrib == 0 || (std::abs(Phase_Pat(q, p).Irf) != 4 && Pcr.ICRYG != 4)) continue;
    int32_t first = 0, last = 0;
    if (Laue(p))
      intensities::Laue_Rows(q, p, first, last);
    else
      single_crystal::Phase_Slots_Of(p, q, first, last);
    for (int32_t k = std::max(first, 1); k <= last && k <= Dim.MaxREFLX; ++k) {
      const Reflection f = Reflection_Of(k, p);
      if (!std::isfinite(Arr.FF(k, p)))
        return {" => The calculated squared structure factor of " + Named({f.h, f.k, f.l, 1, q}, p) + " " +
                    Kind_Of(Arr.FF(k, p)),
                Atom_Fields(q)};
      if (!std::isfinite(Arr.CORR(k, p)))
        return {
            " => The extinction correction of " + Named({f.h, f.k, f.l, 1, q}, p) + " " +
                Kind_Of(Arr.CORR(k, p)),
            "    It is formed from the extinction parameters of phase " + Text(q) + " and the wavelength"};
    }
    float figures[4];
    if (Laue(p)) {
      const intensities::Laue_Rfactors& r = intensities::Laue_Results(q, p);
      figures[0] = r.RF, figures[1] = r.RF2, figures[2] = r.RF2w, figures[3] = r.Chi2;
    } else {
      const single_crystal::Sxtal_Rfactors& r = single_crystal::Sxtal_Results(q, p);
      figures[0] = r.RF, figures[1] = r.RF2, figures[2] = r.RF2w, figures[3] = r.Chi2;
    }
    const char* names[4] = {"RF", "RF2", "RF2w", "Chi2"};
    for (int32_t i = 0; i < 4; ++i)
      if (!std::isfinite(figures[i]))
        return {" => The agreement factor " + std::string(names[i]) + " of phase " + Text(q) +
                    " in pattern " + Text(p) + " " + Kind_Of(figures[i]),
                "    It is formed from the observed intensities of the phase and their sigmas (weights Iwg " +
                    Text(Pcr_Pat(p).IWGT) + ")"};
  }
  return {};
}

// The observed counts and their variances of every point of the profile
// patterns (they enter the normal equations with the derivatives).
std::vector<std::string> Unsound_Observations() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Integrated(p)) continue;
    for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i) {
      const float y = Arr.Y(i, p), v = Arr.VAR(i, p);
      if (std::isfinite(y) && std::isfinite(v)) continue;
      return {" => The observed " + std::string(std::isfinite(y) ? "variance" : "count") + " at " +
                  records::Formatted_Text("(a,i6,a,i3)", {"point", i, " of pattern", p}) + " (" +
                  Abscissa_Name(p) + " " + Text(Arr.TXV(i, p)) + ") " + Kind_Of(std::isfinite(y) ? v : y),
              "    It is read from the data file of pattern " + Text(p) + " (Ins " + Text(Pcr_Pat(p).INSTR) +
                  ")"};
    }
  }
  return {};
}

// The refined parameter the lines of the last Unsound_Values name (a
// derivative of it), 0 when they name none.
int32_t Unsound_Parameter = 0;

// The normal equations of the npar refined parameters: a derivative that
// is not a number leaves its row so.
std::vector<std::string> Unsound_Derivatives(int32_t npar) {
  for (int32_t j = 1; j <= npar; ++j) {
    const double sum = std::isfinite(Arr.RJAC(j, j)) ? Arr.VX(j) : Arr.RJAC(j, j);
    if (std::isfinite(sum)) continue;
    const float v = static_cast<float>(sum);  // infinite or not a number, as the sum
    if (std::vector<std::string> observed = Unsound_Observations(); !observed.empty()) return observed;
    Unsound_Parameter = j;
    return {" => The derivative of the calculated values with respect to parameter " + Text(j) + " (" +
                vdl::Trimmed(Arr.NAMPAR(j), vdl::Trim::Trailing) + ") " + Kind_Of(v),
            "    It is formed from the value of that parameter and the fields of the model it acts on"};
  }
  return {};
}

// The agreement of profile pattern p after the cycle's sums.
std::vector<std::string> Unsound_Agreement(int32_t p) {
  const Pattern_Stats& st = Stats[static_cast<std::size_t>(p - 1)];
  const float figures[] = {st.Rp, st.Rwp, st.Sum_W_Diff2, st.Rp_B, st.Rwp_B};
  const char* names[] = {"Rp", "Rwp", "Chi2 sum", "Rp (Bragg)", "Rwp (Bragg)"};
  for (std::size_t i = 0; i < std::size(figures); ++i)
    if (!std::isfinite(figures[i]))
      return {" => The agreement factor " + std::string(names[i]) + " of pattern " + Text(p) + " " +
                  Kind_Of(figures[i]),
              "    It is formed from the observed counts of the pattern and their variances (weights Iwg " +
                  Text(Pcr_Pat(p).IWGT) + ")"};
  return {};
}

// The parameters of a search's configuration: each drawn within the box
// of its limits line.
std::vector<std::string> Unsound_Search_Parameters(const Search_Values& v) {
  for (std::size_t i = 0; i < v.x.size(); ++i) {
    if (std::isfinite(v.x[i])) continue;
    const auto line = static_cast<int32_t>(i + 1);
    const int32_t p = Arr.ILI(line);
    return {" => The value of parameter " + Text(p) + " (" + vdl::Trimmed(Arr.NAMPAR(p), vdl::Trim::Both) +
                ") of the configuration " + Kind_Of(v.x[i]),
            "    It is drawn within the box of limits line " + Text(line) + " (" + Text(Arr.VLIM1(p)) +
                " to " + Text(Arr.VLIM2(p)) + ", step " + Text(Arr.DVX(line)) + ", boundary " +
                Text(Arr.JPOUT(line)) + ")"};
  }
  return {};
}

// The squared structure factors, extinction corrections and scale factors
// of the reflections of a search's cost.
std::vector<std::string> Unsound_Search_Reflections(const Search_Values& v) {
  const int32_t p = v.pattern, q = v.phase;
  for (int32_t r = std::max(v.first, 1); r <= v.last && r <= Dim.MaxREFLX; ++r) {
    if (Arr.ICOD(r, p) == 0) continue;
    const Reflection f = Reflection_Of(r, p);
    const std::string named = Named({f.h, f.k, f.l, 1, q}, p);
    if (!std::isfinite(Arr.FF(r, p)))
      return {" => The calculated squared structure factor of " + named + " " + Kind_Of(Arr.FF(r, p)),
              Atom_Fields(q)};
    if (!std::isfinite(Arr.CORR(r, p)))
      return {" => The extinction correction of " + named + " " + Kind_Of(Arr.CORR(r, p)),
              "    It is formed from the extinction parameters of phase " + Text(q) + " and the wavelength"};
    const auto code = static_cast<std::size_t>(std::min(std::abs(Arr.ICOD(r, p)), 24));
    const int32_t slot = intensities::Scale_Slot_Table[code];
    const float scale = Phase_Value(q, slot, p);
    if (!std::isfinite(scale))
      return {
          " => The scale factor of " + named + " (scale code " + Text(static_cast<int32_t>(code)) + ") " +
              Kind_Of(scale),
          "    It is read from the scale factors of phase " + Text(q) + " in pattern " + Text(p) +
              (Pcr.Nscalef != 0 ? ", scaled to the observations (Nscalef " + Text(Pcr.Nscalef) + ")" : "")};
  }
  return {};
}

// The heading and the lines naming a value that is not a number, on the
// listing and the screen, with the warning that ends the run and, for a
// stop of the cycles (origin), the notes of where it comes from after it
// (Warn_Stop for refined parameter n).
void Say_Stop(const std::string& head, const std::vector<std::string>& lines, const std::string& stops,
              std::optional<std::pair<int32_t, Origin>> origin = std::nullopt) {
  (void)records::Write_Record(Listing_Unit, head);
  console::Print_Message_Con(head);
  for (const std::string& line : lines) {
    (void)records::Write_Record(Listing_Unit, line);
    console::Print_Message_Con(line);
  }
  const std::string stop = "A computed value is not a number: " + stops;
  if (origin)
    Warn_Stop(stop, origin->first, origin->second);
  else
    console::Warning_Message_Con(stop, 0);
  console::Print_Message_Con("WARNING: Abnormal end, no final calculations and no files of the model");
}

}  // namespace

std::vector<std::string> Unsound_Search_Values(const Search_Values& v) {
  // A value of the reflections that is not a number makes the cost none
  // (a scale formed from an infinite sum is 0, and 0 times infinity NaN):
  // they are traced back only from a cost that is not a number.
  std::vector<std::string> lines = Unsound_Search_Parameters(v);
  if (!lines.empty() || std::isfinite(v.cost)) return lines;
  if (lines = Unsound_Search_Reflections(v); !lines.empty()) return lines;
  // The largest scale factor and squared structure factor of the cost.
  float scale = 0.0f, f2 = 0.0f;
  int32_t code = 0;
  for (int32_t r = std::max(v.first, 1); r <= v.last && r <= Dim.MaxREFLX; ++r) {
    if (Arr.ICOD(r, v.pattern) == 0) continue;
    const auto c = std::min(std::abs(Arr.ICOD(r, v.pattern)), 24);
    const float sc = Phase_Value(v.phase, intensities::Scale_Slot_Table[static_cast<std::size_t>(c)],
                                 v.pattern);
    if (std::fabs(sc) > std::fabs(scale)) scale = sc, code = c;
    f2 = std::max(f2, std::fabs(Arr.FF(r, v.pattern)));
  }
  return {" => The cost " + vdl::Trimmed(std::string(v.cost_name), vdl::Trim::Both) + " of phase " +
              Text(v.phase) + " in pattern " + Text(v.pattern) + " " + Kind_Of(v.cost),
          "    It is formed from the observed intensities of the phase, their sigmas (weights Iwg " +
              Text(Pcr_Pat(v.pattern).IWGT) + ", Rmub " + Text(Phase_Pat(v.phase, v.pattern).RMub) +
              ") and the calculated ones; the largest scale factor is " + Text(scale, "(1p,e12.4)") +
              " (scale code " + Text(code) + "), the largest squared structure factor " +
              Text(f2, "(1p,e12.4)")};
}

void Stop_On_Unsound_Search(int32_t n, const std::vector<std::string>& lines) {
  Say_Stop(records::Formatted_Text("(a,i0,a)", {" ==> At configuration ", n,
                                                " of the search a value it computed is not a number:"}),
           lines, "the search stops");
}

std::vector<std::string> Unsound_Values(int32_t npar, const float* chi2) {
  Unsound_Parameter = 0;
  std::vector<std::string> lines;
  for (int32_t p = 1; p <= Dim.NPATT && lines.empty(); ++p) {
    if (!Used(p)) continue;
    if (chi2 != nullptr)
      lines = Laue(p) || Integrated(p) ? std::vector<std::string>{} : Unsound_Agreement(p);
    else if (Laue(p) || Integrated(p))
      lines = Unsound_Intensities(p);
    else if (lines = Unsound_Intensity_Factors(p); lines.empty())
      lines = Unsound_Points(p);
  }
  if (!lines.empty()) return lines;
  if (chi2 == nullptr) return Fitted_Job(Pcr_Pat(1).JOBTYP) ? Unsound_Derivatives(npar) : lines;
  if (!std::isfinite(*chi2))
    lines = {" => The global Chi2 of the cycle " + Kind_Of(*chi2),
             "    It is formed from the Chi2 of the patterns and their weights (W_PAT)"};
  return lines;
}

void Stop_On_Unsound_Values(int32_t n, const std::vector<std::string>& lines, int32_t largest) {
  Say_Stop(
      records::Formatted_Text("(a,i4,a)", {" ==> At cycle", n, " a value the run computed is not a number:"}),
      lines, "the run stops",
      Unsound_Parameter != 0 ? std::pair{Unsound_Parameter, Origin::Named}
                             : std::pair{largest, Origin::Largest_Shift});
}

std::string Origin_Line(int32_t n, Origin why) {
  const std::string at = setup::Parameter_Read_At(n);
  if (at.empty()) return at;
  return why == Origin::Named ? "Parameter " + Text(n) + ": " + at
                              : "The largest last shift beside its sigma was that of " + at;
}

namespace {

// The patterns whose Gaussian width went negative in the cycles of the job.
std::vector<int32_t> Negative_Widths;

// A line for each phase of each pattern noted by Note_Negative_Width: where
// the parameters of its Gaussian width are read.
std::vector<std::string> Negative_Width_Lines() {
  std::vector<std::string> lines;
  for (const int32_t p : Negative_Widths) {
    const int32_t unit = Pcr_Pat(p).IXUNIT;
    const char* names = unit == 0 ? "U, V, W" : unit == 1 ? "Sig-2, Sig-1, Sig-0" : "width parameters";
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
      if (Phase_Pat(q, p).Contrib == 0) continue;
      const std::string at = setup::Fields_Read_At(&Phase_Value(q, Ph_U, p), &Phase_Value(q, Ph_W, p), true);
      if (!at.empty())
        lines.push_back("The square of the Gaussian width of pattern " + Text(p) +
                        " went negative at some reflection: the " + names + " of phase " + Text(q) +
                        " are read from " + at);
    }
  }
  return lines;
}

}  // namespace

void Note_Negative_Width(int32_t p) {
  if (p == 0)
    Negative_Widths.clear();
  else if (std::find(Negative_Widths.begin(), Negative_Widths.end(), p) == Negative_Widths.end())
    Negative_Widths.push_back(p);
}

void Warn_Stop(const std::string& stop, int32_t n, Origin why, int32_t halt) {
  std::vector<std::string> notes;
  if (std::string origin = Origin_Line(n, why); !origin.empty()) notes.push_back(std::move(origin));
  const auto add = [&](const std::vector<std::string>& lines) {
    notes.insert(notes.end(), lines.begin(), lines.end());
  };
  add(setup::Crowded_Sites());
  add(setup::Fixed_Refined_Sites());
  add(Negative_Width_Lines());
  std::string text = stop;
  for (const std::string& line : notes) {
    (void)records::Write_Record(Listing_Unit, " => " + line);
    text += "\n" + line;
  }
  console::Warning_Message_Con(text, halt);
}

}  // namespace qd::cycles
