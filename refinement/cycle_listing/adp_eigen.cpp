// The principal axes of an anisotropic displacement tensor in the cycle
// listing.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::cycle_listing {

namespace {

// Factor in beta = 2 pi^2 a*a* U, so dividing a beta by it leaves only the reciprocal lengths to
// remove.
constexpr float Two_Pi2 = 19.7392088f;  // 2 pi^2
// Four times Two_Pi2, the factor from Uequiv to Bequiv.
constexpr float Eight_Pi2 = 78.9568352f;

// Work values of the last tensor analysed.
struct Adp_Eigen_Work {
  vdl::math3d::Mat3<float> U{};
  vdl::math3d::Vec3<float> Values{};
  vdl::math3d::Mat3<float> Vectors{};
  std::array<vdl::math3d::Vec3<float>, 3> Axes{};
  vdl::math3d::Mat3<float> Cosines{};
};
Adp_Eigen_Work Work;

}  // namespace

void Write_ADP_Eigen(int32_t ph, const std::array<float, 6>& coef) {
  const int unit = Listing_Unit;
  const vdl::cell::Cell_Type& cell = Phase(ph).Cell;
  const auto& m = cell.Cr_Orth_cel;
  vdl::math3d::Mat3<float> b{};
  // The coefficients arrive as betas times 10^4 and keep that scale until the eigenvalues are
  // rescaled. For a cubic cell of 5 A, beta11 = 0.0050 comes in as 50, gives b = 2.533 and U11 =
  // 25 * 2.533 = 63.3, listed as 0.00633 A^2.
  b[0][0] = coef[0] / Two_Pi2;
  b[1][1] = coef[1] / Two_Pi2;
  b[2][2] = coef[2] / Two_Pi2;
  b[0][1] = b[1][0] = coef[3] / Two_Pi2;
  b[0][2] = b[2][0] = coef[4] / Two_Pi2;
  b[1][2] = b[2][1] = coef[5] / Two_Pi2;

  // U = M B M^T in the orthonormal frame.
  vdl::math3d::Mat3<float> mb{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += m[i][k] * b[k][j];
      mb[i][j] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += mb[i][k] * m[j][k];
      Work.U[i][j] = s;
    }
  // The columns of m are the cell axes in the orthonormal frame; dividing by the lengths makes
  // them unit vectors, so that the dot products below are cosines. A zero length gives a zero
  // vector instead of a division by zero.
  for (int j = 0; j < 3; ++j) {
    const float len = cell.Cell_Lengths[static_cast<std::size_t>(j)];
    for (int i = 0; i < 3; ++i)
      Work.Axes[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = len > 0.0f ? m[i][j] / len : 0.0f;
  }

  vdl::math3d::Diagonalize_Symm3(Work.U, Work.Values, Work.Vectors);
  // Takes out the 10^4 of the input. The eigenvectors do not depend on this scale.
  for (auto& v : Work.Values) v *= 1.0e-4f;

  Write(unit, "(/,a)", {"    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)"});
  for (int k = 0; k < 3; ++k)
    Write(unit, "(5x,f10.5,a,3(1x,f10.5))",
          {Work.Values[static_cast<std::size_t>(k)], "          ----",
           Work.Vectors[0][static_cast<std::size_t>(k)], Work.Vectors[1][static_cast<std::size_t>(k)],
           Work.Vectors[2][static_cast<std::size_t>(k)]});

  // One third of the trace, which is the same in any orthonormal frame.
  const float u_equiv = (Work.Values[0] + Work.Values[1] + Work.Values[2]) / 3.0f;
  std::array<float, 3> rms{};
  bool definite = true;
  for (std::size_t k = 0; k < 3; ++k) {
    // A zero eigenvalue passes with an r.m.s. of 0. The message appears once for each negative
    // eigenvalue.
    if (Work.Values[k] < 0.0f) {
      Write(unit, "(/,a)", {"   -> Matrix U non-positive definite! "});
      definite = false;
    } else {
      rms[k] = std::sqrt(Work.Values[k]);
    }
  }
  Write(unit, "(/,a,f8.4)", {"    Isotropic temperature factor Uequiv(A**2): ", u_equiv});
  Write(unit, "(a,f8.4,/)", {"    Isotropic temperature factor Bequiv(A**2): ", Eight_Pi2 * u_equiv});
  // A negative eigenvalue has no real root, so the table of r.m.s. values and angles is left out;
  // the eigenvalues and Uequiv are already listed.
  if (!definite) return;

  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t j = 0; j < 3; ++j) {
      float c = 0.0f;
      for (std::size_t i = 0; i < 3; ++i) c += Work.Vectors[i][k] * Work.Axes[j][i];
      // Rounding can carry the product of two unit vectors just past 1 in size, where the arc
      // cosine is undefined.
      Work.Cosines[k][j] = std::clamp(c, -1.0f, 1.0f);
    }
  Write(unit, "(a)", {"     R.M.S. in ANGSTROMS ------       Angles with A, B, C"});
  for (std::size_t k = 0; k < 3; ++k)
    Write(unit, "(5x,f10.5,a,3(1x,f10.3))",
          {rms[k], "          ----", vdl::numerics::Acosd_sp(Work.Cosines[k][0]),
           vdl::numerics::Acosd_sp(Work.Cosines[k][1]), vdl::numerics::Acosd_sp(Work.Cosines[k][2])});
  Write(unit, "(a)", {" "});
}

}  // namespace qd::cycle_listing
