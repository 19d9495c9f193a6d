// The size and strain page on PbSO4, and the label tables of its Laue-class
// grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;
namespace doc = editor::document;
using Size_Strain_Page = editor::testing::Page_Test;

// A grid's value-column headers and its column states.
struct Layout {
  std::vector<std::string> heads;
  std::vector<int> states;
  bool operator==(const Layout&) const = default;
};

Layout Layout_Of(int page, int grid) {
  const kit::model::Grid& g = kit::model::Find_Dialog(page)->Find(grid)->grid;
  Layout l;
  for (std::size_t c = 0; c < g.columns.size(); c += 2) l.heads.push_back(g.columns[c].header);
  l.states = g.column_states;
  return l;
}

int Option_Of(int page, int list) { return kit::model::Find_Dialog(page)->Find(list)->option; }

TEST_F(Size_Strain_Page, ClassesHeadTheirGridsAndEnableTheirColumns) {
  kit::WDialogLoad(pg::Dlg_Size_Strain);
  kit::WDialogSelect(pg::Page_Quartic);
  pg::Set_Shkl_Labels(1);
  Layout l = Layout_Of(pg::Page_Quartic, pg::Grid_Quartic);
  ASSERT_EQ(l.heads.size(), 15u);
  EXPECT_EQ(l.heads[9], "S_310");
  EXPECT_EQ(l.heads[14], "S_031");
  // -3m1 has three coefficients on four pairs; 4/m after it keeps the
  // columns, heads the fourth and enables it again.
  pg::Set_Shkl_Labels(9);
  EXPECT_EQ(Option_Of(pg::Page_Quartic, pg::Id_Strain_Class), 10);
  EXPECT_EQ(Layout_Of(pg::Page_Quartic, pg::Grid_Quartic),
            (Layout{{"S_400", "S_004", "S_112", " "}, {1, 1, 1, 1, 1, 1, 0, 0}}));
  pg::Set_Shkl_Labels(4);
  EXPECT_EQ(Layout_Of(pg::Page_Quartic, pg::Grid_Quartic),
            (Layout{{"S_400", "S_004", "S_220", "S_202"}, {1, 1, 1, 1, 1, 1, 1, 1}}));
  pg::Set_Shkl_Labels(3);
  pg::Set_Shkl_Labels(14);
  EXPECT_EQ(Layout_Of(pg::Page_Quartic, pg::Grid_Quartic),
            (Layout{{"S_400", "S_220", " ", " "}, {1, 1, 1, 1, 0, 0, 0, 0}}));
  // Models without a class change nothing.
  for (int m : {0, -1, 15}) pg::Set_Shkl_Labels(m);
  EXPECT_EQ(Option_Of(pg::Page_Quartic, pg::Id_Strain_Class), 15);
  EXPECT_EQ(Layout_Of(pg::Page_Quartic, pg::Grid_Quartic).heads.size(), 4u);

  kit::WDialogSelect(pg::Page_Harmonic);
  pg::Set_Ylm_Labels(17);
  EXPECT_EQ(Option_Of(pg::Page_Harmonic, pg::Id_Size_Class), 4);
  EXPECT_EQ(Layout_Of(pg::Page_Harmonic, pg::Grid_Harmonic).heads,
            (std::vector<std::string>{"K00", "K41", "K61", "K62", "K81"}));
  pg::Set_Ylm_Labels(21);
  l = Layout_Of(pg::Page_Harmonic, pg::Grid_Harmonic);
  ASSERT_EQ(l.heads.size(), 8u);
  EXPECT_EQ(l.heads.back(), "Y64-");
  for (int m : {14, 23}) pg::Set_Ylm_Labels(m);
  EXPECT_EQ(Option_Of(pg::Page_Harmonic, pg::Id_Size_Class), 10);
  kit::WDialogSelect(pg::Dlg_Size_Strain);
  kit::WDialogUnload();
}

// PbSO4 has no micro-structure model: the general strain formulation with
// the quartic form of class mmm is chosen, six coefficients typed (two
// refined), and saved, read again and shown, they are as typed.
TEST_F(Size_Strain_Page, QuarticStrainOfClassMmmIsSavedAndShownAgain) {
  Open();
  std::vector<sc::Act> acts = {sc::Choose(pg::Id_Formulation, 2), sc::Choose(pg::Id_Strain_Model, 4),
                               sc::Choose(pg::Id_Strain_Class, 4)};
  const char* values[6] = {"0.1", "0.2", "0.3", "-0.4", "0.5", "0.6"};
  for (int i = 0; i < 6; ++i) acts.push_back(sc::Type_Cell(pg::Grid_Quartic, 2 * i + 1, 1, values[i]));
  acts.push_back(sc::Tick_Cell(pg::Grid_Quartic, 2, 1));
  acts.push_back(sc::Tick_Cell(pg::Grid_Quartic, 8, 1));
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_Size_Strain(1, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  auto check = [] {
    const qd::Phase_Control& ph = qd::Phase(1);
    EXPECT_EQ(ph.Str, 1);
    EXPECT_EQ(ph.Strain_Model, 3);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_Str1, 1), 0.1f);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_Str1 + 3, 1), -0.4f);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_Str1 + 5, 1), 0.6f);
    EXPECT_NE(qd::Phase_Code(1, qd::Ph_Str1, 1), 0.0f);
    EXPECT_EQ(qd::Phase_Code(1, qd::Ph_Str1 + 1, 1), 0.0f);
    EXPECT_NE(qd::Phase_Code(1, qd::Ph_Str1 + 3, 1), 0.0f);
  };
  check();
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "strained.pcr").string(), error)) << error;
  Open("strained.pcr");
  check();
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Size_Strain(1, 1);
  check();
  EXPECT_EQ(kit::Current_Dialog(), 0);
}

TEST_F(Size_Strain_Page, RulesNeedTwoCompleteRowsAndAFailedOkStoresNothing) {
  Open();
  auto rule = [](int row, const char* sz) {
    std::vector<sc::Act> a;
    for (int k = 1; k <= 5; ++k) a.push_back(sc::Type_Cell(pg::Grid_Rules, k, row, k == 4 ? "2" : "1"));
    a.push_back(sc::Type_Cell(pg::Grid_Rules, 6, row, sz));
    return a;
  };
  std::vector<sc::Act> acts = {sc::Choose(pg::Tab_Size_Strain, 2), sc::Choose(pg::Id_Size_Model, 3)};
  for (const sc::Act& a : rule(1, "10")) acts.push_back(a);
  acts.push_back(sc::Press(pg::Id_OK));
  acts.push_back(sc::Answer_Box(kit::Button::OK));
  for (int r : {2, 3})
    for (const sc::Act& a : rule(r, r == 2 ? "20" : "30")) acts.push_back(a);
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_Size_Strain(1, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Incorrect number of rules"});
  const qd::Phase_Control& ph = qd::Phase(1);
  EXPECT_EQ(ph.Size_Model, -3);
  EXPECT_EQ(ph.N_Size_Conditions, 3);
  EXPECT_FLOAT_EQ(ph.Size_Conditions[2].N[3], 2.0f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_LorSiz + 2, 1), 30.0f);

  // "m3m" is stored as the model of "m3", and shown again as "m3".
  std::vector<sc::Act> harmonic = {sc::Choose(pg::Tab_Size_Strain, 2), sc::Choose(pg::Id_Size_Model, 4),
                                   sc::Choose(pg::Id_Size_Class, 5)};
  for (int i = 0; i < 5; ++i) harmonic.push_back(sc::Type_Cell(pg::Grid_Harmonic, 2 * i + 1, 1, "0.5"));
  harmonic.push_back(sc::Press(pg::Id_OK));
  sc::Start(harmonic);
  pg::Edit_Size_Strain(1, 1);
  EXPECT_EQ(ph.Size_Model, 17);
  // An empty coefficient after a change of the formulation: nothing stored.
  sc::Start({sc::Choose(pg::Tab_Size_Strain, 2), sc::Choose(pg::Id_Formulation, 3), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Size_Strain(1, 1);
  EXPECT_EQ(Boxes().back(), "Generalized Size Parameters undefined");
  EXPECT_EQ(ph.Str, 0);
}

}  // namespace

namespace {

// The coefficient counts of each class against the rank of the group average
// of its forms (tools/nkadix/make_coefficient_ranks.py): the size model's
// harmonics order by order up to the highest order it carries, the strain
// model's quartic terms. The refinement program's quartic forms of 4/m, -3R,
// -3, -3m1 and -31m are those of their holohedries (4/mmm, -3mR, 6/mmm): those
// classes allow more invariant terms (of the kind h k (h^2 - k^2)), which the
// model does not refine, so their counts are the holohedries' ranks.
TEST(Coefficient_Classes, CountsAreTheRanksOfTheirClasses) {
  std::map<std::string, int> strain;
  std::map<std::string, std::vector<int>> size;
  std::ifstream in(QS_TEST_DATA "/coefficient_ranks.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    std::vector<std::string> words;
    for (std::string x; w >> x;) words.push_back(x);
    if (kind == "strain") {
      std::string name;
      for (std::size_t i = 0; i + 1 < words.size(); ++i) name += (i ? " " : "") + words[i];
      strain[name] = std::stoi(words.back());
    } else if (kind == "size") {
      for (std::size_t i = 1; i < words.size(); ++i) size[words[0]].push_back(std::stoi(words[i]));
    }
  }
  const std::map<std::string, std::string> holohedry = {
      {"4/m", "4/mmm"}, {"-3R", "-3mR"}, {"-3", "6/mmm"}, {"-3m1", "6/mmm"}, {"-31m", "6/mmm"}};
  ASSERT_EQ(strain.size(), pg::Strain_Classes().size());
  for (const pg::Coefficient_Class& c : pg::Strain_Classes()) {
    const auto h = holohedry.find(c.laue);
    const std::string oracle = h == holohedry.end() ? c.laue : h->second;
    ASSERT_EQ(strain.count(oracle), 1u) << c.laue;
    EXPECT_EQ(static_cast<int>(c.names.size()), strain[oracle]) << c.laue;
  }
  EXPECT_GT(strain["4/m"], strain["4/mmm"]);  // what the holohedry's form leaves out
  ASSERT_EQ(size.size(), pg::Size_Classes().size());
  for (const pg::Coefficient_Class& c : pg::Size_Classes()) {
    ASSERT_EQ(size.count(c.laue), 1u) << c.laue;
    std::vector<int> per_order(size[c.laue].size(), 0);
    std::size_t highest = 0;
    for (const std::string& n : c.names) {
      const auto l = static_cast<std::size_t>(n[1] - '0');  // Ylm or Klj
      ++per_order.at(l);
      highest = std::max(highest, l);
    }
    for (std::size_t l = 0; l <= highest; ++l)
      EXPECT_EQ(per_order[l], size[c.laue][l]) << c.laue << " l=" << l;
  }
}

}  // namespace
