// The calculation set-up, the threshold estimate and its generator, the
// point-group tests, and the mended limits of the integrators and the
// form factors.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_model.hpp"

namespace lk = laminar::kernel;

namespace {

// Googletest allows one capture of stdout at a time, so the callable must not start another.
std::string Captured(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// The first model of the fixture (a faulted X-ray stacking), loaded with
// its set-up.
void Load_Graphite() {
  const auto models = physics::Read_Models();
  // ASSERT_TRUE leaves by a plain return, which is why this helper returns void. It ends the
  // helper only, not the test that called it.
  ASSERT_TRUE(physics::Load(models[0]));
}

// The stack is summed through binary powers of l_cnt + 1. For 1022 layers the exponent 1023 fills
// exactly 10 bits, hence max_pow 10; one more layer gives 1024, which needs an eleventh bit and is
// refused.
TEST(CalculationSetUp, LayerCountLimitOfAFiniteStack) {
  Load_Graphite();
  lk::stacking.infinite_stack = false;
  lk::stacking.l_cnt = 1022.0f;
  bool ok = true;
  Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(lk::setup.max_pow, 10);
  lk::stacking.l_cnt = 1023.0f;
  const std::string out = Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            "  ERROR in BINPOW: Invalid exponent     1024\n"
            "  Maximum No. of layers allowed =     1022\n"
            "  Maximum supported by Plyform is    2047\n"
            " => ERROR returned by BINPOW to OPTIMZ\n"
            "    The argument passed was l_cnt+1 =   1024\n");
  // An infinite stack never looks at the count.
  lk::stacking.infinite_stack = true;
  // The failing run left the flag false, so it is set again to make the next result meaningful.
  ok = true;
  Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_TRUE(ok);
}

TEST(CalculationSetUp, ShortcutFlagsAndUncertaintyChecks) {
  Load_Graphite();
  auto& B = lk::layer.Biso;
  // The spread is judged against the mean. In the first case 0.5005 lies about 0.07 percent from
  // the mean of 0.50017 and passes; in the second 1.01 lies about 0.7 percent from 1.0033 and does
  // not.
  const struct {
    double b[3];
    bool same;
  } cases[] = {{{0.5, 0.5, 0.5005}, true}, {{1.0, 1.0, 1.01}, false}, {{1.0, -1.0, 1.0}, false}};
  lk::layer.layer_n_atoms[0] = 3;
  lk::layer.atom_type[0][2] = 1;
  lk::layer.Occ[0][2] = 1.0;
  for (const auto& c : cases) {
    for (int j = 0; j < 3; ++j) B[0][j] = c.b[j];
    // The third case is picked out by its last value. It has to stay last in the table, because
    // the atom count is not put back to 3 inside the loop.
    if (c.b[2] == 1.0) lk::layer.layer_n_atoms[0] = 2;  // Biso 1 and -1: a mean of exactly 0
    bool ok = true;
    Captured([&] { lk::OPTIMZ(ok); });
    EXPECT_EQ(lk::setup.same_Biso[0], c.same) << c.b[0] << " " << c.b[2];
  }
  lk::layer.layer_n_atoms[0] = 2;
  EXPECT_FALSE(lk::setup.all_C_zero);
  EXPECT_FALSE(lk::setup.same_C);
  // A pair below the existence threshold is not checked.
  lk::stacking.C12[1][1] = 5.0;
  // The C12 of 5.0 would be refused for a pair that occurs, so success here shows that the pair
  // was passed over. Its flags are then false, including the one for zero uncertainties.
  lk::stacking.alpha[1][1] = 9.9e-8;
  bool ok = true;
  Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_TRUE(ok);
  EXPECT_FALSE(lk::setup.pair_exists[1][1]);
  EXPECT_FALSE(lk::setup.pair_C_zero[1][1]);
  // With the pair back above the threshold the same C12 is reported, with layers counted from 1.
  lk::stacking.alpha[1][1] = 0.65;
  const std::string out = Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            " ERROR: Non-physical interlayer uncertainty factor C12\n"
            "        for stacking from layer  2 to  2\n"
            "        It is too large relative to C11 and C22\n");
}

TEST(CalculationSetUp, AnImpossibleExplicitStepFailsWithoutEndingTheProcess) {
  const auto models = physics::Read_Models();
  ASSERT_TRUE(physics::Load(models[4]));  // the explicit sequence
  // Row 1 of alpha belongs to layer 2. In the sequence 1, 2, 1 the first step is still possible,
  // and the second is the one reported.
  lk::stacking.alpha[1][0] = 0.0;         // layer 1 can no longer follow layer 2
  lk::stacking.alpha[1][1] = 1.0;
  lk::stacking.l_cnt = 3.0f;
  lk::stacking.layer_sequence[0] = 1;
  lk::stacking.layer_sequence[1] = 2;
  lk::stacking.layer_sequence[2] = 1;
  bool ok = true;
  const std::string out = Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            " => Checking for conflicts in layer stackings . . .\n"
            " ERROR: Layer  1 cannot stack after layer  2\n");
  // One layer makes no transition, so the forbidden step no longer matters although alpha is
  // unchanged.
  lk::stacking.l_cnt = 1.0f;
  ok = true;
  Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_TRUE(ok);
}

// Each sector times its count closes the full circle: 3 * 120, 12 * 30 and 6 * 60 degrees. Either
// both edges are counted with weight one half, or the lower edge counts fully and the upper one is
// skipped, so directions shared by neighbouring sectors are not counted twice.
TEST(CalculationSetUp, IntegrationSectorsOfThePointGroups) {
  Load_Graphite();  // a hexagonal cell
  const double deg = lk::constants.rad2deg;
  const struct {
    int32_t group;
    double phi_min, phi_max, count, weight;
    bool skip;
  } cases[] = {{5, 0.0, 120.0, 3, 1.0, true}, {10, 0.0, 30.0, 12, 0.5, false}, {6, 0.0, 60.0, 6, 0.5, false}};
  for (const auto& c : cases) {
    lk::diffraction.point_group_no = c.group;
    bool ok = true;
    Captured([&] { lk::OPTIMZ(ok); });
    ASSERT_TRUE(ok);
    EXPECT_NEAR(lk::setup.sector_phi_min * deg, c.phi_min, 1e-9) << c.group;
    EXPECT_NEAR(lk::setup.sector_phi_max * deg, c.phi_max, 1e-9) << c.group;
    EXPECT_EQ(lk::setup.sector_count, c.count);
    EXPECT_EQ(lk::setup.edge_weight, c.weight);
    EXPECT_EQ(lk::setup.skip_upper_edge, c.skip);
  }
  lk::diffraction.point_group_no = 3;
  // Group 3 needs to know which vertical mirror is present. With neither flag set OPTIMZ falls
  // back to group 1 and a single sector ending at pi, and still reports success.
  lk::setup.mirror_ac = lk::setup.mirror_bc = false;
  bool ok = true;
  const std::string out = Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_NE(
      out.find(
          " => Plyform is confused about vertical mirrors.\n => To be safe, symmetry is being set to -1\n"),
      std::string::npos);
  EXPECT_EQ(lk::diffraction.point_group_no, 1);
  EXPECT_EQ(lk::setup.sector_count, 1);
  EXPECT_EQ(lk::setup.sector_phi_max, lk::constants.pi);
}

TEST(Threshold, SamplingBoundsWavelengthAndReproducibility) {
  Load_Graphite();
  lk::layer.cell_a = lk::layer.cell_b = 2.0;
  lk::layer.cell_gamma = lk::constants.pi / 2.0;
  lk::Set_Reciprocal_Metric();
  lk::diffraction.lambda = 1.54;
  bool ok = true;
  // For this small cell the estimate shortens the wavelength itself, to 1.54 / 4 = 0.385, and
  // leaves it so in the global record. A caller that needs the old value must restore it, as
  // OPTIMZ does below.
  ASSERT_TRUE(lk::THRESH(ok));
  EXPECT_DOUBLE_EQ(lk::diffraction.lambda, 0.385);
  EXPECT_EQ(lk::setup.h_bound, 3);
  EXPECT_EQ(lk::setup.k_bound, 3);
  const double first = lk::setup.threshold_intensity;
  EXPECT_GT(first, 0.0);
  // The second call starts from the shortened wavelength and must reach exactly the same
  // threshold, so its random samples have to repeat from call to call.
  ASSERT_TRUE(lk::THRESH(ok));
  EXPECT_EQ(lk::setup.threshold_intensity, first);
  // The set-up gives the wavelength back.
  lk::diffraction.lambda = 1.54;
  Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_EQ(lk::diffraction.lambda, 1.54);

  // Edges of 50 offer enough indices at the given wavelength, which therefore stays as it is. The
  // metric must be set again after each change of the cell.
  lk::layer.cell_a = lk::layer.cell_b = 50.0;
  lk::Set_Reciprocal_Metric();
  lk::diffraction.lambda = 1.5406;
  ASSERT_TRUE(lk::THRESH(ok));
  EXPECT_EQ(lk::setup.h_bound, 10);
  EXPECT_EQ(lk::diffraction.lambda, 1.5406);

  // A negative seed starts the sequence afresh and is replaced by 1, so later calls continue it.
  // Putting -1 back repeats the same numbers, which lie from 0 up to but not including 1.
  int32_t seed = -1;
  const double r1 = lk::Uniform_Random(seed);
  EXPECT_EQ(seed, 1);
  const double r2 = lk::Uniform_Random(seed);
  seed = -1;
  EXPECT_EQ(lk::Uniform_Random(seed), r1);
  EXPECT_EQ(lk::Uniform_Random(seed), r2);
  EXPECT_GE(r1, 0.0);
  EXPECT_LT(r1, 1.0);
}

TEST(PointGroup, TestsNeedingLBeyondTheLayerPlaneFailOnAShortRepeat) {
  Load_Graphite();
  // A bound of zero leaves the two-fold test no l to draw from. It clears ok, and GET_SYM passes
  // the failure on by returning 0, which is not a group number.
  lk::setup.l_bound = 0.0;
  int32_t seed = -1;
  bool ok = true;
  const std::string out = Captured([&] { EXPECT_FALSE(lk::TST_ROT(2, seed, ok)); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("ERROR in TST_ROT"), std::string::npos);
  ok = true;
  Captured([&] { EXPECT_EQ(lk::GET_SYM(ok), 0); });
  EXPECT_FALSE(ok);
  // The three-fold test draws l without a lower limit and still runs.
  ok = true;
  lk::TST_ROT(3, seed, ok);
  EXPECT_TRUE(ok);
}

TEST(PointGroup, AGivenGroupThatTheCellContradictsIsFoundAgain) {
  Load_Graphite();
  // Edges of 2.46 and 2.5 rule out a six-fold axis, so the given group is dropped and a search
  // takes its place.
  lk::layer.cell_b = 2.5;
  lk::Set_Reciprocal_Metric();
  lk::diffraction.point_group_no = 10;
  lk::diffraction.point_group = "6/MMM";
  lk::setup.symmetry_done = false;  // a new run
  bool ok = true;
  const std::string out = Captured([&] { lk::OPTIMZ(ok); });
  EXPECT_TRUE(ok);
  // The text is compared up to the result and again after it; the group found is left out here and
  // only bounded by its number below.
  EXPECT_EQ(out.substr(0, out.find("Diffraction point symmetry is found")),
            " The cell a and b dimensions,   2.460 Angstroms by   2.500 Angstroms,\n"
            "    are inconsistent with point group symmetry '6/MMM'\n"
            " Re-evaluating diffraction symmetry\n ");
  EXPECT_NE(out.find("'\n  with a tolerance of one part in    100\n"), std::string::npos);
  EXPECT_LE(lk::diffraction.point_group_no, 4);  // unequal edges: MMM at most
}

TEST(PointGroup, NoTrialsFindNoElement) {
  Load_Graphite();
  // Without trials no symmetry element can be confirmed. That is a valid result, group 1 with ok
  // still true, unlike the 0 returned on failure.
  lk::setup.n_trials = 0;
  bool ok = true;
  EXPECT_EQ(lk::GET_SYM(ok), 1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(lk::diffraction.point_group, "-1");
}

TEST(MendedLimits, OriginOfElectronsLimitingSphereAndAdaptiveOverflow) {
  const auto models = physics::Read_Models();
  ASSERT_TRUE(physics::Load(models[2]));  // electrons
  // The phases of the row must be set before the form factors are asked for. At h = k = l = 0 the
  // electron form factor has a vanishing denominator, and the result is set to exactly zero.
  lk::Set_Atom_HK_Phase(0, 0);
  lk::Get_Layer_Form_Factors(lk::work.layer_f.data(), 0.0, 0.0);
  EXPECT_EQ(lk::work.layer_f[0], lk::Complex(0.0, 0.0));

  // Near the origin of electrons the intensity grows without bound: the
  // bisection runs out of its stack, and that is a failure.
  lk::Prepare_Row(0, 0);
  bool ok = true;
  // The returned 0.0 looks like a valid integral, so only ok tells the failure apart.
  const std::string out = Captured([&] { EXPECT_EQ(lk::AGLQ16(0, 0, 0.0, 1.0, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, " Stack overflow in AGLQ16.\n");

  ASSERT_TRUE(physics::Load(models[0]));  // X-rays
  // The limiting sphere has radius 2 / lambda = 0.2, while h = 2 alone puts the point at about
  // 0.94 for an edge of 2.46. A point outside it has zero intensity and is not an error.
  lk::diffraction.lambda = 10.0;
  ok = true;
  EXPECT_EQ(lk::PNTINT(2, 0, 0.5, ok), 0.0);
  EXPECT_TRUE(ok);
}

TEST(Integrators, IntervalsAndFlags) {
  Load_Graphite();
  lk::Prepare_Row(1, 0);
  // ok starts false to show that an empty interval sets it true.
  bool ok = false;
  EXPECT_EQ(lk::GLQ16(1, 0, 0.5, 0.5, ok), 0.0);
  EXPECT_TRUE(ok);
  // GLQ16 refuses reversed limits, and AGLQ16 adds its own message before handing the failure on.
  std::string out = Captured([&] { EXPECT_EQ(lk::AGLQ16(1, 0, 0.7, 0.5, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            " GLQ16: Illegal integration interval!\n"
            " h =    1, k =    0, l0 =  0.70000    , l1 =  0.50000    \n"
            " GLQ16 returned an error to AGLQ16.\n"
            "   at: h =   1 k =   0 l1 =  0.70000     l2 =  0.50000    \n");
  // Over a real interval a flag that is false on entry is taken as an error from the
  // interpolation, so callers must set ok true first.
  ok = false;
  out = Captured([&] { EXPECT_EQ(lk::GLQ16(1, 0, 0.5, 0.7, ok), 0.0); });
  EXPECT_EQ(out,
            " POLINT returned an error to APPR_F.\n"
            " GLQ16: ERROR returned from APPR_F\n"
            " h =    1, k =    0, l0 =  0.50000    , l1 =  0.70000    \n");
  // A constant intensity integrates to its value times the length: an
  // explicit single layer of constant form factor.
  lk::stacking.recursive = false;
  lk::stacking.explicit_seq = true;
  lk::stacking.l_cnt = 1.0f;
  lk::stacking.layer_sequence[0] = 1;
  lk::layer.atom_pos[0][0][2] = lk::layer.atom_pos[0][1][2] = 0.0;
  lk::diffraction.radiation_type = lk::NEUTRON;
  lk::layer.neutron_length[0] = 0.5;
  lk::layer.Biso[0][0] = lk::layer.Biso[0][1] = 0.0;
  ok = true;
  // The row was last prepared for 1 0. At h = k = 0, with both z and Biso zero, the intensity no
  // longer depends on l: two atoms of length 0.5 give 4 * 0.25 = 1, over a length of 1.5.
  lk::Prepare_Row(0, 0);
  const double value = lk::GLQ16(0, 0, 0.25, 1.75, ok);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(value, 1.5 * 4.0 * 0.25, 1e-13);
}

}  // namespace
