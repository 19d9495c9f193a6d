/*
 * Fills the background array of a pattern from a few points or from polynomial coefficients. The
 * file reader gathers two columns of numbers in local vectors and then, by mode, hands both to the
 * interpolation or the first alone to the polynomial. Failures go to the pattern module's error
 * state, which the reader clears at its start and the two computing functions do not. The
 * interpolation writes into a background array that must already be large enough, while the
 * polynomial makes its own.
 */
#include "vdl/patterns/background_points.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::patterns {

// Works in one ascending pass over x, so both pattern.x and the background positions must ascend.
// The caller's arrays are changed when the last point is extended to x_max.
void Interpolate_Background_Points(Diffraction_Pattern& pattern, std::span<float> bgr_val,
                                   std::span<float> bgr_pos, std::int32_t n_bgr) {
  if (n_bgr < 1) {
    Set_Err_Pattern("Interpolate_Background_Points: at least one background point is needed");
    return;
  }
  // The extra element is demanded even when the extension below turns out not to need it.
  if (bgr_val.size() < static_cast<std::size_t>(n_bgr) + 1 ||
      bgr_pos.size() < static_cast<std::size_t>(n_bgr) + 1) {
    Set_Err_Pattern(
        "Interpolate_Background_Points: the arrays of background points need room for one more point");
    return;
  }
  const std::int32_t n = std::max(pattern.n_points, 0);
  if (pattern.background.size() < static_cast<std::size_t>(n) ||
      pattern.x.size() < static_cast<std::size_t>(n)) {
    Set_Err_Pattern("Interpolate_Background_Points: the pattern has no background array");
    return;
  }
  const float d1 = bgr_pos[0] - pattern.x_min;
  std::int32_t i0 = 1;
  if (d1 >= 0.0f) {
    // Adding 1.5 and truncating gives the nearest point, counted from 1: with x_min = 10, step 0.5
    // and a first position of 11.2, q is 3.9 and i0 is 3. The value -1 marks an axis without a
    // usable constant step, which is searched by bisection instead.
    const double q = pattern.const_step && pattern.step > 0.0f ? static_cast<double>(d1) / pattern.step + 1.5
                                                               : -1.0;
    if (q >= 0.0)
      i0 = static_cast<std::int32_t>(std::min(q, static_cast<double>(n) + 1.0));
    else
      i0 = std::max(numerics::Bisect_Index_R(
                        std::span<const float>(pattern.x).first(static_cast<std::size_t>(n)), n, bgr_pos[0]),
                    1);
    std::fill(pattern.background.begin(), pattern.background.begin() + std::min(i0, n), bgr_val[0]);
  }
  std::int32_t used = n_bgr;
  if (bgr_pos[static_cast<std::size_t>(n_bgr - 1)] <= pattern.x_max) {
    // The added point repeats the last value, so the background runs level up to x_max. A single
    // point therefore still yields one segment, which the search below needs.
    bgr_pos[static_cast<std::size_t>(n_bgr)] = pattern.x_max;
    bgr_val[static_cast<std::size_t>(n_bgr)] = bgr_val[static_cast<std::size_t>(n_bgr - 1)];
    used = n_bgr + 1;
  }
  // k is the right end of a segment, counted from 1, so the smallest is 2. As x ascends, the
  // search resumes near the last segment found instead of at the first.
  std::int32_t start = 2;
  for (std::int32_t i = i0; i <= n; ++i) {
    const float xi = pattern.x[static_cast<std::size_t>(i - 1)];
    for (std::int32_t k = start; k <= used; ++k) {
      const auto a = static_cast<std::size_t>(k - 2), b = static_cast<std::size_t>(k - 1);
      if (bgr_pos[b] < xi) continue;
      const float dp = bgr_pos[b] - bgr_pos[a];
      // Positions closer than 1e-4 get slope 0, which avoids dividing by zero for repeated ones.
      // Between (10, 100) and (20, 300) the slope is 20, and x = 15 gives 200.
      const float slope = std::fabs(dp) > 1.0e-4f ? (bgr_val[b] - bgr_val[a]) / dp : 0.0f;
      pattern.background[static_cast<std::size_t>(i - 1)] = bgr_val[a] + (xi - bgr_pos[a]) * slope;
      start = std::max(k - 1, 2);
      break;
    }
  }
}

void Compute_Background_Polynomial(Diffraction_Pattern& pattern, float origin, std::span<const float> coeffs,
                                   std::int32_t n_coeff) {
  const std::size_t n = static_cast<std::size_t>(std::max(pattern.n_points, 0));
  const std::size_t nc = std::min(coeffs.size(), static_cast<std::size_t>(std::max(n_coeff, 0)));
  // The array is cleared to its full length first, so points without an x value keep 0.
  pattern.background.assign(n, 0.0f);
  for (std::size_t i = 0; i < n && i < pattern.x.size(); ++i) {
    // origin is a divisor and must not be zero. With origin 50, x = 75 gives t = 0.5, and the
    // coefficients 2 and 4 give 2 + 4 * 0.5 = 4.
    const float t = pattern.x[i] / origin - 1.0f;
    float power = 1.0f, sum = 0.0f;
    for (std::size_t j = 0; j < nc; ++j) {
      sum += coeffs[j] * power;
      power *= t;
    }
    pattern.background[i] = sum;
  }
}

void Read_Background_Points(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  const std::string name(filename);
  std::error_code ec;
  // This overload reports a failed query through ec instead of throwing; such a file is then
  // treated as missing.
  if (!std::filesystem::exists(name, ec)) {
    Set_Err_Pattern(" The file " + name + " doesn't exist");
    return;
  }
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(name, lines); !why.empty()) {
    Set_Err_Pattern(" Error opening the file: " + name + ": " + why);
    return;
  }
  // A line is data unless it is blank or opens (after blanks) with "!" or
  // "#"; a remark after the numbers of a data line is ignored.
  std::vector<float> pos, val;
  std::int32_t number = 0;
  for (const std::string& line : lines) {
    ++number;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '!' || line[first] == '#') continue;
    float p = 0.0f, v = 0.0f;
    // A number after the pair is a remark's, unless a decimal comma split
    // one of them.
    vdl::strings::Values_Read r;
    if (vdl::strings::Judge_Line_Values(line, {p, v}, false, r) == vdl::strings::Line_Verdict::Refused) {
      // The file without its folders: the message has room for one line.
      const std::string what = r.bad > 0 ? vdl::strings::Not_A_Number("the line", r.field, r.value)
                                         : vdl::strings::Too_Many_Values("the line", 2);
      Set_Err_Pattern(" Error reading background file! (" + std::filesystem::path(name).filename().string() +
                      ", line " + std::to_string(number) + ": " + what + ")");
      return;
    }
    if (r.status != records::Ok) {
      Set_Err_Pattern(" Error reading background file! (" + name + ", line " + std::to_string(number) + ")");
      return;
    }
    // The numbers stay in local vectors until the whole file has been read, so a bad line leaves
    // the pattern's background untouched.
    pos.push_back(p);
    val.push_back(v);
  }
  // Only the first three letters count: "interpolate" selects INT and "Polynomial" selects POL.
  // The mode is judged after the file, so an error in the file is reported first.
  const std::string m = vdl::strings::Upper_Copy(mode.substr(0, std::min<std::size_t>(3, mode.size())));
  const std::int32_t n = static_cast<std::int32_t>(pos.size());
  if (m == "POL") {
    // The first column holds the coefficients, constant term first. A file without data lines
    // gives a background of zeros.
    Compute_Background_Polynomial(pattern, 50.0f, pos, n);
  } else if (m == "INT") {
    if (n < 1) {
      Set_Err_Pattern(" No background points in the file " + name);
      return;
    }
    // One spare element goes to each vector for the extension to x_max; n was taken before this
    // and still counts the real points.
    pos.push_back(0.0f);
    val.push_back(0.0f);
    Interpolate_Background_Points(pattern, val, pos, n);
  } else {
    Set_Err_Pattern(" Not a valid mode");
  }
}

}  // namespace vdl::patterns
