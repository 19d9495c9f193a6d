// The Laue reflection file: the first byte picks the propagation vectors and
// the multiphase option, the rest is the file. Every parse either stops with
// a message naming the file and a line, or gives rows whose indices fit the
// packed identity, whose vector numbers are the phase's and whose d-spacing
// and wavelength can be divided by.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "qd/intensities/laue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  const int32_t nvk = pick % 3;
  const bool multiphase = (pick / 3) % 2 == 1;
  const std::vector<std::string> lines = in.Lines();
  std::vector<qd::intensities::Laue_Row> rows;
  const qd::intensities::Laue_Parse_Result r = qd::intensities::Parse_Laue_File(lines, nvk, multiphase,
                                                                                "fuzz.hkl", rows);
  if (!r.ok) {
    FUZZ_CHECK(r.message.find("fuzz.hkl, line ") != std::string::npos);
    return 0;
  }
  for (const auto& row : rows) {
    FUZZ_CHECK(row.h >= -128 && row.h <= 127 && row.k >= -128 && row.k <= 127 && row.l >= -128 &&
               row.l <= 127);
    FUZZ_CHECK(row.ivk >= 0 && row.ivk <= nvk);
    FUZZ_CHECK(row.d > 0.0f && row.lambda > 0.0f);
    FUZZ_CHECK(row.line >= 2 && static_cast<std::size_t>(row.line) <= lines.size());
  }
  return 0;
}
