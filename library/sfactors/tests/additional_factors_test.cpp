// User scattering lines of a job file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/structure_factors/additional_factors.hpp"

namespace sf = vdl::structure_factors;

namespace {

vdl::structure_io::File_Lines Lines(std::vector<std::string> text) {
  vdl::structure_io::File_Lines f;
  // The count is taken before the move, which may leave text empty.
  f.N_Lines = static_cast<int32_t>(text.size());
  f.Lines = std::move(text);
  return f;
}

}  // namespace

// One input mixes the three keywords with a title line, which makes no entry. It also covers
// leading blanks, a lower-case keyword, a comma between numbers and text after the last number.
TEST(Additional_Scatt_Factors, EntriesOfTheThreeKinds) {
  sf::Scattering_Species add;
  bool ok = false;
  std::string mess = "x";
  sf::Read_Additional_Scatt_Factors(
      Lines({"title", "  B_Fe 0.945 0.0", "DELT_Fe -1.1, 3.2 more text",
             "xcoeff_O 3.04 2.29 1.54 0.87 13.28 5.70 0.32 32.91 0.25", "B_Fe2+abc 1.0 0.5"}),
      add, ok, mess);
  ASSERT_TRUE(ok) << mess;
  EXPECT_EQ(mess, "");
  ASSERT_EQ(add.Num_Species, 4);
  // The B_ and DELT_ lines for Fe stay two entries and are not merged. "Fe2+abc" is cut to four
  // characters.
  EXPECT_EQ(add.Symb, (std::vector<std::string>{"Fe", "Fe", "O", "Fe2+"}));
  EXPECT_FLOAT_EQ(add.Br[0], 0.945f);
  EXPECT_FLOAT_EQ(add.Delta_Fprime[1], -1.1f);
  EXPECT_FLOAT_EQ(add.Delta_Fdprime[1], 3.2f);
  // An entry carries values of its own kind only; the other fields read zero.
  EXPECT_EQ(add.Br[1], 0.0f);
  // The nine numbers are the four a, then the four b, then c, not a and b in pairs: the fourth is
  // a[3] and the fifth b[0].
  EXPECT_FLOAT_EQ(add.Xcoef[2].a[3], 0.87f);
  EXPECT_FLOAT_EQ(add.Xcoef[2].b[0], 13.28f);
  EXPECT_FLOAT_EQ(add.Xcoef[2].c, 0.25f);
  EXPECT_EQ(add.Xcoef[2].Z, 0);
  EXPECT_EQ(add.Delta_Fprime[2], 0.0f);
  EXPECT_FLOAT_EQ(add.Bi[3], 0.5f);

  // Reusing add, which still holds four entries, shows that a read starts afresh.
  sf::Read_Additional_Scatt_Factors(Lines({"no data here"}), add, ok, mess);
  EXPECT_TRUE(ok);
  EXPECT_EQ(add.Num_Species, 0);
  EXPECT_TRUE(add.Br.empty());
}

TEST(Additional_Scatt_Factors, Failures) {
  struct Row {
    std::vector<std::string> Text;
    std::string Mess;
  };
  // The numbers start after 135 characters and are not read, so the line fails as if they were
  // absent.
  const std::string far = "B_Fe " + std::string(130, ' ') + "1.0 2.0";
  const std::vector<Row> rows{
      {{"  B_Fe 0.945"}, "Error reading scattering length on line containing: B_Fe 0.945"},
      {{"B_Fe abc 1.0"}, "Error reading scattering length on line containing: B_Fe abc 1.0"},
      {{"DELT_Fe 1.0"}, "Error reading anomalous scattering terms on line containing: DELT_Fe 1.0"},
      {{"XCOEFF_O 1 2 3"}, "Error reading X-ray scattering coefficients on line containing: XCOEFF_O 1 2 3"},
      {{far}, "Error reading scattering length on line containing: B_Fe"},
      {std::vector<std::string>(21, "B_O 0.58 0.0"),
       "The number of additional scattering factors is limited to  20 !!!"},
  };
  for (const Row& r : rows) {
    sf::Scattering_Species add;
    // Starting from true proves that the call itself reports the failure.
    bool ok = true;
    std::string mess;
    sf::Read_Additional_Scatt_Factors(Lines(r.Text), add, ok, mess);
    EXPECT_FALSE(ok) << r.Mess;
    EXPECT_EQ(mess, r.Mess);
    // The count is zero even for the row of 21 well-formed lines.
    EXPECT_EQ(add.Num_Species, 0);
  }
  sf::Scattering_Species add;
  bool ok = false;
  std::string mess;
  // Twenty is the last accepted count, and repeats of one symbol each use a place.
  sf::Read_Additional_Scatt_Factors(Lines(std::vector<std::string>(20, "B_O 0.58 0.0")), add, ok, mess);
  EXPECT_TRUE(ok);
  EXPECT_EQ(add.Num_Species, 20);
}
