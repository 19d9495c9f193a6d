#include "nanopair/fit/writer.hpp"

#include <cmath>

#include "nanopair/fit/model.hpp"
#include "nanopair/job/job_file.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace nanopair::fit {

namespace {

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// A value that reads back to itself: seven decimals, the deviation in
// brackets in units of the last decimal; a value too wide for that field is
// written with eight significant digits (never a field of asterisks).
std::string Value_Text(float value, float sigma) {
  if (std::fabs(value) < 1.0e7f) {
    std::string text = vdl::Trimmed(records::Formatted_Text("(f16.7)", {value}), vdl::Trim::Both);
    const double units = std::round(static_cast<double>(sigma) * 1.0e7);
    if (units >= 1.0 && units < 1.0e9) text += "(" + std::to_string(static_cast<int64_t>(units)) + ")";
    return text;
  }
  return vdl::Trimmed(records::Formatted_Text("(1pg16.8)", {value}), vdl::Trim::Both);
}

bool Cell_Refined(const job::Job_State& job, const vdl::refinement_codes::NonAtomic_List& table, int32_t f) {
  for (int32_t e = E_Cell_A; e < E_Cell_A + 6; ++e) {
    const std::size_t i = U(Phase_Index(job, f, e));
    if (i < table.NonAtomic_Params.size() && table.NonAtomic_Params[i].Par_Code != 0) return true;
  }
  return false;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text = words[0];
  for (std::size_t k = 1; k < words.size(); ++k) text += "  " + words[k];
  return text;
}

// The atom of an ATOM line (ATOM label symbol x y z Biso Occ ...), null when
// the line names none of the phase.
const vdl::atoms::Atom* Line_Atom(const std::vector<std::string>& words, const job::PDF_Phase& ph) {
  if (words.size() < 7) return nullptr;
  for (const auto& a : ph.Atoms.Atoms)
    if (vdl::strings::Upper_Copy(vdl::Trimmed(a.Label, vdl::Trim::Both)) ==
        vdl::strings::Upper_Copy(words[1]))
      return &a;
  return nullptr;
}

// The ATOM line with the refined coordinates, Biso and occupancy of its
// atom (in the file's scale, which the reader multiplies by occ_scale);
// other fields and atoms without refined values stay as written.
std::string Atom_Line(const std::string& line, const vdl::atoms::Atom& a, float occ_scale) {
  std::vector<std::string> words = Words(line);
  bool changed = false;
  for (std::size_t m = 0; m < 3; ++m)
    if (a.Coords_Code[m] != 0) words[3 + m] = Value_Text(a.Coords[m], a.Coords_Sigma[m]), changed = true;
  if (a.Biso_Code != 0) words[6] = Value_Text(a.Biso, a.Biso_Sigma), changed = true;
  if (a.Occ_Code != 0) {
    if (words.size() < 8) words.resize(8);
    words[7] = Value_Text(a.Occ / occ_scale, a.Occ_Sigma / occ_scale);
    changed = true;
  }
  return changed ? Joined(words) : line;
}

// The U_IJ line of an atom with refined displacements.
std::string U_Line(const std::string& line, const vdl::atoms::Atom& a) {
  bool coded = false;
  for (const int32_t c : a.U_Code) coded = coded || c != 0;
  if (!coded) return line;
  std::string text = "U_IJ";
  for (std::size_t m = 0; m < 6; ++m) text += "  " + Value_Text(a.U[m], a.U_Sigma[m]);
  return text;
}

}  // namespace

std::vector<std::string> Refined_Job_Lines(const job::Job_State& job,
                                           const vdl::refinement_codes::NonAtomic_List& table,
                                           std::optional<float> chi2) {
  const auto coded = [&](int32_t index) {
    return U(index) < table.NonAtomic_Params.size() && table.NonAtomic_Params[U(index)].Par_Code != 0;
  };
  const int32_t n = static_cast<int32_t>(job.Job_Lines.Lines.size());
  // The block of each line: pattern p (>= 0) or phase -(f + 1).
  std::vector<int32_t> block(U(n), -1000);
  std::vector<std::vector<std::string>> found(U(n));
  const int32_t phase_first = job.Phase_Start[0];
  for (int32_t p = 0; p < job.Pattern_Count; ++p)
    for (int32_t i = job.Pattern_Start[U(p)]; i < job.Pattern_Start[U(p + 1)] && i <= n; ++i)
      if (i < phase_first || phase_first <= 1) block[U(i - 1)] = p;
  for (int32_t f = 0; f < job.Phase_Count; ++f) {
    const int32_t last = f + 1 < job.Phase_Count ? job.Phase_Start[U(f + 1)] - 1 : n;
    for (int32_t i = job.Phase_Start[U(f)]; i <= last && i <= n; ++i) block[U(i - 1)] = -(f + 1);
  }
  std::vector<std::string> out;
  if (chi2)
    out.push_back("! Refined job written by Nanopair, final Chi2: " +
                  vdl::Trimmed(records::Formatted_Text("(1pg14.6)", {*chi2}), vdl::Trim::Both));
  // Keywords seen per block, to add the refined values the job did not give.
  std::vector<std::vector<std::string>> seen(U(job.Pattern_Count + job.Phase_Count));
  std::vector<std::size_t> first_line(seen.size(), 0);
  const vdl::atoms::Atom* atom = nullptr;  // of the last ATOM line
  for (int32_t i = 0; i < n; ++i) {
    const std::string& line = job.Job_Lines.Lines[U(i)];
    const std::string up = vdl::strings::Upper_Copy(vdl::Trimmed(line, vdl::Trim::Leading));
    const std::string key = job::Line_Keyword(up);
    const int32_t b = block[U(i)];
    std::string text = line;
    if (b >= 0) {
      const job::PDF_Pattern& pat = job.Patterns[U(b)];
      if (key == "PATTERN_") first_line[U(b)] = out.size() + 1;
      seen[U(b)].push_back(key);
      if (key == "SCALE_FACTOR" && coded(Pattern_Index(b, E_Scale)))
        text = "SCALE_FACTOR  " + Value_Text(pat.Scale, pat.Sig_Scale);
      else if (key == "DAMP" && coded(Pattern_Index(b, E_Qdamp)))
        text = "DAMP  " + Value_Text(pat.Qdamp, pat.Sig_Qdamp);
      else if (key == "BROAD" && coded(Pattern_Index(b, E_Qbroad)))
        text = "BROAD  " + Value_Text(pat.Qbroad, pat.Sig_Qbroad);
    } else if (b > -1000) {
      const int32_t f = -b - 1;
      const std::size_t slot = U(job.Pattern_Count + f);
      const job::PDF_Phase& ph = job.Phases[U(f)];
      if (key == "PHASE_") first_line[slot] = out.size() + 1;
      seen[slot].push_back(key == "SPSIZE" ? "SPHSIZE" : key);
      if (key == "PHASE_" && job.Phase_Count > 1)
        text = vdl::Trimmed(line, vdl::Trim::Leading).substr(0, up.find(' ')) + "  " +
               Value_Text(ph.Concentration, ph.Sig_Concentration);
      else if (key == "DELTAS" &&
               (coded(Phase_Index(job, f, E_Delta1)) || coded(Phase_Index(job, f, E_Delta2))))
        text = "DELTAS  " + Value_Text(ph.Delta1, ph.Sig_Delta1) + "  " +
               Value_Text(ph.Delta2, ph.Sig_Delta2);
      else if ((key == "SPHSIZE" || key == "SPSIZE") && coded(Phase_Index(job, f, E_Size)))
        text = key + "  " + std::to_string(ph.Size_Terms) + "  " + Value_Text(ph.Diameter, ph.Sig_Diameter);
      else if (key == "SHARPF" && coded(Phase_Index(job, f, E_Sharpf)))
        text = "SHARPF  " + Value_Text(ph.Sharpf, ph.Sig_Sharpf);
      else if (key == "CELL" && Cell_Refined(job, table, f)) {
        text = "CELL";
        for (std::size_t m = 0; m < 3; ++m)
          text += "  " + Value_Text(ph.Cell.Cell_Lengths[m] / static_cast<float>(ph.Cell_Multiples[m]), 0.0f);
        for (std::size_t m = 0; m < 3; ++m) text += "  " + Value_Text(ph.Cell.Cell_Angles[m], 0.0f);
      } else if (key == "ATOM") {
        atom = Line_Atom(Words(line), ph);
        if (atom) text = Atom_Line(line, *atom, ph.Occ_Scale);
      } else if (key == "U_IJ" && atom) {
        text = U_Line(line, *atom);
      }
    }
    out.push_back(text);
  }
  // Refined values without a line of their own, after the block's first line
  // (the last blocks first, so that earlier positions stay).
  for (std::size_t s = seen.size(); s-- > 0;) {
    const auto has = [&](const char* k) {
      for (const std::string& x : seen[s])
        if (x == k) return true;
      return false;
    };
    std::vector<std::string> add;
    if (s < U(job.Pattern_Count)) {
      const int32_t p = static_cast<int32_t>(s);
      const job::PDF_Pattern& pat = job.Patterns[s];
      if (coded(Pattern_Index(p, E_Scale)) && !has("SCALE_FACTOR"))
        add.push_back("SCALE_FACTOR  " + Value_Text(pat.Scale, pat.Sig_Scale));
      if (coded(Pattern_Index(p, E_Qdamp)) && !has("DAMP"))
        add.push_back("DAMP  " + Value_Text(pat.Qdamp, pat.Sig_Qdamp));
      if (coded(Pattern_Index(p, E_Qbroad)) && !has("BROAD"))
        add.push_back("BROAD  " + Value_Text(pat.Qbroad, pat.Sig_Qbroad));
    } else {
      const int32_t f = static_cast<int32_t>(s) - job.Pattern_Count;
      const job::PDF_Phase& ph = job.Phases[U(f)];
      if ((coded(Phase_Index(job, f, E_Delta1)) || coded(Phase_Index(job, f, E_Delta2))) && !has("DELTAS"))
        add.push_back("DELTAS  " + Value_Text(ph.Delta1, ph.Sig_Delta1) + "  " +
                      Value_Text(ph.Delta2, ph.Sig_Delta2));
      if (coded(Phase_Index(job, f, E_Sharpf)) && !has("SHARPF"))
        add.push_back("SHARPF  " + Value_Text(ph.Sharpf, ph.Sig_Sharpf));
    }
    if (!add.empty() && first_line[s] > 0)
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(first_line[s]), add.begin(), add.end());
  }
  return out;
}

bool Write_Refined_Job(const std::vector<std::string>& lines, const std::string& file, std::string& message) {
  const int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (unit < 0 || records::Open(unit, file, o) != records::Ok) {
    message = " => The refined job file " + file + " cannot be written";
    return false;
  }
  for (const std::string& l : lines) records::Write_Record(unit, l);
  records::Close(unit);
  return true;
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
