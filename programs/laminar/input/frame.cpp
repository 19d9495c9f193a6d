// The frame of the input file: its lines, the section heads, the title, the
// order of the section readers, and the copy of the model into the kernel.
#include <algorithm>
#include <cmath>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::input {

void Allocate_Model_Arrays() {
  model = Input_Model{};
  model.stacking.layer_sequence.fill(0);
}

namespace {

// The heads of the sections, in the order they stand.
constexpr std::array<std::string_view, 8> Heads = {"TITLE",    "INSTRUMENTAL", "STRUCTURAL",  "LAYER",
                                                   "STACKING", "TRANSITIONS",  "CALCULATION", "EXPERIMENTAL"};

}  // namespace

void Find_Sections() {
  const auto& heads = Heads;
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

namespace {

// The keywords that set one thing in their section (or layer) and stand
// once there; the section heads and each LAYER n stand once in the file.
// QST_CMD, the atoms, the transitions, the background patterns and the
// lines of the stacking sequence may repeat. The title's lines are text.
constexpr std::string_view Once_In_Section[] = {
    "RADIATION", "WAVELENGTH", "ABERRATIONS",  "CELL",  "SYMM", "NLAYERS", "LWIDTH",
    "SPGR",      "AVERCELL",   "CALCAVERCELL", "LSYM",  "FILE", "FFORMAT", "EXCLUDED_REGIONS",
    "EXPSTREAK", "BGRINTER",   "BGRCHEB",      "BGRNUM"};

std::string Repeated_Keyword(std::string_view file_name) {
  int32_t number = 0, part = -1;
  bool head = false;
  vdl::strings::Once_Keywords once;
  // Told each line in turn before its keyword: where the line stands.
  once.opens_part = [&](const std::string& line) {
    ++number;
    head = false;
    for (int32_t s = part + 1; s < 8 && !head; ++s)
      if (Section_Line[s] == number) {
        part = s;
        head = true;
      }
    const std::string text = Upper(Left_Trim(line));
    // A section's head written again after the title: the head twice.
    const std::string word = text.substr(0, text.find_first_of(" \t"));
    if (part > 0 && word != "LAYER" && std::find(Heads.begin(), Heads.end(), word) != Heads.end())
      head = true;
    return head || (part == 3 && text.rfind("LAYER", 0) == 0);
  };
  once.key = [&](const std::string& line) {
    if ((part == 0 && !head) || Is_Blank_Or_Comment(line)) return std::string();
    const std::string text = Upper(Left_Trim(line));
    const std::string word = text.substr(0, text.find_first_of(" \t"));
    if (word.rfind("LAYER", 0) == 0 && part == 3) {
      // LAYER 2 = 1: the layer's number is its name.
      const std::string rest = Left_Trim(text.substr(5));
      return "LAYER " + rest.substr(0, rest.find_first_of(" \t="));
    }
    if (head) return word;
    if (word == "PSEUDO-VOIGT" || word == "GAUSSIAN" || word == "LORENTZIAN")
      return std::string("the broadening (PSEUDO-VOIGT, GAUSSIAN or LORENTZIAN)");
    if (word == "EXPLICIT" || word == "RECURSIVE") return std::string("EXPLICIT or RECURSIVE");
    if (part == 6) return Takes(Calculation_Keyword_Names(), word) ? word : std::string();
    return Takes(Once_In_Section, word) ? word : std::string();
  };
  return vdl::strings::Repeated_Keyword(file_name, Input_Lines, once);
}

// The first line whose first word holds a character that shows as a blank
// and is none (a no-break space put for the blank after a keyword): the
// keyword would be taken for another word, or a head for its section with
// the values lost. The message names the line and the character; empty
// when no line holds one. The title's lines are text.
std::string Glued_Keyword_Line() {
  const int32_t title_end = Section_Line[0] == 0  ? 0
                            : Section_Line[1] > 0 ? Section_Line[1] - 1
                                                  : static_cast<int32_t>(Input_Lines.size());
  for (int32_t i = 1; i <= static_cast<int32_t>(Input_Lines.size()); ++i) {
    const std::string& line = Input_Lines[static_cast<std::size_t>(i - 1)];
    if ((i > Section_Line[0] && i <= title_end) || Is_Blank_Or_Comment(line)) continue;
    const std::string text = Left_Trim(line);
    const std::string word = Upper(text.substr(0, text.find_first_of(" \t")));
    const std::size_t at = vdl::strings::Blank_Looking_At(word);
    if (at == std::string::npos || at == 0) continue;
    const std::string_view key = std::string_view(word).substr(0, at);
    return "ERROR: unknown keyword " + vdl::strings::Unknown_Word_Text(word, std::span(&key, 1)) + At_Line(i);
  }
  return {};
}

// A powder pattern simulated with a width law (u, v, w) that gives no real
// width at one of its points would be written without its broadening:
// refused naming the law's line and fields. The points a trim leaves out
// are the kernel's to judge.
bool Widths_Real_Over_Pattern() {
  const kernel::Diffraction_Setup& d = model.diffraction;
  const kernel::Calculation_Setup& c = model.calculation;
  const int32_t type = d.broadening_type;
  if (model.run_mode != SIMULATION || model.calc_kind != POWDER) return true;
  if (type != kernel::PSEUDO_VOIGT && type != kernel::GAUSSIAN_UVW && type != kernel::LORENTZIAN_UVW)
    return true;
  if ((d.broad_u == 0.0 && d.broad_v == 0.0 && d.broad_w == 0.0) || (d.trim_origin && c.th2_min == 0.0))
    return true;
  const double theta = powder::First_Unreal_Width(d, c.th2_min / 2.0, c.d_theta, c.n_points);
  if (theta < 0.0) return true;
  return Fail("ERROR: u, v and w give no real width at 2theta = " +
              Trim(records::Formatted_Text("(F10.4)", {2.0 * theta * kernel::constants.rad2deg})) +
              " of the pattern (" + d.broadening_source + ", fields 1 to 3: u, v, w)");
}

}  // namespace

bool Fail(const std::string& message) {
  Err_Lmnr = true;
  Err_Lmnr_Mess = message;
  return false;
}

bool Read_Lmnr_Lines(const std::vector<std::string>& lines, std::string_view file_name) {
  Allocate_Model_Arrays();
  Lmnr_File = std::string(file_name);
  Input_Lines.clear();
  // Every line whole, however long: a value at its end is never lost.
  Input_Lines = lines;
  Find_Sections();
  if (const std::string glued = Glued_Keyword_Line(); !glued.empty()) {
    Fail(glued);
    records::Write_Formatted(6, "(A)", {" => " + Trim(Err_Lmnr_Mess)});
    return false;
  }
  if (const std::string twice = Repeated_Keyword(file_name); !twice.empty()) {
    Fail(twice);
    records::Write_Formatted(6, "(A)", {" => " + Trim(Err_Lmnr_Mess)});
    return false;
  }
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
  if (!Widths_Real_Over_Pattern()) {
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
  if (const std::string why = records::Read_Text_Lines_Reason(file_name, lines); !why.empty())
    return Fail(records::File_Exists(file_name)
                    ? "ERROR :  The file " + Trim(file_name) + " cannot be read: " + why
                    : "ERROR :  The file " + Trim(file_name) + " doesn't exist");
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = vdl::strings::Free_Format_Line(lines[k], k == 0);
  if (lines.empty()) return Fail("ERROR :  The file " + Trim(file_name) + " contains nothing");
  return Read_Lmnr_Lines(lines, file_name);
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
