// The binary map file read back as written, its size, the message of a
// file cut inside each block, and the display grid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "maps/map_files/binary_map.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mf = maps::map_files;
namespace fs = std::filesystem;

namespace {

// A small synthetic map is written to a temporary file, loaded back and compared, then damaged at
// computed byte offsets to see which message the loader gives. Sample_Map and Write prepare the
// file for the first two tests, while the third builds its map in memory and needs no file. The
// byte sums in the tests depend on the sample's two atoms, three peaks and 512 grid points, so a
// change to Sample_Map must be carried into them.
constexpr int Unit = 46;

// The process id keeps test processes running at the same time from overwriting each other's
// files.
fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Written_Map {
  mf::Fourier_Control c;
  mf::Map_Grid grid;
  std::vector<float> rho;
  vdl::atoms::Atom_List peaks;
};

// A 16 x 8 x 4 map of P n m a with two atoms and, optionally, three peaks.
Written_Map Sample_Map(bool with_peaks) {
  Written_Map m;
  mf::Fourier_Control& c = m.c;
  c.Title = "sample map";
  vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, c.Cell);
  vdl::symmetry::Set_SpaceGroup("P n m a", c.SpG);
  vdl::atoms::Allocate_Atom_List(2, c.Atoms);
  c.Atoms.Atoms[0].Label = "Pb";
  c.Atoms.Atoms[1].Label = "O3";
  c.Atoms.Atoms[1].Coords = {0.081f, 0.0268f, 0.8089f};
  c.Input_File = "job.inp";
  c.Bin_File = "job.bin";
  c.Refl_File = "job.fou";
  c.Form_Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  c.List_Mode = 2;
  c.Dist_Max = 2.6f;
  c.F000 = 1.5f;
  c.Fourier_Type = 3;
  c.S_Max = 0.7f;
  c.N_Peaks = with_peaks ? 3 : 0;
  m.grid.Grid_Dims = {16, 8, 4};
  m.grid.Grid_Step = {1.0f / 16, 1.0f / 8, 1.0f / 4};
  m.grid.Rho_Mean = 0.25f;
  m.grid.Rho_Sigma = 0.5f;
  // The density varies from point to point, so values stored in the wrong order would show in the
  // byte comparison. Its 512 floats take 2048 bytes in the file.
  for (int k = 0; k < 16 * 8 * 4; ++k) m.rho.push_back(std::sin(0.37f * static_cast<float>(k)) * 3.0f);
  vdl::atoms::Allocate_Atom_List(3, m.peaks);
  for (int k = 0; k < 3; ++k)
    m.peaks.Atoms[static_cast<std::size_t>(k)].Label = "Pk_" + std::to_string(k + 1);
  return m;
}

bool Write(const Written_Map& m, const fs::path& file, bool with_peaks) {
  std::string message;
  // A null peak list leaves the peak block out of the file; N_Peaks in the control is not changed
  // by this choice.
  const bool ok = mf::Write_Binary_Map(m.c, m.grid, m.rho, with_peaks ? &m.peaks : nullptr, file.string(),
                                       Unit, message);
  // This check does not stop the helper, so the caller still gets the result and decides whether
  // to go on.
  EXPECT_EQ(message, "");
  return ok;
}

}  // namespace

TEST(Binary_Map, ReadsBackAsWrittenAndHoldsTheBlocksItNames) {
  const Written_Map m = Sample_Map(true);
  const fs::path file = Temp("qs-binmap.bin");
  ASSERT_TRUE(Write(m, file, true));
  mf::Fourier_Map back;
  std::string message;
  ASSERT_TRUE(mf::Load_Map(back, file.string(), Unit, message)) << message;
  EXPECT_EQ(back.Title, "sample map");
  // The sample sets no version; this text comes from the five bytes that follow the 80-byte title.
  EXPECT_EQ(back.Version, "04.06");
  EXPECT_EQ(back.Map_Cell.Cell_Lengths, m.c.Cell.Cell_Lengths);
  EXPECT_EQ(back.Map_SpG.General_Multiplicity, 8);
  EXPECT_EQ(back.Control_File, "job.inp");
  EXPECT_EQ(back.Binary_File, "job.bin");
  EXPECT_EQ(back.Refl_File, "job.fou");
  EXPECT_EQ(back.Form_Columns, m.c.Form_Columns);
  EXPECT_EQ(back.List_Mode, 2);
  EXPECT_FLOAT_EQ(back.Dist_Max, 2.6f);
  EXPECT_FLOAT_EQ(back.F000, 1.5f);
  EXPECT_EQ(back.Fourier_Type, 3);
  EXPECT_FLOAT_EQ(back.S_Max, 0.7f);
  EXPECT_EQ(back.N_Peaks, 3);
  EXPECT_EQ(back.Grid.Grid_Dims, m.grid.Grid_Dims);
  EXPECT_EQ(back.Grid.Map_Limits, m.grid.Map_Limits);
  EXPECT_FLOAT_EQ(back.Grid.Rho_Sigma, 0.5f);
  ASSERT_EQ(back.Rho.size(), m.rho.size());
  // Comparing bytes demands the exact bits of each float, with no rounding tolerance.
  EXPECT_EQ(std::memcmp(back.Rho.data(), m.rho.data(), 4 * m.rho.size()), 0);
  // With peaks the map's atoms are the peaks.
  ASSERT_EQ(back.Map_Atoms.N_Atoms, 3);
  EXPECT_EQ(back.Map_Atoms.Atoms[2].Label, "Pk_3");

  // The size is the sum of the blocks; the group block is what is left.
  const std::size_t size = Read(file).size();
  const std::size_t fixed = 80 + 5 + 297 + (4 + 2 * 599) + 652 + 28 + 56 + 8 + 4 * 16 * 8 * 4;
  const fs::path no_peaks = Temp("qs-binmap-nopeaks.bin");
  ASSERT_TRUE(Write(m, no_peaks, false));
  // The symmetry block has no fixed size here, so it is measured from the file without peaks. The
  // next check then holds the peak block to a 4-byte count and three 599-byte records, 1801 bytes
  // in all.
  const std::size_t group = Read(no_peaks).size() - fixed;
  EXPECT_EQ(size, fixed + group + 4 + 3 * 599);
  fs::remove(file);
  fs::remove(no_peaks);
}

TEST(Binary_Map, AFileCutInsideABlockGivesThatBlocksMessage) {
  Written_Map m = Sample_Map(true);
  const fs::path file = Temp("qs-binmap-full.bin");
  ASSERT_TRUE(Write(m, file, true));
  const std::string bytes = Read(file);
  // Here the file includes its peaks, so their 1801 bytes are subtracted as well to leave the
  // symmetry block.
  const std::size_t group = bytes.size() -
                            (80 + 5 + 297 + (4 + 2 * 599) + 652 + 28 + 56 + 8 + 4 * 512 + 4 + 3 * 599);
  // Each offset is the start of the block before it plus that block's size, so a change to one
  // size moves all later cuts.
  const std::size_t atoms_at = 80 + 5 + 297 + group, files_at = atoms_at + 4 + 2 * 599;
  const std::size_t density_at = files_at + 652 + 28 + 56 + 8;
  // Each cut keeps only the bytes before its offset. For example, 82 leaves two of the five
  // version bytes, and atoms_at + 700 ends in the second atom, whose record starts at 4 + 599 =
  // 603. The cut at density_at - 4 falls in the 8 bytes before the density and is expected to fail
  // with an empty message.
  const std::pair<std::size_t, const char*> cuts[] = {
      {3, "Error reading the binary file...(Title)"},
      {82, "Version of Densyn-Mapdens NOT FOUND in the binary file"},
      {85 + 100, "Error reading the binary file...(Cell...)"},
      {85 + 297 + group / 2, "Error reading the binary file...(Symmetry...)"},
      {atoms_at + 700, "Error reading the binary file...(Number of Atoms ...)"},
      {files_at + 600, "Error reading the binary file...(Files...)"},
      {files_at + 652 + 10, "Error reading the binary file...(Variables...)"},
      {files_at + 652 + 28 + 30, "Error reading the binary file...(Grid size of FFT...)"},
      {density_at - 4, ""},
      {density_at + 4 * 200 + 1, "Error reading the binary file...(Density Map...)"},
      {density_at + 4 * 512 + 600, "Error reading the binary file...( Peaks data...)"},
  };
  const fs::path cut = Temp("qs-binmap-cut.bin");
  for (const auto& [at, text] : cuts) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // Load_Map opens it.
    std::ofstream(cut, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(at));
    mf::Fourier_Map back;
    // The preset text proves that the loader itself clears the message in the case that expects an
    // empty one.
    std::string message = "unset";
    EXPECT_FALSE(mf::Load_Map(back, cut.string(), Unit, message)) << at;
    EXPECT_EQ(message, text) << at;
  }
  // Any five characters pass for the version.
  std::string other = bytes;
  // The replacement is also five characters long, so the later block offsets stay valid.
  other.replace(80, 5, "xx.yy");
  std::ofstream(cut, std::ios::binary | std::ios::trunc)
      .write(other.data(), static_cast<std::streamsize>(other.size()));
  mf::Fourier_Map back;
  std::string message;
  EXPECT_TRUE(mf::Load_Map(back, cut.string(), Unit, message)) << message;
  EXPECT_EQ(back.Version, "xx.yy");
  // Grid counts far beyond the bytes left are refused before the density is had.
  other = bytes;
  const int32_t huge = 1 << 20;
  // The three grid counts are the first 12 bytes of the 56-byte grid block. At 2^20 each they ask
  // for 2^60 points, a product that does not fit in 32 bits.
  for (int k = 0; k < 3; ++k) std::memcpy(other.data() + files_at + 652 + 28 + 4 * k, &huge, 4);
  std::ofstream(cut, std::ios::binary | std::ios::trunc)
      .write(other.data(), static_cast<std::streamsize>(other.size()));
  EXPECT_FALSE(mf::Load_Map(back, cut.string(), Unit, message));
  EXPECT_EQ(message, "Error reading the binary file...(Density Map...)");
  // The same map object was loaded successfully just before, so this also shows that the earlier
  // density does not survive a failed load.
  EXPECT_TRUE(back.Rho.empty());
  EXPECT_FALSE(mf::Load_Map(back, Temp("qs-no-such-map.bin").string(), Unit, message));
  EXPECT_EQ(message, "Error opening the binary file");
  fs::remove(cut);
  fs::remove(file);
}

TEST(Binary_Map, DisplayGridIsTheMapClosedOrInterpolatedOverItsLimits) {
  mf::Fourier_Map map;
  map.Grid.Grid_Dims = {32, 4, 4};
  map.Grid.Grid_Step = {1.0f / 32, 0.25f, 0.25f};
  // Each value spells out its own indices, with x running fastest: 2031 is i = 31, j = 0, k = 2.
  // An expected value can thus be read straight from the point it should come from.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 32; ++i) map.Rho.push_back(static_cast<float>(i + 100 * j + 1000 * k));
  map.Map_Cell.Cell_Angles = {90.0f, 90.0f, 120.0f};
  mf::Build_Display_Grid(map);
  // Closing the map repeats the first layer at the far end of each axis, so 32 x 4 x 4 becomes 33
  // x 5 x 5.
  ASSERT_EQ(map.Rho_Display.size(), 33u * 5 * 5);
  // The map is captured by reference, so the lambda also reads the rebuilt grid below. Its strides
  // still fit there, because 0.25 to 0.75 in steps of 1/64 is again 33 points.
  auto at = [&](int i, int j, int k) {
    return map.Rho_Display[static_cast<std::size_t>(i + 33 * (j + 5 * k))];
  };
  EXPECT_EQ(at(32, 4, 4), at(0, 0, 0));
  // Index 4 in y is the repeated layer 0, so the y term drops out.
  EXPECT_EQ(at(31, 4, 2), 31.0f + 2000.0f);
  EXPECT_EQ(map.Grid.Rho_Max, 31.0f + 300.0f + 3000.0f);
  // Only the third cell angle differs from 90, and it is the first flag that reports it.
  EXPECT_EQ(map.Oblique, (std::array<bool, 3>{true, false, false}));

  // x from 0.25 to 0.75 in steps of 1/64: every other point midway.
  map.Grid.Map_Limits = {0.25f, 0.75f, 0.0f, 1.0f, 0.0f, 1.0f};
  map.Grid.Grid_Step = {1.0f / 64, 0.25f, 0.25f};
  mf::Build_Display_Grid(map);
  EXPECT_NEAR(at(0, 1, 0), 8.0f + 100.0f, 1e-4f);
  // x = 0.25 + 1/64 lies at 0.265625 * 32 = 8.5 map steps, halfway between the values for i = 8
  // and i = 9.
  EXPECT_NEAR(at(1, 1, 0), 8.5f + 100.0f, 1e-4f);
  EXPECT_NEAR(at(3, 0, 1), 9.5f + 1000.0f, 1e-4f);
  // The last y layer wraps onto the first.
  EXPECT_NEAR(at(2, 4, 0), 9.0f, 1e-4f);
}
