// Resolution files read for the plotter's peak fits: any text is read or
// refused with a message, the tables' row counts within their room.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "plotter/peakfit/irf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::string path = "qs-fuzz-irf.irf";
  std::ofstream(path, std::ios::binary) << in.Rest();
  std::string message;
  if (plotter::peakfit::Read_Fit_IRF_File(path, message)) {
    FUZZ_CHECK(plotter::peakfit::Irf().n_six_value_rows >= 0 &&
               plotter::peakfit::Irf().n_six_value_rows <= 2);
    // The title is kept whole, as the file writes it.
    FUZZ_CHECK(plotter::peakfit::Irf().title.size() <= size);
  } else {
    FUZZ_CHECK(!message.empty());
  }
  ::unlink(path.c_str());
  return 0;
}
