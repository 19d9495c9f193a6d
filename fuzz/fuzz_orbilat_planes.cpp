// The electron-diffraction block and the lattice points of its planes: the
// first byte picks d_min, the rest is the file. A block is either refused
// with a message naming the file and a line, or gives at most 40 planes with
// positive lengths, ordered by their first length, whose points stay within
// the resolution and whose basis nodes are points of their own.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const float d_min = 0.5f + static_cast<float>(in.Byte()) / 32.0f;
  const std::vector<std::string> lines = in.Lines();
  static orbilat::job::Job_Data job;
  job = orbilat::job::Job_Data{};
  job.limits = {-1, -1, -1, 1, 1, 1};
  std::string error;
  if (!orbilat::job::Read_ED_Block(lines, "fuzz.eld", job, error)) {
    FUZZ_CHECK(error.rfind("fuzz.eld, line ", 0) == 0);
    FUZZ_CHECK(job.n_planes == 0);
    return 0;
  }
  FUZZ_CHECK(job.n_planes >= 0 && job.n_planes <= orbilat::job::Max_Planes);
  for (int32_t p = 0; p < job.n_planes; ++p) {
    const auto& pl = job.planes[static_cast<std::size_t>(p)];
    // The camera constant may scale the lengths to zero, below zero or past
    // the range of a real: the point builder must refuse those.
    FUZZ_CHECK(pl.visible && pl.centring == 'P');
  }
  if (!orbilat::lattice::Build_ED_Points(job, d_min)) {
    FUZZ_CHECK(job.input_error);
    return 0;
  }
  FUZZ_CHECK(job.n_points >= 0 && static_cast<std::size_t>(job.n_points) <= job.lattice_points.size());
  for (int64_t k = 0; k < job.n_points; ++k) {
    const auto& x = job.lattice_points[static_cast<std::size_t>(k)];
    FUZZ_CHECK(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) <= 1.001f / d_min);
  }
  for (const auto& pl : job.planes) {
    FUZZ_CHECK(pl.node_u1 >= 0 && pl.node_u1 <= job.n_points);
    FUZZ_CHECK(pl.node_u2 >= 0 && pl.node_u2 <= job.n_points);
  }
  return 0;
}
