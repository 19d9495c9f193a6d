#include "vdl/threads/pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdl::threads {

namespace {

std::atomic<int32_t> Requested{0};  // Set_Thread_Count's count, 0 for the default

// One loop handed to the pool: its body, the next chunk to take and the
// chunks still running.
struct Job {
  const std::function<void(int32_t)>* body = nullptr;
  int32_t n_chunks = 0;
  int32_t helpers = 0;  // workers that may join the caller
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> left{0};
  std::vector<std::exception_ptr> errors;  // chunk c at [c]
};

struct Pool {
  std::mutex lock;
  std::condition_variable wake, done;
  std::vector<std::thread> workers;
  Job* job = nullptr;
  uint64_t generation = 0;  // one more for every loop handed out
  int32_t busy = 0;         // workers inside the current loop
  int32_t joined = 0;       // workers that took part in it
  bool stop = false;

  ~Pool() {
    {
      std::lock_guard<std::mutex> g(lock);
      stop = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
  }
};

Pool& The_Pool() {
  static Pool pool;
  return pool;
}

thread_local bool Inside_Chunk = false;

// Takes chunks of the job until none is left.
void Run_Chunks(Job& job) {
  const bool was_inside = Inside_Chunk;
  Inside_Chunk = true;
  for (int32_t c = job.next.fetch_add(1); c < job.n_chunks; c = job.next.fetch_add(1)) {
    try {
      (*job.body)(c);
    } catch (...) {
      job.errors[static_cast<std::size_t>(c)] = std::current_exception();
    }
    job.left.fetch_sub(1);
  }
  Inside_Chunk = was_inside;
}

void Worker(Pool& pool) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> g(pool.lock);
  for (;;) {
    pool.wake.wait(g, [&] { return pool.stop || (pool.job != nullptr && pool.generation != seen); });
    if (pool.stop) return;
    seen = pool.generation;
    Job* job = pool.job;
    // A pool grown for a larger count lends no more threads than asked.
    if (pool.joined >= job->helpers) continue;
    ++pool.joined;
    ++pool.busy;
    g.unlock();
    Run_Chunks(*job);
    g.lock();
    if (--pool.busy == 0) pool.done.notify_all();
  }
}

}  // namespace

int32_t Default_Thread_Count() {
  if (const char* v = std::getenv("QUANDREL_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && n >= 1 && n <= 4096) return static_cast<int32_t>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores >= 1 ? static_cast<int32_t>(cores) : 1;
}

int32_t Thread_Count() {
  const int32_t n = Requested.load();
  return n >= 1 ? n : Default_Thread_Count();
}

void Set_Thread_Count(int32_t n) { Requested = n >= 1 ? n : 0; }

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

void For_Chunks(int32_t n_chunks, const std::function<void(int32_t chunk)>& body) {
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
  Pool& pool = The_Pool();
  // One loop at a time: a second caller thread waits for the pool.
  static std::mutex one_loop;
  std::lock_guard<std::mutex> serial(one_loop);
  Job job;
  job.body = &body;
  job.n_chunks = n_chunks;
  job.helpers = threads - 1;
  job.left = n_chunks;
  job.errors.assign(static_cast<std::size_t>(n_chunks), nullptr);
  {
    std::lock_guard<std::mutex> g(pool.lock);
    while (static_cast<int32_t>(pool.workers.size()) < threads - 1)
      pool.workers.emplace_back(Worker, std::ref(pool));
    pool.job = &job;
    pool.joined = 0;
    ++pool.generation;
  }
  pool.wake.notify_all();
  Run_Chunks(job);
  {
    std::unique_lock<std::mutex> g(pool.lock);
    // Every chunk ended and no worker still holds the job.
    pool.done.wait(g, [&] { return job.left.load() == 0 && pool.busy == 0; });
    pool.job = nullptr;
  }
  for (const std::exception_ptr& e : job.errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace vdl::threads
