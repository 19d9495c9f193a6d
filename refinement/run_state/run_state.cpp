/*
 * Holds the storage behind the run-state accessors and the routine that resets it. The record
 * tables have their full fixed size from program start, since the accessors index them without a
 * check, while the phase slots and atom species lie in mapped zeros. The phase helpers work from
 * the phase records at each call and keep nothing.
 */
#include "qd/run_state/run_state.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/internal.hpp"
#include "qd/run_state/run_messages.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd {

namespace {

constexpr std::size_t Phase_Pattern_Count = static_cast<std::size_t>(Max_Phases) * Max_Patterns;
// 16 x 80 x 1800 = 2,304,000 entries, or 9,216,000 bytes of four-byte values in each table of PhP.
constexpr std::size_t Phase_Param_Count = Phase_Pattern_Count * Phase_Slots;
constexpr std::size_t Scatt_Species_Count = static_cast<std::size_t>(Max_Scatt_Species) * Max_Patterns;
constexpr std::size_t Atom_Species_Count = static_cast<std::size_t>(Max_Atoms) * 2 * Max_Patterns;

// The table back to size entries of the constructed value.
template <typename T>
void Fresh_Table(std::vector<T>& table, std::size_t size) {
  // Resizing alone would leave the existing entries with their old values. At an unchanged size
  // nothing is reallocated, so references to entries stay valid.
  table.resize(size);
  std::fill(table.begin(), table.end(), T{});
}

}  // namespace

void* Map_Zeros(std::size_t bytes) {
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure by MAP_FAILED, which is not null. A length of 0 fails too, so
  // Zeroed_Table::Zeros skips the call for an empty table.
  if (at == MAP_FAILED) throw std::bad_alloc();
  return at;
}

void Unmap_Zeros(void* at, std::size_t bytes) noexcept { ::munmap(at, bytes); }

void Clear_Mapped_Zeros(void* at, std::size_t bytes) noexcept {
  // Private anonymous pages given back read as zeros again.
  if (::madvise(at, bytes, MADV_DONTNEED) != 0) std::memset(at, 0, bytes);
}

Run_Dimensions Dim;
Refinement_Arrays Arr;
Pcr_Control Pcr;
Run_Messages Msg;
Cell_Content_Rec Cell_Content;
std::array<Magnetic_Domain_Set, Max_Dom_Sets> MagDom_Sets;
std::vector<Sash_Object> Sash_Objects;
std::vector<Ff_Object> Ff_Objects;
std::vector<std::vector<Polarisation_Vector>> Vector_Modes;
std::vector<std::vector<Polarisation_Vector>> Magnetic_Modes;
int32_t Irreps_Total = 0;
std::vector<Vec3R> Basr;
std::vector<Vec3R> Basi;
std::array<float, 6> Work_Cell{};
Mat3R Work_Metric{};
std::array<Pattern_Stats, Max_Patterns> Stats{};
std::array<float, Max_Patterns> Rexp_Net{}, Rexp_Net_B{};
float Cycle_Run_Value = 0.0f;

std::vector<Phase_Control> Phases(Max_Phases);
std::vector<Phase_Pattern> Phase_Patterns(Phase_Pattern_Count);
Phase_Params PhP{Zeroed_Table<float>(Phase_Param_Count), Zeroed_Table<float>(Phase_Param_Count),
                 Zeroed_Table<int32_t>(Phase_Param_Count)};
std::vector<Atom_Params> Atoms(Max_Atoms);
std::vector<Pattern_Params> Patterns(Max_Patterns);
std::vector<Scatt_Tables> Scatt_Species(Scatt_Species_Count);
std::vector<Irf_Values> Irf_Tables(Max_Patterns);
std::array<int32_t, Max_Patterns> N_Species{};
std::array<int32_t, Max_Patterns> Pattern_Calc_Mode{};
std::array<int32_t, Max_Phases> Phase_Calc_Mode{};
std::array<int32_t, Max_Patterns> Anode_Index{};
std::array<int32_t, Max_Atoms> Site_Mult{};
std::array<float, Max_Atoms> Occ_Site{};
std::array<float, Max_Atoms> Cov_Radius{};
std::array<float, Max_Phases> Occ_Factor{};
std::array<float, Max_Atoms> Site_Occ{};
Zeroed_Table<int32_t> Atom_Species_Table(Atom_Species_Count);

// With Nat 5 and 3 in the first two phases, phase 3 starts at 1 + 5 + 3 = 9. The sum stops at
// Max_Phases, so j = 17 gives the number just past the last atom.
int32_t First_Atom(int32_t j) {
  int32_t first = 1;
  for (int32_t i = 1; i < j && i <= Max_Phases; ++i) first += Phase(i).Nat;
  return first;
}

std::string Lattice_Letter_Of(const Phase_Control& ph) {
  // Skips blanks and minus signs, so "-p 2" gives 'P'; a blank means that no letter was found.
  const auto first_letter = [](std::string_view text) {
    for (char c : text)
      if (c != ' ' && c != '-') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ' ';
  };
  // Any other letter, such as 'H', counts as no answer and the next source is tried.
  const auto lattice = [](char c) {
    return c != ' ' && std::string_view("PABCIRF").find(c) != std::string_view::npos;
  };
  // The symbol names the lattice whose translations the phase's structure
  // factor sums over, also when the operators are given one by one (they
  // leave the centring translations out, and the group built from them
  // alone is primitive).
  if (const char c = first_letter(vdl::symmetry::Symbol_Lattice_Letter(ph.Spg_Symbol)); lattice(c))
    return std::string(1, c);
  if (const char c = first_letter(ph.Spg.Lattice_Letter); lattice(c)) return std::string(1, c);
  // A two-letter Bravais symbol ("aP", "oC", "cF") starts with its family
  // in lower case; its lattice letter is the second. A group copied from a
  // magnetic group holds the start of its symbol there instead.
  const std::string_view symbol = ph.Spg.Lattice_Symbol;
  const std::size_t at = symbol.find_first_not_of(' ');
  if (at != std::string_view::npos) {
    // "oC" starts in lower case, so the search begins at 'C'; "Cm" is read from its first letter.
    // A lone "p" has no second letter and gives 'P'.
    const bool bravais = at + 1 < symbol.size() && std::islower(static_cast<unsigned char>(symbol[at])) != 0;
    if (const char c = first_letter(symbol.substr(bravais ? at + 1 : at)); lattice(c))
      return std::string(1, c);
  }
  return "P";
}

void Fresh_Run_State() {
  Dim = Run_Dimensions{};
  // Releases the run arrays, each unmapped or deleted as its deleter records; they must be
  // allocated again before they are indexed.
  Arr = Refinement_Arrays{};
  Pcr = Pcr_Control{};
  // This also returns the message unit to 6, which the reset between jobs leaves alone.
  Msg = Run_Messages{};
  detail::Clear_Phase_Models();
  Kvec_Equiv_Minus = {};
  Work_Cell = {};
  Work_Metric = {};
  Stats = {};
  Rexp_Net = {};
  Rexp_Net_B = {};
  Cycle_Run_Value = 0.0f;
  Fresh_Table(Phases, Max_Phases);
  Fresh_Table(Phase_Patterns, Phase_Pattern_Count);
  // Zeros unmaps the table before mapping a new one, so pointers into it do not survive, and a
  // failed mapping leaves it empty.
  PhP.Value.Zeros(Phase_Param_Count);
  PhP.Code.Zeros(Phase_Param_Count);
  PhP.Param_No.Zeros(Phase_Param_Count);
  Fresh_Table(Atoms, Max_Atoms);
  Fresh_Table(Patterns, Max_Patterns);
  Fresh_Table(Scatt_Species, Scatt_Species_Count);
  Fresh_Table(Irf_Tables, Max_Patterns);
  N_Species = {};
  Atom_Species_Table.Zeros(Atom_Species_Count);
  Pattern_Calc_Mode = {};
  Phase_Calc_Mode = {};
  Anode_Index = {};
  Site_Mult = {};
  Occ_Site = {};
  Cov_Radius = {};
  Occ_Factor = {};
  Site_Occ = {};
  Seq_File_Count = 0;
  Temp_File_Request = false;
  Temp_File_Name.clear();
  Add_Background = Run_Array<float>{};
  // A front end's own routines are dropped here and must be installed again afterwards.
  Print_Message = Print_Message_Run;
  Stop_Run = Stop_Process;
  detail::Allocations_Before_Failure = -1;
  vdl::strings::FindFMT_Error = 0;
  vdl::strings::FindFMT_Line = 0;
  vdl::strings::FindFMT_Message = vdl::strings::FindFMT_Message_Record{};
}

}  // namespace qd
