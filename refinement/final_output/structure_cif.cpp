// The structure CIF report of the refined phases, laid out as the
// structure-report submission form.
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/structure_io/cif_template.hpp"

namespace qd::final_output {

namespace {

using vdl::structure_io::detail::B;
using vdl::structure_io::detail::Cif_Lines;
using vdl::structure_io::detail::Cif_Separator;
using vdl::structure_io::detail::Cif_Template_Journal;
using vdl::structure_io::detail::Cif_Template_Text;
using vdl::structure_io::detail::Field;
using vdl::structure_io::detail::Item;
using vdl::structure_io::detail::Item35;
using vdl::structure_io::detail::Items;
using vdl::structure_io::detail::Items35;
using vdl::structure_io::detail::Lines;
using vdl::structure_io::detail::Padded_To;

// Builds the structure report in memory as a list of lines and writes it out in one go at the end.
// Write_Structure_Cif names the data blocks, adds the banner and the report-wide items, then runs
// Phase_Block for each phase, which calls the section writers in the order of the numbered
// headings. Values come from the shared refinement state, with deviations for refined parameters;
// items the program cannot know are left as question marks. Species_Listed is the one state kept
// between the phase blocks, and it has to be cleared at the start of a report.
constexpr float Eight_Pi2 = 78.95683520871486f;
// Divides betas on their way to U, as 8 pi^2 divides an isotropic B: B = 0.7896 gives U = 0.01.
constexpr double Two_Pi2 = 19.739208802178716;

// Species already listed in an atom-type loop of the file being written.
std::array<bool, Max_Scatt_Species> Species_Listed{};

std::string Fixed(const char* format, float v) {
  // The format pads the number on the left to its full width; trimming lets the value stand right
  // after the item name.
  return vdl::Trimmed(records::Write_Formatted(format, {v}).front(), vdl::Trim::Leading);
}

// A refined parameter's value and deviation, or the given value alone.
std::string Refined_Text(int32_t code, float value) {
  // A positive code is the number of a refined parameter, whose current value and deviation stand
  // in VALX and SVALX. Otherwise the parameter was held fixed, and the value passed in is printed
  // with deviation 0.
  if (code > 0) return Cif_Value(Arr.VALX(code), Arr.SVALX(code));
  return Cif_Value(value, 0.0f);
}

// Gives 0 for a parameter that was not refined, so callers can pass the result on to Cif_Value or
// scale it without a test of their own.
float Sigma_Of(int32_t code) { return code > 0 ? Arr.SVALX(code) : 0.0f; }

// An R factor of the listings (a percentage) as the CIF items define it:
// a fraction.
float Fraction(float percent) { return percent / 100.0f; }

// The line that tells a CIF report of this program.
constexpr std::string_view Cif_Banner =
    "###      Quandrel-generated CIF output file  (version: May 2016)           ###";

void Banner(Cif_Lines& out) {
  const std::string hashes(78, '#');
  out.push_back(hashes);
  // Write_Structure_Cif passes the same constant to Write_Report_File, so the line must go into
  // the report exactly as it stands.
  out.emplace_back(Cif_Banner);
  out.emplace_back("###      Template of CIF submission form for structure report              ###");
  out.push_back(hashes);
  B(out);
  // The leading # makes these lines CIF comments, which readers skip; a line added without it
  // would be read as data.
  Lines(out, {"# This file has been generated using Quandrel.2k taking one example of ",
              "# structure report provided by Acta Cryst. It is given as a 'template' with ",
              "# filled structural items. Many other items are left unfilled and it is the  ",
              "# responsibility of the user to properly fill or suppress them. In principle ",
              "# all question marks '?' should be replaced by the appropriate text or ",
              "# numerical value depending on the kind of CIF item. ",
              "# The items are those of the CIF core dictionary (cif_core.dic)."});
  B(out);
  out.emplace_back("# Please notify any error or suggestion to: ");
  out.push_back("#   " + Cif_Contact);
  out.emplace_back("# Improvements will be progressively added as needed.");
  B(out);
}

// The items of the report as a whole. They open the first phase's data
// block (named first_block), so that a report of one phase is one block, as
// structure readers take it.
void Global_Block(Cif_Lines& out, const std::string& first_block) {
  out.push_back(Cif_Separator());
  out.push_back("data_" + first_block);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# PROCESSING SUMMARY (IUCr Office Use Only)");
  B(out);
  Cif_Template_Journal(out);
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 1. SUBMISSION DETAILS");
  B(out);
  out.emplace_back("_publ_contact_author_name            ?  # Name of author for correspondence");
  out.emplace_back("_publ_contact_author_address            # Address of author for correspondence");
  // A semicolon in the first column opens and closes a CIF text field, so these lines must not be
  // indented.
  Lines(out, {"; ?", ";"});
  Items(out, {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  B(out);
  Field(out, "_publ_contact_letter");
  B(out);
  Items(out, {"_publ_requested_journal", "_publ_requested_coeditor_name"});
  out.emplace_back("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  B(out);
  B(out);
  out.emplace_back("# Definition of non standard CIF items (Reliability indices used in QUANDREL) ");
  B(out);
  // The rows define the items that are not in the CIF dictionary. Refinement_Data writes the same
  // five names for powder data, so an item added or renamed there needs its row here. Each row has
  // three values for the three names of the loop, and the quotes keep an explanation with blanks
  // one value.
  Lines(out, {"loop_ ", "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info",
              "_publ_manuscript_incl_extra_defn",
              "#      Name                               Explanation                 Standard?",
              "#     ------                              -----------                 ---------",
              " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
              " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
              " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
              " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
              " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no"});
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 3. TITLE AND AUTHOR LIST");
  B(out);
  out.emplace_back("_publ_section_title");
  std::string title = vdl::Fit(Pcr.Pcr_Title, 150);
  const bool comm = title.compare(0, 4, "COMM") == 0;
  // The first four characters go when they are COMM, and with several patterns whatever they are:
  // "COMM Si" leaves " Si". The size test keeps substr within the string, so a title of four
  // characters or fewer becomes empty.
  if (Dim.NPATT > 1 || comm) title = title.size() > 4 ? title.substr(4) : std::string();
  while (!title.empty() && title.back() == ' ') title.pop_back();
  out.push_back("; '" + title + "'");
  out.emplace_back(";");
  Lines(out, {"_publ_section_title_footnote", ";", ";"});
  B(out);
  Lines(out, {"# The loop structure below should contain the names and addresses of all ",
              "# authors, in the required order of publication. Repeat as necessary."});
  B(out);
  // The single row of this loop has three values for its three names: a question mark followed by
  // a comment, and two text fields.
  Lines(out, {"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
              "?                                   #<--'Last name, first name' ", "; ?", ";", "; ?", ";"});
  Cif_Template_Text(out);
  Lines(out, {"# If more than one structure is reported, the remaining sections should be ",
              "# completed per structure. For each data set, replace the '?' in the",
              "# data_? line below by a unique identifier."});
}

// The element symbol of an atom's type: first letter upper case, second
// lower case, a digit in second place blanked.
std::string Type_Symbol(const Atom_Params& at, const Phase_Control& pc, bool nuc_mag) {
  // Padded to four characters so that the fixed positions read below exist for a short type as
  // well.
  const std::string typ = vdl::Padded(at.Atom_Type, 4).substr(0, 4);
  std::string s;
  bool two = false;
  // These types name a scattering model and not an element, so the symbol is taken from the first
  // two characters of the atom label.
  for (const char* key : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"})
    if (vdl::strings::Upper_Copy(typ) == key) two = true;
  if (two) {
    s = vdl::Padded(at.Atom_Label, 2).substr(0, 2);
  } else if ((nuc_mag || std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic) && (at.N_t == 1 || at.N_t == 3)) {
    // For these atoms the element starts at the second character of the type: "MFE3" gives "FE"
    // and in the end "Fe", while "MV3" gives "V3" and in the end "V".
    s = typ.substr(1, 2);
    two = true;
  } else {
    s = typ;
  }
  // Applies to the two-character symbols alone. An ordinary type is kept with its digits, so "FE3"
  // comes out as "Fe3".
  if (two && s[1] >= '0' && s[1] <= '9') s[1] = ' ';
  s = vdl::Padded(s, 6).substr(0, 6);
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // char values.
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

void Atom_Types(Cif_Lines& out, int32_t p, int32_t n) {
  const int32_t jtyp = Phase_Pat(p, n).Jtyp;
  // Code 4, which Radiation reports as electrons, shares the X-ray table layout here; the
  // remaining codes get a neutron scattering length.
  const bool xray = jtyp == 0 || jtyp == 2 || jtyp == 4;
  Cif_Lines rows;
  const int32_t first = First_Atom(p);
  for (int32_t a = first; a < first + Phase(p).Nat; ++a) {
    const int32_t s = Atom_Species(a, 1, n);
    // The range test must stay in front of the table lookup, since s is 1-based and may be out of
    // range for an atom without a species. A species met in an earlier atom or an earlier phase is
    // passed over.
    if (s < 1 || s > Max_Scatt_Species || Species_Listed[static_cast<std::size_t>(s - 1)]) continue;
    Species_Listed[static_cast<std::size_t>(s - 1)] = true;
    const Scatt_Tables& e = Scatt(n, s);
    const std::string sym = vdl::Padded(e.Scat_Symbol, 4).substr(0, 4);
    if (!xray) {
      // The source text has underscores in place of blanks because an unquoted CIF value ends at
      // the first blank. The row then has the three values that its headings announce.
      rows.push_back(
          records::Write_Formatted("(a,f10.5,a)",
                                   {sym, e.Scat_Val1, Padded_To(" V.F._Sears_Neutron_News_3_26_(1992)", 36)})
              .front());
      continue;
    }
    const auto& c = e.Scat_Table_Value;
    // One X-ray row runs over three records: the symbol and six coefficients, then three
    // coefficients and the two dispersion terms, then the source. These are 13 values for the 13
    // names below, and the order a1, b1 to a4, b4, c must match on both sides.
    rows.push_back(records::Write_Formatted("(a,6f10.5)", {sym, c[0], c[1], c[2], c[3], c[4], c[5]}).front());
    // The four blanks stand where the symbol was in the record before, so that the columns line
    // up.
    rows.push_back(
        records::Write_Formatted("(a,5f10.5)", {"    ", c[6], c[7], c[8], e.Scat_Val1, e.Scat_Val2}).front());
    rows.emplace_back(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
  }
  // A phase whose species were all listed by an earlier block writes no
  // loop: a loop without rows is not CIF.
  if (!rows.empty()) {
    out.emplace_back("loop_");
    out.emplace_back("    _atom_type_symbol               ");
    if (!xray) {
      Lines(out, {"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
    } else {
      for (const char* k : {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"})
        out.push_back(std::string("    _atom_type_scat_Cromer_Mann_") + k + " ");
      Lines(out, {"    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
                  "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
    }
    out.insert(out.end(), rows.begin(), rows.end());
  }
  B(out);
  out.push_back(Cif_Separator());
  B(out);
}

void Cell_Items(Cif_Lines& out, int32_t p, int32_t n) {
  const Phase_Pattern& pp = Phase_Pat(p, n);
  // In these Laue classes the cell is tied: b repeats a, and the angles are printed without a
  // deviation.
  const bool hexagonal = Phase(p).Laue >= 8 && Phase(p).Laue <= 12;
  const bool sigmas = Fitted_Job(Pcr_Pat(n).JOBTYP);
  std::array<std::string, 6> t;
  for (int32_t j = 0; j < 6; ++j) {
    // Code 0 makes Refined_Text print the bare cell constant. It is used when the job of this
    // pattern is not a fitting one, where no deviations are to be reported. The six constants have
    // consecutive parameter slots starting at 6.
    const int32_t code = sigmas ? Phase_Param_No(p, 6 + j, n) : 0;
    const float v = pp.Cell_Constants[static_cast<std::size_t>(j)];
    const bool fixed_angle = hexagonal && j >= 3;
    t[static_cast<std::size_t>(j)] = Refined_Text(fixed_angle ? 0 : code, v);
  }
  // The whole text is copied, deviation included, so a and b cannot differ even in the last digit.
  if (hexagonal) t[1] = t[0];
  const char* names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (std::size_t j = 0; j < 6; ++j) out.push_back(Padded_To(names[j], 37) + t[j]);
  // The second volume entry is a variance, so its root is the deviation: 0.04 gives 0.2. A zero or
  // negative value gives none.
  const float var = pp.Phase_Cell_Volume[1];
  out.push_back(Padded_To("_cell_volume", 37) +
                Cif_Value(pp.Phase_Cell_Volume[0], var > 0.0f ? std::sqrt(var) : 0.0f, 132));
  out.emplace_back("_cell_formula_units_Z                ?");
  out.emplace_back("_cell_measurement_temperature        ?");
  Field(out, "_cell_special_details");
}

void Specimen(Cif_Lines& out, bool powder) {
  // The single-crystal items form a complete section of their own, so this branch returns before
  // the powder items.
  if (!powder) {
    Items(out,
          {"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    B(out);
    Items(out, {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
                "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
    return;
  }
  Lines(out, {"# The next three fields give the specimen dimensions in mm.  The equatorial",
              "# plane contains the incident and diffracted beam."});
  B(out);
  Item35(out, "_pd_spec_size_axial", "# perpendicular to", {"# equatorial plane"});
  Item35(out, "_pd_spec_size_equat", "# parallel to", {"# scattering vector", "# in transmission"});
  Item35(out, "_pd_spec_size_thick", "# parallel to", {"# scattering vector", "# in reflection"});
  B(out);
  out.emplace_back("# The next five fields are character fields that describe the specimen.");
  B(out);
  // The two comment lines below continue in the same column as this one. The value follows them as
  // a text field, which is allowed because CIF readers skip comments between a name and its value.
  out.push_back(Padded_To("_pd_spec_mounting", 42) + "# This field should be");
  out.push_back(std::string(42, ' ') + "# used to give details of the ");
  out.push_back(std::string(42, ' ') + "# container.");
  Lines(out, {"; ?", ";"});
  Item35(out, "_pd_spec_mount_mode", "# options are 'reflection'", {"# or 'transmission'"});
  Item35(out, "_pd_spec_shape", "# options are 'cylinder' ", {"# 'flat_sheet' or 'irregular'"});
  Item35(out, "_pd_char_particle_morphology");
  Item35(out, "_pd_char_colour", "# use ICDD colour descriptions");
  B(out);
  Lines(out, {"# The following three fields describe the preparation of the specimen.",
              "# The cooling rate is in K/min.  The pressure at which the sample was ",
              "# prepared is in kPa.  The temperature of preparation is in K.        "});
  B(out);
  Items35(out, {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
}

void Radiation(Cif_Lines& out, int32_t p, int32_t n) {
  const int32_t jtyp = Phase_Pat(p, n).Jtyp;
  const Pcr_Pattern& pc = Pcr_Pat(n);
  // Prepared once for the electron, reactor and synchrotron branches. The time-of-flight and
  // laboratory X-ray branches do not write it.
  const std::string lambda = records::Write_Formatted(
                                 "(a,f12.5)", {"_diffrn_radiation_wavelength      ", Pattern(n).Lambda1})
                                 .front();
  B(out);
  Item(out, "_diffrn_ambient_temperature");
  // Electrons are tested first because code 4 would also pass the neutron tests, which merely
  // exclude codes 0 and 2. Neutrons are then split by IXUNIT into time of flight and constant
  // wavelength, and X-rays by ILOR 3 into synchrotron and laboratory source.
  if (jtyp == 4) {
    Lines(out, {"_diffrn_source                   'Electron Microscope' ",
                "_diffrn_radiation_type           'Electrons' "});
    out.push_back(lambda);
    out.emplace_back("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
  } else if (jtyp != 0 && jtyp != 2 && pc.IXUNIT == 1) {
    Lines(out, {"_diffrn_source           'spallation source'",
                "_diffrn_source_target     ?  # Put here the type of target ",
                "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
                "_diffrn_source_type       ?  # Put here the diffractometer and site "});
  } else if (jtyp != 0 && jtyp != 2) {
    Lines(out, {"_diffrn_source           'nuclear reactor' ",
                "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' "});
    out.push_back(lambda);
    out.emplace_back("_diffrn_source_type      ?  # Put here the diffractometer and site");
  } else if (pc.ILOR == 3) {
    // The radiation type is a closed quoted value; the beam line goes in
    // the comment.
    Lines(out, {"_diffrn_source          'Synchrotron' ",
                "_diffrn_radiation_type  'X-ray'  # Put here the name of the beam-line and site "});
    out.push_back(lambda);
  } else {
    Lines(out, {"_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
                "_diffrn_radiation_type     'X-ray' ",
                "_diffrn_source_target       ? # Put here the chemical symbol of the anode"});
  }
  B(out);
  Items(out,
        {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  out.emplace_back("_diffrn_detector_area_resol_mean     ? ");
  Item(out, "_diffrn_detector");
  out.emplace_back("_diffrn_detector_type                ? # make or model of detector");
}

void Measurement(Cif_Lines& out, int32_t n, bool powder) {
  if (!powder) {
    B(out);
    Items(out, {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
                "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
                "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full",
                "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                "_diffrn_reflns_reduction_process"});
    B(out);
    Items(out, {"_diffrn_standards_number", "_diffrn_standards_interval_count",
                "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    // The loop needs at least one row to be valid CIF, so three question marks stand for the three
    // index names.
    Lines(out, {"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
                "    _diffrn_standard_refln_index_l", "?   ?   ?"});
    return;
  }
  const Pattern_Params& pat = Pattern(n);
  Lines(out, {"_pd_meas_scan_method      ?   # options are 'step', 'cont',",
              "                              # 'tof', 'fixed' or",
              "                              # 'disp' (= dispersive)"});
  Field(out, "_pd_meas_special_details", ";  ?");
  B(out);
  Lines(out, {"#  The following four items give details of the measured (not processed)",
              "#  powder pattern.  Angles are in degrees."});
  B(out);
  // Pattern numbers start at 1 while NPTS is a zero-based array. The count is trimmed like the
  // ranges below, so it follows the padded name directly.
  out.push_back(
      "_pd_meas_number_of_points         " +
      vdl::Trimmed(records::Write_Formatted("(i6)", {Dim.NPTS[static_cast<std::size_t>(n - 1)]}).front(),
                   vdl::Trim::Leading));
  out.push_back("_pd_meas_2theta_range_min         " + Fixed("(f12.5)", pat.Thmin));
  out.push_back("_pd_meas_2theta_range_max         " + Fixed("(f12.5)", pat.Thmax));
  // The increment gets six decimals against five for the limits, since a small rounding in the
  // step adds up over the length of the pattern.
  out.push_back("_pd_meas_2theta_range_inc         " + Fixed("(f12.6)", pat.Step));
  if (Pcr_Pat(n).IXUNIT == 1) {
    B(out);
    out.emplace_back("# The following three items are used for time-of-flight measurements only.");
    B(out);
    Lines(out, {"_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/detc          ?"});
    // The detector angle comes from the instrument data of the pattern; the two distances above it
    // are not known here and stay question marks.
    out.push_back("_pd_meas_2theta_fixed             " + Fixed("(f10.4)", Irf(n).TwoThetaBank));
  }
}

std::string Named(const char* name, const char* format, float v) {
  // The format passed in is a bare descriptor: "f12.6" becomes "(a,f12.6)". The blanks that
  // separate name and value are part of the name text, so a new item has to bring its own.
  return Cif_Text(std::string("(a,") + format + ")", {name, v});
}
// This overload serves the counts, which are written as whole numbers; the arguments decide
// between the two, so a count must be an int32_t.
std::string Named(const char* name, int32_t v) { return Cif_Text("(a,i12)", {name, v}); }

void Refinement_Data(Cif_Lines& out, int32_t p, int32_t n, bool powder) {
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 8. REFINEMENT DATA");
  B(out);
  Field(out, "_refine_special_details");
  if (powder) {
    // The statistics belong to the pattern and not to the phase: several phases of one pattern
    // report the same profile factors, and just the Bragg factor and the reflection and restraint
    // counts below are their own.
    const Pattern_Stats& st = Stats[static_cast<std::size_t>(n - 1)];
    B(out);
    Lines(out,
          {"# Use the next field to give any special details about the fitting of the", "# powder pattern."});
    B(out);
    Field(out, "_pd_proc_ls_special_details");
    B(out);
    out.emplace_back("# The next three items are given as text.");
    B(out);
    Items35(out, {"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    Field(out, "_pd_proc_ls_pref_orient_corr");
    B(out);
    Lines(out,
          {"#  The following profile R-factors are NOT CORRECTED for background",
           "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard"});
    B(out);
    // The listings hold percentages, so an Rp of 5.2 is written as 0.052.
    out.push_back(Named("_pd_proc_ls_prof_R_factor          ", "f12.6", Fraction(st.Rp)));
    out.push_back(Named("_pd_proc_ls_prof_wR_factor         ", "f12.6", Fraction(st.Rwp)));
    out.push_back(Named("_pd_proc_ls_prof_wR_expected       ", "f12.6", Fraction(st.Rexp)));
    B(out);
    Lines(out, {"#  The following profile R-factors are CORRECTED for background",
                "#  The sum is extended to all non-excluded points.",
                "#  These items are not in the current CIF standard, but are defined above"});
    B(out);
    // These three must keep the names defined in the loop of Global_Block, because a reader finds
    // their meaning nowhere else.
    out.push_back(Named("_pd_proc_ls_prof_cR_factor          ", "f12.6", Fraction(st.Rp_Net)));
    out.push_back(Named("_pd_proc_ls_prof_cwR_factor         ", "f12.6", Fraction(st.Rwp_Net)));
    out.push_back(Named("_pd_proc_ls_prof_cwR_expected       ", "f12.6",
                        Fraction(Rexp_Net[static_cast<std::size_t>(n - 1)])));
    B(out);
    out.emplace_back("#  The following items are not in the CIF standard, but are defined above");
    B(out);
    // Chi-square values are plain ratios and not percentages, so they do not go through Fraction.
    out.push_back(Named("_pd_proc_ls_prof_chi2           ", "f12.4", st.Chi2));
    out.push_back(Named("_pd_proc_ls_prof_echi2          ", "f12.4", st.Chi2_B));
    B(out);
    out.emplace_back("#  Items related to LS refinement");
    B(out);
    out.push_back(Named("_refine_ls_R_I_factor           ", "f12.6", Fraction(Phase_Pat(p, n).R_Bragg)));
    out.push_back(Named("_refine_ls_number_reflns          ", Phase_Pat(p, n).Nrefl_Phase));
    out.push_back(Named("_refine_ls_number_parameters      ", Pcr.NREFPAR));
    // Distance and angle restraints of the phase are counted together: 12 distances and 5 angles
    // give 17.
    out.push_back(Named("_refine_ls_number_restraints      ", Phase(p).Dis + Phase(p).Ang));
    // The items below are angles in degrees and a single wavelength, so they are left out for
    // patterns with another abscissa.
    if (Pcr_Pat(n).IXUNIT == 0) {
      const Pattern_Params& pat = Pattern(n);
      B(out);
      Lines(out, {"# The following four items apply to angular dispersive measurements.",
                  "# 2theta minimum, maximum and increment (in degrees) are for the ",
                  "# intensities used in the refinement."});
      B(out);
      const float zero = Pattern_Value(Pat_Zero, n);
      // The zero shift is taken off both limits: a start of 10.00 with a zero of 0.05 is written
      // as 9.95. The increment is a difference, so the shift cancels and the step is written as it
      // is.
      out.push_back(Named("_pd_proc_2theta_range_min          ", "f12.4", pat.Thmin - zero));
      out.push_back(Named("_pd_proc_2theta_range_max          ", "f12.4", pat.Thmax - zero));
      out.push_back(Named("_pd_proc_2theta_range_inc          ", "f12.6", pat.Step));
      out.push_back(Named("_pd_proc_wavelength                ", "f12.6", pat.Lambda1));
    }
    B(out);
    Lines(out, {"_pd_block_diffractogram_id        ?  # The id used for the block containing",
                "                                     # the powder pattern profile (section 11)"});
    B(out);
    out.emplace_back("# Give appropriate details in the next two text fields.");
    B(out);
    Items35(out, {"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  } else {
    B(out);
    Items(out, {"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression"});
    B(out);
    Items(out, {"_refine_ls_structure_factor_coef",
                "_refine_ls_matrix_type",
                "_refine_ls_R_I_factor",
                "_refine_ls_R_Fsqd_factor",
                "_refine_ls_R_factor_all",
                "_refine_ls_R_factor_gt",
                "_refine_ls_wR_factor_all",
                "_refine_ls_wR_factor_ref",
                "_refine_ls_goodness_of_fit_all",
                "_refine_ls_goodness_of_fit_ref",
                "_refine_ls_restrained_S_all",
                "_refine_ls_restrained_S_obs",
                "_refine_ls_number_reflns",
                "_refine_ls_number_parameters",
                "_refine_ls_number_restraints",
                "_refine_ls_number_constraints",
                "_refine_ls_hydrogen_treatment",
                "_refine_ls_weighting_scheme",
                "_refine_ls_weighting_details",
                "_refine_ls_shift/su_max",
                "_refine_ls_shift/su_mean",
                "_refine_diff_density_max",
                "_refine_diff_density_min",
                "_refine_ls_extinction_method",
                "_refine_ls_extinction_coef",
                "_refine_ls_abs_structure_details",
                "_refine_ls_abs_structure_Flack",
                "_refine_ls_abs_structure_Rogers"});
  }
  B(out);
  out.emplace_back("# The following items are used to identify the programs used.");
  B(out);
  Item(out, "_computing_data_collection");
  if (!powder) {
    // Cell refinement and data reduction are separate program steps for single-crystal data alone,
    // so a powder report goes from data collection straight to structure solution.
    Item(out, "_computing_cell_refinement");
    out.emplace_back("_computing_data_reduction            'REDUX (VDLO-v.1)'");
  }
  Item(out, "_computing_structure_solution");
  out.emplace_back("_computing_structure_refinement      QUANDREL");
  Items(out, {"_computing_molecular_graphics", "_computing_publication_material"});
  B(out);
  out.push_back(Cif_Separator());
  B(out);
}

void Atom_Sites(Cif_Lines& out, int32_t p) {
  const Phase_Control& pc = Phase(p);
  // Passed on to Type_Symbol, which then looks for the element of atoms with N_t 1 or 3 behind the
  // first character of the type.
  const bool nuc_mag = (std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic && pc.Isy == 2) ||
                       pc.Jbt == Jbt_Magnetic_Modes;
  const vdl::cell::Cell_Type& cell = pc.Cell;
  out.emplace_back("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  B(out);
  // The eight names fix the order of the values in the rows below: label, three coordinates, U,
  // occupancy, kind of displacement and type symbol. A column added here needs its value at the
  // same place in the row.
  Lines(out, {"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
              "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
              "    _atom_site_adp_type", "    _atom_site_type_symbol"});
  const int32_t first = First_Atom(p);
  const float general = static_cast<float>(setup::Site_Group(p).General_Multiplicity);
  // The normaliser is kept per phase in a zero-based array. Together with the multiplicities it
  // relates the stored occupancy to that of a full site.
  const float norm = Occ_Factor[static_cast<std::size_t>(p - 1)];
  bool aniso = false;
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    const Atom_Params& at = Atom(a);
    std::string row = " " + vdl::Padded(at.Atom_Label, 6).substr(0, 6);
    for (int32_t k = 1; k <= 3; ++k) row += " " + Cif_Value(Atom_Value(a, k), Sigma_Of(Atom_Param_No(a, k)));
    std::string adp = ".";
    std::string u_text;
    // Atoms with N_t 0, 1 and 4 have one isotropic B, and those with 2, 3 and 5 have six betas.
    // The anisotropic ones get an equivalent U here and their full tensor in the second loop.
    if (at.N_t == 0 || at.N_t == 1 || at.N_t == 4) {
      adp = "Uiso";
      const int32_t c = Atom_Param_No(a, At_Biso);
      // Value and deviation are divided by the same constant, so their ratio is kept: B = 0.5 with
      // deviation 0.1 gives U = 0.00633 with 0.00127.
      u_text = c > 0 ? Cif_Value(Arr.VALX(c) / Eight_Pi2, Arr.SVALX(c) / Eight_Pi2)
                     : Cif_Value(Atom_Value(a, At_Biso) / Eight_Pi2, 0.0f);
    } else if (at.N_t == 2 || at.N_t == 3 || at.N_t == 5) {
      adp = "Uani";
      aniso = true;
      float s = 0.0f;
      // The deviation of the equivalent U comes back through s, so the call must come before the
      // line that formats both.
      const float ueq = Ueq_Of_Betas(a, cell, s);
      u_text = Cif_Value(ueq, s);
    }
    row += " " + u_text;
    const float m = static_cast<float>(Site_Mult[static_cast<std::size_t>(a - 1)]);
    const int32_t oc = Atom_Param_No(a, At_Occ);
    // Occupancy of the site: 1 for a full site. Without a multiplicity,
    // a group or a normaliser it is not known.
    if (m > 0.0f && general > 0.0f && norm != 0.0f) {
      // The occupancy parameter of a full site equals f. On a site of multiplicity 4 in a group of
      // 8 with normaliser 1, f is 0.5, so a stored 0.5 is written as 1. The deviation has to be
      // divided by f as well.
      const float f = (m / general) * norm;
      row += " " + Cif_Value(Atom_Value(a, At_Occ) / f, Sigma_Of(oc) / f);
    } else {
      row += " ?";
    }
    row += " " + adp + " " + Type_Symbol(at, pc, nuc_mag);
    out.push_back(row);
  }
  // The second loop is written only if the first one met an anisotropic atom, since a loop without
  // rows is not valid CIF.
  if (aniso) {
    B(out);
    Lines(out,
          {"loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
           "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
           "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (int32_t a = first; a < first + pc.Nat; ++a) {
      const Atom_Params& at = Atom(a);
      // Must name the same N_t values as the Uani case above; otherwise an atom could be announced
      // as anisotropic and have no row here, or the reverse.
      if (at.N_t != 2 && at.N_t != 3 && at.N_t != 5) continue;
      vdl::cell::Tensor6 b{}, sb{};
      for (std::size_t k = 0; k < 6; ++k) {
        // The betas occupy slots 13 to 18 in the order 11, 22, 33, 12, 13, 23, which is also the
        // order of the column names above.
        b[k] = Atom_Value(a, 13 + static_cast<int32_t>(k));
        sb[k] = Sigma_Of(Atom_Param_No(a, 13 + static_cast<int32_t>(k)));
      }
      // The deviations go through the same conversion as the betas themselves. The fabs below
      // keeps them from being negative whatever sign the conversion gives.
      const auto u = vdl::cell::Convert_Betas_U(b, cell), su = vdl::cell::Convert_Betas_U(sb, cell);
      std::string row = " " + vdl::Padded(at.Atom_Label, 6).substr(0, 6);
      for (std::size_t k = 0; k < 6; ++k) row += " " + Cif_Value(u[k], std::fabs(su[k]));
      row += "  " + Type_Symbol(at, pc, nuc_mag);
      out.push_back(row);
    }
  }
  B(out);
  Lines(out, {"# Note: if the displacement parameters were refined anisotropically",
              "# the U matrices should be given as for single-crystal studies."});
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  B(out);
  Item(out, "_geom_special_details");
  B(out);
  // The geometry loops are placeholders with one row of question marks. The number of marks must
  // equal the number of names, here six, or readers reject the loop.
  Lines(out, {"loop_", "    _geom_bond_atom_site_label_1", "    _geom_bond_atom_site_label_2",
              "    _geom_bond_site_symmetry_1", "    _geom_bond_site_symmetry_2", "    _geom_bond_distance",
              "    _geom_bond_publ_flag", "    ?   ?   ?   ?   ?   ?"});
  B(out);
  Lines(out,
        {"loop_", "    _geom_contact_atom_site_label_1", "    _geom_contact_atom_site_label_2",
         "    _geom_contact_distance", "    _geom_contact_site_symmetry_1",
         "    _geom_contact_site_symmetry_2", "    _geom_contact_publ_flag", "    ?   ?   ?   ?   ?   ?"});
  B(out);
  Lines(out, {"loop_", "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
              "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2",
              "_geom_angle_site_symmetry_3", "_geom_angle", "_geom_angle_publ_flag"});
  // Eight marks for three labels, three symmetry codes, the angle and the publication flag.
  out.push_back(vdl::structure_io::detail::Row_Of_Marks(8));
  B(out);
  out.emplace_back("loop_");
  for (int k = 1; k <= 4; ++k) out.push_back("_geom_torsion_atom_site_label_" + std::to_string(k));
  for (int k = 1; k <= 4; ++k) out.push_back("_geom_torsion_site_symmetry_" + std::to_string(k));
  Lines(out, {"_geom_torsion", "_geom_torsion_publ_flag"});
  // Ten marks: the two counting loops above give four labels and four symmetry codes, and the
  // angle and its flag follow.
  out.push_back(vdl::structure_io::detail::Row_Of_Marks(10));
  B(out);
  Lines(out, {"loop_", "_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
              "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H",
              "_geom_hbond_site_symmetry_A", "_geom_hbond_distance_DH", "_geom_hbond_distance_HA",
              "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"});
  // Eleven marks for three labels, three symmetry codes, three distances, the angle and the flag.
  out.push_back(vdl::structure_io::detail::Row_Of_Marks(11));
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.push_back(Cif_Separator());
  out.emplace_back("# Additional structures (last six sections and associated data_? identifiers) ");
  out.emplace_back("# may be added at this point.                                                 ");
  out.push_back(Cif_Separator());
}

// The items of phase p; a data line opens its block unless block is empty
// (the first phase, whose block the report's items opened).
void Phase_Block(Cif_Lines& out, int32_t p, int32_t n, const std::string& block) {
  // A pattern given as integrated intensities is treated like single-crystal data even though
  // ICRYG is 0. The result is handed to the section writers, so the specimen, measurement and
  // refinement items of a phase agree on one kind of experiment.
  const bool powder = Pcr.ICRYG == 0 && !Pcr_Pat(n).Int_Pattern;
  B(out);
  if (!block.empty()) {
    out.push_back(Padded_To("data_" + block, 35));
    B(out);
  }
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 5. CHEMICAL DATA");
  B(out);
  Field(out, "_chemical_name_systematic");
  Items35(out, {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
                "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
                "_chemical_formula_weight", "_chemical_melting_point"});
  out.emplace_back("_chemical_compound_source         ?       # for minerals and ");
  out.emplace_back("                                          # natural products");
  B(out);
  // Atom_Types finishes section 5 with its own separator, which is why the heading of section 6
  // follows directly.
  Atom_Types(out, p, n);
  out.emplace_back(powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  B(out);
  const vdl::symmetry::Space_Group g = setup::Site_Group(p);
  // An item needs a value: "?" when the group has no crystal system.
  const std::string crystal_system(vdl::Used(g.Crystal_System));
  out.push_back("_symmetry_cell_setting                " +
                (crystal_system.empty() ? std::string("?") : crystal_system));
  out.push_back("_symmetry_space_group_name_H-M       '" + g.HM_Symbol + "'");
  out.push_back("_symmetry_space_group_name_Hall      '" + g.Hall_Symbol + "'");
  B(out);
  out.emplace_back("loop_");
  out.emplace_back("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // Bounded by the multiplicity and by the number of texts, whichever is smaller, so a group with
  // fewer texts than operators is not read past its end.
  for (int32_t k = 0; k < g.General_Multiplicity && k < static_cast<int32_t>(g.Operator_Texts.size()); ++k) {
    // A copy, so that the trailing blanks can be cut without touching the group. The quotes added
    // below keep a text with inner blanks one CIF value.
    std::string t = g.Operator_Texts[static_cast<std::size_t>(k)];
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back("'" + t + "'");
  }
  B(out);
  // Cell and specimen belong together under section 6; Specimen closes the list of crystal data in
  // the layout that fits the kind of experiment.
  Cell_Items(out, p, n);
  Specimen(out, powder);
  B(out);
  out.emplace_back("# The next four fields are normally only needed for transmission experiments.");
  B(out);
  Items(out,
        {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
         "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  B(out);
  out.push_back(Cif_Separator());
  B(out);
  out.emplace_back("# 7. EXPERIMENTAL DATA");
  B(out);
  Field(out, "_exptl_special_details");
  // The place of measurement and the calibration method are powder items, so a single-crystal
  // report passes over them.
  if (powder) {
    B(out);
    Lines(out, {"# The following item is used to identify the equipment used to record ",
                "# the powder pattern when the diffractogram was measured at a laboratory ",
                "# other than the authors' home institution, e.g. when neutron or synchrotron",
                "# radiation is used."});
    B(out);
    Field(out, "_pd_instr_location");
    Lines(out, {"_pd_calibration_special_details           # description of the method used",
                "                                          # to calibrate the instrument", "; ?", ";"});
  }
  // The order of these calls must follow the printed section numbers: the first two fill section 7
  // under the heading above, and the others write the headings of sections 8 to 10 themselves.
  Radiation(out, p, n);
  Measurement(out, n, powder);
  Refinement_Data(out, p, n, powder);
  Atom_Sites(out, p);
}

}  // namespace

// Adds the six betas, each weighted by the matching element of the direct metric tensor. In an
// orthogonal cell with a = 10, a first beta of 0.001 adds 100 * 0.001 / 59.22 = 0.00169; three
// equal axes and betas give 0.00507, the U of each axis.
float Ueq_Of_Betas(int32_t a, const vdl::cell::Cell_Type& cell, float& sigma) {
  // Ueq = trace(U_cart) / 3 = sum_ij beta_ij (a_i . a_j) / (3 2pi^2).
  static constexpr std::array<std::array<int, 2>, 6> ij{{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  double u = 0.0, s = 0.0;
  for (std::size_t k = 0; k < 6; ++k) {
    // An off-diagonal beta stands for two equal elements of the symmetric tensor, so its weight is
    // doubled.
    const double w = cell.GD[static_cast<std::size_t>(ij[k][0])][static_cast<std::size_t>(ij[k][1])] *
                     (k < 3 ? 1.0 : 2.0) / (3.0 * Two_Pi2);
    const int32_t slot = 13 + static_cast<int32_t>(k);
    u += w * Atom_Value(a, slot);
    // The deviations are added as magnitudes and not in squares, which gives the largest value
    // they can reach together. Betas that were not refined add nothing.
    s += std::fabs(w) * Sigma_Of(Atom_Param_No(a, slot));
  }
  sigma = static_cast<float>(s);
  return static_cast<float>(u);
}

bool Write_Structure_Cif(const std::string& file_name, int32_t nphase, int32_t pattern) {
  // The array outlives a call, so without this a second report would leave out species listed in
  // the first.
  Species_Listed.fill(false);
  Cif_Lines out;
  std::set<std::string> used;
  std::vector<std::string> blocks;
  // All names are settled before any text is written, because Global_Block needs the first one.
  // The set used is shared by the calls so that a name given to one phase is known when the next
  // is named.
  for (int32_t p = 1; p <= nphase; ++p) blocks.push_back(Cif_Block_Name(Phase(p).Phase_Name, p, used));
  Banner(out);
  // Without phases the report still opens a block, named "global", and holds just the report-wide
  // items.
  Global_Block(out, blocks.empty() ? std::string("global") : blocks.front());
  // Phase 1 gets an empty name because its block is already open; a second data line there would
  // split its items from the report-wide ones. Later phases look up their name with p - 1, as the
  // vector is zero-based.
  for (int32_t p = 1; p <= nphase; ++p)
    Phase_Block(out, p, pattern, p == 1 ? std::string() : blocks[static_cast<std::size_t>(p - 1)]);
  B(out);
  vdl::structure_io::detail::Cif_Character_Set_Trailer(out);
  return Write_Report_File(file_name, out, {Cif_Banner});
}

}  // namespace qd::final_output
