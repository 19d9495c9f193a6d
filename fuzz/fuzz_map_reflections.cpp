// The map calculator's reflection-file reader on any text: it keeps at
// most its limit of reflections, each phase in [0, 360), and leaves a grid
// the transform takes over at least one reflection or the run's error set.
#include <cmath>
#include "fuzz_input.hpp"
#include "map_run.hpp"
#include "maps/calculator/calculator.hpp"
#include "platform/records/records.hpp"

namespace calc = maps::calculator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const std::string text = in.Rest();
  const std::string path = fuzz::Start_Map_Run(text, ".fou", "P n m a");
  auto& c = calc::Run.Control;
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
  // A file of no reflection is refused: it has no map.
  if (!calc::Run.Read_Error) FUZZ_CHECK(!calc::Run.Reflections.empty());
  if (!calc::Run.Read_Error)
    for (const int32_t n : c.Grid_Dims)
      FUZZ_CHECK(n >= 8 && n <= calc::Max_Grid_Dimension && (n & (n - 1)) == 0);
  records::Close_All();
  return 0;
}
