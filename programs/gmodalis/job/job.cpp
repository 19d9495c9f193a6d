// The job record of gmodalis and its modalis input file.
#include "gmodalis/job/job.hpp"

#include <algorithm>

#include "gmodalis/irreps/irreps.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"

namespace gmodalis::job {

Smb_Job Job;

namespace {

std::string Used(std::string_view s) { return vdl::Trimmed(s, vdl::Trim::Trailing); }

// The sublattice label of an atom name: the part before its first "_",
// blank when it has none.
std::string Sublattice_Label(const std::string& name) {
  const std::size_t cut = name.find('_');
  return vdl::Padded(cut == std::string::npos ? std::string() : name.substr(0, cut), 4);
}

std::string Rest_After_First_Word(std::string line) {
  vdl::strings::Cut_First_Word(line);
  return line;
}

// The numbers of a text, read as modalis reads them.
int32_t Numbers(std::string_view text, std::array<float, 10>& v) {
  std::array<int32_t, 10> iv{};
  int32_t n = 0;
  vdl::strings::GETNUM(text, v, iv, n);
  return n;
}

}  // namespace

void Reset_Job(Smb_Job& job) {
  job.error = false;
  job.title.clear();
  job.space_group.clear();
  job.zone_label.clear();
  job.polar = 1;
  job.in_cell = 0;
  job.k = {0, 0, 0};
  job.job_path.clear();
  job.code.clear();
  job.working_directory.clear();
  job.atom_count = 0;
  job.atoms.fill(Atom{});
}

std::vector<std::string> Input_Lines(const Smb_Job& job, std::string_view prefix, bool& pir_loaded,
                                     std::string* block_message) {
  std::vector<std::string> out;
  out.push_back("TITLE " + Used(job.title));
  if (job.short_output == 1) out.emplace_back("SHORT_OUTPUT");
  const std::string group = Used(job.space_group);
  out.push_back((group.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + group);
  if (job.full_pir == 1 || job.extended == 1) {
    const irreps::Block b = irreps::Write_Irreps_Block(prefix, group, {job.k[0], job.k[1], job.k[2]},
                                                       pir_loaded, job.full_pir != 1);
    if (b.ok) {
      out.insert(out.end(), b.lines.begin(), b.lines.end());
    } else {
      out.emplace_back(irreps::Warning_Line);
      if (block_message != nullptr) *block_message = b.message;
    }
  }
  out.push_back(records::Formatted_Text(
      "(a,3f8.4,a)", {"KVEC ", job.k[0], job.k[1], job.k[2], " " + vdl::Padded(job.zone_label, 2)}));
  out.push_back(std::string("BASIR") + (job.polar == 0 ? " AXIAL" : "") + (job.in_cell == 1 ? " CEL" : ""));
  const int32_t n = std::clamp(job.atom_count, 0, Max_Atoms);
  if (job.sublattices == 0) {
    for (int32_t i = 0; i < n; ++i) {
      const Atom& a = job.atoms[static_cast<std::size_t>(i)];
      const std::string name = vdl::Padded(a.name, 4);
      out.push_back(records::Formatted_Text("(a,a,3f9.5)", {"ATOM ", name + " " + name, a.x, a.y, a.z}));
    }
    return out;
  }
  // Runs of consecutive atoms with one label.
  for (int32_t first = 0; first < n;) {
    const std::string label = Sublattice_Label(job.atoms[static_cast<std::size_t>(first)].name);
    int32_t last = first + 1;
    while (last < n && Sublattice_Label(job.atoms[static_cast<std::size_t>(last)].name) == label) ++last;
    out.push_back(records::Formatted_Text("(a,a,i6)", {"SUBL ", label, last - first}));
    for (int32_t i = first; i < last; ++i) {
      const Atom& a = job.atoms[static_cast<std::size_t>(i)];
      out.push_back(records::Formatted_Text("(a,3f9.5)", {"At   ", a.x, a.y, a.z}));
    }
    first = last;
  }
  return out;
}

bool Read_Input_Lines(const std::vector<std::string>& lines, std::string_view file, Smb_Job& job,
                      std::string& message) {
  message.clear();
  job.atom_count = 0;
  job.full_pir = 0;
  job.extended = 0;
  job.short_output = 1;
  const auto Record = [&lines](std::size_t i) {
    std::string s = lines[i].substr(0, std::min<std::size_t>(lines[i].size(), 80));
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
  };
  const auto Add_Atom = [&](std::size_t line, const std::string& name, float x, float y, float z) {
    if (job.atom_count >= Max_Atoms) {
      message = std::string(file) + ", line " + std::to_string(line + 1) +
                ": more than 10 atoms; the atoms after the 10th are not read";
      return false;
    }
    job.atoms[static_cast<std::size_t>(job.atom_count++)] = {vdl::Fit(name, 4), x, y, z};
    return true;
  };
  std::array<float, 10> v{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Record(i);
    const std::string key = vdl::strings::Upper_Copy(line.substr(0, std::min<std::size_t>(line.size(), 4)));
    if (key == "TITL") {
      job.title = vdl::Fit(Rest_After_First_Word(line), 80);
    } else if (key == "SPGR" || key == "GEN ") {
      job.space_group = vdl::Fit(Rest_After_First_Word(line), 80);
    } else if (key == "FULL") {
      job.full_pir = 1;
    } else if (key == "EXTE") {
      job.extended = 1;
    } else if (key == "KVEC") {
      const std::string rest = Rest_After_First_Word(line);
      const std::size_t blank = rest.rfind(' ');
      job.zone_label = vdl::Fit(blank == std::string::npos ? rest : rest.substr(blank + 1), 2);
      if (Numbers(blank == std::string::npos ? std::string_view() : std::string_view(rest).substr(0, blank),
                  v) == 3)
        job.k = {v[0], v[1], v[2]};
    } else if (key == "BASI") {
      job.polar = line.find("AXIAL") == std::string::npos ? 1 : 0;
      job.in_cell = line.find("CEL") == std::string::npos ? 0 : 1;
    } else if (key == "ATOM") {
      job.sublattices = 0;
      std::string rest = Rest_After_First_Word(line), name;
      vdl::strings::Cut_First_Word(rest, nullptr, &name, nullptr, 4);
      vdl::strings::Cut_First_Word(rest);
      if (Numbers(rest, v) == 3 && !Add_Atom(i, name, v[0], v[1], v[2])) return false;
    } else if (key == "SUBL") {
      job.sublattices = 1;
      std::string rest = Rest_After_First_Word(line), label;
      vdl::strings::Cut_First_Word(rest, nullptr, &label, nullptr, 4);
      std::array<int32_t, 10> iv{};
      int32_t nn = 0;
      vdl::strings::GETNUM(rest, v, iv, nn);
      const int32_t count = nn >= 1 ? iv[0] : 0;
      for (int32_t j = 1; j <= count; ++j) {
        if (++i >= lines.size()) return true;
        const std::string pos = Record(i);
        float x = 0, y = 0, z = 0;
        if (pos.size() <= 4 || records::Read_List(pos.substr(4), {records::Target(x), records::Target(y),
                                                                  records::Target(z)}) != records::Ok)
          return true;
        if (!Add_Atom(i, Used(label) + "_" + std::to_string(j), x, y, z)) return false;
      }
    }
  }
  return true;
}

void Take_File_Name(std::string_view name, char separator, std::string& job_path, std::string& code) {
  const std::string text = Used(name);
  std::size_t start = 0;
  for (const char c : {separator, '/'})
    if (const std::size_t at = text.rfind(c); at != std::string::npos) start = std::max(start, at + 1);
  // Only a "." of the file's own name starts its extension.
  const std::size_t dot = text.rfind('.');
  job_path = dot != std::string::npos && dot >= start && dot > 0 ? text.substr(0, dot) : text;
  code = job_path.substr(std::min(start, job_path.size()));
}

bool Code_In_Working_Folder(std::string_view code, char separator) {
  const std::string c = vdl::Trimmed(code, vdl::Trim::Both);
  return !c.empty() && c.find(separator) == std::string::npos && c.find('/') == std::string::npos &&
         c.find("..") == std::string::npos;
}

}  // namespace gmodalis::job
