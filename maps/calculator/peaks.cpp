// The peak search and the peaks file, and the binary map of a run.
#include <algorithm>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/cell_atoms.hpp"
#include "vdl/common/text.hpp"
#include "vdl/density_maps/peaks.hpp"
#include "vdl/density_maps/state.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace maps::calculator {

using namespace detail;

// The peaks and their count are cleared before the first check, so a step that fails before or in
// the search leaves none from an earlier one for List_Peaks or Write_Binary_Map to pick up.
void Write_Peaks_File() {
  Run.Read_Error = false;
  Run.Peaks.clear();
  Run.N_Found = 0;
  map_files::Fourier_Control& c = Run.Control;
  if (c.N_Peaks <= 0) return Fail_Step("Number of peaks to found is zero");
  // No more peaks than the map has points.
  const int64_t points = map_files::Grid_Points({Run.Rho.N1, Run.Rho.N2, Run.Rho.N3});
  // The minimum is taken in 64 bits, as the point count is; the result fits in 32 because N_Peaks
  // does. Asking for 50 peaks on a map of 20 points searches for 20, and an empty map gives 0,
  // which skips the search without failing.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(c.N_Peaks, points));
  std::vector<vdl::density_maps::Density_Peak> found(static_cast<std::size_t>(std::max(n, 0)));
  if (n > 0) {
    vdl::density_maps::Init_Err_Maps();
    vdl::density_maps::Search_Density_Peaks(Run.Rho, c.SpG, c.Cell, n, found);
    if (vdl::density_maps::Err_Maps) return Fail_Step(vdl::density_maps::Err_Maps_Mess);
  }
  Run.N_Found = std::max(n, 0);
  // The number asked for is overwritten, so a later call starts from this count, and a 0 stored
  // here stops it at the first check.
  c.N_Peaks = Run.N_Found;
  for (int32_t k = 0; k < Run.N_Found; ++k) {
    const auto& f = found[static_cast<std::size_t>(k)];
    const float occ = vdl::symmetry::Get_Site_Occupancy({f[0], f[1], f[2]}, c.SpG);
    // The occupancy goes in at index 3, which moves the height from f[3] to p[4].
    Run.Peaks.push_back({f[0], f[1], f[2], occ, f[3]});
  }
  if (c.Scan_Peaks != 1) return;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Peaks_Unit, c.Peaks_File, o) != records::Ok)
    return Fail_Step("Opening the Peaks Information File: " + vdl::Trimmed(c.Peaks_File, vdl::Trim::Both),
                     true);
  List_Peaks(Peaks_Unit);
  records::Close(Peaks_Unit);
}

void List_Peaks(std::optional<int> unit) { Write_Peak_Table(unit, ""); }

namespace detail {

// The heading takes its count from N_Found and the rows come from Peaks; Write_Peaks_File keeps
// the two equal.
void Write_Peak_Table(std::optional<int> unit, std::string_view blank) {
  Put(unit, "(t8,a,i5)", {"Number of Peaks = ", Run.N_Found});
  Put_Line(unit, blank);
  Put(unit, "(t8,a,t16,a,t26,a,t36,a,t45,a,t54,a)", {"Peak", "x/a", "y/b", "z/c", "Occ", "Density"});
  Put_Line(unit, blank);
  for (std::size_t k = 0; k < Run.Peaks.size(); ++k) {
    const Peak& p = Run.Peaks[k];
    Put(unit, "(a11,5f10.4)", {"Pk_" + std::to_string(k + 1), p[0], p[1], p[2], p[3], p[4]});
  }
}

// Four values a peak, the occupancy left out: two peaks give eight floats.
std::vector<float> Peak_Positions_And_Heights() {
  std::vector<float> v;
  for (const Peak& p : Run.Peaks) v.insert(v.end(), {p[0], p[1], p[2], p[4]});
  return v;
}

}  // namespace detail

void Write_Binary_Map() {
  Run.Read_Error = false;
  const map_files::Fourier_Control& c = Run.Control;
  vdl::atoms::Atom_List peaks;
  const bool with_peaks = Run.N_Found >= 1;
  if (with_peaks)
    vdl::atoms::Set_Peak_Atom_List(c.Cell, c.Atoms, Run.N_Found, Peak_Positions_And_Heights(), c.SpG, peaks);
  std::string message;
  if (!map_files::Write_Binary_Map(c, Run.Grid, Run.Rho.Values, with_peaks ? &peaks : nullptr, c.Bin_File,
                                   Binary_Unit, message))
    Fail_Step(message);
}

}  // namespace maps::calculator
