#pragma once
// Lattice letters, centring vectors and the module's current lattice; the
// lattice and inversion centre of a complete operator list.
//
// Lattice numbers: 1 P, 2 A, 3 B, 4 C, 5 I, 6 R (obverse, hexagonal axes),
// 7 F, 8 Z (centring vectors given by the user). Tables indexed by lattice
// number are 0-based inside: Centring_Texts[number - 1].
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

inline constexpr std::string_view Lattice_Letters = "PABCIRFZ";
inline constexpr int32_t Max_Centring_Vectors = 192;

// Non-null centring vectors of each letter, in the order of the tables.
inline constexpr Vec3R Centring_A_Vector{0.0f, 0.5f, 0.5f};
inline constexpr Vec3R Centring_B_Vector{0.5f, 0.0f, 0.5f};
inline constexpr Vec3R Centring_C_Vector{0.5f, 0.5f, 0.0f};
inline constexpr Vec3R Centring_I_Vector{0.5f, 0.5f, 0.5f};
inline constexpr std::array<Vec3R, 2> Centring_R_Vectors{
    {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}};
inline constexpr std::array<Vec3R, 3> Centring_F_Vectors{
    {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}};

// The non-null centring vectors times 12 with the letter each reveals.
struct Twelfths_Entry {
  std::array<int32_t, 3> t;
  char letter;
};
inline constexpr std::array<Twelfths_Entry, 6> Centring_Twelfths{{{{0, 6, 6}, 'A'},
                                                                  {{6, 0, 6}, 'B'},
                                                                  {{6, 6, 0}, 'C'},
                                                                  {{6, 6, 6}, 'I'},
                                                                  {{8, 4, 4}, 'R'},
                                                                  {{4, 8, 8}, 'R'}}};

// Descriptions of the centrings (51 characters, trailing blanks dropped).
inline constexpr std::array<std::string_view, 8> Centring_Texts = {
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};

// The current lattice, filled by Get_Centring_Vectors. Column 1 of the
// vectors (index 0) is the null vector; Current_Num_Centring counts it.
inline int32_t Current_Lattice_Number = 0;
inline std::string Current_Lattice_Letter;
inline int32_t Current_Num_Centring = 0;
inline std::array<Vec3R, Max_Centring_Vectors> Current_Centring_Vectors{};

// Sets the current lattice from the first letter of symbol that is neither
// a blank nor "-". For Z (or X) the non-null vectors are given. Errors:
// "Unconventional Lattice Symbol Z needs centring vectors" (Z without
// vectors, or more than 191 of them), "Wrong Lattice Symbol " and the
// letter (any other letter, or a symbol without one).
void Get_Centring_Vectors(std::string_view symbol,
                          std::optional<std::span<const Vec3R>> vectors = std::nullopt);

// The lattice letter a space-group symbol names: its first letter that is
// neither a blank nor "-", except that a rhombohedral symbol in
// rhombohedral axes (setting ":R" or ":r", as "R -3 m:R") names the
// primitive lattice P of those axes. Blank when the symbol has no letter.
std::string Symbol_Lattice_Letter(std::string_view symbol);

// True when v is a lattice translation of the lattice named by the first
// character of letter: an integer vector (within Numerics_Tolerance) for
// every letter, or an integer vector away from a centring vector of A, B,
// C, I, R, F (either case) or, for upper-case Z, of the current lattice.
bool Is_Lattice_Vector(const Vec3R& v, std::string_view letter);

// The same test against explicit centring vectors (null vector included or
// not) instead of the current lattice when the letter is Z.
bool Is_Lattice_Vector_In(const Vec3R& v, std::string_view letter, std::span<const Vec3R> centring);

// Letter of a list of centring vectors after removing repeats and null
// vectors and closing the set under addition modulo 1. vectors holds count
// vectors on entry and the cleaned, closed set on return; its size is the
// capacity: a set that would not fit stops the closure and gives "Z". An
// empty (or all-null) list gives "P".
void Get_Lattice_Type(int32_t& count, std::span<Vec3R> vectors, std::string& letter);

// Letter of exact centring vectors by their twelfths. The strict form
// answers Z for more than 3 vectors or for one it does not know; the
// lenient one ignores unknown vectors.
void Get_Centring_Letter(int32_t count, std::span<const Vec3R> vectors, std::string& letter);
void Get_Centring_Letter_Lenient(int32_t count, std::span<const Vec3R> vectors, std::string& letter);

// Lattice, centrosymmetry and crystal system of a complete operator list
// (operator 1 the identity). With a non-blank given letter the lattice is P
// or Z from the pure translations of the list; without one it is
// recognised from them. The current lattice is set accordingly. The code
// is 2 when an inversion of the list has a lattice translation, else 0
// with the centre of the last inversion, or 1 without inversion.
void Find_Lattice_And_Centre(int32_t& crystal_system, int32_t& centro_code, int32_t& lattice_number,
                             std::span<const Sym_Op> ops, std::string& lattice_symbol,
                             Vec3R& inversion_centre, std::string& lattice_letter,
                             std::optional<std::string_view> given_letter = std::nullopt);

// Nearest integers of 12 t (halves away from zero); components that are not
// finite or too large give 12000.
std::array<int32_t, 3> Twelfths(const Vec3R& t);

}  // namespace vdl::symmetry
