/*
 * Lists the overall parameters of one phase in one pattern for integrated-intensity data: scale
 * factors or domain fractions, extinction and the Lambda/2 term. Write_Integrated_Block reads
 * values, shifts and sigmas through a Slot_Section, and Scale_Groups and Group turn runs of slots
 * into titled records. With domains, the last fraction is not read but computed as what the others
 * leave of one. The fractions stay in the shared Last_Domain_Fractions after the call, until the
 * next call replaces them.
 */
#include "qd/cycle_listing/integrated_listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

// Slot of scale factor k = 1..24.
constexpr std::array<int32_t, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                              26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// One group: its title, then per slot five blanks and the triple (or pair).
void Group(int unit, const Slot_Section& b, const char* title, const int32_t* slots, int32_t n, bool triple) {
  std::vector<records::Item> items{title};
  for (int32_t i = 0; i < n; ++i) {
    items.emplace_back("     ");
    items.emplace_back(b.V(slots[i]));
    if (triple) items.emplace_back(b.Shift(slots[i]));
    items.emplace_back(b.Sigma(slots[i]));
  }
  // The repeat count has to equal the number of slots: five slots with shifts give
  // "(/a/5(a,3f16.6/))".
  const std::string f = "(/a/" + std::to_string(n) + (triple ? "(a,3f16.6/))" : "(a,2f16.6/))");
  records::Write_Listing(unit, f, items);
}

// The groups of six scale factors (or of the domain fractions, scale
// factors 2 onward) that count reaches.
void Scale_Groups(int unit, const Slot_Section& b, int32_t count, bool domains, bool triple) {
  static const char* const scale_titles[4] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                              " => Scale factors (13:18): ", " => Scale factors (19:24): "};
  static const char* const domain_titles[4] = {
      " => Domain Fractions ( 1: 5): ", " => Domain Fractions ( 6:11): ", " => Domain Fractions (12:17): ",
      " => Domain Fractions (18:23): "};
  for (int32_t g = 0; g < 4; ++g) {
    // The first group is written even for a count of zero; a count of 6 stops there and 7 brings
    // in the second.
    if (g > 0 && count <= 6 * g) break;
    // Scale factor 1 is the overall scale when there are domains, so the first domain group starts
    // one slot later and has five entries. The later groups then line up again: fraction 6 is
    // scale factor 7.
    const int32_t* first = Scale_Slots.data() + 6 * g + (domains && g == 0 ? 1 : 0);
    const int32_t n = domains && g == 0 ? 5 : 6;
    Group(unit, b, domains ? domain_titles[g] : scale_titles[g], first, n, triple);
  }
}

const int32_t Extinction_Slots[7] = {13, 14, 15, 16, 17, 18, 19};

}  // namespace

void Write_Integrated_Block(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists) {
  const Slot_Section b{p, ph, lists};
  // At most 23 fractions fit, since the first of the 24 scale slots is taken by the scale itself.
  const int32_t n = std::clamp(Phase(ph).N_Domains, 0, 23);
  const int32_t scales = Phase_Pat(ph, p).Num_ScaleFact;
  Domain_Fractions& df = Last_Domain_Fractions;
  // Clearing first keeps the fractions of an earlier phase from showing through when this one has
  // no domains.
  df = Domain_Fractions{};
  if (n > 0) {
    for (int32_t j = 1; j <= 23; ++j) {
      const int32_t s = Scale_Slots[static_cast<std::size_t>(j)];
      df.Frac[static_cast<std::size_t>(j - 1)] = b.V(s);
      df.Sigma[static_cast<std::size_t>(j - 1)] = b.Sigma(s);
    }
    float rest = 1.0f, var = 0.0f;
    // Fractions 0.5 and 0.3 with sigmas 0.03 and 0.04 leave 0.2 for the third, with sigma 0.05
    // from the root of the summed squares. A single domain gets 1 with sigma 0.
    for (int32_t j = 0; j < n - 1; ++j) {
      rest -= df.Frac[static_cast<std::size_t>(j)];
      var += df.Sigma[static_cast<std::size_t>(j)] * df.Sigma[static_cast<std::size_t>(j)];
    }
    df.Frac[static_cast<std::size_t>(n - 1)] = rest;
    df.Sigma[static_cast<std::size_t>(n - 1)] = std::sqrt(var);
  }
  // The max keeps the index at 0 when there are no domains.
  const auto last = static_cast<std::size_t>(std::max(n - 1, 0));
  if (full) {
    if (n > 0) {
      Write(Listing_Unit, "(/a,3f16.6/)", {" => Scale factor : ", b.V(1), b.Shift(1), b.Sigma(1)});
      Scale_Groups(Listing_Unit, b, n, true, true);
      Write(Listing_Unit, "(a,i2,a,2f16.6/)",
            {" => Domain Fraction  ( ", n, "): ", df.Frac[last], df.Sigma[last]});
    } else {
      Scale_Groups(Listing_Unit, b, scales, false, true);
    }
    Group(Listing_Unit, b, " => Extinction Parameters: ", Extinction_Slots, 7, true);
    if (Pcr_Pat(p).IXUNIT != 10) {
      Write(Listing_Unit, "(/a)", {" => Lambda/2 param: "});
      Write(Listing_Unit, "(a,3f16.6)", {"      ", b.V(35), b.Shift(35), b.Sigma(35)});
    }
  }
  if (final) {
    Write(Summary_Unit, "(/a//)", {" ==> OVERALL PARAMETERS:"});
    if (n > 0) {
      Write(Summary_Unit, "(/a,2f16.6/)", {" => Scale factor           : ", b.V(1), b.Sigma(1)});
      for (int32_t j = 1; j <= n; ++j)
        Write(Summary_Unit, "(a,i2,a,2f16.6)",
              {" => Domain fraction ( ", j, "):  ", df.Frac[static_cast<std::size_t>(j - 1)],
               df.Sigma[static_cast<std::size_t>(j - 1)]});
    } else {
      Scale_Groups(Summary_Unit, b, scales, false, false);
    }
    Group(Summary_Unit, b, " => Extinction parameters: ", Extinction_Slots, 7, false);
  }
}

}  // namespace qd::cycle_listing
