// The magnetic-group block of a control-file phase, in its explicit form,
// on any lines: it ends with or without an error, and a group read without
// one holds (centring + anti-centring vectors) x centre code x reduced set
// operators in each of its four lists.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/magnetic/magnetic_pcr.hpp"

namespace mag = vdl::magnetic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t flags = in.Byte();
  std::vector<std::string> lines;
  std::string text = in.Rest(), line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  const auto n = static_cast<int32_t>(lines.size());
  mag::Magnetic_Space_Group_Type g;
  mag::Init_Err_Magnetic_Symmetry();
  // The first and last lines given may lie outside the block.
  const int32_t first = 1 + (flags & 1);
  const int32_t last = n + ((flags & 2) ? 2 : 0);
  mag::Read_Magnetic_Space_Group_PCR(lines, first, last, g, "pcr", (flags & 4) != 0);
  if (mag::Err_Magnetic_Symmetry) return 0;
  const auto m = static_cast<std::size_t>(g.Multip);
  FUZZ_CHECK(g.Sym_Ops.size() == m && g.Mag_Ops.size() == m && g.Sym_Op_Texts.size() == m &&
             g.Mag_Op_Texts.size() == m);
  if (m > 0) {
    FUZZ_CHECK(g.Multip == (g.Num_Centring + g.Num_Anti_Centring) * g.Centred * g.Num_Reduced_Ops);
    for (const auto& t : g.Mag_Op_Texts) FUZZ_CHECK(t.size() <= mag::Mag_Op_Text_Length);
  }
  return 0;
}
