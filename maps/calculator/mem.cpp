// A maximum-entropy density taken in place of the synthesis: its grid laid
// along the cell axes and, when it covers part of the cell, completed by
// the space-group symmetry.
//
// The file: a title line; the grid counts K1 K2 K3 (3I4); per file axis
// the lower and upper limits in fractions of the cell and one row of the
// axis matrix (2F6.3,2X,3F6.3); one more text line; then the K1 K2 K3
// densities, eight per line (8F10.3), the first index fastest.
#include <algorithm>
#include <cmath>
#include <new>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace maps::calculator {

using namespace detail;

namespace {

constexpr std::size_t Values_Per_Line = 8;
constexpr std::size_t Value_Width = 10;

struct MEM_Reader {
  std::string file;
  int32_t line_no = 0;
  std::string failure;

  bool Fail(std::string_view what) {
    failure = "Maximum Entropy Density File " + file + ", line " + std::to_string(line_no) + ": " +
              std::string(what);
    return false;
  }
  bool Line(std::string& record, std::string_view what) {
    ++line_no;
    return records::Read_Record(MEM_Unit, record) == records::Ok || Fail(std::string(what) + " missing");
  }
  template <std::size_t N>
  bool Fields(std::string_view format, std::array<records::Target, N> targets, std::string_view what) {
    std::string record;
    if (!Line(record, what)) return false;
    return records::Read_Formatted(format, record, targets) == records::Ok ||
           Fail("bad " + std::string(what));
  }
};

bool Open_MEM_File(const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  o.position = records::Open_Position::Rewind;
  return records::Open(MEM_Unit, name, o) == records::Ok;
}

// Reads the K1 K2 K3 densities, checking that every line holds the fields
// it must.
bool Read_Densities(MEM_Reader& in, std::vector<float>& grid) {
  for (std::size_t at = 0; at < grid.size();) {
    std::string record;
    if (!in.Line(record, "density line")) return false;
    const std::size_t n = std::min(Values_Per_Line, grid.size() - at);
    for (std::size_t f = 0; f < n; ++f) {
      const std::size_t from = f * Value_Width;
      if (from >= record.size() || vdl::Trimmed(record.substr(from, Value_Width), vdl::Trim::Both).empty())
        return in.Fail("fewer densities than the grid counts give");
    }
    std::array<float, Values_Per_Line> v{};
    std::vector<records::Target> t;
    for (std::size_t f = 0; f < n; ++f) t.emplace_back(v[f]);
    if (records::Read_Formatted("(8f10.3)", record, t) != records::Ok) return in.Fail("bad density");
    std::copy_n(v.begin(), n, grid.begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
  }
  return true;
}

}  // namespace

void Read_MEM_Density() {
  Run.Read_Error = false;
  Run.Has_Map = false;
  map_files::Fourier_Control& c = Run.Control;
  MEM_Reader in{c.MEM_File, 0, {}};
  if (!Open_MEM_File(c.MEM_File)) return Fail_Step("Opening the Maximum Entropy Density File: " + c.MEM_File);
  std::string title;
  std::array<int32_t, 3> k{};
  std::array<std::array<float, 2>, 3> limits{};
  std::array<std::array<float, 3>, 3> axes{};
  bool ok = in.Line(title, "title") && in.Fields<3>("(3i4)", {k[0], k[1], k[2]}, "grid counts");
  for (std::size_t r = 0; r < 3 && ok; ++r)
    ok = in.Fields<5>("(2f6.3,2x,3f6.3)", {limits[r][0], limits[r][1], axes[r][0], axes[r][1], axes[r][2]},
                      "axis record");
  if (ok && (k[0] < 1 || k[1] < 1 || k[2] < 1 || map_files::Grid_Points(k) > map_files::Max_Grid_Points))
    ok = in.Fail("grid counts out of range");
  // The axes of the file along those of the cell.
  std::array<std::array<int32_t, 3>, 3> marks{};
  float sum = 0.0f;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t j = 0; j < 3; ++j) {
      marks[r][j] = axes[r][j] != 0.0f ? 1 : 0;
      sum += std::fabs(axes[r][j]);
    }
  if (sum == 0.0f)
    for (std::size_t r = 0; r < 3; ++r) marks[r][r] = 1;
  std::array<int32_t, 3> dims{};
  map_files::Map_Grid& g = Run.Grid;
  g.Map_Limits.fill(0.0f);
  for (std::size_t r = 0; r < 3 && ok; ++r) {
    const std::size_t axis = sum > 1.5f ? static_cast<std::size_t>(vdl::numerics::Index_Of_Max_R(axes[r]) - 1)
                                        : r;
    g.Map_Limits[2 * axis] = limits[r][0];
    g.Map_Limits[2 * axis + 1] = limits[r][1];
    dims[axis] = k[axis];
  }
  if (ok && (dims[0] < 1 || dims[1] < 1 || dims[2] < 1)) ok = in.Fail("two file axes along one cell axis");
  if (ok && (g.Map_Limits[1] <= 0.0f || g.Map_Limits[3] <= 0.0f || g.Map_Limits[5] <= 0.0f))
    ok = in.Fail("an upper limit of 0 or below");
  // The copy reads the file's grid through the marks: each row must reach
  // a point of that axis and stay inside it.
  for (std::size_t r = 0; r < 3 && ok; ++r) {
    int64_t lo = 0, hi = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      lo += marks[r][j];
      hi += static_cast<int64_t>(marks[r][j]) * dims[j];
    }
    if (lo < 1 || hi > k[r]) ok = in.Fail("the axis matrix does not fit the grid counts");
  }
  std::array<int32_t, 3> repeat = {1, 1, 1};
  const bool part = g.Map_Limits[1] < 1.0f || g.Map_Limits[3] < 1.0f || g.Map_Limits[5] < 1.0f;
  std::array<int32_t, 3> full = dims;
  if (ok && part) {
    for (std::size_t a = 0; a < 3; ++a) {
      const double m = std::round(1.0 / static_cast<double>(g.Map_Limits[2 * a + 1]));
      repeat[a] = static_cast<int32_t>(std::clamp(m, 1.0, 1.0e6));
      g.Map_Limits[2 * a + 1] = 1.0f;
      full[a] = static_cast<int32_t>(std::min<int64_t>(int64_t{repeat[a]} * dims[a], INT32_MAX));
    }
    if (map_files::Grid_Points(full) > map_files::Max_Grid_Points)
      ok = in.Fail("the completed grid is too large");
  }
  std::string skipped;
  std::vector<float> mem;
  if (ok) ok = in.Line(skipped, "text line before the densities");
  // Eight values take at least 72 bytes (a line whose eighth field has its
  // last character): a file shorter than its counts ask is refused before
  // its grid is had.
  if (ok && static_cast<uint64_t>(map_files::Grid_Points(k) / 8) * 72 > records::Unit_Bytes_Left(MEM_Unit))
    ok = in.Fail("fewer densities than the grid counts give");
  if (ok) {
    try {
      mem.assign(static_cast<std::size_t>(map_files::Grid_Points(k)), 0.0f);
    } catch (const std::bad_alloc&) {
      records::Close(MEM_Unit);
      return Fail_Step("Allocating memory for RHOr array");
    }
    ok = Read_Densities(in, mem);
  }
  records::Close(MEM_Unit);
  if (!ok) return Fail_Step(in.failure);
  std::vector<char> filled;
  try {
    Run.Rho = vdl::density_maps::Make_Density_Grid(full[0], full[1], full[2]);
    filled.assign(Run.Rho.Values.size(), 0);
  } catch (const std::bad_alloc&) {
    return Fail_Step("Allocating memory for RHO array");
  }
  for (std::size_t a = 0; a < 3; ++a) g.Grid_Step[a] = 1.0f / static_cast<float>(full[a]);
  auto mem_at = [&](const std::array<int32_t, 3>& x) {
    std::array<std::size_t, 3> q{};
    for (std::size_t r = 0; r < 3; ++r) {
      int64_t v = 0;
      for (std::size_t j = 0; j < 3; ++j) v += static_cast<int64_t>(marks[r][j]) * (x[j] + 1);
      q[r] = static_cast<std::size_t>(v - 1);
    }
    return mem[q[0] + static_cast<std::size_t>(k[0]) * (q[1] + static_cast<std::size_t>(k[1]) * q[2])];
  };
  for (int32_t z = 0; z < dims[2]; ++z)
    for (int32_t y = 0; y < dims[1]; ++y)
      for (int32_t x = 0; x < dims[0]; ++x) {
        Run.Rho(x, y, z) = mem_at({x, y, z});
        filled[Run.Rho.Index(x, y, z)] = 1;
      }
  if (part) {
    std::vector<vdl::symmetry::Vec3R> orbit;
    for (int32_t z = 0; z < dims[2]; ++z)
      for (int32_t y = 0; y < dims[1]; ++y)
        for (int32_t x = 0; x < dims[0]; ++x) {
          const vdl::symmetry::Vec3R p = {static_cast<float>(x) * g.Grid_Step[0],
                                          static_cast<float>(y) * g.Grid_Step[1],
                                          static_cast<float>(z) * g.Grid_Step[2]};
          int32_t mult = 0;
          vdl::symmetry::Get_Orbit(p, c.SpG, mult, orbit);
          for (std::size_t o = 1; o < orbit.size(); ++o) {
            std::array<int32_t, 3> idx{};
            for (std::size_t a = 0; a < 3; ++a)
              // The grid is periodic: an image that rounds to the far face
              // is the point on the near one.
              idx[a] = vdl::density_maps::Wrap_Index(
                  static_cast<int32_t>(std::lround(orbit[o][a] / g.Grid_Step[a])), full[a]);
            const std::size_t at = Run.Rho.Index(idx[0], idx[1], idx[2]);
            if (filled[at] != 0) continue;
            Run.Rho.Values[at] = Run.Rho(x, y, z);
            filled[at] = 1;
          }
        }
  }
  g.Grid_Dims = full;
  c.Grid_Dims = full;
  Run.Has_Map = true;
  vdl::density_maps::Calc_Map_Statistics(Run.Rho, g.Rho_Max, g.Rho_Min, g.Rho_Mean, g.Rho_Sigma);
}

}  // namespace maps::calculator
