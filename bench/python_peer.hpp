#pragma once
// A Python peer of a benchmark: a committed script run under /usr/bin/python3
// as a child process that answers one line for each line it is sent (the
// scripts' --serve mode), so that the benchmark can time the peer between
// its own runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Python_Peer {
  pid_t pid = -1;
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;
  std::string first_line;  // what the script printed on starting
};

// Starts script (a path below the source tree) with --serve and reads its
// first line; false when it cannot be started or prints nothing.
inline bool Start_Peer(Python_Peer& peer, const std::string& script) {
  // A peer that ends early makes the next request fail, not the benchmark.
  signal(SIGPIPE, SIG_IGN);
  int down[2], up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    close(down[0]);
    close(down[1]);
    close(up[0]);
    close(up[1]);
    const std::string path = std::string(QS_SOURCE_DIR) + "/" + script;
    execl("/usr/bin/python3", "python3", path.c_str(), "--serve", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  // The ends kept here are not handed down to a later peer, which would
  // keep this one's input open past Stop_Peer.
  fcntl(down[1], F_SETFD, FD_CLOEXEC);
  fcntl(up[0], F_SETFD, FD_CLOEXEC);
  peer.pid = pid;
  peer.to = fdopen(down[1], "w");
  peer.from = fdopen(up[0], "r");
  std::vector<char> line(1 << 16);
  if (!peer.to || !peer.from || !std::fgets(line.data(), static_cast<int>(line.size()), peer.from))
    return false;
  peer.first_line = line.data();
  while (!peer.first_line.empty() && (peer.first_line.back() == '\n' || peer.first_line.back() == '\r'))
    peer.first_line.pop_back();
  return true;
}

// Sends one request line and returns the answer line ("" when the peer is
// gone).
inline std::string Ask(Python_Peer& peer, const std::string& request) {
  if (!peer.to || !peer.from) return {};
  std::fprintf(peer.to, "%s\n", request.c_str());
  std::fflush(peer.to);
  char line[256];
  if (!std::fgets(line, sizeof line, peer.from)) return {};
  return line;
}

inline void Stop_Peer(Python_Peer& peer) {
  if (peer.to) std::fclose(peer.to);
  if (peer.from) std::fclose(peer.from);
  if (peer.pid > 0) waitpid(peer.pid, nullptr, 0);
  peer = Python_Peer{};
}

// The peer of a benchmark, started on first use (what names it in the
// message when it cannot be started); nullptr without it.
inline Python_Peer* Peer_Once(Python_Peer& peer, bool& started, const std::string& script, const char* what) {
  if (!started) {
    started = true;
    if (!Start_Peer(peer, script) || peer.first_line != "ready") {
      std::fprintf(stderr, "%s peer not available: no ratios\n", what);
      Stop_Peer(peer);
    }
  }
  return peer.pid > 0 ? &peer : nullptr;
}

// The counters of a run beside a numpy peer: our sum and the peer's, the
// peer's time and ours over it (0 without the peer); seconds is our total
// over the state's iterations.
inline void Numpy_Counters(benchmark::State& state, double seconds, double sum, double peer,
                           double peer_sum) {
  const double per_run = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["sum"] = sum;
  state.counters["numpy_sum"] = peer_sum;
  state.counters["numpy_ms"] = peer * 1e3;
  state.counters["vs_numpy"] = peer > 0.0 ? per_run / peer : 0.0;
}

// The main of a benchmark with a peer: runs the benchmarks, then ends the
// peer.
inline int Run_With_Peer(int argc, char** argv, Python_Peer& peer) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Stop_Peer(peer);
  return 0;
}

// The same for a benchmark that writes its job in a scratch folder, which
// goes at the end.
inline int Run_With_Peer(int argc, char** argv, Python_Peer& peer, const std::filesystem::path& scratch) {
  const int rc = Run_With_Peer(argc, argv, peer);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return rc;
}

}  // namespace bench
