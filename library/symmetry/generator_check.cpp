/*
 * Tests whether one operator text can serve as a symmetry generator, by reading it twice. First
 * the constant terms are stripped and the linear part is read into a float matrix, which keeps
 * fractional coefficients visible. Its trace and determinant name the element, and the same matrix
 * must pass the integer and determinant tests. Only then is the text read as a full operator and
 * the two rotations compared. The symmetry and string error states are shared with the readers, so
 * the order of resets and checks matters.
 */
#include "vdl/symmetry/generator_check.hpp"

#include <cmath>
#include <span>

#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::symmetry {

namespace {

bool Has_Variable(std::string_view s) { return s.find_first_of("xyz") != std::string_view::npos; }

// The component without its constant term: a trailing constant ("x+1/2",
// "x-1/4") or a leading one ("1/2+x", "1/2-x", the minus staying with x).
std::string Variable_Terms(std::string c) {
  // "1/2-x" has no plus; at the minus the tail "x" holds a variable but the head "1/2" does not,
  // so "-x" is returned. A minus at position 0, as in "-x", parts nothing.
  for (const char sign : {'+', '-'}) {
    const std::size_t last = c.rfind(sign);
    if (last == std::string::npos) continue;
    if (!Has_Variable(std::string_view(c).substr(last + 1))) return c.substr(0, last);
    const std::size_t first = c.find(sign);
    if (first >= 1 && !Has_Variable(std::string_view(c).substr(0, first)))
      return sign == '+' ? c.substr(first + 1) : c.substr(first);
  }
  return c;
}

// NaN and magnitudes from 1e9 up give 0, which keeps the cast within int32_t.
int32_t Nearest(double v) { return std::fabs(v) < 1.0e9 ? static_cast<int32_t>(std::lround(v)) : 0; }

}  // namespace

void Check_Generator(std::string_view generator, bool& ok, std::string* label, std::size_t label_length) {
  ok = false;
  Init_Err_Symmetry();
  const std::size_t first = generator.find(',');
  const std::size_t last = generator.rfind(',');
  std::string_view parts[3];
  // Without a comma the whole text becomes the third component; with one comma the second stays
  // empty.
  if (first == std::string_view::npos) {
    parts[2] = generator;
  } else {
    parts[0] = generator.substr(0, first);
    parts[1] = first == last ? std::string_view() : generator.substr(first + 1, last - first - 1);
    parts[2] = generator.substr(last + 1);
  }
  vdl::math3d::Mat3<float> m{};
  strings::Init_Err_Strings();
  for (int i = 0; i < 3; ++i) {
    const std::string c = Variable_Terms(strings::Lower_Copy(strings::Remove_Blanks(parts[i])));
    std::array<float, 3> row{};
    strings::Triplet_Component_To_Row(c, std::span<float, 3>(row), "xyz");
    m[i] = row;
  }

  // The distances from whole numbers are summed over all nine elements, so the tolerance below
  // applies to the total.
  double diff = 0.0;
  for (const auto& row : m)
    for (float v : row) diff += std::fabs(static_cast<double>(v) - Nearest(v));
  const float d = vdl::math3d::Determinant_R3(m);
  const int32_t det = Nearest(d);

  if (label) {
    const int32_t trace = Nearest(static_cast<double>(m[0][0]) + m[1][1] + m[2][2]);
    std::string kind = *label;
    // Trace and determinant do not depend on the axis direction: "-x,y,-z" has determinant 1 and
    // trace -1, hence "2 or 21". Unmatched values keep the caller's text as the kind.
    if (det == -1) {
      switch (trace) {
        case -3: kind = "-1"; break;
        case -2: kind = "-6"; break;
        case -1: kind = "-4"; break;
        case 0: kind = "-3"; break;
        case 1: kind = "m or g"; break;
        default: break;
      }
    } else if (det == 1) {
      switch (trace) {
        case -1: kind = "2 or 21"; break;
        case 0: kind = "3 or 31/32"; break;
        case 1: kind = "4 or 41,42..."; break;
        case 2: kind = "6 or 61,62,..."; break;
        case 3: kind = "1"; break;
        default: break;
      }
    }
    *label = vdl::Fit(std::string(vdl::Used(kind)) + "  [undet. loc.]", label_length);
  }

  if (diff > 2.0e-4) {
    Set_Err_Symmetry("The matrix corresponding to a generator has non-integer values!");
  } else if (std::fabs(std::fabs(d) - 1.0f) > 2.0e-4f) {
    // An integer matrix can still fail here: "x+y,x-y,z" has determinant -2.
    Set_Err_Symmetry(
        "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  } else {
    // The builder reads the generator again as an operator: both readings
    // must give the same rotation, or the text is no operator at all.
    const bool malformed = strings::Err_Strings;
    strings::Init_Err_Strings();
    Rot3 r{};
    Read_Op_String(generator, 1, r, nullptr, true);
    if (Err_Symmetry) return;
    Rot3 rounded{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rounded[i][j] = Nearest(m[i][j]);
    if (malformed || r != rounded) {
      Set_Err_Symmetry(" The above operator is wrong: " + std::string(generator));
      return;
    }
    ok = true;
  }
}

}  // namespace vdl::symmetry
