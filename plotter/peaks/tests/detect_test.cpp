// The detection commands with their dialogs answered by scripts, the
// background points file (read back by the library's reader) and the sort
// of the point lists.
#include "plotter/peaks/detect.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "plotter/engine/testing/session.hpp"
#include "plotter/peaks/search.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/patterns/background_points.hpp"
#include "vdl/patterns/state.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
using namespace plotter;

// Fixture for the tests that need an open plot window and a known profile. The search settings are
// shared by the whole program, so they go back to their defaults before and after a test;
// otherwise a threshold typed in one test would change what the next one finds.
class Detect_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.opened);
    peaks::Conditions() = peaks::Search_Conditions{};
  }
  void TearDown() override { peaks::Conditions() = peaks::Search_Conditions{}; }
  engine::cases::Window_Session window_;
  engine::cases::Work_Folder folder_{"plotter_detect"};
  // Profile 1: two Gaussians on a flat 100 from 10 to 70 in steps of 0.05.
  static void Load(const char* variable = "2theta") {
    // Points are appended without clearing the arrays, so a test calls this once.
    auto& list = profiles::List();
    list.nperfiles = 1;
    profiles::Plot_Profile& p = list.profiles[1];
    p.x_variable = variable;
    p.instr_const[0] = 1.5406f;
    // Both ends count: 1201 points, the last at 10 + 0.05 * 1200 = 70.
    for (int i = 0; i <= 1200; ++i) {
      const float x = 10 + 0.05f * static_cast<float>(i);
      p.x.push_back(x);
      // With the base of 100 the tops reach 900 at 30 and 500 at 50, the heights that the tests
      // below use for their selected peaks.
      p.y.push_back(static_cast<float>(100 + 800 * std::exp(-0.5 * std::pow((x - 30) / 0.15, 2)) +
                                       400 * std::exp(-0.5 * std::pow((x - 50) / 0.2, 2))));
    }
    p.n_points = static_cast<std::int32_t>(p.x.size());
    p.step = 0.05f;
    p.x_min = 10;
    p.x_max = 70;
    p.alloc_x = p.alloc_y = true;
    p.format_tag = "XYSIGMA";
    list.files[1].file_name = "two.dat";
    list.files[1].directory = "";
    // The window covers both peaks but not the whole profile, so a search that ignored it would
    // see other limits.
    engine::State().plot_xmin = 20;
    engine::State().plot_xmax = 60;
  }
};

// One sequence on shared state: cancel, a refused entry, then three accepted dialogs. Later
// expectations build on what the earlier steps left behind, so the order of the blocks matters.
TEST_F(Detect_Test, CancelKeepsSettingsAndListsAndOkSearchesWithTheEditedOnes) {
  Load();
  // A marker entry: as long as the list still has one element, no search has replaced it.
  engine::State().peaks = {{1, 2, 3}};
  std::string message;
  // Values are typed and a type ticked before button 2 cancels, which shows that edits reach the
  // settings on acceptance and not while typing.
  sc::Start({sc::Type(1356, "0.5"), sc::Type(1359, "1"), sc::Tick(1022), sc::Press(2)});
  EXPECT_FALSE(peaks::Detect_Peaks(message));
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(peaks::Conditions().peak_threshold, 0.02f);
  EXPECT_EQ(peaks::Conditions().iterations, 3);
  EXPECT_EQ(peaks::Conditions().peak_type, 1);
  EXPECT_EQ(engine::State().peaks.size(), 1u);
  // A threshold that is no number is refused, naming its field; the
  // settings stay and nothing is searched.
  sc::Start({sc::Type(1356, "0,5"), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  EXPECT_FALSE(peaks::Detect_Peaks(message));
  EXPECT_EQ(peaks::Conditions().peak_threshold, 0.02f);
  EXPECT_EQ(engine::State().peaks.size(), 1u);
  bool named = false;
  // The text is looked for in the log of window calls. The flag is joined with or, so one matching
  // message box is enough, wherever it stands among the other calls.
  for (const auto& c : kit::headless::Calls())
    named = named || (c.kind == kit::headless::Call_Kind::Message_Box &&
                      c.text.find("holds '0,5', which is not a number") != std::string::npos);
  EXPECT_TRUE(named);
  // OK: the edited settings stay, single peaks take the profile's wavelength.
  sc::Start({sc::Type(1359, "2"), sc::Tick(1020), sc::Press(1)});
  ASSERT_TRUE(peaks::Detect_Peaks(message)) << message;
  EXPECT_EQ(peaks::Conditions().iterations, 2);
  ASSERT_EQ(engine::State().peaks.size(), 2u);
  // The tolerance equals one step of the profile, 0.05.
  EXPECT_NEAR(engine::State().peaks[0].x, 30, 0.05);
  EXPECT_NEAR(engine::State().peaks[1].x, 50, 0.05);
  // The background under the peak should come out near the flat base of the profile.
  EXPECT_NEAR(engine::State().peaks[1].third, 100, 1);
  // Exact comparison works because the value is the profile's own constant, carried over without
  // arithmetic.
  EXPECT_EQ(engine::State().fit.lambda[1], 1.5406f);
  EXPECT_EQ(engine::State().fit.ka_ratio, 1.0f);
  // The Mo doublet's wavelengths; satellites leave them alone.
  sc::Start({sc::Tick(1022), sc::Press(1)});
  ASSERT_TRUE(peaks::Detect_Peaks(message)) << message;
  EXPECT_EQ(engine::State().fit.lambda[0], 0.70926f);
  EXPECT_EQ(engine::State().fit.ka_ratio, 0.5f);
  // Marker values that no wavelength setting would produce, so any write to them would show.
  engine::State().fit.lambda = {9, 9};
  sc::Start({sc::Tick(1021), sc::Press(1)});
  // The search fails, yet the ticked type is kept: the dialog was accepted before the search ran.
  // The peaks found earlier survive the failure too.
  EXPECT_FALSE(peaks::Detect_Satellites(message));  // no calculated curve
  EXPECT_EQ(peaks::Conditions().peak_type, 2);
  EXPECT_EQ(engine::State().fit.lambda[0], 9);
  EXPECT_EQ(engine::State().peaks.size(), 2u);
}

// A round trip: the points are detected, saved, and read back by the library into a background
// curve that must again be near 100.
TEST_F(Detect_Test, BackgroundPointsAreFoundAndSavedForTheLibrarysReader) {
  Load();
  std::string message;
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(peaks::Detect_Background(message));
  EXPECT_EQ(message, "Cancelled");
  // Cancelling left the list empty, so saving has nothing to write and says so.
  EXPECT_FALSE(peaks::Write_Background_File(message));
  EXPECT_EQ(message, "No background points has been selected");
  sc::Start({sc::Type(1358, "0.1"), sc::Press(1)});
  ASSERT_TRUE(peaks::Detect_Background(message)) << message;
  EXPECT_EQ(peaks::Conditions().bkg_threshold, 0.1f);
  const std::vector<engine::Point> points = engine::State().background_points;
  ASSERT_GE(points.size(), 2u);
  // A point picked on the flank of a peak would lie far above 100 and fail here, with its position
  // printed.
  for (const engine::Point& p : points) EXPECT_NEAR(p.y, 100, 0.5) << p.x;
  EXPECT_TRUE(fs::exists("background.xy"));

  // Saved under the proposed name, then kept when the overwrite is refused.
  sc::Start({sc::Answer_File("background.bgr")});
  ASSERT_TRUE(peaks::Write_Background_File(message)) << message;
  EXPECT_EQ(message, "background.bgr");
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(peaks::Background_File_Lines(lines, refusal)) << refusal;
  EXPECT_EQ(lines[0], "! Data file : /two.dat");
  EXPECT_EQ(lines[1], "! Format    : XYSIGMA");
  // Three header lines, then one line for each point.
  EXPECT_EQ(lines.size(), points.size() + 3);
  // The file exists by now, so naming it again brings up the overwrite question; answering No
  // counts as a cancel.
  sc::Start({sc::Answer_File("background.bgr"), sc::Answer_Box(kit::Button::No)});
  EXPECT_FALSE(peaks::Write_Background_File(message));
  EXPECT_EQ(message, "Cancelled");
  sc::Stop();

  // Reading goes into a separate pattern, so the loaded profile keeps its own arrays. The
  // background is sized to the points and marked as present before the reader is called.
  vdl::patterns::Diffraction_Pattern d = profiles::List().profiles[1];
  d.background.assign(d.x.size(), 0.0f);
  d.alloc_bgr = true;
  // Clears the library's error flag, which is global, so that the check after reading reflects
  // this call.
  vdl::patterns::Init_Err_Pattern();
  vdl::patterns::Read_Background_Points("background.bgr", "INT", d);
  ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
  // A sample at every hundredth point, 5 units apart, covers the profile from 10 to 70, including
  // the parts outside the search window.
  for (std::size_t i = 0; i < d.x.size(); i += 100) EXPECT_NEAR(d.background[i], 100, 0.5) << d.x[i];
}

TEST_F(Detect_Test, BackgroundLinesKeepTheListsOrder) {
  Load();
  // Given in descending position on purpose: the lines must follow the list as it stands, without
  // sorting.
  engine::State().background_points = {{20.5f, 133.25f}, {10, 1}};
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(peaks::Background_File_Lines(lines, refusal)) << refusal;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "! Position      Background_value");
  // Two columns of 15 characters with 5 decimals, compared with their leading blanks.
  EXPECT_EQ(lines[3], "       20.50000      133.25000");
  EXPECT_EQ(lines[4], "       10.00000        1.00000");
}

// The third peak is set where the profile is flat, to exercise the fallback for a peak whose width
// cannot be measured.
TEST_F(Detect_Test, FitPeaksTakeTheWindowAndTheWidthsOfTheSelectedPeaks) {
  Load();
  // No background points: the window's ends become the fit range.
  engine::State().peaks = {{30, 900, 100}, {50, 500, 100}, {55, 100, 100}};
  peaks::Detect_Fit_Peaks();
  const engine::Profile_Fit_State& fit = engine::State().fit;
  EXPECT_EQ(fit.line1.x, 20);
  EXPECT_EQ(fit.line2.x, 60);
  EXPECT_NEAR(fit.line1.y, 100, 0.01);
  EXPECT_TRUE(fit.line1_defined && fit.line2_defined);
  // The window's ends are also entered as background points, not just as limits of the fit.
  ASSERT_EQ(engine::State().background_points.size(), 2u);
  ASSERT_EQ(fit.npeaks, 3);
  // The full width at half maximum of a Gaussian is 2.35482 times its standard deviation, here
  // about 0.353 and 0.471. The tolerance of 0.03 allows for widths measured on points 0.05 apart.
  const float fwhm30 = 0.15f * 2.35482f, fwhm50 = 0.2f * 2.35482f;
  EXPECT_NEAR(fit.peaks[0].shf_width, fwhm30, 0.03);
  EXPECT_NEAR(fit.peaks[1].shf_width, fwhm50, 0.03);
  // No peak at 55: it takes the mean of the others.
  EXPECT_NEAR(fit.peaks[2].shf_width, (fit.peaks[0].shf_width + fit.peaks[1].shf_width) / 2, 1e-5);
  EXPECT_NEAR(fit.peaks[0].half_width.x, 30 - fit.peaks[0].shf_width / 2, 1e-5);
  // Half height is counted from the background: 100 + (900 - 100) / 2 = 500.
  EXPECT_EQ(fit.peaks[0].half_width.y, 500);
  EXPECT_TRUE(fit.peaks[0].defined && fit.peaks[0].half_width_defined);
}

// With no selected peaks the detection dialog comes up first and is accepted by the script. The
// first and last background points set the fit range, and the middle one does not affect it.
TEST_F(Detect_Test, FitPeaksSearchWhenNoneAreSelected) {
  Load("TOF");
  engine::State().background_points = {{25, 100}, {40, 100}, {58, 100}};
  sc::Start({sc::Press(1)});
  peaks::Detect_Fit_Peaks();
  sc::Stop();
  const engine::Profile_Fit_State& fit = engine::State().fit;
  EXPECT_EQ(fit.line1.x, 25);
  EXPECT_EQ(fit.line2.x, 58);
  ASSERT_EQ(fit.npeaks, 2);
  EXPECT_NEAR(fit.peaks[1].position, 50, 0.05);
  // A width is still expected for time of flight, though the half-maximum point stays at 0.
  EXPECT_GT(fit.peaks[1].shf_width, 0);
  EXPECT_EQ(fit.peaks[1].half_width.x, 0);  // time of flight: no half-maximum point
}

// The cases cover an empty second companion list, a single element and repeated keys. In the
// second case the two entries with key 2 come out with companions 3 and 1, the reverse of their
// input order, so a stable sort would fail this test.
TEST(Sort_Points, KeysCarryTheirCompanions) {
  struct Case {
    std::vector<float> keys, first, second, keys_after, first_after, second_after;
  };
  const std::vector<Case> cases = {
      {{3, 1, 2}, {30, 10, 20}, {}, {1, 2, 3}, {10, 20, 30}, {}},
      {{2, 1, 2, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {0, 1, 2, 2}, {4, 2, 3, 1}, {8, 6, 7, 5}},
      {{5}, {1}, {}, {5}, {1}, {}},
  };
  // Taken by value because the sort works in place and the table is constant.
  for (Case c : cases) {
    plotter::peaks::Sort_Points_Ascending(c.keys, c.first, static_cast<int>(c.keys.size()), c.second);
    EXPECT_EQ(c.keys, c.keys_after);
    EXPECT_EQ(c.first, c.first_after);
    EXPECT_EQ(c.second, c.second_after);
  }
}

}  // namespace

namespace {

// An empty list is refused first; then the same points are checked through the function that
// builds the lines, and the file itself just for being there.
TEST_F(Detect_Test, SelectedPeaksAreSavedAsAFreeList) {
  Load();
  std::string message;
  EXPECT_FALSE(plotter::peaks::Write_Peaks_Free_Format(message));
  EXPECT_EQ(message, "No peaks has been selected");
  engine::State().peaks = {{30, 900, 100}, {50, 500, 101.5f}};
  sc::Start({sc::Answer_File("peaks.txt")});
  ASSERT_TRUE(plotter::peaks::Write_Peaks_Free_Format(message)) << message;
  sc::Stop();
  EXPECT_EQ(message, "peaks.txt");
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(plotter::peaks::Peak_File_Lines(lines, refusal)) << refusal;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "! peak_position   peak_intensity    peak_background");
  // The background is the third column, 101.5 for the second peak, which tells it apart from the
  // first peak's 100.
  EXPECT_EQ(lines[4], "       50.00000      500.00000      101.50000");
  EXPECT_TRUE(fs::exists("peaks.txt"));
}

// A file that cannot be opened gives an empty list, so the line count check in the caller catches
// it.
std::vector<std::string> Read_Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The inputs of the indexing programs and of the propagation-vector search,
// each after its dialog: the lines that carry the dialog's values and the
// peaks.
TEST_F(Detect_Test, SelectedPeaksAreWrittenForTheIndexingPrograms) {
  Load();
  auto& p = profiles::List().profiles[1];
  // The title holds a cell and a space group behind the keywords CELL: and SPGR:. The wavefind
  // case expects them split into lines of their own, with NiO left as the title, while the Treor
  // case expects the raw text cut short.
  p.title = "NiO CELL: 4.17 4.17 4.17 90 90 90 SPGR: F m -3 m";
  // Three peaks with different heights and backgrounds, so a swapped column or a lost last peak
  // shows in the expected lines.
  engine::State().peaks = {{30, 900, 100}, {50, 500, 101.5f}, {60, 200, 99}};
  // One row for each format: the dialog's answers, the file name to give, a few telling lines and
  // the total number of lines. Adding a format means adding a row.
  struct Case {
    const char* format;
    std::vector<sc::Act> dialog;
    const char* file;
    std::vector<std::pair<std::size_t, std::string>> lines;  // from the end when negative
    std::size_t count;
  } cases[] = {
      {"DicvolFormat",
       {sc::Type(1384, "2"), sc::Press(1)},
       "two.dic",
       {{4, "! WAVE:   1.54060  1.54060  1.00000"},
        {6, "   2   2   1   1   1   1   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR"},
        {12, "      60.00000         200.000          99.000"}},
       13},
      {"ItoFormat",
       {sc::Type(1594, ""), sc::Press(1)},
       "two.ito",
       {{0, "ITO input parameters"},
        {1, "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0"},
        {3, "  30.00000"},
        {7, "END"}},
       8},
      {"TreorFormat",
       {sc::Press(1)},
       "two.inp",
       {{3, "NiO CELL: 4.17 4.17 4.17 90 90"},  // the title held to 30 characters
        {8, "  CHOICE=3,"},
        {10, "  MONO=125.00,"},
        {13, "  MERIT=  10.,"},
        {14, "  END*"}},
       15},
      {"wavefindFormat",
       {sc::Press(1)},
       "wavefind.sat",
       {{3, "TITLE NiO"},
        {4, "SPGR     F m -3 m"},
        {5, "CELL     4.17 4.17 4.17 90 90 90"},
        {6, "SHORT-OUTPUT"},
        {7, "CWTOL        1.54060    0.300"},
        {11, "2THETA_LIST      3"}},
       15},
  };
  for (const Case& c : cases) {
    std::vector<sc::Act> script = c.dialog;
    // The file question follows the format's own dialog, so its answer goes at the end of the
    // script.
    script.push_back(sc::Answer_File(c.file));
    sc::Start(script);
    std::string message, output;
    ASSERT_TRUE(plotter::peaks::Export_Peaks(c.format, message, &output)) << c.format << ": " << message;
    sc::Stop();
    EXPECT_EQ(output, c.file);
    const std::vector<std::string> lines = Read_Lines(c.file);
    // A fatal check, because the loop below indexes the lines directly and would read past the end
    // of a shorter file.
    ASSERT_EQ(lines.size(), c.count) << c.format;
    // The index k counts from 0; the failure text adds 1 to give the usual line number.
    for (const auto& [k, text] : c.lines) EXPECT_EQ(lines[k], text) << c.format << " line " << k + 1;
  }
  // A cancelled dialog writes nothing; an unknown word is refused.
  std::string message;
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(plotter::peaks::Export_Peaks("ItoFormat", message));
  EXPECT_EQ(message, "Cancelled");
  // The word is refused with its own message, which must replace the "Cancelled" left by the call
  // before.
  EXPECT_FALSE(plotter::peaks::Export_Peaks("Other", message));
  EXPECT_EQ(message, "File format unknow!");
}

}  // namespace
