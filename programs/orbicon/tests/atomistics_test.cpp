// The atomistics menu from scripted input: site multiplicities of the CIFs
// against cctbx, the dipole of a polar and of a centrosymmetric structure
// against numpy's sum of q r over the cell, the cell points of an atom on
// the cell's faces, and whole runs with golden screens.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbicon/atomistics/atomistics.hpp"
#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

std::map<std::string, std::vector<std::string>> Fixture_Blocks() {
  std::map<std::string, std::vector<std::string>> out;
  std::string key;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "atomistics.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("SITES ", 0) == 0 || line.rfind("DIPOLE ", 0) == 0) {
      key = line;
      out[key];
    } else {
      out[key].push_back(line);
    }
  }
  return out;
}

fs::path Folder_With(const std::string& file) {
  const fs::path dir = Fresh_Folder();
  fs::copy_file(fs::path(QS_TEST_DATA) / file, dir / file);
  return dir;
}

// The number after a label on the screen ("<label>" then a value).
double Value_After(const std::string& screen, const std::string& label) {
  const std::size_t at = screen.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(screen.substr(at + label.size(), 12));
}

TEST(AtomisticsMenu, SiteMultiplicitiesOfTheCifsEqualCctbx) {
  for (const auto& [key, rows] : Fixture_Blocks()) {
    if (key.rfind("SITES ", 0) != 0) continue;
    const std::string cif = key.substr(6);
    const fs::path dir = Folder_With(cif);
    const Run_Result r = Run_With(dir, "3\n2\n" + cif + "\n\n3\n\n\n\n");
    ASSERT_NE(r.screen.find(" => File: " + cif + " successfully read!"), std::string::npos) << cif;
    // Atom lines: label first, the multiplicity before the last word.
    std::map<std::string, int> mult;
    const std::vector<std::string> lines = Lines(r.screen);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("Atom      Chem") == std::string::npos) continue;
      for (std::size_t j = i + 2; j < lines.size() && lines[j].find_first_not_of(" ") != std::string::npos;
           ++j) {
        std::istringstream in(lines[j]);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        mult[w[0]] = std::stoi(w[w.size() - 2]);
      }
      break;
    }
    for (const std::string& row : rows) {
      std::istringstream in(row);
      std::string label;
      int m = 0;
      in >> label >> m;
      EXPECT_EQ(mult[label], m) << cif << " " << label;
    }
    fs::remove_all(dir);
  }
}

TEST(AtomisticsMenu, DipolesEqualTheSumOfChargeTimesPositionOverTheCell) {
  for (const auto& [key, rows] : Fixture_Blocks()) {
    if (key.rfind("DIPOLE ", 0) != 0) continue;
    const std::string vdf = key.substr(7);
    std::istringstream want(rows.at(0));
    double mu = 0, p = 0, a = 0, b = 0, c = 0;
    want >> mu >> p >> a >> b >> c;
    const fs::path dir = Folder_With(vdf);
    const Run_Result r = Run_With(dir, "3\n2\n" + vdf + "\n\n4\n\n");
    EXPECT_NEAR(Value_After(r.screen, " => Ionic Dipolar Moment (electron.Angstrom): "), mu, 2e-4) << vdf;
    EXPECT_NEAR(Value_After(r.screen, " => Ionic Polarisation (Coulomb/m^2)  : "), p, 2e-4) << vdf;
    if (mu > 1e-5) {
      EXPECT_NEAR(Value_After(r.screen, " => Angle of Polarisation vector with a-axis: "), a, 2e-3) << vdf;
      EXPECT_NEAR(Value_After(r.screen, " => Angle of Polarisation vector with b-axis: "), b, 2e-3) << vdf;
      EXPECT_NEAR(Value_After(r.screen, " => Angle of Polarisation vector with c-axis: "), c, 2e-3) << vdf;
    } else {
      EXPECT_EQ(r.screen.find("Angle of Polarisation"), std::string::npos) << vdf;
    }
    fs::remove_all(dir);
  }
}

TEST(AtomisticsMenu, PointsOnLowerFacesGetTheirImagesAndShares) {
  using orbicon::atomistics::Symmetrized_Points;
  const auto corner = Symmetrized_Points({{0.0F, 0.0F, 0.0F}}, 1.0F);
  ASSERT_EQ(corner.size(), 8u);
  for (const auto& p : corner) EXPECT_FLOAT_EQ(p.q_eff, 0.125F);
  EXPECT_EQ(corner[7].x, (vdl::symmetry::Vec3R{1.0F, 1.0F, 1.0F}));
  const auto face = Symmetrized_Points({{0.0F, 0.3F, 0.4F}}, -2.0F);
  ASSERT_EQ(face.size(), 2u);
  EXPECT_EQ(face[1].x, (vdl::symmetry::Vec3R{1.0F, 0.3F, 0.4F}));
  EXPECT_FLOAT_EQ(face[1].q_eff, -1.0F);
  // Only coordinates within 1e-5 of 0 lie on a face: 1.0 is not one.
  EXPECT_EQ(Symmetrized_Points({{1.0F, 0.5F, 0.5F}}, 1.0F).size(), 1u);
}

TEST(AtomisticsMenu, WholeRunsMatchTheirGoldenScreens) {
  const std::string pair =
      "Title  ion pair\nCell 4 4 4 90 90 90\nSpGR P 1\nAtom C1 Na 0 0 0 0.5 1.0 0.0 1.0\n"
      "Atom A1 Cl 0.5 0.5 0.5 0.5 1.0 0.0 -1.0\n";
  const std::vector<std::pair<std::string, std::string>> runs = {
      // Option [1]; options [3] and [4] before any structure; illegal and
      // missing names; a CIF without charges; then an ion pair whose
      // centres coincide.
      {"atomistics",
       "3\n1\nF m -3 m\n0.25 0.25 0.25\n\n0.5 0.5\n\n\n3\n\n4\n\n2\nquartz.CIF\n\nnone.cif\n\nNaCl.cif\n\n"
       "4\n\n2\npair.vdf\n\n4\n\n3\n\n\n\n"},
  };
  for (const auto& [name, input] : runs) {
    const fs::path dir = Folder_With("NaCl.cif");
    std::ofstream(dir / "pair.vdf") << pair;
    const Run_Result r = Run_With(dir, input);
    EXPECT_EQ(r.status, 0) << name;
    Expect_Golden(r.screen, name + ".screen");
    fs::remove_all(dir);
  }
}

}  // namespace
