#pragma once
// The routines of the layer-stacking kernel on the model of model.hpp:
// existence probabilities, set-up helpers, the scattering-factor file,
// layer form factors, the interlayer phase matrix, the sequence solvers,
// intensities at a point and integrated along l, the threshold estimate, the
// point-group evaluation and the calculation set-up. Console messages go to
// unit 6. The routines of a point (form factors, solvers, intensities and
// their integrals) keep their work arrays per thread, so that the points of
// a row can be computed on several threads once the row is prepared on each;
// the set-up routines share the model and run on one thread.
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "laminar/kernel/model.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {

// A complex 20 x 20 matrix, column-major (leading dimension 20), as the
// linear-algebra routines take it; m(r, c) is row r, column c (0-based).
struct Matrix {
  std::array<Complex, Max_Layers * Max_Layers> e{};
  Complex& operator()(int32_t r, int32_t c) { return e[c * Max_Layers + r]; }
  const Complex& operator()(int32_t r, int32_t c) const { return e[c * Max_Layers + r]; }
};

// Work arrays shared by the intensity routines, for the last point computed.
struct Point_Work {
  Per_Atom<double> hk_phase{};   // h x + k y of each atom (scaled positions)
  Per_Pair<Complex> phase_hk{};  // exp(2 pi i (h Rx + k Ry)), [preceding][following]
  Per_Pair<Complex> phi_hk{};    // (h,k) part of the stacking matrix elements
  double fw_hk = 1.0;            // (h,k) part of the common uncertainty factor
  Matrix stack_matrix{};         // row: preceding layer, column: following layer
  Per_Layer<Complex> layer_f{};
  Per_Layer<Complex> layer_s{};
  Per_Pair<Complex> phase_hkl{};
  Complex seq_wavefunction{};
};
inline thread_local Point_Work work;

// A thread that computes points ahead of their turn holds back the messages
// of the point routines (a point that fails is computed again in its turn,
// which says why): while set, Point_Message writes nothing.
inline thread_local bool hold_point_messages = false;
// Set when a message was held back: a point that said something is computed
// again in its turn too, so that its lines are written.
inline thread_local bool point_messages_held = false;
int Point_Message(std::string_view format, std::initializer_list<records::Item> items);

// --- existence probabilities ------------------------------------------------
bool GET_G();
// Crout LU with implicit partial pivoting of the n x n matrix a (row-major,
// row stride np); index receives the interchanges (1-based), d the
// determinant. False for n above 100.
bool LUDCMP(double* a, int32_t* index, int32_t n, int32_t np, double& d);
// Forward and back substitution on LUDCMP's factors; b is the right-hand
// side on entry and the solution on return.
void LU_Back_Substitution(const double* a, double* b, const int32_t* index, int32_t n, int32_t np);

// --- set-up helpers -----------------------------------------------------------
void Set_Reciprocal_Metric();
void Init_Phase_Damping();
// Multiplies the atom positions by 2 pi, once per model (a second call
// leaves them as they are).
void Scale_Layer_Atoms();
void Write_Laminar_Banner(int unit = 6);
bool Random_Stacking_Probabilities();
// Reseeds the process-wide generator behind Random_Stacking_Probabilities.
void Seed_Platform_Random(uint64_t seed);
double Platform_Random();
double Fractional_Part(double x);
void Set_Atom_HK_Phase(int32_t h, int32_t k);
bool Is_Multiple_Of(double& x, double y, bool& flag);
// 1/d^2 of (h, k, l).
double Reciprocal_Length2(int32_t h, int32_t k, double l);

// --- scattering-factor file ---------------------------------------------------
// Name of the file: $QUANDREL/data.sfc (joined as a path) or data.sfc.
std::string Sfc_File_Name();
inline std::string sfc_name;
// Reads the species of the layers from the file named sfc_name.
bool Read_Sfc_File();
// Lists the species the file holds.
void ATOMS();

// --- form factors and interpolation --------------------------------------------
void Get_Layer_Form_Factors(Complex* f, double s2, double l);
// Neville interpolation through n <= 10 points; ok only ever cleared.
void POLINT(const double* xa, const Complex* ya, int32_t n, double x, Complex& y, Complex& dy, bool& ok);
// Form factors at the 16 nodes (f[node][layer]) from m <= 10 exact ones.
void APPR_F(std::array<Per_Layer<Complex>, 16>& f, int32_t h, int32_t k, const double* l_exact,
            const double* l_nodes, int32_t m, const int32_t* node_list, bool& ok);

// --- complex linear algebra (column-major, 1-based pivots) --------------------
// Factors a in place; info 0, or the last column with a zero pivot. n < 1 or
// lda < n is refused (info -1, nothing done).
void Complex_LU_Factor(Complex* a, int32_t lda, int32_t n, int32_t* ipvt, int32_t& info);
// Solves A x = b (job 0) or conj(A)^T x = b from the factors.
void Complex_LU_Solve(const Complex* a, int32_t lda, int32_t n, const int32_t* ipvt, Complex* b, int32_t job);
void Complex_Add_Scaled(int32_t n, Complex ca, const Complex* x, int32_t incx, Complex* y, int32_t incy);
Complex Complex_Dot_Conjugated(int32_t n, const Complex* x, int32_t incx, const Complex* y, int32_t incy);
void Complex_Scale(int32_t n, Complex ca, Complex* x, int32_t incx);
int32_t Index_Of_Max_Magnitude(int32_t n, const Complex* x, int32_t incx);
// |Re z| + |Im z|, the magnitude of pivot choices and zero tests.
inline double Magnitude(const Complex& z) { return std::fabs(z.real()) + std::fabs(z.imag()); }
// a / b as a conj(b) / |b|^2, unscaled.
inline Complex Divide(const Complex& a, const Complex& b) {
  const double inv = 1.0 / (b.real() * b.real() + b.imag() * b.imag());
  return Complex((a.real() * b.real() + a.imag() * b.imag()) * inv,
                 (a.imag() * b.real() - a.real() * b.imag()) * inv);
}

// --- phase matrix and solvers ----------------------------------------------------
void Set_Transition_Phases(int32_t h, int32_t k);
void Get_Stack_Matrix(int32_t h, int32_t k, double l);
bool GET_S(const Complex* F, Complex* S, int32_t h, int32_t k, double l);
bool GET_S2(const Complex* F, Complex* S, int32_t h, int32_t k, double l);

// --- intensities -------------------------------------------------------------------
double INTENS(const Complex* F, int32_t h, int32_t k, double l, bool& ok);
double INTEN2(const Complex* F, int32_t h, int32_t k, double l, bool& ok);
double PNTINT(int32_t h, int32_t k, double l, bool& ok);

// --- integration along l --------------------------------------------------------------
using Integrator = double (*)(int32_t h, int32_t k, double l0, double l1, bool& ok);
double GLQ16(int32_t h, int32_t k, double l0, double l1, bool& ok);
double AGLQ16(int32_t h, int32_t k, double l0, double l1, bool& ok);
// The (h,k) tables an integration along l needs: in-layer phases and the
// transition terms.
void Prepare_Row(int32_t h, int32_t k);

// --- matrix products -----------------------------------------------------------------
void Matrix_Multiply(Matrix& a, const Matrix& b, int32_t n);
void Matrix_Square(Matrix& a, const Matrix& b, int32_t n);
bool Stack_Matrix_Power(Matrix& a);

// --- threshold, sampling and the reproducible generator ----------------------------
double Uniform_Random(int32_t& seed);
bool THRESH(bool& ok);
void Set_Sampling_Bounds();
bool Test_Sharp_Rod(int32_t h, int32_t k, double dl);

// --- point group ------------------------------------------------------------------------
std::string Point_Group_Symbol(int32_t code);
bool TST_ROT(int32_t n, int32_t& seed, bool& ok);
bool TST_MIR(int32_t m, int32_t& seed, bool& ok);
int32_t GET_SYM(bool& ok);
void CHK_SYM(bool& ok);

// --- calculation set-up -------------------------------------------------------------------
bool BINPOW(float n);
bool Check_Uniform_Pairs(const Per_Pair<double>& values, double& mean);
void Set_Integration_Sector();
// Validates the model and derives the set-up state. An impossible step of
// an explicit sequence is reported and ok set false; the caller ends the run.
void OPTIMZ(bool& ok);

}  // namespace laminar::kernel
