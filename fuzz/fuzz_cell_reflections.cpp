// Cells from any six reals, and the reflection generators on them with any
// limits. A cell that builds has a positive finite volume and metric; a
// generator either refuses through the error state or lists reflections
// inside its shell and capacity, none of them absent.
#include <cmath>
#include <map>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/reflections/state.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"

namespace rf = vdl::reflections;
namespace sy = vdl::symmetry;

namespace {

const sy::Space_Group& Group(std::uint32_t row) {
  static std::map<std::uint32_t, sy::Space_Group> built;
  auto it = built.find(row);
  if (it == built.end()) {
    sy::Space_Group g;
    sy::Set_SpaceGroup(vdl::space_group_tables::Settings_Table[row].Hall_Symbol, g, std::nullopt,
                       std::nullopt, "HAL");
    it = built.emplace(row, std::move(g)).first;
  }
  return it->second;
}

// Index triples of the sphere box of s_max, as the generators size it.
double Box(const vdl::cell::Cell_Type& cell, float s_max) {
  double n = 1;
  for (float a : cell.Cell_Lengths) n *= 2 * std::fabs(std::round(2.0 * a * s_max + 1.0)) + 1;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  vdl::math3d::Vec3<float> lengths{}, angles{};
  for (auto& v : lengths) v = in.Value<float>();
  for (auto& v : angles) v = in.Value<float>();
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell(lengths, angles, cell, (in.Byte() & 1) ? "A" : "C");
  if (vdl::cell::Err_Cell) return 0;
  FUZZ_CHECK(std::isfinite(cell.Direct_Volume) && cell.Direct_Volume > 0.0f);
  for (const auto& row : cell.GD)
    for (float v : row) FUZZ_CHECK(std::isfinite(v));

  vdl::space_group_tables::Set_Settings_Table();
  const sy::Space_Group& g = Group(
      in.Below(static_cast<std::uint32_t>(vdl::space_group_tables::Settings_Table.size())));
  const float v1 = in.Value<float>(), v2 = in.Value<float>();
  const std::uint8_t mode = in.Byte();
  const bool friedel = (mode & 1) != 0;
  const float hi = std::max(v1, v2);
  // Boxes large enough to take seconds under the sanitizers but below the
  // limit the generators refuse are left out (the unique scan covers down
  // to an eighth of the sphere box); the refusal itself is kept.
  auto slow = [&](float s_max) {
    const double box = std::isfinite(s_max) ? Box(cell, s_max) : 0;
    return box > 3.0e5 && box < 8 * 4.0e7;
  };
  const float list_max = (mode & 2) ? 0.5f / std::max(std::fabs(std::min(v1, v2)), 1e-30f) : hi;
  if (slow(list_max) || slow(hi)) return 0;
  const std::int32_t capacity = static_cast<std::int32_t>(in.Byte()) * 8;

  rf::Init_Err_Reflections();
  rf::Reflection_List list;
  rf::Gen_Reflection_List(cell, g, friedel, v1, v2, (mode & 2) ? "r" : "s", capacity, list);
  FUZZ_CHECK(list.Num_Refl <= std::max(capacity, 0));
  FUZZ_CHECK(list.Num_Refl == static_cast<std::int32_t>(list.Refl.size()));
  if (!rf::Err_Reflections && !(mode & 2)) {
    const float lo = std::min(v1, v2);
    for (const auto& r : list.Refl) {
      FUZZ_CHECK(r.Stl >= lo && r.Stl <= hi);
      FUZZ_CHECK(!rf::Is_Hkl_Absent(r.Hkl, g));
      FUZZ_CHECK(r.Mult >= 1);
    }
  }

  rf::Init_Err_Reflections();
  std::vector<rf::Reflection_Basic> refs(static_cast<std::size_t>(capacity));
  std::int32_t count = -1;
  rf::Gen_Hkl_Array_Range(cell, g, std::min(v1, v2), hi, count, refs);
  FUZZ_CHECK(count >= 0 && count <= capacity);
  return 0;
}
