// Micro-structure models of a phase: the strain term of the peak width, the
// size term and the hkl-dependent Bragg shift, each with its derivatives
// with respect to the model's parameters.
//
// Every model is described once: its parameters (names and monomials for
// the polynomial forms, harmonic functions for the harmonic ones) and the
// Laue class that shapes it. The value routines below evaluate the
// descriptions; the control-file reader, the set-up listing and the writer
// ask the same descriptions for their parameter counts and names.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"

namespace qd::microstructure {

inline constexpr int32_t Max_Model_Params = 21;

// One monomial c h^e0 k^e1 l^e2.
struct Monomial {
  float C = 0.0f;
  std::array<int8_t, 3> E{};
};

// One parameter of a polynomial form: its control-file name and its
// polynomial (at most six monomials).
struct Poly_Term {
  std::string_view Name;
  int32_t N = 0;
  std::array<Monomial, 6> M{};
};

// The parameters of the quartic strain form of a Laue code (1, 2, -2, 3 to
// 14); empty for any other code.
std::span<const Poly_Term> Strain_Quartic_Form(int32_t laue_code);

// Harmonic functions, by their listing names.
enum class Harmonic : int8_t {
  Y00,
  Y20,
  Y21p,
  Y21m,
  Y22p,
  Y22m,
  Y40,
  Y42p,
  Y42m,
  Y43p,
  Y43m,
  Y44p,
  Y44m,
  Y60,
  Y63p,
  Y63m,
  Y64p,
  Y64m,
  Y66p,
  Y66m,
  K00,
  K41,
  K61,
  K62,
  K81
};
std::string_view Harmonic_Name(Harmonic f);

// One harmonic form: its functions in parameter order and whether the polar
// axis is b (x, y, z taken as z, x, y).
struct Harmonic_Form {
  int32_t N = 0;
  std::array<Harmonic, 9> F{};
  bool Polar_B = false;
};

// The harmonic strain form of a Laue code (1, 2, -2, 3 to 14); N = 0 for
// any other code.
Harmonic_Form Strain_Harmonic_Form(int32_t laue_code);

// The harmonic size form of a size model (15 to 22); N = 0 otherwise.
Harmonic_Form Size_Harmonic_Form(int32_t size_model);

// Values of the harmonic functions for the direction cosines (x, y, z).
double Harmonic_Value(Harmonic f, double x, double y, double z, bool polar_b);

// Value of a polynomial parameter's polynomial at (h, k, l).
double Poly_Value(const Poly_Term& t, double h, double k, double l);

// Direction cosines of the reciprocal vector (h, k, l) of a cell with
// 1/d^2 = q; false without a cell or for q not above 0.
bool Direction_Cosines(const vdl::cell::Cell_Type* cell, float h, float k, float l, double q, double& x,
                       double& y, double& z);

// Number of strain parameters a family and model use (0 for none).
int32_t Strain_Param_Count(int32_t str, int32_t model, int32_t laue);

// Everything the strain term of one reflection needs.
struct Strain_Input {
  int32_t Str = 0, Model = 0;
  int32_t Laue = 0;                                   // the phase's Laue-class number (1..16)
  std::array<float, 15> P{};                          // P1..P15
  std::array<float, 6> Cell{};                        // a, b, c, alpha, beta, gamma
  std::array<float, 4> Axis{};                        // strain axis and its squared length
  const vdl::cell::Cell_Type* Cell_Record = nullptr;  // for the harmonic family
  float Scale = 0.0f;                                 // the data kind's scale s
};

// The strain term of reflection (h, k, l) with Q = 1/d^2 and the reciprocal
// metric coefficient array; derivatives (21 entries, or nullptr) receive
// d term / d Pi in entry i - 1.
float Strain_Term(const Strain_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                  float* derivatives);

// Scale of the strain term for pattern p.
float Strain_Scale(int32_t p);

// The strain term of reflection number refl of phase j in pattern p; stops
// the run when refl exceeds MaxREFLX.
void STRAIN(int32_t p, int32_t refl, float h, float k, float l, int32_t j, float& term, float q,
            const Mat3R& metric, float* derivatives);

// Everything the size term of one reflection needs.
struct Size_Input {
  int32_t Model = 0, Str = 0;
  std::array<float, 10> P{};    // P1..P10 (the user conditions use one each)
  std::array<float, 4> Axis{};  // platelet or needle axis and its squared length
  int32_t N_Conditions = 0, N_General = 0;
  std::array<Size_Condition, Max_Size_Conditions> Conditions{};
  int32_t Kvector = 0;  // propagation-vector number of the reflection
  const vdl::cell::Cell_Type* Cell_Record = nullptr;
  float Scale = 0.0f;
};

// Number of size parameters of a size model and Str flag.
int32_t Size_Param_Count(int32_t model, int32_t str);

// The size term of (h, k, l); derivatives as for the strain term.
float Size_Term(const Size_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                float* derivatives);

// Scale of the size term for pattern p and wavelength index 1 or 2.
float Size_Scale(int32_t p, int32_t wavelength);

void Calc_Size_Broadening(int32_t p, int32_t refl, int32_t wavelength, float h, float k, float l, int32_t j,
                          float& term, float q, const Mat3R& metric, float* derivatives);

// One coefficient of the quadratic and quartic shift forms: its entry
// (1..21, the coefficient's slot less 63) and its polynomial.
struct Shift_Term {
  int32_t Entry = 0;
  Poly_Term T;
};

// The coefficients of the shift form of ModS 101 to 114 and -102; empty for
// any other value.
std::span<const Shift_Term> Shift_Form(int32_t mods);

// Everything the shift of one reflection needs.
struct Shift_Input {
  int32_t ModS = 0;
  float Shift1 = 0.0f;
  std::array<float, 21> C{};    // C1..C21
  std::array<float, 4> Axis{};  // shift axis and its squared length
  int32_t N_Conditions = 0, Left_Out = 0;
  std::array<std::array<int32_t, 5>, Max_Shift_Conditions> Conditions{};
  float Coeff = 0.0f;   // coeff(hkl) of ModS 2
  float Lambda = 0.0f;  // wavelength of the reflection (ModS 2)
  float Scale = 0.0f;   // the data kind's scale of the forms and rules
};

// The data kind's scale of the forms and rules for pattern p and t (tan
// theta, d or 1/d by kind).
float Shift_Scale(int32_t p, float t, float q);

// The shift of (h, k, l); derivatives (21 entries or nullptr), entry i - 1
// for the parameter of coefficient i (Shift1 in entry 0 for ModS 1, -1, 2).
float Shift_Value(const Shift_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                  float* derivatives);

// Per phase (element j - 1): the count of shift rules whose n1, n2 and n3
// are all 0, set by the set-up listing of the rules; the shift leaves that
// many rules out at the end of the list.
inline std::array<int32_t, Max_Phases> N_General_Shift_Conditions{};

void Calc_Bragg_Shift(int32_t p, int32_t refl, int32_t wavelength, float h, float k, float l, int32_t j,
                      float t, float& shv, float q, const Mat3R& metric, float* derivatives);

// Integer remainder test of a rule n1 h + n2 k + n3 l = n n4 + n5 on m; a
// rule with n4 = 0 reads as m = n5.
bool Rule_Multiple(int32_t m, int32_t n4, int32_t n5);

// Reciprocal-metric scalar product of (h, k, l) with an axis.
double Metric_Dot(const Mat3R& metric, float h, float k, float l, const std::array<float, 4>& axis);

}  // namespace qd::microstructure
