// The constant-wavelength profile at one point with its derivatives and
// the point's contribution to the normal equations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/exp_sp.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::profile_cw {

namespace {

namespace ps = qd::peak_shapes;

// The derivative by the value of a pattern slot, times the multiplier by
// which its parameter moves the value.
void Add_Slot(int32_t slot, int32_t p, float value) {
  const int32_t j = Pattern_Param_No(slot, p);
  if (j == 0) return;
  const float f = Derivative_Factor(Pattern_Code(slot, p)) * value;
  // A point on a thread has rows for the refined parameters only.
  if (!detail::Point_On_Thread)
    Arr.DERIV(j) += f;
  else if (j >= 1 && j <= Npar())
    detail::Point_On_Thread->deriv[j - 1] += f;
}

// The last background point of pattern ip, with the end point the
// background appends after its last given point (the last height carried
// to the end of the range) when that lies within the range.
int32_t Last_Background_Point(int32_t ip, bool& appended) {
  const Pattern_Params& pat = Pattern(ip);
  const int32_t nb = std::min(Pcr_Pat(ip).NBCKGD, Max_Bck_Points - 1);
  appended = pat.Bck_Pos[static_cast<std::size_t>(nb - 1)] <= pat.Thmax;
  return appended ? nb + 1 : nb;
}

}  // namespace

int32_t detail::Step_Background_Cursor(int32_t i, int32_t ip, float x_i) {
  Pattern_Cycle_State& st = Cycle_Pattern(ip);
  const Pattern_Params& pat = Pattern(ip);
  bool appended = false;
  const int32_t last = Last_Background_Point(ip, appended);
  if (i < st.LAST_BKG_POINT) st.LAST_BKG_SEG = 1;
  int32_t s = std::clamp(st.LAST_BKG_SEG, 1, last - 1);
  if (x_i > pat.Bck_Pos[static_cast<std::size_t>(s)] && s + 1 < last) {
    ++s;
    st.LAST_BKG_SEG = s;
  }
  st.LAST_BKG_POINT = i;
  return s;
}

namespace {

// Derivatives of the background at point i of a pattern whose background
// is refined.
void Background_Derivatives(int32_t i, int32_t ip, float x_i) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  if (Bkg_Interp(ip)) {
    // Segments of the background points and the appended end point.
    bool appended = false;
    const int32_t last = Last_Background_Point(ip, appended);
    const int32_t s = detail::Point_On_Thread ? detail::Point_On_Thread->bkg_segment
                                              : detail::Step_Background_Cursor(i, ip, x_i);
    auto pos = [&](int32_t k) { return pat.Bck_Pos[static_cast<std::size_t>(k - 1)]; };
    const float span = pos(s + 1) - pos(s);
    // Flat before the first and after the last point, as the value is.
    float t = std::fabs(span) > 1.0e-4f ? (x_i - pos(s)) / span : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if (appended && s + 1 == last) {
      Add_Slot(Pat_Bck_Base + s, ip, 1.0f);
    } else {
      Add_Slot(Pat_Bck_Base + s, ip, 1.0f - t);
      Add_Slot(Pat_Bck1 + s, ip, t);
    }
    return;
  }
  const float u = Arr.TXV(i, ip);
  Add_Slot(Pat_Bck1, ip, 1.0f);
  if (pc.NBCKGD == 4 && pc.Nba_Sign == -1) {
    const float q = pc.IXUNIT == 1 ? 180.0f / pat.Thmax : 1.0f;
    for (int32_t n = 1; n <= 17; ++n)
      Add_Slot(Pat_Bck1 + n, ip, vdl::numerics::Cosd_sp(q * static_cast<float>(n) * u));
  } else if (pc.NBCKGD == 5 && pc.Nba_Sign == -1) {
    const float tau = std::clamp(2.0f * (u - (pat.Thmin + pat.Thmax) * 0.5f) / (pat.Thmax - pat.Thmin), -1.0f,
                                 1.0f);
    const float phi = std::acos(tau);
    for (int32_t n = 1; n <= 23; ++n) Add_Slot(Pat_Bck1 + n, ip, std::cos(static_cast<float>(n) * phi));
  } else {
    const float v = Background_Power_Base(ip, u);
    float vn = 1.0f;
    for (int32_t n = 1; n <= Max_Background_Power; ++n) {
      vn *= v;
      Add_Slot(Pat_Bck1 + n, ip, vn);
    }
    Add_Slot(23, ip, 1.0f / u);
    Add_Slot(24, ip, 1.0f / (u * u));
    Add_Slot(25, ip, 1.0f / (u * u * u));
    if (pc.NBCKGD == 1 && pc.Nba_Sign == -1) {
      const float q = Debye_Q(ip, u);
      for (int32_t n = 1; n <= 6; ++n) {
        const float qr = q * Pattern_Value(31 + n, ip);
        Add_Slot(25 + n, ip, qr != 0.0f ? std::sin(qr) / qr : 1.0f);
      }
      for (int32_t n = 1; n <= 6; ++n) {
        const float r = Pattern_Value(31 + n, ip);
        const float qr = q * r;
        if (qr != 0.0f) {
          Add_Slot(31 + n, ip, Pattern_Value(25 + n, ip) * (std::cos(qr) * qr - std::sin(qr)) / qr / r);
        }
      }
    }
  }
}

// Derivatives of a background read from a file: its scale, offset, stretch
// and shift (the stretch and the shift move the abscissa at which the
// scaled profile is read).
void File_Background_Derivatives(int32_t i, int32_t ip, float x_i) {
  const float a = Pattern_Value(Pat_Bck_A, ip);
  const float b_i = ps::Get_Background_Point(i, ip);
  Add_Slot(Pat_Bck_A, ip, a != 0.0f ? (b_i - Pattern_Value(Pat_Bck_B, ip)) / a : 0.0f);
  Add_Slot(Pat_Bck_B, ip, 1.0f);
  const float slope = ps::Background_Point_Slope(i, ip);
  Add_Slot(Pat_Bck_C, ip, x_i * slope);
  Add_Slot(Pat_Bck_D, ip, slope);
}

// A row of zeros that grows keeping what it holds, mapped fresh from the
// system: a room far larger than a pass fills touches only the pages the
// pass writes.
template <typename T>
struct Zero_Room {
  Zero_Room() = default;
  ~Zero_Room() { Release(); }
  Zero_Room(const Zero_Room&) = delete;
  Zero_Room& operator=(const Zero_Room&) = delete;
  // At least n elements, the new ones zeros.
  void resize(std::size_t n) {
    if (n <= count) return;
    T* const grown = static_cast<T*>(Map_Zeros(n * sizeof(T)));
    if (count > 0) std::copy(data_, data_ + count, grown);
    Release();
    data_ = grown;
    count = n;
  }
  std::size_t size() const { return count; }
  T* data() { return data_; }
  T* begin() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  void Release() noexcept {
    if (data_ != nullptr) Unmap_Zeros(data_, count * sizeof(T));
    data_ = nullptr;
    count = 0;
  }
  T* data_ = nullptr;
  std::size_t count = 0;
};

// The points' terms of the normal equations kept during a pattern pass and
// added in point order by Flush_Deferred: the sums of every element are
// formed in the same order as point by point, while the columns of RJAC
// are shared out over the threads. A term is the product of two float
// terms formed in double and summed in double, as RJAC and VX are.
struct Deferred_Terms {
  bool on = false;
  int32_t npar = 0, n = 0;
  // Point t: DERIV at d[t npar ..], its weighted terms at e[t npar ..], its
  // residual at r[t], and whether all of them are finite.
  Zero_Room<float> d, e, r;
  Zero_Room<uint8_t> finite;
  Zero_Room<uint8_t> used;  // point t reached the normal equations
  bool discard = false;     // a point computed again for its state only adds nothing
};
Deferred_Terms Deferred;

// The normal sums are formed in tiles of Tile_Columns columns by
// Tile_Rows rows of the upper triangle of RJAC: a tile's sums stay in hand
// while the points go by in order, so every element takes its terms in
// point order as one point at a time would add them. The rows of d and e
// carry Tile_Pad more floats at their end, read and never used.
constexpr int32_t Tile_Columns = 4;
constexpr int32_t Tile_Rows = 8;
constexpr int32_t Tile_Size = Tile_Columns * Tile_Rows;
constexpr std::size_t Tile_Pad = Tile_Rows;

// Adds points [q0, q1) to the tile of columns l0.. (0-based) and rows
// j0..: sums[c * Tile_Rows + r] is the element (j0 + r, l0 + c). Points
// whose terms are all finite add every product (a zero term adds a signed
// zero to a sum that is never -0); the others add their nonzero terms only.
void Add_Tile(const Deferred_Terms& t, int32_t q0, int32_t q1, std::size_t l0, std::size_t j0, double* sums) {
  const std::size_t un = static_cast<std::size_t>(t.npar);
  double acc[Tile_Columns][Tile_Rows];  // in registers
  for (int32_t c = 0; c < Tile_Columns; ++c)
    for (int32_t r = 0; r < Tile_Rows; ++r) acc[c][r] = sums[c * Tile_Rows + r];
  for (int32_t q = q0; q < q1; ++q) {
    const std::size_t uq = static_cast<std::size_t>(q);
    if (t.used[uq] == 0) continue;
    const float* d = &t.d[uq * un + l0];
    const float* e = &t.e[uq * un + j0];
    if (t.finite[uq] != 0) {
      double ev[Tile_Rows];
      for (int32_t r = 0; r < Tile_Rows; ++r) ev[r] = e[r];
      for (int32_t c = 0; c < Tile_Columns; ++c) {
        const double dc = d[c];
        for (int32_t r = 0; r < Tile_Rows; ++r) acc[c][r] += dc * ev[r];
      }
      continue;
    }
    for (int32_t c = 0; c < Tile_Columns; ++c)
      for (int32_t r = 0; r < Tile_Rows; ++r)
        if (e[r] != 0.0f) acc[c][r] += static_cast<double>(d[c]) * e[r];
  }
  for (int32_t c = 0; c < Tile_Columns; ++c)
    for (int32_t r = 0; r < Tile_Rows; ++r) sums[c * Tile_Rows + r] = acc[c][r];
}

// The entries l0.. of VX (0-based) with the terms of points [q0, q1).
void Add_Vector(const Deferred_Terms& t, int32_t q0, int32_t q1, std::size_t l0, double* sums) {
  const std::size_t un = static_cast<std::size_t>(t.npar);
  double acc[Tile_Columns];
  for (int32_t c = 0; c < Tile_Columns; ++c) acc[c] = sums[c];
  for (int32_t q = q0; q < q1; ++q) {
    const std::size_t uq = static_cast<std::size_t>(q);
    if (t.used[uq] == 0) continue;
    const float* e = &t.e[uq * un + l0];
    const double r = t.r[uq];
    if (t.finite[uq] != 0) {
      for (int32_t c = 0; c < Tile_Columns; ++c) acc[c] += r * e[c];
    } else {
      for (int32_t c = 0; c < Tile_Columns; ++c)
        if (e[c] != 0.0f) acc[c] += r * e[c];
    }
  }
  for (int32_t c = 0; c < Tile_Columns; ++c) sums[c] = acc[c];
}

// A tile of the triangle: its first column and row (0-based).
struct Tile_At {
  std::size_t l0, j0;
};

// VX, RJAC and the leading dimension of RJAC.
struct Normal_Arrays {
  double* vx;
  double* rjac;
  std::size_t ld;
};
Normal_Arrays Normal_Equations() {
  return {&Arr.VX(1), &Arr.RJAC(1, 1), static_cast<std::size_t>(Arr.RJAC.Extent[0])};
}

// The terms added column by column: a chunk of columns takes every point
// in turn (for many parameters, whose rows the tiles would read once for
// every tile).
void Flush_By_Columns(const Deferred_Terms& t, const Normal_Arrays& ne) {
  const int32_t npar = t.npar, n = t.n;
  const std::size_t un = static_cast<std::size_t>(npar);
  // About 32 chunks of columns, of at least 32 elements of the triangle.
  const int64_t triangle = static_cast<int64_t>(npar) * (npar + 1) / 2;
  const std::vector<int32_t> starts = vdl::threads::Triangle_Column_Starts(
      npar, std::max<int64_t>(32, triangle / 32));
  vdl::threads::For_Chunks(static_cast<int32_t>(starts.size()) - 1, [&](int32_t c) {
    const int32_t l0 = starts[static_cast<std::size_t>(c)], l1 = starts[static_cast<std::size_t>(c) + 1];
    // The chunk's entries of VX summed apart from their neighbours, which
    // other threads sum.
    thread_local std::vector<double> own;
    own.assign(ne.vx + (l0 - 1), ne.vx + (l1 - 1));
    double* const vxc = own.data() - (l0 - 1);
    for (int32_t q = 0; q < n; ++q) {
      if (t.used[static_cast<std::size_t>(q)] == 0) continue;
      const float* d = &t.d[static_cast<std::size_t>(q) * un];
      const float* e = &t.e[static_cast<std::size_t>(q) * un];
      const double r = t.r[static_cast<std::size_t>(q)];
      if (t.finite[static_cast<std::size_t>(q)] != 0) {
        // Finite terms: a zero term adds a signed zero to a sum that is
        // never -0, so the sums are the same without the tests.
        for (int32_t l = l0; l < l1; ++l) {
          const std::size_t ul = static_cast<std::size_t>(l - 1);
          vxc[ul] += r * e[ul];
          const double dl = d[ul];
          if (dl == 0.0) continue;
          double* col = ne.rjac + ne.ld * ul;
          for (std::size_t j = 0; j <= ul; ++j) col[j] += dl * e[j];
        }
        continue;
      }
      for (int32_t l = l0; l < l1; ++l) {
        const std::size_t ul = static_cast<std::size_t>(l - 1);
        if (e[ul] != 0.0f) vxc[ul] += r * e[ul];
        const double dl = d[ul];
        double* col = ne.rjac + ne.ld * ul;
        for (std::size_t j = 0; j <= ul; ++j)
          if (e[j] != 0.0f) col[j] += dl * e[j];
      }
    }
    std::copy(own.begin(), own.end(), ne.vx + (l0 - 1));
  });
}

// Up to this many parameters the terms are added tile by tile.
constexpr int32_t Tiled_Up_To = 64;

void Flush_By_Tiles(const Deferred_Terms& t, const Normal_Arrays& ne) {
  const int32_t npar = t.npar, n = t.n;
  const std::size_t un = static_cast<std::size_t>(npar);
  // The tiles column block by column block, each block down to its last
  // column; the first tile of a block also sums its entries of VX.
  std::vector<Tile_At> tiles;
  for (std::size_t l0 = 0; l0 < un; l0 += Tile_Columns)
    for (std::size_t j0 = 0; j0 < std::min(un, l0 + Tile_Columns); j0 += Tile_Rows) tiles.push_back({l0, j0});
  const int32_t count = static_cast<int32_t>(tiles.size());
  // About 32 chunks of tiles; the points pass by in sweeps whose terms stay
  // in the cache while the chunk's tiles take them.
  const int32_t per_chunk = std::max(1, count / 32);
  constexpr int32_t Sweep = 256;
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(count, per_chunk), [&](int32_t chunk) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(chunk, count, per_chunk);
    const std::size_t first = static_cast<std::size_t>(range.first),
                      last = static_cast<std::size_t>(range.last);
    thread_local std::vector<double> held, held_vx;
    held.assign((last - first) * Tile_Size, 0.0);
    held_vx.assign((last - first) * Tile_Columns, 0.0);
    // Each element of the chunk's tiles in the triangle (and its entries of
    // VX) with its place in RJAC (VX) and in hand.
    const auto each_element = [&](const auto& move) {
      for (std::size_t k = first; k < last; ++k) {
        const Tile_At& a = tiles[k];
        double* const sums = &held[(k - first) * Tile_Size];
        for (std::size_t c = 0; c < Tile_Columns && a.l0 + c < un; ++c) {
          for (std::size_t r = 0; r < Tile_Rows && a.j0 + r <= a.l0 + c; ++r)
            move(ne.rjac[ne.ld * (a.l0 + c) + a.j0 + r], sums[c * Tile_Rows + r]);
          if (a.j0 == 0) move(ne.vx[a.l0 + c], held_vx[(k - first) * Tile_Columns + c]);
        }
      }
    };
    each_element([](const double& stored, double& in_hand) { in_hand = stored; });
    for (int32_t q0 = 0; q0 < n; q0 += Sweep) {
      const int32_t q1 = std::min(n, q0 + Sweep);
      for (std::size_t k = first; k < last; ++k) {
        const Tile_At& a = tiles[k];
        if (a.j0 == 0) Add_Vector(t, q0, q1, a.l0, &held_vx[(k - first) * Tile_Columns]);
        Add_Tile(t, q0, q1, a.l0, a.j0, &held[(k - first) * Tile_Size]);
      }
    }
    each_element([](double& stored, const double& in_hand) { stored = in_hand; });
  });
}

void Flush_Deferred() {
  Deferred_Terms& t = Deferred;
  if (t.n == 0) return;
  if (t.npar <= Tiled_Up_To)
    Flush_By_Tiles(t, Normal_Equations());
  else
    Flush_By_Columns(t, Normal_Equations());
  t.n = 0;
}

// Room for the terms of room points of npar parameters (about 8 MB).
std::size_t Room_For(int32_t npar) {
  return std::max<std::size_t>(16, (std::size_t{1} << 20) / static_cast<std::size_t>(std::max(npar, 1)));
}

// Room for the terms of at least points points of npar parameters (a
// block of a pass asks for its own points, fewer than a whole room).
void Make_Room(Deferred_Terms& t, int32_t npar, std::size_t points) {
  const std::size_t un = static_cast<std::size_t>(npar);
  if (t.d.size() < points * un + Tile_Pad) {
    t.d.resize(points * un + Tile_Pad);
    t.e.resize(points * un + Tile_Pad);
  }
  if (t.r.size() < points) {
    t.r.resize(points);
    t.finite.resize(points);
    t.used.resize(points);
  }
  t.npar = npar;
}

// Keeps the terms of the point in hand (its derivatives, weight w, residual
// r): after the points kept before it, or in its place of a block.
void Defer_Point(int32_t npar, float r, float w) {
  Deferred_Terms& t = Deferred;
  if (t.discard) return;
  const detail::Point_Context* on_thread = detail::Point_On_Thread;
  if (!on_thread) {
    if (t.n > 0 && t.npar != npar) Flush_Deferred();
    Make_Room(t, npar, Room_For(npar));
  }
  const std::size_t un = static_cast<std::size_t>(npar);
  const std::size_t slot = on_thread ? static_cast<std::size_t>(on_thread->slot)
                                     : static_cast<std::size_t>(t.n);
  const std::size_t at = slot * un;
  const float* deriv = on_thread ? on_thread->deriv : &Arr.DERIV(1);
  bool finite = std::isfinite(r);
  for (std::size_t j = 0; j < un; ++j) {
    const float d = deriv[j];
    t.d[at + j] = d;
    t.e[at + j] = d * w;
    finite = finite && std::isfinite(d) && std::isfinite(t.e[at + j]);
  }
  t.r[slot] = r;
  t.finite[slot] = finite ? 1 : 0;
  t.used[slot] = 1;
  if (!on_thread && ++t.n == static_cast<int32_t>(Room_For(npar))) Flush_Deferred();
}

}  // namespace

int32_t Npar() { return Pcr.NREFPAR; }

float Shifted_Position(int32_t ph, int32_t ip, float xk) {
  auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
  const float th = xk * 0.5f / 57.2958f;
  const float c = Pcr_Pat(ip).Perp_Displacement ? std::cos(2.0f * th) : std::cos(th);
  return Pattern_Value(Pat_Zero, ip) + xk + P(Ph_Zero) + (Pattern_Value(Pat_SyCos, ip) + P(Ph_SyCos)) * c +
         (Pattern_Value(Pat_SySin, ip) + P(Ph_SySin)) * std::sin(2.0f * th);
}

bool Was_Prepared(const Pattern_Cycle_State& st, int32_t k) {
  return static_cast<std::size_t>(k) <= st.Prepared.size() &&
         st.Prepared[static_cast<std::size_t>(k - 1)] != 0;
}

namespace {
bool Asymmetry_Is_Off(int32_t ph, int32_t ip) {
  for (const int32_t slot : {Ph_Asy1, Ph_Asy2, Ph_Asy3, Ph_Asy4}) {
    if (Phase_Value(ph, slot, ip) != 0.0f || Phase_Code(ph, slot, ip) != 0.0f) return false;
  }
  return true;
}
}  // namespace

Peak_Asymmetry_Terms Peak_Asymmetry(int32_t ph, int32_t ip, int32_t o, float delta, float h) {
  Peak_Asymmetry_Terms t;
  if (!peak_shapes::Peak_Point.ASYM_ON) return t;
  auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
  // Four fixed zero parameters leave the peak as it is: A = 1, and no
  // derivative asks for the shape terms.
  if (Asymmetry_Is_Off(ph, ip)) return t;
  const float z = delta / h;
  const float e = vdl::numerics::Exp_sp(-z * z);
  t.fa = 2.0f * z * e;
  t.fb = (4.0f * z * z - 3.0f) * t.fa;
  const float t1 = Arr.TANN(o), t2 = Arr.TANN2(o);
  const float sum = (P(Ph_Asy1) * t.fa + P(Ph_Asy2) * t.fb) / t1 +
                    (P(Ph_Asy3) * t.fa + P(Ph_Asy4) * t.fb) / t2;
  t.a = 1.0f - sum;
  if (t.a <= 0.0f) {
    // The clipped factor does not move with its parameters.
    t.a = 0.0001f;
    t.fa = 0.0f;
    t.fb = 0.0f;
    return t;
  }
  const float dfa = 2.0f * e * (1.0f - 2.0f * z * z);
  const float dfb = (4.0f * z * z - 3.0f) * dfa + 8.0f * z * t.fa;
  const float dsum = (P(Ph_Asy1) * dfa + P(Ph_Asy2) * dfb) / t1 + (P(Ph_Asy3) * dfa + P(Ph_Asy4) * dfb) / t2;
  // A = 1 - S(z), z = delta/H: the factor moves with the peak and with its
  // width.
  t.dpos = dsum / (t.a * h);
  t.dh = t.dpos * z;
  return t;
}

void Finish_Point(int32_t i, int32_t ip, float x_i, float yb) {
  const int32_t npar = Npar();
  Pattern_Cycle_State& st = Cycle_Pattern(ip);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  const bool refine = Fitted_Job(pc.JOBTYP);
  if (st.BKG_REFINED) Background_Derivatives(i, ip, x_i);
  if (st.BKG_FILE) File_Background_Derivatives(i, ip, x_i);
  if ((pat.MORE == 2 || pat.MORE == 3) && Add_Background.Allocated()) {
    for (int32_t n = 1; n <= pat.N_Bck_Prof; ++n) Add_Slot(290 + n, ip, Add_Background(i, n, ip));
  }
  Arr.YC(i, ip) = yb;
  if (!refine) return;
  const float b = ps::Get_Background_Point(i, ip);
  const float yc = yb + b;
  const float yo = Arr.Y(i, ip);
  const float r = yo - yb - b;
  float w = 0.0f;
  switch (pc.IWGT) {
    case 1:
      // The model's counts, scaled as the data file's variances are to its
      // counts (the counting-statistics normalisation of the pattern).
      Arr.VAR(i, ip) = std::fabs(yc / static_cast<float>(Arr.IWW(i, ip))) * pat.Cnorm;
      w = 1.0f / Arr.VAR(i, ip);
      break;
    case 2: {
      const float m = (2.0f * yc + yo) * 0.2f / 3.0f;
      w = 1.0f / (Arr.VAR(i, ip) + m * m);
      break;
    }
    case 3: {
      const Wght_Record& g = Arr.WGHT(ip);
      const float ym = g.Wght_Coeff[5] * yo + (1.0f - g.Wght_Coeff[5]) * yc;
      const float g2 = g.Wght_Coeff[0] * ym;
      w = 1.0f / (g2 * g2 + Arr.VAR(i, ip) + g.Wght_Coeff[1] * ym + g.Wght_Coeff[3]);
      break;
    }
    default: w = 1.0f / Arr.VAR(i, ip); break;
  }
  // A point without a usable variance carries no weight.
  if (!std::isfinite(w)) w = 0.0f;
  if (npar <= 0) return;
  w *= pc.Pattern_Weight;
  if (Deferred.on || detail::Point_On_Thread) {
    Defer_Point(npar, r, w);
    return;
  }
  for (int32_t j = 1; j <= npar; ++j) {
    const float e = Arr.DERIV(j) * w;
    if (e == 0.0f) continue;
    Arr.VX(j) += static_cast<double>(r) * e;
    for (int32_t l = j; l <= npar; ++l) Arr.RJAC(j, l) += static_cast<double>(Arr.DERIV(l)) * e;
  }
}

void detail::Defer_Normal_Sums(bool on) {
  Flush_Deferred();
  Deferred.on = on;
}

int32_t detail::Point_Block_Room(int32_t npar) { return static_cast<int32_t>(Room_For(npar)); }

float* detail::Begin_Point_Block(int32_t npar, int32_t n) {
  Deferred_Terms& t = Deferred;
  Flush_Deferred();
  const int32_t points = std::clamp(n, 0, static_cast<int32_t>(Room_For(npar)));
  Make_Room(t, npar, static_cast<std::size_t>(points));
  t.n = points;
  std::fill(t.used.begin(), t.used.begin() + t.n, uint8_t{0});
  return t.d.data();
}

void detail::End_Point_Block() { Flush_Deferred(); }

void detail::Discard_Point_Terms(bool on) { Deferred.discard = on; }

namespace {

// What the peaks of one phase take from its parameters at a point, looked
// up once for a run of its reflections.
struct Phase_Terms {
  int32_t ph = 0;
  int32_t npr = 0;
  float s_l = 0.0f, d_l = 0.0f, scale = 0.0f;
  bool asymmetry_off = false;
  ps::Phase_Shape* shape = nullptr;
};

const Phase_Terms& Terms_Of(Phase_Terms& t, int32_t ph, int32_t ip) {
  if (t.ph == ph) return t;
  t.ph = ph;
  t.npr = Phase_Pat(ph, ip).Npr;
  t.s_l = Phase_Value(ph, Ph_S_L, ip);
  t.d_l = Phase_Value(ph, Ph_D_L, ip);
  t.scale = Phase_Value(ph, Ph_Scale, ip);
  t.asymmetry_off = Asymmetry_Is_Off(ph, ip);
  t.shape = &ps::Shape(ph, ip);
  return t;
}

}  // namespace

void Calc_Yi_CW(int32_t i, int32_t ip, float x_i) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  float yb = 0.0f;
  Phase_Terms terms;
  detail::Sum_Point_Peaks(ip, x_i, yb, [&](const detail::Point_Loop& lp, int32_t k, int32_t ph, float& sum) {
    const Phase_Terms& pt = Terms_Of(terms, ph, ip);
    const int32_t npr = pt.npr;
    const bool derivatives = lp.refine && lp.npar > 0;
    auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
    ps::Phase_Shape& shape = *pt.shape;
    const float h = Arr.REFS(k, 1, ip);
    const float xk = Arr.REFS(k, 2, ip);
    if (npr == 5 || npr == 11 || npr == 12) {
      shape.SHAPE_PH = P(Ph_Shape1) + P(Ph_X) * xk + P(Ph_LorStr) * h;
      if (npr == 11) shape.SHAPE_R_PH = P(Ph_Etar0) + P(Ph_Xr) * xk;
    } else if (npr == 6) {
      shape.SHAPE_PH = P(Ph_Shape1) + 100.0f * P(Ph_X) / xk + 10000.0f * P(Ph_Y) / (xk * xk);
      ps::Check_PearsonVII_M(ph, ip);
    }
    const float xkc = detail::Place_Peak(k, ph, ip, h, xk, x_i);
    const float delta = x_i - xkc;
    float hs = h, eta_s = 0.0f, n4 = 0.0f;
    if (npr == 7 || npr == 12) {
      if (npr == 7) shape.SHAPE_PH = Arr.GAM(k, ip);
      s.AXIAL_SL = Arr.SL_I(k, ip) + pt.s_l;
      s.AXIAL_DL = Arr.DL_I(k, ip) + pt.d_l;
    } else if (npr == 11) {
      const float hr = Arr.HALFL(k, ip);
      s.PEAK_FWHM_R = hr;
      n4 = 0.25f *
           ((1.0126586f * shape.SHAPE_PH + 2.128934f) * h + (1.0126586f * shape.SHAPE_R_PH + 2.128934f) * hr);
      const bool right = delta > 0.0f;
      hs = right ? hr : h;
      eta_s = right ? shape.SHAPE_R_PH : shape.SHAPE_PH;
    }
    const float x = delta * delta / (hs * hs);
    if (x > lp.wdt2) return true;
    const int32_t o = (k % Dim.MaxOVERL) + 1;
    if (npr == 4) {
      shape.SHAPE_PH = P(Ph_Shape1);
      s.TRI_FRAC1 = P(Ph_X);
      const float t = Arr.TANN(o);
      s.TRI_FRAC2 = P(Ph_Y) + P(Ph_Shp2) * t;
      s.TRI_OFFSET = P(Ph_Shp1) * 57.29578f * t;
    }
    const Peak_Asymmetry_Terms as = pt.asymmetry_off ? Peak_Asymmetry_Terms{}
                                                     : Peak_Asymmetry(ph, ip, o, delta, h);
    const float a = as.a;
    // Profile 7's value alone without the phase's shape looked up again.
    const float omega = npr == 7 && !derivatives ? ps::Axial_Profile_Value(shape.SHAPE_PH)
                                                 : ps::Profile_Value(ip, npr, x, xkc, derivatives);
    const float ck = omega * Arr.REFS(k, 3, ip) * a * pt.scale;
    sum += Arr.FF(k, ip) * Arr.CORR(k, ip) * ck;
    if (derivatives) {
      Factor_Inputs in;
      in.npr = npr;
      in.phase = ph;
      in.pattern = ip;
      in.slot = o;
      in.reflection = k;
      in.delta = delta;
      in.x = x;
      in.hs = hs;
      in.omega = omega;
      in.asym = a;
      in.dasym_pos = as.dpos;
      in.dasym_h = as.dh;
      in.fa = as.fa;
      in.fb = as.fb;
      in.ck = ck;
      in.peak = xkc;
      in.csp = Arr.SPEC_REF(k, ip) ? Arr.ICOD(k, ip) : 0;
      in.n4 = n4;
      in.eta_s = eta_s;
      Add_Profile_Derivatives(in, lp.npar);
    }
    return true;
  });
  Finish_Point(i, ip, x_i, yb);
}

}  // namespace qd::profile_cw
