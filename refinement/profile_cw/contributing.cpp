// The reflections that reach each point of a pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/pattern_reflections/sort_reflections.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::profile_cw {

namespace {

constexpr int Listing_Unit = 7;
std::vector<std::vector<int64_t>> Ranges(Max_Patterns);

// The peak positions of the reflections prepared in the pass in hand.
struct Kept_Positions {
  bool held = false;
  int32_t pattern = 0;
  std::vector<float> x;        // reflection k at [k - 1]
  std::vector<uint8_t> ready;  // the same
  // The stored derivatives of ring slot o at rows[(o - 1) npar ..], one
  // row after the other, in place of DERSTO (which keeps them a slot
  // apart).
  int32_t npar = 0;
  std::vector<float> rows;
};
Kept_Positions Kept;

// Index of abscissa v on the pattern's points: the nearest grid point on a
// constant step, the bisection index otherwise.
int32_t Point_Index(int32_t p, int32_t n, float v) {
  const Pattern_Params& pat = Pattern(p);
  if (pat.Equal_Step == 1) {
    const float h = (v - pat.Thmin) / pat.Step + 1.5f;
    if (!(h > -2.0e9f)) return -2000000000;
    if (!(h < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(h);
  }
  return vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, p), static_cast<std::size_t>(n)), n,
                                       v);
}

void Stop(const std::string& box) { console::Warning_Message_Con(box, 1); }

}  // namespace

void detail::Hold_Peak_Positions(bool hold) {
  Kept.held = hold;
  Kept.pattern = 0;
  std::fill(Kept.ready.begin(), Kept.ready.end(), uint8_t{0});
  Kept.npar = hold ? std::max(Npar(), 0) : 0;
  const std::size_t size = static_cast<std::size_t>(Kept.npar) * static_cast<std::size_t>(Dim.MaxOVERL);
  if (hold && Kept.rows.size() < size) Kept.rows.resize(size);
}

const float* detail::Stored_Row(int32_t o) {
  if (!Kept.held || Kept.npar == 0) return nullptr;
  return Kept.rows.data() + static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(Kept.npar);
}

void detail::Ready_Peak_Positions(int32_t to, int32_t ip) {
  if (!Kept.held) return;
  const std::size_t need = static_cast<std::size_t>(std::max(to, 0));
  if (Kept.x.size() < need) {
    Kept.x.resize(std::max(need, static_cast<std::size_t>(Dim.MaxREFLX)), 0.0f);
    Kept.ready.resize(Kept.x.size(), 0);
  }
  // Only the reflections marked ready are read back.
  Kept.pattern = ip;
}

void Store_Derivatives(int32_t o, int32_t npar) {
  if (Kept.held && Kept.npar == npar) {
    float* row = Kept.rows.data() + static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(npar);
    for (int32_t j = 1; j <= npar; ++j) row[j - 1] = Deriv(j);
    return;
  }
  for (int32_t j = 1; j <= npar; ++j) Arr.DERSTO(o, j) = Deriv(j);
}

void detail::Keep_Peak_Positions(int32_t from, int32_t to, int32_t ip) {
  if (!Kept.held) return;
  const Pattern_Cycle_State& st = Cycle_Pattern(ip);
  for (int32_t k = from; k <= to; ++k) {
    if (!Was_Prepared(st, k)) continue;
    const std::size_t u = static_cast<std::size_t>(k - 1);
    Kept.x[u] = Shifted_Position(Phase_Of_Code(Arr.IREFS(k, ip)), ip, Arr.REFS(k, 2, ip));
    Kept.ready[u] = 1;
  }
}

float detail::Peak_Position(int32_t k, int32_t ph, int32_t ip, float xk) {
  const std::size_t u = static_cast<std::size_t>(k - 1);
  if (Kept.held && Kept.pattern == ip && u < Kept.ready.size() && Kept.ready[u] != 0) return Kept.x[u];
  return Shifted_Position(ph, ip, xk);
}

int32_t Phase_Of_Code(int32_t code) {
  const int32_t q = code / (1 << 27);
  return q < 0 ? 8 - q : q;
}

int64_t& KR(int32_t i, int32_t p) {
  std::vector<int64_t>& v = Ranges[static_cast<std::size_t>(p - 1)];
  if (v.size() < static_cast<std::size_t>(Dim.MaxPOINT)) v.resize(static_cast<std::size_t>(Dim.MaxPOINT), 0);
  return v[static_cast<std::size_t>(i - 1)];
}

int32_t First_Of(int64_t kr) { return static_cast<int32_t>(kr % Dim.MaxREFLX); }
int32_t Last_Of(int64_t kr) {
  // The quotient is below MaxREFLX but for a range out of the table: one
  // division (with First_Of's, one instruction) where it is.
  const int64_t q = kr / Dim.MaxREFLX;
  return static_cast<int32_t>(q >= 0 && q < Dim.MaxREFLX ? q : q % Dim.MaxREFLX);
}

namespace {

// The reflections of pattern p, over its phases.
int32_t Pattern_Reflections(int32_t p) {
  int32_t nr = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) nr += Phase_Pat(q, p).Nrefl_Phase;
  return nr;
}

// The points each reflection of pattern p (n points) reaches, first and
// last, at its present place and widths: its window of Wdt widths.
std::vector<std::pair<int32_t, int32_t>> Reflection_Reach(int32_t p, int32_t n) {
  const int32_t nr = Pattern_Reflections(p);
  std::vector<std::pair<int32_t, int32_t>> reach(static_cast<std::size_t>(std::max(nr, 0)));
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  const auto reach_of = [&](int32_t j) {
    const int32_t ph = Phase_Of_Code(Arr.IREFS(j, p));
    const float hw = Arr.REFS(j, 1, p), xk = Arr.REFS(j, 2, p);
    const int32_t npr = Phase_Pat(ph, p).Npr;
    const pattern_reflections::Peak_Reach window = pattern_reflections::Reach_Of_Peak(
        p, npr, hw, Arr.HALFL(j, p), Arr.REFS(j, 5, p), Arr.REFS(j, 6, p));
    const float left = window.Left, right = window.Right;
    float s = 0.0f;
    if (pc.IXUNIT == 0) {
      const float th = xk * 0.5f / 57.29578f;
      s = Pattern_Value(Pat_Zero, p) + Phase_Value(ph, Ph_Zero, p) +
          (Pattern_Value(Pat_SyCos, p) + Phase_Value(ph, Ph_SyCos, p)) * std::cos(th) +
          (Pattern_Value(Pat_SySin, p) + Phase_Value(ph, Ph_SySin, p)) * std::sin(2.0f * th);
    } else if (pc.IXUNIT == 1) {
      const float d = Arr.REFS(j, 4, p);
      s = Pattern_Value(Pat_Zero, p) + Irf(p).Zero_i + pat.Dtt2_Eff * d * d;
    } else if (pc.IXUNIT == 2) {
      const float d = Arr.REFS(j, 4, p);
      s = pat.Dtt2_Eff / (d * d) + Pattern_Value(Pat_Zero, p);
    }
    // A listed reflection whose window lies wholly past either end of the
    // points reaches none of them (1, 0).
    const int32_t lo = std::max(Point_Index(p, n, xk - left + s), 1);
    const int32_t hi = std::min(Point_Index(p, n, xk + right + s), n);
    reach[static_cast<std::size_t>(j - 1)] = lo <= hi ? std::pair{lo, hi} : std::pair{1, 0};
  };
  // Each reflection's reach is its own, on the threads.
  constexpr int32_t Chunk = 256;
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(nr, Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, nr, Chunk);
    for (int32_t j = range.first + 1; j <= range.last; ++j) reach_of(j);
  });
  return reach;
}

// The reach of every reflection of each pattern when its points were last
// ordered.
std::vector<std::vector<std::pair<int32_t, int32_t>>> Ordered_Reach(Max_Patterns);

}  // namespace

bool Contributing_Ranges_Fit(int32_t p, int32_t n_points) {
  const auto& then = Ordered_Reach[static_cast<std::size_t>(p - 1)];
  const auto now = Reflection_Reach(p, n_points);
  if (now.size() != then.size()) return false;
  // The agreement factors count the points the ranges hold: a range one
  // point longer or shorter than the window of the refined values counts
  // other points than a run started from those values.
  for (std::size_t j = 0; j < now.size(); ++j)
    if (now[j] != then[j]) return false;
  return true;
}

namespace {

thread_local bool Placing = false;

// Placing on this thread while the object lives (also when a preparation
// throws).
struct Scoped_Placing {
  explicit Scoped_Placing(bool on) { Placing = on; }
  ~Scoped_Placing() { Placing = false; }
  Scoped_Placing(const Scoped_Placing&) = delete;
  Scoped_Placing& operator=(const Scoped_Placing&) = delete;
};

// Reflections prepared apart from the points' pass: on a row of
// derivatives of their own, reporting nothing (the pass reports the widths
// and the kernels' notes), for as long as it stands.
struct Quiet_Preparation {
  std::vector<float> row = std::vector<float>(static_cast<std::size_t>(std::max({Dim.MaxPARAM, Npar(), 1})));
  const Scoped_Deriv_Row own{row.data()};
  const detail::Scoped_Quiet_Prepare quiet;
  structure_factors::Kernel_Notes noted;
  const structure_factors::Scoped_Kernel_Notes notes{&noted};
};

// Reflections from..to of pattern p prepared reporting nothing (the pass
// reports the widths and the kernels' notes), on a row of derivatives of
// their own; with placing, each only placed, but the first of a phase whose
// kernel has a set-up to make.
void Prepare_Unreported(int32_t p, Prepare_Routine prepare, int32_t from, int32_t to, bool placing) {
  const Quiet_Preparation quietly;
  bool neg_g = false, neg_l = false;
  std::array<bool, Max_Phases> ready{};
  for (int32_t r = from; r <= to; ++r) {
    const int32_t q = Phase_Of_Code(Arr.IREFS(r, p));
    bool whole = !placing;
    if (!whole && q >= 1 && q <= Max_Phases && !ready[static_cast<std::size_t>(q - 1)]) {
      whole = structure_factors::Kind_Pending(p, q);
      // A set-up made may change what the other phases have pending.
      if (whole)
        ready.fill(false);
      else
        ready[static_cast<std::size_t>(q - 1)] = true;
    }
    const Scoped_Placing placed(!whole);
    prepare(r, p, neg_g, neg_l);
  }
}

}  // namespace

bool Placing_Only() { return Placing; }

void Prepare_Unreached_Reflections(int32_t p, Prepare_Routine prepare) {
  const int32_t nr = Pattern_Reflections(p);
  int32_t reached = 0;
  for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i) {
    const int64_t k = KR(i, p);
    if (k == Dim.MaxREFLX || First_Of(k) == 0 || Last_Of(k) == 0) continue;
    reached = std::max(reached, Last_Of(k));
  }
  Prepare_Unreported(p, prepare, reached + 1, nr, false);
}

void Order_Contributing_Reflections(int32_t p, int32_t n_points) {
  const int32_t nr = Pattern_Reflections(p);
  console::Print_Message_Number_Con(" Ordering reflections contributing to each point for pattern:", p, 0.0f,
                                    1);
  if (Pcr.NPHASE > 1) pattern_reflections::Sort_Reflections(p, Dim.MaxREFLX, 1000);
  const int32_t n = n_points;
  if (n < 1) {
    Stop(" NO REFLECTIONS FOUND -> Check your input data");
    return;
  }
  std::vector<int32_t> first(static_cast<std::size_t>(n), 0), last(static_cast<std::size_t>(n), 0);
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  auto& reach = Ordered_Reach[static_cast<std::size_t>(p - 1)];
  reach = Reflection_Reach(p, n);
  // The last reflection reaching a point is the last one written there,
  // and the first one the last written when they are taken from the end:
  // each of at most Point_Chunks chunks of points writes its own, on the
  // threads (each chunk passes over every reflection).
  constexpr int32_t Point_Chunks = 32, Least_Points_Per_Chunk = 1024;
  const int32_t per_chunk = std::max(Least_Points_Per_Chunk, (n + Point_Chunks - 1) / Point_Chunks);
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, per_chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, n, per_chunk);
    const int32_t a = range.first + 1, b = range.last;  // points a..b
    const auto write = [&](std::vector<int32_t>& to, int32_t j) {
      const auto [lo, hi] = reach[static_cast<std::size_t>(j - 1)];
      const int32_t from = std::max(lo, a), until = std::min(hi, b);
      if (from <= until) std::fill(to.begin() + (from - 1), to.begin() + until, j);
    };
    for (int32_t j = 1; j <= nr; ++j) write(last, j);
    for (int32_t j = nr; j >= 1; --j) write(first, j);
  });
  for (int32_t k = 0; k < std::min(pc.NEXCRG, Max_Excluded); ++k) {
    const float low = pat.Excl_Low[static_cast<std::size_t>(k)],
                high = pat.Excl_High[static_cast<std::size_t>(k)];
    if (pat.Thmin >= high) continue;
    const int32_t lo = std::max(Point_Index(p, n, low), 1);
    const int32_t hi = std::min(Point_Index(p, n, high), n);
    for (int32_t i = lo; i <= hi; ++i) {
      first[static_cast<std::size_t>(i - 1)] = 0;
      last[static_cast<std::size_t>(i - 1)] = 1;
    }
    if (hi == n) break;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (first[static_cast<std::size_t>(i)] > 1) {
      first[static_cast<std::size_t>(i)] = 1;
      break;
    }
  }
  const int64_t base = Dim.MaxREFLX;
  int64_t* const kr = &KR(1, p);  // the ranges of points 1..n, one after the other
  for (int32_t i = 1; i <= n; ++i)
    kr[i - 1] = base * last[static_cast<std::size_t>(i - 1)] + first[static_cast<std::size_t>(i - 1)];
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t f = first[static_cast<std::size_t>(i - 1)], l = last[static_cast<std::size_t>(i - 1)];
    if (f == 0) continue;
    const int32_t count = l - f + 1;
    if (count > Dim.MaxOVERL) {
      console::Print_Message_Con(" Excessive peak overlap! (see *.OUT)");
      (void)records::Write_Formatted(Listing_Unit, "(a,i3)", {" => Excessive peak overlap for pattern ", p});
      (void)records::Write_Formatted(Listing_Unit, "(2(a,i5),a)",
                                     {"    at the ", i, "th step there are ", count, " reflections"});
      (void)records::Write_Formatted(Listing_Unit, "(a)", {" => Solutions: "});
      (void)records::Write_Formatted(Listing_Unit, "(a,f8.3)",
                                     {"    Decrease the value of *WDT* which is now ", pat.Wdt});
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {"    Perhaps the FWHM parameters give too broad peaks"});
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {"    Change the starting values of FWHM parameters!"});
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {"    The maximun allowed number of reflections contributing"});
      (void)records::Write_Formatted(Listing_Unit, "(a,i6)", {"    to a single point is: ", Dim.MaxOVERL});
      Stop(" Excessive peak overlap");
      return;
    }
  }
  int32_t i0 = 0;
  for (int32_t i = 1; i <= n && i0 == 0; ++i)
    if (kr[i - 1] != 0 && kr[i - 1] != base) i0 = i;
  if (i0 == 0) {
    Stop(" NO REFLECTIONS FOUND -> Check your input data");
    return;
  }
  if (Arr.REFS(first[static_cast<std::size_t>(i0 - 1)], 2, p) >= pat.AsyLim &&
      Phase_Param_No(1, Ph_Asy1, p) != 0 && pc.IXUNIT == 0) {
    (void)records::Write_Formatted(Listing_Unit, "(a)", {" => Asymmetry parameters usage invalid !!"});
    console::Print_Message_Con(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    Stop(" Asymmetry parameters usage invalid !!");
    return;
  }
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (std::fabs(Phase_Value(q, Ph_Pref1, p)) <= 1.0e-7f &&
        std::fabs(Phase_Value(q, Ph_Pref2, p)) <= 1.0e-7f && Phase_Param_No(q, Ph_Pref2, p) != 0) {
      (void)records::Write_Formatted(Listing_Unit, "(a)", {" => Preferred orientation usage invalid !!"});
      console::Print_Message_Con(" Preferred orientation usage invalid !!");
      Stop(" Preferred orientation usage invalid !!");
      return;
    }
  }
}

namespace {

// The points of the constant-wavelength routines run on the threads: what
// they write is per point (YC, VAR, the derivatives), per thread (the peak
// state and the phase shapes) or only read by them. The cursor of a
// refined interpolated background moves on this thread, as the points are
// handed out.
bool On_Threads(Point_Routine point, bool on_threads) {
  if (vdl::threads::Thread_Count() <= 1) return false;
  return on_threads || point == Calc_Yi_CW || point == Calc_Yi_CW_B || point == Calc_Yi_CW_C;
}

struct Block_Point {
  int32_t i = 0, first = 0, last = 0;
  int32_t bkg_segment = 1;  // the point's segment of the background
  struct {
    int32_t i = 0, segment = 1;
  } bkg_from;  // the background cursor before the point
};

// The points of a block computed on the threads, in chunks of a fixed size
// that each start from the peak state and shapes of the calling thread;
// their terms are then added in point order.
void Run_Block(int32_t p, Point_Routine point, std::vector<Block_Point>& block) {
  if (block.empty()) return;
  namespace ps = qd::peak_shapes;
  const int32_t npar = Npar(), n = static_cast<int32_t>(block.size());
  float* rows = detail::Begin_Point_Block(npar, n);
  // Chunks of fewer points the more parameters each point derives (a
  // chunk starts with a copy of the peak state and shapes).
  const int32_t size = std::clamp(2048 / std::max(npar, 1), 8, 64);
  // A point costs about as much as the reflections reaching it, which grow
  // along the pattern: the costliest chunks go first.
  std::vector<int64_t> costs(static_cast<std::size_t>(vdl::threads::Chunk_Count(n, size)), 0);
  for (int32_t t = 0; t < n; ++t) {
    const Block_Point& b = block[static_cast<std::size_t>(t)];
    costs[static_cast<std::size_t>(t / size)] += 1 + (b.first != 0 ? std::max(b.last - b.first + 1, 0) : 0);
  }
  const auto chunk = [&](int32_t first, int32_t last) {
    struct On_Thread {
      detail::Point_Context ctx;
      On_Thread() { detail::Point_On_Thread = &ctx; }
      ~On_Thread() { detail::Point_On_Thread = nullptr; }
      On_Thread(const On_Thread&) = delete;
      On_Thread& operator=(const On_Thread&) = delete;
    } here;
    for (int32_t t = first; t < last; ++t) {
      const Block_Point& b = block[static_cast<std::size_t>(t)];
      here.ctx = {b.first, b.last, rows + static_cast<std::size_t>(t) * static_cast<std::size_t>(npar), t,
                  b.bkg_segment};
      point(b.i, p, Arr.TXV(b.i, p));
    }
  };
  ps::For_Chunks_From_Peak_State(n, size, chunk, costs);
  detail::End_Point_Block();
  block.clear();
}

// The reflections of a pattern prepared on the threads: the
// constant-wavelength preparations (general, short and profile-7, or one
// that says it keeps to the rules of the threads) of phases whose structure factors the kernels take on
// threads (crystal structures and structural modes; profile-matching
// phases have none). What a reflection writes is its own (its entries, its
// ring slot, its row of derivatives) or read only.
bool Prepare_On_Threads(int32_t p, Prepare_Routine prepare, bool on_threads) {
  if (!on_threads && prepare != Prepare_Refl_CW && prepare != Prepare_Refl_CW_B &&
      prepare != Prepare_Refl_CW_C)
    return false;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (Phase_Pat(q, p).Contrib == 0) continue;
    const int32_t jbt = std::abs(Phase(q).Jbt);
    if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) continue;
    if (!structure_factors::Kind_On_Threads(q)) return false;
  }
  return true;
}

// Reflections a..b prepared in fixed chunks on the threads. A chunk in
// which a reflection has a width to report, or a kernel a warning to give,
// makes the whole stretch be prepared again on this thread, one reflection
// after the other, for the listing's lines and order.
void Prepare_Stretch(int32_t p, Prepare_Routine prepare, int32_t a, int32_t b, bool& neg_g, bool& neg_l) {
  const int32_t n = b - a + 1;
  if (n < 1) return;
  // Chunks of Long reflections, whose threads seldom write the same lines
  // of the reflections' entries, then, for the last quarter or more, of
  // Short ones, which leave no thread long at the end.
  constexpr int32_t Long = 64, Short = 8;
  const int32_t long_items = (n - n / 4) / Long * Long, long_chunks = long_items / Long;
  const int32_t chunks = long_chunks + vdl::threads::Chunk_Count(n - long_items, Short);
  const std::size_t room = static_cast<std::size_t>(std::max({Dim.MaxPARAM, Npar(), 1}));
  std::vector<uint8_t> unreported(static_cast<std::size_t>(chunks), 0);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, long_items, Long);
    if (c >= long_chunks) {
      range = vdl::threads::Chunk_Of(c - long_chunks, n - long_items, Short);
      range = {range.first + long_items, range.last + long_items};
    }
    thread_local std::vector<float> row;
    row.resize(room);
    const Scoped_Deriv_Row own(row.data());
    const detail::Scoped_Quiet_Prepare quiet;
    structure_factors::Kernel_Notes noted;  // dropped: given again on this thread
    const structure_factors::Scoped_Kernel_Notes notes(&noted);
    bool g = false, l = false;
    for (int32_t t = range.first; t < range.last; ++t) prepare(a + t, p, g, l);
    unreported[static_cast<std::size_t>(c)] = detail::Quiet.unreported || !noted.empty() ? 1 : 0;
    detail::Keep_Peak_Positions(a + range.first, a + range.last - 1, p);
  });
  if (std::find(unreported.begin(), unreported.end(), uint8_t{1}) == unreported.end()) return;
  for (int32_t r = a; r <= b; ++r) prepare(r, p, neg_g, neg_l);
  detail::Keep_Peak_Positions(a, b, p);
}

// Reflections a..b only placed, quietly, on the threads: in runs of at
// most MaxOVERL, whose ring slots are their own, one after the other, so
// that each slot is left as one thread leaves it. A placing forms no
// structure factor and reports nothing.
void Place_Stretch(int32_t p, Prepare_Routine prepare, int32_t a, int32_t b) {
  // A placing is short: chunks long enough that the threads seldom write
  // the same lines of the reflections' entries.
  constexpr int32_t Chunk = 64;
  const int32_t run = std::max(Dim.MaxOVERL, 1);
  for (int32_t r0 = a; r0 <= b; r0 += run) {
    const int32_t n = std::min(b, r0 + run - 1) - r0 + 1;
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Chunk), [&](int32_t c) {
      const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, n, Chunk);
      const Quiet_Preparation quietly;
      const Scoped_Placing placed(true);
      bool g = false, l = false;
      for (int32_t t = range.first; t < range.last; ++t) prepare(r0 + t, p, g, l);
    });
  }
}

// Reflections from..to prepared in runs of at most MaxOVERL, whose ring
// slots are their own, each run on the threads (or on this one) and then
// kept in order. What a phase's kernel keeps for the cycle is built on
// this thread first; a reflection whose kernel has a set-up still to make
// (one that writes to the listing, the atoms or shared caches) is prepared
// on this thread between the stretches before and after it, so that the
// set-up and its lines come where one thread makes them. A phase found
// ready is taken as ready until the next set-up made on this thread (the
// threads make none).
void Prepare_Ahead(int32_t p, Prepare_Routine prepare, bool threads, int32_t from, int32_t to, bool& neg_g,
                   bool& neg_l) {
  const int32_t run = std::max(Dim.MaxOVERL, 1);
  for (int32_t r0 = from; r0 <= to; r0 += run) {
    const int32_t r1 = std::min(to, r0 + run - 1);
    detail::Ready_Peak_Positions(r1, p);
    if (threads) {
      std::array<bool, Max_Phases> ready{};
      int32_t a = r0;
      for (int32_t r = r0; r <= r1; ++r) {
        const int32_t q = Phase_Of_Code(Arr.IREFS(r, p));
        const bool kept = q >= 1 && q <= Max_Phases;
        const bool seen_ready = kept && ready[static_cast<std::size_t>(q - 1)];
        if (seen_ready || !structure_factors::Kind_Pending(p, q)) {
          if (!seen_ready) structure_factors::Ready_Kind_On_Threads(p, q);
          if (kept) ready[static_cast<std::size_t>(q - 1)] = true;
          continue;
        }
        Prepare_Stretch(p, prepare, a, r - 1, neg_g, neg_l);
        prepare(r, p, neg_g, neg_l);
        detail::Keep_Peak_Positions(r, r, p);
        ready.fill(false);
        a = r + 1;
      }
      Prepare_Stretch(p, prepare, a, r1, neg_g, neg_l);
    } else {
      for (int32_t r = r0; r <= r1; ++r) prepare(r, p, neg_g, neg_l);
      detail::Keep_Peak_Positions(r0, r1, p);
    }
  }
}

// The listed reflections from `from` on, past the reach of every point (a
// peak beyond the end whose window reaches none of the points), prepared
// after the points so that each holds the values of the cycle (its place,
// widths and structure factor) for the listing and the files; on a row of
// derivatives of its own, quietly, leaving the state of the last point.
void Prepare_Unreached(int32_t p, Prepare_Routine prepare, int32_t from) {
  const int32_t nr = Pattern_Reflections(p);
  if (from > nr) return;
  const Quiet_Preparation quietly;
  bool neg_g = false, neg_l = false;
  Prepare_Ahead(p, prepare, false, from, nr, neg_g, neg_l);
}

}  // namespace

void Place_Reflections(int32_t p, Prepare_Routine prepare, bool on_threads) {
  const int32_t nr = Pattern_Reflections(p);
  if (vdl::threads::Thread_Count() <= 1 || !Prepare_On_Threads(p, prepare, on_threads)) {
    Prepare_Unreported(p, prepare, 1, nr, true);
    return;
  }
  // As Prepare_Unreported: the reflections between two that are prepared
  // whole on this thread are placed on the threads.
  std::array<bool, Max_Phases> ready{};
  int32_t a = 1;
  for (int32_t r = 1; r <= nr; ++r) {
    const int32_t q = Phase_Of_Code(Arr.IREFS(r, p));
    if (q < 1 || q > Max_Phases || ready[static_cast<std::size_t>(q - 1)]) continue;
    if (!structure_factors::Kind_Pending(p, q)) {
      ready[static_cast<std::size_t>(q - 1)] = true;
      continue;
    }
    Place_Stretch(p, prepare, a, r - 1);
    Prepare_Unreported(p, prepare, r, r, false);
    ready.fill(false);
    a = r + 1;
  }
  Place_Stretch(p, prepare, a, nr);
}

float* Point_Derivatives() { return detail::Point_Deriv(); }

void Point_Window(int32_t p, int32_t& first, int32_t& last) {
  const Pattern_Cycle_State& st = Cycle_Pattern(p);
  first = detail::Point_On_Thread ? detail::Point_On_Thread->first : st.FIRST_REF;
  last = detail::Point_On_Thread ? detail::Point_On_Thread->last : st.LAST_REF;
}

bool Quiet_Width() {
  if (!detail::Quiet.on) return false;
  detail::Quiet.unreported = true;
  return true;
}

void Calc_Pattern(int32_t p, Prepare_Routine prepare, Point_Routine point, bool& neg_g, bool& neg_l,
                  bool on_threads) {
  Pattern_Cycle_State& st = Cycle_Pattern(p);
  st.Prepared.assign(static_cast<std::size_t>(Dim.MaxREFLX), 0);
  // The tables and the kept terms end with the pass, also when it is cut
  // short by an exception.
  struct Pass {
    Pass() {
      detail::Hold_Parameter_Roles(true);
      detail::Hold_Peak_Positions(true);
      detail::Defer_Normal_Sums(true);
      structure_factors::Hold_Atom_Tables(true);
    }
    ~Pass() {
      structure_factors::Hold_Atom_Tables(false);
      detail::Discard_Point_Terms(false);
      detail::Defer_Normal_Sums(false);
      detail::Hold_Peak_Positions(false);
      detail::Hold_Parameter_Roles(false);
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
  } pass;
  const bool threads = On_Threads(point, on_threads);
  // On the threads the reflections of a block are prepared when the block
  // is computed: all of them stay in the ring until then.
  const bool ahead = threads && Prepare_On_Threads(p, prepare, on_threads);
  const bool cursor = threads && st.BKG_REFINED && Bkg_Interp(p);
  std::vector<Block_Point> block;
  int32_t room = 0, lo = 0, hi = 0;  // the block's room and the reflections its points reach
  if (threads) {
    detail::Build_Factor_Tables(p, Npar());
    room = detail::Point_Block_Room(Npar());
    block.reserve(static_cast<std::size_t>(room));
  }
  Block_Point last_point;  // the last point computed
  int32_t next = 1;
  const int64_t* const ranges = &KR(1, p);  // the points' reflection ranges, point 1 first
  for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i) {
    const int64_t k = ranges[i - 1];
    if (k == Dim.MaxREFLX) continue;
    const int32_t first = First_Of(k), last = Last_Of(k);
    st.FIRST_REF = first;
    st.LAST_REF = last;
    ++st.NPT_REFL;
    const bool bragg = first != 0 && last != 0;
    if (!bragg && !st.BKG_REFINED) continue;
    if (bragg) {
      ++st.NPT_BRAGG;
      if (threads) {
        // Every reflection of a block stays in the ring of stored
        // derivatives until the block is computed.
        if (hi > 0 && std::max(hi, last) - std::min(lo, first) + 1 > Dim.MaxOVERL) {
          if (ahead) {
            Prepare_Ahead(p, prepare, true, next, hi, neg_g, neg_l);
            next = std::max(next, hi + 1);
          }
          Run_Block(p, point, block);
          hi = 0;
        }
        lo = hi > 0 ? std::min(lo, first) : first;
        hi = std::max(hi, last);
      }
      if (!ahead) {
        Prepare_Ahead(p, prepare, false, next, last, neg_g, neg_l);
        next = std::max(next, last + 1);
      }
    }
    last_point = {i, first, last, 1, {}};
    if (!threads) {
      point(i, p, Arr.TXV(i, p));
      continue;
    }
    if (cursor) {
      last_point.bkg_from = {st.LAST_BKG_POINT, st.LAST_BKG_SEG};
      last_point.bkg_segment = detail::Step_Background_Cursor(i, p, Arr.TXV(i, p));
    }
    block.push_back(last_point);
    if (static_cast<int32_t>(block.size()) == room) {
      if (ahead) {
        Prepare_Ahead(p, prepare, true, next, hi, neg_g, neg_l);
        next = std::max(next, hi + 1);
      }
      Run_Block(p, point, block);
      hi = 0;
    }
  }
  if (threads && last_point.i != 0) {
    if (ahead) {
      Prepare_Ahead(p, prepare, true, next, hi, neg_g, neg_l);
      next = std::max(next, hi + 1);
    }
    Run_Block(p, point, block);
    // The last point once more on this thread, adding nothing: the state it
    // leaves (the peak state, the shapes, DERIV, the background cursor
    // stepped again from where it was before that point) is that of a pass on
    // one thread.
    const int32_t first = st.FIRST_REF, last = st.LAST_REF;
    st.FIRST_REF = last_point.first;
    st.LAST_REF = last_point.last;
    if (cursor) {
      st.LAST_BKG_POINT = last_point.bkg_from.i;
      st.LAST_BKG_SEG = last_point.bkg_from.segment;
    }
    detail::Discard_Point_Terms(true);
    point(last_point.i, p, Arr.TXV(last_point.i, p));
    detail::Discard_Point_Terms(false);
    st.FIRST_REF = first;
    st.LAST_REF = last;
  }
  Prepare_Unreached(p, prepare, next);
}

}  // namespace qd::profile_cw
