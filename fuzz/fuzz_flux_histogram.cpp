// The fixed incident-spectrum file: whatever the lines, the pairs read are
// as many wavelengths as fluxes and never more than the lines.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "qd/intensities/laue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::vector<std::string> lines = in.Lines();
  const qd::intensities::Flux_Histogram h = qd::intensities::Parse_Flux_Histogram(lines);
  FUZZ_CHECK(h.lambda.size() == h.flux.size());
  FUZZ_CHECK(h.lambda.size() <= lines.size());
  return 0;
}
