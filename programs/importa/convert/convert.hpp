#pragma once
// Importa: crystal structures (CIF, VDF, SHELX, phases of control files)
// turned into the phases of a new one-pattern control file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace importa::convert {

inline constexpr std::int32_t Max_Phases = 16;
inline constexpr std::int32_t Max_Atoms = 830;  // over all phases
inline constexpr std::size_t Max_Name_Length = 256;

// The error of the last phase read, and whether it overflowed the atoms.
inline bool Err_Phase = false;
inline std::string Err_Phase_Mess;  // 180
inline bool Atoms_Overflow = false;

// Reads the structure file into phase j (1-based) of the control-file
// state, its atoms after those of the phases before it; mode "N" keeps the
// labels, "F" takes the digits 1 to 9 out of them. Failures set Err_Phase.
void Read_Phase_From_File(std::int32_t j, std::string_view file_name, char mode);

// The label of mode F: the first of each digit 1 to 9 taken out, in that
// order, then the first six characters.
std::string Label_Without_Digits(std::string_view label);

// The structure-file names of a list file, at most 16 (each line one name,
// cut to 256 characters); false when the list cannot be read. The extra
// lines past the 16th are counted.
bool Read_List_File(const std::string& path, std::vector<std::string>& names, std::int32_t& extra);

// The whole program on its arguments (without the program name): the exit
// status; it ends through the wait for Enter when the arguments are refused.
int Importa_Main(const std::vector<std::string>& args);

}  // namespace importa::convert
