// The content of a crystal phase: how its occupations were given, the mass
// of the cell content with the phase's ATZ, the chemical content, the
// normalised site occupations and the density.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/phase_symmetry/site_constraints.hpp"
#include "qd/profile_data/helpers.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace qd::setup {

using namespace detail;

namespace {

float Site_Distance(const Atom_Params& a, const Atom_Params& b) {
  return std::abs(a.Value[0] - b.Value[0]) + std::abs(a.Value[1] - b.Value[1]) +
         std::abs(a.Value[2] - b.Value[2]);
}

// The two-character element of an atom for its mass.
std::string Element_Of(const Atom_Params& atom) {
  std::string text = atom.N_t == 1   ? vdl::Padded(atom.Atom_Type, 3).substr(1, 2)
                     : atom.N_t == 4 ? vdl::Padded(atom.Atom_Label, 2).substr(0, 2)
                                     : vdl::Padded(atom.Atom_Type, 2).substr(0, 2);
  text = vdl::Padded(vdl::strings::Upper_Copy(text), 2);
  if (text[1] < 'A' || text[1] > 'Z') text[1] = ' ';
  return text;
}

// The groups of the phases given by their operators, each built once for
// its list of operators, centre and lattice: the outputs ask for it per atom.
struct Generated_Group {
  std::vector<std::string> given;
  bool centre = false;
  std::string lattice;
  vdl::symmetry::Space_Group group;
};
std::vector<Generated_Group> Generated_Groups;

// The operators of g and their products with the inversion at the origin.
vdl::symmetry::Space_Group With_Centre(vdl::symmetry::Space_Group g) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)),
                                              g.Operators.size());
  g.Operators.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    vdl::symmetry::Sym_Op op;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) op.Rotation[i][j] = -g.Operators[k].Rotation[i][j];
      const float t = -g.Operators[k].Translation[i];
      op.Translation[i] = t - std::floor(t);
    }
    g.Operators.push_back(op);
  }
  g.General_Multiplicity = static_cast<int32_t>(2 * n);
  g.Centrosymmetry_Code = 2;
  return g;
}

}  // namespace

vdl::symmetry::Space_Group Site_Group(int32_t p) {
  const Phase_Control& ph = Phase(p);
  const vdl::symmetry::Space_Group& g = ph.Spg;
  if (ph.Shubnikov_Phase) {
    // The operators of a magnetic group come with its centring and
    // anti-centring translations: a site repeats by all of them, not only
    // by the whole cell.
    vdl::symmetry::Space_Group m = g;
    m.Lattice_Letter = "Z";
    return m;
  }
  if (!ph.Ops_Fixed) return g;
  const bool centre = ph.Cen == 2 && g.Centrosymmetry_Code == 1;
  const std::string lattice = vdl::symmetry::Symbol_Lattice_Letter(ph.Spg_Symbol);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)),
                                              g.Operator_Texts.size());
  const std::vector<std::string> given(g.Operator_Texts.begin(),
                                       g.Operator_Texts.begin() + static_cast<std::ptrdiff_t>(n));
  for (const Generated_Group& b : Generated_Groups)
    if (b.given == given && b.centre == centre && b.lattice == lattice) return b.group;
  Generated_Group b{given, centre, lattice, {}};
  // Operators that generate no group with them keep the list as given,
  // with the centre.
  if (!vdl::symmetry::Generate_Group(given, centre, lattice, b.group)) b.group = centre ? With_Centre(g) : g;
  Generated_Groups.push_back(b);
  return b.group;
}

void Calc_Phase_ATZ(int32_t p, float& cell_mass, float& atz, bool listing) {
  const Phase_Control& ph = Phase(p);
  cell_mass = 0.0f;
  atz = 0.0f;
  if (ph.Nat < 1) return;
  const int32_t f0 = First_Atom(p) - 1;
  const Atom_Params& first = Atom(f0 + 1);
  float o = first.Value[4];
  if (ph.Nat > 1 && Site_Distance(first, Atom(f0 + 2)) < 0.001f) o += Atom(f0 + 2).Value[4];
  const vdl::symmetry::Space_Group group = Site_Group(p);
  const float general = static_cast<float>(group.General_Multiplicity);
  const int32_t m1 = vdl::symmetry::Get_Site_Multiplicity({first.Value[0], first.Value[1], first.Value[2]},
                                                          group);
  const float f = m1 > 0 ? o * general / static_cast<float>(m1) : 0.0f;
  Occ_Factor[static_cast<std::size_t>(p - 1)] = f;
  // The first site is the reference of every occupancy: without it there
  // is no content to weigh.
  if (f == 0.0f)
    console::Print_Message_Con(" => Phase " + std::to_string(p) +
                               ": the first atom has no occupation, the cell content and ATZ are zero");
  float s = 0.0f;
  for (int32_t j = 1; j <= ph.Nat; ++j) {
    const int32_t a = f0 + j;
    const Atom_Params& atom = Atom(a);
    const int32_t m = vdl::symmetry::Get_Site_Multiplicity({atom.Value[0], atom.Value[1], atom.Value[2]},
                                                           group);
    Site_Mult[static_cast<std::size_t>(a - 1)] = m;
    // A factor or a multiplicity of zero leaves the atom without occupancy.
    const float occ = (m > 0 && f != 0.0f) ? atom.Value[4] / (static_cast<float>(m) / general) / f : 0.0f;
    Site_Occ[static_cast<std::size_t>(a - 1)] = occ;
    const std::string element = Element_Of(atom);
    const float g = atom.N_t == 4 && !vdl::Same_Text(atom.Atom_Type, "MULT") ? atom.Value[19] : 1.0f;
    float mass = 0.0f;
    vdl::scattering_tables::Get_Atomic_Mass(element, mass);
    const float w = g * mass;
    s += static_cast<float>(m) * occ * w;
    if (listing)
      Out(Listing, "(5a,f10.4)",
          {"      -> Atom: ", vdl::Padded(atom.Atom_Type, 4), ",  Chemical element: ", element,
           "  Atomic Mass: ", w});
  }
  cell_mass = s;
  atz = f * f * s;
}

void List_Phase_Content(int32_t p) {
  Phase_Control& ph = Phase(p);
  if (std::abs(ph.Jbt) == Abs_Jbt_Rigid_Body && ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    // A rigid group's origin along the stacking axis is given in angstroms
    // (the control file is written back in them).
    const auto m = static_cast<std::size_t>(ph.Layer_Axis);
    const float length = ph.Cell.Cell_Lengths[m - 1];
    const int32_t first = First_Atom(p);
    for (int32_t a = first; a < first + ph.Nat && length != 0.0f; ++a)
      if (Label_Index_Is_One(Atom(a).Atom_Label)) Atom(a).Value[10 + m] /= length;
  }
  if (ph.Jbt != Jbt_Crystal) return;
  if (std::abs(ph.Jdi) == 2) List_Multiple_Cell_Matrix(p);
  const int32_t f0 = First_Atom(p) - 1;
  const auto occ_site = [&](int32_t j) { return Occ_Site[static_cast<std::size_t>(f0 + j - 1)]; };
  float factor = ph.Nat >= 1 ? occ_site(1) : 0.0f;
  if (ph.Nat >= 2 && Site_Distance(Atom(f0 + 1), Atom(f0 + 2)) < 0.001f) factor = occ_site(1) + occ_site(2);
  Out(Listing, "(/,a,/,a,/,a)",
      {" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
       "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
       "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)"});
  float mean = 0.0f;
  for (int32_t j = 1; j <= ph.Nat; ++j) mean += occ_site(j);
  if (ph.Nat > 0) mean /= static_cast<float>(ph.Nat);
  if (mean < 0.9999999f)
    Line(Listing, "    The phase contains sites partially occupied");
  else if (mean >= 1.0f)
    Out(Listing, "(a,f8.4)",
        {"    The given occupation factors have been obtained mutiplying m/M by ", factor});
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    // The coordinate along the stacking axis is given in angstroms.
    const auto m = static_cast<std::size_t>(ph.Layer_Axis);
    const float length = ph.Cell.Cell_Lengths[m - 1];
    const int32_t first = First_Atom(p);
    for (int32_t a = first; a < first + ph.Nat && length != 0.0f; ++a) Atom(a).Value[m - 1] /= length;
  }

  float mass = 0.0f, atz = 0.0f;
  Calc_Phase_ATZ(p, mass, atz, true);
  Occ_Factor[static_cast<std::size_t>(p - 1)] = factor;
  // Occupations past what the reals hold give no ATZ: said, never written
  // as no number (the calculation that takes them stops the run, naming
  // them).
  if (!std::isfinite(atz)) {
    Line(Listing, " => The value of ATZ cannot be calculated: the occupations make it pass the reals");
  } else if (ph.ATZ_Given) {
    Out(Listing, "(2(a,f14.2))",
        {" => The given value of ATZ is", ph.ATZ, " the program has calculated: ", atz});
    Line(Listing, "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    ph.ATZ = atz;
    Out(Listing, "(a,f10.2)", {" => The suggested value of ATZ is", ph.ATZ});
    Line(Listing, "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }

  Line(Listing, " => The chemical content of the unit cell is: ");
  std::vector<records::Item> content;
  std::vector<records::Item> occupations;
  for (int32_t j = 1; j <= ph.Nat; ++j) {
    const Atom_Params& atom = Atom(f0 + j);
    const char* sep = j < ph.Nat ? " + " : "   ";
    content.emplace_back(static_cast<float>(Site_Mult[static_cast<std::size_t>(f0 + j - 1)]) * occ_site(j));
    content.emplace_back(" ");
    content.emplace_back(vdl::Padded(atom.Atom_Type, 4));
    content.emplace_back(sep);
    occupations.emplace_back(100.0f * occ_site(j));
    occupations.emplace_back(" ");
    occupations.emplace_back(vdl::Padded(atom.Atom_Label, 6));
    occupations.emplace_back(j < ph.Nat ? " : " : "   ");
  }
  (void)records::Write_Formatted(Listing, "(20(5x,10(f8.4,a,a,a),/))", content);
  Line(Listing, " => The normalized site occupation numbers in % are: ");
  (void)records::Write_Formatted(Listing, "(20(10(5x,f8.4,a,a,a),/))", occupations);
  const float volume = ph.Cell.Direct_Volume;
  const float density = volume > 0.0f ? mass * 1.66058f / volume : 0.0f;
  Out(Listing, "(a,f8.3,a)", {" => The density (volumic mass) of the compound is: ", density, " g/cm3"});
  Out(Summary, "(a,i2,a,f8.3,a)", {" => The density (volumic mass) of phase", p, " is: ", density, " g/cm3"});
  vdl::numerics::Reset_Numerics_Tolerance();
}

}  // namespace qd::setup

namespace qd::setup {

namespace {

// The shape lines that follow the profile parameters, and the check of the
// Lorentzian terms of profile 7.
void Shape_Lines(int32_t p, int32_t n) {
  const int32_t npr = Phase_Pat(p, n).Npr;
  const auto v = [&](int32_t k) -> records::Item { return Phase_Value(p, k, n); };
  if (Pcr_Pat(n).Lambda2_Widths == 1)
    Out(Listing, "(a,3f10.5)", {" => U2,V2,W2 for lambda(2) :", v(Ph_U2), v(Ph_V2), v(Ph_W2)});
  if (npr == 11) {
    Out(Listing, "(a,3f10.5)",
        {" => Split pV right halfwidth parameters Ur,Vr,Wr: ", v(Ph_Ur), v(Ph_Vr), v(Ph_Wr)});
    Out(Listing, "(a,2f10.5)", {" => Split pV right EtaR0 and Xr parameters: ", v(Ph_Etar0), v(Ph_Xr)});
    Out(Listing, "(a,2f10.5)", {" => Left and right Par (FWHM ~ Par/tanT):", v(Ph_Shp1), v(Ph_Shp2)});
  }
  if (npr == 4) Out(Listing, "(a,2f10.5)", {" => Further shape parameters :", v(Ph_Shp1), v(Ph_Shp2)});
  if (npr == 12 || (npr == 7 && Pcr_Pat(n).IXUNIT == 0)) {
    Out(Listing, "(a,2f10.5)", {" => Further shape parameters (S_L and D_L):", v(Ph_S_L), v(Ph_D_L)});
    Out(Listing, "(a,/,a)",
        {"    S_L is source width/detector distance", "    D_L is detector width/detector distance"});
  }
  if (npr == 7 && (Phase_Value(p, Ph_X, n) < 0.0f || Phase_Value(p, Ph_Y, n) < 0.0f)) {
    console::Print_Message_Con(" Input X and/or Y parameters negative!");
    console::Print_Message_Con("                (value fixed at 0.001)");
    for (int32_t k : {15, 16})
      if (Phase_Value(p, k, n) < 0.0f) Phase_Value(p, k, n) = 0.001f;
  }
}

}  // namespace

void List_Profile_Parameters(int32_t p) {
  const Phase_Control& ph = Phase(p);
  bool first_pass = true;
  for (int32_t n = 1; n <= Dim.NPATT; ++n) {
    const Phase_Pattern& pp = Phase_Pat(p, n);
    if (pp.Contrib == 0) continue;
    // The analytical absorption of a time-of-flight bank, at sin(theta) of the bank.
    if ((pp.Npr == 4 || pp.Npr > 7) && Pcr_Pat(n).IXUNIT == 1 &&
        (Pattern(n).Iabscor == 2 || Pattern(n).Iabscor == 4))
      profile_data::Set_Absorption_Coeffs(0.5f * Pattern_Value(Pat_TwoThetaBank, n));
    if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale && std::abs(Phase_Code(p, Ph_Scale, n)) >= 1.0e-7f) {
      console::Print_Message_Number_Con(" Scale factor fixed for phase:", p, 0.0f, 1);
      Phase_Code(p, Ph_Scale, n) = 0.0f;
    }
    const bool single_crystal = Pcr.ICRYG == 4;
    if (single_crystal || std::abs(pp.Irf) == 4) {
      // Integrated intensities: scale, extinction and cell in place of the
      // profile; a single-crystal job lists nothing more.
      Out(Listing, "(/,a,i3)",
          {single_crystal || std::abs(pp.Irf) == 4
               ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
               : " =>-------> PROFILE PARAMETERS FOR PATTERN:",
           n});
      List_Scale_Extinction(p, n);
      Write_Codewords(p, n);
      if (single_crystal) {
        // The form-factor models of a simulation still need their frames.
        if (first_pass) Build_Local_Frames(p);
        first_pass = false;
        continue;
      }
    } else {
      // A March-Dollase ratio refined from exactly 1 starts just below it.
      if (Pcr_Pat(n).NORI == 1 && std::abs(Phase_Code(p, Ph_Pref1, n)) >= 0.2f &&
          std::abs(Phase_Value(p, Ph_Pref1, n) - 1.0f) < 1.0e-5f)
        Phase_Value(p, Ph_Pref1, n) = 0.999f;
      Out(Listing, "(/,a,i3)", {" =>-------> PROFILE PARAMETERS FOR PATTERN:", n});
      const auto v = [&](int32_t k) -> records::Item { return Phase_Value(p, k, n); };
      const auto& c = pp.Cell_Constants;
      if (Pcr_Pat(n).IXUNIT == 1) {
        Out(Listing,
            "(/,' => Overall scale factor: ',e14.6,/,' => T.O.F. Extinction parameter: ',f8.4,/,"
            "' => Overall temperature factor: ',f12.5,/,"
            "' => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3f12.5,/,"
            "' => T.O.F. <Unused> Xt,Yt parameters: ',2f12.4,/,"
            "' => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2f12.5,/,"
            "' => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3f12.5,/,"
            "' => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2f12.5,/,"
            "' => Direct cell parameters: ',6f9.4,/,' => Preferred orientation parameters: ',2f8.4,/,"
            "' => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4f12.5,/,"
            "' => Strain parameters s2,s1,s0: ',3f12.5,/)",
            {v(Ph_Scale), v(Ph_Extinc), v(Ph_Bov),   v(Ph_Sig2),  v(Ph_Sig1),  v(Ph_Sig0),
             v(Ph_Xt),    v(Ph_Yt),     v(Ph_Z1),    v(Ph_Z0),    v(Ph_Gam2),  v(Ph_Gam1),
             v(Ph_Gam0),  v(Ph_LStr),   v(Ph_LSiz),  c[0],        c[1],        c[2],
             c[3],        c[4],         c[5],        v(Ph_Pref1), v(Ph_Pref2), v(Ph_Alph0),
             v(Ph_Beta0), v(Ph_Alph1),  v(Ph_Beta1), v(Ph_Str1),  v(Ph_Str2),  v(Ph_Str3)});
        if (pp.Npr == 10)
          Out(Listing, "(a,4f10.4)",
              {" => Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over)", v(Ph_Alph0t),
               v(Ph_Beta0t), v(Ph_Alph1t), v(Ph_Beta1t)});
        Shape_Lines(p, n);
        List_Phase_Models(p, n);
        List_Shifts_And_Cell(p, n, first_pass);
        first_pass = false;
        continue;
      }
      Out(Listing,
          "(/,' => Overall scale factor: ',e14.6,/,' => ETA (p-Voigt) OR M (Pearson VII): ',f8.4,/,"
          "' => Overall temperature factor: ',f12.5,/,' => Halfwidth U,V,W: ',3f12.5,/,"
          "' => X and Y parameters: ',2f12.4,/,' => Direct cell parameters: ',6f9.4,/,"
          "' => Preferred orientation parameters: ',2f8.4,/,' => Asymmetry parameters     : ',4f12.5,/,"
          "' => Strain parameters        : ',3f12.5,/,' => Size   parameters        : ',2f12.5)",
          {v(Ph_Scale), v(Ph_Shape1), v(Ph_Bov),    v(Ph_U),     v(Ph_V),    v(Ph_W),    v(Ph_X),
           v(Ph_Y),     c[0],         c[1],         c[2],        c[3],       c[4],       c[5],
           v(Ph_Pref1), v(Ph_Pref2),  v(Ph_Asy1),   v(Ph_Asy2),  v(Ph_Asy3), v(Ph_Asy4), v(Ph_Str1),
           v(Ph_Str2),  v(Ph_Str3),   v(Ph_GauSiz), v(Ph_LorSiz)});
      Shape_Lines(p, n);
      List_Phase_Models(p, n);
    }
    List_Shifts_And_Cell(p, n, first_pass);
    first_pass = false;
  }
}

namespace {

// Images of an atom nearer than this are the site's own: an atom on its
// special position has its images at 0 but for the rounding of the
// coordinates written (five decimals put them 1e-4 A apart), and two atoms
// may share a site (a mixed occupation). Above it an image is another
// place the atom stands at too.
constexpr float Own_Site = 0.01f;  // angstrom
// Occupations as written agree within this part of their value (five
// decimals of a refined one, a third written 0.33333).
constexpr float Occupation_Agreement = 0.01f;
// Two atoms closer than this fraction of the sum of their covalent radii
// are no bond: the shortest bonds known (triple bonds, H-H) are above 0.75
// of that sum, so half of it leaves room for any sound structure and names
// an atom pushed off its special position or onto another.
constexpr float Crowded_Fraction = 0.5f;

// The coordinates of every atom and the cell of every phase at the end of
// the set-up: the model as the control file gives it, which the notes of a
// stop judge (the cycles before a divergence move the refined atoms
// anywhere; the value written wrong is the one they never shift).
std::vector<vdl::symmetry::Vec3R> Start_Sites;
std::vector<vdl::cell::Cell_Type> Start_Cells;

// Atom a where the judgement of its site takes it: as the set-up left it
// (start) or where it stands now.
vdl::symmetry::Vec3R Site_Of(int32_t a, bool start) {
  if (start) return Start_Sites[static_cast<std::size_t>(a - 1)];
  const Atom_Params& atom = Atom(a);
  return {atom.Value[0], atom.Value[1], atom.Value[2]};
}

bool Finite(const vdl::symmetry::Vec3R& x) {
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// The text of operator k of group as a line names it (empty: none).
std::string Operator_Text(const vdl::symmetry::Space_Group& group, std::size_t k) {
  return vdl::Trimmed(group.Operator_Texts.size() > k ? group.Operator_Texts[k] : std::string(),
                      vdl::Trim::Both);
}

struct Crowding {
  float distance = 0.0f;
  int32_t other = 0;  // the atom of the image, of the list
  std::size_t op = 0;
};

// The distance from x of the nearest lattice image of a point (image),
// among those farther than above. The nearest lattice image in fractions
// may be the second nearest in an oblique cell: the neighbouring cells are
// tried too.
float Nearest_Image(const vdl::symmetry::Vec3R& x, vdl::symmetry::Vec3R image,
                    const vdl::cell::Cell_Type& cell, float above) {
  for (int c = 0; c < 3; ++c) image[c] += std::round(x[c] - image[c]);
  float nearest = std::numeric_limits<float>::infinity();
  for (int t = 0; t < 27; ++t) {
    const vdl::symmetry::Vec3R at{image[0] + static_cast<float>(t % 3 - 1),
                                  image[1] + static_cast<float>(t / 3 % 3 - 1),
                                  image[2] + static_cast<float>(t / 9 - 1)};
    const float d = vdl::geometry::Calc_Distance(x, at, cell);
    if (d > above) nearest = std::min(nearest, d);
  }
  return nearest;
}

// The operators of group that give distinct images (the first the identity).
std::size_t Image_Operators(const vdl::symmetry::Space_Group& group) {
  return std::min(group.Operators.size(), static_cast<std::size_t>(std::max(group.General_Multiplicity, 0)));
}

// The nearest image of atom other (at y) by the operators of group, lattice
// translations added, that lies more than Own_Site and less than bound from
// the atom at x (of the same phase and cell).
std::optional<Crowding> Nearest_Crowding(const vdl::symmetry::Vec3R& x, const vdl::symmetry::Vec3R& y,
                                         int32_t other, const vdl::symmetry::Space_Group& group,
                                         const vdl::cell::Cell_Type& cell, float bound) {
  std::optional<Crowding> best;
  for (std::size_t k = 0; k < Image_Operators(group); ++k) {
    const float d = Nearest_Image(x, vdl::symmetry::Apply_Op(group.Operators[k], y), cell, Own_Site);
    if (d < bound && (!best || d < best->distance)) best = Crowding{d, other, k};
  }
  return best;
}

// "(pbso4.pcr line 51, fields 3-5)": where the reader placed the
// coordinates of the atom; empty when it placed none. An atom of a rigid
// group (of a rigid-body phase) is placed by its internal coordinates, the
// first one of a group by the group's origin.
std::string Coordinates_Read_At(const Atom_Params& atom, bool with_file, bool rigid = false) {
  std::size_t first = 0;
  std::string tag;
  int32_t number = 0;
  if (rigid && rigid_body::Parse_Group_Label(atom.Atom_Label, tag, number) && number > 0)
    first = number == 1 ? 11 : 8;
  const std::string at = Fields_Read_At(&atom.Value[first], &atom.Value[first + 2], with_file);
  return at.empty() ? at : "(" + at + ")";
}

// The first operator of group (the identity aside) that maps x within
// Own_Site of itself, lattice translations added.
std::optional<std::size_t> Own_Image(const vdl::symmetry::Vec3R& x, const vdl::symmetry::Space_Group& group,
                                     const vdl::cell::Cell_Type& cell) {
  for (std::size_t k = 1; k < Image_Operators(group); ++k)
    if (Nearest_Image(x, vdl::symmetry::Apply_Op(group.Operators[k], x), cell, -1.0f) <= Own_Site) return k;
  return std::nullopt;
}

// The occupation of a full site of the phase, in the units its atoms are
// given in: the value most of its atoms agree on (within a hundredth) of
// their occupation times the general multiplicity over their site's, the
// first atom's where none is shared more; 0 when no atom gives one.
template <class Site>
float Full_Occupation(int32_t f0, int32_t nat, const vdl::symmetry::Space_Group& group, const Site& site) {
  std::vector<float> full;
  for (int32_t j = 1; j <= nat; ++j) {
    const vdl::symmetry::Vec3R x = site(f0 + j);
    if (!Finite(x)) continue;
    const int32_t m = vdl::symmetry::Get_Site_Multiplicity(x, group);
    if (m > 0)
      full.push_back(Atom(f0 + j).Value[4] * static_cast<float>(group.General_Multiplicity) /
                     static_cast<float>(m));
  }
  float best = 0.0f;
  std::size_t most = 0;
  for (const float f : full) {
    const auto agree = static_cast<std::size_t>(std::count_if(full.begin(), full.end(), [f](float g) {
      return std::fabs(g - f) <= Occupation_Agreement * std::fabs(f);
    }));
    if (agree > most) best = f, most = agree;
  }
  return best;
}

}  // namespace

void Note_Start_Sites() {
  Start_Sites.clear();
  for (const Atom_Params& a : Atoms) Start_Sites.push_back({a.Value[0], a.Value[1], a.Value[2]});
  Start_Cells.clear();
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) Start_Cells.push_back(Phase(p).Cell);
}

std::vector<std::string> Crowded_Sites() {
  const bool noted = Start_Sites.size() == Atoms.size() &&
                     Start_Cells.size() == static_cast<std::size_t>(Pcr.NPHASE);
  // The atoms of a rigid-body phase stand where its groups last placed
  // them (the control file gives most of them no position).
  bool rigid = false;
  const auto site = [&](int32_t a) { return Site_Of(a, noted && !rigid); };
  std::vector<std::string> lines;
  for (int32_t p = 1; p <= Pcr.NPHASE && lines.size() < Most_Crowded_Lines; ++p) {
    const Phase_Control& ph = Phase(p);
    rigid = std::abs(ph.Jbt) == Abs_Jbt_Rigid_Body;
    if ((ph.Jbt != Jbt_Crystal && std::abs(ph.Jbt) != Abs_Jbt_Crystal_Magnetic && !rigid) || ph.Nat < 1)
      continue;
    const vdl::symmetry::Space_Group group = Site_Group(p);
    const int32_t f0 = First_Atom(p) - 1;
    std::vector<float> radius(static_cast<std::size_t>(ph.Nat));
    for (int32_t j = 1; j <= ph.Nat; ++j)
      vdl::scattering_tables::Get_Covalent_Radius(Element_Of(Atom(f0 + j)),
                                                  radius[static_cast<std::size_t>(j - 1)]);
    const vdl::cell::Cell_Type& cell = noted ? Start_Cells[static_cast<std::size_t>(p - 1)] : ph.Cell;
    const float full = Full_Occupation(f0, ph.Nat, group, site);
    // The atom each one was named with, so that a pair is named once.
    std::vector<int32_t> named(static_cast<std::size_t>(ph.Nat), 0);
    for (int32_t i = 1; i <= ph.Nat && lines.size() < Most_Crowded_Lines; ++i) {
      const Atom_Params& a = Atom(f0 + i);
      const vdl::symmetry::Vec3R x = site(f0 + i);
      if (!Finite(x)) continue;
      std::optional<Crowding> nearest;
      for (int32_t j = 1; j <= ph.Nat; ++j) {
        const vdl::symmetry::Vec3R y = site(f0 + j);
        if (!Finite(y)) continue;
        const float bound = Crowded_Fraction * (radius[static_cast<std::size_t>(i - 1)] +
                                                radius[static_cast<std::size_t>(j - 1)]);
        const std::optional<Crowding> c = Nearest_Crowding(x, y, j, group, cell, bound);
        if (c && (!nearest || c->distance < nearest->distance)) nearest = c;
      }
      if (!nearest) {
        // An atom on its own image whose occupation is that of a larger
        // site than its own, by the full site most atoms of the phase
        // agree on: a general atom put onto a special position.
        const std::optional<std::size_t> own = Own_Image(x, group, cell);
        const float general = static_cast<float>(group.General_Multiplicity);
        const int32_t m = vdl::symmetry::Get_Site_Multiplicity(x, group);
        const float points = full > 0.0f ? a.Value[4] * general / full : 0.0f;
        if (!own || m < 1 || !(points > (1.0f + Occupation_Agreement) * static_cast<float>(m))) continue;
        const std::string at = Coordinates_Read_At(a, true, rigid);
        lines.push_back(vdl::Trimmed(a.Atom_Label, vdl::Trim::Both) + (at.empty() ? "" : " " + at) +
                        " lies on its image by " + Operator_Text(group, *own) + " with the occupation " +
                        vdl::Trimmed(records::Formatted_Text("(f10.5)", {a.Value[4]}), vdl::Trim::Both) +
                        " of a site of " + std::to_string(static_cast<int32_t>(std::lround(points))) +
                        " points, where its own has " + std::to_string(m) + ": onto a special position?");
        continue;
      }
      if (named[static_cast<std::size_t>(nearest->other - 1)] == i) continue;
      named[static_cast<std::size_t>(i - 1)] = nearest->other;
      const Atom_Params& b = Atom(f0 + nearest->other);
      const std::string at = Coordinates_Read_At(a, true, rigid);
      std::string line =
          vdl::Trimmed(a.Atom_Label, vdl::Trim::Both) + (at.empty() ? "" : " " + at) + " lies " +
          vdl::Trimmed(records::Formatted_Text("(f8.2)", {nearest->distance}), vdl::Trim::Both) + " A from ";
      const std::string op = Operator_Text(group, nearest->op);
      if (nearest->other == i) {
        line += "its image by " + op + ": off its special position?";
      } else {
        const std::string there = Coordinates_Read_At(b, false, rigid);
        line += vdl::Trimmed(b.Atom_Label, vdl::Trim::Both) + (there.empty() ? "" : " " + there) +
                (op.empty() || nearest->op == 0 ? "" : " by " + op) + ": onto another atom?";
      }
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> Fixed_Refined_Sites() {
  const bool noted = Start_Sites.size() == Atoms.size();
  std::vector<std::string> lines;
  static constexpr std::array<const char*, 3> Axis{"x", "y", "z"};
  for (int32_t p = 1; p <= Pcr.NPHASE && lines.size() < Most_Crowded_Lines; ++p) {
    const Phase_Control& ph = Phase(p);
    if ((ph.Jbt != Jbt_Crystal && std::abs(ph.Jbt) != Abs_Jbt_Crystal_Magnetic) || ph.Nat < 1) continue;
    const vdl::symmetry::Space_Group group = Site_Group(p);
    const int32_t f0 = First_Atom(p) - 1;
    for (int32_t i = 1; i <= ph.Nat && lines.size() < Most_Crowded_Lines; ++i) {
      const int32_t a = f0 + i;
      const Atom_Params& atom = Atom(a);
      const vdl::symmetry::Vec3R x = Site_Of(a, noted);
      if (!Finite(x)) continue;
      // The codes as the control file packs them, 10 n + m with its sign.
      std::array<float, 3> given{}, kept{};
      for (std::size_t k = 0; k < 3; ++k) {
        const int32_t n = atom.Param_No[k];
        const float m = atom.Code[k];
        given[k] = n > 0 && m != 0.0f ? std::copysign(10.0f * static_cast<float>(n) + std::fabs(m), m) : 0.0f;
      }
      if (given == std::array<float, 3>{}) continue;
      // The constraints the automatic numbering puts on the site.
      vdl::numerics::Set_Numerics_Tolerance(0.001f);
      const phase_symmetry::Site_Stabilizer stabilizer = phase_symmetry::Site_Stabilizer_Of(x, group);
      kept = given;
      int32_t counter = Dim.MaxPARAM;
      if (stabilizer.Order > 1) phase_symmetry::Get_atompos_ctr(x, group, counter, kept, stabilizer);
      vdl::numerics::Reset_Numerics_Tolerance();
      if (stabilizer.Order <= 1) continue;
      const std::array<std::string, 3> form = phase_symmetry::Last_Site_Work.Code_String;
      for (std::size_t k = 0; k < 3 && lines.size() < Most_Crowded_Lines; ++k) {
        if (given[k] == 0.0f) continue;
        const char free = form[k][2];
        const std::size_t tied = free >= 'a' && free <= 'c' ? static_cast<std::size_t>(free - 'a') : k;
        std::string why;
        if (form[k] == "  0")
          why = "fixes it";
        else if (tied != k && kept[k] != given[k])
          why = std::string("ties it to ") + Axis[tied];
        else
          continue;
        const std::string at = Fields_Read_At(&atom.Code[k], &atom.Code[k], true);
        lines.push_back(std::string(Axis[k]) + " of " + vdl::Trimmed(atom.Atom_Label, vdl::Trim::Both) +
                        (at.empty() ? "" : " (" + at + ")") + " is refined, but its site's symmetry " + why);
      }
    }
  }
  return lines;
}

}  // namespace qd::setup
