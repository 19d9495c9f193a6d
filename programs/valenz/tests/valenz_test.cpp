// Valenz on the structures python3-pyobjcryst ships, with the charges of
// pymatgen's BVAnalyzer (tools/valenz/make_fixtures.py): the bond-valence
// sums are those of pymatgen's neighbours with the parameters and radii the
// run lists, the global instability index follows from them, the polyhedron
// volumes are scipy's convex hulls, the distance distributions numpy's
// grouping of the same neighbours; then the runs of the job keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

struct Neighbour {
  std::string element;
  double charge = 0.0, distance = 0.0;
};
struct Site {
  std::string label, element;
  double charge = 0.0;
  std::vector<Neighbour> around;
};
struct Structure {
  std::string name;
  std::vector<Site> sites;
  std::map<std::string, std::pair<int, double>> hulls;  // label: vertices, volume
};

std::vector<Structure> Read_Oracle(const fs::path& p) {
  std::vector<Structure> all;
  for (const std::string& l : Lines(p)) {
    const std::vector<std::string> w = Words(l);
    if (w.empty() || w[0][0] == '!') continue;
    if (w[0] == "structure") {
      all.push_back({w[1], {}, {}});
    } else if (w[0] == "site") {
      all.back().sites.push_back({w[1], w[2], std::stod(w[3]), {}});
    } else if (w[0] == "hull") {
      all.back().hulls[w[1]] = {std::stoi(w[2]), std::stod(w[3])};
    } else {
      all.back().sites.back().around.push_back({w[0], std::stod(w[1]), std::stod(w[2])});
    }
  }
  return all;
}

std::string Species(const std::string& element, double charge) {
  return element + (charge > 0 ? "+" : "-") +
         std::to_string(static_cast<int>(std::lround(std::fabs(charge))));
}

class Valenz_Test : public fixture::Program_Test {
 protected:
  Valenz_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
  int Run_One(const std::string& arg, std::string& screen) {
    std::vector<std::string> args(1, arg);
    return Run(args, screen);
  }
};

TEST_F(Valenz_Test, SumsVolumesAndDistributionsEqualTheOracles) {
  int volumes = 0;
  for (const Structure& s : Read_Oracle(dir / "valenz_oracle.txt")) {
    SCOPED_TRACE(s.name);
    std::string screen;
    ASSERT_EQ(Run_One(s.name + ".vdf", screen), 0) << screen;
    const std::vector<std::string> bvs = Lines(dir / (s.name + ".bvs"));
    // The parameters and radii the run lists.
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> pars;
    std::map<std::string, double> radius;
    for (const std::string& l : bvs) {
      const std::vector<std::string> w = Words(l);
      if (w.size() >= 11 && w[0] == "Type" && w[7] == "d0=")
        pars[{w[2], w[6]}] = {std::stod(w[8]), std::stod(w[10])};
      for (std::size_t at = l.find("radius): "); at != std::string::npos; at = l.find("radius): ", at + 1)) {
        const std::size_t open = l.find('(', at + 9);
        radius[Trim(l.substr(at + 9, open - at - 9))] = std::stod(l.substr(open + 1));
      }
    }
    // The sums of the summary file against pymatgen's neighbours.
    std::map<std::string, std::pair<double, double>> listed;  // label: coordination, sum
    double gii = -1.0;
    for (const std::string& l : Lines(dir / (s.name + "_sum.bvs"))) {
      const std::vector<std::string> w = Words(l);
      if (l.find("Old Global Instability Index") != std::string::npos)
        gii = std::stod(l.substr(l.find(") =") + 3));
      if (w.size() == 8 && w[6].back() == '(') listed[w[0]] = {std::stod(w[1]), std::stod(w[6])};
    }
    double squares = 0.0;
    for (const Site& site : s.sites) {
      SCOPED_TRACE(site.label);
      ASSERT_EQ(listed.count(site.label), 1u);
      const std::string me = Species(site.element, site.charge);
      double sum = 0.0;
      int bonds = 0;
      for (const Neighbour& n : site.around) {
        if (n.charge * site.charge >= 0) continue;
        const std::string other = Species(n.element, n.charge);
        if (n.distance > (radius.at(me) + radius.at(other)) * 1.3) continue;
        const auto p = site.charge > 0 ? pars.at({me, other}) : pars.at({other, me});
        sum += std::exp((p.first - n.distance) / p.second);
        ++bonds;
      }
      EXPECT_NEAR(listed[site.label].first, bonds, 1e-6);
      EXPECT_NEAR(listed[site.label].second, sum, 1e-3 + 1e-3 * sum);
      EXPECT_LT(std::fabs(sum - std::fabs(site.charge)), 0.3 * std::fabs(site.charge));
      squares += (sum - std::fabs(site.charge)) * (sum - std::fabs(site.charge));
    }
    EXPECT_NEAR(gii, 100.0 * std::sqrt(squares / static_cast<double>(s.sites.size())), 0.011);
    // Polyhedron volumes where the run's polyhedron is scipy's first shell.
    for (std::size_t i = 0; i < bvs.size(); ++i) {
      const std::string head = " Central Atom (Fract. & Cartesian Coord.): ";
      if (bvs[i].rfind(head, 0) != 0) continue;
      const std::string label = Words(bvs[i].substr(head.size()))[0];
      std::size_t k = i;
      while (bvs[k].rfind(" Coordination number:", 0) != 0) ++k;
      const int n = std::stoi(bvs[k].substr(22));
      const double vol = std::stod(bvs[k + 1].substr(20));
      if (const auto h = s.hulls.find(label); h != s.hulls.end() && h->second.first == n) {
        EXPECT_NEAR(vol, h->second.second, 1e-3 + 2e-4 * vol) << label;
        ++volumes;
      }
    }
    // Distributions: every ordered element pair, grouped at 0.001 A.
    std::map<std::pair<std::string, std::string>, std::vector<double>> pairs;
    for (const Site& site : s.sites)
      for (const Neighbour& n : site.around) pairs[{site.element, n.element}].push_back(n.distance);
    int blocks = 0;
    for (std::size_t i = 0; i < bvs.size(); ++i) {
      if (bvs[i].rfind(" Bond type: ", 0) != 0) continue;
      ++blocks;
      const std::string p = Trim(bvs[i].substr(12, 2)), q = Trim(bvs[i].substr(17, 2));
      std::vector<double> d = pairs[{p, q}];
      std::sort(d.begin(), d.end());
      EXPECT_EQ(std::stoi(bvs[i].substr(bvs[i].find("Num:") + 4)), static_cast<int>(d.size())) << p << q;
      std::size_t row = i + 2;
      for (std::size_t a = 0; a < d.size(); ++row) {
        std::size_t b = a + 1;
        while (b < d.size() && d[b] - d[a] <= 0.001) ++b;
        ASSERT_LT(row, bvs.size());
        const std::vector<std::string> w = Words(bvs[row]);
        ASSERT_EQ(w.size(), 2u) << bvs[row];
        EXPECT_EQ(std::stoi(w[0]), static_cast<int>(b - a)) << p << q << " " << d[a];
        EXPECT_NEAR(std::stod(w[1]), d[a], 2e-4);
        a = b;
      }
    }
    EXPECT_EQ(blocks, static_cast<int>(pairs.size()));
  }
  EXPECT_GE(volumes, 8);
}

// Quartz, corundum, forsterite and rutile with the built-in parameters:
// each pair listed with the d0 and B0 of the accumulated table's selected
// line, and the sums those give over the first shell as numpy forms them
// (tools/bond_valence/make_table_sums.py).
TEST_F(Valenz_Test, SumsOfTheTabulatedParametersEqualNumpy) {
  std::string name, screen;
  std::map<std::string, std::pair<std::string, std::string>> pairs;  // "SI+4 O-2": d0, B0
  std::map<std::string, std::pair<int, double>> sites;               // label: bonds, sum
  int structures = 0;
  const auto check = [&]() {
    if (name.empty()) return;
    SCOPED_TRACE(name);
    ++structures;
    ASSERT_EQ(Run_One(name + "_table", screen), 0) << screen;
    std::map<std::string, std::pair<std::string, std::string>> listed;
    for (const std::string& l : Lines(dir / (name + "_table.bvs"))) {
      const std::vector<std::string> w = Words(l);
      if (w.size() >= 11 && w[0] == "Type" && w[7] == "d0=") listed[w[2] + " " + w[6]] = {w[8], w[10]};
    }
    for (const auto& [pair, values] : pairs) {
      ASSERT_EQ(listed.count(pair), 1u) << pair;
      EXPECT_DOUBLE_EQ(std::stod(listed[pair].first), std::stod(values.first)) << pair;
      EXPECT_DOUBLE_EQ(std::stod(listed[pair].second), std::stod(values.second)) << pair;
    }
    std::size_t found = 0;
    for (const std::string& l : Lines(dir / (name + "_table_sum.bvs"))) {
      const std::vector<std::string> w = Words(l);
      if (w.size() != 8 || sites.count(w[0]) == 0) continue;
      ++found;
      EXPECT_DOUBLE_EQ(std::stod(w[1]), sites[w[0]].first) << w[0];
      EXPECT_NEAR(std::stod(w[6]), sites[w[0]].second, 6e-4) << w[0];
    }
    EXPECT_EQ(found, sites.size());
    pairs.clear();
    sites.clear();
  };
  for (const std::string& l : Lines(dir / "table_sums.txt")) {
    const std::vector<std::string> w = Words(l);
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "structure") {
      check();
      name = w[1];
    } else if (w[0] == "pair") {
      pairs[w[1] + " " + w[2]] = {w[3], w[4]};
    } else if (w[0] == "site") {
      sites[w[1]] = {std::stoi(w[2]), std::stod(w[3])};
    }
  }
  check();
  EXPECT_EQ(structures, 4);
}

TEST_F(Valenz_Test, KeywordsMapsAndTheirRefusals) {
  const std::string nacl = Text(dir / "NaCl.vdf");
  // The job with extra lines for VDIST and, given one, its own title (a
  // title stands once).
  auto job = [&](const std::string& name, const std::string& extra, const std::string& title = "") {
    std::string t = nacl;
    t.replace(t.find("VDIST"), 5, extra);
    if (!title.empty()) {
      const std::size_t at = t.find("Title");
      t.replace(at, t.find('\n', at) - at, "TITLE " + title);
    }
    std::ofstream(dir / (name + ".vdf")) << t;
  };
  std::string screen;
  // A lower-case map line asks for the bond-valence-sum map of LI+1; the
  // scene imports files that the run wrote.
  job("map",
      "map 8 8 8 li+1 3.5 0.1\nQST_CMD box -0.2 1.2 -0.2 1.2 -0.2 1.2\nQST_CMD conn Na Cl 0.0 3.0\n"
      "QST_CMD poly Na",
      "my phase");
  ASSERT_EQ(Run_One("map", screen), 0) << screen;
  EXPECT_NE(screen.find(" => Bond Valence Map in File: map.map"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => VESTA File: map_str.vesta"), std::string::npos);
  const std::vector<std::string> scene = Lines(dir / "map_str.vesta");
  ASSERT_GT(scene.size(), 20u);
  EXPECT_EQ(scene[5], "  PHASE");
  EXPECT_EQ(scene[8], "map_gen.cif");
  EXPECT_EQ(scene[11], "+1.000000E+000 map_bvs.pgrid");
  EXPECT_TRUE(fs::exists(dir / "map_gen.cif"));
  EXPECT_TRUE(fs::exists(dir / "map_bvs.pgrid"));
  EXPECT_EQ(scene[14], " -0.2 1.2 -0.2 1.2 -0.2 1.2");
  EXPECT_EQ(scene[17], "  1  Na  Cl   0.0 3.0  0  1  1  0  1");
  EXPECT_EQ(scene.back(), "POLYS  1");
  const std::string listing = Text(dir / "map.bvs");
  EXPECT_NE(listing.find(" => Delta (Output for valence +/- delta):    0.1000 valence units"),
            std::string::npos);
  // The map names the group of the job's Symm lines by its symbol, by which
  // the map viewer builds it again.
  const std::vector<std::string> map = Lines(dir / "map.map");
  ASSERT_GT(map.size(), 4u);
  EXPECT_EQ(map[3], "SPGR  F m -3 m");
  // The energy landscape with its volume figures and parameter blocks.
  const auto rutile_job = [&](const std::string& name, const std::string& extra) {
    std::string t = Text(dir / "TiO2_rutile.vdf");
    t.replace(t.find("VDIST"), 5, extra);
    std::ofstream(dir / (name + ".vdf")) << t;
  };
  rutile_job("bvel", "BVEL 8 8 8 LI+1 3.5 0.5\nOUTMAP");
  ASSERT_EQ(Run_One("bvel", screen), 0) << screen;
  // The screen names the file the landscape is in: the text map of OUTMAP.
  EXPECT_NE(screen.find(" => Bond Valence Energy Landscape in File: bvel.map"), std::string::npos) << screen;
  const std::string bvel = Text(dir / "bvel.bvs");
  EXPECT_NE(bvel.find(" => Minum Energy (in eV):"), std::string::npos) << bvel;
  EXPECT_NE(bvel.find("   Type  1: LI+1 with type  3: O-2"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "bvel_bvel.pgrid"));
  const std::vector<std::string> bvel_map = Lines(dir / "bvel.map");
  ASSERT_GT(bvel_map.size(), 4u);
  EXPECT_EQ(bvel_map[3], "SPGR  P 42/m n m");
  // Without OUTMAP the landscape is in its grid alone.
  rutile_job("grid_only", "BVEL 8 8 8 LI+1 3.5 0.5");
  ASSERT_EQ(Run_One("grid_only", screen), 0) << screen;
  EXPECT_NE(screen.find(" => Bond Valence Energy Landscape in File: grid_only_bvel.pgrid"), std::string::npos)
      << screen;
  EXPECT_TRUE(fs::exists(dir / "grid_only_bvel.pgrid"));
  EXPECT_FALSE(fs::exists(dir / "grid_only.map"));
  // Both maps, a grid without points, a restraints file outside the folder,
  // sixteen BVPAR lines.
  job("grid", "MAP 0 8 8 LI+1 3.5");
  EXPECT_EQ(Run_One("grid", screen), 1);
  EXPECT_NE(screen.find(" => The map line needs 1 to 256 divisions along each axis"), std::string::npos);
  job("both", "MAP 8 8 8 LI+1 3.5\nBVEL 8 8 8 LI+1 3.5");
  EXPECT_EQ(Run_One("both.vdf", screen), 1);
  EXPECT_NE(screen.find("MAP (bond-valence sum) or BVEL (energy landscape), not both"), std::string::npos);
  job("outside", "RESTR_FILE ../r.txt");
  EXPECT_EQ(Run_One("outside", screen), 1);
  EXPECT_NE(screen.find(" => The restraints file ../r.txt is not a file of the working folder"),
            std::string::npos);
  std::string many;
  for (int i = 0; i < 16; ++i) many += "BVPAR Na+1 Cl-1 2.15 0.37\n";
  job("many", many);
  EXPECT_EQ(Run_One("many", screen), 0) << screen;
  EXPECT_NE(screen.find(" => Only 15 lines of each kind are used; left out: BVPAR NA+1 CL-1 2.15 0.37"),
            std::string::npos);
  // Jobs that would end with nothing computed: a misspelt keyword, charges
  // all of one sign.
  const struct {
    const char* name;
    std::string job;
    const char* message;
  } refused[] = {
      {"misspelt", "VDSIT", "misspelt.vdf, line "},
      {"misspelt2", "!VDIST\nVDIS", "unknown keyword VDIS (VDIST?)"},
      {"misspelt title", "Titel rutile", "unknown keyword TITEL (TITLE?)"},
      // A keyword's values as written, never a decimal comma read as two.
      {"dmax comma", "DMAX 1,5 0.0",
       "dmax comma.vdf, line 198: DMAX: '1,5' is written with a decimal comma (numbers are written with a "
       "decimal point)"},
      {"map comma", "MAP 8 8 8 LI+1 3,5 0.1",
       "map comma.vdf, line 198: MAP: '3,5' is written with a decimal"},
      // A keyword's list of values holds no comment: "30!" is no number.
      {"tol glued", "TOL 30!", "tol glued.vdf, line 198: field 1 of TOL, '30!', is not a number"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    job(c.name, c.job);
    EXPECT_EQ(Run_One(c.name, screen), 1) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => PROGRAM VALENZ finished in error!"), std::string::npos);
  }
  // The structure as a user may write it: a value written wrongly (a
  // decimal comma, a number beyond the reals), a cell line left short by a
  // comment glued to a value or a line that sets the cell again is refused
  // naming the file, the line and the field; D exponents, tabs and comments,
  // after a blank or glued to the last value, read as the plain file.
  {
    const std::string cell = "Cell   5.63930 5.63930 5.63930 90.0000 90.0000 90.0000";
    const std::string atom = "Atom NA1    Na  0.000000 0.000000 0.000000 0.5 0.020833 0.0 1.0";
    const struct {
      const char* name;
      const std::string* line;
      std::string written;
      std::string message;  // "" for the clean run
    } forms[] = {
        {"comma", &cell, "Cell 5,64 5,64 5,64 90 90 90",
         " => comma.vdf, line 3: Bad Cell Parameters... the a (value 1), '5,64', is not a number"},
        {"glued bang", &cell, "Cell   5.63930 5.63930! 5.63930 90.0000 90.0000 90.0000",
         " => glued bang.vdf, line 3: Bad Cell Parameters... the c (value 3) is missing (the '!' of '5.63930!' "
         "begins a comment)"},
        {"glued hash", &cell, "Cell   5.63930 5.63930 5.63930 90.0000 90.0000 90.0000#cubic", ""},
        {"infinite", &cell, "Cell 5.64 5.64 5.64 90 90 3.4e39",
         " => infinite.vdf, line 3: Bad Cell Parameters... the gamma (value 6), '3.4e39', is not a number"},
        {"cell twice", &cell, cell + "\n" + cell,
         " => cell twice.vdf, line 4: CELL stands twice (line 3 gives it already); it may stand once"},
        // The values after a glued comment are left out, the charge with
        // them: the run stops saying so.
        {"atom bang", &atom, "Atom NA1    Na  0.000000 0.000000 0.000000 0.5 0.020833! 0.0 1.0",
         "Species on list:  The Atom NA1                 has not charge"},
        {"charge bang", &atom, atom + "!sodium", ""},
        {"fortran", &cell, "Cell 5.6393D0 5.6393d0 0.56393D+1 90 90 90", ""},
        {"tabs", &cell, "Cell\t5.63930\t5.63930 5.63930 90 90 90", ""},
        {"comments", &atom, atom + " ! sodium", ""},
    };
    // The sums, below the summary's heading that names the file.
    const auto sums = [&](const std::string& name) {
      const std::vector<std::string> l = Lines(dir / (name + "_sum.bvs"));
      return std::vector<std::string>(l.begin() + std::min<std::ptrdiff_t>(3, std::ssize(l)), l.end());
    };
    ASSERT_EQ(Run_One("NaCl", screen), 0) << screen;
    for (const auto& c : forms) {
      SCOPED_TRACE(c.name);
      std::string t = nacl;
      t.replace(t.find(*c.line), c.line->size(), c.written);
      std::ofstream(dir / (std::string(c.name) + ".vdf")) << t;
      EXPECT_EQ(Run_One(c.name, screen), c.message.empty() ? 0 : 1) << screen;
      EXPECT_NE(screen.find(c.message.empty() ? " => Normal End of: PROGRAM VALENZ" : c.message),
                std::string::npos)
          << screen;
      if (c.message.empty()) {
        EXPECT_EQ(sums(c.name), sums("NaCl"));
      }
    }
  }
  {
    std::string t = nacl;
    const std::size_t plus = t.find(" 0.0 1.0\n", t.find("Atom NA1"));
    ASSERT_NE(plus, std::string::npos);
    t.replace(plus, 8, " 0.0 -1.0");
    std::ofstream(dir / "minus.vdf") << t;
    EXPECT_EQ(Run_One("minus", screen), 1) << screen;
    EXPECT_NE(screen.find(" => Every atom has a negative charge (NA1:"), std::string::npos) << screen;
  }
  // The data block of the generated CIF is one word.
  job("titled", "VDIST", " Rock salt, NaCl");
  ASSERT_EQ(Run_One("titled", screen), 0) << screen;
  int blocks = 0;
  for (const std::string& l : Lines(dir / "titled_gen.cif"))
    if (l.rfind("data_", 0) == 0) {
      ++blocks;
      EXPECT_EQ(l, "data_ROCK_SALT,_NACL");
    }
  EXPECT_EQ(blocks, 1);
  // The CIF route: distances listed, the VDF file and the generated CIF;
  // a CIF whose atoms carry no charges gives no bond valences, and the run
  // says so and ends in error.
  fs::copy_file(dir / "NaCl.cif", dir / "rocksalt.cif");
  EXPECT_EQ(Run_One("rocksalt.cif", screen), 1) << screen;
  EXPECT_NE(screen.find(" => A VDF-file has been generated from CIF -> VDF_file.vdf"), std::string::npos);
  EXPECT_NE(
      screen.find(" => The atom NA1 of rocksalt.cif has no charge: bond valences need the charge of every "
                  "atom, given by its type symbol (Ti4+, O2-) or by _atom_type_oxidation_number"),
      std::string::npos)
      << screen;
  EXPECT_NE(Text(dir / "rocksalt.bvs").find(" => Bond-Valence calculations imposible"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "VDF_file.vdf"));
  EXPECT_TRUE(fs::exists(dir / "rocksalt_gen.cif"));
  // No file, an empty answer.
  EXPECT_EQ(Run_One("none", screen), 1);
  EXPECT_NE(screen.find(" File: none.vdf (or .cif) does'nt exist!"), std::string::npos);
  EXPECT_EQ(Run({}, screen), 1);
  EXPECT_FALSE(fs::exists(dir / ".bvs"));
}

// The generated CIF gives the anisotropic displacements and their standard
// uncertainties as the input CIF wrote them (BaTiO3 of importa's tests).
TEST_F(Valenz_Test, GeneratedCifWritesTheDisplacementsAsRead) {
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "programs/importa/tests/data/BaTiO3.cif", dir / "batio3.cif");
  std::string screen;
  // Its atoms carry no charges: the run ends in error after the CIF.
  ASSERT_EQ(Run_One("batio3.cif", screen), 1) << screen;
  std::vector<std::string> row;
  for (const std::string& l : Lines(dir / "batio3_gen.cif"))
    if (Words(l).size() == 8 && Words(l)[0] == "Ba1") row = Words(l);
  EXPECT_EQ(row, (std::vector<std::string>{"Ba1", "0.0055(10)", "0.0055(10)", "0.0108(16)", "0.00000",
                                           "0.00000", "0.00000", "Ba"}));
}

// The charges a CIF gives: type symbols as pymatgen writes them (Ti4+,
// with the oxidation numbers), written sign first (Ti+4), or the oxidation
// numbers of bare types alone; each gives rutile's bond-valence sums.
// A VDF_file.vdf that cannot be created ends the run in error.
TEST_F(Valenz_Test, ChargesOfCifsAndTheirVdfFile) {
  std::string screen, sums;
  for (const char* name : {"rutile_pmg", "rutile_plus4", "rutile_oxnum"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run_One(std::string(name) + ".cif", screen), 0) << screen;
    std::string sum = Text(dir / (std::string(name) + "_sum.bvs"));
    ASSERT_FALSE(sum.empty());
    sum = sum.substr(sum.find("Ti0"));
    if (sums.empty()) sums = sum;
    EXPECT_EQ(sum, sums);
  }
  fs::permissions(dir / "VDF_file.vdf", fs::perms::owner_read);
  EXPECT_EQ(Run_One("rutile_pmg.cif", screen), 1) << screen;
  EXPECT_NE(screen.find(" => The file VDF_file.vdf cannot be created: permission denied"), std::string::npos)
      << screen;
  fs::permissions(dir / "VDF_file.vdf", fs::perms::owner_all);
}

}  // namespace
