// Options [8], [9] and [10] of the space-group menu: a group in other
// settings.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orbicon/console/console.hpp"
#include "orbicon/groups/groups.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/setting_changes.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbicon::groups {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;
namespace str = vdl::strings;

namespace {

// The library's message, the pause; the caller starts its option again.
void Report_Symmetry_Error() {
  // The message is read from the library's shared state, so this has to run before another
  // symmetry call can replace it.
  con::Line(vdl::Used(sym::Err_Symmetry_Mess));
  con::Pause();
}

// The symbol of an operator of a transformed group. A rotation with entries
// that are not integers (a transformation that is no change of lattice
// basis) has no symmetry element in the new cell: its kind is named from
// the determinant and the trace, its location left open.
std::string Transformed_Op_Symbol(const sym::Real_Sym_Op& op, const std::string& text) {
  // An entry counts as an integer within 0.0001, which absorbs the rounding of the float products
  // of a basis change. A single entry further off, such as 0.5, is enough to leave the normal
  // path.
  bool integral = true;
  for (const auto& row : op.Rotation)
    for (float v : row)
      if (std::fabs(v - std::round(v)) > 1.0e-4F) integral = false;
  if (integral) return vdl::Fit(sym::Get_Symmetry_Symbol_Str(text, 90), 90);
  const auto& m = op.Rotation;
  // Only the sign of the determinant is used: negative marks an operation that changes handedness.
  const double det = static_cast<double>(m[0][0]) * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     static_cast<double>(m[0][1]) * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     static_cast<double>(m[0][2]) * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Determinant and trace do not depend on the basis, so they still name the rotation when the
  // matrix entries are fractions.
  const long trace = std::lround(static_cast<double>(m[0][0]) + m[1][1] + m[2][2]);
  // An improper operation is a proper rotation times the inversion, so its trace is negated and
  // one table serves both. A mirror has trace 1 and determinant -1, which gives t = -1, the
  // twofold case; a -4 axis has trace -1, which gives t = 1 and the kind "4".
  const long t = det < 0 ? -trace : trace;
  std::string kind;
  // A rotation by an angle w has trace 1 + 2 cos w: 3 for the identity, 2 for 60 degrees, 1 for
  // 90, 0 for 120 and -1 for 180, which is the default case.
  switch (t) {
    case 3: kind = "1"; break;
    case 2: kind = "6"; break;
    case 1: kind = "4"; break;
    case 0: kind = "3"; break;
    default: kind = "2"; break;
  }
  // Neither determinant nor trace sees the translation, so a mirror is not told from a glide
  // plane, nor a twofold axis from a screw axis; the names leave both open.
  if (det < 0)
    kind = kind == "2" ? "m or glide" : kind == "1" ? "-1" : "-" + kind;
  else if (kind == "2")
    kind = "2 or 21";
  return kind + "  [undet. loc.]";
}

// Three numbers, the ones an answer leaves out 0 (an empty answer is the
// origin), asked again while the answer holds a value that is no number or
// more than three; false at the end of the input.
bool Three_Numbers(std::array<float, 3>& v) {
  for (;;) {
    std::string line;
    if (!vdl::messages::Ask("", line)) return false;
    line = vdl::strings::Free_Format_Line(line);
    // Zeros from the start, so that the answer "0.5" gives 0.5, 0, 0.
    std::array<float, 20> reals{};
    std::array<int32_t, 20> ints{};
    int32_t n = 0;
    str::GETNUM(line, reals, ints, n);
    // The result is stored only when the whole answer is accepted; after a refused one v keeps
    // what the caller put in it.
    if (!str::Err_Strings && n <= 3) {
      v = {reals[0], reals[1], reals[2]};
      return true;
    }
    con::Line(str::Err_Strings
                  ? " => '" + str::Failed_Word(line, n) + "' is not a number"
                  : std::string(" => three numbers at most (numbers are written with a decimal point)"));
  }
}

}  // namespace

// Shows a group as entered and then in the four other tabulations, pausing after each so that the
// listing can be read. It returns after one group; only a rejected answer repeats the question.
void Convert_Table_Settings() {
  vdl::space_group_tables::Set_Settings_Table();
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "     Conversion of Symmetry Operators of Space Groups",
                "          ONLY CALCULATIONS ON SYMMETRY OPERATORS",
                " ========================================================", " ", " "});
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    sym::Write_SpaceGroup(group);
    con::Free(" ");
    con::Pause();
    for (std::string_view target : {"ML", "KO", "ZA", "BC"}) {
      con::Free(" ");
      con::Free(" IT -> " + std::string(target));
      // Each conversion works on its own copy. The call changes the group it is given, and without
      // the copy the second target would start from the result of the first although it is
      // announced as coming from IT.
      sym::Space_Group work = group;
      std::string applied;
      std::string inverse;
      sym::Change_Table_Setting("IT", target, work, applied, inverse);
      con::Free("            Applied Transformation: " + vdl::Padded(applied, 35));
      con::Free(" Inverse of Applied Transformation: " + vdl::Padded(inverse, 35));
      sym::Write_SpaceGroup(work);
      con::Free(" ");
      con::Pause();
    }
    return;
  }
}

// Works in two stages: the generators give a group in its own setting, then the typed
// transformation carries it to the new one. An error in either stage restarts the whole dialogue,
// so the generators have to be typed again.
void Non_Conventional_Groups() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "                  GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "                Generation of Non-standard Space Groups     ",
                "     Provided generators should be in string form separated by ';' and",
                " Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3",
                " ==========================================================================", " ", " "});
    std::string rest = con::Adjusted(con::Ask(" Give the string with generators: ", 200));
    if (rest.empty()) return;
    // Up to ten generators; empty pieces (a string ending in ";", or ";;")
    // are skipped, so the cutting always ends.
    std::vector<std::string> gens;
    while (gens.size() < 10 && !rest.empty()) {
      const std::size_t at = rest.find(';');
      // Without a semicolon find gives npos and substr takes all that is left. "x,y,-z; ;-x,-y,z;"
      // yields two generators: the blank piece is dropped, and the rest is empty after the last
      // semicolon.
      const std::string piece = vdl::Trimmed(rest.substr(0, at), vdl::Trim::Both);
      if (!piece.empty()) gens.push_back(vdl::Fit(piece, 60));
      rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    }
    sym::Space_Group group;
    sym::Set_SpaceGroup("  ", group, std::span<const std::string>(gens), static_cast<int32_t>(gens.size()),
                        "gen");
    // Checked at once, since the listing and the transformation both need a valid group.
    if (sym::Err_Symmetry) {
      Report_Symmetry_Error();
      continue;
    }
    sym::Write_SpaceGroup(group, std::nullopt, true);
    con::Pause();
    std::string setting = con::Ask(" Give the string with setting transformation: ", 90);
    // An empty answer stands for the identity, which ends the option after the pause because there
    // is nothing to transform.
    if (setting.empty()) setting = "a,b,c;0,0,0";
    // The comparison that follows is made character by character, so blanks have to go first; "a,
    // b, c; 0,0,0" would otherwise not be recognised as the identity.
    setting = str::Remove_Blanks(setting);
    if (setting.rfind("a,b,c;0,0,0", 0) == 0) {
      con::Pause();
      return;
    }
    str::Triplet_Matrix matrix{};
    std::array<float, 3> origin{};
    str::Setting_Text_To_Transform(setting, matrix, origin);
    // The text is converted under the string library's error flag, separate from the symmetry flag
    // tested after the change of setting. Each has its own message.
    if (str::Err_Strings) {
      con::Line(vdl::Used(str::Err_Strings_Mess));
      con::Pause();
      continue;
    }
    sym::NonConv_Space_Group moved;
    sym::Setting_Change_NonConv(matrix, sym::Vec3R{origin[0], origin[1], origin[2]}, group, moved);
    if (sym::Err_Symmetry) {
      Report_Symmetry_Error();
      continue;
    }
    con::Line(" => Setting: " + std::string(vdl::Used(moved.Setting_Type)));
    // Counting starts at 1, so the entry at index 0 is not printed and a lattice with a single
    // vector prints no line at all.
    for (int32_t k = 1; k < moved.Num_Centring_Vectors; ++k) {
      const sym::Vec3R& v = moved.Centring_Vectors[static_cast<std::size_t>(k)];
      con::Line("   Lattice centring vector # " + records::Formatted_Text("(i3)", {k}) + "   " +
                std::string(vdl::Used(str::Vector_To_Fractions(v))));
    }
    for (int32_t i = 1; i <= moved.General_Multiplicity; ++i) {
      const auto at = static_cast<std::size_t>(i - 1);
      const std::string text = vdl::Fit(moved.Operator_Texts[at], 50);
      std::string line = "SymmOp" + records::Formatted_Text("(i4)", {i}) + ":";
      line = vdl::Padded(line, 13) + text;
      // The symbol needs both forms of the same operator: the matrix decides whether its entries
      // are integers, and the text is what the library names it from. They must therefore be taken
      // at the same index.
      line = vdl::Padded(line, 61) +
             "Symbol: " + std::string(vdl::Used(Transformed_Op_Symbol(moved.Operators[at], text)));
      con::Line(line);
    }
    con::Pause();
    return;
  }
}

// Takes one group after another, each with its own matrix and origin, until the answer for the
// group is empty. A refused transformation is reported and the dialogue starts again from the
// group.
void Group_In_New_Basis() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "     Space Group in a new base and origin",
                "   ==========================================", " ", " "});
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group, 80);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    con::Lines({" ", " Write the P Matrix (3x3)"});
    sym::Mat3R p{};
    bool given = true;
    for (auto& row : p) {
      std::array<float, 3> v{};
      // The test on given comes first, so once the input has ended no further row is asked for.
      // The remaining rows are set to zero, but that matrix is never used because the option
      // returns below.
      given = given && Three_Numbers(v);
      row = {v[0], v[1], v[2]};
    }
    con::Lines({" ", " Write the new Origin"});
    std::array<float, 3> o{};
    // The order matters here as well: the origin is read only if all three rows were. The end of
    // the input leaves the option instead of going round the loop without answers.
    if (!given || !Three_Numbers(o)) return;
    sym::NonConv_Space_Group moved;
    sym::Setting_Change_NonConv(p, sym::Vec3R{o[0], o[1], o[2]}, group, moved, "IT");
    if (sym::Err_Symmetry) {
      Report_Symmetry_Error();
      continue;
    }
    // The transformed group has a type of its own, so it is copied into an ordinary group, which
    // is what the listing is called with here and in the other options.
    sym::Space_Group listed;
    sym::Copy_SpaceGroup(moved, listed);
    sym::Write_SpaceGroup(listed, std::nullopt, true);
    con::Free(" ");
    con::Pause();
  }
}

}  // namespace orbicon::groups
