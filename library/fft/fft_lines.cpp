#include "fft/fft_lines.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace vdl::fft {
namespace {

// Lines per batch: two SSE vectors of floats side by side.
constexpr int Batch = 8;
// A single line at least this long is split into rows and columns.
constexpr int64_t Split_Min = 64;
// Lines longer than this are split even when there are many of them, so
// that a batch stays within the cache.
constexpr int64_t Direct_Max = 2048;

// One self-sorting pass of radix r on a sub-transform length nc: with
// m = nc/r, row p + t m of the input feeds row r p + u of the output, rotated
// by W_nc^(p u), W_k = exp(-2 pi i/k).
struct Pass {
  int32_t radix = 0;
  int64_t m = 0;
  std::vector<float> wr, wi;  // W_nc^(p u) at [p*(r-1) + u-1]
  std::vector<float> cr, ci;  // general radix: cos and sin of 2 pi k/r, k < r
};

struct Kernel_Plan {
  std::vector<Pass> passes;
};

// n = n1 n2: columns of n1 points (stride n2), rotation by W_n^(k1 j2),
// rows of n2 points.
struct Split_Plan {
  int64_t n1 = 0, n2 = 0;
  std::vector<float> tr, ti;  // W_n^(k1 j2) at [k1*n2 + j2]
};

struct Length_Plan {
  int64_t n = 0;
  std::unique_ptr<Kernel_Plan> kernel;
  std::unique_ptr<Split_Plan> split;
};

constexpr double Two_Pi = 6.283185307179586476925286766559;

// W_n^k in double precision, rounded once.
void Root(int64_t k, int64_t n, float& re, float& im) {
  const double a = Two_Pi * static_cast<double>(k % n) / static_cast<double>(n);
  re = static_cast<float>(std::cos(a));
  im = static_cast<float>(-std::sin(a));
}

std::unique_ptr<Kernel_Plan> Build_Kernel(int64_t n) {
  std::vector<int32_t> radices;
  int64_t k = n;
  while (k % 4 == 0) {
    radices.push_back(4);
    k /= 4;
  }
  if (k % 2 == 0) {
    radices.push_back(2);
    k /= 2;
  }
  for (int64_t f = 3; f * f <= k; f += 2)
    while (k % f == 0) {
      radices.push_back(static_cast<int32_t>(f));
      k /= f;
    }
  if (k > 1) radices.push_back(static_cast<int32_t>(k));

  auto plan = std::make_unique<Kernel_Plan>();
  int64_t nc = n;
  for (int32_t r : radices) {
    Pass ps;
    ps.radix = r;
    ps.m = nc / r;
    ps.wr.resize(static_cast<std::size_t>(ps.m * (r - 1)));
    ps.wi.resize(ps.wr.size());
    for (int64_t p = 0; p < ps.m; ++p)
      for (int32_t u = 1; u < r; ++u)
        Root(p * u, nc, ps.wr[p * (r - 1) + u - 1], ps.wi[p * (r - 1) + u - 1]);
    if (r > 5) {
      ps.cr.resize(static_cast<std::size_t>(r));
      ps.ci.resize(static_cast<std::size_t>(r));
      for (int32_t j = 0; j < r; ++j) {
        const double a = Two_Pi * j / r;
        ps.cr[j] = static_cast<float>(std::cos(a));
        ps.ci[j] = static_cast<float>(std::sin(a));
      }
    }
    plan->passes.push_back(std::move(ps));
    nc /= r;
  }
  return plan;
}

// Largest divisor of n not above sqrt(n).
int64_t Split_Factor(int64_t n) {
  int64_t best = 1;
  for (int64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) best = d;
  return best;
}

std::unique_ptr<Split_Plan> Build_Split(int64_t n) {
  auto plan = std::make_unique<Split_Plan>();
  plan->n1 = Split_Factor(n);
  plan->n2 = n / plan->n1;
  if (plan->n1 < Batch) return plan;
  plan->tr.resize(static_cast<std::size_t>(n));
  plan->ti.resize(static_cast<std::size_t>(n));
  for (int64_t k1 = 0; k1 < plan->n1; ++k1)
    for (int64_t j2 = 0; j2 < plan->n2; ++j2)
      Root(k1 * j2, n, plan->tr[k1 * plan->n2 + j2], plan->ti[k1 * plan->n2 + j2]);
  return plan;
}

// Tables kept per thread for the most recent lengths.
constexpr std::size_t Cache_Lengths = 24;

struct Thread_State {
  std::vector<std::shared_ptr<Length_Plan>> plans;
  std::vector<float> kernel;  // two buffers of re and im
  std::vector<float> rows;    // re and im of a split line
};

Thread_State& State() {
  thread_local Thread_State state;
  return state;
}

std::shared_ptr<Length_Plan> Plan_For(int64_t n) {
  auto& plans = State().plans;
  for (const auto& p : plans)
    if (p->n == n) return p;
  auto p = std::make_shared<Length_Plan>();
  p->n = n;
  if (plans.size() >= Cache_Lengths) plans.erase(plans.begin());
  plans.push_back(p);
  return p;
}

const Kernel_Plan& Kernel_Of(Length_Plan& p) {
  if (!p.kernel) p.kernel = Build_Kernel(p.n);
  return *p.kernel;
}

const Split_Plan& Split_Of(Length_Plan& p) {
  if (!p.split) p.split = Build_Split(p.n);
  return *p.split;
}

float* Grow(std::vector<float>& v, int64_t size) {
  if (static_cast<int64_t>(v.size()) < size) {
    v.clear();
    v.shrink_to_fit();
    v.resize(static_cast<std::size_t>(size));
  }
  return v.data();
}

// ---------------------------------------------------------------------------
// Passes. Data are split into re and im arrays; a row is L = s*S0 floats
// (S0 lines side by side, s the count of sub-transforms already interleaved).
// Every loop over a row runs in steps of S0 so that with S0 = 8 its trip
// count is known and the body vectorises.

template <int S0, class F>
inline void Row(int64_t L, F&& f) {
  for (int64_t i = 0; i < L; i += S0) {
#pragma GCC ivdep
    for (int b = 0; b < S0; ++b) f(i + b);
  }
}

struct Rows {
  const float* xr;
  const float* xi;
  float* yr;
  float* yi;
};

template <int S0>
void Pass_2(const Pass& ps, int64_t L, const Rows& d) {
  const int64_t m = ps.m;
  for (int64_t p = 0; p < m; ++p) {
    const float *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const float *a1r = d.xr + L * (p + m), *a1i = d.xi + L * (p + m);
    float *y0r = d.yr + L * 2 * p, *y0i = d.yi + L * 2 * p;
    float *y1r = y0r + L, *y1i = y0i + L;
    if (p == 0) {
      Row<S0>(L, [&](int64_t k) {
        const float ar = a0r[k], ai = a0i[k], br = a1r[k], bi = a1i[k];
        y0r[k] = ar + br;
        y0i[k] = ai + bi;
        y1r[k] = ar - br;
        y1i[k] = ai - bi;
      });
    } else {
      const float wr = ps.wr[p], wi = ps.wi[p];
      Row<S0>(L, [&](int64_t k) {
        const float ar = a0r[k], ai = a0i[k], br = a1r[k], bi = a1i[k];
        y0r[k] = ar + br;
        y0i[k] = ai + bi;
        const float cr = ar - br, ci = ai - bi;
        y1r[k] = cr * wr - ci * wi;
        y1i[k] = cr * wi + ci * wr;
      });
    }
  }
}

template <int S0>
void Pass_3(const Pass& ps, int64_t L, const Rows& d) {
  const int64_t m = ps.m;
  constexpr float h = 0.86602540378443865f;
  for (int64_t p = 0; p < m; ++p) {
    const float *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const float *a1r = a0r + L * m, *a1i = a0i + L * m;
    const float *a2r = a1r + L * m, *a2i = a1i + L * m;
    float *y0r = d.yr + L * 3 * p, *y0i = d.yi + L * 3 * p;
    float *y1r = y0r + L, *y1i = y0i + L, *y2r = y1r + L, *y2i = y1i + L;
    const float w1r = p ? ps.wr[2 * p] : 1.0f, w1i = p ? ps.wi[2 * p] : 0.0f;
    const float w2r = p ? ps.wr[2 * p + 1] : 1.0f, w2i = p ? ps.wi[2 * p + 1] : 0.0f;
    auto body = [&](int64_t k, auto twiddled) {
      const float sr = a1r[k] + a2r[k], si = a1i[k] + a2i[k];
      const float dr = a1r[k] - a2r[k], di = a1i[k] - a2i[k];
      const float tr = a0r[k] - 0.5f * sr, ti = a0i[k] - 0.5f * si;
      y0r[k] = a0r[k] + sr;
      y0i[k] = a0i[k] + si;
      const float c1r = tr + h * di, c1i = ti - h * dr;
      const float c2r = tr - h * di, c2i = ti + h * dr;
      if constexpr (decltype(twiddled)::value) {
        y1r[k] = c1r * w1r - c1i * w1i;
        y1i[k] = c1r * w1i + c1i * w1r;
        y2r[k] = c2r * w2r - c2i * w2i;
        y2i[k] = c2r * w2i + c2i * w2r;
      } else {
        y1r[k] = c1r;
        y1i[k] = c1i;
        y2r[k] = c2r;
        y2i[k] = c2i;
      }
    };
    if (p == 0)
      Row<S0>(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row<S0>(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

template <int S0>
void Pass_4(const Pass& ps, int64_t L, const Rows& d) {
  const int64_t m = ps.m;
  for (int64_t p = 0; p < m; ++p) {
    const float *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const float *a1r = a0r + L * m, *a1i = a0i + L * m;
    const float *a2r = a1r + L * m, *a2i = a1i + L * m;
    const float *a3r = a2r + L * m, *a3i = a2i + L * m;
    float *y0r = d.yr + L * 4 * p, *y0i = d.yi + L * 4 * p;
    float *y1r = y0r + L, *y1i = y0i + L, *y2r = y1r + L, *y2i = y1i + L;
    float *y3r = y2r + L, *y3i = y2i + L;
    const float* w = ps.wr.data() + 3 * p;
    const float* v = ps.wi.data() + 3 * p;
    const float w1r = w[0], w1i = v[0], w2r = w[1], w2i = v[1], w3r = w[2], w3i = v[2];
    auto body = [&](int64_t k, auto twiddled) {
      const float t0r = a0r[k] + a2r[k], t0i = a0i[k] + a2i[k];
      const float t1r = a0r[k] - a2r[k], t1i = a0i[k] - a2i[k];
      const float t2r = a1r[k] + a3r[k], t2i = a1i[k] + a3i[k];
      const float t3r = a1r[k] - a3r[k], t3i = a1i[k] - a3i[k];
      y0r[k] = t0r + t2r;
      y0i[k] = t0i + t2i;
      const float c2r = t0r - t2r, c2i = t0i - t2i;
      const float c1r = t1r + t3i, c1i = t1i - t3r;
      const float c3r = t1r - t3i, c3i = t1i + t3r;
      if constexpr (decltype(twiddled)::value) {
        y1r[k] = c1r * w1r - c1i * w1i;
        y1i[k] = c1r * w1i + c1i * w1r;
        y2r[k] = c2r * w2r - c2i * w2i;
        y2i[k] = c2r * w2i + c2i * w2r;
        y3r[k] = c3r * w3r - c3i * w3i;
        y3i[k] = c3r * w3i + c3i * w3r;
      } else {
        y1r[k] = c1r;
        y1i[k] = c1i;
        y2r[k] = c2r;
        y2i[k] = c2i;
        y3r[k] = c3r;
        y3i[k] = c3i;
      }
    };
    if (p == 0)
      Row<S0>(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row<S0>(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

template <int S0>
void Pass_5(const Pass& ps, int64_t L, const Rows& d) {
  const int64_t m = ps.m;
  constexpr float c1 = 0.30901699437494742f, s1 = 0.95105651629515357f;
  constexpr float c2 = -0.80901699437494742f, s2 = 0.58778525229247313f;
  for (int64_t p = 0; p < m; ++p) {
    const float *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const float *a1r = a0r + L * m, *a1i = a0i + L * m;
    const float *a2r = a1r + L * m, *a2i = a1i + L * m;
    const float *a3r = a2r + L * m, *a3i = a2i + L * m;
    const float *a4r = a3r + L * m, *a4i = a3i + L * m;
    float* yr[5];
    float* yi[5];
    for (int u = 0; u < 5; ++u) {
      yr[u] = d.yr + L * (5 * p + u);
      yi[u] = d.yi + L * (5 * p + u);
    }
    float wr[5] = {1, 1, 1, 1, 1}, wi[5] = {0, 0, 0, 0, 0};
    if (p)
      for (int u = 1; u < 5; ++u) {
        wr[u] = ps.wr[4 * p + u - 1];
        wi[u] = ps.wi[4 * p + u - 1];
      }
    float *y0r = yr[0], *y0i = yi[0], *y1r = yr[1], *y1i = yi[1], *y2r = yr[2], *y2i = yi[2];
    float *y3r = yr[3], *y3i = yi[3], *y4r = yr[4], *y4i = yi[4];
    auto body = [&](int64_t k, auto twiddled) {
      const float p1r = a1r[k] + a4r[k], p1i = a1i[k] + a4i[k];
      const float m1r = a1r[k] - a4r[k], m1i = a1i[k] - a4i[k];
      const float p2r = a2r[k] + a3r[k], p2i = a2i[k] + a3i[k];
      const float m2r = a2r[k] - a3r[k], m2i = a2i[k] - a3i[k];
      const float x0r = a0r[k], x0i = a0i[k];
      y0r[k] = x0r + p1r + p2r;
      y0i[k] = x0i + p1i + p2i;
      const float r1r = x0r + c1 * p1r + c2 * p2r, r1i = x0i + c1 * p1i + c2 * p2i;
      const float q1r = s1 * m1r + s2 * m2r, q1i = s1 * m1i + s2 * m2i;
      const float r2r = x0r + c2 * p1r + c1 * p2r, r2i = x0i + c2 * p1i + c1 * p2i;
      const float q2r = s2 * m1r - s1 * m2r, q2i = s2 * m1i - s1 * m2i;
      const float o1r = r1r + q1i, o1i = r1i - q1r, o4r = r1r - q1i, o4i = r1i + q1r;
      const float o2r = r2r + q2i, o2i = r2i - q2r, o3r = r2r - q2i, o3i = r2i + q2r;
      if constexpr (decltype(twiddled)::value) {
        y1r[k] = o1r * wr[1] - o1i * wi[1];
        y1i[k] = o1r * wi[1] + o1i * wr[1];
        y2r[k] = o2r * wr[2] - o2i * wi[2];
        y2i[k] = o2r * wi[2] + o2i * wr[2];
        y3r[k] = o3r * wr[3] - o3i * wi[3];
        y3i[k] = o3r * wi[3] + o3i * wr[3];
        y4r[k] = o4r * wr[4] - o4i * wi[4];
        y4i[k] = o4r * wi[4] + o4i * wr[4];
      } else {
        y1r[k] = o1r;
        y1i[k] = o1i;
        y2r[k] = o2r;
        y2i[k] = o2i;
        y3r[k] = o3r;
        y3i[k] = o3i;
        y4r[k] = o4r;
        y4i[k] = o4i;
      }
    };
    if (p == 0)
      Row<S0>(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row<S0>(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

// Any odd radix: the direct transform by sums and differences of the
// symmetric pairs, the output rows serving as accumulators.
template <int S0>
void Pass_Odd(const Pass& ps, int64_t L, const Rows& d) {
  const int64_t m = ps.m;
  const int32_t r = ps.radix, h = (r - 1) / 2;
  for (int64_t p = 0; p < m; ++p) {
    auto ar = [&](int32_t t) { return d.xr + L * (p + t * m); };
    auto ai = [&](int32_t t) { return d.xi + L * (p + t * m); };
    auto yr = [&](int32_t u) { return d.yr + L * (r * p + u); };
    auto yi = [&](int32_t u) { return d.yi + L * (r * p + u); };
    {
      float *y0r = yr(0), *y0i = yi(0);
      const float *x0r = ar(0), *x0i = ai(0);
      Row<S0>(L, [&](int64_t k) {
        y0r[k] = x0r[k];
        y0i[k] = x0i[k];
      });
      for (int32_t t = 1; t < r; ++t) {
        const float *xr = ar(t), *xi = ai(t);
        Row<S0>(L, [&](int64_t k) {
          y0r[k] += xr[k];
          y0i[k] += xi[k];
        });
      }
    }
    for (int32_t u = 1; u <= h; ++u) {
      float *Rr = yr(u), *Ri = yi(u), *Sr = yr(r - u), *Si = yi(r - u);
      const float *x0r = ar(0), *x0i = ai(0);
      Row<S0>(L, [&](int64_t k) {
        Rr[k] = x0r[k];
        Ri[k] = x0i[k];
        Sr[k] = 0.0f;
        Si[k] = 0.0f;
      });
      for (int32_t t = 1; t <= h; ++t) {
        const int32_t e = static_cast<int32_t>((int64_t{t} * u) % r);
        const float c = ps.cr[e], s = ps.ci[e];
        const float *ur = ar(t), *ui = ai(t), *vr = ar(r - t), *vi = ai(r - t);
        Row<S0>(L, [&](int64_t k) {
          Rr[k] += (ur[k] + vr[k]) * c;
          Ri[k] += (ui[k] + vi[k]) * c;
          Sr[k] += (ur[k] - vr[k]) * s;
          Si[k] += (ui[k] - vi[k]) * s;
        });
      }
      float wr1 = 1, wi1 = 0, wr2 = 1, wi2 = 0;
      if (p) {
        wr1 = ps.wr[p * (r - 1) + u - 1];
        wi1 = ps.wi[p * (r - 1) + u - 1];
        wr2 = ps.wr[p * (r - 1) + r - u - 1];
        wi2 = ps.wi[p * (r - 1) + r - u - 1];
      }
      Row<S0>(L, [&](int64_t k) {
        const float o1r = Rr[k] + Si[k], o1i = Ri[k] - Sr[k];
        const float o2r = Rr[k] - Si[k], o2i = Ri[k] + Sr[k];
        Rr[k] = o1r * wr1 - o1i * wi1;
        Ri[k] = o1r * wi1 + o1i * wr1;
        Sr[k] = o2r * wr2 - o2i * wi2;
        Si[k] = o2r * wi2 + o2i * wr2;
      });
    }
  }
}

// Runs every pass, alternating between the two buffers; returns the index
// (0 or 1) of the buffer that holds the result.
template <int S0>
int Run_Kernel(const Kernel_Plan& plan, float* re[2], float* im[2]) {
  int cur = 0;
  int64_t L = S0;
  for (const Pass& ps : plan.passes) {
    const Rows d{re[cur], im[cur], re[1 - cur], im[1 - cur]};
    switch (ps.radix) {
      case 2: Pass_2<S0>(ps, L, d); break;
      case 3: Pass_3<S0>(ps, L, d); break;
      case 4: Pass_4<S0>(ps, L, d); break;
      case 5: Pass_5<S0>(ps, L, d); break;
      default: Pass_Odd<S0>(ps, L, d); break;
    }
    L *= ps.radix;
    cur = 1 - cur;
  }
  return cur;
}

// ---------------------------------------------------------------------------
// Gathers and scatters between the caller's lines and the batch layout
// (point j of line b at j*S0 + b). Lanes past `count` are zero.

template <int S0>
void Gather(const Complex* base, std::ptrdiff_t lane, std::ptrdiff_t step, int64_t count,
            int64_t n, float scale, bool conj, float* xr, float* xi) {
  const float si = conj ? -scale : scale;
  if (S0 == Batch && count == Batch && lane == 1) {
    for (int64_t j = 0; j < n; ++j) {
      const float* row = reinterpret_cast<const float*>(base + j * step);
      float* r = xr + j * S0;
      float* i = xi + j * S0;
      for (int b = 0; b < S0; ++b) {
        r[b] = row[2 * b] * scale;
        i[b] = row[2 * b + 1] * si;
      }
    }
    return;
  }
  if (count == S0) {
    for (int64_t j = 0; j < n; ++j) {
      float* r = xr + j * S0;
      float* i = xi + j * S0;
      const Complex* row = base + j * step;
      for (int b = 0; b < S0; ++b) {
        const Complex v = row[b * lane];
        r[b] = v.real() * scale;
        i[b] = v.imag() * si;
      }
    }
    return;
  }
  for (int64_t j = 0; j < n; ++j) {
    float* r = xr + j * S0;
    float* i = xi + j * S0;
    for (int b = 0; b < S0; ++b) {
      if (b < count) {
        const Complex v = base[b * lane + j * step];
        r[b] = v.real() * scale;
        i[b] = v.imag() * si;
      } else {
        r[b] = 0.0f;
        i[b] = 0.0f;
      }
    }
  }
}

template <int S0>
void Scatter(Complex* base, std::ptrdiff_t lane, std::ptrdiff_t step, int64_t count, int64_t n,
             bool conj, const float* yr, const float* yi) {
  const float si = conj ? -1.0f : 1.0f;
  if (S0 == Batch && count == Batch && lane == 1) {
    for (int64_t j = 0; j < n; ++j) {
      float* row = reinterpret_cast<float*>(base + j * step);
      const float* r = yr + j * S0;
      const float* i = yi + j * S0;
      for (int b = 0; b < S0; ++b) {
        row[2 * b] = r[b];
        row[2 * b + 1] = i[b] * si;
      }
    }
    return;
  }
  for (int64_t j = 0; j < n; ++j) {
    const float* r = yr + j * S0;
    const float* i = yi + j * S0;
    for (int b = 0; b < count; ++b) base[b * lane + j * step] = Complex(r[b], i[b] * si);
  }
}

// Batch gather from split rows: point j of line b at re[b*lane + j].
void Gather_Rows(const float* re, const float* im, std::ptrdiff_t lane, int64_t count, int64_t n,
                 float* xr, float* xi) {
  for (int b = 0; b < Batch; ++b) {
    if (b < count) {
      const float* r = re + b * lane;
      const float* i = im + b * lane;
      for (int64_t j = 0; j < n; ++j) {
        xr[j * Batch + b] = r[j];
        xi[j * Batch + b] = i[j];
      }
    } else {
      for (int64_t j = 0; j < n; ++j) {
        xr[j * Batch + b] = 0.0f;
        xi[j * Batch + b] = 0.0f;
      }
    }
  }
}

// Batch scatter into split columns with rotation: point k of line b goes to
// re[k*step + b] times W at tr[k*step + b].
void Scatter_Columns(float* re, float* im, std::ptrdiff_t step, int64_t count, int64_t n,
                     const float* tr, const float* ti, const float* yr, const float* yi) {
  if (count == Batch) {
    for (int64_t k = 0; k < n; ++k) {
      const float* a = yr + k * Batch;
      const float* c = yi + k * Batch;
      const float* wr = tr + k * step;
      const float* wi = ti + k * step;
      float* r = re + k * step;
      float* i = im + k * step;
#pragma GCC ivdep
      for (int b = 0; b < Batch; ++b) {
        r[b] = a[b] * wr[b] - c[b] * wi[b];
        i[b] = a[b] * wi[b] + c[b] * wr[b];
      }
    }
    return;
  }
  for (int64_t k = 0; k < n; ++k)
    for (int b = 0; b < count; ++b) {
      const float a = yr[k * Batch + b], c = yi[k * Batch + b];
      const float wr = tr[k * step + b], wi = ti[k * step + b];
      re[k * step + b] = a * wr - c * wi;
      im[k * step + b] = a * wi + c * wr;
    }
}

struct Kernel_Buffers {
  float* re[2];
  float* im[2];
};

Kernel_Buffers Buffers(int64_t points) {
  float* p = Grow(State().kernel, 4 * points);
  return {{p, p + 2 * points}, {p + points, p + 3 * points}};
}

// Batches of up to eight lines through the kernel.
void Direct_Batches(const Kernel_Plan& plan, int64_t n, const Line_Set& lines,
                    const Line_Options& o) {
  Kernel_Buffers k = Buffers(n * Batch);
  for (int64_t b0 = 0; b0 < lines.count; b0 += Batch) {
    const int64_t count = lines.count - b0 < Batch ? lines.count - b0 : Batch;
    Complex* base = lines.base + b0 * lines.lane;
    Gather<Batch>(base, lines.lane, lines.step, count, n, o.scale, o.conj_in, k.re[0], k.im[0]);
    const int c = Run_Kernel<Batch>(plan, k.re, k.im);
    Scatter<Batch>(base, lines.lane, lines.step, count, n, o.conj_out, k.re[c], k.im[c]);
  }
}

// One line at a time, no batching (lengths that do not split).
void Single_Lines(const Kernel_Plan& plan, int64_t n, const Line_Set& lines,
                  const Line_Options& o) {
  Kernel_Buffers k = Buffers(n);
  for (int64_t b = 0; b < lines.count; ++b) {
    Complex* base = lines.base + b * lines.lane;
    Gather<1>(base, 0, lines.step, 1, n, o.scale, o.conj_in, k.re[0], k.im[0]);
    const int c = Run_Kernel<1>(plan, k.re, k.im);
    Scatter<1>(base, 0, lines.step, 1, n, o.conj_out, k.re[c], k.im[c]);
  }
}

// One line of n = n1 n2 points at x[j*step]: the n2 columns x[(j1 n2 + j2)
// step] are transformed over j1, rotated by W_n^(k1 j2) into the split rows
// scratch, the n1 rows transformed over j2, and X(k1 + n1 k2) written back.
void Split_Line(const Split_Plan& sp, const Kernel_Plan& col, const Kernel_Plan& row,
                Complex* x, std::ptrdiff_t step, const Line_Options& o) {
  const int64_t n1 = sp.n1, n2 = sp.n2, n = n1 * n2;
  float* tre = Grow(State().rows, 2 * n);
  float* tim = tre + n;
  Kernel_Buffers k = Buffers((n1 > n2 ? n1 : n2) * Batch);

  for (int64_t j2 = 0; j2 < n2; j2 += Batch) {
    const int64_t count = n2 - j2 < Batch ? n2 - j2 : Batch;
    Gather<Batch>(x + j2 * step, step, n2 * step, count, n1, o.scale, o.conj_in, k.re[0],
                  k.im[0]);
    const int c = Run_Kernel<Batch>(col, k.re, k.im);
    Scatter_Columns(tre + j2, tim + j2, n2, count, n1, sp.tr.data() + j2, sp.ti.data() + j2,
                    k.re[c], k.im[c]);
  }
  for (int64_t k1 = 0; k1 < n1; k1 += Batch) {
    const int64_t count = n1 - k1 < Batch ? n1 - k1 : Batch;
    Gather_Rows(tre + k1 * n2, tim + k1 * n2, n2, count, n2, k.re[0], k.im[0]);
    const int c = Run_Kernel<Batch>(row, k.re, k.im);
    Scatter<Batch>(x + k1 * step, step, n1 * step, count, n2, o.conj_out, k.re[c], k.im[c]);
  }
}

}  // namespace

void Transform_Lines(int64_t n, const Line_Set& lines, const Line_Options& options) {
  if (n < 1 || lines.count < 1) return;
  if (n == 1) {
    const float si = options.conj_in != options.conj_out ? -options.scale : options.scale;
    for (int64_t b = 0; b < lines.count; ++b) {
      Complex& z = lines.base[b * lines.lane];
      z = Complex(z.real() * options.scale, z.imag() * si);
    }
    return;
  }
  const std::shared_ptr<Length_Plan> plan = Plan_For(n);
  const bool split = lines.count == 1 ? n >= Split_Min : n > Direct_Max;
  if (split) {
    const Split_Plan& sp = Split_Of(*plan);
    if (sp.n1 >= Batch) {
      const std::shared_ptr<Length_Plan> p1 = Plan_For(sp.n1), p2 = Plan_For(sp.n2);
      const Kernel_Plan& col = Kernel_Of(*p1);
      const Kernel_Plan& row = Kernel_Of(*p2);
      for (int64_t b = 0; b < lines.count; ++b)
        Split_Line(sp, col, row, lines.base + b * lines.lane, lines.step, options);
      return;
    }
  }
  const Kernel_Plan& kp = Kernel_Of(*plan);
  if (lines.count == 1 || n > Direct_Max)
    Single_Lines(kp, n, lines, options);
  else
    Direct_Batches(kp, n, lines, options);
}

}  // namespace vdl::fft
