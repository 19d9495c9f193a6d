#pragma once
// The run of runfetch: the command line or the instruction file, and for
// each command line the runs read (expanding compressed ones), listed,
// grouped and written as pattern files, images or reciprocal-space grids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runfetch::extract {

// An instrument of the option -ins and the library's code of its runs.
struct Instrument_Entry {
  std::string_view name;  // upper case
  std::string_view code;
  bool powder;
};
// The instrument of the upper-cased name, or nullptr.
const Instrument_Entry* Find_Instrument(std::string_view upper_name);

// How the runs of one command line go into output files.
struct Grouping {
  std::vector<std::int32_t> group;  // per run read, 0 for none
  std::int32_t n_files = 0;
  bool unplaced = false;  // a run outside every temperature window (listed)
};
// The groups by the -add options, for runs of the given sample temperatures
// (numbers are the runs' own, for the log lines).
Grouping Group_Runs(const std::vector<float>& temperatures, const std::vector<std::int32_t>& numbers);

// The archiver's command words (the library's default when absent).
void Set_Decompress_Command(std::optional<std::string_view> command = std::nullopt);

// The whole program on its arguments (without the program name); it ends
// through the wait for Enter.
[[noreturn]] void Runfetch_Main(const std::vector<std::string>& args);

}  // namespace runfetch::extract
