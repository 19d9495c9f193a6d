#pragma once
// Helpers shared by the builders of the magnetic module; not interface.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic::detail {

using Mat3R = vdl::symmetry::Mat3R;

inline constexpr Rot3 Identity_Rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Rot3 Inversion_Rot{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// Each component into [0, 1): (x + 10) - floor(x + 10).
inline Vec3R Reduce_Mod1(const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i) {
    const float y = v[i] + 10.0f;
    r[i] = y - std::floor(y);
  }
  return r;
}

// Nearest integer, halves away from zero, saturated to 32 bits.
inline int32_t Nint(float x) {
  if (!(std::fabs(x) < 2.0e9f)) return x > 0 ? INT32_MAX : (x < 0 ? INT32_MIN : 0);
  return static_cast<int32_t>(std::lround(x));
}

// Integer products of matrices wrap modulo 2^32 as unsigned arithmetic
// does: exact wherever the result fits, and defined on the huge entries a
// damaged file may give.
inline int32_t Wrapped_Product(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t Det(const Rot3& m) {
  const auto u = [&m](int i, int j) { return static_cast<uint32_t>(m[i][j]); };
  return static_cast<int32_t>(u(0, 0) * (u(1, 1) * u(2, 2) - u(1, 2) * u(2, 1)) -
                              u(0, 1) * (u(1, 0) * u(2, 2) - u(1, 2) * u(2, 0)) +
                              u(0, 2) * (u(1, 0) * u(2, 1) - u(1, 1) * u(2, 0)));
}

inline Rot3 Scaled(const Rot3& m, int32_t k) {
  Rot3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = Wrapped_Product(k, m[i][j]);
  return r;
}

// The time inversion a moment matrix M shows for the rotation R: +1 where
// M = det(R) R, -1 where M = -det(R) R, +1 for the zero matrix (the moment
// parts of grey groups) and 0 for any other matrix.
int32_t Time_Inversion_Of(const Rot3& rotation, const Rot3& moment);

// One free-format integer: the first item after leading blanks, an optional
// sign and digits ending at a blank, comma, slash or the end of the text.
std::optional<int32_t> Read_Free_Integer(std::string_view text);

// Operator and moment texts of Get_MagOp_Text: in the default form the parts
// of "(op;moment)", in the magnetic-CIF form its first two words; both cut
// to 40 characters.
void Operator_Texts(const Sym_Op& op, const Mag_Sym_Op& mag, bool mcif, std::string& op_text,
                    std::string& mag_text);

// Classifies the centrosymmetry of the first count operators: 2 for an
// inversion without time inversion at the origin, 1 for one off the origin
// (Centre_Coords half its translation), 0 for none; the text with it.
void Classify_Centre(Magnetic_Space_Group_Type& group, int32_t count);

// The body of Set_Magnetic_Space_Group_DB on a store already read: group g
// (1..1651) in its database setting, or in setting when that is neither
// blank nor "a,b,c;0,0,0".
void Magnetic_Group_From_Store(int32_t g, std::string_view setting, std::optional<std::string_view> parent,
                               bool text_style, Magnetic_Space_Group_Type& group);

}  // namespace vdl::magnetic::detail
