// Basis functions by projection operators, their symbolic Fourier
// coefficients and the block of lines for a control file.
#include <cmath>
#include <complex>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/lindep.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/text.hpp"

namespace modalis::analysis {

namespace {

using Cf = std::complex<float>;
using Cd = std::complex<double>;
using detail::Out;
using detail::U;
namespace num = vdl::numerics;

// The 36 letters match Max_Basis_Functions, one for each function that Project_Basis may store, so
// the function's index can be used here unchecked. The letter i is absent because Sk_Line finds
// the imaginary unit by searching for the first i in the line.
constexpr std::string_view Coefficient_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
// Five letters with ten digits each give 50 names, which is Max_Real_Constants.
constexpr std::string_view Constant_Letters = "rpqst";
constexpr double Two_Pi = 6.283185307179586;

// The tens of k pick the letter and the units the digit: 0 gives "r0", 12 gives "p2". The name
// must stay two characters long, as Build_Vector_Expression and Sk_Line cut it out of texts by
// fixed offsets. k must be below 50.
std::string Constant_Name(std::size_t k) {
  return std::string(1, Constant_Letters[k / 10]) + static_cast<char>('0' + k % 10);
}

// Terms of a component text: split before every sign after the first
// character.
std::vector<std::string> Terms(const std::string& t) {
  // Each term keeps its own sign: "-u+r0.v" gives "-u" and "+r0.v". The sign at position 0 opens
  // the first term instead of closing an empty one.
  std::vector<std::string> terms;
  std::string cur;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if ((t[i] == '+' || t[i] == '-') && i > 0) {
      terms.push_back(cur);
      cur.clear();
    }
    cur += t[i];
  }
  if (!cur.empty()) terms.push_back(cur);
  return terms;
}

// Tells whether the constant f can be taken out of a component: it must stand in each term, or the
// component must be a plain "0". For f = "r0", "r0.u-r0.v" passes and "r0.u+v" does not.
bool Common_Factor(const std::string& t, const std::string& f) {
  const std::string u(vdl::Used(t));
  if (u.find_first_of("+-", 1) == std::string::npos && u.find_first_of("+-") != 0)
    return u.find(f) != std::string::npos || u == "0";
  for (const std::string& term : Terms(u))
    if (term.find(f) == std::string::npos) return false;
  return true;
}

// Writes the three components as a vector and moves a shared constant in front. For "r0.u",
// "-r0.v" and "0" the first period of "(r0.u,-r0.v,0)" is at 3, so f is "r0", and the result is
// "r0.(u,-v,0)". Without a period, or when one component lacks f, the plain form is returned.
std::string Build_Vector_Expression(std::array<std::string, 3> t) {
  const std::string e = "(" + std::string(vdl::Used(t[0])) + "," + std::string(vdl::Used(t[1])) + "," +
                        std::string(vdl::Used(t[2])) + ")";
  const std::size_t p = e.find('.');
  if (p == std::string::npos || p < 2) return e;
  // Only the constant before the first period is tried: a factor common to all three components
  // must also stand in the first term that has a constant.
  const std::string f = e.substr(p - 2, 2);
  for (const std::string& c : t)
    if (!Common_Factor(c, f)) return e;
  for (std::string& c : t) {
    std::string out;
    for (std::size_t i = 0; i < c.size();) {
      // Drops the name together with its period, three characters, so "-r0.v" becomes "-v".
      if (c.compare(i, 3, f + ".") == 0) {
        i += 3;
      } else {
        out += c[i++];
      }
    }
    c = vdl::strings::Remove_Blanks(out);
  }
  return f + ".(" + std::string(vdl::Used(t[0])) + "," + std::string(vdl::Used(t[1])) + "," +
         std::string(vdl::Used(t[2])) + ")";
}

// The functions of one irrep on one site. Project_Basis appends to vectors, unit and imaginary
// together, so an index means the same function in each. Scale_Basis later changes vectors only;
// unit and orthonormal stay valid because the divisor is a positive real number.
struct Basis {
  std::vector<std::vector<Cf>> vectors;
  std::vector<std::vector<Cf>> unit;         // the vectors at unit length
  std::vector<std::vector<Cd>> orthonormal;  // an orthonormal basis of their span
  // Set where the projection has an imaginary part above the threshold; Write_Components prints an
  // "Im" row only for these.
  std::vector<bool> imaginary;
  // Magnitudes without sign, in the order Scale_Basis meets them; the index is what Constant_Name
  // turns into a name.
  std::vector<float> constants;
};

// std::norm is the squared modulus, hence the root after the sum. A null vector comes back
// unchanged instead of being divided by zero.
std::vector<Cf> Unit_Length(const std::vector<Cf>& v) {
  double n = 0;
  for (const Cf& z : v) n += static_cast<double>(std::norm(z));
  n = std::sqrt(n);
  std::vector<Cf> u(v);
  if (n > 0)
    for (Cf& z : u) z /= static_cast<float>(n);
  return u;
}

// The part of v outside the span of the orthonormal vectors q, relative to
// the length of v.
std::vector<Cd> Residual(const std::vector<std::vector<Cd>>& q, const std::vector<Cf>& v, double& length) {
  // The remainder is returned undivided, and length carries the length of v for a caller that
  // wants the ratio. The work is in double precision although v is float.
  std::vector<Cd> r(v.begin(), v.end());
  length = 0;
  for (const Cd& z : r) length += std::norm(z);
  length = std::sqrt(length);
  // Each projection is taken from the already reduced r, not from v, which keeps rounding errors
  // from building up when q is long. The conjugate belongs on e, the vector projected on.
  for (const auto& e : q) {
    Cd dot = 0;
    for (std::size_t i = 0; i < r.size(); ++i) dot += std::conj(e[i]) * r[i];
    for (std::size_t i = 0; i < r.size(); ++i) r[i] -= dot * e[i];
  }
  return r;
}

// 0 means that v lies in the span of q, 1 that it is orthogonal to it, or that q is empty. A null
// v gives 0 and so counts as dependent.
double Outside_Span(const std::vector<std::vector<Cd>>& q, const std::vector<Cf>& v) {
  double length = 0;
  const std::vector<Cd> r = Residual(q, v, length);
  double n = 0;
  for (const Cd& z : r) n += std::norm(z);
  return length > 0 ? std::sqrt(n) / length : 0.0;
}

// Extends q by the normalised remainder of v. A zero remainder adds nothing, which also avoids a
// division by zero.
void Add_Orthonormal(std::vector<std::vector<Cd>>& q, const std::vector<Cf>& v) {
  double length = 0;
  std::vector<Cd> r = Residual(q, v, length);
  double n = 0;
  for (const Cd& z : r) n += std::norm(z);
  n = std::sqrt(n);
  if (n <= 0) return;
  for (Cd& z : r) z /= n;
  q.push_back(std::move(r));
}

// The component texts of atom j from the real (imag false) or imaginary
// parts; t receives the count of characters written.
std::array<std::string, 3> Component_Texts(const Basis& b, std::size_t j, bool imag, std::size_t& t) {
  std::array<std::string, 3> txt;
  // The callers use t only to ask whether at least one term was written (t >= 1), not as a length.
  t = 0;
  for (std::size_t n = 0; n < b.vectors.size(); ++n) {
    const char letter = Coefficient_Letters[n];
    std::array<float, 3> x{};
    for (std::size_t a = 0; a < 3; ++a) {
      const Cf z = b.vectors[n][3 * j + a];
      x[a] = imag ? z.imag() : z.real();
    }
    // The test covers the three components of this function on this atom together: if one of them
    // is not an integer, each is handled separately in the other branch.
    const bool ints = num::Is_Integer_Vector(x);
    for (std::size_t a = 0; a < 3; ++a) {
      std::string add;
      if (ints) {
        // A coefficient of one is left implicit: with letter u, 2 gives "+2u" and -1 gives "-u".
        // Zeros write no term.
        const long k = std::lround(x[a]);
        if (k == 0) continue;
        add = k < 0 ? "-" : "+";
        if (std::labs(k) != 1)
          add += std::labs(k) >= 10 ? std::to_string(std::labs(k)) : std::to_string(std::labs(k));
        add += letter;
      } else {
        if (std::fabs(x[a]) <= 0.001f) continue;
        add = x[a] < 0 ? "-" : "+";
        if (num::Is_Integer(x[a])) {
          const long k = std::labs(std::lround(x[a]));
          if (k != 1) add += std::to_string(k);
        } else {
          // Scale_Basis must have run before: it records each non-integer magnitude with the same
          // 0.001 window, which is why a matching constant is found here. The sign has already
          // been written, so only magnitudes are compared.
          for (std::size_t c = 0; c < b.constants.size(); ++c)
            if (std::fabs(std::fabs(x[a]) - b.constants[c]) < 0.001f) {
              add += Constant_Name(c) + ".";
              break;
            }
        }
        add += letter;
      }
      txt[a] = std::string(vdl::Used(txt[a])) + add;
      t += vdl::Used(txt[a]).size();
    }
  }
  // The leading plus is dropped only once all the terms are joined, as it separates the terms
  // until then.
  for (std::string& s : txt)
    if (!s.empty() && s[0] == '+') s = s.substr(1);
  // If there is no term at all the three texts stay empty and the caller leaves the part out;
  // otherwise an empty component is shown as "0".
  if (t >= 1)
    for (std::string& s : txt)
      if (s.empty()) s = "0";
  return txt;
}

// The Sk(j) line of atom j.
std::string Sk_Line(const Basis& b, std::size_t j) {
  // Builds the real and the imaginary text separately, then tries to join them, first into
  // (r0+i.r1).(u,v,0) and then into an exponential. The later steps read characters at fixed
  // distances, so a change to the texts of Component_Texts or Build_Vector_Expression must be
  // followed here.
  std::size_t tr = 0, ti = 0;
  const auto re = Component_Texts(b, j, false, tr);
  const auto im = Component_Texts(b, j, true, ti);
  const std::string head = records::Formatted_Text("(a,i2,a)",
                                                   {"       Sk(", static_cast<int32_t>(j + 1), "): "});
  std::string real_line = tr >= 1 ? head + Build_Vector_Expression(re) : head;
  std::string imag_text;
  if (ti >= 1) {
    const std::string e = Build_Vector_Expression(im);
    // The bare head "       Sk( 1):" has 14 characters, so 16 or more means that a real part
    // precedes and a plus sign is needed.
    imag_text = (vdl::Used(real_line).size() >= 16 ? "  + i  " : "    i  ") + e;
  }
  // Blanks go first so that the offsets below hold: "Sk(1):r0.(u,v,0)+ir1.(u,v,0)" has its colon
  // at 5, p1 at 8, pi at 17 and p2 at 20.
  std::string c = vdl::strings::Remove_Blanks(real_line) + vdl::strings::Remove_Blanks(imag_text);
  // A real and an imaginary part over the same vector: (r0+i.r1).(u,v,0),
  // or over the vector negated: (r0-i.r1).(u,v,0).
  const std::size_t p1 = c.find('.'), p2 = c.rfind('.'), pi = c.find('i'), colon = c.find(':');
  if (p1 != std::string::npos && p2 != p1 && pi != std::string::npos && colon != std::string::npos &&
      p1 >= colon + 3 && pi >= p1 + 4 && p2 > pi && p2 + 3 < c.size()) {
    // In that example a is the 5 characters from 10, "u,v,0", ending before ")+i"; bv is the 5
    // characters from 22, up to the last parenthesis; f1 and f2 are the names "r0" and "r1" before
    // the two periods.
    const std::string a = c.substr(p1 + 2, pi - 2 - (p1 + 2));
    const std::string bv = c.substr(p2 + 2, c.size() - 1 - (p2 + 2));
    const std::string f1 = c.substr(p1 - 2, 2), f2 = c.substr(p2 - 2, 2);
    // neg becomes the second vector with the leading sign of each component turned and "0" kept:
    // "u,-v,0" gives "-u,v,0". It is compared as text with the vector of the real part.
    std::string neg;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = bv.find(',', start);
      std::string part = bv.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!part.empty() && part[0] == '-')
        part = part.substr(1);
      else if (part != "0")
        part = "-" + part;
      neg += (start ? "," : "") + part;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (a == bv)
      c = c.substr(0, colon + 1) + " (" + f1 + "+i." + f2 + ").(" + a + ")";
    else if (a == neg)
      c = c.substr(0, colon + 1) + " (" + f1 + "-i." + f2 + ").(" + a + ")";
  }
  // The joined forms already have a blank after the colon; this adds it to the lines left as they
  // were.
  if (const std::size_t at = c.find(':'); at != std::string::npos && (at + 1 >= c.size() || c[at + 1] != ' '))
    c.insert(at + 1, " ");
  // Turns "+ir1.(u,0,0)" into "+i.r1.(u,0,0)"; the joined forms already have the period.
  if (const std::size_t ii = c.find('i'); ii != std::string::npos && (ii + 1 >= c.size() || c[ii + 1] != '.'))
    c.insert(ii + 1, ".");
  // The phase form of (r0+i.r1).(u,v,0).
  if (const std::size_t w = c.find(").("); w != std::string::npos && w >= 7) {
    // Gives the number behind a name by searching the constants, or 0 if the name is none of them.
    auto value = [&](const std::string& name) {
      for (std::size_t k = 0; k < b.constants.size(); ++k)
        if (Constant_Name(k) == name) return static_cast<double>(b.constants[k]);
      return 0.0;
    };
    // Offsets count back from the closing parenthesis of "(r0+i.r1)": w - 2 is the start of "r1",
    // w - 5 the sign and w - 7 the start of "r0".
    const std::string n1 = c.substr(w - 2, 2), n2 = c.substr(w - 7, 2);
    const std::string v = c.substr(w + 2);
    double y = value(n1);
    if (c[w - 5] == '-') y = -y;
    // The factor is 1/(2pi), so f is in turns. Constants are magnitudes, so a found real one is
    // positive and f lies between -0.25 and 0.25. For (r0+i.r0) it is 0.125, for (r0-i.r0) it is
    // -0.125.
    const double f = std::atan2(y, value(n2)) * 0.15915494;
    std::string tail = f < 0 ? " . exp{-2.pi.i.          }" : " . exp{ 2.pi.i.          }";
    // The ten blanks from position 15 are the field of f10.7. The number goes in without sign,
    // since the text chosen for tail already shows it.
    tail.replace(15, 10, records::Formatted_Text("(f10.7)", {static_cast<float>(std::fabs(f))}));
    c = std::string(vdl::Used(c)) + " = " + std::string(vdl::Used(v)) + tail;
  }
  return "       " + std::string(vdl::Used(c));
}

// The BASR or BASI line of atom j: every vector's three components.
std::string Block_Line(const Basis& b, std::size_t j, bool imag) {
  // The format is chosen for each function on this atom, so integer and decimal triples can share
  // a line: (1,-1,0) is written as "  1 -1  0".
  std::string line = imag ? "BASI " : "BASR ";
  for (std::size_t n = 0; n < b.vectors.size(); ++n) {
    std::array<float, 3> x{};
    for (std::size_t a = 0; a < 3; ++a) {
      const Cf z = b.vectors[n][3 * j + a];
      x[a] = imag ? z.imag() : z.real();
    }
    if (num::Is_Integer_Vector(x)) {
      line += records::Formatted_Text(
          "(3i3)", {static_cast<int32_t>(std::lround(x[0])), static_cast<int32_t>(std::lround(x[1])),
                    static_cast<int32_t>(std::lround(x[2]))});
      line += " ";
    } else {
      line += records::Formatted_Text("(3f8.4)", {x[0], x[1], x[2]});
      line += " ";
    }
  }
  return std::string(vdl::Used(line));
}

// Looks at one part over all the atoms of the site, so that the rows of a function keep one
// format.
bool All_Integer(const std::vector<Cf>& v, bool imag) {
  for (const Cf& z : v)
    if (!num::Is_Integer(imag ? z.imag() : z.real())) return false;
  return true;
}

// The first atom of each orbit of G_k in the site: one orbit, but two or
// more where the representations are taken at k and an operator sending k
// to -k joins the orbits in the site.
std::vector<std::size_t> Orbit_Starts(const Run& run, std::size_t na, std::size_t nops) {
  // One pass over the operators from an unreached atom marks its whole orbit, because they form a
  // group and no image of an image is new. Each start is therefore the lowest-numbered atom of its
  // orbit.
  std::vector<std::size_t> starts;
  std::vector<bool> reached(na, false);
  for (std::size_t a = 0; a < na; ++a) {
    if (reached[a]) continue;
    starts.push_back(a);
    for (std::size_t g = 0; g < nops; ++g) reached[U(run.rep.perm_atom[g][a])] = true;
  }
  return starts;
}

// The independent projections of representation nu from the orbit starts:
// b gains each function that is not a combination of those it holds.
bool Project_Basis(Run& run, int32_t s, std::size_t nu, const std::vector<std::size_t>& starts, Basis& b) {
  const Site& site = run.sites[U(s)];
  const std::size_t n3 = 3 * site.atoms.size(), nops = run.ops.size();
  const Irrep& ir = run.irreps[nu];
  const std::size_t d = U(ir.dim);
  // Every start atom, matrix element (lam, mu) and axis alpha is tried. The loop order decides
  // which of several dependent functions is kept, and so which letter it gets in the listing.
  for (std::size_t a0 : starts)
    for (std::size_t lam = 0; lam < d; ++lam)
      for (std::size_t mu = 0; mu < d; ++mu)
        for (std::size_t alpha = 0; alpha < 3; ++alpha) {
          // Holds the sum over the operators g of the conjugate of element (lam, mu), times the
          // atom's phase factor, applied to a unit vector along alpha on atom a0.
          std::vector<Cd> work(n3, Cd{});
          for (std::size_t g = 0; g < nops; ++g) {
            // Both phases are fractions of a turn and add up: 0.25 and 0.25 give half a turn, a
            // factor of -1. The minus sign in theta supplies the conjugate that a projection
            // operator needs.
            const float ph = run.rep.atom_phase[g][a0] + ir.phase[g][lam * d + mu];
            const double theta = -Two_Pi * static_cast<double>(ph);
            const Cd c(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)));
            // Operator g takes atom a0 to atom j, and column alpha of its vector matrix is the
            // turned unit vector, so the contribution lands in the three slots of atom j.
            const std::size_t j = U(run.rep.perm_atom[g][a0]);
            for (std::size_t beta = 0; beta < 3; ++beta) {
              const float mv = ir.modulus[g][lam * d + mu] *
                               static_cast<float>(run.rep.vec_rep[g][beta][alpha]);
              work[3 * j + beta] += c * static_cast<double>(mv);
            }
          }
          // s1 sums the moduli and rejects null projections, which are common; s2 sums the
          // imaginary parts and also sets the flag stored with the function.
          double s1 = 0, s2 = 0;
          for (const Cd& z : work) {
            s1 += std::abs(z);
            s2 += std::fabs(z.imag());
          }
          if (!(s1 > 0.002 || s2 > 0.002)) continue;
          std::vector<Cf> v(n3);
          for (std::size_t i = 0; i < n3; ++i)
            v[i] = Cf(static_cast<float>(work[i].real()), static_cast<float>(work[i].imag()));
          // The rank test sees the vectors at unit length, and a vector whose
          // part outside the span of those stored is below 1e-3 of its
          // length is dependent: the sums over the operators carry rounding
          // well above the test's absolute threshold.
          bool dependent = false;
          // The first non-null function has nothing to depend on and is taken without a test.
          if (!b.vectors.empty()) {
            const int32_t nb = static_cast<int32_t>(b.vectors.size());
            num::Array2_C m(static_cast<int32_t>(n3), nb);
            for (int32_t c = 0; c < nb; ++c)
              for (std::size_t i = 0; i < n3; ++i) m(static_cast<int32_t>(i), c) = b.unit[U(c)][i];
            num::Linear_DependentC(Unit_Length(v), static_cast<int32_t>(n3), m, static_cast<int32_t>(n3), nb,
                                   dependent);
            // If the rank test itself fails the function is dropped as dependent, and the error
            // state is cleared so that it does not carry over to the next candidate.
            if (num::Err_Numerics) {
              vdl::messages::Write_Line(6, num::Err_Numerics_Mess);
              num::Init_Err_Numerics();
              dependent = true;
            }
            dependent = dependent || Outside_Span(b.orthonormal, v) < 1.0e-3;
          }
          if (dependent) continue;
          // Reached only by an independent function, so exactly 36 are accepted and the next one
          // stops the run.
          if (static_cast<int32_t>(b.vectors.size()) >= Max_Basis_Functions)
            return Fatal(run, " => Site " + std::to_string(s + 1) + ", irrep " + std::to_string(nu + 1) +
                                  ": more than 36 basis functions");
          b.vectors.push_back(v);
          b.unit.push_back(Unit_Length(v));
          Add_Orthonormal(b.orthonormal, v);
          b.imaginary.push_back(s2 > 0.002);
        }
  return true;
}

// Each function scaled by its smallest component above 0.01; the
// non-integer components become the real constants of the basis.
bool Scale_Basis(Run& run, int32_t s, std::size_t nu, Basis& b) {
  // The divisor starts as the largest component and drops to the smallest one above 0.01: (0.5, 1,
  // 0) is divided by 0.5 and becomes (1, 2, 0). The bound keeps rounding residues from being taken
  // as the divisor, which would blow up the rest.
  for (std::vector<Cf>& v : b.vectors) {
    float m = 0;
    for (const Cf& z : v) m = std::max({m, std::fabs(z.real()), std::fabs(z.imag())});
    float z = m;
    for (const Cf& c : v)
      for (float x : {std::fabs(c.real()), std::fabs(c.imag())})
        if (x > 0.01f && x < z) z = x;
    if (z > 0)
      for (Cf& c : v) c /= z;
    // For each function all real parts are scanned before the imaginary ones, which fixes the
    // numbering of the constants.
    for (int part = 0; part < 2; ++part)
      for (const Cf& c : v) {
        const float x = part == 0 ? c.real() : c.imag();
        if (num::Is_Integer(x)) continue;
        bool known = false;
        // Values that differ only in sign or by less than 0.001 share one constant;
        // Component_Texts looks them up with the same window.
        for (float r : b.constants) known = known || std::fabs(std::fabs(x) - r) < 0.001f;
        if (known) continue;
        if (static_cast<int32_t>(b.constants.size()) >= Max_Real_Constants)
          return Fatal(run, " => Site " + std::to_string(s + 1) + ", irrep " + std::to_string(nu + 1) +
                                ": more than 50 real constants");
        b.constants.push_back(std::fabs(x));
      }
  }
  return true;
}

// The components of every basis function on the atoms of the site, four
// atoms to a row.
void Write_Components(const Site& site, const Basis& b) {
  const int u = Listing_Unit;
  const std::size_t na = site.atoms.size();
  const int32_t nb = static_cast<int32_t>(b.vectors.size());
  // f and l bound a half-open range of atoms, printed 1-based: five atoms give the rows 1:4 and
  // 5:5.
  for (std::size_t f = 0; f < na; f += 4) {
    const std::size_t l = std::min(na, f + 4);
    std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
    for (std::size_t j = f; j < l; ++j) {
      symm += std::string(vdl::Used(site.atoms[j].op_xyz)) + "   ";
      atoms += "  " + vdl::Padded(site.atoms[j].label, 8) + std::string(8, ' ');
    }
    (void)records::Write_Record(u, symm);
    (void)records::Write_Record(u, atoms);
    for (int32_t n = 0; n < nb; ++n) {
      const std::vector<Cf>& v = b.vectors[U(n)];
      for (int part = 0; part < 2; ++part) {
        const bool imag = part == 1;
        if (imag && !b.imaginary[U(n)]) continue;
        const bool ints = All_Integer(v, imag);
        std::string line = imag ? "               Im "
                                : records::Formatted_Text(
                                      "(3(a,i2),a)", {" BsV(", n + 1, ",", static_cast<int32_t>(f + 1), ":",
                                                      static_cast<int32_t>(l), "):Re "});
        for (std::size_t j = f; j < l; ++j) {
          std::array<float, 3> x{};
          for (std::size_t a = 0; a < 3; ++a) x[a] = imag ? v[3 * j + a].imag() : v[3 * j + a].real();
          line += "(" +
                  (ints ? records::Formatted_Text("(3i5)", {static_cast<int32_t>(std::lround(x[0])),
                                                            static_cast<int32_t>(std::lround(x[1])),
                                                            static_cast<int32_t>(std::lround(x[2]))})
                        : records::Formatted_Text("(3f5.2)", {x[0], x[1], x[2]})) +
                  ") ";
        }
        (void)records::Write_Record(u, line);
      }
    }
    (void)records::Write_Record(u, " ");
  }
}

// The Fourier coefficients of the atoms of the site as combinations of the
// basis functions, and the block of lines for the refinement program.
void Write_Fourier_Coefficients(const Run& run, const Site& site, const Basis& b) {
  const int u = Listing_Unit;
  const Options& o = run.opt;
  const std::size_t na = site.atoms.size();
  const int32_t nb = static_cast<int32_t>(b.vectors.size());
  Out(u, "(/,a)",
      {" ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be "
       "complex!)"});
  (void)records::Write_Record(u, "       ");
  (void)records::Write_Record(
      u, "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
  (void)records::Write_Record(u, "       by lattice translations are the following:");
  Out(Block_Unit, "(/,a)", {" ----- Block-of-lines for PCR start just below this line"});
  const std::string first = o.spg_symbol.empty() ? std::string("P") : o.spg_symbol.substr(0, 1);
  (void)records::Write_Record(
      Block_Unit,
      vdl::Padded(first + " -1                           <--Space group symbol for hkl generation", 71));
  (void)records::Write_Record(Block_Unit, "! Nsym   Cen  Laue Ireps N_Bas ");
  // The values stand under the names of the header line written before them. The first is the
  // number of atoms because the loop below writes one SYMM line for each atom of the site.
  Out(Block_Unit, "(5i6)", {static_cast<int32_t>(na), 1, 1, -1, nb});
  (void)records::Write_Record(Block_Unit, "! Real(0)-Imaginary(1) indicator for Ci");
  {
    std::string ind;
    for (int32_t n = 0; n < nb; ++n) {
      // Every indicator is 0, nine to a line. The second condition leaves the last group to the
      // write after the loop, so nine functions give one line and no empty second one.
      ind += "  0";
      if ((n + 1) % 9 == 0 && n + 1 < nb) {
        (void)records::Write_Record(Block_Unit, ind);
        ind.clear();
      }
    }
    (void)records::Write_Record(Block_Unit, ind);
  }
  // In the block each atom takes three lines in this order: its operator, the real parts (BASR)
  // and the imaginary parts (BASI), the last even when they are all zero. The listing gets the
  // symbolic form instead.
  for (std::size_t j = 0; j < na; ++j) {
    const Atom& a = site.atoms[j];
    (void)records::Write_Record(Block_Unit, "SYMM " + vdl::Padded(a.op_xyz, 60));
    Out(u, "(/,a,a,a,a,3f8.4)",
        {"       SYMM ", vdl::Padded(a.op_xyz, 60), "   Atom: ", a.label, a.pos[0], a.pos[1], a.pos[2]});
    (void)records::Write_Record(Block_Unit, Block_Line(b, j, false));
    (void)records::Write_Record(Block_Unit, Block_Line(b, j, true));
    (void)records::Write_Record(u, Sk_Line(b, j));
  }
  if (!b.constants.empty()) {
    Out(u, "(/,/,a)", {"        Values of real constants r0,r1,..."});
    std::string line(10, ' ');
    for (std::size_t k = 0; k < b.constants.size(); ++k) {
      line += "    " + Constant_Name(k) + " = " + records::Formatted_Text("(f10.6)", {b.constants[k]});
      // Ten constants to a line; the check for a following constant prevents an empty line after
      // exactly ten.
      if ((k + 1) % 10 == 0 && k + 1 < b.constants.size()) {
        (void)records::Write_Record(u, line);
        line.clear();
      }
    }
    (void)records::Write_Record(u, line);
    if (o.long_output) {
      Out(u, "(/,7x,a)",
          {" To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs "});
      Out(u, "(7x,a)",
          {" Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of "
           "exp{+/-2.pi.i.K.T },"});
      Out(u, "(7x,a)", {" being T the translation associated to a symmetry operator"});
      Out(u, "(7x,a)", {" In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ..."});
      Out(u, "(7x,a)",
          {" Look for common factors and conjugation operations to further simplify the expressions "});
    }
  }
  (void)records::Write_Record(Block_Unit, " ----- End-of-block of lines for PCR ");
}

}  // namespace

// Reads run.rep and run.dec, which hold one site at a time, so the representations and the
// decomposition of site s must be the ones computed last. Each irrep present goes through
// projection, scaling and writing, in that order; false means that a limit was passed and its
// message is already written.
bool Calc_Basis_Functions(Run& run, int32_t s) {
  const int u = Listing_Unit;
  const Site& site = run.sites[U(s)];
  const std::size_t na = site.atoms.size(), nops = run.ops.size();
  num::Set_Numerics_Tolerance(0.002f);
  Out(u, "(/,a)", {std::string(80, '-')});
  Out(u, "(/,a)", {" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: "});
  Out(u, "(a,i2)", {"                    Calculation for SITE number: ", s + 1});
  Out(u, "(a,/)", {"                (Only non-null functions are written) "});
  const Options& o = run.opt;
  // Clears the vectors of the previous site. Irreps that do not occur in this one keep an empty
  // entry, so the index still matches run.irreps.
  run.basis.assign(run.irreps.size(), {});
  // The projections start from the first atom of each orbit of G_k in the
  // site.
  const std::vector<std::size_t> starts = Orbit_Starts(run, na, nops);
  for (std::size_t nu = 0; nu < run.irreps.size(); ++nu) {
    const int32_t n_nu = run.dec.n_gamma[nu];
    if (n_nu == 0) continue;
    const Irrep& ir = run.irreps[nu];
    Basis b;
    num::Init_Err_Numerics();
    // Scaling comes after the whole projection, as the constants are collected from the final list
    // of functions.
    if (!Project_Basis(run, s, nu, starts, b) || !Scale_Basis(run, s, nu, b)) return false;
    // The stored copy is the scaled one, with the same numbers as the listing.
    run.basis[nu] = b.vectors;
    const int32_t nb = static_cast<int32_t>(b.vectors.size());
    const int32_t nu1 = static_cast<int32_t>(nu + 1), dim = ir.dim;
    Out(u, "(/,a,87a)", {"   " + std::string(87, '+')});
    Out(u, "(3(a,i2),a)",
        {" => Basis functions of Representation IRrep(", nu1, ") of dimension ", dim, " contained", n_nu,
         " times in GAMMA"});
    Out(u, "(a,/)", {"   " + std::string(87, '+')});
    if (nu == 0) detail::Write_Site_Atoms(run, Block_Unit, s);
    Out(Block_Unit, "(/,3(a,i2),a)",
        {" => Basis functions of Representation IRrep(", nu1, ") of dimension ", dim, " contained", n_nu,
         " times in GAMMA"});
    Out(Block_Unit, "(2(a,i2))", {"    Representation number    : ", nu1, " for Site: ", s + 1});
    Out(Block_Unit, "(a,i2)", {"    Number of basis functions: ", nb});
    // An irrep of dimension 2 contained 3 times should give 6 functions. The count is not checked
    // for full-group or extended little group representations that were not cut to their parts at
    // k. A mismatch only warns, and the functions found are still written.
    if (((!o.full_group_irreps && !o.extended_little_group) || o.parts_at_k) && nb != n_nu * dim) {
      const bool more = nb > n_nu * dim;
      const std::string w =
          more ? " => Warning! more basis functions than allowed! Look for linear dependencies ..."
               : " => Warning! less basis functions than expected ... continue ...";
      vdl::messages::Write_Line(6, w);
      Out(u, "(/,a)", {w});
      (void)records::Write_Record(Block_Unit, more ? w : " => Warning! less basis functions than allowed! ");
    }
    Write_Components(site, b);
    Write_Fourier_Coefficients(run, site, b);
  }
  (void)records::Write_Record(u, std::string(80, '-'));
  return true;
}

}  // namespace modalis::analysis
