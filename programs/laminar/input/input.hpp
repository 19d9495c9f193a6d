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
#include <string>
#include <vector>

#include "laminar/kernel/model.hpp"

namespace laminar::input {

inline constexpr int32_t Max_Viewer_Commands = 40;
inline constexpr int32_t Max_Stack_List = 30;
inline constexpr int32_t Gen_Slots = 56;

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

  // The refinement codes as read, per family (values and codes).
  std::array<float, Gen_Slots> gen_values{}, gen_codes{};
  std::array<std::array<std::array<float, 5>, kernel::Max_Atoms>, kernel::Max_Layers> atom_values{},
      atom_codes{};
  std::array<std::array<std::array<float, 10>, kernel::Max_Layers>, kernel::Max_Layers> trans_values{},
      trans_codes{};  // [from][to][slot]
};

inline Input_Model model;
inline bool Err_Lmnr = false;
inline std::string Err_Lmnr_Mess;
inline std::string Lmnr_Title;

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
// The same from lines in memory (the file's name is used in messages).
bool Read_Lmnr_Lines(const std::vector<std::string>& lines);

bool Read_Instrumental_Section();
bool Read_Structural_Section();
bool Read_Layer_Section();
bool Read_Stacking_Section();
bool Read_Transitions_Section();
bool Read_Calculation_Section();

// One number from a field, a real or a fraction p/q (single precision);
// false with message set when it cannot be read.
bool Get_Real_Or_Fraction(const std::string& field, float& value, std::string& message);

// Copies the input model into the kernel's records and the streak input
// of the spectrum module; the highest and lowest z of each layer's atoms
// are derived on the way.
void Copy_Model_To_Kernel();

}  // namespace laminar::input
