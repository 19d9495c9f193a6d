#include "qd/intensities/int_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/intensities/coefficients.hpp"
#include "qd/intensities/internal.hpp"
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
  if (j != 10 && j != 15 && !ph.Shubnikov_Phase) return 0;
  const std::size_t at = ph.Spg_Symbol.find("Mag");
  return at != std::string::npos && at < 8 ? 1 : 0;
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
  if (status > 0)
    Stop_Box(" File " + file + ", line " + std::to_string(lines.size() + 1) + ": " +
             std::string(records::Status_Text(status)));
  Read_Int_Lines(pattern, phase, lines, file);
  Int_Data(phase, pattern).File = file;
}

void Read_Int_Lines(int32_t pattern, int32_t phase, std::span<const std::string> lines,
                    const std::string& file) {
  const Phase_Control& ph = Phase(phase);
  Phase_Pattern& pp = Phase_Pat(phase, pattern);
  Pcr_Pattern& pc = Pcr_Pat(pattern);
  const int32_t max_reflx = Dim.MaxREFLX;
  // 1. Start.
  int32_t m0 = 0, o = 0;
  for (int32_t q = 1; q < phase; ++q) {
    const Phase_Pattern& before = Phase_Pat(q, pattern);
    if (before.Contrib != 0 && std::abs(before.Irf) == 4) m0 += Int_Data(q, pattern).NREF;
    o += Phase_Pat(q, pattern).Nrefl_Phase;
  }
  int32_t m = m0;
  Int_Phase_Data& d = Int_Data(phase, pattern);
  const Int_Phase_Data kept = d;
  d = Int_Phase_Data{};
  d.UB_Matrix = kept.UB_Matrix;
  d.UB_Given = kept.UB_Given;
  d.VarCorr = kept.VarCorr;
  // The half-wavelength fraction x-Lambda/2 of the phase (slot 35).
  const bool half_lambda = Phase_Value(phase, 35, pattern) > 1.0e-4f ||
                           Phase_Code(phase, 35, pattern) != 0.0f;

  // 2 to 11. Header records.
  Int_Context ctx;
  ctx.file = file;
  ctx.Nvk = ph.Nvk;
  ctx.Jtyp = pp.Jtyp;
  for (int32_t v = 0; v < ph.Nvk; ++v) {
    const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(v)];
    ctx.kvec.push_back({k[0], k[1], k[2]});
  }
  Int_Header h;
  std::vector<Int_Row> rows;
  const Int_Result res = Parse_Int_File(lines, ctx, h, rows);
  if (!res.ok) {
    Print_Message(res.message);
    Stop_Box(res.stop_text);
  }
  d.Lambda = h.Lambda;
  d.Itypdata = h.Itypdata;
  d.iPow = h.iPow;
  d.polarp = h.polarp;
  d.polarm = h.polarm;
  d.iNuc = h.iNuc;
  d.cos2thm = h.cos2thm;
  d.K = h.K;
  d.muR = h.muR;
  pp.iPow = h.iPow;
  if (h.UB_mat == 1) {
    d.UB_Matrix = h.UB;
    d.UB_Given = true;
  }
  const float dmin = pp.Dlim;
  List_Header(h, ctx, ph.Ext_Model, dmin);

  // 13, 14. Reflection rows.
  const bool kv = ph.Nvk != 0;
  const bool flipping = h.Itypdata == 2;
  const int32_t jbt = ph.Jbt;
  const float rmub = pp.RMub;
  const float volume = ph.Cell.Direct_Volume;
  float var_sum = 0.0f;
  auto count = [&](float value, float sigma, int32_t ivk) {
    ++d.Nobserv;
    d.SumF2 += value;
    d.SumF2w += (value / sigma) * (value / sigma);
    var_sum += sigma * sigma;
    if (!kv) return;
    if (ivk == 0) {
      ++d.Nobserv_Fund;
      d.SumF2_Fund += value;
      d.SumF2w_Fund += (value / sigma) * (value / sigma);
    } else {
      ++d.Nobserv_Sat;
      d.SumF2_Sat += value;
      d.SumF2w_Sat += (value / sigma) * (value / sigma);
    }
  };
  for (const Int_Row& row : rows) {
    const vdl::reflections::Hkl_I hkl{row.h, row.k, row.l};
    vdl::reflections::Hkl_R hr{static_cast<float>(row.h), static_cast<float>(row.k),
                               static_cast<float>(row.l)};
    if (kv && row.ivk > 0)
      for (std::size_t c = 0; c < 3; ++c) hr[c] += ph.Prop_Vectors[static_cast<std::size_t>(row.ivk - 1)][c];
    const float s = vdl::reflections::Get_Hkl_S_R(hr, ph.Cell);
    if (s > 0.0f && dmin > 0.5f / s) continue;
    ++m;
    if (m + o > max_reflx) break;  // reported below, before any row is overwritten
    const int32_t n = std::max(0, max_reflx - m) + 1;
    int32_t cod = row.cod;
    if (std::abs(h.iPow) == 2)
      cod = cod == 0 ? 1 : (cod < 0 ? 0 : cod);
    else if (cod < 0 || cod > 24)
      cod = 0;
    const int32_t sign = phase <= 8 ? 1 : -1;
    const int32_t pn = phase <= 8 ? phase : phase - 8;
    Arr.IREFS(n, pattern) = sign * (pn * (1 << 27) + (1 << 24) + (row.h + 128) * 65536 + (row.k + 128) * 256 +
                                    (row.l + 128));
    Arr.FOBS(n, pattern) = row.value;
    Arr.IHKL(n, pattern) = 0;
    Arr.extraSXinfo(n, pattern) = row.extra;
    float sigma = row.sigma;
    if (!kv) {
      int32_t icod = cod;
      if (ph.Shubnikov_Phase) {
        const auto& mg = ph.Mag_Spg;
        if (vdl::reflections::Hkl_Odd_K(hkl, mg.Prop_Vectors, mg.Num_Prop_Vectors)) {
          Out("(a,3i4,a,i2,a)",
              {" -> Reflection: (", row.h, row.k, row.l, ")  of domain ", cod, " is forbidden (excluded)"});
          icod = 0;
        }
        Arr.IHKL(n, pattern) = vdl::reflections::Mag_Hkl_Tag(hkl, mg);
        if (Arr.IHKL(n, pattern) == 1) icod = -cod;  // no nuclear part
      } else if (vdl::reflections::Is_Hkl_Absent(hkl, ph.Spg) && (jbt == 0 || jbt == 4 || jbt == 10)) {
        if (detail::Mag_Tag(ph) == 1 || ph.Ireps != 0) {
          icod = -cod;
        } else {
          Out("(a,3i4,a,i2,a)",
              {" -> Reflection: (", row.h, row.k, row.l, ")  of domain ", cod, " is forbidden (excluded)"});
          icod = 0;
        }
      }
      Arr.ICOD(n, pattern) = icod;
      int32_t iww = 0;
      if (half_lambda) {
        iww = cod;
        const vdl::reflections::Hkl_I h2{2 * row.h, 2 * row.k, 2 * row.l};
        if (vdl::reflections::Is_Hkl_Absent(h2, ph.Spg) && (jbt == 0 || jbt == 10)) iww = 0;
      }
      Arr.IWW(n, pattern) = iww;
      if (sigma < 1.0e-8f) sigma = 2.0f;
      Arr.SIGM(n, pattern) = sigma;
      if (icod != 0) {
        if (flipping) {
          const float r = row.value, dr = std::abs(r - 1.0f);
          if (dr >= rmub * sigma) {
            ++d.Nobserv;
            d.SumR += r;
            d.SumR2w += (r / sigma) * (r / sigma);
            d.SumF2 += dr;
            d.SumF2w += (dr / sigma) * (dr / sigma);
            var_sum += sigma * sigma;
          }
        } else if (row.value >= rmub * sigma) {
          count(row.value, sigma, 0);
        }
      }
    } else {
      Arr.IHKL(n, pattern) = row.ivk;
      Arr.ICOD(n, pattern) = cod;
      Arr.IWW(n, pattern) = 0;
      if (sigma < 1.0e-8f) sigma = 0.001f;
      Arr.SIGM(n, pattern) = sigma;
      if (cod != 0 && row.value >= rmub * sigma) count(row.value, sigma, row.ivk);
    }
    Arr.REFS(n, 4, pattern) = s;
    if (pp.Irf == -4) {
      Arr.ASFA(n, pattern) = row.c[0];
      Arr.BSFA(n, pattern) = row.c[1];
    }
    if (pc.Int_Pattern && !kv) {
      Pattern_Params& pat = Pattern(pattern);
      pat.Thmin = std::min(pat.Thmin, s);
      pat.Thmax = std::max(pat.Thmax, s);
    }
    const auto& c = row.c;
    if (std::abs(h.iPow) >= 2) {
      Arr.ICOD(n, pattern) = 1;
      if (kv) Arr.MLT(n, pattern) = cod;
      if (h.iPow == 2) {
        if (!kv) Arr.MLT(n, pattern) = vdl::reflections::Get_Hkl_Multiplicity(hkl, ph.Spg, true);
        const float sin2 = (h.Lambda * s) * (h.Lambda * s);
        if (sin2 > 1.0f) {
          const std::string text =
              records::Write_Formatted(
                  "(a,3f6.2)",
                  {" Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:",
                   hr[0], hr[1], hr[2]})
                  .front();
          Out("(a,a)", {" -> ", text});
          Print_Message(text);
          Print_Message(" File " + file + ", line " + std::to_string(row.line));
          Stop_Box(" Error in the list of reflections ");
        }
        float factor = 0.0f;
        Cluster_LP_Factor(pp.Jtyp, h.cos2thm, h.K, h.muR, sin2, std::sqrt(1.0f - sin2), factor);
        Arr.REFS(n, 1, pattern) = static_cast<float>(Arr.MLT(n, pattern)) * factor;
      } else if (h.iPow == -2) {
        Arr.REFS(n, 1, pattern) = 1.0f;
      }
      continue;
    }
    if (kv) {
      if (pp.Jtyp == -1) {
        Arr.REFS(n, 5, pattern) = c[0];
        float path = 0.0f, x = 0.0f;
        if (TOF_Path_Factor(c[0], c[1], c[3], volume, path, x)) Arr.REFS(n, 1, pattern) = path;
      } else {
        for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[static_cast<std::size_t>(j - 1)];
      }
      continue;
    }
    if (flipping) {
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
    } else if (pp.Jtyp == -1) {
      Arr.REFS(n, 5, pattern) = c[0];
      Arr.REFS(n, 6, pattern) = c[2];
      float path = 0.0f, x = 0.0f;
      if (TOF_Path_Factor(c[0], c[1], c[3], volume, path, x)) {
        Arr.REFS(n, 1, pattern) = path;
        if (ph.Ext_Model == 2) {
          Arr.REFS(n, 2, pattern) = BC_Gauss_A(x);
          Arr.REFS(n, 3, pattern) = BC_Gauss_B(x);
        } else if (ph.Ext_Model == 3) {
          Arr.REFS(n, 2, pattern) = BC_Lorentz_A(x);
          Arr.REFS(n, 3, pattern) = BC_Lorentz_B(x);
        }
      }
      continue;
    } else {
      for (int32_t j = 1; j <= 3; ++j) Arr.REFS(n, j, pattern) = c[static_cast<std::size_t>(j - 1)];
    }
    if (h.iExt != 0) {
      float path = 0.0f, x = 0.0f;
      if (!CW_Path_Factor(s, h.Lambda, volume, path, x)) {
        Print_Message(" File " + file + ", line " + std::to_string(row.line) +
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
  }

  // 15. Limits.
  if (m + o > max_reflx ||
      o + Dim.MaxPOINT + m - max_reflx < Dim.NPTS[static_cast<std::size_t>(pattern - 1)]) {
    Out("(a,i4)", {" -> Too many reflections!!! More than :", max_reflx});
    Print_Message(" Too many reflections, more than :" + std::to_string(max_reflx));
    Stop_Box(" Too many reflections ");
  }
  if (m <= 0) {
    Print_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Print_Message(" The used format is: " + h.completed_format);
    Print_Message(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Print_Message(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    Stop_Box(" Zero reflections!! ");
  }
  d.NREF = m - m0;

  // 16. Amplitudes and SumF.
  const int32_t top = max_reflx - m0, bottom = max_reflx - m + 1;
  if (h.Itypdata == 1) {
    d.SumF = d.SumF2;
    d.SumF_Fund = d.SumF2_Fund;
    d.SumF_Sat = d.SumF2_Sat;
    d.SumF2 = d.SumF2w = d.SumF2_Fund = d.SumF2w_Fund = d.SumF2_Sat = d.SumF2w_Sat = 0.0f;
    var_sum = 0.0f;
    for (int32_t n = top; n >= bottom; --n) {
      const float f = Arr.FOBS(n, pattern);
      if (f < 0.0f) continue;
      const float sp = 2.0f * f * Arr.SIGM(n, pattern);
      const float f2 = f * f;
      Arr.FOBS(n, pattern) = f2;
      Arr.SIGM(n, pattern) = sp;
      if (f2 >= rmub * sp && Arr.ICOD(n, pattern) != 0) {
        d.SumF2 += f2;
        var_sum += sp * sp;
        float w = pc.IWGT == 1 ? 1.0f : sp * sp;
        if (pp.RMuc > 0.9f && d.VarCorr > 0.1f) w *= d.VarCorr;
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
  } else if (h.Itypdata == 2) {
    d.SumF = d.SumF2;
  } else {
    detail::Finish_F2_Sums(pattern, top, bottom, rmub, var_sum, kv, d);
    detail::List_Int_Statistics(pattern, rmub, d);
    return;
  }

  // 17, 18. Mean variance and listing.
  detail::Finish_Mean_Variance(pattern, var_sum, kv, d);
  detail::List_Int_Statistics(pattern, rmub, d);
}

}  // namespace qd::intensities
