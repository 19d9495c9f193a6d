// The fixed incident-spectrum file: whatever the lines, the pairs read are
// as many wavelengths as fluxes, never more than the lines, in increasing
// order of wavelength, and a refusal names the file.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "qd/intensities/laue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::vector<std::string> lines = in.Lines();
  std::string refusal;
  const qd::intensities::Flux_Histogram h = qd::intensities::Parse_Flux_Histogram(lines, "flux.dat", refusal);
  FUZZ_CHECK(h.lambda.size() == h.flux.size());
  FUZZ_CHECK(h.lambda.size() <= lines.size());
  for (std::size_t i = 1; i < h.lambda.size(); ++i) FUZZ_CHECK(!(h.lambda[i] < h.lambda[i - 1]));
  FUZZ_CHECK(refusal.empty() || refusal.find("flux.dat, line ") != std::string::npos);
  return 0;
}
