// The frame of the input file: its lines, the section heads, the title, the
// order of the section readers, and the copy of the model into the kernel.
#include <algorithm>
#include <cmath>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::input {

void Allocate_Model_Arrays() {
  model = Input_Model{};
  model.stacking.layer_sequence.fill(0);
}

void Find_Sections() {
  static constexpr std::array<const char*, 8> heads = {"TITLE",       "INSTRUMENTAL", "STRUCTURAL",
                                                       "LAYER",       "STACKING",     "TRANSITIONS",
                                                       "CALCULATION", "EXPERIMENTAL"};
  Section_Line.fill(0);
  std::size_t next = 0;
  for (std::size_t i = 0; i < Input_Lines.size() && next < heads.size(); ++i) {
    const std::string line = Upper(Left_Trim(Input_Lines[i]));
    if (line.rfind(heads[next], 0) == 0) {
      Section_Line[next] = static_cast<int32_t>(i + 1);
      if (next == 3) model.n_layers_read = 1;
      ++next;
    }
  }
}

Section_Range Section(int32_t s, bool include_head) {
  Section_Range r;
  if (Section_Line[s] == 0) return r;
  r.first = Section_Line[s] + (include_head ? 0 : 1);
  const int32_t next = s + 1 < 8 ? Section_Line[s + 1] : 0;
  r.last = next > 0 ? next - 1 : static_cast<int32_t>(Input_Lines.size());
  return r;
}

bool Fail(const std::string& message) {
  Err_Lmnr = true;
  Err_Lmnr_Mess = message;
  return false;
}

bool Read_Lmnr_Lines(const std::vector<std::string>& lines) {
  Allocate_Model_Arrays();
  Input_Lines.clear();
  for (const std::string& l : lines) Input_Lines.push_back(l.substr(0, 132));
  Find_Sections();
  Lmnr_Title.clear();
  const Section_Range title = Section(0, false);
  const int32_t title_end = Section_Line[1] > 0 ? Section_Line[1] - 1 : title.last;
  for (int32_t i = title.first; i <= std::min(title.last, title_end); ++i) {
    const std::string t = Left_Trim(Input_Lines[i - 1]);
    if (!Trim(t).empty() && t[0] != '!' && t[0] != '{') Lmnr_Title = Trim(t);
  }
  using Reader = bool (*)();
  for (Reader r : {Read_Instrumental_Section, Read_Structural_Section, Read_Layer_Section,
                   Read_Stacking_Section, Read_Transitions_Section, Read_Calculation_Section}) {
    if (!r()) {
      records::Write_Formatted(6, "(A)", {" => " + Trim(Err_Lmnr_Mess)});
      return false;
    }
  }
  if (model.run_mode != SIMULATION && !Read_Experimental_Section()) {
    records::Write_Formatted(6, "(A)", {" => " + Trim(Err_Lmnr_Mess)});
    return false;
  }
  if (!Number_Refinement_Codes()) {
    records::Write_Formatted(6, "(A)", {" => " + Trim(Err_Lmnr_Mess)});
    return false;
  }
  if (model.run_mode == LMA && refined.count() == 0)
    records::Write_Formatted(6, "(A)", {" => WARNING: no parameter is refined"});
  return true;
}

bool Read_Lmnr_File(const std::string& file_name) {
  Err_Lmnr = false;
  Err_Lmnr_Mess.clear();
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(file_name, lines) != records::Ok)
    return Fail(records::File_Exists(file_name) ? "ERROR :  The file " + Trim(file_name) +
                                                      " cannot be read: " + records::Open_Failure_Reason()
                                                : "ERROR :  The file " + Trim(file_name) + " doesn't exist");
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = vdl::strings::Free_Format_Line(lines[k], k == 0);
  if (lines.empty()) return Fail("ERROR :  The file " + Trim(file_name) + " contains nothing");
  return Read_Lmnr_Lines(lines);
}

void Copy_Model_To_Kernel() {
  // The set-up state belongs to the model it was made for: the positions
  // below are fractions again, and a new model is checked afresh.
  kernel::setup = kernel::Setup_State{};
  kernel::layer = model.layer;
  kernel::stacking = model.stacking;
  kernel::diffraction = model.diffraction;
  kernel::calculation = model.calculation;
  auto& fit = kernel::calculation.fit;
  fit.optimizer_name = model.optimizer_name;
  fit.MXFUN = model.MXFUN, fit.IOUT = model.IOUT, fit.EPS = model.EPS, fit.ACC = model.ACC;
  fit.corrmax = model.corrmax, fit.maxfun = model.maxfun, fit.nprint = model.nprint, fit.tol = model.tol;
  fit.obs_file = model.obs_file, fit.file_format = model.file_format;
  fit.excl_low.assign(model.excl_low.begin(), model.excl_low.begin() + model.n_excluded);
  fit.excl_high.assign(model.excl_high.begin(), model.excl_high.begin() + model.n_excluded);
  auto& L = kernel::layer;
  for (int32_t u = 0; u < L.n_unique_layers; ++u) {
    double high = -1.0e30, low = 1.0e30;
    for (int32_t a = 0; a < L.layer_n_atoms[u]; ++a) {
      const double z = L.atom_pos[u][a][2];
      high = std::max(high, z);
      low = std::min(low, z);
      if (L.layer_symmetry[u] == kernel::CENTROSYMMETRIC) {
        high = std::max(high, -z);
        low = std::min(low, -z);
      }
    }
    L.layer_z_high[u] = L.layer_n_atoms[u] > 0 ? high : 0.0;
    L.layer_z_low[u] = L.layer_n_atoms[u] > 0 ? low : 0.0;
  }
  auto& s = powder::streaks;
  s.n_streaks = model.n_streaks;
  s.h = model.h_streak;
  s.k = model.k_streak;
  s.l0 = model.l0_streak;
  s.l1 = model.l1_streak;
  s.dl = model.dl_streak;
  s.start = model.streak_start;
  s.adapt_quad = model.adapt_quad;
  s.unbroaden = model.unbroaden;
}

}  // namespace laminar::input
