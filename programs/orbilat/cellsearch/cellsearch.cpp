/*
 * Finds a unit cell by turning the visible lattice points into length-sorted vectors, averaging
 * these into directions and trying triples of directions as reciprocal bases. Data moves one way
 * through the helpers, which Search_Cell runs in order. The sort must precede the grouping,
 * because the first free vector leads each direction and triples are tried from the front of that
 * list. One score, the mean distance of indices from integers, filters the candidates, filters the
 * settled cells and ranks the results. Plane indices come last because they are read from the
 * point indices.
 */
#include "orbilat/cellsearch/cellsearch.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/niggli.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/cell/twofold_axes.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/numerics/tolerance.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace orbilat::cellsearch {

namespace {

using job::Console;
using records::Formatted_Text;
using vdl::cell::Mat3R;
using vdl::cell::Vec3R;

constexpr float Shortest = 0.008f;  // also the length window of an average
// Degrees between two vectors: below the first they count as parallel, above the second as
// opposite.
constexpr float Same_Angle = 5.0f, Opposite_Angle = 175.0f;
// Compared with the inverse of a reciprocal determinant: a cubic basis of edge 0.25 gives 1 /
// 0.015625 = 64, inside the range.
constexpr float Min_Volume = 40.0f, Max_Volume = 8000.0f;
constexpr float Same_Volume_Percent = 5.0f;
constexpr std::size_t Max_Cells = 50;
constexpr float Max_RFactor = 0.2f;

float Length(const Vec3R& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Runs from 0 to 0.5 whatever the sign: 2.9 and -2.9 both give 0.1.
float Nint_Distance(float x) { return std::fabs(x - std::round(x)); }

// Mean over the directions of the summed distances of their indices from
// integers.
float RFactor(const Mat3R& q, const std::vector<Vec3R>& w) {
  // Three distances are added per direction, so the score runs from 0 to 1.5; indices (0.9, 2.05,
  // -1) add 0.15. The division needs a non-empty w, which holds because the callers have already
  // picked three directions from it.
  float sum = 0.0f;
  for (const Vec3R& v : w) {
    const Vec3R h = vdl::math3d::Mat_Vec(q, v);
    sum += Nint_Distance(h[0]) + Nint_Distance(h[1]) + Nint_Distance(h[2]);
  }
  return sum / static_cast<float>(w.size());
}

// A triple that passed the volume and index tests. lmn holds the positions of its directions in
// the direction list, so that Columns can rebuild the same basis later.
struct Candidate {
  std::array<float, 6> cell{};
  float volume = 0.0f;
  std::array<std::size_t, 3> lmn{};
};

struct Result {
  std::array<float, 6> cell{};
  std::array<float, 6> niggli{};
  float rfactor = 0.0f;
  // Takes a reciprocal vector straight to its indices in the conventional cell.
  Mat3R w{};
  std::string type;
};

// Directions become columns, so the matrix times indices gives a vector, and its inverse times a
// vector gives indices.
Mat3R Columns(const std::vector<Vec3R>& w, const std::array<std::size_t, 3>& lmn) {
  Mat3R b{};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) b[r][c] = w[lmn[c]][r];
  return b;
}

// Only the first three numbers of the point are used; lround takes halves away from zero.
job::Vec3I Nint_Vector(const Mat3R& w, const job::Point& p) {
  const Vec3R h = vdl::math3d::Mat_Vec(w, Vec3R{p[0], p[1], p[2]});
  return {static_cast<int32_t>(std::lround(h[0])), static_cast<int32_t>(std::lround(h[1])),
          static_cast<int32_t>(std::lround(h[2]))};
}
// The spot vectors, then the inter-spot vectors of pairs in point order,
// between the shortest length and the upper bound; false (reported) when
// they are too many.
bool Collect_Vectors(job::Job_Data& job, std::vector<Vec3R>& vec, std::vector<float>& len) {
  // Upper bound of the vectors.
  float v_max = 1.0f / job.d_min;
  // With diffraction planes the bound is m2 of the tenth plane, or of the last one when there are
  // fewer: six planes use planes[5].
  if (job.ed_read && job.n_planes > 0)
    v_max = job.planes[static_cast<std::size_t>(std::min(job.n_planes, 10) - 1)].m2;
  const auto n_points = static_cast<std::size_t>(std::max<int64_t>(job.n_points, 0));
  std::vector<std::size_t> visible;
  for (std::size_t p = 0; p < n_points; ++p)
    if (job.point_visible[p]) visible.push_back(p);

  // Spot vectors, then inter-spot vectors of pairs in point order.
  const auto keep = [&](const Vec3R& v) {
    const float l = Length(v);
    // A vector out of range is skipped but still returns true, since false is reserved for a full
    // list. The lower bound also keeps zero lengths out of the division in Direction_Vectors.
    if (l < Shortest || l > v_max) return true;
    if (static_cast<int64_t>(vec.size()) >= Max_Vectors) return false;
    vec.push_back(v);
    len.push_back(l);
    return true;
  };
  bool within = true;
  for (std::size_t p : visible) {
    const auto& x = job.lattice_points[p];
    // Once keep has failed, the short circuit stops a later point from turning within back to
    // true.
    within = within && keep({x[0], x[1], x[2]});
  }
  for (std::size_t i = 0; i < visible.size() && within; ++i) {
    const auto& a = job.lattice_points[visible[i]];
    // Each pair is taken once: b - a would only add the opposite of a - b, which belongs to the
    // same direction.
    for (std::size_t j = i + 1; j < visible.size() && within; ++j) {
      const auto& b = job.lattice_points[visible[j]];
      within = keep({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    }
  }
  if (!within) {
    job::Error_Message(job, "The cell search takes at most " + std::to_string(Max_Vectors) +
                                " spot and inter-spot vectors; the " + std::to_string(visible.size()) +
                                " visible points give more. Raise d_min or narrow the XYZ limits.");
    return false;
  }
  return true;
}

// The vectors sorted by length.
void Sort_By_Length(std::vector<Vec3R>& vec, std::vector<float>& len) {
  const std::size_t n_vec = vec.size();
  std::vector<int32_t> index(n_vec);
  // index receives 1-based positions, hence the - 1 below; both lists follow the same permutation
  // so that len[k] stays the length of vec[k].
  vdl::numerics::SORT_R(len, static_cast<int32_t>(n_vec), index);
  std::vector<Vec3R> v2(n_vec);
  std::vector<float> l2(n_vec);
  for (std::size_t k = 0; k < n_vec; ++k) {
    v2[k] = vec[static_cast<std::size_t>(index[k] - 1)];
    l2[k] = len[static_cast<std::size_t>(index[k] - 1)];
  }
  vec.swap(v2);
  len.swap(l2);
}

// Directions: each vector not yet grouped leads a group of the vectors
// parallel or opposite to it, averaged over the members of about the
// leading length.
std::vector<Vec3R> Direction_Vectors(const std::vector<Vec3R>& vec, const std::vector<float>& len) {
  const std::size_t n_vec = vec.size();
  // Codes are 1-based leading positions.
  std::vector<int64_t> code(n_vec, 0);
  std::vector<std::size_t> leading;
  for (std::size_t a = 0; a < n_vec; ++a) {
    if (code[a] != 0) continue;
    const auto lead = static_cast<int64_t>(a + 1);
    // The sign of a code tells how a member points relative to its lead: under lead 1, (0.25, 0,
    // 0) has code 1 and (-0.25, 0, 0) has -1. Zero is left to mean not yet grouped.
    code[a] = lead;
    leading.push_back(a);
    for (std::size_t b = a + 1; b < n_vec; ++b) {
      if (code[b] != 0) continue;
      float c = (vec[a][0] * vec[b][0] + vec[a][1] * vec[b][1] + vec[a][2] * vec[b][2]) / (len[a] * len[b]);
      // Rounding can push the cosine just past 1, where acos gives NaN; that would fail both tests
      // below and leave a parallel vector to lead a direction of its own.
      c = std::clamp(c, -1.0f, 1.0f);
      const float angle = std::acos(c) * (180.0f / 3.14159265358979f);
      if (angle < Same_Angle)
        code[b] = lead;
      else if (angle > Opposite_Angle)
        code[b] = -lead;
    }
  }
  const std::size_t n_dir = leading.size();
  Console(
      Formatted_Text("(a,i6,a)", {" => There are ", static_cast<int32_t>(n_dir), " non-parallel vectors"}));

  // Averaged direction vectors: only the members of about the leading
  // length, so that longer multiples stay out of the average.
  std::vector<std::size_t> slot(n_vec + 1, 0);
  for (std::size_t x = 0; x < n_dir; ++x) slot[leading[x] + 1] = x;
  std::vector<Vec3R> sum(n_dir, Vec3R{});
  std::vector<float> len_sum(n_dir, 0.0f);
  std::vector<int32_t> count(n_dir, 0);
  for (std::size_t y = 0; y < n_vec; ++y) {
    const auto g = static_cast<std::size_t>(std::llabs(code[y]));
    const std::size_t x = slot[g];
    // The lead passes against itself, so count is at least 1 and can be divided by. With a lead of
    // 0.25, a member of 0.255 is averaged and one of 0.5 is left out.
    if (!(std::fabs(len[y] - len[g - 1]) < Shortest)) continue;
    // Opposite members are turned round first; otherwise they would cancel the lead in the sum.
    const float s = code[y] > 0 ? 1.0f : -1.0f;
    for (std::size_t k = 0; k < 3; ++k) sum[x][k] += s * vec[y][k];
    len_sum[x] += len[y];
    ++count[x];
  }
  std::vector<Vec3R> w(n_dir);
  for (std::size_t x = 0; x < n_dir; ++x) {
    const auto c = static_cast<float>(count[x]);
    w[x] = {sum[x][0] / c, sum[x][1] / c, sum[x][2] / c};
    Console(Formatted_Text("(2i6,f10.4,a,3f10.4,a)", {static_cast<int32_t>(x + 1), count[x], len_sum[x] / c,
                                                      ": [", w[x][0], w[x][1], w[x][2], "]"}));
  }
  return w;
}

// Candidate cells from triples l < m < n of directions.
std::vector<Candidate> Candidate_Cells(const std::vector<Vec3R>& w) {
  const std::size_t n_dir = w.size();
  std::vector<Candidate> cand;
  // Directions stand in the order of their lead lengths, so l and m stay near the short end while
  // n runs through the rest. The bound on n also keeps l and m inside w when there are few
  // directions.
  for (std::size_t l = 0; l < 4 && cand.size() < Max_Cells; ++l) {
    for (std::size_t m = l + 1; m <= l + 5 && cand.size() < Max_Cells; ++m) {
      for (std::size_t n = m + 1; n < n_dir && cand.size() < Max_Cells; ++n) {
        const Mat3R b = Columns(w, {l, m, n});
        const float volume = 1.0f / std::fabs(vdl::math3d::Determinant_R3(b));
        // Coplanar directions have a zero determinant and so an infinite volume, which the upper
        // limit drops; the negated form drops NaN too.
        if (!(volume >= Min_Volume && volume <= Max_Volume)) continue;
        const bool seen = std::any_of(cand.begin(), cand.end(), [&](const Candidate& k) {
          // Against a kept volume of 64, 66 differs by 3.1% and is dropped, while 128 is tried.
          // Only accepted candidates are compared, so a triple that indexes badly does not block a
          // later one of like volume.
          return std::fabs(volume - k.volume) * 100.0f / k.volume < Same_Volume_Percent;
        });
        if (seen) continue;
        Candidate c;
        vdl::sxtal_geometry::Write_UB_Parameters(b, std::nullopt, &c.cell);
        if (RFactor(vdl::math3d::Inverse_3x3_sp(b), w) > Max_RFactor) continue;
        c.volume = volume;
        c.lmn = {l, m, n};
        cand.push_back(c);
      }
    }
  }
  Console(Formatted_Text(
      "(a,i4,a)", {" => A total of ", static_cast<int32_t>(cand.size()), " different cells has been found"}));
  return cand;
}

// The Niggli and conventional cells of the candidates, kept when they still
// index well.
std::vector<Result> Settle_Cells(const std::vector<Candidate>& cand, const std::vector<Vec3R>& w) {
  std::vector<Result> results;
  for (const Candidate& c : cand) {
    const Mat3R b = Columns(w, c.lmn);
    vdl::cell::Cell_Parameters params = c.cell;
    vdl::cell::Cell_Type niggli;
    Mat3R n_mat{};
    // The error state belongs to the cell module, so it is cleared before each reduction and
    // tested right after it.
    vdl::cell::Init_Err_Cell();
    vdl::cell::Niggli_Cell_Params(params, nullptr, &niggli, &n_mat);
    // A reduction that fails leaves no cell to settle: the candidate goes.
    if (vdl::cell::Err_Cell) continue;
    Console(Formatted_Text(
        "(a,6f10.4)", {"Niggli Cell: ", params[0], params[1], params[2], params[3], params[4], params[5]}));
    vdl::cell::Twofold_Axes_List axes;
    vdl::cell::Get_Twofold_Axes(niggli, 5.0f, axes);
    Result r;
    // The reduction has rewritten params in place, so it now holds the Niggli cell and no longer
    // the candidate's own.
    r.niggli = params;
    Mat3R m = n_mat;
    vdl::cell::Cell_Type conventional = niggli;
    if (axes.N_Axes == 0) {
      r.type = "Triclinic cell (Niggli Cell)";
    } else {
      vdl::cell::Mat3I t{};
      bool ok = false;
      vdl::cell::Get_Conventional_Cell(axes, conventional, t, r.type, ok, 0.4f);
      if (!ok) continue;
      Mat3R tf{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) tf[i][j] = static_cast<float>(t[i][j]);
      m = vdl::math3d::Mat_Mul(tf, n_mat);
    }
    // Read from the right: the inverse basis gives indices on the candidate's axes, n_mat takes
    // them to the Niggli axes, and tf, when there is one, to the conventional axes.
    r.w = vdl::math3d::Mat_Mul(m, vdl::math3d::Inverse_3x3_sp(b));
    r.rfactor = RFactor(r.w, w);
    // The change of axes can enlarge the distances: an index of 1.05 doubled becomes 2.10, 0.10
    // off instead of 0.05. A candidate that passed before can therefore fail here.
    if (r.rfactor > Max_RFactor) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      r.cell[k] = conventional.Cell_Lengths[k];
      r.cell[k + 3] = conventional.Cell_Angles[k];
    }
    results.push_back(r);
  }
  return results;
}

// The basis indices and zone axis of every reciprocal plane of the
// electron-diffraction data.
void Index_Planes(job::Job_Data& job) {
  for (int32_t p = 0; p < job.n_planes; ++p) {
    job::ED_Plane& pl = job.planes[static_cast<std::size_t>(p)];
    // Node numbers are 1-based point positions, and a plane without both is skipped, keeping the
    // indices it had.
    if (pl.node_u1 <= 0 || pl.node_u2 <= 0) continue;
    if (!job.point_visible[static_cast<std::size_t>(pl.node_u2 - 1)]) continue;
    pl.basis_h1 = job.point_hkl[static_cast<std::size_t>(pl.node_u1 - 1)];
    pl.basis_h2 = job.point_hkl[static_cast<std::size_t>(pl.node_u2 - 1)];
    const job::Vec3I uvw = vdl::math3d::Cross_Product_I(pl.basis_h1, pl.basis_h2);
    // The cross product is perpendicular to both basis vectors but may carry a factor: (1, 0, 0)
    // and (0, 2, 0) give (0, 0, 2), reduced to [0 0 1].
    vdl::numerics::Remove_Common_Factor(uvw, pl.zone_uvw);
    const auto& h1 = pl.basis_h1;
    const auto& h2 = pl.basis_h2;
    const auto& z = pl.zone_uvw;
    Console(Formatted_Text("(a,i3,a,3i5,a,3i5,a,3i5,a)",
                           {"  Reciprocal plane #", p + 1, "  basis indices: (", h1[0], h1[1], h1[2], ")  (",
                            h2[0], h2[1], h2[2], ")    uvw =[", z[0], z[1], z[2], "]"}));
  }
}

}  // namespace

bool Search_Cell(job::Job_Data& job, Search_Summary* summary) {
  std::vector<Vec3R> vec;
  std::vector<float> len;
  if (!Collect_Vectors(job, vec, len)) return false;
  const auto n_points = static_cast<std::size_t>(std::max<int64_t>(job.n_points, 0));
  Sort_By_Length(vec, len);
  const std::size_t n_vec = vec.size();
  Console(
      Formatted_Text("(a,i6)", {" => Number of spot + inter-spot vectors: ", static_cast<int32_t>(n_vec)}));
  const std::vector<Vec3R> w = Direction_Vectors(vec, len);
  const std::vector<Candidate> cand = Candidate_Cells(w);
  const std::vector<Result> results = Settle_Cells(cand, w);
  // The job's cell, point indices and planes have not been touched yet, so they keep their values
  // when no cell is found.
  if (results.empty()) return false;

  // Ranked list, best first.
  std::vector<float> rf(results.size());
  std::vector<int32_t> index(results.size());
  for (std::size_t k = 0; k < results.size(); ++k) rf[k] = results[k].rfactor;
  vdl::numerics::SORT_R(rf, static_cast<int32_t>(rf.size()), index);
  Console(" => Printing the list of distinct cells");
  for (std::size_t k = 0; k < results.size(); ++k) {
    const Result& r = results[static_cast<std::size_t>(index[k] - 1)];
    std::string type = r.type;
    // On an all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    type.erase(type.find_last_not_of(' ') + 1);
    Console(
        Formatted_Text("(a,i4,a,3f8.3,3f8.2,a,f8.4,a,a)",
                       {" -> Cell #", static_cast<int32_t>(k + 1), ": ", r.cell[0], r.cell[1], r.cell[2],
                        r.cell[3], r.cell[4], r.cell[5], "  RFactor: ", r.rfactor, "  Cell-Type: ", type}));
  }

  // The best cell is adopted.
  const Result& best = results[static_cast<std::size_t>(index[0] - 1)];
  vdl::cell::Set_Crystal_Cell({best.cell[0], best.cell[1], best.cell[2]},
                              {best.cell[3], best.cell[4], best.cell[5]}, job.cells[0]);
  if (summary) *summary = {best.niggli, best.cell, best.rfactor, best.type};
  // Hidden points are indexed as well, although only visible ones took part in the search.
  for (std::size_t p = 0; p < n_points; ++p) job.point_hkl[p] = Nint_Vector(best.w, job.lattice_points[p]);

  if (job.ed_read) Index_Planes(job);
  return true;
}

}  // namespace orbilat::cellsearch
