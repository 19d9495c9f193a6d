// What mapdens writes never takes an earlier file unsaid: the binary map of
// a text map keeps the earlier one of its name as its .bak, and an export
// that cannot be written keeps the earlier file and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/testing/size_limit.hpp"
#include "vdl/bond_valence/maps.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

namespace fs = std::filesystem;
namespace md = mapdens::gui;
namespace ks = kit::scripted;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
  return out;
}

// A bond-valence map of two ions written as a text map, bvs.map.
void Write_Text_Map() {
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
  for (auto& a : list.Atoms) a.Occ = 1.0f, a.Multiplicity = 1;
  bv::Init_Err_Bond_Valence();
  bv::Set_Species_List(list);
  bv::Set_BVS_Table(list);
  bv::Make_BVS_Map(list, group, cell, "bvs", 6, 5, 4, "LI+1", 3.0f);
  ASSERT_FALSE(bv::Err_Bond_Valence) << bv::Err_Bond_Valence_Mess;
}

TEST(Kept_Files, ATextMapKeepsTheEarlierBinaryMapOfItsName) {
  const fs::path dir = fs::temp_directory_path() / ("qs-mapdens-kept-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  Write_Text_Map();
  std::ofstream("bvs.bin") << "an earlier map\n";
  kit::headless::Reset();
  kit::Use_Resources(&md::Mapdens_Resources());
  md::State() = md::Mapdens_State{};
  EXPECT_TRUE(md::Open_File((dir / "bvs.map").string()));
  EXPECT_EQ(Bytes(dir / "bvs.bin.bak"), "an earlier map\n");
  EXPECT_GT(fs::file_size(dir / "bvs.bin"), 100u);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("is kept as bvs.bin.bak"), std::string::npos) << boxes[0];
  fs::current_path(back);
  fs::remove_all(dir);
}

// PostScript and the metafile (SVG) of the view under a file-size limit of
// 1 kB, the earlier file's replacement agreed to: the box names the file,
// which keeps what it held.
TEST(Kept_Files, AnExportThatCannotBeWrittenIsSaidAndTheEarlierFileKept) {
  const fs::path dir = pbso4_map::Folder("kept-export", true);
  ASSERT_FALSE(dir.empty()) << "densyn did not make the map";
  const fs::path back = fs::current_path();
  struct Case {
    int command;
    const char* file;
  };
  for (const Case& c : {Case{md::Cmd_PostScript, "view.ps"}, Case{md::Cmd_Metafile, "view.svg"}}) {
    SCOPED_TRACE(c.file);
    kit::headless::Reset();
    kit::Use_Resources(&md::Mapdens_Resources());
    md::State() = md::Mapdens_State{};
    ASSERT_TRUE(md::Open_File((dir / "pbso4.bin").string()));
    kit::WindowOpen("test", 900, 720, md::Map_Menu);
    std::ofstream(dir / c.file) << "earlier\n";
    fixture::Under_File_Size_Limit(1024, [&] {
      ks::Start({ks::Menu(c.command), ks::Answer_File(c.file), ks::Answer_Box(kit::Button::Yes),
                 ks::Answer_Box(kit::Button::OK), ks::Menu(md::Cmd_Map_Exit)});
      md::Run_Map_Window();
      ks::Stop();
    });
    EXPECT_EQ(Bytes(dir / c.file), "earlier\n");
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("is there already.\nReplace it?"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("could not be written to " + (dir / c.file).string()), std::string::npos)
        << boxes[1];
  }
  fs::current_path(back);
  fs::remove_all(dir);
}

}  // namespace
