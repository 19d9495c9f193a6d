#pragma once
// Shared pieces of the control-file writer, not part of its interface.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"

namespace qd {
struct Atom_Params;
}

namespace qd::pcr_writer::detail {

// The file as written so far, the first failed write (later writes are
// skipped once one has failed), the last comment line (the header of the
// values below it) and the values no form of their field could hold.
struct Output {
  int Status = records::Ok;
  std::vector<std::string> Records;
  std::string Header;
  std::vector<std::string> Unwritable;
};
inline Output Out;

// One formatted write to the output. Each real goes out in its edit
// unless that rounds a value as given (pcr_writer.hpp), shows nothing of it
// or cannot hold it: then in another form
// of the same columns (more digits, fewer, or an exponent form) that reads
// back as the value, or the closest that reads back; a value that no form
// of its columns can hold readably is reported in Out.Unwritable
// (Keep_Values).
void Put(std::string_view format, std::span<const records::Item> items);
inline void Put(std::string_view format, std::initializer_list<records::Item> items) {
  Put(format, std::span<const records::Item>(items.begin(), items.size()));
}
// One line of text, written as it is (trailing blanks included).
void Line(std::string_view text);

// The fields of records (written by one formatted write, places from it)
// rewritten where their value would not read back: see Put. The records
// count of the output before them numbers the lines of the messages.
void Keep_Values(std::vector<std::string>& records, std::span<const records::Field_Place> places,
                 std::span<const records::Item> items);

// The layout of this write and the values written in place of stored ones.
struct Layout {
  bool Single = true;     // single-pattern layout
  int32_t Aut_Value = 0;  // Aut as written
  int32_t Nrefpar = 0;    // number of refined parameters as written
};
inline Layout Now;

// Value of the background kind as read (the reader keeps its magnitude).
int32_t Nba_Value(int32_t p);
// Irf of phase j in pattern p as written (2 for |Jbt| = 2 phases in the
// multi-pattern layout).
int32_t Irf_Value(int32_t j, int32_t p);
// Nvk as written: -(Nvk / 2) for a list the set-up completed with the
// opposite vectors.
int32_t Nvk_Value(int32_t j);
// The text padded or cut to its declared length.
std::string Pad(std::string_view text, std::size_t length);

// The blocks in file order.
void Write_Head_And_Patterns();  // head, job flags, file names, output flags, instruments
void Write_Pattern_Blocks();     // cycle, ranges, background, scattering, pattern parameters
void Write_Phase(int32_t j);     // one phase block, from its separator to its soft constraints
void Write_Closing_Blocks();     // limits, calculation controls, linear restraints, plot range

// Per phase and pattern: profile, scale and cell blocks; then the TLS and
// special-reflection blocks.
void Write_Profile_Blocks(int32_t j, int32_t p);
void Write_Pattern_Closing(int32_t j, int32_t p);
// Per phase after its patterns: propagation vectors, chiral fractions and
// soft constraints.
void Write_Phase_Closing(int32_t j);
// Per phase and pattern, between the two above: hkl-dependent shifts,
// size and strain blocks.
void Write_Microstructure_Blocks(int32_t j, int32_t p);

// The atom blocks of rigid-body and molecule phases (|Jbt| = 4) and of
// form-factor phases (|Jbt| = 10, Jbt = -6), and the symmetry-mode blocks
// that follow the atoms of |Jbt| = 6 phases; first is the global number of
// the phase's first atom.
void Write_Atom_Blocks(int32_t j, int32_t first);
void Write_FormFactor_Blocks(int32_t j, int32_t first);
void Write_Mode_Blocks(int32_t j);

// Counters over the whole file of the SASH objects and form-factor models
// written, cleared before the first phase.
inline int32_t Sash_Count = 0;
inline int32_t Ff_Count = 0;
// The records each phase written took (Records_Of_Phases).
inline std::vector<Phase_Records> Phase_Records_Taken;
// A rigid-body phase with angles (DEG > 0) has been written: the angle
// limits of its group parameters go out in degrees too.
inline bool Rigid_Body_Angles = false;
// Whether slot k of atom at of a rigid-body phase is an angle that the
// state keeps in radians and the control file gives in degrees (DEG > 0):
// Theta, Phi and Chi of a group's first atom, and the angles among the
// internal coordinates of its kind.
bool Angle_Held_In_Radians(const Atom_Params& at, int32_t k);
// An angle of the state (radians) in the degrees of the control file.
inline constexpr double Degrees_Per_Radian = 57.29577951308232;
inline float To_Degrees(float radians) {
  return static_cast<float>(static_cast<double>(radians) * Degrees_Per_Radian);
}

// Pieces shared by the atom layouts.
void Write_Sash();
// Slots first..last of an atom with the tag after them, then their codes.
void Put_Slots(const Atom_Params& at, int32_t first, int32_t last, std::string_view values, const char* tag,
               std::string_view codes);
// The form-factor lines of an atom of kind nt 4 or 5 in the nuclear layouts.
void Write_Shaped_Form_Factor(const Atom_Params& at, int32_t nt);
void Add_Range(std::vector<records::Item>& v, const std::array<float, 64>& a, int32_t first, int32_t last);

}  // namespace qd::pcr_writer::detail
