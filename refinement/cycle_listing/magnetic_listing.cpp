// The magnetic section of the cycle listing: domain populations, the
// magnetic parameters of the atoms with their moment lines, the moment
// restraints and the magnetisation per cell.
#include "qd/cycle_listing/magnetic_listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/cycle_listing/restraint_summaries.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/moment_helpers.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::cycle_listing {

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;

// The nearest integer of a scaled sigma for a listing field; beyond 32 bits
// it is held at the largest integer, which prints as asterisks.
int32_t Nearest(float value) {
  // The test is written as a negated "less than" so that a NaN, for which each comparison is
  // false, also takes this branch and does not reach lround. Unlike Listed_Integer this rounds:
  // 12.7 becomes 13, not 12.
  if (!(std::fabs(value) < 2.0e9f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::lround(value));
}

// The remainder modulo 360, with the sign of the value.
float Mod360(float v) { return std::fmod(v, 360.0f); }

enum class Lines { Cartesian, Spherical, Helix, Basis, User, Modes };

// The atom being listed: its global number, the shift and sigma lists of
// the cycle (element j - 1 for position j).
struct Atom_At {
  int32_t k;
  // X returns a reference into the atom store, so assigning through it changes the parameter
  // itself even though the method is const. S and D read the shared Listing arrays, which hold one
  // atom at a time; they are right only until the shifts of the next atom are applied.
  float& X(int32_t j) const { return Atom_Value(k, j); }
  float S(int32_t j) const { return Listing.Sigmas[static_cast<std::size_t>(j - 1)]; }
  float D(int32_t j) const { return Listing.Shifts[static_cast<std::size_t>(j - 1)]; }
  std::string Label() const { return vdl::Padded(Atom(k).Atom_Label, Label_Length); }
};

// Covariance of positions i and j of atom k, c_i c_j RJAC(k_i, k_j).
double Cov(int32_t k, int32_t i, int32_t j) {
  // A position without a refined parameter has no variance and yields 0. Two positions tied to one
  // parameter stay correlated: with codes 1 and 0.5 the result is 0.5 times the variance of that
  // parameter.
  const int32_t ki = Atom_Param_No(k, i), kj = Atom_Param_No(k, j);
  if (ki < 1 || kj < 1 || ki > Dim.MaxPARAM || kj > Dim.MaxPARAM) return 0.0;
  return static_cast<double>(Atom_Code(k, i)) * Atom_Code(k, j) * Arr.RJAC(ki, kj);
}

// The three positions must be consecutive: first is 6 for the real part of a moment and 9 for the
// imaginary part.
Covariance Cov3(int32_t k, int32_t first) {
  Covariance v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = Cov(k, first + i, first + j);
  return v;
}

// sqrt|g V g^T| of a gradient over three quantities.
double Propagated(const std::array<double, 3>& g, const Covariance& v) {
  // All nine terms are summed, so the correlations between the three quantities count. The
  // absolute value keeps the root real when the sum comes out negative.
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += g[i] * v[i][j] * g[j];
  return std::sqrt(std::fabs(q));
}

// The shifts are applied in each call, whatever full and final say; those two only choose where
// the populations are written. A phase whose set number is out of range, or whose set has no
// domains, is left alone.
void Domain_Populations(int32_t d, int32_t& n_out, bool full, bool final, Stored_Marks& marks) {
  const int32_t set = Phase(d).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return;
  Magnetic_Domain_Set& ds = MagDom(set);
  const int32_t n = std::clamp(ds.N_Dom, 0, Max_Domains);
  if (n == 0) return;
  std::array<std::array<float, 2>, Max_Domains> shift{}, sigma{};
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < 2; ++j) {
      const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
      const Shift_Sigma r = Apply_Shift_Rule(ds.Dom_Pop[ui][uj], ds.Dom_Pop_Param[ui][uj],
                                             ds.Dom_Pop_Code[ui][uj], {Pcr.R_pr, true, true}, n_out, marks);
      shift[ui][uj] = r.Shift;
      sigma[ui][uj] = r.Sigma;
    }
  auto pop = [&](int32_t i, int32_t j) -> float& {
    return ds.Dom_Pop[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  };
  // The populations must add up to 1, so the last one is what the others leave, replacing whatever
  // the shift rule put there. Without chirality, 0.5 and 0.3 give 0.2 for the third domain. With
  // two chiral domains the second column closes the sum: 0.4 and 0.3 in the first column and 0.2
  // in the second leave 0.1 for the last entry. This must come after all shifts.
  float rest = 1.0f;
  if (!ds.Dom_Chiral) {
    for (int32_t i = 0; i < n - 1; ++i) rest -= pop(i, 0);
    pop(n - 1, 0) = rest;
  } else {
    for (int32_t i = 0; i < n; ++i) rest -= pop(i, 0);
    for (int32_t i = 0; i < n - 1; ++i) rest -= pop(i, 1);
    pop(n - 1, 1) = rest;
  }
  if (full) Write(Listing_Unit, "(/,/,a,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "});
  if (final) Write(Summary_Unit, "(/,/,a,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "});
  auto lines = [&](int unit, bool triple) {
    for (int32_t i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      for (int32_t j = 0; j < (ds.Dom_Chiral ? 2 : 1); ++j) {
        const auto uj = static_cast<std::size_t>(j);
        const char* text = j == 0 ? "      Domain #" : " Chir-Domain #";
        if (triple)
          Write(unit, "(a,i2,a,3f12.5)", {text, i + 1, " Pop:", pop(i, j), shift[ui][uj], sigma[ui][uj]});
        else
          Write(unit, "(a,i2,a,2f12.5)", {text, i + 1, " Pop:", pop(i, j), sigma[ui][uj]});
      }
    }
    Write(unit, "(a)", {" "});
  };
  if (full) lines(Listing_Unit, true);
  if (final) lines(Summary_Unit, false);
}

// The titles are fixed text laid over the columns that the line writers below produce, so a
// changed field width there has to be followed here. The phase number d matters only for the basis
// functions, whose indicators are listed on the summary.
void Headings(Lines set, bool full, bool final, int32_t d) {
  auto both = [&](const char* f7, std::initializer_list<records::Item> i7, const char* f8,
                  std::initializer_list<records::Item> i8) {
    if (full) Write(Listing_Unit, f7, i7);
    if (final) Write(Summary_Unit, f8, i8);
  };
  const char* shifts = " => Magnetic moment parameters, shifts, and standard deviations";
  switch (set) {
    case Lines::Cartesian:
      both("(2(/,/,a))",
           {shifts,
            " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   "
            "MPhas dMPhas sMPhas"},
           "(/,a,/,/,a,/)",
           {" ==> MAGNETIC MOMENT PARAMETERS:",
            "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas"});
      break;
    case Lines::Spherical:
      both("(/,/,a,/,/,a)",
           {shifts,
            " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas "
            "dMPhas sMPhas "},
           "(/,a,/,/,a,/,a,/)",
           {" ==> MAGNETIC MOMENT PARAMETERS:",
            "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
            "          Mx      sMx      My      sMy      Mz      sMz"});
      break;
    case Lines::Helix:
      both("(/,/,a,/,a,/,a)",
           {shifts,
            "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
            "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas"},
           "(/,/,a,/,a,/,a)",
           {" => Magnetic moment parameters and standard deviations",
            "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
            "             sMr       sMi      sChi      sPhi    sTheta     sPhas"});
      break;
    case Lines::Basis: {
      if (full)
        Write(
            Listing_Unit, "(/,5(a,/))",
            {" =>   Coefficients of basis vectors, shifts, and standard deviations:",
             " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
             "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
             "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
             "          MPhas     dMPhas   sMPhas"});
      if (final) {
        Write(Summary_Unit, "(/,/,a,/)", {" ==>  COEFFICIENTS OF BASIS VECTORS: "});
        Write(Summary_Unit, "(a)", {"  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients"});
        std::vector<records::Item> items;
        // The clamp bounds the index into Ri_Indicator and also keeps the number within the nine
        // groups of the format.
        const int32_t nb = std::clamp(Phase(d).N_Bas, 0, Max_Basis);
        for (int32_t i = 1; i <= nb; ++i) {
          items.emplace_back("  C");
          items.emplace_back(i);
          items.emplace_back(":");
          items.emplace_back(Phase(d).Ri_Indicator[static_cast<std::size_t>(i - 1)]);
          items.emplace_back("  ");
        }
        records::Write_Listing(Summary_Unit, "(6x,9(a,i1,a,i1,a))", items);
        Write(Summary_Unit, "(a)", {" "});
      }
      break;
    }
    case Lines::User:
      both(
          "(/,5(a,/))",
          {" =>   User-defined Magnetic Parameters :",
           " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
           "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
           "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
           "              P15      dP15      sP15"},
          "(/,a,/,/,4(a,/))",
          {" ==>  User-defined Magnetic Parameters",
           " Name       P6       P7        P8        P9       P10       P11",
           "           sP6      sP7       sP8       sP9      sP10      sP11",
           "           P12      P13       P14       P15                    ",
           "          sP12     sP13      sP14      sP15     "});
      break;
    case Lines::Modes:
      both("(2(/,/,a))",
           {" => Magnetic Moment Components and Standard Deviations",
            " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM"},
           "(/,a,/,/,a,/)",
           {" => Magnetic Moment Components and Standard Deviations",
            " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM"});
      break;
  }
}

// v, d, s of the positions, in order.
void Add_Triples(std::vector<records::Item>& items, const Atom_At& at,
                 std::initializer_list<int32_t> positions) {
  for (int32_t j : positions) {
    items.emplace_back(at.X(j));
    items.emplace_back(at.D(j));
    items.emplace_back(at.S(j));
  }
}

// The real and imaginary parts of a helical moment made perpendicular.
void Perpendicular_Parts(int32_t d, const Atom_At& at) {
  const Phase_Control& pc = Phase(d);
  Vec3R angles = pc.Cell.Cell_Angles;
  // The cell angles of the first used pattern of the phase take precedence, provided all three are
  // positive; otherwise the angles of the phase's own cell serve.
  if (const int32_t m = First_Phase_Pattern(d); m != 0) {
    const auto& cc = Phase_Pat(d, m).Cell_Constants;
    if (cc[3] > 0.0f && cc[4] > 0.0f && cc[5] > 0.0f) angles = {cc[3], cc[4], cc[5]};
  }
  const double ca = std::cos(angles[0] * Deg), cb = std::cos(angles[1] * Deg), cg = std::cos(angles[2] * Deg);
  // Setting the scalar product of the two parts to zero on oblique axes gives an equation linear
  // in the z component of the imaginary part, which is solved here. In an orthogonal cell, real
  // (1, 0, 2) and imaginary x = 4, y = 1 give z = -4 / 2 = -2, and 1*4 + 0*1 + 2*(-2) = 0. It is
  // done only when the real z component is refined.
  if (pc.Jbt == Jbt_Magnetic && Atom_Param_No(at.k, At_Rz) != 0) {
    const double r1 = at.X(At_Rx), r2 = at.X(At_Ry), r3 = at.X(At_Rz), i1 = at.X(At_Ix), i2 = at.X(At_Iy);
    const double den = r1 * cb + r3 + ca * r2;
    if (std::fabs(den) > 1.0e-12)  // else the real part alone fixes no z component
      at.X(At_Iz) = static_cast<float>(
          -(i1 * r1 + i2 * r2 + (i2 * r1 + i1 * r2) * cg + (cb * i1 + ca * i2) * r3) / den);
  } else if (pc.Jbt == Jbt_Magnetic_Spherical && Atom_Param_No(at.k, At_Rphi) != 0) {
    // In spherical form the condition fixes the azimuth difference. Polar angles more than 90
    // degrees apart cannot meet it at any azimuth, so the imaginary part then takes the azimuth of
    // the real one and a polar angle 90 degrees larger.
    if (std::fabs(at.X(At_Rtheta) - at.X(At_Itheta)) > 90.0f) {
      at.X(At_Iphi) = at.X(At_Rphi);
      at.X(At_Itheta) = at.X(At_Rtheta) + 90.0f;
    } else {
      const double s = std::sin(at.X(At_Rtheta) * Deg) * std::sin(at.X(At_Itheta) * Deg);
      if (std::fabs(s) > 1.0e-12) {  // a moment along z has no azimuth to fix
        // The cosine of the azimuth difference follows from the two polar angles: with the real
        // part at 90 degrees it is 0 and the difference is 90. Two polar angles of 30 degrees give
        // -0.75 / 0.25 = -3, outside the domain of acos; the clamp holds it at -1 and the
        // difference becomes 180.
        const double arg = std::clamp(-std::cos(at.X(At_Rtheta) * Deg) * std::cos(at.X(At_Itheta) * Deg) / s,
                                      -1.0, 1.0);
        at.X(At_Iphi) = at.X(At_Rphi) + static_cast<float>(std::acos(arg) / Deg);
      }
    }
  }
}

void Cartesian_Lines(int32_t d, const Atom_At& at, bool full, bool final, bool imaginary, Vec3R& mom,
                     Vec3R& sig) {
  const vdl::cell::Cell_Type& cell = Phase(d).Cell;
  const Cell_Modulus re = Modulus_On_Cell(cell, {at.X(6), at.X(7), at.X(8)}, Cov3(at.k, 6));
  // Negative means that the propagated variance of the modulus came out below zero. The sigma is
  // then the root of its absolute value, and the listing goes on after the message.
  if (re.Negative) console::Print_Message_Con(" Something is going wrong in magnetic moment!");
  // The sigma is printed as an integer in units of 0.0001 in a field of four digits, so a large
  // one is shown as 9999. The replaced value also goes to the listing and to the SIGM record.
  const float dev = std::fabs(re.Sigma) > 0.9f ? 0.9999f : re.Sigma;
  const std::string label = at.Label();
  if (final) {
    // Each sigma is given in units of the last decimal of its value: 1000 goes with f7.3 and 10000
    // with f7.4. A sigma of 0.0123 beside a component therefore prints as 12.
    Write(Summary_Unit, "(1x,a,1x,3(f7.3,'(',i3,')',1x),2x,2(f7.4,'(',i4,')',3x))",
          {label, at.X(6), Listed_Integer(at.S(6) * 1000.0f), at.X(7), Listed_Integer(at.S(7) * 1000.0f),
           at.X(8), Listed_Integer(at.S(8) * 1000.0f), re.Value, Listed_Integer(dev * 10000.0f), at.X(12),
           Listed_Integer(at.S(12) * 10000.0f)});
    if (Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,a,5f10.5)", {"MOMR ", label, at.X(6), at.X(7), at.X(8), re.Value, at.X(12)});
      Write(Record_Unit, "(a,5f10.5)", {"SIGM     ", at.S(6), at.S(7), at.S(8), dev, at.S(12)});
    }
  }
  if (full) {
    std::vector<records::Item> items{label};
    Add_Triples(items, at, {6, 7, 8});
    items.emplace_back(re.Value);
    items.emplace_back(dev);
    Add_Triples(items, at, {12});
    records::Write_Listing(Listing_Unit, "(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", items);
  }
  // The components and sigmas of the real part are handed back whether or not anything was
  // printed. The caller keeps them for the magnetisation, to which the imaginary part does not
  // contribute.
  mom = {at.X(6), at.X(7), at.X(8)};
  sig = {at.S(6), at.S(7), at.S(8)};
  if (!imaginary) return;
  Cell_Modulus im = Modulus_On_Cell(cell, {at.X(9), at.X(10), at.X(11)}, Cov3(at.k, 9));
  // For a vector of almost no length the direction, and with it the derivatives of the modulus, is
  // only rounding noise, so the sigma is set to 0.
  if (im.Value < 1.0e-12f) im.Sigma = 0.0f;
  if (final) {
    Write(Summary_Unit, "(6x,3(f7.3,'(',i3,')',1x),2x,f7.4,'(',i4,')',a)",
          {at.X(9), Listed_Integer(at.S(9) * 1000.0f), at.X(10), Listed_Integer(at.S(10) * 1000.0f), at.X(11),
           Listed_Integer(at.S(11) * 1000.0f), im.Value, Listed_Integer(im.Sigma * 10000.0f),
           "-> Imag. components"});
    if (Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,a,4f10.5)", {"MOMI ", label, at.X(9), at.X(10), at.X(11), im.Value});
      Write(Record_Unit, "(a,4f10.5)", {"SIGM     ", at.S(9), at.S(10), at.S(11), im.Sigma});
    }
  }
  if (full) {
    std::vector<records::Item> items;
    Add_Triples(items, at, {9, 10, 11});
    items.emplace_back(im.Value);
    items.emplace_back(im.Sigma);
    Add_Triples(items, at, {12});
    items.emplace_back("-> Imaginary components");
    records::Write_Listing(Listing_Unit, "(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", items);
  }
}

// Returns true when the moment components were formed (final cycles only).
bool Spherical_Lines(int32_t d, const Atom_At& at, bool full, bool final, bool imaginary, Vec3R& mom,
                     Vec3R& sig) {
  const vdl::cell::Cell_Type& cell = Phase(d).Cell;
  const std::string label = at.Label();
  if (full) {
    std::vector<records::Item> items{label};
    Add_Triples(items, at, {6, 7, 8, 12});
    records::Write_Listing(Listing_Unit, "(1x,a,2x,3(3f8.3,1x),3f7.4)", items);
  }
  if (final) {
    Write(Summary_Unit, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x),2x,f7.4,'(',i4,')')",
          {label, at.X(6), at.S(6), at.X(7), at.S(7), at.X(8), at.S(8), at.X(12),
           Listed_Integer(at.S(12) * 10000.0f)});
    if (Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,a,4f10.5)", {"SPHR ", label, at.X(6), at.X(7), at.X(8), at.X(12)});
      Write(Record_Unit, "(a,4f10.5)", {"SIGM     ", at.S(6), at.S(7), at.S(8), at.S(12)});
    }
    // The components along the cell axes are worked out only in this branch, from the modulus and
    // the two angles with their full covariance. They follow the spherical values on the summary
    // and are what the caller stores.
    Spherical_On_Cell(cell, at.X(6), at.X(7), at.X(8), Cov3(at.k, 6), mom, sig);
    Write(Summary_Unit, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x))",
          {"    ", mom[0], sig[0], mom[1], sig[1], mom[2], sig[2]});
  }
  if (imaginary) {
    if (full) {
      std::vector<records::Item> items;
      Add_Triples(items, at, {9, 10, 11});
      items.emplace_back("-> Imaginary components");
      records::Write_Listing(Listing_Unit, "(9x,3(3f8.3,1x),a)", items);
    }
    if (final) {
      Write(Summary_Unit, "(8x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components')",
            {at.X(9), at.S(9), at.X(10), at.S(10), at.X(11), at.S(11)});
      if (Pcr.JCIL > 0) {
        Write(Record_Unit, "(a,a,3f10.5)", {"SPHI ", label, at.X(9), at.X(10), at.X(11)});
        Write(Record_Unit, "(a,3f10.5)", {"SIGM     ", at.S(9), at.S(10), at.S(11)});
      }
      // The components of the imaginary part are kept in locals: they are printed, but mom and sig
      // stay those of the real part.
      Vec3R c{}, s{};
      Spherical_On_Cell(cell, at.X(9), at.X(10), at.X(11), Cov3(at.k, 9), c, s);
      Write(Summary_Unit, "(6x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components',/)",
            {c[0], s[0], c[1], s[1], c[2], s[2]});
    }
  }
  // Outside a final cycle mom and sig have not been touched, and the false result keeps the caller
  // from storing its empty vectors over earlier moments.
  return final;
}

void Helix_Lines(const Atom_At& at, bool full, bool final) {
  const std::string label = at.Label();
  if (full) {
    std::vector<records::Item> items{label};
    // Position 11 has no place in the helical form, so the phase in 12 follows 10 directly. The
    // six triples are 18 numbers and fill two of the lines the format allows.
    Add_Triples(items, at, {6, 7, 8, 9, 10, 12});
    records::Write_Listing(Listing_Unit, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", items);
  }
  if (final)
    Write(Summary_Unit, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))",
          {label, at.X(6), at.X(7), at.X(8), at.X(9), at.X(10), at.X(12), at.S(6), at.S(7), at.S(8), at.S(9),
           at.S(10), at.S(12)});
}

void User_Lines(const Atom_At& at, bool full, bool final) {
  const std::string label = at.Label();
  if (full) {
    std::vector<records::Item> items{label};
    // Position 12 is an ordinary parameter here and keeps its place in the sequence. The ten
    // triples make 30 numbers: three full lines of nine and one of three.
    Add_Triples(items, at, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    records::Write_Listing(Listing_Unit, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", items);
  }
  if (final) {
    std::vector<records::Item> items{label};
    // The order of the items must follow the lines of the format: six values, their six sigmas,
    // four values, their four sigmas.
    for (int32_t j = 6; j <= 11; ++j) items.emplace_back(at.X(j));
    for (int32_t j = 6; j <= 11; ++j) items.emplace_back(at.S(j));
    for (int32_t j = 12; j <= 15; ++j) items.emplace_back(at.X(j));
    for (int32_t j = 12; j <= 15; ++j) items.emplace_back(at.S(j));
    records::Write_Listing(Summary_Unit, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))",
                           items);
  }
}

void Basis_Lines(const Atom_At& at, bool full, bool final) {
  const std::string label = at.Label();
  if (full) {
    std::vector<records::Item> items{label};
    // The phase in position 12 is put last although it lies between the sixth and the seventh
    // coefficient. The nine coefficients thus fill three lines and the phase gets the fourth, as
    // the heading has it.
    Add_Triples(items, at, {6, 7, 8, 9, 10, 11, 13, 14, 15, 12});
    records::Write_Listing(Listing_Unit, "(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", items);
  }
  if (final) {
    std::vector<records::Item> items{label};
    // Coefficient i is not simply position i + 5, because position 12 holds the phase: C6 is
    // position 11 and C7 is position 13.
    const int32_t positions[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
    for (int32_t i = 1; i <= 9; ++i) {
      const int32_t j = positions[i - 1];
      items.emplace_back("C");
      items.emplace_back(i);
      items.emplace_back("=");
      items.emplace_back(at.X(j));
      items.emplace_back("(");
      items.emplace_back(Nearest(10000.0f * at.S(j)));
      items.emplace_back(")");
    }
    items.emplace_back("Phase/2pi=");
    items.emplace_back(at.X(12));
    items.emplace_back("(");
    items.emplace_back(Nearest(10000.0f * at.S(12)));
    items.emplace_back(")");
    records::Write_Listing(
        Summary_Unit,
        "(3x,a,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,"
        "a),/,10x,a,f9.4,a,i4,a)",
        items);
  }
}

// The amplitude slot of symmetry mode n of phase d in its first pattern.
struct Mode_Amplitude {
  float value = 0.0f, code = 0.0f;
  int32_t number = 0;
};
Mode_Amplitude Amplitude(int32_t d, int32_t n) {
  // A phase that contributes to no used pattern falls back on pattern 1, which keeps the pattern
  // index valid. Mode n has slot 96 + n, so mode 1 is slot 97. A number outside the slots returns
  // zeros, which add neither to a moment nor to its variance.
  const int32_t p = std::max(First_Phase_Pattern(d), 1);
  const int32_t s = 96 + n;
  if (n < 1 || s > Phase_Slots) return {};
  return {Phase_Value(d, s, p), Phase_Code(d, s, p), Phase_Param_No(d, s, p)};
}

void Mode_Component_Lines(int32_t d, int32_t before, bool full, bool final) {
  const Phase_Control& pc = Phase(d);
  const vdl::cell::Cell_Type& cell = pc.Cell;
  const auto ud = static_cast<std::size_t>(d - 1);
  const std::vector<Polarisation_Vector>* modes = ud < Magnetic_Modes.size() ? &Magnetic_Modes[ud] : nullptr;
  std::vector<Vec3R>& moms = Mag_Mom[ud];
  std::vector<Vec3R>& sigs = Mag_Mom_Sig[ud];
  // Both lists are rebuilt from empty with one entry for each atom of N_t 1 or 3. The caller
  // collects the atom numbers with the same test and in the same order, and Magnetisation pairs
  // the two by index, so the tests must stay alike.
  moms.clear();
  sigs.clear();
  for (int32_t a = 1; a <= pc.Nat; ++a) {
    const Atom_At at{before + a};
    if (Atom(at.k).N_t != 1 && Atom(at.k).N_t != 3) continue;
    // The sum starts from the components stored in positions 6 to 8 and is built in a local copy.
    // The atom's own values do not change, so the mode contributions cannot pile up from one cycle
    // to the next.
    Vec3R m{at.X(6), at.X(7), at.X(8)};
    std::array<double, 3> var{};
    if (modes != nullptr)
      for (const Polarisation_Vector& pv : *modes) {
        if (!vdl::Same_Text(pv.Atm, Atom(at.k).Atom_Label)) continue;
        const Mode_Amplitude amp = Amplitude(d, pv.Nm);
        for (int c = 0; c < 3; ++c) {
          // The mode vector is scaled by the cell length of each axis: an amplitude of 0.5 with a
          // vector component of 1, a coefficient of 0.2 and a length of 10 gives f = 2 and adds 1
          // to the moment. A mode that is not refined adds to the moment but not to the variance.
          const double f = static_cast<double>(pv.V[c]) * pv.Coeff * cell.Cell_Lengths[c];
          m[c] += static_cast<float>(amp.value * f);
          if (amp.number >= 1 && amp.number <= Dim.MaxPARAM)
            var[c] += std::fabs(amp.code) * Arr.RJAC(amp.number, amp.number) * f * f;
        }
      }
    const Vec3R s{static_cast<float>(std::sqrt(var[0])), static_cast<float>(std::sqrt(var[1])),
                  static_cast<float>(std::sqrt(var[2]))};
    // Only the length is wanted from Modulus_On_Cell, so an empty covariance is passed. The sigma
    // beside it is the root of the summed squares of the component sigmas: 0.03, 0.04 and 0 give
    // 0.05.
    Covariance none{};
    const float modulus = Modulus_On_Cell(cell, m, none).Value;
    const float dev = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    moms.push_back(m);
    sigs.push_back(s);
    const std::initializer_list<records::Item> items{at.Label(), m[0], s[0],    m[1], s[1],
                                                     m[2],       s[2], modulus, dev};
    if (full) Write(Listing_Unit, "(1x,a,2x,3(2f8.4,1x),2(f8.4,1x))", items);
    if (final) Write(Summary_Unit, "(1x,a,2x,3(2f8.4,1x),2(f8.4,1x))", items);
  }
}

// The coordinates that the magnetic atoms of phase d take from an earlier
// symmetry-mode phase named for them ("magph" and its number): the mode
// phase's atoms displaced by their modes, by label.
std::vector<std::pair<std::string, Vec3R>> Mode_Phase_Positions(int32_t d) {
  std::vector<std::pair<std::string, Vec3R>> out;
  if (!Pcr.Mode_Phase_Present || d < 2) return out;
  for (int32_t i = 1; i < d; ++i) {
    if (std::abs(Phase(i).Jbt) != Abs_Jbt_Modes) continue;
    // For one-digit numbers the blank is part of the tag, so that "magph1 " is not found in a name
    // with "magph12". The name is padded before the search so that a tag at the end of a shorter
    // name still has its blank. The first phase that matches ends the search.
    const std::string tag = i < 10 ? "magph" + std::to_string(i) + " " : "magph" + std::to_string(i);
    if (vdl::Padded(Phase(i).Phase_Name, Phase_Name_Length).find(tag) == std::string::npos) continue;
    const auto ui = static_cast<std::size_t>(i - 1);
    const int32_t first = First_Atom(i);
    for (int32_t a = first; a < first + Phase(i).Nat; ++a) {
      Vec3R x{Atom_Value(a, At_X), Atom_Value(a, At_Y), Atom_Value(a, At_Z)};
      if (ui < Vector_Modes.size())
        for (const Polarisation_Vector& pv : Vector_Modes[ui]) {
          if (!vdl::Same_Text(pv.Atm, Atom(a).Atom_Label)) continue;
          const float amp = Amplitude(i, pv.Nm).value;
          // The displacement is added to a copy of the coordinates, and the atoms of the mode
          // phase keep theirs. No cell length enters here, unlike in the sum of the moments.
          for (int c = 0; c < 3; ++c) x[c] += amp * pv.Coeff * pv.V[c];
        }
      out.emplace_back(std::string(vdl::Used(Atom(a).Atom_Label)), x);
    }
    break;
  }
  return out;
}

// The moment matrices of the operators of a phase with magnetic symmetry.
std::vector<Mat3I> Moment_Operators(int32_t d) {
  const Phase_Control& pc = Phase(d);
  std::vector<Mat3I> ops;
  // The operators of the magnetic space group are preferred when there are some; otherwise the
  // matrices are looked up by the rotation numbers of the phase's symmetry operators.
  if (pc.Mag_Spg.Multip > 0) {
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(pc.Mag_Spg.Multip),
                                         pc.Mag_Spg.Mag_Ops.size());
    for (std::size_t i = 0; i < n; ++i) ops.push_back(pc.Mag_Spg.Mag_Ops[i].Rotation);
    return ops;
  }
  for (int32_t i = 0; i < std::min(pc.Nsym, Max_Operators); ++i) {
    const int32_t r = pc.Mag_Rot_Num[0][static_cast<std::size_t>(i)];
    // The number is a one-based index into the table of 36 rotations, and its sign reverses the
    // moment: -1 stands for the first matrix with all elements negated. Numbers outside the table
    // are skipped and do not count among the operators by which the magnetisation is divided.
    if (r == 0 || std::abs(r) > 36) continue;
    Mat3I m = vdl::symmetry::Model_Rotations[static_cast<std::size_t>(std::abs(r) - 1)];
    if (r < 0)
      for (auto& row : m)
        for (int32_t& x : row) x = -x;
    ops.push_back(m);
  }
  return ops;
}

void Magnetisation(int32_t d, const std::vector<int32_t>& listed) {
  const std::vector<Mat3I> ops = Moment_Operators(d);
  // Without operators there is nothing to average, and the division by their number below would be
  // by zero.
  if (ops.empty()) return;
  const auto ud = static_cast<std::size_t>(d - 1);
  std::array<double, 3> sum{}, var{};
  // Entry m of listed and entry m of Mag_Mom belong to the same atom. Stopping at the shorter list
  // keeps both indices valid.
  for (std::size_t m = 0; m < listed.size() && m < Mag_Mom[ud].size(); ++m) {
    const double occ = Atom_Value(listed[m], At_Occ);
    const Vec3R& v = Mag_Mom[ud][m];
    const Vec3R& s = Mag_Mom_Sig[ud][m];
    for (const Mat3I& r : ops)
      for (int c = 0; c < 3; ++c) {
        double rv = 0.0, rs = 0.0;
        for (int j = 0; j < 3; ++j) {
          rv += r[c][j] * static_cast<double>(v[j]);
          rs += r[c][j] * static_cast<double>(s[j]);
        }
        sum[c] += occ * rv;
        var[c] += (occ * rs) * (occ * rs);
      }
  }
  const double nop = static_cast<double>(ops.size());
  Vec3R mag{}, sig{};
  Covariance cov{};
  for (int c = 0; c < 3; ++c) {
    // The result is the average over the operators, summed over the atoms by occupancy. A moment
    // (0, 0, 3) with occupancy 0.5 gives 1.5 along c when both of two operators keep z, and 0 when
    // one of them reverses it.
    mag[c] = static_cast<float>(sum[c] / nop);
    sig[c] = static_cast<float>(std::sqrt(var[c]) / nop);
    // The covariance is filled on the diagonal alone, so the sigma of the modulus treats the three
    // components as independent.
    cov[c][c] = static_cast<double>(sig[c]) * sig[c];
  }
  const Cell_Modulus mod = Modulus_On_Cell(Phase(d).Cell, mag, cov);
  // These lines go to both units without a test, because the caller comes here only in a final
  // cycle; the listing gets them even when full is false.
  for (int unit : {Listing_Unit, Summary_Unit})
    Write(unit, "(/,a)",
          {"                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)"});
  for (int unit : {Listing_Unit, Summary_Unit})
    Write(unit, "(a,3(f8.3,'(',f6.3,')',1x))",
          {" => Vector Magnetization per unit cell:", mag[0], sig[0], mag[1], sig[1], mag[2], sig[2]});
  for (int unit : {Listing_Unit, Summary_Unit})
    Write(unit, "(a,f8.3,a,f6.3,a)",
          {" => Module of Magnetization per unit cell:", mod.Value, "(", mod.Sigma, ")"});
}

}  // namespace

Cell_Modulus Modulus_On_Cell(const vdl::cell::Cell_Type& cell, const Vec3R& v, const Covariance& cov) {
  Cell_Modulus r;
  // The components of v are lengths along the cell axes. Dividing by the cell lengths turns them
  // into fractions of the axes, which the cell matrix takes to a Cartesian vector. In an
  // orthogonal cell (3, 0, 4) has the modulus 5. An axis of zero length is left out, here and in
  // the derivatives.
  std::array<double, 3> mc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (cell.Cell_Lengths[j] != 0.0f)
        mc[i] += static_cast<double>(cell.Cr_Orth_cel[i][j]) * v[j] / cell.Cell_Lengths[j];
  const double len = std::sqrt(mc[0] * mc[0] + mc[1] * mc[1] + mc[2] * mc[2]);
  r.Value = static_cast<float>(len);
  if (len == 0.0) return r;  // the direction, and so the derivatives, are not defined
  std::array<double, 3> g{};
  for (int j = 0; j < 3; ++j) {
    if (cell.Cell_Lengths[j] == 0.0f) continue;
    double s = 0.0;
    for (int i = 0; i < 3; ++i) s += mc[i] * cell.Cr_Orth_cel[i][j];
    // This is the derivative of the modulus by component j. For (3, 0, 4) in an orthogonal cell
    // the three are 0.6, 0 and 0.8, and independent variances of 0.01 give 0.01 * (0.36 + 0.64) =
    // 0.01, a sigma of 0.1.
    g[j] = s / (len * cell.Cell_Lengths[j]);
  }
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += g[i] * cov[i][j] * g[j];
  // The sign is recorded before the absolute value removes it, so that a caller can still report a
  // covariance that gave a negative variance.
  r.Negative = q < 0.0;
  r.Sigma = static_cast<float>(std::sqrt(std::fabs(q)));
  return r;
}

void Spherical_On_Cell(const vdl::cell::Cell_Type& cell, float m, float phi, float theta, const Covariance& v,
                       Vec3R& comp, Vec3R& sig) {
  vdl::magnetic::Sph_Moment_To_Vector(m, phi, theta, cell.Orth_Cr_cel, cell.Cell_Lengths, comp);
  const double p = phi * Deg, t = theta * Deg, md = m;
  // Derivatives of the Cartesian vector by m, phi and theta (radians).
  const double dw[3][3] = {
      {std::sin(t) * std::cos(p), -md * std::sin(t) * std::sin(p), md * std::cos(t) * std::cos(p)},
      {std::sin(t) * std::sin(p), md * std::sin(t) * std::cos(p), md * std::cos(t) * std::sin(p)},
      {std::cos(t), 0.0, -md * std::sin(t)}};
  for (int c = 0; c < 3; ++c) {
    std::array<double, 3> g{};
    // The index q runs over the modulus, phi and theta in that order, which must also be the order
    // of the covariance; positions 6 to 8 and 9 to 11 of an atom have it.
    for (int q = 0; q < 3; ++q) {
      double s = 0.0;
      for (int i = 0; i < 3; ++i) s += static_cast<double>(cell.Orth_Cr_cel[c][i]) * dw[i][q];
      // A component along an axis is the fractional coordinate times the length of that axis, the
      // reverse of the step in Modulus_On_Cell.
      g[q] = cell.Cell_Lengths[c] * s;
    }
    sig[c] = static_cast<float>(Propagated(g, v));
  }
}

// Domain populations come first, then the headings. Each atom is then shifted, brought into range
// and listed in one pass before the next is touched, since the shifts and sigmas share one buffer.
// The restraint sums and the magnetisation close the section. Both n_out and marks are handed on
// to the shift rule with each parameter.
void Write_Magnetic_Cycle_Parameters(int32_t nat_d, int32_t d, int32_t before, int32_t& n_out, bool spherical,
                                     bool full, bool final, Stored_Marks& marks) {
  const Phase_Control& pc = Phase(d);
  const int32_t ajbt = std::abs(pc.Jbt);
  Domain_Populations(d, n_out, full, final, marks);

  Lines heading = Lines::Cartesian;
  if (ajbt == Abs_Jbt_User_Magnetic)
    heading = Lines::User;
  else if (spherical)
    heading = pc.Hel == 2 ? Lines::Helix : Lines::Spherical;
  else if (pc.Isy == -2)
    heading = Lines::Basis;
  else if (pc.Jbt == Jbt_Magnetic_Modes)
    heading = Lines::Modes;
  Headings(heading, full, final, d);
  const int32_t last = Last_Magnetic_Position(d);

  // This selects the line writer for the atoms of the loop below. A phase described by magnetic
  // modes does not use it, as Mode_Component_Lines writes its lines.
  Lines set = Lines::Cartesian;
  if (ajbt == Abs_Jbt_User_Magnetic)
    set = Lines::User;
  else if (pc.Hel == 2)
    set = Lines::Helix;
  else if (ajbt == Abs_Jbt_Magnetic && pc.Isy == -2)
    set = Lines::Basis;
  else if (spherical)
    set = Lines::Spherical;

  const auto ud = static_cast<std::size_t>(d - 1);
  std::vector<int32_t> listed;
  if (pc.Jbt == Jbt_Magnetic_Modes) {
    Mode_Component_Lines(d, before, full, final);
    for (int32_t a = 1; a <= pc.Nat; ++a)
      if (Atom(before + a).N_t == 1 || Atom(before + a).N_t == 3) listed.push_back(before + a);
  } else {
    int32_t count = 0;
    // The count uses the same N_t test as the loop below, which makes each index m valid in both
    // lists. Resizing keeps the existing entries, so moments stored earlier survive a cycle that
    // does not form new ones.
    for (int32_t a = 1; a <= nat_d; ++a)
      count += Atom(before + a).N_t != 0 && Atom(before + a).N_t != 2 ? 1 : 0;
    Mag_Mom[ud].resize(static_cast<std::size_t>(count));
    Mag_Mom_Sig[ud].resize(static_cast<std::size_t>(count));
    const auto imported = Mode_Phase_Positions(d);
    const auto& equiv = setup::Kvec_Equiv_Minus[ud];
    for (int32_t a = 1; a <= nat_d; ++a) {
      const Atom_At at{before + a};
      const int32_t nt = Atom(at.k).N_t;
      if (nt == 0 || nt == 2) continue;
      const std::size_t m = listed.size();
      listed.push_back(at.k);
      // A moment on a propagation vector equivalent to its opposite is real.
      int32_t kv = Atom(at.k).Vek, index = 0;
      // A negative number refers to the opposite vector. With Nvk_Sign 'Y' the opposites take the
      // second half of the list: of 4 vectors, -1 is entry 3 and -2 is entry 4. Otherwise it is
      // the entry after the vector's own, so -1 is entry 2. Number 0 has no entry and suppresses
      // nothing.
      if (kv > 0)
        index = kv;
      else if (kv < 0)
        index = pc.Nvk_Sign == 'Y' && std::abs(kv) + pc.Nvk / 2 >= 0 ? std::abs(kv) + pc.Nvk / 2
                                                                     : std::abs(kv) + 1;
      const bool suppressed = index >= 1 && index <= Max_Kvectors &&
                              equiv[static_cast<std::size_t>(index - 1)] == 1;
      // An atom with the label of one in the mode phase takes over that atom's displaced
      // coordinates, which replace its positions 1 to 3 in each call.
      for (const auto& [label, x] : imported)
        if (vdl::Same_Text(label, Atom(at.k).Atom_Label))
          for (int32_t c = 1; c <= 3; ++c) at.X(c) = x[static_cast<std::size_t>(c - 1)];
      for (int32_t j = 6; j <= last; ++j) {
        const int32_t kp = Atom_Param_No(at.k, j);
        const Shift_Sigma r = Apply_Shift_Rule(at.X(j), kp, Atom_Code(at.k, j), {Pcr.R_at, true, true}, n_out,
                                               marks);
        // The shifts and sigmas are kept by position alone and are overwritten by the next atom,
        // so the line writers must run before this pass of the atom loop ends.
        Listing.Shifts[static_cast<std::size_t>(j - 1)] = r.Shift;
        Listing.Sigmas[static_cast<std::size_t>(j - 1)] = r.Sigma;
        // The adjustments below apply to refined positions; a fixed value stays as it was given.
        if (kp == 0) continue;
        if (pc.Hel == 2) {
          // The two amplitudes of a helix are kept from vanishing: one smaller than 0.0001 in
          // size, of either sign, becomes 0.0001. The angles in 8 to 10 are folded into one turn,
          // 370 to 10 and -370 to -10. The phase in 12 is not reduced for a helix, as the loop
          // goes on before that step.
          for (int32_t q : {6, 7})
            if (std::fabs(at.X(q)) < 1.0e-4f) at.X(q) = 1.0e-4f;
          if (j >= 8 && j <= 10) at.X(j) = Mod360(at.X(j));
          continue;
        }
        // Of the spherical parameters the angles are folded, while the moduli in 6 and 9 and the
        // phase in 12 are left out: folding a modulus would change the moment.
        if (spherical && j > 6 && j != 9 && j != 12) at.X(j) = Mod360(at.X(j));
        if (pc.Jbt < 0 && std::fabs(at.X(6)) < 0.001f) at.X(6) = 0.001f;
        // In a user-defined phase of this type position 7 and those from 9 on are treated as
        // angles, 6 and 8 are not. Going on here keeps position 12 from being cut to a fraction as
        // well.
        if (pc.Jbt == Jbt_User_Magnetic) {
          if (j == 7 || j > 8) at.X(j) = Mod360(at.X(j));
          continue;
        }
        // The phase is counted in full turns and only its fraction matters: 1.25 becomes 0.25 and
        // -1.25 becomes -0.25.
        if (j == 12) at.X(j) -= std::trunc(at.X(j));
      }
      const bool imaginary = pc.Atom_Level == 2 && !suppressed;
      // The dependent component can be solved only after all positions of the atom have moved, and
      // before its lines are written, so that the listing shows the adjusted value.
      if ((set == Lines::Cartesian || set == Lines::Spherical) && pc.Hel == 1 && std::abs(pc.Isy) != 2)
        Perpendicular_Parts(d, at);
      Vec3R mom{}, sig{};
      switch (set) {
        case Lines::Cartesian:
          Cartesian_Lines(d, at, full, final, imaginary, mom, sig);
          Mag_Mom[ud][m] = mom;
          Mag_Mom_Sig[ud][m] = sig;
          break;
        case Lines::Spherical:
          if (Spherical_Lines(d, at, full, final, imaginary, mom, sig)) {
            Mag_Mom[ud][m] = mom;
            Mag_Mom_Sig[ud][m] = sig;
          }
          break;
        // Helices, basis functions and user-defined parameters are listed without forming a
        // moment, so their entries in Mag_Mom stay as they were.
        case Lines::Helix: Helix_Lines(at, full, final); break;
        case Lines::Basis: Basis_Lines(at, full, final); break;
        case Lines::User: User_Lines(at, full, final); break;
        case Lines::Modes: break;
      }
    }
  }

  if (pc.Mom != 0) {
    const Restraint_Summary& ms = Restraints.Mom[ud];
    const float s2 = Cycle_S2();
    const Sum_Texts texts{" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", " SM/S2 =",
                          "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", "    S2=     Sum{w(yobs-ycal)**2} ="};
    for (int unit : {Listing_Unit, Summary_Unit}) {
      // Each unit takes part under its own flag, so the sums may go to either, both or neither.
      if ((unit == Listing_Unit && !full) || (unit == Summary_Unit && !final)) continue;
      Write_Restraint_Sums(unit, texts, ms.Count, ms.Mean_W_Dev2, s2, 2);
      Write_Restraint_Rms(unit, "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", ms.Count, ms.Rms_Dev, 2);
    }
  }

  const bool mag_symm = pc.Shubnikov_Phase || (ajbt == Abs_Jbt_Crystal_Magnetic && pc.Isy == 2) ||
                        pc.Jbt == Jbt_Magnetic_Modes;
  // This runs last because it reads the moments that the atom loop or Mode_Component_Lines has
  // stored for the whole phase.
  if (mag_symm && final) Magnetisation(d, listed);
}

}  // namespace qd::cycle_listing
