#pragma once
// Valenz: distances, angles, bond-distance distributions, polyhedron
// distortions, bond-valence sums and bond-valence maps of one structure read
// from a VDF file (whose job keywords set the work) or a CIF.
//
// Listing unit 1 is <code>.bvs; the converted CIF goes to VDF_file.vdf on
// unit 2, the restraints to unit 3. Every output is named from the code: the
// input's file name without its folder and its .vdf or .cif extension, in
// the working folder.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/bond_valence/species.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace valenz::run {

inline constexpr int Listing_Unit = 1;
inline constexpr int Vdf_Unit = 2;
inline constexpr int Restraints_Unit = 3;
inline constexpr std::size_t Max_User_Lines = 15;    // of BVPAR, BVELPAR and QST_CMD each
inline constexpr std::size_t User_Line_Length = 80;  // a bond rule as the scene writes it

struct Job_Settings {
  std::string title = " ";
  float dmax = 3.2f, dangl = 0.0f;
  float rdmax = 2.5f, ramin = 45.0f;
  float tol = 30.0f;
  bool distan = false, restr = false, vdist = false, softbvs = false;
  std::string restr_file;  // empty: not given
  std::vector<std::string> bvpar, bvelpar, viewer_commands;
  std::vector<std::string> dropped;  // the lines past a table's fifteen, reported
  // The message of a keyword line whose values are not numbers (or hold
  // more numbers than the keyword takes): the run stops with it.
  std::vector<std::string> refused;
  bool bvs_map = false, bvel_map = false;
  bool outmap = false, gfou = false;
  int32_t na = 0, nb = 0, nc = 0;
  std::string test_species = "    ";  // 4 characters, upper case
  std::string test_symbol;            // upper case
  float test_charge = 0.0f;           // 0 when the species text has no sign
  float drmax = 0.0f, delta = 0.0f;
};

// The input name without a trailing .vdf or .cif (an argument holding
// neither is taken whole), and the code of the outputs: that name without
// its folder.
std::string Input_Stem(std::string_view argument);
std::string Output_Code(std::string_view stem);

// The job keywords of the lines of a VDF file, in file order.
void Read_Job_Keywords(const vdl::structure_io::File_Lines& lines, Job_Settings& job,
                       std::string_view file = "");

// The refusal of a line of a VDF job that gives again what a line before
// it set (the cell, the group, a keyword's values): " => <file>, line <n>:
// <key> stands twice (line <m> gives it already); it may stand once", ""
// when none does.
std::string Repeated_Job_Line(const vdl::structure_io::File_Lines& lines, std::string_view file);

// The first word of a job line that is one letter away from a keyword
// (missing, extra, changed or two swapped), with the keyword it resembles;
// "" when there is none. line_number is then the line's (1-based).
std::string Misspelt_Keyword(const vdl::structure_io::File_Lines& lines, std::size_t& line_number);

// The job keywords Read_Job_Keywords takes, each recognised by the start
// of a line (TITL for TITLE; MAP followed by a blank).
std::span<const std::string_view> Job_Keywords();

// Per ordered pair of chemical species bonded in the coordination table,
// the number of bonds of each length (a group takes every distance within
// 0.001 A of its first), on the unit.
void Calc_Bond_Distributions(const vdl::atoms::Atom_List& atoms, float dmax, int unit);

// The coordination polyhedron of every atom of the species list (vertices:
// neighbours of the other charge sign within the sum of the radii times
// 1 + tol/100) and its distortion figures, on the unit.
void Calc_Polyhedra_Distortion(const vdl::bond_valence::Atom_Species_List& list,
                               const vdl::symmetry::Space_Group& group, const vdl::cell::Cell_Type& cell,
                               int unit = 6);

// The lines of <code>_str.vesta: the structure of <code>_gen.cif, the map
// grid, the box, bonds and polyhedra of the QST_CMD lines. More CONN or POLY
// commands than atoms are reported in warnings and the extra ones left out.
std::vector<std::string> Vesta_Scene_Lines(const Job_Settings& job, std::string_view code, int32_t n_atoms,
                                           std::vector<std::string>& warnings);

// The whole run; the exit status (1 after an error stop).
int Valenz_Main(const std::vector<std::string>& args);

}  // namespace valenz::run
