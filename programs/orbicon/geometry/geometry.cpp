// The geometry menu, the current cell and the basis change to a new cell.
#include "orbicon/geometry/geometry.hpp"

#include <initializer_list>
#include <string>
#include <vector>

#include "orbicon/atomistics/atomistics.hpp"
#include "orbicon/console/console.hpp"
#include "orbicon/geometry/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace orbicon::geometry {

namespace con = orbicon::console;

namespace detail {

// Runs the geometry menu, keeps the cell it works on, prints the metric after a basis change, and
// holds the prompt and vector helpers shared with the other options. Geometry_Menu turns one
// answer into one call and draws itself again when that call returns. Current_Cell and Cell_Given
// carry the cell between options: Cell_Menu fills them, or the menu does from a loaded structure,
// and No_Cell stops an option that needs a cell. The reading helpers return Ok, Empty or Failed,
// so a caller can tell leaving from a retry.
void Head(std::string_view calculator, std::initializer_list<std::string_view> titles) {
  con::Clear_Screen();
  con::Lines({" ", calculator, " "});
  for (std::string_view t : titles) con::Line(t);
  con::Lines({" ", " "});
}

namespace {

template <typename T>
Read Ask_Numbers(std::string_view prompt, T* values, int n) {
  const std::string answer = con::Adjusted(con::Ask(prompt, 80));
  // A blank line is settled before any parsing, so values keep what the caller put in them.
  // Callers use the values only after Ok.
  if (answer.empty()) return Read::Empty;
  std::vector<records::Target> targets;
  for (int i = 0; i < n; ++i) targets.emplace_back(values[i]);
  return con::Read_Answer(answer, targets) ? Read::Ok : Read::Failed;
}

}  // namespace

// A number that reads but is infinite or not a number is turned into Failed, so later divisions
// and comparisons start from finite input. Zero still passes.
Read Ask_Reals(std::string_view prompt, float* values, int n) {
  Read r = Ask_Numbers(prompt, values, n);
  for (int i = 0; r == Read::Ok && i < n; ++i)
    if (!std::isfinite(values[i])) r = Read::Failed;
  return r;
}

// The bounds are inclusive: 10000 passes and 10001 becomes Failed. A cross product component of
// two accepted triples is then at most 2 * 10000 * 10000 = 200000000, which fits int32_t. Testing
// both signs avoids taking the absolute value of the smallest int32_t, which would overflow.
Read Ask_Ints(std::string_view prompt, int32_t* values, int n) {
  Read r = Ask_Numbers(prompt, values, n);
  for (int i = 0; r == Read::Ok && i < n; ++i)
    if (values[i] > Max_Index || values[i] < -Max_Index) r = Read::Failed;
  return r;
}

namespace {

// Passes the status through unchanged and speaks only for Failed; Empty stays silent because a
// blank answer is a wish to leave.
Read Reported(Read r, std::string_view failure) {
  if (r == Read::Failed) {
    con::Line(failure);
    con::Pause();
  }
  return r;
}

}  // namespace

Read Ask_Reals(std::string_view prompt, float* values, int n, std::string_view failure) {
  return Reported(Ask_Reals(prompt, values, n), failure);
}

Read Ask_Ints(std::string_view prompt, int32_t* values, int n, std::string_view failure) {
  return Reported(Ask_Ints(prompt, values, n), failure);
}

// Written as a guard: true means the calling option should return. The pause is needed because the
// menu clears the screen as soon as the option is left.
bool No_Cell() {
  if (Cell_Given) return false;
  con::Line(" -> The unit cell must be given first !");
  con::Pause();
  return true;
}

// m is indexed row first and v is a column, so a matrix handed in transposed gives another result
// unless it is symmetric, as a metric tensor is.
Vec3R Times(const Mat3R& m, const Vec3R& v) {
  Vec3R r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Plain Cartesian product. For crystal components one argument must first be multiplied by the
// metric tensor.
float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const Vec3R& v) { return std::sqrt(Dot(v, v)); }
Vec3R Scaled(const Vec3R& v, float f) { return {v[0] * f, v[1] * f, v[2] * f}; }

// Rounding can lift the cosine of two parallel vectors slightly above 1, where the arc cosine has
// no value. A NaN fails both tests and goes on unchanged.
float Angle_Of_Cosine(float c) {
  if (c > 1.0F) c = 1.0F;
  if (c < -1.0F) c = -1.0F;
  return vdl::numerics::Acosd_sp(c);
}

std::string F3(std::string_view format, const Vec3R& v) {
  return records::Formatted_Text(format, {v[0], v[1], v[2]});
}

}  // namespace detail

void Geometry_Menu() {
  // Tested once per entry, before the loop, and only while no cell is held: a cell already typed
  // in is not replaced by that of the structure.
  if (atomistics::Structure_Loaded && !Cell_Given) {
    Current_Cell = atomistics::Structure_Cell;
    Cell_Given = true;
  }
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ",
                "     GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                " ",
                "       Geometrical Calculations Menu ",
                "   ======================================",
                " ",
                " ",
                "  [0] Back...",
                " ",
                "  [1] Enter unit cell parameters (or show current cell)",
                "  [2] Zone axis common to two planes",
                "  [3] Angle between two directions in direct space",
                "  [4] Angle between two directions in reciprocal space",
                "  [5] Angle between two directions one reciprocal space and the other in direct space",
                "  [6] Direction in direct space => unitary direction in reciprocal space",
                "  [7] Direction in reciprocal space => unitary direction in direct space",
                "  [8] Basis change matrix => get new unit cell parameters",
                "  [9] Zone axis: list of zone planes and angles,... special angles",
                " [10] Indexing edges of a trapezoidal plane",
                " [11] List of planes intersecting a given one at a particular Zone Axis",
                " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta",
                " "});
    const std::string a = con::Menu_Answer(12);
    if (a.empty() || a == "0") return;
    // The answer does not change along this chain, so at most one option runs; a text that matches
    // none simply draws the menu again.
    if (a == "1") Cell_Menu();
    if (a == "2") Calc_Zone_Axis_Two_Planes();
    if (a == "3") Calc_Angle_Direct_Pair();
    if (a == "4") Calc_Angle_Reciprocal_Pair();
    if (a == "5") Calc_Angle_Reciprocal_Direct();
    if (a == "6") Calc_Unit_Vectors_Direct();
    if (a == "7") Calc_Unit_Vectors_Reciprocal();
    if (a == "8") Calc_Basis_Change_Cell();
    if (a == "9") List_Zone_Plane_Angles();
    if (a == "10") Index_Trapezoid_Edges();
    if (a == "11") List_Planes_In_Zone();
    if (a == "12") Calc_Euler_Frame_Angles();
  }
}

void Cell_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", " [0] Back...", " ",
                " [1] Enter unit cell parameters ", " [2] Show current Cell type", " "});
    const std::string a = con::Ask(" OPTION: ", 1);
    if (a.empty() || a == "0") return;
    if (a == "1") {
      std::string frame = con::Ask(" => Cartesian System choice (A-> x//a, C-> z//c), enter A or C: ", 1);
      // Blank and any letter other than A, a or c fall back to C.
      if (frame != "A" && frame != "a" && frame != "c") frame = "C";
      const std::string answer = con::Adjusted(con::Ask(" => Enter a,b,c,alpha,beta,gamma: ", 80));
      // Leaves for the geometry menu with the earlier cell still in place.
      if (answer.empty()) return;
      vdl::cell::Vec3R len{};
      vdl::cell::Vec3R ang{};
      std::size_t extra = 0;
      const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(
          answer, {len[0], len[1], len[2], ang[0], ang[1], ang[2]});
      extra = r.extra;
      // Surplus values refuse the line even when the first six read well, so seven numbers are an
      // error and not a cell with a forgotten tail.
      if (r.status != records::Ok || extra > 0) {
        if (extra > 0) con::Too_Many_Values(answer, extra, 6);
        // The value that is no number, named as written.
        if (r.bad > 0) con::Line(" => " + vdl::strings::Not_A_Number("the cell", r.field, r.value));
        con::Line(" -> Error in the unit cell parameters ... retry!");
        con::Pause();
        continue;
      }
      // The numbers stay in len and ang until the whole line is accepted, so a refused line leaves
      // Current_Cell and Cell_Given as they were.
      vdl::cell::Set_Crystal_Cell(len, ang, Current_Cell, frame);
      vdl::cell::Write_Crystal_Cell(Current_Cell);
      Cell_Given = true;
    } else if (a == "2") {
      if (Cell_Given) {
        vdl::cell::Write_Crystal_Cell(Current_Cell);
      } else {
        con::Line(" -> You have to provide first the cell parameters!");
      }
    }
    con::Line("");
    // The loop starts by clearing the screen, so without this pause the cell just printed would
    // vanish.
    con::Pause();
  }
}

void Calc_Basis_Change_Cell() {
  for (;;) {
    detail::Head("        GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                 {"     Basis change matrix => get new unit cell parameters",
                  " =========================================================="});
    if (detail::No_Cell()) return;
    const std::string answer = con::Adjusted(
        con::Ask(" => Enter the transformation (<cr> for exit), e.g. 2a+b,c,-b: ", 80));
    if (answer.empty()) return;
    // The parser is given the letters "abc", so capitals are lowered first: 2A+B,C,-B is read as
    // 2a+b,c,-b.
    const std::string text = vdl::strings::Lower_Copy(answer);
    vdl::strings::Triplet_Matrix m{};
    vdl::strings::Triplet_Text_To_Matrix(text, m, "abc");
    // The parser reports through this flag and not through a result, so it is tested before m is
    // used.
    if (vdl::strings::Err_Strings) {
      con::Line(" => " + std::string(vdl::Used(vdl::strings::Err_Strings_Mess)));
      con::Pause();
      continue;
    }
    con::Line(" => Matrix corresponding to trasformation: " + text);
    for (const auto& row : m)
      con::Line(std::string(9, ' ') + records::Formatted_Text("(3f9.5)", {row[0], row[1], row[2]}));
    // The new cell goes to a local and is only printed. Nothing here assigns Current_Cell, so each
    // transformation typed in the loop starts from the same cell.
    vdl::cell::Cell_Type moved;
    vdl::cell::Transform_Cell(Current_Cell, m, moved);
    con::Lines({"", " ============================", " => New metric information <=",
                " ============================"});
    vdl::cell::Write_Crystal_Cell(moved);
    con::Line("");
    con::Pause();
  }
}

}  // namespace orbicon::geometry
