// The refinement of the stacking model: the calculated profile with its
// backgrounds, shares and excluded points, the checks of what the fit
// divides by, and a fit of the faulted wurtzite model back to its fault
// probability and scale from a pattern it made itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "laminar/input/input.hpp"
#include "laminar/listing/listing.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/refine/refine.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/threads/pool.hpp"
#include "zns_model.hpp"

namespace {

namespace li = laminar::input;
namespace lk = laminar::kernel;
namespace lp = laminar::powder;
namespace lr = laminar::refine;

// A file that cannot be opened gives an empty list rather than an error, because the first getline
// fails. Callers check the number of lines before they index into the result.
std::vector<std::string> File_Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Each position is computed from its index rather than by adding the step repeatedly, so rounding
// does not build up over a long pattern. Intensities and sigmas start at 1, which leaves no zero
// variance for the checks to refuse unless a test puts one in.
vdl::patterns::Diffraction_Pattern Pattern(int32_t n, float x0, float step) {
  vdl::patterns::Diffraction_Pattern p;
  vdl::patterns::Allocate_Diffraction_Pattern(p, n);
  for (int32_t i = 0; i < n; ++i)
    p.x[i] = x0 + step * static_cast<float>(i), p.y[i] = 1.0f, p.sigma[i] = 1.0f;
  return p;
}

TEST(Refine, ProfileSharesExcludedPointsAndChebyshev) {
  // No input is read here: the test sets by hand the model fields it depends on.
  li::Allocate_Model_Arrays();
  auto& m = li::model;
  const int32_t n = 10;
  lk::calculation.n_points = n;
  m.scale_factor = 2.0f;
  for (int32_t i = 0; i < n; ++i) lp::broadened_spectrum[i] = 3.0;  // main area 2 * 30 = 60
  m.N_Bgr_Patterns = 2;
  m.Bgr_Scales[0] = 3.0f, m.Bgr_Scales[1] = 0.5f;
  // Each area is the scale times the sum over the ten points: 3 * 10 * 1 = 30 and 0.5 * 10 * 2 =
  // 10. With the main 60 the total is 100, so each expected percentage equals its area.
  li::Bgr_Intensities = {std::vector<float>(n, 1.0f), std::vector<float>(n, 2.0f)};  // areas 30, 10
  // The limits fall exactly on the points at 12 and 13, indices 2 and 3, so the test shows that
  // both ends of a region belong to it.
  m.n_excluded = 1, m.excl_low = {12.0f}, m.excl_high = {13.0f};
  m.bgr_chebyshev = true, m.N_Cheb_Coeffs = 2;
  m.Cheb_Coeffs[0] = 1.0f, m.Cheb_Coeffs[1] = 0.5f;
  auto obs = Pattern(n, 10.0f, 1.0f);  // 10..19
  // Filled with 9 so that the zeros expected at the excluded points must have been written by the
  // call and not left over from the start.
  std::vector<float> fvec(n, 9.0f);
  float chi2 = 0.0f, r = 0.0f;
  ASSERT_TRUE(lr::Calc_Pattern_Residuals(obs, fvec, 2, chi2, r));
  ASSERT_EQ(lr::state.percentages.size(), 3u);
  EXPECT_NEAR(lr::state.percentages[0], 60.0f, 1e-4);
  EXPECT_NEAR(lr::state.percentages[1], 30.0f, 1e-4);
  EXPECT_NEAR(lr::state.percentages[2], 10.0f, 1e-4);
  // Points on and inside the excluded limits have no residual.
  EXPECT_EQ(fvec[2], 0.0f);
  EXPECT_EQ(fvec[3], 0.0f);
  // Chebyshev in t = 2 (x - mid) / (x_max - x_min): t = -1 and +1 at the ends,
  // cos(2u) = 2t^2 - 1, so 1 + 0.5 at both; the middle of the range differs.
  const float base = 6.0f + 3.0f + 1.0f;
  // The base is 2 * 3 + 3 * 1 + 0.5 * 2 = 10, and the Chebyshev terms add 1 + 0.5, so both ends
  // come to 11.5.
  EXPECT_NEAR(obs.y_calc[0], base + 1.5f, 1e-5);
  EXPECT_NEAR(obs.y_calc[n - 1], base + 1.5f, 1e-5);
  // Index 4 is x = 14, with 14.5 the middle of 10..19, so t = -1/9. The second term is 0.5 * (2/81
  // - 1) = -0.488 and the expected intensity is about 10.512, which a wrongly scaled t would miss.
  const double t = 2.0 * (14.0 - 14.5) / 9.0;
  EXPECT_NEAR(obs.y_calc[4], base + 1.0 + 0.5 * (2.0 * t * t - 1.0), 1e-5);
  EXPECT_TRUE(std::isfinite(chi2));
  // A streak whose calculated intensity is zero is refused, not logged.
  m.exp_streak = true;
  // Index 5 is x = 15, outside the excluded region. The two backgrounds still give 4 there, so the
  // refusal has to come from the spectrum itself and not from the total. The message counts points
  // from one, hence "point 6".
  lp::broadened_spectrum[5] = 0.0;
  EXPECT_FALSE(lr::Calc_Pattern_Residuals(obs, fvec, 2, chi2, r));
  EXPECT_NE(lr::state.failure.find("point 6"), std::string::npos);
  // The model is a global shared by the tests of this process, so the streak option is switched
  // off again.
  m.exp_streak = false;
}

TEST(Refine, ZeroVarianceAndTooFewPointsAreRefused) {
  li::Allocate_Model_Arrays();
  auto obs = Pattern(4, 10.0f, 1.0f);
  std::string message;
  // Four points pass with a count of 3 and fail with 4: the points must outnumber the count, not
  // just equal it.
  EXPECT_TRUE(lr::Check_Observations(obs, 3, message));
  EXPECT_FALSE(lr::Check_Observations(obs, 4, message));
  EXPECT_NE(message.find("4 points"), std::string::npos);
  // The count passed next is 1, so the number of points cannot be the reason for the refusal.
  // Index 2 is reported as point 3.
  obs.sigma[2] = 0.0f;
  EXPECT_FALSE(lr::Check_Observations(obs, 1, message));
  EXPECT_NE(message.find("point 3"), std::string::npos);
  // Unless the point is excluded.
  li::model.n_excluded = 1, li::model.excl_low = {11.5f}, li::model.excl_high = {12.5f};
  // The region 11.5 to 12.5 takes out only x = 12, the point with zero variance. Three points
  // remain, still more than the count of 1.
  EXPECT_TRUE(lr::Check_Observations(obs, 1, message));
}

// The wurtzite model with its fault probability refined under one parameter
// (p and 1 - p moving together) and the scale under another.
// The fault's codes on the LT lines (1,1), (1,2), (2,1), (2,2): one
// parameter, p on the repeats and 1 - p on the alternations.
using Fault_Codes = std::array<const char*, 4>;
// The common magnitude ties the four probabilities to one parameter and the sign gives the
// direction each moves in. When p falls from 0.2 to 0.1, 1 - p rises from 0.8 to 0.9, so the
// probabilities leaving each layer keep their sum of 1.
constexpr Fault_Codes Repeats_Plus = {" 21 0 0 0", " -21 0 0 0", " -21 0 0 0", " 21 0 0 0"};

// Builds the input text of a fit: the model from zns::Options with the given fault, then the codes
// that say what is refined. A scale code of "0" leaves the scale fixed, while "11" refines it.
std::vector<std::string> Refinable(double fault, const std::string& scale_code,
                                   const Fault_Codes& codes = Repeats_Plus) {
  zns::Options o;
  o.fault = fault;
  o.broadening = "PSEUDO-VOIGT  0.02 -0.01 0.01 0.3 100000 100000";
  // Tests depend on this text. They build observed patterns on the same 24 to 60 grid in steps of
  // 0.05, replace the CORRMAX line by its exact wording, and insert lines ahead of the three that
  // end it.
  o.calculation =
      "LMA\nCORRMAX 50\nMAXFUN 40\nTOL 0.0001\nNPRINT 0\nPOWDER 24 60 0.05\nEXPERIMENTAL\n"
      "FILE obs.dat 1000 " +
      scale_code + "\nFFORMAT XY\nBGRCHEB 1\n0\n0";
  std::vector<std::string> lines = zns::Lines(o);
  int lt = 0;
  // The line after each LT line holds its codes and is overwritten, so the loop stops one line
  // before the end. The codes are taken in the order of the LT lines, and there must be no more
  // than four of those, the size of the array.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("LT ", 0) == 0) lines[i + 1] = codes[lt++];
  return lines;
}

// Reads the lines into a freshly reset model and then sets up the kernel from it. It returns false
// if either step fails, and after a failed read the kernel is not set up. Changes that a test
// makes to the model by hand belong after this call.
bool Prepare(const std::vector<std::string>& lines) {
  lk::Reset_Model();
  lk::sfc_name = std::string(QS_SOURCE_DIR) + "/data/data.sfc";
  if (!li::Read_Lmnr_Lines(lines)) return false;
  bool prepared = false;
  return laminar::run::Set_Up_Kernel("zns.lmnr", -1, prepared) && prepared;
}

TEST(Refine, ListingRepeatsTheFitSettingsAndObservedData) {
  std::vector<std::string> lines = Refinable(0.2, "11");
  // The block goes in before the last three lines, BGRCHEB and its two values, which have to stay
  // together.
  lines.insert(lines.end() - 3, {"EXCLUDED_REGIONS 1", "30.5 31.25"});
  ASSERT_TRUE(Prepare(lines)) << li::Err_Lmnr_Mess;
  // The process number in the name keeps test processes running at the same time from overwriting
  // each other's file.
  const std::string name = "l3_dump_" + std::to_string(getpid()) + ".out";
  const int unit = 33;
  ASSERT_EQ(records::Open(unit, name, {records::Open_Status::Replace, records::Open_Action::Write}),
            records::Ok);
  records::Mark_Report(unit);  // as the run's listing is
  // The listing goes to the unit, but problems are reported on the console, so the console is
  // captured and searched as well.
  testing::internal::CaptureStdout();
  laminar::listing::DUMP("zns.lmnr", unit);
  const std::string console = testing::internal::GetCapturedStdout();
  records::Close(unit);
  std::vector<std::string> out = File_Lines(name);
  std::remove(name.c_str());
  EXPECT_EQ(console.find("Problem with calculation section"), std::string::npos) << console;
  ASSERT_GE(out.size(), 14u);
  // Only the end of the listing is compared. The regions were put after FFORMAT in the input but
  // are expected before it here, so the listing follows its own order and not that of the input.
  const std::vector<std::string> tail(out.end() - 14, out.end());
  const std::vector<std::string> expected = {" CALCULATION  ",
                                             " LMA",
                                             " CORRMAX      50",
                                             " MAXFUN       40",
                                             " TOL         0.0001",
                                             " Nprint      0",
                                             "  ",
                                             "  ",
                                             "  ",
                                             " EXPERIMENTAL",
                                             " FILE  obs.dat             ",
                                             " EXCLUDED_REGIONS   1",
                                             "   30.5000   31.2500",
                                             " FFORMAT  XY                  "};
  EXPECT_EQ(tail, expected);
}

// The lines of the console from the correlations to the final list's
// end, before the final Chi2.
std::vector<std::string> Final_Block(const std::string& console) {
  std::vector<std::string> block;
  bool in = false;
  std::istringstream s(console);
  for (std::string l; std::getline(s, l);) {
    // Tested before anything is stored, so the Chi2 line itself stays out of the block. If no
    // correlation matrix was printed before it, the block is empty.
    if (l.find("Final value of Chi2") != std::string::npos) break;
    in = in || l.find("Correlation Matrix") != std::string::npos;
    if (in) block.push_back(l);
  }
  return block;
}

// The pattern is made at fault 0.1 and scale 1000, and each fit starts away from it at 0.2 and
// 700. Both parameters therefore have to move to reach the known answer.
TEST(Refine, FaultedWurtziteRefinesBackToItsModel) {
  // The observed pattern: the model at fault 0.1 and scale 1000, counts
  // weighted by their own variance.
  ASSERT_TRUE(Prepare(Refinable(0.1, "0")));
  // These are globals that may hold values from an earlier test, so they are set before the
  // spectrum is computed directly instead of through a fit.
  lp::recompute_spectrum = 0, lp::cost_call_count = 0;
  bool ok = true;
  lp::GOSPEC(ok);
  ASSERT_TRUE(ok);
  const int32_t n = lk::calculation.n_points;
  // This grid must agree with the POWDER line of Refinable, because observed and calculated
  // intensities are compared by index.
  auto obs = Pattern(n, 24.0f, 0.05f);
  for (int32_t i = 0; i < n; ++i) {
    obs.y[i] = static_cast<float>(1000.0 * lp::broadened_spectrum[i]);
    // The variance equals the count but is kept at 1 or more, since the residuals divide by it and
    // a zero variance is refused.
    obs.sigma[i] = std::max(obs.y[i], 1.0f);
  }
  // The parameter carried with either sign: the final list names the
  // refined value of the quantity it names (alpha0101), its deviation and
  // its correlations (all of them listed, CORRMAX 0) the same either way.
  const Fault_Codes repeats_minus = {" -21 0 0 0", " 21 0 0 0", " 21 0 0 0", " -21 0 0 0"};
  std::vector<std::vector<std::string>> blocks;
  for (const Fault_Codes& codes : {Repeats_Plus, repeats_minus}) {
    SCOPED_TRACE(codes[0]);
    std::vector<std::string> lines = Refinable(0.2, "11", codes);
    std::replace(lines.begin(), lines.end(), std::string("CORRMAX 50"), std::string("CORRMAX 0"));
    ASSERT_TRUE(Prepare(lines));
    // Five quantities are refined by two parameters: the scale has its own, and the four
    // probabilities share the other.
    ASSERT_EQ(li::N_Params, 2);
    EXPECT_EQ(li::refined.names,
              (std::vector<std::string>{"Scale_Factor", "alpha0101", "alpha0102", "alpha0201", "alpha0202"}));
    li::model.scale_factor = 700.0f;
    // Entry 0 is the scale, as the names just checked show. The model, the refined value and the
    // parameter must all hold the same start of 700, or the fit would begin from values that
    // disagree.
    li::refined.values[0] = li::refined.param_values[0] = 700.0f;
    // Assigned anew for each sign, so the second fit starts from the same observed pattern as the
    // first.
    lr::observed = obs;
    testing::internal::CaptureStdout();
    const bool refined = lr::Refine_Stacking_Model("zns.lmnr");
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(refined);
    EXPECT_NEAR(lk::stacking.alpha[0][0], 0.1, 2e-3);
    EXPECT_NEAR(lk::stacking.alpha[0][1], 0.9, 2e-3);
    EXPECT_NEAR(li::model.scale_factor, 1000.0f, 3.0f);
    // The fitted probability must reach the input model as well as the kernel's matrix, because
    // the final list is checked against the model's value below.
    EXPECT_NEAR(li::model.trans_values[0][0][0], 0.1f, 2e-3);
    // The pattern has no noise, so a good fit brings Chi2 close to zero and not to about one.
    EXPECT_LT(lr::state.chi2, 1e-2);
    EXPECT_GE(lr::state.iteration, 1);
    blocks.push_back(Final_Block(console));
    const auto at = std::find_if(blocks.back().begin(), blocks.back().end(), [](const std::string& l) {
      return l.find("    alpha0101 ") != std::string::npos;
    });
    ASSERT_NE(at, blocks.back().end()) << console;
    std::istringstream row(*at);
    std::string name;
    int index = 0, number = 0;
    double value = 0.0;
    row >> index >> name >> number >> value;
    // The list prints rounded values, and 5e-6 is half a unit in the fifth decimal.
    EXPECT_NEAR(value, li::model.trans_values[0][0][0], 5e-6) << *at;
  }
  // Two empty blocks would also compare equal, so the blocks must first be shown to have content.
  ASSERT_GE(blocks[0].size(), 8u);
  EXPECT_EQ(blocks[0], blocks[1]);
}

TEST(Broadening, PseudoVoigtSpreadIsTheSameOnOneThreadAndOnEight) {
  // 4501 points: the spread's output points fall in several chunks.
  zns::Options o;
  o.broadening = "PSEUDO-VOIGT  0.02 -0.01 0.01 0.3 100000 100000";
  o.calculation = "SIMULATION\nPOWDER 10 100 0.02\n";
  ASSERT_TRUE(Prepare(zns::Lines(o)));
  std::vector<std::vector<double>> patterns;
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    // Both passes start from the same settings, which leaves the number of threads as the only
    // difference between them.
    lp::recompute_spectrum = 1, lp::cost_call_count = 0;
    lk::diffraction.broadening_type = lk::PSEUDO_VOIGT;
    bool ok = true;
    lp::GOSPEC(ok);
    ASSERT_TRUE(ok);
    // The values are copied because the next pass writes into the same array, and only the first
    // n_points belong to this pattern.
    patterns.emplace_back(lp::broadened_spectrum.begin(),
                          lp::broadened_spectrum.begin() + lk::calculation.n_points);
  }
  // The thread count outlasts the test, so it is put back before a failed assertion below can end
  // the test early.
  vdl::threads::Set_Thread_Count(0);
  ASSERT_EQ(patterns[0].size(), 4501u);
  // Two patterns of zeros would be equal too, so there must be some intensity.
  EXPECT_GT(*std::max_element(patterns[0].begin(), patterns[0].end()), 0.0);
  // The comparison is exact, without a tolerance: how the points are divided among threads must
  // not change even the last bit of a sum.
  EXPECT_EQ(patterns[0], patterns[1]);
}

TEST(Refine, ScaleAloneComputesTheSpectrumOnce) {
  ASSERT_TRUE(Prepare(Refinable(0.1, "0")));
  lp::recompute_spectrum = 0, lp::cost_call_count = 0;
  bool ok = true;
  lp::GOSPEC(ok);
  const int32_t n = lk::calculation.n_points;
  auto obs = Pattern(n, 24.0f, 0.05f);
  for (int32_t i = 0; i < n; ++i) {
    obs.y[i] = static_cast<float>(1000.0 * lp::broadened_spectrum[i]);
    obs.sigma[i] = std::max(obs.y[i], 1.0f);
  }
  std::vector<std::string> lines = Refinable(0.1, "11");
  // The text compared must match the code lines of Repeats_Plus exactly, leading space included.
  // With those codes set to zero the scale is the only quantity refined, as the check of the names
  // confirms.
  for (std::string& l : lines)
    if (l == " 21 0 0 0" || l == " -21 0 0 0") l = " 0 0 0 0";
  ASSERT_TRUE(Prepare(lines));
  ASSERT_EQ(li::refined.names, (std::vector<std::string>{"Scale_Factor"}));
  lr::observed = obs;
  const int unit = 33;
  ASSERT_EQ(
      records::Open(unit, "l3_iterations.out", {records::Open_Status::Replace, records::Open_Action::Write}),
      records::Ok);
  lr::Listing_Unit = unit;
  ASSERT_TRUE(lr::Refine_Stacking_Model("zns.lmnr"));
  records::Close(unit);
  // The unit used here is closed, so later fits must not be left writing to it.
  lr::Listing_Unit = 20;
  const auto listing = File_Lines("l3_iterations.out");
  std::remove("l3_iterations.out");
  // Iteration 0 is the first trial: its table, then the R-factor and Chi2.
  ASSERT_GE(listing.size(), 5u);
  EXPECT_EQ(listing[0], " " + std::string(96, '-'));
  EXPECT_EQ(
      listing[1],
      "              Parameter Name           New_Value     Old_Value    Multiplier         Shift ParNum");
  EXPECT_EQ(listing[3].substr(0, 33), " State(  1):  Scale_Factor       ");
  // The label takes 34 characters, and the new value, old value and multiplier take 14 each, so
  // the shift starts at 34 + 42 = 76. It is zero because no step has been taken before the first
  // trial.
  EXPECT_EQ(listing[3].substr(34 + 3 * 14), "       0.00000    1");
  EXPECT_EQ(listing[4].substr(0, 18), " => Iteration    0");
  EXPECT_EQ(lr::state.kernel_preparations, 1);  // the first evaluation's only
  EXPECT_NEAR(li::model.scale_factor, 1000.0f, 0.5f);
}

}  // namespace

namespace {

TEST(Profile, ScaleFormatExcludedPointsAndAverageCell) {
  ASSERT_TRUE(zns::Prepare(zns::Options{}));
  auto& m = li::model;
  // ABAB: the sum of the shifts 1 -> 2 and 2 -> 1 is (1, 1, 2), so c' = sqrt(a^2 + 4 c^2).
  m.calc_aver_cell = true, m.stack_count = 2, m.stack_layers[0] = 1, m.stack_layers[1] = 2,
  m.stack_layers[2] = 1;
  m.aver_spg_given = true, m.aver_spg_symbol = "P 1";
  // Reflections are expected up to 42 degrees, two beyond this limit.
  m.th2_max_deg = 40.0f;
  m.n_excluded = 1, m.excl_low = {21.0f}, m.excl_high = {22.0f};
  auto obs = Pattern(4, 20.0f, 1.0f);
  obs.y = {2500000.0f, 1000.0f, 1000.0f, 1000.0f};
  obs.y_calc = {2400000.0f, 900.0f, 900.0f, 900.0f};
  obs.y_min = 1000.0f;
  const int unit = 31;
  ASSERT_EQ(
      records::Open(unit, "l3_profile.prf", {records::Open_Status::Replace, records::Open_Action::Write}),
      records::Ok);
  lr::Write_Laminar_Prf_File(obs, unit);
  records::Close(unit);
  const auto lines = File_Lines("l3_profile.prf");
  std::remove("l3_profile.prf");
  ASSERT_GT(lines.size(), 9u);
  const double a = 3.811, c = 3.117;
  // The a^2 is the squared length of a + b, which equals a when the two axes are equal and 120
  // degrees apart. With these values c' = sqrt(14.524 + 38.863), about 7.307.
  EXPECT_NEAR(m.aver_cell[2], std::sqrt(a * a + 4 * c * c), 1e-4);
  // H = 0.1, f = 250000: f8.0 columns; the difference column is d - f/4,
  // and 0 - f/4 on the excluded points 21 and 22.
  EXPECT_EQ(lines[3], "      21.00000      22.00000");
  // At 20 degrees the intensities 2500000 and 2400000 become 250000 and 240000. Their difference
  // of 10000 less 62500 gives -52500.
  EXPECT_EQ(lines[5], "     20.0000\t 250000.\t 240000.\t -52500.\t    -25.");
  // An excluded point keeps its observed and calculated values, and only its difference counts as
  // zero, giving -62500. The point at 23 is not excluded and shows its difference of 10, giving
  // -62490.
  EXPECT_EQ(lines[6], "     21.0000\t    100.\t     90.\t -62500.\t    -25.");
  EXPECT_EQ(lines[8], "     23.0000\t    100.\t     90.\t -62490.\t    -25.");
  // One phase with the reflections of P 1 below 2theta 42 degrees; each line
  // at the position of its d spacing.
  const int32_t count = std::stoi(lines[2].substr(0, 6));
  ASSERT_GT(count, 0);
  // Five heading lines, one of them the excluded region, and four points come before the
  // reflections, so the first reflection is at index 9.
  ASSERT_EQ(lines.size(), 9u + static_cast<std::size_t>(count));
  std::istringstream first(lines[9]);
  double pos = 0.0;
  first >> pos;
  EXPECT_GT(pos, 0.0);
  EXPECT_LT(pos, 42.0);
  EXPECT_NE(lines[9].find("\t        \t        \t        \t        \t       0\t("), std::string::npos)
      << lines[9];
  // The model is global, so the options set here are cleared for the tests that follow.
  m.calc_aver_cell = false, m.aver_spg_given = false, m.n_excluded = 0;
}

// The Bragg positions of an average cell and group against python3-cctbx's
// reflections (tools/laminar/make_bragg_fixture.py).
TEST(Profile, BraggPositionsAreTheGroupsReflections) {
  std::ifstream fixture(std::string(QS_TEST_DATA) + "/average_bragg.txt");
  struct Case {
    std::array<float, 6> cell{};
    std::string symbol;
    float last = 0.0f;
    std::vector<double> positions;
  };
  std::vector<Case> cases;
  for (std::string line; std::getline(fixture, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      Case c;
      for (float& v : c.cell) w >> v;
      // Reads the first bar. The symbol may contain spaces, so it is taken whole up to the second
      // bar and then trimmed.
      std::string bar;
      w >> bar;
      std::getline(w, c.symbol, '|');
      c.symbol = vdl::Trimmed(c.symbol, vdl::Trim::Both);
      w >> c.last;
      cases.push_back(c);
    } else if (tag == "refl") {
      // The indices are read only to get past them, as positions alone are compared. A refl line
      // belongs to the last case read, so a case line must come before it.
      int h, k, l;
      double t;
      w >> h >> k >> l >> t;
      cases.back().positions.push_back(t);
    }
  }
  // Also catches a fixture that could not be opened, which would otherwise leave nothing to
  // compare.
  ASSERT_EQ(cases.size(), 2u);
  ASSERT_TRUE(zns::Prepare(zns::Options{}));
  auto& m = li::model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    m.aver_cell_given = true, m.aver_cell = c.cell;
    m.aver_spg_given = true, m.aver_spg_symbol = c.symbol;
    m.th2_max_deg = c.last;
    const auto obs = Pattern(2, 20.0f, 1.0f);
    const std::string name = "l3_bragg_" + std::to_string(getpid()) + ".prf";
    ASSERT_EQ(records::Open(31, name, {records::Open_Status::Replace, records::Open_Action::Write}),
              records::Ok);
    lr::Write_Laminar_Prf_File(obs, 31);
    records::Close(31);
    const auto lines = File_Lines(name);
    std::remove(name.c_str());
    std::vector<double> positions;
    // Without an excluded region the heading is four lines long, and the two points follow it, so
    // the reflections start at index 6.
    for (std::size_t i = 4 + 2; i < lines.size(); ++i) positions.push_back(std::stod(lines[i].substr(0, 12)));
    // The lines of the file need not be in order of position, and the comparison goes entry by
    // entry against the fixture's list.
    std::sort(positions.begin(), positions.end());
    // Equal counts show that no reflection allowed by the group is lost and no forbidden one is
    // written.
    ASSERT_EQ(positions.size(), c.positions.size());
    for (std::size_t r = 0; r < positions.size(); ++r) EXPECT_NEAR(positions[r], c.positions[r], 2e-3) << r;
  }
  m.aver_cell_given = false, m.aver_spg_given = false;
}

}  // namespace

namespace {

TEST(RewrittenInput, ReadsBackToTheSameModelAndCodes) {
  std::vector<std::string> lines = Refinable(0.2, "11");
  ASSERT_TRUE(Prepare(lines));
  // The input from Refinable has no excluded region, so one is added to the model by hand to show
  // that the writer carries it.
  li::model.n_excluded = 1, li::model.excl_low = {30.5f}, li::model.excl_high = {31.25f};
  li::model.table_given[3] = true;
  const int unit = 32;
  ASSERT_EQ(records::Open(unit, "l3_new.lmnr", {records::Open_Status::Replace, records::Open_Action::Write}),
            records::Ok);
  ASSERT_TRUE(li::Write_Lmnr_File(unit));
  records::Close(unit);
  // These are copies, because reading the file back replaces the contents of both globals.
  const li::Input_Model before = li::model;
  const li::Refined_List refined = li::refined;
  // Resetting first keeps values of the old model from surviving and hiding something the file
  // failed to carry.
  lk::Reset_Model();
  ASSERT_TRUE(li::Read_Lmnr_File("l3_new.lmnr")) << li::Err_Lmnr_Mess;
  std::remove("l3_new.lmnr");
  const auto& after = li::model;
  EXPECT_EQ(after.gen_codes, before.gen_codes);
  EXPECT_EQ(after.gen_numbers, before.gen_numbers);
  EXPECT_EQ(after.trans_numbers, before.trans_numbers);
  EXPECT_EQ(li::refined.names, refined.names);
  EXPECT_EQ(li::refined.multipliers, refined.multipliers);
  EXPECT_EQ(after.layer.cell_a, before.layer.cell_a);
  // The angle is allowed a difference in its last digits, unlike the cell edge above, which must
  // come back exactly.
  EXPECT_NEAR(after.layer.cell_gamma, before.layer.cell_gamma, 1e-12);
  EXPECT_EQ(after.diffraction.broad_Dg, before.diffraction.broad_Dg);
  EXPECT_EQ(after.diffraction.broad_u, before.diffraction.broad_u);
  EXPECT_EQ(after.diffraction.trim_origin, before.diffraction.trim_origin);
  EXPECT_EQ(after.stacking.alpha, before.stacking.alpha);
  EXPECT_EQ(after.stacking.infinite_stack, before.stacking.infinite_stack);
  EXPECT_NEAR(after.layer.atom_pos[0][1][2], before.layer.atom_pos[0][1][2], 1e-7);
  EXPECT_EQ(after.scale_factor, before.scale_factor);
  EXPECT_EQ(after.obs_file, before.obs_file);
  EXPECT_EQ(after.excl_high, before.excl_high);
  EXPECT_EQ(after.Cheb_Coeffs, before.Cheb_Coeffs);
  EXPECT_EQ(after.run_mode, li::LMA);
  EXPECT_EQ(after.maxfun, before.maxfun);
  EXPECT_FLOAT_EQ(after.tol, before.tol);
}

}  // namespace
