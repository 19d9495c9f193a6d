// The anisotropic displacement parameters of the atoms of a phase, or the
// internal parameters of the atoms of a rigid-body phase, in the cycle
// listing.
#include <array>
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

// Radians to degrees, 180 / pi.
constexpr float Degrees = 57.29577951308232f;

// Whether positions 10 and 11 of a rigid-body atom are angles, by the kind
// of its internal coordinates (3 as 0).
std::array<bool, 2> Angles(int32_t kind) {
  // A kind other than 1 or 2 takes the last return, so 0 and 3 both make the two positions angles.
  if (kind == 1) return {false, false};
  if (kind == 2) return {true, false};
  return {true, true};
}

void Rigid_Headers(bool full, bool final) {
  if (full)
    Write(Listing_Unit, "(/,2A,/,2A,/,A,/)",
          {" Atom        r9       dr9       sr9",
           "     the10      dt10      st10     phi11      dP11      sP11",
           "           Xo12      dX12      sX12      Yo13      dY13      sY13",
           "      Zo14      dZ14      sZ14", "          Chi15      dC15      sC15"});
  if (final)
    Write(Summary_Unit, "(/,A,/,/,A,/,A,/)",
          {" =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
           " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
           "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15"});
}

void Beta_Headers(bool full, bool final) {
  if (full)
    Write(Listing_Unit, "(/,2A,/,2A)",
          {" Atom         B11      DB11      SB11       B22      DB22",
           "      SB22       B33      DB33      SB33", "              B12      DB12      ",
           "SB12       B13      DB13      SB13       B23      DB23      SB23"});
  if (final)
    Write(Summary_Unit, "(/,A,/,/,A,/,A,/)",
          {" =>   Anisotropic Betas*1E04", " Name        B11     B22     B33     B12     B13     B23  ",
           "            sB11    sB22    sB33    sB12    sB13    sB23  "});
}

// Lists one atom of a rigid-body phase. The shifts and sigmas come from the shared Listing state,
// so the caller must have run the shift loop for this same atom just before; otherwise the line
// would mix the values of one atom with the shifts of another.
void Rigid_Lines(int32_t a, bool full, bool final) {
  const Cycle_Listing_State& ls = Listing;
  const Atom_Params& at = Atom(a);
  const std::string label = vdl::Padded(at.Atom_Label, Label_Length);
  auto value = [&](int32_t k) { return Atom_Value(a, k); };
  auto shift = [&](int32_t k) { return ls.Shifts[static_cast<std::size_t>(k - 1)]; };
  auto sigma = [&](int32_t k) { return ls.Sigmas[static_cast<std::size_t>(k - 1)]; };
  // Positions 12, 13 and 14 map to the factors of the three axes, entries 0 to 2. The array has
  // five entries, so k must stay within 12 to 16.
  auto f = [&](int32_t k) { return ls.Factors[static_cast<std::size_t>(k - 12)]; };
  const bool degrees = at.Vek >= 1;
  const std::array<bool, 2> angle = Angles(at.Mag);
  // The factor of position k: the layer factor of Xo, Yo, Zo, degrees for
  // the angles of an atom given in degrees.
  auto factor = [&](int32_t k) {
    if (k >= 12 && k <= 14) return degrees ? f(k) : 1.0f;
    if (!degrees) return 1.0f;
    if (k == 15) return Degrees;
    // With kind 2 a position 10 of 1.5708 is listed as 90.000, while position 11 goes out
    // unscaled.
    if (k == 10 || k == 11) return angle[static_cast<std::size_t>(k - 10)] ? Degrees : 1.0f;
    return 1.0f;
  };
  if (full) {
    std::vector<records::Item> items{label};
    for (int32_t k = 9; k <= 15; ++k) {
      // The conversion is a pure scale, so the shift and the sigma take the same factor as the
      // value and stay comparable with it.
      items.emplace_back(value(k) * factor(k));
      items.emplace_back(shift(k) * factor(k));
      items.emplace_back(sigma(k) * factor(k));
    }
    // Seven positions of three numbers make 21 values: nine on the first line, nine on the second
    // and three on the third. In the degrees format the six numbers of positions 10 and 11 and the
    // three of position 15 have three decimals, the others six. The fields after those have no
    // items.
    records::Write_Listing(Listing_Unit,
                           degrees ? "(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)"
                                   : "(1X,A,9F10.6,/,7X,9F10.6,/,7X,9F10.6,/,7X,9F10.6)",
                           items);
  }
  if (!final) return;
  std::vector<records::Item> items{label};
  if (degrees) {
    // Value and sigma alternate here, so the first line holds the pairs of positions 9 to 11 and
    // the second those of 12 to 15. The order of the items must follow the format, which gives
    // angles three decimals.
    for (int32_t k = 9; k <= 15; ++k) {
      items.emplace_back(value(k) * factor(k));
      items.emplace_back(sigma(k) * factor(k));
    }
    records::Write_Listing(Summary_Unit, "(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))", items);
  } else {
    for (int32_t k = 9; k <= 15; ++k) items.emplace_back(value(k) * (k >= 12 && k <= 14 ? f(k) : 1.0f));
    for (int32_t k = 9; k <= 15; ++k) items.emplace_back(sigma(k) * (k >= 12 && k <= 14 ? f(k) : 1.0f));
    records::Write_Listing(Summary_Unit, "(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))", items);
  }
}

// Lists the six betas of one atom from the state the shift loop has just filled, and in the final
// listing adds the principal axes of its ellipsoid.
void Beta_Lines(int32_t ph, int32_t a, bool full, bool final) {
  const Cycle_Listing_State& ls = Listing;
  const std::string label = vdl::Padded(Atom(a).Atom_Label, Label_Length);
  if (full) {
    std::vector<records::Item> items{label};
    // Positions 13 to 18 hold the betas in the order 11, 22, 33, 12, 13, 23, the order in which
    // the headers name them and Write_ADP_Eigen reads them.
    for (int32_t k = 13; k <= 18; ++k) {
      items.emplace_back(Atom_Value(a, k));
      items.emplace_back(ls.Shifts[static_cast<std::size_t>(k - 1)]);
      items.emplace_back(ls.Sigmas[static_cast<std::size_t>(k - 1)]);
    }
    records::Write_Listing(Listing_Unit, "(1X,A,9F10.6,/,7X,9F10.6)", items);
  }
  if (!final) return;
  // The first six entries are the betas and the last six their sigmas, both times 10^4: a beta of
  // 0.0050 is listed as 50.0. Entry 12 + k of Sigmas belongs to position 13 + k.
  std::array<float, 12> coef{};
  for (std::size_t k = 0; k < 6; ++k) {
    coef[k] = Atom_Value(a, 13 + static_cast<int32_t>(k)) * 10000.0f;
    coef[6 + k] = ls.Sigmas[12 + k] * 10000.0f;
  }
  std::vector<records::Item> items{label};
  for (float c : coef) items.emplace_back(c);
  records::Write_Listing(Summary_Unit, "(1X,A,1X,6F8.1,/,8X,6F8.1)", items);
  // Only the betas are passed, still times 10^4 as Write_ADP_Eigen expects. Its output goes to the
  // listing, not to the summary written just above.
  Write_ADP_Eigen(ph, std::array<float, 6>{coef[0], coef[1], coef[2], coef[3], coef[4], coef[5]});
}

}  // namespace

// Tells whether the atom lines of a magnetic phase hold betas in positions 13 to 15. One atom with
// a refined or a nonzero entry is enough; a refined beta that is still zero counts too, since it
// can move in this cycle.
bool Atom_Line_Betas(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  if (std::abs(pc.Jbt) != Abs_Jbt_Magnetic || pc.Isy == -2) return false;
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + pc.Nat; ++a)
    for (int32_t k = 13; k <= 15; ++k)
      if (Atom_Param_No(a, k) != 0 || Atom_Value(a, k) != 0.0f) return true;
  return false;
}

// Profile-matching kinds are ruled out first, whatever their Atom_Level. The level alone decides
// for the values 1, 3 and 4; the atoms are searched only for magnetic phases, where N_t 3 on a
// single atom makes the whole phase list its betas.
bool Lists_Betas(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) return false;
  if (pc.Atom_Level == 1 || pc.Atom_Level == 3 || pc.Atom_Level == 4) return true;
  if (!Magnetic_Phase(ph)) return false;
  if (Atom_Line_Betas(ph)) return true;
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + pc.Nat; ++a)
    if (Atom(a).N_t == 3) return true;
  return false;
}

void Write_ADP_Rigid_Section(int32_t ph, bool full, bool final) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) return;
  const int32_t first = First_Atom(ph);
  if (!Lists_Betas(ph)) return;
  const bool rigid = jbt == Abs_Jbt_Rigid_Body;
  bool any_used = false;
  // Only the headers depend on a pattern in use. The loop below shifts and lists the atoms in
  // either case.
  for (int32_t m = 1; m <= Dim.NPATT; ++m) any_used = any_used || Pattern_Used(m);
  // Both header functions have the same signature, so the kind of phase just selects which one is
  // called.
  if (any_used) (rigid ? Rigid_Headers : Beta_Headers)(full, final);
  Cycle_Listing_State& ls = Listing;
  // A rigid-body phase lists positions 9-15 (internal coordinates, origin,
  // Chi); the betas of its free atoms (13-18) take their shifts here too.
  const int32_t from = rigid ? 9 : 13, to = 18;
  // All positions of an atom are shifted before its lines are written, because the line functions
  // read the new values together with the stored shifts and sigmas.
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    for (int32_t k = from; k <= to; ++k) {
      // The damping argument is R_an here, where the atom section passes R_at. N_Out and Marks
      // belong to the whole cycle and carry on from phase to phase, so they must not be reset in
      // this loop.
      const Shift_Sigma r = Apply_Shift_Rule(Atom_Value(a, k), Atom_Param_No(a, k), Atom_Code(a, k),
                                             {Pcr.R_an, true, true}, ls.N_Out, ls.Marks);
      // Position k is kept in entry k - 1, and each atom overwrites the entries of the one before.
      ls.Shifts[static_cast<std::size_t>(k - 1)] = r.Shift;
      ls.Sigmas[static_cast<std::size_t>(k - 1)] = r.Sigma;
    }
    if (rigid)
      Rigid_Lines(a, full, final);
    else
      Beta_Lines(ph, a, full, final);
  }
}

}  // namespace qd::cycle_listing
