#pragma once
// The run state of the map drivers: the fuzzed text as a file, and the
// PbSO4 cell with the group given, the messages silenced.
#include <fstream>
#include <string>

#include "maps/calculator/calculator.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/symmetry/builder.hpp"

namespace fuzz {

// Writes text to the driver's file (named by the extension) and starts a
// run on the PbSO4 cell in the group; the file's path.
inline std::string Start_Map_Run(const std::string& text, const char* extension, const char* group) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  const std::string path = std::string("qs-fuzz-map") + extension;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  maps::calculator::Init_Run_Settings();
  auto& c = maps::calculator::Run.Control;
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup(group, c.SpG);
  return path;
}

}  // namespace fuzz
