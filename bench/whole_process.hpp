#pragma once
// Whole processes timed by a benchmark: a program started from its argument
// vector, with its count of threads when one is given, from its start to
// its exit, and the median of a set of runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Seconds of one whole process started from its argument vector (the first
// word a path, or a name looked up on PATH), its input,
// output and errors on /dev/null, QUANDREL_THREADS set to threads when it is
// at least 1; -1 when it cannot be started or fails.
inline double Process_Seconds(std::vector<std::string> words, int threads = 0) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string count = "QUANDREL_THREADS=" + std::to_string(threads);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (threads < 1 || std::strncmp(*e, "QUANDREL_THREADS=", 17) != 0) envp.push_back(*e);
  if (threads >= 1) envp.push_back(count.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The medians of runs of the program on one thread and on eight, and of
// its peer's whole process when one is given (and QS_BENCH_NO_PEER is not
// set), taken in turn five times each; false when a run of ours fails. A
// peer that fails leaves its median 0.
struct Thread_Medians {
  double one = 0.0, eight = 0.0, peer = 0.0;
};
inline bool Time_On_One_And_Eight(const std::vector<std::string>& words, Thread_Medians& m,
                                  const std::vector<std::string>& peer = {}) {
  const bool with_peer = !peer.empty() && !std::getenv("QS_BENCH_NO_PEER");
  std::vector<double> one, eight, theirs;
  for (int run = 0; run < 5; ++run) {
    const double a = Process_Seconds(words, 1), b = Process_Seconds(words, 8);
    if (a < 0.0 || b < 0.0) return false;
    one.push_back(a);
    eight.push_back(b);
    if (with_peer) theirs.push_back(std::max(Process_Seconds(peer), 0.0));
  }
  m = {Median(one), Median(eight), Median(theirs)};
  return true;
}

// Times the program on one thread and on eight beside its peer as
// Time_On_One_And_Eight does, in the folder dir (removed afterwards), for
// each iteration of the benchmark, and sets its counters: "one_thread_s",
// "eight_threads_s" and "<peer>_s" the medians, "speedup" the first over
// the second, "vs_<peer>" and "vs_<peer>_one" the eight and the one over
// the peer.
inline void Time_In_Folder(benchmark::State& state, const std::filesystem::path& dir,
                           const std::vector<std::string>& words, const std::vector<std::string>& peer,
                           const std::string& peer_name) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Thread_Medians m;
  bool ran = true;
  for (auto _ : state) ran = Time_On_One_And_Eight(words, m, peer) && ran;
  std::filesystem::current_path(here);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!ran) return state.SkipWithError("a run of the program failed");
  state.counters["one_thread_s"] = m.one;
  state.counters["eight_threads_s"] = m.eight;
  state.counters["speedup"] = m.eight > 0.0 ? m.one / m.eight : 0.0;
  state.counters[peer_name + "_s"] = m.peer;
  state.counters["vs_" + peer_name] = m.peer > 0.0 ? m.eight / m.peer : 0.0;
  state.counters["vs_" + peer_name + "_one"] = m.peer > 0.0 ? m.one / m.peer : 0.0;
}

}  // namespace bench
