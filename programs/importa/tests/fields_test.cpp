// A structure file named in a buffer file as its authors may write it: each
// number of rutile's VDF written with a decimal comma, as a word, as "?",
// nan or infinity refused naming its line, with a plus sign read as
// without; the structure and buffer files with a byte-order mark and
// Windows line ends read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/records/testing/field_table.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Importa_Fields, EveryNumberOfAStructureFileIsReadAsWritten) {
  const fs::path data = fixture::field_table::Fresh_Folder("importa-fields");
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/valenz/rutile.vdf", data / "rutile.vdf");
  std::ofstream(data / "rutile.buf") << "rutile.vdf\n";
  const fixture::Field_Job Job = {QS_PROGRAM_PATH, data, {"rutile.buf"}, "", {"rutile.pcr"}};
  const std::string f = "rutile.vdf";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 2, 2},     // Cell a
                                               {f, 2, 6},     // Cell beta
                                               {f, 20, 4},    // O x
                                               {f, 20, 7},    // O Biso
                                               {f, 20, 8}});  // O occupancy
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f, "rutile.buf"});
  fs::remove_all(data);
}

}  // namespace
