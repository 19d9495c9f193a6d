/*
 * Checks the magnetic symmetry listing by building a model and an atom list, capturing the lines
 * written to a unit number, and comparing chosen lines exactly. Small helpers append operators,
 * supply a common model and atom, and find lines in the captured text; the tests then alter these
 * models field by field. One test also compares two joined listings with a stored snapshot, and
 * the last one takes its model from a parsed text block.
 */
#include "vdl/magnetic_structure/symmetry_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/magnetic_structure/magnetic_block.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace ms = vdl::magnetic_structure;
namespace mag = vdl::magnetic;
namespace at = vdl::atoms;
using at::Vec3R;

namespace {

// Appends one operator to four parallel lists, so the same index must give its text, its matrix,
// its moment text and its moment matrix. The phase, in units of 2 pi, has to agree with the last
// item of the moment text, because the two are stored separately.
void Add_Op(mag::Magnetic_Symmetry& s, const std::string& op, const std::string& moment, float phase) {
  vdl::symmetry::Sym_Op o;
  vdl::symmetry::Read_Op_String(op, 1, o.Rotation, &o.Translation);
  s.Sym_Op_Texts.push_back(op);
  s.Sym_Ops.push_back(o);
  mag::Mag_Sym_Op m;
  int32_t ignored = 0;
  vdl::symmetry::Read_Sym_Op_Text(moment, m.Rotation, ignored);
  m.Time_Inversion = phase;
  s.Mag_Ops.push_back({m});
  s.Mag_Op_Texts.push_back({moment});
  s.Num_Reduced_Ops = s.Multip = static_cast<int32_t>(s.Sym_Ops.size());
}

// An I-centred model given by magnetic matrices: the third operator is the
// first shifted by the centring, so its image is not listed; k1 = 0 is
// equivalent to -k1, k2 is not.
mag::Magnetic_Symmetry Matrix_Model() {
  mag::Magnetic_Symmetry s;
  mag::Init_Magnetic_Symmetry(s);
  s.Model_Name = "Fourier test";
  s.Lattice = "I";
  s.Mag_Ops_Per_Op = 1;
  // The count includes the zero vector at index 0, which is why the listing is expected to report
  // one centring vector here.
  s.Num_Centring = 2;
  s.Centring_Vectors[1] = {0.5f, 0.5f, 0.5f};
  s.Num_Prop_Vectors = 2;
  s.Prop_Vectors[1] = {0.1f, 0.0f, 0.0f};
  Add_Op(s, "x,y,z", "u,v,w,0.0", 0.0f);
  Add_Op(s, "-x,-y,z", "-u,-v,w,0.25", 0.25f);
  Add_Op(s, "x+1/2,y+1/2,z+1/2", "u,v,w,0.0", 0.0f);
  Add_Op(s, "-x+1/2,y+1/2,-z+1/2", "-u,v,-w,0.0", 0.0f);
  return s;
}

// The coefficients for a second propagation vector are filled in whatever nk is, so the same atom
// serves models with one or two vectors.
at::Magnetic_Atom_List One_Atom(int32_t nk) {
  at::Magnetic_Atom_List atoms;
  at::Allocate_Magnetic_Atom_List(1, atoms);
  at::Magnetic_Atom& a = atoms.Atoms[0];
  a.Label = "Fe1";
  a.Scatt_Symbol = "MFE3";
  a.Coords = {0.1f, 0.2f, 0.3f};
  a.Biso = 0.5f;
  a.Occ = 1.0f;
  a.N_Kvec = nk;
  // Matrix numbers count from 1, unlike the index of the propagation vector. In a model with
  // representations the same field gives the representation number.
  a.Mag_Matrix = {1, 1};
  a.Rk[0] = {1.0f, 2.0f, 3.0f};
  a.Rk[1] = {0.5f, 0.0f, 1.5f};
  a.Ik[1] = {0.0f, 1.0f, 0.0f};
  a.Mphask[1] = 0.5f;
  a.Chi = {1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f};
  return atoms;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns lines.size() when the line is missing. An ASSERT_LT on the index plus an offset turns
// that into a test failure before the neighbouring lines are read.
std::size_t Index(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(WriteMagneticSymmetryInfo, MagneticMatrices) {
  const auto lines = fixture::Capture(
      [](int u) { ms::Write_Magnetic_Symmetry_Info(u, Matrix_Model(), One_Atom(2)); });
  const std::size_t c = Index(lines, " => Centring vectors:  1");
  ASSERT_LT(c + 1, lines.size());
  // A centring entry fills 50 columns and a line holds two, so a single entry of 27 characters is
  // followed by 73 blanks.
  EXPECT_EQ(lines[c + 1], " => Latt( 1): (1/2,1/2,1/2)" + std::string(73, ' '));
  EXPECT_EQ(lines[c + 2], "");
  EXPECT_TRUE(Has(lines, " => The crystallographic structure is acentric  "));
  EXPECT_TRUE(Has(lines, " => The magnetic structure is acentric  "));
  EXPECT_TRUE(Has(lines, " => Propagation vectors # 2 = (  0.1000  0.0000  0.0000 )"));
  EXPECT_TRUE(Has(lines, "    MSYMM( 2, 1): -u,-v,w,0.25"));
  // k1 = 0 has the real form, k2 the complex one with its phase.
  EXPECT_TRUE(Has(lines, "     Sk( 1) =  (    1.00000    2.00000    3.00000)  -> MagMatrix #   1"));
  EXPECT_TRUE(Has(lines,
                  "     Sk( 2) = 1/2 {(    0.50000    0.00000    1.50000) + i (    0.00000    1.00000    "
                  "0.00000)}  exp { -2pi i   0.50000}  -> MagMatrix #   1"));
  // Operator 3 repeats operator 1 by the centring: images 1, 2 and 4.
  const std::size_t p = Index(lines,
                              "== List of all atoms and Fourier coefficients in the primitive cell ==");
  // Atom lines are gathered from the heading of the primitive cell section on, so similar lines
  // above it cannot enter. A missing heading leaves the list empty and the comparison fails.
  std::vector<std::string> images;
  for (std::size_t k = p; k < lines.size(); ++k)
    if (lines[k].starts_with(" =>  Atom ")) images.push_back(lines[k]);
  // Images keep their operator numbers, so 3 is skipped and not reused. Operator 4 takes (0.1,
  // 0.2, 0.3) to (-0.1+0.5, 0.2+0.5, -0.3+0.5) = (0.4, 0.7, 0.2).
  EXPECT_EQ(images, (std::vector<std::string>{" =>  Atom Fe1       ( 1) : 0.10000 0.20000 0.30000",
                                              " =>  Atom Fe1       ( 2) :-0.10000-0.20000 0.30000",
                                              " =>  Atom Fe1       ( 4) : 0.40000 0.70000 0.20000"}));
  // Image 2: (-u,-v,w) of Rk + i Ik, times exp(2 pi i 1/4) = i for k1 and
  // i exp(-2 pi i 1/2) = -i for k2.
  const std::size_t i2 = Index(lines, images[1]);
  ASSERT_LT(i2 + 2, lines.size());
  // The three real parts take 10 columns each from offset 20, so offset 50 is the closing bracket.
  // The matrix turns (1,2,3) into (-1,-2,3), and the factor i makes it wholly imaginary.
  EXPECT_EQ(lines[i2 + 1].substr(50), ") + i (  -1.00000  -2.00000   3.00000)}");
  EXPECT_EQ(lines[i2 + 1].substr(0, 24), "     Sk( 1) = 1/2 {(   0");
  // For k2 the matrix gives (-0.5, -i, 1.5). Times -i this is (0.5i, -1, -1.5i), so the second
  // real part is -1 and the imaginary parts are 0.5, 0 and -1.5.
  EXPECT_EQ(lines[i2 + 2].substr(30, 10), "  -1.00000");
  EXPECT_EQ(lines[i2 + 2].substr(50), ") + i (   0.50000   0.00000  -1.50000)}");
  EXPECT_EQ(lines.back(), "  ");
}

// Two representations, the second with complex basis functions: its
// indicators, BASI lines, and coefficients combined with the imaginary
// flags.
TEST(WriteMagneticSymmetryInfo, Representations) {
  mag::Magnetic_Symmetry s;
  mag::Init_Magnetic_Symmetry(s);
  s.Num_Irreps = 2;
  // The sign marks the kind of basis functions and the size is their number: -2 means two complex
  // functions in the second representation.
  s.Num_Basis = {1, -2, 0, 0};
  // The second coefficient of representation 2 counts as imaginary, so the 1.5 below enters the
  // sum as 1.5i.
  s.Basis_Imag_Flags[1][1] = 1;
  s.Num_Prop_Vectors = 1;
  s.Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
  s.Num_Centring = 3;
  s.Centring_Vectors[1] = {0.5f, 0.5f, 0.0f};
  s.Centring_Vectors[2] = {0.0f, 0.5f, 0.5f};
  Add_Op(s, "x,y,z", "u,v,w,0.0", 0.0f);
  Add_Op(s, "-x,-y,-z", "u,v,w,0.0", 0.0f);
  // With no magnetic matrices per operator the coefficients come from the basis functions,
  // although Add_Op has filled the matrix lists too.
  s.Mag_Ops_Per_Op = 0;
  for (int e = 0; e < 2; ++e) {
    // The functions of the second representation change sign under the inversion, operator 2; that
    // of the first does not.
    const float sign = e == 0 ? 1.0f : -1.0f;
    using C = std::complex<float>;
    s.Basis_Functions[0][e][0] = {C(1.0f, 0.0f), C(), C()};
    s.Basis_Functions[1][e][0] = {C(), C(sign, 0.0f), C()};
    s.Basis_Functions[1][e][1] = {C(), C(), C(0.0f, sign)};
  }
  at::Magnetic_Atom_List atoms = One_Atom(1);
  atoms.Atoms[0].Mag_Matrix[0] = 2;
  atoms.Atoms[0].Basis_Coef[0][0] = 0.5f;
  atoms.Atoms[0].Basis_Coef[0][1] = 1.5f;
  atoms.Atoms[0].Mphask[0] = 0.25f;
  const auto lines = fixture::Capture([&](int u) { ms::Write_Magnetic_Symmetry_Info(u, s, atoms); });
  EXPECT_TRUE(Has(lines, " => Number of Irreducible Representations:  2"));
  EXPECT_TRUE(Has(lines,
                  " => Number of basis functions of Irreducible Representation #  2 : -2  Indicators for "
                  "real(0)/imaginary(1):  0 1"));
  // Two centring entries share the first line, and a blank line follows.
  const std::size_t c = Index(lines, " => Centring vectors:  2");
  ASSERT_LT(c + 2, lines.size());
  EXPECT_EQ(lines[c + 1], " => Latt( 1): (1/2,1/2,0)" + std::string(25, ' ') + " => Latt( 2): (0,1/2,1/2)" +
                              std::string(25, ' '));
  EXPECT_EQ(lines[c + 2], std::string(100, ' '));
  const std::size_t e2 = Index(lines, " => SYMM(  2): -x,-y,-z" + std::string(26, ' ') + "Symbol: -1 0,0,0");
  ASSERT_LT(e2 + 3, lines.size());
  // Representation 1 has a real function and shows a BASR line; the complex representation 2 adds
  // a BASI line with the imaginary parts of both functions.
  EXPECT_EQ(lines[e2 + 1], "    BASR( 2, 1):    1.0000   0.0000   0.0000");
  EXPECT_EQ(lines[e2 + 2], "    BASR( 2, 2):    0.0000  -1.0000   0.0000     0.0000   0.0000   0.0000");
  EXPECT_EQ(lines[e2 + 3], "    BASI( 2, 2):    0.0000   0.0000   0.0000     0.0000   0.0000  -1.0000");
  EXPECT_TRUE(Has(
      lines, "  Coef_BasF( 1) = 1/2 {(    0.50000    1.50000)}  exp { -2pi i   0.25000}  -> Irrep #   2"));
  // Operator 2: S = 0.5 (0,-1,0) + 1.5i (0,0,-i) = (0,-0.5,1.5), times exp(-i pi/2) = -i.
  const std::size_t i2 = Index(lines, " =>  Atom Fe1       ( 2) : -0.10000 -0.20000 -0.30000");
  ASSERT_LT(i2 + 1, lines.size());
  // Components are 11 columns wide here, one more than in the matrix listing, so the bracket falls
  // at offset 53 and the last two imaginary parts start at 71. They come from (0, -0.5, 1.5) times
  // -i = (0, 0.5i, -1.5i).
  EXPECT_EQ(lines[i2 + 1].substr(0, 26), "     Sk( 1) = 1/2 {(    0.");
  EXPECT_EQ(lines[i2 + 1].substr(53, 7), ") + i (");
  EXPECT_EQ(lines[i2 + 1].substr(71), "    0.50000   -1.50000)}");
}

// A field-induced model: with the cell every image gets its induced moment
// and rotated tensor; without it the Fourier coefficients are listed.
TEST(WriteMagneticSymmetryInfo, InducedMomentsAndDomains) {
  mag::Magnetic_Symmetry s;
  mag::Init_Magnetic_Symmetry(s);
  s.Mag_Ops_Per_Op = 1;
  s.Num_Prop_Vectors = 1;
  Add_Op(s, "x,y,z", "u,v,w,0.0", 0.0f);
  Add_Op(s, "-y,x,z", "-v,u,w,0.0", 0.0f);
  at::Magnetic_Atom_List atoms = One_Atom(1);
  // With a cell given, the images are made from x reduced to 0.1; the plain listing further down
  // keeps 1.1.
  atoms.Atoms[0].Coords = {1.1f, 0.0f, 0.0f};
  atoms.Field_Induced = true;
  // A field of 2 along [0 0 1] with c = 5 gives 2/5 = 0.4 along c, the component that the induced
  // moments are computed with.
  atoms.Applied_Field = 2.0f;
  atoms.Field_Direction = {0.0f, 0.0f, 1.0f};
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({4.0f, 4.0f, 5.0f}, {90, 90, 90}, cell);
  mag::Magnetic_Domain d;
  d.n_domains = 2;
  // With chirality set, both entries of a population count, and the domain titles show two numbers
  // instead of one.
  d.chirality = true;
  d.domain_matrix[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  d.population[0] = {0.6f, 0.1f};
  d.population[1] = {0.3f, 0.0f};
  const auto lines = fixture::Capture(
      [&](int u) { ms::Write_Magnetic_Symmetry_Info(u, s, atoms, &d, &cell); });
  EXPECT_TRUE(
      Has(lines, "  The magnetic structure is induced by an applied magnetic field of    2.000 Tesla"));
  EXPECT_TRUE(
      Has(lines,
          "  The direction of the applied magnetic field is: [   0.000   0.000   1.000 ] in crystal space"));
  EXPECT_TRUE(
      Has(lines,
          "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (   1.00000   2.00000   3.00000   "
          "0.10000   0.20000   0.30000)"));
  // Image 2 of the reduced position (0.1,0,0): R chi R^T with R the 4-fold,
  // and its moment in H = (0, 0, 0.4).
  const std::size_t i2 = Index(
      lines,
      " =>  Atom Fe1       ( 2) :    0.00000    0.10000    0.00000   Induced moment: [   "
      "-0.12000    0.08000    1.20000 ]");
  // The moment is the tensor times H: the third column of the rotated tensor, (-0.3, 0.2, 3),
  // times 0.4 gives (-0.12, 0.08, 1.2).
  ASSERT_LT(i2 + 4, lines.size());
  EXPECT_EQ(lines[i2 + 1], "             Local Susceptibility Tensor: ");
  // The 4-fold makes the new x from minus the old y, so new 11 is old 22 = 2, new 12 is minus old
  // 12 = -0.1 and new 13 is minus old 23 = -0.3.
  EXPECT_EQ(lines[i2 + 2], std::string(28, ' ') + "       2.00000      -0.10000      -0.30000");
  EXPECT_EQ(lines[i2 + 4], std::string(28, ' ') + "      -0.30000       0.20000       3.00000");
  const std::size_t dm = Index(lines, " => Magnetic S-Domains are present");
  // The domain section ends the listing with ten lines: heading, chirality line, and for each of
  // the two domains a title and three matrix rows. The second matrix therefore starts at offset 7.
  ASSERT_EQ(lines.size(), dm + 10);
  EXPECT_EQ(lines[dm + 1], "    Chirality domains are also present                     Chir-1      Chir-2");
  EXPECT_EQ(lines[dm + 2], "      Matrix of Magnetic Domain #: 1 -> Populations:       0.6000      0.1000");
  EXPECT_EQ(lines[dm + 7], "                      -1   0   0");

  // Without the cell: the Fourier form in the primitive cell.
  const auto plain = fixture::Capture([&](int u) { ms::Write_Magnetic_Symmetry_Info(u, s, atoms); });
  EXPECT_TRUE(
      Has(plain,
          "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (   1.00000   2.00000   3.00000   "
          "0.10000   0.20000   0.30000)"));
  EXPECT_TRUE(Has(plain, " =>  Atom Fe1       ( 2) : 0.00000 1.10000 0.00000"));
  EXPECT_TRUE(Has(
      plain, "     Sk( 1) = 1/2 {(  -2.00000   1.00000   3.00000) + i (   0.00000   0.00000   0.00000)}"));
}

// No atoms: neither the centrosymmetry lines nor the structure section, but
// the domains; a long operator text is overwritten by its symbol from
// column 50. The whole of it against a snapshot.
TEST(WriteMagneticSymmetryInfo, EmptyAtomListAndSnapshot) {
  mag::Magnetic_Symmetry s = Matrix_Model();
  // The text is 37 characters long and starts at column 16, so it would run to column 52; the
  // symbol covers its last three characters.
  Add_Op(s, "-x+1/12+1/12+1/12+1/12+1/12+1/12,-y,z", "u,v,w,0.0", 0.0f);
  mag::Magnetic_Domain d;
  const auto lines = fixture::Capture(
      [&](int u) { ms::Write_Magnetic_Symmetry_Info(u, s, at::Magnetic_Atom_List{}, &d); });
  EXPECT_FALSE(Has(lines, " => The magnetic structure is acentric  "));
  EXPECT_FALSE(Has(lines, "== Magnetic Structure Information =="));
  const auto op5 = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with(" => SYMM(  5)"); });
  ASSERT_NE(op5, lines.end());
  EXPECT_EQ(op5->substr(0, 57), " => SYMM(  5): -x+1/12+1/12+1/12+1/12+1/12+1/12,-Symbol: ");
  EXPECT_EQ(lines.end()[-4], "      Matrix of Magnetic Domain #: 1 -> Population:       1.0000");
  std::vector<std::string> all = fixture::Capture(
      [&](int u) { ms::Write_Magnetic_Symmetry_Info(u, Matrix_Model(), at::Magnetic_Atom_List{}, &d); });
  const auto full = fixture::Capture(
      [](int u) { ms::Write_Magnetic_Symmetry_Info(u, Matrix_Model(), One_Atom(2)); });
  all.insert(all.end(), full.begin(), full.end());
  fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/symmetry_listing.txt");
}

}  // namespace

namespace {

// A model as the structure-file reader leaves it: a centric I lattice whose
// inverted operators carry negated matrices, listed over its reduced set.
TEST(WriteMagneticSymmetryInfo, ModelReadFromAStructureFileBlock) {
  const auto file = vdl::structure_io::Text_To_File_Lines(
      "mag_structure\nlattice -I\nkvect 0.5 0 0\nmagmod Mymodel\nsymm x,y,z\nmsym u,v,w, 0.0\n"
      "symm -x,y+1/2,-z\nmsym -u,v,-w, 0.25\nmatom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0\n"
      "skp 1 1 1.0 2.0 3.0 0.0 0.0 0.5 0.125\nend_mag\n");
  mag::Magnetic_Symmetry model;
  at::Magnetic_Atom_List atoms;
  int32_t first = 0, last = 0;
  ms::Read_Magnetic_Structure(file, first, last, model, atoms);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  const auto lines = fixture::Capture([&](int u) { ms::Write_Magnetic_Symmetry_Info(u, model, atoms); });
  EXPECT_TRUE(Has(lines, " => The crystallographic structure is centric (-1 at origin) "));
  EXPECT_TRUE(Has(lines, " => The magnetic structure is anti-centric  "));
  // k = (1/2,0,0) is not equivalent to -k in I: the complex form. Image 2
  // carries its matrix with its phase: exp(2 pi i (1/4 - 1/8)).
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  // Two lines per image and a closing line make five, so the images stop at the two reduced
  // operators. Image 1 is (1, 2, 3+0.5i) times exp(-i pi/4): its third component has the real part
  // 0.70711 (3 + 0.5) = 2.47487 and the imaginary part 0.70711 (0.5 - 3) = -1.76777. Image 2
  // starts from (-1, 2, -3-0.5i) and turns by exp(+i pi/4).
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                " =>  Atom Fe1       ( 1) : 0.10000 0.20000 0.30000",
                "     Sk( 1) = 1/2 {(   0.70711   1.41421   2.47487) + i (  -0.70711  -1.41421  -1.76777)}",
                " =>  Atom Fe1       ( 2) :-0.10000 0.70000-0.30000",
                "     Sk( 1) = 1/2 {(  -0.70711   1.41421  -1.76777) + i (  -0.70711   1.41421  -2.47487)}",
                "  "}));
}

}  // namespace
