#pragma once
// The database of physically irreducible representations (PIRs) of the
// space groups: entries of real matrices, one per stored operator, packed
// in three byte pools, read from "PIR_data.txt".
//
// Entry numbers (1..10294) and operator numbers (1..48) are 1-based as in
// the file. Matrices are stored by columns with a leading dimension nr:
// element (r, c), 0-based, is M[r + c * nr].
//
// A failure sets Err_Pir with its message and returns false; nothing stops
// the program. A failing read leaves the database empty.
#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/common/error_state.hpp"

namespace gmodalis::pir {

VDL_MODULE_ERROR_STATE(Pir)

inline constexpr int32_t Max_Entries = 10294;
inline constexpr int32_t Max_Ops = 48;
inline constexpr int32_t Max_Dim = 48;
inline constexpr std::size_t K_Pool_Size = 350000;
inline constexpr std::size_t Op_Pool_Size = 2000000;
inline constexpr std::size_t Mat_Pool_Size = 9000000;

// The 17 values a matrix element may take (index 1..17), the irrational
// ones rounded to single precision.
extern const std::array<double, 17> Pir_Const;

using Op_Matrix = std::array<std::array<int32_t, 4>, 4>;  // q (R | t; 0 0 0 1)
using Fraction = std::array<int32_t, 4>;                  // (x, y, z, q): (x/q, y/q, z/q)
using K_Param = std::array<double, 3>;                    // alpha, beta, gamma

struct Operator_Slot {
  std::size_t op_start = 0;   // offset of the 16 bytes in the operator pool
  std::size_t mat_start = 0;  // offset of the d*d indices in the matrix pool
  Fraction shift{};           // extra translation, only when k has parameters
};

struct Entry {
  int32_t sg_number = 0;
  std::string sg_symbol;  // at most 10 characters, e.g. "P2_1/c"
  std::string label;      // at most 8 characters
  int32_t dim = 0;
  int32_t type = 0;
  int32_t star_arms = 0;
  int32_t nk = 0;
  int32_t nops = 0;
  std::size_t k_start = 0;  // offset of the first k-vector byte in the k pool
  bool k_fixed = true;      // the first k-vector has no free parameters
  std::vector<Operator_Slot> ops;
};

struct Database {
  std::string file;
  std::vector<Entry> entries = std::vector<Entry>(Max_Entries);  // entry e at [e - 1]
  std::vector<int8_t> k_pool;
  std::vector<int8_t> op_pool;
  std::vector<uint8_t> mat_pool;
};

// The loaded database (empty at program start).
Database& Data();
const Entry& Entry_Of(int32_t e);  // e in 1..Max_Entries

// Loads prefix + "PIR_data.txt" (prefix: the suite folder and a separator,
// or empty). A capacity overflow, a byte outside -128..127, an unreadable
// item or a value that is none of the 17 constants is refused with the file
// and line; the end of the list is the first header that cannot be read.
bool Read_Data(std::string_view prefix);
// The same on the lines of a file (the name is used in messages).
bool Read_Lines(std::string_view file, std::span<const std::string> lines);

// Index (1..17) of the first constant within 1e-4 of x, 0 when none is.
uint8_t Constant_Index(double x);
// The value of index 1..17 (0 for any other index).
double Constant_Value(uint8_t index);

// The database form of a typed Hermann-Mauguin symbol, cut to 10
// characters: "P 21/c" -> "P2_1/c", "P 4/m m m" -> "P4/mmm".
std::string Convert_Symbol(std::string_view text);

// Operator o of entry e as a 4x4 integer matrix.
bool Unpack_Operator_Matrix(int32_t e, int32_t o, Op_Matrix& w);
// The stored matrix of operator o of entry e into the leading d x d block of
// the nr x nr matrix m (other elements untouched).
bool Unpack_Irrep_Matrix(int32_t e, int32_t o, std::span<double> m, int32_t nr);

// Integer helpers on fraction vectors; every result reduced.
void Reduce(std::span<int32_t> v);
Fraction Add_Fraction(const Fraction& a, const Fraction& b);
Fraction Subtract_Fraction(const Fraction& a, const Fraction& b);
Fraction Transform_Fraction(const std::array<std::array<int32_t, 3>, 3>& t, const Fraction& v);
Op_Matrix Multiply_Operators(const Op_Matrix& a, const Op_Matrix& b);

// The matrix of the translation t of entry e (zero outside the d x d block).
bool Get_Irmatrix_Translation(int32_t e, const K_Param& kparam, const Fraction& t, std::span<double> m,
                              int32_t nr);
// The matrix of any operator w of the space group of entry e: the stored
// operator with w's rotation, times the translation of their difference.
bool Get_Irmatrix(int32_t e, const K_Param& kparam, const Op_Matrix& w, std::span<double> m, int32_t nr);

// Checks that entry e's matrices multiply like its operators and the three
// primitive translations of its lattice; on failure the message names the
// pair of slots.
bool Test_Multiplication_Table(int32_t e);

// The whole database as text lines in the layout Read_Lines accepts.
std::vector<std::string> Database_Text();
// Writes the lines to path through a temporary and a rename.
bool Write_Lines(const std::string& path, const std::vector<std::string>& lines);
// Writes Database_Text() to path through a temporary and a rename.
bool Write_Text(const std::string& path);

// The unitary U (and Uh, its adjoint) from the real basis of entry e to its
// complex basis, on the leading d x d block of nr x nr column-major matrices.
using Complex = std::complex<double>;
bool Get_Complex_Basis(int32_t e, std::span<Complex> u, std::span<Complex> uh, int32_t nr);
// C(n x p) := A(n x m) B(m x p), column-major with leading dimensions; C
// may be A or B.
void Multiply_Real(std::span<const double> a, std::span<const double> b, std::span<double> c, int32_t n,
                   int32_t m, int32_t p, int32_t lda, int32_t ldb, int32_t ldc);
void Multiply_Complex(std::span<const Complex> a, std::span<const Complex> b, std::span<Complex> c, int32_t n,
                      int32_t m, int32_t p, int32_t lda, int32_t ldb, int32_t ldc);

}  // namespace gmodalis::pir
