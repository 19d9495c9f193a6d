// The reflection records of a merge: the first byte picks the space group
// and the Friedel switch, the rest is the file. Every parse either stops
// with a message naming the file and a line, or gives the records before the
// first blank line, whose merge puts each record in exactly one group,
// represented by its first member in the order by sin(theta)/lambda.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "qd/intensities/merge.hpp"
#include "vdl/symmetry/builder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  static const char* symbols[] = {"P 1", "P 1 21/c 1", "P 21 21 21", "F m -3 m", "P 63 m c"};
  static std::vector<vdl::symmetry::Space_Group> groups = [] {
    std::vector<vdl::symmetry::Space_Group> g(5);
    for (std::size_t i = 0; i < g.size(); ++i) vdl::symmetry::Set_SpaceGroup(symbols[i], g[i]);
    return g;
  }();
  const vdl::symmetry::Space_Group& group = groups[(pick & 0x7f) % groups.size()];
  const bool friedel = (pick & 0x80) != 0;
  const std::vector<std::string> lines = in.Lines();
  std::vector<qd::intensities::Merge_Record> recs;
  std::string message;
  if (!qd::intensities::Parse_Merge_Records(lines, "fuzz.fou", recs, message)) {
    FUZZ_CHECK(message.find("fuzz.fou, line ") != std::string::npos);
    return 0;
  }
  // The records run to the first blank line, which ends them.
  std::size_t first_blank = 0;
  while (first_blank < lines.size() && lines[first_blank].find_first_not_of(" \t") != std::string::npos)
    ++first_blank;
  FUZZ_CHECK(recs.size() == first_blank);
  std::vector<qd::intensities::Merge_Group> out;
  qd::intensities::Merge_Stats st;
  std::vector<std::string> listing;
  qd::intensities::Merge_Records(recs, group, friedel, out, st, listing);
  const int32_t n = static_cast<int32_t>(recs.size());
  FUZZ_CHECK(st.n == n && st.groups == static_cast<int32_t>(out.size()));
  int32_t members = 0, last_ini = 0;
  for (const auto& g : out) {
    FUZZ_CHECK(g.ini > last_ini && g.ini <= g.fin && g.fin <= n && g.neqv >= 1 &&
               g.neqv <= g.fin - g.ini + 1);
    last_ini = g.ini;
    members += g.neqv;
  }
  FUZZ_CHECK(members == n);
  FUZZ_CHECK(st.equivalents <= n);
  return 0;
}
