// The interlayer phase matrix, the sequence solvers of infinite and finite
// recursive stackings, the intensity formulas and the point intensity.
#include <cmath>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Scratch space is per thread because symmetry trials call PNTINT from several threads at once.
// The power table holds T to the powers 1, 2, 4 up to 512, so exponents have at most ten binary
// digits.
thread_local std::array<int32_t, Max_Layers> pivots{};
thread_local std::array<Matrix, 10> power_table{};
thread_local Matrix product_work{};
thread_local Matrix saved_t{};
thread_local Matrix power_a{};

Complex Unit_Phase(double angle) { return Complex(std::cos(angle), std::sin(angle)); }

void Report_Singular(const char* who, const Complex* F, int32_t h, int32_t k, double l) {
  Point_Message("(1X,A,A)", {who, "Solving for sequence produces a singular matrix."});
  Point_Message("(1X,A,I3,A,I3,A,G12.5)", {"h = ", h, " k = ", k, " l = ", l});
  for (int32_t i = 0; i < layer.n_layers; ++i)
    Point_Message("(5X,A,I2,A,G12.5,A,G12.5,A)", {"f(", i + 1, ") = (", F[i].real(), ",", F[i].imag(), ")"});
}

}  // namespace

// Fills the part of each transition that depends on h and k only. Get_Stack_Matrix later
// multiplies in the l part, so this must have run for the same h and k first.
void Set_Transition_Phases(int32_t h, int32_t k) {
  const double H = h, K = k;
  const auto& c = constants;
  for (int32_t i = 0; i < layer.n_layers; ++i) {
    for (int32_t j = 0; j < layer.n_layers; ++j) {
      if (!setup.pair_exists[i][j]) {
        work.phi_hk[i][j] = Complex(0.0, 0.0);
        continue;
      }
      const auto& R = stacking.R_ij[i][j];
      // The bare phase is stored apart from phi_hk because INTEN2 follows an explicit sequence and
      // needs it without the probability alpha.
      work.phase_hk[i][j] = Unit_Phase(c.pi2 * (H * R[0] + K * R[1]));
      const Complex P = stacking.alpha[i][j] * stacking.phase_damping[i][j] * work.phase_hk[i][j];
      // When all pairs share the same damping, it is left out here and kept once in fw_hk, which
      // Get_Stack_Matrix applies as part of its common factor.
      if (setup.pair_C_zero[i][j] || setup.same_C) {
        work.phi_hk[i][j] = P;
      } else {
        const double arg = -0.25 * (stacking.C11[i][j] * H * H * c.a0 + stacking.C22[i][j] * K * K * c.b0) +
                           0.5 * stacking.C12[i][j] * H * K * c.sqrt_a0b0;
        work.phi_hk[i][j] = P * std::exp(arg);
      }
    }
  }
  if (setup.same_C) {
    if (setup.all_C_zero) {
      work.fw_hk = 1.0;
    } else {
      work.fw_hk = std::exp(-(0.25 * (setup.C11_avg * H * H * c.a0 + setup.C22_avg * K * K * c.b0) +
                              0.5 * setup.C12_avg * H * K * c.sqrt_a0b0));
    }
  }
}

// Completes T for one l from phi_hk and fw_hk. It rewrites the whole n by n block, which is needed
// at each point because the solvers overwrite the matrix.
void Get_Stack_Matrix(int32_t h, int32_t k, double l) {
  const double H = h, K = k, L = l;
  const auto& c = constants;
  const int32_t n = layer.n_layers;
  double common = 1.0;
  if (setup.same_C && !setup.all_C_zero)
    common = work.fw_hk *
             std::exp(-L * (0.5 * (setup.C13_avg * c.sqrt_a0c0 * H + setup.C23_avg * c.sqrt_b0c0 * K) +
                            0.25 * setup.C33_avg * c.c0 * L));
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      Complex& m = work.stack_matrix(i, j);
      if (!setup.pair_exists[i][j]) {
        m = Complex(0.0, 0.0);
        continue;
      }
      // The z offset adds the l phase: with R_ij[2] = 0.25 and l = 1 the term is turned by a
      // quarter of a circle.
      const Complex Z = work.phi_hk[i][j] * Unit_Phase(c.pi2 * L * stacking.R_ij[i][j][2]);
      if (setup.same_C) {
        m = setup.all_C_zero ? Z : common * Z;
      } else if (setup.pair_C_zero[i][j]) {
        m = Z;
      } else {
        const double arg =
            -L * (0.25 * stacking.C33[i][j] * c.c0 * L +
                  0.5 * (stacking.C23[i][j] * c.sqrt_b0c0 * K + stacking.C13[i][j] * c.sqrt_a0c0 * H));
        m = std::exp(arg) * Z;
      }
    }
  }
}

// Solves (T - I) X = S and returns X in S. With S = -F on entry this is X = F + T X, the recursion
// of an endless stack. F itself is used only in the failure message. The stack matrix is
// destroyed: its diagonal is shifted, and from three layers on it also holds the LU factors.
bool GET_S(const Complex* F, Complex* S, int32_t h, int32_t k, double l) {
  const int32_t n = layer.n_layers;
  if (n <= 0) return true;
  Matrix& A = work.stack_matrix;
  for (int32_t i = 0; i < n; ++i) A(i, i) -= 1.0;
  bool singular = false;
  if (n >= 3) {
    int32_t info = 0;
    // Max_Layers is the stride between columns, so the leading n by n block is factored in place.
    Complex_LU_Factor(A.e.data(), Max_Layers, n, pivots.data(), info);
    singular = info != 0;
    if (!singular) Complex_LU_Solve(A.e.data(), Max_Layers, n, pivots.data(), S, 0);
  } else if (n == 2) {
    // Two layers are solved by Cramer's rule. With all four entries of T at 0.5 the determinant is
    // 0.25 - 0.25 = 0 and the pair is reported as singular.
    const Complex d = A(0, 0) * A(1, 1) - A(0, 1) * A(1, 0);
    singular = d.real() == 0.0 && d.imag() == 0.0;
    if (!singular) {
      // Both right-hand sides are copied first, since S[0] is overwritten before S[1] is worked
      // out from it.
      const Complex s1 = S[0], s2 = S[1];
      S[0] = Divide(A(1, 1) * s1 - A(0, 1) * s2, d);
      S[1] = Divide(A(0, 0) * s2 - A(1, 0) * s1, d);
    }
  } else {
    S[0] = Divide(S[0], A(0, 0));
  }
  if (singular) {
    Report_Singular("GET_S: ", F, h, k, l);
    return false;
  }
  return true;
}

// Computes a = a * b. The copy lets a be operand and result at once, but b must be a different
// matrix, as it is still being read while a is written.
void Matrix_Multiply(Matrix& a, const Matrix& b, int32_t n) {
  if (n <= 0) return;
  product_work = a;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      Complex sum(0.0, 0.0);
      for (int32_t k = 0; k < n; ++k) sum += product_work(i, k) * b(k, j);
      a(i, j) = sum;
    }
}

// Computes a = b * b without a copy, so a and b must not be the same matrix.
void Matrix_Square(Matrix& a, const Matrix& b, int32_t n) {
  if (n <= 0) return;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      Complex sum(0.0, 0.0);
      for (int32_t k = 0; k < n; ++k) sum += b(i, k) * b(k, j);
      a(i, j) = sum;
    }
}

// Binary powering with the lowest digit first. For exponent 6 the digits are 0, 1, 1: T is
// skipped, then a becomes T^2, then T^2 * T^4 = T^6. The digits and max_pow must have been set
// beforehand.
bool Stack_Matrix_Power(Matrix& a) {
  const int32_t n = layer.n_layers;
  if (n <= 0) return true;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) a(i, j) = Complex(i == j ? 1.0 : 0.0, 0.0);
  if (setup.max_pow < 1) return true;
  power_table[0] = work.stack_matrix;
  for (int32_t c = 1; c <= setup.max_pow - 1; ++c) {
    if (setup.pow_digits[c - 1] == 1) Matrix_Multiply(a, power_table[c - 1], n);
    Matrix_Square(power_table[c], power_table[c - 1], n);
  }
  // The top digit is handled outside the loop so that no further square is formed; with ten digits
  // that square would fall beyond the end of power_table.
  if (setup.pow_digits[setup.max_pow - 1] == 1) Matrix_Multiply(a, power_table[setup.max_pow - 1], n);
  return true;
}

// Finite stack of N layers, with the digits set for the power N + 1. The first solve turns
// (T^(N+1) - I) F into the sum of T^m F for m = 0 to N. The second gives the mean of the partial
// sums of lengths 1 to N. For N = 1 the steps are F + T F, then T F - F, then F.
bool GET_S2(const Complex* F, Complex* S, int32_t h, int32_t k, double l) {
  const int32_t n = layer.n_layers;
  Stack_Matrix_Power(power_a);
  // GET_S overwrites the stack matrix, so T is kept here and put back before the second solve.
  saved_t = work.stack_matrix;
  for (int32_t i = 0; i < n; ++i) power_a(i, i) -= 1.0;
  for (int32_t i = 0; i < n; ++i) {
    Complex sum(0.0, 0.0);
    for (int32_t j = 0; j < n; ++j) sum += power_a(i, j) * F[j];
    S[i] = sum;
  }
  bool ok = GET_S(F, S, h, k, l);
  if (ok) {
    const double N = stacking.l_cnt;
    const double N1 = static_cast<double>(stacking.l_cnt + 1.0f);
    for (int32_t i = 0; i < n; ++i) S[i] = (S[i] - N1 * F[i]) / N;
    work.stack_matrix = saved_t;
    ok = GET_S(F, S, h, k, l);
  }
  // GET_S has already printed its own block by now, so a failure shows two, the second under this
  // name.
  if (!ok) Report_Singular("GET_S2:", F, h, k, l);
  return ok;
}

double INTENS(const Complex* F, int32_t h, int32_t k, double l, bool& ok) {
  const int32_t n = layer.n_layers;
  Get_Stack_Matrix(h, k, l);
  auto& S = work.layer_s;
  // GET_S takes its right-hand side in S, so it is set here; GET_S2 builds its own from F.
  if (stacking.infinite_stack) {
    for (int32_t i = 0; i < n; ++i) S[i] = -F[i];
    ok = GET_S(F, S.data(), h, k, l);
  } else {
    ok = GET_S2(F, S.data(), h, k, l);
  }
  if (!ok) return 0.0;
  const auto& g = layer.existence_prob;
  double cross = 0.0, self = 0.0;
  // Centrosymmetric layers have real form factors, so the products with the imaginary parts drop
  // out.
  if (setup.all_centrosymmetric) {
    for (int32_t i = 0; i < n; ++i) cross += g[i] * F[i].real() * S[i].real();
    for (int32_t i = 0; i < n; ++i) self += g[i] * F[i].real() * F[i].real();
  } else {
    for (int32_t i = 0; i < n; ++i) cross += g[i] * (F[i].real() * S[i].real() + F[i].imag() * S[i].imag());
    for (int32_t i = 0; i < n; ++i) {
      const double modulus = std::sqrt(F[i].real() * F[i].real() + F[i].imag() * F[i].imag());
      self += g[i] * modulus * modulus;
    }
  }
  // The diagonal term is contained twice in the doubled cross sum and is taken off once. A single
  // layer with T = 0, g = 1 and F = 3 has S = 3 and gives 2 * 9 - 9 = 9.
  return 2.0 * cross - self;
}

// Sums the wave of an explicit layer sequence and returns the intensity per layer. Entries of the
// sequence are 1-based, hence the - 1 at each lookup.
double INTEN2(const Complex* F, int32_t h, int32_t k, double l, bool& ok) {
  ok = true;
  const int32_t N = static_cast<int32_t>(std::lround(stacking.l_cnt));
  const auto& seq = stacking.layer_sequence;
  const double H = h, K = k;
  Complex psi;
  if (N == 1) {
    psi = F[seq[0] - 1];
  } else if (setup.uniform_sequence) {
    const int32_t s = seq[0] - 1;
    const auto& R = stacking.R_ij[s][s];
    const double theta = constants.pi2 * (H * R[0] + K * R[1] + l * R[2]);
    const double x = theta / constants.pi2;
    // The closed form of the geometric series is 0 / 0 where theta is a whole number of turns.
    // Within 1e-5 of one, x = 2.000004 for example, the limit N * F is used instead.
    if (std::fabs(x - std::round(x)) <= 1.0e-5) {
      psi = static_cast<double>(stacking.l_cnt) * F[s];
    } else {
      const Complex top = Complex(1.0, 0.0) - Unit_Phase(static_cast<double>(stacking.l_cnt) * theta);
      psi = F[s] * Divide(top, Complex(1.0, 0.0) - Unit_Phase(theta));
    }
  } else {
    const int32_t n = layer.n_layers;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        work.phase_hkl[i][j] = work.phase_hk[i][j] * Unit_Phase(constants.pi2 * l * stacking.R_ij[i][j][2]);
    // Nested from the last layer back to the first, so each step costs one multiplication. For
    // three layers this is F1 + p12 * (F2 + p23 * F3).
    psi = F[seq[N - 1] - 1];
    for (int32_t m = N - 1; m >= 1; --m)
      psi = F[seq[m - 1] - 1] + work.phase_hkl[seq[m - 1] - 1][seq[m] - 1] * psi;
  }
  work.seq_wavefunction = psi;
  return (psi * std::conj(psi)).real() / static_cast<double>(stacking.l_cnt);
}

// Neither call takes l, so the results hold for a whole row of points at fixed h and k.
void Prepare_Row(int32_t h, int32_t k) {
  Set_Atom_HK_Phase(h, k);
  Set_Transition_Phases(h, k);
}

// The row phases come first because both intensity formulas read them. The form factors are then
// left in work.layer_f, from where either formula takes them.
double PNTINT(int32_t h, int32_t k, double l, bool& ok) {
  Prepare_Row(h, k);
  const double s2 = Reciprocal_Length2(h, k, l);
  Get_Layer_Form_Factors(work.layer_f.data(), s2, l);
  double intensity = 0.0;
  if (stacking.recursive) {
    intensity = INTENS(work.layer_f.data(), h, k, l, ok);
    if (!ok) {
      Point_Message("(1X,'ERROR returned from ',A,' in subroutine PNTINT')", {"INTENS"});
      Point_Message("(1X,2(A,I3),A,G12.5)", {"h,k,l = ", h, ",", k, ",", l});
      return 0.0;
    }
  } else {
    intensity = INTEN2(work.layer_f.data(), h, k, l, ok);
  }
  if (diffraction.radiation_type == X_RAY) {
    // Outside the limiting sphere there is no diffraction angle: nothing
    // is diffracted there.
    const double sine = 0.5 * diffraction.lambda * std::sqrt(s2);
    if (sine > 1.0) return 0.0;
    // Polarization factor for X-rays. With sine = 0.5 the angle 2 theta is 60 degrees, its squared
    // cosine 0.25 and the factor 0.625.
    const double cos2 = std::cos(2.0 * std::asin(sine));
    intensity *= 0.5 * (1.0 + cos2 * cos2);
  }
  return intensity;
}

}  // namespace laminar::kernel
