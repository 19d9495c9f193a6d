#pragma once
// Closure of a list of generators into the reduced operator set of its
// space group, and the integer Seitz operators it works with.
//
// Translations are handled as twelfths of the cell edges (the nearest
// integers of 12 t, halves away from zero), kept in 0..11, so that every
// comparison is exact.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// An operator with its translation in twelfths: [R t; 0 1].
struct Seitz_Op {
  Rot3 R{};
  std::array<int32_t, 3> T{};
};

inline constexpr int32_t Max_Seitz_Entries = 24;

// n modulo 12 in 0..11, for any n.
int32_t Mod12(int32_t n);
// (R_a R_b, R_a t_b + t_a), translation brought to 0..11.
Seitz_Op Seitz_Product(const Seitz_Op& a, const Seitz_Op& b);
bool Same_Seitz(const Seitz_Op& a, const Seitz_Op& b);
// The operator with its translation in twelfths, reduced to 0..11.
Seitz_Op To_Seitz(const Rot3& r, const Vec3R& t);
// Order of the operation from its rotation kind: 1, 2, 3, 4, 6 for the
// proper kinds, 2 for -1 and -2, 6 for -3 and -6, 4 for -4, 0 for kind 0.
int32_t Operation_Order(const Rot3& r);
bool Is_Identity(const Rot3& r);
bool Is_Inversion(const Rot3& r);

// The lattice as the twelfths arithmetic sees it: lattice number 1 P .. 7 F,
// 8 Z with, for Z, one uniform triple (m, m, m) per centring vector, m the
// largest of its twelfths.
struct Twelfths_Lattice {
  int32_t Number = 1;
  std::vector<int32_t> Companion;
};

// Brings a translation (components 0..11) back by one centring vector of
// the lattice when it lies beyond it; true when a vector was subtracted.
bool Reduce_By_Centring(const Twelfths_Lattice& lattice, std::array<int32_t, 3>& t);
// True when p equals an entry of the table, or has the rotation of one and
// differs from it by a centring translation.
bool Is_Table_Repeat(const Twelfths_Lattice& lattice, const std::vector<Seitz_Op>& table, const Seitz_Op& p);

// How a power that the centring reduction brought to zero is recognised: by
// the components the reduction changed, or by the whole translation.
enum class Power_Skip { Changed_Components, Whole_Translation };

// Appends to the table (entry 0 the identity, entries 1..generators-1 the
// generators) the powers of each generator and then the products of
// entries until nothing new appears. False, with the error set, when more
// than 24 entries would be needed; the message of the products carries the
// table size when size_in_message is true.
bool Close_Seitz_Table(const Twelfths_Lattice& lattice, std::vector<Seitz_Op>& table, std::size_t generators,
                       Power_Skip skip, bool size_in_message);

// When the table holds the inversion: keeps one operator of each pair
// (W, -1.W), the first met, and, when centro_code is 1 on entry, sets it to
// 2 for an inversion through a lattice vector and to 0 otherwise, with the
// centre at half its translation.
void Split_Inversion_Pairs(const Twelfths_Lattice& lattice, std::vector<Seitz_Op>& table,
                           int32_t& centro_code, Vec3R& inversion_centre);

// Outputs of Close_Generators:
//   crystal_system  1..7 (Find_Crystal_System), 0 until set
//   centro_code     0 centric with -1 off the origin, 1 acentric, 2 centric at the origin
//   lattice_number  1 P .. 7 F, 8 Z
//   num_ops, rotations, translations  on entry the generators (operators
//                   1..num_ops), on return the reduced set in its first num_ops
//                   places, operator 1 the identity, translations in [0, 1)
//   lattice_symbol  crystal-family letter and lattice letter
//   inversion_centre  the centre for code 0, else (0,0,0)
//   num_generators  generators kept (identity, centring translations and the
//                   inversion not counted)
//   lattice_letter  P, A, B, C, I, R, F or Z
//   centring        when given: the non-null centring vectors
// The current lattice is cleared on entry and refilled. Errors:
// " Dimension of Table exceeded (I)" and " Dimension of Table exceeded (II): "
// with the table size, when the group would need more than 24 entries.
void Close_Generators(int32_t& crystal_system, int32_t& centro_code, int32_t& lattice_number,
                      int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                      std::string& lattice_symbol, Vec3R& inversion_centre, int32_t& num_generators,
                      std::string& lattice_letter, std::vector<Vec3R>* centring = nullptr);

}  // namespace vdl::symmetry
