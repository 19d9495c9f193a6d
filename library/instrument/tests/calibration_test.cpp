/*
 * Reads calibration files for PWK, PWM, PWN and PWP and compares positions, efficiencies and cells
 * in use with the values in sums.json. Each test goes through Read_Detector_Calibration, which is
 * told the format by the instrument code. The error, the loaded flag and the position order are
 * shared variables, so they are checked right after the read they belong to. The last test takes
 * files that must be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"
#include "vdl/instrument/calibration.hpp"

namespace {

using namespace vdl::instrument;
using fixture::Json;

// A wrong length ends this helper before the loop could read past the shorter list. The calling
// test still goes on, since an ASSERT returns only from its own function.
void Expect_Values(const std::vector<float>& got, const Json& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.items.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_FLOAT_EQ(got[k], want[k].number) << what << " " << k + 1;
}

TEST(Calibration, PWKCountersWithTheirFlags) {
  const Json e = fixture::Load_Json("sums.json")["cal_pwk.txt"];
  Detector_Calibration cal;
  // The code is given in small letters and comes back in capitals as the name.
  Read_Detector_Calibration(fixture::Data("cal_pwk.txt"), "pwk", cal);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_TRUE(Calibration_Loaded);
  EXPECT_EQ(cal.name, "PWK");
  EXPECT_EQ(cal.n_det, 25);
  EXPECT_EQ(cal.n_cells, 1);
  Expect_Values(cal.positions, e["positions"], "positions");
  Expect_Values(cal.effic, e["effic"], "effic");
  // -1 switches counter 4 off; an efficiency of 0 (counter 8) stays in use.
  for (std::int32_t k = 0; k < 25; ++k) EXPECT_EQ(cal.on(0, k), k != 3) << k + 1;
}

TEST(Calibration, PWMZonesAndReversedEvenTubes) {
  const Json e = fixture::Load_Json("sums.json")["cal_pwm.txt"];
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwm.txt"), "PWM", cal);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  ASSERT_EQ(cal.n_det, 128);
  ASSERT_EQ(cal.n_cells, 128);
  Expect_Values(cal.positions, e["positions"], "positions");
  // The keys count tubes from 1 and t from 0, so an odd t is an even tube. Its cells run in
  // reverse: cell 1 of tube 2 takes the 128th value listed.
  for (const auto& [tube_text, values] : e["effic"].members) {
    const std::int32_t t = std::stoi(tube_text) - 1;
    for (std::int32_t c = 0; c < 128; ++c) {
      const std::size_t k = t % 2 == 0 ? static_cast<std::size_t>(c) : static_cast<std::size_t>(127 - c);
      EXPECT_FLOAT_EQ(cal.eff(c, t), values[k].number) << "tube " << t + 1 << " cell " << c + 1;
    }
  }
  // Zone line 1, 128, 129, 256: both tubes wholly on; 5, 120, 140, 250: cells
  // 5-120 of tube 3 and 7-117 of tube 4.
  for (std::int32_t c = 1; c <= 128; ++c) {
    EXPECT_EQ(cal.on(c - 1, 0), true) << c;
    EXPECT_EQ(cal.on(c - 1, 1), c != 128) << c;  // its efficiency -1 switched it off
    EXPECT_EQ(cal.on(c - 1, 2), c >= 5 && c <= 120) << c;
    // Numbers 129 to 256 of a zone line run through the reversed even tube, so number n is cell
    // 257 - n: 250 is cell 7 and 140 is cell 117.
    EXPECT_EQ(cal.on(c - 1, 3), c >= 7 && c <= 117) << c;
  }
}

TEST(Calibration, PWNSectionsWithCommentsAndUncoveredCells) {
  const Json e = fixture::Load_Json("sums.json")["cal_pwn.txt"];
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwn.txt"), "PWN", cal);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Expect_Values(cal.positions, e["positions"], "positions");
  // Lines in any order; cells not named keep 1.0 and stay in use.
  std::vector<float> want(64 * 9, 1.0f);
  // A line holds detector, cell and efficiency, the first two counted from 1: detector 2, cell 3
  // goes to 2 + 64 * 1 = 66.
  for (const Json& line : e["effic"].items)
    want[static_cast<std::size_t>(line[1].number - 1 + 64 * (line[0].number - 1))] = static_cast<float>(
        line[2].number);
  ASSERT_EQ(cal.effic.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_FLOAT_EQ(cal.effic[k], want[k]) << k;
    // Only a negative efficiency switches a cell off; 0 leaves it in use, unlike for PWP below.
    EXPECT_EQ(cal.active[k] != 0, want[k] >= 0.0f) << k;
  }
}

TEST(Calibration, PWPInvertedEfficienciesAndPositionOrder) {
  const Json e = fixture::Load_Json("sums.json")["cal_pwp.txt"];
  Detector_Calibration cal;
  Read_Detector_Calibration(fixture::Data("cal_pwp.txt"), "pwp ", cal);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  ASSERT_EQ(cal.n_det, 400);
  Expect_Values(cal.positions, e["positions"], "positions");
  for (std::int32_t k = 0; k < cal.n_det; ++k) {
    const auto v = static_cast<float>(e["effic"][static_cast<std::size_t>(k)].number);
    // Values above 0 are stored as their inverse, 0.8 as 1.25. The others are kept as written,
    // since 0 has no inverse, and their cells are off.
    EXPECT_FLOAT_EQ(cal.eff(0, k), v > 0 ? 1.0f / v : v) << k + 1;
    EXPECT_EQ(cal.on(0, k), v > 0) << k + 1;
  }
  // The order is kept outside the calibration record, in a shared list with one entry for each of
  // the 400 cells.
  ASSERT_EQ(Position_Order.size(), 400u);
  for (std::size_t k = 0; k < 400; ++k) EXPECT_EQ(Position_Order[k], e["order"][k].number) << k + 1;
}

// Files that must fail, with the message and whether the arrays are kept.
TEST(Calibration, BadFilesFailWithTheirMessage) {
  struct Case {
    const char* file;
    const char* instrument;
    std::string message;
    bool arrays_kept;
  };
  const std::string pwp_count =
      " Problem reading the number of points of the PWP detector in calibration file: ";
  // PWK keeps its arrays when the positions or efficiencies fail, PWP only when the efficiencies
  // do; the PWM and PWN cases give them up.
  const Case cases[] = {
      {"cal_pwk.txt", "PWL", " Problems reading Calibration File for PWL Instrument", false},
      {"missing.txt", "PWK", " Problems reading Calibration File for PWK Instrument", false},
      {"cal_pwk_24.txt", "PWK", " Problems reading Positions of Detectors for PWK Instrument", true},
      {"cal_pwk_26.txt", "PWK", " Problems reading Efficiency values for Detectors of PWK Instrument", true},
      {"cal_pwk_short.txt", "PWK", " Problems reading Efficiency values for Detectors of PWK Instrument",
       true},
      {"cal_pwm_129.txt", "PWM", " Problems reading Efficiencies values for Detectors in PWM Instrument",
       false},
      {"cal_pwm_angles.txt", "PWM", " Problems reading Angles positions for Detectors in PWM Instrument",
       false},
      {"cal_pwm_blank.txt", "PWM", " Problems reading Angles positions for Detectors in PWM Instrument",
       false},
      {"cal_pwn_65.txt", "PWN", " Problems reading Efficiencies values for Detectors in PWN Instrument",
       false},
      {"cal_pwn_det10.txt", "PWN", " Problems reading Efficiencies values for Detectors in PWN Instrument",
       false},
      {"cal_pwn_order.txt", "PWN", " Problems reading Efficiencies values for Detectors in PWN Instrument",
       false},
      {"cal_pwp_huge.txt", "PWP",
       " Problem reading cell positions of PWP detector in calibration file: ", false},
      {"cal_pwp_noclose.txt", "PWP", pwp_count, false},
      {"cal_pwp_empty.txt", "PWP", pwp_count, false},
      {"cal_pwp_short.txt", "PWP",
       " Problem reading efficiencies of PWP detector in calibration file: ", true},
      {"missing.txt", "PWP", " Problems reading Calibration File: ", false},
  };
  for (const Case& c : cases) {
    Detector_Calibration cal;
    // This leaves the arrays allocated and the loaded flag set, so what is found cleared
    // afterwards was cleared by the failing read.
    Read_Detector_Calibration(fixture::Data("cal_pwk.txt"), "PWK", cal);  // a good read first
    Read_Detector_Calibration(fixture::Data(c.file), c.instrument, cal);
    EXPECT_TRUE(Err_Instrm_Data) << c.file;
    // Only the beginning is compared, which leaves open what a message adds after its colon.
    EXPECT_EQ(Err_Instrm_Data_Mess.substr(0, c.message.size()), c.message)
        << c.file << ": " << Err_Instrm_Data_Mess;
    EXPECT_EQ(cal.allocated, c.arrays_kept) << c.file;
    // The PWL case tests only the message and the arrays, not the flag.
    if (std::string(c.instrument) != "PWL") {
      EXPECT_FALSE(Calibration_Loaded) << c.file;
    }
  }
}

}  // namespace
