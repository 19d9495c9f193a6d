// The table fillers give what the set-up and the list calculation put in
// the same tables, and refuse lists larger than the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sf_cases.hpp"
#include "vdl/structure_factors/fillers.hpp"
#include "vdl/structure_factors/list_factors.hpp"

namespace sf = vdl::structure_factors;

TEST(Table_Fillers, RefillWhatTheListCalculationFilled) {
  const auto cases = sf_cases::Read_Cases();
  ASSERT_FALSE(cases.empty());
  const auto& c = cases.front();  // anisotropic atoms in P 21/n
  auto list = sf_cases::List_Of(c);
  sf::Setup_Structure_Factor_Tables(list, c.Atoms, c.Group, "XRA");
  sf::Calc_List_Structure_Factors(c.Atoms, c.Group, list);
  ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
  const sf::SF_Tables_Type full = sf::SF_Tables;
  std::fill(sf::SF_Tables.HR.begin(), sf::SF_Tables.HR.end(), sf::HR_Entry{});
  std::fill(sf::SF_Tables.HTR.begin(), sf::SF_Tables.HTR.end(), 0.0f);
  std::fill(sf::SF_Tables.OTF.begin(), sf::SF_Tables.OTF.end(), 0.0f);
  sf::Calc_HR_HTR_Tables(list, c.Group);
  sf::Calc_OTF_Table(list, c.Atoms);
  sf::Calc_Aniso_AB_Tables(list.Num_Refl, c.Atoms, c.Group);
  ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
  EXPECT_EQ(sf::SF_Tables.HR, full.HR);
  EXPECT_EQ(sf::SF_Tables.HTR, full.HTR);
  EXPECT_EQ(sf::SF_Tables.OTF, full.OTF);
  EXPECT_EQ(sf::SF_Tables.Aj_h, full.Aj_h);
  EXPECT_EQ(sf::SF_Tables.Bj_h, full.Bj_h);

  // Fewer reflections: the terms of the others are cleared.
  sf::Calc_Aniso_AB_Tables(2, c.Atoms, c.Group);
  const auto nat = static_cast<std::size_t>(sf::SF_Tables.Nat);
  EXPECT_TRUE(std::equal(full.Aj_h.begin(), full.Aj_h.begin() + 2 * static_cast<long>(nat),
                         sf::SF_Tables.Aj_h.begin()));
  EXPECT_TRUE(std::all_of(sf::SF_Tables.Aj_h.begin() + 2 * static_cast<long>(nat), sf::SF_Tables.Aj_h.end(),
                          [](float v) { return v == 0.0f; }));

  // A list longer than the tables is refused and nothing is written.
  auto longer = list;
  longer.Refl.push_back(longer.Refl.back());
  ++longer.Num_Refl;
  sf::Calc_OTF_Table(longer, c.Atoms);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_EQ(sf::SF_Tables.OTF, full.OTF);
  sf::Calc_HR_HTR_Tables(longer, c.Group);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  sf::Calc_Aniso_AB_Tables(longer.Num_Refl, c.Atoms, c.Group);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess,
            "The structure-factor tables hold " + std::to_string(list.Num_Refl) +
                " reflections, 18 atoms and 2 operators: set them up for these");
}
