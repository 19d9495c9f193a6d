/*
 * Turns a job's refinement instructions into coded parameters and fits the pair-distribution model
 * to its patterns by least squares. Build_NonAtomic_Table lays the job's values out in a fixed
 * order, and Set_Refinement_Parameters has the library number those that are refined; Refine_PDF
 * then solves for them. On each trial Update_Model_From_Vector puts the vector into the table, the
 * atoms and the job, and Compute_PDF_Residuals compares the computed curves with the observed
 * ones. The library's Refinable_Parameters, Best_Chi2 and Iteration_Count are shared by all these
 * steps, so the codes must be set before a fit and two fits cannot run side by side.
 */
#include "nanopair/fit/refine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "nanopair/fit/restraints.hpp"
#include "nanopair/job/fatal.hpp"
#include "nanopair/job/job_file.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/listing.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace nanopair::fit {

namespace {

namespace rc = vdl::refinement_codes;

// Job counts and codes are signed, while the containers take unsigned indices. A negative value
// would become a huge index, so callers pass values already known to be zero or more.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// Pads to two digits for the block names: 3 gives "03", 12 stays "12", and 100 keeps its three
// digits.
std::string Two_Digits(int32_t n) {
  const std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// A new entry starts with code 0, which means not refined; the instruction reader sets the code
// and multiplier later.
void Add(rc::NonAtomic_List& table, const std::string& name, float value) {
  table.NonAtomic_Params.push_back({value, 0.0f, 0, 0.0f, name});
}

// Last line of block j. The start list needs one entry more than there are blocks, the last one
// being the job's line count n. With starts {5, 20, 40} and n = 40, block 0 ends at 19, just
// before the next one, while block 1 ends at 40 itself, as no block follows to claim that line.
int32_t Block_End(const std::vector<int32_t>& start, int32_t j, int32_t n) {
  const int32_t next = start[U(j + 1)];
  return next == n ? n : next - 1;
}

// Looks at the occupancy, Biso, coordinate and U codes of each atom; one code other than zero is
// enough. Both the choice to keep merged pairs and the choice to regenerate the box atoms rest on
// this test.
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

// The six cell entries of a phase are taken as consecutive from E_Cell_A, which holds as long as
// Build_NonAtomic_Table adds lengths and angles side by side. Refined scales, damping, size or
// sharpening do not count, since they leave the atom positions alone.
bool Structure_Fixed(const job::Job_State& job, const rc::NonAtomic_List& table) {
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    for (int32_t e = E_Cell_A; e < E_Cell_A + 6; ++e)
      if (table.NonAtomic_Params[U(Phase_Index(job, f, e))].Par_Code != 0) return false;
    if (Has_Atom_Codes(job.Phases[U(f)])) return false;
  }
  return true;
}

namespace {

// The instruction lines are read in their first 132 characters.
constexpr std::size_t Instruction_Length = 132;

// Cell_a ... Cell_gamma (any case) written Cell-a ... Cell-gamma.
std::string Hyphen_Cell_Names(std::string line) {
  static constexpr std::array<const char*, 6> names = {"cell_alpha", "cell_beta", "cell_gamma",
                                                       "cell_a",     "cell_b",    "cell_c"};
  // The search runs on the lower-case copy and the change is made in the line itself, so positions
  // must agree between the two. As the copy keeps its underscores, "cell_a" is still found inside
  // a "cell_alpha" already changed; the test for '_' in the line then skips it.
  const std::string low = vdl::strings::Lower_Copy(line);
  for (const char* name : names) {
    const std::string key(name);
    // Every name has its underscore at offset 4. A match preceded by a letter or digit belongs to
    // a longer word and is left alone: "Cell_a_01" becomes "Cell-a_01", but "mycell_a" stays.
    for (std::size_t at = low.find(key); at != std::string::npos; at = low.find(key, at + 1))
      if (line[at + 4] == '_' && (at == 0 || !std::isalnum(static_cast<unsigned char>(low[at - 1]))))
        line[at + 4] = '-';
  }
  return line;
}

}  // namespace

// A word's place in this list is the number Read_LSQ_Conditions tests it by, from 0 for boxp to 4
// for tol, and its array of given words has one entry for each. Adding or moving a word means
// changing both of those as well.
std::span<const std::string_view> Condition_Words() {
  // In the order they are looked for on a line: the first found is taken.
  static constexpr std::array<std::string_view, 5> Words = {"boxp", "corrmax", "maxfun", "maxcyc", "tol"};
  return Words;
}

bool Read_LSQ_Conditions(const vdl::structure_io::File_Lines& lines, Lsq_Settings& settings,
                         std::string& message) {
  // Settings from an earlier job are dropped first, so a job without a block gets the defaults
  // with Found false.
  settings = {};
  const std::size_t n = lines.Lines.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (vdl::strings::Lower_Copy(vdl::Trimmed(lines.Lines[i], vdl::Trim::Leading))
            .rfind("lsq_conditions", 0) != 0)
      continue;
    settings.Found = true;
    // Each condition may stand once in the block: a second would replace
    // the first one's value without a word.
    std::array<std::size_t, 5> given{};
    // At most six lines belong to the block, blank ones included, and the end of the job cuts it
    // short.
    for (std::size_t j = i + 1; j <= i + 6 && j < n; ++j) {
      const std::string low = vdl::strings::Lower_Copy(
          lines.Lines[j].substr(0, std::min<std::size_t>(132, lines.Lines[j].size())));
      if (low.compare(0, 3, "end") == 0) break;
      const std::span<const std::string_view> keys = Condition_Words();
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::size_t at = low.find(keys[k]);
        if (at == std::string::npos) continue;
        if (given[k] != 0) {
          message = job::Job_Line_Message(
              static_cast<int32_t>(j + 1),
              "'" + std::string(keys[k]) + "' stands twice in LSQ_CONDITIONS (line " +
                  std::to_string(given[k]) + " gives it already); it may stand once");
          return false;
        }
        // The line number, counted from one, doubles as the mark that the word was given, since
        // zero cannot be a line.
        given[k] = j + 1;
        // The word after the key, as the line writes it, wholly one number.
        const std::string& raw = lines.Lines[j];
        // The position was found in the lower-case copy, which starts at the same character as the
        // raw line, so it serves for both. The value is cut from the raw line to let the message
        // quote it as written.
        std::string rest = raw.substr(std::min(raw.size(), at + keys[k].size())), word;
        vdl::strings::Cut_First_Word(rest, nullptr, &word);
        double v = 0.0;
        // The limit of 1.0e9 keeps the rounded values below within an int32_t, whose largest value
        // is about 2.1e9.
        if (!vdl::strings::Read_One_Value(word, records::Target(v)) || std::fabs(v) > 1.0e9) {
          // A character that shows as a blank, or not at all, is named.
          std::string held;
          for (std::size_t c = 0; c < word.size() && held.empty(); ++c)
            if (const auto b = static_cast<unsigned char>(word[c]); b < 0x20 || b >= 0x7F)
              held = " (it holds " + vdl::strings::Character_Name(word, c) + ")";
          message = " => Line " + std::to_string(j + 1) + " of the job file: the value '" + word + "'" +
                    held + " of '" + std::string(keys[k]) +
                    "' in LSQ_CONDITIONS is not a number: " + vdl::Trimmed(raw, vdl::Trim::Both);
          return false;
        }
        if (k == 0) {
          // The percentage is kept as given even when it applies no box: 5 sets the flag, while 0,
          // a negative value or 300 leaves it false.
          settings.Box_Percent = static_cast<float>(v);
          settings.Box_Constrained = settings.Box_Percent > 0.0f && settings.Box_Percent < Box_Percent_Limit;
        }
        if (k == 1) settings.Corr_Max = static_cast<int32_t>(std::lround(v));
        if (k == 2 || k == 3) settings.Max_Cycles = static_cast<int32_t>(std::lround(v));
        if (k == 4) settings.Tolerance = static_cast<float>(v);
        // One line sets one condition, so the search stops at the first word found.
        break;
      }
    }
  }
  return true;
}

// The order of the entries is a contract with Pattern_Index and Phase_Index: three for each
// pattern, then eleven for each phase. An entry put in, removed or moved here must be matched
// there and in the E_ constants, or values would be read from the wrong parameter.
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
    Add(table, "xfract" + b, ph.Concentration);
    Add(table, "delta1" + b, ph.Delta1);
    Add(table, "delta2" + b, ph.Delta2);
    // The job holds the lengths of the whole box, the table those of one cell. A box length of
    // 12.0 with a multiple of 3 is entered as 4.0, and Update_Model_From_Vector multiplies by 3
    // again on the way back.
    Add(table, "Cell-a" + b, ph.Cell.Cell_Lengths[0] / static_cast<float>(ph.Cell_Multiples[0]));
    Add(table, "Cell-b" + b, ph.Cell.Cell_Lengths[1] / static_cast<float>(ph.Cell_Multiples[1]));
    Add(table, "Cell-c" + b, ph.Cell.Cell_Lengths[2] / static_cast<float>(ph.Cell_Multiples[2]));
    Add(table, "Cell-alpha" + b, ph.Cell.Cell_Angles[0]);
    Add(table, "Cell-beta" + b, ph.Cell.Cell_Angles[1]);
    Add(table, "Cell-gamma" + b, ph.Cell.Cell_Angles[2]);
    Add(table, "Size" + b, ph.Diameter);
    Add(table, "Sharpf" + b, ph.Sharpf);
  }
  table.Num_NonAtomic = static_cast<int32_t>(table.NonAtomic_Params.size());
}

// The order matters: the table is built before its labels are looked up, the library's count is
// cleared and its vectors allocated before a code is given out, and the codes of table and atoms
// then run through one numbering. When this returns false the codes may be set in part and np is
// still 0, so the job should not be fitted.
bool Set_Refinement_Parameters(job::Job_State& job, rc::NonAtomic_List& table, int32_t& np,
                               std::string& message, Instruction_Lines* lines) {
  np = 0;
  Iteration_Count = 0;
  Build_NonAtomic_Table(job, table);
  Instruction_Lines found;
  // The non-atomic reader sees the cell names of older job files in the
  // names of the table.
  vdl::structure_io::File_Lines named = job.Job_Lines;
  for (std::string& line : named.Lines) {
    const std::string low = vdl::strings::Lower_Copy(vdl::Trimmed(
        line.substr(0, std::min<std::size_t>(line.size(), Instruction_Length)), vdl::Trim::Leading));
    if (low.rfind("gvary", 0) == 0) {
      // Tested before the line is added, so 50 lines pass and the 51st is refused.
      if (static_cast<int32_t>(found.Gvary.size()) == Max_Gvary_Lines) {
        message = "ERROR! Too many (>50) GVARY lines! ";
        return false;
      }
      found.Gvary.push_back(vdl::Trimmed(low, vdl::Trim::Trailing));
    } else if (low.rfind("vary", 0) == 0) {
      found.Vary.push_back(vdl::Trimmed(low, vdl::Trim::Trailing));
    }
    // Done on the working copy alone; the job's own lines keep their spelling, and the atom reader
    // below gets those.
    if (low.rfind("gvary", 0) == 0 || low.rfind("gfix", 0) == 0) line = Hyphen_Cell_Names(line);
  }
  // Handed over before the codes are read, so the caller has the lines even when a label is
  // refused afterwards.
  if (lines) *lines = found;
  rc::Refinable_Parameters.Count = 0;
  // Room for every parameter: the table and eleven per atom.
  std::size_t atoms = 0;
  for (const job::PDF_Phase& ph : job.Phases) atoms += ph.Atoms.Atoms.size();
  // The space for the table goes by the largest number of patterns and phases, not by those in the
  // job. With two atoms the last term is 22.
  rc::Allocate_Refinable_Vectors(3 * job::Max_Patterns + 11 * job::Max_Phases +
                                 11 * static_cast<int32_t>(atoms));
  const int32_t n = job.Job_Lines.N_Lines;
  const auto read = [&](int32_t first, int32_t last, std::optional<int32_t> block,
                        const std::string& crystal) {
    // An empty block has nothing to read and counts as success.
    if (last < first) return true;
    rc::Read_NonAtomic_Codes(named, first, last, table, crystal, block);
    if (rc::Err_Refinement_Codes) {
      message = rc::Err_Refinement_Codes_Mess;
      return false;
    }
    return true;
  };
  // The crystal system with its setting ("Monoclinic b1") tells which cell
  // parameters are free.
  const auto crystal_system = [&](int32_t f) {
    const vdl::symmetry::Space_Group& g = job.Phases[U(f)].Group;
    return vdl::Trimmed(g.Crystal_System, vdl::Trim::Both) + " " +
           vdl::Trimmed(g.Setting_Choice, vdl::Trim::Both);
  };
  // One pattern and one phase: every line of the job is theirs.
  const bool single = job.Pattern_Count == 1 && job.Phase_Count == 1;
  // A single pattern with a single phase is read once over all lines and without a block number,
  // so its instructions may stand anywhere in the job. In the other case each block is read by
  // itself, with its number counted from one.
  if (single && !read(1, n, std::nullopt, crystal_system(0))) return false;
  // A pattern block ends where the phases start.
  for (int32_t p = 0; p < job.Pattern_Count && !single; ++p)
    if (!read(job.Pattern_Start[U(p)], std::min(Block_End(job.Pattern_Start, p, n), job.Phase_Start[0] - 1),
              p + 1, crystal_system(0)))
      return false;
  // The atoms are read for every phase, also in the single case, where the table's codes are
  // already set and only the line range differs.
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    const int32_t first = single ? 1 : job.Phase_Start[U(f)],
                  last = single ? n : Block_End(job.Phase_Start, f, n);
    if (!single && !read(first, last, f + 1, crystal_system(f))) return false;
    job::PDF_Phase& ph = job.Phases[U(f)];
    // Codes left from an earlier reading would otherwise stay on atoms that the present lines do
    // not mention.
    rc::Reset_Refinement_Codes(&ph.Atoms);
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

// Changes the arrays in place. The first length leads: a hexagonal {3.0, 3.1, 5.0} becomes {3.0,
// 3.0, 5.0} with angles {90, 90, 120}. For a monoclinic cell the setting is searched for 'b', then
// 'c', then 'a', and the angle of that axis is kept: "b1" leaves beta free. Names are compared
// with their capital, and a system not listed, such as triclinic, keeps all six values.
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
  // Filled before anything else, as the atoms further down read from this vector and not from x.
  for (std::size_t k = 0; k < x.size() && k < vec.Value.size(); ++k) {
    vec.Value[k] = x[k];
    if (k < sx.size()) vec.Sigma[k] = sx[k];
  }
  for (rc::NonAtomic_Param& e : table.NonAtomic_Params) {
    // Codes count from one, so code 3 reads x[2]; zero means not refined. Entries that share a
    // code move together, each by its own multiplier: with x[2] = 4.0, multipliers 1 and 0.5 give
    // 4.0 and 2.0.
    if (e.Par_Code < 1 || U(e.Par_Code) > x.size()) continue;
    e.Par_Value = e.Par_Mult * x[U(e.Par_Code - 1)];
    // The absolute multiplier keeps the sigma from turning negative when a parameter is tied with
    // a minus sign.
    if (U(e.Par_Code) <= sx.size()) e.Par_Sigma = std::fabs(e.Par_Mult) * sx[U(e.Par_Code - 1)];
  }
  const auto& t = table.NonAtomic_Params;
  const auto coded = [&](int32_t i) { return t[U(i)].Par_Code != 0; };
  for (int32_t p = 0; p < job.Pattern_Count; ++p) {
    job::PDF_Pattern& pat = job.Patterns[U(p)];
    const int32_t s = Pattern_Index(p, E_Scale), d = Pattern_Index(p, E_Qdamp),
                  b = Pattern_Index(p, E_Qbroad);
    // Just the coded entries go back to the job, so a value that is not refined is left exactly as
    // it was read.
    if (coded(s)) pat.Scale = t[U(s)].Par_Value, pat.Sig_Scale = t[U(s)].Par_Sigma;
    if (coded(d)) pat.Qdamp = std::fabs(t[U(d)].Par_Value), pat.Sig_Qdamp = t[U(d)].Par_Sigma;
    if (coded(b)) pat.Qbroad = std::fabs(t[U(b)].Par_Value), pat.Sig_Qbroad = t[U(b)].Par_Sigma;
  }
  float others = 0.0f;
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    job::PDF_Phase& ph = job.Phases[U(f)];
    const auto at = [&](int32_t entry) { return Phase_Index(job, f, entry); };
    // With fractions 0.3 and 0.2 in the first two of three phases, the last gets 0.5. Uncoded
    // fractions are summed too, so the total stays one. A phase that stands alone keeps its own
    // value.
    if (f + 1 == job.Phase_Count) {
      ph.Concentration = job.Phase_Count == 1 ? ph.Concentration : 1.0f - others;
    } else {
      if (coded(at(E_Xfract)))
        ph.Concentration = t[U(at(E_Xfract))].Par_Value, ph.Sig_Concentration = t[U(at(E_Xfract))].Par_Sigma;
      others += ph.Concentration;
    }
    // One refined cell parameter is enough to rebuild the whole cell, because the others may
    // depend on it.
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
        // The constrained values return to the table, so that dependent entries without a code of
        // their own do not keep old numbers.
        table.NonAtomic_Params[U(at(E_Cell_A + static_cast<int32_t>(m)))].Par_Value = lengths[m];
        table.NonAtomic_Params[U(at(E_Cell_Alpha + static_cast<int32_t>(m)))].Par_Value = angles[m];
        l[m] = lengths[m] * static_cast<float>(ph.Cell_Multiples[m]);
        g[m] = angles[m];
      }
      // The old volume must be taken before Set_Crystal_Cell replaces it. The density scales by
      // old over new, as the atoms stay the same in number: 0.10 in a volume growing from 100 to
      // 125 becomes 0.08. The factor works from the present state, so going back to an earlier
      // vector also brings the density back, up to rounding.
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
    // Counted before the new occupancies arrive, to give the density its ratio: a count that falls
    // from 4.0 to 3.8 scales it by 0.95.
    const float count = Site_Count(ph);
    vdl::atoms::Atom_List& atoms = ph.Atoms;
    // The order is fixed: the asymmetric unit takes its values first, the box atoms are generated
    // from it, and only then does the second count see the new occupancies.
    rc::Vector_To_Atom_Parameters(atoms, "v");
    std::string message;
    job::Generate_Supercell_Atoms(ph, message);
    const float now = Site_Count(ph);
    if (ph.Mass_Density < 0.0f && count > 0.0f) ph.Number_Density *= now / count;
    // The mean scattering weight of a formula that is the atoms' follows
    // their occupancies.
    if (Follows_Occupancies(ph))
      for (int32_t p = 0; p < job.Pattern_Count; ++p)
        ph.Mean_Weight[U(p)] = job::Atoms_Mean_Weight(ph, job.Patterns[U(p)].Radiation);
  }
}

// Restraint rows are not included; Refine_PDF adds them to get the full length of the residual
// vector.
int32_t Residual_Rows(const job::Job_State& job) {
  int32_t rows = 0;
  for (int32_t p = 0; p < job.Pattern_Count; ++p)
    if (job.Pattern_Active[U(p)]) rows += job.Patterns[U(p)].Npts;
  return rows;
}

// Expects Ycalc to be computed already and fvec to have room for the active points plus the
// restraint rows. It divides by each point's Sigma and each pattern's Sum_Abs_Y without testing
// them; Refine_PDF checks both beforehand.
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
      // Observed 2.0, calculated 1.9, weight 1 and sigma 0.05 give a residual of 2, which adds 4
      // to the sum.
      fvec[row] = diff * pat.Weight / pat.Sigma[U(j)];
      // Summed in double, since many small squares added to a large float total would be lost.
      s += static_cast<double>(fvec[row]) * fvec[row];
      a += std::fabs(diff);
    }
    rtot += pat.Weight * 100.0f * a / pat.Sum_Abs_Y;
  }
  if (model.restraints) {
    // The restraints start at the row after the last active point; the Jacobian in Refine_PDF has
    // to place them the same way.
    s += Restraint_Residuals(job, *model.restraints, fvec.subspan(row));
    row += static_cast<std::size_t>(Restraint_Rows(*model.restraints));
  }
  // With 500 rows and 10 parameters the sum is divided by 490. Without a positive difference there
  // is no meaningful chi2, and zero is returned.
  const int32_t dof = static_cast<int32_t>(row) - model.np;
  return dof > 0 ? static_cast<float>(s / dof) : 0.0f;
}

namespace {

float Squared(float obs, float calc, float sigma) {
  const float r = (obs - calc) / sigma;
  return r * r;
}

// One accepted trial on the screen and in the listing; the variant names
// the kinds of restraint the job has.
void Report_Iteration(const Model& model, int32_t it, float rtot, float chi2) {
  // Whether restraints are reported goes by the phases' own flag, while the sums come from the
  // model's list. With the flag set but no distance or angle in the list, nothing is written.
  bool file = false, distances = false, angles = false;
  for (const job::PDF_Phase& ph : model.job->Phases) file = file || ph.Restraints_On;
  float cd = 0.0f, ca = 0.0f;
  if (model.restraints)
    for (const Phase_Restraints& r : *model.restraints) {
      for (const auto& d : r.Distances) cd += Squared(d.Obs, d.Calc, d.Sigma);
      for (const auto& a : r.Angles) ca += Squared(a.Obs, a.Calc, a.Sigma);
      distances = distances || !r.Distances.empty();
      angles = angles || !r.Angles.empty();
    }
  const std::string rf = "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|):";
  std::string screen, listing;
  if (!file) {
    const char* f = "(a,i3,a,f8.3,a,g11.4)";
    screen = records::Formatted_Text(f, {"    Iteration: ", it, rf + " ", rtot, "  Chi2=", chi2});
    listing = records::Formatted_Text(f, {" => Iteration: ", it, rf + " ", rtot, "  Chi2=", chi2});
  } else if (distances && angles) {
    const char* f = "(a,i3,a,f8.3,a,g11.4,a,g11.4,a,g11.4)";
    screen = records::Formatted_Text(
        f, {"    Iteration:", it, rf, rtot, "  Chi2=", chi2, "  Rest_dist:", cd, "  Rest_ang:", ca});
    listing = records::Formatted_Text(
        f, {"    Iteration: ", it, rf, rtot, "  Chi2=", chi2, "  Rest_dist:", cd, "  Rest_ang:", ca});
  } else if (distances || angles) {
    screen = listing = records::Formatted_Text(
        "(a,i3,a,f8.3,a,g11.4,a,g11.4)", {"    Iteration: ", it, rf, rtot, "  Chi2=", chi2,
                                          distances ? "  Rest_dist:" : "  Rest_ang:", distances ? cd : ca});
  } else {
    return;
  }
  job::Screen(screen);
  // The screen always gets the line; the listing only when a unit is open, which a number above
  // zero stands for.
  if (model.listing > 0) records::Write_Record(model.listing, listing);
}

}  // namespace

// The cycle limit printed is the argument, not the one in lsq, so the caller must pass the number
// the fit will really use.
void Write_Refinement_Conditions(int32_t unit, const job::Job_State& job, const rc::NonAtomic_List& table,
                                 const Lsq_Settings& lsq, int32_t np, int32_t max_cycles,
                                 const Instruction_Lines& lines) {
  records::Write_Record(unit, "");
  records::Write_Record(unit, " => CONDITIONS of refinement:");
  records::Write_Formatted(unit, "(a,i4)", {"      Number of free parameters:", np});
  records::Write_Formatted(unit, "(a,i4,a)", {"      Output correlations higher than ", lsq.Corr_Max, "%"});
  records::Write_Formatted(unit, "(a,g12.5)", {"      Tolerance for convergence: ", lsq.Tolerance});
  records::Write_Formatted(unit, "(a,i6)", {"      Number of cycles/function evaluations: ", max_cycles});
  if (lsq.Box_Constrained)
    records::Write_Formatted(
        unit, "(a,f6.1,a)",
        {"      Box constraints applied for a percentage +/-", lsq.Box_Percent, " of the initial values"});
  else
    records::Write_Record(unit, "      NO Box constraints applied ");
  records::Write_Record(unit, "");
  records::Write_Formatted(
      unit, "(a,i3)",
      {" => GVARY instructions read (Non-atomic parameters): ", static_cast<int32_t>(lines.Gvary.size())});
  // The codes are listed only when an instruction of that kind was read, as without one there is
  // no refined parameter to show.
  if (!lines.Gvary.empty()) {
    for (const std::string& line : lines.Gvary) records::Write_Record(unit, "       " + line);
    rc::Write_NonAtomic_Codes(table, unit);
  }
  records::Write_Record(unit, "");
  records::Write_Formatted(
      unit, "(a,i3)",
      {" => VARY instructions read (Atomic parameters): ", static_cast<int32_t>(lines.Vary.size())});
  if (!lines.Vary.empty()) {
    for (const std::string& line : lines.Vary) records::Write_Record(unit, "       " + line);
    for (const job::PDF_Phase& ph : job.Phases) rc::Write_Refinement_Codes(ph.Atoms, ph.Group, unit);
  }
}

namespace {

// The walls of the parameters: each value within box_percent of its
// centre; a centre of zero, or a percentage that applies no box, leaves
// the value free.
struct Box {
  // Both hold one entry for each parameter, in the order of the refined vector.
  std::vector<float> lo, hi;
};

Box Box_Around(std::span<const float> centre, float box_percent) {
  Box b;
  const bool on = box_percent > 0.0f && box_percent < Box_Percent_Limit;
  for (const float c : centre) {
    // At 5 percent a centre of 4.0 gives walls at 3.8 and 4.2. The absolute value keeps lo below
    // hi for a negative centre, -2.0 at 10 percent giving -2.2 and -1.8, which std::clamp
    // requires.
    const float half = 0.01f * box_percent * std::fabs(c);
    const bool free = !on || !(std::fabs(c) > 1.0e-7f);
    b.lo.push_back(free ? -std::numeric_limits<float>::infinity() : c - half);
    b.hi.push_back(free ? std::numeric_limits<float>::infinity() : c + half);
  }
  return b;
}

void Project_On_Box(const Box& box, std::span<const float> x, std::vector<float>& out) {
  // The output may be the vector that x views, as in the last projection of Refine_PDF: the size
  // is then unchanged, nothing is reallocated, and each element is read before it is written.
  out.resize(x.size());
  for (std::size_t k = 0; k < x.size(); ++k)
    out[k] = k < box.lo.size() ? std::clamp(x[k], box.lo[k], box.hi[k]) : x[k];
}

}  // namespace

// Needs the codes and start values left by Set_Refinement_Parameters. All checks come before the
// model is touched, so a false return leaves it unchanged. True means that the fit was run, not
// that it converged: the solver's own words are in result.message.
bool Refine_PDF(Model& model, rc::NonAtomic_List& table, int32_t max_calls, float tolerance,
                Fit_Result& result, std::string& message, float box_percent,
                std::span<const float> box_centre) {
  job::Job_State& job = *model.job;
  const int32_t np = model.np;
  const int32_t m = Residual_Rows(job) + (model.restraints ? Restraint_Rows(*model.restraints) : 0);
  if (np < 1) {
    message = " => No parameter to refine";
    return false;
  }
  // Equality is refused too, because chi2 divides by rows minus parameters.
  if (m <= np) {
    message = " => The active patterns and restraints give " + std::to_string(m) + " rows for " +
              std::to_string(np) + " refined parameters: there must be more rows than parameters";
    return false;
  }
  for (int32_t p = 0; p < job.Pattern_Count; ++p) {
    if (!job.Pattern_Active[U(p)]) continue;
    const job::PDF_Pattern& pat = job.Patterns[U(p)];
    // Written as "not greater than zero" so that a NaN is refused as well; the test of the sigmas
    // does the same.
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
  // A centre of another length than the parameter vector is not used; the walls then stand around
  // the start values.
  const Box box = Box_Around(box_centre.size() == x.size() ? box_centre : std::span<const float>(x),
                             box_percent);
  // Rows of the model's Jacobian (all patterns) and of the fit (active ones).
  const std::vector<int32_t> off = Row_Offsets(job);
  // With the structures fixed, the pairs are merged once for the whole fit
  // (and for the caller's later models when it keeps them).
  std::vector<std::vector<pdf::Distinct_Pairs>>* const kept = model.distinct;
  std::vector<std::vector<pdf::Distinct_Pairs>> distinct;
  // Asked once, as the codes do not change during a fit.
  const bool fixed = Structure_Fixed(job, table);
  if (fixed && !kept)
    distinct.assign(U(job.Pattern_Count), std::vector<pdf::Distinct_Pairs>(U(job.Phase_Count)));
  // This may point to the local list above, so every path from here must reach the line that
  // restores the caller's pointer before the function returns.
  model.distinct = !fixed ? nullptr : kept ? kept : &distinct;
  // The model always holds the best point so far: a trial that does not
  // lower Chi2 is undone (its residuals stay with the least squares).
  std::vector<float> best(x);
  // The least squares sees the model at its point projected on the box:
  // beyond a wall the model stays that of the wall, and the columns of
  // the parameters beyond it are zero.
  std::vector<float> xp(x);
  const auto model_fn = [&](int32_t, int32_t n, std::span<const float> xv, std::span<float> fvec,
                            vdl::least_squares::Matrix<float>& fjac, int32_t& iflag) {
    // The solver asks for residuals with 1 and for the Jacobian with 2; other values need no work
    // here.
    if (iflag != 1 && iflag != 2) return;
    Project_On_Box(box, xv, xp);
    // Both requests set the model from their own point first, so neither relies on what the
    // previous call left behind.
    Update_Model_From_Vector(job, table, xp);
    if (iflag == 1) {
      Compute_PDF_Model(model);
      float rtot = 0.0f;
      const float chi2 = Compute_PDF_Residuals(model, fvec, rtot);
      // A chi2 that is NaN also fails this test, so such a trial is undone like one that is merely
      // worse. The residuals are already in fvec by then, and the solver still sees how bad the
      // point was.
      if (!(chi2 < Best_Chi2)) {
        Update_Model_From_Vector(job, table, best);
        return;
      }
      // The projected point is stored, since that is what the model was computed from.
      best = xp;
      Best_Chi2 = chi2;
      Report_Iteration(model, ++Iteration_Count, rtot, chi2);
      return;
    }
    // Holds the rows of all patterns, inactive ones included, so the offsets in off pick out the
    // active ones as they are packed into fjac.
    vdl::least_squares::Matrix<float> full(off.back(), n, 0.0f);
    Compute_PDF_Model(model, &full);
    int32_t row = 0;
    for (int32_t p = 0; p < job.Pattern_Count; ++p) {
      if (!job.Pattern_Active[U(p)]) continue;
      const job::PDF_Pattern& pat = job.Patterns[U(p)];
      // The minus sign comes from the residual being observed minus calculated. A model derivative
      // of 0.4 with weight 1 and sigma 0.1 gives -4.
      for (int32_t j = 0; j < pat.Npts; ++j, ++row)
        for (int32_t c = 0; c < n; ++c) fjac(row, c) = -full(off[U(p)] + j, c) * pat.Weight / pat.Sigma[U(j)];
    }
    // After the loop, row is the number of active points, the same place where
    // Compute_PDF_Residuals starts the restraints.
    if (model.restraints) Restraint_Jacobian(job, *model.restraints, fjac, row);
    // The exact comparison is sound because std::clamp returns an inside value unchanged; a
    // difference means that a wall was passed. The restraint rows are cleared too, so this has to
    // follow them.
    for (int32_t c = 0; c < n; ++c)
      if (xp[U(c)] != xv[U(c)])
        for (int32_t r = 0; r < m; ++r) fjac(r, c) = 0.0f;
  };
  vdl::least_squares::LSQ_Conditions cond;
  cond.max_calls = max_calls;
  cond.tolerance = tolerance;
  cond.box_percent = box_percent;
  cond.box_constraints = box_percent > 0.0f && box_percent < Box_Percent_Limit;
  cond.free_params = np;
  float chi2 = 0.0f;
  vdl::least_squares::LM_Der_Tikhonov(model_fn, m, cond, x, sx, chi2, false, result.message);
  // The solver works on the unprojected point and may end beyond a wall; the reported values must
  // be those the model can take.
  Project_On_Box(box, x, x);
  Update_Model_From_Vector(job, table, x, sx);
  // The last call from the solver may have been a rejected trial or a Jacobian, so the curves are
  // computed once more for the final values. The pair list in use is still needed here, which is
  // why the pointer is restored only afterwards.
  Compute_PDF_Model(model);
  model.distinct = kept;
  // A structure that moved leaves none of the kept pairs.
  if (kept && !fixed)
    for (auto& of_pattern : *kept)
      for (pdf::Distinct_Pairs& d : of_pattern) d = {};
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
