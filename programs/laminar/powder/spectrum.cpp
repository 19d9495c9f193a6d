// The unbroadened powder spectrum: the rows of the integration sector inside
// the limiting sphere, integrated along l over the steps of theta, each step
// times the angular factor and the row's weight.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/threads/pool.hpp"

namespace laminar::powder {
namespace {

using kernel::calculation;
using kernel::constants;
using kernel::diffraction;
using kernel::layer;
using kernel::setup;
using kernel::stacking;

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

double Rz(int32_t i, int32_t j) { return stacking.R_ij[i][j][2]; }
bool Exists(int32_t i, int32_t j) { return setup.pair_exists[i][j]; }

// A cycle of transitions (0-based layers in cycle order) when all its
// transitions exist; its Rz sum in z.
bool Cycle(const std::vector<int32_t>& c, double& z) {
  z = 0.0;
  for (std::size_t p = 0; p < c.size(); ++p) {
    const int32_t a = c[p], b = c[(p + 1) % c.size()];
    if (!Exists(a, b)) return false;
    z += Rz(a, b);
  }
  return true;
}

void Report_Zero_Cycle(const std::vector<int32_t>& c) {
  if (c.size() == 1) {
    Say(" L_STEP: Non-physical z-component of stacking vector.");
    records::Write_Formatted(6, "(1X,A,I2,A,I2,A)", {"Rz(", c[0] + 1, ",", c[0] + 1, ") = 0.0"});
    return;
  }
  Say(" L_STEP:Non-physical z-components of stacking vectors");
  std::string line = " ";
  for (std::size_t p = 0; p < c.size(); ++p) {
    const int32_t a = c[p] + 1, b = c[(p + 1) % c.size()] + 1;
    line += records::Formatted_Text("(A,I2,A,I2,A)", {p == 0 ? "Rz(" : " + Rz(", a, ",", b, ")"});
  }
  Say(line + " = 0.0");
}

}  // namespace

bool L_STEP(bool& ok) {
  const int32_t n = layer.n_layers;
  bool commensurate = true, found = false, have_ref = false;
  double z1 = 0.0;
  // Examines one cycle; false when its sum is zero (the check ends there).
  const auto examine = [&](const std::vector<int32_t>& c) {
    double z = 0.0;
    if (!commensurate || !Cycle(c, z)) return true;
    found = true;
    if (z == 0.0) {
      ok = false;
      Report_Zero_Cycle(c);
      return false;
    }
    if (!have_ref) {
      have_ref = true;
      z1 = z;
    } else {
      const double r = z / z1;
      commensurate = commensurate && std::fabs(std::round(r) - r) <= 0.001 * r;
    }
    return true;
  };
  for (int32_t i = 0; i < n; ++i)
    if (!examine({i})) return ok;
  if (!found && n > 1)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        if (!examine({i, j})) return ok;
  if (!found && n > 2)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k)
          if (!examine({i, j, k}) || !examine({i, k, j})) return ok;
  if (!found && n > 3)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k)
          for (int32_t m = k + 1; m < n; ++m)
            for (const auto& c : {std::vector<int32_t>{i, j, k, m},
                                  {i, j, m, k},
                                  {i, k, j, m},
                                  {i, k, m, j},
                                  {i, m, j, k},
                                  {i, m, k, j}})
              if (!examine(c)) return ok;
  any_sharp = n >= 1 && found && commensurate;
  return ok;
}

void Record_Reflection(int32_t h, int32_t k, double l) {
  const double m = std::round(l);
  if (!(std::fabs(m - l) < 0.01)) return;
  const auto ml = static_cast<int32_t>(m);
  for (const Reflection& r : reflections)
    if (r.h == h && r.k == k && r.l == ml) return;
  // The list keeps the positions it has room for; later ones are not recorded.
  if (reflections.size() >= reflection_capacity) return;
  const double q = kernel::Reciprocal_Length2(h, k, m);
  const double s = std::min(1.0, diffraction.lambda / 2.0 * std::sqrt(q));
  reflections.push_back({h, k, ml, static_cast<float>(2.0 * constants.rad2deg * std::asin(s))});
}

void Spread_Finite_Width(int32_t h, int32_t k, double l0, double l1, double x, int32_t i, int32_t N) {
  auto& w = broadened_spectrum;  // work vector, indexed like spectrum
  const int32_t top = std::min(N, Max_Spectrum);
  const auto& k0 = constants;
  if (h == 0 && k == 0 && x > 10.0 * setup.threshold_intensity) {
    double r = layer.diameter_a / layer.diameter_b;
    if (r > 1.0) r = 1.0 / r;
    const double A = (l0 + l1) * calculation.d_theta /
                     (diffraction.lambda * layer.cell_c * setup.width_factor * setup.width_factor);
    double sum = 0.0;
    int32_t n_last = 0;
    // The profile falls as 1/n; a cap keeps a degenerate A from running on.
    for (int32_t n = 1; n <= 10000000; ++n) {
      const double v = (1.0 / (1.0 + A * n)) *
                       ((1.0 - r) * std::sqrt(static_cast<double>(n)) / (1.0 + A * n) + r);
      if (i + n - 1 <= top) w[i + n - 2] = v;
      sum += v;
      n_last = n;
      if (v < 1.0e-5) break;
    }
    for (int32_t n = 1; n <= n_last && i + n - 1 <= top; ++n) spectrum[i + n - 2] += w[i + n - 2] * x / sum;
    return;
  }
  const double lm = (l0 + l1) / 2.0;
  const double t = hk_width / std::sqrt(h * h * k0.a0 + k * k * k0.b0 + h * k * k0.d0 + lm * lm * k0.c0);
  const double f = (t > 0.0 && setup.width_shape_step > 0.0)
                       ? calculation.d_theta / (t * setup.width_shape_step)
                       : 201.0;
  if (i >= 1 && i <= top) w[i - 1] = 1.0;
  double sum = 1.0;
  int32_t M = 0;
  for (int32_t m = 1;; ++m) {
    const double p = m * f;
    if (p >= 100.0) break;
    const auto j = static_cast<int32_t>(p);
    const double u = p - j;
    const double v = (1.0 - u) * setup.width_shape[100 + j] + u * setup.width_shape[100 + j + 1];
    if (i + m <= top && i + m >= 1) w[i + m - 1] = v;
    if (i - m >= 1 && i - m <= top) w[i - m - 1] = v;
    sum += 2.0 * v;
    M = m;
  }
  if (i >= 1 && i <= top) spectrum[i - 1] += x / sum;
  for (int32_t m = 1; m <= M; ++m) {
    if (i - m >= 1 && i - m <= top) spectrum[i - m - 1] += w[i - m - 1] * x / sum;
    if (i + m <= top && i + m >= 1) spectrum[i + m - 1] += w[i + m - 1] * x / sum;
  }
}

namespace {

// Points per chunk of the clearing of the spectrum.
constexpr int32_t Clear_Chunk = 16384;

// The whole spectrum set to zero on the threads (a first run touches its
// pages here).
void Clear_Spectrum() {
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(Max_Spectrum, Clear_Chunk), [](int32_t c) {
    const auto r = vdl::threads::Chunk_Of(c, Max_Spectrum, Clear_Chunk);
    std::fill(spectrum.begin() + r.first, spectrum.begin() + r.last, 0.0);
  });
}

// A row of the integration sector with its steps of theta: the first step
// starts at theta th_s, at l = l_s, on the 1-based point i.
struct Sector_Row {
  int32_t h = 0, k = 0;
  double S = 0.0;
  bool origin_row = false, on_edge = false;
  double width = 0.0;  // hk_width of a row of finite layers
  double th_s = 0.0, l_s = 0.0;
  int32_t i = 0, n = 0;
  std::size_t first = 0;  // its first step among the steps of all rows
};

// What a step of a row ended in; its message is said by the caller.
enum class Step_End { Done, Integral_Failed, Radiation_Undefined };

// Step s of the row: l at its end and its intensity times the angular
// factor and the row's weight.
Step_End Integrate_Step(const Sector_Row& r, int32_t s, kernel::Integrator FN, double& l_b, double& x,
                        bool& ok) {
  const auto& c = calculation;
  const auto& k0 = constants;
  const double lambda = diffraction.lambda;
  const double th_max = c.th2_max / 2.0;
  // The end of step m in l; step s starts where step s - 1 ends.
  const auto end_of = [&](int32_t m) {
    const double th_a = r.th_s + m * c.d_theta;
    const double delta = std::min(c.d_theta, th_max - th_a);
    const double q = 2.0 * std::sin(th_a + delta) / lambda;
    return std::sqrt(std::max(0.0, (q * q - r.S) / k0.c0));
  };
  const double l_a = s == 0 ? r.l_s : end_of(s - 1);
  l_b = end_of(s);
  x = any_sharp ? kernel::AGLQ16(r.h, r.k, l_a, l_b, ok) : FN(r.h, r.k, l_a, l_b, ok);
  if (!ok) return Step_End::Integral_Failed;
  const double th_a = r.th_s + s * c.d_theta;
  const double delta = std::min(c.d_theta, th_max - th_a);
  const double th_m = th_a + delta / 2.0;
  const double s1 = std::sin(th_m), s2 = std::sin(2.0 * th_m);
  if (diffraction.radiation_type == kernel::X_RAY) {
    const double c2 = std::cos(2.0 * th_m);
    x *= 2.0 * (1.0 + c2 * c2) / (s1 * s2);
  } else if (diffraction.radiation_type == kernel::NEUTRON ||
             diffraction.radiation_type == kernel::ELECTRON) {
    x *= 2.0 / (s1 * s2);
  } else {
    return Step_End::Radiation_Undefined;
  }
  if (!r.origin_row) {
    x *= setup.sector_count;
    if (r.on_edge) x *= setup.edge_weight;
  }
  return Step_End::Done;
}

// The rows of the sector inside the limiting sphere, in the order of their
// sums, each with its first step; the row's state is prepared as the sum
// meets it.
std::vector<Sector_Row> Sector_Rows(int32_t h_max, int32_t k_max) {
  const auto& c = calculation;
  const auto& k0 = constants;
  const auto& st = setup;
  const double lambda = diffraction.lambda;
  const double th_min = c.th2_min / 2.0, th_max = c.th2_max / 2.0;
  const double q_max = 2.0 * std::sin(th_max) / lambda, Q_max = q_max * q_max;
  const double q_min = 2.0 * std::sin(th_min) / lambda, Q_min = q_min * q_min;
  std::vector<Sector_Row> rows;
  std::size_t steps = 0;
  for (int32_t h = -h_max; h <= h_max; ++h)
    for (int32_t k = -k_max; k <= k_max; ++k) {
      Sector_Row r;
      r.h = h, r.k = k;
      r.S = h * h * k0.a0 + k * k * k0.b0 + h * k * k0.d0;
      if (r.S > Q_max) continue;
      r.origin_row = h == 0 && k == 0;
      const double phi = r.origin_row ? st.sector_phi_min
                                      : std::atan2(k * std::sqrt(k0.a0 * k0.b0 - k0.d0 * k0.d0 / 4.0),
                                                   h * k0.a0 + k0.d0 * k / 2.0);
      const double p = (st.sector_phi_min - phi) * (st.sector_phi_max - phi);
      const int32_t pg = diffraction.point_group_no;
      bool taken = true;
      if (p > 0.001)
        taken = pg == 1;
      else if (st.skip_upper_edge && st.sector_phi_max - phi <= 0.001)
        taken = pg == 1;
      else if (pg == 11)
        taken = r.origin_row;
      if (!taken) continue;
      r.on_edge = std::fabs(st.sector_phi_min - phi) <= 0.001 || std::fabs(st.sector_phi_max - phi) <= 0.001;
      if (layer.finite_width) {
        const double g = layer.cell_gamma;
        const double u = (h + k * std::cos(k0.pi - g)) / (layer.diameter_a * std::sin(k0.pi - g));
        const double v = k / layer.diameter_b;
        r.width = 0.25 * lambda * std::sqrt(k0.a0 * u * u + k0.b0 * v * v);
      }
      if (r.origin_row) {
        r.th_s = std::max(th_min, std::min(th_max, c.d_theta));
        const double q = 2.0 * std::sin(r.th_s) / lambda;
        r.l_s = std::sqrt(std::max(0.0, (q * q - r.S) / k0.c0));
      } else {
        const double th_0 = std::asin(std::min(1.0, lambda / 2.0 * std::sqrt(r.S)));
        if (th_0 >= th_min) {
          r.th_s = th_0;
          r.l_s = 0.0;
        } else {
          r.l_s = std::sqrt((Q_min - r.S) / k0.c0);
          r.th_s = std::asin(std::min(1.0, lambda / 2.0 * std::sqrt(r.S + k0.c0 * r.l_s * r.l_s)));
        }
      }
      r.i = static_cast<int32_t>((r.th_s - th_min) / c.d_theta) + 1;
      r.n = std::max(0, static_cast<int32_t>(std::round((th_max - 1.0e-10 - r.th_s) / c.d_theta + 1.0)));
      r.first = steps;
      steps += static_cast<std::size_t>(r.n);
      rows.push_back(r);
    }
  return rows;
}

// The steps of every row worked out ahead on the threads: the end of each
// in l and its weighted intensity.
struct Steps_Ahead {
  std::vector<double> l_b, x;
};

// Steps per chunk on the threads: short chunks, so that a thread that
// loses its core late in the loop holds back little work.
constexpr int32_t Step_Chunk = 32;

// Works out every step on the threads, the point routines' messages held
// back; false when a step fails or would have said something, for the sum
// in order to meet it in its turn.
bool Work_Steps_Ahead(const std::vector<Sector_Row>& rows, kernel::Integrator FN, Steps_Ahead& ahead) {
  const std::size_t total = rows.empty() ? 0 : rows.back().first + static_cast<std::size_t>(rows.back().n);
  if (total > static_cast<std::size_t>(INT32_MAX)) return false;
  ahead.l_b.assign(total, 0.0);
  ahead.x.assign(total, 0.0);
  const auto steps = static_cast<int32_t>(total);
  const int32_t chunks = vdl::threads::Chunk_Count(steps, Step_Chunk);
  std::vector<char> failed(static_cast<std::size_t>(chunks), 0);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const bool held = kernel::hold_point_messages, said = kernel::point_messages_held;
    kernel::hold_point_messages = true;
    kernel::point_messages_held = false;
    const auto range = vdl::threads::Chunk_Of(c, steps, Step_Chunk);
    // The row holding the chunk's first step, then the rows after it.
    auto row = std::upper_bound(rows.begin(), rows.end(), static_cast<std::size_t>(range.first),
                                [](std::size_t at, const Sector_Row& r) { return at < r.first; });
    --row;
    bool fine = true;
    for (int32_t m = range.first; fine && m < range.last;) {
      while (static_cast<std::size_t>(m) >= row->first + static_cast<std::size_t>(row->n)) ++row;
      kernel::Prepare_Row(row->h, row->k);
      const auto row_end = static_cast<int32_t>(row->first) + row->n;
      for (; fine && m < std::min(range.last, row_end); ++m) {
        const auto at = static_cast<std::size_t>(m);
        bool ok = true;
        fine = Integrate_Step(*row, m - static_cast<int32_t>(row->first), FN, ahead.l_b[at], ahead.x[at],
                              ok) == Step_End::Done &&
               !kernel::point_messages_held;
      }
    }
    failed[static_cast<std::size_t>(c)] = fine ? 0 : 1;
    kernel::hold_point_messages = held;
    kernel::point_messages_held = said;
  });
  return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

// The steps of every row added into the spectrum and their reflections
// recorded, row by row and step by step: from the steps worked out ahead,
// or, without them, each step worked out in its turn, the sum ending at a
// step that fails.
bool Sum_Rows(const std::vector<Sector_Row>& rows, kernel::Integrator FN, const Steps_Ahead* ahead,
              int32_t n_spec) {
  bool ok = true;
  for (const Sector_Row& r : rows) {
    if (!ahead) kernel::Prepare_Row(r.h, r.k);
    if (layer.finite_width) hk_width = r.width;
    Record_Reflection(r.h, r.k, r.l_s);
    int32_t i = r.i;
    double l_a = r.l_s;
    for (int32_t s = 0; s < r.n; ++s) {
      double l_b = 0.0, x = 0.0;
      if (ahead) {
        l_b = ahead->l_b[r.first + static_cast<std::size_t>(s)];
        x = ahead->x[r.first + static_cast<std::size_t>(s)];
      } else {
        const Step_End e = Integrate_Step(r, s, FN, l_b, x, ok);
        if (e == Step_End::Integral_Failed) {
          Say(" GLQ16 returned error in GETSPC.");
          return false;
        }
        if (e == Step_End::Radiation_Undefined) {
          Say(" ERROR: Radiation type is undefined in GETSPC");
          return false;
        }
      }
      Record_Reflection(r.h, r.k, l_b);
      // A zero-width last step can fall one point beyond the grid; it adds
      // nothing and is not written.
      if (layer.finite_width)
        Spread_Finite_Width(r.h, r.k, l_a, l_b, x, i, n_spec);
      else if (i >= 1 && i <= n_spec)
        spectrum[i - 1] += x;
      ++i;
      l_a = l_b;
    }
  }
  return true;
}

}  // namespace

bool GETSPC(kernel::Integrator FN) {
  auto& c = calculation;
  const auto& k0 = constants;
  const double lambda = diffraction.lambda;
  const double th_min = c.th2_min / 2.0, th_max = c.th2_max / 2.0;
  auto N = static_cast<int64_t>((th_max - th_min) / c.d_theta + 1.0);
  if (N > Max_Spectrum) {
    c.d_theta = (th_max - th_min) / (Max_Spectrum - 1);
    N = static_cast<int64_t>((th_max - th_min) / c.d_theta + 1.0);
    N = std::min<int64_t>(N, Max_Spectrum);
    Say(" ");
    records::Write_Formatted(
        6, "(A,G12.5)", {" d_theta is too small and has been adjusted to ", 2.0 * c.d_theta * k0.rad2deg});
  }
  const auto n_spec = static_cast<int32_t>(N);
  Clear_Spectrum();
  bool ok = true;
  if (!L_STEP(ok)) return false;
  const double det = 4.0 * k0.a0 * k0.b0 - k0.d0 * k0.d0;
  if (det <= 0.0) {
    Say(" Illegal cell parameters in GETSPC.");
    records::Write_Formatted(6, "(A,G12.5)", {" 4*a0*b0-d0*d0 = ", det});
    return false;
  }
  const double q_max = 2.0 * std::sin(th_max) / lambda;
  const double X = 2.0 * q_max * std::sqrt(1.0 / det);
  const auto h_max = static_cast<int32_t>(std::sqrt(k0.b0) * X);
  const auto k_max = static_cast<int32_t>(std::sqrt(k0.a0) * X);
  const int64_t capacity = int64_t{80} * (2 * h_max + 1) * (2 * k_max + 1);
  reflections.clear();
  reflection_capacity = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  reflections.reserve(std::min<std::size_t>(reflection_capacity, 100000));
  const std::vector<Sector_Row> rows = Sector_Rows(h_max, k_max);
  // The steps are worked out on the threads and summed in order; when one
  // fails, the sum works them out in its turn and stops there, saying why.
  Steps_Ahead ahead;
  if (Work_Steps_Ahead(rows, FN, ahead)) return Sum_Rows(rows, FN, &ahead, n_spec);
  return Sum_Rows(rows, FN, nullptr, n_spec);
}

}  // namespace laminar::powder
