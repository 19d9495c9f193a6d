// The rest of the per-pattern block of a phase after its profile
// parameters: the scale and extinction listing of integrated-intensity
// phases, the multi-axial preferred orientation, the size, strain and
// shift models, the cell constraints with the cell listing and the local
// frames of the phase; then, once per phase, its propagation vectors and
// its distance, angle and moment constraints.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "qd/microstructure/microstructure.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Prints a label and then scale factors first to last of the phase in pattern n. Scale_Slot turns
// the number of a factor into its place among the phase values, so callers count factors from 1.
// The format must have room for the label and all the values.
void Values(std::string_view format, const std::string& label, int32_t ph, int32_t n, int32_t first,
            int32_t last) {
  std::vector<records::Item> items{label};
  for (int32_t k = first; k <= last; ++k) items.emplace_back(Phase_Value(ph, Scale_Slot(k), n));
  records::Write_Formatted(Listing, format, items);
}

// The harmonic coefficients of size models 15 to 22: the lattice line, the
// header of the first values and, for the longer forms, of the rest.
struct Harmonic_Listing {
  int32_t Model;
  const char* Lattice;
  const char* Header;
  // Number of coefficients under Header, read from slot 51 on. It has to agree with the names in
  // that header, or values and names no longer line up.
  int32_t First;
  const char* Header2;  // nullptr: the rest (if any) on the first line
  // Number of coefficients under Header2, read from the slot after the first group; 0 when there
  // is no second header.
  int32_t Second;
};

// Entries are found by Model, not by position, so their order is free, but a model of 15 to 22
// without an entry would be listed with no coefficients at all.
constexpr Harmonic_Listing Harmonic_Listings[] = {
    {22, "    broadening for a triclinic lattice ",
     "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6, nullptr, 0},
    {21, "    broadening for a tetragonal lattice ",
     "    Y00        Y20         Y40        Y44+        Y44-      Y60", 6, "    Y64+       Y64-", 2},
    {20, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43+        Y43- ", 5, nullptr, 0},
    {19, "    broadening for a hexagonal lattice ",
     "    Y00        Y20         Y40        Y60         Y66+      Y66-", 6, nullptr, 0},
    {18, "    broadening for an orthorhombic lattice ",
     "    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6, nullptr, 0},
    {17, "    broadening for a cubic lattice", "    K00        K41         K61        K62         K81 ", 5,
     nullptr, 0},
    {16, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43-        Y60       Y63-       Y66+", 7, nullptr, 0},
    // The headers name the coefficients in the order the profile takes them.
    {15, "    broadening for a monoclinic lattice (b-unique)",
     "    Y00        Y20         Y22+       Y22-        Y40       Y42+", 6, "    Y42-       Y44+       Y44-",
     3},
};

// The format comes without its opening, because the count is put in front here: 6 and "f11.6)"
// make "(6f11.6)". The slots run from first to first + count - 1, taken from the codes or from the
// values.
void Slot_Line(std::string_view format, int32_t ph, int32_t n, int32_t first, int32_t count, bool codes) {
  std::vector<records::Item> items;
  for (int32_t k = first; k < first + count; ++k)
    items.emplace_back(codes ? Phase_Code(ph, k, n) : Phase_Value(ph, k, n));
  records::Write_Formatted(Listing, "(" + std::to_string(count) + std::string(format), items);
}

// The sign and range of the size model choose the layout: an axis for 1 and -1, conditions for -2
// to -9, harmonics for 15 to 22. Any other value prints nothing here.
void List_Size_Model(int32_t ph, int32_t n) {
  const Phase_Control& pc = Phase(ph);
  const int32_t sm = pc.Size_Model;
  if (sm == 1 || sm == -1) {
    const auto& x = pc.Size_Axis;
    Out(Listing, "(a,3f8.4,/)", {" => Platelet(1) or Needle(-1) axis: ", x[0], x[1], x[2]});
  } else if (sm <= -2 && sm >= -9) {
    Line(Listing, " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
    // A negative model is also the number of conditions. For -4, conditions 1 to 4 are listed,
    // with their values and codes in slots 51 to 54; the second bound keeps the index inside the
    // array.
    for (int32_t j = 1; j <= -sm && j <= Max_Size_Conditions; ++j) {
      const Size_Condition& c = pc.Size_Conditions[static_cast<std::size_t>(j - 1)];
      Out(Listing, "(3x,5(f6.2,a),a,f12.5,a,f10.3,a,3i3)",
          {c.N[0], " H + ", c.N[1], " K + ", c.N[2], " L = ", c.N[3], " n +/- ", c.N[4], " ; ",
           "   Size-param:", Phase_Value(ph, 50 + j, n), "  Code: ", Phase_Code(ph, 50 + j, n),
           "  Additional condition:", c.Hkl[0], c.Hkl[1], c.Hkl[2]});
    }
  } else if (sm >= 15 && sm <= 22) {
    for (const Harmonic_Listing& h : Harmonic_Listings) {
      if (h.Model != sm) continue;
      Out(Listing, "(a,/,a,/,a)",
          {sm == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                    : " => Coefficients of Spherical Harmonics for anisotropic size ",
           h.Lattice, h.Header});
      // Values come first and their codes right below, in the same columns, because both formats
      // use fields of width 11.
      Slot_Line("f11.6)", ph, n, 51, h.First, false);
      Slot_Line("f11.4)", ph, n, 51, h.First, true);
      if (h.Header2 != nullptr) {
        Line(Listing, h.Header2);
        // The second group carries on where the first ended. Model 15 has 6 and 3 coefficients, so
        // it lists slots 51 to 56 and then 57 to 59.
        Slot_Line("f11.6)", ph, n, 51 + h.First, h.Second, false);
        Slot_Line("f11.4)", ph, n, 51 + h.First, h.Second, true);
      }
    }
  }
}

// Prints only the text that explains a shift model; the parameters are listed by the caller. The
// caller passes -1 as 1, since one text covers the cosine and sine forms. Values outside the four
// groups end in the message that no model is available.
void Write_Shift_Model(int32_t mods) {
  if (mods == 1) {
    Out(Listing, "(a,/,a,/,a,/,a,/,a,/)",
        {" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
         "             Shv = Shift1 * cos(Phi)    (Ishif= 1)",
         "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
         "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"});
  } else if (mods == 2) {
    Out(Listing, "(a,/,a,/,a,/,a,/)",
        {" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
         "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
         "     Where coeff(hkl) is a user-given coefficient for each",
         "     reflection read in CODFILn.hkl"});
  } else if (mods <= -2 && mods >= -10) {
    Out(Listing, "(a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
        {" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
         "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
         "     The presence of this type of shifts is typical of stacking and twin faults "});
  } else if (mods == -102 || (mods >= 101 && mods <= 114)) {
    Out(Listing, "(a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
        {" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift is calculated according to a general expression of the form:",
         "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
         "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
         "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "});
  } else {
    Out(Listing, "(a,i3)", {" ==> Sorry, no shift model available! ", mods});
  }
}

// Form-factor models that carry a local Cartesian frame.
bool Local_Frame_Model(const Atom_Params& atom) {
  for (const char* w : {"MULT", "DIPO", "QUAD", "HXAP", "DISP"})
    if (vdl::Same_Text(atom.Atom_Type, w)) return true;
  return false;
}

}  // namespace

// Without domains the scale factors are listed in groups of six. With domains the first one is the
// common scale and the following ones are the domain fractions. The extinction, cell and
// half-wavelength lines close both forms.
void List_Scale_Extinction(int32_t ph, int32_t n) {
  const Phase_Control& pc = Phase(ph);
  const int32_t nd = pc.N_Domains;
  if (nd == 0) {
    Values("(/,a,6e14.6)", " => Scale factors ( 1: 6) : ", ph, n, 1, 6);
    const int32_t nsf = Phase_Pat(ph, n).Num_ScaleFact;
    if (nsf >= 7) Values("(/,a,6e14.6)", " => Scale factors ( 7:12) :", ph, n, 7, 12);
    if (nsf >= 13) Values("(/,a,6e14.6)", " => Scale factors (13:18) :", ph, n, 13, 18);
    if (nsf >= 19) Values("(/,a,6e14.6)", " => Scale factors (19:24) :", ph, n, 19, 24);
  } else {
    Out(Listing, "(/,a)", {" ==> Scale and Domain Fractions:"});
    Out(Listing, "(/,a,f8.3)", {" => Scale factor : ", Phase_Value(ph, Ph_Scale, n)});
    // Fraction k of the domains is scale factor k + 1.
    const auto fractions = [&](std::string_view format, const char* label, int32_t first, int32_t last) {
      std::vector<records::Item> items{label};
      for (int32_t k = first; k <= last; ++k) items.emplace_back(Phase_Value(ph, Scale_Slot(k + 1), n));
      records::Write_Formatted(Listing, format, items);
    };
    // One fraction fewer than the number of domains is listed. Three domains give fractions 1 and
    // 2, which are scale factors 2 and 3.
    if (nd < 7) {
      fractions("(/,a,5f8.3)", " => Domain Fractions ( 1: 5): ", 1, nd - 1);
    } else if (nd <= 24) {
      const char* labels[] = {" => Domain Fractions ( 1: 6): ", "                     ( 7:12): ",
                              "                     (13:18): ", "                     (19:24): "};
      // Ten domains have nine listed fractions, so (10 - 1) / 6 + 1 = 2 lines, with 1 to 6 and 7
      // to 9. The limit of 24 domains keeps this at four lines at most, the number of labels
      // above.
      const int32_t lines = (nd - 1) / 6 + 1;
      for (int32_t g = 0; g < lines; ++g)
        fractions(g == 0 ? "(/,a,6f8.3)" : "(a,6f8.3)", labels[g], 6 * g + 1, std::min(nd - 1, 6 * g + 6));
    }
  }
  const auto v = [&](int32_t k) -> records::Item { return Phase_Value(ph, k, n); };
  const auto& c = Phase_Pat(ph, n).Cell_Constants;
  Out(Listing, "(/,a,7f14.4,/,a,6f14.4,/,a,f14.4,/)",
      {" => Extinction  parameters: ", v(Ph_Ext1), v(Ph_Ext2), v(Ph_Ext3), v(Ph_Ext4), v(Ph_Ext5), v(Ph_Ext6),
       v(Ph_Ext7), " => Direct cell parameters: ", c[0], c[1], c[2], c[3], c[4], c[5],
       " => Lambda/2    parameters: ", v(Ph_Half_Lambda)});
}

// Jdi changes only the heading that tells how to read the matrix. The numbers are printed row by
// row as stored in both cases, each row followed by its component of the origin.
void List_Multiple_Cell_Matrix(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  Line(Listing, " => Transformation Matrix for Multiple Cell coordinate calculations: ");
  Line(Listing, pc.Jdi == 2
                    ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                    : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  const Mat3R& m = pc.Cell_Transf_Matrix;
  for (std::size_t i = 0; i < 3; ++i)
    Out(Listing, "(3f6.1,f8.5)", {m[i][0], m[i][1], m[i][2], pc.Cell_Transf_Origin[i]});
}

// Lists the models in a fixed order: preferred orientation, codewords, size, strain. Each part has
// its own condition, so a phase may show only some of them, but the codewords are written in every
// call.
void List_Phase_Models(int32_t ph, int32_t n) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, n);
  const int32_t nori = Pcr_Pat(n).NORI;
  if (nori == 2 || nori == 3) {
    Line(Listing, " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    Out(Listing, "(i6,i6)", {pp.naxes, pp.N_Int_steps});
    Line(Listing, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int32_t a = 1; a <= pp.naxes && a <= Max_PO_Axes; ++a) {
      const auto& d = pp.PO_Directions[static_cast<std::size_t>(a - 1)];
      // Each axis owns two neighbouring slots, the March-Dollase coefficient and then the
      // fraction. Axis 1 uses 85 and 86, axis 2 uses 87 and 88, and the codes sit under the same
      // numbers.
      Out(Listing, "(3f6.2,2(f12.4,f9.3))",
          {d[0], d[1], d[2], Phase_Value(ph, 83 + 2 * a, n), Phase_Code(ph, 83 + 2 * a, n),
           Phase_Value(ph, 84 + 2 * a, n), Phase_Code(ph, 84 + 2 * a, n)});
    }
  }
  Write_Codewords(ph, n);
  // Size and strain have different limits on Str: with 1 the size model is still listed but the
  // strain model is not, and with 0 both may be.
  if (pc.Str <= 1 && pc.Size_Model != 0) {
    Out(Listing, "(a,i2,a,/)", {" => The ", pc.Size_Model, "th model for size is used"});
    Write_Size_Model(pc.Size_Model);
    List_Size_Model(ph, n);
  }
  if (pc.Str == 0 && pc.Strain_Model != 0) {
    Out(Listing, "(a,i2,a,/)", {" => The ", pc.Strain_Model, "th model for strain is used"});
    Write_Strain_Model(pc.Strain_Model);
    if (pc.Strain_Model == 7) {
      const auto& x = pc.Strain_Axis;
      Out(Listing, "(a,3f8.4,/)", {" => Microstrain axis: ", x[0], x[1], x[2]});
    }
  }
}

// The shift part is written in every call, because its values and codes depend on the pattern. The
// cell and the local frames belong to the phase alone, so they are left to the call with
// first_pass set.
void List_Shifts_And_Cell(int32_t ph, int32_t n, bool first_pass) {
  const Phase_Control& pc = Phase(ph);
  if (pc.ModS != 0) {
    Out(Listing, "(/,a,i2,a,/)", {" => The ", pc.ModS, "th model for hkl-dependent Shift is used"});
    // Models 1 and -1 share one explanation, which gives both the cosine and the sine form; the
    // numbered line above still shows the true sign.
    Write_Shift_Model(pc.ModS == -1 ? 1 : pc.ModS);
  }
  const auto v = [&](int32_t k) -> records::Item { return Phase_Value(ph, k, n); };
  const auto c = [&](int32_t k) -> records::Item { return Phase_Code(ph, k, n); };
  Out(Listing, "(/,a,3f10.5)", {" => Shift parameters: ", v(Ph_Shift1), v(Ph_Shift2), v(Ph_Shift3)});
  Out(Listing, "(a,3f10.5,/)", {"              Codes : ", c(Ph_Shift1), c(Ph_Shift2), c(Ph_Shift3)});
  if (std::abs(pc.ModS) == 1) {
    const auto& x = pc.Shift_Axis;
    Out(Listing, "(a,3f8.4,/)", {" => Shift-cos(1) or Shift-sin(-1) axis: ", x[0], x[1], x[2]});
  }
  // The magnitude of a negative model is the number of conditions. Model -3 lists conditions 1 to
  // 3, with their values and codes in slots 64 to 66.
  if (pc.ModS <= -2) {
    Line(Listing, " => Shift conditions and shift parameters");
    // A reference to the counter of this phase, kept in the microstructure state. It is reset
    // before counting because this function runs again for other patterns, and the counts would
    // otherwise add up.
    int32_t& general = microstructure::N_General_Shift_Conditions[static_cast<std::size_t>(ph - 1)];
    general = 0;
    for (int32_t j = 1; j <= -pc.ModS && j <= Max_Shift_Conditions; ++j) {
      const auto& r = pc.Shift_Conditions[static_cast<std::size_t>(j - 1)];
      Out(Listing, "(3x,5(i3,a),a,f12.5,a,f10.3)",
          {r[0], "H + ", r[1], "K + ", r[2], "L = ", r[3], "n +/- ", r[4], " ; ",
           "   Shift-param:", Phase_Value(ph, 63 + j, n), "  Code: ", Phase_Code(ph, 63 + j, n)});
      // A condition whose H, K and L factors are all zero does not select on the indices; these
      // are the ones counted as general.
      if (r[0] == 0 && r[1] == 0 && r[2] == 0) ++general;
    }
  }
  Out(Listing, "(/,a,a)",
      {" => Cell constraints according to Laue symmetry: ", vdl::Padded(pc.Spg.Laue_Class, 5)});
  if (!first_pass) return;
  vdl::cell::Write_Crystal_Cell(pc.Cell, Listing);
  Build_Local_Frames(ph);
}

// Works out the rotation of each atom whose form-factor model needs a local frame, stores it in
// the object that Spc points to and lists it. Atoms with the same Spc share one object, so the
// matrix left there is that of the last of them.
void Build_Local_Frames(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t first = First_Atom(ph);
  for (int32_t i = 0; i < pc.Nat; ++i) {
    const Atom_Params& atom = Atom(first + i);
    // Spc counts from 1. The range is tested before the object is fetched, so an atom with 0 or a
    // number past the end of the list is passed over without a message.
    if (!Local_Frame_Model(atom) || atom.Spc < 1 || atom.Spc > static_cast<int32_t>(Ff_Objects.size()))
      continue;
    Ff_Object& f = Ff_Objects[static_cast<std::size_t>(atom.Spc - 1)];
    // The frame is defined either by a text naming atoms or by an axis and an angle. The first way
    // gets the number of atoms before this phase as an offset, for example 10 when its first atom
    // is number 11.
    if (f.Local_Frame_By_Atoms)
      Rotation_From_Atoms(f.Local_Frame_Text, ph, first - 1, f.Local_Frame_Matrix);
    else
      f.Local_Frame_Matrix = vdl::cell::Get_Rotation_Axis(f.Local_Frame_Axis, -f.Local_Frame_Angle, &pc.Cell);
    Out(Listing, "(/,4a)",
        {" => Rotation matrix to local cartesian axis for atom: ", vdl::Padded(atom.Atom_Label, 6), "  ",
         vdl::Padded(atom.Atom_Type, 4)});
    const Mat3R& m = f.Local_Frame_Matrix;
    // Column by column, as the matrix is stored.
    Out(Listing, "(3(3f12.4,/))",
        {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]});
  }
}

namespace {

// Decides which vectors are in use before listing them, as the note on each line depends on it.
// The loops stop at the capped count n, which keeps them inside the arrays.
void List_Propagation_Vectors(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t n = std::min(pc.Nvk, Max_Kvectors);
  auto& equiv = Kvec_Equiv_Minus[static_cast<std::size_t>(ph - 1)];
  const std::string lattice = Lattice_Letter_Of(pc);
  for (int32_t k = 0; k < n; ++k) {
    // This array has no index for the phase, unlike the equivalence table, so each call overwrites
    // its first n entries. They must be set to true here before the second half is checked.
    Kvec_Used[static_cast<std::size_t>(k)] = true;
    equiv[static_cast<std::size_t>(k)] =
        vdl::magnetic::Is_K_Equiv_Minus_K(pc.Prop_Vectors[static_cast<std::size_t>(k)], lattice) ? 1 : 0;
  }
  // With 'Y' the second half of the list holds the [-K] vectors. If such a vector is equivalent to
  // its own negative, it repeats its partner and is switched off. In a primitive lattice (0.5, 0,
  // 0) and (-0.5, 0, 0) differ by a whole lattice vector; with n = 2 the second is then marked as
  // not used.
  if (pc.Nvk_Sign == 'Y')
    for (int32_t k = n / 2; k < n; ++k)
      if (equiv[static_cast<std::size_t>(k)] == 1) Kvec_Used[static_cast<std::size_t>(k)] = false;
  if (pc.Nvk_Sign == 'Y') {
    Out(Listing, "(/,a,/)", {" => The list of [K] vectors has been augmented with [-K]"});
    Out(Listing, "(/,a,i3,a)",
        {" => Number of propagation vectors [K]+[-K] = ", pc.Nvk,
         " -> The effective number may be lower if some Ks are equivalent to -K"});
  } else {
    Out(Listing, "(/,a,i3)", {" => Number of propagation vectors [K] = ", pc.Nvk});
  }
  for (int32_t k = 1; k <= n; ++k) {
    const Vec3R& v = pc.Prop_Vectors[static_cast<std::size_t>(k - 1)];
    const Vec3R& c = pc.Prop_Vector_Codes[static_cast<std::size_t>(k - 1)];
    const char* note = Kvec_Used[static_cast<std::size_t>(k - 1)]
                           ? ""
                           : " -> Not used (eq. to a previous k-vector)";
    Out(Listing, "(a,i3,3f8.4,a)", {" => Vector [K]: ", k, v[0], v[1], v[2], note});
    Out(Listing, "(a,i3,3f8.2)", {"          Code: ", k, c[0], c[1], c[2]});
  }
}

// The operator of a constraint: its number in the cubic (codes up to 24)
// or hexagonal table, a negative code naming the operator times -1.
void Write_Operator(int32_t code, const Vec3R& t) {
  const int32_t a = std::abs(code);
  int32_t n = 0;
  std::string text;
  if (a >= 1 && a <= 24) {
    // The negated operators follow the 24 plain ones in the cubic table, so code 5 is entry 5 and
    // code -5 is entry 29.
    n = code >= 0 ? a : a + 24;
    text = vdl::symmetry::Rotation_Texts_Cubic[static_cast<std::size_t>(n - 1)];
  } else if (a > 24 && a <= 36) {
    // The hexagonal codes start after 24, and that table holds 12 plain operators before the
    // negated ones. Code 30 gives 30 - 24 = 6 and code -30 gives 30 - 12 = 18.
    n = code >= 0 ? a - 24 : a - 12;
    text = vdl::symmetry::Rotation_Texts_Hex[static_cast<std::size_t>(n - 1)];
  } else {
    n = code;  // no operator of that number: listed without a rotation
  }
  Out(Listing, "(a,i2,a,a14,a,3f8.4,a)", {"     (", n, ") ", text, " + {", t[0], t[1], t[2], "}"});
}

// Puts the same title on the listing and on the summary, so that the constraint lines that follow
// have a heading in both.
void Constraint_Header(const char* what, int32_t ph) {
  Out(Listing, "(/,a,i3,/)", {what, ph});
  Out(Summary, "(a,i3)", {what, ph});
}

void List_Distance_Constraints(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  Constraint_Header(" => Constraints on distances for phase", ph);
  for (const Dist_Restraint& r : pc.Dist_Restraints) {
    // One sentence serves both outputs. On the listing the operator of the second atom comes right
    // after it; the summary gets the sentence alone, which is why a closing line there points to
    // the output file.
    const auto line = [&](int unit) {
      Out(unit, "(5a,f9.5,a,f9.5)",
          {"    Distance between ", vdl::Used(r.At1), " and ", vdl::Used(r.At2), " is ", r.Dist,
           " with standard error: ", r.Sigma});
    };
    line(Listing);
    Out(Listing, "(a,/,a)",
        {" -> The following operation will be applied to the second atom:",
         "    ITnum  Rotation part       Associated Translation"});
    Write_Operator(r.ITnum, r.T);
    line(Summary);
  }
  Line(Summary, "    (See output file *.OUT for symmetry details)");
}

// Follows the pattern of the distance constraints, but with three atoms and two operators. The
// first atom is taken as given, so only the second and the third have an operator.
void List_Angle_Constraints(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  Constraint_Header(" => Constraints on angles for phase", ph);
  for (const Ang_Restraint& r : pc.Ang_Restraints) {
    const auto line = [&](int unit) {
      Out(unit, "(7a,f9.5,a,f9.5)",
          {"    Angle between atoms ", vdl::Used(r.At[0]), ", ", vdl::Used(r.At[1]), " and ",
           vdl::Used(r.At[2]), " is ", r.Angle, " with standard error: ", r.Sigma});
    };
    line(Listing);
    Out(Listing, "(a,/,a)",
        {" -> The following operation will be applied to the second and third atoms:",
         "    ITnum  Rotation part       Associated Translation"});
    // Entry 0 belongs to the second atom and entry 1 to the third, in the order announced by the
    // line above.
    Write_Operator(r.ITnum[0], r.T[0]);
    Write_Operator(r.ITnum[1], r.T[1]);
    line(Summary);
  }
  Line(Summary, "    (See output file *.OUT for symmetry details)");
}

// A moment concerns a single atom, so there is no operator to list and no closing line that points
// to symmetry details.
void List_Moment_Constraints(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  Constraint_Header(" => Constraints on magnetic moments for phase", ph);
  for (const Mom_Restraint& r : pc.Mom_Restraints)
    Out78("(3a,f8.3,a,f8.5,/)",
          {"    Moment of ", vdl::Used(r.At), " is ", r.Moment, " with standard error: ", r.Sigma});
}

}  // namespace

// Each count only decides whether its block appears; zero leaves out the heading as well. The
// constraint blocks then run over the stored restraints themselves, not up to the count, so the
// two have to agree for a heading to be followed by its lines.
void List_Phase_Geometry(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  if (pc.Nvk != 0) List_Propagation_Vectors(ph);
  if (pc.Dis != 0) List_Distance_Constraints(ph);
  if (pc.Ang != 0) List_Angle_Constraints(ph);
  if (pc.Mom != 0) List_Moment_Constraints(ph);
}

}  // namespace qd::setup
