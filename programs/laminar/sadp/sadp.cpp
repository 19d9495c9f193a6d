// The selected-area diffraction pattern and its picture file.
#include "laminar/sadp/sadp.hpp"

#include <algorithm>
#include <cmath>

#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"

namespace laminar::sadp {
namespace {

using kernel::constants;
using kernel::diffraction;
using kernel::setup;
using powder::spectrum;

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

// Without a space the whole string is returned, since find then gives npos and substr runs to the
// end.
std::string First_Word(const std::string& s) { return s.substr(0, s.find(' ')); }

// The stored sample of row r at l position j (0-based), 0 outside.
double Entry(int32_t r, int32_t j) {
  // Only j is checked; r must be a stored row. Callers rely on the 0 for the neighbours past a
  // row's ends and for the reflected index 254 - j, which is -1 at j = 255.
  if (j < 0 || j >= sadp_row_size) return 0.0;
  return spectrum[static_cast<std::size_t>(r) * sadp_row_size + j];
}

}  // namespace

// X does not depend on r: h * h * a0 + k * k * b0 + h * k * d0 grows with r * r along each of
// these lines, so row r lies at r * sqrt(X). For another code h, k and X stay as they were.
bool Plane_Row(int32_t i_plane, int32_t r, int32_t& h, int32_t& k, double& X) {
  const auto& c = constants;
  switch (i_plane) {
    case 1: h = r, k = 0, X = c.a0; return true;
    case 2: h = 0, k = r, X = c.b0; return true;
    case 3: h = r, k = r, X = c.a0 + c.b0 + c.d0; return true;
    case 4: h = r, k = -r, X = c.a0 + c.b0 - c.d0; return true;
    default: return false;
  }
}

// Fills spectrum row by row, then sets the direct beam, takes logarithms if asked and derives
// sadp_scale from the peaks. SADP_Picture depends on the spectrum, sadp_row_size and sadp_scale
// left here, and on the changed l_upper and hk_limit. ok is cleared on failure and not set here on
// success, so it must be true on entry.
void GETSAD(kernel::Integrator FN, int32_t i_plane, double& l_upper, int32_t& hk_limit,
            const std::string& in_name, bool& ok) {
  const auto& c = constants;
  const double lambda = diffraction.lambda;
  // 1/d is 2 sin(theta) / lambda, so its square cannot exceed 4 / lambda^2, reached at a
  // scattering angle of 180 degrees.
  const double q2max = 4.0 / (lambda * lambda);
  const double q_top = c.c0 * l_upper * l_upper;
  if (q_top <= 0.0) {
    records::Write_Formatted(6, "(1X,A,G12.5)", {"ERROR: Illegal value in GETSAD: 1/d**2 = ", q_top});
    ok = false;
    return;
  }
  if (q_top > q2max) {
    Say(" Upper bound exceeds 180 degrees!");
    l_upper = 2.0 / (lambda * std::sqrt(c.c0)) - 1.0e-10;
    records::Write_Formatted(6, "(1X,A,G12.5)", {"Upper bound reduced to ", l_upper});
  }
  int32_t h = 0, k = 0;
  double X = 0.0;
  if (!Plane_Row(i_plane, 1, h, k, X) || !(X > 0.0)) {
    records::Write_Formatted(6, "(1X,A,I3)", {"ERROR: Illegal view value in GETSAD", i_plane});
    ok = false;
    return;
  }
  // The last row lies no farther from the origin than l_upper does, which makes the plane square:
  // with c0 / X = 4 and l_upper = 10 it is row 20.
  hk_limit = static_cast<int32_t>(std::sqrt(c.c0 / X) * l_upper);
  const double dl = l_upper / 128.0;
  // The half step puts the samples' centres on whole multiples of dl. With the mirror, sample j
  // covers (j - 0.5) dl to (j + 0.5) dl; without it, sample j is centred on (j - 127) dl. The
  // origin is therefore sample 0 or 127.
  l_upper -= dl / 2.0;
  const bool mirror = setup.l_mirror;
  sadp_row_size = mirror ? 128 : 256;
  const double l_lower = mirror ? -dl / 2.0 : -l_upper;
  const int32_t max_rows = kernel::Max_Spectrum / sadp_row_size;
  // Rows that would not fit in the spectrum array are dropped without a message.
  hk_limit = std::min(hk_limit, max_rows - 1);
  if (hk_limit < 0) {
    records::Write_Formatted(6, "(1X,A,I3)", {"Error in GETSAD: loop counter is too small. cnt = ", 0});
    ok = false;
    return;
  }
  // l_upper is 127.5 dl by now, so this is 6.375 rounded to 6: every sixth sample of a row is
  // listed.
  const int32_t p = std::max(1, static_cast<int32_t>(std::lround(l_upper / (20.0 * dl))));
  sadp_origin = mirror ? 0 : 127;
  for (int32_t r = 0; r <= hk_limit; ++r) {
    Plane_Row(i_plane, r, h, k, X);
    records::Write_Formatted(6, "(1X,A,I3,A,I3,10X,A)",
                             {"h = ", h, " k = ", k, "'" + First_Word(in_name) + "'"});
    kernel::Prepare_Row(h, k);
    // One sample per l position of the row: the step [l, l + dl].
    for (int32_t j = 0; j < sadp_row_size; ++j) {
      const double l = l_lower + j * dl;
      double sample = 0.0;
      const double S = h * h * c.a0 + k * k * c.b0 + h * k * c.d0;
      // Leaves out the steps at the direct beam: sample 0 with the mirror, samples 126 and 127
      // without it. The origin gets its value after the loops.
      if (r == 0 && std::fabs(l + dl) <= dl + 1.0e-10) {
        sample = 0.0;
      } else if (S + (l + dl) * (l + dl) * c.c0 > q2max) {
        sample = 0.0;
      } else {
        sample = FN(h, k, l, l + dl, ok);
        if (!ok) {
          records::Write_Formatted(6, "(1X,A,I3,A,I3,A,F10.5)",
                                   {"ERROR in GETSAD at h = ", h, ", k = ", k, ", l = ", l});
          return;
        }
        if (diffraction.radiation_type == kernel::X_RAY) {
          // The polarization factor for X-rays, at the middle of the step; a scattering angle of
          // 90 degrees gives 0.5. At negative l the middle lies farther out than the tested end l
          // + dl, so the cap at 1 keeps asin within its domain.
          const double s = std::min(1.0,
                                    lambda / 2.0 * std::sqrt(S + (l + dl / 2.0) * (l + dl / 2.0) * c.c0));
          const double c2 = std::cos(2.0 * std::asin(s));
          sample *= (1.0 + c2 * c2) / 2.0;
        }
      }
      // Stored linear even for a logarithmic picture, because the direct beam is derived from the
      // linear neighbours first.
      spectrum[static_cast<std::size_t>(r) * sadp_row_size + j] = sample;
      if (j % p == 0) {
        if (kernel::calculation.loglin == 0)
          records::Write_Formatted(
              6, "(1X,A,F10.5,A,G12.5)",
              {"l = ", l, " log(intensity) = ", sample + 1.0 > 0.0 ? std::log(sample + 1.0) : 0.0});
        else
          records::Write_Formatted(6, "(1X,A,F10.5,A,G12.5)", {"l = ", l, " intensity = ", sample});
      }
    }
  }
  // The direct beam: just brighter than what surrounds it.
  const double around = mirror ? Entry(0, 1) : std::max(Entry(0, 126), Entry(0, 128));
  // The factor lifts the beam strictly above a positive neighbour, as the peak test below needs.
  // Row 0 starts the array, so sadp_origin is the index itself.
  spectrum[sadp_origin] = 1.0001 * around;
  const std::size_t total = static_cast<std::size_t>(hk_limit + 1) * sadp_row_size;
  if (kernel::calculation.loglin == 0)
    for (std::size_t e = 0; e < total; ++e)
      spectrum[e] = spectrum[e] + 1.0 > 0.0 ? std::log(spectrum[e] + 1.0) : 0.0;
  double p1 = 0.0, p2 = 0.0;
  bool first_peak = true;
  for (int32_t r = 0; r <= hk_limit; ++r)
    for (int32_t j = 0; j + 1 < sadp_row_size; ++j) {
      // A peak must exceed both neighbours, the first sample only its right one; the last sample
      // of a row is not examined. The mirrored origin counts in any case.
      const double v = Entry(r, j);
      const bool peak = (j == 0 || v > Entry(r, j - 1)) && v > Entry(r, j + 1);
      if (!peak && !(r == 0 && j == 0 && sadp_origin == 0)) continue;
      // p1 and p2 keep the two highest peaks: 5, 9, 7 in turn give p1 = 5, then 9 with p2 = 5,
      // then p2 = 7.
      if (first_peak || v > p1) {
        p2 = first_peak ? p2 : p1;
        p1 = v;
        first_peak = false;
      } else if (v > p2) {
        p2 = v;
      }
    }
  // On the linear scale the second highest peak sets the brightness, so one dominant peak does not
  // darken the rest. At brightness 1 it becomes 32766 and anything higher is cut at 32767.
  const double top = kernel::calculation.loglin == 0 ? p1 : p2;
  if (top <= 0.0) {
    records::Write_Formatted(6, "(1X,A,G12.5)",
                             {"ERROR in intensity scaling in GETSAD. 'SCALE FACTOR' = ", top});
    ok = false;
    return;
  }
  sadp_scale = (sadp_max_value - 1) * kernel::calculation.brightness / top;
}

std::vector<uint16_t> SADP_Picture(int32_t i_plane, double l_upper, int32_t hk_limit) {
  int32_t h = 0, k = 0;
  double X = 0.0;
  Plane_Row(i_plane, 1, h, k, X);
  // Pixels per row step, on the scale where 128 pixels span l_upper. With l_upper = 12.75 and
  // sqrt(X / c0) = 2 it is 20.08, so row 1 falls on columns 149 and 109.
  const double xs = (128.0 / l_upper) * std::sqrt(X / constants.c0);
  const bool mirror = sadp_row_size == 128;
  std::vector<uint16_t> picture;
  picture.reserve(256 * 256);
  const auto scaled = [](double v) { return std::min(v * sadp_scale, static_cast<double>(sadp_max_value)); };
  // One line at l position j; the left half shows the row at the opposite l
  // (the pattern is centrosymmetric), or the same l with the mirror.
  const auto line_at = [&](int32_t j) {
    std::array<double, 257> line{};
    for (int32_t r = 0; r <= hk_limit; ++r) {
      const auto px = static_cast<int32_t>(std::lround(r * xs));
      const int32_t c1 = 129 + px, c2 = 129 - px;
      // Also guards the left side: px is at most 127 here, so c2 is at least 2. Columns are
      // 1-based, and those no row falls on stay 0.
      if (c1 > 256) continue;
      line[c1] = scaled(Entry(r, j));
      // 254 - j reflects about the origin sample 127. At r = 0 both columns are 129 and this
      // second value stands.
      line[c2] = scaled(mirror ? Entry(r, j) : Entry(r, 254 - j));
    }
    for (int32_t col = 1; col <= 256; ++col)
      picture.push_back(static_cast<uint16_t>(std::min(65535L, std::lround(std::max(0.0, line[col])))));
  };
  if (!mirror) {
    for (int32_t j = 255; j >= 0; --j) line_at(j);
  } else {
    // 128 lines down to the origin and 127 below it; a blank line completes the 256.
    for (int32_t j = 127; j >= 0; --j) line_at(j);
    for (int32_t j = 1; j <= 127; ++j) line_at(j);
    picture.insert(picture.end(), 256, 0);
  }
  return picture;
}

void WRTSAD(const std::string& out_name, int32_t i_plane, double l_upper, int32_t hk_limit, bool& ok) {
  Say(" Writing SADP data to file '" + First_Word(out_name) + "'. . .");
  const std::vector<uint16_t> picture = SADP_Picture(i_plane, l_upper, hk_limit);
  std::vector<std::byte> bytes;
  bytes.reserve(picture.size() * 2);
  // The high byte goes first whatever the machine's own order: 258 is written as 1, 2.
  for (const uint16_t v : picture) {
    bytes.push_back(static_cast<std::byte>(v >> 8));
    bytes.push_back(static_cast<std::byte>(v & 0xff));
  }
  const int unit = 29;
  const records::Open_Options options{records::Open_Status::Replace, records::Open_Action::Write,
                                      records::Open_Access::Stream, records::Open_Form::Unformatted,
                                      records::Open_Position::As_Is};
  if (records::Open(unit, out_name, options) != records::Ok) {
    Say(" ERROR: the binary SADP file " + First_Word(out_name) +
        " cannot be written: " + records::Open_Failure_Reason());
    ok = false;
    return;
  }
  if (records::Write_Bytes(unit, bytes) != records::Ok) {
    // The close lists the failed write with its reason; the old file stays.
    (void)records::Close(unit);
    Say(" ERROR: problems writing to binary SADP file.");
    ok = false;
    return;
  }
  // The close can fail after a good write, so the summary is listed only once it has succeeded.
  if (records::Close(unit) != records::Ok) {
    Say(" ERROR: problems closing binary SADP file.");
    ok = false;
    return;
  }
  records::Write_Formatted(6, "(1X,I4,A,I4,A,I2,A)",
                           {256, " x ", 256, " pixels: ", sadp_pixel_bits, " bits deep."});
  Say(" (Caution: Because of a compiler-dependent issue");
  Say("  the true image width in pixels is found by");
  Say("  dividing the file size in bytes by 512.");
  Say("  The byte-order is big-endian.)");
}

void Calc_SADP(const std::string& in_name, const std::string& out_name, bool& ok) {
  Say(" ");
  Say("File will be saved in unsigned 16-bit format.");
  sadp_max_value = 32767;
  // A copy, because GETSAD changes l_upper and the model's own value must stay.
  double l_upper = kernel::calculation.l_upper;
  int32_t hk_limit = 0;
  GETSAD(sadp_quadrature == 1 ? kernel::AGLQ16 : kernel::GLQ16, kernel::calculation.i_plane, l_upper,
         hk_limit, in_name, ok);
  if (ok) WRTSAD(out_name, kernel::calculation.i_plane, l_upper, hk_limit, ok);
}

// Each pixel becomes the weighted mean of its neighbours up to 5 sigma away.
void SMUDGE(std::vector<double>& values, double sigma, bool& ok) {
  if (sigma == 0.0) return;
  if (sigma < 0.0) {
    Say(" => ERROR in SMUDGE: the smoothing width must not be negative.");
    ok = false;
    return;
  }
  const auto n = static_cast<int32_t>(values.size());
  // The sums read this copy, so pixels already smoothed do not feed into the next ones. It also
  // cuts values at sadp_max_value.
  std::vector<double> copy(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    copy[i] = std::min(values[i], static_cast<double>(sadp_max_value));
  const int32_t m = std::min(static_cast<int32_t>(std::lround(5.0 * sigma)), n);
  std::vector<double> w(m + 1);
  double norm = 1.0;
  for (int32_t d = 0; d <= m; ++d) {
    w[d] = std::exp(-static_cast<double>(d) * d / (2.0 * sigma * sigma));
    if (d > 0) norm += 2.0 * w[d];
  }
  for (int32_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int32_t d = -m; d <= m; ++d)
      if (i + d >= 0 && i + d < n) sum += copy[i + d] * w[std::abs(d)];
    // norm is the full sum of weights even where neighbours are missing, so the ends darken: with
    // sigma 1 the first pixel of a long line of 100s becomes about 70.
    values[i] = sum / norm;
  }
  ok = true;
}

}  // namespace laminar::sadp
