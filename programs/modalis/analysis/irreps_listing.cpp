// The operators and irreps of the group of k in the form the analysis
// uses (translations in [0, 1), phases corrected) and their listing.
#include <cmath>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace modalis::analysis {

namespace {

using detail::Out;
using detail::U;
namespace sym = vdl::symmetry;

// Twenty letters without i, which names the phase of a quarter turn. Write_Gk_Irreps indexes this
// string by the number of constants already taken, so it must hold at least Max_Phase_Constants
// letters.
constexpr std::string_view Symbol_Letters = "abcdefghkmnopqrstuvw";
constexpr double Two_Pi = 6.283185307179586;

// A phase factor exp(2 pi i q) and its name in the symbolic table, with q as a fraction of a full
// turn. The name is two characters, a blank or a minus sign and then a letter; deriving a name of
// opposite sign reads positions 0 and 1 and relies on that.
struct Phase_Constant {
  float q = 0;
  std::string symbol;
};

// The text of one element C + iS.
std::string Element_Text(float c, float s) {
  using vdl::numerics::Is_Integer;
  using vdl::numerics::Is_Negligible_R;
  // The parts are joined from fixed fields and then stripped of blanks: c = 0.5 and s = -0.866 end
  // as 0.5000-0.8660i. A negative s brings its own sign, so a plus is added just in the branch for
  // s > 0.
  std::string t;
  auto ri = [](float x) { return records::Formatted_Text("(i4)", {static_cast<int32_t>(std::lround(x))}); };
  auto rf = [](float x) { return records::Formatted_Text("(f8.4)", {x}); };
  if (Is_Negligible_R(s)) {
    t = Is_Integer(c) ? ri(c) : rf(c);
  } else if (s > 0) {
    if (Is_Integer(c)) {
      // A negligible real part is dropped and a unit imaginary part loses its digit: c = 0, s = 1
      // gives i, and c = -1, s = 1 gives -1+i.
      t = Is_Negligible_R(c) ? "" : ri(c) + "+";
      t += std::lround(s) == 1 ? " i" : ri(s) + "i";
    } else {
      t = rf(c) + "+" + rf(s) + "i";
    }
  } else {
    if (Is_Integer(c)) {
      t = Is_Negligible_R(c) ? "" : ri(c);
      t += std::lround(s) == -1 ? "-i" : ri(s) + "i";
    } else {
      t = rf(c) + rf(s) + "i";
    }
  }
  t = vdl::strings::Remove_Blanks(t);
  // The blank stands where a minus sign would. The second test covers a real part that rounding
  // left slightly below zero: it was dropped above, so the text starts with the positive imaginary
  // part.
  if (c >= 0 || (Is_Negligible_R(c) && s > 0)) t = " " + t;
  return t;
}

// The Seitz symbol of an operator text: {rotation|translation codes}, as
// {2_00z|00p} for the screw -x,-y,z+1/2.
std::string Seitz_Symbol(const std::string& op_text, const std::string& rot_symbol) {
  // fractions[f] is coded as letters[f], so both must keep the same order and length, and must
  // agree with the key that Write_Symbolic_Table prints.
  static constexpr std::array<std::string_view, 11> fractions = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                                 "5/6", "1/8", "3/8", "5/8", "7/8"};
  static constexpr std::string_view letters = "pqrstuvwxyz";
  const std::size_t c1 = op_text.find(','), c2 = op_text.rfind(',');
  // Without two separate commas the parts stay empty and the translation comes out as 000.
  std::array<std::string, 3> parts;
  if (c1 != std::string::npos && c2 != c1) {
    parts = {op_text.substr(0, c1), op_text.substr(c1 + 1, c2 - c1 - 1), op_text.substr(c2 + 1)};
  }
  std::string codes;
  for (const std::string& part : parts) {
    std::string code = " 0";
    const std::size_t slash = part.find('/');
    // In z+1/2 the slash is at 3, so frac is the three characters from 2 and the sign is at 1: the
    // code is p, and z-1/2 would give -p. Testing slash >= 2 keeps part[slash - 2] inside the
    // string. A part without a listed fraction keeps its 0.
    if (slash != std::string::npos && slash >= 2 && slash + 1 < part.size()) {
      const std::string frac = part.substr(slash - 1, 3);
      for (std::size_t f = 0; f < fractions.size(); ++f)
        if (frac == fractions[f]) code = std::string(1, part[slash - 2] == '-' ? '-' : ' ') + letters[f];
    }
    codes += code;
  }
  // Without an arrow, find gives npos and substr takes the whole text. The loop then turns 2
  // (0,0,z) into 2_00z.
  std::string rot = rot_symbol.substr(0, rot_symbol.find(" -> "));
  std::string r;
  for (char ch : rot) {
    if (ch == '(')
      r += '_';
    else if (ch != ')' && ch != ',' && ch != ' ')
      r += ch;
  }
  return "{" + r + "|" + vdl::strings::Remove_Blanks(codes) + "}";
}

// The matrices of every irrep in symbolic form, one column of operators
// after the other, with the Seitz and international symbols as heads.
void Write_Symbolic_Table(const Run& run, const std::vector<Phase_Constant>& constants,
                          const std::vector<std::string>& int_symbols,
                          const std::vector<std::string>& seitz_symbols) {
  const int u = Listing_Unit;
  const std::string eq = "    " + std::string(77, '=');
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, eq);
  (void)records::Write_Record(
      u, "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  (void)records::Write_Record(
      u, "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  (void)records::Write_Record(u, eq);
  (void)records::Write_Record(u, "   ");
  (void)records::Write_Record(
      u, "   In this section the translations associated to Seitz symbols are simplified as");
  (void)records::Write_Record(u, "      1/2  1/3  2/3  1/4  3/4  1/6  5/6  1/8  3/8  5/8  7/8");
  (void)records::Write_Record(u, "        p    q    r    s    t    u    v    w    x    y    z");
  (void)records::Write_Record(u, "   ");
  (void)records::Write_Record(
      u, "    The rotational part of Seitz symbols contains information about the orientation as ");
  (void)records::Write_Record(
      u, "   defined in Kovalev. The international symbols may be truncated (for format reasons) in");
  (void)records::Write_Record(
      u, "   the table below. The complete international symbols can be found in the previous list.");
  (void)records::Write_Record(
      u, "    Symmetry elements are reduced to the standard form (positive translations < 1) ");
  Out(u, "(a,/)", {"    The matrices of IRreps have been multiplied by the appropriate phase factor"});
  // Heads and rows share a pitch of 26 characters per operator: the symbols are fitted to 26, and
  // the Symm text is 16 + 2 + 1 characters plus 7 blanks. Changing it here means changing the
  // element widths below too.
  const std::size_t n = run.ops.size();
  std::string dash, ints = "    v                ", seitz = "    v   ", numbers = "    v    ";
  for (std::size_t i = 0; i <= n; ++i) dash += std::string(25, '-');
  for (std::size_t i = 0; i < n; ++i) {
    ints += vdl::Padded(vdl::Fit(int_symbols[i], 26), 26);
    // Fitted before padding, because 26 - sz.size() is unsigned and would wrap to a huge count for
    // a longer text.
    const std::string sz = vdl::Fit(seitz_symbols[i], 26);
    seitz += std::string(26 - sz.size(), ' ') + sz;
    numbers += records::Formatted_Text("(a,i2,a)", {"           Symm(", static_cast<int32_t>(i + 1), ")"}) +
               "       ";
  }
  for (const std::string& l :
       {dash, std::string("  Ireps               Symmetry operators ->"), ints, seitz, numbers, dash})
    (void)records::Write_Record(u, vdl::Used(l));
  for (std::size_t r = 0; r < run.irreps.size(); ++r) {
    const Irrep& ir = run.irreps[r];
    const std::size_t d = static_cast<std::size_t>(ir.dim);
    // w is the share of one element in a row of d. With a separating blank per element and two
    // blanks after the operator, d = 1, 2, 3 or 4 gives 24 + 2 = 26, the pitch of the heads.
    // Symbols and whole numbers are right-aligned in uw characters, 6 for d = 2. The dimension
    // must not be 0.
    const std::size_t w = 23 / d, uw = w / 2 + 1;
    (void)records::Write_Record(u, "");
    (void)records::Write_Record(u, "");
    for (std::size_t a = 0; a < d; ++a) {
      std::string row;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < d; ++c) {
          // Matrices are stored row by row, modulus and phase apart. The phases must already be
          // corrected and folded, since they are compared directly with those of the constants.
          const float m = ir.modulus[i][a * d + c], q = ir.phase[i][a * d + c];
          const float cc = m * static_cast<float>(std::cos(Two_Pi * static_cast<double>(q)));
          const float ss = m * static_cast<float>(std::sin(Two_Pi * static_cast<double>(q)));
          std::string e;
          if (!vdl::numerics::Is_Negligible_R(ss)) {
            // Remains when no constant lies within 0.001 of the phase, as for phases first met
            // after the list of constants was full.
            std::string symbol = "??";
            for (const Phase_Constant& k : constants)
              if (std::fabs(k.q - q) < 0.001f) {
                symbol = k.symbol;
                break;
              }
            if (vdl::numerics::Is_Integer(m))
              e = std::string(uw > symbol.size() ? uw - symbol.size() : 0, ' ') + symbol;
            else
              e = records::Formatted_Text("(f4.1)", {m}) + ":" + symbol;
          } else if (vdl::numerics::Is_Integer(cc)) {
            e = records::Formatted_Text("(i" + std::to_string(uw) + ")",
                                        {static_cast<int32_t>(std::lround(cc))});
          } else {
            e = records::Formatted_Text("(f6.3)", {cc});
          }
          // A text wider than its field widens it rather than lose characters.
          row += vdl::Padded(e, std::max(w + 1, e.size() + 1));
        }
        row += "  ";
      }
      // The label takes 7 + 2 + 2 = 11 characters, which is the indent of the rows that follow it.
      if (a == 0)
        (void)records::Write_Record(
            u, records::Formatted_Text("(a,i2,a)", {" IRrep(", static_cast<int32_t>(r + 1), "):"}) +
                   std::string(vdl::Used(row)));
      else
        (void)records::Write_Record(u, std::string(11, ' ') + std::string(vdl::Used(row)));
    }
  }
}

}  // namespace

// The first loop folds the translations, corrects the phases in place and collects the constants;
// the symbolic table and the list of constants read those results, and the characters are summed
// last from the corrected matrices. run is changed whether or not long output is asked for. On a
// repeated call the translations are already folded, so the correction is zero.
void Write_Gk_Irreps(Run& run) {
  const int u = Listing_Unit;
  const Options& o = run.opt;
  const int32_t n = static_cast<int32_t>(run.ops.size());
  const int32_t nr = static_cast<int32_t>(run.irreps.size());
  Out(u, "(/,a)", {" ---------------------------------------------------------- "});
  // parts_at_k takes precedence over the other two options: with it set the counts are reported
  // for G_k.
  if (o.extended_little_group && !o.parts_at_k) {
    Out(u, "(a,i4)", {" => Number of elements of G_(k,-k): ", n});
    Out(u, "(a,i4)", {" => Number of physically irreducible representations of G_(k,-k): ", nr});
  } else if (o.full_group_irreps && !o.parts_at_k) {
    Out(u, "(a,i4)", {" => Number of elements of G: ", n});
    Out(u, "(a,i4)", {" => Number of full physically irreducible representations of G: ", nr});
  } else {
    Out(u, "(a,i4)", {" => Number of elements of G_k: ", n});
    Out(u, "(a,i4)", {" => Number of irreducible representations of G_k: ", nr});
  }
  {
    std::string dims = " => Dimensions of Ir(reps): ";
    for (const Irrep& ir : run.irreps) dims += records::Formatted_Text("(i3)", {ir.dim});
    (void)records::Write_Record(u, dims);
  }
  if (o.long_output) {
    Out(u, "(/,a)", {" => Symmetry elements of G_k and irreps:"});
    (void)records::Write_Record(
        u, "    Symmetry elements reduced to the standard form (positive translations < 1) ");
    Out(u, "(a,/)", {"    The matrices of IRreps have been multiplied by the appropriate phase factor"});
  }
  std::vector<Phase_Constant> constants;
  std::vector<std::string> int_symbols, seitz_symbols;
  std::size_t letters_used = 0;
  bool too_many_constants = false;
  for (int32_t i = 0; i < n; ++i) {
    Gk_Operator& g = run.ops[U(i)];
    // Counts the lattice vectors added: -0.5 becomes 0.5 with lv = 1, and 1.25 becomes 0.25 with
    // lv = -1. The order of the two loops matters, because a tiny negative value plus 1 can round
    // to exactly 1.0; the second loop then brings it to 0 and lv back to 0.
    Vec3R lv{};
    for (std::size_t j = 0; j < 3; ++j) {
      while (g.translation[j] < 0.0f) {
        g.translation[j] += 1.0f;
        lv[j] += 1.0f;
      }
      while (g.translation[j] >= 1.0f) {
        g.translation[j] -= 1.0f;
        lv[j] -= 1.0f;
      }
    }
    // The phase, in turns, that the lattice shift puts on the matrices of this operator. With k =
    // (0.5, 0, 0) and lv = (1, 0, 0) it is 0.5, and an element 1 becomes -1.
    const float factor = o.kvec[0] * lv[0] + o.kvec[1] * lv[1] + o.kvec[2] * lv[2];
    // Built after the folding, so that this text and the symbols derived from it show the reduced
    // translation.
    g.symbol = sym::Get_Op_Text(g.rotation, g.translation, 30);
    std::string rot_symbol;
    sym::Get_Rotation_Symbol(g.rotation, rot_symbol);
    const std::string int_symbol = sym::Get_Symmetry_Symbol_Str(g.symbol, 40);
    int_symbols.push_back(int_symbol);
    seitz_symbols.push_back(Seitz_Symbol(g.symbol, rot_symbol));
    if (o.long_output) {
      Out(u, "(a,a10,a,a25,3a)",
          {" -> ", vdl::Padded(g.label, 10), ":  ", vdl::Padded(g.symbol, 25), ": ",
           rot_symbol + "  Int. symbol: ", std::string(vdl::Used(int_symbol))});
      Out(u, "(a,f8.4)", {"    Phase factor for correcting input data:", factor});
    }
    for (int32_t r = 0; r < nr; ++r) {
      Irrep& ir = run.irreps[U(r)];
      if (o.long_output) Out(u, "(a,i2,a)", {"    Matrix of IRrep(", r + 1, "):"});
      const std::size_t d = U(ir.dim);
      for (std::size_t a = 0; a < d; ++a) {
        std::string row(20, ' ');
        for (std::size_t c = 0; c < d; ++c) {
          // The reference writes the corrected phase back into run. Subtracting the floor turns
          // 1.25 into 0.25 and -0.25 into 0.75.
          float& ph = ir.phase[U(i)][a * d + c];
          const float p = ph + factor;
          ph = p - std::floor(p);
          const float m = ir.modulus[U(i)][a * d + c];
          const float cc = m * static_cast<float>(std::cos(Two_Pi * static_cast<double>(ph)));
          const float ss = m * static_cast<float>(std::sin(Two_Pi * static_cast<double>(ph)));
          // Elements with phase 0 or 0.5, or with modulus 0, have no imaginary part and are shown
          // as numbers, so they need no symbol.
          if (std::fabs(ss) > 0.001f) {
            bool known = false;
            for (const Phase_Constant& k : constants) known = known || std::fabs(k.q - ph) < 0.001f;
            if (!known) {
              // The limit also bounds letters_used, which grows in step with constants. Beyond it
              // the phases are still corrected; they just get no name.
              if (static_cast<int32_t>(constants.size()) >= Max_Phase_Constants) {
                too_many_constants = true;
              } else {
                Phase_Constant k;
                k.q = ph;
                // A letter is used up even when the lines below replace it: phases 0.125, 0.625,
                // 0.25 and 0.333, met in that order, are named a, -a, i and d.
                k.symbol = std::string(" ") + Symbol_Letters[letters_used++];
                if (std::fabs(ph - 0.25f) < 0.001f) k.symbol = " i";
                if (std::fabs(ph - 0.75f) < 0.001f) k.symbol = "-i";
                // Half a turn reverses the sign of the factor, so a phase 0.5 away from a known
                // one takes the same letter with the opposite sign.
                for (const Phase_Constant& e : constants)
                  if (std::fabs(std::fabs(e.q - ph) - 0.5f) < 0.001f) {
                    k.symbol = e.symbol[0] == '-' ? std::string(" ") + e.symbol[1]
                                                  : std::string("-") + e.symbol[1];
                    break;
                  }
                constants.push_back(k);
              }
            }
          }
          if (o.long_output) row += " " + std::string(vdl::Used(Element_Text(cc, ss))) + " ";
        }
        if (o.long_output) (void)records::Write_Record(u, vdl::Used(row));
      }
    }
  }
  // Has to wait for the loop above: the table runs across the operators one irrep at a time, so
  // its first row already needs the corrected phases of the last operator.
  Write_Symbolic_Table(run, constants, int_symbols, seitz_symbols);
  if (too_many_constants)
    (void)records::Write_Record(u, " => More than 20 distinct phases: the list below holds the first 20");
  // Constants.
  (void)records::Write_Record(u, " ");
  (void)records::Write_Record(u, " ");
  (void)records::Write_Record(u, " --------------------------------------------------------------");
  (void)records::Write_Record(u, " List of constants and phase factors defined in the above table");
  (void)records::Write_Record(u, " --------------------------------------------------------------");
  (void)records::Write_Record(u, " ");
  Out(u, "(a,3(f8.5,a))", {" The propagation vector is k=(", o.kvec[0], ",", o.kvec[1], ",", o.kvec[2], ")"});
  for (const Phase_Constant& k : constants) {
    std::string e = vdl::strings::Real_To_Fraction(k.q);
    if (!e.empty() && e[0] == '+') e[0] = ' ';
    e = vdl::Trimmed(e, vdl::Trim::Both);
    const double a = Two_Pi * static_cast<double>(k.q);
    Out(u, "(a,f8.5,a,2(f8.5,a),a)",
        {vdl::Padded("  Phase factor: " + k.symbol + " = exp{2.pi.i.", 32), k.q, "} = (",
         static_cast<float>(std::cos(a)), ",", static_cast<float>(std::sin(a)),
         ")     Exponent(fraction 2pi) = ", e});
  }
  for (int32_t i = 0; i < n; ++i) {
    Gk_Operator& g = run.ops[U(i)];
    g.det = vdl::math3d::Determinant_I3(g.rotation);
    if (g.symbol.empty()) g.symbol = sym::Get_Op_Text(g.rotation, g.translation, 30);
  }
  for (Irrep& ir : run.irreps) {
    // The character is the trace: diagonal elements, at a * d + a, are converted from modulus and
    // phase and summed in double precision. Moduli 1 with phases 0 and 0.5 give 1 - 1 = 0. The
    // values follow the order of run.ops.
    ir.char_re.assign(U(n), 0.0f);
    ir.char_im.assign(U(n), 0.0f);
    const std::size_t d = U(ir.dim);
    for (int32_t i = 0; i < n; ++i) {
      double re = 0, im = 0;
      for (std::size_t a = 0; a < d; ++a) {
        const double m = ir.modulus[U(i)][a * d + a];
        const double ph = Two_Pi * static_cast<double>(ir.phase[U(i)][a * d + a]);
        re += m * std::cos(ph);
        im += m * std::sin(ph);
      }
      ir.char_re[U(i)] = static_cast<float>(re);
      ir.char_im[U(i)] = static_cast<float>(im);
    }
  }
}

}  // namespace modalis::analysis
