#include "nanopair/run/driver.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "nanopair/fit/model.hpp"
#include "nanopair/fit/refine.hpp"
#include "nanopair/fit/restraints.hpp"
#include "nanopair/fit/status.hpp"
#include "nanopair/fit/writer.hpp"
#include "nanopair/job/fatal.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/job/table.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "nanopair/pdf/sharpen.hpp"
#include "nanopair/pdf/writers.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/questions.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/cif_writer.hpp"

namespace nanopair::run {

namespace {

using job::Screen;
using vdl::Trim;
using vdl::Trimmed;

constexpr int32_t Listing = 1;

void Both(const std::string& text) {
  Screen(text);
  records::Write_Record(Listing, text);
}

// The folder of the job file: the files it names are looked for there
// first.
std::string Job_Folder;

// The observed G(r) of every pattern, by its format word.
void Read_Observed(job::Job_State& jb, const std::string& code) {
  for (std::size_t i = 0; i < jb.Patterns.size(); ++i) {
    job::PDF_Pattern& p = jb.Patterns[i];
    // The name as the job gives it is kept for the files written from it.
    const std::string named = p.Pdf_File;
    if (Trimmed(named, Trim::Both).empty())
      job::Abort_Nanopair("Pattern " + std::to_string(i + 1) + " of " + code +
                          ".vdf names no observed G(r) (a PDFGETFILE line) to compare with: 'nanopair " +
                          code + " calc' calculates G(r) alone");
    p.Pdf_File = vdl::strings::Beside_Job(Job_Folder, Trimmed(named, Trim::Both));
    const std::string format = vdl::strings::Upper_Copy(Trimmed(p.Pdf_Format, Trim::Both));
    bool ok = true;
    if (format == "PDFGUI") {
      Screen(" => Reading the data G(r) (PDF_GUI format) file ");
      ok = job::Read_PDFgui_File(p, p.Rmin, p.Rmax);
    } else if (format == "XYSIGMA") {
      Screen(" => Reading the data G(r) (XYSIGMA) file ");
      ok = job::Read_XYSigma_File(p);
    } else {
      Screen(" => Reading the data G(r) (ascii format) file ");
      job::Numeric_Table table;
      job::Read_Table_File(p.Pdf_File, table);
      job::Window_Column_Data(p, table);
      jb.Pattern_Active[i] = true;
    }
    Screen(records::Formatted_Text("(t2,a,2f8.3,a)",
                                   {"=> Data is limited to range: ", p.Rmin, p.Rmax, " for refinement"}));
    if (!ok) job::Abort_Nanopair("Error reading the PDF experimental data file: " + p.Pdf_File);
    p.Pdf_File = named;
  }
}

void Size_Report(const job::Job_State& jb) {
  bool any = false;
  for (const job::PDF_Phase& ph : jb.Phases) any = any || ph.Diameter > 0.1f;
  if (!any) return;
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, "   INFORMATION ABOUT SIZE OF NANOCRYSTALS FOR THE DIFFERENT PHASES");
  records::Write_Record(Listing, "   ===============================================================");
  auto text = [](float v, float s) {
    return Trimmed(vdl::strings::Format_Value_Sigma(v, s, 40), Trim::Trailing);
  };
  for (std::size_t i = 0; i < jb.Phases.size(); ++i) {
    const job::PDF_Phase& ph = jb.Phases[i];
    if (ph.Diameter < 0.1f) continue;
    const float m = static_cast<float>(ph.Size_Terms + 1);
    const float sm = std::sqrt(m);
    records::Write_Record(
        Listing, records::Formatted_Text("(a,i3)", {" => Phase number ", static_cast<int32_t>(i + 1)}));
    records::Write_Record(Listing,
                          "         Refined  D-value: " + text(ph.Diameter, ph.Sig_Diameter) + " Angstroms");
    records::Write_Record(
        Listing, "         Average diameter: " + text(m * ph.Diameter, m * ph.Sig_Diameter) + " Angstroms");
    records::Write_Record(
        Listing, "    Width of distribution: " + text(sm * ph.Diameter, sm * ph.Sig_Diameter) + " Angstroms");
    records::Write_Record(Listing, "");
    records::Write_Record(Listing, "");
  }
}

// The closing lines, the wait for Enter and the files closed.
int Finish(float t_start) {
  const float elapsed = pdf::Cpu_Time() - t_start;
  float factor = 1.0f;
  std::string unit;
  pdf::Get_Time_Unit(elapsed, factor, unit);
  Both(
      records::Formatted_Text("(a,f10.4,a)", {" => CPU-time used for everything: ", elapsed * factor, unit}));
  Both(" => Nanopair Finished! ");
  // Every output closed first: a file that could not be written fails the
  // run.
  const int status = vdl::messages::Report_Write_Failures(0);
  Screen("");
  job::Wait_For_Enter();
  return status;
}

// The job with its present values (the refined ones after a fit) written,
// without Chi2, to the first free numbered name job000.vdf ... job999.vdf.
void Write_Numbered_Copy(const job::Job_State& jb, const vdl::refinement_codes::NonAtomic_List& table,
                         const std::string& code) {
  const std::string copy = fit::Numbered_Job_Name(code);
  std::string message;
  if (copy.empty() || !fit::Write_Refined_Job(jb, table, copy, std::nullopt, message))
    job::Abort_Nanopair(copy.empty() ? "The numbered copies " + code + "000.vdf to " + code +
                                           "999.vdf all exist: no numbered copy is written"
                                     : message);
  Both(" => Numbered copy of the job file written: " + copy);
}

// The fit of a job with GVARY lines: the refined parameters, the observed
// G(r), the least squares, the final model's files and the refined job
// file (with new_copy also its numbered copy). False, before anything is
// read, when the lines refine nothing.
bool Run_Refinement(job::Job_State& jb, const std::vector<std::vector<pdf::Pair_Kinds>>& kinds,
                    const std::string& code, const std::string& out, bool new_copy) {
  std::string message;
  fit::Lsq_Settings lsq;
  if (!fit::Read_LSQ_Conditions(jb.Job_Lines, lsq, message)) job::Abort_Nanopair(message);
  vdl::refinement_codes::NonAtomic_List table;
  fit::Model model;
  fit::Instruction_Lines instructions;
  if (!fit::Set_Refinement_Parameters(jb, table, model.np, message, &instructions))
    job::Stop_With_Message(message);
  const int32_t calls = std::max(lsq.Max_Cycles, 10 * (model.np + 1));
  fit::Write_Refinement_Conditions(Listing, jb, table, lsq, model.np, calls, instructions);
  if (model.np == 0) return false;
  const fit::Parameter_Status status = fit::Free_Parameters(jb, table);
  for (const std::string& line : fit::Parameter_Status_Lines(jb, table, status))
    records::Write_Record(Listing, line);
  Read_Observed(jb, code);
  // The patterns and restraints left out, each named on the screen and in
  // the listing.
  const auto note = [](const std::string& text, std::size_t number) {
    const std::string line = text + records::Formatted_Text("(i2)", {static_cast<int32_t>(number + 1)});
    Screen(line);
    records::Write_Record(Listing, "");
    records::Write_Record(Listing, line);
  };
  for (std::size_t p = 0; p < jb.Patterns.size(); ++p)
    if (!jb.Pattern_Active[p])
      note(" => Refinement of G(r) not applied because PATT_NOACTIVE directive has been found for pattern:",
           p);
  if (fit::Residual_Rows(jb) == 0)
    records::Write_Record(Listing, " => Refinement to be performed ONLY on RESTRAINTS");
  std::vector<fit::Phase_Restraints> restraints;
  if (!fit::Read_Restraints(jb, restraints, message)) job::Abort_Nanopair(message);
  for (std::size_t f = 0; f < jb.Phases.size(); ++f) {
    const job::PDF_Phase& ph = jb.Phases[f];
    if (!ph.Restraints_On) continue;
    if (ph.NoRest_Dist)
      note(" => Distance restraints not applied because NOREST_DIST directive has been found for phase:", f);
    if (ph.NoRest_Angl)
      note(" => Angle restraints not applied because NOREST_ANGL directive has been found for phase:", f);
    if (ph.NoRest_Dist && ph.NoRest_Angl)
      note(
          " => No restraints are applied because NOREST_DIST+NOREST_ANGL directives have been found for phase:",
          f);
  }
  Both(records::Formatted_Text("(a,i6)",
                               {" => Restraint rows of the fit: ", fit::Restraint_Rows(restraints)}));
  for (std::size_t f = 0; f < restraints.size(); ++f)
    if (restraints[f].Torsions_Ignored > 0)
      Both(" => Phase " + std::to_string(f + 1) + ": " + std::to_string(restraints[f].Torsions_Ignored) +
           " torsion restraints are read and left out of the fit");
  std::vector<std::vector<char>> masks;
  bool any_sharp = false;
  for (const job::PDF_Phase& ph : jb.Phases) any_sharp = any_sharp || ph.Sharp_On;
  if (any_sharp) {
    // Sharpened by RESTR_DIST: the pairs of the distance restraints.
    std::vector<std::vector<pdf::Distance_Restraint>> targets(restraints.size());
    for (std::size_t f = 0; f < restraints.size(); ++f)
      for (const auto& r : restraints[f].Distances)
        targets[f].push_back({r.Obs, r.Atoms[0] - 1, r.Atoms[1] - 1});
    pdf::Set_Sharpened_Pairs(jb, targets, out, jb.Sharp_List_On, masks);
  }
  model.job = &jb;
  model.kinds = &kinds;
  model.sharp_masks = &masks;
  model.table = &table;
  model.restraints = &restraints;
  model.listing = Listing;
  // While the structures stay, their distinct pairs, merged once, serve
  // every fit and the final model.
  std::vector<std::vector<pdf::Distinct_Pairs>> distinct(
      static_cast<std::size_t>(jb.Pattern_Count),
      std::vector<pdf::Distinct_Pairs>(static_cast<std::size_t>(jb.Phase_Count)));
  if (fit::Structure_Fixed(jb, table)) model.distinct = &distinct;
  records::Write_Formatted(Listing, "(a,i4)", {" => Number of refined parameters: ", model.np});
  fit::Fit_Result result;
  if (jb.Just_Calc) {
    // JUST_CALC: the model of the job's values, no fit.
    fit::Compute_PDF_Model(model);
    std::vector<float> fvec(
        static_cast<std::size_t>(fit::Residual_Rows(jb) + fit::Restraint_Rows(restraints)));
    result.chi2 = fit::Compute_PDF_Residuals(model, fvec, result.rtot);
    result.message = "JUST_CALC: the model is calculated without a fit";
  } else {
    // Fits from the last end until Chi2 stops decreasing, at most
    // GLOBAL_ITERATIONS of them.
    float last = 0.0f;
    // The box stays around the job's values through every fit.
    const std::vector<float> initial(vdl::refinement_codes::Refinable_Parameters.Value.begin(),
                                     vdl::refinement_codes::Refinable_Parameters.Value.begin() + model.np);
    for (int32_t g = 0; g < std::max(jb.Global_Iterations, 1); ++g) {
      if (!fit::Refine_PDF(model, table, calls, lsq.Tolerance, result, message, lsq.Box_Percent, initial))
        job::Abort_Nanopair(message);
      if (g > 0 && !(result.chi2 < last)) break;
      last = result.chi2;
    }
  }
  Both(" => " + Trimmed(result.message, Trim::Both));
  Both(records::Formatted_Text(
      "(a,f8.3,a,g12.5)", {" => R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|): ", result.rtot, "  Chi2=", result.chi2}));
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, "   Refined parameters:");
  for (const auto& e : table.NonAtomic_Params)
    if (e.Par_Code != 0)
      records::Write_Formatted(
          Listing, "(a,a20,a,a)",
          {"   ", e.Par_Name, "  ", vdl::strings::Format_Value_Sigma(e.Par_Value, e.Par_Sigma, 40)});
  Both(records::Formatted_Text("(a,i10)",
                               {" => Number of peaks of the final model: ", fit::Compute_PDF_Model(model)}));
  for (std::size_t p = 0; p < jb.Patterns.size(); ++p) {
    if (!jb.Pattern_Active[p]) continue;
    const std::string name = jb.Patterns.size() == 1
                                 ? out
                                 : out + records::Formatted_Text("(a,i2.2)",
                                                                 {"_NP", static_cast<int32_t>(p + 1)});
    pdf::Write_PDF_Prf(jb, jb.Patterns[p], name);
  }
  // The refined structure of phase 1 and its scene.
  const job::PDF_Phase& phase1 = jb.Phases[0];
  if (!vdl::structure_io::Write_Cif_Template(out + ".cif", 2, "phase_01", phase1.Cell, phase1.Group,
                                             phase1.Atoms))
    Both(" => Error writing the file: " + out + ".cif");
  pdf::Write_Nanopair_Vesta(jb, out);
  const std::string refined = fit::Refined_Job_Name(code);
  // A refined job run again writes its refined job over itself, on purpose:
  // said first, the job read kept aside.
  if (refined == code + ".vdf") {
    const std::string backup = records::Keep_Replaced_File(refined);
    Both(" => The refined job replaces " + refined + ", the job this run read: " +
         (backup.empty() ? "no name is free for a backup of it, and it is not replaced"
                         : "that job is kept as " + backup));
    records::Forget_Input(refined);
  }
  if (!fit::Write_Refined_Job(jb, table, refined, result.chi2, message)) job::Stop_With_Message(message);
  Both(" => Refined job file written: " + refined);
  Size_Report(jb);
  if (new_copy) Write_Numbered_Copy(jb, table, code);
  return true;
}

}  // namespace

std::string Output_Code(const std::string& code) {
  // Only the job's own name counts: a folder named x_new/ is no refined job.
  const std::size_t name = code.find_last_of('/');
  const std::size_t at = code.find("_new", name == std::string::npos ? 0 : name + 1);
  return at == std::string::npos ? code : code.substr(0, at);
}

namespace {

// The temporaries that earlier runs of the job left beside its outputs
// when they were killed while writing them: those of the listing, the
// profile, the pair list and the refined job file.
void Remove_Earlier_Temporaries(const std::string& code, const std::string& out) {
  const auto name = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
  const std::vector<std::string> outputs = {name(out + "_pdf.out"), name(out + ".prf"),
                                            name(out + "_pairs.lst"), name(fit::Refined_Job_Name(code))};
  records::Remove_Earlier_Temporaries(Job_Folder, [&](std::string_view output) {
    return std::find(outputs.begin(), outputs.end(), output) != outputs.end();
  });
}

}  // namespace

int Nanopair_Main(const std::vector<std::string>& args) {
  const float t_start = pdf::Cpu_Time();
  pdf::Write_Nanopair_Banner();
  std::string code;
  if (args.empty()) {
    if (!vdl::messages::Ask_Code(" => Code of the file xx.vdf (give xx): ", code)) return 1;
    if (code.empty()) return 0;
  } else if (args.size() > 2) {
    job::Stop_With_Message("You need 0, 1 (vdf file) or 2 (vdf file and 'calc' keyword) variables");
  }
  const vdl::strings::Job_Arguments given = vdl::strings::Parse_Job_Arguments(args);
  if (!args.empty()) code = vdl::strings::Job_Code(given);
  const std::string& second = given.data;
  const std::string job_file = code + ".vdf";
  Job_Folder = vdl::strings::Split_File_Name(code).folder;
  if (!records::File_Exists(job_file)) job::Abort_Nanopair(" File: " + job_file + " doesn't exist!");
  // The word after the job is checked before the listing is opened: a
  // mistyped one leaves the last run's listing as it was.
  bool refinement_wanted = true;
  bool new_job_wanted = false;
  if (!second.empty()) {
    if (second.find("calc") != std::string::npos)
      refinement_wanted = false;
    else if (second.find("new") != std::string::npos)
      new_job_wanted = true;
    else
      job::Stop_With_Message("ERROR! the keyword is wrong. Try again. ");
  }

  const std::string out = Output_Code(code);
  Remove_Earlier_Temporaries(code, out);
  // A refined job (xx_new) writes its results under the first job's name:
  // the first run's files are kept as backups.
  if (out != code) records::Keep_Replaced_Files(true);

  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  const std::string listing_file = out + "_pdf.out";
  if (records::Open(Listing, listing_file, o) != records::Ok)
    job::Stop_With_Message("Error opening the file: " + listing_file + ": " + records::Open_Failure_Reason());
  pdf::Write_Nanopair_Banner(Listing);
  if (out != code) Both(" => The results of " + out + " this run replaces are kept as <name>.bak");

  job::Job_State jb;
  std::string message;
  if (!job::Read_Pdf_Job_File(code, jb, message, Listing)) {
    if (!message.empty()) Both(Trimmed(message, Trim::Trailing));
    job::Abort_Nanopair("Error reading the VDF file!");
  }
  std::vector<std::vector<pdf::Pair_Kinds>> kinds;
  if (!pdf::Set_Pair_Kinds(jb, kinds, message)) job::Abort_Nanopair(message);

  if (refinement_wanted && !jb.Refinement_Directive.empty()) {
    // The refined job replaces the job read only when that is a refined
    // job of an earlier run, never a job of the user's own: refused before
    // anything is written.
    const std::string refined = fit::Refined_Job_Name(code);
    if (refined == code + ".vdf" && !fit::Is_Refined_Job(refined))
      job::Stop_With_Message(
          "The refined job " + refined +
          " would replace the job this run read, which is no "
          "refined job of nanopair: it is left as it is; give the job another name to refine it");
    if (Run_Refinement(jb, kinds, code, out, new_job_wanted)) return Finish(t_start);
  }
  bool data_read = false;
  job::PDF_Phase& phase1 = jb.Phases[0];
  job::PDF_Pattern& pattern1 = jb.Patterns[0];
  if (refinement_wanted) {
    Read_Observed(jb, code);
    Screen(" => NO parameter to refine!, putting refinement=.false.");
    records::Write_Record(Listing, "");
    records::Write_Record(
        Listing,
        " => NO parameter to refine!, Just a calculation will be performed to compare with experiment ...");
    data_read = true;
  } else {
    jb.Pattern_Active[0] = true;
    if (pattern1.Rmax < 1.01f) pattern1.Rmax = 20.0f;
    if (pattern1.Rmin < 0.1f) pattern1.Rmin = 0.1f;
    if (pattern1.Step < 0.005f) pattern1.Step = 0.01f;
    const double span = (static_cast<double>(pattern1.Rmax) - pattern1.Rmin) / pattern1.Step;
    if (!(span >= 0.0 && span < 1.0e7))
      job::Abort_Nanopair("The PDF_RANGE of pattern 1 gives no grid of up to 10000000 points");
    const long n = std::lround(span) + 1;
    job::Allocate_PDF_Pattern(pattern1, static_cast<int32_t>(n));
    for (int32_t k = 0; k < pattern1.Npts; ++k)
      pattern1.X[static_cast<std::size_t>(k)] = pattern1.Rmin + static_cast<float>(k) * pattern1.Step;
    pattern1.Pdf_File = out;
  }
  phase1.Pair_File_On = true;
  phase1.Pair_File = out + "_pairs.lst";

  pdf::Pdf_State state;
  bool any_sharp = false;
  for (const job::PDF_Phase& ph : jb.Phases) any_sharp = any_sharp || ph.Sharp_On;
  if (any_sharp) pdf::Set_Sharpened_Pairs(jb, {}, out, jb.Sharp_List_On, state.Sharp_Mask);
  if (pattern1.Npts < 1) job::Abort_Nanopair("Pattern 1 has no points in its range: nothing to calculate");
  if (!pdf::Compute_Pair_Distribution(jb, 0, pattern1, kinds[0][0], state, message))
    job::Abort_Nanopair(message);
  if (!data_read) pattern1.Yobs = pattern1.Ycalc;
  Screen(" => Writing pairs-file in " + phase1.Pair_File);
  pdf::Write_Pairs_List(phase1, kinds[0][0], state.Pairs_PDF, phase1.Pair_File);
  if (second.find('p') != std::string::npos) {
    // Written beside the job, as its other outputs.
    const std::string data = Trimmed(pattern1.Pdf_File, Trim::Both);
    const bool relative = data_read && !data.empty() && data[0] != '/';
    const std::string gcalc = (relative ? Job_Folder : std::string()) +
                              vdl::strings::Without_Extension(data) + "_cmp_gr.dat";
    Screen(" => Writing calculated PDF in file: " + gcalc);
    pdf::Write_Gcalc_File(pattern1, gcalc);
  }

  Size_Report(jb);
  // Only pattern 1 is calculated; the other patterns have no curve to show.
  if (jb.Patterns.size() == 1) {
    if (jb.Pattern_Active[0]) pdf::Write_PDF_Prf(jb, pattern1, out);
  } else if (jb.Pattern_Active[0]) {
    pdf::Write_PDF_Prf(jb, pattern1, out + "_NP01");
  }
  // The numbered copy once the run has gone through: a run that stops
  // leaves none.
  if (new_job_wanted) {
    vdl::refinement_codes::NonAtomic_List table;
    fit::Build_NonAtomic_Table(jb, table);
    Write_Numbered_Copy(jb, table, code);
  }

  return Finish(t_start);
}

}  // namespace nanopair::run
