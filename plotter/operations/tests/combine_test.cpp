// Sums, averages, differences, the efficiency correction and multiply /
// shift through their dialogs, against numpy
// (tools/plotter/make_combine_fixture.py), variances included.
#include "plotter/operations/combine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/smoothing.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
namespace fs = std::filesystem;
using namespace plotter;

// Reads the expected values as rows of a key followed by numbers. Rows that repeat a key are kept
// in file order, so f["y"][1] is the second "y" row, which belongs to profile 2.
std::map<std::string, std::vector<std::vector<float>>> Fixture() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/combine.txt");
  std::map<std::string, std::vector<std::vector<float>>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    std::vector<float> v;
    // Reading stops at the first word that is not a number, or at the end of the line.
    for (float f; s >> f;) v.push_back(f);
    rows[key].push_back(v);
  }
  return rows;
}

void Expect_Near(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  // A fatal assertion leaves only this helper, which keeps the loop below from reading past the
  // shorter vector; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 2e-6 * std::fabs(want[i]) + 1e-4) << what << " at " << i;
}

// Fills the list afresh for each test with four profiles on one common x grid, so that they can be
// summed and subtracted until a test changes a grid itself.
class Combine_Test : public operations::cases::Folder_Dialog_Test {
 protected:
  std::map<std::string, std::vector<std::vector<float>>> f = Fixture();
  void SetUp() override {
    Folder_Dialog_Test::SetUp();
    auto& list = profiles::List();
    list.nperfiles = 4;
    for (int i = 1; i <= 4; ++i) {
      profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
      // Profile 4 reuses the third data row. It differs from profile 3 in its kind, PRF, its name
      // and its temperature, and serves the cases where that kind is treated apart.
      const auto k = static_cast<std::size_t>(std::min(i, 3) - 1);
      p.x = f["x"][0];
      p.y = f["y"][k];
      p.sigma = f["var"][k];
      p.n_points = static_cast<int>(p.x.size());
      // The temperatures 100, 200, 300 and 400 all differ, so a test can tell which profile a
      // result took its own from.
      p.t_sample = 100.0f * static_cast<float>(i);
      // Set by hand because the data are put straight into the list, without a reader that would
      // find the maximum.
      p.y_max = *std::max_element(p.y.begin(), p.y.end());
      list.files[static_cast<std::size_t>(i)].file_name = "p" + std::to_string(i);
      list.files[static_cast<std::size_t>(i)].kind = i == 4 ? "PRF" : "DATA";
    }
  }
  static profiles::Plot_Profile& P(int i) { return profiles::List().profiles[static_cast<std::size_t>(i)]; }
  static profiles::Plot_Profile_File& F(int i) { return profiles::List().files[static_cast<std::size_t>(i)]; }
};

TEST_F(Combine_Test, SumsAveragesAndDifferencesCarryTheirVariances) {
  // "Selec. All" leaves the PRF row unticked: the sum of 1, 2 and 3.
  sc::Start({sc::Press(1332), sc::Press(1)});
  std::string message;
  ASSERT_TRUE(operations::Sum_Average_Profiles(false, message)) << message;
  // The sum is appended as profile 5 and the four sources keep their places.
  ASSERT_EQ(profiles::List().nperfiles, 5);
  Expect_Near(P(5).y, f["sum_y"][0], "sum");
  Expect_Near(P(5).sigma, f["sum_var"][0], "sum variances");
  EXPECT_EQ(F(5).kind, "SUMM      ");
  EXPECT_EQ(F(5).file_name, "<summation>");
  EXPECT_EQ(P(5).t_sample, 100.0f);  // of the first ticked profile
  EXPECT_FLOAT_EQ(P(5).y_max, *std::max_element(f["sum_y"][0].begin(), f["sum_y"][0].end()));
  sc::Start({sc::Tick_Cell(en::Sum_Grid, 4, 1), sc::Tick_Cell(en::Sum_Grid, 4, 2),
             sc::Tick_Cell(en::Sum_Grid, 4, 3), sc::Tick_Cell(en::Sum_Grid, 4, 4), sc::Press(1)});
  ASSERT_TRUE(operations::Sum_Average_Profiles(true, message)) << message;
  Expect_Near(P(6).y, f["average_y"][0], "average");
  Expect_Near(P(6).sigma, f["average_var"][0], "average variances");
  EXPECT_EQ(F(6).file_name, "<Average>");
  // The refusals.
  P(3).x.back() += 0.001f;
  // Each case is a script of dialog actions and the message it must end with: nothing ticked, a
  // single tick, two unlike grids, and a cancel after ticking. The grids of 2 and 3 differ only by
  // the 0.001 just added to the last x of profile 3.
  struct Case {
    std::vector<sc::Act> acts;
    const char* message;
  } cases[] = {
      {{sc::Press(1)}, "ERROR: No profile selected to make sum/average"},
      {{sc::Tick_Cell(en::Sum_Grid, 4, 2), sc::Press(1)},
       "ERROR: Only one profile selected to make sum/average"},
      {{sc::Tick_Cell(en::Sum_Grid, 4, 2), sc::Tick_Cell(en::Sum_Grid, 4, 3), sc::Press(1)},
       "ERROR: The points of selected profiles are at different positions "},
      {{sc::Press(1332), sc::Press(2)}, "Cancelled"},
  };
  for (const Case& c : cases) {
    sc::Start(c.acts);
    EXPECT_FALSE(operations::Sum_Average_Profiles(false, message));
    EXPECT_EQ(message, c.message);
  }
  // The grid is put back for the difference that follows. The count of 6 shows that none of the
  // refusals added a profile.
  P(3).x.back() -= 0.001f;
  EXPECT_EQ(profiles::List().nperfiles, 6);

  // The difference 1 - 3; a refinement profile and other grids refused.
  sc::Start({sc::Choose(1226, 1), sc::Choose(1227, 3), sc::Press(1)});
  ASSERT_TRUE(operations::Subtract_Profiles(message)) << message;
  Expect_Near(P(7).y, f["difference_y"][0], "difference");
  Expect_Near(P(7).sigma, f["difference_var"][0], "difference variances");
  // The title is made of the file names given in SetUp, with the minuend first.
  EXPECT_EQ(P(7).title, "Difference of profiles: p1 - p3");
  EXPECT_EQ(F(7).kind, "DIFF      ");
  sc::Start({sc::Choose(1226, 4), sc::Press(1)});
  EXPECT_FALSE(operations::Subtract_Profiles(message));
  EXPECT_EQ(message, "Difference operation in PRF file is not permitted");
  // Moves the last point of profile 2 so that its grid no longer matches those of the others.
  P(2).x.back() = 99;
  sc::Start({sc::Choose(1227, 2), sc::Press(1)});
  EXPECT_FALSE(operations::Subtract_Profiles(message));
  EXPECT_EQ(message, "X arrays of each profiles are diferents");
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(operations::Subtract_Profiles(message));
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(profiles::List().nperfiles, 7);
  // A full list takes no new profile.
  profiles::List().nperfiles = profiles::Max_Profiles;
  sc::Start({sc::Press(1)});
  EXPECT_FALSE(operations::Subtract_Profiles(message));
  EXPECT_EQ(profiles::List().nperfiles, profiles::Max_Profiles);
  // The count was raised to Max_Profiles only to make the list look full; it goes back to the
  // seven profiles that really hold data.
  profiles::List().nperfiles = 7;
}

TEST_F(Combine_Test, MultiplyShiftAndNormaliseScaleTheVariancesBySquares) {
  // Twice x 2 and + 0.5 on profile 2; saved; then normalised to 100.
  sc::Start({sc::Tick_Cell(en::Multiply_Grid, 2, 2), sc::Type_Cell(en::Multiply_Grid, 3, 2, "0.5"),
             sc::Type_Cell(en::Multiply_Grid, 4, 2, "2"), sc::Press(1532), sc::Press(1532), sc::Press(1534),
             sc::Press(1533)});
  std::string message;
  // The multiplications are applied by button 1532 while the dialog is open, so leaving through
  // 1533 returns false and "Cancelled" although profile 2 has changed, as the checks below show.
  EXPECT_FALSE(operations::Multiply_Shift_Profiles(message));
  EXPECT_EQ(message, "Cancelled");
  Expect_Near(P(2).x, f["twice_x"][0], "shifted x");
  Expect_Near(P(2).y, f["twice_y"][0], "multiplied y");
  Expect_Near(P(2).sigma, f["twice_var"][0], "multiplied variances");
  std::ifstream log(operations::Efficiency_File);
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l);
  // One line for each of the four profiles in the list, including those that were never
  // multiplied.
  ASSERT_EQ(lines.size(), 4u);
  // The line carries the accumulated shift and the inverse of the accumulated factor: two presses
  // give 0.5 + 0.5 = 1 and 1 / (2 * 2) = 0.25. Profile 1, never ticked, keeps shift 0 and factor
  // 1.
  EXPECT_EQ(lines[1], "    2       1.00000       0.25000");
  EXPECT_EQ(lines[0], "    1       0.00000       1.00000");
  // The intensities and their maxima are put back, since the normalisation to 100 works from the
  // maxima.
  for (int i = 1; i <= 3; ++i) P(i).y = f["y"][static_cast<std::size_t>(i - 1)];
  for (int i = 1; i <= 3; ++i) P(i).y_max = *std::max_element(P(i).y.begin(), P(i).y.end());
  sc::Start({sc::Type(1666, "100"), sc::Press(1665), sc::Press(1332), sc::Press(1532), sc::Press(1533)});
  operations::Multiply_Shift_Profiles(message);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(P(i).y_max, 100, 1e-3);
    // Factor_Total keeps running over both dialogs, and resetting y does not reset it. Profile 2
    // still carries the factor 4 from before, which is divided out here.
    EXPECT_NEAR(operations::Factor_Total(i) / (i == 2 ? 4.0f : 1.0f),
                f["normalise_100"][0][static_cast<std::size_t>(i - 1)], 1e-6);
  }
  sc::Start({sc::Press(1532)});
  EXPECT_FALSE(operations::Multiply_Shift_Profiles(message));
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
}

TEST_F(Combine_Test, TheEfficiencyFileCorrectsEveryProfileByPointNumber) {
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the command opens it. This record uses commas between its fields, the other two files
  // blanks.
  std::ofstream(home / "one.eff") << "3, 0.01, 0.5\n";
  std::ofstream(home / "outside.eff") << "1 0.0 0.5\n13 0.0 0.5\n";
  std::ofstream(home / "small.eff") << "1 0.0 0.00005\n2 0 0\n";
  // Copies, because the correction changes the profiles in place.
  const std::vector<float> y1 = P(1).y, v1 = P(1).sigma, x1 = P(1).x;
  std::string message;
  sc::Start({sc::Answer_File((home / "one.eff").string())});
  ASSERT_TRUE(operations::Apply_Efficiency_Correction(message)) << message;
  // Dividing by the efficiency 0.5 doubles the intensity, and the variance grows by the square, 4.
  EXPECT_FLOAT_EQ(P(1).y[2], 2 * y1[2]);
  EXPECT_FLOAT_EQ(P(1).sigma[2], 4 * v1[2]);
  // The shift of 0.01 reaches profile 4 as well, so the PRF kind is not left out. Point 3 of the
  // file is index 2 here, and the next index stays unchanged.
  EXPECT_FLOAT_EQ(P(4).x[2], x1[2] + 0.01f);
  EXPECT_EQ(P(1).y[3], y1[3]);
  // A record naming a point past the longest profile: refused, unchanged.
  sc::Start({sc::Answer_File((home / "outside.eff").string())});
  EXPECT_FALSE(operations::Apply_Efficiency_Correction(message));
  EXPECT_EQ(message, " => " + (home / "outside.eff").string() +
                         ", line 2: point 13 is outside 1 ... 12\n '13 0.0 0.5'\n  ^----");
  // The first record of the file was valid and would have doubled this value, so the file is
  // checked as a whole before any of it is applied.
  EXPECT_EQ(P(1).y[0], y1[0]);
  // A record that does not read as written: refused with its line and
  // field, never read as its first digits.
  for (
      const auto& [text, fault] : std::initializer_list<std::pair<const char*, std::string>>{
          {"1 0.0 0.5\n2 0.0 0,5\n",
           "line 2: the point, shift and efficiency holds a decimal comma (numbers are written with a decimal "
           "point)"},
          {"1 0.0 0.5\n2 abc 0.5\n",
           "line 2: field 2 of the point, shift and efficiency, 'abc', is not a number"},
          {"1 0.0 nan\n", "line 1: field 3 of the point, shift and efficiency, 'nan', is not a number"}}) {
    // The same file is rewritten for each fault. In the first two texts a good record comes before
    // the bad one, so an unchanged first point again shows that nothing was applied.
    std::ofstream(home / "bad.eff") << text;
    sc::Start({sc::Answer_File((home / "bad.eff").string())});
    EXPECT_FALSE(operations::Apply_Efficiency_Correction(message));
    EXPECT_NE(message.find(" => " + (home / "bad.eff").string() + ", " + fault), std::string::npos)
        << message;
    EXPECT_EQ(P(1).y[0], y1[0]);
  }
  // Efficiencies near zero count as 1; a missing file and a cancel.
  sc::Start({sc::Answer_File((home / "small.eff").string())});
  ASSERT_TRUE(operations::Apply_Efficiency_Correction(message));
  // The efficiency 0.00005 would raise the intensity 20000 times if it were used; treated as 1 it
  // leaves the point alone.
  EXPECT_EQ(P(1).y[0], y1[0]);
  sc::Start({sc::Answer_File((home / "none.eff").string())});
  EXPECT_FALSE(operations::Apply_Efficiency_Correction(message));
  EXPECT_EQ(message,
            "ERROR opening the file " + (home / "none.eff").string() + ": no such file or directory");
  // An empty answer from the file dialog stands for a cancel.
  sc::Start({sc::Answer_File("")});
  EXPECT_FALSE(operations::Apply_Efficiency_Correction(message));
  EXPECT_EQ(message, "Cancelled");

  // A Fourier smoothing's efficiency file turns profile 1 into its
  // smoothed copy.
  for (int i = 1; i <= 3; ++i) F(i).kind = "DATA";
  // The first correction changed point 3, so the raw curve is put back before it is smoothed.
  P(1).y = y1;
  // A window of 3 points, with a new profile and the efficiency file both ticked. Without the new
  // profile Smooth_Fourier would write no file.
  sc::Start({sc::Type(1282, "3"), sc::Tick(1330), sc::Tick(1647), sc::Press(1)});
  en::Set_Mode_Multi();
  operations::Smooth_Fourier();
  ASSERT_EQ(profiles::List().nperfiles, 5);
  // Copied before the correction, which goes through every profile and so changes profile 5 too.
  const std::vector<float> smoothed = P(5).y;
  sc::Start({sc::Answer_File((home / operations::Efficiency_File).string())});
  ASSERT_TRUE(operations::Apply_Efficiency_Correction(message)) << message;
  // Raw divided by raw / smoothed gives smoothed again. The tolerance is wider than elsewhere
  // because the file keeps only five decimals of each ratio.
  for (std::size_t k = 0; k < y1.size(); ++k)
    EXPECT_NEAR(P(1).y[k], smoothed[k], 1e-4 * std::fabs(y1[k])) << k;
}

}  // namespace

#include "plotter/operations/scaling.hpp"

namespace {

TEST_F(Combine_Test, ScalingsShiftsAndNormalisationAgainstNumpy) {
  std::string message;
  // Starts as false, so that the true expected below must come from the call.
  bool manual = false;
  // The manual box left ticked: the ticks stored, nothing moved.
  sc::Start({sc::Press(1332), sc::Press(1)});
  ASSERT_TRUE(operations::Offset_Align_Profiles(manual, message)) << message;
  EXPECT_TRUE(manual);
  EXPECT_EQ(P(1).x, f["x"][0]);
  // A reference into the list, not a copy, so it shows the ticks as they stand after the call.
  const auto& sel = profiles::List().selected;
  EXPECT_TRUE(sel[1] && sel[2] && sel[3]);
  EXPECT_FALSE(sel[4]);  // the PRF row cannot be ticked
  // Scaling X of profile 1 about 20.5, 20.75 to 21; then Y about 50.
  sc::Start({sc::Tick(1417, false), sc::Press(1333), sc::Tick_Cell(1416, 3, 1), sc::Type(1418, "20.5"),
             sc::Type(1419, "20.75"), sc::Type(1420, "21"), sc::Press(1)});
  // The script unticks the manual box first, since otherwise the fields would be ignored.
  // Distances from 20.5 are doubled: (21 - 20.5) / (20.75 - 20.5) = 2. Profile 2, unticked, must
  // not move.
  ASSERT_TRUE(operations::Scale_X_Profiles(manual, message)) << message;
  EXPECT_FALSE(manual);
  Expect_Near(P(1).x, f["scale_x"][0], "scaled x");
  EXPECT_EQ(P(2).x, f["x"][0]);
  sc::Start({sc::Tick(1411, false), sc::Tick_Cell(1412, 3, 1), sc::Type(1413, "50"), sc::Type(1414, "400"),
             sc::Type(1415, "100"), sc::Press(1)});
  // Here the factor is (100 - 50) / (400 - 50) = 1 / 7, so the variances shrink to 1 / 49 while 50
  // itself stays in place.
  ASSERT_TRUE(operations::Scale_Y_Profiles(manual, message)) << message;
  Expect_Near(P(1).y, f["scale_y"][0], "scaled y");
  Expect_Near(P(1).sigma, f["scale_var"][0], "scaled variances");
  // A present value at the reference is refused, nothing changed.
  sc::Start({sc::Tick(1411, false), sc::Tick_Cell(1412, 3, 2), sc::Type(1413, "50"), sc::Type(1414, "50"),
             sc::Type(1415, "100"), sc::Press(1)});
  // The present value 50 equals the reference, so the map is refused before Scale_Selected runs
  // and profile 2 keeps its data.
  EXPECT_FALSE(operations::Scale_Y_Profiles(manual, message));
  EXPECT_EQ(message.substr(0, 43), "ERROR: the present value equals the referen");
  EXPECT_EQ(P(2).y, f["y"][1]);
  // OK without any tick. The list still holds a tick from the previous dialog, but each dialog
  // starts with cleared boxes, so nothing counts as selected.
  sc::Start({sc::Press(1)});
  EXPECT_FALSE(operations::Scale_X_Profiles(manual, message));
  EXPECT_EQ(message, "No files have been selected for scaling X. Operation cancelled");

  // Normalisation to the mean monitor, after its refusals.
  profiles::List().nperfiles = 3;
  for (int i = 1; i <= 3; ++i) {
    // The scalings above changed profile 1, so the data are set again. The monitors 1000, 2000 and
    // 3000 have the mean 2000.
    P(i).x = f["x"][0], P(i).y = f["y"][static_cast<std::size_t>(i - 1)];
    P(i).sigma = f["var"][static_cast<std::size_t>(i - 1)];
    P(i).monitor = 1000.0f * static_cast<float>(i);
  }
  // No script is started for the two refusals, because both are given before the dialog opens.
  EXPECT_FALSE(operations::Normalize_Profiles(message));
  EXPECT_EQ(message, "Normalization impossible: non-uniform profiles");
  profiles::List().uniform_profiles = true;
  P(2).monitor = 0;
  EXPECT_FALSE(operations::Normalize_Profiles(message));
  EXPECT_EQ(message, "Normalization impossible: some profile has no valid monitor");
  P(2).monitor = 2000;
  // The typed 0.5 is replaced by the mean 2000, which gives the three profiles the factors 2, 1
  // and 2 / 3.
  sc::Start({sc::Type(1346, "0.5"), sc::Press(1)});  // below 1: the mean
  ASSERT_TRUE(operations::Normalize_Profiles(message)) << message;
  for (int i = 1; i <= 3; ++i) {
    Expect_Near(P(i).y, f["normal_y"][static_cast<std::size_t>(i - 1)], "normalised y");
    Expect_Near(P(i).sigma, f["normal_var"][static_cast<std::size_t>(i - 1)], "normalised variances");
  }
  // The stacking shift: (1, 100), then (2, 100).
  for (int i = 1; i <= 3; ++i) P(i).y = f["y"][static_cast<std::size_t>(i - 1)];
  // The second pass types 2 while 1 is stored, so only the difference may be applied. Profile 3
  // must end 4 along x and 200 up from its start; applying each entry in full would give 6 and
  // 400.
  for (const char* sx : {"1", "2"}) {
    sc::Start({sc::Type(1334, sx), sc::Type(1335, "100"), sc::Press(1)});
    ASSERT_TRUE(operations::Shift_Profiles(message)) << message;
  }
  for (int i = 1; i <= 3; ++i) {
    Expect_Near(P(i).x, f["shift_x"][static_cast<std::size_t>(i - 1)], "shifted x");
    Expect_Near(P(i).y, f["shift_y"][static_cast<std::size_t>(i - 1)], "shifted y");
  }
  // The stored lower limit has to follow the shifted points.
  EXPECT_FLOAT_EQ(P(3).x_min, f["shift_x"][2].front());
  en::State().prf_mode = true;
  EXPECT_FALSE(operations::Shift_Profiles(message));
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
  // Cleared again so that the last shift of this test gets as far as its dialog.
  en::State().prf_mode = false;
  // Focus takes the limits as typed, a minimum above its maximum too.
  sc::Start({sc::Type(1716, "30"), sc::Type(1717, "10"), sc::Type(1714, "-5"), sc::Type(1715, "500"),
             sc::Press(1)});
  ASSERT_TRUE(operations::Set_Focus_Limits(message));
  EXPECT_EQ(en::State().plot_xmin, 30.0f);
  EXPECT_EQ(en::State().plot_xmax, 10.0f);
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(operations::Set_Focus_Limits(message));
  EXPECT_EQ(message, "Cancelled");
  // A limit that is no number is refused naming its field; none is taken.
  for (const char* bad : {"1,5", "abc", "nan"}) {
    sc::Start(
        {sc::Type(1716, "0"), sc::Type(1717, "20"), sc::Type(1714, bad), sc::Type(1715, "50"), sc::Press(1)});
    EXPECT_FALSE(operations::Set_Focus_Limits(message));
    EXPECT_EQ(message, std::string("\"Ymin\" holds '") + bad + "', which is not a number");
    // The other three limits were good numbers, yet the old minimum of 30 remains: one bad field
    // keeps all four from being taken.
    EXPECT_EQ(en::State().plot_xmin, 30.0f);
  }
  // The refusal must name '1,5', the second field, and not '+2D0', a number written with the
  // exponent letter D.
  sc::Start({sc::Type(1334, "+2D0"), sc::Type(1335, "1,5"), sc::Press(1)});
  EXPECT_FALSE(operations::Shift_Profiles(message));
  EXPECT_NE(message.find("holds '1,5', which is not a number"), std::string::npos) << message;
}

}  // namespace
