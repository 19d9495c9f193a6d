/*
 * Turns soft restraints into residuals, weights and gradients, and accumulates their products in
 * the normal matrix RJAC and the vector VX. The linear routine works straight on parameter
 * numbers. The per-phase routine reads atom values, gets distances and angles with their gradients
 * by fractional coordinates from the two geometry routines, and maps atom slots to parameters
 * before adding. Model values are only read, so the order of the restraints does not change what
 * each one sees. Both entry points add to what RJAC and VX already hold, so those must be
 * initialised earlier in the cycle and solved afterwards; current values and summaries go to the
 * shared Restraints record.
 */
#include "qd/cycles/restraints.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::cycles {

namespace {

constexpr float Deg_Per_Rad = 57.29577951308232f;

struct Metric {
  float a, b, c, ca, cb, cg;  // lengths and the cosines of alpha, beta, gamma
};

// The cell is that of pattern 1, whatever the number of patterns. It counts as constant here: no
// derivative by a cell constant is formed.
Metric Phase_Metric(int32_t ph) {
  const std::array<float, 6>& cell = Phase_Pat(ph, 1).Cell_Constants;
  return {cell[0],
          cell[1],
          cell[2],
          vdl::numerics::Cosd_sp(cell[3]),
          vdl::numerics::Cosd_sp(cell[4]),
          vdl::numerics::Cosd_sp(cell[5])};
}

// G v with G the matrix of the cell cosines (1 on the diagonal).
Vec3R Times_G(const Metric& m, const Vec3R& v) {
  return {v[0] + v[1] * m.cg + v[2] * m.cb, v[1] + v[0] * m.cg + v[2] * m.ca,
          v[2] + v[0] * m.cb + v[1] * m.ca};
}

// A plain sum of products; it becomes the product in the cell's oblique axes only when one
// argument has been through Times_G.
float Dot(const Vec3R& u, const Vec3R& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Fractional differences become lengths along the axes. The same factors turn a gradient by
// lengths into one by fractional coordinates, so the function serves both directions.
Vec3R Scaled(const Metric& m, const Vec3R& v) { return {v[0] * m.a, v[1] * m.b, v[2] * m.c}; }

// sign(code) R_|code| x + t; a code outside +-1..36 acts as the identity.
Vec3R Image(int32_t code, const Vec3R& x, const Vec3R& t) {
  const int32_t m = std::abs(code);
  if (m < 1 || m > 36) return {x[0] + t[0], x[1] + t[1], x[2] + t[2]};
  // Codes count from 1: code -3 takes the entry at index 2 and negates the rotated vector, but not
  // the translation.
  const vdl::symmetry::Rot3& r = vdl::symmetry::Model_Rotations[static_cast<std::size_t>(m - 1)];
  const float s = code < 0 ? -1.0f : 1.0f;
  Vec3R y{};
  for (int i = 0; i < 3; ++i)
    y[static_cast<std::size_t>(i)] = s * (static_cast<float>(r[static_cast<std::size_t>(i)][0]) * x[0] +
                                          static_cast<float>(r[static_cast<std::size_t>(i)][1]) * x[1] +
                                          static_cast<float>(r[static_cast<std::size_t>(i)][2]) * x[2]) +
                                     t[static_cast<std::size_t>(i)];
  return y;
}

// sign(code) R^T v: the gradient through the image.
Vec3R Image_Transposed(int32_t code, const Vec3R& v) {
  const int32_t m = std::abs(code);
  // Must treat the same codes as the identity as Image does, or gradients would no longer belong
  // to the computed positions. The translation is constant and drops out.
  if (m < 1 || m > 36) return v;
  const vdl::symmetry::Rot3& r = vdl::symmetry::Model_Rotations[static_cast<std::size_t>(m - 1)];
  const float s = code < 0 ? -1.0f : 1.0f;
  Vec3R y{};
  for (std::size_t j = 0; j < 3; ++j)
    y[j] = s * (static_cast<float>(r[0][j]) * v[0] + static_cast<float>(r[1][j]) * v[1] +
                static_cast<float>(r[2][j]) * v[2]);
  return y;
}

Vec3R Position(int32_t atom) {
  return {Atom_Value(atom, At_X), Atom_Value(atom, At_Y), Atom_Value(atom, At_Z)};
}

// Guards the indexing of VX and RJAC: a slot with parameter number 0, or one above NREFPAR,
// contributes no equation.
bool Refined(int32_t p) { return p >= 1 && p <= Pcr.NREFPAR; }

// The vector entries and the 3 x 3 block of one atom's parameters from
// first_slot on, g the gradient of the restrained function.
void Add_Atom_Terms(int32_t atom, int32_t first_slot, const Vec3R& g, float w, float delta) {
  for (int32_t j = 0; j < 3; ++j) {
    const int32_t pj = Atom_Param_No(atom, first_slot + j);
    if (!Refined(pj)) continue;
    // Chain rule: the slot's code is the factor between parameter and coordinate, so with a code
    // of 0.5 the parameter sees half the gradient.
    const float gj = g[static_cast<std::size_t>(j)] * Atom_Code(atom, first_slot + j);
    Arr.VX(pj) += static_cast<double>(w) * delta * gj;
    // All nine slot pairs are visited, so slots sharing one parameter add up properly: with
    // gradient times code of 2 and 3 on the same number, the diagonal receives w (4 + 6 + 6 + 9) =
    // 25 w, the square of their sum.
    for (int32_t l = 0; l < 3; ++l) {
      const int32_t pl = Atom_Param_No(atom, first_slot + l);
      if (!Refined(pl)) continue;
      Arr.RJAC(pj, pl) += static_cast<double>(w) * gj * g[static_cast<std::size_t>(l)] *
                          Atom_Code(atom, first_slot + l);
    }
  }
}

void Warn(const std::string& what, int32_t k, const std::string& why) {
  const std::vector<std::string> lines = records::Write_Formatted(
      "(a,i3,a)", {" => Warning " + what + " constraint: ", k, why});
  console::Print_Message_Con(lines.empty() ? std::string() : lines[0]);
}

// Running sums of one restraint kind in one phase. The summary holds the count, the mean weighted
// square and the unweighted root mean square: deviations 0.3 and 0.4 give sqrt(0.25 / 2) = 0.354.
// An empty set returns the defaults and avoids a division by zero.
struct Sums {
  int32_t n = 0;
  float dev2 = 0.0f, wdev2 = 0.0f;
  void Add(float w, float delta) {
    ++n;
    dev2 += delta * delta;
    wdev2 += w * delta * delta;
  }
  Restraint_Summary Summary() const {
    if (n == 0) return {};
    return {n, wdev2 / static_cast<float>(n), std::sqrt(dev2 / static_cast<float>(n))};
  }
};

// Labels are compared on their first six characters without trailing blanks, so "Fe1" and "Fe1   "
// match; leading blanks still count.
std::string Label6(const std::string& s) {
  std::string t = s.substr(0, std::min<std::size_t>(s.size(), 6));
  const std::size_t end = t.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : t.substr(0, end + 1);
}

}  // namespace

void Apply_Linear_Restraints(float c) {
  Restraints.Weight_Chi2 = c;
  Restraints.Chi2_Lin = 0.0f;
  for (int32_t r = 1; r <= Pcr.NLIN; ++r) {
    Lin_Restraint& lr = Pcr.Lin_Restraints[static_cast<std::size_t>(r - 1)];
    const int32_t nt = std::clamp(lr.Restr_Ncoef, 0, Max_Restraint_Terms);
    float v = 0.0f;
    for (int32_t t = 0; t < nt; ++t) {
      const int32_t p = lr.Restr_Par[static_cast<std::size_t>(t)];
      // Parameters beyond NREFPAR still count in the current value, though they get no equation
      // below.
      if (p >= 1 && p <= Dim.MaxPARAM) v += lr.Restr_Coef[static_cast<std::size_t>(t)] * Arr.VALX(p);
    }
    lr.Restr_Current = v;
    const float delta = lr.Restr_Value - v;
    const float w = c / (lr.Restr_Sigma * lr.Restr_Sigma);
    Restraints.Chi2_Lin += w * delta * delta;
    for (int32_t t = 0; t < nt; ++t) {
      const int32_t h = lr.Restr_Par[static_cast<std::size_t>(t)];
      if (!Refined(h)) continue;
      const float qt = lr.Restr_Coef[static_cast<std::size_t>(t)];
      Arr.VX(h) += static_cast<double>(qt) * w * delta;
      for (int32_t u = 0; u < nt; ++u) {
        const int32_t h2 = lr.Restr_Par[static_cast<std::size_t>(u)];
        // Only the triangle with row not above column is filled. A parameter named in two terms is
        // still right: coefficients 1 and 2 on it add 1 + 2 + 2 + 4 = 9, the square of 3.
        if (h2 >= h && Refined(h2))
          Arr.RJAC(h, h2) += static_cast<double>(w) * qt * lr.Restr_Coef[static_cast<std::size_t>(u)];
      }
    }
  }
}

void Calc_Restraint_Distance(const Vec3R& x1, const Vec3R& x2, float& d, Vec3R& g1, Vec3R& g2, int32_t ph,
                             int32_t k) {
  const Metric m = Phase_Metric(ph);
  const Dist_Restraint& dr = Phase(ph).Dist_Restraints[static_cast<std::size_t>(k - 1)];
  const Vec3R x2i = Image(dr.ITnum, x2, dr.T);
  const Vec3R delta = Scaled(m, {x1[0] - x2i[0], x1[1] - x2i[1], x1[2] - x2i[2]});
  const Vec3R u = Times_G(m, delta);
  // Rounding can push the quadratic form of a tiny difference just below zero; the clamp keeps the
  // root from giving NaN.
  d = std::sqrt(std::max(0.0f, Dot(delta, u)));
  // Left multiplied by d, so that a zero distance needs no division here; the caller divides once
  // it knows d is positive.
  g1 = Scaled(m, u);
  const Vec3R back = Image_Transposed(dr.ITnum, g1);
  g2 = {-back[0], -back[1], -back[2]};
}

bool Calc_Restraint_Angle(const Vec3R& xa, const Vec3R& xb, const Vec3R& xc, float& phi, Vec3R& ga, Vec3R& gb,
                          Vec3R& gc, int32_t ph, int32_t k) {
  const Metric m = Phase_Metric(ph);
  const Ang_Restraint& ar = Phase(ph).Ang_Restraints[static_cast<std::size_t>(k - 1)];
  const Vec3R b = Image(ar.ITnum[0], xb, ar.T[0]);
  const Vec3R cc = Image(ar.ITnum[1], xc, ar.T[1]);
  const Vec3R q1 = Scaled(m, {xa[0] - b[0], xa[1] - b[1], xa[2] - b[2]});
  const Vec3R q2 = Scaled(m, {cc[0] - b[0], cc[1] - b[1], cc[2] - b[2]});
  const Vec3R gq1 = Times_G(m, q1), gq2 = Times_G(m, q2);
  const float n1 = std::sqrt(std::max(0.0f, Dot(q1, gq1))), n2 = std::sqrt(std::max(0.0f, Dot(q2, gq2)));
  ga = gb = gc = Vec3R{};
  // With a side of no length the cosine is undefined; the angle is reported as 0 and the gradients
  // stay zero.
  if (n1 <= 0.0f || n2 <= 0.0f) {
    phi = 0.0f;
    return false;
  }
  const float cosphi = Dot(q1, gq2) / (n1 * n2);
  phi = vdl::numerics::Acosd_sp(std::clamp(cosphi, -1.0f, 1.0f));
  // Uses the unclamped cosine: if rounding carries it to 1 or beyond, sin2 is not positive and the
  // division below is never reached. The negated test also catches NaN.
  const float sin2 = 1.0f - cosphi * cosphi;
  if (!(sin2 > 0.0f)) return false;
  // d(phi)/d(cos phi), in degrees.
  const float f = -Deg_Per_Rad / std::sqrt(sin2);
  Vec3R dq1{}, dq2{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Quotient rule on q1.G q2 / (n1 n2): the second term removes the part along the side itself,
    // since lengthening a side leaves the angle alone.
    dq1[i] = f * (gq2[i] / (n1 * n2) - cosphi * gq1[i] / (n1 * n1));
    dq2[i] = f * (gq1[i] / (n1 * n2) - cosphi * gq2[i] / (n2 * n2));
  }
  ga = Scaled(m, dq1);
  const Vec3R s2 = Scaled(m, dq2);
  gc = Image_Transposed(ar.ITnum[1], s2);
  // B enters both sides with a minus sign, so its gradient is minus the sum of the other two,
  // taken before C's is carried back through its own image.
  const Vec3R tb = Image_Transposed(ar.ITnum[0], {ga[0] + s2[0], ga[1] + s2[1], ga[2] + s2[2]});
  gb = {-tb[0], -tb[1], -tb[2]};
  return true;
}

void Apply_Restraints(float c) {
  Restraints.Weight_Chi2 = c;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const std::size_t iph = static_cast<std::size_t>(ph - 1);
    Phase_Control& pc = Phase(ph);
    Sums dist, ang, mom;
    std::vector<float>& dcur = Restraints.Dist_Current[iph];
    std::vector<float>& acur = Restraints.Ang_Current[iph];
    // Restraints passed over below keep the 0 set here; a negative count is cut to 0, as the cast
    // would make it huge.
    dcur.assign(static_cast<std::size_t>(std::max(pc.Dis, 0)), 0.0f);
    acur.assign(static_cast<std::size_t>(std::max(pc.Ang, 0)), 0.0f);
    for (int32_t k = 1; k <= pc.Dis; ++k) {
      const Dist_Restraint& dr = pc.Dist_Restraints[static_cast<std::size_t>(k - 1)];
      if (dr.N1 == 0 || dr.N2 == 0) {
        Warn("distance", k, " not applied!");
        continue;
      }
      float d = 0.0f;
      Vec3R g1{}, g2{};
      Calc_Restraint_Distance(Position(dr.N1), Position(dr.N2), d, g1, g2, ph, k);
      dcur[static_cast<std::size_t>(k - 1)] = d;
      const float delta = dr.Dist - d;
      const float w = c / (dr.Sigma * dr.Sigma);
      // Counted before the zero test, so a restraint without a gradient still shows in the
      // summary.
      dist.Add(w, delta);
      if (d <= 0.0f) {
        Warn("distance", k, " at zero distance: no gradient!");
        continue;
      }
      for (std::size_t i = 0; i < 3; ++i) {
        // For a 2.0 separation along a in an orthogonal cell with a = 10, g1[0] is 20 and becomes
        // 10: a step of 0.01 in x changes the distance by 0.1.
        g1[i] /= d;
        g2[i] /= d;
      }
      Add_Atom_Terms(dr.N1, At_X, g1, w, delta);
      Add_Atom_Terms(dr.N2, At_X, g2, w, delta);
    }
    for (int32_t k = 1; k <= pc.Ang; ++k) {
      const Ang_Restraint& ar = pc.Ang_Restraints[static_cast<std::size_t>(k - 1)];
      if (ar.N[0] == 0 || ar.N[1] == 0 || ar.N[2] == 0) {
        Warn("angle", k, " not applied!");
        continue;
      }
      float phi = 0.0f;
      Vec3R ga{}, gb{}, gc{};
      const bool has_gradient = Calc_Restraint_Angle(Position(ar.N[0]), Position(ar.N[1]), Position(ar.N[2]),
                                                     phi, ga, gb, gc, ph, k);
      acur[static_cast<std::size_t>(k - 1)] = phi;
      const float delta = ar.Angle - phi;
      const float w = c / (ar.Sigma * ar.Sigma);
      ang.Add(w, delta);
      if (!has_gradient) {
        Warn("angle", k, " straight or with a zero side: no gradient!");
        continue;
      }
      Add_Atom_Terms(ar.N[0], At_X, ga, w, delta);
      Add_Atom_Terms(ar.N[1], At_X, gb, w, delta);
      Add_Atom_Terms(ar.N[2], At_X, gc, w, delta);
    }
    if (pc.Mom != 0) {
      const Metric m = Phase_Metric(ph);
      const int32_t first = First_Atom(ph);
      for (int32_t atom = first; atom < first + pc.Nat; ++atom) {
        if (Atom(atom).N_t == 0 || Atom(atom).N_t == 2) continue;
        for (int32_t r = 1; r <= pc.Mom; ++r) {
          const Mom_Restraint& mr = pc.Mom_Restraints[static_cast<std::size_t>(r - 1)];
          // One restraint acts on every atom of the phase that passes the test above and bears its
          // label, and each match is counted separately.
          if (Label6(mr.At) != Label6(Atom(atom).Atom_Label)) continue;
          const float w = c / (mr.Sigma * mr.Sigma);
          if (pc.Jbt == Jbt_Magnetic || pc.Jbt == Jbt_Crystal_Magnetic || pc.Jbt == Jbt_Modulated) {
            const Vec3R mv{Atom_Value(atom, At_Rx), Atom_Value(atom, At_Ry), Atom_Value(atom, At_Rz)};
            // The components are lengths along the cell axes already, so only the cosines enter,
            // without Scaled.
            const Vec3R gm = Times_G(m, mv);
            const float size = std::sqrt(std::max(0.0f, Dot(mv, gm)));
            const float delta = mr.Moment - size;
            mom.Add(w, delta);
            if (size <= 0.0f) {
              Warn("moment", r, " of zero size: no gradient!");
              continue;
            }
            Add_Atom_Terms(atom, At_Rx, {gm[0] / size, gm[1] / size, gm[2] / size}, w, delta);
          } else {
            // Here the moment is a single slot, whose derivative by its parameter is just the
            // code; one vector entry and one diagonal element suffice.
            const float delta = mr.Moment - Atom_Value(atom, At_Rm);
            mom.Add(w, delta);
            const int32_t p = Atom_Param_No(atom, At_Rm);
            if (Refined(p)) {
              const float cp = Atom_Code(atom, At_Rm);
              Arr.VX(p) += static_cast<double>(w) * cp * delta;
              Arr.RJAC(p, p) += static_cast<double>(w) * cp * cp;
            }
          }
        }
      }
    }
    // Stored for each phase even when it has no restraints, so that no summary of an earlier cycle
    // remains.
    Restraints.Dist[iph] = dist.Summary();
    Restraints.Ang[iph] = ang.Summary();
    Restraints.Mom[iph] = mom.Summary();
  }
}

}  // namespace qd::cycles
