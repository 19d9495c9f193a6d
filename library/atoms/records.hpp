#pragma once
// The atom records of the library: one atom of a crystal structure (Atom),
// one magnetic atom (Magnetic_Atom), the lists that hold them, and the
// routines that initialise, allocate, copy and release them.
//
// Texts are std::string without trailing blanks; their declared lengths are
// the *_Length constants (routines that build a text cut it to them). A
// list's array is absent until allocated (Atoms empty and Allocated false);
// atoms 1 to N_Atoms of the user's numbering are Atoms[0] to Atoms[N_Atoms-1].
// N_Atoms is kept as the caller set it (a negative count is kept too), so
// loops over a list take the smaller of N_Atoms and the array's size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/atoms/state.hpp"
#include "vdl/cell/metrics.hpp"

namespace vdl::atoms {

using Vec3R = vdl::cell::Vec3R;
using Vec3I = std::array<int32_t, 3>;
using Tensor6 = std::array<float, 6>;
using Codes6 = std::array<int32_t, 6>;

inline constexpr std::size_t Label_Length = 20;
inline constexpr std::size_t Magnetic_Label_Length = 10;
inline constexpr std::size_t Chem_Symbol_Length = 2;
inline constexpr std::size_t Scatt_Symbol_Length = 4;
inline constexpr std::size_t ADP_Kind_Length = 4;
inline constexpr std::size_t Thermal_Kind_Length = 5;
inline constexpr std::size_t Info_Length = 40;
inline constexpr int32_t Max_Free_Values = 25;
inline constexpr int32_t Max_Kvectors = 12;

// The fields that an Atom and a Magnetic_Atom share, in record order, with
// the initial values of a freshly declared atom (the magnetic atom starts
// with Multiplicity 1 and a blank Info).
#define VDL_ATOM_SITE_FIELDS(multiplicity0, info0)                                      \
  std::string Label;                                                                    \
  std::string Chem_Symbol;                                                              \
  std::string Scatt_Symbol; /* element, possibly with its charge */                     \
  std::string Site_Letter = ".";                                                        \
  bool Active = true; /* only active atoms are expanded by symmetry */                  \
  int32_t Atomic_Number = 0;                                                            \
  int32_t Multiplicity = multiplicity0;                                                 \
  Vec3R Coords{};                                                                       \
  Vec3R Coords_Sigma{};                                                                 \
  Vec3R Coords_Multiplier{};                                                            \
  Vec3I Coords_Code{};                                                                  \
  float Occ = 0.0f;                                                                     \
  float Occ_Sigma = 0.0f;                                                               \
  float Occ_Multiplier = 0.0f;                                                          \
  int32_t Occ_Code = 0;                                                                 \
  float Biso = 0.0f;                                                                    \
  float Biso_Sigma = 0.0f;                                                              \
  float Biso_Multiplier = 0.0f;                                                         \
  int32_t Biso_Code = 0;                                                                \
  std::string ADP_Kind = "none";      /* "u_ij", "b_ij", "beta" or "none" */            \
  std::string Thermal_Kind = "isotr"; /* "isotr" or "aniso" */                          \
  Tensor6 U{};                        /* 11, 22, 33, 12, 13, 23 of the kind ADP_Kind */ \
  Tensor6 U_Sigma{};                                                                    \
  float U_Equiv = 0.0f;                                                                 \
  Tensor6 U_Multiplier{};                                                               \
  Codes6 U_Code{};                                                                      \
  float Charge = 0.0f;                                                                  \
  float Moment = 0.0f;                                                                  \
  std::array<int32_t, 5> Aux_Index{};                                                   \
  int32_t N_Free = 0;                                                                   \
  std::array<float, Max_Free_Values> Free_Values{};                                     \
  std::array<float, Max_Free_Values> Free_Multiplier{};                                 \
  std::array<int32_t, Max_Free_Values> Free_Code{};                                     \
  std::string Info = info0;

// One atom. A refinement code is the number of the refined parameter that
// drives the field (0: not refined); the field is that parameter times the
// multiplier. The record is copied whole by assignment.
struct Atom {
  VDL_ATOM_SITE_FIELDS(0, "None")
};

// Per propagation vector k (1 to 12): three components, contiguous per k.
using Kvec_Reals = std::array<Vec3R, Max_Kvectors>;
using Kvec_Codes = std::array<Vec3I, Max_Kvectors>;
// Twelve basis coefficients per k, contiguous per k: Basis[k][i].
using Basis_Reals = std::array<std::array<float, 12>, Max_Kvectors>;
using Basis_Codes = std::array<std::array<int32_t, 12>, Max_Kvectors>;

struct Magnetic_Atom {
  VDL_ATOM_SITE_FIELDS(1, "")
  int32_t N_Kvec = 0;
  std::array<int32_t, Max_Kvectors> Mag_Matrix{};  // magnetic matrix or irrep per k
  Kvec_Reals Rk{};                                 // real part of the Fourier coefficient, crystal components
  Kvec_Reals Rk_Sigma{};
  Kvec_Reals Rk_Spher{};  // modulus and two angles (degrees)
  Kvec_Reals Rk_Spher_Sigma{};
  Kvec_Reals Rk_Multiplier{};
  Kvec_Codes Rk_Code{};
  Kvec_Reals Ik{};  // imaginary part
  Kvec_Reals Ik_Sigma{};
  Kvec_Reals Ik_Spher{};
  Kvec_Reals Ik_Spher_Sigma{};
  Kvec_Reals Ik_Multiplier{};
  Kvec_Codes Ik_Code{};
  std::array<float, Max_Kvectors> Mphask{};  // magnetic phase in turns
  std::array<float, Max_Kvectors> Mphask_Sigma{};
  std::array<float, Max_Kvectors> Mphask_Multiplier{};
  std::array<int32_t, Max_Kvectors> Mphask_Code{};
  Basis_Reals Basis_Coef{};
  Basis_Reals Basis_Coef_Sigma{};
  Basis_Reals Basis_Coef_Multiplier{};
  Basis_Codes Basis_Coef_Code{};
  std::string Chi_Kind = "none";  // "isotr" or "aniso" once a tensor is read
  Tensor6 Chi{};                  // Chi11, Chi22, Chi33, Chi12, Chi13, Chi23
  Tensor6 Chi_Sigma{};
  float Chi_Scalar = 0.0f;
  Tensor6 Chi_Extra_1{};
  Tensor6 Chi_Extra_2{};
};

#undef VDL_ATOM_SITE_FIELDS

struct Atom_List {
  int32_t N_Atoms = 0;
  bool Allocated = false;
  std::vector<Atom> Atoms;
};

struct Magnetic_Atom_List {
  int32_t N_Atoms = 0;
  bool Field_Induced = false;
  float Applied_Field = 0.0f;  // tesla
  Vec3R Field_Direction{0.0f, 0.0f, 1.0f};
  bool Allocated = false;
  std::vector<Magnetic_Atom> Atoms;
};

void Init_Atom(Atom& a);
void Init_Magnetic_Atom(Magnetic_Atom& a);

// N_Atoms = n and max(n, 0) freshly initialised atoms, replacing any old
// ones. When the storage cannot be had: N_Atoms 0, no array and *status -1;
// otherwise *status 0.
void Allocate_Atom_List(int32_t n, Atom_List& list, int32_t* status = nullptr);
// The same for a magnetic list; its header is reset (no field, direction
// (0, 0, 1)) and then takes field (tesla) and direction when given. When the
// storage cannot be had the list is left with N_Atoms 0 and no array.
void Allocate_Magnetic_Atom_List(int32_t n, Magnetic_Atom_List& list,
                                 std::optional<float> field = std::nullopt,
                                 std::optional<Vec3R> direction = std::nullopt);
// Release the array; N_Atoms and the other header fields stay as they were.
void Deallocate_Atom_List(Atom_List& list);
void Deallocate_Magnetic_Atom_List(Magnetic_Atom_List& list);

// Target becomes an independent copy of source (empty when the storage
// cannot be had).
void Copy_Atom_List(const Atom_List& source, Atom_List& target);

// U_Equiv of every atom from its six U taken as U_ij, whatever ADP_Kind.
void Set_U_Equiv_List(const vdl::cell::Cell_Type& cell, Atom_List& list);

// The atoms in use: the smaller of N_Atoms (0 when negative) and the size.
std::size_t Atoms_In_Use(const Atom_List& list);

}  // namespace vdl::atoms
