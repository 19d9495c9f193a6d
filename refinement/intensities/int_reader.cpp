#include "qd/intensities/int_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/intensities/coefficients.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/weights.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::intensities {
namespace {

constexpr int Listing = 7;
constexpr int Int_Unit = 15;

std::vector<Int_Phase_Data> Store(static_cast<std::size_t>(Max_Phases* Max_Patterns));

using detail::Stop_Box;

void Out(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Listing, format, items);
}

const char* Extinction_Name(int32_t type) {
  switch (type) {
    case 1: return "Shelx-like Isotropic";
    case 2: return "Becker-Coppens Gaussian";
    case 3: return "Becker-Coppens Lorentzian";
    case 4: return "Shelx-like Anisotropic";
    default: return "No correction";
  }
}

void List_Header(const Int_Header& h, const Int_Context& ctx, int32_t ext_type, float dmin) {
  Out("(a)", {h.Itypdata == 2 ? " => Header of the Flipping Ratios file:"
                              : " => Header of the Integrated Intensity file:"});
  Out("(a,a)", {" -> Title: ", h.title});
  Out("(a,a)", {" -> Format of data: ", h.format});
  if (ctx.Jtyp == -1) {
    if (h.iPow == -2) {
      Out("(a,f8.4)", {" -> T.O.F. Powder data, Sin(Theta_BANK) : ", h.Lambda});
    } else {
      Out("(a)", {" -> T.O.F. Single Xtal data "});
      Out("(a,a)", {" -> Extinction correction of type: ", vdl::Fit(Extinction_Name(ext_type), 25)});
    }
  } else if (ctx.Jtyp == 4) {
    Out("(a,f10.5)", {" -> Electron diffraction single crystal data, wavelength (Angstr.): ", h.Lambda});
  } else {
    Out("(a,f8.4)", {" -> Wavelength (Angstr.): ", h.Lambda});
    if (h.iPow == 2) Out("(a,f8.4)", {" -> Absorption ( muR   ): ", h.polarp});
  }
  if (h.xray_line)
    Out("(a,/,a,f8.4,/,a,f8.4,/,a,f8.4)",
        {" -> X-ray Powder data:", "                     cos2(2theta_monok)=", h.cos2thm,
         "                  Polarization constant=", h.K, "             Absorption correction(muR)=", h.muR});
  std::string text = h.title;
  if (h.Itypdata == 0)
    text = h.iPow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                       : " F2 and Sig(F2) have been input";
  else if (h.Itypdata == 1)
    text = " F and Sig(F) have been converted to F2, Sig(F2)";
  else if (h.Itypdata == 2)
    text = " Flipping Ratios  R= I+/I- have been input";
  if (h.iPow == 2) text = " Powder integrated intensities of peak-clusters (C.W.)";
  if (h.iPow == -2) text = " Powder F^2 of peak-clusters (T.O.F.)";
  Out("(a,a)", {" -> Type of data: ", text});
  if (h.Itypdata == 2) {
    Out("(a,f8.4)", {"   Polarization degree of beam +: ", h.polarp});
    Out("(a,f8.4)", {"   Polarization degree of beam -: ", h.polarm});
    if (h.iNuc != 0) Out("(a)", {"   Nuclear structure factors read from input flipping-ratios file "});
  }
  for (const std::string& note : h.notes)
    if (note.rfind(" Difference", 0) != 0) Print_Message(note);
  if (h.UB_mat == 1) {
    Out("(a,3f9.5)", {" -> Orientation Matrix (UB): ", h.UB[0][0], h.UB[0][1], h.UB[0][2]});
    for (std::size_t r = 1; r < 3; ++r)
      Out("(a,3f9.5)", {std::string(29, ' '), h.UB[r][0], h.UB[r][1], h.UB[r][2]});
  }
  for (const std::string& note : h.notes)
    if (note.rfind(" Difference", 0) == 0) Print_Message(note);
  if (dmin > 0.001f)
    Out("(a,f7.4,a)", {" => Only reflections with d > dmin: ", dmin, " Angstroms are considered"});
}

}  // namespace

namespace detail {

// 1 for a crystal-and-magnetic (or modulated, or Shubnikov) phase whose
// space-group text carries "Mag" in its first eight columns.
int32_t Mag_Tag(const Phase_Control& ph) {
  const int32_t j = std::abs(ph.Jbt);
  if (j != Abs_Jbt_Crystal_Magnetic && j != Abs_Jbt_Modulated && !ph.Shubnikov_Phase) return 0;
  const std::size_t at = ph.Spg_Symbol.find("Mag");
  return at != std::string::npos && at < 8 ? 1 : 0;
}

bool Magnetic_Group_Phase(const Phase_Control& ph) {
  return std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic && ph.Isy == 2;
}

void Finish_F2_Sums(int32_t pattern, int32_t top, int32_t bottom, float rmub, float var_sum, bool kv,
                    Int_Phase_Data& d) {
  for (int32_t n = top; n >= bottom; --n) {
    const float f2 = Arr.FOBS(n, pattern);
    if (f2 >= rmub * Arr.SIGM(n, pattern) && Arr.ICOD(n, pattern) != 0) {
      const float f = std::sqrt(std::max(f2, 0.0f));
      d.SumF += f;
      (Arr.IHKL(n, pattern) == 0 ? d.SumF_Fund : d.SumF_Sat) += f;
    }
  }
  Finish_Mean_Variance(pattern, var_sum, kv, d);
}

void Finish_Mean_Variance(int32_t pattern, float var_sum, bool kv, Int_Phase_Data& d) {
  d.MeanVariance = d.Nobserv > 0 ? var_sum / static_cast<float>(d.Nobserv) : 0.0f;
  if (Pcr_Pat(pattern).IWGT == 1 && d.MeanVariance > 0.0f) {
    d.SumF2w /= d.MeanVariance;
    if (kv) {
      d.SumF2w_Fund /= d.MeanVariance;
      d.SumF2w_Sat /= d.MeanVariance;
    }
  }
}

void List_Int_Statistics(int32_t pattern, float rmub, const Int_Phase_Data& d) {
  const int32_t iwgt = Pcr_Pat(pattern).IWGT;
  Out("(a,f4.1,a)", {" -> Reflections included only when F2>", rmub, "* sF2"});
  Out("(a,i6,a,i10)", {" -> Nobserv (I>n*sigma): ", d.Nobserv, " -> Total Number of reflections: ", d.NREF});
  Out("(3(a,f12.1))", {" -> SumF:", d.SumF, " SumF2:", d.SumF2, " SumF2w:", d.SumF2w});
  Out("(/,a)", {" => Weighting Scheme:"});
  if (iwgt == 1) {
    Out("(a)", {" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance"});
    Out("(3(a,f12.1),/)", {"    Mean Variance for unit Weighting:", d.MeanVariance});
  } else if (iwgt == 2) {
    Out("(a,/)", {" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)"});
  } else {
    Out("(a,/)", {" => Conventional weight: w(H)=1.0/Variance(GobsH)"});
  }
}

}  // namespace detail

namespace {

// What the steps of reading the file of a phase hand on to the later ones.
struct Int_Reading {
  int32_t pattern, phase;
  const Phase_Control& ph;
  Phase_Pattern& pp;
  Int_Phase_Data& d;
  const std::string& file;
  int32_t m0 = 0;  // the rows of the phases before this one, from MaxREFLX down
  int32_t o = 0;   // the reflections of the phases before this one
  int32_t m = 0;   // the rows written, those of the phases before included
  bool half_lambda = false;
  bool kv = false;        // the phase has propagation vectors
  bool flipping = false;  // flipping ratios
  float var_sum = 0.0f;   // the sum of the variances of the observed rows
  Int_Header h{};
};

// Step 1: the rows of the phases before this one, and the phase's data
// cleared but for its orientation matrix and variance correction.
void Start_Phase_Data(Int_Reading& r) {
  for (int32_t q = 1; q < r.phase; ++q) {
    const Phase_Pattern& before = Phase_Pat(q, r.pattern);
    if (before.Contrib != 0 && std::abs(before.Irf) == 4) r.m0 += Int_Data(q, r.pattern).NREF;
    r.o += Phase_Pat(q, r.pattern).Nrefl_Phase;
  }
  r.m = r.m0;
  const Int_Phase_Data kept = r.d;
  r.d = Int_Phase_Data{};
  r.d.UB_Matrix = kept.UB_Matrix;
  r.d.UB_Given = kept.UB_Given;
  r.d.VarCorr = kept.VarCorr;
  // The half-wavelength fraction x-Lambda/2 of the phase.
  r.half_lambda = Phase_Value(r.phase, Ph_Half_Lambda, r.pattern) > 1.0e-4f ||
                  Phase_Code(r.phase, Ph_Half_Lambda, r.pattern) != 0.0f;
}

// Steps 2 to 11: the header records parsed with the reflection rows, their
// values kept for the phase, and the header listed.
void Read_Header(Int_Reading& r, std::span<const std::string> lines, std::vector<Int_Row>& rows) {
  const Phase_Control& ph = r.ph;
  Int_Context ctx;
  ctx.file = r.file;
  ctx.Nvk = ph.Nvk;
  ctx.Jtyp = r.pp.Jtyp;
  for (int32_t v = 0; v < ph.Nvk; ++v) {
    const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(v)];
    ctx.kvec.push_back({k[0], k[1], k[2]});
  }
  Int_Header& h = r.h;
  const Int_Result res = Parse_Int_File(lines, ctx, h, rows);
  if (!res.ok) {
    detail::Print_Lines(res.message);
    Stop_Box(res.stop_text);
  }
  Int_Phase_Data& d = r.d;
  d.Lambda = h.Lambda;
  d.Itypdata = h.Itypdata;
  d.iPow = h.iPow;
  d.polarp = h.polarp;
  d.polarm = h.polarm;
  d.iNuc = h.iNuc;
  d.cos2thm = h.cos2thm;
  d.K = h.K;
  d.muR = h.muR;
  r.pp.iPow = h.iPow;
  if (h.UB_mat == 1) {
    d.UB_Matrix = h.UB;
    d.UB_Given = true;
  }
  List_Header(h, ctx, ph.Ext_Model, r.pp.Dlim);
}

// An observed row of value and sigma counted in the sums, and in those of
// the fundamentals (ivk 0) or satellites of a phase with vectors.
void Count_Observed(Int_Reading& r, float value, float sigma, int32_t ivk) {
  Int_Phase_Data& d = r.d;
  ++d.Nobserv;
  d.SumF2 += value;
  d.SumF2w += (value / sigma) * (value / sigma);
  r.var_sum += sigma * sigma;
  if (!r.kv) return;
  if (ivk == 0) {
    ++d.Nobserv_Fund;
    d.SumF2_Fund += value;
    d.SumF2w_Fund += (value / sigma) * (value / sigma);
  } else {
    ++d.Nobserv_Sat;
    d.SumF2_Sat += value;
    d.SumF2w_Sat += (value / sigma) * (value / sigma);
  }
}

// The code of a row as the file gives it: 0 or 1 and above for the
// clusters of powder data, 0 to 24 (a domain) otherwise.
int32_t Row_Code(const Int_Header& h, int32_t cod) {
  if (std::abs(h.iPow) == 2) return cod == 0 ? 1 : (cod < 0 ? 0 : cod);
  return cod < 0 || cod > 24 ? 0 : cod;
}

// The code of row n (code cod) of a phase without vectors: 0 for a
// reflection that its group forbids, negative for one without a nuclear
// part; the magnetic tag of a Shubnikov phase in IHKL.
int32_t Crystal_Code(const Int_Reading& r, const Int_Row& row, int32_t n, int32_t cod) {
  const Phase_Control& ph = r.ph;
  const vdl::reflections::Hkl_I hkl{row.h, row.k, row.l};
  const int32_t jbt = ph.Jbt;
  int32_t icod = cod;
  if (ph.Shubnikov_Phase) {
    const auto& mg = ph.Mag_Spg;
    if (vdl::reflections::Hkl_Odd_K(hkl, mg.Prop_Vectors, mg.Num_Prop_Vectors)) {
      Out("(a,3i4,a,i2,a)",
          {" -> Reflection: (", row.h, row.k, row.l, ")  of domain ", cod, " is forbidden (excluded)"});
      icod = 0;
    }
    Arr.IHKL(n, r.pattern) = vdl::reflections::Mag_Hkl_Tag(hkl, mg);
    if (Arr.IHKL(n, r.pattern) == 1) icod = -cod;  // no nuclear part
  } else if (vdl::reflections::Is_Hkl_Absent(hkl, ph.Spg) &&
             (jbt == Jbt_Crystal || jbt == Jbt_Rigid_Body || jbt == Jbt_Crystal_Magnetic)) {
    if (detail::Mag_Tag(ph) == 1 || ph.Ireps != 0) {
      icod = -cod;
    } else {
      Out("(a,3i4,a,i2,a)",
          {" -> Reflection: (", row.h, row.k, row.l, ")  of domain ", cod, " is forbidden (excluded)"});
      icod = 0;
    }
  }
  return icod;
}

// Row n: its packed reflection word, value, codes and sigma, and the row
// counted in the sums when it is observed.
void Store_Row_Values(Int_Reading& r, const Int_Row& row, int32_t n, int32_t cod) {
  const int32_t pattern = r.pattern, phase = r.phase;
  const float rmub = r.pp.RMub;
  const int32_t sign = phase <= 8 ? 1 : -1;
  const int32_t pn = phase <= 8 ? phase : phase - 8;
  Arr.IREFS(n, pattern) = sign * (pn * (1 << 27) + (1 << 24) + (row.h + 128) * 65536 + (row.k + 128) * 256 +
                                  (row.l + 128));
  Arr.FOBS(n, pattern) = row.value;
  Arr.IHKL(n, pattern) = 0;
  Arr.extraSXinfo(n, pattern) = row.extra;
  // A sigma that is not positive was refused as read.
  const float sigma = row.sigma;
  if (r.kv) {
    Arr.IHKL(n, pattern) = row.ivk;
    Arr.ICOD(n, pattern) = cod;
    Arr.IWW(n, pattern) = 0;
    Arr.SIGM(n, pattern) = sigma;
    if (cod != 0 && row.value >= rmub * sigma) Count_Observed(r, row.value, sigma, row.ivk);
    return;
  }
  const int32_t icod = Crystal_Code(r, row, n, cod);
  Arr.ICOD(n, pattern) = icod;
  int32_t iww = 0;
  if (r.half_lambda) {
    iww = cod;
    const vdl::reflections::Hkl_I h2{2 * row.h, 2 * row.k, 2 * row.l};
    if (vdl::reflections::Is_Hkl_Absent(h2, r.ph.Spg) &&
        (r.ph.Jbt == Jbt_Crystal || r.ph.Jbt == Jbt_Crystal_Magnetic))
      iww = 0;
  }
  Arr.IWW(n, pattern) = iww;
  Arr.SIGM(n, pattern) = sigma;
  if (icod == 0) return;
  if (r.flipping) {
    const float fr = row.value, dr = std::abs(fr - 1.0f);
    if (dr >= rmub * sigma) {
      Int_Phase_Data& d = r.d;
      ++d.Nobserv;
      d.SumR += fr;
      d.SumR2w += (fr / sigma) * (fr / sigma);
      d.SumF2 += dr;
      d.SumF2w += (dr / sigma) * (dr / sigma);
      r.var_sum += sigma * sigma;
    }
  } else if (row.value >= rmub * sigma) {
    Count_Observed(r, row.value, sigma, 0);
  }
}

// The columns of row n of a cluster of powder data (|iPow| 2): code 1,
// the multiplicity, and the Lorentz-polarisation factor of C.W. clusters.
void Store_Cluster_Columns(const Int_Reading& r, const Int_Row& row, int32_t n, int32_t cod,
                           const vdl::reflections::Hkl_R& hr, float s) {
  const int32_t pattern = r.pattern;
  const Int_Header& h = r.h;
  Arr.ICOD(n, pattern) = 1;
  if (r.kv) Arr.MLT(n, pattern) = cod;
  if (h.iPow == 2) {
    const vdl::reflections::Hkl_I hkl{row.h, row.k, row.l};
    if (!r.kv) Arr.MLT(n, pattern) = vdl::reflections::Get_Hkl_Multiplicity(hkl, r.ph.Spg, true);
    const float sin2 = (h.Lambda * s) * (h.Lambda * s);
    if (sin2 > 1.0f) {
      const std::string text =
          records::Write_Formatted(
              "(a,3f6.2)",
              {" Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:", hr[0],
               hr[1], hr[2]})
              .front();
      Out("(a,a)", {" -> ", text});
      Print_Message(text);
      Print_Message(" File " + r.file + ", line " + std::to_string(row.line));
      Stop_Box(" Error in the list of reflections ");
    }
    float factor = 0.0f;
    Cluster_LP_Factor(r.pp.Jtyp, h.cos2thm, h.K, h.muR, sin2, std::sqrt(1.0f - sin2), factor);
    Arr.REFS(n, 1, pattern) = static_cast<float>(Arr.MLT(n, pattern)) * factor;
  } else if (h.iPow == -2) {
    Arr.REFS(n, 1, pattern) = 1.0f;
  }
}

// The columns of row n of flipping ratios: the angle GAM (given, or from
// the orientation matrix), the nuclear structure factor when given, and
// the three values after them.
void Store_Flipping_Columns(const Int_Reading& r, const Int_Row& row, int32_t n) {
  const int32_t pattern = r.pattern;
  const Int_Header& h = r.h;
  const auto& c = row.c;
  const bool ub = h.UB_mat == 1;
  const std::size_t f = ub ? 0 : 1;  // first column after GAM
  if (!ub) Arr.GAM(n, pattern) = c[0];
  if (h.iNuc != 0) {
    Arr.REFS(n, 5, pattern) = c[f];
    Arr.REFS(n, 6, pattern) = c[f + 1];
    for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[f + 1 + static_cast<std::size_t>(j)];
  } else {
    for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[f - 1 + static_cast<std::size_t>(j)];
  }
  if (ub) Arr.GAM(n, pattern) = Orientation_Gam(h.UB, row.h, row.k, row.l);
}

// The columns of row n of time-of-flight single-crystal data: the
// wavelength, the path factor and the extinction coefficients of the
// phase's Becker-Coppens model.
void Store_Tof_Columns(const Int_Reading& r, const Int_Row& row, int32_t n) {
  const int32_t pattern = r.pattern;
  const auto& c = row.c;
  Arr.REFS(n, 5, pattern) = c[0];
  Arr.REFS(n, 6, pattern) = c[2];
  float path = 0.0f, x = 0.0f;
  if (TOF_Path_Factor(c[0], c[1], c[3], r.ph.Cell.Direct_Volume, path, x)) {
    Arr.REFS(n, 1, pattern) = path;
    if (r.ph.Ext_Model == 2) {
      Arr.REFS(n, 2, pattern) = BC_Gauss_A(x);
      Arr.REFS(n, 3, pattern) = BC_Gauss_B(x);
    } else if (r.ph.Ext_Model == 3) {
      Arr.REFS(n, 2, pattern) = BC_Lorentz_A(x);
      Arr.REFS(n, 3, pattern) = BC_Lorentz_B(x);
    }
  }
}

// The path factor of row n (at s) of constant-wavelength data with an
// extinction model, and the coefficients of the model.
void Store_Cw_Extinction(const Int_Reading& r, const Int_Row& row, int32_t n, float s) {
  const int32_t pattern = r.pattern;
  const Int_Header& h = r.h;
  float path = 0.0f, x = 0.0f;
  if (!CW_Path_Factor(s, h.Lambda, r.ph.Cell.Direct_Volume, path, x)) {
    Print_Message(" File " + r.file + ", line " + std::to_string(row.line) +
                  ": the reflection lies beyond the limiting sphere (sin(theta) > 1)");
    Stop_Box(" Error in the list of reflections ");
  }
  Arr.REFS(n, 1, pattern) = path;
  if (h.iExt == 1) {
    Arr.REFS(n, 2, pattern) = BC_Gauss_A(x);
    Arr.REFS(n, 3, pattern) = BC_Gauss_B(x);
  } else if (h.iExt == 2) {
    Arr.REFS(n, 2, pattern) = BC_Lorentz_A(x);
    Arr.REFS(n, 3, pattern) = BC_Lorentz_B(x);
  }
}

// The columns of row n after its value and sigma, by the kind of data.
void Store_Row_Columns(const Int_Reading& r, const Int_Row& row, int32_t n, int32_t cod,
                       const vdl::reflections::Hkl_R& hr, float s) {
  const int32_t pattern = r.pattern;
  const auto& c = row.c;
  if (std::abs(r.h.iPow) >= 2) {
    Store_Cluster_Columns(r, row, n, cod, hr, s);
    return;
  }
  if (r.kv) {
    if (r.pp.Jtyp == -1) {
      Arr.REFS(n, 5, pattern) = c[0];
      float path = 0.0f, x = 0.0f;
      if (TOF_Path_Factor(c[0], c[1], c[3], r.ph.Cell.Direct_Volume, path, x)) Arr.REFS(n, 1, pattern) = path;
    } else {
      for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[static_cast<std::size_t>(j - 1)];
    }
    return;
  }
  if (r.flipping) {
    Store_Flipping_Columns(r, row, n);
  } else if (r.pp.Jtyp == -1) {
    Store_Tof_Columns(r, row, n);
    return;
  } else {
    for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[static_cast<std::size_t>(j - 1)];
  }
  if (r.h.iExt != 0) Store_Cw_Extinction(r, row, n, s);
}

// Steps 13 and 14: the reflection rows beyond dmin stored from MaxREFLX
// down after those of the phases before, until the rows are full.
void Store_Rows(Int_Reading& r, const std::vector<Int_Row>& rows) {
  const int32_t pattern = r.pattern;
  const Phase_Control& ph = r.ph;
  const int32_t max_reflx = Dim.MaxREFLX;
  const float dmin = r.pp.Dlim;
  for (const Int_Row& row : rows) {
    vdl::reflections::Hkl_R hr{static_cast<float>(row.h), static_cast<float>(row.k),
                               static_cast<float>(row.l)};
    if (r.kv && row.ivk > 0)
      for (std::size_t c = 0; c < 3; ++c) hr[c] += ph.Prop_Vectors[static_cast<std::size_t>(row.ivk - 1)][c];
    const float s = vdl::reflections::Get_Hkl_S_R(hr, ph.Cell);
    if (s > 0.0f && dmin > 0.5f / s) continue;
    ++r.m;
    if (r.m + r.o > max_reflx) break;  // reported by Check_Row_Count; no row is overwritten
    const int32_t n = std::max(0, max_reflx - r.m) + 1;
    const int32_t cod = Row_Code(r.h, row.cod);
    Store_Row_Values(r, row, n, cod);
    Arr.REFS(n, 4, pattern) = s;
    if (r.pp.Irf == -4) {
      Arr.ASFA(n, pattern) = row.c[0];
      Arr.BSFA(n, pattern) = row.c[1];
    }
    if (Pcr_Pat(pattern).Int_Pattern && !r.kv) {
      Pattern_Params& pat = Pattern(pattern);
      pat.Thmin = std::min(pat.Thmin, s);
      pat.Thmax = std::max(pat.Thmax, s);
    }
    Store_Row_Columns(r, row, n, cod, hr, s);
  }
}

// Step 15: the run stops when the rows overflow the reflection arrays or
// none was read.
void Check_Row_Count(const Int_Reading& r) {
  const int32_t max_reflx = Dim.MaxREFLX;
  if (r.m + r.o > max_reflx ||
      r.o + Dim.MaxPOINT + r.m - max_reflx < Dim.NPTS[static_cast<std::size_t>(r.pattern - 1)]) {
    Out("(a,i4)", {" -> Too many reflections!!! More than :", max_reflx});
    Print_Message(" Too many reflections, more than :" + std::to_string(max_reflx));
    Print_Message(Raise_Dimension_Advice("MaxREFLX", max_reflx));
    Stop_Box(" Too many reflections ");
  }
  if (r.m <= 0) {
    Print_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Print_Message(" The used format is: " + r.h.completed_format);
    Print_Message(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Print_Message(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    Stop_Box(" Zero reflections!! ");
  }
}

// Step 16 for amplitudes: the rows top down to bottom turned into F2 and
// its sigma (Squared_Sigma: of F = 0, sigma(F)^2), and the sums of F2
// formed again (those formed of F become the sums of F).
void Convert_Amplitudes(Int_Reading& r, int32_t top, int32_t bottom) {
  const int32_t pattern = r.pattern;
  const float rmub = r.pp.RMub;
  Int_Phase_Data& d = r.d;
  d.SumF = d.SumF2;
  d.SumF_Fund = d.SumF2_Fund;
  d.SumF_Sat = d.SumF2_Sat;
  d.SumF2 = d.SumF2w = d.SumF2_Fund = d.SumF2w_Fund = d.SumF2_Sat = d.SumF2w_Sat = 0.0f;
  r.var_sum = 0.0f;
  for (int32_t n = top; n >= bottom; --n) {
    const float f = Arr.FOBS(n, pattern);
    if (f < 0.0f) continue;
    const float sp = Squared_Sigma(f, Arr.SIGM(n, pattern));
    const float f2 = f * f;
    Arr.FOBS(n, pattern) = f2;
    Arr.SIGM(n, pattern) = sp;
    if (f2 >= rmub * sp && Arr.ICOD(n, pattern) != 0) {
      d.SumF2 += f2;
      r.var_sum += sp * sp;
      float w = Pcr_Pat(pattern).IWGT == 1 ? 1.0f : sp * sp;
      if (r.pp.RMuc > 0.9f && d.VarCorr > 0.1f) w *= d.VarCorr;
      const float inc = w > 0.0f ? f2 * f2 / w : 0.0f;
      d.SumF2w += inc;
      if (Arr.IHKL(n, pattern) == 0) {
        d.SumF2_Fund += f2;
        d.SumF2w_Fund += inc;
      } else {
        d.SumF2_Sat += f2;
        d.SumF2w_Sat += inc;
      }
    }
  }
}

// Steps 16 to 18: the sums of F (amplitudes turned into F2 first) and the
// mean variance, and their listing.
void Finish_Sums(Int_Reading& r) {
  const int32_t pattern = r.pattern;
  Int_Phase_Data& d = r.d;
  const float rmub = r.pp.RMub;
  const int32_t top = Dim.MaxREFLX - r.m0, bottom = Dim.MaxREFLX - r.m + 1;
  if (r.h.Itypdata == 1) {
    Convert_Amplitudes(r, top, bottom);
  } else if (r.h.Itypdata == 2) {
    d.SumF = d.SumF2;
  } else {
    detail::Finish_F2_Sums(pattern, top, bottom, rmub, r.var_sum, r.kv, d);
    detail::List_Int_Statistics(pattern, rmub, d);
    return;
  }
  detail::Finish_Mean_Variance(pattern, r.var_sum, r.kv, d);
  detail::List_Int_Statistics(pattern, rmub, d);
}

}  // namespace

Int_Phase_Data& Int_Data(int32_t phase, int32_t pattern) {
  return Store[static_cast<std::size_t>((pattern - 1) * Max_Phases + (phase - 1))];
}

void Reset_Int_Data() { std::fill(Store.begin(), Store.end(), Int_Phase_Data{}); }

void Read_Int_Data(int32_t pattern, int32_t phase) {
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(6, pattern, phase);
  if (Msg.Open_Error) Stop_Box(Msg.Text);
  const std::string file = records::File_Of_Unit(Int_Unit);
  std::vector<std::string> lines;
  std::string line;
  int status = records::Ok;
  while ((status = records::Read_Record(Int_Unit, line)) == records::Ok) lines.push_back(line);
  records::Close(Int_Unit);
  const auto at = static_cast<std::int64_t>(lines.size()) + 1;
  if (status == records::Err_Long_Record) Stop_Box(" File " + file + ", " + records::Long_Line_Reason(at));
  if (status > 0)
    Stop_Box(" File " + file + ", line " + std::to_string(at) + ": " +
             std::string(records::Status_Text(status)));
  Read_Int_Lines(pattern, phase, lines, file);
  Int_Data(phase, pattern).File = file;
}

void Read_Int_Lines(int32_t pattern, int32_t phase, std::span<const std::string> lines,
                    const std::string& file) {
  Int_Reading r{.pattern = pattern,
                .phase = phase,
                .ph = Phase(phase),
                .pp = Phase_Pat(phase, pattern),
                .d = Int_Data(phase, pattern),
                .file = file};
  Start_Phase_Data(r);
  std::vector<Int_Row> rows;
  Read_Header(r, lines, rows);
  r.kv = r.ph.Nvk != 0;
  r.flipping = r.h.Itypdata == 2;
  Store_Rows(r, rows);
  Check_Row_Count(r);
  r.d.NREF = r.m - r.m0;
  Finish_Sums(r);
}

}  // namespace qd::intensities
