// The names of a Valenz run and the job keywords of its VDF file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "valenz/run/run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace valenz::run {

namespace {

bool Ends_With(std::string_view text, std::string_view end) {
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool Starts(std::string_view up, std::string_view key) { return up.rfind(key, 0) == 0; }

// The text after the first blank of a line, left-adjusted.
std::string After_First_Blank(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::string();
  return vdl::Trimmed(line.substr(blank + 1), vdl::Trim::Leading);
}

std::string From_Column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? std::string(line.substr(column - 1)) : std::string();
}

void Add_Line(std::vector<std::string>& table, std::string text, std::string_view keyword,
              Job_Settings& job) {
  if (table.size() >= Max_User_Lines) {
    job.dropped.push_back(std::string(keyword) + " " + text);
    return;
  }
  // The line whole, however long: a parameter at its end is never lost.
  table.push_back(vdl::Trimmed(text, vdl::Trim::Trailing));
}

// The map line's values, read by values (from a column, into targets: the
// verdict, a value that is no number, a number too many or a decimal comma
// refusing the line): delta may be left out.
template <typename Values>
void Read_Map_Line(const std::string& up, Job_Settings& job, Values values) {
  std::string species(4, ' ');
  int32_t na = 0, nb = 0, nc = 0;
  float drmax = 0.0f, delta = job.delta;
  using vdl::strings::Line_Verdict;
  const Line_Verdict all = values(5,
                                  {records::Target(na), nb, nc, records::Target(species, 4), drmax, delta});
  if (all == Line_Verdict::Refused) return;
  if (all == Line_Verdict::Read) {
    job.delta = delta;
  } else if (values(5, {records::Target(na), nb, nc, records::Target(species, 4), drmax}) !=
             Line_Verdict::Read) {
    na = nb = nc = 32;
    species = "    ";
    drmax = 4.0f;
  }
  job.na = na;
  job.nb = nb;
  job.nc = nc;
  job.drmax = drmax;
  job.test_species = vdl::Padded(vdl::Fit(vdl::strings::Upper_Copy(species), 4), 4);
  std::string symbol;
  vdl::scattering_tables::Get_Chem_Symbol(job.test_species, symbol);
  job.test_symbol = vdl::strings::Upper_Copy(vdl::Used(symbol));
  // The charge after the first "+", or from the first "-" on; none without
  // either sign.
  const std::string s(vdl::Used(job.test_species));
  job.test_charge = 0.0f;
  if (const std::size_t plus = s.find('+'); plus != std::string::npos) {
    (void)records::Read_List(s.substr(plus + 1), {records::Target(job.test_charge)});
  } else if (const std::size_t minus = s.find('-'); minus != std::string::npos) {
    (void)records::Read_List(s.substr(minus), {records::Target(job.test_charge)});
  }
  if (Starts(up, "MAP"))
    job.bvs_map = true;
  else
    job.bvel_map = true;
}

}  // namespace

namespace {

constexpr std::string_view Keywords[] = {"TITLE",  "BVPAR",      "QST_CMD", "BVELPAR", "DMAX",
                                         "RESTDA", "RESTR_FILE", "SOFTBVS", "TOL",     "DISTAN",
                                         "RESTR",  "OUTMAP",     "MAP",     "BVEL",    "VDIST"};

}  // namespace

std::span<const std::string_view> Job_Keywords() { return Keywords; }

std::string Misspelt_Keyword(const vdl::structure_io::File_Lines& lines, std::size_t& line_number) {
  for (std::size_t i = 0; i < lines.Lines.size(); ++i) {
    std::string up = vdl::strings::Upper_Copy(vdl::Trimmed(lines.Lines[i], vdl::Trim::Both));
    up.resize(std::min(up.find(' '), up.size()));
    if (up.size() < 4 || up[0] == '!' || up[0] == '#') continue;
    // Only the keywords of five letters or more: a shorter word one letter
    // away from one of them is too often a word of its own.
    const auto long_keyword = [](std::string_view k) { return k.size() >= 5; };
    bool known = Starts(up, "TITL");
    for (std::string_view k : Keywords) known = known || (long_keyword(k) && Starts(up, k));
    if (known) continue;
    for (std::string_view k : Keywords)
      if (long_keyword(k) && vdl::strings::Word_Distance(up, k) <= 1) {
        line_number = i + 1;
        return up + " (" + std::string(k) + "?)";
      }
  }
  return "";
}

std::string Repeated_Job_Line(const vdl::structure_io::File_Lines& lines, std::string_view file) {
  // The lines that set one thing, by the start of the line as the readers
  // take them (TITL for TITLE, SPACEG for SPGR, MAP with a blank after it);
  // SYMM, GEN and ATOM lines are the structure reader's, the flags may
  // stand again.
  static constexpr std::pair<std::string_view, std::string_view> Once[] = {
      {"TITL", "TITLE"}, {"CELL", "CELL"}, {"SPGR", "SPGR"},     {"SPACEG", "SPGR"},
      {"DMAX", "DMAX"},  {"TOL", "TOL"},   {"RESTDA", "RESTDA"}, {"RESTR_FILE", "RESTR_FILE"},
      {"MAP ", "MAP"},   {"BVEL", "BVEL"}};
  const auto upper = [](const std::string& line) {
    return vdl::strings::Upper_Copy(vdl::Trimmed(line, vdl::Trim::Both));
  };
  // A file of several phases gives each its own cell and group.
  const vdl::strings::Once_Keywords once = {
      [upper](const std::string& line) {
        const std::string up = upper(line);
        for (const auto& [start, key] : Once)
          if (Starts(up, start) && !Starts(up, "BVELPAR")) return std::string(key);
        return std::string();
      },
      [upper](const std::string& line) { return Starts(upper(line), "PHASE_"); }};
  return vdl::strings::Repeated_Keyword(file, lines.Lines, once);
}

std::string Input_Stem(std::string_view argument) {
  std::string a(vdl::Used(argument));
  if (Ends_With(a, ".vdf") || Ends_With(a, ".cif")) a.resize(a.size() - 4);
  return a;
}

std::string Output_Code(std::string_view stem) {
  const std::size_t slash = stem.find_last_of('/');
  return std::string(slash == std::string_view::npos ? stem : stem.substr(slash + 1));
}

void Read_Job_Keywords(const vdl::structure_io::File_Lines& lines, Job_Settings& job, std::string_view file) {
  for (std::size_t n = 0; n < lines.Lines.size() && job.refused.empty(); ++n) {
    const std::string line = vdl::Trimmed(lines.Lines[n], vdl::Trim::Both);
    const std::string up = vdl::strings::Upper_Copy(line);
    // The values of the keyword from column (1-based) on, as its line
    // holds them: Read, Short (fewer: the keyword keeps its defaults) or
    // Refused, a value that is no number, a number after them or a decimal
    // comma refusing the line.
    const auto verdict = [&](std::size_t column, std::initializer_list<records::Target> targets) {
      const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
          file, static_cast<std::int32_t>(n + 1), line, column - 1, targets, up.substr(0, up.find(' ')),
          vdl::strings::Comma_Named::As_Word);
      if (v.verdict == vdl::strings::Line_Verdict::Refused) {
        for (std::size_t at = 0; at <= v.message.size();) {
          const std::size_t end = std::min(v.message.find('\n', at), v.message.size());
          job.refused.push_back(v.message.substr(at, end - at));
          at = end + 1;
        }
      }
      return v.verdict;
    };
    const auto values = [&](std::size_t column, std::initializer_list<records::Target> targets) {
      return verdict(column, targets) == vdl::strings::Line_Verdict::Read;
    };
    if (Starts(up, "TITL")) {
      job.title = From_Column(up, 6);
      if (job.title.empty()) job.title = " ";
      continue;
    }
    if (Starts(up, "BVPAR")) {
      Add_Line(job.bvpar, After_First_Blank(up), "BVPAR", job);
      continue;
    }
    if (Starts(up, "QST_CMD")) {
      Add_Line(job.viewer_commands, After_First_Blank(line), "QST_CMD", job);
      continue;
    }
    if (Starts(up, "BVELPAR")) {
      Add_Line(job.bvelpar, After_First_Blank(up), "BVELPAR", job);
      continue;
    }
    if (Starts(up, "DMAX")) {
      // Not a number or not a length (infinite, zero, negative) reads as no value.
      if (!values(5, {records::Target(job.dmax), job.dangl}) || !std::isfinite(job.dmax) ||
          !(job.dmax > 0.0f) || !std::isfinite(job.dangl)) {
        job.dmax = 3.2f;
        job.dangl = 0.0f;
      }
      continue;
    }
    if (Starts(up, "RESTDA")) {
      if (!values(7, {records::Target(job.rdmax), job.ramin})) {
        job.rdmax = 2.5f;
        job.ramin = 45.0f;
      }
      continue;
    }
    if (Starts(up, "RESTR_FILE")) job.restr_file = After_First_Blank(line);
    if (Starts(up, "SOFTBVS")) {
      job.softbvs = true;
      continue;
    }
    if (Starts(up, "TOL")) {
      if (!values(4, {records::Target(job.tol)}) || !(job.tol >= 0.001f) || !std::isfinite(job.tol))
        job.tol = 30.0f;
      continue;
    }
    if (Starts(up, "DISTAN")) job.distan = true;
    if (Starts(up, "RESTR")) job.restr = true;
    if (Starts(up, "OUTMAP")) {
      job.outmap = true;
      if (up.find("GFOU") != std::string::npos) job.gfou = true;
    }
    if (Starts(up, "MAP ") || Starts(up, "BVEL")) {
      Read_Map_Line(up, job, verdict);
      continue;
    }
    if (Starts(up, "VDIST")) job.vdist = true;
  }
}

}  // namespace valenz::run
