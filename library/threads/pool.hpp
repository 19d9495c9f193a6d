#pragma once
// A pool of worker threads for loops whose work splits into chunks fixed in
// advance. The chunks are handed out to the threads in any order, but each
// chunk writes only its own results, which the caller combines in chunk
// order: a loop gives the same bits on one thread and on many.
//
// The count of threads is that of Set_Thread_Count, else the environment
// variable QUANDREL_THREADS, else every core the process may run on. A loop started
// from inside a chunk runs its chunks one after the other on the thread in
// hand.
#include <cstdint>
#include <functional>
#include <vector>

namespace vdl::threads {

// The threads a loop runs on (at least 1).
int32_t Thread_Count();
// Sets the count; a count below 1 goes back to the default (the
// environment variable, else every core).
void Set_Thread_Count(int32_t n);
// The count of QUANDREL_THREADS when it holds a whole number of at least 1,
// else the cores the process may run on (at least 1).
int32_t Default_Thread_Count();

// Runs body(c) for c = 0..n_chunks-1 on the pool and returns when every
// chunk is done. An exception thrown by a chunk is passed on to the caller
// once all chunks have ended (the first one, by chunk order). A stop
// (Defer_Stop) leaves out the chunks after its own not yet begun.
void For_Chunks(int32_t n_chunks, const std::function<void(int32_t chunk)>& body);

// For_Chunks over chunks 0..order.size()-1 handed out to the threads in the
// order given (a permutation of them), for a loop whose chunks cost very
// unequal times: with the costliest first none of them is left for the end
// while the other threads wait. One thread runs them in chunk order.
void For_Chunks_In_Order(const std::vector<int32_t>& order, const std::function<void(int32_t chunk)>& body);
// The chunks by cost, the costliest first (chunk order among equal costs).
std::vector<int32_t> Costliest_First(const std::vector<int64_t>& cost);

// Runs steps 0..n_steps-1 in order, each one's chunks body(step, c) for
// c = 0..n_chunks-1 on the pool, for loops whose steps are too short to be
// handed out one by one (each step of an elimination over the rows): the
// threads stay in the loop from step to step. The last chunk of a step to
// end calls step_end(step), on the thread in hand, before any chunk of the
// next step starts; a step_end that returns false ends the loop after its
// step. An exception thrown by a chunk or a step_end ends the loop after
// its step, and the first one by step and chunk order (a step_end after
// its step's chunks) is passed on to the caller once every thread has left
// the loop; a stop (Defer_Stop) among them is run by the caller instead.
void For_Steps(int32_t n_steps, int32_t n_chunks,
               const std::function<void(int32_t step, int32_t chunk)>& body,
               const std::function<bool(int32_t step)>& step_end);

// The end of the program asked for by a chunk of a loop that runs on
// several threads. The program cannot end on a worker thread while the
// others still run the loop, so the chunk throws it: the loop leaves out
// the chunks after it not yet begun, and once every thread has left the
// loop its caller runs the stop of the first stopped chunk by chunk order
// (the one a single thread would have met). A loop run on one thread, or
// a caller inside no loop, never sees it: the stop runs where it is asked.
struct Loop_Stop {
  std::function<void()> stop;
};

// True on a thread running a chunk of a loop spread over several threads
// (also inside a loop started from that chunk).
bool In_Shared_Loop();

// Inside a loop spread over several threads, throws the stop to the loop's
// caller (Loop_Stop); elsewhere returns at once and the caller goes on to
// stop where it is. The routines that end the program call it first, with
// a stop that does all they would have done (their messages included), so
// that the messages of a stop are written once, by the caller's thread.
void Defer_Stop(const std::function<void()>& stop);

// Wakes the pool's sleeping threads to watch for loops a short while: a
// caller about to start loops after a long stretch of work of its own
// (a refinement cycle after its set-up) calls it first, so that the
// threads are awake when the first loop comes.
void Expect_Loops();

// Chunk c of n items cut into pieces of at most size items: [first, last).
struct Chunk_Range {
  int32_t first = 0, last = 0;
};
int32_t Chunk_Count(int32_t n, int32_t size);
Chunk_Range Chunk_Of(int32_t c, int32_t n, int32_t size);

// The columns 1..n of an upper triangle (column l holds l elements) cut
// into chunks of about area elements, at least one column each: chunk c is
// columns [starts[c], starts[c + 1]), starts ending with n + 1.
std::vector<int32_t> Triangle_Column_Starts(int32_t n, int64_t area);

}  // namespace vdl::threads
