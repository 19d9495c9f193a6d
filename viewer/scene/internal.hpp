#pragma once
// Scratch shared by the scene's files.
namespace viewer::scene::detail {

void Forget_Cell_Lists();
void Forget_Atom_Lists();
void Forget_Bond_Lists();
void Forget_Poly_Lists();
void Forget_Mag_Lists();

}  // namespace viewer::scene::detail
