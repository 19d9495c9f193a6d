#pragma once
// The kinds of phase model, the values of a phase's Jbt as the control file
// gives them. The Jbt_ names are the signed values, to compare with Jbt
// itself; the Abs_Jbt_ names are the magnitudes, to compare with
// std::abs(Jbt) where the sign only chooses a variant of the same model.
// Values outside the table select no structure-factor kernel.
#include <cstdint>

namespace qd {

enum Phase_Kind : int32_t {
  // Jbt.
  Jbt_Crystal = 0,                       // crystal structure from the atoms
  Jbt_Magnetic = 1,                      // magnetic structure: moments by components or basis functions
  Jbt_Magnetic_Spherical = -1,           // magnetic structure, spherical moment components
  Jbt_Fixed_Scale = 2,                   // profile matching, fixed scale; integrated intensities when Irf = 2
  Jbt_Fixed_Scale_F2 = -2,               // the same with F(H)^2 as input when Irf = 2
  Jbt_Variable_Scale = 3,                // profile matching, variable scale; integrated intensities
  Jbt_Variable_Scale_F2 = -3,            // the same with F(H)^2 as input
  Jbt_Rigid_Body = 4,                    // rigid bodies and molecules
  Jbt_Rigid_Body_Negative = -4,          // read and listed as 4, but computes no structure factor
  Jbt_User_Magnetic = 5,                 // magnetic model provided by the user (conical structure)
  Jbt_User_Magnetic_Negative = -5,       // a user model as 5
  Jbt_Structural_Modes = 6,              // structure by amplitudes of symmetry modes
  Jbt_Magnetic_Modes = -6,               // structural and magnetic symmetry modes (a Shubnikov phase)
  Jbt_Crystal_Magnetic = 10,             // crystal and magnetic structure, or magnetic form factor
  Jbt_Crystal_Magnetic_Spherical = -10,  // the same with spherical moment components
  Jbt_Modulated = 15,                    // modulated structure
  Jbt_Modulated_Spherical = -15,         // the same with spherical moment components
  // std::abs(Jbt).
  Abs_Jbt_Magnetic = 1,           // magnetic structure, either form of the moments
  Abs_Jbt_Fixed_Scale = 2,        // profile matching with fixed scale
  Abs_Jbt_Variable_Scale = 3,     // profile matching with variable scale
  Abs_Jbt_Rigid_Body = 4,         // rigid bodies and molecules
  Abs_Jbt_User_Magnetic = 5,      // magnetic model provided by the user
  Abs_Jbt_Modes = 6,              // symmetry modes, structural or structural and magnetic
  Abs_Jbt_Crystal_Magnetic = 10,  // crystal and magnetic structure
  Abs_Jbt_Modulated = 15,         // modulated structure
};

}  // namespace qd
