// The bond-valence, coordination and anti-bump terms of a PbSO4 model
// against numpy on cctbx's symmetry images (tools/thermion/bv_terms_data.py),
// with the pair parameters, radii and weights the library gives the species.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "thermion/run/costs.hpp"
#include "thermion/run/total_cost.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace th = thermion::run;
namespace rc = vdl::refinement_codes;

namespace {

// The positions of total_cost_test.cpp with the ions' charges; the expected
// coordination numbers of Pb, S, O1, O2, O3 and one anti-bump relation.
const char* const Job = R"(Title  PbSO4
Cell  8.4820 5.3980 6.9590 90.0 90.0 90.0
SpGR  P n m a
Atom Pb   Pb+2  0.19000 0.25000 0.16500 1.48000 0.50000
Atom S    S+6   0.06400 0.25000 0.68600 0.69000 0.50000
Atom O1   O-2   0.90600 0.25000 0.59700 1.83000 0.50000
Atom O2   O-2   0.19500 0.25000 0.54000 1.65000 0.50000
Atom O3   O-2   0.08300 0.02600 0.81000 1.40000 1.00000
coordination  9 4 3 3 3
damin O O 2.6 6
Optimize  bond-valence 1.0 bvs_coulomb 0.5 coordination 0.2 anti_bump 0.1
)";

TEST(BondValenceTerms, EqualNumpyOnPbso4) {
  vdl::structure_io::File_Lines lines = vdl::structure_io::Text_To_File_Lines(Job);
  vdl::structure_io::Read_Crystal_Structure("job.vdf", th::Job.Cell, th::Job.Group, th::Job.Atoms, "VDF",
                                            std::nullopt, nullptr, &lines);
  ASSERT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
  rc::Allocate_Refinable_Vectors(11 * th::Job.Atoms.N_Atoms);
  rc::Refinable_Parameters.Count = 0;
  rc::Reset_Refinement_Codes(&th::Job.Atoms);
  th::Init_Err_Cost();
  th::Costs = th::Cost_Function_Set{};
  th::Readn_Set_CostFunctPars(lines, th::Job.Atoms, th::Job.Group);
  ASSERT_FALSE(th::Err_Cost) << th::Err_Cost_Mess;
  const auto& sl = th::Costs.Species_List;
  const auto species = [&](const std::string& name) {
    for (int32_t s = 0; s < sl.Num_Species; ++s)
      if (sl.Species[static_cast<std::size_t>(s)] == name) return s + 1;
    ADD_FAILURE() << "no species " << name;
    return 1;
  };
  // All four terms in one full evaluation, as a search's first call does.
  th::Total_Cost_Ready = false;
  float cost = 0.0f;
  th::Total_Cost(std::vector<float>{}, cost);
  std::ifstream in(std::string(QS_TEST_DATA) + "/bv_terms.txt");
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "species") {
      std::string name;
      float r = 0.0f;
      w >> name >> r;
      EXPECT_FLOAT_EQ(sl.Radii[static_cast<std::size_t>(species(name) - 1)], r) << line;
    } else if (kind == "pair") {
      std::string c, a;
      float d0 = 0.0f, b0 = 0.0f;
      w >> c >> a >> d0 >> b0;
      EXPECT_FLOAT_EQ(vdl::bond_valence::BVS_Pair_Table.d0(species(c), species(a)), d0) << line;
      EXPECT_FLOAT_EQ(vdl::bond_valence::BVS_Pair_Table.B0(species(c), species(a)), b0) << line;
    } else if (kind == "c5c6c8c9") {
      for (const std::size_t t : {5u, 6u, 8u, 9u}) {
        double want = 0.0;
        w >> want;
        EXPECT_NEAR(th::Costs.Cost_Value[t], want, 1e-4 * want) << "term " << t;
      }
    } else {
      continue;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 6);
}

}  // namespace
