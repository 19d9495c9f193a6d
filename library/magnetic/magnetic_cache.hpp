#pragma once
// The binary image of the whole magnetic-group store, magnetic_data.bin: a
// little-endian byte stream without record marks or header that mirrors the
// text file item for item (48 and 24 point operators, then the 1651 group
// blocks, each count followed by the items it bounds; fixed-width texts
// blank-padded). Point-operator matrices are stored row by row, the OG-BNS
// matrix and the position matrices column by column, as in the text file.
#include <string_view>

namespace vdl::magnetic {

inline constexpr std::string_view Magnetic_Cache_File = "magnetic_data.bin";

// Writes the filled store into the file, replacing it. A file that cannot
// be written sets Err_Magnetic_Database.
void Write_Magnetic_Database_Cache(std::string_view file = Magnetic_Cache_File);

// Reads the file into the store, allocating it when needed; the store is
// then filled. A missing or short file, a count above its bound or a group
// type outside 1 to 4 sets Err_Magnetic_Database naming the file and the
// group, and leaves the store not filled.
void Read_Magnetic_Database_Cache(std::string_view file = Magnetic_Cache_File);

}  // namespace vdl::magnetic
