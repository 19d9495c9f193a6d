// Pattern files of every layout: the first byte picks the mode word (and the
// file's extension, which the PANALYTICAL and XYSIGMA modes look at), the
// rest is the file. Every read ends with the error state or with arrays of
// exactly n_points elements and a square root of every variance that is a
// number and not negative. A pattern read in the free, XYSIGMA or counts-with-monitor layout
// and written back in it is given back by the next read and write (the
// free layout's range within the rounding of its reader).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz_input.hpp"
#include "vdl/patterns/pattern.hpp"

namespace {

using vdl::patterns::Diffraction_Pattern;

struct Mode {
  const char* word;
  const char* extension;
};

constexpr Mode Modes[] = {
    {"PWL", ".dat"},         {"NLS", ".dat"},          {"LBL", ".dat"},
    {"PWK", ".dat"},         {"PWKOLD", ".dat"},       {"DMC", ".dat"},
    {"SOCABIM", ".uxd"},     {"XYSIGMA", ".dat"},      {"XYSIGMA", ".gr"},
    {"GSAS", ".gsa"},        {"GSASTOF2", ".gsa"},     {"PANALYTICAL", ".csv"},
    {"PANALYTICAL", ".udf"}, {"PANALYTICAL", ".jcp"},  {"PANALYTICAL", ".xrdml"},
    {"PANALYTICAL", ".txt"}, {"TIMEVARIABLE", ".dat"}, {"", ".dat"},
    {"ISIS", ".dat"},
};

std::string Path(const char* extension, int k) {
  return std::string("qs-fuzz-patterns-") + std::to_string(k) + extension;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check_Arrays(const Diffraction_Pattern& p) {
  const auto n = static_cast<std::size_t>(p.n_points);
  FUZZ_CHECK(p.n_points >= 0 && p.n_points <= vdl::patterns::Max_Pattern_Points);
  FUZZ_CHECK(p.x.size() == n && p.y.size() == n && p.sigma.size() == n);
  FUZZ_CHECK(p.y_calc.size() == n && p.background.size() == n && p.point_status.size() == n);
  FUZZ_CHECK(p.contrib_count.size() == n);
}

// The free layout's range line read back: its three numbers and the rest.
bool Same_Range_Line(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  for (int k = 0; k < 3; ++k) {
    double u = 0.0, v = 0.0;
    if (!(x >> u) || !(y >> v)) return a == b;
    // The reader sums the digits in single precision, so a value may move
    // by a unit of its last written place from one reading to the next.
    if (std::fabs(u - v) > 2.0e-6 * std::max(1.0, std::fabs(u))) return false;
  }
  return std::string(std::istreambuf_iterator<char>(x), {}) ==
         std::string(std::istreambuf_iterator<char>(y), {});
}

constexpr std::int32_t Round_Trip_Points = 50000;

// The layout's writer, then its reader, twice: the second and third files
// are the same (the first lines of the free layout within the reader's
// rounding).
template <class Write>
void Round_Trip(const Diffraction_Pattern& first, const char* mode, Write write, bool range_line = false) {
  Diffraction_Pattern p = first;
  const std::string path = Path(".trip", 1);
  std::string written[3];
  for (int k = 0; k < 3; ++k) {
    write(path, p);
    if (vdl::patterns::Err_Pattern) break;
    written[k] = Contents(path);
    if (k == 2) break;
    Diffraction_Pattern q;
    vdl::patterns::Read_Diffraction_Pattern(path, q, mode);
    if (vdl::patterns::Err_Pattern) break;
    Check_Arrays(q);
    p = q;
  }
  std::remove(path.c_str());
  if (written[2].empty()) return;
  if (!range_line) {
    FUZZ_CHECK(written[1] == written[2]);
    return;
  }
  const std::size_t e1 = written[1].find('\n'), e2 = written[2].find('\n');
  FUZZ_CHECK(Same_Range_Line(written[1].substr(0, e1), written[2].substr(0, e2)));
  FUZZ_CHECK((e1 == std::string::npos ? std::string() : written[1].substr(e1)) ==
             (e2 == std::string::npos ? std::string() : written[2].substr(e2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const Mode& mode = Modes[in.Byte() % (sizeof(Modes) / sizeof(Modes[0]))];
  const bool sig = (in.Byte() & 1) != 0;
  const std::string path = Path(mode.extension, 0);
  {
    std::ofstream out(path, std::ios::binary);
    const std::string rest = in.Rest();
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  }
  using namespace vdl::patterns;
  if (std::string(mode.word) == "ISIS") {
    Diffraction_Pattern patterns[4];
    std::int32_t n = 4;
    Read_Multi_Pattern(path, patterns, n, "ISIS");
    if (!Err_Pattern) {
      FUZZ_CHECK(n >= 1 && n <= 4);
      for (int k = 0; k < n; ++k) Check_Arrays(patterns[k]);
    }
    std::remove(path.c_str());
    return 0;
  }
  Diffraction_Pattern p;
  std::string header;
  if (*mode.word)
    Read_Diffraction_Pattern(path, p, std::string_view(mode.word), &header, sig, 2000);
  else
    Read_Diffraction_Pattern(path, p, std::nullopt, &header, sig, 2000);
  std::remove(path.c_str());
  FUZZ_CHECK(header.size() <= 2000);
  if (Err_Pattern) return 0;
  Check_Arrays(p);
  if (sig)
    for (float s : p.sigma) FUZZ_CHECK(!(s < 0.0f));
  // A short file may describe a long pattern (its range line alone gives
  // the count of points): the round trips, three writes and two reads of
  // every point, are for patterns of a size the fuzzer can turn over.
  if (p.n_points > Round_Trip_Points) return 0;
  const std::string word = mode.word;
  if (word.empty())
    Round_Trip(
        p, "FREE", [](const std::string& f, Diffraction_Pattern& q) { Write_Pattern_Free(f, q); }, true);
  else if (word == "XYSIGMA" && std::string(mode.extension) == ".dat")
    Round_Trip(p, "XYSIGMA",
               [](const std::string& f, Diffraction_Pattern& q) { Write_Pattern_XYSigma(f, q); });
  else if (word == "LBL")
    Round_Trip(p, "LBL", [](const std::string& f, Diffraction_Pattern& q) {
      Write_Pattern_Counts_Monitor(f, q, std::nullopt, std::nullopt, std::nullopt, true);
    });
  return 0;
}
