// The binary map file's writer and readers, and the display grid.
#include "maps/map_files/binary_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/bin_records.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/density_maps/grid.hpp"
#include "vdl/threads/pool.hpp"

namespace maps::map_files {

namespace {

// Densities go through the unit in pieces of this many values.
constexpr std::size_t Density_Chunk = std::size_t{1} << 18;

records::Open_Options Stream_Options(bool write) {
  records::Open_Options o;
  o.status = write ? records::Open_Status::Replace : records::Open_Status::Old;
  o.action = write ? records::Open_Action::Write : records::Open_Action::Read;
  o.access = records::Open_Access::Stream;
  o.form = records::Open_Form::Unformatted;
  return o;
}

bool Put(int unit, const records::Byte_Buffer& b) { return records::Write_Bytes(unit, b) == records::Ok; }

// The densities little-endian, as Put_R32 appends each, in pieces set on
// the threads.
bool Write_Density(int unit, std::span<const float> rho) {
  // The count is rounded up: 600000 values make (600000 + 262143) / 262144 = 3 pieces, the last of
  // 75712. An empty span makes none.
  const auto pieces = static_cast<int32_t>((rho.size() + Density_Chunk - 1) / Density_Chunk);
  return records::Write_Bytes_Filled(unit, 4 * rho.size(), [&](std::span<std::byte> out) {
           vdl::threads::For_Chunks(pieces, [&](int32_t c) {
             const std::size_t at = static_cast<std::size_t>(c) * Density_Chunk;
             // Piece c fills its own bytes, from 4 * at on, so the threads share the buffer
             // without a lock.
             const std::size_t n = std::min(Density_Chunk, rho.size() - at);
             for (std::size_t k = 0; k < n; ++k) records::Store_R32(out.data() + 4 * (at + k), rho[at + k]);
           });
         }) == records::Ok;
}

bool Fail(std::string& message, std::string_view text) {
  message = std::string(text);
  return false;
}

// The cell block as the library's cell writer puts it on a stream: six
// triples, six matrices column after column, two volumes and the frame
// letter.
bool Read_Cell_Block(records::Bin_Reader& in, vdl::cell::Cell_Type& c) {
  for (vdl::cell::Vec3R* v :
       {&c.Cell_Lengths, &c.Cell_Angles, &c.Lengths_Sigma, &c.Angles_Sigma, &c.Rec_Lengths, &c.Rec_Angles})
    in.Vec(*v);
  // The column index j runs outside: the stream gives (0,0), (1,0), (2,0), then (0,1). Swapped
  // loops would read the transposed matrices without an error.
  for (vdl::cell::Mat3R* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv})
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) in.R32((*m)[i][j]);
  in.R32(c.Direct_Volume);
  in.R32(c.Rec_Volume);
  std::string frame;
  if (in.Text(frame, 1)) c.Cart_Frame = frame.empty() ? ' ' : frame[0];
  return in.ok;
}

constexpr std::string_view Density_Message = "Error reading the binary file...(Density Map...)";

}  // namespace

// A negative extent counts as 0, so two negative extents cannot make a positive size. {40, 40, 60}
// gives 96000 and {40, -1, 60} gives 0.
int64_t Grid_Points(const std::array<int32_t, 3>& dims) {
  int64_t n = 1;
  for (const int32_t d : dims) n *= std::max<int64_t>(d, 0);
  return n;
}

// rho must hold as many values as the grid dimensions multiply to: they go out in the block before
// it, and Read_Map_Density takes the length of the density from them alone. The blocks are put in
// the order in which Read_Map_Header, Read_Map_Density and Read_Map_Peaks take them back, so a
// field added or moved here needs the same change there.
bool Write_Binary_Map(const Fourier_Control& c, const Map_Grid& grid, std::span<const float> rho,
                      const vdl::atoms::Atom_List* peaks, std::string_view file, int unit,
                      std::string& message) {
  if (const int open = records::Unit_Of_File(file); open >= 0) records::Close(open);
  if (records::Open(unit, file, Stream_Options(true)) != records::Ok)
    return Fail(message, "Opening the Binary File: " + vdl::Trimmed(file, vdl::Trim::Both));
  records::Byte_Buffer b;
  records::Put_Text(b, c.Title, Title_Length);
  records::Put_Text(b, Map_Version, Map_Version.size());
  bool ok = Put(unit, b);
  vdl::cell::Write_Bin_Cell(c.Cell, unit);
  vdl::symmetry::Write_Bin_SpaceGroup(c.SpG, unit);
  vdl::atoms::Write_Bin_Atom_List(c.Atoms, unit);
  b.clear();
  for (const std::string* name : {&c.Input_File, &c.Bin_File, &c.Refl_File, &c.Atom_File})
    records::Put_Text(b, *name, File_Name_Length);
  for (const int32_t col : c.Form_Columns) records::Put_I32(b, col);
  records::Put_I32(b, c.List_Mode);
  for (const float d : {c.Dist_Min, c.Dist_Max, c.Angle_Dist_Max}) records::Put_R32(b, d);
  records::Put_R32(b, c.F000);
  records::Put_R32(b, c.Scale);
  records::Put_I32(b, c.Fourier_Type);
  for (const float s : {c.S_Min, c.S_Max, c.Sigma_Cut}) records::Put_R32(b, s);
  // The count tells the reader whether a peak block follows the density, so it is 0 without a
  // list, whatever the control holds.
  const int32_t n_peaks = peaks ? c.N_Peaks : 0;
  records::Put_I32(b, n_peaks);
  for (const int32_t n : grid.Grid_Dims) records::Put_I32(b, n);
  records::Put_R32(b, grid.Rho_Min);
  records::Put_R32(b, grid.Rho_Max);
  for (const float v : grid.Map_Limits) records::Put_R32(b, v);
  for (const float v : grid.Grid_Step) records::Put_R32(b, v);
  records::Put_R32(b, grid.Rho_Mean);
  records::Put_R32(b, grid.Rho_Sigma);
  // Put stands before ok in the condition, so the block is still written after an earlier failure
  // while ok stays false.
  ok = Put(unit, b) && ok;
  ok = Write_Density(unit, rho) && ok;
  if (peaks && n_peaks >= 1) vdl::atoms::Write_Bin_Atom_List(*peaks, unit);
  ok = records::Close(unit) == records::Ok && ok;
  if (!ok) return Fail(message, "Writing the Binary File: " + vdl::Trimmed(file, vdl::Trim::Both));
  return true;
}

// The Bin_Reader and the library's readers draw from one unit in turn, so the end of one block is
// the start of the next. Runs of plain values are read first and in.ok is asked after the group,
// with a message that names it.
bool Read_Map_Header(Fourier_Map& map, int unit, std::string& message) {
  records::Bin_Reader in{unit};
  if (!in.Text(map.Title, Title_Length)) return Fail(message, "Error reading the binary file...(Title)");
  if (!in.Text(map.Version, Map_Version.size()))
    return Fail(message, "Version of Densyn-Mapdens NOT FOUND in the binary file");
  if (!Read_Cell_Block(in, map.Map_Cell)) return Fail(message, "Error reading the binary file...(Cell...)");
  bool ok = false;
  vdl::symmetry::Read_Bin_SpaceGroup(map.Map_SpG, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...(Symmetry...)");
  vdl::atoms::Read_Bin_Atom_List(map.Map_Atoms, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...(Number of Atoms ...)");
  for (std::string* name : {&map.Control_File, &map.Binary_File, &map.Refl_File, &map.Atom_File})
    in.Text(*name, File_Name_Length);
  for (int32_t& col : map.Form_Columns) in.I32(col);
  in.I32(map.List_Mode);
  in.R32(map.Dist_Min);
  in.R32(map.Dist_Max);
  in.R32(map.Angle_Dist_Max);
  if (!in.ok) return Fail(message, "Error reading the binary file...(Files...)");
  in.R32(map.F000);
  in.R32(map.Scale);
  in.I32(map.Fourier_Type);
  in.R32(map.S_Min);
  in.R32(map.S_Max);
  in.R32(map.Sigma_Cut);
  in.I32(map.N_Peaks);
  if (!in.ok) return Fail(message, "Error reading the binary file...(Variables...)");
  Map_Grid& g = map.Grid;
  for (int32_t& n : g.Grid_Dims) in.I32(n);
  in.R32(g.Rho_Min);
  in.R32(g.Rho_Max);
  for (float& v : g.Map_Limits) in.R32(v);
  for (float& v : g.Grid_Step) in.R32(v);
  if (!in.ok) return Fail(message, "Error reading the binary file...(Grid size of FFT...)");
  in.R32(g.Rho_Mean);
  in.R32(g.Rho_Sigma);
  if (!in.ok) return Fail(message, "");
  return true;
}

bool Read_Map_Density(Fourier_Map& map, int unit, std::string& message) {
  // Negative extents are set to 0 in the map itself, so that later users of Grid_Dims see the size
  // that Rho has.
  for (int32_t& n : map.Grid.Grid_Dims) n = std::max(n, 0);
  const int64_t points = Grid_Points(map.Grid.Grid_Dims);
  // The size is checked against what the file holds before anything is had.
  const std::size_t left = records::Unit_Bytes_Left(unit);
  // The point limit is tested first, which keeps the product with 4 small. A grid of 100 x 100 x
  // 100 needs 4000000 bytes left on the unit. A refused size empties both density arrays, so no
  // density of an earlier map stays beside the new header.
  if (points > Max_Grid_Points || static_cast<uint64_t>(points) * 4 > left) {
    map.Rho.clear();
    map.Rho_Display.clear();
    return Fail(message, Density_Message);
  }
  const auto n = static_cast<std::size_t>(points);
  map.Rho.assign(n, 0.0f);
  records::Byte_Buffer b;
  for (std::size_t at = 0; at < n; at += Density_Chunk) {
    const std::size_t m = std::min(Density_Chunk, n - at);
    b.assign(4 * m, std::byte{0});
    if (records::Read_Bytes(unit, b) != records::Ok || b.size() != 4 * m)
      return Fail(message, Density_Message);
    for (std::size_t k = 0; k < m; ++k) {
      uint32_t u = 0;
      // The value is put together lowest byte first, whatever the byte order of the machine: 00 00
      // 80 3F gives 0x3F800000, which is 1.0.
      for (std::size_t q = 0; q < 4; ++q) u |= static_cast<uint32_t>(b[4 * k + q]) << (8 * q);
      std::memcpy(&map.Rho[at + k], &u, 4);
    }
  }
  return true;
}

bool Read_Map_Peaks(Fourier_Map& map, int unit, std::string& message) {
  if (map.N_Peaks < 1) return true;
  bool ok = false;
  vdl::atoms::Read_Bin_Atom_List(map.Map_Atoms, unit, ok);
  return ok || Fail(message, "Error reading the binary file...( Peaks data...)");
}

// The order is fixed by the data: the density needs the dimensions of the header, the display grid
// needs the density, the limits and the cell angles, and the peaks stand last on the stream. A
// failure in the peak block returns false with the density and the display grid already in place.
bool Load_Map(Fourier_Map& map, std::string_view file, int unit, std::string& message) {
  if (records::Open(unit, file, Stream_Options(false)) != records::Ok)
    return Fail(message, "Error opening the binary file");
  // Build_Display_Grid sets these flags and does not clear them, so those of a map loaded before
  // must go here.
  map.Oblique = {false, false, false};
  bool ok = Read_Map_Header(map, unit, message) && Read_Map_Density(map, unit, message);
  if (ok) Build_Display_Grid(map);
  ok = ok && Read_Map_Peaks(map, unit, message);
  records::Close(unit);
  return ok;
}

namespace {

// Along one axis of n points: the lower and upper grid index (0-based) of
// the interval that holds the display coordinate x, and the fraction in it.
struct Axis_Place {
  std::size_t lo = 0, hi = 0;
  float t = 0.0f;
};

// x is first brought into 0..1. With n = 4 the step is 0.25: x = 0.3 falls between 0.25 and 0.5,
// so lo = 1, hi = 2 and t = 0.2; x = -0.25 becomes 0.75 and gives lo = 3, hi = 0 and t = 0. n must
// be 1 or more.
Axis_Place Place_On_Axis(float x, int32_t n) {
  constexpr float Tol = 1.0e-4f;
  if (std::fabs(x) < Tol)
    x = 0.0f;
  else if (std::fabs(x - 1.0f) < Tol)
    x = 1.0f;
  else if (x < 0.0f)
    x += 1.0f;
  else if (x > 1.0f)
    x -= 1.0f;
  // Limits far outside the cell (a damaged file) are brought into it whole;
  // the grid is periodic.
  if (!std::isfinite(x)) x = 0.0f;
  // One step of 1 is not enough for -3.25: it is -2.25 here, and taking off its floor of -3 leaves
  // 0.75.
  if (x < 0.0f || x > 1.0f) x -= std::floor(x);
  const float h = 1.0f / static_cast<float>(n);
  int64_t i = 1;  // the interval ((i-1) h, i h]
  if (x > 0.0f) {
    i = static_cast<int64_t>(std::clamp(std::ceil(static_cast<double>(x) / h), 1.0, static_cast<double>(n)));
    // A coordinate on a grid point goes to the interval that starts there, with the fraction 0: x
    // = 0.5 with n = 4 moves i from 2 to 3.
    if (std::fabs(x - static_cast<float>(i) * h) < Tol) ++i;
  }
  Axis_Place p;
  p.t = (x - static_cast<float>(i - 1) * h) / h;
  if (std::fabs(p.t) < Tol) p.t = 0.0f;
  // The remainder closes the period: for x = 1 with n = 4, i is 5, so lo is point 0 and hi is
  // point 1.
  p.lo = static_cast<std::size_t>((i - 1) % n);
  p.hi = static_cast<std::size_t>(i % n);
  return p;
}

}  // namespace

void Build_Display_Grid(Fourier_Map& map) {
  Map_Grid& g = map.Grid;
  const std::array<int32_t, 3> n = {std::max(g.Grid_Dims[0], 0), std::max(g.Grid_Dims[1], 0),
                                    std::max(g.Grid_Dims[2], 0)};
  const auto nx = static_cast<std::size_t>(n[0]), ny = static_cast<std::size_t>(n[1]),
             nz = static_cast<std::size_t>(n[2]);
  const auto& lim = g.Map_Limits;
  // A density shorter than the grid counts as none, since rho below indexes without a check.
  const bool empty = nx * ny * nz == 0 || map.Rho.size() < nx * ny * nz;
  map.Rho_Display.assign(empty ? 0 : (nx + 1) * (ny + 1) * (nz + 1), 0.0f);
  float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
  if (!empty) {
    constexpr float Tol = 1.0e-4f;
    // Limits of 0 to 1 on the three axes put the display points on the grid points, so the values
    // are copied and no interpolation rounds them.
    const bool whole = std::fabs(lim[0]) < Tol && std::fabs(lim[2]) < Tol && std::fabs(lim[4]) < Tol &&
                       std::fabs(lim[1] - 1.0f) < Tol && std::fabs(lim[3] - 1.0f) < Tol &&
                       std::fabs(lim[5] - 1.0f) < Tol;
    auto rho = [&](std::size_t i, std::size_t j, std::size_t k) { return map.Rho[i + nx * (j + ny * k)]; };
    std::array<std::vector<Axis_Place>, 3> places;
    for (std::size_t a = 0; a < 3; ++a) {
      const auto m = static_cast<std::size_t>(n[a]);
      places[a].resize(m + 1);
      for (std::size_t i = 0; i <= m; ++i) {
        if (whole) {
          // The extra point at i = m repeats point 0, which closes the grid: m = 4 gives 0, 1, 2,
          // 3, 0.
          places[a][i] = {i % m, i % m, 0.0f};
          continue;
        }
        const float x = lim[2 * a] + static_cast<float>(i) * g.Grid_Step[a];
        places[a][i] = Place_On_Axis(x, n[a]);
      }
    }
    std::size_t at = 0;
    for (std::size_t k = 0; k <= nz; ++k)
      for (std::size_t j = 0; j <= ny; ++j)
        for (std::size_t i = 0; i <= nx; ++i, ++at) {
          const Axis_Place &px = places[0][i], &py = places[1][j], &pz = places[2][k];
          float v = 0.0f;
          if (whole) {
            v = rho(px.lo, py.lo, pz.lo);
          } else {
            std::array<float, 8> corners{};
            // The bit of value 4 in q picks the upper x, 2 the upper y and 1 the upper z, in the
            // corner order handed to the interpolation: corner 5 is upper x, lower y, upper z.
            for (std::size_t q = 0; q < 8; ++q)
              corners[q] = rho((q & 4) != 0 ? px.hi : px.lo, (q & 2) != 0 ? py.hi : py.lo,
                               (q & 1) != 0 ? pz.hi : pz.lo);
            v = vdl::density_maps::Trilinear_Interpolation(px.t, py.t, pz.t, corners);
          }
          map.Rho_Display[at] = v;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
  }
  // The minimum and maximum read from the header are replaced by those of the displayed points,
  // which can differ when the limits cut out a part of the cell.
  g.Rho_Min = lo;
  g.Rho_Max = hi;
  const auto& angles = map.Map_Cell.Cell_Angles;
  if (std::fabs(angles[2] - 90.0f) > 1.0e-4f) map.Oblique[0] = true;
  if (std::fabs(angles[0] - 90.0f) > 1.0e-4f) map.Oblique[1] = true;
  if (std::fabs(angles[1] - 90.0f) > 1.0e-4f) map.Oblique[2] = true;
}

}  // namespace maps::map_files
