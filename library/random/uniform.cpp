/*
 * Runs one process-wide generator behind one mutex. A seed pair is packed into 64 bits, mixed
 * twice and cut into four state words, which each draw advances under the lock. The clock seed
 * functions leave that state alone; they return a number that the caller still has to install.
 */
#include "vdl/random/uniform.hpp"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace vdl::random {
namespace {

struct Generator {
  std::array<uint32_t, 4> s{};
};

uint64_t Splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Install(Generator& g, int32_t seed1, int32_t seed2) {
  // The step through uint32_t stops sign extension: a seed2 of -678 would otherwise set all upper
  // 32 bits and wipe out seed1.
  uint64_t x = (static_cast<uint64_t>(static_cast<uint32_t>(seed1)) << 32) | static_cast<uint32_t>(seed2);
  const uint64_t a = Splitmix64(x), b = Splitmix64(x);
  g.s = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
         static_cast<uint32_t>(b >> 32)};
  if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) g.s[0] = 1;  // the one forbidden state
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Next(Generator& g) {
  auto& s = g.s;
  const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

Generator& State() {
  static Generator g = [] {
    Generator x;
    Install(x, 0, 0);
    return x;
  }();
  return g;
}

}  // namespace

float Random_Uniform() {
  std::lock_guard<std::mutex> hold(Lock());
  const uint32_t k = Next(State()) >> 9;  // 23 bits
  // k + 0.5 needs at most 24 significant bits, which a float holds, so the largest k cannot round
  // up to 1.
  return (static_cast<float>(k) + 0.5f) * 0x1p-23f;
}

void Set_Random_Seeds(int32_t seed1, int32_t seed2) {
  std::lock_guard<std::mutex> hold(Lock());
  Install(State(), seed1, seed2);
}

bool Fixed_Seed_Value(int64_t& value) {
  const char* text = std::getenv("QUANDREL_SEED");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  // "4x2" stops at the x and an overlong number sets errno; value is then left untouched.
  if (errno != 0 || *end != '\0') return false;
  value = v;
  return true;
}

int64_t Clock_Seed_Value() {
  int64_t fixed = 0;
  if (Fixed_Seed_Value(fixed)) return fixed;
  return static_cast<int64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace vdl::random
