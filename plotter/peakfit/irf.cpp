// The resolution file read for the peak fits' set-up.
#include "plotter/peakfit/irf.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"

namespace plotter::peakfit {

namespace {

std::string Upper(std::string t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// The text from column (1-based) on.
std::string From(const std::string& line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// Reads count reals from the text into values; false when they are not all
// there.
template <std::size_t N>
bool Reals(const std::string& text, std::array<float, N>& values, std::size_t count = N) {
  std::vector<records::Target> t;
  for (std::size_t k = 0; k < count; ++k) t.emplace_back(values[k]);
  return records::Read_List(text, t) == records::Ok;
}

}  // namespace

Fit_Irf& Irf() {
  static Fit_Irf irf;
  return irf;
}

bool Read_Fit_IRF_File(const std::string& given, std::string& message) {
  Fit_Irf& r = Irf();
  r = Fit_Irf{};
  const std::string name = vdl::strings::Split_File_Name(given).extension.empty() ? given + ".irf" : given;
  std::ifstream in(name);
  if (!in) {
    message = "Error when openning the IRF File: " + name;
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    message = "Error reading IRF File: " + name;
    return false;
  }
  const auto Cut = [](std::string l) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l.substr(0, 150);
  };
  line = Cut(line);
  r.title = vdl::Trimmed(line, vdl::Trim::Both);
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    vdl::strings::Cut_First_Word(rest);
    std::array<float, 10> v{};
    std::array<std::int32_t, 10> iv{};
    std::int32_t count = 0;
    vdl::strings::GETNUM(rest, v, iv, count);
    if (!vdl::strings::Err_Strings && count == 1) r.ireso = iv[0];
  }
  std::size_t threes = 0;
  while (std::getline(in, line)) {
    line = vdl::Trimmed(Cut(line), vdl::Trim::Leading);
    if (vdl::Trimmed(line, vdl::Trim::Trailing).empty() || line[0] == '!' || line[0] == '#') continue;
    std::string key = line.substr(0, std::min<std::size_t>(5, line.size()));
    if (const std::size_t blank = key.find(' '); blank != std::string::npos) key.resize(blank);
    key = Upper(key);
    if (key == "JOBT") {
      std::string words = From(line, 5), word, second;
      vdl::strings::Cut_First_Word(words, nullptr, &word);
      vdl::strings::Cut_First_Word(words, nullptr, &second);
      const std::string w = vdl::Padded(Upper((second.empty() ? word : second).substr(0, 4)), 4);
      int type = 0;
      if (w.substr(0, 3) == "XR ") type = 1;
      if (w.substr(0, 3) == "XRC") type = 2;
      if (w == "NEUT") type = 3;
      if (w == "NEUC") type = 4;
      if (w == "TOF ") type = 5;
      if (w == "TOFC") type = 6;
      if (type != 0) r.job_type = type;
      if (type != 0 || r.job_type != 0) r.has_jobt = 1;
    } else if (key == "GEOM") {
      std::string words = From(line, 5), word;
      vdl::strings::Cut_First_Word(words, nullptr, &word);
      if (word.empty()) continue;
      const std::string w = Upper(word.substr(0, 4));
      if (w == "BRAG") r.geometry = 1;
      if (w == "DEBY") r.geometry = 2;
      if (w == "SYNC") r.geometry = 3;
      if (w.rfind("PSD", 0) == 0) r.geometry = 4;
      if (w == "TRMB") r.geometry = 5;
      if (w == "TRMF") r.geometry = 6;
      std::array<float, 1> g{};
      if ((r.geometry == 3 || r.geometry == 5) && Reals(From(line, 11), g)) r.geom_value = g[0];
      if (r.geometry == 4 && Reals(From(line, 10), g)) r.geom_value = g[0];
      r.has_geom = 1;
    } else if (key == "PROF") {
      const std::string text = From(line, 5);
      std::int32_t type = 0;
      if (records::Read_List(text, {type, r.prof_values[0], r.prof_values[1], r.prof_values[2]}) ==
          records::Ok)
        r.has_prof = 1;
      r.prof_type = type;
    } else if (key == "THRG") {
      r.has_thrg = Reals(From(line, 5), r.range) ? 1 : r.has_thrg;
    } else if (key == "WAVE") {
      r.has_wave = Reals(From(line, 5), r.wave) ? 1 : r.has_wave;
    } else if (key == "CTHM" || key == "RKK") {
      std::array<float, 1> v{};
      const bool ok = Reals(From(line, key == "RKK" ? 4 : 5), v);
      if (key == "RKK") {
        r.rkk = ok ? v[0] : r.rkk;
        r.has_rkk = ok ? 1 : r.has_rkk;
      } else {
        r.cthm = ok ? v[0] : r.cthm;
        r.has_cthm = ok ? 1 : r.has_cthm;
      }
    } else if (key == "ASYM") {
      r.has_asym = Reals(From(line, 5), r.asym) ? 1 : r.has_asym;
    } else if (key == "D2TOF") {
      r.has_d2tof = Reals(From(line, 6), r.d2tof, r.ireso == 6 ? 2 : 1) ? 1 : r.has_d2tof;
    } else if (key == "TWOTH") {
      std::array<float, 1> v{};
      if (Reals(From(line, 6), v)) r.twoth = v[0], r.has_twoth = 1;
    } else if (key == "TOFRG") {
      r.has_tofrg = Reals(From(line, 6), r.range) ? 1 : r.has_tofrg;
    } else if (key == "D2TOT") {
      r.has_d2tot = Reals(From(line, 6), r.d2tot) ? 1 : r.has_d2tot;
    } else if (key == "SIGMA") {
      r.has_sigma = Reals(From(line, 6), r.sigma) ? 1 : r.has_sigma;
    } else if (key == "GAMMA") {
      r.has_gamma = Reals(From(line, 6), r.gamma) ? 1 : r.has_gamma;
    } else if (key == "ALFBE") {
      r.has_alfbe = Reals(From(line, 6), r.alfbe) ? 1 : r.has_alfbe;
    } else if (key == "ALFBT") {
      r.has_alfbt = Reals(From(line, 6), r.alfbt) ? 1 : r.has_alfbt;
    } else {
      std::array<float, 10> v{};
      std::array<std::int32_t, 10> iv{};
      std::int32_t count = 0;
      vdl::strings::GETNUM(line, v, iv, count);
      if (vdl::strings::Err_Strings) continue;
      if (count == 1) r.single_value = iv[0];
      // Rows beyond the tables' room are not kept.
      if (count == 3 && threes < r.three_value_rows.size())
        std::copy_n(v.begin(), 3, r.three_value_rows[threes++].begin());
      if (count == 6 && r.n_six_value_rows < 2) {
        std::copy_n(v.begin(), 6, r.six_value_rows[static_cast<std::size_t>(r.n_six_value_rows++)].begin());
        r.has_six_values = 1;
      }
    }
  }
  return true;
}

}  // namespace plotter::peakfit
