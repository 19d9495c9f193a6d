// The magnetic CIF files: the magnetic cell of the P1 file from the
// propagation vectors (refused past a multiplier of 8), generated labels
// that stay apart past nine copies, one site for copies a lattice
// translation apart, the inversion copies with the time reversal of the
// centre, a signed model rotation on the moments; the group file of a
// phase without atoms (no loop without rows), the operators of a centric
// group and an anti-translation, the occupancy and the hexagonal cell.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qd/final_output/report_cif.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;
using qd::Vec3R;

namespace {

std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}
bool Has(const std::vector<std::string>& lines, const std::string& text) { return Count(lines, text) > 0; }

// The rows of the P1 file's moment loop: label and moment.
struct Row {
  std::string label;
  float m[3];
};
std::vector<Row> Moment_Rows(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  const auto at = std::find(lines.begin(), lines.end(), "_atom_site_moment_crystalaxis_z");
  for (auto l = at == lines.end() ? at : at + 1; l != lines.end() && !l->empty(); ++l) {
    Row r{};
    char label[32] = {};
    if (std::sscanf(l->c_str(), "%31s %f %f %f", label, &r.m[0], &r.m[1], &r.m[2]) == 4) {
      r.label = label;
      rows.push_back(r);
    }
  }
  return rows;
}

class Magnetic_Cif_Test : public Run_Test {
 protected:
  // Phase 1: one magnetic atom at x with the moment (1, 2, 3), in the group
  // of the symbol with its operators.
  static qd::Phase_Control& Phase_With(const std::string& symbol, const std::vector<std::string>& ops,
                                       Vec3R x) {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Phase_Name = "test phase";
    pc.Spg_Symbol = symbol;
    vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg, std::span<const std::string>(ops),
                                  static_cast<int32_t>(ops.size()), "FIX");
    pc.Nsym = static_cast<int32_t>(ops.size());
    pc.Cen = 1;
    pc.Jbt = 1;
    pc.Isy = 1;
    vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
    for (int32_t j = 0; j < 6; ++j)
      qd::Phase_Pat(1, 1).Cell_Constants[static_cast<std::size_t>(j)] = j < 3 ? 5.0f + static_cast<float>(j)
                                                                              : 90.0f;
    pc.Nat = 1;
    qd::Atom_Params& a = qd::Atom(1);
    a = {};
    a.Atom_Label = "ABCDEF";
    a.Atom_Type = "MFE3";
    a.N_t = 1;
    a.Value[0] = x[0];
    a.Value[1] = x[1];
    a.Value[2] = x[2];
    a.Value[5] = 1.0f;
    a.Value[6] = 2.0f;
    a.Value[7] = 3.0f;
    return pc;
  }
  static std::vector<std::string> P1(std::string* refusal = nullptr) {
    std::vector<std::string> out;
    std::string why;
    const bool ok = qd::final_output::P1_Mcif_Lines(1, 0, out, why);
    if (refusal) *refusal = why;
    EXPECT_EQ(ok, refusal == nullptr) << why;
    return out;
  }
};

TEST_F(Magnetic_Cif_Test, MagneticCellFromThePropagationVectors) {
  struct Case {
    Vec3R k;
    const char* a;  // the cell line of a, or empty when the cell is refused
    const char* c;
  };
  for (const Case& t :
       {Case{{0.5f, 0.0f, 0.5f}, "_cell_length_a     10.00000", "_cell_length_c     14.00000"},
        Case{{0.125f, 0.0f, 0.0f}, "_cell_length_a     40.00000", "_cell_length_c     7.00000"},
        Case{{0.3f, 0.0f, 0.0f}, "", ""}}) {
    SCOPED_TRACE(t.k[0]);
    qd::Phase_Control& pc = Phase_With("P 1", {"x,y,z"}, {0.1f, 0.2f, 0.3f});
    pc.Nvk = 1;
    pc.Prop_Vectors[0] = t.k;
    if (*t.a == '\0') {
      std::string why;
      P1(&why);
      EXPECT_NE(why.find("multiplier above 8"), std::string::npos) << why;
      continue;
    }
    const std::vector<std::string> f = P1();
    EXPECT_TRUE(Has(f, t.a));
    EXPECT_TRUE(Has(f, "_cell_length_b     6.00000"));
    EXPECT_TRUE(Has(f, t.c));
  }
  // No vector: the zero vector, the phase's own cell.
  Phase_With("P 1", {"x,y,z"}, {0.1f, 0.2f, 0.3f});
  const std::vector<std::string> f = P1();
  EXPECT_TRUE(Has(f, "GM  '0,0,0'"));
  EXPECT_TRUE(Has(f, "_cell_length_a     5.00000"));
  EXPECT_EQ(Moment_Rows(f).size(), 1u);
}

TEST_F(Magnetic_Cif_Test, LabelsPastNineCopiesStayApart) {
  // I-centred with k = (1/2,1/2,1/2): 8 cells of 2 sites, 16 copies.
  qd::Phase_Control& pc = Phase_With("I 1", {"x,y,z"}, {0.1f, 0.2f, 0.3f});
  pc.Nvk = 1;
  pc.Prop_Vectors[0] = {0.5f, 0.5f, 0.5f};
  const std::vector<Row> rows = Moment_Rows(P1());
  ASSERT_EQ(rows.size(), 16u);
  std::vector<std::string> names;
  for (const Row& r : rows) names.push_back(r.label);
  EXPECT_EQ(names[0], "ABCDEF_1");
  EXPECT_EQ(names[9], "ABCDEF_10");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // The third copy is one cell along c, k.L = 1/2: the moment reversed.
  EXPECT_NEAR(rows[2].m[2], -3.0f, 1e-5);
}

TEST_F(Magnetic_Cif_Test, CopiesOnOneSiteModuloTranslationsAndInversionCopies) {
  // x = -x at 0.99995 and 0.00005 is one site: the inversion copy is
  // dropped whatever its moment.
  qd::Phase_Control& pc = Phase_With("P -1", {"x,y,z"}, {0.99995f, 0.5f, 0.0f});
  pc.Cen = 2;
  EXPECT_EQ(Moment_Rows(P1()).size(), 1u);
  // A general position: the inversion copy carries the reversed moment when
  // the centre is primed; the model rotation -14 turns (1,2,3) into (2,1,3).
  qd::Atom(1).Value[0] = 0.2f;
  pc.Time_Rev[0] = 1;
  pc.Time_Rev[1] = -1;
  qd::Atom(1).Mag = 1;
  pc.Mag_Rot_Num[0][0] = -14;
  const std::vector<Row> rows = Moment_Rows(P1());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "ABCDEF_1");
  EXPECT_EQ(rows[1].label, "ABCDEF_2");
  EXPECT_FLOAT_EQ(rows[0].m[0], 2.0f);
  EXPECT_FLOAT_EQ(rows[0].m[1], 1.0f);
  EXPECT_FLOAT_EQ(rows[0].m[2], 3.0f);
  EXPECT_FLOAT_EQ(rows[1].m[0], -2.0f);
  EXPECT_FLOAT_EQ(rows[1].m[2], -3.0f);
}

TEST_F(Magnetic_Cif_Test, GroupFileOperatorsLoopsOccupancyAndHexagonalCell) {
  qd::Phase_Control& pc = Phase_With("P 1", {"x,y,z"}, {0.1f, 0.2f, 0.3f});
  pc.Jbt = 10;
  pc.Isy = 2;
  auto& g = pc.Mag_Spg;
  g.BNS_Number = "2.7";
  g.BNS_Symbol = "P_S-1";
  g.Num_Reduced_Ops = 1;
  g.Centred = 2;
  g.Num_Centring = 1;
  g.Num_Anti_Centring = 1;
  g.Multip = 4;
  g.Sym_Op_Texts = {"x,y,z", "-x,-y,-z", "x+1/2,y,z", "-x+1/2,-y,-z"};
  const vdl::symmetry::Rot3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  g.Sym_Ops = {{id, {}}, {inv, {}}, {id, {0.5f, 0.0f, 0.0f}}, {inv, {0.5f, 0.0f, 0.0f}}};
  g.Mag_Ops.assign(4, {});
  for (std::size_t k = 0; k < 4; ++k) g.Mag_Ops[k].Time_Inversion = k < 2 ? 1.0f : -1.0f;
  qd::Site_Mult[0] = 2;
  qd::Occ_Factor[0] = 1.0f;
  qd::Atom(1).Value[4] = 0.49975f;  // 0.9995 of the site
  std::vector<std::string> f = qd::final_output::Mcif_Lines(1, 1);
  EXPECT_TRUE(Has(f, "data_job_phase1"));
  EXPECT_FALSE(Has(f, "data_"));
  EXPECT_TRUE(Has(f, "   1  x,y,z,+1"));
  EXPECT_TRUE(Has(f, "   2  -x,-y,-z,+1"));
  EXPECT_TRUE(Has(f, "    _space_group_symop.magn_centering_id"));
  EXPECT_TRUE(Has(f, "   2  x+1/2,y,z,-1"));
  EXPECT_FALSE(Has(f, "   3  -x+1/2,-y,-z,-1"));
  EXPECT_TRUE(Has(f, " ABCDEF Fe  0.10000  0.20000  0.30000  0.00000  1.00000 Uiso"));
  EXPECT_TRUE(Has(f, " ABCDEF  1.00000  2.00000  3.00000"));

  // Hexagonal axes: b repeats a, the angles go without deviation.
  pc.Laue = 12;
  qd::Phase_Pat(1, 1).Cell_Constants[5] = 120.0f;
  f = qd::final_output::Mcif_Lines(1, 1);
  EXPECT_TRUE(Has(f, "_cell_length_b     5.00000"));
  EXPECT_TRUE(Has(f, "_cell_angle_gamma  120.00000"));

  // No atoms: neither the site nor the moment loop.
  pc.Nat = 0;
  f = qd::final_output::Mcif_Lines(1, 1);
  EXPECT_EQ(Count(f, "loop_"), 3u);  // authors, operators, centring
  EXPECT_FALSE(Has(f, "    _atom_site_label"));
  EXPECT_FALSE(Has(f, "    _atom_site_moment_label"));
}

}  // namespace
