// The group of every phase importa writes is named by its symbol, on every
// route by which a structure file gives it: a Hall symbol that the table
// writes otherwise, and a list of operators without a symbol (a CIF's, a
// VDF's Symm lines), go by the table's setting of their operators, checked
// against the operators python3-cctbx gives for each of its settings
// (tools/importa/make_group_fixtures.py); a list that is no setting of the
// table stops the program with status 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "importa/convert/convert.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace {

namespace fs = std::filesystem;
namespace sym = vdl::symmetry;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Cctbx_Group {
  std::string number, symbol, hall, cell;
  std::vector<std::string> ops;
};

std::vector<Cctbx_Group> Cctbx_Groups() {
  std::ifstream in(fs::path(QS_TEST_DATA) / "cctbx_groups.txt");
  std::vector<Cctbx_Group> groups;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream s(line);
    for (std::string part; std::getline(s, part, '|');) f.push_back(part);
    if (f.size() != 5) continue;
    Cctbx_Group g{f[0], f[1], f[2], f[3], {}};
    std::istringstream o(f[4]);
    for (std::string op; std::getline(o, op, ';');) g.ops.push_back(op);
    groups.push_back(std::move(g));
  }
  return groups;
}

// True when the group built from the symbol has exactly the operators
// (translations modulo whole cells).
bool Builds_The_Operators(const std::string& symbol, const std::vector<std::string>& ops, std::string& why) {
  sym::Space_Group g;
  sym::Set_SpaceGroup(symbol, g);
  if (sym::Err_Symmetry || g.General_Multiplicity != static_cast<int32_t>(ops.size())) {
    why = "'" + symbol + "' builds " + std::to_string(g.General_Multiplicity) + " operators " +
          std::string(vdl::Used(sym::Err_Symmetry_Mess));
    return false;
  }
  for (const std::string& text : ops) {
    sym::Sym_Op op;
    sym::Read_Op_String(text, 1, op.Rotation, &op.Translation, true);
    const bool found = std::any_of(g.Operators.begin(), g.Operators.end(), [&](const sym::Sym_Op& o) {
      const sym::Vec3R d{o.Translation[0] - op.Translation[0], o.Translation[1] - op.Translation[1],
                         o.Translation[2] - op.Translation[2]};
      return o.Rotation == op.Rotation && sym::Is_Lattice_Vector(d, "P");
    });
    if (!found) {
      why = "'" + symbol + "' has no " + text;
      return false;
    }
  }
  return true;
}

// The symbol importa gives the phase of the file, or the phase's error.
std::string Phase_Symbol(const fs::path& file) {
  editor::document::Install_Stubs();
  editor::document::Reset_PCR_Data();
  importa::convert::Read_Phase_From_File(1, file.string(), 'N');
  if (importa::convert::Err_Phase) return "error: " + importa::convert::Err_Phase_Mess;
  return std::string(vdl::Used(qd::Phase(1).Spg_Symbol));
}

fs::path Scratch() {
  const fs::path dir = fs::temp_directory_path() / ("qs-importa-groups-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(Importa_Groups, CctbxHallSymbolsAndOperatorListsNameTheTablesSetting) {
  const std::vector<Cctbx_Group> groups = Cctbx_Groups();
  ASSERT_GT(groups.size(), 300u);
  const fs::path dir = Scratch();
  int failed = 0;
  for (const Cctbx_Group& g : groups) {
    const std::string atom = "Fe1 Fe 0.1234 0.2345 0.3456 0.01 1.0\n";
    std::istringstream cell(g.cell);
    std::string a, b, c, al, be, ga;
    cell >> a >> b >> c >> al >> be >> ga;
    std::ofstream(dir / "hall.cif")
        << "data_g\n_space_group.name_Hall '" << g.hall << "'\n_cell.length_a " << a << "\n_cell.length_b "
        << b << "\n_cell.length_c " << c << "\n_cell.angle_alpha " << al << "\n_cell.angle_beta " << be
        << "\n_cell.angle_gamma " << ga
        << "\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
           "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
           "_atom_site_occupancy\n"
        << atom;
    {
      std::ofstream vdf(dir / "symm.vdf");
      vdf << "Title  " << g.symbol << "\nCell  " << g.cell << "\n";
      for (const std::string& op : g.ops) vdf << "Symm  " << op << "\n";
      vdf << "Atom Fe1 Fe 0.1234 0.2345 0.3456 0.5 1.0\n";
    }
    for (const char* file : {"hall.cif", "symm.vdf"}) {
      const std::string symbol = Phase_Symbol(dir / file);
      std::string why;
      if (Builds_The_Operators(symbol, g.ops, why)) continue;
      if (++failed <= 10)
        ADD_FAILURE() << g.number << " " << g.symbol << " (" << g.hall << ") from " << file << ": " << why;
    }
  }
  EXPECT_EQ(failed, 0);
  fs::remove_all(dir);
}

class Importa_Group_Test : public fixture::Program_Test {
 protected:
  Importa_Group_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
  // The space-group line of the control file importa wrote for the argument.
  std::string Group_Line(const std::string& arg, const std::string& pcr) {
    std::string screen;
    EXPECT_EQ(Run({arg}, screen), 0) << screen;
    std::istringstream in(Bytes(dir / pcr));
    for (std::string line; std::getline(in, line);)
      if (line.find("<--Space group symbol") != std::string::npos)
        return vdl::Trimmed(line.substr(0, 20), vdl::Trim::Both);
    return "none";
  }
};

// cctbx's CIF of C c c a :2, whole and with its Hall line alone, and the
// rutile of Symm lines that the bond-valence example reads: each control
// file names the group as the table does, the rutile as its CIF does.
TEST_F(Importa_Group_Test, ControlFilesNameTheGroupOfEveryRoute) {
  EXPECT_EQ(Group_Line("ccca_cctbx.cif", "ccca_cctbx.pcr"), "C c c a");
  EXPECT_EQ(Group_Line("ccca_hall.cif", "ccca_hall.pcr"), "C c c a");
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/valenz/rutile.vdf", dir / "rutile.vdf");
  std::ofstream(dir / "rutile.buf") << "rutile.vdf\n";
  EXPECT_EQ(Group_Line("rutile.buf", "rutile.pcr"), Group_Line("TiO2_rutile.cif", "TiO2_rutile.pcr"));
  EXPECT_EQ(Group_Line("rutile.buf", "rutile.pcr"), "P 42/m n m");
}

// A P 2 with its origin a quarter along a is a group of the table in no
// setting the table holds: the phase is refused and the run ends with 1.
TEST_F(Importa_Group_Test, OperatorsOfNoSettingStopTheRun) {
  std::ofstream(dir / "shifted.vdf") << "Title  P 2, origin moved\nCell  5 6 7 90 100 90\n"
                                        "Symm  x,y,z\nSymm  -x+1/2,y,-z\nAtom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n";
  std::ofstream(dir / "shifted.buf") << "shifted.vdf\n";
  std::string screen;
  EXPECT_EQ(Run({"shifted.buf"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find(" => ERROR: The 2 symmetry operators of shifted.vdf are no setting of a space group the "
                  "table names"),
      std::string::npos)
      << screen;
}
