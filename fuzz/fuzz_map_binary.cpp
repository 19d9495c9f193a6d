// The binary map readers on any bytes: a read ends with a result and never
// holds a density larger than the file; a small map written reads back bit
// for bit.
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "fuzz_input.hpp"
#include "maps/map_files/binary_map.hpp"
#include "platform/records/records.hpp"

namespace mf = maps::map_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "qs-fuzz-map.bin";
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  mf::Fourier_Map map;
  std::string message;
  // Modes 0 to 63, a quarter of the byte's values, take the write-and-reload path; the others load
  // raw bytes.
  if (mode < 64) {
    mf::Fourier_Control c;
    c.Title = in.Text(80);
    c.Bin_File = in.Text(150);
    // Sides of 1 to 6 points keep the map at 216 values or fewer.
    mf::Map_Grid grid;
    grid.Grid_Dims = {static_cast<int32_t>(1 + in.Below(6)), static_cast<int32_t>(1 + in.Below(6)),
                      static_cast<int32_t>(1 + in.Below(6))};
    grid.Map_Limits = {in.Value<float>(), in.Value<float>(), 0.0f, 1.0f, 0.0f, 1.0f};
    std::vector<float> rho(static_cast<std::size_t>(mf::Grid_Points(grid.Grid_Dims)));
    for (float& v : rho) v = in.Value<float>();
    FUZZ_CHECK(mf::Write_Binary_Map(c, grid, rho, nullptr, path, 49, message));
    FUZZ_CHECK(mf::Load_Map(map, path, 49, message));
    // The bytes are compared, not the floats: a NaN differs from itself, and 0.0 equals -0.0,
    // which would hide a lost sign.
    FUZZ_CHECK(map.Rho.size() == rho.size() && std::memcmp(map.Rho.data(), rho.data(), 4 * rho.size()) == 0);
    // The display copy has one more point along each axis: a 2 x 3 x 4 grid has 24 densities and 3
    // x 4 x 5 = 60 display values.
    FUZZ_CHECK(map.Rho_Display.size() == (static_cast<std::size_t>(grid.Grid_Dims[0]) + 1) *
                                             (static_cast<std::size_t>(grid.Grid_Dims[1]) + 1) *
                                             (static_cast<std::size_t>(grid.Grid_Dims[2]) + 1));
    return 0;
  }
  const std::string bytes = in.Rest();
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // load opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  mf::Load_Map(map, path, 49, message);
  // Holds whether the load succeeded or not: at 4 bytes a value, a 100-byte file can give 25
  // densities at most, whatever grid its header claims.
  FUZZ_CHECK(map.Rho.size() * 4 <= bytes.size());
  return 0;
}
