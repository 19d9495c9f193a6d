// The lines of a Laue or monochromatic single-crystal pattern (Uni = 10) in
// place of its instrument line: the set line, the names of the reflection
// files, the VARY and FIX lines, the incident spectrum, the absorption and
// the detector-efficiency coefficients, then the effect of the VARY and FIX
// words on the codes of these coefficients.
#include <algorithm>
#include <filesystem>

#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace qd::pcr_reader::detail {

namespace {

// Histogram points of the spectrum: their fluxes fill slots 41 to 300.
constexpr std::int32_t Max_Histogram_Points = Pattern_Slots - 40;
constexpr std::int32_t Max_Absorption_Terms = 12;

std::string Pattern_Number(std::int32_t ip) { return I_Field(ip, 3); }

// The next line that is not a comment ("!" or "#"), left-adjusted, read
// whole; false at the end of the file or on a read error.
bool Next_Named_Line(std::string& line) {
  for (;;) {
    if (Take_Line(line) != records::Ok) return false;
    line = Left_Adjusted(line);
    if (line.empty() || (line[0] != '!' && line[0] != '#')) return true;
  }
}

// Whether the file named is there: beside the control file first (a run
// opens it from the job's folder), then as named. The name stays as the
// control file gives it.
bool Exists(const std::string& name) {
  std::error_code ec;
  const std::string folder = vdl::strings::Split_File_Name(vdl::Used(Pcr.File_Names[0])).folder;
  return std::filesystem::is_regular_file(vdl::strings::Beside_Job(folder, name), ec);
}

bool Read_File_Names(std::int32_t ip) {
  Pattern_Params& p = Pattern(ip);
  // The table grows with the names read, not with the count the set line
  // claims: a count past the names there are ends at the first line that
  // names no file.
  p.Int_File_Names.clear();
  for (std::int32_t k = 0; k < p.N_Sets; ++k) {
    std::string line;
    if (!Next_Named_Line(line)) {
      Reader_Error(100, " Error reading the names of Laue reflections files of pattern " + Pattern_Number(ip),
                   " Laue_Sets = " + std::to_string(p.N_Sets) + ", names read: " + std::to_string(k));
      return false;
    }
    if (!Blanks_Are_Plain(line)) return false;
    if (!Fits_Text(
            line, 80,
            "name of Laue reflections file " + std::to_string(k + 1) + " of pattern " + std::to_string(ip)))
      return false;
    const std::string name(vdl::Used(line));
    if (!Exists(name)) {
      Reader_Error(100,
                   " The LAUE reflection file: " + name + " does not exist! -> Pattern#" + Pattern_Number(ip),
                   " Laue_Sets = " + std::to_string(p.N_Sets) + ", names read: " + std::to_string(k));
      return false;
    }
    p.Int_File_Names.push_back(name);
  }
  return true;
}

bool Read_Histogram_File(std::int32_t ip) {
  Pattern_Params& p = Pattern(ip);
  std::string line;
  for (;;) {
    if (!Next_Named_Line(line)) {
      Reader_Error(100, " Error reading the name of Flux vs. wavelength histogram file of pattern " +
                            Pattern_Number(ip));
      return false;
    }
    const std::size_t at = line.find("W_HISTOGRAM");
    if (at == std::string::npos) continue;
    if (!Blanks_Are_Plain(line)) return false;
    p.Histogram_File = std::string(vdl::Used(Left_Adjusted(line.substr(at + 11))));
    break;
  }
  if (!Exists(p.Histogram_File)) {
    Reader_Error(100, " The F(L) histogram file: " + p.Histogram_File + " does not exist! -> Pattern#" +
                          Pattern_Number(ip));
    return false;
  }
  return true;
}

bool Read_Six_Lines(std::int32_t ip, std::int32_t first, std::int32_t lines) {
  for (std::int32_t l = 0; l < lines; ++l) {
    const std::int32_t k = first + 6 * l;
    if (!Read_Data("ffffff", {Pattern_Value(k, ip), Pattern_Value(k + 1, ip), Pattern_Value(k + 2, ip),
                              Pattern_Value(k + 3, ip), Pattern_Value(k + 4, ip), Pattern_Value(k + 5, ip)}))
      return false;
  }
  return true;
}

bool Read_Spectrum(std::int32_t ip) {
  Pattern_Params& p = Pattern(ip);
  p.Lambda_min = p.Lambda_max = 0.0f;
  const std::int32_t n = p.Inc_Spect;
  if (n == 0) return true;
  if (n == 1) {
    if (!Read_Data("fff", {p.Lambda_min, p.Lambda_max, p.Lambda_norm})) return false;
    // The Chebyshev terms are taken over the band: its bounds ascend and
    // its normalisation lies within them.
    if (!(p.Lambda_max > p.Lambda_min) || p.Lambda_norm < p.Lambda_min || p.Lambda_norm > p.Lambda_max) {
      const bool bounds = !(p.Lambda_max > p.Lambda_min);
      Reader_Error(100, bounds
                            ? " Lambda_max (field 2), " + records::Shortest_Holding_Text(p.Lambda_max, 6) +
                                  ", is not past Lambda_min (field 1), " +
                                  records::Shortest_Holding_Text(p.Lambda_min, 6) + " -> Pattern#" +
                                  Pattern_Number(ip)
                            : " Lambda_norm (field 3), " + records::Shortest_Holding_Text(p.Lambda_norm, 6) +
                                  ", lies outside Lambda_min to Lambda_max (fields 1 and 2) -> Pattern#" +
                                  Pattern_Number(ip));
      return false;
    }
    return Read_Six_Lines(ip, 41, 10);
  }
  if (n == 2) return Read_Histogram_File(ip);
  if (n > Max_Histogram_Points) {
    Reader_Error(100, " Too many points of the incident-spectrum histogram (" + std::to_string(n) +
                          "), at most " + std::to_string(Max_Histogram_Points) + " -> Pattern#" +
                          Pattern_Number(ip));
    return false;
  }
  for (std::int32_t k = 1; k <= n; ++k)
    if (!Read_Data("fff", {p.Bck_Pos[static_cast<std::size_t>(k - 1)], Pattern_Value(40 + k, ip),
                           Pattern_Code(40 + k, ip)}))
      return false;
  if (n > 0) {
    p.Lambda_min = p.Bck_Pos[0];
    p.Lambda_max = p.Bck_Pos[static_cast<std::size_t>(n - 1)];
  }
  return true;
}

bool Read_Absorption(std::int32_t ip) {
  const std::int32_t model = Pattern(ip).Abs_Model;
  if (model == 1)
    return Read_Data("ffff", {Pattern_Value(Pat_Abs_A, ip), Pattern_Value(Pat_Abs_B, ip),
                              Pattern_Value(Pat_Abs_C, ip), Pattern_Value(Pat_Abs_D, ip)}) &&
           Read_Data("ffff", {Pattern_Code(Pat_Abs_A, ip), Pattern_Code(Pat_Abs_B, ip),
                              Pattern_Code(Pat_Abs_C, ip), Pattern_Code(Pat_Abs_D, ip)}) &&
           Read_Six_Lines(ip, 17, 4);
  if (model == 2) {
    if (!Read_Six_Lines(ip, 13, 1)) return false;
    return Read_Data("ffffff", {Pattern_Code(Pat_Abs_Sph1, ip), Pattern_Code(Pat_Abs_Sph2, ip),
                                Pattern_Code(Pat_Abs_Sph3, ip), Pattern_Code(Pat_Abs_Sph4, ip),
                                Pattern_Code(Pat_Abs_Sph5, ip), Pattern_Code(Pat_Abs_Sph6, ip)});
  }
  return true;
}

// The number after a word of a VARY or FIX line; false when the word is
// absent. A word without a number gives 0.
bool Word_Number(const std::string& line, std::string_view word, std::int32_t& n) {
  const std::size_t at = line.find(word);
  if (at == std::string::npos) return false;
  n = 0;
  if (!Read_Free(std::string_view(line).substr(at + word.size()), {n})) n = 0;
  return true;
}

bool Number_Ok(std::int32_t ip, std::string_view word, std::int32_t n, std::int32_t low, std::int32_t high) {
  if (n >= low && n <= high) return true;
  Reader_Error(100, " The number of " + std::string(word) + std::to_string(n) + " is outside " +
                        std::to_string(low) + ".." + std::to_string(high) + " -> Pattern#" +
                        Pattern_Number(ip));
  return false;
}

void Set_Codes(std::int32_t ip, std::int32_t first, std::int32_t last, float code, bool only_unset) {
  for (std::int32_t k = std::max(first, 1); k <= std::min(last, Pattern_Slots); ++k)
    if (!only_unset || Pattern_Code(k, ip) < 0.001f) Pattern_Code(k, ip) = code;
}

bool Apply_Vary_And_Fix(std::int32_t ip) {
  Pcr_Pattern& c = Pcr_Pat(ip);
  Pattern_Params& p = Pattern(ip);
  std::int32_t n = 0;
  if (c.Vary_Given) {
    const std::string& line = c.Vary_Line;
    if (Word_Number(line, "eff_", n)) Set_Codes(ip, 1, std::min(n, 11), 1.0f, true);
    if (Word_Number(line, "flux_", n)) Set_Codes(ip, 41, 40 + std::min(n, Max_Histogram_Points), 1.0f, true);
    if (Word_Number(line, "abs_", n)) {
      if (!Number_Ok(ip, "abs_", n, 0, Max_Absorption_Terms)) return false;
      Set_Codes(ip, 17, 16 + n, 1.0f, false);
      Set_Codes(ip, 29, 28 + n, 1.0f, false);
    }
    if (Has(line, "multiphase")) p.Multiphase = true;
  }
  if (c.Fix_Given) {
    const std::string& line = c.Fix_Line;
    if (Word_Number(line, "flux_", n)) {
      if (!Number_Ok(ip, "flux_", n, 1, Max_Histogram_Points)) return false;
      Set_Codes(ip, 40 + n, Pattern_Slots, 0.0f, false);
    }
    if (Word_Number(line, "abs_", n)) {
      if (!Number_Ok(ip, "abs_", n, 1, Max_Absorption_Terms)) return false;
      Set_Codes(ip, 16 + n, 28, 0.0f, false);
      Set_Codes(ip, 28 + n, 40, 0.0f, false);
    }
  }
  return true;
}

}  // namespace

bool Read_Laue_Files(std::int32_t ip) {
  Pattern_Params& p = Pattern(ip);
  if (!Read_Data("iiiifff", {p.N_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax, p.Delta_Stl}))
    return false;
  if (p.Delta_Stl <= 1.0e-6f) p.Delta_Stl = 0.01f;
  if (!Read_File_Names(ip)) return false;
  Read_Vary_Commands(ip);
  {
    const Counted_Block block("Inc_Spect", &p.Inc_Spect);
    if (!Read_Spectrum(ip)) return false;
  }
  {
    const Counted_Block block("Abs_Model", &p.Abs_Model);
    if (!Read_Absorption(ip)) return false;
  }
  {
    const Counted_Block block("Det_Eff", &p.Det_Eff);
    if (p.Det_Eff == 1 && !Read_Six_Lines(ip, 1, 2)) return false;
  }
  return Apply_Vary_And_Fix(ip);
}

}  // namespace qd::pcr_reader::detail
