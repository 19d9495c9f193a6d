// Grupolin's groups, setting changes and listings.
#include "grupolin/model/model.hpp"

#include <array>
#include <cmath>

#include "calculators/metrics/metrics.hpp"
#include "calculators/text/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/reflections/conditions.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/setting_changes.hpp"
#include "vdl/symmetry/state.hpp"

namespace grupolin::model {

namespace {

namespace sy = vdl::symmetry;
namespace ct = calculators::text;
using sy::Mat3R;
using sy::Vec3R;

// Holds the calculations behind the dialog: it builds a space group from a symbol or from
// generators, changes its setting, and writes the listings. The current group is shared state that
// the builders replace, the setting change rewrites in place and the listings read, so a group has
// to be built before a listing has something to say. Failures are queued as messages for the
// caller to show, while listings go to the shared output text, which they clear first. Errors of
// the symmetry library come through a global flag, reset before each operation that tests it.
std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

// The result has exactly the given width: longer text is cut and shorter text filled with blanks,
// so Pad("abc", 5) gives "abc" and two blanks.
std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

void Error(std::string_view text) { Messages.push_back({Box::Error, Trim(text)}); }

// Takes a Fortran-style format and returns just the first record written, or an empty string if
// there is none. The status is not passed on, so a caller sees a failed format only by its text.
std::string Format(std::string_view format, std::initializer_list<records::Item> items) {
  int status = 0;
  const auto lines = records::Write_Formatted_Records(
      format, std::span<const records::Item>(items.begin(), items.size()), &status, false);
  return lines.empty() ? std::string() : lines.front();
}

// Brings a translation into the range from 0 up to 1: -0.25 becomes 0.75. Values within 0.0001 of
// either end become 0, so a rounding remainder such as 0.99995 is not written as a translation.
float Reduced(float t) {
  float r = t - std::floor(t);
  if (std::fabs(r) < 1.0e-4f || std::fabs(r - 1.0f) < 1.0e-4f) r = 0.0f;
  return r;
}

// A Wyckoff coordinate text of the old cell in the new one: x = P x' + o,
// P with the new axes as columns, so x' = P^-1 (R p + t - o).
std::string Transformed_Coordinates(const std::string& text, const Mat3R& p_inverse, const Vec3R& origin) {
  sy::Rot3 rotation{};
  Vec3R translation{};
  sy::Init_Err_Symmetry();
  sy::Read_Op_String(Trim(text), 1, rotation, &translation, false);
  // A text that cannot be read as an operator is handed back as it came, without a message.
  if (sy::Err_Symmetry) return text;
  Mat3R r{};
  Vec3R t{};
  for (int i = 0; i < 3; ++i) {
    // Only the left side is multiplied by the inverse, because x, y and z in the text are free
    // parameters and need no change of basis. The product is real, not integer: with the new a
    // axis twice the old, "x" becomes half x, and a fixed 1/4 becomes 1/8.
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += p_inverse[i][k] * static_cast<float>(rotation[k][j]);
    for (int k = 0; k < 3; ++k) t[i] += p_inverse[i][k] * (translation[k] - origin[k]);
    t[i] = Reduced(t[i]);
  }
  return sy::Get_Real_Op_Text(r, t, 40);
}

}  // namespace

// Builds into a local group and replaces the current one only on success, so a mistyped symbol
// keeps the group on view. Blank text returns false without queuing a message.
bool Build_From_Symbol(std::string_view symbol) {
  const std::string text = Trim(symbol.substr(0, std::min<std::size_t>(symbol.size(), 40)));
  if (text.empty()) return false;
  sy::Init_Err_Symmetry();
  sy::Space_Group group;
  sy::Set_SpaceGroup(text, group);
  if (sy::Err_Symmetry) {
    Error(sy::Err_Symmetry_Mess);
    return false;
  }
  Current_Space_Group = std::move(group);
  return true;
}

bool Build_From_Generators(std::string_view field) {
  std::string text = Trim(field.substr(0, std::min<std::size_t>(field.size(), 512)));
  if (text.empty()) {
    Messages.push_back({Box::Info, "You need introduce generators separed by \";\" !"});
    return true;
  }
  std::vector<std::string> generators;
  std::vector<std::string> ignored;
  // Cuts one part off the front at each pass. A final semicolon adds no part, since nothing is
  // left after it: "-x,-y,z;x,-y,-z;" gives two generators. Parts past the limit are collected for
  // the notice below instead of being dropped silently.
  while (!text.empty()) {
    const auto semi = text.find(';');
    std::string part = Trim(semi == std::string::npos ? text : text.substr(0, semi));
    text = semi == std::string::npos ? std::string() : Trim(text.substr(semi + 1));
    if (static_cast<int>(generators.size()) < Max_Generators)
      generators.push_back(part.substr(0, std::min<std::size_t>(part.size(), 60)));
    else if (!part.empty())
      ignored.push_back(part);
  }
  if (!ignored.empty()) {
    std::string list;
    for (const auto& g : ignored) list += (list.empty() ? "" : "; ") + g;
    // The 10 is written into the text, so it has to be changed together with Max_Generators.
    Messages.push_back({Box::Info, "Only the first 10 generators are used; not used: " + list});
  }
  sy::Init_Err_Symmetry();
  sy::Space_Group group;
  // The symbol is empty here; the group comes from the generator list, selected by the "GEN" mode.
  sy::Set_SpaceGroup("", group, std::span<const std::string>(generators),
                     static_cast<int32_t>(generators.size()), "GEN");
  if (sy::Err_Symmetry) {
    Error(sy::Err_Symmetry_Mess);
    return false;
  }
  Current_Space_Group = std::move(group);
  return true;
}

// Returns true only when the group was really changed; the identity setting and a refused one both
// give false, and callers tell them apart by the queued error. A blank setting is filled in for
// the caller.
bool Apply_Setting(std::string& setting) {
  if (Trim(setting).empty()) setting = "a,b,c;0,0,0";
  std::string packed;
  for (char c : setting)
    if (c != ' ') packed += c;
  if (packed.substr(0, 11) == "a,b,c;0,0,0") return false;
  vdl::strings::Triplet_Matrix matrix{};
  std::array<float, 3> origin{};
  vdl::strings::Setting_Text_To_Transform(packed, matrix, origin);
  if (vdl::strings::Err_Strings) {
    Error(vdl::strings::Err_Strings_Mess);
    return false;
  }
  const Mat3R m = matrix;
  const Vec3R o = origin;
  sy::Init_Err_Symmetry();
  // The result goes into a separate group, so an error leaves the current one untouched; from the
  // copying below onward there is no more way to fail.
  sy::NonConv_Space_Group t;
  sy::Setting_Change_NonConv(m, o, Current_Space_Group, t);
  if (sy::Err_Symmetry) {
    Error(sy::Err_Symmetry_Mess);
    return false;
  }
  // Copied member by member because the two group types differ: the transformed one has real
  // rotation matrices. The Wyckoff positions are not taken from it but converted in place further
  // down.
  auto& g = Current_Space_Group;
  g.Group_Number = t.Group_Number;
  g.HM_Symbol = t.HM_Symbol;
  g.Hall_Symbol = t.Hall_Symbol;
  g.Generalized_Hall_Symbol = t.Generalized_Hall_Symbol;
  g.Crystal_System = t.Crystal_System;
  g.Laue_Class = t.Laue_Class;
  g.Point_Group = t.Point_Group;
  g.Setting_Choice = t.Setting_Choice;
  g.Setting_Type = t.Setting_Type;
  g.Lattice_Letter = t.Lattice_Letter;
  g.Lattice_Symbol = t.Lattice_Symbol;
  g.Num_Centring_Vectors = t.Num_Centring_Vectors;
  g.Centring_Vectors = t.Centring_Vectors;
  g.Centring_Text = t.Centring_Text;
  g.Centrosymmetry_Text = t.Centrosymmetry_Text;
  g.Centrosymmetry_Code = t.Centrosymmetry_Code;
  g.Inversion_Centre = t.Inversion_Centre;
  g.Num_Reduced_Ops = t.Num_Reduced_Ops;
  g.General_Multiplicity = t.General_Multiplicity;
  g.Num_Generators = t.Num_Generators;
  // The new setting can have another number of operators, so the list is resized before it is
  // filled by index.
  g.Operators.resize(t.Operators.size());
  for (std::size_t i = 0; i < t.Operators.size(); ++i) {
    // Rounded to the nearest integer, since a plain cast would turn a computed 0.99999 into 0.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        g.Operators[i].Rotation[r][c] = static_cast<int32_t>(std::lround(t.Operators[i].Rotation[r][c]));
    g.Operators[i].Translation = t.Operators[i].Translation;
  }
  g.Operator_Texts = t.Operator_Texts;
  // The Wyckoff positions follow the operators into the new setting (rows
  // of the matrix are the new axes in terms of the old).
  Mat3R p{};
  // Transposes the matrix so that the new axes become columns, as the coordinate formula needs: a
  // first row of 1, -1, 0 becomes the first column. Without it, settings with a matrix that is not
  // symmetric would give wrong positions.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = m[j][i];
  const Mat3R p_inverse = vdl::math3d::Inverse_3x3_sp(p);
  for (int k = 0; k < g.Wyckoff_Positions.Num_Positions; ++k) {
    auto& w = g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k)];
    w.Representative = Transformed_Coordinates(w.Representative, p_inverse, o);
    for (int i = 0; i < w.Orbit_Count; ++i)
      w.Orbit_Texts[static_cast<std::size_t>(i)] = Transformed_Coordinates(
          w.Orbit_Texts[static_cast<std::size_t>(i)], p_inverse, o);
  }
  return true;
}

// Stores the cell and writes its listing only if the fields could be read. The errors are queued
// in either case, and the return value tells the caller whether there is a listing to show.
bool Cell_Metrics(std::string_view axes, std::string_view angles, std::string& setting) {
  if (Trim(axes.substr(0, std::min<std::size_t>(axes.size(), 40))).empty()) {
    Error("The unit cell parameters must be given");
    return false;
  }
  // A blank angles field is no cell either: it is reported as bad angles.
  std::vector<std::string> errors;
  const bool built = calculators::metrics::Cell_From_Fields(axes, angles, setting, Current_Cell, errors);
  for (const auto& e : errors) Error(e);
  if (built) calculators::metrics::List_Cell_Metrics(Current_Cell);
  return built;
}

// The counts are used as lengths from the start of Operator_Texts. For C 2/m, with 2 reduced
// operators, an inversion centre and 2 lattice points, the full list has 8, the reduced set 2 and
// the list without centring 4. Centrosymmetry code 1 is the case without doubling, and an unknown
// option gives 0.
int Operator_Count(int option) {
  const auto& g = Current_Space_Group;
  switch (option) {
    case 1: return g.General_Multiplicity;
    case 2: return g.Num_Reduced_Ops;
    case 3: return g.Centrosymmetry_Code == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
    default: return 0;
  }
}

void Show_Setting_Text() {
  const auto& g = Current_Space_Group;
  ct::Clear_Output();
  ct::Add_Text("Setting: " + Trim(g.Setting_Type));
  ct::Add_Break();
  ct::Add_Break();
  // Starts at the second vector, as the first is the zero translation, and numbers the lines from
  // 1: a C lattice, with two vectors, gives the single line "# 1".
  for (int i = 2; i <= g.Num_Centring_Vectors && i <= static_cast<int>(g.Centring_Vectors.size()); ++i) {
    const auto& v = g.Centring_Vectors[static_cast<std::size_t>(i - 1)];
    ct::Add_Line(Format("(a,i3,a)", {"   Lattice centring vector # ", i - 1,
                                     "   " + Trim(vdl::strings::Vector_To_Fractions(v))}));
  }
}

void List_Space_Group_Operators(int option) {
  const auto& g = Current_Space_Group;
  const int n = std::min<int>(Operator_Count(option), static_cast<int>(g.Operator_Texts.size()));
  ct::Clear_Output();
  for (int i = 1; i <= n; ++i) {
    const std::string op = Pad(g.Operator_Texts[static_cast<std::size_t>(i - 1)], 50);
    const std::string symbol = Trim(sy::Get_Symmetry_Symbol_Str(Trim(op)));
    // The operator starts in column 14 and the symbol is written from column 45, over the blanks
    // that pad the operator.
    const std::string line = Format("(a,i4,a,t14,a,t45,a)", {"SymmOp", i, ":", op, "Symbol: " + symbol});
    // The break goes before each line but the first, so the listing does not end in an empty line.
    if (!ct::Output_Text.empty()) ct::Add_Break();
    ct::Add_Text(line);
  }
}

void List_Wyckoff_Positions() {
  const auto& g = Current_Space_Group;
  ct::Clear_Output();
  const int count = g.Wyckoff_Positions.Num_Positions;
  if (count <= 0) return;
  ct::Add_Line("Special Wyckoff Positions for " +
               Trim(g.HM_Symbol.substr(0, std::min<std::size_t>(g.HM_Symbol.size(), 20))));
  ct::Add_Line("    Multp    Site           Representative Coordinates (centring translations excluded)");
  // Goes from the last position to the first, so the letters run backwards to "a": the third
  // position is "c" and is listed before "b".
  for (int k = count; k >= 1; --k) {
    const auto& w = g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k - 1)];
    std::string mult = Format("(i3)", {w.Multiplicity});
    std::string site = Pad(std::string(1, static_cast<char>('a' + k - 1)), 12);
    // Three coordinate texts go on a line, rounded up: 7 texts need 3 lines, the last with one
    // text and two blank columns. An empty orbit gives no line.
    const int lines = (w.Orbit_Count + 2) / 3;
    for (int l = 0; l < lines; ++l) {
      std::string texts[3];
      for (int j = 0; j < 3; ++j) {
        const int at = 3 * l + j;
        texts[j] = at < w.Orbit_Count ? Pad(w.Orbit_Texts[static_cast<std::size_t>(at)], 40) : Pad("", 40);
      }
      ct::Add_Line(
          Format("(a,a,t15,a,t30,a,t50,a,t70,a)", {"    ", mult, site, texts[0], texts[1], texts[2]}));
      // The multiplicity and letter stand on the first line of a position only; blanks of the same
      // width keep its further lines aligned.
      mult = "   ";
      site = Pad("", 12);
    }
  }
}

bool List_Orbit(std::string_view coordinates) {
  float x = 0, y = 0, z = 0;
  // The refusal text is empty when the three values could be read; otherwise it gives the reason,
  // which is added to the error. The output is not cleared until the input has passed.
  if (const std::string why = vdl::strings::Text_Values_Refusal(
          coordinates.substr(0, std::min<std::size_t>(coordinates.size(), 90)), {x, y, z}, "(x, y, z)");
      !why.empty()) {
    Error("The coordinates in (x,y,z)-field are not correct!\n" + why);
    return false;
  }
  int32_t mult = 0;
  std::vector<Vec3R> orbit;
  sy::Get_Orbit({x, y, z}, Current_Space_Group, mult, orbit);
  ct::Clear_Output();
  ct::Add_Line("  Equivalent positions of the atom provided in Orbit of an Atom");
  ct::Add_Line("  " + std::string(61, '='));
  ct::Add_Break();
  // Bounded by both the multiplicity and the points actually returned, so a mismatch cannot index
  // past the orbit.
  for (int32_t i = 1; i <= mult && i <= static_cast<int32_t>(orbit.size()); ++i) {
    const auto& p = orbit[static_cast<std::size_t>(i - 1)];
    ct::Add_Line(Format("(i3,a,3f10.6)", {i, ": ", p[0], p[1], p[2]}));
  }
  return true;
}

void List_Extinctions() {
  int32_t count = 0;
  std::vector<std::string> texts;
  vdl::reflections::Search_Extinctions(Current_Space_Group, count, texts);
  // Cleared even when no condition was found, so the previous listing does not pass for the
  // extinctions of this group.
  ct::Clear_Output();
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(texts.size()); ++i)
    ct::Add_Line(texts[static_cast<std::size_t>(i)]);
}

}  // namespace grupolin::model
