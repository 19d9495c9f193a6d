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

constexpr std::string_view Symbol_Letters = "abcdefghkmnopqrstuvw";
constexpr double Two_Pi = 6.283185307179586;

struct Phase_Constant {
  float q = 0;
  std::string symbol;
};

// The text of one element C + iS.
std::string Element_Text(float c, float s) {
  using vdl::numerics::Is_Integer;
  using vdl::numerics::Is_Negligible_R;
  std::string t;
  auto ri = [](float x) { return records::Formatted_Text("(i4)", {static_cast<int32_t>(std::lround(x))}); };
  auto rf = [](float x) { return records::Formatted_Text("(f8.4)", {x}); };
  if (Is_Negligible_R(s)) {
    t = Is_Integer(c) ? ri(c) : rf(c);
  } else if (s > 0) {
    if (Is_Integer(c)) {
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
  if (c >= 0 || (Is_Negligible_R(c) && s > 0)) t = " " + t;
  return t;
}

}  // namespace

void Write_Gk_Irreps(Run& run) {
  const int u = Listing_Unit;
  const Options& o = run.opt;
  const int32_t n = static_cast<int32_t>(run.ops.size());
  const int32_t nr = static_cast<int32_t>(run.irreps.size());
  Out(u, "(/,a)", {" ---------------------------------------------------------- "});
  if (o.extended_little_group) {
    Out(u, "(a,i4)", {" => Number of elements of G_(k,-k): ", n});
    Out(u, "(a,i4)", {" => Number of physically irreducible representations of G_(k,-k): ", nr});
  } else if (o.full_group_irreps) {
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
  std::size_t letters_used = 0;
  bool too_many_constants = false;
  for (int32_t i = 0; i < n; ++i) {
    Gk_Operator& g = run.ops[U(i)];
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
    const float factor = o.kvec[0] * lv[0] + o.kvec[1] * lv[1] + o.kvec[2] * lv[2];
    g.symbol = sym::Get_Op_Text(g.rotation, g.translation, 30);
    std::string rot_symbol;
    sym::Get_Rotation_Symbol(g.rotation, rot_symbol);
    const std::string int_symbol = sym::Get_Symmetry_Symbol_Str(g.symbol, 40);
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
          float& ph = ir.phase[U(i)][a * d + c];
          const float p = ph + factor;
          ph = p - std::floor(p);
          const float m = ir.modulus[U(i)][a * d + c];
          const float cc = m * static_cast<float>(std::cos(Two_Pi * static_cast<double>(ph)));
          const float ss = m * static_cast<float>(std::sin(Two_Pi * static_cast<double>(ph)));
          if (std::fabs(ss) > 0.001f) {
            bool known = false;
            for (const Phase_Constant& k : constants) known = known || std::fabs(k.q - ph) < 0.001f;
            if (!known) {
              if (static_cast<int32_t>(constants.size()) >= Max_Phase_Constants) {
                too_many_constants = true;
              } else {
                Phase_Constant k;
                k.q = ph;
                k.symbol = std::string(" ") + Symbol_Letters[letters_used++];
                if (std::fabs(ph - 0.25f) < 0.001f) k.symbol = " i";
                if (std::fabs(ph - 0.75f) < 0.001f) k.symbol = "-i";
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
