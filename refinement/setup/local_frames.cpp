// The local Cartesian frame of an atom with a refinable form factor, from
// four atoms of its phase named on the frame line of the control file.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "listing.hpp"
#include "math3d/vectors3d.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"
#include "strings/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

bool Axis_Number(const std::string& word, int32_t& n) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || v < 1 || v > 3) return false;
  n = static_cast<int32_t>(v);
  return true;
}

float Length(const Vec3R& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3R Scaled(const Vec3R& v, float f) { return {v[0] / f, v[1] / f, v[2] / f}; }

// The frame of words 3..6 with axis i1 from the first to the second atom;
// false when the line cannot give one.
bool Frame_From_Words(const std::vector<std::string>& w, int32_t count, int32_t ph, int32_t first, Mat3R& r) {
  int32_t i1 = 0, i2 = 0;
  if (count < 6 || !Axis_Number(w[0], i1) || !Axis_Number(w[1], i2) || i1 == i2) return false;
  const int32_t i3 = 6 - i1 - i2;
  std::array<Vec3R, 4> p{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string label = vdl::Fit(w[k + 2], 6);
    bool found = false;
    for (int32_t a = first; a < first + Phase(ph).Nat && !found; ++a) {
      const Atom_Params& atom = Atom(a);
      if (vdl::Fit(atom.Atom_Label, 6) != label) continue;
      p[k] = {atom.Value[0], atom.Value[1], atom.Value[2]};
      found = true;
    }
    if (!found) return false;  // a label naming no atom of the phase
  }
  const Mat3R& m = Phase(ph).Cell.Cr_Orth_cel;
  Vec3R u1 = vdl::math3d::Mat_Vec(m, Vec3R{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]});
  const Vec3R u2 = vdl::math3d::Mat_Vec(m, Vec3R{p[3][0] - p[2][0], p[3][1] - p[2][1], p[3][2] - p[2][2]});
  const float l1 = Length(u1);
  if (l1 < 1.0e-7f) return false;
  u1 = Scaled(u1, l1);
  Vec3R w3 = vdl::math3d::Cross_Product_sp(u1, u2);
  const float l3 = Length(w3);
  if (l3 < 1.0e-7f) return false;
  w3 = Scaled(w3, l3);
  const Vec3R t = vdl::math3d::Cross_Product_sp(w3, u1);
  for (std::size_t i = 0; i < 3; ++i) {
    r[i][static_cast<std::size_t>(i1 - 1)] = u1[i];
    r[i][static_cast<std::size_t>(i2 - 1)] = t[i];
    r[i][static_cast<std::size_t>(i3 - 1)] = w3[i];
  }
  return true;
}

}  // namespace

Mat3R Rotation_From_Atoms(const std::string& text, int32_t ph, int32_t first) {
  std::vector<std::string> words(6);
  int32_t count = 0;
  vdl::strings::Split_Words(text, words, count, 6);
  Mat3R r{};
  if (Frame_From_Words(words, count, ph, first, r)) return r;
  Out(Listing, "(/,a)",
      {"  => WARNING! The given atom information cannot be used for calculating the rotation matrix"});
  Out(Listing, "(a,/)",
      {"     The input line is:" + std::string(vdl::Used(text)) +
       " -> The rotation matrix is fixed to be the unit matrix"});
  return Mat3R{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

}  // namespace qd::setup
