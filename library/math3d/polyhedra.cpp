/*
 * Gives the volume of a convex polyhedron around an inner point, the plane through three points,
 * the eigenvalues and eigenvectors of a symmetric 3x3 matrix, and a checked 3x3 inverse. The
 * routines do not call each other. All but the plane routine reset the shared Math3D error state
 * on entry, so an error must be read before the next such call.
 */
#include "vdl/math3d/polyhedra.hpp"

#include <cmath>
#include <vector>

#include "vdl/math3d/internal.hpp"

namespace vdl::math3d {

namespace {

Vec3<float> Minus(const Vec3<float>& u, const Vec3<float>& v) {
  return {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
}
float Dot(const Vec3<float>& u, const Vec3<float>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

}  // namespace

// Sums pyramids with their apex at the centre over the vertex triples whose plane has no other
// vertex beyond it. This needs a convex body with the centre inside.
float Polyhedron_Volume(int32_t n, std::span<const Vec3<float>> vertices, const Vec3<float>& centre) {
  Init_Err_Math3D();
  if (n <= 3) {
    Set_Err_Math3D("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  if (static_cast<std::size_t>(n) > vertices.size()) {
    Set_Err_Math3D("The number of vertices exceeds the vertex list");
    return 0.0f;
  }
  std::vector<Vec3<float>> p(vertices.begin(), vertices.begin() + n);
  for (auto& v : p) v = Minus(v, centre);

  float volume = 0.0f;
  for (int32_t i = 0; i < n - 2; ++i) {
    for (int32_t j = i + 1; j < n - 1; ++j) {
      for (int32_t k = j + 1; k < n; ++k) {
        const Vec3<float> nv = Cross_Product_sp(Minus(p[j], p[i]), Minus(p[k], p[i]));
        const float area = 0.5f * std::sqrt(Dot(nv, nv));
        // Three collinear vertices span no face and add nothing.
        if (!(area > 0.0f)) continue;
        const float h = Dot(p[i], nv) * 0.5f / area;  // signed distance of the centre from the plane
        if (std::abs(h) < 1.0e-5f) continue;
        // A pyramid is area times height over 3. In a four-vertex face the four triples cover it
        // twice, hence 6: a cube of edge 2 gives 6 faces times 4 triples times area 2 times height
        // 1, over 6, which is 8.
        float g = 3.0f;
        bool face = true;
        for (int32_t m = 0; m < n; ++m) {
          if (m == i || m == j || m == k) continue;
          // Positive when vertex m is on the same side as the centre; multiplying by h makes the
          // sign independent of the direction of nv.
          const float s = (Dot(Minus(p[i], p[m]), nv) * 0.5f / area) * h;
          if (s < -0.001f) {
            face = false;  // vertex m lies beyond the plane: no face
            break;
          }
          if (std::abs(s) < 0.001f) g = 6.0f;  // a face of four vertices
        }
        if (face) volume += area * std::abs(h) / g;
      }
    }
  }
  return volume;
}

// Coefficients of ax + by + cz + d = 0, not normalised. The points (1,0,0), (0,1,0), (0,0,1) give
// 1, 1, 1 and -1.
void Plane_From_Points(const Vec3<float>& p1, const Vec3<float>& p2, const Vec3<float>& p3, float& a,
                       float& b, float& c, float& d) {
  const Vec3<float> nv = Cross_Product_sp(Minus(p2, p1), Minus(p3, p1));
  a = nv[0];
  b = nv[1];
  c = nv[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

// Jacobi method: plane rotations remove one off-diagonal element at a time. The eigenvalues are
// not sorted; column k of evecs belongs to evals[k], and both are set even when convergence fails.
void Diagonalize_Symm3(const Mat3<float>& a, Vec3<float>& evals, Mat3<float>& evecs) {
  constexpr float eps = 1.0e-7f;
  constexpr int max_sweeps = 50;
  Init_Err_Math3D();
  // The working matrix is the symmetric matrix of a's upper triangle, kept
  // whole so that the rotations act on both halves alike.
  Mat3<float> w{};
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) w[i][j] = w[j][i] = a[i][j];
  Mat3<float> v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto diagonal_squares = [&w] { return w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2]; };
  float s_old = diagonal_squares();
  bool converged = false;
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < max_sweeps && !converged; ++sweep) {
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1];
      const float diff = w[p][p] - w[q][q];
      const float apq = w[p][q];
      float c, s;
      // Equal diagonal elements leave no difference to divide by; at 45 degrees the off-diagonal
      // element vanishes whatever its value.
      if (std::abs(diff) <= eps) {
        c = s = 0.70710677f;  // a 45 degree step
      } else if (std::abs(apq) <= eps) {
        w[p][q] = w[q][p] = 0.0f;
        continue;
      } else {
        // With diff = 3 and apq = 2, t = 4 and r = 5, so c = 0.894 and s = 0.447; the new element,
        // c s diff + (s s - c c) apq, is 1.2 - 1.2 = 0.
        const float t = 2.0f * apq * std::abs(diff) / diff;
        const float r = std::sqrt(diff * diff + t * t);
        c = std::sqrt((std::abs(diff) / r + 1.0f) * 0.5f);
        s = t / (r * 2.0f * c);
      }
      // R is the identity but for R(p,p) = c, R(p,q) = R(q,p) = s, R(q,q) = -c.
      Mat3<float> rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      rot[p][p] = c;
      rot[p][q] = rot[q][p] = s;
      rot[q][q] = -c;
      Mat3<float> rw{}, rwr{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          rw[i][j] = rot[i][0] * w[0][j] + rot[i][1] * w[1][j] + rot[i][2] * w[2][j];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          rwr[i][j] = rw[i][0] * rot[0][j] + rw[i][1] * rot[1][j] + rw[i][2] * rot[2][j];
      for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) w[i][j] = w[j][i] = rwr[i][j];
      w[p][q] = w[q][p] = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const float vp = v[i][p], vq = v[i][q];
        v[i][p] = c * vp + s * vq;
        v[i][q] = s * vp - c * vq;
      }
    }
    const float s_new = diagonal_squares();
    // A ratio that cannot be formed (s_new = 0) counts as not converged.
    converged = s_new != 0.0f && 1.0f - s_old / s_new <= eps;
    s_old = s_new;
  }
  evals = {w[0][0], w[1][1], w[2][2]};
  evecs = v;
  if (!converged) Set_Err_Math3D(" Convergence not reached in diagonalization ");
}

// For a singular matrix ifail is 1 and ainv holds the undivided transposed cofactors, not an
// inverse. The limit is absolute: diag(1e-7, 1e-7, 1e-7) has determinant 1e-21 and is refused.
void Invert_3x3_Checked(const Mat3<float>& a, Mat3<float>& ainv, int32_t& ifail) {
  ifail = 0;
  Init_Err_Math3D();
  float det = 0.0f;
  const Mat3<float> c = Cofactors(a, det);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ainv[i][j] = c[j][i];
  if (std::abs(det) < 1.0e-20f) {
    ifail = 1;
    Set_Err_Math3D("Singular Matrix: inversion imposible");
    return;
  }
  for (auto& row : ainv)
    for (auto& x : row) x /= det;
}

}  // namespace vdl::math3d
