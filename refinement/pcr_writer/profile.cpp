// The blocks of a phase for each pattern it contributes to: profile
// parameters, or scale, domain fractions and extinction of integrated
// intensities; cell, orientation and asymmetry; the phase's zero shift,
// March-Dollase axes, second-wavelength widths and further shape or
// absorption line; then the TLS and special-reflection blocks. After the
// patterns: propagation vectors, chiral fractions and soft constraints.
#include <algorithm>
#include <cstdlib>

#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::pcr_writer::detail {

namespace {

// Values of the listed entries of phase j in pattern p, then their codes.
std::vector<records::Item> Entries(int32_t j, int32_t p, std::initializer_list<int32_t> slots,
                                   bool codes = true) {
  // The values all come before the codes, matching formats with one record for each group. Passing
  // false for codes lets a caller place another item, such as a model number, at the end of the
  // value record.
  std::vector<records::Item> v;
  for (int32_t k : slots) v.emplace_back(Phase_Value(j, k, p));
  if (codes)
    for (int32_t k : slots) v.emplace_back(Phase_Code(j, k, p));
  return v;
}

void Write_Profile(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const Phase_Pattern& pp = Phase_Pat(j, p);
  const Pcr_Pattern& c = Pcr_Pat(p);
  const Irf_Values& irf = Irf(p);
  // The strain entries 18 to 20 are written for Str 0 or 3, and for Str 1 with Strain_Model 0.
  // Otherwise zeros take their places, in values and codes alike, so that the columns after them
  // do not shift.
  const bool strain = ph.Str == 0 || ph.Str == 3 || (ph.Str == 1 && ph.Strain_Model == 0);
  const int32_t s = ph.Size_Model;
  // Entry 51 is written as the Lorentzian size only for models outside 15 and up and outside -9 to
  // -2. Models -10, -1, 0 and 14 write it; -2 and 15 write zero for the value and its code.
  const bool lorsiz = !(s >= 15 || (s >= -9 && s <= -2));
  auto v = [&](int32_t k) { return Phase_Value(j, k, p); };
  auto code = [&](int32_t k) { return Phase_Code(j, k, p); };
  const float str[3] = {strain ? v(18) : 0.0f, strain ? v(19) : 0.0f, strain ? v(20) : 0.0f};
  const float str_code[3] = {strain ? code(18) : 0.0f, strain ? code(19) : 0.0f, strain ? code(20) : 0.0f};
  const float z0 = lorsiz ? v(51) : 0.0f;
  const float z0_code = lorsiz ? code(51) : 0.0f;
  Put("(a,i3)", {"!-------> Profile Parameters for Pattern #", p});
  // IXUNIT 1 has its own layout with Sig and Gam terms and returns at the end of it. The other
  // layout reuses the same entries under other names: 17 is Extinc here and Shape1 there, and 46
  // to 50 are the Gam line here but the extra Npr 11 line there.
  if (c.IXUNIT == 1) {
    Put("(a,a)", {"!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model"});
    Put("(g12.5,5f9.4,i8/f12.5,5f9.2)", {v(1), v(17), v(2), str[0], str[1], str[2], ph.Strain_Model, code(1),
                                         code(17), code(2), str_code[0], str_code[1], str_code[2]});
    Put("(a,a)",
        {"!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model"});
    // This is a comment line showing the instrument value plus the shift, while the line after it
    // has the shift alone. With Sigma[0] 2.0 and entry 3 at 0.5 it shows 2.5, and 0.5 is written
    // as the parameter. When the instrument file gives a list there is no single constant to add,
    // so only a note is written.
    if (c.IRESO != 0) {
      if (irf.Irf_List_Sig_Gam)
        Line(
            "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        Put("(a,f10.3,2f11.3,a)", {"!", irf.Sigma[0] + v(3), irf.Sigma[1] + v(4), irf.Sigma[2] + v(5),
                                   " <- Instr. par. + shifts. Only shifts are refined"});
    }
    Put("(7f11.3,i4/7f11.2)", {v(3), v(4), v(5), v(15), v(16), v(34), z0, ph.Size_Model, code(3), code(4),
                               code(5), code(15), code(16), code(34), z0_code});
    Put("(a,a)", {"!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  "});
    if (c.IRESO != 0) {
      if (irf.Irf_List_Sig_Gam)
        Line(
            "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        Put("(a,f9.3,2f10.3,a)", {"!", irf.Gamma[0] + v(46), irf.Gamma[1] + v(47), irf.Gamma[2] + v(48),
                                  " <- Instr. par. + shifts. Only shifts are refined"});
    }
    Put("(5f10.3/5f10.2)", Entries(j, p, {46, 47, 48, 49, 50}));
    return;
  }
  Put("(a,a)", {"!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model"});
  Put("(g12.5,5f10.5,i8/f12.5,5f10.3)", {v(1), v(17), v(2), str[0], str[1], str[2], ph.Strain_Model, code(1),
                                         code(17), code(2), str_code[0], str_code[1], str_code[2]});
  if (pp.Npr == 11)
    Put("(a,a)",
        {"!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model"});
  else
    Put("(a,a)",
        {"!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model"});
  Put("(7f11.6,i5/7f11.3)", {v(3), v(4), v(5), v(15), v(16), v(34), z0, ph.Size_Model, code(3), code(4),
                             code(5), code(15), code(16), code(34), z0_code});
  // Only Npr 11 has this second width line. For other Npr values in this layout, entries 46 to 50
  // do not appear in the file.
  if (pp.Npr == 11) {
    Line("!       Ur        Vr         Wr        Etar0       Xr   ");
    Put("(5f11.6/5f11.2)", Entries(j, p, {46, 47, 48, 49, 50}));
  }
}

// The entry holding domain fraction i (1..23).
int32_t Fraction_Entry(int32_t i) {
  // Fractions share the entries with other parameters and go around them: entry 1 is the scale, 6
  // to 11 hold the cell codes, 13 to 19 the extinction and 35 the x-Lambda/2 term. So fraction 4
  // is in 5, fraction 5 in 12, fraction 6 in 20, fraction 20 in 34 and fraction 21 in 36.
  // Write_Scale_Factors lists the same entries, shifted by one because its first factor is the
  // scale.
  if (i <= 4) return i + 1;
  if (i == 5) return 12;
  if (i <= 20) return i + 14;
  return i + 15;
}

void Domain_Header(std::string_view first, std::string_view each, int32_t from, int32_t to, bool two_digits) {
  std::vector<records::Item> v{first};
  for (int32_t d = from; d <= to; ++d) {
    v.emplace_back(each);
    v.emplace_back(d);
  }
  // The repeat count is built from the range: 6 to 11 with two digits gives (a,6(a,i2)). It is
  // held to at least 1, since a repeat count of zero or below is not a valid format. Two digits
  // are needed once a domain number reaches 10.
  const std::string format = std::string("(a,") + std::to_string(std::max(1, to - from + 1)) +
                             (two_digits ? "(a,i2))" : "(a,i1))");
  const std::vector<std::string> out = records::Write_Formatted(format, v);
  Line(out.empty() ? std::string() : out.front());
}

void Write_Domains(int32_t j, int32_t p, int32_t n) {
  Line("!  Scale Factor + Domain Fractions ");
  // A count out of range leaves the title line alone; the test also keeps the one-based array f
  // within its Max_Domains + 1 entries, of which index 0 is unused.
  if (n < 1 || n > Max_Domains) return;
  std::array<float, Max_Domains + 1> f{};
  float sum = 0.0f;
  for (int32_t i = 1; i < n; ++i) {
    f[static_cast<std::size_t>(i)] = Phase_Value(j, Fraction_Entry(i), p);
    sum += f[static_cast<std::size_t>(i)];
  }
  // The last fraction is not stored but closes the sum to 1, which is why it has no code. With
  // three domains and stored fractions 0.5 and 0.3, the third is written as 0.2.
  f[static_cast<std::size_t>(n)] = 1.0f - sum;
  auto fractions = [&](int32_t from, int32_t to) {
    std::vector<records::Item> v;
    for (int32_t i = from; i <= to; ++i) v.emplace_back(f[static_cast<std::size_t>(i)]);
    return v;
  };
  auto fraction_codes = [&](int32_t from, int32_t to) {
    std::vector<records::Item> v;
    for (int32_t i = from; i <= to; ++i) v.emplace_back(Phase_Code(j, Fraction_Entry(i), p));
    return v;
  };
  auto append = [](std::vector<records::Item> a, const std::vector<records::Item>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string first = "!    Scale   ";
  // Up to six domains fit on one line with the scale. The code line has n entries, the scale and n
  // - 1 fractions. These are entries 1 to n up to five domains, but with six the fifth fraction
  // lies in 12, hence the explicit list.
  if (n <= 6) {
    Domain_Header(first, "        Dom", 1, n, false);
    Put("(1x,g12.4,6f12.6)", append({Phase_Value(j, 1, p)}, fractions(1, n)));
    std::vector<records::Item> codes;
    if (n == 6) {
      for (int32_t k : {1, 2, 3, 4, 5, 12}) codes.emplace_back(Phase_Code(j, k, p));
    } else {
      for (int32_t k = 1; k <= n; ++k) codes.emplace_back(Phase_Code(j, k, p));
    }
    Put("(1x,6f12.2)", codes);
    return;
  }
  Domain_Header(first, "        Dom", 1, 5, false);
  std::vector<records::Item> v = append({Phase_Value(j, 1, p)}, fractions(1, 5));
  for (int32_t k : {1, 2, 3, 4, 5, 12}) v.emplace_back(Phase_Code(j, k, p));
  Put("(1x,g12.4,5f12.6/1x,6f12.2)", v);
  int32_t from = 6;
  // Full blocks of six are written while more than seven fractions remain. Seven may share the
  // last line, since the final one has no code and six codes fill the line below. With n 12 the
  // fractions 6 to 12 go out at once; with n 13 there is a block 6 to 11 and then 12 and 13.
  while (n - from + 1 > 7) {
    Domain_Header("!", "       Dom", from, from + 5, true);
    Put("(1x,6f12.6/1x,6f12.2)", append(fractions(from, from + 5), fraction_codes(from, from + 5)));
    from += 6;
  }
  Domain_Header("!", "       Dom", from, n, true);
  Put("(1x,7f12.6)", fractions(from, n));
  Put("(1x,6f12.2)", fraction_codes(from, from == 18 ? 23 : n - 1));
}

void Write_Scale_Factors(int32_t j, int32_t p) {
  const int32_t nsf = Phase_Pat(j, p).Num_ScaleFact;
  Line("!  Scale Factors ");
  // A zero count uses the shorter heading and has no count column. Otherwise the count goes
  // between the six values and their codes, so Entries is called without codes and these are added
  // afterwards.
  if (nsf == 0) {
    Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    Put("(6g12.4/6f12.2)", Entries(j, p, {1, 2, 3, 4, 5, 12}));
  } else {
    Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
    std::vector<records::Item> v = Entries(j, p, {1, 2, 3, 4, 5, 12}, false);
    v.emplace_back(nsf);
    for (int32_t k : {1, 2, 3, 4, 5, 12}) v.emplace_back(Phase_Code(j, k, p));
    Put("(6g12.4,i6/6f12.2)", v);
  }
  // The tests build on each other and write full groups of six: a count of 14 gives three groups,
  // up to Sc18. The last group jumps from entry 34 to 36 because 35 is written by
  // Write_Orientation.
  if (nsf > 6) {
    Line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
    Put("(6g12.4/6f12.2)", Entries(j, p, {20, 21, 22, 23, 24, 25}));
  }
  if (nsf > 12) {
    Line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
    Put("(6g12.4/6f12.2)", Entries(j, p, {26, 27, 28, 29, 30, 31}));
  }
  if (nsf > 18) {
    Line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
    Put("(6g12.4/6f12.2)", Entries(j, p, {32, 33, 34, 36, 37, 38}));
  }
}

void Write_Scale_And_Extinction(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  Put("(a,i3)", {"!-------> Scale, Extinction and  Cell Parameters for Pattern #", p});
  // Domain fractions and separate scale factors occupy the same entries, so a phase has one form
  // or the other.
  if (ph.N_Domains != 0)
    Write_Domains(j, p, ph.N_Domains);
  else
    Write_Scale_Factors(j, p);
  Line("!  Extinction Parameters ");
  Put("(a,a)", {"! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model"});
  // Ext_Model ends the value record, so the codes of 13 to 19 cannot come from the same call and
  // are added after it.
  std::vector<records::Item> v = Entries(j, p, {13, 14, 15, 16, 17, 18, 19}, false);
  v.emplace_back(ph.Ext_Model);
  for (int32_t k = 13; k <= 19; ++k) v.emplace_back(Phase_Code(j, k, p));
  Put("(7g11.4,i4/7f11.2)", v);
}

void Write_Cell(int32_t j, int32_t p) {
  const Phase_Pattern& pp = Phase_Pat(j, p);
  Put("(a,a)", {"!     a          b         c        alpha", "      beta       gamma      #Cell Info"});
  std::vector<records::Item> v;
  // The values come from Cell_Constants rather than from the entries of the phase, while the codes
  // do come from entries 6 to 11. The info text stands between them at the end of the value
  // record.
  for (float x : pp.Cell_Constants) v.emplace_back(x);
  v.emplace_back(std::string(vdl::Used(Phase(j).Cell_Info)));
  for (int32_t k = 6; k <= 11; ++k) v.emplace_back(Phase_Code(j, k, p));
  Put("(6f11.6,3x,a/6f11.5)", v);
}

void Write_Orientation(int32_t j, int32_t p, bool integrated) {
  const Phase_Pattern& pp = Phase_Pat(j, p);
  const Pcr_Pattern& c = Pcr_Pat(p);
  const Irf_Values& irf = Irf(p);
  auto v = [&](int32_t k) { return Phase_Value(j, k, p); };
  // Integrated intensities use entries 35 to 39 for this line and have no preferred orientation or
  // asymmetry, so the function ends here whatever IXUNIT is.
  if (integrated) {
    Line("! x-Lambda/2  +          Not yet used parameters");
    Put("(5f12.5/5f12.2)", Entries(j, p, {35, 36, 37, 38, 39}));
    return;
  }
  if (c.IXUNIT == 1) {
    Line(pp.Npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                      : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    // As with the widths, the sum of instrument value and shift appears only in a comment line.
    // The shifts are in entries 14, 35, 36 and 37, which are asymmetry parameters in the layout
    // for other units.
    if (c.IRESO != 0) {
      if (irf.Irf_List_Alf_Bet)
        Line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        Put("(a,4f12.6,a)", {"!  Instr. par. + shifts:", irf.Alfbe[0] + v(14), irf.Alfbe[1] + v(35),
                             irf.Alfbe[2] + v(36), irf.Alfbe[3] + v(37), " <- Only shifts are refined"});
    }
    Put("(6f12.6/6f12.2)", Entries(j, p, {12, 13, 14, 35, 36, 37}));
    // Npr 10 needs a second set of four, kept in entries 60 to 63. Here the sums are shown without
    // looking at the list flag.
    if (pp.Npr == 10) {
      Line("!     alph0t      beta0t      alph1t      beta1t");
      if (c.IRESO != 0)
        Put("(a,4f12.6,a)", {"!  Instr. par. + shifts:", irf.Alfbt[0] + v(60), irf.Alfbt[1] + v(61),
                             irf.Alfbt[2] + v(62), irf.Alfbt[3] + v(63), " <- Only shifts are refined"});
      Put("(4f12.6/4f12.2)", Entries(j, p, {60, 61, 62, 63}));
    }
    return;
  }
  // Npr 7 has S_L and D_L, entries 41 and 42, on this line. Write_Second_Wavelength_And_Shape
  // writes the same two entries on a line of their own for Npr 4 and above 7, and leaves out 7 for
  // that reason.
  if (pp.Npr == 7) {
    Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    Put("(8f9.5/8f9.2)", Entries(j, p, {12, 13, 14, 35, 36, 37, 41, 42}));
  } else {
    Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    Put("(6f9.5/6f9.2)", Entries(j, p, {12, 13, 14, 35, 36, 37}));
  }
}

void Write_Phase_Shifts(int32_t j, int32_t p) {
  const Phase_Pattern& pp = Phase_Pat(j, p);
  // Ph_Shift announced these lines in the flag lines of the phase. The three shifts are entries 95
  // to 97, values first and codes on a second line.
  if (pp.Ph_Shift != 0) {
    Line("!      Zero_ph      SyCos_ph      SySin_ph ");
    Put("(3f14.6)", Entries(j, p, {95, 96, 97}, false));
    Put("(3f14.6)", {Phase_Code(j, 95, p), Phase_Code(j, 96, p), Phase_Code(j, 97, p)});
  }
  // Only the multi-axial models have axes; no other model has lines the
  // reader would read.
  const int32_t nori = Pcr_Pat(p).NORI;
  if (nori != 2 && nori != 3) return;
  if (nori == 2) {
    Line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
    Put("(i6)", {pp.naxes});
  } else {
    Line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
    Put("(2i6)", {pp.naxes, pp.N_Int_steps});
  }
  Line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // An axis takes two entries: the first has its coefficient in 85 and fraction in 86, the second
  // in 87 and 88. Five axes end at 94; a sixth would fall on 95 and 96, which hold the shifts
  // above. The loop stops at Max_PO_Axes.
  for (int32_t i = 1; i <= std::min(pp.naxes, Max_PO_Axes); ++i) {
    const auto& d = pp.PO_Directions[static_cast<std::size_t>(i - 1)];
    const int32_t md = 83 + 2 * i, fr = 84 + 2 * i;
    Put("(3f6.2,2(f12.4,f9.3))", {d[0], d[1], d[2], Phase_Value(j, md, p), Phase_Code(j, md, p),
                                  Phase_Value(j, fr, p), Phase_Code(j, fr, p)});
  }
}

void Write_Second_Wavelength_And_Shape(int32_t j, int32_t p) {
  const Phase_Pattern& pp = Phase_Pat(j, p);
  const Pcr_Pattern& c = Pcr_Pat(p);
  if (c.Lambda2_Widths == 1) {
    Line("!Additional U,V,W parameters for Lambda2");
    Put("(3f11.6,a/3f11.6)", {Phase_Value(j, 43, p), Phase_Value(j, 44, p), Phase_Value(j, 45, p),
                              "   <--  U2,V2,W2 for lambda(2) ", Phase_Code(j, 43, p), Phase_Code(j, 44, p),
                              Phase_Code(j, 45, p)});
  }
  if (pp.Npr == 4 || pp.Npr > 7) {
    // JOBTYP -1 changes only the words, in the heading and at the end of the line; the numbers are
    // entries 41 and 42 in both cases. Unlike the lines above, a code stands next to its value.
    const bool absorption = c.JOBTYP == -1;
    Line(absorption     ? "!Absorption correction parameters"
         : pp.Npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)"
                        : "!Additional shape parameters");
    Put(absorption ? "(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')"
                   : "(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')",
        {Phase_Value(j, 41, p), Phase_Code(j, 41, p), Phase_Value(j, 42, p), Phase_Code(j, 42, p)});
  }
}

}  // namespace

void Write_Profile_Blocks(int32_t j, int32_t p) {
  // A pattern counts as integrated through its own Irf of 4 or -4, or through ICRYG 4 for the
  // whole run. The result chooses the first block, the form of the orientation line and whether
  // the shifts and axes are written; the cell and the last block are common to both.
  const bool integrated = std::abs(Irf_Value(j, p)) == 4 || Pcr.ICRYG == 4;
  if (integrated)
    Write_Scale_And_Extinction(j, p);
  else
    Write_Profile(j, p);
  Write_Cell(j, p);
  Write_Orientation(j, p, integrated);
  if (!integrated) Write_Phase_Shifts(j, p);
  Write_Second_Wavelength_And_Shape(j, p);
}

void Write_Pattern_Closing(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const Phase_Pattern& pp = Phase_Pat(j, p);
  if (ph.Furth != 0 && std::abs(ph.Jbt) == 4) {
    Line("! TLS parameters: ");
    // The TLS parameters begin right after the shifts: i = 1 is entry 98, whose label has index
    // 97. The second test stops the loop at the last entry when Furth is larger.
    for (int32_t i = 1; i <= ph.Furth && 97 + i <= Phase_Slots; ++i)
      Put("(a,f14.6,f14.6)",
          {Pad(ph.Further_Labels[static_cast<std::size_t>(97 + i - 1)], Further_Label_Length),
           Phase_Value(j, 97 + i, p), Phase_Code(j, 97 + i, p)});
  }
  if (pp.Nsp_Ref == 0) return;
  // Special reflections of all phases in a pattern follow one another, five entries for a
  // reflection. With Last_Further_Slot 100 and two reflections in phase 1, phase 2 starts from b =
  // 110 and its first value is entry 111. Changing Nsp_Ref of an earlier phase therefore moves the
  // entries of the later ones.
  int32_t b = ph.Last_Further_Slot;
  for (int32_t q = 1; q < j; ++q) b += 5 * Phase_Pat(q, p).Nsp_Ref;
  // The two formats differ in the first value only, D-HG^2, which takes a general field when the
  // units are not those of IXUNIT 1.
  const char* format = Pcr_Pat(p).IXUNIT == 1 ? "(3i4,i5,2f12.3,4(f12.5,f12.3))"
                                              : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
  Line("! Special reflections: ");
  Line(
      "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      "
      "Code     Del_Y/gam2     Code");
  for (int32_t r = 1; r <= pp.Nsp_Ref; ++r) {
    std::vector<records::Item> v;
    // A reflection without stored indices gets four zeros, and an entry outside 1 to Phase_Slots
    // is written as zero below. The number of lines thus stays equal to Nsp_Ref.
    const std::array<int32_t, 4> hkl = static_cast<std::size_t>(r) <= pp.Special_Refl_HKL.size()
                                           ? pp.Special_Refl_HKL[static_cast<std::size_t>(r - 1)]
                                           : std::array<int32_t, 4>{};
    for (int32_t x : hkl) v.emplace_back(x);
    for (int32_t m = 1; m <= 5; ++m) {
      const int32_t k = b + 5 * (r - 1) + m;
      const bool in = k >= 1 && k <= Phase_Slots;
      v.emplace_back(in ? Phase_Value(j, k, p) : 0.0f);
      v.emplace_back(in ? Phase_Code(j, k, p) : 0.0f);
    }
    Put(format, v);
  }
}

void Write_Phase_Closing(int32_t j) {
  const Phase_Control& ph = Phase(j);
  if (ph.Nvk != 0) {
    Line("! Propagation vectors: ");
    // The count drops the sign, so a value of -2 still writes two vectors, and Max_Kvectors bounds
    // it. A vector is followed at once by the line with its codes.
    for (int32_t r = 1; r <= std::min(std::abs(Nvk_Value(j)), Max_Kvectors); ++r) {
      const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(r - 1)];
      const Vec3R& c = ph.Prop_Vector_Codes[static_cast<std::size_t>(r - 1)];
      Put("(3f12.7,10x,a,i2)", {k[0], k[1], k[2], "Propagation Vector ", r});
      Put("(3f12.6)", {c[0], c[1], c[2]});
    }
  }
  if (ph.Chirality_Flag) {
    // This loop does not test Contrib: a phase with Chirality_Flag writes the pair for all NPATT
    // patterns. The fraction is entry 39.
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      Line("! Chiral fraction + code");
      Put("(2f14.5)", {Phase_Value(j, 39, p), Phase_Code(j, 39, p)});
    }
  }
  if (ph.Dis != 0) {
    Line("! Soft distance constraints:");
    // The loop is held by both the count and the stored list, so a count larger than the list
    // writes only the restraints that exist. The angle and moment blocks below work the same way.
    for (int32_t i = 0; i < ph.Dis && i < static_cast<int32_t>(ph.Dist_Restraints.size()); ++i) {
      const Dist_Restraint& d = ph.Dist_Restraints[static_cast<std::size_t>(i)];
      Put("(2(a,1x),i3,5(1x,f10.5))", {Pad(d.At1, Label_Length), Pad(d.At2, Label_Length), d.ITnum, d.T[0],
                                       d.T[1], d.T[2], d.Dist, d.Sigma});
    }
  }
  if (ph.Ang != 0) {
    Line("! Soft angle constraints:");
    for (int32_t i = 0; i < ph.Ang && i < static_cast<int32_t>(ph.Ang_Restraints.size()); ++i) {
      const Ang_Restraint& d = ph.Ang_Restraints[static_cast<std::size_t>(i)];
      // The items follow the format in groups: three labels, two ITnum values, two translations of
      // three components, then the target angle and its sigma. Reordering one group means changing
      // both places.
      Put("(3(a,1x),i3,i4,2(1x,3f7.4),f7.2,f5.2)",
          {Pad(d.At[0], Label_Length), Pad(d.At[1], Label_Length), Pad(d.At[2], Label_Length), d.ITnum[0],
           d.ITnum[1], d.T[0][0], d.T[0][1], d.T[0][2], d.T[1][0], d.T[1][1], d.T[1][2], d.Angle, d.Sigma});
    }
  }
  if (ph.Mom != 0) {
    Line("! Soft moment constraints:");
    for (int32_t i = 0; i < ph.Mom && i < static_cast<int32_t>(ph.Mom_Restraints.size()); ++i) {
      const Mom_Restraint& d = ph.Mom_Restraints[static_cast<std::size_t>(i)];
      Put("(a,f8.3,f8.5)", {Pad(d.At, Label_Length), d.Moment, d.Sigma});
    }
  }
}

}  // namespace qd::pcr_writer::detail
