// Integration of the intensity along l: the 16-point Gauss-Legendre rule on
// one interval and the adaptive bisection built on it.
#include <cmath>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Positive nodes of the 16-point rule on [-1, 1], ascending, and their weights.
constexpr std::array<double, 8> gauss_x = {0.09501250983763744, 0.2816035507792589, 0.4580167776572274,
                                           0.6178762444026438,  0.7554044083550030, 0.8656312023878318,
                                           0.9445750230732326,  0.9894009349916499};
constexpr std::array<double, 8> gauss_w = {0.1894506104550685, 0.1826034150449236,  0.1691565193950025,
                                           0.1495959888165767, 0.1246289712555339,  0.0951585116824928,
                                           0.0622535239386479, 0.027152459411754096};
constexpr std::array<int32_t, 16> node_order = {1, 16, 2, 15, 3, 14, 4, 13, 5, 12, 6, 11, 7, 10, 8, 9};
constexpr std::array<int32_t, 3> sample_nodes = {1, 8, 16};

thread_local std::array<double, 16> node_l{};
thread_local std::array<Per_Layer<Complex>, 16> node_f{};
thread_local std::array<double, 16> node_i{};
thread_local std::array<double, 200> panel_stack{};

void Report_Interval(int32_t h, int32_t k, double l0, double l1) {
  Point_Message("(1X,A,I4,A,I4,A,G12.5,A,G12.5)", {"h = ", h, ", k = ", k, ", l0 = ", l0, ", l1 = ", l1});
}

// What the 16-point rule tells of a panel besides its integral: the
// largest share one node's term takes of the sum of the terms' magnitudes
// (0 for no intensity), and the integral of the mean intensity per layer,
// that of uncorrelated layers (the sum of g |F|^2 over the layer types).
struct Panel_Terms {
  double node_share = 0.0;
  double uncorrelated = 0.0;
};

// The 16-point rule on [l0, l1].
double Gauss_Panel(int32_t h, int32_t k, double l0, double l1, bool& ok, Panel_Terms& terms) {
  terms = Panel_Terms{};
  if (l0 > l1) {
    Point_Message("(1X,A)", {"GLQ16: Illegal integration interval!"});
    Report_Interval(h, k, l0, l1);
    ok = false;
    return 0.0;
  }
  if (l0 == l1) {
    ok = true;
    return 0.0;
  }
  const double hw = (l1 - l0) * 0.5;
  const double c = l0 + hw;
  for (int32_t m = 1; m <= 8; ++m) {
    node_l[8 - m] = c - gauss_x[m - 1] * hw;
    node_l[7 + m] = c + gauss_x[m - 1] * hw;
  }
  const double la = node_l[0], lb = node_l[7], lc = node_l[15];
  if (std::fabs(lb - la) < 1.0e-14 || std::fabs(lc - la) < 1.0e-14 || std::fabs(lc - lb) < 1.0e-14) {
    Get_Layer_Form_Factors(node_f[0].data(), Reciprocal_Length2(h, k, la), la);
    for (int32_t j = 1; j < 16; ++j) node_f[j] = node_f[0];
  } else {
    const std::array<double, 3> l_exact = {la, lb, lc};
    APPR_F(node_f, h, k, l_exact.data(), node_l.data(), 3, sample_nodes.data(), ok);
    if (!ok) {
      Point_Message("(1X,A)", {"GLQ16: ERROR returned from APPR_F"});
      Report_Interval(h, k, l0, l1);
      return 0.0;
    }
  }
  for (const int32_t node : node_order) {
    const int32_t j = node - 1;
    node_i[j] = stacking.recursive ? INTENS(node_f[j].data(), h, k, node_l[j], ok)
                                   : INTEN2(node_f[j].data(), h, k, node_l[j], ok);
  }
  const auto uncorrelated = [](const Per_Layer<Complex>& f) {
    double u = 0.0;
    for (int32_t i = 0; i < layer.n_layers; ++i) u += layer.existence_prob[i] * std::norm(f[i]);
    return u;
  };
  double sum = 0.0, magnitudes = 0.0, largest = 0.0, mean = 0.0;
  for (int32_t m = 1; m <= 8; ++m) {
    const int32_t below = 8 - m, above = 7 + m;
    const double w = gauss_w[m - 1];
    sum += w * (node_i[below] + node_i[above]);
    magnitudes += w * (std::fabs(node_i[below]) + std::fabs(node_i[above]));
    largest = std::fmax(largest, w * std::fmax(std::fabs(node_i[below]), std::fabs(node_i[above])));
    mean += w * (uncorrelated(node_f[below]) + uncorrelated(node_f[above]));
  }
  if (magnitudes > 0.0) terms.node_share = largest / magnitudes;
  terms.uncorrelated = hw * mean;
  return hw * sum;
}

}  // namespace

double GLQ16(int32_t h, int32_t k, double l0, double l1, bool& ok) {
  Panel_Terms terms;
  return Gauss_Panel(h, k, l0, l1, ok, terms);
}

double AGLQ16(int32_t h, int32_t k, double l0, double l1, bool& ok) {
  constexpr double tolerance = 5.0e-4;
  // The absolute floor of the test is relative to the row: 5e-4 of what
  // the panel holds of the row's mean intensity per layer (that of
  // uncorrelated layers, which the correlated row holds on average along l),
  // so that the error estimates of the accepted panels sum to at most 5e-4
  // of the interval's mean whatever the radiation's scale.
  // A half panel one of whose nodes carries more than resolved_share of its
  // sum holds a peak narrower than the rule resolves: the panel and its
  // halves can then agree on a value percents off (a sharp peak at an end
  // of the interval, as the half peak of an hk0 reflection at the start of
  // its row, or one between two nodes), and it is split, as long as it
  // holds more than its floor.
  constexpr double resolved_share = 0.35;
  double a = l0, b = l1, m = l1;
  auto failed = [&]() {
    Point_Message("(1X,A)", {"GLQ16 returned an error to AGLQ16."});
    Point_Message("(3X,A,I3,A,I3,A,G12.5,A,G12.5)", {"at: h = ", h, " k = ", k, " l1 = ", a, " l2 = ", m});
    return 0.0;
  };
  double W = GLQ16(h, k, l0, l1, ok);
  if (!ok) return failed();
  double total = 0.0;
  int32_t p = 200;
  auto entry = [&](int32_t index) -> double& { return panel_stack[index - 1]; };
  while (true) {
    m = (a + b) * 0.5;
    Panel_Terms left, right;
    const double S1 = Gauss_Panel(h, k, a, m, ok, left);
    if (!ok) return failed();
    const double S2 = Gauss_Panel(h, k, m, b, ok, right);
    if (!ok) return failed();
    const double X = S1 + S2;
    const double panel_floor = tolerance * (left.uncorrelated + right.uncorrelated);
    const bool unresolved = std::fmax(left.node_share, right.node_share) > resolved_share &&
                            std::fabs(X) > panel_floor;
    if (unresolved || std::fabs(X - W) > std::fmax(panel_floor, tolerance * std::fabs(X))) {
      if (p < 3) {
        // A full stack leaves the integral unknown: that is a failure, not
        // a zero intensity.
        Point_Message("(1X,A)", {"Stack overflow in AGLQ16."});
        ok = false;
        return 0.0;
      }
      entry(p) = S2;
      entry(p - 1) = m;
      entry(p - 2) = b;
      p -= 3;
      b = m;
      W = S1;
      continue;
    }
    total += X;
    if (p == 200) return total;
    p += 3;
    b = entry(p - 2);
    a = entry(p - 1);
    W = entry(p);
  }
}

}  // namespace laminar::kernel
