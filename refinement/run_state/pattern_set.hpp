#pragma once
// The data of one pattern as the pattern-editing operations see it: a
// record of everything the run state keeps per pattern in its fixed tables
// (Get_Pattern_Slot, Put_Pattern_Slot), and the columns of the pattern in
// the 30 per-pattern run arrays (editing.hpp).
//
// The record holds the data file name, the point count, the control values
// of the pattern (Pcr_Pat), its parameters and instrument values (Pattern),
// the values of every phase for the pattern (Phase_Pat and the 1800 phase
// slots), its scattering species with the species of every atom, its
// agreement factors and its calculation mode and anode.
//
// Left behind, in the record of the pattern that receives a slot: the
// profile-point file name (Spr_File_Names), Anm and Int (Anm, Anm2,
// Int_Flag), the single-crystal and Laue line with its files and the
// incident-spectrum limits (N_Sets, Inc_Spect, Abs_Model, Det_Eff,
// Delta_Stl, Int_File_Names, Histogram_File, Lambda_min/max/norm), the
// files of additional background profiles (Bck_Prof_Files), the values of
// the resolution file (Irf) and WGHT.
//
// The columns of a pattern, in the order the operations handle them: the
// reflection arrays SPEC_REF, IREFS, extraSXinfo, MLT, ICOD, IHKL, FF,
// FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I, ASFA, BSFA,
// FOBS, SIGM, CORR, REFS (six values per reflection), then the point arrays
// TXV, Y, VAR, YC, BK, KR, IWW. Y and VAR keep at least two columns.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd {

struct Pattern_Slot {
  std::string File_Name;  // Pcr.File_Names[p]
  int32_t NPTS = 0;
  Pcr_Pattern Control;
  Pattern_Params Params;
  std::array<Phase_Pattern, Max_Phases> Phase_Pats;
  // The 1800 slots of every phase: phase j, slot k at (j - 1) + 16 (k - 1).
  std::vector<float> Phase_Value, Phase_Code;
  std::vector<int32_t> Phase_Param_No;
  int32_t N_Species = 0;
  std::array<Scatt_Tables, Max_Scatt_Species> Species;
  // Atom_Species(a, m, p) at (a - 1) + 830 (m - 1).
  std::vector<int32_t> Atom_Species;
  Pattern_Stats Stats;
  float Rexp_Net = 0.0f, Rexp_Net_B = 0.0f;
  int32_t Calc_Mode = 0;
  int32_t Anode = 0;
};

// A copy of the fixed per-pattern data of pattern p (1..80). May throw
// std::bad_alloc; the state is not touched.
Pattern_Slot Get_Pattern_Slot(int32_t p);

// Moves the record into pattern p (1..80), keeping p's items that stay
// behind (above). Does not fail.
void Put_Pattern_Slot(int32_t p, Pattern_Slot&& slot) noexcept;

}  // namespace qd
