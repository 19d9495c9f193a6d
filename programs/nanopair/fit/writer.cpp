#include "nanopair/fit/writer.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

#include "nanopair/fit/model.hpp"
#include "nanopair/job/text.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/kept_values.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/vdf_writer.hpp"

namespace nanopair::fit {

namespace {

using vdl::Trim;
using vdl::Trimmed;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// A job line is classified in its first 132 characters.
constexpr std::size_t Line_Length = 132;
// The width of the value texts.
constexpr std::size_t Long_Value = 132;
// The columns of a value without its deviation (NO_WRITE_SIGMA).
constexpr std::size_t Plain_Columns = 12;

// The refined job is read again: its values keep the decimals with which
// they read back as the values of the fit, their deviations after them in
// units of the last; the listing's summary keeps the decimals of the
// deviations.
std::string Value(float value, float sigma) {
  return Trimmed(vdl::strings::Format_Value_Sigma_Kept(value, sigma, Long_Value), Trim::Trailing);
}

// A value alone, in its columns (more when its decimals need them).
std::string Plain(float value) {
  const std::string text = Trimmed(vdl::strings::Format_Value_Sigma_Kept(value, 0.0f, Long_Value),
                                   Trim::Both);
  return std::string(Plain_Columns > text.size() ? Plain_Columns - text.size() : 1, ' ') + text;
}

std::string F(const char* format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

bool Among(const std::string& key, std::initializer_list<const char*> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// The lines of the structure reader that the structure block replaces.
bool Structure_Key(const std::string& key) {
  return Among(key, {"ATOM", "SPGR", "CELL", "BETA", "U_IJ", "B_IJ", "TITLE"}) ||
         key.rfind("SPACEG", 0) == 0 || key.rfind("SYMM", 0) == 0 || key.rfind("GEN", 0) == 0;
}

struct Line_Class {
  bool dropped = false;  // a comment or blank line
  bool hash = false;     // a line beginning with "#"
  std::string key;       // upper case
  std::string upper;     // left-adjusted, upper case, 132 characters
};

Line_Class Classify(const std::string& line) {
  Line_Class c;
  c.upper = vdl::strings::Upper_Copy(Trimmed(line, Trim::Leading));
  if (c.upper.size() > Line_Length) c.upper.resize(Line_Length);
  c.hash = !c.upper.empty() && c.upper[0] == '#';
  c.dropped = Trimmed(c.upper, Trim::Both).empty() || c.upper[0] == '!';
  c.key = c.upper.substr(0, c.upper.find(' '));
  return c;
}

bool Block_Start(const std::string& key) {
  return key.rfind("PHASE_", 0) == 0 || key.rfind("PATTERN_", 0) == 0;
}

// Whether a word is written as a number (one a real holds or not), by the
// rule of every number the suite reads.
bool Number_Word(const std::string& word) {
  double v = 0.0;
  return records::Read_Whole_Real(word, v, false) || records::Number_Not_Held(word);
}

// Whether a word of a GVARY or GFIX line names a parameter of the other
// kind of block: a phase parameter in a pattern block, a pattern parameter
// in a phase block (the name alone or with its suffix, as Cell-a_01).
bool Other_Block_Name(const std::string& word, bool in_pattern) {
  static constexpr std::array<const char*, 7> phase_names = {"xfract", "delta1", "delta2",      "cell",
                                                             "size",   "sharpf", "model_sharpf"};
  static constexpr std::array<const char*, 3> pattern_names = {"scalef", "qdamp", "qbroad"};
  const auto names = in_pattern ? std::span<const char* const>(phase_names)
                                : std::span<const char* const>(pattern_names);
  return std::any_of(names.begin(), names.end(), [&](const char* name) {
    const std::string n(name);
    return word == n || (word.rfind(n, 0) == 0 && (word[n.size()] == '-' || word[n.size()] == '_'));
  });
}

// A GVARY or GFIX line kept with the names of its own block (lower case,
// quoted parts as they are); the names of the other kind of block, with
// the numbers after them, go to moved as a line of the same directive.
// Empty when only the directive is left.
std::string Own_Names(const std::string& upper, bool in_pattern, std::vector<std::string>& moved) {
  const std::string work = job::Squeeze_Blanks(job::Lower_Unquoted(upper));
  std::vector<std::string> words;
  for (std::size_t at = 0; at < work.size();) {
    const std::size_t end = std::min(work.find(' ', at), work.size());
    words.push_back(work.substr(at, end - at));
    at = end + 1;
  }
  if (words.empty()) return {};
  std::string kept = words[0], other = words[0];
  bool moving = false;
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (!Number_Word(words[k])) moving = Other_Block_Name(words[k], in_pattern);
    (moving ? other : kept) += " " + words[k];
  }
  if (other != words[0]) moved.push_back(other);
  return kept == words[0] ? std::string() : kept;
}

// The lines of one section (a pattern or a phase) as the refined job gives
// them.
struct Section {
  std::vector<std::string> lines;
  std::vector<std::string> moved;  // instructions for the other kind of block
};

// The lines first to last of the job through one of the tables: a "#" line
// is kept as it is, comments and blank lines go, every other line goes to
// line(class, input line, section).
template <typename Table>
Section Read_Section(const job::Job_State& job, int32_t first, int32_t last, const Table& line) {
  Section s;
  for (int32_t n = first; n <= last; ++n) {
    const std::string& text = job.Job_Lines.Lines[U(n - 1)];
    const Line_Class c = Classify(text);
    const std::string input = Trimmed(text, Trim::Trailing);
    if (c.hash)
      s.lines.push_back(input);
    else if (!c.dropped)
      line(c, input, s);
  }
  return s;
}

Section Pattern_Section(const job::Job_State& job, int32_t i, int32_t first, int32_t last) {
  const job::PDF_Pattern& p = job.Patterns[U(i)];
  const bool plain = job.No_Write_Sigma;
  return Read_Section(job, first, last, [&](const Line_Class& c, const std::string& input, Section& s) {
    const std::string& kw = c.key;
    const auto valued = [&](float v, float sigma) {
      s.lines.push_back(plain ? kw + " " + Plain(v) : kw + "   " + Value(v, sigma));
    };
    if (kw == "TITLE") {
      s.lines.push_back(kw + "  " + Trimmed(p.Title, Trim::Both));
    } else if (Among(kw, {"NO_WRITE_SIGMA", "JUST_CALC"})) {
      if (i == 0) s.lines.push_back(kw);
    } else if (kw == "GLOBAL_ITERATIONS") {
      if (i == 0) s.lines.push_back(F("(a,2x,i3)", {kw, job.Global_Iterations}));
    } else if (kw == "SCALE_FACTOR") {
      valued(p.Scale, p.Sig_Scale);
    } else if (kw == "DAMP") {
      valued(p.Qdamp, p.Sig_Qdamp);
    } else if (kw == "BROAD") {
      valued(p.Qbroad, p.Sig_Qbroad);
    } else if (kw == "QMAX") {
      s.lines.push_back(F("(a,f12.6)", {kw, p.Qmax}));
    } else if (kw == "PDF_RANGE") {
      s.lines.push_back(F("(a,2x,3f6.2)", {kw, p.Rmin, p.Step, p.Rmax}));
    } else if (Among(kw, {"JOBTYPE", "RADIATION", "MODIF", "PDFGETFILE", "PDFFORMAT", "PATT_NOACTIVE"})) {
      // RADIATION and MODIF are read in the pattern block only: they stay there.
      s.lines.push_back(input);
    } else if (Among(kw, {"GVARY", "GFIX"})) {
      const std::string own = Own_Names(c.upper, true, s.moved);
      if (!own.empty()) s.lines.push_back(own);
    } else if (job.Pattern_Count == 1 && job.Phase_Count == 1 &&
               Among(kw, {"VARY", "FIX", "EQUAL", "AFIX", "DFIX", "TFIX"})) {
      // A job of one pattern and one phase reads its atom instructions
      // anywhere: those of the pattern block go to the phase.
      s.moved.push_back(input);
    }
  });
}

Section Phase_Section(const job::Job_State& job, int32_t j, int32_t first, int32_t last) {
  const job::PDF_Phase& ph = job.Phases[U(j)];
  const bool plain = job.No_Write_Sigma;
  return Read_Section(job, first, last, [&](const Line_Class& c, const std::string& input, Section& s) {
    if (Block_Start(c.key) || Structure_Key(c.key)) return;
    const std::string& kw = c.key;
    if (kw == "DELTAS") {
      s.lines.push_back(plain ? kw + " " + Plain(ph.Delta1) + Plain(ph.Delta2)
                              : kw + "  " + Value(ph.Delta1, ph.Sig_Delta1) + "  " +
                                    Value(ph.Delta2, ph.Sig_Delta2));
    } else if (Among(kw, {"SPSIZE", "SPHSIZE"})) {
      s.lines.push_back(plain
                            ? F("(a,i5,a)", {kw + " ", ph.Size_Terms, Plain(ph.Diameter)})
                            : F("(a,i5,a)", {kw, ph.Size_Terms, "  " + Value(ph.Diameter, ph.Sig_Diameter)}));
    } else if (kw == "SHARPF") {
      s.lines.push_back(plain ? kw + " " + Plain(ph.Sharpf) : kw + " " + Value(ph.Sharpf, ph.Sig_Sharpf));
    } else if (kw == "CHEM_FORM") {
      s.lines.push_back(kw + "  " + Trimmed(ph.Formula, Trim::Both));
    } else if (kw == "DNS") {
      s.lines.push_back(F("(a,2x,f12.6)", {kw, ph.Mass_Density}));
    } else if (Among(kw, {"MODEL_SHARPF", "SUPCEL", "PAIRFILE", "SRATIO", "RCUT", "RESTR_FILE", "NOREST_ANGL",
                          "NOREST_DIST", "VARY", "FIX", "EQUAL", "QST_CMD"})) {
      s.lines.push_back(input);
    } else if (Among(kw, {"GVARY", "GFIX"})) {
      const std::string own = Own_Names(c.upper, false, s.moved);
      if (!own.empty()) s.lines.push_back(own);
    }
  });
}

// The keywords the fit information block leaves out: those of the blocks
// and of the structure.
bool Fit_Block_Drops(const std::string& key) {
  return Structure_Key(key) || Among(key, {"SUPCEL",
                                           "CHEM_FORM",
                                           "DNS",
                                           "RCUT",
                                           "SRATIO",
                                           "DELTAS",
                                           "SPSIZE",
                                           "SPHSIZE",
                                           "MODEL_SHARPF",
                                           "SHARPF",
                                           "PAIRFILE",
                                           "SCALE_FACTOR",
                                           "DAMP",
                                           "BROAD",
                                           "QMAX",
                                           "PDF_RANGE",
                                           "JOBTYPE",
                                           "RADIATION",
                                           "MODIF",
                                           "PDFGETFILE",
                                           "RESTR_FILE",
                                           "NOREST_ANGL",
                                           "NOREST_DIST",
                                           "PATT_NOACTIVE",
                                           "PDFFORMAT",
                                           "GVARY",
                                           "VARY",
                                           "GFIX",
                                           "FIX",
                                           "EQUAL",
                                           "QST_CMD",
                                           "GLOBAL_ITERATIONS",
                                           "NO_WRITE_SIGMA",
                                           "JUST_CALC"});
}

// The last line of block j as the job reader takes it.
int32_t Block_End(const std::vector<int32_t>& start, int32_t j, int32_t n) {
  const int32_t next = start[U(j + 1)];
  return next == n ? n : next - 1;
}

}  // namespace

std::string Structure_Marker(int32_t phase) { return "\x01structure " + std::to_string(phase); }

std::vector<std::string> Refined_Job_Lines(const job::Job_State& job, std::optional<float> chi2,
                                           const std::string& created) {
  const int32_t n = static_cast<int32_t>(job.Job_Lines.Lines.size());
  std::vector<Section> patterns, phases;
  for (int32_t i = 0; i < job.Pattern_Count; ++i)
    patterns.push_back(Pattern_Section(job, i, job.Pattern_Start[U(i)], Block_End(job.Pattern_Start, i, n)));
  for (int32_t j = 0; j < job.Phase_Count; ++j)
    phases.push_back(Phase_Section(job, j, job.Phase_Start[U(j)], std::min(job.Phase_Start[U(j + 1)], n)));
  std::vector<std::string> out = {std::string(Refined_Job_Mark), "! Created on " + created};
  if (chi2) out.push_back(F("(a,g12.5)", {"! => Current Chi2: ", *chi2}));
  out.insert(out.end(), {"", "! Patterns and general info block", ""});
  for (int32_t i = 0; i < job.Pattern_Count; ++i) {
    out.push_back(F("(a,i2.2,2x,f6.2)", {"PATTERN_", i + 1, job.Patterns[U(i)].Weight}));
    out.insert(out.end(), patterns[U(i)].lines.begin(), patterns[U(i)].lines.end());
    // The pattern instructions of the phase block of the same number.
    if (i < job.Phase_Count) out.insert(out.end(), phases[U(i)].moved.begin(), phases[U(i)].moved.end());
    out.insert(out.end(), {"", ""});
  }
  out.insert(out.end(), {"! Phases info block", ""});
  for (int32_t j = 0; j < job.Phase_Count; ++j) {
    const job::PDF_Phase& ph = job.Phases[U(j)];
    out.push_back(F("(a,i2.2,2x,a)", {"PHASE_", j + 1,
                                      job.No_Write_Sigma ? Plain(ph.Concentration)
                                                         : Value(ph.Concentration, ph.Sig_Concentration)}));
    out.push_back(Structure_Marker(j));
    // The phase instructions of the pattern block of the same number, read
    // before the phase's own.
    if (j < job.Pattern_Count)
      out.insert(out.end(), patterns[U(j)].moved.begin(), patterns[U(j)].moved.end());
    out.insert(out.end(), phases[U(j)].lines.begin(), phases[U(j)].lines.end());
    out.insert(out.end(), {"", ""});
  }
  out.insert(out.end(), {"! Fit info block", ""});
  for (const std::string& line : job.Job_Lines.Lines) {
    const Line_Class c = Classify(line);
    if (c.dropped || c.hash || Block_Start(c.key) || Fit_Block_Drops(c.key)) continue;
    out.push_back(Trimmed(line, Trim::Trailing));
  }
  return out;
}

bool Write_Refined_Job(const job::Job_State& job, const vdl::refinement_codes::NonAtomic_List& table,
                       const std::string& file, std::optional<float> chi2, std::string& message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string created = F("(i2.2,a,i2.2,a,i4,a,i2.2,a,i2.2)",
                                {local.tm_mday, ".", local.tm_mon + 1, ".", local.tm_year + 1900, " at ",
                                 local.tm_hour, ":", local.tm_min});
  const std::vector<std::string> lines = Refined_Job_Lines(job, chi2, created);
  const int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (unit < 0 || records::Open(unit, file, o) != records::Ok) {
    message = "Error opening the file: " + file +
              (unit < 0 ? std::string() : ": " + records::Open_Failure_Reason());
    return false;
  }
  for (const std::string& line : lines) {
    if (line.rfind(Structure_Marker(0).substr(0, 10), 0) != 0) {
      records::Write_Record(unit, line);
      continue;
    }
    const int32_t j = std::atoi(line.c_str() + 10);
    const job::PDF_Phase& ph = job.Phases[U(j)];
    // The structure as the job gives it: the cell of one cell (SUPCEL
    // builds the supercell again), the occupancies in the file's scale.
    vdl::cell::Cell_Type cell = ph.Cell;
    vdl::cell::Vec3R lengths = cell.Cell_Lengths;
    for (std::size_t m = 0; m < 3; ++m) lengths[m] /= static_cast<float>(ph.Cell_Multiples[m]);
    vdl::cell::Set_Crystal_Cell(lengths, cell.Cell_Angles, cell);
    vdl::atoms::Atom_List atoms = ph.Atoms;
    for (std::size_t m = 0; m < 6; ++m) {
      const std::size_t e = U(Phase_Index(job, j, E_Cell_A + static_cast<int32_t>(m)));
      const bool refined = e < table.NonAtomic_Params.size() && table.NonAtomic_Params[e].Par_Code != 0;
      const float sigma = refined && !job.No_Write_Sigma ? table.NonAtomic_Params[e].Par_Sigma : 0.0f;
      (m < 3 ? cell.Lengths_Sigma[m] : cell.Angles_Sigma[m - 3]) = sigma;
    }
    for (vdl::atoms::Atom& a : atoms.Atoms) {
      a.Occ /= ph.Occ_Scale;
      a.Occ_Sigma /= ph.Occ_Scale;
      if (job.No_Write_Sigma) {
        a.Coords_Sigma = {0.0f, 0.0f, 0.0f};
        a.Occ_Sigma = a.Biso_Sigma = 0.0f;
        a.U_Sigma = {};
      }
    }
    vdl::structure_io::Write_VDF(unit, cell, ph.Group, atoms, ph.Title,
                                 vdl::structure_io::Value_Digits::Of_Value);
  }
  if (records::Close(unit) != records::Ok) {
    message = "Error writing the file: " + file;
    return false;
  }
  return true;
}

bool Is_Refined_Job(const std::string& file) {
  std::vector<std::string> lines;
  return records::Read_Text_Lines(file, lines) == records::Ok && !lines.empty() &&
         lines[0].rfind(Refined_Job_Mark, 0) == 0;
}

std::string Refined_Job_Name(const std::string& code) {
  return code.find("_new") != std::string::npos ? code + ".vdf" : code + "_new.vdf";
}

std::string Numbered_Job_Name(const std::string& code) {
  for (int32_t k = 0; k <= 999; ++k) {
    const std::string name = code + records::Formatted_Text("(i3.3)", {k}) + ".vdf";
    if (!records::File_Exists(name)) return name;
  }
  return {};
}

}  // namespace nanopair::fit
