// The magnetic-group database reader on any group blocks, behind the point
// operators of the committed database: it ends with or without an error,
// never storing a count past its bound, and every group it fills builds
// into a magnetic group whose lists hold Multip operators, whose moment
// constraints run at a point of it.

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_input.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_constraints.hpp"
#include "vdl/magnetic/magnetic_database.hpp"

namespace mag = vdl::magnetic;

namespace {

// The 72 point-operator lines of the database.
const std::string& Point_Operators() {
  static const std::string text = [] {
    std::ifstream in(QS_MAGNETIC_DATA);
    std::string all, line;
    for (int i = 0; i < 72 && std::getline(in, line); ++i) all += line + "\n";
    return all;
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const auto groups = static_cast<int32_t>(1 + mode % 3);
  const std::string path = "qs-fuzz-magdb.txt";
  {
    std::ofstream out(path, std::ios::binary);
    if (mode < 128) out << Point_Operators();
    out << in.Rest();
  }
  mag::Read_Magnetic_Database_File(path, groups);
  std::remove(path.c_str());
  if (mag::Err_Magnetic_Database) {
    FUZZ_CHECK(!mag::Mag_DB_Filled);
    FUZZ_CHECK(mag::Err_Magnetic_Database_Mess.size() <= mag::Database_Message_Length);
    return 0;
  }
  FUZZ_CHECK(mag::Mag_DB_Filled);
  for (int32_t g = 1; g <= groups; ++g) {
    const auto& e = mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
    FUZZ_CHECK(e.Op_Count >= 0 && e.Op_Count <= mag::Max_DB_Operators);
    FUZZ_CHECK(e.Wyck_Count >= 0 && e.Wyck_Count <= mag::Max_DB_Wyckoff_Sites);
    FUZZ_CHECK(e.BNS_Latt_Count <= mag::Max_DB_Lattice_Vectors);
    FUZZ_CHECK(e.BNS_Op_Rot.size() ==
               static_cast<std::size_t>(e.Mag_Group_Type == 4 ? e.BNS_Op_Rot.size() : e.Op_Count));
    FUZZ_CHECK(e.Wyck_Pos_Count.size() == static_cast<std::size_t>(e.Wyck_Count));
    for (std::size_t s = 0; s < e.Wyck_Pos_Count.size(); ++s)
      FUZZ_CHECK(e.Wyck_Pos_Count[s] >= 0 && e.Wyck_Pos_Count[s] <= mag::Max_DB_Site_Positions);
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, (mode & 8) ? "a,b,2c;0,0,1/4" : "", std::nullopt, false, group);
    if (mag::Err_Magnetic_Symmetry) continue;
    const auto n = static_cast<std::size_t>(group.Multip);
    FUZZ_CHECK(group.Sym_Ops.size() == n && group.Mag_Ops.size() == n && group.Sym_Op_Texts.size() == n &&
               group.Mag_Op_Texts.size() == n);
    FUZZ_CHECK(group.Num_Anti_Centring == static_cast<int32_t>(group.Anti_Centring_Vectors.size()));
    mag::Vec3R mom{1, 2, 3};
    std::array<float, 3> codes{1, 2, 3};
    int32_t numpar = 0;
    mag::Get_Magnetic_Moment_Constraints({0.1f, 0.2f, 0.3f}, mom, group, numpar, codes);
    FUZZ_CHECK(numpar <= 3);
  }
  return 0;
}
