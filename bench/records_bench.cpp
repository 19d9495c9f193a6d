// One formatted or list-directed read of n integers, one per record, from a
// file: the time per record stays the same as n grows (the reported
// complexity is linear).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

namespace {

std::string Input_File(std::int64_t n) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qs-records-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n)))
                               .string();
  std::ofstream out(path);
  for (std::int64_t k = 0; k < n; ++k) out << k << '\n';
  return path;
}

void Run(benchmark::State& state, bool list) {
  const std::int64_t n = state.range(0);
  const std::string path = Input_File(n);
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  const std::vector<records::Target> targets(values.begin(), values.end());
  for (auto _ : state) {
    records::Open(10, path, {records::Open_Status::Old, records::Open_Action::Read});
    const int st = list ? records::Read_List(10, targets) : records::Read_Formatted(10, "(i8)", targets);
    records::Close(10);
    if (st != records::Ok) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(values.data());
  }
  std::filesystem::remove(path);
  state.SetComplexityN(n);
}

void BM_Read_Formatted_Records(benchmark::State& state) { Run(state, false); }
void BM_Read_List_Records(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_Read_Formatted_Records)->RangeMultiplier(4)->Range(8000, 512000)->Complexity(benchmark::oN);
BENCHMARK(BM_Read_List_Records)->RangeMultiplier(4)->Range(8000, 512000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
