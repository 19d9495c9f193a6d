#include "library/scattering_tables/anomalous_table.hpp"

#include <gtest/gtest.h>

#include "library/scattering_tables/chem_table.hpp"
#include "library/scattering_tables/form_factor_tables.hpp"
#include "library/strings/text.hpp"

namespace {

using namespace vdl::scattering_tables;

TEST(AnomalousTable, RowsFollowTheElements) {
  Free_Anomalous_Table();
  EXPECT_TRUE(Anomalous_Table.empty());
  Set_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), 98u);
  Set_Chem_Table();
  for (int n = 1; n <= 97; ++n)
    EXPECT_EQ(Anomalous_Table[n - 1].Symbol, vdl::strings::Lower_Copy(Chem_Table[n - 1].Symbol)) << n;
  for (int n : {1, 2, 98}) {
    EXPECT_EQ(Anomalous_Table[n - 1].F_Prime, (std::array<float, 5>{})) << n;
    EXPECT_EQ(Anomalous_Table[n - 1].F_Double_Prime, (std::array<float, 5>{})) << n;
  }
  EXPECT_EQ(Anomalous_Table[97].Symbol, "ze");
  const Anomalous_Entry& fe = Anomalous_Table[25];
  EXPECT_EQ(fe.F_Prime[2], -1.179f);
  EXPECT_EQ(fe.F_Double_Prime[2], 3.204f);
  EXPECT_EQ(Anomalous_Table[96].F_Double_Prime[0], 26.801f);
  // f'' is positive, and grows with Z at the copper line across the heavy
  // elements.
  for (int n = 3; n <= 97; ++n)
    for (int c = 0; c < 5; ++c) EXPECT_GE(Anomalous_Table[n - 1].F_Double_Prime[c], 0.0f) << n << " " << c;
  EXPECT_LT(Anomalous_Table[39].F_Double_Prime[2], Anomalous_Table[91].F_Double_Prime[2]);
}

TEST(AnomalousTable, SetTwiceAndFreeTwice) {
  Set_Anomalous_Table();
  const auto first = Anomalous_Table;
  Set_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Anomalous_Table[i].F_Prime, first[i].F_Prime);
  Free_Anomalous_Table();
  Free_Anomalous_Table();
  EXPECT_TRUE(Anomalous_Table.empty());
}

TEST(AnomalousTable, RadiationsNameTheColumns) {
  const Xray_Radiation& cu = Xray_Radiation_Table[2];
  EXPECT_EQ(cu.Symbol, "CU");
  EXPECT_EQ(cu.Wavelength_Ka1, 1.54059f);
  EXPECT_EQ(cu.Wavelength_Ka2, 1.54431f);
  EXPECT_EQ(cu.Wavelength_Kb, 1.3922f);
  // K-alpha1 shortens with the anode's Z across the five column entries.
  for (int i = 1; i < 5; ++i) EXPECT_LT(Xray_Radiation_Table[i].Wavelength_Ka1, Xray_Radiation_Table[i - 1].Wavelength_Ka1);
}

TEST(FormFactorTables, ReleaseOnlyWhatExists) {
  Set_Xray_FF_Table();
  Set_Magnetic_FF_Tables();
  EXPECT_TRUE(Xray_FF_Table_Present);
  EXPECT_EQ(Magnetic_FF_Tables_Present, (std::array<bool, 4>{true, true, true, true}));
  Free_Xray_FF_Table();
  Free_Xray_FF_Table();
  EXPECT_FALSE(Xray_FF_Table_Present);
  Magnetic_FF_Tables_Present = {false, true, false, true};
  Free_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_Tables_Present, (std::array<bool, 4>{}));
  Free_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_Tables_Present, (std::array<bool, 4>{}));
}

}  // namespace
