// The derivative-free single-crystal kernels against cctbx: neutron F^2 of
// PbSO4 (centrosymmetric, one anisotropic atom) through the prepared work
// table, the modes kernel on displaced positions, and the table's limit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/simulation.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;

struct Refl {
  int32_t h = 0, k = 0, l = 0;
  float s2 = 0.0f;
  double f2 = 0.0;
};

struct Pbso4 {
  std::vector<Refl> refls;
  std::array<std::array<float, 3>, 3> metric{};
  int32_t nat = 0;
};

int32_t Pack(int32_t h, int32_t k, int32_t l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

// Reads the fixture into the run state: phase 1, pattern 1, reflections in
// the top slots.
Pbso4 Load(int32_t max_point) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_f2.txt");
  std::string line, symbol;
  std::array<float, 6> cell{};
  Pbso4 d;
  Deallocate_Refinement_Arrays();
  Dim = {};
  Dim.MaxPOINT = max_point;
  Dim.MaxREFLX = 400;
  Dim.MaxPARAM = 10;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  int comments = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "#" && ++comments == 2) {
      std::getline(is, symbol, '|');
      symbol = symbol.substr(symbol.find_first_not_of(' '));
      symbol = symbol.substr(0, symbol.find_last_not_of(' ') + 1);
      for (float& c : cell) is >> c;
    } else if (tag == "atom") {
      Atom_Params& a = Atom(++d.nat);
      a = Atom_Params{};
      float b = 0.0f;
      is >> a.Atom_Label >> b;
      for (std::size_t k = 0; k < 5; ++k) is >> a.Value[k];
      for (std::size_t k = 12; k < 18; ++k) is >> a.Value[k];
      Scatt(1, d.nat) = Scatt_Tables{};
      Scatt(1, d.nat).Scat_Table_Value[8] = b;
      Atom_Species(d.nat, 1, 1) = d.nat;
      Atom_Species(d.nat, 2, 1) = 0;
    } else if (tag == "refl") {
      Refl r;
      is >> r.h >> r.k >> r.l >> r.s2 >> r.f2;
      d.refls.push_back(r);
    }
  }
  vdl::symmetry::Set_SpaceGroup(symbol, ph.Spg);
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell);
  ph.Nat = d.nat;
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  ph.Cen = ph.Spg.Centrosymmetry_Code;
  ph.Sf_Mult = 2.0f;
  ph.Sf_Mult_Sq = 4;
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Irf = 4;
  Phase_Pat(1, 1).Jtyp = 1;
  intensities::Int_Data(1, 1).Lambda = 0.8f;
  Pcr_Pat(1) = Pcr_Pattern{};
  for (int i = 0; i < 3; ++i)
    d.metric[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] =
        1.0f / (cell[static_cast<std::size_t>(i)] * cell[static_cast<std::size_t>(i)]);
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = Dim.MaxREFLX - static_cast<int32_t>(n);
    Arr.IREFS(ir, 1) = Pack(d.refls[n].h, d.refls[n].k, d.refls[n].l);
    Arr.IHKL(ir, 1) = 0;
  }
  return d;
}

double Worst(const Pbso4& d, bool modes) {
  const int32_t top = Dim.MaxREFLX;
  double worst = 0.0;
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = top - static_cast<int32_t>(n);
    const Refl& r = d.refls[n];
    const vdl::math3d::Vec3<float> h = sc::Reflection_Vector(1, ir, 1);
    EXPECT_EQ(h[0], static_cast<float>(r.h));
    float f2 = -1.0f;
    const Phase_Control& ph = Phase(1);
    if (modes)
      sc::Calc_StrFac_Modes_Sxtal(1, top, ir, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, r.s2, f2);
    else
      sc::Calc_StrFac_Crystal_Sxtal(1, top, ir, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, r.s2, f2);
    worst = std::max(worst, std::abs(f2 - r.f2) / std::max(r.f2, 0.1));
  }
  return worst;
}

TEST(Sxtal_Kernels, Pbso4NeutronF2AgreesWithCctbx) {
  Pbso4 d = Load(4000);
  ASSERT_EQ(d.nat, 5);
  ASSERT_GT(d.refls.size(), 300u);
  const int32_t top = Dim.MaxREFLX, bottom = top - static_cast<int32_t>(d.refls.size()) + 1;
  Arr.VAR(1, 1) = 7.0f;
  Arr.VAR(1, 2) = 8.0f;
  sc::Prepare_Sxtal_Work(1, 1, 0, top, bottom, d.metric);
  // The table holds the scattering length of every atom at every reflection;
  // the variances of the run are left alone.
  EXPECT_FLOAT_EQ(sc::Sxtal_Work(1, 1), 0.9405f);
  EXPECT_FLOAT_EQ(sc::Sxtal_Work(5 * 7 + 5, 1), 0.5803f);
  EXPECT_EQ(Arr.VAR(1, 1), 7.0f);
  EXPECT_EQ(Arr.VAR(1, 2), 8.0f);
  EXPECT_FLOAT_EQ(Arr.CORR(top, 1), 1.0f);
  EXPECT_LT(Worst(d, false), 2e-4);
  // B'' = 0 for the centric phase: ASFA carries the whole amplitude.
  EXPECT_EQ(Arr.BSFA(top, 1), 0.0f);
  EXPECT_NEAR(Arr.ASFA(top, 1) * Arr.ASFA(top, 1), d.refls[0].f2, 1e-3 * d.refls[0].f2);

  // Modes kernel: a mode on O3 shifted back by the amplitude gives the
  // same intensities from a displaced start.
  Atom(5).Value[0] -= 0.02f;
  Atom(5).Value[2] += 0.01f;
  Phase(1).N_vector_modes = 1;
  Vector_Modes.resize(1);
  Polarisation_Vector m{};
  m.Atm = "O3";
  m.Nm = 1;
  m.Coeff = 0.5f;
  m.V = {0.04f, 0.0f, -0.02f};
  Vector_Modes[0] = {m};
  Phase_Value(1, 98, 1) = 1.0f;
  sc::Clear_Sxtal_Modes();
  EXPECT_LT(Worst(d, true), 5e-4);
  // Without clearing the flag the kernel keeps the positions it built.
  Phase_Value(1, 98, 1) = 0.0f;
  EXPECT_LT(Worst(d, true), 5e-4);
  sc::Clear_Sxtal_Modes(1);
  EXPECT_GT(Worst(d, true), 1e-2);
  Phase(1).N_vector_modes = 0;
  Vector_Modes.clear();
}

// F2 of every fixture reflection through the crystal kernel, each
// scattering vector moved by shift.
std::vector<float> All_F2(const Pbso4& d, float shift = 0.0f) {
  const int32_t top = Dim.MaxREFLX;
  const Phase_Control& ph = Phase(1);
  std::vector<float> f2(d.refls.size(), -1.0f);
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = top - static_cast<int32_t>(n);
    vdl::math3d::Vec3<float> h = sc::Reflection_Vector(1, ir, 1);
    h[0] += shift;
    sc::Calc_StrFac_Crystal_Sxtal(1, top, ir, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, d.refls[n].s2, f2[n]);
  }
  return f2;
}

TEST(Sxtal_Kernels, KeptAtomSumsFollowEveryValueTheyComeFrom) {
  // The kernel keeps each atom's sums between calls; after any change of
  // what they come from, F2 is the one of a freshly prepared table, to the
  // bit, and differs from the F2 before the change.
  struct Case {
    const char* what;
    void (*change)(float& shift);
  } const cases[] = {
      {"x of S", [](float&) { Atom(2).Value[0] += 0.003f; }},
      {"beta12 of the anisotropic atom", [](float&) { Atom(5).Value[15] += 0.0004f; }},
      {"a beta of an isotropic atom", [](float&) { Atom(3).Value[12] = 0.002f; }},
      {"B of O2", [](float&) { Atom(4).Value[3] += 0.3f; }},
      {"occupancy of Pb", [](float&) { Atom(1).Value[4] *= 0.9f; }},
      {"the scattering vectors", [](float& shift) { shift = 0.25f; }},
      {"the group (acentric)",
       [](float&) {
         Phase_Control& ph = Phase(1);
         vdl::symmetry::Set_SpaceGroup("P 21 21 21", ph.Spg);
         ph.Nsym = ph.Spg.Num_Reduced_Ops;
         ph.Cen = ph.Spg.Centrosymmetry_Code;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pbso4 d = Load(4000);
    const int32_t top = Dim.MaxREFLX, bottom = top - static_cast<int32_t>(d.refls.size()) + 1;
    sc::Prepare_Sxtal_Work(1, 1, 0, top, bottom, d.metric);
    const std::vector<float> before = All_F2(d);
    EXPECT_EQ(All_F2(d), before);
    float shift = 0.0f;
    c.change(shift);
    const std::vector<float> kept = All_F2(d, shift);
    sc::Prepare_Sxtal_Work(1, 1, 0, top, bottom, d.metric);
    const std::vector<float> fresh = All_F2(d, shift);
    EXPECT_NE(fresh, before);
    for (std::size_t n = 0; n < fresh.size(); ++n)
      ASSERT_EQ(std::bit_cast<uint32_t>(kept[n]), std::bit_cast<uint32_t>(fresh[n])) << "reflection " << n;
  }
}

TEST(Sxtal_Kernels, StoredPartialAndZeroSpeciesAndTableLimit) {
  // Ten reflections of five atoms in a table of 23 entries: the warning,
  // no write beyond the table, and the unprepared atoms scatter nothing.
  Pbso4 d = Load(23);
  const int32_t top = Dim.MaxREFLX;
  testing::internal::CaptureStdout();
  sc::Prepare_Sxtal_Work(1, 1, 0, top, top - 9, d.metric);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Number of atoms x Reflections too big!: NATM x NREF =      50"), std::string::npos)
      << out;
  EXPECT_NE(out.find("increase MaxPOINT above NATM x NREF"), std::string::npos);
  const Phase_Control& ph = Phase(1);
  // Reflection 5 (entries 21..25) has Pb, S and O1 prepared, reflection 6
  // nothing.
  float part = 0.0f, three = 0.0f, none = -1.0f;
  const int32_t ir = top - 4;
  const vdl::math3d::Vec3<float> h = sc::Reflection_Vector(1, ir, 1);
  sc::Calc_StrFac_Crystal_Sxtal(1, top, ir, 1, ph.Nsym, 5, 0, ph.Cen, h, d.refls[4].s2, part);
  sc::Calc_StrFac_Crystal_Sxtal(1, top, top - 5, 1, ph.Nsym, 5, 0, ph.Cen,
                                sc::Reflection_Vector(1, top - 5, 1), d.refls[5].s2, none);
  Atom(4).Value[4] = Atom(5).Value[4] = 0.0f;
  sc::Calc_StrFac_Crystal_Sxtal(1, top, ir, 1, ph.Nsym, 5, 0, ph.Cen, h, d.refls[4].s2, three);
  EXPECT_GT(part, 0.0f);
  EXPECT_EQ(part, three);
  EXPECT_EQ(none, 0.0f);

  // An atom without a species takes its entry and scatters nothing.
  Atom_Species(1, 1, 1) = 0;
  sc::Prepare_Sxtal_Work(1, 1, 0, top, top, d.metric);
  EXPECT_EQ(sc::Sxtal_Work(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(sc::Sxtal_Work(2, 1), 0.2847f);

  // Irf -4: the stored partial amplitude is added and left as it was.
  Phase_Pat(1, 1).Irf = -4;
  Arr.ASFA(top, 1) = 2.0f * 1.5f;
  Arr.BSFA(top, 1) = 0.0f;
  const vdl::math3d::Vec3<float> h0 = sc::Reflection_Vector(1, top, 1);
  float plain = 0.0f, with = 0.0f;
  Phase_Pat(1, 1).Irf = 4;
  sc::Calc_StrFac_Crystal_Sxtal(1, top, top, 1, ph.Nsym, 5, 0, ph.Cen, h0, d.refls[0].s2, plain);
  const float a = Arr.ASFA(top, 1) / 2.0f;
  Phase_Pat(1, 1).Irf = -4;
  Arr.ASFA(top, 1) = 2.0f * 1.5f;
  sc::Calc_StrFac_Crystal_Sxtal(1, top, top, 1, ph.Nsym, 5, 0, ph.Cen, h0, d.refls[0].s2, with);
  EXPECT_NEAR(with, 4.0f * (a + 1.5f) * (a + 1.5f), 1e-4f * with);
  EXPECT_EQ(Arr.ASFA(top, 1), 3.0f);
}

// The simulation of the same reflections as a Cry 4 run: FF the cctbx F2
// with the scale left out, CORR the extinction of the normal equations,
// FOBS untouched.
TEST(Sxtal_Kernels, SimulatedPbso4IntensitiesAreTheCctbxF2) {
  const Pbso4 d = Load(2000);
  Phase_Control& ph = Phase(1);
  Phase_Pattern& pp = Phase_Pat(1, 1);
  pp.Nrefl_Phase = static_cast<int32_t>(d.refls.size());
  for (int32_t c = 0; c < 3; ++c)
    Phase_Value(1, 6 + c, 1) = d.metric[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)];
  for (int32_t c = 9; c <= 11; ++c) Phase_Value(1, c, 1) = 0.0f;
  Phase_Value(1, 1, 1) = 3.0f;  // a scale the simulation must not apply
  ph.Ext_Model = 1;
  Phase_Value(1, 13, 1) = 0.5f;  // the first extinction parameter
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = Dim.MaxREFLX - static_cast<int32_t>(n);
    Arr.ICOD(ir, 1) = 1;
    Arr.IWW(ir, 1) = 0;  // the arrays of a run start unset
    Arr.FOBS(ir, 1) = -2.0f;
    Arr.SIGM(ir, 1) = 1.0f;
  }
  Pcr.NPHASE = 1;
  Pcr.ICRYG = 4;
  sc::Simulate_Sxtal_Intensities(1);
  std::vector<float> ff, corr;
  double worst = 0.0;
  bool attenuated = false;
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = Dim.MaxREFLX - static_cast<int32_t>(n);
    const Refl& r = d.refls[n];
    worst = std::max(worst, std::abs(Arr.FF(ir, 1) - r.f2) / std::max(r.f2, 0.1));
    EXPECT_EQ(Arr.FOBS(ir, 1), -2.0f);
    attenuated = attenuated || Arr.CORR(ir, 1) < 0.999f;
    ff.push_back(Arr.FF(ir, 1));
    corr.push_back(Arr.CORR(ir, 1));
  }
  EXPECT_LT(worst, 2e-4);
  EXPECT_TRUE(attenuated);
  // The normal equations of the same model give the same values.
  Pcr.ICRYG = 0;
  sc::Calc_Sxtal_Normal_Eq(1, 0);
  for (std::size_t n = 0; n < d.refls.size(); ++n) {
    const int32_t ir = Dim.MaxREFLX - static_cast<int32_t>(n);
    EXPECT_NEAR(Arr.FF(ir, 1), ff[n], 2e-5f * std::max(ff[n], 1.0f)) << n;
    EXPECT_FLOAT_EQ(Arr.CORR(ir, 1), corr[n]) << n;
  }
}

}  // namespace
