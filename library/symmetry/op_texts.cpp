/*
 * Turns symmetry operators, moment parts, basis changes and symmetry codes into text, and reads
 * operators, moment parts and codes back. The writers for integer matrices share one row builder,
 * which is given the three letters to use; the writer for real matrices has its own rules for
 * fractional coefficients. The two operator readers walk the text with a 1-based position, one
 * component per pass, and hold a sign until a letter or digit uses it. They zero their results
 * first and stop at the first error, so the results can be partly filled and the error state has
 * to be checked.
 */
#include "vdl/symmetry/op_texts.hpp"

#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::symmetry {

namespace {

constexpr std::size_t Component_Length = 25;
constexpr float Zero_Translation = 0.0002f;

int Letter_Column(char c) {
  switch (c) {
    case 'x':
    case 'X': return 0;
    case 'y':
    case 'Y': return 1;
    case 'z':
    case 'Z': return 2;
    default: return -1;
  }
}

std::string Cut(std::string s, std::size_t length) {
  if (length != No_Cut && s.size() > length) s.resize(length);
  return std::string(vdl::Used(s));
}

// Free-format integer of a text; false when it does not read as one.
bool Read_Integer(std::string_view text, int32_t& value) {
  if (vdl::Used(text).empty()) return false;
  int32_t v = 0;
  if (records::Read_List(text, {records::Target(v)}) != records::Ok) return false;
  value = v;
  return true;
}

std::string Integer_Text(int32_t value, std::string_view format) {
  const std::vector<std::string> r = records::Write_Formatted(format, {records::Item(value)});
  return r.empty() ? std::string() : vdl::strings::Remove_Blanks(r[0]);
}

// The component texts of the rows of an integer matrix with the given
// letters, without translations ("" for an empty row).
std::string Row_Text(const Rot3& r, int j, const Vec3R& t, const char* letters) {
  // Row (2,-1,0) with translation 0.5 and the letters xyz collects "+2x-y+1/2" and, once the
  // leading plus is dropped, gives "2x-y+1/2".
  std::string c;
  for (int i = 0; i < 3; ++i) {
    const int32_t k = r[j][i];
    if (k == 1)
      c += std::string("+") + letters[i];
    else if (k == -1)
      c += std::string("-") + letters[i];
    else if (k != 0)
      c += (k > 0 ? "+" : "") + Integer_Text(k, "(i0)") + letters[i];
  }
  // The translation is part of the row; callers pass a zero vector to keep it out, as for the
  // moment and basis texts.
  if (std::fabs(t[j]) > Zero_Translation) c += vdl::strings::Real_To_Fraction(t[j]);
  std::size_t b = c.find_first_not_of(' ');
  c = b == std::string::npos ? std::string() : c.substr(b);
  if (!c.empty() && c[0] == '+') c.erase(0, 1);
  c = vdl::strings::Remove_Blanks(c);
  if (c.size() > Component_Length) c.resize(Component_Length);
  return c;
}

std::string Matrix_Text(const Rot3& r, const Vec3R& t, const char* letters) {
  return Row_Text(r, 0, t, letters) + "," + Row_Text(r, 1, t, letters) + "," + Row_Text(r, 2, t, letters);
}

// An empty component written as "0".
std::string Fill_Empty(std::string s) {
  // Three components have two commas, so once both ends are filled at most one ",," is left: ",,z"
  // becomes "0,,z" and then "0,0,z".
  if (!s.empty() && s.front() == ',') s.insert(0, "0");
  if (!s.empty() && s.back() == ',') s += "0";
  const std::size_t p = s.find(",,");
  if (p != std::string::npos) s.insert(p + 1, "0");
  return vdl::strings::Remove_Blanks(s);
}

std::string Replace_All(std::string s, char from, std::string_view to) {
  std::string out;
  for (char c : s) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

}  // namespace

// Each pass reads one component up to "," or "*". Letters fill row j of the rotation, while digits
// not directly before a letter build the translation in v and den. For "x+1/2,-y,z" the first pass
// sets rotation[0][0] to 1, v to 1 and den to 2, so the first translation is 0.5.
void Read_Op_String(std::string_view text, int32_t start, Rot3& rotation, Vec3R* translation, bool strict) {
  Init_Err_Symmetry();
  const auto n = static_cast<int32_t>(vdl::Used(text).size());
  if (translation) *translation = Vec3R{};
  rotation = Rot3{};
  auto at = [&](int32_t pos) { return text[static_cast<std::size_t>(pos - 1)]; };
  auto wrong = [&]() { Set_Err_Symmetry(" The above operator is wrong: " + std::string(text)); };
  int32_t pos = start < 1 ? 1 : start;
  int32_t comp_start = pos;
  for (int j = 0; j < 3; ++j) {
    // A text that has run out is read again from the start of its last component: "x,y" ends with
    // pos at 4, goes back to 3 and gives the rows x, y, y.
    if (j > 0 && pos > n) pos = comp_start;
    comp_start = pos;
    // s and p are the sign and the coefficient waiting for the next letter. s_t keeps the sign
    // that stood before the digits, so that in "1/2-x" the later minus does not reach the
    // translation.
    int s = 1, p = 1, s_t = 1, d = 0;
    double v = 0.0, den = 0.0;
    bool fraction = false, decimal = false, seen = false, den_digits = false;
    // A "/" stands between a numerator and a denominator of digits; each
    // letter has one coefficient per component. Anything else is no
    // operator, whatever a lenient reading would make of it.
    bool open_slash = false;
    char previous = ' ';
    bool letter_seen[3] = {false, false, false};
    while (pos <= n) {
      const char c = at(pos);
      ++pos;
      if (c == ' ') continue;
      if (c == ',' || c == '*') break;
      seen = true;
      const bool digit_here = c >= '0' && c <= '9';
      // After a "/" the next character other than a blank must be a digit that is not itself a
      // letter's coefficient, so "1/x" and "1/2x" are refused.
      if (open_slash && !(digit_here && !(pos <= n && Letter_Column(at(pos)) >= 0))) {
        wrong();
        return;
      }
      const int col = Letter_Column(c);
      const char before = previous;
      // Blanks are skipped before this point, so "1 / 2" reads like "1/2".
      previous = c;
      if (col >= 0) {
        if (letter_seen[col]) {
          wrong();
          return;
        }
        letter_seen[col] = true;
        rotation[j][col] = s * p;
        s = 1;
        p = 1;
      } else if (c == '+') {
        s = 1;
      } else if (c == '-') {
        s = -1;
      } else if (c == '/') {
        if (!(before >= '0' && before <= '9')) {
          wrong();
          return;
        }
        if (fraction && den_digits) {  // a second "/" divides again
          if (den == 0.0) {
            wrong();
            return;
          }
          v /= den;
        }
        fraction = true;
        open_slash = true;
        den = 0.0;
        den_digits = false;
      } else if (c == '.') {
        decimal = true;
      } else if (digit_here) {
        const int digit = c - '0';
        s_t = s;
        if (pos <= n && Letter_Column(at(pos)) >= 0) {
          p = digit;
        } else if (fraction) {
          den = 10.0 * den + digit;
          den_digits = true;
          open_slash = false;
        } else if (decimal) {
          ++d;
          v += digit / std::pow(10.0, d);
        } else {
          v = 10.0 * v + digit;
        }
      } else {
        Set_Err_Symmetry(std::string(" Invalid character... ") + c + " in operator string");
        return;
      }
    }
    // A comma leaves the loop before the test of the slash, so an unfinished fraction such as
    // "x+1/," is caught here.
    if (open_slash) {
      wrong();
      return;
    }
    if (fraction && den_digits) {
      if (den == 0.0) {
        wrong();
        return;
      }
      v /= den;
    }
    if (!seen) {
      Set_Err_Symmetry(" Blank operator field");
      return;
    }
    if (translation) (*translation)[j] = static_cast<float>(s_t * v);
  }
  if (strict && vdl::math3d::Determinant_I3(rotation) == 0) wrong();
}

// In "msym -u,v,-w,-1" the last comma has index 12, so the components are read from position 6 to
// position 12 and -1 becomes the time inversion. Only signs and the letters u, v and w are
// accepted, so an entry is 0, 1 or -1.
void Read_Sym_Op_Text(std::string_view text, Rot3& rotation, int32_t& time_inversion, bool strict) {
  Init_Err_Symmetry();
  rotation = Rot3{};
  const std::string_view used = vdl::Used(text);
  const std::size_t last_comma = used.rfind(',');
  time_inversion = 0;
  // The components end just before the last comma (1-based position
  // last_comma); a text without a comma has none, so its first component
  // is blank, and the whole text is the time-inversion part.
  int32_t limit = 0;
  int32_t ti = 0;
  if (last_comma != std::string_view::npos) {
    if (Read_Integer(used.substr(last_comma + 1), ti)) time_inversion = ti;
    limit = static_cast<int32_t>(last_comma);
  } else if (Read_Integer(used, ti)) {
    time_inversion = ti;
  }
  std::size_t lead = text.find_first_not_of(' ');
  const std::string work = vdl::strings::Lower_Copy(lead == std::string_view::npos ? std::string_view()
                                                                                   : text.substr(lead));
  int32_t pos = 1;
  // Skips the four letters of the keyword and the one character after it.
  if (work.rfind("msym", 0) == 0 || work.rfind("dsym", 0) == 0) pos = 6;
  const auto wn = static_cast<int32_t>(work.size());
  const int32_t n = std::min(limit, wn);
  int32_t comp_start = pos;
  for (int j = 0; j < 3; ++j) {
    if (j > 0 && pos > n) pos = comp_start;
    comp_start = pos;
    int s = 1;
    bool seen = false;
    while (pos <= n) {
      const char c = work[static_cast<std::size_t>(pos - 1)];
      const bool star_here = static_cast<std::size_t>(pos) <= text.size() &&
                             text[static_cast<std::size_t>(pos - 1)] == '*';
      ++pos;
      if (c == ' ') continue;
      if (c == ',' || star_here) break;
      seen = true;
      if (c == 'u' || c == 'v' || c == 'w') {
        rotation[j][c - 'u'] = s;
        s = 1;
      } else if (c == '+') {
        s = 1;
      } else if (c == '-') {
        s = -1;
      } else {
        Set_Err_Symmetry(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    if (!seen) {
      Set_Err_Symmetry(" Blank operator field " + std::string(text));
      return;
    }
  }
  if (strict && vdl::math3d::Determinant_I3(rotation) == 0)
    Set_Err_Symmetry(" The above operator is wrong " + std::string(text));
}

bool Split_Trailing_Number(std::string_view text, std::string& components, std::string& number) {
  components.clear();
  number.clear();
  // npos means that no comma has been found yet, so the first search starts at 0. For "x,y,z,+1"
  // the loop ends at index 5, which leaves "x,y,z" and "+1".
  std::size_t at = std::string_view::npos;
  for (int k = 0; k < 3; ++k) {
    at = text.find(',', at == std::string_view::npos ? 0 : at + 1);
    if (at == std::string_view::npos) return false;
  }
  components = vdl::Trimmed(text.substr(0, at), vdl::Trim::Both);
  number = vdl::Trimmed(text.substr(at + 1), vdl::Trim::Both);
  return true;
}

std::string Get_Op_Text(const Rot3& rotation, const Vec3R& translation, std::size_t length) {
  return Cut(Matrix_Text(rotation, translation, "xyz"), length);
}

std::string Get_Real_Op_Text(const Mat3R& matrix, const Vec3R& translation, std::size_t length) {
  std::string out;
  for (int j = 0; j < 3; ++j) {
    std::string row;
    bool has_term = false;
    for (int i = 0; i < 3; ++i) {
      const float c = matrix[j][i];
      if (c == 0.0f) continue;
      std::string f = vdl::strings::Real_To_Fraction(c);
      // A coefficient that writes as zero (a rounding residue of a real
      // matrix, "+0" when positive) is left out rather than written "0x".
      if (f == "0" || f == "+0") continue;
      const bool first = !has_term;
      if (std::fabs(std::fabs(c) - 1.0f) <= 0.0002f) {
        f = c < 0.0f ? "-" : (first ? "" : "+");
      } else if (first && !f.empty() && f[0] == '+') {
        f.erase(0, 1);
      }
      const char letter = "xyz"[i];
      const std::size_t slash = f.find('/');
      if (slash != std::string::npos) {
        // "-1/2" keeps its sign and has the 1 replaced by the letter, giving "-x/2"; "2/3" has the
        // letter put before the slash, giving "2x/3".
        const std::size_t num_start = (!f.empty() && (f[0] == '+' || f[0] == '-')) ? 1 : 0;
        // Only a numerator of exactly 1 gives way to the letter: 11/12
        // is written 11x/12, never 1x/12.
        if (f.compare(num_start, slash - num_start, "1") == 0)
          f[slash - 1] = letter;
        else
          f.insert(slash, 1, letter);
      } else {
        f += letter;
      }
      row += f;
      has_term = true;
    }
    // A row without a letter still has to show its constant, even when it is 0; otherwise the row
    // (0,0,0) would leave an empty component.
    if (!(std::fabs(translation[j]) <= Zero_Translation && has_term)) {
      std::string t = vdl::strings::Real_To_Fraction(translation[j]);
      if (!has_term && !t.empty() && t[0] == '+') t.erase(0, 1);
      row += t;
    }
    if (j > 0) out += ",";
    out += row;
  }
  return Cut(vdl::strings::Remove_Blanks(out), length);
}

std::string Get_MagOp_Text(const Rot3& rotation, const Rot3& moment_rotation, const Vec3R& translation,
                           bool mxyz_form, int32_t* time_inversion, std::size_t length) {
  const std::string t1 = Fill_Empty(Matrix_Text(rotation, translation, "xyz"));
  const std::string t2 = Fill_Empty(Matrix_Text(moment_rotation, Vec3R{}, "uvw"));
  // For the mirror "x,-y,z" the determinant is -1, so the moment part "-u,v,-w" equals det(R) R
  // and gives +1, while "u,-v,w" gives -1.
  const int32_t det = vdl::math3d::Determinant_I3(rotation);
  bool same = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (static_cast<int64_t>(moment_rotation[i][j]) != static_cast<int64_t>(det) * rotation[i][j])
        same = false;
  const int32_t sign = same ? 1 : -1;
  if (time_inversion) *time_inversion = sign;
  std::string text;
  if (mxyz_form) {
    std::string t3;
    for (char c : t2) {
      if (c == 'u')
        t3 += "mx";
      else if (c == 'v')
        t3 += "my";
      else if (c == 'w')
        t3 += "mz";
      else
        t3 += c;
    }
    text = t1 + " " + t3 + " " + (same ? "+1" : "-1");
  } else {
    text = "(" + t1 + ";" + t2 + ")";
  }
  return Cut(text, length);
}

std::string Get_Basis_Text(const Rot3& rotation, const Vec3R& origin, bool basis_first, std::size_t length) {
  const std::string basis = Matrix_Text(rotation, Vec3R{}, "abc");
  std::string o;
  for (int i = 0; i < 3; ++i) {
    std::string f = vdl::strings::Real_To_Fraction(origin[i]);
    if (f.size() > 6) f.resize(6);
    o += f;
    o += i < 2 ? "," : ";";
  }
  // At this point o looks like "+1/2,0,0;". Plus signs and blanks are dropped; the closing ";"
  // serves the form with the origin first and is cut off when the basis comes first.
  std::string orig;
  for (char c : o)
    if (c != '+' && c != ' ') orig += c;
  std::string text;
  if (basis_first)
    text = "(" + basis + "; " + orig.substr(0, orig.size() - 1) + ")";
  else
    text = "(" + orig + " " + basis + ")";
  return Cut(text, length);
}

std::string Get_Translation_Text(const Vec3R& vector, std::size_t length) {
  std::string t;
  for (int i = 0; i < 3; ++i) {
    std::string f = vdl::strings::Real_To_Fraction(vector[i]);
    if (f.size() > 6) f.resize(6);
    if (i > 0) t += ",";
    t += f;
  }
  return Cut("(" + Replace_All(t, '+', " ") + ")", length);
}

// The defaults set first remain on an early return, and both results are assigned together at the
// end, so a code with an unreadable translation part also yields operator 1. For "_3.655" e is
// 655, which gives the translation (1,0,0).
void Read_Sym_Code(std::string_view code, int32_t& op_number, Vec3R& translation) {
  op_number = 1;
  translation = Vec3R{};
  const std::size_t lead = code.find_first_not_of(' ');
  if (lead == std::string_view::npos) return;
  std::string_view c = code.substr(lead);
  if (c.size() > 20) c = c.substr(0, 20);
  const std::size_t under = c.find('_');
  const std::size_t from = under == std::string_view::npos ? 0 : under + 1;
  const std::size_t dot = c.find('.', from);
  const std::string_view number = c.substr(
      from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
  int32_t k = 0;
  if (!Read_Integer(number, k)) return;
  Vec3R t{};
  if (dot != std::string_view::npos) {
    int32_t e = 0;
    if (!Read_Integer(c.substr(dot + 1), e)) return;
    t = {static_cast<float>(e / 100 - 5), static_cast<float>((e % 100) / 10 - 5),
         static_cast<float>(e % 10 - 5)};
  }
  op_number = k;
  translation = t;
}

// Components are rounded to whole translations and shifted by 5, so operator 3 with (1,0,-1) gives
// "_3.654". The blank result for the plain identity agrees with Read_Sym_Code, which reads a blank
// code as operator 1.
std::string Get_Sym_Code(int32_t op_number, const Vec3R& translation) {
  if (op_number <= 0) return std::string();
  std::string code = "_" + Integer_Text(op_number, "(i3)");
  bool any = false;
  std::string digits;
  for (float t : translation) {
    long r = 0;
    // lround is called only on finite values of moderate size. Others take 1000, which falls
    // outside the digit range and so writes "*" and forces the ".klm" part.
    if (std::isfinite(t) && std::fabs(t) < 1.0e6f)
      r = std::lround(t);
    else
      r = 1000;  // not representable in one digit
    if (r != 0) any = true;
    const long k = r + 5;
    digits += (k >= 0 && k <= 9) ? static_cast<char>('0' + k) : '*';
  }
  if (any) code += "." + digits;
  if (!any && code == "_1") return std::string();
  return code;
}

}  // namespace vdl::symmetry
