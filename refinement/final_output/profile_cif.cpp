// The powder profile CIF of a pattern: instrument and specimen items, the
// agreement factors, the points and the reflections.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/reflection_files.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/structure_io/cif_template.hpp"

namespace qd::final_output {

namespace {

using Lines_Out = std::vector<std::string>;

// A fixed-width field that keeps a blank before it: a value that fills the
// whole field (an index of -100, a multiplicity of 192) does not run into
// the field before.
std::string Separated(const char* format, records::Item v) {
  std::string s = Cif_Text(format, {v});
  // An index of -100 fills its four columns and becomes " -100", while 12 already starts with
  // blanks and is left alone. The field may thus grow by one column, which is harmless where
  // values are separated by blanks.
  if (s.empty() || s[0] != ' ') s.insert(0, 1, ' ');
  return s;
}

// Both limits count as excluded. The value must be on the scale of the stored limits, so
// Point_Rows passes the abscissa before the zero is taken off.
bool Excluded(int32_t n, float x) {
  const Pattern_Params& pat = Pattern(n);
  for (int32_t j = 0; j < Pcr_Pat(n).NEXCRG && j < Max_Excluded; ++j)
    if (x >= pat.Excl_Low[static_cast<std::size_t>(j)] && x <= pat.Excl_High[static_cast<std::size_t>(j)])
      return true;
  return false;
}

// Appends the part of the file that the user fills in: fixed item names with "?" as value and the
// hints that explain them. Nothing from the refinement enters here. The lines are built in t with
// the shared CIF helpers and then copied to out at one common width.
void Template(Lines_Out& out) {
  using namespace vdl::structure_io::detail;
  Cif_Lines t;
  // The value follows directly on the padding, so this suits names shorter than 31 characters; a
  // longer one would touch its "?" and be read as part of the name.
  auto q31 = [&](const char* name) { t.push_back(Padded_To(name, 31) + "?"); };
  auto q35 = [&](const char* name) { t.push_back(Padded_To(name, 34) + "?"); };
  // Puts the first hint on the item's own line from column 43 and each further hint on a line
  // below at the same column, then closes the group with a blank line.
  auto group = [&](const char* name, std::initializer_list<const char*> comments) {
    bool first = true;
    for (const char* c : comments) {
      t.push_back(first ? Padded_To(Padded_To(name, 34) + "?", 42) + c : std::string(42, ' ') + c);
      first = false;
    }
    B(t);
  };
  t.push_back("#" + std::string(78, '='));
  t.emplace_back("# 9. INSTRUMENT CHARACTERIZATION");
  B(t);
  Field(t, "_exptl_special_details");
  B(t);
  t.emplace_back("# if regions of the data are excluded, the reason(s) are supplied here:");
  Field(t, "_pd_proc_info_excluded_regions");
  B(t);
  Lines(t, {"# The following item is used to identify the equipment used to record",
            "# the powder pattern when the diffractogram was measured at a laboratory",
            "# other than the authors' home institution, e.g. when neutron or synchrotron",
            "# radiation is used."});
  B(t);
  Field(t, "_pd_instr_location");
  // The semicolons must stand in the first column: there they open and close a CIF text field,
  // here one holding just the "?".
  Lines(t, {"_pd_calibration_special_details           # description of the method used",
            "                                          # to calibrate the instrument", "; ?", ";"});
  B(t);
  for (const char* n :
       {"_diffrn_ambient_temperature", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"})
    q31(n);
  // The name fills the 31 columns: a blank keeps it from its value.
  t.emplace_back("_diffrn_measurement_device_type ?");
  q31("_diffrn_detector");
  t.emplace_back("_diffrn_detector_type          ?  # make or model of detector");
  B(t);
  t.emplace_back("_pd_meas_scan_method           ?  # options are 'step', 'cont',");
  t.push_back(std::string(34, ' ') + "# 'tof', 'fixed' or");
  t.push_back(std::string(34, ' ') + "# 'disp' (= dispersive)");
  Field(t, "_pd_meas_special_details", ";  ?");
  B(t);
  t.emplace_back("# The following two items identify the program(s) used (if appropriate).");
  q35("_computing_data_collection");
  q35("_computing_data_reduction");
  B(t);
  Lines(t, {"# Describe any processing performed on the data, prior to refinement.",
            "# For example: a manual Lp correction or a precomputed absorption correction"});
  q35("_pd_proc_info_data_reduction");
  B(t);
  t.emplace_back("# The following item is used for angular dispersive measurements only.");
  B(t);
  q35("_diffrn_radiation_monochromator");
  B(t);
  Lines(t, {"# The following items are used to define the size of the instrument.",
            "# Not all distances are appropriate for all instrument types."});
  B(t);
  for (const char* n : {"_pd_instr_dist_src/mono", "_pd_instr_dist_mono/spec", "_pd_instr_dist_src/spec",
                        "_pd_instr_dist_spec/anal", "_pd_instr_dist_anal/detc", "_pd_instr_dist_spec/detc"})
    q35(n);
  B(t);
  t.emplace_back("# 10. Specimen size and mounting information");
  B(t);
  Lines(t, {"# The next three fields give the specimen dimensions in mm.  The equatorial",
            "# plane contains the incident and diffracted beam."});
  B(t);
  group("_pd_spec_size_axial", {"# perpendicular to", "# equatorial plane"});
  group("_pd_spec_size_equat", {"# parallel to", "# scattering vector", "# in transmission"});
  group("_pd_spec_size_thick", {"# parallel to", "# scattering vector", "# in reflection"});
  t.emplace_back("_pd_spec_mounting                         # This field should be");
  t.push_back(std::string(42, ' ') + "# used to give details of the");
  t.push_back(std::string(42, ' ') + "# container.");
  Lines(t, {"; ?", ";"});
  B(t);
  group("_pd_spec_mount_mode", {"# options are 'reflection'", "# or 'transmission'"});
  group("_pd_spec_shape", {"# options are 'cylinder'", "# 'flat_sheet' or 'irregular'"});
  // Every line is brought to 92 columns here, so the helpers above need not care about line
  // length.
  for (const std::string& l : t) out.push_back(Padded_To(l == " " ? std::string() : l, 92));
}

}  // namespace

namespace {

// The points of pattern n outside its excluded regions: number, abscissa
// (corrected by the zero), observed intensity with its sigma, calculated
// intensity and background; then their count.
void Point_Rows(int32_t n, float zero, Lines_Out& out) {
  using vdl::structure_io::detail::Padded_To;
  const Pcr_Pattern& pc = Pcr_Pat(n);
  const Pattern_Params& pat = Pattern(n);
  const Irf_Values& irf = Irf(n);
  // The refined constant comes first, that of the resolution data stands in when it is zero. If
  // both are zero, a time-of-flight point gets "?" instead of a division by zero.
  const float dtt1 = pat.Dtt1_Eff != 0.0f ? pat.Dtt1_Eff : irf.Dtt1_i;
  int32_t written = 0;
  for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(n - 1)]; ++i) {
    const float x = Arr.TXV(i, n);
    // Skipped points leave gaps in the numbering, since i stays the point's number in the pattern:
    // with points 3 to 5 of 10 excluded, the rows are 1, 2 and 6 to 10, and the count at the end
    // is 7.
    if (pc.NEXCRG > 0 && Excluded(n, x)) continue;
    std::string line = Cif_Text("(i6)", {i}) + "   ";
    // The abscissa must match the column name chosen in Write_Profile_Cif. Time of flight becomes
    // a d-spacing by the linear constant alone: x = 10010 with a zero of 10, no further zero and a
    // constant of 5000 gives 2.0000. Energies are multiplied by 1000, angles only lose the zero.
    if (pc.IXUNIT == 1)
      line += dtt1 != 0.0f ? Cif_Text("(f8.4)", {(x - zero - irf.Zero_i) / dtt1}) : std::string("       ?");
    else if (pc.IXUNIT == 2)
      line += Cif_Text("(f11.1)", {(x - zero) * 1000.0f});
    else
      line += Cif_Text("(f8.4)", {x - zero});
    // The intensity from column 21, or one blank after a wider abscissa.
    line = line.size() < 20 ? Padded_To(line, 20) : line + " ";
    const float var = Arr.VAR(i, n);
    // A variance that is zero or negative gives a sigma of 0, which avoids the root of a negative
    // number.
    line += Cif_Value(Arr.Y(i, n), var > 0.0f ? std::sqrt(var) : 0.0f, 30) + " " +
            Cif_Text("(2f18.4)", {Arr.YC(i, n), Arr.BK(i, n)});
    out.push_back(Padded_To(line, 132));
    ++written;
  }
  // A data name after the last row ends the loop for a CIF reader, so this count must come after
  // all points; it holds the rows written, not the points measured.
  out.push_back(Cif_Text("(a,i7)", {"_pd_proc_number_of_points", written}));
  out.emplace_back(" ");
}

// The loop of the reflections of pattern n within its range and outside its
// excluded regions.
void Reflection_Rows(int32_t n, float zero, Lines_Out& out) {
  using vdl::structure_io::detail::Padded_To;
  const Pcr_Pattern& pc = Pcr_Pat(n);
  const Pattern_Params& pat = Pattern(n);
  out.push_back(Padded_To("loop_", 31));
  // The rows below give their values in just this order; a name added, dropped or moved here needs
  // the same change there.
  for (const char* h : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                        "_pd_refln_phase_id", "_refln_observed_status", "_refln_F_squared_meas",
                        "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing"})
    out.push_back(Padded_To(std::string(6, ' ') + h, 31));
  int32_t nref = 0;
  // The reflections of all phases share one list, so its length is the sum of the phases' counts,
  // held to the size of the tables.
  for (int32_t ph = 1; ph <= Max_Phases; ++ph) nref += Phase_Pat(ph, n).Nrefl_Phase;
  nref = std::min(nref, Dim.MaxREFLX);
  for (int32_t r = 1; r <= nref; ++r) {
    const float pos = Arr.REFS(r, 2, n);
    // The stored positions do not contain the zero, so the zero is taken off the pattern's limits
    // instead. With Thmin 10 and a zero of 0.1 the lower limit is 9.9, and a reflection stored at
    // 9.95 is listed.
    if (pos < pat.Thmin - zero || pos > pat.Thmax - zero || (pc.NEXCRG > 0 && Excluded(n, pos))) continue;
    const int32_t word = Arr.IREFS(r, n);
    const detail::Refl_Word c = detail::Decode_Refl_Word(word);
    const int32_t ph = c.ph;
    const int32_t hkl[3] = {c.h, c.k, c.l};
    std::string row;
    const int32_t v = Arr.IHKL(r, n);
    // A reflection that belongs to a propagation vector is listed with fractional indices, the
    // vector added to hkl: 1 0 0 with k = (0.5, 0, 0) gives 1.50 0.00 0.00. The index counts from
    // 1; 0 or a value beyond the phase's vectors leaves plain integers.
    if (ph >= 1 && ph <= Max_Phases && v > 0 && v <= Phase(ph).Nvk) {
      const Vec3R& k = Phase(ph).Prop_Vectors[static_cast<std::size_t>(v - 1)];
      for (std::size_t q = 0; q < 3; ++q) row += Separated("(f7.2)", static_cast<float>(hkl[q]) + k[q]);
    } else {
      for (int32_t q : hkl) row += Separated("(i4)", q);
    }
    // The status is "o" for every row, whatever the intensity. The phase angle is turned from
    // radians into degrees.
    row += Separated("(i3)", Arr.MLT(r, n)) + Separated("(i3)", ph) + "  o  " +
           Cif_Text("(2f14.4,f8.2,f10.5)",
                    {Observed_F2(n, r), Arr.FF(r, n), Arr.FHASEN(r, n) * 57.29578f, Arr.REFS(r, 4, n)});
    out.push_back(row);
  }
}

}  // namespace

// Gathers the whole file as lines in memory and writes it in one call at the end, so the result is
// that of Write_Lines_File and nothing is on disk before. The agreement factors and profile arrays
// are read as they stand and must already be computed for pattern n.
bool Write_Profile_Cif(const std::string& file_name, int32_t n) {
  using vdl::structure_io::detail::Padded_To;
  Lines_Out out;
  const std::string bar = "#" + std::string(46, '=');
  out.emplace_back(" ");
  out.push_back(bar);
  out.push_back(Cif_Text("(a,i3)", {"# Powder diffraction pattern number ", n}));
  out.push_back(bar);
  out.emplace_back(" ");
  // Slot 0 holds the job's name, so pattern n has its file name in slot n without the usual step
  // back by one.
  std::string data = n >= 1 && n <= Max_Patterns ? Pcr.File_Names[static_cast<std::size_t>(n)]
                                                 : std::string();
  while (!data.empty() && data.back() == ' ') data.pop_back();
  // The block name is formed from the last path component only: "runs/lab.dat" gives "lab.dat".
  if (const auto slash = data.find_last_of('/'); slash != std::string::npos) data = data.substr(slash + 1);
  // Without a file name the block gets a fixed heading, and its identifier is left as "?" for the
  // user.
  if (data.find_first_not_of(' ') == std::string::npos) {
    out.emplace_back("data_profile");
    out.emplace_back(" ");
    out.emplace_back("_pd_block_id      ?");
  } else {
    // The set of names already taken starts empty because this file holds a single data block.
    std::set<std::string> used;
    const std::string block = Cif_Block_Name(data, n, used);
    out.push_back("data_" + block);
    out.emplace_back(" ");
    out.push_back("_pd_block_id    " + block);
  }
  // Has to follow the data_ heading, since CIF items must belong to a data block.
  Template(out);

  const Pcr_Pattern& pc = Pcr_Pat(n);
  const Pattern_Params& pat = Pattern(n);
  // Patterns count from 1 and this table from 0.
  const Pattern_Stats& st = Stats[static_cast<std::size_t>(n - 1)];
  out.emplace_back("     ");
  // Job types outside these three groups get no probe line at all, rather than a wrong one.
  const int32_t job = pc.JOBTYP;
  if (job == 0 || job == 2) out.emplace_back("_diffrn_radiation_probe                x-rays ");
  if (job == 1 || job == 3) out.emplace_back("_diffrn_radiation_probe                neutrons ");
  if (job == 4 || job == -4) out.emplace_back("_diffrn_radiation_probe                electrons ");
  // The pattern's own wavelength, or the angle of its bank.
  const detail::Export_Radiation radiation = detail::Radiation_Of(0, n);
  // Written only for an angular pattern that has a wavelength; the bank angle below depends on its
  // own value alone, so either line can be absent.
  if (pc.IXUNIT == 0 && radiation.Wavelength)
    out.push_back(Cif_Text("(a,f10.4)", {"_diffrn_radiation_wavelength        ", *radiation.Wavelength}));
  if (radiation.Bank_2Theta)
    out.push_back(Cif_Text("(a,f10.4)", {"_pd_meas_2theta_fixed               ", *radiation.Bank_2Theta}));
  out.emplace_back("     ");
  out.emplace_back("#  The following profile R-factors are NOT CORRECTED for background");
  out.emplace_back("#  The sum is extended to all non-excluded points.");
  out.emplace_back("#  These are the current CIF standard");
  out.emplace_back(" ");
  // The statistics are kept in percent and CIF expects fractions: an Rwp of 12.5 is written as
  // 0.125000.
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_R_factor          ", st.Rp / 100.0f}));
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_wR_factor         ", st.Rwp / 100.0f}));
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_wR_expected       ", st.Rexp / 100.0f}));
  out.emplace_back(" ");
  out.emplace_back("#  The following profile R-factors are CORRECTED for background");
  out.emplace_back("#  The sum is extended to all non-excluded points.");
  out.emplace_back("#  These items are not in the current CIF standard, but are defined above");
  out.emplace_back(" ");
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_cR_factor          ", st.Rp_Net / 100.0f}));
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_cwR_factor         ", st.Rwp_Net / 100.0f}));
  // The expected factor without background is kept in a table of its own, not with the other
  // statistics, again by pattern from 0.
  out.push_back(Cif_Text("(a,f12.6)", {"_pd_proc_ls_prof_cwR_expected       ",
                                       Rexp_Net[static_cast<std::size_t>(n - 1)] / 100.0f}));
  out.emplace_back(" ");
  out.emplace_back("#  The following items are not in the CIF standard, but are defined above");
  out.emplace_back(" ");
  // Chi-squared is a ratio, not a percentage, so it is written without the division by 100.
  out.push_back(Cif_Text("(a,f12.4)", {"_pd_proc_ls_prof_chi2           ", st.Chi2}));
  out.push_back(Cif_Text("(a,f12.4)", {"_pd_proc_ls_prof_echi2          ", st.Chi2_B}));

  out.emplace_back("  ");
  out.emplace_back("_pd_proc_ls_background_function   ");
  out.emplace_back(";   Quandrel Background function number  ");
  // The first semicolon closes the background text opened just above, and the ones that follow
  // pair up in the same way. Removing or indenting one would make the reader swallow the next
  // items as text.
  for (const char* l :
       {";", "", "_exptl_absorpt_process_details", ";   Quandrel Absorption/surface roughness correction    ",
        " No correction is applied ?.", ";", "", "_pd_proc_ls_profile_function", ";", ";",
        "_pd_proc_ls_peak_cutoff 0.00500"})
    out.push_back(Padded_To(l, 79));
  // The quotes are needed because the value contains blanks.
  out.emplace_back("_pd_calc_method  \"   Rietveld Refinement\" ");
  out.push_back(std::string(79, ' '));
  // The abscissa name of a time-of-flight or energy pattern is not repeated
  // here as a name without a value: CIF readers refuse it.
  out.emplace_back("#---- raw/calc data loop -----   ");
  // Points, reflections and the processed range all use this one zero, which keeps their abscissas
  // consistent with each other.
  const float zero = Pattern_Value(Pat_Zero, n);
  // These items are angles, so other patterns leave them out. The measured range is raw, the
  // processed one has the zero removed: Thmin 10 with a zero of 0.05 gives 10 and 9.95. A constant
  // shift leaves the step unchanged.
  if (pc.IXUNIT == 0) {
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_meas_2theta_range_min ", pat.Thmin}));
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_meas_2theta_range_max ", pat.Thmax}));
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_meas_2theta_range_inc ", pat.Step}));
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_proc_2theta_range_min ", pat.Thmin - zero}));
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_proc_2theta_range_max ", pat.Thmax - zero}));
    out.push_back(Cif_Text("(a,f14.6)", {"_pd_proc_2theta_range_inc ", pat.Step}));
  }
  out.emplace_back(" ");
  out.emplace_back("loop_");
  out.emplace_back("_pd_proc_point_id");
  out.emplace_back(pc.IXUNIT == 0   ? "_pd_proc_2theta_corrected   "
                   : pc.IXUNIT == 1 ? "_pd_proc_d_spacing "
                                    : "_pd_proc_energy_incident  ");
  // With the point number and the abscissa these make five columns, the five values Point_Rows
  // writes per row. The order must stay the same in both places.
  Lines_Out names{"_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", " "};
  out.insert(out.end(), names.begin(), names.end());

  // Must come straight after the loop's names; any other item in between would leave the loop
  // without values.
  Point_Rows(n, zero, out);
  Reflection_Rows(n, zero, out);
  out.emplace_back(" ");
  vdl::structure_io::detail::Cif_Character_Set_Trailer(out);
  return Write_Lines_File(file_name, out);
}

}  // namespace qd::final_output
