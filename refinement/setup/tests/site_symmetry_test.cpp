// The site-symmetry report of the PbSO4 atoms against cctbx: multiplicity,
// order and kind of the site point group, and the complete orbit; with and
// without the automatic-constraint codes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace {

using namespace qd;

// One line of the reference file. The order counts the identity, so a general position has order
// 1, and the orbit holds fractional coordinates.
struct Site {
  std::string label;
  float xyz[3];
  int mult, order;
  std::string group;
  std::vector<std::array<float, 3>> orbit;
};

std::vector<Site> Read_Sites() {
  // A file that cannot be opened gives an empty list, which the size assertion at the start of the
  // test reports.
  std::ifstream in(QS_TEST_DATA "/pbso4_site_symmetry_cctbx.txt");
  std::vector<Site> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream r(line);
    Site s;
    r >> s.label >> s.xyz[0] >> s.xyz[1] >> s.xyz[2] >> s.mult >> s.order >> s.group;
    // The orbit must be the last field of the line: triples are read until one fails, so the file
    // needs no count of points.
    for (std::array<float, 3> p; r >> p[0] >> p[1] >> p[2];) s.orbit.push_back(p);
    out.push_back(s);
  }
  return out;
}

bool Same_Point(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    float d = std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]);
    // Takes the shorter way round the cell, so points on either side of a cell edge agree: 0.99999
    // against 0 gives 0.99999, then 0.00001, which is within the tolerance.
    d = std::min(d, 1.0f - d);
    if (d > 2e-5f) return false;
  }
  return true;
}

TEST(SiteSymmetry, PbSO4AtomsMatchCctbx) {
  const std::vector<Site> sites = Read_Sites();
  ASSERT_EQ(sites.size(), 7u);
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup("P n m a", g);
  for (bool aut : {false, true}) {
    Pcr.Aut = aut;
    for (const Site& s : sites) {
      Atom_Params& atom = Atom(1);
      // Starts from a blank atom, so that no code or value of the previous site or pass is carried
      // into this one.
      atom = Atom_Params{};
      atom.Atom_Label = s.label;
      for (int i = 0; i < 3; ++i) atom.Value[static_cast<std::size_t>(i)] = s.xyz[i];
      atom.Code[0] = 11.0f;
      // Stored in the run state before the report is written; the number is checked against the
      // reference here and again as the last figure of the heading line.
      Site_Mult[0] = vdl::symmetry::Get_Site_Multiplicity({s.xyz[0], s.xyz[1], s.xyz[2]}, g);
      EXPECT_EQ(Site_Mult[0], s.mult) << s.label;
      const auto lines = setup_test::Listing_Of([&] { setup::Write_Site_Symmetry(1, g, 7); });
      ASSERT_GE(lines.size(), 2u);
      std::ostringstream head;
      // Labels are padded to six characters. The subtraction is unsigned, so a label in the
      // reference file must not be longer than that.
      head << "  -> Information on Atom: " << s.label << std::string(6 - s.label.size(), ' ')
           << " at position:";
      EXPECT_EQ(lines[1].rfind(head.str(), 0), 0u) << lines[1];
      EXPECT_EQ(lines[1].substr(lines[1].size() - 3), (s.mult < 10 ? "  " : " ") + std::to_string(s.mult));
      // From here k walks through the listing, because the number of lines before the orbit
      // depends on the site order and on the automatic codes.
      std::size_t k = 2;
      if (s.order == 1) {
        EXPECT_EQ(lines[k++],
                  "     The above atom is in a general position (no constraints in atom positions)");
      } else {
        EXPECT_EQ(lines[k++],
                  "     List of symmetry operators and symmetry elements of the site point group:");
        // The identity is operator 1 and is not listed, so a site of order 2 has one operator
        // line, numbered 2.
        for (int op = 2; op <= s.order; ++op, ++k) {
          ASSERT_LT(k, lines.size());
          EXPECT_EQ(lines[k].rfind(
                        "     Operator " + std::string(op < 10 ? " " : "") + std::to_string(op) + ": ", 0),
                    0u)
              << lines[k];
          // The element: a mirror for m sites, the centre for -1 sites.
          EXPECT_NE(lines[k].find(s.group == "m" ? "m " : "-1 "), std::string::npos) << lines[k];
        }
        if (aut) {
          EXPECT_EQ(
              lines[k++].rfind("     Codes for atom coordinates  (Automatic Constraints):   11.0000", 0), 0u);
          EXPECT_EQ(lines[k++].rfind("     Codes for anisotropic betas (Automatic Constraints):", 0), 0u);
        }
      }
      EXPECT_EQ(lines[k++], "");
      EXPECT_EQ(lines[k++],
                "     --> Complete orbit of the atom: " + s.label + std::string(6 - s.label.size(), ' '));
      EXPECT_EQ(lines[k++], "");
      // What remains must be the orbit, one line for each point; asserted because the loop indexes
      // the lines by the reference size.
      ASSERT_EQ(lines.size() - k, s.orbit.size()) << s.label;
      for (std::size_t j = 0; j < s.orbit.size(); ++j) {
        const std::string& l = lines[k + j];
        const std::string name = "         " + s.label + "(";
        EXPECT_EQ(l.rfind(name, 0), 0u) << l;
        std::array<float, 3> p{};
        std::istringstream(l.substr(19, 27)) >> p[0] >> p[1] >> p[2];
        bool found = false;
        // The order of the points is free: each printed point only has to occur somewhere in the
        // reference orbit.
        for (const auto& q : s.orbit) found = found || Same_Point(p, q);
        EXPECT_TRUE(found) << s.label << ": " << l;
      }
    }
  }
  // Aut belongs to the shared run state, so it is switched off again for the tests that follow.
  Pcr.Aut = false;
}

}  // namespace
