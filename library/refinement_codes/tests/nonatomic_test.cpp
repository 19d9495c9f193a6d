/*
 * Runs gvary and gfix lines against a small list of non-atomic records and checks which of them
 * get a refinement code. A scenario builds its records with List(), applies directive text with
 * Read() and, for most checks, turns the coded records back into one string with Codes(). The
 * parameter count, the parameter vectors and the error state are globals of the library. List()
 * therefore has to run before a scenario that expects numbering to start at 1.
 */
#include "vdl/refinement_codes/nonatomic.hpp"

#include <gtest/gtest.h>

#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace rc = vdl::refinement_codes;

namespace {

// Allocating the vectors leaves the global count as it was, so the count is zeroed here first. The
// suffix goes only on names that start with Cell: with "_01", Cell_b becomes Cell_b_01 and Scalef
// stays. The tests below rely on the record order, with the cell at indices 1 to 6.
rc::NonAtomic_List List(const std::string& suffix = "") {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(40);
  rc::NonAtomic_List list;
  const std::pair<const char*, float> records[] = {
      {"Scalef", 1.0f},     {"Cell_a", 5.2f},      {"Cell_b", 5.3f},  {"Cell_c", 5.1f}, {"Cell_alpha", 89.0f},
      {"Cell_beta", 91.0f}, {"Cell_gamma", 92.0f}, {"Size1", 10.0f},  {"Gsize", 20.0f}, {"Strain1", 0.1f},
      {"Extinct", 0.01f},   {"BCExt1", 0.02f},     {"Bkg_1", 100.0f}, {"Up", 0.1f}};
  for (const auto& [name, value] : records)
    list.NonAtomic_Params.push_back(
        {value, 0.0f, 0, 0.0f, std::string(name) + (std::string(name).rfind("Cell", 0) == 0 ? suffix : "")});
  list.Num_NonAtomic = static_cast<int32_t>(list.NonAtomic_Params.size());
  return list;
}

// Lines are numbered from 1 and the last one is included, so a one-line text is read as the range
// 1 to 1.
void Read(const std::string& text, rc::NonAtomic_List& list,
          std::optional<std::string_view> system = std::nullopt,
          std::optional<int32_t> phase = std::nullopt) {
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  rc::Read_NonAtomic_Codes(lines, 1, lines.N_Lines, list, system, phase);
}

// Code and multiplier of each record: "name:code*mult" for the coded ones.
std::string Codes(const rc::NonAtomic_List& list) {
  std::string s;
  for (const auto& r : list.NonAtomic_Params)
    if (r.Par_Code != 0) {
      char buf[64];
      // %g prints a multiplier of 1 without decimals. Each entry ends in a blank, so the expected
      // strings do too, and a list without codes gives an empty string.
      std::snprintf(buf, sizeof buf, "%s:%d*%g ", r.Par_Name.c_str(), r.Par_Code,
                    static_cast<double>(r.Par_Mult));
      s += buf;
    }
  return s;
}

}  // namespace

TEST(NonAtomicCodes, DirectivesAndCrystalSystems) {
  struct Case {
    const char* text;
    // No system and an empty one are different cases: with nullopt gvary cell frees all six cell
    // records, with "" it frees none.
    std::optional<std::string_view> system;
    const char* codes;
    const char* error;
  };
  // Ties show as a shared code: Tetragonal after Scalef gives a and b code 2 and c code 3. Fixing
  // Cell_a in a cubic cell frees b and c of the same code. System names are matched by case, but a
  // trailing blank does no harm. gvary extinct codes Extinct alone, while gfix extinct also clears
  // BCExt1, so Up moves from 14 down to 12.
  const Case cases[] = {
      {"gvary cell", std::nullopt,
       "Cell_a:1*1 Cell_b:2*1 Cell_c:3*1 Cell_alpha:4*1 Cell_beta:5*1 Cell_gamma:6*1 ", ""},
      {"gvary cell", "Cubic", "Cell_a:1*1 Cell_b:1*1 Cell_c:1*1 ", ""},
      {"gvary cell\ngvary cell", "Cubic", "Cell_a:1*1 Cell_b:1*1 Cell_c:1*1 ", ""},
      {"gvary Scalef\ngvary cell\ngvary cell", "Tetragonal", "Scalef:1*1 Cell_a:2*1 Cell_b:2*1 Cell_c:3*1 ",
       ""},
      {"gvary cell", "Monoclinic b", "Cell_a:1*1 Cell_b:2*1 Cell_c:3*1 Cell_beta:4*1 ", ""},
      {"gvary cell", "Monoclinic", "Cell_a:1*1 Cell_b:2*1 Cell_c:3*1 ", ""},
      {"gvary cell", "cubic", "", ""},
      {"gvary cell", "", "", ""},
      {"gvary cell\ngfix Cell_a", "Cubic", "", ""},
      {"gvary all\ngfix all", std::nullopt, "", ""},
      {"gvary Scalef Cell_b Up\ngfix Scalef", std::nullopt, "Cell_b:1*1 Up:2*1 ", ""},
      {"gvary extinct", std::nullopt, "Extinct:1*1 ", ""},
      {"gvary all\ngfix extinct", std::nullopt,
       "Scalef:1*1 Cell_a:2*1 Cell_b:3*1 Cell_c:4*1 Cell_alpha:5*1 Cell_beta:6*1 Cell_gamma:7*1 Size1:8*1 Gsize:9*1 "
       "Strain1:10*1 Bkg_1:11*1 Up:12*1 ",
       ""},
      // asize and astrain arrive whole, also after a name.
      {"gvary asize", std::nullopt, "Size1:1*1 Gsize:2*1 ", ""},
      {"gvary Scalef asize", std::nullopt, "Scalef:1*1 Size1:2*1 Gsize:3*1 ", ""},
      {"gvary astrain\ngvary bkg", std::nullopt, "Strain1:1*1 Bkg_1:2*1 ", ""},
      {" gvary cell", std::nullopt, "", ""},
      {"gvary 1 2 3 4 5", std::nullopt, "", "Maximum of 4 numbers in 1 2 3 4 5"},
      {"gvary Nothing 1", std::nullopt, "", " NonAtomic label not found for Nothing 1"},
      {"gvary cell", "Cubic ", "Cell_a:1*1 Cell_b:1*1 Cell_c:1*1 ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.system.value_or("none")));
    auto list = List();
    Read(c.text, list, c.system);
    // List() does not clear the error state. The last row follows two failing ones and expects no
    // message, so it also shows that a new read starts without the old error.
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, c.error);
    EXPECT_EQ(Codes(list), c.codes);
    int32_t max_code = 0;
    for (const auto& r : list.NonAtomic_Params) max_code = std::max(max_code, r.Par_Code);
    // Codes have to run up to the count without leftovers: a deletion that failed to renumber the
    // records would leave a code above it.
    EXPECT_EQ(max_code, rc::Refinable_Parameters.Count);
  }
}

TEST(NonAtomicCodes, ValuesLimitsAndPhases) {
  auto list = List();
  Read("gvary cell", list, "Cubic");
  EXPECT_EQ(rc::Refinable_Parameters.Value[0], 5.2f);
  // Varying a constrained cell also rewrites values: b and c go from 5.3 and 5.1 to the 5.2 of a,
  // and the angles 89, 91 and 92 become 90.
  for (int k : {2, 3}) EXPECT_EQ(list.NonAtomic_Params[static_cast<std::size_t>(k)].Par_Value, 5.2f);
  for (int k : {4, 5, 6}) EXPECT_EQ(list.NonAtomic_Params[static_cast<std::size_t>(k)].Par_Value, 90.0f);

  list = List();
  Read("gvary cell", list, "Hexagonal");
  EXPECT_EQ(list.NonAtomic_Params[6].Par_Value, 120.0f);
  EXPECT_EQ(list.NonAtomic_Params[2].Par_Value, 5.2f);

  list = List("_01");
  // The numbers after the label are lower limit, upper limit, step and boundary condition. With
  // phase 1 the plain label Cell_b finds the record Cell_b_01.
  Read("gvary Cell_b 0.5 2.0 0.1 1", list, std::nullopt, 1);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(Codes(list), "Cell_b_01:1*1 ");
  const std::array<float, 3> limits{0.5f, 2.0f, 0.1f};
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[0], limits);
  EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[0], 1);
  // The owner is the position in the list counted from 1: Scalef, Cell_a, Cell_b gives 3.
  EXPECT_EQ(rc::Refinable_Parameters.Owner_Index[0], 3);
  EXPECT_EQ(rc::Refinable_Parameters.Name[0], "Cell_b_01");
  // A label that already carries the phase suffix is accepted too. A single number fills both
  // limits and leaves the step at 0.
  Read("gvary Cell_c_01 0.5", list, std::nullopt, 1);
  const std::array<float, 3> half{0.5f, 0.5f, 0.0f};
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[1], half);

  // A cell block of fewer than six records is refused.
  list = List();
  // The count now ends after Cell_c, so the angles lie outside it although their records are still
  // in the vector.
  list.Num_NonAtomic = 4;
  Read("gvary cell", list, "Cubic");
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 0);

  // The vectors never pass their capacity.
  list = List();
  // Shrinks the vectors after List() sized them for 40. The fourth parameter is refused, and the
  // three coded before it keep their codes.
  rc::Allocate_Refinable_Vectors(3);
  Read("gvary all", list);
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 3);
  EXPECT_EQ(Codes(list), "Scalef:1*1 Cell_a:2*1 Cell_b:3*1 ");
}

TEST(NonAtomicCodes, SplitKeepsKeywordsWhole) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // Words with a shorter name inside them, such as Gsize or LStrain, must come out in one piece. A
  // run of blanks separates two pieces without making empty ones between them.
  const Case cases[] = {
      {"asize", {"asize"}},     {"Scalef    Cell", {"Scalef", "Cell"}},        {"Gsize", {"Gsize"}},
      {"LStrain", {"LStrain"}}, {"x Cell-a    Zero", {"x", "Cell-a", "Zero"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::string, 5> pieces;
    int32_t n = 0;
    rc::Split_NonAtomic_Line(c.text, n, pieces);
    ASSERT_EQ(n, static_cast<int32_t>(c.pieces.size()));
    for (std::size_t k = 0; k < c.pieces.size(); ++k) EXPECT_EQ(vdl::Fit(pieces[k], 132), c.pieces[k]);
  }
}
