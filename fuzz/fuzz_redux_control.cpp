// Redux's control-file reader (the twin-law block included) on any file:
// it is refused through a stop with a message, or gives settings the run
// can use: an output code of the working folder, at most 24 twin domains,
// a layout code as read.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "redux/reduction/control.hpp"
#include "redux/reduction/state.hpp"
#include "redux/twin/twin.hpp"
#include "vdl/messages/recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rr = redux::reduction;
  vdl::messages::Start_Recording();
  fuzz::Input in{data, size};
  const std::vector<std::string> lines = in.Lines();
  rr::Control = rr::Reduction_Control{};
  rr::Control.control_file = "f.red";
  redux::twin::Law = redux::twin::Twin_Law{};
  try {
    rr::Read_Control_File(lines);
  } catch (const vdl::messages::Recorded_Stop& stop) {
    FUZZ_CHECK(stop.status != 0);
    FUZZ_CHECK(!vdl::messages::Recorded().screen.empty());
    return 0;
  }
  FUZZ_CHECK(lines.size() >= 3);
  FUZZ_CHECK(rr::Output_Code_Stays_Here(rr::Control.output_code));
  FUZZ_CHECK(redux::twin::Law.n_domains >= 0 && redux::twin::Law.n_domains <= redux::twin::Max_Domains);
  FUZZ_CHECK(rr::Control.spgr.size() <= 20 && rr::Control.title.size() <= 132);
  return 0;
}
