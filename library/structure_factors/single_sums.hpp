#pragma once
// The single-reflection calculation on the real type T: float behind the
// module's routines, double where a reference is wanted.
#include <array>
#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/structure_factors/operator_sums.hpp"
#include "vdl/structure_factors/scattering.hpp"
#include "vdl/structure_factors/single_factors.hpp"

namespace vdl::structure_factors {

// The scattering of atom i at one reflection: FR + i FI multiplies its
// operator sums A + i B; FR0 + i FI0 is the same without the occupancy.
template <typename T>
struct Atom_Weight {
  T FR = 0, FI = 0, FR0 = 0, FI0 = 0;
};

// Checks the set-up for a calculation with this radiation letter and atoms,
// and the refinement codes against n elements of Deriv (when deriv_size is
// given); false with Err_Structure_Factors set otherwise.
bool Check_Single_Setup(const Atom_List& atm, std::string_view rad);
bool Check_Codes(const Atom_List& atm, std::size_t deriv_size);

// An atom's position and thermal coefficients in T, read from the atom
// list once for a run of reflections; same_biso is the first atom whose
// Biso has the same bits, whose temperature factor it shares.
template <typename T>
struct Atom_Site {
  std::array<T, 3> x{};
  std::array<T, 6> beta{};
  bool aniso = false;
  std::size_t same_biso = 0;
};

template <typename T>
std::vector<Atom_Site<T>> Atom_Sites(const Atom_List& atm, std::size_t nat) {
  using Bits = std::conditional_t<sizeof(T) == sizeof(std::uint32_t), std::uint32_t, std::uint64_t>;
  std::vector<Atom_Site<T>> sites(nat);
  std::unordered_map<Bits, std::size_t> first;
  for (std::size_t i = 0; i < nat; ++i) {
    const auto& a = atm.Atoms[i];
    for (std::size_t k = 0; k < 3; ++k) sites[i].x[k] = static_cast<T>(a.Coords[k]);
    for (std::size_t k = 0; k < 6; ++k) sites[i].beta[k] = static_cast<T>(a.U[k]);
    sites[i].aniso = a.Thermal_Kind == "aniso";
    sites[i].same_biso = first.try_emplace(std::bit_cast<Bits>(static_cast<T>(a.Biso)), i).first->second;
  }
  return sites;
}

// The work space of a run of reflections on one thread, kept from one
// reflection to the next.
template <typename T>
struct Single_Buffers {
  std::vector<T> f;
  std::vector<T> t;  // the temperature factor of each atom
  std::vector<Atom_Weight<T>> w;
  std::vector<vdl::reflections::Hkl_I> hr;
  std::vector<T> htr;
  std::vector<Atom_Sums<T>> s;
  std::vector<Atom_Derivative_Sums<T>> d;
};

// Sf2 of the atoms at sites with weights w, summed over the nop operators
// hr, htr (shared by every atom); adds multiplier x dSf2/dp to deriv. s and
// d hold the sums of each atom that the derivatives need.
template <typename T, typename Hkl, typename Phase>
T Single_Sums(bool powder, const Atom_List& atm, const std::vector<Atom_Site<T>>& sites,
              const std::vector<Atom_Weight<T>>& w, const Hkl* hr, const Phase* htr, int32_t nop,
              bool centric, T sn, std::vector<T>* deriv, std::complex<T>* fc, std::vector<Atom_Sums<T>>& s,
              std::vector<Atom_Derivative_Sums<T>>& d) {
  const std::size_t nat = w.size();
  T sra = 0, srb = 0, sia = 0, sib = 0;
  if (!deriv) {
    for (std::size_t i = 0; i < nat; ++i) {
      const Atom_Site<T>& at = sites[i];
      const Atom_Sums<T> si = Operator_Sums<T>(hr, htr, nop, at.x, at.aniso ? &at.beta : nullptr, centric);
      sra += w[i].FR * si.A;
      srb += w[i].FR * si.B;
      sia += w[i].FI * si.A;
      sib += w[i].FI * si.B;
    }
    const T re = sra - sib;
    const T im = sia + srb;
    if (fc) *fc = {re, im};
    return powder ? sra * sra + sib * sib + sia * sia + srb * srb : re * re + im * im;
  }
  s.resize(nat);
  d.assign(nat, Atom_Derivative_Sums<T>{});
  for (std::size_t i = 0; i < nat; ++i) {
    const Atom_Site<T>& at = sites[i];
    s[i] = Operator_Sums<T>(hr, htr, nop, at.x, at.aniso ? &at.beta : nullptr, centric, &d[i]);
    sra += w[i].FR * s[i].A;
    srb += w[i].FR * s[i].B;
    sia += w[i].FI * s[i].A;
    sib += w[i].FI * s[i].B;
  }
  const T re = sra - sib;
  const T im = sia + srb;
  if (fc) *fc = {re, im};
  const T sf2 = powder ? sra * sra + sib * sib + sia * sia + srb * srb : re * re + im * im;
  const T four_pi = static_cast<T>(2.0 * Two_Pi);
  for (std::size_t i = 0; i < nat; ++i) {
    const auto& a = atm.Atoms[i];
    const T fr = w[i].FR, fi = w[i].FI, fr0 = w[i].FR0, fi0 = w[i].FI0;
    const T A = s[i].A, B = s[i].B;
    const auto& D = d[i].D;
    const auto& E = d[i].E;
    const auto add = [&](int32_t code, float multiplier, T value) {
      if (code != 0) (*deriv)[static_cast<std::size_t>(code - 1)] += static_cast<T>(multiplier) * value;
    };
    for (std::size_t j = 0; j < 3; ++j) {
      const T v = powder ? four_pi * (fr * (-sra * D[j] + srb * E[j]) + fi * (-sia * D[j] + sib * E[j]))
                         : -four_pi * (re * (fr * D[j] + fi * E[j]) + im * (fi * D[j] - fr * E[j]));
      add(a.Coords_Code[j], a.Coords_Multiplier[j], v);
    }
    // d/dBiso of the weights is -sn times them; d/docc the weights without occupancy.
    const auto weighted = [&](T r, T ii) {
      return powder ? r * (sra * A + srb * B) + ii * (sia * A + sib * B)
                    : re * (r * A - ii * B) + im * (r * B + ii * A);
    };
    add(a.Biso_Code, a.Biso_Multiplier, -2 * sn * weighted(fr, fi));
    add(a.Occ_Code, a.Occ_Multiplier, 2 * weighted(fr0, fi0));
    for (std::size_t k = 0; k < 6; ++k) {
      const T dk = D[k + 3], ek = E[k + 3];
      T v = powder ? -2 * (fr * (sra * dk + srb * ek) + fi * (sia * dk + sib * ek))
                   : -2 * (re * (fr * dk - fi * ek) + im * (fr * ek + fi * dk));
      if (k >= 3) v *= 2;
      add(a.U_Code[k], a.U_Multiplier[k], v);
    }
  }
  return sf2;
}

// The same for the atoms of atm with their own sites.
template <typename T, typename Hkl, typename Phase>
T Single_Sums(bool powder, const Atom_List& atm, const std::vector<Atom_Weight<T>>& w, const Hkl* hr,
              const Phase* htr, int32_t nop, bool centric, T sn, std::vector<T>* deriv, std::complex<T>* fc) {
  std::vector<Atom_Sums<T>> s;
  std::vector<Atom_Derivative_Sums<T>> d;
  return Single_Sums<T>(powder, atm, Atom_Sites<T>(atm, w.size()), w, hr, htr, nop, centric, sn, deriv, fc, s,
                        d);
}

// Sf2 of reflection hn at sn = (sin(theta)/lambda)^2 from the
// single-reflection set-up, in T, once the set-up and codes are checked,
// with the atoms' sites and the work space b of the calling thread: it
// touches no module state, so reflections may be computed on several
// threads.
template <typename T>
T Checked_Single_Structure_Factor(bool powder, char letter, const vdl::reflections::Hkl_I& hn, T sn,
                                  const Atom_List& atm, const std::vector<Atom_Site<T>>& sites,
                                  const Space_Group& grp, std::vector<T>* deriv, std::complex<T>* fc,
                                  Single_Buffers<T>& b) {
  const auto nat = static_cast<std::size_t>(Single_Nat);
  const T k = static_cast<T>(Cell_Factor(grp));
  b.f.resize(static_cast<std::size_t>(letter == 'N' ? 0 : FF_Count));
  const float s2 = static_cast<float>(sn);
  for (std::size_t sp = 0; sp < b.f.size(); ++sp) {
    b.f[sp] = letter == 'E'
                  ? static_cast<T>(Electron_Form_Factor(FF_A[sp], FF_B[sp], FF_C[sp], FF_Z[sp], 0.0f, s2))
                  : static_cast<T>(Form_Factor_At_S2(FF_A[sp], FF_B[sp], FF_C[sp], s2));
  }
  b.w.resize(nat);
  b.t.resize(nat);
  for (std::size_t i = 0; i < nat; ++i) {
    const auto& a = atm.Atoms[i];
    const std::size_t same = sites[i].same_biso;
    const T t = same == i ? std::exp(-static_cast<T>(a.Biso) * sn) : b.t[same];
    b.t[i] = t;
    T fr0 = k * static_cast<T>(Single_AFP[i]);
    if (letter != 'N') {
      const T fs = b.f[static_cast<std::size_t>(FF_Index[i] - 1)];
      fr0 = letter == 'X' ? k * (fs + static_cast<T>(Single_AFP[i])) : k * fs;
    }
    Atom_Weight<T>& wi = b.w[i];
    wi.FR0 = fr0 * t;
    wi.FI0 = k * static_cast<T>(Single_AFPP[i]) * t;
    wi.FR = static_cast<T>(a.Occ) * wi.FR0;
    wi.FI = static_cast<T>(a.Occ) * wi.FI0;
  }
  const int32_t nop = Reduced_Op_Count(grp);
  b.hr.resize(static_cast<std::size_t>(nop));
  b.htr.resize(static_cast<std::size_t>(nop));
  for (std::size_t j = 0; j < b.hr.size(); ++j) {
    const auto& op = grp.Operators[j];
    b.hr[j] = vdl::reflections::Hkl_Times_Rot_I(hn, op.Rotation);
    b.htr[j] = static_cast<T>(hn[0]) * static_cast<T>(op.Translation[0]) +
               static_cast<T>(hn[1]) * static_cast<T>(op.Translation[1]) +
               static_cast<T>(hn[2]) * static_cast<T>(op.Translation[2]);
  }
  return Single_Sums<T>(powder, atm, sites, b.w, b.hr.data(), b.htr.data(), nop, grp.Centrosymmetry_Code == 2,
                        sn, deriv, fc, b.s, b.d);
}

// The same for one reflection on its own.
template <typename T>
T Checked_Single_Structure_Factor(bool powder, char letter, const vdl::reflections::Hkl_I& hn, T sn,
                                  const Atom_List& atm, const Space_Group& grp, std::vector<T>* deriv,
                                  std::complex<T>* fc) {
  Single_Buffers<T> b;
  return Checked_Single_Structure_Factor<T>(powder, letter, hn, sn, atm,
                                            Atom_Sites<T>(atm, static_cast<std::size_t>(Single_Nat)), grp,
                                            deriv, fc, b);
}

inline bool Is_Powder_Mode(std::string_view mode) {
  return !mode.empty() && (mode[0] == 'P' || mode[0] == 'p');
}

template <typename T>
void Single_Structure_Factor(std::string_view mode, std::string_view rad, const vdl::reflections::Hkl_I& hn,
                             T sn, const Atom_List& atm, const Space_Group& grp, T& sf2,
                             std::vector<T>* deriv, std::complex<T>* fc) {
  Init_Err_Structure_Factors();
  sf2 = 0;
  if (fc) *fc = 0;
  if (!Check_Single_Setup(atm, rad)) return;
  if (deriv && !Check_Codes(atm, deriv->size())) return;
  sf2 = Checked_Single_Structure_Factor<T>(Is_Powder_Mode(mode), rad[0], hn, sn, atm, grp, deriv, fc);
}

}  // namespace vdl::structure_factors
