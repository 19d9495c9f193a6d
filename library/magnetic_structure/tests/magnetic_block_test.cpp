/*
 * Feeds short in-memory texts to Read_Magnetic_Structure_VDF and checks the model, atoms, domains
 * and Shubnikov group it fills in. The tests call Read, which turns the text into file lines and
 * gathers the outputs in a new Result. Whether a block was accepted is not returned but left in
 * the globals Err_Magnetic_Symmetry and Err_Magnetic_Symmetry_Mess, so these have to be looked at
 * before the next Read. Accepted blocks are compared value by value, and a table near the end
 * pairs refused blocks with their messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/shubnikov.hpp"
#include "vdl/magnetic_structure/magnetic_block.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace ms = vdl::magnetic_structure;
namespace mg = vdl::magnetic;

namespace {

// first and last are the line numbers of the opening and closing lines of the block, counted from
// 1. A last of 0 after a read means that no closing line was found.
struct Result {
  mg::Magnetic_Symmetry model;
  ms::Magnetic_Atom_List atoms;
  mg::Magnetic_Domain domains;
  mg::Shubnikov_Group shubnikov;
  int32_t first = 0, last = 0;
};

// A null cell is accepted, but moments in spherical components cannot then be converted. The
// Shubnikov group is passed only on request, because asking for it turns a block without a
// shubnikov line into an error.
Result Read(const std::string& text, const vdl::cell::Cell_Type* cell = nullptr,
            bool with_shubnikov = false) {
  Result r;
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  // The block's cases run through the name the editor's core uses.
  ms::Read_Magnetic_Structure_VDF(lines, r.first, r.last, r.model, r.atoms,
                                  with_shubnikov ? &r.shubnikov : nullptr, &r.domains, cell);
  return r;
}

// The line brings its own newline. Callers pass one more than the limit under test, for example 13
// kvect lines against room for 12.
std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

}  // namespace

TEST(Read_Magnetic_Structure, FindsTheBlockOnlyOnUncommentedFramingLines) {
  Result r = Read("title\n  MAG_STRUCTURE\nmagmod abc\nEND_MAG\nrest\n");
  EXPECT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(r.last, 4);
  EXPECT_EQ(r.model.Model_Name, "abc");

  // A comment after the opening word, a missing closing line, a text without a block and an empty
  // text end in the same message.
  for (const char* text :
       {"mag_structure ! here\nmagmod a\nend_mag\n", "mag_structure\nmagmod a\n", "nothing\n", ""}) {
    r = Read(text);
    EXPECT_TRUE(mg::Err_Magnetic_Symmetry) << text;
    EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess, " No magnetic phase found in file!");
  }
  // r still holds the result of the loop's last text, the empty one, which has no opening line.
  EXPECT_EQ(r.first, 0);
  r = Read("mag_structure\nmagmod a\n");
  // first is set although the block is refused, so a nonzero first alone does not mean success.
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 0);
}

// A centric I lattice doubles the operators; without magcent the inverted
// operators carry negated matrices and phases.
TEST(Read_Magnetic_Structure, ModelWithOperatorsAtomsAndVectors) {
  // The comment line between the first two kvect lines does not break their run, while the magmod
  // line does.
  const std::string block =
      "mag_structure\n"
      "lattice -I\n"
      "kvect 0.5 0 0\n"
      "! a comment inside the run\n"
      "kvect 0 0.5 0\n"
      "magmod Mymodel\n"
      "kvect 0 0 0.5\n"
      "symm x,y,z\n"
      "msym u,v,w, 0.0\n"
      "symm -x,y+1/2,-z\n"
      "msym -u,v,-w, 0.25\n"
      "matom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0\n"
      "skp 1 1 1.0 2.0 3.0 0.0 0.0 0.5 0.125\n"
      "skp 2 2 0 0 1 0 0 0 0\n"
      "chi 1 1 1 0 0 0\n"
      "matom O1 O 0 0 0 0.4 0.5\n"
      "chi 1 1 2 0 0 0\n"
      "end_mag\n";
  Result r = Read(block);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  const auto& m = r.model;
  // The name is written Mymodel and comes back in lower case, unlike the atom label Fe1 further
  // down, which keeps its capital.
  EXPECT_EQ(m.Model_Name, "mymodel");
  // The minus sign of -I goes into Crystal_Centre and the letter alone into Lattice. Multip then
  // follows as 2 symm lines times 2 for the centre times 2 centring vectors, which is 8.
  EXPECT_EQ(m.Lattice, "I");
  EXPECT_EQ(m.Crystal_Centre, 2);
  EXPECT_EQ(m.Num_Centring, 2);
  EXPECT_FLOAT_EQ(m.Centring_Vectors[1][2], 0.5f);
  EXPECT_EQ(m.Num_Reduced_Ops, 2);
  EXPECT_EQ(m.Multip, 8);
  EXPECT_EQ(m.Num_Prop_Vectors, 2);  // the second run is not read
  EXPECT_FLOAT_EQ(m.Prop_Vectors[1][1], 0.5f);
  EXPECT_EQ(m.Mag_Ops_Per_Op, 1);
  // The two operators read come first and their inverted partners after them. The centring is not
  // expanded here, hence 4 entries although Multip is 8.
  ASSERT_EQ(m.Sym_Ops.size(), 4u);
  // Operator 4 is the inverse of operator 2: x,-y+1/2,z.
  EXPECT_EQ(m.Sym_Ops[3].Rotation[0][0], 1);
  EXPECT_EQ(m.Sym_Ops[3].Rotation[1][1], -1);
  // Inversion turns the shift of +1/2 into -1/2, which is the same as 1/2 within the cell.
  EXPECT_FLOAT_EQ(m.Sym_Ops[3].Translation[1], 0.5f);
  EXPECT_EQ(m.Mag_Ops[1][0].Rotation[0][0], -1);
  // For an msym line Time_Inversion holds the phase given after the matrix, so it can be a
  // fraction and not just +1 or -1.
  EXPECT_FLOAT_EQ(m.Mag_Ops[1][0].Time_Inversion, 0.25f);
  EXPECT_EQ(m.Mag_Ops[3][0].Rotation[0][0], 1);
  EXPECT_FLOAT_EQ(m.Mag_Ops[3][0].Time_Inversion, -0.25f);

  ASSERT_EQ(r.atoms.N_Atoms, 2);
  const auto& fe = r.atoms.Atoms[0];
  EXPECT_EQ(fe.Label, "Fe1");
  EXPECT_EQ(fe.Scatt_Symbol, "MFE3");
  EXPECT_FLOAT_EQ(fe.Coords[2], 0.3f);
  EXPECT_FLOAT_EQ(fe.Biso, 0.5f);
  EXPECT_EQ(fe.N_Kvec, 2);
  // After its two indices a skp line gives three real parts, three imaginary parts and the phase:
  // 3.0 is the last real part, 0.5 the last imaginary part and 0.125 the phase.
  EXPECT_FLOAT_EQ(fe.Rk[0][2], 3.0f);
  EXPECT_FLOAT_EQ(fe.Ik[0][2], 0.5f);
  EXPECT_FLOAT_EQ(fe.Mphask[0], 0.125f);
  EXPECT_EQ(fe.Mag_Matrix[1], 2);
  EXPECT_GT(fe.Aux_Index[0], 0);  // MFE3 is in the form-factor table
  // Three equal leading values followed by zeros are classed as isotropic; the 1 1 2 given for O1
  // makes it anisotropic.
  EXPECT_EQ(fe.Chi_Kind, "isotr");
  EXPECT_EQ(r.atoms.Atoms[1].Chi_Kind, "aniso");
  // The index counts from 1, which leaves 0 to say that the symbol O has no entry.
  EXPECT_EQ(r.atoms.Atoms[1].Aux_Index[0], 0);

  // magcent keeps the matrices of the inverted operators.
  std::string centric = block;
  // find stops at the first symm line, so magcent is in force before any operator is read.
  centric.insert(centric.find("symm"), "magcent\n");
  r = Read(centric);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  // Operator 4 now repeats operator 2, with -1 and 0.25, where the run without magcent gave 1 and
  // -0.25.
  EXPECT_EQ(r.model.Mag_Ops[3][0].Rotation[0][0], -1);
  EXPECT_FLOAT_EQ(r.model.Mag_Ops[3][0].Time_Inversion, 0.25f);
}

TEST(Read_Magnetic_Structure, DomainsWithChiralityPartners) {
  Result r = Read(
      "mag_structure\n"
      "magdom  u,v,w, 1.0 : 0.3 0.2\n"
      "magdom  -u,-v,-w, 0.0 : 0.5\n"
      "end_mag\n");
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  const auto& d = r.domains;
  EXPECT_EQ(d.n_domains, 2);
  EXPECT_FALSE(d.xyz_matrices);
  EXPECT_FLOAT_EQ(d.population[0][1], 0.2f);
  // Labels are numbered by population and not by line. The two values of the first line take 01
  // and 02, so the single value of the second line gets 03.
  EXPECT_EQ(d.domain_label[0][0], "magdom01");
  EXPECT_EQ(d.domain_label[0][1], "magdom02");
  EXPECT_EQ(d.domain_label[1][0], "magdom03");
  EXPECT_EQ(d.domain_matrix[1][2][2], -1);

  r = Read("mag_structure\nmagdomt -x,y,-z,1.0 twin: 0.6 0.4\nend_mag\n");
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  // The operator is written in x,y,z letters, which sets xyz_matrices; the u,v,w lines above left
  // it false.
  EXPECT_TRUE(r.domains.xyz_matrices && r.domains.twin_domains && r.domains.chirality);
  EXPECT_EQ(r.domains.domain_matrix[0][0][0], -1);
  EXPECT_FLOAT_EQ(r.domains.population[0][1], 0.4f);
}

// Representation 1 has complex basis functions (a "basi" line after its
// "basr" line), representation 2 real ones.
TEST(Read_Magnetic_Structure, IrrepsWithRealAndComplexBasisFunctions) {
  const std::string head =
      "mag_structure\n"
      "irreps 2 -3 3\n"
      "icomp 0 1 0\n"
      "icomp 1 1 1\n"
      "symm x,y,z\n";
  const std::string basr1 = "basr 1 0 0 0 1 0 0 0 1\n";
  const std::string basi1 = "basi 0 0 1 0 0 0 1 0 0\n";
  const std::string basr2 = "basr 1 1 0 0 1 1 1 0 1\n";
  const std::string tail = "matom Ho1 JHO3 0 0 0 0 1\nbfcoef 1 2 0.5 1.5 2.5 0.25\nend_mag\n";
  Result r = Read(head + basr1 + basi1 + basr2 + tail);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  const auto& m = r.model;
  EXPECT_EQ(m.Num_Irreps, 2);
  // The sign is kept with the count: -3 stands for three complex functions, which is why a basi
  // line is required, and 3 for three real ones.
  EXPECT_EQ(m.Num_Basis[0], -3);
  // The function index comes first and the representation second: [1][0] is the middle value of
  // icomp 0 1 0, [2][1] the last one of icomp 1 1 1.
  EXPECT_EQ(m.Basis_Imag_Flags[1][0], 1);
  EXPECT_EQ(m.Basis_Imag_Flags[2][1], 1);
  EXPECT_FLOAT_EQ(m.Basis_Functions[0][0][0][0].real(), 1.0f);
  EXPECT_FLOAT_EQ(m.Basis_Functions[0][0][0][2].imag(), 1.0f);
  EXPECT_FLOAT_EQ(m.Basis_Functions[1][0][1][1].real(), 1.0f);
  const auto& ho = r.atoms.Atoms[0];
  // The second index of the bfcoef line selects representation 2. Its three functions call for
  // three coefficients, and the number after them, 0.25, is the phase.
  EXPECT_EQ(ho.Mag_Matrix[0], 2);
  EXPECT_FLOAT_EQ(ho.Basis_Coef[0][2], 2.5f);
  EXPECT_FLOAT_EQ(ho.Mphask[0], 0.25f);

  // With basi1 left out, the basr line of representation 2 stands where the imaginary parts of
  // representation 1 are due.
  r = Read(head + basr1 + basr2 + tail);
  EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess, " Lacking BASI keyword of irrep   1 for symmetry operator #   1");
}

TEST(Read_Magnetic_Structure, ShubnikovLineResetsTheModel) {
  Result r = Read("mag_structure\nmagmod first\nshubnikov P n' m a'\nsymm x,y,z\nend_mag\n", nullptr, true);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  // The shubnikov line comes after magmod and puts the model back to its defaults, so the name
  // "first" is lost.
  EXPECT_EQ(r.model.Model_Name, "Unnamed Model");
  EXPECT_EQ(r.model.Num_Reduced_Ops, 0);  // the symm line after it is ignored
  EXPECT_EQ(r.shubnikov.Group.General_Multiplicity, 8);

  r = Read("mag_structure\nmagmod first\nend_mag\n", nullptr, true);
  EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess, " Shubnikov Group has not been provided");
}

TEST(Read_Magnetic_Structure, SphericalComponentsThroughTheCell) {
  vdl::cell::Cell_Type cell;
  // With equal edges and right angles the crystal axes run along the Cartesian ones, so the
  // expected components can be worked out by hand.
  vdl::cell::Set_Crystal_Cell({5, 5, 5}, {90, 90, 90}, cell);
  const std::string text =
      "mag_structure\nspherical\nmatom Mn1 MMN2 0 0 0 0 1\nskp 1 1 4 0 0 2 90 90 0\nend_mag\n";
  Result r = Read(text, &cell);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  const auto& mn = r.atoms.Atoms[0];
  EXPECT_NEAR(mn.Rk[0][0], 0.0f, 1e-5f);
  // The triple 4 0 0 is modulus, phi and theta in degrees; a theta of 0 points along c.
  EXPECT_NEAR(mn.Rk[0][2], 4.0f, 1e-5f);
  EXPECT_NEAR(mn.Ik[0][1], 2.0f, 1e-5f);  // phi 90, theta 90: along b
  EXPECT_FLOAT_EQ(mn.Rk_Spher[0][0], 4.0f);

  // Without the cell the block is still read, and the error says why the
  // moments are missing.
  r = Read(text);
  EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess,
            " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
  EXPECT_EQ(r.atoms.N_Atoms, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Rk_Spher[0][0], 4.0f);
}

// Every count read from the block is bounded by the room of the records.
TEST(Read_Magnetic_Structure, CountsBeyondTheRoomAreRefused) {
  const std::string matom = "matom Fe1 MFE3 0 0 0 0 1\n";
  // These cases cover more than counts. The first symm operator fixes how many msym lines the
  // others need: with 1 there, a second msym under operator 2 is too many, and with 2 there, a
  // last operator with 1 is too few. An index out of range, such as skp 13, is reported as a
  // reading error.
  struct Case {
    std::string body;
    std::string message;
  } cases[] = {
      {Repeat("kvect 0 0 0\n", 13), " Too many propagation vectors, the maximum allowed is 12! "},
      {Repeat("magdom u,v,w,0.0 : 0.1\n", 25), " Too many magnetic S-domains, the maximum allowed is 24! "},
      {"irreps 5 1 1 1 1 1\n", " Too many irreducible representations, the maximum allowed is 4! "},
      {"irreps 1 13\n",
       " Too many basis functions of irreducible representation #  1, the maximum allowed is 12! "},
      {"irreps 1 1\n" + Repeat("icomp 0\n", 5),
       " Too many irreducible representations, the maximum allowed is 4! "},
      {Repeat("symm x,y,z\n", 49), " Too many symmetry operators, the maximum allowed is 48! "},
      {"symm x,y,z\nmsym u,v,w,0\nsymm -x,-y,z\nmsym u,v,w,0\nmsym -u,-v,w,0\n",
       " Too many magnetic matrices for symmetry operator #  2, the first operator has  1"},
      {"symm x,y,z\nmsym u,v,w,0\nmsym -u,v,w,0\nsymm -x,-y,z\nmsym u,v,w,0\n",
       " Symmetry operator #  1 has  2 magnetic matrices, the last one has  1"},
      {matom + Repeat("skp 1 1 0 0 1 0 0 0 0\n", 13),
       " Too many Fourier Coefficients, the maximum allowed is 12! "},
      {matom + "skp 13 1 0 0 1 0 0 0 0\n", " Error reading Fourier Coefficient #  1"},
      {"irreps 1 1\n" + matom + Repeat("bfcoef 1 1 1.0 0\n", 13),
       " Too many sets of Coefficients, the maximum allowed is 12! "},
      {"irreps 1 1\n" + matom + "bfcoef 1 5 1.0 0\n", " Error reading Coefficient of Basis Functions #  1"},
      {matom + "skp 1 1 0 0 x 0 0 0 0\n", " Error reading Fourier Coefficient #  1"},
      {"matom Fe1 MFE3 0 0\n", " Error reading magnetic atom #   1"},
      {"symm x,q,z\n", " Error reading symmetry: "},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();  // the bfcoef runs echo their lines
    Read("mag_structure\n" + c.body + "end_mag\n");
    // The capture ends before the checks so that a failed expectation is still printed, and
    // because gtest allows one capture of stdout at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(mg::Err_Magnetic_Symmetry) << c.body;
    // Messages are kept without trailing blanks.
    const std::string expected = c.message.substr(0, c.message.find_last_not_of(' ') + 1);
    // Only the beginning has to match, since a message such as "Error reading symmetry:" may go on
    // with the offending text.
    EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess.substr(0, expected.size()), expected) << c.body;
  }
}

// A field-induced structure takes its operators from the space group of the
// file; one magnetic matrix per operator.
TEST(Read_Magnetic_Structure, FieldInducedStructureTakesTheSpaceGroup) {
  Result r = Read(
      "Title\nSpgr P 21/c\nmag_structure\nmag_field 2.0 0 0 1\nmsym u,v,w,0\nmatom Fe1 MFE3 0 0 0 0 1\n"
      "end_mag\n");
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  EXPECT_TRUE(r.atoms.Field_Induced);
  EXPECT_FLOAT_EQ(r.atoms.Applied_Field, 2.0f);
  EXPECT_EQ(r.model.Crystal_Centre, 2);
  EXPECT_EQ(r.model.Num_Reduced_Ops, 2);
  // P 21/c is primitive, so 2 reduced operators times 2 for the centre give 4.
  EXPECT_EQ(r.model.Multip, 4);
  EXPECT_EQ(r.model.Mag_Ops_Per_Op, 0);  // no msym line followed a symm line
  // The second operator is the screw axis along b, whose rotation reverses the moment components
  // along a and c.
  EXPECT_EQ(r.model.Mag_Op_Texts[1][0].substr(0, 7), "-u,v,-w");
}
