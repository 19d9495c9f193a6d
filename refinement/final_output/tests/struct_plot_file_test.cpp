// The structure-drawing file of a phase: both layouts byte for byte, the
// label split of the second, and the SYMM, inversion and centring lines of
// the first expanding to python3-cctbx's general positions.
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/group_operators.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;

namespace {

// Phase_Of fills the global run state that Write_Struct_Plot_File reads, and each test then
// compares the job1.sch it wrote. The layout tests compare text, while the symmetry test passes
// the file through Expand and compares sets of operators.
class Struct_Plot_File_Test : public Run_Test {
 protected:
  // Phase 1 of the job "job" in the group of symbol, with the labels given
  // as atoms at (0.1 i, 0.25, 0.5).
  static void Phase_Of(const std::string& symbol, int32_t jvi, const std::vector<std::string>& labels) {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    // Phase_Of runs once per group in the last test, so the phase is cleared here, and each atom
    // below, to keep one group's values out of the next.
    pc = {};
    pc.Jvi = jvi;
    pc.Phase_Name = "PbSO4 at room temperature";
    pc.Spg_Symbol = symbol;
    vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg);
    pc.Nsym = pc.Spg.Num_Reduced_Ops;
    pc.Cen = pc.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
    // The cell is the same for every group, whatever its symmetry, so the CELL line in the
    // expected texts stays constant.
    qd::Phase_Pat(1, 1).Cell_Constants = {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 120.0f};
    pc.Nat = static_cast<int32_t>(labels.size());
    for (int32_t i = 1; i <= pc.Nat; ++i) {
      qd::Atom(i) = {};
      qd::Atom(i).Atom_Label = labels[static_cast<std::size_t>(i - 1)];
      qd::Atom(i).Value[0] = 0.1f * static_cast<float>(i);
      qd::Atom(i).Value[1] = 0.25f;
      // The negative z also checks that a minus sign fits in the coordinate column.
      qd::Atom(i).Value[2] = -0.5f;
    }
  }
};

TEST_F(Struct_Plot_File_Test, FirstLayout) {
  Phase_Of("P n m a", 1, {"Pb", "O1"});
  ASSERT_TRUE(qd::final_output::Write_Struct_Plot_File(1));
  std::string expected = "TITL " + vdl::Padded("PbSO4 at room temperature", 70) + "\n" +
                         "Remark: " + vdl::Padded("P n m a", 20) + "\n" +
                         "CELL     8.4820    5.3980    6.9590   90.0000   90.0000  120.0000\n"
                         "ATOM Pb        0.10000   0.25000  -0.50000\n"
                         "ATOM O1        0.20000   0.25000  -0.50000\n"
                         "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1\n";
  const std::string file = Bytes("job1.sch");
  // The tail check below skips three more SYMM lines of 78 characters: 5 for the keyword, 3 x 24
  // for the rows and the newline. The first SYMM line is already part of expected.
  ASSERT_EQ(file.substr(0, expected.size()), expected);
  // Four operators of the reduced set, the inversion, no centring.
  EXPECT_EQ(file.substr(expected.size() + 3 * 78), "DUPL  1-X,1-Y,1-Z\nBOX    0.05  0.05  0.05\nADD\nEND\n");
}

TEST_F(Struct_Plot_File_Test, SecondLayoutAndLabels) {
  // The labels cover the cases of the split: Fe12 gives "Fe 12", a label without a number gets 1,
  // Cu1a keeps its letter, and Ca101 is cut to "Ca 10".
  Phase_Of("F m -3 m", 2, {"O1", "Fe12", "Fe", "O", "Cu1a", "Ca101"});
  qd::Phase(1).Phase_Name = std::string(80, 'x');
  ASSERT_TRUE(qd::final_output::Write_Struct_Plot_File(1));
  EXPECT_EQ(Bytes("job1.sch"), "TITL " + std::string(70, 'x') + "   F\n" +
                                   "CELL     8.4820    5.3980    6.9590   90.0000   90.0000  120.0000\n" +
                                   "SPGR " + vdl::Padded("F m -3 m", 20) + "\n" +
                                   "FORM 4\nVIEW 1 0 0\nXYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20\n"
                                   "OCTA 90 10 2.1 0.1\nTETR 109 10 1.7 0.36\nSHAD -1 \n"
                                   "BZRR 3.25 !Put here the correct information\n"
                                   "PARA 1 1 1 1 1 1 1 3.3\nEND\n"
                                   "O 1     0.10000   0.25000  -0.50000\n"
                                   "Fe 12   0.20000   0.25000  -0.50000\n"
                                   "Fe  1   0.30000   0.25000  -0.50000\n"
                                   "O   1   0.40000   0.25000  -0.50000\n"
                                   "Cu 1a   0.50000   0.25000  -0.50000\n"
                                   "Ca 10   0.60000   0.25000  -0.50000\n");
}

// The general positions that the SYMM and DUPL lines of a file stand for.
std::set<Op> Expand(const std::string& file) {
  std::vector<Op> ops;
  // The zero vector stands for the uncentred copy, so a file without centring lines still yields
  // its operators.
  std::vector<std::array<double, 3>> centring = {{0.0, 0.0, 0.0}};
  bool inversion = false;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("SYMM ", 0) == 0) {
      std::array<int, 9> r{};
      std::array<double, 3> t{};
      for (std::size_t row = 0; row < 3; ++row) {
        // Fixed columns: each row takes 24 characters after the keyword, a 12-wide translation and
        // three 4-wide integers, so row 1 starts at column 29.
        const std::string group = line.substr(5 + 24 * row, 24);
        t[row] = std::stod(group.substr(0, 12));
        for (std::size_t c = 0; c < 3; ++c) r[3 * row + c] = std::stoi(group.substr(12 + 4 * c, 4));
      }
      ops.push_back(Make_Op(r, t));
    } else if (line == "DUPL  1-X,1-Y,1-Z") {
      // This line has to be matched before the general DUPL case, which would find no fraction in
      // it and add a second zero vector instead of the inversion.
      inversion = true;
    } else if (line.rfind("DUPL ", 0) == 0) {
      std::array<double, 3> v{};
      std::istringstream parts(line.substr(5));
      std::size_t axis = 0;
      for (std::string part; std::getline(parts, part, ',') && axis < 3; ++axis) {
        // An axis without a fraction keeps 0. Only one digit is read after the slash, so "1/2+X"
        // gives 1 / 2 = 0.5.
        const auto slash = part.find('/');
        if (slash != std::string::npos)
          v[axis] = std::stod(part.substr(0, slash)) / std::stod(part.substr(slash + 1, 1));
      }
      centring.push_back(v);
    }
  }
  std::set<Op> all;
  for (const Op& op : ops) {
    for (int sign : {1, -1}) {
      if (sign < 0 && !inversion) continue;
      for (const auto& c : centring) {
        std::array<int, 9> r{};
        std::array<double, 3> t{};
        for (std::size_t i = 0; i < 9; ++i) r[i] = sign * op[i];
        // Translations are held in twelfths. The centring is added after the sign is applied: 6
        // twelfths inverted with a centring of 0.5 gives -0.5 + 0.5 = 0.
        for (std::size_t i = 0; i < 3; ++i) t[i] = sign * op[9 + i] / 12.0 + c[i];
        all.insert(Make_Op(r, t));
      }
    }
  }
  return all;
}

TEST_F(Struct_Plot_File_Test, SymmetryLinesExpandToTheGeneralPositions) {
  const std::vector<Group_Ops> groups = Read_Groups(Data_Path("drawing_operators_cctbx.txt"));
  // Without this count, an empty operator list would let the loop pass with nothing compared.
  EXPECT_EQ(groups.size(), 4u);
  for (const Group_Ops& g : groups) {
    Phase_Of(g.symbol, 1, {"O1"});
    // Every group writes the same file name, so a failed write must stop the test before the
    // previous group's file is read.
    ASSERT_TRUE(qd::final_output::Write_Struct_Plot_File(1));
    const std::set<Op> mine = Expand(Bytes("job1.sch"));
    // The sizes are compared separately so that a failure shows at once whether operators are
    // lacking or merely different.
    EXPECT_EQ(mine.size(), g.ops.size()) << g.symbol;
    EXPECT_EQ(mine, g.ops) << g.symbol;
  }
}

}  // namespace
