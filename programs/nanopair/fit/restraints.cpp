/*
 * Each phase's distance and angle restraints are parsed into the shared tables of
 * vdl::refinement_codes, checked, and copied into one Phase_Restraints per phase. A fit then turns
 * each copied restraint into one row: a residual (target - calculated) / sigma and its derivatives
 * by the refined coordinates. Read_Restraints has to succeed first, because the evaluating
 * functions index operators without a check. Residuals and Jacobian walk phases, distances and
 * angles in the same order, which keeps their rows matched.
 */
#include "nanopair/fit/restraints.hpp"

#include <cmath>

#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/restraints.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace nanopair::fit {

namespace {

namespace rc = vdl::refinement_codes;
using Vec3 = vdl::cell::Vec3R;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// An atom's image under a symmetry code: R x + t + lattice translation.
struct Image {
  Vec3 x{};
  // Kept beside the position because a shift of the parent atom along c moves the image along
  // column c of R, which the derivatives need.
  vdl::symmetry::Mat3R r{};  // R as reals
};

// Operator numbers in a code count from 1: in a group of 8, "_8.555" passes and "_9.555" does not.
bool Known_Operator(const job::PDF_Phase& ph, const std::string& code) {
  int32_t n = 1;
  Vec3 t{};
  vdl::symmetry::Read_Sym_Code(code, n, t);
  return n >= 1 && U(n) <= ph.Group.Operators.size();
}

// The atom number counts from 1 and the code must have passed Known_Operator, since neither index
// is checked here.
Image Image_Of(const job::PDF_Phase& ph, int32_t atom, const std::string& code) {
  int32_t n = 1;
  Vec3 t{};
  vdl::symmetry::Read_Sym_Code(code, n, t);
  const auto& op = ph.Group.Operators[U(n - 1)];
  Image im;
  im.x = vdl::symmetry::Apply_Op(op, ph.Atoms.Atoms[U(atom - 1)].Coords);
  for (std::size_t m = 0; m < 3; ++m) im.x[m] += t[m];
  im.r = vdl::symmetry::Real_Rotation(op.Rotation);
  return im;
}

// Length of a fractional vector through the metric tensor, sqrt(u G u). In a cubic cell of 4
// angstrom G is 16 on the diagonal, so u = (0.5, 0, 0) gives sqrt(4) = 2.
float Length(const vdl::symmetry::Mat3R& g, const Vec3& u) {
  float s = 0.0f;
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) s += u[a] * g[a][b] * u[b];
  // Rounding can leave a tiny negative sum for a near-zero vector, whose root would be NaN.
  return std::sqrt(std::max(s, 0.0f));
}

// The angle at the vertex between legs u and v, 0 for a leg below 1e-5.
float Angle(const vdl::symmetry::Mat3R& g, const Vec3& u, const Vec3& v) {
  const float lu = Length(g, u), lv = Length(g, v);
  if (lu < 1.0e-5f || lv < 1.0e-5f) return 0.0f;
  float s = 0.0f;
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) s += u[a] * g[a][b] * v[b];
  return vdl::numerics::Acosd_sp(s / (lu * lv));
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The vertex is the second atom, so both legs start from x2.
float Angle_Of(const job::PDF_Phase& ph, const Vec3& x1, const Vec3& x2, const Vec3& x3) {
  return Angle(ph.Cell.GD, Minus(x1, x2), Minus(x3, x2));
}

}  // namespace

bool Read_Restraints(const job::Job_State& job, std::vector<Phase_Restraints>& restraints,
                     std::string& message) {
  // One entry per phase, also for phases without restraints, so that index f means the same phase
  // in both vectors.
  restraints.assign(job.Phases.size(), {});
  for (std::size_t f = 0; f < job.Phases.size(); ++f) {
    const job::PDF_Phase& ph = job.Phases[f];
    if (!ph.Restraints_On) continue;
    const auto& lines = ph.Restraint_Lines;
    rc::Allocate_Restraints(lines);
    // The tables are shared by all phases; without the reset, a phase would also count the
    // torsions of the one before it.
    rc::Distance_Restraints.Count = rc::Angle_Restraints.Count = rc::Torsion_Restraints.Count = 0;
    const std::string file = vdl::Trimmed(ph.Restraint_File, vdl::Trim::Both);
    for (std::size_t i = 0; i < lines.Lines.size(); ++i) {
      std::string key, rest;
      if (!rc::Directive_Of(lines.Lines[i], key, rest)) continue;
      // The readers append to the tables, so the entries from nd or na up to the new count belong
      // to this line. If the distance count goes from 2 to 4, only items 2 and 3 are checked and
      // copied below.
      const int32_t nd = rc::Distance_Restraints.Count, na = rc::Angle_Restraints.Count;
      rc::Init_Err_Refinement_Codes();
      if (key == "dfix") rc::Read_Distance_Restraints(rest, ph.Atoms);
      if (key == "afix") rc::Read_Angle_Restraints(rest, ph.Atoms);
      if (key == "tfix") rc::Read_Torsion_Restraints(rest, ph.Atoms);
      const std::string where = " => Line " + std::to_string(i + 1) + " of the restraint file " + file + ": ";
      if (rc::Err_Refinement_Codes) {
        message = where + vdl::Trimmed(rc::Err_Refinement_Codes_Mess, vdl::Trim::Both);
        return false;
      }
      // Sigma divides every residual and derivative, so zero or NaN here would spread through the
      // whole fit.
      const auto usable = [&](float target, float sigma) {
        if (std::isfinite(target) && std::isfinite(sigma) && sigma > 0.0f) return true;
        message = where + "the target and sigma of a restraint must be numbers, the sigma above zero";
        return false;
      };
      for (int32_t k = nd; k < rc::Distance_Restraints.Count; ++k) {
        const auto& r = rc::Distance_Restraints.Items[U(k)];
        if (!usable(r.Obs, r.Sigma)) return false;
        if (!Known_Operator(ph, r.Sym_Code)) {
          message = where + "the symmetry code " + r.Sym_Code + " names no operator of the group";
          return false;
        }
        // The checks come before this switch: a faulty line stops the reading even when its kind
        // is left out of the fit.
        if (!ph.NoRest_Dist) restraints[f].Distances.push_back(r);
      }
      for (int32_t k = na; k < rc::Angle_Restraints.Count; ++k) {
        const auto& r = rc::Angle_Restraints.Items[U(k)];
        if (!usable(r.Obs, r.Sigma)) return false;
        for (const std::string& c : r.Sym_Codes)
          if (!Known_Operator(ph, c)) {
            message = where + "the symmetry code " + c + " names no operator of the group";
            return false;
          }
        if (!ph.NoRest_Angl) restraints[f].Angles.push_back(r);
      }
    }
    restraints[f].Torsions_Ignored = rc::Torsion_Restraints.Count;
  }
  return true;
}

int32_t Restraint_Rows(const std::vector<Phase_Restraints>& restraints) {
  int32_t n = 0;
  for (const Phase_Restraints& r : restraints) n += r.Rows();
  return n;
}

// Needs room for Restraint_Rows values in fvec, which is not checked. Calc is overwritten in the
// restraints on each call, so it belongs to the latest coordinates evaluated.
float Restraint_Residuals(const job::Job_State& job, std::vector<Phase_Restraints>& restraints,
                          std::span<float> fvec) {
  double cost = 0.0;
  std::size_t row = 0;
  for (std::size_t f = 0; f < restraints.size() && f < job.Phases.size(); ++f) {
    const job::PDF_Phase& ph = job.Phases[f];
    for (auto& r : restraints[f].Distances) {
      const Vec3 x1 = ph.Atoms.Atoms[U(r.Atoms[0] - 1)].Coords;
      const Image x2 = Image_Of(ph, r.Atoms[1], r.Sym_Code);
      r.Calc = Length(ph.Cell.GD, Minus(x2.x, x1));
      // A target of 1.5 with sigma 0.01 and a calculated 1.4 gives a residual of 10.
      fvec[row] = (r.Obs - r.Calc) / r.Sigma;
      cost += static_cast<double>(fvec[row]) * fvec[row];
      ++row;
    }
    for (auto& r : restraints[f].Angles) {
      const Vec3 x1 = ph.Atoms.Atoms[U(r.Atoms[0] - 1)].Coords;
      const Image x2 = Image_Of(ph, r.Atoms[1], r.Sym_Codes[0]);
      const Image x3 = Image_Of(ph, r.Atoms[2], r.Sym_Codes[1]);
      r.Calc = Angle_Of(ph, x1, x2.x, x3.x);
      fvec[row] = (r.Obs - r.Calc) / r.Sigma;
      cost += static_cast<double>(fvec[row]) * fvec[row];
      ++row;
    }
  }
  return static_cast<float>(cost);
}

void Restraint_Jacobian(const job::Job_State& job, const std::vector<Phase_Restraints>& restraints,
                        vdl::least_squares::Matrix<float>& jac, int32_t row) {
  const int32_t np = jac.cols;
  // Codes count from 1 and column code - 1 belongs to them; code 0 marks a coordinate that is not
  // refined. Adding instead of assigning lets coordinates that share a code, or an atom and its
  // own image, sum in one column.
  const auto add = [&](int32_t r, int32_t code, float v) {
    if (code >= 1 && code <= np) jac(r, code - 1) += v;
  };
  for (std::size_t f = 0; f < restraints.size() && f < job.Phases.size(); ++f) {
    const job::PDF_Phase& ph = job.Phases[f];
    const auto& gd = ph.Cell.GD;
    const auto& atoms = ph.Atoms.Atoms;
    for (const auto& r : restraints[f].Distances) {
      for (int32_t c = 0; c < np; ++c) jac(row, c) = 0.0f;
      const auto& a1 = atoms[U(r.Atoms[0] - 1)];
      const auto& a2 = atoms[U(r.Atoms[1] - 1)];
      const Image x2 = Image_Of(ph, r.Atoms[1], r.Sym_Code);
      const Vec3 delta = Minus(x2.x, a1.Coords);
      const float d = Length(gd, delta);
      // At zero distance the direction is undefined and the division would fail, so the row stays
      // zero.
      if (d > 0.0f) {
        // gdd / d is the gradient of the distance by the fractional difference. For delta = (0.5,
        // 0, 0) in the 4 angstrom cubic cell, gdd = (8, 0, 0) and d = 2 give 4, the angstroms
        // moved per unit of x.
        Vec3 gdd{};
        for (std::size_t a = 0; a < 3; ++a)
          for (std::size_t b = 0; b < 3; ++b) gdd[a] += gd[a][b] * delta[b];
        // d((target - d)/sigma): the first atom moves -delta, the image R e_c.
        for (std::size_t c = 0; c < 3; ++c) {
          add(row, a1.Coords_Code[c], a1.Coords_Multiplier[c] * gdd[c] / (d * r.Sigma));
          float re = 0.0f;
          // Column c of R projected on gdd: the change of the image when its parent atom moves
          // along c.
          for (std::size_t q = 0; q < 3; ++q) re += x2.r[q][c] * gdd[q];
          add(row, a2.Coords_Code[c], -a2.Coords_Multiplier[c] * re / (d * r.Sigma));
        }
      }
      // Advanced also for a zero distance, or the later rows would no longer match their
      // residuals.
      ++row;
    }
    for (const auto& r : restraints[f].Angles) {
      for (int32_t c = 0; c < np; ++c) jac(row, c) = 0.0f;
      const Vec3 x1 = atoms[U(r.Atoms[0] - 1)].Coords;
      const Image x2 = Image_Of(ph, r.Atoms[1], r.Sym_Codes[0]);
      const Image x3 = Image_Of(ph, r.Atoms[2], r.Sym_Codes[1]);
      // Central differences over 0.01 angstrom along each refined coordinate.
      for (std::size_t e = 0; e < 3; ++e) {
        const auto& a = atoms[U(r.Atoms[e] - 1)];
        for (std::size_t c = 0; c < 3; ++c) {
          if (a.Coords_Code[c] < 1) continue;
          // The step is fractional: 0.01 angstrom along a 5 angstrom edge is h = 0.002.
          const float h = 0.01f / ph.Cell.Cell_Lengths[c];
          const auto moved = [&](float s) {
            Vec3 p1 = x1, p2 = x2.x, p3 = x3.x;
            // Only one of the three positions moves at a time. An atom that appears twice gets its
            // full derivative because add sums both shares.
            Vec3& p = e == 0 ? p1 : e == 1 ? p2 : p3;
            for (std::size_t q = 0; q < 3; ++q) {
              // The first atom has no symmetry code, so its direction is the unit vector along c;
              // an image moves along column c of its rotation.
              const float rq = e == 0 ? (q == c ? 1.0f : 0.0f) : (e == 1 ? x2.r : x3.r)[q][c];
              p[q] += s * a.Coords_Multiplier[c] * h * rq;
            }
            return Angle_Of(ph, p1, p2, p3);
          };
          // The minus sign comes from the residual, which falls as the angle grows. The multiplier
          // is already inside the moved positions, so the division is by the parameter's step
          // alone.
          add(row, a.Coords_Code[c], -(moved(1.0f) - moved(-1.0f)) / (2.0f * h * r.Sigma));
        }
      }
      ++row;
    }
  }
}

}  // namespace nanopair::fit
