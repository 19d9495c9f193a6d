// The group set-up of a rigid-body phase: groups, satellites, chains and
// TLS groups from the atom labels and codes, their atoms placed in the cell,
// centres of mass; then the set-up listing and the conversion of the Uij of
// free atoms into betas.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/rigid_body_internal.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::structure_factors {

namespace rb = qd::rigid_body;
namespace m3 = vdl::math3d;

namespace detail {

// One flag a phase, set to 1 by Setup_Rigid_Groups once the orientation file of the phase has been
// opened successfully.
std::vector<int32_t> Ort_Pending(Max_Phases, 0);

// The phase number is appended directly to the file name: "run" and phase 2 give "run2.ort".
std::string Orientation_File_Name(int32_t phase) {
  return std::string(vdl::Used(Pcr.File_Names[0])) + std::to_string(phase) + ".ort";
}

}  // namespace detail

namespace {

constexpr int32_t Summary_Unit = 8;
bool Banner_Written = false;
// Set at the first attempt to open the file, even one that fails, so later set-ups neither retry
// nor truncate what has been written since.
bool Ort_Opened[Max_Phases] = {};
std::string Kind_Text = "   ";  // "Uij" once a free atom has been converted

// An empty screen text is skipped, so callers that have already printed their own message pass "".
[[noreturn]] void Fatal(std::string_view screen, std::string_view box) {
  if (!screen.empty()) Print_Message(screen);
  Print_Message(box);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

// One line on the screen and on the listing.
void Screen_Out(const std::string& line) {
  Print_Message(line.empty() ? std::string_view(" ") : std::string_view(line));
  records::Write_Record(Listing_Unit, line);
}

void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(unit, format, items);
}

// Returns a reference: assigning to Slot changes the atom's stored parameter. Atoms and positions
// both count from 1, while the AT_ arrays count from 0, hence the many a - 1.
float& Slot(int32_t a, int32_t k) { return Atom_Value(a, k); }
rb::V3 Xyz(int32_t a) { return {Slot(a, 1), Slot(a, 2), Slot(a, 3)}; }
rb::V3 Sub(const rb::V3& a, const rb::V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
rb::V3 Add(const rb::V3& a, const rb::V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

void Write_Banner() {
  if (Banner_Written) return;
  Banner_Written = true;
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit = "Groups, satellites, chains and TLS tensors of the rigid-body phases";
  const std::string rule(72, '=');
  Print_Message(" ");
  Print_Message(records::Formatted_Text("(8x,a)", {title}));
  Print_Message(" ");
  Print_Message(records::Formatted_Text("(4x,a)", {vdl::Padded(credit, 72)}));
  Print_Message(records::Formatted_Text("(4x,a)", {rule}));
  Out(Listing_Unit, "(/,8x,a,/,/,4x,a,/,4x,a,/)", {title, vdl::Padded(credit, 72), rule});
}

// The tag of a member that differs from its group's.
[[noreturn]] void Tag_Mismatch(const std::string& tag) {
  Fatal(" =>PB : Atoms in a group must have the same label i.e \"" + tag + "\"",
        "  Atoms in a group must have the same label");
}

// Reference group of a satellite: found when, at reference atom r1, the
// count of group starts from the phase's first group equals ref.
bool Reference_Found(int32_t phase, int32_t nat, int32_t offset, int32_t r1, int32_t ref) {
  // Counting starts from the groups of the earlier phases because ref is a number through the
  // whole run: with 3 groups before this phase, its second group is number 5. The answer is
  // settled on reaching r1, so an r1 outside the phase gives false.
  int32_t count = rb::RB.NGRP_BEFORE[static_cast<std::size_t>(phase - 1)];
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = offset + i;
    std::string tag;
    int32_t number = 0;
    if (rb::Parse_Group_Label(Atom(a).Atom_Label, tag, number) && number == 1) ++count;
    if (a == r1) return count == ref;
  }
  return false;
}

// The groups of the phase from its atoms. The full set-up (of the kernel
// with derivatives) handles every kind; the reduced one (of the kernel
// without derivatives) handles standard groups, satellites and chains
// only, takes the orientation of any other group as it stands, reads no
// TLS tensors and forms no centre of mass.
// Kind 5: the TLS group g takes its tensors from the phase's slots after c
// (in pattern), and c moves past them.
void Read_TLS_Tensors(int32_t pattern, int32_t phase, rb::Group& g, int32_t& c) {
  // The group uses slots c + 1 to c + 21, so c may be at most TLS_Slot_Last - 21. Starting at 97,
  // the first group takes 98-118 and the next one starts from c = 118.
  if (c > rb::TLS_Slot_Last - 21) {
    Print_Message(records::Formatted_Text("(a,i4,a,i4)", {"==> Dimension of MPAR = ", rb::TLS_Slot_Last,
                                                          " too low ! Dimension required : ", c + 21}));
    Fatal("", "Dimension out of range with TLS option");
  }
  // Keeps the slot just before the group's first one, so that T11 is at TLS_Slot + 1, L11 at + 7
  // and S11 at + 13.
  g.TLS_Slot = c;
  for (int32_t k = 0; k < 6; ++k) {
    g.T[static_cast<std::size_t>(k)] = Phase_Value(phase, c + 1 + k, pattern);
    g.L[static_cast<std::size_t>(k)] = Phase_Value(phase, c + 7 + k, pattern);
  }
  for (int32_t k = 0; k < 9; ++k) g.S[static_cast<std::size_t>(k)] = Phase_Value(phase, c + 13 + k, pattern);
  // Diffraction data do not determine the trace of S, so it is held at zero: S11 = 0.02 and S33 =
  // 0.01 give S22 = -0.03. The value also goes back into its slot, keeping the parameter list in
  // step with the tensor used.
  g.S[1] = -(g.S[0] + g.S[2]);
  Phase_Value(phase, c + 14, pattern) = g.S[1];
  c += 21;
}

// Kind 3: the orientation of group g from the three points its first atom
// a generates it with (in the frame, returned, of those points).
void Orient_Generated_Group(int32_t a, const Atom_Params& at, const rb::M3& cr, rb::Group& g, rb::M3& frame) {
  const rb::Rigid_Groups& s = rb::RB;
  // Clears the shared error flag first, so that the test below sees only a failure of this call.
  vdl::geometry::Init_Err_Geometry();
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  // The three points are the atom's own position, positions 9-11 and positions 12-14, all read
  // before First_Pass overwrites 9-11 with internal coordinates.
  vdl::geometry::Get_Orientation_Angles(Xyz(a), {Slot(a, 9), Slot(a, 10), Slot(a, 11)},
                                        {Slot(a, 12), Slot(a, 13), Slot(a, 14)}, cr, phi, theta, chi, &frame);
  if (vdl::geometry::Err_Geometry)
    Fatal(" => The three points of group No " + std::to_string(s.NGRP_TOTAL) + " (atom " +
              std::string(vdl::Used(at.Atom_Label)) + ") do not define a plane",
          " Orientation of a generated group undefined");
  g.Theta = Slot(a, 7) = theta;
  g.Phi = Slot(a, 8) = phi;
  g.Chi = Slot(a, 15) = chi;
  // Turns the stored code into that of a standard group, keeping its sign: -3.01 becomes -1. The
  // next set-up then places the group from the angles and spherical coordinates generated now,
  // instead of reading 9-11 as a point again. g.Kind and g.IPG were taken earlier and keep the
  // generated kind for this set-up.
  Slot(a, 6) = Slot(a, 6) >= 0.0f ? 1.0f : -1.0f;
  // The third generating point serves as the origin of the group.
  g.Origin = {Slot(a, 12), Slot(a, 13), Slot(a, 14)};
}

// Kind 2: the satellite group g (first atom a) of main group mm of the
// phase's nat atoms from offset, placed at its reference atom and oriented
// by it (and a second one).
void Place_Satellite_Group(int32_t phase, int32_t nat, int32_t offset, int32_t a, int32_t mm,
                           const Atom_Params& at, const rb::M3& cr, rb::Group& g) {
  const rb::Rigid_Groups& s = rb::RB;
  g.Ref = mm;
  int32_t r1 = 0, r2 = 0;
  // Position 16 of the first atom carries both reference atoms in one code; they are atom numbers
  // through the run, not within the phase.
  rb::Decode_Two_Digit_Code(Slot(a, 16), r1, r2);
  r1 = std::abs(r1);
  if (!Reference_Found(phase, nat, offset, r1, mm)) {
    Print_Message(records::Formatted_Text(
        "(a,i2,a)", {" => The satellite group No", s.NGRP_TOTAL, " has not a reference group"}));
    Fatal("   or the reference group is not correct", " Satellite group without ref. group");
  }
  // The main group must come earlier in the pass, since its angles, and the position of the
  // reference atom, are read below as already placed. Reference_Found alone would also accept a
  // later group.
  if (mm >= s.NGRP_TOTAL) Fatal("", "Put Main Group before its satellites");
  // 0 means that there is no second reference; any other number must lie in offset + 1 to offset +
  // nat.
  if (r2 != 0 && (r2 <= offset || r2 > offset + nat))
    Fatal(" => The second reference atom " + std::to_string(r2) + " of satellite group No " +
              std::to_string(s.NGRP_TOTAL) + " (atom " + std::string(vdl::Used(at.Atom_Label)) +
              ") is not an atom of phase " + std::to_string(phase),
          " Satellite group without ref. group");
  g.Ref_Atom = {r1, r2};
  g.Ref_Xyz[0] = Xyz(r1);
  for (int32_t k = 0; k < 3; ++k) Slot(a, 12 + k) = g.Ref_Xyz[0][static_cast<std::size_t>(k)];
  // With one reference atom the satellite takes Theta and Phi of the main group; Chi remains its
  // own parameter in either case.
  if (r2 == 0) {
    const rb::Group& ref = s.Groups[static_cast<std::size_t>(mm - 1)];
    g.Theta = Slot(a, 7) = ref.Theta;
    g.Phi = Slot(a, 8) = ref.Phi;
  } else {
    g.Ref_Xyz[1] = Xyz(r2);
    float r = 0.0f, theta = 0.0f, phi = 0.0f;
    // With two, the local z axis points from the second reference atom to the first. The
    // difference is made Cartesian before the angles are taken, as fractional axes need not be
    // orthogonal. A vector along Cartesian z gives Theta = 0.
    m3::Cartesian_To_Spherical_sp(m3::Mat_Vec(cr, Sub(g.Ref_Xyz[0], g.Ref_Xyz[1])), r, theta, phi);
    g.Theta = Slot(a, 7) = theta;
    g.Phi = Slot(a, 8) = phi;
  }
  g.Origin = g.Ref_Xyz[0];
}

// Goes once through the atoms in order. The first atom of a group fixes kind, the group record and
// the TLS slot position, and the members after it are placed with them, so the order of atoms
// matters. Group numbers continue from the count the previous phase left in NGRP_BEFORE.
void First_Pass(int32_t pattern, int32_t phase, int32_t nat, int32_t offset, bool full) {
  Phase_Control& ph = Phase(phase);
  const rb::M3& cr = ph.Cell.Cr_Orth_cel;
  const rb::M3& oc = ph.Cell.Orth_Cr_cel;
  rb::Rigid_Groups& s = rb::RB;
  const std::size_t ip = static_cast<std::size_t>(phase - 1);
  s.NGRP_TOTAL = s.NGRP_BEFORE[ip];
  std::size_t chain = 0;
  for (std::size_t q = 0; q < ip; ++q) chain += static_cast<std::size_t>(std::max(s.NCHAIN_PH[q], 0));
  // Cuts the run-wide chain list back to the chains of earlier phases; those of this phase are
  // appended again below. Without the cut, a repeated set-up would list them twice.
  s.CHAIN_FIRST.resize(chain);
  s.CHAIN_NAT.resize(chain);
  int32_t nchain = 0;
  s.TLS_SLOT_START = rb::TLS_Slot_Base;
  int32_t c = rb::TLS_Slot_Base;
  // The first number a group of this phase can have; while NGRP_TOTAL is below it, no group has
  // started here.
  const int32_t first_group = s.NGRP_TOTAL + 1;
  int32_t kind = 0;  // |N| of the current group
  rb::M3 frame{};    // kind 3: the frame of the generating points
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = offset + i;
    const std::size_t ia = static_cast<std::size_t>(a - 1);
    Atom_Params& at = Atom(a);
    std::string tag;
    int32_t number = 0;
    if (!rb::Parse_Group_Label(at.Atom_Label, tag, number))
      Fatal(" => The number in the label of atom " + std::string(vdl::Used(at.Atom_Label)) + " of phase " +
                std::to_string(phase) + " is not an integer",
            " Bad label of a rigid-body atom");
    s.AT_TAG[ia] = tag;
    s.AT_GRPNUM[ia] = number;
    // Group 0 marks a free atom; group atoms get their number further down.
    s.AT_GROUP[ia] = 0;
    s.AT_MASS[ia] = 0.0f;
    if (number == 0) {
      // For a free atom AT_CART is the position from the cell origin, whereas for a group atom it
      // is the offset from the group's origin.
      s.AT_CART[ia] = m3::Mat_Vec(cr, Xyz(a));
      continue;
    }
    if (number == 1) {
      // The count is raised before the test, so NGRP_TOTAL is already the number of the new group,
      // and its record is at index NGRP_TOTAL - 1.
      if (++s.NGRP_TOTAL > rb::Max_Groups)
        Fatal("", records::Formatted_Text("(a,i3)",
                                          {"  Number of groups greater than maximum: ", rb::Max_Groups}));
      rb::Group& g = s.Groups[static_cast<std::size_t>(s.NGRP_TOTAL - 1)];
      // A fresh record drops what an earlier set-up left, so that the mass and centre of mass
      // accumulate from this pass alone.
      g = rb::Group{};
      g.Tag = tag;
      // Dropping the sign turns off the listing of the group, which is asked for by a negative
      // code.
      if (std::abs(Pcr.ICRYG) >= 2) Slot(a, 6) = std::fabs(Slot(a, 6));
      int32_t n = 0, mm = 0;
      // A code of 2.03 is a satellite (N = 2) of group 3 (MM = 3); for kinds 1, 3 and 5 MM is the
      // centre-of-mass option.
      rb::Decode_Two_Digit_Code(Slot(a, 6), n, mm);
      // A code of zero counts as a standard group, and the stored parameter is changed to say so.
      if (n == 0) {
        n = 1;
        Slot(a, 6) = 1.0f;
      }
      // The reduced set-up lets an unknown kind through and treats it below like the other kinds
      // it does not place.
      if (std::abs(n) > 5 && full) {
        Fatal(records::Formatted_Text("(a,i2,a)", {" => Group No", s.NGRP_TOTAL, " unknown option"}),
              " abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
      }
      g.Kind = n;
      g.IPG = mm;
      kind = std::abs(n);
      g.Theta = Slot(a, 7);
      g.Phi = Slot(a, 8);
      g.Chi = Slot(a, 15);
      g.Origin = {Slot(a, 12), Slot(a, 13), Slot(a, 14)};
      // Kinds the reduced set-up does not place end with kind 0, which makes every member of the
      // group skip the placing steps and keep its positions 1-3.
      if (!full && kind != 1 && kind != 2 && kind != 4) {
        // Placed by the last full set-up or as the control file gives them.
        g.Chi = 0.0f;
        kind = 0;
      } else if (kind == 5) {
        g.TLS = true;
        Read_TLS_Tensors(pattern, phase, g, c);
      } else if (kind == 4) {
        s.CHAIN_FIRST.push_back(a);
        // Starts at zero because the first atom also passes through the count further down.
        s.CHAIN_NAT.push_back(0);
        ++nchain;
      } else if (kind == 3) {
        Orient_Generated_Group(a, at, cr, g, frame);
      } else if (kind == 2) {
        Place_Satellite_Group(phase, nat, offset, a, mm, at, cr, g);
      }
      // Comes after the branches above, since generated groups and satellites only get their final
      // angles there.
      rb::Set_Group_Matrices(g);
    } else if (s.NGRP_TOTAL < first_group) {
      Fatal(" => The atom " + std::string(vdl::Used(at.Atom_Label)) + " of phase " + std::to_string(phase) +
                " is numbered as a group member before any first atom of a group",
            " Group member before its group");
    }
    // From here on the first atom and the later members are handled alike, with the record of the
    // group started last.
    rb::Group& g = s.Groups[static_cast<std::size_t>(s.NGRP_TOTAL - 1)];
    // Members belong to a group by their place in the list; the tag only confirms it. A C3
    // following the first atom O1 stops the run.
    if (tag != g.Tag) Tag_Mismatch(g.Tag);
    s.AT_GROUP[ia] = s.NGRP_TOTAL;
    rb::V3& sph = s.AT_SPH[ia];
    const rb::V3 q{Slot(a, 9), Slot(a, 10), Slot(a, 11)};
    // Chain atoms are only counted here; Place_Molecule_Atoms builds them later, as each needs the
    // atoms it refers to.
    if (kind == 4) {
      ++s.CHAIN_NAT.back();
      continue;
    }
    if (kind == 0) continue;
    rb::V3 local{};
    if (kind == 3) {
      // The Cartesian offset from the origin is turned into the frame of the generating points;
      // the transpose serves as the inverse of that rotation.
      const rb::V3 d = m3::Mat_Vec(cr, Sub(Xyz(a), g.Origin));
      local = m3::Mat_Vec(m3::Transpose(frame), d);
      m3::Cartesian_To_Spherical_sp(local, sph[0], sph[1], sph[2]);
      // Replaces the input in 9-11 by r, theta, phi. For the first atom this discards the second
      // generating point, which Orient_Generated_Group has already used.
      for (int32_t k = 0; k < 3; ++k) Slot(a, 9 + k) = sph[static_cast<std::size_t>(k)];
      at.Mag = 0;  // the generated coordinates are spherical
      s.AT_LOCAL[ia] = local;
      // A turn by Chi about the local z axis is the same as adding Chi to the spherical phi, so it
      // is applied to the coordinate: phi = 0.2 and Chi = 0.3 give 0.5. The remaining rotation is
      // then g.Rot instead of the full M_Rot.
      s.AT_CART[ia] = m3::Mat_Vec(g.Rot, rb::Internal_Position(0, {sph[0], sph[1], sph[2] + g.Chi}));
      const rb::V3 w = rb::Internal_Position(0, sph);
      // The position is recomputed from the spherical coordinates just stored, so that the atom
      // agrees with its new parameters, rounding included.
      const rb::V3 x = Add(g.Origin, m3::Mat_Vec(oc, m3::Mat_Vec(frame, w)));
      for (int32_t k = 0; k < 3; ++k) Slot(a, 1 + k) = x[static_cast<std::size_t>(k)];
    } else {
      const int32_t ck = at.Mag;
      if (ck == 0 || (!full && ck != 1 && ck != 2)) {
        sph = q;
      } else if (ck == 1 || ck == 2) {
        // Spherical values are kept for Cartesian and cylindrical input too, because the listing
        // prints AT_SPH for each member.
        m3::Cartesian_To_Spherical_sp(rb::Internal_Position(ck, q), sph[0], sph[1], sph[2]);
      }
      // Cartesian and cylindrical input is placed directly from the given coordinates, not by way
      // of the spherical ones, which saves a rounding.
      local = (ck == 1 || ck == 2) ? rb::Internal_Position(ck, q) : rb::Internal_Position(0, sph);
      s.AT_LOCAL[ia] = local;
      s.AT_CART[ia] = m3::Mat_Vec(g.M_Rot, local);
      // The offset is rotated in Cartesian axes, made fractional and added to the origin: in an
      // orthogonal cell with a = 10, an offset of 1 along a from an origin at 0.5 gives x = 0.6.
      const rb::V3 x = Add(g.Origin, m3::Mat_Vec(oc, s.AT_CART[ia]));
      for (int32_t k = 0; k < 3; ++k) Slot(a, 1 + k) = x[static_cast<std::size_t>(k)];
    }
    // Centre of mass of the group, or of the main group of a satellite.
    rb::Group& cg = kind == 2 ? s.Groups[static_cast<std::size_t>(g.Ref - 1)] : g;
    // The option is read from the group that collects the mass, so satellite atoms count towards a
    // main group with MM = 1, whatever their own code says. A main group that is itself a
    // satellite collects nothing.
    if (full && cg.IPG == 1 && std::abs(cg.Kind) != 2) {
      float m = 0.0f;
      if (!rb::Group_Atomic_Mass(at.Atom_Type, m))
        Fatal(" => Undefined atom : " + std::string(vdl::Used(at.Atom_Type)) +
                  " in centre of mass calculations",
              " Problem with IPG=1 option");
      rb::V3 p = s.AT_CART[ia];
      // A satellite atom is measured from its first reference atom; adding that atom's own offset
      // refers it to the origin of the main group, like the other terms of the sum.
      if (kind == 2) p = Add(p, s.AT_CART[static_cast<std::size_t>(g.Ref_Atom[0] - 1)]);
      // Running mean, which needs the mass before this atom is added: mass 12 at 0 joined by mass
      // 4 at 2 gives (0 * 12 + 2 * 4) / 16 = 0.5. Cg.Mass must therefore be raised afterwards.
      for (std::size_t k = 0; k < 3; ++k) cg.Com[k] = (cg.Com[k] * cg.Mass + p[k] * m) / (cg.Mass + m);
      cg.Mass += m;
      s.AT_MASS[ia] = m;
    }
  }
  s.NCHAIN_PH[ip] = nchain;
  // Leaves the starting count for the next phase, and the upper limit Listing_Pass uses for this
  // one.
  s.NGRP_BEFORE[ip + 1] = s.NGRP_TOTAL;
}

std::string Label6(int32_t a) { return vdl::Padded(Atom(a).Atom_Label, 6); }

// Lists the eigenvalues and eigenvectors of one symmetric tensor on the listing unit and, when
// last is set, on the summary unit as well; intro adds the heading there, so it is given for the
// first tensor of a group only.
void Eigen_Listing(const char* header, const std::array<float, 6>& t, float factor, int32_t g,
                   const std::string& tag, bool last, bool intro) {
  // The six values come in the order 11 22 33 12 13 23 and are spread over both halves of the
  // matrix.
  m3::Mat3<float> m{{{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}}};
  // Scaling before the diagonalization gives the eigenvalues in the listed units; the directions
  // of the eigenvectors do not depend on a positive factor.
  for (auto& row : m)
    for (float& x : row) x *= factor;
  m3::Vec3<float> values{};
  m3::Mat3<float> vectors{};
  m3::Diagonalize_Symm3(m, values, vectors);
  const std::string head = std::string(vdl::Used(header));
  Out(Listing_Unit, "(a,i2,3a)", {head, g, "(", vdl::Padded(tag, 2), ")"});
  Out(Listing_Unit, "(a)", {"    Eigen Value ---->    Eigen vector(Orth. syst.)"});
  if (last) {
    if (intro)
      Out(Summary_Unit, "(/,a,/)", {" => TL-tensors of RBG defined for the refined phase(s) below:"});
    Out(Summary_Unit, "(a,i2,3a)", {head, g, "(", vdl::Padded(tag, 2), ")"});
    Out(Summary_Unit, "(a)", {"    Eigen Value ---->    Eigen vector(Orth. syst.)"});
  }
  for (int k = 0; k < 3; ++k) {
    // The eigenvector of values[k] is column k of the matrix, so the first index runs along the
    // printed line.
    const std::initializer_list<records::Item> items = {values[k], vectors[0][k], vectors[1][k],
                                                        vectors[2][k]};
    Out(Listing_Unit, "(1(3X,F10.4,'   ----',3(1X,F10.5)))", items);
    if (last) Out(Summary_Unit, "(1(3X,F10.4,'   ----',3(1X,F10.5)))", items);
  }
}

void TLS_Block(int32_t phase, const rb::Group& g, int32_t gn) {
  const Phase_Control& ph = Phase(phase);
  // Com is a Cartesian offset from the origin, so it is made fractional before the two are added.
  const rb::V3 c = Add(g.Origin, m3::Mat_Vec(ph.Cell.Orth_Cr_cel, g.Com));
  Out(Listing_Unit, "(2A,3F6.3)", {" ==> TLS option: coord. ", "of centre of mass:", c[0], c[1], c[2]});
  Print_Message(records::Formatted_Text(
      "(2A,3F7.3)", {" ==> TLS option: coord.", " of centre of mass:", c[0], c[1], c[2]}));
  // L is stored in rad^2 and S in rad A: the factors are (180/pi)^2 and 180/pi, so that an L11 of
  // 0.001 is listed as 3.28 degrees squared.
  constexpr float l_deg = 3282.8064f, s_deg = 57.29578f;
  const auto& t = g.T;
  const auto& l = g.L;
  const auto& s = g.S;  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  // Ordered by printed line, not by tensor: the upper triangles of T and L beside the full S. The
  // three lines take 3+3+3, 2+2+3 and 1+1+3 values, 21 in all.
  const std::initializer_list<records::Item> values = {
      t[0],         t[3],         t[4], l[0] * l_deg, l[3] * l_deg, l[4] * l_deg, s[0] * s_deg,
      s[3] * s_deg, s[4] * s_deg, t[1], t[5],         l[1] * l_deg, l[5] * l_deg, s[6] * s_deg,
      s[1] * s_deg, s[5] * s_deg, t[2], l[2] * l_deg, s[7] * s_deg, s[8] * s_deg, s[2] * s_deg};
  const std::string format =
      std::string(
          "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
          "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/") +
      " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')";
  Out(Listing_Unit, format, values);
  const std::vector<records::Item> v(values);
  // Prints n of the values from index from on. The calls below take 0-8, 9-15 and 16-20, so the
  // order of values and these ranges must change together.
  auto screen = [&](std::string_view f, std::size_t from, std::size_t n) {
    const std::vector<std::string> lines = records::Write_Formatted(
        f, std::span<const records::Item>(v.data() + from, n));
    for (const std::string& line : lines) Print_Message(line);
  };
  screen("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", 0, 9);
  screen("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", 9, 7);
  screen("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", 16, 5);
  // In the last cycle the eigenvalues go to the summary unit too.
  const bool last = rb::Cycle == Pcr.NCY;
  std::array<float, 6> t100 = g.T;
  // T is listed a hundredfold, as the heading says; g.T itself is left unscaled.
  Eigen_Listing(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", t100, 100.0f, gn, g.Tag, last,
                true);
  Eigen_Listing(" => Diagonalization of L-tensor(degrees**2) of RBG no. ", g.L, l_deg, gn, g.Tag, last,
                false);
  if (last) records::Write_Record(Summary_Unit, "");
}

// Lists a satellite atom with its distance to the first reference atom and, when there is a second
// one, the angle at the first. With listed false nothing is printed.
void Satellite_Distances(int32_t phase, int32_t a, const rb::Group& g, bool listed) {
  const rb::M3& cr = Phase(phase).Cell.Cr_Orth_cel;
  const std::size_t ia = static_cast<std::size_t>(a - 1);
  const int32_t na = rb::RB.AT_GRPNUM[ia];
  const int32_t r1 = g.Ref_Atom[0], r2 = g.Ref_Atom[1];
  const int32_t n1 = rb::RB.AT_GRPNUM[static_cast<std::size_t>(r1 - 1)];
  const rb::V3 x = Xyz(a);
  const float phi = rb::RB.AT_SPH[ia][2];
  const auto zero = [&](int32_t p, int32_t q) {
    Screen_Out(records::Formatted_Text("(' **** The distance (',A,')-(',A,') is zero ****')",
                                       {Label6(p), Label6(q)}));
  };
  // Measured to the position the reference atom had when the group was placed, which is the origin
  // of the satellite.
  const float da = m3::Cartesian_Length(cr, Sub(g.Ref_Xyz[0], x));
  // Coinciding atoms only give a message; the run goes on.
  if (da < 1.0e-6f && listed) zero(a, r1);
  const auto plain = [&]() {
    if (!listed) return;
    Screen_Out(records::Formatted_Text(
        "(1X,I2,3F6.3,F8.3,2(A,I2),2(A,F6.3))",
        {na, x[0], x[1], x[2], Slot(a, 4), " D(", na, "-", n1, ") :", da, "                      RZ:", phi}));
  };
  if (r2 == 0) {
    plain();
    return;
  }
  const float db = m3::Cartesian_Length(cr, Sub(g.Ref_Xyz[1], g.Ref_Xyz[0]));
  if (db < 1.0e-6f && listed) {
    Print_Message(" *** PB of distance in the main chain ***");
    zero(r2, r1);
  }
  const float dc = m3::Cartesian_Length(cr, Sub(g.Ref_Xyz[1], x));
  if (dc < 1.0e-6f && listed) zero(a, r2);
  float alpha = 0.0f;
  // Law of cosines for the angle at the first reference atom: da = db = 1 and dc = 1.4142 give a
  // cosine of 0 and 90 degrees. A zero distance would divide by zero, so alpha then stays 0; the
  // clamp catches cosines that rounding pushes just past 1 or -1.
  if (da >= 1.0e-6f && db >= 1.0e-6f)
    alpha = vdl::numerics::Acosd_sp(
        std::clamp((da * da + db * db - dc * dc) / (2.0f * db * da), -1.0f, 1.0f));
  // An angle of zero, found or left over from a zero distance, gives the short line without the
  // angle.
  if (std::fabs(alpha) > 1.0e-7f && listed) {
    const int32_t n2 = rb::RB.AT_GRPNUM[static_cast<std::size_t>(r2 - 1)];
    Screen_Out(records::Formatted_Text(
        "(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
        {na, x[0], x[1], x[2], Slot(a, 4), na, n1, da, na, n1, n2, alpha, phi}));
  } else {
    plain();
  }
}

// Besides listing, this pass converts the Uij of free atoms, so the full set-up needs it even when
// no group asks for a listing. It reads the group records and counts First_Pass has just made.
void Listing_Pass(int32_t phase, int32_t nat, int32_t offset) {
  Phase_Control& ph = Phase(phase);
  const rb::Rigid_Groups& s = rb::RB;
  const int32_t g0 = s.NGRP_BEFORE[static_cast<std::size_t>(phase - 1)];
  const int32_t g1 = s.NGRP_BEFORE[static_cast<std::size_t>(phase)];
  bool any = false;
  // The phase heading is printed only when at least one group has a negative code.
  for (int32_t g = g0 + 1; g <= g1; ++g) any = any || s.Groups[static_cast<std::size_t>(g - 1)].Kind < 0;
  if (any) {
    Print_Message(" ");
    Print_Message(records::Formatted_Text("(a,i2)", {"==========> Phase ", phase}));
    Out(Listing_Unit, "(/,a,i2)", {" ==========> Phase ", phase});
  }
  for (int32_t g = g0 + 1; g <= g1; ++g) {
    const rb::Group& gr = s.Groups[static_cast<std::size_t>(g - 1)];
    // Only generated groups with the centre-of-mass option are reported here, with or without a
    // negative code. As their stored code becomes 1 or -1, this appears at the set-up that
    // generates them and not at later ones.
    if (std::abs(gr.Kind) != 3 || gr.IPG != 1) continue;
    const rb::V3 c = Add(gr.Origin, m3::Mat_Vec(ph.Cell.Orth_Cr_cel, gr.Com));
    Out(Listing_Unit, "(/,A,I2,A,F8.1,A)", {" => Mass of RBG no.: ", g, " is ", gr.Mass, " atomic units"});
    Out(Listing_Unit, "(A,3F9.4,/)", {" => Fractional coordinates of the Center of Mass:", c[0], c[1], c[2]});
  }
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = offset + i;
    const std::size_t ia = static_cast<std::size_t>(a - 1);
    const int32_t number = s.AT_GRPNUM[ia];
    if (number == 0) {
      // For a free atom a negative position 6 asks for its line in the listing.
      if (Slot(a, 6) < 0.0f)
        Screen_Out(records::Formatted_Text(
            "(1X,A,3F6.3,A,F6.3)", {Label6(a), Slot(a, 1), Slot(a, 2), Slot(a, 3), "  Biso:", Slot(a, 4)}));
      float sum = 0.0f;
      for (int32_t k = 13; k <= 18; ++k) sum += std::fabs(Slot(a, k));
      // With all six values practically zero the atom is taken as isotropic and left as it is.
      if (sum < 1.0e-7f) continue;
      const float kv = Slot(a, 7);
      // A huge or NaN code becomes 2, which the test below refuses, instead of overflowing the
      // conversion to an integer.
      const int32_t k = std::fabs(kv) < 1.0e6f ? static_cast<int32_t>(std::lround(kv)) : 2;
      if (k == 1) {
        Kind_Text = "Uij";
        if (Pcr.IDUM == 0) Pcr.IDUM = 1;
        vdl::cell::Tensor6 u{};
        for (std::size_t m = 0; m < 6; ++m) u[m] = Slot(a, 13 + static_cast<int32_t>(m));
        const vdl::cell::Tensor6 b = vdl::cell::Convert_U_Betas(u, ph.Cell);
        // The betas replace the Uij in the same positions, which is why the code in position 7 has
        // to be cleared afterwards.
        for (std::size_t m = 0; m < 6; ++m) Slot(a, 13 + static_cast<int32_t>(m)) = b[m];
      } else if (k != 0) {
        Fatal("Error in converting atomic temperature factors", "Parameter xl(iat,15) is 1 (Uij)");
      }
      // A negative position 8 asks for the betas to be listed.
      if (Slot(a, 8) < 0.0f) {
        const std::string conv = "==> Converting " + Kind_Text + " factors into Betaij factors";
        const std::initializer_list<records::Item> betas = {
            " Betaij: ", Slot(a, 13), Slot(a, 14), Slot(a, 15), Slot(a, 16), Slot(a, 17), Slot(a, 18)};
        records::Write_Record(Listing_Unit, conv);
        Out(Listing_Unit, "(A,6F10.5)", betas);
        if (k != 0) Print_Message(conv);
        Print_Message(records::Formatted_Text("(A,6F10.5)", betas));
      }
      // Marks the values as betas. If the 1 stayed, the next set-up would convert them a second
      // time.
      Slot(a, 7) = 0.0f;
      continue;
    }
    const int32_t gn = s.AT_GROUP[ia];
    const rb::Group& g = s.Groups[static_cast<std::size_t>(gn - 1)];
    const int32_t n = g.Kind;
    // Headings and group data are written once, at the first atom, ahead of the lines of the
    // members.
    if (number == 1) {
      if (n == -1 || n == -3 || n == -5) {
        Print_Message(" ");
        Print_Message(records::Formatted_Text(
            "(1X,A,A2,A,I2)", {"==> Standard option : rigid-body group ", g.Tag, " Nr ", gn}));
        Out(Listing_Unit, "(/,A,A2,A,I2)", {" ==> Standard option : rigid-body group ", g.Tag, " Nr ", gn});
        if (n == -3) Screen_Out(" ==> Generating spherical coordinates");
      } else if (n == -2) {
        const std::string l1 = Label6(g.Ref_Atom[0]);
        const std::string l2 = g.Ref_Atom[1] != 0 ? Label6(g.Ref_Atom[1]) : l1;
        Screen_Out(records::Formatted_Text(
            "(A,A2,A,I2,A,A,A,A,A,I2)", {" ==> Satellite group ", g.Tag, " Nr ", gn,
                                         "  -> reference atoms : (", l1, ",", l2, ") of group Nr ", g.Ref}));
      }
      if (n < 0 && n != -4)
        Screen_Out(records::Formatted_Text("(A,A2,A,3F6.3,3(A,F6.3))",
                                           {" ", g.Tag, " :", g.Origin[0], g.Origin[1], g.Origin[2],
                                            "    Theta :", g.Theta, "  Phi :", g.Phi, "  Chi :", g.Chi}));
      if (n == -5) TLS_Block(phase, g, gn);
      if (n == -1 || n == -3 || n == -5) {
        const char* header = " Nr   X     Y     Z     Biso      D     Alpha     Rz";
        records::Write_Record(Listing_Unit, header);
        Print_Message(header);
      }
    }
    // The kind decides the form of the line and the sign whether there is one; chains (kind 4) get
    // none here.
    const int32_t kn = std::abs(n);
    if ((kn == 1 || kn == 3 || kn == 5) && n < 0) {
      const rb::V3& sp = s.AT_SPH[ia];
      Screen_Out(records::Formatted_Text("(1X,I2,3F6.3,4F8.3)", {number, Slot(a, 1), Slot(a, 2), Slot(a, 3),
                                                                 Slot(a, 4), sp[0], sp[1], sp[2]}));
    } else if (kn == 2) {
      Satellite_Distances(phase, a, g, n < 0);
    }
  }
}

}  // namespace

// Checks, opens the orientation file once, places the groups and then lists them. Chains are only
// recorded by First_Pass; their atoms are placed by Place_Molecule_Atoms, which is not called
// here.
void Setup_Rigid_Groups(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset) {
  Write_Banner();
  // The arrays must be sized before RB_READY is indexed below; the larger of NPHASE and phase
  // covers either.
  rb::Size_Rigid_Groups(std::max(atom_offset + nat, 1), std::max(Pcr.NPHASE, phase));
  // 1 stands for the full set-up, 2 (in Setup_Atom_Groups) for the reduced one.
  rb::RB.RB_READY[static_cast<std::size_t>(phase - 1)] = 1;
  if (nat > rb::Max_Group_Atoms)
    Fatal("", records::Formatted_Text("(A,I3)",
                                      {" Number of atoms greater than the maximum:", rb::Max_Group_Atoms}));
  const std::size_t ip = static_cast<std::size_t>(phase - 1);
  // Opened at the first full set-up of the phase and only when the run has a file name.
  if (!Ort_Opened[ip] && !vdl::Used(Pcr.File_Names[0]).empty()) {
    Ort_Opened[ip] = true;
    // Written whole from its start: through a temporary, never in place.
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    // Each phase has its own unit, 139 + phase, so phase 2 writes to 141. If the file cannot be
    // opened the run goes on with the flag left unset.
    if (records::Open(139 + phase, detail::Orientation_File_Name(phase), o) == records::Ok)
      detail::Ort_Pending[ip] = 1;
  }
  // Must come before the listing, which reads the groups and positions made here.
  First_Pass(pattern, phase, nat, atom_offset, true);
  Listing_Pass(phase, nat, atom_offset);
}

// Writes no listing and converts no Uij, because Listing_Pass is left out.
void Place_Rigid_Body_Atoms(int32_t phase, int32_t nat, int32_t atom_offset) {
  rb::Size_Rigid_Groups(std::max(atom_offset + nat, 1), std::max(Pcr.NPHASE, phase));
  if (nat > rb::Max_Group_Atoms) return;  // refused at the set-up of the cycles
  rb::RB.RB_READY[static_cast<std::size_t>(phase - 1)] = 1;
  // Positions do not depend on the TLS tensors, so the slots of pattern 1 serve here.
  First_Pass(1, phase, nat, atom_offset, true);
  // Follows First_Pass, which gives it the chains of the phase and their rotations.
  detail::Place_Molecule_Atoms(phase, false);
}

void Setup_Atom_Groups(int32_t phase, int32_t nat, int32_t atom_offset) {
  rb::Size_Rigid_Groups(std::max(atom_offset + nat, 1), std::max(Pcr.NPHASE, phase));
  // Marks the phase as set up in the reduced way, so that it can be told from a full set-up,
  // marked 1.
  rb::RB.RB_READY[static_cast<std::size_t>(phase - 1)] = 2;
  if (nat > rb::Max_Group_Atoms)
    Fatal("", records::Formatted_Text("(A,I3)",
                                      {" Number of atoms greater than the maximum:", rb::Max_Group_Atoms}));
  // The pattern is of no account here: with full false no TLS slots are read. Chains are recorded
  // but their atoms not yet placed.
  First_Pass(1, phase, nat, atom_offset, false);
}

}  // namespace qd::structure_factors
