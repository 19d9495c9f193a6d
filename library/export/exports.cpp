/*
 * Writes density grids as VTK structured grids or as plain binary files, and atoms as PDB text.
 * Each writer adds its own extension, opens a free unit, puts out a header followed by the data,
 * and closes the unit. Large blocks of values are filled in parallel, with each task setting its
 * own range of bytes. Nothing is returned to the caller: a failure to open, or a failed write in
 * the binary formats, is reported through Set_Err_Export. A negative extent counts as zero, and a
 * grid with too few values is filled up with zeros.
 */
#include "vdl/export/exports.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::exports {

namespace {

constexpr int Export_Unit = 57;

// The negative values must be removed before the cast, which would otherwise turn -1 into a huge
// unsigned count.
std::size_t Extent(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

std::size_t Node_Count(const Grid_Extents& e) { return Extent(e[0]) * Extent(e[1]) * Extent(e[2]); }

// Opens the file on a free unit; -1 with the error set when it cannot be.
int Open_Export(const std::string& file, bool binary) {
  // An existing file of the same name is replaced. Binary output uses unformatted stream access,
  // so the file holds exactly the bytes handed over, without record marks.
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (binary) {
    o.access = records::Open_Access::Stream;
    o.form = records::Open_Form::Unformatted;
  }
  // Counts upwards from the first unit until one is not connected, so files already open elsewhere
  // in the program are not disturbed.
  int unit = Export_Unit;
  while (records::Is_Connected(unit)) ++unit;
  if (records::Open(unit, file, o) != records::Ok) {
    // No unit is connected in this case, so callers return at once on -1 without closing anything.
    Set_Err_Export("Error opening the file: " + file + ": " + records::Open_Failure_Reason());
    return -1;
  }
  return unit;
}

void Put_Line(records::Byte_Buffer& out, const std::string& line) {
  records::Put_Raw(out, line.data(), line.size());
  // The line feed is put as a byte, so line ends are the same on every platform.
  out.push_back(std::byte{10});
}

// Gives the first and last index on each axis: extents {4, 5, 6} become "0 3 0 4 0 5". The cast to
// a signed type comes before the subtraction, so an extent of zero yields -1 and does not wrap
// around.
std::string Extent_Text(const Grid_Extents& e) {
  std::string s = "0";
  for (int m = 0; m < 3; ++m)
    s += " " + std::to_string(static_cast<int64_t>(Extent(e[m])) - 1) + (m < 2 ? " 0" : "");
  return s;
}

// A grid smaller than its extents ask for is padded with zeros.
template <typename T>
T Value_At(std::span<const T> rho, std::size_t n) {
  return n < rho.size() ? rho[n] : T{0};
}

// Values per block when a grid is written in pieces.
constexpr std::size_t Values_Per_Block = std::size_t{1} << 18;

// Writes the bytes on the stream unit; false with the error set when they
// cannot be written.
bool Put_Bytes(int unit, std::span<const std::byte> bytes, const std::string& file) {
  if (records::Write_Bytes(unit, bytes) == records::Ok) return true;
  Set_Err_Export("Error writing the file: " + file);
  return false;
}

// Stores the values first..last-1 of rho (zeros past its end) at out,
// little-endian, as the binary writers' items are.
template <typename T>
void Store_Values(std::byte* out, std::span<const T> rho, std::size_t first, std::size_t last) {
  std::size_t k = first;
  if constexpr (std::is_same_v<T, float> && std::endian::native == std::endian::little) {
    // Counts the values of this range that rho really holds. For first = 262144, last = 300000 and
    // 280000 values it is 17856, and the loop below sets the other 20000 to zero. The test on
    // first keeps the unsigned subtraction from wrapping when the range starts past the end.
    const std::size_t inside = first < rho.size() ? std::min(last, rho.size()) - first : 0;
    // The bytes in memory already have the order of the file here, so they are copied in one
    // piece. Doubles and big-endian machines go through the loop from the start.
    if (inside > 0) std::memcpy(out, rho.data() + first, 4 * inside);
    k += inside;
  }
  for (; k < last; ++k) {
    const T v = Value_At(rho, k);
    std::byte* at = out + (k - first) * sizeof(T);
    if constexpr (sizeof(T) == 8) {
      std::uint64_t u = 0;
      std::memcpy(&u, &v, 8);
      // Shifting takes the lowest byte first whatever the byte order of the machine.
      for (int b = 0; b < 8; ++b) at[b] = static_cast<std::byte>((u >> (8 * b)) & 0xFFu);
    } else {
      records::Store_R32(at, v);
    }
  }
}

// Writes the values 0..n-1 of rho (zeros past its end), little-endian, in
// blocks set on the threads.
template <typename T>
bool Put_Grid_Values(int unit, std::span<const T> rho, std::size_t n, const std::string& file) {
  // Rounds up, so a partial block at the end is included: 600000 values give 3 blocks, the last
  // covering 524288 to 599999. No values give no blocks.
  const auto blocks = static_cast<int32_t>((n + Values_Per_Block - 1) / Values_Per_Block);
  const int st = records::Write_Bytes_Filled(unit, n * sizeof(T), [&](std::span<std::byte> out) {
    vdl::threads::For_Chunks(blocks, [&](int32_t b) {
      const std::size_t first = static_cast<std::size_t>(b) * Values_Per_Block;
      // The place in the output follows from the block number alone. The ranges do not overlap, so
      // the blocks can run in any order without a lock. The last one is cut at n.
      Store_Values(out.data() + first * sizeof(T), rho, first, std::min(n, first + Values_Per_Block));
    });
  });
  if (st == records::Ok) return true;
  Set_Err_Export("Error writing the file: " + file);
  return false;
}

// Multiplies the fractional coordinates by the matrix Cr_Orth_cel, with rows giving the Cartesian
// components.
vdl::cell::Vec3R Cartesian(const vdl::cell::Cell_Type& cell, const vdl::cell::Vec3R& x) {
  vdl::cell::Vec3R v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += cell.Cr_Orth_cel[i][j] * x[j];
  return v;
}

// Shared body of the single and double precision writers. Integers and cell parameters are
// collected in a buffer and written first, and the values follow directly, so the order of the
// calls below is the layout of the file. The header does not depend on T, and nothing in it
// records whether a value takes 4 or 8 bytes.
template <typename T>
void Write_Bin(std::span<const T> rho, const Grid_Extents& extents, const vdl::cell::Cell_Type& cell,
               std::string_view title, std::string_view filename, std::string_view kind) {
  // Only the first letter of kind matters. P in either case selects the .pgrid extension and the
  // flag 1 in the header; anything else, an empty text included, gives .ggrid and 0.
  const bool p = !kind.empty() && (kind[0] == 'P' || kind[0] == 'p');
  const std::string file = std::string(vdl::Used(filename)) + (p ? ".pgrid" : ".ggrid");
  const int unit = Open_Export(file, true);
  if (unit < 0) return;
  records::Byte_Buffer out;
  for (int32_t v : {3, 0, 0, 0}) records::Put_I32(out, v);
  records::Put_Text(out, title, 79);
  out.push_back(std::byte{10});
  for (int32_t v : {p ? 1 : 0, 0, 1, 3}) records::Put_I32(out, v);
  for (int m = 0; m < 3; ++m) records::Put_I32(out, static_cast<int32_t>(Extent(extents[m])));
  const std::size_t n = Node_Count(extents);
  // The count field is a 32-bit integer and is held at its largest value for bigger grids, while
  // the values themselves are still written for all n nodes.
  records::Put_I32(out, static_cast<int32_t>(std::min<std::size_t>(n, INT32_MAX)));
  for (float v : cell.Cell_Lengths) records::Put_R32(out, v);
  for (float v : cell.Cell_Angles) records::Put_R32(out, v);
  // The values are tried only after the header has been written, and the unit is closed in either
  // case.
  if (Put_Bytes(unit, out, file)) Put_Grid_Values(unit, rho, n, file);
  records::Close(unit);
}

}  // namespace

// The XML part describes two raw blocks that follow it in the same file, first the coordinates of
// the nodes and then the density. Each block begins with its length in bytes as a 32-bit integer.
// The offsets stated in the XML must match the bytes written later, so a change to one block has
// to be carried into the other places.
void Write_Grid_VTK(std::span<const float> rho, const Grid_Extents& extents, const vdl::cell::Cell_Type& cell,
                    float xmin, float xmax, float ymin, float ymax, float zmin, float zmax,
                    std::string_view filename) {
  const std::string file = std::string(vdl::Used(filename)) + ".vts";
  const int unit = Open_Export(file, true);
  if (unit < 0) return;
  const std::size_t n = Node_Count(extents);
  const std::string ext = Extent_Text(extents);
  records::Byte_Buffer out;
  Put_Line(out, "<?xml version=\"1.0\"?>");
  Put_Line(out, "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">");
  Put_Line(out, "<StructuredGrid WholeExtent=\"" + ext + "\">");
  Put_Line(out, "<Piece Extent=\"" + ext + "\">");
  Put_Line(out, "<Points>");
  Put_Line(
      out,
      "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>");
  Put_Line(out, "</Points>");
  Put_Line(out, "<PointData scalars=\"density\">");
  // The density starts after the length field of the points and their three 4-byte floats per
  // node. For 120 nodes that is 12 x 120 + 4 = 1444 bytes.
  Put_Line(out, "<DataArray NumberOfComponents=\"1\" offset=\"" + std::to_string(12 * n + 4) +
                    "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>");
  Put_Line(out, "</PointData>");
  Put_Line(out, "</Piece>");
  Put_Line(out, "</StructuredGrid>");
  Put_Line(out, "<AppendedData encoding=\"raw\">");
  // The underscore marks the start of the appended data; offsets are counted from the byte after
  // it.
  out.push_back(std::byte{'_'});
  records::Put_I32(out, static_cast<int32_t>(std::min<std::size_t>(12 * n, INT32_MAX)));
  const std::array<float, 3> lo{xmin, ymin, zmin}, hi{xmax, ymax, zmax};
  std::array<float, 3> step{};
  // The range is divided by the number of nodes, not by one less, so the last node lies one step
  // before the upper limit: 4 nodes from 0 to 1 stand at 0, 0.25, 0.5 and 0.75. An empty axis gets
  // step 0 and avoids a division by zero.
  for (int m = 0; m < 3; ++m)
    step[m] = extents[m] > 0 ? (hi[m] - lo[m]) / static_cast<float>(extents[m]) : 0.0f;
  bool written = Put_Bytes(unit, out, file);
  // The points' Cartesian coordinates, their planes set on the threads.
  const std::size_t nx = Extent(extents[0]), ny = Extent(extents[1]), nz = Extent(extents[2]);
  const std::size_t plane_bytes = nx * ny * 12;
  const auto set_points = [&](std::span<std::byte> points) {
    vdl::threads::For_Chunks(static_cast<int32_t>(nz), [&](int32_t plane) {
      const auto k = static_cast<std::size_t>(plane);
      // Each plane has a fixed size, so its start is known without waiting for the planes before
      // it. Within a plane i runs fastest, then j, which has to agree with the order of the values
      // in rho.
      std::byte* at = points.data() + k * plane_bytes;
      for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
          const vdl::cell::Vec3R x{lo[0] + static_cast<float>(i) * step[0],
                                   lo[1] + static_cast<float>(j) * step[1],
                                   lo[2] + static_cast<float>(k) * step[2]};
          for (float c : Cartesian(cell, x)) {
            records::Store_R32(at, c);
            at += 4;
          }
        }
    });
  };
  // Once a write has failed, the && skips the later ones, so no further data is put after a gap.
  written = written && records::Write_Bytes_Filled(unit, nz * plane_bytes, set_points) == records::Ok;
  if (!written) Set_Err_Export("Error writing the file: " + file);
  out.clear();
  records::Put_I32(out, static_cast<int32_t>(std::min<std::size_t>(4 * n, INT32_MAX)));
  written = written && Put_Bytes(unit, out, file) && Put_Grid_Values(unit, rho, n, file);
  out.clear();
  // Ends the raw bytes with a line feed so that the closing tag starts on its own line.
  out.push_back(std::byte{10});
  Put_Line(out, "</AppendedData>");
  Put_Line(out, "</VTKFile>");
  if (written) Put_Bytes(unit, out, file);
  records::Close(unit);
}

// Writes the cell, the symbol of the group and the scale matrix, and then every distinct symmetry
// copy of each atom inside one cell. Coordinates are fractional on input and Cartesian in the
// file.
void Write_Atoms_PDB(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                     const vdl::atoms::Atom_List& atoms, std::string_view filename) {
  const std::string file = std::string(vdl::Used(filename)) + ".pdb";
  const int unit = Open_Export(file, false);
  if (unit < 0) return;
  records::Write_Formatted(unit, "(A)", {"TITLE     pdb (protein data bank) file generated by VARDELO"});
  const std::string symbol(vdl::Used(group.HM_Symbol));
  // The symbol is padded on the left to 11 characters, which sets it flush right in its field.
  // Taking the maximum with its own length keeps the unsigned subtraction from wrapping for longer
  // symbols.
  records::Write_Formatted(
      unit, "(A6,3F9.3,3F7.2,1X,A11,I4)",
      {"CRYST1", cell.Cell_Lengths[0], cell.Cell_Lengths[1], cell.Cell_Lengths[2], cell.Cell_Angles[0],
       cell.Cell_Angles[1], cell.Cell_Angles[2],
       std::string(std::max<std::size_t>(11, symbol.size()) - symbol.size(), ' ') + symbol,
       group.General_Multiplicity});
  for (const char* t : {"ORIGX1      1.000000  0.000000  0.000000        0.00000",
                        "ORIGX2      0.000000  1.000000  0.000000        0.00000",
                        "ORIGX3      0.000000  0.000000  1.000000        0.00000"})
    records::Write_Formatted(unit, "(A)", {t});
  // The three rows of Orth_Cr_cel with a zero shift, which take Cartesian coordinates back to
  // fractional ones.
  for (int r = 0; r < 3; ++r)
    records::Write_Formatted(unit, "(A6,4X,3F10.6,5X,F10.5)",
                             {"SCALE" + std::to_string(r + 1), cell.Orth_Cr_cel[r][0], cell.Orth_Cr_cel[r][1],
                              cell.Orth_Cr_cel[r][2], 0.0f});
  // The multiplicity is limited to the number of operators stored, so the loop over k cannot read
  // past the list.
  const auto n_ops = static_cast<std::size_t>(
      std::clamp<int32_t>(group.General_Multiplicity, 0, static_cast<int32_t>(group.Operators.size())));
  auto reduce = [](const vdl::cell::Vec3R& x) {
    const std::vector<float> r = numerics::Reduce_Mod1(std::span<const float>(x));
    return vdl::cell::Vec3R{r[0], r[1], r[2]};
  };
  int32_t serial = 0;
  std::vector<vdl::cell::Vec3R> kept;
  for (std::size_t a = 0; a < vdl::atoms::Atoms_In_Use(atoms); ++a) {
    const vdl::atoms::Atom& at = atoms.Atoms[a];
    // The atom itself opens the list and the loop starts at operator 1, which relies on operator 0
    // being the identity.
    kept.assign(1, reduce(at.Coords));
    for (std::size_t k = 1; k < n_ops; ++k) {
      const vdl::cell::Vec3R q = reduce(vdl::symmetry::Apply_Op(group.Operators[k], at.Coords));
      // An atom on a symmetry element is mapped onto itself by some operators. An atom at the
      // origin under an inversion, for example, gives the same position twice and must appear in
      // the file once.
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const vdl::cell::Vec3R& p) {
        return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1.0e-6f;
      });
      if (!seen) kept.push_back(q);
    }
    const std::string symbol_field = std::string(vdl::Used(at.Chem_Symbol));
    for (const vdl::cell::Vec3R& p : kept) {
      const vdl::cell::Vec3R c = Cartesian(cell, p);
      // The serial number runs on over all atoms and their copies, starting at 1.
      ++serial;
      // The two constants after the coordinates are written as 1.00 and 0.00 for every atom. The
      // chemical symbol appears twice, flush right in five columns and again in the last two.
      records::Write_Formatted(
          unit, "(A6,I5,A5,14X,3F8.3,2F6.2,10X,A2)",
          {"ATOM  ", serial,
           std::string(std::max<std::size_t>(5, symbol_field.size()) - symbol_field.size(), ' ') +
               symbol_field,
           c[0], c[1], c[2], 1.0f, 0.0f, vdl::Padded(at.Chem_Symbol, 2)});
    }
  }
  records::Close(unit);
}

void Write_Grid_Bin(std::span<const float> rho, const Grid_Extents& extents, const vdl::cell::Cell_Type& cell,
                    std::string_view title, std::string_view filename, std::string_view kind) {
  Write_Bin(rho, extents, cell, title, filename, kind);
}

void Write_Grid_Bin_dp(std::span<const double> rho, const Grid_Extents& extents,
                       const vdl::cell::Cell_Type& cell, std::string_view title, std::string_view filename,
                       std::string_view kind) {
  Write_Bin(rho, extents, cell, title, filename, kind);
}

}  // namespace vdl::exports
