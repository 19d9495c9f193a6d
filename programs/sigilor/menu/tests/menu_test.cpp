// Sigilor's queries on the suite's magnetic-group database.
#include "sigilor/menu/menu.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "vdl/magnetic/magnetic_database.hpp"

namespace {

namespace mag = vdl::magnetic;
using sigilor::menu::Find_Group;
using sigilor::menu::Query;

class Sigilor_Menu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
    mag::Read_Magnetic_Database();
    ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  }
};

TEST_F(Sigilor_Menu, EachQueryFindsItsGroupOrSaysWhy) {
  std::string m;
  // 55.4.444 by its OG label; its symbols and BNS label find the same group.
  const int32_t g = Find_Group(Query::OG_Label, "55.4.444", m);
  ASSERT_GT(g, 0) << m;
  const auto& e = mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
  EXPECT_EQ(sigilor::menu::OG_Label(g), "55.4.444");
  EXPECT_EQ(Find_Group(Query::OG_Symbol, e.OG_Symbol_Text, m), g);
  EXPECT_EQ(Find_Group(Query::BNS_Symbol, e.BNS_Symbol_Text, m), g);
  EXPECT_EQ(Find_Group(Query::BNS_Label, sigilor::menu::BNS_Label(g), m), g);
  EXPECT_EQ(Find_Group(Query::OG_Serial, "444", m), g);
  // A blank after a point, or a leading blank of a symbol, finds nothing.
  EXPECT_EQ(Find_Group(Query::OG_Label, "55. 4.444", m), 0);
  EXPECT_EQ(m, " => The Litvin (OG) number: 55. 4.444 is not correct! ");
  EXPECT_EQ(Find_Group(Query::BNS_Symbol, " " + e.BNS_Symbol_Text, m), 0);
  EXPECT_EQ(m, " => The BNS symbol:  " + e.BNS_Symbol_Text + " is illegal! ");
  // Serials: the ends of the range and outside it.
  EXPECT_GT(Find_Group(Query::OG_Serial, "1", m), 0);
  EXPECT_GT(Find_Group(Query::OG_Serial, "1651", m), 0);
  // A serial as a free-format value: a plus sign read; a decimal comma, a
  // second word or a word is no serial.
  EXPECT_EQ(Find_Group(Query::OG_Serial, "+444", m), g);
  for (const char* n : {"444,5", "444 5", "44x", "?", "4.5"}) {
    EXPECT_EQ(Find_Group(Query::OG_Serial, n, m), 0) << n;
    EXPECT_EQ(m, "") << n;
  }
  for (const char* n : {"0", "1652"}) {
    EXPECT_EQ(Find_Group(Query::OG_Serial, n, m), 0);
    EXPECT_EQ(m, " => The number of the Shubnikov group should be between 1 and 1651!");
  }
  // Groups all through the database are found back from their keys.
  for (int32_t k = 1; k <= mag::Num_Magnetic_Groups; k += 7) {
    const auto& x = mag::Magnetic_Database.Groups[static_cast<std::size_t>(k - 1)];
    ASSERT_EQ(Find_Group(Query::OG_Serial, std::to_string(x.OG_Num_Parts[2]), m), k) << m;
    ASSERT_EQ(Find_Group(Query::OG_Label, sigilor::menu::OG_Label(k), m), k);
    ASSERT_EQ(Find_Group(Query::BNS_Label, sigilor::menu::BNS_Label(k), m), k);
  }
}

}  // namespace
