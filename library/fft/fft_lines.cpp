#include "vdl/fft/fft_lines.hpp"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vdl::fft {
namespace {

// Eight lanes of a batch; a half of them.
typedef float V __attribute__((vector_size(32)));
typedef float V4 __attribute__((vector_size(16)));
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
  std::vector<float> tr, ti;              // W_n^(k1 j2) at [k1*n2 + j2]
  std::unique_ptr<Kernel_Plan> col, row;  // lengths n1 and n2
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

// The radices of the passes for length n: 4 while it divides, then 2, then
// the odd primes in ascending order.
std::vector<int32_t> Radices(int64_t n) {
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
  return radices;
}

// Work per point of a kernel of length n, in passes of a small radix.
double Pass_Work(int64_t n) {
  double w = 0;
  for (int32_t r : Radices(n)) w += r <= 5 ? 1.0 : r / 4.0;
  return w;
}

std::unique_ptr<Kernel_Plan> Build_Kernel(int64_t n) {
  auto plan = std::make_unique<Kernel_Plan>();
  int64_t nc = n;
  for (int32_t r : Radices(n)) {
    Pass ps;
    ps.radix = r;
    ps.m = nc / r;
    ps.wr.resize(static_cast<std::size_t>(ps.m * (r - 1)));
    ps.wi.resize(ps.wr.size());
    for (int64_t p = 0; p < ps.m; ++p)
      for (int32_t u = 1; u < r; ++u) Root(p * u, nc, ps.wr[p * (r - 1) + u - 1], ps.wi[p * (r - 1) + u - 1]);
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

// The split n = n1 n2 of least work: n2/8 batches of columns of n1 points
// and n1/8 batches of rows of n2 points, each batch costing its passes and
// about two more for its gather and scatter; the squarer one among equals.
// 1 when n has no divisor from 4 to n/4.
int64_t Split_Factor(int64_t n) {
  auto batches = [](int64_t a) { return static_cast<double>((a + Batch - 1) / Batch); };
  int64_t best = 1;
  double best_cost = 0;
  for (int64_t d = 4; d * 4 <= n; ++d) {
    if (n % d != 0) continue;
    const int64_t e = n / d;
    const double cost = batches(e) * d * (Pass_Work(d) + 2) + batches(d) * e * (Pass_Work(e) + 2);
    if (best == 1 || cost < best_cost || (cost == best_cost && std::abs(d - e) < std::abs(best - n / best))) {
      best = d;
      best_cost = cost;
    }
  }
  return best;
}

std::unique_ptr<Split_Plan> Build_Split(int64_t n) {
  auto plan = std::make_unique<Split_Plan>();
  plan->n1 = Split_Factor(n);
  plan->n2 = n / plan->n1;
  if (plan->n1 == 1) return plan;
  // A batch near the end of a row reads up to a batch past it.
  plan->tr.resize(static_cast<std::size_t>(n + Batch));
  plan->ti.resize(static_cast<std::size_t>(n + Batch));
  for (int64_t k1 = 0; k1 < plan->n1; ++k1)
    for (int64_t j2 = 0; j2 < plan->n2; ++j2)
      Root(k1 * j2, n, plan->tr[k1 * plan->n2 + j2], plan->ti[k1 * plan->n2 + j2]);
  return plan;
}

// Tables kept per thread for the most recent lengths.
constexpr std::size_t Cache_Lengths = 24;

// Scratch that only grows, aligned for the widest vectors (the alignment of
// a vector type depends on the instruction set it is compiled for, so
// containers of V cannot be trusted with it).
struct Scratch {
  float* data = nullptr;
  int64_t size = 0;
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { ::operator delete (data, std::align_val_t{64}); }
  float* Grow(int64_t floats) {
    if (size < floats) {
      ::operator delete (data, std::align_val_t{64});
      data = nullptr;
      size = 0;
      data = static_cast<float*>(
          ::operator new (static_cast<std::size_t>(floats) * sizeof(float), std::align_val_t{64}));
      size = floats;
    }
    return data;
  }
};

struct Thread_State {
  std::vector<std::shared_ptr<Length_Plan>> plans;
  Scratch kernel;  // two buffers of re and im, batches or single lines
  Scratch rows;    // the rows of a split line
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

Split_Plan& Split_Of(Length_Plan& p) {
  if (!p.split) p.split = Build_Split(p.n);
  return *p.split;
}

// ---------------------------------------------------------------------------
// Passes. Data are split into re and im arrays of elements T: a float for a
// single line, or a vector of eight floats for a batch of eight lines side
// by side, so that every operation of a batch is a vector operation. A row
// is L = s elements, s the count of sub-transforms already interleaved.

template <class F>
inline void Row(int64_t L, F&& f) {
#pragma GCC ivdep
  for (int64_t k = 0; k < L; ++k) f(k);
}

template <class T>
struct Rows {
  const T* xr;
  const T* xi;
  T* yr;
  T* yi;
};

template <class T, int Fixed>
void Pass_2(const Pass& ps, int64_t row, const Rows<T>& d) {
  const int64_t m = ps.m;
  const int64_t L = Fixed ? Fixed : row;
  for (int64_t p = 0; p < m; ++p) {
    const T *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const T *a1r = d.xr + L * (p + m), *a1i = d.xi + L * (p + m);
    T *y0r = d.yr + L * 2 * p, *y0i = d.yi + L * 2 * p;
    T *y1r = y0r + L, *y1i = y0i + L;
    if (p == 0) {
      Row(L, [&](int64_t k) {
        const auto ar = a0r[k], ai = a0i[k], br = a1r[k], bi = a1i[k];
        y0r[k] = ar + br;
        y0i[k] = ai + bi;
        y1r[k] = ar - br;
        y1i[k] = ai - bi;
      });
    } else {
      const float wr = ps.wr[p], wi = ps.wi[p];
      Row(L, [&](int64_t k) {
        const auto ar = a0r[k], ai = a0i[k], br = a1r[k], bi = a1i[k];
        y0r[k] = ar + br;
        y0i[k] = ai + bi;
        const auto cr = ar - br, ci = ai - bi;
        y1r[k] = cr * wr - ci * wi;
        y1i[k] = cr * wi + ci * wr;
      });
    }
  }
}

template <class T, int Fixed>
void Pass_3(const Pass& ps, int64_t row, const Rows<T>& d) {
  const int64_t m = ps.m;
  const int64_t L = Fixed ? Fixed : row;
  constexpr float h = 0.86602540378443865f;
  for (int64_t p = 0; p < m; ++p) {
    const T *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const T *a1r = a0r + L * m, *a1i = a0i + L * m;
    const T *a2r = a1r + L * m, *a2i = a1i + L * m;
    T *y0r = d.yr + L * 3 * p, *y0i = d.yi + L * 3 * p;
    T *y1r = y0r + L, *y1i = y0i + L, *y2r = y1r + L, *y2i = y1i + L;
    const float w1r = p ? ps.wr[2 * p] : 1.0f, w1i = p ? ps.wi[2 * p] : 0.0f;
    const float w2r = p ? ps.wr[2 * p + 1] : 1.0f, w2i = p ? ps.wi[2 * p + 1] : 0.0f;
    auto body = [&](int64_t k, auto twiddled) {
      const auto sr = a1r[k] + a2r[k], si = a1i[k] + a2i[k];
      const auto dr = a1r[k] - a2r[k], di = a1i[k] - a2i[k];
      const auto tr = a0r[k] - 0.5f * sr, ti = a0i[k] - 0.5f * si;
      y0r[k] = a0r[k] + sr;
      y0i[k] = a0i[k] + si;
      const auto c1r = tr + h * di, c1i = ti - h * dr;
      const auto c2r = tr - h * di, c2i = ti + h * dr;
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
      Row(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

template <class T, int Fixed>
void Pass_4(const Pass& ps, int64_t row, const Rows<T>& d) {
  const int64_t m = ps.m;
  const int64_t L = Fixed ? Fixed : row;
  for (int64_t p = 0; p < m; ++p) {
    const T *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const T *a1r = a0r + L * m, *a1i = a0i + L * m;
    const T *a2r = a1r + L * m, *a2i = a1i + L * m;
    const T *a3r = a2r + L * m, *a3i = a2i + L * m;
    T *y0r = d.yr + L * 4 * p, *y0i = d.yi + L * 4 * p;
    T *y1r = y0r + L, *y1i = y0i + L, *y2r = y1r + L, *y2i = y1i + L;
    T *y3r = y2r + L, *y3i = y2i + L;
    const float* w = ps.wr.data() + 3 * p;
    const float* v = ps.wi.data() + 3 * p;
    const float w1r = w[0], w1i = v[0], w2r = w[1], w2i = v[1], w3r = w[2], w3i = v[2];
    auto body = [&](int64_t k, auto twiddled) {
      const auto t0r = a0r[k] + a2r[k], t0i = a0i[k] + a2i[k];
      const auto t1r = a0r[k] - a2r[k], t1i = a0i[k] - a2i[k];
      const auto t2r = a1r[k] + a3r[k], t2i = a1i[k] + a3i[k];
      const auto t3r = a1r[k] - a3r[k], t3i = a1i[k] - a3i[k];
      y0r[k] = t0r + t2r;
      y0i[k] = t0i + t2i;
      const auto c2r = t0r - t2r, c2i = t0i - t2i;
      const auto c1r = t1r + t3i, c1i = t1i - t3r;
      const auto c3r = t1r - t3i, c3i = t1i + t3r;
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
      Row(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

template <class T, int Fixed>
void Pass_5(const Pass& ps, int64_t row, const Rows<T>& d) {
  const int64_t m = ps.m;
  const int64_t L = Fixed ? Fixed : row;
  constexpr float c1 = 0.30901699437494742f, s1 = 0.95105651629515357f;
  constexpr float c2 = -0.80901699437494742f, s2 = 0.58778525229247313f;
  for (int64_t p = 0; p < m; ++p) {
    const T *a0r = d.xr + L * p, *a0i = d.xi + L * p;
    const T *a1r = a0r + L * m, *a1i = a0i + L * m;
    const T *a2r = a1r + L * m, *a2i = a1i + L * m;
    const T *a3r = a2r + L * m, *a3i = a2i + L * m;
    const T *a4r = a3r + L * m, *a4i = a3i + L * m;
    T* yr[5];
    T* yi[5];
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
    T *y0r = yr[0], *y0i = yi[0], *y1r = yr[1], *y1i = yi[1], *y2r = yr[2], *y2i = yi[2];
    T *y3r = yr[3], *y3i = yi[3], *y4r = yr[4], *y4i = yi[4];
    auto body = [&](int64_t k, auto twiddled) {
      const auto p1r = a1r[k] + a4r[k], p1i = a1i[k] + a4i[k];
      const auto m1r = a1r[k] - a4r[k], m1i = a1i[k] - a4i[k];
      const auto p2r = a2r[k] + a3r[k], p2i = a2i[k] + a3i[k];
      const auto m2r = a2r[k] - a3r[k], m2i = a2i[k] - a3i[k];
      const auto x0r = a0r[k], x0i = a0i[k];
      y0r[k] = x0r + p1r + p2r;
      y0i[k] = x0i + p1i + p2i;
      const auto r1r = x0r + c1 * p1r + c2 * p2r, r1i = x0i + c1 * p1i + c2 * p2i;
      const auto q1r = s1 * m1r + s2 * m2r, q1i = s1 * m1i + s2 * m2i;
      const auto r2r = x0r + c2 * p1r + c1 * p2r, r2i = x0i + c2 * p1i + c1 * p2i;
      const auto q2r = s2 * m1r - s1 * m2r, q2i = s2 * m1i - s1 * m2i;
      const auto o1r = r1r + q1i, o1i = r1i - q1r, o4r = r1r - q1i, o4i = r1i + q1r;
      const auto o2r = r2r + q2i, o2i = r2i - q2r, o3r = r2r - q2i, o3i = r2i + q2r;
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
      Row(L, [&](int64_t k) { body(k, std::false_type{}); });
    else
      Row(L, [&](int64_t k) { body(k, std::true_type{}); });
  }
}

// Any odd radix: the direct transform by sums and differences of the
// symmetric pairs, the output rows serving as accumulators.
template <class T, int Fixed>
void Pass_Odd(const Pass& ps, int64_t row, const Rows<T>& d) {
  const int64_t m = ps.m;
  const int64_t L = Fixed ? Fixed : row;
  const int32_t r = ps.radix, h = (r - 1) / 2;
  for (int64_t p = 0; p < m; ++p) {
    auto ar = [&](int32_t t) { return d.xr + L * (p + t * m); };
    auto ai = [&](int32_t t) { return d.xi + L * (p + t * m); };
    auto yr = [&](int32_t u) { return d.yr + L * (r * p + u); };
    auto yi = [&](int32_t u) { return d.yi + L * (r * p + u); };
    {
      T *y0r = yr(0), *y0i = yi(0);
      const T *x0r = ar(0), *x0i = ai(0);
      Row(L, [&](int64_t k) {
        y0r[k] = x0r[k];
        y0i[k] = x0i[k];
      });
      for (int32_t t = 1; t < r; ++t) {
        const T *xr = ar(t), *xi = ai(t);
        Row(L, [&](int64_t k) {
          y0r[k] += xr[k];
          y0i[k] += xi[k];
        });
      }
    }
    for (int32_t u = 1; u <= h; ++u) {
      T *Rr = yr(u), *Ri = yi(u), *Sr = yr(r - u), *Si = yi(r - u);
      const T *x0r = ar(0), *x0i = ai(0);
      Row(L, [&](int64_t k) {
        Rr[k] = x0r[k];
        Ri[k] = x0i[k];
        Sr[k] = T{};
        Si[k] = T{};
      });
      for (int32_t t = 1; t <= h; ++t) {
        const int32_t e = static_cast<int32_t>((int64_t{t} * u) % r);
        const float c = ps.cr[e], s = ps.ci[e];
        const T *ur = ar(t), *ui = ai(t), *vr = ar(r - t), *vi = ai(r - t);
        Row(L, [&](int64_t k) {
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
      Row(L, [&](int64_t k) {
        const auto o1r = Rr[k] + Si[k], o1i = Ri[k] - Sr[k];
        const auto o2r = Rr[k] - Si[k], o2i = Ri[k] + Sr[k];
        Rr[k] = o1r * wr1 - o1i * wi1;
        Ri[k] = o1r * wi1 + o1i * wr1;
        Sr[k] = o2r * wr2 - o2i * wi2;
        Si[k] = o2r * wi2 + o2i * wr2;
      });
    }
  }
}

// Runs every pass, alternating between the two buffers; returns the index
// (0 or 1) of the buffer that holds the result. A point is W elements.
template <class T, int W>
int Run_Passes(const Kernel_Plan& plan, T* re[2], T* im[2]) {
  constexpr int64_t width = W;
  int cur = 0;
  int64_t L = width;
  for (const Pass& ps : plan.passes) {
    const Rows<T> d{re[cur], im[cur], re[1 - cur], im[1 - cur]};
    // The first pass has rows of one point: its row length is made a
    // constant, so that the loop over the rows is the only loop.
    if (L == width) {
      switch (ps.radix) {
        case 2: Pass_2<T, W>(ps, L, d); break;
        case 3: Pass_3<T, W>(ps, L, d); break;
        case 4: Pass_4<T, W>(ps, L, d); break;
        case 5: Pass_5<T, W>(ps, L, d); break;
        default: Pass_Odd<T, W>(ps, L, d); break;
      }
    } else {
      switch (ps.radix) {
        case 2: Pass_2<T, 0>(ps, L, d); break;
        case 3: Pass_3<T, 0>(ps, L, d); break;
        case 4: Pass_4<T, 0>(ps, L, d); break;
        case 5: Pass_5<T, 0>(ps, L, d); break;
        default: Pass_Odd<T, 0>(ps, L, d); break;
      }
    }
    L *= ps.radix;
    cur = 1 - cur;
  }
  return cur;
}

int Run_Kernel(const Kernel_Plan& plan, float* re[2], float* im[2]) {
  return Run_Passes<float, 1>(plan, re, im);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX2, a batch is one 256-bit vector; the same
// operations in the same order, so the results do not depend on the path.
__attribute__((target("avx2"), flatten)) int Run_Batch_Wide(const Kernel_Plan& plan, V* re[2], V* im[2]) {
  return Run_Passes<V, 1>(plan, re, im);
}

bool Has_Wide() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}
#endif

std::atomic<bool> Wide_Allowed{true};

// Otherwise a batch is two 128-bit halves, which keeps the butterflies
// within the sixteen SSE registers.
int Run_Kernel(const Kernel_Plan& plan, V* re[2], V* im[2]) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (Wide_Allowed.load(std::memory_order_relaxed) && Has_Wide()) return Run_Batch_Wide(plan, re, im);
#endif
  V4* r[2] = {reinterpret_cast<V4*>(re[0]), reinterpret_cast<V4*>(re[1])};
  V4* i[2] = {reinterpret_cast<V4*>(im[0]), reinterpret_cast<V4*>(im[1])};
  return Run_Passes<V4, 2>(plan, r, i);
}

// ---------------------------------------------------------------------------
// Gathers and scatters between the caller's lines and the batch layout
// (point j of line b is lane b of element j). Lanes past `count` are zero.

// Unaligned moves between floats and lane vectors (by reference: a vector
// of this width is passed differently by value with and without AVX).
void Load(V& v, const float* p) { std::memcpy(&v, p, sizeof v); }
void Store(float* p, const V& v) { std::memcpy(p, &v, sizeof v); }

void Load4(V4& v, const float* p) { std::memcpy(&v, p, sizeof v); }
void Store4(float* p, const V4& v) { std::memcpy(p, &v, sizeof v); }

// Transpose of an 8x8 tile of floats (rows src_stride apart) into dst (rows
// dst_stride apart), by four 4x4 transposes of 128-bit vectors.
void Transpose_8(const float* src, std::ptrdiff_t src_stride, float* dst, std::ptrdiff_t dst_stride) {
  for (int bi = 0; bi < 2; ++bi)
    for (int bj = 0; bj < 2; ++bj) {
      V4 r0, r1, r2, r3;
      const float* a = src + 4 * bi * src_stride + 4 * bj;
      Load4(r0, a);
      Load4(r1, a + src_stride);
      Load4(r2, a + 2 * src_stride);
      Load4(r3, a + 3 * src_stride);
      const V4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
      const V4 t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
      const V4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
      const V4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
      float* d = dst + 4 * bj * dst_stride + 4 * bi;
      Store4(d, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
      Store4(d + dst_stride, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
      Store4(d + 2 * dst_stride, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
      Store4(d + 3 * dst_stride, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
    }
}

// Splits 4 complex values into their re and im parts.
void Deinterleave_4(const float* c, float* re, float* im, float sr, float si) {
  V4 a, b;
  Load4(a, c);
  Load4(b, c + 4);
  Store4(re, __builtin_shufflevector(a, b, 0, 2, 4, 6) * sr);
  Store4(im, __builtin_shufflevector(a, b, 1, 3, 5, 7) * si);
}

void Interleave_4(const float* re, const float* im, float si, float* c) {
  V4 r, i;
  Load4(r, re);
  Load4(i, im);
  i = i * si;
  Store4(c, __builtin_shufflevector(r, i, 0, 4, 1, 5));
  Store4(c + 4, __builtin_shufflevector(r, i, 2, 6, 3, 7));
}

// Eight neighbouring points (lane stride 1) are split into re and im by
// 128-bit shuffles; eight contiguous lines by 8x8 tiles and transposes;
// other lanes are read one by one, line after line.
void Gather(const Complex* base, std::ptrdiff_t lane, std::ptrdiff_t step, int64_t count, int64_t n,
            float scale, bool conj, V* xr, V* xi) {
  const float si = conj ? -scale : scale;
  float* fr = reinterpret_cast<float*>(xr);
  float* fi = reinterpret_cast<float*>(xi);
  if (count == Batch && lane == 1) {
    for (int64_t j = 0; j < n; ++j) {
      const float* row = reinterpret_cast<const float*>(base + j * step);
      for (int h = 0; h < 2; ++h) {
        V4 a, b;
        Load4(a, row + 8 * h);
        Load4(b, row + 8 * h + 4);
        Store4(fr + j * Batch + 4 * h, __builtin_shufflevector(a, b, 0, 2, 4, 6) * scale);
        Store4(fi + j * Batch + 4 * h, __builtin_shufflevector(a, b, 1, 3, 5, 7) * si);
      }
    }
    return;
  }
  int64_t done = 0;
  if (count == Batch && step == 1) {
    alignas(32) float tr[Batch * Batch], ti[Batch * Batch];
    for (; done + Batch <= n; done += Batch) {
      for (int b = 0; b < Batch; ++b) {
        const float* c = reinterpret_cast<const float*>(base + b * lane + done);
        Deinterleave_4(c, tr + b * Batch, ti + b * Batch, scale, si);
        Deinterleave_4(c + 8, tr + b * Batch + 4, ti + b * Batch + 4, scale, si);
      }
      Transpose_8(tr, Batch, fr + done * Batch, Batch);
      Transpose_8(ti, Batch, fi + done * Batch, Batch);
    }
  }
  for (int b = 0; b < Batch; ++b) {
    if (b < count) {
      const Complex* line = base + b * lane;
      for (int64_t j = done; j < n; ++j) {
        const Complex v = line[j * step];
        fr[j * Batch + b] = v.real() * scale;
        fi[j * Batch + b] = v.imag() * si;
      }
    } else {
      for (int64_t j = done; j < n; ++j) fr[j * Batch + b] = fi[j * Batch + b] = 0.0f;
    }
  }
}

void Scatter(Complex* base, std::ptrdiff_t lane, std::ptrdiff_t step, int64_t count, int64_t n, bool conj,
             const V* yr, const V* yi) {
  const float si = conj ? -1.0f : 1.0f;
  const float* fr = reinterpret_cast<const float*>(yr);
  const float* fi = reinterpret_cast<const float*>(yi);
  if (count == Batch && lane == 1) {
    for (int64_t j = 0; j < n; ++j) {
      float* row = reinterpret_cast<float*>(base + j * step);
      for (int h = 0; h < 2; ++h) {
        V4 r, i;
        Load4(r, fr + j * Batch + 4 * h);
        Load4(i, fi + j * Batch + 4 * h);
        i = i * si;
        Store4(row + 8 * h, __builtin_shufflevector(r, i, 0, 4, 1, 5));
        Store4(row + 8 * h + 4, __builtin_shufflevector(r, i, 2, 6, 3, 7));
      }
    }
    return;
  }
  int64_t done = 0;
  if (count == Batch && step == 1) {
    alignas(32) float tr[Batch * Batch], ti[Batch * Batch];
    for (; done + Batch <= n; done += Batch) {
      Transpose_8(fr + done * Batch, Batch, tr, Batch);
      Transpose_8(fi + done * Batch, Batch, ti, Batch);
      for (int b = 0; b < Batch; ++b) {
        float* c = reinterpret_cast<float*>(base + b * lane + done);
        Interleave_4(tr + b * Batch, ti + b * Batch, si, c);
        Interleave_4(tr + b * Batch + 4, ti + b * Batch + 4, si, c + 8);
      }
    }
  }
  for (int b = 0; b < count; ++b) {
    Complex* line = base + b * lane;
    for (int64_t j = done; j < n; ++j) line[j * step] = Complex(fr[j * Batch + b], fi[j * Batch + b] * si);
  }
}

void Gather_One(const Complex* base, std::ptrdiff_t step, int64_t n, float scale, bool conj, float* xr,
                float* xi) {
  const float si = conj ? -scale : scale;
  for (int64_t j = 0; j < n; ++j) {
    xr[j] = base[j * step].real() * scale;
    xi[j] = base[j * step].imag() * si;
  }
}

void Scatter_One(Complex* base, std::ptrdiff_t step, int64_t n, bool conj, const float* yr, const float* yi) {
  const float si = conj ? -1.0f : 1.0f;
  for (int64_t j = 0; j < n; ++j) base[j * step] = Complex(yr[j], yi[j] * si);
}

template <class T>
struct Kernel_Buffers {
  T* re[2];
  T* im[2];
};

template <class T>
Kernel_Buffers<T> Buffers(int64_t points) {
  T* p = reinterpret_cast<T*>(State().kernel.Grow(4 * points * (sizeof(T) / sizeof(float))));
  return {{p, p + 2 * points}, {p + points, p + 3 * points}};
}

// Batches of up to eight lines through the kernel.
void Direct_Batches(const Kernel_Plan& plan, int64_t n, const Line_Set& lines, const Line_Options& o) {
  Kernel_Buffers<V> k = Buffers<V>(n);
  for (int64_t b0 = 0; b0 < lines.count; b0 += Batch) {
    const int64_t count = lines.count - b0 < Batch ? lines.count - b0 : Batch;
    Complex* base = lines.base + b0 * lines.lane;
    Gather(base, lines.lane, lines.step, count, n, o.scale, o.conj_in, k.re[0], k.im[0]);
    const int c = Run_Kernel(plan, k.re, k.im);
    Scatter(base, lines.lane, lines.step, count, n, o.conj_out, k.re[c], k.im[c]);
  }
}

// One line at a time, no batching (lengths that do not split).
void Single_Lines(const Kernel_Plan& plan, int64_t n, const Line_Set& lines, const Line_Options& o) {
  Kernel_Buffers<float> k = Buffers<float>(n);
  for (int64_t b = 0; b < lines.count; ++b) {
    Complex* base = lines.base + b * lines.lane;
    Gather_One(base, lines.step, n, o.scale, o.conj_in, k.re[0], k.im[0]);
    const int c = Run_Kernel(plan, k.re, k.im);
    Scatter_One(base, lines.step, n, o.conj_out, k.re[c], k.im[c]);
  }
}

// One line of n = n1 n2 points at x[j*step]. The n2 columns x[(j1 n2 + j2)
// step] are transformed over j1 in batches of eight neighbouring columns and
// rotated by W_n^(k1 j2); the result goes to the rows scratch already in the
// batch layout of the rows (eight rows k1 side by side, block K = k1/8 of
// n2 elements), so that the row transforms over j2 run on the scratch in
// place and write X(k1 + n1 k2) back to x.
void Split_Line(const Split_Plan& sp, const Kernel_Plan& col, const Kernel_Plan& row, Complex* x,
                std::ptrdiff_t step, const Line_Options& o) {
  const int64_t n1 = sp.n1, n2 = sp.n2;
  const int64_t blocks = (n1 + Batch - 1) / Batch;
  V* tre = reinterpret_cast<V*>(State().rows.Grow(2 * blocks * n2 * Batch));
  V* tim = tre + blocks * n2;
  Kernel_Buffers<V> k = Buffers<V>(n1 > n2 ? n1 : n2);
  if (n1 % Batch != 0)
    for (int64_t e = (blocks - 1) * n2; e < blocks * n2; ++e) tre[e] = tim[e] = V{};

  float* fre = reinterpret_cast<float*>(tre);
  float* fim = reinterpret_cast<float*>(tim);
  for (int64_t j2 = 0; j2 < n2; j2 += Batch) {
    const int64_t count = n2 - j2 < Batch ? n2 - j2 : Batch;
    Gather(x + j2 * step, step, n2 * step, count, n1, o.scale, o.conj_in, k.re[0], k.im[0]);
    const int c = Run_Kernel(col, k.re, k.im);
    const V* yr = k.re[c];
    const V* yi = k.im[c];
    // Rotated, eight points k1 at a time, into tiles that are transposed
    // into the rows' layout.
    alignas(32) float zr[Batch * Batch], zi[Batch * Batch];
    for (int64_t k0 = 0; k0 < n1; k0 += Batch) {
      const int64_t rows = n1 - k0 < Batch ? n1 - k0 : Batch;
      for (int64_t t = 0; t < rows; ++t) {
        const int64_t k1 = k0 + t;
        V wr, wi;
        Load(wr, sp.tr.data() + k1 * n2 + j2);
        Load(wi, sp.ti.data() + k1 * n2 + j2);
        const V vr = yr[k1] * wr - yi[k1] * wi, vi = yr[k1] * wi + yi[k1] * wr;
        Store(zr + t * Batch, vr);
        Store(zi + t * Batch, vi);
      }
      float* dr = fre + ((k0 / Batch) * n2 + j2) * Batch;
      float* di = fim + ((k0 / Batch) * n2 + j2) * Batch;
      if (rows == Batch && count == Batch) {
        Transpose_8(zr, Batch, dr, Batch);
        Transpose_8(zi, Batch, di, Batch);
      } else {
        for (int64_t t = 0; t < rows; ++t)
          for (int b = 0; b < count; ++b) {
            dr[b * Batch + t] = zr[t * Batch + b];
            di[b * Batch + t] = zi[t * Batch + b];
          }
      }
    }
  }
  for (int64_t K = 0; K < blocks; ++K) {
    const int64_t count = n1 - K * Batch < Batch ? n1 - K * Batch : Batch;
    V* re[2] = {tre + K * n2, k.re[1]};
    V* im[2] = {tim + K * n2, k.im[1]};
    const int c = Run_Kernel(row, re, im);
    Scatter(x + K * Batch * step, step, n1 * step, count, n2, o.conj_out, re[c], im[c]);
  }
}

}  // namespace

bool Allow_Wide_Vectors(bool allowed) { return Wide_Allowed.exchange(allowed); }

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
    Split_Plan& sp = Split_Of(*plan);
    if (sp.n1 > 1) {
      if (!sp.col) sp.col = Build_Kernel(sp.n1);
      if (!sp.row) sp.row = Build_Kernel(sp.n2);
      for (int64_t b = 0; b < lines.count; ++b)
        Split_Line(sp, *sp.col, *sp.row, lines.base + b * lines.lane, lines.step, options);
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
