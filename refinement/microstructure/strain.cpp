// The strain term of the peak width: simple models, quartic forms by Laue
// class, harmonic forms and spreads of the cell parameters.
#include <cmath>

#include "qd/console/output.hpp"
#include "qd/microstructure/microstructure.hpp"

namespace qd::microstructure {
namespace {

// Angles are kept in degrees as parameters, so this factor appears both inside the sines and
// cosines and once more in each derivative with respect to an angle.
constexpr double Deg = 3.14159265358979323846 / 180.0;

using M = Monomial;
constexpr M m(float c, int8_t a, int8_t b, int8_t d) { return M{c, {a, b, d}}; }
constexpr Poly_Term t1(std::string_view name, M a) { return Poly_Term{name, 1, {a}}; }

constexpr Poly_Term S400{t1("S_400", m(1, 4, 0, 0))}, S040{t1("S_040", m(1, 0, 4, 0))},
    S004{t1("S_004", m(1, 0, 0, 4))}, S220{t1("S_220", m(1, 2, 2, 0))}, S202{t1("S_202", m(1, 2, 0, 2))},
    S022{t1("S_022", m(1, 0, 2, 2))}, S211{t1("S_211", m(1, 2, 1, 1))}, S121{t1("S_121", m(1, 1, 2, 1))},
    S112{t1("S_112", m(1, 1, 1, 2))}, S310{t1("S_310", m(1, 3, 1, 0))}, S301{t1("S_301", m(1, 3, 0, 1))},
    S130{t1("S_130", m(1, 1, 3, 0))}, S103{t1("S_103", m(1, 1, 0, 3))}, S013{t1("S_013", m(1, 0, 1, 3))},
    S031{t1("S_031", m(1, 0, 3, 1))};

// The first six terms double as the orthorhombic form, which Strain_Quartic_Form cuts from the
// front of this array. They must stay first and in this order.
constexpr std::array<Poly_Term, 15> Triclinic{S400, S040, S004, S220, S202, S022, S211, S121,
                                              S112, S310, S301, S130, S103, S013, S031};
constexpr std::array<Poly_Term, 9> Mono_B{S400, S040, S004, S220, S202, S022, S121, S301, S103};
constexpr std::array<Poly_Term, 9> Mono_C{S400, S040, S004, S220, S202, S022, S112, S310, S130};
constexpr std::array<Poly_Term, 4> Tetragonal{Poly_Term{"S_400", 2, {m(1, 4, 0, 0), m(1, 0, 4, 0)}}, S004,
                                              S220, Poly_Term{"S_202", 2, {m(1, 2, 0, 2), m(1, 0, 2, 2)}}};
// N = h^2 + hk + k^2.
constexpr Poly_Term N2{
    "S_400", 5, {m(1, 4, 0, 0), m(2, 3, 1, 0), m(3, 2, 2, 0), m(2, 1, 3, 0), m(1, 0, 4, 0)}};
// The product of N and l^2. For (1,1,1) it gives 3, as N is 3 there.
constexpr Poly_Term NL2{"S_112", 3, {m(1, 2, 0, 2), m(1, 1, 1, 2), m(1, 0, 2, 2)}};
constexpr std::array<Poly_Term, 4> Rhombohedral{
    N2, S004, NL2, Poly_Term{"S_211", 3, {m(1, 2, 1, 1), m(-1, 1, 2, 1), m(1.0f / 1.5f, 3, 0, 1)}}};
constexpr std::array<Poly_Term, 3> Hexagonal{N2, S004, NL2};
constexpr std::array<Poly_Term, 2> Cubic{
    Poly_Term{"S_400", 3, {m(1, 4, 0, 0), m(1, 0, 4, 0), m(1, 0, 0, 4)}},
    Poly_Term{"S_220", 3, {m(1, 2, 2, 0), m(1, 2, 0, 2), m(1, 0, 2, 2)}}};

// An exponent of 0 gives 1 even for x = 0, so an index missing from a monomial leaves the product
// unchanged when that index is zero.
double Power(double x, int e) {
  double r = 1.0;
  for (int i = 0; i < e; ++i) r *= x;
  return r;
}

}  // namespace

// Sums only the first N monomials. The hexagonal S_400 at (1,1,0) gives 1 + 2 + 3 + 2 + 1 = 9, and
// a term with N = 0 gives 0.
double Poly_Value(const Poly_Term& t, double h, double k, double l) {
  double s = 0.0;
  for (int32_t i = 0; i < t.N; ++i) {
    const Monomial& x = t.M[static_cast<std::size_t>(i)];
    s += x.C * Power(h, x.E[0]) * Power(k, x.E[1]) * Power(l, x.E[2]);
  }
  return s;
}

// The spans refer to static arrays, so callers may keep them. The place of a term in the span is
// also its parameter index, and an empty span makes Strain_Term and Strain_Param_Count fall
// through to the later families.
std::span<const Poly_Term> Strain_Quartic_Form(int32_t c) {
  switch (c) {
    case 1: return Triclinic;
    case 2: return Mono_B;
    case -2: return Mono_C;
    case 3: return std::span<const Poly_Term>(Triclinic).first(6);
    case 4:
    case 5: return Tetragonal;
    case 6:
    case 7: return Rhombohedral;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return Hexagonal;
    case 13:
    case 14: return Cubic;
    default: return {};
  }
}

// Only the diagonal and the upper triangle are read. The off-diagonal entries are the full
// coefficients of hk, hl and kl in Q, hence the factor 0.5: with the axis equal to (h, k, l) the
// result is Q itself. An array with halved mixed terms would give wrong angles for oblique cells.
double Metric_Dot(const Mat3R& g, float h, float k, float l, const std::array<float, 4>& x) {
  return double(g[0][0]) * h * x[0] + double(g[1][1]) * k * x[1] + double(g[2][2]) * l * x[2] +
         0.5 * (double(g[0][1]) * (double(h) * x[1] + double(k) * x[0]) +
                double(g[0][2]) * (double(h) * x[2] + double(l) * x[0]) +
                double(g[1][2]) * (double(k) * x[2] + double(l) * x[1]));
}

// Must agree with the branches of Strain_Term. For Str 1 and 4 the model number is itself the Laue
// code, while laue decides only between the 3 and 10 parameters of the cell-spread model. Str 1
// with a model that has no quartic form ends up there too.
int32_t Strain_Param_Count(int32_t str, int32_t model, int32_t laue) {
  if (str == 0) {
    // Indexed by the model number, with slot 0 as filler; each count matches the derivatives
    // written by the same case of Simple_Model.
    static constexpr std::array<int32_t, 12> n{0, 1, 1, 1, 2, 3, 3, 1, 3, 4, 6, 8};
    return model >= 1 && model <= 11 ? n[static_cast<std::size_t>(model)] : 0;
  }
  if (str == 1 && !Strain_Quartic_Form(model).empty())
    return static_cast<int32_t>(Strain_Quartic_Form(model).size());
  if (str == 4) return Strain_Harmonic_Form(model).N;
  return laue >= 6 && laue <= 12 ? 3 : 10;
}

namespace {

// Family of eleven simple models; d receives the derivatives.
double Simple_Model(const Strain_Input& in, double h, double k, double l, double q, const Mat3R& g,
                    double* d) {
  const auto& P = in.P;
  const double p1 = P[0], p2 = P[1], p3 = P[2], p4 = P[3], s = in.Scale;
  const double a = in.Cell[0], b = in.Cell[1], c = in.Cell[2], half_g = 0.5 * in.Cell[5] * Deg;
  const double x = h / a, y = k / b, z = l / c, n = h * h + h * k + k * k, q2 = q * q;
  // Shared by the one-parameter models: the term is s (p1 t)^2, where t carries the dependence on
  // direction. With p1 = 3, t = 2 and s = 1 the term is 36 and its derivative 2 * 2 * 6 = 24.
  auto linear = [&](double t) {
    const double A = p1 * t;
    d[0] = 2.0 * s * t * A;
    return A * A * s;
  };
  switch (in.Model) {
    // Vanishes for h = k or h = -k, so such reflections are not broadened.
    case 1: return linear(2.0 * std::abs(h * h - k * k) / (a * a * q));
    case 2: return linear(2.0 * h * h / (a * a * q));
    case 3: {
      // For a = b and gamma = 90 degrees, (1,1,0) has u^2 = 8/a^2 and q = 2/a^2, so t is 2, the
      // same as model 1 gives for (2,0,0).
      const double u = std::abs(h + k) / (a * std::cos(half_g));
      return linear(u * u / (2.0 * q));
    }
    case 4: {
      const double u = std::abs(h + k) / (a * std::cos(half_g)), v = std::abs(h - k) / (b * std::sin(half_g));
      const double u4 = Power(u, 4), v4 = Power(v, 4);
      d[0] = 2.0 * s * p1 * u4 / (16.0 * q2);
      d[1] = 2.0 * s * p2 * v4 / (16.0 * q2);
      // The two squares are added without a mixed product, so p1 and p2 broaden independently and
      // each derivative contains only its own parameter.
      return s * (p1 * p1 * u4 + p2 * p2 * v4) / (16.0 * q2);
    }
    case 5: {
      // p1 and p2 are amplitudes along the two axes and p3 acts as the correlation between them.
      // At p3 = 1 the term becomes f (p1 x2 + p2 y2)^2 and at p3 = -1 the square of the
      // difference; within these limits it cannot turn negative.
      const double x2 = x * x, y2 = y * y, f = 4.0 * s / q2;
      d[0] = f * (2.0 * p1 * x2 * x2 + 2.0 * p2 * p3 * x2 * y2);
      d[1] = f * (2.0 * p1 * p3 * x2 * y2 + 2.0 * p2 * y2 * y2);
      d[2] = f * 2.0 * p1 * p2 * x2 * y2;
      return f * (p1 * p1 * x2 * x2 + 2.0 * p1 * p2 * p3 * x2 * y2 + p2 * p2 * y2 * y2);
    }
    case 6: {
      const double x2 = x * x, y2 = y * y, z2 = z * z, f = 4.0 * s / q2;
      d[0] = f * (2.0 * p1 * x2 * x2 + 2.0 * p3 * x2 * z2 - 2.0 * p2 * x2 * y2);
      d[1] = f * (2.0 * p2 * y2 * y2 - 2.0 * p1 * x2 * y2);
      d[2] = f * (2.0 * p3 * z2 * z2 + 2.0 * p1 * x2 * z2);
      return f * (p1 * p1 * x2 * x2 + p2 * p2 * y2 * y2 + p3 * p3 * z2 * z2 + 2.0 * p1 * p3 * x2 * z2 -
                  2.0 * p1 * p2 * x2 * y2);
    }
    case 7: {
      if (!(in.Axis[3] > 0.0f)) return 0.0;
      const double hx = Metric_Dot(g, float(h), float(k), float(l), in.Axis);
      // The argument is the squared cosine between the reflection and the axis, so the term falls
      // off with its fourth power: full along the axis and zero at right angles. An axis of zero
      // length has already returned 0.
      return linear(hx * hx / (q * in.Axis[3]));
    }
    case 8: {
      // The same correlated pair as in model 5, with N = h^2 + hk + k^2 and l^2 in place of the
      // two axial parts, and with the indices not divided by the cell lengths.
      const double l2 = l * l, f = s / q2;
      d[0] = f * (2.0 * p1 * n * n + 2.0 * p2 * p3 * n * l2);
      d[1] = f * (2.0 * p1 * p3 * n * l2 + 2.0 * p2 * l2 * l2);
      d[2] = f * 2.0 * p1 * p2 * n * l2;
      return f * (p1 * p1 * n * n + 2.0 * p1 * p2 * p3 * n * l2 + p2 * p2 * l2 * l2);
    }
    case 9: {
      // Every direction function is normalised by M^2.
      const double mm = h * h + k * k + l * l, m2 = mm * mm;
      // This model is linear in its parameters and uses neither the scale nor q. For (0,0,2) both
      // l^4 and m2 are 16, so the term is p1 + p2; for (0,0,0) only p1 is left.
      d[0] = 1.0;
      if (m2 > 0.0) {
        d[1] = Power(l, 4) / m2;
        d[2] = (k * k * l * l + h * h * k * k) / m2;
        d[3] = h * h * k * k / m2;
      }
      return p1 + p2 * d[1] + p3 * d[2] + p4 * d[3];
    }
    case 10:
    case 11: {
      const double h2 = h * h, k2 = k * k, l2 = l * l, f = s / q2;
      const double p5 = P[4], p6 = P[5];
      if (in.Model == 10) {
        // p1 to p3 are amplitudes and p4, p5 and p6 couple the pairs 1-2, 1-3 and 2-3. Model 11
        // below uses p4 as a fourth amplitude, so its three couplings move up to p5, p6 and p7.
        d[0] = f * (2.0 * p1 * h2 * h2 + 2.0 * p2 * p4 * h2 * k2 + 2.0 * p3 * p5 * h2 * l2);
        d[1] = f * (2.0 * p2 * k2 * k2 + 2.0 * p1 * p4 * h2 * k2 + 2.0 * p3 * p6 * k2 * l2);
        d[2] = f * (2.0 * p3 * l2 * l2 + 2.0 * p1 * p5 * h2 * l2 + 2.0 * p2 * p6 * k2 * l2);
        d[3] = f * 2.0 * p1 * p2 * h2 * k2;
        d[4] = f * 2.0 * p1 * p3 * h2 * l2;
        d[5] = f * 2.0 * p2 * p3 * k2 * l2;
        return f * (p1 * p1 * h2 * h2 + p2 * p2 * k2 * k2 + p3 * p3 * l2 * l2 + 2.0 * p1 * p2 * p4 * h2 * k2 +
                    2.0 * p1 * p3 * p5 * h2 * l2 + 2.0 * p2 * p3 * p6 * k2 * l2);
      }
      // p8 couples p3 with the h k amplitude p4. With p1 = p2 = 0 and p8 = 1 the sum becomes (p3
      // l^2 + p4 hk)^2, so hkl2 must keep the sign of hk.
      const double p7 = P[6], p8 = P[7], hkl2 = h * k * l2;
      d[0] = f * (2.0 * p1 * h2 * h2 + 2.0 * p2 * p5 * h2 * k2 + 2.0 * p3 * p6 * h2 * l2);
      d[1] = f * (2.0 * p2 * k2 * k2 + 2.0 * p1 * p5 * h2 * k2 + 2.0 * p3 * p7 * k2 * l2);
      d[2] = f *
             (2.0 * p3 * l2 * l2 + 2.0 * p1 * p6 * h2 * l2 + 2.0 * p2 * p7 * k2 * l2 + 2.0 * p4 * p8 * hkl2);
      d[3] = f * (2.0 * p4 * h2 * k2 + 2.0 * p3 * p8 * hkl2);
      d[4] = f * 2.0 * p1 * p2 * h2 * k2;
      d[5] = f * 2.0 * p1 * p3 * h2 * l2;
      d[6] = f * 2.0 * p2 * p3 * k2 * l2;
      d[7] = f * 2.0 * p3 * p4 * hkl2;
      return f * (p1 * p1 * h2 * h2 + p2 * p2 * k2 * k2 + p3 * p3 * l2 * l2 + p4 * p4 * h2 * k2 +
                  2.0 * p1 * p2 * p5 * h2 * k2 + 2.0 * p1 * p3 * p6 * h2 * l2 + 2.0 * p2 * p3 * p7 * k2 * l2 +
                  2.0 * p3 * p4 * p8 * hkl2);
    }
    default: return 0.0;
  }
}

// Variance of Q from spreads of the cell parameters.
double Spread_Model(const Strain_Input& in, double h, double k, double l, double q, double* d) {
  const auto& P = in.P;
  const double s = in.Scale / (q * q);
  const double a = in.Cell[0], b = in.Cell[1], c = in.Cell[2];
  if (in.Laue >= 6 && in.Laue <= 12) {
    const double n = h * h + h * k + k * k;
    // Derivatives of Q = 4N/(3a^2) + l^2/c^2 with respect to a and c.
    const double da = -8.0 * n / (3.0 * a * a * a), dc = -2.0 * l * l / (c * c * c);
    // The correlation is held as an angle whose sine is taken, so it stays between -1 and 1
    // whatever value the parameter has: 30 degrees means 0.5. Near 90 degrees the cosine in d[2]
    // goes to zero and the term hardly responds to the angle.
    const double p1 = P[0], p2 = P[1], rho = std::sin(P[2] * Deg);
    d[0] = 2.0 * s * (p1 * da + rho * p2 * dc) * da;
    d[1] = 2.0 * s * (p2 * dc + rho * p1 * da) * dc;
    d[2] = 2.0 * s * p1 * p2 * std::cos(P[2] * Deg) * da * dc * Deg;
    return s * (p1 * p1 * da * da + 2.0 * p1 * p2 * rho * da * dc + p2 * p2 * dc * dc);
  }
  // The remaining classes use a cell with b as its unique axis: only beta is read, and alpha and
  // gamma are taken as 90 degrees. D holds the derivatives of Q with respect to a, b, c and beta,
  // in the order of the spreads P1 to P4.
  const double beta = in.Cell[4] * Deg, sb2 = std::sin(beta) * std::sin(beta), cb = std::cos(beta);
  const double hl = h * l;
  std::array<double, 4> D{};
  D[0] = (-2.0 * h * h / (a * a * a) + 2.0 * hl * cb / (a * a * c)) / sb2;
  D[1] = -2.0 * k * k / (b * b * b);
  D[2] = (-2.0 * l * l / (c * c * c) + 2.0 * hl * cb / (a * c * c)) / sb2;
  // d Q / d beta per degree, from the Q of this cell (not the reflection's
  // metric): 2 hl / (ac sin beta) - 2 (Q - k^2/b^2) / tan beta.
  const double qm = (h * h / (a * a) + l * l / (c * c) - 2.0 * hl * cb / (a * c)) / sb2;
  D[3] = (2.0 * hl / (a * c * std::sin(beta)) - 2.0 * qm * cb / std::sin(beta)) * Deg;
  // Gives the parameter index of the angle that correlates spreads i and j: P5 to P10 serve the
  // pairs ab, ac, a-beta, bc, b-beta and c-beta. The table is symmetric, and the -1 on the
  // diagonal must never be used as an index, which the j == i test prevents.
  static constexpr int pair[4][4] = {{-1, 4, 5, 6}, {4, -1, 7, 8}, {5, 7, -1, 9}, {6, 8, 9, -1}};
  double v = 0.0;
  for (int i = 0; i < 4; ++i) {
    // sum gathers row i of the correlation matrix for the derivative, while v counts each pair
    // once and doubles it. With products 1 and 2 for the first two spreads, an angle of 30 degrees
    // and the others zero, v is 1 + 4 + 2 * 0.5 * 2 = 7 and sum for i = 0 is 2. Squaring sum
    // before the inner loop keeps the mixed parts out of v at that point.
    double sum = P[static_cast<std::size_t>(i)] * D[static_cast<std::size_t>(i)];
    v += sum * sum;
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const double angle = P[static_cast<std::size_t>(pair[i][j])] * Deg;
      const double pj = P[static_cast<std::size_t>(j)] * D[static_cast<std::size_t>(j)];
      sum += std::sin(angle) * pj;
      // The angle is shared by both orders of a pair, so its derivative is written once, from the
      // upper triangle.
      if (j > i) {
        v += 2.0 * std::sin(angle) * P[static_cast<std::size_t>(i)] * D[static_cast<std::size_t>(i)] * pj;
        d[pair[i][j]] = 2.0 * s * P[static_cast<std::size_t>(i)] * pj * D[static_cast<std::size_t>(i)] *
                        std::cos(angle) * Deg;
      }
    }
    d[i] = 2.0 * s * D[static_cast<std::size_t>(i)] * sum;
  }
  return s * v;
}

}  // namespace

// Direction cosines of (h, k, l) from the phase's cell.
bool Direction_Cosines(const vdl::cell::Cell_Type* cell, float h, float k, float l, double q, double& x,
                       double& y, double& z) {
  if (cell == nullptr || !(q > 0.0)) return false;
  const Vec3R v = vdl::cell::Get_Cart_Vector("R", Vec3R{h, k, l}, *cell);
  // Dividing by the length 1/d gives a unit vector only if q belongs to the same cell as the
  // vector. On a false return x, y and z are left as they were, and the test on q also turns NaN
  // away.
  const double r = 1.0 / std::sqrt(q);
  x = v[0] * r;
  y = v[1] * r;
  z = v[2] * r;
  return true;
}

float Strain_Term(const Strain_Input& in, float h, float k, float l, float q, const Mat3R& metric,
                  float* derivatives) {
  std::array<double, Max_Model_Params> d{};
  double term = 0.0;
  const double hd = h, kd = k, ld = l, qd = q;
  if (in.Str == 0) {
    // Model 9 is let through without a positive q because it does not divide by it.
    if (in.Model >= 1 && in.Model <= 11 && (in.Model == 9 || qd > 0.0))
      term = Simple_Model(in, hd, kd, ld, qd, metric, d.data());
  } else if (in.Str == 1 && !Strain_Quartic_Form(in.Model).empty()) {
    if (qd > 0.0) {
      const auto form = Strain_Quartic_Form(in.Model);
      const double f = in.Scale / (qd * qd);
      for (std::size_t i = 0; i < form.size(); ++i) {
        d[i] = f * Poly_Value(form[i], hd, kd, ld);
        // Here the parameters enter linearly, so d[i] depends only on the reflection and the
        // scale.
        term += in.P[i] * d[i];
      }
    }
  } else if (in.Str == 4) {
    const Harmonic_Form form = Strain_Harmonic_Form(in.Model);
    double x = 0, y = 0, z = 0;
    if (form.N > 0 && Direction_Cosines(in.Cell_Record, h, k, l, qd, x, y, z)) {
      // The sum has to be complete before the derivatives are formed, since each is 2 s sum times
      // its own function; hence two loops. If all parameters are zero, sum is zero and so are all
      // the derivatives.
      std::array<double, 9> yv{};
      double sum = 0.0;
      for (int32_t i = 0; i < form.N; ++i) {
        yv[static_cast<std::size_t>(i)] = Harmonic_Value(form.F[static_cast<std::size_t>(i)], x, y, z,
                                                         form.Polar_B);
        sum += in.P[static_cast<std::size_t>(i)] * yv[static_cast<std::size_t>(i)];
      }
      for (int32_t i = 0; i < form.N; ++i)
        d[static_cast<std::size_t>(i)] = 2.0 * in.Scale * sum * yv[static_cast<std::size_t>(i)];
      term = in.Scale * sum * sum;
    }
  } else if (qd > 0.0) {
    term = Spread_Model(in, hd, kd, ld, qd, d.data());
  }
  // All 21 entries are written whatever the model uses, so the caller's buffer needs that size and
  // old values do not survive.
  if (derivatives != nullptr)
    for (std::size_t i = 0; i < d.size(); ++i) derivatives[i] = static_cast<float>(d[i]);
  return static_cast<float>(term);
}

// An unknown unit gives 0, which removes the strain term of every model that uses the scale, that
// is, all but model 9 of the simple family.
float Strain_Scale(int32_t p) {
  switch (Pcr_Pat(p).IXUNIT) {
    case 0: return 1.8203743e-4f;
    case 1: {
      const float t = Pattern(p).Dtt1_Eff;
      return 2.5e-9f * t * t;
    }
    case 2: return 1.0e-8f * Pattern(p).Dtt1_Eff;
    default: return 0.0f;
  }
}

void STRAIN(int32_t p, int32_t refl, float h, float k, float l, int32_t j, float& term, float q,
            const Mat3R& metric, float* derivatives) {
  // The check comes before anything is looked up. On this path term becomes 0, but the derivatives
  // are not written, so their contents are not those of this reflection.
  if (refl > Dim.MaxREFLX) {
    console::Warning_Message_Con("  Too many reflections passed to STRAIN!", 1);
    term = 0.0f;
    return;
  }
  const Phase_Control& ph = Phase(j);
  Strain_Input in;
  in.Str = ph.Str;
  in.Model = ph.Strain_Model;
  in.Laue = ph.Laue;
  // P1 to P15 occupy parameter slots 18 to 32, enough for the 15 terms of the triclinic quartic
  // form.
  for (int32_t i = 0; i < 15; ++i) in.P[static_cast<std::size_t>(i)] = Phase_Value(j, 18 + i, p);
  // The simple and cell-spread models take the cell constants of this phase and pattern, whereas
  // the harmonic family takes its directions from the phase's own cell record.
  in.Cell = Phase_Pat(j, p).Cell_Constants;
  in.Axis = ph.Strain_Axis;
  in.Cell_Record = &ph.Cell;
  in.Scale = Strain_Scale(p);
  term = Strain_Term(in, h, k, l, q, metric, derivatives);
}

}  // namespace qd::microstructure
