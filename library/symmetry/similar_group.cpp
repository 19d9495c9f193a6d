/*
 * Derives the group that remains in a new cell by gathering generator texts and handing them to
 * the builder. similar_SG starts with the centring translations of the new lattice letter, then
 * adds the transformed operators that stay integral and pass a window set by the old crystal
 * system. The system of the rotations gathered so far sets a second window and an axis test that
 * thin the list, and the inversion joins last. The order of the list matters, because failed
 * builds are repeated with generators dropped from its end.
 */
#include "vdl/symmetry/similar_group.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/hall_of_group.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/setting_changes.hpp"

namespace vdl::symmetry {

namespace {

// Range for a nonzero translation component, ends included. Halves admits the single value 1/2,
// while Quarters is a true range and admits 1/3 as well as 1/4.
struct Window {
  float lower, upper;
};

constexpr Window Whole{0.0f, 1.0f};
constexpr Window Halves{0.5f, 0.5f};
constexpr Window Quarters{0.25f, 0.75f};
constexpr Window Sixths{1.0f / 6.0f, 5.0f / 6.0f};

// Orthorhombic groups get quarters with an F lattice alone, where diamond glides shift by 1/4 as
// in Fdd2. An unlisted name falls to Halves.
Window First_Window(std::string_view system, char lattice) {
  const std::string s(vdl::Used(system));
  if (s == "Triclinic") return Whole;
  if (s == "Monoclinic") return Halves;
  if (s == "Orthorhombic") return lattice == 'F' ? Quarters : Halves;
  if (s == "Tetragonal" || s == "Cubic") return Quarters;
  if (s == "Rhombohedral" || s == "Hexagonal" || s == "Trigonal") return Sixths;
  return Halves;
}

// The same choice by system number, once the generators are known. Here the fallback is Whole,
// which no component in [0, 1) fails.
Window Second_Window(int32_t number, char lattice) {
  switch (number) {
    case 2: return Halves;
    case 3: return lattice == 'F' ? Quarters : Halves;
    case 4:
    case 7: return Quarters;
    case 5:
    case 6: return Sixths;
    default: return Whole;
  }
}

// Zero passes in each window. With Sixths, (0, 1/3, 1/2) passes and (1/12, 0, 0) fails, 1/12 being
// below 1/6.
bool Passes(const Vec3R& t, Window w) {
  for (float c : t)
    if ((c > 0.0f && c < w.lower) || c > w.upper) return false;
  return true;
}

// Both ends are included, so a field may be passed with its bounding commas, which match no axis
// letter.
bool Contains(std::string_view text, std::size_t from, std::size_t to, std::string_view letters) {
  if (from >= text.size() || to < from) return false;
  const std::string_view part = text.substr(from, to - from + 1);
  return part.find_first_of(letters) != std::string_view::npos;
}

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

// Values too large to convert, and NaN, become 1000000000, which the test on entry magnitudes then
// rejects.
int32_t Nint(float x) { return std::fabs(x) < 1.0e9f ? static_cast<int32_t>(std::lround(x)) : 1000000000; }

}  // namespace

namespace {

// The lattice letter of the new cell (q: the inverse of the transformation
// of determinant n): the one given, or the one its centring vectors make.
char New_Lattice_Letter(const Mat3R& q, const Space_Group& g, int32_t n,
                        std::optional<std::string_view> new_lattice) {
  char letter = 'P';
  if (new_lattice) {
    letter = new_lattice->empty() ? ' ' : (*new_lattice)[0];
  } else {
    std::vector<Vec3R> cand;
    Lattice_Candidates(q, g, n, cand);
    const auto cap = static_cast<std::size_t>(Max_Centring_Vectors);
    auto count = static_cast<int32_t>(cand.size());
    cand.resize(cap);
    std::string l;
    Get_Lattice_Type(count, cand, l);
    letter = l.empty() ? 'P' : l[0];
    // For Z the letter is settled from the vectors, compared as integer twelfths: (1/2, 1/2, 0) is
    // looked up as (6, 6, 0).
    if (letter == 'Z') {
      letter = 'P';
      std::array<bool, 5> marked{};  // A, B, C, I, R
      for (int32_t k = 0; k < count; ++k) {
        const std::array<int32_t, 3> t = Twelfths(cand[static_cast<std::size_t>(k)]);
        for (const auto& e : Centring_Twelfths)
          if (e.t == t) {
            marked[std::string_view("ABCIR").find(e.letter)] = true;
            break;
          }
      }
      // Two of the centrings A, B and C imply the third, since (0, 1/2, 1/2) + (1/2, 0, 1/2) is
      // (1/2, 1/2, 0) modulo 1.
      if (static_cast<int>(marked[0]) + static_cast<int>(marked[1]) + static_cast<int>(marked[2]) >= 2) {
        letter = 'F';
      } else {
        for (std::size_t k = 0; k < 5; ++k)
          if (marked[k]) letter = "ABCIR"[k];
      }
    }
  }
  return letter;
}

// The crystal system of the rotations of the generators.
int32_t Generators_System(const std::vector<std::string>& gens) {
  std::vector<Rot3> rotations;
  for (const auto& text : gens) {
    Rot3 r{};
    Read_Op_String(text, 1, r, nullptr, false);
    rotations.push_back(r);
  }
  int32_t system = 1;
  if (!rotations.empty()) {
    std::string family;
    Find_Crystal_System(rotations, system, family);
  }
  return system;
}

// The generators whose translation passes the window of the system and
// whose rotation keeps the axes of the system apart.
std::vector<std::string> Kept_Generators(const std::vector<std::string>& gens, int32_t system,
                                         const Window& second) {
  std::vector<std::string> kept;
  for (const auto& text : gens) {
    Rot3 r{};
    Vec3R t{};
    Read_Op_String(text, 1, r, &t, false);
    if (!Passes(t, second)) continue;
    const std::size_t c1 = text.find(','), c2 = text.rfind(',');
    if (c1 != std::string::npos) {
      const std::size_t end = text.size() - 1;
      if (system >= 1 && system <= 3) {
        // Each field may name its own axis alone: "-x,y+1/2,-z" stays and "y,x,-z" is dropped.
        if (Contains(text, 0, c1, "yz") || Contains(text, c1, c2, "xz") || Contains(text, c2, end, "xy"))
          continue;
      } else if (system >= 4 && system <= 6) {
        // x and y may mix with each other but not with z: "-y,x,z+1/4" stays and "z,x,y" is
        // dropped. System 7 has no axis test.
        if (Contains(text, 0, c2, "z") || Contains(text, c2, end, "xy")) continue;
      }
    }
    kept.push_back(text);
  }
  return kept;
}

}  // namespace

// g and ng must be different objects, since ng is reset before g is read.
void similar_SG(const Mat3R& matrix, const Vec3R& origin, const Space_Group& g, Space_Group& ng,
                std::optional<std::string_view> kind, std::optional<std::string_view> new_lattice) {
  ng = Space_Group{};
  Err_Symmetry = false;
  const std::string transform = Get_Transform_Text(matrix, origin, kind, 80);
  const std::string symbol = vdl::strings::Remove_Blanks(g.HM_Symbol);
  // p has the new axes as columns for either kind of matrix, so q R p is the rotation in the new
  // cell.
  const Mat3R p = Is_IT_Matrix_Kind(kind) ? matrix : vdl::math3d::Transpose(matrix);
  const float det = vdl::math3d::Determinant_R3(matrix);
  const int32_t n = std::fabs(det) < 1.0e6f ? static_cast<int32_t>(det) : (det > 0 ? 1000000 : -1000000);
  Mat3R q{};
  int32_t flag = 0;
  vdl::math3d::Invert_3x3_Checked(p, q, flag);
  if (flag != 0) {
    Set_Err_Symmetry("Inversion Matrix Failed on: similar_SG");
    return;
  }
  auto apply_q = [&](const Vec3R& v) { return vdl::math3d::Mat_Vec(q, v); };

  const char letter = New_Lattice_Letter(q, g, n, new_lattice);
  std::vector<std::string> gens;
  switch (letter) {
    case 'A': gens = {"x,y+1/2,z+1/2"}; break;
    case 'B': gens = {"x+1/2,y,z+1/2"}; break;
    case 'C': gens = {"x+1/2,y+1/2,z"}; break;
    case 'I': gens = {"x+1/2,y+1/2,z+1/2"}; break;
    case 'F': gens = {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}; break;
    case 'R': gens = {"x+2/3,y+1/3,z+1/3"}; break;
    default: break;
  }

  // Gives q(t + R o - o) modulo 1. For -x,-y,-z with origin (1/4, 0, 0) and q the identity, the
  // sum is (-1/2, 0, 0), reduced to (1/2, 0, 0).
  auto transformed_translation = [&](const Sym_Op& op) {
    Vec3R t{};
    for (int i = 0; i < 3; ++i) {
      float s = op.Translation[i];
      for (int k = 0; k < 3; ++k) s += static_cast<float>(op.Rotation[i][k]) * origin[k];
      t[i] = s - origin[i];
    }
    return Reduced(apply_q(t));
  };

  const Window first = First_Window(g.Crystal_System, letter);
  const auto nred = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0)),
                                          g.Operators.size());
  for (std::size_t m = 1; m < nred; ++m) {
    const Sym_Op& op = g.Operators[m];
    vdl::numerics::Array2_R rq(3, 3);
    Rot3 ri{};
    bool small = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0.0f;
        for (int a = 0; a < 3; ++a) {
          float rp = 0.0f;
          for (int b = 0; b < 3; ++b) rp += static_cast<float>(op.Rotation[a][b]) * p[b][j];
          s += q[i][a] * rp;
        }
        rq(i, j) = s;
        ri[i][j] = Nint(s);
        small = small && std::abs(ri[i][j]) <= 1;
      }
    const Vec3R t = transformed_translation(op);
    // The unrounded product is tested as well, because an entry of 1/2 rounds to 1 and would pass
    // the magnitude test.
    if (small && vdl::numerics::Is_Integer_Matrix(rq) && Passes(t, first))
      gens.push_back(Get_Op_Text(ri, t, 40));
  }

  const int32_t system = Generators_System(gens);
  const Window second = Second_Window(system, letter);
  gens = Kept_Generators(gens, system, second);

  // The inversion follows the reduced operators. Its rotation commutes with the change of cell, so
  // the text uses it untransformed.
  if (g.Centrosymmetry_Code != 1 && nred < g.Operators.size()) {
    const Sym_Op& inv = g.Operators[nred];
    Vec3R t = transformed_translation(inv);
    // An inversion shifted by a lattice vector implies the one at the origin: with letter C, (1/2,
    // 1/2, 0) becomes zero.
    if (Is_Lattice_Vector(t, std::string(1, letter))) t = Vec3R{};
    if (Passes(t, second)) gens.push_back(Get_Op_Text(inv.Rotation, t, 40));
  }

  // Build; while the group holds a pure translation off its lattice, drop
  // generators from the end of the list.
  while (true) {
    // The inversion, being last, is the first to go and the centring the last. Each retry has one
    // generator fewer, so the loop ends at the latest after a build from the empty list.
    Set_SpaceGroup(" ", ng, gens, static_cast<int32_t>(gens.size()), "GEN");
    bool bad = false;
    for (const auto& op : ng.Operators) {
      const std::string s = Get_Symmetry_Symbol_RT(op.Rotation, op.Translation, 100);
      const std::size_t f = s.find_first_not_of(' ');
      if (f != std::string::npos && s[f] == 't' && !Is_Lattice_Vector(op.Translation, ng.Lattice_Letter)) {
        bad = true;
        break;
      }
    }
    if (!bad || gens.empty()) break;
    gens.pop_back();
  }

  // Symbol "P n m a" with lattice "C" gives "From(Pnma) Lat:C". The labels are set after the loop
  // because each build writes into ng.
  ng.HM_Symbol = vdl::Fit(
      "From(" + symbol + (new_lattice ? ") Lat:" + std::string(*new_lattice) : std::string(")")),
      HM_Symbol_Length);
  Find_Hall_Symbol(ng);
  ng.Setting_Type = vdl::Fit(transform, Setting_Type_Length);
}

}  // namespace vdl::symmetry
