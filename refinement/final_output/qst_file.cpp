// The viewer file of a crystal phase.
#include <array>
#include <cctype>
#include <string>

#include "common/text.hpp"
#include "final_output/final_output.hpp"
#include "records/records.hpp"
#include "strings/text.hpp"

namespace qd::final_output {

namespace {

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
  const std::string padded = vdl::Padded(text, Work_Length);
  for (std::size_t n = Colour_Table.size(); n-- > 0;) {
    at = padded.find(vdl::Padded(Colour_Table[n].name, 9));
    if (at != std::string::npos) return &Colour_Table[n];
  }
  return nullptr;
}

std::string Numbers(const Colour& c) {
  return records::Write_Formatted("(4f5.2)", {c.r, c.g, c.b, 1.0f}).front();
}

// Without its trailing blanks.
std::string Trim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The element field: first letter upper case, second lower case, a digit
// in second place blanked.
std::string Element_Field(const std::string& species) {
  std::string e = vdl::Padded(species, 4).substr(0, 4);
  e[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(e[0])));
  e[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
  if (e[1] >= '0' && e[1] <= '9') e[1] = ' ';
  return e;
}

}  // namespace

void Write_Qst_File(int32_t ph, int32_t atom_offset, int unit) {
  const Phase_Control& pc = Phase(ph);
  const std::string name = vdl::Fit(pc.Phase_Name, Phase_Name_Length);
  const std::string upper_name = vdl::strings::Upper_Copy(vdl::Fit(name, Work_Length));
  std::string view, background;
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const auto at = upper_name.find(key); at != std::string::npos)
      view = vdl::Fit(name.substr(at), Work_Length);
  if (!Trim(view).empty()) {
    if (const auto at = view.find("BKG"); at != std::string::npos) {
      background = view.substr(at + 3);
      view.resize(at);
    }
  } else if (const auto at = upper_name.find("BKG"); at != std::string::npos) {
    background = upper_name.substr(at + 3);
  }

  records::Write_Record(unit, "!   FILE for QD_Studio: generated automatically by Quandrel ");
  records::Write_Record(unit, "!Title: " + vdl::Padded(name, Phase_Name_Length));
  records::Write_Record(unit, "SPACEG " + vdl::Padded(pc.Spg_Symbol, Spg_Symbol_Length));

  const std::string info = vdl::Padded(pc.Cell_Info, Info_Length);
  const std::string upper_info = vdl::strings::Upper_Copy(info);
  const auto box = upper_info.find("BOX"), hash = upper_info.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  std::string tail, box_line = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  if (box != std::string::npos) {
    tail = box > from ? info.substr(from, box - from) : std::string();
    box_line = info.substr(box);
  } else {
    tail = hash != std::string::npos ? info.substr(hash + 1) : " DISPLAY MULTIPLE";
  }
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  records::Write_Formatted(unit, "(a,3f12.6,3f9.4,2x,a)",
                           {"CELL ", len[0], len[1], len[2], ang[0], ang[1], ang[2], tail});
  records::Write_Record(unit, box_line);
  if (!Trim(view).empty()) records::Write_Record(unit, Trim(view));
  if (!Trim(background).empty()) {
    std::size_t at = 0;
    if (const Colour* c = Find_Colour(background, at)) background = Numbers(*c);
    records::Write_Record(unit, "BKG " + Trim(background));
  }

  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const std::string text = vdl::Padded(a.Atom_Info, Info_Length);
    const std::string upper = vdl::strings::Upper_Copy(text);
    const auto h = upper.find('#');
    const std::size_t start = h == std::string::npos ? 0 : h + 1;
    std::size_t end = Info_Length;
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const auto at = upper.find(key); at != std::string::npos) {
        end = at;
        break;
      }
    std::string display = end > start ? text.substr(start, end - start) : std::string();
    if (vdl::strings::Upper_Copy(display).find("COLOR") != std::string::npos) {
      std::size_t at = 0;
      if (const Colour* c = Find_Colour(vdl::strings::Upper_Copy(display), at))
        display = display.substr(0, at) + Numbers(*c);
    }
    records::Write_Formatted(unit, "(a,a,2x,a,2x,3f9.5,a,a)",
                             {"ATOM ", vdl::Padded(a.Atom_Label, Label_Length), Element_Field(a.Atom_Type),
                              Atom_Value(k, 1), Atom_Value(k, 2), Atom_Value(k, 3), "  ", Trim(display)});
  }
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const std::string text = vdl::Padded(Atom(k).Atom_Info, Info_Length);
    if (Trim(text).empty()) continue;
    const std::string upper = vdl::strings::Upper_Copy(text);
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const auto at = upper.find(key); at != std::string::npos)
        records::Write_Record(unit, text.substr(at));
  }
}

}  // namespace qd::final_output
