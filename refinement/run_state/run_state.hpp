#pragma once
// The refinement state: the job description of one control file and the
// run's parameter, reflection and profile arrays, kept process-wide and
// shared by the reader, the writer, the set-up, the codes and the cycles.
//
// Objects (namespace qd), each a process-wide global of this module:
//   Dim                 run dimensions read from quandrel.dim, NPATT, NPTS
//   Arr                 run arrays sized from Dim, Allocated_Bytes, NPAR_Varied
//   Pcr                 job-level switches; Pcr_Pat(p) the per-pattern ones
//   Msg                 the message unit, the open-error flag and message of the job files
//   Phases              Phase(j): per-phase control values
//   Phase_Patterns      Phase_Pat(j, p): per-phase-and-pattern control values
//   PhP                 the phase parameter tables (value, code, number)
//   Atoms               Atom(a): one atom, a counted over all phases
//   Patterns            Pattern(p): the pattern parameter vector and instrument values
//   Scatt_Species       Scatt(p, s): additional scattering species of a pattern
//   N_Species           species in use per pattern
//   Atom_Species_Table  Atom_Species(a, m, p): the species of every atom for every pattern
//   Irf_Tables          Irf(p): values kept from the instrumental resolution file
//   MagDom_Sets         MagDom(s): magnetic-domain sets
//   Cell_Content        the last CONTENT command read
//   Sash_Objects        shaped (SASH) form-factor species, in file order
//   Ff_Objects          local frames of the form-factor models, in file order
//   Vector_Modes        the vectors of the displacement symmetry modes, per phase
//   Magnetic_Modes      the vectors of the magnetic symmetry modes, per phase
//   Irreps_Total        representations of the basis-function phases, over all phases
//   Basr                real parts of the basis functions of those representations
//   Basi                their imaginary parts
//   Kvec_Equiv_Minus    per phase and propagation vector, 1 when k is equivalent to -k
//   Work_Cell           the working cell of the cell-code constraints
//   Work_Metric         its metric coefficients
//   Stats               agreement factors per pattern
//   Rexp_Net            the expected net R-factor per pattern
//   Rexp_Net_B          the same over the points with Bragg contributions
//   Cycle_Run_Value     the condition figure of the last cycle, listed with the agreement sums
//   Pattern_Calc_Mode   calculation mode of every pattern for the cycles
//   Phase_Calc_Mode     per-phase calculation modes of the pattern last examined
//   Anode_Index         anomalous-dispersion column of every pattern
//   Site_Mult           multiplicity of the site of every atom
//   Occ_Site            occupation of its site of every atom
//   Cov_Radius          covalent radius of the species of every atom
//   Occ_Factor          occupancy factor of the first site of every phase
//   Site_Occ            normalised occupancy of every atom (set by the set-up, read by none yet)
//   Seq_File_Count      files of a sequential series processed before the run in hand
//   Temp_File_Request   the temperature file of a sequential run was asked for
//   Temp_File_Name      and its name
//   Add_Background      additional background profiles (point x profile x pattern)
//   Print_Message       the message routine (run_messages.hpp)
//   Stop_Run            the stop routine (run_messages.hpp)
//   detail::Allocations_Before_Failure  for tests: allocations that succeed
//                       before the rest fail, -1 none (arrays_internal.hpp)
// Fresh_Run_State (below) puts every one of them back to its value at
// program start.
//
// Indexing. Every accessor function takes the numbers a user sees, counted
// from 1: phase j = 1..16, pattern p = 1..80, atom a = 1..830 (atom i of
// phase j is Nat(1) + ... + Nat(j-1) + i), domain set s = 1..3, species
// s = 1..16, and parameter slots k from 1 as the control file numbers them
// (Atom_Value(a, k), k = 1..64; Phase_Value(j, k, p), k = 1..1800;
// Pattern_Value(k, p), k = 1..300; their names are in param_slots.hpp).
// The std::array fields inside a record are 0-based: slot k of a record
// array is element [k - 1] (so Atom(a).Value[k - 1] is Atom_Value(a, k)).
// Exceptions are marked at the field: Pcr.File_Names is indexed 0..80 as
// written (0 the job code), the propagation-vector flags 0..384. The run
// arrays (Arr) are Run_Array objects indexed with the lower bounds of their
// declared ranges through operator(), first index fastest.
//
// Where the phase parameter tables also hold per-phase or per-pattern
// values (model numbers, cell constants, preferred-orientation axes, scale
// counts), these live in Phase(j) and Phase_Pat(j, p); PhP holds only the
// 1800 slots. Names that the control-file writer uses for the same fields:
// K_Augmented is Nvk_Sign, MagDom_Index Dom_Set, Phase_Contrib Contrib,
// Space_Group_Symbol Spg_Symbol, Cell_Comment Cell_Info, Special_Slot_Base
// Last_Further_Slot, TLS_Name(i) and Amp_Name(i) Further_Labels[97 + i - 1],
// Kvec_Value/Code/Param_No Prop_Vectors/Prop_Vector_Codes/
// Prop_Vector_Param_No, Mag_Mat_Index Mag_Rot_Num, Dep_Mat_Index Dep_Rot_Num,
// Basis_Imag_Flags Ri_Indicator, Fixed_Symmetry Ops_Fixed, Bvs_Flag
// Bvs_Word, Shift_Rule Shift_Conditions, Pref_Axes PO_Directions,
// Refl_File_Name HKL_File, NBCKGD_Sign Nba_Sign, Dom_Count N_Dom, Pop_Value/
// Pop_Code/Pop_Param_No Dom_Pop/Dom_Pop_Code/Dom_Pop_Param, Mode_Flag
// Amplitude_Flags, N_Vectors N_vector_modes.
//
// Texts are std::string without trailing blanks; the declared length is
// given beside each field. Reals are float, integers int32_t. A record
// constructed with its member defaults holds the values that the reset
// before each control file gives it (defaults.hpp).
#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/phase_kinds.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd {

template <std::size_t N>
constexpr std::array<float, N> Filled(float value) {
  std::array<float, N> a{};
  for (float& x : a) x = value;
  return a;
}

using Vec3R = vdl::math3d::Vec3<float>;
using Mat3R = vdl::math3d::Mat3<float>;
using Mat3I = vdl::math3d::Mat3<int32_t>;

// ---------------------------------------------------------------- bounds
inline constexpr int32_t Max_Patterns = 80;
inline constexpr int32_t Max_Phases = 16;
inline constexpr int32_t Max_Atoms = 830;       // all phases together
inline constexpr int32_t Atom_Slots = 64;       // parameters per atom
inline constexpr int32_t Phase_Slots = 1800;    // per phase and pattern
inline constexpr int32_t Pattern_Slots = 300;   // per pattern
inline constexpr int32_t Max_Kvectors = 384;    // propagation vectors per phase
inline constexpr int32_t Max_Dom_Sets = 3;      // magnetic-domain sets
inline constexpr int32_t Max_Domains = 24;      // domains per set
inline constexpr int32_t Max_Solutions = 10;    // stored Monte Carlo solutions
inline constexpr int32_t Max_Commands = 20;     // command lines per phase
inline constexpr int32_t Max_Sym_Lines = 7680;  // symmetry lines per phase
inline constexpr int32_t Max_Operators = 384;   // stored operators per phase
inline constexpr int32_t Max_Mag_Matrices = 8;  // magnetic or displacement matrices per operator
inline constexpr int32_t Max_Time_Rev = 25;
inline constexpr int32_t Max_Basis = 12;        // basis functions per representation
inline constexpr int32_t Max_Irreps_Total = 9;  // representations over all phases
inline constexpr int32_t Max_Restraints = 500;  // soft restraints of each kind per phase
inline constexpr int32_t Max_Ions = 16;         // cation and anion names
inline constexpr int32_t Max_Shift_Conditions = 10;
inline constexpr int32_t Max_Size_Conditions = 10;
inline constexpr int32_t Max_PO_Axes = 5;
inline constexpr int32_t Max_Bck_Points = 278;
inline constexpr int32_t Max_Excluded = 30;
inline constexpr int32_t Max_Bck_Profiles = 10;
inline constexpr int32_t Max_Scatt_Species = 16;
inline constexpr int32_t Max_Scatt_Points = 60;
inline constexpr int32_t Max_Restraint_Terms = 10;  // terms of a linear restraint
inline constexpr int32_t Max_RI_Switch = 12;
inline constexpr int32_t Max_Content = 16;     // CONTENT pairs
inline constexpr int32_t Max_Ff_Entries = 50;  // form-factor and orbital-model tables
inline constexpr int32_t Corr_Table_Size = 150;
inline constexpr int32_t Min_Special_Refl = 200;  // room of the special-reflection table

// Declared lengths of the texts.
inline constexpr std::size_t Title_Length = 150;
inline constexpr std::size_t File_Name_Length = 512;
inline constexpr std::size_t Phase_Name_Length = 164;
inline constexpr std::size_t Command_Length = 132;
inline constexpr std::size_t Sym_Line_Length = 256;  // the width a symmetry line is written back in
inline constexpr std::size_t Label_Length = 6;
inline constexpr std::size_t Atom_Type_Length = 4;
inline constexpr std::size_t Info_Length = 80;
inline constexpr std::size_t Further_Label_Length = 14;
inline constexpr std::size_t Spg_Symbol_Length = 20;
inline constexpr std::size_t Param_Name_Length = 20;
inline constexpr std::size_t Extra_SX_Length = 60;
inline constexpr std::size_t Message_Length = 512;

// Standard dimensions and the start value of the memory count.
inline constexpr int32_t Std_MaxPOINT = 70000;
inline constexpr int32_t Std_MaxREFLX = 20000;
inline constexpr int32_t Std_MaxPARAM = 500;
inline constexpr int32_t Std_MaxOVERL = 2024;
inline constexpr int64_t Fixed_Tables_Bytes = 97726916;

// ------------------------------------------------------- run dimensions
struct Run_Dimensions {
  int32_t MaxPOINT = Std_MaxPOINT;           // profile points (and intensities) per pattern
  int32_t MaxREFLX = Std_MaxREFLX;           // reflections per pattern
  int32_t MaxPARAM = Std_MaxPARAM;           // refinable parameters
  int32_t MaxOVERL = Std_MaxOVERL;           // reflections contributing to one point
  int32_t NPATT = 1;                         // patterns of the run (1..80), set by the reader
  std::array<int32_t, Max_Patterns> NPTS{};  // points of each pattern, set by the data input
};

// ------------------------------------------------------------ run arrays
// Zeroed memory of the given bytes mapped fresh from the system (its pages
// cost nothing until written), and its release; Map_Zeros throws
// std::bad_alloc when the system refuses. Clear_Mapped_Zeros turns such
// memory back to zeros by giving its pages back, without writing them.
void* Map_Zeros(std::size_t bytes);
void Unmap_Zeros(void* at, std::size_t bytes) noexcept;
void Clear_Mapped_Zeros(void* at, std::size_t bytes) noexcept;

// A run array of numbers (or of short texts) this large holds mapped
// zeros: the arrays sized by the dimension file are far larger than most
// runs use, and only the pages a run writes are then ever touched, at
// allocation and at every clearing alike.
inline constexpr std::size_t Mapped_Run_Array_Bytes = std::size_t{1} << 16;

// A text of at most Short_Text_Width characters held in place, its
// characters past the text zeros: all zeros is the empty text, so that a
// large run array of them holds mapped zeros too. A longer text is cut.
inline constexpr std::size_t Short_Text_Width = 60;
struct Short_Text {
  std::array<char, Short_Text_Width> Chars{};
  uint8_t Length = 0;

  Short_Text& operator=(std::string_view text) {
    Length = static_cast<uint8_t>(std::min(text.size(), Short_Text_Width));
    std::fill(std::copy_n(text.data(), Length, Chars.begin()), Chars.end(), '\0');
    return *this;
  }
  std::string_view View() const { return {Chars.data(), Length}; }
  operator std::string_view() const { return View(); }
  std::string Text() const { return std::string(View()); }
  bool empty() const { return Length == 0; }
  void clear() { *this = Short_Text{}; }
  bool operator==(const Short_Text&) const = default;
  bool operator==(std::string_view text) const { return View() == text; }
};

// The run arrays whose elements may be mapped zeros.
template <typename T>
inline constexpr bool Zero_Bytes_Element = std::is_arithmetic_v<T> || std::is_same_v<T, Short_Text>;

// The release of a run array's elements: mapped zeros of mapped_bytes, or
// else an array of new[].
template <typename T>
struct Run_Array_Free {
  std::size_t mapped_bytes = 0;
  void operator()(T* p) const noexcept {
    if (mapped_bytes > 0)
      Unmap_Zeros(p, mapped_bytes);
    else
      delete[] p;
  }
};

// One array of the run, unallocated or allocated with fixed index ranges.
// Indices run from Lower[d] to Lower[d] + Extent[d] - 1, the first fastest.
template <typename T>
struct Run_Array {
  std::unique_ptr<T[], Run_Array_Free<T>> Data;
  std::size_t Size = 0;
  int32_t Rank = 0;
  std::array<int32_t, 3> Lower{1, 1, 1};
  std::array<int32_t, 3> Extent{0, 0, 0};

  bool Allocated() const { return static_cast<bool>(Data); }
  T& operator()(int32_t i) { return Data[Offset(i, Lower[1], Lower[2])]; }
  T& operator()(int32_t i, int32_t j) { return Data[Offset(i, j, Lower[2])]; }
  T& operator()(int32_t i, int32_t j, int32_t k) { return Data[Offset(i, j, k)]; }
  const T& operator()(int32_t i) const { return Data[Offset(i, Lower[1], Lower[2])]; }
  const T& operator()(int32_t i, int32_t j) const { return Data[Offset(i, j, Lower[2])]; }
  const T& operator()(int32_t i, int32_t j, int32_t k) const { return Data[Offset(i, j, k)]; }
  T* begin() { return Data.get(); }
  T* end() { return Data.get() + Size; }

  std::size_t Offset(int32_t i, int32_t j, int32_t k) const {
    return static_cast<std::size_t>(i - Lower[0]) +
           static_cast<std::size_t>(Extent[0]) *
               (static_cast<std::size_t>(j - Lower[1]) +
                static_cast<std::size_t>(Extent[1]) * static_cast<std::size_t>(k - Lower[2]));
  }
};

// Gives the array count zeroed elements (one when count is 0) in place of
// what it held; false, leaving the array as it was, when the memory is not
// there. The caller sets its size and ranges.
template <typename T>
bool Take_Zeroed_Elements(Run_Array<T>& a, std::size_t count) noexcept {
  if (count == 0) count = 1;
  if constexpr (Zero_Bytes_Element<T>) {
    if (count <= SIZE_MAX / sizeof(T) && count * sizeof(T) >= Mapped_Run_Array_Bytes) {
      const std::size_t bytes = count * sizeof(T);
      try {
        a.Data = std::unique_ptr<T[], Run_Array_Free<T>>(static_cast<T*>(Map_Zeros(bytes)),
                                                         Run_Array_Free<T>{bytes});
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }
  }
  T* p = new (std::nothrow) T[count]();
  if (p == nullptr) return false;
  a.Data = std::unique_ptr<T[], Run_Array_Free<T>>(p);
  return true;
}

// Every element of an allocated array back to its zero value; mapped
// elements by giving their pages back.
template <typename T>
void Zero_Elements(Run_Array<T>& a) noexcept {
  if (!a.Data) return;
  if (const std::size_t mapped = a.Data.get_deleter().mapped_bytes; mapped > 0)
    Clear_Mapped_Zeros(a.Data.get(), mapped);
  else
    std::fill(a.begin(), a.end(), T{});
}

// The weighting record of a pattern (its WGHT line).
struct Wght_Record {
  bool Wght_Refine = false;
  std::array<float, 6> Wght_Coeff{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
};

// The arrays sized from the dimension file. Ranges as declared at
// allocation; N is NPATT.
struct Refinement_Arrays {
  Run_Array<std::string> NAMPAR;  // 1..MaxPARAM, 20 characters
  Run_Array<int32_t> ILI;         // 1..MaxPARAM
  Run_Array<int32_t> NUMPAR;
  Run_Array<int32_t> JPOUT;
  Run_Array<int32_t> IANA;
  Run_Array<float> SHF;
  Run_Array<float> VLIM1;
  Run_Array<float> VLIM2;
  Run_Array<bool> VL_Ch;
  Run_Array<float> DERIV;
  Run_Array<double> VX;  // the normal vector, then the shifts (double, as RJAC)
  Run_Array<float> DVX;
  Run_Array<float> VALX;   // 0..MaxPARAM
  Run_Array<float> SVALX;  // 0..MaxPARAM
  Run_Array<double> RJAC;  // MaxPARAM x MaxPARAM: the normal matrix, then the covariance
  Run_Array<float> TANN;   // 1..MaxOVERL
  Run_Array<float> TANN2;
  Run_Array<float> HSS;
  Run_Array<float> DERSTO;   // MaxOVERL x MaxPARAM
  Run_Array<float> SOLUC;    // MaxPARAM x 10
  Run_Array<bool> SPEC_REF;  // MaxREFLX x N
  Run_Array<int32_t> IREFS;
  Run_Array<Short_Text> extraSXinfo;  // MaxREFLX x N, 60 characters
  Run_Array<Wght_Record> WGHT;        // 1..80
  Run_Array<int32_t> MLT;
  Run_Array<int32_t> ICOD;
  Run_Array<int32_t> IHKL;
  // MaxREFLX x 80: a Laue row's phase code less 1, so that its clearing to
  // phase 1 writes nothing.
  Run_Array<int8_t> Code_ph;
  Run_Array<float> FF;
  Run_Array<float> FHASEN;  // phase number of the entry
  Run_Array<float> HALFL;
  Run_Array<float> HALFG;
  Run_Array<float> GAM;
  Run_Array<float> GGI;
  Run_Array<float> CCI;
  Run_Array<float> ALFI;
  Run_Array<float> BETI;
  Run_Array<float> SL_I;
  Run_Array<float> DL_I;
  Run_Array<float> ASFA;
  Run_Array<float> BSFA;
  Run_Array<float> FOBS;
  Run_Array<float> SIGM;
  Run_Array<float> CORR;
  Run_Array<float> REFS;               // MaxREFLX x 6 x N
  Run_Array<std::complex<float>> Mhv;  // 3 x MaxREFLX
  Run_Array<float> TXV;                // MaxPOINT x N
  Run_Array<float> Y;
  Run_Array<float> VAR;  // MaxPOINT x max(N, 2)
  Run_Array<float> YC;
  Run_Array<float> BK;
  Run_Array<int32_t> KR;
  Run_Array<int32_t> IWW;

  // Approximate array memory in bytes: the fixed tables at start, then the
  // counted bytes of every allocation (counted in 64 bits: it grows with
  // every control file of the process).
  int64_t Allocated_Bytes = Fixed_Tables_Bytes;
  int32_t NPAR_Varied = 0;  // refined parameters (entries of DERIV in use)
};

// --------------------------------------------------------- control state
// Per-pattern switches of the job (the pattern lines of the global section).
struct Pcr_Pattern {
  int32_t JOBTYP = 2;                    // Job
  int32_t NPROF = 7;                     // Npr
  int32_t NBCKGD = 0;                    // Nba, its magnitude (sign in Nba_Sign)
  int32_t NEXCRG = 0;                    // Nex
  int32_t NSCAT = 0;                     // Nsc
  int32_t NORI = 0;                      // Nor
  int32_t IWGT = 0;                      // Iwg
  int32_t ILOR = 0;                      // Ilo
  int32_t IRESO = 0;                     // Res
  int32_t ISTEP = 0;                     // Ste
  int32_t IXUNIT = 0;                    // Uni: 0 2theta, 1 TOF, 2 energy, 10 Laue or single crystal
  int32_t ICORR = 0;                     // Cor
  int32_t Anm = 0;                       // Anm
  int32_t Anm2 = 0;                      // the second per-pattern array cleared with Anm
  int32_t IOT = 0;                       // Ipr
  int32_t IPL = 0;                       // Ppl
  int32_t IPC = 1;                       // Ioc
  int32_t LST1 = 0, LST2 = 0, LST3 = 0;  // Ls1 Ls2 Ls3
  int32_t PL_PRF = 1;                    // Prf
  int32_t INSTR = 0;                     // Ins
  int32_t JLKH = 0;                      // Hkl
  int32_t JFOU = 0;                      // Fou
  int32_t IANALY = 0;                    // Ana
  bool Int_Flag = false;                 // Int: the pattern holds integrated intensities
  bool Vary_Given = false;
  bool Fix_Given = false;
  int32_t Pattern_Flag = 1;     // 1 refined, 0 excluded
  float Pattern_Weight = 1.0f;  // W_PAT
  int32_t Nba_Sign = 0;         // sign of the background kind as read (NBCKGD_Sign)
  int32_t Lambda2_Widths = 0;   // 1: a second U, V, W for lambda(2)
  bool Int_Pattern = false;
  bool Perp_Displacement = false;
  bool Xray_Pattern = false;
  bool Bkg_File_Flag = false;  // the background is read from the pattern's .bac file
  bool IRF_Given = false;
  std::string Data_Ext;        // 6, from the dot on
  std::string Irf_File_Names;  // 512
  std::string Spr_File_Names;  // 512
  std::string Vary_Line;       // the VARY line as written, whole
  std::string Fix_Line;        // the FIX line as written, whole
  // Intensity-correction tables.
  int32_t NCorr = 0;
  int32_t Corr_State = 1;
  int32_t Corr_Kind = 1;
  std::array<float, Corr_Table_Size> Corr_A = Filled<Corr_Table_Size>(1.0f);
  std::array<float, Corr_Table_Size> Corr_B = Filled<Corr_Table_Size>(1.0f);
};

// A job whose pattern is measured and fitted: X-rays and neutrons (|Job| 0
// or 1) and electrons (4). Jobs 2, 3 and -4 calculate their pattern only.
inline bool Fitted_Job(int32_t job) { return job == 0 || job == 1 || job == -1 || job == 4; }

// One linear restraint.
struct Lin_Restraint {
  std::string Restr_Name;  // 8
  int32_t Restr_Ncoef = 0;
  float Restr_Value = 0.0f, Restr_Sigma = 0.0f, Restr_Current = 0.0f;
  std::array<float, Max_Restraint_Terms> Restr_Coef{};
  std::array<int32_t, Max_Restraint_Terms> Restr_Par{};
};

// One entry of the form-factor table of the control state.
struct Ff_Table_Entry {
  std::string Label;  // 4
  std::array<float, 46> Values{};
};

// One orbital or multipolar form-factor model.
struct Orbital_Model {
  std::string Label;                   // 80
  std::array<int32_t, 6> Exponents{};  // ns1 ns2 n1 n2 n3 n4
  std::array<int32_t, 10> Further{};
};

struct Pcr_Control {
  std::string Pcr_Title;  // 150
  float Chi2_Global = 0.0f;
  float Chi2_Read = 1.0e8f;
  int32_t NPHASE = 1;  // Nph (NPATT lives in Dim)
  bool Single_Pattern_Layout = true;
  int32_t IDUM = 0;                       // Dum
  int32_t IASG = 0;                       // Ias
  int32_t NRELL = 0;                      // Nre: limit entries
  int32_t ICRYG = 0;                      // Cry
  int32_t MAT = 0;                        // Mat
  int32_t NXT = 1;                        // Pcr
  int32_t NLIN = 0;                       // NLI
  int32_t JCIL = 0;                       // Rpa
  int32_t JSY = 0;                        // Sym
  int32_t ISHOR = 0;                      // Sho
  std::array<int32_t, 4> Further_Ints{};  // four more job-level integers cleared with these
  int32_t NCY = 1;
  float Eps = 0.1f;
  float R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;
  bool Opt = false;
  bool Aut = false;
  int32_t NREFPAR = 0;                                   // refined parameters
  bool Codes_Decoded = false;                            // code slots hold signed multipliers
  std::array<std::string, Max_Patterns + 1> File_Names;  // 512; indexed 0..80, 0 the job code
  int32_t Plot_Pattern = 1;
  bool Restraints_Present = false;
  bool Domains_Present = false;
  int32_t Irf4_Present = 0;
  bool Mode_Phase_Present = false;
  // Numerical profile size (points, columns).
  int32_t Num_Prof_Points = 0;
  int32_t Num_Prof_Columns = 0;
  // The numerical profile file has been read (its first table goes to the
  // profile functions); the second table of the file, N x M, point fastest.
  bool Num_Prof_Read = false;
  std::vector<float> Num_Prof_Table2;
  // Single-crystal calculation.
  float SX_Lambda = 0.0f, Polarp = 0.0f, Polarm = 0.0f;
  int32_t itypd = 0, ipow = 0;
  bool UB_Given = false;
  Mat3R UB_Matrix{};
  // Global searches (annealing controls keep the previous job's values).
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f;
  bool Acc_Negative = false;
  int32_t NumTemps = 0, NumThCyc = 0, InitConf = 0, SA_Seed = 0, NAlgor = 0;
  int32_t NCyclM = 0;  // Nconfg in Monte Carlo files
  int32_t Nsolu = 0, Num_Ref = 0, Nscalef = 0;
  int32_t ISwap = 0;
  int32_t N_RI_Switch = 0;  // Var-Real/Imag
  std::array<int32_t, Max_RI_Switch> RI_Switch{};
  // Linear restraints 1..NLIN (element r - 1).
  std::vector<Lin_Restraint> Lin_Restraints;
  // Form-factor and orbital-model tables.
  int32_t N_Ff_Entries = 0;
  std::array<Ff_Table_Entry, Max_Ff_Entries> Ff_Entries;
  int32_t N_Orbital_Models = 0;
  std::array<Orbital_Model, Max_Ff_Entries> Orbital_Models;
  std::array<Pcr_Pattern, Max_Patterns> Pat;  // element p - 1; use Pcr_Pat(p)
};

// Open-error flag and message of the job-file openers.
struct Run_Messages {
  int32_t Unit = 6;  // message output unit; 6 the screen. Not reset per job
  bool Open_Error = false;
  std::string Text;    // 512
  std::string Reason;  // why the file of an open error could not be opened; may be empty
};

// ------------------------------------------------------------- phases
struct Dist_Restraint {
  std::string At1, At2;  // 6
  int32_t ITnum = 0;     // signed model-rotation number acting on At2
  Vec3R T{};
  float Dist = 0.0f, Sigma = 0.0f;
  int32_t N1 = 0, N2 = 0;  // global atom numbers
};

struct Ang_Restraint {
  std::array<std::string, 3> At;  // 6 (at most 4 significant)
  std::array<int32_t, 2> ITnum{};
  std::array<Vec3R, 2> T{};
  float Angle = 0.0f, Sigma = 0.0f;
  std::array<int32_t, 3> N{};
};

struct Mom_Restraint {
  std::string At;  // 6
  float Moment = 0.0f, Sigma = 0.0f;
};

struct Size_Condition {
  std::array<int32_t, 3> Hkl{};  // "hkl cond."
  std::array<float, 5> N{};      // n1..n5
};

// One vector of a symmetry mode.
struct Polarisation_Vector {
  int32_t Nm = 0;
  std::string Atm;    // 6
  std::string Irrep;  // 12
  float Coeff = 0.0f;
  Vec3R V{};  // Vx Vy Vz (Mx My Mz for magnetic modes)
};

struct Phase_Control {
  // Phase-flag lines.
  // Jbt is the kind of phase model (Phase_Kind, phase_kinds.hpp).
  int32_t Nat = 0, Dis = 0, Ang = 0, Mom = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0;
  float ATZ = 0.0f;
  bool ATZ_Given = false;  // the flags line gave ATZ (2 or more): kept through the run
  int32_t Nvk = 0;         // magnitude; Nvk_Sign 'Y' when read negative
  int32_t NPAR_ATOMS = 0;  // refined parameters among the atom parameters (final set-up checks)
  int32_t More = 0, Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Ter = 0, N_Domains = 0;
  char Nvk_Sign = ' ';     // 'Y' or 'N' once read; the writer's K_Augmented
  std::string Phase_Name;  // 164
  int32_t N_Commands = 0;
  std::array<std::string, Max_Commands> Command_Lines;  // 132
  bool Mag_Only = false, Mag_Merge = false, Eff_Moment = false, Save_Mag_Strf = false;
  bool Content_Given = false;
  std::array<int32_t, 3> NN_Grid{};
  int32_t Layer_Axis = 0;  // 0 none, 1..3 along a, b, c
  int32_t Layer_Order = 0;
  int32_t Dom_Set = 0;   // magnetic-domain set 1..3, 0 none (MagDom_Index)
  Mat3R Shift_Matrix{};  // of the hkl-dependent shift, strain and size models
  // Written by the codes.
  bool Phase_Off = false;
  int32_t Atom_Level = 0;
  bool Atoms_Fixed = false;
  // Cell has been set from the first constrained cell line; the reader
  // clears it before a control file is read.
  bool Phase_Cell_Set = false;
  // Space group and symmetry lines.
  bool Shubnikov_Phase = false;
  int32_t Mag_Symm_Below = 0;
  int32_t Spg_Input = 0;   // 0 symbol, 1 Hall symbol, 2 operators
  std::string Spg_Symbol;  // 20
  vdl::symmetry::Space_Group Spg;
  vdl::magnetic::Magnetic_Space_Group_Type Mag_Spg;
  vdl::cell::Cell_Type Cell;
  int32_t N_Sym_Lines = 0;
  std::vector<std::string> Sym_Lines;  // each whole as read, at most 7680
  int32_t Cen = 0, Nsym = 0;
  float Sf_Mult = 0.0f;
  int32_t Sf_Mult_Sq = 0;
  int32_t Laue = 0, MagMat = 0, DepMat = 0, Ireps = 0, N_Bas = 0;
  std::array<int32_t, Max_Basis> Ri_Indicator{};
  std::array<int32_t, Max_Operators> Rot_Num{};
  std::array<Vec3R, Max_Operators> Op_Trans{};
  // [m][op]: matrix m of operator op, both 0-based.
  std::array<std::array<int32_t, Max_Operators>, Max_Mag_Matrices> Mag_Rot_Num{};
  std::array<std::array<float, Max_Operators>, Max_Mag_Matrices> Mag_Phase{};
  std::array<std::array<int32_t, Max_Operators>, Max_Mag_Matrices> Dep_Rot_Num{};
  std::array<std::array<float, Max_Operators>, Max_Mag_Matrices> Dep_Phase{};
  std::array<int32_t, Max_Time_Rev> Time_Rev{};
  bool Ops_Fixed = false;
  // Soft restraints (element i - 1 of restraint i).
  std::vector<Dist_Restraint> Dist_Restraints;
  std::vector<Ang_Restraint> Ang_Restraints;
  std::vector<Mom_Restraint> Mom_Restraints;
  // Distances and bond valences.
  float Max_Dst_Dist = 2.5f, Max_Dst_Ang = 0.0f;
  std::string Bvs_Word;  // 3
  int32_t N_Cations = 0, N_Anions = 0;
  float Bvs_Tolerance = 0.0f;
  std::array<std::string, Max_Ions> Cation_Names, Anion_Names;  // 4
  // Cell transformation lines (Jdi = +-2).
  Mat3R Cell_Transf_Matrix{};
  Vec3R Cell_Transf_Origin{};
  // Microstructure models.
  int32_t Strain_Model = 0, Size_Model = 0, Ext_Model = 0, ModS = 0;
  std::array<float, 4> Shift_Axis{}, Size_Axis{}, Strain_Axis{};  // axis and its squared length
  int32_t N_Shift_Conditions = 0;
  std::array<std::array<int32_t, 5>, Max_Shift_Conditions> Shift_Conditions{};  // [i][n]
  int32_t N_Size_Conditions = 0;
  int32_t N_General_Size_Conditions = 0;
  std::array<Size_Condition, Max_Size_Conditions> Size_Conditions{};
  // Further parameters: the label of slot k in Further_Labels[k - 1]. The
  // special reflections of the phase take the five slots each that follow
  // Last_Further_Slot (after those of the phases before it in the pattern):
  // the reader, the reflection lists, the listings and the writer all
  // count from it.
  int32_t Last_Further_Slot = 97;
  std::array<std::string, Phase_Slots> Further_Labels;  // 14
  bool Chirality_Flag = false;
  std::string Cell_Info;                              // 80, the comment of the cell line
  std::array<std::array<float, 2>, 6> Cell_Limits{};  // [cell slot][low, high]
  // Propagation vectors r = 1..Nvk: element [r - 1], component q in [q - 1].
  std::array<Vec3R, Max_Kvectors> Prop_Vectors{};
  std::array<Vec3R, Max_Kvectors> Prop_Vector_Codes{};
  std::array<std::array<int32_t, 3>, Max_Kvectors> Prop_Vector_Param_No{};
  // Atoms using each vector, indexed 0..384 as the vector number.
  std::array<int32_t, Max_Kvectors + 1> Kvec_Mag_Flags{};
  std::array<int32_t, Max_Kvectors + 1> Kvec_Mod_Flags{};
  // Symmetry modes.
  int32_t N_vector_modes = 0, N_magnetic_modes = 0;
  int32_t N_amplitudes = 0, N_magnetic_amplitudes = 0;
  std::array<int32_t, Max_Atoms> Amplitude_Flags{};
  float Max_Amplitude = 2.0f;
  bool Max_Amplitude_Given = false;
  float Max_Mag_Amplitude = 0.0f;
  bool Max_Mag_Amplitude_Given = false;
};

// Per phase and pattern.
struct Phase_Pattern {
  int32_t Contrib = 0;  // the phase contributes to the pattern
  int32_t Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  int32_t iPow = 0;         // integrated-intensity kind of single-crystal data
  int32_t Nrefl_Phase = 0;  // reflections generated for the phase in the pattern
  int32_t Num_ScaleFact = 0;
  // Multi-axial orientation: the axes and the azimuth steps of each cone
  // (Nor 3), as read.
  int32_t naxes = 0, N_Int_steps = 0;
  int32_t Nsf = 0;
  float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f;
  float Pr_Length2 = 0.0f;  // squared reciprocal length of (Pr1, Pr2, Pr3)
  float Brind = 0.0f, RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  float R_Bragg = 0.0f;
  float R_F = 0.0f;            // structure-factor R-factor of the last agreement pass
  float Cw = 0.0f, Ci = 0.0f;  // grouping constants
  float Dlim = 0.0f;
  std::string HKL_File;  // 512 (FILE_HKL, the reflection file)
  int32_t Refl_Phase_Column = 0;
  std::array<float, 6> Cell_Constants{};  // a, b, c, alpha, beta, gamma
  std::array<bool, 6> Cell_Given{};
  std::array<float, 2> Phase_Cell_Volume{};  // volume and its variance
  // Axis i = 1..5 in [i - 1]: components 1..3 the direction, 4 its squared length.
  std::array<std::array<float, 4>, Max_PO_Axes> PO_Directions{};
  // Special reflections r: h, k, l, nvk in Special_Refl_HKL[r - 1].
  std::vector<std::array<int32_t, 4>> Special_Refl_HKL;
};

// A large table of a plain type that starts as zeros: clearing it maps
// fresh zeros in place of the values, so that only the pages a run writes
// are ever touched.
template <typename T>
struct Zeroed_Table {
  Zeroed_Table() = default;
  explicit Zeroed_Table(std::size_t n) { Zeros(n); }
  ~Zeroed_Table() { Release(); }
  Zeroed_Table(const Zeroed_Table&) = delete;
  Zeroed_Table& operator=(const Zeroed_Table&) = delete;
  // n zeros in place of what the table held.
  void Zeros(std::size_t n) {
    Release();
    if (n > 0) data = static_cast<T*>(Map_Zeros(n * sizeof(T)));
    count = n;
  }
  void Clear() { Zeros(count); }
  std::size_t size() const { return count; }
  T* begin() { return data; }
  T* end() { return data + count; }
  const T* begin() const { return data; }
  const T* end() const { return data + count; }
  T& operator[](std::size_t i) { return data[i]; }
  const T& operator[](std::size_t i) const { return data[i]; }

 private:
  void Release() noexcept {
    if (data) Unmap_Zeros(data, count * sizeof(T));
    data = nullptr;
    count = 0;
  }
  T* data = nullptr;
  std::size_t count = 0;
};

// Value, code and parameter number of every phase slot for every pattern,
// phase index fastest. Use Phase_Value(j, k, p) etc.
struct Phase_Params {
  Zeroed_Table<float> Value;
  Zeroed_Table<float> Code;
  Zeroed_Table<int32_t> Param_No;
};

// One magnetic-domain set.
struct Magnetic_Domain_Set {
  int32_t N_Dom = 0;
  bool Dom_Chiral = false;
  bool Dom_Twin = false;
  bool Dom_Trans_Given = false;
  std::array<Mat3I, Max_Domains> Dom_Rot{};
  std::array<Vec3R, Max_Domains> Dom_Trans{};
  // [e][c]: domain e, population c (0 population, 1 chirality population).
  std::array<std::array<float, 2>, Max_Domains> Dom_Pop{};
  std::array<std::array<float, 2>, Max_Domains> Dom_Pop_Code{};
  std::array<std::array<int32_t, 2>, Max_Domains> Dom_Pop_Param{};
};

// The last CONTENT command read.
struct Cell_Content_Rec {
  int32_t N_Pairs = 0;
  std::array<std::string, Max_Content> Symbol;  // 2
  std::array<float, Max_Content> Count{};
  std::array<int32_t, Max_Content> Z{};
};

// --------------------------------------------------------------- atoms
struct Atom_Params {
  std::string Atom_Label;  // 6 ("Atom")
  std::string Atom_Type;   // 4 ("Typ")
  std::string Atom_Info;   // 80, from the first "#" on
  int32_t Mag = 0;         // magnetic index (rigid bodies: KIND)
  int32_t Vek = 0;         // propagation vector (rigid bodies: DEG)
  int32_t N_t = 0;
  int32_t Spc = 0;
  int32_t In = 0, Fin = 0;
  int32_t Nki = 0;                       // modulation lines
  std::array<int32_t, 8> Dep{}, Dvek{};  // per modulation line
  std::array<float, Atom_Slots> Value{};
  std::array<float, Atom_Slots> Code{};
  std::array<int32_t, Atom_Slots> Param_No{};
};

// Shaped (SASH) form-factor species, in file order.
struct Sash_Object {
  std::string Kind;     // 4, "ylmp" or "klj"
  int32_t N_Terms = 0;  // at most 12
  std::array<std::array<int32_t, 3>, 12> Triples{};
  Mat3R Frame{};
};

// Local frames of form-factor models, in file order.
struct Ff_Object {
  bool Local_Frame_By_Atoms = false;
  std::string Local_Frame_Text;  // 80
  std::array<int32_t, 6> Ff_Exponents{};
  float Local_Frame_Angle = 0.0f;
  Vec3R Local_Frame_Axis{};
  Mat3R Local_Frame_Matrix{};  // filled by the set-up
};

// ------------------------------------------------------------- patterns
struct Pattern_Params {
  std::array<float, Pattern_Slots> Value{};
  std::array<float, Pattern_Slots> Code{};
  std::array<int32_t, Pattern_Slots> Param_No{};
  int32_t MORE = 0;
  int32_t N_Bck_Prof = 0;
  std::array<std::string, Max_Bck_Profiles> Bck_Prof_Files;  // 9
  float Bck_Window = 0.0f;                                   // Fourier-filter window
  bool Bkg_Points_Refined = false;
  // Instrument.
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  std::array<float, 2> Ratio{};  // weight of the first wavelength, then the ratio
  bool Ratio_Negative = false;
  float Lambda_Scale = 1.0f;
  float Bkpos = 40.0f, Wdt = 8.0f, Cthm = 0.91f;
  std::array<float, 2> muR{};  // muR and the second muR
  float AsyLim = 0.0f, Rpolarz = 0.0f;
  int32_t Iabscor = 2;
  // Range.
  float Thmin = 1.0f, Step = 0.02f, Thmax = 150.0f, PSD = 0.0f, Sent0 = 0.0f;
  std::array<float, Max_Bck_Points> Bck_Pos{};
  std::array<float, Max_Excluded> Excl_Low{}, Excl_High{};
  std::array<float, 2> Plot_Range{};
  // Derived values of TOF and energy patterns.
  float Bank_2Theta = 0.0f;
  float Dtt1_Eff = 0.0f, Dtt2_Eff = 0.0f, Dtt1t_Eff = 0.0f, Dtt2t_Eff = 0.0f;
  // Data-input values.
  float Cnorm = 1.0f;
  int32_t Equal_Step = 0;
  int32_t Numor = 0;
  float TSAMP = 0.0f;
  float Ymax_Obs = 0.0f;  // largest observed intensity of the pattern
  // Laue and single-crystal patterns (not reset between jobs).
  int32_t N_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Delta_Stl = 0.0f;
  std::vector<std::string> Int_File_Names;  // 80 each
  std::string Histogram_File;               // 80
  float Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f;
  bool Multiphase = false;
  // Working profile values of the phase being set up: U, V, W of each
  // wavelength ([0] the first), X and Y of profile 7.
  std::array<float, 2> UU{}, VV{}, WW{};
  float X_Pat = 0.0f, Y_Pat = 0.0f;
};

// Values kept by the instrumental-resolution reader per pattern (its
// IRF_Params: Zero_i, Dtt1_i, Dtt2_i are Zero, Dtt1, Dtt2, Sigma Sig2..Sig0,
// Gamma Gamma2..Gamma0, Alfbe and Alfbt the decay coefficients).
struct Irf_Values {
  std::array<float, 2> Data_Window{};  // TOFRG: lower and upper abscissa, each in force above 1.0
  // Constant-wavelength resolution lines, [0] and [1] for the two wavelengths.
  std::array<float, 2> U{}, V{}, W{}, X{}, Y{}, Z{};
  float TOFRG_Min = 0.0f, TOFRG_Max = 0.0f;
  bool Irf_List_Sig_Gam = false;
  bool Irf_List_Alf_Bet = false;
  std::array<float, 3> Sigma{};  // sig-2, sig-1, sig-0
  std::array<float, 3> Gamma{};  // gam-2, gam-1, gam-0
  std::array<float, 4> Alfbe{};  // alpha0, beta0, alpha1, beta1
  std::array<float, 4> Alfbt{};  // alph0t, beta0t, alph1t, beta1t
  float Zero_i = 0.0f, Dtt1_i = 0.0f, Dtt2_i = 0.0f, TwoThetaBank = 0.0f;
  float Zerot_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
};

// One additional scattering species of a pattern.
struct Scatt_Tables {
  std::string Scat_Symbol;  // 4
  float Scat_Val1 = 0.0f, Scat_Val2 = 0.0f;
  int32_t Scat_Type = 0;
  int32_t Scat_Npts = 0;  // at most 60
  std::array<float, Max_Scatt_Points> Scat_Abscissa{};
  std::array<float, Max_Scatt_Points> Scat_Table_Value{};  // 1..9: coefficients
  // Pairs given before the coefficients of a species (positive Nsc).
  int32_t N_Extra = 0;
  std::array<float, Max_Scatt_Points> Extra_Abscissa{};
  std::array<float, Max_Scatt_Points> Extra_Value{};
};

// Agreement factors of a pattern; the _B fields are restricted to the
// points with Bragg contributions.
struct Pattern_Stats {
  int32_t N_Used = 0, N_Bragg = 0;
  float Sum_Abs_Diff = 0.0f, Sum_Abs_Diff_B = 0.0f;
  float Sum_W_Diff2 = 0.0f, Sum_W_Diff2_B = 0.0f;
  float Sum_Ycalc = 0.0f, Sum_Ycalc_B = 0.0f;
  float Sum_Yobs = 0.0f, Sum_Yobs_B = 0.0f;
  float Sum_W_Yobs2 = 0.0f, Sum_W_Yobs2_B = 0.0f;
  float Rp_Net = 0.0f, Rp_Net_B = 0.0f;
  float Rp = 0.0f, Rp_B = 0.0f;
  float Rwp = 0.0f, Rwp_B = 0.0f;
  float Rwp_Net = 0.0f, Rwp_Net_B = 0.0f;
  float Deviance = 0.0f, Deviance_B = 0.0f;
  float Dev_Correction = 0.0f, Dev_Correction_B = 0.0f;
  float DW_Stat = 0.0f, DW_Stat_B = 0.0f;
  float Sum_Ynet = 0.0f, Sum_Ynet_B = 0.0f;
  float Sum_W_Ynet2 = 0.0f, Sum_W_Ynet2_B = 0.0f;
  float Scor = 0.0f;
  float Rexp = 0.0f, Rexp_B = 0.0f;
  float DW_Expected = 0.0f, DW_Expected_B = 0.0f;
  float Chi2_Dev = 0.0f, Chi2_Dev_B = 0.0f;
  float Nsigma_GoF = 0.0f, Nsigma_GoF_B = 0.0f;
  float Dof = 0.0f, Dof_B = 0.0f;
  float Chi2 = 0.0f, Chi2_B = 0.0f;
};

// ------------------------------------------------------------- objects
extern Run_Dimensions Dim;
extern Refinement_Arrays Arr;

// The derivative row the kernels of one reflection add to: DERIV, or, on a
// thread of a loop over reflections, that thread's own row (entries
// 1..MaxPARAM at [0 ..]).
inline thread_local float* Deriv_Row = nullptr;
inline float& Deriv(int32_t j) { return Deriv_Row ? Deriv_Row[j - 1] : Arr.DERIV(j); }
// The factor of a refined value's derivative in its parameter's: the
// value moves by its code's signed multiplier times the parameter's shift,
// so the derivative takes the multiplier too; a multiplier of 0, which
// holds the value, keeps its derivative (factor 1), so that its parameter
// stays in the normal equations.
inline float Derivative_Factor(float multiplier) { return multiplier != 0.0f ? multiplier : 1.0f; }
// Deriv_Row set to row while the object lives, then back to what it was.
struct Scoped_Deriv_Row {
  float* before;
  explicit Scoped_Deriv_Row(float* row) : before(Deriv_Row) { Deriv_Row = row; }
  ~Scoped_Deriv_Row() { Deriv_Row = before; }
  Scoped_Deriv_Row(const Scoped_Deriv_Row&) = delete;
  Scoped_Deriv_Row& operator=(const Scoped_Deriv_Row&) = delete;
};
extern Pcr_Control Pcr;
extern Run_Messages Msg;
extern Cell_Content_Rec Cell_Content;
extern std::array<Magnetic_Domain_Set, Max_Dom_Sets> MagDom_Sets;
extern std::vector<Sash_Object> Sash_Objects;
extern std::vector<Ff_Object> Ff_Objects;
// Symmetry modes: [phase - 1][vector - 1].
extern std::vector<std::vector<Polarisation_Vector>> Vector_Modes;
extern std::vector<std::vector<Polarisation_Vector>> Magnetic_Modes;
// Basis functions over all phases: [irrep][basis][op] components.
extern int32_t Irreps_Total;
extern std::vector<Vec3R> Basr;
extern std::vector<Vec3R> Basi;
// Their layout: basis function b of representation r for operator op (all
// 1-based) at Basis_Index(r, b, op); the reader sizes them to
// Basis_Table_Size when the first basis-function phase is read.
inline constexpr std::size_t Basis_Table_Size = 9 * 12 * 384;
inline std::size_t Basis_Index(int32_t irrep, int32_t basis, int32_t op) {
  return (static_cast<std::size_t>(irrep - 1) * 12 + static_cast<std::size_t>(basis - 1)) * 384 +
         static_cast<std::size_t>(op - 1);
}
// Per phase ([ph - 1]) and propagation vector ([k - 1]): 1 when vector k is
// equivalent to its opposite (filled by the set-up's vector listing).
inline std::array<std::array<int32_t, Max_Kvectors>, Max_Phases> Kvec_Equiv_Minus{};
// Working cell of the cell-code constraints.
extern std::array<float, 6> Work_Cell;
extern Mat3R Work_Metric;
// Agreement factors per pattern ([p - 1]) and the listing's Rexp_Net.
extern std::array<Pattern_Stats, Max_Patterns> Stats;
extern std::array<float, Max_Patterns> Rexp_Net, Rexp_Net_B;
// The condition figure of the last cycle's least squares, set by the cycle
// driver and listed by the agreement listing with the sums.
extern float Cycle_Run_Value;

// Heap tables (their contents survive between control files).
extern std::vector<Phase_Control> Phases;          // 16
extern std::vector<Phase_Pattern> Phase_Patterns;  // 16 x 80, phase fastest
extern Phase_Params PhP;                           // 16 x 1800 x 80, phase fastest
extern std::vector<Atom_Params> Atoms;             // 830
extern std::vector<Pattern_Params> Patterns;       // 80
extern std::vector<Scatt_Tables> Scatt_Species;    // 16 x 80, species fastest
extern std::vector<Irf_Values> Irf_Tables;         // 80
// Species in use per pattern ([p - 1]) and the species of every atom for
// every pattern: m = 1 nuclear or X-ray, m = 2 magnetic; positive a species
// of Scatt(p, .), negative -k a user-supplied form factor going with species
// k, 0 unassigned. Use Atom_Species(a, m, p).
extern std::array<int32_t, Max_Patterns> N_Species;
// Calculation mode of every pattern ([p - 1]) for the refinement cycles, and
// the per-phase modes of the pattern last examined ([j - 1]).
extern std::array<int32_t, Max_Patterns> Pattern_Calc_Mode;
extern std::array<int32_t, Max_Phases> Phase_Calc_Mode;
// Anomalous-dispersion column of every pattern ([p - 1]; 1 Cr .. 5 Ag for
// X-ray and electron patterns, 0 for the others), and per atom ([a - 1]) the
// multiplicity of its site, its occupation of the site and the covalent
// radius of its species.
extern std::array<int32_t, Max_Patterns> Anode_Index;
extern std::array<int32_t, Max_Atoms> Site_Mult;
extern std::array<float, Max_Atoms> Occ_Site;
extern std::array<float, Max_Atoms> Cov_Radius;
// Occupancy factor of the first site of every phase ([j - 1]) and the
// normalised occupancy of every atom ([a - 1]): occupancy x M / m / factor.
extern std::array<float, Max_Phases> Occ_Factor;
extern std::array<float, Max_Atoms> Site_Occ;
extern Zeroed_Table<int32_t> Atom_Species_Table;  // 830 x 2 x 80, atom fastest

// Accessors with the 1-based numbers of the control file.
inline Phase_Control& Phase(int32_t j) { return Phases[static_cast<std::size_t>(j - 1)]; }
inline Phase_Pattern& Phase_Pat(int32_t j, int32_t p) {
  return Phase_Patterns[static_cast<std::size_t>((j - 1) + Max_Phases * (p - 1))];
}
inline Atom_Params& Atom(int32_t a) { return Atoms[static_cast<std::size_t>(a - 1)]; }
inline Pattern_Params& Pattern(int32_t p) { return Patterns[static_cast<std::size_t>(p - 1)]; }
inline Pcr_Pattern& Pcr_Pat(int32_t p) { return Pcr.Pat[static_cast<std::size_t>(p - 1)]; }
inline Magnetic_Domain_Set& MagDom(int32_t s) { return MagDom_Sets[static_cast<std::size_t>(s - 1)]; }
inline Scatt_Tables& Scatt(int32_t p, int32_t s) {
  return Scatt_Species[static_cast<std::size_t>((s - 1) + Max_Scatt_Species * (p - 1))];
}
inline Irf_Values& Irf(int32_t p) { return Irf_Tables[static_cast<std::size_t>(p - 1)]; }
inline int32_t& Atom_Species(int32_t a, int32_t m, int32_t p) {
  return Atom_Species_Table[static_cast<std::size_t>((a - 1) + Max_Atoms * ((m - 1) + 2 * (p - 1)))];
}

inline std::size_t Phase_Index(int32_t j, int32_t k, int32_t p) {
  return static_cast<std::size_t>(j - 1) +
         static_cast<std::size_t>(Max_Phases) *
             (static_cast<std::size_t>(k - 1) +
              static_cast<std::size_t>(Phase_Slots) * static_cast<std::size_t>(p - 1));
}
inline float& Phase_Value(int32_t j, int32_t k, int32_t p) { return PhP.Value[Phase_Index(j, k, p)]; }
inline float& Phase_Code(int32_t j, int32_t k, int32_t p) { return PhP.Code[Phase_Index(j, k, p)]; }
inline int32_t& Phase_Param_No(int32_t j, int32_t k, int32_t p) { return PhP.Param_No[Phase_Index(j, k, p)]; }

inline float& Atom_Value(int32_t a, int32_t k) { return Atom(a).Value[static_cast<std::size_t>(k - 1)]; }
inline float& Atom_Code(int32_t a, int32_t k) { return Atom(a).Code[static_cast<std::size_t>(k - 1)]; }
inline int32_t& Atom_Param_No(int32_t a, int32_t k) {
  return Atom(a).Param_No[static_cast<std::size_t>(k - 1)];
}

inline float& Pattern_Value(int32_t k, int32_t p) {
  return Pattern(p).Value[static_cast<std::size_t>(k - 1)];
}
inline float& Pattern_Code(int32_t k, int32_t p) { return Pattern(p).Code[static_cast<std::size_t>(k - 1)]; }
inline int32_t& Pattern_Param_No(int32_t k, int32_t p) {
  return Pattern(p).Param_No[static_cast<std::size_t>(k - 1)];
}

// Files of a sequential series processed before the run in hand (with the
// start count of its command line); 0 outside a series.
inline int32_t Seq_File_Count = 0;

// The temperature file of a sequential run (-temp on its command line).
inline bool Temp_File_Request = false;
inline std::string Temp_File_Name;  // 512

// Additional background profiles: point x profile x pattern, allocated once
// by the background set-up.
inline Run_Array<float> Add_Background;

// Global number of the first atom of phase j (1-based), from the Nat of
// the phases before it.
int32_t First_Atom(int32_t j);

// The lattice-type letter of the phase (P, A, B, C, I, R or F, upper case):
// that of its space-group symbol, else that of its group (for a group copied
// from a magnetic group, the first letter of the magnetic symbol), P when
// none names a lattice. Never the crystal family of a Bravais symbol such as
// "oP".
std::string Lattice_Letter_Of(const Phase_Control& ph);

// Puts every object of the run state back to its value at program start:
// the records and tables to their constructed values (the run arrays and
// Add_Background released, Allocated_Bytes at its start), Print_Message and
// Stop_Run to the routines installed at start, the allocation-failure hook
// of the tests off, and the FindFMT state of the strings (error, line,
// messages) cleared. Tests start their cases from it.
void Fresh_Run_State();

}  // namespace qd
