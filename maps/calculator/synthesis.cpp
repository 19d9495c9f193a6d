// The Fourier synthesis: the coefficients of every reflection spread over
// its symmetry images into a complex grid, one inverse transform, and the
// map statistics.
//
// With F(h) = sum f exp(+2 pi i h.x), the density is
//   rho(x) = (Scale / V) (F000 + Re sum_h F(h) exp(-2 pi i h.x)),
// the sum over both halves of reciprocal space (an image and its Friedel
// mate at their own grid points).
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "vdl/density_maps/grid.hpp"
#include "vdl/fft/fft_3d.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/threads/pool.hpp"

namespace maps::calculator {

using namespace detail;

std::string_view Fourier_Type_Name(int32_t type) {
  switch (type) {
    case map_files::Fourier_Fobs: return "Fourier Fo     ";
    case map_files::Fourier_Fcalc: return "Fourier Fc     ";
    case map_files::Fourier_Difference: return "Differ. (Fo-Fc)";
    case map_files::Patterson_Fobs: return "Patterson (Fo) ";
    case map_files::Patterson_Fcalc: return "Patterson (Fc) ";
    case map_files::Fourier_AB: return "Fourier (A,B)  ";
    default: return "               ";
  }
}

namespace {

// Reflections per chunk when their coefficients and images are worked out.
constexpr int32_t Reflections_Per_Chunk = 512;

// The coefficient A + iB of each reflection for the synthesis type, on the
// threads.
void Set_Fourier_Coefficients(int32_t type) {
  auto& refl = Run.Reflections;
  const auto n = static_cast<int32_t>(refl.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Reflections_Per_Chunk), [&](int32_t chunk) {
    const auto range = vdl::threads::Chunk_Of(chunk, n, Reflections_Per_Chunk);
    for (auto k = static_cast<std::size_t>(range.first); k < static_cast<std::size_t>(range.last); ++k) {
      Fourier_Reflection& r = refl[k];
      const float c = vdl::numerics::Cosd_sp(r.Phase), s = vdl::numerics::Sind_sp(r.Phase);
      switch (type) {
        case map_files::Fourier_Fobs: r.Work = {r.Fo * c, r.Fo * s}; break;
        case map_files::Fourier_Fcalc: r.Work = {r.Fc * c, r.Fc * s}; break;
        case map_files::Fourier_Difference: r.Work = {(r.Fo - r.Fc) * c, (r.Fo - r.Fc) * s}; break;
        case map_files::Patterson_Fobs: r.Work = {r.Fo * r.Fo, 0.0f}; break;
        case map_files::Patterson_Fcalc: r.Work = {r.Fc * r.Fc, 0.0f}; break;
        default: r.Work = {r.A, r.B}; break;
      }
    }
  });
}

// Translations of the groups lie on the grid of twenty-fourths; held as
// reals, thirds and sixths carry the rounding of the group's reduction
// into the cell (0.333333), which a reflection of high index turns into a
// phase. A component that lies on the grid is taken as its exact fraction.
constexpr double Translation_Grid = 24.0;
constexpr double Translation_Grid_Tolerance = 1.0e-3;

double Exact_Translation(float t) {
  const double n = static_cast<double>(t) * Translation_Grid;
  const double whole = std::nearbyint(n);
  return std::fabs(n - whole) < Translation_Grid_Tolerance ? whole / Translation_Grid
                                                           : static_cast<double>(t);
}

// Points of the grid per chunk of the loops on the threads.
constexpr std::size_t Points_Per_Chunk = std::size_t{1} << 16;

int32_t Point_Chunks(std::size_t n) {
  return static_cast<int32_t>((n + Points_Per_Chunk - 1) / Points_Per_Chunk);
}

// The complex grid of the transform: its memory taken up as a grid's is and
// set to zero on the threads, which share out the first touch of its pages.
using Coefficient_Memory = vdl::density_maps::Unset_Allocator<vdl::fft::Complex>;
struct Release_Coefficients {
  std::size_t n = 0;
  void operator()(vdl::fft::Complex* p) const { Coefficient_Memory().deallocate(p, n); }
};
using Coefficient_Grid = std::unique_ptr<vdl::fft::Complex[], Release_Coefficients>;

Coefficient_Grid Zero_Coefficients(std::size_t n) {
  Coefficient_Grid coef(Coefficient_Memory().allocate(n), Release_Coefficients{n});
  vdl::fft::Complex* p = coef.get();
  vdl::threads::For_Chunks(Point_Chunks(n), [&](int32_t k) {
    const std::size_t from = static_cast<std::size_t>(k) * Points_Per_Chunk,
                      to = std::min(n, from + Points_Per_Chunk);
    std::uninitialized_fill(p + from, p + to, vdl::fft::Complex(0.0f, 0.0f));
  });
  return coef;
}

// A reflection's image: its coefficient at its point of the grid and the
// conjugate at its Friedel mate's. The list is taken unset and each image
// set by the thread that works it out (the first touch of its pages).
struct Image_Coefficient {
  std::size_t At, Mate;
  float Re, Im;
};
using Image_List = std::vector<Image_Coefficient, vdl::density_maps::Unset_Allocator<Image_Coefficient>>;

// The map's statistics summed beside the run (one thread's sum, in point
// order), with the transform's grid given back first. The thread is waited
// for before the map changes, and at the program's end (a stop on the way).
struct Statistics_Sum {
  std::thread thread;
  void Wait() {
    if (thread.joinable()) thread.join();
  }
  Statistics_Sum() = default;
  Statistics_Sum(const Statistics_Sum&) = delete;
  Statistics_Sum& operator=(const Statistics_Sum&) = delete;
  ~Statistics_Sum() { Wait(); }
};
Statistics_Sum Statistics_Thread;
vdl::density_maps::Map_Statistics Pending_Statistics;

void Sum_Statistics(Coefficient_Grid& coef) {
  coef.reset();
  Pending_Statistics = vdl::density_maps::Sum_Map_Statistics(Run.Rho.Values);
}

// The blocks of the grid that take the images (each block reads every
// image).
constexpr int32_t Image_Blocks = 32;

}  // namespace

void Start_Fourier_Map() {
  Statistics_Thread.Wait();
  Run.Read_Error = false;
  Run.N_Used = 0;
  Run.Has_Map = false;
  map_files::Fourier_Control& c = Run.Control;
  const int32_t nx = c.Grid_Dims[0], ny = c.Grid_Dims[1], nz = c.Grid_Dims[2];
  map_files::Map_Grid& grid = Run.Grid;
  grid.Grid_Dims = c.Grid_Dims;
  grid.Map_Limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  grid.Grid_Step = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny),
                    1.0f / static_cast<float>(nz)};
  Set_Fourier_Coefficients(c.Fourier_Type);
  const auto n = static_cast<std::size_t>(map_files::Grid_Points(c.Grid_Dims));
  Coefficient_Grid coef;
  // The map's values are left unset: the threads write every one after the
  // transform, and a run that fails before clears the map.
  try {
    Run.Rho = vdl::density_maps::Make_Unset_Density_Grid(nx, ny, nz);
  } catch (const std::bad_alloc&) {
    return Fail_Step("Allocating memory for RHO array");
  }
  try {
    coef = Zero_Coefficients(n);
  } catch (const std::bad_alloc&) {
    Run.Rho = vdl::density_maps::Density_Grid{};
    return Fail_Step("Allocating memory for Re[RHO]");
  }
  const float v = c.Cell.Direct_Volume;
  const bool patterson = c.Fourier_Type == map_files::Patterson_Fobs ||
                         c.Fourier_Type == map_files::Patterson_Fcalc;
  const auto& ops = c.SpG.Operators;
  const std::size_t n_ops = std::min(ops.size(),
                                     static_cast<std::size_t>(std::max(c.SpG.General_Multiplicity, 0)));
  auto at = [&](const std::array<int32_t, 3>& h) {
    const auto i = static_cast<std::size_t>(vdl::density_maps::Wrap_Index(h[0], nx));
    const auto j = static_cast<std::size_t>(vdl::density_maps::Wrap_Index(h[1], ny));
    const auto k = static_cast<std::size_t>(vdl::density_maps::Wrap_Index(h[2], nz));
    return i + static_cast<std::size_t>(nx) * (j + static_cast<std::size_t>(ny) * k);
  };
  // The reflections used, each image's coefficient worked out on the
  // threads; the images are then put into the grid in their order (a later
  // image at the same point replaces an earlier one), each block of the
  // grid taking its own on a thread.
  std::vector<std::size_t> used;
  for (std::size_t m = 0; m < Run.Reflections.size(); ++m) {
    const Fourier_Reflection& r = Run.Reflections[m];
    if (r.S < c.S_Min || r.S > c.S_Max || r.Fo < c.Sigma_Cut * r.SFo) continue;
    used.push_back(m);
  }
  Run.N_Used = static_cast<int32_t>(used.size());
  Image_List images(used.size() * n_ops);
  vdl::threads::For_Chunks(
      vdl::threads::Chunk_Count(static_cast<int32_t>(used.size()), Reflections_Per_Chunk),
      [&](int32_t chunk) {
        const auto range = vdl::threads::Chunk_Of(chunk, static_cast<int32_t>(used.size()),
                                                  Reflections_Per_Chunk);
        for (auto u = static_cast<std::size_t>(range.first); u < static_cast<std::size_t>(range.last); ++u) {
          const Fourier_Reflection& r = Run.Reflections[used[u]];
          const vdl::fft::Complex ab(r.Work[0], r.Work[1]);
          for (std::size_t o = 0; o < n_ops; ++o) {
            const auto& rot = ops[o].Rotation;
            const auto& t = ops[o].Translation;
            std::array<int32_t, 3> h{};
            for (std::size_t j = 0; j < 3; ++j)
              h[j] = r.H[0] * rot[0][j] + r.H[1] * rot[1][j] + r.H[2] * rot[2][j];
            vdl::fft::Complex cf(r.Work[0] / v, 0.0f);
            if (!patterson) {
              const double ht = static_cast<double>(r.H[0]) * Exact_Translation(t[0]) +
                                static_cast<double>(r.H[1]) * Exact_Translation(t[1]) +
                                static_cast<double>(r.H[2]) * Exact_Translation(t[2]);
              const double arg = -2.0 * std::numbers::pi * ht;
              cf = ab *
                   vdl::fft::Complex(static_cast<float>(std::cos(arg)), static_cast<float>(std::sin(arg))) /
                   v;
            }
            if (h[2] < 0 || (h[2] == 0 && h[0] < 0) || (h[2] == 0 && h[0] == 0 && h[1] < 0)) {
              h = {-h[0], -h[1], -h[2]};
              cf = std::conj(cf);
            }
            images[u * n_ops + o] = {at(h), at({-h[0], -h[1], -h[2]}), cf.real(), cf.imag()};
          }
        }
      });
  const std::size_t block = (n + Image_Blocks - 1) / Image_Blocks;
  vdl::threads::For_Chunks(Image_Blocks, [&](int32_t k) {
    const std::size_t from = static_cast<std::size_t>(k) * block, to = std::min(n, from + block);
    for (const Image_Coefficient& image : images) {
      if (image.At >= from && image.At < to) coef[image.At] = {image.Re, image.Im};
      if (image.Mate >= from && image.Mate < to)
        coef[image.Mate] = std::conj(vdl::fft::Complex(image.Re, image.Im));
    }
  });
  if (const int32_t status = vdl::fft::FFT_3D(coef.get(), nx, ny, nz, -1); status != 0) {
    Run.Rho = vdl::density_maps::Density_Grid{};
    return Fail_Step(
        records::Formatted_Text("(a,i0)", {"The Fourier transform of the map failed, status ", status}));
  }
  const auto points = static_cast<float>(n);
  vdl::threads::For_Chunks(Point_Chunks(n), [&](int32_t k) {
    const std::size_t from = static_cast<std::size_t>(k) * Points_Per_Chunk,
                      to = std::min(n, from + Points_Per_Chunk);
    for (std::size_t p = from; p < to; ++p)
      Run.Rho.Values[p] = c.Scale * (points * coef[p].real() + c.F000 / v);
  });
  Run.Has_Map = true;
  // The statistics are summed on a thread of their own while the run goes
  // on (their sum is one long chain in point order); the next step that
  // needs them waits for it.
  auto sum = [memory = std::move(coef)]() mutable { Sum_Statistics(memory); };
  if (vdl::threads::Thread_Count() > 1) {
    try {
      Statistics_Thread.thread = std::thread(std::move(sum));
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the sum is made here.
    }
  }
  sum();
}

void Finish_Map_Statistics() {
  Statistics_Thread.Wait();
  if (!Run.Has_Map || Run.Control.MEM_Option) return;
  map_files::Map_Grid& grid = Run.Grid;
  grid.Rho_Max = Pending_Statistics.Maximum;
  grid.Rho_Min = Pending_Statistics.Minimum;
  grid.Rho_Mean = Pending_Statistics.Average;
  grid.Rho_Sigma = Pending_Statistics.Sigma;
}

void Calc_Fourier_Map() {
  Start_Fourier_Map();
  Finish_Map_Statistics();
}

}  // namespace maps::calculator
