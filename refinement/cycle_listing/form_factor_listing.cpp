// The form-factor parameters of the atoms in the cycle listing: positions
// 13 to 64 of an atom of a form-factor phase take their shifts (a wild
// shift is refused), the coefficients are listed, and the models that carry
// a moment give it in Bohr magnetons.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/unsound_fields.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

// Gives the positions whose shifts were already applied earlier in the cycle, so that
// Write_Form_Factor_Section does not move them twice. Scale-only phases and atom levels other than
// 1, 3 and 4 get the default range. A rigid-body phase gives 9 to 18, other phases 13 to 18. The
// sign of Jbt plays no part.
Position_Range Anisotropic_Positions(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) return {};
  if (pc.Atom_Level != 1 && pc.Atom_Level != 3 && pc.Atom_Level != 4) return {};
  return jbt == Abs_Jbt_Rigid_Body ? Position_Range{9, 18} : Position_Range{13, 18};
}

namespace {

// A shift beyond this is taken for a run-away and not applied.
constexpr float Wild_Shift = 10.0f;

// The listing gets its headings on full, the summary on final. The names in the headings follow
// the positions written further down: beta11 is position 13, beta23 is 18, f1 is 19 and f14 is 32.
void Headers(bool full, bool final) {
  if (full) {
    Write(Listing_Unit, "(/,1x,a,/)", {"=>", "Form-Factor Parameters and ADPs:"});
    Write(Listing_Unit, "(/,1x,a)",
          {"Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4.."});
    Write(Listing_Unit, "(/,1x,a,/)",
          {"Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23"});
  }
  if (final) {
    Write(Summary_Unit, "(/,1x,a,a,/)", {"=>", "Form-Factor Parameters and ADPs:"});
    for (const char* t : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                          "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                          "            f8        f9       f10       f11       f12       f13       f14",
                          "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                          "         bet11     bet22     bet33     bet12     bet13     bet23",
                          "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
      Write(Summary_Unit, "(a)", {t});
  }
}

// Called once per refused position, so an atom with two wild shifts prints the message twice. It
// only reports; the refusal itself is decided in Apply_Shift_Rule.
void Crazy_Shift_Warning() {
  console::Print_Message_Con(" Warning! A form-factor parameter is undergoing a crazy variation!");
  console::Print_Message_Con(" Program is fixing such parameter to its previous value! ");
  Write(Listing_Unit, "(/,a,/,a)",
        {" ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
         "       Program is fixing such parameter to its previous value (s.d. unreliable)"});
}

}  // namespace

void Write_Form_Factor_Section(int32_t ph, bool full, bool final) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  // Returning here leaves positions 13 and up unmoved as well as unlisted, because the shifts are
  // applied in the atom loop below and not in a separate pass.
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale ||
      (pc.Atom_Level != 3 && pc.Atom_Level != 4))
    return;
  Headers(full, final);
  const Position_Range done = Anisotropic_Positions(ph);
  Cycle_Listing_State& ls = Listing;
  // Reads the atom when it is called, so after the position loop it gives the value as it stands
  // after the shift. The next two lambdas take one-based positions: position 13 is element 12.
  auto value = [](int32_t a, int32_t j) { return Atom_Value(a, j); };
  auto shift = [&](int32_t j) { return ls.Shifts[static_cast<std::size_t>(j - 1)]; };
  auto sigma = [&](int32_t j) { return ls.Sigmas[static_cast<std::size_t>(j - 1)]; };
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    const Atom_Params& at = Atom(a);
    // The skip comes before the shifts, so this section neither moves nor lists such an atom.
    if (pc.Jbt == Jbt_Rigid_Body && at.N_t < 4) continue;
    for (int32_t j = 13; j <= Atom_Slots; ++j) {
      const int32_t k = Atom_Param_No(a, j);
      const float c = Atom_Code(a, j);
      Shift_Sigma r;
      if (j >= done.first && j <= done.last) {
        // Moved already in this cycle: listed with the same shift and sigma.
        if (k >= 1 && k <= Dim.MaxPARAM) {
          // Sigma is the multiplier times the root of the diagonal element; the inner fabs keeps a
          // negative diagonal from giving NaN. With c = 0.5, RJAC = 0.04, VX = 0.2 and R_an = 1,
          // sigma and shift are both 0.1. A parameter number outside 1 to MaxPARAM leaves r at its
          // defaults and never indexes the arrays.
          r.Sigma = std::fabs(c * std::sqrt(std::fabs(Arr.RJAC(k, k))));
          r.Shift = Pcr.R_an * c * Arr.VX(k);
        }
      } else {
        r = Apply_Shift_Rule(Atom_Value(a, j), k, c, {Pcr.R_an, false, true, Wild_Shift}, ls.N_Out, ls.Marks);
        if (r.Discarded) Crazy_Shift_Warning();
      }
      // The same buffers serve every atom, so the rows of this atom have to be written before the
      // loop moves on to the next.
      ls.Shifts[static_cast<std::size_t>(j - 1)] = r.Shift;
      ls.Sigmas[static_cast<std::size_t>(j - 1)] = r.Sigma;
    }
    const std::string label = vdl::Padded(at.Atom_Label, Label_Length);
    auto triples = [&](std::vector<records::Item>& items, int32_t from, int32_t to) {
      for (int32_t j = from; j <= to; ++j) {
        items.emplace_back(value(a, j));
        items.emplace_back(shift(j));
        items.emplace_back(sigma(j));
      }
    };
    auto values_then_sigmas = [&](std::vector<records::Item>& items, int32_t from, int32_t to) {
      for (int32_t j = from; j <= to; ++j) items.emplace_back(value(a, j));
      for (int32_t j = from; j <= to; ++j) items.emplace_back(sigma(j));
    };
    if (full) {
      std::vector<records::Item> items{label};
      triples(items, 13, 32);
      records::Write_Listing(Listing_Unit, "(1x,a,6f12.6,/,6(7x,6f12.6,/))", items);
    }
    if (final) {
      std::vector<records::Item> items{label};
      values_then_sigmas(items, 19, 25);
      values_then_sigmas(items, 26, 32);
      records::Write_Listing(Summary_Unit, "(1x,a,7(1x,f9.5),/,3(7x,7(1x,f9.5),/))", items);
    }
    const std::string type(vdl::Used(at.Atom_Type));
    const bool dipole = type == "DIPO" || type == "DISP" || type == "HXAP" || type == "QUAD";
    const bool multipole = type == "MULT";
    // The dipole types take the moment from f1 alone. For MULT it is f1 plus f3, and the sigmas
    // add linearly, not in quadrature: 1.8 and 0.3 with sigmas 0.02 and 0.03 give 2.1 and 0.05.
    float moment = value(a, 19), moment_sigma = sigma(19);
    if (multipole) {
      moment = value(a, 19) + value(a, 21);
      moment_sigma = sigma(19) + sigma(21);
      if (full) {
        std::vector<records::Item> items;
        triples(items, 33, 50);
        records::Write_Listing(Listing_Unit, "(9(5x,6f12.6,/))", items);
      }
      if (final) {
        std::vector<records::Item> items;
        // Two runs of seven positions fill four rows of seven, and the last four positions fill
        // two rows of four, as the format lays them out.
        values_then_sigmas(items, 33, 39);
        values_then_sigmas(items, 40, 46);
        values_then_sigmas(items, 47, 50);
        records::Write_Listing(Summary_Unit, "(4(5x,7(1x,f9.5),/),2(5x,4(1x,f9.5),/))", items);
      }
    }
    if (at.N_t == 5) {
      if (full) {
        std::vector<records::Item> items{label};
        triples(items, 13, 18);
        records::Write_Listing(Listing_Unit, "(1x,a,6f12.6,/,6(7x,6f12.6,/))", items);
      }
      if (final) {
        std::vector<records::Item> items{label};
        values_then_sigmas(items, 13, 18);
        records::Write_Listing(Summary_Unit, "(1x,a,6(1x,f9.5),/,3(5x,6(1x,f9.5),/))", items);
      }
    }
    if (dipole || multipole) {
      // Naming the list keeps its items alive for both writes.
      const std::initializer_list<records::Item> items{"Magnetic Moment: ", moment, " (+/- ", moment_sigma,
                                                       ") Bohr magnetons"};
      if (full) Write(Listing_Unit, "(8x,a,f10.4,a,f10.4,a,/)", items);
      if (final) Write(Summary_Unit, "(8x,a,f10.4,a,f10.4,a,/)", items);
    }
  }
}

}  // namespace qd::cycle_listing
