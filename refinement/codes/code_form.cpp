#include "qd/codes/code_form.hpp"

#include <cmath>
#include <limits>

namespace qd::codes {

Code_Parts Split_Code(float code) {
  Code_Parts parts;
  const float a = std::fabs(code);
  const float tens = std::trunc(a / 10.0f);
  // A number beyond 32 bits (or not a number) is out of every range the
  // callers accept: saturate so that their range check rejects it.
  if (!(tens < 2147483648.0f)) {
    parts.Number = std::numeric_limits<int32_t>::max();
    parts.Multiplier = 0.0f;
    return parts;
  }
  parts.Number = static_cast<int32_t>(tens);
  const float m = a - 10.0f * static_cast<float>(parts.Number);
  parts.Multiplier = code < 0.0f ? -m : m;
  return parts;
}

float Pack_Code(int32_t number, float multiplier) {
  const float packed = 10.0f * static_cast<float>(number) + std::fabs(multiplier);
  return multiplier < 0.0f ? -packed : packed;
}

}  // namespace qd::codes
