// The hkl-dependent Bragg shift: axial models, per-reflection coefficients,
// quadratic and quartic forms by Laue class and user rules.
#include <cmath>

#include "qd/microstructure/microstructure.hpp"

namespace qd::microstructure {
namespace {

using M = Monomial;
constexpr M m(float c, int8_t a, int8_t b, int8_t d) { return M{c, {a, b, d}}; }
// Builds a term with a single monomial; e is the one-based coefficient number, so the value is
// read from C[e - 1].
constexpr Shift_Term T(int32_t e, std::string_view name, M a) {
  return Shift_Term{e, Poly_Term{name, 1, {a}}};
}

// Terms shared by the triclinic, monoclinic and orthorhombic lists. Their entry numbers are fixed
// here, so a change moves the coefficient in all those forms at once.
constexpr Shift_Term D200{T(1, "D2_200", m(1, 2, 0, 0))}, D020{T(2, "D2_020", m(1, 0, 2, 0))},
    D002{T(3, "D2_002", m(1, 0, 0, 2))}, D400{T(7, "D4_400", m(1, 4, 0, 0))},
    D040{T(8, "D4_040", m(1, 0, 4, 0))}, D004{T(9, "D4_004", m(1, 0, 0, 4))},
    D220{T(10, "D4_220", m(1, 2, 2, 0))}, D202{T(11, "D4_202", m(1, 2, 0, 2))},
    D022{T(12, "D4_022", m(1, 0, 2, 2))};

constexpr std::array<Shift_Term, 21> Triclinic{D200,
                                               D020,
                                               D002,
                                               T(4, "D2_011", m(1, 0, 1, 1)),
                                               T(5, "D2_101", m(1, 1, 0, 1)),
                                               T(6, "D2_110", m(1, 1, 1, 0)),
                                               D400,
                                               D040,
                                               D004,
                                               D220,
                                               D202,
                                               D022,
                                               T(13, "D4_211", m(1, 2, 1, 1)),
                                               T(14, "D4_121", m(1, 1, 2, 1)),
                                               T(15, "D4_112", m(1, 1, 1, 2)),
                                               T(16, "D4_310", m(1, 3, 1, 0)),
                                               T(17, "D4_301", m(1, 3, 0, 1)),
                                               T(18, "D4_130", m(1, 1, 3, 0)),
                                               T(19, "D4_103", m(1, 1, 0, 3)),
                                               T(20, "D4_013", m(1, 0, 1, 3)),
                                               T(21, "D4_031", m(1, 0, 3, 1))};
// Entry 4 and entries 13 to 15 mean other products than in the triclinic list: entry 4 is hl here
// and kl there. A coefficient can therefore be read only together with ModS.
constexpr std::array<Shift_Term, 13> Mono_B{D200,
                                            D020,
                                            D002,
                                            T(4, "D2_101", m(1, 1, 0, 1)),
                                            D400,
                                            D040,
                                            D004,
                                            D220,
                                            D202,
                                            D022,
                                            T(13, "D4_121", m(1, 1, 2, 1)),
                                            T(14, "D4_301", m(1, 3, 0, 1)),
                                            T(15, "D4_103", m(1, 1, 0, 3))};
constexpr std::array<Shift_Term, 13> Mono_C{D200,
                                            D020,
                                            D002,
                                            T(4, "D2_110", m(1, 1, 1, 0)),
                                            D400,
                                            D040,
                                            D004,
                                            D220,
                                            D202,
                                            D022,
                                            T(13, "D4_112", m(1, 1, 1, 2)),
                                            T(14, "D4_310", m(1, 3, 1, 0)),
                                            T(15, "D4_130", m(1, 1, 3, 0))};
constexpr std::array<Shift_Term, 9> Orthorhombic{D200, D020, D002, D400, D040, D004, D220, D202, D022};
// The entries jump from 2 to 7, which keeps the quartic coefficients starting at the same slot as
// in the lower classes. The numbers within each group are closed up, so entry 2 is l^2 here
// although it is k^2 in the orthorhombic list.
constexpr std::array<Shift_Term, 6> Tetragonal{
    Shift_Term{1, Poly_Term{"D2_200", 2, {m(1, 2, 0, 0), m(1, 0, 2, 0)}}},
    Shift_Term{2, Poly_Term{"D2_002", 1, {m(1, 0, 0, 2)}}},
    Shift_Term{7, Poly_Term{"D4_400", 2, {m(1, 4, 0, 0), m(1, 0, 4, 0)}}},
    Shift_Term{8, Poly_Term{"D4_004", 1, {m(1, 0, 0, 4)}}},
    Shift_Term{9, Poly_Term{"D4_220", 1, {m(1, 2, 2, 0)}}},
    Shift_Term{10, Poly_Term{"D4_202", 2, {m(1, 2, 0, 2), m(1, 0, 2, 2)}}}};
// N = h^2 + hk + k^2.
constexpr Shift_Term N1{1, Poly_Term{"D2_200", 3, {m(1, 2, 0, 0), m(1, 1, 1, 0), m(1, 0, 2, 0)}}};
constexpr Shift_Term L2{2, Poly_Term{"D2_002", 1, {m(1, 0, 0, 2)}}};
// The square of N written out, h^4 + 2h^3k + 3h^2k^2 + 2hk^3 + k^4. For h = k = 1 the coefficients
// add up to 9, which is 3 squared.
constexpr Shift_Term N2{
    7, Poly_Term{"D4_400", 5, {m(1, 4, 0, 0), m(2, 3, 1, 0), m(3, 2, 2, 0), m(2, 1, 3, 0), m(1, 0, 4, 0)}}};
constexpr Shift_Term L4{8, Poly_Term{"D4_004", 1, {m(1, 0, 0, 4)}}};
constexpr Shift_Term NL2{9, Poly_Term{"D4_202", 3, {m(1, 2, 0, 2), m(1, 1, 1, 2), m(1, 0, 2, 2)}}};
constexpr std::array<Shift_Term, 6> Rhombohedral{
    N1,  L2,
    N2,  L4,
    NL2, Shift_Term{10, Poly_Term{"D4_211", 3, {m(1, 2, 1, 1), m(-1, 1, 2, 1), m(1.0f / 1.5f, 3, 0, 1)}}}};
constexpr std::array<Shift_Term, 5> Hexagonal{N1, L2, N2, L4, NL2};
// The cubic quadratic term keeps no mixed products: hk + kl + hl changes
// sign under the two-fold axes of the cubic classes.
constexpr std::array<Shift_Term, 3> Cubic{
    Shift_Term{1, Poly_Term{"D2_200", 3, {m(1, 2, 0, 0), m(1, 0, 2, 0), m(1, 0, 0, 2)}}},
    Shift_Term{7, Poly_Term{"D4_400", 3, {m(1, 4, 0, 0), m(1, 0, 4, 0), m(1, 0, 0, 4)}}},
    Shift_Term{8, Poly_Term{"D4_220", 3, {m(1, 2, 2, 0), m(1, 2, 0, 2), m(1, 0, 2, 2)}}}};

// Rounds to the nearest integer with halves going away from zero, so 2.5 gives 3 and -2.5 gives
// -3. Values too large for the bound, and NaN, give 0 instead of an out-of-range conversion.
int32_t Nint(float x) { return std::abs(x) < 2.0e9f ? static_cast<int32_t>(std::lround(x)) : 0; }

}  // namespace

// The spans point at constants with static storage and stay valid after the call. An empty span
// also tells Shift_Value that mods is not a polynomial form, so the order of its branches relies
// on it.
std::span<const Shift_Term> Shift_Form(int32_t mods) {
  switch (mods) {
    case 101: return Triclinic;
    case 102: return Mono_B;
    case -102: return Mono_C;
    case 103: return Orthorhombic;
    case 104:
    case 105: return Tetragonal;
    case 106:
    case 107: return Rhombohedral;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return Hexagonal;
    case 113:
    case 114: return Cubic;
    default: return {};
  }
}

// Picks the model from ModS and fills d next to the shift. Apart from the user rules, where one
// coefficient at most is active, the shift is the sum of each parameter times its derivative. As d
// starts at zero, a model that does not apply leaves a zero shift and zero derivatives. The scale
// enters only the forms and the rules, not ModS 1, -1 or 2.
float Shift_Value(const Shift_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                  float* derivatives) {
  std::array<double, Max_Model_Params> d{};
  double shv = 0.0;
  const int32_t mods = in.ModS;
  const double s = in.Scale;
  if (mods == 1 || mods == -1) {
    if (in.Axis[3] > 0.0f && q > 0.0f) {
      // Cosine of the angle between the reflection and the axis; dividing by both lengths makes
      // the result independent of how long the axis was given. The absolute value treats an axis
      // and its opposite alike.
      const double c = std::abs(Metric_Dot(metric, h, k, l, in.Axis)) / std::sqrt(double(q) * in.Axis[3]);
      // Rounding can lift c slightly above 1 for a reflection along the axis, and the inner
      // absolute value keeps the square root real.
      const double f = mods == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
      d[0] = f;
      shv = in.Shift1 * f;
    }
  } else if (mods == 2) {
    // With q = 1/d^2 this is sin^2(theta) by Bragg's law, and the root below turns it into
    // tan(theta). For q = 0.64 and a wavelength of 1.5, x is 0.36 and the root of 0.36/0.64 is
    // 0.75. The test on x keeps out the division by zero at theta = 90 degrees.
    const double x = 0.25 * double(q) * in.Lambda * in.Lambda;
    if (x != 1.0) {
      const double f = std::sqrt(std::abs(x / (1.0 - x))) * in.Coeff;
      d[0] = f;
      shv = in.Shift1 * f;
    }
  } else if (!Shift_Form(mods).empty()) {
    for (const Shift_Term& t : Shift_Form(mods)) {
      // The slot comes from the entry and not from the loop count, because the lists have gaps:
      // the third tetragonal term uses C[6]. Slots without a term keep a zero derivative.
      const std::size_t e = static_cast<std::size_t>(t.Entry - 1);
      d[e] = s * Poly_Value(t.T, h, k, l);
      shv += in.C[e] * d[e];
    }
  } else if (mods <= -2 && mods >= -10) {
    // The magnitude of ModS gives the number of rules. Those counted in Left_Out sit at the end of
    // the list and are dropped by shortening the loop, so the order of the rules matters.
    // N_Conditions caps the count at the rules present.
    const int32_t n = std::min(-mods - in.Left_Out, in.N_Conditions);
    for (int32_t i = 0; i < n; ++i) {
      const auto& c = in.Conditions[static_cast<std::size_t>(i)];
      const int32_t mm = Nint(float(c[0]) * h + float(c[1]) * k + float(c[2]) * l), n4 = c[3], n5 = c[4];
      bool holds = false;
      // Equal n4 and n5 ask for mm = 0 exactly: with both at 3, mm = 3 or 6 does not fit.
      if (n4 == n5) {
        holds = mm == 0;
      } else {
        // A zero sum here ends the whole search, so the rules after this one are not tried for
        // such a reflection.
        if (mm == 0) break;
        holds = Rule_Multiple(mm, n4, n5);
      }
      if (holds) {
        // The first rule that fits decides the shift and the search stops, so earlier rules take
        // precedence and at most one coefficient receives a derivative.
        d[static_cast<std::size_t>(i)] = s;
        shv = s * in.C[static_cast<std::size_t>(i)];
        break;
      }
    }
  }
  if (derivatives != nullptr)
    for (std::size_t i = 0; i < d.size(); ++i) derivatives[i] = static_cast<float>(d[i]);
  return static_cast<float>(shv);
}

float Shift_Scale(int32_t p, float t, float q) {
  if (!(q > 0.0f)) return 0.0f;
  switch (Pcr_Pat(p).IXUNIT) {
    case 0: return 2.0f * t / q * 0.01f;
    // The minus sign makes the same coefficients act the opposite way from unit 0 when t and
    // Dtt1_Eff are positive.
    case 1: return -t * Pattern(p).Dtt1_Eff / q * 0.01f;
    case 2: return t != 0.0f ? 0.5f * Pattern_Value(2, p) / t * 0.01f : 0.0f;
    default: return 0.0f;
  }
}

// Gathers the settings of phase j and its parameter values for pattern p, then leaves the
// arithmetic to Shift_Value. Parameter slot 38 holds Shift1 and slots 64 to 84 hold C1 to C21, so
// the entry of a form term is its slot less 63.
void Calc_Bragg_Shift(int32_t p, int32_t refl, int32_t wavelength, float h, float k, float l, int32_t j,
                      float t, float& shv, float q, const Mat3R& metric, float* derivatives) {
  const Phase_Control& ph = Phase(j);
  Shift_Input in;
  in.ModS = ph.ModS;
  in.Shift1 = Phase_Value(j, 38, p);
  for (int32_t i = 0; i < 21; ++i) in.C[static_cast<std::size_t>(i)] = Phase_Value(j, 64 + i, p);
  in.Axis = ph.Shift_Axis;
  in.N_Conditions = ph.N_Shift_Conditions;
  // The count is filled by the set-up listing, which has to run before this call; until then it is
  // zero and no rule is left out.
  in.Left_Out = j >= 1 && j <= Max_Phases ? N_General_Shift_Conditions[static_cast<std::size_t>(j - 1)] : 0;
  in.Conditions = ph.Shift_Conditions;
  // The coefficient array is read only for ModS 2 and a reflection number of at least 1; otherwise
  // the coefficient is 0.
  in.Coeff = refl >= 1 && in.ModS == 2 ? Arr.FHASEN(refl, p) : 0.0f;
  in.Lambda = wavelength == 2 ? Pattern(p).Lambda2 : Pattern(p).Lambda1;
  in.Scale = Shift_Scale(p, t, q);
  shv = Shift_Value(in, h, k, l, q, metric, derivatives);
}

}  // namespace qd::microstructure
