#pragma once
// The records of a pair-distribution job: one PDF_Pattern per observed (or
// calculated) G(r), one PDF_Phase per phase with its structure, and the job
// switches read from the job file. Patterns and phases are numbered from 1
// in messages and files; here they are held 0-based.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace nanopair::job {

inline constexpr int32_t Max_Patterns = 10;
inline constexpr int32_t Max_Phases = 20;
inline constexpr int32_t Max_Qst_Lines = 15;
// The generated-atom suffix: "_", three digits of the orbit position, "_",
// two digits per supercell index.
inline constexpr std::size_t Generated_Suffix_Length = 11;

struct PDF_Pattern {
  std::string Title;       // 180
  std::string Pdf_File;    // 140
  std::string Pdf_Format;  // 140
  int32_t Npts = 0;
  int32_t Radiation = 0;  // 0 X-rays, 1 neutrons
  float Weight = 1.0f;
  std::array<float, 3> Modif{0.95f, 10.0f, 0.0f};
  float Qbroad = 0.0f;
  float Qdamp = 0.0f;
  float Sig_Qbroad = 0.0f;
  float Sig_Qdamp = 0.0f;
  float Qmax = 0.0f;
  float Rmin = 0.0f;
  float Rmax = 0.0f;
  float Step = 0.0f;
  float Ymin = 0.0f;
  float Ymax = 0.0f;
  float Scale = 1.0f;
  float Sig_Scale = 0.0f;
  float Sum_Abs_Y = 0.0f;
  std::vector<float> X;
  std::vector<float> Yobs;
  std::vector<float> Ycalc;
  std::vector<float> Sigma;
  bool Termination = false;
  bool Modif_On = false;
};

struct PDF_Phase {
  std::string Title;           // 140
  std::string Pair_File;       // 140
  std::string Debug_File;      // 140
  std::string Formula;         // 140
  bool Formula_Given = false;  // CHEM_FORM: else the formula is the atoms'
  int32_t Npairs = 0;
  int32_t Debug_Unit = 6;
  int32_t Size_Terms = 0;
  std::array<int32_t, 3> Cell_Multiples{0, 0, 0};
  float Concentration = 1.0f;
  float Sig_Concentration = 0.0f;
  float Mass_Density = -1.0f;
  float Number_Density = 0.0f;
  std::vector<float> Mean_Weight;  // one per pattern
  float Delta1 = 0.0f;
  float Delta2 = 0.0f;
  float Rcut = 0.0f;
  float Sratio = 1.0f;
  float Sig_Delta1 = 0.0f;
  float Sig_Delta2 = 0.0f;
  float Diameter = 0.0f;
  float Sig_Diameter = 0.0f;
  float Sharpf = 1.0f;
  float Sig_Sharpf = 0.0f;
  bool Pair_File_On = false;
  bool Debug_On = false;

  // The structure and what the set-up derives from it.
  vdl::cell::Cell_Type Cell;
  vdl::symmetry::Space_Group Group;
  vdl::atoms::Atom_List Atoms;               // the asymmetric unit
  float Occ_Scale = 1.0f;                    // the factor the occupancies of the file were scaled by
  vdl::atoms::Atom_List Generated_Atoms;     // every atom of the (super)cell
  std::vector<int32_t> Generating_Operator;  // per generated atom, 1 = identity
  std::vector<int32_t> Generated_Parent;     // per generated atom, 0-based asymmetric-unit atom
  bool Sharp_On = false;
  std::string Sharp_Model = "Factor";  // 10
  int32_t Sharp_Pairs = 2;
  std::string Restraint_File;  // 512
  bool Restraints_On = false;
  vdl::structure_io::File_Lines Restraint_Lines;
  bool NoRest_Angl = false;
  bool NoRest_Dist = false;
};

struct Job_State {
  int32_t Pattern_Count = 0;
  int32_t Phase_Count = 0;
  // 1-based line numbers of each block's first line, and the end marker.
  std::vector<int32_t> Pattern_Start;
  std::vector<int32_t> Phase_Start;
  vdl::structure_io::File_Lines Job_Lines;
  std::vector<bool> Pattern_Active;
  int32_t Global_Iterations = 1;
  bool No_Write_Sigma = false;
  bool Just_Calc = false;
  float Overall_Rmin = 0.0f;
  float Overall_Rmax = 0.0f;
  std::vector<std::string> Qst_Lines;  // at most 15 of 80 characters
  bool Sharp_List_On = false;
  bool Write_Generated_Atoms = false;
  std::vector<PDF_Pattern> Patterns;
  std::vector<PDF_Phase> Phases;
  // The first refinement directive of the job (VARY, GVARY, ...), blank when
  // the job asks for none.
  std::string Refinement_Directive;
};

}  // namespace nanopair::job
