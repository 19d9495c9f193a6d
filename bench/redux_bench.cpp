// The reduction of redux on 400000 measured reflections of a cubic group
// (P m -3 m, every equivalent of general unique reflections with noise):
// the walk over the table ordered by 2theta, with its absences, groups,
// averages and listing lines.
//
// Beside it, in the same run, cctbx's merge_equivalents on the same
// intensities through tools/redux/time_merge.py (the best of 3). The
// counter "vs_cctbx" is ours per reduction divided by the peer's (below 1:
// faster); "groups" and "cctbx_groups" are the two counts of unique
// reflections. Without the peer the counter is 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/records/records.hpp"
#include "python_peer.hpp"
#include "redux/reduction/input.hpp"
#include "redux/reduction/state.hpp"
#include "redux/reduction/treatment.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

namespace rr = redux::reduction;

bench::Python_Peer Peer;
bool Peer_Started = false;
const std::filesystem::path Scratch = std::filesystem::temp_directory_path() /
                                      ("qs_redux_bench_" + std::to_string(getpid()));

bench::Python_Peer* Cctbx() {
  if (!Peer_Started) {
    Peer_Started = true;
    if (!bench::Start_Peer(Peer, "tools/redux/time_merge.py") || Peer.first_line != "ready") {
      std::fprintf(stderr, "cctbx peer not available: no ratios\n");
      bench::Stop_Peer(Peer);
    }
  }
  return Peer.pid > 0 ? &Peer : nullptr;
}

// The table: every image of general reflections h > k > l > 0 of the cubic
// cell, intensities from a fixed sequence with noise, in 2theta order.
void Make_Table(const std::string& file) {
  rr::Control = rr::Reduction_Control{};
  rr::Control.spgr = "P m -3 m";
  rr::Control.wave = 0.7f;
  vdl::cell::Set_Crystal_Cell({20.0f, 20.0f, 20.0f}, {90.0f, 90.0f, 90.0f}, rr::Control.cell);
  vdl::symmetry::Set_SpaceGroup(rr::Control.spgr, rr::Group);
  vdl::numerics::Set_Numerics_Tolerance(0.01f);
  rr::Table.clear();
  std::ofstream out(file);
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<vdl::reflections::Hkl_I> images;
  for (int h = 3; rr::Table.size() < rr::Max_Reflections; ++h)
    for (int k = 2; k < h && rr::Table.size() < rr::Max_Reflections; ++k)
      for (int l = 1; l < k && rr::Table.size() < rr::Max_Reflections; ++l) {
        int32_t count = 0;
        vdl::reflections::Get_Equiv_Hkl_List({h, k, l}, rr::Group, true, count, images);
        const float intensity = 10.0f + 1000.0f * next();
        for (int32_t i = 0; i < 2 * count && rr::Table.size() < rr::Max_Reflections; ++i) {
          const auto& q = images[static_cast<std::size_t>(i)];
          rr::Measured_Reflection r;
          r.h = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
          r.sigma = 0.05f * intensity + 1.0f;
          r.intensity = intensity + r.sigma * (next() - 0.5f);
          const float s = vdl::reflections::Get_Hkl_S_R(r.h, rr::Control.cell) * rr::Control.wave;
          r.key = 2.0f * vdl::numerics::Asind_sp(std::min(s, 1.0f));
          r.numor = static_cast<int32_t>(rr::Table.size() + 1);
          rr::Table.push_back(r);
          out << q[0] << ' ' << q[1] << ' ' << q[2] << ' ' << r.intensity << ' ' << r.sigma << '\n';
        }
      }
  rr::Order_By_Key();
}

void BM_Reduce_Pm3m_400000(benchmark::State& state) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  std::filesystem::create_directories(Scratch);
  const std::string file = (Scratch / "measured.hkl").string();
  Make_Table(file);
  double peer = 0.0, peer_groups = 0.0;
  if (bench::Python_Peer* p = Cctbx()) {
    std::istringstream answer(bench::Ask(*p, "P m -3 m|20 20 20 90 90 90|" + file));
    answer >> peer >> peer_groups;
  }
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  double seconds = 0.0;
  for (auto _ : state) {
    records::Open(2, (Scratch / "b.out").string(), o);
    records::Open(4, (Scratch / "b.rej").string(), o);
    const auto start = std::chrono::steady_clock::now();
    rr::Treat_Reflections();
    benchmark::DoNotOptimize(rr::Groups.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    records::Close(2, true);
    records::Close(4, true);
  }
  const double per_run = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["groups"] = static_cast<double>(rr::Groups.size());
  state.counters["cctbx_groups"] = peer_groups;
  state.counters["cctbx_ms"] = peer * 1e3;
  state.counters["vs_cctbx"] = peer > 0.0 ? per_run / peer : 0.0;
}

BENCHMARK(BM_Reduce_Pm3m_400000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
