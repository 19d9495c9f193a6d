// Unpacking of stored operators and matrices, the matrix of any operator,
// the multiplication-table test and the complex basis.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gmodalis/pir/pir.hpp"

namespace gmodalis::pir {

namespace {

using Int3x3 = std::array<std::array<int32_t, 3>, 3>;

// Lets the code tell lattice translations from others. The rows of basis, divided by denominator,
// are three primitive translations in conventional axes; inverse takes a conventional translation
// to primitive coordinates, which are whole numbers just for a lattice translation. For 'F' the
// row (0,1,1)/2 goes to (1,0,0).
struct Centring {
  char letter;
  Int3x3 inverse;
  Int3x3 basis;
  int32_t denominator;
};

// inverse and basis of a row must be changed together: inverse applied to each basis row over the
// denominator has to give whole numbers, or Irmatrix_Of_Found refuses the very translations that
// Test_Multiplication_Table builds from the same row.
constexpr std::array<Centring, 7> Centrings = {{
    {'P', {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},
    {'A', {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}, {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}, 2},
    {'B', {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}, 2},
    {'C', {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}, 2},
    {'F', {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, 2},
    {'I', {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, 2},
    {'R', {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}}, {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}, 3},
}};

// The first character of the symbol, in upper case, picks the row. An empty symbol or another
// letter gives null, which callers must test before they dereference.
const Centring* Centring_Of(const Entry& en) {
  if (en.sg_symbol.empty()) return nullptr;
  for (const Centring& c : Centrings)
    if (c.letter == en.sg_symbol[0]) return &c;
  return nullptr;
}

// Returns false so that a caller can record the message and leave in one statement.
bool Fail(std::string_view message) {
  Set_Err_Pir(message);
  return false;
}

bool Valid_Entry(int32_t e) { return e >= 1 && e <= Max_Entries; }

// The last column over the corner element: operators are 4 x 4 integer matrices whose corner
// w[3][3] is the common denominator of rotation and translation.
Fraction Translation_Of(const Op_Matrix& w) { return {w[0][3], w[1][3], w[2][3], w[3][3]}; }

// Products of fractions stay in 64 bits and are refused beyond 32.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

// Operator numbers start at 1, while en.ops starts at 0. The sixteen integers lie in the pool row
// by row from op_start; w is untouched when a number is refused.
bool Unpack_Operator_Matrix(int32_t e, int32_t o, Op_Matrix& w) {
  if (!Valid_Entry(e)) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Entry& en = Entry_Of(e);
  if (o < 1 || o > en.nops) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  const std::size_t s = en.ops[static_cast<std::size_t>(o - 1)].op_start;
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) w[i][j] = Data().op_pool[s + 4 * i + j];
  return true;
}

// The pool holds the matrix by rows and m takes it by columns with leading dimension nr, so row 0,
// column 1 is read at mat_start + 1 and written at m[nr]. Elements of m outside the dim x dim
// corner keep their old values.
bool Unpack_Irrep_Matrix(int32_t e, int32_t o, std::span<double> m, int32_t nr) {
  if (!Valid_Entry(e))
    return Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber");
  const Entry& en = Entry_Of(e);
  if (o < 1 || o > en.nops)
    return Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
  if (nr < en.dim || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
    return Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
  const std::size_t d = static_cast<std::size_t>(en.dim), n = static_cast<std::size_t>(nr);
  const std::size_t s = en.ops[static_cast<std::size_t>(o - 1)].mat_start;
  for (std::size_t r = 0; r < d; ++r)
    for (std::size_t c = 0; c < d; ++c) m[r + c * n] = Constant_Value(Data().mat_pool[s + d * r + c]);
  return true;
}

// Divides by the greatest common divisor, found by trial downwards from the smallest nonzero
// magnitude, which it cannot exceed. {4,6,0,8} tries 4 and 3, then 2 divides all and gives
// {2,3,0,4}. Signs stay, zeros divide by anything, and an all-zero input is left as it is.
void Reduce(std::span<int32_t> v) {
  int64_t smallest = 0;
  for (int32_t x : v) {
    const int64_t a = std::llabs(x);
    if (a != 0 && (smallest == 0 || a < smallest)) smallest = a;
  }
  for (int64_t m = smallest; m >= 2; --m) {
    if (std::all_of(v.begin(), v.end(), [m](int32_t x) { return x % m == 0; })) {
      for (int32_t& x : v) x = static_cast<int32_t>(x / m);
      return;
    }
  }
}

namespace {

// a_x b_q + sign b_x a_q, ..., a_q b_q, saturated to zero when beyond 32 bits.
Fraction Combine(const Fraction& a, const Fraction& b, int64_t sign) {
  // 1/2 + 1/3 in x is {1,0,0,2} and {1,0,0,3}: the numerator is 1*3 + 1*2 = 5 and the denominator
  // 6.
  Fraction c{};
  const int64_t q = int64_t{a[3]} * b[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const int64_t v = int64_t{a[i]} * b[3] + sign * int64_t{b[i]} * a[3];
    // The zero denominator marks the failure for later steps: Get_Irmatrix_Translation refuses it,
    // and so does the lattice test in Irmatrix_Of_Found.
    if (!Fits(v) || !Fits(q)) return Fraction{0, 0, 0, 0};
    c[i] = static_cast<int32_t>(v);
  }
  c[3] = static_cast<int32_t>(q);
  Reduce(c);
  return c;
}

}  // namespace

Fraction Add_Fraction(const Fraction& a, const Fraction& b) { return Combine(a, b, 1); }
// The result is not brought into the range 0 to 1: 1/4 - 3/4 gives -8/16, reduced to -1/2.
Fraction Subtract_Fraction(const Fraction& a, const Fraction& b) { return Combine(a, b, -1); }

// The matrix acts on the numerators and the denominator is carried along, so after Reduce a
// denominator of 1 means a whole-number vector. With the 'F' inverse, (1,1,0)/2 becomes (0,0,2)/2
// = (0,0,1)/1, while (1,0,0)/2 becomes (-1,1,1)/2 and keeps its 2.
Fraction Transform_Fraction(const Int3x3& t, const Fraction& v) {
  Fraction c{0, 0, 0, v[3]};
  for (std::size_t i = 0; i < 3; ++i) {
    int64_t s = 0;
    for (std::size_t j = 0; j < 3; ++j) s += int64_t{t[i][j]} * v[j];
    if (!Fits(s)) return Fraction{0, 0, 0, 0};
    c[i] = static_cast<int32_t>(s);
  }
  Reduce(c);
  return c;
}

// The scales multiply along with the rest, so the product is reduced to keep numbers small over
// repeated use.
Op_Matrix Multiply_Operators(const Op_Matrix& a, const Op_Matrix& b) {
  Op_Matrix c{};
  std::array<int32_t, 16> flat{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      int64_t s = 0;
      for (std::size_t k = 0; k < 4; ++k) s += int64_t{a[i][k]} * b[k][j];
      flat[4 * i + j] = Fits(s) ? static_cast<int32_t>(s) : 0;
    }
  // One divisor for all sixteen numbers keeps rotation, translation and scale in proportion. A
  // translation (0,1,1)/2 times itself gives diagonal 4 and column (0,4,4), reduced to diagonal 1
  // and column (0,1,1).
  Reduce(flat);
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) c[i][j] = flat[4 * i + j];
  return c;
}

// Builds a block-diagonal matrix, one block per arm of k, holding the cosine and sine of the phase
// 2 pi k.t. The whole nr x nr area is cleared first, so nothing from an earlier call survives
// beyond dim.
bool Get_Irmatrix_Translation(int32_t e, const K_Param& kparam, const Fraction& t, std::span<double> m,
                              int32_t nr) {
  if (!Valid_Entry(e)) return Fail("Error in pir_data_get_irmatrix_translation: invalid value of irnumber");
  if (t[3] == 0) return Fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
  const Entry& en = Entry_Of(e);
  if (nr < en.dim || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
    return Fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
  const std::size_t n = static_cast<std::size_t>(nr);
  std::fill(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n * n), 0.0);
  // Must come before the division by nk below; such an entry gives the zero matrix and success.
  if (en.nk <= 0) return true;
  const double tx = double(t[0]) / t[3], ty = double(t[1]) / t[3], tz = double(t[2]) / t[3];
  // h is the size of one arm's block and hh half of it. With h = 1, hh is 0 and only the cosine is
  // written.
  const std::size_t h = static_cast<std::size_t>(en.dim / en.nk), hh = h / 2;
  const auto& pool = Data().k_pool;
  for (std::size_t a = 0; a < static_cast<std::size_t>(en.nk); ++a) {
    // An arm takes 16 numbers: four groups of three numerators and a denominator. Group 0 is the
    // constant part of k, groups 1 to 3 the coefficients of kparam[0] to kparam[2].
    const std::size_t k0 = en.k_start + 16 * a;
    const auto byte = [&](std::size_t g, std::size_t i) { return double(pool[k0 + 4 * g + i]); };
    std::array<double, 3> k{};
    for (std::size_t i = 0; i < 3; ++i) {
      k[i] = byte(0, i) / byte(0, 3);
      // A fixed k ignores kparam. Otherwise a group with denominator 0 adds nothing, which also
      // avoids dividing by it.
      if (!en.k_fixed)
        for (std::size_t g = 1; g < 4; ++g)
          if (pool[k0 + 4 * g + 3] != 0) k[i] += byte(g, i) * kparam[g - 1] / byte(g, 3);
    }
    const double phi = 6.283185307179586 * (k[0] * tx + k[1] * ty + k[2] * tz);
    const double c = std::cos(phi), s = std::sin(phi);
    const std::size_t b = a * h;
    for (std::size_t r = 0; r < h; ++r) m[(b + r) + (b + r) * n] = c;
    // Keeps rounding noise out of elements that should be zero: for k = (0,0,1/2) and t = (0,0,1)
    // the phase is pi, the computed sine is about 1e-16, and the block stays exactly diagonal with
    // -1.
    if (std::fabs(s) > 1.0e-6)
      for (std::size_t r = 0; r < hh; ++r) {
        // Each pair of rows r and hh + r gets the rotation ((c, s), (-s, c)). Get_Complex_Basis
        // depends on this sign and pairing to make the block diagonal.
        m[(b + r) + (b + hh + r) * n] = s;
        m[(b + hh + r) + (b + r) * n] = -s;
      }
  }
  return true;
}

namespace {

// The matrix of operator w of entry e, whose rotation is that of stored
// operator `found` (s): the stored matrix times the phase of w's translation
// beyond s's. dt and p are work space of Max_Dim^2.
bool Irmatrix_Of_Found(int32_t e, const Entry& en, const Centring& cen, const K_Param& kparam,
                       const Op_Matrix& w, const Op_Matrix& s, int32_t found, std::span<const double> p,
                       std::span<double> dt, std::span<double> m, int32_t nr) {
  Fraction u = Subtract_Fraction(Translation_Of(w), Translation_Of(s));
  // In primitive coordinates the difference must be whole numbers, denominator 1; equal
  // translations give {0,0,0,1} and pass. An overflow in the subtraction ends here too, with
  // denominator 0.
  const Fraction v = Transform_Fraction(cen.inverse, u);
  if (v[3] != 1) return Fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // Added only after the lattice test, so the shift itself need not be a lattice translation. It
  // enters the phase even when w equals the stored operator, so for a free k the stored matrix
  // alone is not the result.
  if (!en.k_fixed) u = Add_Fraction(u, en.ops[static_cast<std::size_t>(found - 1)].shift);
  if (!Get_Irmatrix_Translation(e, kparam, u, dt, Max_Dim)) return false;
  const std::size_t n = static_cast<std::size_t>(nr);
  std::fill(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n * n), 0.0);
  // The phase matrix stands on the left because w is the stored operator followed by the extra
  // translation; swapping the factors would change the result. Only the dim x dim corner is
  // written, hence the clearing before.
  Multiply_Real(dt, p, m, en.dim, en.dim, en.dim, Max_Dim, Max_Dim, nr);
  return true;
}

// Each entry is divided by its own scale, so -2 over 2 matches -1 over 1. The division is in whole
// numbers and expects rotation entries that are multiples of the scale. The caller must have ruled
// out a zero scale in w.
bool Same_Rotation(const Op_Matrix& w, const Op_Matrix& s) {
  if (s[3][3] == 0) return false;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (w[i][j] / w[3][3] != s[i][j] / s[3][3]) return false;
  return true;
}

// Has to run before Same_Rotation divides by the scale of w and before the result of Centring_Of
// is dereferenced.
bool Check_Irmatrix_Call(int32_t e, const Op_Matrix& w, std::span<double> m, int32_t nr) {
  if (!Valid_Entry(e)) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  if (Centring_Of(Entry_Of(e)) == nullptr)
    return Fail("Error in pir_data_get_irmatrix: centering type not found");
  if (w[3][3] == 0) return Fail("Error in pir_data_get_irmatrix: operator has a zero scale");
  if (nr < Entry_Of(e).dim || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
    return Fail("Error in pir_data_get_irmatrix: invalid value of nr");
  return true;
}

}  // namespace

// Finds the stored operator by rotation alone; the translation may differ from the stored one by
// any lattice translation, which becomes a phase.
bool Get_Irmatrix(int32_t e, const K_Param& kparam, const Op_Matrix& w, std::span<double> m, int32_t nr) {
  if (!Check_Irmatrix_Call(e, w, m, nr)) return false;
  const Entry& en = Entry_Of(e);
  int32_t found = 0;
  Op_Matrix s{};
  // The loop ends as soon as found is set, so s still holds the matched operator when it is passed
  // on below.
  for (int32_t o = 1; o <= en.nops && found == 0; ++o) {
    if (!Unpack_Operator_Matrix(e, o, s)) return false;
    if (Same_Rotation(w, s)) found = o;
  }
  if (found == 0) return Fail("Error in pir_data_get_irmatrix: operator not found");
  std::vector<double> dt(Max_Dim * Max_Dim), p(Max_Dim * Max_Dim);
  if (!Unpack_Irrep_Matrix(e, found, p, Max_Dim)) return false;
  return Irmatrix_Of_Found(e, en, *Centring_Of(en), kparam, w, s, found, p, dt, m, nr);
}

// Checks that the matrices multiply as the operators do, over every ordered pair of the stored
// operators and three primitive translations. With 48 operators that is 51 slots and 2601
// products; the first mismatch ends the test.
bool Test_Multiplication_Table(int32_t e) {
  if (!Valid_Entry(e)) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Entry& en = Entry_Of(e);
  std::vector<Op_Matrix> slots(static_cast<std::size_t>(en.nops));
  for (int32_t o = 1; o <= en.nops; ++o)
    if (!Unpack_Operator_Matrix(e, o, slots[static_cast<std::size_t>(o - 1)])) return false;
  const Centring* cen = Centring_Of(en);
  if (cen == nullptr) return Fail("Error in pir_data_get_test_multiplication_table:centering type not found");
  for (std::size_t l = 0; l < 3; ++l) {
    std::array<int32_t, 16> flat{};
    // Indices 0, 5, 10 and 15 are the diagonal. For 'F' and l = 0 this gives diagonal 2 and last
    // column (0,1,1), the pure translation (0,1/2,1/2).
    for (std::size_t i = 0; i < 4; ++i) flat[5 * i] = cen->denominator;
    for (std::size_t i = 0; i < 3; ++i) flat[4 * i + 3] = cen->basis[l][i];
    Reduce(flat);
    Op_Matrix t{};
    for (std::size_t i = 0; i < 16; ++i) t[i / 4][i % 4] = flat[i];
    slots.push_back(t);
  }
  const std::size_t n = slots.size(), d = static_cast<std::size_t>(en.dim);
  // Sample values for the free parameters of k; they play no part in entries whose k is fixed.
  const K_Param param = {double(0.11f), double(0.12f), double(0.13f)};
  // Get_Irmatrix on the operators and stored matrices unpacked above, once.
  const std::size_t nops = static_cast<std::size_t>(en.nops);
  std::vector<std::vector<double>> stored(nops, std::vector<double>(Max_Dim * Max_Dim));
  for (std::size_t o = 0; o < nops; ++o)
    if (!Unpack_Irrep_Matrix(e, static_cast<int32_t>(o + 1), stored[o], Max_Dim)) return false;
  std::vector<double> dt(Max_Dim * Max_Dim);
  // Searches just the first nops slots: the appended translations are matched to a stored operator
  // by their identity rotation. dt is shared by the calls and overwritten in each, so m must be
  // other storage.
  const auto irmatrix = [&](const Op_Matrix& w, std::span<double> m) {
    if (!Check_Irmatrix_Call(e, w, m, Max_Dim)) return false;
    for (std::size_t o = 0; o < nops; ++o)
      if (Same_Rotation(w, slots[o]))
        return Irmatrix_Of_Found(e, en, *cen, param, w, slots[o], static_cast<int32_t>(o + 1), stored[o], dt,
                                 m, Max_Dim);
    return Fail("Error in pir_data_get_irmatrix: operator not found");
  };
  std::vector<std::vector<double>> mats(n, std::vector<double>(Max_Dim * Max_Dim));
  // The stored operators go through irmatrix as well, since for a free k their matrices need the
  // phase of the shift.
  for (std::size_t k = 0; k < n; ++k)
    if (!irmatrix(slots[k], mats[k])) return false;
  std::vector<double> dm(Max_Dim * Max_Dim), q(Max_Dim * Max_Dim);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      // The operator product and the matrix product take i and j in the same order; the comparison
      // holds for a representation only that way.
      if (!irmatrix(Multiply_Operators(slots[i], slots[j]), dm)) return false;
      Multiply_Real(mats[i], mats[j], q, en.dim, en.dim, en.dim, Max_Dim, Max_Dim, Max_Dim);
      for (std::size_t r = 0; r < d; ++r)
        for (std::size_t c = 0; c < d; ++c)
          if (std::fabs(q[r + c * Max_Dim] - dm[r + c * Max_Dim]) > 1.0e-6)
            return Fail(
                "Error in pir_data_test_multiplication_table: IR matrices do not have the same "
                "multiplication table as the operators (slots " +
                std::to_string(i + 1) + ", " + std::to_string(j + 1) + ")");
    }
  return true;
}

namespace {

// c = a b for an n x m and an m x p matrix, stored by columns with leading dimensions lda, ldb and
// ldc. With n or p not positive c is left alone; with m not positive its n x p corner becomes
// zero.
template <class T>
void Multiply(std::span<const T> a, std::span<const T> b, std::span<T> c, int32_t n, int32_t m, int32_t p,
              int32_t lda, int32_t ldb, int32_t ldc) {
  if (n <= 0 || p <= 0) return;
  const auto N = static_cast<std::size_t>(n), M = static_cast<std::size_t>(std::max(m, 0)),
             P = static_cast<std::size_t>(p);
  // The product is gathered here and copied at the end, so c may be the same storage as a or b.
  // Get_Complex_Basis relies on this when it multiplies into u.
  std::vector<T> t(N * P, T{});
  for (std::size_t j = 0; j < P; ++j)
    for (std::size_t k = 0; k < M; ++k) {
      const T bkj = b[k + j * static_cast<std::size_t>(ldb)];
      for (std::size_t i = 0; i < N; ++i) t[i + j * N] += a[i + k * static_cast<std::size_t>(lda)] * bkj;
    }
  for (std::size_t j = 0; j < P; ++j)
    for (std::size_t i = 0; i < N; ++i) c[i + j * static_cast<std::size_t>(ldc)] = t[i + j * N];
}

}  // namespace

void Multiply_Real(std::span<const double> a, std::span<const double> b, std::span<double> c, int32_t n,
                   int32_t m, int32_t p, int32_t lda, int32_t ldb, int32_t ldc) {
  Multiply<double>(a, b, c, n, m, p, lda, ldb, ldc);
}

void Multiply_Complex(std::span<const Complex> a, std::span<const Complex> b, std::span<Complex> c, int32_t n,
                      int32_t m, int32_t p, int32_t lda, int32_t ldb, int32_t ldc) {
  Multiply<Complex>(a, b, c, n, m, p, lda, ldb, ldc);
}

// Builds the unitary u as a product of up to three factors, each applied from the left: an
// exchange of quarters, the change from real pairs to complex ones, and a reordering of half
// blocks. uh is its conjugate transpose.
bool Get_Complex_Basis(int32_t e, std::span<Complex> u, std::span<Complex> uh, int32_t nr) {
  if (!Valid_Entry(e)) return Fail("Error in pir_data_get_complex_basis: invalid value of irnumber");
  const Entry& en = Entry_Of(e);
  const std::size_t n = static_cast<std::size_t>(nr);
  if (en.nk <= 0 || nr < en.dim || u.size() < n * n || uh.size() < n * n)
    return Fail("Error in pir_data_get_complex_basis: invalid entry or value of nr");
  const int32_t d = en.dim, nk = en.nk, h = d / nk;
  // Rows and columns count from 1 here, unlike in the functions above.
  const auto at = [n](std::span<Complex> x, int32_t r, int32_t c) -> Complex& {
    return x[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * n];
  };
  std::fill(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n * n), Complex{});
  // These two flags choose the factors. With both true u stays the identity; with only simple true
  // just the pair change is applied; without simple the reordering follows, and the quarter
  // exchange comes first if arms is false too.
  const bool simple = en.type == 1, arms = nk == en.star_arms;
  if (!simple && !arms) {
    constexpr std::array<std::array<int32_t, 4>, 4> T = {
        {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}}};
    // Within each arm's block the second and fourth quarters change places: for h = 4, row 2 has
    // its one in column 4.
    for (int32_t a = 0; a < nk; ++a)
      for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
          for (int32_t s = 1; s <= h / 4; ++s)
            at(u, a * h + r * h / 4 + s,
               a * h + c * h / 4 + s) = double(T[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  } else {
    for (int32_t s = 1; s <= d; ++s) at(u, s, s) = 1.0;
  }
  if (!(simple && arms)) {
    const double r2 = 1.0 / 1.4142135623730951;
    // Diagonalises the blocks of Get_Irmatrix_Translation. The row (1, -i)/sqrt 2 times ((c, s),
    // (-s, c)) gives (c + is) times the same row, and the other row gives c - is, so the real pair
    // turns into two conjugate phases.
    const std::array<std::array<Complex, 2>, 2> b2 = {
        {{Complex(r2, 0), Complex(0, -r2)}, {Complex(r2, 0), Complex(0, r2)}}};
    std::vector<Complex> w(n * n);
    for (int32_t a = 0; a < nk; ++a)
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
          for (int32_t s = 1; s <= h / 2; ++s)
            at(w, a * h + r * h / 2 + s,
               a * h + c * h / 2 + s) = b2[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    Multiply_Complex(w, u, u, d, d, d, nr, nr, nr);
    if (!simple) {
      std::fill(w.begin(), w.end(), Complex{});
      int32_t t = 1;
      // Gathers the first halves of the arms' blocks, then the second halves. For nk = 2, t runs
      // 1, 3, then 5 exceeds 4 and restarts at 2, then 4; for nk = 1 the order is unchanged.
      for (int32_t s = 0; s < 2 * nk; ++s) {
        for (int32_t r = 1; r <= h / 2; ++r) at(w, s * h / 2 + r, (t - 1) * h / 2 + r) = 1.0;
        t += 2;
        if (t > 2 * nk) t = 2;
      }
      Multiply_Complex(w, u, u, d, d, d, nr, nr, nr);
    }
  }
  // As u is unitary, this is also its inverse on the d x d corner. Elements of uh outside that
  // corner are not written, whereas those of u were cleared.
  for (int32_t i = 1; i <= d; ++i)
    for (int32_t j = 1; j <= d; ++j) at(uh, j, i) = std::conj(at(u, i, j));
  return true;
}

}  // namespace gmodalis::pir
