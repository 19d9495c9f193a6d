// The notes of the phase section that tell what kind of model a phase is
// refined with and which side file it writes.
#include <cstdlib>
#include <string>

#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// A note on the listing, and on the summary with the phase number.
void Note(int32_t p, const std::string& listing, const std::string& summary) {
  Line(Listing, listing);
  // The phase number is put straight after the text, so callers pass a summary text that ends in
  // "for phase:".
  Out(Summary, "(a,i2)", {summary, p});
}

}  // namespace

void Write_Phase_Output_File_Note(int32_t p) {
  const Phase_Control& ph = Phase(p);
  // With More at 0 the value of Jvi is not looked at and no note appears.
  if (ph.More == 0) return;
  const char* text = nullptr;
  switch (ph.Jvi) {
    case 1: text = " => Schakal File (*.sch) is output for phase:"; break;
    case 2: text = " => STRUPLO File (*.sch) is output for phase:"; break;
    case 11:
    case -11:
    case 12:
    case -12: text = " => Clusters of overlapped reflections is output for phase:"; break;
    // Leaving here for other values keeps a null text from reaching the output below.
    default: return;
  }
  Out78("(a,i2)", {text, p});
}

// Besides writing the note it sets Str of the phase to 0, so it cannot be treated as mere output.
// The line on partial structure factors depends on the pair of phase p and pattern n.
void Write_Integrated_Intensity_Note(int32_t p, int32_t n) {
  Phase(p).Str = 0;
  Out78("(a,i2)", {" => Integrated intensities or Flipping Ratios as observations for phase:", p});
  if (Phase_Pat(p, n).Irf == -4) Line78("    Partial Structure Factors, Fp=A+iB, read from file");
}

// The notes are built in independent stages: layer axis, kind of model, helical description and
// time reversal. One phase can therefore get several of them, but only one branch of the model
// chain.
void Write_Phase_Model_Notes(int32_t p) {
  const Phase_Control& ph = Phase(p);
  // The range test also guards the indexing of the two letter strings: axis 2 gives "b" and "y".
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const std::string axis(1, "abc"[ph.Layer_Axis - 1]), coordinate(1, "xyz"[ph.Layer_Axis - 1]);
    const std::string text = " => Layered structure along " + axis + ": " + coordinate +
                             "-coordinates in Angstroms trasformed to fractional ";
    // The text already ends in a blank, so "for phase:" is joined without one, unlike in the notes
    // below.
    Note(p, text, text + "for phase:");
  }
  const int32_t jbt = ph.Jbt;
  // Rigid-body, joint, modulated and user-supplied models are recognised with either sign of Jbt;
  // the symmetry-mode and purely magnetic kinds must match with their sign.
  if (std::abs(jbt) == Abs_Jbt_Rigid_Body) {
    Note(p, " => Structural model: Rigid-Body refinement", " => Rigid-Body refinement for phase:");
    Write_Rigid_Body_Banner(p);
  } else if (jbt == Jbt_Structural_Modes) {
    const std::string text = " => Structural model: Refinement in terms of amplitudes of symmetry modes";
    Note(p, text, text + " for phase:");
  } else if (jbt == Jbt_Magnetic_Modes) {
    const std::string text =
        " => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes";
    Note(p, text, text + " for phase:");
  } else if (jbt == Jbt_Magnetic) {
    Note(p, " => Magnetic Structure Refinement", " => Magnetic Structure Refinement for phase:");
  } else if (jbt == Jbt_Magnetic_Spherical) {
    Note(p, " => Magnetic Structure Refinement (Spherical)",
         " => Magnetic Structure Refinement (Spherical) for phase:");
  } else if (std::abs(jbt) == Abs_Jbt_Crystal_Magnetic || std::abs(jbt) == Abs_Jbt_Modulated) {
    // A modulated phase gets its own line and the cell check, then goes on to the same note as a
    // joint phase.
    if (std::abs(jbt) == Abs_Jbt_Modulated) {
      Line(Listing, " => Modulated structure description");
      // Every reflection sums over the commensurate cell: a cell of too
      // many cells ends the run here, with the vectors that make it.
      std::string why;
      if (!structure_factors::Check_Commensurate_Cell(p, why)) {
        Line(Listing, why);
        // The reason is written to the listing and the console first, because the call after it,
        // with the same argument 1 as Stop_Box, ends the program.
        console::Print_Message_Con(why);
        console::Warning_Message_Con(" Commensurate cell of a modulated phase too large ", 1);
      }
    }
    const std::string text =
        jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
    Note(p, text, text + " for phase:");
  } else if (std::abs(jbt) == Abs_Jbt_User_Magnetic) {
    Note(p, " => Magnetic model provided by user", " => Magnetic model provided by user for phase:");
    Write_Conical_Note(p);
  }
  // Tested apart from the chain above, so the helical note is added to whichever model note was
  // written. The listing gets the full explanation and the summary one line with the phase number.
  if (ph.Hel == 1) {
    Out(Listing, "(a,/,a)",
        {" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
         "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"});
    Out(Summary, "(a,i2)", {" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", p});
  } else if (ph.Hel == 2) {
    Out(Listing, "(a,/,a,/,a,/,a,/,a)",
        {" => Multi Helical structure described in real space",
         "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
         "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
         "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
         "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"});
    Out(Summary, "(a,i2)",
        {" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ", p});
  }
  // A joint or modulated phase marked "Mag" reads the time reversal of its
  // operators.
  if ((std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic || std::abs(ph.Jbt) == Abs_Jbt_Modulated) &&
      ph.Mag_Symm_Below == 1)
    Line(Listing, " => Time reversal operations used to describe magnetic symmetry");
}

}  // namespace qd::setup
