#include "vdl/cell/displacement.hpp"

#include "vdl/cell/internal.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::cell {
namespace {

// a*_i a*_j of each component: GR(i,i) on the diagonal, products of the
// reciprocal lengths off it.
Tensor6 Reciprocal_Products(const Cell_Type& cell) {
  const Vec3R& r = cell.Rec_Lengths;
  return {cell.GR[0][0], cell.GR[1][1], cell.GR[2][2], r[0] * r[1], r[0] * r[2], r[1] * r[2]};
}

}  // namespace

Tensor6 Convert_B_Betas(const Tensor6& b, const Cell_Type& cell) {
  const Tensor6 p = Reciprocal_Products(cell);
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = 0.25f * b[i] * p[i];
  return out;
}

Tensor6 Convert_Betas_B(const Tensor6& beta, const Cell_Type& cell) {
  const Tensor6 p = Reciprocal_Products(cell);
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = p[i] == 0.0f ? 0.0f : 4.0f * beta[i] / p[i];
  return out;
}

Tensor6 Convert_B_U(const Tensor6& b) {
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = b[i] / Eight_Pi2;
  return out;
}

Tensor6 Convert_U_B(const Tensor6& u) {
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = Eight_Pi2 * u[i];
  return out;
}

Tensor6 Convert_U_Betas(const Tensor6& u, const Cell_Type& cell) {
  const Tensor6 p = Reciprocal_Products(cell);
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = Two_Pi2 * p[i] * u[i];
  return out;
}

Tensor6 Convert_Betas_U(const Tensor6& beta, const Cell_Type& cell) {
  const Tensor6 p = Reciprocal_Products(cell);
  Tensor6 out{};
  for (int i = 0; i < 6; ++i) out[i] = p[i] == 0.0f ? 0.0f : beta[i] / (Two_Pi2 * p[i]);
  return out;
}

Tensor6 Get_Betas_From_Biso(float biso, const Cell_Type& cell) {
  const float q = 0.25f * biso;
  const Mat3R diag = {{{q, 0.0f, 0.0f}, {0.0f, q, 0.0f}, {0.0f, 0.0f, q}}};
  const Mat3R m = Mat_Mul(Mat_Mul(cell.Orth_Cr_cel, diag), Transpose(cell.Orth_Cr_cel));
  return {m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]};
}

float Get_U_Equiv(const Cell_Type& cell, const Tensor6& u) {
  const Vec3R& l = cell.Cell_Lengths;
  const Vec3R& r = cell.Rec_Lengths;
  const float aa = l[0] * r[0], bb = l[1] * r[1], cc = l[2] * r[2];
  const float ca = numerics::Cosd_sp(cell.Cell_Angles[0]);
  const float cb = numerics::Cosd_sp(cell.Cell_Angles[1]);
  const float cg = numerics::Cosd_sp(cell.Cell_Angles[2]);
  return 0.33333334f * (u[0] * aa * aa + u[1] * bb * bb + u[2] * cc * cc + 2.0f * u[3] * aa * bb * cg +
                        2.0f * u[4] * aa * cc * cb + 2.0f * u[5] * bb * cc * ca);
}

}  // namespace vdl::cell
