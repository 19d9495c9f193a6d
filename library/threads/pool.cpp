#include "vdl/threads/pool.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdl::threads {

namespace {

std::atomic<int32_t> Requested{0};  // Set_Thread_Count's count, 0 for the default

// One loop handed to the pool: its body, the next chunk to take, the
// chunks still running and the workers that joined it.
struct Job {
  const std::function<void(int32_t)>* body = nullptr;
  const int32_t* order = nullptr;  // the chunks in the order handed out, null for chunk order
  int32_t n_chunks = 0;
  int32_t helpers = 0;  // workers that may join the caller
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> left{0};
  std::atomic<int32_t> joined{0};
  std::atomic<int32_t> stopped_at{0};      // the first chunk that stopped, n_chunks for none
  std::vector<std::exception_ptr> errors;  // chunk c at [c]
};

// A loop is handed out through the atomics: a worker that finished a loop
// watches for the next one a short while before it sleeps, since the
// loops of a pass follow one another closely and waking a sleeping thread
// takes longer than most chunks. A worker counts itself active before it
// looks at the loop in hand, and the caller clears that loop and waits for
// no worker to be active before the loop's state goes away.
struct Pool {
  std::mutex lock;  // the growing of the pool
  std::vector<std::thread> workers;
  std::atomic<Job*> job{nullptr};
  // One more for every loop handed out; sleeping workers wait on it.
  std::atomic<uint32_t> generation{0};
  std::atomic<int32_t> active{0};    // workers looking at or running a loop
  std::atomic<int32_t> sleeping{0};  // workers waiting on the generation
  std::atomic<bool> stop{false};

  ~Pool() {
    stop = true;
    ++generation;
    generation.notify_all();
    for (std::thread& t : workers) t.join();
  }
};

Pool& The_Pool() {
  static Pool pool;
  return pool;
}

thread_local bool Inside_Chunk = false;
thread_local bool Inside_Shared = false;  // a chunk of a loop on several threads

// Lowers the atomic to v when v is below it.
void Lower_To(std::atomic<int32_t>& a, int32_t v) {
  int32_t now = a.load();
  while (v < now && !a.compare_exchange_weak(now, v)) {
  }
}

// Passes the loop's first exception on to the caller of the outermost
// loop, which runs a stop (and passes on what the stop throws).
[[noreturn]] void Pass_On(const std::exception_ptr& e) {
  if (!Inside_Shared && !Inside_Chunk) {
    try {
      std::rethrow_exception(e);
    } catch (const Loop_Stop& s) {
      const std::function<void()> stop = s.stop;
      if (stop) stop();
    } catch (...) {
    }
  }
  std::rethrow_exception(e);
}

// How long a worker watches for the next loop before it sleeps, and how
// long of that it keeps its core (after that it lets other threads of the
// machine run between looks).
constexpr auto Watch_Time = std::chrono::microseconds(500);
constexpr auto Hold_Time = std::chrono::microseconds(20);
// Looks between two readings of the clock while watching, and looks of the
// caller at the workers still in its loop before it yields its core.
constexpr int32_t Looks_Per_Clock = 64;
constexpr int32_t Caller_Looks = 4096;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// A new generation, and a sleeping worker woken to it (it wakes the rest).
// A worker that does not wake only takes no part: the caller runs every
// chunk that no worker takes.
void Wake_Workers(Pool& pool) {
  ++pool.generation;
  if (pool.sleeping.load() > 0) pool.generation.notify_one();
}

// Takes chunks of the job until none is left; a chunk after one that
// stopped is left out.
void Run_Chunks(Job& job) {
  const bool was_inside = Inside_Chunk, was_shared = Inside_Shared;
  Inside_Chunk = true;
  Inside_Shared = true;
  for (int32_t k = job.next.fetch_add(1); k < job.n_chunks; k = job.next.fetch_add(1)) {
    const int32_t c = job.order != nullptr ? job.order[k] : k;
    if (c < job.stopped_at.load()) {
      try {
        (*job.body)(c);
      } catch (const Loop_Stop&) {
        job.errors[static_cast<std::size_t>(c)] = std::current_exception();
        Lower_To(job.stopped_at, c);
      } catch (...) {
        job.errors[static_cast<std::size_t>(c)] = std::current_exception();
      }
    }
    job.left.fetch_sub(1);
  }
  Inside_Chunk = was_inside;
  Inside_Shared = was_shared;
}

void Worker(Pool& pool) {
  // A worker joins the loop in hand when it starts (the first loop of a
  // program is the one the pool grows for), then watches for the next.
  uint32_t seen = pool.generation.load();
  for (bool started = true;; started = false) {
    // Watch for the next loop, then sleep until one comes.
    const auto from = std::chrono::steady_clock::now();
    for (int32_t k = 0; !started && pool.generation.load() == seen; ++k) {
      if (k % Looks_Per_Clock != Looks_Per_Clock - 1) {
        Relax();
        continue;
      }
      const auto waited = std::chrono::steady_clock::now() - from;
      if (waited >= Watch_Time) break;
      if (waited >= Hold_Time) std::this_thread::yield();
    }
    if (!started && pool.generation.load() == seen) {
      ++pool.sleeping;
      pool.generation.wait(seen);
      // The caller wakes one worker, which wakes the others: the caller
      // goes on to its chunks at once.
      if (--pool.sleeping > 0) pool.generation.notify_all();
    }
    if (!started) seen = pool.generation.load();
    if (pool.stop) return;
    ++pool.active;
    Job* job = pool.job.load();
    // A pool grown for a larger count lends no more threads than asked.
    if (job != nullptr && job->joined.fetch_add(1) < job->helpers) Run_Chunks(*job);
    --pool.active;
  }
}

// Starts the workers a loop on the given count of threads lacks; they
// join the loop in hand.
void Grow_Pool(Pool& pool, int32_t threads) {
  std::lock_guard<std::mutex> g(pool.lock);
  while (static_cast<int32_t>(pool.workers.size()) < threads - 1)
    pool.workers.emplace_back(Worker, std::ref(pool));
}

}  // namespace

int32_t Default_Thread_Count() {
  if (const char* v = std::getenv("QUANDREL_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && n >= 1 && n <= 4096) return static_cast<int32_t>(n);
  }
  // The cores this process may run on (taskset, a container's share), not
  // all the machine has: more threads than cores only take turns.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) >= 1)
    return CPU_COUNT(&allowed);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores >= 1 ? static_cast<int32_t>(cores) : 1;
}

int32_t Thread_Count() {
  const int32_t n = Requested.load();
  return n >= 1 ? n : Default_Thread_Count();
}

void Set_Thread_Count(int32_t n) { Requested = n >= 1 ? n : 0; }

bool In_Shared_Loop() { return Inside_Shared; }

void Defer_Stop(const std::function<void()>& stop) {
  if (Inside_Shared) throw Loop_Stop{stop};
}

void Expect_Loops() {
  const int32_t threads = Thread_Count();
  if (threads <= 1 || Inside_Chunk) return;
  Pool& pool = The_Pool();
  Grow_Pool(pool, threads);
  if (pool.sleeping.load() > 0) Wake_Workers(pool);
}

void For_Steps(int32_t n_steps, int32_t n_chunks,
               const std::function<void(int32_t step, int32_t chunk)>& body,
               const std::function<bool(int32_t step)>& step_end) {
  if (n_steps <= 0) return;
  if (n_chunks <= 0 || Thread_Count() <= 1 || Inside_Chunk) {
    for (int32_t s = 0; s < n_steps; ++s) {
      for (int32_t c = 0; c < n_chunks; ++c) body(s, c);
      if (!step_end(s)) return;
    }
    return;
  }
  // The steps whose step_end has run are published, and a thread waits for
  // the step it comes to (a thread that came late finds its steps done and
  // leaves). Each thread takes the same chunks from step to step where it
  // can (those of its place in the loop, c = place mod the threads), so
  // that a chunk's data stay in one core's cache, then any chunk of the
  // step not yet taken.
  const int32_t team = Thread_Count();
  const std::size_t cells = static_cast<std::size_t>(n_steps) * static_cast<std::size_t>(n_chunks);
  std::vector<std::atomic<uint8_t>> taken(cells);
  std::vector<std::atomic<int32_t>> ended(static_cast<std::size_t>(n_steps));
  std::atomic<int32_t> published{0};
  std::atomic<bool> stop{false};
  // The first exception by step and chunk order (a step_end counts as its
  // step's chunk n_chunks): every chunk of the step that failed runs.
  std::mutex error_lock;
  std::exception_ptr error;
  int64_t error_at = 0;
  const auto keep = [&](std::exception_ptr e, int32_t s, int32_t c) {
    const int64_t at = static_cast<int64_t>(s) * (static_cast<int64_t>(n_chunks) + 1) + c;
    const std::lock_guard<std::mutex> g(error_lock);
    if (!error || at < error_at) {
      error = std::move(e);
      error_at = at;
    }
    stop = true;
  };
  For_Chunks(team, [&](int32_t place) {
    for (int32_t s = 0; s < n_steps; ++s) {
      for (int32_t k = 0; published.load() < s && !stop.load(); ++k) {
        if (k < Caller_Looks)
          Relax();
        else
          std::this_thread::yield();  // the thread ending the step lost its core
      }
      if (stop.load()) return;
      const std::size_t us = static_cast<std::size_t>(s);
      std::atomic<uint8_t>* const step_taken = taken.data() + us * static_cast<std::size_t>(n_chunks);
      const auto run = [&](int32_t c) {
        std::atomic<uint8_t>& t = step_taken[c];
        if (t.load() != 0 || t.exchange(1) != 0) return;
        try {
          body(s, c);
        } catch (...) {
          keep(std::current_exception(), s, c);
        }
        if (ended[us].fetch_add(1) + 1 < n_chunks) return;
        bool go = !stop.load();
        try {
          go = go && step_end(s);
        } catch (...) {
          keep(std::current_exception(), s, n_chunks);
          go = false;
        }
        if (!go) stop = true;
        published = s + 1;
      };
      for (int32_t c = place; c < n_chunks; c += team) run(c);
      for (int32_t c = n_chunks - 1; c >= 0; --c)
        if (c % team != place) run(c);
    }
  });
  if (error) Pass_On(error);
}

int32_t Chunk_Count(int32_t n, int32_t size) {
  if (n <= 0) return 0;
  if (size < 1) size = 1;
  return static_cast<int32_t>((static_cast<int64_t>(n) + size - 1) / size);
}

Chunk_Range Chunk_Of(int32_t c, int32_t n, int32_t size) {
  if (size < 1) size = 1;
  const int64_t first = static_cast<int64_t>(c) * size;
  const int64_t last = std::min<int64_t>(first + size, n);
  return {static_cast<int32_t>(std::min<int64_t>(first, n)), static_cast<int32_t>(last)};
}

std::vector<int32_t> Triangle_Column_Starts(int32_t n, int64_t area) {
  std::vector<int32_t> starts{1};
  int64_t held = 0;
  for (int32_t l = 1; l <= n; ++l) {
    held += l;
    if (held >= area && l < n) {
      starts.push_back(l + 1);
      held = 0;
    }
  }
  starts.push_back(std::max(n, 0) + 1);
  return starts;
}

namespace {

// The loop on the pool; its first exception by chunk order, if any.
std::exception_ptr Run_On_Pool(int32_t n_chunks, const int32_t* order, int32_t threads,
                               const std::function<void(int32_t)>& body) {
  Pool& pool = The_Pool();
  // One loop at a time: a second caller thread waits for the pool.
  static std::mutex one_loop;
  std::lock_guard<std::mutex> serial(one_loop);
  Job job;
  job.body = &body;
  job.order = order;
  job.n_chunks = n_chunks;
  job.helpers = threads - 1;
  job.left = n_chunks;
  job.stopped_at = n_chunks;
  job.errors.assign(static_cast<std::size_t>(n_chunks), nullptr);
  pool.job = &job;
  Grow_Pool(pool, threads);
  Wake_Workers(pool);
  Run_Chunks(job);
  // No worker takes the loop from here on; those that did end their chunks.
  pool.job = nullptr;
  for (int32_t k = 0; pool.active.load() != 0 || job.left.load() != 0; ++k) {
    if (k < Caller_Looks)
      Relax();
    else
      std::this_thread::yield();  // a worker that lost its core ends its chunk
  }
  for (const std::exception_ptr& e : job.errors)
    if (e) return e;
  return nullptr;
}

// The loop on one thread in chunk order, else on the pool in the order
// given (chunk order when null).
void Run_Loop(int32_t n_chunks, const int32_t* order, const std::function<void(int32_t chunk)>& body) {
  if (n_chunks <= 0) return;
  const int32_t threads = std::min(Thread_Count(), n_chunks);
  if (threads <= 1 || Inside_Chunk) {
    // One after the other on this thread; an exception ends the loop at once.
    const bool was_inside = Inside_Chunk;
    Inside_Chunk = true;
    try {
      for (int32_t c = 0; c < n_chunks; ++c) body(c);
    } catch (...) {
      Inside_Chunk = was_inside;
      throw;
    }
    Inside_Chunk = was_inside;
    return;
  }
  // The pool is free again when a stop ends the program.
  if (const std::exception_ptr first = Run_On_Pool(n_chunks, order, threads, body)) Pass_On(first);
}

}  // namespace

void For_Chunks(int32_t n_chunks, const std::function<void(int32_t chunk)>& body) {
  Run_Loop(n_chunks, nullptr, body);
}

void For_Chunks_In_Order(const std::vector<int32_t>& order, const std::function<void(int32_t chunk)>& body) {
  Run_Loop(static_cast<int32_t>(order.size()), order.data(), body);
}

std::vector<int32_t> Costliest_First(const std::vector<int64_t>& cost) {
  std::vector<int32_t> order(cost.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = static_cast<int32_t>(c);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return cost[static_cast<std::size_t>(a)] > cost[static_cast<std::size_t>(b)];
  });
  return order;
}

}  // namespace vdl::threads
