/*
 * Turns a Hermann-Mauguin symbol into a list of operators, a crystal system and a lattice. The
 * text is cut into a lattice letter and up to three direction fields, full symbols are shortened
 * to their planes, and the fields decide the system before their spelling is checked. Monoclinic
 * and orthorhombic operators are built here, the higher systems by the builders of hm_higher, all
 * working on the same field table. Failures go through the shared symmetry error state, which is
 * cleared only after the system is known. The inversion of a centric group is told by centro_code
 * and is not among the operators.
 */
#include "vdl/symmetry/hm_symbols.hpp"

#include <cmath>
#include <string>

#include "vdl/common/text.hpp"
#include "vdl/symmetry/hm_higher.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace vdl::symmetry {

namespace {

constexpr std::string_view HM_Lattice_Letters = "PABCFIR";
constexpr int32_t HM_Lattice_Numbers[7] = {1, 2, 3, 4, 7, 5, 6};
constexpr std::string_view Allowed_Characters = "123456ABCDMNP/- ";
// Indexed by system number minus one; trigonal and hexagonal share the h.
constexpr std::string_view Family_Prefixes = "amothhc";
constexpr float Eps = 2.0e-4f;

bool Is_Rotation_Digit(char c) { return c >= '1' && c <= '6'; }
bool Is_Plane_Letter(char c) { return std::string_view("ABCDMN").find(c) != std::string_view::npos; }

// The four rule checks of the field table; true when one failed.
bool Check_HM_Fields(const HM_Field_Table& f) {
  for (const auto& field : f.Fields)
    for (int p = 0; p < 4; ++p) {
      const char c = field[p];
      if (Allowed_Characters.find(c) == std::string_view::npos) {
        Set_Err_Symmetry(std::string(" The symbol: ") + c + " is not allowed");
        return true;
      }
      // A 5 passes the character list because 65 is a valid screw axis, so it is refused only as
      // the first character of a field.
      if (p == 0 && c == '5') {
        Set_Err_Symmetry(" The fivefold axis is not allowed");
        return true;
      }
    }
  for (const auto& field : f.Fields)
    for (int p = 0; p < 3; ++p) {
      const char c = field[p];
      if (c == ' ') continue;
      // Blanks are skipped above, as unused positions would otherwise count as repeats. "PMM2"
      // written without spaces fails here, since both M fall in one field.
      for (int q = p + 1; q < 4; ++q)
        if (field[q] == c) {
          Set_Err_Symmetry(std::string(" The symbol: ") + c +
                           " has been repeated within the same symmetry direction");
          return true;
        }
      // Only direct neighbours are compared, so "2M" fails while "2/M" passes through its slash.
      if (Is_Rotation_Digit(c) && Is_Plane_Letter(field[p + 1])) {
        Set_Err_Symmetry(
            " A rotation axis cannot be immediately followed by a plane\r within the same "
            "symmetry direction");
        return true;
      }
      if (Is_Plane_Letter(c) && Is_Rotation_Digit(field[p + 1])) {
        Set_Err_Symmetry(
            " A mirror plane cannot be immediately followed by a rotation axis\r within the "
            "same symmetry direction");
        return true;
      }
    }
  // Catches planes that are not neighbours, such as "M/N", which the pair test above lets through.
  for (const auto& field : f.Fields) {
    int planes = 0;
    for (char c : field) planes += Is_Plane_Letter(c) ? 1 : 0;
    if (planes > 1) {
      Set_Err_Symmetry(" There is more than one plane within the same symmetry direction");
      return true;
    }
  }
  for (const auto& field : f.Fields) {
    char digits[4];
    int n = 0;
    for (char c : field)
      if (Is_Rotation_Digit(c)) digits[n++] = c;
    // The axis order must exceed the screw digit: 21 and 63 pass, 12 fails. Equal digits were
    // already refused as repeats.
    if (n >= 2 && digits[0] < digits[1]) {
      Set_Err_Symmetry(std::string(" Screw axis: ") + digits[0] + ' ' + digits[1] + " not allowed");
      return true;
    }
  }
  return false;
}

// The field of an axis and its plane ("21/n") shortened to the plane.
void Keep_Plane(std::array<char, 4>& field) {
  // "21/N" becomes "N" followed by three blanks; a field without a slash is left as it was.
  for (int p = 0; p < 3; ++p)
    if (field[p] == '/') {
      std::array<char, 4> shortened{' ', ' ', ' ', ' '};
      for (int q = p + 1, k = 0; q < 4; ++q, ++k) shortened[k] = field[q];
      field = shortened;
      return;
    }
}

// A full cubic symbol ("P 4/m -3 2/m", "F 41/d -3 2/m", "P 2/n -3") names
// its group by the planes after the slashes; its first field would
// otherwise be read as a tetragonal (or twofold) axis. The fields are
// replaced by the plane letters of the short symbol.
void Shorten_Full_Cubic(HM_Field_Table& f) {
  const auto& F2 = f.Fields[1];
  if (!(F2[0] == '3' || (F2[0] == '-' && F2[1] == '3'))) return;
  // Dropping the slash loses nothing, because Centric was already set from it while the text was
  // cut.
  for (int d : {0, 2}) Keep_Plane(f.Fields[d]);
}

// A full orthorhombic, tetragonal, trigonal or hexagonal symbol ("P 21/n
// 21/m 21/a", "P 4/m 2/m 2/m", "P -3 2/m 1", "P 63/m 2/m 2/c") writes an
// axis and its plane in each secondary direction; the short symbol keeps
// the planes alone, and of an orthorhombic symbol in every direction.
// Monoclinic symbols are read in their full form as they stand.
void Shorten_Full_Symbol(HM_Field_Table& f, int32_t system) {
  if (system < 3 || system > 6) return;
  // From the tetragonal system on, the first field stays whole, since the builders need its axis
  // and read its plane behind the slash.
  for (int d = system == 3 ? 0 : 1; d < 3; ++d) Keep_Plane(f.Fields[d]);
}

// Reflection across the plane perpendicular to axis d, or the twofold
// rotation about it.
Rot3 Axis_Operator(int d, bool rotation) {
  Rot3 r{};
  // The two cases are negatives of each other: for d = 2 the rotation is diag(-1, -1, 1) and the
  // reflection diag(1, 1, -1).
  for (int i = 0; i < 3; ++i) r[i][i] = rotation ? (i == d ? 1 : -1) : (i == d ? -1 : 1);
  return r;
}

// Sets halves rather than adding them, and leaves t alone for other characters. N needs d because
// it moves along the two axes lying in the plane; D is handled by Orthorhombic_Ops.
void Add_Glide(char c, int d, Vec3R& t) {
  if (c == 'A') t[0] = 0.5f;
  if (c == 'B') t[1] = 0.5f;
  if (c == 'C') t[2] = 0.5f;
  if (c == 'N')
    for (int k = 0; k < 3; ++k)
      if (k != d) t[k] = 0.5f;
}

void Monoclinic_Ops(HM_Field_Table& f, int32_t& num_ops, std::span<Rot3> rot, std::span<Vec3R> tr) {
  const auto& F = f.Fields;
  // The unique axis is the direction whose field is not 1, looked for from the last to the first.
  // "P 21/c" arrives as 1, 21/C, 1 and gives a twofold along y with translation (0, 1/2, 1/2).
  int u = F[2][0] != '1' ? 2 : (F[1][0] != '1' ? 1 : 0);
  num_ops = 2;
  rot[1] = Axis_Operator(u, F[u][0] == '2');
  Vec3R t{};
  for (int d = 0; d < 3; ++d) {
    if (F[d][0] == '2' && F[d][1] == '1') t[d] = 0.5f;
    for (char c : F[d]) Add_Glide(c, d, t);
  }
  tr[1] = t;
}

void Orthorhombic_Ops(HM_Field_Table& f, int32_t& num_ops, std::span<Rot3> rot, std::span<Vec3R> tr) {
  const auto& F = f.Fields;
  num_ops = 4;
  const bool any_two = F[0][0] == '2' || F[1][0] == '2' || F[2][0] == '2';
  // Without a twofold in any field the group is centric, and each plane is then represented by the
  // twofold that it forms with the inversion; hence is_rot is true for all three directions.
  if (!any_two) f.Centric = true;
  bool is_rot[3];
  for (int d = 0; d < 3; ++d) {
    is_rot[d] = !any_two || F[d][0] == '2';
    rot[1 + d] = Axis_Operator(d, is_rot[d]);
  }
  const bool acentric = !f.Centric;
  Vec3R t[3] = {};
  bool d_seen = false;
  for (int d = 0; d < 3; ++d) {
    if (F[d][0] == '2' && F[d][1] == '1') t[d][d] = 0.5f;
    for (char c : F[d]) {
      if (c == 'D') {
        for (int k = 0; k < 3; ++k)
          if (acentric || k != d) t[d][k] = 0.25f;
        d_seen = true;
      } else {
        Add_Glide(c, d, t[d]);  // on this direction's operator alone
      }
    }
  }
  const int next[3] = {1, 2, 0};
  const int prev[3] = {2, 0, 1};
  // Up to here each operator knows only its own field. The three must also multiply into one
  // another modulo the lattice, so the branches below fill in the missing halves; symbols with a d
  // plane skip this.
  if (!d_seen) {
    if (acentric && is_rot[0] && is_rot[1] && is_rot[2]) {
      // The sum counts the screw axes in halves. One screw (1/2) puts its half on the preceding
      // operator too; three (3/2) give each operator a half on the next axis; with two (1), as in
      // "P 21 21 2", both screws become (1/2, 1/2, 0) and the plain twofold stays at zero.
      const float s = t[0][0] + t[1][1] + t[2][2];
      if (std::fabs(s) >= Eps) {
        for (int d = 0; d < 3; ++d) {
          if (s <= 0.5f) {
            if (std::fabs(t[d][d]) >= Eps) t[prev[d]][d] = 0.5f;
          } else if (s > 1.0f) {
            t[d][next[d]] = 0.5f;
          } else if (std::fabs(t[d][d]) < 1.0e-6f) {
            t[next[d]][prev[d]] = 0.5f;
            t[prev[d]][next[d]] = 0.5f;
          }
        }
      }
    } else if (acentric) {
      // g is the twofold of an mm2 type of group, and the other two directions are planes.
      const int g = is_rot[2] ? 2 : (is_rot[1] ? 1 : 0);
      const bool mn = (F[0][0] == 'M' && F[1][0] == 'N') || (F[1][0] == 'M' && F[2][0] == 'N') ||
                      (F[2][0] == 'M' && F[0][0] == 'N');
      for (int j = 0; j < 3; ++j) {
        const float w = t[0][j] + t[1][j] + t[2][j];
        // A column that sums to 0 or 1 already closes. In "P c a 21" the x column sums to 1/2, so
        // both planes get 1/2 on x and the axis keeps its place.
        if (std::fabs(w) < Eps || std::fabs(w - 1.0f) < Eps) continue;
        if (mn) {
          // With m followed by n in cyclic order the half goes to the twofold instead: "P m n 21"
          // ends with (1/2, 0, 1/2) for the axis and zero for the mirror.
          t[prev[j]][j] = 0.5f;
        } else {
          for (int k = 0; k < 3; ++k)
            if (k != g) t[k][j] = 0.5f;
        }
      }
    } else {
      for (int d = 0; d < 3; ++d) {
        // The component along an operator's own axis is the sum of the other two, modulo 1. "P n m
        // a" ends with (1/2, 1/2, 1/2), (0, 1/2, 0) and (1/2, 0, 1/2). Only diagonal entries are
        // written and only the others read, so the order of d does not matter.
        float s = t[next[d]][d] + t[prev[d]][d];
        if (std::fabs(s - 1.0f) < Eps) s = 0.0f;
        t[d][d] = s;
      }
      int n_m = 0;
      bool m_in[3] = {};
      for (int d = 0; d < 3; ++d) {
        for (char c : F[d]) m_in[d] = m_in[d] || c == 'M';
        n_m += m_in[d] ? 1 : 0;
      }
      bool shift = false;
      Vec3R s{0.25f, 0.25f, 0.25f};
      if (f.Lattice == 'I') {
        shift = n_m == 2;
      } else if (f.Lattice == 'A' || f.Lattice == 'B' || f.Lattice == 'C') {
        const int c = f.Lattice - 'A';
        shift = (n_m == 1 || n_m == 2) && !m_in[c];
        s[c] = 0.0f;
      }
      if (shift)
        for (int d = 0; d < 3; ++d)
          for (int i = 0; i < 3; ++i) {
            // Moving the origin by s changes t to t + s - R s: nothing along the rotation axis,
            // 1/2 across it where s is 1/4.
            float v = t[d][i] + s[i] - static_cast<float>(rot[1 + d][i][i]) * s[i];
            if (v > 1.0f) v -= 1.0f;
            if (v < 0.0f) v += 1.0f;
            t[d][i] = v;
          }
    }
  }
  for (int d = 0; d < 3; ++d) tr[1 + d] = t[d];
}

}  // namespace

void Interpret_HM_Symbol(int32_t& system_number, int32_t& centro_code, int32_t& lattice_number,
                         int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                         std::string& lattice_symbol, std::string_view symbol) {
  num_ops = 1;
  lattice_number = 0;
  // Checked before the first write, since 24 entries are cleared below whatever the group needs.
  if (rotations.size() < 24 || translations.size() < 24) {
    Set_Err_Symmetry(" Interpret_HM_Symbol: operator arrays hold fewer than 24 entries");
    return;
  }
  for (int k = 0; k < 24; ++k) {
    rotations[k] = Rot3{};
    translations[k] = Vec3R{};
  }
  for (int i = 0; i < 3; ++i) rotations[0][i][i] = 1;

  std::string ws(symbol);
  const std::size_t first = ws.find_first_not_of(' ');
  ws = first == std::string::npos ? std::string() : vdl::Fit(ws.substr(first), 20);
  for (char& c : ws)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  HM_Field_Table f;
  for (auto& field : f.Fields) field.fill(' ');
  int field_index = -1;
  int pos = 0;
  bool previous = false;
  for (char c : ws) {
    if (c == ' ') {
      pos = 0;
      previous = false;
      continue;
    }
    // The first character after the leading blanks must be the lattice letter. Since previous
    // stays false after it, "P21/c" and "P 21/c" are cut alike.
    if (field_index < 0) {
      const std::size_t k = HM_Lattice_Letters.find(c);
      if (k == std::string_view::npos) break;
      lattice_number = HM_Lattice_Numbers[k];
      f.Lattice = c;
      field_index = 0;
      continue;
    }
    // pos and field_index are held at 4 and 3, so longer input overwrites the last places instead
    // of leaving the table.
    pos = pos < 4 ? pos + 1 : 4;
    if (!previous && field_index < 3) ++field_index;
    f.Fields[field_index - 1][pos - 1] = c;
    if (c == '/') f.Centric = true;
    previous = true;
  }
  // A symbol without a lattice letter, or made of the letter alone, names
  // no group.
  if (field_index <= 0) {
    lattice_number = 0;
    Set_Err_Symmetry(std::string(" Wrong space-group symbol: ") + std::string(symbol));
    return;
  }
  f.Num_Fields = field_index;
  Shorten_Full_Cubic(f);

  const auto& F1 = f.Fields[0];
  const auto& F2 = f.Fields[1];
  int32_t system = 0;
  if (F2[0] == '3') system = 7;
  // The first digit found in F1 decides: 63 is hexagonal and 43 tetragonal, although both contain
  // a 3. A 3 behind the sign in the second field, as in "P m -3", means cubic.
  for (int i = 0; i < 4 && system == 0; ++i) {
    if (F1[i] == '3')
      system = 5;
    else if (F1[i] == '6')
      system = 6;
    else if (F1[i] == '4')
      system = 4;
    else if (i < 3 && F2[i + 1] == '3')
      system = 7;
  }
  bool no_unique_axis = false;
  if (system == 0) {
    if (f.Num_Fields < 2) {
      if (F1[0] == '1' || F1[0] == '-') {
        system = 1;
      } else {
        system = 2;
        // A single field is read with y as the unique axis, so "P 21/c" becomes "P 1 21/c 1".
        f.Fields[1] = f.Fields[0];
        f.Fields[0].fill(' ');
        f.Fields[0][0] = '1';
        f.Fields[2].fill(' ');
        f.Fields[2][0] = '1';
      }
    } else {
      system = (F1[0] == '1' || F2[0] == '1') ? 2 : 3;
      // "P 1 1 1" has no unique axis: it is read as the triclinic P 1.
      if (system == 2 && F1[0] == '1' && F2[0] == '1' && f.Fields[2][0] == '1') {
        system = 1;
        no_unique_axis = true;
      }
    }
  }
  system_number = system;
  lattice_symbol = std::string(1, Family_Prefixes[system - 1]) + f.Lattice;

  Shorten_Full_Symbol(f, system);
  // Cleared only now; a failed check below returns with num_ops still 1 and centro_code not
  // written.
  Init_Err_Symmetry();
  if (Check_HM_Fields(f)) return;
  // A rotoinversion stands at the start of its field, -3, -4 or -6; -1 is
  // the whole symbol of the triclinic group ("P -1"), and a sign elsewhere
  // ("P -1 21/n 1") is no symbol's.
  for (int d = 0; d < f.Num_Fields; ++d) {
    const auto& field = f.Fields[static_cast<std::size_t>(d)];
    for (int p = 0; p < 4; ++p) {
      if (field[p] != '-') continue;
      const char next = p < 3 ? field[p + 1] : ' ';
      const bool axis = next == '3' || next == '4' || next == '6';
      const bool inversion = next == '1' && f.Num_Fields == 1 && field[2] == ' ';
      if (p != 0 || !(axis || inversion)) {
        lattice_number = 0;
        Set_Err_Symmetry(" " +
                         std::string(vdl::Trimmed(std::string(field.begin(), field.end()), vdl::Trim::Both)) +
                         " in direction " + std::to_string(d + 1) +
                         ": a rotoinversion is -3, -4 or -6, and -1 stands alone (P -1)");
        return;
      }
    }
  }

  // Comes after the form checks, so a symbol they refuse does not reach the current lattice.
  Get_Centring_Vectors(std::string(1, f.Lattice));
  if (Err_Symmetry) return;

  int32_t n = 1;
  switch (system) {
    case 1:
      if (!no_unique_axis && F1[0] == '-') f.Centric = true;
      break;
    case 2: Monoclinic_Ops(f, n, rotations, translations); break;
    case 3: Orthorhombic_Ops(f, n, rotations, translations); break;
    case 4: HM_Tetragonal_Ops(f, n, rotations, translations); break;
    case 5:
    case 6: HM_Hexagonal_Ops(f, n, rotations, translations); break;
    default: HM_Cubic_Ops(f, n, rotations, translations); break;
  }
  if (system == 6) lattice_symbol = "hP";
  num_ops = n;
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      // Reduces to the range from 0 up to 1: -1/2 becomes 1/2 and 1 becomes 0. Adding 10 first
      // swallows tiny negative rounding errors, which would otherwise come out as 1.
      const float v = translations[k][i] + 10.0f;
      translations[k][i] = v - std::floor(v);
    }
  centro_code = f.Centric ? 2 : 1;
}

}  // namespace vdl::symmetry
