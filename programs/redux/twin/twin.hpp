#pragma once
// Twin laws of redux: the twin-law block of the control file, its listing
// and the derivation of the domain matrices, the domains that contribute
// to an observed reflection, and the bisecting and normal-beam geometry
// that go with them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/operators.hpp"

namespace redux::twin {

using Mat3R = vdl::math3d::Mat3<float>;
using Vec3R = vdl::math3d::Vec3<float>;

inline constexpr int32_t Max_Domains = 24;

struct Twin_Law {
  std::string name;       // 80
  int32_t type = 0;       // 1 to 4
  int32_t n_domains = 0;  // N
  std::array<Mat3R, Max_Domains> P{}, Q{};
  std::array<Vec3R, Max_Domains> axis{};
  std::array<float, Max_Domains> angle{};
  std::array<Mat3R, Max_Domains> R{};
  Mat3R ub{}, ub_inverse{}, trf{};
  bool complete = false, ub_given = false, trf_given = false, spg_given = false;
  std::string instrument;  // 6, kept only
  std::string spg_symbol;  // 20
  float wavelength = 0.0f;
  // The derivation refused the law (a singular matrix, a rotation without a
  // cell): the reduction must not run on it.
  bool refused = false;
};

inline Twin_Law Law;

// Per-reflection result of Get_Domain_Contributions.
struct Domain_Result {
  std::array<Vec3R, Max_Domains> hd{};
  std::array<int32_t, Max_Domains> c{};  // 1 contributes, 0 not, -1 absent
};

// The items of the block, each the first eight characters of its line,
// in their case.
std::span<const std::string_view> Twin_Law_Items();

// Reads the block from lines[next] on (next is left after the block). A
// fault of an item is written as " => Message Error: ..." on the console
// and ends the reading with the block incomplete; more than 24 domains
// sets error (a message naming the file and line) and stops there.
void Read_Twin_Law(std::span<const std::string> lines, std::size_t& next, const std::string& file,
                   bool& error, std::string& message);

// The listing on the unit and the derivation of P, Q and the inverse UB;
// nothing unless the block was complete. A singular domain matrix, or a
// type-4 law without a cell, sets Law.refused and error with the message.
void Write_Twin_Law(int unit, const vdl::cell::Cell_Type* cell, bool& error, std::string& message);

// The domains of reflection h: their indices and marks. angles (2theta,
// omega, chi, phi) are used by the angle test when the UB matrix was given;
// a space group with operators marks absent domains -1.
void Get_Domain_Contributions(const Vec3R& h, Domain_Result& result, const std::array<float, 4>* angles,
                              const vdl::symmetry::Space_Group* spg);

// Bisecting four-circle angles of UB.h; false (angles 0) beyond the
// resolution sphere.
bool Calc_Bisecting_Angles(const Mat3R& ub, const Vec3R& h, float wavelength, float& two_theta, float& omega,
                           float& chi, float& phi);

// Normal-beam scattering vector for detector angles gamma, nu and the
// crystal turned by omega (degrees).
Vec3R Calc_Z1_Normal_Beam(float wavelength, float gamma, float omega, float nu);

}  // namespace redux::twin
