// The symmetry counts that a phase given by its symbol receives, against the
// python3-cctbx fixture of the 230 reference settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

struct Row {
  int number;
  std::string symbol;
  int order_z;
  int laue;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  std::ifstream in(std::string(QS_TEST_DATA) + "/space_group_counts.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r;
    std::string field;
    std::getline(s, field, ';');
    r.number = std::stoi(field);
    std::getline(s, r.symbol, ';');
    std::getline(s, field, ';');
    r.order_z = std::stoi(field);
    std::getline(s, field, ';');
    r.laue = std::stoi(field);
    rows.push_back(r);
  }
  return rows;
}

// Builds the group of phase 1 from symbol and derives its counts; returns
// the number of lattice translations.
int Derive(const std::string& symbol) {
  qd::Phase_Control& ph = qd::Phase(1);
  ph = qd::Phase_Control{};
  ph.Spg_Symbol = symbol;
  vdl::symmetry::Set_SpaceGroup(symbol, ph.Spg);
  EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
  qd::pcr_reader::Set_Symbol_Phase_Symmetry(1);
  vdl::symmetry::Get_Centring_Vectors(symbol);
  return vdl::symmetry::Current_Num_Centring;
}

TEST(SymbolPhase, CountsOfEveryReferenceSetting) {
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 230u);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.number) + " " + r.symbol);
    const int lattice = Derive(r.symbol);
    const qd::Phase_Control& ph = qd::Phase(1);
    EXPECT_EQ(ph.Nsym * lattice * ph.Cen, r.order_z);
    EXPECT_EQ(ph.Laue, r.laue);
    EXPECT_EQ(ph.Sf_Mult, static_cast<float>(lattice * ph.Cen));
    EXPECT_EQ(ph.Sf_Mult_Sq, lattice * ph.Cen * lattice * ph.Cen);
  }
}

TEST(SymbolPhase, Pnma) {
  Derive("P n m a");
  const qd::Phase_Control& ph = qd::Phase(1);
  EXPECT_EQ(ph.Nsym, 4);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_EQ(ph.Sf_Mult, 2.0f);
  EXPECT_EQ(ph.Laue, 3);
  // Only the proper rotations are kept when the centre is at the origin.
  for (int k = 0; k < ph.Nsym; ++k) EXPECT_GT(ph.Rot_Num[static_cast<std::size_t>(k)], 0);
}

}  // namespace
