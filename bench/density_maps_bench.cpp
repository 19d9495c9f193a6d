// The density-map routines beside their peers, timed in the same run through
// tools/density_maps/time_density_maps.py: the peak search of the PbSO4 map
// (five peaks, Pnma) beside cctbx's peak search, and the isosurface of a
// Gaussian sphere on a 128^3 grid beside scikit-image's marching_cubes.
// The counters "vs_cctbx" and "vs_skimage" are ours divided by the peer's
// (below 1: faster); 0 without the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "python_peer.hpp"
#include "vdl/density_maps/isosurface.hpp"
#include "vdl/density_maps/peaks.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace vdl::density_maps;

// Both benchmarks share this one peer; Peer_Started goes with it into Peer_Once on each request.
bench::Python_Peer Peer;
bool Peer_Started = false;

// Sends one request line and reads the reply as seconds. Without a peer, or when the reply does
// not begin with a number, the result is 0, which the callers turn into a ratio of 0 instead of
// dividing by it.
double Peer_Seconds(const std::string& request) {
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/density_maps/time_density_maps.py",
                                           "cctbx/skimage");
  if (!p) return 0.0;
  return std::atof(bench::Ask(*p, request).c_str());
}

// Reads two text lines, of which only the second is used (the three grid sizes), then the raw
// values that follow directly after them.
Density_Grid PbSO4_Map() {
  std::ifstream in(std::string(QS_SOURCE_DIR) + "/library/density_maps/tests/data/pbso4_map.bin",
                   std::ios::binary);
  std::string header, sizes;
  std::getline(in, header);
  std::getline(in, sizes);
  int32_t n1 = 0, n2 = 0, n3 = 0;
  std::istringstream(sizes) >> n1 >> n2 >> n3;
  Density_Grid g = Make_Density_Grid(n1, n2, n3);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes are copied as they stand, four to a value, and only if their number matches the grid
  // exactly; otherwise the grid stays as Make_Density_Grid returned it.
  if (bytes.size() == g.Values.size() * 4) std::memcpy(g.Values.data(), bytes.data(), bytes.size());
  return g;
}

// Returns the mean seconds per call of f. It runs the benchmark's whole iteration loop, so call it
// once per benchmark, with set-up and peer requests done beforehand to keep them out of the time.
template <class F>
double Time(benchmark::State& state, F f) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
}

void Peak_Search(benchmark::State& state) {
  const Density_Grid rho = PbSO4_Map();
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup("P n m a", g);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({8.478f, 5.398f, 6.958f}, {90, 90, 90}, cell);
  const double peer = Peer_Seconds("peaks");
  std::vector<Density_Peak> peaks(5);
  const double ours = Time(state, [&] {
    // Set again for each call, so that nothing a search leaves in it reaches the next one.
    int32_t np = 5;
    Search_Density_Peaks(rho, g, cell, np, peaks);
    benchmark::DoNotOptimize(peaks.data());
  });
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? ours / peer : 0.0;
}

void Isosurface(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  Density_Grid g = Make_Density_Grid(n, n, n);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        // Fractions of the box measured from its centre: with n = 128, i = 64 gives 0 and i = 0
        // gives -0.5.
        const double x = i / double(n) - 0.5, y = j / double(n) - 0.5, z = k / double(n) - 0.5;
        g(i, j, k) = static_cast<float>(std::exp(-(x * x + y * y + z * z) / 0.02));
      }
  // The Gaussian's value at radius 0.3 (0.3 squared is 0.09), about 0.011. The surface is thus a
  // sphere 38.4 grid steps in radius at n = 128, closed inside the box, whose faces lie about 0.5
  // from the centre.
  const std::vector<float> level{static_cast<float>(std::exp(-0.09 / 0.02))};
  const double peer = Peer_Seconds("iso " + std::to_string(n));
  // Allocated once, outside the timed call, and reused by every iteration.
  std::vector<Surface_Point> xyz(Max_Points);
  std::vector<int32_t> np(1);
  const double ours = Time(state, [&] {
    Calc_Isosurface(g, {n, n, n}, level, "mixed", np, xyz);
    benchmark::DoNotOptimize(xyz.data());
  });
  state.counters["points"] = np[0];
  state.counters["skimage_ms"] = peer * 1e3;
  state.counters["vs_skimage"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Peak_Search)->Name("BM_Peak_Search_PbSO4")->Unit(benchmark::kMillisecond);
BENCHMARK(Isosurface)->Name("BM_Isosurface_Sphere")->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
