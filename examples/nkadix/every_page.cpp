// Every page of the editor on every example control file. For each file,
// in a folder of its own with the files of its example: every page the
// file has (those the Refinement dialog's buttons open for its patterns
// and phases, the Constraints and Restraints dialogs, the Refinement,
// Patterns and Phases dialogs themselves) closed with OK, nothing typed,
// leaves the saved file byte for byte as it was; then on each page one
// value typed and OK, saved, changes the lines that hold the value and no
// other (a page that switches a block on, micro-absorption or hkl shifts,
// writes its flag and the block's lines too). The edited files of a few
// examples are refined by qd2k (one cycle), which must end well on them as
// it does on the files themselves, and list the value typed where its
// listing shows it.
//
//     example_nkadix_every_page <qd2k> <source tree> <work folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;
namespace doc = editor::document;

// The control files of the examples, from the source tree.
const char* const Examples[] = {
    "examples/afm_domains_sxtal/afm_domains.pcr",
    "examples/c60_tof/c60.pcr",
    "examples/cimetidine_anneal/cimetidine_anneal.pcr",
    "examples/cimetidine_anneal/cimetidine_fit.pcr",
    "examples/cimetidine_anneal/cimetidine_placement.pcr",
    "examples/cu_quad_flipping/cu_quad_flipping.pcr",
    "examples/fe_flipping/fe_flipping.pcr",
    "examples/mno_magnetic/mno.pcr",
    "examples/modulated_third/modulated.pcr",
    "examples/pbso4/pbso4.pcr",
    "examples/pbso4/pbso4_single.pcr",
    "examples/pbso4_anneal/pbso4_anneal.pcr",
    "examples/pbso4_energy/pbso4_energy5.pcr",
    "examples/pbso4_energy/pbso4_energy7.pcr",
    "examples/pbso4_fourier/pbso4.pcr",
    "examples/pbso4_laue/pbso4_laue.pcr",
    "examples/pbso4_laue/pbso4_laue_hist.pcr",
    "examples/pbso4_resolution/pbso4.pcr",
    "examples/pbso4_sxtal/pbso4_sxtal.pcr",
    "examples/pbso4_tof/pbso4_tof.pcr",
    "examples/pbso4_xray_micro/pbso4.pcr",
    "examples/perovskite_modes/perovskite.pcr",
    "examples/rigid_body/cimetidine.pcr",
    "examples/rigid_body/tls_so4.pcr",
};

// The examples whose edited files qd2k refines.
const std::set<std::string> Refined = {
    "examples/pbso4/pbso4.pcr", "examples/mno_magnetic/mno.pcr", "examples/pbso4_xray_micro/pbso4.pcr",
    "examples/pbso4_sxtal/pbso4_sxtal.pcr", "examples/rigid_body/tls_so4.pcr"};

// One page of the document: how it is opened, and the edit typed on it:
// the acts, and what the changed line then holds (a number near the one
// typed, or a text).
struct Edit {
  std::vector<sc::Act> acts;  // none: the page has no value to type
  double number = 0.0;
  std::string text;
  // An edit that switches a block on: the lines it writes besides those
  // holding the value (their fields), and how many lines it adds.
  std::vector<std::string> lines;
  std::size_t inserted = 0;
  // For a refined example: the text of qd2k's listing line that shows the
  // value read (the value on it or on one of the two lines after it).
  std::string listed;
};
struct Page {
  std::string name;
  std::function<void()> open;
  Edit edit;
};

// The edit of a value typed with the acts: a number, or a text.
Edit Typed(std::vector<sc::Act> acts, double number, std::string text = "") {
  Edit e;
  e.acts = std::move(acts);
  e.number = number;
  e.text = std::move(text);
  return e;
}

// A value near the stored one typed into a cell: small enough a change
// for a refinement to go on from it.
Edit Near(int grid, int column, int row, float stored, double change) {
  const double number = static_cast<double>(stored) + change;
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", number);
  return Typed({sc::Type_Cell(grid, column, row, text)}, number);
}

// The fields of a line: where each begins and ends.
std::vector<std::pair<std::size_t, std::size_t>> Fields(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos;
       at = line.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.emplace_back(at, end);
    at = end;
  }
  return fields;
}

// Whether two lines hold the same fields: the same numbers, however
// written, and the same words.
bool Same_Fields(const std::string& a, const std::string& b) {
  const auto fa = Fields(a), fb = Fields(b);
  if (fa.size() != fb.size()) return false;
  for (std::size_t i = 0; i < fa.size(); ++i) {
    const std::string x = a.substr(fa[i].first, fa[i].second - fa[i].first),
                      y = b.substr(fb[i].first, fb[i].second - fb[i].first);
    char* ex = nullptr;
    char* ey = nullptr;
    const double u = std::strtod(x.c_str(), &ex), v = std::strtod(y.c_str(), &ey);
    if (*ex == '\0' && *ey == '\0' ? std::fabs(u - v) > 1e-6 * std::max(1.0, std::fabs(u)) : x != y)
      return false;
  }
  return true;
}

// The line after the first comment line of the file as read that holds
// the word and ends with the number n ("... MORE ->Patt# 1"); empty when
// there is none.
std::string Line_After(const std::vector<std::string>& file, const std::string& word, int n) {
  for (std::size_t i = 0; i + 1 < file.size(); ++i) {
    const std::string& l = file[i];
    const auto fields = Fields(l);
    if (l.rfind('!', 0) != 0 || l.find(word) == std::string::npos || fields.empty()) continue;
    if (l.substr(fields.back().first) == std::to_string(n)) return file[i + 1];
  }
  return "";
}

// The line with its field k (from 0; -1 the last) replaced by the text,
// right-aligned where the field ended.
std::string With_Field(const std::string& line, int k, const std::string& text) {
  const auto fields = Fields(line);
  const int n = static_cast<int>(fields.size());
  const int i = k < 0 ? n + k : k;
  if (i < 0 || i >= n) return line;
  const auto [first, end] = fields[static_cast<std::size_t>(i)];
  const std::size_t from = end >= text.size() ? end - text.size() : 0;
  return line.substr(0, std::min(from, first)) + std::string(from > first ? from - first : 0, ' ') + text +
         line.substr(end);
}

// Whether a line holds a number within 1e-4 of x (relative for large ones).
bool Holds_Number(const std::string& line, double x) {
  const char* at = line.c_str();
  while (*at != '\0') {
    char* end = nullptr;
    const double v = std::strtod(at, &end);
    if (end != at) {
      if (std::fabs(v - x) <= 1e-4 * std::max(1.0, std::fabs(x))) return true;
      at = end;
    } else {
      ++at;
    }
  }
  return false;
}

using editor::testing::Text_Lines;

std::string Bytes(const fs::path& p) { return editor::testing::File_Bytes(p); }

// The lines of b that a's lines do not match, in a longest common
// subsequence of the two, and the count of a's lines unmatched.
std::vector<std::string> Changed_Lines(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                       std::size_t& removed) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
  std::vector<std::string> added;
  removed = 0;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ++i, ++j;
    } else if (j < m && (i == n || len[i][j + 1] >= len[i + 1][j])) {
      added.push_back(b[j++]);
    } else {
      ++removed, ++i;
    }
  }
  return added;
}

// The message boxes shown since the last reset of the headless calls.
std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
  return out;
}

bool Enabled(int dialog, int field) {
  kit::WDialogSelect(dialog);
  return kit::WInfoField(field) == kit::Field_Enabled;
}

// The atoms page's edit: the first atom's x.
Edit Atoms_Edit(int j) {
  const qd::Phase_Control& ph = qd::Phase(j);
  if (ph.Nat < 1) return {};
  const qd::Atom_Params& a = qd::Atom(qd::First_Atom(j));
  const float x = a.Value[0];
  switch (std::abs(ph.Jbt)) {
    case 0: return Near(pg::Grid_Atoms, 3, 1, x, 0.001);
    case 1: return Near(pg::Grid_Mag_Atoms, 5, 1, x, 0.001);
    case 4:
      // A free atom's x, or the first block atom's first coordinate.
      return qd::pcr_reader::Lacks_Digit(a.Atom_Label) ? Near(pg::Grid_Free_Atoms, 3, 1, x, 0.001)
                                                       : Near(pg::Grid_Block_Atoms, 2, 1, a.Value[8], 0.001);
    case 5: return Near(pg::Grid_User_Atoms, 5, 1, x, 0.001);
    case 6: return Near(pg::Grid_Mode_Atoms, 3, 1, x, 0.001);
    case 10: return Near(pg::Grid_Cm_Atoms, 5, 1, x, 0.001);
    case 15: return Near(pg::Grid_Mod_Atoms, 5, 1, x, 0.001);
    default: return {};
  }
}

// The line after the k-th line (from 1) of the file that begins with the
// text; empty when there is none.
std::string Nth_Line_After(const std::vector<std::string>& file, const std::string& text, int k) {
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i].rfind(text, 0) == 0 && --k == 0) return file[i + 1];
  return "";
}

// The micro-absorption page's edit: P0; on a pattern without the
// correction, the correction switched on with P0 typed, Cp and Tau 0: the
// flag on the instrument line and the block of coefficients are written.
Edit Micro_Edit(int p, const std::vector<std::string>& file) {
  const qd::Pattern_Params& pp = qd::Pattern(p);
  Edit e;
  if ((pp.MORE & 1) != 0) {
    e = Near(pg::Grid_Micro, 1, 1, pp.Value[qd::Pat_P0 - 1], 0.01);
  } else {
    const std::string flags = Line_After(file, "MORE", p);
    if (flags.empty()) return {};
    e = Typed({sc::Tick(pg::Id_Micro_Active), sc::Type_Cell(pg::Grid_Micro, 1, 1, "0.0321"),
               sc::Type_Cell(pg::Grid_Micro, 3, 1, "0"), sc::Type_Cell(pg::Grid_Micro, 5, 1, "0")},
              0.0321);
    char head[64];
    std::snprintf(head, sizeof head, "! Microabsorption coefficients for Pattern#%3d", p);
    e.lines = {With_Field(flags, -1, std::to_string(pp.MORE | 1)), "!", head,
               "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau"};
    e.inserted = 4;
  }
  e.listed = " => Microabsorption parameters P0,Cp,Tau:";
  return e;
}

// The numbers as the fields of a line.
std::string Numbers_Line(const std::vector<double>& numbers) {
  std::string line;
  for (double x : numbers) {
    char field[32];
    std::snprintf(field, sizeof field, " %g", x);
    line += field;
  }
  return line;
}

// The hkl-shift page's edit: Shift1; on a phase without shifts, shifts
// switched on along the axis [001] with Shift1 typed: the flag Sol and the
// shift block are written, and a phase without the line of Sol gains it
// (the phase's More becomes 1). Integrated intensities have no shifts.
Edit Shift_Edit(int j, int p, const std::vector<std::string>& file) {
  const qd::Phase_Control& ph = qd::Phase(j);
  if (std::abs(qd::Phase_Pat(j, p).Irf) == 4) return {};
  Edit e;
  if (ph.Sol == 1) {
    e = Near(pg::Grid_Shifts, 1, 1, qd::Phase_Value(j, qd::Ph_Shift1, p), 0.001);
  } else {
    e = Typed({sc::Tick(pg::Id_Shifts_In_Use), sc::Type_Cell(pg::Grid_Shifts, 1, 1, "0.0123"),
               sc::Type_Cell(pg::Grid_Shifts, 3, 1, "0"), sc::Type_Cell(pg::Grid_Shifts, 5, 1, "0"),
               sc::Type_Cell(pg::Grid_Shift_Axis, 1, 1, "0"), sc::Type_Cell(pg::Grid_Shift_Axis, 2, 1, "0"),
               sc::Type_Cell(pg::Grid_Shift_Axis, 3, 1, "1")},
              0.0123);
    e.lines = {"!   Shift1    Shift2    Shift3    ModS", "      0.00      0.00      0.00",
               "  0.0000  0.0000  1.0000             Shift-cos(1) or Shift-sin(-1) axis"};
    e.inserted = 4;
    if (ph.More != 0) {
      int with_flags = 0;  // the phases up to j that have the line of Sol
      for (int q = 1; q <= j; ++q) with_flags += qd::Phase(q).More != 0 ? 1 : 0;
      const std::string flags = Nth_Line_After(file, "!Jvi", with_flags);
      if (flags.empty()) return {};
      e.lines.push_back(With_Field(flags, 3, "1"));
    } else {
      const std::string phase_line = Nth_Line_After(file, "!Nat Dis Ang", j);
      if (phase_line.empty()) return {};
      // More becomes 1; an edited line writes Irf and Furth as the reader
      // derived them (a magnetic phase's Irf 0 as -1, a mode phase's Furth
      // as its count of amplitudes).
      const bool single = qd::Pcr.Single_Pattern_Layout;
      std::string line = With_Field(phase_line, -1, "1");
      if (single) line = With_Field(line, 7, std::to_string(qd::Phase_Pat(j, 1).Irf));
      e.lines.push_back(With_Field(line, single ? 10 : 6, std::to_string(ph.Furth)));
      const std::vector<double> first = {static_cast<double>(ph.Jvi), static_cast<double>(ph.Jdi),
                                         static_cast<double>(ph.Hel), 1.0,
                                         static_cast<double>(ph.Mom), static_cast<double>(ph.Ter)};
      std::vector<double> numbers = first;
      if (!qd::Pcr.Single_Pattern_Layout) {
        e.lines.push_back("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
        e.inserted += 2;
      } else {
        // The layout of one pattern also gives the phase's values in the
        // pattern there, before a comment line.
        const qd::Phase_Pattern& pp = qd::Phase_Pat(j, 1);
        for (double x : {pp.Brind, pp.RMua, pp.RMub, pp.RMuc}) numbers.push_back(x);
        for (int32_t x : {pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift}) numbers.push_back(x);
        e.lines.push_back(
            "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
        e.lines.push_back("!");
        e.inserted += 3;
      }
      numbers.push_back(ph.N_Domains);
      e.lines.push_back(Numbers_Line(numbers));
    }
  }
  e.listed = " => Shift parameters:";
  return e;
}

// The further-parameters page's edit: the first parameter's value, on a
// phase that has some.
Edit Further_Edit(int j, int p) {
  const qd::Phase_Control& ph = qd::Phase(j);
  if (ph.Furth < 1) return {};
  Edit e = Near(pg::Grid_Further, 2, 1, qd::Phase_Value(j, 98, p), 0.001);
  e.listed = vdl::Trimmed(ph.Further_Labels[97], vdl::Trim::Both);
  return e;
}

// The intensities page's edit: the first scale factor.
Edit Intensities_Edit(int j, int p) {
  Edit e = Near(pg::Grid_Int_Scale, 1, 1, qd::Phase_Value(j, qd::Ph_Sc1, p), 0.01);
  e.listed = " => Scale factor";
  return e;
}

// The pages of the document as the Refinement dialog offers them.
std::vector<Page> Pages_Of_Document(const std::vector<std::string>& file) {
  std::vector<Page> pages;
  const int npatt = qd::Dim.NPATT, nphase = qd::Pcr.NPHASE;
  kit::WDialogLoad(pg::Dlg_Refinement);
  for (int p = 1; p <= std::min(npatt, 7); ++p) {
    pg::Set_Refinement_Pattern_Fields(p);
    const int d = pg::Pattern_Pages[p - 1];
    const std::string at = " of pattern " + std::to_string(p);
    const qd::Pattern_Params& pp = qd::Pattern(p);
    if (Enabled(d, pg::Id_Background)) {
      const bool points = pg::Background_Page_Of(p) == pg::Page_Choice::Background_Points;
      pages.push_back({"Background" + at, [p] { pg::Edit_Background(p); },
                       points
                           ? Near(pg::Grid_Background_Points, 2, 1, pp.Value[qd::Pat_Bck_Base], 1.0)
                           : Near(pg::Grid_Background_Coefficients, 1, 1, pp.Value[qd::Pat_Bck1 - 1], 1.0)});
    }
    if (Enabled(d, pg::Id_Instrumental))
      pages.push_back({"Instrumental" + at, [p] { pg::Edit_Instrumental_Params(p); },
                       Near(pg::Grid_Instrument, 1, 1, pp.Value[qd::Pat_Zero - 1], 0.001)});
    if (Enabled(d, pg::Id_Micro_Absorption))
      pages.push_back({"Micro-Absorption" + at, [p] { pg::Edit_Microabsorption(p); }, Micro_Edit(p, file)});
  }
  for (int j = 1; j <= std::min(nphase, pg::Phase_Page_Count); ++j) {
    pg::Set_Refinement_Phase_Fields(j);
    const int d = pg::Phase_Pages[j - 1];
    const std::string of = " of phase " + std::to_string(j);
    if (Enabled(d, pg::Id_Atoms)) pages.push_back({"Atoms" + of, [j] { pg::Edit_Atoms(j); }, Atoms_Edit(j)});
    if (Enabled(d, pg::Id_Prop_Vectors))
      pages.push_back({"Prop. Vectors" + of, [j] { pg::Edit_Propagation_Vectors(j); },
                       qd::Phase(j).Nvk > 0
                           ? Near(pg::Grid_Vectors, 1, 1, qd::Phase(j).Prop_Vectors[0][0], 0.001)
                           : Edit{}});
    for (int p = 1; p <= std::min(npatt, 7); ++p) {
      if (qd::Phase_Pat(j, p).Contrib != 1) continue;
      const std::string in = of + " in pattern " + std::to_string(p);
      const bool intensities = std::abs(qd::Phase_Pat(j, p).Irf) == 4;
      if (Enabled(d, pg::Id_Profile)) {
        if (intensities)
          pages.push_back({"Intensities" + in, [j, p] { pg::Edit_Integrated_Intensities(j, p); },
                           Intensities_Edit(j, p)});
        else
          pages.push_back({"Profile" + in, [j, p] { pg::Edit_Profile_Params(j, p); },
                           Near(pg::Grid_Factors, 3, 1, qd::Phase_Value(j, qd::Ph_Bov, p), 0.01)});
      }
      if (Enabled(d, pg::Id_Micro_Structure) && !intensities) {
        // The strain parameter of the phase's own formulations.
        const qd::Phase_Control& ph = qd::Phase(j);
        const bool own = ph.Str == 0 || ph.Str == 3 || (ph.Str == 1 && ph.Strain_Model == 0);
        pages.push_back(
            {"Micro-Structure" + in, [j, p] { pg::Edit_Size_Strain(j, p); },
             own ? Near(pg::Grid_Strain, 1, 1, qd::Phase_Value(j, qd::Ph_Str1, p), 0.001) : Edit{}});
      }
      if (Enabled(d, pg::Id_Hkl_Shifts))
        pages.push_back({"HKL Shifts" + in, [j, p] { pg::Edit_HKL_Shifts(j, p); }, Shift_Edit(j, p, file)});
      if (Enabled(d, pg::Id_Further))
        pages.push_back({"Further" + in, [j, p] { pg::Edit_Rigid_Body_Params(j, p); }, Further_Edit(j, p)});
    }
  }
  kit::WDialogSelect(pg::Dlg_Refinement);
  kit::WDialogUnload();
  const int32_t reduction = npatt >= 1 ? qd::Pcr_Pat(1).ISTEP : 0;
  pages.push_back({"Refinement", [] { editor::shell::Edit_Refinement(); },
                   npatt >= 1 ? Typed({sc::Type(pg::Id_Reduction, std::to_string(reduction + 1))},
                                      static_cast<double>(reduction + 1))
                              : Edit{}});
  // The weight is written in the layout of several patterns only.
  const bool weights = npatt > 1 || !qd::Pcr.Single_Pattern_Layout;
  pages.push_back({"Patterns", [] { editor::shell::Edit_Patterns(); },
                   weights ? Typed({sc::Type(pg::Id_Weight, "0.5")}, 0.5) : Edit{}});
  pages.push_back({"Phases", [] { editor::shell::Edit_Phases(); },
                   Typed({sc::Type(pg::Id_Phase_Name, "An edited name")}, 0.0, "An edited name")});
  pages.push_back({"Constraints", [] { pg::Edit_Constraints(); }, {}});
  // The lower limit of the first range limit.
  const bool limits = qd::Arr.ILI.Allocated() && qd::Pcr.NRELL >= 1;
  pages.push_back({"Restraints", [] { pg::Edit_Restraints(); },
                   limits ? Near(pg::Grid_Limits, 2, 1, qd::Arr.VLIM1(qd::Arr.ILI(1)), 0.001) : Edit{}});
  return pages;
}

// The example's files in a folder of their own; the control file's path.
fs::path Fresh(const fs::path& work, const fs::path& source, const std::string& example,
               const std::string& tag) {
  const fs::path from = source / example;
  const fs::path dir = work / (from.parent_path().filename().string() + "_" + from.stem().string()) / tag;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const fs::directory_entry& e : fs::directory_iterator(from.parent_path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  return dir / from.filename();
}

// The control file's text with one refinement cycle.
std::string One_Cycle(const std::string& text) {
  std::vector<std::string> lines = Text_Lines(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (i > 0 && lines[i - 1].rfind("!NCY", 0) == 0) {
      const std::size_t from = line.find_first_not_of(' '), to = line.find(' ', from);
      if (from != std::string::npos && to != std::string::npos)
        line = std::string(to - from > 1 ? to - from - 1 : 0, ' ') + "1" + line.substr(to);
    }
    out += line + "\n";
  }
  return out;
}

// Whether qd2k's listing has a line with the edit's text and value.
bool Listed(const fs::path& out, const Edit& e) {
  for (const std::string& line : Text_Lines(Bytes(out)))
    if (line.find(e.listed) != std::string::npos && Holds_Number(line, e.number)) return true;
  return false;
}

// The page played with the acts and OK; false with what went wrong. Acts
// refused or boxes shown are faults.
bool Play(const Page& page, std::vector<sc::Act> acts, std::string& fault) {
  kit::headless::Reset();
  kit::Use_Resources(&pg::Editor_Resources());
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  kit::WDialogLoad(pg::Dlg_Main);
  if (page.name.find(" of ") != std::string::npos) kit::WDialogLoad(pg::Dlg_Refinement);
  page.open();
  const std::vector<std::string> transcript = sc::Transcript();
  sc::Stop();
  for (const std::string& line : transcript)
    if (line.rfind("refused", 0) == 0) fault = "the act was refused: " + line;
  for (const std::string& box : Boxes()) fault = "a box was shown: " + box;
  kit::Use_Resources(nullptr);
  kit::headless::Reset();
  return fault.empty();
}

// One example: false with the faults printed.
bool Run_Example(const std::string& example, const fs::path& source, const fs::path& work,
                 const std::string& qd2k, int& pages_seen, int& edits_made) {
  bool ok = true;
  const auto say = [&](const std::string& what, const std::string& text) {
    std::printf("%s, %s: %s\n", example.c_str(), what.c_str(), text.c_str());
    ok = false;
  };
  // Every page closed with OK, nothing typed.
  const fs::path file = Fresh(work, source, example, "pages");
  const std::string original = Bytes(file);
  if (!editor::testing::Open_Or_Say(file)) return false;
  const std::vector<std::string> lines = Text_Lines(original);
  const std::vector<Page> pages = Pages_Of_Document(lines);
  for (const Page& page : pages) {
    std::string fault;
    if (!Play(page, {}, fault)) say(page.name + " (nothing typed)", fault);
    if (doc::Has_Unsaved_Edits()) say(page.name + " (nothing typed)", "the document changed");
    ++pages_seen;
  }
  if (!editor::testing::Save_Or_Say(file)) return false;
  if (Bytes(file) != original) say("every page with nothing typed", "the saved file differs");
  // One edit per page, each on the file as it was, saved beside it.
  std::ofstream(file, std::ios::binary) << original;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const Page& page = pages[k];
    if (page.edit.acts.empty()) continue;
    const fs::path edited = file.parent_path() / ("edit_" + std::to_string(k + 1) + ".pcr");
    if (!editor::testing::Open_Or_Say(file)) return false;
    // The pages of the file as read: the page of the same place.
    const std::vector<Page> again = Pages_Of_Document(lines);
    std::string fault;
    if (!Play(again[k], again[k].edit.acts, fault)) {
      say(page.name + " (edited)", fault);
      continue;
    }
    if (!editor::testing::Save_Or_Say(edited)) return false;
    std::size_t removed = 0;
    const std::vector<std::string> added = Changed_Lines(lines, Text_Lines(Bytes(edited)), removed);
    if (added.empty()) say(page.name + " (edited)", "no line changed");
    const Edit& e = again[k].edit;
    bool holds = false;  // a line holds the value typed
    for (const std::string& line : added) {
      const bool value = e.text.empty() ? Holds_Number(line, e.number)
                                        : line.find(e.text) != std::string::npos;
      holds = holds || value;
      if (!value && std::none_of(e.lines.begin(), e.lines.end(),
                                 [&](const std::string& l) { return Same_Fields(l, line); }))
        say(page.name + " (edited)", "line changed: " + line);
    }
    if (!holds) say(page.name + " (edited)", "no line holds the value typed");
    if (removed + e.inserted != added.size())
      say(page.name + " (edited)", std::to_string(removed) + " lines replaced by " +
                                       std::to_string(added.size()) + ", " + std::to_string(e.inserted) +
                                       " added");
    ++edits_made;
    if (Refined.count(example) != 0 && ok) {
      // One cycle of the edited file, in a folder of its own under the
      // file's name.
      const fs::path job = Fresh(work, source, example, "refined_" + std::to_string(k + 1));
      std::ofstream(job, std::ios::binary) << One_Cycle(Bytes(edited));
      if (!editor::testing::Refine(qd2k, job.parent_path(), job.stem().string()))
        say(page.name + " (edited)", "qd2k did not end well on the saved file");
      else if (!e.listed.empty() && !Listed(job.parent_path() / (job.stem().string() + ".out"), e))
        say(page.name + " (edited)", "qd2k's listing shows no \"" + e.listed + "\" with the value typed");
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  bool ok = true;
  int pages = 0, edits = 0;
  for (const char* example : Examples) {
    qd::Fresh_Run_State();
    ok = Run_Example(example, args.source, args.work, args.qd2k, pages, edits) && ok;
  }
  std::printf("%d pages closed unchanged, %d edits\n", pages, edits);
  if (!ok) return 1;
  std::printf("every page: unchanged OK keeps each file, an edit changes its own lines\n");
  return 0;
}
