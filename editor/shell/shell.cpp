// The editor's main window, its File menu and main dialog, and the
// Refinement, Patterns and Phases dialogs.
#include "editor/shell/shell.hpp"

#include <algorithm>
#include <array>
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
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::shell {

namespace {

using namespace editor::pages;
namespace doc = editor::document;

constexpr const char* Pcr_Filter = "Control files (*.pcr)|*.pcr|All files (*)|*|";

bool Save_To(const std::string& path) {
  std::string error;
  if (doc::Save_Document(path, error)) return true;
  Error_Box(error);
  return false;
}

bool Open_From(const std::string& path) {
  std::string error;
  if (doc::Open_Document(path, error)) return true;
  Error_Box(error);
  return false;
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

// The title from the main dialog into the document.
void Take_Title() {
  if (!doc::Document_Open) return;
  kit::WDialogSelect(Dlg_Main);
  std::string title;
  kit::WDialogGetString(Id_Title, title);
  qd::Pcr.Pcr_Title = vdl::Trimmed(vdl::Fit(title, qd::Title_Length), vdl::Trim::Trailing);
}

// What the user typed for one item of the Patterns or Phases dialog, kept
// until OK stores it.
struct Typed {
  bool has_weight = false;
  double weight = 0.0;
  std::string text;  // the data file or the phase name
};

// The weight and the data file typed for the pattern shown.
Typed Read_Pattern() {
  Typed t;
  kit::WClearError();
  kit::WDialogGetReal(Id_Weight, t.weight);
  t.has_weight = kit::WInfoError() == kit::Err_None;
  kit::WDialogGetString(Id_Data_File, t.text);
  t.text = vdl::Trimmed(t.text, vdl::Trim::Both);
  return t;
}

void Store_Pattern(int k, const Typed& t) {
  if (k < 1 || k > qd::Dim.NPATT) return;
  if (t.has_weight) qd::Pcr_Pat(k).Pattern_Weight = static_cast<float>(t.weight);
  if (!t.text.empty())
    qd::pcr_reader::Split_Data_File_Name(t.text, qd::Pcr.File_Names[static_cast<std::size_t>(k)],
                                         qd::Pcr_Pat(k).Data_Ext);
}

void Show_Pattern(int k, const Typed* typed) {
  const int npatt = qd::Dim.NPATT;
  kit::WDialogRangeInteger(Id_Pattern_Number, std::min(1, npatt), std::max(npatt, 1));
  kit::WDialogPutInteger(Id_Pattern_Number, k);
  for (int f : {Id_Weight, Id_Data_File, Id_Delete})
    kit::WDialogFieldState(f, k >= 1 ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogFieldState(Id_Add,
                         k >= 1 && npatt < doc::Max_Patterns ? kit::Field_Enabled : kit::Field_Disabled);
  if (k < 1) return;
  kit::WDialogPutReal(Id_Weight, typed && typed->has_weight ? typed->weight : qd::Pcr_Pat(k).Pattern_Weight,
                      "(f10.4)");
  kit::WDialogPutString(Id_Data_File,
                        typed && !typed->text.empty()
                            ? typed->text
                            : qd::Pcr.File_Names[static_cast<std::size_t>(k)] + qd::Pcr_Pat(k).Data_Ext);
}

Typed Read_Phase() {
  Typed t;
  kit::WDialogGetString(Id_Phase_Name, t.text);
  return t;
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
  kit::WDialogFieldState(Id_Add,
                         k >= 1 && nphase < doc::Max_Phases ? kit::Field_Enabled : kit::Field_Disabled);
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
      if (kit::WInfoCommonDialog() == kit::Common_OK && !name.empty()) Save_To(name);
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
      int step = qd::Pcr_Pat(k).ISTEP;
      kit::WClearError();
      kit::WDialogGetInteger(Id_Reduction, step);
      if (kit::WInfoError() == kit::Err_None) qd::Pcr_Pat(k).ISTEP = step;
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
  void (*store)(int, const Typed&) = nullptr;
  void (*show)(int, const Typed*) = nullptr;
  void (*remove)(int) = nullptr;
  bool (*copy)(int) = nullptr;
  const char* refused = "";  // the message when a copy is refused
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
    if (m.value1 == Id_Add && k >= 1 && n < d.most) {
      take(k);
      if (d.copy(k)) {
        n += 1;
        typed.push_back(typed_for(k));
        k = n;
      } else if (*d.refused) {
        Error_Box(d.refused);
      }
      show(k);
    }
  }
  if (ok)
    for (int i = 1; i <= n; ++i)
      if (typed_for(i)) d.store(i, *typed_for(i));
  kit::WDialogUnload();
}

}  // namespace

void Edit_Patterns() {
  Edit_Items({Dlg_Patterns, Id_Pattern_Number, &qd::Dim.NPATT, doc::Max_Patterns, Read_Pattern, Store_Pattern,
              Show_Pattern, doc::Delete_Pattern, qd::Copy_Pattern, ""});
}

void Edit_Phases() {
  Edit_Items({Dlg_Phases, Id_Phase_Number, &qd::Pcr.NPHASE, doc::Max_Phases, Read_Phase, Store_Phase,
              Show_Phase, doc::Delete_Phase, qd::Copy_Phase,
              "The phase cannot be copied: the atoms of all phases would pass 830"});
}

int Run_Editor(const std::string& path) {
  kit::Use_Resources(&Editor_Resources());
  doc::Install_Stubs();
  doc::Close_Document();
  if (!kit::WindowOpen("Kadix", 900, 600, Main_Menu)) return 1;
  kit::WDialogLoad(Dlg_Main);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  if (!path.empty()) Open_From(path);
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
