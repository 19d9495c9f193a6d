// The refinement codes of the non-atomic parameters of a phase in a
// pattern, as the set-up lists them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Lists the refinement codes of a phase's non-atomic parameters for one pattern, with the values
// beside them in some blocks. Write_Codewords skips a phase that does not contribute, picks the
// single-crystal or the powder list, then adds the extra strain, further-parameter and generalized
// strain and size blocks. The helpers address parameters by slot number and hand a flat item list
// to a fixed format, so the order of the slots must match the labels of that format. The mode
// branch of Further also changes state: it clamps stored amplitudes while it lists them.
void Codes(std::string_view format, const std::string& label, int32_t ph, int32_t p,
           std::initializer_list<int32_t> slots, bool values_first = false) {
  std::vector<records::Item> items;
  // An empty label adds no item, so a format without a leading text field starts directly with the
  // numbers.
  if (!label.empty()) items.emplace_back(label);
  // The values go in as one run before the codes, not in pairs: slots 51 to 56 under
  // "(6g14.6,/,6f14.6)" give a line of six values, then a line of six codes.
  if (values_first)
    for (int32_t s : slots) items.emplace_back(Phase_Value(ph, s, p));
  for (int32_t s : slots) items.emplace_back(Phase_Code(ph, s, p));
  records::Write_Formatted(Listing, format, items);
}

void Single_Crystal(int32_t ph, int32_t p) {
  const int32_t nd = Phase(ph).N_Domains;
  if (nd == 0) {
    Out(Listing, "(/,a,i2)", {" ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", p});
    const char* labels[] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                            " => Scale factors (13:18): ", " => Scale factors (19:24): "};
    const int32_t n = Phase_Pat(ph, p).Num_ScaleFact;
    // The first group is listed even when n is 0; a later one needs n beyond the groups before it.
    // So n = 6 gives one line, n = 7 gives two, and four is the limit set by the labels.
    for (int32_t g = 0; g < 4 && (g == 0 || n > 6 * g); ++g) {
      std::vector<records::Item> items{labels[g]};
      // A group is listed whole, even if n ends inside it: n = 8 still prints the codes of factors
      // 7 to 12.
      for (int32_t k = 6 * g + 1; k <= 6 * g + 6; ++k) items.emplace_back(Phase_Code(ph, Scale_Slot(k), p));
      records::Write_Formatted(Listing, "(/,a,6f8.3)", items);
    }
  } else {
    Line(Listing, "");
    Line(Listing, " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    Codes("(/,a,f8.3)", " => Scale factor : ", ph, p, {1});
    // The bound also keeps labels[g] in range: nd = 24 needs 23 / 6 + 1 = 4 lines, as many as
    // there are labels. With more domains no fractions are listed.
    if (nd <= 24) {
      // The fractions of domains 2..N live in the slots of scale factors 2..N.
      const char* labels[] = {" => Domain Fractions ( 1: 6): ", "                     ( 7:12): ",
                              "                     (13:18): ", "                     (19:24): "};
      // One domain has no code of its own here, so nd domains list nd - 1 fractions.
      const int32_t count = nd - 1;
      if (nd <= 6) {
        std::vector<records::Item> items{" => Domain Fractions ( 1: 5): "};
        for (int32_t j = 1; j <= count; ++j) items.emplace_back(Phase_Code(ph, Scale_Slot(j + 1), p));
        records::Write_Formatted(Listing, "(/,a,5f8.3)", items);
      } else {
        const int32_t lines = (nd - 1) / 6 + 1;
        for (int32_t g = 0; g < lines; ++g) {
          // The last line is cut at the number of fractions: nd = 9 gives count = 8, so the second
          // line runs from 7 to 8 and not to 12.
          const int32_t last = std::min(count, 6 * g + 6);
          std::vector<records::Item> items{labels[g]};
          for (int32_t j = 6 * g + 1; j <= last; ++j)
            items.emplace_back(Phase_Code(ph, Scale_Slot(j + 1), p));
          records::Write_Formatted(Listing, g == 0 ? "(/,a,6f8.3)" : "(a,6f8.3)", items);
        }
      }
    }
  }
  Codes("(/,a,7f8.3,/)", " => Extinction parameters: ", ph, p, {13, 14, 15, 16, 17, 18, 19});
}

void Powder(int32_t ph, int32_t p) {
  const Phase_Control& pc = Phase(ph);
  Out(Listing, "(/,a,i3)", {" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", p});
  const int32_t npr = Phase_Pat(ph, p).Npr;
  std::vector<records::Item> items;
  if (Pcr_Pat(p).IXUNIT == 1) {
    // The slots follow the order of the format below, not their numbers. Thirty slots fill thirty
    // numeric fields, so a slot added, dropped or moved here shifts each later code under a wrong
    // label unless the format changes with it.
    for (int32_t s : {1, 17, 2, 3, 4,  5,  15, 16, 34, 51, 46, 47, 48, 49, 50,
                      6, 7,  8, 9, 10, 11, 12, 13, 14, 35, 36, 37, 18, 19, 20})
      items.emplace_back(Phase_Code(ph, s, p));
    records::Write_Formatted(
        Listing,
        "(/,' => Codeword - Overall scale factor: ',g13.6,/,"
        "' => Codeword  - T.O.F. Extinction parameter: ',f8.4,/,"
        "' => Codeword  - Overall temperature factor: ',f12.5,/,"
        "' => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3f12.5,/,"
        "' => Codewords - T.O.F. <Unused> Xt,Yt parameters: ',2f12.4,/,"
        "' => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2f12.5,/,"
        "' => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3f12.5,/,"
        "' => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2f12.5,/,"
        "' => Codewords - Direct cell parameters: ',6f9.4,/,"
        "' => Codewords - Preferred orientation parameters: ',2f8.4,/,"
        "' => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4f12.5,/,"
        "' => Codewords - Strain parameters s2,s1,s0: ',3f12.5,/)",
        items);
    // The thermal terms have slots of their own, 60 to 63, and are listed for profile 10 only.
    if (npr == 10)
      Codes("(a,4f10.4)",
            " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over)", ph, p,
            {60, 61, 62, 63});
  } else {
    for (int32_t s : {1, 17, 2, 3, 4, 5, 15, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 35, 36, 37})
      items.emplace_back(Phase_Code(ph, s, p));
    // When Str is not 0, zeros stand in for the codes of slots 18 to 20. They must still be added,
    // as the format has three strain fields; without them the size codes 34 and 51 would move up
    // into the strain line.
    for (int32_t s : {18, 19, 20}) items.emplace_back(pc.Str != 0 ? 0.0f : Phase_Code(ph, s, p));
    for (int32_t s : {34, 51}) items.emplace_back(Phase_Code(ph, s, p));
    records::Write_Formatted(
        Listing,
        "(/,' => Overall scale factor: ',f8.3,/,' => ETA (p-Voigt) OR M (Pearson VII): ',f8.3,/,"
        "' => Overall temperature factor: ',f8.3,/,' => Halfwidth U,V,W: ',3f8.3,/,"
        "' => X and Y parameters: ',2f8.3,/,' => Direct cell parameters: ',6f8.3,/,"
        "' => Preferred orientation parameters: ',2f8.3,/,' => Asymmetry parameters     : ',4f8.3,/,"
        "' => Strain parameters        : ',3f8.3,/,' => Size   parameters        : ',2f8.3)",
        items);
  }
  if (Pcr_Pat(p).Lambda2_Widths == 1)
    Codes("(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", ph, p, {43, 44, 45});
  // The meaning of a slot depends on the pattern and its profile: 46 to 50 are right halfwidth and
  // shape terms here, but Lorentzian terms in the T.O.F. list above. Slots 41 and 42 likewise
  // differ between profiles 11 and 4.
  if (npr == 11) {
    Codes("(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", ph, p, {46, 47, 48});
    Codes("(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", ph, p, {49, 50});
    Codes("(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", ph, p, {41, 42});
  } else if (npr == 4) {
    Codes("(a,2f8.3)", " => Further shape parameters :", ph, p, {41, 42});
  }
}

// Mode amplitudes first..last (slots 97 + j of pattern 1) kept in [-x, x].
void Clamp_Amplitudes(int32_t ph, int32_t first, int32_t last, float x) {
  // The second test stops at the last slot of a phase, so a large mode count cannot index past it.
  for (int32_t j = first; j <= last && 97 + j <= Phase_Slots; ++j) {
    // A reference is needed, since the limit is written back into the stored value and not only
    // into the listing.
    float& v = Phase_Value(ph, 97 + j, 1);
    // With x = 0.5 a value of 0.8 becomes 0.5, -0.7 becomes -0.5, and 0.2 stays.
    v = std::min(x, std::max(-x, v));
  }
}

void Further(int32_t ph, int32_t p) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Rigid_Body) {
    Out(Listing, "(/,/,a,/,/)", {" => TLS parameters : "});
    // The label index counts from 0 and the slot from 1, hence 96 + j beside 97 + j: parameter j =
    // 1 uses label element 97 and slot 98.
    for (int32_t j = 1; j <= pc.Furth && 97 + j <= Phase_Slots; ++j)
      Out(Listing, "((2x,a,f12.4,f12.4))",
          {vdl::Padded(pc.Further_Labels[static_cast<std::size_t>(96 + j)], Further_Label_Length),
           Phase_Value(ph, 97 + j, p), Phase_Code(ph, 97 + j, p)});
  } else if (jbt == Abs_Jbt_Modes) {
    const int32_t nuc = pc.N_amplitudes;
    if (pc.Max_Amplitude_Given) {
      Out(Listing, "(a,2f8.4,a)",
          {" => Amplitudes of symmetry modes limited to interval: (", -pc.Max_Amplitude, pc.Max_Amplitude,
           " )"});
      // Whatever p is listed, the values of pattern 1 are the ones limited. A repeated call for
      // another pattern leaves amplitudes already inside the interval as they are.
      Clamp_Amplitudes(ph, 1, nuc, pc.Max_Amplitude);
    } else {
      Line(Listing, " => Amplitudes of symmetry modes not constrained ");
    }
    // The sign of Jbt counts here, unlike in the test on jbt above. Magnetic amplitudes follow
    // directly after the others: with nuc = 10 and 4 magnetic ones, j runs from 11 to 14, that is
    // slots 108 to 111.
    if (pc.Jbt == Jbt_Magnetic_Modes) {
      if (pc.Max_Mag_Amplitude_Given) {
        Out(Listing, "(a,2f8.4,a)",
            {" => Amplitudes of magnetic symmetry modes limited to interval: (", -pc.Max_Mag_Amplitude,
             pc.Max_Mag_Amplitude, " )"});
        Clamp_Amplitudes(ph, nuc + 1, nuc + pc.N_magnetic_amplitudes, pc.Max_Mag_Amplitude);
      } else {
        Line(Listing, " => Amplitudes of magnetic symmetry modes not constrained ");
      }
    }
  }
}

void Generalized_Microstructure(int32_t ph, int32_t p) {
  const Phase_Control& pc = Phase(ph);
  const int32_t l = pc.Strain_Model;
  // Str 1 and 3 list the strain terms, and values from 2 up list the size terms further down, so 3
  // gives both.
  if (pc.Str == 1 || pc.Str == 3) {
    if (l == 0) {
      Out(Listing, "(/,/,a,/,/)", {" => Generalized Strain parameters and codes"});
      Codes("(5g14.6,/,5f14.6)", "", ph, p, {18, 19, 20, 21, 22}, true);
      Codes("(5g14.6,/,5f14.6)", "", ph, p, {23, 24, 25, 26, 27}, true);
    } else {
      static const std::array<const char*, 14> laue = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm",
                                                       " -3 R", "-3m R", " -3  ", " -3m1", " -31m",
                                                       " 6/m ", "6/mmm", " m3  ", " m3m "};
      // The name depends on the size of l only, while its sign selects the set of terms: 2 and -2
      // are both named 2/m but list different S_HKL. As l is not 0 here, al - 1 cannot go below
      // the first name.
      const int32_t al = std::abs(l);
      Out(Listing, "(/,/,a,a)",
          {" => Generalized S_HKL Strain parameters and codes for Laue Class ",
           al <= 14 ? laue[static_cast<std::size_t>(al - 1)] : "     "});
      // A block is one line of term names with its run of terms. The field first counts from 1
      // within the S_HKL set, so first = 6 with count = 4 means slots 23 to 26.
      struct Block {
        const char* names;
        const char* format;
        int32_t first, count;
      };
      std::vector<Block> blocks;
      const char* s5 = "    S_400         S_040         S_004         S_220         S_202";
      if (l == 14 || l == 13) blocks = {{"        S_400         S_220", "(2f14.6,/,2f14.6)", 1, 2}};
      if (l >= 8 && l <= 12)
        blocks = {{"        S_400         S_004         S_112", "(3f14.6,/,3f14.6)", 1, 3}};
      if (l == 7 || l == 6)
        blocks = {{"        S_400         S_004         S_112         S_211", "(4f14.6,/,4f14.6)", 1, 4}};
      if (l == 5 || l == 4)
        blocks = {{"        S_400         S_004         S_220         S_202", "(4f14.6,/,4f14.6)", 1, 4}};
      if (l == 3)
        blocks = {{"       S_400        S_040        S_004        S_220        S_202        S_022",
                   "(6f13.6,/,6f13.6)", 1, 6}};
      if (l == 2)
        blocks = {{s5, "(5f14.6,/,5f14.6)", 1, 5},
                  {"        S_022         S_121         S_301         S_103", "(4f14.6,/,4f14.6)", 6, 4}};
      if (l == 1)
        blocks = {
            {s5, "(5f14.6,/,5f14.6)", 1, 5},
            {"    S_022         S_211         S_121         S_112         S_310", "(5f14.6,/,5f14.6)", 6, 5},
            {"    S_301         S_130         S_103         S_013         S_031", "(5f14.6,/,5f14.6)", 11,
             5}};
      if (l == -2)
        blocks = {{"        S_400         S_040         S_004         S_220         S_202",
                   "(5f14.6,/,5f14.6)", 1, 5},
                  {"        S_022         S_112         S_310         S_130", "(4f14.6,/,4f14.6)", 6, 4}};
      // A model that matches no case above leaves the list of blocks empty, and only the heading
      // is written.
      for (const Block& b : blocks) {
        Line(Listing, b.names);
        std::vector<records::Item> items;
        for (int32_t k = 0; k < b.count; ++k) items.emplace_back(Phase_Value(ph, 17 + b.first + k, p));
        for (int32_t k = 0; k < b.count; ++k) items.emplace_back(Phase_Code(ph, 17 + b.first + k, p));
        records::Write_Formatted(Listing, b.format, items);
      }
    }
  }
  if (pc.Str >= 2) {
    Out(Listing, "(/,/,a,/,/)", {" => Generalized Size parameters and codes"});
    Codes("(6g14.6,/,6f14.6)", "", ph, p, {51, 52, 53, 54, 55, 56}, true);
  }
  // This test stands outside those on Str, so the Lorentzian coefficient is listed even when Str
  // is 0.
  if (l != 0 && Phase_Pat(ph, p).Npr >= 7) {
    Line(Listing, " =>  Lorentzian strain coeff.+ code ");
    Codes("(2f14.6)", "", ph, p, {33}, true);
  }
}

}  // namespace

void Write_Codewords(int32_t ph, int32_t p) {
  // Leaving here also skips the clamping of mode amplitudes in Further for this pattern.
  if (Phase_Pat(ph, p).Contrib == 0) return;
  const Phase_Control& pc = Phase(ph);
  if (std::abs(Phase_Pat(ph, p).Irf) == 4 || Pcr.ICRYG == 4) {
    Single_Crystal(ph, p);
  } else {
    Powder(ph, p);
  }
  // Slots 21 to 25 also belong to the generalized strain terms, but those need Str 1 or 3, so the
  // same slots are not listed twice.
  if (pc.Str == 0 && pc.Strain_Model > 8)
    Codes("(a,/,5g14.5,/,5g14.5)", " => Additional strain parameters and codes: ", ph, p,
          {21, 22, 23, 24, 25}, true);
  if (pc.Furth != 0) Further(ph, p);
  Generalized_Microstructure(ph, p);
}

}  // namespace qd::setup
