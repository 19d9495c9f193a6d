// MAP-format text maps imported to binary maps, and the ASCII view of a
// layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/bond_valence/maps.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mv = maps::view;
namespace mf = maps::map_files;
namespace fs = std::filesystem;

namespace {

// Gives a test its own current directory, named after the process id so that test processes
// running at the same time do not share files. The tests can then use bare names such as "a.map".
struct Work_Folder {
  // Read by the member initialiser, before the constructor body changes the current directory.
  fs::path old = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("qs-textmaps-" + std::to_string(::getpid()));
  Work_Folder() {
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~Work_Folder() {
    // Leave the folder before deleting it, since some systems refuse to remove the current
    // directory.
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

std::string Map_Text(const std::string& grid_line, const std::string& keyword, int values) {
  std::ostringstream s;
  s << "Map of a test\nTest title\nTitle test\nSpgr P 1\nCell 4.0 5.0 6.0 90 90 90\nAtom Na Na 0.0 0.0 0.0 1.0\n"
    << grid_line << "\n"
    << keyword << "\n";
  for (int k = 0; k < values; ++k) s << (k % 8 == 0 && k > 0 ? "\n" : " ") << 0.5f * static_cast<float>(k);
  s << "\n";
  return s.str();
}

TEST(TextMaps, ImportGivesTheBinaryMap) {
  Work_Folder w;
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the import opens it.
  std::ofstream("a.map") << Map_Text("  GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32);
  std::string message;
  ASSERT_TRUE(mv::Import_Map_File("a.map", "a.bin", mf::Fourier_Control{}, message)) << message;
  mf::Fourier_Map map;
  ASSERT_TRUE(mf::Load_Map(map, "a.bin", 32, message)) << message;
  EXPECT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{4, 4, 2}));
  EXPECT_EQ(map.Title, "Test title");
  EXPECT_EQ(map.N_Peaks, 0);
  ASSERT_EQ(map.Rho.size(), 32u);
  for (std::size_t k = 0; k < 32; ++k) EXPECT_FLOAT_EQ(map.Rho[k], 0.5f * static_cast<float>(k));
  // The largest value written is the last one, 0.5 * 31.
  EXPECT_FLOAT_EQ(map.Grid.Rho_Max, 15.5f);
  EXPECT_FLOAT_EQ(map.Map_Cell.Cell_Lengths[1], 5.0f);
}

// Writes a map with the bond valence code, reads its numbers back with a small parser of its own,
// and expects the import to keep the same numbers.
TEST(TextMaps, BondValenceSumMapImportsWithItsValues) {
  Work_Folder w;
  namespace bv = vdl::bond_valence;
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup("P 1", group);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  bv::Atom_Species_List list;
  bv::Allocate_Atom_Species_List(2, list);
  list.Atoms[0].Label = list.Atoms[0].Chem_Symbol = "Li";
  list.Atoms[0].Charge = 1.0f;
  list.Atoms[0].Coords = {0.5f, 0.5f, 0.5f};
  list.Atoms[1].Label = list.Atoms[1].Chem_Symbol = "O";
  list.Atoms[1].Charge = -2.0f;
  list.Atoms[1].Coords = {0.0f, 0.0f, 0.0f};
  for (auto& a : list.Atoms) a.Occ = 1.0f, a.Multiplicity = 1;
  bv::Init_Err_Bond_Valence();
  bv::Set_Species_List(list);
  bv::Set_BVS_Table(list);
  bv::Make_BVS_Map(list, group, cell, "bvs", 6, 5, 4, "LI+1", 3.0f);
  // The error is namespace state and not a return value, so it is looked at here, before the file
  // is used.
  ASSERT_FALSE(bv::Err_Bond_Valence) << bv::Err_Bond_Valence_Mess;
  // The values as the text file holds them.
  std::ifstream in("bvs.map");
  std::vector<float> values;
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (data) {
      std::istringstream words(line);
      for (float x; words >> x;) values.push_back(x);
    }
    // Set after the data branch, so the keyword line itself is not parsed; the values begin on the
    // line after it.
    data = data || line.rfind("DENSITY_MAP", 0) == 0;
  }
  // 6 * 5 * 4 grid points.
  ASSERT_EQ(values.size(), 120u);
  std::string message;
  ASSERT_TRUE(mv::Import_Map_File("bvs.map", "bvs.bin", mf::Fourier_Control{}, message)) << message;
  mf::Fourier_Map map;
  ASSERT_TRUE(mf::Load_Map(map, "bvs.bin", 32, message)) << message;
  EXPECT_EQ(map.Grid.Grid_Dims, (std::array<int32_t, 3>{6, 5, 4}));
  // An exact comparison works because both sides are parsed from the same text; comparing with the
  // computed densities would bring in the rounding of the printed digits.
  EXPECT_EQ(map.Rho, values);
  EXPECT_FLOAT_EQ(map.Map_Cell.Cell_Lengths[2], 6.0f);
}

TEST(TextMaps, ImportRefusals) {
  Work_Folder w;
  struct Case {
    std::string text;
    // Only the beginning of the message, so a case need not spell out the detail that follows.
    const char* start;
  } cases[] = {
      {Map_Text("grid 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32),
       "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {Map_Text("GRID 4 0 2 0 3 0 3 0 1", "DENSITY_MAP", 32),
       "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {Map_Text("GRID 4 4 2 0 3", "DENSITY_MAP", 32),
       "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", " DENSITY_MAP", 32), "Keyword DENSITY_MAP not provided!"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 31),
       "Error reading the Ascii File in MAP format (data)"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 8) + "1.0 x 2.0\n",
       "Error reading the Ascii File in MAP format (data)"},
      // A number that is no number of the map, a decimal comma (two values
      // each, one too many at the end) and a grid of more numbers.
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 31) + "nan\n",
       "Error reading the Ascii File in MAP format (data): b.map, line 13, value 32, 'nan', is not a number"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 31) + "0,5\n",
       "Error reading the Ascii File in MAP format (data): b.map, line 13, value 32, '0,5', is written with a "
       "decimal comma"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 24) + "1 2 3 4,5 6 7 8\n",
       "Error reading the Ascii File in MAP format (data): b.map, line 12, value 28, '4,5', is written with a "
       "decimal comma"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32) + "0.5\n",
       "Error reading the Ascii File in MAP format (data): b.map, line 13, the file holds more than the 32 "
       "values"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1,5", "DENSITY_MAP", 32),
       "Opening the Ascii File in MAP format (Grid Dimensions): b.map, line 7: GRID: '1,5' is written with a "
       "decimal comma"},
      {Map_Text("GRID 4 4 2 0 3 0 3 0 1 5", "DENSITY_MAP", 32),
       "Opening the Ascii File in MAP format (Grid Dimensions): b.map, line 7: GRID takes 9 values and the line "
       "holds more (numbers are written with a decimal point, not a comma): value 10, '5'"},
      // A group that does not build is named by the line of its symbol.
      {std::regex_replace(Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32), std::regex("Spgr P 1"),
                          "SPGR  unknown"),
       "Opening the Ascii File in MAP format (structure): b.map, line 4: Space group not built: "},
      // The head's cell and group stand once, the second never passed over.
      {std::regex_replace(Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32), std::regex("Atom "),
                          "Cell 4.5 5.0 6.0 90 90 90\nAtom "),
       "Opening the Ascii File in MAP format (structure): b.map, line 6: CELL stands twice (line 5 gives it "
       "already)"},
      {std::regex_replace(Map_Text("GRID 4 4 2 0 3 0 3 0 1", "DENSITY_MAP", 32), std::regex("Cell "),
                          "SPACEG P -1\nCell "),
       "Opening the Ascii File in MAP format (structure): b.map, line 5: SPGR stands twice (line 4 gives it "
       "already)"},
  };
  for (const Case& c : cases) {
    // Opening the stream truncates b.map, so nothing of the previous case is left in it.
    std::ofstream("b.map") << c.text;
    std::string message;
    EXPECT_FALSE(mv::Import_Map_File("b.map", "b.bin", mf::Fourier_Control{}, message)) << c.text;
    EXPECT_EQ(message.rfind(c.start, 0), 0u) << message;
    // A refused import must leave no binary file. Nothing removes b.bin between cases, so one
    // written by an early case makes the later ones fail here too.
    EXPECT_FALSE(fs::exists("b.bin"));
  }
}

// A map saved on Windows (a byte-order mark, CR LF) with D exponents and a
// plus sign gives the map of the plain file.
TEST(TextMaps, ImportReadsTheNumbersAsWritten) {
  Work_Folder w;
  // The 31 plain values are completed by +1.55D1, which is 15.5, the value Map_Text would have
  // written as number 32.
  std::string text = "\xEF\xBB\xBF" + Map_Text("GRID 4 4 2 0 3 0 3 0 +1", "DENSITY_MAP", 31) + "+1.55D1\n";
  // The inserted CR moves the LF to at + 1, so the search goes on from at + 2; from at + 1 it
  // would find the same LF again and never end.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
    text.replace(at, 1, "\r\n");
  // Binary mode keeps the line ends as built; text mode on Windows would add a second CR.
  std::ofstream("w.map", std::ios::binary) << text;
  std::string message;
  ASSERT_TRUE(mv::Import_Map_File("w.map", "w.bin", mf::Fourier_Control{}, message)) << message;
  mf::Fourier_Map map;
  ASSERT_TRUE(mf::Load_Map(map, "w.bin", 32, message)) << message;
  // The title must not keep the CR of its line.
  EXPECT_EQ(map.Title, "Test title");
  ASSERT_EQ(map.Rho.size(), 32u);
  EXPECT_FLOAT_EQ(map.Rho[31], 15.5f);
}

TEST(TextMaps, AsciiViewOfALayer) {
  Work_Folder w;
  mf::Fourier_Map map;
  map.Title = "ten by ten";
  vdl::cell::Set_Crystal_Cell({4, 4, 4}, {90, 90, 90}, map.Map_Cell);
  map.Grid.Grid_Dims = {10, 10, 4};
  map.Grid.Grid_Step = {0.1f, 0.1f, 0.25f};
  // With the first index fastest, point (i, j, k) holds i + 10 j + 100 k, so a value in the output
  // tells which point it came from.
  for (int p = 0; p < 400; ++p) map.Rho.push_back(static_cast<float>(p));
  mf::Build_Display_Grid(map);
  mv::Map_View v;
  // Layers count from 1, so this is k = 1, the values 100 to 199. The default View_Axis takes
  // sections normal to z.
  v.Layer_Index[2] = 2;
  std::string message;
  ASSERT_TRUE(mv::Write_Ascii_View(map, v, "a.asc", message)) << message;
  std::ifstream in("a.asc");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Two head lines, then 11 x 11 points: the ten divisions of each axis and the closing point at
  // 1.0.
  ASSERT_EQ(lines.size(), 2u + 121u);
  EXPECT_EQ(lines[0].size(), 80u);
  EXPECT_EQ(lines[1], "CELL      4.00000     4.00000     4.00000    90.00000    90.00000    90.00000");
  // Point (i, j) = (2, 3) of layer 2: x = 0.2, y = 0.3, rho(2, 3, 1).
  EXPECT_EQ(lines[2 + 2 * 11 + 3], "    0.2000    0.3000           132.000");
  EXPECT_EQ(lines[2 + 10 * 11 + 10], "    1.0000    1.0000           100.000");  // closed periodically
}

}  // namespace

namespace {

// Writes the settings, reads them into fresh objects and compares, once for a built-in colour set
// and once for the user set.
TEST(Settings, RoundTripOfEachColourSet) {
  Work_Folder w;
  for (int set : {1, 3}) {
    mv::Map_View v;
    v.Colour_Set = set;
    for (std::size_t k = 0; k < 20; ++k) {
      // Types cycle through 1 to 4 and widths through 1 to 5, so the 20 levels all have different
      // pairs and a shifted or swapped level shows up.
      v.Level_Style[k].Type = static_cast<int32_t>(k % 4) + 1;
      v.Level_Style[k].Width = static_cast<int32_t>(k % 5) + 1;
      v.User_Colours[k] = {static_cast<int32_t>(10 * k), 255 - static_cast<int32_t>(k), 7};
    }
    mv::Settings s{mv::Pack_Colour(1, 2, 3), mv::Pack_Colour(255, 255, 255), "firefox"};
    ASSERT_EQ(records::Write_Text_File("mapdens.set", mv::Settings_Lines(s, v)), records::Ok);
    mv::Map_View back;
    mv::Settings read;
    mv::Read_Settings("mapdens.set", read, back);
    EXPECT_EQ(read.Background, s.Background);
    EXPECT_EQ(read.Foreground, s.Foreground);
    EXPECT_EQ(read.Browser, "firefox");
    EXPECT_EQ(back.Colour_Set, set);
    for (std::size_t k = 0; k < 20; ++k) {
      EXPECT_EQ(back.Level_Style[k].Type, v.Level_Style[k].Type);
      EXPECT_EQ(back.Level_Style[k].Width, v.Level_Style[k].Width);
      // The file holds user colours only for set 3, so there is nothing to compare for set 1.
      if (set == 3) {
        EXPECT_EQ(back.User_Colours[k], v.User_Colours[k]);
      }
    }
    // Writing again what was read must give the same lines, which also covers whatever the checks
    // above do not name.
    EXPECT_EQ(mv::Settings_Lines(read, back), mv::Settings_Lines(s, v));
  }
  // A file cut after the colours keeps the view's levels.
  std::ofstream("short.set") << "!---- Background /Foreground ----!\n  5  6\n";
  mv::Map_View v;
  mv::Settings s;
  mv::Read_Settings("short.set", s, v);
  EXPECT_EQ(s.Background, 5);
  // The colour set and line type are still the defaults of a new Map_View.
  EXPECT_EQ(v.Colour_Set, 1);
  EXPECT_EQ(v.Level_Style[0].Type, 1);
}

}  // namespace
