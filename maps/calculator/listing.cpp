// The body of the calculator's listing: files, cell, group, the synthesis
// and its statistics, atoms, peaks, the atoms of the cell, the reflections
// read and the distances between atoms and peaks.
#include <algorithm>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/cell_atoms.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/patterns/dist_angle_listing.hpp"
#include "vdl/symmetry/listings.hpp"

namespace maps::calculator {

using namespace detail;

namespace {

// Builds the title that Section prints in its banners, leaving Run.Control.Title as it is. Up to
// 72 characters pass whole; from 73 on, the first 72 are kept and three dots follow, so a
// 73-character title and a 200-character one both end up 75 long.
void Set_Short_Title() {
  const std::string t = vdl::Trimmed(Run.Control.Title, vdl::Trim::Trailing);
  const std::size_t n = std::min<std::size_t>(t.size(), 75);
  std::string s = vdl::Padded(t.substr(0, n), 80);
  if (n >= 73) s = s.substr(0, 72) + "...     ";
  Run.Short_Title = vdl::Trimmed(s, vdl::Trim::Trailing);
}

// The banner that opens a section. It reads Run.Short_Title, so Set_Short_Title has to run before
// the first call, or the banner shows whatever title was stored earlier.
void Section(std::optional<int> unit, std::string_view title) {
  Put_Line(unit, " !----");
  Put_Line(unit, " !----  DENSYN  PROGRAM " + Run.Version_Text);
  Put_Line(unit, " !----     " + std::string(title));
  Put_Line(unit, " !----  " + vdl::Trimmed(Run.Short_Title, vdl::Trim::Both));
  Put_Line(unit, " !----");
  Put_Line(unit, " ");
}

void Files_Section(std::optional<int> unit) {
  const map_files::Fourier_Control& c = Run.Control;
  Section(unit, "Files Information");
  // Without always, a file gets its line only when its name is not empty and the file exists at
  // this moment; with always, the disk is not consulted and even an empty name is printed.
  auto file = [&](std::string_view label, const std::string& name, bool always) {
    if (always || (!name.empty() && records::File_Exists(name)))
      Put(unit, "(t8,a,a)", {label, vdl::Trimmed(name, vdl::Trim::Both)});
  };
  file("  Input Data:  ", c.Input_File, false);
  file(" Output Data:  ", c.Output_File, Run.Listing_Open);  // written through a temporary until closed
  file(" HKL- F Data:  ", c.Refl_File, false);
  file("   Atom Data:  ", c.Atom_File, false);
  // The binary and peaks files are listed on the strength of their option alone, whether or not
  // they exist yet.
  if (c.Write_Binary == 1) file(" Binary Data:  ", c.Bin_File, true);
  if (c.Scan_Peaks == 1) file("  Peaks Data:  ", c.Peaks_File, true);
  Put_Line(unit, " ");
}

void FFT_Section(std::optional<int> unit) {
  const map_files::Fourier_Control& c = Run.Control;
  Section(unit, "FFT Information");
  Put(unit, "(t8,a,a)", {"Type: ", std::string(Fourier_Type_Name(c.Fourier_Type))});
  Put_Line(unit, " ");
  const auto& g = Run.Grid.Grid_Dims;
  // The step is the fraction 1/n, not a length, as the cell does not enter: n = 64 gives 0.015625,
  // shown as 0.016 by f6.3. A zero dimension gives 0 instead of a division by zero.
  auto step = [](int32_t n) { return n != 0 ? 1.0f / static_cast<float>(n) : 0.0f; };
  Put(unit, "(t8,a,i4,t40,a,f6.3)", {"Grid Dimensions:    Nx = ", g[0], "Dx = ", step(g[0])});
  Put(unit, "(t28,a,i4,t40,a,f6.3)", {"Ny = ", g[1], "Dy = ", step(g[1])});
  Put(unit, "(t28,a,i4,t40,a,f6.3)", {"Nz = ", g[2], "Dz = ", step(g[2])});
  Put_Line(unit, " ");
  Put(unit, "(t8,a,i8)", {"Reflections used: ", Run.N_Used});
  Put_Line(unit, " ");
  static constexpr std::array<std::string_view, 3> Axes = {"H", "K", "L"};
  for (std::size_t i = 0; i < 3; ++i)
    Put(unit, "(t28,a,i4,5x,a,i4,5x)",
        {std::string(Axes[i]) + " max = ", Run.Hkl_Max[i], std::string(Axes[i]) + " min = ", Run.Hkl_Min[i]});
  Put_Line(unit, " ");
  Put(unit, "(t8,a,f10.3,t38,a,f10.3)", {"F000 = ", c.F000, "Scale = ", c.Scale});
  Put_Line(unit, " ");
  const map_files::Map_Grid& m = Run.Grid;
  Put(unit, "(t8,a,f12.3,t38,a,f12.3)", {"Density Max: ", m.Rho_Max, "Density Min: ", m.Rho_Min});
  Put(unit, "(t8,a,f12.3,t38,a,f12.3)", {"Average Den: ", m.Rho_Mean, "  Sigma Den: ", m.Rho_Sigma});
  Put_Line(unit, " ");
}

void Peaks_Section(std::optional<int> unit) {
  Section(unit, "Scan Peaks Information");
  Write_Peak_Table(unit, " ");
  Put_Line(unit, " ");
}

void Reflections_Section(std::optional<int> unit) {
  const map_files::Fourier_Control& c = Run.Control;
  Section(unit, "Structure factors list in the reflections file");
  Put_Line(unit, "");
  Put_Line(unit,
           "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + vdl::Trimmed(c.Refl_File, vdl::Trim::Both));
  Put_Line(unit, "  ===================================================================== ");
  Put_Line(unit, "");
  Put_Line(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
  // The widths follow the heading above: 5x and 3i4 end the indices at columns 9, 13 and 17, right
  // under H, K and L. Change both together. With no reflections the heading stands alone.
  for (const Fourier_Reflection& r : Run.Reflections)
    Put(unit, "(5x,3i4,3x,2f14.5,f14.3,f16.5)", {r.H[0], r.H[1], r.H[2], r.Fo, r.Fc, r.Phase, r.S});
  for (int k = 0; k < 3; ++k) Put_Line(unit, "");
}

// Merges atoms and peaks into one local list, prints it, then hands that same list to the distance
// calculation. It is called even when there are no atoms or no peaks.
void Distances_Section(std::optional<int> unit) {
  const map_files::Fourier_Control& c = Run.Control;
  Section(unit, "List of Distance/Angles (Atoms - Peaks)");
  vdl::atoms::Atom_List list;
  vdl::atoms::Set_Peak_Atom_List(c.Cell, c.Atoms, Run.N_Found, Peak_Positions_And_Heights(), c.SpG, list);
  Put_Line(unit, " ");
  Put_Line(unit, "   In the following list <Chem> corresponds to the number of the peak that ");
  Put_Line(unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
  vdl::atoms::Write_Atom_List(list, 0, Output_Unit(unit));
  Put_Line(unit, " ");
  // The geometry module reports failure through shared state, not a return value, so this reset
  // belongs before the calculation and the test of Err_Geometry after it.
  vdl::geometry::Init_Err_Geometry();
  vdl::patterns::Calc_Dist_Angle_Listing(c.Dist_Max, c.Angle_Dist_Max, c.Cell, c.SpG, list,
                                         Output_Unit(unit));
  // A failure here only adds its message and a warning to the output; the listing is not aborted
  // and the caller is not told.
  if (vdl::geometry::Err_Geometry) {
    Put_Line(unit, "");
    Put_Line(unit, vdl::geometry::Err_Geometry_Mess);
    Put_Line(unit, " WARNING: Further distance calculations suppressed! ");
  }
  Put_Line(unit, " ");
}

}  // namespace

// Writes the sections in a fixed order, the later ones depending on data and options. The helpers
// here take the optional unit, while the vdl writers need a plain number, hence u beside unit.
void Write_Listing(std::optional<int> unit) {
  const map_files::Fourier_Control& c = Run.Control;
  const int u = Output_Unit(unit);
  Set_Short_Title();
  Files_Section(unit);
  Section(unit, "Cell parameters Information");
  vdl::cell::Write_Crystal_Cell(c.Cell, u);
  Put_Line(unit, " ");
  Section(unit, "Space Group Information");
  vdl::symmetry::Write_SpaceGroup(c.SpG, u);
  Put_Line(unit, " ");
  FFT_Section(unit);
  const bool atoms = c.Atoms.N_Atoms >= 1;
  if (atoms) {
    Section(unit, "Atoms Information");
    vdl::atoms::Write_Atom_List(c.Atoms, 0, u);
    Put_Line(unit, " ");
  }
  if (Run.N_Found >= 1) Peaks_Section(unit);
  // List_Mode is a set of bits: 1 asks for the atoms of the cell, 2 for the distances, 3 for both.
  // Only the first also needs atoms, so 3 with an empty atom list still writes the distances.
  if ((c.List_Mode & 1) != 0 && atoms) {
    Section(unit, "Atoms List in the Unit Cell");
    vdl::atoms::Atom_List cell_list;
    // The result goes into a separate list because c.Atoms is read again by Distances_Section.
    vdl::atoms::Set_Atoms_In_Cell(c.SpG, c.Atoms, cell_list, true);
    vdl::atoms::Write_Atom_List(cell_list, 0, u);
    Put_Line(unit, " ");
  }
  if (c.SF_List_Option) Reflections_Section(unit);
  if ((c.List_Mode & 2) != 0) Distances_Section(unit);
}

}  // namespace maps::calculator
