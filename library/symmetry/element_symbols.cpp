/*
 * Builds the text symbol of an operator x' = R x + t: it classifies R, splits t into the part
 * intrinsic to the element (screw or glide) and the part that only locates it, and solves linear
 * equations for the fixed points. Get_Symmetry_Symbol_RT does this work; the Op and Str forms
 * unpack their argument and call it. Solutions pass from Solve to Get_Location_Text, and the
 * pieces are placed in a Buffer. The Seitz symbol is separate, a table lookup that depends on the
 * shared flag Current_Hexagonal_Axes.
 */
#include "vdl/symmetry/element_symbols.hpp"

#include <cmath>

#include "vdl/common/text.hpp"
#include "vdl/math3d/systems.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

// The second half repeats the first with the inversion applied: number n + 24 is -1 times number
// n, as 4 (2z) and 28 (mz). In the hexagonal table the offset is 12.
const std::array<std::string_view, 48> Seitz_Codes_Cubic = {
    "1",       "2x",      "2y",    "2z",       "3xyz-1",   "3xy-z",    "3-xyz", "3x-yz", "3xyz",    "3x-yz-1",
    "3xy-z-1", "3-xyz-1", "2-xy",  "4z",       "4z-1",     "2xy",      "2-yz",  "2yz",   "4x",      "4x-1",
    "2-xz",    "4y-1",    "2xz",   "4y",       "-1",       "mx",       "my",    "mz",    "-3xyz-1", "-3xy-z",
    "-3-xyz",  "-3x-yz",  "-3xyz", "-3x-yz-1", "-3xy-z-1", "-3-xyz-1", "m-xy",  "-4z",   "-4z-1",   "mxy",
    "m-yz",    "myz",     "-4x",   "-4x-1",    "m-xz",     "-4y-1",    "mxz",   "-4y"};
const std::array<std::string_view, 24> Seitz_Codes_Hex = {
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "21", "2xy", "22", "2y", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "m1", "mxy", "m2", "my", "m3"};

namespace {

using vdl::math3d::Mat3;
using vdl::math3d::Vec3;
constexpr float Tol = 2.0e-4f;

std::string Fraction(float v) { return strings::Real_To_Fraction(v); }
// A leading plus is wanted after a variable, as in x+1/4, but not at the start of a coordinate.
std::string Unsigned(std::string s) { return (!s.empty() && s[0] == '+') ? s.substr(1) : s; }

// The symbol under construction: a blank-padded buffer of the caller's
// length, written at 1-based positions.
struct Buffer {
  std::string text;
  explicit Buffer(std::size_t n) : text(n, ' ') {}
  // Characters past the end are dropped, so a short length cuts the symbol.
  void Write(std::size_t pos, std::string_view s) {
    for (std::size_t k = 0; k < s.size() && pos - 1 + k < text.size(); ++k) text[pos - 1 + k] = s[k];
  }
  std::size_t Trimmed_Length() const { return vdl::Used(text).size(); }
};

// A fixed point, line or plane: p is the particular solution, c the coefficients, f the 1-based
// number of the free coordinate each component follows, 0 for none.
struct Location {
  Vec3R p{}, c{};
  Vec3<int32_t> f{};
};

// Solutions of M x = b.
Location Solve(const Rot3& m, const Vec3R& b) {
  Location l;
  vdl::math3d::Solve_System3(m, b, l.p, l.c, l.f);
  return l;
}

std::string Loc(const Location& l) { return Get_Location_Text(l.p, l.c, l.f); }
std::string Point(const Vec3R& v) { return Get_Location_Text(v, Vec3R{}, Vec3<int32_t>{}); }

// A fixed point satisfies R x + t = x, that is (R - I) x = -t, which is why callers pair this
// matrix with a negated translation.
Rot3 Minus_Identity(const Rot3& r) {
  Rot3 m = r;
  for (int i = 0; i < 3; ++i) m[i][i] -= 1;
  return m;
}

Vec3R Apply(const Rot3& r, const Vec3R& v) {
  Vec3R w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i] += static_cast<float>(r[i][j]) * v[j];
  return w;
}

Vec3R Neg(const Vec3R& v) { return {-v[0], -v[1], -v[2]}; }
Vec3R Sub(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Compares components as they stand, without removing whole cells: 0 and 1 differ here.
bool Near(const Vec3R& v, const Vec3R& w) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i] - w[i]) > Tol) return false;
  return true;
}

// Sense of the rotation about the axis (a solution of the axis equations):
// the sign of the turn of a point off the axis.
bool Positive_Turn(const Location& axis, const Rot3& r, const Vec3R& t) {
  // Two points of the axis, with the free coordinate at 0 and at 1; their difference is the
  // direction the sign refers to.
  Vec3R p0{0.0f, 0.0f, 0.0f}, p1{1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    if (axis.f[i] == 0) {
      p0[i] = p1[i] = axis.p[i];
    } else {
      const int k = axis.f[i] - 1;
      p0[i] = axis.p[i] + axis.c[i] * p0[k];
      p1[i] = axis.p[i] + axis.c[i] * p1[k];
    }
  }
  // Choose the component to solve for: the first positive one of p1, else the first non-zero one,
  // so that the division below has a usable divisor.
  int j = 0;
  while (j < 3 && !(p1[j] > 0.0f)) ++j;
  if (j == 3) {
    j = 0;
    while (j < 2 && p1[j] == 0.0f) ++j;
  }
  // q is made perpendicular to p1: for the axis x,x,x, p1 = (1,1,1) gives q = (-1.2,0.7,0.5).
  Vec3R q{};
  if (j == 0) {
    q[1] = 0.7f * p1[1];
    q[2] = 0.5f * p1[2];
    q[0] = p1[0] != 0.0f ? -(q[1] * p1[1] + q[2] * p1[2]) / p1[0] : 0.0f;
  } else if (j == 1) {
    q[0] = 0.5f * p1[0];
    q[2] = 0.7f * p1[2];
    q[1] = p1[1] != 0.0f ? -(q[0] * p1[0] + q[2] * p1[2]) / p1[1] : 0.0f;
  } else {
    q[0] = 0.5f * p1[0];
    q[1] = 0.7f * p1[1];
    q[2] = p1[2] != 0.0f ? -(q[0] * p1[0] + q[1] * p1[1]) / p1[2] : 0.0f;
  }
  // Components equal to those of p0 are moved, or q could lie on the axis and the determinant
  // vanish. For 0,0,z, q goes from (0,0,0) to (0.5,1,1.5); the fourfold x' = -y, y' = x then gives
  // 1.25, a positive turn.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(q[k] - p0[k]) <= Tol) q[k] = q[k] * q[k] + 0.5f * static_cast<float>(k + 1);
  // A screw component in t only shifts the image along the axis, which adds nothing to the
  // determinant.
  Vec3R image = Apply(r, q);
  for (int i = 0; i < 3; ++i) image[i] += t[i];
  const Mat3<float> m{Sub(p1, p0), Sub(q, p0), Sub(image, p0)};
  return vdl::math3d::Determinant_R3(m) > 0.0f;
}

// The tests run in order and a later match replaces an earlier one; a vector that fits none stays
// 'g'.
char Glide_Letter(const Vec3R& g) {
  char letter = 'g';
  if (Near(g, {0.5f, 0.0f, 0.0f})) letter = 'a';
  if (Near(g, {0.0f, 0.5f, 0.0f})) letter = 'b';
  if (Near(g, {0.0f, 0.0f, 0.5f})) letter = 'c';
  const Vec3R n_glides[] = {{0.5f, 0.5f, 0.0f},  {0.0f, 0.5f, 0.5f},  {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f},
                            {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
  for (const auto& v : n_glides)
    if (Near(g, v)) letter = 'n';
  Vec3R f;
  // Brings each component into (-1/2, 1/2]; adding 10 keeps the truncation on positive numbers for
  // g above -10. So (1/4,3/4,0) becomes (1/4,-1/4,0), which the first pattern below accepts as d.
  for (int i = 0; i < 3; ++i) {
    const float v = g[i] + 10.0f;
    f[i] = v - std::trunc(v);
    if (f[i] > 0.5f) f[i] -= 1.0f;
  }
  // Diamond glides: two or three components of magnitude 1/4 in the
  // patterns of the list, the others 0.
  auto q = [](float v) { return std::fabs(std::fabs(v) - 0.25f) <= Tol; };
  auto z = [](float v) { return std::fabs(v) <= Tol; };
  auto p = [](float v) { return std::fabs(v - 0.25f) <= Tol; };
  auto m = [](float v) { return std::fabs(v + 0.25f) <= Tol; };
  const bool d = (p(f[0]) && q(f[1]) && z(f[2])) || (z(f[0]) && p(f[1]) && q(f[2])) ||
                 (q(f[0]) && z(f[1]) && p(f[2])) || (p(f[0]) && p(f[1]) && q(f[2])) ||
                 (q(f[0]) && p(f[1]) && p(f[2])) || (p(f[0]) && q(f[1]) && p(f[2])) ||
                 (m(f[0]) && p(f[1]) && q(f[2])) || (q(f[0]) && m(f[1]) && p(f[2])) ||
                 (p(f[0]) && q(f[1]) && m(f[2]));
  if (d) letter = 'd';
  return letter;
}

}  // namespace

std::string Get_Location_Text(const Vec3R& particular, const Vec3R& coefficients,
                              const vdl::math3d::Vec3<int32_t>& free_index, std::size_t length) {
  Vec3R c = coefficients;
  // A coefficient of one half is cleared by doubling all of them, which merely rescales the free
  // coordinate: x,1/2x,0 becomes 2x,x,0. The break keeps a second half from doubling them again.
  for (int i = 0; i < 3; ++i)
    if (Fraction(coefficients[i]).find("1/2") != std::string::npos) {
      for (auto& v : c) v *= 2.0f;
      break;
    }
  std::string text;
  for (int j = 0; j < 3; ++j) {
    if (j > 0) text += ",";
    if (std::fabs(c[j]) <= Tol) {
      text += Unsigned(Fraction(particular[j]));
      continue;
    }
    std::string coefficient = Fraction(c[j]);
    // A unit coefficient is written as a bare minus or as nothing: -x, not -1x.
    if (std::fabs(std::fabs(c[j]) - 1.0f) <= Tol)
      coefficient.assign(c[j] < 0.0f ? 1 : 0, '-');
    else
      coefficient = Unsigned(coefficient);
    text += coefficient;
    const int32_t f = free_index[j];
    text += f == 1 ? "x" : f == 2 ? "y" : f == 3 ? "z" : "";
    // A constant left by rounding in the solution is no constant.
    if (std::fabs(particular[j]) > Tol) text += Fraction(particular[j]);
  }
  return vdl::Fit(strings::Remove_Blanks(text), length);
}

std::string Get_Symmetry_Symbol_RT(const Rot3& r, const Vec3R& t, std::size_t length) {
  Buffer s(length);
  Init_Err_Symmetry();
  const int32_t n = Get_Rotation_Kind(r);
  const Rot3 rm = Minus_Identity(r);
  switch (n) {
    case 1:
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= 0.0006f) {
        s.Write(1, "1");
      } else {
        s.Write(1, "t (");
        s.Write(4, std::string(vdl::Used(Point(t))) + ")");
      }
      break;
    case -1:
      s.Write(1, "-1 ");
      // The centre solves -x + t = x, hence x = t/2.
      s.Write(4, Point({t[0] / 2.0f, t[1] / 2.0f, t[2] / 2.0f}));
      break;
    case -2: {
      // Applying the operator twice leaves the translation R t + t, twice the glide vector; zero
      // means a plain mirror.
      Vec3R w = Apply(r, t);
      for (int i = 0; i < 3; ++i) w[i] += t[i];
      if (Near(w, Vec3R{})) {
        s.Write(1, "m ");
        s.Write(3, Loc(Solve(rm, Neg(t))));
        break;
      }
      const Vec3R g{w[0] / 2.0f, w[1] / 2.0f, w[2] / 2.0f};
      // The glide is removed first, since with it no point is fixed. For y to -y with t =
      // (0,1/2,1/2), g is (0,0,1/2) and the remaining (0,1/2,0) puts the plane at y = 1/4: c
      // x,1/4,z.
      const std::string plane = Loc(Solve(rm, Neg(Sub(t, g))));
      const char letter = Glide_Letter(g);
      s.Write(1, std::string(1, letter) + " ");
      // The letters a, b and c already fix the glide vector; the others need it written out.
      if (letter == 'd' || letter == 'g' || letter == 'n') {
        s.Write(3, "(");
        s.Write(4, std::string(vdl::Used(Point(g))) + ")");
        s.Write(s.Trimmed_Length() + 2, plane);
      } else {
        s.Write(3, plane);
      }
      break;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      // w sums t + R t + ... + R^(n-1) t, the translation of the n-th power, which is n times the
      // screw component. For 2z with t = (1/2,0,1/2), w is (0,0,1), the screw (0,0,1/2) and the
      // axis 1/4,0,z.
      Vec3R w{};
      Vec3R power = t;  // R^k t
      for (int k = 0; k < n; ++k) {
        for (int i = 0; i < 3; ++i) w[i] += power[i];
        power = Apply(r, power);
      }
      const bool pure = Near(w, Vec3R{});
      const float order = static_cast<float>(n);
      const Vec3R screw{w[0] / order, w[1] / order, w[2] / order};
      const Location axis = Solve(rm, pure ? Neg(t) : Neg(Sub(t, screw)));
      s.Write(1, std::to_string(n));
      std::size_t l = s.Trimmed_Length();
      if (n != 2) {
        s.Write(l + 1, Positive_Turn(axis, r, t) ? "+" : "-");
        ++l;
      }
      if (pure) {
        s.Write(l + 2, Loc(axis));
      } else {
        s.Write(l + 2, "(");
        s.Write(l + 3, std::string(vdl::Used(Point(screw))) + ")");
        s.Write(s.Trimmed_Length() + 2, Loc(axis));
      }
      break;
    }
    case -3:
    case -4:
    case -6: {
      // A rotoinversion fixes a single point, so its axis is taken from the square of the
      // operator, a pure rotation about the same axis with translation R t + t.
      const Location point = Solve(rm, Neg(t));
      Vec3R rt = Apply(r, t);
      for (int i = 0; i < 3; ++i) rt[i] += t[i];
      const Location axis = Solve(Minus_Identity(Multiply_Rotations(r, r)), Neg(rt));
      s.Write(1, std::to_string(n));
      const std::size_t l = s.Trimmed_Length();
      // R includes the inversion, which reverses the sign of the determinant, so the signs are
      // swapped relative to the rotations above.
      s.Write(l + 1, Positive_Turn(axis, r, t) ? "-" : "+");
      s.Write(l + 3, std::string(vdl::Used(Loc(axis))) + ";");
      s.Write(s.Trimmed_Length() + 2, Loc(point));
      break;
    }
    default: break;
  }
  return std::string(vdl::Used(s.text));
}

std::string Get_Symmetry_Symbol_Op(const Sym_Op& op, std::size_t length) {
  return Get_Symmetry_Symbol_RT(op.Rotation, op.Translation, length);
}

std::string Get_Symmetry_Symbol_Str(std::string_view text, std::size_t length) {
  Rot3 r{};
  Vec3R t{};
  Read_Op_String(text, 1, r, &t, false);
  return Get_Symmetry_Symbol_RT(r, t, length);
}

std::string Get_Seitz_Symbol(int32_t number, int32_t time_reversal, const Vec3R& translation,
                             std::size_t length) {
  std::string_view code;
  // The same number names different operations in the two tables: 2 is 2x in the cubic one and 6z
  // in the hexagonal one.
  if (Current_Hexagonal_Axes) {
    if (number >= 1 && number <= 24) code = Seitz_Codes_Hex[number - 1];
  } else if (number >= 1 && number <= 48) {
    code = Seitz_Codes_Cubic[number - 1];
  }
  std::string shift;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) shift += ",";
    shift += vdl::Fit(Fraction(translation[i]), 6);
  }
  std::string plain;
  for (char c : shift)
    if (c != '+') plain += c;
  std::string seitz(1, '(');
  seitz.append(code).append(1, '|').append(plain).append(1, ')');
  seitz = strings::Remove_Blanks(seitz);
  if (time_reversal == -1) seitz += "'";
  return vdl::Fit(seitz, length);
}

}  // namespace vdl::symmetry
