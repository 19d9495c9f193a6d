#include "vdl/cell/metrics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "vdl/cell/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/numerics/scalar.hpp"

namespace vdl::cell {
namespace {

using numerics::Acosd_sp;
using numerics::Cosd_sp;
using numerics::Sind_sp;

// Cosines and sines of the three angles and the angle determinant
// D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg.
struct Angle_Terms {
  Vec3R c{};
  Vec3R s{};
  float d = 0.0f;
};

Angle_Terms Terms_Of(const Vec3R& angles) {
  Angle_Terms t;
  for (int i = 0; i < 3; ++i) {
    t.c[i] = Cosd_sp(angles[i]);
    t.s[i] = Sind_sp(angles[i]);
  }
  t.d = 1.0f - t.c[0] * t.c[0] - t.c[1] * t.c[1] - t.c[2] * t.c[2] + 2.0f * t.c[0] * t.c[1] * t.c[2];
  return t;
}

// num / den, 0 for a zero denominator (only reached with angles of 0 or 180
// degrees, or zero lengths, which no cell has).
float Ratio(float num, float den) { return den == 0.0f ? 0.0f : num / den; }

// sqrt(1 - x^2), 0 where rounding puts |x| above 1.
float Sine_Of_Cosine(float x) {
  const float s2 = 1.0f - x * x;
  return s2 > 0.0f ? std::sqrt(s2) : 0.0f;
}

struct Reciprocal {
  Vec3R lengths{};
  Vec3R angles{};
  float volume = 0.0f;
  float rec_volume = 0.0f;
};

Reciprocal Reciprocal_Of(const Vec3R& len, const Angle_Terms& t) {
  Reciprocal r;
  const float a = len[0], b = len[1], c = len[2];
  const Vec3R& co = t.c;
  const Vec3R& si = t.s;
  r.volume = a * b * c * std::sqrt(std::fabs(t.d));
  r.rec_volume = Ratio(1.0f, r.volume);
  r.lengths = {Ratio(b * c * si[0], r.volume), Ratio(a * c * si[1], r.volume),
               Ratio(a * b * si[2], r.volume)};
  r.angles = {Acosd_sp(Ratio(co[1] * co[2] - co[0], si[1] * si[2])),
              Acosd_sp(Ratio(co[0] * co[2] - co[1], si[0] * si[2])),
              Acosd_sp(Ratio(co[0] * co[1] - co[2], si[0] * si[1]))};
  return r;
}

// The metric tensor [[a^2, a b cg, a c cb], [a b cg, b^2, b c ca], [a c cb, b c ca, c^2]].
Mat3R Metric_Of(const Vec3R& len, const Vec3R& co) {
  const float a = len[0], b = len[1], c = len[2];
  return {{{a * a, a * b * co[2], a * c * co[1]},
           {a * b * co[2], b * b, b * c * co[0]},
           {a * c * co[1], b * c * co[0], c * c}}};
}

bool Frame_A(std::optional<std::string_view> frame) {
  return frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a');
}

// Angles that some cell, possibly a flat one, can have: none above 180, none
// above the sum of the other two, the three adding up to at most 360. Flat
// angles (an equality) make the angle determinant vanish and are left to the
// singular Cartesian matrix. NaN fails every test.
bool Possible_Angles(const Vec3R& an) {
  const float al = an[0], be = an[1], ga = an[2];
  return al <= 180.0f && be <= 180.0f && ga <= 180.0f && al <= be + ga && be <= al + ga && ga <= al + be &&
         al + be + ga <= 360.0f;
}

bool All_Finite(const Mat3R& m) {
  for (const auto& row : m)
    for (float x : row)
      if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

void Get_Cryst_Orth_Matrix(const Vec3R& lengths, const Vec3R& angles, Mat3R& matrix,
                           std::optional<std::string_view> frame) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const Angle_Terms t = Terms_Of(angles);
  const float ca = t.c[0], cb = t.c[1], cg = t.c[2];
  const float sa = t.s[0], sb = t.s[1], sg = t.s[2];
  if (Frame_A(frame)) {
    const float cas = Ratio(cb * cg - ca, sb * sg);
    const float sas = Sine_Of_Cosine(cas);
    matrix = {{{a, b * cg, c * cb}, {0.0f, b * sg, -c * sb * cas}, {0.0f, 0.0f, c * sb * sas}}};
  } else {
    const float cgs = Ratio(ca * cb - cg, sa * sb);
    const float sgs = Sine_Of_Cosine(cgs);
    matrix = {{{a * sb * sgs, 0.0f, 0.0f}, {-a * sb * cgs, b * sa, 0.0f}, {a * cb, b * ca, c}}};
  }
}

void Get_Reciprocal_Cell(const Vec3R& lengths, const Vec3R& angles, Vec3R& rec_lengths, Vec3R& rec_angles,
                         float& volume, float& rec_volume) {
  const Reciprocal r = Reciprocal_Of(lengths, Terms_Of(angles));
  rec_lengths = r.lengths;
  rec_angles = r.angles;
  volume = r.volume;
  rec_volume = r.rec_volume;
}

Mat3R Get_Metric_From_Cell(const Vec3R& lengths, const Vec3R& angles) {
  return Metric_Of(lengths, Terms_Of(angles).c);
}

int Bad_Cell_Value(const Vec3R& lengths, const Vec3R& angles) {
  // A length whose square, or its inverse's square (a reciprocal metric
  // term), passes the largest real gives no metric.
  const float longest = std::sqrt(std::numeric_limits<float>::max());
  for (int k = 0; k < 3; ++k)
    if (!(lengths[k] > 0.0f) || !(lengths[k] < longest) || !(lengths[k] > 1.0f / longest)) return k;
  for (int k = 0; k < 3; ++k)
    if (!(angles[k] < 180.0f) || std::isnan(angles[k])) return k + 3;
  return -1;
}

std::string Bad_Cell_Value_Text(int value, std::string_view written) {
  static constexpr std::array<std::string_view, 6> Names = {"a", "b", "c", "alpha", "beta", "gamma"};
  const auto k = static_cast<std::size_t>(std::clamp(value, 0, 5));
  return "value " + std::to_string(k + 1) + " (" + std::string(Names[k]) + "), '" + std::string(written) +
         "', is " +
         (k < 3 ? "no length of a cell (above 0, its square and its inverse's within the reals)"
                : "no angle between 0 and 180");
}

std::string Cell_Fault_Text(const Vec3R& lengths, const Vec3R& angles, std::span<const std::string> written) {
  const auto word = [&](std::size_t k) { return k < written.size() ? written[k] : std::string(); };
  if (const int bad = Bad_Cell_Value(lengths, angles); bad >= 0)
    return Bad_Cell_Value_Text(bad, word(static_cast<std::size_t>(bad)));
  // The angle determinant, each angle as the cell takes it; a flat or
  // nearly flat one leaves no volume that a real resolves.
  std::array<double, 3> c{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double angle = angles[k] < 1.0e-5f ? 90.0 : static_cast<double>(angles[k]);
    c[k] = std::cos(angle * 3.14159265358979323846 / 180.0);
  }
  const double d = 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2];
  if (d > 1.0e-6) return std::string();
  return "values 4-6 (alpha, beta, gamma), '" + word(3) + " " + word(4) + " " + word(5) + "', close no cell";
}

void Set_Crystal_Cell(const Vec3R& lengths, const Vec3R& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame, std::optional<Vec3R> lengths_sig,
                      std::optional<Vec3R> angles_sig) {
  Init_Err_Cell();
  if (lengths_sig && angles_sig) {
    cell.Lengths_Sigma = *lengths_sig;
    cell.Angles_Sigma = *angles_sig;
  } else {
    cell.Lengths_Sigma = {};
    cell.Angles_Sigma = {};
  }
  cell.Cell_Lengths = lengths;
  for (int i = 0; i < 3; ++i) cell.Cell_Angles[i] = angles[i] < 1.0e-5f ? 90.0f : angles[i];

  const Angle_Terms t = Terms_Of(cell.Cell_Angles);
  const Reciprocal r = Reciprocal_Of(cell.Cell_Lengths, t);
  cell.Direct_Volume = r.volume;
  cell.Rec_Volume = r.rec_volume;
  cell.Rec_Lengths = r.lengths;
  cell.Rec_Angles = r.angles;
  if (frame) {
    cell.Cart_Frame = frame->empty() ? ' ' : (*frame)[0];
  } else {
    cell.Cart_Frame = 'C';
  }
  if (!Possible_Angles(cell.Cell_Angles)) {
    Set_Err_Cell(Impossible_Angles_Message);
    return;
  }
  // The frame as recorded: an absent one is 'C', and its letter is always set.
  Get_Cryst_Orth_Matrix(cell.Cell_Lengths, cell.Cell_Angles, cell.Cr_Orth_cel,
                        std::string_view(&cell.Cart_Frame, 1));
  Mat3R inv{};
  int32_t fail = 0;
  math3d::Invert_3x3_Checked(cell.Cr_Orth_cel, inv, fail);
  // A length must be a positive finite number too (-5, 5, 5 would give a
  // regular matrix and the volume -125).
  bool lengths_ok = true;
  for (float a : cell.Cell_Lengths) lengths_ok = lengths_ok && a > 0.0f && std::isfinite(a);
  if (fail != 0 || !lengths_ok || !All_Finite(cell.Cr_Orth_cel) || !All_Finite(inv)) {
    Set_Err_Cell(Bad_Cell_Message);
    return;
  }
  cell.Orth_Cr_cel = inv;

  cell.GD = Metric_Of(cell.Cell_Lengths, t.c);
  Vec3R crs{};
  Vec3R srs{};
  for (int i = 0; i < 3; ++i) {
    crs[i] = Cosd_sp(cell.Rec_Angles[i]);
    srs[i] = Sind_sp(cell.Rec_Angles[i]);
  }
  cell.GR = Metric_Of(cell.Rec_Lengths, crs);
  // Lengths whose squares or volume leave the range of a real (a = 1e20)
  // have no usable metric, and angles so near flat that the volume rounds
  // to zero (alpha = 0.008) no cell.
  if (!All_Finite(cell.GD) || !All_Finite(cell.GR) || !(cell.Direct_Volume > 0.0f) ||
      !(cell.Rec_Volume > 0.0f) || !std::isfinite(cell.Direct_Volume) || !std::isfinite(cell.Rec_Volume)) {
    Set_Err_Cell(Bad_Cell_Message);
    return;
  }

  if (cell.Cart_Frame == 'C') {
    cell.BL_M = Transpose(cell.Orth_Cr_cel);
    cell.BL_Minv = Transpose(cell.Cr_Orth_cel);
    return;
  }
  const Vec3R& rl = cell.Rec_Lengths;
  cell.BL_M = {{{rl[0], rl[1] * crs[2], rl[2] * crs[1]},
                {0.0f, rl[1] * srs[2], -rl[2] * srs[1] * t.c[0]},
                {0.0f, 0.0f, 1.0f / cell.Cell_Lengths[2]}}};
  math3d::Invert_3x3_Checked(cell.BL_M, inv, fail);
  if (fail != 0) {
    Set_Err_Cell(Bad_Cell_Message);
    return;
  }
  cell.BL_Minv = inv;
}

void Get_Volume_With_Sigma(const Vec3R& lengths, const Vec3R& angles, const Vec3R& lengths_sig,
                           const Vec3R& angles_sig, float& volume, float& volume_sig) {
  Init_Err_Cell();
  volume = 0.0f;
  volume_sig = 0.0f;
  const Angle_Terms t = Terms_Of(angles);
  if (!(t.d > 0.0f)) {
    Set_Err_Cell(Impossible_Angles_Message);
    return;
  }
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float sd = std::sqrt(t.d);
  volume = a * b * c * sd;
  const float sum_l = std::fabs(lengths_sig[0]) + std::fabs(lengths_sig[1]) + std::fabs(lengths_sig[2]);
  const float sum_a = std::fabs(angles_sig[0]) + std::fabs(angles_sig[1]) + std::fabs(angles_sig[2]);
  if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return;
  const float abc = a * b * c;
  float terms[6] = {lengths_sig[0] * b * c * sd, lengths_sig[1] * a * c * sd, lengths_sig[2] * a * b * sd};
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float sig_rad = static_cast<float>(angles_sig[i] * numerics::Deg_To_Rad);
    terms[3 + i] = abc * (t.s[i] / sd) * (t.c[i] - t.c[j] * t.c[k]) * sig_rad;
  }
  float sum = 0.0f;
  for (float x : terms) sum += x * x;
  volume_sig = std::sqrt(sum);
}

float Get_Cell_Volume_Sigma(const Cell_Type& cell) {
  const Vec3R& ls = cell.Lengths_Sigma;
  const Vec3R& as = cell.Angles_Sigma;
  const float sum_l = std::fabs(ls[0]) + std::fabs(ls[1]) + std::fabs(ls[2]);
  const float sum_a = std::fabs(as[0]) + std::fabs(as[1]) + std::fabs(as[2]);
  if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return 0.0f;
  const Vec3R& len = cell.Cell_Lengths;
  const Angle_Terms t = Terms_Of(cell.Cell_Angles);
  if (len[0] == 0.0f || len[1] == 0.0f || len[2] == 0.0f || t.d == 0.0f) return 0.0f;
  float rel = 0.0f;
  for (int i = 0; i < 3; ++i) rel += (ls[i] / len[i]) * (ls[i] / len[i]);
  if (sum_a > 1.0e-5f) {
    const float d2 = t.d * t.d;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      const float sig_rad = static_cast<float>(as[i] * numerics::Deg_To_Rad);
      const float f = t.c[i] - t.c[j] * t.c[k];
      rel += sig_rad * sig_rad * t.s[i] * t.s[i] * f * f / d2;
    }
  }
  return std::sqrt(rel) * cell.Direct_Volume;
}

Vec3R Get_Cart_Vector(std::string_view mode, const Vec3R& vector, const Cell_Type& cell) {
  const std::string_view m = vdl::Used(mode);
  if (m == "D" || m == "d") return Mat_Vec(cell.Cr_Orth_cel, vector);
  if (m == "R" || m == "r") return Mat_Vec(cell.Cr_Orth_cel, Mat_Vec(cell.GR, vector));
  if (m == "BL" || m == "bl") return Mat_Vec(cell.BL_M, vector);
  if (m == "BLD" || m == "bld") return Mat_Vec(cell.BL_M, Mat_Vec(cell.GD, vector));
  return {};
}

Vec3R Get_Cart_Unit_Vector(std::string_view mode, const Vec3R& vector, const Cell_Type& cell) {
  Vec3R v = Get_Cart_Vector(mode, vector, cell);
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0.0f)
    for (float& x : v) x /= len;
  return v;
}

}  // namespace vdl::cell
