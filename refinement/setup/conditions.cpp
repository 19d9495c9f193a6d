// The run header and the conditions of every pattern: data files and
// title, the side files of a pattern (read in side_files.cpp), and the
// block that tells how the pattern is treated.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/codes.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Writes the run header and, for each pattern, the text that tells how it is treated: kind of
// data, geometry, weighting, background and profile. Write_Run_Header decodes the refinement codes
// before it lists the data files, and Write_Pattern_Conditions loads the side files a pattern
// needs before it calls the describing functions in order. Those functions do more than print:
// they set Xray_Pattern and IPL in the pattern, and Write_Geometry relies on the flag left by
// Write_Data_Kind. Patterns with integrated intensities leave the sequence early, since the later
// lines concern profiles.
void Lines(int unit, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) Line(unit, t);
}

void Write_Profile_Description(int32_t p) {
  const int32_t nprof = Pcr_Pat(p).NPROF;
  const bool tof = Pcr_Pat(p).IXUNIT == 1;
  // This text serves profiles 5 and 12, and the next one serves 7 and 12, so a change to either
  // shows up in two descriptions.
  constexpr std::string_view pv5[] = {" => Pseudo-Voigt function (ETA variable)",
                                      "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                                      "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"};
  constexpr std::string_view tch[] = {
      " => T-C-H Pseudo-Voigt function ",
      "    This function is convoluted with asymmetry due to axial ",
      "    divergence as formulated by: ",
      "     L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27 (1994) 892-900",
      "    and using the method of:",
      "     Gauss-Legendre quadrature over the axial divergence of the beam",
      "    The computation is adapted from the routine published",
      "    with that formulation by the same authors"};
  switch (nprof) {
    case 4:
      Lines(Listing, {" => Tripled pseudo-Voigt function (ETA unique)",
                      "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ",
                      "          D = Shp1*tan(theta)      ", "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case 5:
      for (std::string_view t : pv5) Line(Listing, t);
      break;
    case 6:
      Lines(Listing, {" => Normalized Pearson VII (m exponent variable)",
                      "                 X and Y parameters correspond to:",
                      "                m=m0+100*X/2theta+10000*Y/2theta**2 "});
      break;
    case 7:
      // Profile 7 has two meanings, told apart by the abscissa unit: a time-of-flight function
      // when IXUNIT is 1, otherwise the one with axial divergence.
      if (tof) {
        Lines(Listing, {" => T-C-H Pseudo-Voigt function for Time-of-flight",
                        "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      } else {
        for (std::string_view t : tch) Line(Listing, t);
      }
      break;
    case 8: Line(Listing, " => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case 9:
    case 10:
      Lines(Listing,
            {" => T.O.F Profile Function #1 ", "    Decay double Exponential convoluted with pseudo-Voigt:",
             "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
             "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "});
      break;
    case 11:
      Lines(Listing,
            {" => Split pseudo-Voigt function ", "    For x<=0 eta and FWHM (H) are different than for x>0",
             "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
             "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
             "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
             "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"});
      break;
    case 12:
      for (std::string_view t : pv5) Line(Listing, t);
      // Starts at 1 to leave out the T-C-H title in element 0, because profile 12 has already been
      // titled by the pseudo-Voigt lines.
      for (std::size_t k = 1; k < std::size(tch); ++k) Line(Listing, tch[k]);
      break;
    case 13:
      Lines(Listing,
            {" => T.O.F Profile Function #3 ", "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
             "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    // An unlisted profile number adds no text; the caller has already written the number itself.
    default: break;
  }
}

void Write_Background_Description(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  // The sign is kept apart from the number, and the two together select the method. The same nb =
  // 4 means a cosine Fourier series with sign -1, but linear interpolation between 4 points with
  // another sign.
  const int32_t nb = pc.NBCKGD, sg = pc.Nba_Sign;
  if (nb <= 0) return Line(Listing, " => Background refined by polynomial function");
  if (nb == 1) {
    return Line(Listing, sg == 1 ? " => Background read from file"
                                 : " => Background refined by Debye-like and Polynomial functions");
  }
  // From here nb is at least 2, as the smaller values have returned. Unless the sign is -1, nb is
  // simply the number of background points.
  if (sg != -1)
    return Out(Listing, "(a,i4,a)",
               {" => Background linearly interpolated between the ", nb, " points given"});
  switch (nb) {
    case 2:
      Line(Listing, " => Background adjusted by Fourier filtering ");
      // More than a message: choosing the Fourier filter also sets IPL in the pattern, so this
      // function must run even if its listing is not wanted.
      pc.IPL = 2;
      return;
    case 3: return Line(Listing, " => Background adjusted by 12-terms polynomial function ");
    case 4: return Line(Listing, " => Background adjusted by 12/18-terms cosine Fourier series ");
    case 5: return Line(Listing, " => Background adjusted by 24-terms Chebychev polynomials ");
    // With sign -1 the numbers 2 to 5 name methods, so only 6 and above are read as a number of
    // spline points.
    default:
      return Out(Listing, "(a,i4,a)",
                 {" => Background interpolated by cubic splines between the ", nb, " points given"});
  }
}

void Write_Weighting(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  // Each weighting code has one meaning for integrated intensities and another for profile points.
  // Code 2, for example, gives modified weights for the former and unit weights for the latter.
  const bool integrated = Pcr.ICRYG != 0 || pc.Int_Pattern;
  // WGHT may not be allocated, and indexing it then would be invalid; six zeros stand in, so that
  // the listing still has numbers to print.
  const std::array<float, 6> w = Arr.WGHT.Allocated() ? Arr.WGHT(p).Wght_Coeff : std::array<float, 6>{};
  switch (pc.IWGT) {
    case 1:
      Line(Listing, integrated
                        ? " => Same weights for all reflections will be applied, using average variance"
                        : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      break;
    case 2:
      Line(Listing, integrated ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                               : " => Unit weights will be applied");
      break;
    case 3:
      if (!integrated) {
        Lines(Listing, {" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
                        "    with P = f*max(0,yobs)+(1-f)*ycal"});
        Out(Listing, "(/,a)", {"    User=gigen weighting coefficients:   a        b        d        f"});
        // The profile formula has no c or e term, so elements 2 and 4 are left out and the four
        // numbers fall under a, b, d and f.
        Out(Listing, "(a,4f9.4)", {"    WGHT                            ", w[0], w[1], w[3], w[5]});
      } else {
        Lines(Listing,
              {" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]",
               "    with P = f*max(0,Fo^2)+(1-f)*Fc^2", "    q=exp[c*(sin(theta)/lambda)^2] if c is positive",
               "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative"});
        Out(Listing, "(/,a)",
            {"    User=gigen weighting coefficients:   a        b        c        d        e        f"});
        Out(Listing, "(a,6f9.4)",
            {"    WGHT                            ", w[0], w[1], w[2], w[3], w[4], w[5]});
      }
      break;
    default: Line(Listing, " => Conventional weights: w=1.0/Variance(yobs)"); break;
  }
}

// The data-kind line is a 132-character text, written whole.
void Kind_Line(std::string_view text) { Line78(vdl::Padded(text, 132)); }

void Write_Data_Kind(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  const bool integrated = Pcr.ICRYG != 0 || pc.Int_Pattern;
  const int32_t job = pc.JOBTYP;
  // Job types 0, 1 and 4 are described here, the last two with either sign. Types 2 and 3 are
  // calculations without data and get their line from Write_Geometry.
  if (job == 0) {
    // Later steps depend on this flag: Write_Geometry lists the X-ray geometry by it, and the
    // driver tests it before the note on the low angle scale factor.
    pc.Xray_Pattern = true;
    Kind_Line(integrated
                  ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                  : " => Global Refinement of X-ray powder diffraction data");
    if (pc.IXUNIT == 2) Line78(" => Energy Dispersive X-ray data");
  } else if (std::abs(job) == 1) {
    Kind_Line(
        integrated
            ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios"
            : " => Global Refinement of neutron powder data ");
    if (job < 0) Line78(" => Neutron Time-Of-Flight data");
  } else if (std::abs(job) == 4) {
    Kind_Line(Pcr.ICRYG != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                             : " => Global Refinement of Electron diffraction data ");
    if (job < 0) Line78(" => Calculation of Electron Diffraction structure factors");
  }
}

void Write_Geometry(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  // Job type 2 must set the flag before the test below, otherwise a calculated X-ray pattern would
  // be listed without its geometry.
  if (pc.JOBTYP == 2) {
    pc.Xray_Pattern = true;
    Line(Listing, " => Pattern calculation, X-ray");
  }
  if (pc.Xray_Pattern) {
    switch (pc.ILOR) {
      case 0: Line78("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"); break;
      case -1: Line78("    Lorentz-Polarisation not applied: profile LP-corrected"); break;
      case 1: Line78("    Flat plate with PSD"); break;
      case 2: Line78("    Transmission Geometry (Flat Sample)"); break;
      case -2: Line78("    Debye-Scherrer Geometry (X-rays)"); break;
      case 3: Line78("    Synchrotron Debye-Scherrer Geometry"); break;
      default: break;
    }
  }
  switch (pc.IXUNIT) {
    case 1: Line78(" => Abcisa variable is T.O.F. in microsecs"); break;
    case 2: Line78(" => Abcisa variable is Energy in Kev"); break;
    case 3: Line78(" => Abcisa variable is Q in recipr. Angstr"); break;
    case 4: Line78(" => Abcisa variable is S in recipr. Angstr"); break;
    default: break;
  }
  if (std::abs(pc.JOBTYP) == 3) Line(Listing, " => Pattern calculation, Neutrons");
  if (std::abs(pc.JOBTYP) >= 5) Stop_Box(" Invalid JOBTYP ");
}

}  // namespace

void Write_Run_Header() {
  // The codes are decoded before the count of refined parameters is copied below. The driver
  // decodes them once more after the phases are set up.
  codes::Decode_Refinement_Codes();
  codes::Reset_Unrefined_Codes();
  Arr.NPAR_Varied = Pcr.NREFPAR;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    // Element 0 holds the job code that names output files, so the data file of pattern p is at
    // element p, without the usual shift by one.
    std::string code(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)]));
    // Used can leave nothing of a blank name; one space keeps a visible gap before the extension.
    if (code.empty()) code = " ";
    code += std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
    std::vector<std::string> line = records::Write_Formatted(
        "(a,a,t40,a,f7.4)",
        {" => DAT file code: ", code, " -> Relative contribution:", Pcr_Pat(p).Pattern_Weight});
    // Write_Formatted returns a list of lines, so an empty result is tested before front() is
    // called, which would be undefined on an empty vector.
    Line78(vdl::Padded(line.empty() ? std::string() : line.front(), 132));
  }
  Line(Summary, " => Title:" + Title_Text());
}

void Write_Pattern_Conditions(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  // The numerical profile belongs to the run and not to one pattern: the flag is in Pcr, so a
  // profile already marked as read is not read again for a second pattern with NPROF 8.
  if (pc.NPROF == 8 && !Pcr.Num_Prof_Read) Read_Numerical_Profile();
  if (pc.ICORR != 0) Read_Correction_File(p);
  // True for just three pairs of number and sign: 1 with 1, 2 with -1, and 3 with -1. It is
  // assigned afresh on each call, so no earlier value survives.
  pc.Bkg_File_Flag = (pc.NBCKGD == 1 && pc.Nba_Sign == 1) || (pc.NBCKGD == 2 && pc.Nba_Sign == -1) ||
                     (pc.NBCKGD == 3 && pc.Nba_Sign == -1);
  Out78("(/,a,i3,/)", {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p});
  // Must come before Write_Geometry, which tests the Xray_Pattern flag that this call sets for job
  // type 0.
  Write_Data_Kind(p);
  if (pc.ICORR != 0) Line78(" => Intensities corrections in file *.cor");
  // With ICRYG set, the block ends after the kind of data, so title, counts and weights are not
  // listed for the pattern.
  if (Pcr.ICRYG != 0) return;
  Write_Geometry(p);
  Out(Listing, "(a,/)", {" => Title:" + Title_Text()});
  // NSCAT can be negative, and its size alone is the number of factors, so -3 is listed as 3.
  Out(Listing, "(a,i4,/,a,i4,/,a,i4)",
      {" => Number of phases: ", Pcr.NPHASE, " => Number of excluded regions: ", pc.NEXCRG,
       " => Number of scattering factors supplied: ", std::abs(pc.NSCAT)});
  switch (pc.NORI) {
    case 1: Line(Listing, " => March-Dollase model for preferred orientation"); break;
    case 2: Line(Listing, " => Multi-axial March-Dollase model for preferred orientation"); break;
    case 3: Line(Listing, " => Multi-axial March-Dollase-Wright model for preferred orientation"); break;
    default: break;
  }
  Write_Weighting(p);
  // An integrated pattern still gets its weighting, but has no profile points, so asymmetry,
  // background and profile are left out. The IPL setting for the Fourier filter is then not
  // reached either.
  if (pc.Int_Pattern) return;
  Line(Listing, " => Asymmetry correction as in J. Appl. Cryst. 26 (1993) 128-129");
  Write_Background_Description(p);
  Out78("(a,i4,a)", {" => The ", pc.NPROF, "th default profile function was selected"});
  Write_Profile_Description(p);
}

}  // namespace qd::setup
