// The binary group reader on any bytes: it ends with ok true or false,
// within its count limits. A group built from a symbol and written in
// binary reads back as the same group.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sy = vdl::symmetry;

namespace {

constexpr int Unit = 32;

const std::string& Path() {
  static const std::string path = "qs-fuzz-group.bin";
  return path;
}

records::Open_Options Stream(records::Open_Status status) {
  records::Open_Options o;
  o.status = status;
  o.access = records::Open_Access::Stream;
  o.form = records::Open_Form::Unformatted;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  sy::Space_Group g;
  if (mode < 64) {
    // The table must be filled before a row is drawn: with no rows Below(0) gives 0 and table[0]
    // would lie out of range.
    vdl::space_group_tables::Set_Settings_Table();
    const auto& table = vdl::space_group_tables::Settings_Table;
    const auto& row = table[in.Below(static_cast<std::uint32_t>(table.size()))];
    // Any row may be drawn, so the Hall symbol of each one has to build without raising the error
    // state.
    sy::Set_SpaceGroup(row.Hall_Symbol, g, std::nullopt, std::nullopt, "HAL");
    FUZZ_CHECK(!sy::Err_Symmetry);
    FUZZ_CHECK(records::Open(Unit, Path(), Stream(records::Open_Status::Replace)) == records::Ok);
    sy::Write_Bin_SpaceGroup(g, Unit);
    FUZZ_CHECK(records::Rewind(Unit) == records::Ok);
    sy::Space_Group back;
    // Starts false, so the check below passes only if the reader itself sets it.
    bool ok = false;
    sy::Read_Bin_SpaceGroup(back, Unit, ok);
    FUZZ_CHECK(ok);
    // Asked in both directions, so that a comparison that looks only from one group's side cannot
    // miss what the other has extra.
    FUZZ_CHECK(sy::Equal_Groups(g, back) && sy::Equal_Groups(back, g));
    FUZZ_CHECK(back.Group_Number == g.Group_Number && back.HM_Symbol == g.HM_Symbol &&
               back.Centrosymmetry_Code == g.Centrosymmetry_Code &&
               back.Num_Centring_Vectors == g.Num_Centring_Vectors &&
               back.Wyckoff_Positions.Num_Positions == g.Wyckoff_Positions.Num_Positions);
    records::Close(Unit, true);
    return 0;
  }
  const std::string bytes = in.Rest();
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the unit opens it.
  std::ofstream(Path(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (records::Open(Unit, Path(), Stream(records::Open_Status::Old)) != records::Ok) return 0;
  bool ok = true;
  sy::Read_Bin_SpaceGroup(g, Unit, ok);
  // The limits are checked without looking at ok: a refused read must not leave an oversized group
  // either.
  FUZZ_CHECK(g.Operators.size() <= 9216 && g.Centring_Vectors.size() <= 192);
  records::Close(Unit, true);
  return 0;
}
