#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vdl/threads/pool.hpp"

namespace {

using namespace vdl::threads;

// Restores the default count after each test.
class Pool : public testing::Test {
 protected:
  void TearDown() override {
    Set_Thread_Count(0);
    unsetenv("QUANDREL_THREADS");
  }
};

// A float sum over fixed chunks whose partial sums are added in chunk
// order: the same bits whatever the count of threads.
float Chunked_Sum(const std::vector<float>& v, int32_t threads) {
  Set_Thread_Count(threads);
  const int32_t n = static_cast<int32_t>(v.size()), size = 97;
  std::vector<float> part(static_cast<std::size_t>(Chunk_Count(n, size)), 0.0f);
  std::vector<int32_t> runs(part.size(), 0);
  For_Chunks(static_cast<int32_t>(part.size()), [&](int32_t c) {
    const Chunk_Range r = Chunk_Of(c, n, size);
    float s = 0.0f;
    for (int32_t i = r.first; i < r.last; ++i) s += v[static_cast<std::size_t>(i)];
    part[static_cast<std::size_t>(c)] = s;
    ++runs[static_cast<std::size_t>(c)];
  });
  for (int32_t r : runs) EXPECT_EQ(r, 1);
  float total = 0.0f;
  for (float s : part) total += s;
  return total;
}

TEST_F(Pool, ChunksRunOnceAndCombineToTheSameBitsOnAnyCount) {
  std::vector<float> v(10000);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = 1.0f / static_cast<float>(i + 1) * ((i % 3) ? 1.0f : -0.7f);
  const float one = Chunked_Sum(v, 1);
  for (int32_t t : {2, 7, 16}) EXPECT_EQ(Chunked_Sum(v, t), one) << t << " threads";
  // A pool grown to 16 threads serves a smaller count again.
  EXPECT_EQ(Chunked_Sum(v, 3), one);
}

TEST_F(Pool, ChunkRangesCoverTheItemsOnce) {
  EXPECT_EQ(Chunk_Count(0, 10), 0);
  EXPECT_EQ(Chunk_Count(10, 10), 1);
  EXPECT_EQ(Chunk_Count(11, 10), 2);
  const Chunk_Range last = Chunk_Of(1, 11, 10);
  EXPECT_EQ(last.first, 10);
  EXPECT_EQ(last.last, 11);
}

TEST_F(Pool, TriangleColumnsCutByArea) {
  // Columns 1-3 hold 6 elements; 4, 5 and 6 each reach 4 alone, the last
  // one closing the last chunk.
  EXPECT_EQ(Triangle_Column_Starts(6, 4), (std::vector<int32_t>{1, 4, 5, 6, 7}));
  EXPECT_EQ(Triangle_Column_Starts(6, 1000), (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(Triangle_Column_Starts(0, 10), (std::vector<int32_t>{1, 1}));
}

TEST_F(Pool, NestedLoopsAndExceptions) {
  Set_Thread_Count(4);
  std::vector<int32_t> inner(8 * 8, 0);
  For_Chunks(8, [&](int32_t c) {
    For_Chunks(8, [&](int32_t d) { inner[static_cast<std::size_t>(8 * c + d)] += 1; });
  });
  EXPECT_EQ(std::accumulate(inner.begin(), inner.end(), 0), 64);
  // The first failing chunk by chunk order is passed on, after all ended.
  std::vector<int32_t> ran(20, 0);
  try {
    For_Chunks(20, [&](int32_t c) {
      ran[static_cast<std::size_t>(c)] = 1;
      if (c == 5 || c == 13) throw std::runtime_error(std::to_string(c));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "5");
  }
  EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), 20);
}

// Chunks handed out in a given order still run once each, and the
// exception passed on is still the first by chunk order, not by the order
// handed out; the costliest go first, equal costs in chunk order.
TEST_F(Pool, ChunksInAGivenOrder) {
  EXPECT_EQ(Costliest_First({3, 9, 1, 9, 0}), (std::vector<int32_t>{1, 3, 0, 2, 4}));
  EXPECT_TRUE(Costliest_First({}).empty());
  std::vector<int64_t> cost(40);
  for (std::size_t c = 0; c < cost.size(); ++c) cost[c] = static_cast<int64_t>(c % 7);
  const std::vector<int32_t> order = Costliest_First(cost);
  for (int32_t threads : {1, 4}) {
    Set_Thread_Count(threads);
    std::vector<int32_t> ran(cost.size(), 0);
    try {
      For_Chunks_In_Order(order, [&](int32_t c) {
        ++ran[static_cast<std::size_t>(c)];
        if (c == 6 || c == 30) throw std::runtime_error(std::to_string(c));
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "6") << threads << " threads";
    }
    // One thread stops at the first exception; the pool runs every chunk.
    EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), threads == 1 ? 7 : 40) << threads << " threads";
    for (int32_t r : ran) EXPECT_LE(r, 1);
  }
}

// Steps run in order: every chunk of a step runs once and sees what the
// step_end before it wrote, each step_end sees its step's chunks, a false
// step_end or an exception ends the loop after its step; inside a chunk
// the steps run on the thread in hand.
TEST_F(Pool, StepsRunInOrderAndEndWhereAStepEndOrAnExceptionSays) {
  constexpr int32_t Steps = 300, Chunks = 7;
  struct Run {
    std::vector<int32_t> ran = std::vector<int32_t>(Steps * Chunks, 0);
    int32_t token = 0, ends = 0;
    bool in_order = true;
  };
  const auto run = [&](Run& r, int32_t stop_after, int32_t throw_at) {
    For_Steps(
        Steps, Chunks,
        [&](int32_t s, int32_t c) {
          if (r.token != s) r.in_order = false;
          ++r.ran[static_cast<std::size_t>(s * Chunks + c)];
          if (s == throw_at && c == 3) throw std::runtime_error(std::to_string(s));
        },
        [&](int32_t s) {
          for (int32_t c = 0; c < Chunks; ++c)
            if (r.ran[static_cast<std::size_t>(s * Chunks + c)] != 1) r.in_order = false;
          ++r.ends;
          r.token = s + 1;
          return s != stop_after;
        });
  };
  const auto ran_steps = [&](const Run& r) {
    int32_t last = -1;
    for (int32_t s = 0; s < Steps; ++s)
      for (int32_t c = 0; c < Chunks; ++c)
        if (r.ran[static_cast<std::size_t>(s * Chunks + c)] != 0) last = s;
    return last + 1;
  };
  for (const int32_t threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    Set_Thread_Count(threads);
    Run whole;
    run(whole, -1, -1);
    EXPECT_TRUE(whole.in_order);
    EXPECT_EQ(whole.ends, Steps);
    EXPECT_EQ(std::accumulate(whole.ran.begin(), whole.ran.end(), 0), Steps * Chunks);
    Run cut;
    run(cut, 120, -1);
    EXPECT_TRUE(cut.in_order);
    EXPECT_EQ(cut.ends, 121);
    EXPECT_EQ(ran_steps(cut), 121);
    Run failed;
    try {
      run(failed, -1, 40);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "40");
    }
    EXPECT_EQ(failed.ends, 40);
    EXPECT_EQ(ran_steps(failed), 41);
    std::vector<Run> nested(4);
    For_Chunks(4, [&](int32_t c) { run(nested[static_cast<std::size_t>(c)], -1, -1); });
    for (const Run& r : nested) EXPECT_TRUE(r.in_order && r.ends == Steps);
  }
}

// Loops handed out back to back, after the workers went to sleep, beside
// wake-ups from another thread and loops of a second caller: every chunk
// runs once, its writes are seen by the caller, and no hand-off is lost
// (a lost one hangs the test).
TEST_F(Pool, LoopsHandedOutCloseAndAfterSleepsRunEveryChunkOnce) {
  Set_Thread_Count(6);
  std::atomic<bool> done{false};
  std::thread waker([&] {
    while (!done) {
      Expect_Loops();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  std::thread second([&] {
    std::vector<int32_t> hits(5, 0);
    for (int32_t k = 0; k < 300; ++k) For_Chunks(5, [&](int32_t c) { ++hits[static_cast<std::size_t>(c)]; });
    for (int32_t h : hits) EXPECT_EQ(h, 300);
  });
  for (int32_t k = 0; k < 2000; ++k) {
    // Every 100th loop after the watch is over, so the workers sleep.
    if (k % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int32_t n = 1 + k % 13;
    std::vector<int32_t> hits(static_cast<std::size_t>(n), 0);
    For_Chunks(n, [&](int32_t c) { hits[static_cast<std::size_t>(c)] += c + 1; });
    for (int32_t c = 0; c < n; ++c) ASSERT_EQ(hits[static_cast<std::size_t>(c)], c + 1) << "loop " << k;
  }
  done = true;
  waker.join();
  second.join();
  Set_Thread_Count(1);
  Expect_Loops();  // one thread: nothing to wake
}

// A stop asked for inside a loop (Defer_Stop) runs once, on the thread
// that started the outermost loop, after every thread has left it: the
// stop of the first stopping chunk by chunk order (by step, then chunk, a
// step_end after its step's chunks), as on one thread. The chunks after it
// not yet begun are left out; on one thread the stop runs where it is
// asked. Stops come from every chunk past a point, from a loop inside a
// chunk, and from the steps and step_ends of a stepped loop.
TEST_F(Pool, AStopInsideALoopRunsOnceOnTheCallerAsTheFirstByChunkOrder) {
  struct Ended {
    int32_t at;
  };
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int32_t> stops{0};
  std::atomic<bool> elsewhere{false};
  // The stop a chunk asks for: where it was asked, thrown on the thread
  // that runs it.
  const auto stop_at = [&](int32_t at) {
    Defer_Stop([&, at] {
      ++stops;
      if (std::this_thread::get_id() != caller || In_Shared_Loop()) elsewhere = true;
      throw Ended{at};
    });
    // Only on one thread does the stop run here, where it was asked.
    ++stops;
    throw Ended{at};
  };
  const auto ended_at = [&](const std::function<void()>& loop) {
    stops = 0;
    try {
      loop();
    } catch (const Ended& e) {
      EXPECT_EQ(stops.load(), 1);
      return e.at;
    }
    ADD_FAILURE() << "no stop";
    return -1;
  };
  for (const int32_t threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    Set_Thread_Count(threads);
    for (int32_t round = 0; round < 20; ++round) {
      std::vector<std::atomic<int32_t>> ran(200);
      EXPECT_EQ(ended_at([&] {
                  For_Chunks(200, [&](int32_t c) {
                    ++ran[static_cast<std::size_t>(c)];
                    if (c >= 37) stop_at(c);
                  });
                }),
                37);
      for (int32_t c = 0; c < 37; ++c) EXPECT_EQ(ran[static_cast<std::size_t>(c)].load(), 1);
      int32_t after = 0;
      for (int32_t c = 38; c < 200; ++c) after += ran[static_cast<std::size_t>(c)].load();
      EXPECT_LT(after, 162);  // the chunks not yet begun are left out
      EXPECT_EQ(ended_at([&] {
                  For_Chunks(6, [&](int32_t c) {
                    For_Chunks(10, [&](int32_t d) {
                      if (c >= 2 && d == 7 - c) stop_at(10 * c + d);
                    });
                  });
                }),
                25);
      // Steps whose chunks stop in step 12, their step_ends from step 6 on
      // or never.
      const auto stepped = [&](bool step_ends_stop) {
        For_Steps(
            50, 9,
            [&](int32_t s, int32_t c) {
              if (s == 12 && c % 4 == 3) stop_at(100 * s + c);
            },
            [&](int32_t s) {
              if (step_ends_stop && s >= 6) stop_at(100 * s + 99);
              return true;
            });
      };
      EXPECT_EQ(ended_at([&] { stepped(true); }), 699);
      EXPECT_EQ(ended_at([&] { stepped(false); }), 1203);
    }
  }
  EXPECT_FALSE(elsewhere.load());
  EXPECT_FALSE(In_Shared_Loop());
}

TEST_F(Pool, CountFromTheEnvironment) {
  setenv("QUANDREL_THREADS", "3", 1);
  EXPECT_EQ(Thread_Count(), 3);
  Set_Thread_Count(5);
  EXPECT_EQ(Thread_Count(), 5);
  Set_Thread_Count(0);
  for (const char* bad : {"0", "-2", "x", "3x", ""}) {
    setenv("QUANDREL_THREADS", bad, 1);
    EXPECT_GE(Thread_Count(), 1) << bad;
    EXPECT_EQ(Thread_Count(), Default_Thread_Count()) << bad;
  }
  unsetenv("QUANDREL_THREADS");
  EXPECT_GE(Thread_Count(), 1);
  // By default, the cores the process may run on: one when it is held to one.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  EXPECT_EQ(Default_Thread_Count(), CPU_COUNT(&allowed));
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(Default_Thread_Count(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
}

}  // namespace
