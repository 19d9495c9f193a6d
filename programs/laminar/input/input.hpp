#pragma once
// The reader of the Laminar input file (.lmnr): the file held as lines, its
// eight section heads, the title and the section readers INSTRUMENTAL,
// STRUCTURAL, LAYER, STACKING, TRANSITIONS and CALCULATION. They fill the
// input model below (the kernel's four records, as the input gives them,
// and the driver's own settings); Copy_Model_To_Kernel hands it to the
// kernel. The model's fixed sizes are limits: a file beyond one is refused
// with a message naming the line.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "laminar/kernel/model.hpp"

namespace laminar::input {

inline constexpr int32_t Max_Viewer_Commands = 40;
inline constexpr int32_t Max_Stack_List = 30;
inline constexpr int32_t Gen_Slots = 56;
inline constexpr int32_t Gen_Fixed = 17;
inline constexpr int32_t Max_Cheb_Coeffs = 24;
inline constexpr int32_t Max_Bgr_Patterns = 15;
inline constexpr int32_t Max_Excluded = 100;
inline constexpr int32_t Max_Refined = 300;

// Run modes and calculation kinds of the CALCULATION section.
inline constexpr int32_t SIMULATION = 0;
inline constexpr int32_t LOCAL_OPTIMIZER = 3;
inline constexpr int32_t LMA = 4;
inline constexpr int32_t STREAK = 1;
inline constexpr int32_t POWDER = 3;
inline constexpr int32_t SADP = 4;

struct Input_Model {
  kernel::Layer_Model layer;
  kernel::Stacking_Model stacking;
  kernel::Diffraction_Setup diffraction;
  kernel::Calculation_Setup calculation;

  // INSTRUMENTAL
  float zero_shift = 0.0f, sycos = 0.0f, sysin = 0.0f;
  bool aberrations_on = false;
  // STRUCTURAL
  std::string symm_text;
  int32_t n_layers_read = 0;
  std::array<bool, kernel::Max_Layers> layer_fundamental{};
  std::array<int32_t, kernel::Max_Layers> layer_equivalent{};
  bool aver_cell_given = false;
  std::array<float, 6> aver_cell{};
  bool aver_spg_given = false;
  std::string aver_spg_symbol;
  bool calc_aver_cell = false;
  int32_t stack_count = 0;
  std::array<int32_t, Max_Stack_List + 1> stack_layers{};
  std::vector<std::string> qst_commands;
  bool qst_seq = false;
  // STACKING, TRANSITIONS
  int32_t seq_line_count = 0;
  std::array<int32_t, 4> seq_values{};
  std::array<bool, 10> table_given{};
  // CALCULATION
  int32_t run_mode = SIMULATION;
  int32_t calc_kind = 0;
  float th2_min_deg = 0.0f, th2_max_deg = 0.0f, d_theta_deg = 0.0f;
  int32_t adapt_quad = 0;
  int32_t n_streaks = 0;
  std::vector<int32_t> h_streak, k_streak, streak_start;
  std::vector<float> l0_streak, l1_streak;
  std::vector<double> dl_streak;
  bool unbroaden = false, log_intensity = false;
  std::string optimizer_name;
  int32_t MXFUN = 0, IOUT = 0;
  float EPS = 0.0f, ACC = 0.0f;
  int32_t corrmax = 0, maxfun = 0, nprint = 0;
  float tol = 0.0f;

  // EXPERIMENTAL
  std::string obs_file, file_format;
  float scale_factor = 0.0f;
  int32_t n_excluded = 0;
  std::vector<float> excl_low, excl_high;
  bool bgr_interpolation = false;
  std::string bgr_file, bgr_mode;
  bool bgr_chebyshev = false;
  int32_t N_Cheb_Coeffs = 0;
  std::array<float, Max_Cheb_Coeffs> Cheb_Coeffs{};
  bool bgr_patterns = false;
  int32_t N_Bgr_Patterns = 0;
  std::vector<std::string> Bgr_Pattern_File, Bgr_Hkl_File;
  std::array<float, Max_Bgr_Patterns> Bgr_Scales{};
  bool exp_streak = false;
  std::vector<std::string> streak_file;
  int32_t N_Gen_Params = Gen_Fixed;

  // The refinement codes as read, per family (values and codes; after
  // numbering the codes hold the multipliers and the numbers the parameter
  // numbers, 0 for a quantity not refined).
  std::array<float, Gen_Slots> gen_values{}, gen_codes{};
  std::array<std::array<std::array<float, 5>, kernel::Max_Atoms>, kernel::Max_Layers> atom_values{},
      atom_codes{};
  std::array<std::array<std::array<float, 10>, kernel::Max_Layers>, kernel::Max_Layers> trans_values{},
      trans_codes{};  // [from][to][slot]
  std::array<int32_t, Gen_Slots> gen_numbers{};
  std::array<std::array<std::array<int32_t, 5>, kernel::Max_Atoms>, kernel::Max_Layers> atom_numbers{};
  std::array<std::array<std::array<int32_t, 10>, kernel::Max_Layers>, kernel::Max_Layers> trans_numbers{};
};

// The refined quantities in parameter order; several entries may share a
// parameter number and then move together, each by its multiplier.
struct Refined_List {
  std::vector<float> values;
  std::vector<int32_t> numbers;  // 1..N
  std::vector<float> multipliers;
  std::vector<std::string> names;
  std::vector<float> param_values;  // by parameter number - 1
  int32_t count() const { return static_cast<int32_t>(values.size()); }
};
inline Refined_List refined;
inline int32_t N_Params = 0;

inline Input_Model model;
inline bool Err_Lmnr = false;
inline std::string Err_Lmnr_Mess;
inline std::string Lmnr_Title;
// The name of the file read, as the messages name it.
inline std::string Lmnr_File;

// The file's lines (cut after column 132) and the head line of each section
// (1-based; 0 for a head not found).
inline std::vector<std::string> Input_Lines;
inline std::array<int32_t, 8> Section_Line{};

// Puts the model to its state before a file is read.
void Allocate_Model_Arrays();
void Find_Sections();
// Reads the whole file; false on failure (Err_Lmnr and Err_Lmnr_Mess tell
// why, or a console line did).
bool Read_Lmnr_File(const std::string& file_name);
// The same from lines in memory, the file named in its messages.
bool Read_Lmnr_Lines(const std::vector<std::string>& lines, std::string_view file_name = "the input file");

bool Read_Instrumental_Section();
bool Read_Structural_Section();
bool Read_Layer_Section();
bool Read_Stacking_Section();
bool Read_Transitions_Section();
bool Read_Calculation_Section();
bool Read_Experimental_Section();

// The keywords each section's reader takes, the first words of its lines,
// by the head of the section (INSTRUMENTAL, STRUCTURAL, LAYER, STACKING,
// TRANSITIONS, CALCULATION, EXPERIMENTAL); none for another head.
std::span<const std::string_view> Section_Keywords(std::string_view head);

// The intensities of the background patterns at the observed points
// ([pattern][point]) and the Bragg reflections of those with a reflection
// file.
struct Background_Reflections {
  std::vector<int32_t> count;                            // per pattern
  std::vector<std::vector<std::array<int32_t, 3>>> hkl;  // [pattern][reflection]
  std::vector<std::vector<float>> two_theta;
};
inline std::vector<std::vector<float>> Bgr_Intensities;
inline Background_Reflections Bgr_Reflections;
// Reads the files of every background pattern, n_points intensities each;
// false with Err_Lmnr_Mess naming the file when one is missing, unreadable
// or short.
bool Read_Background_Patterns(int32_t n_points);

// The refinement codes: a code c holds the parameter number int(|c|/10)
// and the multiplier |c| - 10 n with the sign of c; a code without number
// and |m| > 0.001 is numbered automatically. Numbers the codes (N_Params),
// then lists the refined quantities with their names; false (message set)
// beyond Max_Refined entries.
int32_t Split_Refinement_Codes();
int32_t Number_Free_Codes(int32_t highest);
bool Number_Refinement_Codes();
bool Build_Refined_List(int32_t n);

// The name of a refinable quantity and its place: family 0 general (slot
// 0-based entry), 1 atom (layer, atom, slot), 2 transition (from, to, slot).
struct Quantity_Place {
  int32_t family = -1;
  int32_t a = 0, b = 0, slot = 0;
};
std::string Quantity_Name(const Quantity_Place& place);
// The place a name designates; family -1 for a name that matches nothing.
Quantity_Place Find_Quantity(const std::string& name);
// Stores one value per refined entry (in the list's order) into the input
// model's tables and into the kernel's records.
void Apply_Refined_Values(const std::vector<float>& values);
// A stacking probability of the refined list that a shift took past 0 or 1:
// its entry and the value it was shifted to.
struct Held_Probability {
  int32_t entry = 0;
  float shifted = 0.0f;
};
// Keeps every stacking probability among the values (one per refined
// entry) within [0, 1], at the bound it passed; returns those it held.
std::vector<Held_Probability> Keep_Probabilities_In_Bounds(std::vector<float>& values);
// The values a refinement calculates: a stacking probability shifted past
// a bound is reflected into [0, 1] at it, so that the fit beyond the bound
// is the mirror of the fit inside and leads back to the bound, never stays
// on a level of its own.
void Reflect_Probabilities(std::vector<float>& values);
// The written form of a quantity's code: the parameter number times ten
// plus the multiplier's size, with the multiplier's sign.
float Written_Code(const Quantity_Place& place);
// Writes the model (the input tables and the kernel's records) as an input
// file on an open unit; false, with a console line, for a broadening or a
// run mode the file cannot express.
bool Write_Lmnr_File(int unit);

// Raises each entry by its multiplier times (new - old) of its number,
// keeps the stacking probabilities within [0, 1] and stores the values as
// Apply_Refined_Values does; returns the probabilities held at a bound.
std::vector<Held_Probability> Apply_Parameter_Shifts(const std::vector<float>& new_values,
                                                     const std::vector<float>& old_values);

// One number from a field, a real or a fraction p/q (single precision);
// false with message set when it cannot be read.
bool Get_Real_Or_Fraction(const std::string& field, float& value, std::string& message);

// Copies the input model into the kernel's records and the streak input
// of the spectrum module; the highest and lowest z of each layer's atoms
// are derived on the way.
void Copy_Model_To_Kernel();

}  // namespace laminar::input
