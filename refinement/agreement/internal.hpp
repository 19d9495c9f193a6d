#pragma once
// Helpers shared by the files of the agreement module.
#include <cstdint>
#include <utility>
#include <vector>

namespace qd::agreement {

// The point ranges of the excluded regions of a pattern of n points.
struct Excluded_Points {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  Excluded_Points(int32_t ip, int32_t n);
  bool Contains(int32_t i) const;
};

// num / den, 0 when den is 0.
double Ratio(double num, double den);

}  // namespace qd::agreement
