#pragma once
// Shared pieces of the control-file reader, not part of its interface.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::pcr_reader::detail {

// Reads the next data line against mask into targets, in the order of the
// mask. False (FindFMT_Error set) when the line cannot be read or checked.
bool Read_Data(std::string_view mask, std::initializer_list<records::Target> targets,
               std::string* line_out = nullptr);

// The same with the targets given as a span (for long lists).
bool Read_Data_Span(std::string_view mask, std::span<const records::Target> targets,
                    std::string* line_out = nullptr);

// n reals of consecutive slots: values[first..first+n-1] (1-based slots of a
// slot accessor) read from one data line of mask "f" x n.
template <typename Slot>
bool Read_Slots(std::int32_t n, Slot slot) {
  std::vector<records::Target> t;
  t.reserve(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) t.emplace_back(slot(k));
  return Read_Data_Span(std::string(static_cast<std::size_t>(n), 'f'), t);
}

// An integer right-justified in width columns, as I<width> writes it.
std::string I_Field(std::int32_t value, int width);

// True when text holds key (plain case-sensitive search).
inline bool Has(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

// The targets read from the text as every free-format line of numbers is
// read: false for a value that is not a finite number of its target, or a
// decimal comma among the values; a line of fewer values fails too.
bool Read_Free(std::string_view text, std::span<const records::Target> targets);
inline bool Read_Free(std::string_view text, std::initializer_list<records::Target> targets) {
  return Read_Free(text, std::span<const records::Target>(targets.begin(), targets.size()));
}
// The value of the last Read_Free that failed on one since the last line
// was taken, which the message of the line names (Reader_Error).
struct Free_Refusal {
  std::int32_t line = -1;
  std::string what;  // "field 2, 'nan', is not a number"
};
extern Free_Refusal Last_Free_Refusal;

// The number after the three components of an operator ("u,v,w,0.0" of
// an MSYM or MAGDOM line, the keyword before it kept) as written, one value
// alone: false, the refusal in Last_Free_Refusal naming the value and what
// it is, when it is missing, no number or two ("1,5").
bool Read_Op_Number(std::string_view text, std::string_view what, float& number);

// Opens a reflection file named by a FILE_HKL command and gives its second
// line (empty when it has none); false when the file cannot be opened.
bool Read_Reflection_File_Head(const std::string& file, std::string& second);

// The per-section readers, called in file order.
void Read_Instrument_Lines();  // instrument, VARY/FIX, cycle, background, excluded, scattering
void Read_Pattern_Sections();  // refined count, pattern lines, phases, closing lines
void Read_Phase_Section(std::int32_t iph, std::int32_t& nat);
void Read_Space_Group(std::int32_t iph);
void Read_Magnetic_Section(std::int32_t iph);
void Read_Shubnikov_Block(std::int32_t iph);
void Read_Atom_Lines(std::int32_t iph, std::int32_t nat);
// The atom lines of a rigid-body phase from global atom first on.
bool Read_Rigid_Body_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat);
// The lines of a Laue or single-crystal pattern (Uni = 10) in place of its
// instrument line.
bool Read_Laue_Files(std::int32_t ip);
// The symmetry-mode block that follows the atoms of a phase with |Jbt| = 6.
bool Read_Mode_Amplitudes(std::int32_t iph);
// The warnings on the coordinates, B and occupancy of atom a of phase iph.
void Position_Warnings(std::int32_t iph, std::int32_t a);
// The lines a free atom of a rigid-body phase adds by its N_t, as in the
// crystal format.
bool Read_Free_Atom_Extra_Lines(std::int32_t iph, std::int32_t a);
// False, with the reader's error, for an atom a of phase iph whose Typ is a
// form-factor word without a model (OCTU).
bool Model_Word_Ok(std::int32_t iph, std::int32_t a);
void Read_Profile_Params(std::int32_t iph);
// The shift, size and strain lines and the further parameters of phase j in
// the block of pattern p; false when a line fails.
bool Read_Microstructure_Lines(std::int32_t j, std::int32_t p);
void Read_Special_Reflections(std::int32_t iph, std::int32_t ip);
void Read_Phase_Restraints(std::int32_t iph);
void Read_Closing_Lines();

// Whether a word reads as a number (so it is no atom label or type).
bool Is_Number(const std::string& word);

// The name of phase iph as its title line gives it.
std::string Phase_Title(std::int32_t iph);

// Whether the operator of rotation number and translation t repeats one of
// those kept (rotation numbers and translations, in order) up to a centring
// vector of the current lattice of lattice vectors.
bool Centring_Repeat(const std::vector<std::int32_t>& rotations, const std::vector<Vec3R>& translations,
                     std::int32_t number, const Vec3R& t, std::int32_t lattice);

// State of one reading shared by the section readers.
struct Reading {
  bool Single_File = true;  // no NPATT header
  std::int32_t Plot_Request = 0;
  bool Has_Plot_Request = false;
  std::int32_t Atom_Lines = -1;  // atoms of the crystal format read for the phase; -1 when not counted
  // The lines read now carry values after those their mask reads (the
  // atom lines of a rigid body, laid out as their group's first atom's).
  bool Values_Passed_Over = false;
};
inline Reading Now;

}  // namespace qd::pcr_reader::detail
