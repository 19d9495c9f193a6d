// The map calculator's reflection-file reader on any text: it keeps at
// most its limit of reflections, each phase in [0, 360), and leaves a grid
// the transform takes or the run's error set.
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "fuzz_input.hpp"
#include "maps/calculator/calculator.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/symmetry/builder.hpp"

namespace calc = maps::calculator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  static const std::string path = "/tmp/qs-fuzz-fou-" + std::to_string(::getpid()) + ".fou";
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const std::string text = in.Rest();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  calc::Init_Run_Settings();
  auto& c = calc::Run.Control;
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup("P n m a", c.SpG);
  c.Has_Cell = c.Has_SpGr = c.Has_Four = 1;
  c.File_Mode = 1;
  c.Msf_Option = (mode & 1) != 0;
  if ((mode & 2) != 0) {
    c.Has_Form = 1;
    c.Form_Columns = {1, 2, 3, 4, 0, 5, 0, 6, 7};
  }
  if ((mode & 4) != 0) {
    c.Has_Grid = 1;
    c.Grid_Dims = {mode, 2 * mode, 3 * mode};
  }
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  FUZZ_CHECK(records::Open(calc::Refl_Unit, path, o) == records::Ok);
  calc::Read_Map_Input();
  FUZZ_CHECK(calc::Run.Reflections.size() <= static_cast<std::size_t>(calc::Max_Reflections));
  for (const auto& r : calc::Run.Reflections) FUZZ_CHECK(!(r.Phase < 0.0f) && !(r.Phase >= 360.0f));
  if (!calc::Run.Read_Error)
    for (const int32_t n : c.Grid_Dims)
      FUZZ_CHECK(n >= 8 && n <= calc::Max_Grid_Dimension && (n & (n - 1)) == 0);
  records::Close_All();
  return 0;
}
