#pragma once
// A representation analysis: the input file, the group of k and its irreps
// (built or read), the sites, the decomposition of their magnetic or
// mechanical representation and the basis functions by projection, with
// the listing (.bsr) and the block of lines for a control file (.qd).
//
// Every limit is refused with a message naming the site, irrep or block;
// a refusal ends the run with a non-zero status.
#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modalis/little_group/little_group.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/symmetry/operators.hpp"

namespace modalis::analysis {

inline constexpr int32_t Max_Sites = 250;
inline constexpr int32_t Max_Site_Atoms = 48;
inline constexpr int32_t Max_Gk_Operators = 48;
inline constexpr int32_t Max_Irreps = 24;
inline constexpr int32_t Max_Irrep_Dim = 48;
inline constexpr int32_t Max_Basis_Functions = 36;
inline constexpr int32_t Max_Real_Constants = 50;
inline constexpr int32_t Max_Split_Messages = 10;
inline constexpr int32_t Max_Phase_Constants = 20;
// Largest magnitude of a fractional coordinate and of a component of k:
// beyond it a float has no digits left below the cell edge.
inline constexpr float Max_Coordinate = 1000.0f;
inline constexpr float Max_K_Component = 1000.0f;
inline constexpr int Listing_Unit = 2;
inline constexpr int Block_Unit = 3;

using Vec3R = vdl::symmetry::Vec3R;
using Rot3 = vdl::symmetry::Rot3;

struct Options {
  std::string title;
  bool long_output = true;
  bool polar_vectors = true;
  std::string spg_symbol;
  std::string generators_text;
  bool spgr_given = false;
  std::size_t spgr_line = 0;  // the line (1-based) of the SPGR keyword
  std::size_t gen_line = 0;   // the line (1-based) of the GEN keyword
  bool generators_given = false;
  bool irreps_from_input = false;
  bool full_group_irreps = false;
  bool extended_little_group = false;
  Vec3R kvec{};
  std::size_t kvec_line = 0;  // the line (1-based) of the KVEC keyword
  std::string kvec_text;      // its components and label as written
  std::string bz_label;
  bool k_equiv_minus_k = false;
  // The block's representations were cut to their parts at k (k not
  // equivalent to -k): the operators of G_k, the matrices at k.
  bool parts_at_k = false;
  std::string lattice_letter = "P";
  bool kvec_given = false;
  bool basir_given = false;
  bool atoms_given = false;
  bool too_many_sites = false;
  bool reduce_to_cell = false;
};

struct Gk_Operator {
  Rot3 rotation{};
  Vec3R translation{};
  std::string label;   // "SYMM_K( n)"
  std::string symbol;  // x,y,z text of the reduced operator
  int32_t det = 1;
};

struct Irrep {
  int32_t dim = 0;
  std::string name;                         // the label in a block's "IRREPR#n(name):", if any
  std::vector<std::vector<float>> modulus;  // [op][row * dim + col]
  std::vector<std::vector<float>> phase;    // [op][row * dim + col], fractions of a turn
  std::vector<std::size_t> lines;           // [op] the line (1-based) of its matrix in a block, 0 if none
  std::vector<float> char_re, char_im;      // [op]
};

struct Atom {
  std::string label;  // site label, "_" and the atom number
  Vec3R pos{};
  std::string op_text;
  std::string op_xyz;
};

struct Site {
  std::vector<Atom> atoms;
};

struct Site_Representation {
  std::vector<Rot3> vec_rep;
  std::vector<float> char_vec, char_perm_re, char_perm_im;
  std::vector<std::vector<int32_t>> perm_atom;  // [op][atom], 0-based atoms
  std::vector<std::vector<Vec3R>> ret_vector;
  std::vector<std::vector<float>> atom_phase;
};

struct Decomposition {
  std::vector<int32_t> n_gamma, n_perm, n_exchange;
};

struct Run {
  Options opt;
  little_group::Little_Group lg;
  vdl::magnetic::Group_k gk;
  std::vector<Gk_Operator> ops;
  // When the representations of a block are cut to their parts at k, the
  // block's own operators (translations in [0, 1)): their group still
  // makes and splits the orbits, as an operator sending k to -k may join
  // two orbits of G_k in one physically irreducible representation.
  std::vector<Gk_Operator> orbit_ops;
  std::vector<Irrep> irreps;
  std::vector<Site> sites;
  int32_t site_count = 0;  // sites asked for, also past the limit
  std::vector<std::string> split_messages;
  Site_Representation rep;
  Decomposition dec;
  // The basis vectors of the site analysed last: [irrep][vector][3 (atom) + axis].
  std::vector<std::vector<std::vector<std::complex<float>>>> basis;
  std::vector<std::string> lines;  // the input, each shifted left
  std::string input_file;          // its name, for the messages that point into it
  // A fatal stop: the message (already written) and the end of the run.
  bool fatal = false;
};

// Ends the run on a fatal error: writes the message to the console and, when
// given, to the listing; the caller returns at once.
bool Fatal(Run& run, std::string_view message, bool listing = true);

// The whole input: reads the lines, acts on every keyword in file order,
// stores the sites and lists all of it. False on a fatal stop.
bool Read_Representation_Input(Run& run, const std::vector<std::string>& file_lines);

// The keywords Read_Representation_Input takes, compared whole.
std::span<const std::string_view> Input_Keywords();

// The keyword of a line (free format, shifted left) that may stand once,
// as the messages name it (SPGR and GEN both give the group: "SPGR or
// GEN"), the site of an ATOM or SUBL line (a label names one site: a second
// would add its orbit again), "" for a comment or a line of no keyword.
std::string Once_Keyword(const std::string& line);

// The coordinates of a position line of a SUBL block as free-format text
// (tabs as blanks): after the line's first word when it is a label ("At",
// which gmodalis writes before them, or any word that is no number), else
// the whole line (the coordinates alone, however far in they stand).
std::string Sublattice_Position_Text(std::string_view line);

// Where k is not equivalent to -k, replaces the representations of an
// irreps block (full group or extended little group) by their parts at k
// and its operators by those of G_k; false (a fatal stop) when the block
// does not have the real form of such representations.
bool Take_Parts_At_K(Run& run);

// The operators that make and split the orbits of the sites.
const std::vector<Gk_Operator>& Orbit_Operators(const Run& run);

// Reduces the translations into [0, 1) with the phase correction of the
// matrices, stores the operator texts, determinants and characters, and
// lists the irreps.
void Write_Gk_Irreps(Run& run);

// The site's atoms from one position; from atoms given one by one.
bool Set_Site_Orbit(Run& run, std::string_view label, const Vec3R& pos, Site& site);
bool Check_Site_Sublattice(Run& run, int32_t s);
// False (a fatal stop) when an operator takes an atom of site s outside it.
bool Calc_Site_Representations(Run& run, int32_t s);
// False (a fatal stop) when an irrep's share of a representation of site s
// is not a whole number.
bool Decompose_Representation(Run& run, int32_t s);
bool Calc_Basis_Functions(Run& run, int32_t s);

// The program: the code from the arguments (or the console), the files, the
// input, the site loop; the exit status.
int Modalis_Main(const std::vector<std::string>& args);

// The code and the input file of an argument: the code is the file name
// without its folder and its last extension ("dir.old/XX.smb" gives "XX").
void Code_And_Input(std::string_view argument, std::string& code, std::string& input_file);

}  // namespace modalis::analysis
