#pragma once
// The run of redux: settings, reading, ordering, treatment, output, end.
#include <string>
#include <vector>

namespace redux::reduction {

// args: the command line after the program name. Returns the exit status
// (the stops end the program through the message sink).
int Redux_Main(const std::vector<std::string>& args);

}  // namespace redux::reduction
