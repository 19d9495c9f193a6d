// The descriptions, in words, of the size, strain and hkl-dependent shift
// models of a phase, of a rigid-body phase and of a user magnetic model, as
// the phase listing gives them before each model's parameters.
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// The lines of the models low..high, written by one formatted write.
struct Model_Text {
  // Both ends belong to the range, and low must not exceed high, or the row matches no model. A
  // text for one model repeats its number, as {22, 22} does, while the antiphase text with {-9,
  // -2} serves eight models.
  int32_t low, high;
  // A Fortran-style format: each a takes one string of lines and each / ends the record, so the
  // number of a's has to match the number of strings. Without a slash two strings share a record:
  // model 14 uses (a,a), so its two halves print as one line. A slash at the end leaves a blank
  // line after the text.
  const char* format;
  // Pointers to string literals, which live for the whole run, so nothing here has to be freed.
  // Their order is the printing order.
  std::vector<const char*> lines;
};

// The rows may stand in any order because no two ranges overlap; a new row has to keep to that,
// since the search stops at the first match. The sign is part of the model's number: 1 is the
// platelet with cos(Phi), -1 the needle with sin(Phi). Models 0, -10 to -13, and those below -14
// or above 22 have no row.
const Model_Text Size_Texts[] = {
    {22,
     22,
     "(a,/,a,/,a,/,a)",
     {" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
      "    to 2-th order (only lorentzian comp.) ",
      "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {21,
     21,
     "(a,/,a,/,a,/,a,/,a,/,a)",
     {" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
      "    to 6-th order (only lorentzian comp.) ",
      "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
      "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
      "    No restrictions for Laue class 4/m  (SPG:75-88)",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {20,
     20,
     "(a,/,a,/,a,/,a)",
     {" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
      "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
      "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {19,
     19,
     "(a,/,a,/,a,/,a,/,a,/,a)",
     {" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
      "    to 6-th order (only lorentzian comp.) ",
      "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
      "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
      "    No restrictions for Laue class 6/m  (SPG:168-176)",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {18,
     18,
     "(a,/,a,/,a,/,a)",
     {" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
      "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
      "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {17,
     17,
     "(a,/,a,/,a,/,a,/,a,/,a)",
     {" => Cubic Anisotropic Broadening using Cubic Harmonics up",
      "    to 8-th order (only lorentzian comp.) ", "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
      "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
      "    No restrictions for Laue class m -3  (SPG:195-206)",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {16,
     16,
     "(a,/,a,/,a,/,a)",
     {" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
      "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
      "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {15,
     15,
     "(a,/,a,/,a,/,a)",
     {" => Lorentzian broadening for Monoclinic with b-axis up to",
      "    4th-order (Laue class: 2/m, only lorentzian comp.)",
      "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40",
      "    (after the published spherical-harmonics treatment of anisotropic size broadening)"}},
    {14, 14, "(a,a)", {" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 ", "are broadened by size effects"}},
    {13, 13, "(a)", {" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"}},
    {12, 12, "(a)", {" => Only (HKL) with h=2n+1 are broadened by size effects"}},
    {11, 11, "(a)", {" => Only (HKL) with H<>K are broadened by size effects"}},
    {10, 10, "(a)", {" => Only (H0L) wiht H+L=2n are broadened by size effects"}},
    {9, 9, "(a)", {" => Only h=2n+1,k=2m+1 are broadened by size effects"}},
    {8, 8, "(a)", {" => Only satellites are broadened by size effects"}},
    {7, 7, "(a)", {" => Only 0KL reflections are broadened by size"}},
    {6, 6, "(a)", {" => Only H0L reflections are broadened by size"}},
    {5, 5, "(a)", {" => Only HK0 reflections are broadened by size"}},
    {4, 4, "(a)", {" => Only H00 reflections are broadened by size"}},
    {3, 3, "(a)", {" => Only 0K0 reflections are broadened by size"}},
    {2, 2, "(a)", {" => Only 00L reflections are broadened by size"}},
    {1,
     1,
     "(a,/,a,/,a)",
     {" => Platelet-like size effect: Lorentzian FWHM",
      "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
      "    e is the anisotropic component and Phi=[hkl]^[uvw]"}},
    {-1,
     -1,
     "(a,/,a,/,a)",
     {" => Needle-like size effect: Lorentzian FWHM",
      "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
      "    e is the anisotropic component AND phi=[hkl]^[uvw]"}},
    {-9,
     -2,
     "(a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
     {" =>  Broadening of Bragg reflections according to the expressions: ",
      "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
      "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
      "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
      "     SZ is the refined parameter for reflections with hkl satisfying the ",
      "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
      "     The presence of this type of broadening is typical of antiphase domains "}},
    {-14,
     -14,
     "(a,a)",
     {" => Only (HKL) of the same parity are free ", "from broadening effects (Cu3Au-Antiphase Domains) "}},
};

// Models 1 to 11 have a row each, and every format ends in a slash, so a blank line parts the text
// from what follows. The factor P, used by all but model 9, comes to about 0.135 tan(theta):
// 180/pi = 57.3 turns radians into degrees, sqrt(8 Ln2) = 2.355 turns a Gaussian standard
// deviation into an FWHM, and 1.E-03 scales parameters given in thousandths. The strings are only
// printed, so a change of a formula in the calculation has to be repeated here by hand.
const Model_Text Strain_Texts[] = {
    {1,
     1,
     "(a,/,a,/,a,/)",
     {" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
      "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {2,
     2,
     "(a,/,a,/,a,/)",
     {" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
      "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {3,
     3,
     "(a,/,a,/,a,/)",
     {" => Strain along [110] in a monoclinic P112/m lattice ",
      "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
      "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {4,
     4,
     "(a,/,a,/,a,/,a,/,a,/)",
     {" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
      "    Gaussian FWHM^2= D1^2 + D2^2,  where:", "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
      "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)", "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {5,
     5,
     "(a,/,a,/,a,/,a,/,a,/)",
     {" => Strain along a and/or b in an orthorrombic lattice ",
      "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
      "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
      "    the refined parameters are: sx,sy and corr(ab)", "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {6,
     6,
     "(a,/,a,/,a,/,a,/,a,/,a,/)",
     {" => Strain along a, b and c in an orthorrombic lattice ",
      "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
      "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
      "       +sz**2.(l/c)**4}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and sz",
      "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {7,
     7,
     "(a,/,a,/,a,/,a,/)",
     {" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
      "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]",
      "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}},
    {8,
     8,
     "(a,/,a,/,a,/,a,/,a,/,a,/)",
     {" => Strain adapted for hexagonal lattices   ",
      "    3 strain parameters corresponding to: ", "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
      "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
      "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ",
      " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}},
    {9,
     9,
     "(a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
     {" => Strain adapted for compounds LaNi5-like. Formula by:  ",
      "    the published treatment of anisotropic strain in LaNi5-like compounds",
      "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
      "    -> S(1) =                                   x   Par(1)",
      "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
      "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
      "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"}},
    {10,
     10,
     "(a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
     {" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
      "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ", "  ->     SQ = A h^2+ B k^2 + C l^2 ",
      "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ", "              2 Saa Sbb Cab h^2 k^2 +",
      "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
      " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}},
    {11,
     11,
     "(a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/)",
     {" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
      "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
      "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
      "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
      "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
      "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ",
      " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}},
};

// Looks the model up row by row and sends its text to the listing in a single formatted write. The
// span lets two tables of different length share this search. A model that no row covers, 0 among
// them, leaves the listing untouched and gives no message.
void Write_Model_Text(std::span<const Model_Text> texts, int32_t model) {
  for (const Model_Text& t : texts) {
    // Skips the row unless low <= model <= high. For model -5 the row {-9, -2} passes, since -5 is
    // neither below -9 nor above -2, while {-1, -1} is skipped because -5 is below -1.
    if (model < t.low || model > t.high) continue;
    // The write takes its values as one list, so the strings are gathered first, in table order,
    // to meet the a's of the format one by one.
    std::vector<records::Item> items;
    for (const char* line : t.lines) items.emplace_back(line);
    (void)records::Write_Formatted(Listing, t.format, items);
    return;
  }
}

}  // namespace

// Models 14 and -14 are different rows, so the number has to arrive with its sign.
void Write_Size_Model(int32_t model) { Write_Model_Text(Size_Texts, model); }

// The strain table has no negative rows and the sign is not dropped here: -3 writes nothing, not
// the text of model 3.
void Write_Strain_Model(int32_t model) { Write_Model_Text(Strain_Texts, model); }

void Write_Rigid_Body_Banner(int32_t p) {
  // The two leading slashes give two empty lines before the heading. The i2 field has room for
  // phase numbers up to 99.
  Out(Listing, "(/,/,a,i2)", {" ==>  Rigid Body constraints for phase ", p});
  // Four strings for four a's; 5x indents only the title, and the last slash leaves an empty line
  // below the rule of equals signs.
  Out(Listing, "(a,/,5x,a,/,a,/,a,/)",
      {"==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
       "Rigid bodies and TLS groups constrain the atoms of a molecule to its frame",
       "                 See Quandrel Manual for more informations",
       "                 ========================================="});
}

// Apart from the phase number in the heading the note is fixed text and reads no parameter of the
// phase. By its wording P6 to P8 belong to each atom, while P9 and P10 of the first atom give the
// one cone axis.
void Write_Conical_Note(int32_t p) {
  Out(Listing, "(a,i3)", {" ==> Comments on Magnetic Refinement of phase:", p});
  // Each string goes out as a record of its own, so a line can be added here without a format to
  // keep in step, unlike in the block below. Entries holding one blank are spacer lines. The
  // braced list stays alive until the loop ends.
  for (const char* text :
       {"    Magnetic structure factor calculated for a conical", "    structure following the reference:",
        " ", "    the published model of moments on a cone about a common axis", " ",
        "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
        "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
        "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " "})
    Line(Listing, text);
  // One write with five a's parted by four slashes: a sixth line of advice would need another /,a
  // in the format.
  Out(Listing, "(a,/,a,/,a,/,a,/,a)",
      {"   It is recommended to generate the reflections using L-1 as ",
       "   Space group symbol and use for conical structures the value",
       "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
       "   IFR=-1 (only satellites are generated)",
       "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"});
  // Gives a line of blanks and then, from the slash, an empty one.
  Out(Listing, "(a,/)", {"   "});
}

}  // namespace qd::setup
