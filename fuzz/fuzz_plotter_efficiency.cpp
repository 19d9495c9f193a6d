// Efficiency files of the plotter: any text gives a table of every point's
// shift and an efficiency of at least 1e-4, or a refusal naming the file
// and a line among the records read.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "plotter/operations/combine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::size_t n = 1 + in.Below(2000);
  const std::vector<std::string> lines = in.Lines();
  plotter::operations::Efficiency_Table table;
  std::string message = "unset";
  const std::string prefix = " => fuzz.eff, line ";
  if (plotter::operations::Read_Efficiency_File(lines, "fuzz.eff", n, table, message)) {
    FUZZ_CHECK(message.empty());
    FUZZ_CHECK(table.shift.size() == n && table.eff.size() == n);
    for (const float e : table.eff) FUZZ_CHECK(e >= 1.0e-4f);
  } else {
    FUZZ_CHECK(message.compare(0, prefix.size(), prefix) == 0);
    const std::size_t line = std::stoul(message.substr(prefix.size()));
    FUZZ_CHECK(line >= 1 && line <= n);
  }
  return 0;
}
