// The profile-intensity file: two bytes pick Num_Ref and MaxREFLX, the rest
// is the file. Every parse either stops with a message naming the file and
// a line, or gives records whose profiles hold their n values, the ones
// read with their ends and the ones after the stop as made.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "qd/spr_file/spr_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const int32_t num_ref = in.Byte() * 4;
  const int32_t max_reflx = in.Byte() * 100;
  const std::vector<std::string> lines = in.Lines();
  qd::spr_file::Spr_Data d;
  std::string message;
  if (!qd::spr_file::Parse_Spr_Lines(lines, "fuzz.spr", num_ref, max_reflx, d, message)) {
    FUZZ_CHECK(message.find("fuzz.spr, line ") == 0);
    FUZZ_CHECK(d.records.empty());
    return 0;
  }
  FUZZ_CHECK(d.count >= 0 && static_cast<std::size_t>(d.count) <= d.records.size());
  FUZZ_CHECK(d.records.size() <= lines.size());
  // The records read (the kept ones and the one that stopped the reading)
  // have their ends; the ones after them are as made.
  for (std::size_t k = 0; k < d.records.size(); ++k) {
    const auto& r = d.records[k];
    FUZZ_CHECK(r.profile.size() == static_cast<std::size_t>(r.n > 0 ? r.n : 0));
    if (k <= static_cast<std::size_t>(d.count))
      FUZZ_CHECK(r.j1 >= 1 && r.j2 >= 1);
    else
      FUZZ_CHECK(r.n == 0 && r.j1 == 0 && r.V1 == 0.0f);
  }
  if (d.records.empty()) FUZZ_CHECK(d.mean_v2 == 0.0f);
  return 0;
}
