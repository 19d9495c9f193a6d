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

#include "vdl/numerics/sincos.hpp"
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

// An atom's thermal coefficients and occupancy in T (its position is in the
// list's columns), read from the atom list once for a run of reflections; atoms whose Biso has the same bits
// share one temperature factor, that of their biso_group.
template <typename T>
struct Atom_Site {
  std::array<T, 6> beta{};
  T biso = 0, occ = 0;
  bool aniso = false;
  std::size_t biso_group = 0;  // 0.. for the distinct Biso in order of their first atom
};

// The sites of all atoms, their positions by coordinate (x[k][atom]) for
// the sums over every atom at one operator.
template <typename T>
struct Atom_Site_List {
  std::vector<Atom_Site<T>> site;
  std::array<std::vector<T>, 3> x;
  bool any_aniso = false;
  std::vector<std::size_t> biso_first;  // the first atom of each distinct Biso
  const Atom_Site<T>& operator[](std::size_t i) const { return site[i]; }
  std::array<T, 3> Position(std::size_t i) const { return {x[0][i], x[1][i], x[2][i]}; }
};

template <typename T>
Atom_Site_List<T> Atom_Sites(const Atom_List& atm, std::size_t nat) {
  using Bits = std::conditional_t<sizeof(T) == sizeof(std::uint32_t), std::uint32_t, std::uint64_t>;
  Atom_Site_List<T> sites;
  sites.site.resize(nat);
  for (auto& column : sites.x) column.resize(nat);
  std::unordered_map<Bits, std::size_t> group;
  for (std::size_t i = 0; i < nat; ++i) {
    const auto& a = atm.Atoms[i];
    Atom_Site<T>& si = sites.site[i];
    for (std::size_t k = 0; k < 3; ++k) sites.x[k][i] = static_cast<T>(a.Coords[k]);
    for (std::size_t k = 0; k < 6; ++k) si.beta[k] = static_cast<T>(a.U[k]);
    si.biso = static_cast<T>(a.Biso);
    si.occ = static_cast<T>(a.Occ);
    si.aniso = a.Thermal_Kind == "aniso";
    sites.any_aniso = sites.any_aniso || si.aniso;
    const auto [at, added] = group.try_emplace(std::bit_cast<Bits>(si.biso), sites.biso_first.size());
    if (added) sites.biso_first.push_back(i);
    si.biso_group = at->second;
  }
  return sites;
}

// The operator sums A and B of every atom of sites at once, in reals: at
// each operator the phases of all atoms, then their sines and cosines in
// one call, added to each atom's sums in the order of the operators, as
// Operator_Sums adds them.
struct Real_Columns {
  std::vector<float> arg, sin, cos, A, B;
};

template <typename Hkl, typename Phase>
void All_Operator_Sums(const Atom_Site_List<float>& sites, const Hkl* hr, const Phase* htr, int32_t nop,
                       bool centric, Real_Columns& b) {
  const std::size_t nat = sites.site.size();
  b.arg.resize(nat), b.sin.resize(nat), b.cos.resize(nat);
  b.A.assign(nat, 0.0f), b.B.assign(nat, 0.0f);
  const float* x0 = sites.x[0].data();
  const float* x1 = sites.x[1].data();
  const float* x2 = sites.x[2].data();
  for (int32_t k = 0; k < nop; ++k) {
    const auto h1 = static_cast<float>(hr[k][0]);
    const auto h2 = static_cast<float>(hr[k][1]);
    const auto h3 = static_cast<float>(hr[k][2]);
    const auto ht = static_cast<float>(htr[k]);
    for (std::size_t i = 0; i < nat; ++i) b.arg[i] = Phase_Angle(h1, h2, h3, x0[i], x1[i], x2[i], ht);
    vdl::numerics::Sincos_Reals(b.arg.data(), b.sin.data(), b.cos.data(), nat);
    if (!sites.any_aniso) {
      for (std::size_t i = 0; i < nat; ++i) b.A[i] += b.cos[i];
      if (!centric)
        for (std::size_t i = 0; i < nat; ++i) b.B[i] += b.sin[i];
      continue;
    }
    for (std::size_t i = 0; i < nat; ++i) {
      const float t = sites.site[i].aniso ? Anisotropic_Factor(sites.site[i].beta, h1, h2, h3) : 1.0f;
      b.A[i] += t * b.cos[i];
      if (!centric) b.B[i] += t * b.sin[i];
    }
  }
}

// The work space of a run of reflections on one thread, kept from one
// reflection to the next.
template <typename T>
struct Single_Buffers {
  std::vector<T> f;
  std::vector<T> t;  // the temperature factor of each Biso group
  std::vector<Atom_Weight<T>> w;
  std::vector<vdl::reflections::Hkl_I> hr;
  std::vector<T> htr;
  std::vector<Atom_Sums<T>> s;
  std::vector<Atom_Derivative_Sums<T>> d;
  Real_Columns columns;
};

// Sf2 from the sums of the atoms' weights times their operator sums,
// sra = sum FR A, srb = sum FR B, sia = sum FI A, sib = sum FI B; fc, when
// given, is F itself.
template <typename T>
T Finish_Sums(bool powder, T sra, T srb, T sia, T sib, std::complex<T>* fc) {
  const T re = sra - sib;
  const T im = sia + srb;
  if (fc) *fc = {re, im};
  return powder ? sra * sra + sib * sib + sia * sia + srb * srb : re * re + im * im;
}

// Up to Lanes reflections summed at once, in reals, each in a lane of its
// own and in the order of the one-reflection sums: their operators'
// rotated indices h[(k * 3 + j) * Lanes + lane] and phases
// ht[k * Lanes + lane], the temperature factor of each distinct Biso
// t[group * Lanes + lane] and the factor of each species
// f[species * Lanes + lane] (not for neutrons).
inline constexpr std::size_t Lanes = 8;

struct Lane_Block {
  int32_t nop = 0;
  std::vector<float> h, ht, t, f;
};

// What the weights of Atom_Weights take of each atom, read once for a
// list: the radiation letter, the cell factor k, f' (or the Fermi length),
// k f', k f'' and the species (0-based).
struct Lane_Atoms {
  char letter = 'N';
  float k = 1.0f;
  std::vector<float> afp, k_afp, k_afpp;
  std::vector<std::size_t> species;
};

struct Lane_Sums {
  std::array<float, Lanes> sra{}, srb{}, sia{}, sib{};
};

// True when Sum_Lanes runs here (the processor has AVX2 and FMA).
bool Lanes_Available();
// The sums of the block's reflections over the atoms of sites (without
// derivatives), their weights formed as Atom_Weights forms them; only where
// Lanes_Available().
void Sum_Lanes(const Atom_Site_List<float>& sites, const Lane_Atoms& atoms, bool centric,
               const Lane_Block& block, Lane_Sums& out);

// Sf2 of the atoms at sites with weights w, summed over the nop operators
// hr, htr (shared by every atom); adds multiplier x dSf2/dp to deriv. s and
// d hold the sums of each atom that the derivatives need.
template <typename T, typename Hkl, typename Phase>
T Single_Sums(bool powder, const Atom_List& atm, const Atom_Site_List<T>& sites,
              const std::vector<Atom_Weight<T>>& w, const Hkl* hr, const Phase* htr, int32_t nop,
              bool centric, T sn, std::vector<T>* deriv, std::complex<T>* fc, std::vector<Atom_Sums<T>>& s,
              std::vector<Atom_Derivative_Sums<T>>& d, Real_Columns* columns = nullptr) {
  const std::size_t nat = w.size();
  T sra = 0, srb = 0, sia = 0, sib = 0;
  if constexpr (std::is_same_v<T, float>) {
    if (!deriv && columns) {
      All_Operator_Sums(sites, hr, htr, nop, centric, *columns);
      for (std::size_t i = 0; i < nat; ++i) {
        sra += w[i].FR * columns->A[i];
        srb += w[i].FR * columns->B[i];
        sia += w[i].FI * columns->A[i];
        sib += w[i].FI * columns->B[i];
      }
      return Finish_Sums(powder, sra, srb, sia, sib, fc);
    }
  }
  if (!deriv) {
    for (std::size_t i = 0; i < nat; ++i) {
      const Atom_Site<T>& at = sites[i];
      const Atom_Sums<T> si = Operator_Sums<T>(hr, htr, nop, sites.Position(i), at.aniso ? &at.beta : nullptr,
                                               centric);
      sra += w[i].FR * si.A;
      srb += w[i].FR * si.B;
      sia += w[i].FI * si.A;
      sib += w[i].FI * si.B;
    }
    return Finish_Sums(powder, sra, srb, sia, sib, fc);
  }
  s.resize(nat);
  d.assign(nat, Atom_Derivative_Sums<T>{});
  for (std::size_t i = 0; i < nat; ++i) {
    const Atom_Site<T>& at = sites[i];
    s[i] = Operator_Sums<T>(hr, htr, nop, sites.Position(i), at.aniso ? &at.beta : nullptr, centric, &d[i]);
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

// The indices hr = hn R of operator op and its phase htr = hn . t in cycles.
template <typename T, typename Operator>
void Operator_Phase(const vdl::reflections::Hkl_I& hn, const Operator& op, vdl::reflections::Hkl_I& hr,
                    T& htr) {
  hr = vdl::reflections::Hkl_Times_Rot_I(hn, op.Rotation);
  htr = static_cast<T>(hn[0]) * static_cast<T>(op.Translation[0]) +
        static_cast<T>(hn[1]) * static_cast<T>(op.Translation[1]) +
        static_cast<T>(hn[2]) * static_cast<T>(op.Translation[2]);
}

// The scattering factors of the species at s2 = (sin(theta)/lambda)^2 into
// f (none for neutrons).
template <typename T>
void Species_Factors(char letter, float s2, std::vector<T>& f) {
  f.resize(static_cast<std::size_t>(letter == 'N' ? 0 : FF_Count));
  for (std::size_t sp = 0; sp < f.size(); ++sp) {
    f[sp] = letter == 'E'
                ? static_cast<T>(Electron_Form_Factor(FF_A[sp], FF_B[sp], FF_C[sp], FF_Z[sp], 0.0f, s2))
                : static_cast<T>(Form_Factor_At_S2(FF_A[sp], FF_B[sp], FF_C[sp], s2));
  }
}

// The weights of the atoms of sites at sn with the species' factors f and
// the cell factor k: put(i, FR0, FI0, FR, FI) for each atom i; t gets the
// temperature factor of each Biso group.
template <typename T, typename Put>
void Atom_Weights(char letter, T sn, T k, const Atom_Site_List<T>& sites, const std::vector<T>& f,
                  std::vector<T>& t, Put put) {
  const std::size_t nat = sites.site.size();
  t.resize(sites.biso_first.size());
  for (std::size_t g = 0; g < t.size(); ++g) t[g] = std::exp(-sites.site[sites.biso_first[g]].biso * sn);
  const float* afp = Single_AFP.data();
  const float* afpp = Single_AFPP.data();
  const int32_t* species = FF_Index.data();
  for (std::size_t i = 0; i < nat; ++i) {
    T fr0 = k * static_cast<T>(afp[i]);
    if (letter != 'N') {
      const T fs = f[static_cast<std::size_t>(species[i] - 1)];
      fr0 = letter == 'X' ? k * (fs + static_cast<T>(afp[i])) : k * fs;
    }
    const T occ = sites.site[i].occ;
    const T ti = t[sites.site[i].biso_group];
    const T FR0 = fr0 * ti;
    const T FI0 = k * static_cast<T>(afpp[i]) * ti;
    put(i, FR0, FI0, occ * FR0, occ * FI0);
  }
}

// The weights of the atoms at reflection hn into b.w, and the rotated
// indices and phases of the operators into b.hr and b.htr; gives the count
// of operators.
template <typename T>
int32_t Single_Setup(char letter, const vdl::reflections::Hkl_I& hn, T sn, const Atom_Site_List<T>& sites,
                     const Space_Group& grp, Single_Buffers<T>& b) {
  const T k = static_cast<T>(Cell_Factor(grp));
  Species_Factors<T>(letter, static_cast<float>(sn), b.f);
  b.w.resize(sites.site.size());
  Atom_Weights<T>(letter, sn, k, sites, b.f, b.t, [&](std::size_t i, T fr0, T fi0, T fr, T fi) {
    b.w[i] = {fr, fi, fr0, fi0};
  });
  const int32_t nop = Reduced_Op_Count(grp);
  b.hr.resize(static_cast<std::size_t>(nop));
  b.htr.resize(static_cast<std::size_t>(nop));
  for (std::size_t j = 0; j < b.hr.size(); ++j) Operator_Phase<T>(hn, grp.Operators[j], b.hr[j], b.htr[j]);
  return nop;
}

// Sf2 of reflection hn at sn = (sin(theta)/lambda)^2 from the
// single-reflection set-up, in T, once the set-up and codes are checked,
// with the atoms' sites and the work space b of the calling thread: it
// touches no module state, so reflections may be computed on several
// threads.
template <typename T>
T Checked_Single_Structure_Factor(bool powder, char letter, const vdl::reflections::Hkl_I& hn, T sn,
                                  const Atom_List& atm, const Atom_Site_List<T>& sites,
                                  const Space_Group& grp, std::vector<T>* deriv, std::complex<T>* fc,
                                  Single_Buffers<T>& b) {
  const int32_t nop = Single_Setup<T>(letter, hn, sn, sites, grp, b);
  return Single_Sums<T>(powder, atm, sites, b.w, b.hr.data(), b.htr.data(), nop, grp.Centrosymmetry_Code == 2,
                        sn, deriv, fc, b.s, b.d, &b.columns);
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
