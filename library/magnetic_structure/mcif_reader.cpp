/*
 * Turns the lines of a magnetic CIF into a cell, a magnetic space group and a list of magnetic
 * atoms. Scan makes one pass: single items go straight into the group or the cell parameters,
 * while loop rows are stored as raw text together with the column numbers found in their headers.
 * The later steps then parse those stores in a fixed order, because atoms need the operators for
 * their multiplicity, and moments, constraints and types are matched to atoms that must already
 * exist. Errors travel through the shared magnetic-symmetry error flag, which the driver tests
 * between steps.
 */
#include "vdl/magnetic_structure/mcif_reader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_ops.hpp"
#include "vdl/magnetic_structure/induced_moments.hpp"
#include "vdl/magnetic_structure/internal.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::magnetic_structure {

namespace {

using detail::Contains;
using detail::Int_Text;
using detail::Left_Adjusted;
using detail::Reduce_Mod1;
using detail::Starts_With;
using vdl::magnetic::Mag_Sym_Op;
using vdl::magnetic::Rot3;
using vdl::magnetic::Set_Err_Magnetic_Symmetry;
using vdl::magnetic::Sym_Op;
using vdl::magnetic::Vec3R;
using vdl::structure_io::File_Lines;

// Item values are fitted to this length before Item drops their first and last characters.
constexpr std::size_t Stripped_Length = 40;
constexpr float U_To_B = 78.95683f;  // 8 pi^2
// The operators of one file: a magnetic cell of a few hundred centring
// translations times the 192 operators of a group stays well below.
constexpr int64_t Max_Operators = 1000000;

// The reading steps return no status. They set the library-wide flag, and their callers test it
// here before going on.
bool Failed() { return vdl::magnetic::Err_Magnetic_Symmetry; }

bool Read_Int(std::string_view text, int32_t& value) {
  return records::Read_List(text, {records::Target(value)}) == records::Ok;
}

// Words split at blanks; a text in single or double quotes is one word,
// returned without its quotes.
std::vector<std::string> Words(std::string_view line) {
  // Blanks inside quotes are kept, so 1 'x, -y, z' +1 gives the three words 1, "x, -y, z" and +1;
  // callers that need compact operator text remove the blanks afterwards.
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    // A quote counts only at the start of a word; inside a word it is an ordinary character.
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i];
      const std::size_t e = line.find(q, i + 1);
      // Without a closing quote the word runs to the end of the line, and i then lies past the
      // end, which stops the loop.
      const std::size_t stop = e == std::string_view::npos ? line.size() : e;
      w.emplace_back(line.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    const std::size_t e = line.find(' ', i);
    const std::size_t stop = e == std::string_view::npos ? line.size() : e;
    w.emplace_back(line.substr(i, stop - i));
    i = stop;
  }
  return w;
}

// The text with x, y, z written mx, my, mz.
std::string Moment_Text(std::string_view xyz) {
  // "-x,y,-z" becomes "-mx,my,-mz"; signs, commas and digits pass through unchanged.
  std::string s;
  for (const char c : xyz) {
    if (c == 'x' || c == 'y' || c == 'z') s += 'm';
    s += c;
  }
  return s;
}

// The x,y,z text of a moment text: every "m" and every blank removed, and
// u, v, w (the moment letters of other texts of the library) read as x, y, z.
std::string Xyz_Of_Moment_Text(std::string_view text) {
  // Both "mx,-my,mz" and "u,-v,w" become "x,-y,z", so the parsers for x,y,z texts can read moment
  // texts too.
  std::string s;
  for (const char c : text) {
    if (c == 'm' || c == ' ') continue;
    s += c == 'u' ? 'x' : (c == 'v' ? 'y' : (c == 'w' ? 'z' : c));
  }
  return s;
}

// Expansion along the first row, in integers and therefore exact. The sign tells a proper rotation
// (+1) from an improper one (-1), which the derived moment matrix needs.
int32_t Det(const Rot3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Called with factors of +1 or -1 once the operator is accepted, to flip a moment matrix or leave
// it as it is.
Rot3 Scaled(const Rot3& m, int32_t k) {
  Rot3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = k * m[i][j];
  return r;
}

// Value and standard deviation of one word when it is a CIF number (a
// comma never separates: "0,5" is no number).
bool Value_Sigma(std::string_view word, float& value, float& sigma) {
  return vdl::structure_io::Read_Cif_Number(word, value, sigma);
}

// The stores of a file's loops and the columns found in their headers.
struct Mcif_Reader {
  // The lines, the group and the atom list are held by reference and the name as a view, so they
  // must outlive the reader. The steps write directly into the caller's group and atoms.
  Mcif_Reader(const File_Lines& l, std::string_view name, Magnetic_Space_Group_Type& g, Magnetic_Atom_List& a)
      : lines(l), file_name(name), group(g), atoms(a) {}

  const File_Lines& lines;
  std::string_view file_name;
  Magnetic_Space_Group_Type& group;
  Magnetic_Atom_List& atoms;
  // Filled by Item during the scan and used afterwards to build the cell; parameters the file does
  // not give stay 0.
  Vec3R lengths{}, angles{}, lengths_sigma{}, angles_sigma{};

  // Raw data rows in file order, one string per line. An empty store means that no rows were
  // found, and Operators picks its source of operators by that test.
  std::vector<std::string> irreps, kvectors, types, constraints, ops_one, ops_two, centrings, sites, moments,
      equiv_ops;
  // Representation columns (1-based, 0 when absent).
  int32_t col_dim = 0, col_small = 0, col_direction = 0, col_action = 0, col_modes = 0;
  // True when the propagation vector is one bracketed column and not three separate components.
  bool bracketed = false;
  // Atom-site columns.
  int32_t col_label = 0, col_type = 0, col_x = 0, col_y = 0, col_z = 0, col_u = 0, col_b = 0, col_occ = 0,
          col_mult = 0, col_wyckoff = 0;
  // 1-based column of the x,y,z text in the equiv_ops rows; rows are stored there only once it is
  // nonzero.
  int32_t col_equiv = 0;
  bool two_loop_moments = false;

  int32_t Count() const { return static_cast<int32_t>(lines.Lines.size()); }
  // An index past the end gives an empty text, so header checks may look several lines ahead
  // without testing the count first.
  std::string Line(int32_t j) const {
    return j < Count() ? Left_Adjusted(lines.Lines[static_cast<std::size_t>(j)]) : std::string();
  }
  bool Is_Tag_Line(int32_t j) const {
    const std::string l = Line(j);
    return !l.empty() && l[0] == '_';
  }

  // Stores the data lines from j on; returns where the scan goes on.
  int32_t Collect(int32_t j, std::vector<std::string>& store) const {
    // An empty line ends the loop and is consumed. A tag, loop_ or data_ line also ends it but is
    // returned unconsumed, so that Scan can interpret it. Comment lines between rows are skipped,
    // and rows are appended to whatever the store already holds.
    for (; j < Count(); ++j) {
      const std::string l = Line(j);
      if (l.empty()) return j + 1;
      const std::string lower = vdl::strings::Lower_Copy(l);
      if (l[0] == '_' || Starts_With(lower, "loop_") || Starts_With(lower, "data_")) return j;
      if (l[0] == '#') continue;
      store.push_back(l);
    }
    return Count();
  }

  void Item(std::string_view line, std::string_view lower, std::size_t blank);
  int32_t Loop(int32_t j);
  int32_t Irrep_Loop(int32_t j);
  int32_t Kvector_Loop(int32_t j);
  int32_t Site_Loop(int32_t j, std::string_view key);
  int32_t Operation_Loop(int32_t j, std::vector<std::string>& store,
                         std::initializer_list<std::string_view> tags, std::string_view message,
                         bool* moments_column);
  void Scan();
  void Operators();
  void Representations();
  void Propagation_Vectors();
  void Atoms();
  void Moments();
  void Constraints();
  void Types();
  void Form_Factors();
};

// The key comes from the lower-case copy, so tags match in any case, while the value comes from
// the original line to keep the case of symbols. With no blank in the line the whole line is the
// key and the value is empty.
void Mcif_Reader::Item(std::string_view line, std::string_view lower, std::size_t blank) {
  const std::string key(lower.substr(0, blank));
  const std::string value = blank == std::string_view::npos ? std::string()
                                                            : Left_Adjusted(line.substr(blank + 1));
  std::string stripped = vdl::Fit(value, Stripped_Length);
  // The value is taken to be quoted: 'P n m a' gives P n m a. Fewer than two characters give an
  // empty text, which also keeps the subtraction from wrapping below zero.
  stripped = stripped.size() < 2 ? std::string() : stripped.substr(1, stripped.size() - 2);
  const std::string_view numbers = blank == std::string_view::npos ? std::string_view() : lower.substr(blank);

  // Tags listed in these calls must be in lower case, because key is.
  const auto is = [&](std::initializer_list<std::string_view> tags) {
    for (const auto t : tags)
      if (key == t) return true;
    return false;
  };
  if (is({"_magnetic_space_group_standard_setting"})) {
    // Index 1 is the letter after the opening quote, so 'yes' sets the flag.
    if (value.size() > 1 && (value[1] == 'y' || value[1] == 'Y')) group.Standard_Setting = true;
  } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m"})) {
    group.Parent_Symbol = vdl::Fit(stripped, vdl::magnetic::Parent_Symbol_Length);
  } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
    // A space-group number, or 0 when the file leaves it unknown.
    if (!Read_Int(numbers, group.Parent_Number) || group.Parent_Number < 0 || group.Parent_Number > 230)
      Set_Err_Magnetic_Symmetry(" Error reading the number of the parent space group");
  } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns"})) {
    // Group numbers are kept as text from the unstripped value, unlike the symbols, which lose
    // their quotes.
    group.BNS_Number = vdl::Fit(value, vdl::magnetic::Group_Number_Text_Length);
  } else if (is({"_magnetic_space_group_bns_name", "_space_group.magn_name_bns"})) {
    group.BNS_Symbol = vdl::Fit(stripped, vdl::magnetic::Group_Symbol_Length);
  } else if (is({"_magnetic_space_group_og_number", "_space_group.magn_number_og"})) {
    group.OG_Number = vdl::Fit(value, vdl::magnetic::Group_Number_Text_Length);
  } else if (is({"_magnetic_space_group_og_name", "_space_group.magn_name_og"})) {
    group.OG_Symbol = vdl::Fit(stripped, vdl::magnetic::Group_Symbol_Length);
  } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                 "_magnetic_space_group_transform_from_parent_pp_abc"})) {
    group.Transform_From_Parent = stripped;
  } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                 "_magnetic_space_group_transform_to_standard_pp_abc"})) {
    group.Transform_To_Standard = stripped;
  } else {
    // Two accepted spellings and the name used in the error message. The order matters: entries 0
    // to 2 are lengths and 3 to 5 are angles, and p - 3 below indexes the angles.
    static constexpr std::array<std::array<std::string_view, 3>, 6> Cell_Items = {{
        {"_magnetic_cell_length_a", "_cell_length_a", "a"},
        {"_magnetic_cell_length_b", "_cell_length_b", "b"},
        {"_magnetic_cell_length_c", "_cell_length_c", "c"},
        {"_magnetic_cell_angle_alpha", "_cell_angle_alpha", "alpha"},
        {"_magnetic_cell_angle_beta", "_cell_angle_beta", "beta"},
        {"_magnetic_cell_angle_gamma", "_cell_angle_gamma", "gamma"},
    }};
    for (std::size_t p = 0; p < Cell_Items.size(); ++p) {
      if (key != Cell_Items[p][0] && key != Cell_Items[p][1]) continue;
      std::array<float, 1> v{}, s{};
      const std::string written = vdl::Trimmed(numbers, vdl::Trim::Both);
      if (!Value_Sigma(written, v[0], s[0])) {
        Set_Err_Magnetic_Symmetry(" Error reading the magnetic unit cell parameter '" +
                                  std::string(Cell_Items[p][2]) + "' -> " + written + " is not a number");
        return;
      }
      if (p < 3) {
        lengths[p] = v[0];
        lengths_sigma[p] = s[0];
      } else {
        angles[p - 3] = v[0];
        angles_sigma[p - 3] = s[0];
      }
      // Length a alone marks the cell as given; without it the caller's cell is not touched, even
      // if other parameters were read.
      if (p == 0) group.Magnetic_Cell_Given = true;
    }
  }
}

// The line j holds the id, which is column 1, so the header line at t = 0 is column 2. Up to six
// more tags are taken in whatever order the file has them.
int32_t Mcif_Reader::Irrep_Loop(int32_t j) {
  int32_t h = j + 1;
  for (int32_t t = 0; t < 6 && h < Count(); ++t, ++h) {
    const std::string l = Line(h);
    const int32_t col = t + 2;
    // This test must precede the "_irrep_dimension" one, since "_small_irrep_dimension" contains
    // that text and would otherwise be taken for the full dimension.
    if (Contains(l, "_small_irrep_dimension") || Contains(l, "_irrep_small_dimension")) {
      col_small = col;
    } else if (Contains(l, "_irrep_dimension")) {
      col_dim = col;
    } else if (Contains(l, "_irrep_direction_type")) {
      col_direction = col;
    } else if (Contains(l, "_irrep_action")) {
      col_action = col;
    } else if (Contains(l, "_irrep_modes_number")) {
      col_modes = col;
    } else if (!Contains(l, "_irrep_presence")) {
      // The presence tag uses up a column without being stored; anything else ends the header. If
      // that is another tag line, Collect stops on it at once and stores no rows.
      break;
    }
  }
  return Collect(h, irreps);
}

// Two headers are accepted after the id: three component tags, or a single kxkykz tag that ends
// the header early. Returning Count() on an error places the scan at the end of the file.
int32_t Mcif_Reader::Kvector_Loop(int32_t j) {
  int32_t h = j + 1;
  for (int32_t t = 0; t < 3; ++t) {
    const std::string l = Line(h);
    if (!Contains(l, "_magnetic_propagation_vector")) {
      Set_Err_Magnetic_Symmetry(" Error reading the propagation vector loop");
      return Count();
    }
    ++h;
    if (Contains(l, "_magnetic_propagation_vector_kxkykz")) {
      bracketed = true;
      break;
    }
  }
  return Collect(h, kvectors);
}

// The atom-site loop, keyed by the label or by one of the other site tags
// when the label comes later in the header. Every tag line of the header
// takes a column.
int32_t Mcif_Reader::Site_Loop(int32_t j, std::string_view key) {
  const bool keyed_by_label = key == "_magnetic_atom_site_label" || key == "_atom_site_label";
  // When the key is another site tag, 0 stays here until the label tag is met further down the
  // header.
  col_label = keyed_by_label ? 1 : 0;
  int32_t h = j;
  // The walk starts at the key line itself, so a key such as _atom_site_fract_x also gets its
  // column. Unknown tags still advance col, which keeps later columns aligned with the words of a
  // row.
  for (int32_t col = 1; h < Count(); ++col, ++h) {
    if (h > j && !Is_Tag_Line(h)) break;
    const std::string l = Line(h);
    const std::string tag = vdl::strings::Lower_Copy(l.substr(0, l.find(' ')));
    if (h > j && (tag == "_magnetic_atom_site_label" || tag == "_atom_site_label"))
      col_label = col;
    else if (Contains(l, "_atom_site_type_symbol"))
      col_type = col;
    else if (Contains(l, "_atom_site_fract_x"))
      col_x = col;
    else if (Contains(l, "_atom_site_fract_y"))
      col_y = col;
    else if (Contains(l, "_atom_site_fract_z"))
      col_z = col;
    else if (Contains(l, "_atom_site_U_iso_or_equiv"))
      col_u = col;
    else if (Contains(l, "_atom_site_B_iso_or_equiv"))
      col_b = col;
    else if (Contains(l, "_atom_site_occupancy"))
      col_occ = col;
    else if (Contains(l, "_atom_site_symmetry_multiplicity"))
      col_mult = col;
    else if (Contains(l, "_atom_site_Wyckoff_label"))
      col_wyckoff = col;
  }
  // The label and three coordinates are required; the other columns are optional and stay 0 when
  // absent.
  if (col_label == 0 || col_x == 0 || col_y == 0 || col_z == 0) {
    Set_Err_Magnetic_Symmetry(" Error reading the asymmetric unit of magnetic atoms");
    return Count();
  }
  return Collect(h, sites);
}

// An operation or centring loop: an id column, then the x,y,z text with the
// time inversion after its last comma, then optionally the moment text.
int32_t Mcif_Reader::Operation_Loop(int32_t j, std::vector<std::string>& store,
                                    std::initializer_list<std::string_view> tags, std::string_view message,
                                    bool* moments_column) {
  // Several spellings of the same tag family are in use, so one matching entry of the list is
  // enough.
  const auto tagged = [&](const std::string& l) {
    for (const auto t : tags)
      if (Contains(l, t)) return true;
    return false;
  };
  // The line after the id must be the operation tag, because Operators reads these rows by
  // position: word 0 is the id, word 1 the x,y,z text with the inversion, word 2 the moment text.
  // Further tag lines are passed over.
  if (!tagged(Line(j + 1))) {
    Set_Err_Magnetic_Symmetry(message);
    return Count();
  }
  int32_t h = j + 2;
  for (; h < Count() && Is_Tag_Line(h); ++h)
    if (tagged(Line(h)) && Contains(Line(h), "mxmymz") && moments_column) *moments_column = true;
  return Collect(h, store);
}

// j is the line after loop_, and the result is the line where Scan resumes. An unrecognised loop
// returns j + 1, so its remaining lines pass through Item one at a time. Count() is returned after
// an error.
int32_t Mcif_Reader::Loop(int32_t j) {
  if (j >= Count()) return Count();
  const std::string kline = Line(j);
  const std::string key = vdl::strings::Lower_Copy(kline.substr(0, kline.find(' ')));
  // True only if all count lines from "from" on contain the tag; a line past the end is empty and
  // so fails the test.
  const auto header_has = [&](int32_t from, int32_t count, std::string_view tag) {
    for (int32_t h = from; h < from + count; ++h)
      if (!Contains(Line(h), tag)) return false;
    return true;
  };
  if (key == "_irrep_id") return Irrep_Loop(j);
  if (key == "_magnetic_propagation_vector_seq_id") return Kvector_Loop(j);
  if (key == "_atom_type_symbol") {
    if (!header_has(j + 1, 3, "_atom_type_symbol")) {
      Set_Err_Magnetic_Symmetry(" Error reading the _atom_type_symbol in loop");
      return Count();
    }
    // The header is the key line plus the three checked lines, so rows start at j + 4. The same
    // arithmetic holds for the symop and moment loops.
    return Collect(j + 4, types);
  }
  if (key == "_magnetic_atom_site_moment_symmetry_constraints_label") {
    if (!header_has(j + 1, 1, "_atom_site_magnetic_moment_symmetry_constraints_mxmymz")) {
      Set_Err_Magnetic_Symmetry(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
      return Count();
    }
    group.Moment_Constraints_Given = true;
    return Collect(j + 2, constraints);
  }
  if (key == "_magnetic_space_group_symop_id") {
    if (!header_has(j + 1, 3, "_magnetic_space_group_symop_operation")) {
      Set_Err_Magnetic_Symmetry(" Error reading the _magnetic_space_group_symop_operation loop");
      return Count();
    }
    return Collect(j + 4, ops_one);
  }
  if (key == "_space_group_symop.magn_id" || key == "_space_group_symop_magn_id" ||
      key == "_space_group_symop_magn_operation.id" || key == "_space_group.magn_symop_id")
    return Operation_Loop(j, ops_two,
                          {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation",
                           "_space_group.magn_symop_operation"},
                          " Error reading the _space_group_symop.magn_operation loop", &two_loop_moments);
  if (key == "_space_group_symop.magn_centering_id" || key == "_space_group_symop_magn_centering_id" ||
      key == "_space_group_symop_magn_centering.id")
    return Operation_Loop(j, centrings,
                          {"_space_group_symop.magn_centering", "_space_group_symop_magn_centering"},
                          " Error reading the _space_group_symop.magn_centering loop", nullptr);
  if (key == "_magnetic_atom_site_label" || key == "_atom_site_label") return Site_Loop(j, key);
  if (key == "_atom_site_type_symbol" || key == "_atom_site_fract_x" || key == "_atom_site_occupancy" ||
      key == "_atom_site_symmetry_multiplicity" || key == "_atom_site_wyckoff_label") {
    // The site loop may start with another tag. It is read only if a label tag follows in the same
    // header, since moments and constraints find their atoms by label.
    for (int32_t h = j + 1; h < Count() && Is_Tag_Line(h); ++h) {
      const std::string l = Line(h);
      const std::string tag = vdl::strings::Lower_Copy(l.substr(0, l.find(' ')));
      if (tag == "_atom_site_label" || tag == "_magnetic_atom_site_label") return Site_Loop(j, key);
    }
    return j + 1;
  }
  if (key == "_magnetic_atom_site_moment_label" || key == "_atom_site_moment_label") {
    if (!header_has(j + 1, 3, "_atom_site_moment_crystalaxis")) {
      Set_Err_Magnetic_Symmetry(" Error reading the magnetic_atom_site_moment loop");
      return Count();
    }
    return Collect(j + 4, moments);
  }
  if (key == "_symmetry_equiv_pos_site_id" || key == "_symmetry_equiv_pos_as_xyz" ||
      key == "_space_group_symop_id" || key == "_space_group_symop.id" ||
      key == "_space_group_symop_operation_xyz" || key == "_space_group_symop.operation_xyz") {
    // Starting at j lets the key line be the x,y,z column itself: a loop holding just
    // _symmetry_equiv_pos_as_xyz gives column 1, and one with an id first gives column 2.
    int32_t h = j;
    for (int32_t col = 1; h < Count() && (h == j || Is_Tag_Line(h)); ++col, ++h) {
      const std::string l = vdl::strings::Lower_Copy(Line(h));
      if (Contains(l, "_symmetry_equiv_pos_as_xyz") || Contains(l, "operation_xyz")) col_equiv = col;
    }
    // Without an x,y,z column there is nothing to read, so the loop is passed over without an
    // error.
    if (col_equiv == 0) return j + 1;
    return Collect(h, equiv_ops);
  }
  return j + 1;
}

// Each turn moves i forward, because Loop returns an index beyond the loop_ line. The error flag
// is tested every time, so the first error ends the scan.
void Mcif_Reader::Scan() {
  for (int32_t i = 0; i < Count() && !Failed();) {
    const std::string& raw = lines.Lines[static_cast<std::size_t>(i)];
    // The emptiness test comes first so that raw[0] is read only on a line with text. Comment
    // marks count here only in the first column.
    if (vdl::Used(raw).empty() || raw[0] == '!' || raw[0] == '#') {
      ++i;
      continue;
    }
    const std::string line = Left_Adjusted(raw);
    const std::string lower = vdl::strings::Lower_Copy(line);
    const std::size_t blank = line.find(' ');
    // The rest of the loop_ line is not read; the first tag is expected on the next line.
    if (lower.substr(0, blank) == "loop_") {
      i = Loop(i + 1);
      continue;
    }
    Item(line, lower, blank);
    ++i;
  }
}

// Uses the first source that has rows: the single symop loop, then the operator loop combined with
// centrings, then the plain equivalent positions. The lists are built locally and moved into the
// group at the end, so a bad line leaves the group's operators as they were.
void Mcif_Reader::Operators() {
  std::vector<Sym_Op> ops;
  std::vector<Mag_Sym_Op> mags;
  std::vector<std::string> op_texts, mag_texts;
  const auto bad_inversion = [](const std::string& line) {
    Set_Err_Magnetic_Symmetry(" Error reading the time inversion in line: " + line);
  };
  // Reads the operator and moment texts of one line into the lists.
  const auto add = [&](const std::string& line, const std::string& op_text, const std::string& mag_text,
                       int32_t inversion) {
    Sym_Op op;
    vdl::symmetry::Read_Op_String(op_text, 1, op.Rotation, &op.Translation);
    Mag_Sym_Op mag;
    std::string mtext = mag_text;
    if (!vdl::symmetry::Err_Symmetry) {
      if (mtext.empty()) {
        // A moment is an axial vector, so its matrix is time inversion times determinant times
        // rotation. For x,-y,z with inversion +1 the determinant is -1 and the result is
        // -mx,my,-mz.
        mag.Rotation = Scaled(op.Rotation, inversion * Det(op.Rotation));
        mtext = Moment_Text(vdl::symmetry::Get_Op_Text(mag.Rotation, Vec3R{}));
      } else {
        // A moment transforms without translation, so the one the parser returns is dropped.
        Vec3R ignored{};
        vdl::symmetry::Read_Op_String(Xyz_Of_Moment_Text(mtext), 1, mag.Rotation, &ignored, false);
      }
    }
    // An operator keeps lengths and a finite translation.
    const int32_t det = Det(op.Rotation);
    bool finite = true;
    for (const float t : op.Translation) finite = finite && std::isfinite(t);
    if (vdl::symmetry::Err_Symmetry || (det != 1 && det != -1) || !finite) {
      Set_Err_Magnetic_Symmetry(" Error reading the symmetry operator in line: " + line);
      return;
    }
    // Translations count modulo the lattice ("x+3/2" is "x+1/2"); a whole
    // number of cells left in would not fit the written operator.
    op.Translation = Reduce_Mod1(op.Translation);
    mag.Time_Inversion = static_cast<float>(inversion);
    ops.push_back(op);
    mags.push_back(mag);
    // The text stays as the file gives it: "x+3/2" is kept in the text although the stored
    // translation is 1/2.
    op_texts.push_back(vdl::Fit(op_text, vdl::magnetic::Mag_Op_Text_Length));
    mag_texts.push_back(vdl::Fit(mtext, vdl::magnetic::Mag_Op_Text_Length));
  };
  // "x,y,z,-1": the text before the last comma and the integer after it.
  const auto split_inversion = [](const std::string& word, std::string& text, int32_t& inversion) {
    // "x+1/2,-y,z,-1" gives the text "x+1/2,-y,z" and the inversion -1. A missing comma or a
    // number other than 1 and -1 is refused.
    const std::size_t c = word.rfind(',');
    if (c == std::string::npos || !Read_Int(std::string_view(word).substr(c + 1), inversion) ||
        (inversion != 1 && inversion != -1))
      return false;
    text = word.substr(0, c);
    return true;
  };

  if (!ops_one.empty()) {
    for (const std::string& line : ops_one) {
      const auto w = Words(line);
      int32_t inversion = 0;
      std::string rest;
      // Row layout is id, x,y,z text, moment text, inversion; whatever follows the third word is
      // joined and must read as one integer.
      for (std::size_t i = 3; i < w.size(); ++i) rest += " " + w[i];
      if (w.size() < 4 || !Read_Int(rest, inversion) || (inversion != 1 && inversion != -1)) {
        bad_inversion(line);
        return;
      }
      add(line, vdl::strings::Remove_Blanks(w[1]), vdl::strings::Remove_Blanks(w[2]), inversion);
      if (Failed()) return;
    }
  } else if (!ops_two.empty()) {
    // The product is formed in 64 bits and checked before the lists grow. A missing centring loop
    // counts as one. With 192 operators, 5208 centrings give 999936 and pass, while 5209 give
    // 1000128 and are refused.
    const int64_t product = static_cast<int64_t>(ops_two.size()) *
                            static_cast<int64_t>(std::max<std::size_t>(centrings.size(), 1));
    if (product > Max_Operators) {
      Set_Err_Magnetic_Symmetry(" Too many symmetry operators in the MCIF file, the maximum allowed is " +
                                std::to_string(Max_Operators));
      return;
    }
    for (const std::string& line : ops_two) {
      const auto w = Words(line);
      std::string text;
      int32_t inversion = 0;
      if (w.size() < 2 || !split_inversion(vdl::strings::Remove_Blanks(w[1]), text, inversion)) {
        bad_inversion(line);
        return;
      }
      // The moment text is optional here; an empty one makes add derive the moment matrix from the
      // rotation.
      add(line, text, w.size() > 2 ? vdl::strings::Remove_Blanks(w[2]) : std::string(), inversion);
      if (Failed()) return;
    }
    // Fixed before the centrings are applied, since ops grows in the loop below and each centring
    // must act on the original operators only.
    const std::size_t n_ops = ops.size();
    // The first centring row is taken to be the identity and is not parsed, because its operators
    // are already in the list. With 8 operators and 4 centrings the other three rows add 24,
    // making 32.
    for (std::size_t c = 1; c < centrings.size(); ++c) {
      const std::string& line = centrings[c];
      const auto w = Words(line);
      std::string text;
      int32_t theta = 0;
      if (w.size() < 2 || !split_inversion(vdl::strings::Remove_Blanks(w[1]), text, theta)) {
        bad_inversion(line);
        return;
      }
      // A centring is a translation, with or without time reversal; an
      // operator with a rotation in this loop would be applied as one.
      Rot3 rotation{};
      Vec3R t{};
      vdl::symmetry::Read_Op_String(text, 1, rotation, &t, false);
      bool finite = true;
      for (const float x : t) finite = finite && std::isfinite(x);
      if (vdl::symmetry::Err_Symmetry || !finite || rotation != vdl::symmetry::Identity_Rotation()) {
        Set_Err_Magnetic_Symmetry(" Error reading the symmetry operator in line: " + line);
        return;
      }
      for (std::size_t k = 0; k < n_ops; ++k) {
        // Copied, not referenced: the push_back below may move the vector's storage.
        Sym_Op op = ops[k];
        op.Translation = Reduce_Mod1(
            Vec3R{op.Translation[0] + t[0], op.Translation[1] + t[1], op.Translation[2] + t[2]});
        // The centring's time inversion multiplies both the moment matrix and the operator's own
        // inversion, so -1 combined with -1 gives +1.
        Mag_Sym_Op mag{Scaled(mags[k].Rotation, theta), static_cast<float>(theta) * mags[k].Time_Inversion};
        ops.push_back(op);
        mags.push_back(mag);
        // The file has no text for a combined operator, so both texts are rebuilt from the
        // matrices.
        op_texts.push_back(
            vdl::symmetry::Get_Op_Text(op.Rotation, op.Translation, vdl::magnetic::Mag_Op_Text_Length));
        mag_texts.push_back(vdl::Fit(Moment_Text(vdl::symmetry::Get_Op_Text(mag.Rotation, Vec3R{})),
                                     vdl::magnetic::Mag_Op_Text_Length));
      }
    }
  } else if (!equiv_ops.empty()) {
    if (static_cast<int64_t>(equiv_ops.size()) > Max_Operators) {
      Set_Err_Magnetic_Symmetry(" Too many symmetry operators in the MCIF file, the maximum allowed is " +
                                std::to_string(Max_Operators));
      return;
    }
    for (const std::string& line : equiv_ops) {
      const auto w = Words(line);
      // col_equiv is at least 1 whenever rows exist, so the index col_equiv - 1 is valid once this
      // length test passes.
      if (static_cast<int32_t>(w.size()) < col_equiv) {
        Set_Err_Magnetic_Symmetry(" Error reading the symmetry operator in line: " + line);
        return;
      }
      // Such a list carries no time inversion, so +1 is used and the moment matrix follows from
      // the rotation alone.
      add(line, vdl::strings::Remove_Blanks(w[static_cast<std::size_t>(col_equiv - 1)]), std::string(), 1);
      if (Failed()) return;
    }
  } else {
    Set_Err_Magnetic_Symmetry(" No symmetry operators have been provided in the MCIF file " +
                              std::string(file_name));
    return;
  }
  group.Multip = static_cast<int32_t>(ops.size());
  group.Sym_Ops = std::move(ops);
  group.Mag_Ops = std::move(mags);
  group.Sym_Op_Texts = std::move(op_texts);
  group.Mag_Op_Texts = std::move(mag_texts);
  // Called last, when the multiplicity and the four lists agree in length.
  vdl::magnetic::Set_Magnetic_Space_Group_Ops(group);
}

void Mcif_Reader::Representations() {
  group.Num_Irreps = static_cast<int32_t>(irreps.size());
  if (group.Num_Irreps == 0) return;
  const auto n = irreps.size();
  group.Irrep_Id.assign(n, {});
  group.Irrep_Dimension.assign(n, 0);
  group.Small_Irrep_Dimension.assign(n, 0);
  group.Irrep_Modes_Number.assign(n, 0);
  group.Irrep_Direction_Type.assign(n, {});
  group.Irrep_Action.assign(n, {});
  for (std::size_t r = 0; r < n; ++r) {
    std::array<std::string, 15> w;
    int32_t count = 0;
    vdl::strings::Split_Words(irreps[r], w, count, 20);
    // Columns are 1-based; an absent column (0) or a short row gives an empty text, which number
    // below turns into 0 without an error.
    const auto word = [&](int32_t col) {
      return col >= 1 && col <= count ? w[static_cast<std::size_t>(col - 1)] : std::string();
    };
    const auto number = [&](int32_t col) {
      int32_t v = 0;
      return col >= 1 && col <= count && Read_Int(word(col), v) ? v : 0;
    };
    group.Irrep_Id[r] = vdl::Fit(word(1), vdl::magnetic::Group_Number_Text_Length);
    // A "?" id means the representations are unknown. Num_Irreps goes back to 0, but the arrays
    // keep their n entries, so loops over them must be bounded by Num_Irreps.
    if (group.Irrep_Id[r] == "?") {
      group.Num_Irreps = 0;
      return;
    }
    group.Irrep_Dimension[r] = number(col_dim);
    group.Small_Irrep_Dimension[r] = number(col_small);
    group.Irrep_Modes_Number[r] = number(col_modes);
    group.Irrep_Direction_Type[r] = vdl::Fit(word(col_direction), vdl::magnetic::Irrep_Text_Length);
    group.Irrep_Action[r] = vdl::Fit(word(col_action), vdl::magnetic::Irrep_Text_Length);
  }
}

void Mcif_Reader::Propagation_Vectors() {
  const auto n = kvectors.size();
  group.Num_Prop_Vectors = static_cast<int32_t>(n);
  group.Prop_Vector_Id.assign(n, {});
  group.Prop_Vectors.assign(n, {});
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& line = kvectors[k];
    const std::size_t blank = line.find(' ');
    group.Prop_Vector_Id[k] = vdl::Fit(line.substr(0, blank), vdl::magnetic::Group_Number_Text_Length);
    std::string rest = blank == std::string::npos ? std::string() : Left_Adjusted(line.substr(blank));
    // Removes the bracket pair, so [0,0,1/2] becomes 0,0,1/2 before the commas are turned into
    // blanks.
    if (bracketed && rest.size() >= 2) rest = rest.substr(1, rest.size() - 2);
    // Components separated by commas or blanks.
    for (char& c : rest)
      if (c == ',') c = ' ';
    std::array<std::string, 4> w;
    int32_t count = 0;
    vdl::strings::Split_Words(rest, w, count);
    if (count != 3) {
      Set_Err_Magnetic_Symmetry(" Error reading the propagation vector in line: " + line);
      return;
    }
    vdl::strings::Triplet_Matrix m{};
    // Borrowing the triplet parser lets fractions be read: 0 0 1/2 becomes "0a,0b,1/2c", whose
    // matrix has the components on its diagonal.
    vdl::strings::Triplet_Text_To_Matrix(w[0] + "a," + w[1] + "b," + w[2] + "c", m, "abc");
    if (vdl::strings::Err_Strings) {
      Set_Err_Magnetic_Symmetry(" Error reading the propagation vector in line: " + line);
      return;
    }
    group.Prop_Vectors[k] = {m[0][0], m[1][1], m[2][2]};
  }
}

// Operators must have run before, as the multiplicity and the occupancy use group.Sym_Ops and
// group.Multip. Rows become atoms in file order, and the first unreadable number stops the step
// with an error naming the atom.
void Mcif_Reader::Atoms() {
  const auto n = static_cast<int32_t>(sites.size());
  vdl::atoms::Allocate_Magnetic_Atom_List(n, atoms);
  for (int32_t i = 0; i < n; ++i) {
    const std::string& line = sites[static_cast<std::size_t>(i)];
    Magnetic_Atom& at = atoms.Atoms[static_cast<std::size_t>(i)];
    const auto w = Words(line);
    const auto count = static_cast<int32_t>(w.size());
    const auto word = [&](int32_t col) {
      return col >= 1 && col <= count ? w[static_cast<std::size_t>(col - 1)] : std::string();
    };
    const auto bad = [&](std::string_view field) {
      Set_Err_Magnetic_Symmetry(" Error reading the " + std::string(field) + " of magnetic atom #" +
                                Int_Text(i + 1, 4) + " in line: " + line);
    };
    // Optional numbers: "?" and "." are values not given.
    const auto given = [&](int32_t col) {
      const std::string v = word(col);
      return col > 0 && !v.empty() && v != "?" && v != ".";
    };
    at.Label = vdl::Fit(word(col_label), vdl::atoms::Magnetic_Label_Length);
    // Without a type column the label stands in for the species.
    const std::string species = col_type > 0 ? word(col_type) : at.Label;
    if (!species.empty()) {
      const char second = species.size() > 1 ? species[1] : ' ';
      std::string chem(1, static_cast<char>(std::toupper(static_cast<unsigned char>(species[0]))));
      // The second character joins the symbol unless it is a digit, a sign or missing: "FE1" gives
      // "Fe", "Mn3+" gives "Mn" and "O2-" gives "O".
      if (std::string_view("1234567890+-").find(second) == std::string_view::npos && second != ' ')
        chem += static_cast<char>(std::tolower(static_cast<unsigned char>(second)));
      at.Chem_Symbol = chem;
    }
    // Keeps the whole type text, charge included, for the form-factor lookup; Chem_Symbol holds
    // just the element part.
    at.Scatt_Symbol = col_type > 0 ? vdl::Fit(species, vdl::atoms::Scatt_Symbol_Length) : at.Chem_Symbol;
    const std::array<int32_t, 3> cols = {col_x, col_y, col_z};
    for (std::size_t c = 0; c < 3; ++c)
      if (!Value_Sigma(word(cols[c]), at.Coords[c], at.Coords_Sigma[c])) {
        bad("coordinates");
        return;
      }
    float v = 0.0f, s = 0.0f;
    // U wins when both columns have values, and the other quantity is derived from it: U = 0.01
    // gives B = 0.79. With neither, the values from the allocation stay.
    if (given(col_u)) {
      if (!Value_Sigma(word(col_u), v, s)) return bad("U_iso");
      at.U_Equiv = v;
      at.Biso = U_To_B * v;
      at.Biso_Sigma = U_To_B * s;
    } else if (given(col_b)) {
      if (!Value_Sigma(word(col_b), v, s)) return bad("B_iso");
      at.Biso = v;
      at.Biso_Sigma = s;
      at.U_Equiv = v / U_To_B;
    }
    at.ADP_Kind = "u_ij";
    at.Occ = 1.0f;
    at.Occ_Sigma = 0.0f;
    if (given(col_occ) && !Value_Sigma(word(col_occ), at.Occ, at.Occ_Sigma)) return bad("occupancy");
    // The multiplicity as given, or, when it is absent or not a positive
    // integer, the number of distinct images of the site.
    int32_t mult = 0;
    if (!given(col_mult) || !Read_Int(word(col_mult), mult) || mult < 1) {
      std::vector<Vec3R> orbit{at.Coords};
      // Bounded by both the count and the list length, so the index below cannot run past the
      // operators.
      const auto m = std::min<std::size_t>(static_cast<std::size_t>(std::max(group.Multip, 0)),
                                           group.Sym_Ops.size());
      // The orbit already holds the site itself, so operator 0, taken as the identity, is skipped.
      for (std::size_t j = 1; j < m; ++j) {
        const Vec3R y = Reduce_Mod1(vdl::symmetry::Apply_Op(group.Sym_Ops[j], at.Coords));
        bool known = false;
        // Images that differ by whole cells are the same site. The "P" lattice is used because
        // centring translations are already among the operators, so centred images count
        // separately. A site at 0.1,0,0 under inversion gives 0.9,0,0 and thus multiplicity 2,
        // while one at the origin gives 1.
        for (const Vec3R& o : orbit)
          if (vdl::symmetry::Is_Lattice_Vector({y[0] - o[0], y[1] - o[1], y[2] - o[2]}, "P")) {
            known = true;
            break;
          }
        if (!known) orbit.push_back(y);
      }
      mult = static_cast<int32_t>(orbit.size());
    }
    at.Multiplicity = mult;
    // From here on Occ is the chemical occupancy times multiplicity over group order: a full site
    // of multiplicity 4 in a group of 8 operators gets 0.5.
    if (group.Multip > 0) at.Occ = at.Occ * static_cast<float>(mult) / static_cast<float>(group.Multip);
    if (col_wyckoff > 0 && !word(col_wyckoff).empty()) at.Site_Letter = word(col_wyckoff).substr(0, 1);
  }
}

// Rows are matched by label, so Atoms must have filled the list. A label that matches no atom is
// passed over without an error.
void Mcif_Reader::Moments() {
  for (std::size_t k = 0; k < moments.size(); ++k) {
    const std::string& line = moments[k];
    std::array<std::string, 15> w;
    int32_t count = 0;
    vdl::strings::Split_Words(line, w, count, 20);
    // Exactly four words are accepted, so a row with additional columns is an error.
    if (count != 4) {
      Set_Err_Magnetic_Symmetry(" Error reading magnetic moment #" +
                                Int_Text(static_cast<int32_t>(k + 1), 4) +
                                " -> 4 items expected in this line: 'Label mx my mz', read: " + line);
      return;
    }
    // Fitted to the same length as in Atoms; otherwise long labels would not compare equal.
    const std::string label = vdl::Fit(w[0], vdl::atoms::Magnetic_Label_Length);
    Vec3R m{}, s{};
    for (std::size_t c = 0; c < 3; ++c)
      if (!Value_Sigma(w[c + 1], m[c], s[c])) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic moment #" +
                                  Int_Text(static_cast<int32_t>(k + 1), 4) + " in line: " + line);
        return;
      }
    for (Magnetic_Atom& at : atoms.Atoms)
      if (at.Label == label) {
        // The moment goes into the real part of the first Fourier component and the imaginary part
        // is cleared. There is no break, so every atom carrying the label receives it.
        at.Rk[0] = m;
        at.Rk_Sigma[0] = s;
        at.Ik[0] = {};
        at.Ik_Sigma[0] = {};
        // A fixed value, not the length of m; Constraints and Types set the same one.
        at.Moment = 99.0f;
      }
  }
}

// Must follow Moments, which overwrites Rk[0]: here the components already stored are projected
// onto the form the site symmetry allows.
void Mcif_Reader::Constraints() {
  for (const std::string& line : constraints) {
    const std::size_t blank = line.find(' ');
    const std::string label = vdl::Fit(line.substr(0, blank), vdl::atoms::Magnetic_Label_Length);
    std::string rest = blank == std::string::npos ? std::string() : Left_Adjusted(line.substr(blank));
    // Constraints may be separated by blanks: "mx my 0" is joined to "mx,my,0", and words after
    // the third are appended with blanks.
    if (!Contains(rest, ",")) {
      const auto w = Words(rest);
      std::string joined;
      for (std::size_t i = 0; i < w.size(); ++i) joined += (i == 0 ? "" : (i < 3 ? "," : " ")) + w[i];
      rest = joined;
    }
    vdl::strings::Triplet_Matrix c{};
    vdl::strings::Triplet_Text_To_Matrix(Xyz_Of_Moment_Text(rest), c, "xyz");
    if (vdl::strings::Err_Strings) {
      Set_Err_Magnetic_Symmetry(" Error reading the moment constraints in line: " + line);
      return;
    }
    for (Magnetic_Atom& at : atoms.Atoms) {
      if (at.Label != label) continue;
      for (Vec3R& v : at.Rk) {
        // The old vector is copied because each new component may depend on all the old ones. With
        // "mx,-mx,0" the moment (1,5,3) becomes (1,-1,0).
        const Vec3R o = v;
        for (std::size_t i = 0; i < 3; ++i) v[i] = c[i][0] * o[0] + c[i][1] * o[1] + c[i][2] * o[2];
      }
      at.Info = vdl::Fit(line, vdl::atoms::Info_Length);
      at.Moment = 99.0f;
      // Only the first atom with the label is constrained, whereas Moments assigns to each match.
      break;
    }
  }
}

// The first word is compared exactly with Chem_Symbol, which has the form "Fe", and the second
// replaces the scattering symbol. This has to happen before Form_Factors, which looks up that
// symbol. Rows with fewer than two words are skipped.
void Mcif_Reader::Types() {
  for (const std::string& line : types) {
    const auto w = Words(line);
    if (w.size() < 2) continue;
    for (Magnetic_Atom& at : atoms.Atoms)
      if (at.Chem_Symbol == w[0]) {
        at.Scatt_Symbol = vdl::Fit(w[1], vdl::atoms::Scatt_Symbol_Length);
        if (w[1] != ".") at.Moment = 99.0f;
      }
  }
}

void Mcif_Reader::Form_Factors() {
  // Fills the tables first, as the search below reads them.
  vdl::scattering_tables::Set_Magnetic_FF_Tables();
  const auto& table = vdl::scattering_tables::Magnetic_FF_J0;
  for (Magnetic_Atom& at : atoms.Atoms) {
    const std::string label = vdl::Fit(Magnetic_FF_Label(at.Scatt_Symbol), 4);
    for (std::size_t e = 0; e < table.size() && e < 119; ++e)
      if (vdl::Same_Text(table[e].Symbol, label)) {
        // Stored 1-based; an atom whose symbol matches no entry keeps its previous index.
        at.Aux_Index[0] = static_cast<int32_t>(e + 1);
        break;
      }
  }
}

}  // namespace

// Group and atoms are reset on entry, while cell is written only if the file gives a magnetic
// cell. After an error the outputs may be partly filled, so callers must test the error flag
// before using them.
void Read_Magnetic_CIF_Lines(const File_Lines& lines, std::string_view file_name, vdl::cell::Cell_Type& cell,
                             Magnetic_Space_Group_Type& group, Magnetic_Atom_List& atoms) {
  group = Magnetic_Space_Group_Type{};
  atoms = Magnetic_Atom_List{};
  // Has to come before the scan: a flag left over from an earlier call would stop Scan before its
  // first line.
  vdl::magnetic::Init_Err_Magnetic_Symmetry();
  vdl::magnetic::Init_Magnetic_Space_Group(group);
  Mcif_Reader reader(lines, file_name, group, atoms);
  reader.Scan();
  if (Failed()) return;
  if (group.Magnetic_Cell_Given) {
    vdl::cell::Init_Err_Cell();
    vdl::cell::Set_Crystal_Cell(reader.lengths, reader.angles, cell);
    // Cell errors have their own flag and are passed on through the magnetic one, so callers have
    // a single flag to test.
    if (vdl::cell::Err_Cell) {
      Set_Err_Magnetic_Symmetry(" Error in the magnetic unit cell: " +
                                std::string(vdl::Used(vdl::cell::Err_Cell_Mess)));
      return;
    }
    // Set after the cell is built, since that call takes only the values.
    cell.Lengths_Sigma = reader.lengths_sigma;
    cell.Angles_Sigma = reader.angles_sigma;
  }
  reader.Operators();
  if (Failed()) return;
  reader.Representations();
  // Representations raises no error of its own, so one test after this call covers both.
  reader.Propagation_Vectors();
  if (Failed()) return;
  // A file may describe a group without atoms; that is a success with an empty list, not an error.
  if (reader.sites.empty()) {
    atoms.N_Atoms = 0;
    return;
  }
  reader.Atoms();
  if (Failed()) return;
  reader.Moments();
  if (Failed()) return;
  reader.Constraints();
  if (Failed()) return;
  reader.Types();
  reader.Form_Factors();
}

// Loads the file and leaves the parsing to the function above, which also works on lines already
// in memory. If no lines are obtained, the result is the error that no symmetry operators were
// provided, with the file name in it.
void Read_Magnetic_CIF(std::string_view file_name, vdl::cell::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, Magnetic_Atom_List& atoms) {
  vdl::structure_io::File_Lines lines;
  vdl::structure_io::Read_File_Lines(file_name, lines);
  Read_Magnetic_CIF_Lines(lines, file_name, cell, group, atoms);
}

}  // namespace vdl::magnetic_structure
