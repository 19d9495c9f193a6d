// Random layer sequences and the run's random seam.
#include <cmath>
#include <cstdlib>
#include <string>

#include "laminar/kernel/model.hpp"
#include "laminar/listing/listing.hpp"
#include "platform/records/records.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/strings/files.hpp"

namespace laminar::listing {
namespace {

using kernel::layer;
using kernel::stacking;

// The smallest index (1-based) whose cumulative weight reaches x; 0 when
// the weights add up to less.
int32_t Draw(const double* w, int32_t n) {
  double x = vdl::random::Random_Uniform();
  // A draw of exactly 1 is moved just below it, so that weights whose sum falls short of 1 by
  // rounding can still reach it.
  if (x == 1.0) x -= 1.0e-7;
  int32_t j = 1;
  double s = w[0];
  // With weights 0.3 and 0.7 a draw of 0.5 passes the first sum, 0.3, and stops at 1.0, giving
  // layer 2.
  while (x > s) {
    ++j;
    if (j > n) return 0;
    s += w[j - 1];
  }
  return j;
}

}  // namespace

void Seed_Run_Random() {
  const char* fixed = std::getenv("LAMINAR_SEED");
  int64_t seed = 0;
  if (fixed && *fixed) {
    char* end = nullptr;
    seed = std::strtoll(fixed, &end, 10);
    // Text after the number discards the whole value, so "12x" runs with seed 0 and not 12. An
    // empty variable counts as unset and takes the clock.
    if (*end != '\0') seed = 0;
  } else {
    seed = vdl::random::Clock_Seed_Value();
  }
  // The seed is split into two non-negative 31-bit halves; 5 gives 5 and 0.
  vdl::random::Set_Random_Seeds(static_cast<int32_t>(seed & 0x7fffffff),
                                static_cast<int32_t>((seed >> 31) & 0x7fffffff));
}

bool GETLAY() {
  Seed_Run_Random();
  records::Write_List(6, {" => Generating a random sequence of ", stacking.l_cnt, " layers."});
  auto& seq = stacking.layer_sequence;
  const int32_t n_layers = layer.n_layers;
  const auto n = static_cast<int32_t>(std::lround(stacking.l_cnt));
  const auto fail = [](const std::string& message) {
    records::Write_Formatted(6, "(A)", {" ERROR: " + message});
    return false;
  };
  // Positions count from 1, so position i is seq[i - 1], and 0 marks a free one. A fixed run at
  // the start is kept as it stands; if it already covers all n layers, the loop below does
  // nothing.
  int32_t i = 1;
  if (seq[0] == 0) {
    seq[0] = Draw(layer.existence_prob.data(), n_layers);
    if (seq[0] == 0) return fail("GETLAY could not generate the first layer.");
    i = 2;
  } else {
    while (i <= kernel::Max_Sequence && seq[i - 1] != 0) ++i;
  }
  std::array<double, kernel::Max_Layers> w{};
  while (i <= n) {
    const int32_t below = seq[i - 2];
    if (seq[i - 1] == 0) {
      for (int32_t j = 0; j < n_layers; ++j) w[j] = stacking.alpha[below - 1][j];
      seq[i - 1] = Draw(w.data(), n_layers);
      if (seq[i - 1] == 0)
        return fail(records::Formatted_Text("(A,I4,A)", {"GETLAY could not generate layer ", i, ".$"}));
      ++i;
    } else if (stacking.alpha[below - 1][seq[i - 1] - 1] != 0.0) {
      ++i;
    } else {
      // The fixed run from i to e moves down one place over the layer just drawn, and its last
      // place becomes free. With 2 2 at positions 5 and 6, they move to 4 and 5, and position 6 is
      // drawn next.
      int32_t e = i;
      while (e < kernel::Max_Sequence && seq[e] != 0) ++e;
      // Copying upwards from i matters, as each place is read before it is overwritten.
      for (int32_t m = i; m <= e; ++m) seq[m - 2] = seq[m - 1];
      seq[e - 1] = 0;
      i = e;
    }
  }
  return true;
}

std::string Get_New_File_Name(const std::string& base, const std::string& ext, bool replace) {
  std::string root = vdl::strings::Without_Extension(base);
  while (!root.empty() && root.back() == ' ') root.pop_back();
  // The replacing name is returned without looking at the disk.
  if (replace) return root + ext;
  for (int32_t n = 1; n <= 999; ++n) {
    const std::string name = root + std::to_string(n) + ext;
    if (!records::File_Exists(name)) return name;
  }
  return std::string();
}

}  // namespace laminar::listing
