// Real spherical harmonics and cubic harmonics of the harmonic strain and
// size forms.
#include <cmath>

#include "qd/microstructure/microstructure.hpp"

namespace qd::microstructure {

using H = Harmonic;

// The table is indexed by the integer value of the enumerator, so it must follow the order of
// Harmonic entry for entry. A function added to one and not to the other would shift the names
// after it.
std::string_view Harmonic_Name(Harmonic f) {
  static constexpr std::array<std::string_view, 25> names{
      "Y00", "Y20",  "Y21+", "Y21-", "Y22+", "Y22-", "Y40",  "Y42+", "Y42-", "Y43+", "Y43-", "Y44+", "Y44-",
      "Y60", "Y63+", "Y63-", "Y64+", "Y64-", "Y66+", "Y66-", "K00",  "K41",  "K61",  "K62",  "K81"};
  return names[static_cast<std::size_t>(f)];
}

namespace {
// Packs the functions from slot 0 upwards and leaves their count in N. F has nine slots and the
// monoclinic lists fill them all, so a longer list needs more room here and in the nine-value
// buffer of Strain_Term. Slots past N stay zero, which reads as Y00, so loops must stop at N.
Harmonic_Form Form(std::initializer_list<Harmonic> f, bool polar_b = false) {
  Harmonic_Form r;
  for (Harmonic x : f) r.F[static_cast<std::size_t>(r.N++)] = x;
  r.Polar_B = polar_b;
  return r;
}
// Apart from the constant Y00, the functions listed here are ones that Harmonic_Value builds from
// c, p and q. Those written directly in x, y and z ignore the polar flag and would keep z as their
// axis.
const Harmonic_Form Monoclinic_B = Form(
    {H::Y00, H::Y20, H::Y22p, H::Y22m, H::Y40, H::Y42p, H::Y42m, H::Y44p, H::Y44m}, true);
const Harmonic_Form Monoclinic_C = Form(
    {H::Y00, H::Y20, H::Y22p, H::Y22m, H::Y40, H::Y42p, H::Y42m, H::Y44p, H::Y44m});
const Harmonic_Form Triclinic = Form({H::Y00, H::Y20, H::Y21p, H::Y21m, H::Y22p, H::Y22m});
const Harmonic_Form Orthorhombic = Form({H::Y00, H::Y20, H::Y22p, H::Y40, H::Y42p, H::Y44p});
const Harmonic_Form Tetragonal_Low = Form(
    {H::Y00, H::Y20, H::Y40, H::Y44p, H::Y44m, H::Y60, H::Y64p, H::Y64m});
const Harmonic_Form Tetragonal_High = Form({H::Y00, H::Y20, H::Y40, H::Y44p, H::Y60, H::Y64p});
const Harmonic_Form Trigonal_Low = Form({H::Y00, H::Y20, H::Y40, H::Y43p, H::Y43m});
// With z along c and y along b, the two-fold axes of -31m lie along x and
// keep Y43- and Y63-; those of -3m1 lie along a and keep Y43+ and Y63+.
const Harmonic_Form Trigonal_High = Form({H::Y00, H::Y20, H::Y40, H::Y43m, H::Y60, H::Y63m, H::Y66p});
const Harmonic_Form Trigonal_High_1 = Form({H::Y00, H::Y20, H::Y40, H::Y43p, H::Y60, H::Y63p, H::Y66p});
const Harmonic_Form Hexagonal_Low = Form({H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p, H::Y66m});
const Harmonic_Form Hexagonal_High = Form({H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p});
// K62 changes sign when two of the cosines are exchanged, which is why only the low form carries
// it.
const Harmonic_Form Cubic_Low = Form({H::K00, H::K41, H::K61, H::K62, H::K81});
const Harmonic_Form Cubic_High = Form({H::K00, H::K41, H::K61, H::K81});
}  // namespace

// The position of a function in the returned form is also the index of its parameter and
// derivative, so reordering a list gives existing coefficients to other functions.
Harmonic_Form Strain_Harmonic_Form(int32_t c) {
  switch (c) {
    case 1: return Triclinic;
    case 2: return Monoclinic_B;
    case -2: return Monoclinic_C;
    case 3: return Orthorhombic;
    case 4: return Tetragonal_Low;
    case 5: return Tetragonal_High;
    case 6:
    case 8: return Trigonal_Low;
    case 9: return Trigonal_High_1;
    case 7:
    case 10: return Trigonal_High;
    case 11: return Hexagonal_Low;
    case 12: return Hexagonal_High;
    case 13: return Cubic_Low;
    case 14: return Cubic_High;
    default: return {};
  }
}

Harmonic_Form Size_Harmonic_Form(int32_t model) {
  switch (model) {
    case 15: return Monoclinic_B;
    case 16: return Trigonal_High;
    case 17: return Cubic_Low;
    case 18: return Orthorhombic;
    case 19: return Hexagonal_Low;
    case 20: return Trigonal_Low;
    case 21: return Tetragonal_Low;
    case 22: return Triclinic;
    default: return {};
  }
}

// The cosines must belong to a unit vector, because the polynomials are written with x^2 + y^2 +
// z^2 = 1 already used. Y20, for instance, is 1 along the polar axis (c2 = 1) and -0.5 at right
// angles to it (c2 = 0).
double Harmonic_Value(Harmonic f, double x, double y, double z, bool polar_b) {
  // c along the polar axis; p and q from the two other cosines.
  const double c = polar_b ? y : z;
  // With theta measured from the polar axis and phi around it, p is sin^2(theta) cos(2 phi) and q
  // is sin^2(theta) sin(2 phi). That lets the fourfold functions below come from p^2 - q^2 and 2pq
  // without any trigonometric call.
  const double p = polar_b ? z * z - x * x : x * x - y * y;
  const double q = polar_b ? 2.0 * z * x : 2.0 * x * y;
  const double c2 = c * c;
  switch (f) {
    case H::Y00:
    case H::K00: return 1.0;
    case H::Y20: return (3.0 * c2 - 1.0) / 2.0;
    case H::Y40: return (35.0 * c2 * c2 - 30.0 * c2 + 3.0) / 8.0;
    case H::Y60: return (231.0 * c2 * c2 * c2 - 315.0 * c2 * c2 + 105.0 * c2 - 5.0) / 16.0;
    case H::Y21p: return 2.0 * x * z;
    case H::Y21m: return 2.0 * y * z;
    case H::Y22p: return p;
    case H::Y22m: return q;
    // The factor brings the largest value to 1: at c2 = 4/7 and q = 0, p is 3/7 and the bracket is
    // 3, and 0.77778 * 9/7 = 1.
    case H::Y42p: return 0.77778 * p * (7.0 * c2 - 1.0);
    case H::Y42m: return 0.77778 * q * (7.0 * c2 - 1.0);
    case H::Y43p: return 3.0792 * x * (x * x - 3.0 * y * y) * z;
    case H::Y43m: return 3.0792 * y * (3.0 * x * x - y * y) * z;
    case H::Y63p: return 1.41685 * x * (x * x - 3.0 * y * y) * (11.0 * z * z - 3.0) * z;
    case H::Y63m: return 1.41685 * y * (3.0 * x * x - y * y) * (11.0 * z * z - 3.0) * z;
    case H::Y44p: return p * p - q * q;
    case H::Y44m: return 2.0 * p * q;
    case H::Y64p: return 0.81675 * (p * p - q * q) * (11.0 * c2 - 1.0);
    case H::Y64m: return 0.81675 * 2.0 * p * q * (11.0 * c2 - 1.0);
    case H::Y66p: return (x * x - y * y) * (x * x * x * x - 14.0 * x * x * y * y + y * y * y * y);
    case H::Y66m: return 2.0 * x * y * (3.0 * (x * x * x * x + y * y * y * y) - 10.0 * x * x * y * y);
    default: break;
  }
  // The cubic functions treat the three axes alike and need only sums of even powers, so neither
  // the polar axis nor the signs of the cosines matter.
  const double x2 = x * x, y2 = y * y, z2 = z * z;
  const double s4 = x2 * x2 + y2 * y2 + z2 * z2, s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
  const double s8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
  switch (f) {
    case H::K41: return 2.5 * s4 - 1.5;
    // This one peaks along the body diagonal: s4 = 1/3 and s6 = 1/9 give 2.40625 + 8.4375 -
    // 9.84375 = 1, while along an axis it is 0.5625.
    case H::K61: return 21.65625 * s6 + 8.4375 - 29.53125 * s4;
    case H::K62:
      return 10.392304 * ((x2 * x2 - z2 * z2) * y2 + (z2 * z2 - y2 * y2) * x2 + (y2 * y2 - x2 * x2) * z2);
    case H::K81: return (97.5 * s8 - 17.5 - 182.0 * s6 + 105.0 * s4) / 3.0;
    default: return 0.0;
  }
}

}  // namespace qd::microstructure
