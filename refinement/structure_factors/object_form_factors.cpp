/*
 * Turns an atom's object parameters into a complex form factor for one reflection, with
 * derivatives per atom column. Calc_Object_Form_Factor branches on the first four characters of
 * the atom type: shells, spheres and own anomalous terms are evaluated on the spot, while shaped
 * bodies use a stored entry with their rotation and parameter copies. For a shape the scattering
 * vector is turned into the object's frame and reduced to two polar angles, from which
 * Calc_Shape_Form_Factor combines spheroid, disc or box terms. The entries are shared state
 * stamped with a generation, so Start_Object_Cycle has to run whenever the parameters change, or
 * shapes keep their old values.
 */
#include "qd/structure_factors/object_form_factors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::structure_factors {
namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Four_Pi_Thirds = 4.18879;
constexpr double Pi = 3.141592653589793;
constexpr float Eps = 1.0e-8f;

// One shaped object: the values its form factor uses within a cycle.
struct Object_Entry {
  // The table's counter starts at 0 and only goes up, so -1 never matches it: an entry made by a
  // resize is set up at its first use even if no cycle has been started.
  int64_t Generation = -1;  // the cycle count at set-up
  Shape_Params Shape;
  vdl::math3d::Mat3<float> Rotation{};  // object frame from the Cartesian frame of the cell
};

// Working state of the shaped objects, one entry per global atom number
// (grown to the highest object met).
struct Object_Work_State {
  int64_t Generation = 0;
  std::vector<Object_Entry> Entries;
};
// Changed without a lock by the set-up. Growing the vector can move the entries, so a reference to
// one holds only until the next set-up that enlarges the table.
Object_Work_State Object_Work;

// sin(y)/y and its derivative, with their limits at y = 0.
double Sinc(double y) { return std::abs(y) < 1.0e-4 ? 1.0 - y * y / 6.0 : std::sin(y) / y; }
double Sinc_Prime(double y) {
  // The closed form subtracts two nearly equal numbers and divides by y^2, so the series takes
  // over earlier than in Sinc. At y = 1e-3 the two terms differ by only about y^3/3 = 3.3e-10.
  return std::abs(y) < 1.0e-3 ? -y / 3.0 + y * y * y / 30.0 : (y * std::cos(y) - std::sin(y)) / (y * y);
}

// 3 (sin y - y cos y) / y^3 (form factor of a homogeneous sphere) and its
// derivative.
double Sphere_Phi(double y, double& d) {
  // Near zero s - y c is about y^3/3, and the bracket of the derivative about -y^5/15, so both
  // quotients lose digits to cancellation; the series avoids this and the division by zero.
  if (std::abs(y) < 1.0e-2) {
    const double y2 = y * y;
    d = -y / 5.0 + y * y2 / 70.0;
    return 1.0 - y2 / 10.0 + y2 * y2 / 280.0;
  }
  const double s = std::sin(y), c = std::cos(y);
  d = 3.0 * ((y * y - 3.0) * s + 3.0 * y * c) / (y * y * y * y);
  return 3.0 * (s - y * c) / (y * y * y);
}

// 60 (2y + y cos y - 3 sin y) / y^5 (the graded sphere) and its derivative.
double Graded_Phi(double y, double& d) {
  // In g the terms up to y^3 cancel and leave y^5/60, so the series is needed five times further
  // out than for the homogeneous sphere. At y = 0.05, g is about 5e-9, formed from terms near 0.1.
  if (std::abs(y) < 5.0e-2) {
    const double y2 = y * y;
    d = -2.0 * y / 21.0 + y * y2 / 252.0;
    return 1.0 - y2 / 21.0 + y2 * y2 / 1008.0;
  }
  const double s = std::sin(y), c = std::cos(y);
  const double g = 2.0 * y + y * c - 3.0 * s;
  // This is dg/dy, that is 2 + cos y - y sin y - 3 cos y; d below is then the quotient rule
  // applied to g / y^5.
  const double gp = 2.0 - 2.0 * c - y * s;
  const double y5 = y * y * y * y * y;
  d = 60.0 * gp / y5 - 300.0 * g / (y5 * y);
  return 60.0 * g / y5;
}

// 2 J1(x) / x (the disc) and its derivative.
double Disc_Lambda(double x, double& d) {
  // The Bessel functions take single-precision arguments, and the two terms of the derivative
  // nearly cancel for small x, hence the wide range of the series. At x = 0.3 the first term left
  // out of the value, x^8/737280, is about 9e-11.
  if (std::abs(x) < 0.3) {
    const double x2 = x * x;
    d = -x / 4.0 + x * x2 / 48.0 - x * x2 * x2 / 1536.0;
    return 1.0 - x2 / 8.0 + x2 * x2 / 192.0 - x2 * x2 * x2 / 9216.0;
  }
  const double j0 = vdl::numerics::Bessel_J0(static_cast<float>(x));
  const double j1 = vdl::numerics::Bessel_J1(static_cast<float>(x));
  // Uses J1' = J0 - J1/x, so the derivative needs no Bessel function beyond the two already
  // formed.
  d = 2.0 * j0 / x - 4.0 * j1 / (x * x);
  return 2.0 * j1 / x;
}

// The form-factor model words: an object of form factor 1.
constexpr std::array<std::string_view, 7> Model_Words = {"MPOL", "DIPO", "QUAD", "HXAP",
                                                         "OCTU", "DISP", "MULT"};

// The object words whose form factor is a shape set up once a cycle.
bool Shape_Word(std::string_view word) {
  if (word == "SPHS" || word == "ANOM" || word == "SPHE") return false;
  // Whatever is not excluded counts as a shape, an unknown word included: it gets an entry and a
  // generation like the others, and its form factor stays at 1 because Calc_Shape_Form_Factor
  // leaves f alone.
  return std::find(Model_Words.begin(), Model_Words.end(), word) == Model_Words.end();
}

// Padding and cutting give exactly four characters, so a longer type is recognised by its
// beginning alone. The comparisons with the words are case-sensitive.
std::string Object_Word(int32_t atom) { return vdl::Padded(Atom(atom).Atom_Type, 4).substr(0, 4); }

bool Derivative_Gate(int32_t phase) {
  return Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2 && !Phase(phase).Atoms_Fixed;
}

void List(const std::string& format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(Listing_Unit, format, items);
}

void Write_Banner() {
  List("(a)", {""});
  List("(a)", {std::string(33, ' ') + "Form factor option"});
  List("(a)", {""});
  List("(a)", {std::string(15, ' ') + std::string(52, '=')});
  List("(a)", {""});
}

// Prints the atom's current columns, not the working copies. The last branch can assume PARA
// because the set-up calls this for three words only. Theta, parameter 9, is listed before Phi,
// parameter 8.
void Describe(int32_t a, std::string_view word) {
  const Atom_Params& at = Atom(a);
  const auto p = [&](int32_t j) { return Atom_Value(a, 18 + j); };
  List("(a)", {""});
  List("(a,a,4x,3f8.5)", {" ==> ", vdl::Padded(at.Atom_Label, 6), at.Value[0], at.Value[1], at.Value[2]});
  if (word == "ELLI") {
    List("(a,f6.3,a,f6.3,a,f6.3,a,f7.3)",
         {"       R1=", p(1), "   R2=", p(2), "   R3=", p(3), "   Exc.=", p(4)});
    List("(a,f6.3,a,f6.3,a,f6.3)", {"       Th.=", p(9), "   Phi=", p(8), "   Chi=", p(10)});
    List("(a,f8.3,a,f8.3,a,f8.3)", {"       D.sh1.=", p(11), "   D.sh2=", p(12), "   D.sh3=", p(13)});
  } else if (word == "CYLI") {
    List("(a,f7.3,a,f7.3,a,f7.3)", {"         Rint.=", p(1), "   Rext.=", p(2), "   Height=", p(3)});
    List("(a,f6.3,a,f6.3,a,f6.3)", {"         Th.=", p(9), "   Phi=", p(8), "   Chi=", p(10)});
    List("(a,f8.3,a,f8.3)", {"         D.Sh1=", p(11), "   D.sh2=", p(12)});
  } else {
    List("(a,f6.3,a,f6.3,a,f6.3)", {"         XL1=", p(1), "   YL1=", p(2), "   ZL1=", p(3)});
    List("(a,f6.3,a,f6.3,a,f6.3)", {"         XL2=", p(4), "   YL2=", p(5), "   ZL2=", p(6)});
    List("(a,f6.3,a,f6.3,a,f6.3)", {"         Th.=", p(9), "   Phi=", p(8), "   Chi=", p(10)});
    List("(a,f8.3,a,f8.3)", {"         D.Sh1=", p(11), "   D.sh2=", p(12)});
  }
}

// Angles, rotation and working copies of object a for this cycle, with its
// description on the listing (after the banner, once per call).
Object_Entry& Set_Up_Object_Shape(int32_t a, std::string_view word, bool& banner_done) {
  // Atom numbers start at 1, so atom a owns entry a - 1 and the table needs at least a entries.
  if (Object_Work.Entries.size() < static_cast<std::size_t>(a))
    Object_Work.Entries.resize(static_cast<std::size_t>(a));
  Object_Entry& e = Object_Work.Entries[static_cast<std::size_t>(a - 1)];
  // Makes repeated calls within a cycle cheap and silent. It also means that a parameter changed
  // after the set-up is not seen until the generation moves on.
  if (e.Generation == Object_Work.Generation) return e;
  if (!banner_done) {
    Write_Banner();
    banner_done = true;
  }
  e.Generation = Object_Work.Generation;
  const auto p = [&](int32_t j) { return Atom_Value(a, 18 + j); };
  Shape_Params& s = e.Shape;
  // Cleared first because each word fills only some of the fields: CYLI, for instance, sets three
  // lengths and two weights and relies on the rest being zero.
  s = Shape_Params{};
  s.Phi = p(8);
  s.Theta = p(9);
  s.Chi = p(10);
  const float c1 = std::cos(s.Phi), s1 = std::sin(s.Phi);
  const float c2 = std::cos(s.Theta), s2 = std::sin(s.Theta);
  const float c3 = std::cos(s.Chi), s3 = std::sin(s.Chi);
  // The rows are the object's axes in the Cartesian frame of the cell, so the product with c gives
  // its components in the object's frame. With all angles 0 this is the unit matrix; with Theta =
  // pi/2 and the others 0 the third row is (1, 0, 0), and the object's axis lies along x.
  e.Rotation = {{{c1 * c2 * c3 - s1 * s3, s1 * c2 * c3 + c1 * s3, -s2 * c3},
                 {-c1 * c2 * s3 - s1 * c3, c1 * c3 - s1 * c2 * s3, s2 * s3},
                 {c1 * s2, s1 * s2, c2}}};
  s.P[0] = p(1);
  s.P[1] = p(2);
  if (word == "CYLI") {
    s.P[2] = p(3);
    s.W = {p(11), p(12), 0.0f};
  } else if (word == "PARA") {
    for (int32_t j = 3; j <= 6; ++j) s.P[static_cast<std::size_t>(j - 1)] = p(j);
    s.W = {p(11), p(12), 0.0f};
  } else if (word == "ELLI") {
    s.P[2] = p(3);
    s.E = p(4);
    s.W = {p(11), p(12), p(13)};
  }
  if (word == "ELLI" || word == "CYLI" || word == "PARA") Describe(a, word);
  return e;
}

// Polar angles of q and their derivatives by the orientation angles at
// fixed c: (dtheta/dPhi, dtheta/dTheta, dphi/dPhi, dphi/dTheta).
std::array<double, 4> Orientation_Chain(const Shape_Params& s, const vdl::math3d::Vec3<float>& c) {
  const double cp = std::cos(s.Phi), sp = std::sin(s.Phi), ct = std::cos(s.Theta), st = std::sin(s.Theta);
  const double z1 = c[0] * cp + c[1] * sp, z2 = -c[0] * sp + c[1] * cp;
  // w is c in the object's frame before the turn by Chi. Chi leaves theta_q alone and lowers phi_q
  // one for one, which is why it has no entry here and the caller uses -dF/dphi_q for it.
  const double w1 = z1 * ct - c[2] * st, w2 = z2, w3 = z1 * st + c[2] * ct;
  const double sq = w1 * w1 + w2 * w2;
  const double cc = static_cast<double>(c[0]) * c[0] + static_cast<double>(c[1]) * c[1] +
                    static_cast<double>(c[2]) * c[2];
  // On the object's axis phi_q is undefined and r and sq, the divisors below, vanish. Within about
  // 1e-4 rad of the axis the slopes are therefore taken as zero; the <= also catches c = 0, where
  // both sides are zero.
  if (sq <= 1.0e-8 * cc) return {0.0, 0.0, 0.0, 0.0};
  const double r = std::sqrt(sq);
  return {-z2 * st / r, -w1 / r, -(w1 * z1 + z2 * z2 * ct) / sq, w2 * w3 / sq};
}

}  // namespace

void Start_Object_Cycle(int32_t cycle) {
  (void)cycle;
  // The cycle number is not used: each call makes all entries stale, even when it repeats the same
  // cycle.
  ++Object_Work.Generation;
}

bool Object_Shapes_Pending(int32_t pattern, int32_t first, int32_t count, bool sash_as_shape) {
  for (int32_t a = first; a < first + count; ++a) {
    if (Atom_Species(a, 1, pattern) >= 0) continue;
    const std::string word = Object_Word(a);
    if (!Shape_Word(word) || (!sash_as_shape && vdl::Same_Text(Atom(a).Atom_Type, "SASH"))) continue;
    // The size test has to come first, since an atom beyond the end of the table has no entry
    // whose generation could be read.
    if (Object_Work.Entries.size() < static_cast<std::size_t>(a) ||
        Object_Work.Entries[static_cast<std::size_t>(a - 1)].Generation != Object_Work.Generation)
      return true;
  }
  return false;
}

void Calc_Spheroid_Term(float& f, float q, float r, float e, float theta_q, float& df_dr, float& df_de,
                        float& df_dtheta, bool derivatives) {
  const double sn = std::sin(theta_q), cs = std::cos(theta_q);
  const double ss = sn * sn + static_cast<double>(e) * e * cs * cs;
  // The ellipsoid scatters like a sphere of effective radius r rs. With e = 2, rs is 1 at the
  // equator and 2 along the axis, so y runs from q r to 2 q r.
  const double rs = std::sqrt(ss);
  const double y = static_cast<double>(q) * r * rs;
  double d = 0.0;
  f = static_cast<float>(Sphere_Phi(y, d));
  df_dr = df_de = df_dtheta = 0.0f;
  // rs is a divisor below and vanishes for e = 0 along the axis. The outputs were zeroed just
  // above, so this exit returns zeros rather than the caller's old values.
  if (!derivatives || rs <= 0.0) return;
  df_dr = static_cast<float>(q * rs * d);
  df_de = static_cast<float>(q * r * d * e * cs * cs / rs);
  // Comes from d(rs)/dtheta_q = (1 - e^2) sin cos / rs, so it vanishes for e = 1, where the body
  // is a sphere and direction does not matter.
  df_dtheta = static_cast<float>(q * r * d * (1.0 - static_cast<double>(e) * e) * sn * cs / rs);
}

void Calc_Box_Form_Factor(float& b, float q, float l1, float l2, float l3, float theta_q, float phi_q,
                          std::array<float, 5>& d, bool derivatives) {
  d = {};
  if (std::abs(l1) < Eps || std::abs(l2) < Eps || std::abs(l3) < Eps) {
    b = 1.0f;
    return;
  }
  // B = 8 prod u_i with u_i = L_i sin(y_i)/y_i, y_i = q L_i a_i and a the
  // unit vector of the direction: the volume 8 L1 L2 L3 towards q = 0 and
  // along or across the axes.
  const double st = std::sin(theta_q), ct = std::cos(theta_q), sp = std::sin(phi_q), cp = std::cos(phi_q);
  const std::array<double, 3> a = {st * cp, st * sp, ct};
  const std::array<double, 3> da_dt = {ct * cp, ct * sp, -st};
  const std::array<double, 3> da_dp = {-st * sp, st * cp, 0.0};
  const std::array<double, 3> len = {l1, l2, l3};
  std::array<double, 3> u{}, du{}, cosy{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double y = static_cast<double>(q) * len[i] * a[i];
    u[i] = len[i] * Sinc(y);
    du[i] = static_cast<double>(q) * len[i] * len[i] * Sinc_Prime(y);  // du/da
    cosy[i] = std::cos(y);
  }
  b = static_cast<float>(8.0 * u[0] * u[1] * u[2]);
  if (!derivatives) return;
  // u_i equals sin(q L_i a_i) / (q a_i), whose derivative by L_i is just cos(y_i); the cosine
  // therefore replaces u_i in the product. For half-lengths 1, 2, 3 at q = 0, b is 48 and these
  // three are 48, 24 and 16.
  d[0] = static_cast<float>(8.0 * cosy[0] * u[1] * u[2]);
  d[1] = static_cast<float>(8.0 * u[0] * cosy[1] * u[2]);
  d[2] = static_cast<float>(8.0 * u[0] * u[1] * cosy[2]);
  // Formed as products and not as b / u[i], because u[i] is zero whenever y is a nonzero multiple
  // of pi.
  const std::array<double, 3> others = {u[1] * u[2], u[0] * u[2], u[0] * u[1]};
  double dt = 0.0, dp = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    dt += others[i] * du[i] * da_dt[i];
    dp += others[i] * du[i] * da_dp[i];
  }
  d[3] = static_cast<float>(8.0 * dt);
  d[4] = static_cast<float>(8.0 * dp);
}

void Calc_Shape_Form_Factor(std::string_view word, const Shape_Params& s, float q, float theta_q, float phi_q,
                            bool derivatives, const vdl::math3d::Vec3<float>& c, float& f,
                            std::array<float, 12>& g) {
  // Slots that a word does not use, such as g[6] to g[8] for CYLI, go back to the caller as zero.
  g = {};
  double df_dt = 0.0, df_dp = 0.0;
  if (word == "ELLI") {
    double sum = 0.0, de = 0.0, dt = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      const double r = s.P[i];
      float phi = 1.0f, d_r = 0.0f, d_e = 0.0f, d_t = 0.0f;
      Calc_Spheroid_Term(phi, q, s.P[i], s.E, theta_q, d_r, d_e, d_t, derivatives);
      const double r3 = r * r * r;
      // Each weight applies to a whole body, so weights add where the bodies overlap. With radii 1
      // and 2 and weights -1 and 1 the inner part cancels, and at q = 0 the sum is 8 - 1 = 7, the
      // shell's share.
      sum += s.W[i] * r3 * phi;
      // The volume is proportional to e and phi depends on e as well, so the derivative of e phi
      // has both terms.
      de += s.W[i] * r3 * (phi + static_cast<double>(s.E) * d_e);
      dt += s.W[i] * r3 * d_t;
      g[3 + i] = static_cast<float>(Four_Pi_Thirds * s.E * s.W[i] * r * r * (3.0 * phi + r * d_r));
      g[9 + i] = static_cast<float>(Four_Pi_Thirds * s.E * r3 * phi);
    }
    f = static_cast<float>(Four_Pi_Thirds * s.E * sum);
    g[6] = static_cast<float>(Four_Pi_Thirds * de);
    df_dt = Four_Pi_Thirds * s.E * dt;
  } else if (word == "CYLI") {
    // F = pi H sin(y)/y sum_i W_i R_i^2 2 J1(x_i)/x_i, y = q H cos(theta_q),
    // x_i = q R_i sin(theta_q): pi R^2 H towards q = 0.
    const double st = std::sin(theta_q), ct = std::cos(theta_q);
    const double h = s.P[2];
    const double y = static_cast<double>(q) * h * ct;
    const double sy = Sinc(y);
    double bsum = 0.0, bdt = 0.0;
    for (std::size_t i = 0; i < 2; ++i) {
      const double r = s.P[i];
      double dl = 0.0;
      const double l = Disc_Lambda(q * r * st, dl);
      bsum += s.W[i] * r * r * l;
      bdt += s.W[i] * r * r * dl * q * r * ct;
      g[3 + i] = static_cast<float>(Pi * h * sy * s.W[i] * (2.0 * r * l + r * r * dl * q * st));
      g[9 + i] = static_cast<float>(Pi * h * sy * r * r * l);
    }
    f = static_cast<float>(Pi * h * sy * bsum);
    // H stands both as a factor and inside y; as for the box lengths, the derivative of H sin(y)/y
    // by H reduces to cos(y).
    g[5] = static_cast<float>(Pi * bsum * std::cos(y));
    // theta_q changes y by -q H sin(theta_q) and x_i by q R_i cos(theta_q). df_dp stays zero
    // because the body is round about its axis, so Chi has no effect on a cylinder, nor on ELLI.
    df_dt = Pi * h * (Sinc_Prime(y) * (-static_cast<double>(q) * h * st) * bsum + sy * bdt);
  } else if (word == "PARA") {
    float b1 = 1.0f, b2 = 1.0f;
    std::array<float, 5> d1{}, d2{};
    Calc_Box_Form_Factor(b1, q, s.P[0], s.P[1], s.P[2], theta_q, phi_q, d1, derivatives);
    Calc_Box_Form_Factor(b2, q, s.P[3], s.P[4], s.P[5], theta_q, phi_q, d2, derivatives);
    f = s.W[0] * b1 + s.W[1] * b2;
    for (std::size_t i = 0; i < 3; ++i) {
      g[3 + i] = s.W[0] * d1[i];
      g[6 + i] = s.W[1] * d2[i];
    }
    g[9] = b1;
    g[10] = b2;
    df_dt = static_cast<double>(s.W[0]) * d1[3] + static_cast<double>(s.W[1]) * d2[3];
    df_dp = static_cast<double>(s.W[0]) * d1[4] + static_cast<double>(s.W[1]) * d2[4];
  } else {
    return;
  }
  // The branches fill g in either case, partly from slopes that were never computed, so it is
  // wiped when no derivatives were asked for.
  if (!derivatives) {
    g = {};
    return;
  }
  const std::array<double, 4> k = Orientation_Chain(s, c);
  // Phi and Theta act on F only through the two polar angles, so each takes one term from either
  // angle.
  g[0] = static_cast<float>(df_dt * k[0] + df_dp * k[2]);
  g[1] = static_cast<float>(df_dt * k[1] + df_dp * k[3]);
  g[2] = static_cast<float>(-df_dp);
}

void Calc_Object_Form_Factor(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                             const vdl::math3d::Vec3<float>& h, float& fr, float& fi, Column_Derivs* dfr,
                             Column_Derivs* dfi) {
  if (dfr) dfr->fill(0.0f);
  if (dfi) dfi->fill(0.0f);
  bool banner_done = false;
  // With s2 = 0.01, sin(theta)/lambda is 0.1 and q is 1.2566.
  const float q = static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2)));
  const int32_t k = -species;
  const std::string word = Object_Word(atom);
  const auto p = [&](int32_t j) { return Atom_Value(atom, 18 + j); };
  const auto refined = [&](int32_t j) { return Atom_Param_No(atom, 18 + j) != 0; };
  const bool gate = Derivative_Gate(phase);
  const auto set = [](Column_Derivs* d, int32_t j, double v) {
    // Parameter j sits in column 18 + j, hence entry 17 + j: the first parameter is column 19,
    // entry 18.
    if (d) (*d)[static_cast<std::size_t>(17 + j)] = static_cast<float>(v);
  };
  if (word == "SPHS") {
    // A shell of scatterers of species k: A f sin(QR)/(QR).
    float f = 1.0f, fpp = 0.0f;
    Species_Form_Factor(pattern, k, std::abs(Phase_Pat(phase, pattern).Jtyp), s2, f, fpp);
    fi = fpp;
    const double t = static_cast<double>(f) * p(2);
    const double x = static_cast<double>(q) * p(1);
    fr = static_cast<float>(t * Sinc(x));
    if (gate && dfr) {
      if (refined(1)) set(dfr, 1, t * q * Sinc_Prime(x));
      if (refined(2)) set(dfr, 2, f * Sinc(x));
    }
    return;
  }
  if (word == "ANOM") {
    // The species' coefficients with the atom's own f' and f''.
    const auto& cf = Scatt(pattern, k).Scat_Table_Value;
    // The table holds four pairs of amplitude and exponent with a constant at index 8. f' adds to
    // that constant, so its derivative is 1 at every s2.
    float f = p(1) + cf[8];
    for (std::size_t i = 0; i < 4; ++i) f += cf[2 * i] * std::exp(-cf[2 * i + 1] * s2);
    fr = f;
    fi = p(2);
    if (gate) {
      if (dfr && refined(1)) set(dfr, 1, 1.0);
      if (dfi && refined(2)) set(dfi, 2, 1.0);
    }
    return;
  }
  fr = 1.0f;
  fi = 0.0f;
  if (std::find(Model_Words.begin(), Model_Words.end(), word) != Model_Words.end()) return;
  if (word == "SPHE") {
    const int32_t m = static_cast<int32_t>(p(3));
    const double x = static_cast<double>(q) * p(1);
    double phi = 1.0, d = 0.0;
    if (m == 1)
      phi = Sphere_Phi(x, d);
    else if (m == 2)
      phi = Graded_Phi(x, d);
    // Any other m leaves the form factor at 1 + 0i, without the factor p(2) and with zero
    // derivatives.
    if (m != 1 && m != 2) return;
    fr = static_cast<float>(p(2) * phi);
    if (dfr && refined(1)) set(dfr, 1, static_cast<double>(p(2)) * q * d);
    if (dfr && refined(2)) set(dfr, 2, phi);
    return;
  }
  const Object_Entry& e = Set_Up_Object_Shape(atom, word, banner_done);
  // The scattering vector in the Cartesian frame of the cell, then in the
  // object's frame.
  const vdl::math3d::Mat3<float>& oc = Phase(phase).Cell.Orth_Cr_cel;
  vdl::math3d::Vec3<float> c{};
  // The indices multiply the matrix from the left, so the sum runs over its rows. Swapping the
  // subscripts would change nothing for a diagonal matrix and so could pass unnoticed with an
  // orthogonal cell.
  for (std::size_t i = 0; i < 3; ++i) c[i] = oc[0][i] * h[0] + oc[1][i] * h[1] + oc[2][i] * h[2];
  vdl::math3d::Vec3<float> v{};
  for (std::size_t i = 0; i < 3; ++i)
    v[i] = e.Rotation[i][0] * c[0] + e.Rotation[i][1] * c[1] + e.Rotation[i][2] * c[2];
  float theta_q = 0.0f, phi_q = 0.0f;
  if (q > 1.0e-8f) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Rounding can push the ratio slightly past 1, where acos returns NaN; the clamp prevents
    // that.
    theta_q = len > 0.0f ? std::acos(std::clamp(v[2] / len, -1.0f, 1.0f)) : 0.0f;
  }
  if (std::abs(v[0]) > 1.0e-8f) {
    phi_q = std::atan(v[1] / v[0]);
    // atan covers only half the circle, so directions with negative v[0] need half a turn more: v
    // = (-1, 1, 0) gives -pi/4 + pi = 3 pi/4.
    if (v[0] < 0.0f) phi_q += static_cast<float>(Pi);
  } else {
    phi_q = static_cast<float>(v[1] > 0.0f ? Pi / 2.0 : -Pi / 2.0);
  }
  // Unlike gate, this does not look at Atoms_Fixed: for a phase with fixed atoms the derivatives
  // are computed but not copied.
  const bool flag = Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2;
  std::array<float, 12> g{};
  Calc_Shape_Form_Factor(word, e.Shape, q, theta_q, phi_q, flag, c, fr, g);
  if (gate && dfr) {
    // g is ordered angles, lengths, weights, but the columns run lengths, angles, weights, hence
    // the three offsets: parameter 1 takes g[3], parameter 8 takes g[0] and parameter 11 takes
    // g[9]. Columns are filled whether refined or not, and parameter 7 stays zero.
    for (int32_t j = 1; j <= 6; ++j) set(dfr, j, g[static_cast<std::size_t>(j + 2)]);
    for (int32_t j = 8; j <= 10; ++j) set(dfr, j, g[static_cast<std::size_t>(j - 8)]);
    for (int32_t j = 11; j <= 13; ++j) set(dfr, j, g[static_cast<std::size_t>(j - 2)]);
  }
}

}  // namespace qd::structure_factors
