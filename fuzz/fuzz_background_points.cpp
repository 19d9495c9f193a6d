// Background files: the first byte picks the mode ("INT", "POL" or another
// word, in either case), the next ones the pattern's grid, the rest is the
// file. Every read ends with the error state or a background of exactly
// n_points values; a refused read leaves the background as it was.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "vdl/patterns/background_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  static const char* const modes[] = {"INT", "int", "POL", "pol", "XYZ"};
  const char* mode = modes[in.Byte() % 5];
  const std::int32_t n = 1 + static_cast<std::int32_t>(in.Below(400));
  const float x0 = static_cast<float>(in.Below(200)) - 50.0f;
  const float step = static_cast<float>(1 + in.Below(100)) / 20.0f;
  const bool const_step = in.Byte() & 1;
  const std::string path = "qs-fuzz-bgr.dat";
  std::ofstream(path, std::ios::binary) << in.Rest();

  vdl::patterns::Diffraction_Pattern p;
  vdl::patterns::Allocate_Diffraction_Pattern(p, n);
  for (std::int32_t i = 0; i < n; ++i) p.x[static_cast<std::size_t>(i)] = x0 + static_cast<float>(i) * step;
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.step = step;
  p.const_step = const_step;
  for (float& b : p.background) b = -1.0f;
  vdl::patterns::Read_Background_Points(path, mode, p);
  FUZZ_CHECK(p.background.size() == static_cast<std::size_t>(n));
  if (vdl::patterns::Err_Pattern) {
    for (float b : p.background) FUZZ_CHECK(b == -1.0f);
  }
  ::unlink(path.c_str());
  return 0;
}
