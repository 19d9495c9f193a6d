#pragma once
// Shared pieces of the geometry options: screen heads, list-directed reads
// of typed lines, and the small vector arithmetic.
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"

namespace orbicon::geometry::detail {

using Vec3R = vdl::cell::Vec3R;
using Mat3R = vdl::cell::Mat3R;

// A blank line, the calculator title, a blank line, the titles, two blank
// lines, after clearing the screen.
void Head(std::string_view calculator, std::initializer_list<std::string_view> titles);

// Read_Empty: the answer was blank (leave); Read_Failed: it did not read.
enum class Read { Ok, Empty, Failed };
Read Ask_Reals(std::string_view prompt, float* values, int n);
Read Ask_Ints(std::string_view prompt, int32_t* values, int n);

// The same, with the message and the pause of a failed read written here.
Read Ask_Reals(std::string_view prompt, float* values, int n, std::string_view failure);
Read Ask_Ints(std::string_view prompt, int32_t* values, int n, std::string_view failure);

// "Cell must be given" message with its pause; false when a cell is given.
bool No_Cell();

Vec3R Times(const Mat3R& m, const Vec3R& v);
float Length(const Vec3R& v);
float Dot(const Vec3R& a, const Vec3R& b);
Vec3R Scaled(const Vec3R& v, float f);
// The angle in degrees of a cosine clamped to [-1, 1].
float Angle_Of_Cosine(float c);
std::string F3(std::string_view format, const Vec3R& v);

}  // namespace orbicon::geometry::detail
