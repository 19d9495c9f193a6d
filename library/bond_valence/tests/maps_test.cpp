// Maps of a lithium ion over LiFePO4 (pymatgen's cell, 28 atoms in P1): the
// energy landscape is lowest at the lithium sites and open along the lithium
// channel; the bond-valence sum map lists the lithium sites among its
// favourable positions. The text map files are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/bond_valence/energy_tables.hpp"
#include "vdl/bond_valence/maps.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/export/state.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/symmetry/builder.hpp"

namespace vdl::bond_valence {
namespace {

using fixture::Scratch_Dir;

struct LiFePO4 {
  symmetry::Space_Group group;
  cell::Cell_Type cell;
  Atom_Species_List list;
  std::vector<cell::Vec3R> li;
  std::vector<std::pair<cell::Vec3R, float>> sums;  // pymatgen's sums at grid points
};

// radii: the ion table's (as for an energy landscape) or the element
// table's ionic radii.
LiFePO4 Load(bool table_radii) {
  LiFePO4 s;
  symmetry::Set_SpaceGroup("P 1", s.group, std::nullopt, std::nullopt, "HMS");
  std::ifstream in(std::string(QS_TEST_DATA) + "/lifepo4.txt");
  std::string line, key;
  std::vector<atoms::Atom> atoms;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    w >> key;
    if (key == "cell") {
      cell::Vec3R l{}, a{};
      w >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2];
      cell::Set_Crystal_Cell(l, a, s.cell);
    } else if (key == "bvs") {
      cell::Vec3R p{};
      float v = 0.0f;
      w >> p[0] >> p[1] >> p[2] >> v;
      s.sums.push_back({p, v});
    } else {
      atoms::Atom a;
      atoms::Init_Atom(a);
      w >> a.Label >> a.Chem_Symbol >> a.Charge >> a.Coords[0] >> a.Coords[1] >> a.Coords[2];
      a.Scatt_Symbol = a.Chem_Symbol;
      a.Occ = 1.0f;
      a.Multiplicity = 1;
      if (a.Chem_Symbol == "Li") s.li.push_back(a.Coords);
      atoms.push_back(a);
    }
  }
  Allocate_Atom_Species_List(static_cast<int32_t>(atoms.size()), s.list);
  s.list.Atoms = atoms;
  Init_Err_Bond_Valence();
  Set_Species_List(s.list, 1, {}, table_radii, table_radii);
  return s;
}

// Shortest distance from a fractional point to a lithium site, over the
// neighbouring cells.
float To_Lithium(const LiFePO4& s, const cell::Vec3R& p) {
  float best = 1e9f;
  for (const cell::Vec3R& x : s.li)
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        for (int c = -1; c <= 1; ++c)
          best = std::min(best,
                          geometry::Calc_Distance(p,
                                                  {x[0] + static_cast<float>(a), x[1] + static_cast<float>(b),
                                                   x[2] + static_cast<float>(c)},
                                                  s.cell));
  return best;
}

// The GRID dimensions and DENSITY_MAP values of a map file.
std::vector<float> Read_Map(const std::string& path, int dims[3]) {
  std::ifstream in(path);
  std::string line;
  std::vector<float> values;
  bool data = false;
  while (std::getline(in, line)) {
    if (line.rfind("GRID ", 0) == 0) {
      std::istringstream w(line.substr(5));
      w >> dims[0] >> dims[1] >> dims[2];
    } else if (line == "DENSITY_MAP") {
      data = true;
    } else if (data) {
      std::istringstream w(line);
      float v = 0.0f;
      while (w >> v) values.push_back(v);
    }
  }
  return values;
}

constexpr int NX = 24, NY = 24, NZ = 48;

// The lowest energy above Emin at which the points not above it join grid
// point a to grid point b (six neighbours each, periodic): the barrier of
// the easiest path between them.
float Barrier(const std::vector<float>& e, float emin, std::array<int, 3> a, std::array<int, 3> b) {
  auto index = [](int i, int j, int k) {
    return static_cast<std::size_t>(((i + NX) % NX) + NX * (((j + NY) % NY) + NY * ((k + NZ) % NZ)));
  };
  for (float level = 0.05f; level < 20.0f; level += 0.05f) {
    std::vector<char> seen(e.size(), 0);
    std::vector<std::array<int, 3>> stack = {a};
    seen[index(a[0], a[1], a[2])] = 1;
    while (!stack.empty()) {
      const auto p = stack.back();
      stack.pop_back();
      if (index(p[0], p[1], p[2]) == index(b[0], b[1], b[2])) return level;
      const int step[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      for (const auto& d : step) {
        const std::array<int, 3> q = {(p[0] + d[0] + NX) % NX, (p[1] + d[1] + NY) % NY,
                                      (p[2] + d[2] + NZ) % NZ};
        const std::size_t n = index(q[0], q[1], q[2]);
        if (seen[n] || e[n] > emin + level) continue;
        seen[n] = 1;
        stack.push_back(q);
      }
    }
  }
  return 1e9f;
}

TEST(BondValenceMaps, EnergyLandscapeOfLithiumInLiFePO4) {
  LiFePO4 s = Load(true);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  Set_BVEL_Table(s.list);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  BVEL_Statistics stats;
  stats.Delta = 0.5f;
  Make_BVEL_Map(s.list, s.group, s.cell, "lfp", NX, NY, NZ, "li+1", 8.0f, &stats, true);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  EXPECT_TRUE(std::filesystem::exists("lfp_bvel.pgrid"));
  int dims[3] = {0, 0, 0};
  const std::vector<float> e = Read_Map("lfp.map", dims);
  std::filesystem::current_path(here);
  ASSERT_EQ(dims[0], NX);
  ASSERT_EQ(dims[2], NZ);
  ASSERT_EQ(e.size(), static_cast<std::size_t>(NX * NY * NZ));
  // The lowest point is at a lithium site; the points within 0.5 eV of it
  // all lie near the sites or the channel between them.
  const std::size_t m = static_cast<std::size_t>(std::min_element(e.begin(), e.end()) - e.begin());
  const cell::Vec3R pmin = {static_cast<float>(m % NX) / NX, static_cast<float>((m / NX) % NY) / NY,
                            static_cast<float>(m / (NX * NY)) / NZ};
  EXPECT_LT(To_Lithium(s, pmin), 0.5f);
  EXPECT_NEAR(stats.Emin, e[m], 1e-3f * std::fabs(e[m]) + 1e-3f);
  EXPECT_GT(stats.Npix, 0);
  // The conduction path: from Li at the origin, Li at (0, 1/2, 0) along the
  // channel is reached over a far lower barrier than Li at (1/2, 0, 1/2).
  const float channel = Barrier(e, stats.Emin, {0, 0, 0}, {0, 12, 0});
  const float across = Barrier(e, stats.Emin, {0, 0, 0}, {12, 0, 24});
  EXPECT_LT(channel, 1.5f);
  EXPECT_GT(across, channel + 2.0f);
}

TEST(BondValenceMaps, BondValenceSumMapAgreesWithPymatgen) {
  LiFePO4 s = Load(false);
  Set_BVS_Table(s.list);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  Make_BVS_Map(s.list, s.group, s.cell, "lfps", NX, NY, NZ, "LI+1", 4.0f);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  int dims[3] = {0, 0, 0};
  const std::vector<float> map = Read_Map("lfps.map", dims);
  ASSERT_EQ(map.size(), static_cast<std::size_t>(NX * NY * NZ));
  // The sums at the lithium sites (about 1) and at two other points.
  for (const auto& [p, v] : s.sums) {
    const int i = static_cast<int>(std::lround(p[0] * NX)), j = static_cast<int>(std::lround(p[1] * NY)),
              k = static_cast<int>(std::lround(p[2] * NZ));
    EXPECT_NEAR(map[static_cast<std::size_t>(i + NX * (j + NY * k))], v, 2e-3f)
        << p[0] << " " << p[1] << " " << p[2];
  }
  // The favourable positions: valences within 0.15 of 1, best first.
  std::ifstream in("lfps.map");
  std::string line;
  std::vector<float> valences;
  while (std::getline(in, line))
    if (line.rfind("#", 0) == 0) valences.push_back(std::stof(line.substr(line.find("Valence:") + 8)));
  ASSERT_FALSE(valences.empty());
  for (std::size_t m = 0; m < valences.size(); ++m) {
    EXPECT_LT(std::fabs(valences[m] - 1.0f), 0.15f);
    if (m > 0) {
      EXPECT_GE(std::fabs(valences[m] - 1.0f) + 1e-3f, std::fabs(valences[m - 1] - 1.0f));
    }
  }
  // With a delta, only points within it and free of close cations keep
  // their sums; they stand for the volume available.
  float volume = 0.0f;
  Make_BVS_Map(s.list, s.group, s.cell, "lfpd", NX, NY, NZ, "LI+1", 4.0f, 0.1f, &volume);
  const std::vector<float> kept = Read_Map("lfpd.map", dims);
  std::filesystem::current_path(here);
  EXPECT_GT(volume, 0.0f);
  EXPECT_LT(volume, 0.2f * s.cell.Direct_Volume);
  ASSERT_EQ(kept.size(), map.size());
  for (std::size_t q = 0; q < kept.size(); ++q)
    if (kept[q] != 0.0f) {
      EXPECT_NEAR(kept[q], 1.0f, 0.1001f);
    }
}

// In a cell of 30 degrees between a and b, images within the cut-off lie
// outside the box of cut-off/a by cut-off/b cells: every one must count.
TEST(BondValenceMaps, ObliqueCellCountsEveryImageWithinTheCutoff) {
  symmetry::Space_Group p1;
  symmetry::Set_SpaceGroup("P 1", p1, std::nullopt, std::nullopt, "HMS");
  cell::Cell_Type c;
  cell::Set_Crystal_Cell({4.0f, 4.0f, 10.0f}, {90.0f, 90.0f, 30.0f}, c);
  Atom_Species_List list;
  Allocate_Atom_Species_List(2, list);
  list.Atoms[0].Label = list.Atoms[0].Chem_Symbol = "Li";
  list.Atoms[0].Charge = 1.0f;
  list.Atoms[0].Coords = {0.5f, 0.5f, 0.5f};
  list.Atoms[1].Label = list.Atoms[1].Chem_Symbol = "O";
  list.Atoms[1].Charge = -2.0f;
  list.Atoms[1].Coords = {0.3f, 0.1f, 0.0f};
  for (atoms::Atom& a : list.Atoms) a.Occ = 1.0f, a.Multiplicity = 1;
  Init_Err_Bond_Valence();
  Set_Species_List(list);
  Set_BVS_Table(list);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  Make_BVS_Map(list, p1, c, "oblique", 1, 1, 1, "LI+1", 3.0f);
  int dims[3] = {0, 0, 0};
  const std::vector<float> map = Read_Map("oblique.map", dims);
  std::filesystem::current_path(here);
  ASSERT_EQ(map.size(), 1u);
  const float d0 = BVS_Pair_Table.d0(1, 2), b0 = BVS_Pair_Table.B0(1, 2);
  // Every image of O within 3 A of the origin, and those a box of
  // cut-off/a, cut-off/b, cut-off/c cells about the point would keep.
  double all = 0.0, box = 0.0;
  for (int tx = -3; tx <= 3; ++tx)
    for (int ty = -3; ty <= 3; ++ty)
      for (int tz = -1; tz <= 1; ++tz) {
        const cell::Vec3R x = {0.3f + static_cast<float>(tx), 0.1f + static_cast<float>(ty),
                               static_cast<float>(tz)};
        const float d = geometry::Calc_Distance({0.0f, 0.0f, 0.0f}, x, c);
        if (d > 3.0f) continue;
        all += std::exp((d0 - d) / b0);
        if (tx >= -1 && tx <= 0 && ty >= -1 && ty <= 0 && tz <= 0) box += std::exp((d0 - d) / b0);
      }
  EXPECT_GT(all, box + 0.01);  // the narrow box misses images
  EXPECT_NEAR(map[0], all, 1e-3 * all);
}

TEST(BondValenceMaps, RefusalsAndEmptyGrids) {
  LiFePO4 s = Load(false);
  Set_BVS_Table(s.list);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  Make_BVS_Map(s.list, s.group, s.cell, "none", 0, NY, NZ, "LI+1", 4.0f);
  EXPECT_FALSE(Err_Bond_Valence);
  EXPECT_FALSE(std::filesystem::exists("none.map"));
  Make_BVS_Map(s.list, s.group, s.cell, "na", NX, NY, NZ, "na+1 ", 4.0f);
  EXPECT_EQ(Err_Bond_Valence_Mess, "The point atom na+1  is not in the Species Table");
  Init_Err_Bond_Valence();
  Make_BVS_Map(s.list, s.group, s.cell, "/nonexistent-directory/m", 2, 2, 2, "LI+1", 4.0f);
  EXPECT_EQ(Err_Bond_Valence_Mess,
            "Error opening the file: /nonexistent-directory/m.map: no such file or directory");
  Init_Err_Bond_Valence();
  exports::Init_Err_Export();
  std::filesystem::current_path(here);
}

}  // namespace
}  // namespace vdl::bond_valence
