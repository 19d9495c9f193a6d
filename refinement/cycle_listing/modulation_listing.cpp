// The displacive modulation amplitudes of the atoms of a modulated phase in
// the cycle listing: per wave the real amplitudes Dx, Dy, Dz, the imaginary
// ones and the phase, at atom positions 19 + 7(w - 1) to 25 + 7(w - 1).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

namespace {

// Six waves of seven positions reach from 19 to 60, so the cap bounds every position that this
// listing shifts, prints or claims.
constexpr int32_t Max_Listed_Waves = 6;

// A negative Nki counts as no waves and a count above six is cut to six. The shift loop, the
// printed lines and Modulation_Position all take their range from here, so they agree on which
// positions belong to the waves.
int32_t Waves(int32_t a) { return std::clamp(Atom(a).Nki, 0, Max_Listed_Waves); }

// One atom with a wave is enough. A phase with no atoms, or with none modulated, gives false and
// so gets no headings.
bool Has_Displacive_Waves(int32_t ph) {
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + Phase(ph).Nat; ++a)
    if (Waves(a) > 0) return true;
  return false;
}

// Value, shift and sigma of the positions [k, k + n) of atom a.
void Triples(std::vector<records::Item>& items, int32_t a, int32_t k, int32_t n) {
  // The two lists hold one atom at a time, indexed by position, so the items must be taken before
  // the next atom's shifts overwrite them.
  const Cycle_Listing_State& ls = Listing;
  for (int32_t j = k; j < k + n; ++j) {
    items.emplace_back(Atom_Value(a, j));
    items.emplace_back(ls.Shifts[static_cast<std::size_t>(j - 1)]);
    items.emplace_back(ls.Sigmas[static_cast<std::size_t>(j - 1)]);
  }
}

// Value and sigma x 100000 (truncated) of the positions [k, k + n).
void Pairs(std::vector<records::Item>& items, int32_t a, int32_t k, int32_t n) {
  const Cycle_Listing_State& ls = Listing;
  for (int32_t j = k; j < k + n; ++j) {
    items.emplace_back(Atom_Value(a, j));
    // The scaling expresses the sigma in units of the fifth decimal, the last one F8.5 prints: a
    // sigma of 0.001234 becomes 123 and stands in brackets behind its value.
    items.emplace_back(Listed_Integer(ls.Sigmas[static_cast<std::size_t>(j - 1)] * 100000.0f));
  }
}

void Wave_Lines(int32_t a, int32_t w, bool full, bool final) {
  const std::string label = vdl::Padded(Atom(a).Atom_Label, Label_Length);
  // Wave 1 starts at 19 and wave 2 at 26. From k on come three real amplitudes, three imaginary
  // ones and then the phase, which is why the second line takes four positions.
  const int32_t k = 19 + 7 * (w - 1);
  if (full) {
    std::vector<records::Item> real, imaginary;
    // In the full listing only the first wave carries the atom label; later waves start with
    // blanks. The summary repeats the label for each wave.
    if (w == 1) {
      real.emplace_back(label);
      imaginary.emplace_back(std::string(4, ' '));
    } else {
      real.emplace_back(std::string(9, ' '));
      imaginary.emplace_back(std::string(9, ' '));
    }
    Triples(real, a, k, 3);
    Triples(imaginary, a, k + 3, 4);
    imaginary.emplace_back("  <-- imaginary component+phase");
    records::Write_Listing(Listing_Unit, w == 1 ? "(1X,A,2X,3(3F8.5,1X))" : "(A,3(3F8.5,1X))", real);
    records::Write_Listing(Listing_Unit, w == 1 ? "(1X,A,2X,4(3F8.5,1X),A)" : "(A,4(3F8.5,1X),A)", imaginary);
  }
  if (final) {
    std::vector<records::Item> real{label}, imaginary{std::string(w == 1 ? 6 : 4, ' ')};
    Pairs(real, a, k, 3);
    Pairs(imaginary, a, k + 3, 4);
    imaginary.emplace_back(" <-- imaginary components");
    records::Write_Listing(Summary_Unit, "(1X,A,2X,3(F8.5,'(',I4,') '))", real);
    records::Write_Listing(Summary_Unit, "(1X,A,2X,4(F8.5,'(',I4,') '),A)", imaginary);
  }
}

}  // namespace

// The shifts are applied here whether or not full or final is set, so the call is needed in every
// cycle and not just when something is printed.
void Write_Modulation_Section(int32_t ph, bool full, bool final) {
  const Phase_Control& pc = Phase(ph);
  if (std::abs(pc.Jbt) != Abs_Jbt_Modulated || !Has_Displacive_Waves(ph)) return;
  if (full)
    Write(Listing_Unit, "(/,/,A,/,/,A)",
          {" => Atomic Displacement parameters, shifts, and standard deviations",
           " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas "
           "sDPhas"});
  if (final)
    Write(Summary_Unit, "(/,A,/,/,A,/)",
          {" ==> Atomic Displacement parameters:",
           "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas"});
  Cycle_Listing_State& ls = Listing;
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    // An atom without waves has nothing to shift and gets no lines.
    const int32_t waves = Waves(a);
    for (int32_t k = 19; k < 19 + 7 * waves; ++k) {
      // All wave positions of the atom are moved before its first line is written, so the lines
      // show the new values beside the shift that led to them.
      const Shift_Sigma r = Apply_Shift_Rule(Atom_Value(a, k), Atom_Param_No(a, k), Atom_Code(a, k),
                                             {Pcr.R_at, true, true}, ls.N_Out, ls.Marks);
      ls.Shifts[static_cast<std::size_t>(k - 1)] = r.Shift;
      ls.Sigmas[static_cast<std::size_t>(k - 1)] = r.Sigma;
    }
    for (int32_t w = 1; w <= waves; ++w) Wave_Lines(a, w, full, final);
  }
}

bool Modulation_Position(int32_t ph, int32_t a, int32_t k) {
  // With one wave, positions 19 to 25 give true and 26 gives false; with no waves the range is
  // empty.
  return std::abs(Phase(ph).Jbt) == Abs_Jbt_Modulated && k >= 19 && k < 19 + 7 * Waves(a);
}

}  // namespace qd::cycle_listing
