// The model listing and the atom-overlap check.
#include <algorithm>
#include <cmath>
#include <vector>

#include "laminar/kernel/model.hpp"
#include "laminar/listing/listing.hpp"
#include "platform/records/records.hpp"

namespace laminar::listing {
namespace {

using kernel::calculation;
using kernel::constants;
using kernel::diffraction;
using kernel::layer;
using kernel::setup;
using kernel::stacking;

// Works in both directions: a short text is filled with blanks, and one longer than n is cut to
// its first n characters.
std::string Padded(const std::string& s, std::size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

std::string Pad80(const std::string& s) { return Padded(s, 80); }

// An unknown code gives an empty name, which the listing then pads to a blank field.
std::string Radiation_Name(int32_t code) {
  return code == kernel::X_RAY      ? "X-RAY"
         : code == kernel::NEUTRON  ? "NEUTRON"
         : code == kernel::ELECTRON ? "ELECTRON"
                                    : "";
}

// The UVW variants share the name of their plain shape; the listing tells them apart by the
// parameters printed below the name.
std::string Broadening_Name(int32_t code) {
  switch (code) {
    case kernel::GAUSSIAN:
    case kernel::GAUSSIAN_UVW: return "GAUSSIAN";
    case kernel::LORENTZIAN:
    case kernel::LORENTZIAN_UVW: return "LORENTZIAN";
    case kernel::PSEUDO_VOIGT: return "PSEUDO-VOIGT";
    default: return "NONE";
  }
}

// Brings a fractional coordinate into the range from 0 up to 1, so -0.25 becomes 0.75. A value
// within 1e-5 below 1 is taken as 0, since rounding could otherwise put two equal positions at
// opposite ends of the cell: 0.999995 and 0.0 both give 0.
double Reduced(double x) {
  double r = x - std::floor(x);
  if (1.0 - r < 1.0e-5) r = 0.0;
  return r;
}

}  // namespace

namespace {

// The layers' count and cell, the radiation and the instrumental broadening.
void Dump_Cell_And_Radiation(int u) {
  using records::Write_Formatted;
  Write_Formatted(u, "(1X,A40,I4)", {"Number of layers = ", layer.n_layers});
  Write_Formatted(u, "(1X,A40,I4)", {"Number of unique layers = ", layer.n_unique_layers});
  Write_Formatted(u, "(1X,A40,I4)", {"Number of different atom types = ", layer.n_atom_types});
  // The model holds gamma in radians, so it is turned back into degrees for the listing.
  Write_Formatted(u, "(A,3F12.6,F12.2)",
                  {" cell_a,      cell_b,      cell_c,      cell_gamma ", layer.cell_a, layer.cell_b,
                   layer.cell_c, layer.cell_gamma * constants.rad2deg});
  if (layer.finite_width) {
    // A width of 10000 or more gets no line. The width along b is looked at only once the one
    // along a has been listed.
    if (layer.diameter_a < 10000.0) {
      Write_Formatted(u, "(1X,'layer characteristic ',A,' = ',F9.2,' Angstroms')",
                      {"width along a", layer.diameter_a});
      if (layer.diameter_b < 10000.0)
        Write_Formatted(u, "(1X,'layer characteristic ',A,' = ',F9.2,' Angstroms')",
                        {"width along b", layer.diameter_b});
    }
  } else {
    // This notice goes to the console on unit 6 as well as to the listing.
    Write_Formatted(6, "(A)", {" => Layers are to be treated as having infinite lateral width."});
    Write_Formatted(u, "(1X,A)", {"Layers are to be treated as having infinite lateral width."});
  }
  const auto& d = diffraction;
  Write_Formatted(u, "(1X,2A)", {"radiation type = ", Pad80(Radiation_Name(d.radiation_type))});
  Write_Formatted(u, "(1X,A,3(G12.5))", {"Wavelength lambda = ", d.lambda, d.lambda2, d.ratio});
  // The padding is done on a copy, so that the listing leaves the model's own point group text
  // unchanged.
  std::string pg = d.point_group;
  pg.resize(12, ' ');
  Write_Formatted(u, "(1X,2A)", {"Diffraction point group symmetry specified = ", pg});
  // The tolerance is listed only for the group number -1. It is stored as a fraction and shown in
  // per cent, so 0.01 prints as 1.
  if (d.point_group_no == -1)
    Write_Formatted(u, "(1X,A,G12.5,A)",
                    {"Tolerance on intensities in symmetry evaluation = +/-", 100.0 * d.tolerance, " %"});
  Write_Formatted(u, "(1X,2A)",
                  {"Instrumental broadening to be simulated = ", Pad80(Broadening_Name(d.broadening_type))});
  // Only the plain Gaussian and Lorentzian have a single width. Pseudo-Voigt and the UVW variants
  // list their parameters in the branches below, under a heading whose columns must stay in step
  // with the values.
  if (d.broadening_type == kernel::GAUSSIAN || d.broadening_type == kernel::LORENTZIAN)
    Write_Formatted(u, "(1X,A,3(G12.5))", {"Full width half-maximum = ", d.FWHM});
  if (d.broadening_type == kernel::PSEUDO_VOIGT) {
    Write_Formatted(u, "(1X,A)",
                    {"Pseudo-Voigt parameters:   u,       v,       w,       x,      Dg,          Dl"});
    Write_Formatted(u, "(21X,4(2X,F7.3),2(4X,F9.3))",
                    {d.broad_u, d.broad_v, d.broad_w, d.broad_x, d.broad_Dg, d.broad_Dl});
  } else if (d.broadening_type == kernel::GAUSSIAN_UVW || d.broadening_type == kernel::LORENTZIAN_UVW) {
    Write_Formatted(
        u, "(1X,A)",
        {d.broadening_type == kernel::GAUSSIAN_UVW ? "Gaussian parameters:      u,       v,       w"
                                                   : "Lorentzian parameters:    u,       v,       w"});
    Write_Formatted(u, "(21X,3(2X,F7.3))", {d.broad_u, d.broad_v, d.broad_w});
  }
  if (d.broadening_type != kernel::NONE)
    Write_Formatted(u, "(1X,A)",
                    {d.trim_origin ? "  Intensity near origin will be ignored"
                                   : "  Intensity near origin will be included"});
  Write_Formatted(u, "(1X,A)", {" "});
}

// The layers, the atoms of each fundamental layer and the average composition.
void Dump_Layers(int u) {
  using records::Write_Formatted;
  const auto& d = diffraction;
  for (int32_t i = 0; i < layer.n_layers; ++i) {
    Write_Formatted(u, "(1X,A,I4,A,I4)",
                    {"LAYER ", i + 1, " is equivalent to fundamental LAYER ", layer.layer_equiv[i]});
    Write_Formatted(u, "(1X,A,3(G12.5))", {"   Existence probability = ", layer.existence_prob[i]});
  }
  Write_Formatted(u, "(1X,A)", {" "});
  // Summed over all fundamental layers, for the average composition at the end; the array value
  // below starts again at zero for each layer.
  std::array<double, kernel::Max_Species> total{};
  for (int32_t f = 0; f < layer.n_unique_layers; ++f) {
    Write_Formatted(u, "(1X,A,I4)", {"fundamental LAYER ", f + 1});
    Write_Formatted(u, "(1X,2A)",
                    {"symmetry = ",
                     Pad80(layer.layer_symmetry[f] == kernel::CENTROSYMMETRIC ? "CENTROSYMMETRIC" : "NONE")});
    Write_Formatted(u, "(1X,A)", {"LAYER composition is:"});
    std::array<double, kernel::Max_Species> value{};
    int32_t tmax = 0;
    // A centrosymmetric layer stores one atom of each inversion pair, so each occupancy counts
    // twice: a stored atom with occupancy 0.5 adds 1.0 to the composition.
    const double mult = layer.layer_symmetry[f] == kernel::CENTROSYMMETRIC ? 2.0 : 1.0;
    for (int32_t j = 0; j < layer.layer_n_atoms[f]; ++j) {
      // Species numbers start at 1. An atom whose number lies outside 1 to Max_Species is left out
      // of the composition, as it would index outside the arrays.
      const int32_t t = layer.atom_type[f][j];
      if (t < 1 || t > kernel::Max_Species) continue;
      value[t - 1] += layer.Occ[f][j] * mult;
      tmax = std::max(tmax, t);
    }
    for (int32_t t = 0; t < kernel::Max_Species; ++t) total[t] += value[t] * layer.existence_prob[f];
    // Runs up to the highest species number found in this layer, so a layer that holds only
    // species 3 also lists species 1 and 2 with 0.00.
    for (int32_t t = 0; t < tmax; ++t)
      Write_Formatted(u, "(23X,2A,F7.2)", {layer.atom_type_name[t], ":", value[t]});
    Write_Formatted(u, "(1X,A)", {" "});
    for (int32_t j = 0; j < layer.layer_n_atoms[f]; ++j) {
      Write_Formatted(u, "(1X,A)", {" "});
      Write_Formatted(
          u, "(1X,A,I3,A,I2,3A)",
          {"ATOM number", layer.atom_number[f][j], " in layer", f + 1, " is '", layer.atom_name[f][j], "'"});
      Write_Formatted(u, "(4X,'x_rel',8X,'y_rel',8X,'z_rel',10X,'DW',10X,'Occ')", {});
      const auto& p = layer.atom_pos[f][j];
      Write_Formatted(u, "(1X,5G13.5)", {p[0], p[1], p[2], layer.Biso[f][j], layer.Occ[f][j]});
      const int32_t t = layer.atom_type[f][j] - 1;
      // An atom without a valid species still has its position listed above; only its scattering
      // data is skipped.
      if (t < 0 || t >= kernel::Max_Species) continue;
      const auto& c = layer.xray_coeffs[t];
      // The three branches share one layout of five values and then four, and output stops when
      // the items run out. X-rays fill nine fields, neutrons need just one, and electrons add the
      // atomic number in the final I4.
      if (d.radiation_type == kernel::X_RAY)
        Write_Formatted(
            u, "(1X,A,/,5G13.5,/,4G13.5,I4)",
            {"X-ray scattering factor data Ai, Bi", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
      else if (d.radiation_type == kernel::NEUTRON)
        Write_Formatted(u, "(1X,A,/,5G13.5,/,4G13.5,I4)",
                        {"Neutron scattering factor data", layer.neutron_length[t]});
      else if (d.radiation_type == kernel::ELECTRON)
        Write_Formatted(u, "(1X,A,/,5G13.5,/,4G13.5,I4)",
                        {"Electron scattering factor data Ai, Bi and Z", c[0], c[1], c[2], c[3], c[4], c[5],
                         c[6], c[7], c[8], layer.atom_Z[t]});
      else
        Write_Formatted(6, "(1X,A)", {"ERROR: Illegal radiation type in DUMP"});
    }
    Write_Formatted(u, "(1X,A)", {" "});
  }
  // With an explicit sequence no average composition is listed.
  if (!stacking.explicit_seq) {
    Write_Formatted(u, "(1X,A)", {" "});
    Write_Formatted(u, "(1X,A)", {"Average crystal composition is:"});
    // The totals are divided by their sum to give fractions that add up to 1: totals of 2 and 4
    // print as 0.3333 and 0.6667. A sum of zero prints zeros instead of dividing by it.
    double sum = 0.0;
    for (double t : total) sum += t;
    for (int32_t t = 0; t < layer.n_atom_types; ++t)
      Write_Formatted(u, "(23X,2A,F7.4)", {layer.atom_type_name[t], ":", sum > 0.0 ? total[t] / sum : 0.0});
    Write_Formatted(u, "(1X,A)", {" "});
  }
}

// The stacking and the transitions between layers.
void Dump_Stacking(int u) {
  using records::Write_Formatted;
  Write_Formatted(u, "(1X,A)", {" "});
  Write_Formatted(u, "(1X,A)", {"STACKING"});
  // The layer count is stored as a real number and rounded to the nearest integer, as GETLAY does,
  // so 7.5 is listed as 8 layers.
  const auto count = static_cast<int32_t>(std::lround(stacking.l_cnt));
  // The recursive treatment is tested first and wins if both flags are set. With neither flag set,
  // the section goes straight from its heading to the transitions.
  if (stacking.recursive) {
    Write_Formatted(u, "(1X,'Stacking is to be treated ',A,' by LAMINAR.')", {"RECURSIVELY"});
    if (stacking.infinite_stack)
      Write_Formatted(u, "(1X,'Number of layers along the fault direction is ',A)", {"INFINITE"});
    else
      Write_Formatted(u, "(1X,'There are ',I5,' layers along the fault direction')", {count});
  } else if (stacking.explicit_seq) {
    Write_Formatted(u, "(1X,A)",
                    {stacking.random_seq       ? "Sequencing is defined RANDOMLY by LAMINAR."
                     : stacking.semirandom_seq ? "Sequencing is defined SEMIRANDOMLY by LAMINAR."
                                               : "Sequencing is defined EXPLICITLY by the user."});
    Write_Formatted(u, "(1X,A,I4,A)", {"Sequence for ", count, " layers is:"});
    // With no layers the loop below writes nothing, so an empty record keeps the line under the
    // heading.
    if (count <= 0) Write_Formatted(u, "(1X,30I3)", {});
    // Rows hold 25 layers, though the format has room for 30. A count of 60 gives rows of 25, 25
    // and 10. Both this loop and the inner one stop at Max_Sequence, so a larger count cannot read
    // past the stored sequence.
    for (int32_t start = 0; start < count && start < kernel::Max_Sequence; start += 25) {
      std::vector<records::Item> items;
      for (int32_t p = start; p < std::min({start + 25, count, int32_t{kernel::Max_Sequence}}); ++p)
        items.emplace_back(stacking.layer_sequence[p]);
      Write_Formatted(u, "(1X,30I3)", items);
    }
  }
  for (const char* line : {" ", " ", "TRANSITIONS", "Layer stacking probabilities and stacking vectors.",
                           "  i  j |   alpha_ij      Rx_ij        Ry_ij        Rz_ij",
                           "  -----|-------------------------------------------------"})
    Write_Formatted(u, "(1X,A)", {line});
  // Row i is the lower layer and column j the one placed on it, the same sense in which GETLAY
  // reads alpha. A line with only the bar sets off the block of each i.
  for (int32_t i = 0; i < layer.n_layers; ++i) {
    Write_Formatted(u, "(1X,A)", {"       |"});
    for (int32_t j = 0; j < layer.n_layers; ++j) {
      const auto& R = stacking.R_ij[i][j];
      Write_Formatted(u, "(1X,2I3,' |',4(1X,G12.5))", {i + 1, j + 1, stacking.alpha[i][j], R[0], R[1], R[2]});
    }
  }
  for (const char* line : {" ", "Anisotropic Layer stacking 'UNCERTAINTY' FACTORS.",
                           "  i  j |     C11      C22      C33      C12      C13      C23",
                           "  -----|-------------------------------------------------------"})
    Write_Formatted(u, "(1X,A)", {line});
  for (int32_t i = 0; i < layer.n_layers; ++i) {
    Write_Formatted(u, "(1X,A)", {"       |"});
    // The values must follow the order of the heading, the three diagonal terms first and then
    // C12, C13 and C23.
    for (int32_t j = 0; j < layer.n_layers; ++j)
      Write_Formatted(u, "(1X,2I3,' |',6(1X,F8.3))",
                      {i + 1, j + 1, stacking.C11[i][j], stacking.C22[i][j], stacking.C33[i][j],
                       stacking.C12[i][j], stacking.C13[i][j], stacking.C23[i][j]});
  }
}

// The calculation and, for a refinement, the observed pattern.
void Dump_Calculation(int u) {
  using records::Write_Formatted;
  Write_Formatted(u, "(1X,A)", {" "});
  Write_Formatted(u, "(1X,A)", {" "});
  Write_Formatted(u, "(A)", {" CALCULATION  "});
  const auto& c = calculation;
  const auto& f = c.fit;
  // Mode 3 lists the local optimizer's settings, mode 4 those of LMA, and mode 0 a simulation. Any
  // other mode is reported on the console only, and the listing goes on with an empty section.
  if (c.calc_mode == 3) {
    Write_Formatted(u, "(2A)", {" LOCAL_OPTIMIZER   ", Padded(f.optimizer_name, 20)});
    Write_Formatted(u, "(A,I4)", {" MXFUN  ", f.MXFUN});
    Write_Formatted(u, "(A,F10.4)", {" EPS  ", f.EPS});
    Write_Formatted(u, "(A,I2)", {" IOUT  ", f.IOUT});
    Write_Formatted(u, "(A,F10.7)", {" ACC  ", f.ACC});
  } else if (c.calc_mode == 4) {
    Write_Formatted(u, "(A)", {" LMA"});
    Write_Formatted(u, "(A,I4)", {" CORRMAX    ", f.corrmax});
    Write_Formatted(u, "(A,I4)", {" MAXFUN     ", f.maxfun});
    Write_Formatted(u, "(A,F10.4)", {" TOL     ", f.tol});
    Write_Formatted(u, "(A,I2)", {" Nprint     ", f.nprint});
  } else if (c.calc_mode == 0) {
    Write_Formatted(u, "(A)", {" SIMULATION"});
    // Type 3 is the powder pattern; every other simulation type is listed as a selected area
    // pattern.
    if (c.simulation_type == 3) {
      Write_Formatted(
          u, "(A)",
          {" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level"});
      Write_Formatted(u, "(A,3F10.4,A,G14.5,A,F10.4)",
                      {"POWDER", c.th2_min, c.th2_max, c.d_theta, "    ScaleF ", c.Scale_Factor,
                       "   Bckg_Level ", c.Bckg_Level});
    } else {
      Write_Formatted(u, "(A)",
                      {" !Selected Area Diffraction Pattern:: i_plane, l_upper, loglin, brightness"});
      Write_Formatted(u, "(A,I7,F11.4,I7,F10.4)", {"SADP", c.i_plane, c.l_upper, c.loglin, c.brightness});
    }
  } else {
    records::Write_List(6, {"ERROR writing *.dmp file: Problem with calculation section"});
  }
  Write_Formatted(u, "(1X,A)", {" "});
  Write_Formatted(u, "(1X,A)", {" "});
  // Only the two refinement modes, 3 and 4, go on to list an observed pattern.
  if (c.calc_mode != 3 && c.calc_mode != 4) return;
  Write_Formatted(u, "(A)", {"  "});
  Write_Formatted(u, "(A)", {" EXPERIMENTAL"});
  Write_Formatted(u, "(2A)", {" FILE  ", Padded(f.obs_file, 20)});
  // The low and high limits are parallel vectors, so excl_high must have at least as many entries
  // as excl_low. Without excluded regions the keyword is left out altogether.
  if (!f.excl_low.empty()) {
    Write_Formatted(u, "(A,I2)", {" EXCLUDED_REGIONS  ", static_cast<int32_t>(f.excl_low.size())});
    for (std::size_t r = 0; r < f.excl_low.size(); ++r)
      Write_Formatted(u, "(2F10.4)", {f.excl_low[r], f.excl_high[r]});
  }
  Write_Formatted(u, "(2A)", {" FFORMAT  ", Padded(f.file_format, 20)});
}

}  // namespace

// Writes a framed heading and the title, then the four sections in a fixed order. The sections
// read the shared model directly and change nothing in it, so the model must be complete before
// the call.
void DUMP(const std::string& input_name, int u) {
  using records::Write_Formatted;
  const std::string hyphens = " " + std::string(69, '-');
  Write_Formatted(u, "(/,A)", {hyphens});
  Write_Formatted(u, "(A)", {" Writing input data parameter read in file " + input_name});
  Write_Formatted(u, "(A,/)", {hyphens});
  Write_Formatted(u, "(A)", {"TITLE:"});
  Write_Formatted(u, "(A)", {layer.title});
  Dump_Cell_And_Radiation(u);
  Dump_Layers(u);
  Dump_Stacking(u);
  Dump_Calculation(u);
}

// Works in two passes: first pairs of atoms within each fundamental layer, then pairs of stacked
// layers through their height limits. It changes nothing and returns no result; its findings
// appear only as console warnings.
void Check_Layer_Atom_Overlap() {
  using records::Write_Formatted;
  Write_Formatted(6, "(A)", {" => Checking for conflicts in atomic positions . . ."});
  // One position to compare. The field atom is the index in the layer, shared by an atom and its
  // inverted image, so that occupancy, name and number can be looked up for either.
  struct Entry {
    double x, y, z;
    int32_t atom;
    bool inverted;
  };
  int32_t errors = 0;
  bool reported = false;
  for (int32_t m = 0; m < layer.n_unique_layers; ++m) {
    std::vector<Entry> list;
    const int32_t n = layer.layer_n_atoms[m];
    for (int32_t a = 0; a < n; ++a) {
      const auto& p = layer.atom_pos[m][a];
      // Only x and y are folded into the cell, because a layer repeats in its plane but not along
      // z.
      list.push_back({Reduced(p[0]), Reduced(p[1]), p[2], a, false});
    }
    // The inverted images take part too, so an atom on an inversion centre meets its own image.
    // With occupancy 1 the pair adds up to 2 and is reported; with 0.5 it adds up to 1 and passes.
    if (layer.layer_symmetry[m] == kernel::CENTROSYMMETRIC)
      for (int32_t a = 0; a < n; ++a) {
        const auto& p = layer.atom_pos[m][a];
        list.push_back({Reduced(-p[0]), Reduced(-p[1]), -p[2], a, true});
      }
    for (std::size_t p = 0; p < list.size(); ++p)
      for (std::size_t q = p + 1; q < list.size(); ++q) {
        const Entry &P = list[p], &Q = list[q];
        // Fractional differences are scaled by the cell lengths and tested axis by axis. A pair
        // counts as close only if all three are within 0.1; with cell_a = 3 that is about 0.033 in
        // x.
        if (std::fabs(P.x - Q.x) * layer.cell_a > 0.1 || std::fabs(P.y - Q.y) * layer.cell_b > 0.1 ||
            std::fabs(P.z - Q.z) * layer.cell_c > 0.1)
          continue;
        const double o = layer.Occ[m][P.atom] + layer.Occ[m][Q.atom];
        // Atoms may share a site as long as it is not overfilled: 0.5 + 0.5 passes, 0.6 + 0.5 =
        // 1.1 is reported. The margin of 0.0001 absorbs rounding in the occupancies.
        if (o - 1.0 <= 0.0001) continue;
        Write_Formatted(
            6, "(1X,A,A,A,A,I3,A,A,A,A,I3,A)",
            {"WARNING: ", "Atom ", layer.atom_name[m][Q.atom], " (number ", layer.atom_number[m][Q.atom], ")",
             " and atom ", layer.atom_name[m][P.atom], " (number ", layer.atom_number[m][P.atom], ")"});
        Write_Formatted(6, "(10X,A,1X,I2)",
                        {Q.inverted ? "(inverted) are too close in layer" : "are too close in layer", m + 1});
        Write_Formatted(6, "(1X,A,G12.5)", {"Their combined occupancy is ", o});
        reported = true;
        // The 101st report ends the whole check, so the layers after it and the stacking pass
        // below are not examined.
        if (++errors > 100) {
          Write_Formatted(6, "(A,I5)", {" => WARNING: Number of errors exceeds ", 100});
          return;
        }
      }
  }
  for (int32_t i = 0; i < layer.n_layers; ++i)
    for (int32_t j = 0; j < layer.n_layers; ++j) {
      // Only different layers whose pair is marked as existing are compared; a layer stacked on
      // itself is passed over.
      if (i == j || !setup.pair_exists[i][j]) continue;
      const double rz = stacking.R_ij[i][j][2];
      const int32_t ui = layer.layer_equiv[i] - 1, uj = layer.layer_equiv[j] - 1;
      // The bracket is the gap between the top of layer i and the bottom of layer j, shifted by
      // the stacking vector. With rz = 0.5, a top at 0.4, a bottom at -0.12 and cell_c = 10 it is
      // -0.2, which is reported; overlaps smaller than 0.1 are tolerated.
      if ((rz - layer.layer_z_high[ui] + layer.layer_z_low[uj]) * layer.cell_c <= -0.1) {
        Write_Formatted(6, "(1X,A,A,I3,A,I3)",
                        {"WARNING: ", "Atoms from layer", j + 1, " extend into layer", i + 1});
        reported = true;
      }
    }
  // The flag covers both passes, so this line appears only when neither the atoms nor the layers
  // gave a warning.
  if (!reported) Write_Formatted(6, "(A)", {" => No overlap of atoms has been detected"});
}

}  // namespace laminar::listing
