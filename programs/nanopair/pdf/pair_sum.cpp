#include "nanopair/pdf/pair_sum.hpp"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

#include "nanopair/job/fatal.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "platform/records/records.hpp"
#include "vdl/fft/fft_mixed.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::pdf {

namespace {

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

int64_t Nearest(double v) { return std::llround(std::clamp(v, -4.0e18, 4.0e18)); }

using Mat3 = std::array<std::array<float, 3>, 3>;

Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

void Time_Message(const std::string& text, float seconds) {
  float factor = 1.0f;
  std::string unit;
  Get_Time_Unit(seconds, factor, unit);
  job::Screen(records::Write_List({text, seconds * factor, unit}));
}

// The grid points (1-based, inclusive) of a peak's window.
std::pair<int64_t, int64_t> Window(const Pair_Sum_Input& in, float r, float fwhm, int32_t n) {
  int64_t lo = Nearest((r - in.rmin - in.window * fwhm) / in.step + 1.0f);
  int64_t hi = Nearest((r - in.rmin + in.window * fwhm) / in.step + 1.0f);
  if (lo <= 1) lo = 1;
  if (hi >= n) hi = n;
  if (!in.drop_outside) {
    if (lo >= n) lo = n;
    if (hi <= 0) hi = 1;
  }
  return {lo, hi};
}

uint32_t Bits(float v) {
  uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

uint64_t Pack_Pair_Code(int64_t generated, int64_t asym, int64_t translation, int64_t top) {
  const auto bits = [](int64_t v, int width) {
    return static_cast<uint64_t>(v) & ((uint64_t{1} << width) - 1u);
  };
  return bits(generated, 10) | (bits(asym, 10) << 10) | (bits(translation, 20) << 20) | (bits(top, 14) << 40);
}

namespace {

// One pair as the geometry gives it: distance, fractional difference,
// weight, static variance along the pair.
struct Pair_Geometry {
  int32_t asym = 0, generated = 0, translation = 0, kind = 0, multiplicity = 0;
  float r = 0.0f;
  std::array<float, 3> d{};
  float w = 0.0f, u2 = 0.0f;
  bool sharpened = false, isotropic = true;
};

// The lattice translations as floats, a list per axis, so that the
// distances of an item to every translation are formed in one plain loop.
struct Translation_Floats {
  std::vector<float> x, y, z;
};

Translation_Floats Floats_Of(const std::vector<std::array<int32_t, 3>>& tr) {
  Translation_Floats f;
  f.x.reserve(tr.size());
  f.y.reserve(tr.size());
  f.z.reserve(tr.size());
  for (const auto& t : tr) {
    f.x.push_back(static_cast<float>(t[0]));
    f.y.push_back(static_cast<float>(t[1]));
    f.z.push_back(static_cast<float>(t[2]));
  }
  return f;
}

// The square roots of n squares, four at a time: each correctly rounded,
// as std::sqrt gives it.
void Square_Roots(const float* squares, float* roots, std::size_t n) {
  std::size_t t = 0;
  for (; t + 4 <= n; t += 4) _mm_storeu_ps(roots + t, _mm_sqrt_ps(_mm_loadu_ps(squares + t)));
  for (; t < n; ++t) roots[t] = std::sqrt(squares[t]);
}

// The pairs of isotropic items farther than a distance, only counted:
// those whose squared distance is from2 or more (the least float whose
// square root lies beyond the distance) and within the input's range.
struct Far_Count {
  float from2 = std::numeric_limits<float>::infinity();
  int64_t count = 0;
};

// The least float whose square root is above reach (reach finite and not
// negative).
float Least_Square_Beyond(float reach) {
  float x = reach * reach;
  while (x > 0.0f && std::sqrt(x) > reach) x = std::nextafter(x, 0.0f);
  while (!(std::sqrt(x) > reach)) x = std::nextafter(x, std::numeric_limits<float>::infinity());
  return x;
}

// Every pair of the phase within the input's range whose variance is not
// negative, in the order asymmetric atom, generated atom, translation, of
// the items (asymmetric atom i, generated atom g) numbered i nG + g from
// first to last (excluded); floats, when given, the input's translations
// as Floats_Of gives them; far, when given, counts the far pairs of
// isotropic items instead of visiting them.
template <typename Visit>
void For_Pairs_Of_Items(const Pair_Sum_Input& in, std::size_t first, std::size_t last, Visit&& visit,
                        const Translation_Floats* floats = nullptr, Far_Count* far = nullptr) {
  const job::PDF_Phase& ph = *in.phase;
  const auto& asym = ph.Atoms.Atoms;
  const auto& gen = ph.Generated_Atoms.Atoms;
  const auto& cell = ph.Cell;
  const auto& tr = *in.translations;
  const float multip = static_cast<float>(ph.Group.General_Multiplicity);
  const float lo2 = in.r_lo * in.r_lo, hi2 = in.r_hi * in.r_hi;
  const auto& cr = cell.Cr_Orth_cel;
  const Mat3 dg{{{cell.Rec_Lengths[0], 0, 0}, {0, cell.Rec_Lengths[1], 0}, {0, 0, cell.Rec_Lengths[2]}}};
  const Mat3 gd = cell.GD;
  const std::size_t na = asym.size();
  const std::size_t ng = gen.size();
  const std::size_t nt = tr.size();
  const Translation_Floats own = floats ? Translation_Floats{} : Floats_Of(tr);
  const Translation_Floats& table = floats ? *floats : own;
  thread_local std::vector<float> r2s, rs;
  if (r2s.size() < nt) r2s.resize(nt);
  if (rs.size() < nt) rs.resize(nt);
  const float c00 = cr[0][0], c01 = cr[0][1], c02 = cr[0][2];
  const float c10 = cr[1][0], c11 = cr[1][1], c12 = cr[1][2];
  const float c20 = cr[2][0], c21 = cr[2][1], c22 = cr[2][2];
  Pair_Geometry pg;
  for (std::size_t i = first / std::max<std::size_t>(ng, 1); i < na && i * ng < last; ++i) {
    const auto& ai = asym[i];
    // The asymmetric-unit atom in the frame of the (super)cell.
    const std::array<float, 3> xi{ai.Coords[0] / static_cast<float>(ph.Cell_Multiples[0]),
                                  ai.Coords[1] / static_cast<float>(ph.Cell_Multiples[1]),
                                  ai.Coords[2] / static_cast<float>(ph.Cell_Multiples[2])};
    const float si = static_cast<float>(ai.Multiplicity) / multip;
    const float ci = ai.Occ / si;
    for (std::size_t g = i * ng < first ? first - i * ng : 0; g < ng && i * ng + g < last; ++g) {
      const auto& ag = gen[g];
      const int32_t parent = ph.Generated_Parent[g];
      const int32_t kind = in.kinds->Kind(parent, static_cast<int32_t>(i));
      const float w = static_cast<float>(ai.Multiplicity) * ci * ag.Occ * in.kinds->Kind_Amp[U(kind)];
      const bool iso = ai.Thermal_Kind == "isotr" && ag.Thermal_Kind == "isotr";
      Mat3 a{};
      if (!iso) {
        const Mat3 u{{{ai.U[0] + ag.U[0], ai.U[3] + ag.U[3], ai.U[4] + ag.U[4]},
                      {ai.U[3] + ag.U[3], ai.U[1] + ag.U[1], ai.U[5] + ag.U[5]},
                      {ai.U[4] + ag.U[4], ai.U[5] + ag.U[5], ai.U[2] + ag.U[2]}}};
        a = Product(gd, Product(Product(dg, Product(u, dg)), gd));
      }
      const bool sharp_candidate = in.sharp_mask && ph.Generating_Operator[g] == 1 &&
                                   (*in.sharp_mask)[g * na + i] != 0;
      // An isotropic pair's variance is the item's: none of its pairs is
      // kept when it is negative.
      const float u2_iso = (ai.Biso + ag.Biso) * 0.012665148f;
      if (iso && u2_iso < 0.0f) continue;
      // The squared distances to every translation first, in a loop of
      // float operations alone, each as the pair's own.
      const float x0 = xi[0], x1 = xi[1], x2 = xi[2];
      const float g0 = ag.Coords[0], g1 = ag.Coords[1], g2 = ag.Coords[2];
      const float* tx = table.x.data();
      const float* ty = table.y.data();
      const float* tz = table.z.data();
      float* squares = r2s.data();
      for (std::size_t t = 0; t < nt; ++t) {
        const float d0 = tx[t] - x0 + g0, d1 = ty[t] - x1 + g1, d2 = tz[t] - x2 + g2;
        const float c0 = c00 * d0 + c01 * d1 + c02 * d2;
        const float c1 = c10 * d0 + c11 * d1 + c12 * d2;
        const float c2 = c20 * d0 + c21 * d1 + c22 * d2;
        squares[t] = c0 * c0 + c1 * c1 + c2 * c2;
      }
      const float far2 = far && iso ? far->from2 : std::numeric_limits<float>::infinity();
      if (far2 <= hi2) {
        // Every test made, so that the loop is one of vector operations.
        uint32_t count = 0;
        for (std::size_t t = 0; t < nt; ++t)
          count += static_cast<uint32_t>((squares[t] >= far2) & (squares[t] >= lo2) & (squares[t] <= hi2));
        far->count += count;
      }
      float* roots = rs.data();
      Square_Roots(squares, roots, nt);
      for (std::size_t t = 0; t < nt; ++t) {
        const float r2 = squares[t];
        if (r2 < lo2 || r2 > hi2 || r2 >= far2) continue;
        const std::array<float, 3> d{tx[t] - xi[0] + ag.Coords[0], ty[t] - xi[1] + ag.Coords[1],
                                     tz[t] - xi[2] + ag.Coords[2]};
        const float r = roots[t];
        float u2 = 0.0f;
        if (iso) {
          u2 = u2_iso;
        } else {
          const std::array<float, 3> nv{d[0] / r, d[1] / r, d[2] / r};
          for (std::size_t p = 0; p < 3; ++p)
            for (std::size_t q = 0; q < 3; ++q) u2 += nv[p] * a[p][q] * nv[q];
        }
        if (u2 < 0.0f) continue;
        pg.asym = static_cast<int32_t>(i);
        pg.generated = static_cast<int32_t>(g);
        pg.translation = static_cast<int32_t>(t);
        pg.kind = kind;
        pg.multiplicity = ai.Multiplicity;
        pg.r = r;
        pg.d = d;
        pg.w = w;
        pg.u2 = u2;
        pg.sharpened = t == 0 && sharp_candidate;
        pg.isotropic = iso;
        visit(pg);
      }
    }
  }
}

template <typename Visit>
void For_Each_Pair(const Pair_Sum_Input& in, Visit&& visit) {
  For_Pairs_Of_Items(in, 0, in.phase->Atoms.Atoms.size() * in.phase->Generated_Atoms.Atoms.size(), visit);
}

// The peak of a pair (or of pairs of one distance and variance, their
// weights added) added to the sums s: its width from the variance, the sharpening,
// the Q broadening and correlated motion; a pair of zero width is a spike
// of unit area at its nearest grid point. False when the width terms are
// negative (nothing added); fwhm gets the width (0 for a spike).
struct Peak_Width {
  float f = 1.0f, tau = 0.0f, qf = 0.0f, fwhm = 0.0f;
};

// The width terms of a pair at r: 1 + (Qbroad r)^2 - Delta1 / r -
// Delta2 / r^2, a pair whose terms are negative forming no peak.
float Width_Term(const Pair_Sum_Input& in, float r) {
  return 1.0f + in.qbroad * in.qbroad * r * r - in.phase->Delta1 / r - in.phase->Delta2 / (r * r);
}

// The width of a pair's peak; false when its width terms are negative.
bool Width_Of(const Pair_Sum_Input& in, const Pair_Geometry& pg, Peak_Width& pw) {
  const job::PDF_Phase& ph = *in.phase;
  const float r = pg.r;
  if (pg.sharpened) {
    const bool exponent = ph.Sharp_Model == "EXPONENT";
    if (exponent) pw.tau = std::exp(-ph.Sharpf * r);
    pw.f = exponent ? 1.0f - pw.tau : ph.Sharpf;
  }
  pw.qf = Width_Term(in, r);
  if (pw.qf < 0.0f) return false;
  pw.fwhm = 2.35482f * std::sqrt(pw.f * pw.f * pg.u2 * pw.qf);
  if (r < ph.Rcut) pw.fwhm *= ph.Sratio;
  return true;
}

// The spike of a pair of zero width: its grid point (1-based).
int64_t Spike_Point(const Pair_Sum_Input& in, float r) { return Nearest((r - in.rmin) / in.step + 1.0f); }

// A peak's share of the grid points as every pair sum adds it: weight
// times the unit-area Gaussian, formed in float and added in double, so
// that each point of a sum is its peaks added in pair order and rounded
// once (a float sum of the many peaks of a large cell loses the small
// ones: 2048 atoms, 0.8 per cent of the largest value at 20 angstrom).
struct Peak_Shape {
  float w = 0.0f, r = 0.0f, a = 0.0f, ff = 0.0f;
  Peak_Shape(float weight, float centre, float fwhm)
      : w(weight), r(centre), a(0.93943727f / fwhm), ff(fwhm * fwhm) {}
  double At(float x) const {
    const float d = x - r;
    return static_cast<double>(w * (a * std::exp(-2.7725887f * d * d / ff)));
  }
};

// A peak of weight w at r added to the points lo to hi (0-based,
// inclusive) of sum, whose first element is grid point first; a spike
// (fwhm 0) adds w / step at lo.
void Add_To_Sum(const Pair_Sum_Input& in, float w, float r, float fwhm, int32_t lo, int32_t hi,
                std::span<double> sum, int32_t first) {
  if (fwhm > 0.0f) {
    const Peak_Shape shape(w, r, fwhm);
    for (int32_t k = lo; k <= hi; ++k) sum[U(k - first)] += shape.At(in.x[U(k)]);
  } else {
    sum[U(lo - first)] += static_cast<double>(w / in.step);
  }
}

// Each point's sum rounded once.
void Round_Sums(std::span<const double> sum, std::span<float> s) {
  for (std::size_t k = 0; k < sum.size(); ++k) s[k] = static_cast<float>(sum[k]);
}

bool Add_Peak(const Pair_Sum_Input& in, const Pair_Geometry& pg, std::vector<double>& s, float& fwhm,
              int64_t* formed) {
  const int32_t n = static_cast<int32_t>(in.x.size());
  const float r = pg.r;
  Peak_Width pw;
  if (!Width_Of(in, pg, pw)) return false;
  const float f = pw.f, tau = pw.tau, qf = pw.qf;
  fwhm = pw.fwhm;
  if (fwhm > 0.0f && std::isfinite(fwhm)) {
    if (formed) ++*formed;
    const auto [lo, hi] = Window(in, r, fwhm, n);
    Add_To_Sum(in, pg.w, r, fwhm, static_cast<int32_t>(lo - 1), static_cast<int32_t>(hi - 1), s, 0);
    if (in.on_peak)
      (*in.on_peak)({pg.asym, pg.generated, pg.translation, r, pg.d, pg.w, pg.u2, qf, f, tau, fwhm,
                     static_cast<int32_t>(lo - 1), static_cast<int32_t>(hi - 1), pg.sharpened, pg.isotropic});
  } else {
    fwhm = 0.0f;
    const int64_t j = Spike_Point(in, r);
    if (j >= 1 && j <= n) Add_To_Sum(in, pg.w, r, 0.0f, static_cast<int32_t>(j - 1), 0, s, 0);
  }
  return true;
}

// What makes pairs one peak: the distance, the variance along the pair and
// the sharpening, bit for bit.
struct Peak_Key {
  uint32_t r, u2;
  bool sharpened;
  bool operator==(const Peak_Key&) const = default;
};
// The position of each key among the peaks met so far: an open-addressed
// table of at least twice the keys, probed in turn from the key's hash.
struct Peak_Slot {
  Peak_Key key{};
  std::size_t position = 0;  // 1-based, 0 when empty
};
struct Peak_Index {
  std::vector<Peak_Slot> slots;
  std::size_t count = 0;
  int bits = 0;
};

// The first slot a key is looked for in, of a table of 2^bits slots.
std::size_t Hash_Slot(const Peak_Key& k, int bits) {
  const uint64_t v = (uint64_t{k.r} << 32 | k.u2) ^ (k.sharpened ? 0x5bd1e995u : 0u);
  return static_cast<std::size_t>((v * 0x9e3779b97f4a7c15ull) >> (64 - bits));
}

std::size_t Slot_Of(const Peak_Index& index, const Peak_Key& k) { return Hash_Slot(k, index.bits); }

// The first empty slot from the key's own.
std::size_t Free_Slot(const Peak_Index& index, const Peak_Key& k) {
  std::size_t at = Slot_Of(index, k);
  while (index.slots[at].position != 0) at = (at + 1) & (index.slots.size() - 1);
  return at;
}

// The position of key (the count of keys before it when it is new).
std::size_t Find_Or_Add(Peak_Index& index, const Peak_Key& key, bool& added) {
  if (2 * (index.count + 1) > index.slots.size()) {
    std::vector<Peak_Slot> old = std::move(index.slots);
    index.bits = std::max(index.bits + 1, 6);
    index.slots.assign(std::size_t{1} << index.bits, {});
    for (const Peak_Slot& s : old)
      if (s.position != 0) index.slots[Free_Slot(index, s.key)] = s;
  }
  std::size_t at = Slot_Of(index, key);
  for (; index.slots[at].position != 0; at = (at + 1) & (index.slots.size() - 1))
    if (index.slots[at].key == key) {
      added = false;
      return index.slots[at].position - 1;
    }
  index.slots[at] = {key, ++index.count};
  added = true;
  return index.count - 1;
}

// A peak to add: weight, distance and width, over the grid points lo to
// hi (0-based, inclusive; a spike adds w / step at lo = hi).
struct Peak {
  float r = 0.0f, w = 0.0f, fwhm = 0.0f;
  int32_t lo = 0, hi = -1;
};

// The peaks (and the pairs) of a run of items, in pair order.
struct Item_Peaks {
  std::vector<Peak> peaks;
  std::vector<Pair_Entry> pairs;
  int64_t formed = 0;
  int64_t kept = 0;  // the pairs a pair list holds
};

// Below this argument the exponential of a float is zero.
constexpr float Exp_Underflow = -110.0f;

// Whether every pair farther than reach has width terms that are not
// negative: 1 + (Qbroad r)^2 - Delta1 / r - Delta2 / r^2 stays above a half
// there, so far from zero that no rounding of the float form changes its
// sign.
bool Far_Pairs_Kept(const Pair_Sum_Input& in, float reach) {
  const double r = reach;
  if (!(r > 0.0) || !std::isfinite(r)) return false;
  const double d1 = in.phase->Delta1, d2 = in.phase->Delta2;
  const double worst = std::max(0.0, d1) / r + std::fabs(d2) / (r * r);
  return std::isfinite(d1) && std::isfinite(d2) && std::isfinite(static_cast<double>(in.qbroad)) &&
         worst < 0.5;
}

void Collect_Item_Peaks(const Pair_Sum_Input& in, std::size_t first, std::size_t last, bool keep, float reach,
                        bool count_formed, Item_Peaks& out) {
  const int32_t n = static_cast<int32_t>(in.x.size());
  // Past the reach a pair adds no peak: only its count is wanted, and
  // where no width term can be negative there, nothing of its width.
  const bool far_kept = !keep && !count_formed && Far_Pairs_Kept(in, reach);
  Far_Count far;
  if (far_kept) far.from2 = Least_Square_Beyond(reach);
  For_Pairs_Of_Items(
      in, first, last,
      [&](const Pair_Geometry& pg) {
        if (far_kept && pg.r > reach) {
          ++out.kept;
          return;
        }
        Peak_Width pw;
        if (!Width_Of(in, pg, pw)) return;
        ++out.kept;
        Peak p{pg.r, pg.w, pw.fwhm};
        bool adds = true;
        if (pg.r > reach && !keep) {
          if (p.fwhm > 0.0f && std::isfinite(p.fwhm)) ++out.formed;
          return;
        }
        if (p.fwhm > 0.0f && std::isfinite(p.fwhm)) {
          ++out.formed;
          const auto [lo, hi] = Window(in, pg.r, p.fwhm, n);
          p.lo = static_cast<int32_t>(lo - 1);
          p.hi = static_cast<int32_t>(hi - 1);
          // A window collapsed onto an end point far from the peak adds an
          // exact zero there (the exponential underflows), which changes no
          // sum: such a peak is left out.
          if (p.lo == p.hi) {
            const float x = in.x[U(p.lo)] - p.r;
            adds = -2.7725887f * x * x / (p.fwhm * p.fwhm) >= Exp_Underflow;
          }
          adds = adds && p.lo <= p.hi;
        } else {
          p.fwhm = 0.0f;
          const int64_t j = Spike_Point(in, pg.r);
          if (j >= 1 && j <= n) p.lo = p.hi = static_cast<int32_t>(j - 1);
        }
        if (adds) out.peaks.push_back(p);
        if (keep)
          out.pairs.push_back(
              {pg.r, pg.multiplicity, p.fwhm, pg.kind, pg.asym, pg.generated, pg.translation});
      },
      nullptr, far_kept ? &far : nullptr);
  out.kept += far.count;
}

// The items of a chunk of pair generation, and the grid points of a chunk
// of the sum: fixed by the work alone.
constexpr int32_t Items_Per_Chunk = 16;
constexpr int32_t Most_Item_Chunks = 4096;
constexpr int32_t Points_Per_Block = 64;

// The groups of chunks whose peaks are shared out among the blocks at
// once, fewer on a grid of very many blocks so that their table of counts
// stays small: fixed by the work alone.
constexpr int32_t Peak_Groups = 64;
constexpr int64_t Most_Group_Counts = int64_t{1} << 22;

// The peaks of every block of grid points, in pair order (those of the
// chunks of items in chunk order): block b's are of_block[start[b]] up to
// of_block[start[b + 1]]. Formed on the pool, groups of chunks at a time:
// each group's peaks of a block follow those of the groups before.
template <typename Chunk, typename P>
void Peaks_Of_Blocks(const std::vector<Chunk>& chunks, int32_t blocks, int32_t points,
                     std::vector<std::size_t>& start, std::unique_ptr<const P*[]>& of_block) {
  namespace th = vdl::threads;
  const int32_t n_chunks = static_cast<int32_t>(std::min<std::size_t>(chunks.size(), INT32_MAX));
  const auto wanted = static_cast<int32_t>(
      std::clamp<int64_t>(Most_Group_Counts / std::max(blocks, 1), 1, Peak_Groups));
  const int32_t per_group = std::max(th::Chunk_Count(n_chunks, wanted), 1);
  const int32_t groups = th::Chunk_Count(n_chunks, per_group);
  const auto each = [&](int32_t g, const auto& add) {
    const th::Chunk_Range r = th::Chunk_Of(g, n_chunks, per_group);
    for (int32_t c = r.first; c < r.last; ++c)
      for (const P& p : chunks[U(c)].peaks)
        for (int32_t b = p.lo / points; p.lo <= p.hi && b <= p.hi / points && b < blocks; ++b) add(p, b);
  };
  // at[g * blocks + b]: the peaks of group g in block b, then where they go.
  std::vector<std::size_t> at(U(groups) * U(blocks), 0);
  th::For_Chunks(groups, [&](int32_t g) {
    std::size_t* mine = at.data() + U(g) * U(blocks);
    each(g, [&](const P&, int32_t b) { ++mine[b]; });
  });
  start.assign(U(blocks) + 1, 0);
  std::size_t total = 0;
  for (std::size_t b = 0; b < U(blocks); ++b) {
    start[b] = total;
    for (std::size_t g = 0; g < U(groups); ++g) {
      const std::size_t n = at[g * U(blocks) + b];
      at[g * U(blocks) + b] = total;
      total += n;
    }
  }
  start[U(blocks)] = total;
  // Every element is set below, by the group that owns it.
  of_block.reset(new const P*[total]);
  th::For_Chunks(groups, [&](int32_t g) {
    std::size_t* fill = at.data() + U(g) * U(blocks);
    each(g, [&](const P& p, int32_t b) { of_block[fill[b]++] = &p; });
  });
}

// The unit-area shapes (a times the exponential, as Peak_Shape forms them)
// of the peaks of a block of grid points, by the bits of their distance
// and width, which fix their window too: the peaks of one distance and
// width (the pairs of a lattice's shells) share their exponentials, each
// still adding its own weight times the shape at its place in the order.
// An open-addressed table of at most Most_Cached_Shapes shapes; past that
// a peak's shape is formed for it alone.
constexpr std::size_t Most_Cached_Shapes = 4096;
struct Shape_Cache {
  std::vector<uint64_t> keys;  // 0 when empty
  std::vector<int32_t> at;
  std::vector<float> shapes;  // Points_Per_Block a shape
  std::size_t count = 0;
};

void Clear_Shape_Cache(Shape_Cache& c, std::size_t peaks) {
  std::size_t size = 16;
  while (size < 2 * std::min(peaks, Most_Cached_Shapes)) size *= 2;
  if (c.keys.size() != size) {
    c.keys.assign(size, 0);
    c.at.assign(size, 0);
  } else if (c.count > 0) {
    std::fill(c.keys.begin(), c.keys.end(), 0);
  }
  c.count = 0;
}

// The shape of the peak at r of width fwhm on the points lo to hi of the
// block whose first point is first, indexed from the block's first point;
// nullptr when the table is full.
const float* Cached_Shape(const Pair_Sum_Input& in, Shape_Cache& c, float r, float fwhm, int32_t lo,
                          int32_t hi, int32_t first) {
  // A positive width makes the key non-zero.
  const uint64_t key = uint64_t{Bits(r)} << 32 | Bits(fwhm);
  const std::size_t mask = c.keys.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & mask;
  for (; c.keys[slot] != 0; slot = (slot + 1) & mask)
    if (c.keys[slot] == key) return c.shapes.data() + U(c.at[slot]) * Points_Per_Block;
  if (2 * (c.count + 1) > c.keys.size()) return nullptr;
  const std::size_t at = c.count++;
  if (c.shapes.size() < (at + 1) * Points_Per_Block) c.shapes.resize((at + 1) * Points_Per_Block);
  c.keys[slot] = key;
  c.at[slot] = static_cast<int32_t>(at);
  float* shape = c.shapes.data() + at * Points_Per_Block;
  const Peak_Shape ps(1.0f, r, fwhm);
  for (int32_t k = lo; k <= hi; ++k) {
    const float d = in.x[U(k)] - r;
    shape[k - first] = ps.a * std::exp(-2.7725887f * d * d / ps.ff);
  }
  return shape;
}

// How far ahead of the peak being added a block's peaks are fetched.
constexpr std::size_t Peaks_Fetched_Ahead = 16;

// The pair sum on the pool: the peaks formed by chunks of items, then
// added by blocks of grid points, each point taking its peaks in pair
// order, so that every point is the sum a single pass forms.
void Sum_Peaks_On_Threads(const Pair_Sum_Input& in, const Pair_Sum_Options& options, std::vector<float>& s,
                          std::vector<Pair_Entry>* pairs) {
  namespace th = vdl::threads;
  const std::size_t items = in.phase->Atoms.Atoms.size() * in.phase->Generated_Atoms.Atoms.size();
  const int32_t n_items = static_cast<int32_t>(
      std::min<std::size_t>(items, std::numeric_limits<int32_t>::max()));
  const bool keep = pairs && options.keep_pairs;
  // A cell of many atoms takes larger chunks, so that their count stays
  // bounded.
  const int32_t per_chunk = std::max(Items_Per_Chunk, th::Chunk_Count(n_items, Most_Item_Chunks));
  std::vector<Item_Peaks> chunks(static_cast<std::size_t>(th::Chunk_Count(n_items, per_chunk)));
  th::For_Chunks(static_cast<int32_t>(chunks.size()), [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, n_items, per_chunk);
    // Formed apart from the other chunks' results, which share its memory's lines.
    Item_Peaks own;
    Collect_Item_Peaks(in, U(r.first), U(r.last), keep, options.peak_reach, options.pairs_formed != nullptr,
                       own);
    chunks[U(c)] = std::move(own);
  });
  const int32_t n = static_cast<int32_t>(in.x.size());
  const int32_t blocks = th::Chunk_Count(n, Points_Per_Block);
  std::vector<std::size_t> start;
  std::unique_ptr<const Peak*[]> of_block;
  Peaks_Of_Blocks(chunks, blocks, Points_Per_Block, start, of_block);
  // The blocks taken from the last: those of the largest distances, which
  // hold the most peaks, are begun first.
  th::For_Chunks(blocks, [&](int32_t c) {
    const int32_t b = blocks - 1 - c;
    const th::Chunk_Range range = th::Chunk_Of(b, n, Points_Per_Block);
    std::array<double, Points_Per_Block> sum{};
    thread_local Shape_Cache cache;
    Clear_Shape_Cache(cache, start[U(b) + 1] - start[U(b)]);
    const std::size_t end = start[U(b) + 1];
    for (std::size_t e = start[U(b)]; e < end; ++e) {
      // The peaks lie in the chunks' lists, far apart: those a few places
      // on are fetched while this one is added.
      if (e + Peaks_Fetched_Ahead < end) __builtin_prefetch(of_block[e + Peaks_Fetched_Ahead]);
      const Peak& p = *of_block[e];
      if (p.fwhm > 0.0f) {
        const int32_t lo = std::max(p.lo, range.first), hi = std::min(p.hi, range.last - 1);
        const float* shape = Cached_Shape(in, cache, p.r, p.fwhm, lo, hi, range.first);
        if (!shape) {
          Add_To_Sum(in, p.w, p.r, p.fwhm, lo, hi, sum, range.first);
          continue;
        }
        for (int32_t k = lo; k <= hi; ++k)
          sum[U(k - range.first)] += static_cast<double>(p.w * shape[k - range.first]);
      } else if (p.lo >= range.first && p.lo < range.last)
        Add_To_Sum(in, p.w, p.r, 0.0f, p.lo, p.lo, sum, range.first);
    }
    Round_Sums(std::span<const double>(sum).first(U(range.last - range.first)),
               std::span<float>(s).subspan(U(range.first)));
  });
  for (Item_Peaks& c : chunks) {
    if (options.pairs_formed) *options.pairs_formed += c.formed;
    if (options.pairs_kept) *options.pairs_kept += c.kept;
    if (keep) pairs->insert(pairs->end(), c.pairs.begin(), c.pairs.end());
  }
}

}  // namespace

namespace {

// The distinct peaks of a chunk of items, in the order they first come:
// each with its first pair (w that pair's weight, count every pair of the
// chunk) and the weights of its other pairs as runs of equal weights in
// pair order, a list through the runs of the chunk. Adding the runs to the
// weight chunk by chunk adds every pair's weight in pair order, as one pass
// over the pairs does.
struct Weight_Run {
  float w = 0.0f;
  int64_t count = 0;
  int32_t next = -1;
};

// The parts the distinct peaks are shared among by their keys to be
// merged on the pool: fixed by the work alone.
constexpr int32_t Merge_Parts = 64;

// What the merging reads of a chunk's peak: its key, its first pair's
// weight, the count of its pairs and the end of its runs of weights among
// those of the chunk's shares (they start where the previous share's end).
struct Chunk_Share {
  Peak_Key key{};
  float w = 0.0f;
  int32_t entry = 0;  // the peak in the chunk
  int64_t count = 0;
  int32_t runs_end = 0;
};
struct Share_Run {
  float w = 0.0f;
  int64_t count = 0;
};

struct Chunk_Peaks {
  std::vector<Distinct_Pair> pairs;
  std::vector<int32_t> first_run;  // per peak, -1 without runs
  std::vector<Weight_Run> runs;
  // The shares of each part in the chunk's order: shares[part_start[q]] up
  // to shares[part_start[q + 1]], their runs in the same order.
  std::vector<Chunk_Share> shares;
  std::vector<Share_Run> share_runs;
  std::array<int32_t, Merge_Parts + 1> part_start{};
};

Peak_Key Key_Of(const Distinct_Pair& p) { return {Bits(p.r), Bits(p.u2), p.sharpened}; }

// The part of a key, from bits of its own that the slots of a part's index
// do not use.
int32_t Part_Of(const Peak_Key& k) {
  uint64_t v = (uint64_t{k.r} << 32 | k.u2) ^ (k.sharpened ? 0x5bd1e995u : 0u);
  v ^= v >> 29;
  v *= 0xbf58476d1ce4e5b9ull;
  v ^= v >> 32;
  return static_cast<int32_t>(v & (Merge_Parts - 1));
}

// A chunk's peaks by their keys, with what each pair of a peak changes
// held in its slot: the count of its pairs, its last run of weights and
// that run's weight and count (the run's entry gets the count when the
// run ends). An open-addressed table of at least twice the peaks.
struct Chunk_Slot {
  Peak_Key key{};
  int32_t peak = -1;  // -1 when empty
  int32_t tail = -1;  // the peak's last run, -1 without runs
  uint32_t tail_w = 0;
  int64_t count = 0, tail_count = 0;
};
struct Chunk_Index {
  std::vector<Chunk_Slot> slots;
  std::size_t count = 0;
  int bits = 0;
};

std::size_t Slot_In(const std::vector<Chunk_Slot>& slots, int bits, const Peak_Key& k) {
  std::size_t at = Hash_Slot(k, bits);
  while (slots[at].peak >= 0 && !(slots[at].key == k)) at = (at + 1) & (slots.size() - 1);
  return at;
}

// The slot of key, empty when the key is new; the table grows first when
// a new key would fill more than half of it.
Chunk_Slot& Chunk_Slot_Of(Chunk_Index& index, const Peak_Key& key) {
  if (2 * (index.count + 1) > index.slots.size()) {
    std::vector<Chunk_Slot> old = std::move(index.slots);
    index.bits = std::max(index.bits + 1, 6);
    index.slots.assign(std::size_t{1} << index.bits, {});
    for (const Chunk_Slot& s : old)
      if (s.peak >= 0) index.slots[Slot_In(index.slots, index.bits, s.key)] = s;
  }
  return index.slots[Slot_In(index.slots, index.bits, key)];
}

void Collect_Chunk_Peaks(const Pair_Sum_Input& in, std::size_t first, std::size_t last, Chunk_Peaks& out) {
  // Each thread keeps its table from chunk to chunk, emptied.
  thread_local Chunk_Index index;
  std::fill(index.slots.begin(), index.slots.end(), Chunk_Slot{});
  index.count = 0;
  For_Pairs_Of_Items(in, first, last, [&](const Pair_Geometry& pg) {
    Chunk_Slot& slot = Chunk_Slot_Of(index, {Bits(pg.r), Bits(pg.u2), pg.sharpened});
    if (slot.peak < 0) {
      slot = {{Bits(pg.r), Bits(pg.u2), pg.sharpened}, static_cast<int32_t>(out.pairs.size()), -1, 0, 1, 0};
      ++index.count;
      out.pairs.push_back(
          {pg.asym, pg.generated, pg.translation, pg.r, pg.d, pg.w, pg.u2, pg.sharpened, pg.isotropic, 1});
      out.first_run.push_back(-1);
      return;
    }
    ++slot.count;
    if (slot.tail >= 0 && slot.tail_w == Bits(pg.w)) {
      ++slot.tail_count;
      return;
    }
    const int32_t run = static_cast<int32_t>(out.runs.size());
    out.runs.push_back({pg.w, 1, -1});
    if (slot.tail >= 0) {
      out.runs[U(slot.tail)].count = slot.tail_count;
      out.runs[U(slot.tail)].next = run;
    } else {
      out.first_run[U(slot.peak)] = run;
    }
    slot.tail = run;
    slot.tail_w = Bits(pg.w);
    slot.tail_count = 1;
  });
  for (const Chunk_Slot& slot : index.slots) {
    if (slot.peak < 0) continue;
    out.pairs[U(slot.peak)].count = slot.count;
    if (slot.tail >= 0) out.runs[U(slot.tail)].count = slot.tail_count;
  }
  // The peaks of each part, in the chunk's order.
  std::vector<int32_t> part(out.pairs.size());
  for (std::size_t e = 0; e < out.pairs.size(); ++e) {
    part[e] = Part_Of(Key_Of(out.pairs[e]));
    ++out.part_start[U(part[e]) + 1];
  }
  for (std::size_t q = 0; q < U(Merge_Parts); ++q) out.part_start[q + 1] += out.part_start[q];
  std::vector<int32_t> by_part(out.pairs.size());
  std::array<int32_t, Merge_Parts> fill{};
  std::copy(out.part_start.begin(), out.part_start.end() - 1, fill.begin());
  for (std::size_t e = 0; e < out.pairs.size(); ++e) by_part[U(fill[U(part[e])]++)] = static_cast<int32_t>(e);
  out.shares.resize(out.pairs.size());
  out.share_runs.reserve(out.runs.size());
  for (std::size_t k = 0; k < by_part.size(); ++k) {
    const Distinct_Pair& p = out.pairs[U(by_part[k])];
    for (int32_t r = out.first_run[U(by_part[k])]; r >= 0; r = out.runs[U(r)].next)
      out.share_runs.push_back({out.runs[U(r)].w, out.runs[U(r)].count});
    out.shares[k] = {Key_Of(p), p.w, by_part[k], p.count, static_cast<int32_t>(out.share_runs.size())};
  }
}

// The items of a chunk of the distinct pairs and the chunks of a wave (the
// chunks held at once): fixed by the work alone.
constexpr std::size_t Items_Per_Distinct_Chunk = 256;
constexpr int32_t Chunks_Per_Wave = 128;

// The distinct peaks of one part: each with the place of the chunk peak
// that first gave it (its chunk above 32 bits, its place in the chunk
// below), in the order they first came.
struct Merge_Part {
  Peak_Index index;
  std::vector<Distinct_Pair> peaks;
  std::vector<uint64_t> first;
};

// A wave's chunks, the first numbered first_chunk, added to the parts on
// the pool: each part takes its peaks of the chunks in chunk order, a new
// one with its first pair, and adds every peak's weights chunk by chunk.
void Merge_Wave(std::span<const Chunk_Peaks> wave, std::size_t first_chunk, std::vector<Merge_Part>& parts) {
  namespace th = vdl::threads;
  th::For_Chunks(Merge_Parts, [&](int32_t q) {
    Merge_Part& part = parts[U(q)];
    for (std::size_t c = 0; c < wave.size(); ++c) {
      const Chunk_Peaks& chunk = wave[c];
      const int32_t lo = chunk.part_start[U(q)];
      std::size_t run = lo == 0 ? 0 : U(chunk.shares[U(lo - 1)].runs_end);
      for (int32_t k = lo; k < chunk.part_start[U(q) + 1]; ++k) {
        const Chunk_Share& sh = chunk.shares[U(k)];
        bool added = false;
        const std::size_t at = Find_Or_Add(part.index, sh.key, added);
        if (added) {
          part.peaks.push_back(chunk.pairs[U(sh.entry)]);
          part.peaks.back().count = 0;
          part.first.push_back(static_cast<uint64_t>(first_chunk + c) << 32 | U(sh.entry));
        }
        Distinct_Pair& d = part.peaks[at];
        float w = d.w;
        if (!added) w += sh.w;
        for (; run < U(sh.runs_end); ++run)
          for (int64_t j = 0; j < chunk.share_runs[run].count; ++j) w += chunk.share_runs[run].w;
        d.w = w;
        d.count += sh.count;
      }
    }
  });
}

}  // namespace

void Collect_Distinct_Pairs(const Pair_Sum_Input& in, Distinct_Pairs& out) {
  namespace th = vdl::threads;
  out = {};
  std::vector<Merge_Part> parts(U(Merge_Parts));
  const std::size_t items = in.phase->Atoms.Atoms.size() * in.phase->Generated_Atoms.Atoms.size();
  const std::size_t chunks = (items + Items_Per_Distinct_Chunk - 1) / Items_Per_Distinct_Chunk;
  std::vector<Chunk_Peaks> wave;
  for (std::size_t first = 0; first < chunks; first += Chunks_Per_Wave) {
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(Chunks_Per_Wave, chunks - first));
    wave.assign(U(n), {});
    th::For_Chunks(n, [&](int32_t c) {
      const std::size_t lo = (first + U(c)) * Items_Per_Distinct_Chunk;
      Collect_Chunk_Peaks(in, lo, std::min(items, lo + Items_Per_Distinct_Chunk), wave[U(c)]);
    });
    Merge_Wave(wave, first, parts);
  }
  // The peaks of every part in the order they first came.
  struct First {
    uint64_t place;
    int32_t part;
    std::size_t peak;
  };
  std::vector<First> order;
  for (std::size_t q = 0; q < parts.size(); ++q)
    for (std::size_t k = 0; k < parts[q].first.size(); ++k)
      order.push_back({parts[q].first[k], static_cast<int32_t>(q), k});
  std::sort(order.begin(), order.end(), [](const First& a, const First& b) { return a.place < b.place; });
  out.Pairs.reserve(order.size());
  for (const First& f : order) out.Pairs.push_back(parts[U(f.part)].peaks[f.peak]);
  out.Built = true;
}

namespace {

// The peaks of a run of items as Add_Peak adds them, in pair order, each
// with what on_peak is told of it (a spike: fwhm 0 at lo), but those
// that add to no grid point.
struct Detailed_Peaks {
  std::vector<Peak_Detail> peaks;
  int64_t formed = 0;
};

// A pair's peak into out as Add_Peak adds it, with what on_peak is told of
// it (a spike: fwhm 0 at lo), its pairs counted in out.formed when it has
// a width; nothing for a peak that adds to no grid point.
void Add_Detail(const Pair_Sum_Input& in, const Pair_Geometry& pg, int64_t pairs, Detailed_Peaks& out) {
  const int32_t n = static_cast<int32_t>(in.x.size());
  Peak_Width pw;
  if (!Width_Of(in, pg, pw)) return;
  Peak_Detail k{pg.asym, pg.generated, pg.translation, pg.r, pg.d, pg.w,         pg.u2,       pw.qf,
                pw.f,    pw.tau,       pw.fwhm,        0,    -1,   pg.sharpened, pg.isotropic};
  if (pw.fwhm > 0.0f && std::isfinite(pw.fwhm)) {
    out.formed += pairs;
    const auto [lo, hi] = Window(in, pg.r, pw.fwhm, n);
    k.lo = static_cast<int32_t>(lo - 1);
    k.hi = static_cast<int32_t>(hi - 1);
  } else {
    k.fwhm = 0.0f;
    const int64_t j = Spike_Point(in, pg.r);
    if (j < 1 || j > n) return;
    k.lo = k.hi = static_cast<int32_t>(j - 1);
  }
  if (k.lo <= k.hi) out.peaks.push_back(k);
}

// The items of a wave of the pair sum with on_peak (the peaks held at
// once) and the grid points of its blocks: fixed by the work alone.
constexpr int32_t Items_Per_Detailed_Wave = 256;
constexpr int32_t Points_Per_Detailed_Block = 128;

// The peaks of the chunks added to sum and read by on_peak on the pool,
// block by block of grid points: every point takes them in chunk order.
void Add_Detailed_Blocks(const Pair_Sum_Input& in, const std::vector<Detailed_Peaks>& chunks,
                         std::vector<double>& sum, int64_t* formed) {
  namespace th = vdl::threads;
  const int32_t n = static_cast<int32_t>(in.x.size());
  const int32_t blocks = th::Chunk_Count(n, Points_Per_Detailed_Block);
  std::vector<std::size_t> start;
  std::unique_ptr<const Peak_Detail*[]> of_block;
  Peaks_Of_Blocks(chunks, blocks, Points_Per_Detailed_Block, start, of_block);
  th::For_Chunks(blocks, [&](int32_t b) {
    const th::Chunk_Range range = th::Chunk_Of(b, n, Points_Per_Detailed_Block);
    for (std::size_t e = start[U(b)]; e < start[U(b) + 1]; ++e) {
      Peak_Detail k = *of_block[e];
      if (k.fwhm > 0.0f) {
        k.lo = std::max(k.lo, range.first);
        k.hi = std::min(k.hi, range.last - 1);
        Add_To_Sum(in, k.w, k.d, k.fwhm, k.lo, k.hi, sum, 0);
        (*in.on_peak)(k);
      } else if (k.lo >= range.first && k.lo < range.last) {
        Add_To_Sum(in, k.w, k.d, 0.0f, k.lo, k.lo, sum, 0);
      }
    }
  });
  for (const Detailed_Peaks& c : chunks)
    if (formed) *formed += c.formed;
}

// The pair sum of Add_Peak with on_peak on the pool, wave by wave of
// items: every point takes its peaks, and on_peak's calls, in pair order,
// as one pass over the pairs gives them.
void Sum_Detailed_Peaks_On_Threads(const Pair_Sum_Input& in, std::vector<float>& s, int64_t* formed) {
  namespace th = vdl::threads;
  std::vector<double> sum(s.size(), 0.0);
  const int32_t items = static_cast<int32_t>(in.phase->Atoms.Atoms.size() *
                                             in.phase->Generated_Atoms.Atoms.size());
  std::vector<Detailed_Peaks> chunks;
  for (int32_t wave = 0; wave < th::Chunk_Count(items, Items_Per_Detailed_Wave); ++wave) {
    const th::Chunk_Range w = th::Chunk_Of(wave, items, Items_Per_Detailed_Wave);
    chunks.assign(U(th::Chunk_Count(w.last - w.first, Items_Per_Chunk)), {});
    th::For_Chunks(static_cast<int32_t>(chunks.size()), [&](int32_t c) {
      const th::Chunk_Range r = th::Chunk_Of(c, w.last - w.first, Items_Per_Chunk);
      For_Pairs_Of_Items(in, U(w.first + r.first), U(w.first + r.last),
                         [&](const Pair_Geometry& pg) { Add_Detail(in, pg, 1, chunks[U(c)]); });
    });
    Add_Detailed_Blocks(in, chunks, sum, formed);
  }
  Round_Sums(sum, s);
}

// The distinct pairs of a chunk of their peaks: fixed by the work alone.
constexpr int32_t Distinct_Peaks_Per_Chunk = 256;

// Whether on_peak reads the peaks block by block on the pool: only where
// there are threads to share them, since one pass over the pairs gives the
// same bits with less memory.
bool Read_By_Blocks(const Pair_Sum_Input& in) {
  return in.on_peak && in.on_peak_by_blocks && vdl::threads::Thread_Count() > 1 &&
         !vdl::threads::In_Shared_Loop();
}

// A distinct pair as the geometry of its first pair, with the weight of
// them all.
Pair_Geometry Geometry_Of(const Distinct_Pair& p) {
  Pair_Geometry pg;
  pg.asym = p.asym;
  pg.generated = p.generated;
  pg.translation = p.translation;
  pg.r = p.r;
  pg.d = p.delta;
  pg.w = p.w;
  pg.u2 = p.u2;
  pg.sharpened = p.sharpened;
  pg.isotropic = p.isotropic;
  return pg;
}

}  // namespace

void Sum_Distinct_Peaks(const Pair_Sum_Input& in, const Distinct_Pairs& distinct, std::vector<float>& s,
                        int64_t* pairs_formed) {
  s.assign(in.x.size(), 0.0f);
  if (in.x.empty()) return;
  std::vector<double> sum(s.size(), 0.0);
  if (Read_By_Blocks(in)) {
    // The peaks of chunks of the distinct pairs, formed on the pool.
    namespace th = vdl::threads;
    const int32_t peaks = static_cast<int32_t>(distinct.Pairs.size());
    std::vector<Detailed_Peaks> chunks(U(th::Chunk_Count(peaks, Distinct_Peaks_Per_Chunk)));
    th::For_Chunks(static_cast<int32_t>(chunks.size()), [&](int32_t c) {
      const th::Chunk_Range r = th::Chunk_Of(c, peaks, Distinct_Peaks_Per_Chunk);
      chunks[U(c)].peaks.reserve(U(r.last - r.first));
      for (int32_t q = r.first; q < r.last; ++q) {
        const Distinct_Pair& p = distinct.Pairs[U(q)];
        Add_Detail(in, Geometry_Of(p), p.count, chunks[U(c)]);
      }
    });
    Add_Detailed_Blocks(in, chunks, sum, pairs_formed);
  } else {
    for (const Distinct_Pair& p : distinct.Pairs) {
      float fwhm = 0.0f;
      int64_t formed = 0;
      if (Add_Peak(in, Geometry_Of(p), sum, fwhm, &formed) && pairs_formed && formed > 0)
        *pairs_formed += p.count;
    }
  }
  Round_Sums(sum, s);
}

void Sum_Pair_Peaks(const Pair_Sum_Input& in, const Pair_Sum_Options& options, std::vector<float>& s,
                    std::vector<Pair_Entry>* pairs) {
  if (options.merge) {
    Distinct_Pairs distinct;
    Collect_Distinct_Pairs(in, distinct);
    Sum_Distinct_Peaks(in, distinct, s, options.pairs_formed);
    return;
  }
  s.assign(in.x.size(), 0.0f);
  if (in.x.empty()) return;
  if (!in.on_peak) {
    Sum_Peaks_On_Threads(in, options, s, pairs);
    return;
  }
  const std::size_t items = in.phase->Atoms.Atoms.size() * in.phase->Generated_Atoms.Atoms.size();
  if (Read_By_Blocks(in) && !(pairs && options.keep_pairs) && !options.pairs_kept &&
      items <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    Sum_Detailed_Peaks_On_Threads(in, s, options.pairs_formed);
    return;
  }
  std::vector<double> sum(s.size(), 0.0);
  For_Each_Pair(in, [&](const Pair_Geometry& pg) {
    float fwhm = 0.0f;
    if (!Add_Peak(in, pg, sum, fwhm, options.pairs_formed)) return;
    if (options.pairs_kept) ++*options.pairs_kept;
    if (pairs && options.keep_pairs)
      pairs->push_back({pg.r, pg.multiplicity, fwhm, pg.kind, pg.asym, pg.generated, pg.translation});
  });
  Round_Sums(sum, s);
}

void Apply_Termination(std::vector<float>& y, float qmax, float step) {
  const int32_t n = static_cast<int32_t>(y.size());
  if (n == 0) return;
  const int32_t m = 2 * n - 1;
  std::vector<vdl::fft::Complex> c(U(m), {0.0f, 0.0f});
  for (std::size_t j = 0; j < y.size(); ++j) c[j] = {y[j], 0.0f};
  const float product = qmax * step * static_cast<float>(m);
  const double kd = std::ceil(static_cast<double>(product) / (2.0 * std::numbers::pi));
  const int64_t kmax = static_cast<int64_t>(std::clamp(kd, 1.0, 4.0e9));
  const std::array<int32_t, 1> extents{m};
  c = vdl::fft::FFT_Array(c, extents);
  for (int64_t k = kmax - 1; k <= 2 * static_cast<int64_t>(n) - kmax && k < m; ++k)
    if (k >= 0) c[static_cast<std::size_t>(k)] = {0.0f, 0.0f};
  c = vdl::fft::FFT_Array(c, extents, std::nullopt, true);
  for (std::size_t j = 0; j < y.size(); ++j) y[j] = c[j].real();
}

namespace {

// A distance in 0.0001 angstrom: 10^4 r is exact in double, and below
// 2^52 adding a half is exact too, so that truncating it rounds halves up,
// as the nearest integer does.
int64_t Distance_Units(float r) {
  const double v = 10000.0 * static_cast<double>(r);
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return v >= 0.0 && v < 4.0e15 ? static_cast<int64_t>(v + 0.5) : Nearest(v);
}

// Pairs of a kind at one distance in 0.0001 angstrom, in ascending
// distance: the summed multiplicity of the pairs and the first of them.
template <typename Entry>
struct Distance_Run {
  int64_t units = 0;
  int64_t m = 0;
  const Entry* first = nullptr;
};

// The histogram of one kind from the runs of its pairs in ascending
// distance (run(e) the e-th of count: a single pair, or with tol above 0
// all the pairs of its distance), fwhm_of(pair) the width of a pair's
// peak, asked of the first pair of each distance only; false with message
// when a multiplicity does not fit 32 bits.
template <typename Runs, typename Fwhm>
bool Build_Kind_Histogram(std::size_t count, Runs&& run, Fwhm&& fwhm_of, int64_t tol, Pair_Histogram& h,
                          std::string& message) {
  std::size_t g = 0;
  while (g < count) {
    const auto head = run(g);
    const auto& first = *head.first;
    const int64_t ir0 = head.units;
    int64_t mult = 0;
    std::size_t e = g;
    for (; e < count; ++e) {
      const auto next = run(e);
      if (!(std::llabs(next.units - ir0) < tol)) break;
      mult += next.m;
    }
    if (e == g) {  // tol 0: every pair is its own distance
      mult = head.m;
      e = g + 1;
    }
    if (mult > std::numeric_limits<int32_t>::max()) {
      message = " => The pairs of kind " + std::to_string(h.Kind) + " at " + std::to_string(first.r) +
                " angstrom add up to a multiplicity above 2147483647";
      return false;
    }
    h.Multiplicity.push_back(static_cast<int32_t>(mult));
    h.Distance.push_back(static_cast<float>(static_cast<double>(ir0) / 10000.0));
    h.Fwhm.push_back(fwhm_of(first));
    h.Codes.push_back(
        {first.generated + 1, first.asym + 1, first.translation + 1, static_cast<int32_t>(mult)});
    g = e;
  }
  return true;
}

// The kinds of a chunk of the histograms.
constexpr int32_t Kinds_Per_Chunk = 64;

// The tolerance of a histogram's distances: half a grid step in 0.0001
// angstrom.
int64_t Distance_Tolerance(float step) { return Nearest(static_cast<double>(step * 5000.0f)); }

// What the histograms of a calculation are formed from: its input (the
// translations and sharpening mask its own copies) and the items of every
// kind, the runs (asymmetric-unit atom, parent of the generated atom) of a
// kind in ascending order and the generated atoms of each parent.
struct Histogram_Plan {
  Pair_Sum_Input in;
  std::vector<std::array<int32_t, 3>> translations;
  Translation_Floats floats;
  std::vector<char> mask;
  int64_t tol = 0;
  // From this distance on the width terms of a pair are above a half.
  float safe_from = std::numeric_limits<float>::infinity();
  std::vector<std::size_t> run_start;
  std::vector<std::array<int32_t, 2>> runs;
  std::vector<std::size_t> child_start;
  std::vector<int32_t> children;
  // The most pairs a kind may have for its runs to be formed as they come.
  std::size_t most_as_they_come = Most_Pairs_As_They_Come;
};

// The asymmetric-unit atoms and the kinds of a chunk of the plan's runs.
constexpr int32_t Atoms_Per_Plan_Chunk = 16;
constexpr int32_t Kinds_Per_Plan_Chunk = 4096;

std::shared_ptr<Histogram_Plan> Plan_Histograms(const Pair_Sum_Input& in, int32_t kind_count, float step) {
  auto plan = std::make_shared<Histogram_Plan>();
  Histogram_Plan& p = *plan;
  p.in = in;
  p.in.x = {};
  p.in.on_peak = nullptr;
  p.translations = *in.translations;
  p.in.translations = &p.translations;
  p.floats = Floats_Of(p.translations);
  if (in.sharp_mask) {
    p.mask = *in.sharp_mask;
    p.in.sharp_mask = &p.mask;
  }
  p.tol = Distance_Tolerance(step);
  {
    // Delta1 / r at most a quarter and Delta2 / r^2 at most a quarter, with
    // a margin that no rounding of the float terms crosses.
    const double d1 = std::max(0.0, static_cast<double>(in.phase->Delta1));
    const double d2 = std::fabs(static_cast<double>(in.phase->Delta2));
    const double from = 1.01 * (4.0 * d1 + 2.0 * std::sqrt(d2)) + 1.0e-3;
    if (from < 1.0e30 && Far_Pairs_Kept(in, static_cast<float>(from))) p.safe_from = static_cast<float>(from);
  }
  const job::PDF_Phase& ph = *in.phase;
  const int32_t na = static_cast<int32_t>(ph.Atoms.Atoms.size());
  const auto kind_of = [&](int32_t parent, int32_t i) {
    const int32_t k = in.kinds->Kind(parent, i);
    return k >= 0 && k < kind_count ? k : -1;
  };
  // The runs of each kind counted and placed on the pool, a chunk of
  // asymmetric-unit atoms at a time, then each kind's runs put in order.
  namespace th = vdl::threads;
  const auto each_run = [&](const auto& take) {
    th::For_Chunks(th::Chunk_Count(na, Atoms_Per_Plan_Chunk), [&](int32_t c) {
      const th::Chunk_Range r = th::Chunk_Of(c, na, Atoms_Per_Plan_Chunk);
      for (int32_t i = r.first; i < r.last; ++i)
        for (int32_t parent = 0; parent < na; ++parent)
          if (const int32_t k = kind_of(parent, i); k >= 0) take(k, i, parent);
    });
  };
  const auto next = [](std::size_t& at) {
    return std::atomic_ref<std::size_t>(at).fetch_add(1, std::memory_order_relaxed);
  };
  p.run_start.assign(U(kind_count) + 1, 0);
  each_run([&](int32_t k, int32_t, int32_t) { next(p.run_start[U(k) + 1]); });
  for (std::size_t k = 0; k < U(kind_count); ++k) p.run_start[k + 1] += p.run_start[k];
  p.runs.resize(p.run_start.back());
  std::vector<std::size_t> fill(p.run_start.begin(), p.run_start.end() - 1);
  each_run([&](int32_t k, int32_t i, int32_t parent) { p.runs[next(fill[U(k)])] = {i, parent}; });
  th::For_Chunks(th::Chunk_Count(kind_count, Kinds_Per_Plan_Chunk), [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, kind_count, Kinds_Per_Plan_Chunk);
    for (int32_t k = r.first; k < r.last; ++k)
      std::sort(p.runs.begin() + static_cast<std::ptrdiff_t>(p.run_start[U(k)]),
                p.runs.begin() + static_cast<std::ptrdiff_t>(p.run_start[U(k) + 1]));
  });
  p.child_start.assign(U(na) + 1, 0);
  for (const int32_t parent : ph.Generated_Parent) ++p.child_start[U(parent) + 1];
  for (std::size_t a = 0; a < U(na); ++a) p.child_start[a + 1] += p.child_start[a];
  p.children.resize(p.child_start.back());
  fill.assign(p.child_start.begin(), p.child_start.end() - 1);
  for (std::size_t g = 0; g < ph.Generated_Parent.size(); ++g)
    p.children[fill[U(ph.Generated_Parent[g])]++] = static_cast<int32_t>(g);
  return plan;
}

// A pair of a kind as its histogram reads it: the distance, the
// multiplicity and the codes, and what the width of its peak is formed
// from.
struct Kind_Pair {
  float r = 0.0f, u2 = 0.0f;
  int32_t m = 0;
  int32_t asym = 0, generated = 0, translation = 0;
  bool sharpened = false;
};

// The slot of a distance (in 0.0001 angstrom) among a kind's pairs: the
// summed multiplicity of its pairs and the first of them (the bits of its
// distance above its place in the list); units Empty_Units when empty.
constexpr int64_t Empty_Units = std::numeric_limits<int64_t>::min();
struct Units_Slot {
  int64_t units = Empty_Units;
  int64_t m = 0;
  uint64_t first = 0;
};

// The work of a chunk of kinds: the generated atoms of an asymmetric-unit
// atom, a kind's pairs in the order of the pair list and, in ascending
// distance, either their runs of one distance in 0.0001 angstrom, found
// through an open-addressed table of the distances (slots, those in use
// listed in used, emptied after each kind), or their keys (the place in
// the list in the low 32 bits) or the pairs themselves in order.
struct Kind_Work {
  std::vector<int32_t> generated;
  std::vector<Kind_Pair> pairs;
  std::vector<Units_Slot> slots;
  std::vector<uint32_t> place;  // of a used slot's first pair in pairs, as they come
  std::vector<std::size_t> used;
  std::vector<Distance_Run<Kind_Pair>> runs;
  std::vector<uint64_t> keys;
  enum class Order { Runs, Keys, In_Place } order = Order::Runs;
};

// Every pair of kind k in the order of the pair list (asymmetric-unit atom,
// generated atom, translation) whose width terms are not negative (as they
// are from safe_from on); generated is scratch.
template <typename Visit>
void For_Pairs_Of_Kind(const Histogram_Plan& p, int32_t k, std::vector<int32_t>& generated, Visit&& visit) {
  const std::size_t ng = p.in.phase->Generated_Atoms.Atoms.size();
  const Pair_Sum_Input& in = p.in;
  const float safe_from = p.safe_from;
  for (std::size_t r = p.run_start[U(k)]; r < p.run_start[U(k) + 1];) {
    // The runs of one asymmetric-unit atom: their generated atoms in order.
    const int32_t i = p.runs[r][0];
    generated.clear();
    for (; r < p.run_start[U(k) + 1] && p.runs[r][0] == i; ++r) {
      const std::size_t parent = U(p.runs[r][1]);
      generated.insert(generated.end(),
                       p.children.begin() + static_cast<std::ptrdiff_t>(p.child_start[parent]),
                       p.children.begin() + static_cast<std::ptrdiff_t>(p.child_start[parent + 1]));
    }
    std::sort(generated.begin(), generated.end());
    for (const int32_t g : generated) {
      const std::size_t item = U(i) * ng + U(g);
      For_Pairs_Of_Items(
          p.in, item, item + 1,
          [&visit, &in, safe_from](const Pair_Geometry& pg) {
            if (pg.r >= safe_from || !(Width_Term(in, pg.r) < 0.0f)) visit(pg);
          },
          &p.floats);
    }
  }
}

// The table of a kind's distances sized for n pairs: at least twice as
// many slots, all empty; the bits of its size.
int Size_Units_Table(Kind_Work& w, std::size_t n) {
  if (w.slots.size() < 2 * n || w.slots.size() < 16) {
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    w.slots.assign(size, {});
  }
  int bits = 0;
  while ((std::size_t{1} << bits) < w.slots.size()) ++bits;
  w.used.clear();
  return bits;
}

// The slot of a distance in 0.0001 angstrom, found or (empty) to take it,
// of a table of 2^bits slots.
Units_Slot& Slot_Of_Units(Kind_Work& w, int bits, int64_t units) {
  const std::size_t mask = w.slots.size() - 1;
  std::size_t at = static_cast<std::size_t>((static_cast<uint64_t>(units) * 0x9e3779b97f4a7c15ull) >>
                                            (64 - bits));
  while (w.slots[at].units != Empty_Units && w.slots[at].units != units) at = (at + 1) & mask;
  return w.slots[at];
}

// What a pair did to the slot of its distance.
enum class Slot_Change { Taken, First, Added };

// A pair of distance units, multiplicity m and key (the bits of its
// distance above its place in the list) added to the slot of its distance
// in a table of 2^bits slots, at: it took the empty slot, became its first
// pair (the least key) or only added its multiplicity.
Slot_Change Add_To_Slot(Kind_Work& w, int bits, int64_t units, int32_t m, uint64_t key, std::size_t& at) {
  Units_Slot& slot = Slot_Of_Units(w, bits, units);
  at = static_cast<std::size_t>(&slot - w.slots.data());
  if (slot.units == Empty_Units) {
    slot = {units, m, key};
    w.used.push_back(at);
    return Slot_Change::Taken;
  }
  slot.m += m;
  if (key >= slot.first) return Slot_Change::Added;
  slot.first = key;
  return Slot_Change::First;
}

// The runs of the used slots, each with the first of its pairs (of the
// list pairs), in ascending distance; the slots emptied.
void Runs_Of_Slots(Kind_Work& w, const std::vector<Kind_Pair>& pairs) {
  w.runs.clear();
  for (const std::size_t at : w.used) {
    Units_Slot& slot = w.slots[at];
    w.runs.push_back({slot.units, slot.m, &pairs[slot.first & 0xffffffffu]});
    slot = {};
  }
  std::sort(
      w.runs.begin(), w.runs.end(),
      [](const Distance_Run<Kind_Pair>& a, const Distance_Run<Kind_Pair>& b) { return a.units < b.units; });
}

// The runs of one distance of a kind's pairs (all of positive distance, at
// most 2^32 of them), in ascending distance: every pair's distance in
// 0.0001 angstrom looked up in the table, which grows to twice the pairs,
// the distances in use then sorted. A pair of larger units lies farther,
// so that the first pair of a run is the first of the sorted pairs of its
// distance: the least of the bits of the distance above the place.
void Runs_Of_Kind(Kind_Work& w) {
  const std::size_t n = w.pairs.size();
  const int bits = Size_Units_Table(w, n);
  std::size_t at = 0;
  for (std::size_t e = 0; e < n; ++e) {
    const Kind_Pair& q = w.pairs[e];
    Add_To_Slot(w, bits, Distance_Units(q.r), q.m, uint64_t{Bits(q.r)} << 32 | e, at);
  }
  Runs_Of_Slots(w, w.pairs);
}

// The runs of kind k as Runs_Of_Kind forms them from the kind's list of
// pairs, formed as the pairs come without the list: each distance keeps
// only its first pair, in pairs. False, the table left empty, when a
// distance is not positive or the pairs could number more than the plan's
// most_as_they_come (the list is formed then).
bool Runs_Of_Kind_As_They_Come(const Histogram_Plan& p, int32_t k, Kind_Work& w) {
  std::size_t items = 0;
  for (std::size_t r = p.run_start[U(k)]; r < p.run_start[U(k) + 1]; ++r) {
    const std::size_t parent = U(p.runs[r][1]);
    items += p.child_start[parent + 1] - p.child_start[parent];
  }
  const std::size_t most = items * p.translations.size();
  if (items > 0 && most / items != p.translations.size()) return false;
  if (most > p.most_as_they_come) return false;
  const int bits = Size_Units_Table(w, most);
  // The slots in use are those taken below, each of which sets its place.
  w.place.resize(w.slots.size());
  w.pairs.clear();
  uint64_t e = 0;
  bool positive = true;
  For_Pairs_Of_Kind(p, k, w.generated, [&](const Pair_Geometry& pg) {
    positive = positive && pg.r > 0.0f && std::isfinite(pg.r);
    const uint64_t key = uint64_t{Bits(pg.r)} << 32 | e++;
    const Kind_Pair q{pg.r, pg.u2, pg.multiplicity, pg.asym, pg.generated, pg.translation, pg.sharpened};
    std::size_t at = 0;
    switch (Add_To_Slot(w, bits, Distance_Units(pg.r), pg.multiplicity, key, at)) {
      case Slot_Change::Taken:
        w.place[at] = static_cast<uint32_t>(w.pairs.size());
        w.pairs.push_back(q);
        break;
      case Slot_Change::First: w.pairs[w.place[at]] = q; break;
      case Slot_Change::Added: break;
    }
  });
  for (const std::size_t at : w.used) w.slots[at].first = w.place[at];
  if (!positive) {
    for (const std::size_t at : w.used) w.slots[at] = {};
    return false;
  }
  Runs_Of_Slots(w, w.pairs);
  return true;
}

// The pairs of kind k in the order of the pair list and their order by
// distance, those of one distance in the order of the list: with a
// tolerance, their runs of one distance; otherwise the keys sorted as the
// bits of the distance (a positive float orders as its bits) above the
// place in the list.
void Pairs_Of_Kind(const Histogram_Plan& p, int32_t k, Kind_Work& w) {
  if (p.tol > 0 && Runs_Of_Kind_As_They_Come(p, k, w)) {
    w.order = Kind_Work::Order::Runs;
    return;
  }
  std::vector<Kind_Pair>& pairs = w.pairs;
  pairs.clear();
  For_Pairs_Of_Kind(p, k, w.generated, [&pairs](const Pair_Geometry& pg) {
    pairs.push_back({pg.r, pg.u2, pg.multiplicity, pg.asym, pg.generated, pg.translation, pg.sharpened});
  });
  const bool positive = std::all_of(w.pairs.begin(), w.pairs.end(),
                                    [](const Kind_Pair& q) { return q.r > 0.0f && std::isfinite(q.r); });
  const std::size_t n = w.pairs.size();
  if (n > std::numeric_limits<uint32_t>::max()) {
    std::stable_sort(w.pairs.begin(), w.pairs.end(),
                     [](const Kind_Pair& a, const Kind_Pair& b) { return a.r < b.r; });
    w.order = Kind_Work::Order::In_Place;
    return;
  }
  if (positive && p.tol > 0) {
    Runs_Of_Kind(w);
    w.order = Kind_Work::Order::Runs;
    return;
  }
  w.order = Kind_Work::Order::Keys;
  w.keys.resize(n);
  if (!positive) {
    for (std::size_t e = 0; e < n; ++e) w.keys[e] = e;
    std::stable_sort(w.keys.begin(), w.keys.end(),
                     [&w](uint64_t a, uint64_t b) { return w.pairs[a].r < w.pairs[b].r; });
    return;
  }
  for (std::size_t e = 0; e < n; ++e) w.keys[e] = uint64_t{Bits(w.pairs[e].r)} << 32 | e;
  std::sort(w.keys.begin(), w.keys.end());
}

// The histograms of kinds first to last - 1 of a plan, on the pool.
bool Form_Histograms(const Histogram_Plan& p, int32_t first, int32_t last, std::vector<Pair_Histogram>& out,
                     std::string& message) {
  namespace th = vdl::threads;
  const int32_t n = std::max(last - first, 0);
  // The records of an earlier batch keep their room for this one's.
  out.resize(U(n));
  const int32_t chunks = th::Chunk_Count(n, Kinds_Per_Chunk);
  std::vector<std::string> failed(U(chunks));
  th::For_Chunks(chunks, [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, n, Kinds_Per_Chunk);
    Kind_Work w;
    for (int32_t j = r.first; j < r.last; ++j) {
      Pair_Histogram& h = out[U(j)];
      h.Kind = first + j + 1;
      h.Multiplicity.clear();
      h.Codes.clear();
      h.Distance.clear();
      h.Fwhm.clear();
      Pairs_Of_Kind(p, first + j, w);
      const auto run = [&w](std::size_t e) {
        if (w.order == Kind_Work::Order::Runs) return w.runs[e];
        const Kind_Pair& q = w.order == Kind_Work::Order::Keys ? w.pairs[w.keys[e] & 0xffffffffu]
                                                               : w.pairs[e];
        return Distance_Run<Kind_Pair>{Distance_Units(q.r), q.m, &q};
      };
      // The width of the first pair of each distance only: its terms are
      // known not to be negative.
      const auto fwhm_of = [&p](const Kind_Pair& q) {
        Pair_Geometry pg;
        pg.r = q.r;
        pg.u2 = q.u2;
        pg.sharpened = q.sharpened;
        Peak_Width pw;
        Width_Of(p.in, pg, pw);
        return pw.fwhm > 0.0f && std::isfinite(pw.fwhm) ? pw.fwhm : 0.0f;
      };
      const std::size_t count = w.order == Kind_Work::Order::Runs ? w.runs.size() : w.pairs.size();
      if (!Build_Kind_Histogram(count, run, fwhm_of, p.tol, h, failed[U(c)])) return;
    }
  });
  for (const std::string& f : failed)
    if (!f.empty()) {
      message = f;
      return false;
    }
  return true;
}

// How far from the grid a pair may lie and still add to the sum: beyond
// the last point (or the nominal end of the grid) by more than 6.3 times
// the widest peak there and more than its window, a peak's window
// collapses onto the end point and its exponential underflows to an exact
// zero, or falls off the grid, and a spike is off the grid. Only for
// isotropic pairs without sharpening, whose widths are bounded here; r_hi
// otherwise or when the reach is no nearer.
float Reach_Of_Peaks(const Pair_Sum_Input& in) {
  const job::PDF_Phase& ph = *in.phase;
  if (in.sharp_mask || in.x.empty() || !(in.step > 0.0f)) return in.r_hi;
  double top_b[2] = {0.0, 0.0};
  const auto most_b = [](const auto& atoms, double& b) {
    for (const auto& a : atoms) {
      if (a.Thermal_Kind != "isotr" || !std::isfinite(a.Biso)) return false;
      b = std::max(b, static_cast<double>(a.Biso));
    }
    return true;
  };
  if (!most_b(ph.Atoms.Atoms, top_b[0]) || !most_b(ph.Generated_Atoms.Atoms, top_b[1])) return in.r_hi;
  double end = static_cast<double>(in.rmin) + (static_cast<double>(in.x.size()) - 0.5) * in.step;
  for (const float x : in.x) end = std::max(end, static_cast<double>(x));
  if (!(end > 0.0) || !std::isfinite(end)) return in.r_hi;
  const double far = in.r_hi, q = in.qbroad;
  const double u2 = (top_b[0] + top_b[1]) * 0.012665148;
  const double qf = 1.0 + q * q * far * far + std::max(0.0, -static_cast<double>(ph.Delta1)) / end +
                    std::max(0.0, -static_cast<double>(ph.Delta2)) / (end * end);
  double fwhm = 2.35482 * std::sqrt(std::max(0.0, u2 * qf));
  if (static_cast<double>(ph.Rcut) > end) fwhm *= std::max(1.0, std::fabs(static_cast<double>(ph.Sratio)));
  const double widths = std::max(7.0, static_cast<double>(in.window) + 1.0) * 1.01;
  const double reach = end + widths * fwhm + 2.0 * in.step + 1.0e-3 * end;
  return std::isfinite(reach) && reach < far ? static_cast<float>(reach) : in.r_hi;
}

}  // namespace

Pair_Histograms Held_Histograms(std::vector<Pair_Histogram> histograms) {
  Pair_Histograms h;
  h.Kinds = static_cast<int32_t>(histograms.size());
  auto held = std::make_shared<const std::vector<Pair_Histogram>>(std::move(histograms));
  h.Form = [held](int32_t first, int32_t last, std::vector<Pair_Histogram>& out, std::string&) {
    const int32_t n = static_cast<int32_t>(held->size());
    first = std::clamp(first, 0, n);
    last = std::clamp(last, first, n);
    out.assign(held->begin() + first, held->begin() + last);
    return true;
  };
  return h;
}

bool Build_Pair_Histograms(std::span<const Pair_Entry> ordered, int32_t kind_count, float step,
                           std::vector<Pair_Histogram>& histograms, std::string& message) {
  const int32_t kinds = std::max(kind_count, 0);
  histograms.assign(U(kinds), {});
  const int64_t tol = Distance_Tolerance(step);
  std::vector<std::vector<std::size_t>> of_kind(U(kinds));
  for (std::size_t e = 0; e < ordered.size(); ++e)
    if (ordered[e].kind >= 0 && ordered[e].kind < kinds) of_kind[U(ordered[e].kind)].push_back(e);
  for (int32_t k = 0; k < kinds; ++k) {
    Pair_Histogram& h = histograms[U(k)];
    h.Kind = k + 1;
    const std::vector<std::size_t>& sel = of_kind[U(k)];
    const auto run = [&](std::size_t e) {
      const Pair_Entry& pair = ordered[sel[e]];
      return Distance_Run<Pair_Entry>{Distance_Units(pair.r), pair.m, &pair};
    };
    if (!Build_Kind_Histogram(
            sel.size(), run, [](const Pair_Entry& e) { return e.fwhm; }, tol, h, message))
      return false;
  }
  return true;
}

Pair_Sum_Input Calculation_Input(const job::Job_State& job, int32_t phase_index,
                                 const job::PDF_Pattern& pattern, const Pair_Kinds& kinds,
                                 const Pdf_State& state) {
  const job::PDF_Phase& ph = job.Phases[U(phase_index)];
  const float dcell = Longest_Diagonal(ph.Cell);
  Pair_Sum_Input in;
  in.phase = &ph;
  in.kinds = &kinds;
  in.x = pattern.X;
  in.rmin = pattern.Rmin;
  in.step = pattern.Step;
  in.qbroad = pattern.Qbroad;
  in.translations = &state.Lattice_Translations;
  in.r_hi = pattern.Rmax + dcell;
  in.r_lo = std::max(pattern.Rmin - dcell, 0.1f);
  if (pattern.Rmin - dcell <= 0.1f) in.r_lo = 0.1f;
  bool any_sharp = false;
  for (const job::PDF_Phase& p : job.Phases) any_sharp = any_sharp || p.Sharp_On;
  if (any_sharp && U(phase_index) < state.Sharp_Mask.size() && !state.Sharp_Mask[U(phase_index)].empty())
    in.sharp_mask = &state.Sharp_Mask[U(phase_index)];
  return in;
}

Pair_Histograms Kind_Histograms(const Pair_Sum_Input& in, int32_t kind_count, float step,
                                std::size_t most_as_they_come) {
  std::shared_ptr<Histogram_Plan> plan = Plan_Histograms(in, kind_count, step);
  plan->most_as_they_come = most_as_they_come;
  Pair_Histograms h;
  h.Kinds = std::max(kind_count, 0);
  h.Form = [plan = std::shared_ptr<const Histogram_Plan>(plan)](
               int32_t first, int32_t last, std::vector<Pair_Histogram>& out, std::string& failure) {
    return Form_Histograms(*plan, first, last, out, failure);
  };
  return h;
}

bool Compute_Pair_Distribution(const job::Job_State& job, int32_t phase_index, job::PDF_Pattern& pattern,
                               const Pair_Kinds& kinds, Pdf_State& state, std::string& message) {
  const float t0 = Cpu_Time();
  const job::PDF_Phase& ph = job.Phases[U(phase_index)];
  state.Calculated_Gaussians = 0;
  const std::size_t n = pattern.X.size();
  if (n == 0 || !(pattern.Step > 0.0f)) {
    message = " => The grid of the pattern has no points or no step: nothing to calculate";
    return false;
  }
  const std::size_t nA = ph.Atoms.Atoms.size(), nG = ph.Generated_Atoms.Atoms.size();
  if (nA == 0 || nG == 0) {
    message = " => Phase " + std::to_string(phase_index + 1) + " has " + std::to_string(nA) +
              " atoms in its asymmetric unit and " + std::to_string(nG) +
              " in its cell or supercell: there is no pair to calculate";
    return false;
  }
  std::vector<float> eq(n, 1.0f), es(n, 1.0f);
  if (pattern.Qdamp > 0.0f)
    for (std::size_t j = 0; j < n; ++j) {
      const float q = pattern.Qdamp * pattern.X[j];
      eq[j] = std::exp(-(q * q) / 2.0f);
    }
  pattern.Ycalc.assign(n, 0.0f);
  if (ph.Diameter > 0.001f) Calc_Size_Envelope(pattern.X, ph.Diameter, ph.Size_Terms, es);

  const double candidates = Translation_Candidates(ph.Cell, pattern.Rmax);
  if (!(candidates <= Max_Translation_Candidates)) {
    message = " => The cell of phase " + std::to_string(phase_index + 1) +
              " is too small for the r range: the lattice translations to search cannot be counted";
    return false;
  }
  state.Lattice_Translations = Get_Lattice_Translations(ph.Cell, pattern.Rmin, pattern.Rmax);
  const Pair_Sum_Input in = Calculation_Input(job, phase_index, pattern, kinds, state);
  // Every pair is counted; only those that can reach the grid form peaks.
  std::vector<float> s;
  int64_t kept = 0;
  Pair_Sum_Options options;
  options.keep_pairs = false;
  options.pairs_kept = &kept;
  options.peak_reach = Reach_Of_Peaks(in);
  Sum_Pair_Peaks(in, options, s, nullptr);
  state.Calculated_Gaussians = static_cast<int32_t>(
      std::min<int64_t>(kept, std::numeric_limits<int32_t>::max()));

  // Centres are the atoms of one cell of the structure; the generated list
  // holds the whole supercell.
  const float cells = static_cast<float>(ph.Cell_Multiples[0] * ph.Cell_Multiples[1] * ph.Cell_Multiples[2]);
  const float centres = static_cast<float>(nG) / cells;
  for (std::size_t j = 0; j < n; ++j) {
    const float x = pattern.X[j];
    const float g = x > 0.0f ? s[j] / centres / x - 12.566371f * ph.Number_Density * x : 0.0f;
    pattern.Ycalc[j] = pattern.Scale * ph.Concentration * eq[j] * g * es[j];
  }
  if (pattern.Termination) Apply_Termination(pattern.Ycalc, pattern.Qmax, pattern.Step);
  const float t1 = Cpu_Time();
  Time_Message(" => CPU-time used to calculate PDF: ", t1 - t0);

  state.Pairs_PDF = {};
  if (!ph.Pair_File_On) return true;
  // The histograms are formed kind by kind from the pairs of each kind's
  // items: a kind's pairs in ascending distance, those of one distance in
  // the order of the pair list, as a stable ordering of the whole list
  // gives them. They are formed as the pair file is written, which holds
  // none of them longer than its batch.
  state.Pairs_PDF = Kind_Histograms(in, ph.Npairs, pattern.Step);
  Time_Message(" => CPU-time used to construct Pairs_PDF histogram: ", Cpu_Time() - t1);
  return true;
}

}  // namespace nanopair::pdf
