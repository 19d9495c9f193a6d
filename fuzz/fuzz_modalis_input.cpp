// Modalis's input reader on any file: the run is refused with a message or
// ends with tables inside their limits (250 sites of at most 48 atoms, 48
// operators, 24 irreps of dimension 1 to 48 whose matrices cover every
// operator) and finite k.

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "modalis/analysis/analysis.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/sink.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace an = modalis::analysis;
  static const std::string dir = [] {
    const auto d = std::filesystem::path("qs_fuzz_modalis");
    std::filesystem::create_directories(d);
    vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
    return d.string();
  }();
  fuzz::Input in{data, size};
  std::vector<std::string> lines;
  {
    std::istringstream s(in.Rest());
    std::string l;
    while (std::getline(s, l) && lines.size() < 400) lines.push_back(l);
  }
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  FUZZ_CHECK(records::Open(an::Listing_Unit, dir + "/f.bsr", o) == records::Ok);
  FUZZ_CHECK(records::Open(an::Block_Unit, dir + "/f.qd", o) == records::Ok);
  an::Run run;
  const bool ok = an::Read_Representation_Input(run, lines);
  records::Close_All();
  FUZZ_CHECK(ok != run.fatal);
  if (!ok) return 0;
  FUZZ_CHECK(static_cast<int32_t>(run.sites.size()) <= an::Max_Sites);
  for (const an::Site& s : run.sites) FUZZ_CHECK(static_cast<int32_t>(s.atoms.size()) <= an::Max_Site_Atoms);
  FUZZ_CHECK(static_cast<int32_t>(run.ops.size()) <= an::Max_Gk_Operators);
  FUZZ_CHECK(static_cast<int32_t>(run.irreps.size()) <= an::Max_Irreps);
  for (const an::Irrep& ir : run.irreps) {
    FUZZ_CHECK(ir.dim >= 1 && ir.dim <= an::Max_Irrep_Dim);
    FUZZ_CHECK(ir.modulus.size() == run.ops.size() && ir.phase.size() == run.ops.size());
  }
  for (float k : run.opt.kvec) FUZZ_CHECK(std::isfinite(k));
  return 0;
}
