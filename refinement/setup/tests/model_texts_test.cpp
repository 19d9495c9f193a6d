// The model descriptions: every size and strain model number from -25 to
// 25 in one golden listing (checked against the texts they quote), the
// numbers without a text writing nothing, and the two texts of models 14
// and -14 on one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

TEST(ModelTexts, SizeAndStrainModels) {
  std::vector<std::string> all;
  for (int model = -25; model <= 25; ++model) {
    const auto size = setup_test::Listing_Of([&] { qd::setup::Write_Size_Model(model); });
    const auto strain = setup_test::Listing_Of([&] { qd::setup::Write_Strain_Model(model); });
    const bool size_text = model == -14 || (model >= -9 && model <= -1) || (model >= 1 && model <= 22);
    EXPECT_EQ(size.empty(), !size_text) << model;
    EXPECT_EQ(strain.empty(), !(model >= 1 && model <= 11)) << model;
    all.push_back("size " + std::to_string(model));
    all.insert(all.end(), size.begin(), size.end());
    all.push_back("strain " + std::to_string(model));
    all.insert(all.end(), strain.begin(), strain.end());
  }
  fixture::Expect_Golden_Listing(all, QS_TEST_DATA "/model_texts.golden");
  EXPECT_EQ(setup_test::Listing_Of([] { qd::setup::Write_Size_Model(14); }),
            (std::vector<std::string>{
                " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"}));
  const auto general = setup_test::Listing_Of([] { qd::setup::Write_Size_Model(-5); });
  ASSERT_EQ(general.size(), 8u);
  EXPECT_EQ(general.back(), "");
  const auto strain = setup_test::Listing_Of([] { qd::setup::Write_Strain_Model(1); });
  ASSERT_EQ(strain.size(), 4u);
  EXPECT_EQ(strain.back(), "");
}

// The six form-factor models in one golden listing: spherical harmonics of
// both index kinds (klj lists two numbers per term), and the multipolar and
// orbital models with a frame from atoms and from an angle and axis.
TEST(ModelTexts, FormFactorModels) {
  using namespace qd;
  Sash_Objects.assign(2, Sash_Object{});
  Sash_Objects[0].Kind = "ylmp";
  Sash_Objects[0].N_Terms = 2;
  Sash_Objects[0].Triples[0] = {2, 0, 1};
  Sash_Objects[0].Triples[1] = {4, 4, -1};
  Sash_Objects[0].Frame = {{{1, 0, 0}, {0, 0.5f, 0.8660254f}, {0, -0.8660254f, 0.5f}}};
  Sash_Objects[1].Kind = "klj";
  Sash_Objects[1].N_Terms = 1;
  Sash_Objects[1].Triples[0] = {4, 1, 9};
  Ff_Objects.assign(2, Ff_Object{});
  Ff_Objects[0].Local_Frame_By_Atoms = true;
  Ff_Objects[0].Local_Frame_Text = "1 3 O1 O2 O1 O3   ";
  Ff_Objects[0].Ff_Exponents = {2, 2, 3, 4, 5, 6};
  Ff_Objects[1].Local_Frame_Angle = 30.0f;
  Ff_Objects[1].Local_Frame_Axis = {0.0f, 0.0f, 1.0f};
  Ff_Objects[1].Ff_Exponents = {4, 3, 0, 0, 0, 0};
  struct Case {
    const char* type;
    int32_t spc;
  };
  std::vector<std::string> all;
  for (const Case c : {Case{"SASH", 1}, Case{"SASH", 2}, Case{"MULT", 1}, Case{"DIPO", 2}, Case{"QUAD", 1},
                       Case{"HXAP", 2}, Case{"DISP", 2}, Case{"FE3", 1}}) {
    Atom(1) = Atom_Params{};
    Atom(1).Atom_Type = c.type;
    Atom(1).Spc = c.spc;
    const auto lines = setup_test::Listing_Of([] { qd::setup::List_Form_Factor_Model(1); });
    all.push_back(std::string(c.type) + " " + std::to_string(c.spc));
    all.insert(all.end(), lines.begin(), lines.end());
  }
  fixture::Expect_Golden_Listing(all, QS_TEST_DATA "/form_factor_models.golden");
  EXPECT_EQ(all.back(), "FE3 1");  // other species: nothing
  Sash_Objects.clear();
  Ff_Objects.clear();
}

}  // namespace
