// The fixed text of the CIF submission templates: section titles, hints for
// the author and data names with the "?" placeholders to be filled by hand.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vdl/structure_io/cif_template.hpp"

namespace vdl::structure_io::detail {

// Pads on the right with blanks up to width and never cuts: a text of width or more characters
// comes back unchanged. Padded_To("?", 35) gives the mark and 34 blanks, so what is appended next
// starts in column 36.
std::string Padded_To(std::string_view text, std::size_t width) {
  std::string s(text);
  // The test has to come before the subtraction, because both sizes are unsigned: a text longer
  // than width would make width - s.size() wrap to a huge count and append would throw.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// A data name with "?" in column 38 (the name padded to 37), a comment three
// blanks after it.
void Item(Cif_Lines& out, std::string_view name, std::string_view comment) {
  // A 24-character name gets 13 blanks, which puts the "?" in column 38 and a comment in column 42
  // (37 + 1 + 3 characters before it). Lines built by hand elsewhere count on that column 42.
  std::string s = Padded_To(name, 37);
  if (s.size() > 37) s += ' ';
  s += '?';
  // Without a comment the line ends at the "?", with no trailing blanks.
  if (!comment.empty()) s += "   " + std::string(comment);
  out.push_back(s);
}

// Writes one line per name in the order given. The names share no loop_, so each is an item of its
// own with its own "?".
void Items(Cif_Lines& out, std::initializer_list<std::string_view> names) {
  for (const auto name : names) Item(out, name);
}

// A data name with "?" in column 35, a comment seven blanks after it (or gap
// blanks), continuation lines under the comment.
void Item35(Cif_Lines& out, std::string_view name, std::string_view comment,
            std::initializer_list<std::string_view> more, std::size_t gap) {
  std::string s = Padded_To(name, 34);
  if (s.size() > 34) s += ' ';
  s += '?';
  // Taken after the "?" is in place, so that continuation lines start exactly under the comment
  // even when a long name has pushed the mark to the right. For a short name it is 34 + 1 + 7 = 42
  // blanks, which puts the text in column 43; with a gap of 2 it is 37 blanks and column 38.
  const std::size_t column = s.size() + gap;
  if (!comment.empty()) s += std::string(gap, ' ') + std::string(comment);
  out.push_back(s);
  for (const auto c : more) out.push_back(std::string(column, ' ') + std::string(c));
}

void Items35(Cif_Lines& out, std::initializer_list<std::string_view> names) {
  for (const auto name : names) Item35(out, name);
}

// A data name whose value is a text field holding "?".
void Field(Cif_Lines& out, std::string_view name, std::string_view middle, std::string_view close) {
  // CIF opens and closes a text field by a semicolon in the first column of a line. Both middle
  // and close must therefore begin with ";", and the name stands alone on the line before them.
  out.emplace_back(name);
  out.emplace_back(middle);
  out.emplace_back(close);
}

// A text-field name with a comment from column (1-based) and continuation
// lines under it, then the field.
void Commented_Field(Cif_Lines& out, std::string_view name, std::size_t column, std::string_view comment,
                     std::initializer_list<std::string_view> more) {
  // The column counts from 1, so column - 1 characters go before the comment: for column 31 a
  // 24-character name gets 6 blanks. The column must be at least 1, since it is unsigned and 0 - 1
  // would wrap.
  out.push_back(Padded_To(name, column - 1) + std::string(comment));
  for (const auto c : more) out.push_back(std::string(column - 1, ' ') + std::string(c));
  // The field opens after the last comment line. CIF treats comments as white space, so they may
  // stand between a name and its value, but once the semicolon line is written a "#" would be part
  // of the text.
  out.emplace_back("; ?");
  out.emplace_back(";");
}

// Writes the lines exactly as given, without padding or marks. The caller answers for the columns,
// for semicolons at the start of a line and for matching loop names with values.
void Lines(Cif_Lines& out, std::initializer_list<std::string_view> lines) {
  for (const auto l : lines) out.emplace_back(l);
}

// The line holds one blank and is not an empty string, so a test for empty lines does not find it.
void B(Cif_Lines& out) { out.emplace_back(" "); }

// Adds five lines, and its own blank lines stand before the rule and after the title. A caller
// needs no blank of its own on either side.
void Section(Cif_Lines& out, std::string_view title) {
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back(title);
  B(out);
}

// The row must hold as many values as there are names, because CIF deals the values out to the
// names in turn and nothing here compares the two counts. The names carry their own indent, which
// counts towards width. A blank line closes the loop.
void Loop(Cif_Lines& out, std::initializer_list<std::string_view> names, std::size_t width,
          std::string_view row) {
  out.emplace_back("loop_");
  for (const auto n : names) out.push_back(Padded_To(n, width));
  out.emplace_back(row);
  B(out);
}

// n placeholders, each but the last followed by three blanks.
std::string Row_Of_Marks(int n, std::string_view indent) {
  // Row_Of_Marks(3) with an empty indent gives "?   ?   ?". The last mark has no blanks after it,
  // and n = 0 gives the indent alone.
  std::string s(indent);
  for (int i = 0; i < n; ++i) s += i + 1 < n ? "?   " : "?";
  return s;
}

// The rule is 78 characters long, and its leading "#" makes it a comment to a CIF reader.
std::string Cif_Separator() { return "#" + std::string(77, '='); }

void Cif_Template_Banner(Cif_Lines& out) {
  // 78 characters, the same width as the title line between the two rows of hashes and as
  // Cif_Separator. A change to the title text needs its inner blanks adjusted to keep the box
  // closed.
  const std::string hashes(78, '#');
  out.push_back(hashes);
  out.emplace_back("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  out.push_back(hashes);
  B(out);
  out.push_back(Cif_Separator());
  // This opens the data_global block, as Cif_Template_Front does when with_global_block is true. A
  // form that starts with this banner must pass false there, or it would hold two blocks of the
  // same name.
  out.emplace_back("data_global");
  out.push_back(Cif_Separator());
  B(out);
}

// Cif_Template_Front calls this as part of its own output, so a caller of Front must not call it
// again: the same data names would then stand twice in one block.
void Cif_Template_Text(Cif_Lines& out) {
  Section(out, "# 4. TEXT");
  Field(out, "_publ_section_synopsis", ";  ?");
  // The closing line is a semicolon and ten blanks; it still ends the field because the semicolon
  // is in the first column. The temporary string lives until the end of the statement, long enough
  // for Field to write it.
  Field(out, "_publ_section_abstract", "; ?", ";" + std::string(10, ' '));
  Field(out, "_publ_section_comment");
  Commented_Field(out, "_publ_section_exptl_prep", 31, "# Details of the preparation of the sample(s)",
                  {"# should be given here. "});
  Field(out, "_publ_section_exptl_refinement");
  Field(out, "_publ_section_references");
  Field(out, "_publ_section_figure_captions");
  Field(out, "_publ_section_acknowledgements");
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.push_back(Cif_Separator());
}

// The two notes items are text fields, since a note may run over several lines. They split the
// one-line items into separate runs, which keeps the order of the form.
void Cif_Template_Journal(Cif_Lines& out) {
  Item(out, "_journal_data_validation_number");
  B(out);
  Items(out, {"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
              "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
              "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
              "_journal_coeditor_code"});
  Field(out, "_journal_coeditor_notes");
  Item(out, "_journal_techeditor_code");
  Field(out, "_journal_techeditor_notes");
  Items(out, {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
              "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
              "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
}

// Writes the journal items, then sections 1 and 3, then section 4 through Cif_Template_Text. With
// with_global_block false the caller must already have opened a data block, because the data names
// that follow have to belong to one.
void Cif_Template_Front(Cif_Lines& out, bool with_global_block) {
  out.emplace_back("# PROCESSING SUMMARY (IUCr Office Use Only)");
  B(out);
  if (with_global_block) {
    // The block heading may come after the summary title because that title is only a comment, but
    // it has to come before the first _journal_ name.
    out.emplace_back("data_global");
    B(out);
  }
  Cif_Template_Journal(out);
  Section(out, "# 1. SUBMISSION DETAILS");
  Item(out, "_publ_contact_author_name", "# Name of author for correspondence");
  // Padding to 41 puts the hint in column 42, under the comment that Item writes for the author
  // name. The value is the text field on the next two lines.
  out.push_back(Padded_To("_publ_contact_author_address", 41) + "# Address of author for correspondence");
  Lines(out, {"; ?", ";"});
  Items(out, {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  B(out);
  Field(out, "_publ_contact_letter");
  B(out);
  Items(out, {"_publ_requested_journal", "_publ_requested_coeditor_name"});
  Item(out, "_publ_requested_category", "# Acta C: one of CI/CM/CO/FI/FM/FO");
  // This rule has 79 characters, one more than Cif_Separator, so neither that function nor Section
  // would give the same line.
  out.push_back("#" + std::string(78, '='));
  B(out);
  out.emplace_back("# 3. TITLE AND AUTHOR LIST");
  B(out);
  Field(out, "_publ_section_title");
  // Two bare semicolon lines form a text field with no text in it, where Field would leave a "?"
  // to be filled in.
  Lines(out, {"_publ_section_title_footnote", ";", ";"});
  B(out);
  Lines(out, {"# The loop below holds the name and address of every author, in the order",
              "# of publication; repeat its rows as needed."});
  B(out);
  Lines(out, {"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address"});
  // One row of the author loop takes three values in the order of its names: this "?" for the
  // name, then a text field for the footnote and one for the address. The hint is a comment and
  // does not count as a value. A repeated row must bring all three.
  out.push_back(Padded_To("?", 35) + "#<--'Last name, first name' ");
  Lines(out, {"; ?", ";", "; ?", ";"});
  Cif_Template_Text(out);
  Lines(out, {"# When more than one structure is reported, fill in the sections below once",
              "# for each structure, and give each data set its own identifier in place",
              "# of the ? of its data_ line."});
}

void Cif_Template_Chemical(Cif_Lines& out) {
  Section(out, "# 5. CHEMICAL DATA");
  Field(out, "_chemical_name_systematic");
  Items35(out, {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
                "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
                "_chemical_formula_weight", "_chemical_melting_point"});
  Item35(out, "_chemical_compound_source", "# for minerals and ", {"# natural products"});
  B(out);
  // Written out instead of through Loop because the last name carries a comment and the marks have
  // their own spacing. The five padded names and the neutron length make six, matching the six
  // marks of the row; whoever drops a name must drop a mark too.
  out.emplace_back("loop_");
  for (const auto n :
       {"    _atom_type_symbol", "    _atom_type_description", "    _atom_type_scat_dispersion_real",
        "    _atom_type_scat_dispersion_imag", "    _atom_type_scat_source"})
    out.push_back(Padded_To(n, 36));
  out.emplace_back("    _atom_type_scat_length_neutron       # include if applicable");
  out.emplace_back("    ?    ?    ?    ?    ?      ?    ");
}

namespace {

// The cell measurement and the crystal or powder specimen.
void Cif_Template_Specimen(Cif_Lines& out, int32_t form) {
  // Form 0 selects the single-crystal items and form 1 the powder items; with other values just
  // the items common to all forms are written. The measurement and refinement parts make the same
  // test, so a new form has to be considered in all three.
  const bool single = form == 0;
  const bool powder = form == 1;

  // Unlike the two parts after it, this one starts with neither a section title nor a blank line,
  // so a heading for it must be written beforehand.
  Items(out, {"_cell_formula_units_Z", "_cell_measurement_temperature"});
  Field(out, "_cell_special_details");
  if (single) {
    Items(out,
          {"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    B(out);
    Items(out, {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
                "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  }
  if (powder) {
    Lines(out, {"# The next three fields give the specimen dimensions in mm, referred to the",
                "# equatorial plane that holds the incident and diffracted beams."});
    B(out);
    Item35(out, "_pd_spec_size_axial", "# perpendicular to ", {"# equatorial plane"});
    Item35(out, "_pd_spec_size_equat", "# parallel to ", {"# scattering vector", "# in transmission"});
    Item35(out, "_pd_spec_size_thick", "# parallel to ", {"# scattering vector", "# in reflection"});
    B(out);
    // The count in this hint covers the names from _pd_spec_mounting to _pd_char_colour. It is
    // plain text, so adding or removing an item below means changing the word as well.
    out.emplace_back("# The next five fields are character fields that describe the specimen.");
    B(out);
    // Column 43 is where Item35 puts its comments (34 + 1 + 7 characters before them), so the
    // hints of this text field line up with those of the items after it.
    Commented_Field(out, "_pd_spec_mounting", 43, "# This field should be",
                    {"# used to give details of the ", "# container."});
    Item35(out, "_pd_spec_mount_mode", "# options are 'reflection'", {"# or 'transmission'"});
    Item35(out, "_pd_spec_shape", "# options are 'cylinder' ", {"# 'flat_sheet' or 'irregular'"});
    Item35(out, "_pd_char_particle_morphology");
    Item35(out, "_pd_char_colour", "# use ICDD colour descriptions");
    B(out);
    Lines(out, {"# The next three fields describe the preparation of the specimen:",
                "# the cooling rate in K/min, the pressure in kPa and the temperature",
                "# in K at which the specimen was prepared."});
    B(out);
    Items35(out, {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }
  B(out);
  out.emplace_back("# The next four fields are normally needed only for transmission experiments.");
  B(out);
  Items(out,
        {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
         "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
}

// The experimental data: the diffractometer and the measured reflections or pattern.
void Cif_Template_Measurement(Cif_Lines& out, int32_t form) {
  const bool single = form == 0;
  const bool powder = form == 1;
  constexpr std::string_view not_201 = "# Not in version 2.0.1";

  Section(out, "# 7. EXPERIMENTAL DATA");
  Field(out, "_exptl_special_details");
  if (powder) {
    B(out);
    Lines(out, {"# The next item identifies the equipment that recorded the powder pattern",
                "# when the diffractogram was measured at a laboratory other than the",
                "# authors' home institution, as is usual for neutron or synchrotron", "# radiation."});
    B(out);
    Field(out, "_pd_instr_location");
    Commented_Field(out, "_pd_calibration_special_details", 43, "# description of the method used",
                    {"# to calibrate the instrument"});
  }
  B(out);
  Items(out, {"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
              "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  B(out);
  Items(out,
        {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  Item(out, "_diffrn_detector_area_resol_mean", not_201);
  Item(out, "_diffrn_detector");
  Item(out, "_diffrn_detector_type", "# make or model of detector");
  if (powder) {
    Item(out, "_pd_meas_scan_method", "# options are 'step', 'cont',");
    // Item takes no continuation lines, so the rest of the hint is written here. The 41 blanks
    // match the 37 + 1 + 3 characters that stand before the comment of the line above.
    Lines(out,
          {std::string(41, ' ') + "# 'tof', 'fixed' or", std::string(41, ' ') + "# 'disp' (= dispersive)"});
    Field(out, "_pd_meas_special_details", ";  ?");
  }
  if (single) {
    B(out);
    Items(out, {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
                "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
    Item(out, "_diffrn_reflns_theta_full", not_201);
    Item(out, "_diffrn_measured_fraction_theta_max", not_201);
    Item(out, "_diffrn_measured_fraction_theta_full", not_201);
    Items(out, {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                "_diffrn_reflns_reduction_process"});
    B(out);
    Items(out, {"_diffrn_standards_number", "_diffrn_standards_interval_count",
                "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    // Three index names and a row of three marks. No blank line closes this loop; the section
    // title that opens the refinement part brings one.
    Lines(out, {"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
                "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }
  if (powder) {
    B(out);
    Lines(out, {"# The next four items describe the measured (not the processed) powder",
                "# pattern; the angles are in degrees."});
    B(out);
    Items35(out, {"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
                  "_pd_meas_2theta_range_inc"});
    B(out);
    out.emplace_back("# The next three items are for time-of-flight measurements only.");
    B(out);
    Items35(out, {"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
  }
}

// The refinement data and the programs used.
void Cif_Template_Refinement(Cif_Lines& out, int32_t form) {
  const bool single = form == 0;
  const bool powder = form == 1;
  constexpr std::string_view not_201 = "# Not in version 2.0.1";

  Section(out, "# 8. REFINEMENT DATA");
  Field(out, "_refine_special_details");
  if (powder) {
    B(out);
    Lines(out, {"# The next field gives special details of the fitting of the powder", "# pattern."});
    B(out);
    Field(out, "_pd_proc_ls_special_details");
    B(out);
    out.emplace_back("# The next three items are given as text.");
    B(out);
    Items35(out, {"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    // The third of the three items announced above, written as a text field where the other two
    // have their "?" on the line of the name.
    Field(out, "_pd_proc_ls_pref_orient_corr");
  }
  if (single) {
    B(out);
    Item(out, "_reflns_number_total");
    // Built by hand because only two blanks follow the mark: the comment starts in column 41,
    // where Item would put it in column 42. The line after it is made the same way.
    out.push_back(Padded_To("_reflns_number_gt", 37) + "?  " + std::string(not_201));
    out.push_back(Padded_To("_reflns_threshold_expression", 37) + "?  " + std::string(not_201));
  }
  if (powder) {
    B(out);
    Items35(out, {"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"});
    B(out);
    Lines(out, {"# The next four items apply to angular-dispersive measurements: the 2-theta",
                "# minimum, maximum and increment (degrees) are those of the intensities",
                "# used in the refinement."});
    B(out);
    Items35(out, {"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
                  "_pd_proc_wavelength"});
    B(out);
    // The gap of 2 replaces the usual 7 because the comment is long. Its second line has 42
    // characters and starts after 26 + 8 + 1 + 2 = 37, so it ends in column 79; with the usual gap
    // it would end in column 84.
    Item35(out, "_pd_block_diffractogram_id", "# The id used for the block containing",
           {"# the powder pattern profile (section 11)."}, 2);
    B(out);
    out.emplace_back("# Give the appropriate details in the next two text fields.");
    B(out);
    Items35(out, {"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  }
  B(out);
  Items(out, {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
              "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  Item(out, "_refine_ls_R_factor_gt", not_201);
  Item(out, "_refine_ls_wR_factor_all");
  Item(out, "_refine_ls_wR_factor_ref", not_201);
  Item(out, "_refine_ls_goodness_of_fit_all");
  Item(out, "_refine_ls_goodness_of_fit_ref", not_201);
  Items(out,
        {"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
         "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
         "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  Item(out, "_refine_ls_shift/su_max", not_201);
  Item(out, "_refine_ls_shift/su_mean", not_201);
  Items(out, {"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
              "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
              "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"});
  B(out);
  out.emplace_back("# The following items identify the programs used.");
  B(out);
  Items(out, {"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
              "_computing_structure_solution", "_computing_structure_refinement",
              "_computing_molecular_graphics", "_computing_publication_material"});
}

}  // namespace

// The order of the calls is the order of the form. The section numbers 7 and 8 are fixed text
// inside the parts, so swapping the calls would leave the titles out of sequence. The same form
// goes to all three, which keeps the single-crystal and powder items from mixing.
void Cif_Template_Experiment(Cif_Lines& out, int32_t form) {
  Cif_Template_Specimen(out, form);
  Cif_Template_Measurement(out, form);
  Cif_Template_Refinement(out, form);
}

void Cif_Template_Closing(Cif_Lines& out) {
  B(out);
  Lines(out, {"# Displacement parameters refined anisotropically should be given as U",
              "# matrices, as for single-crystal studies."});
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 10. MOLECULAR GEOMETRY");
  B(out);
  Item(out, "_geom_special_details");
  B(out);
  // The row is indented by the same four blanks as the names. The number given to Row_Of_Marks
  // repeats the number of names by hand, here and in the loops below, so the two must be changed
  // together.
  Loop(out,
       {"    _geom_bond_atom_site_label_1", "    _geom_bond_atom_site_label_2",
        "    _geom_bond_site_symmetry_1", "    _geom_bond_site_symmetry_2", "    _geom_bond_distance",
        "    _geom_bond_publ_flag"},
       34, Row_Of_Marks(6, "    "));
  Loop(out,
       {"    _geom_contact_atom_site_label_1", "    _geom_contact_atom_site_label_2",
        "    _geom_contact_distance", "    _geom_contact_site_symmetry_1",
        "    _geom_contact_site_symmetry_2", "    _geom_contact_publ_flag"},
       36, Row_Of_Marks(6, "    "));
  // Three atoms need three labels and three symmetry codes; with the angle and the publication
  // flag that makes the 8 marks.
  Loop(out,
       {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
        "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
        "_geom_angle", "_geom_angle_publ_flag"},
       30, Row_Of_Marks(8));
  // Four atoms here: 4 labels, 4 symmetry codes, the angle and the flag give 10.
  Loop(out,
       {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
        "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1",
        "_geom_torsion_site_symmetry_2", "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4",
        "_geom_torsion", "_geom_torsion_publ_flag"},
       32, Row_Of_Marks(10));
  // Donor, hydrogen and acceptor give 3 labels and 3 symmetry codes; 3 distances, 1 angle and the
  // flag bring the row to 11.
  Loop(out,
       {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
        "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
        "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
        "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
       30, Row_Of_Marks(11));
  out.push_back(Cif_Separator());
  B(out);
  out.push_back(Cif_Separator());
  // Padded with blanks to 78, the length of the rules above and below.
  out.push_back(Padded_To("# Further structures (the last six sections, each with its own data_", 78));
  out.push_back(Padded_To("# identifier) may be added at this point.", 78));
  out.push_back(Cif_Separator());
  B(out);
  Cif_Character_Set_Trailer(out);
}

// Every line starts with "#", so a CIF reader passes over the whole trailer and it can follow the
// last data block without adding anything to it.
void Cif_Character_Set_Trailer(Cif_Lines& out) {
  out.emplace_back("# The following lines are used to test the character set of files sent by     ");
  out.emplace_back("# network email or other means. They are not part of the CIF data set.        ");
  out.emplace_back("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  // The escaped quote and the escaped backslash each write one character. The line is meant to be
  // compared after a transfer, so its characters should stay exactly as they are.
  out.emplace_back("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace vdl::structure_io::detail
