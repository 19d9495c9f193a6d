// The run header and the conditions of every pattern: data files and
// title, the side files of a pattern (numerical profile, intensity
// corrections), and the block that tells how the pattern is treated.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/codes.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

constexpr int Cor_Unit = 25;
constexpr int Shp_Unit = 24;
constexpr int32_t Max_Num_Prof_Points = peak_shapes::NPR;
constexpr int32_t Max_Num_Prof_Columns = peak_shapes::INPR;

void Lines(int unit, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) Line(unit, t);
}

void Stop_In_File(const std::string& file, int32_t line, std::string_view box) {
  std::string where = " => File: " + file;
  if (line > 0) where += "  line: " + std::to_string(line);
  console::Print_Message_Con(where);
  Stop_Box(box);
}

// Values read list-directed, one token at a time, over the records of a
// unit; the line of the last token is kept for messages.
struct Token_Reader {
  Token_Reader(int u, int32_t l) : unit(u), line(l) {}
  int unit;
  int32_t line = 0;
  std::vector<std::string> tokens;
  std::size_t next = 0;

  bool Token(std::string& t) {
    while (next >= tokens.size()) {
      std::string record;
      if (records::Read_Record(unit, record) != records::Ok) return false;
      ++line;
      tokens.clear();
      next = 0;
      std::string cur;
      for (char c : record + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
          if (!cur.empty()) tokens.push_back(cur);
          cur.clear();
        } else {
          cur += c;
        }
      }
    }
    t = tokens[next++];
    return true;
  }
  template <typename T>
  bool Value(T& v) {
    std::string t;
    return Token(t) && records::Read_List(t, {v}) == records::Ok;
  }
};

void Write_Profile_Description(int32_t p) {
  const int32_t nprof = Pcr_Pat(p).NPROF;
  const bool tof = Pcr_Pat(p).IXUNIT == 1;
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
      for (std::size_t k = 1; k < std::size(tch); ++k) Line(Listing, tch[k]);
      break;
    case 13:
      Lines(Listing,
            {" => T.O.F Profile Function #3 ", "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
             "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    default: break;
  }
}

void Write_Background_Description(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  const int32_t nb = pc.NBCKGD, sg = pc.Nba_Sign;
  if (nb <= 0) return Line(Listing, " => Background refined by polynomial function");
  if (nb == 1) {
    return Line(Listing, sg == 1 ? " => Background read from file"
                                 : " => Background refined by Debye-like and Polynomial functions");
  }
  if (sg != -1)
    return Out(Listing, "(a,i4,a)",
               {" => Background linearly interpolated between the ", nb, " points given"});
  switch (nb) {
    case 2:
      Line(Listing, " => Background adjusted by Fourier filtering ");
      pc.IPL = 2;
      return;
    case 3: return Line(Listing, " => Background adjusted by 12-terms polynomial function ");
    case 4: return Line(Listing, " => Background adjusted by 12/18-terms cosine Fourier series ");
    case 5: return Line(Listing, " => Background adjusted by 24-terms Chebychev polynomials ");
    default:
      return Out(Listing, "(a,i4,a)",
                 {" => Background interpolated by cubic splines between the ", nb, " points given"});
  }
}

void Write_Weighting(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const bool integrated = Pcr.ICRYG != 0 || pc.Int_Pattern;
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
  if (job == 0) {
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
  codes::Decode_Refinement_Codes();
  codes::Reset_Unrefined_Codes();
  Arr.NPAR_Varied = Pcr.NREFPAR;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    std::string code(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)]));
    if (code.empty()) code = " ";
    code += std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
    std::vector<std::string> line = records::Write_Formatted(
        "(a,a,t40,a,f7.4)",
        {" => DAT file code: ", code, " -> Relative contribution:", Pcr_Pat(p).Pattern_Weight});
    Line78(vdl::Padded(line.empty() ? std::string() : line.front(), 132));
  }
  Line(Summary, " => Title:" + Title_Text());
}

void Write_Pattern_Conditions(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.NPROF == 8 && !Pcr.Num_Prof_Read) Read_Numerical_Profile();
  if (pc.ICORR != 0) Read_Correction_File(p);
  pc.Bkg_File_Flag = (pc.NBCKGD == 1 && pc.Nba_Sign == 1) || (pc.NBCKGD == 2 && pc.Nba_Sign == -1) ||
                     (pc.NBCKGD == 3 && pc.Nba_Sign == -1);
  Out78("(/,a,i3,/)", {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p});
  Write_Data_Kind(p);
  if (pc.ICORR != 0) Line78(" => Intensities corrections in file *.cor");
  if (Pcr.ICRYG != 0) return;
  Write_Geometry(p);
  Out(Listing, "(a,/)", {" => Title:" + Title_Text()});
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
  if (pc.Int_Pattern) return;
  Line(Listing, " => Asymmetry correction as in J. Appl. Cryst. 26 (1993) 128-129");
  Write_Background_Description(p);
  Out78("(a,i4,a)", {" => The ", pc.NPROF, "th default profile function was selected"});
  Write_Profile_Description(p);
}

void Read_Correction_File(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(21, p, 0);
  if (Msg.Open_Error) return console::Open_Error_Message_Con(1);
  const std::string file = console::Open_File_Name;
  std::string title;
  (void)records::Read_Record(Cor_Unit, title);
  Token_Reader in{Cor_Unit, 1};
  if (pc.ICORR == 1) {
    pc.NCorr = 0;
    for (int32_t j = 0; j < Corr_Table_Size; ++j) {
      float a = 0.0f, b = 0.0f;
      const int rc = records::Read_List(Cor_Unit, {a, b});
      if (rc == records::End_Of_File) break;
      if (rc != records::Ok)
        return Stop_In_File(file, j + 2, " Error reading the intensity-correction file ");
      pc.Corr_A[static_cast<std::size_t>(j)] = a;
      pc.Corr_B[static_cast<std::size_t>(j)] = b;
      ++pc.NCorr;
    }
  } else if (pc.ICORR == 2) {
    int32_t state = 0, kind = 0, n = 0;
    if (!in.Value(state) || !in.Value(kind) || !in.Value(n))
      return Stop_In_File(file, in.line, " Error reading the intensity-correction file ");
    if (n < 0 || n > Corr_Table_Size)
      return Stop_In_File(file, in.line, " Too many entries in the intensity-correction file (at most 150) ");
    if (kind == 2 && (state == 1 || state == 2) && (n < 3 || n % 2 == 0))
      return Stop_In_File(file, in.line,
                          " A correction of form 2 needs an odd number of coefficients, at least 3 ");
    pc.Corr_State = state;
    pc.Corr_Kind = kind;
    pc.NCorr = n;
    in.tokens.clear();  // each read starts on a new record
    for (int32_t j = 0; j < n && (state == 1 || state == 2); ++j) {
      const auto k = static_cast<std::size_t>(j);
      if (!in.Value(pc.Corr_B[k]) || (state == 2 && !in.Value(pc.Corr_A[k])))
        return Stop_In_File(file, in.line, " Error reading the intensity-correction file ");
    }
  }
  (void)records::Close(Cor_Unit);
}

void Read_Numerical_Profile() {
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(20, 0, 0);
  if (Msg.Open_Error) return console::Open_Error_Message_Con(1);
  const std::string file = console::Open_File_Name;
  std::string title;
  (void)records::Read_Record(Shp_Unit, title);
  Token_Reader in{Shp_Unit, 1};
  int32_t n = 0, m = 0;
  const std::string_view bad = " Error reading the numerical profile file ";
  if (!in.Value(n) || !in.Value(m)) return Stop_In_File(file, in.line, bad);
  if (n > Max_Num_Prof_Points) return Stop_Box(" => Too many points in numerical profile!");
  if (m > Max_Num_Prof_Columns) return Stop_Box(" => Too many columns in numerical profile (at most 25)!");
  if (n < 1 || m < 1) return Stop_In_File(file, in.line, bad);
  peak_shapes::Numerical_Profile& np = peak_shapes::Num_Profile;
  np = {};
  Pcr.Num_Prof_Table2.assign(static_cast<std::size_t>(n * m), 0.0f);
  for (int32_t j = 0; j < m; ++j)
    if (!in.Value(np.NUM_PROF_POS[static_cast<std::size_t>(j)])) return Stop_In_File(file, in.line, bad);
  for (int32_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    in.tokens.clear();  // each point is one read, from a new record
    if (!in.Value(np.NUM_PROF_Z[ui])) return Stop_In_File(file, in.line, bad);
    for (int32_t j = 0; j < m; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      if (!in.Value(np.NUM_PROF_VAL[uj][ui]) ||
          !in.Value(Pcr.Num_Prof_Table2[ui + static_cast<std::size_t>(n) * uj]))
        return Stop_In_File(file, in.line, bad);
    }
  }
  np.NUM_PROF_NZ = n;
  np.NUM_PROF_NSHP = m;
  (void)records::Close(Shp_Unit);
  Pcr.Num_Prof_Points = n;
  Pcr.Num_Prof_Columns = m;
  Pcr.Num_Prof_Read = true;
}

}  // namespace qd::setup
