// Atom positions, B and occupancy in the cycle listing.
#include <cstdlib>
#include <string>

#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

// Takes each atom through the shift rule and then writes its record, listing and summary lines
// from the results. The shifts are applied even when neither full nor final is set, so the call
// cannot be skipped in a cycle that lists nothing.
void Write_Atom_Section(int32_t ph, bool full, bool final) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  const bool lists_atoms = jbt != Abs_Jbt_Fixed_Scale && jbt != Abs_Jbt_Variable_Scale;
  bool any_used = false;
  for (int32_t m = 1; m <= Dim.NPATT; ++m) any_used = any_used || Pattern_Used(m);
  // Positions 1 to 5 are x, y, z, B and occupancy. Positions 6 to 8 are added outside magnetic
  // phases when some pattern is in use; in a magnetic phase they belong to the magnetic section,
  // and shifting them here as well would apply the solution twice.
  const int32_t positions = Magnetic_Phase(ph) || !any_used ? 5 : 8;
  Cycle_Listing_State& ls = Listing;
  if (final && lists_atoms) {
    Write(Summary_Unit, "(/,a,/)", {" ==> ATOM PARAMETERS:"});
    Write(Summary_Unit, "(a)",
          {"  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult"});
  }
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    for (int32_t k = 1; k <= positions; ++k) {
      const Shift_Sigma r = Apply_Shift_Rule(Atom_Value(a, k), Atom_Param_No(a, k), Atom_Code(a, k),
                                             {Pcr.R_at, true, true}, ls.N_Out, ls.Marks);
      ls.Shifts[static_cast<std::size_t>(k - 1)] = r.Shift;
      ls.Sigmas[static_cast<std::size_t>(k - 1)] = r.Sigma;
    }
    const std::string label = vdl::Padded(Atom(a).Atom_Label, Label_Length);
    auto value = [&](int32_t k) { return Atom_Value(a, k); };
    auto shift = [&](int32_t k) { return ls.Shifts[static_cast<std::size_t>(k - 1)]; };
    auto sigma = [&](int32_t k) { return ls.Sigmas[static_cast<std::size_t>(k - 1)]; };
    // Factors has five entries, so k must not exceed 5, although the shifts may run to position 8.
    auto f = [&](int32_t k) { return ls.Factors[static_cast<std::size_t>(k - 1)]; };
    // The record file gets the stored values and sigmas without the listing factors.
    if (final && lists_atoms && Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,a,5f10.5,2i3,i5)",
            {"ATOM ", label, value(1), value(2), value(3), value(4), value(5), Atom(a).In, Atom(a).Fin,
             Atom(a).Spc});
      Write(Record_Unit, "(a,5f10.5)", {"SIGM     ", sigma(1), sigma(2), sigma(3), sigma(4), sigma(5)});
    }
    if (full) {
      std::vector<records::Item> items;
      items.reserve(16);
      items.emplace_back(label);
      for (int32_t k = 1; k <= 5; ++k) {
        // On the layer axis the factor is the cell length: a coordinate of 0.25 on a 20 A axis is
        // listed as 5.0, and its shift and sigma are scaled alike.
        items.emplace_back(value(k) * f(k));
        items.emplace_back(shift(k) * f(k));
        items.emplace_back(sigma(k) * f(k));
      }
      records::Write_Listing(Listing_Unit, "(1x,a,2x,5(3f8.5,1x))", items);
    }
    if (final && lists_atoms) {
      std::vector<records::Item> items;
      items.reserve(12);
      items.emplace_back(label);
      for (int32_t k = 1; k <= 3; ++k) {
        items.emplace_back(value(k) * f(k));
        // The sigma is given in units of the fifth decimal, the last one of the f8.5 field before
        // it. It is cut, not rounded: 0.000125 gives 12.5 and is listed as 12.
        items.emplace_back(Listed_Integer(sigma(k) * 100000.0f * f(k)));
      }
      for (int32_t k = 4; k <= 5; ++k) {
        items.emplace_back(value(k));
        // Here the unit is the third decimal, to match f6.3: a sigma of 0.0125 is listed as 12.
        items.emplace_back(Listed_Integer(sigma(k) * 1000.0f));
      }
      // The multiplicities are indexed by the atom number running over all phases, not by its
      // place in this phase.
      items.emplace_back(Site_Mult[static_cast<std::size_t>(a - 1)]);
      records::Write_Listing(Summary_Unit, "(1x,a,1x,3(f8.5,'(',i4,') '),2(f6.3,'(',i3,') '),i4)", items);
    }
  }
}

}  // namespace qd::cycle_listing
