/*
 * Finds which operators of a space group leave a propagation vector k unchanged up to a reciprocal
 * lattice vector, and sorts the others into cosets, one for each further arm of the star.
 * Set_Group_k does this and fills Group_k, which Is_In_Star_K and Set_Gk_SpaceGroup then read, so
 * it has to run first. Equivalence rests on Integer_Vector and Lattice_Condition throughout.
 * Operator numbers are 1-based, and 0 marks an unused entry.
 */
#include "vdl/magnetic/propagation_k.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/symmetry/builder.hpp"

namespace vdl::magnetic {

namespace {

// The row vector k times the rotation R.
Vec3R K_Times_R(const Vec3R& k, const Rot3& R) {
  Vec3R r{};
  for (std::size_t j = 0; j < 3; ++j)
    r[j] = k[0] * static_cast<float>(R[0][j]) + k[1] * static_cast<float>(R[1][j]) +
           k[2] * static_cast<float>(R[2][j]);
  return r;
}

// u = d rounded when d is an integer vector within the tolerance.
bool Integer_Vector(const Vec3R& d, std::array<int64_t, 3>& u) {
  for (std::size_t i = 0; i < 3; ++i) {
    // Turning away NaN, infinities and huge values first keeps the conversion to an integer
    // defined.
    if (!std::isfinite(d[i]) || std::fabs(d[i]) > 1.0e9f) return false;
    const float r = std::nearbyint(d[i]);
    if (std::fabs(r - d[i]) > vdl::numerics::Numerics_Tolerance) return false;
    u[i] = static_cast<int64_t>(std::lround(d[i]));
  }
  return true;
}

bool Even(int64_t v) { return v % 2 == 0; }

// Tells whether integer indices u name a point of the reciprocal lattice under the given centring.
// For I, (1,0,0) has the odd sum 1 and fails while (1,1,0) passes. A blank or unknown letter fails
// for any u, so that not even k is equivalent to itself. Negative sums are no problem, as the
// remainder is compared with zero alone.
bool Lattice_Condition(const std::array<int64_t, 3>& u, std::string_view lattice) {
  const std::size_t k = lattice.find_first_not_of(' ');
  const char c = k == std::string_view::npos ? ' ' : lattice[k];
  switch (c) {
    case 'P':
    case 'p': return true;
    case 'A':
    case 'a': return Even(u[1] + u[2]);
    case 'B':
    case 'b': return Even(u[0] + u[2]);
    case 'C':
    case 'c': return Even(u[0] + u[1]);
    case 'I':
    case 'i': return Even(u[0] + u[1] + u[2]);
    case 'R':
    case 'r': return (-u[0] + u[1] + u[2]) % 3 == 0;
    case 'F':
    case 'f': return Even(u[1] + u[2]) && Even(u[0] + u[2]) && Even(u[0] + u[1]);
    default: return false;
  }
}

// Code 1 has just the reduced set to examine; other codes double it. The clamp keeps the number
// within the operator list and the arm arrays.
int32_t Examined_Ops(const vdl::symmetry::Space_Group& G) {
  const int32_t nr = G.Num_Reduced_Ops;
  const int32_t n = G.Centrosymmetry_Code == 1 ? nr : 2 * nr;
  return std::clamp(n, 0, std::min<int32_t>(Max_Arms, static_cast<int32_t>(G.Operators.size())));
}

}  // namespace

bool Is_Equiv_K(const Vec3R& k1, const Vec3R& k2, std::string_view lattice) {
  std::array<int64_t, 3> u{};
  if (!Integer_Vector({k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]}, u)) return false;
  return Lattice_Condition(u, lattice);
}

// k and -k differ by 2k, so 2k must be a reciprocal lattice vector: k = (1/2,0,0) gives (1,0,0),
// which passes for P and fails for C.
bool Is_K_Equiv_Minus_K(const Vec3R& k, std::string_view lattice) {
  std::array<int64_t, 3> u{};
  if (!Integer_Vector({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, u)) return false;
  return Lattice_Condition(u, lattice);
}

// k and G must not refer to parts of Gk, which is reset before they are read.
void Set_Group_k(const Vec3R& k, const vdl::symmetry::Space_Group& G, Group_k& Gk, bool extend) {
  Gk = Group_k{};
  Gk.space_group = G;
  const std::string& lattice = G.Lattice_Letter;
  // op_list is filled from both ends: operators of the group of k from the front, the first
  // operator of arm m at index Max_Gk_Ops - m. Operator 1 is entered without a test, being taken
  // as the identity.
  Gk.op_list[0] = 1;
  Gk.op_list[Max_Gk_Ops - 1] = 1;
  Gk.coset_ops[0][0] = 1;
  Gk.gk_order = 1;
  Gk.n_arms = 1;
  Gk.arms[0] = k;
  Gk.minus_k_equivalent = true;
  // Number of operators already held by each arm's coset; it starts at 1 because entry 0 is
  // written when the arm is created.
  std::array<int32_t, Max_Arms> fill{};
  fill.fill(1);
  const int32_t N = Examined_Ops(G);
  Vec3R minus_k{-k[0], -k[1], -k[2]};
  if (G.Centrosymmetry_Code != 1 && G.Num_Reduced_Ops >= 0 &&
      static_cast<std::size_t>(G.Num_Reduced_Ops) < G.Operators.size())
    minus_k = K_Times_R(k, G.Operators[static_cast<std::size_t>(G.Num_Reduced_Ops)].Rotation);
  if (!Is_Equiv_K(minus_k, k, lattice)) Gk.minus_k_equivalent = false;

  for (int32_t j = 2; j <= N; ++j) {
    const Vec3R kR = K_Times_R(k, G.Operators[static_cast<std::size_t>(j - 1)].Rotation);
    if (Is_Equiv_K(kR, k, lattice)) {
      ++Gk.gk_order;
      Gk.op_list[static_cast<std::size_t>(Gk.gk_order - 1)] = j;
      Gk.coset_ops[0][static_cast<std::size_t>(Gk.gk_order - 1)] = j;
      continue;
    }
    const int32_t arms = Gk.n_arms;
    bool joined = false;
    // Arm 1 is k itself, already ruled out by the test above.
    for (int32_t m = 2; m <= arms; ++m) {
      if (!Is_Equiv_K(kR, Gk.arms[static_cast<std::size_t>(m - 1)], lattice)) continue;
      auto& c = fill[static_cast<std::size_t>(m - 1)];
      if (c < Max_Arms) Gk.coset_ops[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(c++)] = j;
      joined = true;
      break;
    }
    if (joined || Gk.n_arms >= Max_Arms) continue;
    const int32_t m = ++Gk.n_arms;
    Gk.arms[static_cast<std::size_t>(m - 1)] = kR;
    Gk.op_list[static_cast<std::size_t>(Max_Gk_Ops - m)] = j;
    Gk.coset_ops[static_cast<std::size_t>(m - 1)][0] = j;
  }

  if (extend && Gk.n_arms >= 2) {
    const Vec3R mk{-k[0], -k[1], -k[2]};
    for (int32_t m = 2; m <= Gk.n_arms; ++m) {
      if (!Is_Equiv_K(Gk.arms[static_cast<std::size_t>(m - 1)], mk, lattice)) continue;
      // The coset that takes k to -k goes right behind the group's own operators, while gk_order
      // keeps its value. With gk_order 4 it starts at index 4.
      std::size_t at = static_cast<std::size_t>(Gk.gk_order);
      for (int32_t op : Gk.coset_ops[static_cast<std::size_t>(m - 1)]) {
        if (op == 0 || at >= static_cast<std::size_t>(Max_Gk_Ops)) break;
        Gk.op_list[at++] = op;
      }
      break;
    }
  }
}

bool Is_In_Star_K(const Vec3R& v, const Vec3R& h, const Group_k& Gk, std::optional<bool> friedel) {
  const auto& ops = Gk.space_group.Operators;
  // An unset friedel counts as false. The opposite vector is accepted as well only if k is
  // equivalent to -k and the centrosymmetry code is not 2.
  const bool both = friedel.value_or(false) && Gk.space_group.Centrosymmetry_Code != 2 &&
                    Gk.minus_k_equivalent;
  // Plain comparison within a tolerance: vectors that differ by a reciprocal lattice vector do not
  // count as equal.
  auto equal = [](const Vec3R& a, const Vec3R& b, float sign) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::fabs(a[i] - sign * b[i]) > 2.0e-4f) return false;
    return true;
  };
  for (int32_t i = 0; i < Gk.gk_order && i < Max_Gk_Ops; ++i) {
    const int32_t op = Gk.op_list[static_cast<std::size_t>(i)];
    if (op < 1 || static_cast<std::size_t>(op) > ops.size()) continue;
    const Vec3R w = K_Times_R(v, ops[static_cast<std::size_t>(op - 1)].Rotation);
    if (equal(h, w, 1.0f) || (both && equal(h, w, -1.0f))) return true;
  }
  return false;
}

void Set_Gk_SpaceGroup(const Group_k& Gk, vdl::symmetry::Space_Group& SG, bool extend) {
  SG = vdl::symmetry::Space_Group{};
  const auto& G = Gk.space_group;
  // Highest operator number used as a generator: the reduced set, plus the first operator behind
  // it unless the code is 1. The front of op_list ascends, so the loop below can stop at the first
  // larger number.
  const int32_t L = G.Centrosymmetry_Code == 1 ? G.Num_Reduced_Ops : G.Num_Reduced_Ops + 1;
  std::vector<std::string> gens;
  auto text = [&](int32_t op) {
    return op >= 1 && static_cast<std::size_t>(op) <= G.Operator_Texts.size()
               ? G.Operator_Texts[static_cast<std::size_t>(op - 1)]
               : std::string();
  };
  for (int32_t i = 1; i < Gk.gk_order; ++i) {
    const int32_t op = Gk.op_list[static_cast<std::size_t>(i)];
    if (op > L) break;
    gens.push_back(text(op));
  }
  // Reads the coset of -k from behind the group's operators, so Gk must have been built with
  // extend too.
  if (extend)
    for (int32_t i = Gk.gk_order; i < 2 * Gk.gk_order && i < Max_Gk_Ops; ++i) {
      const int32_t op = Gk.op_list[static_cast<std::size_t>(i)];
      if (op != 0) gens.push_back(text(op));  // entries never filled name no operator
    }
  const char letter = G.Lattice_Letter.empty() ? ' ' : G.Lattice_Letter[0];
  switch (letter) {
    case 'A': gens.emplace_back("x,y+1/2,z+1/2"); break;
    case 'B': gens.emplace_back("x+1/2,y,z+1/2"); break;
    case 'C': gens.emplace_back("x+1/2,y+1/2,z"); break;
    case 'I': gens.emplace_back("x+1/2,y+1/2,z+1/2"); break;
    // Two translations generate the third: (1/2,1/2,0) + (1/2,0,1/2) is (0,1/2,1/2) modulo 1.
    case 'F':
      gens.emplace_back("x+1/2,y+1/2,z");
      gens.emplace_back("x+1/2,y,z+1/2");
      break;
    case 'R': gens.emplace_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
  // With k in a general position and a primitive lattice there may be no generator at all; the
  // identity then stands in for the empty list.
  if (gens.empty()) gens.emplace_back("x,y,z");
  vdl::symmetry::Set_SpaceGroup("", SG, std::span<const std::string>(gens), static_cast<int32_t>(gens.size()),
                                "GEN");
}

}  // namespace vdl::magnetic
