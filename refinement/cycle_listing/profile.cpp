// The profile parameters of a phase in a pattern: their shifts with the
// safeguards that keep them physical, the cell update, and their listing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/records/unsound_fields.hpp"
#include "qd/codes/cell_codes.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cell_update.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/integrated_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/cycle_listing/microstructure_listing.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

namespace {

// Both accessors return references into the run state, so an assignment through this const object
// changes the phase's stored value or multiplier. Slot numbers start at 1.
struct Profile_Call {
  int32_t p, ph;
  float& V(int32_t s) const { return Phase_Value(ph, s, p); }
  float& Mult(int32_t s) const { return Phase_Code(ph, s, p); }
};

float Slot_Shift(int32_t s) { return Slot_Shifts[static_cast<std::size_t>(s - 1)]; }

// Cell constant i of the last update, as the control file gave it when the
// run left it so (values_read.hpp).
records::Item Cell_Constant(std::size_t i) {
  const float v = Last_Cell_Update.Cell_Direct[i];
  if (const std::optional<double> given = Value_As_Read(v)) return *given;
  return v;
}
// Returned by reference because the safeguards overwrite the sigma of a slot they have put back.
float& Slot_Sigma(int32_t s) { return Slot_Sigmas[static_cast<std::size_t>(s - 1)]; }

// A value put back into its range: the multiplier of the slot is halved,
// the warning goes to the screen and to the listing.
void Reset(const Profile_Call& c, int32_t s, float value, const char* warning) {
  // The halving stays in the stored multiplier, so a slot reset in three successive cycles goes
  // from 1 to 0.5, 0.25 and 0.125. The listed shift is left as the rule gave it. A null warning
  // keeps this quiet, for callers that print their own text or none.
  c.V(s) = value;
  c.Mult(s) *= 0.5f;
  if (warning != nullptr) {
    console::Print_Message_Con(warning);
    Write(Listing_Unit, "(a)", {warning});
  }
}

// The shifts of every slot; a cell refined through its constants takes its
// shifts on them, left in cell, and slots 6-11 take the metric of the
// shifted cell.
void Apply_Slot_Shifts(const Profile_Call& c, int32_t& n_out, Stored_Marks& marks, Cell6* cell,
                       std::array<bool, 6>& cell_recorded) {
  // Shifts run over all slots in ascending order. Without a cell, slots 6-11 are shifted directly
  // as stored; with one, the shift goes to the cell constants and the slots are rewritten at the
  // end.
  const int32_t npr = Phase_Pat(c.ph, c.p).Npr;
  const bool tof = Pcr_Pat(c.p).IXUNIT == 1;
  for (int32_t s = 1; s <= Phase_Slots; ++s) {
    const int32_t n = Phase_Param_No(c.ph, s, c.p);
    const bool constant = cell && s >= Ph_Cell_A && s <= Ph_Cell_F;
    // Zeroing the shift and sigma keeps numbers from an earlier call out of the listing. The entry
    // in cell_recorded stays as the caller set it, which is false.
    if (constant && !codes::Constant_Slot(c.ph, s - Ph_Cell_A)) {
      // The constant the Laue class sets: the metric of the shifted cell
      // gives the slot.
      Slot_Shifts[static_cast<std::size_t>(s - 1)] = Slot_Sigma(s) = 0.0f;
      continue;
    }
    // The reference points either into the caller's cell copy or at the stored slot, so the rule
    // and the tests below work on whichever one is being refined.
    float& value = constant ? (*cell)[static_cast<std::size_t>(s - Ph_Cell_A)] : c.V(s);
    // Kept for slots 4 and 47, whose safeguard returns to the value before the shift instead of to
    // a fixed number.
    const float before = value;
    const Shift_Sigma r = Apply_Shift_Rule(value, n, c.Mult(s), {Pcr.R_pr, false, true}, n_out, marks);
    Slot_Shifts[static_cast<std::size_t>(s - 1)] = r.Shift;
    Slot_Sigma(s) = r.Sigma;
    if (s >= Ph_Cell_A && s <= Ph_Cell_F) cell_recorded[static_cast<std::size_t>(s - Ph_Cell_A)] = r.Recorded;
    // A slot without a parameter number leaves here, as does one numbered up to NREFPAR while
    // NRELL is nonzero. Such a slot can therefore still be negative when Safeguards looks at it
    // later.
    if (n == 0 || (Pcr.NRELL != 0 && n <= Pcr.NREFPAR)) continue;
    // Safeguards of the slots moved freely; the record of the rule keeps
    // the value as shifted.
    if (npr == 7 || npr == 4) {
      // Only negative values are replaced; exactly zero is accepted. The sigma of 1 takes the
      // place of the one the rule returned, which belonged to the value now discarded.
      if ((s == 15 || s == 16) && value < 0.0f) {
        Reset(c, s, 0.0001f, nullptr);
        Slot_Sigma(s) = 1.0f;
      } else if (s == 33 && value < 0.0f) {
        Reset(c, s, 0.00001f, nullptr);
        Slot_Sigma(s) = 1.0f;
      }
    }
    if (tof) {
      // After this reset the similar test on slot 41 in Safeguards finds 0.0001 and does nothing,
      // so the multiplier is halved once and no warning is printed.
      if (s == 41 && value < 0.0f && Pattern(c.p).Iabscor == 4) {
        Reset(c, s, 0.0001f, nullptr);
        Slot_Sigma(s) = 1.0f;
      } else if ((s == 47 || s == 4) && value < 0.0f && Pcr_Pat(c.p).IRESO == 0) {
        // The old value comes back with a sigma of zero, while the listed shift still shows the
        // move that was tried.
        Reset(c, s, before, nullptr);
        Slot_Sigma(s) = 0.0f;
      }
    }
  }
  if (!cell) return;
  // The metric is computed once all six constants have had their turn, since a component of it can
  // depend on more than one of them. Converting inside the loop would mix shifted and unshifted
  // constants.
  const Cell6 metric = codes::Metric_Of(*cell);
  for (int32_t i = 0; i < 6; ++i) c.V(Ph_Cell_A + i) = metric[static_cast<std::size_t>(i)];
}

// These checks run after the shifts and look at the value alone, whether or not the slot was
// refined in this cycle. Their warnings go to the listing even when the full listing is off.
void Safeguards(const Profile_Call& c) {
  const int32_t irf = std::abs(Phase_Pat(c.ph, c.p).Irf);
  if (irf == 4) {
    for (int32_t s = 1; s <= 38; ++s) {
      // For Irf 4 or -4 the scale factors are spread over slots 1-5, 12, 20-34 and 36-38. The
      // slots between them hold other quantities, such as the cell in 6-11, and must not be forced
      // positive here.
      const bool scale = s <= 5 || s == 12 || (s >= 20 && s <= 34) || s >= 36;
      if (!scale || c.V(s) >= 0.0f) continue;
      // Slot 12 is reported as number 6 because the cell takes slots 6-11 and the sixth scale
      // comes after it. The other scales are reported by their slot number.
      console::Print_Message_Number_Con(" WARNING, Negative Scale factor number:", s == 12 ? 6 : s, 0.0f, 1);
      console::Print_Message_Con(
          " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
      // The replacement is tiny but above zero, so the scale stays positive. The warning is passed
      // as null because the screen and the listing get different wording.
      Reset(c, s, 1.0e-10f, nullptr);
      Write(Listing_Unit, "(a)", {" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"});
    }
    return;
  }
  // Other phases have a single scale in slot 1, so the message names the phase instead of a scale
  // number.
  if (c.V(1) < 0.0f) {
    console::Print_Message_Number_Con(" WARNING, Negative Scale factor for phase:", c.ph, 0.0f, 1);
    console::Print_Message_Con(
        " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
    Reset(c, 1, 1.0e-10f, nullptr);
    Write(Listing_Unit, "(a)", {" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"});
  }
  if (Pcr_Pat(c.p).IXUNIT == 1) {
    if (c.V(17) < 0.0f) {
      console::Print_Message_Number_Con(" WARNING, Negative Extinction for phase:", c.ph, 0.0f, 1);
      console::Print_Message_Con(
          " Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      Reset(c, 17, 0.0001f, nullptr);
      Write(Listing_Unit, "(a)", {" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2"});
    }
    // This reaches a negative slot 41 that the shift loop left alone, for instance one that is not
    // refined.
    if (Pattern(c.p).Iabscor == 4 && c.V(41) < 0.0f) {
      console::Print_Message_Con(
          " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      Reset(c, 41, 0.0001f, nullptr);
      Write(Listing_Unit, "(a)", {" WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2"});
    }
  }
  // Slot 13 is a fraction and is held within 0 to 1: -0.02 becomes 0 and 1.3 becomes 1, each time
  // with the multiplier halved.
  if (c.V(13) < 0.0f)
    Reset(c, 13, 0.0f, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  if (c.V(13) > 1.0f)
    Reset(c, 13, 1.0f, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  // A March-Dollase ratio of 1 means no preferred orientation, so the model restarts from a
  // neutral value. The limit applies to Nori 1 only, as slot 12 is read differently elsewhere.
  if (Pcr_Pat(c.p).NORI == 1 && c.V(12) < 0.0f)
    Reset(c, 12, 1.0f, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
}

// The items of a block: triples (value, shift, sigma) or pairs (value,
// sigma) of the slots; the cell triples take the direct cell.
void Add(std::vector<records::Item>& items, const Profile_Call& c, std::initializer_list<int32_t> slots,
         bool triple) {
  // The slots are taken in the order given, not sorted. That order has to match the fields of the
  // format the items are written with.
  for (int32_t s : slots) {
    items.emplace_back(c.V(s));
    if (triple) items.emplace_back(Slot_Shift(s));
    items.emplace_back(Slot_Sigma(s));
  }
}

// The compact records of the results file; without the strain form the
// items end with the "XYPA " pairs.
void Compact_Records(const Profile_Call& c, bool str0) {
  std::vector<records::Item> rec;
  // These 14 slots give 28 numbers, exactly what the groups from SCAL to XYPA hold. The five
  // strain-form slots add ten more, six for STRA and four for SIZE. A slot added or moved here
  // needs the same change in the format.
  Add(rec, c, {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}, false);
  if (str0) Add(rec, c, {18, 19, 20, 34, 51}, false);
  records::Write_Listing(Record_Unit,
                         "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
                         "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
                         rec);
}

// One piece of a main-block format: constant wavelength, time of flight,
// and whether it belongs to the strain form (Str 0) only.
struct Piece {
  const char* cw;
  const char* tof;
  bool strain_only;
};

// Only the strain piece is dropped when Str is not 0. The size piece stays although it then has no
// items, because it carries the closing parenthesis of the format.
std::string Compose(std::initializer_list<Piece> pieces, bool tof, bool str0) {
  std::string f;
  for (const Piece& p : pieces)
    if (str0 || !p.strain_only) f += tof ? p.tof : p.cw;
  return f;
}

// The lines after the main block: split pseudo-Voigt, time-of-flight
// gammas, second-wavelength widths and further shape parameters, with
// triples on the listing and pairs on the summary.
struct Tail_Formats {
  // The members are filled by position in the two callers, so their order matters. The formats
  // must fit triples in one caller and pairs in the other.
  const char* split;
  const char* gammas;
  const char* uvw_text;
  const char* uvw;
  const char* shape_cw7;
  const char* shape_cw;
  const char* shape_tof;
  const char* shape;
};

void Tail_Lines(const Profile_Call& c, int unit, bool triple, const Tail_Formats& f) {
  const bool tof = Pcr_Pat(c.p).IXUNIT == 1;
  const bool str0 = Phase(c.ph).Str == 0;
  const int32_t npr = Phase_Pat(c.ph, c.p).Npr;
  // The text, when there is one, is the first item and needs a format that begins with an A field;
  // split and gammas carry their text inside the format.
  auto line = [&](const char* text, const char* format, std::initializer_list<int32_t> slots) {
    std::vector<records::Item> items;
    if (text != nullptr) items.emplace_back(text);
    Add(items, c, slots, triple);
    records::Write_Listing(unit, format, items);
  };
  // Slots 46-49 serve two purposes: right-hand widths for shape 11 and gammas for time of flight.
  // Both lines belong to the strain form only.
  if (str0 && npr == 11) line(nullptr, f.split, {46, 47, 48, 49, 50});
  if (str0 && tof) line(nullptr, f.gammas, {46, 47, 48, 49});
  // Tail_Lines runs for the listing and again for the summary. Testing the unit ties the records
  // to the summary pass, so a final cycle writes them once.
  if (unit == Summary_Unit && Pcr.JCIL > 0) Compact_Records(c, str0);
  if (Pcr_Pat(c.p).Lambda2_Widths == 1) line(f.uvw_text, f.uvw, {43, 44, 45});
  // Shapes 5 and 6 have no such line. Slots 41 and 42 are labelled as absorption for time of
  // flight, as S_L and D_L for shape 7 and as plain shape parameters otherwise.
  if (npr == 4 || npr >= 7)
    line(tof ? f.shape_tof : (npr == 7 ? f.shape_cw7 : f.shape_cw), f.shape, {41, 42});
}

void Main_Block_Listing(const Profile_Call& c) {
  const bool tof = Pcr_Pat(c.p).IXUNIT == 1;
  const bool str0 = Phase(c.ph).Str == 0;
  const std::string f = Compose(
      {{str0 ? "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
             : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/",
        "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/", false},
       {"' => Overall tem. factor: ',3f12.6/", "' => Overall tem. factor: ',3f12.6/", false},
       {"' => Halfwidth parameters: ',/,3(5X,3F12.6,/),",
        "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),", false},
       {"' => Cell parameters: ',/,6(4x,3F12.6,/),", "' => Cell parameters: ',/,6(4x,3F12.6,/),", false},
       {"' => Preferred orientation: ',/,2(5X,3F12.6,/),", "' => Preferred orientation: ',/,2(5X,3F12.6,/),",
        false},
       {"' => Asymmetry parameters: ',/,4(5X,3F12.6,/),",
        "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),", false},
       {"' => X and Y parameters: ',/,2(5X,3F12.6,/),", "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),",
        false},
       {"' => Strain parameters: ',/,3(5x,3F12.6,/),", "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),",
        true},
       {"' => Size   parameters (G,L): ',2(/5x,3F12.6) )", "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )",
        false}},
      tof, str0);
  // The items follow the format piece by piece: 6 slots, 6 cell constants and 8 more slots make 20
  // triples, and the strain form adds 5. Changing a piece without its items would print values
  // under the wrong heading.
  std::vector<records::Item> items;
  Add(items, c, {1, 17, 2, 3, 4, 5}, true);
  const Cell_Update& cu = Last_Cell_Update;
  // The value and sigma of a cell constant come from Last_Cell_Update, so Update_Cell must have
  // run for this phase and pattern. Only the shift is taken from slots 6-11; for a cell not
  // refined through its constants it is the shift of the stored slot.
  for (int32_t i = 0; i < 6; ++i) {
    items.emplace_back(Cell_Constant(static_cast<std::size_t>(i)));
    items.emplace_back(Slot_Shift(6 + i));
    items.emplace_back(cu.Cell_Sigma[static_cast<std::size_t>(i)]);
  }
  Add(items, c, {12, 13, 14, 35, 36, 37, 15, 16}, true);
  if (str0) Add(items, c, {18, 19, 20, 34, 51}, true);
  records::Write_Listing(Listing_Unit, f, items);
  Tail_Lines(c, Listing_Unit, true,
             {"(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))",
              "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,"
              "(5X,3F12.6,/) )",
              " => U,V,W for Lambda(2): ", "(A,3(/5X,3F8.5))", " => Further shape parameters (S_L and D_L): ",
              " => Further shape parameters : ", " => Absorption parameters: ", "(A,2(/5X,3F10.6))"});
}

void Cell_Summary(const Profile_Call& c) {
  const Cell_Update& cu = Last_Cell_Update;
  Write(Summary_Unit, "(/a)", {" => Cell parameters      :"});
  for (std::size_t i = 0; i < 6; ++i)
    Write(Summary_Unit, "(27x,2f10.5)", {Cell_Constant(i), cu.Cell_Sigma[i]});
  Write(Summary_Unit, "(a)", {" "});
  if (Pcr.JCIL > 0) {
    // The record file gets the six constants on one line and the six sigmas on the next, followed
    // by the number of propagation vectors. The vector records come after these, as
    // Write_Vector_Summary is called next.
    std::vector<records::Item> v{"CELL "}, s{"SIGM "};
    for (std::size_t i = 0; i < 6; ++i) {
      v.emplace_back(Cell_Constant(i));
      s.emplace_back(cu.Cell_Sigma[i]);
    }
    records::Write_Listing(Record_Unit, "(a,6f10.5)", v);
    records::Write_Listing(Record_Unit, "(a,6f10.5)", s);
    Write(Record_Unit, "(a,i5)", {"NNVK ", Phase(c.ph).Nvk});
  }
}

void Main_Block_Summary(const Profile_Call& c) {
  const bool tof = Pcr_Pat(c.p).IXUNIT == 1;
  const bool str0 = Phase(c.ph).Str == 0;
  const std::string f = Compose(
      {{"(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,",
        "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,", false},
       {"' => Overall tem. factor  : ',2F10.5/,", "' => Overall tem. factor  : ',2F10.5/,", false},
       {"' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),",
        "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),", false},
       {"' => Preferred orientation: ',2F10.5/27X,2F10.5/,",
        "' => Preferred orientation: ',2F10.5/27X,2F10.5/,", false},
       {"' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),",
        "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),", false},
       {"' => X and y parameters   : ',2F10.5/27X,2F10.5/,",
        "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,", false},
       {"' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),",
        "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),", true},
       {"' => Size parameters (G,L): ',2F10.5/27X,2F10.5)",
        "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)", false}},
      tof, str0);
  std::vector<records::Item> items;
  // The cell slots are absent because Cell_Summary has already written them. The remaining 14
  // pairs, or 19 with the strain form, must keep the order of the format pieces.
  Add(items, c, {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}, false);
  if (str0) Add(items, c, {18, 19, 20, 34, 51}, false);
  records::Write_Listing(Summary_Unit, f, items);
  Tail_Lines(c, Summary_Unit, false,
             {"(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )",
              "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )",
              " => U,V,W for Lambda(2)  : ", "(A/3(27X,2F10.5/)/)", " => Add. shape parameters: ",
              " => Add. shape parameters: ", " => Absorption parameters: ", "(/A/2(27X,2F10.5/)/)"});
}

// The multi-axial March-Dollase model (Nor 2 and 3): a ratio r outside
// 0..3 or a fraction outside 0..1 goes back to its value before the shift
// with its multiplier halved; the last axis takes what the others leave of
// the whole, and fractions that leave less than nothing are all reset to
// equal shares. The block lists the axes with the values the model now
// holds.
void Multi_Axial_Orientation(const Profile_Call& c, bool full, bool final) {
  // The corrections below change the stored values and run in every cycle; full and final only
  // decide whether the block is printed.
  const int32_t nori = Pcr_Pat(c.p).NORI;
  if (nori != 2 && nori != 3) return;
  const Phase_Pattern& pp = Phase_Pat(c.ph, c.p);
  const int32_t naxes = std::clamp(pp.naxes, 0, Max_PO_Axes);
  if (naxes == 0) return;  // no direction given: the model has no texture
  // Axis 1 uses slots 85 and 86, axis 2 uses 87 and 88, with the ratio in the odd slot and the
  // fraction in the even one.
  auto r_slot = [](int32_t k) { return 83 + 2 * k; };
  auto f_slot = [](int32_t k) { return 84 + 2 * k; };
  for (int32_t k = 1; k <= naxes; ++k) {
    // The value before the shift is rebuilt by subtraction: a ratio of 3.2 reached by a shift of
    // 0.5 goes back to 2.7. This relies on nothing having altered the slot since the shift was
    // applied.
    const float r = c.V(r_slot(k)), f = c.V(f_slot(k));
    if (r < 0.0f || r > 3.0f)
      Reset(c, r_slot(k), r - Slot_Shift(r_slot(k)),
            " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
    if (f < 0.0f || f > 1.0f)
      Reset(c, f_slot(k), f - Slot_Shift(f_slot(k)),
            " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier "
            "divided by 2");
  }
  // With three axes and fractions 0.5 and 0.3 the last one becomes 0.2, whatever its own shift
  // was. A single axis gets the whole. This has to follow the resets above, so that only corrected
  // fractions enter the sum.
  float rest = 1.0f;
  for (int32_t k = 1; k < naxes; ++k) rest -= c.V(f_slot(k));
  c.V(f_slot(naxes)) = rest;
  // Fractions of 0.7 and 0.6 leave -0.3 for a third axis, so all three become 1/3. The multipliers
  // are not halved in this case.
  if (rest < 0.0f) {
    const char* warning =
        " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";
    console::Print_Message_Con(warning);
    Write(Listing_Unit, "(a)", {warning});
    for (int32_t k = 1; k <= naxes; ++k) c.V(f_slot(k)) = 1.0f / static_cast<float>(naxes);
  }
  auto block = [&](int unit) {
    Write(unit, "(//a)", {" =>  March-Dollase multi-axial model for preferred orientation "});
    Write(unit, "(a,i5)", {"     Number of Preferred Orientation Directions: ", naxes});
    if (nori == 3)
      Write(unit, "(a,i5)", {"     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps});
    Write(unit, "(a)", {"     Pref-hkl         March-Dollase(r)          Fraction  "});
    for (int32_t k = 1; k <= naxes; ++k) {
      const auto& d = pp.PO_Directions[static_cast<std::size_t>(k - 1)];
      Write(unit, "(3f6.2,2(f12.4,f9.4))",
            {d[0], d[1], d[2], c.V(r_slot(k)), Slot_Sigma(r_slot(k)), c.V(f_slot(k)), Slot_Sigma(f_slot(k))});
    }
  };
  if (full) block(Listing_Unit);
  if (final) block(Summary_Unit);
}

// The mode amplitudes of a phase given limits stay within them after the
// cycle's shifts: the first N_amplitudes are structural, the rest magnetic.
void Clamp_Mode_Amplitudes(const Profile_Call& c) {
  const Phase_Control& pc = Phase(c.ph);
  // Entry 1 is slot 98, and the minimum keeps the last entry within the slots that exist.
  const int32_t n = std::min(pc.Furth, Phase_Slots - 97);
  for (int32_t e = 1; e <= n; ++e) {
    const bool nuclear = e <= pc.N_amplitudes;
    const bool given = nuclear ? pc.Max_Amplitude_Given : pc.Max_Mag_Amplitude_Given;
    if (!given) continue;
    // The absolute value lets a limit be given with either sign and keeps the lower bound of
    // std::clamp at or below the upper one, which it requires. With a limit of 2, an amplitude of
    // -2.4 becomes -2; its shift, sigma and multiplier stay as they were.
    const float limit = std::fabs(nuclear ? pc.Max_Amplitude : pc.Max_Mag_Amplitude);
    c.V(97 + e) = std::clamp(c.V(97 + e), -limit, limit);
  }
}

// The amplitudes of a TLS rigid body or of symmetry modes (slots 98 on of
// pattern 1), with a hint in the summary for an amplitude small against its
// deviation.
void Amplitude_Listing(const Profile_Call& c, bool full, bool final) {
  const Phase_Control& pc = Phase(c.ph);
  const int32_t n = std::min(pc.Furth, Phase_Slots - 97);
  if (n <= 0) return;
  const int32_t jbt = std::abs(pc.Jbt);
  // For a rigid body all entries count as one group, so the magnetic heading below cannot appear.
  const int32_t nuclear = jbt == Abs_Jbt_Rigid_Body ? n : pc.N_amplitudes;
  if (jbt == Abs_Jbt_Rigid_Body) {
    if (full)
      Write(Listing_Unit, "(//a/a)",
            {" => TLS parameters ==>", "     Name            Value         Shift         Sigma"});
    if (final)
      Write(Summary_Unit, "(/a/a)",
            {" => TLS parameters  ==>", "        Name               Value         Sigma"});
  } else if (jbt == Abs_Jbt_Modes) {
    if (full)
      Write(Listing_Unit, "(//a/a)",
            {" => Amplitudes of symmetry modes ==>",
             "        Name             Value         Shift         Sigma"});
    if (final)
      Write(Summary_Unit, "(/a/a)",
            {" => Amplitudes of symmetry modes  ==>", "          Name            Value         Sigma"});
  }
  for (int32_t e = 1; e <= n; ++e) {
    const int32_t s = 97 + e;
    // With four structural amplitudes the magnetic heading comes before entry 5, slot 102. With
    // none it comes before the first entry, and with no magnetic ones it is left out.
    if (e == nuclear + 1) {
      const char* magnetic = " => Amplitudes of magnetic symmetry modes ==>";
      if (full) Write(Listing_Unit, "(/a/)", {magnetic});
      if (final) Write(Summary_Unit, "(/a/)", {magnetic});
    }
    const std::string name = vdl::Padded(pc.Further_Labels[static_cast<std::size_t>(s - 1)],
                                         Further_Label_Length);
    const float a = c.V(s), sigma = Slot_Sigma(s);
    if (full) Write(Listing_Unit, "(4x,a,3f14.6)", {name, a, Slot_Shift(s), sigma});
    if (!final) continue;
    // The ratio compares two sigmas with the amplitude: 0.05 with a sigma of 0.03 gives 1.2 and
    // the hint, while a sigma of 0.02 gives 0.8 and none. Amplitudes of 0.07 or more are never
    // marked, and the lower bound also keeps the division away from zero.
    const float q = std::fabs(a) > 1.0e-4f && std::fabs(a) < 0.07f && sigma > 1.0e-4f
                        ? 2.0f * sigma / std::fabs(a)
                        : 0.0f;
    Write(Summary_Unit, "(5x,a,2f14.6,a)",
          {name, a, sigma, q > 1.0f ? " => Amplitude candidate to be nullified" : ""});
  }
  if (final) Write(Summary_Unit, "(/a)", {" "});
}

}  // namespace

// One call handles one phase in one pattern: it shifts the slots, corrects them, shifts the
// vectors, updates the cell and only then writes. The state changes whether or not full or final
// is set, so skipping a call because nothing is printed would lose the cycle's shifts.
void Write_Profile_Cycle_Parameters(int32_t p, int32_t ph, int32_t& n_out, bool full, bool final,
                                    Stored_Marks& marks) {
  const Profile_Call c{p, ph};
  const bool direct = codes::Cell_Refined_Directly(ph, p);
  // A working copy of the constants, shifted only when the cell is refined through them. Otherwise
  // a null pointer is passed on and the copy goes unused.
  Cell6 cell = Phase_Pat(ph, p).Cell_Constants;
  std::array<bool, 6> cell_recorded{};
  Apply_Slot_Shifts(c, n_out, marks, direct ? &cell : nullptr, cell_recorded);
  // The amplitudes are kept in the slots of pattern 1, so the limits and the listing are handled
  // once per phase. The limits come first, so the listing shows the values the model will use.
  if (p == 1 && std::abs(Phase(ph).Jbt) == Abs_Jbt_Modes) Clamp_Mode_Amplitudes(c);
  if (p == 1) Amplitude_Listing(c, full, final);
  const int32_t irf = Phase_Pat(ph, p).Irf;
  const char* header = irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (full) Write(Listing_Unit, "(/a,i3)", {header, p});
  if (final) Write(Summary_Unit, "(/a,i3)", {header, p});
  // Called after the header, so its warnings stand under the heading of the right pattern, and
  // before the blocks below, so they print the corrected values.
  Safeguards(c);
  Shift_Propagation_Vectors(p, ph, n_out, marks);
  // This has to come before the listing and summary blocks, which read the cell and its sigmas
  // from Last_Cell_Update.
  Update_Cell(p, ph, direct ? &cell : nullptr, &cell_recorded);
  // Phases with Irf 4 or -4 have their own block and stop here, so the strain, size and
  // multi-axial sections are not reached for them.
  if (std::abs(irf) == 4) {
    Write_Integrated_Block(p, ph, full, final, {Slot_Shifts, Slot_Sigmas});
    if (full) Write_Vector_Listing(ph);
    return;
  }
  if (full) {
    Main_Block_Listing(c);
    Write_Vector_Listing(ph);
  }
  if (final) {
    Cell_Summary(c);
    Write_Vector_Summary(ph);
    Main_Block_Summary(c);
  }
  const Slot_Lists lists{Slot_Shifts, Slot_Sigmas};
  Write_Shift_Listing(p, ph, full, final, lists);
  Write_Strain_Listing(p, ph, full, final, lists);
  Write_Size_Listing(p, ph, full, final, lists);
  // Called even when nothing is printed, because it also corrects the ratios and sets the last
  // fraction.
  Multi_Axial_Orientation(c, full, final);
}

}  // namespace qd::cycle_listing
