// One formatted or list-directed read of n integers, one per record, from a
// file: the time per record stays the same as n grows (the reported
// complexity is linear). And the formatted writes of a listing's table of
// atoms, one record of reals per atom.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"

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

// n records of a label and fifteen reals of every size a listing's fields
// hold, written to a listing.
void BM_Write_Listing_Records(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qs-records-bench-listing-" + std::to_string(::getpid())))
                               .string();
  std::vector<std::vector<records::Item>> rows;
  for (std::int64_t k = 0; k < n; ++k) {
    std::vector<records::Item> items{std::string("Pb") + std::to_string(k)};
    for (int j = 0; j < 15; ++j) {
      const float v = static_cast<float>((k * 15 + j) % 997) / 997.0f;
      items.emplace_back(j % 3 == 0 ? v : j % 3 == 1 ? v * 1.0e-4f : v * 1.0e-3f);
    }
    rows.push_back(std::move(items));
  }
  for (auto _ : state) {
    records::Open(10, path, {records::Open_Status::Replace, records::Open_Action::Write});
    records::Mark_Listing(10);
    for (const auto& items : rows)
      if (records::Write_Listing(10, "(1x,a,2x,5(3f8.5,1x))", items) != records::Ok)
        state.SkipWithError("write failed");
    records::Close(10);
  }
  std::filesystem::remove(path);
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_Write_Listing_Records)->RangeMultiplier(4)->Range(400, 6400)->Complexity(benchmark::oN);
BENCHMARK(BM_Read_Formatted_Records)->RangeMultiplier(4)->Range(8000, 512000)->Complexity(benchmark::oN);
BENCHMARK(BM_Read_List_Records)->RangeMultiplier(4)->Range(8000, 512000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
