// The bank image with its vertical integration, and the reciprocal-space
// grid of the area detectors.
#include "runfetch/frames/frames.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace runfetch::frames {

namespace {

namespace ins = vdl::instrument;
namespace msg = vdl::messages;

// The two rows that are read from a run's frame table; the accessors below subtract 1 from both
// row and frame, because the table itself is indexed from 0.
constexpr std::int32_t Monitor_Row = 2;  // 1-based rows of the frame table
constexpr std::int32_t Angle_Row = 4;
constexpr std::int32_t Frame_Values = Bank_Cells * Bank_Detectors;

// Processor time of the process, not wall-clock time, so only the difference between two calls is
// meaningful.
double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t Nearest(double v) { return static_cast<std::int32_t>(std::lround(v)); }

float Monitor(const ins::Powder_Numor& r, std::int32_t f) { return r.frame_table.at(Monitor_Row - 1, f - 1); }
float Scan_Angle(const ins::Powder_Numor& r, std::int32_t f) {
  return r.frame_table.at(Angle_Row - 1, f - 1);
}

// Resets the pattern before recording the message, so a caller never receives half-filled data
// along with an error. The functions here return nothing on failure, so the instrument error state
// is what tells the caller.
void Fail(vdl::patterns::Diffraction_Pattern& pattern, std::string_view message) {
  pattern = vdl::patterns::Diffraction_Pattern{};
  ins::Set_Err_Instrm_Data(message);
}

}  // namespace

// Writes the lowest byte first by shifting, whatever the byte order of the host: 258 becomes 02 01
// 00 00. The cast to unsigned keeps the shifts well defined for negative values.
void Append_Int(std::vector<std::byte>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
}
// Copies the bit pattern instead of converting the value, then shares the byte order of
// Append_Int: 1.0 becomes 00 00 80 3F.
void Append_Real(std::vector<std::byte>& out, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  Append_Int(out, static_cast<std::int32_t>(u));
}

// The raw counts run through the bank in a zigzag: odd detectors are stored with the cell rising,
// even ones with it falling. With 128 cells, cell 1 of detector 1 is at 1, cell 128 of detector 2
// at 129 and cell 1 of detector 2 at 256. Arguments and result are 1-based, so callers subtract 1
// before indexing.
std::int32_t Raw_Index(std::int32_t c, std::int32_t d) {
  return d % 2 == 1 ? Bank_Cells * (d - 1) + c : Bank_Cells * (d - 1) + Bank_Cells + 1 - c;
}

// The view carries its explicit length, so zero bytes in the data do not end the output early.
bool Write_Binary_File(const std::string& name, std::span<const std::byte> bytes) {
  return records::Replace_File(name,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// The frames of the active runs: each holds the counts of the whole bank,
// its monitor and scan angle; the scan stays within its travel; no monitor
// is zero. False, the pattern failed, otherwise.
bool Frames_Usable(std::span<const ins::Powder_Numor> numors, const std::vector<std::size_t>& runs,
                   vdl::patterns::Diffraction_Pattern& pattern) {
  // A run without frames passes all three checks, since it adds nothing to the image. The table
  // sizes are tested first because the later checks read the monitor and angle rows.
  for (std::size_t i : runs) {
    const ins::Powder_Numor& r = numors[i];
    // Every frame holds the counts of the whole bank, and its monitor and
    // scan angle.
    if (r.n_frames > 0 && (r.counts.rows < Frame_Values || r.counts.columns < r.n_frames ||
                           r.frame_table.rows < Angle_Row || r.frame_table.columns < r.n_frames)) {
      Fail(pattern, " Numor " + std::to_string(r.numor) + ": its frames do not hold the " +
                        std::to_string(Frame_Values) + " counts of the 128 x 128 bank!");
      return false;
    }
    // Sums the absolute steps, so a scan that goes back and forth counts its whole path: angles 0,
    // 1, 0 give a travel of 2, not 0.
    float travel = 0.0f;
    for (std::int32_t f = 1; f < r.n_frames; ++f) travel += std::abs(Scan_Angle(r, f + 1) - Scan_Angle(r, f));
    if (travel > Max_Scan_Travel) {
      Fail(pattern, " The number of frames and step for each frame are incompatible with this routine!");
      return false;
    }
    // The counts are later divided by the monitor of their frame, so one zero would spread
    // infinities or NaN through the image.
    for (std::int32_t f = 1; f <= r.n_frames; ++f)
      if (!(Monitor(r, f) != 0.0f)) {
        Fail(pattern, " Numor " + std::to_string(r.numor) + ": the monitor of frame " + std::to_string(f) +
                          " is zero!");
        return false;
      }
  }
  return true;
}

// The pattern of the image (np columns of the grid at step, variance
// beside it) integrated over the cells of the central percentage of the
// bank's height, each column taken along its Debye-Scherrer cone.
void Integrate_Vertically(const std::vector<float>& image, const std::vector<float>& variance,
                          const std::vector<float>& grid, std::int32_t np, float step,
                          std::optional<float> percentage, vdl::patterns::Diffraction_Pattern& pattern) {
  // Must match the layout in which the caller fills the image: 1-based cell and column, with the
  // cell running fastest.
  const auto pixel = [&](std::int32_t c, std::int32_t j) {
    return static_cast<std::size_t>(c - 1) + Bank_Cells * static_cast<std::size_t>(j - 1);
  };
  // Half the number of cells to use, on each side of the middle of the bank. 50 percent gives 32,
  // hence cells 33 to 96; a missing percentage gives 64, hence cells 1 to 128. The clamp keeps at
  // least the two middle cells and never leaves the bank.
  const std::int32_t nh = std::clamp(Nearest(0.64 * static_cast<double>(percentage.value_or(100.0f))), 1, 64);
  const std::int32_t c1 = 65 - nh, c2 = 64 + nh;
  msg::Write_Line(6,
                  records::Formatted_Text("(a,2i4)", {" => Vertical Integration between cells: ", c1, c2}));
  // Cosine of each cell's elevation seen from the sample. The heights are spread evenly from minus
  // to plus Bank_Half_Height, with the first and last cells exactly at the ends.
  std::array<float, Bank_Cells> cos_nu{};
  for (std::int32_t c = 1; c <= Bank_Cells; ++c) {
    const float h = -Bank_Half_Height +
                    static_cast<float>(c - 1) * (2.0f * Bank_Half_Height / (Bank_Cells - 1));
    cos_nu[static_cast<std::size_t>(c - 1)] = std::cos(std::atan2(h, Sample_Distance));
  }
  // Stops at np - 1, the number of points the caller gives the pattern; the last column of the
  // image is not integrated.
  for (std::int32_t j = 1; j <= np - 1; ++j) {
    const float g = vdl::numerics::Cosd_sp(grid[static_cast<std::size_t>(j - 1)]);
    for (std::int32_t c = c1; c <= c2; ++c) {
      // The scattering angle follows from cos(2theta) = cos(elevation) * cos(column angle). In the
      // middle plane it equals the column angle; at a column angle near 0, a cell elevated by 10
      // degrees really scatters at about 10 degrees. Adding up straight columns would smear the
      // peaks at low angles.
      const float t = vdl::numerics::Acosd_sp(cos_nu[static_cast<std::size_t>(c - 1)] * g);
      // Inverts the grid formula 0.05 + (k - 1) * step: with a step of 0.1, an angle of 0.25 falls
      // into point 3. A step that is not positive gives 0, which the next line rejects, instead of
      // a division by zero.
      const std::int32_t k = step > 0.0f ? Nearest((t - 0.05f) / step) + 1 : 0;
      if (k < 1 || k > np - 1) continue;
      const auto kk = static_cast<std::size_t>(k - 1);
      ++pattern.contrib_count[kk];
      pattern.y[kk] += image[pixel(c, j)];
      pattern.sigma[kk] += variance[pixel(c, j)];
    }
  }
  // Turns the sums into means. Variances are divided by the square of the count: four cells of
  // variance 8 sum to 32 and give 32 / 16 = 2 for their mean. Thus pattern.sigma holds variances,
  // not standard deviations. A point that no cell reached is divided by 1 and stays 0.
  for (std::int32_t k = 1; k <= np - 1; ++k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    const auto m = static_cast<float>(std::max(pattern.contrib_count[kk], 1));
    pattern.y[kk] /= m;
    pattern.sigma[kk] /= m * m;
  }
}

}  // namespace

// Scales the counts of the active runs to a common monitor, sums them into an image of cells
// against angle, writes that image to cedar.bin and finally integrates it into the pattern. Each
// failure leaves through Fail, with an empty pattern and the instrument error set.
void Integrate_Detector_Frames(std::span<const ins::Powder_Numor> numors, std::int32_t n,
                               std::span<const bool> active, std::span<const bool> excluded_detectors,
                               vdl::patterns::Diffraction_Pattern& pattern,
                               std::optional<float> normalisation, std::optional<float> percentage,
                               const ins::Detector_Calibration* cal) {
  pattern = vdl::patterns::Diffraction_Pattern{};
  const double t0 = Cpu_Seconds();
  ins::Init_Err_Instrm_Data();
  // Limits n to the runs really present, so that the indexing below stays inside the span.
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(numors.size()));
  if (n < 1) return Fail(pattern, " Number of Numors in the List is zero!");
  std::vector<std::size_t> runs;
  // Keeps indices into numors; a run beyond the end of the active flags counts as inactive.
  for (std::size_t i = 0; i < active.size() && i < static_cast<std::size_t>(n); ++i)
    if (active[i]) runs.push_back(i);
  if (runs.empty()) return Fail(pattern, " Number of active Numors in the List was zero!");

  // Efficiencies and active cells, (cell, detector) with the cell fastest.
  std::vector<float> eff(Frame_Values, 1.0f);
  std::vector<char> on(Frame_Values, 1);
  // A calibration of another bank size is passed over without an error: the efficiencies then stay
  // 1, all cells stay active and the detectors are taken as evenly spaced.
  const bool calibrated = cal != nullptr && cal->allocated && cal->n_cells == Bank_Cells &&
                          cal->n_det == Bank_Detectors;
  if (calibrated) {
    eff = cal->effic;
    on = cal->active;
  }
  const ins::Powder_Numor& first_active = numors[runs.front()];
  if (!normalisation && first_active.n_frames < 1)
    return Fail(pattern, " The first active Numor has no frame to take the monitor from!");
  // The monitor to which all frames are scaled: with q = 1000, a frame with monitor 2000 has its
  // counts halved. Without a given value, the first frame of the first active run sets the scale.
  const float q = normalisation ? *normalisation : Monitor(first_active, 1);
  if (!Frames_Usable(numors, runs, pattern)) return;
  // The longest run sets the frame stride of both arrays below. Shorter runs leave their remaining
  // slots at 0, and these are never read because the loops stop at each run's own n_frames.
  std::int32_t f_max = 0;
  for (std::size_t i : runs) f_max = std::max(f_max, numors[i].n_frames);
  const auto r_count = static_cast<std::int32_t>(runs.size());

  // value(f, c, d, n) and angle(f, d, n), 1-based f, c, d and 0-based n.
  const auto slot_v = [&](std::int32_t f, std::int32_t c, std::int32_t d, std::int32_t m) {
    return static_cast<std::size_t>(f - 1) +
           static_cast<std::size_t>(f_max) * (static_cast<std::size_t>(c - 1) +
                                              Bank_Cells * (static_cast<std::size_t>(d - 1) +
                                                            Bank_Detectors * static_cast<std::size_t>(m)));
  };
  const auto slot_a = [&](std::int32_t f, std::int32_t d, std::int32_t m) {
    return static_cast<std::size_t>(f - 1) +
           static_cast<std::size_t>(f_max) *
               (static_cast<std::size_t>(d - 1) + Bank_Detectors * static_cast<std::size_t>(m));
  };
  const auto cell_slot = [](std::int32_t c, std::int32_t d) {
    return static_cast<std::size_t>(c - 1) + Bank_Cells * static_cast<std::size_t>(d - 1);
  };
  std::vector<float> value(static_cast<std::size_t>(f_max) * Frame_Values * runs.size(), 0.0f);
  std::vector<float> angle(static_cast<std::size_t>(f_max) * Bank_Detectors * runs.size(), 0.0f);
  // Starts from the lowest float rather than 0, since scan angles minus detector offsets may be
  // negative.
  float two_theta_max = -std::numeric_limits<float>::max();
  for (std::int32_t m = 0; m < r_count; ++m) {
    const ins::Powder_Numor& r = numors[runs[static_cast<std::size_t>(m)]];
    for (std::int32_t f = 1; f <= r.n_frames; ++f) {
      const float factor = q / Monitor(r, f);
      for (std::int32_t d = 1; d <= Bank_Detectors; ++d) {
        for (std::int32_t c = 1; c <= Bank_Cells; ++c)
          value[slot_v(f, c, d, m)] = r.counts.at(Raw_Index(c, d) - 1, f - 1) * factor / eff[cell_slot(c, d)];
        // Without a calibration the scan angle belongs to the last detector, and each one before
        // it lies one Detector_Spacing lower. With one, the detector's own position is added to
        // the scan angle.
        const float a = calibrated
                            ? Scan_Angle(r, f) + cal->positions[static_cast<std::size_t>(d - 1)]
                            : Scan_Angle(r, f) - Detector_Spacing * static_cast<float>(Bank_Detectors - d);
        angle[slot_a(f, d, m)] = a;
        two_theta_max = std::max(two_theta_max, a);
      }
    }
  }

  const std::int32_t np = Bank_Cells * f_max;
  // The step is a whole number of thousandths of a degree. For 25 frames of 128 cells and a
  // largest angle of 160, np is 3200 and 160000 / 3199 rounds to 50, a step of 0.05. Building the
  // grid from integers keeps rounding errors from piling up along it.
  const std::int32_t k_step = Nearest(1000.0 * two_theta_max / (np - 1));
  const float step = 0.001f * static_cast<float>(k_step);
  std::vector<float> grid(static_cast<std::size_t>(np));
  for (std::int32_t i = 1; i <= np; ++i)
    grid[static_cast<std::size_t>(i - 1)] = 0.001f * static_cast<float>(50 + (i - 1) * k_step);
  std::vector<float> image(static_cast<std::size_t>(Bank_Cells) * static_cast<std::size_t>(np), 0.0f);
  std::vector<float> variance(image.size(), 0.0f);
  // Counted per column over all cells together, not per pixel; the scaling below relies on that.
  std::vector<std::int32_t> contributions(static_cast<std::size_t>(np), 0);
  const auto pixel = [&](std::int32_t c, std::int32_t j) {
    return static_cast<std::size_t>(c - 1) + Bank_Cells * static_cast<std::size_t>(j - 1);
  };
  for (std::int32_t m = 0; m < r_count; ++m) {
    const ins::Powder_Numor& r = numors[runs[static_cast<std::size_t>(m)]];
    for (std::int32_t d = 1; d <= Bank_Detectors; ++d) {
      // The list of excluded detectors may be shorter than the bank or empty; detectors beyond its
      // end are kept.
      if (static_cast<std::size_t>(d - 1) < excluded_detectors.size() &&
          excluded_detectors[static_cast<std::size_t>(d - 1)])
        continue;
      for (std::int32_t c = 1; c <= Bank_Cells; ++c) {
        if (on[cell_slot(c, d)] == 0) continue;
        for (std::int32_t f = 1; f <= r.n_frames; ++f) {
          const float a = angle[slot_a(f, d, m)];
          const std::int32_t j = vdl::numerics::Bisect_Index_R_Full(grid, a);
          if (j < 1) continue;  // a NaN angle
          // The first frame has no predecessor and is paired with itself, which makes delta 0 and
          // so takes its value as it is.
          const std::int32_t g = f == 1 ? 1 : f - 1;
          const float delta = a - angle[slot_a(g, d, m)];
          const float vf = value[slot_v(f, c, d, m)], vg = value[slot_v(g, c, d, m)];
          // Moves the value to the grid angle along the line through this frame and the one
          // before. With 100 at 10.0, 200 at 10.2 and a grid angle of 10.05, the result is 125.
          // For frames 0.1 degrees apart or less the value is taken unchanged, which also avoids
          // dividing by a vanishing delta.
          const float v = std::abs(delta) > 0.1f
                              ? vg + (vf - vg) *
                                         (grid[static_cast<std::size_t>(j - 1)] - angle[slot_a(g, d, m)]) /
                                         delta
                              : vf;
          image[pixel(c, j)] += v;
          ++contributions[static_cast<std::size_t>(j - 1)];
        }
      }
    }
  }
  const auto a_count = static_cast<float>(std::count_if(on.begin(), on.end(), [](char x) { return x != 0; }));
  for (std::int32_t j = 1; j <= np; ++j) {
    // Makes up for columns that received more or fewer contributions than others. With 16384
    // active cells and 256 contributions the weight is 64, so a pixel sum of 20 becomes 1280. A
    // column without contributions divides by 1 and stays 0.
    const float w = a_count / static_cast<float>(std::max(contributions[static_cast<std::size_t>(j - 1)], 1));
    for (std::int32_t c = 1; c <= Bank_Cells; ++c) {
      // Must come before the image is scaled: the unscaled sum serves as its own variance, as for
      // counting statistics, and a weight w enters squared. A sum of 20 with w = 64 gives 81920.
      variance[pixel(c, j)] = image[pixel(c, j)] * w * w;
      image[pixel(c, j)] *= w;
    }
  }
  // The file holds the two dimensions as integers, then the image rounded to integers with the
  // cell running fastest, 4 bytes for each number.
  std::vector<std::byte> bytes;
  bytes.reserve(8 + 4 * image.size());
  Append_Int(bytes, Bank_Cells);
  Append_Int(bytes, np);
  for (float v : image) Append_Int(bytes, Nearest(v));
  if (!Write_Binary_File("cedar.bin", bytes))
    return Fail(pattern, " The image file cedar.bin cannot be written!");

  // Title, monitor, temperatures and wavelength come from the first run of the list, whether or
  // not it is active. An inactive run may have no frames, hence the test before its monitor is
  // read.
  const ins::Powder_Numor& first = numors[0];
  vdl::patterns::Allocate_Diffraction_Pattern(pattern, np);
  pattern.title = std::string(vdl::Used(first.title));
  pattern.data_kind = "neutron";
  pattern.x_variable = "2theta";
  pattern.x_min = 0.05f;
  pattern.x_max = two_theta_max;
  pattern.monitor = first.n_frames >= 1 ? Monitor(first, 1) : 0.0f;
  pattern.step = step;
  pattern.t_sample = first.conditions[2];
  pattern.t_setting = first.conditions[0];
  pattern.instr_const[0] = first.wavelength;
  pattern.x = grid;
  // One less than the grid length, in step with the loops of Integrate_Vertically.
  pattern.n_points = np - 1;
  // Has to be sized and zeroed before the integration, which increments these counts in place.
  pattern.contrib_count.assign(static_cast<std::size_t>(np), 0);

  Integrate_Vertically(image, variance, grid, np, step, percentage, pattern);
  msg::Write_Line(6, records::Formatted_Text("(a,f8.2,a)",
                                             {" => CPU-time for calculating and writing image and diff-pat: ",
                                              static_cast<float>(Cpu_Seconds() - t0), " seconds"}));
}

// Run numbers are padded with zeros to six digits: 7 and 12345 give Z_hkl_000007_012345.bin.
std::string Grid_File_Name(std::int32_t first, std::int32_t last) {
  return records::Formatted_Text("(a,i6.6,a,i6.6,a)", {"Z_hkl_", first, "_", last, ".bin"});
}

namespace {

// Three numbers of one answer line, asked again until they are read; false
// at the end of the input.
template <typename T>
bool Ask_Three(std::string_view prompt, std::array<T, 3>& v) {
  // The answer is read into a separate array, so v keeps its old values until all three numbers
  // have been read.
  for (;;) {
    std::string answer;
    if (!msg::Ask(prompt, answer)) return false;
    std::array<T, 3> got{};
    if (records::Read_List(answer, {records::Target(got[0]), got[1], got[2]}) == records::Ok) {
      v = got;
      return true;
    }
  }
}

}  // namespace

// Maps each detector pixel of each frame to hkl, averages the counts per voxel of a box the user
// chooses, fills gaps and writes the grid file. The orientation matrix and the detector in use
// must be set beforehand. Returns false without runs, when the input ends early or when the file
// cannot be written.
bool Build_HKL_Grid(std::span<const ins::SXTAL_Numor> numors, std::int32_t n) {
  namespace sg = vdl::sxtal_geometry;
  // A reference to the shared state: the cells, ranges and answers remain there after the call,
  // even when it returns false.
  HKL_Grid_State& s = Grid_State;
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(numors.size()));
  if (n < 1) return false;
  const sg::Mat3R& ub = ins::Current_Orient.ub;
  const sg::Mat3R& ub_inv = ins::Current_Orient.ub_inv;
  sg::Write_UB_Parameters(ub, std::nullopt, &s.direct_cell, &s.reciprocal_cell);
  const auto& dc = s.direct_cell;
  msg::Write_Line(6, records::Formatted_Text("(a,3f10.4,3f8.2)", {" => Cell parameters: ", dc[0], dc[1],
                                                                  dc[2], dc[3], dc[4], dc[5]}));
  const std::int32_t n1 = sg::Detector_In_Use.nz, n2 = sg::Detector_In_Use.nx;
  // Turns a 1-based pixel and frame into a reciprocal-space vector and multiplies it by the
  // inverse UB matrix to get hkl. False means that no angles were obtained and hkl must not be
  // used.
  const auto to_hkl = [&](std::int32_t i, std::int32_t j, std::int32_t f, const ins::SXTAL_Numor& r,
                          std::array<float, 3>& hkl) {
    sg::Vec3R z{};
    std::int32_t code = 0;
    sg::Get_Pixel_Angles(i, j, f, r, z, code);
    for (std::size_t a = 0; a < 3; ++a)
      hkl[a] = ub_inv[a][0] * z[0] + ub_inv[a][1] * z[1] + ub_inv[a][2] * z[2];
    return code == 0;
  };
  // The range starts from the limits stored with the first run and is widened by the four detector
  // corners in the first and last frame of every run. It is an estimate from these extremes, not a
  // search over all pixels.
  s.range_min = numors[0].hkl_min;
  s.range_max = numors[0].hkl_max;
  for (std::int32_t m = 0; m < n; ++m) {
    const ins::SXTAL_Numor& r = numors[static_cast<std::size_t>(m)];
    for (std::int32_t i : {1, n1})
      for (std::int32_t j : {1, n2})
        for (std::int32_t f : {1, r.n_frames}) {
          std::array<float, 3> hkl{};
          if (!to_hkl(i, j, f, r, hkl)) continue;
          for (std::size_t a = 0; a < 3; ++a) {
            s.range_min[a] = std::min(s.range_min[a], hkl[a]);
            s.range_max[a] = std::max(s.range_max[a], hkl[a]);
          }
        }
  }
  const auto end_of_input = [] {
    msg::Write_Line(6, " => The input ended before the grid was given: no grid file is written");
    return false;
  };
  // Asks until both corners lie within the range and each minimum is below its maximum. The second
  // condition keeps the steps computed later above zero.
  for (;;) {
    const auto& lo = s.range_min;
    const auto& hi = s.range_max;
    msg::Write_Line(6, "");
    msg::Write_Line(6,
                    records::Formatted_Text("(2(a,3f8.3),a)", {" => HKL range, hmin=(", lo[0], lo[1], lo[2],
                                                               ")   hmax=(", hi[0], hi[1], hi[2], ")"}));
    if (!Ask_Three(" => Enter (h,k,l)min: ", s.box_min) || !Ask_Three(" => Enter (h,k,l)max: ", s.box_max))
      return end_of_input();
    bool outside = false, crossed = false;
    for (std::size_t a = 0; a < 3; ++a) {
      outside = outside || s.box_min[a] < lo[a] || s.box_min[a] > hi[a] || s.box_max[a] < lo[a] ||
                s.box_max[a] > hi[a];
      crossed = crossed || s.box_min[a] >= s.box_max[a];
    }
    if (outside) {
      msg::Write_Line(6, " => Warning! given hmin,hmax out of range!");
    } else if (crossed) {
      msg::Write_Line(6, " => Warning! All hmin components have to be lower than hmax components!");
    } else {
      break;
    }
  }
  for (;;) {
    if (!Ask_Three(" => Enter the number of divisions for h,k and l: ", s.divisions)) return end_of_input();
    const auto& d = s.divisions;
    if (d[0] < 1 || d[1] < 1 || d[2] < 1) {
      msg::Write_Line(6, " => Warning! The number of divisions must be at least 1 in each direction!");
      continue;
    }
    // Four bytes for each grid value; 500 divisions in each direction come to exactly 5.0e8 and
    // are still accepted. The product is formed in double because it could overflow 32-bit
    // integers.
    if (4.0 * d[0] * static_cast<double>(d[1]) * d[2] > 5.0e8) {
      msg::Write_Line(6, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
      continue;
    }
    break;
  }
  const auto& d = s.divisions;
  for (std::size_t a = 0; a < 3; ++a) s.steps[a] = (s.box_max[a] - s.box_min[a]) / static_cast<float>(d[a]);
  const auto& rc = s.reciprocal_cell;
  msg::Write_Line(6, records::Formatted_Text("(a,3i6)", {"    Number of divisions : ", d[0], d[1], d[2]}));
  msg::Write_Line(6, records::Write_List({"        h-steps(r.l.u.) : ", s.steps[0], s.steps[1], s.steps[2]}));
  msg::Write_Line(6, records::Write_List({"      h-steps(1/angstr) : ", s.steps[0] * rc[0],
                                          s.steps[1] * rc[1], s.steps[2] * rc[2]}));
  const std::size_t nh = static_cast<std::size_t>(d[0]), nk = static_cast<std::size_t>(d[1]),
                    nl = static_cast<std::size_t>(d[2]);
  std::vector<float> grid(nh * nk * nl, 0.0f), hits(grid.size(), 0.0f);
  // 1-based indices with h running fastest, then k, then l; the file keeps this order.
  const auto voxel = [&](std::size_t p, std::size_t q, std::size_t r) {
    return (p - 1) + nh * ((q - 1) + nk * (r - 1));
  };
  for (std::int32_t m = 0; m < n; ++m) {
    const ins::SXTAL_Numor& run = numors[static_cast<std::size_t>(m)];
    for (std::int32_t f = 1; f <= run.n_frames; ++f) {
      for (std::int32_t j = 1; j <= n2; ++j) {
        for (std::int32_t i = 1; i <= n1; ++i) {
          // The counts of a frame form one column with i running fastest, so the pixel i = 1, j =
          // 2 is in row n1, counted from 0.
          const std::int32_t value_row = (j - 1) * n1 + i - 1;
          if (value_row >= run.counts.rows || f > run.counts.columns) continue;
          std::array<float, 3> hkl{};
          if (!to_hkl(i, j, f, run, hkl)) continue;
          std::array<std::int64_t, 3> at{};
          bool inside = true;
          for (std::size_t a = 0; a < 3; ++a) {
            // Voxel p collects what lies within half a step of box_min + p * step. With a minimum
            // of 0 and a step of 0.1, 0.26 goes to voxel 3 while 0.04 rounds to 0 and is dropped.
            const double x = std::round(static_cast<double>((hkl[a] - s.box_min[a]) / s.steps[a]));
            inside = inside && x >= 1.0 && x <= static_cast<double>(d[a]);
            // Converted only after the range test, as a value far outside the box might not fit
            // the integer type.
            at[a] = inside ? static_cast<std::int64_t>(x) : 0;
          }
          if (!inside) continue;
          const std::size_t v = voxel(static_cast<std::size_t>(at[0]), static_cast<std::size_t>(at[1]),
                                      static_cast<std::size_t>(at[2]));
          hits[v] += 1.0f;
          grid[v] += std::trunc(run.counts.at(value_row, f - 1));
        }
      }
    }
  }
  // The mean per voxel, so that one crossed by many pixels is not brighter for that reason; voxels
  // without a hit stay 0.
  for (std::size_t v = 0; v < grid.size(); ++v)
    if (hits[v] != 0.0f) grid[v] /= hits[v];
  // The hit counts are no longer needed, and the array now keeps a copy of the means. The filling
  // reads from this copy, so a filled voxel does not feed into its neighbours.
  hits = grid;
  // Leaves out the outer layer, whose voxels lack some of the six neighbours. With fewer than
  // three divisions in a direction nothing is filled.
  for (std::size_t r = 2; r + 1 <= nl; ++r)
    for (std::size_t q = 2; q + 1 <= nk; ++q)
      for (std::size_t p = 2; p + 1 <= nh; ++p) {
        // Voxels that were measured but have a mean below 0.001 are filled just like those never
        // hit. Neighbours of 6, 6, 0, 0, 0 and 0 give 2.
        if (!(hits[voxel(p, q, r)] < 0.001f)) continue;
        grid[voxel(p, q, r)] = (hits[voxel(p - 1, q, r)] + hits[voxel(p + 1, q, r)] +
                                hits[voxel(p, q - 1, r)] + hits[voxel(p, q + 1, r)] +
                                hits[voxel(p, q, r - 1)] + hits[voxel(p, q, r + 1)]) /
                               6.0f;
      }
  // The header takes 112 bytes: 80 characters of title padded with blanks, five reals and three
  // integers. The grid values follow as reals.
  std::vector<std::byte> bytes;
  bytes.reserve(112 + 4 * grid.size());
  std::string head = "Z_HKL Binary File";
  head.resize(80, ' ');
  for (char c : head) bytes.push_back(static_cast<std::byte>(c));
  for (std::size_t a = 0; a < 3; ++a) Append_Real(bytes, 100.0f * rc[a]);
  Append_Real(bytes, rc[3]);
  Append_Real(bytes, rc[4]);
  for (std::size_t a = 0; a < 3; ++a) Append_Int(bytes, d[a]);
  for (float v : grid) Append_Real(bytes, v);
  // Named after the first and last runs actually used, with n already limited to the runs present.
  const std::string name = Grid_File_Name(numors[0].numor, numors[static_cast<std::size_t>(n - 1)].numor);
  if (!Write_Binary_File(name, bytes)) {
    msg::Write_Line(6, " => The grid file " + name + " cannot be written!");
    return false;
  }
  return true;
}

}  // namespace runfetch::frames
