// The viewer file of a crystal phase.
#include <array>
#include <cctype>
#include <string>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd::final_output {

namespace {

// Turns a crystal phase into the text records of a viewer file: title, group, cell, box, view and
// background, then atoms and bonds. Write_Qst_File sets this order and hands some modes to the
// magnetic or combined writers. The display options are free text inside the phase name, the cell
// info and the info of the atoms; keywords are mostly sought in an upper-case copy, whose
// positions then cut the original text. The functions keep no state between calls and share only
// the unit they write to.
constexpr std::size_t Work_Length = 132;

struct Colour {
  const char* name;
  float r, g, b;
};
constexpr std::array<Colour, 19> Colour_Table{{{"BLACK", 0.00f, 0.00f, 0.00f},
                                               {"WHITE", 1.00f, 1.00f, 1.00f},
                                               {"YELLOW", 1.00f, 1.00f, 0.00f},
                                               {"RED", 1.00f, 0.00f, 0.00f},
                                               {"GREEN", 0.00f, 1.00f, 0.00f},
                                               {"BLUE", 0.00f, 0.00f, 1.00f},
                                               {"GREY", 0.50f, 0.50f, 0.50f},
                                               {"VIOLET", 0.90f, 0.50f, 0.90f},
                                               {"CYAN", 0.00f, 1.00f, 1.00f},
                                               {"BROWN", 0.54f, 0.27f, 0.07f},
                                               {"DARKGREEN", 0.00f, 0.39f, 0.00f},
                                               {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                               {"ORANGE", 1.00f, 0.64f, 0.00f},
                                               {"SALMON", 0.97f, 0.50f, 0.44f},
                                               {"PINK", 1.00f, 0.75f, 0.79f},
                                               {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                               {"MAGENTA", 1.00f, 0.00f, 1.00f},
                                               {"PURPLE", 0.63f, 0.12f, 0.94f},
                                               {"GOLD", 1.00f, 0.84f, 0.00f}}};

// The last entry of the colour table found in the text (padded to the work
// length, so that a name at its end is found), with its position.
const Colour* Find_Colour(const std::string& text, std::size_t& at) {
  // Names are padded to 9 characters, so a shorter one matches only with blanks behind it: RED
  // needs six, which "RED 0.5" lacks. Nothing is required in front, so GREEN also matches the end
  // of DARKGREEN. The backward scan meets DARKGREEN, SEAGREEN and DEEPPINK first; a new name that
  // ends in another one must therefore stand after it in the table.
  const std::string padded = vdl::Padded(text, Work_Length);
  for (std::size_t n = Colour_Table.size(); n-- > 0;) {
    at = padded.find(vdl::Padded(Colour_Table[n].name, 9));
    if (at != std::string::npos) return &Colour_Table[n];
  }
  return nullptr;
}

// The components and a constant fourth value of 1 in fields of five characters: ORANGE gives "
// 1.00 0.64 0.00 1.00", whose leading blank parts it from the text in front.
std::string Numbers(const Colour& c) {
  return records::Write_Formatted("(4f5.2)", {c.r, c.g, c.b, 1.0f}).front();
}

// The element field: first letter upper case, second lower case, a digit
// in second place blanked.
std::string Element_Field(const std::string& species) {
  // Padding guarantees the two characters changed below, even for an empty species. "FE3+" becomes
  // "Fe3+" and "O2" becomes "O" with blanks; the third and fourth characters stay as they are.
  std::string e = vdl::Padded(species, 4).substr(0, 4);
  e[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(e[0])));
  e[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
  if (e[1] >= '0' && e[1] <= '9') e[1] = ' ';
  return e;
}

}  // namespace

std::string Colour_Rule(const std::string& display) {
  if (vdl::strings::Upper_Copy(display).find("COLOR") == std::string::npos) return display;
  std::size_t at = 0;
  // Everything from the colour name on is replaced, so text behind it is dropped: "color red"
  // becomes "color  1.00 0.00 0.00 1.00". A text naming no colour of the table is returned
  // unchanged.
  if (const Colour* c = Find_Colour(vdl::strings::Upper_Copy(display), at))
    return display.substr(0, at) + Numbers(*c);
  return display;
}

void Cell_Box_Lines(const Phase_Control& pc, int unit, bool trim_info) {
  const std::string info = vdl::Padded(pc.Cell_Info, Info_Length);
  const std::string upper_info = vdl::strings::Upper_Copy(info);
  const auto box = upper_info.find("BOX"), hash = upper_info.find('#');
  // The options begin after the '#', or at the start of the text when there is none.
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  std::string tail, box_line = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  if (box != std::string::npos) {
    // A BOX in front of the '#' leaves the tail empty; without this test the unsigned length would
    // wrap.
    tail = box > from ? info.substr(from, box - from) : std::string();
    box_line = info.substr(box);
    if (trim_info) box_line = vdl::Trimmed(box_line, vdl::Trim::Trailing);
  } else {
    // Without a BOX the info counts only behind a '#'; a text with neither is passed over for the
    // default display and the default box.
    tail = hash != std::string::npos ? info.substr(hash + 1) : " DISPLAY MULTIPLE";
  }
  if (trim_info) tail = vdl::Trimmed(tail, vdl::Trim::Trailing);
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  (void)records::Write_Readable(unit, "(a,3f12.6,3f9.4,2x,a)",
                                {"CELL ", len[0], len[1], len[2], ang[0], ang[1], ang[2], tail},
                                "the cell of the viewer file", true);
  records::Write_Record(unit, box_line);
}

void Cell_View_Lines(const Phase_Control& pc, int unit, bool trim_info) {
  const std::string name = vdl::Fit(pc.Phase_Name, Phase_Name_Length);
  const std::string upper_name = vdl::strings::Upper_Copy(vdl::Fit(name, Work_Length));
  // A key found later in the list overwrites an earlier one. SVIEW has to follow VIEW, since VIEW
  // also matches inside it and would lose the leading S.
  std::string view, background;
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const auto at = upper_name.find(key); at != std::string::npos)
      view = vdl::Fit(name.substr(at), Work_Length);
  if (!vdl::Trimmed(view, vdl::Trim::Trailing).empty()) {
    // The view text is cut at BKG so that the background gets a record of its own: "VIEW 1 0 0 BKG
    // WHITE" splits into "VIEW 1 0 0 " and " WHITE".
    if (const auto at = view.find("BKG"); at != std::string::npos) {
      background = view.substr(at + 3);
      view.resize(at);
    }
  } else if (const auto at = upper_name.find("BKG"); at != std::string::npos) {
    background = upper_name.substr(at + 3);
  }

  Cell_Box_Lines(pc, unit, trim_info);
  if (!vdl::Trimmed(view, vdl::Trim::Trailing).empty())
    records::Write_Record(unit, vdl::Trimmed(view, vdl::Trim::Trailing));
  if (!vdl::Trimmed(background, vdl::Trim::Trailing).empty()) {
    std::size_t at = 0;
    // A background that names no colour of the table, such as one given in numbers, is written as
    // it stands.
    if (const Colour* c = Find_Colour(background, at)) background = Numbers(*c);
    records::Write_Record(unit, "BKG " + vdl::Trimmed(background, vdl::Trim::Trailing));
  }
}

std::string Display_Text(const Atom_Params& a) {
  const std::string text = vdl::Padded(a.Atom_Info, Info_Length);
  const std::string upper = vdl::strings::Upper_Copy(text);
  const auto h = upper.find('#');
  const std::size_t start = h == std::string::npos ? 0 : h + 1;
  // The display options end where the bonding text begins. The first key of the list that occurs
  // sets the end, whichever stands first in the text. The cut also leaves a colour name last,
  // where the padding in Find_Colour lets it match.
  std::size_t end = Info_Length;
  for (const char* key : {"BOND", "CONN", "POLY"})
    if (const auto at = upper.find(key); at != std::string::npos) {
      end = at;
      break;
    }
  // A bonding key in front of the '#' gives an empty display.
  return Colour_Rule(end > start ? text.substr(start, end - start) : std::string());
}

void Atom_Line(const Atom_Params& a, const std::string& element, float x, float y, float z, int unit) {
  const std::string display = Display_Text(a);
  (void)records::Write_Readable(unit, "(a,a,2x,a,2x,3f9.5,a,a)",
                                {"ATOM ", vdl::Padded(a.Atom_Label, Label_Length), element, x, y, z, "  ",
                                 vdl::Trimmed(display, vdl::Trim::Trailing)},
                                "atom " + std::string(vdl::Used(a.Atom_Label)) + " of the viewer file", true);
}

std::string Crystal_Element(const std::string& species) { return Element_Field(species); }

void Bond_Lines(int32_t atom_offset, int32_t nat, int unit) {
  // Atoms count from 1 across the phases, so an offset of 4 with 3 atoms covers atoms 5 to 7.
  for (int32_t k = atom_offset + 1; k <= atom_offset + nat; ++k) {
    const std::string text = vdl::Padded(Atom(k).Atom_Info, Info_Length);
    if (vdl::Trimmed(text, vdl::Trim::Trailing).empty()) continue;
    const std::string upper = vdl::strings::Upper_Copy(text);
    // Each key present gives its own record, running from the key to the end of the padded text.
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const auto at = upper.find(key); at != std::string::npos)
        records::Write_Record(unit, text.substr(at));
  }
}

void Write_Qst_File(int32_t ph, int32_t atom_offset, int unit, int32_t mode) {
  // Positive modes write only the magnetic block, without the head records below.
  if (mode > 0) {
    Write_Magnetic_Block(ph, atom_offset, unit, mode);
    return;
  }
  if (mode == -10) {
    Write_Combined_Qst(ph, atom_offset, unit);
    return;
  }
  const Phase_Control& pc = Phase(ph);
  records::Write_Record(unit, "!   FILE for QD_Studio: generated automatically by Quandrel ");
  records::Write_Record(unit, "!Title: " + vdl::Padded(pc.Phase_Name, Phase_Name_Length));
  // Mode -1 keeps just the lattice letter with " 1" unless Cen is 2, which drops the symmetry
  // operations other than the lattice centring.
  if (mode == -1 && pc.Cen != 2)
    records::Write_Record(unit, "SPACEG " + vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol) + " 1");
  else
    records::Write_Record(unit, "SPACEG " + detail::File_Group_Symbol(pc.Spg_Symbol, pc.Shubnikov_Phase));
  Cell_View_Lines(pc, unit, false);
  // Here the magnetic block takes the place of the atom and bond records, after the shared head.
  if (mode == -1) {
    Write_Magnetic_Block(ph, atom_offset, unit, mode);
    return;
  }
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k)
    Atom_Line(Atom(k), Element_Field(Atom(k).Atom_Type), Atom_Value(k, At_X), Atom_Value(k, At_Y),
              Atom_Value(k, At_Z), unit);
  Bond_Lines(atom_offset, pc.Nat, unit);
}

}  // namespace qd::final_output
