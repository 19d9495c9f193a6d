// The structure CIF report: a neutron job of two phases (orthorhombic with
// an anisotropic atom, hexagonal, both with the same name) written byte for
// byte as the committed report, which python3-gemmi and cctbx's iotbx.cif
// read back (tools/final_output/structure_cif_readback.py) into the refined
// cell, the group of the operators and the atoms with their Uiso or Ueq;
// the single-crystal report of the first phase likewise; and the names and
// refusals of the reports of a run.
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "qd/final_output/report_cif.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

struct Site {
  const char* label;
  const char* type;
  int32_t species, n_t, mult;
  float x, y, z, b, occ;
  std::array<float, 6> betas;
  int32_t code_x, code_b, code_occ;
};

class Structure_Cif_Test : public Run_Test {
 protected:
  static void Phase_Of(int32_t ph, const char* name, const char* symbol, int32_t laue,
                       const std::array<float, 6>& cell, const std::vector<Site>& sites, int32_t first) {
    qd::Phase_Control& pc = qd::Phase(ph);
    pc = {};
    pc.Phase_Name = name;
    pc.Spg_Symbol = symbol;
    vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg);
    pc.Laue = laue;
    pc.Nat = static_cast<int32_t>(sites.size());
    qd::Phase_Pattern& pp = qd::Phase_Pat(ph, 1);
    pp = {};
    pp.Jtyp = 1;
    pp.Cell_Constants = cell;
    pp.Nrefl_Phase = 100 + ph;
    pp.R_Bragg = 3.25f * static_cast<float>(ph);
    vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, pc.Cell);
    pp.Phase_Cell_Volume = {pc.Cell.Direct_Volume, 0.0004f};
    qd::Occ_Factor[static_cast<std::size_t>(ph - 1)] = 1.0f;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      const Site& s = sites[i];
      const int32_t a = first + static_cast<int32_t>(i);
      qd::Atom(a) = {};
      qd::Atom(a).Atom_Label = s.label;
      qd::Atom(a).Atom_Type = s.type;
      qd::Atom(a).N_t = s.n_t;
      qd::Atom_Value(a, 1) = s.x;
      qd::Atom_Value(a, 2) = s.y;
      qd::Atom_Value(a, 3) = s.z;
      qd::Atom_Value(a, 4) = s.b;
      // The occupancy as the control file holds it: site multiplicity over
      // the general multiplicity.
      qd::Atom_Value(a, 5) = s.occ * static_cast<float>(s.mult) /
                             static_cast<float>(pc.Spg.General_Multiplicity);
      for (int32_t k = 0; k < 6; ++k) qd::Atom_Value(a, 13 + k) = s.betas[static_cast<std::size_t>(k)];
      qd::Atom_Param_No(a, 1) = s.code_x;
      qd::Atom_Param_No(a, 4) = s.code_b;
      qd::Atom_Param_No(a, 5) = s.code_occ;
      qd::Site_Mult[static_cast<std::size_t>(a - 1)] = s.mult;
      qd::Atom_Species(a, 1, 1) = s.species;
    }
  }

  static void Two_Phase_Job() {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.File_Names[1] = "data/pbso4 d1a";
    qd::Pcr.Pcr_Title = "PbSO4 D1A (ILL) and a hexagonal phase";
    qd::Pcr.NPHASE = 2;
    qd::Pcr.NREFPAR = 8;
    qd::Pcr.JCIL = -1;
    qd::N_Species[0] = 3;
    const char* symbols[3] = {"PB", "S", "O"};
    const float lengths[3] = {0.9405f, 0.2847f, 0.5803f};
    for (int32_t s = 1; s <= 3; ++s) {
      qd::Scatt(1, s) = {};
      qd::Scatt(1, s).Scat_Symbol = symbols[s - 1];
      qd::Scatt(1, s).Scat_Val1 = lengths[s - 1];
    }
    qd::Pattern(1).Lambda1 = 1.912f;
    qd::Pattern(1).Thmin = 10.0f;
    qd::Pattern(1).Step = 0.05f;
    qd::Pattern(1).Thmax = 155.0f;
    qd::Stats[0] = {};
    qd::Stats[0].Rp = 3.52f;
    qd::Stats[0].Rwp = 4.61f;
    qd::Stats[0].Rexp = 3.75f;
    qd::Stats[0].Chi2 = 1.51f;
    qd::Arr.VALX(1) = 0.18753f;  // x of Pb
    qd::Arr.SVALX(1) = 0.00012f;
    qd::Arr.VALX(2) = 1.482f;  // B of Pb
    qd::Arr.SVALX(2) = 0.031f;
    qd::Arr.VALX(3) = 8.4803f;  // a of phase 1
    qd::Arr.SVALX(3) = 0.00021f;
    qd::Arr.VALX(4) = 0.947f;  // occupancy of O3
    qd::Arr.SVALX(4) = 0.012f;
    qd::Arr.VALX(5) = 5.4133f;  // a of phase 2
    qd::Arr.SVALX(5) = 0.0004f;
    qd::Arr.VALX(6) = 5.4099f;  // b of phase 2, coded apart: written as a
    qd::Arr.SVALX(6) = 0.0009f;
    Phase_Of(1, "PbSO4 at 295 K", "P n m a", 3, {8.4803f, 5.3979f, 6.9584f, 90.0f, 90.0f, 90.0f},
             {{"Pb", "PB", 1, 0, 4, 0.18753f, 0.25f, 0.16708f, 1.482f, 1.0f, {}, 1, 2, 0},
              {"S", "S", 2, 0, 4, 0.0654f, 0.25f, 0.6845f, 0.35f, 1.0f, {}, 0, 0, 0},
              {"O1",
               "O",
               3,
               2,
               4,
               0.9076f,
               0.25f,
               0.5954f,
               0.0f,
               1.0f,
               {0.0058f, 0.0120f, 0.0082f, 0.0011f, -0.0019f, 0.0f},
               0,
               0,
               0},
              {"O3", "O", 3, 0, 8, 0.0811f, 0.0272f, 0.8086f, 1.29f, 0.947f, {}, 0, 0, 4}},
             1);
    qd::Phase_Param_No(1, 6, 1) = 3;
    Phase_Of(2, "PbSO4 at 295 K", "P 63/m m c", 12, {5.4133f, 5.4133f, 9.02f, 90.0f, 90.0f, 120.0f},
             {{"Pb2", "PB", 1, 0, 2, 0.333333f, 0.666667f, 0.25f, 0.9f, 1.0f, {}, 0, 0, 0},
              // Ueq of a hexagonal cell is not the mean of U11, U22, U33.
              {"O9",
               "O",
               3,
               2,
               24,
               0.1f,
               0.2f,
               0.3f,
               0.0f,
               1.0f,
               {0.0100f, 0.0100f, 0.0030f, 0.0f, 0.0f, 0.0f},
               0,
               0,
               0}},
             5);
    qd::Phase_Param_No(2, 6, 1) = 5;
    qd::Phase_Param_No(2, 7, 1) = 6;
  }
};

TEST_F(Structure_Cif_Test, TwoPhaseNeutronReportReadsBack) {
  Two_Phase_Job();
  ASSERT_TRUE(fo::Write_Structure_Cif("job.cif", 2, 1));
  const std::string written = Bytes("job.cif");
  const std::string fixture_name = Data_Path("structure_cif_two_phases.cif");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(fixture_name, std::ios::binary) << written;
  EXPECT_EQ(written, Bytes(fixture_name));
  // The same name twice gives two block names, each one word.
  EXPECT_NE(written.find("\ndata_PbSO4_at_295_K"), std::string::npos);
  EXPECT_NE(written.find("\ndata_PbSO4_at_295_K_2"), std::string::npos);
  // Lead was listed in the first block: the second has no atom-type loop.
  EXPECT_EQ(written.find("_atom_type_symbol", written.find("data_PbSO4_at_295_K_2")), std::string::npos);
}

// The first phase of the job as a single-crystal X-ray report: no powder
// items, the crystal and reflection-measurement items instead, the X-ray
// atom types; committed and read back as the two-phase report.
TEST_F(Structure_Cif_Test, SingleCrystalReportReadsBack) {
  Two_Phase_Job();
  qd::Pcr.ICRYG = 1;
  qd::Pcr.NPHASE = 1;
  qd::Phase_Pat(1, 1).Jtyp = 0;
  ASSERT_TRUE(fo::Write_Structure_Cif("job.cif", 1, 1));
  const std::string written = Bytes("job.cif");
  const std::string fixture_name = Data_Path("structure_cif_single_crystal.cif");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(fixture_name, std::ios::binary) << written;
  EXPECT_EQ(written, Bytes(fixture_name));
  EXPECT_EQ(written.find("_pd_spec_"), std::string::npos);
  for (const char* item :
       {"_exptl_crystal_size_max", "_diffrn_reflns_number", "_atom_type_scat_Cromer_Mann_a1"})
    EXPECT_NE(written.find(item), std::string::npos) << item;
}

// The values gemmi and iotbx.cif read from the committed reports (two
// phases; the single-crystal report of the first) equal the state they
// were written from, and PyCifRW and cod-tools' cif_filter accept them:
// cells (b of the hexagonal phase is a), the group of the operators,
// positions, occupancies and Uiso = B / 8 pi^2, Ueq from the Cartesian U.
TEST_F(Structure_Cif_Test, OraclesReadTheStateBack) {
  std::ifstream in(Data_Path("structure_cif_readback.txt"));
  ASSERT_TRUE(in.good());
  Two_Phase_Job();
  // Per file: cells, atom and ueq lines, PyCifRW's blocks and cif_filter's
  // status, errors and other warnings.
  std::map<std::string, std::array<int, 5>> seen;
  std::string file;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string what;
    s >> what;
    int& cells = seen[file][0];
    int& atoms = seen[file][1];
    if (what == "file") {
      s >> file;
    } else if (what == "pycifrw") {
      s >> seen[file][2];
    } else if (what == "cif_filter") {
      int status = -1, errors = -1, warnings = -1;
      s >> status >> errors >> warnings;
      seen[file][3] = status == 0 && errors == 0 ? 1 : 0;
      seen[file][4] = warnings;
    } else if (what == "cell") {
      int32_t ph = 0;
      std::string group;
      float v[6];
      int ops = 0;
      s >> ph;
      for (float& x : v) s >> x;
      s >> ops >> group;
      const auto& c = qd::Phase_Pat(ph, 1).Cell_Constants;
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(v[k], ph == 2 && k == 1 ? c[0] : c[static_cast<std::size_t>(k)], 1.0e-4) << line;
      EXPECT_EQ(ops, qd::Phase(ph).Spg.General_Multiplicity) << line;
      EXPECT_EQ(group, ph == 1 ? "Pnma" : "P63/mmc") << line;
      ++cells;
    } else if (what == "atom") {
      int32_t a = 0;
      float x, y, z, occ, u;
      s >> a >> x >> y >> z >> occ >> u;
      const qd::Atom_Params& at = qd::Atom(a);
      const float xv = qd::Atom_Param_No(a, 1) > 0 ? qd::Arr.VALX(qd::Atom_Param_No(a, 1))
                                                   : qd::Atom_Value(a, 1);
      EXPECT_NEAR(x, xv, 1.0e-4) << line;
      EXPECT_NEAR(y, qd::Atom_Value(a, 2), 1.0e-4) << line;
      EXPECT_NEAR(z, qd::Atom_Value(a, 3), 1.0e-4) << line;
      const int32_t oc = qd::Atom_Param_No(a, 5);
      const float occ_control = oc > 0 ? qd::Arr.VALX(oc) : qd::Atom_Value(a, 5);
      const int32_t ph = a <= 4 ? 1 : 2;
      EXPECT_NEAR(occ,
                  occ_control * static_cast<float>(qd::Phase(ph).Spg.General_Multiplicity) /
                      static_cast<float>(qd::Site_Mult[static_cast<std::size_t>(a - 1)]),
                  1.0e-3)
          << line;
      if (at.N_t == 0) {
        const int32_t bc = qd::Atom_Param_No(a, 4);
        EXPECT_NEAR(u, (bc > 0 ? qd::Arr.VALX(bc) : qd::Atom_Value(a, 4)) / 78.9568352f, 1.0e-4) << line;
      }
      ++atoms;
    } else if (what == "ueq") {
      // cctbx's isotropic equivalent of the betas against the listed Ueq.
      int32_t a = 0;
      float u_cctbx = 0.0f, u_listed = 0.0f;
      s >> a >> u_cctbx >> u_listed;
      float sigma = 0.0f;
      EXPECT_NEAR(fo::Ueq_Of_Betas(a, qd::Phase(a <= 4 ? 1 : 2).Cell, sigma), u_cctbx, 1.0e-5) << line;
      EXPECT_NEAR(u_listed, u_cctbx, 1.0e-4) << line;
      ++atoms;
    }
  }
  using Seen = std::array<int, 5>;
  // PyCifRW's blocks: one per phase, the report's own items in the first.
  EXPECT_EQ(seen["structure_cif_two_phases.cif"], (Seen{2, 8, 2, 1, 0}));
  EXPECT_EQ(seen["structure_cif_single_crystal.cif"], (Seen{1, 5, 1, 1, 0}));
}

TEST_F(Structure_Cif_Test, BlockNamesAreOneUniqueWord) {
  std::set<std::string> used;
  EXPECT_EQ(fo::Cif_Block_Name("  Lead sulphate\tphase  ", 1, used), "Lead_sulphate_phase");
  EXPECT_EQ(fo::Cif_Block_Name("LEAD SULPHATE PHASE", 2, used), "LEAD_SULPHATE_PHASE_2");
  EXPECT_EQ(fo::Cif_Block_Name("", 3, used), "phase_3");
  // Alike in their first 30 characters.
  EXPECT_EQ(fo::Cif_Block_Name(std::string(30, 'x') + "a", 4, used), std::string(30, 'x'));
  EXPECT_EQ(fo::Cif_Block_Name(std::string(30, 'x') + "b", 5, used), std::string(30, 'x') + "_5");
}

// A report that cannot be created is reported by name and fails.
TEST_F(Structure_Cif_Test, FailedOpenIsReportedByName) {
  Two_Phase_Job();
  EXPECT_FALSE(fo::Write_Structure_Cif("no-such-dir/job.cif", 2, 1));
  bool named = false;
  for (const std::string& l : msg::Recorded_Lines())
    named = named || l.find("no-such-dir/job.cif") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
