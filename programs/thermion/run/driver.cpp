#include "thermion/run/driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "thermion/run/costs.hpp"
#include "thermion/run/observations.hpp"
#include "thermion/run/results.hpp"
#include "thermion/run/total_cost.hpp"
#include "vdl/annealing/annealers.hpp"
#include "vdl/annealing/conditions.hpp"
#include "vdl/annealing/state.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/bond_valence/bvs.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/questions.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/listing.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/state.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/structure_io/cif_writer.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/line_place.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/structure_io/vdf_writer.hpp"
#include "vdl/symmetry/listings.hpp"

namespace thermion::run {

namespace {

namespace an = vdl::annealing;
namespace rc = vdl::refinement_codes;
using vdl::Trim;
using vdl::Trimmed;

constexpr int32_t Listing = 1;
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

const std::array<std::string, 8> Banner = {
    "                                         T H E R M I O N",
    "                     ------ Global Optimization by Simulated Annealing ------",
    "                             ------  of Crystal Structures  ------",
    "                              ---- Version 0.5 February-2015 ----",
    "    " + std::string(88, '*'),
    "    * Optimizes X-tal structures against combined cost functions described in a *.VDF file *",
    "    " + std::string(88, '*'),
    "               (TMV - KLX - Created in December-2008, Updated in February 2015 )"};

void Screen(const std::string& text) { vdl::messages::Print_Text_Con(text); }

// The folder of the job file ("" for the current folder): the files the job
// names are looked for there first.
std::string Job_Folder;

// The end of every run but the plain stops: the files closed (the listing
// of a run that failed ending with why), then a line from the keyboard, the
// end of the input counting as Enter.
int Wait_For_Enter(int status) {
  status = vdl::messages::Report_Write_Failures(status);
  Screen("");
  Screen(" => Press <Enter> to finish ...");
  std::string answer;
  vdl::messages::Message_Sink_In_Use().read_line(answer);
  return status;
}

constexpr int Failed = 1;

using vdl::structure_io::Line_Starting;
using vdl::structure_io::Line_Where;

// The job file's structure could not be read: the reader's message with the
// line it is about.
void Report_Structure_Error(const std::string& job_file) {
  const std::string mess = Trimmed(vdl::structure_io::Err_Formats_Mess, Trim::Trailing);
  vdl::structure_io::File_Lines lines;
  vdl::structure_io::Init_Err_Formats();
  vdl::structure_io::Read_File_Lines(job_file, lines);
  vdl::structure_io::Init_Err_Formats();
  // A cell or an atom that does not read is named by the reader with its
  // line and field.
  if (mess.find("Space group") != std::string::npos)
    Screen(" => The space group could not be built" + Line_Where(job_file, lines, "SPG") +
           Trimmed(mess.substr(mess.find(':') + 1), Trim::Both));
  else
    Screen(mess.empty() ? " => The structure of " + job_file + " could not be read" : mess);
}

// The refinement codes refused: the first job line among first..last that
// they refuse is named.
void Report_Code_Error(const vdl::structure_io::File_Lines& lines, const std::string& file) {
  const std::string mess = Trimmed(rc::Err_Refinement_Codes_Mess, Trim::Trailing);
  std::size_t at = 0;
  for (std::size_t n = 1; n <= lines.Lines.size() && at == 0; ++n) {
    rc::Init_Err_Refinement_Codes();
    rc::Read_Refinement_Codes(lines, static_cast<int32_t>(n), static_cast<int32_t>(n), Job.Atoms, Job.Group);
    if (rc::Err_Refinement_Codes) at = n;
  }
  if (at == 0)
    Screen(" => " + mess + " (" + file + ")");
  else
    Screen(" => " + file + ", line " + std::to_string(at) + ": " + Trimmed(lines.Lines[at - 1], Trim::Both) +
           ": " + Trimmed(mess, Trim::Leading));
}

// The first job line that starts (upper-cased, left-adjusted) with the word.
const std::string* Directive_Line(const vdl::structure_io::File_Lines& lines, std::string_view word) {
  for (const std::string& line : lines.Lines) {
    const std::string up = Trimmed(vdl::strings::Upper_Copy(line), Trim::Leading);
    if (up.compare(0, word.size(), word) == 0) return &line;
  }
  return nullptr;
}

// Columns from `column` (1-based) of the text, cut before its first "!",
// left-adjusted.
std::string Value_Text(const std::string& text, std::size_t column) {
  std::string s = text.size() >= column ? text.substr(column - 1) : std::string();
  if (const std::size_t bang = s.find('!'); bang != std::string::npos) s.resize(bang);
  return Trimmed(s, Trim::Both);
}

// The values of a directive's line of the job (index 0-based), from
// column (1-based) of its text without leading blanks and comment, read as
// every free-format line of numbers: false, said on the screen, when one is
// not wholly a number or a number follows them (a decimal comma); read
// tells whether they were taken.
bool Read_Directive(const std::string& job_file, const vdl::structure_io::File_Lines& lines,
                    std::size_t index, std::size_t column, std::string_view directive,
                    std::span<const records::Target> targets, bool& read) {
  std::string text = Trimmed(vdl::strings::Upper_Copy(lines.Lines[index]), Trim::Leading);
  // The comment begins at the first "!", glued to a value or not.
  text.resize(std::min(vdl::strings::Comment_Start(text, "!"), text.size()));
  const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
      job_file, static_cast<int32_t>(index + 1), text, column - 1, targets, directive,
      vdl::strings::Comma_Named::As_Value_Too_Many);
  read = v.verdict == vdl::strings::Line_Verdict::Read;
  if (v.verdict != vdl::strings::Line_Verdict::Refused) return true;
  Screen(Trimmed(v.message, Trim::Trailing));
  return false;
}

bool Any_Active(std::initializer_list<int32_t> terms) {
  for (const int32_t t : terms)
    if (Active(t)) return true;
  return false;
}

// Everything from the observations to the structure factors; false when the
// run must stop (stop_now: without waiting).
bool Set_Up_Observations(const std::string& job_file, const vdl::structure_io::File_Lines& lines,
                         bool& stop_now) {
  Observation_Set& obs = Observations;
  const std::string* hkl = Directive_Line(lines, "HKL-OBS");
  const std::string named = hkl ? Value_Text(*hkl, 9) : std::string();
  const bool inside = hkl && Name_In_Working_Folder(named, "HKL-OBS");
  const std::string file = inside ? vdl::strings::Beside_Job(Job_Folder, named) : named;
  if (!inside || !records::File_Exists(file)) {
    // Every cost asked for here is formed from these reflections.
    Screen(" => No hkl-file (or wrong name!) has been provided! ");
    Screen(hkl ? " => The reflections " + named + " of the HKL-OBS line " +
                     std::to_string(Line_Starting(lines, "HKL-OBS")) + " cannot be read"
               : std::string(" => The cost functions asked for need an HKL-OBS line"));
    return false;
  }
  obs.Num_Kept = 0;
  float limit = 0.0f;
  if (const std::size_t d = Line_Starting(lines, "MIN-DSPACING"); d > 0) {
    const records::Target t[] = {limit};
    bool read = false;
    if (!Read_Directive(job_file, lines, d - 1, 13, "MIN-DSPACING", t, read)) return false;
    if (!read) limit = 0.0f;
  }
  Init_Err_Observ();
  if (Active(7))
    Read_Gobs_Observations(file, Job.Cell, Job.Group, true, obs.Groups, obs.Obs_Reflections);
  else
    Read_Observations(file, Job.Cell, Job.Group, true, obs.Obs_Reflections);
  if (Err_Observ) {
    Screen(" => Error reading observations");
    Screen(Trimmed(Err_Observ_Mess, Trim::Trailing));
    stop_now = true;
    return false;
  }
  if (Any_Active({7, 10, 11})) Costs.Wave = obs.Obs_Wavelength;
  if (limit > 0.001f) {
    const float s_max = 0.5f / limit * 1.01f;
    auto& refl = obs.Obs_Reflections;
    for (int32_t i = 0; i < refl.Num_Refl; ++i)
      if (refl.Refl[U(i)].Stl > s_max) {
        refl.Num_Refl = i + 1;
        refl.Refl.resize(U(i + 1));
        obs.Num_Kept = i + 1;
        break;
      }
    const int32_t n = refl.Num_Refl;
    float sum = 0.0f;
    if (Active(7)) {
      for (std::size_t g = 0; g < obs.Groups.size(); ++g) {
        bool beyond = false;
        for (const int32_t ri : obs.Groups[g].Ref_Index) beyond = beyond || ri > n;
        if (beyond) {
          obs.Groups.resize(g);
          break;
        }
      }
      obs.Num_Groups = static_cast<int32_t>(obs.Groups.size());
      for (const Gobs_Group& g : obs.Groups) sum += g.Gobs;
    } else {
      for (int32_t i = 0; i < n; ++i) sum += std::abs(refl.Refl[U(i)].Fobs);
    }
    obs.Sum_Obs = sum;
    const std::vector<std::string> text = records::Write_Formatted(
        "(/,a,i5,/,a,f8.4)", {" => Number of reflections to consider: ", n, "    Resolution: ", limit});
    for (const std::string& t : text) {
      Screen(t);
      records::Write_Record(Listing, t);
    }
    if (Active(7)) {
      const std::string t = records::Formatted_Text(
          "(a,i5)", {" => Number of Observations to consider: ", obs.Num_Groups});
      Screen(t);
      records::Write_Record(Listing, t);
    }
  }
  if (Any_Active({0, 1, 7}) && !(obs.Sum_Obs > 0.0f)) {
    Screen(" => The observations of " + file + " sum to zero: no agreement factor can be formed");
    return false;
  }
  if (Any_Active({10, 11})) {
    const std::string* prof = nullptr;
    for (std::size_t n = 0; n < lines.Lines.size(); ++n) {
      const std::string up = Trimmed(vdl::strings::Upper_Copy(lines.Lines[n]), Trim::Leading);
      if (up.compare(0, 11, "PROFILE-OBS") == 0) {
        prof = &lines.Lines[n];
        break;
      }
      if (up.compare(0, 6, "WEIGHT") == 0) {
        obs.Weight_Given = true;
        const records::Target t[] = {obs.Weight_Scheme};
        bool read = false;
        if (!Read_Directive(job_file, lines, n, 7, "WEIGHT", t, read)) return false;
        if (!read) obs.Weight_Scheme = 0;
      }
    }
    const std::string pfile = prof ? Value_Text(*prof, 12) : std::string();
    const bool profile_inside = prof && Name_In_Working_Folder(pfile, "PROFILE-OBS");
    const std::string profile = vdl::strings::Beside_Job(
        profile_inside ? Job_Folder : std::string(),
        vdl::strings::Split_File_Name(pfile).extension.empty() ? pfile + ".spr" : pfile);
    if (!profile_inside || !records::File_Exists(profile)) {
      Screen(" => No profile-file (or wrong name!) has been provided! ");
      Screen(prof ? " => The profile " + pfile + " of the PROFILE-OBS line cannot be read"
                  : std::string(" => The profile cost functions need a PROFILE-OBS line"));
      return false;
    }
    if (!Read_Profile_Observations(profile)) {
      Screen(" => Error reading powder profile file");
      Screen(Trimmed(Err_Observ_Mess, Trim::Trailing));
      return false;
    }
    if (!(obs.Sum_Yobs > 0.0f)) {
      Screen(" => The profile of " + pfile + " sums to zero: no agreement factor can be formed");
      return false;
    }
    if (obs.Weight_Given && obs.Num_Points - rc::Refinable_Parameters.Count <= 0) {
      Screen(" => The weighted profile needs more points than refined parameters (" +
             std::to_string(obs.Num_Points) + " points, " + std::to_string(rc::Refinable_Parameters.Count) +
             " parameters)");
      return false;
    }
  }
  namespace sf = vdl::structure_factors;
  sf::Init_Err_Structure_Factors();
  sf::Setup_Structure_Factor_Tables(obs.Obs_Reflections, Job.Atoms, Job.Group, Costs.Radiation, Costs.Wave,
                                    Listing);
  if (!sf::Err_Structure_Factors)
    sf::Calc_List_Structure_Factors(Job.Atoms, Job.Group, obs.Obs_Reflections, Costs.Radiation, Costs.Wave);
  if (sf::Err_Structure_Factors) {
    Screen(" => Error in Structure factor calculations");
    Screen(Trimmed(sf::Err_Structure_Factors_Mess, Trim::Trailing));
    return false;
  }
  return true;
}

void Write_Solution(const std::string& file, const vdl::atoms::Atom_List& atoms, const std::string& title) {
  const int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (unit < 0 || records::Open(unit, file, o) != records::Ok) {
    Screen(" => The solution file " + file + " cannot be written: " + records::Open_Failure_Reason());
    Result_Not_Opened = true;
    return;
  }
  vdl::structure_io::Write_VDF(unit, Job.Cell, Job.Group, atoms, title);
  records::Close(unit);
}

std::vector<std::array<float, 3>> Limits() {
  const auto& p = rc::Refinable_Parameters;
  return {p.Bounds.begin(), p.Bounds.begin() + p.Count};
}

}  // namespace

std::string Job_Code(const std::string& given) {
  const std::size_t at = given.find(".vdf");
  return vdl::Fit(at == std::string::npos ? given : given.substr(0, at), 256);
}

bool Name_In_Working_Folder(const std::string& name, const std::string& directive) {
  const bool outside = !records::Name_In_Working_Folder(name);
  if (outside)
    Screen(" => " + directive + ": the file " + name + " is outside the working folder and is not read");
  return !outside;
}

namespace {

// The listing code.out, opened afresh, with the banner.
bool Open_Listing(const std::string& code) {
  records::Open_Options out;
  out.status = records::Open_Status::Replace;
  out.action = records::Open_Action::Write;
  if (records::Open(Listing, code + ".out", out) != records::Ok) {
    Screen(" => The listing " + code + ".out cannot be written: " + records::Open_Failure_Reason());
    return false;
  }
  // The run's account: a run that fails ends it with why.
  records::Mark_Listing(Listing);
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, "");
  for (std::size_t i = 0; i < 6; ++i) records::Write_Record(Listing, Banner[i]);
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, Banner[6]);
  records::Write_Record(Listing, Banner[7]);
  records::Write_Record(Listing, "");

  return true;
}

// The words a line of a job file begins with: the structure's, the
// refinement directives and restraints, the cost functions, the annealing
// block and the program's own directives.
// The directives read by their first four letters are here in full too
// (FIXED, COORDINATION), so that none is taken for a misspelling.
constexpr std::string_view Job_Keywords[] = {
    "TITLE",       "CELL",       "SPGR",         "SPACEG",  "SYMM",      "GEN",     "ATOM",
    "U_IJ",        "B_IJ",       "BETA",         "VARY",    "FIX",       "FIXE",    "FIXED",
    "EQUAL",       "EQUA",       "GVARY",        "GFIX",    "DFIX",      "AFIX",    "TFIX",
    "OPTIMIZE",    "SIM_ANN",    "COSTNAM",      "THRESHO", "TEMPARM",   "ALGOR_T", "SEEDVAL",
    "INITCON",     "RESTR_FILE", "BVS_RESTR",    "QST_CMD", "LOCAL_OPT", "HKL-OBS", "MIN-DSPACING",
    "PROFILE-OBS", "WEIGHT",     "COORDINATION", "DAMIN",   "DMAX",      "TOL",     "RADIATION",
    "WAVE"};

// A line whose first word is one letter away from a keyword (HKL_OBS for
// HKL-OBS, Optimise for Optimize) would be passed over, and the run go on
// without it: false, naming the word and its line.
}  // namespace

std::span<const std::string_view> Job_File_Keywords() { return Job_Keywords; }

namespace {

// The keywords that set one thing and may stand once in a job: a second
// line would replace the first one's values, or its file, without a word.
// A keyword is told by its first word beginning with it, as written on
// the page (an abbreviation the reader takes is not told).
constexpr std::string_view Once_Keywords[] = {
    "TITLE",   "CELL",         "SPGR",        "SPACEG",  "RESTR_FILE", "OPTIMIZE",
    "HKL-OBS", "MIN-DSPACING", "PROFILE-OBS", "WEIGHT",  "BVS_RESTR",  "COORDINATION",
    "DMAX",    "TOL",          "RADIATION",   "WAVE",    "SIM_ANN",    "COSTNAM",
    "TEMPARM", "ALGOR_T",      "THRESHO",     "SEEDVAL", "INITCON",    "LOCAL_OPT"};

const vdl::strings::Once_Keywords Job_Once = {[](const std::string& line) {
  std::string word = Trimmed(vdl::strings::Upper_Copy(line), Trim::Leading);
  word = word.substr(0, word.find_first_of(" \t"));
  for (const std::string_view key : Once_Keywords)
    if (word.rfind(key, 0) == 0) return std::string(key == "SPACEG" ? "SPGR" : key);
  return std::string();
}};

bool Keywords_As_Written(const std::string& job_file, const vdl::structure_io::File_Lines& lines) {
  if (const std::string twice = vdl::strings::Repeated_Keyword(job_file, lines.Lines, Job_Once);
      !twice.empty()) {
    Screen(twice);
    return false;
  }
  for (std::size_t n = 0; n < lines.Lines.size(); ++n) {
    std::string word = Trimmed(vdl::strings::Upper_Copy(lines.Lines[n]), Trim::Leading);
    word = word.substr(0, word.find_first_of(" \t"));
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    if (vdl::strings::Near_Keyword(word, Job_Keywords).empty()) continue;
    Screen(vdl::strings::Unknown_Keyword(job_file, static_cast<std::int32_t>(n + 1), word, Job_Keywords));
    return false;
  }
  return true;
}

// The structure of the job file, written to the listing, and the cost
// functions its directives set.
bool Read_Structure_And_Costs(const std::string& job_file, vdl::structure_io::File_Lines& lines) {
  vdl::structure_io::Read_Crystal_Structure(job_file, Job.Cell, Job.Group, Job.Atoms, "VDF", std::nullopt,
                                            nullptr, &lines);
  if (vdl::structure_io::Err_Formats) {
    Report_Structure_Error(job_file);
    return false;
  }
  if (!Keywords_As_Written(job_file, lines)) return false;
  vdl::cell::Write_Crystal_Cell(Job.Cell, Listing);
  vdl::symmetry::Write_SpaceGroup(Job.Group, Listing);
  vdl::atoms::Write_Atom_List(Job.Atoms, std::nullopt, Listing);
  rc::Allocate_Refinable_Vectors(11 * Job.Atoms.N_Atoms);

  Init_Err_Cost();
  Readn_Set_CostFunctPars(lines, Job.Atoms, Job.Group, job_file);
  if (Err_Cost) {
    std::string mess = Trimmed(Err_Cost_Mess, Trim::Trailing);
    // An error of the weights is about the Optimize line: say where it is.
    if (mess.find("Optimize line") != std::string::npos) mess += Line_Where(job_file, lines, "OPTI");
    Screen(mess);
    return false;
  }
  Write_Cost_Functions(Listing);

  return true;
}

// The restraints (from the job file or the file RESTR_FILE names), the
// atoms BVS_RESTR marks, and the refinement codes: false, reported, when
// one cannot be read or nothing is free.
bool Read_Restraints_And_Codes(const std::string& job_file, const vdl::structure_io::File_Lines& lines) {
  vdl::structure_io::File_Lines restraint_lines;
  bool restraints_read = false;
  if (Any_Active({2, 3, 4})) {
    if (const std::string* r = Directive_Line(lines, "RESTR_FILE")) {
      // The name as written: file names keep their case.
      const std::string name = Value_Text(*r, 12);
      if (!Name_In_Working_Folder(name, "RESTR_FILE")) return false;
      vdl::structure_io::Init_Err_Formats();
      vdl::structure_io::Read_File_Lines(vdl::strings::Beside_Job(Job_Folder, name), restraint_lines);
      if (vdl::structure_io::Err_Formats) {
        Screen(Trimmed(vdl::structure_io::Err_Formats_Mess, Trim::Trailing));
        return false;
      }
      restraints_read = true;
    }
    rc::Allocate_Restraints(restraints_read ? restraint_lines : lines);
  }
  if (Active(5)) {
    if (const std::size_t b = Line_Starting(lines, "BVS_RESTR"); b > 0) {
      std::vector<int32_t> marks(U(std::max(Job.Atoms.N_Atoms, 0)), 0);
      std::vector<records::Target> targets;
      for (int32_t& m : marks) targets.emplace_back(m);
      bool read = false;
      if (!Read_Directive(job_file, lines, b - 1, 10, "BVS_RESTR", targets, read)) return false;
      if (read)
        for (int32_t i = 0; i < Job.Atoms.N_Atoms; ++i) {
          Job.Atoms.Atoms[U(i)].Free_Values[4] = static_cast<float>(marks[U(i)]);
          if (U(i) < Costs.Species_List.Atoms.size())
            Costs.Species_List.Atoms[U(i)].Free_Values[4] = static_cast<float>(marks[U(i)]);
        }
    }
  }
  rc::Reset_Refinement_Codes(&Job.Atoms);
  rc::Init_Err_Refinement_Codes();
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, Job.Atoms, Job.Group);
  if (rc::Err_Refinement_Codes) {
    Report_Code_Error(lines, job_file);
    return false;
  }
  if (restraints_read) {
    rc::Init_Err_Refinement_Codes();
    rc::Read_Refinement_Codes(restraint_lines, 1, restraint_lines.N_Lines, Job.Atoms, Job.Group);
    if (rc::Err_Refinement_Codes) {
      Report_Code_Error(restraint_lines, Value_Text(*Directive_Line(lines, "RESTR_FILE"), 12));
      return false;
    }
  }
  if (rc::Refinable_Parameters.Count <= 0) {
    Screen(" => Nothing is free to anneal" + Line_Where(job_file, lines, "VARY") +
           ": a VARY line names the parameters and atoms to free");
    return false;
  }
  return true;
}

// The anti-bump relations in the listing.
void Write_Bump_Relations() {
  if (Costs.Num_Bump < 1) return;
  records::Write_Formatted(Listing, "(/,a,i5)", {" =>   Anti-Bump relations: ", Costs.Num_Bump});
  records::Write_Formatted(Listing, "(a)", {" => Repulsion of the form: (dmin/d)**power "});
  records::Write_Formatted(Listing, "(a)", {" "});
  records::Write_Formatted(Listing, "(a)", {"   N.A-Bump   Minimal-Distance   Power    Species1  Species2"});
  records::Write_Formatted(Listing, "(a)", {" " + std::string(59, '=')});
  for (int32_t i = 0; i < Costs.Num_Bump; ++i)
    records::Write_Formatted(Listing, "(i7,8x,f8.4,i11,9x,a,9x,a)",
                             {i + 1, Costs.Bump_Dmin[U(i)], Costs.Bump_Power[U(i)], Costs.Bump_Species1[U(i)],
                              Costs.Bump_Species2[U(i)]});
}

// The counts of the annealing conditions held to what a run can use: the
// temperatures while the cooled temperature is still a real (the rest are
// dropped, with a word naming the TEMPARM line), and trial moves of every
// temperature, cycle, configuration and free parameter that the annealer's
// count of cost evaluations holds (more are refused, naming the lines).
bool Bound_Annealing_Counts(an::Annealing_Conditions& c, const std::string& job_file,
                            const vdl::structure_io::File_Lines& lines) {
  const double t_ini = c.T_ini > 0.0f ? c.T_ini : 5.0f;
  const double anneal = c.anneal > 0.001f ? c.anneal : 0.9f;
  if (anneal < 1.0 && c.num_temps > 1) {
    const double usable = std::floor(
        std::log(static_cast<double>(std::numeric_limits<float>::min()) / t_ini) / std::log(anneal));
    if (usable >= 1.0 && usable < c.num_temps) {
      c.num_temps = static_cast<int32_t>(usable);
      Screen(" => The temperature falls below the range of a real after " + std::to_string(c.num_temps) +
             " temperatures: only those are used" + Line_Where(job_file, lines, "TEMPARM"));
    }
  }
  const double moves = static_cast<double>(std::max(c.num_temps, 1)) * std::max(c.nm_cycl, 1) *
                       std::max(c.num_conf, 1) * std::max(rc::Refinable_Parameters.Count, 1);
  if (moves <= static_cast<double>(std::numeric_limits<int32_t>::max())) return true;
  Screen(" => The annealing conditions ask for " + records::Formatted_Text("(es10.3)", {moves}) +
         " trial moves, more than the " + std::to_string(std::numeric_limits<int32_t>::max()) +
         " a run can count: give fewer temperatures or Montecarlo cycles" +
         Line_Where(job_file, lines, "TEMPARM") + Line_Where(job_file, lines, "ALGOR_T"));
  return false;
}

// A value that is not a number (NaN, infinity) as the listing names it.
std::string Kind_Of(float v) {
  return std::isnan(v) ? "is not a number (NaN)"
                       : std::string("is infinite (") + (v > 0 ? "+" : "-") + "Infinity)";
}

// The atom field of the largest magnitude (one that is not a number
// first), with its value: what a structure factor is formed from.
std::string Largest_Atom_Field() {
  static const char* const names[] = {"x", "y", "z", "Biso", "Occ"};
  std::string largest;
  float top = -1.0f;
  for (int32_t a = 0; a < Job.Atoms.N_Atoms; ++a) {
    const vdl::atoms::Atom& atom = Job.Atoms.Atoms[U(a)];
    const float values[5] = {atom.Coords[0], atom.Coords[1], atom.Coords[2], atom.Biso, atom.Occ};
    for (int32_t k = 0; k < 5; ++k) {
      const float v = values[k];
      const float size = std::isfinite(v) ? std::fabs(v) : std::numeric_limits<float>::infinity();
      if (!(size > top)) continue;
      top = size;
      largest = std::string(names[k]) + " of " + Trimmed(atom.Label, Trim::Both) + ", " +
                Trimmed(records::Formatted_Text("(1p,e12.4)", {v}), Trim::Both);
    }
  }
  return largest;
}

// The lines that name the cost term of the configuration in place that
// is not a number, and what it is formed from.
std::vector<std::string> Unsound_Cost_Terms() {
  const std::span<const std::string_view> words = Cost_Term_Words();
  for (int32_t t = 0; t < Num_Cost_Terms; ++t) {
    const float value = Costs.Cost_Value[U(t)], weight = Costs.Cost_Weight[U(t)];
    if (!Active(t) || (std::isfinite(value) && std::isfinite(weight * value))) continue;
    const std::string term = "the cost term " + std::string(words[U(t)]);
    if (std::isfinite(value))
      return {" => The weighted value of " + term + " " + Kind_Of(weight * value),
              "    It is its value " + Trimmed(records::Formatted_Text("(1p,e12.4)", {value}), Trim::Both) +
                  " times its weight " +
                  Trimmed(records::Formatted_Text("(1p,e12.4)", {weight}), Trim::Both) +
                  " on the OPTIMIZE line"};
    std::vector<std::string> lines = {" => The value of " + term + " " + Kind_Of(value)};
    const auto& refl = Observations.Obs_Reflections;
    const bool structure_factors = t == 0 || t == 1 || t == 7 || t >= 10;
    if (structure_factors && !std::isfinite(Observations.Scale_Factor))
      lines.emplace_back(
          " => The scale of the calculated values to the observed ones cannot be formed: the sum of "
          "the calculated values is not a number");
    for (int32_t r = 0; structure_factors && r < refl.Num_Refl; ++r) {
      const vdl::reflections::Reflection& x = refl.Refl[U(r)];
      if (std::isfinite(x.Fcalc)) continue;
      lines.push_back(
          records::Formatted_Text("(a,3i4,a)", {" => The calculated structure factor of reflection (",
                                                x.Hkl[0], x.Hkl[1], x.Hkl[2], " ) "}) +
          Kind_Of(x.Fcalc));
      break;
    }
    const std::string largest = Largest_Atom_Field();
    lines.push_back(
        std::string("    It is formed from the atoms of the job (positions, displacements, Occ)") +
        (structure_factors ? " and their scattering lengths or form factors" : "") +
        (largest.empty() ? "" : "; the largest field is " + largest));
    return lines;
  }
  return {};
}

// The annealing stopped at a configuration that is not all numbers: the
// annealer's account and the term it comes from, on the screen and the
// listing. Nothing of the model is written.
bool Stop_On_Unsound_Cost() {
  std::vector<std::string> lines;
  for (std::string_view rest = an::Err_Annealing_Mess; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    lines.push_back(Trimmed(rest.substr(0, end), Trim::Trailing));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  for (std::string& l : Unsound_Cost_Terms()) lines.push_back(std::move(l));
  lines.emplace_back(" => A computed value is not a number: no solution and no files of the model");
  for (const std::string& l : lines) {
    Screen(l);
    records::Write_Record(Listing, l);
  }
  return false;
}

// The annealing of one configuration or of several, its best found written
// to code_sol.vdf (code_solNN.vdf for each of several).
bool Anneal(const std::string& code, an::Annealing_Conditions& c, bool local_opt, const std::string* qst,
            const std::string& viewer_commands) {
  an::Anneal_Outputs outputs;
  if (qst) {
    outputs.viewer_text = code + ".qst  " + Trimmed(viewer_commands, Trim::Both);
    outputs.write_viewer = Write_QST;
  }
  const auto& p = rc::Refinable_Parameters;
  const std::vector<std::array<float, 3>> limits = Limits();
  const std::span<const int32_t> bcond(p.Boundary_Condition.data(), U(p.Count));
  const std::span<const std::string> names(p.Name.data(), U(p.Count));
  const std::span<const float> values(p.Value.data(), U(p.Count));
  vdl::atoms::Atom_List output;
  Total_Cost_Ready = false;
  if (c.num_conf == 1) {
    an::Annealing_State vs;
    an::Set_Annealing_State(p.Count, bcond, limits, names, values, vs);
    if (an::Err_Annealing) {
      Screen(" => Error setting Simulated Annealing State Vector");
      Screen(Trimmed(an::Err_Annealing_Mess, Trim::Trailing));
      return false;
    }
    an::Write_Annealing_State(Listing, vs, "INITIAL STATE");
    an::Simanneal_Gen(Total_Cost, c, vs, Listing, outputs);
    if (an::Err_Annealing) return Stop_On_Unsound_Cost();
    an::Write_Annealing_State(Listing, vs, "FINAL STATE");
    vdl::atoms::Copy_Atom_List(Job.Atoms, output);
    Write_Solution(code + "_sol.vdf", output,
                   records::Formatted_Text("(a,f12.2)",
                                           {"  Best Configuration found by Simanneal_Gen,  cost=", vs.cost}));
  } else {
    an::Annealing_MultiState mvs;
    an::Set_Annealing_MultiState(p.Count, c.num_conf, bcond, limits, names, values, mvs);
    if (an::Err_Annealing) {
      Screen(" => Error setting Simulated Annealing State Vector");
      Screen(Trimmed(an::Err_Annealing_Mess, Trim::Trailing));
      return false;
    }
    an::Write_Annealing_MultiState(Listing, mvs, "INITIAL STATE");
    if (local_opt)
      an::SimAnneal_MultiConf_LocOpt(Total_Cost, c, mvs, Listing, outputs);
    else
      an::SimAnneal_MultiConf(Total_Cost, c, mvs, Listing, outputs);
    if (an::Err_Annealing) return Stop_On_Unsound_Cost();
    an::Write_Annealing_MultiState(Listing, mvs, "FINAL STATE", true);
    vdl::atoms::Copy_Atom_List(Job.Atoms, output);
    // The model holds the best configuration; Param_Values go back to it
    // after the solutions are written.
    const std::vector<float> best(p.Value.begin(), p.Value.begin() + p.Count);
    for (int32_t j = 0; j < mvs.nconf; ++j) {
      for (int32_t i = 0; i < mvs.npar; ++i) rc::Refinable_Parameters.Value[U(i)] = mvs.value[U(j)][U(i)];
      rc::Vector_To_Atom_Parameters(output, "V");
      Write_Solution(records::Formatted_Text("(a,i2.2,a)", {code + "_sol", j + 1, ".vdf"}), output,
                     records::Formatted_Text("(a,i2,a,f12.2)",
                                             {"  Configuration #", j + 1,
                                              " found by SimAnneal_MultiConf,  cost=", mvs.cost[U(j)]}));
    }
    std::copy(best.begin(), best.end(), rc::Refinable_Parameters.Value.begin());
  }
  return true;
}

// The costs, atoms and observations at the end, with the profile, CIF and
// viewer files; false (said) when the CIF could not be written.
bool Write_Results(const std::string& code, const std::string& viewer_commands) {
  Write_Final_Costs(Listing);
  vdl::atoms::Write_Atom_List(Job.Atoms, std::nullopt, Listing);
  if (Active(1)) Write_Reflections_FoFc(Listing, Observations.Obs_Reflections, Costs.Radiation);
  if (Active(7)) Write_Gobs_FoFc(Listing, Observations.Groups, Observations.Obs_Reflections, Costs.Radiation);
  if (Any_Active({2, 3, 4})) rc::Write_Restraints_ObsCalc(Job.Atoms, Listing);
  if (Any_Active({5, 6})) vdl::bond_valence::Calc_BVS(Costs.Species_List, Listing);
  if (Any_Active({10, 11})) Write_Prf_File(code);
  const std::string cif_title = vdl::Padded(" CIF file generated by Thermion ", 80);
  // A data block's name is one word: with blanks after data_ no CIF reader
  // takes the file.
  if (!vdl::structure_io::Write_Cif_Template(code + "_gen.cif", 2, "CIF_file_generated_by_Thermion", Job.Cell,
                                             Job.Group, Job.Atoms)) {
    Screen(" => The file " + code + "_gen.cif cannot be written: " + records::Open_Failure_Reason());
    return false;
  }
  Write_Vesta_File(code, cif_title, viewer_commands);
  return true;
}

}  // namespace

int Thermion_Main(const std::vector<std::string>& args) {
  std::string code;
  if (!args.empty()) code = Job_Code(args[0]);
  Screen("");
  Screen("");
  for (std::size_t i = 0; i < 7; ++i) Screen(Banner[i]);
  Screen("");
  Screen(Banner[7]);
  Screen("");
  Screen(" ");
  if (args.empty()) {
    std::string answer;
    if (!vdl::messages::Ask_Code(" => Code of the file xx.vdf (give xx): ", answer)) return 1;
    if (answer.empty()) return 0;
    code = Job_Code(answer);
  }
  code = Trimmed(code, Trim::Trailing);
  Job_Folder = vdl::strings::Split_File_Name(code).folder;
  // A job file that cannot be read leaves no listing: a run that read
  // nothing writes nothing.
  const std::string job_file = code + ".vdf";
  if (!records::File_Exists(job_file)) {
    Screen(" File: " + code + ".cif (or .vdf) does'nt exist!");
    return Wait_For_Enter(Failed);
  }
  if (!records::Regular_File(job_file)) {
    Screen(" => The job file " + job_file + " is not a regular file");
    return Wait_For_Enter(Failed);
  }
  if (!Open_Listing(code)) return Wait_For_Enter(Failed);
  vdl::structure_io::File_Lines lines;
  if (!Read_Structure_And_Costs(job_file, lines)) return Wait_For_Enter(Failed);
  if (!Read_Restraints_And_Codes(job_file, lines)) return Wait_For_Enter(Failed);
  Write_Bump_Relations();
  rc::Write_Refinement_Codes(Job.Atoms, Job.Group, Listing);

  std::string viewer_commands;
  const std::string* qst = Directive_Line(lines, "QST_CMD");
  if (qst) viewer_commands = Value_Text(*qst, 9);
  const bool local_opt = Directive_Line(lines, "LOCAL_OPT") != nullptr;

  if (Any_Active({0, 1, 7, 10, 11})) {
    bool stop_now = false;
    if (!Set_Up_Observations(job_file, lines, stop_now)) {
      if (stop_now) return vdl::messages::Report_Write_Failures(Failed);
      return Wait_For_Enter(Failed);
    }
  }

  an::Annealing_Conditions c;
  an::Init_Err_Annealing();
  an::Read_Annealing_Conditions(lines, c, job_file);
  if (an::Err_Annealing) {
    Screen(" => Error setting Simulated Annealing conditions");
    Screen(Trimmed(an::Err_Annealing_Mess, Trim::Trailing));
    return Wait_For_Enter(Failed);
  }
  if (!Bound_Annealing_Counts(c, job_file, lines)) return Wait_For_Enter(Failed);
  an::Write_Annealing_Conditions(Listing, c);
  const std::clock_t start = std::clock();

  if (!Anneal(code, c, local_opt, qst, viewer_commands)) return Wait_For_Enter(Failed);

  if (!Write_Results(code, viewer_commands)) return Wait_For_Enter(Failed);

  const float t = static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC);
  records::Write_Formatted(Listing, "(/,a,f10.2,a)", {"  CPU-Time: ", t, " seconds"});
  // The end is normal only when every result file was written whole.
  if (vdl::messages::Report_Write_Failures(Result_Not_Opened ? Failed : 0) != 0)
    return Wait_For_Enter(Failed);
  Screen(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES ");
  Screen(" Results in File: " + code + ".out");
  Screen(records::Formatted_Text("(a,f10.2,a)", {"  CPU-Time: ", t, " seconds"}));
  Screen(records::Formatted_Text("(a,f10.2,a)", {"  CPU-Time: ", t / 60.0f, " minutes"}));
  return Wait_For_Enter(0);
}

}  // namespace thermion::run
