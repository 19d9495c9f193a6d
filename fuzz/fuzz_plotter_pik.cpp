// Peak-fit input files of the plotter: any text is read or refused with a
// message; a read never leaves more peaks than the table holds nor more
// background points than the file may declare.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/pik.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::string path = "qs-fuzz-pik.pik";
  std::ofstream(path, std::ios::binary) << in.Rest();
  plotter::engine::State() = plotter::engine::Plot_State{};
  std::string message;
  if (plotter::peakfit::Read_Pik_File(path, message)) {
    const plotter::engine::Plot_State& s = plotter::engine::State();
    FUZZ_CHECK(s.fit.npeaks >= 0 && s.fit.npeaks <= plotter::engine::Max_Fit_Peaks);
    FUZZ_CHECK(s.background_points.size() <= static_cast<std::size_t>(plotter::peakfit::Max_Pik_Background));
    FUZZ_CHECK(s.peaks.size() == static_cast<std::size_t>(s.fit.npeaks));
  } else {
    FUZZ_CHECK(!message.empty());
  }
  ::unlink(path.c_str());
  return 0;
}
