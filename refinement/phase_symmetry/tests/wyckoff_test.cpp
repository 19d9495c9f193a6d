// The site constraints of every Wyckoff position of the 230 standard
// settings against cctbx (fixture wyckoff_constraints.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qd/codes/code_form.hpp"
#include "qd/phase_symmetry/site_constraints.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

using namespace qd::phase_symmetry;

struct Position {
  int number = 0;
  std::string hall;
  std::vector<std::string> ops;  // every operator, when the symbol changes the basis
  char letter = ' ';
  Vec3R x{};
  int n_free = 0;
  // A 3 by 3 matrix stored by rows that leaves an allowed displacement of the site unchanged.
  std::array<double, 9> projector{};
  int n_adp = 0;
  // Holds n_adp vectors, in the order of the betas, that span the allowed tensors.
  std::vector<std::array<double, 6>> adp_basis;
};

// The lines depend on their order: G starts a group, O adds operators to it, and a W line copies
// the group data read so far into a position. Clearing the operators at G keeps those of one group
// from leaking into the next.
std::vector<Position> Read_Fixture() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/wyckoff_constraints.txt");
  std::vector<Position> out;
  std::string line, hall;
  std::vector<std::string> ops;
  int number = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "G") {
      s >> number;
      std::getline(s, hall);
      // The rest of the line still starts with the blank after the number. Hall symbols contain
      // blanks themselves, so only the leading ones are cut.
      hall = hall.substr(hall.find_first_not_of(' '));
      ops.clear();
    } else if (tag == "O") {
      std::string list, op;
      s >> list;
      std::istringstream l(list);
      while (std::getline(l, op, ';')) ops.push_back(op);
    } else if (tag == "W") {
      Position p;
      p.number = number;
      p.hall = hall;
      p.ops = ops;
      int mult = 0;
      // The multiplicity is read just to move the stream on to the coordinates.
      s >> p.letter >> mult >> p.x[0] >> p.x[1] >> p.x[2] >> p.n_free;
      for (double& v : p.projector) s >> v;
      s >> p.n_adp;
      p.adp_basis.resize(static_cast<std::size_t>(p.n_adp));
      for (auto& b : p.adp_basis)
        for (double& v : b) s >> v;
      out.push_back(p);
    }
  }
  return out;
}

// Vectors of multipliers, one per parameter number the codes carry.
template <std::size_t N>
std::map<int, std::array<double, N>> Parameter_Vectors(const std::array<float, N>& codes) {
  std::map<int, std::array<double, N>> v;
  for (std::size_t i = 0; i < N; ++i) {
    const qd::codes::Code_Parts p = qd::codes::Split_Code(codes[i]);
    if (p.Number == 0) continue;
    // A new entry starts with zeros, so quantities without this number stay 0. Codes 11, 12, 31
    // give {1, 2, 0} for parameter 1 and {0, 0, 1} for parameter 3.
    v[p.Number][i] = p.Multiplier;
  }
  return v;
}

// Distance of v from the span of basis (Gram-Schmidt).
double Off_Span(std::array<double, 6> v, std::vector<std::array<double, 6>> basis) {
  std::vector<std::array<double, 6>> ortho;
  for (auto b : basis) {
    for (const auto& o : ortho) {
      double dot = 0;
      for (int i = 0; i < 6; ++i) dot += b[i] * o[i];
      for (int i = 0; i < 6; ++i) b[i] -= dot * o[i];
    }
    double n = 0;
    for (double x : b) n += x * x;
    n = std::sqrt(n);
    // A vector that depends on the earlier ones leaves almost nothing after the subtraction;
    // normalising it would only blow up rounding noise.
    if (n < 1e-9) continue;
    for (double& x : b) x /= n;
    ortho.push_back(b);
  }
  for (const auto& o : ortho) {
    double dot = 0;
    for (int i = 0; i < 6; ++i) dot += v[i] * o[i];
    for (int i = 0; i < 6; ++i) v[i] -= dot * o[i];
  }
  double r = 0;
  for (double x : v) r += x * x;
  return std::sqrt(r);
}

TEST(WyckoffConstraints, EveryPositionOfTheStandardSettingsAgreesWithCctbx) {
  const std::vector<Position> positions = Read_Fixture();
  ASSERT_EQ(positions.size(), 1731u);
  // Keyed by the Hall symbol, so the positions of one group share a single construction.
  std::map<std::string, Space_Group> groups;
  std::set<std::string> coordinate_mismatches, adp_mismatches;
  for (const Position& p : positions) {
    auto it = groups.find(p.hall);
    if (it == groups.end()) {
      Space_Group g;
      // Groups for which the fixture lists operators are built from that list, the others from the
      // Hall symbol.
      if (p.ops.empty())
        vdl::symmetry::Set_SpaceGroup(p.hall, g, std::nullopt, std::nullopt, "HAL");
      else
        vdl::symmetry::Set_SpaceGroup("P 1", g, p.ops, static_cast<int32_t>(p.ops.size()), "FIX");
      ASSERT_FALSE(vdl::symmetry::Err_Symmetry) << p.hall << ": " << vdl::symmetry::Err_Symmetry_Mess;
      it = groups.emplace(p.hall, g).first;
    }
    const Space_Group& g = it->second;
    const Site_Stabilizer stab = Site_Stabilizer_Of(p.x, g);
    const std::string name = std::to_string(p.number) + p.letter;

    std::array<float, 3> xyz{11.0f, 21.0f, 31.0f};
    int32_t counter = 3;
    Get_atompos_ctr(p.x, g, counter, xyz, stab);
    // The three codes came in numbered, so no fresh number may be taken.
    EXPECT_EQ(counter, 3);
    bool ok = true;
    const auto pv = Parameter_Vectors(xyz);
    // The count of distinct numbers must equal the degrees of freedom. The loop below then checks
    // directions, so the right number of parameters with a wrong ratio still fails.
    if (static_cast<int>(pv.size()) != p.n_free) ok = false;
    for (const auto& [n, v] : pv) {
      for (int i = 0; i < 3; ++i) {
        double w = 0;
        for (int j = 0; j < 3; ++j) w += p.projector[static_cast<std::size_t>(3 * i + j)] * v[j];
        if (std::fabs(w - v[i]) > 1e-4) ok = false;
      }
    }
    if (!ok) coordinate_mismatches.insert(name);

    std::array<float, 6> betas{0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f};
    std::array<float, 6> bcodes{11.0f, 21.0f, 31.0f, 41.0f, 51.0f, 61.0f};
    counter = 6;
    get_atombet_ctr(betas, g, counter, bcodes, stab);
    ok = true;
    const auto bv = Parameter_Vectors(bcodes);
    if (static_cast<int>(bv.size()) != p.n_adp) ok = false;
    // Basis vectors may be chosen in many ways, so the distance from their span is tested instead
    // of equality with one of them.
    for (const auto& [n, v] : bv)
      if (Off_Span(v, p.adp_basis) > 1e-4) ok = false;
    if (!ok) adp_mismatches.insert(name);
  }
  // Mismatches are gathered and compared as one string, so a failure names the affected positions
  // together, such as "62c", instead of stopping at the first.
  std::string c, a;
  for (const auto& s : coordinate_mismatches) c += s + " ";
  for (const auto& s : adp_mismatches) a += s + " ";
  EXPECT_EQ(c, "");
  EXPECT_EQ(a, "");
}

}  // namespace
