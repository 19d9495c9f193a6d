// The initial-parameter listings of the phases that are not plain nuclear
// structures: the headers and atoms of magnetic phases, the atoms of joint
// nuclear and magnetic phases, of modulated phases and of rigid-body phases
// (whose angles are turned into the radians of the state), each atom with
// its site multiplicity and chemical occupancy.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Prints the starting atom parameters of four kinds of phase and fills the site tables on the way.
// Each listing function walks the Nat atoms of phase p from First_Atom(p) and calls Site_Of, which
// stores the multiplicity and chemical occupancy as well as returning the number to print, so
// leaving out a listing also leaves those entries unset. Parameter numbers in the listings are
// one-based, and Slots shifts them to the zero-based arrays. The rigid-body listing also changes
// its input: it prints the angles as given and then converts them in place.
constexpr double Deg_To_Rad = 3.14159265358979323846 / 180.0;

// The product is formed in double and rounded to float once; 180 gives 3.1415927. A value passed
// through twice is scaled twice.
float To_Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * Deg_To_Rad); }

// The site multiplicity and the chemical occupancy of atom a of phase p.
int32_t Site_Of(int32_t p, int32_t a) {
  const Atom_Params& atom = Atom(a);
  const auto& v = atom.Value;
  const vdl::symmetry::Space_Group group = Site_Group(p);
  const int32_t m = vdl::symmetry::Get_Site_Multiplicity({v[0], v[1], v[2]}, group);
  const int32_t general = group.General_Multiplicity;
  Site_Mult[static_cast<std::size_t>(a - 1)] = m;
  // The general multiplicity over the site's own undoes the reduction for a special position: with
  // general 8, m 4 and a stored occupancy of 0.5 the result is 0.5 * 8 / 4 = 1.0. A multiplicity
  // of zero or less gives 0 instead of a division by zero.
  Occ_Site[static_cast<std::size_t>(a - 1)] = m > 0
                                                  ? v[4] * static_cast<float>(general) / static_cast<float>(m)
                                                  : 0.0f;
  return m;
}

// Writes the label and then count values starting at the one-based parameter first, so first 13
// with count 6 reads x[12] to x[17]. The index is not checked, so the caller must keep first +
// count - 1 within Atom_Slots.
void Slots(const char* format, const char* label, const std::array<float, Atom_Slots>& x, int32_t first,
           int32_t count) {
  std::vector<records::Item> items{label};
  for (int32_t k = first; k < first + count; ++k) items.emplace_back(x[static_cast<std::size_t>(k - 1)]);
  (void)records::Write_Formatted(Listing, format, items);
}

}  // namespace

// At most two leading non-digits are skipped, then the whole run of digits is read: "Fe1" and
// "C01" give true, "C12" gives false, and "ABC1" gives false because its third character is no
// digit.
bool detail::Label_Index_Is_One(std::string_view label) {
  const std::string l(vdl::Used(label));
  std::size_t i = 0;
  while (i < l.size() && i < 2 && !std::isdigit(static_cast<unsigned char>(l[i]))) ++i;
  std::size_t j = i;
  while (j < l.size() && std::isdigit(static_cast<unsigned char>(l[j]))) ++j;
  // The test j > i keeps std::stoi from throwing on a label without digits there, and the cut to
  // nine digits keeps the number within the range of int.
  return j > i && std::stoi(l.substr(i, std::min<std::size_t>(j - i, 9))) == 1;
}

// Returns false, with nothing written, for a phase of none of these magnetic kinds. The special
// cases (Hel of 2, Isy of -2) stand before the general case of the same Jbt, which would otherwise
// take them. The second heading line follows the order in which List_Magnetic_Atoms prints
// parameters 9 to 15, with 12 last, so the two must change together.
bool Write_Magnetic_Header(int32_t p) {
  const Phase_Control& ph = Phase(p);
  const char* head = " => Initial parameters ==>";
  const char *first = nullptr, *second = nullptr;
  // The user-supplied model is accepted with either sign of Jbt, while the kinds below must match
  // with their sign.
  if (std::abs(ph.Jbt) == Abs_Jbt_User_Magnetic) {
    first =
        " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ";
    second = "                            THETA       PHI       P11       P13       P14       P15       P12";
  } else if (ph.Jbt == Jbt_Magnetic_Spherical && ph.Hel == 2) {
    first =
        " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi";
    second =
        "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase";
  } else if (ph.Jbt == Jbt_Magnetic_Spherical) {
    first =
        " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr";
    second =
        "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase";
  } else if (ph.Jbt == Jbt_Magnetic && ph.Isy == -2) {
    head = " => Initial parameters (Ci-> Coefficients of basis vectors) ==>";
    first =
        " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ";
    second = "                              C4        C5        C6        C7        C8       C9     MagPhase";
  } else if (ph.Jbt == Jbt_Magnetic) {
    first =
        " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr";
    second =
        "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase";
  } else {
    return false;
  }
  Out(Listing, "(/,a,/,a,/,a)", {head, first, second});
  return true;
}

void List_Joint_Atoms(int32_t p) {
  const Phase_Control& ph = Phase(p);
  Out(Listing, "(/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult"});
  const int32_t first = First_Atom(p);
  for (int32_t a = first; a < first + ph.Nat; ++a) {
    const Atom_Params& atom = Atom(a);
    const int32_t m = Site_Of(p, a);
    if (Pcr.JSY == 1) Write_Site_Symmetry(a, ph.Spg, Sym_Unit);
    const auto& v = atom.Value;
    Out(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)",
        {vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4), atom.Mag, atom.Vek, v[0], v[1],
         v[2], v[3], v[4], atom.N_t, atom.Spc, m});
    Slots("(17x,a,5f10.2)", "Codes: ", atom.Code, 1, 5);
    // N_t picks the extra lines: 1 magnetic, 2 betas, 3 both of these, 4 form factor, 5 betas and
    // form factor. Other values leave the atom with its position and codes alone.
    const int32_t icod = atom.N_t;
    if (icod == 1 || icod == 3) {
      Slots("(16x,a,7f10.5)", "Mag Par ", v, 6, 7);
      Slots("(17x,a,7f10.2)", "Codes: ", atom.Code, 6, 7);
    }
    if (icod == 2 || icod == 3 || icod == 5) {
      Slots("(17x,a,6f10.5)", "Betas: ", v, 13, 6);
      Slots("(17x,a,6f10.2)", "Codes: ", atom.Code, 13, 6);
    }
    if (icod == 4 || icod == 5) {
      // Form-factor parameters come in sets of seven from parameter 19: a "MULT" atom prints five
      // sets, 19 to 53, and other types two, 19 to 32.
      const int32_t pairs = vdl::Padded(atom.Atom_Type, 4) == "MULT" ? 5 : 2;
      for (int32_t k = 0; k < pairs; ++k) {
        Slots("(17x,a,7f10.5)", "Formf: ", v, 19 + 7 * k, 7);
        Slots("(17x,a,7f10.5)", "Codes: ", atom.Code, 19 + 7 * k, 7);
      }
      List_Form_Factor_Model(a);
    }
  }
}

void List_Magnetic_Atoms(int32_t p) {
  const Phase_Control& ph = Phase(p);
  // The second line of an atom: the parameters 9 to 15 in the order of the
  // header (the magnetic phase or P12 last).
  const std::string label = std::abs(ph.Jbt) == Abs_Jbt_User_Magnetic ? "P9-15->" : std::string(7, ' ');
  const int32_t first = First_Atom(p);
  for (int32_t a = first; a < first + ph.Nat; ++a) {
    const Atom_Params& atom = Atom(a);
    const int32_t m = Site_Of(p, a);
    if (Pcr.JSY == 1) Write_Site_Symmetry(a, ph.Spg, Sym_Unit);
    const auto& v = atom.Value;
    std::vector<records::Item> items{vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4),
                                     atom.Mag, atom.Vek};
    for (std::size_t k = 0; k < 8; ++k) items.emplace_back(v[k]);
    items.emplace_back(m);
    (void)records::Write_Formatted(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", items);
    Slots("(17x,a,8f10.2)", "Codes: ", atom.Code, 1, 8);
    // The same loop body prints the values and then their codes; comparing the pointer with the
    // address of Value chooses the label and the number of decimals.
    for (const auto* x : {&atom.Value, &atom.Code}) {
      std::vector<records::Item> line{x == &atom.Value ? label : std::string("Codes: ")};
      // Parameter 12 is taken out of sequence to stand under the last heading column.
      for (int32_t k : {9, 10, 11, 13, 14, 15, 12}) line.emplace_back((*x)[static_cast<std::size_t>(k - 1)]);
      (void)records::Write_Formatted(Listing, x == &atom.Value ? "(17x,a,7f10.5)" : "(17x,a,7f10.2)", line);
    }
  }
}

void List_Modulated_Atoms(int32_t p) {
  const Phase_Control& ph = Phase(p);
  Out(Listing, "(/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult "});
  const int32_t first = First_Atom(p);
  for (int32_t a = first; a < first + ph.Nat; ++a) {
    const Atom_Params& atom = Atom(a);
    const int32_t m = Site_Of(p, a);
    const auto& v = atom.Value;
    // The clamp keeps the wave loop inside Dep, and a negative Nki gives no waves. The atom line
    // still prints Nki as stored.
    const int32_t waves = std::clamp(atom.Nki, 0, static_cast<int32_t>(atom.Dep.size()));
    Out(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)",
        {vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4), atom.Mag, atom.Vek, v[0], v[1],
         v[2], v[3], v[4], atom.N_t, atom.Nki, m});
    Slots("(17x,a,5f10.2)", "Codes: ", atom.Code, 1, 5);
    // N_t is read differently here than for joint phases: 4 is the form factor, 2 the betas, and
    // other non-zero values the magnetic parameters, so one atom gets at most one of these blocks.
    if (atom.N_t == 4) {
      Slots("(17x,a,7f10.5)", "Formf: ", v, 19, 7);
      Slots("(17x,a,7f10.5)", "Codes: ", atom.Code, 19, 7);
    } else if (atom.N_t == 2) {
      Slots("(17x,a,6f10.5)", "Betas: ", v, 13, 6);
      Slots("(17x,a,6f10.2)", "Codes: ", atom.Code, 13, 6);
    } else if (atom.N_t != 0) {
      Slots("(16x,a,7f10.5)", "Mag Par ", v, 6, 7);
      Slots("(17x,a,7f10.2)", "Codes: ", atom.Code, 6, 7);
    }
    // Wave k holds the parameters 12 + 7k to 18 + 7k and its two integers.
    for (int32_t k = 1; k <= waves; ++k) {
      std::vector<records::Item> items{"depla: "};
      // Wave 1 takes parameters 19 to 25 and wave 2 takes 26 to 32; wave 1 thus shares its range
      // with the form-factor line above.
      for (int32_t s = 12 + 7 * k; s <= 18 + 7 * k; ++s)
        items.emplace_back(v[static_cast<std::size_t>(s - 1)]);
      items.emplace_back(atom.Dep[static_cast<std::size_t>(k - 1)]);
      items.emplace_back(atom.Dvek[static_cast<std::size_t>(k - 1)]);
      (void)records::Write_Formatted(Listing, "(17x,a,7f10.5,2i4)", items);
      Slots("(17x,a,7f10.2)", "Codes: ", atom.Code, 12 + 7 * k, 7);
    }
  }
}

void List_Rigid_Body_Atoms(int32_t p) {
  const Phase_Control& ph = Phase(p);
  Out(Listing, "(/,a,/,/,a,/,a,/,a,/,a,/,/,a,/,a,/)",
      {" => Initial parameters ==>",
       " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
       "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
       "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
       "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
       " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
       "                               P9       P10       P11       P12       P13       P14       P15       P16"});
  const int32_t first = First_Atom(p);
  for (int32_t a = first; a < first + ph.Nat; ++a) {
    // The reference is not const because the angles are overwritten after printing. Nothing here
    // records that an atom has been converted, so a second call on the same values would convert
    // them again.
    Atom_Params& atom = Atom(a);
    const int32_t m = Site_Of(p, a);
    auto& v = atom.Value;
    // A non-zero P6 marks the atom as part of a rigid group; P7, P8, P10, P11, P15 and P16 are
    // then printed with three decimals.
    const bool grouped = v[5] != 0.0f;
    std::vector<records::Item> items{vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4)};
    for (std::size_t k = 0; k < 8; ++k) items.emplace_back(v[k]);
    items.emplace_back(atom.Spc);
    items.emplace_back(m);
    (void)records::Write_Formatted(
        Listing, grouped ? "(1x,a,1x,a,12x,6f10.5,2f10.3,2i5)" : "(1x,a,1x,a,12x,8f10.5,2i5)", items);
    Slots("(17x,a,8f10.2)", "Codes: ", atom.Code, 1, 8);
    Slots(grouped ? "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)" : "(17x,a,8f10.5)", " P9--> ", v, 9, 8);
    // Seven codes stand under eight values, since P16 is printed without one.
    Slots("(17x,a,7f10.2)", "Codes: ", atom.Code, 9, 7);
    // Angles given in degrees (DEG > 0) are kept in radians; the control-file
    // writer turns them back.
    if (atom.Vek <= 0) continue;
    // The group angles P7, P8 and P15 are converted only on the atom whose label index is 1.
    if (Label_Index_Is_One(atom.Atom_Label))
      for (std::size_t k : {6u, 7u, 14u}) v[k] = To_Radians(v[k]);
    // P10 and P11 are both angles for Mag 0 and 3, as in the theta and phi columns of the heading.
    // For Mag 2 only P10 is one, as in rho, phi, zeta, and P11 stays a length.
    if (atom.Mag == 0 || atom.Mag == 3) {
      v[9] = To_Radians(v[9]);
      v[10] = To_Radians(v[10]);
    } else if (atom.Mag == 2) {
      v[9] = To_Radians(v[9]);
    }
    // The annealing limits must be in the same unit as the angles they bound. The first atom to
    // get here converts every matching entry of the list, not just its own.
    if (Pcr.ICRYG != 3 || !Arr.VL_Ch.Allocated()) continue;
    for (int32_t k = 1; k <= Pcr.NRELL; ++k) {
      const int32_t n = Arr.ILI(k);
      // VL_Ch(k) marks an entry already converted, so later atoms do not scale it again; parameter
      // numbers outside 1 to MaxPARAM are passed over.
      if (n < 1 || n > Dim.MaxPARAM || Arr.VL_Ch(k)) continue;
      const std::string name = vdl::Padded(Arr.NAMPAR(n), 20);
      // The first comparison starts at the second character, so names that differ only in the
      // first letter before "hRGB" all match.
      if (name.compare(1, 4, "hRGB") != 0 && name.compare(0, 5, "PhiIn") != 0) continue;
      Arr.VL_Ch(k) = true;
      Arr.VLIM1(n) = To_Radians(Arr.VLIM1(n));
      // Limits are indexed by the parameter number n, but the step and the flag by the list
      // position k.
      Arr.VLIM2(n) = To_Radians(Arr.VLIM2(n));
      Arr.DVX(k) = To_Radians(Arr.DVX(k));
      Out(Listing, "(15x,a)", {"WARNING! (Angular parameters changed internally to radians: "});
      Out(Listing, "(15x,a,3f10.4)",
          {"Limits and step for Simulated Annealing: " + std::string(vdl::Used(name)), Arr.VLIM1(n),
           Arr.VLIM2(n), Arr.DVX(k)});
    }
  }
}

}  // namespace qd::setup
