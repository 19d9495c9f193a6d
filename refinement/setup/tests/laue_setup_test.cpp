// The set-up of a Laue pattern: listing of its files and models, the fixed
// spectrum file and the wavelength band, and the models it refuses.
#include <algorithm>

#include "qd/intensities/laue.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/setup/setup.hpp"
#include "qd/setup/tests/listing_capture.hpp"

namespace {

using namespace qd;

// Pattern 1 is prepared with one intensity file and a sinTheta/Lambda range; each test then adds
// its own spectrum model.
class Laue_Setup : public fixture::Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    Pcr_Pat(1).IXUNIT = 10;
    Pattern_Params& pat = Pattern(1);
    // N_Sets has to match the number of names in Int_File_Names.
    pat.N_Sets = 1;
    pat.Int_File_Names = {"set1.hkl"};
    pat.Thmin = 0.05f;
    pat.Thmax = 0.6f;
    pat.Delta_Stl = 0.01f;
  }
  // Compares whole lines, so the blanks and the number of decimals in an expected text count too.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(Laue_Setup, FixedHistogramSetsTheBand) {
  Pattern_Params& pat = Pattern(1);
  // Spectrum model 2 reads the spectrum from Histogram_File, and the wavelength band follows from
  // the points in that file.
  pat.Inc_Spect = 2;
  pat.Histogram_File = std::string(QS_SOURCE_DIR) + "/refinement/intensities/tests/data/flux_histogram.dat";
  pat.Abs_Model = 3;
  pat.Det_Eff = 1;
  const auto lines = setup_test::Listing_Of([] { setup::Write_Laue_Setup(1); });
  EXPECT_TRUE(Has(lines, " => Number of Integrated intensity files to be read:    1"));
  EXPECT_TRUE(Has(lines, "      -> File #   1:set1.hkl"));
  EXPECT_TRUE(Has(lines,
                  " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  "
                  "0.60000 reciprocal angstroms"));
  EXPECT_TRUE(Has(lines,
                  "    It contains    37 points between Lambda_min =   0.60000 and lambda_max =   2.40000 "
                  "angstroms"));
  // The normalising wavelength was not given, so it becomes the middle of the band: (0.6 + 2.4) /
  // 2 = 1.5.
  EXPECT_FLOAT_EQ(pat.Lambda_norm, 1.5f);
  EXPECT_EQ(intensities::Fixed_Histogram(1).lambda.size(), 37u);
  // Absorption model 3 lists nothing; the efficiency of a neutron job has
  // no polarisation line.
  for (const std::string& l : lines) {
    // The first letter is left out so that both "Absorption" and "absorption" are caught.
    EXPECT_EQ(l.find("bsorption"), std::string::npos) << l;
    EXPECT_EQ(l.find("polarisation"), std::string::npos) << l;
  }
  EXPECT_TRUE(Has(lines, " => Detector Efficiency correction coefficients and codes"));
}

TEST_F(Laue_Setup, KnotHistogram) {
  Pattern_Params& pat = Pattern(1);
  pat.Inc_Spect = 3;
  // The knot wavelengths are stored in Bck_Pos, in rising order. The first and the last one become
  // the limits of the band.
  pat.Bck_Pos[0] = 0.7f, pat.Bck_Pos[1] = 1.1f, pat.Bck_Pos[2] = 1.9f;
  // Slot 42 holds the height and the code of the second knot, the one at 1.1, as the listed line
  // shows.
  Pattern_Value(42, 1) = 1.25f;
  Pattern_Code(42, 1) = 11.0f;
  const auto lines = setup_test::Listing_Of([] { setup::Write_Laue_Setup(1); });
  EXPECT_TRUE(Has(lines, "        1.10000        1.25000          11.00"));
  EXPECT_FLOAT_EQ(pat.Lambda_min, 0.7f);
  EXPECT_FLOAT_EQ(pat.Lambda_max, 1.9f);
  // Again the middle of the band: (0.7 + 1.9) / 2 = 1.3.
  EXPECT_FLOAT_EQ(pat.Lambda_norm, 1.3f);
  // The fixture chooses no absorption or efficiency model, and both defaults are stated in the
  // listing.
  EXPECT_TRUE(Has(lines, " => No absorption correction (Transmission factor A=1)"));
  EXPECT_TRUE(Has(lines, " => No Efficiency correction (just use 1/cos(Nu))"));
}

TEST_F(Laue_Setup, RefusedModels) {
  const fixture::Stop_Case cases[] = {
      {"negative spectrum model", [] { Pattern(1).Inc_Spect = -1; }, [] { setup::Write_Laue_Setup(1); },
       "must lie within 0..260"},
      {"spectrum model past the flux slots", [] { Pattern(1).Inc_Spect = 261; },
       [] { setup::Write_Laue_Setup(1); }, "must lie within 0..260"},
      {"Lambda_norm outside the band",
       [] {
         // The normalising wavelength 2.5 lies above the band 0.8 to 2.0, so the set-up has to
         // stop.
         Pattern(1).Inc_Spect = 1;
         Pattern(1).Lambda_min = 0.8f, Pattern(1).Lambda_max = 2.0f, Pattern(1).Lambda_norm = 2.5f;
       },
       [] { setup::Write_Laue_Setup(1); }, "Lambda_norm must lie within"},
      {"efficiency without a band",
       [] {
         // Without a spectrum model nothing supplies a band, and the efficiency correction needs
         // one of positive width; here both limits are 0.
         Pattern(1).Inc_Spect = 0;
         Pattern(1).Det_Eff = 1;
         Pattern(1).Lambda_min = Pattern(1).Lambda_max = 0.0f;
       },
       [] { setup::Write_Laue_Setup(1); }, "need Lambda_max > Lambda_min"},
      {"missing histogram file",
       [] {
         Pattern(1).Inc_Spect = 2;
         Pattern(1).Histogram_File = "nowhere.dat";
       },
       [] { setup::Write_Laue_Setup(1); }, "nowhere.dat"},
  };
  for (const fixture::Stop_Case& c : cases) {
    // The cases share one fixture object, so the set-up is repeated by hand to start each case
    // from the same pattern.
    SetUp();
    c.prepare();
    // Stopped runs the step and returns the screen text, in which the reason for the stop is then
    // looked up.
    const std::string screen = Stopped([&] { (void)setup_test::Listing_Of(c.step); });
    EXPECT_NE(screen.find(c.screen), std::string::npos) << c.what << "\n" << screen;
    // A stopped step does not reach its own end, so the units are closed here before the next case
    // opens them.
    records::Close_All();
  }
}

}  // namespace
