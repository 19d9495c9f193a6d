// The option language of runfetch on any command line: a parse ends with
// status 0 or 1, and a command line taken has an instrument, one to five
// blocks of valid runs, a positive step, a data folder ending in "/" and a
// file code that names no folder.
#include <string>

#include "fuzz_input.hpp"
#include "runfetch/options/options.hpp"
#include "vdl/messages/sink.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  static const bool quiet = [] {
    vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
    return true;
  }();
  (void)quiet;
  namespace opt = runfetch::options;
  // Some lines start from a known data folder so that the rest is reached.
  const std::string line = (in.Byte() % 2 == 0 ? std::string("-dir /tmp ") : std::string()) + in.Rest();
  const std::int32_t status = opt::Parse_Command_Line(line);
  FUZZ_CHECK(status == 0 || status == 1 || status == opt::Value_Refused);
  if (status != 0) return 0;
  const opt::Extraction_Options& o = opt::Options;
  FUZZ_CHECK(!o.instrument.empty() && o.instrument.size() <= opt::Instrument_Length);
  FUZZ_CHECK(o.n_blocks >= 1 && o.n_blocks <= opt::Max_Blocks && o.step >= 1);
  for (std::int32_t k = 0; k < o.n_blocks; ++k)
    FUZZ_CHECK(o.first_run[static_cast<std::size_t>(k)] >= 1 &&
               o.first_run[static_cast<std::size_t>(k)] <= o.last_run[static_cast<std::size_t>(k)]);
  FUZZ_CHECK(!o.data_dir.empty() && o.data_dir.back() == '/');
  FUZZ_CHECK(o.file_code.find('/') == std::string::npos && o.file_code.find("..") == std::string::npos);
  return 0;
}
