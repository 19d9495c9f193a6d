#pragma once
// The anomalous differences of resonant patterns against their reference
// pattern (Anm 1 and 2): the plot graphics files of the curves, the
// non-resonant profile and the simulated differences.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::final_output {

// A plot graphics file (.pgf) of curve sets: its header settings and its
// curves, each with the texts of its block and its points.
struct Pgf_Header {
  std::string Legend_Line;  // a further legend line after the main one, or empty
  std::string X_Legend;
  float Xmin = 0.0f, Xmax = 0.0f, Ymin = 0.0f, Ymax = 0.0f;
};
struct Pgf_Curve {
  std::string File_Text, Title, Size_Line, Colour_Line;
  bool Line_Style = false;  // a line; false for markers
  std::vector<float> X, Y;
};
// Writes the file (replacing an old one): header, one block per curve and
// the end line. False, with the file named, when it cannot be opened or
// written.
bool Write_Pgf(const std::string& name, const Pgf_Header& head, const std::vector<Pgf_Curve>& curves);
// A file of resonant pattern p against reference q: the job code, "_",
// both pattern numbers (with "_" between them when one has two digits) and
// the extension.
std::string Anomalous_File_Name(int32_t p, int32_t q, std::string_view extension);
std::string Pgf_File_Name(int32_t p, int32_t q);
// y[0..m-1] interpolated linearly from the n points (x, y), x ascending, at
// x0 + j dx, in one forward sweep; the rest of y is 0. A grid point that
// no source interval holds takes the value of the nearer end, and an
// interval of zero width its first value.
void Resample_To_Grid(int32_t n, std::span<const float> x, std::span<float> y, float x0, float dx, int32_t m);
// The observed and calculated differences of resonant pattern p (Anm 1)
// and its reference q (Anm -1), both freed of the Lorentz-polarisation
// factor, scaled to the same calculated sum and resampled onto one grid of
// 2 sin(theta)/lambda, with the difference of the two, as a plot graphics
// file. Pairs with fewer than two points, without calculated intensity in
// p or without a common range are refused with a message. Runs while YC
// holds the calculated profile without background.
bool Write_Pgf_File(int32_t p, int32_t q, int32_t np, int32_t nq);

// Reflection r of pattern p at [r - 1]: the first reflection of q with the
// same packed word, searched forward from five before the last match; 0
// when there is none.
std::vector<int32_t> Reflection_Partners(int32_t p, int32_t q);
// y[0..NPTS(p)-1]: the profile of pattern p (without background) with
// every reflection's squared structure factor taken from its partner in
// the reference pattern q; reflections without a partner add nothing.
void Calc_Nonresonant_Profile(int32_t p, int32_t q, std::span<float> y);
// The seed of the counting noise of the simulated differences: all zero,
// so that the generator is seeded from the clock; a test sets its own.
inline std::array<int32_t, 8> Noise_Seed{};
// The simulated anomalous differences of resonant pattern p (Anm 2, n
// points) against reference q: observed and calculated intensities net of
// background scaled so that the largest net observation is 100, the
// non-resonant profile of p with its Poisson-drawn observation, written as
// the profile file job_pq.prf of the differences and the plot graphics
// file job_pq.pgf of the curves. A pattern without a positive net
// observation is refused with a message. Runs while YC holds the
// calculated profile without background.
bool Write_Anomalous_Simulated_Differences(int32_t p, int32_t q, int32_t n);

}  // namespace qd::final_output
