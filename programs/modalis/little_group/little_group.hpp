#pragma once
// The little group G_k of a propagation vector and its irreducible
// representations (the small representations, translations carrying the
// phase of k), built by induction over a chain of generators.
//
// Operators are integer Seitz matrices: the rotation in rows and columns
// 0-2, the translation in twenty-fourths of a lattice period in column 3,
// row 3 = (0, 0, 0, 1). Lists have slots 0..49, slot 1 the identity.
// Phases are in twenty-fourths of a turn, reduced into [0, 24).
//
// Everything the construction keeps lives in a Little_Group object that
// its caller owns; two objects never share state. A limit of the
// construction (12 irreps, dimension 6, a 3 x 3 intertwiner, index 2 or 3
// between two groups of the chain, 48 elements, 8 generator texts) is
// refused: error is set with a message naming the irrep or the block and
// the tables hold no irreps.
#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace modalis::little_group {

using Seitz = std::array<std::array<int32_t, 4>, 4>;
using Seitz_List = std::array<Seitz, 50>;
using Vec3 = std::array<float, 3>;

inline constexpr int32_t Max_Build_Irreps = 12;
inline constexpr int32_t Max_Build_Dim = 6;
inline constexpr int32_t Max_Elements = 48;
inline constexpr int32_t Max_Generator_Texts = 8;
inline constexpr float Phase_Unit = 0.2617994f;  // 2 pi / 24

Seitz Identity_Seitz();

// The two-buffer store of the irreps while they are built; buffer b
// (0 or 1), irrep r (0-based), element slot e (1..48), row a, column c
// (0-based).
struct Irrep_Build_Store {
  std::array<int32_t, 2> count{};
  int32_t current = 0;
  std::array<std::array<int32_t, Max_Build_Irreps>, 2> dims{};
  std::array<std::array<std::array<float, 49>, Max_Build_Irreps>, 2> char_modulus{};
  std::array<std::array<std::array<float, 49>, Max_Build_Irreps>, 2> char_phase{};
  using Block = std::array<std::array<float, Max_Build_Dim>, Max_Build_Dim>;
  std::array<std::array<std::array<Block, 49>, Max_Build_Irreps>, 2> modulus{};
  std::array<std::array<std::array<Block, 49>, Max_Build_Irreps>, 2> phase{};
};

// One irrep as the program uses it: per operator a dim x dim matrix of
// moduli and phases (fractions of a turn), first index the row.
struct Built_Irrep {
  int32_t dim = 0;
  std::vector<std::vector<float>> modulus;     // [op][row * dim + col]
  std::vector<std::vector<float>> phase;       // [op][row * dim + col], turns
  std::vector<std::complex<float>> character;  // [op], as the construction formed it
};

struct Little_Group {
  vdl::symmetry::Space_Group space_group;
  Seitz_List coset{};
  int32_t num_cosets = 0;
  std::vector<std::string> coset_texts;
  Seitz_List little{};  // slot c >= 2: the c-th element passing the k test
  int32_t little_order = 0;
  // Class flags of element c: diagonal, three-fold, two-fold, available, proper.
  std::array<std::array<bool, 5>, 49> flags{};
  int32_t inversion = 0;
  Seitz_List gk{};
  std::array<int32_t, 7> generator_slots{};
  int32_t num_generators = 0;  // chosen by the k test stage (0: identity alone)
  std::string lattice_letters;
  std::vector<std::string> generator_texts;
  std::unique_ptr<Irrep_Build_Store> store;
  int32_t order = 0;  // |G_k| reached by the construction
  // Results: operators (rotation, translation in fractions) and irreps.
  std::vector<vdl::symmetry::Sym_Op> operators;
  std::vector<Built_Irrep> irreps;
  bool error = false;
  // The symbol or the generator list given builds no space group (the
  // error is the input's, not the construction's).
  bool group_unbuilt = false;
  std::string message;
};

// C = A B.
Seitz Multiply(const Seitz& a, const Seitz& b);
Seitz Invert(const Seitz& a);
bool Same_Rotation(const Seitz& a, const Seitz& b);

// Appends the cyclic extension <H, g> to group: H in slots 1..m-1, n = m
// on entry; n is the new order plus 1 on return (unchanged when g adds
// nothing). False when the group would outgrow the list.
bool Extend_Group_Cyclic(const Seitz& g, Seitz_List& group, int32_t& n, int32_t m);

// Modulus and phase (twenty-fourths, [0, 24)) of z.
void Complex_To_Modulus_Phase(std::complex<float> z, float& modulus, float& phase);

// k . (tA - tB) in twenty-fourths of a turn, reduced into [0, 24); a value
// within 1e-4 below 24 is 0.
float Get_Translation_Phase(const Vec3& k, const Seitz& a, const Seitz& b);

// The irreps of G_k from the generators in lg.gk (slots
// lg.generator_slots[1..ng]), ntot the order of the little co-group.
// Fills lg.store; false (lg.error) when a limit is passed.
bool Build_Little_Group_Irreps(Little_Group& lg, const Vec3& k, int32_t ng, int32_t ntot);

// Builds lg.space_group from the symbol (standard: mode ITC; otherwise the
// symbol alone) or the generator list, lists it on unit and returns its
// generators as Seitz matrices. False with lg.error when the builder
// refuses the group.
bool Get_SpaceGroup_Generators(Little_Group& lg, int unit, std::string_view group_text, bool generators_given,
                               std::string_view standard_symbol, std::vector<Seitz>& generators);

// The space group of a symbol as modalis's SPGR keyword reads it: a symbol
// of the table of IT generators from those generators (mode ITC), any
// other one (a Hall symbol, or Hermann-Mauguin in a full form or another
// setting) through the library's symbol reader, which builds a symbol of
// the settings table from its Hall symbol. False when it builds no group
// (the reader's Err_Symmetry_Mess says why).
bool Build_Symbol_Group(std::string_view symbol, vdl::symmetry::Space_Group& group);

// The whole construction: coset representatives, the k test, generators,
// irreps; lists everything on unit and fills lg.operators and lg.irreps.
bool Set_Little_Group_Irreps(Little_Group& lg, int unit, const Vec3& k, std::string_view point_label,
                             std::string_view group_text, bool generators_given,
                             std::string_view standard_symbol);

}  // namespace modalis::little_group
