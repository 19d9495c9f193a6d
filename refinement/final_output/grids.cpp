// The diagram of a size or strain direction grid: a 61^3 density grid that
// is 20 inside the surface and 0 outside, in a dummy cubic cell, as the
// binary map file of the map programs, a VTK structured grid and a grid
// file.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/atoms/bin_records.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/exports.hpp"
#include "vdl/export/state.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd::final_output {

namespace {

// The steps 2.0f / 60.0f in Anisotropy_Grid and 1.0f / 60.0f in the binary record stand for the 60
// intervals between these 61 nodes, so a change of this count needs both of them changed with it.
constexpr int32_t Nodes = 61;
constexpr float Inside = 20.0f;

// Maps a node to its place in the flat array with i fastest: (1, 2, 0) gives 1 + 61 * 2 = 123. The
// loops that fill the grid and those that write it both go through here, so they agree on the
// layout whatever order they run in.
std::size_t Node(int32_t i, int32_t j, int32_t m) {
  return static_cast<std::size_t>(i) +
         static_cast<std::size_t>(Nodes) *
             (static_cast<std::size_t>(j) + static_cast<std::size_t>(Nodes) * m);
}

int32_t Nearest(float x) { return static_cast<int32_t>(std::lround(x)); }

}  // namespace

// Samples the cube from -1 to 1 on each axis and compares the distance of each node from the
// centre with the radius that v holds for that direction. The table needs rows 0 to 90 (theta) and
// columns 0 to 360 (phi), in whole degrees.
std::vector<float> Anisotropy_Grid(const Direction_Grid& v) {
  std::vector<float> rho(static_cast<std::size_t>(Nodes) * Nodes * Nodes, 0.0f);
  const float step = 2.0f / 60.0f;
  for (int32_t m = 0; m < Nodes; ++m)
    for (int32_t j = 0; j < Nodes; ++j)
      for (int32_t i = 0; i < Nodes; ++i) {
        const Vec3R x{-1.0f + static_cast<float>(i) * step, -1.0f + static_cast<float>(j) * step,
                      -1.0f + static_cast<float>(m) * step};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        vdl::math3d::Cartesian_To_Spherical_sp(x, r, theta, phi, "D");
        // The table stops at theta 90, so the lower half reads the mirrored polar angle at the
        // same phi: theta 120 takes row 60.
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        // Rounding can reach the last column, as phi 359.6 gives 360, and the clamp keeps both
        // indices inside the table.
        const int32_t t = std::clamp(Nearest(theta), 0, 90), p = std::clamp(Nearest(phi), 0, 360);
        rho[Node(i, j, m)] = r > v[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] ? 0.0f : Inside;
      }
  return rho;
}

bool Write_Anisotropy_Diagram(int32_t k, const Direction_Grid& v, const std::string& stem,
                              std::string_view kind) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
  vdl::atoms::Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(1, atoms);
  if (!atoms.Atoms.empty()) {
    atoms.Atoms[0].Label = "Fedum";
    atoms.Atoms[0].Chem_Symbol = "Fe";
    atoms.Atoms[0].Scatt_Symbol = "Fe";
  }
  const std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";
  const std::vector<float> rho = Anisotropy_Grid(v);

  const std::string name = stem + ".bin";
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  o.access = records::Open_Access::Stream;
  o.form = records::Open_Form::Unformatted;
  constexpr int unit = Mic_Unit;
  // A failed open returns here, before the VTK and grid files are tried.
  if (records::Open(unit, name, o) != 0) {
    console::Print_Message_Con(" => Error opening file: " + name);
    return false;
  }
  records::Byte_Buffer head;
  records::Put_Text(head, title, 80);
  records::Put_Text(head, "04.06", 5);
  int status = records::Write_Bytes(unit, head);
  vdl::cell::Write_Bin_Cell(cell, unit);
  vdl::symmetry::Write_Bin_SpaceGroup(Phase(k).Spg, unit);
  vdl::atoms::Write_Bin_Atom_List(atoms, unit);
  records::Byte_Buffer out;
  for (int t = 0; t < 4; ++t) records::Put_Text(out, "", 150);
  for (int t = 0; t < 10; ++t) records::Put_I32(out, 0);
  for (float x : {2.0f, 2.0f, 0.0f, 0.0f, 0.0f}) records::Put_R32(out, x);
  records::Put_I32(out, 1);
  for (float x : {0.0f, 1.0f, 2.0f}) records::Put_R32(out, x);
  records::Put_I32(out, 0);
  for (int t = 0; t < 3; ++t) records::Put_I32(out, Nodes);
  records::Put_R32(out, 0.0f);
  records::Put_R32(out, Inside);
  for (int t = 0; t < 3; ++t) {
    records::Put_R32(out, 0.0f);
    records::Put_R32(out, 1.0f);
  }
  for (int t = 0; t < 3; ++t) records::Put_R32(out, 1.0f / 60.0f);
  records::Put_R32(out, 5.0f);
  records::Put_R32(out, 0.0f);
  // The values with the last index fastest.
  for (int32_t i = 0; i < Nodes; ++i)
    for (int32_t j = 0; j < Nodes; ++j)
      for (int32_t m = 0; m < Nodes; ++m) records::Put_R32(out, rho[Node(i, j, m)]);
  // The grid block is skipped when the title record failed, but the unit is closed in either case,
  // and a failed close also counts as a failed file.
  if (status == 0) status = records::Write_Bytes(unit, out);
  const bool closed = records::Close(unit) == 0;
  bool ok = status == 0 && closed;
  if (!ok) console::Print_Message_Con(" => Error writing file: " + name);

  const vdl::exports::Grid_Extents ext{Nodes, Nodes, Nodes};
  // The error flag is reset before the two writers and read once after both, so an error left by
  // an earlier export is not reported here. A failed binary file does not stop these two, but the
  // result stays false.
  vdl::exports::Init_Err_Export();
  vdl::exports::Write_Grid_VTK(rho, ext, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, stem);
  vdl::exports::Write_Grid_Bin(rho, ext, cell, Pcr.Pcr_Title, stem, "G");
  if (vdl::exports::Err_Export) {
    console::Print_Message_Con(" => " + vdl::exports::Err_Export_Mess);
    ok = false;
  }
  return ok;
}

}  // namespace qd::final_output
