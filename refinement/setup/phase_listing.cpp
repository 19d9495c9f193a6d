// The head of the per-phase block of the set-up: the anomalous-dispersion
// column of the patterns, the phase banner, its treatment in every pattern,
// its counts and symmetry, and the initial atom parameters with their site
// multiplicities.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/peak_shapes/axial.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_listing.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace qd::setup {

using namespace detail;

// Clears the whole table first, so a pattern that fails the job test keeps 0 rather than a column
// left from an earlier call. Pattern n, counted from 1, fills slot n - 1 from its first wavelength
// only.
void Set_Anode_Indices() {
  Anode_Index.fill(0);
  for (int32_t n = 1; n <= Dim.NPATT; ++n) {
    const int32_t job = Pcr_Pat(n).JOBTYP;
    // Jobs 0, 2, 4 and -4 get a column. Only job 4 is tested by magnitude, so jobs 1 and -1, the
    // neutron ones in the phase listing below, keep 0.
    if (job == 0 || job == 2 || std::abs(job) == 4)
      Anode_Index[static_cast<std::size_t>(n - 1)] = structure_factors::Anomalous_Column(Pattern(n).Lambda1);
  }
}

namespace {

// The kind of profile matching of phase p in pattern n, and the check that a
// variable-scale phase takes its intensities from a file.
void Profile_Matching_Lines(int32_t p, int32_t n) {
  const Phase_Control& ph = Phase(p);
  // The magnitude of Jbt chooses fixed or variable scale, while its sign, tested below, tells
  // which quantity the input data hold: positive for integrated intensities, otherwise F(H)^2.
  const bool fixed = std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale;
  const std::string kind = fixed ? " => Profile Matching (fixed scale)"
                                 : " => Profile Matching (variable scale)";
  Line(Listing, kind);
  Out(Summary, "(a,i2)", {kind + " for phase:", p});
  Line(Listing,
       ph.Jbt > 0 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  // List_Phase calls this only for the two profile-matching kinds, so not fixed means variable
  // scale here. The check runs for each pattern because Irf belongs to the phase and pattern pair,
  // not to the phase alone.
  if (!fixed && Phase_Pat(p, n).Irf != 2) {
    console::Print_Message_Number_Con("  Illegal JBT and IRF for phase:", p, 0.0f, 1);
    console::Print_Message_Con("  If ABS(JBT)=3 then IRF must be = 2");
    console::Warning_Message_Con(" Illegal JBT and IRF ", 1);
  }
}

}  // namespace

namespace {

// The symmetry of phase p on the symmetry file, with the heading of the
// site-symmetry reports of its atoms.
void Write_Symmetry_File_Head(int32_t p) {
  const std::string dashes = "            " + std::string(32, '-');
  Out(Sym_Unit, "(/,a)", {dashes});
  Out(Sym_Unit, "(a,i2)", {"            SYMMETRY INFORMATION ON PHASE:", p});
  Out(Sym_Unit, "(a,/)", {dashes});
  Write_Phase_Symmetry_Info(p, Sym_Unit);
  vdl::symmetry::Write_SpaceGroup(Phase(p).Spg, Sym_Unit, true);
  const std::string long_dashes = "       " + std::string(49, '-');
  Out(Sym_Unit, "(/,a)", {long_dashes});
  // This heading must be on the file before the atom loop of List_Phase, which adds one
  // Write_Site_Symmetry report under it per atom.
  Out(Sym_Unit, "(a,i2)", {"       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", p});
  Out(Sym_Unit, "(a,/)", {long_dashes});
}

}  // namespace

// Reports one atom, numbered from 1 over all phases, on the given unit. The orbit and the
// stabilizer are worked out here from the position, but the multiplicity printed is read from
// Site_Mult, so the caller has to store that entry first, as List_Phase does.
void Write_Site_Symmetry(int32_t a, const vdl::symmetry::Space_Group& group, int32_t unit) {
  namespace sym = vdl::symmetry;
  const Atom_Params& atom = Atom(a);
  // The reduced position is a copy used for the search and the report; the stored coordinates of
  // the atom do not change.
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(std::span<const float>(atom.Value.data(), 3));
  const sym::Vec3R x = {r[0], r[1], r[2]};
  int32_t mult = 0, order = 0;
  std::vector<sym::Vec3R> orbit;
  std::vector<int32_t> producers;
  sym::Get_Orbit(x, group, mult, orbit, &producers);
  // Room for 48 operators, the same limit that caps the loop over the stabilizer below. Both must
  // change together.
  std::array<int32_t, 48> ops{};
  std::array<sym::Vec3R, 48> shifts{};
  sym::Get_Stabilizer(x, group, order, ops, shifts);
  const std::string label = vdl::Padded(atom.Atom_Label, 6);
  Out(unit, "(/,a,a,a,3f10.5,a,i3)",
      {"  -> Information on Atom: ", label, " at position: ", x[0], x[1], x[2],
       "  Multiplicity: ", Site_Mult[static_cast<std::size_t>(a - 1)]});
  // The order counts the operators that keep the atom in place. With fewer than two nothing but
  // the identity is left, hence no constraint; otherwise the list below starts at the second
  // entry.
  if (order < 2) {
    Line(unit, "     The above atom is in a general position (no constraints in atom positions)");
  } else {
    Line(unit, "     List of symmetry operators and symmetry elements of the site point group:");
    for (int32_t k = 2; k <= std::min(order, 48); ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      const sym::Sym_Op& op = group.Operators[static_cast<std::size_t>(ops[i] - 1)];
      sym::Vec3R t{};
      // The shift found with the operator is added so that the text names the operation that
      // leaves this very point in place. For example, -x with a shift of 1 keeps x = 0.5, since
      // -0.5 + 1 = 0.5, and its symmetry element is then looked up from that combined text.
      for (std::size_t m = 0; m < 3; ++m) t[m] = op.Translation[m] + shifts[i][m];
      const std::string text = sym::Get_Op_Text(op.Rotation, t);
      Out(unit, "(a,i2,a,t20,a,t50,a)",
          {"     Operator ", k, ": ", text, std::string(vdl::Used(sym::Get_Symmetry_Symbol_Str(text)))});
    }
    // Reached for special positions only, since a general position has taken the other branch. The
    // codes are printed as they stand in the atom: 0 to 2 for the coordinates and 12 to 17 for the
    // betas.
    if (Pcr.Aut) {
      const auto& c = atom.Code;
      Out(unit, "(a,3f10.4)",
          {"     Codes for atom coordinates  (Automatic Constraints):", c[0], c[1], c[2]});
      Out(unit, "(a,6f10.4)",
          {"     Codes for anisotropic betas (Automatic Constraints):", c[12], c[13], c[14], c[15], c[16],
           c[17]});
    }
  }
  Out(unit, "(/,a,a,/)", {"     --> Complete orbit of the atom: ", label});
  const std::string name = "         " + std::string(vdl::Used(atom.Atom_Label)) + "(";
  for (int32_t j = 1; j <= mult && j <= static_cast<int32_t>(orbit.size()); ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    // The producer is the number, from 1, of the operator that gave this orbit point. A point
    // without one falls back to operator 1, and a number outside the operator texts gives a blank
    // text instead of a bad index.
    const int32_t o = i < producers.size() ? producers[i] : 1;
    const std::string op_text = o >= 1 && o <= static_cast<int32_t>(group.Operator_Texts.size())
                                    ? group.Operator_Texts[static_cast<std::size_t>(o - 1)]
                                    : std::string();
    Out(unit, "(a,i3,a,t20,3f9.5,4x,a)",
        {name, j, ")", orbit[i][0], orbit[i][1], orbit[i][2], vdl::Padded(op_text, 50)});
  }
}

// Besides printing, this fills state that other code can read: covalent radii, the numerics
// tolerance and, for phases listed by the loop at the end, site multiplicities and occupancies.
// The joint, modulated, rigid-body and magnetic listings return before that loop.
void List_Phase(int32_t p) {
  const Phase_Control& ph = Phase(p);
  const std::string dashes = " " + std::string(80, '-');
  Line(Listing, dashes);
  Out(Listing, "(a,i2,/,a,a70)", {" => Phase  No.", p, "      ", vdl::Padded(ph.Phase_Name, 70)});
  Line(Listing, dashes);
  Write_Phase_Output_File_Note(p);
  for (int32_t n = 1; n <= Dim.NPATT; ++n) {
    const Phase_Pattern& pp = Phase_Pat(p, n);
    if (pp.Contrib == 0) continue;
    const Pcr_Pattern& pc = Pcr_Pat(n);
    Out78("(a,i3)", {" =>-------> Pattern#", n});
    // The job is named only where the phase departs from its pattern. A value outside the four
    // cases leaves just the line that says the job differs.
    if (pp.Jtyp != pc.JOBTYP) {
      Out78("(a,i2)", {" => Different job for phase: ", p});
      switch (pp.Jtyp) {
        case 0: Line78("    X-ray diffraction data"); break;
        case 1: Line78("    Neutron diffraction data"); break;
        case -1: Line78("    Neutron T.O.F. diffraction data"); break;
        case 4: Line78("    Electron diffraction data"); break;
        default: break;
      }
    }
    if (std::abs(pp.Irf) == 4) Write_Integrated_Intensity_Note(p, n);
    const int32_t kind = std::abs(ph.Jbt);
    // The crystal case compares the signed Jbt, the others its magnitude. A profile-matching phase
    // in an integrated-intensity pattern matches no branch, so it gets neither the matching lines
    // nor the model notes.
    if (ph.Jbt == Jbt_Crystal) {
      Line(Listing, " => Crystal Structure Refinement");
      Out(Summary, "(a,i2)", {" => Crystal Structure Refinement for phase:", p});
      Write_Phase_Model_Notes(p);
    } else if ((kind == Abs_Jbt_Fixed_Scale || kind == Abs_Jbt_Variable_Scale) && !pc.Int_Pattern) {
      Profile_Matching_Lines(p, n);
    } else if (kind != Abs_Jbt_Fixed_Scale && kind != Abs_Jbt_Variable_Scale) {
      Write_Phase_Model_Notes(p);
    }
    if (pp.Irf == 3 && !pc.Int_Pattern)
      Line(Listing, " => Reflection list & partial structure factors read from file");
    if (ph.N_Domains > 0) {
      Write_Magnetic_Domain_Listing(p);
      if (pc.JLKH == 10) Write_Magnetic_Domain_File(p);
    }
    // What follows concerns the peak profile, so integrated-intensity patterns stop here. The
    // magnetic domains above come before this test and are listed for them too.
    if (pc.Int_Pattern) continue;
    if (pp.Npr != pc.NPROF && std::abs(pp.Irf) != 4 && Pcr.ICRYG != 4) {
      Out78("(a,i4,a,i2)", {" => The ", pp.Npr, "th profile function was selected for phase no. ", p});
      // Functions 7 and 12 need the Gauss-Legendre set-up. The readiness test keeps it to one run
      // however many phases and patterns ask for it.
      if ((pp.Npr == 7 || pp.Npr == 12) && !peak_shapes::Gauss_Legendre_Ready())
        peak_shapes::Init_Gauss_Legendre();
    }
    Out(Listing, "(a,3f8.4)", {" => Preferred orientation vector: ", pp.Pr1, pp.Pr2, pp.Pr3});
  }
  Out(Listing, "(/,a,i2)", {" =>-------> Data for PHASE:", p});
  const int32_t jbt = std::abs(ph.Jbt);
  // The third count depends on the kind of phase: moment constraints for the two magnetic kinds,
  // angle constraints for the rest.
  if (jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic) {
    Out(Listing, "(a,i4,/,a,i4,/,a,i4)",
        {" => Number of atoms: ", ph.Nat, " => Number   of   distance    constraints: ", ph.Dis,
         " => Number of magnetic moment constraints: ", ph.Mom});
  } else {
    Out(Listing, "(a,i4,/,a,i4,/,a,i4)",
        {" => Number of atoms: ", ph.Nat, " => Number of distance  constraints: ", ph.Dis,
         " => Number of angle     constraints: ", ph.Ang});
  }
  // A phase given by a magnetic group has its own listing of it; its
  // operators are listed when they were read as a Shubnikov group.
  if (!ph.Shubnikov_Phase || ph.Isy == 2) Write_Phase_Symmetry_Info(p, Listing);
  if (ph.Shubnikov_Phase) {
    vdl::symmetry::Write_Magnetic_Space_Group(ph.Mag_Spg, Listing);
  } else {
    vdl::symmetry::Write_SpaceGroup(ph.Spg, Listing);
    if (jbt == Abs_Jbt_Magnetic) {
      const std::string magnetic_dashes = "  " + std::string(62, '-');
      Out(Listing, "(/,a)", {magnetic_dashes});
      Line(Listing, "  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE");
      Out(Listing, "(a,/)", {magnetic_dashes});
      vdl::symmetry::Write_SpaceGroup(ph.Spg, Listing, true);
    }
  }
  if (Pcr.JSY == 1 && !ph.Shubnikov_Phase) Write_Symmetry_File_Head(p);

  // Atom numbers start at 1 and the arrays at 0, hence the extra - 1 in each index. With first = 5
  // and i = 0 the atom is number 5 and its slot is 4.
  const int32_t first = First_Atom(p);
  for (int32_t i = 0; i < ph.Nat; ++i) {
    const Atom_Params& atom = Atom(first + i);
    if (atom.N_t != 1 && atom.N_t != 4 && atom.N_t != 5)
      vdl::scattering_tables::Get_Covalent_Radius(atom.Atom_Type,
                                                  Cov_Radius[static_cast<std::size_t>(first + i - 1)]);
  }
  // Set ahead of all the atom listings, including those that return early, and not put back here,
  // so 0.001 stays in force after the call.
  vdl::numerics::Set_Numerics_Tolerance(0.001f);
  // Phases that can use the plain atom table below. Isy = 2 admits a phase whatever its Jbt.
  const bool nuclear = ph.Jbt == Jbt_Crystal || jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Modes ||
                       ph.Isy == 2;
  // The magnetic header is written as part of its test, so it appears only when the three kinds
  // before it do not match. If it returns false, the phase is reported as not supported.
  if (!nuclear) {
    if (jbt == Abs_Jbt_Crystal_Magnetic) {
      List_Joint_Atoms(p);
    } else if (jbt == Abs_Jbt_Modulated) {
      List_Modulated_Atoms(p);
    } else if (jbt == Abs_Jbt_Rigid_Body) {
      List_Rigid_Body_Atoms(p);
    } else if (Write_Magnetic_Header(p)) {
      List_Magnetic_Atoms(p);
    } else {
      Not_Yet_Supported("Initial parameters of phase " + std::to_string(p));
    }
    return;
  }
  Out(Listing, "(/,a,/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
       "                             B11       B22       B33       B12       B13       B23"});
  const int32_t general = ph.Spg.General_Multiplicity;
  for (int32_t i = 0; i < ph.Nat; ++i) {
    const int32_t a = first + i;
    const Atom_Params& atom = Atom(a);
    const auto& v = atom.Value;
    const int32_t m = vdl::symmetry::Get_Site_Multiplicity({v[0], v[1], v[2]}, ph.Spg);
    Site_Mult[static_cast<std::size_t>(a - 1)] = m;
    // Turns the stored occupation factor into the occupancy of the site. With a general
    // multiplicity of 8, a site multiplicity of 4 and a factor of 0.5, it gives 0.5 * 8 / 4 = 1. A
    // multiplicity of 0 yields 0 and avoids the division.
    Occ_Site[static_cast<std::size_t>(a - 1)] =
        m > 0 ? v[4] * static_cast<float>(general) / static_cast<float>(m) : 0.0f;
    const auto& c = atom.Code;
    if (ph.Isy == -2) {
      // Moments given by basis functions: the magnetic indices of the atom
      // and its three coefficients after the five parameters.
      std::vector<records::Item> items{vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4),
                                       atom.Mag, atom.Vek};
      std::vector<records::Item> codes{"Codes: "};
      for (std::size_t k = 0; k < 8; ++k) {
        items.emplace_back(v[k]);
        codes.emplace_back(c[k]);
      }
      items.emplace_back(m);
      (void)records::Write_Formatted(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", items);
      (void)records::Write_Formatted(Listing, "(17x,a,8f10.2)", codes);
    } else {
      Out(Listing, "(1x,a,1x,a,12x,5f10.5,7x,4i5)",
          {vdl::Padded(atom.Atom_Label, 6), vdl::Padded(atom.Atom_Type, 4), v[0], v[1], v[2], v[3], v[4],
           atom.In, atom.Fin, atom.Spc, m});
      Out(Listing, "(17x,a,5f10.5)", {"Codes: ", c[0], c[1], c[2], c[3], c[4]});
    }
    const int32_t kind = std::abs(atom.N_t);
    // The Jbt constants are compared here with N_t of the atom, not with the phase, so atoms of
    // one phase may differ in the lines they get.
    if (kind == Abs_Jbt_Fixed_Scale || kind == Abs_Jbt_User_Magnetic) {
      Out(Listing, "(17x,a,6f10.5)", {"Betas: ", v[12], v[13], v[14], v[15], v[16], v[17]});
      Out(Listing, "(17x,a,6f10.5)", {"Codes: ", c[12], c[13], c[14], c[15], c[16], c[17]});
    }
    if (Pcr.JSY == 1) Write_Site_Symmetry(a, ph.Spg, Sym_Unit);
    if (kind == Abs_Jbt_Rigid_Body || kind == Abs_Jbt_User_Magnetic) {
      // Two runs of seven, 18 to 24 and 25 to 31, each with its values followed by its codes.
      for (std::size_t f0 : {18u, 25u}) {
        Out(Listing, "(17x,a,7f10.5)",
            {"Formf: ", v[f0], v[f0 + 1], v[f0 + 2], v[f0 + 3], v[f0 + 4], v[f0 + 5], v[f0 + 6]});
        Out(Listing, "(17x,a,7f10.5)",
            {"Codes: ", c[f0], c[f0 + 1], c[f0 + 2], c[f0 + 3], c[f0 + 4], c[f0 + 5], c[f0 + 6]});
      }
      List_Form_Factor_Model(a);
    }
  }
  if (jbt == Abs_Jbt_Modes) List_Symmetry_Modes(p);
}

}  // namespace qd::setup
