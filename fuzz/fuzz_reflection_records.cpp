// The records of a phase's reflection file: the first byte picks the layout
// (Irf 1-3), the propagation vectors and the extra column, the rest is the
// file. Every record is either refused with a reason or gives indices that
// fit the packed identity, a vector number of the phase and a multiplicity
// of at least 1; a header line gives an ATZ only when it says "ATZ:".
#include <string>

#include "fuzz_input.hpp"
#include "qd/intensities/reflection_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  const int irf = 1 + pick % 3, nvk = (pick / 3) % 3;
  const bool extra = (pick / 9) % 2 == 1;
  bool first = true;
  for (const std::string& text : in.Lines()) {
    if (first) {
      float atz = -1.0f;
      if (qd::intensities::Header_ATZ(text, atz)) FUZZ_CHECK(text.find("ATZ:") != std::string::npos);
      first = false;
      continue;
    }
    qd::intensities::Reflection_Record r;
    const std::string wrong = qd::intensities::Parse_Reflection_Record(text, irf, nvk, extra, r);
    if (!wrong.empty()) continue;
    FUZZ_CHECK(r.h >= -128 && r.h <= 127 && r.k >= -128 && r.k <= 127 && r.l >= -128 && r.l <= 127);
    FUZZ_CHECK(r.ivk >= 0 && r.ivk <= nvk);
    FUZZ_CHECK(r.mult >= 1);
  }
  return 0;
}
