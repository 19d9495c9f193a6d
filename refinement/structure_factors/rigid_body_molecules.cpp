// The Z-matrix molecules of a rigid-body phase placed in the crystal: each
// chain (a group of kind 4) rebuilt from its distances, bond angles and
// torsions, turned by its orientation and put at its centre; the fractional
// positions written back into the atoms.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "qd/rigid_body/molecules.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/rigid_body_internal.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"

namespace qd::structure_factors::detail {

namespace {

namespace rb = qd::rigid_body;
namespace m3 = vdl::math3d;

constexpr double Degrees = 57.29577951308232;

// The product is formed in double and rounded to float once, at the end.
float Deg(float radians) { return static_cast<float>(static_cast<double>(radians) * Degrees); }

// Atom numbers are kept as floats among the atom parameters, so 2.9999 must give 3. A value of 1e6
// or more in size, or a NaN (for which the comparison is false), gives 0 and avoids an
// out-of-range integer conversion.
int32_t Nearest(float v) { return std::fabs(v) < 1.0e6f ? static_cast<int32_t>(std::lround(v)) : 0; }

[[noreturn]] void Fatal(const std::string& screen, std::string_view box) {
  Print_Message(screen);
  Print_Message(box);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

}  // namespace

// Needs First_Pass to have run for the phase: it records the first atom and length of each chain
// and the rotation of its group, which are read here.
void Place_Molecule_Atoms(int32_t phase, bool listing) {
  rb::Rigid_Groups& s = rb::RB;
  const std::size_t ip = static_cast<std::size_t>(phase - 1);
  if (ip >= s.NCHAIN_PH.size() || s.NCHAIN_PH[ip] <= 0) return;
  int32_t first = 0;
  // Molecules are numbered through the run, so the phase starts after the chains of all earlier
  // phases: with 2, 0 and 1 chains before it, its first index is 3.
  for (std::size_t q = 0; q < ip; ++q) first += std::max(s.NCHAIN_PH[q], 0);
  const Phase_Control& ph = Phase(phase);
  const bool listed = listing && rb::Cycle == 1;
  for (int32_t j = 0; j < s.NCHAIN_PH[ip]; ++j) {
    const int32_t mi = first + j;
    if (mi >= rb::Max_Molecules || static_cast<std::size_t>(mi) >= s.CHAIN_FIRST.size())
      Fatal(" => More than " + std::to_string(rb::Max_Molecules) + " Z-matrix molecules in the run",
            " Too many molecules");
    const int32_t a1 = s.CHAIN_FIRST[static_cast<std::size_t>(mi)];
    const int32_t n = s.CHAIN_NAT[static_cast<std::size_t>(mi)];
    rb::Molecule_RB& mol = rb::MOLE_RB[static_cast<std::size_t>(mi)];
    // Storage is made anew only when the number of atoms has changed; repeated set-ups refill the
    // same arrays.
    if (static_cast<int32_t>(mol.Coords.size()) != n) rb::Allocate_Molecule_RB_Atoms(mol, n);
    const rb::Group& g = s.Groups[static_cast<std::size_t>(s.AT_GROUP[static_cast<std::size_t>(a1 - 1)] - 1)];
    mol.Name = "RGB_" + s.AT_TAG[static_cast<std::size_t>(a1 - 1)];
    mol.Is_Connect = true;
    mol.In_Xtal = false;
    mol.Type = "ZISO";
    mol.Centre = {Atom_Value(a1, 12), Atom_Value(a1, 13), Atom_Value(a1, 14)};
    // The order is Phi, Theta, Chi in degrees, while the rotation applied below is the group's own
    // matrix.
    mol.Orient = {Deg(Atom_Value(a1, 8)), Deg(Atom_Value(a1, 7)), Deg(Atom_Value(a1, 15))};
    mol.Euler = g.M_Rot;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t i = a1 + k;
      const std::size_t kk = static_cast<std::size_t>(k);
      mol.Labels[kk] = Atom(i).Atom_Label;
      mol.Types[kk] = Atom(i).Atom_Type;
      mol.Coords[kk] = {Atom_Value(i, 9), Deg(Atom_Value(i, 10)), Deg(Atom_Value(i, 11))};
      mol.Biso[kk] = Atom_Value(i, 4);
      mol.Occ[kk] = Atom_Value(i, 5);
      // In the first atom these positions hold the group code, Theta and Phi, so its three numbers
      // are not references to atoms.
      mol.Conn[kk] = {Nearest(Atom_Value(i, 6)), Nearest(Atom_Value(i, 7)), Nearest(Atom_Value(i, 8))};
    }
    // Checked before the derivatives and the conversion, which build each atom from the ones it
    // refers to. The result counts from 1 within the molecule, hence a1 + bad - 1.
    if (const int32_t bad = rb::Check_Zmatrix_References(mol); bad != 0)
      Fatal(" => The Z-matrix atom " + std::string(vdl::Used(Atom(a1 + bad - 1).Atom_Label)) + " of phase " +
                std::to_string(phase) + " must refer to earlier, different atoms of its molecule (N1 N2 N3)",
            " Wrong connectivity of a Z-matrix molecule");
    if (s.CHAIN_DX.size() < s.CHAIN_FIRST.size()) s.CHAIN_DX.resize(s.CHAIN_FIRST.size());
    // Taken while Coords still holds distances, angles and torsions.
    s.CHAIN_DX[static_cast<std::size_t>(mi)] = rb::Zmatrix_Position_Derivs(mol);
    // The conversions below overwrite Coords in place; working on a copy leaves the Z-matrix in
    // MOLE_RB.
    rb::Molecule_RB copy = mol;
    if (listed) rb::Write_Molecule_Info_RB(copy, Listing_Unit);
    rb::Zmatrix_to_Cartesian_RB(copy);
    if (listed) rb::Write_Molecule_Info_RB(copy, Listing_Unit);
    for (int32_t k = 0; k < n; ++k) {
      const std::size_t ia = static_cast<std::size_t>(a1 + k - 1);
      const rb::V3& v = copy.Coords[static_cast<std::size_t>(k)];
      s.AT_LOCAL[ia] = v;
      // AT_LOCAL is the position before the rotation, AT_CART the one after it.
      s.AT_CART[ia] = m3::Mat_Vec(copy.Euler, v);
      rb::V3& sp = s.AT_SPH[ia];
      m3::Cartesian_To_Spherical_sp(v, sp[0], sp[1], sp[2]);
    }
    rb::Cartesian_to_Fractional_RB(copy, ph.Cell.Orth_Cr_cel);
    // Only positions 1-3 change; the internal coordinates in 9-11 stay as the parameters.
    for (int32_t k = 0; k < n; ++k)
      for (int32_t c = 0; c < 3; ++c)
        Atom_Value(a1 + k, 1 + c) = copy.Coords[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
    if (listed) rb::Write_Molecule_Info_RB(copy, Listing_Unit);
  }
}

}  // namespace qd::structure_factors::detail
