// Geometric helpers of the set-up: the local frame of an atom from four
// atoms of its phase, a right-handed orthonormal frame from two vectors, and
// the conversion of cell-parameter limits into limits of the reciprocal
// metric coefficients that the refinement varies.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/cell_codes.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

using Vec3 = vdl::math3d::Vec3<float>;
using Mat3 = vdl::math3d::Mat3<float>;

float Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Mat3 Unit_Matrix() { return Mat3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }

void Frame_Warning(std::string_view text) {
  Out(Listing, "(/,a)",
      {"  => WARNING! The given atom information cannot be used for calculating the rotation matrix"});
  Out(Listing, "(a,/)",
      {"     The input line is:" + std::string(vdl::Used(text)) +
       " -> The rotation matrix is fixed to be the unit matrix"});
}

// An axis number 1..3 from a word that holds nothing else; 0 otherwise.
int32_t Axis_Word(const std::string& word) {
  int32_t v = 0;
  if (records::Read_List(word, {records::Target(v)}) != 0) return 0;
  return v >= 1 && v <= 3 ? v : 0;
}

// The reciprocal-metric coefficient of cell slot k (6..11) of a cell.
float Metric_Coefficient(const vdl::cell::Cell_Type& c, int32_t k) {
  switch (k) {
    case 6: return c.GR[0][0];
    case 7: return c.GR[1][1];
    case 8: return c.GR[2][2];
    case 9: return 2.0f * c.GR[1][2];
    case 10: return 2.0f * c.GR[0][2];
    default: return 2.0f * c.GR[0][1];
  }
}

}  // namespace

void Rotation_From_Atoms(std::string_view text, int32_t phase, int32_t offset, vdl::math3d::Mat3<float>& r) {
  r = Unit_Matrix();
  std::array<std::string, 6> words;
  int32_t count = 0;
  vdl::strings::Split_Words(text, words, count, 6);
  const int32_t i1 = count >= 1 ? Axis_Word(words[0]) : 0, i2 = count >= 2 ? Axis_Word(words[1]) : 0;
  if (count < 6 || i1 == 0 || i2 == 0 || i1 == i2) {
    Frame_Warning(text);
    return;
  }
  const int32_t i3 = 6 - i1 - i2;
  std::array<Vec3, 4> points{};
  for (std::size_t w = 0; w < 4; ++w) {
    bool found = false;
    for (int32_t a = offset + 1; a <= offset + Phase(phase).Nat && !found; ++a) {
      if (vdl::Padded(Atom(a).Atom_Label, 6) != vdl::Padded(words[w + 2], 6)) continue;
      points[w] = {Atom(a).Value[0], Atom(a).Value[1], Atom(a).Value[2]};
      found = true;
    }
    // A label that names no atom of the phase cannot place its point.
    if (!found) {
      Frame_Warning(text);
      return;
    }
  }
  const vdl::cell::Cell_Type& cell = Phase(phase).Cell;
  Vec3 d1{}, d2{};
  for (std::size_t i = 0; i < 3; ++i) {
    d1[i] = points[1][i] - points[0][i];
    d2[i] = points[3][i] - points[2][i];
  }
  Vec3 u1 = Times(cell.Cr_Orth_cel, d1);
  const Vec3 u2 = Times(cell.Cr_Orth_cel, d2);
  const float n1 = Norm(u1);
  if (n1 < 1.0e-7f) {
    Frame_Warning(text);
    return;
  }
  for (float& x : u1) x /= n1;
  Vec3 w = vdl::math3d::Cross_Product_sp(u1, u2);
  const float nw = Norm(w);
  if (nw < 1.0e-7f) {
    Frame_Warning(text);
    return;
  }
  for (float& x : w) x /= nw;
  const Vec3 t = vdl::math3d::Cross_Product_sp(w, u1);
  for (std::size_t i = 0; i < 3; ++i) {
    r[i][static_cast<std::size_t>(i1 - 1)] = u1[i];
    r[i][static_cast<std::size_t>(i2 - 1)] = t[i];
    r[i][static_cast<std::size_t>(i3 - 1)] = w[i];
  }
}

void Orthonormal_Frame(vdl::math3d::Vec3<float>& a, vdl::math3d::Vec3<float>& b, vdl::math3d::Vec3<float>& c,
                       int32_t& ierr) {
  const float na = Norm(a);
  ierr = 1;
  if (na < 1.0e-7f) return;
  for (float& x : a) x /= na;
  ierr = 0;
  c = vdl::math3d::Cross_Product_sp(a, b);
  const float nc = Norm(c);
  if (nc < 1.0e-7f) {
    ierr = 1;
    return;
  }
  for (float& x : c) x /= nc;
  b = vdl::math3d::Cross_Product_sp(c, a);
}

bool Convert_Cell_Limits() {
  bool found = false;
  for (int32_t q = 1; q <= Dim.NPATT; ++q) {
    if (Pcr_Pat(q).Pattern_Flag == 0) continue;
    for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
      const Phase_Pattern& pp = Phase_Pat(j, q);
      const vdl::cell::Cell_Type& cell = Phase(j).Cell;
      // The current cell of the phase for the pattern, or the phase's cell.
      const bool given = std::any_of(pp.Cell_Constants.begin(), pp.Cell_Constants.end(),
                                     [](float v) { return v != 0.0f; });
      std::array<float, 6> low{}, high{};
      for (std::size_t i = 0; i < 6; ++i)
        low[i] = high[i] = given   ? pp.Cell_Constants[i]
                           : i < 3 ? cell.Cell_Lengths[i]
                                   : cell.Cell_Angles[i - 3];
      // The limit entries that name a cell parameter of this phase.
      std::vector<std::pair<int32_t, int32_t>> matched;  // (entry number, slot)
      for (int32_t e = 1; e <= Pcr.NRELL; ++e) {
        const int32_t n = Arr.ILI(e);
        for (int32_t k = 6; k <= 11; ++k) {
          if (n == 0 || Phase_Param_No(j, k, q) != n) continue;
          matched.emplace_back(n, k);
          low[static_cast<std::size_t>(k - 6)] = std::min(Arr.VLIM1(n), Arr.VLIM2(n));
          high[static_cast<std::size_t>(k - 6)] = std::max(Arr.VLIM1(n), Arr.VLIM2(n));
        }
      }
      // A phase without cell limits leaves the limits of the others as they are.
      if (matched.empty()) continue;
      found = true;
      vdl::cell::Cell_Type lower, upper;
      vdl::cell::Set_Crystal_Cell({low[0], low[1], low[2]}, {low[3], low[4], low[5]}, lower, "A");
      bool bad = vdl::cell::Err_Cell;
      vdl::cell::Set_Crystal_Cell({high[0], high[1], high[2]}, {high[3], high[4], high[5]}, upper, "A");
      bad = bad || vdl::cell::Err_Cell;
      vdl::cell::Init_Err_Cell();
      if (bad) {
        Stop_Box(" The cell limits of phase " + std::to_string(j) + " give no cell");
        return found;
      }
      // A cell refined through its constants keeps their limits.
      for (const auto& [n, k] : matched) {
        if (codes::Cell_Refined_Directly(j, q)) break;
        // The larger cell gives the smaller lengths of the reciprocal metric.
        const float from_upper = Metric_Coefficient(upper, k), from_lower = Metric_Coefficient(lower, k);
        Arr.VLIM1(n) = std::min(from_upper, from_lower);
        Arr.VLIM2(n) = std::max(from_upper, from_lower);
      }
      for (std::size_t i = 0; i < 6; ++i) Phase(j).Cell_Limits[i] = {low[i], high[i]};
    }
  }
  return found;
}

}  // namespace qd::setup
