#pragma once
// Rigidize: the molecules of a VDF file, each in the frame of three points
// given after it, as rigid-body blocks of a control file (a .tpcr file).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/molecule.hpp"

namespace rigidize::convert {

inline constexpr std::int32_t Max_Molecules = 10;
inline constexpr int Input_Unit = 31;
inline constexpr int Output_Unit = 32;

// The program's state: the molecules read with their frames, and the cell.
inline std::int32_t N_Molecules = 0;
inline std::array<vdl::molecules::Molecule, Max_Molecules> Molecules;
inline std::array<bool, Max_Molecules> Xyz_Frame_Given{};
inline std::array<vdl::molecules::Vec3R, Max_Molecules> Xyz_Frame_P1{}, Xyz_Frame_P2{}, Xyz_Frame_P3{};
inline vdl::cell::Cell_Type Crystal_Cell;
inline bool Cell_Read = false;
// Molecules whose rigid-body blocks could not all be written.
inline std::int32_t Molecules_Incomplete = 0;

// The conversion's work records (the last molecule's forms stay) and the
// code of the form that failed: 0 none, 1 fractional, 2 spherical, 3
// Cartesian, 4 Z-matrix.
inline vdl::molecules::Molecule Fractional_Molecule, Spherical_Molecule, Cartesian_Molecule, Zmatrix_Molecule;
inline vdl::molecules::Mat3R Euler_Matrix{};
inline std::int32_t Failed_Form = 0;

// The output name: the output's (a blank one is the input's) file name
// without its folder and its last extension, and ".tpcr".
std::string Output_Name(const std::string& input, const std::string& output);

// Every molecule: with a frame, its listings in all four descriptions and
// its rigid-body blocks; without one, its listings only.
void Convert_Molecules();

// The rigid-body blocks of the current work records, leaving out the block
// of the form that failed.
void Write_Rigid_Body_Block(std::int32_t& failed_form);

// The whole program on its arguments (without the program name).
int Rigidize_Main(const std::vector<std::string>& args);

// The keywords of the input file the reader looks for (the molecules' own
// lines are read by the molecule reader): CELL by its first three letters,
// MOLE and XYZ_FRAME whole, in any case.
std::span<const std::string_view> Input_Keywords();

}  // namespace rigidize::convert
