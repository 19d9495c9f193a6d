/*
 * Runs of powder instruments, read from fixture files or built in memory, are added into a
 * diffraction pattern and compared with stored oracle values or with sums worked out in the test.
 * The usual path is Read_Runs or a builder, then Sum_Numors_To_Pattern or Sum_Numors_PWK, then
 * Expect_Pattern or direct checks. The reading and summing calls report through the global pair
 * Err_Instrm_Data and Err_Instrm_Data_Mess, so a test has to look at them before the next call.
 * The refusal tests pass faulty lists and runs and check the message, and some also check that the
 * pattern comes back without points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "vdl/instrument/summing.hpp"

namespace {

using namespace vdl::instrument;
using fixture::Json;
using vdl::patterns::Diffraction_Pattern;

// Result k comes from files[k], so the active flags of a test line up with its file list by index.
// A failed read is recorded with its file name but does not stop the loop, and the vector keeps
// its full length.
std::vector<Powder_Numor> Read_Runs(const std::vector<std::string>& files, const char* code) {
  std::vector<Powder_Numor> runs(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    Read_Powder_Numor_File(fixture::Data(files[k]), code, runs[k]);
    EXPECT_FALSE(Err_Instrm_Data) << files[k] << ": " << Err_Instrm_Data_Mess;
  }
  return runs;
}

// The pattern's grid, means, variances (and contribution counts when the
// fixture has them) against the oracle's.
void Expect_Pattern(const Diffraction_Pattern& pat, const Json& want, const std::string& what, double tol) {
  // ASSERT leaves only this helper, not the calling test. It is needed here because the loop below
  // indexes the pattern by the oracle's length.
  ASSERT_EQ(static_cast<std::size_t>(pat.n_points), want["x"].items.size()) << what;
  const bool counts = want.members.count("count") > 0;
  for (std::size_t i = 0; i < want["x"].items.size(); ++i) {
    const double y = want["y"][i].number, v = want["sigma"][i].number;
    EXPECT_FLOAT_EQ(pat.x[i], want["x"][i].number) << what << " x " << i;
    // The tolerance is relative for values above 1 in size and absolute below that. With tol 2e-5
    // a mean of 5000 may be off by 0.1, a mean of 0.3 by 0.00002.
    EXPECT_NEAR(pat.y[i], y, tol * std::max(1.0, std::abs(y))) << what << " y " << i;
    EXPECT_NEAR(pat.sigma[i], v, tol * std::max(1.0, std::abs(v))) << what << " sigma " << i;
    if (counts) {
      EXPECT_EQ(pat.contrib_count[i], want["count"][i].number) << what << " count " << i;
    }
  }
}

TEST(Summing, PWKMergeAgainstSplinesOfTheCounters) {
  const Json e = fixture::Load_Json("sums.json")["pwk_merge"];
  const auto runs = Read_Runs({"sum_pwk1.dat", "sum_pwk2.dat", "sum_pwk3.dat"}, "PWK");
  // The second run is read but switched off, so its counts must leave no trace in the pattern. The
  // counting time at the end of the loop is therefore that of runs 0 and 2 alone.
  const bool active[] = {true, false, true};
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwk.txt"), "PWK", cal);
  ASSERT_FALSE(Err_Instrm_Data);
  // The same runs are summed without and with the calibration. A fresh pattern in each pass keeps
  // the second result from leaning on the first.
  for (const bool with_cal : {false, true}) {
    Diffraction_Pattern pat;
    Sum_Numors_To_Pattern(runs, 3, active, pat, std::nullopt, std::nullopt, with_cal ? &cal : nullptr);
    ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
    const Json& want = e[with_cal ? "cal" : "raw"];
    Expect_Pattern(pat, want, with_cal ? "cal" : "raw", 2e-5);
    EXPECT_FLOAT_EQ(pat.step, want["step"].number);
    EXPECT_FLOAT_EQ(pat.monitor, want["monitor"].number);
    EXPECT_EQ(pat.format_tag, "PWK");
    EXPECT_FLOAT_EQ(pat.count_time, runs[0].time + runs[2].time);
  }
}

TEST(Summing, PWNMergeAgainstSplinesOfTheDetectors) {
  const Json e = fixture::Load_Json("sums.json")["pwn_merge"];
  const auto runs = Read_Runs({"sum_pwn1.dat", "sum_pwn2.dat"}, "PWN");
  const bool active[] = {true, true};
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwn.txt"), "PWN", cal);
  ASSERT_FALSE(Err_Instrm_Data);
  // One way of calling the sum. The name is also the key of the expected pattern in the fixture
  // and the label of a failure.
  struct Case {
    const char* name;
    std::optional<float> v_norm;
    std::optional<std::int32_t> det;
    const Detector_Calibration* cal;
  };
  // Only the calibrated case is normalised, to 50000, and only the last one is limited to detector
  // 3. An empty optional or null pointer leaves that feature out of the sum.
  for (const Case& c : {Case{"raw", std::nullopt, std::nullopt, nullptr},
                        Case{"cal", 50000.0f, std::nullopt, &cal}, Case{"det3", std::nullopt, 3, nullptr}}) {
    Diffraction_Pattern pat;
    Sum_Numors_To_Pattern(runs, 2, active, pat, c.v_norm, c.det, c.cal);
    ASSERT_FALSE(Err_Instrm_Data) << c.name << ": " << Err_Instrm_Data_Mess;
    Expect_Pattern(pat, e[c.name], c.name, 2e-5);
    EXPECT_FLOAT_EQ(pat.monitor, e[c.name]["monitor"].number) << c.name;
  }
}

TEST(Summing, PWPCellsWithCalibrationAnglesAndTimeNormalisation) {
  const Json e = fixture::Load_Json("sums.json")["pwp_sum"];
  const auto runs = Read_Runs({"sum_pwp1.dat", "sum_pwp2.dat", "sum_pwp3.dat"}, "PWP");
  const bool active[] = {true, false, true};
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwp.txt"), "PWP", cal);
  ASSERT_FALSE(Err_Instrm_Data);
  // One pattern serves both sums below, so the second call has to replace the grid, the norm and
  // the title left by the first.
  Diffraction_Pattern pat;
  // Both switches: the calibration angles win.
  Sum_Numors_To_Pattern(runs, 3, active, pat, 1.0e6f, std::nullopt, &cal, {true, true});
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Expect_Pattern(pat, e["angles"], "angles", 1e-6);
  EXPECT_FLOAT_EQ(pat.norm_monitor, e["angles"]["norm_monitor"].number);
  EXPECT_FLOAT_EQ(pat.monitor, e["angles"]["monitor"].number);
  // The switches count only with a calibration: the regular grid.
  Sum_Numors_To_Pattern(runs, 3, active, pat, -600.0f, std::nullopt, nullptr, {true, false});
  // A negative norm value asks for normalisation to counting time instead of monitor: -600 here
  // stands for a time of 600, where the first sum used a monitor of 1.0e6.
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Expect_Pattern(pat, e["plain"], "plain", 1e-6);
  EXPECT_FLOAT_EQ(pat.norm_monitor, e["plain"]["norm_monitor"].number);
  // The title names the first and last active numors, each set right in eight columns. Run 702
  // lies between them but is switched off, and the text does not show that.
  EXPECT_EQ(
      pat.title,
      " Ni-- Ni sum, Instr: PWP, Header:jsmith       lc 12-Mar-26 10:15  Numors added from     701 to     703");
}

// A PWL-like run of cells counts(k) = base + k at the given wavelength.
Powder_Numor Cells_Run(std::int32_t numor, const char* code, std::int32_t cells, float base,
                       float wave = 2.41f) {
  // The arrays must be sized by Init_Powder_Numor before the counts are filled. Monitor 4000 and
  // time 60 are the same in each run built here, so a sum of two runs has a monitor of 8000.
  Powder_Numor run;
  Init_Powder_Numor(run, 2, cells, 1);
  run.numor = numor;
  run.instrument = code;
  run.title = "Fe2O3 RT";
  run.header = "USER";
  run.wavelength = wave;
  // Start 10.0 and step 0.1 put cell 3 at 10.0 + 3 * 0.1 = 10.3, the position checked in the cell
  // sum test.
  run.scan = {10.0f, 0.1f, 0.0f};
  run.monitor = 4000.0f;
  run.time = 60.0f;
  run.n_frames = 1;
  for (std::int32_t k = 0; k < cells; ++k) run.counts.at(k, 0) = base + static_cast<float>(k);
  return run;
}

TEST(Summing, CellSumsTitleAndNormalisation) {
  // The names differ in case and leading blanks but count as one instrument. The wavelengths of
  // the two active runs, 2.50 and 2.41, differ by 0.09 and are still accepted.
  std::vector<Powder_Numor> runs = {Cells_Run(5, "pwl", 4, 100), Cells_Run(6, "  pwl", 4, 200, 2.50f),
                                    Cells_Run(9, "PWL", 4, 300)};
  // Run 5 is off, so run 6 is the first active one. The title starts from its number and keeps its
  // name with the two blanks in front.
  const bool active[] = {false, true, true};
  Diffraction_Pattern pat;
  Sum_Numors_To_Pattern(runs, 3, active, pat, 1000.0f);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  ASSERT_EQ(pat.n_points, 4);
  // Monitor 8000 scaled to 1000: intensities / 8, variances / 64.
  EXPECT_FLOAT_EQ(pat.y[1], (201.0f + 301.0f) / 8.0f);
  // Cell 1 holds 201 and 301. Counts serve as their own variances, so the sum 502 is divided by 8
  // for the intensity and by 8 squared for the variance.
  EXPECT_FLOAT_EQ(pat.sigma[1], (201.0f + 301.0f) / 64.0f);
  EXPECT_FLOAT_EQ(pat.x[3], 10.3f);
  EXPECT_FLOAT_EQ(pat.norm_monitor, 1000.0f);
  EXPECT_EQ(pat.title, "Fe2O3 RT, Instr:   pwl, Header:USER  Numors added from       6 to       9");
  // Wavelengths 2.41 and 2.52 differ by more than 0.1.
  runs[1].wavelength = 2.52f;
  Sum_Numors_To_Pattern(runs, 3, active, pat);
  EXPECT_EQ(Err_Instrm_Data_Mess,
            "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  // The pattern held four points from the sum before. A refusal must empty it, yet the title has
  // already been written by then.
  EXPECT_EQ(pat.n_points, 0);
  EXPECT_NE(pat.title.find("Numors added from"), std::string::npos);
}

TEST(Summing, RefusedListsAndRuns) {
  // Valid runs of a chosen size. A case built on them fails only for the one thing it changes.
  auto pwl = [](std::int32_t cells) { return Cells_Run(1, "PWL", cells, 10); };
  // Cells_Run gives a single frame, too few for PWK to derive an angular step. The frame table is
  // allocated so that the frame count is what gets refused.
  Powder_Numor pwk = Cells_Run(7, "PWK", 25, 1);
  Allocate_Numor_Array(pwk.frame_table, 4, 1);
  // The 64 cells are right for PWN but there is one column instead of nine, so the shape check has
  // to refuse the run.
  Powder_Numor pwn = Cells_Run(8, "PWN", 64, 1);
  Powder_Numor no_time = pwl(4);
  no_time.time = 0.0f;
  Detector_Calibration short_cal;
  Read_Detector_Calibration(fixture::Data("cal_pwk.txt"), "PWK", short_cal);  // 25 cells
  // A faulty call and the start of the message it must give. With one run in the list, the second
  // active flag is never passed on.
  struct Case {
    std::vector<Powder_Numor> runs;
    std::int32_t n;
    bool active[2];
    std::optional<float> v_norm;
    const Detector_Calibration* cal;
    Calibration_Switches switches;
    std::string message;
  };
  // The cases go from the list itself, through the instrument name and the agreement between runs,
  // to normalisation, calibration and the shape of a single run. In the first case the list does
  // hold a run, but the count passed is 0.
  const Case cases[] = {
      {{pwl(4)}, 0, {true}, {}, nullptr, {}, " Number of Numors in the List was zero!"},
      {{pwl(4), pwl(4)},
       2,
       {false, false},
       {},
       nullptr,
       {},
       " Number of active Numors in the List was zero!"},
      {{Cells_Run(1, "  ", 4, 1)},
       1,
       {true},
       {},
       nullptr,
       {},
       " The Instrument name for the first active numor was empty!"},
      {{Cells_Run(1, "pwm", 4, 1)},
       1,
       {true},
       {},
       nullptr,
       {},
       " Numors of the PWM Instrument cannot be summed"},
      {{Cells_Run(1, "D1B", 4, 1)},
       1,
       {true},
       {},
       nullptr,
       {},
       " No summing of Numors into a pattern for the Instrument: D1B"},
      {{pwl(4), pwl(3)},
       2,
       {true, true},
       {},
       nullptr,
       {},
       "Impossible to add the numors selected. Numor 1 has fewer cells"},
      {{no_time}, 1, {true}, -60.0f, nullptr, {}, " The counting time of the summed Numors is zero"},
      {{pwl(40)}, 1, {true}, {}, &short_cal, {}, " The calibration PWK holds fewer cells than the 40"},
      {{pwl(4)},
       1,
       {true},
       {},
       &short_cal,
       {true, false},
       " The order of the calibrated cells does not cover"},
      {{pwk}, 1, {true}, {}, nullptr, {}, " PWK Numor 7 has fewer than two frames"},
      {{pwn}, 1, {true}, {}, nullptr, {}, " PWN Numor 8 does not hold 64 x 9 counts!"},
  };
  // This order is global and may be left over from an earlier calibration. It must be empty for
  // the case that asks for calibrated cells: its 4 cells fit into the 25 of the calibration, so
  // the missing order is what stops it.
  Position_Order.clear();
  for (const Case& c : cases) {
    Diffraction_Pattern pat;
    Sum_Numors_To_Pattern(c.runs, c.n, std::span<const bool>(c.active, c.runs.size()), pat, c.v_norm,
                          std::nullopt, c.cal, c.switches);
    EXPECT_TRUE(Err_Instrm_Data) << c.message;
    // Only the beginning is compared, as some messages go on with details. The full text is
    // printed on a mismatch.
    EXPECT_EQ(Err_Instrm_Data_Mess.substr(0, c.message.size()), c.message) << Err_Instrm_Data_Mess;
  }
}

TEST(Summing, PWKStepOfZeroAndZeroMonitorRefused) {
  const auto runs = Read_Runs({"sum_pwk1.dat"}, "PWK");
  const bool active[] = {true};
  Diffraction_Pattern pat;
  // The faults are put into copies, so the run read from file stays good for the later parts of
  // the test.
  std::vector<Powder_Numor> flat = runs;
  // Row 2 of the frame table holds the angle. Equal angles in the first two frames make the step
  // zero, which could not be used to lay out a grid.
  flat[0].frame_table.at(2, 1) = flat[0].frame_table.at(2, 0);
  Sum_Numors_PWK(flat, 1, active, pat);
  EXPECT_EQ(Err_Instrm_Data_Mess, " The angular step of PWK Numor 501 is zero!");
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwk.txt"), "PWK", cal);
  std::vector<Powder_Numor> dead = runs;
  // Row 1 holds the monitor of a frame. A single zero there is enough for a refusal, here in the
  // second frame.
  dead[0].frame_table.at(1, 2) = 0.0f;
  Sum_Numors_PWK(dead, 1, active, pat, 1000.0f, &cal);
  EXPECT_EQ(Err_Instrm_Data_Mess, " PWK Numor 501 has a frame of zero monitor!");
  // A grid of a billion steps is refused before anything is allocated.
  std::vector<Powder_Numor> wide = runs;
  wide[0].frame_table.at(2, 1) = wide[0].frame_table.at(2, 0) + 1.0e-6f;
  Sum_Numors_PWK(wide, 1, active, pat);
  EXPECT_TRUE(Err_Instrm_Data);
  EXPECT_EQ(pat.n_points, 0);
}

// A PWK run of counters 6 degrees apart scanned over whole steps of 0.05
// degrees from start, with counts base + frame in each counter.
Powder_Numor Scanned_Run(std::int32_t numor, double start, std::int32_t frames, std::int32_t counters,
                         std::int32_t base) {
  Powder_Numor run;
  run.numor = numor;
  run.instrument = "PWK";
  run.n_pixels = counters;
  run.n_frames = frames;
  Allocate_Numor_Array(run.counts, counters, frames);
  Allocate_Numor_Array(run.frame_table, 3, frames);
  for (std::int32_t f = 0; f < frames; ++f) {
    run.frame_table.at(0, f) = 1.0f;
    run.frame_table.at(1, f) = 1000.0f;
    // The angle as a file gives it: the decimal value in single precision.
    run.frame_table.at(2, f) = static_cast<float>(start + 0.05 * f);
    for (std::int32_t cell = 0; cell < counters; ++cell)
      run.counts.at(cell, f) = static_cast<float>(base + 100 * cell + f);
  }
  return run;
}

// Three runs whose counters' spans meet end to end: every grid point holds
// the mean of the counts of every run that covers it, the points at the
// shared ends of two counters included.
TEST(Summing, PWKMeanOverEveryRunCoveringAPoint) {
  constexpr std::int32_t Counters = 4;
  // A scan on an integer grid, so that the expected coverage can be worked out without rounding.
  struct Scan {
    std::int32_t first_step, frames, base;  // start in steps of 0.05 degrees
  };
  // 121 frames span 120 steps, exactly the 6 degrees between counters, so neighbours share their
  // end points. The second scan starts 1 degree later and covers only 3 degrees, which leaves
  // stretches where it adds nothing.
  const Scan scans[] = {{326, 121, 1000}, {346, 61, 5000}, {326, 121, 9000}};
  std::vector<Powder_Numor> runs;
  for (std::size_t r = 0; r < 3; ++r)
    runs.push_back(Scanned_Run(701 + static_cast<std::int32_t>(r), 0.05 * scans[r].first_step,
                               scans[r].frames, Counters, scans[r].base));
  const bool active[] = {true, true, true};
  Diffraction_Pattern pat;
  Sum_Numors_PWK(runs, 3, active, pat);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  // From 16.30 - 18 = -1.70 to 22.30.
  constexpr std::int32_t Low = 326 - 120 * (Counters - 1), High = 446;
  ASSERT_EQ(pat.n_points, High - Low + 1);
  for (std::int32_t i = 0; i < pat.n_points; ++i) {
    const std::int32_t at = Low + i;
    std::int32_t m = 0;
    double sum = 0.0;
    for (const Scan& s : scans)
      for (std::int32_t k = 1; k <= Counters; ++k) {
        // Counter k reads cell C - k, 6 (k - 1) degrees below the bank.
        const std::int32_t f = at - (s.first_step - 120 * (k - 1));
        // At step 326 (16.30 degrees) the first run gives counter 1 at frame 0 and counter 2 at
        // frame 120, that is 1300 and 1320. The third gives 9300 and 9320, and the second has no
        // frame there. So m is 4 and the mean 21240 / 4 = 5310.
        if (f < 0 || f >= s.frames) continue;
        ++m;
        sum += s.base + 100 * (Counters - k) + f;
      }
    SCOPED_TRACE("x = " + std::to_string(0.05 * at));
    // The tolerance is a fiftieth of a step: it absorbs the single precision of the angles but not
    // a shift by one grid point.
    EXPECT_NEAR(pat.x[static_cast<std::size_t>(i)], 0.05 * at, 1e-3);
    ASSERT_EQ(pat.contrib_count[static_cast<std::size_t>(i)], m);
    if (m > 0) {
      EXPECT_NEAR(pat.y[static_cast<std::size_t>(i)], sum / m, 0.05);
    }
  }
}

}  // namespace
