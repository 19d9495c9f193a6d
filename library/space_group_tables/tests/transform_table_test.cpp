/*
 * Checks that the transform table can be built, freed and rebuilt with equal contents, and that
 * its fixed columns hold the expected texts. Each test first puts the shared global table into the
 * state it needs, so none relies on another having run. The content checks cut single fields out
 * of a row and compare them with reference files or with values written here.
 */
#include "vdl/space_group_tables/transform_table.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vdl/common/text.hpp"

namespace sgt = vdl::space_group_tables;

namespace {

// Rows count from 1. Stored rows lack their trailing blanks, so the row is padded to 91 characters
// first; without that, substr throws when a field starts past the end of the text.
std::string Field(int row, sgt::Transform_Field f) {
  std::string padded = vdl::Padded(sgt::Transform_Table.at(row - 1), sgt::Transform_Row_Length);
  return padded.substr(f.start, f.width);
}
std::string Text(int row, sgt::Transform_Field f) {
  std::string s(vdl::Used(Field(row, f)));
  // The field must not be blank: find_first_not_of would give npos and substr would throw.
  return s.substr(s.find_first_not_of(' '));
}

}  // namespace

TEST(TransformTable, BuildAllocatesOnceAndFreeReleases) {
  sgt::Free_Transform_Table();
  sgt::Free_Transform_Table();
  EXPECT_TRUE(sgt::Transform_Table.empty());
  sgt::Set_Transform_Table();
  ASSERT_EQ(sgt::Transform_Table.size(), 230u);
  const std::string* storage = sgt::Transform_Table.data();
  const auto before = sgt::Transform_Table;
  sgt::Set_Transform_Table();
  // An unchanged address shows that the second build reused the storage.
  EXPECT_EQ(sgt::Transform_Table.data(), storage);
  EXPECT_EQ(sgt::Transform_Table, before);
  sgt::Free_Transform_Table();
  sgt::Set_Transform_Table();
  EXPECT_EQ(sgt::Transform_Table, before);
  sgt::Transform_Table.resize(3);  // a table cut by a caller is filled whole again
  sgt::Set_Transform_Table();
  EXPECT_EQ(sgt::Transform_Table, before);
}

// Every row carries the published texts of its combination.
TEST(TransformTable, RowsMatchPublishedCombinations) {
  sgt::Set_Transform_Table();
  int seen = 0;
  for (const auto& f : sgt_test::Read_Tsv("printed_transforms.tsv")) {
    for (int row : sgt_test::Rows_Of(f[0])) {
      SCOPED_TRACE("row " + std::to_string(row));
      ++seen;
      const sgt::Transform_Field fields[] = {sgt::ML_Field, sgt::KO_Field, sgt::BC_Field, sgt::ZA_Field};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Text(row, fields[k]), f[k + 1] == "=" ? "x,y,z" : f[k + 1]);
      EXPECT_NE(Field(row, sgt::ML_Field)[0], ' ');
      for (auto fld : {sgt::KO_Field, sgt::BC_Field, sgt::ZA_Field}) {
        // A text with a leading minus normally starts in the field's first column, any other after
        // one blank. KO rows 38 to 41 and 57 keep the blank before the minus too: row 39 begins "
        // -z,y,x", row 3 "-z,x,-y".
        bool blank_minus = fld.start == sgt::KO_Field.start && (row == 57 || (row >= 38 && row <= 41));
        char first = Field(row, fld)[0];
        if (Text(row, fld)[0] == '-' && !blank_minus) {
          EXPECT_EQ(first, '-');
        } else {
          EXPECT_EQ(first, ' ');
        }
      }
    }
  }
  EXPECT_EQ(seen, 230);
}

TEST(TransformTable, LabelsAndFullFields) {
  sgt::Set_Transform_Table();
  const std::pair<int, const char*> labels[] = {
      {1, "C1_1"},    {2, "C1_i"},   {11, "C2_2h"},  {14, "C5_2h"},   {34, "C10_2v"},
      {70, "D24_2h"}, {82, "S2_4"},  {123, "D1_4h"}, {142, "D20_4h"}, {173, "C6_6"},
      {174, "C1_3h"}, {200, "T1_h"}, {214, "O8"},    {230, "O10_h"}};
  for (auto [row, label] : labels) EXPECT_EQ(vdl::Used(Field(row, sgt::Label_Field)), label) << row;
  // This text fills all 32 columns, so a start or width off by one shows.
  EXPECT_EQ(Field(70, sgt::BC_Field), " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
  for (int row : {48, 70, 86, 126, 133, 134, 137, 138, 201, 203, 222, 224})
    EXPECT_EQ(Field(row, sgt::ML_Field).find(' '), std::string::npos) << row;
  EXPECT_EQ(Field(39, sgt::KO_Field).substr(0, 7), " -z,y,x");
  EXPECT_EQ(Field(3, sgt::KO_Field).substr(0, 7), "-z,x,-y");
}

// The label of every row: letter, the number within the point group, suffix.
TEST(TransformTable, LabelsOfEveryRow) {
  sgt::Set_Transform_Table();
  int seen = 0;
  for (const auto& f : sgt_test::Read_Tsv("printed_transform_labels.tsv")) {
    std::vector<int> rows = sgt_test::Rows_Of(f[0]), numbers = sgt_test::Rows_Of(f[2]);
    ASSERT_EQ(rows.size(), numbers.size()) << f[0];
    // The whole field is compared, padding included: "C5_2h" needs one blank to fill six columns.
    for (std::size_t k = 0; k < rows.size(); ++k, ++seen)
      EXPECT_EQ(Field(rows[k], sgt::Label_Field), vdl::Padded(f[1] + std::to_string(numbers[k]) + f[3], 6))
          << "row " << rows[k];
  }
  EXPECT_EQ(seen, 230);
}
