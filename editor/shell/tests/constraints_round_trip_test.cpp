// O1's x added to O2's x in a new relation with factor -1: saved, qd2k
// refines one parameter fewer and keeps x(O1) + x(O2) where it started.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Constraints_Round_Trip = editor::testing::Page_Test;

// The x of an atom in a control file.
double X_Of(const fs::path& pcr, const std::string& label) {
  for (const std::string& line : editor::testing::Lines(pcr)) {
    std::istringstream in(line);
    std::string name, type;
    double x = 0.0;
    if (in >> name >> type >> x && name == label) return x;
  }
  ADD_FAILURE() << label << " not in " << pcr;
  return 0.0;
}

// The number of parameters the refinement varied, from its listing.
int Varied(const fs::path& out) {
  const std::string key = "Number of Least-Squares parameters varied:";
  for (const std::string& line : editor::testing::Lines(out))
    if (const auto at = line.find(key); at != std::string::npos)
      return std::stoi(line.substr(at + key.size()));
  ADD_FAILURE() << "no count of varied parameters in " << out;
  return -1;
}

TEST_F(Constraints_Round_Trip, AtomTiedWithFactorMinusOneRefinesOneParameterFewer) {
  Open();
  const int32_t before = doc::Number_Codes();
  // The atoms page lists the refined atom codes: Pb x z B, S x z B, O1 x
  // z B, O2 x ...
  constexpr int O1_X = 7, O2_X = 10;
  sc::Start({sc::Choose(pg::Tab_Constraints, 2), sc::Press(pg::Id_New_Relation),
             sc::Choose(pg::Id_Param_Choice, O2_X), sc::Press(pg::Id_OK), sc::Choose(pg::Tree_Atoms, 1),
             sc::Press(pg::Id_Add_Constraint), sc::Choose(pg::Id_Param_Choice, O1_X),
             sc::Type(pg::Id_Factor, "-1"), sc::Press(pg::Id_OK), sc::Press(pg::Id_OK)});
  pg::Edit_Constraints();
  const int32_t o1 = qd::First_Atom(1) + 2, o2 = o1 + 1;
  int32_t n = 0;
  float m = 0.0f;
  doc::Split_Code(qd::Atom_Code(o2, 1), n, m);
  EXPECT_FLOAT_EQ(qd::Atom_Code(o1, 1), doc::Make_Code(n, -1.0f));
  EXPECT_EQ(doc::Count_Code_Uses(qd::Atom_Code(o2, 1)), 1);

  std::string error;
  const fs::path job = dir_ / "tied";
  fs::create_directories(job);
  fs::copy_file(dir_ / "neutron.dat", job / "neutron.dat");
  ASSERT_TRUE(doc::Save_Document((job / "job.pcr").string(), error)) << error;
  EXPECT_EQ(qd::Pcr.NREFPAR, before - 1);
  const double sum = X_Of(job / "job.pcr", "O1") + X_Of(job / "job.pcr", "O2");
  ASSERT_TRUE(editor::testing::Refine(QS_QD2K, job, "job"));
  const double x1 = X_Of(job / "job.pcr", "O1"), x2 = X_Of(job / "job.pcr", "O2");
  EXPECT_EQ(Varied(job / "job.out"), before - 1);
  EXPECT_NEAR(x1 + x2, sum, 1e-5);
}

}  // namespace
