// The special form-factor grid of the atoms page on PbSO4 with O3 made a
// SASH atom: the grid shows the atom's record, an edited block is stored
// and saved, and qd2k refines the saved file and writes the record back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Sash = editor::testing::Page_Test;

// O3 with form factors (N_t 4) of type SASH and its record: two spherical
// harmonics (l m p) = (2 0 1), (4 0 1) in the unit frame. One cycle.
void Write_Sash_Job(const fs::path& dir) {
  std::ifstream in(dir / "pbso4.pcr");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::string o3 =
      "O3     O       0.08100  0.02700  0.80900  1.20000   1.00000   0   0   0    0\n"
      "                201.00   211.00   221.00   231.00      0.00\n";
  const std::string sash =
      "O3     SASH    0.08100  0.02700  0.80900  1.20000   1.00000   0   0   4    0\n"
      "                201.00   211.00   221.00   231.00      0.00\n"
      "   1.00000   0.50000   0.30000   0.20000   0.10000   0.00000   0.00000\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
      "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "ylmp  2  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000\n"
      "  2  0  1   4  0  1\n";
  const std::string cycles = "\n 15  0.10  1.00  1.00  1.00  1.00\n";
  ASSERT_NE(s.find(o3), std::string::npos);
  ASSERT_NE(s.find(cycles), std::string::npos);
  s.replace(s.find(o3), o3.size(), sash);
  s.replace(s.find(cycles), cycles.size(), "\n  0  0.10  1.00  1.00  1.00  1.00\n");
  std::ofstream(dir / "sash.pcr") << s;
}

// The lines of a file that follow the first one opening with prefix.
std::vector<std::string> Lines_From(const fs::path& file, const std::string& prefix, std::size_t count) {
  const std::vector<std::string> lines = editor::testing::Lines(file);
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind(prefix, 0) == 0)
      return std::vector<std::string>(
          lines.begin() + static_cast<std::ptrdiff_t>(k),
          lines.begin() + static_cast<std::ptrdiff_t>(std::min(k + count, lines.size())));
  return {};
}

TEST_F(Sash, TheBlockShowsTheRecordAndAnEditedOneGoesThroughQd2k) {
  Write_Sash_Job(dir_);
  Open("sash.pcr");
  ASSERT_EQ(qd::Sash_Objects.size(), 1u);

  // Opened: one block of three rows for atom 5.
  pg::detail::Open_Atoms_Nuclear(1);
  ASSERT_EQ(kit::WInfoField(pg::Grid_Sash), kit::Field_Enabled);
  kit::model::Grid& g = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Sash);
  ASSERT_EQ(g.rows, 3);
  EXPECT_EQ(g.row_labels[0], "Atom #  5");
  struct Shown {
    int row;
    const char* letter;
    const char* first_index;
  } shown[] = {{1, "l", "2"}, {2, "m", "0"}, {3, "m", "1"}};
  for (const Shown& r : shown) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(g.At(1, r.row).option, 1);
    EXPECT_EQ(g.At(2 + r.row, r.row).text, "  1.0000");  // the diagonal of the frame
    EXPECT_EQ(g.At(7, r.row).text, r.letter);
    EXPECT_EQ(g.At(8, r.row).text, r.first_index);
    EXPECT_TRUE(g.Cell_Enabled(9, r.row));
    EXPECT_FALSE(g.Cell_Enabled(10, r.row));  // beyond the two terms
    EXPECT_EQ(g.Cell_Enabled(6, r.row), r.row == 1);
  }
  EXPECT_EQ(g.At(6, 1).text, "2");
  kit::WDialogUnload();

  // Cubic with a third term (its index cells open once the grid is left
  // and entered again), and another frame element.
  sc::Start({sc::Choose_Cell(pg::Grid_Sash, 1, 1, 2), sc::Type_Cell(pg::Grid_Sash, 6, 1, "3"),
             sc::Select(pg::Grid_Sash, 3, 1, 3, 1), sc::Type_Cell(pg::Grid_Sash, 10, 1, "6"),
             sc::Type_Cell(pg::Grid_Sash, 10, 2, "2"), sc::Type_Cell(pg::Grid_Sash, 4, 2, "0.5"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(qd::Sash_Objects.size(), 1u);
  const qd::Sash_Object& s = qd::Sash_Objects[0];
  EXPECT_EQ(s.Kind, "klj");
  EXPECT_EQ(s.N_Terms, 3);
  EXPECT_EQ(s.Triples[0], (std::array<int32_t, 3>{2, 0, 0}));
  EXPECT_EQ(s.Triples[2], (std::array<int32_t, 3>{6, 2, 0}));
  EXPECT_FLOAT_EQ(s.Frame[1][1], 0.5f);

  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "saved.pcr").string(), error)) << error;
  const std::vector<std::string> expected = {
      "klj   3  1.0000  0.0000  0.0000  0.0000  0.5000  0.0000  0.0000  0.0000  1.0000",
      "    2  0    4  0    6  2"};
  EXPECT_EQ(Lines_From(dir_ / "saved.pcr", "klj", 2), expected);
  const fs::path job = dir_ / "job";
  fs::create_directories(job);
  fs::copy_file(dir_ / "neutron.dat", job / "neutron.dat");
  fs::copy_file(dir_ / "saved.pcr", job / "job.pcr");
  ASSERT_TRUE(editor::testing::Refine(QS_QD2K, job, "job"))
      << editor::testing::Lines(job / "qd2k.screen").size();
  EXPECT_EQ(Lines_From(job / "job.pcr", "klj", 2), expected);

  // The refined file opens with the cubic block: "j" on the second row,
  // the third row's indices greyed.
  Open((job / "job.pcr").string());
  pg::detail::Open_Atoms_Nuclear(1);
  kit::model::Grid& back = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Sash);
  ASSERT_EQ(back.rows, 3);
  EXPECT_EQ(back.At(1, 1).option, 2);
  EXPECT_EQ(back.At(6, 1).text, "3");
  EXPECT_EQ(back.At(7, 2).text, "j");
  EXPECT_EQ(back.At(10, 2).text, "2");
  EXPECT_TRUE(back.Cell_Enabled(10, 1));
  EXPECT_FALSE(back.Cell_Enabled(8, 3));
  kit::WDialogUnload();
}

// The reader numbers O3's Spc by its SASH record (1); the file gives 0.
// O3's x edited, its line is written with the new x and the file's Spc.
TEST_F(Sash, AnEditedLineKeepsTheFilesSpc) {
  Write_Sash_Job(dir_);
  Open("sash.pcr");
  EXPECT_EQ(qd::Atom(5).Spc, 0);
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 3, 5, "0.08200"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_TRUE(Boxes().empty());
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "saved.pcr").string(), error)) << error;
  const std::vector<std::string> o3 = Lines_From(dir_ / "saved.pcr", "O3", 1);
  ASSERT_EQ(o3.size(), 1u);
  std::istringstream fields(o3[0]);
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
  ASSERT_EQ(f.size(), 11u) << o3[0];
  EXPECT_EQ(f[2], "0.08200");
  EXPECT_EQ(f[9], "4");
  EXPECT_EQ(f[10], "0") << o3[0];
  // Read again, the record is the atom's as before.
  Open((dir_ / "saved.pcr").string());
  ASSERT_EQ(qd::Sash_Objects.size(), 1u);
  EXPECT_EQ(qd::Sash_Objects[0].N_Terms, 2);
}

// A second SASH atom gives the grid a block ahead of O3's, which keeps its
// record; OK with the new block empty is refused and stores nothing.
TEST_F(Sash, ANewBlockLeavesTheOthersAndMustBeFilled) {
  Write_Sash_Job(dir_);
  Open("sash.pcr");
  const qd::Sash_Object before = qd::Sash_Objects.at(0);
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 2, 4, "SASH"), sc::Choose_Cell(pg::Grid_Atoms, 13, 4, 3),
             sc::Select(pg::Grid_Atoms, 1, 1, 1, 1), sc::Press(pg::Id_OK)});
  pg::detail::Open_Atoms_Nuclear(1);
  while (!sc::Script().empty() && pg::detail::Atoms_Nuclear_Message(kit::WMessage())) {
  }
  kit::model::Grid& g = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Sash);
  ASSERT_EQ(g.rows, 6);
  EXPECT_EQ(g.row_labels[0], "Atom #  4");
  EXPECT_EQ(g.row_labels[3], "Atom #  5");
  EXPECT_EQ(g.At(6, 1).text, "");
  EXPECT_EQ(g.At(6, 4).text, "2");
  EXPECT_EQ(g.At(9, 4).text, "4");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some cells are undefined (III)"});
  EXPECT_EQ(qd::Atom(4).Atom_Type, "O");
  ASSERT_EQ(qd::Sash_Objects.size(), 1u);
  EXPECT_EQ(qd::Sash_Objects[0].Triples, before.Triples);
  kit::WDialogUnload();
}

}  // namespace
