// The editor's main window, its File menu and main dialog, and the
// Refinement, Patterns and Phases dialogs.
#include "editor/shell/shell.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::shell {

namespace {

using namespace editor::pages;
namespace doc = editor::document;

constexpr const char* Pcr_Filter = "Control files (*.pcr)|*.pcr|All files (*)|*|";

// Why the last file opened could not be read.
std::string Open_Error;

bool Open_From(const std::string& path) {
  if (doc::Open_Document(path, Open_Error)) return true;
  Error_Box(Open_Error);
  return false;
}

// Saves the document to path. When path is the document's own file and
// another program changed it since it was read, the user chooses first:
// Yes reads it again (the edits here are dropped), No writes over it,
// Cancel does neither. True when the document was written.
// A change between the question and the write asks again.
bool Save_To(const std::string& path) {
  while (true) {
    switch (doc::Ask_Before_Saving(path)) {
      case kit::On_Disk::Read_Again: Open_From(std::string(doc::Current_File)); return false;
      case kit::On_Disk::Cancel: return false;
      default: break;
    }
    std::string error;
    bool changed = false;
    if (doc::Save_Document(path, error, &changed)) return true;
    if (changed) continue;
    Error_Box(error);
    // A save that was not made leaves the run undone, as a script of acts
    // that asked for it must learn.
    kit::Command_Not_Done(vdl::Trimmed(error, vdl::Trim::Both));
    return false;
  }
}

// What an unfound file is, as the question names it.
std::string Unfound_Line(const doc::Unfound_File& f) {
  using K = doc::Named_Input;
  std::string what;
  switch (f.kind) {
    case K::Data: break;
    case K::Laue_Set: what = "Laue reflections "; break;
    case K::Histogram: what = "flux histogram "; break;
    case K::Resolution: what = "resolution "; break;
    case K::Reflections: what = "phase " + std::to_string(f.set) + " reflections "; break;
    case K::Background: what = "background "; break;
    case K::Profile_Shape: what = "profile shape "; break;
    case K::Corrections: what = "intensity corrections "; break;
  }
  return "\n  pattern " + std::to_string(f.pattern) + ": " + what + f.named + " (the file is " + f.found +
         ")";
}

// Before a save under another name or in another folder: the files the
// saved job would not find are named, and the user chooses. Yes names the
// files the control file names as found from there and copies beside it
// the files the job finds by its own name (to_copy, once it is saved), No
// saves the names as they are and copies nothing, Cancel saves nothing.
// True when the save goes on.
bool May_Save_As(const std::string& path, std::vector<doc::Unfound_File>& to_copy) {
  to_copy.clear();
  const std::vector<doc::Unfound_File> unfound = doc::Data_Files_Not_Found(path);
  if (unfound.empty()) return true;
  std::string named, copied, names;
  for (const doc::Unfound_File& f : unfound) {
    (f.copy ? copied : named) += Unfound_Line(f);
    if (!f.copy) names += (names.empty() ? "" : ", ") + f.from_there;
  }
  std::string text = "The job saved as " + path + " would not find ";
  if (!named.empty()) text += "its data files:" + named + (copied.empty() ? "" : "\nnor ");
  if (!copied.empty())
    text += "these files, which it finds by its own name (the control file cannot name them):" + copied;
  const std::string as_found = " as found from there (" + names + ")";
  if (copied.empty())
    text += "\nYes: name them" + as_found + "\nNo: save the names as they are";
  else if (named.empty())
    text += "\nYes: copy them beside it\nNo: save it without them";
  else
    text += "\nYes: name the data files" + as_found +
            " and copy the others beside it\nNo: save the names as they are and copy nothing";
  text += "\nCancel: do not save";
  kit::WMessageBox(kit::Buttons_Yes_No_Cancel, kit::Icon_Exclamation, 1, text, "Kadix");
  const int answer = kit::WInfoDialog(kit::Dialog_Last_Answer);
  if (answer == kit::Answer_Yes) {
    doc::Name_Data_Files_From(unfound);
    for (const doc::Unfound_File& f : unfound)
      if (f.copy) to_copy.push_back(f);
  }
  return answer == kit::Answer_Yes || answer == kit::Answer_No;
}

// Copies beside the saved job the files it finds by its own name; one of
// that name there already is replaced only when the user says so. A copy
// that fails is said.
void Copy_Beside_Saved(const std::vector<doc::Unfound_File>& to_copy) {
  for (doc::Unfound_File f : to_copy) {
    if (f.replaces) {
      kit::WMessageBox(
          kit::Buttons_Yes_No, kit::Icon_Question, 2,
          "The file " + f.from_there + " is there already.\nReplace it with a copy of " + f.found + "?",
          "Kadix");
      if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) continue;
    }
    std::string error;
    if (!doc::Copy_Beside(f, error)) Error_Box(error);
  }
}

// Asks before unsaved edits would be dropped: Yes saves them (a failed or
// cancelled save keeps the document), No drops them, Cancel keeps them.
// The default answer is Cancel for a command of the menu, No for the
// window's closing (which also ends the editor when its user has gone).
// True when the document may go.
bool May_Drop_Edits(bool closing = false) {
  if (!doc::Has_Unsaved_Edits()) return true;
  kit::WMessageBox(kit::Buttons_Yes_No_Cancel, kit::Icon_Question, closing ? 2 : 3,
                   "The control file has edits that are not saved.\nSave them first?", "Kadix");
  const int answer = kit::WInfoDialog(kit::Dialog_Last_Answer);
  if (answer == kit::Answer_No) return true;
  if (answer != kit::Answer_Yes) return false;
  std::string name = doc::Current_File;
  if (name.empty()) {
    kit::WSelectFile(Pcr_Filter, kit::Save_Dialog, name, "Save the control file as");
    if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return false;
  }
  return Save_To(name);
}

int Index_Of(const int* pages, int n, int dialog) {
  for (int i = 0; i < n; ++i)
    if (pages[i] == dialog) return i + 1;
  return 0;
}

// The title from the main dialog into the document. A title that began
// with the keyword COMM keeps it (a file of one pattern is written in its
// own layout only under such a title); a title longer than the file holds
// is cut, and the user told so.
void Take_Title() {
  if (!doc::Document_Open) return;
  kit::WDialogSelect(Dlg_Main);
  std::string typed;
  kit::WDialogGetString(Id_Title, typed);
  typed = vdl::Trimmed(typed, vdl::Trim::Trailing);
  const std::string& stored = qd::Pcr.Pcr_Title;
  if (typed == vdl::Trimmed(stored, vdl::Trim::Trailing)) return;
  const std::string_view keyword = "COMM";
  if (stored.rfind(keyword, 0) == 0 && typed.rfind(keyword, 0) != 0) typed = "COMM " + typed;
  qd::Pcr.Pcr_Title = vdl::Trimmed(kit::Kept_Text(typed, qd::Title_Length, "title", "a control file"),
                                   vdl::Trim::Trailing);
  kit::WDialogPutString(Id_Title, qd::Pcr.Pcr_Title);
}

// What the user typed for one item of the Patterns or Phases dialog, kept
// until OK stores it.
struct Typed {
  bool has_weight = false;
  double weight = 0.0;
  std::string weight_text;
  std::string text;  // the data file or the phase name
};

// The weight and the data file typed for the pattern shown.
Typed Read_Pattern() {
  Typed t;
  kit::WClearError();
  kit::WDialogGetReal(Id_Weight, t.weight);
  t.has_weight = kit::WInfoError() == kit::Err_None;
  kit::WDialogGetString(Id_Weight, t.weight_text);
  t.weight_text = vdl::Trimmed(t.weight_text, vdl::Trim::Both);
  kit::WDialogGetString(Id_Data_File, t.text);
  t.text = vdl::Trimmed(t.text, vdl::Trim::Both);
  return t;
}

// The weight and the data file as the dialog shows them.
constexpr const char* Weight_Format = "(f10.4)";
std::string Shown_Weight(int k) {
  return vdl::Trimmed(records::Write_Formatted(Weight_Format, {qd::Pcr_Pat(k).Pattern_Weight}).front(),
                      vdl::Trim::Both);
}
std::string Shown_Data_File(int k) {
  return qd::Pcr.File_Names[static_cast<std::size_t>(k)] + qd::Pcr_Pat(k).Data_Ext;
}

// The weight is written with three decimals in six columns: one outside
// them is refused, one with more decimals is rounded (and the user told).
constexpr double Most_Weight = 99.999;
constexpr int Weight_Decimals = 3;

bool Accept_Pattern(int k, const Typed& t) {
  if (t.weight_text == Shown_Weight(k)) return true;
  const std::string pattern = "pattern " + std::to_string(k);
  if (!t.has_weight) {
    Error_Box("The weight of " + pattern + " is not a number");
    return false;
  }
  if (t.weight < 0.0 || t.weight > Most_Weight) {
    Error_Box("The weight of " + pattern + " must lie between 0 and 99.999");
    return false;
  }
  const std::size_t dot = t.weight_text.find('.');
  const std::size_t decimals = dot == std::string::npos
                                   ? 0
                                   : t.weight_text.find_first_not_of("0123456789", dot + 1) - dot - 1;
  if (t.weight_text.find_first_of("eEdD") != std::string::npos ||
      (dot != std::string::npos && decimals > Weight_Decimals &&
       t.weight_text.find_first_not_of('0', dot + 1 + Weight_Decimals) != std::string::npos)) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3f", t.weight);
    Info_Box("The weight of " + pattern + " is written with three decimals: " + shown);
  }
  return true;
}

// What was left as shown keeps every digit and character it had.
void Store_Pattern(int k, const Typed& t) {
  if (k < 1 || k > qd::Dim.NPATT) return;
  if (t.has_weight && t.weight_text != Shown_Weight(k))
    qd::Pcr_Pat(k).Pattern_Weight = static_cast<float>(t.weight);
  if (!t.text.empty() && t.text != vdl::Trimmed(Shown_Data_File(k), vdl::Trim::Both))
    qd::pcr_reader::Split_Data_File_Name(t.text, qd::Pcr.File_Names[static_cast<std::size_t>(k)],
                                         qd::Pcr_Pat(k).Data_Ext);
}

void Show_Pattern(int k, const Typed* typed) {
  const int npatt = qd::Dim.NPATT;
  kit::WDialogRangeInteger(Id_Pattern_Number, std::min(1, npatt), std::max(npatt, 1));
  kit::WDialogPutInteger(Id_Pattern_Number, k);
  for (int f : {Id_Weight, Id_Data_File, Id_Delete})
    kit::WDialogFieldState(f, k >= 1 ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogFieldState(Id_Add, npatt < doc::Max_Patterns ? kit::Field_Enabled : kit::Field_Disabled);
  if (k < 1) return;
  if (typed)
    kit::WDialogPutString(Id_Weight, typed->weight_text);
  else
    kit::WDialogPutReal(Id_Weight, qd::Pcr_Pat(k).Pattern_Weight, Weight_Format);
  kit::WDialogPutString(Id_Data_File, typed && !typed->text.empty() ? typed->text : Shown_Data_File(k));
}

Typed Read_Phase() {
  Typed t;
  kit::WDialogGetString(Id_Phase_Name, t.text);
  return t;
}

// The phase name is kept to its 164 characters; the refinement program's
// listings and files show its first 70.
constexpr std::size_t Listed_Name_Length = 70;

bool Accept_Phase(int k, const Typed& t) {
  const std::string name = vdl::Trimmed(t.text, vdl::Trim::Trailing);
  if (name == vdl::Trimmed(qd::Phase(k).Phase_Name, vdl::Trim::Trailing)) return true;
  if (name.size() > qd::Phase_Name_Length)
    (void)kit::Kept_Text(name, qd::Phase_Name_Length, "name of phase " + std::to_string(k),
                         "the control file");
  else if (name.size() > Listed_Name_Length)
    Info_Box("The name of phase " + std::to_string(k) + " holds " + std::to_string(name.size()) +
             " characters: the refinement program lists its first " + std::to_string(Listed_Name_Length));
  return true;
}

void Store_Phase(int k, const Typed& t) {
  if (k < 1 || k > qd::Pcr.NPHASE) return;
  qd::Phase(k).Phase_Name = vdl::Trimmed(vdl::Fit(t.text, qd::Phase_Name_Length), vdl::Trim::Trailing);
}

void Show_Phase(int k, const Typed* typed) {
  const int nphase = qd::Pcr.NPHASE;
  kit::WDialogRangeInteger(Id_Phase_Number, std::min(1, nphase), std::max(nphase, 1));
  kit::WDialogPutInteger(Id_Phase_Number, k);
  kit::WDialogFieldState(Id_Phase_Name, k >= 1 ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogFieldState(Id_Phase_Kind, kit::Field_Read_Only);
  kit::WDialogFieldState(Id_Delete, k >= 1 ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogFieldState(Id_Add, nphase < doc::Max_Phases ? kit::Field_Enabled : kit::Field_Disabled);
  if (k < 1) return;
  kit::WDialogPutString(Id_Phase_Name, typed ? typed->text : qd::Phase(k).Phase_Name);
  kit::WDialogPutInteger(Id_Phase_Kind, qd::Phase(k).Jbt);
}

}  // namespace

void Show_Document() {
  kit::WDialogSelect(Dlg_Main);
  const bool open = doc::Document_Open;
  kit::WDialogPutString(Id_Title, open ? qd::Pcr.Pcr_Title : "");
  kit::WDialogPutString(Id_File, open ? (doc::Current_File.empty() ? "(new)" : doc::Current_File) : "");
  kit::WDialogPutInteger(Id_Pattern_Count, open ? qd::Dim.NPATT : 0);
  kit::WDialogPutInteger(Id_Phase_Count, open ? qd::Pcr.NPHASE : 0);
  for (int f : {Id_Title, Id_Refinement, Id_Patterns, Id_Phases, Id_Constraints, Id_Restraints})
    kit::WDialogFieldState(f, open ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogFieldState(Id_Pattern_Count, kit::Field_Read_Only);
  kit::WDialogFieldState(Id_Phase_Count, kit::Field_Read_Only);
  for (int c : {Cmd_Reload, Cmd_Save, Cmd_Save_As, Cmd_Close})
    kit::WMenuSetState(c, kit::Item_Enabled, open ? 1 : 0);
  kit::WMenuSetState(Cmd_Reload, kit::Item_Enabled, open && !doc::Current_File.empty() ? 1 : 0);
}

bool File_Command(int command) {
  Take_Title();
  switch (command) {
    case Cmd_New:
      if (May_Drop_Edits()) doc::New_Document();
      break;
    case Cmd_Open: {
      if (!May_Drop_Edits()) break;
      // The chooser opens in the folder of the document last opened.
      std::string name = doc::Document_Folder;
      kit::WSelectFile(Pcr_Filter, kit::Load_Dialog, name, "Open a control file");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty()) Open_From(name);
      break;
    }
    case Cmd_Reload:
      if (!doc::Current_File.empty()) Open_From(std::string(doc::Current_File));
      break;
    case Cmd_Save:
      if (!doc::Current_File.empty()) {
        Save_To(doc::Current_File);
        break;
      }
      [[fallthrough]];
    case Cmd_Save_As: {
      std::string name = doc::Current_File;
      kit::WSelectFile(Pcr_Filter, kit::Save_Dialog, name, "Save the control file as");
      std::vector<doc::Unfound_File> to_copy;
      if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty() && May_Save_As(name, to_copy) &&
          Save_To(name))
        Copy_Beside_Saved(to_copy);
      break;
    }
    case Cmd_Close:
      if (May_Drop_Edits()) doc::Close_Document();
      break;
    case Cmd_Exit:
      if (May_Drop_Edits()) return false;
      break;
    default: break;
  }
  Show_Document();
  return true;
}

namespace {

// Whether every pattern's reduction factor fits its field; the first that
// does not is named, with the range.
bool Reductions_Fit(int npatt) {
  for (int k = 1; k <= std::min(npatt, 7); ++k) {
    kit::WDialogSelect(Pattern_Pages[k - 1]);
    int step = 0;
    kit::WClearError();
    kit::WDialogGetInteger(Id_Reduction, step);
    if (kit::WInfoError() == kit::Err_None && (step < 0 || step > Most_Reduction)) {
      kit::WDialogSelect(Dlg_Refinement);
      Error_Box("The reduction factor of pattern " + std::to_string(k) + " must lie between 0 and " +
                std::to_string(Most_Reduction) + ": the control file gives it four columns");
      return false;
    }
  }
  kit::WClearError();
  kit::WDialogSelect(Dlg_Refinement);
  return true;
}

}  // namespace

void Edit_Refinement() {
  const int npatt = qd::Dim.NPATT, nphase = qd::Pcr.NPHASE;
  kit::WDialogLoad(Dlg_Refinement);
  for (int k = std::max(npatt, 1) + 1; k <= 7; ++k)
    kit::WDialogTabState(Tab_Patterns, Pattern_Pages[k - 1], kit::Field_Hidden);
  for (int j = std::max(nphase, 1) + 1; j <= 8; ++j)
    kit::WDialogTabState(Tab_Phases, Phase_Pages[j - 1], kit::Field_Hidden);
  // The pattern chosen on each phase's page.
  std::array<int, 9> chosen{};
  Set_Refinement_Pattern_Fields(1);
  chosen[1] = Set_Refinement_Phase_Fields(1);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  auto shown = [](int tab) {
    int page = 0;
    kit::WDialogSelect(Dlg_Refinement);
    kit::WDialogGetTab(tab, page);
    return page;
  };
  bool ok = false;
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    const int pattern = Index_Of(Pattern_Pages, 7, m.dialog), phase = Index_Of(Phase_Pages, 8, m.dialog);
    if (m.type == kit::Field_Changed) {
      if (m.value1 == Tab_Patterns)
        Set_Refinement_Pattern_Fields(Index_Of(Pattern_Pages, 7, shown(Tab_Patterns)));
      if (m.value1 == Tab_Phases) {
        const int j = Index_Of(Phase_Pages, 8, shown(Tab_Phases));
        chosen[static_cast<std::size_t>(j)] = Set_Refinement_Phase_Fields(j);
      }
      if (phase >= 1 && m.value1 >= Id_Pattern_Radio_1 && m.value1 < Id_Pattern_Radio_1 + 7)
        chosen[static_cast<std::size_t>(phase)] = m.value1 - Id_Pattern_Radio_1 + 1;
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel && m.dialog == Dlg_Refinement) break;
    if (m.value1 == Id_OK && m.dialog == Dlg_Refinement) {
      if (!Reductions_Fit(npatt)) continue;
      ok = true;
      break;
    }
    if (pattern >= 1 && pattern <= npatt) {
      if (m.value1 == Id_Background) Edit_Background(pattern);
      if (m.value1 == Id_Instrumental) Edit_Instrumental_Params(pattern);
      if (m.value1 == Id_Micro_Absorption) Edit_Microabsorption(pattern);
    }
    if (phase >= 1 && phase <= nphase) {
      const int p = chosen[static_cast<std::size_t>(phase)];
      if (m.value1 == Id_Atoms) Edit_Atoms(phase);
      if (m.value1 == Id_Prop_Vectors) Edit_Propagation_Vectors(phase);
      if (m.value1 == Id_Profile && p >= 1) {
        if (std::abs(qd::Phase_Pat(phase, p).Irf) == 4)
          Edit_Integrated_Intensities(phase, p);
        else
          Edit_Profile_Params(phase, p);
      }
      if (m.value1 == Id_Further && p >= 1) Edit_Rigid_Body_Params(phase, p);
      if (m.value1 == Id_Micro_Structure && p >= 1) Edit_Size_Strain(phase, p);
      if (m.value1 == Id_Hkl_Shifts && p >= 1) Edit_HKL_Shifts(phase, p);
    }
    kit::WDialogSelect(Dlg_Refinement);
  }
  if (ok) {
    // The weighting models and reduction factors of the pattern pages.
    for (int k = 1; k <= std::min(npatt, 7); ++k) {
      kit::WDialogSelect(Pattern_Pages[k - 1]);
      int which = 0;
      kit::WDialogGetRadioButton(Id_Least_Squares, which);
      if (which >= 1) qd::Pcr_Pat(k).IWGT = which - 1;
      // The factor as shown (a stored one beyond the field's range is shown
      // at its end) is kept; one typed is taken.
      int32_t& stored = qd::Pcr_Pat(k).ISTEP;
      int step = stored;
      kit::WClearError();
      kit::WDialogGetInteger(Id_Reduction, step);
      if (kit::WInfoError() == kit::Err_None && step != std::clamp(stored, 0, Reduction_Spin_Most))
        stored = step;
    }
  }
  kit::WDialogSelect(Dlg_Refinement);
  kit::WDialogUnload();
}

namespace {

// A dialog that shows one numbered item (a pattern, a phase) at a time:
// its number field chooses it, Delete removes it (a later item moves into
// its place and is shown; for the last one only the count drops), Add
// copies it as a new last item. Delete and Add act at once; what is typed
// is stored by OK only, Cancel drops it.
struct Item_Dialog {
  int dialog = 0;
  int number_field = 0;
  int* count = nullptr;
  int most = 0;
  Typed (*read)() = nullptr;
  // Whether what was typed for an item may be stored (false: refused, the
  // user told why).
  bool (*accept)(int, const Typed&) = nullptr;
  void (*store)(int, const Typed&) = nullptr;
  void (*show)(int, const Typed*) = nullptr;
  void (*remove)(int) = nullptr;
  // A copy of item k (the first item from the defaults for 0); false with
  // the reason, said to the user, when it is refused.
  bool (*copy)(int, std::string&) = nullptr;
};

void Edit_Items(const Item_Dialog& d) {
  int& n = *d.count;
  // typed[k - 1]: what was typed for item k, once it was shown.
  std::vector<std::optional<Typed>> typed(static_cast<std::size_t>(std::max(n, 0)));
  const auto typed_for = [&](int k) -> std::optional<Typed>& {
    return typed[static_cast<std::size_t>(k - 1)];
  };
  const auto show = [&](int k) { d.show(k, k >= 1 && typed_for(k) ? &*typed_for(k) : nullptr); };
  const auto take = [&](int k) {
    if (k >= 1 && k <= n) typed_for(k) = d.read();
  };
  kit::WDialogLoad(d.dialog);
  int k = n >= 1 ? 1 : 0;
  show(k);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool ok = false;
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed && m.value1 == d.number_field) {
      take(k);
      k = std::clamp(Get_Count(d.number_field, n), std::min(1, n), n);
      show(k);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_OK) {
      take(k);
      bool accepted = true;
      for (int i = 1; i <= n && accepted; ++i) accepted = !typed_for(i) || d.accept(i, *typed_for(i));
      if (!accepted) continue;
      ok = true;
      break;
    }
    if (m.value1 == Id_Delete && k >= 1) {
      if (k < n) {
        d.remove(k);
        typed.erase(typed.begin() + (k - 1));
        n -= 1;
      } else {
        n = std::max(n - 1, 0);
        typed.resize(static_cast<std::size_t>(n));
        k = n;
      }
      show(k);
    }
    if (m.value1 == Id_Add && n < d.most) {
      take(k);
      if (std::string reason; d.copy(k, reason)) {
        n += 1;
        typed.push_back(k >= 1 ? typed_for(k) : std::nullopt);
        k = n;
      } else if (!reason.empty()) {
        Error_Box(reason);
      }
      show(k);
    }
  }
  if (ok)
    for (int i = 1; i <= n; ++i)
      if (typed_for(i)) d.store(i, *typed_for(i));
  kit::WDialogUnload();
}

// Add: a copy of the item shown, or the first one from the defaults.
bool Add_Pattern(int k, std::string&) { return k >= 1 ? qd::Copy_Pattern(k) : doc::Add_First_Pattern(""); }
bool Add_Phase(int k, std::string& reason) {
  return k >= 1 ? doc::Copy_Phase(k, reason) : doc::Add_First_Phase();
}

}  // namespace

void Edit_Patterns() {
  Edit_Items({Dlg_Patterns, Id_Pattern_Number, &qd::Dim.NPATT, doc::Max_Patterns, Read_Pattern,
              Accept_Pattern, Store_Pattern, Show_Pattern, doc::Delete_Pattern, Add_Pattern});
}

void Edit_Phases() {
  Edit_Items({Dlg_Phases, Id_Phase_Number, &qd::Pcr.NPHASE, doc::Max_Phases, Read_Phase, Accept_Phase,
              Store_Phase, Show_Phase, doc::Delete_Phase, Add_Phase});
}

int Run_Editor(const std::string& path) {
  kit::Use_Resources(&Editor_Resources());
  doc::Install_Stubs();
  doc::Close_Document();
  // A name of the command line is one of the folder the session starts in.
  doc::Document_Folder.clear();
  if (!kit::WindowOpen("Kadix", 900, 600, Main_Menu)) return 1;
  kit::WDialogLoad(Dlg_Main);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  // A control file that cannot be read is said; the window stays for
  // another.
  if (!path.empty() && !Open_From(path)) kit::Start_File_Not_Read(vdl::Trimmed(Open_Error, vdl::Trim::Both));
  Show_Document();
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) {
      Take_Title();
      if (May_Drop_Edits(true)) break;
      continue;
    }
    if (m.type == kit::Menu_Select) {
      if (!File_Command(m.value1)) break;
      continue;
    }
    if (m.type == kit::Field_Changed && m.value1 == Id_Title) {
      Take_Title();
      continue;
    }
    if (m.type != kit::Push_Button || m.dialog != Dlg_Main) continue;
    Take_Title();
    if (m.value1 == Id_Refinement) Edit_Refinement();
    if (m.value1 == Id_Patterns) Edit_Patterns();
    if (m.value1 == Id_Phases) Edit_Phases();
    if (m.value1 == Id_Constraints) Edit_Constraints();
    if (m.value1 == Id_Restraints) Edit_Restraints();
    Show_Document();
  }
  kit::WDialogSelect(Dlg_Main);
  kit::WDialogUnload();
  return 0;
}

}  // namespace editor::shell
