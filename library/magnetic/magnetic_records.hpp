#pragma once
// The magnetic space-group record: one magnetic (Shubnikov) group in a
// concrete setting, with its identification in the BNS and OG notations, its
// parent group, its lattice and anti-lattice translations and the complete
// list of its operators, each with a crystallographic part (Sym_Op) and a
// moment part (Mag_Sym_Op) carrying the time inversion.
//
// Lists are std::vector, 0-based inside; an empty vector is a list not yet
// built. Operator numbers that routines report stay 1-based. Texts are kept
// without trailing blanks; their declared lengths are given below.
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/magnetic/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

using Rot3 = vdl::symmetry::Rot3;
using Vec3R = vdl::symmetry::Vec3R;
using Sym_Op = vdl::symmetry::Sym_Op;

// Declared lengths of the record's texts.
inline constexpr std::size_t Group_Number_Text_Length = 15;  // BNS and OG numbers, irrep and vector labels
inline constexpr std::size_t Group_Symbol_Length = 34;       // BNS and OG symbols
inline constexpr std::size_t Parent_Symbol_Length = 20;
inline constexpr std::size_t Transform_Text_Length = 40;
inline constexpr std::size_t Crystal_System_Length = 12;
inline constexpr std::size_t Lattice_Type_Length = 3;
inline constexpr std::size_t Lattice_Symbol_Length = 4;
inline constexpr std::size_t Centrosymmetry_Text_Length = 80;
inline constexpr std::size_t Irrep_Text_Length = 20;  // direction type and action of a representation
inline constexpr std::size_t Mag_Op_Text_Length = 40;

// The moment part of one operator. Rotation acts on the moment components
// and already carries the time-inversion sign (det(R) Time_Inversion R for
// a moment part derived from the rotation R). In a magnetic space group
// Time_Inversion is +1 for an operator without time inversion and -1 for a
// primed one; in the magnetic matrices of a propagation-vector model it
// holds the phase of the matrix in cycles.
struct Mag_Sym_Op {
  Rot3 Rotation{};
  float Time_Inversion = 0.0f;
};

// One magnetic space group. The four operator lists are parallel and
// complete: Multip entries each, the products with the centring
// translations, with the anti-translations (time inversion reversed) and,
// for Centred 2, with the inversion included; the reduced set comes first.
struct Magnetic_Space_Group_Type {
  int32_t Shubnikov_Number = 0;     // sequential number 1 to 1651, 0 when unknown
  std::string BNS_Number;           // 15
  std::string OG_Number;            // 15
  std::string BNS_Symbol;           // 34
  std::string OG_Symbol;            // 34
  int32_t Magnetic_Type = 0;        // 1 to 4 (4: anti-translations); 0 when not given
  int32_t Parent_Number = 0;        // international number of the parent group, 0 when not given
  std::string Parent_Symbol;        // 20
  bool Standard_Setting = false;    // operators given in the standard setting
  bool Mcif_Op_Texts = false;       // moment texts as "mx,my,mz" (false: "u,v,w")
  bool Magnetic_Cell_Given = true;  // the magnetic cell came with the group
  bool Moment_Constraints_Given = false;
  std::string Transform_From_Parent;         // 40, as "a,b,c;0,0,0"
  std::string Transform_To_Standard;         // 40
  std::string Transform_From_Standard;       // 40
  std::string Crystal_System;                // 12
  std::string Lattice_Type;                  // 3
  std::string Lattice_Symbol;                // 4
  int32_t Num_Centring = 0;                  // entries of Centring_Vectors, the null vector included
  int32_t Num_Anti_Centring = 0;             // entries of Anti_Centring_Vectors
  std::vector<Vec3R> Centring_Vectors;       // the first is (0,0,0)
  std::vector<Vec3R> Anti_Centring_Vectors;  // translations combined with time inversion
  std::string Centrosymmetry;                // 80
  // 2: centric with the inversion (without time inversion) at the origin, the
  // operator lists holding the inversion images of the reduced set; 0 and 1
  // mark an acentric group or one whose centre lies at Centre_Coords (the
  // builders differ in which is which).
  int32_t Centred = 0;
  Vec3R Centre_Coords{};
  int32_t Num_Reduced_Ops = 0;  // no centring, no anti-centring, no inversion
  int32_t Multip = 0;           // general multiplicity: entries of the operator lists
  int32_t Num_Generators = 0;
  int32_t Reserved_Count = 0;  // carried with the record
  int32_t Num_Prop_Vectors = 0;
  int32_t Num_Irreps = 0;
  std::vector<int32_t> Irrep_Dimension;
  std::vector<int32_t> Small_Irrep_Dimension;     // below 1: not given
  std::vector<int32_t> Irrep_Modes_Number;        // below 1: not given
  std::vector<std::string> Irrep_Id;              // 15 each
  std::vector<std::string> Irrep_Direction_Type;  // 20 each
  std::vector<std::string> Irrep_Action;          // 20 each
  std::vector<std::string> Prop_Vector_Id;        // 15 each
  std::vector<Vec3R> Prop_Vectors;
  std::vector<std::string> Reserved_Texts;  // 40 each, carried with the record
  std::vector<std::string> Sym_Op_Texts;    // 40 each, as "-x,y+1/2,-z"
  std::vector<Sym_Op> Sym_Ops;
  std::vector<std::string> Mag_Op_Texts;  // 40 each
  std::vector<Mag_Sym_Op> Mag_Ops;        // entry i belongs to Sym_Ops entry i
};

// A magnetic structure model in the propagation-vector formalism: the
// crystallographic operators, Mag_Ops_Per_Op magnetic matrices per operator
// (Time_Inversion holding the matrix's phase in cycles), the propagation
// vectors and the irreducible representations with their basis functions.
// The fixed part has room for 4 representations, 12 basis functions, 48
// operators, 12 propagation vectors and 4 centring vectors.
inline constexpr int32_t Max_Model_Irreps = 4;
inline constexpr int32_t Max_Model_Basis = 12;
inline constexpr int32_t Max_Model_Ops = 48;
inline constexpr int32_t Max_Model_Prop_Vectors = 12;
inline constexpr int32_t Max_Model_Centring = 4;
inline constexpr std::size_t Model_Name_Length = 31;
inline constexpr std::size_t Moment_Frame_Length = 15;

struct Magnetic_Symmetry {
  std::string Model_Name;    // 31
  std::string Moment_Frame;  // 15: "Crystal_Frame" or "Spherical_Frame"
  std::string BNS_Number;    // 15
  std::string OG_Number;     // 15
  std::string BNS_Symbol;    // 34
  std::string OG_Symbol;     // 34
  int32_t Magnetic_Type = 0;
  int32_t Parent_Number = 0;
  std::string Parent_Symbol;  // 20
  std::string Lattice;        // 1
  int32_t Num_Irreps = 0;     // 0: the model is given by magnetic matrices
  std::array<int32_t, Max_Model_Irreps> Irrep_Dimension{};
  std::array<int32_t, Max_Model_Irreps> Small_Irrep_Dimension{};
  std::array<int32_t, Max_Model_Irreps> Irrep_Modes_Number{};
  std::array<std::string, Max_Model_Irreps> Irrep_Id;              // 15 each
  std::array<std::string, Max_Model_Irreps> Irrep_Direction_Type;  // 20 each
  std::array<std::string, Max_Model_Irreps> Irrep_Action;          // 20 each
  int32_t Mag_Ops_Per_Op = 0;
  int32_t Crystal_Centre = 0;   // 1 acentric, 2 centric at the origin (list doubled)
  int32_t Magnetic_Centre = 0;  // 2 centric magnetic structure, 1 otherwise
  int32_t Num_Prop_Vectors = 0;
  std::array<Vec3R, Max_Model_Prop_Vectors> Prop_Vectors{};
  int32_t Num_Centring = 0;  // null vector included
  std::array<Vec3R, Max_Model_Centring> Centring_Vectors{};
  int32_t Num_Reduced_Ops = 0;
  int32_t Multip = 0;
  std::array<int32_t, Max_Model_Irreps> Num_Basis{};  // negative: complex basis functions
  std::array<std::array<int32_t, Max_Model_Irreps>, Max_Model_Basis> Basis_Imag_Flags{};  // [basis][irrep]
  // [irrep][operator][basis][component]
  std::vector<std::array<std::array<std::array<std::complex<float>, 3>, Max_Model_Basis>, Max_Model_Ops>>
      Basis_Functions = std::vector<
          std::array<std::array<std::array<std::complex<float>, 3>, Max_Model_Basis>, Max_Model_Ops>>(
          Max_Model_Irreps);
  std::vector<std::string> Sym_Op_Texts;  // 40 each
  std::vector<Sym_Op> Sym_Ops;
  std::vector<std::vector<std::string>> Mag_Op_Texts;  // [operator][matrix], 40 each
  std::vector<std::vector<Mag_Sym_Op>> Mag_Ops;        // [operator][matrix]
};

// The magnetic S-domains of a propagation-vector model: up to 24 domains,
// each a 3x3 integer matrix acting on the moments with a translation, one
// population or, with chirality, two (the domain and its chirality partner),
// each population with a label.
inline constexpr int32_t Max_Magnetic_Domains = 24;
inline constexpr std::size_t Domain_Label_Length = 10;

struct Magnetic_Domain {
  int32_t n_domains = 1;
  bool chirality = false;     // each domain carries two populations
  bool xyz_matrices = false;  // the matrices were written as x,y,z operator texts
  bool twin_domains = false;
  std::array<Rot3, Max_Magnetic_Domains> domain_matrix{Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  std::array<Vec3R, Max_Magnetic_Domains> domain_translation{};
  std::array<std::array<float, 2>, Max_Magnetic_Domains> population{std::array<float, 2>{1.0f, 0.0f}};
  std::array<std::array<std::string, 2>, Max_Magnetic_Domains> domain_label;  // 10 each
  // Refinement code and multiplier of each population: code 0 is fixed, code
  // n the population is multiplier × parameter n of the refinement codes.
  std::array<std::array<float, 2>, Max_Magnetic_Domains> population_sigma{};
  std::array<std::array<int32_t, 2>, Max_Magnetic_Domains> population_code{};
  std::array<std::array<float, 2>, Max_Magnetic_Domains> population_multiplier{};
};

// Resets the identification of group for a new build: Shubnikov_Number,
// Magnetic_Type, Parent_Number, Multip, Reserved_Count and Num_Prop_Vectors
// to 0, the numbers, symbols, Parent_Symbol and the transforms to parent and
// to standard to blank, Standard_Setting, Magnetic_Cell_Given and
// Moment_Constraints_Given to false and Mcif_Op_Texts to true. Every other
// field and every list keeps its value.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

// Resets every field of model but its four lists: "Unnamed Model",
// "Crystal_Frame", lattice "P", one centring vector (the null one),
// Crystal_Centre and Magnetic_Centre 1, every other number, text, vector
// and basis function 0 or blank.
void Init_Magnetic_Symmetry(Magnetic_Symmetry& model);

}  // namespace vdl::magnetic
