// The maximum-entropy density reader on any text: a file it takes gives a
// density of exactly its grid, one it refuses sets the run's error.
#include <unistd.h>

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
  static const std::string path = "/tmp/qs-fuzz-mem-" + std::to_string(::getpid()) + ".mem";
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const std::string text = in.Rest();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  calc::Init_Run_Settings();
  auto& c = calc::Run.Control;
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup(mode % 2 == 0 ? "P n m a" : "P 1", c.SpG);
  c.MEM_Option = true;
  c.MEM_File = path;
  calc::Read_MEM_Density();
  if (!calc::Run.Read_Error) {
    const auto& g = calc::Run.Grid.Grid_Dims;
    FUZZ_CHECK(calc::Run.Rho.Values.size() == static_cast<std::size_t>(maps::map_files::Grid_Points(g)));
  } else {
    FUZZ_CHECK(!calc::Run.Has_Map);
  }
  calc::Release_Map_Arrays();
  records::Close_All();
  return 0;
}
