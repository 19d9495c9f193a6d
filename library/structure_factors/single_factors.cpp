/*
 * Computes structure factors one reflection at a time, for a list on the threads, from the tables
 * of a list calculation, or at real-valued indices for three radiations at once.
 * Setup_Single_SF_Tables must succeed before the single and list routes run, and the tabulated
 * route needs SF_Tables set up and its OTF filled. The list route sums several reflections
 * together in lanes where these are available and goes one by one otherwise. Refusals go through
 * Set_Err_Structure_Factors, so a zero result means something only together with the error state.
 */
#include "vdl/structure_factors/single_factors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

#include "vdl/common/text.hpp"

#include "vdl/structure_factors/internal.hpp"
#include "vdl/structure_factors/single_sums.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::structure_factors {

namespace {

// Reflections per chunk of a list computed on the threads.
constexpr int32_t Reflections_Per_Chunk = 64;

// The set-up radiation that a radiation letter calls for ("" for none).
std::string_view Radiation_Of(std::string_view rad) {
  // Only the first character counts and only in upper case: "Xray" gives XRA, "x" gives none. The
  // empty case has to be handled before rad[0] is read.
  if (rad.empty()) return "";
  switch (rad[0]) {
    case 'N': return "NUC";
    case 'X': return "XRA";
    case 'E': return "ELE";
    default: return "";
  }
}

// A true result also guarantees that rad is not empty, which the callers rely on when they read
// rad[0] afterwards.
bool Check_Letter(std::string_view rad, const std::string& setup_radiation) {
  const std::string_view wanted = Radiation_Of(rad);
  if (wanted.empty()) {
    Set_Err_Structure_Factors("The radiation letter of a structure factor must be N, X or E, not \"" +
                              std::string(rad.substr(0, 1)) + "\"");
    return false;
  }
  if (wanted != setup_radiation) {
    Set_Err_Structure_Factors("The structure-factor tables were set up for " + setup_radiation +
                              ", not for " + std::string(wanted));
    return false;
  }
  return true;
}

// The temperature factors of each Biso and the species' factors in the
// lanes of block for the first count reflections at sn.
void Lane_Factors(char letter, std::span<const float> sn, std::size_t count,
                  const Atom_Site_List<float>& sites, Single_Buffers<float>& b, Lane_Block& block) {
  // Both arrays keep the lanes of one quantity together: entry g of lane j is at g * Lanes + j.
  // The assignment zeroes everything, so lanes from count on hold zeros and not values of an
  // earlier block. For neutrons f is empty.
  block.t.assign(sites.biso_first.size() * Lanes, 0.0f);
  block.f.assign(static_cast<std::size_t>(letter == 'N' ? 0 : FF_Count) * Lanes, 0.0f);
  for (std::size_t j = 0; j < count; ++j) {
    // The exponential is taken once per distinct Biso, with the first site of each group supplying
    // the value, and not once per atom.
    for (std::size_t g = 0; g < sites.biso_first.size(); ++g)
      block.t[g * Lanes + j] = std::exp(-sites.site[sites.biso_first[g]].biso * sn[j]);
    Species_Factors<float>(letter, sn[j], b.f);
    for (std::size_t sp = 0; sp < b.f.size(); ++sp) block.f[sp * Lanes + j] = b.f[sp];
  }
}

// The terms of the atoms' weights for a list.
Lane_Atoms Lane_Atoms_Of(char letter, float k, std::size_t nat) {
  Lane_Atoms a;
  a.letter = letter, a.k = k;
  // Copies the first nat terms, so nat must not exceed the size of Single_AFP; Check_Single_Setup
  // has compared the sizes before.
  a.afp.assign(Single_AFP.begin(), Single_AFP.begin() + static_cast<std::ptrdiff_t>(nat));
  for (std::size_t i = 0; i < nat; ++i) {
    // The cell factor k is multiplied in once here, because the single-reflection tables are kept
    // unscaled.
    a.k_afp.push_back(k * Single_AFP[i]);
    a.k_afpp.push_back(k * Single_AFPP[i]);
    // Turns the species number counted from 1 into an index from 0. FF_Index is not read for
    // neutrons, whose set-up does not fill it.
    a.species.push_back(letter == 'N' ? 0 : static_cast<std::size_t>(FF_Index[i] - 1));
  }
  return a;
}

// The structure factors of the first count (at most Lanes) reflections of
// h, summed at once in the lanes of block; fc, when not empty, gets F.
void Lane_Structure_Factors(bool powder, std::span<const vdl::reflections::Hkl_I> h,
                            std::span<const float> sn, int32_t count, const Atom_Site_List<float>& sites,
                            const Lane_Atoms& atoms, const Space_Group& grp, std::span<float> sf2,
                            std::span<std::complex<float>> fc, Single_Buffers<float>& b, Lane_Block& block) {
  const auto nop = static_cast<std::size_t>(Reduced_Op_Count(grp));
  const auto lanes = static_cast<std::size_t>(count);
  block.nop = static_cast<int32_t>(nop);
  // Resizing with zeros for each call matters for the last block of a chunk, which may use fewer
  // lanes than the one before.
  block.h.assign(nop * 3 * Lanes, 0.0f);
  block.ht.assign(nop * Lanes, 0.0f);
  for (std::size_t j = 0; j < lanes; ++j) {
    for (std::size_t o = 0; o < nop; ++o) {
      vdl::reflections::Hkl_I hr{};
      Operator_Phase<float>(h[j], grp.Operators[o], hr, block.ht[o * Lanes + j]);
      // Component m of operator o occupies row o * 3 + m, one value per lane: operator 2,
      // component 1 is row 7, and lane j is at 7 * Lanes + j.
      for (std::size_t m = 0; m < 3; ++m) block.h[(o * 3 + m) * Lanes + j] = static_cast<float>(hr[m]);
    }
  }
  Lane_Factors(atoms.letter, sn, lanes, sites, b, block);
  Lane_Sums sums;
  Sum_Lanes(sites, atoms, grp.Centrosymmetry_Code == 2, block, sums);
  // Only the lanes in use are finished, so sf2, and fc unless empty, need just count elements.
  for (std::size_t j = 0; j < lanes; ++j)
    sf2[j] = Finish_Sums(powder, sums.sra[j], sums.srb[j], sums.sia[j], sums.sib[j],
                         fc.empty() ? nullptr : &fc[j]);
}

}  // namespace

// Prepares the tables for one atom list and one radiation, replacing any earlier set-up. Changing
// either calls for a new set-up.
void Setup_Single_SF_Tables(const Atom_List& atm, std::optional<std::string_view> mode,
                            std::optional<float> lambda, std::optional<int> lun) {
  const std::string code = Normalised_Radiation(mode);
  Init_Err_Structure_Factors();
  // The flag drops first and rises only at the end, so each early return and each failure leaves
  // the calculations refusing to run.
  Single_SF_Tables_Ready = false;
  const auto nat = static_cast<std::size_t>(Atom_Count(atm));
  Single_Nat = static_cast<int32_t>(nat);
  Single_Radiation = code;
  // The arrays must have their size before the branches: Set_Fermi_Lengths fills no more than its
  // target holds, and Set_Species_Form_Factors keeps arrays that already fit.
  if (!detail::Reallocate(Single_AFP, nat, "Error on memory for AFP")) return;
  if (!detail::Reallocate(Single_AFPP, nat, "Error on memory for AFPP")) return;
  if (code == "XRA") {
    Set_Species_Form_Factors(atm, lambda, false, lun);
  } else if (code == "ELE") {
    // Electrons pass no wavelength, so no anomalous terms are looked up for them.
    Set_Species_Form_Factors(atm, std::nullopt, false, lun);
  } else if (code == "NUC") {
    Set_Fermi_Lengths(atm, lun, &Single_AFP);
  } else {
    Set_Err_Structure_Factors("The radiation " + std::string(vdl::Used(code)) +
                              " is none of XRA, ELE and NUC (NEU)");
  }
  if (!Err_Structure_Factors) Single_SF_Tables_Ready = true;
}

// Tests the ready flag first, then the letter, then the sizes. Only counts are compared, so the
// caller must pass the same atoms in the same order as in the set-up.
bool Check_Single_Setup(const Atom_List& atm, std::string_view rad) {
  if (!Single_SF_Tables_Ready) {
    Set_Err_Structure_Factors("The single-reflection tables are not set up");
    return false;
  }
  if (!Check_Letter(rad, Single_Radiation)) return false;
  const auto nat = static_cast<std::size_t>(Single_Nat);
  if (Atom_Count(atm) != Single_Nat || Single_AFP.size() != nat || Single_AFPP.size() != nat ||
      (Single_Radiation != "NUC" && FF_Index.size() != nat)) {
    Set_Err_Structure_Factors(
        "The single-reflection tables were set up for another atom list: set them up again");
    return false;
  }
  return true;
}

// Makes sure that every refinement code of every atom fits the derivative vector before
// derivatives are written. The first bad code ends the search and is named in the message.
bool Check_Codes(const Atom_List& atm, std::size_t deriv_size) {
  const int32_t nat = Atom_Count(atm);
  for (int32_t i = 0; i < nat; ++i) {
    const auto& a = atm.Atoms[static_cast<std::size_t>(i)];
    std::vector<int32_t> codes(a.Coords_Code.begin(), a.Coords_Code.end());
    codes.push_back(a.Occ_Code);
    codes.push_back(a.Biso_Code);
    codes.insert(codes.end(), a.U_Code.begin(), a.U_Code.end());
    for (const int32_t c : codes) {
      // Codes from 1 to deriv_size are accepted, and 0 as well: with ten derivatives 0 and 10
      // pass, while -1 and 11 are refused.
      if (c < 0 || static_cast<std::size_t>(c) > deriv_size) {
        Set_Err_Structure_Factors("The refinement code " + std::to_string(c) + " of atom " +
                                  std::to_string(i + 1) + " is outside the " + std::to_string(deriv_size) +
                                  " derivatives");
        return false;
      }
    }
  }
  return true;
}

void Calc_Single_Structure_Factor(std::string_view mode, std::string_view rad,
                                  const vdl::reflections::Hkl_I& hn, float sn, const Atom_List& atm,
                                  const Space_Group& grp, float& sf2, std::vector<float>* deriv,
                                  std::complex<float>* fc) {
  Single_Structure_Factor<float>(mode, rad, hn, sn, atm, grp, sf2, deriv, fc);
}

// All reflections share one set-up, which is checked once before any thread starts. No derivatives
// are formed on this route.
void Calc_Single_Structure_Factors(std::string_view mode, std::string_view rad,
                                   std::span<const vdl::reflections::Hkl_I> h, std::span<const float> sn,
                                   const Atom_List& atm, const Space_Group& grp, std::span<float> sf2,
                                   std::span<std::complex<float>> fc) {
  Init_Err_Structure_Factors();
  // The outputs are cleared over their whole length before the checks, so a refused call leaves
  // zeros, as do elements beyond the number of reflections computed.
  std::fill(sf2.begin(), sf2.end(), 0.0f);
  std::fill(fc.begin(), fc.end(), std::complex<float>(0.0f));
  if (!Check_Single_Setup(atm, rad)) return;
  const bool powder = Is_Powder_Mode(mode);
  // The shortest of the three spans sets the number of reflections. fc takes part only if it holds
  // all of them: with 100 indices, 90 places in sf2 and 80 in fc, 90 reflections are computed and
  // fc stays zero.
  const auto n = static_cast<int32_t>(std::min({h.size(), sn.size(), sf2.size()}));
  const bool with_fc = fc.size() >= static_cast<std::size_t>(n);
  // The sites and lane atoms are built once and only read by the chunks; rad[0] exists because the
  // check above refuses an empty letter.
  const Atom_Site_List<float> sites = Atom_Sites<float>(atm, static_cast<std::size_t>(Single_Nat));
  const bool lanes = Lanes_Available();
  const Lane_Atoms lane_atoms =
      lanes ? Lane_Atoms_Of(rad[0], static_cast<float>(Cell_Factor(grp)), sites.site.size()) : Lane_Atoms{};
  // Each chunk writes only the elements of its own range and has its own buffers, so no lock is
  // needed on the outputs. A list of 150 reflections splits into 64, 64 and 22.
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Reflections_Per_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, n, Reflections_Per_Chunk);
    Single_Buffers<float> buffers;
    if (lanes) {
      Lane_Block block;
      // Steps by whole blocks of lanes; the last block takes what remains of the chunk. An empty
      // fc span tells the callee that F is not wanted.
      for (int32_t r = range.first; r < range.last; r += static_cast<int32_t>(Lanes)) {
        const int32_t count = std::min(range.last - r, static_cast<int32_t>(Lanes));
        Lane_Structure_Factors(
            powder, h.subspan(static_cast<std::size_t>(r)), sn.subspan(static_cast<std::size_t>(r)), count,
            sites, lane_atoms, grp, sf2.subspan(static_cast<std::size_t>(r)),
            with_fc ? fc.subspan(static_cast<std::size_t>(r)) : fc.subspan(0, 0), buffers, block);
      }
      return;
    }
    // Without lanes each reflection is summed alone, with the same sites and with buffers reused
    // across the chunk.
    for (auto r = static_cast<std::size_t>(range.first); r < static_cast<std::size_t>(range.last); ++r)
      sf2[r] = Checked_Single_Structure_Factor<float>(powder, rad[0], h[r], sn[r], atm, sites, grp, nullptr,
                                                      with_fc ? &fc[r] : nullptr, buffers);
  });
}

// Takes its form factors, operators and temperature factors from SF_Tables, so the tables must
// match the atoms and group passed in. Each check comes before the read that depends on it, and a
// refusal leaves sf2 and fc at zero.
void Calc_Tabulated_Structure_Factor(std::string_view mode, std::string_view rad, int32_t nn, float sn,
                                     const Atom_List& atm, const Space_Group& grp, float& sf2,
                                     std::vector<float>* deriv, std::complex<float>* fc) {
  Init_Err_Structure_Factors();
  sf2 = 0.0f;
  if (fc) *fc = 0.0f;
  if (!SF_Tables_Ready) {
    Set_Err_Structure_Factors("The structure-factor tables are not set up");
    return;
  }
  if (!Check_Letter(rad, SF_Tables.Radiation)) return;
  if (Atom_Count(atm) != SF_Tables.Nat || Reduced_Op_Count(grp) != SF_Tables.Nop ||
      grp.Centrosymmetry_Code != SF_Tables.Centrosymmetry_Code) {
    Set_Err_Structure_Factors(
        "The structure-factor tables were set up for other atoms, reflections or group: set them up again");
    return;
  }
  // Reflections count from 1: nn = 1 is the first, and the index below is nn - 1.
  if (nn < 1 || nn > SF_Tables.Nref) {
    Set_Err_Structure_Factors("The reflection " + std::to_string(nn) +
                              " is not in the structure-factor tables");
    return;
  }
  // The OTF entries come from a list calculation, not from the set-up, so tables that are ready
  // can still lack them.
  if (!SF_Tables.OTF_Filled) {
    Set_Err_Structure_Factors("The occupancy-temperature table is not filled: calculate the list first");
    return;
  }
  if (deriv && !Check_Codes(atm, deriv->size())) return;
  const bool powder = !mode.empty() && (mode[0] == 'P' || mode[0] == 'p');
  const int32_t nat = SF_Tables.Nat;
  const int32_t i = nn - 1;
  std::vector<Atom_Weight<float>> w(static_cast<std::size_t>(nat));
  for (int32_t j = 0; j < nat; ++j) {
    const std::size_t p = detail::At(j, i, nat);
    const auto& a = atm.Atoms[static_cast<std::size_t>(j)];
    // No Cell_Factor appears here because Set_Scattering_Tables has already put it into these
    // tables; applying it again would count it twice.
    const float f = rad[0] == 'N' ? SF_Tables.AFP[static_cast<std::size_t>(j)] : SF_Tables.AF0[p];
    const float fpp = SF_Tables.AFPP[static_cast<std::size_t>(j)];
    const float t = std::exp(-a.Biso * sn);
    auto& wj = w[static_cast<std::size_t>(j)];
    // FR and FI carry the occupancy-temperature entry, whereas FR0 and FI0 carry only the
    // isotropic temperature factor.
    wj.FR = f * SF_Tables.OTF[p];
    wj.FI = fpp * SF_Tables.OTF[p];
    wj.FR0 = f * t;
    wj.FI0 = fpp * t;
  }
  // The operators of one reflection lie next to each other, so a pointer to the first one is
  // enough for the sums to walk through all Nop of them.
  const std::size_t op0 = detail::At(0, i, SF_Tables.Nop);
  sf2 = Single_Sums<float>(powder, atm, w, SF_Tables.HR.data() + op0, SF_Tables.HTR.data() + op0,
                           SF_Tables.Nop, SF_Tables.Centrosymmetry_Code == 2, sn, deriv, fc);
}

// Needs none of the set-up tables: species brings the scattering data, and Aux_Index[0] of each
// atom names its species from 1. The indices need not be integers, and sn is s squared, as
// Form_Factor_At_S2 expects.
void Calc_Structure_Factors_Real_Hkl(const vdl::reflections::Hkl_R& h, float sn, const Atom_List& atm,
                                     const Space_Group& grp, const Scattering_Species& species,
                                     std::complex<float>& fn, std::complex<float>& fx,
                                     std::complex<float>& fe) {
  Init_Err_Structure_Factors();
  fn = fx = fe = 0.0f;
  const int32_t nat = Atom_Count(atm);
  const auto n_species = static_cast<int32_t>(species.Xcoef.size());
  // All atoms are checked before any sum starts, so a bad species leaves all three results at zero
  // and not partly summed. Index 0 is refused as well, since 1 is subtracted later.
  for (int32_t j = 0; j < nat; ++j) {
    const int32_t s = atm.Atoms[static_cast<std::size_t>(j)].Aux_Index[0];
    if (s < 1 || s > n_species || s > species.Num_Species) {
      Set_Err_Structure_Factors("The species " + std::to_string(s) + " of atom " + std::to_string(j + 1) +
                                " is not in the scattering data");
      return;
    }
  }
  const int32_t nop = Reduced_Op_Count(grp);
  const bool centric = grp.Centrosymmetry_Code == 2;
  std::vector<vdl::reflections::Hkl_R> hr(static_cast<std::size_t>(nop));
  std::vector<float> htr(static_cast<std::size_t>(nop));
  for (std::size_t k = 0; k < hr.size(); ++k) {
    const auto& op = grp.Operators[k];
    hr[k] = vdl::reflections::Hkl_Times_Rot_R(h, op.Rotation);
    // The phase stays in cycles, as Operator_Sums expects: h = (0.5, 0, 1) with t = (0.5, 0.5,
    // 0.25) gives 0.25 + 0 + 0.25 = 0.5.
    htr[k] = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
  }
  std::complex<float> sum_n, sum_x, sum_e;
  for (int32_t j = 0; j < nat; ++j) {
    const auto& a = atm.Atoms[static_cast<std::size_t>(j)];
    // The six coefficients are handed on only for an "aniso" atom; otherwise a null pointer makes
    // the factor per operator 1.
    const std::array<float, 6> beta = a.U;
    const Atom_Sums<float> s = Operator_Sums<float>(hr.data(), htr.data(), nop, a.Coords,
                                                    a.Thermal_Kind == "aniso" ? &beta : nullptr, centric);
    const std::complex<float> geo(s.A, centric ? 0.0f : s.B);
    // The isotropic factor applies to every atom, anisotropic ones included. Occupancy 0.5, Biso 2
    // and sn 0.25 give 0.5 * exp(-0.5), about 0.303.
    const float w = a.Occ * std::exp(-a.Biso * sn);
    const auto k = static_cast<std::size_t>(a.Aux_Index[0] - 1);
    const auto& x = species.Xcoef[k];
    const float f0 = Form_Factor_At_S2(x.a, x.b, x.c, sn);
    sum_n += std::complex<float>(species.Br[k], species.Bi[k]) * w * geo;
    sum_x += std::complex<float>(f0 + species.Delta_Fprime[k], species.Delta_Fdprime[k]) * w * geo;
    // The electron sum uses Z - f0 alone, without the constant and the division by s2 that
    // Electron_Form_Factor applies, so fe is not on the scale of that function.
    sum_e += (static_cast<float>(x.Z) - f0) * w * geo;
  }
  // The sums so far cover the reduced operators only; the factor for inversion and centring is
  // applied once, at the end, to all three.
  const float factor = Cell_Factor(grp);
  fn = factor * sum_n;
  fx = factor * sum_x;
  fe = factor * sum_e;
}

}  // namespace vdl::structure_factors
