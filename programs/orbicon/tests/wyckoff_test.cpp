// Wyckoff positions derived from the operators against cctbx's
// wyckoff_table() for the 230 standard settings and 60 others; the data
// file itgen.spg; the file operation's screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "orbicon/groups/wyckoff.hpp"
#include "orbicon_run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

using namespace orbicon_run;
namespace sym = vdl::symmetry;

// A special position of cctbx's table: its letter, representative and a
// point in general place on it.
struct Site {
  char letter = ' ';
  std::string representative;
  std::array<double, 3> point{};
};

struct Setting {
  std::string symbol;
  std::vector<int> mult;  // from the last letter to "a"
  std::vector<Site> sites;
};

std::vector<Setting> Fixture() {
  std::vector<Setting> out;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "wyckoff.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("GROUP ", 0) == 0) {
      out.push_back({line.substr(6), {}, {}});
    } else {
      std::istringstream in(line);
      int mult = 0;
      Site site;
      in >> mult >> site.letter >> site.representative >> site.point[0] >> site.point[1] >> site.point[2];
      out.back().mult.push_back(mult);
      out.back().sites.push_back(site);
    }
  }
  return out;
}

// Whether the point lies on the point, line or plane of a coordinate
// triplet, some lattice and centring translation apart.
bool On_Triplet(const std::string& text, const sym::Space_Group& group, const std::array<double, 3>& p) {
  sym::Rot3 r{};
  sym::Vec3R t{};
  sym::Read_Op_String(text, 1, r, &t, false);
  using V = std::array<double, 3>;
  auto cross = [](const V& a, const V& b) {
    return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto zero = [](const V& a) { return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]) < 2e-4; };
  auto integral = [](double x) { return std::fabs(x - std::round(x)) < 2e-4; };
  std::vector<V> axes;  // independent directions of the free parameters
  for (std::size_t j = 0; j < 3; ++j) {
    const V c{static_cast<double>(r[0][j]), static_cast<double>(r[1][j]), static_cast<double>(r[2][j])};
    if (!zero(c) && axes.size() < 2 && (axes.empty() || !zero(cross(axes[0], c)))) axes.push_back(c);
  }
  for (int32_t m = 0; m < group.Num_Centring_Vectors; ++m) {
    const auto& l = group.Centring_Vectors[static_cast<std::size_t>(m)];
    V d{};
    for (std::size_t i = 0; i < 3; ++i) {
      d[i] = p[i] - t[i] - l[i];
      d[i] -= std::floor(d[i]);
    }
    if (axes.empty() && integral(d[0]) && integral(d[1]) && integral(d[2])) return true;
    if (axes.size() == 2) {
      // On the plane when the normal's product with d is a multiple of the
      // normal's common divisor, the product it has with lattice vectors.
      const V n = cross(axes[0], axes[1]);
      const int g = std::gcd(std::gcd(std::abs(static_cast<int>(n[0])), std::abs(static_cast<int>(n[1]))),
                             std::abs(static_cast<int>(n[2])));
      if (integral((n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / g)) return true;
    }
    if (axes.size() == 1)
      for (int a = -2; a <= 2; ++a)
        for (int b = -2; b <= 2; ++b)
          for (int c = -2; c <= 2; ++c)
            if (zero(cross({d[0] - a, d[1] - b, d[2] - c}, axes[0]))) return true;
  }
  return false;
}

// The fixture's settings are typed as Hall symbols (a few as numbers): read
// as such, "P 2" has its axis along c, not b as the symbol "P 2" would.
sym::Space_Group Fixture_Group(const std::string& symbol) {
  sym::Space_Group group;
  const bool number = symbol.find_first_not_of("0123456789") == std::string::npos;
  sym::Set_SpaceGroup(symbol, group, std::nullopt, std::nullopt,
                      number ? std::nullopt : std::optional<std::string_view>("HAL"));
  return group;
}

bool On_Position(const sym::Wyckoff_Position& w, const sym::Space_Group& group,
                 const std::array<double, 3>& p) {
  for (int32_t k = 0; k < std::min(w.Orbit_Count, sym::Max_Orbit_Texts); ++k)
    if (On_Triplet(w.Orbit_Texts[static_cast<std::size_t>(k)], group, p)) return true;
  return false;
}

std::vector<int> Sorted_Multiplicities(const sym::Wyckoff_Info& w) {
  std::vector<int> m;
  for (int32_t k = 0; k < w.Num_Positions; ++k)
    m.push_back(w.Positions[static_cast<std::size_t>(k)].Multiplicity);
  std::sort(m.begin(), m.end());
  return m;
}

// Each setting of the fixture with its group and the positions derived
// from its operators, derived once for the tests below.
struct Derived_Setting {
  Setting setting;
  sym::Space_Group group;
  bool built = false;
  sym::Wyckoff_Info derived;
};
const std::vector<Derived_Setting>& Derived_Settings() {
  static const std::vector<Derived_Setting> all = [] {
    std::vector<Derived_Setting> out;
    for (const Setting& s : Fixture()) {
      Derived_Setting d{s, Fixture_Group(s.symbol), false, {}};
      d.built = !sym::Err_Symmetry;
      if (d.built) d.derived = orbicon::groups::Derived_Wyckoff_Positions(d.group);
      out.push_back(std::move(d));
    }
    return out;
  }();
  return all;
}

// The positions derived from a group's operators against cctbx, every
// standard setting and the other settings.
TEST(WyckoffPositions, DerivedPositionsEqualCctbx) {
  ASSERT_EQ(Derived_Settings().size(), 290u);
  for (const auto& [s, group, built, derived] : Derived_Settings()) {
    ASSERT_TRUE(built) << s.symbol;
    std::vector<int> want = s.mult;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Sorted_Multiplicities(derived), want) << s.symbol << " (" << group.Group_Number << ")";
    // Each orbit, written out, is as long as its multiplicity says.
    for (int32_t k = 0; k < derived.Num_Positions; ++k) {
      const sym::Wyckoff_Position& w = derived.Positions[static_cast<std::size_t>(k)];
      EXPECT_EQ(w.Multiplicity, group.Num_Centring_Vectors * w.Orbit_Count)
          << s.symbol << ": " << w.Orbit_Texts[0];
    }
  }
}

// cctbx's letters and representatives: a point in general place on each
// special position lies on the orbit of exactly one derived position of its
// multiplicity, and on the position of its letter in the group's own table.
TEST(WyckoffPositions, LettersAndRepresentativesEqualCctbx) {
  int sites = 0, lettered = 0;
  for (const auto& [s, group, built, derived] : Derived_Settings()) {
    ASSERT_TRUE(built) << s.symbol;
    const sym::Wyckoff_Info& own = group.Wyckoff_Positions;
    const bool own_table = own.Num_Positions == static_cast<int32_t>(s.sites.size());
    for (std::size_t k = 0; k < s.sites.size(); ++k) {
      const Site& site = s.sites[k];
      const std::string what = s.symbol + " " + std::to_string(s.mult[k]) + site.letter + " " +
                               site.representative;
      int found = 0;
      for (int32_t j = 0; j < derived.Num_Positions; ++j) {
        const sym::Wyckoff_Position& w = derived.Positions[static_cast<std::size_t>(j)];
        found += w.Multiplicity == s.mult[k] && On_Position(w, group, site.point);
      }
      EXPECT_EQ(found, 1) << what;
      ++sites;
      if (!own_table) continue;
      const auto& w = own.Positions[static_cast<std::size_t>(site.letter - 'a')];
      EXPECT_EQ(w.Multiplicity, s.mult[k]) << what;
      EXPECT_TRUE(On_Position(w, group, site.point)) << what << " vs " << w.Orbit_Texts[0];
      ++lettered;
    }
  }
  // The settings whose table carries no positions (most of the 60 others)
  // are set against the derived positions alone.
  EXPECT_EQ(sites, 1653);
  EXPECT_GE(lettered, 1394);
}

TEST(WyckoffPositions, WorkingFormsOfPositionTexts) {
  using orbicon::groups::Read_Position_Text;
  const auto p = Read_Position_Text("x,-x,1/4");
  EXPECT_EQ(p.ip, (vdl::math3d::Vec3<int32_t>{1, 1, 0}));
  EXPECT_FLOAT_EQ(p.v[1], -1.0F);
  EXPECT_FLOAT_EQ(p.x[2], 0.25F);
  // One free coordinate takes its own axis letter.
  auto q = Read_Position_Text("1/2,0,x");
  orbicon::groups::Standard_Position_Form(q);
  EXPECT_EQ(q.ip, (vdl::math3d::Vec3<int32_t>{0, 0, 3}));
  EXPECT_FLOAT_EQ(q.x[0], 0.5F);
}

// Every symbol of data/itgen.spg builds its group, which is the table's
// setting of that row.
TEST(WyckoffPositions, ItgenSymbolsBuildTheirTableSettings) {
  vdl::space_group_tables::Set_Settings_Table();
  std::vector<std::string> symbols;
  for (const std::string& line : Lines(Bytes(fs::path(QS_SOURCE_DIR) / "data/itgen.spg")))
    if (line.rfind("SPGR", 0) == 0) symbols.push_back(vdl::Trimmed(line.substr(11, 29), vdl::Trim::Both));
  ASSERT_EQ(symbols.size(), vdl::space_group_tables::Settings_Table.size());
  for (std::size_t r = 0; r < symbols.size(); ++r) {
    sym::Space_Group group;
    sym::Set_SpaceGroup(symbols[r], group);
    ASSERT_FALSE(sym::Err_Symmetry) << symbols[r] << ": " << sym::Err_Symmetry_Mess;
    const auto& row = vdl::space_group_tables::Settings_Table[r];
    EXPECT_EQ(group.Group_Number, row.Number) << symbols[r];
    EXPECT_TRUE(vdl::Same_Text(vdl::Trimmed(group.Hall_Symbol, vdl::Trim::Both), row.Hall_Symbol))
        << symbols[r] << ": " << group.Hall_Symbol << " vs " << row.Hall_Symbol;
  }
}

// The file operation in a folder: a missing itgen.spg is reported and not
// created; a file of three groups (one line not "SPGR", a setting the table
// carries no positions for) leaves the outcome of the last group; groups
// whose counts agree leave the file empty.
TEST(WyckoffPositions, FileOperationReadsItgenAndCreatesNothing) {
  const fs::path dir = Fresh_Folder();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  vdl::messages::Start_Recording();
  orbicon::groups::Wyckoff_Information_File();
  EXPECT_NE(vdl::messages::Recorded().screen.find(" The file ITGEN.SPG is not present"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "itgen.spg"));
  std::ofstream(dir / "itgen.spg")
      << "! three groups\nSPGR    1  P 1\nspgr    2  P -1\nSPGR  228  -F 4ud 2vw 3\n";
  vdl::messages::Start_Recording();
  orbicon::groups::Wyckoff_Information_File();
  const std::string screen = vdl::messages::Recorded().screen;
  EXPECT_NE(screen.find(" Grupo Espacial: P 1"), std::string::npos);
  EXPECT_EQ(screen.find("P -1"), std::string::npos);
  EXPECT_NE(screen.find(" Grupo Espacial: -F 4ud 2vw 3"), std::string::npos);
  const std::string inf = Bytes(dir / "Wyckoff_Positions.inf");
  EXPECT_NE(inf.find(" => Special Wyckoff Positions for"), std::string::npos);
  EXPECT_NE(inf.find("1/8,1/8,1/8"), std::string::npos);
  // P 1 (nothing to examine) and P 4/m m m (counts agree): the file is left empty.
  for (const char* line : {"SPGR    1  P 1\n", "SPGR  123  P 4/m m m\n"}) {
    std::ofstream(dir / "itgen.spg") << line;
    vdl::messages::Start_Recording();
    orbicon::groups::Wyckoff_Information_File();
    EXPECT_TRUE(fs::exists(dir / "Wyckoff_Positions.inf")) << line;
    EXPECT_EQ(fs::file_size(dir / "Wyckoff_Positions.inf"), 0u) << line;
  }
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  fs::current_path(here);
  fs::remove_all(dir);
}

}  // namespace
