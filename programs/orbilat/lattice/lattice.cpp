/*
 * Turns reciprocal lattice indices, electron-diffraction planes and diffractometer angles into
 * Cartesian points in reciprocal space. Plane_Frame supplies the matrix from indices to Cartesian
 * axes that the node builders and Set_Cell_Axes use. Nodes go to the global Plane_Nodes, while
 * points go to lattice_points, point_visible, point_hkl and n_points of the job; the box, plane
 * and angle builders share those fields, so the last one to write them decides what they hold. The
 * builders bounded by d_min check it and the estimated size first, and a refusal leaves the
 * earlier nodes and points in place.
 */
#include "orbilat/lattice/lattice.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace orbilat::lattice {

// Replaced as a whole by Build_Plane_Nodes or Build_Box_Nodes, whichever succeeded last.
std::vector<Plane_Node> Plane_Nodes;
Cell_Axes_Set Reference_Axes{}, Cell_Axes{};
Mat3R Reference_Matrix{};
// Set as a side effect by each call of Plane_Frame, so it follows the last frame built, even when
// the builder that asked for the frame then refuses its input.
float Symbol_Size = 0.0f;

namespace {

constexpr float Pi = 3.14159265358979f;

// Computes u^T G v. With the reciprocal metric GR and index vectors this is a scalar product in
// reciprocal space, so no Cartesian axes are needed to find lengths and angles.
float Metric_Dot(const Mat3R& g, const Vec3R& u, const Vec3R& v) {
  float s = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

float Metric_Norm(const Mat3R& g, const Vec3R& u) { return std::sqrt(Metric_Dot(g, u, u)); }

// Nearest integer, halves away from zero, as a 64-bit count.
int64_t Nint(double x) { return static_cast<int64_t>(std::llround(x)); }

// Candidates for the vector that completes a plane's pair to a basis. The order matters: the first
// one out of the plane is taken, so the single axes win over the diagonals.
constexpr std::array<Vec3R, 16> Third_Axes = {{{1, 0, 0},
                                               {0, 1, 0},
                                               {0, 0, 1},
                                               {1, 1, 0},
                                               {1, 0, 1},
                                               {0, 1, 1},
                                               {-1, 1, 0},
                                               {-1, 0, 1},
                                               {0, -1, 1},
                                               {1, 1, 1},
                                               {-1, 1, 1},
                                               {1, -1, 1},
                                               {1, 1, -1},
                                               {-1, -1, 1},
                                               {-1, 1, -1},
                                               {1, -1, -1}}};

}  // namespace

// Returns the matrix M with M u1 on the x axis and M u2 in the xy plane on the side of positive y;
// any other index vector follows by linearity. u1 and u2 must be nonzero and not parallel, because
// n1, n2 and sphi are divisors below.
Mat3R Plane_Frame(const Vec3R& u1, const Vec3R& u2, const vdl::cell::Cell_Type& cell) {
  const Mat3R& g = cell.GR;
  const float n1 = Metric_Norm(g, u1), n2 = Metric_Norm(g, u2);
  const float cphi = Metric_Dot(g, u1, u2) / (n1 * n2);
  // Rounding can lift cphi squared slightly above 1; the clamp keeps the root from becoming NaN.
  const float sphi = std::sqrt(1.0f - std::min(1.0f, cphi * cphi));
  Symbol_Size = 0.7f * n1;
  const Vec3R e1{n1, 0.0f, 0.0f};
  const Vec3R e2{n2 * cphi, n2 * sphi, 0.0f};

  Vec3R u3 = Third_Axes.back();
  float t = vdl::math3d::Triple_Product_R(u1, u2, u3);
  // Integer u1 and u2 give whole triple products, so 0.1 cleanly separates a candidate in the
  // plane from one outside it. A negative product flips the candidate to keep the basis
  // right-handed. For u1 = (1,0,0) and u2 = (0,0,1), the candidate (1,0,0) gives 0 and is passed
  // over, (0,1,0) gives -1, and u3 becomes (0,-1,0) with t = 1.
  for (const Vec3R& c : Third_Axes) {
    const float p = vdl::math3d::Triple_Product_R(u1, u2, c);
    if (p > 0.1f) {
      u3 = c, t = p;
      break;
    }
    if (p < -0.1f) {
      u3 = {-c[0], -c[1], -c[2]}, t = -p;
      break;
    }
  }
  t = std::fabs(t);
  const float n3 = Metric_Norm(g, u3);
  const float cpsi = Metric_Dot(g, u1, u3) / (n1 * n3);
  // Height of u3 above the plane: the volume of the cell spanned by u1, u2 and u3, which is t
  // times the root of the metric's determinant, divided by the base area n1 n2 sphi.
  const float h = t * std::sqrt(vdl::math3d::Determinant_R3(g)) / (n1 * n2 * sphi);
  const float c = h / n3;
  const Vec3R e3{n3 * cpsi, n3 * std::sqrt(std::max(0.0f, 1.0f - cpsi * cpsi - c * c)), h};

  Mat3R e{}, a{};
  for (std::size_t i = 0; i < 3; ++i) {
    e[i] = {e1[i], e2[i], e3[i]};
    a[0][i] = u1[i], a[1][i] = u2[i], a[2][i] = u3[i];
  }
  // The rows of a are the index vectors, so its transpose has them as columns, matching the
  // Cartesian columns of e. Solving M A = E gives M = E times the inverse of A.
  return vdl::math3d::Mat_Mul(e, vdl::math3d::Inverse_3x3_sp(vdl::math3d::Transpose(a)));
}

// Walks the combinations i u1 + j u2 on a bounded grid and keeps those with a spacing of at least
// d_min. Returns the number of nodes, or -1 after putting an error in the job.
int64_t Build_Plane_Nodes(job::Job_Data& job, const Vec3R& u1, const Vec3R& u2, float d_min) {
  const vdl::cell::Cell_Type& cell = job.cells[0];
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // values.
  if (!(d_min > 0.0f)) {
    job::Error_Message(job, "The resolution d_min must be positive!");
    return -1;
  }
  const Mat3R m = Plane_Frame(u1, u2, cell);
  const double s_max = 1.0 / d_min;
  const double l1 = Metric_Norm(cell.GR, u1), l2 = Metric_Norm(cell.GR, u2);
  const double c1 = s_max / l1, c2 = s_max / l2;
  // Upper bound of the grid size, held in double so that a huge ratio cannot overflow before it is
  // checked. Nint(c) + 1 is at most c + 1.5: for c1 = 8.5 it is 10, giving 21 values of i, and the
  // bound is 2 * 10 + 1 = 21. A zero length makes the bound infinite or NaN, which the next test
  // also refuses.
  const double cap = (2.0 * (c1 + 1.5) + 1.0) * (2.0 * (c2 + 1.5) + 1.0);
  if (!(l1 > 0.0 && l2 > 0.0) || !(cap <= static_cast<double>(job::Max_Capacity))) {
    job::Error_Message(job, "Number of estimated reflections was zero!");
    return -1;
  }
  const int64_t n1 = Nint(c1) + 1, n2 = Nint(c2) + 1;
  std::vector<Plane_Node> nodes;
  nodes.reserve(static_cast<std::size_t>((2 * n1 + 1) * (2 * n2 + 1)));
  for (int64_t i = -n1; i <= n1; ++i) {
    for (int64_t j = -n2; j <= n2; ++j) {
      // The origin has zero length, and its spacing would be a division by zero.
      if (i == 0 && j == 0) continue;
      const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
      const Vec3R hv{fi * u1[0] + fj * u2[0], fi * u1[1] + fj * u2[1], fi * u1[2] + fj * u2[2]};
      const float d = 1.0f / Metric_Norm(cell.GR, hv);
      if (d < d_min) continue;
      Plane_Node node;
      for (std::size_t k = 0; k < 3; ++k) node.hkl[k] = static_cast<int32_t>(std::lround(hv[k]));
      node.d = d;
      node.coords = vdl::math3d::Mat_Vec(m, hv);
      nodes.push_back(node);
    }
  }
  // Nodes are gathered in a local vector and moved in only here, so the early returns leave
  // Plane_Nodes as it was.
  Plane_Nodes = std::move(nodes);
  return static_cast<int64_t>(Plane_Nodes.size());
}

// Fills Plane_Nodes from an index box cut to the sphere of radius 1/d_min, then turns the job's
// reflections into lattice points in the same frame. The return value counts the nodes, not the
// points; -1 means refused.
int64_t Build_Box_Nodes(job::Job_Data& job, int32_t intensity_mode, const std::optional<Mat3R>& rotation) {
  const vdl::cell::Cell_Type& cell = job.cells[0];
  const float d_min = job.d_min;
  if (!(d_min > 0.0f)) {
    job::Error_Message(job, "The resolution d_min must be positive!");
    return -1;
  }
  const Mat3R m = Plane_Frame({1, 0, 0}, {0, 1, 0}, cell);
  const double s_max = 1.0 / d_min;
  std::array<double, 3> steps{};
  double cap = 1.0;
  for (std::size_t k = 0; k < 3; ++k) {
    // Largest index tried along each axis. With s_max = 1 and a reciprocal length of 0.118 the
    // ratio 8.47 rounds to 8, one more makes 9, and the index runs from -9 to 9, 19 values. The
    // product is checked while still double, before the casts to int32_t.
    steps[k] = std::round(s_max / cell.Rec_Lengths[k]) + 1.0;
    cap *= 2.0 * steps[k] + 1.0;
  }
  if (!(cap > 0.0 && cap <= static_cast<double>(job::Max_Capacity))) {
    job::Error_Message(job, "Number of estimated reflections was zero!");
    return -1;
  }
  const auto na = static_cast<int32_t>(steps[0]), nb = static_cast<int32_t>(steps[1]),
             nc = static_cast<int32_t>(steps[2]);
  std::vector<Plane_Node> nodes;
  for (int32_t h = -na; h <= na; ++h)
    for (int32_t k = -nb; k <= nb; ++k)
      for (int32_t l = -nc; l <= nc; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3R hv{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        const float len = Metric_Norm(cell.GR, hv);
        if (1.0f / len < d_min) continue;
        nodes.push_back({{h, k, l}, len, vdl::math3d::Mat_Vec(m, hv)});
      }
  Plane_Nodes = std::move(nodes);

  const auto n = static_cast<std::size_t>(std::max(job.reflections.Num_Refl, 0));
  // Without reflections the job's point arrays and n_points keep their earlier content.
  if (n > 0) {
    job.lattice_points.assign(n, job::Point{});
    job.point_visible.assign(n, true);
    job.point_hkl.assign(n, job::Vec3I{});
    for (std::size_t i = 0; i < n; ++i) {
      const auto& r = job.reflections.Refl[i];
      const Vec3R hv{static_cast<float>(r.Hkl[0]), static_cast<float>(r.Hkl[1]),
                     static_cast<float>(r.Hkl[2])};
      Vec3R x = vdl::math3d::Mat_Vec(m, hv);
      // The rotation turns the reflection points only; the nodes stored above stay in the
      // unrotated frame.
      if (rotation) x = vdl::math3d::Mat_Vec(*rotation, x);
      // Mode 0 takes the observed value, mode 1 the calculated one, and any other mode takes
      // Spare.
      const float value = intensity_mode == 0 ? r.Fobs : intensity_mode == 1 ? r.Fcalc : r.Spare;
      job.lattice_points[i] = {x[0], x[1], x[2], value, 1.0f / r.Stl};
      job.point_hkl[i] = r.Hkl;
    }
    job.n_points = static_cast<int64_t>(n);
  }
  return static_cast<int64_t>(Plane_Nodes.size());
}

// Finds the lowest and highest h, k and l in the reflection list and a starting layer for each.
// Both outputs are cleared first, so an empty list gives zeros.
void Set_Layer_Ranges(const job::Job_Data& job, std::array<std::array<int32_t, 2>, 3>& range,
                      std::array<int32_t, 4>& layer) {
  range = {};
  layer = {};
  const auto n = static_cast<std::size_t>(std::max(job.reflections.Num_Refl, 0));
  if (n == 0) return;
  for (std::size_t k = 0; k < 3; ++k)
    range[k] = {job.reflections.Refl[0].Hkl[k], job.reflections.Refl[0].Hkl[k]};
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      range[k][0] = std::min(range[k][0], job.reflections.Refl[i].Hkl[k]);
      range[k][1] = std::max(range[k][1], job.reflections.Refl[i].Hkl[k]);
    }
  // Starts at the lowest index, but not below 0: a range of 2 to 6 starts at 2, one of -5 to 5 at
  // 0. The fourth entry of layer stays 0.
  for (std::size_t k = 0; k < 3; ++k) layer[k] = std::max(range[k][0], 0);
}

// Works in two passes: the first checks the visible planes and sums the grid sizes, the second
// generates the points. Nothing in the point arrays changes until the checks have passed. With no
// visible plane it succeeds with zero points.
bool Build_ED_Points(job::Job_Data& job, float d_min, const std::optional<Mat3R>& rotation) {
  if (!(d_min > 0.0f)) {
    job::Error_Message(job, "The resolution d_min must be positive!");
    return false;
  }
  const double s_max = 1.0 / d_min;
  double capacity = 0.0;
  for (int32_t p = 0; p < job.n_planes; ++p) {
    const job::ED_Plane& pl = job.planes[static_cast<std::size_t>(p)];
    if (!pl.visible) continue;
    if (!(pl.m1 > 0.0f && pl.m2 > 0.0f) || !std::isfinite(pl.m1) || !std::isfinite(pl.m2) ||
        !std::isfinite(pl.angle) || !std::isfinite(pl.ref_angle)) {
      job::Error_Message(job, "Electron diffraction plane " + std::to_string(p + 1) +
                                  ": the lengths of the basis vectors must be positive numbers");
      return false;
    }
    // Same size as the loops below, origin included, since 2 (round + 1) + 1 = 2 round + 3. With
    // s_max = 1, m1 = 0.3 and m2 = 0.5 the ratios round to 3 and 2, giving 9 * 7 = 63 places.
    capacity += (2.0 * std::round(s_max / pl.m1) + 3.0) * (2.0 * std::round(s_max / pl.m2) + 3.0);
  }
  if (!(capacity <= static_cast<double>(job::Max_Capacity))) {
    // The count may be far past any integer type when a basis length is tiny.
    const std::string count = capacity < 1.0e15 ? std::to_string(static_cast<int64_t>(capacity))
                                                : records::Formatted_Text("(es10.3)", {capacity});
    job::Error_Message(job, "Too many lattice points (" + count + ") for d_min " +
                                records::Formatted_Text("(f8.3)", {d_min}));
    return false;
  }
  // Zero means that a plane has no point for that basis vector. It is reset for hidden planes too,
  // so no index into an earlier list survives.
  for (auto& pl : job.planes) pl.node_u1 = pl.node_u2 = 0;
  const auto max_points = static_cast<std::size_t>(capacity);
  // The arrays are sized for the full grids, while n_points counts only the entries filled. The
  // rest stay zero and invisible, so readers must stop at n_points and not at the array size.
  job.lattice_points.assign(max_points, job::Point{});
  job.point_visible.assign(max_points, false);
  job.point_hkl.assign(max_points, job::Vec3I{});
  std::size_t n = 0;
  const float s2 = static_cast<float>(s_max * s_max);
  bool full = false;
  for (int32_t p = 0; p < job.n_planes && !full; ++p) {
    job::ED_Plane& pl = job.planes[static_cast<std::size_t>(p)];
    if (!pl.visible) continue;
    const int64_t n1 = Nint(s_max / pl.m1) + 1, n2 = Nint(s_max / pl.m2) + 1;
    const Vec3R u1{pl.m1, 0.0f, 0.0f};
    const float ang = pl.angle * (Pi / 180.0f);
    const Vec3R u2{pl.m2 * std::cos(ang), pl.m2 * std::sin(ang), 0.0f};
    // Each plane is laid out with its first vector on x and then tilted about x by its reference
    // angle, so all planes share that axis.
    const Mat3R q = vdl::geometry::Get_Rotation_X(pl.ref_angle, "D");
    for (int64_t i = -n1; i <= n1 && !full; ++i) {
      for (int64_t j = -n2; j <= n2; ++j) {
        if (i == 0 && j == 0) continue;
        const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
        const Vec3R v{fi * u1[0] + fj * u2[0], fi * u1[1] + fj * u2[1], 0.0f};
        const float v2 = v[0] * v[0] + v[1] * v[1];
        if (v2 > s2) continue;
        if (n >= max_points) {
          full = true;
          break;
        }
        const Vec3R x = vdl::math3d::Mat_Vec(q, v);
        // The fourth value marks the plane, 10 for the first and 30 for the third; the fifth is
        // the spacing, the inverse of the length.
        job.lattice_points[n] = {x[0], x[1], x[2], 10.0f * static_cast<float>(p + 1), 1.0f / std::sqrt(v2)};
        // Visibility is judged before the optional rotation at the end, so the limits refer to the
        // unrotated axes.
        job.point_visible[n] = job::Inside_Limits(job, x[0], x[1], x[2]);
        ++n;
        // Taken after n has been raised, so the stored index counts from 1 and cannot be confused
        // with the 0 for none. It stays 0 when the basis vector is longer than 1/d_min.
        if (i == 1 && j == 0) pl.node_u1 = static_cast<int64_t>(n);
        if (i == 0 && j == 1) pl.node_u2 = static_cast<int64_t>(n);
      }
    }
  }
  if (rotation && n > 0) {
    for (std::size_t k = 0; k < n; ++k) {
      auto& pt = job.lattice_points[k];
      const Vec3R x = vdl::math3d::Mat_Vec(*rotation, Vec3R{pt[0], pt[1], pt[2]});
      pt[0] = x[0], pt[1] = x[1], pt[2] = x[2];
    }
  }
  job.n_points = static_cast<int64_t>(n);
  job::Console(records::Formatted_Text("(a,f8.3,a,i6)",
                                       {" => D_min=", d_min, "   N_refobs=", static_cast<int32_t>(n)}));
  return true;
}

namespace {

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3R Scaled(const Vec3R& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// S = Rz(omega) Ry(chi) Rz(phi) of the sample.
Mat3R Sample_Rotation(const job::Angle_Record& a) {
  using vdl::geometry::Get_Rotation_Y;
  using vdl::geometry::Get_Rotation_Z;
  return vdl::math3d::Mat_Mul(Get_Rotation_Z(a.omega, "D"),
                              vdl::math3d::Mat_Mul(Get_Rotation_Y(a.chi, "D"), Get_Rotation_Z(a.phi, "D")));
}

// The unit vector from the sample to the spot on an area detector.
Vec3R Detector_Direction(const job::Angle_Record& a, float distance) {
  // The incident beam runs along y, so the detector distance is the y component. A zero vector is
  // returned unchanged to avoid dividing by zero.
  const Vec3R u{a.det_x, distance, a.det_z};
  const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  return n > 0.0f ? Scaled(u, 1.0f / n) : u;
}

}  // namespace

// First computes a scattering vector for each angle record according to the geometry, then writes
// one point per record in the same order, so a point's index is also its record's index.
void Build_Angle_Points(job::Job_Data& job, const std::optional<Mat3R>& rotation) {
  using vdl::geometry::Get_Rotation_Z;
  const Vec3R ki{0.0f, 1.0f, 0.0f};
  const float lambda = job.lambda;
  for (job::Angle_Record& a : job.angles) {
    switch (job.geometry) {
      // The diffracted beam stands at twice omega from the incident one. With omega = 30 degrees
      // and lambda = 1, kf - ki has length 2 sin 30 = 1, a spacing of 1.
      case 0: {
        const Vec3R kf = vdl::math3d::Mat_Vec(Get_Rotation_Z(2.0f * a.omega, "D"), ki);
        // The transpose of a rotation is its inverse; it carries the vector from the laboratory
        // axes back to those of the sample.
        const Mat3R st = vdl::math3d::Transpose(Sample_Rotation(a));
        a.scatt_vector = vdl::math3d::Mat_Vec(st, Scaled(Minus(kf, ki), 1.0f / lambda));
        break;
      }
      case 1:
        a.scatt_vector = vdl::sxtal_geometry::Scattering_Vector_From_Gamma(lambda, a.gamma, a.omega, a.chi,
                                                                           a.phi);
        break;
      case 2: {
        const Vec3R kf = vdl::math3d::Mat_Vec(Get_Rotation_Z(a.gamma, "D"),
                                              Detector_Direction(a, job.det_distance));
        const Mat3R st = vdl::math3d::Transpose(Sample_Rotation(a));
        a.scatt_vector = vdl::math3d::Mat_Vec(st, Scaled(Minus(kf, ki), 1.0f / lambda));
        break;
      }
      case 3:
        a.scatt_vector = vdl::sxtal_geometry::Scattering_Vector_From_Gamma_Nu(lambda, a.gamma, a.omega, a.nu);
        break;
      case 4: {
        const Mat3R r = vdl::math3d::Mat_Mul(Get_Rotation_Z(a.gamma, "D"), Get_Rotation_Z(a.nu, "D"));
        const Vec3R kf = vdl::math3d::Mat_Vec(r, Detector_Direction(a, job.det_distance));
        a.scatt_vector = Scaled(Minus(kf, ki), 1.0f / lambda);
        break;
      }
      // Other geometries, such as the default -1, leave scatt_vector as stored, and the loop below
      // uses it as it is.
      default: break;
    }
  }
  const std::size_t n = job.angles.size();
  job.lattice_points.assign(n, job::Point{});
  job.point_visible.assign(n, false);
  job.point_hkl.assign(n, job::Vec3I{});
  for (std::size_t k = 0; k < n; ++k) {
    Vec3R x = job.angles[k].scatt_vector;
    const float len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    job.point_visible[k] = job::Inside_Limits(job, x[0], x[1], x[2]);
    if (rotation) x = vdl::math3d::Mat_Vec(*rotation, x);
    job.lattice_points[k] = {x[0], x[1], x[2], 100.0f, 1.0f / len};
  }
  job.n_points = static_cast<int64_t>(n);
}

// Stores for up to three cells an origin and the Cartesian ends of the three reciprocal axes.
// Entries beyond n_cells are not cleared.
void Set_Cell_Axes(const job::Job_Data& job) {
  for (int32_t k = 0; k < std::min(job.n_cells, 3); ++k) {
    const auto& cell = job.cells[static_cast<std::size_t>(k)];
    const Mat3R m = Plane_Frame({1, 0, 0}, {0, 1, 0}, cell);
    auto& axes = Reference_Axes[static_cast<std::size_t>(k)];
    axes[0] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
      Vec3R e{};
      e[i] = 1.0f;
      axes[i + 1] = vdl::math3d::Mat_Vec(m, e);
    }
    // Only the first cell sets the inverse, which leads from Cartesian coordinates back to indices
    // of that cell.
    if (k == 0) Reference_Matrix = vdl::math3d::Inverse_3x3_sp(m);
  }
  Cell_Axes = Reference_Axes;
}

}  // namespace orbilat::lattice
