#pragma once
// State of the refinement-codes module: the vector of refinable parameters,
// the count of equality relations, the distance, angle and torsion-angle
// restraint lists, the code-name table and the module's error state.
//
// Refinement codes. Every refinable quantity of a model record carries an
// integer code and a real multiplier beside it: code 0 means not refined,
// code n (1 to Count) means the quantity is its multiplier times Value of
// parameter n. Quantities that share a code are tied; no list of relations
// is kept. Parameter numbers are 1-based as data: parameter n is held at
// index n - 1 of every vector.
//
// Other spellings met in callers' documents for the same things:
// Err_Refcodes / Err_Refcodes_Mess / Init_Err_Refcodes (the error state),
// Num_Params (Count), Max_Params (Capacity), Param_Values, Param_Names,
// Param_Limits, Param_Conditions, Param_Owners, Param_Sigmas, Param_Shifts
// (Value, Name, Bounds, Boundary_Condition, Owner_Index, Sigma, Shift),
// Num_Constraints (Constraint_Relations.Count), Num_Distance_Restraints,
// Num_Angle_Restraints, Num_Torsion_Restraints (the lists' Count).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/common/error_state.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace vdl::refinement_codes {

// Err_Refinement_Codes, Err_Refinement_Codes_Mess, Init_Err_Refinement_Codes,
// Set_Err_Refinement_Codes. The fix, vary and equal readers clear it on
// entry; the restraint readers do not.
VDL_MODULE_ERROR_STATE(Refinement_Codes)

inline constexpr std::size_t Param_Name_Length = 20;
inline constexpr std::size_t Code_Name_Length = 6;
inline constexpr std::size_t Sym_Code_Length = 8;

struct Refinable_Parameter_Vectors {
  int32_t Count = 0;     // parameters 1 to Count are in use, densely
  int32_t Capacity = 0;  // length of the vectors, 0 while released
  std::vector<float> Value;
  std::vector<float> Shift;
  std::vector<float> Sigma;
  std::vector<std::string> Name;             // code-name and owner label, 20 characters
  std::vector<std::array<float, 3>> Bounds;  // lower bound, upper bound, step
  std::vector<int32_t> Boundary_Condition;
  std::vector<int32_t> Owner_Index;  // atom number; -n for molecule n; 0 for a domain population
};

inline Refinable_Parameter_Vectors Refinable_Parameters;

struct Constraint_Relation_Count {
  int32_t Count = 0;  // equality relations made since the program started
};

inline Constraint_Relation_Count Constraint_Relations;

struct Distance_Restraint {
  float Obs = 0.0f;  // target distance, angstrom
  float Calc = 0.0f;
  float Sigma = 0.0f;
  std::array<int32_t, 2> Atoms{};
  std::string Sym_Code;  // of the second atom, from its first underscore on
};

struct Angle_Restraint {
  float Obs = 0.0f;  // target angle, degrees
  float Calc = 0.0f;
  float Sigma = 0.0f;
  std::array<int32_t, 3> Atoms{};
  std::array<std::string, 2> Sym_Codes;  // of atoms 2 and 3
};

struct Torsion_Restraint {
  float Obs = 0.0f;  // target torsion angle, degrees
  float Calc = 0.0f;
  float Sigma = 0.0f;
  std::array<int32_t, 4> Atoms{};
  std::array<std::string, 3> Sym_Codes;  // of atoms 2 to 4
};

// Items has the length the allocator gave it (empty while released); Count
// restraints are stored, never more than Items holds.
template <typename Record>
struct Restraint_List {
  int32_t Count = 0;
  std::vector<Record> Items;
};

inline Restraint_List<Distance_Restraint> Distance_Restraints;
inline Restraint_List<Angle_Restraint> Angle_Restraints;
inline Restraint_List<Torsion_Restraint> Torsion_Restraints;

// The code-names, index 1 to 21 in the user's numbering (Code_Name_Table[i-1]):
// X_ Y_ Z_ B_ Occ_, B11_ ... B23_, Bns_ (all six), Xc_ Yc_ Zc_, Theta_ Phi_
// Chi_, Th_L_ Th_T_ Th_S_.
inline constexpr int32_t N_Code_Names = 21;
inline constexpr std::array<std::string_view, N_Code_Names> Code_Name_Table = {
    "X_",   "Y_",  "Z_",  "B_",  "Occ_",   "B11_", "B22_", "B33_",  "B12_",  "B13_", "B23_",
    "Bns_", "Xc_", "Yc_", "Zc_", "Theta_", "Phi_", "Chi_", "Th_L_", "Th_T_", "Th_S_"};

// Releases the vectors, then, for a capacity above 0, allocates them with
// that many cleared entries. Count is kept.
void Allocate_Refinable_Vectors(int32_t capacity);

// Releases the three restraint lists and allocates each with room for every
// restraint that the DFIX, AFIX and TFIX lines announce; a list with none
// stays released.
void Allocate_Restraints(const vdl::structure_io::File_Lines& lines);

// The same over blocks of lines, with the number of DFIX, AFIX and TFIX
// lines of each block. The blocks examined are as many as n_dfix holds (no
// more than the blocks given); n_afix and n_tfix are written only as far as
// they reach.
void Allocate_Restraints_From_Counts(std::span<const vdl::structure_io::File_Lines> blocks,
                                     std::span<int32_t> n_dfix, std::span<int32_t> n_afix,
                                     std::span<int32_t> n_tfix);

// Registers a new parameter at Count + 1: the name is the code-name and the
// label, each trimmed, cut to 20 characters. Returns its number, or 0 with
// the error state set when the vectors are full.
int32_t Add_Refinable_Parameter(float value, std::string_view code_name, std::string_view label,
                                const std::array<float, 3>& bounds, int32_t condition, int32_t owner);

// Room left in the vectors.
inline int32_t Free_Parameter_Slots() {
  return Refinable_Parameters.Capacity > Refinable_Parameters.Count
             ? Refinable_Parameters.Capacity - Refinable_Parameters.Count
             : 0;
}

// Removes parameter n (1 to Count): the later entries move down by one
// (Shift and Sigma stay in place), the last entry is cleared and Count
// lowered. A number outside 1 to Count changes nothing. Codes of the models
// are the caller's to lower.
void Delete_Refinable_Parameter(int32_t n);

}  // namespace vdl::refinement_codes
