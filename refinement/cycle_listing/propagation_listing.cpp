// The propagation vectors of a phase in the cycle listing: their shifts,
// applied once per cycle (on the first pattern the phase contributes to),
// the vector lines of the listing, and the cell and vector lines of the
// summary with their records.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/cell_update.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace qd::cycle_listing {

namespace {

// Shift and sigma of each component of each vector of a phase in this
// cycle ([ph - 1][i - 1]).
std::array<std::vector<Vec3R>, Max_Phases> VK_Shift, VK_Sigma;

// A negative Nvk gives zero and a large one is cut to Max_Kvectors, so the loops below stay within
// the phase's vector table.
int32_t Vector_Count(int32_t ph) { return std::clamp(Phase(ph).Nvk, 0, Max_Kvectors); }

bool Equivalent_To_Minus(int32_t ph, int32_t i) {
  return setup::Kvec_Equiv_Minus[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(i - 1)] != 0;
}

}  // namespace

// Patterns are numbered from 1, so 0 can mean that the phase contributes to no used pattern and
// never equals a real pattern number.
int32_t First_Phase_Pattern(int32_t d) {
  for (int32_t m = 1; m <= Dim.NPATT; ++m)
    if (Pattern_Used(m) && Phase_Pat(d, m).Contrib != 0) return m;
  return 0;
}

void Shift_Propagation_Vectors(int32_t p, int32_t ph, int32_t& n_out, Stored_Marks& marks) {
  const auto up = static_cast<std::size_t>(ph - 1);
  const int32_t n = Vector_Count(ph);
  // The vectors belong to the phase: one shift per cycle, whatever the
  // number of its patterns.
  if (p != First_Phase_Pattern(ph) && VK_Shift[up].size() == static_cast<std::size_t>(n)) return;
  // Refilling with zeros drops the last cycle's numbers and gives the lists the current vector
  // count, which both the test above and the writers rely on.
  VK_Shift[up].assign(static_cast<std::size_t>(n), Vec3R{});
  VK_Sigma[up].assign(static_cast<std::size_t>(n), Vec3R{});
  Phase_Control& pc = Phase(ph);
  for (int32_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    for (std::size_t j = 0; j < 3; ++j) {
      // The components use the same factor R_pr and the same flags as the profile slots, and share
      // the caller's output count and marks.
      const Shift_Sigma r = Apply_Shift_Rule(pc.Prop_Vectors[ui][j], pc.Prop_Vector_Param_No[ui][j],
                                             pc.Prop_Vector_Codes[ui][j], {Pcr.R_pr, false, true}, n_out,
                                             marks);
      VK_Shift[up][ui][j] = r.Shift;
      VK_Sigma[up][ui][j] = r.Sigma;
    }
  }
}

void Write_Vector_Listing(int32_t ph) {
  const auto up = static_cast<std::size_t>(ph - 1);
  // The smaller of the two counts keeps the indexing in range when the phase has more vectors than
  // stored shifts; with nothing stored no line is written.
  const int32_t n = std::min<int32_t>(Vector_Count(ph), static_cast<int32_t>(VK_Shift[up].size()));
  const Phase_Control& pc = Phase(ph);
  // The column heading waits for the first vector that is really listed, so skipped vectors do not
  // leave a heading with nothing under it.
  bool header = false;
  for (int32_t i = 1; i <= n; ++i) {
    const bool equivalent = Equivalent_To_Minus(ph, i);
    // Vectors in the second half of the list whose flag is exactly 1 are left out: with Nvk 4 this
    // concerns vectors 3 and 4. The summary has no such test and shows them all.
    if (i > Phase(ph).Nvk / 2 && setup::Kvec_Equiv_Minus[up][static_cast<std::size_t>(i - 1)] == 1) continue;
    if (!header) {
      Write(Listing_Unit, "(/35x,a)",
            {"Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz"});
      header = true;
    }
    // User-defined magnetic phases get an empty remark, which is still padded to 50 characters
    // like the others.
    const char* text = std::abs(pc.Jbt) == Abs_Jbt_User_Magnetic ? ""
                       : equivalent                              ? " -> K equivalent to -K "
                                    : " -> K non-equivalent to -K (1/2 * Fourier_C)";
    const auto ui = static_cast<std::size_t>(i - 1);
    std::vector<records::Item> items{" => Propagation Vector", i, " [K]="};
    for (std::size_t j = 0; j < 3; ++j) {
      items.emplace_back(pc.Prop_Vectors[ui][j]);
      items.emplace_back(VK_Shift[up][ui][j]);
      items.emplace_back(VK_Sigma[up][ui][j]);
    }
    items.emplace_back(vdl::Padded(text, 50));
    records::Write_Listing(Listing_Unit, "(a,i3,a,3(3f8.4,1x),a)", items);
  }
}

// Reads the sigmas left by Shift_Propagation_Vectors, so that must have run for the phase first. A
// phase without vectors writes nothing, not even the closing blank line.
void Write_Vector_Summary(int32_t ph) {
  const auto up = static_cast<std::size_t>(ph - 1);
  const int32_t n = std::min<int32_t>(Vector_Count(ph), static_cast<int32_t>(VK_Sigma[up].size()));
  if (n == 0) return;
  const Phase_Control& pc = Phase(ph);
  Write(Summary_Unit, "(/a/)", {" => Propagation vectors [K]:"});
  for (int32_t i = 1; i <= n; ++i) {
    const char* text = std::abs(pc.Jbt) == Abs_Jbt_User_Magnetic ? ""
                       : Equivalent_To_Minus(ph, i)              ? " K equivalent to -K "
                                                                 : "K non-equivalent to -K (1/2 * Fourier_C)";
    const auto ui = static_cast<std::size_t>(i - 1);
    const Vec3R& k = pc.Prop_Vectors[ui];
    const Vec3R& s = VK_Sigma[up][ui];
    Write(Summary_Unit, "(i5,3f10.5,' ->',a/5x,3f10.5)",
          {i, k[0], k[1], k[2], vdl::Padded(text, 50), s[0], s[1], s[2]});
    // Each vector adds two records, its components and then their sigmas, in the same order as the
    // summary lines.
    if (Pcr.JCIL > 0)
      Write(Record_Unit, "(a,i2,3f10.5/a,3f10.5)", {"VECK", i, k[0], k[1], k[2], "SIGM ", s[0], s[1], s[2]});
  }
  Write(Summary_Unit, "(a)", {" "});
}

}  // namespace qd::cycle_listing
