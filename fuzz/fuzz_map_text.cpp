// The map viewer's text readers on any text: a MAP-format map that imports
// writes a binary map that loads back with the grid's values, and a link
// file that is taken gives a table whose bonds all name entries of it.
#include <unistd.h>

#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "maps/map_files/binary_map.hpp"
#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mv = maps::view;
namespace mf = maps::map_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const std::string text = in.Rest();
  const std::string base = "qs-fuzz-map-text";
  std::string message;
  if (mode % 2 == 0) {
    std::ofstream(base + ".map", std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    if (mv::Import_Map_File(base + ".map", base + ".bin", mf::Fourier_Control{}, message)) {
      mf::Fourier_Map map;
      FUZZ_CHECK(mf::Load_Map(map, base + ".bin", 33, message));
      FUZZ_CHECK(map.Rho.size() == static_cast<std::size_t>(mf::Grid_Points(map.Grid.Grid_Dims)));
    } else {
      FUZZ_CHECK(!message.empty());
    }
  } else {
    std::ofstream(base + ".enl", std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    mf::Fourier_Map map;
    vdl::cell::Set_Crystal_Cell({8.4651f, 5.3883f, 6.9472f}, {90.0f, 90.0f, 90.0f}, map.Map_Cell);
    vdl::symmetry::Set_SpaceGroup("P n m a", map.Map_SpG);
    vdl::atoms::Allocate_Atom_List(3, map.Map_Atoms);
    mv::Map_View v;
    if (mv::Read_Link_File(map, v, base + ".enl", message)) {
      for (const auto& e : v.Link_Table) {
        FUZZ_CHECK(e.Bonded.size() <= static_cast<std::size_t>(mv::Max_Links));
        for (const int32_t b : e.Bonded) FUZZ_CHECK(b >= 1 && b <= static_cast<int32_t>(v.Link_Table.size()));
      }
      FUZZ_CHECK(v.Link_Cart.size() == v.Link_Table.size());
      (void)mv::Link_Lines(v);
    }
  }
  records::Close_All();
  return 0;
}
