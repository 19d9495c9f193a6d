// The modulated-structure kernel on 2000 main and satellite reflections of
// 30 atoms in P 1 with one displacive wave each of k = (1/3, 1/3, 0) (a
// 3 x 3 x 1 commensurate cell), beside cctbx's direct sum over the expanded
// supercell of the same structure (270 atoms) through
// tools/structure_factors/time_modulated.py, in the same run: each run asks
// the peer for one sum (best of 3) and then times its own. The counter
// "vs_cctbx" is ours per list over the peer's (below 1: faster); "F1_re" and
// "F1_im" are the first reflection's F, which the script prints when run
// alone. Without the peer the ratio is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "python_peer.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using V3 = vdl::math3d::Vec3<float>;

bench::Python_Peer Peer;
bool Peer_Started = false;
constexpr int Atoms_N = 30;

float Frac(double x) { return static_cast<float>(x - std::floor(x)); }

// The script's structure in phase 1 of pattern 1 (neutron length 0.5803).
void Load_Model() {
  Deallocate_Refinement_Arrays();
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 10;
  Dim.MaxPARAM = 10;
  Dim.MaxOVERL = 10;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup("P 1", ph.Spg);
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Jbt = 15;
  ph.Nat = Atoms_N;
  vdl::cell::Set_Crystal_Cell({6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
  ph.Nvk = 1;
  ph.Nvk_Sign = 'N';
  ph.Prop_Vectors[0] = {1.0f / 3.0f, 1.0f / 3.0f, 0.0f};
  ph.Kvec_Mod_Flags[1] = 1;
  ph.DepMat = 1;
  ph.Dep_Rot_Num[0][0] = 1;
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Jtyp = 1;
  Scatt(1, 1) = Scatt_Tables{};
  Scatt(1, 1).Scat_Val1 = 0.5803f;
  for (int j = 0; j < Atoms_N; ++j) {
    Atom_Params& a = Atom(j + 1);
    a = Atom_Params{};
    a.Value[0] = Frac(0.137 * j + 0.05);
    a.Value[1] = Frac(0.291 * j + 0.11);
    a.Value[2] = Frac(0.413 * j + 0.07);
    a.Value[3] = 0.5f;
    a.Value[4] = 1.0f;
    a.Nki = 1;
    a.Dep[0] = 1;
    a.Dvek[0] = 1;
    const float s = static_cast<float>((j % 3) + 1) / 3.0f;
    const float wave[7] = {0.05f * s, 0.03f * s, -0.02f * s, 0.01f, 0.04f, 0.02f, Frac(0.1 * j)};
    for (int c = 0; c < 7; ++c) a.Value[static_cast<std::size_t>(18 + c)] = wave[c];
    Atom_Species(j + 1, 1, 1) = 1;
  }
}

std::vector<V3> Reflections(int n) {
  std::vector<V3> out;
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = 0; l <= 8; ++l)
        for (int m = -1; m <= 1; ++m) {
          const V3 v{static_cast<float>(h + m / 3.0), static_cast<float>(k + m / 3.0), static_cast<float>(l)};
          if (h != 0 || k != 0 || l != 0 || m != 0) out.push_back(v);
          if (static_cast<int>(out.size()) == n) return out;
        }
  return out;
}

void BM_Modulated_Third_K(benchmark::State& state) {
  constexpr int n = 2000;
  Load_Model();
  const std::vector<V3> refl = Reflections(n);
  double peer = 0.0;
  if (bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started,
                                               "tools/structure_factors/time_modulated.py", "cctbx")) {
    std::istringstream answer(bench::Ask(*p, std::to_string(n)));
    answer >> peer;
  }
  double seconds = 0.0;
  float f2 = 0.0f;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const V3& h : refl) {
      const float s2 = 0.25f * (h[0] * h[0] / 36.0f + h[1] * h[1] / 49.0f + h[2] * h[2] / 64.0f);
      structure_factors::Calc_StrFac_Modulated(1, 1, 1, 1, Atoms_N, 0, 1, h, s2, f2);
      benchmark::DoNotOptimize(f2);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const V3& h = refl[0];
  structure_factors::Calc_StrFac_Modulated(
      1, 1, 1, 1, Atoms_N, 0, 1, h, 0.25f * (h[0] * h[0] / 36.0f + h[1] * h[1] / 49.0f + h[2] * h[2] / 64.0f),
      f2);
  const double per_list = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["reflections"] = n;
  state.counters["cctbx_us"] = peer * 1e6;
  state.counters["vs_cctbx"] = peer > 0.0 ? per_list / peer : 0.0;
  state.counters["F1_re"] = Arr.ASFA(1, 1);
  state.counters["F1_im"] = Arr.BSFA(1, 1);
}

BENCHMARK(BM_Modulated_Third_K)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
