/*
 * Writes CIF files from small fixture structures and checks the text, both as exact lines and
 * through readers that turn it back into numbers. Most checks take one path: Written calls the
 * writer and returns the records of the file, then Row_Of and Words cut a loop row into items, and
 * Number_Of strips the sigma from an item. Forms 2 and 5 give the structure alone, while 0, 1 and
 * -1 surround it with submission sections. Two tests close the circle, one with the library's own
 * CIF reader and one with an outside script. Err_Formats is shared with the reader, so it is
 * cleared before a file is read back.
 */
#include "vdl/structure_io/cif_writer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "writer_fixtures.hpp"

namespace {

using namespace vdl::structure_io;
using namespace structure_io_tests;

// Test files carry the process number: other builds run the same tests at
// the same time.
std::string Path_Of(const std::string& name) {
  // Within one process only name keeps files apart, so two tests that use the same name write to
  // the same file.
  return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

// Returns the file as one string per record, so the tests see what is on disk and not what the
// writer holds in memory. The arguments come straight from s, so a test shapes the output by
// changing its own copy of a fixture first.
std::vector<std::string> Written(const Structure& s, int form, const std::string& title,
                                 const std::string& name) {
  const std::string path = Path_Of(name);
  Write_Cif_Template(path, form, title, s.cell, s.group, s.atoms);
  return File_Records(path);
}

// Cuts at any run of blanks and knows nothing of CIF quotes: 'P m -3 m' would give four words. It
// suits the atom rows, whose items hold no blanks. An empty row gives an empty vector.
std::vector<std::string> Words(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// The row of the loop whose first word is label, after the line holding
// header.
std::string Row_Of(const std::vector<std::string>& lines, const std::string& header,
                   const std::string& label) {
  // The header must match a whole line, leading blanks included. The search starts there and runs
  // to the end of the file, not to the end of the loop, so the header picks which loop is met
  // first. An absent header or label gives an empty string.
  auto it = std::find(lines.begin(), lines.end(), header);
  for (; it != lines.end(); ++it) {
    const auto w = Words(*it);
    if (!w.empty() && w[0] == label) return *it;
  }
  return {};
}

// "0.10000(20)" gives 0.1. Without a parenthesis find returns npos and the whole text is
// converted. An item such as "?" holds no number and makes stod throw.
double Number_Of(const std::string& text) { return std::stod(text.substr(0, text.find('('))); }

// Gives the place of the first line equal to the whole of line, or -1. Callers lean on -1 being
// below every real place, both for "is it there" and for order checks.
int Index_Of(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

bool Has_Prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  // rfind with start 0 can match only at the first character, so a name further along a line, or
  // after leading blanks, does not count.
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST(CifWriter, StructuralFileLayout) {
  const auto s = Cubic_Structure();
  // The title ends in two blanks and the data_ line expected below has none: trailing blanks are
  // cut.
  const auto lines = Written(s, 2, "BaTiO3 cubic  ", "cubic.cif");
  const std::string hashes(66, '#');
  const std::vector<std::string> head = {hashes,
                                         "###    CIF file from Vardelo, contains only structural data    ###",
                                         hashes,
                                         " ",
                                         "data_BaTiO3 cubic",
                                         " ",
                                         " ",
                                         "#" + std::string(77, '='),
                                         " ",
                                         "# 6. CRYSTAL DATA",
                                         " ",
                                         "_symmetry_cell_setting               ?",
                                         "_symmetry_space_group_name_H-M       'P m -3 m'",
                                         "_symmetry_space_group_name_Hall      '-P 4 2 3'",
                                         " ",
                                         "loop_",
                                         "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'",
                                         "'x,y,z'"};
  ASSERT_GE(lines.size(), head.size() + 47 + 8);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
  // head has 18 lines and ends with the first operator, so k starts at 18 + 47 = 65 and lines[64]
  // is the last operator. From here k walks through the file, and a line added to the layout
  // shifts every later check.
  std::size_t k = head.size() + 47;  // the other operators of the 48
  EXPECT_EQ(lines[k - 1].front(), '\'');
  EXPECT_EQ(lines[k++], " ");
  EXPECT_EQ(lines[k++], "_cell_length_a                       4.0000(5)");
  // Two lines stand between the a length and the alpha angle, and again between alpha and the
  // volume. They are passed over unchecked.
  k += 2;
  EXPECT_EQ(lines[k++], "_cell_angle_alpha                    90.00000");
  k += 2;
  EXPECT_EQ(lines[k++], "_cell_volume                          64.0000");
  EXPECT_EQ(lines[k++], " ");
  EXPECT_EQ(lines[k++], "#" + std::string(77, '='));
  EXPECT_EQ(lines[k++], " ");
  EXPECT_EQ(lines[k++], "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  EXPECT_EQ(lines[k++], " ");
  // k is now 78, so the last item name of the atom loop is lines[86] and the three atoms are
  // lines[87] to lines[89].
  EXPECT_EQ(lines[k + 8], "    _atom_site_type_symbol");
  // Site occupancies: a full special position is 1; Uiso = Biso / 8 pi^2.
  EXPECT_EQ(lines[k + 9], " Ba1  0.00000  0.00000  0.00000  0.0057(3)  1.00000 Uiso Ba  ");
  // Biso 0.30 gives 0.30 / 78.957 = 0.00380. Values without a sigma have five decimals; those with
  // one stop at the last digit of the sigma, as 0.0057(3) above.
  EXPECT_EQ(lines[k + 10], " Ti1  0.50000  0.50000  0.50000  0.00380  1.00000 Uiso Ti  ");
  EXPECT_EQ(lines[k + 11], " O1  0.50000  0.50000  0.00000  0.01013  1.000(10) Uiso O   ");
  EXPECT_EQ(lines.size(), k + 12) << "no anisotropic loop for isotropic atoms";

  // Form 5 drops the section title only; a blank title gives data_?, a
  // leading blank and inner blanks are kept.
  auto five = Written(s, 5, "", "cubic5.cif");
  EXPECT_EQ(five[4], "data_?");
  five[4] = "data_BaTiO3 cubic";
  auto two = lines;
  two.erase(two.begin() + 9);
  EXPECT_EQ(five, two);
  EXPECT_EQ(Written(s, 2, " a  b ", "cubic6.cif")[4], "data_ a  b");
}

TEST(CifWriter, EmptyAtomListGivesTheHeaderAlone) {
  auto s = Cubic_Structure();
  // The count and the vector are changed together, since the list carries its length in both.
  s.atoms.N_Atoms = 0;
  s.atoms.Atoms.clear();
  const auto lines = Written(s, 2, "empty", "empty.cif");
  // The item names are still written, and nothing follows the last of them.
  EXPECT_EQ(lines.back(), "    _atom_site_type_symbol");
}

TEST(CifWriter, EachAtomItsOwnDisplacementsAndSiteOccupancy) {
  auto s = Monoclinic_Structure();
  const auto lines = Written(s, 2, "mono", "mono.cif");
  const std::string site = "    _atom_site_type_symbol";
  const std::string aniso = "    _atom_site_aniso_type_symbol";

  // Occupancies as site occupancies, never scaled to the first site: the
  // mixed site stays 0.3 + 0.7 and the half-occupied hydrogen stays 0.5.
  const std::vector<std::pair<std::string, double>> occ = {
      {"Fe1", 0.3}, {"Mn1", 0.7}, {"O1", 1.0}, {"O2", 1.0}, {"H1", 0.5}};
  for (const auto& [label, want] : occ) {
    const auto w = Words(Row_Of(lines, site, label));
    // The items of a row are label, three coordinates, U, occupancy, kind of displacement and
    // symbol. The size is asserted first because w[5] does not exist in a short or missing row.
    ASSERT_EQ(w.size(), 8u) << label << ": every row holds all eight items";
    EXPECT_NEAR(Number_Of(w[5]), want, 1e-5) << label;
  }
  // The sigma counts in units of the last decimal: (20) on five decimals is 0.00020.
  EXPECT_EQ(Words(Row_Of(lines, site, "Fe1"))[1], "0.10000(20)");
  EXPECT_EQ(Words(Row_Of(lines, site, "O1"))[6], "Uani");
  EXPECT_EQ(Words(Row_Of(lines, site, "H1"))[6], "Uiso");

  // Ueq of the U_ij atom in the oblique cell (beta 103.5), from the trace of
  // U in the Cartesian frame; the sigma is the mean of the diagonal ones.
  const auto& c = s.cell;
  const double pi = std::acos(-1.0);
  const double cb = std::cos(103.5 * pi / 180.0), sb = std::sin(103.5 * pi / 180.0);
  // Reciprocal lengths of a monoclinic cell: a* = 1 / (a sin beta), c* likewise, and b* = 1 / b.
  // The products below are therefore 1 / sin beta = 1.0284 for a and c, and 1 for b.
  const double as = 1.0 / (5.1 * sb), cs = 1.0 / (7.3 * sb), bs = 1.0 / 6.2;
  const double aa = 5.1 * as, bb = 6.2 * bs, cc = 7.3 * cs;
  // With sin beta 0.97237 and cos beta -0.23345 the sum is 0.02538 + 0.01200 - 0.00198 = 0.03541,
  // so ueq is 0.0118.
  const double ueq = (0.011 * aa * aa + 0.012 * bb * bb + 0.013 * cc * cc + 2 * 0.004 * aa * cc * cb) / 3.0;
  const auto o2 = Words(Row_Of(lines, site, "O2"));
  EXPECT_NEAR(Number_Of(o2[4]), ueq, 1.5e-3);
  // The plain mean of the diagonal, (0.011 + 0.012 + 0.013) / 3, is 0.012. The reference has to
  // differ from it, or the oblique angle would play no part in the case.
  EXPECT_NE(std::fabs(ueq - 0.012), 0.0);
  EXPECT_NEAR(Number_Of(o2[4]), vdl::cell::Get_U_Equiv(c, s.atoms.Atoms[3].U), 1e-3);
  EXPECT_EQ(o2[4].substr(o2[4].find('(')), "(2)");

  // The anisotropic loop holds the two aniso atoms, each with its own U.
  const auto r1 = Words(Row_Of(lines, aniso, "O1"));
  const auto r2 = Words(Row_Of(lines, aniso, "O2"));
  ASSERT_EQ(r1.size(), 8u);
  ASSERT_EQ(r2.size(), 8u);
  // O1 is stored as betas, so they are converted before the comparison; O2 already holds U_ij and
  // is compared as it stands.
  const auto u1 = vdl::cell::Convert_Betas_U(s.atoms.Atoms[2].U, c);
  for (std::size_t k = 0; k < 6; ++k) {
    // Word 0 is the label, so component k is word k + 1, and the symbol is word 7.
    EXPECT_NEAR(Number_Of(r1[k + 1]), u1[k], 1e-5) << k;
    EXPECT_NEAR(Number_Of(r2[k + 1]), s.atoms.Atoms[3].U[k], 1e-5) << k;
  }
  EXPECT_EQ(r2[1], "0.0110(10)");
  EXPECT_EQ(r2[7], "O");
  // The search begins at the anisotropic header, past the site loop, so the site row of Fe1 cannot
  // be found by mistake.
  EXPECT_EQ(Row_Of(lines, aniso, "Fe1"), "");
}

TEST(CifWriter, UnusualAtomsStillGiveCompleteRows) {
  auto s = Monoclinic_Structure();
  auto& a = s.atoms.Atoms;
  a[0].Occ = 0.0f;              // a first site at zero occupancy scales nothing
  a[1].Thermal_Kind = "other";  // no displacement known: "?" and "."
  a[2].ADP_Kind = "b_ij";       // B_ij turn into U_ij
  a[2].U = {0.8f, 0.9f, 1.0f, 0.0f, 0.1f, 0.0f};
  a[3].ADP_Kind = "none";  // aniso without a tensor: its Biso
  a[3].Biso = 2.0f;
  a[4].Multiplicity = 0;  // unknown multiplicity: taken from the group
  a[4].Coords_Sigma = {0.0f, 0.0f, 0.0f};
  a[4].Biso = 12345.6f;  // a long value keeps its closing parenthesis
  a[4].Biso_Sigma = 0.5f;
  const auto lines = Written(s, 2, "odd", "odd.cif");
  const std::string site = "    _atom_site_type_symbol";
  const auto fe = Words(Row_Of(lines, site, "Fe1"));
  EXPECT_EQ(fe[5], "0.00000");
  // H1 keeps its site occupancy of 0.5 although its multiplicity was set to 0 and the first site
  // is empty.
  EXPECT_NEAR(Number_Of(Words(Row_Of(lines, site, "H1"))[5]), 0.5, 1e-6);
  const auto mn = Words(Row_Of(lines, site, "Mn1"));
  ASSERT_EQ(mn.size(), 8u);
  EXPECT_EQ(mn[4], "?");
  EXPECT_EQ(mn[6], ".");
  const auto o1 = Words(Row_Of(lines, "    _atom_site_aniso_type_symbol", "O1"));
  ASSERT_EQ(o1.size(), 8u);
  // The divisor is 8 pi^2: B11 = 0.8 becomes U11 = 0.01013.
  EXPECT_NEAR(Number_Of(o1[1]), 0.8 / 78.95683520871486, 1e-5);
  const auto o2 = Words(Row_Of(lines, site, "O2"));
  EXPECT_EQ(o2[6], "Uiso");
  EXPECT_NEAR(Number_Of(o2[4]), 2.0 / 78.95683520871486, 1e-5);
  // Without a tensor the atom is listed as Uiso, at 2.0 / 78.957 = 0.02533, and must not appear in
  // the anisotropic loop as well.
  EXPECT_EQ(Row_Of(lines, "    _atom_site_aniso_type_symbol", "O2"), "");
  const auto h = Words(Row_Of(lines, site, "H1"));
  ASSERT_EQ(h.size(), 8u);
  // 12345.6 / 78.957 = 156.359, and the sigma 0.5 / 78.957 = 0.0063 falls on the third decimal as
  // (6).
  EXPECT_EQ(h[4], "156.359(6)");
}

TEST(CifWriter, ReadBackByTheCifReader) {
  for (const auto& s : {Cubic_Structure(), Monoclinic_Structure()}) {
    const std::string path = Path_Of("roundtrip.cif");
    Write_Cif_Template(path, 2, "rt", s.cell, s.group, s.atoms);
    Structure r;
    // Clears any error left by an earlier read, which would otherwise fail the assertion below.
    Init_Err_Formats();
    Read_Crystal_Structure(path, r.cell, r.group, r.atoms, "cif");
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[k], s.cell.Cell_Lengths[k]);
      EXPECT_FLOAT_EQ(r.cell.Cell_Angles[k], s.cell.Cell_Angles[k]);
      EXPECT_FLOAT_EQ(r.cell.Lengths_Sigma[k], s.cell.Lengths_Sigma[k]);
    }
    EXPECT_EQ(r.group.Group_Number, s.group.Group_Number);
    EXPECT_EQ(r.group.General_Multiplicity, s.group.General_Multiplicity);
    ASSERT_EQ(r.atoms.N_Atoms, s.atoms.N_Atoms);
    for (std::size_t i = 0; i < s.atoms.Atoms.size(); ++i) {
      const auto& a = s.atoms.Atoms[i];
      const auto& b = r.atoms.Atoms[i];
      EXPECT_EQ(b.Label, a.Label);
      EXPECT_EQ(b.Scatt_Symbol, a.Scatt_Symbol);
      // The atom rows carry no multiplicity, so the reader has to work it out from the group and
      // the position. The stored Occ depends on it too, because the file holds the site occupancy
      // instead.
      EXPECT_EQ(b.Multiplicity, a.Multiplicity);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(b.Coords[k], a.Coords[k], 1e-5);
      EXPECT_NEAR(b.Occ, a.Occ, 1e-5) << a.Label;
      EXPECT_EQ(b.Thermal_Kind, a.Thermal_Kind);
      if (a.Thermal_Kind == "isotr") {
        // Five decimals in U leave an error of up to 0.000005, which times 78.957 is 0.0004 in B;
        // the tolerance lies just above that.
        EXPECT_NEAR(b.Biso, a.Biso, 5e-4) << a.Label;
        continue;
      }
      // The betas come back from U_ij written with five decimals.
      EXPECT_EQ(b.ADP_Kind, "beta");
      // Both sides are compared as U_ij, the quantity the file holds, whichever kind the atom
      // started with. The tolerance of 6e-6 is just over half a unit of the fifth decimal.
      const auto want = a.ADP_Kind == "beta" ? vdl::cell::Convert_Betas_U(a.U, s.cell) : a.U;
      const auto got = vdl::cell::Convert_Betas_U(b.U, r.cell);
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 6e-6) << a.Label << " " << k;
    }
  }
}

TEST(CifWriter, SubmissionTemplates) {
  const auto s = Monoclinic_Structure();
  const auto single = Written(s, 0, "mono", "t0.cif");
  const auto powder = Written(s, 1, "mono", "t1.cif");
  const auto common = Written(s, -1, "mono", "tm.cif");
  EXPECT_EQ(single[0], std::string(78, '#'));
  EXPECT_EQ(single[1], "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  EXPECT_EQ(single[5], "data_global");
  EXPECT_EQ(powder[0], "# PROCESSING SUMMARY (IUCr Office Use Only)");
  EXPECT_EQ(common[0], powder[0]);
  // Without the banner the processing items still need a data block to sit
  // in, or no CIF parser takes the file.
  EXPECT_EQ(powder[2], "data_global");
  EXPECT_EQ(common[2], "data_global");
  // Index_Of gives the first match, so this also shows that no data_global stands earlier in the
  // file.
  EXPECT_EQ(Index_Of(single, "data_global"), 5);

  EXPECT_GE(Index_Of(single, "_exptl_crystal_F_000                 ?"), 0);
  EXPECT_TRUE(Has_Prefix(single, "_diffrn_reflns_number"));
  EXPECT_TRUE(Has_Prefix(single, "_reflns_number_gt                    ?  # Not in version 2.0.1"));
  EXPECT_FALSE(Has_Prefix(single, "_pd_"));
  EXPECT_TRUE(Has_Prefix(powder, "_pd_spec_size_axial               ?       # perpendicular to"));
  EXPECT_TRUE(Has_Prefix(powder, "_pd_block_diffractogram_id        ?  # The id used"));
  // Has_Prefix looks at the start of a line only, so "_reflns_" does not cover "_diffrn_reflns_"
  // and both must be listed.
  for (const auto& p :
       {"_exptl_crystal_F_000", "_diffrn_reflns_", "_reflns_", "_cell_measurement_reflns_used"})
    EXPECT_FALSE(Has_Prefix(powder, p)) << p;
  // The common form has neither the single crystal nor the powder items, and no title for section
  // 6 in either wording.
  for (const auto& p : {"_pd_", "_exptl_crystal_F_000", "_diffrn_reflns_", "_reflns_", "# 6."})
    EXPECT_FALSE(Has_Prefix(common, p)) << p;
  EXPECT_GE(Index_Of(single, "# 6. CRYSTAL DATA"), 0);
  EXPECT_GE(Index_Of(powder, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"), 0);

  // The separator of 79 follows the requested category directly; the
  // sections run 1, 3 to 10 in order, the structure in between.
  const int cat = Index_Of(single,
                           "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  ASSERT_GE(cat, 0);
  EXPECT_EQ(single[static_cast<std::size_t>(cat) + 1], "#" + std::string(78, '='));
  for (const auto* t : {&single, &powder}) {
    int last = -1;
    for (const auto& title :
         {"# 1. SUBMISSION DETAILS", "# 3. TITLE AND AUTHOR LIST", "# 4. TEXT", "# 5. CHEMICAL DATA",
          "_symmetry_cell_setting               ?", "# 7. EXPERIMENTAL DATA", "# 8. REFINEMENT DATA",
          "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS", "    _atom_site_aniso_type_symbol",
          "# 10. MOLECULAR GEOMETRY"}) {
      const int at = Index_Of(*t, title);
      EXPECT_GT(at, last) << title;
      last = at;
    }
    EXPECT_EQ(t->back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    // The last character is a blank, so the line fails here if trailing blanks are lost in writing
    // or in reading back.
    EXPECT_EQ(t->back().size(), 35u);
    EXPECT_EQ((*t)[t->size() - 2].size(), 78u);
  }
  // Both forms close alike after the atoms.
  const auto tail = [](const std::vector<std::string>& l) {
    // Compares everything from section 10 to the end. The heading must be present, since -1 would
    // put the start before begin().
    return std::vector<std::string>(l.begin() + Index_Of(l, "# 10. MOLECULAR GEOMETRY"), l.end());
  };
  EXPECT_EQ(tail(single), tail(powder));
  EXPECT_EQ(tail(single), tail(common));
  EXPECT_GE(Index_Of(single, "?   ?   ?   ?   ?   ?   ?   ?   ?   ?"), 0);
}

TEST(CifWriter, ReusesTheUnitTheFileIsOpenOn) {
  const auto s = Cubic_Structure();
  const std::string path = Path_Of("open.cif");
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before unit 23 opens it.
  std::ofstream(path) << "old content\nthat is longer than nothing\n";
  records::Open_Options o;
  o.action = records::Open_Action::Read;
  ASSERT_EQ(records::Open(23, path, o), records::Ok);
  Write_Cif_Template(path, 2, "x", s.cell, s.group, s.atoms);
  // The file was open for reading only on unit 23, yet the write must succeed and leave neither
  // that unit nor the writer's own connected.
  EXPECT_FALSE(records::Is_Connected(23));
  EXPECT_FALSE(records::Is_Connected(Cif_Writer_Unit));
  const auto lines = File_Records(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], std::string(66, '#'));
  // The old text must be replaced, not kept after the new lines.
  EXPECT_EQ(Index_Of(lines, "old content"), -1);
}

TEST(CifWriter, PowderProfileSkeleton) {
  const std::string path = Path_Of("profile.cif");
  Write_Cif_Powder_Profile(path, 1000);
  // The second call has to replace the file of the first: the block number read below is 7, and
  // the line count is that of a single skeleton.
  Write_Cif_Powder_Profile(path, 7);
  const auto lines = File_Records(path);
  const std::vector<std::string> want = {"data_profile",
                                         " ",
                                         "_pd_block_id         7",
                                         " ",
                                         "loop_",
                                         "_pd_proc_point_id",
                                         "_pd_proc_2theta_corrected             # one of ",
                                         "_pd_proc_energy_incident              # these ",
                                         "_pd_proc_d_spacing                    # three",
                                         "_pd_proc_intensity_net",
                                         "_pd_calc_intensity_net ",
                                         "_pd_proc_ls_weight      ",
                                         "?     ?     ?     ?     ?     ?     ?",
                                         " "};
  // Four more lines follow the 14 listed, so the file has 18; those four are counted but not
  // compared. The row of seven question marks matches the seven items of the loop.
  ASSERT_EQ(lines.size(), want.size() + 4);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i + 1;
  // A number of 0 is written as "?", and a later call on the same path puts a number there again.
  Write_Cif_Powder_Profile(path, 0);
  EXPECT_EQ(File_Records(path)[2], "_pd_block_id      ?");
  Write_Cif_Powder_Profile(path, 1000);
  EXPECT_EQ(File_Records(path)[2], "_pd_block_id       1000");
}

// The outside parsers read every form we write to the same cell, group and
// atoms (tools/structure_io/check_written_cif.py); skipped without gemmi.
TEST(CifWriter, OutsideParsersReadTheStructure) {
  // Any nonzero status, from a missing interpreter or a missing module alike, skips the test.
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3-gemmi";
  // The script is found from the test data directory, four levels up, so moving either one breaks
  // this path.
  const std::string script = std::string(QS_TEST_DATA) +
                             "/../../../../tools/structure_io/check_written_cif.py";
  for (const auto& s : {Cubic_Structure(), Monoclinic_Structure()}) {
    std::string files;
    for (const int form : {0, 1, 2, -1}) {
      const std::string path = Path_Of("oracle" + std::to_string(form) + ".cif");
      Write_Cif_Template(path, form, "oracle", s.cell, s.group, s.atoms);
      // The paths are joined with blanks into one shell command, so no path may hold a blank
      // itself.
      files += " " + path;
    }
    const std::string out = Path_Of("oracle.txt");
    // Error output goes into the same report, and a nonzero status ends the test before the report
    // is read.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + files + " > " + out + " 2>&1").c_str()), 0);
    const auto report = File_Records(out);
    int n_files = 0;
    std::size_t atom = 0;
    for (const auto& line : report) {
      const auto w = Words(line);
      ASSERT_FALSE(w.empty());
      if (w[0] == "file") {
        ++n_files;
        // Atom lines are matched by order, so the count starts again with each file.
        atom = 0;
      } else if (w[0] == "cell") {
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_NEAR(std::stod(w[k + 1]), s.cell.Cell_Lengths[k], 1e-4);
          EXPECT_NEAR(std::stod(w[k + 4]), s.cell.Cell_Angles[k], 1e-3);
        }
      } else if (w[0] == "group") {
        EXPECT_EQ(std::stoi(w[1]), s.group.Group_Number);
        EXPECT_EQ(std::stoi(w[2]), s.group.General_Multiplicity);
      } else if (w[0] == "atom") {
        ASSERT_LT(atom, s.atoms.Atoms.size());
        const auto& a = s.atoms.Atoms[atom++];
        EXPECT_EQ(w[1], a.Label);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(w[k + 2]), a.Coords[k], 1e-5);
        // Occ is stored relative to the general position. The cubic oxygen, 3 positions of 48, has
        // Occ 3 / 48 = 0.0625 when full, and 0.0625 * 48 / 3 = 1.
        const double site = a.Occ * s.group.General_Multiplicity / a.Multiplicity;
        EXPECT_NEAR(std::stod(w[5]), site, 1e-5) << a.Label;
        // Only isotropic atoms have a Biso to compare here; the tensors are checked on the aniso
        // lines.
        if (a.Thermal_Kind == "isotr") {
          EXPECT_NEAR(std::stod(w[6]), a.Biso / 78.9568352, 1e-5) << a.Label;
        }
        EXPECT_EQ(w[7], a.Chem_Symbol);
      } else if (w[0] == "aniso") {
        // Not every atom has an aniso line, so the atom is looked up by its label and not by the
        // running count.
        const auto it = std::find_if(s.atoms.Atoms.begin(), s.atoms.Atoms.end(),
                                     [&](const auto& a) { return a.Label == w[1]; });
        ASSERT_NE(it, s.atoms.Atoms.end());
        const auto u = it->ADP_Kind == "beta" ? vdl::cell::Convert_Betas_U(it->U, s.cell) : it->U;
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(std::stod(w[k + 2]), u[k], 1e-5) << w[1];
      } else {
        // Any other line is a name and a verdict, and "absent" passes as well as "ok".
        EXPECT_EQ(w.size(), 2u) << line;
        EXPECT_TRUE(w[1] == "ok" || w[1] == "absent") << line;
      }
    }
    // One file line for each of the four forms; without this check an empty report would pass, as
    // the loop above would test nothing.
    EXPECT_EQ(n_files, 4);
  }
}

}  // namespace
