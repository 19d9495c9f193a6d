#pragma once
// Runs a step (in-process writes, or programs it starts, which inherit the
// limit) where files may not grow past a number of bytes, SIGXFSZ ignored
// as on a full disk, which sends no signal; the limit and the signal are
// put back afterwards.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace fixture {

inline void Under_File_Size_Limit(rlim_t bytes, const std::function<void()>& step) {
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = bytes;
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  step();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
}

}  // namespace fixture
