// The keyword form and the listing of the current instrument.
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/internal.hpp"

namespace vdl::instrument {

namespace {

// A motor name in its 12 columns; one holding a blank is quoted so that the
// keyword form reads back to the same name.
std::string Motor_Name(const std::string& name) {
  // The 14 columns are the same 12 plus the two quotes, so quoting costs the name no room. A
  // quoted name pushes the numbers of its line two columns to the right of an unquoted one.
  if (name.find(' ') == std::string::npos) return Padded(name, 12);
  return Padded("\"" + name + "\"", 14);
}

// Appends one line per motor: the name, lower limit, upper limit and offset. The spans are indexed
// without a check, so n must not exceed their length (15 for angles, 10 for displacements); n of 0
// or less appends nothing.
void Motor_Lines(std::vector<std::string>& out, std::int32_t n, std::span<const std::string> names,
                 std::span<const std::array<float, 2>> limits, std::span<const float> offsets) {
  for (std::int32_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    out.push_back("      " + Motor_Name(names[i]) +
                  records::Formatted_Text("(2f8.2,f10.4)", {limits[i][0], limits[i][1], offsets[i]}));
  }
}

// Builds the whole instrument definition in memory from Current_Instrm and Current_Orient, one
// string per record. Lines are keyword first, and the Laue test decides which wavelength and
// matrix lines appear.
std::vector<std::string> Keyword_Form() {
  const Diffractometer& d = Current_Instrm;
  const Orientation& o = Current_Orient;
  // The match is case-sensitive and may fall anywhere in geom. Listing makes the same test, and
  // the two must agree for both outputs to treat an instrument alike.
  const bool laue = d.geom.find("Laue") != std::string::npos;
  std::vector<std::string> out;
  out.push_back("INFO " + d.info);
  out.push_back("NAME " + d.name);
  out.push_back("GEOM " + records::Formatted_Text("(i3)", {d.igeom}) + "  " + d.geom);
  out.push_back("BLFR " + d.bl_frame);
  out.push_back("DIST_UNITS " + d.dist_units);
  out.push_back("ANGL_UNITS " + d.angl_units);
  // The unused tail of det_type is dropped so that ipsd and its number follow the type text
  // closely.
  out.push_back("DET_TYPE " + std::string(Used(d.det_type)) + " ipsd " +
                records::Formatted_Text("(i3)", {d.ipsd}));
  out.push_back("DIST_DET " + records::Formatted_Text("(f8.3)", {d.dist_sample_det}));
  if (laue) {
    out.push_back("LAMBDA_MIN: " + records::Formatted_Text("(f8.3)", {d.wave_min}));
    out.push_back("LAMBDA_MAX: " + records::Formatted_Text("(f8.3)", {d.wave_max}));
  }
  // Horizontal comes before vertical here, for the sizes and then for the pixel counts, the
  // reverse of the field order in Diffractometer.
  out.push_back("DIM_XY " +
                records::Formatted_Text("(2f8.3,2i5)", {d.horiz_size, d.vert_size, d.np_horiz, d.np_vert}));
  out.push_back("GAPS_DET " + records::Formatted_Text("(2f8.4)", {d.anode_gap, d.cathode_gap}));
  out.push_back("WAVE " + records::Formatted_Text("(f8.5)", {o.wavelength}));
  // A Laue instrument gets no UBMAT, so reading its file back leaves Current_Orient without a
  // matrix from the file. The matrix of other instruments goes out one row per record.
  if (!laue) {
    out.push_back("UBMAT");
    for (const auto& row : o.ub) out.push_back(records::Formatted_Text("(3f14.9)", {row[0], row[1], row[2]}));
  }
  std::vector<records::Item> setting;
  // The outer loop runs over columns, so the nine values are e1, then e2, then e3. An e1 of (0, 1,
  // 0) therefore fills the first three places as 0, 1, 0; swapping the loops would write the
  // transpose.
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) setting.emplace_back(d.setting[i][j]);
  out.push_back("SETTING " + records::Formatted_Text("(9f6.1)", setting));
  out.push_back("NUM_ANG  " + records::Formatted_Text("(i4)", {d.num_ang}));
  out.push_back("NUM_DISP " + records::Formatted_Text("(i4)", {d.num_disp}));
  out.push_back("ANG_LIMITS");
  Motor_Lines(out, d.num_ang, d.ang_names, d.ang_limits, d.ang_offsets);
  // NUM_DISP is written even when it is 0, but the DISP_LIMITS heading appears only when motor
  // lines follow it.
  if (d.num_disp >= 1) {
    out.push_back("DISP_LIMITS");
    Motor_Lines(out, d.num_disp, d.disp_names, d.disp_limits, d.disp_offsets);
  }
  out.push_back("DET_OFF " +
                records::Formatted_Text("(3f10.4)", {d.det_offsets[0], d.det_offsets[1], d.det_offsets[2]}));
  // The shape test keeps at() inside the stored values: an unallocated alphas has 0 rows and fails
  // it for any real detector. The 512 limit bounds both the record length and the number of
  // records.
  if (!laue && d.np_horiz <= 512 && d.np_vert <= 512 && d.alphas.rows == d.np_horiz &&
      d.alphas.columns == d.np_vert) {
    out.push_back("DET_ALPHAS");
    // The repeat count puts a whole detector row in one record: 64 horizontal pixels give
    // "(64f8.4)", a line of 512 characters. The horizontal pixel is the first index of alphas.
    const std::string format = "(" + std::to_string(d.np_horiz) + "f8.4)";
    for (std::int32_t j = 0; j < d.np_vert; ++j) {
      std::vector<records::Item> row;
      for (std::int32_t i = 0; i < d.np_horiz; ++i) row.emplace_back(d.alphas.at(i, j));
      out.push_back(records::Formatted_Text(format, row));
    }
  }
  return out;
}

// Builds the listing for people to read, with labels and units on the values. Unlike the keyword
// form, it shows UB for a Laue instrument too, and leaves out igeom, ipsd and the detector
// efficiencies.
std::vector<std::string> Listing() {
  const Diffractometer& d = Current_Instrm;
  const Orientation& o = Current_Orient;
  const bool laue = d.geom.find("Laue") != std::string::npos;
  const std::string dashes = " " + std::string(75, '-');
  std::vector<std::string> out = {
      dashes, " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---", dashes, ""};
  out.push_back("        INFO: " + d.info);
  out.push_back("        NAME: " + d.name);
  out.push_back("        GEOM: " + d.geom);
  out.push_back("    BL_FRAME: " + d.bl_frame);
  out.push_back("  DIST_UNITS: " + d.dist_units);
  out.push_back("  ANGL_UNITS: " + d.angl_units);
  out.push_back("    DET_TYPE: " + d.det_type);
  const std::string units = " " + d.dist_units;
  out.push_back("  DIST_SDETR: " + records::Formatted_Text("(f8.3)", {d.dist_sample_det}) + units);
  if (laue) {
    out.push_back("  LAMBDA_MIN: " + records::Formatted_Text("(f8.3)", {d.wave_min}) + " Angstroms");
    out.push_back("  LAMBDA_MAX: " + records::Formatted_Text("(f8.3)", {d.wave_max}) + " Angstroms");
  }
  out.push_back("  HORIZ_SIZE: " + records::Formatted_Text("(f8.3)", {d.horiz_size}) + units);
  out.push_back("   VERT_SIZE: " + records::Formatted_Text("(f8.3)", {d.vert_size}) + units);
  out.push_back("   ANODE_GAP: " + records::Formatted_Text("(f8.3)", {d.anode_gap}) + units);
  out.push_back(" CATHODE_GAP: " + records::Formatted_Text("(f8.3)", {d.cathode_gap}) + units);
  out.push_back("  HORIZ_PXEL: " + records::Formatted_Text("(i5)", {d.np_horiz}));
  out.push_back("   VERT_PXEL: " + records::Formatted_Text("(i5)", {d.np_vert}));
  // Shared by the angular and displacement motors so that both tables have one layout. With no
  // motors, the count and title are left out as well. Names are not quoted, since this text is not
  // read back.
  auto motors = [&](std::int32_t n, std::string_view count, std::string_view title,
                    std::span<const std::string> names, std::span<const std::array<float, 2>> limits,
                    std::span<const float> offsets) {
    if (n < 1) return;
    out.push_back(std::string(count) + records::Formatted_Text("(i5)", {n}));
    out.push_back(std::string(title));
    for (std::int32_t k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      out.push_back("         " + names[i] +
                    records::Formatted_Text("(3f9.3)", {limits[i][0], limits[i][1], offsets[i]}));
    }
  };
  motors(d.num_ang,
         "  NUMBER_ANG: ", "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ", d.ang_names,
         d.ang_limits, d.ang_offsets);
  motors(d.num_disp,
         "  NUMBER_DISP: ", "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ", d.disp_names,
         d.disp_limits, d.disp_offsets);
  out.push_back("  DET_OFFSET: " +
                records::Formatted_Text("(3f8.2)", {d.det_offsets[0], d.det_offsets[1], d.det_offsets[2]}));
  // Each line is one column of the setting matrix: j = 0 prints setting[0][0], setting[1][0],
  // setting[2][0] as e1.
  for (std::size_t j = 0; j < 3; ++j)
    out.push_back("   e" + std::to_string(j + 1) + "_COMPNT: " +
                  records::Formatted_Text("(3f8.3)", {d.setting[0][j], d.setting[1][j], d.setting[2][j]}));
  out.push_back("");
  out.push_back("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  out.push_back(dashes);
  out.push_back("");
  // Row i of UB and row i of its inverse share a line. The inverse is printed as stored, not
  // computed here, so it is only as current as the last update of Current_Orient.
  for (std::size_t i = 0; i < 3; ++i)
    out.push_back("  " + records::Formatted_Text("(3f11.6)", {o.ub[i][0], o.ub[i][1], o.ub[i][2]}) +
                  "        " +
                  records::Formatted_Text("(3f11.5)", {o.ub_inv[i][0], o.ub_inv[i][1], o.ub_inv[i][2]}));
  out.push_back("");
  // A Laue instrument has its wavelength range listed above instead of a single value.
  if (!laue)
    out.push_back("  WAVELENGTH:" + records::Formatted_Text("(f8.4)", {o.wavelength}) + " angstroms");
  return out;
}

}  // namespace

// Only the presence of keyword_form counts: passing false still selects the keyword form, and the
// listing needs the argument left out.
void Write_Instrument_Info(std::optional<std::int32_t> unit, std::optional<bool> keyword_form) {
  const int u = unit.value_or(6);
  // The chosen form is built completely before the first record is written, and the temporary
  // vector lives until the loop ends.
  for (const auto& line : keyword_form ? Keyword_Form() : Listing()) records::Write_Record(u, line);
}

}  // namespace vdl::instrument
