// The listing, the intensity file and the rejection file.
#include "redux/reduction/output.hpp"

#include <cmath>

#include "redux/reduction/internal.hpp"
#include "redux/reduction/state.hpp"
#include "redux/reduction/treatment.hpp"
#include "redux/twin/twin.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k_listing.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/reflections/asu.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/state.hpp"

namespace redux::reduction {

namespace {

using detail::Both;
using detail::File;
using detail::Intensities;
using detail::Listing;
using detail::Rejections;
using detail::Stop;

const char* Dubious(int32_t mark) { return mark != 0 ? " <- Dubious reflection" : ""; }

std::string Trim(const std::string& s) { return vdl::Trimmed(s, vdl::Trim::Trailing); }

// ini counts from 1, so ini = 1 is Table[0]. The writers take angles, code and lambda from this
// first member because they average none of these, which means the table must keep its order once
// the groups exist.
const Measured_Reflection& Head(const Equivalent_Group& g) {
  return Table[static_cast<std::size_t>(g.ini - 1)];
}

void Layout_Description() {
  const char* const angles4 = " For reading the items: Numor, h k l Int Sigma theta omega chi phi";
  // Where a case spells out a format, it is a separate copy of the literal in Read_Reflections, so
  // a changed layout has to be changed in both places.
  switch (Control.hkl_t) {
    case 0:
      File(Listing, "(a,/)",
           {" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"});
      break;
    case 1:
      File(Listing, "(a,/)", {" Format of the reflections file =>  FREE format:  h k l intens sigma "});
      break;
    case 2:
      File(Listing, "(a)", {" Data from Tallor (two lines per reflection) *.fsq           "});
      File(Listing, "(a)", {" Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) "});
      File(Listing, "(a,/)", {" For reading the items: Numor, h k l Int Sigma gamma nu phi"});
      break;
    case 3:
      File(Listing, "(a)", {" Data in Quandrel *.int format           "});
      File(Listing, "(a)", {" Format of the reflections read in the file "});
      File(Listing, "(a,/)", {" For reading the items:  h k l Int Sigma angles(1:4)"});
      break;
    case 4:
      File(Listing, "(a)", {" Data from Tallor (1 line per reflection) *.tlr (hkl-integer)      "});
      File(Listing, "(a)", {" Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) "});
      File(Listing, "(a,/)", {angles4});
      break;
    case 5:
      File(Listing, "(a)", {" Data from Tallor (1 line per reflection) *.tlr (hkl-real)"});
      File(Listing, "(a)", {" Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) "});
      File(Listing, "(a,/)", {angles4});
      break;
    case 6:
      File(Listing, "(a)", {" Data from Tallor (1 line per reflection) *.tlr (hkl-real) hazel-ORX"});
      File(Listing, "(a)", {" Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) "});
      File(Listing, "(a,/)", {angles4});
      break;
    case 7:
      File(Listing, "(a)", {" Data from SXD in format adequate for Quandrel"});
      // This layout's format comes from the data file, so the text that was read is shown.
      File(Listing, "(a,a)", {" Format of the reflections file => ", Trim(Record_Format)});
      File(Listing, "(a,/)",
           {Control.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                               : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "});
      break;
    case 8:
      File(Listing, "(a)", {" Data from rowan file (1 line per reflection) *.bpbres (hkl-real) rowan-KLX"});
      File(Listing, "(a)", {" (Warning: if the orientation of the crytal is not in a  "});
      File(Listing, "(a)", {"  symmetry direction, use 'P 1' as space group)"});
      File(Listing, "(a)", {" Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) "});
      File(Listing, "(a,/)", {" For reading the items: Numor, h k l omega gamma nu R Sigma(R) "});
      break;
    case 9:
      File(Listing, "(a)", {" Data from Modified Tallor (1 line per reflection) *.tlr (hkl-real)"});
      File(Listing, "(a)", {" Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) "});
      File(Listing, "(a,/)", {angles4});
      break;
    default: break;
  }
}

// A record of layout 7's own format with a text at its end.
std::string Record_Format_With_Text() {
  // Trailing blanks go first so that the last character is the closing parenthesis, which is then
  // replaced: (3i4,2f8.2) becomes (3i4,2f8.2,a). The added field takes the text of Dubious.
  std::string f = Trim(Record_Format);
  if (!f.empty() && f.back() == ')') f.pop_back();
  return f + ",a)";
}

// The representative in the asymmetric unit. Without the Friedel law in a
// group not centric at the origin, h and -h are distinct reflections: the
// representative then stays an image of h under the rotations, never its
// Friedel mate.
std::array<int32_t, 3> Asu(const std::array<int32_t, 3>& h) {
  // The usual representative is good enough if Friedel mates count as equal, if the group is
  // centric at the origin, or if a rotation already leads from h to it.
  const std::array<int32_t, 3> a = vdl::reflections::Get_Asu_Hkl(h, Group);
  if (Control.friedel || Group.Centrosymmetry_Code == 2 ||
      vdl::reflections::Are_Hkl_Equivalent(h, a, Group, false))
    return a;
  // Here the representative was reached through the Friedel mate. Taking that of -h and reversing
  // its signs stays on the side of h: without rotations, if (-1, 0, 0) was mapped to (1, 0, 0),
  // the result is (-1, 0, 0) again.
  const std::array<int32_t, 3> m = vdl::reflections::Get_Asu_Hkl({-h[0], -h[1], -h[2]}, Group);
  return {-m[0], -m[1], -m[2]};
}

void Powder() {
  File(Intensities, "(a)", {Control.title});
  File(Intensities, "(a)", {"Intensities to be read from Quandrel JBT=-3, IRF=2"});
  for (const Equivalent_Group& g : Groups) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // Both the square root and the division by f below depend on it.
    if (!(g.intensity > 0.0f))
      Stop(" => Reflection " + std::to_string(g.hkl[0]) + " " + std::to_string(g.hkl[1]) + " " +
           std::to_string(g.hkl[2]) + " has an averaged intensity of " + records::Write_List({g.intensity}) +
           ": no structure-factor amplitude for POWDER (look at SCALE and the intensities)");
    const auto a = Asu(g.hkl);
    // The amplitude is the square root of the intensity, and its error follows as sigma / (2 f).
    // An intensity of 100 with sigma 4 gives f = 10 and an error of 0.2.
    const float f = std::sqrt(g.intensity);
    File(Intensities, "(3i4,i6,2f14.4)",
         {a[0], a[1], a[2], vdl::reflections::Get_Hkl_Multiplicity(a, Group, Control.friedel), f,
          0.5f * g.sigma / f});
  }
}

void With_Kvec() {
  const Reduction_Control& c = Control;
  const bool l7 = c.hkl_t == 7;
  // For layout 7 the header lines were already copied to this unit while the data were read, so a
  // title or format written here would come on top of them.
  if (!l7) {
    File(Intensities, "(a)", {c.title});
    File(Intensities, "(a)", {"(3i4,i5,2F14.4,i5,4f8.2)"});
    File(Intensities, "(f9.5,a)", {c.wave, c.hkl_t == 8 ? "   2   0" : "   0   0"});
  }
  // Writes a record in the columns of the input file: averaged intensity and sigma, the arm in the
  // place of the vector number, and the remaining items from the group's first reflection.
  const auto l7_record = [&](const Equivalent_Group& g, int32_t arm, float in, float sig) {
    const Measured_Reflection& r = Head(g);
    File(Intensities, Record_Format_With_Text(),
         {g.hkl[0], g.hkl[1], g.hkl[2], arm, in, sig, r.code, r.lambda, r.two_theta, r.absorption, r.tbar,
          Dubious(g.dubious)});
  };
  // Gk is filled by Write_Listing_Head, which therefore has to run before this.
  const Vec3R& k1 = Gk.arms[0];
  if (c.domain) {
    // If k and -k are equivalent one vector describes the averaged data; otherwise both are
    // listed, -k as number 2.
    if (Gk.minus_k_equivalent) {
      File(Intensities, "(i6,a)",
           {1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)"});
      File(Intensities, "(i4,3f10.4)", {1, k1[0], k1[1], k1[2]});
    } else if (!l7) {
      File(Intensities, "(i6,a)", {2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)"});
      File(Intensities, "(i4,3f10.4)", {1, k1[0], k1[1], k1[2]});
      File(Intensities, "(i4,3f10.4)", {2, -k1[0], -k1[1], -k1[2]});
    }
    // Each set refers to its group by position in Groups, counted from 0, and brings its own
    // averaged intensity and sigma. Indices, arm and the dubious mark are still taken from the
    // group.
    const std::vector<Domain_Set> sets = Domain_Average();
    for (const Domain_Set& s : sets) {
      const Equivalent_Group& g = Groups[s.group];
      const Measured_Reflection& r = Head(g);
      if (l7)
        l7_record(g, g.arm, s.intensity, s.sigma);
      else
        File(Intensities, "(3i4,i5,2f14.4,i5,4f8.2,a,f8.2,i5,a)",
             {g.hkl[0], g.hkl[1], g.hkl[2], g.arm, s.intensity, s.sigma, 1, r.key, r.angle[0], r.angle[1],
              r.angle[2], "     ", s.spread, s.count, Dubious(g.dubious)});
    }
    detail::Screen("(a,i6)",
                   {" => Number of domain-averaged reflections    : ", static_cast<int32_t>(sets.size())});
    // Domain-averaged data are complete at this point; the list of all arms and the single groups
    // below belong to the run without averaging.
    return;
  }
  // Without domain averaging the whole star is listed. Arms are numbered from 1 in the file and
  // from 0 in Gk.arms.
  File(Intensities, "(i6,a)", {Gk.n_arms, "  ! Number of Propagation vectors (star_k)"});
  for (int32_t i = 0; i < Gk.n_arms; ++i) {
    const Vec3R& k = Gk.arms[static_cast<std::size_t>(i)];
    File(Intensities, "(i4,3f10.4)", {i + 1, k[0], k[1], k[2]});
  }
  for (const Equivalent_Group& g : Groups) {
    const Measured_Reflection& r = Head(g);
    if (l7)
      l7_record(g, g.arm, g.intensity, g.sigma);
    else
      File(Intensities, "(3i4,i5,2f14.4,i5,4f8.2,a)",
           {g.hkl[0], g.hkl[1], g.hkl[2], g.arm, g.intensity, g.sigma, 1, r.key, r.angle[0], r.angle[1],
            r.angle[2], Dubious(g.dubious)});
  }
}

// Goes through the groups and asks the twin law which domains contribute to each. A group with no
// contributing domain goes to the rejection file; the others give one record per contributing
// domain in the intensity file.
void Twinned() {
  Both("(/,a)", {" => Indices have been transformed according to TWIN commands "});
  const twin::Twin_Law& law = twin::Law;
  const auto nd = static_cast<std::size_t>(law.n_domains);
  twin::Domain_Result d;
  bool first_rejection = true;
  for (const Equivalent_Group& g : Groups) {
    const Measured_Reflection& r = Head(g);
    const std::array<float, 4> angles = {r.key, r.angle[0], r.angle[1], r.angle[2]};
    // The indices are those of the group's first reflection as stored in the table, possibly
    // fractional, and not the group's integer hkl. Twin_Group is a blank group when the twin law
    // brought no symbol.
    twin::Get_Domain_Contributions(r.h, d, &angles, &Twin_Group);
    // l is the first domain marked 1; the value nd, one past the last domain, stands for none
    // found.
    std::size_t l = nd;
    for (std::size_t i = 0; i < nd; ++i)
      if (d.c[i] == 1) {
        l = i;
        break;
      }
    // The totals gathered here are printed by Write_Final_Statistics, so the intensity file has to
    // be written before the statistics.
    if (l == nd) {
      ++Totals.domain_rejected;
      Totals.domain_rejected_sum += g.intensity;
      // The heading is written with the first rejection, so a run without any leaves no empty list
      // behind.
      if (first_rejection)
        File(Rejections, "(/,a,/)", {" => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:"});
      first_rejection = false;
      File(Rejections, "(/,a,3f6.2,2f10.2,a)",
           {" => Reflection:", r.h[0], r.h[1], r.h[2], g.intensity, g.sigma,
            " has been rejected for the present TWIN LAW"});
      for (std::size_t i = 0; i < nd; ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        // No domain is marked 1 in this branch, so a nonzero mark is one of the other values,
        // reported as forbidden by the space group. A zero mark prints the indices alone.
        if (d.c[i] != 0)
          File(Rejections, "(a,i3,a,3f6.2,a)",
               {"                Domain:", n, "    -> ", d.hd[i][0], d.hd[i][1], d.hd[i][2],
                " Forbidden in " + Trim(law.spg_symbol)});
        else
          File(Rejections, "(a,i3,a,3f6.2)",
               {"                Domain:", n, "    -> ", d.hd[i][0], d.hd[i][1], d.hd[i][2]});
      }
      continue;
    }
    // Walks from the last domain down to l + 1: with nd = 3 and l = 0 it visits 2, then 1. The
    // comparison comes before the decrement, which keeps the unsigned index from wrapping. These
    // extra domains are written with intensity -1 and sigma 0, ahead of the record that holds the
    // measured value.
    for (std::size_t i = nd; i-- > l + 1;)
      if (d.c[i] == 1)
        File(
            Intensities, "(3i4,2f14.4,i5)",
            {Nint(d.hd[i][0]), Nint(d.hd[i][1]), Nint(d.hd[i][2]), -1.0f, 0.0f, static_cast<int32_t>(i + 1)});
    // The record of domain l closes the set and carries the intensity for all the domains listed
    // just before it. Domain numbers in the file start at 1.
    File(Intensities, "(3i4,2f14.4,i5,4f8.2,a)",
         {Nint(d.hd[l][0]), Nint(d.hd[l][1]), Nint(d.hd[l][2]), g.intensity, g.sigma,
          static_cast<int32_t>(l + 1), r.key, r.angle[0], r.angle[1], r.angle[2], Dubious(g.dubious)});
  }
}

void Plain() {
  const Reduction_Control& c = Control;
  // Layout 7 brought its own header, copied during reading, so title, format and wavelength lines
  // are for the other layouts.
  if (c.hkl_t != 7) {
    File(Intensities, "(a)", {c.title});
    if (c.hkl_t == 8) {
      File(Intensities, "(a)", {"(3i4,2f10.6,i5,f8.5,3f8.2,a)"});
      if (!c.twin) {
        File(Intensities, "(a)", {"! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf"});
        File(Intensities, "(f9.5,a)", {c.wave, "    2       0      0.9400    0.9400    0      0       0"});
      }
    } else {
      File(Intensities, "(a)", {"(3i4,2F14.4,i5,4f8.2)"});
      if (!c.twin) File(Intensities, "(f9.5,a)", {c.wave, "   0   0"});
    }
    // With a twin law this line replaces either of the two wavelength lines above, so each run
    // writes exactly one.
    if (c.twin) File(Intensities, "(f9.5,a)", {c.wave, "   0   1"});
  }
  // The header must be out before this point, because Twinned writes nothing but records.
  if (c.twin) return Twinned();
  for (const Equivalent_Group& g : Groups) {
    const Measured_Reflection& r = Head(g);
    if (c.hkl_t == 7) {
      File(Intensities, Record_Format_With_Text(),
           {g.hkl[0], g.hkl[1], g.hkl[2], g.intensity, g.sigma, r.code, r.lambda, r.two_theta, r.absorption,
            r.tbar, Dubious(g.dubious)});
    } else if (c.hkl_t == 8) {
      // The angles are stored as omega, nu, gamma, so this call passes gamma, omega, nu.
      const Vec3R z = twin::Calc_Z1_Normal_Beam(c.wave, r.angle[2], r.angle[0], r.angle[1]);
      const float z2 = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
      // One minus the squared share of the third component, that is the squared sine of the angle
      // between z and the third axis. For z = (0.3, 0, 0.4) it is 1 - 0.16 / 0.25 = 0.36. A zero
      // vector gives 0 instead of a division by zero.
      const float cz = z2 > 0.0f ? 1.0f - z[2] * z[2] / z2 : 0.0f;
      File(Intensities, "(3i4,2f10.6,i5,f8.5,3f8.2,a)",
           {g.hkl[0], g.hkl[1], g.hkl[2], g.intensity, g.sigma, 1, cz, 0.0f, 0.0f, 0.0f, Dubious(g.dubious)});
    } else {
      // In this branch the indices are moved to the asymmetric unit; layouts 7 and 8 write them as
      // the group holds them.
      const auto a = Asu(g.hkl);
      File(Intensities, "(3i4,2f14.4,i5,4f8.2,a)",
           {a[0], a[1], a[2], g.intensity, g.sigma, 1, r.key, r.angle[0], r.angle[1], r.angle[2],
            Dubious(g.dubious)});
    }
  }
}

void Build_Group(const std::string& symbol, vdl::symmetry::Space_Group& group, const std::string& where) {
  // The error state is shared by the symmetry routines, so it is cleared first; a failure left by
  // an earlier symbol would otherwise be blamed on this one.
  vdl::symmetry::Init_Err_Symmetry();
  vdl::symmetry::Set_SpaceGroup(symbol, group);
  // A group without operators is refused as well, even if no error was raised. The where text
  // tells the user which input to correct.
  if (vdl::symmetry::Err_Symmetry || group.Operators.empty())
    Stop(" => " + where + ": the space-group symbol \"" + Trim(symbol) +
         "\" is not understood:" + vdl::symmetry::Err_Symmetry_Mess);
}

}  // namespace

// Does more than print: it scales the table and sets up Group, Twin_Group and Gk, on which the
// intensity file depends. It belongs after the reading and before any averaging, and should run
// once, as a second call would apply the scale again.
void Write_Listing_Head() {
  const Reduction_Control& c = Control;
  for (const char* l :
       {"       ===============================", "       DATA REDUCTION PROGRAM: Redux",
        "       ===============================", "          TMV-KLX version:30-5-2006", "       "})
    File(Listing, "(a)", {l});
  if (c.interactive)
    File(Listing, "(a)", {" Control file: interactive"});
  else
    File(Listing, "(a,a)", {" Control file: ", Trim(c.control_file)});
  const std::string code = Trim(c.output_code);
  File(Listing, "(a,a)", {" Input   file: ", Trim(c.reflection_file)});
  File(Listing, "(a,a)", {" Output  file: ", code + ".out"});
  File(Listing, "(a,a)", {" Reflex  file: ", code + ".int"});
  File(Listing, "(a,a,/,/)", {" Reject  file: ", code + ".rej"});
  Layout_Description();
  File(Listing, "(a,i6)", {" => Number of reflections read: ", static_cast<int32_t>(Table.size())});
  if (c.scale_given) {
    File(Listing, "(a,f8.4,a)",
         {" => A scale factor ", c.scale, " has been applied to intensities and sigmas "});
    // Intensity and sigma get the same factor, so their ratio does not change. This comes after
    // the floors set on reading: a scale of 0.5 turns the lowest intensity of 0.0001 into 0.00005.
    for (Measured_Reflection& r : Table) {
      r.intensity *= c.scale;
      r.sigma *= c.scale;
    }
  }
  if (Real_Indices) Both("(a)", {" => hkl indices will be treated as real numbers "});
  if (c.kvec_given)
    File(Listing, "(a,3f8.4)", {" => Input propagation vector: ", c.kvec[0], c.kvec[1], c.kvec[2]});
  Both("(a)",
       {c.stati ? " => Statistical errors are considered for sigmas of average intensisites (propagation "
                  "error formula)"
                : " => Statistics is NOT considered for sigmas of average intensities: exp. variance "
                  "weighted with 1/sigmas^2"});
  // A working copy, so Control.kvec keeps the vector as entered while the propagation group below
  // is built from the transformed one.
  Vec3R k = c.kvec;
  if (c.trans_given) {
    File(Listing, "(a)", {" => Input indices trasformed with matrix: "});
    const char* const lead[] = {"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
    const char* const tail[] = {" )   (Hold)", " )   (Kold)", " )   (Lold)"};
    for (std::size_t i = 0; i < 3; ++i)
      File(Listing, "(a,3f7.2,a)", {lead[i], c.trans[i][0], c.trans[i][1], c.trans[i][2], tail[i]});
    if (c.kvec_given) {
      // The same matrix as for the indices, which keeps satellites consistent: transforming h + k
      // gives the same as adding the transformed h and k.
      k = vdl::math3d::Mat_Vec(c.trans, c.kvec);
      File(Listing, "(a,3f8.4)", {" => Transformed propagation vector: ", k[0], k[1], k[2]});
    }
  }
  File(Listing, "(/,a,a)", {" => Input Space Group Symbol: ", Trim(c.spgr)});
  // Must come before the Friedel question and the propagation group, since both look at Group.
  Build_Group(c.spgr, Group,
              c.interactive ? std::string("the console answer")
                            : "File " + c.control_file + ", line " + std::to_string(c.spgr_line) + ", SPGR");
  vdl::symmetry::Write_SpaceGroup(Group, Listing);
  if (c.cell_given) vdl::cell::Write_Crystal_Cell(c.cell, Listing);
  // Reset first, so that Twinned gets a blank group and not one from before when there is no
  // TWIN_spg symbol.
  Twin_Group = vdl::symmetry::Space_Group{};
  if (c.twin) {
    // A block that stopped at a faulty item has no domains to reduce with.
    if (!twin::Law.complete)
      Stop(" => File " + c.control_file +
           ": the twin-law block was not read to its end (see the message above)");
    bool error = false;
    std::string message;
    // The cell is optional here: without one a null pointer is passed, and a twin law that cannot
    // be written comes back through error and stops the run.
    twin::Write_Twin_Law(Listing, c.cell_given ? &c.cell : nullptr, error, message);
    if (error) Stop(message + " (file " + c.control_file + ")");
    if (twin::Law.spg_given) {
      Build_Group(twin::Law.spg_symbol, Twin_Group, "File " + c.control_file + ", TWIN_spg");
      File(Listing, "(/,a)",
           {"     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES"});
      File(Listing, "(a)", {"     " + std::string(74, '=')});
      vdl::symmetry::Write_SpaceGroup(Twin_Group, Listing);
    }
  }
  // Asked at the console when the group's code is 1. An answer starting with n or N switches the
  // law off; anything else, an empty answer included, leaves the setting alone. Asu and the
  // multiplicities of Powder depend on it.
  if (c.interactive && Group.Centrosymmetry_Code == 1) {
    std::string a;
    (void)vdl::messages::Ask(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ", a);
    a = vdl::Trimmed(a, vdl::Trim::Both);
    if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) Control.friedel = false;
  }
  if (c.kvec_given) {
    // Needs both the finished space group and the transformed vector. The domain test below and
    // With_Kvec read the arms found here.
    vdl::magnetic::Set_Group_k(k, Group, Gk);
    vdl::magnetic::Write_Propagation_Vector_Group(Gk, Listing);
    // Averaging over domains multiplies by the arms that k and -k do not
    // share: with a single arm and k not equivalent to -k there are none.
    if (c.domain && Domain_Multiplier() == 0)
      Stop(
          " => DOMAIN with the propagation vector of a single arm not equivalent to -k: there are no other "
          "domains to average (file " +
          c.control_file + ")");
  }
  // The rule of 74 or 69 signs matches the length of the title above it, so a reworded title needs
  // a new count.
  if (c.trans_given) {
    File(Listing, "(/,a)",
         {"    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE"});
    File(Listing, "(a,/)", {"    " + std::string(74, '=')});
  } else {
    File(Listing, "(/,a)", {"    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION"});
    File(Listing, "(a,/)", {"    " + std::string(69, '=')});
  }
  File(
      Listing, "(a)",
      {c.kvec_given
           ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv    "
             "   Numor    2Theta"
           : "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta"});
}

void Write_Intensity_File() {
  // The order decides when several options are set: powder output comes before a propagation
  // vector, and a twin law takes effect only in Plain, when neither of the two applies.
  if (Control.powder) return Powder();
  if (Control.kvec_given) return With_Kvec();
  Plain();
}

// The domain rejections are counted while the intensity file is written, so this call has to
// follow Write_Intensity_File.
void Write_Final_Statistics() {
  const Run_Totals& t = Totals;
  // With first set, the format starts with a slash, which puts an empty line between this block
  // and what was printed before.
  const auto ints = [](const char* text, int32_t v, bool first) {
    Both(first ? "(/,a,i10)" : "(a,i10)", {text, v});
  };
  ints(" => Number of reflections read               : ", static_cast<int32_t>(Table.size()), true);
  ints(" => Number of valid independent   reflections: ", static_cast<int32_t>(Groups.size()), false);
  ints(" => Number of obs. with equival.  reflections: ", t.with_equivalents, false);
  ints(" => Number of rejected (absences) reflections: ", t.absences, false);
  Both("(a,f10.2)", {" => R-internal for equivalent reflections (%): ", t.r_internal});
  Both("(a,f10.2)", {" => R-weighted for equivalent reflections (%): ", t.r_weighted});
  Both("(a,f10.2)", {" => Average Intensity of reflections         : ", t.average_intensity});
  Both("(a,f10.2)", {" => Average sigma for equivalent reflections : ", t.average_sigma});
  if (Control.twin) {
    ints(" => Number of domain rejected reflections    : ", t.domain_rejected, false);
    // With no rejected reflection the average is printed as 0 to avoid dividing by zero. Three
    // rejections with a sum of 45 print 15.00.
    Both("(a,f10.2)",
         {" => Average intensity of domain rejected ref.: ",
          t.domain_rejected == 0 ? 0.0f : static_cast<float>(t.domain_rejected_sum / t.domain_rejected)});
  }
}

}  // namespace redux::reduction
