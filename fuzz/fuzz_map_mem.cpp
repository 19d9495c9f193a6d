// The maximum-entropy density reader on any text: a file it takes gives a
// density of exactly its grid, one it refuses sets the run's error.
#include "fuzz_input.hpp"
#include "map_run.hpp"
#include "maps/calculator/calculator.hpp"
#include "platform/records/records.hpp"

namespace calc = maps::calculator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const std::string text = in.Rest();
  const std::string path = fuzz::Start_Map_Run(text, ".mem", mode % 2 == 0 ? "P n m a" : "P 1");
  auto& c = calc::Run.Control;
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
