// The magnetic-domain contribution file (job code + "_mdom.hkl"): the
// domains of a phase and the heading of the per-reflection contributions
// that the first refinement cycle writes under it. The file is opened once
// per run; the header of each later phase is appended below the earlier
// ones.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

// The domains of a set, each with its population (and chirality
// population) and codes and the rows of its matrix, the translations beside
// them when asked and given.
void Write_Domain_Matrices(int unit, const Magnetic_Domain_Set& d, bool translations) {
  const int32_t nd = std::clamp(d.N_Dom, 0, Max_Domains);
  for (int32_t e = 0; e < nd; ++e) {
    const auto k = static_cast<std::size_t>(e);
    if (d.Dom_Chiral)
      Out(unit, "(a,i2,2(a,2f12.4))",
          {"      Matrix of Magnetic Domain #:", e + 1, " -> Populations: ", d.Dom_Pop[k][0], d.Dom_Pop[k][1],
           "  Codes:", d.Dom_Pop_Code[k][0], d.Dom_Pop_Code[k][1]});
    else
      Out(unit, "(a,i2,2(a,f12.4))",
          {"      Matrix of Magnetic Domain #:", e + 1, " -> Population: ", d.Dom_Pop[k][0],
           "  Code:", d.Dom_Pop_Code[k][0]});
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& r = d.Dom_Rot[k][i];
      if (translations && d.Dom_Trans_Given)
        Out(unit, "(a,3i4,f8.4)", {"                    ", r[0], r[1], r[2], d.Dom_Trans[k][i]});
      else
        Out(unit, "(a,3i4)", {"                    ", r[0], r[1], r[2]});
    }
  }
}

void Write_Magnetic_Domain_Listing(int32_t p) {
  const int32_t set = Phase(p).Dom_Set;
  for (const int unit : {Listing, Summary}) {
    Out(unit, "(a,i2)", {" => Magnetic Domains read for phase:", p});
    if (set < 1 || set > Max_Dom_Sets) continue;
    const Magnetic_Domain_Set& d = MagDom(set);
    if (d.Dom_Chiral) Line(unit, "    Chirality domains are included for this phase");
    Write_Domain_Matrices(unit, d, false);
  }
}

void Write_Magnetic_Domain_File(int32_t p) {
  constexpr int unit = 30;
  const int32_t set = Phase(p).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return;
  const Magnetic_Domain_Set& d = MagDom(set);
  if (!records::Is_Connected(unit)) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Read_Write;
    const std::string file = std::string(vdl::Used(Pcr.File_Names[0])) + "_mdom.hkl";
    if (records::Open(unit, file, o) != 0) {
      Stop_Box(" => Error opening the file " + file);
      return;
    }
  }
  Out(unit, "(a,i2)",
      {" => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", p});
  Line(unit, " => Calculations displayed only for the first cycle");
  if (d.Dom_Chiral) Line(unit, "  => Chirality domains are included for this phase");
  const std::string heading =
      d.Dom_Chiral
          ? "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="
          : "  = h      k      l      F2mag                  F2-for each domain                    =";
  const int32_t nd = std::clamp(d.N_Dom, 0, Max_Domains);
  Write_Domain_Matrices(unit, d, true);
  const std::string rule = "  " + std::string(85, '=');
  Line(unit, "   ");
  Line(unit, rule);
  Line(unit, heading);
  Line(unit, rule);
  std::vector<records::Item> items{std::string(31, ' ')};
  for (int32_t e = 1; e <= nd; ++e) {
    items.emplace_back("      D:");
    items.emplace_back(e);
  }
  if (d.Dom_Chiral)
    for (int32_t e = 1; e <= nd; ++e) {
      items.emplace_back("     Ch:");
      items.emplace_back(e);
    }
  const std::vector<std::string> labels = records::Write_Formatted(
      d.Dom_Chiral ? "(a,48(a,i2))" : "(a,24(a,i2))", std::span<const records::Item>(items));
  Line(unit, labels.empty() ? std::string() : labels[0]);
}

}  // namespace qd::setup
