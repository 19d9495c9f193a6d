// Maximum-entropy densities: half a cell completed by symmetry, a whole
// cell copied as it is, and the files that are refused.
#include <algorithm>
#include <cmath>

#include "maps/map_files/binary_map.hpp"
#include "run_folder.hpp"

using namespace run_folder;
namespace mf = maps::map_files;

namespace {

// A file of n1 x n2 x n3 values v(i, j, k) = i + 10 j + 100 k over the
// limits and axis rows given.
std::string Small_File(const std::array<int, 3>& n, const std::string& axes) {
  std::string text = "small density\n" + records::Formatted_Text("(3i4)", {n[0], n[1], n[2]}) + "\n" + axes +
                     "values\n";
  std::string line;
  int count = 0;
  for (int k = 0; k < n[2]; ++k)
    for (int j = 0; j < n[1]; ++j)
      for (int i = 0; i < n[0]; ++i) {
        line += records::Formatted_Text("(f10.3)", {static_cast<float>(i + 10 * j + 100 * k)});
        // A line is closed after eight values, 80 characters; a count that is no multiple of eight
        // leaves a short last line, added at the return.
        if (++count % 8 == 0) {
          text += line + "\n";
          line.clear();
        }
      }
  return line.empty() ? text : text + line + "\n";
}

// The columns are fixed: two limits of six characters, two blanks, then three matrix entries of
// six.
const std::string Identity =
    " 0.000 1.000   1.000 0.000 0.000\n 0.000 1.000   0.000 1.000 0.000\n"
    " 0.000 1.000   0.000 0.000 1.000\n";

}  // namespace

TEST(MEM_Density, HalfACellCompletesByTheGroupToTheWholeMap) {
  Folder f;
  Copy_Data("pbso4_half.mem");
  Write("job.inp", Pbso4_Control("four fobs mem pbso4_half.mem\nfile bin\n"));
  const Run_Result r = Densyn({"job"});
  ASSERT_EQ(r.status, 0) << Read("job.fout");
  mf::Fourier_Map map;
  std::string message;
  ASSERT_TRUE(mf::Load_Map(map, "job.bin", 47, message)) << message;
  ASSERT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{64, 32, 32}));
  EXPECT_EQ(map.Grid.Map_Limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  const std::string head = Read("pbso4_half.mem");
  // The factor between the file and the calculated map stands in the file's own text, after the
  // word "times".
  const float scale = std::stof(head.substr(head.find("times ") + 6));
  const Fixture_Map fcalc = Read_Fixture_Map("pbso4_fcalc.map");
  float top = 0.0f, diff = 0.0f;
  for (std::size_t k = 0; k < fcalc.values.size(); ++k) {
    top = std::max(top, std::fabs(scale * fcalc.values[k]));
    diff = std::max(diff, std::fabs(map.Rho[k] - scale * fcalc.values[k]));
  }
  // The bound is relative to the largest scaled density, so points near zero are not held to a
  // ratio of their own.
  EXPECT_LE(diff, 1e-4f * top);
}

TEST(MEM_Density, AWholeCellIsCopiedAndABadFileIsNamedWithItsLine) {
  Folder f;
  Write("whole.mem", Small_File({8, 16, 8}, Identity));
  Write("job.inp", Pbso4_Control("four fobs mem whole.mem\nfile bin\n"));
  ASSERT_EQ(Densyn({"job"}).status, 0) << Read("job.fout");
  mf::Fourier_Map map;
  std::string message;
  ASSERT_TRUE(mf::Load_Map(map, "job.bin", 47, message)) << message;
  ASSERT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{8, 16, 8}));
  // Point (3, 5, 2) with the first index fastest is element 3 + 8 * 37 = 299, and its value 253
  // survives the three decimals of the file exactly.
  EXPECT_EQ(map.Rho[3 + 8 * (5 + 16 * 2)], 3.0f + 50.0f + 200.0f);

  const std::string swap =
      " 0.000 1.000   0.000 1.000 0.000\n 0.000 1.000   1.000 0.000 0.000\n"
      " 0.000 1.000   0.000 0.000 1.000\n";
  // One line of densities missing, and one line short of its fields.
  std::string missing = Small_File({8, 8, 8}, Identity);
  missing.resize(missing.size() - 81);
  std::string cut = missing + Small_File({8, 8, 8}, Identity).substr(missing.size(), 40) + "\n";
  const std::pair<std::string, std::string> cases[] = {
      {Small_File({8, 16, 8}, swap), "line 5: the axis matrix does not fit the grid counts"},
      {Small_File({8, 8, 8},
                  " 0.000 0.000   1.000 0.000 0.000\n 0.000 1.000   0.000 1.000 0.000\n"
                  " 0.000 1.000   0.000 0.000 1.000\n"),
       "line 5: an upper limit of 0 or below"},
      {missing, "line 70: density line missing"},
      {cut, "line 70: fewer densities than the grid counts give"},
      {"title\n   8  8  x\n", "line 2: bad grid counts"},
      {"title\n   0   8   8\n" + Identity, "line 5: grid counts out of range"},
  };
  for (const auto& [text, what] : cases) {
    Write("bad.mem", text);
    Write("job.inp", Pbso4_Control("four fobs mem bad.mem\n"));
    const Run_Result bad = Densyn({"job"});
    EXPECT_EQ(bad.status, 1) << what;
    const std::string listing = Read("job.fout");
    EXPECT_NE(listing.find(" => Message Error: Maximum Entropy Density File bad.mem, "), std::string::npos)
        << listing;
    EXPECT_NE(listing.find(what), std::string::npos) << what << "\n" << listing;
  }
  // With the swap both counts agree: the axes of the file change places.
  Write("swap.mem", Small_File({8, 8, 4}, swap));
  Write("job.inp", Pbso4_Control("four fobs mem swap.mem\nfile bin\n"));
  ASSERT_EQ(Densyn({"job"}).status, 0) << Read("job.fout");
  ASSERT_TRUE(mf::Load_Map(map, "job.bin", 47, message)) << message;
  // Map point (3, 5, 2) reads the file at (5, 3, 2), hence 5 + 30 + 200; an unswapped copy would
  // give 253.
  EXPECT_EQ(map.Rho[3 + 8 * (5 + 8 * 2)], 5.0f + 30.0f + 200.0f);
}
