/*
 * Builds the text names of parameter slots and gives them to the refined parameters. The public
 * builders pick a stem, in most cases from the kind of phase or pattern in the shared run state,
 * and pass it with a label or number and the suffixes to Compose, which keeps the field length;
 * names of further phase parameters are cut directly instead. Set_Param_Names walks the items of
 * the run, gets a parameter number for each, and lets the matching builder write into NAMPAR. The
 * run state has to be filled before these calls, and a changed stem needs the same change in the
 * decoder's tables.
 */
#include "qd/param_names/param_names.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::param_names {
namespace {

std::string Num(int32_t n) { return std::to_string(n); }
std::string Ph(int32_t p) { return "_ph" + Num(p); }
std::string Pat(int32_t q) { return "_pat" + Num(q); }

// The pieces joined into a field of length characters: a piece that does not
// fit ends the name with " ..?" after the pieces placed before it.
std::string Compose(std::size_t length, std::initializer_list<std::string_view> pieces) {
  // The pieces are views, often of temporary strings made in the caller's argument list. They live
  // until the call ends, so the text has to be copied into out and no view may be kept.
  std::string out;
  for (std::string_view piece : pieces) {
    const std::string_view used = vdl::Used(piece);
    // An exact fit is allowed. With length 20, "Pop_Chir_MagD_", "12" and "_ph1" make exactly 20
    // characters; with "_ph10" the total would be 21, so the name becomes "Pop_Chir_MagD_12 ..?".
    if (out.size() + used.size() > length) {
      out += " ..?";
      // The marker itself may be cut: after 19 characters only its leading blank fits, and after
      // 20 nothing of it does.
      if (out.size() > length) out.resize(length);
      break;
    }
    out += used;
  }
  return std::string(vdl::Used(out));
}

std::string Atom_Stem(int32_t slot, const Phase_Control& ph) {
  // The tests in the chains below are ordered: Isy -2 wins over Hel 2, which wins over the Jbt
  // kinds. Slots 6 to 11 look at the signed Jbt, slots 12 to 15 at its absolute value.
  const int32_t isy = ph.Isy, hel = ph.Hel, jbt = ph.Jbt, ajbt = std::abs(jbt);
  const bool jm = jbt == Jbt_Magnetic || jbt == Jbt_Crystal_Magnetic,
             jn = jbt == Jbt_Magnetic_Spherical || jbt == Jbt_Crystal_Magnetic_Spherical;
  switch (slot) {
    case 1: return "X_";
    case 2: return "Y_";
    case 3: return "Z_";
    case 4: return "Biso_";
    case 5: return "Occ_";
    case 6: return isy == -2 ? "C1_" : hel == 2 ? "Mr_" : jm ? "Rx_" : "Rmom_";
    case 7:
      return isy == -2                          ? "C2_"
             : hel == 2                         ? "Mi_"
             : jm                               ? "Ry_"
             : (jn || jbt == Jbt_User_Magnetic) ? "RPhi_"
                                                : "ThRGB_";
    case 8:
      return isy == -2                  ? "C3_"
             : hel == 2                 ? "HChi_"
             : jm                       ? "Rz_"
             : jn                       ? "RThet_"
             : jbt == Jbt_User_Magnetic ? "Mphas_"
                                        : "PhRGB_";
    case 9:
      return isy == -2                  ? "C4_"
             : hel == 2                 ? "HPhi_"
             : jm                       ? "Ix_"
             : jn                       ? "Imon_"
             : jbt == Jbt_User_Magnetic ? "PhCon_"
                                        : "Dm_In_";
    case 10:
      return isy == -2                  ? "C5_"
             : hel == 2                 ? "HThet_"
             : jm                       ? "Iy_"
             : jn                       ? "IPhi_"
             : jbt == Jbt_User_Magnetic ? "ThCon_"
                                        : "TheIn_";
    case 11: return isy == -2 ? "C6_" : jm ? "Iz_" : jn ? "IThet_" : "PhiIn_";
    // Isy is not tested here, so the "C" series skips this slot: "C6_" is slot 11 and "C7_" slot
    // 13.
    case 12: return (ajbt == Abs_Jbt_Magnetic || ajbt == Abs_Jbt_Crystal_Magnetic) ? "Mphas_" : "X_RGB_";
    case 13: return isy == -2 ? "C7_" : ajbt == Abs_Jbt_Rigid_Body ? "Y_RGB_" : "bet11_";
    case 14: return isy == -2 ? "C8_" : ajbt == Abs_Jbt_Rigid_Body ? "Z_RGB_" : "bet22_";
    case 15: return isy == -2 ? "C9_" : ajbt == Abs_Jbt_Rigid_Body ? "ChRGB_" : "bet33_";
    case 16: return "bet12_";
    case 17: return "bet13_";
    case 18: return "bet23_";
    // Takes the slots from 19 on, so slot 30 gives "FF12_". Values below 1 would land here too,
    // which is why Name_Atom_Params turns them away first.
    default: return "FF" + Num(slot - 18) + "_";
  }
}

// The stem of a phase-pattern slot below the further parameters ("" for
// none).
std::string Phase_Slot_Stem(int32_t phase, int32_t j, int32_t pattern) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const bool irf4 = pp.Irf == 4, nodom = ph.N_Domains == 0, tof = Pcr_Pat(pattern).IXUNIT == 1;
  const int32_t npr = pp.Npr;
  // Names a slot by one of two numberings, depending on whether the phase has domains: slot 2 is
  // "Scale2" without them and "Dom_x1" with them.
  const auto sc = [&](int32_t scale, int32_t dom) {
    return nodom ? "Scale" + Num(scale) : "Dom_x" + Num(dom);
  };
  switch (j) {
    // The number 1 appears only with Irf 4 and no domains; with domains the slot stays plain
    // "Scale" and the "Dom_x" numbers start at slot 2.
    case 1: return irf4 && nodom ? "Scale1" : "Scale";
    case 2: return irf4 ? sc(2, 1) : "Bover";
    case 3: return irf4 ? sc(3, 2) : tof ? "Sig-2" : npr == 11 ? "U-left" : "U-Cagl";
    case 4: return irf4 ? sc(4, 3) : tof ? "Sig-1" : npr == 11 ? "V-left" : "V-Cagl";
    case 5: return irf4 ? sc(5, 4) : tof ? "Sig-0" : npr == 11 ? "W-left" : "W-Cagl";
    case 6: return "Cell_A";
    case 7: return "Cell_B";
    case 8: return "Cell_C";
    case 9: return "Cell_D";
    case 10: return "Cell_E";
    case 11: return "Cell_F";
    case 12: return irf4 ? sc(6, 5) : "Or1";
    case 13: return irf4 ? "Ext1" : "Or2";
    case 14: return irf4 ? "Ext2" : tof ? "Alpha0" : "Asym1";
    case 15: return irf4 ? "Ext3" : tof ? "XTOF" : npr == 11 ? "X-left" : "X-tan";
    case 16: return irf4 ? "Ext4" : tof ? "YTOF" : npr == 11 ? "Y-left" : "Y-cos";
    case 17:
      // A profile number outside this chain leaves the slot without a name, and the caller then
      // returns an empty text.
      return irf4 ? "Ext5" : tof ? "ExtTOF" : (npr == 5 || npr == 12) ? "EtaPV" : npr == 6 ? "MPears" : "";
    case 18: return irf4 ? "Ext6" : "Strain1";
    case 19: return irf4 ? "Ext7" : "Strain2";
    case 33: return irf4 ? sc(20, 19) : "LorStr";
    case 34: return irf4 ? sc(21, 20) : tof ? "Z1" : "G-Size";
    // The IXUNIT test comes before the Irf test here, unlike in the neighbouring slots: a phase
    // with Irf 4 in a pattern with IXUNIT 1 gets "Beta0".
    case 35: return tof ? "Beta0" : irf4 ? "x-Lamb1_2" : "Asym2";
    case 36: return irf4 ? sc(22, 21) : tof ? "Alpha1" : "Asym3";
    case 37: return irf4 ? sc(23, 22) : tof ? "Beta1" : "Asym4";
    case 38: return irf4 ? sc(24, 23) : "Shift1";
    case 39: return irf4 ? "Chir_frac" : "Shift2";
    case 40: return irf4 ? "" : "Shift3";
    case 41: return tof ? "TOF_Abs1" : (npr == 7 || npr == 12) ? "SL_asym" : "Shp1";
    case 42: return tof ? "TOF_Abs2" : (npr == 7 || npr == 12) ? "DL_asym" : "Shp2";
    case 43: return "U-Lam2";
    case 44: return "V-Lam2";
    case 45: return "W-Lam2";
    case 46: return tof ? "Gam-2" : "U-Rght";
    case 47: return tof ? "Gam-1" : "V-Rght";
    case 48: return tof ? "Gam-0" : "W-Rght";
    case 49: return tof ? "LStr" : "EtaRght0";
    case 50: return tof ? "LSiz" : "X-Rght";
    case 51: return tof ? "Z0" : "L-Size";
    case 60: return "Alph0t";
    case 61: return "Beta0t";
    case 62: return "Alph1t";
    case 63: return "Beta1t";
    case 95: return "phZero";
    case 96: return "phSyCos";
    case 97: return "phSySin";
    default: break;
  }
  // Slot 20 gives "Scale7", "Dom_x6" or "Strain3", and slot 32 gives "Scale19", "Dom_x18" or
  // "Strain15". The series continue the numbers of the single cases above.
  if (j >= 20 && j <= 32) return irf4 ? sc(j - 13, j - 14) : "Strain" + Num(j - 17);
  if (j >= 52 && j <= 59) return "Size" + Num(j - 50);
  if (j >= 64 && j <= 84) {
    const int32_t t = j - 63;
    // With |ModS| of 100 or more the 21 slots split into 6 and 15: slot 71 has t = 8 and becomes
    // "D4_Shf2", otherwise "Shf8".
    if (std::abs(ph.ModS) >= 100) return t <= 6 ? "D2_Shf" + Num(t) : "D4_Shf" + Num(t - 6);
    return "Shf" + Num(t);
  }
  if (j >= 85 && j <= 94) {
    const int32_t t = j - 84;
    // Odd and even t form pairs with a common number: slots 85 and 86 both carry 1, slots 93 and
    // 94 both carry 5.
    return t % 2 == 1 ? "PO_MDol_" + Num((t + 1) / 2) : "PO_Frac_" + Num(t / 2);
  }
  return "";
}

// The parameter number of an item: its stored number once the codes are
// decoded, otherwise |code| / 10 truncated.
int32_t Number_Of(int32_t stored, float code) {
  // Before decoding, the number is still packed in the code: 121.0 and -121.0 both give 12. A code
  // below 10 in size gives 0, which the caller treats as no parameter.
  if (Pcr.Codes_Decoded) return stored;
  const float n = std::trunc(std::abs(code) / 10.0f);
  // Converting a float outside the range of int32_t is undefined, so large values become 0; a NaN
  // fails the comparison and also becomes 0.
  return n < 2.0e9f ? static_cast<int32_t>(n) : 0;
}

}  // namespace

void Name_Atom_Params(int32_t atom, int32_t slot, int32_t phase, std::string& name, std::size_t length) {
  name.clear();
  // Without this test slot 0 would reach the default of Atom_Stem and be named "FF-18_".
  if (slot < 1) return;
  name = Compose(length, {Atom_Stem(slot, Phase(phase)), Atom(atom).Atom_Label, Ph(phase)});
}

void Name_Kvector_Params(int32_t phase, int32_t kvec, int32_t component, std::string& name,
                         std::size_t length) {
  const char* stem = component == 1 ? "Kx_" : component == 2 ? "Ky_" : component == 3 ? "Kz_" : "PVK_unknown";
  name = Compose(length, {stem, Num(kvec), Ph(phase)});
}

void Name_MagDomain_Params(int32_t phase, int32_t value, int32_t domain, std::string& name,
                           std::size_t length) {
  const char* stem = value == 1 ? "Pop_MagD_" : value == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
  name = Compose(length, {stem, Num(domain), Ph(phase)});
}

void Name_Phase_Pattern_Params(int32_t phase, int32_t slot, int32_t pattern, std::string& name,
                               std::size_t length) {
  // Clearing first lets the paths below that find no name simply return and leave an empty text.
  name.clear();
  const std::string suffix = Ph(phase) + Pat(pattern);
  if (slot <= 0) {
    name = Compose(length, {"PAR_unknown", suffix});
    return;
  }
  const Phase_Control& ph = Phase(phase);
  if (slot <= 97) {
    const std::string stem = Phase_Slot_Stem(phase, slot, pattern);
    if (!stem.empty()) name = Compose(length, {stem, suffix});
    return;
  }
  if (slot <= 97 + ph.Furth) {
    // Slot 98 is the first further parameter and its label sits at index 97. The label is joined
    // without Compose, so a long name loses its end and gets no marker.
    name = std::string(vdl::Used(ph.Further_Labels[static_cast<std::size_t>(slot - 1)])) + suffix;
    if (name.size() > length) name.resize(length);
    name = std::string(vdl::Used(name));
    return;
  }
  if (Phase_Pat(phase, pattern).Nsp_Ref <= 0) return;
  static constexpr const char* Special[5] = {"DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref", "DYG2_ref"};
  // Position after the further parameters, counted from 1 and split into reflection k and item m.
  // For slot 108 with Furth 2, o is 9, k is 2 and m is 4, which gives "DUS1_ref2".
  const int32_t o = slot - 97 - ph.Furth;
  const int32_t k = (o - 1) / 5 + 1;
  const int32_t m = o - 5 * (k - 1);
  name = Compose(length, {Special[m - 1], Num(k), suffix});
}

void Name_Global_Params(int32_t slot, int32_t pattern, std::string& name, std::size_t length) {
  name.clear();
  const int32_t ix = Pcr_Pat(pattern).IXUNIT;
  const std::string suffix = Pat(pattern);
  // With IXUNIT 10 the slots have a numbering of their own, so this branch returns before the
  // fixed stems. Slot 12 becomes "Laue_Abs_0" and slot 40 "Laue_flux_0".
  if (ix == 10) {
    if (slot <= 0) return;
    if (slot <= 11)
      name = Compose(length, {"Laue_DEff_", Num(slot), suffix});
    else if (slot <= 39)
      name = Compose(length, {"Laue_Abs_", Num(slot - 12), suffix});
    else
      name = Compose(length, {"Laue_flux_", Num(slot - 40), suffix});
    return;
  }
  if (slot <= 0) {
    name = Compose(length, {"GLB_unknown", suffix});
    return;
  }
  // Slot 14 becomes "Bck_0". Together with the test above, this keeps the index into Stems between
  // 0 and 12.
  if (slot >= 14) {
    name = Compose(length, {"Bck_", Num(slot - 14), suffix});
    return;
  }
  static constexpr const char* Stems[13] = {"Zero",    "SyCos",    "SySin",     "Ztherm", "Dtt1t",
                                            "Dtt2t",   "Xcross",   "Wcross",    "Lambda", "P0_mabs",
                                            "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  std::string stem = Stems[slot - 1];
  // Three fixed slots change their name when IXUNIT is not 0; the remaining ones, such as "Dtt1t"
  // in slot 5, keep theirs.
  if (ix != 0 && slot == 2) stem = "Dtt1";
  if (ix != 0 && slot == 3) stem = "Dtt2";
  if (ix != 0 && slot == 9) stem = "TOF_2Theta";
  name = Compose(length, {stem, suffix});
}

void Set_Param_Names(int32_t n_refined) {
  if (!Arr.NAMPAR.Allocated()) return;
  // The count is limited to the size of NAMPAR, so a larger n_refined cannot lead to a write past
  // its end.
  const int32_t n_max = std::min(n_refined, Arr.NAMPAR.Extent[0]);
  if (n_max < 1) return;
  // One extra entry lets the vector be indexed by the parameter number itself. It is declared
  // outside the pass loop so that the second pass leaves the names given by the first alone.
  std::vector<bool> claimed(static_cast<std::size_t>(n_max) + 1, false);
  // A parameter is named after the quantity whose value the cycles record
  // for it: the first that carries it with a positive multiplier, or, when
  // none does, the first.
  for (const bool positive_only : {true, false}) {
    // Names a parameter at most once. If an atom has code -121 and a later phase slot 121,
    // parameter 12 is named after the phase slot in the first pass; were both negative, the second
    // pass would take the atom. Only the sign test always uses the code, even when the number
    // comes from the stored value.
    const auto claim = [&](int32_t stored, float code, auto&& build) {
      const int32_t n = Number_Of(stored, code);
      if (n < 1 || n > n_max || claimed[static_cast<std::size_t>(n)] || (positive_only && !(code > 0.0f)))
        return;
      build(Arr.NAMPAR(n));
      claimed[static_cast<std::size_t>(n)] = true;
    };
    // Number of atoms in the phases before p, so offset + i is the atom's number through all
    // phases, as the atom accessors and Name_Atom_Params take it.
    int32_t offset = 0;
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
      const Phase_Control& ph = Phase(p);
      for (int32_t i = 1; i <= ph.Nat; ++i) {
        const int32_t a = offset + i;
        for (int32_t j = 1; j <= Atom_Slots; ++j)
          claim(Atom_Param_No(a, j), Atom_Code(a, j),
                [&](std::string& name) { Name_Atom_Params(a, j, p, name); });
      }
      // Vectors and components count from 1 for the names but from 0 in the arrays, hence the
      // subtractions.
      for (int32_t k = 1; k <= ph.Nvk && k <= Max_Kvectors; ++k)
        for (int32_t c = 1; c <= 3; ++c)
          claim(ph.Prop_Vector_Param_No[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)],
                ph.Prop_Vector_Codes[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)],
                [&](std::string& name) { Name_Kvector_Params(p, k, c, name); });
      // A set number outside 1 to Max_Dom_Sets, such as 0, means no domain populations are looked
      // at for this phase.
      if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
        const Magnetic_Domain_Set& set = MagDom(ph.Dom_Set);
        for (int32_t d = 1; d <= set.N_Dom && d <= Max_Domains; ++d)
          for (int32_t v = 1; v <= 2; ++v)
            claim(set.Dom_Pop_Param[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(v - 1)],
                  set.Dom_Pop_Code[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(v - 1)],
                  [&](std::string& name) { Name_MagDomain_Params(p, v, d, name); });
      }
      for (int32_t q = 1; q <= Dim.NPATT; ++q)
        for (int32_t j = 1; j <= Phase_Slots; ++j)
          claim(Phase_Param_No(p, j, q), Phase_Code(p, j, q),
                [&](std::string& name) { Name_Phase_Pattern_Params(p, j, q, name); });
      // Added only after the phase's atoms are done; moving it before the atom loop would shift
      // every atom number of the phase.
      offset += ph.Nat;
    }
    // The patterns' own slots come last, so within one pass a parameter shared with a phase item
    // keeps the name of the phase item.
    for (int32_t q = 1; q <= Dim.NPATT; ++q)
      for (int32_t j = 1; j <= Pattern_Slots; ++j)
        claim(Pattern_Param_No(j, q), Pattern_Code(j, q),
              [&](std::string& name) { Name_Global_Params(j, q, name); });
  }
}

}  // namespace qd::param_names
