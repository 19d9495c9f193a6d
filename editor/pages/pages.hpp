#pragma once
// The editor's grid pages. Each fills its dialog from the document when it
// opens, runs its own loop, and changes the document only on an OK whose
// every cell could be read (a failed OK shows its message and leaves the
// page open and the document as it was); Cancel writes nothing. Phases and
// patterns are numbered from 1.
#include <string>
#include <vector>

namespace editor::pages {

// The atoms of a crystal or profile-matching phase (|Jbt| 0 or 2).
void Edit_Atoms_Nuclear(int phase);
// The atoms of a magnetic phase (|Jbt| 1): moments and betas, or the
// basis-function coefficients when the phase's Isy is -2.
void Edit_Atoms_Magnetic_Basis(int phase);
// The atoms of a rigid-block phase (|Jbt| 4): free atoms, the blocks
// (centre and orientation) and the blocks' atoms (internal coordinates).
// OK writes the free atoms first, then each block's atoms labelled by its
// name and their number in it.
void Edit_Atoms_Rigid_Blocks(int phase);
// The atoms of a user magnetic model (|Jbt| 5): positions, and each
// atom's moment, beta, phase and cone angles.
void Edit_Atoms_Jbt5(int phase);
// The atoms of a crystal and magnetic phase (|Jbt| 10) and of a modulated
// phase (|Jbt| 15): positions and kinds, and by kind the moments, betas
// (or form-factor coefficients) and, when modulated, the terms of each
// atom. Changing a kind or a term count gives the dependent rows to their
// atoms anew, each row refilled from its own atom.
void Edit_Atoms_Jbt10(int phase);
void Edit_Atoms_Jbt15(int phase);
// The atoms of a symmetry-mode phase (|Jbt| 6) as on the nuclear page, the
// polarisation vectors of its modes and the mode amplitudes.
void Edit_Atoms_Symmetry_Modes(int phase);
// The profile of a phase in a pattern (scale, cell, widths, shapes,
// asymmetry, preferred orientation); time-of-flight and energy patterns get
// the time-of-flight layout.
void Edit_Profile_Params(int phase, int pattern);
// The zero shift and the x-axis constants of a pattern.
void Edit_Instrumental_Params(int pattern);

// The surface micro-absorption correction of a pattern.
void Edit_Microabsorption(int pattern);
// The propagation vectors of a phase.
void Edit_Propagation_Vectors(int phase);
// The further parameters of a phase (names) in a pattern (values, codes).
void Edit_Rigid_Body_Params(int phase, int pattern);
// Cell, scale factors and extinction of an integrated-intensity phase.
void Edit_Integrated_Intensities(int phase, int pattern);
// The background points, or the coefficients of the background function.
void Edit_Background_Points(int pattern);
void Edit_Background_Polynomial(int pattern);
// The background kind with its sign as the control file gives it.
int Signed_Background(int pattern);

// The micro-structure of a phase in a pattern: the formulation, the strain
// and the size models with their coefficients.
void Edit_Size_Strain(int phase, int pattern);
// The Laue classes of the quartic strain form and of the spherical-harmonic
// size model: the model number, the option of the class list, the class,
// the names of the coefficients in slot order and the grid's columns.
struct Coefficient_Class {
  int model;
  int option;
  const char* laue;
  std::vector<std::string> names;
  int columns;
};
const std::vector<Coefficient_Class>& Strain_Classes();
const std::vector<Coefficient_Class>& Size_Classes();
// The class of the model chosen in the class list of the current dialog
// (the quartic sub-page, the harmonic sub-page), and its grid given a
// value and box column pair a coefficient, headed by the coefficients'
// names; a model without a class changes nothing.
void Set_Shkl_Labels(int model);
void Set_Ylm_Labels(int model);
// A one-row grid of the current dialog given the class's columns (changed
// only when they differ), its value columns headed by the names (a blank
// past them) and only the class's columns enabled.
void Lay_Out_Class(int grid, const Coefficient_Class& c);

// The hkl-dependent shifts of a phase in a pattern: their use, the three
// shift parameters, and the axis, the rules or the general formulation of
// the Laue class, as the page shown on OK says.
void Edit_HKL_Shifts(int phase, int pattern);
// The classes of the general formulation: ModS, the option of the class
// list, the quadratic coefficients and then the quartic ones.
const std::vector<Coefficient_Class>& Shift_Classes();
// The grid of the general formulation headed for a ModS of the table (the
// current dialog its page); another value changes nothing.
void Set_Shift_Labels(int mods);

// The page that opens for a phase's atoms or a pattern's background.
enum class Page_Choice {
  None,
  Nuclear,
  Magnetic,
  Rigid_Blocks,
  User_Magnetic,
  Crystal_Magnetic,
  Modulated,
  Symmetry_Modes,
  Background_Points,
  Background_Polynomial
};
Page_Choice Atoms_Page_Of(int phase);
Page_Choice Background_Page_Of(int pattern);
// Open that page; the Refinement dialog is current afterwards.
void Edit_Atoms(int phase);
void Edit_Background(int pattern);

// The tab page of pattern k (phase k) of the Refinement dialog brought up
// to date from the document: shown, filled, and the buttons that do not
// apply disabled (nothing is enabled again). The Refinement dialog is
// current afterwards. The phase's returns the pattern chosen for it (the
// first it contributes to; 0 none).
void Set_Refinement_Pattern_Fields(int k);
int Set_Refinement_Phase_Fields(int k);

// The constraints between refined parameters: relations of the codes that
// share a parameter number, shown per group (pattern, atom, profile and
// propagation-vector parameters). Each confirmed action writes its code at
// once; the relations are only a view of the codes.
void Edit_Constraints();
// The distance, angle and moment restraints of each phase ("Phase:" goes
// from phase to phase, each keeping its edits); OK stores every phase's.
void Edit_Restraints();

}  // namespace editor::pages
