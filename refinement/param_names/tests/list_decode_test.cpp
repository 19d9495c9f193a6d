// The list of all parameter names and the decoding of a name: the decoding
// examples as a table, every name the builders give decoding to its own
// slot for every phase kind and profile, the list's exact count, and the
// names that match nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd/param_names/param_names.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

using namespace qd;
using namespace qd::param_names;

class Decode_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    Dim.NPATT = 3;
    Pcr.NPHASE = 2;
    // Phase 1: O1, O2, Fe1, Fe10; phase 2: Mn1, O1.
    Phase(1).Nat = 4;
    Phase(2).Nat = 2;
    const char* labels[] = {"O1", "O2", "Fe1", "Fe10", "Mn1", "O1"};
    for (int32_t a = 1; a <= 6; ++a) Atom(a).Atom_Label = labels[a - 1];
  }
  void TearDown() override { Fresh_Run_State(); }
};

TEST_F(Decode_Test, Examples) {
  struct Case {
    const char* name;
    Param_Identity id;
  };
  Phase(1).Furth = 2;
  Phase(1).Further_Labels[97] = "P1";
  Phase(1).Further_Labels[98] = "ETA";
  Phase(2).Furth = 2;
  Phase(2).Further_Labels[97] = "P1";
  Phase(2).Further_Labels[98] = "ETA";
  Phase_Pat(2, 1).Nsp_Ref = 1;
  const std::vector<Case> cases = {
      {"X_Fe1_ph1", {2, 1, 3, 0, 1, 0}},
      {"X_Fe10_ph1", {2, 1, 4, 0, 1, 0}},  // not Fe1
      {"Biso_O1_ph2", {2, 4, 6, 0, 2, 0}},
      {"FF12_O1_ph1", {2, 30, 1, 0, 1, 0}},
      {"Rx_O2_ph1", {2, 6, 2, 0, 1, 0}},  // X_ inside Rx_ is not x
      {"bet23_O1_ph1", {2, 18, 1, 0, 1, 0}},
      {"Zero_pat2", {1, 1, 0, 0, 0, 2}},
      {"Bck_3_pat1", {1, 17, 0, 0, 0, 1}},
      {"Dtt1t_pat1", {1, 5, 0, 0, 0, 1}},        // not Dtt1
      {"Lambda_rat_pat3", {1, 13, 0, 0, 0, 3}},  // not Lambda
      {"Cell_B_ph1_pat1", {3, 7, 0, 0, 1, 1}},
      {"phZero_ph2_pat3", {3, 95, 0, 0, 2, 3}},
      {"Scale2_ph1_pat1", {3, 2, 0, 0, 1, 1}},    // not Scale
      {"Scale17_ph1_pat1", {3, 30, 0, 0, 1, 1}},  // not Scale1
      {"Strain12_ph1_pat1", {3, 29, 0, 0, 1, 1}},
      {"Beta1t_ph1_pat1", {3, 63, 0, 0, 1, 1}},
      {"Dom_x6_ph1_pat1", {3, 20, 0, 0, 1, 1}},
      {"Chir_frac_ph1_pat1", {3, 39, 0, 0, 1, 1}},
      {"D4_Shf2_ph1_pat1", {3, 71, 0, 0, 1, 1}},
      {"PO_Frac_5_ph1_pat1", {3, 94, 0, 0, 1, 1}},
      {"Kz_2_ph1", {4, 3, 0, 2, 1, 0}},
      {"ETA_ph1_pat1", {3, 99, 0, 0, 1, 1}},
      {"ETA_ph2_pat1", {3, 99, 0, 0, 2, 1}},
      {"DYG2_ref1_ph2_pat1", {3, 104, 0, 0, 2, 1}},
      {"DUS1_ref2_ph2_pat1", {3, 108, 0, 0, 2, 1}},
      {"  Occ_Mn1_ph2", {2, 5, 5, 0, 2, 0}},
      // Nothing: an unknown stem, a label the phase lacks, a phase or a
      // pattern outside the job, a special reflection without any, no number.
      {"Foo_pat1", {}},
      {"X_Mn1_ph1", {}},
      {"X_O1_ph3", {}},
      {"Zero_pat4", {}},
      {"Zero_pat0", {}},
      {"Cell_A_ph17_pat1", {}},
      {"DYG2_ref1_ph1_pat1", {}},
      {"Zero_patX", {}},
      {"Kx__ph1", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Param_Identity id{9, 9, 9, 9, 9, 9};
    int32_t status = -1;
    Decode_Param_Name(c.name, id, status);
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(status, c.id[0] == 0 ? 1 : 0) << c.name;
  }
}

// Every slot name the builders give a job of this kind decodes to its slot.
void Expect_Names_Decode(const std::string& what) {
  std::string name;
  Param_Identity id{};
  int32_t status = 0;
  int32_t offset = 0;
  for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
    for (int32_t i = 1; i <= Phase(j).Nat; ++i)
      for (int32_t k = 1; k <= Atom_Slots; ++k) {
        Name_Atom_Params(offset + i, k, j, name, Long_Name_Length);
        Decode_Param_Name(name, id, status);
        EXPECT_EQ(id, (Param_Identity{2, k, offset + i, 0, j, 0})) << what << " " << name;
      }
    offset += Phase(j).Nat;
    for (int32_t q = 1; q <= Dim.NPATT; ++q)
      for (int32_t k = 1; k <= Phase_Slots; ++k) {
        Name_Phase_Pattern_Params(j, k, q, name, Long_Name_Length);
        if (name.empty() || name.find(" ..?") != std::string::npos) continue;
        Decode_Param_Name(name, id, status);
        EXPECT_EQ(id, (Param_Identity{3, k, 0, 0, j, q})) << what << " " << name;
      }
  }
  for (int32_t q = 1; q <= Dim.NPATT; ++q)
    for (int32_t k = 1; k <= Pattern_Slots; ++k) {
      Name_Global_Params(k, q, name, Long_Name_Length);
      if (name.empty()) continue;
      Decode_Param_Name(name, id, status);
      EXPECT_EQ(id, (Param_Identity{1, k, 0, 0, 0, q})) << what << " " << name;
    }
  int32_t count = 0;
  List_All_Param_Names(count);
  ASSERT_EQ(Param_Name_List.size(), static_cast<std::size_t>(count));
  for (const std::string& n : Param_Name_List) {
    if (n.empty()) continue;
    Decode_Param_Name(n, id, status);
    EXPECT_EQ(status, 0) << what << " " << n;
  }
}

TEST_F(Decode_Test, EveryBuiltNameDecodesToItsSlot) {
  Dim.NPATT = 2;
  Phase(1).Furth = 1;
  Phase(1).Further_Labels[97] = "TLS1";
  Phase(2).Nvk = 2;
  Phase_Pat(1, 2).Nsp_Ref = 2;
  struct Kind {
    int32_t jbt, isy, hel, irf, domains, ixunit, npr, mods;
  };
  const std::vector<Kind> kinds = {
      {0, 0, 0, 0, 0, 0, 7, 0},    {0, 0, 0, 4, 0, 0, 5, 0},   {0, 0, 0, 4, 1, 0, 6, 0},
      {1, 0, 0, 0, 0, 0, 11, 0},   {-1, 0, 0, 0, 0, 1, 12, 0}, {2, 0, 0, 0, 0, 0, 7, 100},
      {3, 0, 0, 0, 0, 1, 7, -102}, {4, 0, 0, 0, 0, 0, 7, 0},   {5, 0, 0, 0, 0, 0, 7, 0},
      {10, 0, 0, 0, 0, 0, 7, 0},   {-10, 0, 0, 0, 0, 0, 7, 0}, {15, -2, 0, 0, 0, 0, 7, 0},
      {1, 0, 2, 0, 0, 10, 7, 0},   {6, 0, 0, 0, 0, 0, 7, 0},   {-6, 0, 0, 0, 0, 0, 7, 0},
  };
  for (const Kind& k : kinds) {
    for (int32_t j = 1; j <= 2; ++j) {
      Phase(j).Jbt = k.jbt;
      Phase(j).Isy = k.isy;
      Phase(j).Hel = k.hel;
      Phase(j).N_Domains = k.domains;
      Phase(j).ModS = k.mods;
      for (int32_t q = 1; q <= 2; ++q) {
        Phase_Pat(j, q).Irf = k.irf;
        Phase_Pat(j, q).Npr = k.npr;
      }
    }
    for (int32_t q = 1; q <= 2; ++q) Pcr_Pat(q).IXUNIT = k.ixunit;
    Expect_Names_Decode("Jbt " + std::to_string(k.jbt) + " Irf " + std::to_string(k.irf) + " Uni " +
                        std::to_string(k.ixunit));
  }
}

TEST_F(Decode_Test, ListHoldsExactlyTheNamesWritten) {
  // One pattern with the polynomial background, one phase with atoms of
  // kinds 0 and 2: 19 pattern names, 5 + 18 atom names, 1800 phase names.
  Dim.NPATT = 1;
  Pcr.NPHASE = 1;
  Phase(1).Nat = 2;
  Atom(1).N_t = 0;
  Atom(2).N_t = 2;
  int32_t count = -1;
  List_All_Param_Names(count);
  EXPECT_EQ(count, 19 + 5 + 18 + 1800);
  ASSERT_EQ(Param_Name_List.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(Param_Name_List[0], "Zero_pat1");
  EXPECT_EQ(Param_Name_List[18], "Bck_5_pat1");
  EXPECT_EQ(Param_Name_List[19], "X_O1_ph1");
  EXPECT_EQ(Param_Name_List[24], "X_O2_ph1");
  EXPECT_EQ(Param_Name_List[42], "Scale_ph1_pat1");

  // An atom kind outside 0-5 repeats the count before it; propagation
  // vectors follow the atoms; a single-crystal job lists 19 phase slots.
  Atom(2).N_t = -5;
  Phase(1).Nvk = 1;
  Pcr_Pat(1).NBCKGD = 3;
  Pcr_Pat(1).Nba_Sign = -1;
  List_All_Param_Names(count);
  EXPECT_EQ(count, 13 + 12 + 5 + 5 + 3 + 1800);
  EXPECT_EQ(Param_Name_List[25 + 10], "Kx_1_ph1");
  Pcr.ICRYG = 1;
  List_All_Param_Names(count);
  EXPECT_EQ(count, 10 + 19);
  EXPECT_EQ(Param_Name_List[10], "Scale_ph1_pat1");
}

}  // namespace
