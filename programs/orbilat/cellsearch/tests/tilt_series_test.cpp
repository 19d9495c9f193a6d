// Tilt series about a* of three lattices give their cells back: the adopted
// cell reduces to the Niggli cell the oracles give, and each plane's basis
// indices reproduce its measured lengths and angle in that cell.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbilat/cellsearch/cellsearch.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "vdl/cell/niggli.hpp"

namespace {

using orbilat::job::Job_Data;

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

// The spglib and cctbx Niggli cells of a lattice of niggli_cells.txt.
void Oracle_Cells(const std::string& name, std::array<float, 6>& spg, std::array<float, 6>& cct) {
  for (const std::string& line : Lines_Of(std::string(QS_TEST_DATA) + "/niggli_cells.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::string s = line;
    for (char& c : s)
      if (c == '|') c = ' ';
    std::istringstream in(s);
    std::string key;
    float skip = 0;
    in >> key;
    if (key != name) continue;
    for (int k = 0; k < 6; ++k) in >> skip;
    for (float& v : spg) in >> v;
    for (float& v : cct) in >> v;
    return;
  }
  FAIL() << "no oracle line for " << name;
}

float Metric(const vdl::cell::Cell_Type& cell, const orbilat::job::Vec3I& u, const orbilat::job::Vec3I& v) {
  float s = 0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      s += static_cast<float>(u[i]) * cell.GR[i][j] * static_cast<float>(v[j]);
  return s;
}

// The job of a tilt-series file with its lattice points built.
bool Load(Job_Data& job, const std::string& file, float d_min) {
  job = Job_Data{};
  job.d_min = d_min;
  job.limits = {-1 / d_min, -1 / d_min, -1 / d_min, 1 / d_min, 1 / d_min, 1 / d_min};
  std::string error;
  if (!orbilat::job::Read_ED_Block(Lines_Of(std::string(QS_TEST_DATA) + "/" + file), file, job, error))
    return false;
  job.ed_read = true;
  return orbilat::lattice::Build_ED_Points(job, d_min);
}

struct Series {
  const char* lattice;
  const char* file;
  bool exact;
  float length_tol, angle_tol;  // on the Niggli cell
};

float Volume(const std::array<float, 6>& p) {
  const float d = 3.14159265f / 180.0f;
  const float ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d);
  return p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

class Tilt_Series : public ::testing::TestWithParam<Series> {};

TEST_P(Tilt_Series, AdoptsTheLatticeCell) {
  const Series& s = GetParam();
  Job_Data job;
  ASSERT_TRUE(Load(job, s.file, 1.0f));
  ASSERT_EQ(job.n_planes, 6);
  testing::internal::CaptureStdout();
  orbilat::cellsearch::Search_Summary found_cell;
  const bool found = orbilat::cellsearch::Search_Cell(job, &found_cell);
  const std::string listing = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(found) << listing;
  EXPECT_NE(listing.find(" -> Cell #   1: "), std::string::npos);

  // The adopted cell is the conventional cell of the lattice; its Niggli
  // cell is the oracles'. Noise may flip a near-60 degree Niggli angle to
  // its near-120 partner, so noisy series compare lengths and volume.
  const vdl::cell::Cell_Type& cell = job.cells[0];
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(cell.Cell_Lengths[k], found_cell.conventional[k]);
    EXPECT_FLOAT_EQ(cell.Cell_Angles[k], found_cell.conventional[k + 3]);
  }
  const auto& niggli = found_cell.niggli;
  std::array<float, 6> spg{}, cct{};
  Oracle_Cells(s.lattice, spg, cct);
  for (std::size_t k = 0; k < (s.exact ? 6u : 3u); ++k) {
    const float tol = k < 3 ? s.length_tol : s.angle_tol;
    EXPECT_NEAR(niggli[k], spg[k], tol) << s.file << " parameter " << k;
    EXPECT_NEAR(niggli[k], cct[k], tol) << s.file << " parameter " << k;
  }
  if (s.exact) {
    EXPECT_LT(found_cell.rfactor, 1e-4f);
  }
  EXPECT_NEAR(Volume(niggli), Volume(spg), 0.01f * Volume(spg)) << s.file;

  for (int32_t p = 0; p < job.n_planes; ++p) {
    const auto& pl = job.planes[static_cast<std::size_t>(p)];
    const float m1 = std::sqrt(Metric(cell, pl.basis_h1, pl.basis_h1));
    const float m2 = std::sqrt(Metric(cell, pl.basis_h2, pl.basis_h2));
    const float angle = std::acos(Metric(cell, pl.basis_h1, pl.basis_h2) / (m1 * m2)) * 57.2957795f;
    EXPECT_NEAR(m1, pl.m1, 0.005f * pl.m1) << s.file << " plane " << p + 1;
    EXPECT_NEAR(m2, pl.m2, 0.005f * pl.m2) << s.file << " plane " << p + 1;
    EXPECT_NEAR(angle, pl.angle, 0.005f * pl.angle) << s.file << " plane " << p + 1;
    // The zone axis is perpendicular to both basis vectors.
    const auto& z = pl.zone_uvw;
    for (const auto& h : {pl.basis_h1, pl.basis_h2}) EXPECT_EQ(h[0] * z[0] + h[1] * z[1] + h[2] * z[2], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lattices, Tilt_Series,
                         ::testing::Values(Series{"monoclinic", "monoclinic.eld", true, 1e-3f, 0.05f},
                                           Series{"c_orthorhombic", "c_orthorhombic.eld", true, 1e-3f, 0.05f},
                                           Series{"triclinic", "triclinic.eld", true, 1e-3f, 0.05f},
                                           Series{"monoclinic", "monoclinic_noisy.eld", false, 0.05f, 0.5f},
                                           Series{"c_orthorhombic", "c_orthorhombic_noisy.eld", false, 0.05f,
                                                  0.5f},
                                           Series{"triclinic", "triclinic_noisy.eld", false, 0.05f, 0.5f}),
                         [](const ::testing::TestParamInfo<Series>& param_info) {
                           std::string n = param_info.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
