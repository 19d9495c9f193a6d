// The model written back as an input file: after a refinement the refined
// values with their codes, read back by the section readers as written.
#include <cmath>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/kernel/model.hpp"
#include "platform/records/records.hpp"

namespace laminar::input {
namespace {

using records::Item;

// Packs a parameter number and its multiplier into one code: ten times the number plus the size of
// the multiplier, with the multiplier's sign on the whole. Number 3 with multiplier -0.5 gives 30
// + 0.5, written as -30.5; number 0 with multiplier 0 gives 0.
float Code(float multiplier, int32_t number) {
  const float c = 10.0f * static_cast<float>(number) + std::fabs(multiplier);
  return multiplier < 0.0f ? -c : c;
}

// Returns exactly n characters: "abc" with n = 5 gets two blanks, and a text longer than n loses
// its tail. The widths given by the callers therefore bound what reaches the file.
std::string Pad(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(s.size(), n));
  t.resize(n, ' ');
  return t;
}

}  // namespace

// The family selects the arrays: 0 uses the slot alone, 1 is indexed by fundamental layer, atom
// and slot, and any other value by from-layer, to-layer and slot. The indices count from 0 and are
// not checked here, so callers must keep them in range.
float Written_Code(const Quantity_Place& p) {
  const auto& m = model;
  if (p.family == 0) return Code(m.gen_codes[p.slot], m.gen_numbers[p.slot]);
  if (p.family == 1) return Code(m.atom_codes[p.a][p.b][p.slot], m.atom_numbers[p.a][p.b][p.slot]);
  return Code(m.trans_codes[p.a][p.b][p.slot], m.trans_numbers[p.a][p.b][p.slot]);
}

namespace {

// The text is passed as an item under "(A)", not as the format itself, so a parenthesis or quote
// in a title is not taken for a format descriptor.
void Line(int unit, const std::string& text) { records::Write_Formatted(unit, "(A)", {text}); }

void Fmt(int unit, const char* format, std::initializer_list<Item> items) {
  records::Write_Formatted(unit, format, items);
}

// General entries are numbered from 1 in this file and stored from 0: Gen(2) reads slot 1. The two
// zeros in the middle are unused for family 0.
float Gen(int32_t entry) { return Written_Code({0, 0, 0, entry - 1}); }

// The title and the instrumental and size broadening.
bool Write_Instrumental(int unit) {
  // The wavelengths and aberrations come from the model, the broadening values from the kernel's
  // own state, so both must be current when the file is written.
  const auto& m = model;
  const auto& D = kernel::diffraction;
  Line(unit, "TITLE");
  Line(unit, Pad(Lmnr_Title, 132));
  Line(unit, "  ");
  Line(unit, "INSTRUMENTAL  AND  SIZE  BROADENING");
  Line(unit, "!type of radiation");
  const int32_t rad = m.diffraction.radiation_type;
  Line(unit, rad == kernel::X_RAY     ? " Radiation      X-RAY"
             : rad == kernel::NEUTRON ? " Radiation      NEUTRON"
                                      : " Radiation      ELECTRON");
  Line(unit, "!               lambda1    lambda2   ratio ");
  Fmt(unit, "(A,3F10.4)",
      {" Wavelength  ", m.diffraction.lambda, m.diffraction.lambda2, m.diffraction.ratio});
  Line(unit, "!instrumental aberrations      zero      sycos     sysin");
  Fmt(unit, "(A,3F10.4)", {" Aberrations               ", m.zero_shift, m.sycos, m.sysin});
  // Codes go on the line below their values and in the same order: zero, sycos and sysin are
  // entries 2 to 4. Entry 1 belongs to the scale factor, which the experimental section writes.
  Fmt(unit, "(25X,3F10.2)", {Gen(2), Gen(3), Gen(4)});
  const std::string trim = D.trim_origin ? "TRIM" : "";
  switch (D.broadening_type) {
    case kernel::PSEUDO_VOIGT:
      Line(unit, "!instr. broadening       u           v           w           x         Dg         Dl");
      Fmt(unit, "(A,4F12.6,2F11.2,A)",
          {" Pseudo-Voigt   ", D.broad_u, D.broad_v, D.broad_w, D.broad_x, D.broad_Dg, D.broad_Dl,
           D.trim_origin ? " TRIM" : ""});
      // Entries 5 to 10 are the codes of u, v, w, x, Dg and Dl, in the order of the value line
      // above.
      Fmt(unit, "(16X,4F12.2,2F11.2)", {Gen(5), Gen(6), Gen(7), Gen(8), Gen(9), Gen(10)});
      break;
    // The Gaussian and Lorentzian lines carry u, v, w and the size, the four
    // values their reader takes.
    case kernel::GAUSSIAN_UVW:
      Line(unit, "!instr. broadening       u           v           w          Dg");
      Fmt(unit, "(A,3F12.6,F11.2,1X,A)",
          {"    Gaussian    ", D.broad_u, D.broad_v, D.broad_w, D.broad_Dg, trim});
      // Five codes stand under four values: x keeps its place (entry 8) between w and the size,
      // though the value line has no x. The GAUSSIAN input in the reader's tests has five codes as
      // well.
      Fmt(unit, "(16X,4F12.2,F11.2)", {Gen(5), Gen(6), Gen(7), Gen(8), Gen(9)});
      break;
    case kernel::LORENTZIAN_UVW:
      Line(unit, "!instr. broadening       u           v           w          Dl");
      Fmt(unit, "(A,3F12.6,F11.2,1X,A)",
          {"   Lorentzian   ", D.broad_u, D.broad_v, D.broad_w, D.broad_Dl, trim});
      // The last code is entry 10, that of Dl, where the Gaussian line ends with entry 9, that of
      // Dg.
      Fmt(unit, "(16X,4F12.2,F11.2)", {Gen(5), Gen(6), Gen(7), Gen(8), Gen(10)});
      break;
    // The title and the aberrations are already on the unit when this is reached; the false result
    // makes Write_Lmnr_File stop, leaving the file cut short.
    default:
      records::Write_List(6, {"ERROR writing *.lmnr file: Problem with instrumental parameters!"});
      return false;
  }
  return true;
}

// The average cell, the cell, the symmetry and the layers with their atoms.
void Write_Structural(int unit) {
  const auto& m = model;
  const auto& L = kernel::layer;
  const auto& D = kernel::diffraction;
  Line(unit, "  ");
  Line(unit, " STRUCTURAL  ");
  if (m.calc_aver_cell) {
    Fmt(unit, "(/,A)", {"!    Layers to be stacked to calculate the average cell "});
    Fmt(unit, "(A,I2)", {"CalcAverCell ", m.stack_count});
    std::vector<Item> list;
    for (int32_t k = 0; k < m.stack_count; ++k) list.emplace_back(m.stack_layers[k]);
    records::Write_Formatted(unit, "(30I3)", list);
  }
  if (m.aver_cell_given) {
    Fmt(unit, "(/,A)", {"!    Average cell parameters (for Bragg positions in PRF file) "});
    const auto& c = m.aver_cell;
    Fmt(unit, "(A,6F12.5)", {"AverCell ", c[0], c[1], c[2], c[3], c[4], c[5]});
  }
  if (m.aver_spg_given) {
    Fmt(unit, "(/,A)", {"!    Average Space Group (for Bragg positions in PRF file) "});
    Fmt(unit, "(A,/)", {"SpGR " + Trim(m.aver_spg_symbol)});
  }
  if (m.qst_seq) {
    Fmt(unit, "(/,A,/)", {"!    QD_Studio commands "});
    for (const std::string& q : m.qst_commands) Line(unit, "QST_CMD  " + Trim(q));
    Line(unit, " ");
  }
  Line(unit, "!         a            b            c          gamma ");
  // gamma is held in radians and written in degrees: 2.0943952 becomes 120.00.
  Fmt(unit, "(A,3F12.6,F12.2)",
      {" Cell  ", L.cell_a, L.cell_b, L.cell_c, L.cell_gamma * kernel::constants.rad2deg});
  Fmt(unit, "(7X,4F12.2)", {Gen(11), Gen(12), Gen(13), Gen(14)});
  Line(unit, "!Laue symmetry");
  Line(unit, " Symm  " + Pad(D.point_group, 12));
  Line(unit, "!number of layer types");
  Fmt(unit, "(A,I2)", {" NLAYERS  ", L.n_layers});
  Line(unit, "!layer width");
  if (m.layer.finite_width) {
    // Only a finite width has values to refine, so the code line with entries 15 and 16 is left
    // out for an infinite layer.
    Fmt(unit, "(A,2F10.2)", {" Lwidth", L.diameter_a, L.diameter_b});
    Fmt(unit, "(2F10.2)", {Gen(15), Gen(16)});
  } else {
    Line(unit, " Lwidth  Infinite");
  }
  // Once the kernel has scaled the atom positions by pi2, they must be divided by it again to be
  // cell fractions: a stored 0.25 * pi2 is written 0.25000. Unscaled positions pass with a factor
  // of 1.
  const double to_fraction = kernel::setup.atoms_scaled ? 1.0 / kernel::constants.pi2 : 1.0;
  // Atoms are stored per fundamental layer, so u counts those alone while j counts all layers. If
  // layer 2 of three equals layer 1, layer 3 (j = 2) has its atoms at u = 1. Moving u forward in
  // the other branch would give later layers the wrong atoms.
  int32_t u = 0;
  for (int32_t j = 0; j < L.n_layers; ++j) {
    Line(unit, "  ");
    if (m.layer_fundamental[j]) {
      Fmt(unit, "(A,I6)", {" LAYER", j + 1});
      Line(unit, "!Layer symmetry   ");
      Line(unit,
           " LSYM   " + Pad(L.layer_symmetry[u] == kernel::CENTROSYMMETRIC ? "CentroSymmetric" : "None", 80));
      Fmt(unit, "(/,A)", {"!Atom name   number   x         y         z         Biso      Occ  "});
      for (int32_t a = 0; a < m.layer.layer_n_atoms[u]; ++a) {
        const auto& p = L.atom_pos[u][a];
        Fmt(unit, "(2A,I9,5F10.5)",
            {" Atom ", Pad(L.atom_name[u][a], 4), L.atom_number[u][a], p[0] * to_fraction, p[1] * to_fraction,
             p[2] * to_fraction, L.Biso[u][a], L.Occ[u][a]});
        std::vector<Item> codes;
        // Slots 0 to 4 are x, y, z, Biso and occupancy, as on the Atom line. The layer index is u,
        // not j, to match the arrays of the atoms.
        for (int32_t s = 0; s < 5; ++s) codes.emplace_back(Written_Code({1, u, a, s}));
        records::Write_Formatted(unit, "(19X,5F10.2)", codes);
      }
      ++u;
    } else {
      // The field is one column wider than the digits of j + 1, which leaves a blank after LAYER,
      // and one after the equals sign when the equivalent layer has no more digits. The reader
      // needs these blanks: its tests refuse "LAYER 2=1".
      const char* f = j + 1 <= 9 ? "(A,I2,A,I2)" : j + 1 <= 99 ? "(A,I3,A,I3)" : "(A,I6,A,I6)";
      Fmt(unit, f, {" LAYER", j + 1, " =", m.layer_equivalent[j]});
    }
  }
}

// The stacking type and the number of layers.
void Write_Stacking(int unit) {
  const auto& m = model;
  const auto& S = kernel::stacking;
  Line(unit, "  ");
  Line(unit, " STACKING");
  Line(unit, "!stacking type");
  if (m.stacking.explicit_seq) {
    Line(unit, " EXPLICIT ");
    if (S.semirandom_seq) {
      Line(unit, "!number of layers");
      Fmt(unit, "(A,F6.1)", {" SEMIRANDOM ", S.l_cnt});
      // SEQ is written from the four values kept from the input, two positions and two layer types
      // such as 2 5 1 2, and not worked back from the sequence.
      Fmt(unit, "(A,I5,I5,I5,I5)",
          {" SEQ", m.seq_values[0], m.seq_values[1], m.seq_values[2], m.seq_values[3]});
    } else if (S.specific_seq) {
      Line(unit, " SPECIFIC");
      std::vector<Item> seq;
      // The layer count is a real, so it is rounded rather than cut: a 5.9999 must still give six
      // entries. They are written 25 to a line.
      const auto n = static_cast<int32_t>(std::lround(m.stacking.l_cnt));
      for (int32_t k = 0; k < n; ++k) seq.emplace_back(m.stacking.layer_sequence[k]);
      records::Write_Formatted(unit, "(25I3)", seq);
    } else if (S.random_seq) {
      Line(unit, "!number of layers");
      Fmt(unit, "(A,F6.1)", {" RANDOM ", S.l_cnt});
    }
  } else {
    Line(unit, " RECURSIVE");
    Line(unit, "!number of layers");
    // An infinite stack has neither a count nor a code; a finite one has its count and, on the
    // next line, entry 17.
    if (m.stacking.infinite_stack) {
      Line(unit, " INFINITE");
    } else {
      Fmt(unit, "(F6.1)", {S.l_cnt});
      Fmt(unit, "(F6.1)", {Gen(17)});
    }
  }
}

// The transitions between every pair of layers and the tables that repeat them.
void Write_Transitions(int unit) {
  const auto& m = model;
  const auto& L = kernel::layer;
  const auto& S = kernel::stacking;
  const int32_t n = L.n_layers;
  Line(unit, "  ");
  Line(unit, " TRANSITIONS");
  // Every pair is written, even one of zero probability, because the reader assigns LT lines to
  // pairs by their order: (1,1), (1,2), (2,1), (2,2). Leaving one out would shift all that follow;
  // the "!layer" line is a comment and does not name the pair to the reader.
  for (int32_t i = 0; i < n; ++i) {
    Line(unit, "  ");
    Line(unit, "  ");
    for (int32_t j = 0; j < n; ++j) {
      // Slots 0 to 3 are the codes of alpha and the three components of the shift, slots 4 to 9
      // those of the FW values in the order C11, C22, C33, C12, C13, C23.
      auto tc = [&](int32_t s) { return Written_Code({2, i, j, s}); };
      Fmt(unit, "(A,I2,A,I2)", {"!layer ", i + 1, " to layer ", j + 1});
      // Six decimals turn 1/3 into 0.333333, so three such probabilities sum to 0.999999. The
      // reader allows for this: its test file has a row summing to 0.99995, while 0.99980 is
      // refused.
      Fmt(unit, "(A,4F12.6)", {"LT ", S.alpha[i][j], S.R_ij[i][j][0], S.R_ij[i][j][1], S.R_ij[i][j][2]});
      Fmt(unit, "(F15.2,3F12.2)", {tc(0), tc(1), tc(2), tc(3)});
      Fmt(unit, "(A,6F12.6)",
          {"FW ", S.C11[i][j], S.C22[i][j], S.C33[i][j], S.C12[i][j], S.C13[i][j], S.C23[i][j]});
      Fmt(unit, "(F15.2,5F12.2)", {tc(4), tc(5), tc(6), tc(7), tc(8), tc(9)});
    }
  }
  Line(unit, "  ");
  // Tables repeat the LT and FW values; they are written with the same six
  // decimals, so that reading them last changes nothing.
  static const std::array<const char*, 10> names = {"A",    "B",    "C",    "ALPHA", "FW11",
                                                    "FW22", "FW33", "FW12", "FW13",  "FW23"};
  for (int32_t t = 0; t < 10; ++t) {
    if (!m.table_given[t]) continue;
    Line(unit, std::string(" TABLE ") + names[t]);
    std::string head = "! \\TO" + records::Formatted_Text("(I3)", {1});
    for (int32_t j = 2; j <= n; ++j) head += records::Formatted_Text("(I12)", {j});
    Line(unit, head);
    Line(unit, t == 3 || t > 3 ? "!FROM\\" : "!FROM\\ ");
    for (int32_t i = 0; i < n; ++i) {
      std::vector<Item> row;
      for (int32_t j = 0; j < n; ++j) {
        double v = 0.0;
        // For tables 0 to 2 the table number is also the component of the shift, which is why A, B
        // and C share one case.
        switch (t) {
          case 0:
          case 1:
          case 2: v = S.R_ij[i][j][t]; break;
          case 3: v = S.alpha[i][j]; break;
          case 4: v = S.C11[i][j]; break;
          case 5: v = S.C22[i][j]; break;
          case 6: v = S.C33[i][j]; break;
          case 7: v = S.C12[i][j]; break;
          case 8: v = S.C13[i][j]; break;
          default: v = S.C23[i][j]; break;
        }
        row.emplace_back(v);
      }
      // Twenty values fit on one line and the reader takes at most 20 layer types, so a row is not
      // split.
      records::Write_Formatted(unit, "(20F12.6)", row);
    }
  }
}

// The calculation: the optimizer, or what a simulation calculates.
bool Write_Calculation(int unit) {
  const auto& m = model;
  Line(unit, " CALCULATION  ");
  if (m.run_mode == LOCAL_OPTIMIZER) {
    Line(unit, " LOCAL_OPTIMIZER   " + Pad(m.optimizer_name, 20));
    Fmt(unit, "(A,I4)", {" MXFUN  ", m.MXFUN});
    Fmt(unit, "(A,F10.4)", {" EPS  ", m.EPS});
    Fmt(unit, "(A,I2)", {" IOUT  ", m.IOUT});
    Fmt(unit, "(A,F10.7)", {" ACC  ", m.ACC});
  } else if (m.run_mode == LMA) {
    Line(unit, " LMA");
    Fmt(unit, "(A,I4)", {" Corrmax    ", m.corrmax});
    Fmt(unit, "(A,I4)", {" Maxfun     ", m.maxfun});
    Fmt(unit, "(A,G14.6)", {" Tol     ", m.tol});
    Fmt(unit, "(A,I2)", {" Nprint     ", m.nprint});
  } else if (m.run_mode == SIMULATION) {
    Line(unit, " SIMULATION");
    const auto& c = m.calculation;
    if (m.calc_kind == POWDER) {
      Line(unit, " ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
      // The range is written from the values kept in degrees of 2theta. The calculation's own
      // d_theta is the theta step in radians: a POWDER step of 0.02 is held there as 0.01 degrees
      // converted.
      Fmt(unit, "(A,3F10.4,A,G14.5,A,F10.4)",
          {"POWDER", m.th2_min_deg, m.th2_max_deg, m.d_theta_deg, "    ScaleF ", c.Scale_Factor,
           "   Bckg_Level ", c.Bckg_Level});
    } else if (m.calc_kind == SADP) {
      Line(unit, " !Selected Area Diffraction Pattern: i_plane, l_upper, loglin, brightness");
      Fmt(unit, "(A,I2,F10.4,I2,F10.4)", {"SADP", c.i_plane, c.l_upper, c.loglin, c.brightness});
    } else if (m.calc_kind == STREAK && m.n_streaks > 0) {
      Line(unit, " !Streak calculation: adapt_quad, h_streak, k_streak, l0_streak, l1_streak, dl_streak");
      // l0 and l1 are reals: written as such.
      Fmt(unit, "(A,I2,2I4,3F10.4)",
          {"STREAK", m.adapt_quad, m.h_streak[0], m.k_streak[0], m.l0_streak[0], m.l1_streak[0],
           m.dl_streak[0]});
    } else {
      Line(unit, "Laminar cannot found what to write here. Please, provide CALCULATION section by yourself");
    }
  } else {
    records::Write_List(6, {"ERROR writing *.lmnr file: Problem with calculation section"});
    return false;
  }
  return true;
}

// The observed pattern, the excluded regions and the background.
void Write_Experimental(int unit) {
  const auto& m = model;
  Line(unit, "  ");
  Line(unit, " EXPERIMENTAL");
  Line(unit, "!Filename                    Scale factor     code");
  if (m.exp_streak) {
    // The streak count comes first, with one scale factor and its code for all streaks; a line
    // with the file name, h and k then follows for each.
    Fmt(unit, "(A,I4,F30.10,F12.5)", {"EXPSTREAK", m.n_streaks, m.scale_factor, Gen(1)});
    for (int32_t s = 0; s < m.n_streaks; ++s)
      Fmt(unit, "(A,I4,I4)", {Pad(m.streak_file[s], 31), m.h_streak[s], m.k_streak[s]});
  } else {
    // The G format keeps six significant digits whatever the size of the scale factor, where a
    // fixed number of decimals would lose a very small one.
    Fmt(unit, "(A,G14.6,F9.2)", {" File  " + Pad(m.obs_file, 20), m.scale_factor, Gen(1)});
  }
  if (m.n_excluded != 0) {
    Fmt(unit, "(A,I3)", {" Excluded_Regions  ", m.n_excluded});
    for (int32_t e = 0; e < m.n_excluded; ++e) Fmt(unit, "(2F10.4)", {m.excl_low[e], m.excl_high[e]});
  }
  Line(unit, " Fformat  " + Pad(m.file_format, 20));
  if (m.bgr_interpolation) {
    Line(unit, "!Linear interpolation");
    Line(unit, " BgrInter    " + Pad(m.bgr_file, 20));
  }
  if (m.bgr_chebyshev) {
    Line(unit, "!Polynomial  Number of coefficients");
    Fmt(unit, "(A,I2)", {" BgrCheb          ", m.N_Cheb_Coeffs});
    Line(unit, "!Chebychev Polynomial coefficients");
    std::vector<Item> values, codes;
    // The coefficients' codes begin right after the fixed general entries: three coefficients use
    // Gen_Fixed + 1 to Gen_Fixed + 3.
    for (int32_t k = 0; k < m.N_Cheb_Coeffs; ++k)
      values.emplace_back(m.Cheb_Coeffs[k]), codes.emplace_back(Gen(Gen_Fixed + 1 + k));
    records::Write_Formatted(unit, "(24F12.5)", values);
    records::Write_Formatted(unit, "(24F12.2)", codes);
  }
  Line(unit, "!Number of background patterns");
  Fmt(unit, "(A,I2)", {" BgrNum ", m.N_Bgr_Patterns});
  if (m.bgr_patterns) {
    bool any = false;
    for (const std::string& h : m.Bgr_Hkl_File) any |= !Trim(h).empty();
    Line(unit, any ? "!Pattern file           Filename      Scale factor     code        hkl-file"
                   : "!Pattern file           Filename      Scale factor     code");
    // Pattern codes follow those of the polynomial, so their place depends on the number of
    // coefficients: with three of them the first pattern's code is entry Gen_Fixed + 4.
    for (int32_t p = 0; p < m.N_Bgr_Patterns; ++p)
      Fmt(unit, "(2A,G18.5,F10.2,4X,A)",
          {" BgrPatt    ", Pad(m.Bgr_Pattern_File[p], 20), m.Bgr_Scales[p],
           Gen(Gen_Fixed + m.N_Cheb_Coeffs + 1 + p), Trim(m.Bgr_Hkl_File[p])});
  }
}

}  // namespace

// Writes the sections in a fixed order to a unit the caller has opened. False means that the
// broadening type or the run mode was not recognised; what was written before that stays on the
// unit.
bool Write_Lmnr_File(int unit) {
  const auto& m = model;
  if (!Write_Instrumental(unit)) return false;
  Write_Structural(unit);
  Write_Stacking(unit);
  Write_Transitions(unit);
  if (!Write_Calculation(unit)) return false;
  // Both keywords belong to the calculation section and must come before the next section starts.
  // Unbroaden needs its own line, since the reader refuses it on the STREAK line.
  if (m.calculation.replace_files) Fmt(unit, "(/,A)", {" Replace_Files"});
  if (m.unbroaden) Line(unit, " Unbroaden");
  // A simulation has no observed pattern, so its file ends here.
  if (m.run_mode != LOCAL_OPTIMIZER && m.run_mode != LMA) return true;
  Write_Experimental(unit);
  return true;
}

}  // namespace laminar::input
