// Wavefind's satellite-file reader on any file: it is refused with a
// message or gives 1 to 80 satellites with positive, finite d* and sigma
// in the order of the list, settings the search can take (a known lattice,
// 1 to 6000 solutions, divisions of at least 1) and a finite Rexp.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/sink.hpp"
#include "wavefind/search/search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ws = wavefind::search;
  static const std::string dir = [] {
    const auto d = std::filesystem::path("qs_fuzz_wavefind");
    std::filesystem::create_directories(d);
    vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
    return d.string();
  }();
  fuzz::Input in{data, size};
  { std::ofstream(dir + "/f.sat", std::ios::binary) << in.Rest(); }
  ws::Input_File = dir + "/f.sat";
  ws::Settings = ws::Search_Settings{};
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  FUZZ_CHECK(records::Open(ws::Result_Unit, dir + "/f.kup", o) == records::Ok);
  bool error = false;
  ws::Read_Sat_File(error);
  (void)records::Close(ws::Result_Unit);
  if (error) return 0;
  const auto& s = ws::Settings;
  FUZZ_CHECK(ws::Sat.n >= 1 && ws::Sat.n <= ws::Max_Satellites);
  FUZZ_CHECK(s.lattice >= 1 && s.lattice <= 7 && s.nsol >= 1 && s.nsol <= ws::Max_Solutions);
  FUZZ_CHECK(s.divisions[0] >= 1 && s.divisions[1] >= 1 && s.divisions[2] >= 1);
  for (std::int32_t i = 0; i < ws::Sat.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    FUZZ_CHECK(ws::Sat.dstar[k] > 0.0f && std::isfinite(ws::Sat.dstar[k]) && std::isfinite(ws::Sat.sigma[k]));
  }
  FUZZ_CHECK(std::isfinite(ws::Rexp));
  return 0;
}
