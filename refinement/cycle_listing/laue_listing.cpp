// The global parameters of a Laue pattern in the cycle listing: the
// incident spectrum, the absorption correction and the detector
// efficiency, with the shifts the frame has applied.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

// Histogram points of a spectrum: their fluxes fill positions 41 to 300.
constexpr int32_t Max_Histogram_Points = Pattern_Slots - 40;

// D and S take no pattern number: Listing holds one set of shifts and sigmas by position, so it
// must still hold those of pattern m when the tables here are written, while V reads the pattern's
// own store.
float V(int32_t j, int32_t m) { return Pattern_Value(j, m); }
float D(int32_t j) { return Listing.Shifts[static_cast<std::size_t>(j - 1)]; }
float S(int32_t j) { return Listing.Sigmas[static_cast<std::size_t>(j - 1)]; }

// Values, shifts and sigmas of six positions from first, on three records.
void Group(int32_t m, int32_t first, bool leading_empty) {
  std::vector<records::Item> v{" Values: "}, d{" Shifts: "}, s{" Sigmas: "};
  for (int32_t j = first; j < first + 6; ++j) {
    v.emplace_back(V(j, m));
    d.emplace_back(D(j));
    s.emplace_back(S(j));
  }
  // The leading slash puts an empty line before the values record alone, so the three records of a
  // group stay together.
  records::Write_Listing(Listing_Unit, leading_empty ? "(/,a,6f12.5)" : "(a,6f12.5)", v);
  records::Write_Listing(Listing_Unit, "(a,6f12.5)", d);
  records::Write_Listing(Listing_Unit, "(a,6f12.5)", s);
}

// Inc_Spect is both a switch and a count: 0 and 2 list nothing, 1 lists 60 coefficients, and
// another value is taken as the number of histogram points. A negative one is clamped to 0 points
// and leaves just the headings.
void Spectrum(int32_t m, bool final) {
  const Pattern_Params& pat = Pattern(m);
  const int32_t kind = pat.Inc_Spect;
  if (kind == 0 || kind == 2) return;
  if (kind == 1) {
    const char* text = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    std::vector<records::Item> triples, pairs;
    // The coefficients take positions 41 to 100, the start of the block that holds the fluxes when
    // the spectrum is a histogram.
    for (int32_t j = 41; j <= 100; ++j) {
      triples.insert(triples.end(), {V(j, m), D(j), S(j)});
      pairs.insert(pairs.end(), {V(j, m), S(j)});
    }
    Write(Listing_Unit, "(a)", {text});
    records::Write_Listing(Listing_Unit, "(1(1x,3f12.5,/))", triples);
    if (final) {
      Write(Summary_Unit, "(a)", {text});
      records::Write_Listing(Summary_Unit, "(1(1x,2f12.5,/))", pairs);
    }
    return;
  }
  // A histogram; the reader allows no more points than the block holds.
  const int32_t n = std::clamp(kind, 0, std::min(Max_Histogram_Points, Max_Bck_Points));
  const char* text = " =>  Histogram coefficients for interpolating the incident spectrum ";
  Write(Listing_Unit, "(a)", {text});
  Write(Listing_Unit, "(a)", {"    Wavelength       Flux          Shift          Sigma "});
  std::vector<records::Item> summary;
  // Point i pairs wavelength Bck_Pos[i - 1] with the flux in position 40 + i, so point 1 is
  // position 41 and point 20 is position 60.
  for (int32_t i = 1; i <= n; ++i) {
    const float lambda = pat.Bck_Pos[static_cast<std::size_t>(i - 1)];
    Write(Listing_Unit, "(4f15.5)", {lambda, V(40 + i, m), D(40 + i), S(40 + i)});
    summary.insert(summary.end(), {lambda, V(40 + i, m), S(40 + i)});
  }
  if (final) {
    Write(Summary_Unit, "(a)", {text});
    if (n > 0) records::Write_Listing(Summary_Unit, "(3f15.5,/)", summary);
  }
}

// Model 1 uses positions 13 to 40: four exponential coefficients listed by value alone, then 17 to
// 28 for the horizontal and 29 to 40 for the vertical variable. Model 2 uses 13 to 18. Both go to
// the listing and not to the summary.
void Absorption(int32_t m) {
  const int32_t model = Pattern(m).Abs_Model;
  if (model == 1) {
    Write(Listing_Unit, "(a)", {" => Coefficients for modelling the absorption correction"});
    Write(Listing_Unit, "(a)", {" ->  A, B, C, D coefficients (exponential) "});
    Write(Listing_Unit, "(4f12.5)", {V(13, m), V(14, m), V(15, m), V(16, m)});
    Write(Listing_Unit, "(a)", {" -> Absorption Chebychev coefficients for horizontal variable "});
    Group(m, 17, true);
    Group(m, 23, true);
    Write(Listing_Unit, "(a)", {" -> Absorption Chebychev coefficients for vertical variable "});
    Group(m, 29, true);
    Group(m, 35, true);
    Write(Listing_Unit, "(a)", {" "});
  } else if (model == 2) {
    Write(Listing_Unit, "(a)", {" "});
    Write(Listing_Unit, "(a)", {" -> Absorption Coefficients for pseudo-spherical correction "});
    Group(m, 13, false);
  }
}

// The coefficients fill positions 1 to 12, just below those of the absorption correction.
void Detector_Efficiency(int32_t m) {
  if (Pattern(m).Det_Eff != 1) return;
  Write(Listing_Unit, "(a)", {" "});
  Write(Listing_Unit, "(a)", {" -> Detector Efficiency correction coefficients "});
  const int32_t job = Pcr_Pat(m).JOBTYP;
  if (job == 0 || job == 2)
    Write(Listing_Unit, "(a)", {"    The First coefficient is the synchrotron polarisation: rho "});
  Group(m, 1, true);
  Group(m, 7, true);
}

}  // namespace

void Write_Laue_Globals(int32_t m, bool full, bool final) {
  const Pattern_Params& pat = Pattern(m);
  if (pat.Abs_Model == 0 && pat.Inc_Spect == 0 && pat.Det_Eff == 0) {
    const char* text =
        " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (full) Write(Listing_Unit, "(a)", {text});
    if (final) Write(Summary_Unit, "(a)", {text});
    return;
  }
  if (full) Write(Listing_Unit, "(a,/)", {" => Global parameters of Laue pattern"});
  if (final) Write(Summary_Unit, "(a,/)", {" => Global parameters of Laue pattern"});
  // The three section writers put their lines on the listing without testing full themselves, so
  // this return is what keeps them silent when full is false. Spectrum alone takes final, for its
  // copy on the summary.
  if (!full) return;
  Spectrum(m, final);
  Absorption(m);
  Detector_Efficiency(m);
}

}  // namespace qd::cycle_listing
