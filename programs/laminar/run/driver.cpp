// The main program of Laminar.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/listing/listing.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/refine/refine.hpp"
#include "laminar/run/run.hpp"
#include "laminar/sadp/sadp.hpp"
#include "laminar/template/template.hpp"
#include "laminar/viewer/viewer.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/unsound_fields.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/patterns/background_points.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/random/discrete.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/suite_folder.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/threads/pool.hpp"

namespace laminar::run {
namespace {

namespace lk = laminar::kernel;
constexpr int Listing = 20;
constexpr int Pattern = 25;
constexpr int Viewer = 28;

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

[[noreturn]] void Wait_For_Enter(int status) {
  Say(" => Press <Enter> to finish ...");
  std::string line;
  vdl::messages::Read_Answer(line);  // the end of the input counts as Enter
  vdl::messages::Stop_Program(status);
}

bool Open_Output(int unit, const std::string& name) {
  const records::Open_Options options{records::Open_Status::Replace, records::Open_Action::Write};
  if (records::Open(unit, name, options) == records::Ok) return true;
  Say(" => The file " + name + " cannot be written: " + records::Open_Failure_Reason());
  return false;
}

// The name of a result file: from the job name with REPLACE_FILES, else
// from the numbered root of the run's listing.
std::string Result_Name(const std::string& job, const std::string& output_base, const std::string& ext) {
  return lk::calculation.replace_files ? job + ext : output_base + ext;
}

// Records per chunk of a long list of values formed on the threads.
constexpr int32_t Records_Per_Chunk = 64;

// The values written with a format of per_record values a record, as one
// formatted write of them all writes them: their records formed on the
// threads a chunk at a time, and written in order.
void Write_Values(int unit, std::string_view format, int32_t per_record,
                  const std::vector<records::Item>& values) {
  const auto n = static_cast<int32_t>(values.size());
  const int32_t per_chunk = Records_Per_Chunk * per_record;
  if (n <= per_chunk) {
    records::Write_Formatted(unit, format, values);
    return;
  }
  namespace th = vdl::threads;
  std::vector<std::string> text(static_cast<std::size_t>(th::Chunk_Count(n, per_chunk)));
  th::For_Chunks(static_cast<int32_t>(text.size()), [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, n, per_chunk);
    const std::span<const records::Item> part(values.data() + r.first,
                                              static_cast<std::size_t>(r.last - r.first));
    std::string& t = text[static_cast<std::size_t>(c)];
    for (const std::string& record : records::Write_Formatted_Records(format, part, nullptr, false))
      t.append(record).push_back('\n');
  });
  for (const std::string& t : text)
    if (!t.empty()) records::Write_Record(unit, std::string_view(t).substr(0, t.size() - 1));
}

bool Write_Streak_File(const std::string& name) {
  if (!Open_Output(Pattern, name)) return false;
  const auto& m = input::model;
  const int32_t h = m.h_streak[0], k = m.k_streak[0];
  using records::Write_Formatted;
  Write_Formatted(Pattern, "(2(A,I3),A)", {"! Title:  Streak: (", h, ",", k, " )  " + input::Lmnr_Title});
  Write_Formatted(Pattern, "(A)", {"! Legend_X  Reciprocal Lattice Units (r.l.u.)"});
  Write_Formatted(Pattern, "(A)", {"! Legend_Y  Log(Intensity) (arb. units)"});
  Write_Formatted(Pattern, "(A)", {"! Scattering variable: r.l.u."});
  Write_Formatted(Pattern, "(A,2(A,I4))", {"! " + name, "     h = ", h, "  k = ", k});
  Write_Formatted(Pattern, "(F10.4,F10.4,F10.4)", {m.l0_streak[0], m.dl_streak[0], m.l1_streak[0]});
  std::vector<records::Item> values;
  const int32_t n = std::min(lk::calculation.n_points, lk::Max_Spectrum);
  for (int32_t i = 0; i < n; ++i) {
    double v = powder::broadened_spectrum[i] * 100000.0;
    if (m.log_intensity) {
      const double x = m.unbroaden ? powder::spectrum[i] : powder::broadened_spectrum[i];
      v = x < 1.0e-7 ? 13.0 : 20.0 + std::log10(x);
    }
    values.emplace_back(v);
  }
  Write_Values(Pattern, "(8F16.5)", 8, values);
  return records::Close(Pattern) == records::Ok;
}

bool Write_Powder_File(const std::string& name) {
  if (!Open_Output(Pattern, name)) return false;
  const auto& m = input::model;
  const auto& c = lk::calculation;
  listing::Seed_Run_Random();
  records::Write_List(Pattern, {"!", name});
  records::Write_Formatted(Pattern, "(3F12.4)", {m.th2_min_deg, m.d_theta_deg, m.th2_max_deg});
  std::vector<records::Item> counts;
  const int32_t n = std::min(c.n_points, lk::Max_Spectrum);
  for (int32_t i = 0; i < n; ++i) {
    const double mean = c.Bckg_Level + c.Scale_Factor * powder::broadened_spectrum[i];
    // The deviate takes a single-precision mean; beyond its range the mean itself stands.
    const float count = mean > 0.0 && mean < 1.0e9
                            ? static_cast<float>(vdl::random::Random_Poisson(static_cast<float>(mean)))
                            : static_cast<float>(std::max(mean, 0.0));
    counts.emplace_back(count);
  }
  Write_Values(Pattern, "(8F14.2)", 8, counts);
  return records::Close(Pattern) == records::Ok;
}

// The observed streaks, one file each, joined into the one observed pattern
// of the fit; each streak's range and step become the scan of the kernel.
bool Read_Observed_Streaks() {
  namespace vp = vdl::patterns;
  auto& m = input::model;
  std::vector<vp::Diffraction_Pattern> streaks(static_cast<std::size_t>(m.n_streaks));
  for (int32_t s = 0; s < m.n_streaks; ++s) {
    const std::string name = input::Trim(m.streak_file[s]);
    Say(" => Reading Pattern file=" + name);
    vp::Init_Err_Pattern();
    vp::Read_Diffraction_Pattern(name, streaks[s], m.file_format);
    if (vp::Err_Pattern) {
      Say(" => " + vp::Err_Pattern_Mess);
      return false;
    }
    if (streaks[s].n_points < 2) {
      Say(" => The observed streak " + name + " holds fewer than two points");
      return false;
    }
    m.l0_streak[s] = streaks[s].x.front();
    m.l1_streak[s] = streaks[s].x[streaks[s].n_points - 1];
  }
  refine::Join_Streak_Patterns(streaks, refine::observed, m.streak_start, m.dl_streak);
  m.calculation.n_points = refine::observed.n_points;
  return true;
}

// The observed powder pattern, its background points and background
// patterns; the calculation range comes from the pattern when none was given.
bool Read_Observed_Data() {
  namespace vp = vdl::patterns;
  auto& m = input::model;
  auto& obs = refine::observed;
  obs = vp::Diffraction_Pattern{};
  if (m.exp_streak) return Read_Observed_Streaks();
  vp::Init_Err_Pattern();
  vp::Read_Diffraction_Pattern(m.obs_file, obs, m.file_format);
  if (vp::Err_Pattern) {
    Say(" => " + vp::Err_Pattern_Mess);
    return false;
  }
  if (obs.n_points < 2) {
    Say(" => The observed pattern " + m.obs_file + " holds fewer than two points");
    return false;
  }
  auto& c = m.calculation;
  if (c.th2_min <= 1.0e-7 && c.th2_max <= 1.0e-7 && c.d_theta <= 1.0e-7) {
    const float first = obs.x.front(), last = obs.x[obs.n_points - 1];
    const float step = (last - first) / static_cast<float>(obs.n_points - 1);
    m.th2_min_deg = first, m.th2_max_deg = last, m.d_theta_deg = step;
    const double d2r = lk::constants.deg2rad;
    c.th2_min = first * d2r, c.th2_max = last * d2r, c.d_theta = 0.5 * step * d2r;
    c.n_points = static_cast<int32_t>(std::lround((last - first) / step + 1.0f));
  }
  if (!m.aberrations_on && c.n_points != obs.n_points) {
    Say(" => The calculation range gives " + std::to_string(c.n_points) + " points, the observed pattern " +
        std::to_string(obs.n_points) + ": without aberrations both must be the same grid");
    return false;
  }
  if (m.bgr_interpolation) {
    Say(" => Reading Background file=" + input::Trim(m.bgr_file));
    vp::Read_Background_Points(m.bgr_file, m.bgr_mode, obs);
    if (vp::Err_Pattern) {
      Say(" => " + vp::Err_Pattern_Mess);
      return false;
    }
  }
  if (m.N_Bgr_Patterns >= 1 && !input::Read_Background_Patterns(obs.n_points)) {
    Say(" => " + input::Err_Lmnr_Mess);
    return false;
  }
  return true;
}

// The first line of a refined job, which the reader passes over: a job
// that opens with it is one this program wrote.
constexpr std::string_view Refined_Job_Mark = "! The refined job of LAMINAR";

// Whether the job read is a refined job this program wrote.
bool Read_A_Refined_Job() {
  return !input::Input_Lines.empty() && input::Input_Lines[0].rfind(Refined_Job_Mark, 0) == 0;
}

// A refinement writes its refined job as job_new.lmnr: over the job read
// only when that is a refined job of an earlier run, never over a job of
// the user's own, which ends the run before anything is written.
void Refuse_A_Users_Job_As_Refined(const std::string& job, const std::string& input_name) {
  if (input::model.run_mode != input::LMA || records::Input_Named(job + "_new.lmnr").empty() ||
      Read_A_Refined_Job())
    return;
  Say(" => The refined job " + job + "_new.lmnr would replace " + input_name +
      ", the job this run read, which is no refined job of LAMINAR: it is left as it is; give the job another "
      "name to refine it");
  Say(" => LAMINAR was terminated abnormally!");
  Wait_For_Enter(1);
}

// The refined model as the next run's input (the unit writes it through a
// temporary, so a failed write leaves the old file).
bool Write_New_Input(const std::string& name, const std::string& input_name) {
  constexpr int Unit = 27;
  // A refined job run again writes its refined job over itself, on purpose:
  // said first, the job read kept aside.
  if (!records::Input_Named(name).empty() && Read_A_Refined_Job()) {
    const std::string backup = records::Keep_Replaced_File(name);
    Say(" => The refined job replaces " + name + ", the job this run read: " +
        (backup.empty() ? "no name is free for a backup of it, and it is not replaced"
                        : "that job is kept as " + backup));
    records::Forget_Input(name);
  }
  if (!Open_Output(Unit, name)) return false;
  (void)records::Write_Record(Unit, std::string(Refined_Job_Mark) + ", from " + input_name);
  const bool written = input::Write_Lmnr_File(Unit);
  if (!written) records::Close(Unit, true);
  if (!written || records::Close(Unit) != records::Ok) {
    Say(" => The refined input file " + name + " cannot be written");
    return false;
  }
  Say(" => The refined input file is: " + name);
  return true;
}

void Write_Percentages() {
  const auto& p = refine::state.percentages;
  const int32_t n = input::model.N_Bgr_Patterns;
  for (const int unit : {6, Listing}) {
    records::Write_Formatted(unit, "(A,F8.3,A)",
                             {" => Percentage area of Main Phase: ", p.empty() ? 0.0f : p[0], " %"});
    for (int32_t j = 1; j <= n; ++j)
      records::Write_Formatted(unit, "(A,I2,A,F8.3,A)",
                               {"        \"       \"    of Phase #", j, ": ",
                                static_cast<std::size_t>(j) < p.size() ? p[j] : 0.0f, " %"});
  }
}

}  // namespace

bool Set_Up_Kernel(const std::string& input_name, int listing_unit, bool& prepared) {
  input::Copy_Model_To_Kernel();
  lk::layer.title = input::Lmnr_Title;
  prepared = lk::Check_Model_Capacities() && lk::Read_Sfc_File() && lk::GET_G() &&
             (!lk::stacking.generate_sequence || listing::GETLAY());
  if (!prepared) return false;
  lk::Set_Reciprocal_Metric();
  lk::Init_Phase_Damping();
  bool ok = true;
  lk::OPTIMZ(ok);
  if (listing_unit >= 0) {
    listing::DUMP(input_name, listing_unit);
    listing::Check_Layer_Atom_Overlap();
  }
  lk::Scale_Layer_Atoms();
  return ok;
}

// The job of an input file: its name less its last extension, without
// "_new", in the input file's folder (the outputs are written beside it);
// st0.1.lmnr and st0.5.lmnr are two jobs. A name without extension gives
// none.
std::string Job_Name(const std::string& input_name) {
  const vdl::strings::File_Name_Parts parts = vdl::strings::Split_File_Name(input_name);
  std::string name = parts.extension.empty() ? std::string() : parts.code;
  const std::size_t cut = name.find("_new");
  if (cut != std::string::npos) name = name.substr(0, cut);
  return name.empty() ? name : parts.folder + name;
}

// CIF mode: the structure cut into layers, written as an input file named
// after the CIF in the working folder; the run ends there.
[[noreturn]] void Write_Template(const std::string& cif_name, const std::vector<std::string>& args) {
  int32_t n = 0;
  float t = 0.0f;
  if (args.size() < 3 || !vdl::strings::Read_One_Value(args[1], records::Target(n)) ||
      !vdl::strings::Read_One_Value(args[2], records::Target(t))) {
    Say(" => A template from a CIF needs the number of layers and the thickness of one layer (a fraction of c):");
    Say("    laminar " + cif_name + " <number of layers> <thickness>");
    Wait_For_Enter(1);
  }
  std::string message;
  if (!input_template::Build_Model_From_Cif(cif_name, n, t, message)) {
    Say(" => " + message + ": no template is written");
    Wait_For_Enter(1);
  }
  Say(" => Structure input file is read: " + input::Trim(cif_name));
  input::Copy_Model_To_Kernel();
  // The template is written in the working folder, named after the CIF.
  const std::string name = input::Trim(vdl::strings::Split_File_Name(cif_name).code) + ".lmnr";
  constexpr int Unit = 27;
  if (!Open_Output(Unit, name)) Wait_For_Enter(1);
  const bool written = input::Write_Lmnr_File(Unit);
  if (records::Close(Unit) != records::Ok || !written) {
    Say(" => The input file " + name + " cannot be written");
    Wait_For_Enter(1);
  }
  Say(" => Laminar input file is written: " + name);
  Wait_For_Enter(0);
}

void Laminar_Main(const std::vector<std::string>& args) {
  lk::sfc_name = lk::Sfc_File_Name();
  std::string input_name = args.empty() ? std::string() : args[0];
  lk::Write_Laminar_Banner(6);
  if (!args.empty()) {
    if (vdl::strings::Split_File_Name(input_name).extension == ".cif") {
      Write_Template(input_name, args);
    }
  } else {
    if (!vdl::messages::Ask(" => Enter the complete name of the structure input file: ", input_name))
      input_name.clear();
    while (!input_name.empty() && (input_name.back() == ' ' || input_name.back() == '\r'))
      input_name.pop_back();
  }
  const std::clock_t cpu_start = std::clock();
  if (!records::File_Exists(lk::sfc_name)) {
    Say(" => The scattering-factor file " + lk::sfc_name + " cannot be opened: it does not exist");
    Say(vdl::strings::Suite_Folder_Note());
    Say(" => LAMINAR was terminated abnormally!");
    Wait_For_Enter(1);
  }
  const std::string job = Job_Name(input_name);
  // A refined input (job_new.lmnr) writes its results under the first job's
  // name: the first run's files are kept as backups.
  if (vdl::strings::Split_File_Name(input_name).code.find("_new") != std::string::npos)
    records::Keep_Replaced_Files(true);
  bool ok = input::Read_Lmnr_File(input_name);
  if (ok) Refuse_A_Users_Job_As_Refined(job, input_name);
  const bool replace = input::model.calculation.replace_files;
  // The results are named as those of the job's own input file (a job code
  // keeps its dots: layered.v2 is not layered).
  const std::string listing_name = listing::Get_New_File_Name(job.empty() ? job : job + ".lmnr", ".out",
                                                              replace);
  const std::string output_base = replace ? job : listing_name.substr(0, listing_name.size() - 4);
  if (listing_name.empty() || !Open_Output(Listing, listing_name)) {
    Say(" => The listing file of " + job + " cannot be created");
    Wait_For_Enter(1);
  }
  records::Mark_Report(Listing);
  lk::Write_Laminar_Banner(Listing);
  if (input::Err_Lmnr) {
    Say(" => ERROR in " + input_name + ": " + input::Err_Lmnr_Mess);
    records::Close(Listing, true);
    Wait_For_Enter(1);
  }
  bool finished = false;
  if (ok) {
    Say(" => Structure input file read in");
    const int32_t run_mode = input::model.run_mode;
    bool prepared = true;
    // Every mode but a simulation reads its observed data (which may give the
    // calculation range the kernel is set up for), the local optimiser too.
    if (run_mode != input::SIMULATION && !Read_Observed_Data()) ok = prepared = false;
    if (ok) ok = Set_Up_Kernel(input_name, Listing, prepared);
    if (prepared) {
      if (run_mode == input::SIMULATION && ok) {
        Say(" => Start simulation");
        const int32_t kind = input::model.calc_kind;
        if (kind == input::STREAK) {
          Say(" => Calculating intensity along a streak");
          powder::Calc_Streak(ok);
          const std::string name = Result_Name(job, output_base, ".dat");
          Say(" => Writing the STREAK calculated pattern file: " + name);
          ok = Write_Streak_File(name) && ok;
        } else if (kind == input::POWDER) {
          Say(" => Calculating powder diffraction pattern");
          powder::recompute_spectrum = 0;
          powder::cost_call_count = 0;
          powder::GOSPEC(ok);
          if (ok) {
            const std::string name = Result_Name(job, output_base, ".dat");
            Say(" => Writing the calculated Powder Pattern file: " + name);
            ok = Write_Powder_File(name);
          }
        } else if (kind == input::SADP) {
          sadp::Calc_SADP(input_name, Result_Name(job, output_base, ".sadp"), ok);
        } else {
          // No calculation was named: nothing is computed, and the run says so.
          Say(" => Unknown function type.");
          Say(" => The CALCULATION section names no calculation: SIMULATION with POWDER, STREAK or SADP, or LMA");
          ok = false;
        }
      } else if (run_mode == input::LMA && ok) {
        refine::Listing_Unit = Listing;
        ok = refine::Refine_Stacking_Model(input_name);
        if (ok && input::model.exp_streak) {
          const auto& m = input::model;
          const auto streaks = refine::Split_Streak_Patterns(refine::observed, m.streak_start, m.n_streaks);
          for (int32_t s = 0; s < m.n_streaks; ++s) {
            // h and k written whole, so that any rod gives its own name.
            const std::string name = Result_Name(job, output_base,
                                                 "_" + std::to_string(m.h_streak[s]) + "_" +
                                                     std::to_string(m.k_streak[s]) + "_" +
                                                     std::to_string(s + 1) + ".prf");
            Say(" => Writing the streak PRF file: " + name);
            if (!Open_Output(Pattern, name)) {
              ok = false;
              continue;
            }
            refine::Write_Laminar_Prf_File(streaks[s], Pattern);
            records::Close(Pattern);
          }
          // A profile that could not be written fails the run.
          ok = Write_New_Input(job + "_new.lmnr", input_name) && ok;
        } else if (ok) {
          const std::string name = Result_Name(job, output_base, ".prf");
          Say(" => Writing the PRF file: " + name);
          const bool opened = Open_Output(Pattern, name);
          if (opened) {
            refine::Write_Laminar_Prf_File(refine::observed, Pattern);
            records::Close(Pattern);
          }
          ok = Write_New_Input(job + "_new.lmnr", input_name) && opened;
        }
      } else if (run_mode != input::SIMULATION) {
        Say(" => Problems reading mode ");
      }
      if (input::model.N_Bgr_Patterns >= 1) Write_Percentages();
      if (ok && input::model.qst_seq) {
        Say(" => Writing QST and VESTA files of code: " + input::Trim(job));
        if (Open_Output(Viewer, Result_Name(job, output_base, ".qst"))) {
          ok = viewer::Write_Laminar_Qst_File(Viewer, Result_Name(job, output_base, "_lmnr.cif"),
                                              Result_Name(job, output_base, "_lmnr.vesta"));
          records::Close(Viewer);
        }
      }
      finished = true;
    }
  }
  const double t = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const auto minutes = static_cast<int32_t>(t / 60.0);
  const double seconds = (t / 60.0 - minutes) * 60.0;
  records::Write_Formatted(Listing, "(A,I4,A,F8.4,A)",
                           {" => Total CPU-time: ", minutes, " minutes and ", seconds, " seconds"});
  // A run stopped before its calculation leaves no listing: what it says
  // is on the screen, and the name stays free for the next run.
  if (!finished) records::Close(Listing, true);
  // Every output closed first: a file that could not be written is no
  // normal end.
  const int status = vdl::messages::Report_Write_Failures(ok && finished ? 0 : 1);
  for (const auto& [file, backup] : records::Backups_Kept())
    Say(" => The file " + file + " of the earlier run is kept as " + backup);
  Say(status == 0 ? " => LAMINAR ended normally...." : " => LAMINAR was terminated abnormally!");
  records::Write_Formatted(6, "(A,I4,A,F8.4,A)",
                           {" => Total CPU-time: ", minutes, " minutes and ", seconds, " seconds"});
  Wait_For_Enter(status);
}

}  // namespace laminar::run
