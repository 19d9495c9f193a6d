#pragma once
// Scratch state shared inside the symmetry module; not part of its interface.
#include <array>
#include <cstdint>
#include <string>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::symmetry::detail {

// Work data of the builder, overwritten by every build. The modes that
// obtain reduced operators from symbols or generators fill the operator
// list (operator 1 the identity), the lattice symbol and the inversion
// centre, and leave the lattice in the current lattice; Complete_SpaceGroup
// reads the operators from here.
struct Builder_Work {
  std::array<Sym_Op, Max_Work_Operators> Operators{};
  std::string Symbol;          // 20 characters, upper case
  std::string Argument;        // the Symbol argument as the caller gave it
  std::string Mode;            // 3 characters
  std::string Lattice_Symbol;  // 2 characters
  Vec3R Inversion_Centre{};
  std::string IT_Generators;  // 130 characters
};
inline Builder_Work Work;

// Keeps the error state and the current lattice as they are when it is made
// and puts them back when it goes out of scope: a search that builds trial
// groups through the module's own routines leaves no trace of them.
struct Scoped_Lattice_And_Error {
  bool err = Err_Symmetry;
  std::string mess = Err_Symmetry_Mess;
  int32_t lattice_number = Current_Lattice_Number;
  std::string lattice_letter = Current_Lattice_Letter;
  int32_t num_centring = Current_Num_Centring;
  std::array<Vec3R, Max_Centring_Vectors> vectors = Current_Centring_Vectors;

  Scoped_Lattice_And_Error() = default;
  Scoped_Lattice_And_Error(const Scoped_Lattice_And_Error&) = delete;
  Scoped_Lattice_And_Error& operator=(const Scoped_Lattice_And_Error&) = delete;
  ~Scoped_Lattice_And_Error() {
    Err_Symmetry = err;
    Err_Symmetry_Mess = mess;
    Current_Lattice_Number = lattice_number;
    Current_Lattice_Letter = lattice_letter;
    Current_Num_Centring = num_centring;
    Current_Centring_Vectors = vectors;
  }
};

}  // namespace vdl::symmetry::detail
