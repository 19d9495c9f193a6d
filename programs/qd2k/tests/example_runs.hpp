#pragma once
// Runs of qd2k on every control file of the examples and of the test data
// (tools/qd2k/example_cifs_readback.py runs the same): each in a fresh
// folder with the data it reads, with nothing refined, and with the flags
// of its flag lines set as a test asks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace example_runs {

namespace fs = std::filesystem;

inline const fs::path Source(QS_SOURCE_DIR);

// A control file and the folder of the data it runs on; copies adds files
// of that folder under other names (from, to).
struct Control {
  std::string pcr;
  std::string data;
  std::vector<std::pair<std::string, std::string>> copies;
};

// The control files of examples/ (each with its own folder) and of every
// program's tests/data (with the example data they were made for), in name
// order.
inline std::vector<Control> Controls(bool with_test_data = true) {
  std::vector<Control> v;
  for (const auto& dir : fs::directory_iterator(Source / "examples")) {
    if (!dir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (f.path().extension() == ".pcr")
        v.push_back({fs::relative(f.path(), Source).string(), fs::relative(dir.path(), Source).string(), {}});
  }
  for (const auto& program : fs::directory_iterator(Source / "programs")) {
    const fs::path data = program.path() / "tests" / "data";
    if (!with_test_data || !fs::is_directory(data)) continue;
    for (const auto& f : fs::directory_iterator(data)) {
      if (f.path().extension() != ".pcr") continue;
      const std::string stem = f.path().stem().string();
      Control c{fs::relative(f.path(), Source).string(), "examples/mno_magnetic", {}};
      if (stem.rfind("pbso4", 0) == 0) c.data = "examples/pbso4";
      if (stem == "pbso4_analysis") c.copies = {{"neutron.dat", "short.dat"}};
      if (stem.rfind("afm_domains", 0) == 0) c.data = "examples/afm_domains_sxtal";
      // Laue, single-crystal, electron and other patterns made for the test
      // lie beside their control file.
      if (stem == "mno_laue" || stem == "afm_laue" || stem.rfind("pbso4_electron", 0) == 0 ||
          stem == "ceo2_neutron" || stem == "ceo2_kalpha" || stem == "pbso4_two_banks" ||
          stem == "pbso4_tof_cut" || stem == "pbso4_cw_cut" || stem == "mnf2_tied" || stem == "mnf2_zero")
        c.data = fs::relative(data, Source).string();
      // Single-crystal observations made for the test, by the start of the
      // control file's name.
      const std::pair<const char*, const char*> observations[] = {{"afm_betas", "afm_betas.int"},
                                                                  {"jbt1_betas", "magnetic_betas.int"},
                                                                  {"spher_betas", "magnetic_betas.int"},
                                                                  {"basis_betas", "magnetic_betas.int"},
                                                                  {"modmag_betas", "modmag_betas.int"}};
      for (const auto& [kind, file] : observations)
        if (stem.rfind(kind, 0) == 0) {
          c.data = fs::relative(data, Source).string();
          c.copies = {{file, "job.int"}};
        }
      v.push_back(c);
    }
  }
  std::sort(v.begin(), v.end(), [](const Control& a, const Control& b) { return a.pcr < b.pcr; });
  return v;
}

// A test name made of the control file's path.
inline std::string Name_Of(const Control& c) {
  std::string n = c.pcr;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// The control file with the flag named by its header word (as "Aut" under
// "!Nph Dum Ias Nre Cry Opt Aut") set to value in its four columns.
inline std::string Set_Flag(const std::string& pcr, const std::string& word, int value) {
  std::vector<std::string> lines = qd2k_job::Lines(pcr);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k].empty() || lines[k][0] != '!') continue;
    std::istringstream w(lines[k].substr(1));
    std::size_t column = 0;
    bool found = false;
    for (std::string t; w >> t && !found; ++column) found = t == word;
    if (!found) continue;
    std::string field = std::to_string(value);
    field = std::string(4 - std::min<std::size_t>(4, field.size()), ' ') + field;
    std::string& flags = lines[k + 1];
    const std::size_t at = 4 * (column - 1);
    if (flags.size() < at + 4) flags.resize(at + 4, ' ');
    flags.replace(at, 4, field);
    break;
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The value under a header word on the line below it (as "Cry" under
// "!Nph Dum Ias Nre Cry Opt Aut"), or "" when there is none; and the control
// file with that value replaced by text, right-adjusted in the columns
// from the end of the value before it to its own end.
inline std::string Word_Under(const std::string& pcr, const std::string& word, const std::string* text,
                              std::string* changed) {
  std::vector<std::string> lines = qd2k_job::Lines(pcr);
  std::string found;
  for (std::size_t k = 0; k + 1 < lines.size() && found.empty(); ++k) {
    if (lines[k].empty() || lines[k][0] != '!') continue;
    std::istringstream w(lines[k].substr(1));
    std::size_t index = 0;
    bool hit = false;
    for (std::string t; w >> t && !hit;) hit = t == word || (++index, false);
    if (!hit) continue;
    std::string& values = lines[k + 1];
    std::size_t end = 0, start = 0;
    for (std::size_t n = 0; n <= index; ++n) {
      start = end;
      const std::size_t b = values.find_first_not_of(' ', end);
      if (b == std::string::npos) return "";
      end = values.find(' ', b);
      if (end == std::string::npos) end = values.size();
      if (n == index) found = values.substr(b, end - b);
    }
    if (text && text->size() <= end - start)
      values.replace(start, end - start, std::string(end - start - text->size(), ' ') + *text);
  }
  if (changed) {
    changed->clear();
    for (const std::string& l : lines) *changed += l + "\n";
  }
  return found;
}

// A global search (Cry 2 or 3) moves its parameters by design: run with one
// cycle at one temperature, without thermalisation.
inline bool Global_Search(const std::string& pcr) {
  const std::string cry = Word_Under(pcr, "Cry", nullptr, nullptr);
  return cry == "2" || cry == "3";
}
inline std::string Short_Search(std::string pcr) {
  for (const auto& [word, value] : std::vector<std::pair<std::string, std::string>>{
           {"NCyclM", "1"}, {"NumTemps", "1"}, {"NumThCyc", "0"}})
    Word_Under(pcr, word, &value, &pcr);
  return pcr;
}

// The control file with nothing refined: no parameter numbered (the count
// of refined parameters 0) and no automatic numbering (Aut 0).
inline std::string Nothing_Refined(const std::string& pcr) {
  return Set_Flag(
      std::regex_replace(pcr, std::regex(R"(\n *[0-9]+( +!Number of refined parameters))"), "\n       0$1"),
      "Aut", 0);
}

// A fresh folder with the data of the control file; the files named by its
// code (pbso4_cor.cor beside pbso4_cor.pcr) are also there under the code
// job, and a single-crystal job reads the intensities of its job code,
// job.int.
inline fs::path Folder_For(const Control& c, const std::string& prefix) {
  const fs::path dir = qd2k_job::Fresh_Folder(prefix);
  const fs::path code = fs::path(c.pcr).stem();
  for (const auto& f : fs::directory_iterator(Source / c.data)) {
    if (f.path().extension() == ".pcr") continue;
    fs::copy_file(f.path(), dir / f.path().filename());
    const fs::path as_job = dir / ("job" + f.path().extension().string());
    if (f.path().stem() == code && f.path().extension() != ".int" && !fs::exists(as_job))
      fs::copy_file(f.path(), as_job);
  }
  for (const auto& [from, to] : c.copies) fs::copy_file(Source / c.data / from, dir / to);
  const fs::path own = dir / (fs::path(c.pcr).stem().string() + ".int");
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".int" && !fs::exists(dir / "job.int"))
      fs::copy_file(fs::exists(own) ? own : f.path(), dir / "job.int");
  return dir;
}

// The data-file argument of a single-pattern control file, from its files
// comment ("! Files => DAT-file: mno.dat,  PCR-file: mno").
inline std::string Data_Argument(const std::string& pcr) {
  std::smatch m;
  if (std::regex_search(pcr, m, std::regex(R"(! Files => DAT-file: ([^ ,]+),)"))) return " " + m[1].str();
  return "";
}

// qd2k on the control file text as job.pcr in dir; its exit status.
inline int Run_Job(const fs::path& dir, const std::string& pcr) {
  fs::remove(dir / "job.new");
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  return qd2k_job::Run(dir, "job" + Data_Argument(pcr));
}

}  // namespace example_runs
