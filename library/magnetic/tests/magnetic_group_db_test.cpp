/*
 * Checks the magnetic groups built from the database: their numbers, types, symbols, operators and
 * behaviour under a change of setting. Two tests run over fixture tables made with spglib and
 * pymatgen, and the others look closely at single groups and at refused input. A group is built
 * either straight from the loaded store, which must be read first, or by a key, in which case the
 * database is loaded on demand and kept if the last argument asks for it. Errors arrive through a
 * global flag and message, and the group handed in is left empty.
 */
#include "vdl/magnetic/magnetic_group_db.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "platform/records/testing/fixture_lines.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_settings.hpp"

using vdl::magnetic::Vec3R;

namespace mag = vdl::magnetic;

namespace {

std::vector<std::string> Fixture_Lines(const std::string& name) {
  return fixture::Data_Lines_Of(std::string(QS_TEST_DATA) + "/" + name);
}

// The checksum of tools/magnetic/make_magnetic_fixtures.py: the sum of the
// 64-bit FNV-1a hashes of "r11 ... r33 t1 t2 t3 s", translations in 48ths.
uint64_t Fnv(const std::string& text) {
  // The sum and product wrap modulo 2^64, as the hash requires. The loop takes unsigned
  // characters, since a negative char would spread its sign into the upper bits.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

// Turns each operator into a text key and adds up the hashes of the keys. The set drops repeated
// operators and the sum doesn't depend on their order, so two lists agree when they hold the same
// operators. The number of different keys goes back through distinct, which lets the caller detect
// repeats. Mag_Ops must be at least as long as Sym_Ops.
uint64_t Checksum(const mag::Magnetic_Space_Group_Type& g, std::size_t& distinct) {
  std::set<std::string> keys;
  for (std::size_t k = 0; k < g.Sym_Ops.size(); ++k) {
    std::ostringstream s;
    for (const auto& row : g.Sym_Ops[k].Rotation)
      for (int32_t v : row) s << v << ' ';
    // Brings the translation into 0..47 whatever its sign: -0.25 gives -12 and then 36, the same
    // as 0.75, and 1.0 gives 48 and then 0. The second remainder is needed because % keeps the
    // sign in C++.
    for (float t : g.Sym_Ops[k].Translation) s << ((std::lround(t * 48.0f) % 48) + 48) % 48 << ' ';
    s << static_cast<int>(g.Mag_Ops[k].Time_Inversion);
    keys.insert(s.str());
  }
  distinct = keys.size();
  uint64_t sum = 0;
  for (const auto& k : keys) sum += Fnv(k);
  return sum;
}

class Group_DB : public ::testing::Test {
 protected:
  // The variable is set once for the whole suite, so a test that unsets it has to set it again
  // before it ends.
  static void SetUpTestSuite() { ::setenv("QUANDREL", QS_SUITE_FOLDER, 1); }
  static void TearDownTestSuite() {
    ::unsetenv("QUANDREL");
    mag::Deallocate_Magnetic_Database();
  }
  // Loads the database for the tests that call Magnetic_Group_From_Store directly. The assertion
  // needs a function without a return value, and on failure it leaves just this helper.
  static void Read_Store() {
    mag::Read_Magnetic_Database();
    ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  }
};

TEST_F(Group_DB, EveryGroupHasTheNumbersAndTypeOfSpglib) {
  Read_Store();
  const auto lines = Fixture_Lines("magnetic_types.txt");
  ASSERT_EQ(lines.size(), 1651u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int32_t g = 0, type = 0, number = 0;
    std::string bns, og;
    in >> g >> bns >> og >> type >> number;
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, "", std::nullopt, false, group);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << g << ": " << mag::Err_Magnetic_Symmetry_Mess;
    EXPECT_EQ(group.Shubnikov_Number, g);
    EXPECT_EQ(group.BNS_Number, bns) << g;
    EXPECT_EQ(group.OG_Number, og) << g;
    EXPECT_EQ(group.Magnetic_Type, type) << g;
    // spglib's reference group is that of the BNS number; the parent of a
    // type-4 group is the group of its OG number.
    EXPECT_EQ(std::stoi(bns), number) << g;
    // stoi stops at the point, so "62.448" counts as 62. For type 4 the two numbers can differ:
    // C_c2/c has the parent C2/m, number 12, and not its own group C2/c, number 15.
    EXPECT_EQ(group.Parent_Number, type == 4 ? std::stoi(og) : number) << g;
  }
}

TEST_F(Group_DB, OperatorSetsAndSettingChangesEqualPymatgen) {
  Read_Store();
  const auto lines = Fixture_Lines("magnetic_operators.txt");
  // There are more lines than the 1651 groups, so some groups occur in several settings.
  ASSERT_GT(lines.size(), 2100u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int32_t g = 0;
    std::size_t count = 0;
    uint64_t sum = 0;
    std::string setting;
    in >> g >> setting >> count >> sum;
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, setting, std::nullopt, false, group);
    if (count == 0) {  // a cell that does not suit the group
      EXPECT_TRUE(mag::Err_Magnetic_Symmetry) << line;
      // A count of 0 in the table marks a setting that must be refused, and the group must then
      // come back without operators.
      EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess,
                " => The setting change does not suit the group: its rotations are not integral");
      EXPECT_TRUE(group.Sym_Ops.empty());
      continue;
    }
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << line << ": " << mag::Err_Magnetic_Symmetry_Mess;
    std::size_t distinct = 0;
    EXPECT_EQ(Checksum(group, distinct), sum) << line;
    // With the number of different operators and the length of the list both equal to count, no
    // operator can occur twice.
    EXPECT_EQ(distinct, count) << line;
    EXPECT_EQ(group.Sym_Ops.size(), count) << line;
    EXPECT_EQ(static_cast<std::size_t>(group.Multip), count) << line;
    // Every moment matrix is det(R) R with the operator's time inversion
    // (zero for a grey group).
    for (std::size_t k = 0; k < group.Sym_Ops.size(); ++k) {
      // The sign is worked out again from the rotation and the moment matrix, so the stored time
      // inversion is tested against the matrices and not against itself.
      const int32_t t = mag::detail::Time_Inversion_Of(group.Sym_Ops[k].Rotation, group.Mag_Ops[k].Rotation);
      EXPECT_EQ(static_cast<float>(t), group.Mag_Ops[k].Time_Inversion) << line << " op " << k + 1;
    }
  }
}

}  // namespace

namespace {

TEST_F(Group_DB, KeysNumbersAndSymbols) {
  mag::Magnetic_Space_Group_Type g;
  mag::Set_Magnetic_Space_Group_DB("62", "", g);
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(g.Shubnikov_Number, 62);
  EXPECT_FALSE(mag::Mag_DB_Allocated);  // released without keep
  // Blanks around the key are ignored. The last argument keeps the database loaded, so the calls
  // that follow can use the same store.
  mag::Set_Magnetic_Space_Group_DB("  62  ", "", g, std::nullopt, false, true);
  EXPECT_EQ(g.Shubnikov_Number, 62);
  EXPECT_TRUE(mag::Mag_DB_Allocated);
  mag::Set_Magnetic_Space_Group_DB("1651", "", g, std::nullopt, false, true);
  EXPECT_EQ(g.BNS_Symbol, "Ia'-3'd'");
  struct Bad {
    const char* key;
    const char* message;
  };
  // Whole numbers are taken as group numbers and anything else as a symbol, which is why 62.441
  // and the empty key get the symbol message. The number is printed four wide: 0 is padded with
  // three blanks and -12345, which doesn't fit, becomes four asterisks. Symbols are
  // case-sensitive, so pnma isn't found.
  const Bad bad[] = {
      {"1652", " => The number of the Shubnikov group: 1652 is illegal!"},
      {"0", " => The number of the Shubnikov group:    0 is illegal!"},
      {"-12345", " => The number of the Shubnikov group: **** is illegal!"},
      {"62.441", " => The BNS symbol: 62.441 is illegal!"},
      {"", " => The BNS symbol:  is illegal!"},
      {"pnma", " => The BNS symbol: pnma is illegal!"},
  };
  for (const Bad& b : bad) {
    mag::Set_Magnetic_Space_Group_DB(b.key, "", g, std::nullopt, false, true);
    EXPECT_TRUE(mag::Err_Magnetic_Symmetry) << b.key;
    EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess, b.message);
    // g still held a valid group before the first bad key, so this shows that a failed call
    // empties it.
    EXPECT_EQ(g.Multip, 0);
    EXPECT_TRUE(g.Sym_Ops.empty());
  }
  // An OG symbol (P_2s1 is the OG symbol of P_S1).
  mag::Set_Magnetic_Space_Group_DB("P_2s1", "", g, std::nullopt, false, true);
  EXPECT_EQ(g.BNS_Symbol, "P_S1");
  // The store has to go first: with the database still loaded, the next call might not need the
  // suite folder and the missing variable wouldn't show.
  mag::Deallocate_Magnetic_Database();

  // Without the suite folder the database's message is passed on.
  ::unsetenv("QUANDREL");
  mag::Set_Magnetic_Space_Group_DB("62", "", g);
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess.substr(0, 53),
            " => The QUANDREL environment variable is not defined!");
  EXPECT_EQ(g.Multip, 0);
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
}

TEST_F(Group_DB, FieldsOfGroupsOfEachType) {
  mag::Magnetic_Space_Group_Type g;
  // Type 3, centrosymmetric at the origin.
  mag::Set_Magnetic_Space_Group_DB("Pn'ma'", "a,b,c;0,0,0", g, std::nullopt, false, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.BNS_Number, "62.448");
  EXPECT_EQ(g.Parent_Number, 62);
  EXPECT_EQ(g.Parent_Symbol, "Pnma");
  EXPECT_EQ(g.Crystal_System, "Orthorhombic");
  EXPECT_EQ(g.Lattice_Type, "P");
  EXPECT_TRUE(g.Standard_Setting);
  EXPECT_EQ(g.Transform_To_Standard, "a,b,c;0,0,0");
  EXPECT_EQ(g.Transform_From_Standard, "a,b,c;0,0,0");
  EXPECT_EQ(g.Transform_From_Parent, "");
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Centrosymmetry, "Centrosymmetric, -1@the origin");
  EXPECT_EQ(g.Multip, 8);
  // The inversion at the origin accounts for half of the 8 operators, so 4 remain in the reduced
  // list.
  EXPECT_EQ(g.Num_Reduced_Ops, 4);
  EXPECT_EQ(g.Sym_Op_Texts[0], "x,y,z");
  EXPECT_EQ(g.Mag_Op_Texts[0], "u,v,w");
  // The same group in a shifted setting: the centre off the origin.
  mag::Set_Magnetic_Space_Group_DB("Pn'ma'", "a,b,c;1/4,0,0", g, std::nullopt, false, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_FALSE(g.Standard_Setting);
  EXPECT_EQ(g.Centred, 1);
  EXPECT_EQ(g.Centrosymmetry, "Centrosymmetric, -1 not @the origin");
  // An inversion that takes x to -x+1/2 leaves x = 1/4 fixed, half of its translation.
  EXPECT_FLOAT_EQ(g.Centre_Coords[0], 0.25f);  // the inversion -x+1/2 in the new cell
  EXPECT_EQ(g.Transform_From_Standard, "a,b,c;1/4,0,0   -> det:   1.00");
  // The way back shifts the origin by the opposite amount; the determinant is added to the text of
  // the other direction alone.
  EXPECT_EQ(g.Transform_To_Standard, "a,b,c;-1/4,0,0");

  // A grey group: its parent without the "1'"; moment texts in mx form.
  mag::Set_Magnetic_Space_Group_DB("Pnma1'", "", g, std::nullopt, true, true);
  EXPECT_EQ(g.Magnetic_Type, 2);
  EXPECT_EQ(g.Parent_Symbol, "Pnma");
  EXPECT_TRUE(g.Mcif_Op_Texts);
  // A grey group has every operator with and without time inversion, so no moment survives and the
  // text is all zeros. The sign can't be read from such a matrix and is checked in its own field.
  EXPECT_EQ(g.Mag_Op_Texts[0], "0,0,0");
  EXPECT_EQ(g.Mag_Ops[0].Time_Inversion, 1.0f);
  mag::Set_Magnetic_Space_Group_DB("P2'/m'", "", g, std::nullopt, true, true);
  EXPECT_EQ(g.Mag_Op_Texts[0], "mx,my,mz");

  // Type 4: lattice text from the BNS symbol, parent from the OG symbol;
  // anti-translations from the positions.
  mag::Set_Magnetic_Space_Group_DB("C_c2/c", "", g, std::nullopt, false, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.Magnetic_Type, 4);
  EXPECT_EQ(g.Lattice_Type, "C_c");
  EXPECT_EQ(g.Lattice_Symbol, "C_c");
  EXPECT_EQ(g.OG_Symbol, "C_2c2/m'");
  EXPECT_EQ(g.Parent_Symbol, "C2/m");
  // The parent comes from C_2c2/m' once the lattice subscript 2c and the prime are taken away,
  // which leaves C2/m.
  EXPECT_EQ(g.Parent_Number, 12);
  EXPECT_EQ(g.Num_Centring, 2);
  EXPECT_EQ(g.Multip, 16);
  ASSERT_EQ(g.Num_Anti_Centring, 2);
  EXPECT_EQ(g.Anti_Centring_Vectors[0], (Vec3R{0, 0, 0.5f}));
  // The second anti-translation is the first one plus the C centring: (0,0,1/2) + (1/2,1/2,0).
  EXPECT_EQ(g.Anti_Centring_Vectors[1], (Vec3R{0.5f, 0.5f, 0.5f}));
  // A given parent text.
  mag::Set_Magnetic_Space_Group_DB("C_c2/c", "", g, "C2/c 15 a,b,2c;0,0,0", false, true);
  EXPECT_EQ(g.Parent_Symbol, "C2/c");
  EXPECT_EQ(g.Parent_Number, 15);
  EXPECT_EQ(g.Transform_From_Parent, "a,b,2c;0,0,0");
  mag::Set_Magnetic_Space_Group_DB("C_c2/c", "", g, "C2/c a,b,2c;0,0,0", false, true);
  // The number in the parent text may be left out: it then reads as 0, and the transformation is
  // still found.
  EXPECT_EQ(g.Parent_Number, 0);
  EXPECT_EQ(g.Transform_From_Parent, "a,b,2c;0,0,0");
}

TEST_F(Group_DB, SettingChanges) {
  Read_Store();
  mag::Magnetic_Space_Group_Type in, out;
  // The group is looked up by its symbol; the loop ends at the first match, and p2m stays 0 until
  // then.
  int32_t p2m = 0;
  for (int32_t k = 1; k <= mag::Num_Magnetic_Groups && p2m == 0; ++k)
    if (mag::Magnetic_Database.Groups[static_cast<std::size_t>(k - 1)].BNS_Symbol_Text == "P2'/m'") p2m = k;
  mag::detail::Magnetic_Group_From_Store(p2m, "", std::nullopt, false, in);
  mag::Set_Magnetic_Space_Group("a,b,c;0,0,0", in, out);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  // A change of setting clears the standard flag even when the transformation is the identity, and
  // the operators must come through unaltered.
  EXPECT_FALSE(out.Standard_Setting);
  EXPECT_EQ(out.Transform_To_Standard, "a,b,c;0,0,0");
  EXPECT_EQ(out.Transform_From_Standard, "a,b,c;0,0,0   -> det:   1.00");
  ASSERT_EQ(out.Multip, in.Multip);
  for (std::size_t k = 0; k < out.Sym_Ops.size(); ++k) {
    EXPECT_EQ(out.Sym_Ops[k].Rotation, in.Sym_Ops[k].Rotation);
    EXPECT_EQ(out.Sym_Ops[k].Translation, in.Sym_Ops[k].Translation);
    EXPECT_EQ(out.Sym_Op_Texts[k], in.Sym_Op_Texts[k]);
  }
  mag::Set_Magnetic_Space_Group("a,b,2c;0,0,0", in, out);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  // The new cell holds two old ones along c, so the operators double and the old c translation
  // becomes the centring vector (0,0,1/2).
  EXPECT_EQ(out.Multip, 2 * in.Multip);
  EXPECT_EQ(out.Num_Centring, 2);
  EXPECT_EQ(out.Centring_Vectors[1], (Vec3R{0, 0, 0.5f}));
  EXPECT_EQ(out.Transform_To_Standard, "a,b,c/2;0,0,0");
  mag::detail::Magnetic_Group_From_Store(1, "", std::nullopt, false, in);
  mag::Set_Magnetic_Space_Group("2a,2b,2c;0,0,0", in, out);
  // Doubling all three axes gives a cell of 8 old ones, and the single operator of P1 appears once
  // for each centring vector.
  EXPECT_EQ(out.Num_Centring, 8);
  EXPECT_EQ(out.Multip, 8);
  EXPECT_EQ(out.Transform_From_Standard, "2a,2b,2c;0,0,0   -> det:   8.00");
  // The determinants of the last two are -1 and 1/2, and both are refused with the same message.
  const std::pair<const char*, const char*> refused[] = {
      {"", " => The string containing the setting change is empty!"},
      {"-a,b,c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"a,b,c/2;0,0,0", " => The transformation matrix should have a positive determinant!"},
  };
  for (const auto& [setting, message] : refused) {
    mag::Set_Magnetic_Space_Group(setting, in, out);
    EXPECT_TRUE(mag::Err_Magnetic_Symmetry) << setting;
    EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess, message);
    // out still held the eight-operator group before the first refusal, so a multiplicity of 0
    // shows that it was reset.
    EXPECT_EQ(out.Multip, 0);
  }
}

}  // namespace
