// The instrument layouts of the run's profile data: the free format, the
// two-axis, deviation, monitor and synchrotron layouts, X, Y, sigma, the
// variable-time data and the multi-bank files.
#include "profile_data_driver.hpp"

namespace {

constexpr Layout Layouts[] = {
    {0, ".dat"}, {1, ".dat"}, {2, ".dat"}, {3, ".dat"},  {4, ".dat"},  {-4, ".dat"}, {5, ".dat"},
    {6, ".dat"}, {7, ".dat"}, {8, ".dat"}, {10, ".dat"}, {11, ".dat"}, {14, ".dat"}, {-14, ".dat"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Read_One(Layouts, data, size);
}
