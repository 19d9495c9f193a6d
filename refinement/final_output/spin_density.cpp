// The spin-density grid of a phase: the Fourier synthesis of the
// structure factors of its magnetisation density on a grid of powers of
// two, written as a binary grid file.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/structure_factors/spin_density.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/exports.hpp"
#include "vdl/export/state.hpp"
#include "vdl/fft/fft_3d.hpp"
#include "vdl/reflections/generation.hpp"

namespace qd::final_output {

namespace {

// Computes the spin density of a phase on a grid and writes it to a file. Write_Spin_Density has
// Spin_Density_Coefficients generate the unique reflections with their complex structure factors,
// then hands that list to Write_Spin_Density_Grid. There Spin_Density_Grid takes the axis sizes
// from Spin_Density_Sizes, spreads the coefficients over their symmetry equivalents, transforms
// the grid and keeps the real part. A step that fails prints a message and returns false, which
// stops the steps after it.
constexpr int32_t Max_Grid = 1 << 20;

// Reflections in the lower half-space (l < 0, or l = 0 and h < 0, or
// l = h = 0 and k < 0) are stored at their opposites.
bool Lower_Half(const std::array<int32_t, 3>& h) {
  // The origin fails all three tests, so F(000) stays where it is. (1,0,-1), (-1,0,0) and (0,-2,0)
  // are lower and are replaced by (-1,0,1), (1,0,0) and (0,2,0).
  return h[2] < 0 || (h[2] == 0 && h[0] < 0) || (h[2] == 0 && h[0] == 0 && h[1] < 0);
}

int32_t Modulo(int64_t i, int32_t n) {
  // The % operator keeps the sign of i, so a negative index needs n added once: with n = 64, -3
  // first gives -3 and then cell 61.
  const int64_t m = i % n;
  return static_cast<int32_t>(m < 0 ? m + n : m);
}

}  // namespace

bool Spin_Density_Sizes(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n) {
  const Phase_Control& pc = Phase(ph);
  const Vec3R& len = pc.Cell.Cell_Lengths;
  float step = 0.2f;
  // One step serves all three axes: the finest one asked for on an axis with a count, else 0.2.
  // Cell lengths 10, 5 and 20 with just the first count given, as 50, yield a step of 0.2 and
  // sizes 50, 25 and 100, which become 64, 32 and 128.
  if (pc.NN_Grid[0] > 0 || pc.NN_Grid[1] > 0 || pc.NN_Grid[2] > 0) {
    step = 1.0e30f;
    for (std::size_t m = 0; m < 3; ++m)
      if (pc.NN_Grid[m] > 0) step = std::min(step, len[m] / static_cast<float>(pc.NN_Grid[m]));
  }
  for (std::size_t m = 0; m < 3; ++m) {
    int64_t hmax = 0;
    for (const Spin_Coefficient& c : list) hmax = std::max<int64_t>(hmax, std::llabs(c.H[m]));
    int64_t size = std::llround(static_cast<double>(len[m]) / static_cast<double>(step));
    // At least 2 hmax + 1 points keep the listed indices h and -h in different cells. With hmax
    // 20, a size of 30 becomes 41 and the axis gets 64 points.
    if (2 * hmax >= size) size = 2 * hmax + 1;
    // The doubling starts at the smallest size, 8, and may go one step past Max_Grid; that
    // overshoot is what marks the axis as too long.
    int64_t p = 8;
    while (p < size && p <= Max_Grid) p *= 2;
    if (p > Max_Grid) {
      console::Print_Message_Con(" => Spin density of phase " + std::to_string(ph) + ": " +
                                 std::to_string(size) + " grid points along axis " + std::to_string(m + 1) +
                                 ", more than " + std::to_string(Max_Grid) + ": no grid written");
      return false;
    }
    n[m] = static_cast<int32_t>(p);
  }
  return true;
}

bool Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n,
                       std::vector<float>& rho) {
  const Phase_Control& pc = Phase(ph);
  // Cleared before anything can fail, so a false return leaves rho empty; n may by then be partly
  // filled.
  rho.clear();
  if (!Spin_Density_Sizes(ph, list, n)) return false;
  const std::size_t total = static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1]) *
                            static_cast<std::size_t>(n[2]);
  std::vector<vdl::fft::Complex> grid;
  try {
    rho.assign(total, 0.0f);
  } catch (const std::bad_alloc&) {
    console::Print_Message_Con(" => Error Allocating memory for RHO array");
    return false;
  }
  try {
    grid.assign(total, {});
  } catch (const std::bad_alloc&) {
    console::Print_Message_Con(" => Error Allocating memory for Re[RHO]");
    rho.clear();
    return false;
  }
  const float volume = pc.Cell.Direct_Volume;
  // The multiplicity is raised to 0 before the cast, since a negative value would turn into a huge
  // unsigned count.
  const auto ops = std::min<std::size_t>(pc.Spg.Operators.size(),
                                         static_cast<std::size_t>(std::max(pc.Spg.General_Multiplicity, 0)));
  for (const Spin_Coefficient& c : list) {
    for (std::size_t s = 0; s < ops; ++s) {
      const auto& op = pc.Spg.Operators[s];
      std::array<int32_t, 3> h{};
      // The index is a row vector, h' = hR, and F(h') = F(h) exp(-2 pi i h.t) with the unrotated h
      // in the phase. For h = (0,0,1) and a translation of 1/2 along the third axis the factor is
      // -1.
      for (std::size_t j = 0; j < 3; ++j)
        h[j] = c.H[0] * op.Rotation[0][j] + c.H[1] * op.Rotation[1][j] + c.H[2] * op.Rotation[2][j];
      const double phi = -2.0 * 3.14159265358979323846 *
                         (c.H[0] * static_cast<double>(op.Translation[0]) +
                          c.H[1] * static_cast<double>(op.Translation[1]) +
                          c.H[2] * static_cast<double>(op.Translation[2]));
      vdl::fft::Complex g = c.F / volume *
                            vdl::fft::Complex(static_cast<float>(std::cos(phi)),
                                              static_cast<float>(std::sin(phi)));
      if (Lower_Half(h)) {
        for (int32_t& x : h) x = -x;
        g = std::conj(g);
      }
      // Only one of each Friedel pair is stored: its real part counts
      // twice in the synthesis, F(000) once.
      if (h[0] != 0 || h[1] != 0 || h[2] != 0) g *= 2.0f;
      // Assigned, not added: operators that take h to the same index overwrite one cell instead of
      // counting the reflection several times. The first axis runs fastest.
      grid[static_cast<std::size_t>(Modulo(h[0], n[0])) +
           static_cast<std::size_t>(n[0]) *
               (static_cast<std::size_t>(Modulo(h[1], n[1])) +
                static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(Modulo(h[2], n[2])))] = g;
    }
  }
  if (vdl::fft::FFT_3D(grid.data(), n[0], n[1], n[2], -1) != 0) {
    console::Print_Message_Con(" => Error in the Fourier transform of the spin density: no grid written");
    rho.clear();
    return false;
  }
  const auto scale = static_cast<float>(total);
  // One member of each pair was stored with double weight, so the sum is complex and its real part
  // is the density.
  for (std::size_t i = 0; i < total; ++i) rho[i] = scale * grid[i].real();
  return true;
}

bool Write_Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list) {
  const Phase_Control& pc = Phase(ph);
  std::array<int32_t, 3> n{};
  std::vector<float> rho;
  if (!Spin_Density_Grid(ph, list, n, rho)) return false;
  const std::string base = std::string(vdl::Used(Pcr.File_Names[0])) + "_dens";
  // The outcome of the export is read from the shared Err_Export flag, so that state is
  // initialised before the write and tested right after it.
  vdl::exports::Init_Err_Export();
  vdl::exports::Write_Grid_Bin(rho, n, pc.Cell, "Spin Density Generated by Quandrel", base, "P");
  if (!vdl::exports::Err_Export) return true;
  console::Print_Message_Con(" => " + vdl::exports::Err_Export_Mess);
  return false;
}

bool Spin_Density_Coefficients(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat,
                               std::vector<Spin_Coefficient>& list) {
  const Phase_Control& pc = Phase(ph);
  std::vector<vdl::reflections::Reflection_Basic> refs;
  list.clear();
  try {
    refs.resize(static_cast<std::size_t>(std::max(Dim.MaxREFLX, 0)));
  } catch (const std::bad_alloc&) {
    console::Print_Message_Con(" => Error Allocating memory for the reflections of the spin density");
    return false;
  }
  int32_t count = 0;
  // refs is a work array of the fixed length Dim.MaxREFLX; count tells how many of its entries
  // hold reflections.
  vdl::reflections::Gen_Unique_Hkl_Sorted(pc.Cell, pc.Spg, true, 0.0f, 1.0f, "s", count, refs);
  list.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int32_t k = 0; k < count; ++k) {
    const vdl::reflections::Reflection_Basic& r = refs[static_cast<std::size_t>(k)];
    const vdl::math3d::Vec3<float> h = {static_cast<float>(r.Hkl[0]), static_cast<float>(r.Hkl[1]),
                                        static_cast<float>(r.Hkl[2])};
    // The real and imaginary parts, not the modulus and phase: the phase
    // of a weak structure factor (|F|^2 below 1e-5) is only 0 or pi.
    std::array<float, 2> f{}, ab{};
    structure_factors::Calc_Spin_Density_Point(pattern, ph, pc.Nsym, nat, atom_offset, pc.Cen, h,
                                               r.Stl * r.Stl, f, &ab);
    list.push_back({{r.Hkl[0], r.Hkl[1], r.Hkl[2]}, {ab[0], ab[1]}});
  }
  return true;
}

bool Write_Spin_Density(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat) {
  std::vector<Spin_Coefficient> list;
  // An empty reflection list is no failure: it passes on and gives a grid of zeros.
  return Spin_Density_Coefficients(pattern, ph, atom_offset, nat, list) && Write_Spin_Density_Grid(ph, list);
}

}  // namespace qd::final_output
