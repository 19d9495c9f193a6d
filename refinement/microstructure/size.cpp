// The size term of the peak width: quadratic form, index-class models,
// platelets and needles, user conditions and harmonic forms.
#include <cmath>

#include "qd/microstructure/microstructure.hpp"

namespace qd::microstructure {
namespace {

int32_t Nint(float x) { return std::abs(x) < 2.0e9f ? static_cast<int32_t>(std::lround(x)) : 0; }
int32_t Sign(int32_t x) { return (x > 0) - (x < 0); }
// Comparing with 0 and not with 1 matters for negative indices, since -3 % 2 is -1.
bool Odd(int32_t x) { return x % 2 != 0; }

// Tells whether a reflection belongs to the index class of a size model; the single size parameter
// then applies in full or not at all. The kv argument matters only to model 8.
bool Class_Condition(int32_t model, int32_t H, int32_t K, int32_t L, int32_t kv) {
  switch (model) {
    case 2: return H == 0 && K == 0 && L != 0;
    case 3: return H == 0 && K != 0 && L == 0;
    case 4: return H != 0 && K == 0 && L == 0;
    case 5: return H != 0 && K != 0 && L == 0;
    case 6: return H != 0 && K == 0 && L != 0;
    case 7: return H == 0 && K != 0 && L != 0;
    case 8: return kv != 0;
    case 9: return Odd(H) && Odd(K);
    case 10: return !Odd(H + L) && K == 0;
    case 11: return H != K;
    case 12: return Odd(H);
    case 13: return !Odd(H) && Odd(K);
    case 14: return (Odd(H) || Odd(K)) && Odd(L);
    // Holds for indices of mixed parity: (2,1,0) passes, while (1,1,1) and (2,0,0) do not.
    case -14: return !(Odd(H) == Odd(K) && Odd(K) == Odd(L));
    default: return false;
  }
}

}  // namespace

bool Rule_Multiple(int32_t m, int32_t n4, int32_t n5) {
  if (n4 == 0) return m == n5;
  // Only a comparison with zero is made, so the sign of the remainder does not matter: for n4 = 3
  // and n5 = 2, both m = 5 and m = -1 fit. The 64-bit difference cannot overflow for 32-bit
  // inputs.
  return (static_cast<int64_t>(m) - n5) % n4 == 0;
}

// Tests the cases in the same order of precedence as Size_Term, and the two must be changed
// together. Str 2 or 3 overrides the model, and model 30 has to be caught before the range above
// 22, which has one parameter.
int32_t Size_Param_Count(int32_t model, int32_t str) {
  if (str == 2 || str == 3 || model == 30) return 6;
  if (model == 0) return 0;
  if (model > 22 || model < -14 || (model >= -13 && model <= -10)) return 1;
  if (model >= 15) return Size_Harmonic_Form(model).N;
  if (model <= -2 && model >= -9) return -model;
  return 1;
}

// Linear in its parameters in each branch, so the derivatives do not depend on the parameter
// values. Models that do not apply to the reflection leave term and d at zero.
float Size_Term(const Size_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                float* derivatives) {
  std::array<double, Max_Model_Params> d{};
  double term = 0.0;
  const double s = in.Scale;
  const int32_t H = Nint(h), K = Nint(k), L = Nint(l), model = in.Model;
  const auto& P = in.P;
  if (in.Str == 2 || in.Str == 3 || model == 30) {
    if (q > 0.0f) {
      const double f = s / q;
      d[0] = f * h * h;
      d[1] = f * k * k;
      d[2] = f * l * l;
      // The mixed products stand twice because the form is a symmetric tensor. For (1,1,0) the sum
      // is s/q times P1 + P2 + 2 P6.
      d[3] = 2.0 * f * k * l;
      d[4] = 2.0 * f * h * l;
      d[5] = 2.0 * f * h * k;
      for (std::size_t i = 0; i < 6; ++i) term += P[i] * d[i];
    }
  } else if (model == 0) {
  } else if (model > 22 || model < -14 || (model >= -13 && model <= -10)) {
    d[0] = s;
    term = s * P[0];
  } else if (model == 1 || model == -1) {
    if (in.Axis[3] > 0.0f && q > 0.0f) {
      const double c = std::abs(Metric_Dot(metric, h, k, l, in.Axis)) / std::sqrt(double(q) * in.Axis[3]);
      const double f = model == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
      d[0] = s * f;
      term = s * P[0] * f;
    }
  } else if ((model >= 2 && model <= 14) || model == -14) {
    if (Class_Condition(model, H, K, L, in.Kvector)) {
      d[0] = s;
      term = s * P[0];
    }
  } else if (model >= -9 && model <= -2) {
    // The general conditions at the end of the list are left out, and N_Conditions caps the rest.
    const int32_t n = std::min(-model - in.N_General, in.N_Conditions);
    for (int32_t i = 0; i < n; ++i) {
      const Size_Condition& c = in.Conditions[static_cast<std::size_t>(i)];
      const bool any_sign = c.Hkl[0] == 0 && c.Hkl[1] == 0 && c.Hkl[2] == 0;
      const bool sign = any_sign ||
                        (c.Hkl[0] == Sign(H) && c.Hkl[1] == 2 * Sign(K) && c.Hkl[2] == 3 * Sign(L));
      if (!sign) continue;
      const int32_t m = Nint(c.N[0] * h + c.N[1] * k + c.N[2] * l), n4 = Nint(c.N[3]), n5 = Nint(c.N[4]);
      // The first condition that fits sets the term and ends the loop, so earlier conditions win.
      // A multiple of n4 also fits when n4 equals n5: with both at 3, m = 6 is accepted.
      if ((n4 == n5 && m == 0) || Rule_Multiple(m, n4, n5)) {
        d[static_cast<std::size_t>(i)] = s;
        term = s * P[static_cast<std::size_t>(i)];
        break;
      }
    }
  } else if (model >= 15 && model <= 22) {
    const Harmonic_Form form = Size_Harmonic_Form(model);
    double x = 0, y = 0, z = 0;
    if (Direction_Cosines(in.Cell_Record, h, k, l, q, x, y, z))
      for (int32_t i = 0; i < form.N; ++i) {
        // The harmonic sum enters as it is, whereas Strain_Term squares its own.
        const double yv = Harmonic_Value(form.F[static_cast<std::size_t>(i)], x, y, z, form.Polar_B);
        d[static_cast<std::size_t>(i)] = s * yv;
        term += s * P[static_cast<std::size_t>(i)] * yv;
      }
  }
  if (derivatives != nullptr)
    for (std::size_t i = 0; i < d.size(); ++i) derivatives[i] = static_cast<float>(d[i]);
  return static_cast<float>(term);
}

// Only unit 0 depends on the wavelength index, and an index other than 2 selects the first
// wavelength. An unknown unit gives 0 and so no size broadening.
float Size_Scale(int32_t p, int32_t wavelength) {
  switch (Pcr_Pat(p).IXUNIT) {
    case 0: return (wavelength == 2 ? Pattern(p).Lambda2 : Pattern(p).Lambda1) * 0.036475625f;
    case 1: return Pattern(p).Dtt1_Eff * 6.3661975e-4f;
    case 2: return Pattern_Value(2, p) * 6.3661975e-4f;
    default: return 0.0f;
  }
}

// Collects the inputs for Size_Term; P1 to P10 come from parameter slots 51 to 60. The cell is
// passed by pointer and used only during this call, and a reflection number below 1 counts as
// propagation vector 0.
void Calc_Size_Broadening(int32_t p, int32_t refl, int32_t wavelength, float h, float k, float l, int32_t j,
                          float& term, float q, const Mat3R& metric, float* derivatives) {
  const Phase_Control& ph = Phase(j);
  Size_Input in;
  in.Model = ph.Size_Model;
  in.Str = ph.Str;
  for (int32_t i = 0; i < 10; ++i) in.P[static_cast<std::size_t>(i)] = Phase_Value(j, 51 + i, p);
  in.Axis = ph.Size_Axis;
  in.N_Conditions = ph.N_Size_Conditions;
  in.N_General = ph.N_General_Size_Conditions;
  in.Conditions = ph.Size_Conditions;
  in.Kvector = refl >= 1 ? Arr.IHKL(refl, p) : 0;
  in.Cell_Record = &ph.Cell;
  in.Scale = Size_Scale(p, wavelength);
  term = Size_Term(in, h, k, l, q, metric, derivatives);
}

}  // namespace qd::microstructure
