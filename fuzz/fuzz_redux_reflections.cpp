// Redux's reflection reader on any file in a layout and settings the
// input chooses: it is refused through a stop with a message, or gives at
// most 400000 reflections with finite indices and keys and a positive
// finite intensity and sigma each, ordered by their key.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "redux/reduction/input.hpp"
#include "redux/reduction/state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/numerics/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rr = redux::reduction;
  static const std::string dir = [] {
    const auto d = std::filesystem::path("qs_fuzz_redux");
    std::filesystem::create_directories(d);
    return d.string();
  }();
  vdl::messages::Start_Recording();
  fuzz::Input in{data, size};
  rr::Control = rr::Reduction_Control{};
  rr::Reduction_Control& c = rr::Control;
  c.reflection_file = "r.hkl";
  c.hkl_t = static_cast<std::int32_t>(in.Below(11));
  const std::uint8_t flags = in.Byte();
  c.cell_given = (flags & 1) != 0;
  vdl::cell::Set_Crystal_Cell({5.1f, 6.2f, 7.3f}, {90.0f, 101.5f, 90.0f}, c.cell);
  c.wave_given = (flags & 2) != 0;
  c.wave = 0.84f;
  c.kvec_given = (flags & 4) != 0;
  c.kvec = {0.0f, 0.0f, 0.5f};
  c.trans_given = (flags & 8) != 0;
  c.trans = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  vdl::numerics::Set_Numerics_Tolerance(0.01f);
  const std::vector<std::string> lines = in.Lines();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  FUZZ_CHECK(records::Open(3, dir + "/f.int", o) == records::Ok);
  std::string last;
  try {
    rr::Read_Reflections(lines, last);
  } catch (const vdl::messages::Recorded_Stop& stop) {
    FUZZ_CHECK(stop.status != 0);
    return 0;
  }
  (void)records::Close(3);
  FUZZ_CHECK(rr::Table.size() <= rr::Max_Reflections && rr::Table.size() <= lines.size());
  rr::Order_By_Key();
  for (std::size_t i = 0; i < rr::Table.size(); ++i) {
    const rr::Measured_Reflection& r = rr::Table[i];
    FUZZ_CHECK(std::isfinite(r.key) && std::isfinite(r.h[0]) && std::isfinite(r.h[1]) &&
               std::isfinite(r.h[2]));
    FUZZ_CHECK(r.intensity > 0.0f && r.sigma > 0.0f && std::isfinite(r.intensity) && std::isfinite(r.sigma));
    FUZZ_CHECK(i == 0 || rr::Table[i - 1].key <= r.key);
  }
  return 0;
}
