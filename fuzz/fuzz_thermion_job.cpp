// Thermion's job file on any text: the structure, the cost-function lines
// and the vary lines. The reading ends with an error that explains it, or
// with cost terms switched on or off with finite weights, anti-bump tables
// of one length and refinable parameters inside their table.
#include <cmath>
#include <string>

#include "fuzz_input.hpp"
#include "thermion/run/costs.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/vdf_reader.hpp"
#include "vdl/symmetry/operators.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace th = thermion::run;
  namespace rc = vdl::refinement_codes;
  namespace io = vdl::structure_io;
  static const bool silent = [] {
    vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
    return true;
  }();
  (void)silent;
  fuzz::Input in{data, size};
  const io::File_Lines lines = io::Text_To_File_Lines(in.Rest());
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  io::Init_Err_Formats();
  io::Load_VDF_Structure(lines.Lines, lines.N_Lines, cell, group, atoms);
  if (io::Err_Formats) {
    FUZZ_CHECK(!io::Err_Formats_Mess.empty());
    return 0;
  }
  FUZZ_CHECK(static_cast<std::size_t>(atoms.N_Atoms) == atoms.Atoms.size());
  th::Costs = th::Cost_Function_Set{};
  th::Init_Err_Cost();
  th::Readn_Set_CostFunctPars(lines, atoms, group);
  if (th::Err_Cost) {
    FUZZ_CHECK(!th::Err_Cost_Mess.empty());
  } else {
    for (int32_t t = 0; t < th::Num_Cost_Terms; ++t) {
      const auto k = static_cast<std::size_t>(t);
      FUZZ_CHECK(th::Costs.Cost_Active[k] == 0 || th::Costs.Cost_Active[k] == 1);
      FUZZ_CHECK(std::isfinite(th::Costs.Cost_Weight[k]));
    }
    const auto bumps = static_cast<std::size_t>(th::Costs.Num_Bump);
    FUZZ_CHECK(th::Costs.Num_Bump >= 0 && th::Costs.Bump_Species1.size() >= bumps &&
               th::Costs.Bump_Species2.size() >= bumps && th::Costs.Bump_Dmin.size() >= bumps &&
               th::Costs.Bump_Power.size() >= bumps);
  }
  // A fresh table each run, as at the program's start.
  rc::Refinable_Parameters = rc::Refinable_Parameter_Vectors{};
  rc::Allocate_Refinable_Vectors(11 * atoms.N_Atoms);
  rc::Reset_Refinement_Codes(&atoms);
  rc::Init_Err_Refinement_Codes();
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, group);
  if (rc::Err_Refinement_Codes) FUZZ_CHECK(!rc::Err_Refinement_Codes_Mess.empty());
  const auto& p = rc::Refinable_Parameters;
  FUZZ_CHECK(p.Count >= 0 && static_cast<std::size_t>(p.Count) <= p.Value.size());
  return 0;
}
