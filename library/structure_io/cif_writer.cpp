// The CIF writers.
#include "vdl/structure_io/cif_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/structure_io/cif_template.hpp"
#include "vdl/structure_io/writer_files.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::structure_io {

namespace {

using detail::Cif_Lines;

// Links the two displacement scales through B = 8 pi^2 U, so dividing by it turns a B into a U: a
// Biso of 0.5 is written as a Uiso of about 0.00633.
constexpr double Eight_Pi2 = 78.95683520871486;

using detail::Padded_To;

// The value(sigma) text, long enough that no digit or closing parenthesis
// is ever lost.
std::string Value_Text(float value, float sigma) {
  // Only trailing blanks are cut here. A caller that needs the text to start at a fixed column has
  // to drop leading blanks itself, as Structure_Cell does.
  return vdl::Trimmed(strings::Format_Value_Sigma(value, sigma, 64), vdl::Trim::Trailing);
}

// v rounded to digits significant digits, in double.
float Significant(float v, int digits) {
  // Zero has no finite logarithm, and an infinite or NaN value has no usable power of ten, so
  // these go back unchanged before the exponent is cast to int.
  if (v == 0.0f || !std::isfinite(v)) return v;
  // The scale moves the wanted digits in front of the decimal point. For 0.0123456789 and 6 digits
  // the floor of the logarithm is -2, the scale 10^7, and 123456.789 rounds to 123457, giving
  // 0.0123457.
  const double scale = std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  return static_cast<float>(std::nearbyint(static_cast<double>(v) * scale) / scale);
}

// The displacement parameters of one atom as the writer gives them.
struct Atom_Adp {
  // Unknown stays in place when Thermal_Kind is neither "isotr" nor "aniso"; Structure_Atoms then
  // writes "?" for the U value and "." for the type.
  enum Kind { Isotropic, Anisotropic, Unknown } kind = Unknown;
  float u_iso = 0.0f, u_iso_sigma = 0.0f;  // Uiso, or Ueq for Anisotropic
  // Filled for Anisotropic alone, in the order 11, 22, 33, 12, 13, 23 in which the aniso loop
  // names its columns.
  cell::Tensor6 u{}, u_sigma{};
};

// Brings the stored forms (Biso, beta, u_ij, b_ij) to U, so that Structure_Atoms needs to know one
// scale only. The sigmas go through the same conversion as their values.
Atom_Adp Adp_Of(const atoms::Atom& a, const cell::Cell_Type& cell) {
  Atom_Adp r;
  const auto isotropic = [&] {
    r.kind = Atom_Adp::Isotropic;
    r.u_iso = static_cast<float>(static_cast<double>(a.Biso) / Eight_Pi2);
    r.u_iso_sigma = static_cast<float>(static_cast<double>(a.Biso_Sigma) / Eight_Pi2);
  };
  if (a.Thermal_Kind == "isotr") {
    isotropic();
  } else if (a.Thermal_Kind == "aniso") {
    if (a.ADP_Kind == "beta") {
      r.u = cell::Convert_Betas_U(a.U, cell);
      r.u_sigma = cell::Convert_Betas_U(a.U_Sigma, cell);
      // A sigma read as U and kept as a beta comes back with the noise of
      // two conversions in reals (0.0002 as 0.000199999), which would
      // change its digits: six significant ones are kept.
      for (float& v : r.u_sigma) v = Significant(v, 6);
    } else if (a.ADP_Kind == "u_ij") {
      r.u = a.U;
      r.u_sigma = a.U_Sigma;
    } else if (a.ADP_Kind == "b_ij") {
      // Each B_ij differs from its U_ij by the same factor as Biso from Uiso, so the cell is not
      // needed here, unlike for the betas.
      for (std::size_t k = 0; k < 6; ++k) {
        r.u[k] = static_cast<float>(static_cast<double>(a.U[k]) / Eight_Pi2);
        r.u_sigma[k] = static_cast<float>(static_cast<double>(a.U_Sigma[k]) / Eight_Pi2);
      }
    } else {
      // No tensor of a known form: the atom is written with its Biso.
      isotropic();
      // Leaves before the lines below, which would mark the atom Anisotropic and replace its Uiso
      // by one computed from an all-zero tensor.
      return r;
    }
    r.kind = Atom_Adp::Anisotropic;
    // Must follow the conversion above, because the equivalent value is taken from r.u, already on
    // the U scale, and not from the stored tensor.
    r.u_iso = cell::Get_U_Equiv(cell, r.u);
    // The mean size of the three diagonal sigmas: 0.002, 0.003 and 0.004 give 0.003. The
    // off-diagonal sigmas do not enter.
    r.u_iso_sigma = (std::fabs(r.u_sigma[0]) + std::fabs(r.u_sigma[1]) + std::fabs(r.u_sigma[2])) / 3.0f;
  }
  return r;
}

// The site occupancy (a full site is 1) of a stored occupancy (a full site is
// multiplicity / general multiplicity), with its standard deviation. An atom
// without its multiplicity gets it from the group; when neither is known the
// stored value is written as it is.
void Site_Occupancy(const atoms::Atom& a, const symmetry::Space_Group& group, float& occ, float& sigma) {
  // Set first, so that the early return below leaves the stored occupancy and the size of its
  // sigma as the result.
  occ = a.Occ;
  sigma = std::fabs(a.Occ_Sigma);
  int32_t mult = a.Multiplicity;
  // The site multiplicity can be worked out from the coordinates only if the group has operators
  // to apply to them; a positive stored multiplicity is taken as it is.
  if (mult <= 0 && group.General_Multiplicity > 0 && !group.Operators.empty())
    mult = symmetry::Get_Site_Multiplicity(a.Coords, group);
  if (mult <= 0 || group.General_Multiplicity <= 0) return;
  // The share of the general position that a full site holds. With multiplicity 4 in a group of 8,
  // f is 0.5, so a stored 0.5 becomes 1 and a stored 0.25 becomes 0.5. The return above keeps f
  // from being zero.
  const float f = static_cast<float>(mult) / static_cast<float>(group.General_Multiplicity);
  occ /= f;
  sigma /= f;
}

// Trims the end of the row before adding one blank, so padding after a label does not widen the
// gap. Leading blanks of text itself are kept.
void Append(std::string& row, const std::string& text) {
  row = vdl::Trimmed(row, vdl::Trim::Trailing) + " " + text;
}

// A group read from its operators goes by the symbol of the table's
// setting of them.
void Structure_Symmetry(Cif_Lines& out, const symmetry::Space_Group& read) {
  // Symbols and operators below all come from this one group and not from read, so that the names
  // and the operator list describe the same setting.
  const symmetry::Space_Group group = symmetry::Named_Group(read);
  out.emplace_back("_symmetry_cell_setting               ?");
  out.push_back("_symmetry_space_group_name_H-M       '" +
                vdl::Trimmed(group.HM_Symbol, vdl::Trim::Trailing) + "'");
  out.push_back("_symmetry_space_group_name_Hall      '" +
                vdl::Trimmed(group.Hall_Symbol, vdl::Trim::Trailing) + "'");
  out.emplace_back(" ");
  out.emplace_back("loop_");
  out.emplace_back("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // The loop is bounded both by this count and by the number of texts held, so a group whose two
  // sizes disagree is not read past its end; a count of zero or less writes no operator.
  const std::size_t n = group.General_Multiplicity > 0 ? static_cast<std::size_t>(group.General_Multiplicity)
                                                       : 0;
  for (std::size_t i = 0; i < n && i < group.Operator_Texts.size(); ++i)
    out.push_back("'" + vdl::Trimmed(group.Operator_Texts[i], vdl::Trim::Trailing) + "'");
}

// Writes the six cell parameters with their sigmas, then the volume, which gets no sigma.
void Structure_Cell(Cif_Lines& out, const cell::Cell_Type& cell) {
  out.emplace_back(" ");
  const char* names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (std::size_t i = 0; i < 6; ++i) {
    // Indices 0 to 2 are the lengths and 3 to 5 the angles, so index 4 reads Cell_Angles[1],
    // matching names[4], the beta angle.
    const float v = i < 3 ? cell.Cell_Lengths[i] : cell.Cell_Angles[i - 3];
    const float s = i < 3 ? cell.Lengths_Sigma[i] : cell.Angles_Sigma[i - 3];
    std::string t = Value_Text(v, std::fabs(s));
    t.erase(0, t.find_first_not_of(' '));
    // With the leading blanks gone and the name padded to 37, each value starts in column 38,
    // where Item puts its "?".
    out.push_back(Padded_To(names[i], 37) + t);
  }
  // The number is right-justified in 14 columns after a name padded to 31, so a volume such as
  // 160.1234 has six blanks before it and also starts in column 38.
  const auto vol = records::Write_Formatted("(f14.4)", {cell.Direct_Volume});
  out.push_back(Padded_To("_cell_volume", 31) + (vol.empty() ? std::string() : vol.front()));
}

// Works in two passes: the first writes a row per atom and keeps the converted parameters in adps,
// the second writes the tensors of the anisotropic atoms from there. The values in a row must
// follow the order of the names in its loop header.
void Structure_Atoms(Cif_Lines& out, const cell::Cell_Type& cell, const symmetry::Space_Group& group,
                     const atoms::Atom_List& atoms) {
  for (const auto l :
       {"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
        "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
        "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"})
    out.emplace_back(l);
  // N_Atoms may be smaller than the array, or negative; the smaller count is used and a negative
  // one counts as none.
  const std::size_t n = std::min(atoms.Atoms.size(),
                                 static_cast<std::size_t>(atoms.N_Atoms > 0 ? atoms.N_Atoms : 0));
  std::vector<Atom_Adp> adps(n);
  bool any_aniso = false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = atoms.Atoms[i];
    adps[i] = Adp_Of(a, cell);
    std::string row = " " + a.Label;
    for (std::size_t k = 0; k < 3; ++k) Append(row, Value_Text(a.Coords[k], std::fabs(a.Coords_Sigma[k])));
    const char* kind = ".";
    if (adps[i].kind == Atom_Adp::Unknown) {
      Append(row, "?");
    } else {
      Append(row, Value_Text(adps[i].u_iso, adps[i].u_iso_sigma));
      kind = adps[i].kind == Atom_Adp::Isotropic ? "Uiso" : "Uani";
      any_aniso = any_aniso || adps[i].kind == Atom_Adp::Anisotropic;
    }
    float occ = 0.0f, occ_sigma = 0.0f;
    Site_Occupancy(a, group, occ, occ_sigma);
    Append(row, Value_Text(occ, occ_sigma));
    Append(row, kind);
    row += " " + Padded_To(a.Scatt_Symbol, 4);
    out.push_back(row);
  }
  // A CIF loop needs at least one row of values, so its header is left out as well when no atom is
  // anisotropic.
  if (!any_aniso) return;
  for (const auto l :
       {" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
        "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
        "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
    out.emplace_back(l);
  for (std::size_t i = 0; i < n; ++i) {
    if (adps[i].kind != Atom_Adp::Anisotropic) continue;
    const auto& a = atoms.Atoms[i];
    std::string row = " " + a.Label;
    for (std::size_t k = 0; k < 6; ++k) Append(row, Value_Text(adps[i].u[k], std::fabs(adps[i].u_sigma[k])));
    row = vdl::Trimmed(row, vdl::Trim::Trailing) + "  " + Padded_To(a.Scatt_Symbol, 4);
    out.push_back(row);
  }
}

}  // namespace

// Gathers all lines in memory, in the order of the numbered sections, and opens the file only in
// the last step. The structure itself is written for every form; templ decides on the submission
// text around it.
bool Write_Cif_Template(std::string_view file_name, int32_t form, std::string_view title,
                        const cell::Cell_Type& cell, const symmetry::Space_Group& group,
                        const atoms::Atom_List& atoms) {
  // Negative forms count as templates too: they get the shared pieces but neither the banner nor a
  // section-6 title.
  const bool templ = form <= 1;
  Cif_Lines out;
  out.reserve(512);
  if (form == 0) {
    detail::Cif_Template_Banner(out);
  } else if (form >= 2) {
    const std::string hashes(66, '#');
    // 66 signs, the width of the title line between the two rules.
    out.push_back(hashes);
    out.emplace_back("###    CIF file from Vardelo, contains only structural data    ###");
    out.push_back(hashes);
  }
  if (templ) detail::Cif_Template_Front(out, form != 0);
  out.emplace_back(" ");
  const std::string t = vdl::Trimmed(title, vdl::Trim::Trailing);
  // A blank title still has to open a data block, hence the "?" as its name.
  out.push_back(t.empty() ? std::string("data_?") : "data_" + t);
  out.emplace_back(" ");
  if (templ) detail::Cif_Template_Chemical(out);
  out.emplace_back(" ");
  out.push_back(detail::Cif_Separator());
  out.emplace_back(" ");
  if (form == 0 || form == 2) out.emplace_back("# 6. CRYSTAL DATA");
  if (form == 1) out.emplace_back("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  out.emplace_back(" ");
  Structure_Symmetry(out, group);
  Structure_Cell(out, cell);
  if (templ) detail::Cif_Template_Experiment(out, form);
  out.emplace_back(" ");
  out.push_back(detail::Cif_Separator());
  out.emplace_back(" ");
  out.emplace_back("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  out.emplace_back(" ");
  Structure_Atoms(out, cell, group, atoms);
  if (templ) detail::Cif_Template_Closing(out);
  return detail::Write_Rewritten_File(file_name, Cif_Writer_Unit, out);
}

void Write_Cif_Powder_Profile(std::string_view file_name, int32_t block_id) {
  Cif_Lines out;
  out.emplace_back("data_profile");
  out.emplace_back(" ");
  if (block_id == 0) {
    out.emplace_back("_pd_block_id      ?");
  } else {
    // A number its three columns cannot hold is written whole.
    const bool fits = block_id >= -99 && block_id <= 999;
    // The i3 form pads short numbers, so 7 is written as two blanks and 7, while 1000 would
    // overflow three columns and takes i0.
    const auto f = records::Write_Formatted(fits ? "(i3)" : "(i0)", {block_id});
    out.push_back("_pd_block_id       " + (f.empty() ? std::string("?") : f.front()));
  }
  out.emplace_back(" ");
  out.emplace_back("loop_");
  out.emplace_back("_pd_proc_point_id");
  out.emplace_back("_pd_proc_2theta_corrected             # one of ");
  out.emplace_back("_pd_proc_energy_incident              # these ");
  out.emplace_back("_pd_proc_d_spacing                    # three");
  out.emplace_back("_pd_proc_intensity_net");
  out.emplace_back("_pd_calc_intensity_net ");
  out.emplace_back("_pd_proc_ls_weight      ");
  out.emplace_back("?     ?     ?     ?     ?     ?     ?");
  out.emplace_back(" ");
  detail::Cif_Character_Set_Trailer(out);
  detail::Write_Rewritten_File(file_name, Cif_Writer_Unit, out);
}

}  // namespace vdl::structure_io
