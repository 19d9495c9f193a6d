// absentia's dialog 102 over the kit.
#include "absentia/gui/gui.hpp"

#include <algorithm>
#include <cstdio>

#include "absentia/model/model.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace absentia::gui {

namespace {

namespace m = absentia::model;

// Handle of the information window; a negative value means not opened yet. Show_Model_Output opens
// it with the first lines, and Run_Dialog asks it whether there is anything to close with a last
// word.
int Info_Window = -1;
// How many lines of m::Screen are already in the window. The model only adds to its list, and this
// count marks where the next showing goes on.
std::size_t Lines_Shown = 0;
// Whether the last press of Run could not go (its error box shown).
bool Last_Run_Failed = false;
// The text put in the window so far in this session, kept so that Information_Text can return it
// without asking the editor.
std::string Info_Text;

std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

// Shows what the model left: its message boxes, and its new lines in the
// information window (opened by the first).
void Show_Model_Output() {
  // The boxes come before the new lines, in the order in which the model left them.
  for (const auto& msg : m::Messages) {
    switch (msg.kind) {
      case m::Box::Error:
        kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, msg.text, "Error Message");
        break;
      case m::Box::Note: kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, msg.text, ""); break;
      case m::Box::Warning:
        kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, msg.text, "Warning");
        break;
    }
  }
  // Emptied once shown, or the next call would put up the same boxes again.
  m::Messages.clear();
  // No new lines: the window is neither opened nor brought forward.
  if (m::Screen.size() <= Lines_Shown) return;
  if (Info_Window < 0) {
    kit::Child_Options o;
    Info_Window = kit::WindowOpenChild("Information window", o);
    kit::Editor_Options e;
    e.view_only = true;
    e.font = kit::Font_Courier_New;
    kit::WEditFile("", e);
  }
  // The new lines are gathered into one text and put in the editor with a single call, while
  // Lines_Shown moves up to the end of the list.
  std::string text;
  for (; Lines_Shown < m::Screen.size(); ++Lines_Shown) text += m::Screen[Lines_Shown] + "\r\n";
  Info_Text += text;
  kit::WindowSelect(Info_Window);
  kit::WEditPutTextPart(text, static_cast<int>(Info_Text.size()) + 1);
  // The field calls elsewhere name a field but no dialog, so the main dialog has to be made
  // current again after the work in the window.
  kit::WDialogSelect(Dialog_Main);
}

// Changes only which fields can be used. The settings are left to the callers, some of which set
// Powder themselves.
void Single_Crystal_States() {
  kit::WDialogFieldState(Label_N_Sigma, kit::Field_Enabled);
  kit::WDialogFieldState(Field_N_Sigma, kit::Field_Enabled);
  for (int f : {Label_Max_Angle, Field_Max_Angle, Label_N_Fwhm, Field_N_Fwhm})
    kit::WDialogFieldState(f, kit::Field_Disabled);
}

void Powder_States() {
  kit::WDialogFieldState(Label_N_Sigma, kit::Field_Disabled);
  kit::WDialogFieldState(Field_N_Sigma, kit::Field_Disabled);
  for (int f : {Label_Max_Angle, Field_Max_Angle, Label_N_Fwhm, Field_N_Fwhm})
    kit::WDialogFieldState(f, kit::Field_Enabled);
}

// Shows the first of the three single-crystal formats. Layout is not set here; Get_Dialog_Values
// takes it from the menu when Run is pressed.
void Show_Single_Crystal() {
  kit::WDialogPutOption(Field_Format, 1);
  m::Settings.Powder = false;
  Single_Crystal_States();
  kit::WDialogPutReal(Field_N_Sigma, m::Settings.N_Sigma, "(f4.2)");
}

// Option 4 is the powder format. Settings.Powder is not set here: Browse sets it before the call,
// and Put_Dialog_Values calls only when it is already true.
void Show_Powder() {
  kit::WDialogPutOption(Field_Format, 4);
  Powder_States();
  kit::WDialogPutReal(Field_Max_Angle, m::Settings.Max_Angle);
  kit::WDialogPutReal(Field_N_Fwhm, m::Settings.N_Fwhm);
}

// The letters stand in the order of the dialog's list, so a letter's index plus one is its option:
// R has index 3 and is option 4. The starts in System_Position follow the same order and must
// change along with it.
constexpr std::string_view System_Letters = "MOTRHC";

// The list position of a crystal-system name ("Monoclinic", ...), 0 none.
int System_Position(std::string_view name) {
  const std::string n = vdl::strings::Lower_Copy(Trim(name));
  // Three letters are enough to tell the names apart: "Tetragonal" matches the third start and
  // gives 3.
  const char* starts[] = {"mon", "ort", "tet", "rho", "hex", "cub"};
  for (int i = 0; i < 6; ++i)
    if (n.rfind(starts[i], 0) == 0) return i + 1;
  // Trigonal shares the rhombohedral place in the list. Its names are compared whole, since a
  // start of "tri" would also take in "triclinic", which has no place and gives 0.
  if (n == "trigonal" || n == "trigonalh" || n == "rhomboedric") return 4;
  return 0;
}

// Finds the crystal system by building the space group from its symbol. The symmetry error is a
// shared flag, so it is cleared before the call and read right after; a symbol that fails gives 0,
// as a blank one does.
int Group_System_Position(const std::string& symbol) {
  if (Trim(symbol).empty()) return 0;
  vdl::symmetry::Init_Err_Symmetry();
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup(Trim(symbol), group);
  if (vdl::symmetry::Err_Symmetry) return 0;
  // A trigonal group in hexagonal axes is still a trigonal setting.
  return System_Position(group.Crystal_System);
}

void Put_Dialog_Values() {
  const auto& s = m::Settings;
  kit::WDialogPutString(Field_Code, Trim(s.Code));
  kit::WDialogPutString(Field_Title, Trim(s.Title));
  std::string cell;
  // With no cell length above 0.1 the field is left blank and not filled with zeros.
  // Get_Dialog_Values then refuses the run until six numbers are typed.
  if (s.Cell[0] > 0.1f || s.Cell[1] > 0.1f || s.Cell[2] > 0.1f)
    cell = records::Formatted_Text("(3f8.4,3f8.3)",
                                   {s.Cell[0], s.Cell[1], s.Cell[2], s.Cell[3], s.Cell[4], s.Cell[5]});
  kit::WDialogPutString(Field_Cell, Trim(cell));
  if (s.Lambda > 0.05f) kit::WDialogPutReal(Field_Lambda, s.Lambda, "(f12.4)");
  // A letter that is not in the list, such as the blank stored for no choice, leaves the option as
  // it is.
  if (const auto p = System_Letters.find(s.System); p != std::string_view::npos)
    kit::WDialogPutOption(Field_System, static_cast<int>(p) + 1);
  kit::WDialogPutCheckBox(Field_Centred, s.Centring == 'Y' || s.Centring == 'y');
  kit::WDialogPutString(Field_File, s.Hkl_File);
  // s refers to the live settings, so clearing Powder here also settles the test below: the powder
  // fields are shown only when Layout lies outside 0 to 2.
  if (s.Layout >= 0 && s.Layout <= 2) {
    kit::WDialogPutOption(Field_Format, s.Layout + 1);
    m::Settings.Powder = false;
    Single_Crystal_States();
    kit::WDialogPutReal(Field_N_Sigma, s.N_Sigma, "(f4.2)");
  }
  if (s.Powder) Show_Powder();
  kit::WDialogPutReal(Field_Threshold, s.Threshold, "(f8.2)");
}

// Dialog to settings with the checks; false when the run cannot go.
bool Get_Dialog_Values() {
  auto& s = m::Settings;
  s.Error = 0;
  kit::WClearError();
  std::string cell;
  kit::WDialogGetString(Field_Code, s.Code);
  kit::WDialogGetString(Field_Title, s.Title);
  kit::WDialogGetString(Field_Cell, cell);
  float numbers[20] = {};
  int32_t integers[20] = {};
  int32_t count = 0;
  // Counts the numbers in the typed text. Exactly six are wanted, three lengths and three angles:
  // "10 10 10 90 90" gives five and is refused, and the stored cell is not overwritten.
  vdl::strings::GETNUM(cell, numbers, integers, count);
  if (count != 6) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, "Bad Cell Parameters!", "Error Message");
    s.Error = 1;
    return false;
  }
  for (int i = 0; i < 6; ++i) s.Cell[i] = numbers[i];
  // A blank wavelength is no error: only the powder merit needs one, and
  // the powder run refuses to go without it.
  kit::WDialogGetReal(Field_Lambda, s.Lambda);
  // Asked straight after the wavelength is read and before the other numbers, so that this one
  // field can be forgiven on its own.
  if (kit::WInfoError(1) != kit::Err_None) s.Lambda = 0.0f;
  bool centred = true;
  kit::WDialogGetCheckBox(Field_Centred, centred);
  s.Centring = centred ? 'Y' : 'N';
  s.Centred_Test = centred;
  int system = 0;
  kit::WDialogGetMenu(Field_System, system);
  // Option 4 becomes 'R'; an option outside 1 to 6 becomes a blank.
  s.System = system >= 1 && system <= 6 ? System_Letters[static_cast<std::size_t>(system - 1)] : ' ';
  std::string file;
  kit::WDialogGetString(Field_File, file);
  // The file is read from the working folder (Browse made it the one
  // holding the file): a folder part of the field is not followed.
  if (const auto sep = file.rfind('/'); sep != std::string::npos) file = file.substr(sep + 1);
  s.Hkl_File = file;
  // Whether the file is a CIF goes by the name now in the field, in capitals or not, so a name
  // typed by hand works as well as one chosen with Browse.
  s.Cif = vdl::strings::Lower_Copy(file).ends_with(".cif");
  kit::WDialogGetReal(Field_Threshold, s.Threshold);
  int format = 1;
  kit::WDialogGetMenu(Field_Format, format);
  // Options 1 to 3 are stored as Layout 0 to 2; anything else is powder, and Layout then keeps its
  // earlier value. Only the fields of the chosen format are read, so a bad number in a disabled
  // field does not stop the run.
  if (format >= 1 && format <= 3) {
    s.Layout = format - 1;
    s.Powder = false;
    kit::WDialogGetReal(Field_N_Sigma, s.N_Sigma);
  } else {
    s.Powder = true;
    kit::WDialogGetReal(Field_Max_Angle, s.Max_Angle);
    kit::WDialogGetReal(Field_N_Fwhm, s.N_Fwhm);
  }
  // Covers the numbers read since the wavelength, namely the threshold and the fields of the
  // chosen format, and a blank file name.
  if (kit::WInfoError(1) != kit::Err_None || Trim(s.Hkl_File).empty()) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                     "Please, Check your Input Information. Try again!", "Warning");
    s.Error = 1;
    return false;
  }
  return true;
}

// Takes a reflection file and fills the dialog from what its head tells. What it cannot find stays
// as the user left it, and Run reads the dialog again, so the user can still correct each value.
void Browse() {
  std::string path;
  kit::WSelectFile("Reflections File|*.hkl;*.cif|", kit::Load_Dialog | kit::Dir_Change, path,
                   "Load Reflections File");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(path).empty()) return;
  kit::WDialogPutString(Field_File, path);
  const auto sep = path.rfind('/');
  // The field shows the full path, but the settings hold the bare name: Dir_Change has made the
  // file's folder the working one, and the file is opened from there.
  const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  m::Settings.Hkl_File = name;
  const vdl::strings::File_Name_Parts parts = vdl::strings::Split_File_Name(name);
  m::Settings.Cif = vdl::strings::Lower_Copy(parts.extension) == ".cif";
  kit::WDialogGetString(Field_Code, m::Settings.Code);
  // A code already typed is kept; only a blank one is taken from the file's name, in small
  // letters.
  if (Trim(m::Settings.Code).empty()) {
    m::Settings.Code = vdl::strings::Lower_Copy(parts.code);
    kit::WDialogPutString(Field_Code, m::Settings.Code);
  }
  std::vector<std::string> lines;
  if (std::string reason; !m::Read_Lines(name, lines, &reason)) {
    m::Messages.push_back({m::Box::Error, "Sorry, the file " + name + " cannot be opened" +
                                              (reason.empty() ? std::string() : ": " + reason)});
    Show_Model_Output();
    return;
  }
  // A CIF fixes the format: Layout 2, which is option 3 of the menu, and single crystal. Its
  // header then fills the cell, the system and the wavelength where it has them.
  if (m::Settings.Cif) {
    m::Settings.Powder = false;
    m::Settings.Layout = 2;
    kit::WDialogPutOption(Field_Format, 3);
    Single_Crystal_States();
    const m::Cif_Header header = m::Read_Cif_Header(name, lines);
    if (header.cell_read) {
      const auto& c = header.cell;
      std::copy(c.begin(), c.end(), m::Settings.Cell);
      kit::WDialogPutString(
          Field_Cell, Trim(records::Formatted_Text("(3f15.5,3f8.4)", {c[0], c[1], c[2], c[3], c[4], c[5]})));
    }
    int position = System_Position(header.crystal_system);
    // The cell setting is a second source, used only when the crystal system is absent or not in
    // the list.
    if (position == 0) position = System_Position(header.cell_setting);
    if (position > 0) kit::WDialogPutOption(Field_System, position);
    if (!Trim(header.wave).empty() && records::Read_List(header.wave, {m::Settings.Lambda}) == records::Ok)
      kit::WDialogPutReal(Field_Lambda, m::Settings.Lambda, "(f12.5)");
    // Shows whatever messages or lines are waiting after the header has been read.
    Show_Model_Output();
    return;
  }
  // Only the first 150 characters are searched, so a label further along is not found. An empty
  // file gives an empty line and is shown as single crystal.
  const std::string first = lines.empty() ? std::string()
                                          : lines[0].substr(0, std::min<std::size_t>(lines[0].size(), 150));
  // The word "Pattern" in the first line is what marks a powder file.
  if (first.find("Pattern") == std::string::npos) {
    Show_Single_Crystal();
  } else {
    m::Settings.Powder = true;
    Show_Powder();
  }
  kit::WDialogPutReal(Field_Threshold, m::Settings.Threshold, "(f8.2)");
  if (const auto at = first.find("Lambda:"); at != std::string::npos) {
    // Read into a local first, so that text which is no number leaves the stored wavelength
    // unchanged.
    float lambda = 0.0f;
    if (records::Read_List(first.substr(at + 7), {lambda}) == records::Ok) {
      m::Settings.Lambda = lambda;
      kit::WDialogPutReal(Field_Lambda, lambda, "(f12.4)");
    }
  }
  if (const auto at = first.find("CELL:"); at != std::string::npos)
    kit::WDialogPutString(Field_Cell, Trim(first.substr(at + 5)));
  if (lines.size() > 1) {
    const std::string second = lines[1].substr(0, std::min<std::size_t>(lines[1].size(), 150));
    if (const auto at = second.find("SPGr:"); at != std::string::npos) {
      std::string symbol = second.substr(at + 5);
      // Whatever follows "<-" is cut off: from "P 21/c <- ..." the symbol "P 21/c" remains, which
      // is monoclinic and selects option 1.
      if (const auto arrow = symbol.find("<-"); arrow != std::string::npos) symbol = symbol.substr(0, arrow);
      if (const int p = Group_System_Position(symbol); p > 0) kit::WDialogPutOption(Field_System, p);
    }
  }
}

// Keeps settings and enabled fields in step with the menu while the user is choosing. The numbers
// in the fields are not read here; that waits for Run.
void Format_Changed() {
  int format = 1;
  kit::WDialogGetMenu(Field_Format, format);
  if (format >= 1 && format <= 3) {
    m::Settings.Layout = format - 1;
    m::Settings.Powder = false;
    Single_Crystal_States();
  } else {
    m::Settings.Powder = true;
    Powder_States();
  }
}

// Shows the dialog without blocking and serves its messages until Exit is pressed or the window is
// closed. Each press of Run reads the whole dialog, runs the model and shows its output before the
// next message is taken.
void Run_Dialog() {
  kit::WDialogLoad(Dialog_Main);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  Put_Dialog_Values();
  for (;;) {
    const kit::Message msg = kit::WMessage();
    if (msg.type == kit::Close_Request) break;
    if (msg.type == kit::Push_Button) {
      if (msg.value1 == Button_Exit) {
        // The closing lines are added only when the window is open, so leaving without a run does
        // not open one. They are shown before the dialog is unloaded, since Show_Model_Output
        // selects that dialog at its end.
        if (Info_Window >= 0) {
          m::Screen.insert(m::Screen.end(), {"   ", " Program finished OK!", "   "});
          Show_Model_Output();
        }
        kit::WDialogUnload(Dialog_Main);
        break;
      }
      if (msg.value1 == Button_Browse) Browse();
      if (msg.value1 == Button_Run) {
        // The session ends with status 1 when its last run could not go
        // (bad cell, no reflection file, too few good reflections to
        // select from) as a shell that started it sees.
        Last_Run_Failed = !Get_Dialog_Values();
        if (!Last_Run_Failed) {
          // Messages may be waiting from before, and only those added from this position on belong
          // to this run.
          const std::size_t before = m::Messages.size();
          const bool stopped = m::Select_Space_Groups() < 0;
          // A run fails when the model returns a negative number or leaves an error box; notes and
          // warnings do not count. Each run sets the flag anew, so a good run after a bad one
          // clears it.
          Last_Run_Failed = stopped || std::any_of(m::Messages.begin() + static_cast<std::ptrdiff_t>(before),
                                                   m::Messages.end(), [](const m::Message& x) {
                                                     return x.kind == m::Box::Error;
                                                   });
          // Must follow the test above, because showing the messages empties the list that the
          // test looks through.
          Show_Model_Output();
        }
      }
      if (msg.value1 == Button_Help) kit::WHelpSuitePage("Html/absentia.html");
    } else if (msg.type == kit::Field_Changed && msg.value1 == Field_Format && msg.value2 == Field_Format) {
      Format_Changed();
    }
  }
}

}  // namespace

std::string Information_Text() { return Info_Text; }

// Runs one session from a clean start and returns its exit status: 1 when the folder cannot be
// entered, the input file is refused, a report failed or the last run could not go, else 0.
int Run_Session(const std::vector<std::string>& arguments) {
  // These variables outlive a session, so they are reset here; an old window handle or line count
  // would make a second session in the same process skip output.
  Info_Window = -1;
  Lines_Shown = 0;
  Info_Text.clear();
  m::Init_Run_Settings();
  m::Report_Failed = false;
  kit::Use_Resources(&Absentia_Resources());
  kit::WindowOpen("Absentia", 900, 700);
  if (!arguments.empty()) {
    // Only the first argument is used. The settings are initialised before it is taken, and the
    // working folder is changed before the input file is read.
    const std::string folder = m::Take_Command_Argument(kit::Argument_File(arguments[0]));
    if (!folder.empty()) {
      kit::IOsDirChange(folder);
      if (kit::WInfoError(1) != kit::Err_None) {
        kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, "The folder " + folder + " cannot be entered",
                         "Error Message");
        return 1;
      }
    }
  }
  // Without an input file the dialog simply opens with the initial settings.
  if (!Trim(m::Settings.Input_File).empty()) {
    m::Read_Input_Data();
    if (m::Settings.Error != 0) {
      // The run ends here: what stopped it is said where a shell that
      // started it sees it, as well as in its box.
      for (const auto& msg : m::Messages) std::fprintf(stderr, " => %s\n", msg.text.c_str());
      Show_Model_Output();
      return 1;
    }
  }
  // Cleared just before the dialog, so a session in which Run is never pressed does not fail
  // through an earlier one.
  Last_Run_Failed = false;
  Run_Dialog();
  // The condition covers both flags: either one alone makes the status 1.
  return m::Report_Failed || Last_Run_Failed ? 1 : 0;
}

// The entry for the windowed program: the view hands over its start arguments, and the status of
// Run_Session is returned to it.
const kit::qt::Program Windowed_Program{
    "absentia", "usage: absentia [keyword-file] [view options]", 1,
    [](const kit::qt::View_Start& start) { return Run_Session(start.arguments); }};

}  // namespace absentia::gui
