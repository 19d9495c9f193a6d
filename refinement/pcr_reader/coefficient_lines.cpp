// The coefficient lines of the micro-structure models: line widths by the
// file's layout, parameter counts by the model descriptions.
#include "qd/pcr_reader/coefficient_lines.hpp"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "qd/microstructure/microstructure.hpp"

namespace qd::pcr_reader {

namespace {

// Lines of the given widths from slot first, holding n parameters in order.
Coefficient_Lines Spread(std::int32_t first, std::int32_t n, std::initializer_list<std::int32_t> widths) {
  Coefficient_Lines lines;
  for (std::int32_t w : widths) {
    const std::int32_t count = std::clamp(n, 0, w);
    lines.push_back({first, w, count});
    first += w;
    n -= count;
  }
  return lines;
}

}  // namespace

Coefficient_Lines Shift_Form_Lines(std::int32_t mods) {
  const auto form = microstructure::Shift_Form(mods);
  if (form.empty()) return {};
  const auto quadratic = static_cast<std::int32_t>(
      std::count_if(form.begin(), form.end(), [](const auto& t) { return t.Entry <= 6; }));
  const std::int32_t quartic = static_cast<std::int32_t>(form.size()) - quadratic;
  // The quartic coefficients on one line up to six, else in lines of five.
  Coefficient_Lines lines = {{64, quadratic, quadratic}};
  for (std::int32_t first = 70, left = quartic; left > 0;) {
    const std::int32_t w = quartic <= 6 ? left : std::min(left, 5);
    lines.push_back({first, w, w});
    first += w;
    left -= w;
  }
  return lines;
}

Coefficient_Lines Size_Harmonic_Lines(std::int32_t size_model) {
  const std::int32_t s = std::abs(size_model);
  if (s < 15 || size_model == 30) return {};
  const std::int32_t n = microstructure::Size_Harmonic_Form(s).N;
  if (n == 0) return {{51, 6, 6}};
  return n > 6 ? Spread(51, n, {6, 3}) : Spread(51, n, {6});
}

Coefficient_Lines Strain_Form_Lines(std::int32_t str, std::int32_t model) {
  const bool harmonics = str == 4;
  if (!harmonics && str != 1 && str != -1) return {};
  const std::int32_t n = harmonics
                             ? microstructure::Strain_Harmonic_Form(model).N
                             : static_cast<std::int32_t>(microstructure::Strain_Quartic_Form(model).size());
  if (n == 0) return {};
  switch (model) {
    case 1: return harmonics ? Spread(18, n, {5, 5}) : Spread(18, n, {5, 5, 5});
    case 2:
    case -2: return Spread(18, n, {5, 4});
    case 3: return Spread(18, n, {6});
    case 4:
    case 5:
    case 6:
    case 7: return harmonics ? Spread(18, n, {4, 4}) : Spread(18, n, {4});
    case 13:
    case 14: return Spread(18, n, {5});
    default: return harmonics ? Spread(18, n, {4, 4}) : Spread(18, n, {3});
  }
}

}  // namespace qd::pcr_reader
