#include "nanopair/fit/refine.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "nanopair/fit/restraints.hpp"
#include "nanopair/job/job_file.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/strings/text.hpp"

namespace nanopair::fit {

namespace {

namespace rc = vdl::refinement_codes;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

std::string Two_Digits(int32_t n) {
  const std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

void Add(rc::NonAtomic_List& table, const std::string& name, float value) {
  table.NonAtomic_Params.push_back({value, 0.0f, 0, 0.0f, name});
}

int32_t Block_End(const std::vector<int32_t>& start, int32_t j, int32_t n) {
  const int32_t next = start[U(j + 1)];
  return next == n ? n : next - 1;
}

bool Has_Atom_Codes(const job::PDF_Phase& ph) {
  for (const auto& a : ph.Atoms.Atoms) {
    bool coded = a.Occ_Code != 0 || a.Biso_Code != 0;
    for (const int32_t c : a.Coords_Code) coded = coded || c != 0;
    for (const int32_t c : a.U_Code) coded = coded || c != 0;
    if (coded) return true;
  }
  return false;
}

}  // namespace

bool Read_LSQ_Conditions(const vdl::structure_io::File_Lines& lines, Lsq_Settings& settings,
                         std::string& message) {
  settings = {};
  const std::size_t n = lines.Lines.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (vdl::strings::Lower_Copy(vdl::Trimmed(lines.Lines[i], vdl::Trim::Leading))
            .rfind("lsq_conditions", 0) != 0)
      continue;
    for (std::size_t j = i + 1; j <= i + 6 && j < n; ++j) {
      const std::string low = vdl::strings::Lower_Copy(
          lines.Lines[j].substr(0, std::min<std::size_t>(132, lines.Lines[j].size())));
      if (low.compare(0, 3, "end") == 0) break;
      static constexpr std::array<const char*, 5> keys = {"boxp", "corrmax", "maxfun", "maxcyc", "tol"};
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::size_t at = low.find(keys[k]);
        if (at == std::string::npos) continue;
        std::istringstream in(low.substr(at + std::string(keys[k]).size()));
        double v = 0.0;
        if (!(in >> v) || !std::isfinite(v) || std::fabs(v) > 1.0e9) {
          message = " => Line " + std::to_string(j + 1) + " of the job file: the value of '" + keys[k] +
                    "' in LSQ_CONDITIONS is not a number: " + vdl::Trimmed(lines.Lines[j], vdl::Trim::Both);
          return false;
        }
        if (k == 0) settings.Box_Percent = static_cast<float>(v);
        if (k == 1) settings.Corr_Max = static_cast<int32_t>(std::lround(v));
        if (k == 2 || k == 3) settings.Max_Cycles = static_cast<int32_t>(std::lround(v));
        if (k == 4) settings.Tolerance = static_cast<float>(v);
        break;
      }
    }
  }
  return true;
}

void Build_NonAtomic_Table(const job::Job_State& job, rc::NonAtomic_List& table) {
  table.NonAtomic_Params.clear();
  for (std::size_t p = 0; p < job.Patterns.size(); ++p) {
    const job::PDF_Pattern& pat = job.Patterns[p];
    const std::string b = "_" + Two_Digits(static_cast<int32_t>(p) + 1);
    Add(table, "Scalef" + b, pat.Scale);
    Add(table, "Qdamp" + b, pat.Qdamp);
    Add(table, "Qbroad" + b, pat.Qbroad);
  }
  for (std::size_t f = 0; f < job.Phases.size(); ++f) {
    const job::PDF_Phase& ph = job.Phases[f];
    const std::string b = "_" + Two_Digits(static_cast<int32_t>(f) + 1);
    Add(table, "Xfract" + b, ph.Concentration);
    Add(table, "delta1" + b, ph.Delta1);
    Add(table, "delta2" + b, ph.Delta2);
    Add(table, "Cell_a" + b, ph.Cell.Cell_Lengths[0] / static_cast<float>(ph.Cell_Multiples[0]));
    Add(table, "Cell_b" + b, ph.Cell.Cell_Lengths[1] / static_cast<float>(ph.Cell_Multiples[1]));
    Add(table, "Cell_c" + b, ph.Cell.Cell_Lengths[2] / static_cast<float>(ph.Cell_Multiples[2]));
    Add(table, "Cell_alpha" + b, ph.Cell.Cell_Angles[0]);
    Add(table, "Cell_beta" + b, ph.Cell.Cell_Angles[1]);
    Add(table, "Cell_gamma" + b, ph.Cell.Cell_Angles[2]);
    Add(table, "Size" + b, ph.Diameter);
    Add(table, "Sharpf" + b, ph.Sharpf);
  }
  table.Num_NonAtomic = static_cast<int32_t>(table.NonAtomic_Params.size());
}

bool Set_Refinement_Parameters(job::Job_State& job, rc::NonAtomic_List& table, int32_t& np,
                               std::string& message) {
  np = 0;
  Build_NonAtomic_Table(job, table);
  int32_t vary_lines = 0;
  for (std::size_t i = 0; i < job.Job_Lines.Lines.size(); ++i) {
    const std::string key = job::Line_Keyword(vdl::strings::Upper_Copy(job.Job_Lines.Lines[i]));
    if (key == "GVARY" || key == "GFIX" || key == "VARY" || key == "FIX") ++vary_lines;
  }
  if (vary_lines > Max_Vary_Lines) {
    message = " => The job file has " + std::to_string(vary_lines) +
              " GVARY, GFIX, VARY and FIX lines, more than " + std::to_string(Max_Vary_Lines);
    return false;
  }
  rc::Refinable_Parameters.Count = 0;
  // Room for every parameter: the table and eleven per atom.
  std::size_t atoms = 0;
  for (const job::PDF_Phase& ph : job.Phases) atoms += ph.Atoms.Atoms.size();
  rc::Allocate_Refinable_Vectors(3 * job::Max_Patterns + 11 * job::Max_Phases +
                                 11 * static_cast<int32_t>(atoms));
  const int32_t n = job.Job_Lines.N_Lines;
  const auto read = [&](int32_t first, int32_t last, int32_t block, const std::string& system) {
    if (last < first) return true;
    rc::Read_NonAtomic_Codes(job.Job_Lines, first, last, table, system, block);
    if (rc::Err_Refinement_Codes) {
      message = rc::Err_Refinement_Codes_Mess;
      return false;
    }
    return true;
  };
  // A pattern block ends where the phases start.
  for (int32_t p = 0; p < job.Pattern_Count; ++p)
    if (!read(job.Pattern_Start[U(p)], std::min(Block_End(job.Pattern_Start, p, n), job.Phase_Start[0] - 1),
              p + 1, ""))
      return false;
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    const int32_t first = job.Phase_Start[U(f)], last = Block_End(job.Phase_Start, f, n);
    if (!read(first, last, f + 1, job.Phases[U(f)].Group.Crystal_System)) return false;
    job::PDF_Phase& ph = job.Phases[U(f)];
    rc::Read_Refinement_Codes(job.Job_Lines, first, last, ph.Atoms, ph.Group);
    if (rc::Err_Refinement_Codes) {
      message = rc::Err_Refinement_Codes_Mess;
      return false;
    }
    // The job reader scales every occupancy to the first atom's, so a
    // refined first occupancy would not read back.
    if (!ph.Atoms.Atoms.empty() && ph.Atoms.Atoms[0].Occ_Code != 0) {
      message = " => The job refines the occupancy of " +
                vdl::Trimmed(ph.Atoms.Atoms[0].Label, vdl::Trim::Both) + ", the first atom of phase " +
                std::to_string(f + 1) + ": the occupancies are scaled to it, so it cannot be refined";
      return false;
    }
  }
  np = rc::Refinable_Parameters.Count;
  return true;
}

void Constrain_Cell(const std::string& crystal_system, const std::string& setting,
                    std::array<float, 3>& lengths, std::array<float, 3>& angles) {
  const std::string cs = vdl::Trimmed(crystal_system, vdl::Trim::Both);
  if (cs == "Monoclinic") {
    if (setting.find('b') != std::string::npos)
      angles[0] = angles[2] = 90.0f;
    else if (setting.find('c') != std::string::npos)
      angles[0] = angles[1] = 90.0f;
    else if (setting.find('a') != std::string::npos)
      angles[1] = angles[2] = 90.0f;
  } else if (cs == "Orthorhombic") {
    angles = {90.0f, 90.0f, 90.0f};
  } else if (cs == "Tetragonal") {
    lengths[1] = lengths[0];
    angles = {90.0f, 90.0f, 90.0f};
  } else if (cs == "Trigonal" || cs == "Hexagonal") {
    lengths[1] = lengths[0];
    angles = {90.0f, 90.0f, 120.0f};
  } else if (cs == "Cubic") {
    lengths[1] = lengths[2] = lengths[0];
    angles = {90.0f, 90.0f, 90.0f};
  }
}

void Update_Model_From_Vector(job::Job_State& job, rc::NonAtomic_List& table, std::span<const float> x,
                              std::span<const float> sx) {
  // The atoms take their values through the library's vector.
  auto& vec = rc::Refinable_Parameters;
  for (std::size_t k = 0; k < x.size() && k < vec.Value.size(); ++k) {
    vec.Value[k] = x[k];
    if (k < sx.size()) vec.Sigma[k] = sx[k];
  }
  for (rc::NonAtomic_Param& e : table.NonAtomic_Params) {
    if (e.Par_Code < 1 || U(e.Par_Code) > x.size()) continue;
    e.Par_Value = e.Par_Mult * x[U(e.Par_Code - 1)];
    if (U(e.Par_Code) <= sx.size()) e.Par_Sigma = std::fabs(e.Par_Mult) * sx[U(e.Par_Code - 1)];
  }
  const auto& t = table.NonAtomic_Params;
  const auto coded = [&](int32_t i) { return t[U(i)].Par_Code != 0; };
  for (int32_t p = 0; p < job.Pattern_Count; ++p) {
    job::PDF_Pattern& pat = job.Patterns[U(p)];
    const int32_t s = Pattern_Index(p, E_Scale), d = Pattern_Index(p, E_Qdamp),
                  b = Pattern_Index(p, E_Qbroad);
    if (coded(s)) pat.Scale = t[U(s)].Par_Value, pat.Sig_Scale = t[U(s)].Par_Sigma;
    if (coded(d)) pat.Qdamp = std::fabs(t[U(d)].Par_Value), pat.Sig_Qdamp = t[U(d)].Par_Sigma;
    if (coded(b)) pat.Qbroad = std::fabs(t[U(b)].Par_Value), pat.Sig_Qbroad = t[U(b)].Par_Sigma;
  }
  float others = 0.0f;
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    job::PDF_Phase& ph = job.Phases[U(f)];
    const auto at = [&](int32_t entry) { return Phase_Index(job, f, entry); };
    if (f + 1 == job.Phase_Count) {
      ph.Concentration = job.Phase_Count == 1 ? ph.Concentration : 1.0f - others;
    } else {
      if (coded(at(E_Xfract)))
        ph.Concentration = t[U(at(E_Xfract))].Par_Value, ph.Sig_Concentration = t[U(at(E_Xfract))].Par_Sigma;
      others += ph.Concentration;
    }
    bool cell = false;
    for (int32_t e = E_Cell_A; e < E_Cell_A + 6; ++e) cell = cell || coded(at(e));
    if (cell) {
      std::array<float, 3> lengths{}, angles{};
      for (std::size_t m = 0; m < 3; ++m) {
        lengths[m] = t[U(at(E_Cell_A + static_cast<int32_t>(m)))].Par_Value;
        angles[m] = t[U(at(E_Cell_Alpha + static_cast<int32_t>(m)))].Par_Value;
      }
      Constrain_Cell(ph.Group.Crystal_System, ph.Group.Setting_Choice, lengths, angles);
      vdl::cell::Vec3R l{}, g{};
      for (std::size_t m = 0; m < 3; ++m) {
        table.NonAtomic_Params[U(at(E_Cell_A + static_cast<int32_t>(m)))].Par_Value = lengths[m];
        table.NonAtomic_Params[U(at(E_Cell_Alpha + static_cast<int32_t>(m)))].Par_Value = angles[m];
        l[m] = lengths[m] * static_cast<float>(ph.Cell_Multiples[m]);
        g[m] = angles[m];
      }
      const float volume = ph.Cell.Direct_Volume;
      vdl::cell::Set_Crystal_Cell(l, g, ph.Cell);
      if (ph.Mass_Density < 0.0f && ph.Cell.Direct_Volume > 0.0f)
        ph.Number_Density *= volume / ph.Cell.Direct_Volume;
    }
    if (coded(at(E_Delta1)))
      ph.Delta1 = t[U(at(E_Delta1))].Par_Value, ph.Sig_Delta1 = t[U(at(E_Delta1))].Par_Sigma;
    if (coded(at(E_Delta2)))
      ph.Delta2 = t[U(at(E_Delta2))].Par_Value, ph.Sig_Delta2 = t[U(at(E_Delta2))].Par_Sigma;
    if (coded(at(E_Size)))
      ph.Diameter = t[U(at(E_Size))].Par_Value, ph.Sig_Diameter = t[U(at(E_Size))].Par_Sigma;
    if (coded(at(E_Sharpf)))
      ph.Sharpf = t[U(at(E_Sharpf))].Par_Value, ph.Sig_Sharpf = t[U(at(E_Sharpf))].Par_Sigma;
    // The atoms of the asymmetric unit, and the box atoms after them.
    if (!Has_Atom_Codes(ph)) continue;
    const float count = Site_Count(ph);
    vdl::atoms::Atom_List& atoms = ph.Atoms;
    rc::Vector_To_Atom_Parameters(atoms, "v");
    std::string message;
    job::Generate_Supercell_Atoms(ph, message);
    const float now = Site_Count(ph);
    if (ph.Mass_Density < 0.0f && count > 0.0f) ph.Number_Density *= now / count;
  }
}

int32_t Residual_Rows(const job::Job_State& job) {
  int32_t rows = 0;
  for (int32_t p = 0; p < job.Pattern_Count; ++p)
    if (job.Pattern_Active[U(p)]) rows += job.Patterns[U(p)].Npts;
  return rows;
}

float Compute_PDF_Residuals(const Model& model, std::span<float> fvec, float& rtot) {
  const job::Job_State& job = *model.job;
  double s = 0.0;
  rtot = 0.0f;
  std::size_t row = 0;
  for (int32_t p = 0; p < job.Pattern_Count; ++p) {
    if (!job.Pattern_Active[U(p)]) continue;
    const job::PDF_Pattern& pat = job.Patterns[U(p)];
    float a = 0.0f;
    for (int32_t j = 0; j < pat.Npts; ++j, ++row) {
      const float diff = pat.Yobs[U(j)] - pat.Ycalc[U(j)];
      fvec[row] = diff * pat.Weight / pat.Sigma[U(j)];
      s += static_cast<double>(fvec[row]) * fvec[row];
      a += std::fabs(diff);
    }
    rtot += pat.Weight * 100.0f * a / pat.Sum_Abs_Y;
  }
  if (model.restraints) {
    s += Restraint_Residuals(job, *model.restraints, fvec.subspan(row));
    row += static_cast<std::size_t>(Restraint_Rows(*model.restraints));
  }
  const int32_t dof = static_cast<int32_t>(row) - model.np;
  return dof > 0 ? static_cast<float>(s / dof) : 0.0f;
}

bool Refine_PDF(Model& model, rc::NonAtomic_List& table, int32_t max_calls, float tolerance,
                Fit_Result& result, std::string& message) {
  job::Job_State& job = *model.job;
  const int32_t np = model.np;
  const int32_t m = Residual_Rows(job) + (model.restraints ? Restraint_Rows(*model.restraints) : 0);
  if (np < 1) {
    message = " => No parameter to refine";
    return false;
  }
  if (m <= np) {
    message = " => The active patterns and restraints give " + std::to_string(m) + " rows for " +
              std::to_string(np) + " refined parameters: there must be more rows than parameters";
    return false;
  }
  for (int32_t p = 0; p < job.Pattern_Count; ++p) {
    if (!job.Pattern_Active[U(p)]) continue;
    const job::PDF_Pattern& pat = job.Patterns[U(p)];
    if (!(pat.Sum_Abs_Y > 0.0f)) {
      message = " => Pattern " + std::to_string(p + 1) + " has no observed G(r) (the sum of |Gobs| is zero)";
      return false;
    }
    for (int32_t j = 0; j < pat.Npts; ++j)
      if (!(pat.Sigma[U(j)] > 0.0f)) {
        message = " => Pattern " + std::to_string(p + 1) + ": the standard deviation of point " +
                  std::to_string(j + 1) + " (r = " + std::to_string(pat.X[U(j)]) + ") is not positive";
        return false;
      }
  }
  std::vector<float> x(U(np)), sx(U(np), 0.0f);
  for (int32_t k = 0; k < np; ++k) x[U(k)] = rc::Refinable_Parameters.Value[U(k)];
  // Rows of the model's Jacobian (all patterns) and of the fit (active ones).
  const std::vector<int32_t> off = Row_Offsets(job);
  const auto model_fn = [&](int32_t, int32_t n, std::span<const float> xv, std::span<float> fvec,
                            vdl::least_squares::Matrix<float>& fjac, int32_t& iflag) {
    if (iflag != 1 && iflag != 2) return;
    Update_Model_From_Vector(job, table, xv);
    if (iflag == 1) {
      Compute_PDF_Model(model);
      float rtot = 0.0f;
      Compute_PDF_Residuals(model, fvec, rtot);
      return;
    }
    vdl::least_squares::Matrix<float> full(off.back(), n, 0.0f);
    Compute_PDF_Model(model, &full);
    int32_t row = 0;
    for (int32_t p = 0; p < job.Pattern_Count; ++p) {
      if (!job.Pattern_Active[U(p)]) continue;
      const job::PDF_Pattern& pat = job.Patterns[U(p)];
      for (int32_t j = 0; j < pat.Npts; ++j, ++row)
        for (int32_t c = 0; c < n; ++c) fjac(row, c) = -full(off[U(p)] + j, c) * pat.Weight / pat.Sigma[U(j)];
    }
    if (model.restraints) Restraint_Jacobian(job, *model.restraints, fjac, row);
  };
  vdl::least_squares::LSQ_Conditions cond;
  cond.max_calls = max_calls;
  cond.tolerance = tolerance;
  cond.free_params = np;
  float chi2 = 0.0f;
  vdl::least_squares::LM_Der_Tikhonov(model_fn, m, cond, x, sx, chi2, false, result.message);
  Update_Model_From_Vector(job, table, x, sx);
  Compute_PDF_Model(model);
  std::vector<float> fvec(U(m));
  result.chi2 = Compute_PDF_Residuals(model, fvec, result.rtot);
  result.x = x;
  result.sx = sx;
  // A later fit (GLOBAL_ITERATIONS) starts where this one ended.
  for (int32_t k = 0; k < np; ++k) {
    rc::Refinable_Parameters.Value[U(k)] = x[U(k)];
    rc::Refinable_Parameters.Sigma[U(k)] = sx[U(k)];
  }
  return true;
}

}  // namespace nanopair::fit
