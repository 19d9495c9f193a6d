// The reader of a job's SIM_ANN block on any text, then the listing of what
// it read. A reading either fails with a message or leaves conditions that
// the annealers can run on: configurations from 1 to the most there are and
// fewer thermalisation cycles than cycles per temperature.
#include <string>

#include "fuzz_input.hpp"
#include "vdl/annealing/conditions.hpp"
#include "vdl/structure_io/file_lines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::string text = in.Rest();
  const vdl::structure_io::File_Lines lines = vdl::structure_io::Text_To_File_Lines(text);
  vdl::annealing::Annealing_Conditions c;
  vdl::annealing::Init_Err_Annealing();
  vdl::annealing::Read_Annealing_Conditions(lines, c);
  if (vdl::annealing::Err_Annealing) {
    FUZZ_CHECK(!vdl::annealing::Err_Annealing_Mess.empty());
    return 0;
  }
  FUZZ_CHECK(c.num_conf >= 1 && c.num_conf <= vdl::annealing::Max_Anneal_Configs);
  FUZZ_CHECK(c.num_therm < c.nm_cycl);
  FUZZ_CHECK(c.cost_name.size() <= vdl::annealing::Cost_Name_Length);
  return 0;
}
