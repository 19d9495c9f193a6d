// The reflections menu and its six options.
#include "orbicon/reflections/reflections.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orbicon/console/console.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/asu.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/reflections/state.hpp"
#include "vdl/symmetry/listings.hpp"

namespace orbicon::reflections {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;
namespace rf = vdl::reflections;

namespace {

// Runs six reflection options as console dialogues: each reads a space group, then reflections or
// an interval, and shows or writes what the reflection library computes for them. Four options
// share Reflection_Passes, which keeps the group between passes and hands each typed reflection to
// the option's lambda; two of these lambdas work on the list built by Equivalents. The
// asymmetric-unit option and the file option have loops of their own, because one returns to the
// group question and the other also needs a cell and an interval. Titles clear the screen, hence
// the pauses after results.
constexpr std::string_view Group_Prompt = " => Space Group (HM/Hall/Num): ";

// The rules passed in are temporary strings, which live until this call ends; the views must not
// be kept beyond it.
void Title(std::string_view calculator, std::string_view title, std::string_view rule) {
  con::Clear_Screen();
  con::Lines({" ", calculator, " ", title, rule, " ", " "});
}

void Option_Title(int option) {
  constexpr std::string_view calc = "     GENERAL CRYSTALLOGRAPHY CALCULATOR ";
  // Option 6 has no case of its own and takes the default, so a new option needs a case here or it
  // shows the multiplicity title.
  switch (option) {
    case 1: Title(calc, "     Asymmetric Unit in Reciprocal Space", " " + std::string(43, '=')); break;
    case 2: Title(calc, "     Put Reflections in the Asymmetric Unit", " " + std::string(46, '=')); break;
    case 3: Title(calc, "     Systematic Absence of Reflections", "  " + std::string(39, '=')); break;
    case 4: Title(calc, "     List of equivalent reflections ", " " + std::string(38, '=')); break;
    case 5:
      Title("         GENERAL CRYSTALLOGRAPHY CALCULATOR ",
            "     Output List of Unique Reflections to a file  ", "   " + std::string(47, '='));
      break;
    default: Title(calc, "        Multiplicity of Reflections", "  " + std::string(38, '=')); break;
  }
}

// Right-aligned in four columns, so indices line up without separators: 1 -2 10 becomes "   1  -2
// 10".
std::string I4(int32_t v) { return records::Formatted_Text("(i4)", {v}); }
std::string Hkl_Text(const rf::Hkl_I& h) { return I4(h[0]) + I4(h[1]) + I4(h[2]); }

struct Equivalent {
  rf::Hkl_I hkl;
  float phase;
};

// The typed reflection first, then the image under each further operator
// whose indices are not listed yet.
std::vector<Equivalent> Equivalents(const sym::Space_Group& group, const rf::Hkl_I& hkl, float phase) {
  std::vector<Equivalent> list{{hkl, phase}};
  // Starts at 1 because the typed reflection already holds the first place, standing for operator
  // 0.
  for (int32_t k = 1; k < group.General_Multiplicity; ++k) {
    rf::Hkl_I h{};
    float p = 0.0F;
    rf::Get_Equiv_Hkl_Phase(hkl, phase, group.Operators[static_cast<std::size_t>(k)], h, p);
    // Only identical indices count as listed, so h k l and -h -k -l remain two entries. When
    // several operators give the same indices, the phase found first is kept and later ones are
    // dropped.
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const Equivalent& e) { return e.hkl == h; });
    if (!listed) list.push_back({h, p});
  }
  return list;
}

// The group of a pass: asked on the first pass and after a rejected group.
// False when the option is to be left (an empty answer).
bool Group_Of_Pass(int option, sym::Space_Group& group, bool& known, std::string_view prompt) {
  // With a group already known the loop is skipped, so nothing is asked and no title is drawn.
  while (!known) {
    Option_Title(option);
    // Every attempt starts from a blank group, so a rejected answer leaves nothing behind for the
    // next one.
    group = sym::Space_Group{};
    const con::Group_Answer got = con::Ask_Space_Group(prompt, group);
    if (got == con::Group_Answer::Empty) return false;
    if (got == con::Group_Answer::Built) known = true;
  }
  return true;
}

// The loop of options [2], [3], [4] and [6]: the group once, then one
// reflection (with a phase when asked) per pass until 0 0 0.
template <typename Result>
void Reflection_Passes(int option, bool with_phase, std::string_view group_prompt, Result result) {
  sym::Space_Group group;
  bool known = false;
  for (;;) {
    // On the first pass Group_Of_Pass draws the title before its prompt; drawing it here only for
    // a known group avoids clearing the screen twice.
    if (known) Option_Title(option);
    if (!known && !Group_Of_Pass(option, group, known, group_prompt)) return;
    con::Line(" ");
    con::Line("  Space Group: " + std::string(vdl::Used(group.HM_Symbol)));
    rf::Hkl_I hkl{};
    float phase = 0.0F;
    bool read = false;
    if (with_phase) {
      read = con::Ask_Values("  Reflection hkl and phase (0 0 0 0 for exit): ",
                             {hkl[0], hkl[1], hkl[2], phase});
    } else {
      read = con::Ask_Values("  Reflection hkl (0 0 0 for exit): ", {hkl[0], hkl[1], hkl[2]});
    }
    // The end of the input, or an answer that does not read as the numbers
    // asked for, leaves the option as 0 0 0 does.
    if (!read) return;
    con::Line(" ");
    if (option == 2) con::Line(" ");
    // Only the indices are tested, so 0 0 0 45 leaves the option too, whatever the phase. The
    // result functions therefore never receive 0 0 0, which Reflection_To_Asymmetric_Unit relies
    // on.
    if (hkl == rf::Hkl_I{0, 0, 0}) return;
    result(group, hkl, phase);
    con::Line(" ");
    // The next pass begins by clearing the screen, so the result would vanish without this wait.
    con::Pause();
  }
}

}  // namespace

bool Is_Plain_File_Name(std::string_view name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  // The test finds two dots anywhere, so "a..txt" is refused as well as "..", while "list.txt"
  // passes.
  return name.find("..") == std::string_view::npos;
}

void Reflections_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Reflections Menu ",
                " " + std::string(24, '='), " ", " ", " [0] Back...", " ",
                " [1] Asymmetric Unit in Reciprocal Space",
                " [2] Change an arbitrary reflection to the Asymmetric Unit",
                " [3] Systematic Absence of Reflections", " [4] List of Equivalent Reflections",
                " [5] List of unique reflections within a range of S or D (output to a File)",
                " [6] Multiplicity of reflections", " "});
    const std::string a = con::Menu_Answer(6);
    // An empty answer goes back like 0; an answer that matches no option falls through the tests
    // below and the menu is drawn again.
    if (a.empty() || a == "0") return;
    if (a == "1") Asymmetric_Unit_Reflections();
    if (a == "2") Reflection_To_Asymmetric_Unit();
    if (a == "3") Test_Systematic_Absence();
    if (a == "4") List_Equivalent_Reflections();
    if (a == "5") Write_Unique_Reflections();
    if (a == "6") Reflection_Multiplicity();
  }
}

void Asymmetric_Unit_Reflections() {
  for (;;) {
    Option_Title(1);
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(Group_Prompt, group);
    if (got == con::Group_Answer::Empty) return;
    // A rejected group starts the outer loop again with a new title and a blank group.
    if (got == con::Group_Answer::Rejected) continue;
    rf::Write_Asu_Hkl(group, 6);
    con::Line(" ");
    con::Pause();
    // Reflections are read one after another without clearing the screen, so earlier answers stay
    // visible. A blank line ends this loop and returns to the group question, where an empty
    // answer leaves the option.
    for (;;) {
      const std::string line = con::Ask(" Enter a reflection [3 integers] <cr> -> stops: ", 20);
      if (con::Adjusted(line).empty()) break;
      rf::Hkl_I h{};
      // Unlike in Reflection_Passes, an answer that does not read as three integers is simply
      // asked again, and 0 0 0 is not an exit.
      if (!con::Read_Answer(line, {h[0], h[1], h[2]})) continue;
      con::Line(" Input reflection: " + Hkl_Text(h) +
                "   Equivalent reflection in A.U.: " + Hkl_Text(rf::Get_Asu_Hkl(h, group)));
    }
  }
}

void Reflection_To_Asymmetric_Unit() {
  Reflection_Passes(2, true, Group_Prompt,
                    [](const sym::Space_Group& group, const rf::Hkl_I& hkl, float phase) {
                      // Goes through the images rather than reducing the typed reflection
                      // directly, because each image carries the phase its operator gave it, and
                      // that phase is printed with the indices.
                      for (const Equivalent& e : Equivalents(group, hkl, phase)) {
                        const rf::Hkl_I r = rf::Asu_Hkl_Laue(e.hkl, group);
                        const rf::Hkl_I minus{-e.hkl[0], -e.hkl[1], -e.hkl[2]};
                        // A zero result cannot be a real reflection, since 0 0 0 was turned away
                        // earlier. A result opposite to the image is skipped because e.phase
                        // belongs to the image, not to its opposite: if -1 -2 -3 is brought to 1 2
                        // 3, nothing is printed for that image.
                        if (r == rf::Hkl_I{0, 0, 0} || r == minus) continue;
                        con::Line(" Reflection in asymmetric unit: " + Hkl_Text(r) +
                                  records::Formatted_Text("(f8.1)", {e.phase}));
                      }
                    });
}

void Test_Systematic_Absence() {
  Reflection_Passes(3, false, Group_Prompt, [](const sym::Space_Group& group, const rf::Hkl_I& hkl, float) {
    con::Line(rf::Is_Hkl_Absent(hkl, group) ? " This reflexion IS a Systematic Absence"
                                            : " This reflexion IS NOT a Systematic Absence");
  });
}

void List_Equivalent_Reflections() {
  Reflection_Passes(4, true, Group_Prompt,
                    [](const sym::Space_Group& group, const rf::Hkl_I& hkl, float phase) {
                      const std::vector<Equivalent> list = Equivalents(group, hkl, phase);
                      int lines = 0;
                      // Two reflections go on each line; with five in the list, the third line
                      // holds the last one alone, which the test on i + 1 guards.
                      for (std::size_t i = 0; i < list.size(); i += 2) {
                        std::string line = "     " + Hkl_Text(list[i].hkl) +
                                           records::Formatted_Text("(f8.1)", {list[i].phase});
                        if (i + 1 < list.size())
                          line += std::string(10, ' ') + Hkl_Text(list[i + 1].hkl) +
                                  records::Formatted_Text("(f8.1)", {list[i + 1].phase});
                        con::Line(line);
                        // Waits after every 12 lines, that is 24 reflections. A list of 48 fills
                        // 24 lines and stops here twice, before the pause that ends the pass.
                        if (++lines % 12 == 0) {
                          con::Line(" ");
                          con::Pause();
                          con::Line(" ");
                        }
                      }
                    });
}

void Reflection_Multiplicity() {
  Reflection_Passes(6, false, con::Group_Prompt,
                    [](const sym::Space_Group& group, const rf::Hkl_I& hkl, float) {
                      const int32_t m = rf::Get_Hkl_Multiplicity(hkl, group, true);
                      con::Line("      Multiplicity of reflection: " + Hkl_Text(hkl) + " : " +
                                records::Formatted_Text("(i6)", {m}));
                    });
}

void Write_Unique_Reflections() {
  sym::Space_Group group;
  vdl::cell::Cell_Type cell;
  bool known = false;
  std::vector<rf::Reflection_Basic> list;
  for (;;) {
    if (known) Option_Title(5);
    // Group and cell are asked together once and kept for later intervals. Leaving at the cell
    // question ends the option, so no pass runs with a group but no cell.
    if (!known) {
      if (!Group_Of_Pass(5, group, known, Group_Prompt)) return;
      std::array<float, 6> c{};
      if (!con::Ask_Values(" Unit Cell Parameters ( a b c alpha beta gamma): ",
                           {c[0], c[1], c[2], c[3], c[4], c[5]}))
        return;
      vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    }
    con::Line(" ");
    float s1 = 0.0F;
    float s2 = 0.0F;
    if (!con::Ask_Values(" INTERVAL in Sin_Theta/Lambda (0 0 for exit): ", {s1, s2})) return;
    // Both limits must be near zero to leave: 0 0 exits, while 0 0.5 is a valid interval.
    if (s1 < 0.00001F && s2 < 0.00001F) return;
    con::Line(" ");
    // Blanks the whole list at its full capacity on each pass, so no entry of an earlier interval
    // survives.
    list.assign(Max_Unique_Reflections, rf::Reflection_Basic{});
    int32_t n = 0;
    // The error state is shared with the generator and outlives a pass, so it is reset before the
    // call and read just after it.
    rf::Init_Err_Reflections();
    // The limits may be typed in either order: 0.5 0.1 is searched as 0.1 to 0.5, though the file
    // heading prints them as typed.
    rf::Gen_Unique_Hkl_Sorted(cell, group, true, std::min(s1, s2), std::max(s1, s2), "s", n, list);
    // At the capacity the list keeps the reflections of smallest s; the
    // screen and the file both say that the interval holds more.
    std::string full;
    if (rf::Err_Reflections)
      full = " => The interval holds more reflections than the " + std::to_string(Max_Unique_Reflections) +
             " of the list: only those of smallest sin(theta)/lambda are listed";
    if (!full.empty()) con::Line(full);
    con::Line(" ");
    const std::string name = con::Adjusted(con::Ask(" Name of the output file: ", 80));
    if (!Is_Plain_File_Name(name)) {
      con::Line(
          " => The list is written only to a file of the working folder: give a name without \"/\", \"\\\" "
          "or \"..\"");
      con::Pause();
      // Nothing has been opened yet; the next pass asks for the interval again and generates the
      // list anew.
      continue;
    }
    records::Open_Options o;
    // Set before opening: the unit is only written to, and the name need not belong to an existing
    // file.
    o.status = records::Open_Status::Unknown;
    o.action = records::Open_Action::Write;
    constexpr int unit = 1;
    if (records::Open(unit, name, o) != records::Ok) {
      con::Line(" => The file " + name + " cannot be written: " + records::Open_Failure_Reason());
      con::Pause();
      continue;
    }
    (void)records::Write_Record(unit, "    LIST OF UNIQUE REFLECTIONS");
    (void)records::Write_Record(unit, " " + std::string(32, '='));
    // The group and cell writers add to the same open unit, so their place between the records
    // fixes the order of the file.
    sym::Write_SpaceGroup(group, unit);
    vdl::cell::Write_Crystal_Cell(cell, unit);
    (void)records::Write_Record(unit, "");
    (void)records::Write_Record(
        unit, " => List of reflections within: " + records::Formatted_Text("(2f8.4)", {s1, s2}) + " 1/Ang");
    if (!full.empty()) (void)records::Write_Record(unit, full);
    (void)records::Write_Record(unit, "");
    (void)records::Write_Record(unit, "");
    (void)records::Write_Record(unit, "   h   k   l    m     1/d         #");
    (void)records::Write_Record(unit, "   " + std::string(32, '='));
    for (int32_t i = 0; i < n; ++i) {
      const rf::Reflection_Basic& r = list[static_cast<std::size_t>(i)];
      (void)records::Write_Record(
          unit, records::Formatted_Text("(3i4,i5,f10.5,i8)",
                                        {r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, 2.0F * r.Stl, i + 1}));
    }
    (void)records::Close(unit);
  }
}

}  // namespace orbicon::reflections
