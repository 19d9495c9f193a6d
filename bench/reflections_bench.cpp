// Unique reflections (Friedel's law) to sin(theta)/lambda = 1 of a cubic F
// group and a monoclinic group.
//
// Beside: cctbx miller.build_set on the same cells, best of 20 runs measured
// by tools/reflections/time_build_set.py on the development machine
// (AMD EPYC): F m -3 m 1193 us (167 reflections), P 1 21/c 1 3014 us (6045
// reflections).
#include <benchmark/benchmark.h>

#include "reflections/generation.hpp"
#include "reflections/tests/test_groups.hpp"

namespace {

using namespace vdl::reflections;

void Run(benchmark::State& state, const Cell_Type& cell, const Space_Group& g) {
  Reflection_List list;
  for (auto _ : state) {
    Gen_Reflection_List(cell, g, true, 0.0f, 1.0f, "s", 1000000, list);
    benchmark::DoNotOptimize(list.Refl.data());
  }
  state.counters["reflections"] = static_cast<double>(list.Num_Refl);
}

void BM_Unique_Fm3m(benchmark::State& state) {
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({8.5f, 8.5f, 8.5f}, {90.0f, 90.0f, 90.0f}, cell);
  const Space_Group g = test_groups::Hand_Group(test_groups::Cubic_Rotations(), 2,
                                                {{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}, 225);
  Run(state, cell, g);
}
BENCHMARK(BM_Unique_Fm3m)->Unit(benchmark::kMicrosecond);

void BM_Unique_P21c(benchmark::State& state) {
  Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({7.3f, 9.1f, 11.2f}, {90.0f, 104.5f, 90.0f}, cell);
  const Space_Group g = test_groups::Hand_Group({"x,y,z", "-x,y+1/2,-z+1/2"}, 2, {}, 14, "", "b");
  Run(state, cell, g);
}
BENCHMARK(BM_Unique_P21c)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
