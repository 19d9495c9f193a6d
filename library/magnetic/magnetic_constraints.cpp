#include "vdl/magnetic/magnetic_constraints.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::magnetic {

namespace {

constexpr float Site_Tolerance = 0.001f;

std::size_t Op_Count(const Magnetic_Space_Group_Type& g) {
  return std::min({static_cast<std::size_t>(std::max(g.Multip, 0)), g.Sym_Ops.size(), g.Mag_Ops.size()});
}

Vec3R Times(const Rot3& m, const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(m[i][0]) * v[0] + static_cast<float>(m[i][1]) * v[1] +
           static_cast<float>(m[i][2]) * v[2];
  return r;
}

// Rows of the transposed S brought to reduced echelon form: the basis of the
// moments the site allows, each with a 1 at its pivot and 0 at the others.
int32_t Allowed_Basis(const Rot3& S, std::array<std::array<double, 3>, 3>& rows, std::array<int, 3>& pivot) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) rows[i][j] = S[j][i];
  int32_t rank = 0;
  for (std::size_t c = 0; c < 3 && rank < 3; ++c) {
    auto r0 = static_cast<std::size_t>(rank);
    std::size_t best = r0;
    for (std::size_t r = r0; r < 3; ++r)
      if (std::fabs(rows[r][c]) > std::fabs(rows[best][c])) best = r;
    if (std::fabs(rows[best][c]) < 1.0e-6) continue;
    std::swap(rows[r0], rows[best]);
    const double d = rows[r0][c];
    for (double& v : rows[r0]) v /= d;
    for (std::size_t r = 0; r < 3; ++r) {
      if (r == r0) continue;
      const double fr = rows[r][c];
      for (std::size_t k = 0; k < 3; ++k) rows[r][k] -= fr * rows[r0][k];
    }
    pivot[r0] = static_cast<int>(c);
    ++rank;
  }
  return rank;
}

// True when the free parameters of the pattern are as many as the allowed
// moments' dimension and every moment of the pattern is allowed.
bool Pattern_Spans(const Rot3& S, const std::array<int32_t, 3>& num, const std::array<float, 3>& f,
                   const std::array<std::string, 3>& label) {
  std::array<std::array<double, 3>, 3> rows{};
  std::array<int, 3> pivot{};
  const int32_t rank = Allowed_Basis(S, rows, pivot);
  // One vector per free parameter: the components that follow it.
  std::vector<std::array<double, 3>> vectors;
  std::vector<int32_t> seen;
  for (std::size_t i = 0; i < 3; ++i) {
    if (label[i] == "0") continue;
    if (std::find(seen.begin(), seen.end(), num[i]) != seen.end()) continue;
    seen.push_back(num[i]);
    std::array<double, 3> v{};
    for (std::size_t k = 0; k < 3; ++k)
      if (label[k] != "0" && num[k] == num[i]) v[k] = f[k];
    vectors.push_back(v);
  }
  if (static_cast<int32_t>(vectors.size()) != rank) return false;
  for (const auto& v : vectors) {
    // v must be the combination of the basis rows given by its pivots.
    std::array<double, 3> w{};
    for (std::size_t r = 0; r < static_cast<std::size_t>(rank); ++r)
      for (std::size_t k = 0; k < 3; ++k) w[k] += v[static_cast<std::size_t>(pivot[r])] * rows[r][k];
    for (std::size_t k = 0; k < 3; ++k)
      if (std::fabs(w[k] - v[k]) > 1.0e-4) return false;
  }
  return true;
}

// Pivot components stay free; every other component is zero or a multiple
// of one pivot component (a component tied to two is left free).
void Constraints_From_Span(const Rot3& S, std::array<int32_t, 3>& num, std::array<float, 3>& f,
                           std::array<std::string, 3>& label, Vec3R& mom) {
  std::array<std::array<double, 3>, 3> rows{};
  std::array<int, 3> pivot{};
  const auto rank = static_cast<std::size_t>(Allowed_Basis(S, rows, pivot));
  const std::array<int32_t, 3> own = num;
  const Vec3R given = mom;
  label = {"a", "b", "c"};
  f = {1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i < 3; ++i) {
    bool is_pivot = false;
    for (std::size_t r = 0; r < rank; ++r) is_pivot = is_pivot || pivot[r] == static_cast<int>(i);
    if (is_pivot) continue;
    std::size_t ties = 0, with = 0;
    for (std::size_t r = 0; r < rank; ++r)
      if (std::fabs(rows[r][i]) > 1.0e-6) ++ties, with = r;
    if (ties == 0) {
      num[i] = 0;
      mom[i] = 0.0f;
      f[i] = 0.0f;
      label[i] = "0";
    } else if (ties == 1) {
      const auto p = static_cast<std::size_t>(pivot[with]);
      const auto ratio = static_cast<float>(rows[with][i]);
      num[i] = own[p];
      f[i] = ratio;
      mom[i] = ratio * given[p];
      const int32_t k = detail::Nint(ratio);
      const std::string letter(1, "abc"[p]);
      if (k == 1 && std::fabs(ratio - 1.0f) < 1.0e-4f)
        label[i] = letter;
      else if (k == -1 && std::fabs(ratio + 1.0f) < 1.0e-4f)
        label[i] = "-" + letter;
      else {
        const std::vector<std::string> kt = records::Write_Formatted("(i2)", {k});
        label[i] = (kt.empty() ? std::string() : vdl::Padded(kt[0], 2)) + letter;
      }
    }
  }
}

}  // namespace

void Get_Magnetic_Stabilizer(const Vec3R& x, const Magnetic_Space_Group_Type& group,
                             Magnetic_Stabilizer& stab) {
  stab.Order = 1;
  stab.Ptr.assign(1, 1);
  stab.Atr.assign(1, Vec3R{});
  const std::size_t n = Op_Count(group);
  for (int t1 = -1; t1 <= 1; ++t1)
    for (int t2 = -1; t2 <= 1; ++t2)
      for (int t3 = -1; t3 <= 1; ++t3)
        for (std::size_t j = 1; j < n; ++j) {
          const Vec3R y = vdl::symmetry::Apply_Op(group.Sym_Ops[j], x);
          const Vec3R t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
          if (std::fabs(y[0] + t[0] - x[0]) + std::fabs(y[1] + t[1] - x[1]) + std::fabs(y[2] + t[2] - x[2]) <=
              Site_Tolerance) {
            ++stab.Order;
            stab.Ptr.push_back(static_cast<int32_t>(j + 1));
            stab.Atr.push_back(t);
          }
        }
}

void Get_Magnetic_Orbit(const Vec3R& x, const Vec3R& mom, const Magnetic_Space_Group_Type& group, int32_t& n,
                        std::vector<Vec3R>& orb, std::vector<Vec3R>& morb, std::vector<int32_t>* ptr) {
  orb.assign(1, x);
  morb.assign(1, mom);
  if (ptr) ptr->assign(1, 1);
  const std::size_t count = Op_Count(group);
  for (std::size_t j = 1; j < count; ++j) {
    const Vec3R y = detail::Reduce_Mod1(vdl::symmetry::Apply_Op(group.Sym_Ops[j], x));
    bool repeat = false;
    for (const Vec3R& o : orb)
      if (vdl::symmetry::Is_Lattice_Vector(Vec3R{o[0] - y[0], o[1] - y[1], o[2] - y[2]}, "P")) {
        repeat = true;
        break;
      }
    if (repeat) continue;
    orb.push_back(y);
    morb.push_back(Times(group.Mag_Ops[j].Rotation, mom));
    if (ptr) ptr->push_back(static_cast<int32_t>(j + 1));
  }
  n = static_cast<int32_t>(orb.size());
}

void Get_Magnetic_Position_Orbit(const Vec3R& x, const Magnetic_Space_Group_Type& group, int32_t& n,
                                 std::vector<Vec3R>& orb, std::vector<int32_t>* ptr) {
  std::vector<Vec3R> moments;
  Get_Magnetic_Orbit(x, Vec3R{}, group, n, orb, moments, ptr);
}

namespace {

// The constraints the summed test vector I (in thousandths) puts on the
// three moment components: zero components, components tied to another
// (with its sign or an integer ratio), their parameter numbers num, values
// mom, multipliers f and labels.
void Constraint_Pattern(const std::array<int32_t, 3>& I, std::array<int32_t, 3>& num, Vec3R& mom,
                        std::array<float, 3>& f, std::array<std::string, 3>& label) {
  auto zero = [&](std::size_t i) {
    num[i] = 0;
    mom[i] = 0.0f;
    f[i] = 0.0f;
    label[i] = "0";
  };
  auto tie = [&](std::size_t i, std::size_t j, bool negative) {
    num[i] = num[j];
    mom[i] = negative ? -mom[j] : mom[j];
    if (negative) f[i] = -1.0f;
    label[i] = std::string(negative ? "-" : "") + label[j];
  };
  const int32_t I1 = I[0], I2 = I[1], I3 = I[2];
  if (I1 == 0 && I2 == 0 && I3 == 0) {
    zero(0), zero(1), zero(2);
  } else if (I1 == I2 && I2 == I3) {
    tie(1, 0, false), tie(2, 0, false);
  } else if (I1 == 0 && I2 == 0) {
    zero(0), zero(1);
  } else if (I1 == I2) {
    tie(1, 0, false);
    if (I3 == 0)
      zero(2);
    else if (I3 == -I1)
      tie(2, 0, true);
  } else if (I1 == 0 && I3 == 0) {
    zero(0), zero(2);
  } else if (I1 == I3) {
    tie(2, 0, false);
    if (I2 == 0)
      zero(1);
    else if (I2 == -I1)
      tie(1, 0, true);
  } else if (I2 == 0 && I3 == 0) {
    zero(1), zero(2);
  } else if (I2 == I3) {
    tie(2, 1, false);
    if (I1 == 0)
      zero(0);
    else if (I1 == -I2)
      tie(0, 1, true);
  } else {
    // All three differ: at most one is zero, then the integer ratios.
    if (I1 == 0)
      zero(0);
    else if (I2 == 0)
      zero(1);
    else if (I3 == 0)
      zero(2);
    const std::array<std::array<std::size_t, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
    for (const auto& [p, q] : pairs) {
      if (I[p] == 0 || I[q] == 0) continue;
      const float r = static_cast<float>(I[p]) / static_cast<float>(I[q]);
      std::size_t tied = 0, other = 0;
      int32_t k = 0;
      bool ok = false;
      float ratio = 0.0f;
      if (std::fabs(r) < 1.0f) {
        const float s = 1.0f / r;
        k = I[q] / I[p];
        if (std::fabs(s - static_cast<float>(k)) < 0.01f) {
          num[q] = num[p];
          f[q] = s;
          mom[q] = s * mom[p];
          tied = q, other = p, ok = true, ratio = s;
        }
      } else {
        k = I[p] / I[q];
        if (std::fabs(r - static_cast<float>(k)) < 0.01f) {
          num[p] = num[q];
          f[p] = r;
          mom[p] = r * mom[q];
          tied = p, other = q, ok = true, ratio = r;
        }
      }
      (void)ratio;
      if (ok) {
        label = {"a", "b", "c"};
        const std::vector<std::string> kt = records::Write_Formatted("(i2)", {k});
        label[tied] = (kt.empty() ? std::string() : vdl::Padded(kt[0], 2)) + std::string(1, "abc"[other]);
      }
    }
  }
}

}  // namespace

void Get_Magnetic_Moment_Constraints(const Vec3R& x, Vec3R& mom, const Magnetic_Space_Group_Type& group,
                                     int32_t& numpar, std::span<float, 3> codes,
                                     const Magnetic_Stabilizer* stabilizer, std::optional<int> unit) {
  std::array<int32_t, 3> num{};
  std::array<float, 3> mult{};
  for (std::size_t i = 0; i < 3; ++i) {
    const float c = codes[i];
    num[i] = static_cast<int32_t>(std::fabs(c) / 10.0f);
    mult[i] = std::fmod(c, 10.0f);
    if (num[i] < 1 && std::fabs(mult[i]) > 0.01f) num[i] = ++numpar;
  }
  if (std::fabs(codes[0]) + std::fabs(codes[1]) + std::fabs(codes[2]) < 0.01f) return;

  // The stabilizer is kept in a growing list: a site of a group whose list
  // holds time-inverted copies of its operators can have more than 48.
  Magnetic_Stabilizer own;
  if (stabilizer == nullptr) {
    Get_Magnetic_Stabilizer(detail::Reduce_Mod1(x), group, own);
    stabilizer = &own;
  }
  const auto order = static_cast<std::size_t>(
      std::clamp<int32_t>(stabilizer->Order, 0, static_cast<int32_t>(stabilizer->Ptr.size())));
  if (unit)
    records::Write_Formatted(
        *unit, "(a,i3)", {" => Magnetic stabilizer without identity, order:", static_cast<int32_t>(order)});

  // The test vector summed over the stabilizer, the identity's share taken
  // through its own moment matrix (the zero matrix of a grey group's
  // positions forbids every moment). S, the sum of the moment matrices,
  // spans the moments the site allows.
  const Vec3R T{17.0f, 7.0f, 5.0f};
  const std::size_t n_ops = Op_Count(group);
  Vec3R tot = n_ops > 0 ? Times(group.Mag_Ops[0].Rotation, T) : T;
  Rot3 S = n_ops > 0 ? group.Mag_Ops[0].Rotation : detail::Identity_Rot;
  for (std::size_t k = 1; k < order; ++k) {
    const int32_t j = stabilizer->Ptr[k];
    if (j < 1 || static_cast<std::size_t>(j) > n_ops) continue;
    const auto ji = static_cast<std::size_t>(j - 1);
    const Vec3R image = Times(group.Mag_Ops[ji].Rotation, T);
    for (int i = 0; i < 3; ++i) tot[i] += image[i];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j2 = 0; j2 < 3; ++j2) S[i][j2] += group.Mag_Ops[ji].Rotation[i][j2];
    if (unit) {
      const std::string op = ji < group.Sym_Op_Texts.size() ? group.Sym_Op_Texts[ji] : std::string();
      const std::string mg = ji < group.Mag_Op_Texts.size() ? group.Mag_Op_Texts[ji] : std::string();
      records::Write_Formatted(
          *unit, "(a,i2,a,t20,a,t55,a,3f8.1)",
          {"     Operator ", static_cast<int32_t>(k + 1), ": ", op, mg, image[0], image[1], image[2]});
    }
  }
  std::array<int32_t, 3> I{};
  for (int i = 0; i < 3; ++i) I[static_cast<std::size_t>(i)] = detail::Nint(1000.0f * tot[i]);

  const std::array<int32_t, 3> decoded = num;
  const Vec3R mom_in = mom;
  std::array<float, 3> f{1.0f, 1.0f, 1.0f};
  std::array<std::string, 3> label{"a", "b", "c"};
  Constraint_Pattern(I, num, mom, f, label);
  // The projection of one test vector can meet an accidental equality of
  // its components (a two-fold along [110] with time inversion gives
  // (10, -10, 10), read as one parameter where the site has two); when the
  // pattern found does not span the moments S allows, the constraints are
  // taken from S itself.
  if (!Pattern_Spans(S, num, f, label)) {
    num = decoded;
    mom = mom_in;
    Constraints_From_Span(S, num, f, label, mom);
  }

  for (std::size_t i = 0; i < 3; ++i) {
    if (std::fabs(mult[i]) < 0.01f || label[i] == "0") {
      codes[i] = 0.0f;
    } else {
      const float c = 10.0f * static_cast<float>(std::abs(num[i])) + std::fabs(f[i]);
      codes[i] = f[i] < 0.0f ? -c : c;
    }
  }
  if (unit) {
    records::Write_Formatted(*unit, "(a,3f10.4)",
                             {"     Codes on Moments     : ", codes[0], codes[1], codes[2]});
    records::Write_Formatted(
        *unit, "(a,3(a,1x),6f7.3)",
        {"     Codes and multipliers: ", label[0], label[1], label[2], f[0], f[1], f[2]});
    records::Write_Formatted(*unit, "(a,3f12.4)", {"     Moment_TOT vector    : ", tot[0], tot[1], tot[2]});
  }
}

}  // namespace vdl::magnetic
